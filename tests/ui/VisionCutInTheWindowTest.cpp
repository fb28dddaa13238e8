// The vision-placed cut in the program's own main window on the simulated machine and the
// simulated top camera: the strip's start opens the vision dialog for a job with marks, the
// template is made from one printed mark, the dialog's start-cutting locates the four marks and
// starts the run, which cuts the job on them and clears the marks-located flag at its end; then
// the picture output puts the camera's picture behind the main view. Screenshots go to
// build/tests/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>

#include "app/document/RuviRIDoc.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "tests/dialogs/vision/TopCameraTemplateSquare.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "view/StaticGL.h"
#include "vision/calibration/CameraCalidGrid.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/calibration/ZoneCalibration.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"

namespace {

using road_test::MainWindowShellFixture;
using ruviri::camsim::DeviceConfig;
using ruviri::camsim::MarkShape;
using ruviri::camsim::Scene;
using ruviri::camsim::Simulation;

// Number in the language table. The strip's status line must equal this text before a test goes
// on, since a start is pressed only after homing.
constexpr int kTextHomingDone = 1206;
// Also a language table number, but this text is searched for in the log file, not on the strip.
constexpr int kTextJobFinished = 654;

// The printed marks (table mm), 10 mm circles.
const cv::Point2d kMarks[4] = {{850, 500}, {1150, 480}, {1170, 720}, {830, 700}};

// Sets up a simulated table with four printed circles under a simulated top camera, then offers
// the steps both tests share: store the zones, enter the job, work the strip and make a template.
// The turned-sheet test replaces the scene and enters its own job, but keeps the camera, the zones
// and the strip helpers.
class VisionCutInTheWindow : public MainWindowShellFixture {
protected:
    void SetUp() override {
        MainWindowShellFixture::SetUp();
        // The simulation is one instance for the whole process, so it is reset here and again in
        // TearDown. Otherwise the scene and camera of one test would still be there in the next.
        Simulation::Instance().Reset();
        // An empty sink swallows the simulation's messages during the test. TearDown sets it back
        // to null.
        ruviri::camsim::SetLogSink([](const std::string&) {});
        Scene scene;
        scene.tableColor = {235, 235, 235};
        for (const cv::Point2d& mark : kMarks)
            scene.AddMark(MarkShape::Circle, mark, 10, {20, 20, 20}, -1, false, 1);
        Simulation::Instance().SetScene(scene);
        m_camera = Simulation::Instance().AddTopCamera(DeviceConfig::TopCamera());
        g_aiDisplayFlags[12] = 0;
    }
    void TearDown() override {
        // The window is taken down first, while the simulation it was working with is still set
        // up.
        MainWindowShellFixture::TearDown();
        Simulation::Instance().Reset();
        ruviri::camsim::SetLogSink(nullptr);
    }
    CDlgBottomCtrlPannel& Strip() { return *Frame().BottomPanel(); }
    // Compares the whole status text, not a part of it, and keeps the event loop running
    // meanwhile. On a timeout it returns false, so the caller can print the text that stood there
    // instead.
    bool WaitForStrip(int text, int ms = 30000) {
        return QTest::qWaitFor([&] { return Strip().StatusText() == Text(text); }, ms);
    }
    // ASSERT_NE leaves only this helper, not the test that called it. When the click opens a modal
    // dialog, mouseClick returns only after that dialog has closed, so whatever drives the dialog
    // must be queued beforehand.
    void Click(int id) {
        QToolButton* button = Strip().Button(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
    }
    // The zones from the simulated camera's own view of a 5 x 4 grid, stored where the dialog
    // reads them.
    static void StoreZones() {
        const cv::Ptr<ruviri::camsim::PixelMap> truth = DeviceConfig::TopCamera().top.View({6000, 4000});
        std::vector<CPoint3D*> found;
        std::vector<CDot*> input;
        // Five columns at x = 800 to 1200 and four rows at y = 400 to 760, taken column by column.
        // The marks, at x 830 to 1170 and y 480 to 720, lie inside this field. Both lists grow in
        // the same step, so entry n of one belongs to entry n of the other.
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 4; ++r) {
                const cv::Point2d mm(800.0 + 100 * c, 400.0 + 120 * r);
                const cv::Point2d px = truth->ToPixel(mm);
                // Picture rows count downwards while the calibration gets y counting upwards, so
                // the row is taken from the picture height of 4000: row 1000 becomes 3000.
                found.push_back(new CPoint3D(px.x, 4000 - px.y, 0));
                input.push_back(new CDot(mm.x, mm.y, 0));
            }
        CCameraCalidGrid grid;
        std::array<double, 9> perspective{};
        std::string message, detail;
        ASSERT_EQ(ComputeZoneCalibration(found, input, 5, 4, grid, perspective, message, detail),
                  ZoneCalibrationResult::Success);
        ASSERT_TRUE(grid.Save());
    }
    // The job: a 10 mm circle on every printed mark (the mark head, which cuts nothing here) and a
    // square for head 1 around them.
    void AddJob() {
        CRuviRIDoc& doc = Document();
        // Fills in what a hand-built curve does not have yet, such as its box, direction, area
        // path and draw buffers, before the document receives it. The vertices must be complete by
        // then, because these values are worked out from them.
        auto ready = [](CCompoundCurve* curve) {
            curve->TestClosed();
            curve->GetBoundingRect(true);
            curve->m_bCCW = curve->IsCounterClockwiseOrOpen() ? 1 : 0;
            curve->BuildAreaPath();
            curve->UpdateDirectionMarks();
            curve->BuildDrawBuffers();
            curve->m_bOuter = 1;
            curve->m_bReady = 1;
            return curve;
        };
        auto circle = [&](cv::Point2d centre) {
            auto* curve = new CCompoundCurve();
            // Steps of 10 degrees at a radius of 5 mm: k = 0 gives the rightmost point and k = 9
            // the top. k = 36 comes back to the start, so the 37 vertices close the outline.
            for (int k = 0; k <= 36; ++k) {
                const double a = k * std::numbers::pi / 18;
                curve->m_aVertices.Add(new CDot(centre.x + 5 * std::cos(a), centre.y + 5 * std::sin(a), 0));
            }
            return ready(curve);
        };
        for (const cv::Point2d& mark : kMarks)
            doc.EnterBuiltCurve(circle(mark), 3)->m_bMark = 1;
        auto* square = new CCompoundCurve();
        // The fifth point repeats the first and so closes the outline, which measures 200 x 100
        // mm.
        for (const auto& [x, y] :
             {std::pair{900.0, 550.0}, {1100.0, 550.0}, {1100.0, 650.0}, {900.0, 650.0}, {900.0, 550.0}})
            square->m_aVertices.Add(new CDot(x, y, 0));
        m_square = doc.EnterBuiltCurve(ready(square), 0);
        // The vertices are noted after the document has taken the curve, so the later comparison
        // is with the drawing as the document holds it. Clearing first keeps the list at one entry
        // per vertex.
        m_drawn.clear();
        for (INT_PTR i = 0; i < m_square->m_aVertices.GetSize(); ++i)
            m_drawn.emplace_back(m_square->m_aVertices[i]->m_dX, m_square->m_aVertices[i]->m_dY);
        View().update();
    }
    // Gives null both when no modal window is open and when the open one is another dialog, so
    // callers test the result before using it.
    static CDlgTopCamera* OpenDialog() {
        return qobject_cast<CDlgTopCamera*>(QApplication::activeModalWidget());
    }
    // A picture of the sheet, and "Default" from a drawn square around the first mark.
    static bool MakeTemplate(CDlgTopCamera& dialog) {
        // The picture is asked for only once the live view runs. Each failed wait returns false
        // and leaves the dialog open: closing it is up to the caller.
        if (!QTest::qWaitFor([&] { return dialog.m_bLiveView == 1; }, 10000))
            return false;
        dialog.findChild<QPushButton*>("1817")->click();
        // Both conditions count: a picture must be there, and the request made by the click must
        // no longer be pending.
        if (!QTest::qWaitFor([&] { return !dialog.m_matImage.empty() && dialog.m_bPictureRequested == 0; },
                             10000))
            return false;
        vision_test::SelectSquareAroundMark(dialog, kMarks[0], 9);
        // Emits the picture widget's signal directly in place of the operator's menu choice. The
        // mode is read on the next line, so the template has to be made within the emit.
        emit dialog.m_staticPicture->MakeTemplate();
        return dialog.m_iMode == 1;
    }

    std::shared_ptr<ruviri::camsim::SimCamera> m_camera;
    CCompoundCurve* m_square = nullptr;
    std::vector<std::pair<double, double>> m_drawn;
};

}  // namespace

// The start click blocks while the vision dialog is open, so a timer queued before it does the
// work inside the dialog and reports through local variables. Once the click returns, the test
// checks the located marks, waits for the run to end, and checks that the flag is cleared and the
// drawing restored. A second start then covers the picture output.
TEST_F(VisionCutInTheWindow, TheStartLocatesTheMarksAndCutsTheJobOnThem) {
    StoreZones();
    Start(1);
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_bStartTopCameraLocation = 1;
    AddJob();
    PlaceHomeSwitches();
    Click(1549);
    ASSERT_TRUE(WaitForStrip(kTextHomingDone)) << Strip().StatusText().toStdString();
    ClearMessages();

    // The strip's start opens the vision dialog modally; inside it the template is made and the
    // start-cutting button pressed, whose worker starts the run through the strip.
    bool templateMade = false;
    bool cutStarted = false;
    // These results start out as failures: if the timer finds no dialog they keep their values,
    // and the assertions after the click report it.
    bool runStarted = false;
    // The start command reaches the strip with the marks located.
    int flagAtStartCommand = -1;
    TopCameraHooks& hooks = GetTopCameraHooks();
    // The hook is copied before it is replaced, because the wrapper passes every command on
    // through this copy. Calling the hook itself from there would call the wrapper again without
    // end.
    const std::function<void(unsigned)> toStrip = hooks.sendBottomPanelCommand;
    hooks.sendBottomPanelCommand = [&](unsigned command) {
        // 1545 is also the strip's start button. The flag is read before the command is passed on,
        // since the end of the run clears it and a short run could be over before a later look.
        if (command == 1545)
            flagAtStartCommand = card.m_bTopCameraLocated;
        toStrip(command);
    };
    std::string why;
    long long buttonToStartMs = -1;
    QTimer::singleShot(200, [&] {
        CDlgTopCamera* dialog = OpenDialog();
        if (dialog == nullptr)
            return;
        templateMade = MakeTemplate(*dialog);
        if (!templateMade) {
            // Every way out of these steps must close the dialog, or the click that opened it
            // would never return.
            dialog->reject();
            return;
        }
        const auto pressed = std::chrono::steady_clock::now();
        QPushButton* start = dialog->findChild<QPushButton*>("1936");
        if (start == nullptr || !start->isEnabled()) {
            why = "the start-cutting button is greyed";
            dialog->reject();
            return;
        }
        start->click();
        // Success takes both: the dialog's worker has finished within 30 seconds, and the start
        // command went out while the flag stood at 1.
        cutStarted =
            QTest::qWaitFor([&] { return !dialog->IsVisionCutRunning(); }, 30000) && flagAtStartCommand == 1;
        why = "camera open " + std::to_string(dialog->m_bCameraOpen) + ", contours " +
              std::to_string(dialog->m_staticPicture->m_shapes.size()) + ", marks " +
              std::to_string(Document().m_vecMarkPoints.size());
        buttonToStartMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pressed)
                .count();
        // A short run may have ended before the first look: its placement line in the log says
        // that it ran.
        runStarted = QTest::qWaitFor(
            [&] {
                if (card.HasCuttingThread(1))
                    return true;
                std::ifstream log(ruviri::LogFilePath());
                const std::string text((std::istreambuf_iterator<char>(log)),
                                       std::istreambuf_iterator<char>());
                return text.find("top camera: the job is placed on the located marks") != std::string::npos;
            },
            10000);
        Shot("visioncut_1_marks_found");
        dialog->reject();
    });
    // Returns only after the timer's steps have closed the dialog, so the results below are final.
    Click(1545);
    ASSERT_TRUE(templateMade) << "the dialog opened and made the template";
    hooks.sendBottomPanelCommand = toStrip;
    ASSERT_TRUE(cutStarted) << why << " " << (Messages().empty() ? "" : Messages().back());
    EXPECT_TRUE(runStarted) << "the start command started the run";
    std::printf("button to start command: %lld ms\n", buttonToStartMs);
    CRuviRIDoc& doc = Document();
    ASSERT_EQ(doc.m_vecLocatedMarks.size(), 4u);
    for (const cv::Point2d& mark : kMarks) {
        // Counts the located marks within 0.1 mm of this printed one. The printed marks lie far
        // more than that apart, so four located marks with exactly one at each print mean that
        // none was missed or found twice.
        int near = 0;
        for (const CDot& p : doc.m_vecLocatedMarks)
            if (std::hypot(p.m_dX - mark.x, p.m_dY - mark.y) <= 0.1)
                ++near;
        EXPECT_EQ(near, 1) << mark.x << "," << mark.y;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.HasCuttingThread(1); }, 60000));
    QTest::qWait(100);
    EXPECT_EQ(card.m_bTopCameraLocated, 0) << "the end of the run clears the flag";
    {
        std::ifstream log(ruviri::LogFilePath());
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        const std::size_t placed = text.find("top camera: the job is placed on the located marks");
        // Must hold before the next search: a search starting at npos finds nothing and would
        // blame the missing end of the run. Starting at the placement line proves the order of the
        // two entries.
        ASSERT_NE(placed, std::string::npos);
        EXPECT_NE(text.find(GetLangText(kTextJobFinished).GetString(), placed), std::string::npos)
            << "the run ends after the placement";
    }
    // The job went back to its drawing.
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        // The run moves the job onto the located marks. The tolerance of 1e-9 mm allows for
        // rounding only, so a job left even slightly displaced fails here.
        EXPECT_NEAR(m_square->m_aVertices[static_cast<INT_PTR>(i)]->m_dX, m_drawn[i].first, 1e-9);
        EXPECT_NEAR(m_square->m_aVertices[static_cast<INT_PTR>(i)]->m_dY, m_drawn[i].second, 1e-9);
    }
    Shot("visioncut_2_finished");

    // The next start opens the dialog again; its picture output puts the picture behind the view.
    bool output = false;
    QTimer::singleShot(200, [&] {
        CDlgTopCamera* dialog = OpenDialog();
        if (dialog == nullptr)
            return;
        if (QTest::qWaitFor([&] { return dialog->m_bLiveView == 1; }, 10000)) {
            dialog->findChild<QPushButton*>("1817")->click();
            (void)QTest::qWaitFor(
                [&] { return !dialog->m_matImage.empty() && dialog->m_bPictureRequested == 0; }, 10000);
        }
        // Without a picture the output is not called at all and the result stays false.
        output = !dialog->m_matImage.empty() && dialog->OnBnClickedOutputPicture();
        // The output may already have closed the dialog, so it is rejected only while it still
        // shows.
        if (dialog->isVisible())
            dialog->reject();
    });
    Click(1545);
    ASSERT_TRUE(output);
    EXPECT_EQ(View().m_bShowBackImage, 1);
    QTest::qWait(200);
    const std::string shot = Shot("visioncut_3_picture_behind_the_view");
    EXPECT_FALSE(shot.empty());
}

namespace {

// A sheet of 360 x 300 mm laid turned by 10 degrees about (1000, 580), printed with four right
// triangles (24 x 14 mm) as its marks. The drawing is the sheet as if it lay unturned with its
// lower left corner at (820, 430).
constexpr double kSheetTurn = 10.0;
const cv::Point2d kSheetCentre{1000, 580};
// The sheet's centre less half its size: 1000 - 180 = 820 and 580 - 150 = 430. Drawing and print
// therefore differ only by the turn about the centre, and changing the centre or the size means
// changing this corner too.
const cv::Point2d kDrawnCorner{820, 430};
// Where the right-angled corner of each triangle lies, measured from the sheet's own lower left
// corner. With 24 x 14 mm added, the furthest reach x = 344 and y = 274, still on the sheet.
const cv::Point2d kTriangleAnchors[4] = {{30, 30}, {320, 40}, {310, 260}, {40, 250}};
const std::vector<cv::Point2d> kTriangle = {{0, 0}, {24, 0}, {0, 14}};

// The sheet is added first because its index, also handed back through the parameter, ties each
// triangle to it. The triangles can then be given in sheet coordinates and turn along with the
// sheet.
Scene TurnedSheet(int& sheet) {
    Scene scene;
    scene.tableColor = {235, 235, 235};
    sheet = scene.AddSheet(kSheetCentre, {360, 300}, kSheetTurn, {250, 250, 250});
    for (const cv::Point2d& anchor : kTriangleAnchors) {
        std::vector<cv::Point2d> mark;
        for (const cv::Point2d& p : kTriangle)
            mark.push_back(anchor + p);
        scene.AddPolygon(mark, {20, 20, 20}, sheet);
    }
    return scene;
}

// Shortest distance from a point to an open chain of segments; a chain with fewer than two points
// gives infinity. For the segment (0,0) to (10,0), the point (3,4) has t = 0.3 and distance 4,
// while (12,0) has t = 1.2, is held to 1 and gets distance 2 from the end. The lower bound on the
// divisor keeps a repeated point from dividing by zero.
double DistanceToChain(const std::vector<cv::Point2d>& chain, cv::Point2d p) {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const cv::Point2d a = chain[i], d = chain[i + 1] - a;
        const double t = std::clamp((p - a).dot(d) / std::max(d.dot(d), 1e-12), 0.0, 1.0);
        best = std::min(best, cv::norm(p - (a + t * d)));
    }
    return best;
}

}  // namespace

// Measures the cut itself, not just the marks: the simulated machine's journal is replayed, and
// each position with the knife down is compared with the pentagon as the turned sheet would carry
// it.
TEST_F(VisionCutInTheWindow, ATurnedSheetIsCutOnItsPrintWithinATenthOfAMillimetre) {
    int sheet = -1;
    const Scene scene = TurnedSheet(sheet);
    Simulation::Instance().SetScene(scene);
    // Turns a point of the drawing into its place on the table: less the drawn corner it is a
    // sheet coordinate, which the last scene item's placement on the sheet then turns. The drawn
    // centre (1000, 580) becomes (180, 150) and lands on (1000, 580) again; other points move.
    const auto printed = [&](cv::Point2d drawn) {
        return scene.ToTable(scene.items.back(), drawn - kDrawnCorner);
    };
    StoreZones();
    Start(1);
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_bStartTopCameraLocation = 1;
    // The job: the triangles drawn as marks, and a pentagon for the knife between them.
    CRuviRIDoc& doc = Document();
    auto ready = [](CCompoundCurve* curve) {
        curve->TestClosed();
        curve->GetBoundingRect(true);
        curve->m_bCCW = curve->IsCounterClockwiseOrOpen() ? 1 : 0;
        curve->BuildAreaPath();
        curve->UpdateDirectionMarks();
        curve->BuildDrawBuffers();
        curve->m_bOuter = 1;
        curve->m_bReady = 1;
        return curve;
    };
    // Appends the first point again to close the outline, so the list must not be empty.
    auto chain = [&](const std::vector<cv::Point2d>& points) {
        auto* curve = new CCompoundCurve();
        for (const cv::Point2d& p : points)
            curve->m_aVertices.Add(new CDot(p.x, p.y, 0));
        curve->m_aVertices.Add(new CDot(points[0].x, points[0].y, 0));
        return ready(curve);
    };
    for (const cv::Point2d& anchor : kTriangleAnchors) {
        std::vector<cv::Point2d> mark;
        for (const cv::Point2d& p : kTriangle)
            mark.push_back(kDrawnCorner + anchor + p);
        doc.EnterBuiltCurve(chain(mark), 3)->m_bMark = 1;
    }
    std::vector<cv::Point2d> pentagon;
    // Five corners 100 mm from the sheet's centre, starting at the top: k = 0 gives (1000, 680).
    for (int k = 0; k < 5; ++k) {
        const double a = (90 + 72 * k) * std::numbers::pi / 180;
        pentagon.push_back(kDrawnCorner + cv::Point2d(180, 150) +
                           100 * cv::Point2d(std::cos(a), std::sin(a)));
    }
    // Entered last, as the closing check takes the document's last curve for the knife's.
    doc.EnterBuiltCurve(chain(pentagon), 0);
    View().update();
    std::vector<cv::Point2d> printedPentagon;
    for (const cv::Point2d& p : pentagon)
        printedPentagon.push_back(printed(p));
    // The distance function joins only neighbouring points, so without this repeat the pentagon's
    // fifth edge would be missing and a correct cut along it would count as an error.
    printedPentagon.push_back(printedPentagon.front());

    PlaceHomeSwitches();
    Click(1549);
    ASSERT_TRUE(WaitForStrip(kTextHomingDone)) << Strip().StatusText().toStdString();
    ClearMessages();
    // Drops the homing moves. From here on the journal holds only the run, which both the wait for
    // its first segments and the measured path rely on.
    m_sim->ClearJournal();

    bool located = false;
    std::string why;
    QTimer::singleShot(200, [&] {
        CDlgTopCamera* dialog = nullptr;
        // Keeps looking for the dialog for up to 10 seconds after the first 200 ms, and the
        // condition itself stores the pointer used below.
        if (!QTest::qWaitFor([&] { return (dialog = OpenDialog()) != nullptr; }, 10000)) {
            why = "the vision dialog did not open";
            return;
        }
        if (!QTest::qWaitFor([&] { return dialog->m_bLiveView == 1; }, 10000)) {
            why = "no live view";
            dialog->reject();
            return;
        }
        dialog->findChild<QPushButton*>("1817")->click();
        if (!QTest::qWaitFor([&] { return !dialog->m_matImage.empty() && dialog->m_bPictureRequested == 0; },
                             10000)) {
            why = "no picture";
            dialog->reject();
            return;
        }
        // "Default" from a square drawn round the first printed triangle, searched over the
        // sheet's few degrees.
        std::vector<cv::Point2d> first;
        for (const cv::Point2d& p : kTriangle)
            first.push_back(printed(kDrawnCorner + kTriangleAnchors[0] + p));
        // The mean of the three corners is the triangle's centroid, the same point the located
        // marks are compared with later.
        vision_test::SelectSquareAroundMark(*dialog, (first[0] + first[1] + first[2]) / 3.0, 20);
        dialog->m_recogPara.m_iTemplate_Start_angle = -20;
        dialog->m_recogPara.m_iTemplate_End_angle = 20;
        emit dialog->m_staticPicture->MakeTemplate();
        QPushButton* start = dialog->findChild<QPushButton*>("1936");
        if (dialog->m_iMode != 1 || start == nullptr || !start->isEnabled()) {
            why = "no template or the start-cutting button is greyed";
            dialog->reject();
            return;
        }
        start->click();
        // The run the start command starts may end before this looks (virtual time) and clear the
        // marks-located flag: the located marks stay.
        located = QTest::qWaitFor([&] { return !dialog->IsVisionCutRunning(); }, 60000) &&
                  doc.m_vecLocatedMarks.size() == 4;
        why = "contours " + std::to_string(dialog->m_staticPicture->m_shapes.size());
        QTest::qWait(300);
        ScreenShot("visioncut_4_turned_sheet_marks_found");
        dialog->reject();
    });
    Click(1545);
    ASSERT_TRUE(located) << why << " " << (Messages().empty() ? "" : Messages().back());
    // The located marks are the printed triangles' centroids.
    ASSERT_EQ(doc.m_vecLocatedMarks.size(), 4u);
    for (const cv::Point2d& anchor : kTriangleAnchors) {
        // Centroid of the triangle from its right-angled corner: (0 + 24 + 0) / 3 = 8 and (0 + 0 +
        // 14) / 3 = 4.67.
        const cv::Point2d centroid = printed(kDrawnCorner + anchor + cv::Point2d(8, 14.0 / 3));
        double nearest = 1e9;
        for (const CDot& p : doc.m_vecLocatedMarks)
            nearest = std::min(nearest, std::hypot(p.m_dX - centroid.x, p.m_dY - centroid.y));
        EXPECT_LT(nearest, 0.1) << anchor.x << "," << anchor.y;
    }
    // First make sure that the run has begun, by its thread or by segments already in the journal
    // if it is over. The wait for the thread to end would otherwise pass at once, before any
    // cutting.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return card.HasCuttingThread(1) || !m_sim->JournalCopy().segments.empty(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card.HasCuttingThread(1); }, 120000));
    QTest::qWait(200);
    Shot("visioncut_5_turned_sheet_cut");

    // The knife-down path: X and Y wherever the lift stands below its travel height.
    const ruviri::gts::Journal journal = m_sim->JournalCopy();
    // Profile numbers count from 1 while the trajectory list counts from 0, hence the - 1 wherever
    // the list is indexed. PositionAt takes the profile number as it is.
    const short x = card.m_nAxisProfile[1], y = card.m_nAxisProfile[2], lift = card.m_nAxisProfile[3];
    const auto& liftSamples = journal.trajectory[static_cast<std::size_t>(lift - 1)];
    ASSERT_FALSE(liftSamples.empty());
    double low = liftSamples.front().position, high = low;
    for (const auto& s : liftSamples) {
        low = std::min(low, s.position);
        high = std::max(high, s.position);
    }
    // Also protects the test below: with a lift that never moved, the midpoint would equal its
    // position and every moment would count as knife down.
    ASSERT_GT(high - low, 1.0) << "the knife never went down";
    // Collects the moments to look at from all three axes and from both ends of every segment, so
    // corners are included. Equal times stay in the list, so the count below is of samples, not of
    // distinct moments.
    std::vector<std::int64_t> times;
    for (const short profile : {x, y, lift})
        for (const auto& sample : journal.trajectory[static_cast<std::size_t>(profile - 1)])
            times.push_back(sample.time);
    for (const auto& s : journal.segments) {
        times.push_back(s.startTime);
        times.push_back(s.endTime);
    }
    std::sort(times.begin(), times.end());
    const double pulses = card.m_dAxisPulsePerMm[0];
    double worst = 0;
    int down = 0;
    for (const std::int64_t t : times) {
        // A larger lift position means the knife is lower, and the midpoint of the travel divides
        // up from down. With a range of 0 to 4000, a position of 500 is skipped and 3000 is
        // measured.
        if (journal.PositionAt(lift, t) < (low + high) / 2)
            continue;
        ++down;
        const cv::Point2d at(journal.PositionAt(x, t) / pulses, journal.PositionAt(y, t) / pulses);
        // Keeps the largest distance from the outline. This shows that the knife stayed on the
        // print, not that it went all the way round.
        worst = std::max(worst, DistanceToChain(printedPentagon, at));
    }
    // With no samples the worst distance would stay 0 and pass, so a minimum number is required.
    EXPECT_GT(down, 10);
    EXPECT_LT(worst, 0.1) << "the knife is down " << worst << " mm off the printed pentagon";
    std::printf("knife-down path within %.3f mm of the print (%d samples)\n", worst, down);
    // The job went back to its drawing.
    CCompoundCurve* knife = doc.m_arrCurves[doc.m_arrCurves.GetSize() - 1];
    // The first corner is drawn at x = 1000, and the sheet's turn moves it sideways by 100 x sin
    // 10 degrees, about 17.4 mm. This one coordinate is enough to show a job still lying on the
    // print.
    EXPECT_NEAR(knife->m_aVertices[0]->m_dX, pentagon[0].x, 1e-9);
}
