// The camera window's centring and mark positions, jog and centre buttons, three-point alignment,
// mark collection and job correction, without pictures: the detection members are set as the
// capture thread would leave them.
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "tests/dialogs/vision/CameraLocateSupport.h"
#include "dialogs/vision/camera/DlgCameraRatioSetting.h"
#include "dialogs/vision/camera/DlgComfirmFirstPtCoord.h"

namespace {

using namespace locate_test;

using CameraCentring = LocateFixture;
using CameraJog = LocateFixture;
using ThreePointAlignment = LocateFixture;
using MarkCollection = LocateFixture;
using JobCorrection = LocateFixture;
using RatioDialogs = LocateFixture;

// A window without capture whose detection members hold a mark at these offsets.
void SetDetection(CDialogCamera& dlg, double ratio, double offsetX, double offsetY, double radius = 20) {
    dlg.m_dRatio = ratio;
    dlg.m_dOffsetX = offsetX;
    dlg.m_dOffsetY = offsetY;
    dlg.m_dMarkRadius = radius;
    dlg.m_bMarkFound = radius != 0;
}

// --- Centring and mark positions --------------------------------------------------------------

TEST_F(CameraCentring, OffsetsUpTo100MmAreMarksBeyondAreNot) {
    CDialogCamera& dlg = MakeDialog();
    MoveCameraTo(300, 200);
    const struct {
        double offsetPx;
        bool accepted;
    } cases[] = {{200, true}, {-200, true}, {200.002, false}, {-200.002, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetPx);
        SetDetection(dlg, 0.5, c.offsetPx, 0);
        double x = 0, y = 0;
        EXPECT_EQ(dlg.GetMarkPosition(x, y), c.accepted);
        SetDetection(dlg, 0.5, 0, c.offsetPx);
        EXPECT_EQ(dlg.GetMarkPosition(x, y), c.accepted);
        dlg.m_bHighEfficiency = 1;
        EXPECT_EQ(dlg.ComputeMoveOffsets(x, y, false, false), c.accepted);
    }
    // No ratio: no position; no mark after the wait: none either.
    SetDetection(dlg, 0, 10, 10);
    double x = 0, y = 0;
    EXPECT_FALSE(dlg.GetMarkPosition(x, y));
    SetDetection(dlg, 0.05, 10, 10, 0);
    EXPECT_FALSE(dlg.GetMarkPosition(x, y));
}

// The mark position rule: normal camera X = cx - ox r, Y = cy + oy r; a mirrored camera turns
// both signs, so a mark right of the centre (negative X offset) lies at a smaller X.
TEST_F(CameraCentring, MarkPositionRuleAndTheMirroredCamera) {
    CDialogCamera& dlg = MakeDialog();
    MoveCameraTo(300, 200);
    const CDot here = MachinePosition();
    SetDetection(dlg, 0.05, -40, 20);
    double x = 0, y = 0;
    ASSERT_TRUE(dlg.GetMarkPosition(x, y));
    EXPECT_NEAR(x, here.m_dX + 2, 1e-9);
    EXPECT_NEAR(y, here.m_dY + 1, 1e-9);
    EXPECT_EQ(dlg.m_dot.m_dX, x);

    card.m_Para.m_iMachineType = 4;
    card.m_Para.m_bisSmallMachineNewCamera = 0;
    ASSERT_TRUE(dlg.IsMirroredCamera());
    ASSERT_TRUE(dlg.GetMarkPosition(x, y));
    EXPECT_NEAR(x, here.m_dX - 2, 1e-9);
    EXPECT_NEAR(y, here.m_dY - 1, 1e-9);
    card.m_Para.m_bisSmallMachineNewCamera = 1;
    EXPECT_FALSE(dlg.IsMirroredCamera());
}

// Iterative centring: with a reading that stays put the camera makes one move when the offsets
// count as centred (below 0.2 mm), and the mark lies where the camera stands plus what is left of
// the offset; a camera that is not centred after the first move and three rounds takes no mark.
TEST_F(CameraCentring, IterativeModeAddsTheRestOfTheOffsetAndRefusesAnUncentredMark) {
    CDialogCamera& dlg = MakeDialog();
    dlg.m_bHighEfficiency = 0;
    const struct {
        double offsetMm;
        int moves;
        bool accepted;
    } cases[] = {{-0.1, 1, true}, {0.15, 1, true}, {-0.3, 4, false}, {0.25, 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetMm);
        MoveCameraTo(300, 200);
        const CDot start = MachinePosition();
        SetDetection(dlg, 0.01, c.offsetMm / 0.01, 0);
        double x = 0, y = 0;
        ASSERT_EQ(dlg.ComputeMoveOffsets(x, y, false, false), c.accepted);
        // Each move goes by -ex.
        EXPECT_NEAR(MachinePosition().m_dX - start.m_dX, -c.offsetMm * c.moves, 0.002);
        if (c.accepted) {
            EXPECT_NEAR(x, MachinePosition().m_dX - c.offsetMm, 1e-9);
        }
    }
    // Offsets that stay above 5 mm after the rounds: no mark position.
    SetDetection(dlg, 0.1, 60, 0);
    double x = 0, y = 0;
    EXPECT_FALSE(dlg.ComputeMoveOffsets(x, y, false, false));
}

// With ratio 0 the high-efficiency switch does not apply: one move of zero length, centred, the
// current position.
TEST_F(CameraCentring, RatioZeroRunsTheIterativeModeAndGivesTheCurrentPosition) {
    CDialogCamera& dlg = MakeDialog();
    dlg.m_bHighEfficiency = 1;
    MoveCameraTo(123, 45);
    const CDot here = MachinePosition();
    SetDetection(dlg, 0, 30, -30);
    double x = 0, y = 0;
    ASSERT_TRUE(dlg.ComputeMoveOffsets(x, y, false, false));
    EXPECT_NEAR(x, here.m_dX, 1e-9);
    EXPECT_NEAR(y, here.m_dY, 1e-9);
}

// Direct mode with the two-step option: a mark more than 5 mm off (or the force flag) is first
// centred with one move; then the rule applies to the offsets as they stand.
TEST_F(CameraCentring, DirectModeCorrectsOnceWithTheTwoStepOption) {
    CDialogCamera& dlg = MakeDialog();
    dlg.m_bHighEfficiency = 1;
    card.m_Para.m_iUseTwoLocationFun = 1;
    MoveCameraTo(300, 200);
    SetDetection(dlg, 0.05, -200, 0);  // 10 mm right
    double x = 0, y = 0;
    ASSERT_TRUE(dlg.ComputeMoveOffsets(x, y, false, false));
    // The reading stays put, so the rule adds its 10 mm once more from the new place.
    EXPECT_NEAR(MachinePosition().m_dX, 310, 0.002);
    EXPECT_NEAR(x, 320, 0.002);
    card.m_Para.m_iUseTwoLocationFun = 0;
    ASSERT_TRUE(dlg.ComputeMoveOffsets(x, y, false, false));
    EXPECT_NEAR(MachinePosition().m_dX, 310, 0.002);
    EXPECT_NEAR(x, 320, 0.002);
}

// The camera speed: the factor times axis 0's machining speed is 3 x the argument of CalcRatio
// and 6 x the camera speed ratio of CalcDefaultRatio, whatever that machining speed is.
TEST_F(CameraCentring, CameraSpeedDoesNotDependOnTheMachiningSpeed) {
    CDialogCamera& dlg = MakeDialog();
    card.m_Para.m_dCameraSpeedRatio = 2;
    for (double machiningSpeed : {6.0, 20.0, 60.0}) {
        SCOPED_TRACE(machiningSpeed);
        card.m_Para.m_dMachiningSpeed[0] = machiningSpeed;
        dlg.CalcRatio(0.5);
        EXPECT_NEAR(card.CameraMoveSpeed(), 1.5, 1e-12);
        EXPECT_EQ(dlg.m_dCameraSpeedFactor, card.m_dCameraSpeedFactor.load());
        dlg.CalcRatio(5);
        EXPECT_NEAR(card.CameraMoveSpeed(), 15, 1e-12);
        dlg.CalcDefaultRatio();
        EXPECT_NEAR(card.CameraMoveSpeed(), 12, 1e-12);
    }
}

// --- Jog and centre buttons -------------------------------------------------------------------

TEST_F(CameraJog, ArrowsFollowTheTurnedPicture) {
    CDialogCamera& dlg = MakeDialog();
    // Per button and rotation index: the axis moved (1 X, 2 Y) and the direction.
    const struct {
        int button;
        int axis[4];
        int sign[4];
    } table[] = {
        {1577, {1, 2, 1, 2}, {-1, 1, 1, -1}},
        {1492, {1, 2, 1, 2}, {1, -1, -1, 1}},
        {1026, {2, 1, 2, 1}, {1, 1, -1, -1}},
        {1028, {2, 1, 2, 1}, {-1, -1, 1, 1}},
    };
    for (const auto& row : table) {
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(::testing::Message() << row.button << " index " << index);
            dlg.m_cameraData.m_combo_RotateAngle = index;
            const CDot before = MachinePosition();
            static_cast<QPushButton*>(dlg.Control(row.button))->click();
            ASSERT_TRUE(WaitFor([&] { return card.IsReady(); }));
            const CDot after = MachinePosition();
            const double dx = after.m_dX - before.m_dX, dy = after.m_dY - before.m_dY;
            EXPECT_NEAR(row.axis[index] == 1 ? dx : dy, row.sign[index] * 1.0, 0.002);
            EXPECT_NEAR(row.axis[index] == 1 ? dy : dx, 0.0, 0.002);
        }
    }
    // Any other index does nothing; a busy card takes no jog.
    dlg.m_cameraData.m_combo_RotateAngle = 5;
    const CDot before = MachinePosition();
    dlg.OnJogButton(1577);
    card.m_bBusy = 1;
    dlg.m_cameraData.m_combo_RotateAngle = 0;
    dlg.OnJogButton(1577);
    card.m_bBusy = 0;
    Spend(500);
    EXPECT_NEAR(MachinePosition().m_dX, before.m_dX, 1e-9);
}

TEST_F(CameraJog, CentreButtonTakesTheCameraHeadAndReaches) {
    CDialogCamera& dlg = MakeDialog();
    card.m_Para.m_dMachiningSpeed[0] = 30;
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    MoveCameraTo(40, 60);
    dlg.m_bReached = false;
    static_cast<QPushButton*>(dlg.Control(1578))->click();
    EXPECT_EQ(card.GetCurrentHead(), 3);
    EXPECT_TRUE(dlg.m_bReached);
    EXPECT_NEAR(card.CameraMoveSpeed(), 15, 1e-12);
    EXPECT_NEAR(MachinePosition().m_dX, 40, 0.002);

    // "Reached" while the request is pending: one centring step on the mark in view.
    SetDetection(dlg, 0.05, 0, 0);
    static_cast<QPushButton*>(dlg.Control(1573))->click();
    EXPECT_TRUE(dlg.m_bReached);
    dlg.m_bReached = false;
    static_cast<QPushButton*>(dlg.Control(1573))->click();
    EXPECT_TRUE(dlg.m_bReached);
    static_cast<QPushButton*>(dlg.Control(1574))->click();
    EXPECT_TRUE(dlg.m_bDone);
}

// --- Three-point alignment and the small geometry helpers ------------------------------------

struct Similarity {
    double angle, scale, tx, ty;
    CDot Map(double x, double y) const {
        return CDot(scale * (x * std::cos(angle) - y * std::sin(angle)) + tx,
                    scale * (x * std::sin(angle) + y * std::cos(angle)) + ty, 0);
    }
};

std::vector<CDot*> Dots(const std::vector<CDot>& points) {
    std::vector<CDot*> dots;
    for (const CDot& p : points)
        dots.push_back(new CDot(p.m_dX, p.m_dY, 0));
    return dots;
}

TEST_F(ThreePointAlignment, PairsTheCornersByTheirSides) {
    CDialogCamera& dlg = MakeDialog();
    // Sides AB 100, BC 60, CA 80.
    const CDot a(0, 0, 0), b(100, 0, 0), c(64, 48, 0);
    const Similarity sheet{30.0 * M_PI / 180.0, 1.0, 200, 100};
    const struct {
        const char* name;
        std::vector<int> order;  // the measured points listed from another corner, or reversed
    } cases[] = {
        {"same order", {0, 1, 2}}, {"from B", {1, 2, 0}}, {"from C", {2, 0, 1}}, {"clockwise", {2, 1, 0}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const CDot corners[3] = {a, b, c};
        std::vector<CDot> measured;
        for (int i : k.order)
            measured.push_back(sheet.Map(corners[i].m_dX, corners[i].m_dY));
        CDot dot(10, 20, 0);
        g_dSheetRotationAngle = -1;
        ASSERT_TRUE(dlg.AlignByThreePoints(Dots({a, b, c}), Dots(measured), dot));
        const CDot expected = sheet.Map(10, 20);
        // The affine fit works in single precision.
        EXPECT_NEAR(dot.m_dX, expected.m_dX, 1e-4);
        EXPECT_NEAR(dot.m_dY, expected.m_dY, 1e-4);
        EXPECT_NEAR(g_dSheetRotationAngle.load(), sheet.angle, 1e-6);
    }
}

// Sides within 5 mm of each other: every flag is clear, the first check matches and the measured
// points are taken as (p1, p2, p0): the same triangle maps onto itself turned by a third.
TEST_F(ThreePointAlignment, NearlyEqualSidesTakeTheMeasuredPointsShifted) {
    CDialogCamera& dlg = MakeDialog();
    const double h = 50 * std::sqrt(3.0);
    const CDot a(0, 0, 0), b(100, 0, 0), c(50, h, 0);
    CDot centre(50, h / 3, 0);
    ASSERT_TRUE(dlg.AlignByThreePoints(Dots({a, b, c}), Dots({a, b, c}), centre));
    EXPECT_NEAR(centre.m_dX, 50, 1e-4);
    EXPECT_NEAR(centre.m_dY, h / 3, 1e-4);
    EXPECT_NEAR(g_dSheetRotationAngle.load(), 120 * M_PI / 180, 1e-6);
}

TEST_F(ThreePointAlignment, TranslationLeavesTheAngleAtZeroAndBadInputIsRefused) {
    CDialogCamera& dlg = MakeDialog();
    const CDot a(0, 0, 0), b(100, 0, 0), c(64, 48, 0);
    CDot dot(5, 5, 0);
    ASSERT_TRUE(dlg.AlignByThreePoints(Dots({a, b, c}), Dots({{10, 20, 0}, {110, 20, 0}, {74, 68, 0}}), dot));
    EXPECT_NEAR(dot.m_dX, 15, 1e-4);
    EXPECT_NEAR(dot.m_dY, 25, 1e-4);
    EXPECT_NEAR(std::remainder(g_dSheetRotationAngle.load(), 2 * M_PI), 0, 1e-6);

    // A measured triangle of other sides cannot be paired; collinear points give no transform.
    g_dSheetRotationAngle = 0.25;
    CDot other(5, 5, 0);
    EXPECT_FALSE(dlg.AlignByThreePoints(Dots({a, b, c}), Dots({{0, 0, 0}, {60, 0, 0}, {0, 100, 0}}), other));
    EXPECT_FALSE(dlg.AlignByThreePoints(Dots({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}),
                                        Dots({{0, 0, 0}, {50, 0, 0}, {100, 0, 0}}), other));
    EXPECT_EQ(g_dSheetRotationAngle.load(), 0.25);
    EXPECT_EQ(other.m_dX, 5);
}

TEST(MarkGeometry, FootLegsAndCurveOrder) {
    const CDot foot = FootOfPerpendicular(CDot(0, 0, 0), CDot(10, 0, 0), CDot(3, 7, 0));
    EXPECT_NEAR(foot.m_dX, 3, 1e-12);
    EXPECT_NEAR(foot.m_dY, 0, 1e-12);
    const CDot slanted = FootOfPerpendicular(CDot(0, 0, 0), CDot(10, 10, 0), CDot(10, 0, 0));
    EXPECT_NEAR(slanted.m_dX, 5, 1e-12);
    EXPECT_NEAR(slanted.m_dY, 5, 1e-12);
    CDot outA, outB;
    LegPointsAtDistance(CDot(1, 1, 0), CDot(11, 1, 0), CDot(1, -9, 0), 2.5, outA, outB);
    EXPECT_NEAR(outA.m_dX, 3.5, 1e-12);
    EXPECT_NEAR(outA.m_dY, 1, 1e-12);
    EXPECT_NEAR(outB.m_dX, 1, 1e-12);
    EXPECT_NEAR(outB.m_dY, -1.5, 1e-12);

    auto left = MakeCircle(10, 0, 2, kMarkLayer);
    auto right = MakeCircle(11, 0, 2, kMarkLayer);
    EXPECT_TRUE(CompareMarkCurves(left.get(), right.get()));
    EXPECT_FALSE(CompareMarkCurves(right.get(), left.get()));
    EXPECT_FALSE(CompareMarkCurves(left.get(), left.get()));
}

TEST(PointSegmentCopy, SavedEndPointComesBack) {
    PointSegment block(CPoint3D(1, 2, 3), 0);
    block.SaveEndPoint();
    block.GetEndPoint()->m_dX = 7;
    block.GetEndPoint()->m_dY = 8;
    block.RestoreEndPoint();
    EXPECT_EQ(block.GetEndPoint()->m_dX, 1);
    EXPECT_EQ(block.GetEndPoint()->m_dY, 2);
    EXPECT_EQ(block.GetEndPoint()->m_dZ, 3);
    PointSegment empty;
    empty.SaveEndPoint();
    empty.RestoreEndPoint();
}

// --- Collecting the marks ---------------------------------------------------------------------

std::vector<std::pair<double, double>> Expected(const CDialogCamera& dlg) {
    std::vector<std::pair<double, double>> points;
    for (const CDot* dot : dlg.m_vecExpectedMarks)
        points.emplace_back(dot->m_dX, dot->m_dY);
    return points;
}

TEST_F(MarkCollection, NearestTheOriginFirstThenNearestNeighbour) {
    CDialogCamera& dlg = MakeDialog();
    doc.AddMark(450, 50);
    doc.AddMark(50, 350);
    doc.AddMark(50, 50);
    doc.AddMark(450, 350);
    doc.Add(MakeCircle(60, 60, 1.5, 0));  // a curve of a cutting head is no mark
    doc.AddMark(250, 250, 2);             // another page
    doc.AddMark(250, 50)->m_bHidden = 1;  // skipped
    ASSERT_TRUE(dlg.LocateMarks());
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Expected(dlg), (P{{50, 50}, {50, 350}, {450, 350}, {450, 50}}));
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(g_bShowMarkTarget.load());
    EXPECT_EQ(GetMarkTarget().m_dX, 50);
    EXPECT_EQ(g_bLocatingAbort.load(), 0);
}

TEST_F(MarkCollection, WithinHalfAMillimetreTheLaterWinsTheStart) {
    CDialogCamera& dlg = MakeDialog();
    doc.AddMark(10.0, 0);
    doc.AddMark(0, 10.3);
    doc.AddMark(20 / std::sqrt(2.0), 20 / std::sqrt(2.0));
    EXPECT_FALSE(dlg.LocateMarks());  // the three lie closer than 45 mm
    ASSERT_FALSE(dlg.m_vecExpectedMarks.empty());
    EXPECT_NEAR(dlg.m_vecExpectedMarks.front()->m_dX, 0, 1e-9);
    EXPECT_NEAR(dlg.m_vecExpectedMarks.front()->m_dY, 10.3, 1e-9);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(1077)});
}

TEST_F(MarkCollection, SpacingRules) {
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> marks;
        bool result;
        std::vector<std::pair<double, double>> expected;
        int text;
    } cases[] = {
        {"0.5 mm apart are one, the earlier dropped",
         {{50, 50}, {50.5, 50}, {150, 50}},
         true,
         {{50, 50}, {150, 50}},
         0},
        {"44.9 mm", {{50, 50}, {94.9, 50}}, false, {}, 1077},
        {"45.0 mm", {{50, 50}, {95, 50}}, true, {{50, 50}, {95, 50}}, 0},
        {"two that are one leave one", {{50, 50}, {50.5, 50}}, false, {}, 406},
        {"one mark", {{50, 50}}, false, {}, 406},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.groups.clear();
        doc.curves.clear();
        {
            std::lock_guard<std::mutex> lock(boxMutex);
            boxes.clear();
        }
        for (const auto& [x, y] : c.marks)
            doc.AddMark(x, y);
        if (!dialog)
            MakeDialog();
        EXPECT_EQ(dialog->LocateMarks(), c.result);
        if (c.result) {
            EXPECT_EQ(Expected(*dialog), c.expected);
            EXPECT_TRUE(BoxTexts().empty());
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(c.text)});
        }
    }
}

TEST_F(MarkCollection, EmptyPagesAndMissingGroups) {
    CDialogCamera& dlg = MakeDialog();
    doc.hasGroup = false;
    EXPECT_FALSE(dlg.LocateMarks());
    EXPECT_TRUE(BoxTexts().empty());
    doc.hasGroup = true;
    doc.Group(0);
    EXPECT_FALSE(dlg.LocateMarks());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(406)});
}

// Two marks on the page with marks across the pages: the pass's group (by its 1-based number)
// gives the marks within a table length along X, the rightmost first, up to four.
TEST_F(MarkCollection, CrossPageMarks) {
    CDialogCamera& dlg = MakeDialog();
    card.m_Para.m_bMarkCrossPages = 1;
    card.m_Para.m_dTableSizeX = 1000;
    doc.AddMark(50, 50, 1, 0);
    doc.AddMark(50, 350, 1, 0);
    doc.AddMark(600, 50, 2, 1);
    doc.AddMark(600, 350, 2, 1);
    doc.AddMark(900, 50, 2, 1);
    doc.AddMark(2000, 50, 2, 1);  // beyond a table length
    card.m_iRunGroupNumber = 0;
    EXPECT_FALSE(dlg.LocateMarks());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(406)});

    card.m_iRunGroupNumber = 2;
    ASSERT_TRUE(dlg.LocateMarks());
    ASSERT_EQ(dlg.m_vecExpectedMarks.size(), 4u);
    // The page's two and the two of largest right edge (900, then one at 600).
    double largestX = 0;
    for (const CDot* dot : dlg.m_vecExpectedMarks)
        largestX = std::max(largestX, dot->m_dX);
    EXPECT_EQ(largestX, 900);
}

// --- Job correction ---------------------------------------------------------------------------

// Sets the expected and found marks directly.
void SetMarks(CDialogCamera& dlg, const std::vector<CDot>& expected, const std::vector<CDot>& found) {
    for (auto* list : {&dlg.m_vecExpectedMarks, &dlg.m_vecFoundMarks}) {
        for (CDot* dot : *list)
            delete dot;
        list->clear();
    }
    for (const CDot& p : expected)
        dlg.m_vecExpectedMarks.push_back(new CDot(p.m_dX, p.m_dY, 0));
    for (const CDot& p : found)
        dlg.m_vecFoundMarks.push_back(new CDot(p.m_dX, p.m_dY, 0));
}

TEST_F(JobCorrection, TwoMarksExactThreeWithShearMoreBySquares) {
    CDialogCamera& dlg = MakeDialog();
    const Similarity sheet{0.01, 1.002, 3.2, -1.7};
    // Two marks: the found ones are hit exactly.
    SetMarks(dlg, {{50, 50, 0}, {450, 350, 0}}, {sheet.Map(50, 50), sheet.Map(450, 350)});
    ASSERT_TRUE(dlg.FitMarkTransform(false));
    EXPECT_EQ(dlg.m_ptCapture.m_dX, 50);
    for (int i = 0; i < 2; ++i) {
        CDot p(dlg.m_vecExpectedMarks[i]->m_dX, dlg.m_vecExpectedMarks[i]->m_dY, 0);
        ASSERT_TRUE(dlg.TransformMarkPoint(p));
        EXPECT_NEAR(p.m_dX, dlg.m_vecFoundMarks[i]->m_dX, 1e-9);
        EXPECT_NEAR(p.m_dY, dlg.m_vecFoundMarks[i]->m_dY, 1e-9);
    }
    // Three: a shear of the sheet is followed.
    const auto shear = [](double x, double y) { return CDot(x + 0.01 * y + 1, y + 2, 0); };
    SetMarks(dlg, {{0, 0, 0}, {400, 0, 0}, {0, 300, 0}}, {shear(0, 0), shear(400, 0), shear(0, 300)});
    ASSERT_TRUE(dlg.FitMarkTransform(false));
    CDot p(200, 200, 0);
    ASSERT_TRUE(dlg.TransformMarkPoint(p));
    EXPECT_NEAR(p.m_dX, shear(200, 200).m_dX, 1e-9);
    EXPECT_NEAR(p.m_dY, shear(200, 200).m_dY, 1e-9);
    // Four with one a little off: every mark within the error of the fit.
    SetMarks(dlg, {{50, 50, 0}, {450, 50, 0}, {450, 350, 0}, {50, 350, 0}},
             {sheet.Map(50, 50), sheet.Map(450, 50), sheet.Map(450, 350.05), sheet.Map(50, 350)});
    ASSERT_TRUE(dlg.FitMarkTransform(false));
    CDot q(450, 350, 0);
    ASSERT_TRUE(dlg.TransformMarkPoint(q));
    EXPECT_NEAR(q.m_dX, sheet.Map(450, 350).m_dX, 0.06);
    EXPECT_NEAR(q.m_dY, sheet.Map(450, 350).m_dY, 0.06);
    CDot inside(250, 200, 0);
    ASSERT_TRUE(dlg.TransformMarkPoint(inside));
    EXPECT_NEAR(inside.m_dX, sheet.Map(250, 200).m_dX, 0.03);
    EXPECT_NEAR(inside.m_dY, sheet.Map(250, 200).m_dY, 0.03);
}

TEST_F(JobCorrection, RefusalsAndTheTableEdge) {
    CDialogCamera& dlg = MakeDialog();
    // Lengths differ, one mark, no transform yet.
    SetMarks(dlg, {{50, 50, 0}, {450, 350, 0}}, {{50, 50, 0}});
    EXPECT_FALSE(dlg.FitMarkTransform(false));
    SetMarks(dlg, {{50, 50, 0}}, {{50, 50, 0}});
    EXPECT_FALSE(dlg.FitMarkTransform(false));
    CDot p(1, 1, 0);
    EXPECT_FALSE(dlg.TransformMarkPoint(p));
    EXPECT_FALSE(dlg.ApplyMarkTransform(false));
    EXPECT_TRUE(BoxTexts().empty());
    // A found mark at x = table size is on the table; beyond it, the message and no transform.
    SetMarks(dlg, {{50, 50, 0}, {2450, 50, 0}}, {{50, 50, 0}, {2500, 50, 0}});
    EXPECT_TRUE(dlg.FitMarkTransform(false));
    SetMarks(dlg, {{50, 50, 0}, {2450, 50, 0}}, {{50, 50, 0}, {2500.5, 50, 0}});
    EXPECT_FALSE(dlg.FitMarkTransform(false));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"x:2500.500 \r\ny:50.000\r\n2" + Lang(404)});
    // Coincident marks give no transform: the fit fails rather than leave the job undrawn.
    SetMarks(dlg, {{50, 50, 0}, {50, 50, 0}}, {{60, 50, 0}, {60, 50, 0}});
    EXPECT_FALSE(dlg.FitMarkTransform(false));
    EXPECT_EQ(dlg.m_pMarkTransform, nullptr);
}

// The job of the current group: a curve with further points and blocks, a G-code program in use
// and one not, and the last group.
struct Job {
    CCompoundCurve* curve = nullptr;
    CCompoundCurve* lastGroupCurve = nullptr;
};

Job MakeJob(MarkDocument& doc) {
    Job job;
    job.curve = doc.Add(MakeCurve({{100, 100}, {200, 100}, {200, 150}}, false, 0));
    job.curve->RunLists().m_vecDotRuns.push_back({new CDot(120, 110, 0), new CDot(130, 120, 0)});
    job.curve->m_vecBlocks.push_back(new PointSegment(CPoint3D(100, 100, -1), 0));
    job.curve->m_vecBlocks.push_back(new PointSegment(CPoint3D(200, 150, -1), 1));
    for (bool inUse : {true, false}) {
        MarkDocument::Program program;
        program.inUse = inUse;
        program.blocks.push_back(std::make_unique<PointSegment>(CPoint3D(300, 300, 0), 0));
        doc.programs.push_back(std::move(program));
    }
    job.lastGroupCurve = doc.Add(MakeCurve({{10, 10}, {20, 10}}, false, 0), 1);
    return job;
}

TEST_F(JobCorrection, TestModeMovesTheWholeJobAndRestoringGivesItBack) {
    CDialogCamera& dlg = MakeDialog();
    const Job job = MakeJob(doc);
    card.m_JobBox.Set(100, 200, 100, 150, 0, 0);
    SetMarks(dlg, {{50, 50, 0}, {450, 350, 0}}, {});
    ASSERT_TRUE(dlg.FitMarkTransform(true));
    ASSERT_EQ(dlg.m_vecFoundMarks.size(), 2u);
    EXPECT_DOUBLE_EQ(dlg.m_vecFoundMarks[1]->m_dY, 350.3);
    ASSERT_TRUE(dlg.ApplyMarkTransform(true));
    EXPECT_EQ(dlg.m_pMarkTransform, nullptr);

    const auto near = [](double x, double y, double ex, double ey) {
        EXPECT_NEAR(x, ex, 1e-9);
        EXPECT_NEAR(y, ey, 1e-9);
    };
    near(job.curve->m_aVertices[2]->m_dX, job.curve->m_aVertices[2]->m_dY, 200.1, 150.3);
    near(job.curve->RunLists().m_vecDotRuns[0][1]->m_dX, job.curve->RunLists().m_vecDotRuns[0][1]->m_dY,
         130.1, 120.3);
    near(job.curve->m_vecBlocks[1]->GetEndPoint()->m_dX, job.curve->m_vecBlocks[1]->GetEndPoint()->m_dY,
         200.1, 150.3);
    EXPECT_EQ(job.curve->m_vecBlocks[1]->GetEndPoint()->m_dZ, -1);
    near(doc.programs[0].blocks[0]->GetEndPoint()->m_dX, doc.programs[0].blocks[0]->GetEndPoint()->m_dY,
         300.1, 300.3);
    EXPECT_EQ(doc.programs[1].blocks[0]->GetEndPoint()->m_dX, 300);  // not in use
    near(job.lastGroupCurve->m_aVertices[0]->m_dX, job.lastGroupCurve->m_aVertices[0]->m_dY, 10.1, 10.3);
    EXPECT_EQ(job.curve->m_bReady, 1);
    EXPECT_NEAR(job.curve->GetBoundingRect(false).m_dMaxX, 200.1, 1e-9);
    near(card.m_JobBox.m_dMinX, card.m_JobBox.m_dMinY, 100.1, 100.3);
    near(card.m_JobBox.m_dMaxX, card.m_JobBox.m_dMaxY, 200.1, 150.3);

    // Applying again without a new fit does nothing.
    EXPECT_FALSE(dlg.ApplyMarkTransform(true));
    near(job.curve->m_aVertices[2]->m_dX, job.curve->m_aVertices[2]->m_dY, 200.1, 150.3);

    ASSERT_TRUE(dlg.RestoreJobOriginals());
    EXPECT_EQ(job.curve->m_aVertices[2]->m_dX, 200);
    EXPECT_EQ(job.curve->m_aVertices[2]->m_dY, 150);
    EXPECT_EQ(job.curve->RunLists().m_vecDotRuns[0][1]->m_dX, 130);
    EXPECT_EQ(job.curve->m_vecBlocks[1]->GetEndPoint()->m_dX, 200);
    EXPECT_EQ(job.curve->m_vecBlocks[1]->GetEndPoint()->m_dY, 150);
    EXPECT_EQ(doc.programs[0].blocks[0]->GetEndPoint()->m_dX, 300);
    EXPECT_EQ(job.curve->GetBoundingRect(false).m_dMaxX, 200);
    // The job box and the last group keep the mapped values.
    near(card.m_JobBox.m_dMaxX, card.m_JobBox.m_dMaxY, 200.1, 150.3);
    near(job.lastGroupCurve->m_aVertices[0]->m_dX, job.lastGroupCurve->m_aVertices[0]->m_dY, 10.1, 10.3);
}

// A closed chain may hold its first vertex twice as one object: it is mapped once.
TEST_F(JobCorrection, ASharedClosingVertexIsMappedOnce) {
    CDialogCamera& dlg = MakeDialog();
    CCompoundCurve* curve = doc.Add(MakeCurve({{0, 0}, {10, 0}, {10, 10}}, false, 0));
    curve->m_aVertices.Add(curve->m_aVertices[0]);
    SetMarks(dlg, {{50, 50, 0}, {450, 350, 0}}, {});
    ASSERT_TRUE(dlg.FitMarkTransform(true));
    ASSERT_TRUE(dlg.ApplyMarkTransform(false));
    EXPECT_NEAR(curve->m_aVertices[0]->m_dX, 0.1, 1e-9);
    ASSERT_TRUE(dlg.RestoreJobOriginals());
    EXPECT_EQ(curve->m_aVertices[0]->m_dX, 0);
    curve->m_aVertices.RemoveAt(curve->m_aVertices.GetSize() - 1);
}

TEST_F(JobCorrection, SaveJobOriginalsKeepsTheDrawnCoordinates) {
    CDialogCamera& dlg = MakeDialog();
    const Job job = MakeJob(doc);
    ASSERT_TRUE(dlg.SaveJobOriginals());
    job.curve->m_aVertices[0]->m_dX = 999;
    job.curve->m_vecBlocks[0]->GetEndPoint()->m_dY = 999;
    doc.programs[0].blocks[0]->GetEndPoint()->m_dX = 999;
    ASSERT_TRUE(dlg.RestoreJobOriginals());
    EXPECT_EQ(job.curve->m_aVertices[0]->m_dX, 100);
    EXPECT_EQ(job.curve->m_vecBlocks[0]->GetEndPoint()->m_dY, 100);
    EXPECT_EQ(doc.programs[0].blocks[0]->GetEndPoint()->m_dX, 300);
}

// --- Ratio and first-point dialogs ------------------------------------------------------------

void Type(QDialog& dialog, int id, const QString& text) {
    dialog.findChild<QLineEdit*>(QString::number(id))->setText(text);
}

TEST_F(RatioDialogs, TheLineThroughTwoHeights) {
    CDialogCamera& dlg = MakeDialog();
    card.m_Para.m_dMaterialThickness = 4;
    card.m_Para.m_dbinThickness = 1;
    CDlgCameraRatioSetting ratio(card, &dlg, &dlg);
    EXPECT_EQ(ratio.objectName(), "650");
    const struct {
        const char* name;
        const char *h1, *v1, *h2, *v2, *size;
        bool success;
    } cases[] = {
        {"the example", "0", "100", "10", "50", "5", true},
        {"equal heights", "3", "100", "3", "50", "5", false},
        {"a value 0", "0", "0", "10", "50", "5", false},
        {"the other value 0", "0", "100", "10", "0", "5", false},
        {"size 0", "0", "100", "10", "50", "0", false},
        {"a negative height", "-1", "100", "10", "50", "5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.m_cameraData.m_a = 7;
        dlg.m_cameraData.m_b = 7;
        {
            std::lock_guard<std::mutex> lock(boxMutex);
            boxes.clear();
        }
        Type(ratio, 1383, c.h1);
        Type(ratio, 1384, c.v1);
        Type(ratio, 1385, c.h2);
        Type(ratio, 1386, c.v2);
        Type(ratio, 1387, c.size);
        static_cast<QPushButton*>(ratio.findChild<QPushButton*>("1661"))->click();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.success ? "Sucess" : "Failed"});
        if (c.success) {
            EXPECT_NEAR(dlg.m_cameraData.m_a, 0.005, 1e-15);
            EXPECT_NEAR(dlg.m_cameraData.m_b, 0.05, 1e-15);
            EXPECT_NEAR(dlg.m_dRatio, 0.005 * 5 + 0.05, 1e-15);
            EXPECT_NEAR(SavedRecord().m_a, 0.005, 1e-12);
        } else {
            EXPECT_EQ(dlg.m_cameraData.m_a, 7);
        }
    }
    // The radius edit carries its value to the camera window.
    Type(ratio, 1568, "17");
    ratio.OnRadiusEdited();
    EXPECT_EQ(dlg.m_dRadius, 17);
    // OK and Cancel end the two-mark search of the capture thread.
    g_bTwoMarkMode = 1;
    ratio.reject();
    EXPECT_EQ(g_bTwoMarkMode.load(), 0);
}

TEST_F(RatioDialogs, DetectWithoutAMarkSaysSo) {
    CDialogCamera& dlg = MakeDialog();
    CDlgCameraRatioSetting ratio(card, &dlg, &dlg);
    ratio.m_dValue1 = 42;
    ratio.ShowMembers();
    for (bool twoMarks : {true, false}) {
        SCOPED_TRACE(twoMarks);
        {
            std::lock_guard<std::mutex> lock(boxMutex);
            boxes.clear();
        }
        ratio.m_bTwoMarkMode = twoMarks;
        SetDetection(dlg, 0.05, 0, 0, 0);
        ratio.OnDetect(1);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(961)});
        EXPECT_EQ(ratio.m_dValue1, 42);
    }
    SetDetection(dlg, 0.05, 0, 0, 123.5);
    ratio.m_bTwoMarkMode = true;
    ratio.OnDetect(2);
    EXPECT_EQ(ratio.m_dValue2, 123.5);
    EXPECT_EQ(ratio.findChild<QLineEdit*>("1386")->text(), "123.5");
}

TEST_F(RatioDialogs, FirstPointShowsTheLivePositionAndStoresIt) {
    CDialogCamera& dlg = MakeDialog();
    dlg.m_cameraData.m_dFirstPt_X = 1.5;
    dlg.m_cameraData.m_dFirstPt_Y = 2.25;
    card.m_Para.m_dDisToLightX[3] = 10;
    card.m_Para.m_dDisToLightY[3] = -5;
    card.MoveToPointPlain(1, 4, 0, CPoint3D(123.4567, 89.0123, 0), 2);
    CDlgComfirmFirstPtCoord first(card, &dlg, &dlg);
    EXPECT_EQ(first.objectName(), "672");
    EXPECT_EQ(first.findChild<QLineEdit*>("1383")->text(), "1.500");
    EXPECT_EQ(first.findChild<QLineEdit*>("1384")->text(), "2.250");
    EXPECT_FALSE(first.findChild<QLineEdit*>("1383")->isEnabled());
    const CDot here = MachinePosition();
    first.show();
    // Ticks ten times a second (wall-clock timer of the window).
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 350)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(first.findChild<QLineEdit*>("1385")->text(), QString::asprintf("%.3f", here.m_dX + 10));
    EXPECT_EQ(first.findChild<QLineEdit*>("1386")->text(), QString::asprintf("%.3f", here.m_dY - 5));
    EXPECT_GE(first.RefreshCount(), 2);
    EXPECT_LE(first.RefreshCount(), 5);
    // The operator types over the live value before the next tick; OK takes and saves it.
    first.killTimer(first.TimerId());
    Type(first, 1385, "77.125");
    first.accept();
    EXPECT_EQ(dlg.m_cameraData.m_dFirstPt_X, 77.125);
    EXPECT_NEAR(dlg.m_cameraData.m_dFirstPt_Y, here.m_dY - 5, 0.0005);
    EXPECT_EQ(SavedRecord().m_dFirstPt_X, 77.125);
}

}  // namespace
