// The boxes of a large list that meet a query box, through a grid of cells about a typical box's
// size: each box is listed in the few cells it covers, so a query looks at the boxes of the cells
// its own box covers. Built in two passes over flat arrays, it costs a fraction of a box tree's
// packing and queries for the many small boxes of a drawing; the few boxes that would cover many
// cells (a sheet around its parts) wait in a box tree of their own. Where the grid would not be
// cheaper (a box that is no finite number, most boxes crowded into a few cells), it is not built
// and the caller keeps its tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CBoxGrid {
public:
    struct Box {
        double minX = 0.0;
        double minY = 0.0;
        double maxX = 0.0;
        double maxY = 0.0;
    };

    CBoxGrid();
    ~CBoxGrid();
    CBoxGrid(const CBoxGrid&) = delete;
    CBoxGrid& operator=(const CBoxGrid&) = delete;

    // Lists the boxes; false, and nothing kept, when the grid would not pay.
    bool Build(std::vector<Box> boxes);

    // Appends to out the index of every listed box that meets query (boxes that only touch meet):
    // each of them at least once, some more than once, in no set order. A query that is no finite
    // box (or has its minimum above its maximum) meets nothing.
    void Query(const Box& query, std::vector<size_t>& out) const;

    // Listed box i, as it was given.
    const Box& BoxAt(size_t i) const { return m_boxes[i]; }

    // Whether two boxes meet, touching included (as the box tree's intersects).
    static bool Meet(const Box& a, const Box& b) {
        return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
    }

private:
    struct Tree;
    // The cell range a box covers, clamped into the grid.
    void CellsOf(const Box& box, size_t& col0, size_t& col1, size_t& row0, size_t& row1) const;

    std::vector<Box> m_boxes;
    double m_originX = 0.0;
    double m_originY = 0.0;
    double m_cell = 1.0;
    size_t m_cols = 0;
    size_t m_rows = 0;
    // Cell c lists m_members[m_cellStart[c], m_cellStart[c + 1]).
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_members;
    // The boxes that cover many cells.
    std::unique_ptr<Tree> m_large;
};
