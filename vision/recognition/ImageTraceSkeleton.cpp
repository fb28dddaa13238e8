// Clean-up of traced centre lines: junction repair, chaining by the end points, and the whole
// skeleton clean-up that ends in the Bezier fitting.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/entities/Line.h"
#include "geometry/math/Dot.h"
#include "vision/recognition/ImageTrace.h"
#include "vision/recognition/PointGrid.h"
#include "vision/recognition/TraceEndPoint.h"

namespace {

// Two ends closer than this belong to one joint.
constexpr double kClusterDistance = 4.0;
// A three-way junction whose main line deviates from straight by more than the lower and less
// than the upper bound (degrees) is a bent one; it is smoothed when both main end edges are
// shorter than kShortEndEdge.
constexpr double kBentMin = 5.0;
constexpr double kBentMax = 40.0;
constexpr double kShortEndEdge = 15.0;
// Vertices closer than this (squared length) to the vertex kept before them are repeats.
constexpr double kDuplicateDistance = 1e-16;

// Drops repeated vertices of every polyline, then deletes the polylines marked for removal,
// walking the list from its end; the others keep their order.
void RemoveRepeatsAndMarked(std::vector<CPolyline*>& polylines) {
    for (auto it = polylines.rbegin(); it != polylines.rend(); ++it) {
        (*it)->RemoveShortEdges(kDuplicateDistance);
        if ((*it)->m_bRemove) {
            delete *it;
            *it = nullptr;
        }
    }
    std::erase(polylines, nullptr);
}

CPoint3D* EndVertex(CPolyline* polyline, bool atStart) {
    return atStart ? polyline->GetFirstVertex() : polyline->GetLastVertex();
}

// The neighbour of the end vertex.
CPoint3D InnerVertex(const CPolyline* polyline, bool atStart) {
    return polyline->GetVertex(atStart ? 1 : -1);
}

double Deviation(double a, double b) {
    return std::fabs(std::fabs(a - b) - 180.0);
}

// Makes the three first ends of a cluster meet: the straightest pair is the main line, closed at
// one point, and the third end (the branch) moves onto the main line and carries the junction mark.
void StraightenJunction(std::vector<CPolyline*>& polylines, const TraceEndPoint& cluster) {
    double cx = 0.0;
    double cy = 0.0;
    for (const CPoint3D& p : cluster.m_vecPoints) {
        cx += p.m_dX;
        cy += p.m_dY;
    }
    cx /= static_cast<double>(cluster.m_vecPoints.size());
    cy /= static_cast<double>(cluster.m_vecPoints.size());
    const CDot centroid(cx, cy, 0.0);

    CPolyline* piece[3];
    bool atStart[3];
    double angle[3];
    for (int k = 0; k < 3; ++k) {
        piece[k] = polylines[static_cast<std::size_t>(cluster.m_vecIndices[static_cast<std::size_t>(k)])];
        atStart[k] = cluster.m_vecAtStart[static_cast<std::size_t>(k)];
        const CPoint3D inner = InnerVertex(piece[k], atStart[k]);
        angle[k] = centroid.GetAngle(inner.m_dX, inner.m_dY, 0);
    }
    const double g0 = Deviation(angle[0], angle[1]);
    const double g1 = Deviation(angle[0], angle[2]);
    const double g2 = Deviation(angle[2], angle[1]);
    int h = 0;
    int l = 1;
    int b = 2;
    double w = g0;
    if (g1 >= g0 && g2 >= g0) {
        // main ends 0 and 1
    } else if (g0 >= g1 && g2 >= g1) {
        l = 2;
        b = 1;
        w = g1;
    } else {
        h = 1;
        l = 2;
        b = 0;
        w = g2;
    }
    CPoint3D* endH = EndVertex(piece[h], atStart[h]);
    CPoint3D* endL = EndVertex(piece[l], atStart[l]);
    CPoint3D* endB = EndVertex(piece[b], atStart[b]);
    const CPoint3D innerH = InnerVertex(piece[h], atStart[h]);
    const CPoint3D innerL = InnerVertex(piece[l], atStart[l]);
    const CPoint3D innerB = InnerVertex(piece[b], atStart[b]);

    CPoint3D mainFrom = innerH;
    CPoint3D mainTo;
    if (w > kBentMin && w < kBentMax && endH->DistanceTo(innerH) < kShortEndEdge &&
        endL->DistanceTo(innerL) < kShortEndEdge) {
        // A bent junction reached by short end edges: the joint moves back to l's inner vertex
        // (L becomes a repeat of it, dropped at the end).
        *endH = innerL;
        *endL = innerL;
        mainTo = innerL;
    } else {
        *endH = *endL;
        mainTo = *endL;
    }
    CLine mainLine(mainFrom.m_dX, mainFrom.m_dY, mainTo.m_dX, mainTo.m_dY);
    CLine branchLine(endB->m_dX, endB->m_dY, innerB.m_dX, innerB.m_dY);
    CDot crossing;
    if (mainLine.IntersectLines(&crossing, &branchLine) != 0 && std::isfinite(crossing.m_dX) &&
        std::isfinite(crossing.m_dY)) {
        endB->SetXYZ(crossing.m_dX, crossing.m_dY, 0.0);
    } else {
        // Parallel or degenerate lines, or a piece without a position: the joint's centre.
        endB->SetXYZ(cx, cy, 0.0);
    }
    endB->m_bFlag = true;
}

}  // namespace

void CImageTrace::RepairJunctions(std::vector<CPolyline*>& polylines) {
    // 1. Every end of every polyline that takes part, from the last polyline to the first.
    std::vector<TraceEndPoint> clusters;
    clusters.reserve(polylines.size() * 2);
    for (int i = static_cast<int>(polylines.size()) - 1; i >= 0; --i) {
        CPolyline* polyline = polylines[static_cast<std::size_t>(i)];
        if (polyline->m_bRemove) {
            continue;
        }
        if (polyline->GetCount() == 0) {
            polyline->m_bRemove = true;  // no ends: nothing of a drawing
            continue;
        }
        clusters.emplace_back(*polyline->GetFirstVertex(), i, true);
        clusters.emplace_back(*polyline->GetLastVertex(), i, false);
    }
    // 2. Ends closer than the cluster distance, directly or through others, form one cluster.
    MergeTraceEndPoints(clusters, kClusterDistance);
    // 3. Free ends and pieces whose two ends meet are not part of a network.
    for (const TraceEndPoint& cluster : clusters) {
        const std::vector<int>& ends = cluster.m_vecIndices;
        if (ends.size() == 1) {
            polylines[static_cast<std::size_t>(ends[0])]->m_bRemove = true;
            continue;
        }
        for (std::size_t k = 0; k < ends.size(); ++k) {
            for (std::size_t m = k + 1; m < ends.size(); ++m) {
                if (ends[k] == ends[m]) {
                    polylines[static_cast<std::size_t>(ends[k])]->m_bRemove = true;
                }
            }
        }
    }
    // 4. The ends of marked polylines leave their clusters; their points stay.
    for (TraceEndPoint& cluster : clusters) {
        for (int k = static_cast<int>(cluster.m_vecIndices.size()) - 1; k >= 0; --k) {
            if (polylines[static_cast<std::size_t>(cluster.m_vecIndices[static_cast<std::size_t>(k)])]
                    ->m_bRemove) {
                cluster.m_vecIndices.erase(cluster.m_vecIndices.begin() + k);
                cluster.m_vecAtStart.erase(cluster.m_vecAtStart.begin() + k);
            }
        }
    }
    // 5. Close the joints.
    for (const TraceEndPoint& cluster : clusters) {
        const std::size_t ends = cluster.m_vecIndices.size();
        if (ends == 2) {
            CPoint3D* first = EndVertex(polylines[static_cast<std::size_t>(cluster.m_vecIndices[0])],
                                        cluster.m_vecAtStart[0]);
            const CPoint3D* second = EndVertex(polylines[static_cast<std::size_t>(cluster.m_vecIndices[1])],
                                               cluster.m_vecAtStart[1]);
            *first = *second;
        } else if (ends >= 3) {
            StraightenJunction(polylines, cluster);
        }
    }
    // 6. Drop the repeats made above and delete the marked polylines.
    RemoveRepeatsAndMarked(polylines);
}

void CImageTrace::ChainPolylines(std::vector<CPolyline*>& polylines, bool junctionStop, double tolerance) {
    if (polylines.size() < 2) {
        return;
    }
    std::vector<CPolyline*> working;
    for (CPolyline* polyline : polylines) {
        polyline->m_bSelected = 0;
        if (polyline->GetCount() >= 2) {
            working.push_back(polyline);
        } else {
            polyline->m_bRemove = true;
        }
    }
    if (!working.empty()) {
        // The ends of the working polylines, found through a grid of the tolerance; a candidate
        // must have an end that touches the chain's last vertex. The working list only loses
        // polylines, so its order is the order of the positions.
        const int count = static_cast<int>(working.size());
        const bool canTouch = tolerance > 0.0;
        PointGrid grid(canTouch ? tolerance : 1.0);
        std::vector<CPoint3D> starts(static_cast<std::size_t>(count));
        std::vector<CPoint3D> ends(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            starts[static_cast<std::size_t>(k)] = *working[static_cast<std::size_t>(k)]->GetFirstVertex();
            ends[static_cast<std::size_t>(k)] = *working[static_cast<std::size_t>(k)]->GetLastVertex();
            grid.Insert(starts[static_cast<std::size_t>(k)], k);
            grid.Insert(ends[static_cast<std::size_t>(k)], k);
        }
        std::vector<char> alive(static_cast<std::size_t>(count), 1);
        int aliveCount = count;
        int firstAlive = 0;
        auto leave = [&](int k) {
            alive[static_cast<std::size_t>(k)] = 0;
            --aliveCount;
            grid.Remove(starts[static_cast<std::size_t>(k)], k);
            grid.Remove(ends[static_cast<std::size_t>(k)], k);
            while (firstAlive < count && !alive[static_cast<std::size_t>(firstAlive)]) {
                ++firstAlive;
            }
        };
        auto touch = [tolerance](const CPoint3D& a, const CPoint3D& b) {
            return a.DistanceTo(b) < tolerance;
        };

        CPolyline* chain = working[0];
        leave(0);
        bool reversed = false;
        std::vector<int> near;
        while (aliveCount > 0) {
            const CPoint3D* last = chain->GetLastVertex();
            int chosen = -1;
            bool flip = false;
            if (canTouch && !(junctionStop && last->m_bFlag)) {
                grid.Query(*last, near);
                std::sort(near.begin(), near.end());
                near.erase(std::unique(near.begin(), near.end()), near.end());
                for (int k : near) {
                    if (!alive[static_cast<std::size_t>(k)]) {
                        continue;
                    }
                    CPolyline* candidate = working[static_cast<std::size_t>(k)];
                    const CPoint3D* s = candidate->GetFirstVertex();
                    const CPoint3D* e = candidate->GetLastVertex();
                    if (touch(*s, *e)) {
                        continue;  // a closed or very short piece is never absorbed
                    }
                    if (touch(*last, *s) && !(junctionStop && s->m_bFlag)) {
                        chosen = k;
                        break;
                    }
                    if (touch(*last, *e) && !(junctionStop && e->m_bFlag)) {
                        chosen = k;
                        flip = true;
                        break;
                    }
                }
            }
            if (chosen >= 0) {
                CPolyline* absorbed = working[static_cast<std::size_t>(chosen)];
                absorbed->m_bRemove = true;
                if (flip) {
                    absorbed->Reverse();
                }
                for (int v = 0; v < absorbed->GetCount(); ++v) {
                    chain->AddVertex(absorbed->GetVertex(v));
                }
                leave(chosen);
            } else if (!reversed) {
                chain->Reverse();
                reversed = true;
            } else {
                chain = working[static_cast<std::size_t>(firstAlive)];
                leave(firstAlive);
                reversed = false;
            }
        }
    }
    RemoveRepeatsAndMarked(polylines);
}

void CImageTrace::OptimizeSkeletonCurves(int) {
    if (m_vecPolylines.empty()) {
        return;
    }
    RepairJunctions(m_vecPolylines);
    ChainPolylines(m_vecPolylines, true, 0.01);
    std::vector<CPolyline*> working;
    for (auto it = m_vecPolylines.rbegin(); it != m_vecPolylines.rend(); ++it) {
        if ((*it)->GetCount() < 2) {
            delete *it;
        } else {
            working.push_back(*it);
        }
    }
    m_vecPolylines.clear();
    FitBezierCurves(working, true);
    m_vecPolylines.clear();
    m_vecPolylines.insert(m_vecPolylines.end(), working.begin(), working.end());
}
