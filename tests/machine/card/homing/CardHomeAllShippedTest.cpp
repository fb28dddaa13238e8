// The home-all of the running program: the card opened as the program opens it, on the shipped
// parameter file and the built-in simulated machine, homes every axis and parks.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdint>
#include <vector>

#include "machine/card/RunFlags.h"
#include "machine/card/homing/CardHomeAll.h"
#include "platform/win/TimeSource.h"
#include "tests/machine/CardTestSupport.h"

namespace {

using card_test::CardFixture;
using card_test::Text;

class ShippedMachine : public CardFixture {
protected:
    void SetUp() override {
        openCard = false;
        CardFixture::SetUp();
        g_LangTable.SetTexts(card_test::NumberedTexts(2800));
        ruviri::test::CopyDefaultData();
        g_bHomingAll = 0;
        g_bHomingAbort = 0;
    }
    void TearDown() override {
        card.EndHomeAll();
        g_pMotionCard = nullptr;
        g_bHomingAll = 0;
        g_bHomingAbort = 0;
        CardFixture::TearDown();
    }
    ruviri::win::ThreadRegistration registration;
};

TEST_F(ShippedMachine, HomeAllHomesEveryAxisAndParks) {
    ASSERT_EQ(card.OpenCards(), 1);
    g_pMotionCard = &card;
    EXPECT_GT(card.StartHomeAll(), 0);
    // A search that never meets its switch would run on for ever: two minutes of machine time are
    // ample for every axis of the table. On a loaded machine a worker can start late, when the
    // card's clock has already moved on while only this thread took part in it, so the wait also
    // lasts half a minute of wall time.
    const std::int64_t start = ruviri::win::NowMicroseconds();
    const auto wallStart = std::chrono::steady_clock::now();
    while (g_bHomingAll != 0 && (ruviri::win::NowMicroseconds() - start < 120'000'000 ||
                                 std::chrono::steady_clock::now() - wallStart < std::chrono::seconds(30)))
        Sleep(100);
    ASSERT_EQ(g_bHomingAll, 0) << "the home-all has not ended";
    card.WaitForHomeAll();
    for (int axis = 1; axis <= 4; ++axis)
        EXPECT_EQ(card.m_bAxisHomed[axis - 1], 1) << axis;
    for (const auto& r : card.HomeAllWorkerResults())
        EXPECT_EQ(r.result, 1) << static_cast<int>(r.worker);
    EXPECT_EQ(g_bHomingAbort, 0);
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_EQ(LogCount(Text(1297)), 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    // The park made the home offsets the origin of X and Y.
    EXPECT_NEAR(card.GetAxisPosPulses(1), 0.0, 1.0);
    EXPECT_NEAR(card.GetAxisPosPulses(2), 0.0, 1.0);
}

}  // namespace
