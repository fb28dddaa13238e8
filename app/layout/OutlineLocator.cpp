#include "app/layout/OutlineLocator.h"

#include <algorithm>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

// The band of y; y must lie within [minY, maxY].
size_t BandOf(cInt y, cInt minY, cInt height) {
    return static_cast<size_t>((y - minY) / height);
}

// The stored edges for a band height, or more than cap as soon as they pass it.
size_t EdgesStored(const ClipperLib::Path& outline, cInt minY, cInt height, size_t cap) {
    size_t total = 0;
    const size_t count = outline.size();
    for (size_t k = 0; k < count && total <= cap; ++k) {
        const IntPoint& a = outline[k];
        const IntPoint& b = outline[k + 1 == count ? 0 : k + 1];
        total += BandOf(std::max(a.Y, b.Y), minY, height) - BandOf(std::min(a.Y, b.Y), minY, height) + 1;
    }
    return total;
}

// One edge's part of the crossing count (the Hormann-Agathos test that Clipper runs): toggles the
// parity when the rightward ray from the point crosses the edge from `from` to `to`, and answers
// true when the point lies on the edge.
bool OnEdgeOrToggle(const IntPoint& point, const IntPoint& from, const IntPoint& to, int& parity) {
    if (to.Y == point.Y) {
        if (to.X == point.X || (from.Y == point.Y && ((to.X > point.X) == (from.X < point.X)))) {
            return true;
        }
    }
    if ((from.Y < point.Y) == (to.Y < point.Y)) {
        return false;
    }
    if (from.X >= point.X && to.X > point.X) {
        parity = 1 - parity;
        return false;
    }
    if (from.X < point.X && to.X <= point.X) {
        return false;
    }
    const double cross = static_cast<double>(from.X - point.X) * static_cast<double>(to.Y - point.Y) -
                         static_cast<double>(to.X - point.X) * static_cast<double>(from.Y - point.Y);
    if (cross == 0.0) {
        return true;
    }
    if ((cross > 0.0) == (to.Y > from.Y)) {
        parity = 1 - parity;
    }
    return false;
}

}  // namespace

COutlineLocator::COutlineLocator(const ClipperLib::Path& outline) : m_outline(outline) {
    const size_t count = outline.size();
    if (count < 3) {
        return;
    }
    m_minY = m_maxY = outline[0].Y;
    for (const IntPoint& point : outline) {
        m_minY = std::min(m_minY, point.Y);
        m_maxY = std::max(m_maxY, point.Y);
    }
    // About one band per edge; an outline whose edges span many bands each (a comb of tall teeth)
    // gets wider bands until what is stored stays within four entries an edge.
    const cInt span = m_maxY - m_minY + 1;
    const size_t cap = 4 * count;
    m_bandHeight = std::max<cInt>(1, span / static_cast<cInt>(count));
    while (m_bandHeight < span && EdgesStored(outline, m_minY, m_bandHeight, cap) > cap) {
        m_bandHeight = m_bandHeight > span / 2 ? span : m_bandHeight * 2;
    }
    const size_t bands = BandOf(m_maxY, m_minY, m_bandHeight) + 1;
    std::vector<uint32_t> sizes(bands + 1, 0);
    auto forEachBand = [&](size_t k, auto&& take) {
        const IntPoint& a = outline[k];
        const IntPoint& b = outline[k + 1 == count ? 0 : k + 1];
        const size_t last = BandOf(std::max(a.Y, b.Y), m_minY, m_bandHeight);
        for (size_t band = BandOf(std::min(a.Y, b.Y), m_minY, m_bandHeight); band <= last; ++band) {
            take(band);
        }
    };
    for (size_t k = 0; k < count; ++k) {
        forEachBand(k, [&](size_t band) { ++sizes[band + 1]; });
    }
    for (size_t band = 0; band < bands; ++band) {
        sizes[band + 1] += sizes[band];
    }
    m_bandStart = sizes;
    m_edges.resize(sizes[bands]);
    for (size_t k = 0; k < count; ++k) {
        forEachBand(k, [&](size_t band) { m_edges[sizes[band]++] = static_cast<uint32_t>(k); });
    }
}

int COutlineLocator::Locate(const IntPoint& point) const {
    const size_t count = m_outline.size();
    if (count < 3 || point.Y < m_minY || point.Y > m_maxY) {
        // No edge reaches the point's height: the ray crosses nothing and no edge holds the point.
        return 0;
    }
    const size_t band = BandOf(point.Y, m_minY, m_bandHeight);
    int parity = 0;
    for (uint32_t at = m_bandStart[band]; at < m_bandStart[band + 1]; ++at) {
        const uint32_t k = m_edges[at];
        const IntPoint& from = m_outline[k];
        const IntPoint& to = m_outline[k + 1 == count ? 0 : k + 1];
        if (OnEdgeOrToggle(point, from, to, parity)) {
            return -1;
        }
    }
    return parity;
}
