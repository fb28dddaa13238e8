/*
 * Builds outlines as heap-allocated polylines and gives tests a fixture that feeds their settings
 * to the tool-path code. Outlines closes over the ownership of boundaries a record only borrows,
 * while blocks handed out by the builders are freed with DeleteBlocks. A test fills the fixture's
 * settings before calling a builder, which obtains them through the installed reader.
 */
#pragma once
// Outlines and settings for the tool-path builder tests.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "toolpath/ToolPathSet.h"
#include "toolpath/ToolPathSettings.h"

namespace toolpath_test {

// A closed rectangle, counter-clockwise (an outer outline) or clockwise (a hole).
inline CPolyline* Rectangle(double x0, double y0, double w, double h, bool ccw = true) {
    auto* p = new CPolyline();
    if (ccw) {
        p->AddVertexXYZ(x0, y0, 0);
        p->AddVertexXYZ(x0 + w, y0, 0);
        p->AddVertexXYZ(x0 + w, y0 + h, 0);
        p->AddVertexXYZ(x0, y0 + h, 0);
    } else {
        p->AddVertexXYZ(x0, y0, 0);
        p->AddVertexXYZ(x0, y0 + h, 0);
        p->AddVertexXYZ(x0 + w, y0 + h, 0);
        p->AddVertexXYZ(x0 + w, y0, 0);
    }
    // Repeating the first vertex is what closes the outline, so a rectangle has five vertices.
    p->AddVertexXYZ(x0, y0, 0);
    return p;
}

inline CPolyline* Circle(double cx, double cy, double r, int segments, bool ccw = true) {
    auto* p = new CPolyline();
    for (int k = 0; k <= segments; ++k) {
        // The modulo brings the last step back to angle 0, so the closing vertex equals the first
        // exactly; the sine of 2 pi would be off by rounding.
        const double a = (ccw ? 1 : -1) * 2.0 * std::numbers::pi * (k % segments) / segments;
        p->AddVertexXYZ(cx + r * std::cos(a), cy + r * std::sin(a), 0);
    }
    return p;
}

// Owns the boundaries that a record only borrows.
struct Outlines {
    // Declare this before the record that borrows from it, so that it is destroyed after the
    // record.
    std::vector<CPolyline*> list;
    ~Outlines() {
        for (CPolyline* p : list) {
            delete p;
        }
    }
};

class ToolPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reader returns the member as it is at the time of the call, so a test may change
        // settings between two calls.
        SetToolPathSettingsReader([this] { return settings; });
    }
    // The reader holds the fixture's address and must not outlast it.
    void TearDown() override { SetToolPathSettingsReader({}); }
    ToolPathSettings settings;
};

inline void DeleteBlocks(std::vector<PointSegment*>& blocks) {
    for (PointSegment* b : blocks) {
        delete b;
    }
    blocks.clear();
}

}  // namespace toolpath_test
