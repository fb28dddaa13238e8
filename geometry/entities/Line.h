#pragma once
// The straight-segment curve entity, with the toolkit the system uses for straight segments.
// Angles it reports are degrees unless named otherwise; Rotate takes radians. Tests and
// intersections work in the x-y plane.
#include "geometry/entities/Entity.h"
#include "geometry/math/Matrix3D.h"

class CArc;
class CEllipse;

class CLine : public CEntity {
    DECLARE_SERIAL(CLine)

public:
    CDotArray m_MarkDots;  // owned; drawn as large points when the line is dashed and selected
    int m_bDashed = 0;
    int m_nTag = 0;  // copied with the line, read by nothing here

    CLine();
    CLine(double x1, double y1, double x2, double y2);
    CLine(CDot* a, CDot* b);
    explicit CLine(CLine* other);
    ~CLine() override;

    // Copies the ends, orientation, used and hidden flags, m_bDashed and m_nTag; not the
    // marker dots, the point list or the extents.
    void CopyFrom(CLine* other);
    void SetPoints(CDot* a, CDot* b);

    double GetLength() const;
    // A new dot (the caller owns it) at distance d from the start towards the end.
    CDot* PointAtDistance(double d) const;
    static double GetPointAngle(const CDot* a, const CDot* b);
    double GetDirectionAngle() const;
    // The same for the segment from one dot to another, without building a line.
    static double GetDirectionAngle(const CDot* from, const CDot* to);
    double GetAngleBetween(CLine* other) const;
    // The angle a-b-c at b, radians in [0, pi].
    static double GetVertexAngle(const CDot* a, const CDot* b, const CDot* c);
    // Foot of the perpendicular from (px, py), clamped to the segment unless unbounded;
    // returns the x-y distance to it.
    double GetPerpendicularFoot(double px, double py, double* fx, double* fy, int unbounded) const;
    // The crossing of the two infinite lines.
    int IntersectLines(CDot* out, CLine* other) const;
    int IsParallel(CLine* other) const;
    int IsPointOnInterior(double x, double y);
    int IsCollinear(double x, double y) const;
    void RotateAbout(double cx, double cy, double angle);
    void Transform(const CMatrix3D& m);
    void RotateZ(double angle);
    // Appends an arrowhead with its tip at the midpoint, pointing from `from` to `to`
    // (the line's ends in travel order when both are null).
    void AddDirectionArrow(CDotArray* chain, double angleDegrees, double size, CDot* from, CDot* to);

    // Intersections of the segments; the output receives (x, y, 0) and may have been
    // written when the result is 0.
    int IntersectLine(CDot* reference, CDot* out, CLine* other) const;
    int IntersectSegmentXY(double x1, double y1, double x2, double y2, CDot* out) const;
    int IntersectEntity(CDot* reference, CDot* out, CEntity* other);
    int IntersectArc(CDot* reference, CDot* out, CArc* arc);
    int IntersectArcAll(CDot* out1, CDot* out2, CArc* arc, int* count);
    int IntersectEllipse(CDot* reference, CDot* out, CEllipse* ellipse);

    void Serialize(CArchive& ar) override;
    CBox3D GetExtents() override;
    void Discretize(double step, CDotArray* chain) override;
    INT_PTR JoinedDotCount(double) const override { return 1; }
    void BuildPointArray() override;
    void Draw(int renderMode) override;
    void DrawRubberBand(int renderMode) override;
    CString GetPromptText() override;
    CString GetPromptTextEx() override;
    void Move(double dx, double dy, double dz) override;
    int IsPointOn(double x, double y) override;
    int Offset(double distance, CDot* sidePoint) override;
    int HitTest(double x, double y, std::intptr_t unused) override;
    int Project(CDot* p, CDot* out) override;
    void CopyMoved(CEntity* target, double dx, double dy, double dz) override;
    void Scale(CDot* about, double factor) override;
    void Rotate(CDot* about, double angle) override;
    void Mirror(CDot* a, CDot* b) override;
    void GetNearestPoint(CDot* p, CDot* out) override;
    int Intersect(CEntity* other, int whichEnd, double* x, double* y) override;
    int IsPrimitiveCurve(std::intptr_t a, std::intptr_t b, std::intptr_t c) override;

private:
    // Segment intersection with the other segment S' -> E'; widenY adds 1e-20 to the y rejection.
    int IntersectSegment(double sx, double sy, double ex, double ey, CDot* out, bool widenY) const;
};
