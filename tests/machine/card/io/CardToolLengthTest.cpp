// Tool-length measurement at the tool setter, on the simulated card.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "machine/card/CardCalls.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

namespace fs = std::filesystem;
using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::BoxSensor;
using ruviri::gts::InputBank;
using ruviri::gts::OutputKind;

constexpr int kSetterInput = 7;
constexpr int kSetterGuard = 8;
// Four decimals let the test tell cutting from rounding: 12.3456 cut to two decimals is 12.34,
// while rounding would give 12.35.
constexpr double kContactMm = 12.3456;

class ToolLength : public MotionFixture {
protected:
    // The base setup runs first, so the values below are written over whatever it leaves. One test
    // also calls this by hand between its cases, so it has to put back each setting that a case
    // may spoil.
    void SetUp() override {
        MotionFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_bIsGearMachine = 1;
        p.m_iDuidaoPort = kSetterInput;
        // The setter position is for the head's light, so the offsets of head 0 come on top: 500 +
        // 30 = 530 mm and 300 - 20 = 280 mm.
        p.m_dAutoDuidaoPtX = 500.0;
        p.m_dAutoDuidaoPtY = 300.0;
        p.m_dAutoDuidaoDepthCompensation[0] = 0.25;
        p.m_dToolSetterOffset = 0.5;
        // Head 0 and head 2 carry knives of type 0 that differ by 1.5 mm in height.
        p.m_iCurrentToolIndex[0] = 1;
        p.m_iCurrentTool[2] = 0;
        p.m_iCurrentToolIndex[2] = 2;
        p.m_dDisToLightX[0] = 30.0;
        p.m_dDisToLightY[0] = -20.0;
        card.BuildProfileMap();
        for (int axis = 0; axis < kAxisCount; ++axis)
            card.m_bAxisHomed[axis] = 1;
        // m_iCurrentToolIndex picks a position in this list: head 0 uses 2.0 (index 1) and head 2
        // uses 3.5 (index 2). Index 3 is the first one outside it.
        SetHeights(0, {1.0, 2.0, 3.5});
        SetHeights(7, {1.0});
        MillToolLibParameters& lib = card.m_MillToolLib;
        lib.m_CurrentToolIndex = 1;
        lib.m_CurrentToolName = "F4";
        // Exactly 1000 mm is the largest x the tests expect to be accepted; 1000.5 is refused.
        lib.m_toolDuiDaoPos0 = 1000.0;
        lib.m_toolDuiDaoPos1 = 300.0;
        lib.m_dtoolDuiDaoCpmpensation = 0.1;
        lib.m_combo_ToolDuidaoPort = 11;
        lib.m_combo_millDuidaoLimitPort = 12;
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        // A file left by an earlier test would make ParameterFileWritten() true without any
        // measurement.
        fs::remove(card.GetParameterFilePath().GetString());
        sim.SetPhysicalPosition(1, 400'000.0);
        sim.SetPhysicalPosition(2, 200'000.0);
        // The stop request is a global and outlives a test, so it is cleared here.
        g_bStopRequest = 0;
        // Cleared last, so the journal holds only what the test itself causes.
        sim.ClearJournal();
    }
    void SetHeights(int type, std::vector<double> heights) {
        card.m_arrCutterInfo[type].RemoveAll();
        for (double h : heights) {
            CutterInfo entry;
            // m_dToolIndex takes the tool type and is the same in each entry; the entries are told
            // apart by their position in the array.
            entry.m_dToolIndex = type;
            entry.m_dToolHeight = h;
            card.m_arrCutterInfo[type].Add(entry);
        }
    }
    // The input trips while axis 3 stands at or beyond fromMm, given in pulses at 1000 per mm:
    // 12.3456 mm becomes 12345.6. The upper end of 1e9 keeps it tripped however far the axis
    // overruns.
    void AddSensor(int input, double fromMm) {
        BoxSensor sensor;
        sensor.bank = InputBank::General;
        sensor.number = input;
        sensor.ranges = {{3, fromMm * 1000.0, 1e9}};
        sim.AddBoxSensor(sensor);
    }
    // The general outputs switched, in order: +n on, -n off.
    std::vector<int> Switched() const {
        // Each journal entry holds the whole output word before and after a write, so the changed
        // bits come from their exclusive or. Outputs are active low: a bit that falls to 0 is
        // reported as +n, one that rises to 1 as -n. Bit 8 falling gives +9.
        std::vector<int> found;
        for (const auto& e : sim.JournalCopy().outputs) {
            if (e.kind != OutputKind::General)
                continue;
            for (int bit = 0; bit < 16; ++bit)
                if (((e.before ^ e.after) >> bit) & 1)
                    found.push_back((e.after >> bit) & 1 ? -(bit + 1) : bit + 1);
        }
        return found;
    }
    bool ParameterFileWritten() { return fs::exists(card.GetParameterFilePath().GetString()); }
};

TEST_F(ToolLength, TheSetterContactBecomesTheDepthLimitsOfTheHeadsWithThatTool) {
    AddSensor(kSetterInput, kContactMm);
    ASSERT_EQ(card.MeasureToolLength(0), 1);
    const MachineParameters& p = card.m_Para;
    // 12.3456 cut to 12.34, plus the compensation and the measured head's tool height.
    EXPECT_NEAR(p.m_MaximalCutterDepth_base[0], 12.34 + 0.25 + 2.0, 1e-9);
    EXPECT_NEAR(p.m_MaximalCutterDepthX[0], 12.34 + 0.25 + 2.0 - 2.0 - 0.5, 1e-9);
    // Both heads share the measured base of 14.59, and each takes off its own tool height and the
    // offset of 0.5: 12.09 for head 0 and 10.59 for head 2. The taller tool gets the smaller
    // limit.
    EXPECT_NEAR(p.m_MaximalCutterDepthX[0] - p.m_MaximalCutterDepthX[2], 1.5, 1e-9);
    EXPECT_NEAR(p.m_MaximalCutterDepthX_X[0], p.m_MaximalCutterDepthX[0], 1e-9);
    EXPECT_EQ(p.m_CutterDepthAdd[0], 0.0);
    EXPECT_EQ(p.m_CutterDepthAdd_X[0], 0.0);
    // Heads with another tool keep their limits.
    EXPECT_EQ(p.m_MaximalCutterDepthX[1], 20.0);
    EXPECT_TRUE(ParameterFileWritten());
    // The head went to the setter and came back to where it started.
    bool atSetter = false;
    for (const auto& s : sim.JournalCopy().segments)
        atSetter = atSetter || (s.end[0] == 530'000.0 && s.end[1] == 280'000.0);
    EXPECT_TRUE(atSetter);
    EXPECT_EQ(sim.ProfilePosition(1), 400'000.0);
    EXPECT_EQ(sim.ProfilePosition(2), 200'000.0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ToolLength, TheRouterIsMeasuredAtItsOwnSetterAndStaysThere) {
    card.m_Para.m_iCurrentTool[0] = 7;
    card.m_Para.m_iCurrentTool[2] = 7;
    // The router reads the port from the tool library, not m_iDuidaoPort, so the sensor sits on
    // input 11.
    AddSensor(11, kContactMm);
    ASSERT_EQ(card.MeasureMillToolLength(0), 1);
    const MachineParameters& p = card.m_Para;
    // The base is stored by tool type, here 7: 12.34 + 0.1 + 1.0 = 13.44. The height of 1.0 drops
    // out of the head limits again, which leaves 11.94.
    EXPECT_NEAR(p.m_MaximalCutterDepth_base[7], 12.34 + 0.1 + 1.0, 1e-9);
    EXPECT_NEAR(p.m_MaximalCutterDepthX[0], 12.34 + 0.1 - 0.5, 1e-9);
    EXPECT_NEAR(p.m_MaximalCutterDepthX[2], 12.34 + 0.1 - 0.5, 1e-9);
    EXPECT_TRUE(ParameterFileWritten());
    // A setter at x = 1000 mm is accepted; the head stays over it.
    EXPECT_EQ(sim.ProfilePosition(1), 1'030'000.0);
    // The light offsets apply here too, 300 - 20 = 280 mm. The 1000 mm bound concerns the setter's
    // own x, since the head itself ends at 1030 mm.
    EXPECT_EQ(sim.ProfilePosition(2), 280'000.0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ToolLength, RefusalsAreShownAndLoggedOnceAndNothingMoves) {
    struct Case {
        const char* what;
        bool router;
        int head;
        std::function<void(CNewMotionCard&)> set;
        int text;
    };
    const std::vector<Case> cases = {
        {"head 3", false, 3, [](CNewMotionCard&) {}, 667},
        {"tool type 1", false, 0, [](CNewMotionCard& c) { c.m_Para.m_iCurrentTool[0] = 1; }, 666},
        {"router without gear", false, 0,
         [](CNewMotionCard& c) {
             c.m_Para.m_iCurrentTool[0] = 7;
             c.m_Para.m_bIsGearMachine = 0;
         },
         666},
        {"tool outside its list", false, 0, [](CNewMotionCard& c) { c.m_Para.m_iCurrentToolIndex[0] = 3; },
         666},
        {"axis 3 unhomed", false, 0, [](CNewMotionCard& c) { c.m_bAxisHomed[2] = 0; }, 652},
        {"router head 3", true, 3, [](CNewMotionCard&) {}, 667},
        {"empty spindle", true, 0,
         [](CNewMotionCard& c) {
             c.m_Para.m_iCurrentTool[0] = 7;
             c.m_MillToolLib.m_CurrentToolName.Empty();
         },
         1447},
        {"router on head 2", true, 1, [](CNewMotionCard& c) { c.m_Para.m_iCurrentTool[1] = 7; }, 666},
        {"setter beyond 1000 mm", true, 0,
         [](CNewMotionCard& c) {
             c.m_Para.m_iCurrentTool[0] = 7;
             c.m_MillToolLib.m_toolDuiDaoPos0 = 1000.5;
         },
         1445},
    };
    for (const Case& c : cases) {
        // GoogleTest calls SetUp once per test, so each case calls it again to undo the one
        // setting the previous case spoiled.
        SetUp();
        boxes.clear();
        // The log gathers across cases; without a fresh one the count of exactly one line below
        // would fail when a text number repeats.
        fs::remove(ruviri::LogFilePath());
        c.set(card);
        const int result = c.router ? card.MeasureMillToolLength(c.head) : card.MeasureToolLength(c.head);
        EXPECT_EQ(result, 0) << c.what;
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].text, Text(c.text)) << c.what;
        EXPECT_EQ(boxes[0].flags & MB_SYSTEMMODAL, static_cast<unsigned>(MB_SYSTEMMODAL)) << c.what;
        EXPECT_EQ(LogCount("error - " + Text(c.text)), 1) << c.what;
        EXPECT_TRUE(sim.JournalCopy().segments.empty()) << c.what;
        EXPECT_FALSE(ParameterFileWritten()) << c.what;
    }
}

TEST_F(ToolLength, AStopOnTheWayToTheSetterStopsTheCard) {
    AddSensor(kSetterInput, kContactMm);
    // MeasureToolLength does not return while the head travels, so the stop flag has to be raised
    // from the simulator's clock during the move.
    sim.Schedule(sim.Now() + 200'000, [this](ruviri::gts::SimCard&) { card.m_bStopMotion[0] = 1; });
    EXPECT_EQ(card.MeasureToolLength(0), 0);
    EXPECT_FALSE(sim.JournalCopy().stops.empty());
    EXPECT_FALSE(IsAxisMoving(1, 1));
    // Standing short of 530 mm shows that the stop took effect during the travel and not after
    // arrival.
    EXPECT_NE(sim.ProfilePosition(1), 530'000.0);
    EXPECT_EQ(card.m_Para.m_MaximalCutterDepth_base[0],
              DefaultMachineParameters().m_MaximalCutterDepth_base[0]);
    EXPECT_FALSE(ParameterFileWritten());
}

TEST_F(ToolLength, AFailedSearchSwitchesTheToolOutputsOffAgainAndStoresNothing) {
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[1] = 2;
    p.m_iCurrentToolIndex[1] = 0;
    SetHeights(2, {1.0});
    p.m_iPort2CutterTwo = 9;
    p.m_iCutterTwoDelayTime = 50;
    p.m_i5VoltPort = 10;
    card.SetCurrentHead(1);
    // The guard trips before the setter is reached.
    AddSensor(kSetterGuard, 5.0);
    // Copied before the call, because p refers to the live parameters and would show a changed
    // limit on both sides.
    const double before = p.m_MaximalCutterDepthX[1];
    EXPECT_EQ(card.MeasureToolLength(1), 0);
    // The outputs go off in the reverse of the order in which they came on.
    EXPECT_EQ(Switched(), (std::vector<int>{9, 10, -10, -9}));
    EXPECT_EQ(p.m_MaximalCutterDepth_base[2], DefaultMachineParameters().m_MaximalCutterDepth_base[2]);
    EXPECT_EQ(p.m_MaximalCutterDepthX[1], before);
    EXPECT_FALSE(ParameterFileWritten());
}

}  // namespace
