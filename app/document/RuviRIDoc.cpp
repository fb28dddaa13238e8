#include "app/document/RuviRIDoc.h"

#include "app/document/CurveBoxes.h"
#include "app/document/DocCommands.h"
#include "app/document/DocTraceLink.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/document/CardRelease.h"
#include "app/document/DocViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/ViewFit.h"
#include "base/CommandNumbers.h"
#include "base/HeapPages.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "geometry/math/Dot.h"
#include "io/import/DxfDwgImport.h"
#include "io/import/ImportProgress.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"

CSemaphore g_csPageData;
CSemaphore g_csViewDraw;
std::atomic<unsigned char> g_bDocOpIdle{1};
std::atomic<int> g_bCancelOperation{0};
volatile int g_bCurveTypesChanged = 0;

IMPLEMENT_DYNCREATE(CRuviRIDoc, CDocument)

namespace {

constexpr double kExtentStart = 9999999.0;

template <class Array>
void DeleteLastFirst(Array& array) {
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i) {
        delete array[i];
    }
    array.RemoveAll();
}

// Widens the box by b.
void Widen(CBox3D& box, const CBox3D& b) {
    box.m_dMinX = std::min(box.m_dMinX, b.m_dMinX);
    box.m_dMaxX = std::max(box.m_dMaxX, b.m_dMaxX);
    box.m_dMinY = std::min(box.m_dMinY, b.m_dMinY);
    box.m_dMaxY = std::max(box.m_dMaxY, b.m_dMaxY);
    box.m_dMinZ = std::min(box.m_dMinZ, b.m_dMinZ);
    box.m_dMaxZ = std::max(box.m_dMaxZ, b.m_dMaxZ);
}

CBox3D InvertedBox() {
    CBox3D box;
    box.Set(kExtentStart, -kExtentStart, kExtentStart, -kExtentStart, kExtentStart, -kExtentStart);
    return box;
}

// Moves every entity of the list by (dx, dy, 0) and refreshes its point list.
template <class Array>
void MoveEntities(Array& array, double dx, double dy) {
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        array[i]->Move(dx, dy, 0.0);
        array[i]->BuildPointArray();
    }
}

template <class Array>
void LowerCorner(const Array& array, CBox3D& box) {
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        if (array[i]->m_bUsed == 0) {
            Widen(box, array[i]->m_box);
        }
    }
}

// The entities that neither are deleted nor wait to be merged widen the extents.
template <class Array>
void WidenByLive(const Array& array, CBox3D& box) {
    for (INT_PTR i = 0; i < array.GetSize(); ++i) {
        if (array[i]->m_bUsed == 0 && array[i]->m_bMerged == 0) {
            Widen(box, array[i]->m_box);
        }
    }
}

}  // namespace

const MachineParameters& CRuviRIDoc::MachineParams() const {
    static const MachineParameters defaults{};
    return m_pCard != nullptr ? m_pCard->m_Para : defaults;
}

MachineParameters* CRuviRIDoc::GetCardParameters() const {
    return m_pCard != nullptr ? &m_pCard->m_Para : nullptr;
}

CRuviRIDoc::CRuviRIDoc() {
    m_arrImportData.reset(new ZavaDivedevuz::ImpDataList);
    m_pWindowCalls = std::make_unique<QObject>();
    m_pCardRelease = std::make_unique<ruviri::CardReleaseSubscription>([this](const CNewMotionCard& card) {
        if (m_pCard == &card)
            m_pCard = nullptr;
    });
    // A drawing's import shows its fraction in the progress entry of the DXF work and stops on the
    // progress dialog's cancel.
    SetImportProgressLinks({&g_dProgress[0].m_dValue, &g_bCancelOperation});
}

CRuviRIDoc::~CRuviRIDoc() {
    // The workers read the job: they end before it goes. An import is cancelled first.
    m_bClosing = true;
    if (m_importWorker) {
        g_bCancelOperation = 1;
    }
    WaitForImportWorker();
    // The cancel was this import's: left set, it would end the next cancellable operation at once.
    g_bCancelOperation = 0;
    if (m_exportWorker) {
        m_exportWorker->Join();
    }
    WaitForOperationWorker();
    // The nesting dialog holds curves of the job: it goes first.
    delete m_pNestDemoDlg;
    m_pNestDemoDlg = nullptr;
    delete m_pNestClientView;
    m_pNestClientView = nullptr;
    // The size-mark teeth tool works on the job's curves too.
    delete m_pCodeTeethTool;
    m_pCodeTeethTool = nullptr;
    delete m_pCalibrationPrompt;
    m_pCalibrationPrompt = nullptr;
    // What the framework's close would have done: the history first, then everything it names.
    DeleteContents();
    if (m_pCard != nullptr && m_pCard->m_pDoc == this) {
        m_pCard->m_pDoc = nullptr;
    }
}

void CRuviRIDoc::AssertValid() const {
    CDocument::AssertValid();
}

void CRuviRIDoc::Dump(CDumpContext& dc) const {
    CDocument::Dump(dc);
}

void CRuviRIDoc::DeleteEntities() {
    DeleteLastFirst(m_arrLines);
    DeleteLastFirst(m_arrArcs);
    DeleteLastFirst(m_arrEllipses);
    DeleteLastFirst(m_arrLWPolyLines);
    DeleteLastFirst(m_arrNurbs);
}

void CRuviRIDoc::DeletePages() {
    m_pCurPage = nullptr;
    for (CCurveGroup* page : m_arrPages) {
        delete page;
    }
    m_arrPages.clear();
}

void CRuviRIDoc::DeleteLayers() {
    CSemaphoreLock pageLock(&g_csPageData);
    for (auto it = m_arrLayers.rbegin(); it != m_arrLayers.rend(); ++it) {
        delete *it;
    }
    m_arrLayers.clear();
}

void CRuviRIDoc::ForgetCurves() {
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    m_arrSelObjects.RemoveAll();
    m_arrArraySource.RemoveAll();
    m_vecArrayParts.clear();
    m_vecSheetParts.clear();
    m_DragMove.Clear();
    m_pEditCurve = nullptr;
    m_arrSelCurvesCopy.RemoveAll();
    m_pStartPointCurve = nullptr;
    m_pCutCurve = nullptr;
    m_pCodeTeethCurve = nullptr;
    m_vecPairMarks.clear();
    ClearPreviewCurves();
    ClearTransformPreview();
}

void CRuviRIDoc::DeleteContents() {
    // The job snapshot of a start may still be reading the curves.
    if (m_pCard != nullptr && m_pCard->m_pDoc == this) {
        m_pCard->WaitForJobSnapshot();
    }
    // Every command names curves that are about to be freed; an undo after this must find nothing.
    m_UndoStack.Clear();
    ClearPathGroups();
    DeleteEntities();
    DeletePages();
    DeleteLayers();
    std::unordered_set<CCompoundCurve*> freed;
    {
        CSemaphoreLock viewLock(&g_csViewDraw);
        CSemaphoreLock pageLock(&g_csPageData);
        for (INT_PTR i = m_arrCurves.GetSize() - 1; i >= 0; --i) {
            CCompoundCurve* curve = m_arrCurves[i];
            curve->m_bReady = 0;
            freed.insert(curve);
            delete curve;
        }
        m_arrCurves.RemoveAll();
        // The array's room for a large job's curves would stay resident under any smaller job.
        m_arrCurves.FreeExtra();
        // The nesting result on show belongs to the job that goes: an empty job shows none.
        m_arrNestResultCurves.RemoveAll();
    }
    // A per-cutter list may name curves of the job, which are freed already.
    for (CCompoundCurveArray& list : m_CutterCurveArray) {
        for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
            if (freed.insert(list[i]).second) {
                delete list[i];
            }
        }
        list.RemoveAll();
        list.FreeExtra();
    }
    for (INT_PTR i = m_arrClipboard.GetSize() - 1; i >= 0; --i) {
        if (freed.insert(m_arrClipboard[i]).second) {
            delete m_arrClipboard[i];
        }
    }
    m_arrClipboard.RemoveAll();
    // The manual order and the mark points named curves of the job.
    m_listManualOrder.RemoveAll();
    m_vecMarkPoints.clear();
    DeletePages();
    if (m_arrImportData) {
        m_arrImportData->clear();
    }
    ForgetCurves();
    m_dMaxX = m_dMaxY = m_dMaxZ = 50.0;
    m_dMinX = m_dMinY = m_dMinZ = -50.0;
    if (CDocViewLink* view = FindMainView()) {
        const int state = view->GetInteractionState();
        // The interaction states that hold a curve of the document.
        if (state == kEditStateVertexEdit || state == kEditStateStartPoint || state == kEditStateCodeTeeth ||
            state == kEditStateCutAtPoint) {
            view->SetInteractionState(0);
        }
    }
    // The set of freed curves goes first: its nodes freed after the pages went back would stay
    // resident until the next job's import gives pages back.
    std::unordered_set<CCompoundCurve*>().swap(freed);
    // The job's memory goes back to the system, so a small job after a large one is small again.
    ReleaseFreeDotBlocks();
    ReturnFreedHeapPages();
    CDocument::DeleteContents();
}

BOOL CRuviRIDoc::OnNewDocument() {
    // A conversion running on a worker thread is asked to stop, and waited for.
    if (g_bDocOpIdle == 0) {
        g_bCancelOperation = true;
    }
    while (g_bDocOpIdle == 0) {
        if (QCoreApplication::instance() != nullptr && QThread::currentThread() == qApp->thread()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else {
            QThread::msleep(10);
        }
    }
    // The conversion has stopped: its cancel must not end the new job's first operation.
    g_bCancelOperation = false;
    if (m_pCard != nullptr) {
        std::fill(std::begin(m_pCard->m_bManualOrder), std::end(m_pCard->m_bManualOrder), 0);
    }
    m_strFileName.Empty();
    if (!CDocument::OnNewDocument()) {
        return FALSE;
    }
    ResetJobGlobals();
    // The log writer adds no separator after its time stamp; text 7 is also a caption, so the
    // space comes from here.
    WriteLog(CString(" ") + GetLangText(7));
    DeleteContents();
    if (CDocViewLink* view = FindMainView()) {
        view->ResetEditModes();
    }
    ZoomToTable();
    if (IMainWindowLink* frame = GetMainWindowLink()) {
        frame->LayoutPanesForNewJob();
    }
    RebuildLayersAndNotify();
    return TRUE;
}

void CRuviRIDoc::Serialize(CArchive& ar) {
    SetModifiedFlag();
    if (ar.IsStoring()) {
        // Each live curve of the pages once, page by page; the count says how many follow, so a
        // curve that no page holds, or that two pages hold, never makes the file unreadable.
        std::vector<CCompoundCurve*> stored;
        std::unordered_set<CCompoundCurve*> seen;
        for (CCurveGroup* page : m_arrPages) {
            for (int i = 0; i < page->GetCount(); ++i) {
                CCompoundCurve* curve = page->GetAt(i);
                if (curve != nullptr && curve->m_bUsed == 0 && seen.insert(curve).second) {
                    stored.push_back(curve);
                }
            }
        }
        ar << static_cast<DWORD>(stored.size());
        for (CCompoundCurve* curve : stored) {
            ar.WriteObject(curve);
        }
    } else {
        DeleteContents();
        DWORD count = 0;
        ar >> count;
        // The archive hands out a back-reference as the object it names, as MFC does; the job
        // owns each curve once, so a second reference to one is a damaged file.
        std::unordered_set<CCompoundCurve*> owned;
        for (DWORD i = 0; i < count; ++i) {
            auto* curve = static_cast<CCompoundCurve*>(ar.ReadObject(RUNTIME_CLASS(CCompoundCurve)));
            if (curve == nullptr) {
                continue;
            }
            if (!owned.insert(curve).second) {
                AfxThrowArchiveException(CArchiveException::badIndex, ar.ArchiveName(),
                                         "a curve is stored twice in the job");
            }
            curve->m_pDoc = this;
            curve->UpdateDirectionMarks();
            for (INT_PTR s = 0; s < curve->m_aSegments.GetSize(); ++s) {
                curve->m_aSegments[s]->m_bUsed = 1;
                curve->m_aSegments[s]->m_iIndex = static_cast<int>(s);
            }
            curve->m_iIndex = static_cast<int>(m_arrCurves.GetSize());
            m_arrCurves.Add(curve);
        }
        RecomputeExtents();
    }
    UpdateAllViews(nullptr);
}

BOOL CRuviRIDoc::OnCmdMsg(UINT id) {
    switch (id) {
        case ID_UNDO:
            OnUndo();
            return TRUE;
        case ID_REDO:
            OnRedo();
            return TRUE;
        default:
            return OnDocCommand(id);
    }
}

bool CRuviRIDoc::QueryCommand(UINT id, bool& enabled) const {
    switch (id) {
        case ID_UNDO:
            enabled = m_UndoStack.CanUndo();
            return true;
        case ID_REDO:
            enabled = m_UndoStack.CanRedo();
            return true;
        default:
            break;
    }
    const DocCommandEntry* entry = FindDocCommand(id);
    if (entry == nullptr) {
        return false;
    }
    enabled = entry->enabled == nullptr || (this->*entry->enabled)();
    return true;
}

namespace {

// The selection box: the union of the cached boxes of the selected curves, all zeros when none.
CBox3D SelectedCurvesBox(const CCompoundCurveArray& curves) {
    CBox3D box;
    box.Set(9999999999.0, -999999999.0, 9999999999.0, -999999999.0, 0.0, 0.0);
    bool any = false;
    for (INT_PTR i = 0; i < curves.GetSize(); ++i) {
        CCompoundCurve* curve = curves[i];
        if (curve->m_bSelected == 0) {
            continue;
        }
        const CBox3D b = curve->GetBoundingRect(false);
        box.m_dMinX = std::min(box.m_dMinX, b.m_dMinX);
        box.m_dMaxX = std::max(box.m_dMaxX, b.m_dMaxX);
        box.m_dMinY = std::min(box.m_dMinY, b.m_dMinY);
        box.m_dMaxY = std::max(box.m_dMaxY, b.m_dMaxY);
        any = true;
    }
    if (!any) {
        box.Set(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    }
    return box;
}

}  // namespace

void CRuviRIDoc::OnUndo() {
    if (m_UndoStack.CanUndo()) {
        SetModifiedFlag();
    }
    m_UndoStack.Undo();
    m_rcSelection = SelectedCurvesBox(m_arrCurves);
    m_rcSelBox = m_rcSelection;
    // The view shows the curves where the step left them at once, not at its next repaint.
    RefreshViews();
}

void CRuviRIDoc::OnRedo() {
    if (m_UndoStack.CanRedo()) {
        SetModifiedFlag();
    }
    m_UndoStack.Redo();
    m_rcSelection = SelectedCurvesBox(m_arrCurves);
    m_rcSelBox = m_rcSelection;
    RefreshViews();
}

CView* CRuviRIDoc::GetView(CRuntimeClass* viewClass) {
    for (CView* view : GetViews()) {
        if (view->IsKindOf(viewClass)) {
            return view;
        }
    }
    AfxMessageBox("Can not Locate the View.");
    return nullptr;
}

CDocViewLink* CRuviRIDoc::GetMainView() {
    return static_cast<CDocViewLink*>(GetView(RUNTIME_CLASS(CDocViewLink)));
}

CDocViewLink* CRuviRIDoc::FindMainView() const {
    for (CView* view : GetViews()) {
        if (view->IsKindOf(RUNTIME_CLASS(CDocViewLink))) {
            return static_cast<CDocViewLink*>(view);
        }
    }
    return nullptr;
}

CCurveGroup* CRuviRIDoc::GetPage(int index) const {
    if (index < 0 || index >= static_cast<int>(m_arrPages.size())) {
        return nullptr;
    }
    return m_arrPages[index];
}

void CRuviRIDoc::SetCurrentPage(int from, int to) {
    CCurveGroup* page = GetPage(from);
    if (from == to || page == nullptr) {
        return;
    }
    m_pCurPage = page;
    m_nCurPage = from;
    if (to < 0) {
        return;
    }
    const bool feedByPageLength = MachineParams().m_bFeedNestPageLen != 0;
    auto extentSum = [this](int first, int last) {
        double sum = 0.0;
        for (int i = first; i <= last; ++i) {
            if (CCurveGroup* each = GetPage(i)) {
                sum += each->m_dExtent;
            }
        }
        return sum;
    };
    double shift = 0.0;
    if (from < to) {
        shift = feedByPageLength ? extentSum(from + 1, to) : extentSum(from, to - 1);
    } else {
        shift = -(feedByPageLength ? extentSum(to + 1, from) : extentSum(to, from - 1));
    }
    MoveDrawingBy(shift, 0.0);
}

void CRuviRIDoc::RebuildPages() {
    DeletePages();
    auto* page = new CCurveGroup;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        if (curve->m_iAuxB < 1) {
            curve->m_iAuxB = 1;
        }
        page->m_curves.Add(curve);
    }
    m_arrPages.push_back(page);
    m_pCurPage = page;
    m_nCurPage = 0;
}

void CRuviRIDoc::AddCurveToCurrentPage(CCompoundCurve* curve) {
    if (curve == nullptr || curve->m_bUsed != 0 || m_arrPages.empty()) {
        return;
    }
    CCurveGroup* page = m_arrPages.size() > 1 ? m_pCurPage : m_arrPages.front();
    if (page == nullptr) {
        return;
    }
    curve->m_iAuxB = 1;
    page->m_curves.Add(curve);
}

void CRuviRIDoc::AddCurveToPage(int index, CCompoundCurve* curve) {
    CCurveGroup* page = GetPage(index);
    if (curve == nullptr || curve->m_bUsed != 0 || page == nullptr) {
        return;
    }
    curve->m_iAuxB = 1;
    page->m_curves.Add(curve);
}

void CRuviRIDoc::SelectLayer(int layer) {
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_bSelected = 0;
    }
    m_arrSelKind.RemoveAll();
    m_arrSelIndex.RemoveAll();
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        if (curve->m_bUsed == 0 && curve->m_iLayer == layer) {
            curve->m_bSelected = 1;
            m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
            m_arrSelIndex.Add(curve->m_iIndex);
        }
    }
}

void CRuviRIDoc::RebuildLayers() {
    // The layer list and its colours change under the curve-list lock, under which the
    // projection's drawing thread reads them.
    CSemaphoreLock pageLock(&g_csPageData);
    DeleteLayers();
    // The distinct names first: a drawing has many curves on few layers. Each name is looked up
    // once per curve, as a view of the curve's own name (which nothing below changes), and a curve
    // on the layer of the curve before it needs no lookup at all.
    const INT_PTR count = m_arrCurves.GetSize();
    std::vector<std::string_view> names;
    std::unordered_map<std::string_view, int> nameOf;
    std::vector<int> nameOfCurve(static_cast<size_t>(count), -1);
    std::string_view lastName;
    int lastId = -1;
    for (INT_PTR i = 0; i < count; ++i) {
        const CCompoundCurve* curve = m_arrCurves[i];
        if (curve == nullptr || curve->m_bUsed != 0) {
            continue;
        }
        const std::string_view name = curve->m_strLayer.str();
        if (lastId < 0 || name != lastName) {
            const auto [place, added] = nameOf.try_emplace(name, static_cast<int>(names.size()));
            if (added) {
                names.push_back(name);
            }
            lastName = name;
            lastId = place->second;
        }
        nameOfCurve[static_cast<size_t>(i)] = lastId;
    }
    std::vector<int> byName(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        byName[k] = static_cast<int>(k);
    }
    // Each view is a whole name, ended as its string is.
    std::sort(byName.begin(), byName.end(), [&names](int a, int b) {
        return std::strcmp(names[static_cast<size_t>(a)].data(), names[static_cast<size_t>(b)].data()) < 0;
    });
    const MachineParameters& para = MachineParams();
    // Each name's record, in the names' sorted order.
    std::vector<int> recordOfName(names.size());
    for (size_t k = 0; k < byName.size(); ++k) {
        auto* record = new LayerRecord(para);
        record->m_strName = CString(names[static_cast<size_t>(byName[k])]);
        m_arrLayers.push_back(record);
        recordOfName[static_cast<size_t>(byName[k])] = static_cast<int>(k);
    }
    // Each curve to its record as RegisterCurveLayer does, but through the names' index instead of
    // a walk over the records and a lock per curve: a large drawing has a hundred thousand curves.
    // A curve marked deleted whose layer has no record yet makes one, which the next such curve
    // joins.
    std::unordered_map<std::string, int> recordOfDeleted;
    for (INT_PTR i = 0; i < count; ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        if (curve == nullptr) {
            continue;
        }
        const int name = nameOfCurve[static_cast<size_t>(i)];
        if (name >= 0) {
            JoinLayerRecord(*curve, recordOfName[static_cast<size_t>(name)], para);
            continue;
        }
        const auto known = nameOf.find(curve->m_strLayer.str());
        if (known != nameOf.end()) {
            JoinLayerRecord(*curve, recordOfName[static_cast<size_t>(known->second)], para);
            continue;
        }
        const auto found = recordOfDeleted.find(curve->m_strLayer.str());
        const int record = JoinLayerRecord(*curve, found != recordOfDeleted.end() ? found->second : -1, para);
        if (found == recordOfDeleted.end()) {
            recordOfDeleted.emplace(curve->m_strLayer.str(), record);
        }
    }
}

void CRuviRIDoc::RegisterCurveLayer(CCompoundCurve* curve) {
    if (curve == nullptr) {
        return;
    }
    CSemaphoreLock pageLock(&g_csPageData);
    const auto found = std::find_if(m_arrLayers.begin(), m_arrLayers.end(),
                                    [curve](const LayerRecord* record) { return record->IsLayerOf(*curve); });
    JoinLayerRecord(*curve, found != m_arrLayers.end() ? static_cast<int>(found - m_arrLayers.begin()) : -1,
                    MachineParams());
}

int CRuviRIDoc::JoinLayerRecord(CCompoundCurve& curve, int record, const MachineParameters& para) {
    if (record >= 0) {
        LayerRecord* joined = m_arrLayers[static_cast<size_t>(record)];
        curve.m_iLayer = record;
        if (curve.m_nLayer >= 0 && curve.m_nLayer < kCutterCount) {
            joined->TakeValuesOf(curve);
            joined->m_crColor = LayerColorFor(joined->m_dDepth1, joined->m_nHead, para, joined->m_crColor);
        }
    } else {
        m_arrLayers.push_back(new LayerRecord(curve, para));
        curve.m_iLayer = static_cast<int>(m_arrLayers.size()) - 1;
    }
    g_bCurveTypesChanged = 1;
    return curve.m_iLayer;
}

void CRuviRIDoc::RegisterCurveLayers(const std::vector<CCompoundCurve*>& curves) {
    for (CCompoundCurve* curve : curves) {
        RegisterCurveLayer(curve);
    }
}

void CRuviRIDoc::RebuildLayersAndNotify() {
    RebuildLayers();
    g_bCurveTypesChanged = 1;
}

int CRuviRIDoc::OffsetCurve(CCompoundCurve* curve, double distance) {
    if (curve == nullptr) {
        return 0;
    }
    return OffsetCurveOutline(curve, distance);
}

int CRuviRIDoc::IsCurveOrientationPositive(CCompoundCurve* curve) {
    if (curve == nullptr) {
        return 0;
    }
    ClipperLib::Path path;
    if (!BuildOrientationPath(curve, path)) {
        return 0;
    }
    return ClipperLib::Orientation(path) ? 1 : 0;
}

void CRuviRIDoc::RecomputeExtents() {
    CBox3D box = InvertedBox();
    WidenByLive(m_arrLines, box);
    WidenByLive(m_arrArcs, box);
    WidenByLive(m_arrEllipses, box);
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i]->m_bUsed == 0) {
            Widen(box, m_arrCurves[i]->GetBoundingRect(false));
        }
    }
    m_dMinX = box.m_dMinX;
    m_dMaxX = box.m_dMaxX;
    m_dMinY = box.m_dMinY;
    m_dMaxY = box.m_dMaxY;
    m_dMinZ = box.m_dMinZ;
    m_dMaxZ = box.m_dMaxZ;
}

void CRuviRIDoc::ZoomToDrawing() {
    RecomputeExtents();
    CDocViewLink* view = GetMainView();
    if (view == nullptr) {
        return;
    }
    const CSize client = view->GetClientSize();
    const double rotation = view->GetRotation();
    ViewFit fit;
    if (m_dMaxX - m_dMinX < 1e-20) {
        // Nothing with a width to show: the table instead.
        const MachineParameters& para = MachineParams();
        fit = FitDrawingToView(0.0, std::max(para.m_dTableSizeX, 0.01), 0.0,
                               std::max(para.m_dTableSizeY, 0.01), client.cx, client.cy, rotation);
    } else {
        fit = FitDrawingToView(m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, client.cx, client.cy, rotation);
    }
    if (fit.valid) {
        view->SetZoomAndPan(fit.zoom, fit.panX, fit.panY);
    }
    UpdateAllViews(nullptr);
}

void CRuviRIDoc::ZoomToTable() {
    CDocViewLink* view = GetMainView();
    if (view == nullptr) {
        return;
    }
    const CSize client = view->GetClientSize();
    const MachineParameters& para = MachineParams();
    const ViewFit fit =
        FitTableToView(para.m_dTableSizeX, para.m_dTableSizeY, client.cx, client.cy, view->GetRotation());
    if (fit.valid) {
        view->SetZoomAndPan(fit.zoom, fit.panX, fit.panY);
    }
}

void CRuviRIDoc::MoveDrawingTo(double x, double y) {
    CBox3D box = InvertedBox();
    LowerCorner(m_arrLines, box);
    LowerCorner(m_arrArcs, box);
    LowerCorner(m_arrLWPolyLines, box);
    LowerCorner(m_arrNurbs, box);
    LowerCorner(m_arrEllipses, box);
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i]->m_bUsed == 0) {
            Widen(box, m_arrCurves[i]->GetBoundingRect(false));
        }
    }
    m_dMinX = box.m_dMinX;
    m_dMinY = box.m_dMinY;
    m_dMinZ = box.m_dMinZ;
    const double dx = x - box.m_dMinX;
    const double dy = y - box.m_dMinY;
    MoveEntityLists(dx, dy);
    // Deleted curves move along, so an undo brings them back in place.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->Move(dx, dy, 0.0);
    }
}

void CRuviRIDoc::MoveDrawingBy(double dx, double dy) {
    MoveEntityLists(dx, dy);
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        if (m_arrCurves[i]->m_bUsed == 0) {
            m_arrCurves[i]->Move(dx, dy, 0.0);
        }
    }
}

void CRuviRIDoc::MoveEntityLists(double dx, double dy) {
    MoveEntities(m_arrLines, dx, dy);
    MoveEntities(m_arrArcs, dx, dy);
    MoveEntities(m_arrLWPolyLines, dx, dy);
    MoveEntities(m_arrNurbs, dx, dy);
    MoveEntities(m_arrEllipses, dx, dy);
}

CCompoundCurve* CRuviRIDoc::GetLastCurve() const {
    return m_arrCurves.IsEmpty() ? nullptr : m_arrCurves[m_arrCurves.GetSize() - 1];
}

int CRuviRIDoc::FindHeadOfTool(int toolType) const {
    const MachineParameters& para = MachineParams();
    for (int head = 0; head < kCutterCount; ++head) {
        if (para.m_iCurrentTool[head] == toolType) {
            return head;
        }
    }
    return -1;
}

void CRuviRIDoc::PanView(double dx, double dy) {
    if (CDocViewLink* view = FindMainView()) {
        view->SetZoomAndPan(view->GetZoom(), view->GetPanX() + dx, view->GetPanY() + dy);
        view->Redraw();
    }
}

int CRuviRIDoc::AppendCurve(CCompoundCurve* curve) {
    return static_cast<int>(m_arrCurves.Add(curve));
}

CString CRuviRIDoc::GetProgramFolder() {
    return CString(ruviri::ProgramFolder().c_str());
}

CEntity* CRuviRIDoc::GetEntityByKind(int kind, int index) const {
    auto at = [index](const auto& array) -> CEntity* {
        return index >= 0 && index < array.GetSize() ? array[index] : nullptr;
    };
    switch (kind) {
        case ENTITY_LINE:
            return at(m_arrLines);
        case ENTITY_ARC:
            return at(m_arrArcs);
        case ENTITY_ELLIPSE:
            return at(m_arrEllipses);
        case ENTITY_LWPOLYLINE:
            return at(m_arrLWPolyLines);
        case ENTITY_NURBS:
            return at(m_arrNurbs);
        case ENTITY_COMPOUND_CURVE:
            return at(m_arrCurves);
        default:
            return nullptr;
    }
}

int CRuviRIDoc::GetPartnerDot(const CDotArray& dots, const std::vector<bool>& used, int a) {
    const int count = static_cast<int>(dots.GetSize());
    if (a < 0 || a >= count) {
        return -1;
    }
    auto isFree = [&](int i) {
        return i >= 0 && i < count && (i >= static_cast<int>(used.size()) || !used[i]);
    };
    const int partner = a % 2 == 1 ? a - 1 : a + 1;
    if (isFree(partner)) {
        return partner;
    }
    for (int i = 0; i < count; ++i) {
        if (i != a && isFree(i) && dots[i]->IsNear(dots[a])) {
            return i;
        }
    }
    return -1;
}

void CRuviRIDoc::RedrawMainView() {
    if (CDocViewLink* view = FindMainView()) {
        view->Redraw();
    }
}

void CRuviRIDoc::RecordReplaceRuns(CCompoundCurve* curve, std::vector<int> runStarts,
                                   std::vector<int> runEnds, std::vector<std::vector<CDot*>> runs) {
    if (curve == nullptr) {
        return;
    }
    EntityInfo info;
    info.runStarts = std::move(runStarts);
    info.runEnds = std::move(runEnds);
    info.runs = std::move(runs);
    m_UndoStack.ExecuteCommand(new CMyObjCommand(this, OBJ_REPLACE_RUNS, {curve}, {info}));
}

void CRuviRIDoc::RecordMoveVertex(CCompoundCurve* curve, int index, double dx, double dy) {
    if (curve == nullptr) {
        return;
    }
    EntityInfo info;
    info.vertexIndex = index;
    info.offset = CVector2D(dx, dy);
    m_UndoStack.ExecuteCommand(new CMyObjCommand(this, OBJ_MOVE_VERTEX, {curve}, {info}));
}

bool CRuviRIDoc::GetLayerEntry(int layerIndex, bool& visible, COLORREF& colour) const {
    if (layerIndex < 0 || layerIndex >= static_cast<int>(m_arrLayers.size()) ||
        m_arrLayers[layerIndex] == nullptr) {
        return false;
    }
    visible = m_arrLayers[layerIndex]->m_nInUse != 0;
    colour = m_arrLayers[layerIndex]->m_crColor;
    return true;
}

CBox3D CRuviRIDoc::GetListExtents(const CCompoundCurveArray& curves) {
    CBox3D result;
    result.Clear();
    UnionOfCurveBoxes(curves, false, result);
    return result;
}

CRuviRIDoc* DocumentOfCard(const CNewMotionCard& card) {
    return dynamic_cast<CRuviRIDoc*>(card.m_pDoc);
}
