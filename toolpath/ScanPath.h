#pragma once
// A set of scan points with a cached bounding box. The set owns its points.
#include <vector>

#include "geometry/math/Box3D.h"

struct ScanPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float extra[4] = {};  // carried with the point, not read by the set
};

class ScanPath {
public:
    ScanPath() = default;
    // Frees every point, the last first.
    virtual ~ScanPath();
    ScanPath(const ScanPath&) = delete;
    ScanPath& operator=(const ScanPath&) = delete;

    // Stores the box of all points and returns a copy; an empty set returns the stored box unchanged.
    virtual CBox3D GetExtents();
    // The set owns the point from then on.
    void AddPoint(ScanPoint* point);
    void DeletePoints();
    // Empties the set without freeing the points: the caller has taken them over.
    void DetachPoints();

    bool m_bFlag = false;  // read and changed by nothing here
    CBox3D m_box;
    std::vector<ScanPoint*> m_points;
};
