// Sheet loading with the suction cups, the material feeds, the paper stack and the axis-1 feed
// with its clamp, checked as the simulated card saw them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::BoxSensor;
using ruviri::gts::FollowerInput;
using ruviri::gts::GtsCall;
using ruviri::gts::InputBank;
using ruviri::gts::OutputBank;
using ruviri::gts::OutputKind;
using Strings = std::vector<std::string>;

// Outputs of the sheet loader in these tests.
constexpr int kSuction = 1;
constexpr int kCups = 2;
constexpr int kPush = 3;
constexpr int kTable = 4;
constexpr int kTableRear = 5;
constexpr int kPaperCheck = 6;
constexpr int kFan = 9;

class Material : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        GT_OpenExtMdl("gts.dll");
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 4;
        p.m_bNoPaperFeed = 0;
        p.m_bSmallMachine_roller_material = 0;
        p.m_combo_roller_material_check = 0;
        p.m_iDuidaoPort = 0;
        p.m_iPreissureDetectPort = 0;
        p.m_iFanPort = kFan;
        p.m_iFanDelayTime = 0;
        p.m_combo_SunkPaper_Port = kSuction;
        p.m_combo_xipan_Port = kCups;
        p.m_combo_PushPaper_Port = kPush;
        p.m_combo_table_Port = kTable;
        p.m_combo_table_port_rear = kTableRear;
        p.m_combo_paper_check_Port = kPaperCheck;
        p.m_dSunkPaperPos = 100.0;
        p.m_dPos4BackPaper = 300.0;
        p.m_dSuckPaperFastVel = 20.0;
        p.m_dSuckPaperVel = 5.0;
        p.m_iSuckPaperDelayBefore = 20;
        p.m_iSuckPaperDelayAfter = 30;
        p.m_iPushPaperDelayAfter = 40;
        p.m_iRealsePaperDelayBefore = 50;
        p.m_iRealsePaperDelayAfter = 60;
        p.m_dSuckBackDis = 10.0;
        p.m_iSuckBackTimes = 2;
        p.m_iCheckSuckerPort = 0;
        p.m_dTableSizeX = 1000.0;
        p.m_dTableSizeY = 800.0;
        p.m_dAxisMinTrave[1] = -300.0;
        p.m_iStopPort = 0;
        card.RefreshWorkingTables();
        sim.SetInput(InputBank::General, kPaperCheck, true);
        sim.ClearJournal();
    }

    // Every switched output bit since the last journal clear: "+3" on, "-3" off (general
    // outputs), "+E0:5" for module 0; only the listed general outputs when a list is given.
    Strings Switches(const std::vector<int>& only = {}) const {
        Strings found;
        for (const auto& e : sim.JournalCopy().outputs) {
            if (e.kind == OutputKind::Dac)
                continue;
            for (int bit = 1; bit <= 16; ++bit) {
                const long mask = 1L << (bit - 1);
                if ((e.before & mask) == (e.after & mask))
                    continue;
                const bool on = (e.after & mask) == 0;
                char text[16];
                if (e.kind == OutputKind::General) {
                    if (!only.empty() && std::find(only.begin(), only.end(), bit) == only.end())
                        continue;
                    std::snprintf(text, sizeof text, "%c%d", on ? '+' : '-', bit);
                } else {
                    std::snprintf(text, sizeof text, "%cE%d:%d", on ? '+' : '-', e.index, bit);
                }
                found.emplace_back(text);
            }
        }
        return found;
    }
    // The end points (mm, Y or X as asked) of the segments of coordinate system 1.
    std::vector<double> SegmentEnds(int coordinate) const {
        std::vector<double> ends;
        for (const auto& s : sim.JournalCopy().segments)
            if (s.crd == 1)
                ends.push_back(std::round(s.end[coordinate] / 1000.0 * 10.0) / 10.0);
        return ends;
    }
    bool GeneralOn(int bit) const { return (sim.OutputWord() & (1L << (bit - 1))) == 0; }
};

// --- Sheet loading ---------------------------------------------------------------------------------------

TEST_F(Material, AFullLoadSwitchesInOrderShakesAndDropsTheSheet) {
    ASSERT_EQ(card.LoadSheet(), 1);
    EXPECT_EQ(Switches({kSuction, kCups, kPush, kTable, kTableRear}),
              (Strings{"+1", "+4", "+5", "+3", "+2", "-2", "-3", "+2", "-1", "-4", "-5", "-2"}));
    // To the pick point, two shakes there and back, to the drop point.
    EXPECT_EQ(SegmentEnds(1), (std::vector<double>{100, 110, 100, 110, 100, 300}));
    EXPECT_EQ(card.m_dSheetCount.load(), 1.0);
    EXPECT_EQ(card.m_bFeedMove[0].load(), 0);
    EXPECT_TRUE(GeneralOn(kFan));
}

TEST_F(Material, ShakingDistanceAndCount) {
    struct Case {
        double distance;
        int times;
        std::vector<double> ends;
    };
    const Case cases[] = {
        {50.0, 1, {100, 130, 100, 300}},  // the distance is limited to 30 mm
        {0.0, 3, {100, 300}},             // no distance: no shaking
        {10.0, 0, {100, 110, 100, 300}},  // at least one shake
    };
    for (const Case& c : cases) {
        card.m_Para.m_dSuckBackDis = c.distance;
        card.m_Para.m_iSuckBackTimes = c.times;
        card.m_pLastPoint.reset();
        sim.ClearJournal();
        EXPECT_EQ(card.LoadSheet(), 1);
        EXPECT_EQ(SegmentEnds(1), c.ends) << c.distance << " " << c.times;
    }
}

TEST_F(Material, TheDropPositionIsKeptOnTheMachine) {
    struct Case {
        double drop;
        double reached;
    };
    const Case cases[] = {{-500.0, -200.0}, {-150.0, -150.0}, {1200.0, 1000.0}};
    for (const Case& c : cases) {
        card.m_Para.m_dPos4BackPaper = c.drop;
        card.m_Para.m_dSuckBackDis = 0.0;
        card.m_pLastPoint.reset();
        sim.ClearJournal();
        ASSERT_EQ(card.LoadSheet(), 1);
        EXPECT_EQ(SegmentEnds(1).back(), c.reached) << c.drop;
    }
}

TEST_F(Material, TheGripCheck) {
    // 14 lies outside the module's inputs: no check.
    card.m_Para.m_iCheckSuckerPort = 14;
    EXPECT_EQ(card.LoadSheet(), 1);

    // Three inputs from 3 on: all active passes.
    card.m_Para.m_iCheckSuckerPort = 3;
    for (int n = 3; n <= 5; ++n)
        sim.SetInput(InputBank::Extended0, n, true);
    card.m_pLastPoint.reset();
    EXPECT_EQ(card.LoadSheet(), 1);
    EXPECT_EQ(card.m_dSheetCount.load(), 2.0);

    // One that stays inactive aborts before the drop, with the fan, suction, table and cups off.
    sim.SetInput(InputBank::Extended0, 4, false);
    card.m_pLastPoint.reset();
    sim.ClearJournal();
    EXPECT_EQ(card.LoadSheet(), 0);
    EXPECT_EQ(SegmentEnds(1), (std::vector<double>{100, 110, 100, 110, 100}));
    EXPECT_FALSE(GeneralOn(kFan));
    for (int output : {kSuction, kCups, kTable, kTableRear})
        EXPECT_FALSE(GeneralOn(output)) << output;
    EXPECT_EQ(card.m_dSheetCount.load(), 2.0);
}

TEST_F(Material, RefusalsAndQuestions) {
    MachineParameters& p = card.m_Para;
    // The roller-material input forbids loading.
    p.m_combo_roller_material_check = 7;
    sim.SetInput(InputBank::General, 7, true);
    EXPECT_EQ(card.LoadSheet(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1486));
    sim.SetInput(InputBank::General, 7, false);

    // Low air pressure: No gives up.
    p.m_iPreissureDetectPort = 8;
    sim.SetInput(InputBank::General, 8, true);
    boxes.clear();
    answers = {IDNO};
    EXPECT_EQ(card.LoadSheet(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(675));
    EXPECT_TRUE(sim.JournalCopy().segments.empty());
    sim.SetInput(InputBank::General, 8, false);

    // No paper on the stack: the operator is asked; No gives up, Yes looks again.
    sim.SetInput(InputBank::General, kPaperCheck, false);
    boxes.clear();
    answers = {IDNO};
    EXPECT_EQ(card.LoadSheet(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1472));
    EXPECT_TRUE(sim.JournalCopy().segments.empty());

    boxes.clear();
    answers = {IDYES, IDNO};
    EXPECT_EQ(card.LoadSheet(), 0);
    EXPECT_EQ(boxes.size(), 2u);

    // No sheet loading at all: done at once.
    p.m_bNoPaperFeed = 1;
    EXPECT_EQ(card.LoadSheet(), 1);
}

TEST_F(Material, TheLoaderWaitsForTheFeedToEnd) {
    card.m_Para.m_dSuckBackDis = 0.0;
    card.m_bFeedDone = 0;
    CNewMotionCard* target = &card;
    const std::int64_t done = sim.Now() + 5'000'000;
    sim.Schedule(done, [target](ruviri::gts::SimCard&) { target->m_bFeedDone = 1; });
    EXPECT_EQ(card.LoadSheet(), 1);
    EXPECT_GE(sim.Now(), done);

    // A stop request during the wait aborts.
    card.m_bFeedDone = 0;
    card.m_pLastPoint.reset();
    sim.Schedule(sim.Now() + 5'000'000, [](ruviri::gts::SimCard&) { g_bStopRequest = 1; });
    EXPECT_EQ(card.LoadSheet(), 0);
    EXPECT_FALSE(GeneralOn(kSuction));
}

// --- Material feed
// -------------------------------------------------------------------------------------------

TEST_F(Material, FeedByOutputPulseUsesTheDefaultPulseTimeBelowTwo) {
    MachineParameters& p = card.m_Para;
    p.m_bisS3 = p.m_bisS3_T = 0;
    p.m_bSpecialMachine = 0;
    p.m_combo_Feed_Port = 10;
    p.m_iFeed_Period = 700;
    for (int pulse : {1, 300}) {
        sim.ClearJournal();
        EXPECT_EQ(card.FeedMaterial(0.0, pulse), 1);
        std::int64_t on = -1, off = -1;
        for (const auto& e : sim.JournalCopy().outputs) {
            if (e.kind != OutputKind::General)
                continue;
            const long mask = 1L << 9;
            if ((e.before & mask) && !(e.after & mask))
                on = e.time;
            if (!(e.before & mask) && (e.after & mask))
                off = e.time;
        }
        EXPECT_EQ((off - on) / 1000, pulse == 1 ? 700 : 300);
    }
    EXPECT_EQ(card.m_bFeedDone.load(), 1);
}

TEST_F(Material, FeedByAxisMovesAtTheFeedSpeedAndPutsTheSpeedBack) {
    MachineParameters& p = card.m_Para;
    p.m_bisS3 = p.m_bisS3_T = 0;
    p.m_bSpecialMachine = 1;
    p.m_dFeedSpeed4Special = 6.0;  // m/min: 100 mm/s
    p.m_dAxisMinTrave[2] = -2000.0;
    p.m_dAxisMaxTravel[2] = 2000.0;
    const double speed = p.m_dMachiningSpeed[2];
    CNewMotionCard* target = &card;
    int doneDuringFeed = -1;
    sim.Schedule(sim.Now() + 200'000,
                 [target, &doneDuringFeed](ruviri::gts::SimCard&) { doneDuringFeed = target->m_bFeedDone; });
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.FeedMaterial(50.0, 0), 1);
    EXPECT_EQ(doneDuringFeed, 0);
    EXPECT_EQ(card.m_bFeedDone.load(), 1);
    EXPECT_NEAR(sim.PhysicalPosition(card.m_nAxisProfile[3]), 50'000.0, 1.0);
    EXPECT_EQ(p.m_dMachiningSpeed[2], speed);
    // 50 mm at 100 mm/s, plus the ramps.
    EXPECT_GT(sim.Now() - start, 500'000);
    EXPECT_LT(sim.Now() - start, 900'000);
}

TEST_F(Material, TheFeedThatKeepsThePositionLeavesTheAxisCoordinate) {
    MachineParameters& p = card.m_Para;
    p.m_bisS3 = 1;
    p.m_bisS3_T = 0;
    p.m_dFeedSpeed4Special = 6.0;
    p.m_iJialiaoPort = 11;
    const short profile = card.m_nAxisProfile[4];
    double before = 0.0;
    CardGetPrfPos(1, profile, &before, 1);
    EXPECT_EQ(card.FeedMaterial(20.0, 0), 1);
    double after = 0.0;
    CardGetPrfPos(1, profile, &after, 1);
    EXPECT_EQ(after, before);
    EXPECT_NEAR(sim.PhysicalPosition(profile) - before, 20.0 * p.m_dPulseStep[3], 1.0);
    EXPECT_FALSE(Calls(GtsCall::SetPrfPos).empty());
    EXPECT_FALSE(Calls(GtsCall::SynchAxisPos).empty());
    EXPECT_EQ(Switches({11}), (Strings{"+11", "-11"}));
}

// --- Paper stack
// ---------------------------------------------------------------------------------------------------

class PaperStack : public Material {
protected:
    void SetUp() override {
        Material::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_combo_Paper_Height_Port = 12;
        p.m_dPaperHeightCheckVel = 3.0;
        p.m_dPaperUpDownVel = 3.0;
        p.m_dOffsetHomeZ1 = 2.0;
        p.m_dAxisMinTrave[2] = -2000.0;
        p.m_dAxisMaxTravel[2] = 2000.0;
        p.m_iport4paperUp = 13;
        p.m_iport4paperDown = 14;
        p.m_iport4paperlimit_up = 15;
        p.m_iport4paperlimit_down = 16;
        p.m_iTableSpeed = 10;
        card.m_bAxisHomed[2] = 1;
    }
    // The stack top reaches the sensor once axis 3 is 40 mm up.
    void HeightSensorAt(double mm) {
        BoxSensor sensor;
        sensor.number = 12;
        sensor.ranges = {{card.m_nAxisProfile[3], mm * 1000.0, 1e9}};
        sim.AddBoxSensor(sensor);
    }
};

TEST_F(PaperStack, TheAxisSearchMovesUpToTheSensorThenByTheOffset) {
    HeightSensorAt(40.0);
    ASSERT_TRUE(card.PositionPaperStack());
    EXPECT_NEAR(sim.PhysicalPosition(card.m_nAxisProfile[3]) / 1000.0, 42.0, 0.2);
    EXPECT_EQ(card.m_bPaperStackReady, 1);

    // Starting above the sensor the search goes down until it releases.
    card.m_bPaperStackReady = 0;
    card.m_Para.m_dOffsetHomeZ1 = 0.0;
    ASSERT_TRUE(card.PositionPaperStack());
    EXPECT_NEAR(sim.PhysicalPosition(card.m_nAxisProfile[3]) / 1000.0, 40.0, 0.2);

    // Refusals: no paper, an unhomed axis.
    sim.SetInput(InputBank::General, kPaperCheck, false);
    EXPECT_FALSE(card.PositionPaperStack());
    sim.SetInput(InputBank::General, kPaperCheck, true);
    card.m_bAxisHomed[2] = 0;
    EXPECT_FALSE(card.PositionPaperStack());
}

TEST_F(PaperStack, ASearchThatNeverMeetsTheSensorFindsNoStackTop) {
    HeightSensorAt(1500.0);
    EXPECT_FALSE(card.PositionPaperStack());
    EXPECT_EQ(card.m_bPaperStackReady, 0);
}

TEST_F(PaperStack, TheOutputSearchFromAboveGoesDownPastTheSensorAndUpAgain) {
    MachineParameters& p = card.m_Para;
    p.m_bSpecialMachine = 1;
    p.m_dOffsetHomeZ1 = 0.0;
    // The height sensor is covered until the stack has run down for 300 ms.
    FollowerInput follower;
    follower.number = 12;
    follower.outputNumber = 14;
    follower.delayMs = 300;
    follower.inverted = true;
    sim.AddFollower(follower);
    ASSERT_TRUE(card.IsGeneralInputActive(12));
    const std::int64_t start = sim.Now();
    ASSERT_TRUE(card.PositionPaperStack());
    EXPECT_EQ(Switches({13, 14}), (Strings{"+14", "-14", "+13", "-13"}));
    // 300 ms until the sensor releases and 500 ms more.
    std::int64_t downOn = 0, downOff = 0;
    for (const auto& e : sim.JournalCopy().outputs) {
        const long mask = 1L << 13;
        if (e.kind == OutputKind::General && (e.before & mask) != (e.after & mask))
            ((e.after & mask) == 0 ? downOn : downOff) = e.time;
    }
    EXPECT_GE(downOff - downOn, 800'000);
    EXPECT_LT(downOff - downOn, 900'000);
    EXPECT_GT(sim.Now(), start);
    EXPECT_EQ(card.m_bPaperStackReady, 1);
}

TEST_F(PaperStack, TheOffsetPulseAndTheLimits) {
    MachineParameters& p = card.m_Para;
    p.m_bSpecialMachine = 1;
    sim.SetInput(InputBank::General, 12, true);
    // Height active, lower limit active: no search; a negative offset pulses the down output
    // for 1000 x 0.5 / 10 = 50 ms, unless the lower limit is reached... here the limit is free.
    p.m_dOffsetHomeZ1 = -0.5;
    sim.SetInput(InputBank::General, 16, true);
    EXPECT_TRUE(card.PositionPaperStack());
    EXPECT_TRUE(Switches({13, 14}).empty()) << "the lower limit is active: the down pulse refuses";
    sim.SetInput(InputBank::General, 16, false);

    // Height active and the stack free below: the search from above, then the down pulse.
    sim.ClearJournal();
    sim.SetInput(InputBank::General, 12, false);
    sim.Schedule(sim.Now() + 100'000,
                 [](ruviri::gts::SimCard& c) { c.SetInput(InputBank::General, 12, true); });
    EXPECT_TRUE(card.PositionPaperStack());
    EXPECT_EQ(Switches({13, 14}), (Strings{"+13", "-13", "+14", "-14"}));

    // The upper limit active refuses.
    sim.SetInput(InputBank::General, 12, false);
    sim.SetInput(InputBank::General, 15, true);
    EXPECT_FALSE(card.PositionPaperStack());
}

TEST_F(PaperStack, TheFollowerRaisesAfterASheetCountGivenByTheThickness) {
    MachineParameters& p = card.m_Para;
    struct Case {
        double thickness;
        double each;
        double sheets;
        bool raises;
        double moved;
    };
    const Case cases[] = {
        {0.1, 2.0, 19.0, false, 0.0},
        {0.1, 2.0, 20.0, true, 2.0},
        {1.0, 0.0, 5.0, true, 0.0},  // 0 counts with 5 mm and raises by 0
        {1.0, 0.0, 4.0, false, 0.0},
    };
    const short profile = card.m_nAxisProfile[3];
    for (const Case& c : cases) {
        p.m_dPaperThickness = c.thickness;
        p.m_dPaperHeightEachTime = c.each;
        card.m_dSheetCount = c.sheets;
        g_bStopRequest = 0;
        card.m_hCuttingThread = 1;
        card.m_bJobRunning = 1;
        g_dwCutThreadId[0] = thread;
        CNewMotionCard* target = &card;
        // The job ends after one round of checks.
        sim.Schedule(sim.Now() + 300'000, [target](ruviri::gts::SimCard&) { target->m_hCuttingThread = 0; });
        const double before = sim.PhysicalPosition(profile);
        EXPECT_FALSE(card.FollowPaperStack());
        EXPECT_NEAR((sim.PhysicalPosition(profile) - before) / 1000.0, c.moved, 0.01) << c.sheets;
        EXPECT_EQ(card.m_dSheetCount.load(), c.raises ? 0.0 : c.sheets) << c.sheets;
    }
    // No paper feed: nothing to follow.
    p.m_bNoPaperFeed = 1;
    EXPECT_TRUE(card.FollowPaperStack());
}

// --- The axis-1 feed with the clamp
// --------------------------------------------------------------------------------------

class ClampFeed : public Material {
protected:
    void SetUp() override {
        Material::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 2;
        p.m_bFeedwithoutBump = 0;
        p.m_bUseDualBump = 0;
        p.m_bX8AssistFeed = 0;
        p.m_iJialiaoPort = 11;
        p.m_iFanchuiCylinderPort = 12;
        p.m_airreversetime = 0;
        p.m_iAirRevserStartDelay = 0;
        p.m_dAxisMinTrave[0] = 0.0;
        p.m_dAxisMaxTravel[0] = 100.0;
        p.m_dMaterialFeedVel = 12.0;
        card.BuildProfileMap();
        card.RefreshWorkingTables();
        // Homed lift axes: the clamp's head raise has nothing to home.
        for (int axis = 1; axis <= kAxisCount; ++axis)
            card.m_bAxisHomed[axis - 1] = 1;
        sim.ClearJournal();
    }
    // Moves of axis 1 in mm, rounded to 0.1.
    std::vector<double> Axis1Moves() const {
        std::vector<double> moves;
        for (const auto& m : sim.JournalCopy().moves)
            if (m.profile == card.m_nAxisProfile[1])
                moves.push_back(std::round((m.endPosition - m.startPosition) / 100.0) / 10.0);
        return moves;
    }
};

TEST_F(ClampFeed, ShortFeedsAndAnUnhomedAxis) {
    EXPECT_TRUE(card.FeedMaterialByAxis1(0.9, true));
    EXPECT_TRUE(card.FeedMaterialByAxis1(-0.9, true));
    card.m_dPendingFeedLength = 0.5;
    EXPECT_TRUE(card.FeedMaterialByAxis1(500.0, false));
    EXPECT_TRUE(sim.JournalCopy().moves.empty());

    bool feedButton = true;
    ruviri::CardPanelHooks hooks;
    hooks.enableFeedButton = [&](bool enabled) { feedButton = enabled; };
    ruviri::CardPanelHooks previous = ruviri::SetCardPanelHooks(hooks);
    card.m_bAxisHomed[0] = 0;
    EXPECT_FALSE(card.FeedMaterialByAxis1(50.0, true));
    ruviri::SetCardPanelHooks(previous);
    EXPECT_TRUE(sim.JournalCopy().moves.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(640));
    EXPECT_EQ(LogCount("warning - " + Text(640)), 1);
    EXPECT_FALSE(feedButton);
}

TEST_F(ClampFeed, ALongFeedRunsInEqualStrokesClampedOnlyWhileFeeding) {
    ASSERT_TRUE(card.FeedMaterialByAxis1(350.0, true));
    // Back to the far end unclamped, then 87.5 mm clamped, four times.
    EXPECT_EQ(Axis1Moves(), (std::vector<double>{100, -87.5, 87.5, -87.5, 87.5, -87.5, 87.5, -87.5}));
    // The clamp is on during each stroke and off during each return.
    const auto journal = sim.JournalCopy();
    auto clampOnAt = [&](std::int64_t t) {
        bool on = false;
        for (const auto& e : journal.outputs)
            if (e.kind == OutputKind::General && e.time <= t)
                on = (e.after & (1L << 10)) == 0;
        return on;
    };
    int strokes = 0;
    for (const auto& m : journal.moves) {
        if (m.profile != card.m_nAxisProfile[1])
            continue;
        const std::int64_t middle = (m.startTime + m.endTime) / 2;
        const bool feeding = m.endPosition < m.startPosition;
        EXPECT_EQ(clampOnAt(middle), feeding);
        strokes += feeding ? 1 : 0;
    }
    EXPECT_EQ(strokes, 4);
    EXPECT_FALSE(GeneralOn(11));
    EXPECT_EQ(card.m_bFeeding.load(), 0);
}

TEST_F(ClampFeed, WithGearingTheConveyorFollowsAxisOneWhileClamped) {
    MachineParameters& p = card.m_Para;
    p.m_bX8AssistFeed = 1;
    card.StartSuction();  // the fan is on before the feed
    ASSERT_TRUE(GeneralOn(kFan));
    sim.ClearJournal();
    const short conveyor = card.m_nAxisProfile[4];
    ASSERT_GT(conveyor, 0);
    const double conveyorBefore = sim.PhysicalPosition(conveyor);
    ASSERT_TRUE(card.FeedMaterialByAxis1(350.0, true));
    // Only the clamped strokes carry the conveyor along: 4 x 87.5 mm towards the minimum.
    EXPECT_NEAR(sim.PhysicalPosition(conveyor) - conveyorBefore, -350.0 * 1000.0, 2.0);
    // After the feed the conveyor no longer follows axis 1.
    const double conveyorAfter = sim.PhysicalPosition(conveyor);
    ASSERT_EQ(card.MoveAxisBy(1, 1, 10.0), 1);
    EXPECT_EQ(sim.PhysicalPosition(conveyor), conveyorAfter);
    EXPECT_TRUE(GeneralOn(kFan));
}

// --- The workers of the feeds and the paper stack
// ----------------------------------------------------------------------------

TEST_F(Material, ThePaperFeedWorkerFeedsTheConfiguredDistance) {
    MachineParameters& p = card.m_Para;
    p.m_bisS3 = p.m_bisS3_T = 0;
    p.m_bSpecialMachine = 1;
    p.m_dFeedSpeed4Special = 6.0;
    p.m_dDistance4Feed = 30.0;
    p.m_dAxisMinTrave[2] = -2000.0;
    p.m_dAxisMaxTravel[2] = 2000.0;
    EXPECT_EQ(card.PaperFeedWorker(), 1);
    EXPECT_NEAR(sim.PhysicalPosition(card.m_nAxisProfile[3]), 30'000.0, 1.0);
}

TEST_F(PaperStack, ThePaperLiftWorkerAnswersWhetherTheStackReachedTheSensor) {
    HeightSensorAt(1500.0);
    EXPECT_EQ(card.PaperLiftWorker(), 0);
    EXPECT_EQ(card.m_bPaperStackReady, 0);
    card.m_Para.m_bNoPaperFeed = 1;
    EXPECT_EQ(card.PaperLiftWorker(), 1);
    EXPECT_EQ(card.m_bPaperStackReady, 1);
}

TEST_F(PaperStack, ThePaperLiftWorkerBringsTheStackTopToTheSensor) {
    HeightSensorAt(40.0);
    EXPECT_EQ(card.PaperLiftWorker(), 1);
    EXPECT_NEAR(sim.PhysicalPosition(card.m_nAxisProfile[3]) / 1000.0, 42.0, 0.2);
}

// The bottom panel's feed by length: the pending length, run as the manual operation so that the
// panel's stop reaches it, and the panel's start button back to idle at the end either way.
TEST_F(ClampFeed, ThePanelWorkerFeedsThePendingLengthAndTheStopEndsIt) {
    int idle = 0;
    int manualDuringFeed = -1;
    ruviri::CardOperatorHooks hooks;
    hooks.setBottomPanelIdle = [&] { ++idle; };
    ruviri::CardOperatorHooks previous = ruviri::SetCardOperatorHooks(hooks);
    CNewMotionCard* target = &card;
    sim.Schedule(sim.Now() + 300'000, [target, &manualDuringFeed](ruviri::gts::SimCard&) {
        manualDuringFeed = target->m_bManualOperation;
    });
    card.m_dPendingFeedLength = 350.0;
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.PanelOperationWorker(), 1);
    const std::int64_t whole = sim.Now() - start;
    EXPECT_EQ(Axis1Moves(), (std::vector<double>{100, -87.5, 87.5, -87.5, 87.5, -87.5, 87.5, -87.5}));
    EXPECT_EQ(manualDuringFeed, 1);
    EXPECT_EQ(card.m_bManualOperation, 0);
    EXPECT_EQ(g_dwManualThreadId.load(), 0u);
    EXPECT_EQ(idle, 1);

    // The stop half way ends the feed there.
    sim.ClearJournal();
    sim.Schedule(sim.Now() + whole / 2, [target](ruviri::gts::SimCard&) { target->StopCutting(); });
    EXPECT_EQ(card.PanelOperationWorker(), 0);
    EXPECT_LT(Axis1Moves().size(), 8u);
    EXPECT_FALSE(GeneralOn(11));
    EXPECT_EQ(card.m_bManualOperation, 0);
    EXPECT_EQ(idle, 2);
    ruviri::SetCardOperatorHooks(previous);
}

}  // namespace
