#pragma once
// The partition component's own polygon: a closed ring of double points with a hole flag.
// Outer boundaries run counter-clockwise (y up) and holes clockwise; nothing here checks that.
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

struct PartitionPoint {
    double x = 0.0;
    double y = 0.0;
};

inline PartitionPoint operator-(const PartitionPoint& a, const PartitionPoint& b) {
    return {a.x - b.x, a.y - b.y};
}
inline PartitionPoint operator/(const PartitionPoint& p, double d) {
    return {p.x / d, p.y / d};
}
// Exact comparison: the procedures match shared corners of their pieces bit for bit.
inline bool operator==(const PartitionPoint& a, const PartitionPoint& b) {
    return a.x == b.x && a.y == b.y;
}

class TPPLPoly {
public:
    TPPLPoly() = default;

    // Frees the points and clears the hole flag.
    void Release();
    // Release, then room for n points (zero-filled). The hole flag is false afterwards.
    void Allocate(int32_t n);
    int32_t GetCount() const { return static_cast<int32_t>(m_points.size()); }
    // No range check: callers keep i below the count.
    PartitionPoint& At(int32_t i) { return m_points[static_cast<std::size_t>(i)]; }
    const PartitionPoint& At(int32_t i) const { return m_points[static_cast<std::size_t>(i)]; }
    // Contiguous points; null when the polygon is empty.
    PartitionPoint* PointData() { return m_points.empty() ? nullptr : m_points.data(); }
    const PartitionPoint* PointData() const { return m_points.empty() ? nullptr : m_points.data(); }
    bool HoleFlag() const { return m_hole; }
    void SetHoleFlag(bool hole) { m_hole = hole; }

    void MakeTriangle(const PartitionPoint& a, const PartitionPoint& b, const PartitionPoint& c);
    void Reverse();
    // 1 for a positive signed area (counter-clockwise), -1 for a negative one, 0 for exactly zero.
    int Orientation() const;
    // Reverses the ring when its orientation is neither 0 nor the wanted one (1 or -1).
    void Orient(int orientation);

private:
    std::vector<PartitionPoint> m_points;
    bool m_hole = false;
};

// Every procedure appends to such a list and never empties it first.
using TPPLPolyList = std::list<TPPLPoly>;
