/*
 * Moves the job from its drawing position onto the marks that the top camera located, and puts the
 * curves back afterwards. TakeLocatedMarks copies both mark lists out of the document,
 * PlaceJobOnLocatedMarks uses them up to move curve dots, block end points and the job box, and
 * RestoreJobFromLocatedMarks returns the dots and end points to their saved copies, so the calls
 * belong in that order. The pairing of marks is plain geometry on complex numbers, on which
 * LocatedMarkMap then builds the mapping. m_pPlacedGroup is the shared state: it is set only while
 * a group stands placed, and both the restore and MatchFirstMarkWithTopCamera go by it.
 */
#include "machine/card/runs/TopCameraPlacement.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <utility>

#include "base/LangTable.h"
#include "base/Log.h"
#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/records/PointSegment.h"
#include "machine/card/CardDocument.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/PointMeasure.h"

namespace {

using Point = std::complex<double>;

constexpr int kTextMarksDoNotFit = 9903;

Point ToPoint(const CPoint3D& p) {
    return {p.m_dX, p.m_dY};
}

// The residual and the turn choose between pairings; worst alone decides whether the chosen
// pairing is accepted.
struct Fit {
    double residual = 0.0;  // sum of squared distances, mm^2
    double worst = 0.0;     // largest distance, mm
    double turn = 0.0;      // |rotation|, rad
};

// The least-squares similarity z -> a z + b of the job marks onto their paired located marks.
Fit FitPairing(const std::vector<Point>& from, const std::vector<Point>& to,
               const std::vector<int>& pairing) {
    // Both lists must hold the same non-zero number of marks, since the means divide by n;
    // PairLocatedMarks turns other input away first.
    const std::size_t n = from.size();
    Point fromMean = 0.0;
    Point toMean = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        fromMean += from[i];
        toMean += to[static_cast<std::size_t>(pairing[i])];
    }
    fromMean /= static_cast<double>(n);
    toMean /= static_cast<double>(n);
    Point cross = 0.0;
    double spread = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point z = from[i] - fromMean;
        // With centred marks z and w the best factor is sum(w * conj(z)) / sum(|z|^2); its length
        // is the scale and its angle the turn. Example: marks at 0 and 100 located at 0 and 100i
        // give z = -50, 50 and w = -50i, 50i, so cross = 5000i, spread = 5000 and a = i, a quarter
        // turn at scale 1. A mirrored layout cannot be expressed by such a factor and shows up as
        // residual.
        cross += (to[static_cast<std::size_t>(pairing[i])] - toMean) * std::conj(z);
        spread += std::norm(z);
    }
    // Marks that all coincide fix no turn or scale: a shift alone.
    const Point a = spread > 1e-12 ? cross / spread : Point(1.0, 0.0);
    Fit fit;
    fit.turn = std::abs(std::arg(a));
    for (std::size_t i = 0; i < n; ++i) {
        const double d =
            std::abs(a * (from[i] - fromMean) + toMean - to[static_cast<std::size_t>(pairing[i])]);
        fit.residual += d * d;
        fit.worst = std::max(fit.worst, d);
    }
    return fit;
}

// The shift is the difference of the two centres, which does not depend on the order of the
// located marks. No turn is tried, so this suits sheets that lie nearly as drawn. The search looks
// at every free pair in each step, so its cost grows with the cube of the number of marks.
std::vector<int> NearestPairing(const std::vector<Point>& from, const std::vector<Point>& to) {
    const std::size_t n = from.size();
    Point shift = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        shift += to[i] - from[i];
    shift /= static_cast<double>(n);
    std::vector<int> pairing(n, -1);
    std::vector<bool> taken(n, false);
    // The globally nearest free pair first, so that one mark's neighbour is not taken by another.
    for (std::size_t step = 0; step < n; ++step) {
        double best = std::numeric_limits<double>::infinity();
        std::size_t bi = 0;
        std::size_t bj = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (pairing[i] >= 0)
                continue;
            for (std::size_t j = 0; j < n; ++j) {
                if (taken[j])
                    continue;
                // std::norm is the squared distance; it orders pairs as the distance would and
                // saves the root.
                const double d = std::norm(from[i] + shift - to[j]);
                if (d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        }
        pairing[bi] = static_cast<int>(bj);
        taken[bj] = true;
    }
    return pairing;
}

}  // namespace

std::vector<int> PairLocatedMarks(const std::vector<CPoint3D>& job, const std::vector<CPoint3D>& located,
                                  double maxResidual) {
    if (job.empty() || job.size() != located.size())
        return {};
    std::vector<Point> from;
    std::vector<Point> to;
    for (const CPoint3D& p : job)
        from.push_back(ToPoint(p));
    for (const CPoint3D& p : located)
        to.push_back(ToPoint(p));
    // A NaN would make the comparisons of fits below false and let a meaningless pairing stand, so
    // such marks are refused before any fit.
    for (const Point& p : from)
        if (!std::isfinite(p.real()) || !std::isfinite(p.imag()))
            return {};
    for (const Point& p : to)
        if (!std::isfinite(p.real()) || !std::isfinite(p.imag()))
            return {};

    std::vector<int> best;
    Fit bestFit;
    // Seven marks already mean 5040 pairings to fit, and eight would mean 40320, hence the cheaper
    // way above the limit.
    if (from.size() > static_cast<std::size_t>(kMaxPermutedMarks)) {
        best = NearestPairing(from, to);
        bestFit = FitPairing(from, to, best);
    } else {
        std::vector<int> pairing(from.size());
        // next_permutation visits all orders only when it starts from the ascending one. That
        // first order, each mark with the located mark of the same index, also stands unless
        // another is clearly better.
        std::iota(pairing.begin(), pairing.end(), 0);
        // Two fits within half a millimetre per mark of each other are equally good.
        const double tie = 0.25 * static_cast<double>(from.size());
        do {
            const Fit fit = FitPairing(from, to, pairing);
            // A pairing wins by a residual lower by more than the tie, or by a smaller turn within
            // the tie. Example: two marks fit exactly either way round, with turns half a circle
            // apart, so a turn of 0.1 rad beats one of about 3.04 rad. The 1e-9 keeps rounding
            // noise from swapping equal turns.
            const bool better = best.empty() || fit.residual + tie < bestFit.residual ||
                                (fit.residual <= bestFit.residual + tie && fit.turn < bestFit.turn - 1e-9);
            if (better) {
                best = pairing;
                bestFit = fit;
            }
        } while (std::next_permutation(pairing.begin(), pairing.end()));
    }
    // A single mark is fitted by the shift alone and leaves no distance, so it passes wherever it
    // was found. The limit holds for the worst mark, not for the average, so one stray mark
    // refuses the whole set.
    if (!(bestFit.worst <= maxResidual))
        return {};
    return best;
}

// --- The run's placement --------------------------------------------------------------------------

namespace {

// Every distinct dot of a curve once: a closed chain may hold its first vertex twice.
template <typename Action>
void ForEachCurvePoint(CCompoundCurve& curve, Action action) {
    // The set is shared by the vertices and the dot runs, because the same dot may hang in both.
    // Without it such a dot would be mapped twice and end up away from its mark.
    std::unordered_set<CDot*> seen;
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        CDot* dot = curve.m_aVertices[i];
        if (dot != nullptr && seen.insert(dot).second)
            action(*dot);
    }
    if (CCompoundCurve::RunPart* runs = curve.RunListsIfMade())
        for (auto& run : runs->m_vecDotRuns)
            for (CDot* dot : run)
                if (dot != nullptr && seen.insert(dot).second)
                    action(*dot);
}

// The view and the projection display read the vertices under the document's curve-list lock.
void LockCurves(CCardDocument* doc, std::optional<CSemaphoreLock>& lock) {
    // The lock is built inside the caller's optional so that it lasts until the caller's scope
    // ends, not just this function's. Without a document or a semaphore the optional stays empty
    // and the caller goes on without a lock.
    if (CSemaphore* curveLists = doc != nullptr ? doc->GetCurveListLock() : nullptr)
        lock.emplace(curveLists);
}

void RefreshCurve(CCompoundCurve& curve) {
    curve.GetBoundingRect(true);
    curve.UpdateDirectionMarks();
    curve.GetBoundingRect(true);
}

}  // namespace

void CNewMotionCard::TakeLocatedMarks() {
    // The lists are emptied before the conditions are tested, so marks of an earlier run cannot
    // place this one. Empty lists make PlaceJobOnLocatedMarks leave the job where it is and report
    // success.
    m_vecTopCameraJobMarks.clear();
    m_vecTopCameraFoundMarks.clear();
    if (!m_Para.m_bStartTopCameraLocation || !m_bTopCameraLocated || m_pDoc == nullptr)
        return;
    m_vecTopCameraJobMarks = m_pDoc->GetMarkPoints();
    m_vecTopCameraFoundMarks = m_pDoc->GetLocatedMarks();
}

namespace {

// The map of drawing mm onto machine mm that the located marks give: one mark shifts, two turn,
// scale and shift, three also shear, more fit in perspective.
class LocatedMarkMap {
public:
    // False when the marks cannot be paired or fitted.
    bool Build(const std::vector<CPoint3D>& job, const std::vector<CPoint3D>& found) {
        const std::vector<int> pairing = PairLocatedMarks(job, found, kMarkPairingToleranceMm);
        if (pairing.empty())
            return false;
        if (job.size() == 1) {
            m_shift = CPoint3D(found[0].m_dX - job[0].m_dX, found[0].m_dY - job[0].m_dY, 0.0);
            return true;
        }
        // From here on m_transform is set, which is how Map tells a fitted mapping from the plain
        // shift of a single mark.
        m_transform = std::make_unique<CPointMeasure>(nullptr);
        CDotArray from;
        CDotArray to;
        for (std::size_t i = 0; i < job.size(); ++i) {
            // The located marks are put into the order of the job marks here, so that entry i of
            // both arrays is the same physical mark.
            const CPoint3D& target = found[static_cast<std::size_t>(pairing[i])];
            from.Add(new CDot(job[i].m_dX, job[i].m_dY, 0.0));
            to.Add(new CDot(target.m_dX, target.m_dY, 0.0));
        }
        // The outcome is kept in a variable so that the dots made above are freed on success and
        // on failure alike.
        const bool fitted = m_transform->ReportPoints(from, to) && m_transform->Compute();
        DeleteDots(from);
        DeleteDots(to);
        return fitted;
    }
    // The dot where the sheet has it; false (the dot as it was) where the perspective cannot map.
    bool Map(CDot& dot) const {
        if (m_transform == nullptr) {
            dot.m_dX += m_shift.m_dX;
            dot.m_dY += m_shift.m_dY;
            return true;
        }
        // The marks carry no height, so the dot's own Z is kept across the mapping.
        const double z = dot.m_dZ;
        const bool mapped = m_transform->MapPoint(dot);
        dot.m_dZ = z;
        return mapped;
    }

private:
    std::unique_ptr<CPointMeasure> m_transform;
    CPoint3D m_shift;
};

}  // namespace

// True means that the run may go on, also when there was nothing to place; false comes after the
// error has been shown and logged, with no dot moved yet.
bool CNewMotionCard::PlaceJobOnLocatedMarks() {
    if (!m_Para.m_bStartTopCameraLocation || m_vecTopCameraFoundMarks.empty())
        return true;
    CCurveGroup* group = m_pDoc != nullptr ? m_pDoc->GetCurrentCurveGroup() : nullptr;
    LocatedMarkMap marks;
    const bool placed = group != nullptr && marks.Build(m_vecTopCameraJobMarks, m_vecTopCameraFoundMarks);
    // The marks are used once: a later start locates them afresh.
    m_vecTopCameraJobMarks.clear();
    m_vecTopCameraFoundMarks.clear();
    if (!placed) {
        // With the flag down TakeLocatedMarks yields no marks until it is set again.
        m_bTopCameraLocated = 0;
        ShowAndLogRunError(kTextMarksDoNotFit);
        return false;
    }
    const auto map = [&](CDot& dot) {
        // The copy must be taken before the dot moves, as RestoreJobFromLocatedMarks has only this
        // copy to go back to.
        dot.SaveCopy();
        marks.Map(dot);
    };
    std::optional<CSemaphoreLock> lock;
    LockCurves(m_pDoc, lock);
    for (int i = 0; i < group->GetCount(); ++i) {
        CCompoundCurve* curve = group->GetAt(i);
        if (curve == nullptr)
            continue;
        // The curve counts as not ready while its points are partly moved; the flag returns only
        // after its bounds and direction marks have been refreshed.
        curve->m_bReady = 0;
        ForEachCurvePoint(*curve, map);
        for (PointSegment* block : curve->m_vecBlocks) {
            if (block == nullptr || block->GetEndPoint() == nullptr)
                continue;
            block->SaveEndPoint();
            // The end point goes through a temporary dot because the mapping works on dots. Only X
            // and Y are copied back, so the block keeps its own Z.
            CDot end(block->GetEndPoint()->m_dX, block->GetEndPoint()->m_dY, 0.0);
            map(end);
            block->GetEndPoint()->m_dX = end.m_dX;
            block->GetEndPoint()->m_dY = end.m_dY;
        }
        RefreshCurve(*curve);
        curve->m_bReady = 1;
    }
    CDot low(m_JobBox.m_dMinX, m_JobBox.m_dMinY, 0.0);
    CDot high(m_JobBox.m_dMaxX, m_JobBox.m_dMaxY, 0.0);
    map(low);
    map(high);
    // A turn can swap which corner is the lower one. With a quarter turn about the origin the
    // corners (0, 0) and (100, 50) become (0, 0) and (-50, 100), so X must run from -50 to 0.
    m_JobBox.m_dMinX = std::min(low.m_dX, high.m_dX);
    m_JobBox.m_dMaxX = std::max(low.m_dX, high.m_dX);
    m_JobBox.m_dMinY = std::min(low.m_dY, high.m_dY);
    m_JobBox.m_dMaxY = std::max(low.m_dY, high.m_dY);
    // The group itself is remembered, so the restore reaches the curves that were moved even if
    // the document's current group has changed by then. The pointer does not own the group.
    m_pPlacedGroup = group;
    WriteLog("top camera: the job is placed on the located marks");
    return true;
}

void CNewMotionCard::RestoreJobFromLocatedMarks() {
    CCurveGroup* group = m_pPlacedGroup;
    // Clearing the pointer first makes a second call do nothing, and so does a call when no job
    // was placed.
    m_pPlacedGroup = nullptr;
    if (group == nullptr)
        return;
    std::optional<CSemaphoreLock> lock;
    LockCurves(m_pDoc, lock);
    for (int i = 0; i < group->GetCount(); ++i) {
        CCompoundCurve* curve = group->GetAt(i);
        if (curve == nullptr)
            continue;
        curve->m_bReady = 0;
        // This walks the same dots as the placing did, so each one moved there is put back here.
        ForEachCurvePoint(*curve, [](CDot& dot) { dot.RestoreCopy(); });
        for (PointSegment* block : curve->m_vecBlocks)
            if (block != nullptr)
                block->RestoreEndPoint();
        RefreshCurve(*curve);
        curve->m_bReady = 1;
    }
}

bool CNewMotionCard::MatchFirstMarkWithTopCamera(const CPoint3D& firstMark, CPoint3D& onTable) {
    // The run took the located marks at its start; a run started otherwise takes them from the
    // document here.
    if (m_vecTopCameraFoundMarks.empty() && m_pDoc != nullptr) {
        m_vecTopCameraJobMarks = m_pDoc->GetMarkPoints();
        m_vecTopCameraFoundMarks = m_pDoc->GetLocatedMarks();
    }
    // The exchange empties the members while taking the lists, so these marks serve for one match
    // only.
    const std::vector<CPoint3D> job = std::exchange(m_vecTopCameraJobMarks, {});
    const std::vector<CPoint3D> found = std::exchange(m_vecTopCameraFoundMarks, {});
    CDot dot(firstMark.m_dX, firstMark.m_dY, 0.0);
    // A job that the run has already placed on the located marks has its first mark where the
    // top camera saw it.
    if (job.empty() && found.empty() && m_pPlacedGroup != nullptr) {
        onTable = CPoint3D(dot.m_dX, dot.m_dY, 0.0);
        return true;
    }
    LocatedMarkMap marks;
    if (!marks.Build(job, found) || !marks.Map(dot))
        return false;
    onTable = CPoint3D(dot.m_dX, dot.m_dY, 0.0);
    // A perspective mapping can send a point to infinity. onTable has been written by then, so a
    // caller may use it only when the answer is true.
    return std::isfinite(onTable.m_dX) && std::isfinite(onTable.m_dY);
}
