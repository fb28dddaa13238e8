/*
 * Turns the reader's blocks into a chain of straight segments, each joining one block's end to the
 * next, with arcs cut into several pieces. Build walks the blocks in order and passes each new
 * segment to AddSegment, which stores it and notes its position under the block's number. Clear
 * frees the segments that the path owns. ComputeBounds is a separate step to call after Build,
 * since adding segments does not touch the box.
 */
#include "io/GCodePath.h"

#include <algorithm>

#include "io/ArcDiscretisation.h"
#include "io/GCodeReader.h"

namespace {

constexpr double kFallbackChord = 0.1;

void TakeIn(CPoint3D& min, CPoint3D& max, const CPoint3D& p) {
    min.m_dX = std::min(min.m_dX, p.m_dX);
    min.m_dY = std::min(min.m_dY, p.m_dY);
    max.m_dX = std::max(max.m_dX, p.m_dX);
    max.m_dY = std::max(max.m_dY, p.m_dY);
}

}  // namespace

LineSegment::LineSegment(const CPoint3D& start, const CPoint3D& end, int elementIndex)
    : m_nElementIndex(elementIndex) {
    SetStartPoint(start);
    SetEndPoint(end);
}

LineSegment::LineSegment(const LineSegment& other)
    : m_nTag(other.m_nTag),
      m_dFeed(other.m_dFeed),
      m_bZOnly(other.m_bZOnly),
      m_bArcPiece(other.m_bArcPiece),
      m_bRapid(other.m_bRapid),
      m_nElementIndex(other.m_nElementIndex),
      m_bFlagA(other.m_bFlagA),
      m_bSourceMetric(other.m_bSourceMetric),
      m_bAbsolute(other.m_bAbsolute),
      m_bFlagB(other.m_bFlagB),
      m_nSpareIndex(other.m_nSpareIndex) {
    SetStartPoint(other.m_ptStart);
    SetEndPoint(other.m_ptEnd);
}

CGCodePath::~CGCodePath() {
    Clear();
}

void CGCodePath::Clear() {
    while (!m_segments.empty()) {
        delete m_segments.back();
        m_segments.pop_back();
    }
    m_blockSegments.clear();
    m_ptMin.SetXYZ(0.0, 0.0, 0.0);
    m_ptMax.SetXYZ(0.0, 0.0, 0.0);
}

void CGCodePath::AddSegment(LineSegment* segment, int blockNumber) {
    m_segments.push_back(segment);
    // The negative test must come before the cast, which would turn -1, the number of the reader's
    // starting block, into a huge index. The stored position is zero-based: the third segment is
    // noted as 2.
    if (blockNumber >= 0 && static_cast<std::size_t>(blockNumber) < m_blockSegments.size())
        m_blockSegments[static_cast<std::size_t>(blockNumber)].push_back(static_cast<int>(m_segments.size()) -
                                                                         1);
}

std::vector<LineSegment*> CGCodePath::Build(CGCodeReader& reader, double step, bool angleMode) {
    const std::vector<PointSegment*> blocks = reader.GetBlocks();
    // Only ever grows, so positions noted by an earlier Build without a Clear are kept.
    if (m_blockSegments.size() < blocks.size())
        m_blockSegments.resize(blocks.size());
    int element = 0;
    // Null until the first block has passed: that block only supplies the starting point, so N
    // blocks give N - 1 moves.
    const CPoint3D* previousEnd = nullptr;
    for (PointSegment* block : blocks) {
        // Read before the conversion below, which may change the block's flag.
        const bool sourceMetric = block->IsMetric();
        block->ToMillimetre();
        const CPoint3D& end = *block->GetEndPoint();
        if (previousEnd != nullptr) {
            auto fill = [&](LineSegment* segment) {
                segment->SetRapid(block->IsRapid());
                segment->SetZOnly(block->IsZOnly());
                segment->SetAbsolute(block->IsAbsolute());
                segment->SetFeed(block->GetFeed());
                segment->SetSpindleSpeed(block->GetSpindleSpeed());
                segment->SetPValue(block->GetPValue());
                segment->SetSourceMetric(sourceMetric);
            };
            if (block->IsArc() && block->GetCenterPoint() != nullptr) {
                const std::vector<CPoint3D> points =
                    DiscretizeArc(block->GetPlane(), *previousEnd, end, *block->GetCenterPoint(),
                                  block->IsClockwise(), block->GetRadius(), kFallbackChord, step, angleMode);
                CPoint3D running;
                running = *previousEnd;
                for (const CPoint3D& p : points) {
                    // A point equal to the last kept one would give a piece without length;
                    // running stays put, so the next piece still joins on.
                    if (p.IsEqual(running))
                        continue;
                    auto* segment = new LineSegment(running, p, element);
                    segment->SetArcPiece(block->IsArc());
                    segment->SetClockwise(block->IsClockwise());
                    segment->SetPlane(block->GetPlane());
                    fill(segment);
                    AddSegment(segment, block->GetNumber());
                    running = p;
                }
            } else {
                // No length test here: a dwell, which ends where it starts, still gets a segment
                // that its block number can find.
                auto* segment = new LineSegment(*previousEnd, end, element);
                segment->SetArcPiece(block->IsArc());
                fill(segment);
                AddSegment(segment, block->GetNumber());
            }
            // Counts per block, not per piece: all pieces of one arc share an index.
            ++element;
        }
        previousEnd = &end;
    }
    return m_segments;
}

void CGCodePath::ComputeBounds() {
    if (m_segments.empty())
        return;
    // Each end in the chain is the next segment's start, so the starts and the last end suffice.
    for (const LineSegment* segment : m_segments)
        TakeIn(m_ptMin, m_ptMax, segment->GetStartPoint());
    TakeIn(m_ptMin, m_ptMax, m_segments.back()->GetEndPoint());
}
