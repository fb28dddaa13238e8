#include "app/layout/BoxGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/point.hpp>
#include <boost/geometry/index/rtree.hpp>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using TreePoint = bg::model::point<double, 2, bg::cs::cartesian>;
using TreeBox = bg::model::box<TreePoint>;
using TreeEntry = std::pair<TreeBox, uint32_t>;

TreeBox ToTreeBox(const CBoxGrid::Box& box) {
    return TreeBox(TreePoint(box.minX, box.minY), TreePoint(box.maxX, box.maxY));
}

// A box covering more cells than this waits in the tree instead.
constexpr size_t kLargeCells = 16;
// At most this many cells per box (and a few over for short lists).
constexpr size_t kCellsPerBox = 2;
// The grid pays while the pairs of boxes sharing a cell stay within this many per box.
constexpr size_t kCrowding = 32;

bool Finite(const CBoxGrid::Box& box) {
    return std::isfinite(box.minX) && std::isfinite(box.minY) && std::isfinite(box.maxX) &&
           std::isfinite(box.maxY) && box.minX <= box.maxX && box.minY <= box.maxY;
}

}  // namespace

struct CBoxGrid::Tree {
    bgi::rtree<TreeEntry, bgi::rstar<16>> tree;
};

CBoxGrid::CBoxGrid() = default;
CBoxGrid::~CBoxGrid() = default;

void CBoxGrid::CellsOf(const Box& box, size_t& col0, size_t& col1, size_t& row0, size_t& row1) const {
    // The same rounding for every box and query: a point's cell never decreases as the point moves
    // right or up, so two boxes that share a point share the cell of that point.
    auto cell = [this](double at, double origin, size_t cells) {
        const double place = std::floor((at - origin) / m_cell);
        return static_cast<size_t>(std::clamp(place, 0.0, static_cast<double>(cells - 1)));
    };
    col0 = cell(box.minX, m_originX, m_cols);
    col1 = cell(box.maxX, m_originX, m_cols);
    row0 = cell(box.minY, m_originY, m_rows);
    row1 = cell(box.maxY, m_originY, m_rows);
}

bool CBoxGrid::Build(std::vector<Box> boxes) {
    m_boxes.clear();
    m_cellStart.clear();
    m_members.clear();
    m_large.reset();
    const size_t count = boxes.size();
    if (count == 0 || count >= std::numeric_limits<uint32_t>::max()) {
        return false;
    }
    Box extent = boxes.front();
    std::vector<double> sizes;
    sizes.reserve(count);
    for (const Box& box : boxes) {
        if (!Finite(box)) {
            return false;
        }
        extent.minX = std::min(extent.minX, box.minX);
        extent.minY = std::min(extent.minY, box.minY);
        extent.maxX = std::max(extent.maxX, box.maxX);
        extent.maxY = std::max(extent.maxY, box.maxY);
        sizes.push_back(std::max(box.maxX - box.minX, box.maxY - box.minY));
    }
    const double width = extent.maxX - extent.minX;
    const double height = extent.maxY - extent.minY;
    if (!std::isfinite(width) || !std::isfinite(height)) {
        return false;
    }
    // A cell about the size of the typical box, so most boxes cover one to four cells.
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(count / 2), sizes.end());
    double cell = sizes[count / 2];
    if (!(cell > 0.0)) {
        cell = std::max(width, height) / std::sqrt(static_cast<double>(count));
    }
    if (!(cell > 0.0) || !std::isfinite(cell)) {
        return false;
    }
    // No more cells than the boxes can fill.
    const double cellBudget = static_cast<double>(kCellsPerBox * count + 16);
    for (;;) {
        const double cols = std::floor(width / cell) + 1.0;
        const double rows = std::floor(height / cell) + 1.0;
        if (cols * rows <= cellBudget) {
            m_cols = static_cast<size_t>(cols);
            m_rows = static_cast<size_t>(rows);
            break;
        }
        cell *= 2.0;
        if (!std::isfinite(cell)) {
            return false;
        }
    }
    m_cell = cell;
    m_originX = extent.minX;
    m_originY = extent.minY;
    m_boxes = std::move(boxes);

    // Pass 1: how many boxes each cell lists; the large boxes apart.
    const size_t cells = m_cols * m_rows;
    std::vector<uint32_t> fill(cells + 1, 0);
    std::vector<TreeEntry> large;
    std::vector<char> isLarge(count, 0);
    size_t col0 = 0;
    size_t col1 = 0;
    size_t row0 = 0;
    size_t row1 = 0;
    for (size_t i = 0; i < count; ++i) {
        CellsOf(m_boxes[i], col0, col1, row0, row1);
        if ((col1 - col0 + 1) * (row1 - row0 + 1) > kLargeCells) {
            isLarge[i] = 1;
            large.emplace_back(ToTreeBox(m_boxes[i]), static_cast<uint32_t>(i));
            continue;
        }
        for (size_t row = row0; row <= row1; ++row) {
            for (size_t col = col0; col <= col1; ++col) {
                ++fill[row * m_cols + col];
            }
        }
    }
    size_t crowding = 0;
    for (size_t c = 0; c < cells; ++c) {
        crowding += static_cast<size_t>(fill[c]) * fill[c];
    }
    if (crowding > kCrowding * count + 4096) {
        m_boxes.clear();
        return false;
    }
    // Pass 2: the members, cell by cell.
    m_cellStart.assign(cells + 1, 0);
    for (size_t c = 0; c < cells; ++c) {
        m_cellStart[c + 1] = m_cellStart[c] + fill[c];
    }
    m_members.resize(m_cellStart[cells]);
    std::copy(m_cellStart.begin(), m_cellStart.end() - 1, fill.begin());
    for (size_t i = 0; i < count; ++i) {
        if (isLarge[i] != 0) {
            continue;
        }
        CellsOf(m_boxes[i], col0, col1, row0, row1);
        for (size_t row = row0; row <= row1; ++row) {
            for (size_t col = col0; col <= col1; ++col) {
                m_members[fill[row * m_cols + col]++] = static_cast<uint32_t>(i);
            }
        }
    }
    if (!large.empty()) {
        m_large = std::make_unique<Tree>();
        m_large->tree = decltype(m_large->tree)(large.begin(), large.end());
    }
    return true;
}

void CBoxGrid::Query(const Box& query, std::vector<size_t>& out) const {
    if (m_boxes.empty() || !Finite(query)) {
        // A query that is no finite box meets nothing.
        return;
    }
    if (m_large) {
        for (auto it = m_large->tree.qbegin(bgi::intersects(ToTreeBox(query))); it != m_large->tree.qend();
             ++it) {
            out.push_back(it->second);
        }
    }
    size_t col0 = 0;
    size_t col1 = 0;
    size_t row0 = 0;
    size_t row1 = 0;
    CellsOf(query, col0, col1, row0, row1);
    for (size_t row = row0; row <= row1; ++row) {
        const size_t first = row * m_cols;
        for (uint32_t k = m_cellStart[first + col0]; k < m_cellStart[first + col1 + 1]; ++k) {
            const uint32_t member = m_members[k];
            if (Meet(m_boxes[member], query)) {
                out.push_back(member);
            }
        }
    }
}
