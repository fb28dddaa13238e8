// The arrow-key jog of the keyboard router on the simulated card, through the card jog hook.
#include <gtest/gtest.h>

#include <optional>

#include "app/RuviRIApp.h"
#include "app/card/CardJogHook.h"
#include "platform/win/TimeSource.h"
#include "tests/machine/CardMotionSupport.h"
#include "tests/support/ProgramCardScope.h"

namespace {

using card_test::MotionFixture;

KeyMessage Key(UINT key, UINT message = WM_KEYDOWN) {
    KeyMessage msg;
    msg.message = message;
    msg.nVirtKey = key;
    return msg;
}

class JogHook : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_bAxisHomed[0] = 1;
        card.m_bAxisHomed[1] = 1;
        GT_SetPrfPos(1, 1'000'000);
        GT_SetPrfPos(2, 800'000);
        app.SetCard(&card);
        app.SetJogHook(&hook);
        // The jog works on the card handed to the application and the hook, whatever the
        // program-wide card is.
        programCard.emplace();
    }
    void TearDown() override {
        programCard.reset();
        app.SetJogHook(nullptr);
        MotionFixture::TearDown();
    }

    // Holds the arrow key for a time of the virtual clock, then lets it go.
    void HoldArrow(UINT key, std::uint32_t ms) {
        app.PreTranslateMessage(Key(key));
        Sleep(ms);
        app.PreTranslateMessage(Key(key, WM_KEYUP));
    }

    // The profile position once it no longer changes over 100 ms (at most 5 s).
    double PositionAtRest(short profile) {
        double last = sim.ProfilePosition(profile);
        for (int round = 0; round < 50; ++round) {
            Sleep(100);
            const double now = sim.ProfilePosition(profile);
            if (now == last)
                return now;
            last = now;
        }
        ADD_FAILURE() << "profile " << profile << " does not come to rest";
        return last;
    }

    CCardJogHook hook{card};
    CRuviRIApp app;
    std::optional<ruviri::test::OtherProgramCard> programCard;
    // This thread takes part in the clock, so the clock does not jump ahead while it is busy
    // between a key press and its release (the jog's own card calls still move it a little).
    ruviri::win::ThreadRegistration registration;
};

TEST(CardJogHookCodes, RouterCodesBecomeLogicalAxes) {
    const struct {
        int code;
        int axis;
    } cases[] = {{29, 1}, {31, 2}, {1, 1}, {3, 3}, {14, 14}, {0, 0}, {15, 0}, {30, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CCardJogHook::LogicalAxis(c.code), c.axis) << c.code;
}

TEST_F(JogHook, AnArrowJogsUntilItsKeyIsReleased) {
    HoldArrow(VK_RIGHT, 300);
    EXPECT_FALSE(hook.IsJogging());
    EXPECT_FALSE(app.m_bJogging);
    // The axis ramps down and comes to rest, more than a millimetre towards the right.
    const double stoppedAt = PositionAtRest(1);
    EXPECT_GT(stoppedAt, 1'000'000 + 1000);
    EXPECT_NEAR(sim.ProfilePosition(2), 800'000, 1);

    HoldArrow(VK_LEFT, 300);
    EXPECT_LT(sim.ProfilePosition(1), stoppedAt - 1000);
    // Up and Down jog Y; without the second-beam model Up is the positive sense.
    HoldArrow(VK_UP, 300);
    EXPECT_GT(sim.ProfilePosition(2), 800'000 + 1000);
}

TEST_F(JogHook, TheReversedArrowSettingTurnsLeftAndRightRound) {
    card.m_Para.m_bChangeKeyArrowDirection = 1;
    EXPECT_FALSE(hook.IsLeftJogNegative());
    HoldArrow(VK_LEFT, 300);
    EXPECT_GT(sim.ProfilePosition(1), 1'000'000 + 1000);
}

TEST_F(JogHook, AStopRightAfterTheStartEndsTheJog) {
    // A slow jog (a hundredth of the speed): the jog's own card calls move the clock while this
    // thread waits for the processor, and at full speed a busy machine let it run far enough to
    // look like a lost stop.
    hook.StartJog(29, 10000, 0.01);
    hook.StopAxis(1);
    EXPECT_FALSE(hook.IsJogging());
    // The stop that came before the jog had begun is repeated until the jog takes it: the axis
    // rests long before the end of travel (2500 mm), where a lost stop would take it.
    EXPECT_LT(PositionAtRest(1), 1'500'000);
}

TEST_F(JogHook, TheJogAxesFollowTheMachine) {
    const struct {
        int machineType;
        int swap;
        int s3;
        int s3t;
        JogAxes expected;
    } cases[] = {
        {0, 0, 0, 0, JogAxes{29, 31, 1, 2, 1, 0}}, {0, 1, 0, 0, JogAxes{31, 29, 2, 1, 0, 1}},
        {4, 0, 1, 0, JogAxes{29, 31, 1, 2, 1, 0}}, {4, 1, 0, 0, JogAxes{29, 31, 1, 2, 0, 0}},
        {4, 0, 1, 1, JogAxes{31, 29, 1, 2, 0, 0}},
    };
    for (const auto& c : cases) {
        card.m_Para.m_iMachineType = c.machineType;
        card.m_Para.m_bChangeMoveDir = c.swap;
        card.m_Para.m_bisS3 = c.s3;
        card.m_Para.m_bisS3_T = c.s3t;
        JogAxes axes;
        hook.AdjustJogAxes(axes);
        SCOPED_TRACE(::testing::Message() << c.machineType << c.swap << c.s3 << c.s3t);
        EXPECT_EQ(axes.nAxisLR, c.expected.nAxisLR);
        EXPECT_EQ(axes.nAxisUD, c.expected.nAxisUD);
        EXPECT_EQ(axes.nStopAxis1, c.expected.nStopAxis1);
        EXPECT_EQ(axes.nStopAxis2, c.expected.nStopAxis2);
        EXPECT_EQ(axes.bJogMode1, c.expected.bJogMode1);
        EXPECT_EQ(axes.bJogMode2, c.expected.bJogMode2);
    }
    card.m_Para.m_iMachineType = 4;
    EXPECT_TRUE(hook.IsUpJogNegative());
    card.m_Para.m_bisS3_T = 0;
    EXPECT_FALSE(hook.IsUpJogNegative());
}

TEST_F(JogHook, TheUpAndDownArrowsAreLeftAloneWhileAWindowJogsTheLiftAxis) {
    g_bLiftAxisKeyJog = 1;
    JogAxes axes;
    hook.AdjustJogAxes(axes);
    EXPECT_EQ(axes.nAxisLR, 29) << "left and right jog as before";
    EXPECT_EQ(axes.nAxisUD, 0);
    hook.StartJog(axes.nAxisUD, 1.0, 1.0);
    EXPECT_FALSE(hook.IsJogging());
    g_bLiftAxisKeyJog = 0;
    JogAxes again;
    hook.AdjustJogAxes(again);
    EXPECT_EQ(again.nAxisUD, 31);
}

TEST_F(JogHook, RunsOperatingModesAndABusyCardHoldTheJogBack) {
    EXPECT_FALSE(hook.IsRunActive());
    g_bCardRunning[1] = 1;
    EXPECT_TRUE(hook.IsRunActive());
    g_bCardRunning[1] = 0;

    EXPECT_FALSE(hook.IsOperatingModeActive());
    card.m_bManualOperation = 1;
    EXPECT_TRUE(hook.IsOperatingModeActive());
    card.m_bManualOperation = 0;

    EXPECT_TRUE(hook.MayMove());
    card.m_bBusy = 1;
    EXPECT_FALSE(hook.MayMove());
    app.PreTranslateMessage(Key(VK_RIGHT));
    Sleep(100);
    EXPECT_FALSE(hook.IsJogging());
    app.PreTranslateMessage(Key(VK_RIGHT, WM_KEYUP));
    card.m_bBusy = 0;
    EXPECT_NEAR(sim.ProfilePosition(1), 1'000'000, 1);
}

}  // namespace
