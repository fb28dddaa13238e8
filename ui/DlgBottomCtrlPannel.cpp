/*
 * Runs the machine's button strip: starting, pausing, stopping, homing, moving to an origin,
 * feeding material and switching outputs. A click on a button reaches OnCommand with that button's
 * number, and the chosen handler talks to the card, directly or through m_pCardCommands when that
 * is set. Queued axis moves and the timed feed run on worker threads, which are joined by a sweep
 * and at the latest in the destructor. m_bIdle and m_bStartAllowed together decide what the
 * start/pause button does, and PollCardStatus puts them back once neither the run thread nor a
 * worker is left. Status texts may come from any thread and are handed to the window's own.
 */
#include "ui/DlgBottomCtrlPannel.h"

#include <QInputDialog>
#include <QLabel>
#include <QTimerEvent>
#include <QToolButton>
#include <cmath>
#include <cstdlib>

#include "app/card/CardCommands.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "dialogs/settings/DlgDuiDaoWindow.h"
#include "dialogs/settings/DlgFanAreas.h"
#include "dialogs/settings/DlgMultiAreaOperationRouter.h"
#include "dialogs/settings/DlgSMallPortTest.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/LeftPanel.h"
#include "ui/MachineIcons.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

std::atomic<int> g_nSelectedHead{4};
// Is 1 from just before RunToolSettingWindow is called until it returns.
std::atomic<int> g_bToolSettingOpen{0};
// Raised by the start-here button after the operator has said yes, just before the start command
// is issued.
std::atomic<int> g_bStartFromCurrentPos{0};

namespace {

constexpr int kIconStart = 297;
constexpr int kIconPause = 298;
constexpr int kTextStartTip = 166;
constexpr int kTextPauseTip = 614;
constexpr int kTextStartHere = 615;
constexpr int kTextNoHead = 616;
constexpr int kTextFeedLength = 617;
constexpr int kTextAlarm = 668;
constexpr int kTextNotIdleForFeed = 9644;
constexpr int kTextGoingToOrigin = 9441;
constexpr int kTextAtOrigin = 9442;
constexpr int kTextOriginBusy = 9443;
constexpr int kTextOriginStopped = 9444;
// Twice a second the timer refreshes the coder text and joins finished workers.
constexpr int kCoderTimerMs = 500;

// The order of the strip's buttons, left to right, with their icons; 0: the icon comes later.
struct ButtonSpec {
    // The number serves as the command passed to OnCommand and, written as text, as the object
    // name by which Button finds the widget.
    int id;
    int icon;
    bool checkable;
};
// The constructor places buttons in this order, so the two that share a place, 1580 and 1584, must
// stay next to each other, with 1580 first.
constexpr ButtonSpec kButtons[] = {
    {1545, 297, false}, {1544, 299, false},
    {1546, 828, false}, {1549, 295, false},
    {1550, 823, false}, {1525, 296, false},
    {1528, 304, false}, {1580, 300, true},
    {1584, 300, true},  {1581, 301, true},
    {1582, 302, true},  {2093, 661, true},
    {1583, 303, true},  {1527, 306, false},
    {1561, 322, false}, {1183, 415, true},
    {1187, 415, true},  {1184, 415, true},
    {1188, 415, true},  {1186, 332, true},
    {1185, 333, true},  {1786, kProjectionIcon, true},
    {1529, 0, false},
};

// The three arrays run in parallel: entry i gives a head button, the label lying over it and the
// digit on that label. Button 1184, for example, belongs to label 1859 with the digit 2.
constexpr int kHeadButtons[3] = {1183, 1184, 1188};
constexpr int kHeadLabels[3] = {2177, 1859, 1860};
constexpr const char* kHeadDigits[3] = {"①", "②", "③"};

// The feed length question: an outside-file option box in the original; here a text box that
// tests can answer.
std::function<bool(QWidget*, const QString&, QString&)>& LengthAsker() {
    // Built on the first call and returned by reference, so an assignment through
    // SetFeedLengthAsker replaces it for later questions. A false result means the operator
    // cancelled, and the answer text is then not used.
    static std::function<bool(QWidget*, const QString&, QString&)> asker =
        [](QWidget* parent, const QString& question, QString& answer) {
            bool ok = false;
            answer = QInputDialog::getText(parent, QString(), question, QLineEdit::Normal, QString(), &ok);
            return ok;
        };
    return asker;
}

}  // namespace

// The test hook of the feed length question.
void SetFeedLengthAsker(std::function<bool(QWidget*, const QString&, QString&)> asker) {
    LengthAsker() = std::move(asker);
}

CDlgBottomCtrlPannel::Hooks& CDlgBottomCtrlPannel::GetHooks() {
    // One set of hooks is shared by all panels. Entries may be empty, so test each one before
    // calling it.
    static Hooks hooks;
    return hooks;
}

CDlgBottomCtrlPannel::CDlgBottomCtrlPannel(CMainFrame* frame, QWidget* parent, CNewMotionCard& card)
    : QWidget(parent), m_pFrame(frame), m_pCard(&card) {
    setObjectName(QString::number(kTemplate));
    // x is the left edge of the next button and grows by kButtonSize + 2 for each button that
    // takes a place. After the loop it marks the end of the strip, where the status texts begin.
    int x = 2;
    for (const ButtonSpec& spec : kButtons) {
        QToolButton* button = AddButton(spec.id, spec.icon, spec.checkable);
        button->setGeometry(x, 2, kButtonSize, kButtonSize);
        // 1187 is the right half of a split head, 1584 shares the fan's place, 1786 and 1529 take
        // no place.
        if (spec.id != 1187 && spec.id != 1786 && spec.id != 1529 && spec.id != 1580)
            x += kButtonSize + 2;
    }
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kHeadDigits[i]), this);
        label->setObjectName(QString::number(kHeadLabels[i]));
        // The labels are made after the buttons and lie on top of them, so without this attribute
        // a click on the digit would not reach the head button below.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignCenter);
        label->resize(28, 28);
        m_pHeadLabel[i] = label;
    }
    // The text is a filler that OnInitDialog clears at once.
    m_pStatus = new QLabel("123", this);
    m_pStatus->setObjectName(QString::number(kStatusStatic));
    m_pStatus->setAlignment(Qt::AlignCenter);
    m_pStatus->setGeometry(x + 4, 2, 300, 30);
    m_pStatus->setStyleSheet("QLabel { color: rgb(0, 0, 160); font-weight: bold; }");
    m_pCoderState = new QLabel(this);
    m_pCoderState->setObjectName(QString::number(kCoderStatic));
    m_pCoderState->setAlignment(Qt::AlignCenter);
    m_pCoderState->setGeometry(x + 4, 32, 300, 18);
    setMinimumHeight(kButtonSize + 4);
    // The minimum width ends where the status texts begin, so a narrow window cuts off the texts
    // before it cuts off a button.
    setMinimumWidth(x + 4);
    // Comes last because OnInitDialog looks up the buttons and labels by number and uses most of
    // them without a null test.
    OnInitDialog();
}

CDlgBottomCtrlPannel::~CDlgBottomCtrlPannel() {
    m_bStopWorkers = true;
    if (m_iCoderTimer != 0)
        killTimer(m_iCoderTimer);
    // A std::thread that is destroyed while still joinable ends the whole program, and the origin
    // worker uses this window through its captured pointer. Both need the join, so closing the
    // panel waits until the moves in progress have returned.
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

QToolButton* CDlgBottomCtrlPannel::AddButton(int id, int icon, bool checkable) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(id));
    button->setCheckable(checkable);
    button->setAutoRaise(false);
    // A click leaves the keyboard focus where it was instead of taking it to the strip.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(kButtonSize - 10, kButtonSize - 10));
    if (icon != 0)
        button->setIcon(MachineIcon(icon, kButtonSize - 10));
    // Pressed in: the background a shade lighter, the text green.
    button->setStyleSheet("QToolButton:checked { background: rgb(200, 235, 200); color: rgb(0, 128, 0); }");
    // The clicked signal comes from the user and not from setChecked, so handlers may correct the
    // check mark without being called again. A checkable button has already flipped its mark when
    // its handler runs, which is why the handlers set the mark back on every refusal.
    connect(button, &QToolButton::clicked, this, [this, id] { OnCommand(static_cast<unsigned>(id)); });
    return button;
}

QToolButton* CDlgBottomCtrlPannel::Button(int id) const {
    // Gives null when no button has the number. The search covers direct children of this type, so
    // neither a label nor a widget deeper down with the same name can match.
    return findChild<QToolButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CDlgBottomCtrlPannel::ShowProjectionBox() {
    QToolButton* box = Button(1786);
    // isVisibleTo tells whether the box would show if the panel did, so a second call moves
    // nothing further even while the panel itself is hidden.
    if (box == nullptr || box->isVisibleTo(this))
        return;
    const int step = kButtonSize + 2;
    // The box was placed at the end of the strip without taking up room, where the texts start, so
    // both texts and the minimum width shift by one button step.
    for (QLabel* label : {m_pStatus, m_pCoderState})
        label->move(label->x() + step, label->y());
    setMinimumWidth(minimumWidth() + step);
    box->show();
    box->setEnabled(true);
}

QLabel* CDlgBottomCtrlPannel::Label(int id) const {
    return findChild<QLabel*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CDlgBottomCtrlPannel::SetButtonIcon(int id, int icon) {
    if (QToolButton* button = Button(id))
        button->setIcon(MachineIcon(icon, kButtonSize - 10));
}

void CDlgBottomCtrlPannel::SetTooltip(int id, int text) {
    if (QToolButton* button = Button(id))
        button->setToolTip(LangQ(text));
}

void CDlgBottomCtrlPannel::OnInitDialog() {
    SetStatusText(QString());
    const MachineParameters& p = Card().m_Para;
    if (p.m_iMachineType == 4) {
        for (int id : {2093, 1582}) {
            Button(id)->hide();
            Button(id)->setEnabled(false);
        }
        // 1582, 2093 and 1583 stand side by side, so with the first two hidden 1583 moves two
        // places to the left and closes the gap.
        Button(1583)->move(Button(1582)->pos());
    }
    Button(1786)->hide();
    Button(1786)->setEnabled(false);
    connect(Button(1786), &QToolButton::toggled, this, [](bool checked) {
        if (GetHooks().projectionToggled)
            GetHooks().projectionToggled(checked);
    });
    if (p.m_iMachineType == 0) {
        // On this machine type the buttons stay visible but grey; the digit over 1184 is hidden
        // with them.
        for (int id : {1561, 1184, 1186})
            Button(id)->setEnabled(false);
        Label(1859)->hide();
    }
    if (p.m_iMachineType == 1 || p.m_iMachineType == 3) {
        Button(1188)->setEnabled(false);
        Button(1188)->hide();
        Label(1860)->hide();
    }
    Button(1580)->show();
    Button(1581)->show();
    Button(1529)->hide();
    // Taken before ArrangeHeadButtons runs, so the rectangles hold the places the constructor gave
    // to the head buttons.
    for (int i = 0; i < 3; ++i)
        m_rcHead[i] = Button(kHeadButtons[i])->geometry();
    RefreshHeadButtons();
    // The start-up homing of a machine that homes itself is the card's (its view opens the card).
    if (p.m_bUsePrinterFun) {
        // The one coder window of the program, hidden: the one that exists (the printer command's
        // window opener makes it on the same path), else made here on this panel's card; its link
        // opened as configured.
        m_pCoderDlg = ruviri::CreateCoderWindow(m_pCard);
        // No coder window may be available; the pointer then stays null and the timer leaves the
        // coder text alone.
        if (m_pCoderDlg != nullptr) {
            m_pCoderDlg->OpenConfiguredLink();
            m_pCoderDlg->hide();
            // Naming this panel as the receiver ends the connection when the panel is destroyed,
            // which matters because the coder window is shared with other users.
            connect(m_pCoderDlg, &CDlgSerialCtrl::ConnectedStateChanged, this,
                    [this](bool, const QString& text) { SetCoderStateText(text); });
        }
    }
    // The second pump shares the fan's place only with the Q27403 option, which this parameter
    // set does not carry: it stays hidden.
    Button(1584)->hide();
    ArrangeHeadButtons();
    m_iCoderTimer = startTimer(kCoderTimerMs);
    SetTexts();
    for (int i = 0; i < 3; ++i) {
        QFont font = PanelFont(20, 700);
        font.setPointSize(20);
        font.setBold(true);
        m_pHeadLabel[i]->setFont(font);
        m_pHeadLabel[i]->setAttribute(Qt::WA_TranslucentBackground);
        // CentreHeadLabel takes head numbers from 1, while the arrays here count from 0.
        CentreHeadLabel(i + 1);
    }
    RedrawHeadLabels();
}

void CDlgBottomCtrlPannel::SetTexts() {
    static constexpr std::pair<int, int> kTips[] = {
        {1545, 166}, {1544, 167}, {1549, 168}, {1528, 169}, {1525, 170}, {1580, 171}, {1584, 171},
        {1581, 172}, {1582, 173}, {1583, 174}, {1527, 175}, {1561, 176}, {1786, 177}, {2093, 1236},
    };
    for (const auto& [id, text] : kTips)
        SetTooltip(id, text);
    // Must follow the table, which gives the start button its idle tip. The tip depends on the run
    // state: text 166 while idle, 614 while running.
    SetTooltip(IDC_START_PAUSE, m_bIdle ? kTextStartTip : kTextPauseTip);
    if (GetHooks().relabelProjection)
        GetHooks().relabelProjection();
    RefreshHeadButtons();
}

void CDlgBottomCtrlPannel::SetStatusText(const QString& text) {
    // On the window's own thread the change happens before this call returns; from another thread
    // it is queued. The lambda holds its own copy of the text, so the caller's string may be gone
    // by then.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            // The status is polled repeatedly, so an unchanged text must neither repaint the label
            // nor send the signal again.
            if (m_pStatus->text() == text)
                return;
            m_pStatus->setText(text);
            emit StatusTextChanged(text);
        },
        Qt::AutoConnection);
}

QString CDlgBottomCtrlPannel::StatusText() const {
    return m_pStatus->text();
}

void CDlgBottomCtrlPannel::SetCoderStateText(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { m_pCoderState->setText(text); }, Qt::AutoConnection);
}

QString CDlgBottomCtrlPannel::CoderStateText() const {
    return m_pCoderState->text();
}

void CDlgBottomCtrlPannel::FocusActiveView() {
    if (m_pFrame != nullptr && m_pFrame->View() != nullptr)
        m_pFrame->View()->setFocus();
}

void CDlgBottomCtrlPannel::UpdateRunState(bool refreshOutputs) {
    SetButtonIcon(IDC_START_PAUSE, m_bIdle ? kIconStart : kIconPause);
    SetTooltip(IDC_START_PAUSE, m_bIdle ? kTextStartTip : kTextPauseTip);
    if (refreshOutputs) {
        const MachineParameters& p = Card().m_Para;
        // A port of 0 or less means that no output is assigned; it counts as off and the card is
        // not asked.
        auto reads = [this](int port) { return port > 0 && Card().IsOutputOn(1, port); };
        Button(1581)->setChecked(reads(p.m_iBackCylinderPort));
        Button(1582)->setChecked(reads(p.m_iFanchuiCylinderPort));
        Button(2093)->setChecked(reads(p.m_iJialiaoPort));
        // 1583 follows the same port as 2093, so after a refresh its mark tells the state of that
        // output.
        Button(1583)->setChecked(reads(p.m_iJialiaoPort));
        Button(1580)->setChecked(reads(p.m_iFanPort));
        Button(1584)->setChecked(reads(p.m_iFanPort));
    }
    FocusActiveView();
}

bool CDlgBottomCtrlPannel::RunGoing() const {
    // Both tests are needed. A paused job has m_bIdle at 1 but still has its cutting thread, while
    // a material feed has no cutting thread but holds m_bIdle at 0.
    return Card().HasCuttingThread(1) || !m_bIdle;
}

bool CDlgBottomCtrlPannel::HomingGoing() const {
    return Card().HomeAllWorkersRunning() || g_bHomingAll != 0;
}

bool CDlgBottomCtrlPannel::OnCommand(unsigned id) {
    // The result tells the caller whether the number was handled here. It says nothing about
    // success: a handler that refuses its action still counts as handled.
    switch (id) {
        case IDC_START_PAUSE:
            OnBnClickedStartPause();
            return true;
        case IDC_STOP:
            OnBnClickedStop();
            return true;
        case 1546:
            OnBnClickedStartHere();
            return true;
        case IDC_RETURN_TO_ORIGIN:
            OnBnClickedHome();
            return true;
        case 1550:
            OnBnClickedResetHome();
            return true;
        case IDC_HOME_LIFT:
            OnBnClickedHomeHeadAxes();
            return true;
        case IDC_GO_TABLE_ORIGIN:
            OnBnClickedGoTableOrigin();
            return true;
        case 1580:
            OnBnClickedFan();
            return true;
        case 1584:
            OnBnClickedSecondPump();
            return true;
        case 1581:
            OnBnClickedZones();
            return true;
        case 1582:
            OnBnClickedFanchuiCylinder();
            return true;
        case 2093:
            OnBnClickedJialiaoPort();
            return true;
        case 1583:
            OnBnClickedFeedLength();
            return true;
        case 1527:
            OnBnClickedToolSetting();
            return true;
        case 1561:
            OnBnClickedCamera();
            return true;
        case IDC_HEAD1:
            OnBnClickedHead1();
            return true;
        case IDC_HEAD2:
            OnBnClickedHead2();
            return true;
        case IDC_HEAD3:
            OnBnClickedHead3();
            return true;
        case IDC_HEAD4:
            OnBnClickedHead4();
            return true;
        case 1185:
            OnBnClickedHead5();
            return true;
        case 1187:
            OnBnClickedSubTool();
            return true;
        case 1786:
            // Accepted without action, since the work is done by the toggled signal connected in
            // OnInitDialog.
            return true;
        case 1529:
            // Queued, so the frame opens the file after this click has been fully handled. The
            // lambda carries the frame pointer and not the panel.
            if (m_pFrame != nullptr)
                QMetaObject::invokeMethod(
                    m_pFrame, [frame = m_pFrame] { frame->OnCommand(ID_OPEN_FILE); }, Qt::QueuedConnection);
            return true;
        default:
            return false;
    }
}

// --- Run buttons -----------------------------------------------------------------------------------

void CDlgBottomCtrlPannel::OnBnClickedStartPause() {
    const MachineParameters& p = Card().m_Para;
    // This machine type needs its paper stack ready before a run, unless it works from a roll. The
    // refusal also marks the frame as stopped.
    if (p.m_iMachineType == 4 && !Card().m_bPaperStackReady && !p.m_bSmallMachine_roller_material) {
        if (m_pFrame != nullptr)
            m_pFrame->m_bStopped = true;
        FocusActiveView();
        return;
    }
    // A paused job resumes on the next start: its run thread still holds the start back, but the
    // card's start carries the resume (the third click would otherwise leave the job paused for
    // good).
    const bool paused = Card().HasCuttingThread(1) && g_bCardPaused[0] != 0;
    // Three clicks show the states. The first finds idle 1 and allowed 1, starts the job and
    // leaves 0 and 0. The second finds idle 0, pauses and leaves 1 and 0. The third finds 1 and 0,
    // so a start is not allowed as such, but the paused job lets it through and it resumes.
    if (!m_bIdle) {
        if (m_pCardCommands != nullptr)
            m_pCardCommands->OnCommand(IDC_START_PAUSE);
        else
            Card().PauseCutting();
        m_bIdle = 1;
        SetButtonIcon(IDC_START_PAUSE, kIconStart);
        SetTooltip(IDC_START_PAUSE, kTextStartTip);
    } else if (m_bStartAllowed || paused) {
        // Cleared before the start call, so a click arriving while that call is still at work
        // finds no start allowed.
        m_bStartAllowed = 0;
        const int started = m_pCardCommands != nullptr ? m_pCardCommands->Start() : Card().StartCutting();
        // Zero means the card refused. The start is allowed again, and the poll brings the card's
        // status text to the strip at once; with both flags at 1 it changes no run state.
        if (started == 0) {
            if (m_pFrame != nullptr)
                m_pFrame->m_bStopped = true;
            m_bStartAllowed = 1;
            PollCardStatus();
            FocusActiveView();
            return;
        }
        if (m_pFrame != nullptr)
            m_pFrame->m_bStopped = false;
        m_bIdle = 0;
        SetButtonIcon(IDC_START_PAUSE, kIconPause);
        SetTooltip(IDC_START_PAUSE, kTextPauseTip);
    }
    FocusActiveView();
}

void CDlgBottomCtrlPannel::OnBnClickedStop() {
    if (m_pCardCommands != nullptr)
        m_pCardCommands->OnCommand(IDC_STOP);
    else
        Card().StopCutting();
    if (m_pFrame != nullptr)
        m_pFrame->m_bStopped = true;
    // m_bStartAllowed is left as it is: after a running job it stays 0 until CheckRunEnded sees
    // that the cutting thread is gone. A new start therefore waits for the old run to end.
    m_bIdle = 1;
    UpdateRunState(true);
}

void CDlgBottomCtrlPannel::OnBnClickedStartHere() {
    if (AfxMessageBox(GetLangText(kTextStartHere), MB_YESNO) != IDYES)
        return;
    // Must be set before OnCommand, because the start call is made inside it.
    g_bStartFromCurrentPos = 1;
    OnCommand(IDC_START_PAUSE);
}

// --- Homing and positioning ----------------------------------------------------------------------

void CDlgBottomCtrlPannel::OnBnClickedHome() {
    SetStatusText(QString());
    // With X and Y already homed the button makes a plain move to the origin, shifted by the
    // current head's offset, and no homing takes place.
    if (Card().m_bAxisHomed[0] && Card().m_bAxisHomed[1]) {
        CPoint3D origin(0.0, 0.0, 0.0);
        Card().ApplyHeadOffset(Card().GetCurrentHead(), origin, 0);
        GoToOrigin(origin);
        FocusActiveView();
        return;
    }
    // A second click during homing is ignored without a message; the emergency stop and axis alarm
    // below do tell the operator why nothing moves.
    if (HomingGoing()) {
        FocusActiveView();
        return;
    }
    if (g_bEmergencyStop != 0) {
        AfxMessageBox(GetLangText(kTextBlocked), MB_OK | MB_SYSTEMMODAL);
        return;
    }
    // IsAxisAlarm counts the axes from 1, while m_bAxisHomed counts them from 0.
    for (int axis = 1; axis <= 2; ++axis)
        if (Card().IsAxisAlarm(1, axis)) {
            AfxMessageBox(GetLangText(kTextAlarm), MB_OK);
            return;
        }
    if (Card().m_Para.m_iMachineType == 4) {
        // On this machine type head 1 is chosen first, then the lift is raised if that is set, and
        // homing starts after both.
        OnBnClickedHead1();
        if (Card().m_Para.m_bUpBeforeHome4Special && GetHooks().raiseSmallTableLift)
            GetHooks().raiseSmallTableLift();
    }
    // The heads home in parallel, then X and Y once every head is up (the card's home-all).
    if (m_pCardCommands != nullptr)
        m_pCardCommands->OnCommand(IDC_RETURN_TO_ORIGIN);
    else
        Card().StartHomeAll();
    m_bHomeRequested = 0;
    FocusActiveView();
}

void CDlgBottomCtrlPannel::OnBnClickedResetHome() {
    // A paused job counts as going on, so it has to be stopped before the state can be reset.
    if (RunGoing())
        return;
    Card().ResetRunState();
    m_bHomeRequested = 1;
    // Reset and home homes again even when X and Y were homed.
    Card().m_bAxisHomed[0] = 0;
    // With both marks cleared the home command below cannot take its short way of a plain move to
    // the origin.
    Card().m_bAxisHomed[1] = 0;
    OnCommand(IDC_RETURN_TO_ORIGIN);
}

void CDlgBottomCtrlPannel::OnBnClickedHomeHeadAxes() {
    StartMachineMove(28, 0.0, true, CPoint3D(0, 0, 0), 1.0, 1.0);
    FocusActiveView();
}

void CDlgBottomCtrlPannel::OnBnClickedGoTableOrigin() {
    const MachineParameters& p = Card().m_Para;
    CPoint3D origin(p.m_dTableOriginX, p.m_dTableOriginY, 0.0);
    // Numbers 0 to 3 name a head; any other value, such as 4, falls back to the card's current
    // head. The head decides which offset is put on the origin before the move.
    const int head = m_nSelectedHead >= 0 && m_nSelectedHead < 4 ? m_nSelectedHead : Card().GetCurrentHead();
    Card().ApplyHeadOffset(head, origin, 0);
    GoToOrigin(origin);
    FocusActiveView();
}

void CDlgBottomCtrlPannel::GoToOrigin(const CPoint3D& point) {
    // The strip's status line and the status bar, as the homing and the run say their state; from
    // the worker the text comes to this window's thread.
    auto say = [this](int text) {
        // The text is looked up on the calling thread, and the finished string alone travels to
        // the window's thread.
        const QString shown = QString::fromUtf8(GetLangText(text).GetString());
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                SetStatusText(shown);
                if (m_pFrame != nullptr)
                    m_pFrame->ShowStatusLine(shown);
            },
            Qt::AutoConnection);
    };
    CNewMotionCard* card = m_pCard;
    // The command is queued here and not in the worker, so a refusal shows the busy text at once
    // and no thread is started.
    if (!card->IsReady() || !card->QueueAxisCommand(43, 0.0, 1.0, 1.0, point, 1)) {
        say(kTextOriginBusy);
        return;
    }
    say(kTextGoingToOrigin);
    // The worker keeps a copy of say, which holds this panel's pointer; it stays valid because the
    // destructor joins the workers. The stop mark read after the move tells an interrupted move
    // from one that arrived.
    StartWorker([this, card, say] {
        card->RunQueuedCommand();
        say(card->m_bStopMotion[0] ? kTextOriginStopped : kTextAtOrigin);
    });
}

bool CDlgBottomCtrlPannel::StartMachineMove(int kind, double value, bool positive, const CPoint3D& point,
                                            double speed1, double speed2) {
    if (!Card().IsReady())
        return false;
    (void)speed2;
    // The direction is given by the sign: a value of 5 with positive false is queued as -5. A true
    // result means the move was queued and its worker started, not that it has finished.
    if (!Card().QueueAxisCommand(kind, positive ? value : -value, 1.0, speed1, point, 1))
        return false;
    CNewMotionCard* card = m_pCard;
    StartWorker([card] { card->RunQueuedCommand(); });
    return true;
}

void CDlgBottomCtrlPannel::StartWorker(std::function<void()> body) {
    // The two worker lists have no lock, so call this on the panel's own thread.
    JoinFinishedWorkers();
    // The flag is owned by both the list and the thread, so it lives as long as either needs it.
    // It is set as the worker's last act, which keeps the later join from waiting on the body.
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_workerDone.push_back(done);
    m_workers.emplace_back([body = std::move(body), done] {
        body();
        *done = true;
    });
}

void CDlgBottomCtrlPannel::JoinFinishedWorkers() {
    // The index moves on just when nothing was removed, since an erase brings the next entry to
    // the same place. With done, done, running it stays at 0 for two removals, then steps past the
    // third. Both lists are erased together to keep their entries paired.
    for (std::size_t i = 0; i < m_workers.size();) {
        if (*m_workerDone[i]) {
            m_workers[i].join();
            m_workers.erase(m_workers.begin() + static_cast<std::ptrdiff_t>(i));
            m_workerDone.erase(m_workerDone.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// --- Outputs -----------------------------------------------------------------------------------------

void CDlgBottomCtrlPannel::ToggleOutput(int id, int port) {
    QToolButton* button = Button(id);
    // Without a port the mark that the click has just set is taken back.
    if (port < 1) {
        button->setChecked(false);
        return;
    }
    // The card's output state decides the direction, not the button's mark, so the toggle is right
    // even if something else switched the output in between.
    if (Card().IsOutputOn(1, port))
        Card().OutputOffWait(1, port, 10);
    else
        Card().OutputOnWait(1, port, 10);
    // Read back from the card, so the button shows the output as it is even if the switching did
    // not succeed.
    button->setChecked(Card().IsOutputOn(1, port));
    FocusActiveView();
}

void CDlgBottomCtrlPannel::OnBnClickedFan() {
    const MachineParameters& p = Card().m_Para;
    const bool fanOn = p.m_iFanPort > 0 && Card().IsOutputOn(1, p.m_iFanPort);
    const bool secondOn =
        p.m_bUseDualBump && p.m_iBackCylinderPort > 0 && Card().IsOutputOn(1, p.m_iBackCylinderPort);
    // Either pump running counts as suction on. If the fan is off but the second pump runs, the
    // click stops the suction instead of starting the fan beside it.
    if (fanOn || secondOn) {
        Card().StopSuction();
        Button(1580)->setChecked(false);
    } else {
        Card().StartSuction();
        Button(1580)->setChecked(p.m_iFanPort > 0 && Card().IsOutputOn(1, p.m_iFanPort));
        Button(1584)->setChecked(p.m_iBackCylinderPort > 0 && Card().IsOutputOn(1, p.m_iBackCylinderPort));
    }
    FocusActiveView();
}

void CDlgBottomCtrlPannel::OnBnClickedSecondPump() {
    // The second pump exists only with the dual-pump option of a machine form this parameter set
    // does not carry; the button stays hidden and unchecked.
    Button(1584)->setChecked(false);
}

void CDlgBottomCtrlPannel::OnBnClickedZones() {
    const MachineParameters& p = Card().m_Para;
    // The router's zones come first, then the fan areas or dual pump; without any of these the
    // button is a plain output switch. In the two dialog cases it merely opens a window, so its
    // mark is cleared afterwards.
    if (p.m_bMultiArea_router) {
        // The zones are switched one by one in their dialog, never under a running job.
        if (!RunGoing())
            RunVacuumZoneDialog(window(), m_pCard);
        Button(1581)->setChecked(false);
        return;
    }
    if (p.m_bIsAirAreaDivisionMode || p.m_bUseDualBump) {
        RunFanAreaDialog(window(), m_pCard);
        Button(1581)->setChecked(false);
        return;
    }
    ToggleOutput(1581, p.m_iBackCylinderPort);
}

void CDlgBottomCtrlPannel::OnBnClickedFanchuiCylinder() {
    ToggleOutput(1582, Card().m_Para.m_iFanchuiCylinderPort);
}

void CDlgBottomCtrlPannel::OnBnClickedJialiaoPort() {
    ToggleOutput(2093, Card().m_Para.m_iJialiaoPort);
}

void CDlgBottomCtrlPannel::OnBnClickedFeedLength() {
    QToolButton* button = Button(1583);
    if (!m_bIdle) {
        // The machine is moving: a feed now would run beside the job or jog.
        AfxMessageBox(GetLangText(kTextNotIdleForFeed), MB_OK | MB_ICONWARNING);
        button->setChecked(false);
        return;
    }
    QString answer;
    // Cancelling and a blank answer end alike: the mark goes back and nothing moves.
    if (!LengthAsker()(this, LangQ(kTextFeedLength), answer) || answer.trimmed().isEmpty()) {
        button->setChecked(false);
        return;
    }
    // atof gives 0 for text that does not begin with a number, so such an answer is refused by the
    // limit below.
    const double length = UnitToMm(std::atof(answer.toUtf8().constData()));
    // The limit is on the size in millimetres and the sign is kept: 0.9 and -0.9 are refused, 1
    // and -1 pass.
    if (std::abs(length) < 1.0) {
        button->setChecked(false);
        return;
    }
    button->setChecked(true);
    // Makes RunGoing true for the length of the feed, which blocks the tool setting and the reset,
    // though no cutting thread exists.
    m_bIdle = 0;
    SetButtonIcon(IDC_START_PAUSE, kIconPause);
    SetTooltip(IDC_START_PAUSE, kTextPauseTip);
    CNewMotionCard* card = m_pCard;
    if (card->m_Para.m_iMachineType == 4) {
        // This type feeds through the card without a worker here, so m_bIdle comes back to 1 in
        // CheckRunEnded at a later status poll.
        card->FeedMaterial(length, 0);
        if (m_pFrame != nullptr)
            m_pFrame->m_bStopped = false;
        UpdateRunState(true);
        return;
    }
    // The compensation is added with its sign: 100 mm with a compensation of 2 feeds 102, and -100
    // feeds -98.
    card->m_dPendingFeedLength = length + card->m_Para.m_dMaterialFeedCompensation;
    // The closing step is posted to the application object and may run after the panel is gone.
    // The guarded pointer then reads null. Test and use both happen on the user-interface thread,
    // so the panel cannot vanish between them.
    QPointer<CDlgBottomCtrlPannel> panel(this);
    StartWorker([card, panel] {
        card->FeedMaterialByAxis1(card->m_dPendingFeedLength, true);
        QMetaObject::invokeMethod(
            qApp,
            [panel] {
                if (panel.isNull())
                    return;
                panel->m_bIdle = 1;
                panel->UpdateRunState(true);
            },
            Qt::QueuedConnection);
    });
}

// --- Other buttons -----------------------------------------------------------------------------------

void CDlgBottomCtrlPannel::OnBnClickedToolSetting() {
    // Tools cannot be set while the machine homes or runs, and a paused job counts as running.
    if (HomingGoing() || RunGoing())
        return;
    // The paper-cutting machine has no tool setting: the button tests its ports instead. (Its
    // dual-tool models, which do set tools here, are not among the machines this program knows.)
    if (Card().m_Para.m_iMachineType == 4) {
        RunSmallMachinePortTest(window(), m_pCard);
        FocusActiveView();
        return;
    }
    g_bToolSettingOpen = 1;
    RunToolSettingWindow(m_nSelectedHead, m_nSubTool, window(), m_pCard);
    g_bToolSettingOpen = 0;
    FocusActiveView();
}

void CDlgBottomCtrlPannel::OnBnClickedCamera() {
    if (g_pDialogCamera == nullptr) {
        WriteLog(" The camera window is not available");
        return;
    }
    g_pDialogCamera->StartPreview();
}

void CDlgBottomCtrlPannel::timerEvent(QTimerEvent* event) {
    // Timers other than the coder timer belong to the base class.
    if (event->timerId() != m_iCoderTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (Card().m_Para.m_bUsePrinterFun && m_pCoderDlg != nullptr)
        m_pCoderState->setText(m_pCoderDlg->ConnectedText());
    // Joins finished workers even when no new move is started.
    JoinFinishedWorkers();
}

void CDlgBottomCtrlPannel::CheckRunEnded() {
    // The run thread has ended (or never began): the start is allowed again and the button shows
    // its start look, as the card's run does at its end.
    if (Card().HasCuttingThread(1) || !m_workers.empty())
        return;
    // Without this early return each poll would reach UpdateRunState, which reads the outputs
    // again and pulls the keyboard focus to the view. After a stop the flags are 1 and 0, so the
    // reset below happens once and later polls return here.
    if (m_bIdle && m_bStartAllowed)
        return;
    m_bIdle = 1;
    m_bStartAllowed = 1;
    if (m_pFrame != nullptr)
        m_pFrame->m_bStopped = true;
    UpdateRunState(true);
}

void CDlgBottomCtrlPannel::PollCardStatus() {
    // The sweep has to come first, because CheckRunEnded takes a worker list that is not empty as
    // work still going on.
    JoinFinishedWorkers();
    CheckRunEnded();
    if (m_pCardCommands == nullptr)
        return;
    const std::string text = m_pCardCommands->PollStatus();
    // An empty text means there is nothing new to show, so the last message stays.
    if (text.empty())
        return;
    const QString shown = QString::fromUtf8(text.c_str());
    SetStatusText(shown);
    if (m_pFrame != nullptr)
        m_pFrame->ShowStatusLine(shown);
}
