#pragma once
// Helpers of the machine point tests: a curve loaded with a tool path the way the cutting run
// loads it (blocks, then the corner marks), controlled machine-point settings and bands, and the
// records read back as rows.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/settings/ArcSlowdown.h"
#include "geometry/settings/MachinePointSettings.h"
#include "tests/geometry/CompoundCurveTestSupport.h"

namespace machine_points_test {

using curve_test::Points;

struct Row {
    int code;
    double x;
    double y;
    double angle;
    double distance;
};

class MachinePointsTest : public curve_test::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        settings.m_dLargeAngle = 30.0;
        points.m_dLargeAngleT[0] = 30.0;
        SetMachinePointSettingsReader([this] { return points; });
        SetArcSlowdownReader([this] { return bands; });
    }
    void TearDown() override {
        SetMachinePointSettingsReader({});
        SetArcSlowdownReader({});
        CurveTest::TearDown();
    }
    // The head's tool kind and the tool kind's keys at once, for head h and tool kind k.
    void SetTool(int head, int kind, double largeAngle) {
        points.m_iCurrentTool[head] = kind;
        points.m_dLargeAngleT[kind] = largeAngle;
        settings.m_dLargeAngle = largeAngle;
    }
    MachinePointSettings points;
    ArcSlowdownBands bands;
};

// One block of code 1 per point, nothing else prepared.
inline void LoadPath(CCompoundCurve& curve, const Points& path, bool closed) {
    for (PointSegment* block : curve.m_vecBlocks) {
        delete block;
    }
    curve.m_vecBlocks.clear();
    for (const auto& [x, y] : path) {
        curve.m_vecBlocks.push_back(new PointSegment(CPoint3D(x, y, 0.0), 1));
    }
    curve.m_bClosed = closed ? 1 : 0;
}

inline void LoadBlocks(CCompoundCurve& curve, const Points& path, bool closed) {
    LoadPath(curve, path, closed);
    curve.MarkBlockCorners();
}

inline std::vector<Row> Rows(const CCompoundCurve& curve) {
    std::vector<Row> rows;
    for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
        const CuttingPointStruct* p = curve.m_aCuttingPoints[i];
        rows.push_back({p->nType, p->pDot->m_dX, p->pDot->m_dY, p->dAngle, p->dDistance});
    }
    return rows;
}

inline std::vector<int> Codes(const CCompoundCurve& curve) {
    std::vector<int> codes;
    for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
        codes.push_back(curve.m_aCuttingPoints[i]->nType);
    }
    return codes;
}

inline void ExpectRows(const std::vector<Row>& actual, const std::vector<Row>& expected, double tolerance,
                       const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].code, expected[i].code) << what << " record " << i;
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << what << " record " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << what << " record " << i;
        EXPECT_NEAR(actual[i].angle, expected[i].angle, tolerance) << what << " record " << i;
        EXPECT_NEAR(actual[i].distance, expected[i].distance, tolerance) << what << " record " << i;
    }
}

// n equal chords of a circle of radius r about (cx, cy), counter-clockwise from angle 0; closed
// repeats the first vertex.
inline Points CirclePoints(double cx, double cy, double r, int n) {
    Points path;
    for (int i = 0; i <= n; ++i) {
        const double a = 2.0 * std::numbers::pi * (i % n) / n;
        path.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return path;
}

}  // namespace machine_points_test
