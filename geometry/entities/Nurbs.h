#pragma once
// The free-form curve entity: a cubic NURBS of control points, a clamped knot vector and
// weights. Its drawn point list samples the non-rational curve in the plane; Discretize samples
// the rational curve in space. Move and Scale are supported; Rotate, Mirror, the picking tests,
// the nearest point and the intersection are not.
#include "geometry/entities/Entity.h"

class CNurbs : public CEntity {
    DECLARE_SERIAL(CNurbs)

public:
    int m_iDegree = 3;
    int m_bClosed = 0;                // recomputed by TestClosed on every Discretize
    CDot* m_pStartTangent = nullptr;  // not owned; nothing sets it
    CDot* m_pEndTangent = nullptr;    // not owned; nothing sets it
    int m_iEndCondition = 0;          // 1 when the end tangents are given
    CDotArray FitDotArray;            // points the curve passes through, owned
    CDotArray ControlDotArray;        // owned
    CArray<double, const double&> KnotArray;
    CArray<double, double> WeightArray;  // one per control point

    CNurbs();
    // A default curve whose start and end dots are copies of the source's.
    explicit CNurbs(CEntity* source);
    ~CNurbs() override;

    // Appends copies of the source's control points and its knots, then copies orientation,
    // closed flag, degree, used flag and hidden flag. Fit points and weights are not copied.
    void CopyFrom(CNurbs* source);

    // Rational samples in space about step apart, from a copy of the first control point to a
    // copy of the last; nothing while the drawn point list is empty. Fills an empty weight list
    // with ones.
    void SampleCurve(CDotArray* list, double step);
    // The same with every knot span divided into (span width / step) parts, without the point
    // list test.
    void SampleCurveBySpan(CDotArray* list, double step);
    // N(j, p) at u by the Cox-de Boor recursion, 0 over knots outside the knot vector.
    double BasisFunction(int j, int p, double u);
    // Closed when the point list holds more than two points and its ends are within 0.001.
    int TestClosed();
    // Planar samples of the non-rational curve (z = 0), spaced by step along the curve.
    void BuildCurvePoints(CDotArray* list, double step);
    // For a closed curve: solves the periodic cubic system through the fit points, with the
    // chord lengths of the closed fit polygon as knot differences, and appends the control
    // points, wrapped around (last, all, first two), to ControlDotArray. 0 for an open curve or
    // a degenerate one.
    int InterpolateControlPoints();
    // For an open curve: clamped knots from the chord lengths between the fit points.
    int ComputeKnots();

    void Serialize(CArchive& ar) override;
    // The first (last) point of the point list, copied into the start (end) dot.
    CDot* GetStartDot() override;
    CDot* GetEndDot() override;
    void Discretize(double step, CDotArray* chain) override;
    void BuildPointArray() override;
    void Draw(int renderMode) override;
    // Moves the control points, the box and the point list; not the fit points or the ends.
    void Move(double dx, double dy, double dz) override;
    // Scales fit points, control points and the ends in x-y, then builds the point list when
    // it is empty.
    void Scale(CDot* centre, double factor) override;

private:
    void SampleSpans(CDotArray* list, double step, int extraParts);
    // The knots and control points make a clamped curve that BuildCurvePoints can evaluate.
    bool CanEvaluate() const;
};
