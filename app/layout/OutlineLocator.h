// Where a point lies against one closed integer outline, with the same answers as
// ClipperLib::PointInPolygon (0 outside, 1 inside, -1 on the outline), for outlines that are asked
// about many points. Clipper walks every edge for every point, so a candidate of n points against
// an outline of m points costs n * m; two copies of a large circle (every point on the other's
// outline, so the quick test never stops early) took minutes. The locator sorts the edges into
// horizontal bands once; a point then looks only at the edges of its band.
#pragma once

#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

class COutlineLocator {
public:
    // The outline is referenced, not copied: it must outlive the locator unchanged.
    explicit COutlineLocator(const ClipperLib::Path& outline);

    // 0 outside, 1 inside, -1 on the outline; 0 for an outline of fewer than three points.
    int Locate(const ClipperLib::IntPoint& point) const;

    // The edges stored over all bands (an edge spanning several bands is stored in each): what
    // the locator holds beside the outline.
    size_t StoredEdges() const { return m_edges.size(); }

private:
    const ClipperLib::Path& m_outline;
    ClipperLib::cInt m_minY = 0;
    ClipperLib::cInt m_maxY = 0;
    // Band b covers y from m_minY + b * m_bandHeight to the start of band b + 1.
    ClipperLib::cInt m_bandHeight = 1;
    std::vector<uint32_t> m_bandStart;  // band b's edges are m_edges[m_bandStart[b], m_bandStart[b + 1])
    std::vector<uint32_t> m_edges;      // edge k runs from point k to point k + 1 (the last back to 0)
};
