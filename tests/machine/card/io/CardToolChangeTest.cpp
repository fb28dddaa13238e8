// The tool magazine's opening and closing and the automatic mill tool change, on the simulated card.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "machine/card/CardCalls.h"
#include "machine/parameters/MillToolLibParameters.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

namespace fs = std::filesystem;
using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::OutputBank;
using ruviri::gts::OutputKind;
using ruviri::gts::SegmentEvent;

// General outputs are numbered from 1, as Switches() expects them. Positions are in millimetres,
// and the times read from the simulated clock are in microseconds.
constexpr int kGripper = 5;
constexpr int kMagazine = 6;
constexpr int kSpindle = 7;
constexpr double kRow = 1000.0;
constexpr double kStationZ = 20.0;

// Station 0 stands at x 300, station 1 at 400 and station 2 at 500, so the x where a segment ends
// tells which station it went to.
double StationX(int n) {
    return 300.0 + 100.0 * n;
}

// A test calls an operation, then reads the segments and output changes with their times from the
// simulator's journal, and the bookings from the library copy or the saved file. At the start tool
// 0 "F4" is in the spindle, tool 1 "E6" in station 0 and tool 2 "B3" in station 1.
class ToolChange : public MotionFixture {
protected:
    // Two tests call this again for each of their cases, so what a change alters has to be reset
    // here: message boxes, library, library file, stop request and head position.
    void SetUp() override {
        MotionFixture::SetUp();
        boxes.clear();
        // The texts of this card's own block as well.
        std::vector<CString> texts;
        // The messages checked below go up to number 2200, so the table has to reach past that.
        for (int n = 0; n < 2300; ++n)
            texts.emplace_back(Text(n).c_str());
        g_LangTable.SetTexts(std::move(texts));
        MachineParameters& p = card.m_Para;
        p.m_iCurrentTool[0] = 7;
        p.m_iSpindlePort = kSpindle;
        p.m_dOffsetDis4SwithTool = 10.0;
        p.m_iDelay4PutTool = 300;
        p.m_iDelay4GetTool = 600;
        for (int axis = 0; axis < kAxisCount; ++axis)
            card.m_bAxisHomed[axis] = 1;
        MillToolLibParameters& lib = card.m_MillToolLib;
        lib = MillToolLibParameters();
        for (int n = 0; n < kToolStationCount; ++n) {
            lib.m_toolStationPosx[n] = StationX(n);
            lib.m_toolStationPosy[n] = kRow;
            lib.m_toolStationPosz[n] = kStationZ;
        }
        // Stations 0 and 1 hold tools, 2 is the first free one.
        Book(0, 1, "E6");
        Book(1, 2, "B3");
        lib.m_CurrentToolIndex = 0;
        lib.m_CurrentToolName = "F4";
        lib.m_combo_GripperPort = kGripper;
        lib.m_combo_ToolTableUpDownPort = kMagazine;
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        // With the file removed first, one that exists later was written by the operation under
        // test.
        fs::remove(MillToolLibParaPath());
        g_bStopRequest = 0;
        PlaceHead(400.0, 1200.0);
    }
    // Index and name make up one booking and belong together, because SelectMillTool() finds no
    // station when just one of the two matches. A station emptied by a change reads index -1 and
    // an empty name.
    void Book(int station, int index, const char* name) {
        card.m_MillToolLib.m_toolStationToolIndex[station] = index;
        card.m_MillToolLib.m_toolStationToolName[station] = name;
    }
    // Axis 1 is x and axis 2 is y, at 1000 pulses per millimetre; z is left alone. The journal is
    // cleared last, so what it holds afterwards stems from the steps that follow.
    void PlaceHead(double x, double y) {
        sim.SetPhysicalPosition(1, x * 1000.0);
        sim.SetPhysicalPosition(2, y * 1000.0);
        sim.ClearJournal();
    }
    std::vector<SegmentEvent> Segments() const { return sim.JournalCopy().segments; }
    // The general output changes of one output: time and whether it went on.
    std::vector<std::pair<std::int64_t, bool>> Switches(int output) const {
        std::vector<std::pair<std::int64_t, bool>> found;
        // Outputs are active low, so a cleared bit means on. Output 6 has the mask 0x20: ffff to
        // ffdf is found as true (on), ffdf to ffff as false (off). A change of another output
        // leaves the masked XOR at zero and is skipped.
        const long bit = 1L << (output - 1);
        for (const auto& e : sim.JournalCopy().outputs)
            if (e.kind == OutputKind::General && ((e.before ^ e.after) & bit) != 0)
                found.emplace_back(e.time, (e.after & bit) == 0);
        return found;
    }
    static double Mm(double pulses) { return pulses / 1000.0; }
};

// --- Magazine up and down ---------------------------------------------------------------------------

TEST_F(ToolChange, TheMagazineOpensOnlyTenMillimetresOrMoreFromTheRow) {
    // At y 1009.9 the head is 9.9 from the row and is refused before the output switches; at y 990
    // it is exactly 10 away on the other side and is accepted. The limit is therefore inclusive
    // and holds on both sides of the row.
    PlaceHead(400.0, kRow + 9.9);
    EXPECT_EQ(card.OpenToolMagazine(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(1462));
    EXPECT_EQ(LogCount("error - " + Text(1462)), 1);
    EXPECT_EQ(card.m_bMagazineFailed.load(), 1);
    EXPECT_EQ(card.m_bMagazineOpened.load(), 0);
    EXPECT_TRUE(Switches(kMagazine).empty());

    boxes.clear();
    // Cleared by hand, so that the 0 expected below speaks for the second call alone.
    card.m_bMagazineFailed = 0;
    PlaceHead(400.0, kRow - 10.0);
    EXPECT_EQ(card.OpenToolMagazine(), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(card.m_bMagazineOpened.load(), 1);
    EXPECT_EQ(card.m_bMagazineFailed.load(), 0);
    EXPECT_TRUE(card.IsOutputOn(1, kMagazine));
}

TEST_F(ToolChange, AnOutputThatDoesNotReadBackOnLeavesTheMagazineNotOpened) {
    // The answer 1 means that the opening was not refused, not that the magazine is open. With the
    // output held off neither flag is set, so a caller has to look at the opened flag as well.
    sim.SetStuckOutput(OutputBank::General, kMagazine, false);
    EXPECT_EQ(card.OpenToolMagazine(), 1);
    EXPECT_EQ(card.m_bMagazineOpened.load(), 0);
    EXPECT_EQ(card.m_bMagazineFailed.load(), 0);
}

TEST_F(ToolChange, TheCloseAnswersWhetherTheOutputReadsOffAfter200Ms) {
    card.SetOutputOn(1, kMagazine);
    sim.ClearJournal();
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.CloseToolMagazine(), 1);
    EXPECT_GE(sim.Now() - start, 200'000);
    EXPECT_FALSE(card.IsOutputOn(1, kMagazine));

    card.SetOutputOn(1, kMagazine);
    sim.SetStuckOutput(OutputBank::General, kMagazine, true);
    EXPECT_EQ(card.CloseToolMagazine(), 0);
}

TEST_F(ToolChange, TheThreadEntriesRunTheOperations) {
    PlaceHead(400.0, kRow + 50.0);
    {
        // The inner block destroys the thread object before the flag is read; the check relies on
        // the operation having finished by then.
        ruviri::win::Thread opening([this] { card.OpenToolMagazineThread(); });
    }
    EXPECT_EQ(card.m_bMagazineOpened.load(), 1);
    {
        ruviri::win::Thread closing([this] { card.CloseToolMagazineThread(); });
    }
    EXPECT_FALSE(card.IsOutputOn(1, kMagazine));
    EXPECT_EQ(card.ToolHookA() + card.ToolHookB() + card.ToolHookC(), 3);
}

// --- Tool selection -------------------------------------------------------------------------------

TEST_F(ToolChange, ATargetToolInTheSpindleOrInNoStationNeedsNoMotion) {
    struct Case {
        int index;
        const char* name;
    };
    // Station 0 holds 1 "E6" and station 1 holds 2 "B3", so 1 "B3" and 2 "Z9" each match a station
    // by half and count as not found. Index 3 is booked nowhere. All four answer 1, since nothing
    // to do is not an error.
    for (const Case c : {Case{0, "F4"}, Case{3, "F4"}, Case{1, "B3"}, Case{2, "Z9"}}) {
        // A start value other than 0 or 1 shows that the call itself writes the 0.
        int changed = 7;
        EXPECT_EQ(card.SelectMillTool(c.index, c.name, changed), 1) << c.index << c.name;
        EXPECT_EQ(changed, 0) << c.index << c.name;
        EXPECT_TRUE(Segments().empty()) << c.index << c.name;
        EXPECT_TRUE(sim.JournalCopy().outputs.empty()) << c.index << c.name;
    }
    EXPECT_EQ(card.m_MillToolLib.m_CurrentToolName, CString("F4"));
    EXPECT_FALSE(fs::exists(MillToolLibParaPath()));
}

TEST_F(ToolChange, AnEmptySpindleGoesStraightToTheNewToolsStation) {
    card.m_MillToolLib.m_CurrentToolIndex = -1;
    card.m_MillToolLib.m_CurrentToolName.Empty();
    // The spindle is switched on before the journal is cleared, so the first change recorded for
    // it has to be the switch-off.
    card.SetOutputOn(1, kSpindle);
    sim.ClearJournal();
    int changed = 0;
    EXPECT_EQ(card.SelectMillTool(2, "B3", changed), 1);
    EXPECT_EQ(changed, 1);
    const auto segments = Segments();
    // With no tool to put back, the travel, the way down and the way up at station 1 (x 400) are
    // all there is.
    ASSERT_EQ(segments.size(), 3u);
    for (const auto& s : segments) {
        EXPECT_DOUBLE_EQ(Mm(s.end[0]), StationX(1));
        EXPECT_DOUBLE_EQ(Mm(s.end[1]), kRow);
    }
    EXPECT_DOUBLE_EQ(Mm(segments[1].end[2]), kStationZ);
    // The spindle went off before anything moved.
    const auto spindle = Switches(kSpindle);
    ASSERT_FALSE(spindle.empty());
    EXPECT_FALSE(spindle.front().second);
    EXPECT_LT(spindle.front().first, segments.front().startTime);
    const MillToolLibParameters lib = card.CopyMillToolLib();
    EXPECT_EQ(lib.m_CurrentToolIndex, 2);
    EXPECT_EQ(lib.m_CurrentToolName, CString("B3"));
    EXPECT_EQ(lib.m_toolStationToolIndex[1], -1);
    EXPECT_TRUE(lib.m_toolStationToolName[1].IsEmpty());
}

// --- The full change ----------------------------------------------------------------------------------

TEST_F(ToolChange, AFullChangePutsBackTakesAndWritesTheLibraryOnceAtTheEnd) {
    // Empty until the scheduled callback runs, which tells a callback that did not run from one
    // that found no file.
    std::optional<bool> fileMidway;
    // Half-way through the change (the put-back has begun) the file is not yet there.
    sim.Schedule(sim.Now() + 1'500'000,
                 [&](ruviri::gts::SimCard&) { fileMidway = fs::exists(MillToolLibParaPath()); });
    const std::int64_t start = sim.Now();
    EXPECT_EQ(card.ChangeMillTool(0, 0), 1);
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(fileMidway.has_value());
    EXPECT_FALSE(*fileMidway);

    // Travel to the approach point and the free station at z 0, down and up; then the same at
    // the station of the new tool.
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), 7u);
    // F4 goes to station 2, the first free one, by way of (510, 1010), 10 off the station in x and
    // y on the head's side of the row. The second half has no such point, as the head already
    // stands on the row. Larger z is further down.
    const double expected[7][3] = {{StationX(2) + 10, kRow + 10, 0},
                                   {StationX(2), kRow, 0},
                                   {StationX(2), kRow, kStationZ},
                                   {StationX(2), kRow, 0},
                                   {StationX(0), kRow, 0},
                                   {StationX(0), kRow, kStationZ},
                                   {StationX(0), kRow, 0}};
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Mm(segments[i].end[k]), expected[i][k], 1e-9) << i << " " << k;

    // The magazine opens before the put-back goes down and closes at the end.
    const auto magazine = Switches(kMagazine);
    // One on and one off: the magazine stays open across both halves of the change.
    ASSERT_EQ(magazine.size(), 2u);
    EXPECT_TRUE(magazine[0].second);
    EXPECT_LT(magazine[0].first, segments[2].startTime);
    EXPECT_FALSE(magazine[1].second);
    EXPECT_GE(magazine[1].first, segments[6].endTime);

    // The gripper releases at the free station (300 ms), grips again after the next tool
    // (100 ms on, 600 ms off).
    const auto gripper = Switches(kGripper);
    // On opens the gripper and off closes it. It stays open on the way from station 2 to station
    // 0, so two changes cover both tools. The upper limits leave 50 ms over the configured delays.
    ASSERT_EQ(gripper.size(), 2u);
    EXPECT_TRUE(gripper[0].second);
    EXPECT_GE(gripper[0].first, segments[2].endTime);
    EXPECT_GE(segments[3].startTime - gripper[0].first, 300'000);
    EXPECT_LT(segments[3].startTime - gripper[0].first, 350'000);
    EXPECT_FALSE(gripper[1].second);
    EXPECT_GE(gripper[1].first, segments[5].endTime);
    EXPECT_GE(segments[6].startTime - gripper[1].first, 600'000);
    EXPECT_LT(segments[6].startTime - gripper[1].first, 650'000);

    // The file holds the new station and spindle entries.
    MillToolLibParameters saved;
    // Reading the file back checks what was saved, not just the library in memory. Station 1 takes
    // no part in the change and has to keep its tool.
    LoadMillToolLibPara(saved, MillToolLibParaPath().c_str());
    EXPECT_EQ(saved.m_CurrentToolIndex, 1);
    EXPECT_EQ(saved.m_CurrentToolName, CString("E6"));
    EXPECT_EQ(saved.m_toolStationToolIndex[2], 0);
    EXPECT_EQ(saved.m_toolStationToolName[2], CString("F4"));
    EXPECT_EQ(saved.m_toolStationToolIndex[0], -1);
    EXPECT_TRUE(saved.m_toolStationToolName[0].IsEmpty());
    EXPECT_EQ(saved.m_toolStationToolIndex[1], 2);
    EXPECT_LT(sim.Now() - start, 60'000'000);
}

TEST_F(ToolChange, OutOfRangeSettingsActAsTheirFallbacks) {
    MachineParameters& p = card.m_Para;
    // None of the three values is used as given: the offset 4 acts as 10, the put delay of 100 ms
    // as 200 and the get delay of 3000 ms as 500. The full change above shows 10, 300 and 600
    // taken as they are.
    p.m_dOffsetDis4SwithTool = 4.0;
    p.m_iDelay4PutTool = 100;
    p.m_iDelay4GetTool = 3000;
    ASSERT_EQ(card.ChangeMillTool(0, 0), 1);
    const auto segments = Segments();
    ASSERT_EQ(segments.size(), 7u);
    EXPECT_NEAR(Mm(segments[0].end[0]), StationX(2) + 10.0, 1e-9);
    EXPECT_NEAR(Mm(segments[0].end[1]), kRow + 10.0, 1e-9);
    const auto gripper = Switches(kGripper);
    ASSERT_EQ(gripper.size(), 2u);
    const std::int64_t putWait = segments[3].startTime - gripper[0].first;
    EXPECT_GE(putWait, 200'000);
    EXPECT_LT(putWait, 250'000);
    const std::int64_t getWait = segments[6].startTime - gripper[1].first;
    EXPECT_GE(getWait, 500'000);
    EXPECT_LT(getWait, 550'000);
}

TEST_F(ToolChange, AHeadTooNearTheRowOrBeyondItBacksOffFirst) {
    struct Case {
        double y;          // where the head stands
        double backTo;     // where it backs off to
        double approachY;  // the approach point of the put-back
    };
    // Both cases first move by +100 in y, with x kept and z at 0. From 1050 the head goes to 1150
    // and approaches at 1010; from 850 it goes to 950, still below the row, and approaches at 990.
    for (const Case c :
         {Case{kRow + 50.0, kRow + 150.0, kRow + 10.0}, Case{kRow - 150.0, kRow - 50.0, kRow - 10.0}}) {
        // The first change leaves station 0 empty and E6 in the spindle, so the second case needs
        // the library set up anew.
        SetUp();
        PlaceHead(400.0, c.y);
        ASSERT_EQ(card.ChangeMillTool(0, 0), 1) << c.y;
        const auto segments = Segments();
        ASSERT_GE(segments.size(), 2u);
        EXPECT_NEAR(Mm(segments[0].end[0]), 400.0, 1e-9) << c.y;
        EXPECT_NEAR(Mm(segments[0].end[1]), c.backTo, 1e-9) << c.y;
        EXPECT_NEAR(Mm(segments[0].end[2]), 0.0, 1e-9) << c.y;
        EXPECT_NEAR(Mm(segments[1].end[1]), c.approachY, 1e-9) << c.y;
    }
}

TEST_F(ToolChange, AStopHalfWayKeepsTheLibraryAsFarAsItGotAndWritesNoFile) {
    // Stops as soon as the old tool is booked into the free station.
    std::function<void(ruviri::gts::SimCard&)> watch = [&](ruviri::gts::SimCard& simCard) {
        // The watch does not wait for the mutex: if the library is locked at that moment, it looks
        // again 1 ms later. Index -1 marks the spindle as booked empty, which happens between the
        // two halves of the change.
        std::unique_lock lock(card.m_hMillToolLibMutex, std::try_to_lock);
        if (lock.owns_lock() && card.m_MillToolLib.m_CurrentToolIndex == -1) {
            g_bStopRequest = 1;
            return;
        }
        // The watch schedules itself through a reference to a local, so the chain has to end
        // before the test returns. The return after the stop request ends it.
        simCard.Schedule(simCard.Now() + 1000, watch);
    };
    sim.Schedule(sim.Now() + 1000, watch);
    EXPECT_EQ(card.ChangeMillTool(0, 0), 0);
    EXPECT_FALSE(fs::exists(MillToolLibParaPath()));
    // The memory has to match the hardware after the stop: F4 lies in station 2, the spindle is
    // empty and E6 is still in station 0.
    const MillToolLibParameters lib = card.CopyMillToolLib();
    EXPECT_EQ(lib.m_CurrentToolIndex, -1);
    EXPECT_TRUE(lib.m_CurrentToolName.IsEmpty());
    EXPECT_EQ(lib.m_toolStationToolIndex[2], 0);
    EXPECT_EQ(lib.m_toolStationToolName[2], CString("F4"));
    EXPECT_EQ(lib.m_toolStationToolIndex[0], 1);
    // It did not go down into the new tool's station, and the gripper still holds nothing.
    for (const auto& s : Segments())
        EXPECT_FALSE(Mm(s.end[0]) == StationX(0) && Mm(s.end[2]) != 0.0);
    EXPECT_TRUE(card.IsOutputOn(1, kGripper));
    EXPECT_FALSE(IsAxisMoving(1, 1));
}

TEST_F(ToolChange, RefusalsAreShownAndLoggedWithoutMotion) {
    struct Case {
        int station;
        double offset;
        bool fillStations;
        int text;
    };
    // Station 3 holds no tool; with every station filled there is no place for F4; and the head,
    // 200 from the row, is nearer than an offset of 300. The last case shows the same text as a
    // refused magazine opening.
    for (const Case c :
         {Case{3, 10.0, false, 1448}, Case{0, 10.0, true, 1449}, Case{0, 300.0, false, 1462}}) {
        SetUp();
        card.m_Para.m_dOffsetDis4SwithTool = c.offset;
        if (c.fillStations)
            for (int n = 2; n < kToolStationCount; ++n)
                Book(n, 3, "X");
        EXPECT_EQ(card.ChangeMillTool(0, c.station), 0) << c.text;
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].text, Text(c.text));
        EXPECT_EQ(LogCount("error - " + Text(c.text)), 1) << c.text;
        EXPECT_TRUE(Segments().empty()) << c.text;
        EXPECT_TRUE(Switches(kMagazine).empty()) << c.text;
        std::filesystem::remove(ruviri::LogFilePath());
    }
    EXPECT_EQ(card.ChangeMillTool(0, 9), 0);
    EXPECT_EQ(card.ChangeMillTool(0, -1), 0);
}

TEST_F(ToolChange, AMagazineThatNeverReadsOpenEndsTheChangeInsteadOfWaitingForEver) {
    // Here OpenToolMagazine() answers 1 while neither flag gets set, so waiting for one of them
    // needs an end of its own. The gripper has not switched by then, and F4 stays held.
    sim.SetStuckOutput(OutputBank::General, kMagazine, false);
    EXPECT_EQ(card.ChangeMillTool(0, 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(2200));
    EXPECT_EQ(LogCount("error - " + Text(2200)), 1);
    EXPECT_FALSE(fs::exists(MillToolLibParaPath()));
    EXPECT_TRUE(Switches(kGripper).empty());
}

}  // namespace
