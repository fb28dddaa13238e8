// The contour list runs on the simulated card: printing with the nozzle's offset turned along the
// contour, taping two-point contours in the order press, lay, run-on and cut, and the contours
// that each run leaves out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "geometry/math/Dot.h"
#include "machine/card/CardHooks.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using ruviri::gts::GtsCall;

// Contours of owned dots.
struct Contours {
    explicit Contours(const std::vector<std::vector<std::pair<double, double>>>& points) {
        for (const auto& contour : points) {
            lists.emplace_back();
            for (const auto& [x, y] : contour) {
                dots.push_back(std::make_unique<CDot>(x, y, 0));
                lists.back().push_back(dots.back().get());
            }
        }
    }
    std::vector<std::unique_ptr<CDot>> dots;
    std::vector<std::vector<CDot*>> lists;
};

// One step of the buffered stream as the card was told it.
struct Step {
    char kind;  // 'L' line, 'T' turn, 'G' gear turn, 'O' output, 'D' delay
    std::vector<double> arguments;
};

class ContourRuns : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_Para.m_iMachineType = 2;
        card.m_Para.m_bUsePrinterFun = 1;
        card.m_Para.m_iCurrentTool[2] = 0;
        card.m_Para.m_iPrinterHeadPort = 5;
        card.m_Para.m_iPinterHeadCheckPort = 5;
        card.m_Para.m_iPrinterIntrigerPort = 6;
        card.m_Para.m_PrinterCharCount = 8;
        // The lift limit of the print head.
        card.m_Para.m_dPrinterHeight = 3;
        card.BuildProfileMap();
        // The head's check input follows its lift output.
        ruviri::gts::FollowerInput follower;
        follower.number = 5;
        follower.outputNumber = 5;
        sim.AddFollower(follower);
        previousHook = ruviri::SetCoderPrintHook([this](const std::vector<CString>& lines, int width) {
            printed.push_back({lines, width});
            return coderReady;
        });
    }
    void TearDown() override {
        ruviri::SetCoderPrintHook(previousHook);
        MotionFixture::TearDown();
    }
    void Start(int head) {
        card.SetupLookAhead(1, head);
        g_bCardRunning[0] = 1;
        card.m_iSendResult[0] = 1;
        sim.ClearJournal();
    }
    std::vector<Step> Stream() const {
        std::vector<Step> steps;
        for (const auto& record : sim.JournalCopy().calls) {
            std::vector<double> a(record.arguments.begin(), record.arguments.begin() + record.argumentCount);
            switch (record.call) {
                case GtsCall::LnXY:
                case GtsCall::LnXYZ:
                    steps.push_back({'L', a});
                    break;
                case GtsCall::BufMoveEx:
                    steps.push_back({'T', a});
                    break;
                case GtsCall::BufGearEx:
                    steps.push_back({'G', a});
                    break;
                case GtsCall::BufIO:
                    steps.push_back({'O', a});
                    break;
                case GtsCall::BufDelayEx:
                case GtsCall::BufDelay:
                    steps.push_back({'D', a});
                    break;
                default:
                    break;
            }
        }
        return steps;
    }
    std::string Kinds() const {
        std::string kinds;
        for (const Step& step : Stream())
            kinds.push_back(step.kind);
        return kinds;
    }
    // The XY targets of the lines, mm.
    std::vector<std::pair<double, double>> LineTargets() const {
        std::vector<std::pair<double, double>> targets;
        for (const Step& step : Stream())
            if (step.kind == 'L')
                targets.emplace_back(step.arguments[1] / card.m_dAxisPulsePerMm[0],
                                     step.arguments[2] / card.m_dAxisPulsePerMm[1]);
        return targets;
    }

    struct Print {
        std::vector<CString> lines;
        int width;
    };
    std::vector<Print> printed;
    bool coderReady = true;
    ruviri::CoderPrintHook previousHook;
};

TEST_F(ContourRuns, ThePrintNozzleOffsetTurnsWithTheContour) {
    // The same contour with and without the nozzle's offset: the difference of every target is the
    // offset turned to the point's direction (the last point keeps the previous one).
    Contours contours({{{100, 100}, {200, 100}, {200, 200}}});
    std::vector<std::vector<std::pair<double, double>>> runs;
    for (const double offset : {0.0, 5.0}) {
        card.m_Para.m_dPrinter_PianxinX = offset;
        card.m_Para.m_dPrinter_PianxinY = offset / 5.0;
        Start(2);
        ASSERT_EQ(card.RunPrintContours(contours.lists, {"AB"}, 3.0, nullptr), 1);
        runs.push_back(LineTargets());
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GE(runs[0].size(), 4u);
    // Travel to the first point, lowering there, the two printing lines, the lift.
    const std::vector<std::pair<double, double>> expected = {{5, 1}, {5, 1}, {-1, 5}, {-1, 5}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(runs[1][i].first - runs[0][i].first, expected[i].first, 0.01) << i;
        EXPECT_NEAR(runs[1][i].second - runs[0][i].second, expected[i].second, 0.01) << i;
    }
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0].lines, std::vector<CString>{"AB"});
    EXPECT_EQ(printed[0].width, 8);
    // The trigger goes on after the first point and off after a 100 ms delay at the last.
    const auto steps = Stream();
    std::vector<double> triggerValues;
    for (const Step& step : steps)
        if (step.kind == 'O')
            triggerValues.push_back(step.arguments[3]);
    EXPECT_EQ(triggerValues, (std::vector<double>{0, 65535}));
    EXPECT_NE(Kinds().find("DO"), std::string::npos);
}

TEST_F(ContourRuns, PrintingSkipsShortContoursAndRefusesWithoutTheCoder) {
    Contours contours({{{10, 10}}, {{100, 100}, {150, 100}}});
    Start(2);
    ASSERT_EQ(card.RunPrintContours(contours.lists, {"X", "AB"}, 3.0, nullptr), 1);
    // One contour printed: one trigger on and one off.
    int outputs = 0;
    for (const Step& step : Stream())
        outputs += step.kind == 'O';
    EXPECT_EQ(outputs, 2);

    // Texts and contours that do not pair, or a coder that is not there: nothing moves.
    Start(2);
    EXPECT_EQ(card.RunPrintContours(contours.lists, {"AB"}, 3.0, nullptr), 0);
    coderReady = false;
    EXPECT_EQ(card.RunPrintContours(contours.lists, {"X", "AB"}, 3.0, nullptr), 0);
    EXPECT_TRUE(Stream().empty());
}

class TapeRuns : public ContourRuns {
protected:
    void SetUp() override {
        ContourRuns::SetUp();
        card.m_Para.m_bUsePrinterFun = 0;
        card.m_Para.m_bTapeFun = 1;
        card.m_Para.m_iCurrentTool[0] = 13;
        card.m_Para.m_comboTapeCutPort = 7;
        card.m_Para.m_dDownReverseDis_tape = 10;
        card.m_Para.m_dUpForwaredDis_tape = 20;
        card.m_Para.m_dDisAfterCutTape = 5;
        card.m_Para.m_dUpHeight_tape = 1;
        card.m_Para.m_dDownHeight_tape = 2;
        card.m_Para.m_dCutterDownWaitTimeBefore[13] = 30;
        card.m_Para.m_dCutterDownWaitTimeAfter[13] = 40;
        card.m_Para.m_dCutterUpWaitTimeBefore[13] = 50;
        card.m_Para.m_dCutterUpHeight[13] = 4;
        card.m_Para.m_MaximalCutterDepthX[0] = 6;
    }
};

TEST_F(TapeRuns, ATwoPointContourIsPressedLaidRunOnAndCut) {
    Contours contours({{{100, 100}, {200, 100}}});
    Start(0);
    ASSERT_EQ(card.RunLineContours(0, contours.lists, 6.0, nullptr), 1);
    const auto steps = Stream();
    // Turn, travel to the press point, press, lower at the start, lay, run on, wait, cut on, wait,
    // further, wait, cut off.
    const std::string kinds = Kinds();
    const std::size_t turn = kinds.find('T');
    ASSERT_NE(turn, std::string::npos);
    const std::string afterTurn = kinds.substr(turn);
    std::string compact;
    for (const char k : afterTurn)
        if (compact.empty() || k != 'D' || compact.back() != 'D')
            compact.push_back(k);
    // The press point is reached at the press height already: the lowering there sends nothing.
    EXPECT_EQ(compact, "TLDLDLDLDODLDO") << kinds;

    std::vector<std::pair<double, double>> targets = LineTargets();
    std::vector<double> xs;
    for (const auto& [x, y] : targets) {
        if (xs.empty() || std::abs(xs.back() - x) > 0.01)
            xs.push_back(x);
        EXPECT_NEAR(y, targets.front().second, 0.01);
    }
    // Press 10 before the start, the start, the end, 20 past the end, 5 further; the head's offset
    // moves all of them alike.
    ASSERT_EQ(xs.size(), 5u);
    const double shift = xs[1] - 100;
    EXPECT_NEAR(xs[0] - shift, 90, 0.01);
    EXPECT_NEAR(xs[2] - shift, 200, 0.01);
    EXPECT_NEAR(xs[3] - shift, 220, 0.01);
    EXPECT_NEAR(xs[4] - shift, 225, 0.01);

    std::vector<double> cut;
    for (const Step& step : steps)
        if (step.kind == 'O')
            cut.push_back(step.arguments[3]);
    EXPECT_EQ(cut, (std::vector<double>{0, 65535}));
}

TEST_F(TapeRuns, ContoursOfOtherSizesAreSkipped) {
    Contours contours({{{0, 0}}, {{0, 0}, {50, 0}, {50, 50}}, {{300, 300}, {300, 400}}});
    Start(0);
    ASSERT_EQ(card.RunLineContours(0, contours.lists, 6.0, nullptr), 1);
    int cuts = 0;
    for (const Step& step : Stream())
        cuts += step.kind == 'O';
    EXPECT_EQ(cuts, 2);
    // The one taped line is the vertical one: its turn goes to 90 degrees.
    for (const auto& [x, y] : LineTargets())
        EXPECT_GT(x, 250);
}

TEST_F(TapeRuns, ALowPressLowersAtThePressPointAndAFinalLiftRaisesAfterTheCut) {
    Contours contours({{{100, 100}, {200, 100}}});
    card.m_bTapeLowPress = 1;
    card.m_bTapeFinalLift = 1;
    Start(0);
    ASSERT_EQ(card.RunLineContours(0, contours.lists, 6.0, nullptr), 1);
    std::string compact;
    for (const char k : Kinds())
        if (compact.empty() || k != 'D' || compact.back() != 'D')
            compact.push_back(k);
    EXPECT_EQ(compact.substr(compact.find('T')), "TLDLDLDLDLDODLDODLD");
    card.m_bTapeLowPress = card.m_bTapeFinalLift = 0;
}

}  // namespace
