// The clean-up every drawing import runs on its curves: duplicate search, group layout, circle
// names, stitching of open curves and line chaining.
#include "io/import/ImportCleanup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/entities/Line.h"

namespace {

// Exchanges the line's two end points.
void ReverseLine(CLine* line) {
    std::swap(line->m_pStartDot, line->m_pEndDot);
}

bool SameEnds(const CLine* a, const CLine* b) {
    return (CDot::IsNear(a->m_pStartDot, b->m_pStartDot) && CDot::IsNear(a->m_pEndDot, b->m_pEndDot)) ||
           (CDot::IsNear(a->m_pStartDot, b->m_pEndDot) && CDot::IsNear(a->m_pEndDot, b->m_pStartDot));
}

bool Inside(CLine* line, const CDot* p) {
    return line->IsPointOnInterior(p->m_dX, p->m_dY) != 0;
}

void CopyPoint(CDot* to, const CDot* from) {
    to->SetXYZ(from->m_dX, from->m_dY, from->m_dZ);
}

// b becomes the union of the two overlapping lines of one line: its ends the two outermost of the
// four ends along b, its direction kept. Taken by their places along the line, not by which end
// lies inside which, so lines that overlap almost only at an end still keep all of both.
void WidenToUnion(CLine* b, const CLine* a) {
    const CDot* b0 = b->m_pStartDot;
    const double dx = b->m_pEndDot->m_dX - b0->m_dX;
    const double dy = b->m_pEndDot->m_dY - b0->m_dY;
    auto along = [&](const CDot* p) { return (p->m_dX - b0->m_dX) * dx + (p->m_dY - b0->m_dY) * dy; };
    const CDot ends[4] = {*b->m_pStartDot, *b->m_pEndDot, *a->m_pStartDot, *a->m_pEndDot};
    int low = 0;
    int high = 0;
    for (int k = 1; k < 4; ++k) {
        if (along(&ends[k]) < along(&ends[low])) {
            low = k;
        }
        if (along(&ends[k]) > along(&ends[high])) {
            high = k;
        }
    }
    CopyPoint(b->m_pStartDot, &ends[low]);
    CopyPoint(b->m_pEndDot, &ends[high]);
}

// The vertex chain changed: the cached measures and the fill are stale.
void ChainChanged(CCompoundCurve* curve) {
    curve->m_bLengthValid = 0;
    curve->m_bAreaValid = 0;
    ++curve->m_nChainVersion;
}

// The intersection of the infinite lines a-b and c-d, when there is one.
bool LineCrossing(const CDot* a, const CDot* b, const CDot* c, const CDot* d, CDot& out) {
    CLine first(const_cast<CDot*>(a), const_cast<CDot*>(b));
    CLine second(const_cast<CDot*>(c), const_cast<CDot*>(d));
    return first.IntersectLines(&out, &second) != 0;
}

// A live curve's left and lower edges, and its place in the list.
struct Edges {
    double left;
    double bottom;
    INT_PTR index;
};

// A finite number's place in the order of numbers, as an unsigned integer (0 and -0 alike).
std::uint64_t OrderKey(double value) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value + 0.0);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// Sorts by left edge and, for one left edge, by lower edge (finite edges only), as the comparison
// sort did but by digits of 16 bits, lowest first, and each pass stable: a large drawing's sort
// took most of the duplicate search. A pass whose digit is the same for all is left out.
void SortByLeftThenBottom(std::vector<Edges>& edges) {
    constexpr int kDigitBits = 16;
    constexpr size_t kBuckets = size_t{1} << kDigitBits;
    const size_t count = edges.size();
    if (count < 2) {
        return;
    }
    std::vector<Edges> sorted(count);
    std::vector<size_t> starts(kBuckets);
    auto pass = [&](auto keyOf, int shift) {
        auto digit = [&](const Edges& e) {
            return static_cast<size_t>((keyOf(e) >> shift) & (kBuckets - 1));
        };
        std::fill(starts.begin(), starts.end(), 0);
        for (const Edges& e : edges) {
            ++starts[digit(e)];
        }
        if (starts[digit(edges.front())] == count) {
            return;
        }
        size_t at = 0;
        for (size_t& start : starts) {
            const size_t inBucket = start;
            start = at;
            at += inBucket;
        }
        for (const Edges& e : edges) {
            sorted[starts[digit(e)]++] = e;
        }
        edges.swap(sorted);
    };
    for (int shift = 0; shift < 64; shift += kDigitBits) {
        pass([](const Edges& e) { return OrderKey(e.bottom); }, shift);
    }
    for (int shift = 0; shift < 64; shift += kDigitBits) {
        pass([](const Edges& e) { return OrderKey(e.left); }, shift);
    }
}

}  // namespace

std::vector<char> ImportCleanup::FindDuplicates(const std::vector<CCompoundCurve*>& curves) {
    const INT_PTR count = static_cast<INT_PTR>(curves.size());
    // A curve goes when an earlier live curve is the same. Marking a curve never changes what an
    // earlier one is compared with, so only the curves whose extents start within the sameness
    // tolerance in x are compared: the live curves sorted by their left edge (a drawing of many
    // curves would otherwise take a comparison for every pair).
    constexpr double kBoxTolerance = 0.001;
    // The live curves by left edge, and curves of one left edge by their lower edge: many curves
    // of a drawing share a left edge (a column of parts), and within such a run the lower edges
    // are searched instead of visited one by one.
    std::vector<Edges> edges;
    edges.reserve(static_cast<size_t>(count));
    for (INT_PTR i = 0; i < count; ++i) {
        // A curve already marked deleted goes too, so it cannot stand for the one kept. Extents
        // whose left or lower edge is no finite number are the same as nothing: their edge
        // differences are never within the tolerance.
        const CBox3D& box = curves[i]->m_box;
        if (curves[i]->m_bUsed == 0 && std::isfinite(box.m_dMinX) && std::isfinite(box.m_dMinY)) {
            edges.push_back({box.m_dMinX, box.m_dMinY, i});
        }
    }
    SortByLeftThenBottom(edges);
    const size_t live = edges.size();
    std::vector<INT_PTR> byLeft(live);
    std::vector<double> lefts(live);
    std::vector<double> bottoms(live);
    for (size_t k = 0; k < live; ++k) {
        byLeft[k] = edges[k].index;
        lefts[k] = edges[k].left;
        bottoms[k] = edges[k].bottom;
    }
    // The runs of one left edge: where each entry's run starts and ends.
    std::vector<size_t> runStart(live);
    std::vector<size_t> runEnd(live);
    for (size_t k = 0; k < live;) {
        size_t end = k + 1;
        while (end < live && lefts[end] == lefts[k]) {
            ++end;
        }
        for (size_t n = k; n < end; ++n) {
            runStart[n] = k;
            runEnd[n] = end;
        }
        k = end;
    }
    // A curve is the same as another only when their boxes agree within the tolerance (the box
    // comparison's own), so a pair whose left or lower edges lie further apart is ruled out
    // without a visit to the other curve. Whether an earlier live curve is the same does not
    // depend on the order the candidates are tried in.
    std::vector<char> same(static_cast<size_t>(count), 0);
    for (size_t k = 0; k < live; ++k) {
        const INT_PTR a = byLeft[k];
        CCompoundCurve* later = curves[a];
        const double x = lefts[k];
        const double y = bottoms[k];
        // The candidates of one run: its lower edges within the tolerance, searched with twice the
        // tolerance and then tested exactly as the pair test does.
        auto searchRun = [&](size_t first, size_t end) {
            const auto from =
                std::lower_bound(bottoms.begin() + static_cast<std::ptrdiff_t>(first),
                                 bottoms.begin() + static_cast<std::ptrdiff_t>(end), y - 2.0 * kBoxTolerance);
            for (size_t n = static_cast<size_t>(from - bottoms.begin());
                 n < end && bottoms[n] - y < 2.0 * kBoxTolerance; ++n) {
                const INT_PTR j = byLeft[n];
                if (j < a && std::fabs(bottoms[n] - y) < kBoxTolerance && later->IsSameCurve(curves[j])) {
                    return true;
                }
            }
            return false;
        };
        bool found = searchRun(runStart[k], runEnd[k]);
        for (size_t end = runStart[k]; !found && end > 0 && x - lefts[end - 1] < kBoxTolerance;) {
            const size_t first = runStart[end - 1];
            found = searchRun(first, end);
            end = first;
        }
        for (size_t first = runEnd[k]; !found && first < live && lefts[first] - x < kBoxTolerance;) {
            const size_t end = runEnd[first];
            found = searchRun(first, end);
            first = end;
        }
        if (found) {
            same[static_cast<size_t>(a)] = 1;
        }
    }
    return same;
}

CBox3D ImportCleanup::Extents(const std::vector<CCompoundCurve*>& curves) {
    CBox3D result;
    result.Set(0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
    bool any = false;
    for (CCompoundCurve* curve : curves) {
        if (curve == nullptr) {
            continue;
        }
        const CBox3D box = curve->GetBoundingRect(false);
        if (!any) {
            result.Set(box.m_dMinX, box.m_dMaxX, box.m_dMinY, box.m_dMaxY, 0.0, 0.0);
            any = true;
        } else {
            result.Set(std::min(result.m_dMinX, box.m_dMinX), std::max(result.m_dMaxX, box.m_dMaxX),
                       std::min(result.m_dMinY, box.m_dMinY), std::max(result.m_dMaxY, box.m_dMaxY), 0.0,
                       0.0);
        }
    }
    return result;
}

void ImportCleanup::LayOutGroups(int groupCount, std::vector<CCompoundCurve*>& curves) {
    std::vector<std::vector<CCompoundCurve*>> groups(static_cast<size_t>(std::max(groupCount, 0)));
    std::vector<CCompoundCurve*> outside;
    for (CCompoundCurve* curve : curves) {
        const int group = curve->m_nLayer - 100;
        if (group >= 0 && group < groupCount) {
            groups[static_cast<size_t>(group)].push_back(curve);
        } else {
            outside.push_back(curve);
        }
    }
    double x = 0.0;
    for (const auto& group : groups) {
        const CBox3D box = Extents(group);
        for (CCompoundCurve* curve : group) {
            curve->Move(x - box.m_dMinX, -box.m_dMinY, 0.0);
        }
        x += (box.m_dMaxX - box.m_dMinX) + 10.0;
    }
    curves.clear();
    for (const auto& group : groups) {
        for (CCompoundCurve* curve : group) {
            curve->m_nLayer = -1;
            curves.push_back(curve);
        }
    }
    for (CCompoundCurve* curve : outside) {
        curve->m_nLayer = -1;
        curves.push_back(curve);
    }
}

void ImportCleanup::NameCircles(const std::vector<CCompoundCurve*>& curves) {
    auto rounded = [](double r) { return static_cast<int>(r + 0.5); };
    // The circle test reads the cached area: make sure it is current.
    auto isCircle = [](CCompoundCurve* curve) {
        curve->GetArea();
        return curve->DetectCircle();
    };
    for (CCompoundCurve* outer : curves) {
        if (!isCircle(outer) || outer->m_bOuter == 0) {
            continue;
        }
        outer->UpdateCenter();
        const CDot& centre = outer->m_centerDot;
        CCompoundCurve* hole = nullptr;
        for (CCompoundCurve* inner : outer->m_aHoles) {
            if (inner->m_pParent != outer || !isCircle(inner)) {
                continue;
            }
            inner->UpdateCenter();
            if (inner->m_centerDot.DistanceTo(&centre) < 1.0) {
                hole = inner;
                break;
            }
        }
        CString name;
        if (hole != nullptr) {
            name.Format("R%d_r%d", rounded(outer->m_dRadius), rounded(hole->m_dRadius));
        } else {
            name.Format("R%d", rounded(outer->m_dRadius));
        }
        outer->m_strLayer = name;
    }
}

// One joining pass: the open curves of one layer whose ends lie within tol join end to end (the
// nearest end first); a consumed curve is marked used.
void ImportCleanup::JoinEnds(const std::vector<CCompoundCurve*>& curves, double tol) {
    const double far = 3.0 * tol;
    std::vector<CCompoundCurve*> work;
    for (CCompoundCurve* curve : curves) {
        if (curve->m_bUsed == 0 && curve->m_aVertices.GetSize() > 1) {
            work.push_back(curve);
        }
    }
    if (!work.empty()) {
        CCompoundCurve* current = work.front();
        work.erase(work.begin());
        int layer = current->m_nLayer;
        bool turned = false;
        while (!work.empty()) {
            const CDot* end = current->GetLastDot();
            bool joined = false;
            // The curve whose end lies nearest, within tol: where curves share an end exactly,
            // that is the one they share, never another end that merely lies within tol (the
            // chords of an arc are far shorter than a stitch tolerance).
            auto it = work.end();
            bool reverse = false;
            double nearest = tol;
            for (auto candidate = work.begin(); candidate != work.end(); ++candidate) {
                CCompoundCurve* next = *candidate;
                if (next->m_nLayer != layer) {
                    continue;
                }
                const double toFirst = end->DistanceTo(next->GetFirstDot());
                const double toLast = end->DistanceTo(next->GetLastDot());
                if (toFirst < nearest) {
                    nearest = toFirst;
                    it = candidate;
                    reverse = false;
                }
                if (toLast < nearest) {
                    nearest = toLast;
                    it = candidate;
                    reverse = true;
                }
            }
            if (it != work.end()) {
                CCompoundCurve* next = *it;
                if (reverse) {
                    next->Reverse();
                }
                next->m_bUsed = 1;
                CDotArray& k = current->m_aVertices;
                CDotArray& c = next->m_aVertices;
                CDot* a = k[k.GetSize() - 2];
                CDot* b = k[k.GetSize() - 1];
                CDot* f = c[0];
                CDot* g = c[1];
                CDot x;
                if (LineCrossing(a, b, f, g, x) && x.DistanceTo(b) <= far && x.DistanceTo(f) <= far) {
                    b->SetXYZ(x.m_dX, x.m_dY, b->m_dZ);
                    delete f;
                    for (INT_PTR v = 1; v < c.GetSize(); ++v) {
                        k.Add(c[v]);
                    }
                } else {
                    for (INT_PTR v = 0; v < c.GetSize(); ++v) {
                        k.Add(c[v]);
                    }
                }
                // The current curve owns the vertices now.
                c.RemoveAll();
                ChainChanged(current);
                ChainChanged(next);
                work.erase(it);
                joined = true;
            }
            if (!joined) {
                if (!turned) {
                    current->Reverse();
                    turned = true;
                } else if (!work.empty()) {
                    current = work.front();
                    work.erase(work.begin());
                    layer = current->m_nLayer;
                    turned = false;
                }
            }
        }
    }
}

std::vector<CCompoundCurve*> ImportCleanup::Stitch(const std::vector<CCompoundCurve*>& curves, double tol) {
    std::vector<CCompoundCurve*> result;
    // The curves that share an end are joined first, so each chain is whole before any gap is
    // stitched: a curve shorter than the tolerance would otherwise be stitched by its free end
    // to the neighbour that shares its other end, and trimmed away.
    constexpr double kSharedEnd = 0.001;
    if (tol > kSharedEnd) {
        JoinEnds(curves, kSharedEnd);
    }
    JoinEnds(curves, tol);
    const double far = 3.0 * tol;
    for (CCompoundCurve* curve : curves) {
        if (curve->m_bUsed != 0) {
            continue;
        }
        CDotArray& v = curve->m_aVertices;
        const INT_PTR n = v.GetSize();
        if (n <= 1) {
            curve->m_bUsed = 1;
            continue;
        }
        CDot* s = v[0];
        CDot* t = v[n - 1];
        if (CDot::IsEqual(s, t) || s->DistanceTo(t) >= tol) {
            continue;
        }
        CDot x;
        if (n > 2 && LineCrossing(v[n - 2], t, v[1], s, x) && x.DistanceTo(t) <= far &&
            x.DistanceTo(s) <= far) {
            t->SetXYZ(x.m_dX, x.m_dY, t->m_dZ);
            s->SetXYZ(x.m_dX, x.m_dY, s->m_dZ);
            ChainChanged(curve);
        }
    }
    for (CCompoundCurve* curve : curves) {
        if (curve->m_bUsed != 0) {
            continue;
        }
        CCompoundCurve::RemoveBacktracks(curve->m_aVertices);
        ChainChanged(curve);
        curve->UpdateDirectionMarks();
        curve->GetBoundingRect(true);
        curve->m_bCCW = curve->IsCounterClockwiseOrOpen() ? 1 : 0;
        curve->TestClosed();
        curve->ApplyStartRule();
        curve->BuildAreaPath();
        curve->m_bSelected = 1;
        result.push_back(curve);
    }
    return result;
}

void ImportCleanup::MergeAndChainLines(std::vector<CLine*>& lines, bool onlyParallel,
                                       const std::function<void(std::vector<CEntity*>)>& addChain) {
    if (lines.empty()) {
        return;
    }
    std::vector<CLine*> work = lines;
    lines.clear();
    for (INT_PTR i = static_cast<INT_PTR>(work.size()) - 1; i >= 0; --i) {
        CLine* a = work[static_cast<size_t>(i)];
        for (INT_PTR j = i - 1; j >= 0; --j) {
            CLine* b = work[static_cast<size_t>(j)];
            bool drop = false;
            if (SameEnds(a, b)) {
                drop = true;
            } else if (a->IsParallel(b) == 0) {
                continue;
            } else if (a->IsPointOn(b->m_pStartDot->m_dX, b->m_pStartDot->m_dY) != 0 &&
                       a->IsPointOn(b->m_pEndDot->m_dX, b->m_pEndDot->m_dY) != 0) {
                CopyPoint(b->m_pStartDot, a->m_pStartDot);
                CopyPoint(b->m_pEndDot, a->m_pEndDot);
                drop = true;
            } else if (b->IsPointOn(a->m_pStartDot->m_dX, a->m_pStartDot->m_dY) != 0 &&
                       b->IsPointOn(a->m_pEndDot->m_dX, a->m_pEndDot->m_dY) != 0) {
                drop = true;
            } else if (Inside(a, b->m_pStartDot) || Inside(a, b->m_pEndDot)) {
                WidenToUnion(b, a);
                drop = true;
            }
            if (drop) {
                // The dropped line is in no other list: it is freed here.
                delete a;
                work.erase(work.begin() + i);
                break;
            }
        }
    }
    if (work.empty()) {
        return;
    }
    std::vector<CEntity*> chain;
    CLine* current = work.front();
    work.erase(work.begin());
    chain.push_back(current);
    bool turned = false;
    while (!work.empty()) {
        const CDot* end = current->m_pEndDot;
        bool joined = false;
        for (auto it = work.begin(); it != work.end(); ++it) {
            CLine* line = *it;
            const bool fits = !onlyParallel || current->IsParallel(line) != 0;
            if (CDot::IsNear(end, line->m_pStartDot)) {
                if (!fits) {
                    continue;
                }
            } else if (CDot::IsNear(end, line->m_pEndDot) && fits) {
                ReverseLine(line);
            } else {
                continue;
            }
            chain.push_back(line);
            current = line;
            work.erase(it);
            joined = true;
            break;
        }
        if (joined) {
            continue;
        }
        if (turned) {
            addChain(std::move(chain));
            chain.clear();
            current = work.front();
            work.erase(work.begin());
            chain.push_back(current);
            turned = false;
        } else {
            for (CEntity* entity : chain) {
                ReverseLine(static_cast<CLine*>(entity));
            }
            std::reverse(chain.begin(), chain.end());
            current = static_cast<CLine*>(chain.back());
            turned = true;
        }
    }
    if (!chain.empty()) {
        addChain(std::move(chain));
    }
}
