#include "vision/recognition/TraceEndPoint.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>

#include "vision/recognition/PointGrid.h"

TraceEndPoint::TraceEndPoint(const CPoint3D& point, int polylineIndex, bool atStart)
    : m_vecPoints{CPoint3D(point.m_dX, point.m_dY, 0.0)},
      m_vecIndices{polylineIndex},
      m_vecAtStart{atStart} {}

void TraceEndPoint::Append(const TraceEndPoint& other) {
    m_vecPoints.insert(m_vecPoints.end(), other.m_vecPoints.begin(), other.m_vecPoints.end());
    m_vecIndices.insert(m_vecIndices.end(), other.m_vecIndices.begin(), other.m_vecIndices.end());
    m_vecAtStart.insert(m_vecAtStart.end(), other.m_vecAtStart.begin(), other.m_vecAtStart.end());
}

void MergeTraceEndPoints(std::vector<TraceEndPoint>& clusters, double distance) {
    const int count = static_cast<int>(clusters.size());
    if (count < 2 || !(distance > 0.0)) {
        return;
    }
    // The scan merges into one cluster at a time, so every cluster after it still holds the one
    // end it started with; those are the grid's entries, removed as they are absorbed.
    for (const TraceEndPoint& cluster : clusters) {
        assert(cluster.m_vecPoints.size() == 1 && "TraceEndPoint.cpp: the merge starts from single ends");
        (void)cluster;
    }
    PointGrid grid(distance);
    for (int k = 0; k < count; ++k) {
        grid.Insert(clusters[static_cast<std::size_t>(k)].m_vecPoints.front(), k);
    }
    std::vector<char> absorbed(static_cast<std::size_t>(count), 0);
    std::vector<int> order;  // the clusters that stay, in list order
    std::vector<int> members;
    std::vector<int> near;
    for (int i = 0; i < count; ++i) {
        if (absorbed[static_cast<std::size_t>(i)]) {
            continue;
        }
        order.push_back(i);
        grid.Remove(clusters[static_cast<std::size_t>(i)].m_vecPoints.front(), i);
        members.assign(1, i);
        // A pass of the scan walks the remaining clusters in list order and takes each one that
        // lies near a point the cluster holds when it is reached. So within a pass the candidates
        // are taken by increasing position; a point taken in the pass makes the later remaining
        // clusters near it candidates of this pass and the earlier ones candidates of the next.
        std::priority_queue<int, std::vector<int>, std::greater<int>> pass;
        std::vector<int> nextPass;
        auto offerNeighbours = [&](int member, bool inPass) {
            const CPoint3D& p = clusters[static_cast<std::size_t>(member)].m_vecPoints.front();
            grid.Query(p, near);
            for (int k : near) {
                if (absorbed[static_cast<std::size_t>(k)] ||
                    !(p.DistanceTo(clusters[static_cast<std::size_t>(k)].m_vecPoints.front()) < distance)) {
                    continue;
                }
                if (inPass && k > member) {
                    pass.push(k);
                } else {
                    nextPass.push_back(k);
                }
            }
        };
        offerNeighbours(i, false);
        while (!nextPass.empty()) {
            for (int k : nextPass) {
                pass.push(k);
            }
            nextPass.clear();
            while (!pass.empty()) {
                const int k = pass.top();
                pass.pop();
                if (absorbed[static_cast<std::size_t>(k)]) {
                    continue;
                }
                absorbed[static_cast<std::size_t>(k)] = 1;
                grid.Remove(clusters[static_cast<std::size_t>(k)].m_vecPoints.front(), k);
                members.push_back(k);
                offerNeighbours(k, true);
            }
        }
        TraceEndPoint& target = clusters[static_cast<std::size_t>(i)];
        for (std::size_t m = 1; m < members.size(); ++m) {
            target.Append(clusters[static_cast<std::size_t>(members[m])]);
        }
    }
    std::vector<TraceEndPoint> merged;
    merged.reserve(order.size());
    for (int k : order) {
        merged.push_back(std::move(clusters[static_cast<std::size_t>(k)]));
    }
    clusters = std::move(merged);
}
