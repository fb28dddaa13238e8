#pragma once
// The circular-arc curve entity: a centre, a radius, start and end angles in degrees
// counter-clockwise from +x, and a direction. The arc lies in the x-y plane of its centre.
#include "geometry/entities/Entity.h"

class CLine;
class CEllipse;

class CArc : public CEntity {
    DECLARE_SERIAL(CArc)

public:
    double m_dRadius = 0.0;
    double m_dStartAngle = 0.0;
    double m_dEndAngle = 360.0;
    int m_bFullCircle = 0;
    int m_bClockwise = 0;
    CDot* m_pCenter = nullptr;  // owned
    CDot* m_pMidDot = nullptr;  // owned

    CArc();
    CArc(double cx, double cy, double cz, double radius, double startAngle, double endAngle);
    CArc(const CArc& other);
    CArc& operator=(const CArc&) = delete;
    ~CArc() override;

    void CopyFrom(const CArc* other);

    // Setters: 1 on success, 0 for degenerate input (the arc is then not usable).
    int SetBy3Points(CDot* p1, CDot* p2, CDot* p3, int fullCircle);
    // Radius start-centre; the end is pulled onto the circle along its ray.
    int SetByStartCenterEnd(CDot* start, CDot* centre, CDot* end, int clockwise);
    int SetByStartCenterEnd(CDot* start, CDot* centre, CDot* end);
    // The arc of at most half a turn; a negative radius means clockwise.
    int SetByEndsRadius(CDot* start, CDot* end, double radius);
    int SetByEndsRadiusDir(CDot* start, CDot* end, double radius, int clockwise);
    int SetByCenterRadiusAngles(CDot* centre, double radius, double startAngle, double endAngle);
    // A negative sweep (degrees) means clockwise.
    int SetByStartCenterSweep(CDot* start, CDot* centre, double sweep);
    int SetCircleThroughPoint(CDot* point, CDot* centre);
    int SetCircle(CDot* centre, double radius);

    int IsFullCircleSpan() const;
    int IsEqual(const CArc* other) const;
    int IsSameCircle(const CArc* other) const;
    void CalcMidDot();
    void CalcAnglesFromDots();
    // A point of the arc whose tangent passes through the outside point.
    int TangentPoint(CDot* outside, CDot* inOut);

    int IntersectEntity(CDot* reference, CDot* out, CEntity* other);
    int IntersectArc(CDot* reference, CDot* out, CArc* other);
    int IntersectEllipse(CDot* reference, CDot* out, CEllipse* ellipse);
    // IsPointOn for computed intersections: within 1e-9 x max(1, R) of the radius, and on the sweep.
    int IsIntersectionOn(double x, double y);

    void Serialize(CArchive& ar) override;
    CDot* GetStartDot() override;
    CDot* GetEndDot() override;
    CBox3D GetExtents() override;
    void Discretize(double step, CDotArray* chain) override;
    INT_PTR JoinedDotCount(double step) const override;
    void BuildPointArray() override;
    void Draw(int renderMode) override;
    void DrawRubberBand(int renderMode) override;
    void Move(double dx, double dy, double dz) override;
    int IsPointOn(double x, double y) override;
    int Offset(double distance, CDot* sidePoint) override;
    int HitTest(double x, double y, std::intptr_t unused) override;
    int Project(CDot* p, CDot* inOut) override;
    void CopyMoved(CEntity* target, double dx, double dy, double dz) override;
    void Scale(CDot* about, double factor) override;
    void Rotate(CDot* about, double angle) override;
    void Mirror(CDot* a, CDot* b) override;
    void GetNearestPoint(CDot* p, CDot* out) override;
    int Intersect(CEntity* other, int whichEnd, double* x, double* y) override;
    int IsPrimitiveCurve(std::intptr_t a, std::intptr_t b, std::intptr_t c) override;

private:
    // The end angle of the run from the start angle in the arc's own direction, and the number of
    // chords Discretize splits it into with this step.
    int ChordCount(double step, double& end) const;
    // The point at an angle in degrees, with the centre's z.
    void PointAtAngle(double degrees, CDot* out) const;
    void SetFullCircleFromAngles();
    // Start and end angle of the counter-clockwise sweep that BuildPointArray and the rubber
    // band use.
    void DrawRange(double* a, double* b) const;
    // On the sweep between the angles, given that the point lies on the circle.
    bool IsAngleOnSweep(double x, double y) const;
    // The two points where the line through the centre and (px, py) crosses the circle; false
    // when the point coincides with the centre.
    bool RadialCandidates(double px, double py, CDot* first, CDot* second) const;
};
