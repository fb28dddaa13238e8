#pragma once
// The small records of the polyline offset, loop extraction and self-intersection code:
// traversal stack entries, sweep events, intersection records (which also form a nesting tree),
// segments, active segments of the sweep, vertices with their offset points, and the sweep state.
#include "geometry/math/Point3D.h"
#include "geometry/polyline/Polyline.h"
#include "platform/mfc/Mfc.h"

// One entry of a depth-first traversal stack: the child being visited and the child count.
class CPolyline::CPos : public CObject {
public:
    int m_nIndex = 0;
    int m_nCount = 0;

    CPos() = default;
    CPos(int index, int count) : m_nIndex(index), m_nCount(count) {}
    CPos(const CPos& other) = default;
    CPos& operator=(const CPos& other) = default;
};

using CPosArray = CArray<CPolyline::CPos, CPolyline::CPos&>;

// A sweep event: a vertex (m_nVertex its index, the codes those of its neighbours: 2 when the
// neighbour comes first in sweep order, else 1) or a crossing (m_nVertex -1, the codes the
// indices of the left and the right segment).
class CPolyline::CEvt : public CPoint3D {
public:
    int m_nVertex = -1;
    int m_nCode1 = 0;
    int m_nCode2 = 0;

    CEvt() = default;
    // Takes only x, y and z of the point.
    CEvt(const CPoint3D& p, int vertex);
    CEvt(const CEvt& other);
    CEvt& operator=(const CEvt& other);

    // Sweep order: higher first, then left first.
    bool Precedes(const CEvt& other) const;
    bool Follows(const CEvt& other) const;
};

// A crossing of a polyline with itself at two positions along it (edge index plus the fraction
// of that edge); the records also form a nesting tree whose nodes own their children.
class CPolyline::CIstPt : public CObject {
public:
    CPoint3D m_pt;
    double m_dFirst = 0.0;
    double m_dSecond = 0.0;
    CIstPt* m_pParent = nullptr;
    CIstPtArray m_children;  // owned

    CIstPt() = default;
    CIstPt(const CPoint3D& p, double first, double second);
    // The point and both positions; no parent, no children.
    CIstPt(const CIstPt& other);
    // The point and both positions; parent and children stay.
    CIstPt& operator=(const CIstPt& other);
    ~CIstPt() override;

    // Exactly equal in x, y and z.
    bool HasSamePoint(const CIstPt& other) const;
    bool IsNestedIn(const CIstPt& other) const;
    bool Contains(const CIstPt& other) const;
    bool Interleaves(const CIstPt& other) const;
};

// A segment between two points.
class CLineInThisClass : public CObject {
public:
    CPoint3D m_ptStart;
    CPoint3D m_ptEnd;

    CLineInThisClass() = default;
    CLineInThisClass(const CPoint3D& start, const CPoint3D& end);
    CLineInThisClass(const CLineInThisClass& other);
    CLineInThisClass& operator=(const CLineInThisClass& other);
};

// An active segment of the sweep: the upper point in m_ptStart, the lower one in m_ptEnd.
class CPolyline::CStatus : public CLineInThisClass {
public:
    int m_nSegment = 0;

    CStatus(const CStatus& other);
    CStatus(const CPoint3D& start, const CPoint3D& end, int segment);
    CStatus& operator=(const CStatus& other);

    // Compared with the x of the other segment at the sweep height h. Where this segment starts
    // on the other one, the order just below the sweep line decides: the directions, not the x of
    // the lower ends, which would misplace a flat segment beside a steep one.
    bool IsLeftOfAt(const CStatus& other, double h) const;
    bool IsRightOfAt(const CStatus& other, double h) const;
    // Positive when this segment runs to the right of the other one below a common start.
    double TurnFrom(const CStatus& other) const;
    // The x of this segment at height h, by linear interpolation; a horizontal segment answers
    // with the x of its upper point.
    double XAtHeight(double h) const;
};

// A vertex of the raw offset with its offset point.
class CPolyline::CBisector : public CPoint3D {
public:
    CPoint3D m_ptOffset;

    // Takes only x, y and z of the vertex.
    explicit CBisector(const CPoint3D& vertex);
    CBisector& operator=(const CBisector& other);

    // The miter point at distance d from both edge lines, left of the travel prev -> this -> next.
    void UpdateOffsetPoint(const CPoint3D& prev, const CPoint3D& next, double d);
    // The segments vertex -> offset point of the two records meet (ends included).
    bool CrossesBisector(const CBisector& other) const;

    void SetVertex(const CPoint3D& p);
};

// The state of the sweep-line self-intersection search.
class CStatusSpace {
public:
    using CEvtArray = CTypedPtrArray<CObArray, CPolyline::CEvt*>;
    using CStatusArray = CTypedPtrArray<CObArray, CPolyline::CStatus*>;

    CEvtArray m_events;     // owned; the event that comes first in sweep order is the last entry
    CStatusArray m_active;  // owned; left to right
    int m_nSegmentCount = 0;
    double m_dSweepHeight = 0.0;

    CStatusSpace() = default;
    ~CStatusSpace();
    CStatusSpace(const CStatusSpace&) = delete;
    CStatusSpace& operator=(const CStatusSpace&) = delete;

    void SetSegmentCount(int count) { m_nSegmentCount = count; }
    void SetSweepHeight(double h) { m_dSweepHeight = h; }

    void BuildEvents(const CPolyline::CPointArray& pts);
    void SortEvents(int low, int high);
    int InsertEvent(CPolyline::CEvt* event);
    void RemoveEvent(int index);
    void RemoveActiveSegment(int segment, CPolyline::CIstPtArray& istPts);
    void InsertActiveSegment(CPolyline::CStatus* segment, CPolyline::CIstPtArray& istPts);
    void SwapCrossingSegments(int a, int b, CPolyline::CIstPtArray& istPts);

private:
    // Tests the active segments at the two list positions when they are not polyline neighbours.
    void TestPair(int left, int right, CPolyline::CIstPtArray& istPts);
    bool AreNeighbours(int a, int b) const;
};
