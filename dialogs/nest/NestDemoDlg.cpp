/*
 * Turns groups of drawn curves into a nesting task and lets the operator edit it in two lists with
 * previews. RunNestCommand drives the work: it creates the dialog when none is passed in, clears
 * the old task, takes over the curve groups, builds the parts and the sheet, and shows the window.
 * BuildNestTask takes the default count, rotation and sheet size from the machine parameters and
 * fills m_pNestPartList and m_pMatList, whose entries the list rows refer to by ID. Finished cell
 * edits go back to the part or sheet of the row, while the first part row holds defaults that
 * apply to the whole list.
 */
#include "dialogs/nest/NestDemoDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <cctype>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "controls/LangQ.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "dialogs/nest/GeomItemViewWnd.h"
#include "dialogs/nest/NestPartColor.h"
#include "dialogs/nest/PartViewWnd.h"

using namespace ZavaDivedevuz;

namespace {

// Controls and their template captions; the language line replaces a caption when it has text.
struct ControlText {
    int id;
    int textId;
};
constexpr ControlText kControlTexts[] = {
    {1000, 749}, {1001, 750}, {1859, 737}, {1860, 751}, {1006, 745},  {1007, 742},  {1008, 741},  {1005, 748},
    {1010, 740}, {1009, 744}, {1013, 739}, {1014, 743}, {2026, 1029}, {2027, 1028}, {2028, 1119},
};

// The controls of drawing mode that stay hidden and disabled.
constexpr int kPartEditingControls[] = {1014, 2026, 2028, 2027, 1010, 1008, 1013};

// The decimal control ID serves as the Qt object name, so findChild can look a control up by its
// number, as SetRunningState and UpdateLanguageTexts do.
QString ObjectName(int id) {
    return QString::number(id);
}

QString Q(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

// Part list columns 1 to 7 and sheet list columns 1 to 6: header text, width.
struct Column {
    int text;
    int width;
    CGridListCtrlEx::Trait trait;
};
// Entry c describes list column c + 1, because column 0 is the hidden label column. The name, for
// instance, is kPartColumns[1] but column 2.
constexpr Column kPartColumns[] = {
    {162, 40, CGridListCtrlEx::Trait::Text},   {412, 80, CGridListCtrlEx::Trait::Edit},
    {1025, 60, CGridListCtrlEx::Trait::Combo}, {NestDemoDlg::kTextPartSize, 80, CGridListCtrlEx::Trait::Text},
    {165, 60, CGridListCtrlEx::Trait::Number}, {861, 120, CGridListCtrlEx::Trait::Combo},
    {786, 90, CGridListCtrlEx::Trait::Text},
};
constexpr Column kMatColumns[] = {
    {162, 40, CGridListCtrlEx::Trait::Text},  {412, 120, CGridListCtrlEx::Trait::Text},
    {981, 90, CGridListCtrlEx::Trait::Combo}, {762, 80, CGridListCtrlEx::Trait::Text},
    {763, 80, CGridListCtrlEx::Trait::Text},  {165, 100, CGridListCtrlEx::Trait::Text},
};
// Name and grade sit at columns 2 and 3 in both lists. The numbers from 4 on fit the part list
// only: column 5 is the count there but the height in the sheet list, so AddMatRow writes its last
// three columns by plain number.
constexpr int kNameColumn = 2;
constexpr int kGradeColumn = 3;
constexpr int kSizeColumn = 4;
constexpr int kCountColumn = 5;
constexpr int kRotationColumn = 6;
constexpr int kNestedColumn = 7;

// The position in the array is the grade number, so 0 is A and 5 is F.
constexpr const char* kGradeNames[] = {"A", "B", "C", "D", "E", "F"};
// The position in the array is the style number kept in the part and in the machine parameters.
// Reordering the entries would change the meaning of stored values.
constexpr const char* kRotStyleNames[] = {
    "Free Rotate/自由转动", "90 Increment//90度旋转", "180 Increment//180旋转", "0 Fixed//固定0度",
    "90 Fixed//固定90度",   "180 Fixed//固定1800度",  "270 Fixed//固定270度",   "Custom Rotation//自定义角度",
};

// The count as the numeric editor lets it in: digits only; an empty text gives 0.
int CountOf(const QString& text) {
    // Reading stops at the first character that is not a digit, so "12a5" gives 12 and "-5" gives
    // 0. The limit is tested before the multiplication: count is then at most 100000000, and the
    // largest result, 1000000009, still fits in a 32-bit int.
    int count = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || count > 100000000)
            break;
        count = count * 10 + c.digitValue();
    }
    return count;
}

// Column 0 of a row carries the ID of its part or sheet under this role. PartOfRow and MatOfRow
// use it to find the object, so they do not depend on the list positions matching the row numbers.
constexpr int kIdRole = Qt::UserRole;

}  // namespace

// A grade outside 0 to 5 shows as N/A. GradeFromName turns that text back into -1, so an ungraded
// part or sheet stays ungraded when its cell is edited and left at N/A.
CString GradeToName(int grade) {
    return grade >= 0 && grade < 6 ? CString(kGradeNames[grade]) : CString("N/A");
}

int GradeFromName(const CString& name) {
    for (int grade = 0; grade < 6; ++grade)
        if (name == kGradeNames[grade])
            return grade;
    return -1;
}

// These are the choices of the grade combo boxes. The N/A entry at the end lets the operator take
// a grade away again.
QStringList GetGradeNames() {
    QStringList names;
    for (const char* name : kGradeNames)
        names << name;
    names << "N/A";
    return names;
}

// A style outside 0 to 7 gives an empty text, which RotStyleShownName passes on unchanged because
// it finds no slash in it.
CString RotStyleToName(int style) {
    return style >= 0 && style < 8 ? CString(kRotStyleNames[style]) : CString();
}

// The combo box delivers the half of the name shown in the current language, so that half is
// accepted as well as the full two-language name. Text that matches no entry gives style 0, free
// rotation.
int RotStyleFromName(const CString& name) {
    for (int style = 0; style < 7; ++style)
        if (name == kRotStyleNames[style] || name == RotStyleShownName(style))
            return style;
    return 0;
}

CString RotStyleShownName(int style) {
    // The names hold both languages, English first: the lists show the operator's half.
    const std::string name = RotStyleToName(style).GetString();
    // Some names part the halves with one slash and others with two. Cutting before the first
    // slash and after the last one handles both: "90 Increment//90度旋转" gives "90 Increment", or
    // "90度旋转" when g_iLanguage is 2.
    const size_t first = name.find('/');
    if (first == std::string::npos)
        return name.c_str();
    if (g_iLanguage == 2)
        return name.substr(name.find_last_of('/') + 1).c_str();
    return name.substr(0, first).c_str();
}

QStringList GetRotStyleNames() {
    QStringList names;
    for (int style = 0; style < 8; ++style)
        names << Q(RotStyleShownName(style));
    return names;
}

// Both parameter functions capture the card by reference, so the card must outlive the dialog. The
// reader returns a copy of the record, and a change to that copy takes effect only when it is
// handed to the writer.
NestDemoDlg::NestDemoDlg(QWidget* parent, CNewMotionCard& card)
    : QDialog(parent),
      m_pNestPartList(std::make_shared<NestPartList>()),
      m_pMatList(std::make_shared<MatList>()),
      m_card(card),
      m_readMachineParameters([&card] { return card.m_Para; }),
      m_writeMachineParameters([&card](const MachineParameters& para) {
          // Only the quick-nest values that the lists, the sheet commands and the run change go
          // back into the record; it is saved with it.
          MachineParameters& record = card.m_Para;
          // A field changed elsewhere in the passed copy is dropped here. A new setting that the
          // dialog should store needs its own line in this list.
          record.m_iPartTotalSz = para.m_iPartTotalSz;
          record.m_iRotateType = para.m_iRotateType;
          record.m_dBinSize_len = para.m_dBinSize_len;
          record.m_dBinSize_width = para.m_dBinSize_width;
          record.m_iMatTotalSz = para.m_iMatTotalSz;
      }),
      m_defaultCurveName([](const CCompoundCurve*) { return CString("N/A"); }) {
    setObjectName(ObjectName(kTemplateId));
    // 551 x 453 dialog units of an 8-point font.
    setFixedSize(964, 736);
    setWindowTitle(QString::fromUtf8(GetLangText(kTextCaption).GetString()));
    // The controls must exist before the steps below: UpdateLanguageTexts sets their captions,
    // LoadNestParamFile ticks the check boxes through UpdateData, and AddDefaultsRow writes into
    // the part list.
    CreateControls();
    QPalette pal = palette();
    // A COLORREF holds red in its lowest byte, then green, then blue, while QColor takes red
    // first. The bytes are therefore picked out from the low end upwards.
    pal.setColor(QPalette::Window, QColor(kBackgroundColor & 0xFF, (kBackgroundColor >> 8) & 0xFF,
                                          (kBackgroundColor >> 16) & 0xFF));
    setPalette(pal);
    setAutoFillBackground(true);
    UpdateLanguageTexts();
    LoadNestParamFile(CString(NestParamFilePath().c_str()));
    AddDefaultsRow();
}

// The views are child widgets, which Qt deletes only after this body has run, so they are still
// alive here to release their GL resources.
NestDemoDlg::~NestDemoDlg() {
    m_pPartView->ReleaseGlResources();
    m_pMatView->ReleaseGlResources();
    NestFacade::UnloadNestKernel();
}

void NestDemoDlg::CreateControls() {
    // The helpers give each control the dialog as parent, so Qt deletes it with the dialog, and
    // name it by its ID for later lookup. Places are in pixels of the fixed-size window.
    auto addButton = [this](int id, const char* caption, const QRect& place) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(ObjectName(id));
        button->setGeometry(place);
        return button;
    };
    auto addGroup = [this](int id, const char* caption, const QRect& place) {
        auto* group = new QGroupBox(QString::fromUtf8(caption), this);
        group->setObjectName(ObjectName(id));
        group->setGeometry(place);
    };
    auto addList = [this](int id, const QRect& place) {
        auto* list = new CGridListCtrlEx(this);
        list->setObjectName(ObjectName(id));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->SetExtendedStyle(list->GetExtendedStyle() | CGridListCtrlEx::LVS_EX_FULLROWSELECT);
        list->setGeometry(place);
        return list;
    };
    auto addCheck = [this](int id, const char* caption, const QRect& place) {
        auto* check = new QCheckBox(QString::fromUtf8(caption), this);
        check->setObjectName(ObjectName(id));
        check->setGeometry(place);
        return check;
    };

    addGroup(1859, "Parts which will be nested", QRect(10, 8, 944, 330));
    m_pPartListCtrl = addList(1002, QRect(22, 32, 600, 294));
    m_pPartView = new PartViewWnd(this);
    m_pPartView->setObjectName(ObjectName(1021));
    m_pPartView->setGeometry(QRect(634, 32, 308, 294));
    addGroup(1860, "Materials which will be consumed", QRect(10, 346, 944, 318));
    m_pMatListCtrl = addList(1004, QRect(22, 370, 600, 282));
    m_pMatView = new GeomItemViewWnd(this);
    m_pMatView->setObjectName(ObjectName(8022));
    m_pMatView->setGeometry(QRect(634, 370, 308, 282));

    const int row = 680;
    connect(addButton(1007, "Add Rect Material", QRect(10, row, 150, 32)), &QPushButton::clicked, this,
            &NestDemoDlg::OnAddRectMaterial);
    connect(addButton(1009, "Edit Material", QRect(168, row, 130, 32)), &QPushButton::clicked, this,
            &NestDemoDlg::OnEditMaterial);
    connect(addButton(1006, "Delete Material", QRect(306, row, 130, 32)), &QPushButton::clicked, this,
            &NestDemoDlg::OnDeleteMaterial);
    connect(addButton(1005, "Config", QRect(444, row, 110, 32)), &QPushButton::clicked, this,
            &NestDemoDlg::OnConfig);
    connect(addButton(1000, "Execute", QRect(700, row, 120, 32)), &QPushButton::clicked, this,
            &NestDemoDlg::OnExecute);
    connect(addButton(1001, "Quit", QRect(832, row, 120, 32)), &QPushButton::clicked, this,
            &NestDemoDlg::OnQuit);

    // The template's hidden controls: the import and hand-editing controls, unused here.
    QPushButton* addPartFromDxf = addButton(1003, "Add Part From DXF/DWG", QRect(10, row, 150, 32));
    addPartFromDxf->setEnabled(false);
    addPartFromDxf->hide();
    // Buttons 1008, 1010, 1013 and 1014 and the three check boxes below are not hidden here,
    // although they share places with other controls; 1008 lies exactly over 1009. SetRunningState
    // hides them, so it has to run before the dialog is shown.
    addButton(1008, "Delete Part", QRect(168, row, 130, 32));
    addButton(1010, "Part Config", QRect(306, row, 130, 32));
    addButton(1011, "Load Task", QRect(444, row, 110, 32))->hide();
    addButton(1012, "Save Task", QRect(562, row, 110, 32))->hide();
    addButton(1013, "Add Rect/Round Part", QRect(10, row, 150, 32));
    addButton(1014, "Add Material From DXF/DWG", QRect(168, row, 150, 32));
    for (const int id : {1015, 1016}) {
        QPushButton* unused =
            addButton(id, id == 1015 ? "Edit Ancillary Data" : "Quick nest", QRect(306, row, 130, 32));
        unused->setEnabled(false);
        unused->hide();
    }
    m_pCheckAutoQuit = addCheck(2026, "Check1", QRect(562, row - 24, 130, 20));
    m_pCheckAutoSaveTask = addCheck(2027, "Check2", QRect(562, row - 24, 130, 20));
    m_pCheckUseLastAlg = addCheck(2028, "Check2", QRect(562, row - 24, 130, 20));

    InitPartListColumns();
    InitMatListColumns();
    // Selection changes are ignored while m_bUpdatingList is set. ClearTask needs this, since
    // deleting selected rows changes the selection and would otherwise ask for previews of parts
    // that are being removed.
    connect(m_pPartListCtrl, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_bUpdatingList == 0)
            ShowSelectedPart();
    });
    connect(m_pMatListCtrl, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_bUpdatingList == 0)
            ShowSelectedMat();
    });
    connect(m_pPartListCtrl, &CGridListCtrlEx::endLabelEdit, this, &NestDemoDlg::OnPartListEndEdit);
    connect(m_pMatListCtrl, &CGridListCtrlEx::endLabelEdit, this, &NestDemoDlg::OnMatListEndEdit);
    m_pPartView->InitGlView();
    m_pMatView->InitGlView();
}

void NestDemoDlg::InitPartListColumns() {
    // Column 0 is the list's hidden label column.
    m_pPartListCtrl->InsertColumnTrait(0, QString(), CGridListCtrlEx::LVCFMT_LEFT, 0);
    for (int c = 0; c < static_cast<int>(std::size(kPartColumns)); ++c)
        m_pPartListCtrl->InsertColumnTrait(c + 1, LangQ(kPartColumns[c].text), CGridListCtrlEx::LVCFMT_LEFT,
                                           kPartColumns[c].width, kPartColumns[c].trait);
    // The choices must be texts that GradeFromName and RotStyleFromName understand, because a
    // finished edit arrives as text and is translated back by them.
    m_pPartListCtrl->SetColumnItems(kGradeColumn, GetGradeNames());
    m_pPartListCtrl->SetColumnItems(kRotationColumn, GetRotStyleNames());
}

void NestDemoDlg::InitMatListColumns() {
    m_pMatListCtrl->InsertColumnTrait(0, QString(), CGridListCtrlEx::LVCFMT_LEFT, 0);
    for (int c = 0; c < static_cast<int>(std::size(kMatColumns)); ++c)
        m_pMatListCtrl->InsertColumnTrait(c + 1, LangQ(kMatColumns[c].text), CGridListCtrlEx::LVCFMT_LEFT,
                                          kMatColumns[c].width, kMatColumns[c].trait);
    m_pMatListCtrl->SetColumnItems(kGradeColumn, GetGradeNames());
}

// Creates row 0 of the part list if the list is empty and refreshes its values otherwise, so it
// can be called again for each new task. Count and rotation come from the machine parameters; the
// grade has no stored default and returns to N/A.
void NestDemoDlg::AddDefaultsRow() {
    const MachineParameters para = m_readMachineParameters();
    // The previous state is put back at the end, so a call made while the list is already being
    // updated does not switch the selection handlers on too early.
    const bool updating = m_bUpdatingList != 0;
    m_bUpdatingList = 1;
    if (m_pPartListCtrl->GetItemCount() == 0)
        m_pPartListCtrl->InsertItem(0, QString());
    m_pPartListCtrl->SetItemText(0, kGradeColumn, "N/A");
    m_pPartListCtrl->SetItemText(0, kCountColumn, QString::number(para.m_iPartTotalSz));
    m_pPartListCtrl->SetItemText(0, kRotationColumn, Q(RotStyleShownName(para.m_iRotateType)));
    m_bUpdatingList = updating ? 1 : 0;
}

void NestDemoDlg::SelectLastRow(CGridListCtrlEx* list) {
    const int last = list->GetItemCount() - 1;
    if (last < 0)
        return;
    // As in the MFC list control, index -1 addresses every row. The old selection is dropped first
    // so that only the last row ends up selected.
    list->SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
    list->EnsureVisible(last);
    list->SetItemState(last, CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED,
                       CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED);
    list->setFocus();
}

// Appends one part at the end of the list. Row 0 must already hold the defaults, otherwise the
// part would land there and PartOfRow would not find it. A null entry or one without geometry
// owner is skipped.
void NestDemoDlg::AddPartRow(const NestPartPtr& nestPart) {
    if (!nestPart || !nestPart->GetPart())
        return;
    const PartPtr part = nestPart->GetPart();
    const int row = m_pPartListCtrl->InsertItem(m_pPartListCtrl->GetItemCount(), QString());
    m_pPartListCtrl->topLevelItem(row)->setData(0, kIdRole, QVariant::fromValue<qint64>(nestPart->GetID()));
    // The defaults row takes index 0, so the row index is already the number counted from 1. The
    // sheet list has no such row and needs row + 1.
    m_pPartListCtrl->SetItemText(row, 1, QString::number(row));
    m_pPartListCtrl->SetItemText(row, kNameColumn, QString::fromStdString(part->GetName()));
    m_pPartListCtrl->SetItemText(row, kGradeColumn, Q(GradeToName(nestPart->m_iGrade)));
    // The size shown is that of the bounding box, so a circle of radius 25 reads "50.0 * 50.0". A
    // part without a geometry list shows zero-argument Rect2D dimensions.
    const Rect2D box = part->GetGeomItemList() ? part->GetGeomItemList()->GetRectBox() : Rect2D();
    CString size;
    size.Format("%.1f * %.1f", box.GetWidth(), box.GetHeight());
    m_pPartListCtrl->SetItemText(row, kSizeColumn, Q(size));
    m_pPartListCtrl->SetItemText(row, kCountColumn, QString::number(nestPart->GetNestCount()));
    m_pPartListCtrl->SetItemText(row, kRotationColumn, Q(RotStyleShownName(nestPart->GetRotStyle())));
    const auto nested = m_mapNestedCount.find(part->GetID());
    m_pPartListCtrl->SetItemText(row, kNestedColumn,
                                 QString::number(nested == m_mapNestedCount.end() ? 0 : nested->second));
}

// Appends one sheet and selects its row. The size columns show the rectangle itself or, for a
// polygon sheet, its bounding box; a polygon sheet without a polygon keeps the default box.
void NestDemoDlg::AddMatRow(const MatPtr& mat) {
    if (!mat)
        return;
    Rect2D box;
    if (mat->GetType() == Mat::kRectMat)
        box = std::static_pointer_cast<RectMat>(mat)->GetMatRect();
    else if (const Polygon2DPtr polygon = std::static_pointer_cast<PolyMat>(mat)->GetMatPolygon())
        box = polygon->GetBoundaryRect();
    const int row = m_pMatListCtrl->InsertItem(m_pMatListCtrl->GetItemCount(), QString());
    m_pMatListCtrl->topLevelItem(row)->setData(0, kIdRole, QVariant::fromValue<qint64>(mat->GetID()));
    m_pMatListCtrl->SetItemText(row, 1, QString::number(row + 1));
    m_pMatListCtrl->SetItemText(row, kNameColumn, QString::fromStdString(mat->GetName()));
    m_pMatListCtrl->SetItemText(row, kGradeColumn, Q(GradeToName(mat->m_iGrade)));
    CString number;
    number.Format("%.3f", box.GetWidth());
    m_pMatListCtrl->SetItemText(row, 4, Q(number));
    number.Format("%.3f", box.GetHeight());
    m_pMatListCtrl->SetItemText(row, 5, Q(number));
    m_pMatListCtrl->SetItemText(row, 6, QString::number(mat->GetMatCount()));
    SelectLastRow(m_pMatListCtrl);
}

// Row 0 gives null because it holds the defaults and stands for no part. A row beyond the end, or
// one without an ID, gives null too, so callers must test the result.
NestPartPtr NestDemoDlg::PartOfRow(int row) const {
    if (row <= 0 || row >= m_pPartListCtrl->GetItemCount())
        return {};
    const QVariant id = m_pPartListCtrl->topLevelItem(row)->data(0, kIdRole);
    return id.isValid() ? m_pNestPartList->GetNestPartByID(id.toLongLong()) : NestPartPtr();
}

MatPtr NestDemoDlg::MatOfRow(int row) const {
    if (row < 0 || row >= m_pMatListCtrl->GetItemCount())
        return {};
    const QVariant id = m_pMatListCtrl->topLevelItem(row)->data(0, kIdRole);
    return id.isValid() ? m_pMatList->GetMatByID(id.toLongLong()) : MatPtr();
}

void NestDemoDlg::ShowSelectedPart() {
    // Several rows can be selected at once; the lowest one in the list wins. The search starts at
    // row 1, so selecting only the defaults row leaves the preview as it is.
    int last = -1;
    for (int row = 1; row < m_pPartListCtrl->GetItemCount(); ++row)
        if (m_pPartListCtrl->GetItemState(row, CGridListCtrlEx::LVIS_SELECTED) != 0)
            last = row;
    if (last < 0)
        return;
    ShowPartPreview(PartOfRow(last));
}

void NestDemoDlg::ShowSelectedMat() {
    int last = -1;
    for (int row = 0; row < m_pMatListCtrl->GetItemCount(); ++row)
        if (m_pMatListCtrl->GetItemState(row, CGridListCtrlEx::LVIS_SELECTED) != 0)
            last = row;
    if (last < 0)
        return;
    ShowSheetPreview(MatOfRow(last));
}

// Receives the finished text of a cell. For a row above 0 it changes that one part; for row 0 it
// stores the new default where there is a field for it and then copies the value to all part rows.
void NestDemoDlg::OnPartListEndEdit(int row, int column, const QString& text) {
    if (row > 0) {
        const NestPartPtr nestPart = PartOfRow(row);
        if (!nestPart || !nestPart->GetPart())
            return;
        const PartPtr part = nestPart->GetPart();
        switch (column) {
            case kCountColumn:
                nestPart->SetNestCount(CountOf(text));
                break;
            case kNameColumn: {
                const CString old(part->GetName().c_str());
                const CString renamed(text.toUtf8().constData());
                // The item counts are filed under the part name, so a rename has to move them to
                // the new key. They are moved out before the erase, which destroys the entry. A
                // part whose old name has no entry keeps its name.
                if (const auto entry = m_mapPartItemGroups.find(old); entry != m_mapPartItemGroups.end()) {
                    std::vector<int> counts = std::move(entry->second);
                    m_mapPartItemGroups.erase(entry);
                    m_mapPartItemGroups[renamed] = std::move(counts);
                    part->SetName(renamed.str());
                }
                break;
            }
            case kGradeColumn:
                nestPart->m_iGrade = GradeFromName(CString(text.toUtf8().constData()));
                break;
            case kRotationColumn:
                nestPart->SetRotStyle(RotStyleFromName(CString(text.toUtf8().constData())));
                break;
            default:
                break;
        }
        return;
    }
    // The defaults row applies its value to every part.
    if (column != kCountColumn && column != kGradeColumn && column != kRotationColumn)
        return;
    // The same text is read in all three ways, but only the reading that belongs to the edited
    // column is used below.
    const int count = CountOf(text);
    const int grade = GradeFromName(CString(text.toUtf8().constData()));
    const int style = RotStyleFromName(CString(text.toUtf8().constData()));
    // Count and rotation are written to the machine parameters and so become the defaults of the
    // next task. The grade has no field there and only reaches the parts now in the list.
    if (column == kCountColumn || column == kRotationColumn) {
        MachineParameters para = m_readMachineParameters();
        if (column == kCountColumn)
            para.m_iPartTotalSz = count;
        else
            para.m_iRotateType = style;
        m_writeMachineParameters(para);
    }
    for (int r = 1; r < m_pPartListCtrl->GetItemCount(); ++r) {
        m_pPartListCtrl->SetItemText(r, column, text);
        const NestPartPtr nestPart = PartOfRow(r);
        if (!nestPart)
            continue;
        if (column == kCountColumn)
            nestPart->SetNestCount(count);
        else if (column == kGradeColumn)
            nestPart->m_iGrade = grade;
        else
            nestPart->SetRotStyle(style);
    }
}

// Only the grade of a sheet can be changed in the list; an edit in another column is ignored.
void NestDemoDlg::OnMatListEndEdit(int row, int column, const QString& text) {
    if (column != kGradeColumn)
        return;
    if (const MatPtr mat = MatOfRow(row))
        mat->m_iGrade = GradeFromName(CString(text.toUtf8().constData()));
}

// The listed controls are hidden whatever the value is, 0 included. The value itself decides
// whether BuildNestTask adds a sheet.
void NestDemoDlg::SetRunningState(int value) {
    m_bDrawingMode = value;
    for (const int id : kPartEditingControls) {
        if (QWidget* control = findChild<QWidget*>(ObjectName(id))) {
            control->setEnabled(false);
            control->hide();
        }
    }
}

void NestDemoDlg::GetTempTaskFile(CString& path) {
    const std::string folder = ruviri::ProgramFolder() + "/Files/NestingFileTemp";
    std::error_code error;
    // The error_code overloads do not report file system failures by exception. The path is set in
    // any case, so getting one back does not prove that the folder exists.
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
    }
    path = CString((folder + "/Nesting_temp.xml").c_str());
}

// Empties the lists, the task and the previews. It also drops the stored curve groups, so it must
// run before SetPartCurveGroups and SetMatCurveGroups, not after them.
void NestDemoDlg::ClearTask() {
    m_bUpdatingList = 1;
    // The rows go with their parts and sheets; the defaults row stays.
    while (m_pPartListCtrl->GetItemCount() > 1)
        m_pPartListCtrl->DeleteItem(m_pPartListCtrl->GetItemCount() - 1);
    m_pMatListCtrl->DeleteAllItems();
    while (!m_pNestPartList->empty()) {
        const NestPartPtr nestPart = m_pNestPartList->front();
        if (nestPart && nestPart->GetPart()) {
            // The side maps go with their part, so a rebuild leaves nothing of the last one.
            m_mapNestedCount.erase(nestPart->GetPart()->GetID());
            m_mapPartColor.erase(nestPart->GetPart()->GetID());
        }
        // If an entry is null or cannot be deleted by its ID, it is erased from the front
        // directly. Each pass thus removes an entry, and the loop comes to an end.
        if (!nestPart || !m_pNestPartList->DelNestPartByID(nestPart->GetID())) {
            m_pNestPartList->erase(m_pNestPartList->begin());
        }
    }
    while (!m_pMatList->empty()) {
        const MatPtr mat = m_pMatList->front();
        if (!mat || !m_pMatList->DelMatByID(mat->GetID())) {
            m_pMatList->erase(m_pMatList->begin());
        }
    }
    m_pPartView->SetPart(GeomItemListPtr(), 0);
    m_pPartView->SetAncillaryData(AncillaryDataPtr());
    m_pMatView->SetGeomItemList(GeomItemListPtr());
    m_pPartView->update();
    m_pMatView->update();
    m_bUpdatingList = 0;
    // Only the pointers are dropped; the curves themselves are not deleted here.
    for (std::vector<CCompoundCurve*>& group : m_vecPartCurveGroups) {
        group.clear();
    }
    for (std::vector<CCompoundCurve*>& group : m_vecMatCurveGroups) {
        group.clear();
    }
    m_vecPartCurveGroups.clear();
    m_vecMatCurveGroups.clear();
}

// Appends the caller's groups to those already stored and leaves the caller's container empty. The
// curves are not copied: the dialog keeps plain pointers, and BuildNestTask later reads and
// renames the curves through them.
void NestDemoDlg::SetPartCurveGroups(CurveGroups& groups) {
    for (std::vector<CCompoundCurve*>& group : groups) {
        m_vecPartCurveGroups.push_back(group);
        group.clear();
    }
    groups.clear();
}

void NestDemoDlg::SetMatCurveGroups(CurveGroups& groups) {
    for (std::vector<CCompoundCurve*>& group : groups) {
        m_vecMatCurveGroups.push_back(group);
        group.clear();
    }
    groups.clear();
}

// Makes one part from each usable curve group, adds the sheet in drawing mode and previews the
// first of each. It adds to the part and sheet lists without emptying them, so ClearTask has to
// come first.
void NestDemoDlg::BuildNestTask() {
    m_mapPartItemGroups.clear();
    AddDefaultsRow();
    const MachineParameters para = m_readMachineParameters();
    const int partCount = para.m_iPartTotalSz;
    const int rotStyle = para.m_iRotateType;
    for (size_t i = 0; i < m_vecPartCurveGroups.size(); ++i) {
        const std::vector<CCompoundCurve*>& group = m_vecPartCurveGroups[i];
        if (group.empty() || group.front() == nullptr) {
            continue;
        }
        CCompoundCurve* first = group.front();
        // The name comes from the layer of the first curve, then from m_defaultCurveName, and
        // finally from the group's position. With the initial N/A function, a third group without
        // a layer name becomes KRV_Part_3.
        CString name = first->m_strLayer;
        if (name.IsEmpty()) {
            name = m_defaultCurveName(first);
        }
        if (name == "N/A") {
            name.Format("KRV_Part_%d", static_cast<int>(i + 1));
        }
        // Names must be unique because they are the keys of m_mapPartItemGroups. If "A" is taken,
        // the group at index 3 becomes "A_3", and "A_3_3" if that is taken as well. Only accepted
        // groups enter the map, so a rejected one does not reserve its name.
        while (m_mapPartItemGroups.count(name) != 0) {
            name.AppendFormat("_%d", static_cast<int>(i));
        }
        first->m_strLayer = name;

        auto part = std::make_shared<Part>();
        part->SetName(name.str());
        GeomItemListPtr items(new GeomItemList);
        std::vector<int> itemCounts;
        for (CCompoundCurve* curve : group) {
            if (curve == nullptr) {
                continue;
            }
            // The final name is written back to every curve of the group, which ties the drawing's
            // curves to the part made from them.
            curve->m_strLayer = name;
            if (curve->m_bCircle != 0) {
                // A circle becomes a single full arc from 0 to 2 pi. Its centre is the middle of
                // the bounding box: X from 10 to 30 gives 20.
                const CBox3D box = curve->GetBoundingRect(true);
                items->push_back(GeomItemPtr(
                    new ArcItem(Point2D((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0),
                                curve->m_dRadius, 0.0, 2.0 * std::numbers::pi)));
            } else {
                curve->ToGeomItemsInCutDirection(items, kCurveItemTolerance);
            }
            // These are running totals, not counts for each curve. A contour of four lines
            // followed by a circle gives 4 and 5, so the circle owns the item at index 4. Null
            // curves add no entry.
            itemCounts.push_back(static_cast<int>(items->size()));
        }
        part->SetGeomItemList(items);
        part->SetAncillaryData(std::make_shared<AncillaryData>());
        // A group whose contours do not close is left out without a word.
        if (NestFacade::CheckClosedBoundary(part, m_nestParam.GetConTol()).GetErrorCode() != 0) {
            continue;
        }
        auto nestPart =
            std::make_shared<NestPart>(part, NestPriority(kPartPriority), partCount, rotStyle, false);
        // The region number of the first curve is taken as the grade: 0 shows as A, and a number
        // outside 0 to 5 shows as N/A.
        nestPart->m_iGrade = first->m_iRegion;
        m_pNestPartList->push_back(nestPart);
        // The nested count is entered before AddPartRow, which shows it. Counts and colours are
        // keyed by part ID and therefore survive a rename, unlike the item counts, which are keyed
        // by name.
        m_mapNestedCount[part->GetID()] = 0;
        m_mapPartColor[part->GetID()] = NextPartColor(m_iColorIndex);
        m_mapPartItemGroups[name] = std::move(itemCounts);
        AddPartRow(nestPart);
    }
    if (m_bDrawingMode != 0) {
        BuildSheet(para);
    }
    if (!m_pNestPartList->empty()) {
        ShowPartPreview(m_pNestPartList->front());
    }
    if (!m_pMatList->empty()) {
        ShowSheetPreview(m_pMatList->front());
    }
}

// Starts a nesting session or reuses the dialog passed in. The caller keeps the returned pointer
// and passes it next time; null makes a second dialog. The dialog has no parent widget that would
// delete it. The card is used only on creation, so a reused dialog stays with its first card. Both
// curve containers come back empty.
NestDemoDlg* NestDemoDlg::RunNestCommand(NestDemoDlg* dialog, CurveGroups& partGroups,
                                         CurveGroups& sheetGroups, CNewMotionCard& card) {
    if (dialog == nullptr) {
        dialog = new NestDemoDlg(nullptr, card);
        dialog->SetRunningState(1);
        CString tempTaskFile;
        // The path is not used further here; the call matters for creating the temporary folder.
        dialog->GetTempTaskFile(tempTaskFile);
    }
    dialog->ClearTask();
    dialog->SetPartCurveGroups(partGroups);
    dialog->SetMatCurveGroups(sheetGroups);
    dialog->BuildNestTask();
    if (const QScreen* screen = dialog->screen()) {
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    dialog->show();
    // A reused dialog may already be open behind other windows, where show alone would not bring
    // it forward.
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

// Length runs along X and width along Y, from the origin. For 3000 by 1500 the corners are (0,0),
// (0,1500), (3000,1500), (3000,0) and back. Each line starts exactly where the last one ended, so
// the outline is closed.
GeomItemListPtr NestDemoDlg::BuildSheetOutline(double length, double width) {
    GeomItemListPtr outline(new GeomItemList);
    outline->push_back(GeomItemPtr(new LineItem(Point2D(0, 0), Point2D(0, width))));
    outline->push_back(GeomItemPtr(new LineItem(Point2D(0, width), Point2D(length, width))));
    outline->push_back(GeomItemPtr(new LineItem(Point2D(length, width), Point2D(length, 0))));
    outline->push_back(GeomItemPtr(new LineItem(Point2D(length, 0), Point2D(0, 0))));
    return outline;
}

// Builds the sheet from the stored bin size, not from the sheet curve groups. If no closed polygon
// results, the operator gets a message and the task stays without a sheet.
void NestDemoDlg::BuildSheet(const MachineParameters& para) {
    const GeomItemListPtr outlineItems = BuildSheetOutline(para.m_dBinSize_len, para.m_dBinSize_width);
    const Poly2DListPtr polygons =
        NestFacade::BuildPolyListFromLineArc(*outlineItems, m_nestParam.GetConTol());
    if (polygons->empty()) {
        AfxMessageBox(GetLangText(kTextNoSheetOutline).GetString());
        return;
    }
    // The polygon with the largest area is the sheet's edge. It is taken out of the list so that
    // what remains can be treated as holes.
    const Polygon2DPtr outline = polygons->GetMaxAreaPoly();
    polygons->RemovePoly(outline);
    const std::vector<LineSeg2D> edges = outline->GetLineList();
    // Four points and no holes are required first, since the test below reads edges 0 to 3. Equal
    // opposite edges and a dot product near 0 between neighbours then make it a rectangle: 1500,
    // 3000, 1500, 3000 with square corners passes, a slanted parallelogram does not.
    bool rectangle = outline->GetPointList().size() == 4 && polygons->empty();
    if (rectangle) {
        const DoublePair d0 = edges[0].GetDirection();
        const DoublePair d1 = edges[1].GetDirection();
        rectangle = std::fabs(edges[0].GetLength() - edges[2].GetLength()) <= 1e-4 &&
                    std::fabs(edges[1].GetLength() - edges[3].GetLength()) <= 1e-4 &&
                    std::fabs(d0.X() * d1.X() + d0.Y() * d1.Y()) <= 1e-4;
    }
    MatPtr mat;
    if (rectangle) {
        mat = std::make_shared<RectMat>("KRV_mat", outline->GetBoundaryRect(), para.m_iMatTotalSz);
    } else {
        // A polygon sheet is entered once, whereas a rectangle takes its count from m_iMatTotalSz.
        auto polyMat = std::make_shared<PolyMat>("KRV_mat", outline, 1);
        polyMat->SetUselessHoleList(std::vector<Polygon2DPtr>(polygons->begin(), polygons->end()));
        mat = polyMat;
    }
    // AddMatRow selects the new row, and the selection handler looks the sheet up in m_pMatList by
    // ID, so the sheet has to be in the list before its row is added.
    m_pMatList->push_back(mat);
    mat->m_iGrade = -1;
    AddMatRow(mat);
}

// True when no part has a requested count above 0, which includes an empty part list. It looks at
// the count to be nested, not at the results in m_mapNestedCount.
bool NestDemoDlg::NoPartNested() const {
    for (const NestPartPtr& nestPart : *m_pNestPartList) {
        if (nestPart && nestPart->GetNestCount() > 0) {
            return false;
        }
    }
    return true;
}

void NestDemoDlg::UpdateLanguageTexts() {
    for (int c = 0; c < static_cast<int>(std::size(kPartColumns)); ++c)
        m_pPartListCtrl->SetColumnHeading(c + 1, LangQ(kPartColumns[c].text));
    for (int c = 0; c < static_cast<int>(std::size(kMatColumns)); ++c)
        m_pMatListCtrl->SetColumnHeading(c + 1, LangQ(kMatColumns[c].text));
    for (const ControlText& entry : kControlTexts) {
        const CString text = GetLangText(entry.textId);
        if (text.IsEmpty()) {
            continue;  // a language file without the line keeps the English caption
        }
        QWidget* control = findChild<QWidget*>(ObjectName(entry.id));
        // Push buttons and check boxes share QAbstractButton and its setText, while a group box
        // has a title instead. A missing control makes both casts null and is passed over.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(QString::fromUtf8(text.GetString()));
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            group->setTitle(QString::fromUtf8(text.GetString()));
        }
    }
}

// Gathers the option fields for the parameter file. SetOptions is its counterpart, and a new
// option has to be added to both or it is lost on saving or loading.
NestTaskOptions NestDemoDlg::Options() const {
    NestTaskOptions options;
    options.m_iNestingTime = m_iNestingTime;
    options.m_bAutoSaveTask = m_bAutoSaveTask;
    options.m_bUseLastAlg = m_bUseLastAlg;
    options.m_bAutoQuit = m_bAutoQuit;
    options.m_bNeedSheetBorder = m_bNeedSheetBorder;
    options.m_bOutputOnce = m_bOutputOnce;
    return options;
}

void NestDemoDlg::SetOptions(const NestTaskOptions& options) {
    m_iNestingTime = options.m_iNestingTime;
    m_bAutoSaveTask = options.m_bAutoSaveTask;
    m_bUseLastAlg = options.m_bUseLastAlg;
    m_bAutoQuit = options.m_bAutoQuit;
    m_bNeedSheetBorder = options.m_bNeedSheetBorder;
    m_bOutputOnce = options.m_bOutputOnce;
}

void NestDemoDlg::LoadNestParamFile(const CString& path) {
    // Reading starts from the current options, so a value that the reader does not touch keeps its
    // present setting. If reading fails, neither the options nor the check boxes are updated.
    NestTaskOptions options = Options();
    if (!ReadNestParamFile(path.str(), m_nestParam, options)) {
        return;
    }
    SetOptions(options);
    UpdateData(false);
}

// Writes the option fields, not the check boxes. A box the operator has just ticked reaches the
// file only if UpdateData(true) ran before.
void NestDemoDlg::SaveNestParamFile(const CString& path) {
    if (!WriteNestParamFile(path.str(), m_nestParam, Options())) {
        // The dialog stays quiet, but a lost save shows in the log.
        WriteLog(ruviri::FormatLangText(kTextParamFileNotSaved, path));
    }
}

// Follows the MFC convention: true copies the check boxes into the fields, false copies the fields
// into the check boxes.
void NestDemoDlg::UpdateData(bool save) {
    if (save) {
        m_bAutoQuit = m_pCheckAutoQuit->isChecked() ? 1 : 0;
        m_bAutoSaveTask = m_pCheckAutoSaveTask->isChecked() ? 1 : 0;
        m_bUseLastAlg = m_pCheckUseLastAlg->isChecked() ? 1 : 0;
    } else {
        m_pCheckAutoQuit->setChecked(m_bAutoQuit != 0);
        m_pCheckAutoSaveTask->setChecked(m_bAutoSaveTask != 0);
        m_pCheckUseLastAlg->setChecked(m_bUseLastAlg != 0);
    }
}

void NestDemoDlg::ShowPartPreview(const NestPartPtr& nestPart) {
    if (!nestPart || !nestPart->GetPart()) {
        return;
    }
    const PartPtr part = nestPart->GetPart();
    const auto color = m_mapPartColor.find(part->GetID());
    // A part without an entry in the colour map is drawn with colour 0.
    m_pPartView->SetPart(part->GetGeomItems(true),
                         color == m_mapPartColor.end() ? 0 : static_cast<int>(color->second));
    m_pPartView->SetAncillaryData(part->GetAncillaryData());
    m_pPartView->ZoomToRect(part->GetGeomItemList()->GetRectBox());
    m_pPartView->OnPaint();
}

void NestDemoDlg::ShowSheetPreview(const MatPtr& mat) {
    // Without an outline the view keeps showing the previous sheet.
    const GeomItemListPtr outline = SheetOutlineItems(mat);
    if (!outline) {
        return;
    }
    m_pMatView->SetGeomItemList(outline);
    m_pMatView->ZoomToRect(outline->GetRectBox());
    m_pMatView->update();
}
