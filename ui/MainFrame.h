#pragma once
// The main window: the main view in its centre, three docking panes for the operator panels
// (top, right, left), a five-pane status bar, a full-screen mode and the entry points through
// which other threads and outside programs hand it texts and data. It is the document's main
// window link and the view's frame services.
#include <QByteArray>
#include <QMainWindow>
#include <QRect>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/AppKeyFilter.h"
#include "app/RuviRIApp.h"
#include "app/document/MainWindowLink.h"
#include "base/CommandNumbers.h"
#include "machine/card/CardHooks.h"
#include "view/ViewFrameLink.h"

class CDialogProjector;
class CNewMotionCard;
namespace ruviri {
class CardReleaseSubscription;
}
class CDlgBottomCtrlPannel;
class CDlgLeftInfoPannel;
class CRuviRIDoc;
class CRuviRIView;
class QDockWidget;
class QComboBox;
class QLabel;
class QProgressBar;
class QMenuBar;
class QTimer;

// The dock layout file beside the parameter files.
std::string DockLayoutFilePath();

class CMainFrame : public QMainWindow, public IMainWindowLink, public IViewFrameLink, public ICommandSink {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    CRuviRIView* View() const { return m_pView; }
    // The card of the view, which the frame hands to every panel and window it makes; null once
    // the view is ending or gone (a window's hook may still ask while the frame ends).
    CNewMotionCard* Card() const;

    // Full-screen mode: the view alone over the whole screen, and back to the saved rectangle.
    void EnterFullScreen();
    void LeaveFullScreen();
    void ToggleFullScreen() override;
    bool IsFullScreen() const { return m_bFullScreen; }

    // Commands routed view, document, frame, application; true when one of them handled it.
    bool OnCommand(unsigned id);
    // The frame's own commands.
    bool OnFrameCommand(unsigned id);
    // Whether the frame itself takes the identifier; enabled then tells whether it may run now.
    bool QueryFrameCommand(unsigned id, bool& enabled) const;
    bool WaitsForImport(unsigned id) const;
    // The close of the operator and of a later copy of the program: a changed job is offered for
    // saving first (Yes saves, and a failed save keeps the window; No goes on; Cancel keeps all).
    // True when the window closed.
    bool CloseMainWindow();
    // File > New: the save question, then an empty job.
    void OnFileNew();
    // Where the keyboard focus is when a key arrives at the window, for the application's key
    // filter: in this frame (or one of its floating panes) only when the key came to it and no
    // modal dialog or popup is open.
    KeyFocus KeyFocusOf(QObject* window) const;
    // Shows a text of the machine in the status bar's message pane (any thread).
    void ShowStatusLine(const QString& text);
    // "NAME - RuviRI", with a mark while the job is changed; the program name alone for a job that
    // came from no file.
    void UpdateTitle();
    // The fit of a replaced job, once its conversion is complete (until then it waits).
    void FitCompleteJob();
    // Messages 1226, 1228 and 1230: accepted, nothing done.
    int OnReservedMessage(unsigned) { return 1; }
    // WM_SHOW_TEXT_MESSAGE: shows the heap text in an information box and deletes it; null shows nothing.
    int OnShowTextMessage(CString* text);
    // WM_COPYDATA: a block of an outside program; TRUE when its values were taken.
    BOOL OnCopyData(const QByteArray& block);
    // Where the document's commands go and the application's; the start-up sets them.
    void SetDocumentCommandHandler(std::function<bool(unsigned)> handler) {
        m_documentCommands = std::move(handler);
    }
    void SetApplicationCommandHandler(std::function<bool(unsigned)> handler) {
        m_appCommands = std::move(handler);
    }
    // Whether the application takes a command and may run it now (its QueryCommand).
    void SetApplicationCommandState(std::function<bool(unsigned, bool&)> query) {
        m_appState = std::move(query);
    }

    // The "Parameter" menu's big-camera item (caption text 1347): opens the big-camera window on
    // the document over the main view. The opener is OpenBigCameraDialog unless one is set.
    static constexpr unsigned kBigCameraCommand = ID_BIG_CAMERA;
    // The "Parameter" menu's large cutting machine item (caption text 9265), beside the
    // large-machine settings.
    static constexpr unsigned kLargeCutMachineCommand = ID_LARGE_CUT_MACHINE;
    using BigCameraOpener = std::function<void(CRuviRIDoc* doc, QWidget* mainView, QWidget* frame)>;
    void SetBigCameraOpener(BigCameraOpener opener) { m_openBigCamera = std::move(opener); }

    // Saves the dock layout to the layout file; restores it, or the default docking when the
    // file is missing or unusable (then one log line).
    bool SaveDockLayout() const;
    bool RestoreDockLayout();

    // ICommandSink: the keyboard router's commands for the frame, Esc and F11.
    bool SendCommand(CommandTarget target, UINT id) override;
    void CancelOperation() override;

    // IMainWindowLink
    void RefreshLayerPanel() override;
    void RefreshFileTree() override;
    void RefreshGCodePanel() override;
    void PostText(const CString& text) override;
    void LayoutPanesForNewJob() override;
    void JobStateChanged() override;
    void JobReplaced() override;
    void CurrentPageChanged(int page) override;

    // IViewFrameLink
    void RefillPageSelector(const std::vector<CString>& names) override;
    void ApplyPanelLanguageTexts() override;
    void SetPanelsDocument(CRuviRIDoc* document) override;
    NudgeSettings GetNudgeSettings() const override { return m_nudge; }
    std::vector<GCodePathSegment> GetGCodeProgram() const override { return m_vecGCodeProgram; }
    int GetExecutingSegment() const override { return m_iExecutingSegment; }
    bool IsTransferPanelOpened() const override { return m_bTransferPanelOpened; }
    bool IsProjectorLayoutMode() const override;
    bool IsCommandAvailable(unsigned id) const override;
    void SetMachineStatusText(const QString& text) override;
    QString MachineStatusText() const override;
    void RunPendingFit() override;

    // What the panels fill in until they exist: the nudge settings, the loaded G-code program
    // and the segment being executed.
    void SetNudgeSettings(const NudgeSettings& nudge) { m_nudge = nudge; }
    // The transfer panel is open: the view's picks then rebuild the moving set.
    void SetTransferPanelOpened(bool opened) { m_bTransferPanelOpened = opened; }
    // The tool-button bar in the tool pane, and the path bar that the bar's creation hook makes
    // (null until the path bar exists).
    class CDlgLeftControl* ToolBar() const {
        return m_pToolBar;
    }
    QWidget* m_pPathBar = nullptr;
    void SetGCodeProgram(std::vector<GCodePathSegment> program, int executing) {
        m_vecGCodeProgram = std::move(program);
        m_iExecutingSegment = executing;
    }
    QComboBox* PageSelector() const { return m_pPageSelector; }
    // The tab host of the job panels in the job pane.
    CDlgLeftInfoPannel* LeftInfoPanel() const { return m_pLeftInfo; }
    // The machine control strip in the top pane.
    CDlgBottomCtrlPannel* BottomPanel() const { return m_pBottomPanel; }
    // The job options page of the tab host.
    class CDlgLeft1* JobOptionsPanel() const {
        return m_pJobOptions;
    }
    class CDlgLeft4* GCodePanel() const {
        return m_pGCodePanel;
    }
    QMenu* MainMenu() const { return m_pMainMenu; }

    QDockWidget* m_wndTopPane = nullptr;
    QDockWidget* m_wndInfoPane = nullptr;
    QDockWidget* m_wndToolPane = nullptr;

    // Set while no job runs: the machine's start and pause buttons read it, its stop button sets
    // it, the bottom control panel clears it when it starts a job.
    std::atomic<bool> m_bStopped{true};

signals:
    // What the machine's push buttons and the material feed ask of the panels; the panels
    // connect to these when they are made. A command (1545 start/pause, 1549 return to origin)
    // arrives posted, as a posted WM_COMMAND would.
    void BottomPanelCommand(int command);
    void BottomPanelStopped();
    void SmallTableRaise();
    void SmallTableLower();
    void FeedButtonEnabled(bool enabled);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Before a key can be an accelerator, the accelerators follow their commands' state.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateStatusBar();
    void CreatePanes();
    // Deletes the panes with the panels and their workers, and forgets them.
    void EndPanels();
    // Points the card's push-button and feed links at this frame and its panels.
    void InstallCardPanelHooks();
    void DefaultDocking();

    CRuviRIView* m_pView = nullptr;
    QRect m_rcSavedWindow;
    bool m_bFullScreen = false;
    bool m_bWasMaximized = false;
    QMenu* m_pMainMenu = nullptr;
    QComboBox* m_pPageSelector = nullptr;
    CDlgLeftInfoPannel* m_pLeftInfo = nullptr;
    CDlgBottomCtrlPannel* m_pBottomPanel = nullptr;
    class CDlgLeft1* m_pJobOptions = nullptr;
    class CDlgLeft4* m_pGCodePanel = nullptr;
    std::function<bool(const CString&)> m_previousGCodeLoader;
    // Docks the machine control strip, the job panels of this part and the machine panel.
    void CreateMachinePanels();
    CRuviRIDoc* m_pDocument = nullptr;
    NudgeSettings m_nudge;
    std::vector<GCodePathSegment> m_vecGCodeProgram;
    int m_iExecutingSegment = 0;
    bool m_bTransferPanelOpened = false;
    class CDlgLeftControl* m_pToolBar = nullptr;
    std::function<bool(unsigned)> m_documentCommands;
    std::function<bool(unsigned)> m_appCommands;
    std::function<bool(unsigned, bool&)> m_appState;
    // Fits the view once a file that replaced the job has been read.
    QTimer* m_pFitTimer = nullptr;
    bool m_bFitAfterImport = false;
    BigCameraOpener m_openBigCamera;
    // The card's panel links of before this frame, given back when it goes.
    ruviri::CardPanelHooks m_previousPanelHooks;
    // The projector dialog may be on another main window's card: it ends when that card does.
    std::unique_ptr<ruviri::CardReleaseSubscription> m_pCardRelease;

public:
    // The projector dialog, made on first use by the projector command; deleted with the frame,
    // or with the card it works on.
    CDialogProjector* m_pDlgProjector = nullptr;
};
