#pragma once
// One polyline of integer plotter coordinates, a node of an OL_List.
#include <vector>

#include "io/PolyLineCore/OL_List.h"
#include "platform/mfc/Rect.h"
#include "platform/mfc/Types.h"

// The point count is 16-bit, as in the plotter list format.
inline constexpr int kMaxPolyLineXPoints = 0xFFFF;

class CPolyLineX : public OL_Object {
public:
    CPolyLineX() = default;
    ~CPolyLineX() override = default;

    // Replaces the points with count pairs copied from source and sets the pen.
    void SetPoints(const CPoint* source, WORD count, WORD pen);
    // The point at index, 0 <= index < count.
    CPoint GetPoint(int index) const;
    int GetPointCount() const { return m_nCount; }
    WORD GetPen() const { return m_nPen; }
    bool IsMark() const { return m_bMark != 0; }
    void SetMark(bool mark) { m_bMark = mark ? 1 : 0; }

    // 0 and the point, or -1 and nothing written when there are no points.
    int GetFirstPoint(CPoint& out) const;
    int GetLastPoint(CPoint& out) const;
    void Reverse();
    // Takes other's points in when other (of the same pen) starts or, reversed, ends where this
    // polyline ends. Refused when the joined count would pass the 16-bit limit. other is left
    // for the caller to delete (reversed when it was joined backwards).
    bool TryJoin(CPolyLineX* other);

private:
    BYTE m_bMark = 0;
    WORD m_nPen = 0;
    WORD m_nCount = 0;
    std::vector<CPoint> m_aPoints;
};

// Both coordinates equal.
bool IsSamePoint(const CPoint& a, const CPoint& b);
