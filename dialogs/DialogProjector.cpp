/*
 * Edits the settings of one or two projectors, runs their projection windows and calibrates them
 * against a pattern the machine cuts. Values travel from the settings file into m_ProjectorSetting
 * in millimetres, from there into the dialog's fields in the display unit, and through UpdateData
 * to the controls; saving goes the same way back. SetProjection starts the windows through
 * StartWindow, which pushes the settings to each. Calibration has a fixed order: set the area,
 * generate the crosses, cut them, move the drawn crosses, then fit a homography. The windows sit
 * in the global g_pRealtimeDisplay, and g_csPageData guards the curves their drawing threads read.
 */
#include "dialogs/DialogProjector.h"

#include <utility>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "base/SemaphoreLock.h"
#include "controls/ButtonST.h"
#include "controls/ColorDialog.h"
#include "controls/MyRadioButton.h"
#include "dialogs/DialogRealtimeDisplay.h"
#include "geometry/entities/Line.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/IniFile.h"
#include "platform/mfc/MessageBox.h"
#include "platform/x11/DisplayArrangement.h"
#include "serial/core/ProjectorCalibration.h"
#include "view/RuviRIView.h"

// StartWindow raises these flags and SetProjection lowers them. Being atomic, they can be read
// from another thread without a lock.
std::atomic<bool> g_bProjector1On{false};
std::atomic<bool> g_bProjector2On{false};

namespace {

constexpr int kTextCaption = 188;
constexpr int kTextRestoreQuestion = 868;
constexpr int kTextNotProjecting = 871;
constexpr int kTextAreaTooSmall = 872;
constexpr int kTextConfirmCut = 873;
constexpr int kTextConfirmCalibration = 944;
constexpr int kTextTooFewDisplays = 1208;
constexpr int kTextStartsEmpty = 9980;
// What a switch of the display arrangement came to.
constexpr int kTextArrangementDone = 9700;
constexpr int kTextArrangementOneOutput = 9701;
constexpr int kTextArrangementNotX11 = 9702;
constexpr int kTextArrangementNoRandr = 9703;
constexpr int kTextArrangementRefused = 9704;
constexpr int kTextArrangementFailed = 9705;
constexpr int kTextBadHomography = 9982;
constexpr int kTextSaveFailed = 9989;
constexpr int kTextNoPrompt = 9990;
// A shown overall offset beyond this magnitude (display unit) is taken for a damaged value.
constexpr double kLargestShownOffset = 1000.0;

// The controls of the dialog.
enum : int {
    kBkColour = 1382,
    kLineColour = 1383,
    kFillColour = 1384,
    kRulerColour = 1386,
    kGridColour = 1387,
    kAirColour = 1388,
    kGridMoveStep = 1385,
    kCrossSpacing = 1389,
    kTextSize = 1390,
    kLineWidth = 1793,
    kGridStepX = 1794,
    kGridStepY = 1795,
    kGridX = 1796,
    kFillClosed = 1797,
    kGridY = 1798,
    kGridAngle = 1799,
    kLeft = 1800,
    kRight = 1801,
    kUp = 1813,
    kDown = 1814,
    kMoveStep = 1802,
    kMoveStepX = 1803,
    kRotateStep = 1804,
    kRotateStepX = 1805,
    kAreaX = 1806,
    kAreaY = 1807,
    kAreaOffsetX = 1808,
    kAreaOffsetY = 1809,
    kGenerate = 1810,
    kCut = 1811,
    kCalibrate = 1812,
    kCancelCalibration = 1817,
    kRuler = 1815,
    kGridLineWidth = 1816,
    kAirArea = 1818,
    kOffsetX = 1819,
    kOffsetY = 1820,
    kLowerLeft = 1832,
    kUpperRight = 1833,
    kLayoutMode = 1788,
    kApply = 1661,
    kDual = 2036,
    kShowNames = 2086,
    kRestore = 1973,
    kProjector1 = 1054,
    kProjector2 = 1056,
    kMonitor1 = 1576,
    kMonitor2 = 1577,
};

// The function-local static exists from its first use and stays empty until
// SetProjectorScreenProvider fills it; while it is empty, ProjectorScreens asks Qt.
ProjectorScreenProvider& Provider() {
    static ProjectorScreenProvider provider;
    return provider;
}

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A length in the display unit. In inch the value is rounded to four decimals, not cut: a cut
// would show a stored 25.4 mm as 0.9999 inch and save it back as 25.3975 mm.
double ShownLength(double millimetres) {
    const double perUnit = UnitToMm(1.0);
    // With millimetres as the display unit the factor is 1 and no rounding is needed. In inch, 10
    // mm gives 0.39370..., times 10000 and rounded 3937, so 0.3937 is shown. A value that is not
    // finite goes through the plain conversion.
    if (perUnit == 1.0 || !std::isfinite(millimetres))
        return MmToUnit(millimetres);
    return std::round(millimetres / perUnit * 10000.0) / 10000.0;
}

// A shown offset: converted to the display unit, a damaged magnitude shown as 0.
double ShownOffset(double millimetres) {
    const double shown = ShownLength(millimetres);
    // The limit applies to the converted value: 1200 mm is shown as 0 in millimetres but as
    // 47.2441 in inch.
    return std::isfinite(shown) && std::fabs(shown) <= kLargestShownOffset ? shown : 0.0;
}

void LogText(int id) {
    WriteLog(GetLangText(id));
}

}  // namespace

// Setting an empty function hands the question back to Qt's own screen list.
void SetProjectorScreenProvider(ProjectorScreenProvider provider) {
    Provider() = std::move(provider);
}

std::vector<ProjectorScreen> ProjectorScreens() {
    if (Provider())
        return Provider()();
    std::vector<ProjectorScreen> screens;
    // The geometry a window must take to cover the screen: the same as the screen's device pixels
    // on a desktop that does not scale (the usual case of a projector).
    for (QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->name(), screen->geometry()});
    return screens;
}

ProjectorDialogHooks& GetProjectorDialogHooks() {
    static ProjectorDialogHooks hooks;
    return hooks;
}

CDialogRealtimeDisplay* CDialogProjector::Display(int n) {
    // Windows are numbered from 1, the array from 0. The cast gives null for an empty slot and for
    // an overlay window of another type, so callers test the result before using it.
    if (n < 1 || n > 2)
        return nullptr;
    return dynamic_cast<CDialogRealtimeDisplay*>(g_pRealtimeDisplay[n - 1]);
}

CRuviRIDoc* CDialogProjector::Document() const {
    return DocumentOfCard(m_card);
}

CString CDialogProjector::SettingsPath() {
    return CString((ruviri::ProgramFolder() + kProjectorParaFile).c_str());
}

CString CDialogProjector::BackupPath() {
    return CString((ruviri::ProgramFolder() + kProjectorParaBackupFile).c_str());
}

CDialogProjector::CDialogProjector(QWidget* parent, CNewMotionCard& card)
    : CSettingsDialog(kTemplate, parent), m_card(card) {
    // The windows are kept in the global array and have no parent. A window that is already there
    // is reused, and the destructor of the dialog stops the projection without deleting the
    // windows.
    for (IViewOverlayWindow*& window : g_pRealtimeDisplay)
        if (window == nullptr)
            window = new CDialogRealtimeDisplay(nullptr, card);
    BuildControls();
}

CDialogProjector::~CDialogProjector() {
    // The windows are not owned by the dialog, so one that still projects has to be stopped here
    // or it would go on without the dialog that controls it.
    if (m_bProjecting[0] || m_bProjecting[1])
        SetProjection(false, true);
}

CButtonST* CDialogProjector::Swatch(int id) const {
    return qobject_cast<CButtonST*>(GetDlgItem(id));
}

// Builds the controls by number, then wires them. The texts given here are first captions:
// SetLangTexts later replaces those whose number is in its table.
void CDialogProjector::BuildControls() {
    auto* outer = new QGridLayout(this);
    auto edit = [this](int id) {
        QLineEdit* e = AddEdit(id);
        e->setMinimumWidth(70);
        return e;
    };
    auto swatch = [this](int id) {
        auto* button = new CButtonST(this);
        button->setObjectName(QString::number(id));
        button->setMinimumSize(60, 22);
        connect(button, &QPushButton::clicked, this, [this, id] { OnColourButton(id); });
        return button;
    };
    auto unit = [this] { return AddLabel(-1, "mminch"); };

    // The look of the projection.
    QGroupBox* look = AddGroup(1891, Utf8("投影效果"));
    auto* lookGrid = new QGridLayout(look);
    const std::pair<int, const char*> colours[] = {{1859, "背景颜色"}, {1860, "线条默认颜色"},
                                                   {1861, "填充颜色"}, {1862, "标尺颜色"},
                                                   {1863, "气域颜色"}, {1864, "网格颜色"}};
    const int swatches[] = {kBkColour, kLineColour, kFillColour, kRulerColour, kAirColour, kGridColour};
    // Two pairs of label and swatch share a grid row: i = 3 lands in row 1, label in column 2 and
    // swatch in column 3. Labels and swatches are matched by index, so both arrays must keep the
    // same order.
    for (int i = 0; i < 6; ++i) {
        lookGrid->addWidget(AddLabel(colours[i].first, Utf8(colours[i].second)), i / 2, (i % 2) * 2);
        lookGrid->addWidget(swatch(swatches[i]), i / 2, (i % 2) * 2 + 1);
    }
    lookGrid->addWidget(AddLabel(1865, Utf8("线条宽度(pt)")), 3, 0);
    lookGrid->addWidget(edit(kLineWidth), 3, 1);
    lookGrid->addWidget(AddCheck(kFillClosed, Utf8("封闭图形填充")), 3, 2, 1, 2);
    lookGrid->addWidget(AddCheck(kRuler, Utf8("标尺")), 4, 0);
    lookGrid->addWidget(AddCheck(kAirArea, Utf8("气域")), 4, 1);
    lookGrid->addWidget(AddCheck(kLayoutMode, Utf8("投影排版模式 ")), 4, 2, 1, 2);
    outer->addWidget(look, 0, 0);

    // Names.
    QGroupBox* names = AddGroup(2058, Utf8("显示名称"));
    auto* namesGrid = new QGridLayout(names);
    namesGrid->addWidget(AddCheck(kShowNames, Utf8("显示名称")), 0, 0);
    namesGrid->addWidget(AddLabel(1884, Utf8("字号")), 0, 1);
    namesGrid->addWidget(edit(kTextSize), 0, 2);
    outer->addWidget(names, 1, 0);

    // The layout-mode steps of the arrow keys.
    QGroupBox* layout = AddGroup(2088, Utf8("键盘排版"));
    auto* layoutGrid = new QGridLayout(layout);
    const std::pair<int, const char*> steps[] = {
        {1869, "移动步距"}, {1870, "Shift移动步距"}, {1871, "旋转步距(o)"}, {1872, "Shift旋转步距(o)"}};
    const int stepEdits[] = {kMoveStep, kMoveStepX, kRotateStep, kRotateStepX};
    // Each entry takes three columns: i = 3 puts its label, edit and trailing label in row 1,
    // columns 3, 4 and 5. The first two steps are lengths and get a unit label; the rotation steps
    // get an empty one.
    for (int i = 0; i < 4; ++i) {
        layoutGrid->addWidget(AddLabel(steps[i].first, Utf8(steps[i].second)), i / 2, (i % 2) * 3);
        layoutGrid->addWidget(edit(stepEdits[i]), i / 2, (i % 2) * 3 + 1);
        layoutGrid->addWidget(i < 2 ? unit() : AddLabel(-1, ""), i / 2, (i % 2) * 3 + 2);
    }
    outer->addWidget(layout, 2, 0);

    // The grid.
    QGroupBox* grid = AddGroup(2051, Utf8("网格"));
    auto* gridGrid = new QGridLayout(grid);
    gridGrid->addWidget(AddLabel(1866, Utf8("X向间距")), 0, 0);
    gridGrid->addWidget(edit(kGridStepX), 0, 1);
    gridGrid->addWidget(unit(), 0, 2);
    gridGrid->addWidget(AddCheck(kGridX, Utf8("启用")), 0, 3);
    gridGrid->addWidget(AddLabel(1867, Utf8("Y向间距")), 1, 0);
    gridGrid->addWidget(edit(kGridStepY), 1, 1);
    gridGrid->addWidget(unit(), 1, 2);
    gridGrid->addWidget(AddCheck(kGridY, Utf8("启用")), 1, 3);
    gridGrid->addWidget(AddLabel(1868, Utf8("与x轴夹角(o)")), 2, 0);
    gridGrid->addWidget(edit(kGridAngle), 2, 1);
    gridGrid->addWidget(AddLabel(1883, Utf8("线宽(pt)")), 2, 2);
    gridGrid->addWidget(edit(kGridLineWidth), 2, 3);
    gridGrid->addWidget(AddLabel(1877, Utf8("移动步距")), 3, 0);
    gridGrid->addWidget(edit(kGridMoveStep), 3, 1);
    gridGrid->addWidget(unit(), 3, 2);
    auto* moves = new QHBoxLayout;
    const std::pair<int, const char*> moveButtons[] = {
        {kLeft, "左移"}, {kRight, "右移"}, {kUp, "上移"}, {kDown, "下移"}};
    for (const auto& [id, text] : moveButtons) {
        QPushButton* button = AddButton(id, Utf8(text));
        // The init capture copies the button's number for the handler. A structured binding cannot
        // be captured by its plain name before C++20.
        connect(button, &QPushButton::clicked, this, [this, id = id] { OnShiftGrid(id); });
        moves->addWidget(button);
    }
    gridGrid->addLayout(moves, 4, 0, 1, 4);
    outer->addWidget(grid, 0, 1);

    // Projectors, displays and the overall offsets.
    QGroupBox* offsets = AddGroup(1888, Utf8("总体偏置"));
    auto* offsetGrid = new QGridLayout(offsets);
    offsetGrid->addWidget(AddCheck(kDual, Utf8("双投影仪")), 0, 0);
    // The group makes the two radio buttons exclusive, and its ids 0 and 1 are the values of
    // m_iDualProjectorType.
    auto* choice = new QButtonGroup(this);
    m_pProjector1 = new CMyRadioButton("#1", this);
    m_pProjector1->setObjectName(QString::number(kProjector1));
    m_pProjector2 = new CMyRadioButton("#2", this);
    m_pProjector2->setObjectName(QString::number(kProjector2));
    choice->addButton(m_pProjector1, 0);
    choice->addButton(m_pProjector2, 1);
    offsetGrid->addWidget(m_pProjector1, 0, 1);
    offsetGrid->addWidget(m_pProjector2, 0, 2);
    offsetGrid->addWidget(AddLabel(1881, Utf8("显示器")), 1, 0);
    m_pMonitor1 = AddCombo(kMonitor1);
    m_pMonitor2 = AddCombo(kMonitor2);
    offsetGrid->addWidget(AddLabel(-1, "1#"), 1, 1);
    offsetGrid->addWidget(m_pMonitor1, 1, 2);
    offsetGrid->addWidget(AddLabel(1882, Utf8("显示器")), 2, 0);
    offsetGrid->addWidget(AddLabel(-1, "2#"), 2, 1);
    offsetGrid->addWidget(m_pMonitor2, 2, 2);
    offsetGrid->addWidget(AddLabel(1879, "X"), 3, 0);
    offsetGrid->addWidget(edit(kOffsetX), 3, 1, 1, 2);
    offsetGrid->addWidget(unit(), 3, 3);
    offsetGrid->addWidget(AddLabel(1880, "Y"), 4, 0);
    offsetGrid->addWidget(edit(kOffsetY), 4, 1, 1, 2);
    offsetGrid->addWidget(unit(), 4, 3);
    outer->addWidget(offsets, 1, 1);
    connect(qobject_cast<QCheckBox*>(GetDlgItem(kDual)), &QCheckBox::clicked, this,
            [this] { OnDualProjector(); });
    // Qt emits clicked for the operator's click but not for setChecked, so the exchange in
    // DoDataExchange can set the buttons without running OnProjectorChoice.
    connect(m_pProjector1, &QRadioButton::clicked, this, [this] { OnProjectorChoice(0); });
    connect(m_pProjector2, &QRadioButton::clicked, this, [this] { OnProjectorChoice(1); });
    // This signal also comes when code changes the index. The places that load a stored choice
    // therefore block the combo's signals, and OnMonitorSelected ignores -1.
    connect(m_pMonitor1, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnMonitorSelected(1, index); });
    connect(m_pMonitor2, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnMonitorSelected(2, index); });

    // Calibration.
    QGroupBox* calibration = AddGroup(1885, Utf8("投影仪校正"));
    auto* calGrid = new QGridLayout(calibration);
    calGrid->addWidget(AddLabel(1886, Utf8("第一步：")), 0, 0);
    calGrid->addWidget(AddLabel(1873, Utf8("X轴：投影尺寸")), 1, 0);
    calGrid->addWidget(edit(kAreaX), 1, 1);
    calGrid->addWidget(AddLabel(1875, Utf8("偏移")), 1, 2);
    calGrid->addWidget(edit(kAreaOffsetX), 1, 3);
    calGrid->addWidget(unit(), 1, 4);
    calGrid->addWidget(AddLabel(1874, Utf8("Y轴：投影尺寸")), 2, 0);
    calGrid->addWidget(edit(kAreaY), 2, 1);
    calGrid->addWidget(AddLabel(1876, Utf8("偏移")), 2, 2);
    calGrid->addWidget(edit(kAreaOffsetY), 2, 3);
    calGrid->addWidget(unit(), 2, 4);
    calGrid->addWidget(AddButton(kLowerLeft, Utf8("左下角位置")), 3, 0, 1, 2);
    calGrid->addWidget(AddButton(kUpperRight, Utf8("右上角位置")), 3, 2, 1, 3);
    calGrid->addWidget(AddLabel(1887, Utf8("第二步：")), 4, 0);
    calGrid->addWidget(AddLabel(1878, Utf8("间距")), 5, 0);
    calGrid->addWidget(edit(kCrossSpacing), 5, 1);
    calGrid->addWidget(unit(), 5, 2);
    calGrid->addWidget(AddButton(kGenerate, Utf8("生成校正图形")), 6, 0, 1, 2);
    calGrid->addWidget(AddButton(kCut, Utf8("切割校正图形")), 6, 2, 1, 3);
    calGrid->addWidget(AddButton(kCalibrate, Utf8("标定...")), 7, 0, 1, 2);
    calGrid->addWidget(AddButton(kCancelCalibration, Utf8("取消标定")), 7, 2, 1, 3);
    outer->addWidget(calibration, 2, 1);

    // The buttons below, and the template's hidden ones.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(kRestore, Utf8("恢复参数...(谨慎使用该功能)")));
    buttons->addStretch();
    buttons->addWidget(AddButton(kApply, Utf8("设置")));
    QPushButton* ok = AddOkButton(Utf8("确定"));
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton(Utf8("取消")));
    outer->addLayout(buttons, 3, 0, 1, 2);
    const std::pair<int, const char*> hidden[] = {{1489, "复制屏幕"},
                                                  {1490, "拓展屏幕"},
                                                  {1561, "启用实时投影"},
                                                  {1787, "启用投影功能"},
                                                  {2113, "切换投影仪"}};
    for (const auto& [id, text] : hidden)
        AddButton(id, Utf8(text))->hide();
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Connects a control to a handler without arguments. A number that finds no button is passed
    // over.
    auto click = [this](int id, void (CDialogProjector::*handler)()) {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
            connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    click(kFillClosed, &CDialogProjector::OnFillClosed);
    click(kRuler, &CDialogProjector::OnRuler);
    click(kAirArea, &CDialogProjector::OnAirArea);
    click(kLayoutMode, &CDialogProjector::OnLayoutMode);
    click(kShowNames, &CDialogProjector::OnShowNames);
    click(kApply, &CDialogProjector::OnApply);
    click(kRestore, &CDialogProjector::OnRestoreParameters);
    click(kLowerLeft, &CDialogProjector::OnLowerLeftCorner);
    click(kUpperRight, &CDialogProjector::OnUpperRightCorner);
    click(kGenerate, &CDialogProjector::OnGeneratePattern);
    click(kCut, &CDialogProjector::OnCutPattern);
    click(kCalibrate, &CDialogProjector::OnCalibrate);
    click(kCancelCalibration, &CDialogProjector::OnCancelCalibration);
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(1489)))
        connect(button, &QAbstractButton::clicked, this, [this] { SetDisplayTopology(kTopologyClone); });
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(1490)))
        connect(button, &QAbstractButton::clicked, this, [this] { SetDisplayTopology(kTopologyExternal); });
    // editingFinished comes on Return or when the edit loses focus, so a size is not sent to the
    // windows at each keystroke.
    if (auto* size = qobject_cast<QLineEdit*>(GetDlgItem(kTextSize)))
        connect(size, &QLineEdit::editingFinished, this, [this] { OnTextSize(); });
    // Calibrating makes sense only after the pattern has been cut, so both buttons stay off until
    // EndCalibrationCut.
    EnableCalibrateButtons(false);
    SetArrowKeyFilter(true);
}

// Moves values between the controls and the fields as they are shown. Lengths stay in the display
// unit here; RecordToFields and FieldsToRecord do the conversion.
void CDialogProjector::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kLineWidth, m_projector_line_width);
    DDX_Check(dx, kFillClosed, m_bClosedContourInfill);
    DDX_Check(dx, kLayoutMode, m_bInProjectorLayoutMode);
    DDX_Check(dx, kGridX, m_bProject_Grip_x);
    DDX_Check(dx, kGridY, m_bProject_Grip_y);
    DDX_Check(dx, kRuler, m_bProjector_ruler);
    DDX_Check(dx, kAirArea, m_bProjector_AirArea);
    DDX_Check(dx, kDual, m_bUsingDualProjector);
    DDX_Check(dx, kShowNames, m_bEnableProjectName);
    DDX_Text(dx, kMoveStep, m_dLayoutMode_move_step);
    DDX_Text(dx, kMoveStepX, m_dLayoutMode_move_step_x);
    DDX_Text(dx, kRotateStep, m_dLayoutMode_rotate_step);
    DDX_Text(dx, kRotateStepX, m_dLayoutMode_rotate_step_x);
    DDX_Text(dx, kGridStepX, m_dProject_Grip_x_step);
    DDX_Text(dx, kGridStepY, m_dProject_Grip_y_step);
    DDX_Text(dx, kGridAngle, m_dProject_Grip_angle);
    DDX_Text(dx, kAreaX, m_dProjectArea_x);
    DDX_Text(dx, kAreaY, m_dProjectArea_y);
    DDX_Text(dx, kAreaOffsetX, m_dProjectArea_x_offset);
    DDX_Text(dx, kAreaOffsetY, m_dProjectArea_y_offset);
    DDX_Text(dx, kGridMoveStep, m_dGrip_move_step);
    DDX_Text(dx, kCrossSpacing, m_dGridSize);
    DDX_Text(dx, kGridLineWidth, m_iGridLineWidth);
    DDX_Text(dx, kOffsetX, m_dProjector_offset_x);
    DDX_Text(dx, kOffsetY, m_dProjector_offset_y);
    DDX_Text(dx, kTextSize, m_iTextSize);
    // After a failed field the projector choice is left as it was, in both directions.
    if (dx.Failed())
        return;
    if (dx.m_bSaveAndValidate) {
        // When reading, projector 2 counts only if its button is checked; no checked button at all
        // means projector 1.
        m_iDualProjectorType = m_pProjector2->isChecked() ? 1 : 0;
    } else {
        (m_iDualProjectorType == 1 ? m_pProjector2 : m_pProjector1)->setChecked(true);
    }
}

// The order matters: the displays are listed first, then the combos are filled from them, and only
// then does LoadSettings run, because it checks the stored display numbers against the combos'
// counts.
BOOL CDialogProjector::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetApplicationIcon();
    // Each edit's range is the one its key is loaded in.
    const std::pair<int, const char*> ranged[] = {
        {kLineWidth, "m_projector_line_width"},
        {kMoveStep, "m_dLayoutMode_move_step"},
        {kMoveStepX, "m_dLayoutMode_move_step_x"},
        {kRotateStep, "m_dLayoutMode_rotate_step"},
        {kRotateStepX, "m_dLayoutMode_rotate_step_x"},
        {kGridStepX, "m_dProject_Grip_x_step"},
        {kGridStepY, "m_dProject_Grip_y_step"},
        {kGridAngle, "m_dProject_Grip_angle"},
        {kAreaX, "m_dProjectArea_x"},
        {kAreaY, "m_dProjectArea_y"},
        {kAreaOffsetX, "m_dProjectArea_x_offset"},
        {kAreaOffsetY, "m_dProjectArea_y_offset"},
        {kGridMoveStep, "m_dGrip_move_step"},
        {kCrossSpacing, "m_dGridSize"},
        {kGridLineWidth, "m_iGridLineWidth"},
        {kOffsetX, "m_dProjector_offset_x"},
        {kOffsetY, "m_dProjector_offset_y"},
        {kTextSize, "m_iTextSize"},
    };
    // Taking the limits by key from the settings class keeps what can be typed equal to what can
    // be loaded; a value outside the range could be saved but not read back unchanged.
    for (const auto& [edit, key] : ranged)
        SetFieldRange(edit, CProjectorSetting::RangeOf(key), key);
    EnumDisplays();
    m_pMonitor1->clear();
    m_pMonitor2->clear();
    {
        // The first item added to an empty combo becomes the current one. Unblocked, that would
        // call OnMonitorSelected and put 0 in the stored display number.
        const QSignalBlocker block1(m_pMonitor1);
        const QSignalBlocker block2(m_pMonitor2);
        for (std::size_t i = 0; i < m_vecDisplayModes.size(); ++i) {
            // The operator sees numbers from 1, while the stored index starts at 0: the item "2"
            // is index 1.
            m_pMonitor1->addItem(QString::number(static_cast<int>(i) + 1));
            m_pMonitor2->addItem(QString::number(static_cast<int>(i) + 1));
        }
    }
    LoadSettings();
    UpdateData(FALSE);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size has to be settled before the move, since the centring uses the dialog's own
        // rectangle.
        adjustSize();
        move(screen->geometry().center() - rect().center());
    }
    PaintSwatches();
    UpdateRadioStates();
    UpdateData(FALSE);
    SetBackgroundColor(kBackgroundColor);
    SetLangTexts();
    return TRUE;
}

void CDialogProjector::SetLangTexts() {
    setWindowTitle(QString::fromUtf8(GetLangText(kTextCaption).GetString()));
    // Pairs of control number and text number. One text may serve two controls: 202 goes to both
    // grid check boxes and 219 to both display labels. Labels made with number -1 cannot be listed
    // here.
    static const std::pair<int, int> texts[] = {
        {1859, 189},
        {1860, 190},
        {1861, 191},
        {1862, 192},
        {1797, 193},
        {1815, 194},
        {1818, 195},
        {1863, 196},
        {1864, 197},
        {1865, 198},
        {1866, 199},
        {1867, 200},
        {1868, 201},
        {1796, 202},
        {1798, 202},
        {1800, 203},
        {1801, 204},
        {1813, 205},
        {1814, 206},
        {1869, 207},
        {1870, 208},
        {1871, 209},
        {1872, 210},
        {1873, 211},
        {1874, 212},
        {1875, 213},
        {1876, 214},
        {1877, 215},
        {1878, 216},
        {1879, 217},
        {1880, 218},
        {1881, 219},
        {1882, 219},
        {1788, 220},
        {1832, 221},
        {1833, 222},
        {1810, 223},
        {1811, 224},
        {1817, 225},
        {1812, 226},
        {1661, 227},
        {1, 228},
        {2, 229},
        {1973, 869},
        {2036, 1059},
        {2051, 1080},
        {2058, 1100},
        {2086, 1214},
        {2088, 1223},
        // The labels and groups the list above leaves in the template's language.
        {1883, 9983},
        {1884, 9984},
        {1885, 9985},
        {1886, 9986},
        {1887, 9987},
        {1888, 9988},
        {1891, 9991},
    };
    for (const auto& [control, text] : texts)
        SetLangText(control, text);
    UpdateUnitLabels();
}

// --- Displays --------------------------------------------------------------------------------

void CDialogProjector::EnumDisplays() {
    // The two vectors are filled in step: index i is the same display in both, and a stored
    // display number indexes them. The list is a snapshot, so a display connected later appears
    // only after another call.
    m_vecDisplayDevices.clear();
    m_vecDisplayModes.clear();
    for (const ProjectorScreen& screen : ProjectorScreens()) {
        m_vecDisplayDevices.push_back(screen.name);
        m_vecDisplayModes.push_back(screen.geometry);
    }
}

void CDialogProjector::SetDisplayTopology(int flags) {
    using ruviri::x11::ArrangeResult;
    using ruviri::x11::DisplayTopology;
    // A flag that is neither clone nor external means extend.
    const DisplayTopology topology = flags == kTopologyClone      ? DisplayTopology::Clone
                                     : flags == kTopologyExternal ? DisplayTopology::External
                                                                  : DisplayTopology::Extend;
    std::string why;
    // The windows of another display server (Wayland, or none) are not placed on X outputs.
    const ArrangeResult result = QGuiApplication::platformName() == "xcb"
                                     ? ruviri::x11::SetDisplayTopology(topology, why)
                                     : ArrangeResult::Wayland;
    // The explanation is logged whatever the result, also when the arrangement succeeded.
    if (!why.empty())
        WriteLog(("display arrangement: " + why).c_str());
    if (result == ArrangeResult::Done) {
        LogText(kTextArrangementDone);
        return;
    }
    // The projection start extends the desktop as a matter of course: where there is nothing to
    // extend it projects onto the displays as they are.
    if (topology == DisplayTopology::Extend)
        return;
    // Starts as the general failure text, which results without a case of their own keep.
    int text = kTextArrangementFailed;
    switch (result) {
        case ArrangeResult::OneOutput:
            text = kTextArrangementOneOutput;
            break;
        case ArrangeResult::Wayland:
            text = kTextArrangementNotX11;
            break;
        case ArrangeResult::NoServer:
            text = kTextArrangementNoRandr;
            break;
        case ArrangeResult::Refused:
            text = kTextArrangementRefused;
            break;
        default:
            break;
    }
    AfxMessageBox(GetLangText(text), MB_OK | MB_ICONWARNING);
}

// --- Settings file ---------------------------------------------------------------------------

void CDialogProjector::RecordToFields() {
    // Lengths are converted for display; angles, line widths and the text size are taken as they
    // are. The display numbers are not copied here: the callers handle them, because they must be
    // compared with the number of displays present.
    const CProjectorSetting& s = m_ProjectorSetting;
    m_projector_bk_color = s.m_projector_bk_color;
    m_projector_line_default_color = s.m_projector_line_default_color;
    m_projector_line_width = s.m_projector_line_width;
    m_clr_closed_contour = s.m_clr_closed_contour;
    m_clr_ruler = s.m_clr_ruler;
    m_clr_airArea = s.m_clr_airArea;
    m_clr_grid = s.m_clr_grid;
    m_bClosedContourInfill = s.m_bClosedContourInfill;
    m_bProjector_ruler = s.m_bProjector_ruler;
    m_bProjector_AirArea = s.m_bProjector_AirArea;
    m_bInProjectorLayoutMode = s.m_bInProjectorLayoutMode;
    m_bProject_Grip_x = s.m_bProject_Grip_x;
    m_bProject_Grip_y = s.m_bProject_Grip_y;
    m_bUsingDualProjector = s.m_bUsingDualProjector;
    // Any stored value other than 1 selects projector 1.
    m_iDualProjectorType = s.m_iDualProjectorType == 1 ? 1 : 0;
    m_bEnableProjectName = s.m_bEnableProjectName;
    m_iGridLineWidth = s.m_iGridLineWidth;
    m_iTextSize = s.m_iTextSize;
    m_dLayoutMode_rotate_step = s.m_dLayoutMode_rotate_step;
    m_dLayoutMode_rotate_step_x = s.m_dLayoutMode_rotate_step_x;
    m_dProject_Grip_angle = s.m_dProject_Grip_angle;
    m_dLayoutMode_move_step = ShownLength(s.m_dLayoutMode_move_step);
    m_dLayoutMode_move_step_x = ShownLength(s.m_dLayoutMode_move_step_x);
    m_dProject_Grip_x_step = ShownLength(s.m_dProject_Grip_x_step);
    m_dProject_Grip_y_step = ShownLength(s.m_dProject_Grip_y_step);
    m_dGrip_move_step = ShownLength(s.m_dGrip_move_step);
    m_dProjectArea_x = ShownLength(s.m_dProjectArea_x);
    m_dProjectArea_y = ShownLength(s.m_dProjectArea_y);
    m_dProjectArea_x_offset = ShownLength(s.m_dProjectArea_x_offset);
    m_dProjectArea_y_offset = ShownLength(s.m_dProjectArea_y_offset);
    m_dGridSize = ShownLength(s.m_dGridSize);
    std::copy(s.m_dHomographyData, s.m_dHomographyData + 9, m_dHomographyData);
    std::copy(s.m_dHomographyData_2, s.m_dHomographyData_2 + 9, m_dHomographyData_2);
    // One pair of offset fields serves both projectors. It shows the record's second pair when two
    // projectors are in use and the stored type is not 0, otherwise the first pair.
    const bool second = s.m_bUsingDualProjector != 0 && s.m_iDualProjectorType != 0;
    m_dProjector_offset_x = ShownOffset(second ? s.m_dProjector_offset_x_2 : s.m_dProjector_offset_x);
    m_dProjector_offset_y = ShownOffset(second ? s.m_dProjector_offset_y_2 : s.m_dProjector_offset_y);
}

void CDialogProjector::FieldsToRecord() {
    // The values come from the fields, not from the controls, so a typed value gets into the
    // record only after UpdateData(TRUE). Lengths go back to millimetres from their shown, rounded
    // form: 10 mm shown as 0.3937 inch is stored as 9.99998 mm.
    CProjectorSetting& s = m_ProjectorSetting;
    s.m_projector_bk_color = m_projector_bk_color;
    s.m_projector_line_default_color = m_projector_line_default_color;
    s.m_projector_line_width = m_projector_line_width;
    s.m_clr_closed_contour = m_clr_closed_contour;
    s.m_clr_ruler = m_clr_ruler;
    s.m_clr_airArea = m_clr_airArea;
    s.m_clr_grid = m_clr_grid;
    s.m_bClosedContourInfill = m_bClosedContourInfill;
    s.m_bProjector_ruler = m_bProjector_ruler;
    s.m_bProjector_AirArea = m_bProjector_AirArea;
    s.m_bInProjectorLayoutMode = m_bInProjectorLayoutMode;
    s.m_bProject_Grip_x = m_bProject_Grip_x;
    s.m_bProject_Grip_y = m_bProject_Grip_y;
    s.m_bUsingDualProjector = m_bUsingDualProjector;
    s.m_iDualProjectorType = m_iDualProjectorType;
    s.m_bEnableProjectName = m_bEnableProjectName;
    s.m_iGridLineWidth = m_iGridLineWidth;
    s.m_iTextSize = m_iTextSize;
    s.m_dLayoutMode_rotate_step = m_dLayoutMode_rotate_step;
    s.m_dLayoutMode_rotate_step_x = m_dLayoutMode_rotate_step_x;
    s.m_dProject_Grip_angle = m_dProject_Grip_angle;
    s.m_dLayoutMode_move_step = UnitToMm(m_dLayoutMode_move_step);
    s.m_dLayoutMode_move_step_x = UnitToMm(m_dLayoutMode_move_step_x);
    s.m_dProject_Grip_x_step = UnitToMm(m_dProject_Grip_x_step);
    s.m_dProject_Grip_y_step = UnitToMm(m_dProject_Grip_y_step);
    s.m_dGrip_move_step = UnitToMm(m_dGrip_move_step);
    s.m_dProjectArea_x = UnitToMm(m_dProjectArea_x);
    s.m_dProjectArea_y = UnitToMm(m_dProjectArea_y);
    s.m_dProjectArea_x_offset = UnitToMm(m_dProjectArea_x_offset);
    s.m_dProjectArea_y_offset = UnitToMm(m_dProjectArea_y_offset);
    s.m_dGridSize = UnitToMm(m_dGridSize);
    std::copy(m_dHomographyData, m_dHomographyData + 9, s.m_dHomographyData);
    std::copy(m_dHomographyData_2, m_dHomographyData_2 + 9, s.m_dHomographyData_2);
    // Only the selected projector's offsets are in the fields, so only its pair is written. The
    // other pair keeps the values the record already has, which would otherwise be overwritten
    // with the wrong projector's offsets.
    if (m_iDualProjectorType != 0 && m_bUsingDualProjector != 0) {
        s.m_dProjector_offset_x_2 = UnitToMm(m_dProjector_offset_x);
        s.m_dProjector_offset_y_2 = UnitToMm(m_dProjector_offset_y);
    } else {
        s.m_dProjector_offset_x = UnitToMm(m_dProjector_offset_x);
        s.m_dProjector_offset_y = UnitToMm(m_dProjector_offset_y);
    }
    s.m_iMonitorInex1 = m_iMonitorInex1;
    s.m_iMonitorInex2 = m_iMonitorInex2;
}

void CDialogProjector::LoadSettings() {
    m_ProjectorSetting.LoadIni(SettingsPath());
    // A record without the expected marker is not accepted as a good file. The operator may let
    // the card restore the parameters, after which the file is read a second time.
    if (m_ProjectorSetting.m_iFileWriteOKVar != kFileWriteOkMarker) {
        if (AfxMessageBox("file error", MB_YESNO) == IDYES) {
            m_card.RestoreProjectorParameters();
            QThread::msleep(100);
            m_ProjectorSetting.LoadIni(SettingsPath());
        }
        // If the marker is still wrong, loading goes on with what LoadIni left in the record. The
        // flag keeps this log entry from being repeated.
        if (m_ProjectorSetting.m_iFileWriteOKVar != kFileWriteOkMarker && !m_bFileErrorLogged) {
            m_bFileErrorLogged = true;
            LogText(kTextStartsEmpty);
        }
    }
    RecordToFields();
    // The first combo's count stands for both, since OnInitDialog gives them the same items.
    const int count = m_pMonitor1->count();
    // The stored numbers are kept even when no such display is present. With 2 stored and two
    // displays connected, the combo shows no choice while the field stays 2, so saving does not
    // lose the setting; StartWindow refuses the number as long as the display is absent.
    m_iMonitorInex1 = m_ProjectorSetting.m_iMonitorInex1;
    m_iMonitorInex2 = m_ProjectorSetting.m_iMonitorInex2;
    // Without the blockers, selecting the stored entries would run OnMonitorSelected as if the
    // operator had chosen them.
    const QSignalBlocker block1(m_pMonitor1);
    const QSignalBlocker block2(m_pMonitor2);
    m_pMonitor1->setCurrentIndex(m_iMonitorInex1 >= 0 && m_iMonitorInex1 < count ? m_iMonitorInex1 : -1);
    m_pMonitor2->setCurrentIndex(m_iMonitorInex2 >= 0 && m_iMonitorInex2 < count ? m_iMonitorInex2 : -1);
}

namespace {
// The parameter folders of a fresh program folder do not exist yet.
void MakeFolderOf(const CString& path) {
    // The error code overload reports a failure without throwing. It is dropped because the save
    // that follows reports when the file cannot be written.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.GetString()).parent_path(), ignored);
}
}  // namespace

// Saves the fields, not the controls, so callers take the typed values first. A failed save is
// shown to the operator and nothing is returned to the caller.
void CDialogProjector::SaveSettings() {
    FieldsToRecord();
    CString error;
    MakeFolderOf(SettingsPath());
    if (!m_ProjectorSetting.SaveIni(SettingsPath(), &error)) {
        AfxMessageBox(ruviri::FormatLangText(kTextSaveFailed, error), MB_OK | MB_ICONERROR);
    }
}

void CDialogProjector::SaveSettingsBackup() {
    // Writes the same record to the second path, the one OnRestoreParameters reads.
    // CalibrateWindow calls this after a successful fit, so the backup holds the settings together
    // with the matrix of that calibration.
    FieldsToRecord();
    CString error;
    MakeFolderOf(BackupPath());
    if (!m_ProjectorSetting.SaveIni(BackupPath(), &error)) {
        AfxMessageBox(ruviri::FormatLangText(kTextSaveFailed, error), MB_OK | MB_ICONERROR);
    }
}

void CDialogProjector::OnRestoreParameters() {
    if (AfxMessageBox(GetLangText(kTextRestoreQuestion), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    // The backup replaces the record, the fields and the controls. The settings file and the
    // projection windows stay as they are until the operator applies or confirms.
    m_ProjectorSetting.LoadIni(BackupPath());
    RecordToFields();
    const int index1 = m_ProjectorSetting.m_iMonitorInex1;
    const int index2 = m_ProjectorSetting.m_iMonitorInex2;
    // Unlike in LoadSettings, a display number that does not fit the present displays leaves the
    // current choice untouched.
    if (index1 >= 0 && index1 < m_pMonitor1->count()) {
        const QSignalBlocker block(m_pMonitor1);
        m_pMonitor1->setCurrentIndex(index1);
        m_iMonitorInex1 = index1;
    }
    if (index2 >= 0 && index2 < m_pMonitor2->count()) {
        const QSignalBlocker block(m_pMonitor2);
        m_pMonitor2->setCurrentIndex(index2);
        m_iMonitorInex2 = index2;
    }
    PaintSwatches();
    UpdateRadioStates();
    UpdateData(FALSE);
}

void CDialogProjector::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // The file is written before the card makes its backup. The projection windows get nothing
    // from here; sending them the typed values is the work of OnApply.
    SaveSettings();
    m_card.BackupProjectorParameters();
    accept();
}

// --- Look and live settings ------------------------------------------------------------------

void CDialogProjector::PaintSwatches() {
    const std::pair<int, int> colours[] = {
        {kBkColour, m_projector_bk_color},   {kLineColour, m_projector_line_default_color},
        {kFillColour, m_clr_closed_contour}, {kRulerColour, m_clr_ruler},
        {kAirColour, m_clr_airArea},         {kGridColour, m_clr_grid}};
    for (const auto& [id, colour] : colours)
        if (CButtonST* button = Swatch(id))
            button->SetAllColors(static_cast<COLORREF>(colour));
}

void CDialogProjector::UpdateRadioStates() {
    // With a single projector there is nothing to choose between, so both radio buttons are off.
    m_pProjector1->setEnabled(DualSet());
    m_pProjector2->setEnabled(DualSet());
}

void CDialogProjector::OnColourButton(int id) {
    // The field is the dialog's own copy and stored is the record's. Both change at once, except
    // for the line colour, whose stored pointer stays null and which enters the record through
    // FieldsToRecord.
    int* field = nullptr;
    int* stored = nullptr;
    CProjectorSetting& s = m_ProjectorSetting;
    switch (id) {
        case kBkColour:
            field = &m_projector_bk_color, stored = &s.m_projector_bk_color;
            break;
        case kLineColour:
            field = &m_projector_line_default_color;
            break;  // reaches the file on save
        case kFillColour:
            field = &m_clr_closed_contour, stored = &s.m_clr_closed_contour;
            break;
        case kRulerColour:
            field = &m_clr_ruler, stored = &s.m_clr_ruler;
            break;
        case kAirColour:
            field = &m_clr_airArea, stored = &s.m_clr_airArea;
            break;
        case kGridColour:
            field = &m_clr_grid, stored = &s.m_clr_grid;
            break;
        default:
            return;
    }
    CColorDialog chooser(static_cast<COLORREF>(*field), CC_FULLOPEN | CC_RGBINIT, this);
    // A cancelled chooser leaves the fields, the record and the windows unchanged.
    if (chooser.DoModal() != IDOK)
        return;
    *field = static_cast<int>(chooser.GetColor());
    if (stored != nullptr)
        *stored = *field;
    PaintSwatches();
    const COLORREF colour = static_cast<COLORREF>(*field);
    // The new colour goes to both windows at once, projecting or not, without waiting for OnApply.
    for (int n : {1, 2}) {
        CDialogRealtimeDisplay* display = Display(n);
        if (display == nullptr)
            continue;
        switch (id) {
            case kBkColour:
                display->SetBackgroundColor(colour);
                break;
            case kLineColour:
                display->SetLineColor(colour);
                break;
            case kFillColour:
                display->SetFillColor(colour);
                break;
            case kRulerColour:
                // A newly chosen ruler colour goes to window 1 alone, as does the ruler switch in
                // OnRuler.
                if (n == 1)
                    display->SetRulerColor(colour);
                break;
            case kAirColour:
                display->SetZoneColor(colour);
                break;
            case kGridColour:
                display->SetGridColor(colour);
                break;
        }
    }
}

void CDialogProjector::OnFillClosed() {
    UpdateData(TRUE);
    for (int n : {1, 2})
        if (CDialogRealtimeDisplay* display = Display(n))
            display->SetFillClosed(m_bClosedContourInfill);
    // The record follows the check box at once, but the file changes only with the next save. The
    // other switches below work the same way.
    m_ProjectorSetting.m_bClosedContourInfill = m_bClosedContourInfill;
}

void CDialogProjector::OnRuler() {
    UpdateData(TRUE);
    // The ruler is switched in window 1 only, while the other switches address both windows.
    if (CDialogRealtimeDisplay* display = Display(1))
        display->SetShowRuler(m_bProjector_ruler);
    m_ProjectorSetting.m_bProjector_ruler = m_bProjector_ruler;
}

void CDialogProjector::OnAirArea() {
    UpdateData(TRUE);
    for (int n : {1, 2})
        if (CDialogRealtimeDisplay* display = Display(n))
            display->SetShowZones(m_bProjector_AirArea);
    m_ProjectorSetting.m_bProjector_AirArea = m_bProjector_AirArea;
}

void CDialogProjector::OnLayoutMode() {
    UpdateData(TRUE);
    // No window is told about this mode here; the field and the record are all that change.
    m_ProjectorSetting.m_bInProjectorLayoutMode = m_bInProjectorLayoutMode;
}

void CDialogProjector::OnShowNames() {
    UpdateData(TRUE);
    for (int n : {1, 2})
        if (CDialogRealtimeDisplay* display = Display(n))
            display->SetShowNames(m_bEnableProjectName != 0);
    m_ProjectorSetting.m_bEnableProjectName = m_bEnableProjectName;
}

void CDialogProjector::OnTextSize() {
    // A size that is refused stops here, so the windows and the record keep the last good one.
    if (!UpdateData(TRUE))
        return;
    for (int n : {1, 2})
        if (CDialogRealtimeDisplay* display = Display(n))
            display->SetNameSize(m_iTextSize);
    m_ProjectorSetting.m_iTextSize = m_iTextSize;
}

void CDialogProjector::OnShiftGrid(int id) {
    if (!UpdateData(TRUE))
        return;
    // The windows work in millimetres: a step of 0.5 inch becomes 12.7 mm, so the left button
    // passes dx = -12.7 and the up button dy = +12.7. The shift goes straight to the windows and
    // leaves the fields and the record alone.
    const double step = UnitToMm(m_dGrip_move_step);
    double dx = 0.0;
    double dy = 0.0;
    switch (id) {
        case kLeft:
            dx = -step;
            break;
        case kRight:
            dx = step;
            break;
        case kUp:
            dy = step;
            break;
        case kDown:
            dy = -step;
            break;
        default:
            return;
    }
    for (int n : {1, 2})
        if (CDialogRealtimeDisplay* display = Display(n))
            display->NudgeGrid(dx, dy);
}

void CDialogProjector::OnApply() {
    if (!UpdateData(TRUE))
        return;
    // Line width and grid are common to both windows. Colours and switches are not sent again,
    // because their own handlers pass them on as soon as they change.
    for (int n : {1, 2}) {
        CDialogRealtimeDisplay* display = Display(n);
        if (display == nullptr)
            continue;
        display->SetLineWidth(m_projector_line_width);
        display->SetGrid(UnitToMm(m_dProject_Grip_x_step), UnitToMm(m_dProject_Grip_y_step),
                         m_dProject_Grip_angle, m_bProject_Grip_x, m_bProject_Grip_y);
        display->SetGridLineWidth(m_iGridLineWidth);
    }
    // The offset fields belong to one projector, so just that window gets them. With two
    // projectors and type 1 it is window 2; with the dual option off it is window 1 whatever the
    // type says.
    if (CDialogRealtimeDisplay* target = Display(DualSet() && m_iDualProjectorType == 1 ? 2 : 1)) {
        target->SetOffsetX(UnitToMm(m_dProjector_offset_x));
        target->SetOffsetY(UnitToMm(m_dProjector_offset_y));
    }
    SaveSettings();
}

void CDialogProjector::ShowOffsetsOf(int projector) {
    // Replaces the shown offsets with the record's, so typed offsets that were neither applied nor
    // saved are lost. Callers follow with UpdateData(FALSE) to bring them to the screen.
    const CProjectorSetting& s = m_ProjectorSetting;
    m_dProjector_offset_x = ShownOffset(projector == 2 ? s.m_dProjector_offset_x_2 : s.m_dProjector_offset_x);
    m_dProjector_offset_y = ShownOffset(projector == 2 ? s.m_dProjector_offset_y_2 : s.m_dProjector_offset_y);
}

void CDialogProjector::OnDualProjector() {
    UpdateData(TRUE);
    UpdateRadioStates();
    // When the dual option is turned off, the offsets of projector 1 return even though the type
    // may still say 1.
    ShowOffsetsOf(DualSet() && m_iDualProjectorType == 1 ? 2 : 1);
    UpdateData(FALSE);
}

void CDialogProjector::OnProjectorChoice(int type) {
    // Taken before UpdateData, which reads the radio buttons. By then they already show the
    // clicked one, and the comparison below would find no change.
    const int before = m_iDualProjectorType;
    UpdateData(TRUE);
    m_iDualProjectorType = type;
    ShowOffsetsOf(type + 1);
    UpdateData(FALSE);
    // The blink shows which wall or table area the chosen projector covers, so it runs only for a
    // real change and a window that is projecting.
    if (type != before && WindowProjecting(type + 1))
        Blink(Display(type + 1));
}

void CDialogProjector::Blink(CDialogRealtimeDisplay* display) {
    // The steps run on the event loop, so the dialog stays responsive while the window blinks.
    QPointer<CDialogRealtimeDisplay> window(display);
    window->hide();
    // Together with the hide above this gives hidden, shown, hidden, shown at 0, 1, 2 and 3 steps
    // of m_nBlinkStep, so the window ends visible. With the dialog as context, Qt drops pending
    // steps if the dialog is destroyed.
    for (int step = 1; step <= 3; ++step)
        QTimer::singleShot(m_nBlinkStep * step, this, [window, step] {
            // QPointer turns null when the window is deleted before a step is due.
            if (window == nullptr)
                return;
            if (step == 2)
                window->hide();
            else
                window->show();
        });
}

void CDialogProjector::OnMonitorSelected(int projector, int index) {
    // A cleared combo reports -1, which must not replace the display number chosen before. A valid
    // choice changes only the field and takes effect when a projection next starts.
    if (index < 0)
        return;
    (projector == 1 ? m_iMonitorInex1 : m_iMonitorInex2) = index;
}

// --- Projection start and stop ---------------------------------------------------------------

bool CDialogProjector::WindowProjecting(int n) const {
    return n >= 1 && n <= 2 && m_bProjecting[n - 1] && Display(n) != nullptr;
}

// Gives a window the complete look before it starts. The offsets come as arguments in millimetres
// because the dialog's fields hold those of one projector only.
void CDialogProjector::PushSettings(CDialogRealtimeDisplay* display, double offsetX, double offsetY) {
    display->SetBackgroundColor(static_cast<COLORREF>(m_projector_bk_color));
    display->SetLineColor(static_cast<COLORREF>(m_projector_line_default_color));
    display->SetLineWidth(m_projector_line_width);
    display->SetFillClosed(m_bClosedContourInfill);
    display->SetShowNames(m_bEnableProjectName != 0);
    display->SetNameSize(m_iTextSize);
    display->SetFillColor(static_cast<COLORREF>(m_clr_closed_contour));
    display->SetRulerColor(static_cast<COLORREF>(m_clr_ruler));
    display->SetZoneColor(static_cast<COLORREF>(m_clr_airArea));
    display->SetShowRuler(m_bProjector_ruler);
    display->SetShowZones(m_bProjector_AirArea);
    display->SetGrid(UnitToMm(m_dProject_Grip_x_step), UnitToMm(m_dProject_Grip_y_step),
                     m_dProject_Grip_angle, m_bProject_Grip_x, m_bProject_Grip_y);
    display->SetGridLineWidth(m_iGridLineWidth);
    display->SetGridColor(static_cast<COLORREF>(m_clr_grid));
    display->SetOffsetX(offsetX);
    display->SetOffsetY(offsetY);
}

// Prepares window n on its chosen display and starts it. A false result means that nothing was
// started: the window, its display or a usable matrix is absent.
bool CDialogProjector::StartWindow(int n) {
    CDialogRealtimeDisplay* display = Display(n);
    const int monitor = n == 1 ? m_iMonitorInex1 : m_iMonitorInex2;
    const double* homography = n == 1 ? m_dHomographyData : m_dHomographyData_2;
    // A number outside the captured list counts as a missing display; a matrix of no numbers
    // would draw nothing sensible.
    if (display == nullptr || monitor < 0 || monitor >= static_cast<int>(m_vecDisplayModes.size()))
        return false;
    // A matrix with a value that is no number would map every point to nowhere; a zero matrix
    // (never calibrated) leaves the points unmapped, so that the calibration can start from it.
    if (!std::all_of(homography, homography + 9, [](double v) { return std::isfinite(v); })) {
        LogText(kTextBadHomography);
        return false;
    }
    m_rcProjector = m_vecDisplayModes[static_cast<std::size_t>(monitor)];
    display->SetTargetRect(m_rcProjector);
    // On a desktop of several X screens each display has its own coordinates: the window goes to
    // its display's screen as well as to its rectangle.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == m_vecDisplayDevices[static_cast<std::size_t>(monitor)] &&
            screen->geometry().topLeft() == m_rcProjector.topLeft())
            display->setScreen(screen);
    // The offsets are taken from the record, which keeps a pair for each projector. Offsets that
    // were typed but not yet applied or saved are therefore not used here.
    const CProjectorSetting& s = m_ProjectorSetting;
    PushSettings(display, n == 1 ? s.m_dProjector_offset_x : s.m_dProjector_offset_x_2,
                 n == 1 ? s.m_dProjector_offset_y : s.m_dProjector_offset_y_2);
    display->SetHomography(homography);
    // Screen, look and matrix are set before this call, so the window does not start with the
    // values of an earlier run.
    StartProjection(display, nullptr);
    m_bProjecting[n - 1] = true;
    (n == 1 ? g_bProjector1On : g_bProjector2On) = true;
    return true;
}

void CDialogProjector::SetProjection(bool on, bool quiet) {
    // Stopping always covers both windows and clears both the dialog's own flags and the global
    // ones, so it is also fit for cleaning up after a start that got halfway.
    if (!on) {
        for (int n : {1, 2})
            StopProjection(Display(n));
        m_bProjecting[0] = m_bProjecting[1] = false;
        g_bProjector1On = false;
        g_bProjector2On = false;
        return;
    }
    // Both flags are raised before it is known which windows start. The single-projector case
    // lowers the second again, and a failed start clears both through the stop call at the end.
    m_bProjecting[0] = m_bProjecting[1] = true;
    SetDisplayTopology(kTopologyExtend);
    const std::size_t displays = m_vecDisplayModes.size();
    bool started = false;
    // The projectors must leave one display for the operator: one projector needs at least two
    // displays, two projectors at least three. Two displays with the dual option on match neither
    // case and end in the message below.
    if (displays >= 2 && !DualSet()) {
        started = StartWindow(1);
        m_bProjecting[1] = false;
        g_bProjector2On = false;
    } else if (displays > 2 && DualSet()) {
        // If window 1 fails, window 2 is not tried. If window 2 fails, the stop call below also
        // ends window 1, so two projectors run together or not at all.
        started = StartWindow(1) && StartWindow(2);
    }
    if (started)
        return;
    // quiet suppresses this message and nothing else; the cleaning up is the same.
    if (!quiet)
        AfxMessageBox(GetLangText(kTextTooFewDisplays), MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    for (int n : {1, 2})
        if (CDialogRealtimeDisplay* display = Display(n)) {
            display->m_bRunning = 0;
            display->m_bIdle = 0;
        }
    // Calling itself with false stops whatever was started and brings all four flags back to
    // false.
    SetProjection(false, true);
    UpdateData(FALSE);
}

// --- Calibration -----------------------------------------------------------------------------

void CDialogProjector::EnableCalibrateButtons(bool enable) {
    EnableItem(kCalibrate, enable);
    EnableItem(kCancelCalibration, enable);
}

void CDialogProjector::OnLowerLeftCorner() {
    TakeAreaCorner(m_ptLowerLeft);
}

void CDialogProjector::OnUpperRightCorner() {
    TakeAreaCorner(m_ptUpperRight);
}

// The corner becomes where the machine stands, and the area between the two corners is shown.
void CDialogProjector::TakeAreaCorner(CPoint3D& corner) {
    // The position is refreshed before it is read, so the corner is where the machine stands now.
    m_card.UpdatePositions();
    const CPoint3D position = m_card.ReadMachinePosition();
    corner.m_dX = position.m_dX;
    corner.m_dY = position.m_dY;
    // Takes in the other typed values first; the UpdateData(FALSE) below would otherwise write
    // older field values over them.
    UpdateData(TRUE);
    // With corners at (100, 50) and (900, 650) mm the area is 800 by 600 with offsets 100 and 50.
    // The differences are signed: corners taken the wrong way round give a negative size.
    m_dProjectArea_x = ShownLength(m_ptUpperRight.m_dX - m_ptLowerLeft.m_dX);
    m_dProjectArea_y = ShownLength(m_ptUpperRight.m_dY - m_ptLowerLeft.m_dY);
    m_dProjectArea_x_offset = ShownLength(m_ptLowerLeft.m_dX);
    m_dProjectArea_y_offset = ShownLength(m_ptLowerLeft.m_dY);
    UpdateData(FALSE);
}

void CDialogProjector::OnGeneratePattern() {
    // The pattern belongs to one projector at a time. Window 2 is meant only when two projectors
    // are in use and the second is selected.
    const bool second = DualSet() && m_iDualProjectorType == 1;
    const int target = second ? 2 : 1;
    if (!WindowProjecting(target)) {
        AfxMessageBox(GetLangText(kTextNotProjecting));
        return;
    }
    if (!UpdateData(TRUE))
        return;
    // The area and the spacing are laid out in millimetres, the document's unit; the cross size
    // and the smallest spacing are millimetres too.
    double spacing = UnitToMm(m_dGridSize);
    projector::PatternLayout layout;
    // The spacing is handed in as a variable and shown again afterwards, also when the layout
    // fails, so the operator sees the value the layout worked with.
    const bool laidOut = projector::LayOutPattern(UnitToMm(m_dProjectArea_x), UnitToMm(m_dProjectArea_y),
                                                  UnitToMm(m_dProjectArea_x_offset),
                                                  UnitToMm(m_dProjectArea_y_offset), spacing, layout);
    m_dGridSize = ShownLength(spacing);
    UpdateData(FALSE);
    if (!laidOut) {
        AfxMessageBox(GetLangText(kTextAreaTooSmall));
        return;
    }
    CRuviRIDoc* doc = Document();
    if (doc == nullptr)
        return;
    // Projector 1's pattern empties the document; projector 2's is added to what is there. With
    // two projectors the first pattern must therefore be generated first, or generating it would
    // delete the second one's crosses.
    if (!second) {
        // The windows draw their pattern curves: they must let go of them before the document
        // deletes them.
        CSemaphoreLock lock(&g_csPageData);
        // Both windows drop their curves, since both may hold pointers into the document that is
        // about to be emptied.
        for (int n : {1, 2})
            if (CDialogRealtimeDisplay* window = Display(n))
                window->m_arrMarkers.clear();
    }
    if (!second)
        doc->DeleteContents();
    // The projection windows' drawing threads walk the curve list under this lock: the crosses
    // are added under it, or a growing list could move under them.
    CSemaphoreLock lock(&g_csPageData);
    // Marks where the new curves begin. The loop at the end starts here, so curves that were in
    // the document before are neither renumbered nor taken as markers.
    const INT_PTR first = doc->m_arrCurves.GetSize();
    for (const projector::CrossPlace& place : layout.crosses) {
        std::vector<CCompoundCurve*> strokes;
        for (const auto& stroke : projector::CrossStrokes(place)) {
            std::vector<CEntity*> line{new CLine(stroke[0], stroke[1], stroke[2], stroke[3])};
            // A stroke that the document does not accept comes back as null and is left out of the
            // cross.
            if (CCompoundCurve* curve = doc->AddCompoundCurve(std::move(line), -1, 0.0, false, 0.0))
                strokes.push_back(curve);
        }
        for (CCompoundCurve* curve : strokes) {
            // Each stroke carries the box of the whole cross instead of its own: a cross placed at
            // (100, 50) spans 100 to 100 + kCrossSize in x and 50 to 50 + kCrossSize in y.
            curve->m_boxOriginal.Set(place.x, place.x + projector::kCrossSize, place.y,
                                     place.y + projector::kCrossSize, 0.0, 0.0);
            // Each stroke lists the indices of the cross's other strokes but not its own. For
            // strokes 10 and 11, stroke 10 lists 11 and stroke 11 lists 10.
            curve->m_aiBoxLock.RemoveAll();
            for (CCompoundCurve* other : strokes)
                if (other != curve)
                    curve->m_aiBoxLock.Add(other->m_iIndex);
        }
    }
    CDialogRealtimeDisplay* display = Display(target);
    // The window owns its dots, so they are deleted before the list is cleared. The markers are
    // curves of the document and are merely forgotten.
    for (CDot* dot : display->m_arrPoints1)
        delete dot;
    display->m_arrPoints1.clear();
    display->m_arrMarkers.clear();
    for (INT_PTR i = first; i < doc->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = doc->m_arrCurves[i];
        // The index is set to the curve's place in the document's array.
        curve->m_iIndex = static_cast<int>(i);
        curve->m_pDoc = doc;
        const CBox3D box = curve->GetBoundingRect(true);
        curve->TestClosed();
        // One centre and one marker are added for each stroke, so entry i of both lists is the
        // same stroke. The centre keeps the place where the stroke will be cut; a box from 100 to
        // 110 in x and at 50 in y gives (105, 50).
        display->m_arrPoints1.push_back(
            new CDot((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0, 0.0));
        display->m_arrMarkers.push_back(curve);
    }
}

void CDialogProjector::OnCutPattern() {
    // With two projectors both windows must be running, since both patterns are cut and calibrated
    // together.
    if (!WindowProjecting(1) || (DualSet() && !WindowProjecting(2))) {
        AfxMessageBox(GetLangText(kTextNotProjecting));
        return;
    }
    int target = 1;
    if (DualSet()) {
        // With two projectors both patterns must exist before cutting; a missing one ends the call
        // without a message.
        if (Display(1)->m_arrPoints1.empty())
            return;
        target = 2;
    }
    if (Display(target)->m_arrPoints1.empty())
        return;
    if (AfxMessageBox(GetLangText(kTextConfirmCut), MB_YESNO) != IDYES)
        return;
    hide();
    CRuviRIDoc* doc = Document();
    if (doc == nullptr)
        return;
    // An earlier prompt is released and its pointer cleared at once, because deleteLater destroys
    // it only when the event loop gets to it.
    if (doc->m_pCalibrationPrompt != nullptr) {
        doc->m_pCalibrationPrompt->deleteLater();
        doc->m_pCalibrationPrompt = nullptr;
    }
    const ProjectorDialogHooks& hooks = GetProjectorDialogHooks();
    // Without an installed hook there is no prompt to create, and a log entry is all that happens.
    if (!hooks.createCalibrationPrompt) {
        LogText(kTextNoPrompt);
        return;
    }
    QObject* prompt = hooks.createCalibrationPrompt(DualSet());
    doc->m_pCalibrationPrompt = prompt;
    // The comparison matters because an older prompt may be destroyed after a new one has been
    // stored; its signal must not clear the new pointer.
    if (prompt != nullptr)
        connect(prompt, &QObject::destroyed, [doc, prompt] {
            if (doc->m_pCalibrationPrompt == prompt)
                doc->m_pCalibrationPrompt = nullptr;
        });
}

void CDialogProjector::EndCalibrationCut() {
    if (CRuviRIDoc* doc = Document(); doc != nullptr && doc->m_pCalibrationPrompt != nullptr) {
        // Later, not now: the prompt calls this from its own button.
        doc->m_pCalibrationPrompt->deleteLater();
        doc->m_pCalibrationPrompt = nullptr;
    }
    // The pattern is cut now, so calibrating or cancelling becomes possible.
    EnableCalibrateButtons(true);
}

// Fits the matrix of window n from pairs of points: the centre of each stroke when it was
// generated, which is where it was cut, and its centre now, after the operator has moved the drawn
// crosses onto the cut ones. A false result leaves the matrix as it was.
bool CDialogProjector::CalibrateWindow(int n, CRuviRIDoc* doc) {
    CDialogRealtimeDisplay* display = Display(n);
    if (doc == nullptr || display == nullptr) {
        AfxMessageBox("FAIL");
        EnableCalibrateButtons(false);
        return false;
    }
    // Dots from an earlier attempt are owned by the window and must be freed, or they would be
    // paired with this attempt's strokes.
    for (CDot* dot : display->m_arrPoints2)
        delete dot;
    display->m_arrPoints2.clear();
    // Only curves still in the document count: a deleted one must not be read.
    for (CCompoundCurve* curve : display->m_arrMarkers) {
        bool present = false;
        for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize() && !present; ++i)
            present = doc->m_arrCurves[i] == curve;
        if (!present)
            continue;
        const CBox3D box = curve->GetBoundingRect(true);
        display->m_arrPoints2.push_back(
            new CDot((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0, 0.0));
    }
    // The pairs are matched by index, which holds only if no stroke has gone. With 48 strokes
    // generated and one deleted, 47 stand against 48 and the rest would be matched wrongly.
    if (display->m_arrPoints2.size() != display->m_arrPoints1.size()) {
        AfxMessageBox("FAIL");
        EnableCalibrateButtons(false);
        return false;
    }
    // Two empty lists pass the size check above, so an absent pattern needs a test of its own.
    if (display->m_arrPoints1.empty()) {
        AfxMessageBox("FAIL");
        return false;
    }
    std::vector<projector::PlanePoint> cut;
    std::vector<projector::PlanePoint> drawn;
    // The window draws a table point at its homography's image plus the overall offset, and it
    // keeps adding the offset after the calibration: the fit takes where the homography alone
    // sends each moved cross, so that the offset is counted once whatever it is.
    const projection::DisplaySettings settings = display->Settings();
    // The current matrix turns the moved centre into the display position that hits the cut
    // stroke. Pairing that position with the cut centre gives the fit what it needs: table points
    // in, display points out.
    for (std::size_t i = 0; i < display->m_arrPoints1.size(); ++i) {
        cut.push_back({display->m_arrPoints1[i]->m_dX, display->m_arrPoints1[i]->m_dY});
        double x = display->m_arrPoints2[i]->m_dX;
        double y = display->m_arrPoints2[i]->m_dY;
        projection::MapThroughHomography(settings, x, y);
        drawn.push_back({x, y});
    }
    std::array<double, 9> fitted{};
    // When no matrix can be fitted, fields, window and files keep the previous one.
    if (!projector::FitHomography(cut, drawn, fitted)) {
        AfxMessageBox("FAIL");
        EnableCalibrateButtons(false);
        return false;
    }
    // The matrix has to be in the fields before SaveSettings, which copies the fields into the
    // record.
    std::copy(fitted.begin(), fitted.end(), n == 1 ? m_dHomographyData : m_dHomographyData_2);
    display->SetHomography(fitted.data());
    SaveSettings();
    SaveSettingsBackup();
    // The drawing threads read the markers, so they are cleared under the lock. The emptied lists
    // also end this pattern: OnCutPattern and another calibration need a newly generated one.
    CSemaphoreLock lock(&g_csPageData);
    for (CDot* dot : display->m_arrPoints1)
        delete dot;
    display->m_arrPoints1.clear();
    display->m_arrMarkers.clear();
    return true;
}

void CDialogProjector::OnCalibrate() {
    // The fit uses the settings of running windows, so each projector in use must be projecting.
    if (!WindowProjecting(1) || (DualSet() && !WindowProjecting(2))) {
        AfxMessageBox(GetLangText(kTextNotProjecting));
        EnableCalibrateButtons(false);
        return;
    }
    if (AfxMessageBox(GetLangText(kTextConfirmCalibration), MB_YESNO) != IDYES)
        return;
    // The fields go into the record with the new matrices: take the controls' values first.
    UpdateData(TRUE);
    CRuviRIDoc* doc = Document();
    // The windows are calibrated one after the other and each success is saved at once. If window
    // 2 fails, the new matrix of window 1 stays in force.
    for (int n = 1; n <= (DualSet() ? 2 : 1); ++n)
        if (!CalibrateWindow(n, doc))
            return;
    if (DualSet())
        UpdateRadioStates();
    EnableCalibrateButtons(false);
}

// Gives up the pattern without touching the matrix. The curves themselves remain in the document.
void CDialogProjector::OnCancelCalibration() {
    CRuviRIDoc* doc = Document();
    for (int n = 1; n <= (DualSet() ? 2 : 1); ++n) {
        CDialogRealtimeDisplay* display = Display(n);
        if (doc == nullptr || display == nullptr)
            continue;
        // Taken anew for each window and released at the end of its turn; the drawing threads must
        // not read the markers while they are cleared.
        CSemaphoreLock lock(&g_csPageData);
        // Both dot lists own their dots, so they are deleted, while the markers below point to the
        // document's curves and are only dropped.
        for (auto* list : {&display->m_arrPoints1, &display->m_arrPoints2}) {
            for (CDot* dot : *list)
                delete dot;
            list->clear();
        }
        display->m_arrMarkers.clear();
    }
    EnableCalibrateButtons(false);
    if (DualSet())
        UpdateRadioStates();
}

namespace ruviri {

// The caller keeps the dialog in slot between calls, so a second call for the same card shows the
// same dialog again with the values it had.
bool ShowProjectorDialog(CDialogProjector*& slot, CNewMotionCard& card) {
    // Kept, the dialog would go on working on the card it was made with, which may end first.
    if (slot != nullptr && &slot->Card() != &card) {
        // The destructor also stops a projection that the old dialog still runs.
        delete slot;
        slot = nullptr;
    }
    if (slot == nullptr) {
        slot = new CDialogProjector(nullptr, card);
        // The dialog is shown without DoModal, so its initialisation is called by hand, once after
        // creation. Showing it again does not read the settings file anew.
        slot->OnInitDialog();
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    // 2036 is the dual projector check box. It is locked while a window projects, because
    // SetProjection decides at the start how many windows run.
    slot->EnableItem(2036, !slot->m_bProjecting[0] && !slot->m_bProjecting[1]);
    return true;
}

}  // namespace ruviri
