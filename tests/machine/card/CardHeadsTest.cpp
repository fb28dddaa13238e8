// Head offsets and the head and axis predicates.
#include <gtest/gtest.h>

#include "machine/card/NewMotionCard.h"

namespace {

// Checks how a card shifts points by its heads' offsets and which axes and ports it picks for a
// head or tool. SetUp gives each head and each tool extra its own numbers, so a result tells which
// offsets went into it. Applied and Removed store the tool in the parameters first, because the
// card reads it from there, and then return the shifted copy of the point. The other tests change
// the machine type, tool and option fields and ask the predicates again. GoogleTest builds a new
// fixture for each test, so settings carry over between the steps of one test but not between
// tests.
class CardHeads : public ::testing::Test {
protected:
    void SetUp() override {
        MachineParameters& p = card.m_Para;
        // Head 0 gets (10, -3), head 1 (20, -6), head 2 (30, -9): a wrong head or swapped axes
        // change the sum.
        for (int head = 0; head < kCutterCount; ++head) {
            p.m_dDisToLightX[head] = 10.0 * (head + 1);
            p.m_dDisToLightY[head] = -3.0 * (head + 1);
        }
        p.m_deccentricDis_X_router = 0.5;
        p.m_deccentricDis_Y_router = -0.25;
        p.m_deccentricDis_X_punch = 1.5;
        p.m_deccentricDis_Y_punch = 2.5;
        p.m_deccentricDis_X_kiss = -0.75;
        p.m_deccentricDis_Y_kiss = 0.125;
        // These pairs count only for the mirrored cases: head 0 takes (100, 200) and head 1 takes
        // (300, 400).
        p.m_dDisToLightX_X[0] = 100.0;
        p.m_dDisToLightY_X[0] = 200.0;
        p.m_dDisToLightX_X[1] = 300.0;
        p.m_dDisToLightY_X[1] = 400.0;
    }

    CPoint3D Applied(int head, int tool, int extra, CPoint3D point = CPoint3D(1000, 500, 7)) {
        card.m_Para.m_iCurrentTool[head] = tool;
        card.ApplyHeadOffset(head, point, extra);
        return point;
    }
    CPoint3D Removed(int head, int tool, int extra, bool mirrored = false,
                     CPoint3D point = CPoint3D(1000, 500, 7)) {
        card.m_Para.m_iCurrentTool[head] = tool;
        card.RemoveHeadOffset(head, mirrored, point, extra);
        return point;
    }

    CNewMotionCard card;
};

// Each expected point is the start plus the head offset plus the tool extra. Router on head 1:
// 1000 + 20 + 0.5 = 1020.5 and 500 - 6 - 0.25 = 493.75. The router extra is added without being
// asked for; punch and kiss need extra = 1.
TEST_F(CardHeads, OffsetsWithTheToolExtras) {
    struct Case {
        const char* name;
        int head, tool, extra;
        double x, y;  // after ApplyHeadOffset of (1000, 500)
    };
    const Case cases[] = {
        {"knife", 0, 0, 1, 1010, 497},
        {"router without extra asked", 1, 7, 0, 1020.5, 493.75},
        {"router 16", 0, 16, 0, 1010.5, 496.75},
        {"punch asked", 2, 10, 1, 1031.5, 493.5},
        {"punch not asked", 2, 10, 0, 1030, 491},
        {"kiss asked", 0, 8, 1, 1009.25, 497.125},
        {"kiss not asked", 0, 8, 0, 1010, 497},
        {"reference head", 4, 7, 1, 1000, 500},
    };
    for (const Case& c : cases) {
        const CPoint3D applied = Applied(c.head, c.tool, c.extra);
        EXPECT_DOUBLE_EQ(applied.m_dX, c.x) << c.name;
        EXPECT_DOUBLE_EQ(applied.m_dY, c.y) << c.name;
        EXPECT_DOUBLE_EQ(applied.m_dZ, 7) << c.name;
        // Removing the offset again gives back the point, on every machine type but the mirrored one.
        for (int type : {0, 2, 3}) {
            card.m_Para.m_iMachineType = type;
            // Head 1 of type 3 is mirrored even when mirrored is false, unless the tool is 7 or
            // 16. Its removal is then no inverse of the addition, so such a row cannot give the
            // point back.
            if (type == 3 && c.head == 1 && c.tool != 7 && c.tool != 16)
                continue;
            const CPoint3D back = Removed(c.head, c.tool, c.extra, false, applied);
            EXPECT_NEAR(back.m_dX, 1000, 1e-9) << c.name << " type " << type;
            EXPECT_NEAR(back.m_dY, 500, 1e-9) << c.name << " type " << type;
        }
        // The next row must not apply its offset under the type 3 left by the loop.
        card.m_Para.m_iMachineType = 0;
    }
}

TEST_F(CardHeads, MirroredHeadsOfMachineType3) {
    card.m_Para.m_iMachineType = 3;
    struct Case {
        int head;
        bool mirrored;
        double x, y;  // RemoveHeadOffset of (1000, 500)
    };
    // Head 0 mirrored: 1000 - 100 = 900 and 200 - 500 = -300. Head 1 turns X round either way, 300
    // - 1000 = -700, and the flag decides only the sign of Y.
    const Case cases[] = {
        {0, true, 900, -300},   // x - sx, sy - y
        {1, true, -700, -100},  // sx - x, sy - y
        {1, false, -700, 100},  // sx - x, y - sy
        {2, true, 1000, 500},   // unchanged
        {3, true, 1000, 500},   // unchanged
        {0, false, 990, 503},   // ordinary
        {4, true, 1000, 500},   // the reference head
    };
    for (const Case& c : cases) {
        const CPoint3D p = Removed(c.head, 0, 0, c.mirrored);
        EXPECT_DOUBLE_EQ(p.m_dX, c.x) << c.head << " " << c.mirrored;
        EXPECT_DOUBLE_EQ(p.m_dY, c.y) << c.head << " " << c.mirrored;
    }
}

TEST_F(CardHeads, HeadsOutsideTheRangeHaveNoAxes) {
    for (int type = 0; type <= 4; ++type) {
        card.m_Para.m_iMachineType = type;
        // With all three options on, a head outside 0 to 2 still has to be refused.
        card.m_Para.m_bisS3 = card.m_Para.m_bisS3_T = card.m_Para.m_bTapeFun = 1;
        for (int head : {3, -1}) {
            EXPECT_FALSE(card.HeadUsesLiftAxis(head)) << type << "/" << head;
            EXPECT_FALSE(card.HeadUsesRotaryAxis(head)) << type << "/" << head;
            EXPECT_FALSE(card.HeadUseCodeIs2Or3(head)) << type << "/" << head;
        }
    }
}

TEST_F(CardHeads, LiftAndRotaryAxesByMachineType) {
    MachineParameters& p = card.m_Para;
    for (int head = 0; head < 3; ++head) {
        p.m_iCurrentTool[head] = 0;
        // The use codes belong to cutters 0 and 1, so head % 2 keeps the index inside; head 2
        // writes entry 0 again.
        p.m_iUsingCutter[head % 2] = 1;
    }
    struct Case {
        int type;
        bool lift[3];
        bool rotary[3];
    };
    const Case cases[] = {
        {0, {true, false, false}, {true, false, false}}, {1, {true, true, false}, {true, true, false}},
        {2, {true, true, true}, {true, true, true}},     {3, {true, true, false}, {true, true, false}},
        {4, {false, false, false}, {true, true, false}},
    };
    for (const Case& c : cases) {
        p.m_iMachineType = c.type;
        for (int head = 0; head < 3; ++head) {
            EXPECT_EQ(card.HeadUsesLiftAxis(head), c.lift[head]) << c.type << "/" << head;
            EXPECT_EQ(card.HeadUsesRotaryAxis(head), c.rotary[head]) << c.type << "/" << head;
        }
    }
    // Machine type 4 by its options.
    p.m_iMachineType = 4;
    // The options are switched on one after another and stay on, so each step shows what the newly
    // set one adds.
    p.m_bisS3 = 1;
    EXPECT_TRUE(card.HeadUsesLiftAxis(0));
    EXPECT_FALSE(card.HeadUsesLiftAxis(1));
    p.m_bisS3_T = 1;
    EXPECT_TRUE(card.HeadUsesLiftAxis(1));
    p.m_bTapeFun = 1;
    EXPECT_TRUE(card.HeadUsesLiftAxis(2));
    // Gear machines lift only head 0; type 3 not the cutter that is out of use.
    p.m_iMachineType = 2;
    p.m_bIsGearMachine = 1;
    EXPECT_TRUE(card.HeadUsesLiftAxis(0));
    EXPECT_FALSE(card.HeadUsesLiftAxis(1));
    EXPECT_FALSE(card.HeadUsesLiftAxis(2));
    // Cleared before the type 3 step, so that the refusal there comes from the use code of cutter
    // 1 alone.
    p.m_bIsGearMachine = 0;
    p.m_iMachineType = 3;
    p.m_iUsingCutter[1] = 0;
    EXPECT_FALSE(card.HeadUsesLiftAxis(1));
}

TEST_F(CardHeads, AxesByToolType) {
    MachineParameters& p = card.m_Para;
    p.m_iMachineType = 2;
    for (int tool = -1; tool <= 17; ++tool) {
        p.m_iCurrentTool[0] = tool;
        // Port 0 lets tool 11, the pen, count among the lifting tools in this loop.
        p.m_iPenPort = 0;
        const bool lift = tool != 10 && tool != -1;
        EXPECT_EQ(card.HeadUsesLiftAxis(0), lift) << tool;
        const bool rotary = tool != 7 && tool != 8 && tool != 10 && tool != 11 && tool != 14 && tool != -1;
        EXPECT_EQ(card.HeadUsesRotaryAxis(0), rotary) << tool;
    }
    // A pen head lifts by its own axis exactly when no pen port is set.
    p.m_iCurrentTool[0] = 11;
    p.m_iPenPort = 3;
    EXPECT_FALSE(card.HeadUsesLiftAxis(0));
    p.m_iPenPort = 0;
    EXPECT_TRUE(card.HeadUsesLiftAxis(0));
}

TEST_F(CardHeads, UseCodes) {
    MachineParameters& p = card.m_Para;
    p.m_iMachineType = 3;
    for (int code = 0; code <= 4; ++code) {
        // Both cutters get the same code, so heads 0 and 1 must agree, while head 2 has no code
        // and stays false.
        p.m_iUsingCutter[0] = p.m_iUsingCutter[1] = code;
        EXPECT_EQ(card.HeadUseCodeIs2Or3(0), code == 2 || code == 3) << code;
        EXPECT_EQ(card.HeadUseCodeIs2Or3(1), code == 2 || code == 3) << code;
        EXPECT_FALSE(card.HeadUseCodeIs2Or3(2));
    }
    p.m_iMachineType = 2;
    EXPECT_FALSE(card.HeadUseCodeIs2Or3(0));
}

TEST_F(CardHeads, ToolOutputPorts) {
    MachineParameters& p = card.m_Para;
    // Six different port numbers, so the returned number names the field it came from; 0 means no
    // port.
    p.m_i5VoltPort = 1;
    p.m_iPOTPort = 2;
    p.m_iPenPort = 3;
    p.m_iPunchOnOffPort = 4;
    p.m_iPunchDownPort = 5;
    p.m_iPunchUpPort = 6;
    struct Case {
        int tool;
        bool second, punch;
        int port;
    };
    // Tools 10 and 11 choose by the two flags: tool 10 with punch gives 5 when second is set and 6
    // when not, and without punch gives 0.
    const Case cases[] = {
        {2, false, false, 1}, {9, true, true, 1},  {5, false, false, 2},  {11, true, false, 3},
        {11, false, true, 4}, {10, true, true, 5}, {10, false, true, 6},  {10, true, false, 0},
        {0, false, false, 0}, {7, true, true, 0},  {-1, false, false, 0}, {17, true, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(card.GetToolOutputPort(c.tool, c.second, c.punch), c.port) << c.tool << c.second << c.punch;
}

}  // namespace
