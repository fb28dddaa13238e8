// The card's registration of a page before its cut, against camera windows that answer as set:
// the reverse side of a job with marks measures the sheet corner against the registered job
// rectangle, and a failed mark search on machine type 4 leaves pages uncut before it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/io/CardCameraRegistration.h"
#include "tests/machine/CardJobSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

class CameraRegistration : public card_test::MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        hooks.showCamera = [] { return true; };
        hooks.pollCamera = [] { return 1; };
        hooks.marksFound = [] { return true; };
        hooks.prepareMarks = [](int) { return true; };
        // The marks lie 5 mm right of and 7 mm above where the job was drawn.
        hooks.evaluateMarks = [this](bool, bool, std::vector<CDot>& corners) {
            for (CDot& corner : corners) {
                corner.m_dX += 5;
                corner.m_dY += 7;
            }
            return evaluations++ >= failedEvaluations;
        };
        hooks.showCapturePanel = [this](bool reverse) {
            panels.push_back(reverse);
            return true;
        };
        hooks.pollCapturePanel = [] { return 1; };
        hooks.captureSheetEdges = [this](bool reverse) {
            captures.push_back(reverse);
            return true;
        };
        hooks.fitAndApplyReverse = [] { return true; };
        hooks.sheetCorner = [](CDot& corner) {
            corner = CDot(30, 40, 0);
            return true;
        };
        card.m_JobBox.Set(50, 150, 60, 160, 0, 0);
    }
    void TearDown() override {
        ruviri::SetCardRegistrationHooks({});
        card.m_arrJobCurves[3].clear();
        MotionFixture::TearDown();
    }
    void Install() { ruviri::SetCardRegistrationHooks(hooks); }

    ruviri::CardRegistrationHooks hooks;
    std::vector<bool> panels, captures;
    int evaluations = 0, failedEvaluations = 0;
    CCompoundCurve mark;
};

TEST_F(CameraRegistration, AReverseSideWithMarksMeasuresTheCornerAgainstTheRegisteredJob) {
    card.m_Para.m_bEnableReverseCaptureFun = 1;
    card.m_Para.m_dReverCaptureAvoidDis = 900;
    card.m_arrJobCurves[3].push_back(&mark);
    Install();
    CNewMotionCard::PageRegistration page;
    ASSERT_EQ(card.RegisterPageBeforeCut(page), 1);
    EXPECT_TRUE(page.used);
    EXPECT_TRUE(page.byReverse);
    // The front is captured, then the turned sheet.
    EXPECT_EQ(panels, (std::vector<bool>{false, true}));
    EXPECT_EQ(captures, (std::vector<bool>{false, true}));
    // From the corner (30, 40) to the registered job's left edge x = 55 and bottom edge y = 67.
    EXPECT_DOUBLE_EQ(card.m_Para.m_dReverseCaptureDirDis_X, 25);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dReverseCaptureDirDis_Y, 27);
    EXPECT_TRUE(card.m_vecRegistrationCorners.empty());
    // The camera went aside for the turn.
    card.UpdatePositions();
    EXPECT_NEAR(g_ptMachinePos.m_dX, 900, std::abs(card.m_Para.m_dDisToLightX[3]) + 0.01);
}

TEST_F(CameraRegistration, RefusalsAndTheUncutPagesOfMachineType4) {
    const struct {
        const char* name;
        bool reverse;
        double distanceX;
        bool type4;
        std::vector<int> results;  // one page after another
    } cases[] = {
        {"the stored corner distance beyond the table", true, 1e6, false, {0}},
        {"marks not found", false, 0, false, {0}},
        {"marks not found on machine type 4 going on", false, 0, true, {-1, -1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        card.m_Para.m_bEnableReverseCaptureFun = c.reverse ? 1 : 0;
        card.m_Para.m_dReverseCaptureDirDis_X = c.distanceX;
        card.m_Para.m_iMachineType = c.type4 ? 4 : 0;
        card.m_Para.m_bContinueAfterFail = c.type4 ? 1 : 0;
        card.m_iFirstMarkMode = c.type4 ? 1 : 0;
        card.m_iRegistrationFailures = 0;
        card.m_arrJobCurves[3].clear();
        if (!c.reverse)
            card.m_arrJobCurves[3].push_back(&mark);
        failedEvaluations = 100;
        panels.clear();
        Install();
        for (int expected : c.results) {
            CNewMotionCard::PageRegistration page;
            EXPECT_EQ(card.RegisterPageBeforeCut(page), expected);
            EXPECT_FALSE(page.used);
        }
        EXPECT_TRUE(panels.empty());
    }
    card.m_Para.m_iMachineType = 0;
    card.m_iFirstMarkMode = 0;
}

// A registration that maps the job and is refused afterwards (the pulse-step setting) leaves the
// page's end to put the drawn coordinates back.
TEST_F(CameraRegistration, AJobMappedBeforeARefusalIsPutBackAtThePagesEnd) {
    int restores = 0;
    hooks.restoreJob = [&] { ++restores; };
    card.m_Para.m_bEnablePulseStepFunction = 1;
    card.m_arrJobCurves[3].push_back(&mark);
    Install();
    CNewMotionCard::PageRegistration page;
    EXPECT_EQ(card.RegisterPageBeforeCut(page), 0);
    EXPECT_TRUE(page.used);
    card.EndPageRegistration(page);
    EXPECT_EQ(restores, 1);
    card.m_Para.m_bEnablePulseStepFunction = 0;
}

TEST_F(CameraRegistration, WithoutCameraWindowsAMarkedPageIsRefused) {
    card.m_arrJobCurves[3].push_back(&mark);
    EXPECT_FALSE(card.CheckCameraRegistration());
    Install();
    EXPECT_TRUE(card.CheckCameraRegistration());
    card.m_arrJobCurves[3].clear();
    ruviri::SetCardRegistrationHooks({});
    EXPECT_TRUE(card.CheckCameraRegistration());
}

// The document's marks and where the top camera located them, as a vision-placed job holds them.
class LocatedMarksDocument : public job_test::JobDocument {
public:
    std::vector<CPoint3D> markPoints, locatedMarks;
    std::vector<CPoint3D> GetMarkPoints() override { return markPoints; }
    std::vector<CPoint3D> GetLocatedMarks() override { return locatedMarks; }
};

// With the top camera's marks located, the head camera goes straight to where they put the first
// mark and the marks are evaluated there; marks that do not fit the job's, or a first mark off the
// table, end the registration with text 660 and the camera where it was.
TEST_F(CameraRegistration, TheTopCamerasLocatedMarksBringTheHeadCameraOverTheFirstMark) {
    const std::vector<CPoint3D> drawn = {{50, 50, 0}, {250, 50, 0}, {250, 200, 0}, {50, 200, 0}};
    // The sheet turned 2 degrees about (150, 125) and shifted by (4, -3): the located marks in
    // another order than the job's.
    const double a = 2.0 * M_PI / 180.0;
    const auto onSheet = [&](const CPoint3D& p, double dx, double dy) {
        const double x = p.m_dX - 150, y = p.m_dY - 125;
        return CPoint3D(150 + x * std::cos(a) - y * std::sin(a) + dx,
                        125 + x * std::sin(a) + y * std::cos(a) + dy, 0);
    };
    const struct {
        const char* name;
        double dx, dy;
        bool otherLayout;
        bool registered;
    } cases[] = {
        {"the located marks fit", 4, -3, false, true},
        {"the first mark off the table", -100, -3, false, false},
        {"marks of another job", 4, -3, true, false},
    };
    LocatedMarksDocument doc;
    card.m_pDoc = &doc;
    card.m_Para.m_bStartTopCameraLocation = 1;
    card.m_Para.m_dDisToLightX[3] = card.m_Para.m_dDisToLightY[3] = 0;
    card.m_arrJobCurves[3].push_back(&mark);
    hooks.expectedFirstMark = [&](CPoint3D& point) {
        point = drawn.front();
        return true;
    };
    int resets = 0;
    hooks.resetMarks = [&] { ++resets; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.markPoints = drawn;
        doc.locatedMarks.clear();
        for (int i : {2, 0, 3, 1})
            doc.locatedMarks.push_back(onSheet(drawn[i], c.dx, c.dy));
        if (c.otherLayout)
            doc.locatedMarks[1].m_dX += 60;
        card.m_bTopCameraLocated = 1;
        card.UpdatePositions();
        const CPoint3D before(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0);
        evaluations = 0;
        resets = 0;
        boxes.clear();
        Install();
        EXPECT_EQ(card.RegisterMarksWithCamera(0, false, false), c.registered);
        card.UpdatePositions();
        // The located marks are used up either way.
        EXPECT_TRUE(card.m_vecTopCameraFoundMarks.empty());
        if (c.registered) {
            const CPoint3D first = onSheet(drawn.front(), c.dx, c.dy);
            EXPECT_NEAR(g_ptMachinePos.m_dX, first.m_dX, 0.01);
            EXPECT_NEAR(g_ptMachinePos.m_dY, first.m_dY, 0.01);
            EXPECT_EQ(resets, 1);
            EXPECT_EQ(evaluations, 1);
            EXPECT_TRUE(boxes.empty());
        } else {
            EXPECT_NEAR(g_ptMachinePos.m_dX, before.m_dX, 0.01);
            EXPECT_NEAR(g_ptMachinePos.m_dY, before.m_dY, 0.01);
            EXPECT_EQ(evaluations, 0);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(GetLangText(660).GetString()), std::string::npos);
        }
    }
    card.m_pDoc = nullptr;
    card.m_bTopCameraLocated = 0;
}

}  // namespace
