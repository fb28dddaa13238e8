#pragma once
// The serialisable point object of the curve entities, and the small planar toolkit they
// share. Dots live on the heap, held in typed pointer arrays whose holder owns them.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/mfc/Mfc.h"

class CDot : public CObject {
    DECLARE_SERIAL(CDot)

public:
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dZ = 0.0;

    CDot() = default;
    CDot(double x, double y, double z);
    // Every field at its default, then CopyFrom(other).
    CDot(const CDot& other);
    // Every field of other, the owner record, bulge, slot and saved copy included.
    CDot& operator=(const CDot& other);
    ~CDot() override;

    // Dots of this class come from blocks of many: a drawing makes millions of them in a burst, and
    // each one alone would cost the allocator's header and a trip through its general path.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);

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
    void SetX(double x) { m_dX = x; }
    void SetY(double y) { m_dY = y; }
    void SetZ(double z) { m_dZ = z; }

    // The fields beside the coordinates. Few dots ever hold anything but their defaults in them, so
    // they live in a part of their own made by the first setter that stores a value other than the
    // default; a dot without it reads every field at its default.
    // The point shifted by the opposite tool offset, for heads set up to cut on it.
    double GetX2() const { return Field(&Rare::m_dX2, 0.0); }
    double GetY2() const { return Field(&Rare::m_dY2, 0.0); }
    void SetX2(double x) { Store(&Rare::m_dX2, x); }
    void SetY2(double y) { Store(&Rare::m_dY2, y); }
    // Entity type code of the entity whose end this dot stands for: +code start, -code end.
    int GetOwnerKind() const { return Field(&Rare::m_nOwnerKind, 0); }
    void SetOwnerKind(int kind) { Store(&Rare::m_nOwnerKind, kind); }
    // Index of that entity in the document's array of its kind: 0, or -1 for a dot made by the
    // (x, y, z) constructor, until set.
    int GetOwnerIndex() const {
        const Rare* rare = RareIfMade();
        return rare != nullptr ? rare->m_nOwnerIndex : (m_uRare == kNoPartIndexMinusOne ? -1 : 0);
    }
    void SetOwnerIndex(int index);
    // Attributes that travel with the dot when it is copied.
    int GetFlag() const { return Field(&Rare::m_nFlag, 0); }
    void SetFlag(int flag) { Store(&Rare::m_nFlag, flag); }
    int GetAttr() const { return Field(&Rare::m_nAttr, 0); }
    void SetAttr(int attr) { Store(&Rare::m_nAttr, attr); }
    double GetAttrValue() const { return Field(&Rare::m_dAttr, 0.0); }
    void SetAttrValue(double attr) { Store(&Rare::m_dAttr, attr); }
    double GetValue() const { return Field(&Rare::m_dValue, 0.0); }
    void SetValue(double value) { Store(&Rare::m_dValue, value); }
    // Lightweight polyline vertex: 0 for a straight segment.
    double GetBulge() const { return Field(&Rare::m_dBulge, 0.0); }
    void SetBulge(double bulge) { Store(&Rare::m_dBulge, bulge); }
    // The object whose marker list holds the dot (not owned), and the dot's index in that list.
    CObject* GetOwner() const { return Field(&Rare::m_pOwner, static_cast<CObject*>(nullptr)); }
    void SetOwner(CObject* owner) { Store(&Rare::m_pOwner, owner); }
    int GetOwnerSlot() const { return Field(&Rare::m_nOwnerSlot, 0); }
    void SetOwnerSlot(int slot) { Store(&Rare::m_nOwnerSlot, slot); }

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
    struct Rare {
        double m_dX2 = 0.0;
        double m_dY2 = 0.0;
        int m_nOwnerKind = 0;
        int m_nOwnerIndex = 0;
        int m_nFlag = 0;
        int m_nAttr = 0;
        double m_dBulge = 0.0;
        double m_dAttr = 0.0;
        CObject* m_pOwner = nullptr;
        int m_nOwnerSlot = 0;
        double m_dValue = 0.0;
        double m_dSavedX = 0.0;
        double m_dSavedY = 0.0;
    };
    // No part made, owner index 0 or -1; any other value is the part's address. A drawing holds
    // millions of dots: the coordinates and this one word keep a dot at 40 bytes.
    static constexpr std::uintptr_t kNoPart = 0;
    static constexpr std::uintptr_t kNoPartIndexMinusOne = 1;
    std::uintptr_t m_uRare = kNoPart;

    Rare* RareIfMade() const {
        return m_uRare > kNoPartIndexMinusOne ? reinterpret_cast<Rare*>(m_uRare) : nullptr;
    }
    Rare& MakeRare();
    void FreeRare();
    template <class T>
    T Field(T Rare::*field, T fallback) const {
        const Rare* rare = RareIfMade();
        return rare != nullptr ? rare->*field : fallback;
    }
    // A default value (bit for bit: -0.0 is kept) needs no part when none was made.
    template <class T>
    void Store(T Rare::*field, T value) {
        if (RareIfMade() == nullptr && IsDefault(value)) {
            return;
        }
        MakeRare().*field = value;
    }
    static bool IsDefault(double value) { return std::bit_cast<std::uint64_t>(value) == 0; }
    static bool IsDefault(int value) { return value == 0; }
    static bool IsDefault(CObject* value) { return value == nullptr; }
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
// Gives the blocks of dots (and of polyline vertices) whose objects are all free back to the
// allocator, as a job is closed, and returns their bytes. Any thread; costs a walk over the free
// objects when many came back since the last call (fewer than a block's worth: nothing is done).
std::size_t ReleaseFreeDotBlocks();

void EnsureDot(CDot*& dot);

// Deletes every dot of the chain and empties it.
void DeleteDots(CDotArray& dots);
// Reverses the order of the chain in place.
void ReverseDots(CDotArray& dots);
