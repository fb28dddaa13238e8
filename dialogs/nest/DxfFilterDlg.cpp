/*
 * Lets the operator decide which layers or colours of an imported drawing are kept, which cutter
 * works each and how deep, and turns the answer into an ImpDataFilterRule. SetImpData gathers the
 * names and colours and must come before OnInitDialog, which fills both lists once with heads
 * proposed from the machine's mounted tools. BuildFilterRule reads the lists back, for the preview
 * as well as for the result. accept checks the numbers, freezes the rule and writes the options to
 * the parameter record; ChooseImportFilter runs the whole course, with or without showing the
 * window.
 */
#include "dialogs/nest/DxfFilterDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "controls/LangQ.h"
#include "controls/UnitLabels.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "dialogs/nest/ImpDataViewWnd.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

using namespace ZavaDivedevuz;

// The position carries the meaning: 0 to 2 are the cutters, 3 is the kiss-cut head, 4 the mark and
// 5 no head at all. The code compares against these texts by index, so the order must stay.
const char* const DxfFilterDlg::kHeadTexts[6] = {"#1", "#2", "#3", "#99", "Mark", "N/A"};

namespace {

// These match the column numbers inserted in OnInitDialog; moving a column there means changing
// them here as well.
constexpr int kHeadColumn = 3;
constexpr int kToolColumn = 4;
constexpr int kDepthColumn = 5;
constexpr int kKissCutTool = 8;
// The two threes are different things: kMarkTool is a tool type that indexes the colour tables,
// kMarkCutter is a position in m_iCurrentTool.
constexpr int kMarkTool = 3;
constexpr int kMarkCutter = 3;

struct Keyword {
    const char* name;
    int tool;  // -1: "MARK"
};
// Names are in capitals because the layer name is capitalised before it is compared. Several names
// may lead to one tool, as LINE to LINE4 all do with 14.
constexpr Keyword kKeywords[] = {
    {"CUT", 0},    {"VCUT", 1},           {"EOT", 2},      {"POT", 5},       {"CREASING", 6},
    {"ROUTER", 7}, {"KISSCUT", 8},        {"KISSCUTY", 8}, {"WHEELCUT", 9},  {"PUNCH", 10},
    {"PEN", 11},   {"FOLLOWKISSCUT", 12}, {"TAPE", 13},    {"LINE", 14},     {"LINE1", 14},
    {"LINE2", 14}, {"LINE3", 14},         {"LINE4", 14},   {"AIRPUNCH", 17}, {"MARK", -1},
};

// The order in which the tool types' colours are tried; the first match wins.
constexpr int kColorMatchOrder[] = {0, 1, 2, 8, 12, 11, 7, 3, 6, 9, 5, 10, 13, 14, 17};

QString Q(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

QString Depth(double mm) {
    return QString::asprintf("%.1f", mm);
}

// The decimal number at the start of the text as atof reads it; no number reads as 0.
double ParseDepth(const QString& text) {
    // atof never fails: "2.5mm" gives 2.5, while an empty cell or "abc" gives 0.
    const std::string s = text.toStdString();
    return std::atof(s.c_str());
}

// Four decimals are shown, so 1.23456 appears as 1.2346. accept reads the text back, which means
// the rounded figure is what it works with.
QString Number(double value) {
    return QString::asprintf("%.4f", value);
}

// One record serves every dialog opened without its own, so options accepted in one such dialog
// are found again in the next until the program ends.
MachineParameters& DefaultParams() {
    static MachineParameters own;
    return own;
}

}  // namespace

DxfFilterDlg::DxfFilterDlg(MachineParameters* para, QWidget* parent)
    : QDialog(parent), m_pPara(para != nullptr ? para : &DefaultParams()) {
    setObjectName(QString::number(kTemplateId));
    setWindowTitle("Filter DXF Data");
    // A COLORREF holds red in its lowest byte, then green, then blue, so the bytes are taken out
    // one at a time for QColor.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kBackgroundColor & 0xFF, (kBackgroundColor >> 8) & 0xFF,
                                          (kBackgroundColor >> 16) & 0xFF));
    setPalette(pal);
    setAutoFillBackground(true);
    CreateControls();
}

// The preview is a child widget and is destroyed by the base class after this body, so it is still
// alive here and can give up its GL resources.
DxfFilterDlg::~DxfFilterDlg() {
    m_pPreview->ReleaseGlResources();
}

CGridListCtrlEx* DxfFilterDlg::LayerList() const {
    return m_pLayerList;
}

// Builds every control at a fixed place and names it by its numeric id. Later methods look the
// controls up by that name and use most results without a null check, so an id that is dropped or
// changed here must be changed in LoadOptions, accept and the text table too.
void DxfFilterDlg::CreateControls() {
    setFixedSize(1040, 720);
    auto named = [](QWidget* widget, int id) {
        widget->setObjectName(QString::number(id));
        return widget;
    };
    auto check = [this, &named](int id, const char* caption, const QRect& place) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), this);
        named(box, id);
        box->setGeometry(place);
        return box;
    };
    // The parent is a parameter because Qt makes radio buttons with the same parent exclusive. The
    // filter type buttons sit directly on the dialog, while the directions and the start point
    // have a group box each, so a choice in one set does not clear another.
    auto radio = [&named](QWidget* parent, int id, const char* caption, const QRect& place) {
        auto* button = new QRadioButton(QString::fromUtf8(caption), parent);
        named(button, id);
        button->setGeometry(place);
        return button;
    };
    auto label = [this](const char* caption, const QRect& place) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setGeometry(place);
        return l;
    };
    auto edit = [this, &named](int id, const QRect& place) {
        auto* e = new QLineEdit(this);
        named(e, id);
        e->setGeometry(place);
        return e;
    };

    // The filter type.
    auto* r0 = radio(this, 1070, "Do Not Filter", QRect(12, 8, 160, 24));
    auto* r1 = radio(this, 1066, "Filter By Layer", QRect(180, 8, 160, 24));
    auto* r2 = radio(this, 1067, "Filter By Color", QRect(348, 8, 160, 24));
    connect(r0, &QRadioButton::clicked, this, [this] { ShowListsForFilterType(0, true); });
    connect(r1, &QRadioButton::clicked, this, [this] { ShowListsForFilterType(1, true); });
    connect(r2, &QRadioButton::clicked, this, [this] { ShowListsForFilterType(2, true); });

    // Both group boxes share one rectangle and both lists another; ShowListsForFilterType decides
    // which are seen. The lists are siblings of the boxes and not their children, so each must be
    // shown and hidden separately, and they are created later so that they lie on top.
    const QRect listGroup(10, 36, 560, 330);
    m_pLayerGroup = new QGroupBox(" Layers", this);
    named(m_pLayerGroup, 1071);
    m_pLayerGroup->setGeometry(listGroup);
    m_pColorGroup = new QGroupBox("Enabled Colors", this);
    named(m_pColorGroup, 1072);
    m_pColorGroup->setGeometry(listGroup);
    const QRect listPlace(20, 58, 540, 298);
    m_pLayerList = new CGridListCtrlEx(this);
    named(m_pLayerList, 1033);
    m_pLayerList->setGeometry(listPlace);
    m_pColorList = new ImpDataColorListCtrl(this);
    named(m_pColorList, 1034);
    m_pColorList->setGeometry(listPlace);
    for (CGridListCtrlEx* list : {m_pLayerList, static_cast<CGridListCtrlEx*>(m_pColorList)}) {
        list->SetExtendedStyle(list->GetExtendedStyle() | CGridListCtrlEx::LVS_EX_CHECKBOXES |
                               CGridListCtrlEx::LVS_EX_FULLROWSELECT);
        // Only the head column has dependent cells. A typed depth is left as it stands and is read
        // and limited when the rule is next built.
        connect(list, &CGridListCtrlEx::endLabelEdit, this,
                [this, list](int row, int column, const QString& text) {
                    if (column == kHeadColumn)
                        OnHeadEdited(list, row, text);
                });
        connect(list, &CGridListCtrlEx::checkChanged, this, [this](int, bool) {
            if (m_bInitialised)
                RefreshPreview();
        });
    }

    m_pPreview = new ImpDataViewWnd(this);
    named(m_pPreview, 1068);
    m_pPreview->setGeometry(QRect(580, 44, 450, 322));
    // The preview's wheel and middle-button events come to this dialog's eventFilter first, which
    // turns them into zooming and panning.
    m_pPreview->installEventFilter(this);

    // The options.
    int y = 380;
    check(1964, "Filter small segments", QRect(12, y, 220, 24));
    m_pSmallDis = edit(1077, QRect(236, y, 90, 24));
    label("mminch", QRect(330, y, 50, 24));
    check(1965, "Stitch curves", QRect(400, y, 200, 24));
    m_pStitchLen = edit(1078, QRect(604, y, 90, 24));
    label("mminch", QRect(698, y, 50, 24));
    y += 32;
    auto* unitLabel = label("文件单位", QRect(12, y, 120, 24));
    named(unitLabel, 1870);
    m_pUnitCombo = new QComboBox(this);
    named(m_pUnitCombo, 1576);
    m_pUnitCombo->setGeometry(QRect(136, y, 90, 24));
    m_pFileName = edit(1383, QRect(236, y, 260, 24));
    check(2084, "Check1", QRect(504, y, 220, 24));
    y += 32;
    check(2050, "donnot change pos", QRect(12, y, 220, 24));
    check(2051, "expand layer", QRect(236, y, 220, 24));
    check(2094, "Auto recognize MARK", QRect(460, y, 220, 24));
    y += 32;
    check(2092, "direction", QRect(12, y, 220, 24));
    auto* outGroup = new QGroupBox("out", this);
    named(outGroup, 2060);
    outGroup->setGeometry(QRect(236, y - 4, 220, 56));
    radio(outGroup, 1732, "CCW", QRect(10, 24, 100, 24));
    radio(outGroup, 1733, "CW", QRect(110, 24, 100, 24));
    auto* inGroup = new QGroupBox("in", this);
    named(inGroup, 2061);
    inGroup->setGeometry(QRect(466, y - 4, 220, 56));
    radio(inGroup, 1734, "CCW", QRect(10, 24, 100, 24));
    radio(inGroup, 1735, "CW", QRect(110, 24, 100, 24));
    y += 64;
    check(2099, "rotate", QRect(12, y, 120, 24));
    m_pRotateCombo = new QComboBox(this);
    named(m_pRotateCombo, 1577);
    m_pRotateCombo->setGeometry(QRect(136, y, 90, 24));
    // The entry's index is what the record stores: 0 for 90, 1 for 180 and 2 for 270 degrees.
    m_pRotateCombo->addItems({"90", "180", "270"});
    check(2100, "scale", QRect(236, y, 120, 24));
    m_pScale = edit(2101, QRect(360, y, 90, 24));
    check(2093, "Auto group", QRect(466, y, 160, 24));
    check(2095, "allow intersect", QRect(630, y, 160, 24));
    check(2096, "process line", QRect(800, y, 160, 24));
    y += 32;
    auto* startGroup = new QGroupBox("st pt", this);
    named(startGroup, 2059);
    startGroup->setGeometry(QRect(12, y, 444, 56));
    radio(startGroup, 1056, "默认", QRect(10, 24, 140, 24));
    radio(startGroup, 1054, "直线", QRect(150, 24, 140, 24));
    radio(startGroup, 1055, "角", QRect(290, 24, 140, 24));

    auto* ok = new QPushButton("OK", this);
    named(ok, 1);
    ok->setGeometry(QRect(800, 670, 100, 32));
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    named(cancel, 2);
    cancel->setGeometry(QRect(910, 670, 100, 32));
    connect(ok, &QPushButton::clicked, this, &DxfFilterDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &DxfFilterDlg::reject);

    // The immediate handlers: 2084 and 2092 write their values at once, even if the dialog is
    // then cancelled.
    auto* applyName = findChild<QAbstractButton*>("2084");
    connect(applyName, &QAbstractButton::clicked, this,
            [this, applyName] { m_pPara->m_bApplyFileName = applyName->isChecked() ? 1 : 0; });
    auto* direction = findChild<QAbstractButton*>("2092");
    connect(direction, &QAbstractButton::clicked, this, [this, direction] {
        m_pPara->m_bCustiomDir = direction->isChecked() ? 1 : 0;
        EnableDirectionControls();
    });
    connect(findChild<QAbstractButton*>("2099"), &QAbstractButton::clicked, this,
            [this] { EnableDirectionControls(); });
    connect(findChild<QAbstractButton*>("2100"), &QAbstractButton::clicked, this,
            [this] { EnableDirectionControls(); });
}

// The drawing is kept as a pointer and must outlive the dialog's use of it; null empties both
// collections. Row i of each list later stands for element i of its vector, so the vectors must
// not be reordered once the lists are filled.
void DxfFilterDlg::SetImpData(ImpData* drawing) {
    m_pImpData = drawing;
    m_vecLayerNames.clear();
    m_vecColors.clear();
    if (m_pImpData != nullptr)
        CollectImportedLayersAndColors(*m_pImpData, m_vecLayerNames, m_vecColors);
    m_pColorList->SetRowColors(std::vector<COLORREF>(m_vecColors.begin(), m_vecColors.end()));
    m_pPreview->SetImpData(m_pImpData);
}

void DxfFilterDlg::SetFileName(const CString& name) {
    m_pFileName->setText(Q(name));
}

CString DxfFilterDlg::GetFileName() const {
    return CString(m_pFileName->text().toUtf8().constData());
}

bool DxfFilterDlg::GetApplyFileName() const {
    return findChild<QAbstractButton*>("2084")->isChecked();
}

// Cutter 0 exists on every machine, cutter 1 on all types but 0, cutter 2 on types 2 and 4 only.
// Any other number, the mark's 3 included, answers false.
bool DxfFilterDlg::IsCutterPresent(int cutter) const {
    const int type = m_pPara->m_iMachineType;
    if (cutter == 0)
        return true;
    if (cutter == 1)
        return type != 0;
    if (cutter == 2)
        return type == 2 || type == 4;
    return false;
}

// The type is the index into a table of language text numbers; types 3 and 4 share one text. A
// type outside 0 to 17 gives "N/A" instead of reading past the table.
CString DxfFilterDlg::ToolTypeName(int type) {
    static constexpr int kNames[] = {136, 137, 138,  139,  139,  141,  142,  143,  144,
                                     145, 974, 1129, 1030, 1492, 1537, 1538, 1540, 1543};
    if (type < 0 || type >= static_cast<int>(std::size(kNames)))
        return "N/A";
    return GetLangText(kNames[type]);
}

// Proposes a head from the layer's name alone. The whole name must equal a keyword, ignoring case,
// and the keyword's tool must be mounted on a cutter the machine has. With tool 0 on the second
// cutter only, a layer "Cut" becomes "CUT", finds tool 0 and gets "#2". "LINE5" matches no keyword
// and gets "N/A".
CString DxfFilterDlg::ProposedLayerHead(const std::string& name) const {
    if (name.empty())
        return kHeadTexts[5];
    std::string upper;
    for (const char c : name) {
        // One character outside A-Z, a-z and 0-9 rules the name out, so "CUT_1" or a name in
        // Chinese gets "N/A" without a look at the table.
        const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ascii)
            return kHeadTexts[5];
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const Keyword& keyword : kKeywords) {
        if (upper != keyword.name)
            continue;
        // A mark needs no mounted tool, so it is settled before the cutters are searched.
        if (keyword.tool < 0)
            return kHeadTexts[4];
        for (int cutter = 0; cutter < 3; ++cutter) {
            // KISSCUT and KISSCUTY both need tool 8, but the second is answered with "#99" instead
            // of the cutter's own number.
            if (IsCutterPresent(cutter) && m_pPara->m_iCurrentTool[cutter] == keyword.tool)
                return upper == "KISSCUTY" ? kHeadTexts[3] : kHeadTexts[cutter];
        }
        // The name was a keyword but no present cutter holds its tool. Each keyword stands in the
        // table once, so searching on would find nothing.
        return kHeadTexts[5];
    }
    return kHeadTexts[5];
}

// Proposes a head from the colour and returns through depth how deep that colour is cut. A tool
// type can own a main colour and three further ones; the slot that matched selects the share of
// the material thickness. At 5 mm, the main colour gives 5.0, and a first further colour with a
// ratio of 0.5 gives 2.5. With no usable match the head is "N/A" and depth stays 0.
CString DxfFilterDlg::ProposedColorHead(int color, double& depth) const {
    depth = 0.0;
    const MachineParameters& para = *m_pPara;
    for (const int tool : kColorMatchOrder) {
        int slot = -1;
        if (color == para.m_color_assign[tool]) {
            // The further colours count only when customised path parameters are on, except for
            // tool 7, whose further colours are always tried.
            slot = 0;
        } else if (para.m_bCustomizedPathParas != 0 || tool == 7) {
            const int further[3] = {para.m_color_assign1[tool], para.m_color_assign2[tool],
                                    para.m_color_assign3[tool]};
            // The loop stops at the first hit, so a colour entered twice for one tool takes the
            // lower slot and its ratio.
            for (int k = 0; k < 3 && slot < 0; ++k)
                if (color == further[k])
                    slot = k + 1;
        }
        if (slot < 0)
            continue;
        const double ratios[4] = {1.0, para.m_color_depth1[tool], para.m_color_depth2[tool],
                                  para.m_color_depth3[tool]};
        // The mark is accepted as soon as its colour matches, with no search for a mounted tool.
        if (tool == kMarkTool) {
            depth = para.m_dMaterialThickness * ratios[slot];
            return kHeadTexts[4];
        }
        // A colour match alone does not end the search. If no present cutter holds this tool, the
        // outer loop goes on, and a later type with the same colour can still supply the head.
        for (int cutter = 0; cutter < 3; ++cutter) {
            if (IsCutterPresent(cutter) && para.m_iCurrentTool[cutter] == tool) {
                depth = para.m_dMaterialThickness * ratios[slot];
                return kHeadTexts[cutter];
            }
        }
    }
    return kHeadTexts[5];
}

// Turns a head text into an index for m_iCurrentTool, or -1 when there is none. "Mark" gives 3, so
// that array needs at least four entries. "#99" names no position of its own and is resolved to
// the first cutter holding the kiss-cut tool; with none mounted it gives -1 as "N/A" does.
int DxfFilterDlg::CutterOfHead(const CString& head) const {
    for (int cutter = 0; cutter < 3; ++cutter)
        if (head == kHeadTexts[cutter])
            return cutter;
    if (head == kHeadTexts[4])
        return kMarkCutter;
    if (head == kHeadTexts[3]) {
        for (int cutter = 0; cutter < 3; ++cutter)
            if (m_pPara->m_iCurrentTool[cutter] == kKissCutTool)
                return cutter;
    }
    return -1;
}

void DxfFilterDlg::FillLayerList() {
    CGridListCtrlEx& list = *m_pLayerList;
    list.DeleteAllItems();
    for (size_t i = 0; i < m_vecLayerNames.size(); ++i) {
        const int row = list.InsertItem(static_cast<int>(i), "");
        list.SetItemText(row, 1, QString::number(row + 1));
        list.SetItemText(row, 2, QString::fromStdString(m_vecLayerNames[i]));
        const CString head = ProposedLayerHead(m_vecLayerNames[i]);
        list.SetItemText(row, kHeadColumn, Q(head));
        const int cutter = CutterOfHead(head);
        // A layer without a cutter keeps an empty depth cell, which BuildFilterRule later reads as
        // 0.
        if (cutter < 0) {
            list.SetItemText(row, kToolColumn, "N/A");
        } else {
            const int tool = m_pPara->m_iCurrentTool[cutter];
            list.SetItemText(row, kToolColumn, Q(ToolTypeName(tool)));
            if (tool >= 0 && tool <= 18)
                list.SetItemText(row, kDepthColumn, Depth(m_pPara->m_dMaterialThickness));
        }
        // Every layer starts enabled, even one without a head; taking a layer out is left to the
        // operator.
        list.SetCheck(row, true);
    }
}

// Differs from the layer list in its depth, which comes from the matched colour slot and is
// written for every row, so an unmatched colour shows 0.0.
void DxfFilterDlg::FillColorList() {
    CGridListCtrlEx& list = *m_pColorList;
    list.DeleteAllItems();
    for (size_t i = 0; i < m_vecColors.size(); ++i) {
        const int color = static_cast<int>(m_vecColors[i]);
        const int row = list.InsertItem(static_cast<int>(i), "");
        list.SetItemText(row, 1, QString::number(row + 1));
        list.SetItemText(row, 2, QString::number(color));
        double depth = 0.0;
        const CString head = ProposedColorHead(color, depth);
        list.SetItemText(row, kHeadColumn, Q(head));
        const int cutter = CutterOfHead(head);
        list.SetItemText(row, kToolColumn,
                         cutter < 0 ? QString("N/A") : Q(ToolTypeName(m_pPara->m_iCurrentTool[cutter])));
        list.SetItemText(row, kDepthColumn, Depth(depth));
        list.SetCheck(row, true);
    }
}

// Does its work once and remembers the outcome; a second call returns the same answer without
// filling the lists or showing the message again. A drawing that is null or has no items is
// reported and gives false, and the caller must then not go on to show the dialog.
bool DxfFilterDlg::OnInitDialog() {
    if (m_bInitialised)
        return m_bInitResult;
    m_bInitialised = true;
    setWindowTitle(LangQ(kTextCaption, "Filter DXF Data"));
    const QStringList heads = {kHeadTexts[0], kHeadTexts[1], kHeadTexts[2],
                               kHeadTexts[3], kHeadTexts[4], kHeadTexts[5]};
    using Trait = CGridListCtrlEx::Trait;
    // Both lists get the same six columns and differ only in the name column and the width of the
    // tool column, which lets one set of column numbers serve both.
    auto columns = [&heads](CGridListCtrlEx& list, int nameText, const char* nameFallback, int nameWidth,
                            Trait nameTrait, int toolWidth) {
        list.InsertColumnTrait(0, LangQ(150, "Enable"), CGridListCtrlEx::LVCFMT_LEFT, 60);
        list.InsertColumnTrait(1, "#", CGridListCtrlEx::LVCFMT_LEFT, 40);
        list.InsertColumnTrait(2, LangQ(nameText, nameFallback), CGridListCtrlEx::LVCFMT_LEFT, nameWidth,
                               nameTrait);
        list.InsertColumnTrait(3, LangQ(231, "Head"), CGridListCtrlEx::LVCFMT_LEFT, 120, Trait::Combo);
        list.SetColumnItems(3, heads);
        list.InsertColumnTrait(4, LangQ(147, "Tool"), CGridListCtrlEx::LVCFMT_LEFT, toolWidth);
        list.InsertColumnTrait(5, LangQ(1343, "Depth"), CGridListCtrlEx::LVCFMT_LEFT, 100, Trait::Decimal);
    };
    columns(*m_pLayerList, 412, "Name", 100, Trait::Text, 90);
    columns(*m_pColorList, 148, "Colour", 80, Trait::Number, 100);
    FillLayerList();
    FillColorList();
    // A stored type outside the range is pulled to the nearest valid one: 5 selects the colour
    // filter, -1 no filter.
    const int type = std::clamp(m_pPara->m_nFilterType, 0, 2);
    findChild<QAbstractButton*>(type == 0 ? "1070" : type == 1 ? "1066" : "1067")->setChecked(true);
    // Setting the radio button sends no clicked signal, so the lists are switched by hand. The
    // refresh is off because the preview's GL view is set up further down.
    ShowListsForFilterType(type, false);

    if (m_pImpData == nullptr || m_pImpData->GetItemCount() == 0) {
        AfxMessageBox(GetLangText(kTextNoItems).GetString());
        close();
        m_bInitResult = false;
        return false;
    }
    // The GL view is initialised before the zoom, which then fits the view to the box around all
    // items.
    m_pPreview->InitGlView();
    m_pPreview->ZoomToRect(m_pImpData->GetAllGeomItems()->GetRectBox());
    LoadOptions();

    // The language texts.
    struct ControlText {
        const char* id;
        int text;
    };
    static constexpr ControlText kTexts[] = {
        {"1070", 853},  {"1066", 849},  {"1067", 850},  {"1964", 416},  {"1965", 851},  {"1870", 899},
        {"2050", 1078}, {"2051", 1202}, {"2084", 1043}, {"2092", 1229}, {"2060", 1230}, {"2061", 1231},
        {"1732", 1232}, {"1733", 1233}, {"1734", 1232}, {"1735", 1233}, {"2094", 1234}, {"2099", 861},
        {"2100", 1268}, {"2093", 1351}, {"2095", 1485}, {"2096", 867},  {"2059", 1120}, {"1056", 1121},
        {"1054", 1122}, {"1055", 1123}, {"1", 753},     {"2", 754},
    };
    for (const ControlText& entry : kTexts) {
        const CString text = GetLangText(entry.text);
        // An empty language text keeps the caption given in CreateControls, so a gap in the
        // language table does not blank a control.
        if (text.IsEmpty())
            continue;
        QWidget* widget = findChild<QWidget*>(entry.id);
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(Q(text));
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            group->setTitle(Q(text));
        else if (auto* l = qobject_cast<QLabel*>(widget))
            l->setText(Q(text));
    }
    RelabelUnits();
    m_bInitResult = true;
    return true;
}

// Puts the record's options into the controls, the reverse of what accept does, so an option added
// to one belongs in the other as well. Lengths are kept in millimetres in the record and shown in
// the display unit; the scale is a plain ratio and is not converted.
void DxfFilterDlg::LoadOptions() {
    const MachineParameters& para = *m_pPara;
    auto set = [this](const char* id, int value) { findChild<QAbstractButton*>(id)->setChecked(value != 0); };
    set("1964", para.m_bFilterSmall);
    set("1965", para.m_bStitchCurves);
    set("2050", para.m_bDonotChangeOriginalPos);
    set("2051", para.m_bExpandFilebyLayer);
    set("2084", para.m_bApplyFileName);
    set("2092", para.m_bCustiomDir);
    set(para.m_bOutDir == 0 ? "1732" : "1733", 1);
    set(para.m_bInDir == 0 ? "1734" : "1735", 1);
    set("2094", para.m_bAutoRecognizeMARK);
    set("2099", para.m_bEnableRotate);
    set("2100", para.m_bEnableScale);
    set("2093", para.m_bAutoGroup);
    set("2095", para.m_bNeglectIntersect);
    set("2096", para.m_bProcessSegments);
    set(para.m_iStartPtType == 1 ? "1054" : para.m_iStartPtType == 2 ? "1055" : "1056", 1);
    m_pSmallDis->setText(Number(MmToUnit(para.m_dSmallDis)));
    m_pStitchLen->setText(Number(MmToUnit(para.m_dStitchLen)));
    m_pScale->setText(Number(para.m_dScaleRatio));
    m_pRotateCombo->setCurrentIndex(std::clamp(para.m_iRotateAngle, 0, 2));
    m_pUnitCombo->clear();
    m_pUnitCombo->addItems({"mm", "inch"});
    // The file unit is not read from the record: the list starts at the display unit, and accept
    // keeps the choice in the dialog.
    m_pUnitCombo->setCurrentIndex(g_iDisplayUnit == 1 ? 1 : 0);
    // Must follow the boxes above, since it derives the enabled state from their ticks.
    EnableDirectionControls();
}

// Works from the current ticks and not from the record, so it can be called after loading and
// after any click.
void DxfFilterDlg::EnableDirectionControls() {
    const bool direction = findChild<QAbstractButton*>("2092")->isChecked();
    for (const char* id : {"2060", "2061", "1732", "1733", "1734", "1735"})
        findChild<QWidget*>(id)->setEnabled(direction);
    m_pRotateCombo->setEnabled(findChild<QAbstractButton*>("2099")->isChecked());
    m_pScale->setEnabled(findChild<QAbstractButton*>("2100")->isChecked());
}

void DxfFilterDlg::RelabelUnits() {
    UpdateUnitLabelsOf(*this, g_iDisplayUnit == 1);
}

// Type 0 still shows the layer list, but greyed and without its group box, so the operator sees
// what the drawing holds. Types 1 and 2 each open their own list for editing.
void DxfFilterDlg::ShowListsForFilterType(int type, bool refresh) {
    m_pLayerGroup->setVisible(type == 1);
    m_pLayerList->setVisible(type != 2);
    m_pLayerList->setEnabled(type == 1);
    m_pColorGroup->setVisible(type == 2);
    m_pColorList->setVisible(type == 2);
    m_pColorList->setEnabled(type == 2);
    if (refresh)
        RefreshPreview();
}

// Brings the tool and depth cells in line with a newly chosen head. A cutter head shows its
// mounted tool and sets the depth back to the full thickness, replacing any depth typed before.
// Where no cutter can be found, as for "N/A", the head's own text goes into the tool column and
// the depth stays as it was.
void DxfFilterDlg::OnHeadEdited(CGridListCtrlEx* list, int row, const QString& text) {
    const CString head(text.toUtf8().constData());
    const int cutter = CutterOfHead(head);
    bool cutterText = false;
    for (int i = 0; i < 5; ++i)
        cutterText = cutterText || head == kHeadTexts[i];
    if (cutterText && cutter >= 0) {
        const int tool = m_pPara->m_iCurrentTool[cutter];
        list->SetItemText(row, kToolColumn, Q(ToolTypeName(tool)));
        if (tool >= 0 && tool <= 18)
            list->SetItemText(row, kDepthColumn, Depth(m_pPara->m_dMaterialThickness));
    } else {
        list->SetItemText(row, kToolColumn, text);
    }
}

// Reads the rule from the controls and changes nothing, so it serves each preview refresh as well
// as the final result. Only the list of the chosen type is read; with no filter the row lists get
// no entries.
ImpDataFilterRule DxfFilterDlg::BuildFilterRule() const {
    ImpDataFilterRule rule;
    if (findChild<QAbstractButton*>("1066")->isChecked())
        rule.filterType = 1;
    else if (findChild<QAbstractButton*>("1067")->isChecked())
        rule.filterType = 2;
    const double thickness = m_pPara->m_dMaterialThickness;
    // The depth is held between 0 and the material thickness: at 5 mm, "7.2" becomes 5, "-1"
    // becomes 0 and an empty cell 0.
    auto depthOf = [thickness](const QString& text) {
        double depth = ParseDepth(text);
        if (depth < 0.0)
            depth = 0.0;
        if (depth > thickness)
            depth = thickness;
        return depth;
    };
    // The codes are 0 to 2 for the cutters, 3 for the mark and -1 for no head. "#99" becomes the
    // caller's kissCode, 99 for layers and 100 for colours, provided some cutter holds the
    // kiss-cut tool; otherwise it is -1. This differs from CutterOfHead, which answers "#99" with
    // the cutter's index.
    auto codeOf = [this](const QString& text, int kissCode) {
        const CString head(text.toUtf8().constData());
        for (int i = 0; i < 3; ++i)
            if (head == kHeadTexts[i])
                return i;
        if (head == kHeadTexts[4])
            return 3;
        if (head == kHeadTexts[3]) {
            for (int cutter = 0; cutter < 3; ++cutter)
                if (m_pPara->m_iCurrentTool[cutter] == kKissCutTool)
                    return kissCode;
        }
        return -1;
    };
    if (rule.filterType == 1) {
        // The smaller of the two counts is used so that neither the list nor the vector is read
        // past its end.
        const int rows =
            std::min<int>(m_pLayerList->GetItemCount(), static_cast<int>(m_vecLayerNames.size()));
        for (int i = 0; i < rows; ++i) {
            // A disabled layer is listed as such and still gets its cutter, name and depth below.
            // Those three vectors must grow together, because one index links them.
            if (!m_pLayerList->GetCheck(i))
                rule.layersDisabled.push_back(m_vecLayerNames[i]);
            rule.layerCutters.push_back(codeOf(m_pLayerList->GetItemText(i, kHeadColumn), 99));
            rule.layers.push_back(m_vecLayerNames[i]);
            rule.depths.push_back(depthOf(m_pLayerList->GetItemText(i, kDepthColumn)));
        }
    } else if (rule.filterType == 2) {
        const int rows = std::min<int>(m_pColorList->GetItemCount(), static_cast<int>(m_vecColors.size()));
        for (int i = 0; i < rows; ++i) {
            const int color = static_cast<int>(m_vecColors[i]);
            if (!m_pColorList->GetCheck(i))
                rule.colorsDisabled.push_back(color);
            rule.colorCutters.push_back(codeOf(m_pColorList->GetItemText(i, kHeadColumn), 100));
            rule.colors.push_back(color);
            rule.depths.push_back(depthOf(m_pColorList->GetItemText(i, kDepthColumn)));
        }
    }
    return rule;
}

// The rule has to be set before the preview draws, or it would show the previous choice.
void DxfFilterDlg::RefreshPreview() {
    m_pPreview->SetFilterRule(BuildFilterRule());
    m_pPreview->OnPaint();
    m_pPreview->update();
}

void DxfFilterDlg::accept() {
    // A length that is no number would be taken as 0 and one below 0 filters nothing sensible: the
    // field is named, it takes the focus and the dialog stays open, so the import does not go on.
    auto read = [this](QLineEdit* edit, const char* label, int textId, bool positive, double& value) {
        bool ok = false;
        value = edit->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(value) && (positive ? value > 0.0 : value >= 0.0)) {
            return true;
        }
        // The message names the field by its check box caption; the '&' that marks a keyboard
        // shortcut is taken out so that it does not appear in the text.
        const QString name = findChild<QAbstractButton*>(label)->text().remove('&');
        AfxMessageBox(ruviri::FormatLangText(textId, CString(name.toUtf8().constData())).GetString(),
                      MB_OK | MB_ICONEXCLAMATION);
        edit->setFocus();
        edit->selectAll();
        return false;
    };
    double smallDis = 0.0;
    double stitchLen = 0.0;
    // Starts from the stored ratio, since the edit is read only while scaling is ticked. With the
    // box off, whatever stands in that edit neither blocks OK nor changes the ratio.
    double scale = m_pPara->m_dScaleRatio;
    // The checks run in order and stop at the first failure, so one message appears at a time.
    // Both lengths must be valid even if their boxes are off, because both are stored. Nothing has
    // been written to the record by this method at that point.
    if (!read(m_pSmallDis, "1964", kTextLengthNotValid, false, smallDis) ||
        !read(m_pStitchLen, "1965", kTextLengthNotValid, false, stitchLen) ||
        (findChild<QAbstractButton*>("2100")->isChecked() &&
         !read(m_pScale, "2100", kTextScaleNotValid, true, scale))) {
        return;
    }
    // The rule is kept now so that the caller can fetch it after the dialog has closed.
    m_filterRule = BuildFilterRule();
    MachineParameters& para = *m_pPara;
    auto on = [this](const char* id) { return findChild<QAbstractButton*>(id)->isChecked() ? 1 : 0; };
    para.m_nFilterType = m_filterRule.filterType;
    para.m_dSmallDis = UnitToMm(smallDis);
    para.m_dStitchLen = UnitToMm(stitchLen);
    para.m_bFilterSmall = on("1964");
    para.m_bStitchCurves = on("1965");
    // The three start point buttons become one number: 1 for 1054, 2 for 1055 and 0 for the
    // default, the same coding LoadOptions reads.
    para.m_iStartPtType = on("1054") ? 1 : on("1055") ? 2 : 0;
    para.m_bDonotChangeOriginalPos = on("2050");
    para.m_bExpandFilebyLayer = on("2051");
    para.m_bAutoGroup = on("2093");
    para.m_bNeglectIntersect = on("2095");
    para.m_bAutoRecognizeMARK = on("2094");
    para.m_bProcessSegments = on("2096");
    para.m_bCustiomDir = on("2092");
    // One button of each pair is enough: 0 stands for CCW and 1 for CW.
    para.m_bOutDir = on("1733");
    para.m_bInDir = on("1735");
    para.m_bEnableRotate = on("2099");
    para.m_iRotateAngle = m_pRotateCombo->currentIndex();
    para.m_bEnableScale = on("2100");
    if (para.m_bEnableScale != 0) {
        para.m_dScaleRatio = scale;
    }
    m_iFileUnit = m_pUnitCombo->currentIndex() == 1 ? 1 : 0;
    QDialog::accept();
}

// Handles the wheel and the middle button over the preview and passes everything else on.
// Returning true ends the event here, so the preview itself does not receive it.
bool DxfFilterDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pPreview) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // The zoom is given the pointer in screen coordinates, whereas the panning below uses
            // positions inside the preview; the two must not be mixed.
            const QPoint at = wheel->globalPosition().toPoint();
            m_pPreview->ZoomView(wheel->angleDelta().y(), CPoint(at.x(), at.y()));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::MiddleButton) {
                m_pPreview->SetLastPoint(CPoint(at.x(), at.y()));
                return true;
            }
            if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::MiddleButton)) {
                // Each move pans by the distance since the last one and then stores the new point.
                // From (100, 80) to (110, 75) the pan is 10 and -5; without storing the point,
                // earlier distances would be added again with each move.
                const CPoint last = m_pPreview->GetLastPoint();
                m_pPreview->PanView(at.x() - last.x, at.y() - last.y);
                m_pPreview->SetLastPoint(CPoint(at.x(), at.y()));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Initialisation comes first, so a drawing without items is rejected before the window opens.
int DxfFilterDlg::exec() {
    if (!OnInitDialog())
        return QDialog::Rejected;
    return QDialog::exec();
}

// Fills choice and returns true when the import may go on. On false, after a cancel or an empty
// drawing, choice is left untouched. A runner given in run takes the place of exec and receives
// the dialog before OnInitDialog has been called, so it has to call that itself.
bool DxfFilterDlg::ChooseImportFilter(ImpData& drawing, const CString& title, bool showDialog,
                                      ImportFilterChoice& choice, MachineParameters* para,
                                      const DialogRunner& run) {
    DxfFilterDlg dialog(para);
    dialog.SetImpData(&drawing);
    if (!showDialog) {
        // The proposal is taken as it stands: the window is initialised, never shown.
        if (!dialog.OnInitDialog())
            return false;
        dialog.SetFileName(title);
        choice.applyFileName = dialog.GetApplyFileName();
        choice.fileName = dialog.GetFileName();
        choice.fileUnit = dialog.GetFileUnit();
        // accept never runs on this path, so the rule is built straight from the proposed lists
        // and the parameter record is not written.
        choice.rule = dialog.BuildFilterRule();
        return true;
    }
    dialog.SetFileName(title);
    const int result = run ? run(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    choice.applyFileName = dialog.GetApplyFileName();
    choice.fileName = dialog.GetFileName();
    choice.fileUnit = dialog.GetFileUnit();
    // Here the rule is the one accept stored when the operator confirmed.
    choice.rule = dialog.GetFilterRule();
    return true;
}

// Has to run before the first import that should use this dialog, since it hands the chooser to
// the import code.
void InstallDxfFilterDialog() {
    SetImportFilterChooser([](ImpData& drawing, const CString& title, bool showDialog,
                              ImportFilterChoice& choice, MachineParameters* para) {
        return DxfFilterDlg::ChooseImportFilter(drawing, title, showDialog, choice, para);
    });
}
