/*
 * Runs the small machine's lift, sheet feed and homing from one page. A jog turns the chosen step
 * into either a timed output pulse or a queued axis move, limited to the lift's travel. Queued
 * moves and homing run on worker threads, which the page keeps and joins when it is destroyed; the
 * pulse and the feed are called directly. The two check boxes write straight into the card's
 * parameters.
 */
#include "ui/SmallMachineCtrlPanel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>

#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {
// In millimetres; the constructor converts them to the display unit for the list, and JogLift
// converts the chosen text back.
constexpr double kSteps[] = {0.5, 1, 2, 5, 10, 20, 50};
// An index, not a length: entry 3 of the list is 5 mm.
constexpr int kDefaultStep = 3;
// Kind 6 of the card's pending moves: axis 3 (the lift) by a distance.
constexpr int kMoveLiftBy = 6;
}  // namespace

CSmallMachineCtrlPanel::CSmallMachineCtrlPanel(QWidget* parent, CNewMotionCard& card)
    : CLeftPanel(kTemplate, kTemplateSize, PanelLook::VariantB, parent), m_pCard(&card) {
    AddGroup(1885, "", {4, 4, 308, 120});
    AddButton(1493, "Z+", {14, 18, 60, 40});
    AddButton(1494, "Z-", {14, 64, 60, 40});
    m_pStep = AddCombo(1576, {84, 40, 70, 14});
    m_pStep->setEditable(true);
    AddButton(2076, "feed", {170, 18, 60, 40});
    AddButton(2077, "home", {240, 18, 60, 40});
    AddStatic(2078, "", {170, 62, 60, 12});
    AddStatic(2079, "", {240, 62, 60, 12});
    AddCheck(2080, "", {14, 130, 290, 12});
    AddCheck(2081, "", {14, 146, 290, 12});
    BindCheck(2080, &m_bFeedPaperFirst);
    BindCheck(2081, &m_bNoFeed);
    for (const double step : kSteps) {
        CString text;
        text.Format("%.2f", MmToUnit(step));
        m_pStep->addItem(QString::fromUtf8(text.GetString()));
    }
    m_pStep->setCurrentIndex(kDefaultStep);
    connect(Item<QPushButton>(1493), &QPushButton::clicked, this, &CSmallMachineCtrlPanel::OnBnClickedZUp);
    connect(Item<QPushButton>(1494), &QPushButton::clicked, this, &CSmallMachineCtrlPanel::OnBnClickedZDown);
    connect(Item<QPushButton>(2076), &QPushButton::clicked, this,
            &CSmallMachineCtrlPanel::OnBnClickedFeedSheet);
    connect(Item<QPushButton>(2077), &QPushButton::clicked, this,
            &CSmallMachineCtrlPanel::OnBnClickedHomeSmall);
    connect(Item<QCheckBox>(2080), &QCheckBox::clicked, this,
            &CSmallMachineCtrlPanel::OnBnClickedFeedPaperFirst);
    connect(Item<QCheckBox>(2081), &QCheckBox::clicked, this, &CSmallMachineCtrlPanel::OnBnClickedNoFeed);
    m_bFeedPaperFirst = Card().m_Para.m_bFeedPaperFirst_Small;
    m_bNoFeed = Card().m_Para.m_bDonotFeedMaterial4Small;
    // The members must hold the card's parameters by now, because this call carries them into the
    // bound check boxes.
    UpdateData(false);
    SetTexts();
    ApplyLook();
}

// Destroying a thread that is still joinable ends the program, so the page waits here until each
// move or homing has returned.
CSmallMachineCtrlPanel::~CSmallMachineCtrlPanel() {
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

void CSmallMachineCtrlPanel::SetTexts() {
    ApplyControlTexts(this, {{1885, 1197}, {2078, 1198}, {2079, 1199}, {2080, 1200}, {2081, 1201}});
}

// Swallowed here so that the base class does not see these keys.
void CSmallMachineCtrlPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CLeftPanel::keyPressEvent(event);
}

bool CSmallMachineCtrlPanel::Busy() const {
    return g_bHomingAll != 0 || Card().HomeAllWorkersRunning() || Card().HasCuttingThread(1) || m_bBusy != 0;
}

void CSmallMachineCtrlPanel::JogLift(bool up) {
    if (Busy())
        return;
    m_bBusy = 1;
    // The box is editable; atof reads text that does not begin with a number as 0.
    double step = UnitToMm(std::atof(m_pStep->currentText().toUtf8().constData()));
    m_dStep = step;
    const MachineParameters& p = Card().m_Para;
    if (p.m_bSpecialMachine) {
        // The lift is a table driven by outputs for a time from the step and the table's speed;
        // a limit input ends it early. This blocks the page for that time, as a short pulse should.
        const int speed = p.m_iTableSpeed != 0 ? p.m_iTableSpeed : 1;
        // The direction is carried in the sign: a step of 5 at speed 20 gives 250 upwards and -250
        // downwards. The downward pulse negates it again, so both outputs get a positive time.
        const int duration = static_cast<int>(1000.0 * (up ? step : -step) / speed);
        if (duration > 0)
            Card().PulseUntilLimit(p.m_iport4paperUp, duration, p.m_iport4paperlimit_up);
        else
            Card().PulseUntilLimit(p.m_iport4paperDown, -duration, p.m_iport4paperlimit_down);
        m_bBusy = 0;
        return;
    }
    // Axes are numbered from 1 here while the travel array starts at 0, so axis 3 has its limit at
    // index 2.
    const double position = Card().GetAxisPos(3);
    if (up) {
        const double travel = p.m_dAxisMaxTravel[2];
        // At position 95 of a travel of 100, a step of 10 is cut to 5. Downwards from position 3
        // the same step is cut to 3, which ends at 0.
        if (position + step > travel)
            step = travel - position;
    } else if (position < step) {
        step = position;
    }
    UpdateData(true);
    if (Card().QueueAxisCommand(kMoveLiftBy, up ? step : -step, 1.0, 1.0, CPoint3D(0, 0, 0), 1)) {
        // The worker captures the card pointer alone and so does not touch the page's members.
        CNewMotionCard* card = m_pCard;
        m_workers.emplace_back([card] { card->RunQueuedCommand(); });
    }
    m_bBusy = 0;
}

void CSmallMachineCtrlPanel::OnBnClickedZUp() {
    JogLift(true);
}

void CSmallMachineCtrlPanel::OnBnClickedZDown() {
    JogLift(false);
}

void CSmallMachineCtrlPanel::OnBnClickedFeedSheet() {
    if (g_bHomingAll != 0 || Card().HasCuttingThread(1))
        return;
    Card().FeedMaterial(0.0, 0);
}

void CSmallMachineCtrlPanel::OnBnClickedHomeSmall() {
    if (g_bHomingAll != 0 || Card().HasCuttingThread(1))
        return;
    CNewMotionCard* card = m_pCard;
    // Homing gets a thread of its own so that the click returns at once; the thread stays in the
    // list for the destructor to join.
    m_workers.emplace_back([card] { card->HomePaperStack(); });
}

void CSmallMachineCtrlPanel::OnBnClickedFeedPaperFirst() {
    UpdateData(true);
    Card().m_Para.m_bFeedPaperFirst_Small = m_bFeedPaperFirst;
}

void CSmallMachineCtrlPanel::OnBnClickedNoFeed() {
    UpdateData(true);
    Card().m_Para.m_bDonotFeedMaterial4Small = m_bNoFeed;
}
