/*
 * Runs the tool magazine window: it shows the stations, the mounted tool and the tool-setting
 * position, jogs and moves head 1, teaches positions, and starts tool changes and tool
 * measurement. Values travel from the card's magazine set to the members and on to the fields when
 * shown, and back the same way when saved. The handlers that teach or move to a station read the
 * fields first, so unsaved typing counts. Handlers do nothing without a card. The busy flag on the
 * card decides whether a stop request is passed on.
 */
#include "dialogs/tools/DlgMillToolLibrary.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "base/LangTable.h"
#include "controls/BitmapButton.h"
#include "controls/ButtonST.h"
#include "controls/EditX.h"
#include "controls/Resources.h"
#include "dialogs/CardCommandStart.h"
#include "dialogs/tools/DlgMillToolIOSetting.h"
#include "dialogs/tools/DlgToolLibrary.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "view/WorkerEntryPoints.h"

namespace {

constexpr int kTeach = 2143;
constexpr int kTeachToolSetting = 2144;
constexpr int kMove = 2145;
constexpr int kToolSetting = 1505;
constexpr int kStop = 1508;
constexpr int kToolChange = 1506;
constexpr int kPorts = 1507;
constexpr int kToolLibrary = 1504;
constexpr int kSave = 1711;
constexpr int kToolSettingX = 1411;
constexpr int kToolSettingY = 1412;
constexpr int kCompensation = 1413;
// Heads are counted from 0, while the axis numbers in this code start at 1: X is 1, Y is 2 and the
// lift is 3.
constexpr int kHead1 = 0;
constexpr int kLiftAxis = 3;
// Moves of head 1: rapid positioning at the travel height, and the lift.
constexpr int kRapidMove = 6;
constexpr int kLiftMove = 7;
// The command codes of the jogs: X, Y and head 1's lift axis by a distance.
constexpr int kJogCodeX = 0;
constexpr int kJogCodeY = 2;
constexpr int kJogCodeLift = 6;

// Controls and the numbers of their language texts, applied by SetTexts.
constexpr struct {
    int id;
    int text;
} kTexts[] = {{1747, 1432},
              {1748, 1433},
              {2017, 1434},
              {kTeach, 1443},
              {kMove, 1463},
              {1752, 1444},
              {1749, 1435},
              {1751, 1439},
              {1753, 1446},
              {kToolSetting, 1436},
              {kTeachToolSetting, 1443},
              {kToolChange, 1437},
              {kPorts, 1452},
              {kToolLibrary, 1440},
              {kSave, 1441},
              {IDOK, 1442}};

// Jog button, its bitmaps (normal, pressed), axis and direction.
constexpr struct {
    int id;
    unsigned normal;
    unsigned pressed;
    int axis;
    // The sign of the axis, not of the label: the lift axis has its zero at the top and counts
    // downwards, so the Z+ button is listed with false and Z- with true.
    bool positive;
    int row;
    int column;
} kJogs[] = {{CDlgMillToolLibrary::kYPlus, 589, 590, 2, true, 0, 1},
             {CDlgMillToolLibrary::kXMinus, 597, 598, 1, false, 1, 0},
             {CDlgMillToolLibrary::kXPlus, 591, 592, 1, true, 1, 2},
             {CDlgMillToolLibrary::kYMinus, 595, 596, 2, false, 2, 1},
             {CDlgMillToolLibrary::kZPlus, 593, 594, 3, false, 0, 3},
             {CDlgMillToolLibrary::kZMinus, 599, 600, 3, true, 2, 3}};

}  // namespace

CDlgMillToolLibrary::CDlgMillToolLibrary(QWidget* parent, CNewMotionCard* card)
    : CSettingsDialog(kTemplate, parent), m_pCard(card) {
    // A flag left set by an interrupted run never outlives the dialog.
    if (m_pCard != nullptr)
        m_pCard->m_bToolSettingBusy = 0;
    setWindowTitle(QStringLiteral("刀库参数"));
    auto* layout = new QVBoxLayout(this);

    // The nine stations side by side: button, label, x, y, z.
    QGroupBox* magazine = AddGroup(1747, QStringLiteral("刀库"));
    auto* stations = new QGridLayout(magazine);
    const char* axes[] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k)
        stations->addWidget(new QLabel(QString::fromLatin1(axes[k]), this), 2 + k, 0);
    for (int n = 0; n < kToolStationCount; ++n) {
        // The button, the label and the three coordinates of a station share one grid column.
        // Column 0 holds the axis names, which puts station 1 (n 0) in column 1.
        auto* button = new CButtonST(this);
        button->setObjectName(ControlName(kStationButtons[n]));
        button->setText(QString::number(n + 1));
        // Keeps the Enter key in a field from pressing a station button, which a push button in a
        // dialog would otherwise allow.
        button->setAutoDefault(false);
        button->setMinimumSize(72, 72);
        // The loop index is captured by value and passed on as the station number shown on the
        // button, 1 to 9.
        connect(button, &QPushButton::clicked, this, [this, n] { SelectStation(n + 1); });
        m_pStationButtons[n] = button;
        stations->addWidget(button, 0, n + 1);
        auto* label = new CEditX(this);
        label->setObjectName(ControlName(kLabelEdits[n]));
        label->setMinimumWidth(72);
        stations->addWidget(label, 1, n + 1);
        for (int k = 0; k < 3; ++k) {
            QLineEdit* edit = AddEdit(kPositionEdits[n][k]);
            edit->setMinimumWidth(72);
            stations->addWidget(edit, 2 + k, n + 1);
        }
    }
    layout->addWidget(magazine);

    auto* lower = new QHBoxLayout;
    // Head control: the jog cross, the step, the station list, teach and move.
    QGroupBox* head = AddGroup(1748, QStringLiteral("机头控制"));
    auto* headLayout = new QHBoxLayout(head);
    auto* jogs = new QGridLayout;
    for (const auto& j : kJogs) {
        auto* button = new CBitmapButton(this);
        // The identifier is stored as the object's name; OnInitDialog fetches the button by it to
        // load the bitmaps.
        button->setObjectName(ControlName(j.id));
        const int axis = j.axis;
        const bool positive = j.positive;
        connect(button, &QAbstractButton::clicked, this, [this, axis, positive] { JogAxis(axis, positive); });
        jogs->addWidget(button, j.row, j.column);
    }
    headLayout->addLayout(jogs);
    auto* choices = new QGridLayout;
    choices->addWidget(AddLabel(2017, QStringLiteral("步距(mm)")), 0, 0);
    QComboBox* steps = AddCombo(kStepList);
    // The five steps are only suggestions. JogAxis reads the text of the box, not the selected
    // index, so a typed step works as well.
    steps->setEditable(true);
    for (const char* step : {"0.1", "0.5", "1", "2", "5"})
        steps->addItem(QString::fromLatin1(step));
    choices->addWidget(steps, 0, 1);
    QComboBox* stationList = AddCombo(kStationList);
    // There is no spindle item in this list, so the index is one less than the station number:
    // station 4 is index 3, the same index as in the station arrays.
    for (int n = 1; n <= kToolStationCount; ++n)
        stationList->addItem(QString::number(n));
    // Undoes Qt's automatic choice of the first item, so no station is taught or moved to before
    // the operator has picked one.
    stationList->setCurrentIndex(-1);
    choices->addWidget(stationList, 1, 0);
    QPushButton* teach = AddButton(kTeach, QStringLiteral("设定"));
    QPushButton* move = AddButton(kMove, QStringLiteral("移动"));
    connect(teach, &QPushButton::clicked, this, [this] { OnTeachStation(); });
    connect(move, &QPushButton::clicked, this, [this] { OnMoveToStation(); });
    choices->addWidget(teach, 1, 1);
    choices->addWidget(move, 2, 1);
    headLayout->addLayout(choices);
    lower->addWidget(head);

    // Parameters: the tool-setting position and compensation, the mounted tool, the commands.
    QGroupBox* parameters = AddGroup(1752, QStringLiteral("参数"));
    auto* parameterLayout = new QGridLayout(parameters);
    QGroupBox* setter = AddGroup(1749, QStringLiteral("对刀位置"));
    auto* setterLayout = new QGridLayout(setter);
    setterLayout->addWidget(new QLabel(QStringLiteral("x"), this), 0, 0);
    setterLayout->addWidget(AddEdit(kToolSettingX), 0, 1);
    setterLayout->addWidget(new QLabel(QStringLiteral("y"), this), 1, 0);
    setterLayout->addWidget(AddEdit(kToolSettingY), 1, 1);
    QPushButton* teachSetter = AddButton(kTeachToolSetting, QStringLiteral("位置设定"));
    connect(teachSetter, &QPushButton::clicked, this, [this] { OnSetToolSettingPos(); });
    setterLayout->addWidget(teachSetter, 2, 0, 1, 2);
    parameterLayout->addWidget(setter, 0, 0, 3, 1);
    parameterLayout->addWidget(AddLabel(1751, QStringLiteral("对刀高度补偿")), 0, 1);
    parameterLayout->addWidget(AddEdit(kCompensation), 0, 2);
    parameterLayout->addWidget(AddLabel(1753, QStringLiteral("当前刀具")), 1, 1);
    auto* current = new CEditX(this);
    current->setObjectName(ControlName(kCurrentTool));
    parameterLayout->addWidget(current, 1, 2);
    auto* commands = new QGridLayout;
    const struct {
        int id;
        const char* text;
        void (CDlgMillToolLibrary::*handler)();
        int row;
        int column;
    } buttons[] = {{kToolSetting, "对刀", &CDlgMillToolLibrary::OnToolSetting, 0, 0},
                   {kStop, "停止", &CDlgMillToolLibrary::OnStop, 0, 1},
                   {kToolChange, "换刀", &CDlgMillToolLibrary::OnToolChange, 0, 2},
                   {kSave, "保存参数", &CDlgMillToolLibrary::OnSaveParameters, 1, 2}};
    for (const auto& b : buttons) {
        QPushButton* button = AddButton(b.id, QString::fromUtf8(b.text));
        // Held by value in the click handler, because the table and the loop variable end with the
        // constructor.
        const auto handler = b.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        commands->addWidget(button, b.row, b.column);
    }
    QPushButton* ports = AddButton(kPorts, QStringLiteral("端口设置"));
    // The port window works on the same card and lives only for this modal run.
    connect(ports, &QPushButton::clicked, this, [this] {
        CDlgMillToolIOSetting dialog(this, m_pCard);
        dialog.DoModal();
    });
    commands->addWidget(ports, 1, 0);
    QPushButton* library = AddButton(kToolLibrary, QStringLiteral("刀具库"));
    connect(library, &QPushButton::clicked, this, [this] {
        CDlgToolLibrary dialog(this, m_pCard);
        dialog.DoModal();
    });
    commands->addWidget(library, 1, 1);
    parameterLayout->addLayout(commands, 2, 1, 1, 2);
    lower->addWidget(parameters, 1);
    layout->addLayout(lower);

    auto* exit = new QHBoxLayout;
    exit->addStretch();
    exit->addWidget(AddOkButton(QStringLiteral("退出")));
    layout->addLayout(exit);

    // The 27 coordinate fields have no labels of their own, so they take the caption of the
    // magazine group as their name; the tool-setting fields below do the same with their group.
    for (int n = 0; n < kToolStationCount; ++n)
        for (int k = 0; k < 3; ++k)
            SetFieldLabel(kPositionEdits[n][k], 1747);
    SetFieldLabel(kToolSettingX, 1749);
    SetFieldLabel(kToolSettingY, 1749);
    SetFieldLabel(kCompensation, 1751);
    SetArrowKeyFilter(true);
}

CDlgMillToolLibrary::~CDlgMillToolLibrary() {
    if (m_pCard != nullptr)
        m_pCard->m_bToolSettingBusy = 0;
}

BOOL CDlgMillToolLibrary::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    // Arial bold of the Swiss family; a cell height of 66 pixels is about 56 pixels of em height.
    m_stationFont = QFont(QStringLiteral("Arial"));
    m_stationFont.setPixelSize(56);
    m_stationFont.setWeight(QFont::Bold);
    m_stationFont.setStyleHint(QFont::SansSerif);
    for (CButtonST* button : m_pStationButtons)
        button->setFont(m_stationFont);
    // Has to run before the colouring below, which looks at the labels it loads. Without a card it
    // loads nothing, the labels stay empty and all stations get the empty colour.
    ShowMillToolPara();
    SetBackgroundColor(RGB(239, 247, 253));
    // Selects the smallest suggested step, 0.1, so the first jog after opening is a short one.
    qobject_cast<QComboBox*>(GetDlgItem(kStepList))->setCurrentIndex(0);
    bool filled[kToolStationCount];
    // A station counts as filled here when its label has text; after a save the stored tool index
    // decides instead.
    for (int n = 0; n < kToolStationCount; ++n)
        filled[n] = !m_strStationLabel[n].IsEmpty();
    ColourStations(filled);
    for (const auto& j : kJogs) {
        auto* button = qobject_cast<CBitmapButton*>(GetDlgItem(j.id));
        button->LoadBitmaps(LoadBitmapResource(j.normal), LoadBitmapResource(j.pressed));
        // The size is taken from the pictures, so they must be loaded first.
        button->SizeToContent();
        button->setEnabled(true);
    }
    move(80, 250);
    SetTexts();
    UpdateData(FALSE);
    return TRUE;
}

void CDlgMillToolLibrary::SetTexts() {
    SetWindowText(GetLangText(1431));
    for (const auto& t : kTexts)
        SetLangText(t.id, t.text);
}

void CDlgMillToolLibrary::ColourStations(const bool filled[kToolStationCount]) {
    for (int n = 0; n < kToolStationCount; ++n) {
        CButtonST* button = m_pStationButtons[n];
        // Only this background depends on the station's state; the focus colour and the white text
        // are the same for filled and empty stations.
        const COLORREF background = filled[n] ? kStationFilled : kStationEmpty;
        button->SetColor(CButtonST::BTNST_COLOR_BK_IN, background, true);
        button->SetColor(CButtonST::BTNST_COLOR_BK_OUT, background, true);
        button->SetColor(CButtonST::BTNST_COLOR_BK_FOCUS, RGB(50, 50, 255), true);
        button->SetColor(CButtonST::BTNST_COLOR_FG_IN, RGB(255, 255, 255), true);
        button->SetColor(CButtonST::BTNST_COLOR_FG_OUT, RGB(255, 255, 255), true);
    }
}

void CDlgMillToolLibrary::DoDataExchange(CDataExchange& dx) {
    for (int n = 0; n < kToolStationCount; ++n) {
        DDX_Text(dx, kLabelEdits[n], m_strStationLabel[n]);
        // The coordinates lie in one flat array, x, y and z of a station side by side: y of
        // station 4 is n 3 and k 1, so entry 10. The code that shows, applies, teaches and moves
        // uses the same layout.
        for (int k = 0; k < 3; ++k)
            DDX_Text(dx, kPositionEdits[n][k], m_dStationPos[n * 3 + k]);
    }
    DDX_Text(dx, kToolSettingX, m_dToolSettingX);
    DDX_Text(dx, kToolSettingY, m_dToolSettingY);
    DDX_Text(dx, kCompensation, m_dToolSettingComp);
    DDX_Text(dx, kCurrentTool, m_strCurrentTool);
}

// Loads the members and the fields from the card's set. Whatever was typed and not saved is
// replaced, so handlers that must keep the typing do not call it.
void CDlgMillToolLibrary::ShowMillToolPara() {
    if (m_pCard == nullptr)
        return;
    // One copy serves the whole display, so all rows come from the same state even if a worker
    // changes the set meanwhile.
    const MillToolLibParameters set = m_pCard->CopyMillToolLib();
    for (int n = 0; n < kToolStationCount; ++n) {
        m_dStationPos[n * 3] = set.m_toolStationPosx[n];
        m_dStationPos[n * 3 + 1] = set.m_toolStationPosy[n];
        m_dStationPos[n * 3 + 2] = set.m_toolStationPosz[n];
        m_strStationLabel[n] =
            MillToolStationLabel(set.m_toolStationToolIndex[n], set.m_toolStationToolName[n]);
    }
    m_strCurrentTool = MillToolStationLabel(set.m_CurrentToolIndex, set.m_CurrentToolName);
    m_dToolSettingX = set.m_toolDuiDaoPos0;
    m_dToolSettingY = set.m_toolDuiDaoPos1;
    m_dToolSettingComp = set.m_dtoolDuiDaoCpmpensation;
    UpdateData(FALSE);
}

// The reverse of ShowMillToolPara, working on the members only, so the fields must have been read
// before. It writes just the values this window shows; the ports and spindle delays in the same
// set are left as they are.
void CDlgMillToolLibrary::ApplyTo(MillToolLibParameters& set) const {
    for (int n = 0; n < kToolStationCount; ++n) {
        // A label holds the tool's index and name in one text, and this splits it back into the
        // set's two members.
        ReadMillToolStationLabel(m_strStationLabel[n], set.m_toolStationToolIndex[n],
                                 set.m_toolStationToolName[n]);
        set.m_toolStationPosx[n] = m_dStationPos[n * 3];
        set.m_toolStationPosy[n] = m_dStationPos[n * 3 + 1];
        set.m_toolStationPosz[n] = m_dStationPos[n * 3 + 2];
    }
    ReadMillToolStationLabel(m_strCurrentTool, set.m_CurrentToolIndex, set.m_CurrentToolName);
    set.m_toolDuiDaoPos0 = m_dToolSettingX;
    set.m_toolDuiDaoPos1 = m_dToolSettingY;
    set.m_dtoolDuiDaoCpmpensation = m_dToolSettingComp;
}

// Fields to members to the card's set, then the station colours. The teaching handlers and the
// tool change end with this call, and since it reads the fields again, they must put new values
// into the fields first.
void CDlgMillToolLibrary::OnSaveParameters() {
    if (m_pCard == nullptr)
        return;
    // A field that cannot be read stops the save before the set is touched.
    if (!UpdateData(TRUE))
        return;
    // Taken and written under one hold of the set's lock, so a worker's change cannot fall between.
    m_pCard->ChangeMillToolLib([this](MillToolLibParameters& set) { ApplyTo(set); });
    // The colours follow what the set now holds after the labels were split, not the typed text; a
    // tool index of 0 is a tool, a negative one an empty station.
    const MillToolLibParameters set = m_pCard->CopyMillToolLib();
    bool filled[kToolStationCount];
    for (int n = 0; n < kToolStationCount; ++n)
        filled[n] = set.m_toolStationToolIndex[n] >= 0;
    ColourStations(filled);
}

// Turns a station number into a list index, so station 1 selects index 0. It only selects; no axis
// moves.
void CDlgMillToolLibrary::SelectStation(int number) {
    qobject_cast<QComboBox*>(GetDlgItem(kStationList))->setCurrentIndex(number - 1);
}

// Gives 0 to 8, or -1 when nothing is picked; callers that index the arrays with it must test the
// range.
int CDlgMillToolLibrary::SelectedStation() const {
    return qobject_cast<QComboBox*>(GetDlgItem(kStationList))->currentIndex();
}

// Gives head 1's position in the coordinates that the card's moves expect. The caller must have
// checked that there is a card.
CPoint3D CDlgMillToolLibrary::Head1Position() {
    // The card's current head is changed for the reading and put back before the return; an early
    // exit in between would leave later commands on head 1.
    const int saved = m_pCard->GetCurrentHead();
    m_pCard->SetCurrentHead(kHead1);
    // The card's positions are brought up to date before they are read, so a jog made just before
    // is included.
    m_pCard->UpdatePositions();
    CPoint3D point = m_pCard->ReadMachinePosition();
    // The card's moves add head 1's offset to their targets (the tool change moves to the taught
    // stations that way), so the head's own position is the machine position less the offset.
    m_pCard->RemoveHeadOffset(kHead1, false, point, 0);
    m_pCard->SetCurrentHead(saved);
    return point;
}

void CDlgMillToolLibrary::OnTeachStation() {
    if (m_pCard == nullptr)
        return;
    const int station = SelectedStation();
    // What the operator typed or picked since the last save is kept, not overwritten by the show;
    // a field without a number is reported and nothing is taught.
    if (!UpdateData(TRUE))
        return;
    const CPoint3D point = Head1Position();
    // With no station picked nothing is taught, but the typed fields are still saved below.
    if (station >= 0 && station < kToolStationCount) {
        m_dStationPos[station * 3] = point.m_dX;
        m_dStationPos[station * 3 + 1] = point.m_dY;
        m_dStationPos[station * 3 + 2] = point.m_dZ;
    }
    // The taught values must be in the fields before the save, because the save reads the fields
    // and would otherwise bring back the old numbers.
    UpdateData(FALSE);
    OnSaveParameters();
}

// Works like OnTeachStation but takes only X and Y; the height is not stored, and the compensation
// field stays as typed.
void CDlgMillToolLibrary::OnSetToolSettingPos() {
    if (m_pCard == nullptr)
        return;
    if (!UpdateData(TRUE))
        return;
    const CPoint3D point = Head1Position();
    m_dToolSettingX = point.m_dX;
    m_dToolSettingY = point.m_dY;
    // Shown first for the same reason as in OnTeachStation: the save reads the fields back.
    UpdateData(FALSE);
    OnSaveParameters();
}

void CDlgMillToolLibrary::OnMoveToStation() {
    if (m_pCard == nullptr)
        return;
    // The move goes to the numbers now in the fields, saved or not, and a field that cannot be
    // read prevents it.
    if (!UpdateData(TRUE))
        return;
    const int station = SelectedStation();
    if (station < 0 || station >= kToolStationCount)
        return;
    const CPoint3D point = Head1Position();
    const double x = m_dStationPos[station * 3];
    const double y = m_dStationPos[station * 3 + 1];
    // Up to the travel height first; the head never descends to the station's z here.
    if (point.m_dZ != 0.0 &&
        !m_pCard->MoveToPoint(1, kHead1, 0, CPoint3D(point.m_dX, point.m_dY, 0.0), kLiftMove))
        return;
    // Reached only if no lift was needed or the lift succeeded, so the head does not travel
    // sideways while low. From (10, 20, 15) to a station at (100, 20) the targets are (10, 20, 0)
    // and then (100, 20, 0); a head already at the station's X and Y gets no second move.
    if (point.m_dX != x || point.m_dY != y)
        m_pCard->MoveToPoint(1, kHead1, 0, CPoint3D(x, y, 0.0), kRapidMove);
}

void CDlgMillToolLibrary::OnToolChange() {
    if (m_pCard == nullptr)
        return;
    // The card refuses a station outside 0 to 8 silently and reports its own failures.
    m_pCard->ChangeMillTool(kHead1, SelectedStation());
    // The set is shown again before the save, since the save writes the fields back and would
    // otherwise overwrite the set's tools with the labels from before the change. This happens
    // whatever the change answered, and typing that was not saved is lost.
    ShowMillToolPara();
    OnSaveParameters();
}

void CDlgMillToolLibrary::OnToolSetting() {
    if (m_pCard == nullptr)
        return;
    // The worker gets its own copy of the card pointer and nothing of the dialog, so it does not
    // depend on the window staying open. The fields are not read here: values typed but not saved
    // do not reach the card.
    CNewMotionCard* card = m_pCard;
    card->StartWorker([card] {
        // The process's card runs through the worker entry; a card of its own (under test) directly.
        if (card == g_pMotionCard)
            MillToolMeasureThreadProc(nullptr);
        else
            card->MillToolMeasureWorker();
    });
}

void CDlgMillToolLibrary::OnStop() {
    // Without a running tool setting no stop flag is raised, so none is left behind by a press of
    // the button while idle.
    if (m_pCard == nullptr || m_pCard->m_bToolSettingBusy == 0)
        return;
    m_pCard->m_bStopMotion[0] = 1;
    m_pCard->m_bStopMotion[1] = 1;
}

// Turns a button press into a signed distance in millimetres. The step comes from the editable
// list and is shortened only for a lift towards the axis's zero.
void CDlgMillToolLibrary::JogAxis(int axis, bool positive) {
    if (m_pCard == nullptr)
        return;
    UpdateData(TRUE);
    const CString stepText = GetDlgItemText(kStepList);
    // The text is read as a number in the operator's unit and converted to millimetres; text that
    // does not start with a number gives a step of 0.
    double step = UnitToMm(std::atof(stepText.GetString()));
    if (axis == kLiftAxis && !positive) {
        // Z+ stops the lift axis at its zero.
        double position = 0.0;
        // The position comes back in pulses, so the step is converted to pulses before the two are
        // compared.
        CardGetPrfPos(static_cast<short>(m_pCard->GetAxisCardNo(kLiftAxis)),
                      m_pCard->m_nAxisProfile[kLiftAxis], &position, 1);
        // This array starts at 0 for axis 1, hence the minus one, while the profile array above is
        // indexed with the axis number itself.
        const double pulsesPerMm = m_pCard->m_dAxisPulsePerMm[kLiftAxis - 1];
        // With 1000 pulses per mm, a position of 300 and a step of 0.5 mm, the 500 pulses asked
        // for exceed the 300 left, so the step becomes 0.3 mm and ends at zero. An axis without a
        // pulse factor is not limited, which also avoids dividing by zero.
        if (pulsesPerMm != 0.0 && step * pulsesPerMm > position)
            step = position / pulsesPerMm;
    }
    SendJog(axis, positive ? step : -step);
}

// Queues one relative move and starts the worker that carries it out. It uses the card without
// testing the pointer, which JogAxis has done, and drops the jog when the card is not ready.
void CDlgMillToolLibrary::SendJog(int axis, double distance) {
    if (!m_pCard->IsReady())
        return;
    // Axis 1 gives code 0, axis 2 gives code 2, and anything else is taken as the lift with code
    // 6. The direction is in the sign of the distance, not in the code.
    const int code = axis == 1 ? kJogCodeX : (axis == 2 ? kJogCodeY : kJogCodeLift);
    // The worker is started only when the command was accepted into the queue, so a refused jog
    // starts nothing.
    if (m_pCard->QueueAxisCommand(code, distance, 1.0, 1.0, CPoint3D(0.0, 0.0, 0.0), 1))
        ruviri::StartCardCommandWorker(*m_pCard);
}
