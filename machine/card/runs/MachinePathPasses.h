#pragma once
// The path passes that the machine path preparation runs on a job's curves: the tool-path
// builder and the curve passes of the curve and tool-path code. The preparation reaches them only
// through this interface, so a test can record what it was asked and the real passes can be
// wired in one place.
#include <vector>

#include "geometry/math/Point3D.h"
#include "geometry/records/PointSegment.h"

class CCompoundCurve;
class CPolyline;

// What one pass of the tool-path builder is given: the input polylines, the offset, the build
// switches and the depths of the emitted machine points.
struct ToolPathRequest {
    std::vector<CPolyline*> polylines;  // the caller's
    bool offsetSet = false;             // an open polyline gets no offset
    double offset = 0.0;                // mm, positive outwards
    bool singleDepth = true;
    bool closed = true;
    bool contour = false;  // the outer-contour test of the curve (inverted by its switch)
    CPoint3D startPoint;
    bool router = false;
    bool innerContour = false;
    int toolType = 0;
    // The curve's three depths in their order: the total depth (refused above the material),
    // the depth of each pass and the depth of a last pass, taken only with lastDepthOn.
    double depth = 0.0;
    double stepDepth = 0.0;
    double lastDepth = 0.0;
    bool lastDepthOn = false;
};

class CMachinePathPasses {
public:
    virtual ~CMachinePathPasses() = default;

    // Builds the tool path and appends its machine points to points (owned by the list's owner).
    // False, with nothing appended, when the builder refused (a start depth above the material
    // thickness: text 419 in a box titled "error").
    virtual bool BuildToolPath(const ToolPathRequest& request, std::vector<PointSegment*>& points) = 0;
    // The curve's tool path (its machine points) as its block list.
    virtual bool SegmentPass(CCompoundCurve& curve) = 0;
    // The knife's cutting points of the curve for head index head; false when they were not made.
    virtual bool KnifeMachinePoints(CCompoundCurve& curve, int head) = 0;
    // Corner marks of the curve's path.
    virtual void CornerPass(CCompoundCurve& curve) = 0;
    // Speed factors of a machine point list on curved stretches.
    virtual void SpeedPass(CCompoundCurve& curve, std::vector<PointSegment*>& points, double speed,
                           double toolValue) = 0;
    // The kiss-cut pass of one curve of a list; answers the value to carry to the next curve.
    virtual double KissCutPass(CCompoundCurve& curve, double value, double carried, bool first,
                               bool last) = 0;
    // Splits the curve into pieces (the curve's piece list) where an overcut is to be avoided.
    virtual void SplitIntoPieces(CCompoundCurve& curve) = 0;
    // The carpet pass on the curve's machine points.
    virtual void CarpetPass(CCompoundCurve& curve, double toolValue, bool flag) = 0;

protected:
    CMachinePathPasses() = default;
    CMachinePathPasses(const CMachinePathPasses&) = default;
    CMachinePathPasses& operator=(const CMachinePathPasses&) = default;
};

// The passes of the curve and tool-path code: the tool-path builder's contour path, the corner
// marks and the speed factors of the block services, the segment pass's least form (the machine
// points copied into the block list), the knife's machine points of the curve, the split at
// cut-in corners and the carpet corner loops. The kiss-cut pass has no routine of its own: it
// hands the carried value on.
CMachinePathPasses& CurveMachinePathPasses();
