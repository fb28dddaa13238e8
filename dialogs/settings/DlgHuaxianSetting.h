#pragma once
// The link to the outside plot program "Plot/Zerna.exe": starts it or attaches to a running copy,
// embeds its window over the main view, shows or hides it, sends it the start, pause, cancel and
// reset commands, shows whether the plotter is connected and working, hands a plotting task to the
// card and keeps five plotting settings in the machine parameter set. A modeless page of the left
// information panel, living as long as the panel; the plot program keeps running when it goes.
//
// Windows of other processes can be found and embedded only on an X11 display (or XWayland):
// elsewhere the program is started but stays a window of its own, the link says so in the log and
// commands it unembedded. Commands and status blocks travel over the link's own socket
// (PlotLinkProtocol.h); the status blocks go on to the main window's copy-data handler.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "dialogs/settings/SettingsDialog.h"

class CNewMotionCard;
class CPlotLinkChannel;
class QTimer;
class QWindow;

class CDlgHuaxianSetting : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 781;
    enum Control {
        kEditYMin = 1390,
        kEditOffsetX = 1391,
        kEditOffsetY = 1392,
        kEditYMax = 1393,
        kComboOutput = 1581,
        kStatusLabel = 2147,
        kOpenButton = 1489,
        kCloseButton = 1490,
        kSendTaskButton = 1491,
        kStartButton = 1494,
        kPauseButton = 1495,
        kCancelButton = 1496,
        kResetButton = 1497,
        kStoreButton = 1498,
    };
    static constexpr int kTextOffline = 1529;
    static constexpr int kTextWorking = 1535;
    static constexpr int kTextIdle = 1536;
    // How long the attach waits for the window of a program it started.
    static constexpr int kWindowWaitMs = 10000;

    // Where the plot window goes and where its status blocks go: the main window, the main view
    // over which the window is placed, and the main window's copy-data handler. Unset members: the
    // window stays where the plot program put it, and status blocks are dropped.
    struct Host {
        std::function<QWidget*()> mainWindow;
        std::function<QWidget*()> view;
        std::function<void(const QByteArray& block)> copyData;
    };

    explicit CDlgHuaxianSetting(QWidget* parent, CNewMotionCard* card);
    ~CDlgHuaxianSetting() override;

    void SetHost(Host host) { m_host = std::move(host); }

    BOOL OnInitDialog() override;
    void SetLanguageTexts();

    // Attaches the plot program: a running copy without a window is ended (only when it is this
    // user's copy of the plot program file), the program started when no window was found and its
    // file exists, and the window found embedded, shown or hidden by the show-on-attach flag, and
    // told of the attach. True when a plot window is known afterwards (where windows cannot be
    // found: when the link is connected to the program).
    bool AttachPlotProgram();
    // Button 1489: starts or attaches the program as needed and shows its window over the view.
    void OnOpen();
    // Button 1490: hides the plot window; the program keeps running.
    void OnClose();
    // Buttons 1494 to 1497: the command of the button to the plot window, when one is known.
    void OnCommandButton(int id);
    // Button 1491: the plot task on a worker thread of the card, when a plot window is known.
    void OnSendTask();
    // Button 1498: the five settings into the machine parameter set (the file is not written).
    void OnStore();
    void OnStatusTimer();
    void OnAttachTimer();

    // The command code of buttons 1494 to 1497 (100 to 103), 0 for any other.
    static int CommandCode(int buttonId);
    // The language text of the status label for the flags.
    static int StatusText(bool connected, bool working);
    // The flags of a link state: 0 connected and idle, 1 connected and working, -1 not
    // connected; false for any other value, which leaves them as they are.
    static bool FlagsOfLinkState(int state, bool& connected, bool& ready, bool& working);

    bool HasPlotWindow() const { return m_hPlotWindow != 0; }
    // A plot window is known, or, where windows of other programs cannot be found, the program
    // runs unembedded and the link is connected to it: the command and task buttons work.
    bool IsLinked() const;
    // The X window of the plot program, 0 while none is known.
    quint32 PlotWindow() const { return m_hPlotWindow; }
    // The widget of the main window that holds the embedded plot window (null while none).
    QWidget* PlotWindowContainer() const { return m_pContainer; }
    const QByteArray& CommandRecord() const { return m_commandRecord; }
    const QString& PlotProgramPath() const { return m_strPlotProgram; }
    const QString& PlotFolder() const { return m_strPlotFolder; }
    bool IsReady() const { return m_bReady; }
    bool IsConnected() const { return m_bConnected; }
    bool IsWorking() const { return m_bWorking; }
    bool IsAttachTimerActive() const;
    // An attach is waiting (the window answers meanwhile).
    bool IsAttaching() const { return m_bAttaching; }

    // The settings as the controls hold them (lengths in mm, no unit conversion).
    double m_dYMin = 0.0;
    double m_dOffsetX = 0.0;
    double m_dOffsetY = 0.0;
    double m_dYMax = 0.0;
    int m_iOutput = 0;
    // Whether the plot window is shown when it is attached.
    bool m_bShowOnAttach = false;

    // Enter is swallowed.
    void OnOK() override {}

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Finds the window of the process, waiting up to waitMs for it while the process runs; the
    // wait runs beside the window, which answers meanwhile, shows its progress and offers a cancel
    // (0 then). The dialog may have gone when it returns: the caller looks first.
    quint32 WaitForWindow(int processId, int waitMs) const;
    // The window over which a wait's progress shows: the main window, or the dialog's own.
    QWidget* WaitParent() const;
    // plotlink::EndPlotProcess beside the window.
    bool EndPlotProcessBesideTheWindow(int processId);
    // The attach of AttachPlotProgram, which keeps a second one from starting while it waits;
    // every wait is followed by a look whether the dialog is still alive.
    bool AttachPlotProgramOnce(const QPointer<CDlgHuaxianSetting>& alive);
    // The attach where windows of other programs cannot be found: this user's running copy, or a
    // new one, is linked without a window.
    bool AttachWithoutWindow();
    void Embed(quint32 window, int processId);
    // Places the plot window over the main view: the view's rectangle in the main window with its
    // left edge 40 further left and its top and bottom edges 44 higher.
    void PlacePlotWindow();
    void ShowPlotWindow(bool show);
    void ForgetPlotWindow();
    void StartStatusThread();
    void StopStatusThread();

    CNewMotionCard* m_pCard;
    Host m_host;
    QString m_strPlotFolder;
    QString m_strPlotProgram;
    QByteArray m_commandRecord;
    std::atomic<bool> m_bReady{true};
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bWorking{false};
    quint32 m_hPlotWindow = 0;
    QPointer<QWidget> m_pContainer;
    QPointer<QWindow> m_pForeignWindow;
    CPlotLinkChannel* m_pChannel = nullptr;
    QTimer* m_pStatusTimer = nullptr;
    QTimer* m_pAttachTimer = nullptr;
    std::thread m_statusThread;
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_bStop = false;
    bool m_bToldNoEmbedding = false;
    bool m_bAttaching = false;
    // The first attach's second hide is due; a show meanwhile cancels it.
    bool m_bHidePending = false;
};

namespace ruviri {
// The program's plot link dialog (the left information panel's), which the window opener shows;
// null unregisters. A dialog unregisters itself when it goes.
void SetPlotLinkDialog(CDlgHuaxianSetting* dialog);
CDlgHuaxianSetting* GetPlotLinkDialog();
}  // namespace ruviri
