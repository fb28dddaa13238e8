// The box grid that finds the contour tree's candidate pairs in a long list: the boxes it gives
// for a query are exactly those that meet it, or it declines and the tree is used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/layout/BoxGrid.h"

namespace {

using Box = CBoxGrid::Box;

struct Layout {
    std::string name;
    std::vector<Box> boxes;
};

// Parts in rows of cells whose edges touch exactly, with holes and a few sheets over many parts.
Layout TouchingCellsWithSheets() {
    Layout layout{"touching cells with sheets", {}};
    for (int row = 0; row < 60; ++row) {
        for (int col = 0; col < 60; ++col) {
            const double x = col * 10.0;
            const double y = row * 10.0;
            layout.boxes.push_back({x, y, x + 10.0, y + 10.0});
            layout.boxes.push_back({x + 2.0, y + 2.0, x + 6.0, y + 7.0});
        }
    }
    layout.boxes.push_back({-1.0, -1.0, 601.0, 601.0});
    layout.boxes.push_back({100.0, 100.0, 300.0, 250.0});
    layout.boxes.push_back({0.0, 300.0, 600.0, 300.0});  // a line along a cell edge
    return layout;
}

// Boxes of sizes from a hair to a tenth of the field, at random places, negative ones too.
Layout ScatteredSizes() {
    Layout layout{"scattered sizes", {}};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-500.0, 500.0);
    std::uniform_real_distribution<double> exponent(-6.0, 2.0);
    for (int i = 0; i < 5000; ++i) {
        const double x = at(random);
        const double y = at(random);
        const double w = std::pow(10.0, exponent(random));
        const double h = i % 7 == 0 ? 0.0 : std::pow(10.0, exponent(random));
        layout.boxes.push_back({x, y, x + w, y + h});
    }
    return layout;
}

// Points and short pieces on one horizontal line: a field of no height.
Layout OnOneLine() {
    Layout layout{"on one line", {}};
    for (int i = 0; i < 3000; ++i) {
        const double x = i * 0.5;
        layout.boxes.push_back({x, 3.0, x + (i % 3) * 0.5, 3.0});
    }
    return layout;
}

std::vector<size_t> Found(const CBoxGrid& grid, const Box& query) {
    std::vector<size_t> found;
    grid.Query(query, found);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<size_t> Meeting(const std::vector<Box>& boxes, const Box& query) {
    std::vector<size_t> meeting;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (CBoxGrid::Meet(boxes[i], query)) {
            meeting.push_back(i);
        }
    }
    return meeting;
}

TEST(BoxGrid, GivesExactlyTheBoxesThatMeetTheQuery) {
    for (const Layout& layout : {TouchingCellsWithSheets(), ScatteredSizes(), OnOneLine()}) {
        SCOPED_TRACE(layout.name);
        CBoxGrid grid;
        ASSERT_TRUE(grid.Build(layout.boxes));
        // Every listed box as a query, each grown a little, and queries beside and around the field.
        std::vector<Box> queries = layout.boxes;
        for (const Box& box : layout.boxes) {
            queries.push_back({box.minX - 0.2, box.minY - 0.2, box.maxX + 0.2, box.maxY + 0.2});
        }
        queries.push_back({-1e6, -1e6, -9e5, -9e5});
        queries.push_back({-1e6, -1e6, 1e6, 1e6});
        int wrong = 0;
        for (size_t q = 0; q < queries.size() && wrong < 3; ++q) {
            if (Found(grid, queries[q]) != Meeting(layout.boxes, queries[q])) {
                ++wrong;
                ADD_FAILURE() << "query " << q << " (" << queries[q].minX << ", " << queries[q].minY
                              << ") - (" << queries[q].maxX << ", " << queries[q].maxY << ")";
            }
        }
    }
}

// Where the grid would cost more than a tree, or cannot place a box, it declines.
TEST(BoxGrid, DeclinesBoxesItCannotPlaceOrThatCrowdFewCells) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Box> boxes;
    };
    std::vector<Case> cases = {
        {"a box of no finite number", {{0, 0, 1, 1}, {nan, 0, 1, 1}}},
        {"an endless box", {{0, 0, 1, 1}, {0, 0, inf, 1}}},
        {"a box turned inside out", {{0, 0, 1, 1}, {2, 2, 1, 1}}},
        {"nothing", {}},
    };
    // Ten thousand copies of one box: every pair shares every cell.
    cases.push_back({"one box many times", std::vector<Box>(10000, Box{0, 0, 1, 1})});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CBoxGrid grid;
        EXPECT_FALSE(grid.Build(each.boxes));
        std::vector<size_t> found;
        grid.Query({-1e9, -1e9, 1e9, 1e9}, found);
        EXPECT_TRUE(found.empty());
    }
}

}  // namespace
