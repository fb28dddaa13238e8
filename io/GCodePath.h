#pragma once
// The display form of a G-code program: straight pieces that a view draws and a program list
// points into, with the bounding box of the path. Arcs are split by DiscretizeArc.
#include <vector>

#include "geometry/math/Point3D.h"

class CGCodeReader;

class LineSegment {
public:
    LineSegment(const CPoint3D& start, const CPoint3D& end, int elementIndex);
    // Copies tag, the Z-only, arc-piece and rapid flags, flag A, the ends, the element index,
    // feed, the source metric and absolute flags, flag B and the spare index; spindle speed,
    // P value, direction and plane start afresh.
    LineSegment(const LineSegment& other);
    LineSegment& operator=(const LineSegment&) = delete;
    ~LineSegment() = default;

    const CPoint3D& GetStartPoint() const { return m_ptStart; }
    const CPoint3D& GetEndPoint() const { return m_ptEnd; }
    void SetStartPoint(const CPoint3D& point) { m_ptStart.SetXYZ(point.m_dX, point.m_dY, point.m_dZ); }
    void SetEndPoint(const CPoint3D& point) { m_ptEnd.SetXYZ(point.m_dX, point.m_dY, point.m_dZ); }
    // The ordinal of the source block among the blocks that made segments.
    int GetElementIndex() const { return m_nElementIndex; }

    bool IsZOnly() const { return m_bZOnly; }
    void SetZOnly(bool zOnly) { m_bZOnly = zOnly; }
    bool IsArcPiece() const { return m_bArcPiece; }
    void SetArcPiece(bool arcPiece) { m_bArcPiece = arcPiece; }
    bool IsClockwise() const { return m_bClockwise; }
    void SetClockwise(bool clockwise) { m_bClockwise = clockwise; }
    bool IsRapid() const { return m_bRapid; }
    void SetRapid(bool rapid) { m_bRapid = rapid; }
    // The source block's metric flag before its conversion to millimetres.
    bool IsSourceMetric() const { return m_bSourceMetric; }
    void SetSourceMetric(bool metric) { m_bSourceMetric = metric; }
    bool IsAbsolute() const { return m_bAbsolute; }
    void SetAbsolute(bool absolute) { m_bAbsolute = absolute; }
    double GetFeed() const { return m_dFeed; }
    void SetFeed(double feed) { m_dFeed = feed; }
    double GetSpindleSpeed() const { return m_dSpindleSpeed; }
    void SetSpindleSpeed(double speed) { m_dSpindleSpeed = speed; }
    double GetPValue() const { return m_dPValue; }
    void SetPValue(double value) { m_dPValue = value; }
    int GetPlane() const { return m_nPlane; }
    void SetPlane(int plane) { m_nPlane = plane; }

private:
    int m_nTag = 0;  // set by nothing; copied with the segment
    double m_dFeed = 0.0;
    double m_dSpindleSpeed = 0.0;
    double m_dPValue = 0.0;
    CPoint3D m_ptStart;
    CPoint3D m_ptEnd;
    bool m_bZOnly = false;
    bool m_bArcPiece = false;
    bool m_bClockwise = false;
    bool m_bRapid = false;
    int m_nElementIndex = 0;
    bool m_bFlagA = false;  // set by nothing; copied with the segment
    bool m_bSourceMetric = true;
    bool m_bAbsolute = true;
    bool m_bFlagB = false;   // set by nothing; copied with the segment
    int m_nSpareIndex = -1;  // set by nothing; copied with the segment
    int m_nPlane = 0;
};

class CGCodePath {
public:
    CGCodePath() = default;
    ~CGCodePath();
    CGCodePath(const CGCodePath&) = delete;
    CGCodePath& operator=(const CGCodePath&) = delete;

    // Deletes every segment and sets the box back to the origin.
    void Clear();
    // Appends the segments of the reader's program (it does not clear first) and returns the
    // whole segment list. Converts the reader's blocks to millimetres in place. step and
    // angleMode are those of DiscretizeArc (1 and true: one degree per arc piece).
    std::vector<LineSegment*> Build(CGCodeReader& reader, double step, bool angleMode);
    // The segments; valid until the next Clear or the path's destruction.
    std::vector<LineSegment*> GetSegments() const { return m_segments; }
    // Per block number, the positions in the segment list of the segments made from it.
    const std::vector<std::vector<int>>& GetBlockSegmentIndices() const { return m_blockSegments; }
    // Widens the box in X and Y to take in every segment; it is not reset first.
    void ComputeBounds();
    const CPoint3D& GetMinPoint() const { return m_ptMin; }
    const CPoint3D& GetMaxPoint() const { return m_ptMax; }

private:
    void AddSegment(LineSegment* segment, int blockNumber);

    CPoint3D m_ptMin;
    CPoint3D m_ptMax;
    std::vector<LineSegment*> m_segments;  // owned
    std::vector<std::vector<int>> m_blockSegments;
};
