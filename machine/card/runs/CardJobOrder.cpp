// The automatic cut order of a job's per-head curve lists: inner curves around their enclosing
// curve, the outermost curves of a head in strips across the table or by nearest neighbour, open
// curves entered from their nearer end.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kRouterTool = 7;
constexpr int kVCutTool = 1;
constexpr int kPunchTool = 10;
constexpr int kNearestNeighbour = 2;

using CurveList = std::vector<CCompoundCurve*>;

double Distance(const CPoint3D& a, double x, double y) {
    return std::hypot(a.m_dX - x, a.m_dY - y);
}

CPoint3D BoxCentre(CCompoundCurve* curve) {
    return curve->GetBoundingRect(false).GetCenterPoint();
}

// The rules of one ordering: which list it orders, how open curves are entered.
class CutOrder {
public:
    CutOrder(CNewMotionCard& card, int list) : m_card(card), m_list(list) {}

    // Closed curves by their box centre, open ones by their start (or nearer end when open curves
    // may be entered from either end). An open curve without vertices comes last.
    double Measure(CCompoundCurve* curve, const CPoint3D& from) const {
        if (curve->m_bClosed != 0)
            return Distance(from, BoxCentre(curve).m_dX, BoxCentre(curve).m_dY);
        const CDot* first = curve->GetFirstDot();
        const CDot* last = curve->GetLastDot();
        if (first == nullptr || last == nullptr)
            return std::numeric_limits<double>::max();
        const double toFirst = Distance(from, first->m_dX, first->m_dY);
        if (!m_card.m_Para.m_bIntestMode)
            return toFirst;
        return std::min(toFirst, Distance(from, last->m_dX, last->m_dY));
    }

    // An open curve whose end is strictly nearer is reversed, unless a "VCUT" head locks it.
    void Enter(CCompoundCurve* curve, const CPoint3D& from) const {
        if (curve->m_bClosed != 0 || !m_card.m_Para.m_bIntestMode)
            return;
        const CDot* first = curve->GetFirstDot();
        const CDot* last = curve->GetLastDot();
        if (first == nullptr || last == nullptr)
            return;
        if (Distance(from, last->m_dX, last->m_dY) >= Distance(from, first->m_dX, first->m_dY))
            return;
        const int tool = m_list < kCutterCount ? m_card.m_Para.m_iCurrentTool[m_list] : -1;
        if (tool == kVCutTool && curve->Job().m_iDirectionLock == 1)
            return;
        curve->Reverse();
    }

    // Where the tool leaves the curve.
    static CPoint3D Exit(CCompoundCurve* curve, const CPoint3D& otherwise) {
        if (curve->m_bClosed != 0)
            return BoxCentre(curve);
        const CDot* last = curve->GetLastDot();
        return last != nullptr ? CPoint3D(last->m_dX, last->m_dY, 0.0) : otherwise;
    }

    // The first of the nearest: strictly smaller measures replace it, ties keep the earlier.
    std::size_t NearestIndex(const CurveList& curves, const CPoint3D& from) const {
        std::size_t best = 0;
        double bestMeasure = Measure(curves[0], from);
        for (std::size_t i = 1; i < curves.size(); ++i) {
            const double measure = Measure(curves[i], from);
            if (measure < bestMeasure) {
                bestMeasure = measure;
                best = i;
            }
        }
        return best;
    }

    // The nearest, swapped to the front of the list and entered.
    CCompoundCurve* TakeNearestToFront(CurveList& curves, const CPoint3D& from) const {
        std::swap(curves[0], curves[NearestIndex(curves, from)]);
        Enter(curves[0], from);
        return curves[0];
    }

    // The head's current position, read back with the list's head made current for the read.
    CPoint3D HeadPosition() const {
        const int previous = m_card.GetCurrentHead();
        m_card.SetCurrentHead(CNewMotionCard::JobListHead(m_list));
        m_card.UpdatePositions();
        const CPoint3D published = m_card.ReadMachinePosition();
        const CPoint3D here(published.m_dX, published.m_dY, 0.0);
        m_card.SetCurrentHead(previous);
        return here;
    }

    // The descendants of an outermost curve, each after its own inner curves, replace its inner
    // list. The walk uses the inner lists as stacks: the current curve is always at the front of
    // its enclosing curve's list.
    void OrderDescendants(CCompoundCurve* outer) const {
        CPoint3D from = HeadPosition();
        const CPoint3D origin(0.0, 0.0, 0.0);
        CurveList output;
        CCompoundCurve* node = TakeNearestToFront(outer->Job().m_vecInner, from);
        // Each step emits a curve or descends one level; a bound keeps a malformed nesting finite.
        std::size_t steps = 0;
        const std::size_t limit = 4 * (m_card.m_arrJobCurves[m_list].size() + 4);
        while (node->Job().m_pEnclosing != nullptr && steps++ < limit) {
            if (node->Job().m_vecInner.empty()) {
                output.push_back(node);
                from = Exit(node, from);
                CCompoundCurve* parent = node->Job().m_pEnclosing;
                CurveList& siblings = parent->Job().m_vecInner;
                if (!siblings.empty())
                    siblings.erase(siblings.begin());
                node = siblings.empty() ? parent : TakeNearestToFront(siblings, from);
            } else {
                node = TakeNearestToFront(node->Job().m_vecInner, origin);
            }
        }
        outer->Job().m_vecInner = std::move(output);
    }

private:
    CNewMotionCard& m_card;
    int m_list;
};

double MaxOf(CCompoundCurve* curve, bool alongX) {
    const CBox3D box = curve->GetBoundingRect(false);
    return alongX ? box.m_dMaxX : box.m_dMaxY;
}

// Strips across the table, each sorted along the strip, joined in order (odd strips backwards
// when alternating); the outermost curves are numbered in the joined order.
CurveList OrderInStrips(const CurveList& curves, int direction, bool alternate) {
    const bool alongX = direction == 0;
    CurveList sorted = curves;
    double extent = 0.0;
    for (CCompoundCurve* curve : sorted) {
        const CBox3D box = curve->GetBoundingRect(false);
        extent = std::max(extent, alongX ? box.m_dMaxX - box.m_dMinX : box.m_dMaxY - box.m_dMinY);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&](CCompoundCurve* a, CCompoundCurve* b) {
        return MaxOf(a, alongX) < MaxOf(b, alongX);
    });

    double width = extent * 1.2;
    if (std::fabs(width) <= 1.0)
        width = 0.0;
    if (width <= 0.0)
        width = 100.0;
    if (width > 1000.0)
        width = 1000.0;

    const CBox3D firstBox = sorted.front()->GetBoundingRect(false);
    double stripEnd = direction == 1 ? firstBox.m_dMinY : firstBox.m_dMinX;
    double highest = stripEnd;
    std::vector<CurveList> strips;
    std::size_t i = 0;
    while (i < sorted.size()) {
        if (highest > stripEnd - width && highest < stripEnd)
            stripEnd = highest;
        stripEnd += width;
        highest = stripEnd - width;
        const double first = MaxOf(sorted[i], alongX);
        // A bound that is not a number never fits a strip: it goes into one of its own.
        if (first > stripEnd && std::isfinite(first))
            continue;
        CurveList strip{sorted[i]};
        if (first > stripEnd - width)
            highest = first;
        for (++i; i < sorted.size() && MaxOf(sorted[i], alongX) <= stripEnd; ++i) {
            strip.push_back(sorted[i]);
            highest = std::max(highest, MaxOf(sorted[i], alongX));
        }
        std::stable_sort(strip.begin(), strip.end(), [&](CCompoundCurve* a, CCompoundCurve* b) {
            const CBox3D boxA = a->GetBoundingRect(false);
            const CBox3D boxB = b->GetBoundingRect(false);
            return alongX ? boxA.m_dMinY < boxB.m_dMinY : boxA.m_dMinX < boxB.m_dMinX;
        });
        strips.push_back(std::move(strip));
    }

    CurveList joined;
    for (std::size_t s = 0; s < strips.size(); ++s) {
        if (alternate && s % 2 == 1)
            joined.insert(joined.end(), strips[s].rbegin(), strips[s].rend());
        else
            joined.insert(joined.end(), strips[s].begin(), strips[s].end());
    }
    int number = 0;
    for (CCompoundCurve* curve : joined)
        curve->Job().m_iCutNumber = ++number;
    return joined;
}

// A lies in B: A's box within B's (bounds may touch) and B closed.
bool BoxLiesIn(CCompoundCurve* a, CCompoundCurve* b) {
    return b->m_bClosed != 0 && a->GetBoundingRect(false).IsWithin(b->GetBoundingRect(false));
}

bool StartLiesIn(CCompoundCurve* a, CCompoundCurve* b) {
    const CDot* first = a->GetFirstDot();
    if (first == nullptr || b->m_bClosed == 0)
        return false;
    if (b->m_pathArea.empty())
        b->BuildAreaPath();
    return b->ContainsPoint(first->m_dX, first->m_dY);
}

// The nesting test of one pair in one sense.
void NestInto(CCompoundCurve* inner, CCompoundCurve* outer) {
    const bool inside = StartLiesIn(inner, outer);
    CCompoundCurve* previous = inner->Job().m_pEnclosing;
    if (previous == nullptr) {
        if (inside)
            inner->Job().m_pEnclosing = outer;
    } else if (inside && BoxLiesIn(outer, previous)) {
        inner->Job().m_pEnclosing = outer;
    }
    if (inside)
        outer->Job().m_vecInner.push_back(inner);
}

void ClearNesting(const CurveList& curves) {
    for (CCompoundCurve* curve : curves) {
        curve->Job().m_vecInner.clear();
        curve->Job().m_pEnclosing = nullptr;
    }
}

}  // namespace

void CNewMotionCard::AutoOrderCurves() {
    MachineParameters& p = m_Para;
    const int intestOnEntry = p.m_bIntestMode;
    auto toolOf = [&](int index) {
        return index >= 0 && index < kCutterCount ? p.m_iCurrentTool[index] : -1;
    };
    auto isOrdered = [&](int list) {
        const int head = JobListHead(list);
        if (list == 3 || m_bManualOrder[head])
            return false;
        return !(toolOf(head) == kRouterTool && p.m_bRouterParameterCusomized);
    };

    // 1. Open curves of the document in one direction.
    if (p.m_bOpenCurveUniformDir && m_pDoc != nullptr) {
        for (CCompoundCurve* curve : m_pDoc->GetCurrentCurves())
            if (curve != nullptr && curve->m_aVertices.GetSize() >= 2)
                curve->ReverseIfEndAngleLarge();
    }

    for (int list = 0; list < kJobListCount; ++list) {
        if (!isOrdered(list))
            continue;
        CurveList& curves = m_arrJobCurves[list];
        for (CCompoundCurve* curve : curves)
            curve->GetBoundingRect(true);
        // 2. No nesting left from before.
        ClearNesting(curves);
        // 3. Every pair in list order, A before B.
        for (std::size_t a = 0; a < curves.size(); ++a) {
            for (std::size_t b = a + 1; b < curves.size(); ++b) {
                if (BoxLiesIn(curves[a], curves[b]))
                    NestInto(curves[a], curves[b]);
                else if (BoxLiesIn(curves[b], curves[a]))
                    NestInto(curves[b], curves[a]);
            }
        }
        // 4. Direct children only.
        for (CCompoundCurve* curve : curves) {
            CurveList& inner = curve->Job().m_vecInner;
            for (int i = static_cast<int>(inner.size()) - 1; i >= 0; --i)
                if (inner[static_cast<std::size_t>(i)]->Job().m_pEnclosing != curve)
                    inner.erase(inner.begin() + i);
        }
        // 5. The outermost curves stay, each carrying its ordered descendants.
        const CutOrder order(*this, list);
        CurveList outermost;
        for (CCompoundCurve* curve : curves) {
            if (curve->Job().m_pEnclosing != nullptr)
                continue;
            outermost.push_back(curve);
            if (!curve->Job().m_vecInner.empty())
                order.OrderDescendants(curve);
        }
        curves = std::move(outermost);
    }

    // 6. Strips, except the "PUNCH" lists, which step 7 takes.
    const bool nearestForAll = p.m_bAutoOrderSingleDir == kNearestNeighbour;
    if (!nearestForAll) {
        for (int list = 0; list < kJobListCount; ++list) {
            if (!isOrdered(list) || m_arrJobCurves[list].empty() || toolOf(list) == kPunchTool)
                continue;
            m_arrJobCurves[list] =
                OrderInStrips(m_arrJobCurves[list], p.m_iAutoOrderDir, p.m_bAutoOrderSingleDir == 1);
        }
    }

    // 7. Nearest neighbour: every list, or after the strips the "PUNCH" lists only. The first list
    // taken starts from its head's position, the others from the origin.
    bool firstTaken = true;
    for (int list = 0; list < kJobListCount; ++list) {
        if (!isOrdered(list) || m_arrJobCurves[list].empty())
            continue;
        if (!nearestForAll && toolOf(JobListHead(list)) != kPunchTool)
            continue;
        const CutOrder order(*this, list);
        CurveList work = std::move(m_arrJobCurves[list]);
        CurveList& curves = m_arrJobCurves[list];
        curves.clear();
        CPoint3D from = firstTaken ? order.HeadPosition() : CPoint3D(0.0, 0.0, 0.0);
        firstTaken = false;
        int number = 0;
        while (!work.empty()) {
            const std::size_t index = order.NearestIndex(work, from);
            CCompoundCurve* curve = work[index];
            order.Enter(curve, from);
            curve->Job().m_iCutNumber = ++number;
            curves.push_back(curve);
            work.erase(work.begin() + static_cast<std::ptrdiff_t>(index));
            from = CutOrder::Exit(curve, from);
        }
    }

    // 8. Each outermost curve with its descendants, before or after them.
    for (int list = 0; list < kJobListCount; ++list) {
        if (!isOrdered(list))
            continue;
        CurveList merged;
        for (CCompoundCurve* outer : m_arrJobCurves[list]) {
            const CurveList& inner = outer->Job().m_vecInner;
            if (p.m_bChangeStPtOrder && !inner.empty() && outer->m_bClosed != 0) {
                const CDot* end = inner.back()->GetLastDot();
                if (end != nullptr) {
                    outer->NearestVertexAsStart(end);
                    outer->StartAtIndex();
                }
            }
            if (p.m_bFirstCutOut)
                merged.push_back(outer);
            merged.insert(merged.end(), inner.begin(), inner.end());
            if (!p.m_bFirstCutOut)
                merged.push_back(outer);
        }
        m_arrJobCurves[list] = std::move(merged);
    }

    // 9. No nesting links outlive the operation.
    for (int list = 0; list < kJobListCount; ++list)
        if (isOrdered(list))
            ClearNesting(m_arrJobCurves[list]);
    p.m_bIntestMode = intestOnEntry;
}
