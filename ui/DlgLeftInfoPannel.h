#pragma once
// The tab host of the job panels in the main window's job pane: a tab bar over the page area that
// shows exactly one of the five job panels (layers, job options, file tree, G-code queue, nested
// results), an optional machine control panel below the pages, and the relay through which a
// language switch reaches every panel. The panels live as long as the host; switching tabs only
// shows and hides them.
#include <QWidget>
#include <functional>

#include "dialogs/settings/PanelServices.h"

class CDlgHuaxianSetting;
class CDlgLeft2;
class CDlgLeft3;
class CMainFrame;
class CNewMotionCard;
class CRuviRIDoc;
class DlgLeft5;
class QLabel;
class QTabBar;
struct MachineParameters;

class CDlgLeftInfoPannel : public QWidget, public CPanelServices {
    Q_OBJECT
public:
    static constexpr int kTemplate = 477;
    static constexpr int kTabControl = 1552;
    static constexpr int kTabCount = 5;
    enum Tab { kLayerTab = 0, kJobOptionsTab = 1, kFileTreeTab = 2, kGCodeTab = 3, kNestedResultsTab = 4 };
    // The machine control panel sits this far below the page area's top edge.
    static constexpr int kMachinePanelOffset = 600;

    // The frame may be null (a host in a window of its own); the pages work on the card given.
    CDlgLeftInfoPannel(CMainFrame* frame, QWidget* parent, CNewMotionCard& card);
    ~CDlgLeftInfoPannel() override;

    // The panel of a tab whose panel comes with a later part of the program: placed on the page
    // area, shown when its tab is selected, relabelled by relabel on every language switch.
    void RegisterPanel(int tab, QWidget* panel, std::function<void()> relabel);
    QWidget* Panel(int tab) const;
    CDlgLeft3* LayerPanel() const { return m_pLayerPanel; }
    CDlgLeft2* FileTreePanel() const { return m_pFileTreePanel; }
    DlgLeft5* NestedResultsPanel() const { return m_pNestedResultsPanel; }
    QTabBar* TabBar() const { return m_pTab; }

    // The host's client rectangle less 1 pixel left, right and bottom and 25 at the top.
    QRect PageArea() const;
    void OnSelchangeTab();
    void RelabelPanels();
    // The document of the panels that keep one.
    void SetDocument(CRuviRIDoc* document);

    // Which machine control panel the machine parameters ask for below the pages.
    enum class MachinePanelKind { None, Engraving, Small };
    static MachinePanelKind ChooseMachinePanel(const MachineParameters& para);
    MachinePanelKind GetMachinePanelKind() const { return m_machinePanelKind; }
    // The machine control panel of that kind, made by its own part of the program: placed at the
    // page area's left edge 600 pixels below its top, with the page area's size, and shown.
    void SetMachinePanel(QWidget* panel);
    QWidget* MachinePanel() const { return m_pMachinePanel; }
    // The plot program link, a page of its own that this panel holds for its life: hidden until
    // the plot command shows it, its window embedded over the frame's view, the plot program's
    // status blocks handed to the frame's copy-data handler and the machine's pause (command
    // 1495) passed on to it.
    CDlgHuaxianSetting* PlotLinkDialog() const { return m_pPlotLink; }

    // CPanelServices: what the settings dialogs ask of the panels.
    void LoadFromParameters() override;
    void RefreshHeadList() override;
    void RefreshHeadButtons() override;
    int GetCurrentHead() const override;
    int GetSelectedHead() const override;
    void ShowSpindleSpeed(int rpm) override;
    void ShiftGCodeMoves(double dx, double dy) override;

signals:
    // The bottom control panel refreshes its head buttons.
    void HeadButtonsRefreshRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // High enough for the page shown, so a pane lower than that scrolls instead of cutting it.
    QSize minimumSizeHint() const override;

private:
    void SetTabTexts();
    // Places every panel on the page area, the one of tab shown and the others hidden.
    void ShowPanelOf(int tab);
    void PlacePanels();
    void InstallPlotLink();

    CMainFrame* m_pFrame;
    CNewMotionCard* m_pCard;
    QTabBar* m_pTab = nullptr;
    QWidget* m_apPanels[kTabCount] = {};
    std::function<void()> m_relabel[kTabCount];
    CDlgLeft3* m_pLayerPanel = nullptr;
    CDlgLeft2* m_pFileTreePanel = nullptr;
    DlgLeft5* m_pNestedResultsPanel = nullptr;
    QWidget* m_pMachinePanel = nullptr;
    MachinePanelKind m_machinePanelKind = MachinePanelKind::None;
    CPanelServices* m_pPreviousServices = nullptr;
    CDlgHuaxianSetting* m_pPlotLink = nullptr;
    QLabel* m_pGCodeOffPage = nullptr;
};
