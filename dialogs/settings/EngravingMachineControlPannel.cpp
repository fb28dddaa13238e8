/*
 * Drives the machine by hand and draws it. A jog press runs from the button's id through
 * OnJogButton, which turns the typed step into millimetres and cuts it to the axis travel, to
 * JogAxis, which looks up the speed factor, and StartMove, which signs the distance, queues one
 * command and starts the worker. g_ptMachinePos is the shared position: the travel cut measures
 * from it and the panel's timer prints it. The second window only shows the machine picture; its
 * size has to be settled in OnInitDialog before InitOpenGL gets the extent computed from it.
 */
#include "dialogs/settings/EngravingMachineControlPannel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/LangTable.h"
#include "controls/BitmapButton.h"
#include "controls/ButtonST.h"
#include "controls/Resources.h"
#include "dialogs/CardCommandStart.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/StaticGL4Machine.h"

namespace {

constexpr int kTimerMs = 100;
constexpr int kSpindleOffWaitMs = 10;

struct JogBitmaps {
    int id;
    unsigned up;
    unsigned down;
    const char* text;
};

const JogBitmaps kJogButtons[] = {
    {CEngravingMachineControlPannel::kXPlus, 591, 592, "X+"},
    {CEngravingMachineControlPannel::kXMinus, 597, 598, "X-"},
    {CEngravingMachineControlPannel::kYPlus, 589, 590, "Y+"},
    {CEngravingMachineControlPannel::kYMinus, 595, 596, "Y-"},
    {CEngravingMachineControlPannel::kZPlus, 593, 594, "Z+"},
    {CEngravingMachineControlPannel::kZMinus, 599, 600, "Z-"},
};

}  // namespace

CEngravingMachineControlPannel::CEngravingMachineControlPannel(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    // A child window of its panel, not a window of its own.
    setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    QGroupBox* group = AddGroup(1885, QStringLiteral("手动控制"));
    auto* grid = new QGridLayout(group);
    // Grid cells of the jog cross: Y+ above, Y- below, X- and X+ at the sides, with the Z pair in
    // column 3. The centre cell (1, 1) stays free for the spindle button.
    const struct {
        int id;
        int row, column;
    } places[] = {{kYPlus, 0, 1},  {kXMinus, 1, 0}, {kXPlus, 1, 2},
                  {kYMinus, 2, 1}, {kZPlus, 0, 3},  {kZMinus, 2, 3}};
    for (const auto& place : places) {
        for (const JogBitmaps& b : kJogButtons) {
            if (b.id != place.id)
                continue;
            auto* button = new CBitmapButton(this);
            button->setObjectName(ControlName(b.id));
            // The bitmap shows the direction; the text names it for tools and screenshots.
            button->setText(QString::fromUtf8(b.text));
            button->setAccessibleName(QString::fromUtf8(b.text));
            button->setToolTip(QString::fromUtf8(b.text));
            button->LoadBitmaps(LoadBitmapResource(b.up), LoadBitmapResource(b.down));
            button->SizeToContent();
            const int id = b.id;
            connect(button, &QAbstractButton::clicked, this, [this, id] { OnJogButton(id); });
            grid->addWidget(button, place.row, place.column);
        }
    }
    auto* spindle = new CButtonST(this);
    spindle->setObjectName(ControlName(2019));
    spindle->SetAutoCheck(true);
    spindle->setText(QStringLiteral("主轴"));
    connect(spindle, &QPushButton::clicked, this, [this] { OnSpindleClicked(); });
    grid->addWidget(spindle, 1, 1);
    grid->addWidget(AddLabel(2017, QStringLiteral("步距")), 3, 0);
    QComboBox* distance = AddCombo(1576);
    distance->setEditable(true);
    for (const char* entry : {"0.5", "1", "2", "5", "10", "20", "50"})
        distance->addItem(QString::fromUtf8(entry));
    grid->addWidget(distance, 3, 1, 1, 3);
    // One group makes the three radios exclude each other, so DoDataExchange finds at most one
    // checked.
    auto* speeds = new QButtonGroup(this);
    grid->addWidget(AddRadio(1732, QStringLiteral("慢速"), speeds), 4, 0);
    grid->addWidget(AddRadio(1733, QStringLiteral("中速"), speeds), 4, 1);
    grid->addWidget(AddRadio(1734, QStringLiteral("快速"), speeds), 4, 2, 1, 2);
    layout->addWidget(group);
    QLabel* position = AddLabel(1837, QStringLiteral(" X:0.00 Y:0.00 Z:0.00"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(22);
    font.setWeight(QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    position->setFont(font);
    layout->addWidget(position);
    layout->addStretch();
}

BOOL CEngravingMachineControlPannel::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetBackgroundColor(kBackgroundColor);
    // Created once; a repeated initialisation restarts the same timer instead of adding a second
    // one that would double the ticks.
    if (m_pTimer == nullptr) {
        m_pTimer = new QTimer(this);
        connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    }
    m_pTimer->start(kTimerMs);
    SetLanguageTexts();
    qobject_cast<QComboBox*>(GetDlgItem(1576))->setCurrentIndex(3);
    UpdateData(FALSE);
    return TRUE;
}

void CEngravingMachineControlPannel::SetLanguageTexts() {
    SetLangText(1885, 1010);
    SetLangText(1732, 1013);
    SetLangText(1733, 1014);
    SetLangText(1734, 1015);
    SetLangText(2017, 1016);
    SetLangText(2019, 9848);
}

// Carries the speed choice and the spindle button's state. The step is not part of it: OnJogButton
// reads that from the combo itself.
void CEngravingMachineControlPannel::DoDataExchange(CDataExchange& dx) {
    const int ids[] = {1732, 1733, 1734};
    if (dx.m_bSaveAndValidate) {
        for (int choice = 0; choice < 3; ++choice)
            if (qobject_cast<QRadioButton*>(GetDlgItem(ids[choice]))->isChecked())
                m_iSpeedChoice = choice;
        m_bSpindle = qobject_cast<CButtonST*>(GetDlgItem(2019))->GetCheck();
    } else {
        // The range test guards the ids lookup; a choice outside 0 to 2 leaves the radios as they
        // are.
        if (m_iSpeedChoice >= 0 && m_iSpeedChoice < 3)
            qobject_cast<QRadioButton*>(GetDlgItem(ids[m_iSpeedChoice]))->setChecked(true);
        qobject_cast<CButtonST*>(GetDlgItem(2019))->SetCheck(m_bSpindle);
    }
}

// Swallows these keys because QDialog would otherwise press its default button on Enter and reject
// on Escape, which hides the panel. Other keys go on to the base class.
void CEngravingMachineControlPannel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CSettingsDialog::keyPressEvent(event);
}

double CEngravingMachineControlPannel::LeadingNumber(const QString& text) {
    // Has to live as long as begin and end, which point into its buffer.
    const std::string bytes = text.toStdString();
    const char* begin = bytes.c_str();
    char* end = nullptr;
    // strtod stops at the first character that does not fit, so "5 mm" gives 5, while "abc" leaves
    // end at begin and comes out as 0.
    const double value = std::strtod(begin, &end);
    // Only a plain decimal number above 0 counts; "inf", "nan", hexadecimal texts and a negative
    // step (which would turn the direction and pass the travel limits) move nothing.
    if (end == begin || !std::isfinite(value) || value <= 0.0 ||
        text.trimmed().startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        return 0.0;
    return value;
}

double CEngravingMachineControlPannel::SpeedFactor(int choice) {
    switch (choice) {
        case 0:
            return 0.2;
        case 1:
            return 3.0;
        default:
            return 1.0;
    }
}

void CEngravingMachineControlPannel::OnJogButton(int id) {
    const auto* combo = qobject_cast<QComboBox*>(GetDlgItem(1576));
    m_dDistance = LeadingNumber(combo->currentText());
    // The step is typed in the display unit, but positions and travel limits are compared in
    // millimetres, so it is converted before any cut. m_dDistance keeps the typed value.
    double distance = UnitToMm(m_dDistance);
    const MachineParameters& p = m_pCard->m_Para;
    const double x = g_ptMachinePos.m_dX;
    const double y = g_ptMachinePos.m_dY;
    const double z = g_ptMachinePos.m_dZ;
    const double limitX = p.m_dAxisMaxTravel[0];
    const double limitY = p.m_dAxisMaxTravel[1];
    const double limitZ = p.m_dAxisMaxTravel[2];
    switch (id) {
        case kXPlus:
            // With a limit of 600, x at 598 and a step of 5, 598 >= 595 holds and the step becomes
            // 2, ending on the limit. At the limit itself it becomes 0.
            if (x >= limitX - distance)
                distance = limitX - x;
            JogAxis(1, 1, distance);
            break;
        case kXMinus:
            // Towards the origin the room left is the position itself: at x = 3 a step of 5
            // becomes 3.
            if (x < distance)
                distance = x;
            JogAxis(1, 0, distance);
            break;
        case kYPlus:
            if (limitY <= y + distance)
                distance = limitY - y;
            JogAxis(2, 1, distance);
            break;
        case kYMinus:
            if (y < distance)
                distance = y;
            JogAxis(2, 0, distance);
            break;
        case kZPlus:
            // Z+ lifts the spindle, towards 0.
            if (z < distance)
                distance = z;
            // Machine Z grows downwards, so lifting is direction 0: from z = 3 a step of 5 is cut
            // to 3 and StartMove queues -3.
            JogAxis(3, 0, distance);
            break;
        case kZMinus:
            if (z > limitZ - distance)
                distance = limitZ - z;
            JogAxis(3, 1, distance);
            break;
        default:
            break;
    }
}

void CEngravingMachineControlPannel::JogAxis(int axis, int direction, double distance) {
    // Fetches the speed radio checked at this moment; no handler on the radios keeps
    // m_iSpeedChoice current.
    UpdateData(TRUE);
    const double factor = SpeedFactor(m_iSpeedChoice);
    // The command code depends on the axis only, 0 for X, 2 for Y and 6 for Z; the direction
    // travels in the sign of the distance.
    const int code = axis == 1 ? 0 : (axis == 2 ? 2 : 6);
    StartMove(code, distance, direction, factor);
}

void CEngravingMachineControlPannel::StartMove(int code, double distance, int direction, double speedFactor) {
    // A press while the card is not ready is dropped, not kept for later.
    if (!m_pCard->IsReady())
        return;
    const double signedDistance = direction == 1 ? distance : -distance;
    if (m_pCard->QueueAxisCommand(code, signedDistance, 1.0, speedFactor, CPoint3D(0, 0, 0), 1))
        ruviri::StartCardCommandWorker(*m_pCard);
}

void CEngravingMachineControlPannel::OnSpindleClicked() {
    // Brings the button's state into m_bSpindle; without it the branch below would act on the
    // state of the last exchange.
    UpdateData(TRUE);
    const int port = m_pCard->m_Para.m_iSpindlePort;
    if (m_bSpindle != 0)
        m_pCard->ToolOn(1, port);
    else
        m_pCard->ToolOff(1, port, kSpindleOffWaitMs);
}

void CEngravingMachineControlPannel::OnTimer() {
    m_pCard->UpdatePositions();
    const QString text = QString::asprintf(" X:%.2f Y:%.2f Z:%.2f", MmToUnit(g_ptMachinePos.m_dX),
                                           MmToUnit(g_ptMachinePos.m_dY), MmToUnit(g_ptMachinePos.m_dZ));
    SetDlgItemText(1837, text.toUtf8().constData());
}

// --- Machine view ---------------------------------------------------------------------------------

CDleShowMachine::CDleShowMachine(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Machine"));
    auto* view = new CStaticGL4Machine(this);
    view->setObjectName(ControlName(2120));
    m_pView = view;
}

CRect CDleShowMachine::ViewExtent(double tableSizeX, double tableSizeY, int width, int height) {
    // 1.2 table depths tall, with the control's aspect; a table longer than that aspect allows
    // makes the extent as much taller, so that the whole table's length shows as well (the
    // picture was cut off at the right otherwise).
    double depth = tableSizeY;
    if (width > 0 && height > 0)
        depth = std::max(depth, tableSizeX * height / width);
    // Example: a 1000 x 400 table in an 800 x 400 control needs a depth of 1000 * 400 / 800 = 500,
    // more than its own 400, so h is 600 and w is 1200, wide enough for the 1000.
    const double h = 1.2 * depth;
    const double w = height > 0 ? h * width / height : h;
    return CRect(0, 0, static_cast<int>(w), static_cast<int>(h));
}

BOOL CDleShowMachine::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    if (m_rcWindow.Width() > 0 && m_rcWindow.Height() > 0)
        setGeometry(m_rcWindow.left, m_rcWindow.top, m_rcWindow.Width(), m_rcWindow.Height());
    // The view must fill the resized dialog before ViewExtent reads its width and height; the
    // other way round the aspect would belong to the old size.
    m_pView->setGeometry(rect());
    const CRect extent = ViewExtent(m_pCard->m_Para.m_dTableSizeX, m_pCard->m_Para.m_dTableSizeY,
                                    m_pView->width(), m_pView->height());
    static_cast<CStaticGL4Machine*>(m_pView)->InitOpenGL(m_pView, extent);
    if (m_pTimer == nullptr) {
        m_pTimer = new QTimer(this);
        connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
    }
    m_pTimer->start(kTimerMs);
    return TRUE;
}

void CDleShowMachine::OnTimer() {
    m_pView->update();
}

// Blocks in DoModal until the window is closed. The dialog lives on this stack frame, and its view
// and timer go with it as its children.
bool RunMachineView(QWidget* parent, const CRect& screenRect, CNewMotionCard* card) {
    if (card == nullptr)
        return false;
    CDleShowMachine dialog(parent, card);
    dialog.SetWindowRect(screenRect);
    dialog.DoModal();
    return true;
}
