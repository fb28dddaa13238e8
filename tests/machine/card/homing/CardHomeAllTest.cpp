// The home button's home-all on the simulated machine: the heads first, X and Y once every head
// is up and homed, Y's park at the home offsets last.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "machine/card/CardCalls.h"
#include "machine/card/homing/CardHomeAll.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using Worker = CNewMotionCard::HomeAllWorker;

constexpr std::int64_t kGatePollUs = 200'000;
// A worker that ends on a flag it polls every 200 ms: the poll, and the calls after it.
constexpr std::int64_t kGiveUpUs = kGatePollUs + 1'000;

void ResetHomeAllFlags() {
    g_bHomingAll = 0;
    g_bHead1Homed = g_bHead2Homed = g_bHead3Homed = 0;
    g_bHomingAbort = 0;
    g_bAuxHomed = 0;
    g_bS3AuxHomed = 0;
}

class HomeAll : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        g_LangTable.SetTexts(card_test::NumberedTexts(card_test::kRunTextCount));
        ResetHomeAllFlags();
        // Each axis finds its switch on the way from 0: the lift axis searches towards negative, the
        // others towards positive.
        sim.SetHomeSwitch(1, 100000.0, 110000.0);
        sim.SetHomeSwitch(2, 50000.0, 60000.0);
        sim.SetHomeSwitch(3, -3000.0, -2000.0);
        sim.SetHomeSwitch(4, 1000.0, 2000.0);
        sim.ClearJournal();
    }
    void TearDown() override {
        card.EndHomeAll();
        ResetHomeAllFlags();
        MotionFixture::TearDown();
    }

    void MarkHomed(std::initializer_list<int> axes) {
        for (const int axis : axes)
            card.m_bAxisHomed[axis - 1] = 1;
    }

    std::map<Worker, CNewMotionCard::HomeAllWorkerResult> Results() {
        std::map<Worker, CNewMotionCard::HomeAllWorkerResult> found;
        for (const auto& r : card.HomeAllWorkerResults())
            found.emplace(r.worker, r);
        return found;
    }

    std::vector<ruviri::gts::ProfileMoveEvent> Moves(short profile) const {
        std::vector<ruviri::gts::ProfileMoveEvent> found;
        for (const auto& m : sim.JournalCopy().moves)
            if (m.profile == profile)
                found.push_back(m);
        return found;
    }

    // X and Y stood still: no move of their profiles and no segment of a coordinate system.
    void ExpectGantryUnmoved() const {
        const auto journal = sim.JournalCopy();
        EXPECT_TRUE(journal.segments.empty());
        for (const auto& m : journal.moves)
            EXPECT_TRUE(m.profile != 1 && m.profile != 2) << m.profile;
    }
};

TEST_F(HomeAll, OnlyTheUnhomedHeadIsHomedAndNothingParks) {
    MarkHomed({1, 2, 3, 5, 6, 7, 8});
    EXPECT_EQ(card.StartHomeAll(), 1);
    card.WaitForHomeAll();
    const auto results = Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.at(Worker::Head1).result, 1);
    EXPECT_EQ(card.m_bAxisHomed[3], 1);
    EXPECT_EQ(LogCount(Text(1290)), 1);
    ExpectGantryUnmoved();
    EXPECT_EQ(LogCount(Text(1297)), 0);
    // With no park to end it, the home-all ends with its last worker: runs are not refused.
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_FALSE(card.IsBlockedForRun());
}

TEST_F(HomeAll, AFailedHeadLeavesXAndYWhereTheyStand) {
    struct Case {
        const char* name;
        short alarmedProfile;
        bool liftHomed;
    };
    // A servo alarm on the rotary axis; on the lift axis the raise's own homing fails, and the
    // knife may still be down.
    for (const Case c : {Case{"rotary axis", 4, true}, Case{"lift axis", 3, false}}) {
        SCOPED_TRACE(c.name);
        card.ResetAxisState();
        ResetHomeAllFlags();
        boxes.clear();
        sim.SetServoAlarm(3, false);
        sim.SetServoAlarm(4, false);
        sim.SetServoAlarm(c.alarmedProfile, true);
        if (c.liftHomed)
            MarkHomed({3});
        sim.ClearJournal();
        EXPECT_EQ(card.StartHomeAll(), 5);
        card.WaitForHomeAll();
        const auto results = Results();
        const auto head1 = results.at(Worker::Head1);
        EXPECT_EQ(head1.result, 0);
        EXPECT_EQ(results.at(Worker::Head2).result, 1);
        EXPECT_EQ(results.at(Worker::Head3).result, 1);
        for (const Worker w : {Worker::X, Worker::Y}) {
            const auto r = results.at(w);
            EXPECT_EQ(r.result, 0);
            EXPECT_GE(r.endedUs, head1.endedUs);
            EXPECT_LE(r.endedUs - head1.endedUs, kGiveUpUs);
        }
        EXPECT_EQ(results.count(Worker::Park), 0u);
        ExpectGantryUnmoved();
        EXPECT_EQ(card.m_bAxisHomed[0], 0);
        EXPECT_EQ(card.m_bAxisHomed[1], 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(668));
        EXPECT_EQ(g_bHomingAbort, 1);
        EXPECT_EQ(g_bHomingAll, 0);
    }
}

// X cannot home (its servo alarm): the home-all ends within seconds, as a failed head ends it; Y
// gives up, nothing parks, runs are no longer refused, and the operator is told it was X.
TEST_F(HomeAll, AnXThatCannotHomeEndsTheHomeAll) {
    MarkHomed({3, 4, 5, 6, 7, 8});
    sim.SetServoAlarm(1, true);
    const std::int64_t t0 = sim.Now();
    ASSERT_EQ(card.StartHomeAll(), 2);
    while (g_bHomingAll != 0 && sim.Now() - t0 < 10'000'000)
        Sleep(10);
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_LE(sim.Now() - t0, 5'000'000);
    card.EndHomeAll();
    const auto results = Results();
    EXPECT_EQ(results.at(Worker::X).result, 0);
    EXPECT_EQ(results.at(Worker::Y).result, 0);
    EXPECT_EQ(results.count(Worker::Park), 0u);
    EXPECT_EQ(card.m_bAxisHomed[0], 0);
    EXPECT_EQ(LogCount("error - " + Text(2800)), 1);
    EXPECT_FALSE(card.IsBlockedForRun());
    sim.SetServoAlarm(1, false);
}

TEST_F(HomeAll, TheGateWaitsForTheAuxiliaryAxisOfTheArrangement) {
    struct Case {
        const char* name;
        std::function<void(MachineParameters&)> arrange;
        std::atomic<int>* awaited;  // null: nothing beyond the heads
        std::atomic<int>* other;
    };
    const Case cases[] = {
        {"plain", [](MachineParameters&) {}, nullptr, nullptr},
        {"printer", [](MachineParameters& p) { p.m_bUsePrinterFun = 1; }, &g_bAuxHomed, &g_bS3AuxHomed},
        {"S3",
         [](MachineParameters& p) {
             p.m_iMachineType = 4;
             p.m_bisS3 = 1;
             p.m_bisS3_T = 1;
         },
         &g_bS3AuxHomed, &g_bAuxHomed},
    };
    constexpr std::int64_t kAuxHomedAfterUs = 1'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para = DefaultMachineParameters();
        card_test::SearchHomeTowardsPositive(card.m_Para);
        c.arrange(card.m_Para);
        card.BuildProfileMap();
        card.ResetAxisState();
        card.RefreshWorkingTables();
        sim.SetPhysicalPosition(1, 0.0);
        ResetHomeAllFlags();
        g_bHomingAll = 1;
        g_bHead1Homed = g_bHead2Homed = g_bHead3Homed = 1;
        // The other arrangement's flag opens nothing.
        if (c.other != nullptr)
            *c.other = 1;
        sim.ClearJournal();
        const std::int64_t t0 = sim.Now();
        if (c.awaited != nullptr) {
            std::atomic<int>* awaited = c.awaited;
            sim.Schedule(t0 + kAuxHomedAfterUs, [awaited](ruviri::gts::SimCard&) { *awaited = 1; });
        }
        int result = -1;
        {
            ruviri::win::Thread x([&] { result = card.HomeXAfterHeads(); });
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(card.m_bAxisHomed[0], 1);
        const auto moves = Moves(1);
        ASSERT_FALSE(moves.empty());
        if (c.awaited == nullptr) {
            EXPECT_LT(moves.front().startTime - t0, 10'000);
        } else {
            EXPECT_GE(moves.front().startTime - t0, kAuxHomedAfterUs);
            EXPECT_LE(moves.front().startTime - t0, kAuxHomedAfterUs + kGiveUpUs);
        }
    }
}

TEST_F(HomeAll, YHomedBeforeXParksOnceBothAreHomed) {
    // X's switch lies far out: Y is homed long before it.
    sim.SetHomeSwitch(1, 400000.0, 410000.0);
    card.m_Para.m_dHomeOffset[0] = 20.0;
    card.m_Para.m_dHomeOffset[1] = 30.0;
    EXPECT_EQ(card.StartHomeAll(), 5);
    card.WaitForHomeAll();
    const auto results = Results();
    ASSERT_EQ(results.size(), 6u);
    for (const auto& [worker, r] : results)
        EXPECT_EQ(r.result, 1) << static_cast<int>(worker);
    EXPECT_LT(Moves(2).back().endTime, Moves(1).back().endTime);
    const auto journal = sim.JournalCopy();
    // The gantry moved only once the knife was up and its rotary axis homed.
    std::int64_t knifeDone = 0;
    for (const short profile : {3, 4}) {
        const auto knife = Moves(profile);
        ASSERT_FALSE(knife.empty()) << profile;
        knifeDone = std::max(knifeDone, knife.back().endTime);
    }
    for (const short profile : {1, 2}) {
        const auto gantry = Moves(profile);
        ASSERT_FALSE(gantry.empty()) << profile;
        EXPECT_GE(gantry.front().startTime, knifeDone) << profile;
    }
    // The park: made after X was homed, to the home offsets, which became the origin.
    ASSERT_FALSE(journal.segments.empty());
    for (const auto& m : Moves(1))
        EXPECT_LE(m.endTime, journal.segments.front().startTime);
    EXPECT_NEAR(journal.segments.back().end[0], 20000.0, 1.0);
    EXPECT_NEAR(journal.segments.back().end[1], 30000.0, 1.0);
    EXPECT_EQ(sim.ProfilePosition(1), 0.0);
    EXPECT_EQ(sim.ProfilePosition(2), 0.0);
    // The homing zeroes each axis where it came to rest past its switch (how far past depends on
    // how soon its poll saw the capture).
    EXPECT_GT(sim.PhysicalPosition(1), 400000.0 + 20000.0);
    EXPECT_GT(sim.PhysicalPosition(2), 50000.0 + 30000.0);
    EXPECT_EQ(LogCount(Text(1297)), 1);
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_EQ(card.m_bBusy, 0);
    for (int axis = 1; axis <= 8; ++axis)
        EXPECT_EQ(card.m_bAxisHomed[axis - 1], 1) << axis;
    EXPECT_TRUE(boxes.empty());
}

// A stop clears the home-all flag: workers waiting at the gate, or for X, give up without moving.
TEST_F(HomeAll, AStopEndsTheWaitingWorkers) {
    g_bHomingAll = 1;
    int x = -1;
    int y = -1;
    const std::int64_t t0 = sim.Now();
    std::int64_t stoppedAt = 0;
    {
        ruviri::win::Thread xWorker([&] { x = card.HomeXAfterHeads(); });
        ruviri::win::Thread yWorker([&] { y = card.HomeYAfterHeads(); });
        Sleep(1000);
        stoppedAt = sim.Now();
        card.StopCutting();
    }
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_GE(stoppedAt - t0, 1'000'000);
    EXPECT_LE(sim.Now() - stoppedAt, kGiveUpUs);
    ExpectGantryUnmoved();
    EXPECT_EQ(card.m_bHomingStopped[0], 1);
}

TEST_F(HomeAll, AStopDuringTheParkKeepsTheOriginItHad) {
    // A long park (2000 mm, some 4 s), stopped once X is on its way. The machine's clock watches
    // for that moment itself, every millisecond, and stops the axes there as the stop button's
    // stop of the card does; the program's stop follows. A test thread polling from outside can
    // be held off the processor while the workers' card calls run the whole park.
    card.m_Para.m_dHomeOffset[0] = 2000.0;
    MarkHomed({3, 4, 5, 6, 7, 8});
    struct StopOnceParking {
        CNewMotionCard* card;
        std::shared_ptr<std::atomic<bool>> stopped;
        void operator()(ruviri::gts::SimCard& s) const {
            // Both axes homed: the only move of X left is the park.
            if (card->m_bAxisHomed[0] && card->m_bAxisHomed[1] && s.ProfilePosition(1) > 1000.0) {
                CardStop(1, 1023, 0);
                *stopped = true;
            } else if (s.Now() < 60'000'000) {
                s.Schedule(s.Now() + 1000, *this);
            }
        }
    };
    const auto stopped = std::make_shared<std::atomic<bool>>(false);
    sim.Schedule(sim.Now() + 1000, StopOnceParking{&card, stopped});
    EXPECT_EQ(card.StartHomeAll(), 2);
    for (int ms = 0; ms < 60'000 && !*stopped; ++ms)
        Sleep(1);
    ASSERT_TRUE(*stopped);
    card.StopCutting();
    card.WaitForHomeAll();
    EXPECT_EQ(Results().at(Worker::Park).result, 0);
    EXPECT_EQ(LogCount(Text(1297)), 0);
    // X stopped on its way, still counted from its home switch.
    EXPECT_GT(sim.ProfilePosition(1), 1000.0);
    EXPECT_LT(sim.ProfilePosition(1), 1999000.0);
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_EQ(card.m_bBusy, 0);
}

TEST_F(HomeAll, TheHomeButtonIsRefusedWhileTheMachineIsBusy) {
    struct Case {
        const char* name;
        std::function<void(CNewMotionCard&)> busy;
        std::function<void(CNewMotionCard&)> idle;
    };
    const Case cases[] = {
        {"cutting thread", [](CNewMotionCard& c) { c.m_hCuttingThread = 1; },
         [](CNewMotionCard& c) { c.m_hCuttingThread = 0; }},
        {"motion command", [](CNewMotionCard& c) { c.m_bBusy = 1; },
         [](CNewMotionCard& c) { c.m_bBusy = 0; }},
        {"manual operation", [](CNewMotionCard& c) { c.m_bManualOperation = 1; },
         [](CNewMotionCard& c) { c.m_bManualOperation = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.busy(card);
        EXPECT_EQ(card.StartHomeAll(), -1);
        c.idle(card);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(2780));
        EXPECT_EQ(g_bHomingAll, 0);
    }
    EXPECT_EQ(LogCount("error - " + Text(2780)), 3);
    EXPECT_TRUE(card.HomeAllWorkerResults().empty());
    EXPECT_TRUE(sim.JournalCopy().moves.empty());
}

TEST_F(HomeAll, ASecondPressWhileHomingChangesNothing) {
    EXPECT_EQ(card.StartHomeAll(), 5);
    EXPECT_EQ(card.StartHomeAll(), -1);
    EXPECT_EQ(LogCount(Text(2781)), 1);
    card.WaitForHomeAll();
    EXPECT_EQ(card.HomeAllWorkerResults().size(), 6u);
    EXPECT_EQ(LogCount(Text(1297)), 1);
    EXPECT_TRUE(boxes.empty());
    // Once it has ended the button homes again; everything is homed now, so nothing runs.
    EXPECT_EQ(card.StartHomeAll(), 0);
    EXPECT_EQ(g_bHomingAll, 0);
    EXPECT_EQ(g_bHead1Homed + g_bHead2Homed + g_bHead3Homed, 3);
}

}  // namespace
