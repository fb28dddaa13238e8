#pragma once
// The collision-avoiding move of dragged curves. With the collision check on, a diagonal drag is
// pushed along its direction to the first table edge, and the move stops one gap short of the
// first other curve in its way; the move is one undoable command. The document owns one; its move
// commands fill the two lists when a drag starts, and the drag's end hands over the displacement:
// SetObstacles, SetMovingCurves, then SetDelta, ExtendToTableEdge and Execute (0).
//
// It lives with the document, not with the devices, because it runs the document's undo commands
// and shifts its selection box. User-interface thread only.
#include <vector>

#include "geometry/curve/CurveGroup.h"

class CCompoundCurve;
class CRuviRIDoc;

class CCollisionMove {
public:
    // The document must outlive the object; null makes Execute a no-op apart from emptying the lists.
    explicit CCollisionMove(CRuviRIDoc* doc) : m_pDoc(doc) {}

    // Copies the list and takes the gap from the machine parameters, raised to 1.0 mm when smaller.
    void SetObstacles(const CCompoundCurveArray& curves);
    // Copies the list; returns the number of moving curves.
    int SetMovingCurves(const CCompoundCurveArray& curves);
    void SetDelta(double dx, double dy);
    // With the collision check on and both components non-zero: the displacement along the same
    // direction that brings the moving curves' box to the first table edge it meets. A box already
    // at or beyond that edge keeps the drag's own displacement.
    void ExtendToTableEdge();
    // Mode 0 shortens the move at the first contact, mode 1 cancels it when any moved curve would
    // overlap an obstacle; then records and performs the move as one undoable command, shifts the
    // document's selection box by it and empties both lists.
    void Execute(int mode);
    void Clear();

    // Not owned; the document owns the curves.
    CCompoundCurveArray m_arrObstacles;
    CCompoundCurveArray m_arrMovingCurves;
    double m_dDeltaX = 0.0;
    double m_dDeltaY = 0.0;
    double m_dGap = 1.0;  // mm, at least 1.0

private:
    void LimitByCollision();
    void LimitBySlide(const std::vector<CCompoundCurve*>& hits, const std::vector<CCompoundCurve*>& overlaps);
    bool AnyOverlapAfterMove();

    CRuviRIDoc* m_pDoc;
};
