// The large edits of the selection that run on a worker thread: copy, paste, the end of a dragged
// move, move, rotate, scale and mirror, and the array of copies. The starter fills the document's
// operation members and clears the idle flag before it starts the worker; the worker posts the
// wait indicator to the view and never touches a window itself.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/document/CurveBoxes.h"
#include "app/document/DocCommands.h"
#include "app/document/DocViewLink.h"
#include "app/document/ImportState.h"
#include "app/document/RuviRIDoc.h"
#include "app/document/undo/MyObjCommand.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

// More than this many curves or objects open the wait indicator.
constexpr int kLargeCount = 200;

std::vector<CCompoundCurve*> ToVector(const CCompoundCurveArray& list) {
    std::vector<CCompoundCurve*> result;
    result.reserve(static_cast<size_t>(list.GetSize()));
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        result.push_back(list[i]);
    }
    return result;
}

}  // namespace

void CRuviRIDoc::PostWaitIndicator(bool busy) {
    if (CDocViewLink* view = FindMainView()) {
        view->PostBusy(busy);
    }
}

void CRuviRIDoc::ClearClipboard() {
    for (INT_PTR i = m_arrClipboard.GetSize() - 1; i >= 0; --i) {
        delete m_arrClipboard[i];
    }
    m_arrClipboard.RemoveAll();
}

int CRuviRIDoc::CopySelectionInto(bool mirrored) {
    ClearClipboard();
    bool anyCurve = false;
    for (INT_PTR i = 0; i < m_arrSelKind.GetSize(); ++i) {
        anyCurve = anyCurve || m_arrSelKind[i] == ENTITY_COMPOUND_CURVE;
    }
    if (!anyCurve || GetEditState() != kEditStateNone) {
        return 0;
    }
    PostWaitIndicator(true);
    std::vector<CCompoundCurve*> sources;
    for (INT_PTR i = 0; i < m_arrSelKind.GetSize() && i < m_arrSelIndex.GetSize(); ++i) {
        const int index = m_arrSelIndex[i];
        // A selection entry that names no curve (the list changed under it) copies nothing.
        if (m_arrSelKind[i] != ENTITY_COMPOUND_CURVE || index < 0 || index >= m_arrCurves.GetSize()) {
            continue;
        }
        CCompoundCurve* source = m_arrCurves[index];
        auto* copy = new CCompoundCurve(*source);
        source->CopyMoved(copy, 0.0, 0.0, 0.0);
        copy->m_aiBoxLock.RemoveAll();
        for (INT_PTR g = 0; g < source->m_aiBoxLock.GetSize(); ++g) {
            copy->m_aiBoxLock.Add(source->m_aiBoxLock[g]);
        }
        copy->m_nOldIndex = source->m_iIndex;
        m_arrClipboard.Add(copy);
        sources.push_back(source);
    }
    CBox3D box;
    if (!UnionOfCurveBoxes(sources, false, box)) {
        box.Set(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    }
    if (mirrored) {
        const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
        const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
        for (INT_PTR i = 0; i < m_arrClipboard.GetSize(); ++i) {
            m_arrClipboard[i]->MirrorAxis(cx, cy, 1);
        }
    }
    m_ptPasteAnchor.SetXYZ(box.m_dMinX, box.m_dMinY, 0.0);
    m_ptClipboardOrigin.SetXYZ(box.m_dMinX, box.m_dMinY, 0.0);
    m_rcClipboard = box;
    PostWaitIndicator(false);
    return 1;
}

int CRuviRIDoc::CopySelectionToClipboard() {
    return CopySelectionInto(false);
}

int CRuviRIDoc::CopySelectionMirrored() {
    return CopySelectionInto(true);
}

int CRuviRIDoc::PasteClipboard() {
    MarkDocOperationRunning();
    const int count = static_cast<int>(m_arrClipboard.GetSize());
    const bool large = count > kLargeCount;
    if (large) {
        PostWaitIndicator(true);
    }
    const INT_PTR first = m_arrCurves.GetSize();
    const bool moved = count > kLargeCount - 1;
    const double dx = moved ? m_dPasteX - m_ptClipboardOrigin.m_dX : 0.0;
    const double dy = moved ? m_dPasteY - m_ptClipboardOrigin.m_dY : 0.0;
    for (INT_PTR i = 0; i < m_arrClipboard.GetSize(); ++i) {
        CCompoundCurve* source = m_arrClipboard[i];
        auto* copy = new CCompoundCurve(*source);
        source->CopyMoved(copy, dx, dy, 0.0);
        for (INT_PTR g = 0; g < source->m_aiBoxLock.GetSize(); ++g) {
            copy->m_aiBoxLock.Add(source->m_aiBoxLock[g]);
        }
        copy->m_nOldIndex = source->m_nOldIndex;
        m_arrCurves.Add(copy);
    }
    for (INT_PTR i = 0; i < first; ++i) {
        m_arrCurves[i]->m_bSelected = 0;
    }
    if (m_arrPages.empty() && m_arrCurves.GetSize() > first) {
        RebuildPages();
    } else {
        for (INT_PTR i = first; i < m_arrCurves.GetSize(); ++i) {
            AddCurveToPage(0, m_arrCurves[i]);
        }
    }
    for (INT_PTR i = first; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        curve->m_iIndex = static_cast<int>(i);
        curve->m_pDoc = this;
        RegisterCurveLayer(curve);
    }
    // The group entries name the sources' old positions; they now name the copies, and a partner
    // that was not copied drops out.
    for (INT_PTR i = first; i < m_arrCurves.GetSize(); ++i) {
        CArray<int, int>& ids = m_arrCurves[i]->m_aiBoxLock;
        CArray<int, int> renamed;
        for (INT_PTR g = 0; g < ids.GetSize(); ++g) {
            for (INT_PTR j = first; j < m_arrCurves.GetSize(); ++j) {
                if (m_arrCurves[j]->m_nOldIndex == ids[g]) {
                    renamed.Add(static_cast<int>(j));
                    break;
                }
            }
        }
        ids.RemoveAll();
        for (INT_PTR g = 0; g < renamed.GetSize(); ++g) {
            ids.Add(renamed[g]);
        }
    }
    CBox3D box;
    if (UnionOfCurveBoxes(m_arrClipboard, false, box)) {
        m_rcClipboard = box;
    }
    // The view draws the curves again from here on, so the flag goes up before the indicator
    // closes.
    MarkDocOperationIdle();
    if (large) {
        PostWaitIndicator(false);
    }
    return 1;
}

int CRuviRIDoc::FinishDragMove() {
    MarkDocOperationRunning();
    const double dx = m_ptDragStart.m_dX - m_dOpArg1;
    const double dy = m_ptDragStart.m_dY - m_dOpArg2;
    m_rcSelection.Set(m_rcSelection.m_dMinX + dx, m_rcSelection.m_dMaxX + dx, m_rcSelection.m_dMinY + dy,
                      m_rcSelection.m_dMaxY + dy, 0.0, 0.0);
    // The view moved the small sets along with the mouse; they go back before the recorded move.
    if (m_arrSelObjects.GetSize() <= kLargeCount - 1) {
        for (INT_PTR i = 0; i < m_arrSelObjects.GetSize(); ++i) {
            m_arrSelObjects[i]->Move(dx, dy, 0.0);
        }
    }
    const bool large = m_DragMove.GetCount() > kLargeCount;
    if (large) {
        PostWaitIndicator(true);
    }
    m_DragMove.SetOffset(m_dOpArg1 - m_ptDragStart.m_dX, m_dOpArg2 - m_ptDragStart.m_dY);
    m_DragMove.LimitToTable();
    m_DragMove.Apply(0);
    // The view draws the curves again from here on, so the flag goes up before the indicator
    // closes.
    MarkDocOperationIdle();
    if (large) {
        PostWaitIndicator(false);
    }
    return 1;
}

int CRuviRIDoc::RunSelectionTransform(int kind) {
    const int objects = static_cast<int>(m_arrSelObjects.GetSize());
    const bool large = objects > kLargeCount;
    const bool always = kind == OBJ_MOVE || kind == OBJ_ROTATE;
    if (always || large) {
        PostWaitIndicator(true);
    }
    auto finish = [&](int result) {
        // The starter cleared the idle flag before it started the worker: the frame leaves the
        // curves alone while their vertices change.
        MarkDocOperationIdle();
        if (always || large) {
            PostWaitIndicator(false);
        }
        return result;
    };
    std::vector<CCompoundCurve*> selected = ToVector(m_arrSelObjects);
    CBox3D box;
    const bool hasBox = UnionOfCurveBoxes(selected, true, box);
    if (!hasBox && (kind == OBJ_ROTATE || kind == OBJ_MIRROR)) {
        return finish(0);
    }
    if (kind == OBJ_MIRROR && m_nMirrorMode == -1) {
        return finish(1);
    }
    const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
    const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
    std::vector<CEntity*> entities;
    std::vector<EntityInfo> infos;
    for (CCompoundCurve* curve : selected) {
        entities.push_back(curve);
        EntityInfo& info = infos.emplace_back();
        switch (kind) {
            case OBJ_MOVE:
                info.offset = CVector2D(m_dOpArg1, m_dOpArg2);
                break;
            case OBJ_ROTATE:
                info.angle = m_dOpArg1;
                info.centerX = cx;
                info.centerY = cy;
                break;
            case OBJ_SCALE:
                info.scale = m_dOpArg1;
                break;
            default:
                info.mirrorCenter = CVector2D(cx, cy);
                info.mirrorType = m_nMirrorMode;
                break;
        }
    }
    m_UndoStack.ExecuteCommand(new CMyObjCommand(this, kind, std::move(entities), std::move(infos)));
    return finish(1);
}

int CRuviRIDoc::MoveSelection() {
    return RunSelectionTransform(OBJ_MOVE);
}

int CRuviRIDoc::RotateSelection() {
    return RunSelectionTransform(OBJ_ROTATE);
}

int CRuviRIDoc::ScaleSelection() {
    return RunSelectionTransform(OBJ_SCALE);
}

int CRuviRIDoc::MirrorSelection() {
    return RunSelectionTransform(OBJ_MIRROR);
}

int CRuviRIDoc::MakeArrayCopies() {
    MarkDocOperationRunning();
    PostWaitIndicator(true);
    const int rows = m_nArrayRows;
    const double colsValue = std::trunc(m_dArrayCols);
    // A count that is no number or beyond an int makes no array.
    const int cols = std::isfinite(colsValue) && std::fabs(colsValue) < 1e9 ? static_cast<int>(colsValue) : 0;
    const INT_PTR first = m_arrCurves.GetSize();
    if (m_bArrayGridLines != 0) {
        const MachineParameters& para = MachineParams();
        const double px = m_dArrayPitchX;
        const double py = m_dArrayPitchY;
        const double ox = para.m_dTableOriginX;
        const double oy = para.m_dTableOriginY;
        const double w = rows * px;
        const double h = cols * py;
        auto line = [](double x1, double y1, double x2, double y2) {
            return static_cast<CEntity*>(new CLine(x1, y1, x2, y2));
        };
        for (int k = 1; k < cols; ++k) {
            AddCompoundCurve({line(ox, oy - k * py, ox - w, oy - k * py)}, -1, 0.0, false, 0.0);
        }
        for (int l = 1; l < rows; ++l) {
            AddCompoundCurve({line(ox - l * px, oy, ox - l * px, oy - h)}, -1, 0.0, false, 0.0);
        }
        AddCompoundCurve({line(ox, oy, ox - w, oy), line(ox - w, oy, ox - w, oy - h),
                          line(ox - w, oy - h, ox, oy - h), line(ox, oy - h, ox, oy)},
                         -1, 0.0, false, 0.0);
        g_bArrayLayout = 1;
        g_nArrayCells = rows * cols;
    } else {
        if (cols == 1 && rows == 1) {
            MarkDocOperationIdle();
            PostWaitIndicator(false);
            return 0;
        }
        double gapX = m_dArrayGapX;
        double gapY = m_dArrayGapY;
        if (gapX < 0.0 || gapY < 0.0 || m_bArrayNoGap != 0) {
            gapX = 0.0;
            gapY = 0.0;
        }
        const double pitchX = UnitToMm(m_dArrayPitchX);
        const double pitchY = UnitToMm(m_dArrayPitchY);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                if (i == 0 && j == 0) {
                    continue;
                }
                double dx = -i * (pitchX + gapX);
                double dy = -j * (pitchY + gapY);
                if (m_bArrayStagger != 0) {
                    if (j % 2 == 1) {
                        dx += (m_dArrayPitchX + gapX) / 2.0;
                    }
                    dy = -j * (pitchX + gapY) * 1.7320508075689 / 2.0;
                }
                const INT_PTR cellFirst = m_arrCurves.GetSize();
                for (INT_PTR s = 0; s < m_arrArraySource.GetSize(); ++s) {
                    auto* copy = new CCompoundCurve(*m_arrArraySource[s]);
                    m_arrArraySource[s]->CopyMoved(copy, dx, dy, 0.0);
                    copy->m_pDoc = this;
                    m_arrCurves.Add(copy);
                }
                for (INT_PTR n = cellFirst; n < m_arrCurves.GetSize(); ++n) {
                    m_arrCurves[n]->m_iIndex = static_cast<int>(n);
                }
            }
        }
        for (INT_PTR n = first; n < m_arrCurves.GetSize(); ++n) {
            RegisterCurveLayer(m_arrCurves[n]);
        }
    }
    RebuildPages();
    MarkDocOperationIdle();
    PostWaitIndicator(false);
    return 1;
}

bool CRuviRIDoc::StartBackgroundOperation(int (CRuviRIDoc::*operation)()) {
    if (operation == nullptr) {
        return false;
    }
    // One worker at a time: the next edit reads what the one before it left.
    WaitForOperationWorker();
    if (operation == &CRuviRIDoc::MoveSelection || operation == &CRuviRIDoc::RotateSelection ||
        operation == &CRuviRIDoc::PasteClipboard || operation == &CRuviRIDoc::FinishDragMove ||
        operation == &CRuviRIDoc::ScaleSelection || operation == &CRuviRIDoc::MirrorSelection) {
        MarkDocOperationRunning();
    }
    m_operationWorker = std::make_unique<ruviri::win::Thread>([this, operation] { (this->*operation)(); });
    return true;
}

void CRuviRIDoc::RunCardTask(CardDocumentTask task) {
    switch (task) {
        case CardDocumentTask::CopySelection:
            CopySelectionToClipboard();
            break;
        case CardDocumentTask::CopyMirrored:
            CopySelectionMirrored();
            break;
        case CardDocumentTask::Paste:
            PasteClipboard();
            break;
        case CardDocumentTask::FinishDragMove:
            FinishDragMove();
            break;
        case CardDocumentTask::MoveSelection:
            MoveSelection();
            break;
        case CardDocumentTask::RotateSelection:
            RotateSelection();
            break;
        case CardDocumentTask::ScaleSelection:
            ScaleSelection();
            break;
        case CardDocumentTask::MirrorSelection:
            MirrorSelection();
            break;
        case CardDocumentTask::ArrayCopies:
            MakeArrayCopies();
            break;
        case CardDocumentTask::NestParts:
            BuildNestPartsInBackground();
            break;
        case CardDocumentTask::ArrayParts:
            ArrayParts();
            break;
        case CardDocumentTask::NestPartsOnSheets:
            NestPartsOnSheets();
            break;
        case CardDocumentTask::RecognizeCameraImage:
            RecognizeCameraImage();
            break;
    }
}

void CRuviRIDoc::WaitForOperationWorker() {
    if (m_operationWorker) {
        m_operationWorker->Join();
        m_operationWorker.reset();
    }
}

int CRuviRIDoc::BuildNestPartsInBackground() {
    // The nesting client view is a window: its part list is built on the user-interface thread
    // when the view opens, never from a worker.
    return 0;
}

int CRuviRIDoc::PrepareScribing(int /*value*/, double /*minY*/, double /*maxY*/) {
    return 0;
}
