// Execute and Quit of the nesting task dialog: every part is repeated in a regular grid over the
// sheets of its grade, with the pitch the document measures for its outline, and each full sheet
// and the last sheet are written as DXF files into the nested-results folder.
#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <system_error>
#include <unordered_set>

#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "controls/DlgProgressBar.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/Thread.h"

using namespace ZavaDivedevuz;

namespace {

// Cells per axis beyond this are not laid out: a pitch that small is no real part.
constexpr double kMaxCellsPerAxis = 1e6;
// What LayoutPartArray gives for a sheet that would hold more than kMaxPartsPerSheet parts.
constexpr int kTooManyOnSheet = -2;
// What LayoutPartArray gives when the run was cancelled while it copied.
constexpr int kLayoutCancelled = -3;

// Deletes curves the run made (copies, never the drawing's own) and empties the list.
void DeleteCurves(std::vector<CCompoundCurve*>& curves) {
    for (CCompoundCurve* curve : curves)
        delete curve;
    curves.clear();
}

// Copies of a part's curves for the worker, which moves and lays them out while the drawing's
// curves stay where they are.
std::vector<CCompoundCurve*> CopyOfGroup(const std::vector<CCompoundCurve*>& group) {
    std::vector<CCompoundCurve*> copies;
    copies.reserve(group.size());
    for (CCompoundCurve* curve : group) {
        auto* copy = new CCompoundCurve(*curve);
        curve->CopyMoved(copy, 0.0, 0.0, 0.0);
        // The part's name, which the run's messages give.
        copy->m_strLayer = curve->m_strLayer;
        copies.push_back(copy);
    }
    return copies;
}

// The whole cells of size `cell` at `pitch` along `room`: the integer part of
// (room - cell) / pitch + 1, and 0 when not even one fits.
int CellsAlong(double room, double cell, double pitch) {
    const double cells = (room - cell) / pitch + 1.0;
    if (!(cells >= 1.0))
        return 0;
    return static_cast<int>(std::min(cells, kMaxCellsPerAxis));
}

}  // namespace

CString NestDemoDlg::ResultsFolder() const {
    return m_strResultsFolder.IsEmpty() ? CRuviRIDoc::GetNestedResultsFolder() : m_strResultsFolder;
}

GeomItemListPtr NestDemoDlg::SheetOutlineItems(const MatPtr& mat) {
    if (!mat)
        return {};
    if (mat->GetType() == Mat::kRectMat) {
        const Rect2D& rect = std::static_pointer_cast<RectMat>(mat)->GetMatRect();
        GeomItemListPtr outline = BuildSheetOutline(rect.GetWidth(), rect.GetHeight());
        Matrix2D move;
        move.SetTransfer(DoublePair(rect.GetXMin(), rect.GetYMin()));
        outline->Transform(move);
        return outline;
    }
    const Polygon2DPtr polygon = std::static_pointer_cast<PolyMat>(mat)->GetMatPolygon();
    if (!polygon)
        return {};
    GeomItemListPtr outline(new GeomItemList);
    for (const LineSeg2D& edge : polygon->GetLineList())
        outline->push_back(GeomItemPtr(new LineItem(edge.GetStartPt(), edge.GetEndPt())));
    return outline;
}

void NestDemoDlg::OnExecute() {
    UpdateData(true);
    if (m_pNestPartList->empty()) {
        AfxMessageBox(GetLangText(kTextNoPart).GetString());
        return;
    }
    if (m_pMatList->empty()) {
        AfxMessageBox(GetLangText(kTextNoSheet).GetString());
        return;
    }
    // A count of 0 nests nothing; with no count at all there is nothing to run.
    if (NoPartNested()) {
        AfxMessageBox(GetLangText(kTextNoCount).GetString(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    RunArrayNesting();
}

void NestDemoDlg::UseDefaultPitchFinder() {
    if (m_findPitch)
        return;
    CRuviRIDoc* document = DocumentOfCard(m_card);
    if (document == nullptr) {
        // The dialog's own scratch document measures the steps on the dialog's card (its nesting
        // gap and pairing), as the job's document would.
        if (!m_pOwnDocument) {
            m_pOwnDocument = std::make_unique<CRuviRIDoc>();
            m_pOwnDocument->SetCard(&m_card);
        }
        document = m_pOwnDocument.get();
    }
    m_findPitch = [document](std::vector<CCompoundCurve*>& g, CBox3D& b, int m, double& sx, double& sy,
                             unsigned char& pf, double& ex,
                             double& ey) { return document->FindArrayPitch(g, b, m, sx, sy, pf, ex, ey); };
}

void NestDemoDlg::RunArrayNesting() {
    if (g_bNestIdle == 0 || m_pNestPartList->size() != m_vecPartCurveGroups.size())
        return;
    const int parts = static_cast<int>(m_pNestPartList->size());
    const int sheets = static_cast<int>(m_pMatList->size());
    // What the worker reads is taken here: the counts and grades of the parts, the sheet sizes.
    struct PartJob {
        bool used = false;
        int grade = 0;
        int count = 0;
    };
    std::vector<PartJob> partJobs(parts);
    for (int j = 0; j < parts; ++j) {
        if (const NestPartPtr& nestPart = (*m_pNestPartList)[j])
            partJobs[j] = {true, nestPart->m_iGrade, nestPart->GetNestCount()};
    }
    struct SheetJob {
        bool used = false;
        int grade = 0;
        double length = 0.0;
        double width = 0.0;
    };
    std::vector<SheetJob> sheetJobs(sheets);
    for (int s = 0; s < sheets; ++s) {
        const MatPtr mat = (*m_pMatList)[s];
        const GeomItemListPtr outline = SheetOutlineItems(mat);
        if (!mat || !outline)
            continue;
        const Rect2D box = outline->GetRectBox();
        sheetJobs[s] = {true, mat->m_iGrade, box.GetWidth(), box.GetHeight()};
    }
    g_bNestIdle = 0;
    m_runParams = m_readMachineParameters();
    const MachineParameters paramsBefore = m_runParams;

    const CString folder = ResultsFolder();
    std::error_code error;
    std::filesystem::create_directories(folder.GetString(), error);
    CRuviRIDoc::DeleteFolderFiles(folder);

    // The default finder is made here, not by the worker.
    UseDefaultPitchFinder();
    CurveGroups copies;
    for (const std::vector<CCompoundCurve*>& group : m_vecPartCurveGroups)
        copies.push_back(CopyOfGroup(group));
    const CurveGroups ownCopies = copies;

    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    std::atomic<int> step{0};
    std::atomic<int> part{0};
    std::atomic<int> sheetsWritten{0};
    m_pRunCancel = &cancel;
    ruviri::win::Thread worker([&] {
        for (int s = 0; s < sheets && !cancel; ++s) {
            const SheetJob& sheet = sheetJobs[s];
            if (!sheet.used)
                continue;
            m_runParams.m_dBinSize_len = sheet.length;
            m_runParams.m_dBinSize_width = sheet.width;
            for (int j = 0; j < parts && !cancel; ++j) {
                step = s * parts + j;
                part = j + 1;
                const PartJob& job = partJobs[j];
                if (!job.used || job.grade != sheet.grade || job.count <= 0)
                    continue;
                m_runParams.m_iPartTotalSz = job.count;
                CString base;
                base.Format("%s/KRVNest_%d", folder.GetString(), j);
                // A part's files are written whole or not at all.
                if (NestPartGroupToFiles(copies[j], base))
                    sheetsWritten +=
                        (m_iSheetPartCount > 0 ? m_iFullSheetCount : 0) + (m_iLastSheetPartCount > 0 ? 1 : 0);
            }
        }
        finished = true;
    });

    CDlgProgressBar progress(this);
    progress.setWindowTitle(QString::fromUtf8(GetLangText(kTextRunTitle).GetString()));
    const int steps = std::max(1, sheets * parts);
    progress.SetProgressSource([&] { return step * 100 / steps; });
    progress.SetTextSource([&] {
        return QString::fromUtf8(
            ruviri::FormatLangText(kTextRunProgress, part.load(), parts, sheetsWritten.load()).GetString());
    });
    progress.SetCancelableSource([&] { return !cancel; });
    progress.SetCancelFunction([&] { cancel = true; });
    bool closing = false;
    progress.SetTickFunction([&] {
        // Closed from the dialog's own loop, once it runs.
        if (finished && !closing) {
            closing = true;
            QMetaObject::invokeMethod(
                &progress, [&progress] { progress.done(0); }, Qt::QueuedConnection);
        }
    });
    progress.exec();
    worker.Join();
    m_pRunCancel = nullptr;
    const bool cancelled = cancel;
    if (cancelled) {
        // The drawing and the record stay as they were.
        m_runParams = paramsBefore;
    } else {
        // The drawing's parts take the place the layout moved their copies to.
        for (int j = 0; j < parts; ++j) {
            const std::vector<CCompoundCurve*>& own = m_vecPartCurveGroups[j];
            if (own.empty() || ownCopies[j].size() != own.size())
                continue;
            const CBox3D from = CRuviRIDoc::GetCurvesExtents(own);
            const CBox3D to = CRuviRIDoc::GetCurvesExtents(ownCopies[j]);
            const double dx = to.m_dMinX - from.m_dMinX;
            const double dy = to.m_dMinY - from.m_dMinY;
            if (dx != 0.0 || dy != 0.0)
                for (CCompoundCurve* curve : own)
                    curve->Move(dx, dy, 0.0);
        }
        m_writeMachineParameters(m_runParams);
        if (CRuviRIDoc* document = DocumentOfCard(m_card)) {
            document->RebuildPages();
            document->SetModifiedFlag();
            document->RefreshViews();
        }
        CRuviRIDoc::WriteNestMarkerFile(folder, false);
    }
    for (std::vector<CCompoundCurve*> group : ownCopies)
        DeleteCurves(group);
    g_bNestIdle = 1;
    if (!cancelled)
        OnQuit();
}

bool NestDemoDlg::NestPartGroupToFiles(std::vector<CCompoundCurve*>& group, const CString& basePath) {
    if (group.empty())
        return false;
    const MachineParameters& para = m_runParams;
    CBox3D box = CRuviRIDoc::GetCurvesExtents(group);
    // The group is centred on the origin, and stays moved (the run hands in copies of the drawing's
    // curves and moves the drawing's by as much once it completes).
    const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
    const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
    for (CCompoundCurve* curve : group)
        curve->Move(-cx, -cy, 0.0);
    box.m_dMinX -= cx;
    box.m_dMaxX -= cx;
    box.m_dMinY -= cy;
    box.m_dMaxY -= cy;
    const int mode = (para.m_bAllowRotation != 0 ? 1 : 0) + (para.m_bEnableCross != 0 ? 2 : 0);

    // The pitch finder may add the turned or staggered partner to the group: those copies are ours,
    // the group's first curves stay the drawing's.
    const std::vector<CCompoundCurve*> own = group;
    double stepX = 0.0;
    double stepY = 0.0;
    double extraX = 0.0;
    double extraY = 0.0;
    unsigned char pairFlag = 0;
    UseDefaultPitchFinder();
    const int found = m_findPitch(group, box, mode, stepX, stepY, pairFlag, extraX, extraY);
    const std::unordered_set<CCompoundCurve*> drawing(own.begin(), own.end());
    std::vector<CCompoundCurve*> partners;
    for (CCompoundCurve* curve : group)
        if (drawing.count(curve) == 0)
            partners.push_back(curve);
    auto freePartners = [&] { DeleteCurves(partners); };
    if (found == 0) {
        // No pitch: no file, and the drawing keeps its curves.
        freePartners();
        group.clear();
        return false;
    }
    for (CCompoundCurve* curve : group)
        curve->Move(-box.m_dMinX, -box.m_dMinY, 0.0);
    box.m_dMaxX -= box.m_dMinX;
    box.m_dMaxY -= box.m_dMinY;
    box.m_dMinX = 0.0;
    box.m_dMinY = 0.0;

    int copies = 0;
    if (para.m_iNestLayers > 0)
        copies = (para.m_iPartTotalSz + para.m_iNestLayers - 1) / para.m_iNestLayers;
    if (para.m_bTotalSz_Max != 0)
        copies = 0;
    std::vector<CCompoundCurve*> lastSheet;
    const int laid = LayoutPartArray(group, lastSheet, box.m_dMinX, box.m_dMaxX, box.m_dMinY, box.m_dMaxY,
                                     pairFlag != 0, copies, para.m_dBinSize_len, para.m_dBinSize_width, stepX,
                                     stepY, extraX, extraY, 0.0, 0.0);
    freePartners();
    if (laid == kLayoutCancelled) {
        group.clear();
        return false;
    }
    if (laid == kTooManyOnSheet) {
        group.clear();
        const double cells =
            std::floor(para.m_dBinSize_len / stepX) * std::floor(para.m_dBinSize_width / stepY);
        AfxMessageBox(
            ruviri::FormatLangText(kTextTooManyOnSheet, own.front()->m_strLayer,
                                   static_cast<long long>(std::min(cells, 1e18)), kMaxPartsPerSheet),
            MB_OK | MB_ICONWARNING);
        return false;
    }
    if (laid <= 0) {
        // Nothing was copied: the group still holds the drawing's curves (and held our partners),
        // which must never be written out and deleted as copies.
        group.clear();
        if (laid < 0)
            AfxMessageBox(ruviri::FormatLangText(kTextPartLargerThanSheet, own.front()->m_strLayer,
                                                 para.m_dBinSize_len, para.m_dBinSize_width),
                          MB_OK | MB_ICONWARNING);
        return false;
    }
    if (RunCancelled()) {
        // Cancelled after the layout: neither file is written.
        DeleteCurves(group);
        DeleteCurves(lastSheet);
        return false;
    }
    if (!group.empty()) {
        CString path;
        path.Format("%s-%d-%d.dxf", basePath.GetString(), m_iFullSheetCount, m_iSheetPartCount);
        SaveSheetAsDxf(path, group);
    }
    if (!lastSheet.empty()) {
        CString path;
        path.Format("%s-%d-%d.dxf", basePath.GetString(), 1, m_iLastSheetPartCount);
        SaveSheetAsDxf(path, lastSheet);
    }
    return true;
}

int NestDemoDlg::LayoutPartArray(std::vector<CCompoundCurve*>& group, std::vector<CCompoundCurve*>& lastSheet,
                                 double minX, double maxX, double minY, double maxY, bool pairFlag,
                                 int copies, double sheetLength, double sheetWidth, double pitchX,
                                 double pitchY, double spareX, double spareY, double originX,
                                 double originY) {
    auto usable = [](double v) { return std::isfinite(v) && v > 0.0; };
    if (!usable(pitchX) || !usable(pitchY) || !usable(sheetLength) || !usable(sheetWidth) ||
        (pairFlag && (!usable(spareX) || !usable(spareY))) || group.empty())
        return 0;
    const double boxWidth = maxX - minX;
    const double boxHeight = maxY - minY;
    const int nx = CellsAlong(sheetLength, boxWidth, pitchX);
    const int ny = CellsAlong(sheetWidth, boxHeight, pitchY);
    if (nx <= 0 || ny <= 0)
        return -1;
    // With a pair group a column (row) of single parts fills what the last pair column leaves.
    int columns = nx;
    int rows = ny;
    if (pairFlag) {
        if (sheetLength - boxWidth - pitchX * (nx - 1) > spareX)
            ++columns;
        if (sheetWidth - boxHeight - pitchY * (ny - 1) > spareY)
            ++rows;
    }
    if (static_cast<double>(columns) * rows * (pairFlag ? 2 : 1) > kMaxPartsPerSheet)
        return kTooManyOnSheet;
    // Counts are of parts, not cells: a pair cell holds two parts, a cell of the single column
    // or row one, and an odd count ends on a single part, so that every file holds the count
    // its name gives and no piece of an odd count is lost.
    const size_t half = pairFlag ? group.size() / 2 : group.size();
    auto partsOf = [&](int c, int r) { return pairFlag && c < nx && r < ny ? 2 : 1; };
    // Copies cell (c, r), at most `most` parts of it; the parts copied.
    auto cell = [&](int c, int r, std::vector<CCompoundCurve*>& into, int most) {
        const int parts = std::min(partsOf(c, r), most);
        const size_t used = pairFlag && parts == 1 ? half : group.size();
        for (size_t n = 0; n < used; ++n) {
            auto* copy = new CCompoundCurve(*group[n]);
            group[n]->CopyMoved(copy, originX + c * pitchX, originY + r * pitchY, 0.0);
            into.push_back(copy);
        }
        return parts;
    };
    // Cells in the preferred order (columns first with the direction preference, else rows)
    // until `count` parts are placed; all of them when count is larger than the grid holds.
    auto place = [&](int count, std::vector<CCompoundCurve*>& into, bool columnsFirst) {
        int placed = 0;
        const int outer = columnsFirst ? columns : rows;
        const int inner = columnsFirst ? rows : columns;
        for (int i = 0; i < outer && placed < count && !RunCancelled(); ++i)
            for (int k = 0; k < inner && placed < count; ++k)
                placed += columnsFirst ? cell(i, k, into, count - placed) : cell(k, i, into, count - placed);
        return placed;
    };
    int sheetParts = 0;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            sheetParts += partsOf(c, r);
    const bool columnsFirst = m_runParams.m_bDirPreference != 0;
    std::vector<CCompoundCurve*> full;
    if (copies == 0) {
        m_iLastSheetPartCount = place(sheetParts, lastSheet, true);
        m_iSheetPartCount = 0;
        m_iFullSheetCount = 0;
    } else if (sheetParts < copies) {
        m_iSheetPartCount = place(sheetParts, full, true);
        m_iFullSheetCount = copies / sheetParts;
        m_iLastSheetPartCount = place(copies - sheetParts * m_iFullSheetCount, lastSheet, columnsFirst);
    } else {
        m_iSheetPartCount = place(copies, full, columnsFirst);
        m_iFullSheetCount = 1;
        m_iLastSheetPartCount = 0;
    }
    if (RunCancelled()) {
        DeleteCurves(full);
        DeleteCurves(lastSheet);
        return kLayoutCancelled;
    }
    // The drawing keeps its curves; the group takes the full-sheet copies.
    group = std::move(full);
    return 1;
}

bool NestDemoDlg::SaveSheetAsDxf(const CString& path, std::vector<CCompoundCurve*>& curves) {
    GeomItemList items;
    for (CCompoundCurve* curve : curves) {
        if (curve == nullptr || curve->m_bUsed != 0)
            continue;
        if (curve->m_bCircle != 0) {
            const CBox3D box = curve->GetBoundingRect(true);
            items.push_back(GeomItemPtr(
                new ArcItem(Point2D((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0),
                            curve->m_dRadius, 0.0, 2.0 * std::numbers::pi)));
            continue;
        }
        for (INT_PTR i = 0; i + 1 < curve->m_aVertices.GetSize(); ++i) {
            const CDot* from = curve->m_aVertices[i];
            const CDot* to = curve->m_aVertices[i + 1];
            items.push_back(
                GeomItemPtr(new LineItem(Point2D(from->m_dX, from->m_dY), Point2D(to->m_dX, to->m_dY))));
        }
    }
    // The kernel writes to a file name: it writes the temporary file, which replaces an old sheet
    // file only once it is complete.
    const ruviri::AtomicWriteResult written =
        ruviri::WriteFileAtomically(path.GetString(), [&](CStdioFile& file) {
            return NestFacade::GeomItems2DxfDwg(items, file.GetFilePath().GetString(), 0, false);
        });
    if (!written)
        AfxMessageBox("Fail to save the sheet.", MB_OK | MB_ICONWARNING);
    for (auto it = curves.rbegin(); it != curves.rend(); ++it)
        delete *it;
    curves.clear();
    return written.ok;
}

void NestDemoDlg::OnQuit() {
    UpdateData(true);
    SaveNestParamFile(CString(NestParamFilePath().c_str()));
    reject();
}
