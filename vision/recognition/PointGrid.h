#pragma once
// A uniform grid of points in the x-y plane with an integer id each, for finding the points that
// may lie within one cell size of a query point. Points with a coordinate that is not finite are
// never stored and never found: no distance to them is below any bound.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/math/Point3D.h"

class PointGrid {
public:
    // Every point closer than cellSize (> 0, finite) to a query point is among the query's answers.
    explicit PointGrid(double cellSize);

    void Insert(const CPoint3D& point, int id);
    void Remove(const CPoint3D& point, int id);
    // Replaces out by the ids stored in the 3 x 3 cells around the point, in no set order.
    void Query(const CPoint3D& point, std::vector<int>& out) const;

private:
    struct Cell {
        std::int64_t x;
        std::int64_t y;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const noexcept;
    };
    bool CellOf(const CPoint3D& point, Cell& cell) const;

    double m_dCellSize;
    std::unordered_map<Cell, std::vector<int>, CellHash> m_cells;
};
