#pragma once
// A smooth free-form curve through the points the operator picks: an interpolating uniform
// cubic B-spline, sampled into a dense point list for drawing and for conversion into
// polylines. Only x and y take part; z of the points it makes is 0.
#include <vector>

#include "geometry/math/Point3D.h"
#include "platform/mfc/Mfc.h"

class CKrvCtrlCurve : public CObject {
    DECLARE_DYNAMIC(CKrvCtrlCurve)

public:
    // The solve works in a fixed work area, which bounds the picked points.
    static constexpr int kMaxPickedPoints = 199;

    std::vector<CPoint3D> m_vecPicked;   // the points the curve passes through, in order
    std::vector<CPoint3D> m_vecCurve;    // the sampled curve, rebuilt by ComputeControlPoints
    std::vector<CPoint3D> m_vecControl;  // the B-spline control points: picked count + 3
    CPoint3D m_ptEdit;                   // the cursor, set by the caller before editing calls
    int m_nSelected = -1;                // the selected picked point, -1 none
    unsigned char m_bClosed = 0;         // first and last picked point equal
    int m_bEditing = 1;                  // cleared by the view before it drops a curve being drawn
    // Kept for the picture window: the curve is selected (drawn dashed), a picked point is dragged.
    bool m_bSelected = false;
    bool m_bDragPoint = false;

    CKrvCtrlCurve() = default;
    ~CKrvCtrlCurve() override;

    // Solves for the control points and resamples the curve; does nothing unless there are
    // 2 to 199 picked points. The sample count of the callers plays no part.
    void ComputeControlPoints(int sampleCount);
    // 1: a picked point within the tolerance of the edit point is selected, or the edit point
    // was inserted on the curve (insert set) and selected; -1: the curve passes near but
    // nothing was inserted (selection cleared); 0: nothing near (selection kept).
    int HitTest(double tolerance, bool insert);
    // Moves the selected picked point (both ends of a closed curve) to the edit point.
    bool MoveSelectedPoint();
    // Removes the selected picked point; on a closed curve an end removes both ends.
    bool DeleteSelectedPoint();
    bool CheckClosed();
    void Translate(double dx, double dy);
    // Appends the curve, control and picked points to the other curve's lists.
    void AppendPointsTo(CKrvCtrlCurve* other) const;
    // Where the sampled curve meets x = value (vertical) or y = value: at most one point per
    // segment, its coordinate set to the value exactly.
    std::vector<CPoint3D> FindAxisCrossings(int value, bool vertical) const;

private:
    // The uniform cubic B-spline point at t on the four control points from index first.
    CPoint3D EvaluateSpan(int first, double t) const;
    // Evaluation steps of the span between two picked points.
    static int SpanSteps(const CPoint3D& a, const CPoint3D& b);
};
