#include "ui/MainFrame.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <utility>

#include "app/document/CardRelease.h"
#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "dialogs/DialogProjector.h"
#include "dialogs/settings/DlgLargeCutMachineSetting.h"
#include "dialogs/vision/bigcamera/DlgPelorinCamera.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"
#include "io/import/ImportProgress.h"
#include "machine/card/CopyDataTarget.h"
#include "machine/card/NewMotionCard.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeft4.h"
#include "ui/DlgLeftControl.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/GCodePanelLink.h"
#include "ui/SmallMachineCtrlPanel.h"
#include "view/RuviRIView.h"
#include "view/StatusPanes.h"

namespace {

// A status pane of a fixed width. When the window is narrower than all panes together, every
// pane shrinks in proportion to its width (the bar gives them stretch by their widths), so a
// narrow pane keeps its share instead of losing as many pixels as a wide one.
class CStatusPane : public QLabel {
public:
    CStatusPane(const QString& text, int width, QWidget* parent) : QLabel(text, parent), m_iWidth(width) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMaximumWidth(width);
    }
    QSize sizeHint() const override { return {m_iWidth, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {16, QLabel::minimumSizeHint().height()}; }

private:
    int m_iWidth;
};

class CProgressPane : public QProgressBar {
public:
    CProgressPane(int width, QWidget* parent) : QProgressBar(parent), m_iWidth(width) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMaximumWidth(width);
    }
    QSize sizeHint() const override { return {m_iWidth, QProgressBar::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {16, QProgressBar::minimumSizeHint().height()}; }

private:
    int m_iWidth;
};

struct PaneSpec {
    int text;
    int width;
};
// Each pane's text until something writes it: a language text.
constexpr PaneSpec kPanes[4] = {{8601, 500}, {8602, 480}, {8603, 360}, {8604, 250}};
constexpr int kSelectionPane = 2;
constexpr int kProgressPaneWidth = 500;
// The dock layout file's version; a file of another version gives the default docking. Version 2
// widened the job panels' pane so its pages show whole.
constexpr int kDockLayoutVersion = 2;
// The job panels' pane: wide enough for the widest page with a vertical scroll bar beside it.
constexpr int kInfoPaneWidth = 500;

// The panes' captions: each names its panel, so the menu that brings a closed pane back tells
// them apart.
constexpr int kTopPaneCaption = 2850;
constexpr int kInfoPaneCaption = 2851;
constexpr int kToolPaneCaption = 2852;

// A pane never gets narrower than its title bar with the caption whole.
void FitPaneToCaption(QDockWidget* pane) {
    int width = pane->fontMetrics().horizontalAdvance(pane->windowTitle()) +
                2 * pane->style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, pane) + 4;
    for (const char* name : {"qt_dockwidget_floatbutton", "qt_dockwidget_closebutton"})
        if (const auto* button = pane->findChild<QAbstractButton*>(name))
            width += button->sizeHint().width() + 1;
    pane->setMinimumWidth(width);
}

QDockWidget* MakePane(const char* id, QMainWindow* frame, const char* hostId, int caption) {
    auto* pane = new QDockWidget(QString::fromUtf8(GetLangText(caption).GetString()), frame);
    pane->setObjectName(id);
    pane->setProperty("caption", caption);
    pane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                      QDockWidget::DockWidgetFloatable);
    pane->setAllowedAreas(Qt::AllDockWidgetAreas);
    // The panel of the pane comes with the panels' own windows; its host stands in the pane.
    auto* host = new QWidget(pane);
    host->setObjectName(hostId);
    new QVBoxLayout(host);
    pane->setWidget(host);
    FitPaneToCaption(pane);
    return pane;
}

}  // namespace

std::string DockLayoutFilePath() {
    return ruviri::ProgramFolder() + "/KRVParameters/DockLayout.dat";
}

CNewMotionCard* CMainFrame::Card() const {
    return m_pView != nullptr ? m_pView->CardIfAny() : nullptr;
}

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle("RuviRI");
    m_pView = new CRuviRIView(this);
    setCentralWidget(m_pView);
    CreateStatusBar();
    CreatePanes();
    // The main menu of the view; items stay enabled unless code disables them.
    connect(m_pView, &CRuviRIView::CommandRequested, this, [this](unsigned id) { OnCommand(id); });
    m_pMainMenu = &m_pView->m_menuMain;
    for (QAction* popup : m_pMainMenu->actions())
        menuBar()->addAction(popup);
    if (Card()->m_Para.m_iMachineType == 0)
        for (QAction* action : m_pMainMenu->findChildren<QAction*>())
            if (action->data().toUInt() == ID_HEIGHT_MAP)
                action->setEnabled(false);
    resize(1280, 800);
    DefaultDocking();
    RestoreDockLayout();
    SetMainWindowLink(this);
    SetViewFrameLink(this);
    InstallCardPanelHooks();
    m_pFitTimer = new QTimer(this);
    m_pFitTimer->setObjectName("fitTimer");
    m_pFitTimer->setInterval(50);
    connect(m_pFitTimer, &QTimer::timeout, this, [this] { FitCompleteJob(); });
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    m_pCardRelease = std::make_unique<ruviri::CardReleaseSubscription>([this](const CNewMotionCard& card) {
        if (m_pDlgProjector != nullptr && &m_pDlgProjector->Card() == &card) {
            delete m_pDlgProjector;
            m_pDlgProjector = nullptr;
        }
    });
}

void CMainFrame::InstallCardPanelHooks() {
    ruviri::CardPanelHooks hooks;
    hooks.isFrameStopped = [this] { return m_bStopped.load(); };
    hooks.setFrameStopped = [this](bool stopped) { m_bStopped = stopped; };
    // Queued: the calls may come from a run's thread, and the command is posted.
    hooks.postBottomPanelCommand = [this](int command) {
        QMetaObject::invokeMethod(
            this, [this, command] { emit BottomPanelCommand(command); }, Qt::QueuedConnection);
    };
    hooks.showBottomPanelStopped = [this] {
        QMetaObject::invokeMethod(
            this, [this] { emit BottomPanelStopped(); }, Qt::AutoConnection);
    };
    hooks.raiseSmallTable = [this] {
        QMetaObject::invokeMethod(
            this, [this] { emit SmallTableRaise(); }, Qt::AutoConnection);
    };
    hooks.lowerSmallTable = [this] {
        QMetaObject::invokeMethod(
            this, [this] { emit SmallTableLower(); }, Qt::AutoConnection);
    };
    hooks.enableFeedButton = [this](bool enabled) {
        QMetaObject::invokeMethod(
            this, [this, enabled] { emit FeedButtonEnabled(enabled); }, Qt::AutoConnection);
    };
    m_previousPanelHooks = ruviri::SetCardPanelHooks(std::move(hooks));
    // The machine's status line goes to the control strip and to the status bar's message pane.
    // Put in place in one step below: a run may call the hooks meanwhile.
    ruviri::CardOperatorHooks operatorHooks;
    operatorHooks.showStatusLine = [this](const std::string& text) {
        const QString shown = QString::fromUtf8(text.c_str());
        ShowStatusLine(shown);
        if (m_pBottomPanel != nullptr)
            m_pBottomPanel->SetStatusText(shown);
    };
    // The run's end gives the strip its start look back (from the run's thread: queued).
    operatorHooks.setBottomPanelIdle = [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_pBottomPanel == nullptr)
                    return;
                m_pBottomPanel->m_bIdle = 1;
                m_pBottomPanel->m_bStartAllowed = 1;
                m_pBottomPanel->UpdateRunState(true);
            },
            Qt::QueuedConnection);
    };
    // The job options panel's repeat count (read when a job starts, into its description).
    operatorHooks.getRepeatCount = [this] {
        return m_pJobOptions != nullptr ? m_pJobOptions->GetRepeatTimes() : 1;
    };
    // The G-code program of the queue panel, read when a job starts, into its description.
    operatorHooks.isGCodeJobLoaded = [] { return g_bGCodeJob; };
    operatorHooks.getGCodeBlocks = [this] {
        return m_pGCodePanel != nullptr ? m_pGCodePanel->GetBlockList() : std::vector<PointSegment*>{};
    };
    operatorHooks.getGCodeSizeX = [this] {
        return m_pGCodePanel != nullptr ? m_pGCodePanel->GetJobWidth() : 0.0;
    };
    operatorHooks.getGCodeSizeY = [this] {
        return m_pGCodePanel != nullptr ? m_pGCodePanel->GetJobHeight() : 0.0;
    };
    // The run start hands a vision-placed job to the vision dialog, shown over this window; its
    // start-cutting button follows the card's mark-placement setting.
    operatorHooks.showTopCameraDialog = [this] {
        if (CNewMotionCard* card = Card()) {
            CDlgTopCamera dialog(*card, this);
            dialog.exec();
        }
    };
    GetDlgTopCameraHooks().markPlacement = [this] {
        const CNewMotionCard* card = Card();
        return card != nullptr ? static_cast<int>(card->m_Para.m_bStartTopCameraLocation) : 0;
    };
    ruviri::MergeCardOperatorHooks(std::move(operatorHooks));
}

CMainFrame::~CMainFrame() {
    m_pCardRelease.reset();
    // The dialog stops a running projection while the view's projection windows still exist.
    delete m_pDlgProjector;
    m_pDlgProjector = nullptr;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    ruviri::SetCardPanelHooks(std::move(m_previousPanelHooks));
    ruviri::ChangeCardOperatorHooks([](ruviri::CardOperatorHooks& operatorHooks) {
        operatorHooks.showStatusLine = nullptr;
        operatorHooks.setBottomPanelIdle = nullptr;
        operatorHooks.getRepeatCount = nullptr;
        operatorHooks.isGCodeJobLoaded = nullptr;
        operatorHooks.showTopCameraDialog = nullptr;
        operatorHooks.getGCodeBlocks = nullptr;
        operatorHooks.getGCodeSizeX = nullptr;
        operatorHooks.getGCodeSizeY = nullptr;
    });
    InstallGCodePanelLoader(std::move(m_previousGCodeLoader));
    CDlgBottomCtrlPannel::GetHooks().raiseSmallTableLift = nullptr;
    GetDlgTopCameraHooks().markPlacement = nullptr;
    if (GetMainWindowLink() == this)
        SetMainWindowLink(nullptr);
    if (GetViewFrameLink() == this)
        SetViewFrameLink(nullptr);
    // The panels and their workers work on the view's card, which goes with the view: they end
    // first, so none of them can touch a freed card while it joins its workers.
    EndPanels();
    // The view reads the frame's services while it goes: delete it before Qt deletes the rest.
    // Forgotten first: what asks for the frame's card while the view ends gets none.
    delete std::exchange(m_pView, nullptr);
}

void CMainFrame::EndPanels() {
    m_pLeftInfo = nullptr;
    m_pBottomPanel = nullptr;
    m_pJobOptions = nullptr;
    m_pGCodePanel = nullptr;
    m_pToolBar = nullptr;
    m_pPathBar = nullptr;
    m_pPageSelector = nullptr;
    for (QDockWidget** pane : {&m_wndTopPane, &m_wndInfoPane, &m_wndToolPane}) {
        delete *pane;
        *pane = nullptr;
    }
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(kStatusBarId));
    bar->setSizeGripEnabled(false);
    static const QFont font = [] {
        QFont f("Times New Roman");
        f.setPixelSize(18);
        f.setWeight(QFont::Normal);
        return f;
    }();
    bar->setFont(font);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(200, 200, 230));
    bar->setPalette(palette);
    for (int i = 0; i < 4; ++i) {
        auto* pane =
            new CStatusPane(QString::fromUtf8(GetLangText(kPanes[i].text).GetString()), kPanes[i].width, bar);
        pane->setObjectName(QString::number(kFirstStatusPaneId + i));
        pane->setAutoFillBackground(true);
        QPalette panePalette = pane->palette();
        panePalette.setColor(QPalette::Window, QColor(100, 100, 200));
        panePalette.setColor(QPalette::WindowText, Qt::white);
        pane->setPalette(panePalette);
        bar->addWidget(pane, kPanes[i].width);
    }
    auto* progress = new CProgressPane(kProgressPaneWidth, bar);
    progress->setObjectName(QString::number(kFirstStatusPaneId + kProgressPane));
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(true);
    progress->setFormat("%p%");
    // The bar's percentage reads at any width: it gives up room first, at half its share.
    bar->addWidget(progress, kProgressPaneWidth / 2);
}

void CMainFrame::CreatePanes() {
    m_wndTopPane = MakePane("124", this, "257", kTopPaneCaption);
    m_wndInfoPane = MakePane("123", this, "477", kInfoPaneCaption);
    m_wndToolPane = MakePane("125", this, "455", kToolPaneCaption);
    // The tool-button bar fills the tool pane; it is taller than the pane of a 1280 x 800
    // window, so the pane scrolls it.
    auto* toolLayout = static_cast<QVBoxLayout*>(m_wndToolPane->widget()->layout());
    toolLayout->setContentsMargins(0, 0, 0, 0);
    auto* toolScroll = new QScrollArea(m_wndToolPane->widget());
    toolScroll->setObjectName("ToolPaneScroll");
    toolScroll->setFrameShape(QFrame::NoFrame);
    toolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pToolBar = new CDlgLeftControl(this, toolScroll);
    toolScroll->setWidget(m_pToolBar);
    toolScroll->setFixedWidth(m_pToolBar->width() + toolScroll->verticalScrollBar()->sizeHint().width());
    toolLayout->addWidget(toolScroll, 1);
    // The job panels' tab host, and the information panel's page selector, filled by the view
    // when the pages change.
    auto* infoLayout = static_cast<QVBoxLayout*>(m_wndInfoPane->widget()->layout());
    // The panels are taller than the pane of a 1280 x 800 window: the pane scrolls them.
    auto* scroll = new QScrollArea(m_wndInfoPane->widget());
    scroll->setObjectName("InfoPaneScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The view made or took its card in its constructor.
    m_pLeftInfo = new CDlgLeftInfoPannel(this, scroll, *Card());
    scroll->setWidget(m_pLeftInfo);
    infoLayout->addWidget(scroll, 1);
    m_pPageSelector = new QComboBox(m_wndInfoPane->widget());
    m_pPageSelector->setObjectName("PageSelector");
    infoLayout->addWidget(m_pPageSelector);
    CreateMachinePanels();
}

void CMainFrame::CreateMachinePanels() {
    // The control strip fills the top pane; a window narrower than the strip scrolls it.
    auto* topLayout = static_cast<QVBoxLayout*>(m_wndTopPane->widget()->layout());
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* topScroll = new QScrollArea(m_wndTopPane->widget());
    topScroll->setObjectName("TopPaneScroll");
    topScroll->setFrameShape(QFrame::NoFrame);
    topScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    topScroll->setWidgetResizable(true);
    m_pBottomPanel = new CDlgBottomCtrlPannel(this, topScroll, *Card());
    topScroll->setWidget(m_pBottomPanel);
    topLayout->addWidget(topScroll, 1);
    connect(this, &CMainFrame::BottomPanelCommand, m_pBottomPanel,
            [this](int command) { m_pBottomPanel->OnCommand(static_cast<unsigned>(command)); });
    connect(this, &CMainFrame::BottomPanelStopped, m_pBottomPanel, [this] {
        m_pBottomPanel->m_bIdle = 1;
        m_pBottomPanel->UpdateRunState(true);
    });
    connect(this, &CMainFrame::FeedButtonEnabled, m_pBottomPanel, [this](bool enabled) {
        if (QWidget* feed = m_pBottomPanel->Button(1583))
            feed->setEnabled(enabled);
    });
    connect(m_pLeftInfo, &CDlgLeftInfoPannel::HeadButtonsRefreshRequested, m_pBottomPanel,
            &CDlgBottomCtrlPannel::RefreshHeadButtons);

    // The job options under tab 1.
    m_pJobOptions = new CDlgLeft1(m_pLeftInfo, *Card());
    m_pJobOptions->SetMainFrame(this);
    m_pLeftInfo->RegisterPanel(CDlgLeftInfoPannel::kJobOptionsTab, m_pJobOptions,
                               [this] { m_pJobOptions->SetTexts(); });

    // The G-code job queue under tab 3; the document's file open hands it its programs.
    m_pGCodePanel = new CDlgLeft4(m_pLeftInfo, *Card());
    m_pGCodePanel->SetMainFrame(this);
    m_pLeftInfo->RegisterPanel(CDlgLeftInfoPannel::kGCodeTab, m_pGCodePanel,
                               [this] { m_pGCodePanel->SetTexts(); });
    m_previousGCodeLoader =
        InstallGCodePanelLoader([this](const CString& path) { return m_pGCodePanel->LoadGCodeFile(path); });

    // The machine panel below the pages: the small table's own, the engraving machine's through
    // its part's hook (none while that is empty).
    switch (m_pLeftInfo->GetMachinePanelKind()) {
        case CDlgLeftInfoPannel::MachinePanelKind::Small: {
            auto* small = new CSmallMachineCtrlPanel(m_pLeftInfo, *Card());
            m_pLeftInfo->SetMachinePanel(small);
            connect(this, &CMainFrame::SmallTableRaise, small, &CSmallMachineCtrlPanel::OnBnClickedZUp);
            connect(this, &CMainFrame::SmallTableLower, small, &CSmallMachineCtrlPanel::OnBnClickedZDown);
            CDlgBottomCtrlPannel::GetHooks().raiseSmallTableLift = [small] { small->OnBnClickedZUp(); };
            break;
        }
        // The information panel builds the engraving machine's jog panel itself.
        case CDlgLeftInfoPannel::MachinePanelKind::Engraving:
        case CDlgLeftInfoPannel::MachinePanelKind::None:
            break;
    }
}

void CMainFrame::SetMachineStatusText(const QString& text) {
    if (m_pBottomPanel != nullptr)
        m_pBottomPanel->SetStatusText(text);
}

QString CMainFrame::MachineStatusText() const {
    return m_pBottomPanel != nullptr ? m_pBottomPanel->StatusText() : QString();
}

void CMainFrame::DefaultDocking() {
    addDockWidget(Qt::TopDockWidgetArea, m_wndTopPane);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndToolPane);
    addDockWidget(Qt::RightDockWidgetArea, m_wndInfoPane);
    for (QDockWidget* pane : {m_wndTopPane, m_wndToolPane, m_wndInfoPane}) {
        pane->setFloating(false);
        pane->show();
    }
    resizeDocks({m_wndTopPane}, {92}, Qt::Vertical);
    resizeDocks({m_wndInfoPane, m_wndToolPane}, {kInfoPaneWidth, 35}, Qt::Horizontal);
}

bool CMainFrame::SaveDockLayout() const {
    QSaveFile file(QString::fromStdString(DockLayoutFilePath()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(saveState(kDockLayoutVersion));
    return file.commit();
}

bool CMainFrame::RestoreDockLayout() {
    const QString path = QString::fromStdString(DockLayoutFilePath());
    QFile file(path);
    if (!file.exists()) {
        WriteLog((" No dock layout file " + path.toStdString() + ": the default docking is used").c_str());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        WriteLog(
            (" The dock layout file " + path.toStdString() + " cannot be read: the default docking is used")
                .c_str());
        return false;
    }
    const QByteArray state = file.readAll();
    if (!restoreState(state, kDockLayoutVersion)) {
        DefaultDocking();
        WriteLog((" The dock layout file " + path.toStdString() +
                  " is not a dock layout: the default docking is used")
                     .c_str());
        return false;
    }
    return true;
}

bool CMainFrame::CloseMainWindow() {
    return close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    CRuviRIDoc* document = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
    if (document != nullptr && !document->SaveModified()) {
        event->ignore();
        return;
    }
    if (m_bFullScreen)
        LeaveFullScreen();
    if (!SaveDockLayout())
        WriteLog(" The dock layout could not be saved");
    QMainWindow::closeEvent(event);
}

// --- Full screen ---------------------------------------------------------------------------------

void CMainFrame::EnterFullScreen() {
    if (m_bFullScreen)
        return;
    for (QDockWidget* pane : {m_wndTopPane, m_wndInfoPane, m_wndToolPane})
        pane->hide();
    statusBar()->hide();
    menuBar()->hide();
    m_bWasMaximized = isMaximized();
    m_rcSavedWindow = geometry();
    showFullScreen();
    m_bFullScreen = true;
}

void CMainFrame::LeaveFullScreen() {
    if (!m_bFullScreen)
        return;
    statusBar()->show();
    showNormal();
    setGeometry(m_rcSavedWindow);
    if (m_bWasMaximized)
        showMaximized();
    for (QDockWidget* pane : {m_wndTopPane, m_wndInfoPane, m_wndToolPane})
        pane->show();
    menuBar()->show();
    m_bFullScreen = false;
}

void CMainFrame::ToggleFullScreen() {
    if (m_bFullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
}

// --- Commands and messages -----------------------------------------------------------------------

bool CMainFrame::OnCommand(unsigned id) {
    if (WaitsForImport(id))
        return true;
    if (m_pView != nullptr && m_pView->OnCommand(id))
        return true;
    if (m_documentCommands) {
        if (m_documentCommands(id))
            return true;
    } else if (CRuviRIDoc* document = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
               document != nullptr && document->OnCmdMsg(id)) {
        return true;
    }
    if (OnFrameCommand(id))
        return true;
    return m_appCommands && m_appCommands(id);
}

bool CMainFrame::SendCommand(CommandTarget target, UINT id) {
    if (target == CommandTarget::BottomPanel)
        return m_pBottomPanel != nullptr && m_pBottomPanel->OnCommand(id);
    return target == CommandTarget::MainFrame && OnCommand(id);
}

// Esc: the application then sends ID_CLEAR_SELECTION to the frame.
void CMainFrame::CancelOperation() {
    LeaveFullScreen();
}

bool CMainFrame::QueryFrameCommand(unsigned id, bool& enabled) const {
    switch (id) {
        case 881:
        case 883:
        case ID_FRAME_NOTHING:
        case 882:
        case kStatusBarId:
        case ID_BIG_CAMERA:
        case ID_LARGE_CUT_MACHINE:
            enabled = true;
            return true;
        case ID_FILE_NEW:
            enabled = m_pView != nullptr && m_pView->GetDocument() != nullptr;
            return true;
        default:
            return false;
    }
}

// While an import puts its curves into the job the window answers, but only the window's own
// commands (panes, status bar, full screen) run: the others, and File > New, read or change the
// job.
bool CMainFrame::WaitsForImport(unsigned id) const {
    bool enabled = true;
    return IsImportRunning() && (id == ID_FILE_NEW || !QueryFrameCommand(id, enabled));
}

bool CMainFrame::IsCommandAvailable(unsigned id) const {
    if (WaitsForImport(id))
        return false;
    // The height map needs a machine with a lift table.
    if (const CNewMotionCard* card = Card();
        id == ID_HEIGHT_MAP && card != nullptr && card->m_Para.m_iMachineType == 0)
        return false;
    bool enabled = true;
    if (m_pView != nullptr && m_pView->QueryCommand(id, enabled))
        return enabled;
    if (const CRuviRIDoc* document = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
        document != nullptr && document->QueryCommand(id, enabled))
        return enabled;
    if (QueryFrameCommand(id, enabled))
        return enabled;
    if (m_appState && m_appState(id, enabled))
        return enabled;
    return false;
}

void CMainFrame::OnFileNew() {
    CRuviRIDoc* document = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
    if (document == nullptr || !document->SaveModified())
        return;
    document->OnNewDocument();
    UpdateTitle();
    m_pView->update();
}

KeyFocus CMainFrame::KeyFocusOf(QObject* window) const {
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return KeyFocus::Elsewhere;
    // The main window, or one of its panes floating beside it.
    const QWidget* keys = nullptr;
    if (window != nullptr && window == windowHandle()) {
        keys = this;
    } else {
        for (const QDockWidget* pane : {m_wndTopPane, m_wndInfoPane, m_wndToolPane})
            if (pane->isFloating() && window != nullptr && window == pane->windowHandle())
                keys = pane;
    }
    if (keys == nullptr)
        return KeyFocus::Elsewhere;
    QWidget* focus = keys->focusWidget();
    if (focus == nullptr)
        return KeyFocus::MainWindow;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    if (query.value(Qt::ImEnabled).toBool())
        return KeyFocus::TextField;
    if (qobject_cast<QAbstractItemView*>(focus) != nullptr)
        return KeyFocus::List;
    return KeyFocus::MainWindow;
}

void CMainFrame::ShowStatusLine(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { SetStatusPaneText(statusBar(), 1, text); }, Qt::AutoConnection);
}

void CMainFrame::UpdateTitle() {
    const QString program = QString::fromUtf8(GetLangText(1).GetString());
    const CRuviRIDoc* document = m_pView != nullptr ? m_pView->GetDocument() : nullptr;
    if (document == nullptr) {
        setWindowTitle(program);
        return;
    }
    const QString name = QString::fromUtf8(document->GetJobName().GetString());
    const QString mark = document->IsModified() ? " *" : "";
    setWindowTitle(name.isEmpty() ? program + mark : name + mark + " - " + program);
}

void CMainFrame::JobStateChanged() {
    QMetaObject::invokeMethod(
        this, [this] { UpdateTitle(); }, Qt::AutoConnection);
}

void CMainFrame::JobReplaced() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            UpdateTitle();
            // A drawing conversion replaces the job before its curves are made: the fit waits for
            // the conversion's end notice, which the view passes on (RunPendingFit).
            if (IsImportRunning())
                m_bFitAfterImport = true;
            else
                m_pFitTimer->start();
        },
        Qt::AutoConnection);
}

void CMainFrame::CurrentPageChanged(int page) {
    QMetaObject::invokeMethod(
        this,
        [this, page] {
            if (m_pJobOptions != nullptr)
                m_pJobOptions->SetCurrentPage(page);
            if (page >= 0 && page < m_pPageSelector->count())
                m_pPageSelector->setCurrentIndex(page);
        },
        Qt::AutoConnection);
}

void CMainFrame::FitCompleteJob() {
    // A drawing is converted on a worker thread: the fit waits until the job is complete.
    if (g_bDocOpIdle == 0 || g_bDocReady == 0)
        return;
    m_pFitTimer->stop();
    m_bFitAfterImport = false;
    if (m_pView != nullptr && m_pView->GetDocument() != nullptr) {
        m_pView->GetDocument()->ZoomToDrawing();
        m_pView->update();
    }
}

void CMainFrame::RunPendingFit() {
    if (!m_pFitTimer->isActive() && !m_bFitAfterImport)
        return;
    FitCompleteJob();
    // The job was not complete yet (another conversion runs, or its curves are still being
    // prepared): the timer fits it once it is. A fit that happened cleared the flag and stopped
    // the timer, so nothing starts again.
    if (m_bFitAfterImport)
        m_pFitTimer->start();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && m_pView != nullptr)
        m_pView->RefreshAcceleratorStates();
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::OnFrameCommand(unsigned id) {
    switch (id) {
        case ID_FILE_NEW:
            OnFileNew();
            return true;
        case 881:
            AfxMessageBox("捕捉开关，等待完善", MB_OK);
            return true;
        case 883:
            AfxMessageBox("网格辅助线开关，等待完善", MB_OK);
            return true;
        case ID_FRAME_NOTHING:
        case 882:
            return true;
        case kStatusBarId:
            statusBar()->setVisible(!statusBar()->isVisible());
            return true;
        case ID_LARGE_CUT_MACHINE: {
            CDlgLargeCutMachineSetting dialog(this, Card());
            dialog.DoModal();
            return true;
        }
        case ID_BIG_CAMERA:
            if (m_openBigCamera)
                m_openBigCamera(m_pView != nullptr ? m_pView->GetDocument() : nullptr, m_pView, this);
            else
                OpenBigCameraDialog(m_pView != nullptr ? m_pView->GetDocument() : nullptr, m_pView, this);
            return true;
        default:
            return false;
    }
}

int CMainFrame::OnShowTextMessage(CString* text) {
    if (text == nullptr)
        return 0;
    QMessageBox::information(this, windowTitle(), QString::fromUtf8(text->GetString()));
    delete text;
    return 0;
}

void CMainFrame::PostText(const CString& text) {
    auto* copy = new CString(text);
    QMetaObject::invokeMethod(
        this, [this, copy] { OnShowTextMessage(copy); }, Qt::QueuedConnection);
}

BOOL CMainFrame::OnCopyData(const QByteArray& block) {
    if (block.isEmpty())
        return FALSE;
    // The block comes from an outside program: it must hold the int at byte 24.
    constexpr int kBlockSize = 28;
    if (block.size() < kBlockSize) {
        CString line;
        line.Format(" A data block of %d bytes was refused: %d bytes are needed",
                    static_cast<int>(block.size()), kBlockSize);
        WriteLog(line.GetString());
        return FALSE;
    }
    double x = 0.0, y = 0.0;
    std::int32_t state = 0;
    std::memcpy(&x, block.constData(), sizeof x);
    std::memcpy(&y, block.constData() + 8, sizeof y);
    std::memcpy(&state, block.constData() + 24, sizeof state);
    g_dCopyDataTarget[0] = x;
    g_dCopyDataTarget[1] = y;
    g_nCopyDataState = state;
    return TRUE;
}

void CMainFrame::LayoutPanesForNewJob() {
    for (QDockWidget* pane : {m_wndTopPane, m_wndInfoPane, m_wndToolPane})
        pane->show();
    // Nothing of the job before stays on screen: its pages, its selection's size and the time of
    // its last cut. A job being cut keeps its time.
    QMetaObject::invokeMethod(
        this,
        [this] {
            RefillPageSelector({});
            SetStatusPaneText(statusBar(), kSelectionPane,
                              QString::fromUtf8(GetLangText(kPanes[kSelectionPane].text).GetString()));
            if (CNewMotionCard* card = Card(); card != nullptr && !card->m_bJobRunning)
                card->m_bJobDone = 0;
        },
        Qt::AutoConnection);
}

void CMainFrame::RefillPageSelector(const std::vector<CString>& names) {
    if (m_pJobOptions != nullptr)
        m_pJobOptions->FillPageList(names);
    m_pPageSelector->clear();
    for (const CString& name : names)
        m_pPageSelector->addItem(QString::fromUtf8(name.GetString()));
    if (!names.empty())
        m_pPageSelector->setCurrentIndex(0);
}

void CMainFrame::ApplyPanelLanguageTexts() {
    for (QDockWidget* pane : {m_wndTopPane, m_wndInfoPane, m_wndToolPane}) {
        pane->setWindowTitle(QString::fromUtf8(GetLangText(pane->property("caption").toInt()).GetString()));
        FitPaneToCaption(pane);
    }
    UpdateTitle();
    m_pLeftInfo->RelabelPanels();
    if (m_pBottomPanel != nullptr)
        m_pBottomPanel->SetTexts();
}

void CMainFrame::SetPanelsDocument(CRuviRIDoc* document) {
    m_pDocument = document;
    m_pLeftInfo->SetDocument(document);
    if (m_pJobOptions != nullptr)
        m_pJobOptions->SetDocument(document);
    m_pLeftInfo->LayerPanel()->FillHeadList();
    UpdateTitle();
}

// The document may ask from a loader's thread: the panels change on their own thread.
void CMainFrame::RefreshLayerPanel() {
    QMetaObject::invokeMethod(
        this, [this] { m_pLeftInfo->LayerPanel()->RefreshHeadParameters(); }, Qt::AutoConnection);
}

void CMainFrame::RefreshFileTree() {
    QMetaObject::invokeMethod(
        this, [this] { m_pLeftInfo->FileTreePanel()->RefreshTree(); }, Qt::AutoConnection);
}

void CMainFrame::RefreshGCodePanel() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pGCodePanel != nullptr)
                m_pGCodePanel->RefreshPath();
        },
        Qt::AutoConnection);
}

bool CMainFrame::IsProjectorLayoutMode() const {
    return m_pDlgProjector != nullptr && m_pDlgProjector->m_ProjectorSetting.m_bInProjectorLayoutMode != 0;
}
