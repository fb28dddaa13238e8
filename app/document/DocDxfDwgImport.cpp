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
        if (!chooser(*data, FileTitleOf(path), para.m_bCLoseFileDlg == 0, choice)) {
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

int CRuviRIDoc::ConvertKernelDrawing(int unit, CString name, int nameAll,
                                     std::function<void()> beforeHandOver) {
    CDocViewLink* view = FindMainView();
    const bool batch = m_bBatchLoad;
    if (view != nullptr && !batch) {
        view->PostBusy(true);
    }
    const double s = unit == 1 ? kInch : 1.0;
    // The view shows the progress instead of the curves until the conversion has ended.
    BeginDrawingConversion();
    g_bCancelOperation = 0;
    SetImportPhase(ImportPhase::kConverting);
    auto finish = [&](int result) {
        EndImport();
        MarkConvertedCurvesReady();
        if (view != nullptr && !batch) {
            view->PostBusy(false);
        }
        g_bCancelOperation = 0;
        m_bBatchLoad = false;
        EndDrawingConversion({.loaded = true});
        return result;
    };
    if (!m_arrImportData || m_arrImportData->empty() || !m_arrImportData->front()) {
        EndImport();
        if (view != nullptr && !batch) {
            view->PostBusy(false);
        }
        m_bBatchLoad = false;
        EndDrawingConversion({.loaded = false});
        return 0;
    }
    const MachineParameters& para = MachineParams();
    SetImportingCurves(true);
    ZavaDivedevuz::ImpDataPtr data = m_arrImportData->front();
    std::unordered_set<CCompoundCurve*> before;
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        before.insert(m_arrCurves[i]);
    }

    MachineParameters* card = g_pMotionCard != nullptr ? &g_pMotionCard->m_Para : nullptr;
    DrawingCurveSettings walk;
    walk.scale = s;
    walk.headTools.assign(std::begin(para.m_iCurrentTool), std::end(para.m_iCurrentTool));
    walk.generalDepth = card != nullptr ? &card->m_dTotalDepth_general : nullptr;
    DrawingCurves made = MakeDrawingCurves(
        *data, walk,
        [](std::vector<CEntity*>& segments, bool circle, double radius, std::vector<CEntity*>* handBack) {
            return BuildSegmentCurve(segments, 0.0, circle, radius, RebuildSource::kImport, handBack);
        });
    std::vector<DrawingCurve>& pending = made.curves;
    const std::vector<std::string>& layerNames = made.layerNames;
    bool cancelled = made.cancelled;
    // The hand-over cannot be cancelled: its step greys the cancel before the last look at it, so a
    // cancel that came after the last item still leaves the job as it was.
    SetImportPhase(ImportPhase::kHandOver);
    cancelled = cancelled || g_bCancelOperation != 0;
    // The curves made and not yet in the job are freed, with their segments.
    auto freePending = [&pending] {
        for (DrawingCurve& p : pending) {
            delete p.curve;
            p.curve = nullptr;
            for (CEntity* segment : p.segments) {
                delete segment;
            }
            p.segments.clear();
        }
    };
    // The curves made so far never enter the job, and the drawing's items go.
    auto dropPending = [&] {
        freePending();
        data.reset();
        m_arrImportData->clear();
        ClearImportFraction();
        return finish(1);
    };
    if (cancelled) {
        // The operator's cancel leaves the job as it was.
        return dropPending();
    }
    if (beforeHandOver) {
        // Emptying the job waits for the document's worker, which waits here for it: meanwhile the
        // worker touches nothing of the job. A document that is going replaces nothing.
        // A cancel that came before the job was emptied keeps the old job.
        bool cancelledFirst = false;
        MarkDocOperationIdle();
        RunOnWindowThread([this, &beforeHandOver, &cancelledFirst] {
            cancelledFirst = g_bCancelOperation != 0 || ImportCancelRequested();
            if (!m_bClosing && !cancelledFirst) {
                beforeHandOver();
            }
        });
        MarkDocOperationRunning();
        if (m_bClosing || cancelledFirst) {
            return dropPending();
        }
        // Emptying the job freed the curves that were there.
        before.clear();
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            before.insert(m_arrCurves[i]);
        }
    }
    // What a cancel from here on gives back: the job beside which the drawing comes in, as it stood
    // (for an open, the emptied job, which the cancel then leaves as a new job).
    struct KeptCurve {
        CCompoundCurve* curve;
        int selected;
        int ready;
        int index;
        int auxB;
        int layer;
    };
    std::vector<KeptCurve> keptCurves;
    keptCurves.reserve(static_cast<size_t>(m_arrCurves.GetSize()));
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrCurves[i];
        keptCurves.push_back(
            {curve, curve->m_bSelected, curve->m_bReady, curve->m_iIndex, curve->m_iAuxB, curve->m_iLayer});
    }
    std::vector<int> keptSelKind;
    std::vector<int> keptSelIndex;
    for (INT_PTR i = 0; i < m_arrSelKind.GetSize(); ++i) {
        keptSelKind.push_back(m_arrSelKind[i]);
    }
    for (INT_PTR i = 0; i < m_arrSelIndex.GetSize(); ++i) {
        keptSelIndex.push_back(m_arrSelIndex[i]);
    }
    const bool hadPages = !m_arrPages.empty();
    std::vector<std::pair<CCurveGroup*, std::vector<CCompoundCurve*>>> keptPages;
    for (CCurveGroup* page : m_arrPages) {
        std::vector<CCompoundCurve*> list;
        for (int i = 0; i < page->GetCount(); ++i) {
            list.push_back(page->GetAt(i));
        }
        keptPages.emplace_back(page, std::move(list));
    }
    CCurveGroup* const keptCurPage = m_pCurPage;
    const int keptCurPageNumber = m_nCurPage;
    std::vector<LayerRecord> keptLayers;
    for (const LayerRecord* record : m_arrLayers) {
        keptLayers.push_back(*record);
    }
    const BOOL keptModified = IsModified();
    // The undo history waits aside: no curve it names is freed by the hand-over, which frees only
    // curves it made (the rebuild from segments aside, which works on the whole job).
    CUndoStack keptHistory{1};
    keptHistory.Swap(m_UndoStack);
    bool historyValid = true;
    const bool replacing = static_cast<bool>(beforeHandOver);

    CSemaphoreLock viewLock(&g_csViewDraw);
    CSemaphoreLock pageLock(&g_csPageData);
    auto cancelRequested = [] {
        RunImportCancelCheckHook();
        return g_bCancelOperation != 0 || ImportCancelRequested();
    };
    // The job goes back as it stood: the curves the import made are freed, the job's own curves,
    // their order, selection, pages, layers, undo history and modified flag come back.
    auto rollBack = [&] {
        const bool byOperator = ImportCancelRequested();
        freePending();
        std::vector<CCompoundCurve*> made;
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            if (before.count(m_arrCurves[i]) == 0) {
                made.push_back(m_arrCurves[i]);
            }
        }
        DiscardCurves(made);
        m_arrCurves.RemoveAll();
        for (const KeptCurve& kept : keptCurves) {
            kept.curve->m_bSelected = kept.selected;
            kept.curve->m_bReady = kept.ready;
            kept.curve->m_iIndex = kept.index;
            kept.curve->m_iAuxB = kept.auxB;
            kept.curve->m_iLayer = kept.layer;
            m_arrCurves.Add(kept.curve);
        }
        m_arrSelKind.RemoveAll();
        m_arrSelIndex.RemoveAll();
        for (int kind : keptSelKind) {
            m_arrSelKind.Add(kind);
        }
        for (int index : keptSelIndex) {
            m_arrSelIndex.Add(index);
        }
        if (!hadPages) {
            DeletePages();
        } else {
            for (auto& [page, list] : keptPages) {
                page->m_curves.RemoveAll();
                for (CCompoundCurve* curve : list) {
                    page->m_curves.Add(curve);
                }
            }
            m_pCurPage = keptCurPage;
            m_nCurPage = keptCurPageNumber;
        }
        DeleteLayers();
        for (const LayerRecord& record : keptLayers) {
            m_arrLayers.push_back(new LayerRecord(record));
        }
        g_bCurveTypesChanged = 1;
        m_UndoStack.Swap(keptHistory);
        SetModifiedFlag(keptModified);
        viewLock.Unlock();
        pageLock.Unlock();
        // A new job or a closing window asks the conversion to stop too: the job is then theirs.
        if (replacing && byOperator) {
            // The open was cancelled: the emptied job stays a new job, named after no file.
            MarkDocOperationIdle();
            RunOnWindowThread([this] {
                if (!m_bClosing) {
                    {
                        const ImportingFlagKept importing;
                        OnNewDocument();
                    }
                    if (IMainWindowLink* frame = GetMainWindowLink()) {
                        frame->JobReplaced();
                    }
                }
            });
            MarkDocOperationRunning();
            WriteLog(ruviri::FormatLangText(kTextOpenCancelled, name).GetString());
        } else if (!replacing) {
            WriteLog(ruviri::FormatLangText(kTextImportCancelled, name).GetString());
        }
        ClearImportFraction();
        return finish(1);
    };
    // The drawing's items are curves now: they go before the curves enter the job, instead of
    // staying beside it until the next drawing.
    data.reset();
    m_arrImportData->clear();
    ReturnFreedHeapPages();
    auto saveSettings = [&]() {
        PathSettings saved;
        if (card != nullptr) {
            saved = {card->m_dTotalDepth_general, card->m_bAllThickness_general, card->m_dStepDepth_general,
                     card->m_bEnableLastDepth_general, card->m_dLastDepth_general};
        }
        return saved;
    };
    auto restoreSettings = [&](const PathSettings& saved) {
        if (card != nullptr) {
            card->m_dTotalDepth_general = saved.total;
            card->m_bAllThickness_general = saved.fullThickness;
            card->m_dStepDepth_general = saved.step;
            card->m_bEnableLastDepth_general = saved.lastEnabled;
            card->m_dLastDepth_general = saved.last;
        }
    };
    // The curves enter with no layer record: the layer list is rebuilt once at the end, from the
    // curves as they are then (their layer names are set only below).
    m_arrCurves.Reserve(m_arrCurves.GetSize() + static_cast<INT_PTR>(pending.size()));
    const double handOverTotal = std::max<double>(1.0, static_cast<double>(pending.size()));
    double handedOver = 0.0;
    for (DrawingCurve& p : pending) {
        handedOver += 1.0;
        if ((static_cast<long>(handedOver) & 1023) == 0 && cancelRequested()) {
            return rollBack();
        }
        // Entering the curves is the first tenth of the step, the duplicates and joins the rest.
        SetImportFraction(0.1 * handedOver / handOverTotal);
        CCompoundCurve* curve = nullptr;
        if (p.withDepth) {
            const PathSettings saved = saveSettings();
            if (card != nullptr) {
                card->m_dTotalDepth_general = p.depth;
                card->m_dStepDepth_general = p.depth;
                card->m_bAllThickness_general = 0;
                card->m_bEnableLastDepth_general = 0;
                card->m_dLastDepth_general = 0.0;
            }
            curve = EnterBuiltCurve(p.curve, p.cutter, false);
            restoreSettings(saved);
        } else {
            curve = EnterBuiltCurve(p.curve, p.cutter, false);
        }
        p.curve = nullptr;
        if (curve != nullptr) {
            curve->m_strLayer = layerNames[static_cast<size_t>(p.layer)].c_str();
            curve->m_iPathParam1 = p.router;
            curve->m_DxfAttributes.setColor(static_cast<int>(p.colour));
        }
    }
    // Every curve is in the job: the list goes before the duplicates and the contours take their
    // memory.
    pending = std::vector<DrawingCurve>();
    if (cancelRequested()) {
        return rollBack();
    }

    // The layer list is rebuilt once, at the end, from the curves as they are then.
    RemoveImportedDuplicates(before, false);
    SetImportFraction(0.5);
    if (cancelRequested()) {
        return rollBack();
    }
    auto newCurves = [&]() {
        std::vector<CCompoundCurve*> list;
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            if ((before.empty() || before.count(m_arrCurves[i]) == 0) && m_arrCurves[i]->m_bUsed == 0) {
                list.push_back(m_arrCurves[i]);
            }
        }
        return list;
    };
    if (para.m_bStitchCurves != 0) {
        std::vector<CCompoundCurve*> open;
        for (CCompoundCurve* curve : newCurves()) {
            if (curve->m_bClosed == 0) {
                open.push_back(curve);
            }
        }
        StitchCurves(open, para.m_dStitchLen, true);
        // Only the stitching can make curves the same again: the first pass left none.
        RemoveImportedDuplicates(before, false);
    }
    if (cancelRequested()) {
        return rollBack();
    }
    SetImportPhase(ImportPhase::kContours);
    std::vector<CCompoundCurve*> fresh = newCurves();
    if (nameAll != 0) {
        for (CCompoundCurve* curve : fresh) {
            curve->m_strLayer = name;
        }
    }
    if (para.m_bExpandFilebyLayer != 0) {
        LayOutCurveGroups(m_nImportGroupCount, fresh);
    }
    const bool quick = para.m_bRecoInoutPrecisely == 0;
    if (para.m_bAutoGroup != 0) {
        if (para.m_bNeglectIntersect != 0) {
            BuildLooseContourTree(fresh, quick, para.m_bIdentifyInoutIntersect != 0);
        } else {
            BuildGroupedContourTree(fresh, quick, para.m_bIdentifyInoutIntersect != 0);
        }
    } else {
        BuildContourTree(fresh, false, quick, false);
    }
    SetImportFraction(0.8);
    if (cancelRequested()) {
        return rollBack();
    }
    if (para.m_bProcessSegments != 0 && !fresh.empty()) {
        // The rebuild from segments works on the whole job (its duplicates and contours): the
        // cancel's last look is before it, and the history goes with the curves it may free.
        CloseImportCancel();
        if (cancelRequested()) {
            return rollBack();
        }
        historyValid = false;
        std::unordered_set<CCompoundCurve*> others;
        const std::unordered_set<CCompoundCurve*> freshSet(fresh.begin(), fresh.end());
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            if (freshSet.count(m_arrCurves[i]) == 0) {
                others.insert(m_arrCurves[i]);
            }
        }
        const int combineOnlyLine = para.m_bCombineOnlyLine;
        if (card != nullptr) {
            card->m_bCombineOnlyLine = 1;
        }
        RebuildCurvesFromSegments(std::vector<CCompoundCurve*>(fresh));
        if (card != nullptr) {
            card->m_bCombineOnlyLine = combineOnlyLine;
        }
        // The rebuild freed the old curves and appended new ones.
        fresh.clear();
        for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
            if (others.count(m_arrCurves[i]) == 0 && m_arrCurves[i]->m_bUsed == 0) {
                fresh.push_back(m_arrCurves[i]);
            }
        }
    }
    const double markRadius = para.m_dLocationPtRadius;
    for (CCompoundCurve* curve : fresh) {
        if (curve->m_nLayer == -1 && para.m_bAutoRecognizeMARK != 0) {
            const CBox3D box = curve->GetBoundingRect(false);
            if (std::fabs(box.GetHeight() - 2.0 * markRadius) < 0.1 &&
                std::fabs(box.GetWidth() - 2.0 * markRadius) < 0.1 &&
                std::fabs(curve->GetLength() - 2.0 * kPi * markRadius) < 0.1) {
                curve->m_nLayer = 3;
            }
        }
        // The curves on the mark head are the marks the top camera looks for.
        if (curve->m_nLayer == 3) {
            curve->m_bMark = 1;
        }
    }
    for (CCompoundCurve* curve : fresh) {
        curve->ApplyDirectionRule();
    }
    SetImportFraction(0.85);
    // The last look at the cancel: the pages and layers below are rebuilt in a moment.
    CloseImportCancel();
    if (historyValid && cancelRequested()) {
        return rollBack();
    }
    // The history comes back with its room for steps; after the rebuild from segments, which may
    // have freed curves that its steps name, it comes back empty.
    m_UndoStack.Swap(keptHistory);
    if (!historyValid) {
        m_UndoStack.Clear();
    }
    // Every curve of the job in a page: the save writes the pages.
    bool paged = !m_arrPages.empty();
    if (paged) {
        std::unordered_set<CCompoundCurve*> inPages;
        for (CCurveGroup* page : m_arrPages) {
            for (int i = 0; i < page->GetCount(); ++i) {
                inPages.insert(page->GetAt(i));
            }
        }
        for (INT_PTR i = 0; i < m_arrCurves.GetSize() && paged; ++i) {
            paged = m_arrCurves[i]->m_bUsed != 0 || inPages.count(m_arrCurves[i]) != 0;
        }
    }
    if (!paged) {
        RebuildPages();
    }
    SetImportFraction(0.9);
    RebuildLayers();
    SetModifiedFlag();
    viewLock.Unlock();
    pageLock.Unlock();
    // The duplicates, joins and contours are done with their working memory: its pages go back
    // now instead of staying resident beside the job.
    ReturnFreedHeapPages();
    SetImportFraction(1.0);
    return finish(1);
}
