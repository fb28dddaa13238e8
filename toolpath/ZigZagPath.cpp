/*
 * Turns scan lines into chains of two points per line, flipping direction from line to line, and
 * joins finished chains that continue each other. FindShortestLen picks a corner,
 * GntZigzagFRomlines builds the chain from it and GetZigzagEndPoint tells where that chain ends
 * without building it. All three must agree on the corner numbering. Joined chains borrow the
 * points of m_paths, so they are usable until releaseMem.
 */
#include "toolpath/ZigZagPath.h"

#include <cmath>
#include <cstddef>

namespace {

CPoint3D PointOf(CDot* dot) {
    return CPoint3D(dot->GetX(), dot->GetY(), dot->GetZ());
}

struct CornerWalk {
    bool backwards = false;      // visit the last line first
    bool firstReversed = false;  // the first visited line runs end to start
};

// Corner 3, for example, gives backwards and firstReversed both true. The 4 that FindShortestLen
// returns for no result is refused here.
bool WalkOf(int corner, CornerWalk& walk) {
    if (corner < 0 || corner > 3)
        return false;
    walk.backwards = corner >= 2;
    walk.firstReversed = corner == 1 || corner == 3;
    return true;
}

}  // namespace

void CZigZagPath::push_up_Point(ZigzagPoint* point) {
    m_tmpPath.push_back(point);
}

void CZigZagPath::push_up_Path(ZigzagPath path) {
    m_paths.push_back(std::move(path));
}

void CZigZagPath::clear_tmppath() {
    for (ZigzagPoint* point : m_tmpPath)
        delete point;
    m_tmpPath.clear();
}

void CZigZagPath::releaseMem() {
    for (ZigzagPath& path : m_paths) {
        for (ZigzagPoint* point : path)
            delete point;
        path.clear();
    }
    m_paths.clear();
    // These pointers refer to points deleted above, so the lists are emptied without deleting
    // again.
    for (ZigzagPath& path : m_finePaths)
        path.clear();
    m_finePaths.clear();
}

void CZigZagPath::GntZigzagFRomlines(ZigzagPath& out, std::vector<CLine>& lines, int corner) {
    for (ZigzagPoint* point : out)
        delete point;
    out.clear();
    CornerWalk walk;
    if (!WalkOf(corner, walk))
        return;
    const size_t n = lines.size();
    for (size_t step = 0; step < n; ++step) {
        CLine& line = lines[walk.backwards ? n - 1 - step : step];
        const bool reversed = walk.firstReversed != (step % 2 == 1);
        CDot* begin = reversed ? line.GetEndDot() : line.GetStartDot();
        CDot* end = reversed ? line.GetStartDot() : line.GetEndDot();
        ZigzagPoint* first = new ZigzagPoint;
        first->point = PointOf(begin);
        first->lineStart = true;
        out.push_back(first);
        ZigzagPoint* second = new ZigzagPoint;
        second->point = PointOf(end);
        second->lineStart = false;
        out.push_back(second);
    }
}

CPoint3D CZigZagPath::GetZigzagEndPoint(std::vector<CLine>& lines, int corner) {
    CornerWalk walk;
    if (lines.empty() || !WalkOf(corner, walk))
        return CPoint3D();
    const size_t n = lines.size();
    CLine& last = walk.backwards ? lines.front() : lines.back();
    // The last visited line runs like the first when the count is odd, the other way when even.
    const bool reversed = walk.firstReversed != (n % 2 == 0);
    return PointOf(reversed ? last.GetStartDot() : last.GetEndDot());
}

int CZigZagPath::FindShortestLen(CPoint3D position, std::vector<CLine>& lines, double& len) {
    if (lines.empty())
        return 4;
    const double x = position.m_dX;
    const double y = position.m_dY;
    const double z = position.m_dZ;
    // The first points of corners 0 to 3.
    const double d[4] = {
        lines.front().GetStartDot()->DistanceTo(x, y, z), lines.front().GetEndDot()->DistanceTo(x, y, z),
        lines.back().GetStartDot()->DistanceTo(x, y, z), lines.back().GetEndDot()->DistanceTo(x, y, z)};
    for (int corner = 0; corner < 4; ++corner) {
        // Using <= lets the lowest corner win a tie. One NaN distance fails every corner, because
        // each is compared with it or is it.
        bool nearest = true;
        for (int other = 0; other < 4 && nearest; ++other)
            nearest = other == corner || d[corner] <= d[other];
        if (nearest) {
            len = d[corner];
            return corner;
        }
    }
    return 4;
}

void CZigZagPath::FineProcessingPath(double spacing) {
    if (m_paths.empty())
        return;
    // All paths are checked before anything is appended, because the joining below reads two
    // points at each end.
    for (const ZigzagPath& path : m_paths) {
        if (path.size() < 2)
            return;
    }
    m_finePaths.push_back(m_paths.front());
    for (size_t i = 1; i < m_paths.size(); ++i) {
        const ZigzagPath& next = m_paths[i];
        // Fetched anew each round, since push_back may move the lists; it is the joined chain so
        // far, not simply path i - 1.
        ZigzagPath& last = m_finePaths.back();
        const ZigzagPoint beforepts = *last[last.size() - 2];
        const ZigzagPoint pts = *last.back();
        const ZigzagPoint pte = *next[0];
        const ZigzagPoint afterpte = *next[1];
        // The next path starts on the neighbouring line and its first run goes back the other way.
        const bool neighbouring = std::fabs(pte.point.m_dY - pts.point.m_dY) - spacing < 0.000001;
        // A run from x 0 to 10 followed by one from 10 to 0 gives 10 * 10 > 0 and joins; a second
        // run from 0 to 10 gives 10 * -10 and starts a new chain. A run with no extent in x gives
        // 0 and is not joined.
        const bool alternates =
            (pts.point.m_dX - beforepts.point.m_dX) * (pte.point.m_dX - afterpte.point.m_dX) > 0;
        if (neighbouring && alternates)
            last.insert(last.end(), next.begin(), next.end());
        else
            m_finePaths.push_back(next);
    }
}
