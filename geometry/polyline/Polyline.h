#pragma once
// The general point chain of the system: an ordered list of owned vertices, open or closed.
// A closed polyline repeats its first vertex at the end; edge i runs from vertex i to i + 1.
// The records of the offset and intersection code are nested classes (PolylineRecords.h).
#include <vector>

#include "geometry/math/Box3D.h"
#include "geometry/math/Matrix3D.h"
#include "geometry/math/Point3D.h"
#include "geometry/math/Rect3D.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/Mfc.h"

namespace ClipperLib {
struct IntPoint;
}
using PolylineClipperPaths = std::vector<std::vector<ClipperLib::IntPoint>>;

class CLineInThisClass;

// Scale between millimetres and the integer coordinates of the Clipper paths of polylines.
inline constexpr double kPolylineClipperScale = 10000.0;

class CPolyline : public CObject {
public:
    class CPos;
    class CEvt;
    class CIstPt;
    class CStatus;
    class CBisector;

    using CPointArray = CTypedPtrArray<CObArray, CPoint3D*>;
    using CPolylineArray = CTypedPtrArray<CObArray, CPolyline*>;
    using CIstPtArray = CTypedPtrArray<CObArray, CIstPt*>;
    using ClipperPath = std::vector<ClipperLib::IntPoint>;

    std::vector<CPolyline*> m_vecInner;  // polylines lying inside this one; not owned
    CPolyline* m_pParent = nullptr;      // smallest polyline containing this one; not owned
    int m_nMark = 0;
    int m_nIndex = 0;
    bool m_bBoxValid = false;
    CBox3D m_box;
    int m_nUseCount = 0;
    int m_nGroup = 0;
    CPoint3D m_ptPick;  // pick point of the vertex editing, written by the view
    int m_nSelVertex = -1;
    bool m_bDragging = false;
    int m_bSelected = 0;
    int m_nColor = 255;          // RGB: red in the low byte
    CPointArray m_pts;           // owned
    CPolylineArray m_children;   // offset results and inset tree nodes; owned
    CPolylineArray m_allInsets;  // every inset tree descendant; not owned
    CPolyline* m_pInsetParent = nullptr;
    int m_nInsetLevel = 0;            // depth in the inset tree, negated for a node without children
    CRect3D* m_pEdgeRects = nullptr;  // one rectangle per edge while loops are extracted; owned
    int m_nClosed = -1;               // -1 not yet determined, 0 open, 1 closed
    double m_dOffset = 10.0;
    double m_dLength = -1.0;
    double m_dRight = 0.0;
    double m_dLeft = 0.0;
    double m_dTop = 0.0;
    double m_dBottom = 0.0;
    int m_nPathMark = 0;
    bool m_bDashed = false;
    bool m_bUsed = false;
    bool m_bCentreMark = false;
    // A location-mark circle placed around a traced picture: it becomes a curve of cutter 3.
    bool m_bPunch = false;
    // Set by a routine that processes a list of polylines on those it deletes before it returns.
    bool m_bRemove = false;
    // Set on an outline that the tool paths follow as drawn, without tool compensation (a drill
    // point when small).
    int m_nNoCompensation = 0;

    CPolyline() = default;
    ~CPolyline() override;
    CPolyline(const CPolyline&) = delete;
    CPolyline& operator=(const CPolyline&) = delete;

    // Building.
    void AdoptVertex(CPoint3D* vertex);  // takes ownership
    void AddVertex(CPoint3D vertex);     // stores a copy
    void AddVertexXYZ(double x, double y, double z);
    // Appends (x, y, useZ ? z : 0) for every vertex to the target, then tests the target's closed
    // state; resets this polyline's m_nPathMark. Nothing for a null target.
    void CopyVerticesTo(CPolyline* target, bool useZ, double z);
    // Equal x and y of the first and the last vertex (or fewer than 2 vertices); sets m_nClosed.
    bool IsClosed();
    // Appends a vertex at vertex 0's x and y (z 0) when the polyline is not closed.
    void Close();
    // Replaces the vertices by the path (divided by the Clipper scale), closed and cleaned.
    void FromClipperPath(const ClipperPath& path);
    // Vertices 0 .. n - 2 times the Clipper scale, truncated, cleaned at distance 1.415.
    void ToClipperPath(ClipperPath& out) const;
    void AppendClipperPath(const ClipperPath& path);
    void AppendFrom(const CPolyline& other);
    int SetVertices(const double* x, const double* y, const double* z, int count);

    // Access and measurement.
    int GetCount() const { return static_cast<int>(m_pts.GetSize()); }
    CPoint3D GetStartPoint() const;
    CPoint3D GetEndPoint() const;
    // 0 <= i < n: vertex i; -n < i < 0: vertex n + i - 1 (-1 is the neighbour of the end).
    // Other indices give a default point.
    CPoint3D GetVertex(int i) const;
    // The first and the last vertex object themselves (owned by the polyline; changes through
    // them change it). The polyline must have a vertex; a one-vertex polyline gives it twice.
    CPoint3D* GetFirstVertex();
    CPoint3D* GetLastVertex();
    double GetLength();
    CRect3D ComputeBoundingRect() const;
    CBox3D GetBoundingRect(bool force);
    // Smallest squared distance from p to the edges whose cached rectangle meets the square of
    // half side m_dOffset around p; 1e19 when none does. Needs BuildEdgeRects.
    double SquaredDistanceToEdges(const CPoint3D& p) const;
    bool IsCounterClockwise() const;
    void ComputeExtremes();
    // 0 min x, 1 max x, 2 min y, 3 max y, 4 min z, 5 max z; -1 for an empty polyline.
    double GetExtent(int kind) const;
    // The four corners of the smallest enclosing rectangle (caller owns them), or an empty list
    // for 3 vertices or fewer.
    std::vector<CPoint3D*> GetMinAreaRectangle() const;
    // Ray test for a closed polyline.
    bool ContainsPoint(const CPoint3D& p) const;

    // Orientation and vertex order (values move, vertex objects stay in place).
    void Reverse();
    void MakeCounterClockwise();
    void MakeClockwise();
    // Makes vertex k the start of a closed list (last = first); nothing for k <= 0 or k > n - 1.
    static void RotateClosedList(CPointArray& pts, int k);
    void RotateClosed(int k) { RotateClosedList(m_pts, k); }

    // Moving and shaping.
    void MoveBy(const CVector3D& v);
    void Move(double dx, double dy);
    void MoveAndFlipY(double h, double dx, double dy);
    void RotateAbout(double cx, double cy, double angle);
    void Rotate(double angle);
    void ScaleAbout(const CPoint3D& c, double a, double b);
    void Transform(const CMatrix3D& m);

    // Clean-ups.
    void RemoveShortEdges(double d);  // d compares with squared lengths
    void RemoveDuplicateVertices();
    void RemoveDegenerateVertices(double angleTolerance);

    // Offset (positive grows the outline); results are appended to m_children.
    void Offset(double distance, int chamfer);
    void ChamferSharpCorners(CPointArray& pts) const;
    void BuildInsetTree(double d);
    // Offset by Clipper with rounded joins; the first result replaces the vertices.
    void OffsetByClipper(double d);

    // Raw offset contour by vertex bisectors; rebuilt (when given) tells whether any edge vanished
    // and the contour was rebuilt around it.
    bool BuildRawOffset(CPointArray& pts, bool* rebuilt = nullptr) const;
    bool FindEdgeCollapse(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c, const CPoint3D& d,
                          CLineInThisClass& seg) const;
    bool GetCollapseSegment(const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3, const CPoint3D& p4,
                            CLineInThisClass& seg) const;
    static bool IsInsideChain3(const CPoint3D& x, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                               const CPoint3D& e);
    static bool IsInsideChain4(const CPoint3D& x, const CPoint3D& p1, const CPoint3D& p2, const CPoint3D& p3,
                               const CPoint3D& p4, const CPoint3D& e);
    static bool IsRightOfLine(const CPoint3D& x, const CPoint3D& a, const CPoint3D& b);
    static bool IsRightOfCornerLine(const CPoint3D& x, const CPoint3D& a, const CPoint3D& v,
                                    const CPoint3D& b);
    static bool IsCollinear(const CPoint3D& a, const CPoint3D& b, const CPoint3D& c);

    // Loop extraction from the raw offset contour; crossed (when given) tells whether the contour
    // crosses itself.
    void ExtractOffsetLoops(CPointArray& pts, bool* crossed = nullptr);
    static void SortIstPts(CIstPtArray& list, int low, int high);
    static void BubbleSortIstPts(CIstPtArray& list);
    static void RemoveCrossingIstPts(CIstPtArray& list);
    static void BuildIstPtTree(CIstPtArray& list, CIstPt* root);
    void BuildEdgeRects();
    void FreeEdgeRects();

    // Self-intersections of a closed vertex list (at least 4 vertices); the list is rotated to
    // start at its topmost vertex. Returns the number of records appended.
    static int FindSelfIntersections(CPointArray& pts, CIstPtArray& istPts);
    static int FindSelfIntersectionsByPairs(const CPointArray& pts, CIstPtArray& istPts);
    static bool SegmentCrossesOthers(const CPointArray& pts, int k);

    // Smoothing and simplification.
    void SmoothByBezier(double angleLimitDegrees, double lengthLimit);
    // Methods 0-7: every n-th point, radial distance, perpendicular distance, Reumann-Witkam,
    // Opheim, Lang, Douglas-Peucker, Douglas-Peucker to a point count; 8: the own
    // single-precision Douglas-Peucker. False for fewer than 2 vertices.
    bool Simplify(int method, int param, double tolerance, double tolerance2);
    void ExtendEnds(double d);
    void SmoothCatmullRom(int samples);

    // Vertex editing at the pick point m_ptPick.
    int PickOrInsertVertex(double d, bool insert);
    bool MovePickedVertex();
    bool DeletePickedVertex();
    bool DeleteVerticesInBox(double x1, double y1, double x2, double y2);
    bool SharpenCornerInBox(double x1, double y1, double x2, double y2);

    // The template cutting-curve file (".abc").
    // Writes the list atomically; an empty list leaves the file alone (and counts as written).
    static ruviri::AtomicWriteResult SaveTemplateCuttingCurves(CString path, std::vector<CPolyline*>& list);
    static void LoadTemplateCuttingCurves(CString path, std::vector<CPolyline*>& list);

private:
    void DeleteAllVertices();
    // Whether the loops appended from index 'first' on agree with Clipper's miter offset of the
    // outline by m_dOffset to the left of its direction (chamfered when asked) in count,
    // orientation and area; when they do not, they are replaced by that offset's outer loops.
    // reference is that offset (ReferenceOffset in PolylineOffset.cpp).
    void CheckOffsetLoops(INT_PTR first, bool chamfer, const PolylineClipperPaths& reference);
    static bool InsertIntoIstPtTree(CIstPt* record, CIstPt* root);
};
