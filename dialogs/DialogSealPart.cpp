/*
 * Runs the window in which a round or rectangular seal part is dimensioned and put into the job.
 * The part lives in two records: m_para holds lengths in millimetres, m_values holds them in the
 * unit the edits show. Data goes from the parameter file or a given record into m_values, through
 * the edits, back into m_para and the file, and then to a generator that makes the curves. Two
 * field tables drive the conversion, the exchange and the placing of the edits. The record must be
 * saved before curves are made, since a copy of m_para is stamped on them.
 */
#include "dialogs/DialogSealPart.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/layout/SealPartGenerator.h"
#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "base/ProgramFolder.h"
#include "base/SemaphoreLock.h"
#include "dialogs/DialogSealPartCostInfo.h"
#include "dialogs/DialogSealPartLib.h"
#include "dialogs/DlgAdd2LibNameSelectiopn.h"
#include "dialogs/DlgSealAddBridgeInfo.h"
#include "dialogs/DlgSealConnection.h"
#include "dialogs/DlgSealPartInfoOutput.h"
#include "dialogs/SealPartLibrary.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/SealPartParaFile.h"
#include "platform/mfc/MessageBox.h"

namespace {

// The kind decides how a field travels between the records: a Length is converted between
// millimetres and the shown unit, while a Count and an Angle are copied unchanged.
enum class Kind { Length, Count, Angle };

// One dimension edit: its record value, what it holds, its label with the template text and the
// language line (0: the template text stays), the unit suffix of the label, and the letter the
// dimension drawing shows beside it.
struct DimensionField {
    int edit;
    // Holds the member for Length and Angle fields and is null for a Count, so the kind must be
    // tested before this pointer is used.
    double CSealPartPara::*length;
    // Set for Count fields and null for the other kinds.
    int CSealPartPara::*count;
    Kind kind;
    int label;
    const char* templateText;
    int text;
    const char* suffix;
};

// The order of the entries is the order of the rows on the drawing, so moving an entry moves its
// edit away from the letter printed for it. The sixth entry, the angle, stands at 34 + 5 * 50 =
// 284.
constexpr DimensionField kRoundFields[] = {
    {1387, &CSealPartPara::m_circle_diameter_1, nullptr, Kind::Length, 1750, "直径", 538, ""},
    {1389, &CSealPartPara::m_circle_diameter_3, nullptr, Kind::Length, 1752, "直径", 538, ""},
    {1388, &CSealPartPara::m_circle_diameter_2, nullptr, Kind::Length, 1751, "直径 ", 538, ""},
    {1385, &CSealPartPara::m_circle_diameter, nullptr, Kind::Length, 1748, "直径", 538, ""},
    {1386, nullptr, &CSealPartPara::m_circle_count, Kind::Count, 1749, "数量", 539, ""},
    {1384, &CSealPartPara::m_circle_angle, nullptr, Kind::Angle, 1747, "角度", 537, ""},
    {1383, &CSealPartPara::m_circle_gap, nullptr, Kind::Length, 1753, "加工间距", 541, ""},
    {1390, nullptr, &CSealPartPara::m_circle_totalNum_x, Kind::Count, 1754, "加工数量(x)", 539, "(x)"},
    {1391, nullptr, &CSealPartPara::m_circle_totalNum_y, Kind::Count, 1755, "加工数量(y)", 539, "(y)"},
};

// Fifteen rows share the height of the drawing, hence the smaller step: the last one stands at 10
// + 14 * 33 = 472. The entry with text 0 gets a fixed label in SetTexts.
constexpr DimensionField kRectFields[] = {
    {1392, &CSealPartPara::m_rect_length_distance_3, nullptr, Kind::Length, 1769, "距离", 540, ""},
    {1402, &CSealPartPara::m_rect_width_distance_3, nullptr, Kind::Length, 1759, "距离", 540, ""},
    {1398, &CSealPartPara::m_rect_length_distance_4, nullptr, Kind::Length, 1763, "距离", 540, ""},
    {1396, &CSealPartPara::m_rect_width_distance_4, nullptr, Kind::Length, 1764, "距离", 540, ""},
    {1395, &CSealPartPara::m_rect_length_distance_1, nullptr, Kind::Length, 1768, "距离", 540, ""},
    {1393, &CSealPartPara::m_rect_length_distance_2, nullptr, Kind::Length, 1767, "距离", 540, ""},
    {1406, nullptr, &CSealPartPara::m_rect_length_count, Kind::Count, 1765, "数量", 539, ""},
    {1394, &CSealPartPara::m_rect_width_distance_1, nullptr, Kind::Length, 1756, "距离", 540, ""},
    {1399, &CSealPartPara::m_rect_width_distance_2, nullptr, Kind::Length, 1757, "距离", 540, ""},
    {1401, nullptr, &CSealPartPara::m_rect_width_count, Kind::Count, 1758, "数量", 539, ""},
    {1407, &CSealPartPara::m_rect_diameter, nullptr, Kind::Length, 1766, "直径 ", 538, ""},
    {1408, &CSealPartPara::m_dInnerRoundRadius, nullptr, Kind::Length, 1770, "内圆角半径", 1487, ""},
    {1403, &CSealPartPara::m_rect_gap, nullptr, Kind::Length, 1760, "加工间距", 0, ""},
    {1404, nullptr, &CSealPartPara::m_rect_totalNum_x, Kind::Count, 1761, "加工数量(x)", 539, "(x)"},
    {1405, nullptr, &CSealPartPara::m_rect_totalNum_y, Kind::Count, 1762, "加工数量(y)", 539, "(y)"},
};

// Where the fields stand over the dimension drawings (the drawings print each field's letter
// just left of its label): the label's left edge, the edit's left edge, the first row and the
// row step.
constexpr int kLabelX = 560;
// The labels end 4 pixels before this edge, which leaves them 690 - 560 - 4 = 126 pixels.
constexpr int kEditX = 690;
constexpr int kEditWidth = 92;
constexpr int kFieldHeight = 24;
constexpr int kRoundTop = 34;
constexpr int kRoundStep = 50;
constexpr int kRectTop = 10;
constexpr int kRectStep = 33;

// A button press counts a change above these; Enter counts any change.
constexpr double kAngleClickChange = 0.1;
// Compared with values as the edits show them, so its physical size depends on the unit in use.
constexpr double kRectClickChange = 0.001;

// The dimension drawing shipped with the program data.
QPixmap DimensionBitmap(int id) {
    const QString path =
        QString::fromStdString(ruviri::ProgramFolder()) + QString("/SealPart/%1.png").arg(id);
    // A missing drawing gives a null pixmap: the picture label stays white and the edits on it can
    // still be used.
    return QFile::exists(path) ? QPixmap(path) : QPixmap();
}

// Going from 60 to 60.05 degrees is below the click limit of 0.1 and is ignored on a button press,
// but it counts when Enter is pressed, because Enter compares exactly.
bool Changed(double before, double after, bool enter, double click) {
    return enter ? before != after : std::fabs(before - after) > click;
}

// One direction of the rectangular part's holes: the pitch follows the count, or the count the
// pitch (within the span between the two edge distances). Nothing changes for a pitch that is
// not positive or a count below 2.
bool RecomputeHoleRow(double& pitch, int& count, double span, bool pitchChanged, bool otherChanged) {
    // The pitch has priority when both it and the count were edited. With a span of 100 and a
    // pitch of 30, 100 / 30 + 1 is 4.33, so the count becomes 4 and the pitch is widened to 33.33
    // to fill the span evenly.
    if (pitchChanged) {
        // Written as a negated comparison so that a pitch that is not a number is refused as well
        // as zero and negative ones.
        if (!(pitch > 0.0) || !std::isfinite(span))
            return false;
        const double exact = span / pitch + 1.0;
        // Below 2 there is no gap to divide the span by, which also covers a negative span. The
        // upper limit keeps the conversion to int within range.
        if (!(exact >= 2.0) || exact > 1.0e6)
            return false;
        // Truncation rounds the count down, so the recomputed pitch comes out no smaller than the
        // one entered, apart from floating-point rounding.
        count = static_cast<int>(exact);
        pitch = span / (count - 1);
        return true;
    }
    // Here the count stays and the pitch follows: 5 holes over a span of 100 give 100 / 4 = 25.
    if (otherChanged) {
        // A count of 1 would divide by zero in the next step.
        if (count < 2 || !std::isfinite(span))
            return false;
        pitch = span / (count - 1);
        return true;
    }
    return false;
}

}  // namespace

// The counter is static because a dialog object lasts for one part while the numbers must go on
// across dialogs. It is returned by reference so that a new job can set it back to 0.
int& CDialogSealPart::SealPartCounter() {
    static int counter = 0;
    return counter;
}

// The controls are made first, but they stay unfilled here: the loaded values reach them in
// OnInitDialog.
CDialogSealPart::CDialogSealPart(QWidget* parent, CNewMotionCard& card)
    : CSettingsDialog(kTemplate, parent), m_card(card) {
    BuildLayout();
    LoadSealPartPara();
}

// Opens an existing part for modification. The record comes from the caller instead of the
// parameter file, and the card's present material thickness replaces the one stored in it.
CDialogSealPart::CDialogSealPart(const CSealPartPara& para, QWidget* parent, CNewMotionCard& card)
    : CSettingsDialog(kTemplate, parent), m_card(card), m_para(para), m_bModifyMode(true) {
    BuildLayout();
    m_para.m_material_thickness = m_card.m_Para.m_dMaterialThickness;
    // The whole record is copied first, so counts and angles are already right; the loop then
    // overwrites just the lengths with their converted values.
    m_values = m_para;
    for (const DimensionField* table : {kRoundFields, kRectFields}) {
        // The arrays have become plain pointers in the loop's list, so their length has to be
        // chosen again by comparing the pointer. A third table would need its own case here and in
        // the other loops of this form.
        const int n = table == kRoundFields ? std::size(kRoundFields) : std::size(kRectFields);
        for (int i = 0; i < n; ++i)
            if (table[i].kind == Kind::Length)
                m_values.*table[i].length = MmToUnit(m_para.*table[i].length);
    }
    m_name = m_para.m_name;
    m_iSealPartShape = m_para.m_iSealPartShape;
    m_circle_division = m_para.m_circle_division ? 1 : 0;
    m_bAddBridge = m_para.m_bAddBridge ? 1 : 0;
}

// The two option windows were given the address of m_para, so they are deleted here while that
// member still exists. Left to the parent's clean-up of its children, they would outlive it.
CDialogSealPart::~CDialogSealPart() {
    StopPreviewTimer();
    delete m_pConnection;
    delete m_pBridge;
    DeleteRemovedCurves();
}

// Makes the controls with their template texts and connects them. It fills in no part values, and
// the timer it makes does not run yet.
void CDialogSealPart::BuildLayout() {
    setWindowTitle(QString::fromUtf8("密封件快速设计模块"));
    auto* top = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    QGroupBox* shapeGroup = AddGroup(1859, QString::fromUtf8("密封件形状"));
    auto* shapeRow = new QHBoxLayout(shapeGroup);
    auto* shapes = new QButtonGroup(this);
    QRadioButton* round = AddRadio(kRoundRadio, QString::fromUtf8("圆形"), shapes);
    QRadioButton* rect = AddRadio(kRectRadio, QString::fromUtf8("矩形"), shapes);
    shapeRow->addWidget(round);
    shapeRow->addWidget(rect);
    connect(round, &QRadioButton::clicked, this, [this] { OnRoundShape(); });
    connect(rect, &QRadioButton::clicked, this, [this] { OnRectShape(); });
    head->addWidget(shapeGroup);
    QGroupBox* nameGroup = AddGroup(1864, QString::fromUtf8("密封件名称"));
    auto* nameRow = new QHBoxLayout(nameGroup);
    QLineEdit* name = AddEdit(kNameEdit);
    name->setMinimumWidth(260);
    nameRow->addWidget(name);
    QPushButton* library = AddButton(kLibraryButton, QString::fromUtf8("数据库..."));
    connect(library, &QPushButton::clicked, this, [this] { OnDatabase(); });
    nameRow->addWidget(library);
    head->addWidget(nameGroup, 1);
    top->addLayout(head);

    auto* middle = new QHBoxLayout;
    QGroupBox* dimensions = AddGroup(1860, QString::fromUtf8("参数化快速设计(单位：长度:毫米   角度：度数)"));
    auto* dimensionBox = new QVBoxLayout(dimensions);
    m_pPicture = AddLabel(kPicture, QString());
    m_pPicture->setFixedSize(kBitmapWidth, kBitmapHeight);
    m_pPicture->setStyleSheet("background: white;");
    dimensionBox->addWidget(m_pPicture);
    // The fields become children of the picture label, so the label has to exist by now.
    PlaceDimensionFields();
    middle->addWidget(dimensions);

    auto* side = new QVBoxLayout;
    const struct {
        int group;
        const char* title;
        int statics;
    } previews[] = {{1861, "阵列预览", kArrayPreview}, {1862, "单个预览", kSinglePreview}};
    for (const auto& preview : previews) {
        QGroupBox* group = AddGroup(preview.group, QString::fromUtf8(preview.title));
        auto* box = new QVBoxLayout(group);
        QLabel* picture = AddLabel(preview.statics, preview.statics == kArrayPreview ? "overall" : "single");
        picture->setFixedSize(kPreviewWidth, kPreviewHeight);
        box->addWidget(picture);
        side->addWidget(group);
    }
    QGroupBox* costGroup = AddGroup(1863, QString::fromUtf8("成本核算"));
    auto* costBox = new QVBoxLayout(costGroup);
    QLabel* cost = AddLabel(kCostLabel, QString());
    cost->setMinimumHeight(56);
    costBox->addWidget(cost);
    QPushButton* details = AddButton(kCostButton, QString::fromUtf8("详细信息..."));
    connect(details, &QPushButton::clicked, this, [this] { OnCostDetails(); });
    costBox->addWidget(details);
    side->addWidget(costGroup);
    side->addStretch(1);
    middle->addLayout(side);
    top->addLayout(middle);

    auto* options = new QHBoxLayout;
    QCheckBox* division = AddCheck(kDivisionCheck, "divide into several parts");
    connect(division, &QCheckBox::clicked, this, [this] { OnDivision(); });
    QCheckBox* bridge = AddCheck(kBridgeCheck, "Add_bridge");
    connect(bridge, &QCheckBox::clicked, this, [this] { OnAddBridge(); });
    QPushButton* info = AddButton(kOptionButton, "info...");
    connect(info, &QPushButton::clicked, this, [this] { OnOptionInfo(); });
    QLabel* unit = AddLabel(-1, "mminch");
    options->addWidget(division);
    options->addWidget(bridge);
    options->addWidget(info);
    options->addStretch(1);
    options->addWidget(unit);
    top->addLayout(options);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const struct {
        int id;
        const char* text;
        // A member function pointer per row lets one loop connect the whole button row.
        void (CDialogSealPart::*handler)();
    } rows[] = {
        {kNewButton, "新建", &CDialogSealPart::OnNew},
        {kAddButton, "增加", &CDialogSealPart::OnAdd},
        {kModifyButton, "修改", &CDialogSealPart::OnModify},
        {kStoreButton, "添加到数据库", &CDialogSealPart::OnAddToDatabase},
        {kPrintButton, "打印输出", &CDialogSealPart::OnPrintInfo},
        {kCuttingParametersButton, "切割参数", &CDialogSealPart::OnCuttingParameters},
    };
    for (const auto& row : rows) {
        QPushButton* button = AddButton(row.id, QString::fromUtf8(row.text));
        // The lambda runs long after the local table is gone, so it keeps its own copy of the
        // pointer and not a reference to the row.
        const auto handler = row.handler;
        connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        buttons->addWidget(button);
    }
    // Hidden in the template: the path parameters of the part are set in the layer window.
    GetDlgItem(kCuttingParametersButton)->hide();
    QPushButton* cancel = AddButton(IDCANCEL, QString::fromUtf8("取消"));
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    // The window takes the size its layout asks for and cannot be resized by hand, which suits the
    // fixed pixel positions of the dimension fields.
    top->setSizeConstraint(QLayout::SetFixedSize);

    for (const DimensionField& field : kRoundFields)
        SetFieldLabel(field.edit, field.label);
    for (const DimensionField& field : kRectFields)
        SetFieldLabel(field.edit, field.label);

    // Starting is left to OnInitDialog, so a dialog object that is used without being shown, as in
    // PlaceSealPartFromCode, runs no previews.
    m_pPreviewTimer = new QTimer(this);
    m_pPreviewTimer->setInterval(100);
    connect(m_pPreviewTimer, &QTimer::timeout, this, [this] { OnTimer(1); });
}

// Both field sets are made on the same area of the picture and overlap. ShowRoundSealControls and
// ShowRectSealControls hide one set and show the other.
void CDialogSealPart::PlaceDimensionFields() {
    auto place = [this](const DimensionField* table, int count, int topY, int step) {
        for (int i = 0; i < count; ++i) {
            const DimensionField& field = table[i];
            auto* label = new QLabel(QString::fromUtf8(field.templateText), m_pPicture);
            label->setObjectName(ControlName(field.label));
            // Positions are relative to the picture, the label's parent, so the rows stay on the
            // printed letters wherever the layout puts the picture.
            label->setGeometry(kLabelX, topY + i * step, kEditX - kLabelX - 4, kFieldHeight);
            label->setStyleSheet("background: transparent;");
            auto* edit = new QLineEdit(m_pPicture);
            edit->setObjectName(ControlName(field.edit));
            edit->setGeometry(kEditX, topY + i * step, kEditWidth, kFieldHeight);
        }
    };
    place(kRoundFields, std::size(kRoundFields), kRoundTop, kRoundStep);
    place(kRectFields, std::size(kRectFields), kRectTop, kRectStep);
}

// A document set through SetDocument takes priority over the one that belongs to the card. The
// result can be null, so code that uses it directly has to test it first.
CRuviRIDoc* CDialogSealPart::Document() const {
    if (m_pDocument != nullptr)
        return m_pDocument;
    return DocumentOfCard(m_card);
}

// Starts a new part from the values stored last. The thickness in the file is overridden by the
// card's, and the lengths are converted once into m_values for the edits.
void CDialogSealPart::LoadSealPartPara() {
    // A foreign file gives the defaults; the loader tells the operator and keeps the file as found.
    LoadSealPartParaOrDefaults(m_para, SealPartParaPath());
    m_para.m_material_thickness = m_card.m_Para.m_dMaterialThickness;
    m_values = m_para;
    for (const DimensionField& field : kRoundFields)
        if (field.kind == Kind::Length)
            m_values.*field.length = MmToUnit(m_para.*field.length);
    for (const DimensionField& field : kRectFields)
        if (field.kind == Kind::Length)
            m_values.*field.length = MmToUnit(m_para.*field.length);
    m_name = m_para.m_name;
    m_iSealPartShape = m_para.m_iSealPartShape;
    m_circle_division = m_para.m_circle_division ? 1 : 0;
    m_bAddBridge = m_para.m_bAddBridge ? 1 : 0;
}

// Runs in both directions: m_bSaveAndValidate true reads the controls into the members, false
// writes the members out. Lengths pass unconverted, because m_values already holds them in the
// shown unit.
void CDialogSealPart::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, kNameEdit, m_name);
    auto* round = qobject_cast<QRadioButton*>(GetDlgItem(kRoundRadio));
    auto* rect = qobject_cast<QRadioButton*>(GetDlgItem(kRectRadio));
    if (dx.m_bSaveAndValidate) {
        // With neither button checked the shape becomes -1. ApplyShapeLayout then shows the round
        // layout, and UpdateDependentValues leaves the values alone.
        m_iSealPartShape = rect->isChecked() ? 1 : round->isChecked() ? 0 : -1;
    } else {
        round->setChecked(m_iSealPartShape == 0);
        rect->setChecked(m_iSealPartShape == 1);
    }
    DDX_Check(dx, kDivisionCheck, m_circle_division);
    DDX_Check(dx, kBridgeCheck, m_bAddBridge);
    // Both tables are exchanged whatever the shape, so the values of the hidden shape survive a
    // switch to the other one and back.
    for (const DimensionField* table : {kRoundFields, kRectFields}) {
        const int n = table == kRoundFields ? std::size(kRoundFields) : std::size(kRectFields);
        for (int i = 0; i < n; ++i) {
            if (table[i].kind == Kind::Count)
                DDX_Text(dx, table[i].edit, m_values.*table[i].count);
            else
                DDX_Text(dx, table[i].edit, m_values.*table[i].length);
            // A recomputed angle has many digits: the edit shows where they begin.
            if (!dx.m_bSaveAndValidate)
                if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(table[i].edit)))
                    edit->setCursorPosition(0);
        }
    }
}

// Tries to parse the number edits before anything is stored, so half-typed text ends the call with
// the members unchanged. This matters because it runs on ordinary clicks and key presses, in the
// middle of an entry.
bool CDialogSealPart::ExchangeQuietly() {
    for (const DimensionField* table : {kRoundFields, kRectFields}) {
        const int n = table == kRoundFields ? std::size(kRoundFields) : std::size(kRectFields);
        for (int i = 0; i < n; ++i) {
            // Hidden edits are tested too, so unreadable text left in the other shape's fields
            // also makes the call return false.
            auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(table[i].edit));
            double d = 0.0;
            int k = 0;
            if (edit != nullptr &&
                !(table[i].kind == Kind::Count ? ParseInt(edit->text(), k) : ParseDouble(edit->text(), d)))
                return false;
        }
    }
    return UpdateData(TRUE) != FALSE;
}

// Brings m_para up to date with the edits and is the reverse of the conversion in
// LoadSealPartPara. It writes no file, and it leaves the material thickness as it is, since no
// edit here holds it.
bool CDialogSealPart::TakeSealPartPara() {
    if (!UpdateData(TRUE))
        return false;
    m_para.m_name = m_name;
    m_para.m_iSealPartShape = m_iSealPartShape;
    for (const DimensionField* table : {kRoundFields, kRectFields}) {
        const int n = table == kRoundFields ? std::size(kRoundFields) : std::size(kRectFields);
        for (int i = 0; i < n; ++i) {
            const DimensionField& field = table[i];
            // The kind has to be tested before a member pointer is followed: a Count has a null
            // length pointer, and the other two kinds have a null count pointer.
            if (field.kind == Kind::Count)
                m_para.*field.count = m_values.*field.count;
            else if (field.kind == Kind::Angle)
                m_para.*field.length = m_values.*field.length;
            else
                m_para.*field.length = UnitToMm(m_values.*field.length);
        }
    }
    m_para.m_circle_division = m_circle_division != 0;
    m_para.m_bAddBridge = m_bAddBridge != 0;
    return true;
}

// True means that m_para, the file and the card agree. The handlers that create curves go on only
// after that.
bool CDialogSealPart::SaveSealPartPara() {
    if (!TakeSealPartPara())
        return false;
    // A failed write was told by the file layer; the record in memory keeps the values and the
    // caller stops there.
    if (!::SaveSealPartPara(m_para, SealPartParaPath()))
        return false;
    // Reached only after a successful write, so a failed save leaves the card's thickness as it
    // was.
    m_card.m_Para.m_dMaterialThickness = m_para.m_material_thickness;
    return true;
}

// Takes lengths in millimetres and fills m_values without the edits. In m_para it sets the
// thickness alone; the other dimensions there keep what was loaded.
void CDialogSealPart::SetRoundSealParameters(double d1, double d2, double d3, int n, double d, double t) {
    m_values.m_circle_diameter_1 = MmToUnit(d1);
    m_values.m_circle_diameter_2 = MmToUnit(d2);
    m_values.m_circle_diameter_3 = MmToUnit(d3);
    m_values.m_circle_diameter = MmToUnit(d);
    m_values.m_circle_count = n;
    // A code without holes has no angle step.
    m_values.m_circle_angle = n > 0 ? 360.0 / n : 0.0;
    m_values.m_circle_totalNum_x = 1;
    m_values.m_circle_totalNum_y = 1;
    m_values.m_iSealPartShape = 0;
    m_para.m_material_thickness = t;
    // The card keeps this thickness after the dialog object is gone.
    m_card.m_Para.m_dMaterialThickness = t;
}

// Makes the curves at the given position and nothing more: it gives them no part number or layer
// and does not refresh the views, which PlaceSealPartFromCode does afterwards.
bool CDialogSealPart::GenerateRoundSeal(double x, double y) {
    CSealPartGenerator generator(Document(), m_para);
    generator.m_values = m_values;
    generator.m_pProgressParent = this;
    return generator.GenerateRoundSeal(x, y);
}

// Mode 0 replaces the whole job, 1 adds the part to it, and 2 exchanges the document's current
// seal part for the new one. SaveSealPartPara must have succeeded before, because the generator
// and the finished curves both take m_para. False means that no new part was accepted.
bool CDialogSealPart::AddSealPartToJob(int mode) {
    CRuviRIDoc* doc = Document();
    if (doc == nullptr) {
        AfxMessageBox(GetLangText(kTextNoDocument), MB_ICONWARNING);
        return false;
    }
    // Shape and options are kept in members of their own, so they are put into a copy of the
    // values here. The dialog's m_values stays as the edits show it.
    CSealPartPara values = m_values;
    values.m_iSealPartShape = m_iSealPartShape;
    values.m_circle_division = m_circle_division != 0;
    values.m_bAddBridge = m_bAddBridge != 0;
    // Builds a fresh generator for every run, so cutting the trial down to one copy does not
    // affect the real run that follows.
    auto generate = [this, &values](CRuviRIDoc* target, double x, double y, bool oneCopy) {
        CSealPartGenerator generator(target, m_para);
        generator.m_values = values;
        if (oneCopy) {
            // The copy counts of both shapes are set to 1, which spares the code a test of which
            // shape is being made.
            generator.m_values.m_circle_totalNum_x = generator.m_values.m_circle_totalNum_y = 1;
            generator.m_values.m_rect_totalNum_x = generator.m_values.m_rect_totalNum_y = 1;
        }
        generator.m_pProgressParent = this;
        return m_iSealPartShape == 1 ? generator.GenerateRectSeal(x, y) : generator.GenerateRoundSeal(x, y);
    };
    // A new job and a replaced part take curves out of the job first: the part is tried on a
    // scratch job before, so a part the generator refuses (it says why) leaves the job as it was.
    // A new job clears everything, so its trial makes every copy; a replaced part is put back
    // below when the real generation still fails. The trial runs on the job's card, so it reads
    // the values the real generation reads.
    if (mode == 0 || mode == 2) {
        // The scratch document ends with this block, before the real job is touched. Adding a part
        // takes nothing out of the job, so mode 1 needs no trial.
        CRuviRIDoc scratch;
        scratch.SetCard(doc->GetCard());
        if (!generate(&scratch, 0.0, 0.0, mode == 2))
            return false;
    }
    // A new job starts at the table origin. The other modes overwrite both coordinates with the
    // document's append position.
    const MachineParameters& machine = m_card.m_Para;
    double x = machine.m_dTableOriginX;
    double y = machine.m_dTableOriginY;
    if (mode == 0) {
        // Comes after the trial, because the old job cannot be brought back from here.
        doc->DeleteContents();
        // With the job empty no older number can clash, so the parts count from 1 again.
        SealPartCounter() = 0;
    } else {
        doc->GetAppendPosition(x, y);
        // The gap is held in the shown unit while positions are in millimetres, hence the
        // conversion.
        x += UnitToMm(m_iSealPartShape == 1 ? m_values.m_rect_gap : m_values.m_circle_gap);
    }
    std::vector<std::pair<INT_PTR, CCompoundCurve*>> part;
    // Remembers each replaced curve with its index, in ascending order, which the restoring loop
    // below relies on.
    if (mode == 2) {
        // Covers both the collecting and the removal, so a frame that draws under this lock cannot
        // see the list half changed.
        CSemaphoreLock lock(&g_csViewDraw);
        for (INT_PTR i = 0; i < doc->m_arrCurves.GetSize(); ++i)
            if (doc->m_arrCurves[i]->m_iSealPartNo == doc->m_nCurrentSealPart)
                part.emplace_back(i, doc->m_arrCurves[i]);
        doc->RemoveCurvesOfPart();
    }
    // Taken after the removal, so that the curves from this index on are the ones the generator
    // appends.
    const INT_PTR first = doc->m_arrCurves.GetSize();
    if (!generate(doc, x, y, false)) {
        // The generator said why; the replaced part goes back where it was, so nothing is lost.
        if (!part.empty()) {
            {
                // Held for putting the curves back and for the rebuilding, and released before the
                // views are refreshed.
                CSemaphoreLock lock(&g_csViewDraw);
                // Ascending order puts each curve back in its old place. If B and D were taken
                // from A, B, C, D, then A, C is left; B goes in at 1 and D at 3. Should the list
                // be shorter than an index, the curve is appended at the end.
                for (const auto& [index, curve] : part)
                    doc->m_arrCurves.InsertAt(std::min(index, doc->m_arrCurves.GetSize()), curve);
                // Numbers, pages and layers follow from the curve list, so they are brought up to
                // date after the last insertion.
                doc->RenumberCurves();
                doc->RebuildPages();
                doc->RebuildLayers();
            }
            doc->RefreshViews();
        }
        return false;
    }
    // The old curves pass to the dialog only once the new part exists. After a failure they belong
    // to the document again, and listing them here would make the destructor delete curves still
    // in the job.
    for (const auto& entry : part)
        m_removedCurves.push_back(entry.second);
    // Incremented before use, so the first part gets 1. The copies made in one run share the
    // number, and a later replacement takes them out together.
    const int number = ++SealPartCounter();
    for (INT_PTR i = first; i < doc->m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = doc->m_arrCurves[i];
        curve->m_strLayer = m_para.m_name;
        curve->m_bSealPart = 1;
        // Stores the millimetre record with the curve, from which the dialog can be opened again
        // in modify mode.
        curve->SealPartPara() = m_para;
        curve->m_iSealPartNo = number;
    }
    // The view shows the part as soon as the dialog has gone.
    doc->RefreshViews();
    return true;
}

// Called from the destructor, after the curves have been out of the job for the rest of the
// dialog's life. Clearing the list keeps a second call from deleting them twice.
void CDialogSealPart::DeleteRemovedCurves() {
    if (m_removedCurves.empty())
        return;
    // The document dropped them from every list when it took them out; the view's frame may still
    // be drawing, so they go under its lock.
    CSemaphoreLock lock(&g_csViewDraw);
    for (CCompoundCurve* curve : m_removedCurves)
        delete curve;
    m_removedCurves.clear();
}

// Prepares the window in a fixed order: settle what the options allow, write the values out, set
// the texts, make the option windows, then lay out the shape and start the previews.
BOOL CDialogSealPart::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    // This range and the next one hide the edits and labels of both shapes. The first layout at
    // the end of this method shows the set that is needed.
    for (int id = 1383; id <= 1408; ++id)
        if (id != kNameEdit && id != 1400)
            ShowItem(id, false);
    for (int id = 1747; id <= 1770; ++id)
        ShowItem(id, false);
    if (m_bModifyMode) {
        ShowItem(kModifyButton, true);
        EnableItem(kModifyButton, true);
        for (int id : {kAddButton, kNewButton}) {
            ShowItem(id, false);
            EnableItem(id, false);
        }
        // A part being modified keeps its shape, so the two radio buttons are locked.
        EnableItem(kRoundRadio, false);
        EnableItem(kRectRadio, false);
    } else {
        ShowItem(kModifyButton, false);
        EnableItem(kModifyButton, false);
        for (int id : {kAddButton, kNewButton}) {
            ShowItem(id, true);
            EnableItem(id, true);
        }
    }
    if (m_circle_division != 0 || m_bAddBridge != 0) {
        // Refers to the option that is on, with division looked at first, so that the code below
        // can clear it without knowing which one it is.
        int& option = m_circle_division != 0 ? m_circle_division : m_bAddBridge;
        if (m_iSealPartShape == 1) {
            option = 0;
        } else {
            // Division and bridges go with a single round part, so the copy counts are set to 1
            // and locked while either is on.
            m_values.m_circle_totalNum_x = m_values.m_circle_totalNum_y = 1;
            EnableItem(kRoundCopiesX, false);
            EnableItem(kRoundCopiesY, false);
            EnableItem(kOptionButton, true);
        }
    }
    // A separate test and not an else, because the block above may just have cleared the option
    // for a rectangular part.
    if (m_circle_division == 0 && m_bAddBridge == 0) {
        EnableItem(kRoundCopiesX, true);
        EnableItem(kRoundCopiesY, true);
        EnableItem(kOptionButton, false);
    }
    // Has to follow the adjustments above, or the controls would still show the loaded option and
    // copy counts.
    UpdateData(FALSE);
    SetTexts();
    UpdateUnitLabels();
    QFont costFont("Arial");
    costFont.setPixelSize(40);
    costFont.setBold(true);
    costFont.setUnderline(true);
    costFont.setStyleHint(QFont::SansSerif);
    GetDlgItem(kCostLabel)->setFont(costFont);
    SetBackgroundColor(kBackgroundColor);
    // Made once and kept, so initialising again neither creates a second window nor connects the
    // signal twice. Both windows receive the address of m_para.
    if (m_pConnection == nullptr) {
        m_pConnection = new CDlgSealConnection(&m_para, this);
        connect(m_pConnection, &CDlgSealConnection::previewRequested, this,
                [this] { OnConnectionChanged(); });
    }
    if (m_pBridge == nullptr)
        m_pBridge = new CDlgSealAddBridgeInfo(&m_para, this);
    m_pConnection->hide();
    m_pBridge->hide();
    // The first layout is applied before the dialog shows.
    OnTimer(0);
    m_pPreviewTimer->start();
    // Draws the previews and the cost at once instead of leaving them empty until the first tick
    // 100 ms later.
    OnTimer(1);
    return TRUE;
}

void CDialogSealPart::SetTexts() {
    SetWindowText(GetLangText(528));
    // Pairs a control number with its line in the language table. The lines replace the texts
    // given in BuildLayout.
    const std::pair<int, int> texts[] = {
        {1859, 529},           {kRoundRadio, 534},  {kRectRadio, 535},     {1864, 412},
        {kLibraryButton, 536}, {1860, 530},         {1861, 531},           {1862, 532},
        {1863, 533},           {kCostButton, 544},  {kDivisionCheck, 926}, {kBridgeCheck, 1336},
        {kOptionButton, 3},    {kNewButton, 7},     {kAddButton, 386},     {kModifyButton, 384},
        {kStoreButton, 542},   {kPrintButton, 543}, {IDCANCEL, 495},
    };
    for (const auto& [id, text] : texts)
        SetLangText(id, text);
    for (const DimensionField* table : {kRoundFields, kRectFields}) {
        const int n = table == kRoundFields ? std::size(kRoundFields) : std::size(kRectFields);
        for (int i = 0; i < n; ++i) {
            const DimensionField& field = table[i];
            // A text number of 0 means the field has no language line, so it gets a fixed word.
            if (field.text == 0)
                SetDlgItemText(field.label, "Gap");
            else
                SetDlgItemText(field.label, GetLangText(field.text) + field.suffix);
        }
    }
}

// The rectangular set is hidden before the round one appears, because the two share the same
// places on the picture.
void CDialogSealPart::ShowRoundSealControls() {
    for (const DimensionField& field : kRectFields) {
        ShowItem(field.edit, false);
        ShowItem(field.label, false);
    }
    m_pPicture->setPixmap(DimensionBitmap(kRoundBitmap));
    for (const DimensionField& field : kRoundFields) {
        ShowItem(field.edit, true);
        ShowItem(field.label, true);
    }
    // Tells OnTimer(0) that a layout is in place, so it does not apply one again.
    m_bLayoutDone = true;
}

void CDialogSealPart::ShowRectSealControls() {
    for (const DimensionField& field : kRoundFields) {
        ShowItem(field.edit, false);
        ShowItem(field.label, false);
    }
    m_pPicture->setPixmap(DimensionBitmap(kRectBitmap));
    for (const DimensionField& field : kRectFields) {
        ShowItem(field.edit, true);
        ShowItem(field.label, true);
    }
    m_bLayoutDone = true;
}

// Anything but 1 gives the round layout, including the -1 of an unset shape.
void CDialogSealPart::ApplyShapeLayout() {
    if (m_iSealPartShape == 1)
        ShowRectSealControls();
    else
        ShowRoundSealControls();
}

// Id 0 applies the first layout once. Id 1 is the tick that refreshes both previews and the cost;
// OnInitDialog calls it directly as well.
void CDialogSealPart::OnTimer(int id) {
    if (id == 0) {
        if (!m_bLayoutDone)
            ApplyShapeLayout();
        return;
    }
    if (id == 1) {
        UpdateSinglePreview();
        UpdateArrayPreview();
        UpdateCostEstimate();
    }
}

// Called before the dialog is accepted and again on destruction; stopping a stopped timer does
// nothing.
void CDialogSealPart::StopPreviewTimer() {
    if (m_pPreviewTimer != nullptr)
        m_pPreviewTimer->stop();
}

// Sees an event before the control does, so a press on a button recomputes the values from the
// edits before that button's handler runs. The event is then passed on to the base class and not
// swallowed here.
bool CDialogSealPart::eventFilter(QObject* watched, QEvent* event) {
    // Only this dialog's own controls: the division and bridge windows are children too.
    auto* widget = qobject_cast<QWidget*>(watched);
    // A child that is a window of its own reports itself as its window, so the controls of the
    // option windows fail this test.
    const bool own = widget != nullptr && widget->window() == this;
    if (own && isVisible()) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            UpdateDependentValues(false);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                UpdateDependentValues(true);
        }
    }
    return CSettingsDialog::eventFilter(watched, event);
}

void CDialogSealPart::keyPressEvent(QKeyEvent* event) {
    // Enter recomputes the dependent values (the filter did); it neither adds nor closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QDialog's own handling of Enter would press the default button, so the key stops here.
        event->accept();
        return;
    }
    CSettingsDialog::keyPressEvent(event);
}

// Compares the values from before and after reading the edits to find which one the operator
// changed, then recomputes its partner. An unreadable edit ends the call with nothing changed.
void CDialogSealPart::UpdateDependentValues(bool enter) {
    CSealPartPara& v = m_values;
    if (m_iSealPartShape == 0) {
        // Copied before the exchange, because v refers to m_values and the exchange overwrites it.
        const double angle = v.m_circle_angle;
        const int count = v.m_circle_count;
        if (!ExchangeQuietly())
            return;
        if (Changed(angle, v.m_circle_angle, enter, kAngleClickChange)) {
            if (v.m_circle_angle > 0.0 && std::isfinite(v.m_circle_angle)) {
                // The angle is fitted to whole holes: 50 degrees gives 360 / 50 = 7.2, so 7 holes,
                // and the angle becomes 51.43.
                const int n = static_cast<int>(360.0 / v.m_circle_angle);
                // An angle above 360 gives 0 holes; the entries then stay as typed.
                if (n > 0) {
                    v.m_circle_count = n;
                    v.m_circle_angle = 360.0 / n;
                    UpdateData(FALSE);
                }
            }
        } else if (count != v.m_circle_count && v.m_circle_count > 0) {
            // Reached when the angle did not count as changed, so the two cannot overrule each
            // other. A count of 8 gives 45 degrees.
            v.m_circle_angle = 360.0 / v.m_circle_count;
            UpdateData(FALSE);
        }
        return;
    }
    if (m_iSealPartShape != 1)
        return;
    // A full copy is needed here, since several distances and counts are compared after the
    // exchange.
    const CSealPartPara before = v;
    if (!ExchangeQuietly())
        return;
    const double click = kRectClickChange;
    auto differs = [enter, click](double a, double b) { return Changed(a, b, enter, click); };
    // Width direction, then length direction.
    const double spanW = v.m_rect_width_distance_3 - 2.0 * v.m_rect_width_distance_1;
    const bool pitchW = differs(before.m_rect_width_distance_2, v.m_rect_width_distance_2);
    // A changed count refits the pitch on both triggers. A changed overall or edge distance does
    // so on a button press but not on Enter.
    const bool otherW = before.m_rect_width_count != v.m_rect_width_count ||
                        (!enter && (differs(before.m_rect_width_distance_3, v.m_rect_width_distance_3) ||
                                    differs(before.m_rect_width_distance_1, v.m_rect_width_distance_1)));
    if (RecomputeHoleRow(v.m_rect_width_distance_2, v.m_rect_width_count, spanW, pitchW, otherW))
        UpdateData(FALSE);
    // The length direction works from the values read above, so whatever the width direction did
    // has no effect on it.
    const double spanL = v.m_rect_length_distance_3 - 2.0 * v.m_rect_length_distance_1;
    const bool pitchL = differs(before.m_rect_length_distance_2, v.m_rect_length_distance_2);
    const bool otherL = before.m_rect_length_count != v.m_rect_length_count ||
                        (!enter && (differs(before.m_rect_length_distance_3, v.m_rect_length_distance_3) ||
                                    differs(before.m_rect_length_distance_1, v.m_rect_length_distance_1)));
    if (RecomputeHoleRow(v.m_rect_length_distance_2, v.m_rect_length_count, spanL, pitchL, otherL))
        UpdateData(FALSE);
}

// A successful exchange reads the shape from the radio buttons. When an edit cannot be read, the
// shape is set by hand, so the layout still follows the click.
void CDialogSealPart::OnRoundShape() {
    if (!ExchangeQuietly())
        m_iSealPartShape = 0;
    ApplyShapeLayout();
}

void CDialogSealPart::OnRectShape() {
    if (!ExchangeQuietly())
        m_iSealPartShape = 1;
    ApplyShapeLayout();
}

void CDialogSealPart::OnNew() {
    ruviri::OperatorSave asked;
    // Order matters: if saving fails the job is not touched, and if either step fails the dialog
    // stays open with the entries in it.
    if (!SaveSealPartPara() || !AddSealPartToJob(0))
        return;
    // Stopped before closing, so no further tick draws previews for a finished dialog.
    StopPreviewTimer();
    accept();
}

void CDialogSealPart::OnAdd() {
    ruviri::OperatorSave asked;
    if (!SaveSealPartPara() || !AddSealPartToJob(1))
        return;
    StopPreviewTimer();
    accept();
}

void CDialogSealPart::OnModify() {
    ruviri::OperatorSave asked;
    // Mode 2 replaces the part whose number the document holds as the current one.
    if (!SaveSealPartPara() || !AddSealPartToJob(2))
        return;
    StopPreviewTimer();
    accept();
}

// The library works directly on m_para, so its choice is there when it closes. Only the round
// dimensions and the name are carried over to the dialog; the rectangular values stay.
void CDialogSealPart::OnDatabase() {
    {
        CDialogSealPartLib library(&m_para, this);
        library.DoModal();
    }
    // Whatever the library answered, its record's round part becomes the working part.
    m_values.m_circle_angle = m_para.m_circle_angle;
    // Lengths come back in millimetres and are converted for the edits, while the angle and the
    // count need no conversion.
    m_values.m_circle_diameter = MmToUnit(m_para.m_circle_diameter);
    m_values.m_circle_count = m_para.m_circle_count;
    m_values.m_circle_diameter_2 = MmToUnit(m_para.m_circle_diameter_2);
    m_values.m_circle_diameter_1 = MmToUnit(m_para.m_circle_diameter_1);
    m_values.m_circle_diameter_3 = MmToUnit(m_para.m_circle_diameter_3);
    m_name = m_para.m_name;
    UpdateData(FALSE);
}

// Puts the round dimensions and the card's thickness into m_para for the library, then asks for a
// group and a name. Cancelling a prompt or leaving the part name empty adds nothing to the
// library.
void CDialogSealPart::OnAddToDatabase() {
    if (!UpdateData(TRUE))
        return;
    m_para.m_circle_angle = m_values.m_circle_angle;
    m_para.m_circle_count = m_values.m_circle_count;
    m_para.m_circle_diameter = UnitToMm(m_values.m_circle_diameter);
    m_para.m_circle_diameter_2 = UnitToMm(m_values.m_circle_diameter_2);
    m_para.m_circle_diameter_1 = UnitToMm(m_values.m_circle_diameter_1);
    m_para.m_circle_diameter_3 = UnitToMm(m_values.m_circle_diameter_3);
    m_para.m_material_thickness = m_card.m_Para.m_dMaterialThickness;

    CDialogSealPartLib library(&m_para, this);
    CStringArray names;
    const int n = library.LoadUserLibNames(names);
    std::vector<CString> list;
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        list.push_back(names[i]);
    CDlgAdd2LibNameSelectiopn choice(list, this);
    if (choice.DoModal() != IDOK)
        return;
    const int index = choice.GetSelectedIndex();
    // The index equal to n is allowed on purpose: it stands for a new group after the existing
    // ones. With 3 groups, 0 to 2 choose one of them and 3 makes another.
    if (index < 0 || index > n)
        return;
    if (index == n) {
        const PromptAnswer group = PromptForText(GetLangText(CDialogSealPartLib::kGroupNamePromptText));
        if (!group.accepted)
            return;
        const PromptAnswer part = PromptForText(GetLangText(CDialogSealPartLib::kNewNamePromptText));
        if (!part.accepted || part.text.IsEmpty())
            return;
        // TRUE asks for a new group with the entered name, so the index passed is just 0. The call
        // for an existing group passes its index and an empty group name instead.
        library.AddPartToUserLib(part.text, 0, group.text, TRUE);
        return;
    }
    const PromptAnswer part = PromptForText(GetLangText(CDialogSealPartLib::kNewNamePromptText));
    if (!part.accepted || part.text.IsEmpty())
        return;
    library.AddPartToUserLib(part.text, index, CString(), FALSE);
}

void CDialogSealPart::OnCostDetails() {
    CDialogSealPartCostInfo details(&m_para, this);
    details.DoModal();
}

void CDialogSealPart::OnPrintInfo() {
    // The sheet describes the part as the dialog shows it, not as it was last stored.
    if (!TakeSealPartPara())
        return;
    CDlgSealPartInfoOutput sheet(m_para, this);
    sheet.DoModal();
}

// Serves both check boxes. The arguments refer to the dialog's own members, so clearing one here
// is what the next UpdateData(FALSE) shows. At most one of the two options stays on.
void CDialogSealPart::OnOptionChanged(int& option, int& other) {
    // Kept because the exchange may already have overwritten the members by the time it fails.
    const int divisionBefore = m_circle_division;
    const int bridgeBefore = m_bAddBridge;
    if (!UpdateData(TRUE)) {
        // The check box goes back: nothing else was taken.
        m_circle_division = divisionBefore;
        m_bAddBridge = bridgeBefore;
        qobject_cast<QCheckBox*>(GetDlgItem(kDivisionCheck))->setChecked(divisionBefore != 0);
        qobject_cast<QCheckBox*>(GetDlgItem(kBridgeCheck))->setChecked(bridgeBefore != 0);
        return;
    }
    if (option != 0) {
        if (m_iSealPartShape == 1) {
            // A rectangular part has neither: the box clears itself and nothing is saved.
            option = 0;
            UpdateData(FALSE);
            return;
        }
        // An option applies to a single round part, so the copy counts go to 1 before their edits
        // are locked.
        m_values.m_circle_totalNum_x = 1;
        m_values.m_circle_totalNum_y = 1;
        EnableItem(kRoundCopiesX, false);
        EnableItem(kRoundCopiesY, false);
        UpdateData(FALSE);
        EnableItem(kOptionButton, true);
        // Switching one option on switches the other off.
        if (other != 0) {
            other = 0;
            UpdateData(FALSE);
        }
    } else {
        // Unlocks the copy counts but does not bring back the numbers they had before the option
        // was set.
        EnableItem(kRoundCopiesX, true);
        EnableItem(kRoundCopiesY, true);
        EnableItem(kOptionButton, false);
    }
    // Stores the choice at once, whether the option went on or off, without waiting for the part
    // to be made.
    SaveSealPartPara();
}

void CDialogSealPart::OnDivision() {
    OnOptionChanged(m_circle_division, m_bAddBridge);
}

void CDialogSealPart::OnAddBridge() {
    OnOptionChanged(m_bAddBridge, m_circle_division);
}

// Shows the window of the active option and hides the other, so they do not stand open together.
// They are shown without blocking, so the dialog stays usable beside them.
void CDialogSealPart::OnOptionInfo() {
    if (m_circle_division != 0) {
        m_pBridge->hide();
        m_pConnection->show();
        m_pConnection->raise();
    } else if (m_bAddBridge != 0) {
        m_pConnection->hide();
        m_pBridge->show();
        m_pBridge->raise();
    }
}

// Does nothing unless there is an opener, a document and a window of that type to run.
void CDialogSealPart::OnCuttingParameters() {
    IWindowOpener* opener = GetWindowOpener();
    CRuviRIDoc* doc = Document();
    if (opener == nullptr || doc == nullptr || !opener->HasWindow(IWindowOpener::Window::InfillParameters))
        return;
    opener->RunInfillParameterDialog(*doc);
}

void CDialogSealPart::OnConnectionChanged() {
    // Redraws at once, so a change in the division window does not wait for the next tick.
    UpdateSinglePreview();
}

namespace ruviri {

// Starts a new part from the stored parameters, in the document that belongs to the card.
int RunSealPartDialog(QWidget* parent, CNewMotionCard& card) {
    CDialogSealPart dialog(parent, card);
    return dialog.DoModal();
}

int RunSealPartDialog(const CSealPartPara& record, QWidget* parent, CRuviRIDoc& doc, CNewMotionCard& card) {
    CDialogSealPart dialog(record, parent, card);
    // Set before the dialog runs, so the part is replaced in the document the caller passed,
    // whichever document the card has.
    dialog.SetDocument(&doc);
    return dialog.DoModal();
}

// Uses the dialog as a carrier of values and never shows it: no OnInitDialog, no previews and no
// write of the parameter file. Lengths are in millimetres. On failure it returns false without
// refreshing the views.
bool PlaceSealPartFromCode(CRuviRIDoc& doc, CNewMotionCard& card, double d1, double d2, double d3, int n,
                           double d, double t, double x, double y) {
    CDialogSealPart dialog(nullptr, card);
    // Must come before the generation, which asks Document() for its target.
    dialog.SetDocument(&doc);
    dialog.SetRoundSealParameters(d1, d2, d3, n, d, t);
    if (!dialog.GenerateRoundSeal(x, y))
        return false;
    doc.RefreshViews();
    return true;
}

}  // namespace ruviri
