#include "vision/recognition/PointGrid.h"

#include <algorithm>
#include <cmath>

namespace {

// Cell coordinates are clamped far inside the range of the integer type; points beyond the clamp
// share the outermost cells, which keeps the answers complete.
constexpr double kLargestCell = 4503599627370496.0;  // 2^52

std::int64_t CellCoordinate(double value, double cellSize) {
    return static_cast<std::int64_t>(std::clamp(std::floor(value / cellSize), -kLargestCell, kLargestCell));
}

}  // namespace

// The cell size is rounded up to a power of two, so that dividing by it is exact and two points
// closer than the asked size never lie more than one cell apart.
PointGrid::PointGrid(double cellSize) : m_dCellSize(1.0) {
    if (std::isinf(cellSize) && cellSize > 0.0) {
        m_dCellSize = cellSize;  // every finite point falls into cell (0, 0)
    } else if (cellSize > 0.0 && std::isfinite(cellSize)) {
        int exponent = 0;
        const double mantissa = std::frexp(cellSize, &exponent);  // cellSize = mantissa * 2^exponent
        m_dCellSize = std::ldexp(1.0, mantissa == 0.5 ? exponent - 1 : exponent);
    }
}

std::size_t PointGrid::CellHash::operator()(const Cell& c) const noexcept {
    const std::uint64_t x = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    const std::uint64_t y = static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>(x ^ (y >> 1) ^ (y << 31));
}

bool PointGrid::CellOf(const CPoint3D& point, Cell& cell) const {
    if (!std::isfinite(point.m_dX) || !std::isfinite(point.m_dY) || !std::isfinite(point.m_dZ)) {
        return false;
    }
    cell.x = CellCoordinate(point.m_dX, m_dCellSize);
    cell.y = CellCoordinate(point.m_dY, m_dCellSize);
    return true;
}

void PointGrid::Insert(const CPoint3D& point, int id) {
    Cell cell{};
    if (CellOf(point, cell)) {
        m_cells[cell].push_back(id);
    }
}

void PointGrid::Remove(const CPoint3D& point, int id) {
    Cell cell{};
    if (!CellOf(point, cell)) {
        return;
    }
    const auto found = m_cells.find(cell);
    if (found == m_cells.end()) {
        return;
    }
    std::vector<int>& ids = found->second;
    const auto at = std::find(ids.begin(), ids.end(), id);
    if (at != ids.end()) {
        *at = ids.back();
        ids.pop_back();
    }
    if (ids.empty()) {
        m_cells.erase(found);
    }
}

void PointGrid::Query(const CPoint3D& point, std::vector<int>& out) const {
    out.clear();
    Cell centre{};
    if (!CellOf(point, centre)) {
        return;
    }
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto found = m_cells.find(Cell{centre.x + dx, centre.y + dy});
            if (found != m_cells.end()) {
                out.insert(out.end(), found->second.begin(), found->second.end());
            }
        }
    }
}
