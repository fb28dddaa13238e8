// Position read-back: the published position, the run curves' cut state, the zones and the traces.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/MachinePosition.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;

class Positions : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        for (int i = 0; i < 6; ++i) {
            auto curve = std::make_unique<CCompoundCurve>();
            curve->m_bExtentsValid = 1;
            curve->m_box.m_dMinX = 10.0 * i;
            curve->m_box.m_dMaxX = 10.0 * i + 5;
            curve->m_box.m_dMinY = 0;
            curve->m_box.m_dMaxY = 5;
            card.m_RunCurves.push_back(curve.get());
            curves.push_back(std::move(curve));
        }
        card.m_bCrdStarted[0] = 1;
        // Look-ahead on FIFO 0, so that the segment number can be read.
        card.SetupLookAhead(1, 0);
        card.m_bCrdStarted[0] = 1;
    }
    void SetSegment(long s) { sim.Controller().crds[0].fifo[0].currentUserSegment = s; }
    std::vector<int> States() const {
        std::vector<int> states;
        for (const auto& c : curves)
            states.push_back(c->m_iRunMark);
        return states;
    }

    std::vector<std::unique_ptr<CCompoundCurve>> curves;
};

TEST_F(Positions, ThePositionIsPublishedInMillimetres) {
    GT_SetPrfPos(1, 12500);
    GT_SetPrfPos(2, -3000);
    GT_SetPrfPos(3, std::lround(2.5 * card.m_dAxisPulsePerMm[2]));
    card.UpdatePositions();
    EXPECT_DOUBLE_EQ(g_ptMachinePos.m_dX, 12.5);
    EXPECT_DOUBLE_EQ(g_ptMachinePos.m_dY, -3.0);
    EXPECT_DOUBLE_EQ(g_ptMachinePos.m_dZ, 2.5);
    card.SetCurrentHead(3);
    card.UpdatePositions();
    EXPECT_DOUBLE_EQ(g_ptMachinePos.m_dZ, 0.0);
}

TEST_F(Positions, CurvesAreMarkedCutBeingCutAndNext) {
    ASSERT_EQ(card.m_iCurrentCurveIndex, -1);
    SetSegment(1);
    card.UpdatePositions();
    EXPECT_EQ(card.m_iCurrentCurveIndex, 0);
    EXPECT_EQ(States(), (std::vector<int>{-1, 2, -1, -1, -1, -1}));
    card.UpdatePositions();
    EXPECT_EQ(States(), (std::vector<int>{1, 2, -1, -1, -1, -1}));
    // A jump by three: only the previous curve is cut and the one after the new one next.
    SetSegment(4);
    card.UpdatePositions();
    EXPECT_EQ(card.m_iCurrentCurveIndex, 3);
    EXPECT_EQ(States(), (std::vector<int>{3, 2, -1, -1, 2, -1}));
    // The last curve has no next one.
    SetSegment(6);
    card.UpdatePositions();
    card.UpdatePositions();
    EXPECT_EQ(States(), (std::vector<int>{3, 2, -1, 3, 2, 1}));
    // Without a started system nothing is read.
    card.m_bCrdStarted[0] = 0;
    SetSegment(1);
    card.UpdatePositions();
    EXPECT_EQ(card.m_iCurrentCurveIndex, 5);
}

TEST_F(Positions, NumberZeroCutsTheRunningCurveAndMakesNoCurveNext) {
    // A head's last curve runs, then the next system (the next head, the park move) reads 0.
    SetSegment(2);
    card.UpdatePositions();
    SetSegment(0);
    card.UpdatePositions();
    EXPECT_EQ(card.m_iCurrentCurveIndex, -1);
    EXPECT_EQ(States(), (std::vector<int>{-1, 3, 2, -1, -1, -1}));
    SetSegment(4);
    card.UpdatePositions();
    EXPECT_EQ(States(), (std::vector<int>{-1, 3, 2, -1, 2, -1}));
}

TEST_F(Positions, ARunMarksItsCurvesAsTheCardReachesThem) {
    card.m_Para.m_iCurrentTool[0] = -1;
    card.SetupLookAhead(1, 0);
    g_bCardRunning[0] = 1;
    // Curve k's segments carry the number k + 1.
    for (int k = 0; k < 3; ++k)
        for (int i = 1; i <= 4; ++i)
            ASSERT_EQ(card.SendMoveSegments(1, 0, 0, CPoint3D(k * 20 + i * 5, (i % 2) * 5.0, 0), k + 1, 0,
                                            nullptr, 0, nullptr),
                      1);
    card.StartCrdAndWait(1);
    EXPECT_EQ(card.m_iCurrentCurveIndex, 2);
    EXPECT_EQ(States(), (std::vector<int>{3, 3, 1, 2, -1, -1}));
}

TEST_F(Positions, TheZonesFollowTheCutAreaOnlyWhenItChanges) {
    card.m_Para.m_dTableSizeY = 100;
    SetSegment(1);
    card.UpdatePositions();
    EXPECT_EQ(LogCount(Text(1298)), 1);
    EXPECT_DOUBLE_EQ(card.m_boxActiveZone.m_dMinX, 10);
    // The same box within 0.001 mm: no switching.
    card.m_boxActiveZone.m_dMinX += 0.0009;
    card.UpdatePositions();  // curve 0 becomes being cut: box of curve 0
    const int afterSecond = LogCount(Text(1298));
    card.m_boxActiveZone = curves[0]->m_box;
    card.m_boxActiveZone.m_dMaxX += 0.0009;
    curves[0]->m_iRunMark = -1;
    card.UpdatePositions();
    EXPECT_EQ(LogCount(Text(1298)), afterSecond);
    EXPECT_DOUBLE_EQ(card.m_boxActiveZone.m_dMaxX, 5.0009);
}

TEST_F(Positions, TheTracesAreThrottledInVirtualTime) {
    card.m_bCrdStarted[0] = 0;
    card.m_Para.m_bDisplayMachinedPts = 1;
    g_vecEncoderTrace.clear();
    g_vecProfileTrace.clear();
    const std::int64_t start = sim.Now();
    while (sim.Now() - start < 1'000'000)
        card.UpdatePositions();
    // At most one sample every 50 ms (the first comes at once).
    EXPECT_GE(g_vecEncoderTrace.size(), 19u);
    EXPECT_LE(g_vecEncoderTrace.size(), 21u);
    EXPECT_EQ(g_vecProfileTrace.size(), g_vecEncoderTrace.size());

    card.m_Para.m_bDisplayMachinedPts = 0;
    card.m_Para.m_bDisplyPrfVel = 1;
    g_vecProfileTrace.clear();
    const std::int64_t next = sim.Now();
    while (sim.Now() - next < 100'000)
        card.UpdatePositions();
    EXPECT_GE(g_vecProfileTrace.size(), 19u);
    EXPECT_LE(g_vecProfileTrace.size(), 21u);
}

TEST(PositionsWrap, ATickCountWrapSamplesAtOnce) {
    ruviri::gts::SimCardOptions options;
    // A clock just before the 32-bit millisecond count wraps.
    options.startTimeUs = (std::int64_t{1} << 32) * 1000 - 20'000;
    ruviri::gts::SimCard sim(options);
    ruviri::win::ThreadRegistration registration;
    GT_Open(0, 1);
    CNewMotionCard card;
    card.m_Para = DefaultMachineParameters();
    card.BuildProfileMap();
    card.RefreshWorkingTables();
    card.m_Para.m_bDisplayMachinedPts = 1;
    g_vecEncoderTrace.clear();
    card.UpdatePositions();
    ASSERT_EQ(g_vecEncoderTrace.size(), 1u);
    while (GetTickCount() > 1000)
        Sleep(1);
    card.UpdatePositions();
    EXPECT_EQ(g_vecEncoderTrace.size(), 2u);
    g_vecEncoderTrace.clear();
    g_vecProfileTrace.clear();
}

}  // namespace
