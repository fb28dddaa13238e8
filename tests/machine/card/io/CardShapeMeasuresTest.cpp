// The shapes measured on the table as card commands: the confirmation, the curve added to the
// document with its offset, the table origin and where the head is left, on the simulated card.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/entities/Entity.h"
#include "machine/card/CardHooks.h"
#include "tests/machine/EdgeFindingSupport.h"

namespace {

using card_test::Text;
using edge_test::EdgeFixture;
using ruviri::gts::EllipseOutline;
using ruviri::gts::TurnedRectangleOutline;

// Lays outlines on the simulated table, places the head near them and runs the measuring commands,
// then checks the curves recorded by the test document, the table origin and where the head ends
// up. A command is started either through EdgeDetectionWorker with a kind number or by its own
// method, and asks for confirmation in a message box before it moves; the boxes take their replies
// in order from the answers list. The flange command also needs a key press and a typed count,
// which tests supply through the measure hooks. Coordinates are in millimetres.
constexpr double kOffset = 1.5;

class ShapeMeasures : public EdgeFixture {
protected:
    // Two tests call this again for each case to start from fresh state, so whatever is added here
    // has to bear being run repeatedly without a TearDown in between.
    void SetUp() override {
        EdgeFixture::SetUp();
        card.m_Para.m_dSensorDetectVel = 2.0;
        card.m_Para.m_dContourOffsetDistance = kOffset;
        // Numbered texts let a test recognise a message by its text number, as in Text(634).
        g_LangTable.SetTexts(card_test::NumberedTexts(card_test::kRunTextCount));
    }
    void TearDown() override {
        // Hooks set by a test refer to that test's locals, which are gone by now, so they are
        // replaced with empty ones.
        ruviri::SetCardMeasureHooks({});
        EdgeFixture::TearDown();
    }
};

TEST_F(ShapeMeasures, ACircleBecomesOneCurveWithTheOriginAndTheHeadAtItsLowerLeftCorner) {
    struct Case {
        const char* what;
        std::vector<ruviri::gts::Outline> outlines;
        double offset;
    };
    const Case cases[] = {
        {"a disc", {EllipseOutline(800, 600, 120, 120)}, kOffset},
        // A round hole: the sensor reads the free side first, so the offset turns round.
        {"a hole",
         {TurnedRectangleOutline(300, 200, 1500, 900, 0), EllipseOutline(800, 600, 120, 120)},
         -kOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        boxes.clear();
        sim.ClearMaterials();
        doc.Clear();
        doc.added.clear();
        LayOutlines(c.outlines);
        // The head starts 10 mm off the centre in both directions, so a result that merely
        // repeated the start point would fail.
        PlaceHead(790, 610);
        answers = {IDYES};
        EXPECT_EQ(card.EdgeDetectionWorker(0), 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(634));
        EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_YESNO | MB_SYSTEMMODAL));
        ASSERT_EQ(doc.added.size(), 1u);
        const edge_test::AddedCurve& added = doc.added[0];
        EXPECT_EQ(added.segments, 1);
        EXPECT_EQ(added.kind, 2);
        EXPECT_TRUE(added.circle);
        EXPECT_NEAR(added.radius, 120, 0.1);
        EXPECT_NEAR(added.centreX, 800, 0.1);
        EXPECT_NEAR(added.centreY, 600, 0.1);
        EXPECT_DOUBLE_EQ(added.offset, c.offset);
        // The corner of the circle's bounding box: 800 - 120 = 680 and 600 - 120 = 480.
        EXPECT_NEAR(card.m_Para.m_dTableOriginX, 680, 0.1);
        EXPECT_NEAR(card.m_Para.m_dTableOriginY, 480, 0.1);
        // Compared with the measured origin and not with the ideal corner, so the measuring error
        // drops out and the tolerance can be much tighter.
        EXPECT_NEAR(Head().m_dX, card.m_Para.m_dTableOriginX, 1e-3);
        EXPECT_NEAR(Head().m_dY, card.m_Para.m_dTableOriginY, 1e-3);
        EXPECT_GE(LogCount(Text(1292)), 1);
    }
}

TEST_F(ShapeMeasures, EveryCommandIsRefusedUnhomedAndEndsWhenDeclined) {
    struct Case {
        int kind;
        int question;
    };
    const Case cases[] = {{0, 634}, {1, 633}, {2, 632}, {3, 635}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Without homing the one box is the refusal, text 418; with homing it is the command's own
        // question, declined here. Either way nothing may move and no curve may be added.
        for (const bool homed : {false, true}) {
            boxes.clear();
            card.m_bAxisHomed[0] = homed ? 1 : 0;
            PlaceHead(500, 500);
            answers = {IDNO};
            card.EdgeDetectionWorker(c.kind);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, Text(homed ? c.question : 418));
            EXPECT_EQ(boxes[0].flags & MB_SYSTEMMODAL, static_cast<unsigned>(MB_SYSTEMMODAL));
            EXPECT_TRUE(sim.JournalCopy().segments.empty());
            EXPECT_TRUE(doc.added.empty());
        }
    }
    // A kind outside 0 to 3 runs nothing.
    boxes.clear();
    EXPECT_EQ(card.EdgeDetectionWorker(4), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ShapeMeasures, AStartOutsideAnyShapeFailsAndAddsNothing) {
    // No outline has been laid, so the sensor finds no edge around this point. The command then
    // reports the failure and leaves the head at its start.
    PlaceHead(400, 300);
    answers = {IDYES};
    EXPECT_EQ(card.MeasureCircle(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    // The text ends in a full-width exclamation mark; an ASCII one would not compare equal.
    EXPECT_EQ(boxes[1].text, "Fail！");
    EXPECT_TRUE(doc.added.empty());
    EXPECT_NEAR(Head().m_dX, 400, 1e-3);
    EXPECT_NEAR(Head().m_dY, 300, 1e-3);
}

TEST_F(ShapeMeasures, APolygonBecomesOneClosedCurveOfItsSides) {
    LayOutlines({TurnedRectangleOutline(500, 400, 300, 200, 0)});
    PlaceHead(620, 480);
    answers = {IDYES};
    EXPECT_EQ(card.MeasurePolygon(), 1);
    ASSERT_EQ(doc.added.size(), 1u);
    // One segment for each side, joined in a single curve and not added as four.
    EXPECT_EQ(doc.added[0].segments, 4);
    EXPECT_EQ(doc.added[0].kind, 1);
    EXPECT_DOUBLE_EQ(doc.added[0].offset, kOffset);
    EXPECT_FALSE(doc.added[0].circle);
    const CBox3D box = doc.added[0].curve->GetBoundingRect(true);
    // The outline starts at (500, 400) and measures 300 by 200, so the box reaches to 800 and 600.
    EXPECT_NEAR(box.m_dMinX, 500, 0.1);
    EXPECT_NEAR(box.m_dMaxX, 800, 0.1);
    EXPECT_NEAR(box.m_dMinY, 400, 0.1);
    EXPECT_NEAR(box.m_dMaxY, 600, 0.1);
    // The origin stays where it was.
    EXPECT_EQ(card.m_Para.m_dTableOriginX, 0.0);
}

TEST_F(ShapeMeasures, AnEllipseSetsTheOriginAndTheHeadToItsCentre) {
    LayOutlines({EllipseOutline(1000, 700, 200, 120, 0)});
    PlaceHead(1010, 690);
    answers = {IDYES};
    EXPECT_EQ(card.MeasureEllipse(), 1);
    ASSERT_EQ(doc.added.size(), 1u);
    EXPECT_EQ(doc.added[0].kind, 3);
    EXPECT_DOUBLE_EQ(doc.added[0].offset, kOffset);
    // The five-point fit works in whole millimetres.
    EXPECT_NEAR(card.m_Para.m_dTableOriginX, 1000, 1.0);
    EXPECT_NEAR(card.m_Para.m_dTableOriginY, 700, 1.0);
    // The head has to match the origin that was set, whatever the fit's rounding made of the true
    // centre.
    EXPECT_NEAR(Head().m_dX, card.m_Para.m_dTableOriginX, 1e-3);
    EXPECT_NEAR(Head().m_dY, card.m_Para.m_dTableOriginY, 1e-3);
}

TEST_F(ShapeMeasures, AFlangeWithSixHolesSpacesThemSixtyDegreesFromTheMeasuredHole) {
    const double cx = 1200;
    const double cy = 800;
    const double holeAngle = 30.0 * std::numbers::pi / 180.0;
    // At 30 degrees on a radius of 100 the hole's centre is about (1286.6, 850).
    const double holeX = cx + 100 * std::cos(holeAngle);
    const double holeY = cy + 100 * std::sin(holeAngle);
    LayOutlines({EllipseOutline(cx, cy, 150, 150), EllipseOutline(cx, cy, 50, 50),
                 EllipseOutline(holeX, holeY, 15, 15)});
    PlaceHead(cx + 5, cy - 5);
    // The operator brings the head into the hole and presses Q; six holes are asked for.
    ruviri::CardMeasureHooks hooks;
    int polls = 0;
    hooks.isQKeyDown = [&] {
        // The key is reported up twice and down at the third poll, so the command has to keep
        // asking. The head is moved just before the key counts as pressed, as an operator would do
        // it.
        if (++polls < 3)
            return false;
        // About 3.6 mm from the hole's centre: inside its radius of 15, but not on the centre
        // itself.
        PlaceHead(holeX - 3, holeY + 2);
        return true;
    };
    CString prompt;
    hooks.askText = [&](const CString& text, CString& answer) {
        prompt = text;
        answer = "6";
        return true;
    };
    ruviri::SetCardMeasureHooks(hooks);
    answers = {IDYES, IDYES, IDYES};
    EXPECT_EQ(card.EdgeDetectionWorker(3), 1);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, Text(635));
    EXPECT_EQ(boxes[1].text, Text(631));
    EXPECT_EQ(boxes[2].text, Text(630));
    EXPECT_EQ(std::string(prompt.GetString()), Text(629));
    // The inner and outer circles come first, then six holes, so hole i is at index 2 + i.
    ASSERT_EQ(doc.added.size(), 8u);
    // The inner circle is a hole cut on the other side, the outer circle an outline.
    EXPECT_NEAR(doc.added[0].radius, 50, 0.1);
    EXPECT_DOUBLE_EQ(doc.added[0].offset, -kOffset);
    EXPECT_EQ(doc.added[0].curve->m_bOuter, 0);
    EXPECT_NEAR(doc.added[1].radius, 150, 0.1);
    EXPECT_DOUBLE_EQ(doc.added[1].offset, kOffset);
    EXPECT_EQ(doc.added[1].curve->m_bOuter, 1);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const edge_test::AddedCurve& hole = doc.added[static_cast<std::size_t>(2 + i)];
        // Six holes are 60 degrees apart, counted from the measured one. Hole 1 is therefore at 90
        // degrees, with its centre at (1200, 900).
        const double angle = holeAngle + i * std::numbers::pi / 3.0;
        EXPECT_NEAR(hole.centreX, cx + 100 * std::cos(angle), 0.2);
        EXPECT_NEAR(hole.centreY, cy + 100 * std::sin(angle), 0.2);
        EXPECT_NEAR(hole.arcRadius, 15, 0.1);
        EXPECT_EQ(hole.offset, 0.0);
        EXPECT_EQ(hole.curve->m_bOuter, 0);
    }
    for (const edge_test::AddedCurve& added : doc.added) {
        // Holes and circles alike carry the box of the whole flange, whose left edge is 1200 - 150
        // = 1050 and whose top is 800 + 150 = 950.
        EXPECT_NEAR(added.curve->m_boxOriginal.m_dMinX, cx - 150, 0.1);
        EXPECT_NEAR(added.curve->m_boxOriginal.m_dMaxY, cy + 150, 0.1);
    }
    EXPECT_NEAR(card.m_Para.m_dTableOriginX, cx - 150, 0.1);
    EXPECT_NEAR(card.m_Para.m_dTableOriginY, cy - 150, 0.1);
    EXPECT_NEAR(Head().m_dX, cx - 150, 0.1);
    EXPECT_NEAR(Head().m_dY, cy - 150, 0.1);
}

TEST_F(ShapeMeasures, AFlangeWithoutHolesOrACancelledCountKeepsItsTwoCircles) {
    struct Case {
        const char* what;
        std::vector<int> answers;
        bool counted;
        const char* count;
        std::size_t curves;
        int result;
        bool refused;
    };
    // A count that is not a whole number of 1 to 360 is refused with a message, not taken as none.
    const Case cases[] = {
        {"no holes wanted", {IDYES, IDNO}, false, "0", 2, 1, false},
        {"count cancelled", {IDYES, IDYES, IDYES}, false, "0", 2, 0, false},
        {"count of zero", {IDYES, IDYES, IDYES}, true, "0", 2, 0, true},
        {"negative count", {IDYES, IDYES, IDYES}, true, "-4", 2, 0, true},
        {"not a number", {IDYES, IDYES, IDYES}, true, "abc", 2, 0, true},
        {"huge exponent", {IDYES, IDYES, IDYES}, true, "1e12", 2, 0, true},
        {"fraction", {IDYES, IDYES, IDYES}, true, "2.5", 2, 0, true},
        {"above 360", {IDYES, IDYES, IDYES}, true, "361", 2, 0, true},
        {"long digits", {IDYES, IDYES, IDYES}, true, "99999999999", 2, 0, true},
        {"one hole", {IDYES, IDYES, IDYES}, true, " 1 ", 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        boxes.clear();
        sim.ClearMaterials();
        doc.Clear();
        doc.added.clear();
        LayOutlines({EllipseOutline(1200, 800, 120, 120), EllipseOutline(1200, 800, 40, 40),
                     EllipseOutline(1280, 840, 10, 10)});
        PlaceHead(1205, 795);
        ruviri::CardMeasureHooks hooks;
        // Reports the key as down at the first poll, with the head already at the hole's centre.
        hooks.isQKeyDown = [&] {
            PlaceHead(1280, 840);
            return true;
        };
        hooks.askText = [&](const CString&, CString& answer) {
            answer = c.count;
            return c.counted;
        };
        ruviri::SetCardMeasureHooks(hooks);
        answers = c.answers;
        EXPECT_EQ(card.MeasureFlange(), c.result);
        EXPECT_EQ(doc.added.size(), c.curves);
        ASSERT_FALSE(boxes.empty());
        // Two truth values are compared, so this works in both directions: text 9680 has to be the
        // last box when the count is refused, and must not be when it is cancelled or accepted.
        EXPECT_EQ(boxes.back().text == std::string(GetLangText(9680).GetString()), c.refused);
    }
}

TEST_F(ShapeMeasures, TheOffsetIsTheOneTheCommandBeganWith) {
    LayOutlines({EllipseOutline(800, 600, 120, 120)});
    PlaceHead(790, 610);
    answers = {IDYES};
    // The dialog changes the offset while the command waits for its confirmation.
    ruviri::SetMessageBoxHandler([this](const char* text, UINT flags, UINT) {
        boxes.push_back({text, flags});
        card.m_Para.m_dContourOffsetDistance = 9.0;
        return IDYES;
    });
    EXPECT_EQ(card.MeasureCircle(), 1);
    ASSERT_EQ(doc.added.size(), 1u);
    // 1.5 and not 9.0: the command has to take the offset before it opens its question, because
    // the handler changes the parameter while the box is up.
    EXPECT_DOUBLE_EQ(doc.added[0].offset, kOffset);
}

}  // namespace
