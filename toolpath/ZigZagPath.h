#pragma once
// Chains parallel scan lines into zig-zag tool paths: the tool runs along one line, steps over to the
// next and runs back along it. Exported from the program under these names; nothing inside calls it.
#include <vector>

#include "geometry/entities/Line.h"
#include "geometry/math/Point3D.h"

// One point of a path. A plain record: copies take every field.
struct ZigzagPoint {
    CPoint3D point;
    // Carried along by copies; neither set nor read by the path builder.
    double param1 = 0.0;
    double param2 = 0.0;
    // True on the first of a scan line's two points, where the run along the line begins.
    bool lineStart = false;
    bool flag = false;  // carried along like the two values above
};

using ZigzagPath = std::vector<ZigzagPoint*>;

// The scan lines are taken in the order in which they lie side by side. CLine owns its dots and is not
// copyable here, so the members take the lines by reference; they read the lines' ends and change
// nothing else.
//
// Ownership: m_tmpPath and m_paths own their points; m_finePaths points at points of m_paths. The
// destructor frees the vectors only: the owner calls clear_tmppath and releaseMem before. A copy
// shares the points with its source, and only one of them may free them.
class CZigZagPath {
public:
    ZigzagPath m_tmpPath;
    std::vector<ZigzagPath> m_paths;
    std::vector<ZigzagPath> m_finePaths;

    void push_up_Point(ZigzagPoint* point);
    // The points belong to m_paths from then on.
    void push_up_Path(ZigzagPath path);
    void clear_tmppath();
    void releaseMem();

    // Frees what out holds, then appends two new points per line for the start corner (0 to 3): the
    // begin of the line's run (lineStart true) and its end. Corner 0 runs line 0 start to end first,
    // 1 line 0 end to start, 2 the last line start to end, 3 the last line end to start; every
    // further line runs the other way from the one before.
    void GntZigzagFRomlines(ZigzagPath& out, std::vector<CLine>& lines, int corner);
    // Where the chain of that corner ends; a default point for no lines or another corner.
    CPoint3D GetZigzagEndPoint(std::vector<CLine>& lines, int corner);
    // The start corner whose first point is nearest to the position (the first of equals), with its
    // distance in len; 4 with len unchanged when no distance compares or there are no lines.
    int FindShortestLen(CPoint3D position, std::vector<CLine>& lines, double& len);
    // Appends the paths of m_paths to m_finePaths, joining each path to the one before when it
    // begins no further than one spacing across the lines and runs back the other way. Lines are
    // taken along x, spacing apart in y. Does nothing unless every path has two points or more.
    void FineProcessingPath(double spacing);
};
