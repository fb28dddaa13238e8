#include "toolpath/ToolPathSet.h"

#include <algorithm>
#include <set>

#include "geometry/polyline/Polyline.h"
#include "toolpath/ToolPathSupport.h"

using toolpath_detail::CopyPolyline;
using toolpath_detail::DeletePolylines;

namespace {

// Douglas-Peucker tolerance of the collected infill paths (mm).
constexpr double kInfillSimplifyTolerance = 0.02;
constexpr int kSimplifyDouglasPeucker = 6;

// The rings and fill lines are the objects the paths hold: once the paths are deleted the two
// lists must not point at them any more.
void ForgetDeleted(ToolPathSet& set, const std::set<CPolyline*>& deleted) {
    const auto gone = [&deleted](CPolyline* p) { return deleted.count(p) != 0; };
    set.rings.erase(std::remove_if(set.rings.begin(), set.rings.end(), gone), set.rings.end());
    set.fillLines.erase(std::remove_if(set.fillLines.begin(), set.fillLines.end(), gone),
                        set.fillLines.end());
}

void DeletePathLists(ToolPathSet& set) {
    std::set<CPolyline*> deleted(set.paths.begin(), set.paths.end());
    deleted.insert(set.pathCopies.begin(), set.pathCopies.end());
    DeletePolylines(set.paths);
    DeletePolylines(set.pathCopies);
    deleted.erase(nullptr);
    ForgetDeleted(set, deleted);
}

}  // namespace

ToolPathSet::~ToolPathSet() {
    // Rings and fill lines may also be held by the paths, and the contours by nothing else:
    // every object is deleted once.
    std::set<CPolyline*> owned;
    for (const std::vector<CPolyline*>* list :
         {&roughContours, &contours, &pathCopies, &paths, &rings, &fillLines}) {
        owned.insert(list->begin(), list->end());
    }
    for (const std::vector<CPolyline*>& ringSet : ringSets) {
        owned.insert(ringSet.begin(), ringSet.end());
    }
    owned.erase(nullptr);
    for (CPolyline* polyline : owned) {
        delete polyline;
    }
}

void SetBoundaries(ToolPathSet& set, const std::vector<CPolyline*>& list) {
    for (CPolyline*& polyline : set.boundaries) {
        delete polyline;
        polyline = nullptr;
    }
    set.boundaries.insert(set.boundaries.end(), list.begin(), list.end());
}

void ClearPaths(ToolPathSet& set) {
    DeletePathLists(set);
}

void CollectInfillPaths(ToolPathSet& set, bool ringsFirst) {
    DeletePathLists(set);
    for (CPolyline* ring : set.rings) {
        ring->Simplify(kSimplifyDouglasPeucker, 1, kInfillSimplifyTolerance, 0.0);
    }
    const auto collect = [&set](const std::vector<CPolyline*>& list) {
        for (CPolyline* polyline : list) {
            set.paths.push_back(polyline);
            set.pathCopies.push_back(CopyPolyline(*polyline));
        }
    };
    if (ringsFirst) {
        collect(set.rings);
        collect(set.fillLines);
    } else {
        collect(set.fillLines);
        collect(set.rings);
    }
}

void ReverseInfillPaths(ToolPathSet& set) {
    for (CPolyline* ring : set.rings) {
        ring->Reverse();
    }
    for (CPolyline* line : set.fillLines) {
        line->Reverse();
    }
}

PointSegment* MakeLinearBlock(ToolPathSet& set, const CPoint3D& point, bool rapid, bool finalPass) {
    auto* block = new PointSegment(point, 1);
    block->SetArc(false);
    block->SetMetric(true);
    block->SetZOnly(point.m_dX == set.lastPoint.m_dX && point.m_dY == set.lastPoint.m_dY &&
                    point.m_dZ != set.lastPoint.m_dZ);
    block->SetRapid(rapid);
    block->SetAbsolute(true);
    block->SetFeed(0.0);
    block->SetSpindleSpeed(0.0);
    block->SetAuxFlag(finalPass);
    set.lastPoint = point;
    return block;
}
