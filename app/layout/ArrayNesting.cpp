// Array nesting: the pitch of a part group measured over libnest2d (plain, turned pair or
// staggered pair), the fill of a sheet with copies of the group, and the results folder's marker
// and clean-up.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "app/layout/NestSheet.h"
#include "base/ProgramFolder.h"
#include "machine/parameters/GlobalFunctions.h"
#include "nest/client/LibNest2DWrapper.h"

// Fraction of the running job, from 0 to 1, atomic so that another thread can read it meanwhile.
// The array job enters its fill at 0.2; the sheet job uses 0 to 0.8 for placing and the rest for
// saving.
std::atomic<double> g_dNestProgress{0.0};
// 0 while a job works and 1 otherwise. Both jobs set it back as their last step, so a return added
// in between would leave it at 0.
std::atomic<unsigned char> g_bNestIdle{1};

namespace {

// Four decimals, dropped rather than rounded.
double Trunc4(double value) {
    // 12.34567 becomes 12.3456. A pitch below 0.0001 becomes 0, which the callers take as no pitch
    // found.
    return std::trunc(value * 10000.0) / 10000.0;
}

// One answer of the wrapper: step is cut to four decimals, while shift keeps what the call left in
// it. A step of 0 means there is nothing to use.
struct Measure {
    double step = 0.0;
    double shift = 0.0;
};

Measure PairStep(LibNest2DWrapper& wrapper, const std::vector<CCompoundCurve*>& group, const CBox3D& box,
                 bool alongY, bool turned) {
    Measure m;
    m.step = Trunc4(wrapper.ComputeArrayPitch(group, box, m.shift, alongY, turned));
    return m;
}

Measure StaggerStep(LibNest2DWrapper& wrapper, const std::vector<CCompoundCurve*>& group, const CBox3D& box,
                    bool turned) {
    Measure m;
    m.step = Trunc4(wrapper.ComputeStaggeredPitch(group, box, m.shift, false, turned));
    return m;
}

}  // namespace

// Exactly one flag set selects its own pairing, 1 for a turned partner and 2 for a staggered one.
// Both set or both clear give 3, where FindArrayPitch compares all the pairings with the plain
// pitch.
int CRuviRIDoc::PairingMode() const {
    const MachineParameters& para = MachineParams();
    if (para.m_bAllowRotation != 0 && para.m_bEnableCross == 0) {
        return 1;
    }
    if (para.m_bEnableCross != 0 && para.m_bAllowRotation == 0) {
        return 2;
    }
    return 3;
}

// Doubles the group by appending one copy of each curve and measures the box again over both
// halves. The originals stay in the first half, in their order: FillArray places half cells from
// it and DropPairGroup cuts back to it.
void CRuviRIDoc::BuildPairGroup(std::vector<CCompoundCurve*>& group, CBox3D& box, double dx, double dy,
                                bool turned) {
    // Taken before the loop, because the group grows while it is walked.
    const size_t count = group.size();
    CDot origin(0.0, 0.0, 0.0);
    for (size_t i = 0; i < count; ++i) {
        auto* copy = new CCompoundCurve(*group[i]);
        group[i]->CopyMoved(copy, 0.0, 0.0, 0.0);
        if (turned) {
            // The turn is about the origin and comes before the move. The other way round it would
            // also turn the offset, and a partner meant for (8, 3) would land at (-8, -3).
            copy->Rotate(&origin, 180.0);
        }
        copy->Move(dx, dy, 0.0);
        copy->GetBoundingRect(true);
        copy->BuildAreaPath();
        group.push_back(copy);
    }
    box = GetCurvesExtents(group);
}

// Undoes BuildPairGroup: partCount is the group's size before the pair was built, so only the
// copies made there are deleted and the box is that of the part again.
void CRuviRIDoc::DropPairGroup(std::vector<CCompoundCurve*>& group, CBox3D& box, size_t partCount) {
    while (group.size() > partCount) {
        delete group.back();
        group.pop_back();
    }
    box = GetCurvesExtents(group);
}

// Returns 0, with the group untouched, when the plain part has no pitch along X or Y, and 1
// otherwise. When a pair wins, pairFlag is 1, the group and box are the pair's, and the steps go
// from pair to pair. The extras are the room one more half pair needs behind the last full one.
// pairFlag is only raised here and never cleared, so the caller passes it as 0.
int CRuviRIDoc::FindArrayPitch(std::vector<CCompoundCurve*>& group, CBox3D& box, int mode, double& stepX,
                               double& stepY, unsigned char& pairFlag, double& extraX, double& extraY) {
    LibNest2DWrapper wrapper(MachineParams().m_dNestGap);
    const size_t part = group.size();
    stepX = PairStep(wrapper, group, box, false, false).step;
    stepY = PairStep(wrapper, group, box, true, false).step;
    if (stepX == 0.0 || stepY == 0.0) {
        return 0;
    }
    if (mode == 1) {
        const Measure v = PairStep(wrapper, group, box, false, true);
        // The distance to the turned partner must beat the plain step: with a plain step of 10, a
        // partner at 8 is taken and one at 10 is not.
        if (v.step != 0.0 && v.step < stepX) {
            pairFlag = 1;
            BuildPairGroup(group, box, v.step, v.shift, true);
            stepX = PairStep(wrapper, group, box, false, false).step;
            stepY = PairStep(wrapper, group, box, true, false).step;
            // With a partner at 8 and a pair step of 18, a lone part needs 10 more.
            extraX = stepX - v.step;
            extraY = stepY;
        }
        return 1;
    }
    if (mode == 2) {
        const Measure v = StaggerStep(wrapper, group, box, false);
        extraY = v.shift;
        if (v.step != 0.0 && v.step < stepX) {
            BuildPairGroup(group, box, v.step, v.shift, false);
            const double m = PairStep(wrapper, group, box, true, false).step;
            // A closer partner can cost more height, so the sums decide. With plain steps of 10
            // and 10 and a partner at 8, a row step of 15 gives 23 against 20 and the pair is
            // dropped; a row step of 11 gives 19 and it stays. stepX and stepY still hold the
            // plain values on this return.
            if (m + v.step > stepX + stepY) {
                DropPairGroup(group, box, part);
                return 1;
            }
            pairFlag = 1;
            stepX = PairStep(wrapper, group, box, false, false).step;
            stepY = m;
            extraX = stepX - v.step;
            extraY = m - v.shift;
        }
        return 1;
    }
    if (mode != 3) {
        return 1;
    }
    // The best layout so far: the partner's offset, the row step that goes with it and the kind, 0
    // plain, 1 turned, 2 staggered, 3 staggered and turned.
    struct Best {
        double dx;
        double dy;
        double rows;
        int kind;
    } best{stepX, 0.0, stepY, 0};
    const Measure turned = PairStep(wrapper, group, box, false, true);
    if (turned.step != 0.0 && turned.step < best.dx) {
        best = {turned.step, 0.0, stepY, 1};
        pairFlag = 1;
    }
    const Measure stagger = StaggerStep(wrapper, group, box, false);
    if (stagger.step != 0.0 && stagger.step < best.dx) {
        // Builds the pair only to measure its row step. It is dropped again whether it wins or
        // not, so that the next trial starts from the single part and its box.
        BuildPairGroup(group, box, stagger.step, stagger.shift, false);
        const double p = PairStep(wrapper, group, box, true, false).step;
        // A tie keeps the earlier layout. With a best of 8 and 10, a partner at 7 with rows of 12
        // makes 19 and loses; with rows of 10.5 it makes 17.5 and wins.
        if (best.dx + best.rows > p + stagger.step) {
            best = {stagger.step, stagger.shift, p, 2};
            pairFlag = 1;
        }
        DropPairGroup(group, box, part);
    }
    const Measure across = StaggerStep(wrapper, group, box, true);
    if (across.step != 0.0 && across.step < best.dx) {
        BuildPairGroup(group, box, across.step, across.shift, true);
        const double p = PairStep(wrapper, group, box, true, false).step;
        if (best.dx + best.rows > across.step + p) {
            best = {across.step, across.shift, p, 3};
            pairFlag = 1;
        }
        DropPairGroup(group, box, part);
    }
    if (pairFlag != 0) {
        // Only the winner is built for good, and the steps are then measured from the finished
        // pair.
        BuildPairGroup(group, box, best.dx, best.dy, best.kind == 1 || best.kind == 3);
        stepX = PairStep(wrapper, group, box, false, false).step;
        stepY = PairStep(wrapper, group, box, true, false).step;
        extraX = stepX - best.dx;
        // For a turned pair the extra is a whole row step. FillArray has less than that left over
        // after its last full row, so such a pair gets no half row.
        extraY = best.kind == 1 ? stepY : (best.kind == 2 ? stepY - stagger.shift : stepY - across.shift);
    }
    return 1;
}

// Adds copies of the group to the document in a grid, then discards the group's own curves and
// empties the caller's list. A count of 0 means as many as the sheet holds. Unusable steps or
// sizes return before anything is added or freed.
void CRuviRIDoc::FillArray(std::vector<CCompoundCurve*>& group, const CBox3D& box, unsigned char pairFlag,
                           int count, double sheetLength, double sheetWidth, double stepX, double stepY,
                           double extraX, double extraY, double originX, double originY) {
    auto finite = [](double v) { return std::isfinite(v); };
    if (!finite(stepX) || !finite(stepY) || !finite(sheetLength) || !finite(sheetWidth) ||
        (pairFlag != 0 && (!finite(extraX) || !finite(extraY)))) {
        return;
    }
    // A step that is not positive would make endless columns.
    if (!(stepX > 0.0) || !(stepY > 0.0)) {
        return;
    }
    const double boxWidth = box.m_dMaxX - box.m_dMinX;
    const double boxHeight = box.m_dMaxY - box.m_dMinY;
    // The first cell needs the whole box and each further one a step. A sheet of 100 with a box of
    // 20 and a step of 18 gives 5.44, so 5 columns, the last ending at 92.
    const double colsValue = (sheetLength - boxWidth) / stepX + 1.0;
    const double rowsValue = (sheetWidth - boxHeight) / stepY + 1.0;
    // The cap keeps the value within the range of int before the cast; a sheet smaller than the
    // box gives 0.
    const int cols = colsValue > 0.0 ? static_cast<int>(std::min(colsValue, 1e6)) : 0;
    const int rows = rowsValue > 0.0 ? static_cast<int>(std::min(rowsValue, 1e6)) : 0;
    int allCols = cols;
    int allRows = rows;
    if (pairFlag != 0) {
        // A single part may still fit where a pair does not. On a sheet of 50 with a pair box and
        // step of 18 there are 2 columns and 14 left, so an extra of 10 adds a half column. With
        // no full column the term for cols - 1 gives one step back, so a sheet of 12 still gets
        // one half column.
        if (extraX < sheetLength - boxWidth - stepX * (cols - 1)) {
            ++allCols;
        }
        if (extraY < sheetWidth - boxHeight - stepY * (rows - 1)) {
            ++allRows;
        }
    }
    const size_t half = pairFlag != 0 ? group.size() / 2 : group.size();
    auto fillCell = [&](int i, int j) {
        // Cells past the last full column or row take only the first half of the group, the
        // originals without their partners.
        const bool halfCell = i >= cols || j >= rows;
        const size_t used = halfCell ? half : group.size();
        for (size_t n = 0; n < used; ++n) {
            auto* copy = new CCompoundCurve(*group[n]);
            group[n]->CopyMoved(copy, originX + i * stepX, originY + j * stepY, 0.0);
            copy->m_pDoc = this;
            m_arrCurves.Add(copy);
        }
    };
    // A paired cell holds the part twice, so 40 wanted parts are 20 cells.
    const int limit = pairFlag != 0 ? count / 2 : count;
    const int cells = allCols * allRows;
    if (count == 0 || cells < limit) {
        for (int i = 0; i < allCols; ++i) {
            for (int j = 0; j < allRows; ++j) {
                fillCell(i, j);
            }
            // Goes on from the 0.2 set by ArrayParts: four columns give 0.4, 0.6, 0.8 and 1.
            g_dNestProgress = 0.2 + 0.8 * (i + 1) / std::max(allCols, 1);
        }
        g_nArrayCells = pairFlag != 0 ? cells * 2 : cells;
    } else if (MachineParams().m_bDirPreference != 0) {
        for (int i = 0; i < allCols; ++i) {
            for (int j = 0; j < allRows; ++j) {
                // Fills column after column, the cell's running number being compared with the
                // limit. With 3 rows and a limit of 5, column 0 takes three cells and column 1
                // two; the next would be number 6. Setting i ends the outer loop, since break
                // leaves only the inner one.
                if (j + i * allRows + 1 > limit) {
                    i = allCols;
                    break;
                }
                fillCell(i, j);
            }
        }
    } else {
        for (int j = 0; j < allRows; ++j) {
            for (int i = 0; i < allCols; ++i) {
                // The same count taken row after row: with 4 columns and a limit of 5, row 0 is
                // full and row 1 holds one cell.
                if (i + j * allCols + 1 > limit) {
                    j = allRows;
                    break;
                }
                fillCell(i, j);
            }
        }
    }
    // The group's curves are copied: they leave the job, and the undo history that may name them
    // goes first.
    std::vector<CCompoundCurve*> gone(group.rbegin(), group.rend());
    group.clear();
    DiscardCurves(gone);
    g_bArrayLayout = 0;
    // Curves were added and others discarded, so the indexes are set to the positions again.
    for (INT_PTR i = 0; i < m_arrCurves.GetSize(); ++i) {
        m_arrCurves[i]->m_iIndex = static_cast<int>(i);
    }
    RebuildPages();
}

// Centres the listed parts on the origin, finds their pitch, moves them to the sheet's corner and
// fills one sheet. The order matters: the pitch search turns partners about the origin, while the
// fill counts its cells from the corner.
void CRuviRIDoc::ArrayParts() {
    if (m_vecArrayParts.empty()) {
        return;
    }
    std::vector<CCompoundCurve*> group = m_vecArrayParts;
    // Emptied before the work, because the fill discards these curves and the list would go on
    // naming them.
    m_vecArrayParts.clear();
    CBox3D box = GetCurvesExtents(group);
    const double cx = (box.m_dMinX + box.m_dMaxX) / 2.0;
    const double cy = (box.m_dMinY + box.m_dMaxY) / 2.0;
    for (CCompoundCurve* curve : group) {
        curve->Move(-cx, -cy, 0.0);
        curve->GetBoundingRect(true);
        curve->BuildAreaPath();
    }
    // The box is shifted by arithmetic like the curves: 100 to 160 has its centre at 130 and
    // becomes -30 to 30.
    box.Set(box.m_dMinX - cx, box.m_dMaxX - cx, box.m_dMinY - cy, box.m_dMaxY - cy, 0.0, 0.0);
    double stepX = 0.0;
    double stepY = 0.0;
    double extraX = 0.0;
    double extraY = 0.0;
    unsigned char pairFlag = 0;
    if (FindArrayPitch(group, box, PairingMode(), stepX, stepY, pairFlag, extraX, extraY) == 0) {
        // The part stays in the job, centred on the origin; the list keeps it for another try.
        m_vecArrayParts = group;
        return;
    }
    g_dNestProgress = 0.2;
    g_bNestIdle = 0;
    // The group may be a pair by now, and both halves move together by the pair's box. The box
    // itself is not shifted; FillArray reads only its width and height.
    for (CCompoundCurve* curve : group) {
        curve->Move(-box.m_dMinX, -box.m_dMinY, 0.0);
    }
    const MachineParameters& para = MachineParams();
    int count = 0;
    if (para.m_iNestLayers > 0) {
        // Rounded up, so that the layers together reach the total: 10 parts in 4 layers need 3 in
        // each. Without layers the count stays 0 and the sheet is filled.
        count = static_cast<int>(std::ceil(static_cast<double>(para.m_iPartTotalSz) / para.m_iNestLayers));
    }
    if (para.m_bTotalSz_Max != 0) {
        count = 0;
    }
    FillArray(group, box, pairFlag, count, para.m_dBinSize_len, para.m_dBinSize_width, stepX, stepY, extraX,
              extraY, 0.0, 0.0);
    g_bNestIdle = 1;
}

// NestPartsOnSheets empties this folder before saving its sheets, so other files kept there are
// lost.
CString CRuviRIDoc::GetNestedResultsFolder() {
    return CString((ruviri::ProgramFolder() + "/Files/NestedResults").c_str());
}

// Places each listed part in its quantity on as many sheets as it takes, shows the first sheet in
// the document and saves every sheet as a drawing. Parts are handled in list order, and a new part
// goes on with the last sheet unless that is full. A part that was placed is discarded, since the
// sheets hold copies.
void CRuviRIDoc::NestPartsOnSheets() {
    if (m_vecSheetParts.empty()) {
        return;
    }
    // Each listed outer curve with its holes is one part. A curve that two parts name belongs to
    // the first of them only, so that it is freed once.
    std::vector<std::vector<CCompoundCurve*>> parts;
    {
        std::unordered_set<CCompoundCurve*> taken;
        for (CCompoundCurve* outer : m_vecSheetParts) {
            if (outer == nullptr || !taken.insert(outer).second) {
                continue;
            }
            // The outer curve comes first; the quantity and the box of the part are read from it
            // below.
            std::vector<CCompoundCurve*> part{outer};
            for (CCompoundCurve* hole : outer->m_aHoles) {
                if (hole != nullptr && taken.insert(hole).second) {
                    part.push_back(hole);
                }
            }
            parts.push_back(std::move(part));
        }
    }
    m_vecSheetParts.clear();
    g_dNestProgress = 0.0;
    g_bNestIdle = 0;
    const MachineParameters para = MachineParams();
    const int mode = PairingMode();
    std::vector<std::unique_ptr<CNestSheet>> sheets;
    auto newSheet = [&]() {
        sheets.push_back(std::make_unique<CNestSheet>(para.m_dBinSize_len, para.m_dBinSize_width,
                                                      para.m_bDirPreference, para.m_dNestGap));
        // The pointer stays valid while the list grows, because the list holds pointers to the
        // sheets and not the sheets themselves.
        return sheets.back().get();
    };
    auto ownedByDocument = [this](CCompoundCurve* curve) {
        auto holds = [curve](const CCompoundCurveArray& list) {
            for (INT_PTR i = 0; i < list.GetSize(); ++i) {
                if (list[i] == curve) {
                    return true;
                }
            }
            return false;
        };
        return holds(m_arrCurves) ||
               std::any_of(std::begin(m_CutterCurveArray), std::end(m_CutterCurveArray), holds);
    };
    auto moveCurves = [](const std::vector<CCompoundCurve*>& curves, size_t count, double dx, double dy) {
        // The part may be the document's: the view does not draw it half moved.
        CSemaphoreLock viewLock(&g_csViewDraw);
        // count leaves out the partners that a pair search appended behind the part.
        for (size_t i = 0; i < count && i < curves.size(); ++i) {
            curves[i]->Move(dx, dy, 0.0);
            curves[i]->GetBoundingRect(true);
            curves[i]->BuildAreaPath();
        }
    };
    struct Shift {
        double x = 0.0;
        double y = 0.0;
    };
    // A part placed nowhere is not lost: it goes back where it was and the document keeps what it
    // holds of it; what only the list held goes with the list, and so do the pair copies of the
    // pitch search.
    auto dropUnplaced = [&](std::vector<CCompoundCurve*>& group, size_t partSize, Shift back) {
        moveCurves(group, partSize, back.x, back.y);
        for (size_t i = group.size(); i-- > 0;) {
            // Curves from partSize on are pair copies, which the group alone holds, so they are
            // deleted without looking in the document.
            if (i >= partSize || !ownedByDocument(group[i])) {
                delete group[i];
            }
        }
        group.clear();
    };
    auto progressAfter = [&](size_t k) {
        // With four parts, the second one ends at 0.4. The branches that leave a part early call
        // this too, so the progress does not stall on them.
        g_dNestProgress = 0.8 * static_cast<double>(k + 1) / static_cast<double>(parts.size());
    };
    bool shown = false;
    for (size_t k = 0; k < parts.size(); ++k) {
        std::vector<CCompoundCurve*>& group = parts[k];
        const size_t partSize = group.size();
        const int quantity = group.front()->m_nQuantity;
        CBox3D box = group.front()->GetBoundingRect(false);
        // The pitch search places the outline in a bin about the origin and turns a pair's copy
        // about the origin: the part is measured centred on it, as the array job does.
        const Shift back{(box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0};
        moveCurves(group, partSize, -back.x, -back.y);
        box.Set(box.m_dMinX - back.x, box.m_dMaxX - back.x, box.m_dMinY - back.y, box.m_dMaxY - back.y, 0.0,
                0.0);
        double stepX = 0.0;
        double stepY = 0.0;
        double extraX = 0.0;
        double extraY = 0.0;
        unsigned char pairFlag = 0;
        if (FindArrayPitch(group, box, mode, stepX, stepY, pairFlag, extraX, extraY) == 0) {
            dropUnplaced(group, partSize, back);
            progressAfter(k);
            continue;
        }
        bool placed = false;
        int need = quantity;
        if (para.m_iNestLayers >= 1) {
            // 7 wanted in 2 layers makes 4 on the sheets. Without layers the whole quantity is
            // placed, and a quantity of 0 places nothing, so that part is dropped below.
            need = static_cast<int>(std::ceil(static_cast<double>(quantity) / para.m_iNestLayers));
        }
        CNestSheet* sheet = nullptr;
        if (need > 0) {
            sheet = sheets.empty() || sheets.back()->IsFull() ? newSheet() : sheets.back().get();
        }
        while (need > 0) {
            const int before = need;
            need = sheet->FillWithGroup(group, box, pairFlag, need, stepX, stepY, extraX, extraY);
            placed = placed || need < before;
            if (need <= 0) {
                break;
            }
            const int curves = sheet->GetCurveCount();
            if (curves == 0) {
                // Not even an empty sheet holds one copy: more sheets would not either.
                sheets.pop_back();
                break;
            }
            if (curves == before - need && curves < need) {
                // The sheet holds this part alone: the same layout stands for the next sheets.
                const int repeats = need / curves;
                sheet->SetCopies(sheet->GetCopies() + repeats);
                need -= repeats * curves;
            }
            sheet = newSheet();
        }
        if (!placed) {
            dropUnplaced(group, partSize, back);
            progressAfter(k);
            continue;
        }
        // Filling goes to the last sheet, so a second one means that the first has been left
        // behind and can be shown.
        if (!shown && sheets.size() > 1) {
            // Emptying the document must leave this part and the later ones alive.
            std::vector<CCompoundCurve*> pending;
            for (size_t later = k; later < parts.size(); ++later) {
                pending.insert(pending.end(), parts[later].begin(), parts[later].end());
            }
            DetachCurves(pending);
            sheets.front()->ShowInDocument(*this);
            shown = true;
        }
        // The part's copies are on the sheets; the part itself (and its pair copies) go.
        std::vector<CCompoundCurve*> gone(group.rbegin(), group.rend());
        group.clear();
        DiscardCurves(gone);
        progressAfter(k);
    }
    // Repeats can use up the need exactly: 90 wanted with 30 on a sheet leaves 60, two repeats
    // make it 0, and a new sheet is still opened. The next part starts on it; after the last part
    // it is removed here.
    if (!sheets.empty() && sheets.back()->GetCurveCount() == 0) {
        sheets.pop_back();
    }
    // The loop shows the first sheet only once there is a second, so a job that fits on one sheet
    // is shown here.
    if (sheets.size() == 1 && !shown) {
        sheets.front()->ShowInDocument(*this);
        shown = true;
    }
    // When nothing was placed, the folder keeps the results of the job before.
    if (!sheets.empty()) {
        const CString folder = GetNestedResultsFolder();
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(folder.GetString()), error);
        DeleteFolderFiles(folder);
        for (size_t n = 0; n < sheets.size(); ++n) {
            CNestSheet& each = *sheets[n];
            CString name;
            name.Format("KRVNest_%d", static_cast<int>(n));
            each.SetName(name);
            CString counts;
            // The second sheet with 3 copies and 12 curves is saved as KRVNest_1-3-12.dxf, while
            // its own name stays KRVNest_1.
            counts.Format("-%d-%d", each.GetCopies(), each.GetCurveCount());
            const std::string path =
                std::string(folder.GetString()) + "/" + name.GetString() + counts.GetString() + ".dxf";
            // The first sheet's curves are the document's now; every other sheet's go once saved.
            each.SaveAsDxf(path, n > 0);
            g_dNestProgress = 0.8 + 0.2 * static_cast<double>(n + 1) / static_cast<double>(sheets.size());
        }
        // Written last: the old marker went with the folder's other files, so none is there while
        // the sheets are being saved.
        WriteNestMarkerFile(folder, false);
    }
    g_bNestIdle = 1;
}

// Creates an empty file or cuts an existing one to nothing, and returns whether it could be
// opened. The folder must exist, since opening a file does not create it.
bool CRuviRIDoc::WriteNestMarkerFile(const CString& folder, bool outputOnce) {
    const std::filesystem::path path =
        std::filesystem::path(folder.GetString()) / (outputOnce ? "a.oi" : "a.io");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(file);
}

// Deletes the files in the folder and, through recursion, in its subfolders; the folders
// themselves stay. An entry that cannot be removed is passed over, and the result is true on every
// path.
bool CRuviRIDoc::DeleteFolderFiles(const CString& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string text = folder.GetString();
    // Only the inside of a real folder is emptied: an empty path, the root or a path that is no
    // folder is left alone, and the walk never follows a link out of it.
    if (text.empty()) {
        return true;
    }
    // Resolved first, so that a path such as /a/.. is recognised as the root. The link test below
    // needs the path as given, because the resolved one no longer shows the link.
    const fs::path root = fs::weakly_canonical(fs::path(text), error);
    if (error || root == root.root_path() || !fs::is_directory(root, error) ||
        fs::is_symlink(fs::path(text), error)) {
        return true;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root, error)) {
        std::error_code each;
        // Asked before is_directory, which follows links and would send the walk into the target.
        // Removing a link leaves its target alone.
        if (entry.is_symlink(each)) {
            fs::remove(entry.path(), each);
        } else if (entry.is_directory(each)) {
            DeleteFolderFiles(CString(entry.path().string().c_str()));
        } else {
            fs::remove(entry.path(), each);
        }
    }
    return true;
}
