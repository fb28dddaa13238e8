/*
 * Turns groups of drawing contours into a nesting task of kernel parts and one sheet, and shows
 * the first of each in a preview. RunNestCommand drives a round: the old task is cleared, the
 * curve groups are moved in, and BuildNestTask converts them, asking the machine parameter reader
 * for counts, rotation style and sheet size. Parts and sheets live in two shared lists, while maps
 * beside them hold nested counts and colours by part ID and item totals by part name. The nest
 * parameters and options come from a file when the dialog is constructed and are mirrored between
 * members and check boxes. Controls are looked up by their number, which is also their Qt object
 * name.
 */
#include "nest/client/dialogs/NestDemoDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "app/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "geometry/CompoundCurve.h"
#include "nest/client/dialogs/GeomItemViewWnd.h"
#include "nest/client/dialogs/NestPartColor.h"
#include "nest/client/dialogs/PartViewWnd.h"

using namespace ZavaDivedevuz;

namespace {

// Controls and their template captions; the language line replaces a caption when it has text.
struct ControlText {
    // The control's number, which ObjectName turns into the name that findChild looks for.
    int id;
    int textId;
};
constexpr ControlText kControlTexts[] = {
    {1000, 749}, {1001, 750}, {1859, 737}, {1860, 751}, {1006, 745},  {1007, 742},  {1008, 741},  {1005, 748},
    {1010, 740}, {1009, 744}, {1013, 739}, {1014, 743}, {2026, 1029}, {2027, 1028}, {2028, 1119},
};

// The controls of drawing mode that stay hidden and disabled.
constexpr int kPartEditingControls[] = {1014, 2026, 2028, 2027, 1010, 1008, 1013};

// Plain decimal text, so 1006 becomes "1006". Creation and lookup both go through here; a control
// named in another way would not be found by SetRunningState or UpdateLanguageTexts.
QString ObjectName(int id) {
    return QString::number(id);
}

}  // namespace

// The two default functions let a task be built before the document installs its own: values come
// from CRuviRIDoc, and unnamed curves get "N/A", which BuildNestTask replaces with a numbered
// name.
NestDemoDlg::NestDemoDlg(QWidget* parent)
    : QDialog(parent),
      m_pNestPartList(std::make_shared<NestPartList>()),
      m_pMatList(std::make_shared<MatList>()),
      m_readMachineParameters([] { return CRuviRIDoc::MachineParams(); }),
      m_defaultCurveName([](const CCompoundCurve*) { return CString("N/A"); }) {
    setObjectName(ObjectName(kTemplateId));
    // 551 x 453 dialog units of an 8-point font.
    setFixedSize(964, 736);
    setWindowTitle(QString::fromUtf8(GetLangText(kTextCaption).GetString()));
    CreateControls();
    QPalette pal = palette();
    // A COLORREF keeps red in its lowest byte, the reverse of the usual RRGGBB order: 0xFDF7EF
    // gives red 0xEF, green 0xF7 and blue 0xFD.
    pal.setColor(QPalette::Window, QColor(kBackgroundColor & 0xFF, (kBackgroundColor >> 8) & 0xFF,
                                          (kBackgroundColor >> 16) & 0xFF));
    setPalette(pal);
    setAutoFillBackground(true);
    // Must follow CreateControls, because it finds the controls by name and would change nothing
    // before they exist.
    UpdateLanguageTexts();
    // Also needs the controls: a successful load ends in UpdateData(false), which dereferences the
    // three check box pointers.
    LoadNestParamFile(CString(NestParamFilePath().c_str()));
}

// The views are child widgets, which Qt deletes only in the base class destructor, so both
// pointers are still valid here. Their GL resources are released explicitly before the kernel is
// unloaded.
NestDemoDlg::~NestDemoDlg() {
    m_pPartView->ReleaseGlResources();
    m_pMatView->ReleaseGlResources();
    NestFacade::UnloadNestKernel();
}

// Every widget gets the dialog as its parent, which therefore owns and deletes it; the member
// pointers are plain references. Several controls share a place in the bottom row, so which of
// them are hidden decides what the user sees there.
void NestDemoDlg::CreateControls() {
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
        auto* list = new QTreeWidget(this);
        list->setObjectName(ObjectName(id));
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setGeometry(place);
        // The columns come with the list's rows; until then no placeholder header shows.
        list->setHeaderHidden(true);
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
    addButton(1007, "Add Rect Material", QRect(10, row, 150, 32));
    addButton(1009, "Edit Material", QRect(168, row, 130, 32));
    addButton(1006, "Delete Material", QRect(306, row, 130, 32));
    addButton(1005, "Config", QRect(444, row, 110, 32));
    addButton(1000, "Execute", QRect(700, row, 120, 32));
    addButton(1001, "Quit", QRect(832, row, 120, 32));

    // The template's hidden controls: the import and hand-editing controls, unused here.
    QPushButton* addPartFromDxf = addButton(1003, "Add Part From DXF/DWG", QRect(10, row, 150, 32));
    addPartFromDxf->setEnabled(false);
    addPartFromDxf->hide();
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
    // The three boxes occupy the same rectangle, and SetRunningState hides all of them. They still
    // exist because UpdateData reads and writes them.
    m_pCheckAutoQuit = addCheck(2026, "Check1", QRect(562, row - 24, 130, 20));
    m_pCheckAutoSaveTask = addCheck(2027, "Check2", QRect(562, row - 24, 130, 20));
    m_pCheckUseLastAlg = addCheck(2028, "Check2", QRect(562, row - 24, 130, 20));

    m_pPartView->InitGlView();
    m_pMatView->InitGlView();
}

// The controls are hidden whatever the value is, so passing 0 does not bring them back. The stored
// value matters later: BuildNestTask adds a sheet only when it is not 0.
void NestDemoDlg::SetRunningState(int value) {
    m_bDrawingMode = value;
    for (const int id : kPartEditingControls) {
        if (QWidget* control = findChild<QWidget*>(ObjectName(id))) {
            control->setEnabled(false);
            control->hide();
        }
    }
}

// The error_code overloads report failure without throwing, and the error is not passed on: the
// path is filled in even when the folder could not be created.
void NestDemoDlg::GetTempTaskFile(CString& path) {
    const std::string folder = ruviri::ProgramFolder() + "/Files/NestingFileTemp";
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        std::filesystem::create_directories(folder, error);
    }
    path = CString((folder + "/Nesting_temp.xml").c_str());
}

// Each pass of the two loops must remove the front entry, or the loop would not end. The item
// totals by name are left for BuildNestTask to clear, and m_iColorIndex is not reset.
void NestDemoDlg::ClearTask() {
    m_bUpdatingList = 1;
    while (!m_pNestPartList->empty()) {
        const NestPartPtr nestPart = m_pNestPartList->front();
        if (nestPart && nestPart->GetPart()) {
            // The side maps go with their part, so a rebuild leaves nothing of the last one.
            m_mapNestedCount.erase(nestPart->GetPart()->GetID());
            m_mapPartColor.erase(nestPart->GetPart()->GetID());
        }
        // A null entry has no ID to delete by, and a deletion by ID can fail; in both cases the
        // entry is erased by position so that the list still shrinks.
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
    // The views are given empty pointers so that they stop showing geometry of the task just
    // removed.
    m_pPartView->SetPart(GeomItemListPtr(), 0);
    m_pPartView->SetAncillaryData(AncillaryDataPtr());
    m_pMatView->SetGeomItemList(GeomItemListPtr());
    m_pPartView->update();
    m_pMatView->update();
    m_bUpdatingList = 0;
    for (std::vector<CCompoundCurve*>& group : m_vecPartCurveGroups) {
        group.clear();
    }
    for (std::vector<CCompoundCurve*>& group : m_vecMatCurveGroups) {
        group.clear();
    }
    m_vecPartCurveGroups.clear();
    m_vecMatCurveGroups.clear();
}

// Groups are appended to those already held, so ClearTask has to run first or the previous task's
// groups would be built again.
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

// Goes through the part groups in order, giving each usable one a name, kernel items and a list
// entry, then adds the sheet and refreshes the previews. It appends to the part and sheet lists
// without emptying them, so it relies on ClearTask having run.
void NestDemoDlg::BuildNestTask() {
    // Names need to be unique only within one build. With the old entries left in, a rebuild would
    // find its own earlier names taken and add suffixes to them.
    m_mapPartItemGroups.clear();
    const MachineParameters para = m_readMachineParameters();
    const int partCount = para.m_iPartTotalSz;
    const int rotStyle = para.m_iRotateType;
    for (size_t i = 0; i < m_vecPartCurveGroups.size(); ++i) {
        const std::vector<CCompoundCurve*>& group = m_vecPartCurveGroups[i];
        // The first curve supplies the group's name and grade, so a group without one is skipped.
        // Null curves further on are passed over one by one.
        if (group.empty() || group.front() == nullptr) {
            continue;
        }
        CCompoundCurve* first = group.front();
        CString name = first->m_strLayer;
        if (name.IsEmpty()) {
            name = m_defaultCurveName(first);
        }
        // Catches the default namer's answer as well as a layer that literally reads "N/A". The
        // number is the group's position counted from 1, so the group at index 0 becomes
        // "KRV_Part_1".
        if (name == "N/A") {
            name.Format("KRV_Part_%d", static_cast<int>(i + 1));
        }
        // Repeats until the name is free: at index 4, a taken "A" becomes "A_4", and if that is
        // taken too, "A_4_4".
        while (m_mapPartItemGroups.count(name) != 0) {
            name.AppendFormat("_%d", static_cast<int>(i));
        }
        // Written back into the document's own curve, so the next build finds a layer name there
        // and does not ask the namer again.
        first->m_strLayer = name;

        auto part = std::make_shared<Part>();
        part->SetName(name.str());
        GeomItemListPtr items(new GeomItemList);
        // Running totals, not counts per curve: a circle followed by a contour that adds four
        // items gives 1, 5. The difference between neighbours tells which items belong to which
        // curve.
        std::vector<int> itemCounts;
        for (CCompoundCurve* curve : group) {
            if (curve == nullptr) {
                continue;
            }
            curve->m_strLayer = name;
            // A circle becomes one full-turn arc. Its centre is the middle of the bounding box, so
            // a box from x = 10 to x = 30 puts it at x = 20.
            if (curve->m_bCircle != 0) {
                const CBox3D box = curve->GetBoundingRect(true);
                items->push_back(GeomItemPtr(
                    new ArcItem(Point2D((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0),
                                curve->m_dRadius, 0.0, 2.0 * std::numbers::pi)));
            } else {
                curve->ToGeomItemsInCutDirection(items, kCurveItemTolerance);
            }
            itemCounts.push_back(static_cast<int>(items->size()));
        }
        part->SetGeomItemList(items);
        part->SetAncillaryData(std::make_shared<AncillaryData>());
        // A group whose contours do not close is left out without a word.
        if (NestFacade::CheckClosedBoundary(part, m_nestParam.GetConTol()).GetErrorCode() != 0) {
            // The name was not yet entered in the map, so a later group may still use it. The
            // curves keep the layer name they were given above.
            continue;
        }
        auto nestPart =
            std::make_shared<NestPart>(part, NestPriority(kPartPriority), partCount, rotStyle, false);
        nestPart->m_iGrade = first->m_iRegion;
        m_pNestPartList->push_back(nestPart);
        // Both maps are keyed by the ID of the inner Part, not of the NestPart; ClearTask erases
        // with the same key.
        m_mapNestedCount[part->GetID()] = 0;
        m_mapPartColor[part->GetID()] = NextPartColor(m_iColorIndex);
        m_mapPartItemGroups[name] = std::move(itemCounts);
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

NestDemoDlg* NestDemoDlg::RunNestCommand(NestDemoDlg* dialog, CurveGroups& partGroups,
                                         CurveGroups& sheetGroups) {
    if (dialog == nullptr) {
        dialog = new NestDemoDlg(nullptr);
        dialog->SetRunningState(1);
        CString tempTaskFile;
        dialog->GetTempTaskFile(tempTaskFile);
    }
    // The order matters: clearing comes before the two setters because they append, and building
    // comes last because it reads what they stored.
    dialog->ClearTask();
    dialog->SetPartCurveGroups(partGroups);
    dialog->SetMatCurveGroups(sheetGroups);
    dialog->BuildNestTask();
    if (const QScreen* screen = dialog->screen()) {
        // The frame rectangle is centred on the area the screen leaves free for windows, and
        // move() takes the frame's top left corner, so the title bar is counted in.
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog->move(frame.topLeft());
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

// The lines run head to tail from the origin, up the y axis first, and end at the origin again, so
// they form a closed loop. For 3000 by 1500 the corners are (0,0), (0,1500), (3000,1500) and
// (3000,0).
GeomItemListPtr NestDemoDlg::BuildSheetOutline(double length, double width) {
    GeomItemListPtr outline(new GeomItemList);
    outline->push_back(GeomItemPtr(new LineItem(Point2D(0, 0), Point2D(0, width))));
    outline->push_back(GeomItemPtr(new LineItem(Point2D(0, width), Point2D(length, width))));
    outline->push_back(GeomItemPtr(new LineItem(Point2D(length, width), Point2D(length, 0))));
    outline->push_back(GeomItemPtr(new LineItem(Point2D(length, 0), Point2D(0, 0))));
    return outline;
}

// Runs the outline through the kernel's polygon builder and picks the material type from the
// result: RectMat for a plain rectangle, PolyMat for anything else.
void NestDemoDlg::BuildSheet(const MachineParameters& para) {
    const GeomItemListPtr outlineItems = BuildSheetOutline(para.m_dBinSize_len, para.m_dBinSize_width);
    const Poly2DListPtr polygons =
        NestFacade::BuildPolyListFromLineArc(*outlineItems, m_nestParam.GetConTol());
    if (polygons->empty()) {
        AfxMessageBox(GetLangText(kTextNoSheetOutline).GetString());
        return;
    }
    // The polygon of greatest area is taken as the sheet's edge. Once it is removed, whatever
    // remains in the list counts as holes.
    const Polygon2DPtr outline = polygons->GetMaxAreaPoly();
    polygons->RemovePoly(outline);
    const std::vector<LineSeg2D> edges = outline->GetLineList();
    // The point count is checked first because the test below indexes four edges. Opposite sides
    // must then agree in length within 1e-4, and the dot product of two neighbouring directions
    // must be close to 0, meaning a right angle.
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
        auto polyMat = std::make_shared<PolyMat>("KRV_mat", outline, 1);
        polyMat->SetUselessHoleList(std::vector<Polygon2DPtr>(polygons->begin(), polygons->end()));
        mat = polyMat;
    }
    m_pMatList->push_back(mat);
    // The list shares ownership of this object, so setting the grade after the push still reaches
    // the listed sheet.
    mat->m_iGrade = -1;
}

// Null entries are ignored, and an empty list gives true.
bool NestDemoDlg::NoPartNested() const {
    for (const NestPartPtr& nestPart : *m_pNestPartList) {
        if (nestPart && nestPart->GetNestCount() > 0) {
            return false;
        }
    }
    return true;
}

// The button branch covers push buttons and check boxes alike, since both derive from
// QAbstractButton. A control of another kind, or one not found, is left alone.
void NestDemoDlg::UpdateLanguageTexts() {
    for (const ControlText& entry : kControlTexts) {
        const CString text = GetLangText(entry.textId);
        if (text.IsEmpty()) {
            continue;  // a language file without the line keeps the English caption
        }
        QWidget* control = findChild<QWidget*>(ObjectName(entry.id));
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setText(QString::fromUtf8(text.GetString()));
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            group->setTitle(QString::fromUtf8(text.GetString()));
        }
    }
}

// Mirror of SetOptions: an option added to one must be added to the other, or it is lost on
// loading or saving.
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
    // Starts from the present values, so an option the reader does not set keeps its value. If
    // reading fails, this copy is dropped and the members and check boxes stay as they are.
    NestTaskOptions options = Options();
    if (!ReadNestParamFile(path.str(), m_nestParam, options)) {
        return;
    }
    SetOptions(options);
    UpdateData(false);
}

// Saves the members, not the check boxes; changes made in the boxes are included only after
// UpdateData(true).
void NestDemoDlg::SaveNestParamFile(const CString& path) {
    if (!WriteNestParamFile(path.str(), m_nestParam, Options())) {
        // The dialog stays quiet, but a lost save shows in the log.
        WriteLog(ruviri::FormatLangText(kTextParamFileNotSaved, path));
    }
}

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
    // A part without an entry in the colour map is drawn with colour 0.
    const auto color = m_mapPartColor.find(part->GetID());
    m_pPartView->SetPart(part->GetGeomItems(true),
                         color == m_mapPartColor.end() ? 0 : static_cast<int>(color->second));
    m_pPartView->SetAncillaryData(part->GetAncillaryData());
    m_pPartView->ZoomToRect(part->GetGeomItemList()->GetRectBox());
    m_pPartView->OnPaint();
}

// Whatever is not a RectMat is cast to PolyMat unchecked, so a further material type would need
// its own branch here.
void NestDemoDlg::ShowSheetPreview(const MatPtr& mat) {
    if (!mat) {
        return;
    }
    GeomItemListPtr outline;
    if (mat->GetType() == Mat::kRectMat) {
        const Rect2D& rect = std::static_pointer_cast<RectMat>(mat)->GetMatRect();
        outline = BuildSheetOutline(rect.GetWidth(), rect.GetHeight());
        // BuildSheetOutline starts at the origin, so the lines are shifted to the rectangle's
        // lower corner. A rectangle from (5,5) to (105,55) is built as 100 by 50 and then moved by
        // (5,5).
        outline->Transform([&rect] {
            Matrix2D move;
            move.SetTransfer(DoublePair(rect.GetXMin(), rect.GetYMin()));
            return move;
        }());
    } else if (const Polygon2DPtr polygon = std::static_pointer_cast<PolyMat>(mat)->GetMatPolygon()) {
        outline.reset(new GeomItemList);
        const std::vector<LineSeg2D> edges = polygon->GetLineList();
        for (const LineSeg2D& edge : edges) {
            outline->push_back(GeomItemPtr(new LineItem(edge.GetStartPt(), edge.GetEndPt())));
        }
    }
    // Reached with no outline when the material has no polygon; the view then keeps what it showed
    // before.
    if (!outline) {
        return;
    }
    m_pMatView->SetGeomItemList(outline);
    m_pMatView->ZoomToRect(outline->GetRectBox());
    m_pMatView->update();
}
