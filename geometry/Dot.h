#pragma once
// The serialisable point object of the curve entities, and the small planar toolkit they
// share. Dots live on the heap, held in typed pointer arrays whose holder owns them.
#include "platform/mfc/Mfc.h"

class CDot : public CObject {
    DECLARE_SERIAL(CDot)

public:
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;
    // The point shifted by the opposite tool offset, for heads set up to cut on it.
    double m_dX2 = 0.0;
    double m_dY2 = 0.0;
    // Entity type code of the entity whose end this dot stands for: +code start, -code end.
    int m_nOwnerKind = 0;
    int m_nOwnerIndex = 0;  // index of that entity in the document's array of its kind
    int m_nFlag = 0;
    // Beside the other integers, so that a dot takes 120 bytes and with the allocator's header one
    // 128-byte block; a drawing holds millions of dots.
    int m_nAttr = 0;
    double m_dBulge = 0.0;  // lightweight polyline vertex: 0 for a straight segment
    double m_dAttr = 0.0;
    CObject* m_pOwner = nullptr;  // the object whose marker list holds the dot; not owned
    int m_nOwnerSlot = 0;         // the dot's index in that list
    double m_dValue = 0.0;

    CDot() = default;
    CDot(double x, double y, double z);
    // Every field at its default, then CopyFrom(other).
    CDot(const CDot& other);

    // Copies x, y, z, the second x, y, m_dValue, m_nFlag, m_nAttr and m_dAttr, and clears
    // m_pOwner; the owner record, the bulge and the slot stay.
    void CopyFrom(const CDot* other);
    // Keeps what the copy constructor copies and resets the rest, as if the dot were made anew as a
    // copy of itself.
    void ResetToCopy();
    // Sets the coordinates and clears m_dValue, m_nAttr, m_dAttr and m_pOwner.
    CDot* SetXYZ(double x, double y, double z);

    double GetX() const { return m_dX; }
    double GetY() const { return m_dY; }
    double GetZ() const { return m_dZ; }
    double GetX2() const { return m_dX2; }
    double GetY2() const { return m_dY2; }
    void SetX(double x) { m_dX = x; }
    void SetY(double y) { m_dY = y; }
    void SetZ(double z) { m_dZ = z; }
    void SetX2(double x) { m_dX2 = x; }
    void SetY2(double y) { m_dY2 = y; }

    // A saved copy of x and y, for transforms that are undone later.
    void SaveCopy();
    void RestoreCopy();

    double DistanceTo(const CDot* other) const;
    double DistanceTo(double x, double y, double z) const;
    double DistanceXY(const CDot* other) const;
    // With this dot as o: (a - o) x (b - o), the z of the cross product in the x-y plane.
    double Cross(const CDot* a, const CDot* b) const;
    // The x-y distance to a.
    double Distance2D(const CDot* a) const;
    // With this dot as o: o, a and b lie on one line within t, measured as |cross| against t times
    // the sum of the distances from o to a and to b; true when that sum is 0.
    bool IsCollinear(const CDot* a, const CDot* b, double t) const;
    // x and y each within 1e-20 (equal) or 0.001 (near, the chaining tolerance); z ignored;
    // false for a null argument.
    bool IsEqual(const CDot* other) const;
    bool IsNear(const CDot* other) const;
    static bool IsEqual(const CDot* a, const CDot* b);
    static bool IsNear(const CDot* a, const CDot* b);
    bool IsAt(double x, double y) const;
    // The two dots stand for the start and the end of one entity.
    bool IsOtherEnd(const CDot* other) const;

    // Direction from this dot towards the other, [0, 2 pi) or degrees when inRadians is 0;
    // 0 for points closer than 1e-5 and for directions within about 0.26 degrees of +x.
    double GetAngle(const CDot* to, int inRadians) const;
    double GetAngle(double x, double y, int inRadians) const;
    // With this dot as a: 0 when a, b, c turn counter-clockwise, 1 clockwise, -1 collinear.
    int GetTurn(const CDot* b, const CDot* c) const;
    // With this dot as a: the radius of the circle through a, b and c; false (r untouched) when
    // they are collinear within 1e-5.
    bool CircumRadius(const CDot* b, const CDot* c, double& r) const;
    // The same, computed about the centre of the three points' bounding rectangle; false and
    // r = 1e8 when they are collinear within 1e-6.
    bool CircumRadiusCentred(const CDot* b, const CDot* c, double& r) const;

    void Move(double dx, double dy, double dz);
    // Counter-clockwise for a positive angle (radians); z does not change.
    void RotateAbout(double cx, double cy, double angle);
    void RotateAbout(const CDot* centre, double angle);
    void ScaleAbout(const CDot* centre, double factor);
    // Reflection in the line through a and b (through a, horizontal, when they coincide); z becomes 0.
    void Mirror(const CDot* a, const CDot* b);

    void Serialize(CArchive& ar) override;

private:
    double m_dSavedX = 0.0;
    double m_dSavedY = 0.0;
};

// Of two candidate points, the ones that count: both give pick(a, b), one gives that one,
// none gives null.
template <class Pick>
const CDot* ChooseCandidate(const CDot* a, bool aCounts, const CDot* b, bool bCounts, Pick pick) {
    if (aCounts && bCounts) {
        return pick(a, b);
    }
    if (aCounts) {
        return a;
    }
    return bCounts ? b : nullptr;
}

// A chain of points: the holder owns the dots.
using CDotArray = CTypedPtrArray<CObArray, CDot*>;

// A dot read from an archive may be a null object: a missing one becomes a new dot at the
// origin, so the entities that rely on their dots never see null.
void EnsureDot(CDot*& dot);

// Deletes every dot of the chain and empties it.
void DeleteDots(CDotArray& dots);
// Reverses the order of the chain in place.
void ReverseDots(CDotArray& dots);
