#include "ui/DlgLeftInfoPannel.h"

#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QTabBar>
#include <algorithm>
#include <utility>
#include <vector>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "dialogs/settings/DlgHuaxianSetting.h"
#include "dialogs/settings/EngravingMachineControlPannel.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeft5.h"
#include "ui/LeftPanel.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

namespace {
constexpr int kFirstTabText = 83;
constexpr int kTabBarHeight = 25;
constexpr int kTextGCodeQueueOff = 8600;
}  // namespace

CDlgLeftInfoPannel::CDlgLeftInfoPannel(CMainFrame* frame, QWidget* parent, CNewMotionCard& card)
    : QWidget(parent), m_pFrame(frame), m_pCard(&card) {
    setObjectName(QString::number(kTemplate));
    // A tab bar over the page area rather than a tab widget: the page that a disabled tab leaves
    // shown must stay shown, which a tab widget would hide.
    m_pTab = new QTabBar(this);
    m_pTab->setObjectName(QString::number(kTabControl));
    m_pTab->setExpanding(false);
    m_pTab->setDrawBase(true);
    for (int i = 0; i < kTabCount; ++i)
        m_pTab->addTab(QString());

    m_pLayerPanel = new CDlgLeft3(this, card);
    m_pLayerPanel->SetMainFrame(frame);
    m_apPanels[kLayerTab] = m_pLayerPanel;
    m_relabel[kLayerTab] = [this] { m_pLayerPanel->SetTexts(); };
    m_pFileTreePanel = new CDlgLeft2(this, card);
    m_pFileTreePanel->SetMainFrame(frame);
    m_apPanels[kFileTreeTab] = m_pFileTreePanel;
    m_relabel[kFileTreeTab] = [this] { m_pFileTreePanel->SetTexts(); };
    // The file page's tracer commands work on the layer panel's tracer.
    connect(m_pFileTreePanel, &CDlgLeft2::TraceCommand, this, [this](int command) {
        if (command == CDlgLeft2::kCommandTraceInView)
            m_pLayerPanel->TraceImageInView();
        else if (command == CDlgLeft2::kCommandExtractSettings)
            m_pLayerPanel->ShowExtractSettings();
    });
    m_pNestedResultsPanel = new DlgLeft5(this, card);
    m_pNestedResultsPanel->SetMainFrame(frame);
    m_apPanels[kNestedResultsTab] = m_pNestedResultsPanel;
    m_relabel[kNestedResultsTab] = [this] { m_pNestedResultsPanel->SetTexts(); };

    // Tab 3 while the G-code queue is turned off: a page that says so, instead of the page of the
    // tab shown before, which would look as if it were the G-code page.
    m_pGCodeOffPage = new QLabel(this);
    m_pGCodeOffPage->setObjectName("gcodeQueueOff");
    m_pGCodeOffPage->setWordWrap(true);
    m_pGCodeOffPage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pGCodeOffPage->setMargin(12);
    m_pGCodeOffPage->hide();

    SetTabTexts();
    m_pTab->setCurrentIndex(kLayerTab);
    ShowPanelOf(kLayerTab);
    connect(m_pTab, &QTabBar::currentChanged, this, [this] { OnSelchangeTab(); });

    m_machinePanelKind = ChooseMachinePanel(m_pCard->m_Para);
    if (m_machinePanelKind == MachinePanelKind::Engraving) {
        auto* jog = new CEngravingMachineControlPannel(this, m_pCard);
        jog->OnInitDialog();
        SetMachinePanel(jog);
    }
    m_pPreviousServices = SetPanelServices(this);
    InstallPlotLink();
}

CDlgLeftInfoPannel::~CDlgLeftInfoPannel() {
    if (GetPanelServices() == this)
        SetPanelServices(m_pPreviousServices);
    ruviri::ChangeCardOperatorHooks(
        [](ruviri::CardOperatorHooks& hooks) { hooks.sendMainWindowCommand = nullptr; });
    // The plot program keeps its window, which goes back to the desktop before the frame goes.
    delete m_pPlotLink;
}

void CDlgLeftInfoPannel::InstallPlotLink() {
    m_pPlotLink = new CDlgHuaxianSetting(this, m_pCard);
    CDlgHuaxianSetting::Host host;
    if (m_pFrame != nullptr) {
        CMainFrame* frame = m_pFrame;
        host.mainWindow = [frame]() -> QWidget* { return frame; };
        host.view = [frame]() -> QWidget* { return frame->View(); };
        host.copyData = [frame](const QByteArray& block) { frame->OnCopyData(block); };
    }
    m_pPlotLink->SetHost(std::move(host));
    m_pPlotLink->OnInitDialog();
    ruviri::SetPlotLinkDialog(m_pPlotLink);
    // The machine's pause pauses the plotter too; the card says so from its run's thread.
    // The run may send a command meanwhile: the hook is replaced in one step.
    QPointer<CDlgHuaxianSetting> dialog = m_pPlotLink;
    ruviri::ChangeCardOperatorHooks([dialog](ruviri::CardOperatorHooks& hooks) {
        hooks.sendMainWindowCommand = [dialog](int command) {
            if (command != ID_RUN_PANEL_PAUSED || dialog == nullptr)
                return;
            QMetaObject::invokeMethod(
                dialog, [dialog] { dialog->OnCommandButton(CDlgHuaxianSetting::kPauseButton); },
                Qt::QueuedConnection);
        };
    });
}

CDlgLeftInfoPannel::MachinePanelKind CDlgLeftInfoPannel::ChooseMachinePanel(const MachineParameters& para) {
    if (para.m_bIsGearMachine)
        return MachinePanelKind::Engraving;
    if (para.m_iMachineType == 4 && !para.m_bNoPaperFeed)
        return MachinePanelKind::Small;
    return MachinePanelKind::None;
}

void CDlgLeftInfoPannel::SetMachinePanel(QWidget* panel) {
    m_pMachinePanel = panel;
    if (panel == nullptr)
        return;
    panel->setParent(this);
    const QRect page = PageArea();
    panel->setGeometry(page.left(), page.top() + kMachinePanelOffset, page.width(), page.height());
    panel->show();
}

void CDlgLeftInfoPannel::RegisterPanel(int tab, QWidget* panel, std::function<void()> relabel) {
    if (tab < 0 || tab >= kTabCount || panel == nullptr)
        return;
    panel->setParent(this);
    m_apPanels[tab] = panel;
    m_relabel[tab] = std::move(relabel);
    updateGeometry();
    panel->setGeometry(PageArea());
    panel->setVisible(m_pTab->currentIndex() == tab);
}

QWidget* CDlgLeftInfoPannel::Panel(int tab) const {
    return tab >= 0 && tab < kTabCount ? m_apPanels[tab] : nullptr;
}

QRect CDlgLeftInfoPannel::PageArea() const {
    return rect().adjusted(1, kTabBarHeight, -1, -1);
}

void CDlgLeftInfoPannel::SetTabTexts() {
    for (int i = 0; i < kTabCount; ++i)
        m_pTab->setTabText(i, LangQ(kFirstTabText + i));
    m_pGCodeOffPage->setText(LangQ(kTextGCodeQueueOff));
}

void CDlgLeftInfoPannel::ShowPanelOf(int tab) {
    // Without the G-code page's setting its page says the queue is off, unless a program is
    // loaded there: the operator sees what a start would run.
    const bool queueOff =
        tab == kGCodeTab && !m_pCard->m_Para.m_bChcekUseGcodeDlg && !ruviri::IsGCodeJobLoaded();
    const QRect page = PageArea();
    for (int i : {kLayerTab, kJobOptionsTab, kFileTreeTab, kGCodeTab, kNestedResultsTab}) {
        if (m_apPanels[i] == nullptr)
            continue;
        m_apPanels[i]->setGeometry(page);
        m_apPanels[i]->setVisible(i == tab && !queueOff);
    }
    m_pGCodeOffPage->setGeometry(page);
    m_pGCodeOffPage->setVisible(queueOff);
    // The pane scrolls as far as the page shown needs.
    updateGeometry();
}

void CDlgLeftInfoPannel::PlacePanels() {
    m_pTab->setGeometry(0, 0, width(), kTabBarHeight);
    const QRect page = PageArea();
    for (QWidget* panel : m_apPanels)
        if (panel != nullptr)
            panel->setGeometry(page);
    m_pGCodeOffPage->setGeometry(page);
    if (m_pMachinePanel != nullptr)
        m_pMachinePanel->setGeometry(page.left(), page.top() + kMachinePanelOffset, page.width(),
                                     page.height());
}

QSize CDlgLeftInfoPannel::minimumSizeHint() const {
    int page = 0;
    for (const QWidget* panel : m_apPanels) {
        if (panel == nullptr || panel->isHidden())
            continue;
        // A panel laid out at its template's places needs the template's height, unless it says
        // how low it can be.
        const auto* left = qobject_cast<const CLeftPanel*>(panel);
        const QSize hint = panel->minimumSizeHint();
        page = std::max(
            page, hint.isValid() || left == nullptr ? hint.height() : left->TemplatePixelSize().height());
    }
    return {0, kTabBarHeight + page + 1};
}

void CDlgLeftInfoPannel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePanels();
}

void CDlgLeftInfoPannel::OnSelchangeTab() {
    ShowPanelOf(m_pTab->currentIndex());
}

void CDlgLeftInfoPannel::RelabelPanels() {
    SetTabTexts();
    ShowPanelOf(m_pTab->currentIndex());
    for (int i : {kJobOptionsTab, kFileTreeTab, kLayerTab, kGCodeTab, kNestedResultsTab})
        if (m_relabel[i])
            m_relabel[i]();
}

void CDlgLeftInfoPannel::SetDocument(CRuviRIDoc* document) {
    m_pLayerPanel->SetDocument(document);
    m_pFileTreePanel->SetDocument(document);
    m_pNestedResultsPanel->SetDocument(document);
}

void CDlgLeftInfoPannel::LoadFromParameters() {
    m_pLayerPanel->RefreshHeadParameters();
}

void CDlgLeftInfoPannel::RefreshHeadList() {
    m_pLayerPanel->FillHeadList();
}

void CDlgLeftInfoPannel::RefreshHeadButtons() {
    emit HeadButtonsRefreshRequested();
}

int CDlgLeftInfoPannel::GetCurrentHead() const {
    return m_pCard->GetCurrentHead();
}

int CDlgLeftInfoPannel::GetSelectedHead() const {
    return GetCurrentHead();
}

void CDlgLeftInfoPannel::ShowSpindleSpeed(int rpm) {
    m_pLayerPanel->ShowSpindleSpeed(rpm);
}

void CDlgLeftInfoPannel::ShiftGCodeMoves(double dx, double dy) {
    if (m_pFrame == nullptr)
        return;
    std::vector<GCodePathSegment> program = m_pFrame->GetGCodeProgram();
    for (GCodePathSegment& move : program) {
        move.m_ptStart.m_dX += dx;
        move.m_ptStart.m_dY += dy;
        move.m_ptEnd.m_dX += dx;
        move.m_ptEnd.m_dY += dy;
    }
    m_pFrame->SetGCodeProgram(std::move(program), m_pFrame->GetExecutingSegment());
}
