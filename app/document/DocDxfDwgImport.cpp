// DXF and DWG drawings into the job: the kernel extracts the drawing, the filter step chooses
// layers or colours and their cutters, the items are turned, scaled and placed as the machine
// asks, and the document's worker thread has them made into compound curves (io/import) and
// hands those over to the job.
//
// Nothing of the job changes until the drawing was read, held items and the filter was
// confirmed: a file that cannot be read, an empty drawing or a cancel leaves the job as it was
// and, but for the cancel, says why.

#include <chrono>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <thread>
#include <unordered_set>

#include "app/document/DocDisplayState.h"
#include "app/document/DocViewLink.h"
#include "app/document/ImportState.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/WaitCursor.h"
#include "base/HeapPages.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/settings/CurveSettings.h"
#include "io/import/DrawingImport.h"
#include "io/import/DxfDwgImport.h"
#include "io/import/ImportProgress.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr int kTextImportBusy = 986;
constexpr int kTextCannotRead = 2290;
constexpr int kTextEmptyDrawing = 2291;
constexpr int kTextNothingLeft = 2292;
constexpr int kTextLeftOut = 2293;
constexpr int kTextUnnumberedRows = 2294;
constexpr int kTextImportCancelled = 3060;
constexpr int kTextOpenCancelled = 3061;

constexpr double kInch = 25.400000000102;
constexpr double kPi = std::numbers::pi;

// The language text with each %s replaced in order; the text itself is never a format.
CString Fill(int textId, std::initializer_list<std::string> values) {
    std::string text = GetLangText(textId).GetString();
    size_t from = 0;
    for (const std::string& value : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) {
            text += " " + value;
            from = text.size();
        } else {
            text.replace(at, 2, value);
            from = at + value.size();
        }
    }
    return CString(text.c_str());
}

void Tell(const CString& text) {
    WriteLog(text.GetString());
    AfxMessageBox(text);
}

// The drawing's items turned in place, without a list of them beside the drawing.
void RotateAll(ZavaDivedevuz::ImpData& data, double cx, double cy, int quarters) {
    ZavaDivedevuz::Matrix2D matrix;
    matrix.SetRotateByPt(cx, cy, quarters * 90.0 * kPi / 180.0);
    data.Transform(matrix);
}

// The card's five path settings, which each new curve copies.
struct PathSettings {
    double total = 0.0;
    int fullThickness = 0;
    double step = 0.0;
    int lastEnabled = 0;
    double last = 0.0;
};

}  // namespace

bool CRuviRIDoc::ImportDxfDwg(const CString& path, double x, double y,
                              const std::function<void()>& beforeReplace) {
    CWaitCursor wait;
    if (g_bDwgExtracting != 0) {
        AfxMessageBox(GetLangText(kTextImportBusy));
        m_bBatchLoad = false;
        return false;
    }
    // The window answers while the drawing is read, shows each step's progress and greys the
    // commands that change the job until the conversion ended; a cancel leaves the job as it was.
    CDocViewLink* view = FindMainView();
    std::function<void(bool)> postBusy;
    if (view != nullptr) {
        postBusy = [view](bool busy) { view->PostBusy(busy); };
    }
    ImportWindowScope importScope(std::move(postBusy), !m_bBatchLoad);
    // The import's burst of memory grows the heaps in large steps, until the import ends.
    const HeapGrowthPad heapPad;
    std::string message;
    bool readCancelled = false;
    ZavaDivedevuz::ImpDataPtr data = ReadDrawingWhileWindowAnswers(path.GetString(), message, readCancelled);
    if (readCancelled) {
        ClearImportFraction();
        wait.End();
        m_bBatchLoad = false;
        return false;
    }
    const std::string name = FileNameOf(path).GetString();
    if (!data) {
        g_bDwgExtracting = 0;
        wait.End();
        Tell(Fill(kTextCannotRead, {name, message.empty() ? std::string("not a DXF drawing") : message}));
        m_bBatchLoad = false;
        return false;
    }
    if (!message.empty()) {
        // The reader's own words (English) go to the log; the operator reads them in the language
        // chosen.
        const CString leftOut = DescribeLeftOut(*data);
        if (leftOut.IsEmpty()) {
            Tell(Fill(kTextLeftOut, {name, message}));
        } else {
            WriteLog(Fill(kTextLeftOut, {name, message}).GetString());
            AfxMessageBox(Fill(kTextLeftOut, {name, leftOut.GetString()}));
        }
    }
    if (data->GetItemCount() == 0) {
        g_bDwgExtracting = 0;
        wait.End();
        Tell(Fill(kTextEmptyDrawing, {name}));
        m_bBatchLoad = false;
        return false;
    }
    const MachineParameters& para = MachineParams();
    const int corner = para.m_bOriginPosition;
    const int turn = corner == 1 ? 3 : corner == 2 ? 2 : corner == 3 ? 1 : 0;
    double turnX = 0.0;
    double turnY = 0.0;
    // A large drawing's box and turn take a while: beside the window, as the reading.
    // (Without a turn the box is not needed.)
    RunWhileWindowAnswers(
        [&] {
            if (turn > 0) {
                const ZavaDivedevuz::Rect2D box = data->GetRectBox();
                turnX = box.GetCenterPtX();
                turnY = box.GetCenterPtY();
                RotateAll(*data, turnX, turnY, turn);
            }
        },
        {}, false);
    g_bDwgExtracting = 0;
    wait.End();
    if (g_bCancelOperation != 0) {
        // A cancel that came as the reading ended: the progress shown goes with the import.
        ClearImportFraction();
        g_bCancelOperation = 0;
        m_bBatchLoad = false;
        return false;
    }

    ImportFilterChoice choice;
    choice.fileName = FileTitleOf(path);
    choice.fileUnit = g_iDisplayUnit == 1 ? 1 : 0;
    if (const ImportFilterChooser& chooser = InstalledImportFilterChooser()) {
        if (!chooser(*data, FileTitleOf(path), para.m_bCLoseFileDlg == 0, choice, GetCardParameters())) {
            m_bImportPending = false;
            m_bBatchLoad = false;
            return false;
        }
    }
    m_nFilterSelection = choice.applyFileName ? 1 : 0;
    m_strFilterText = choice.fileName;
    m_nUnitMode = choice.fileUnit;
    // The filter, the turns and the move run beside the window too; a cancel meanwhile leaves the
    // job as it was.
    std::vector<int> unnumbered;
    bool nothingLeft = false;
    RunWhileWindowAnswers(
        [&] {
            ConvertImportedDrawing(data, choice.rule, m_nImportGroupCount, para.m_bExpandFilebyLayer != 0,
                                   &unnumbered);
            // The filter works on the items in place: they are turned back, so the turns below start
            // from the drawing's own orientation. The turns, the scale and the move work on the
            // drawing's items in place too, with no list of them beside it.
            if (turn > 0) {
                RotateAll(*data, turnX, turnY, -turn);
            }
            if (!data->HasGeomItems()) {
                nothingLeft = true;
                return;
            }
            if (para.m_bEnableScale != 0) {
                ZavaDivedevuz::Matrix2D scale;
                scale.SetScale(para.m_dScaleRatio);
                data->Transform(scale);
            }
            const int g = corner == 1 ? -3 : corner == 2 ? -2 : corner == 3 ? -1 : 0;
            if (para.m_bEnableRotate != 0) {
                const int k = para.m_iRotateAngle + 1;
                const int n = k - g == 0 ? 0 : -k - g;
                const ZavaDivedevuz::Rect2D box = data->GetRectBox();
                RotateAll(*data, box.GetCenterPtX(), box.GetCenterPtY(), n);
            } else if (g != 0) {
                const ZavaDivedevuz::Rect2D box = data->GetRectBox();
                RotateAll(*data, box.GetCenterPtX(), box.GetCenterPtY(), -g);
            }
            if (para.m_bDonotChangeOriginalPos == 0) {
                const ZavaDivedevuz::Rect2D box = data->GetRectBox();
                ZavaDivedevuz::Matrix2D move;
                move.SetTransfer(ZavaDivedevuz::DoublePair(x - box.GetXMin(), y - box.GetYMin()));
                data->Transform(move);
            }
        },
        {}, false);
    if (g_bCancelOperation != 0) {
        ClearImportFraction();
        g_bCancelOperation = 0;
        m_bBatchLoad = false;
        return false;
    }
    if (!unnumbered.empty()) {
        std::string rows;
        for (int row : unnumbered) {
            rows += (rows.empty() ? "" : ", ") + std::to_string(row + 1);
        }
        Tell(Fill(kTextUnnumberedRows, {rows}));
    }
    if (nothingLeft) {
        Tell(Fill(kTextNothingLeft, {name}));
        m_bBatchLoad = false;
        return false;
    }
    m_arrImportData->clear();
    m_arrImportData->push_back(data);
    // The job is replaced once the curves are made, so a cancel while they are made leaves it.
    StartKernelConversion(beforeReplace);
    importScope.Release();
    return true;
}

void CRuviRIDoc::StartKernelConversion(std::function<void()> beforeHandOver) {
    WaitForImportWorker();
    // The worker owns the rest of the import, the batch-load flag included; the document-idle flag
    // is cleared before it starts, so a new document waits for it from this moment on.
    MarkDocOperationRunning();
    const int unit = m_nUnitMode;
    const CString name = m_strFilterText;
    const int nameAll = m_nFilterSelection;
    m_importWorker = std::make_unique<ruviri::win::Thread>(
        [this, unit, name, nameAll, beforeHandOver = std::move(beforeHandOver)] {
            ConvertKernelDrawing(unit, name, nameAll, beforeHandOver);
        });
}

void CRuviRIDoc::WaitForImportWorker() {
    if (m_importWorker) {
        // The worker may wait for the user-interface thread to replace the job.
        while (!m_importWorker->Finished()) {
            RunPendingWindowCall();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        m_importWorker->Join();
        m_importWorker.reset();
    }
}

// The conversion of a read drawing into the job, in its steps and their order: the curves made
// apart from the job, the job replaced (for an open), what the job holds kept aside, the curves
// handed over into the job, their clean-up (duplicates, joins), the contours, directions and
// marks, then the pages and layers. Until the contours' last look at the cancel, a cancel gives
// the job back as it stood (RollBack; before the hand-over, Drop, as nothing of the job changed).
class CRuviRIDoc::KernelConversion {
public:
    KernelConversion(CRuviRIDoc& doc, int unit, CString name, int nameAll,
                     std::function<void()> beforeHandOver)
        : m_doc(doc),
          m_scale(unit == 1 ? kInch : 1.0),
          m_name(std::move(name)),
          m_nameAll(nameAll),
          m_beforeHandOver(std::move(beforeHandOver)) {}

    int Run() {
        Begin();
        if (!m_doc.m_arrImportData || m_doc.m_arrImportData->empty() || !m_doc.m_arrImportData->front()) {
            return EndWithoutDrawing();
        }
        m_para = &m_doc.MachineParams();
        SetImportingCurves(true);
        m_data = m_doc.m_arrImportData->front();
        NoteJobCurves();
        MakeCurves();
        // The hand-over cannot be cancelled: its step greys the cancel before the last look at it, so
        // a cancel that came after the last item still leaves the job as it was.
        SetImportPhase(ImportPhase::kHandOver);
        if (m_bCancelled || g_bCancelOperation != 0) {
            // The operator's cancel leaves the job as it was.
            return Drop();
        }
        if (m_beforeHandOver && !ReplaceJob()) {
            return Drop();
        }
        KeepJob();
        m_viewLock.emplace(&g_csViewDraw);
        m_pageLock.emplace(&g_csPageData);
        if (!HandOver() || !CleanUp() || !BuildContours()) {
            return RollBack();
        }
        RebuildPagesAndLayers();
        return End(1);
    }

private:
    // What a cancel gives back of each curve the job held.
    struct KeptCurve {
        CCompoundCurve* curve;
        int selected;
        int ready;
        int index;
        int auxB;
        int layer;
    };

    void Begin() {
        m_view = m_doc.FindMainView();
        m_bBatch = m_doc.m_bBatchLoad;
        if (m_view != nullptr && !m_bBatch) {
            m_view->PostBusy(true);
        }
        // The view shows the progress instead of the curves until the conversion has ended.
        BeginDrawingConversion();
        g_bCancelOperation = 0;
        SetImportPhase(ImportPhase::kConverting);
    }

    int EndWithoutDrawing() {
        EndImport();
        if (m_view != nullptr && !m_bBatch) {
            m_view->PostBusy(false);
        }
        m_doc.m_bBatchLoad = false;
        EndDrawingConversion({.loaded = false});
        return 0;
    }

    int End(int result) {
        EndImport();
        MarkConvertedCurvesReady();
        if (m_view != nullptr && !m_bBatch) {
            m_view->PostBusy(false);
        }
        g_bCancelOperation = 0;
        m_doc.m_bBatchLoad = false;
        EndDrawingConversion({.loaded = true});
        return result;
    }

    // The curves the job holds now: the hand-over's steps work on the others only.
    void NoteJobCurves() {
        m_before.clear();
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            m_before.insert(m_doc.m_arrCurves[i]);
        }
    }

    // The drawing's items into curves, apart from the job.
    void MakeCurves() {
        m_card = m_doc.GetCardParameters();
        DrawingCurveSettings walk;
        walk.scale = m_scale;
        walk.headTools.assign(std::begin(m_para->m_iCurrentTool), std::end(m_para->m_iCurrentTool));
        walk.generalDepth = m_card != nullptr ? &m_card->m_dTotalDepth_general : nullptr;
        DrawingCurves made = MakeDrawingCurves(
            *m_data, walk,
            [](std::vector<CEntity*>& segments, bool circle, double radius, std::vector<CEntity*>* handBack) {
                return BuildSegmentCurve(segments, 0.0, circle, radius, RebuildSource::kImport, handBack);
            });
        m_pending = std::move(made.curves);
        m_layerNames = std::move(made.layerNames);
        m_bCancelled = made.cancelled;
    }

    // The curves made and not yet in the job are freed, with their segments.
    void FreePending() {
        for (DrawingCurve& p : m_pending) {
            delete p.curve;
            p.curve = nullptr;
            for (CEntity* segment : p.segments) {
                delete segment;
            }
            p.segments.clear();
        }
    }

    // The curves made so far never enter the job, and the drawing's items go.
    int Drop() {
        FreePending();
        m_data.reset();
        m_doc.m_arrImportData->clear();
        ClearImportFraction();
        return End(1);
    }

    // Emptying the job waits for the document's worker, which waits here for it: meanwhile the
    // worker touches nothing of the job. A document that is going replaces nothing. A cancel that
    // came before the job was emptied keeps the old job (false).
    bool ReplaceJob() {
        bool cancelledFirst = false;
        MarkDocOperationIdle();
        RunOnWindowThread([this, &cancelledFirst] {
            cancelledFirst = g_bCancelOperation != 0 || ImportCancelRequested();
            if (!m_doc.m_bClosing && !cancelledFirst) {
                m_beforeHandOver();
            }
        });
        MarkDocOperationRunning();
        if (m_doc.m_bClosing || cancelledFirst) {
            return false;
        }
        // Emptying the job freed the curves that were there.
        NoteJobCurves();
        return true;
    }

    // What a cancel from here on gives back: the job beside which the drawing comes in, as it
    // stood (for an open, the emptied job, which the cancel then leaves as a new job).
    void KeepJob() {
        m_keptCurves.reserve(static_cast<size_t>(m_doc.m_arrCurves.GetSize()));
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_doc.m_arrCurves[i];
            m_keptCurves.push_back({curve, curve->m_bSelected, curve->m_bReady, curve->m_iIndex,
                                    curve->m_iAuxB, curve->m_iLayer});
        }
        for (INT_PTR i = 0; i < m_doc.m_arrSelKind.GetSize(); ++i) {
            m_keptSelKind.push_back(m_doc.m_arrSelKind[i]);
        }
        for (INT_PTR i = 0; i < m_doc.m_arrSelIndex.GetSize(); ++i) {
            m_keptSelIndex.push_back(m_doc.m_arrSelIndex[i]);
        }
        m_bHadPages = !m_doc.m_arrPages.empty();
        for (CCurveGroup* page : m_doc.m_arrPages) {
            std::vector<CCompoundCurve*> list;
            for (int i = 0; i < page->GetCount(); ++i) {
                list.push_back(page->GetAt(i));
            }
            m_keptPages.emplace_back(page, std::move(list));
        }
        m_keptCurPage = m_doc.m_pCurPage;
        m_keptCurPageNumber = m_doc.m_nCurPage;
        for (const LayerRecord* record : m_doc.m_arrLayers) {
            m_keptLayers.push_back(*record);
        }
        m_bKeptModified = m_doc.IsModified();
        // The undo history waits aside: no curve it names is freed by the hand-over, which frees
        // only curves it made (the rebuild from segments aside, which works on the whole job).
        m_keptHistory.Swap(m_doc.m_UndoStack);
    }

    bool CancelRequested() const {
        RunImportCancelCheckHook();
        return g_bCancelOperation != 0 || ImportCancelRequested();
    }

    // The job goes back as it stood: the curves the import made are freed, the job's own curves,
    // their order, selection, pages, layers, undo history and modified flag come back.
    int RollBack() {
        const bool byOperator = ImportCancelRequested();
        FreePending();
        std::vector<CCompoundCurve*> made;
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            if (m_before.count(m_doc.m_arrCurves[i]) == 0) {
                made.push_back(m_doc.m_arrCurves[i]);
            }
        }
        m_doc.DiscardCurves(made);
        m_doc.m_arrCurves.RemoveAll();
        for (const KeptCurve& kept : m_keptCurves) {
            kept.curve->m_bSelected = kept.selected;
            kept.curve->m_bReady = kept.ready;
            kept.curve->m_iIndex = kept.index;
            kept.curve->m_iAuxB = kept.auxB;
            kept.curve->m_iLayer = kept.layer;
            m_doc.m_arrCurves.Add(kept.curve);
        }
        m_doc.m_arrSelKind.RemoveAll();
        m_doc.m_arrSelIndex.RemoveAll();
        for (int kind : m_keptSelKind) {
            m_doc.m_arrSelKind.Add(kind);
        }
        for (int index : m_keptSelIndex) {
            m_doc.m_arrSelIndex.Add(index);
        }
        if (!m_bHadPages) {
            m_doc.DeletePages();
        } else {
            for (auto& [page, list] : m_keptPages) {
                page->m_curves.RemoveAll();
                for (CCompoundCurve* curve : list) {
                    page->m_curves.Add(curve);
                }
            }
            m_doc.m_pCurPage = m_keptCurPage;
            m_doc.m_nCurPage = m_keptCurPageNumber;
        }
        m_doc.DeleteLayers();
        for (const LayerRecord& record : m_keptLayers) {
            m_doc.m_arrLayers.push_back(new LayerRecord(record));
        }
        g_bCurveTypesChanged = 1;
        m_doc.m_UndoStack.Swap(m_keptHistory);
        m_doc.SetModifiedFlag(m_bKeptModified);
        m_viewLock->Unlock();
        m_pageLock->Unlock();
        // A new job or a closing window asks the conversion to stop too: the job is then theirs.
        const bool replacing = static_cast<bool>(m_beforeHandOver);
        if (replacing && byOperator) {
            // The open was cancelled: the emptied job stays a new job, named after no file.
            MarkDocOperationIdle();
            RunOnWindowThread([this] {
                if (!m_doc.m_bClosing) {
                    {
                        const ImportingFlagKept importing;
                        m_doc.OnNewDocument();
                    }
                    if (IMainWindowLink* frame = GetMainWindowLink()) {
                        frame->JobReplaced();
                    }
                }
            });
            MarkDocOperationRunning();
            WriteLog(ruviri::FormatLangText(kTextOpenCancelled, m_name).GetString());
        } else if (!replacing) {
            WriteLog(ruviri::FormatLangText(kTextImportCancelled, m_name).GetString());
        }
        ClearImportFraction();
        return End(1);
    }

    // A curve of a drawing item with a depth of its own enters with that depth as the card's five
    // path settings, which the new curve copies; the card's own come back after.
    CCompoundCurve* EnterWithDepth(const DrawingCurve& p) {
        PathSettings saved;
        if (m_card != nullptr) {
            saved = {m_card->m_dTotalDepth_general, m_card->m_bAllThickness_general,
                     m_card->m_dStepDepth_general, m_card->m_bEnableLastDepth_general,
                     m_card->m_dLastDepth_general};
            m_card->m_dTotalDepth_general = p.depth;
            m_card->m_dStepDepth_general = p.depth;
            m_card->m_bAllThickness_general = 0;
            m_card->m_bEnableLastDepth_general = 0;
            m_card->m_dLastDepth_general = 0.0;
        }
        CCompoundCurve* curve = m_doc.EnterBuiltCurve(p.curve, p.cutter, false);
        if (m_card != nullptr) {
            m_card->m_dTotalDepth_general = saved.total;
            m_card->m_bAllThickness_general = saved.fullThickness;
            m_card->m_dStepDepth_general = saved.step;
            m_card->m_bEnableLastDepth_general = saved.lastEnabled;
            m_card->m_dLastDepth_general = saved.last;
        }
        return curve;
    }

    // The made curves into the job; false when the operator cancelled meanwhile.
    bool HandOver() {
        // The drawing's items are curves now: they go before the curves enter the job, instead of
        // staying beside it until the next drawing.
        m_data.reset();
        m_doc.m_arrImportData->clear();
        ReturnFreedHeapPages();
        // The curves enter with no layer record: the layer list is rebuilt once at the end, from
        // the curves as they are then (their layer names are set only below).
        m_doc.m_arrCurves.Reserve(m_doc.m_arrCurves.GetSize() + static_cast<INT_PTR>(m_pending.size()));
        const double handOverTotal = std::max<double>(1.0, static_cast<double>(m_pending.size()));
        double handedOver = 0.0;
        for (DrawingCurve& p : m_pending) {
            handedOver += 1.0;
            if ((static_cast<long>(handedOver) & 1023) == 0 && CancelRequested()) {
                return false;
            }
            // Entering the curves is the first tenth of the step, the duplicates and joins the rest.
            SetImportFraction(0.1 * handedOver / handOverTotal);
            CCompoundCurve* curve =
                p.withDepth ? EnterWithDepth(p) : m_doc.EnterBuiltCurve(p.curve, p.cutter, false);
            p.curve = nullptr;
            if (curve != nullptr) {
                curve->m_strLayer = m_layerNames[static_cast<size_t>(p.layer)].c_str();
                curve->m_iPathParam1 = p.router;
                curve->m_DxfAttributes.setColor(static_cast<int>(p.colour));
            }
        }
        // Every curve is in the job: the list goes before the duplicates and the contours take
        // their memory.
        m_pending = std::vector<DrawingCurve>();
        return !CancelRequested();
    }

    // The curves that came in and are not absorbed (every live curve when the job held none).
    std::vector<CCompoundCurve*> NewCurves() const {
        std::vector<CCompoundCurve*> list;
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = m_doc.m_arrCurves[i];
            if ((m_before.empty() || m_before.count(curve) == 0) && curve->m_bUsed == 0) {
                list.push_back(curve);
            }
        }
        return list;
    }

    // The duplicates out, the open curves stitched where the machine asks; false when cancelled.
    bool CleanUp() {
        // The layer list is rebuilt once, at the end, from the curves as they are then.
        m_doc.RemoveImportedDuplicates(m_before, false);
        SetImportFraction(0.5);
        if (CancelRequested()) {
            return false;
        }
        if (m_para->m_bStitchCurves != 0) {
            std::vector<CCompoundCurve*> open;
            for (CCompoundCurve* curve : NewCurves()) {
                if (curve->m_bClosed == 0) {
                    open.push_back(curve);
                }
            }
            m_doc.StitchCurves(open, m_para->m_dStitchLen, true);
            // Only the stitching can make curves the same again: the first pass left none.
            m_doc.RemoveImportedDuplicates(m_before, false);
        }
        return !CancelRequested();
    }

    // The new curves' names, groups, contour tree, the rebuild from segments, marks and
    // directions; false when cancelled before the step's last look at the cancel.
    bool BuildContours() {
        const MachineParameters& para = *m_para;
        SetImportPhase(ImportPhase::kContours);
        m_fresh = NewCurves();
        if (m_nameAll != 0) {
            for (CCompoundCurve* curve : m_fresh) {
                curve->m_strLayer = m_name;
            }
        }
        if (para.m_bExpandFilebyLayer != 0) {
            m_doc.LayOutCurveGroups(m_doc.m_nImportGroupCount, m_fresh);
        }
        const bool quick = para.m_bRecoInoutPrecisely == 0;
        if (para.m_bAutoGroup != 0) {
            if (para.m_bNeglectIntersect != 0) {
                m_doc.BuildLooseContourTree(m_fresh, quick, para.m_bIdentifyInoutIntersect != 0);
            } else {
                m_doc.BuildGroupedContourTree(m_fresh, quick, para.m_bIdentifyInoutIntersect != 0);
            }
        } else {
            m_doc.BuildContourTree(m_fresh, false, quick, false);
        }
        SetImportFraction(0.8);
        if (CancelRequested()) {
            return false;
        }
        if (para.m_bProcessSegments != 0 && !m_fresh.empty() && !RebuildFromSegments()) {
            return false;
        }
        MarkAndDirect();
        SetImportFraction(0.85);
        // The last look at the cancel: the pages and layers below are rebuilt in a moment.
        CloseImportCancel();
        return !(m_bHistoryValid && CancelRequested());
    }

    // The rebuild from segments works on the whole job (its duplicates and contours): the
    // cancel's last look is before it, and the history goes with the curves it may free.
    bool RebuildFromSegments() {
        CloseImportCancel();
        if (CancelRequested()) {
            return false;
        }
        m_bHistoryValid = false;
        std::unordered_set<CCompoundCurve*> others;
        const std::unordered_set<CCompoundCurve*> freshSet(m_fresh.begin(), m_fresh.end());
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            if (freshSet.count(m_doc.m_arrCurves[i]) == 0) {
                others.insert(m_doc.m_arrCurves[i]);
            }
        }
        const int combineOnlyLine = m_para->m_bCombineOnlyLine;
        if (m_card != nullptr) {
            m_card->m_bCombineOnlyLine = 1;
        }
        m_doc.RebuildCurvesFromSegments(std::vector<CCompoundCurve*>(m_fresh));
        if (m_card != nullptr) {
            m_card->m_bCombineOnlyLine = combineOnlyLine;
        }
        // The rebuild freed the old curves and appended new ones.
        m_fresh.clear();
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            if (others.count(m_doc.m_arrCurves[i]) == 0 && m_doc.m_arrCurves[i]->m_bUsed == 0) {
                m_fresh.push_back(m_doc.m_arrCurves[i]);
            }
        }
        return true;
    }

    // The mark circles recognised (the curves on the mark head are the marks the top camera looks
    // for), then the machine's direction rule on each new curve.
    void MarkAndDirect() {
        const MachineParameters& para = *m_para;
        const double markRadius = para.m_dLocationPtRadius;
        for (CCompoundCurve* curve : m_fresh) {
            if (curve->m_nLayer == -1 && para.m_bAutoRecognizeMARK != 0) {
                const CBox3D box = curve->GetBoundingRect(false);
                if (std::fabs(box.GetHeight() - 2.0 * markRadius) < 0.1 &&
                    std::fabs(box.GetWidth() - 2.0 * markRadius) < 0.1 &&
                    std::fabs(curve->GetLength() - 2.0 * kPi * markRadius) < 0.1) {
                    curve->m_nLayer = 3;
                }
            }
            if (curve->m_nLayer == 3) {
                curve->m_bMark = 1;
            }
        }
        for (CCompoundCurve* curve : m_fresh) {
            curve->ApplyDirectionRule();
        }
    }

    // The history back, every curve of the job in a page, the layer list rebuilt; the job is
    // marked changed and its locks go.
    void RebuildPagesAndLayers() {
        // The history comes back with its room for steps; after the rebuild from segments, which
        // may have freed curves that its steps name, it comes back empty.
        m_doc.m_UndoStack.Swap(m_keptHistory);
        if (!m_bHistoryValid) {
            m_doc.m_UndoStack.Clear();
        }
        // Every curve of the job in a page: the save writes the pages.
        bool paged = !m_doc.m_arrPages.empty();
        if (paged) {
            std::unordered_set<CCompoundCurve*> inPages;
            for (CCurveGroup* page : m_doc.m_arrPages) {
                for (int i = 0; i < page->GetCount(); ++i) {
                    inPages.insert(page->GetAt(i));
                }
            }
            for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize() && paged; ++i) {
                paged = m_doc.m_arrCurves[i]->m_bUsed != 0 || inPages.count(m_doc.m_arrCurves[i]) != 0;
            }
        }
        if (!paged) {
            m_doc.RebuildPages();
        }
        SetImportFraction(0.9);
        m_doc.RebuildLayers();
        m_doc.SetModifiedFlag();
        m_viewLock->Unlock();
        m_pageLock->Unlock();
        // The duplicates, joins and contours are done with their working memory: its pages go
        // back now instead of staying resident beside the job.
        ReturnFreedHeapPages();
        SetImportFraction(1.0);
    }

    CRuviRIDoc& m_doc;
    const double m_scale;
    const CString m_name;
    const int m_nameAll;
    const std::function<void()> m_beforeHandOver;
    CDocViewLink* m_view = nullptr;
    bool m_bBatch = false;
    const MachineParameters* m_para = nullptr;
    MachineParameters* m_card = nullptr;
    ZavaDivedevuz::ImpDataPtr m_data;
    std::unordered_set<CCompoundCurve*> m_before;
    std::vector<DrawingCurve> m_pending;
    std::vector<std::string> m_layerNames;
    bool m_bCancelled = false;
    std::vector<CCompoundCurve*> m_fresh;
    // The job as it stood, for RollBack.
    std::vector<KeptCurve> m_keptCurves;
    std::vector<int> m_keptSelKind;
    std::vector<int> m_keptSelIndex;
    bool m_bHadPages = false;
    std::vector<std::pair<CCurveGroup*, std::vector<CCompoundCurve*>>> m_keptPages;
    CCurveGroup* m_keptCurPage = nullptr;
    int m_keptCurPageNumber = 0;
    std::vector<LayerRecord> m_keptLayers;
    BOOL m_bKeptModified = FALSE;
    CUndoStack m_keptHistory{1};
    bool m_bHistoryValid = true;
    // Held from the hand-over to the end of the pages and layers (or the roll-back).
    std::optional<CSemaphoreLock> m_viewLock;
    std::optional<CSemaphoreLock> m_pageLock;
};

int CRuviRIDoc::ConvertKernelDrawing(int unit, CString name, int nameAll,
                                     std::function<void()> beforeHandOver) {
    KernelConversion conversion(*this, unit, std::move(name), nameAll, std::move(beforeHandOver));
    return conversion.Run();
}
