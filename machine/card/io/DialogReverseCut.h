#pragma once
// The edge finding with the distance sensor of head 4: the corner of a sheet that was turned over
// for reverse-side cutting (and the re-registration of the job onto it, undone after the run), the
// corner of the corner calibration, and the edge points of discs, ellipses, rings and polygons
// lying on the table.
//
// The class keeps its dialog name, but it was never a window the operator sees: the card code
// creates it for one probe, one re-registration or one restore and destroys it afterwards. So it
// is a plain object here, without a dialog template or buttons, and it is handed the card it
// probes with instead of a parent window.
#include <memory>
#include <optional>
#include <vector>

#include "geometry/math/Dot.h"
#include "geometry/math/Point3D.h"

class CNewMotionCard;
class CPointMeasure;

class CDialogReverseCut {
public:
    explicit CDialogReverseCut(CNewMotionCard& card);
    ~CDialogReverseCut();
    CDialogReverseCut(const CDialogReverseCut&) = delete;
    CDialogReverseCut& operator=(const CDialogReverseCut&) = delete;

    // --- Sheet corner location and job re-registration -------------------------------------
    // Finds the sheet's corner from two points of its lower edge and one of its left edge, probed
    // on arcs about where the head stands. start is the corner as the job assumes it; width the
    // sheet's width (at least 40 mm). Mode 1 stores the corner (GetLocatedPoint) and leaves the
    // job alone; any other mode moves the current curve group of the document onto the measured
    // corner (RestoreJob undoes it). False after a message when an axis is not homed, the width
    // is too small or an edge is not found (the head then returns to where it started).
    bool LocateSheetCorner(double width, const CPoint3D& start, int mode);
    CPoint3D GetLocatedPoint() const { return m_ptLocated; }
    // Puts back the vertex positions that the re-registration saved; false, changing nothing,
    // when there was none or the document has no current curve group.
    bool RestoreJob();
    // The transform from the nominal to the measured point list; false with fewer than two pairs
    // or when the points do not determine one.
    bool BuildTransform();
    // Maps the dot's x and y through the transform; nothing without one.
    void TransformDot(CDot& dot) const;
    // The corner: the foot of the perpendicular from the side point b onto the line through the
    // edge points e and d; none when e and d coincide.
    static std::optional<CPoint3D> CornerFromEdges(const CPoint3D& e, const CPoint3D& d, const CPoint3D& b);
    // The crossing of the line through p1, p2 with the line through p3, p4; none when they are
    // parallel or the same line.
    static std::optional<CPoint3D> IntersectEdgeLines(const CPoint3D& p1, const CPoint3D& p2,
                                                      const CPoint3D& p3, const CPoint3D& p4);
    // The near and far probe distances along the lower edge for a sheet of the width.
    static void ProbeDistances(double width, double& nearDistance, double& farDistance);

    // --- Shape edge probing ------------------------------------------------------------------
    // Each starts at start (inside the shape, or inside the hole of a ring) and tells in
    // materialSide whether the sensor read material past the first edge it crossed. False after
    // "Fail！" when a probe finds no edge; the head then returns to where that probe started.
    // Three edge points on +x, -x, +y from the start.
    bool ProbeCircle(const CPoint3D& start, bool& materialSide);
    // Five edge points on +x, -x, +y, -y and the diagonal toward start + (800, 800).
    bool ProbeEllipse(const CPoint3D& start, bool& materialSide);
    // The inner and outer edge on +x, -x and +y; materialSide is always true.
    bool ProbeRing(const CPoint3D& start, bool& materialSide);
    // Walks around the polygon (kept on the left) and gives its corners counter-clockwise, the
    // first between the side below the start and the side after it. A walk that finds more than
    // kMaxPolygonSides sides without coming back to the first one fails with "Fail！".
    bool TracePolygon(const CPoint3D& start, bool& materialSide);
    static constexpr int kMaxPolygonSides = 64;

    // Results of the shape probes, each written only when its probe succeeded (the polygon's
    // list is emptied when a trace starts).
    CPoint3D m_ptCircle[3];
    CPoint3D m_ptEllipse[5];
    std::vector<CPoint3D> m_vecPolygon;
    CPoint3D m_ptRingInner[3];
    CPoint3D m_ptRingOuter[3];
    // The nominal-to-measured transform of the last re-registration; null until then.
    std::unique_ptr<CPointMeasure> m_pTransform;
    // The corner and a second point of the lower edge, as the job assumes them and as measured
    // (owned dots).
    CDotArray m_vecNominal;
    CDotArray m_vecMeasured;
    // The sensor's reading where the last location started, mm.
    double m_dSensorBase = 0.0;
    // The corner found by the last location in mode 1.
    CPoint3D m_ptLocated;

private:
    // A failed probe: the box (owner-less, OK only), then the head back to the point.
    bool Fail(const char* text, const CPoint3D& back);
    void MoveHead(const CPoint3D& point);
    // A straight probe of the distance sensor from start toward target.
    bool ProbeLine(const CPoint3D& start, const CPoint3D& target, CPoint3D& edge, bool& materialSide);
    // The target from d along the unit direction by the length, pulled back onto the table.
    CPoint3D TargetOnTable(const CPoint3D& d, const CPoint3D& direction, double length) const;
    // Moves the vertices of the current curve group: each saved, then mapped (restore: each put
    // back), the boxes and direction marks rebuilt, and the view shifted so the job stays where
    // it was on the screen. False without a document or a current group.
    bool MoveJobVertices(bool restore);

    CNewMotionCard& m_card;
};
