// A mark-registered job end to end on the simulated card and head camera: the run collects the
// page's marks, the camera finds each on a printed sheet that lies shifted, turned and scaled,
// the job is mapped onto the marks found and put back; and the search around a mark that is not
// in the picture at its predicted place, with the questions to the operator.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <iostream>

#include "base/Log.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/card/io/CardCameraRegistration.h"
#include "platform/gts/SimCard.h"
#include "tests/support/TestSupport.h"
#include "tests/dialogs/vision/CameraLocateSupport.h"
#include "view/RuviRIView.h"
#include "dialogs/vision/camera/DialogCameraReverseLink.h"
#include "dialogs/vision/camera/DlgCameraRatioSetting.h"
#include "dialogs/vision/camera/DlgComfirmFirstPtCoord.h"

namespace {

using namespace locate_test;
using camera_test::kPoseX;
using camera_test::kPoseY;
using camera_test::MarkScene;
using camera_test::Scene;
using camera_test::Simulation;

// Where the printed sheet puts a drawn point: turned by 0.8 degrees and scaled by 1.002 about the
// job's centre, then shifted by (3.2, -1.7) mm.
struct Sheet {
    double angle = 0.8 * M_PI / 180.0;
    double scale = 1.002;
    double cx = 150, cy = 125;
    double tx = 3.2, ty = -1.7;
    cv::Point2d Map(double x, double y) const {
        const double dx = x - cx, dy = y - cy;
        return {cx + scale * (dx * std::cos(angle) - dy * std::sin(angle)) + tx,
                cy + scale * (dx * std::sin(angle) + dy * std::cos(angle)) + ty};
    }
};

// The camera of a run: the picture size of its sensor, millimetres per pixel at working height 0
// and the distance to the lens (the true line of the ratio), noise and seed.
struct Camera {
    int width = 1280, height = 1024;
    double mmPerPixel = 0.05;
    double lensDistance = 500;
    double noise = 0.5;
    std::uint64_t seed = 1;
};

struct Settings {
    bool direct = true;
    double radiusPx = 30;
    double stepMm = 1;
    int maxAngle = 10;
};

std::string SaveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder(RUVIRI_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    widget.grab().save(QString::fromStdString(path.string()), "PNG");
    return path.string();
}

class MarkRun : public LocateFixture {
protected:
    // A fresh simulation and camera window for the scene, camera and settings.
    CDialogCamera& Start(const Scene& scene, const Camera& camera, const Settings& settings) {
        dialog.reset();
        g_pCameraDlg = nullptr;
        Simulation::Instance().Reset();
        Simulation::Instance().SetScene(scene);
        ruviri::camsim::DeviceConfig config = camera_test::HeadCamera();
        config.head.width = camera.width;
        config.head.height = camera.height;
        config.head.mmPerPixelAtZero = camera.mmPerPixel;
        config.head.lensDistanceMm = camera.lensDistance;
        config.noiseSigma = camera.noise;
        config.seed = camera.seed;
        Simulation::Instance().AddDevice(config);
        InstallCameraPoseSource(&card);
        // The ratio line of the camera: mm per pixel = m_a h + m_b.
        record.m_a = -camera.mmPerPixel / camera.lensDistance;
        record.m_b = camera.mmPerPixel;
        record.m_bStarthighEfficientLocate = settings.direct ? 1 : 0;
        record.m_iShape = 0;
        for (int shape = 0; shape < 3; ++shape)
            record.m_dradiusForLocaitionPt[shape] = settings.radiusPx;
        record.m_dStepDis = settings.stepMm;
        record.m_iRotationAngle = settings.maxAngle;
        WriteRecord();
        CDialogCamera& dlg = MakeDialog();
        dlg.show();
        EXPECT_TRUE(PreviewUntilFoundOrTimeOut());
        return dlg;
    }
    // Preview and a few frames (a first picture without a mark is fine).
    bool PreviewUntilFoundOrTimeOut() {
        dialog->OnPreview();
        return WaitFrames(3);
    }
    std::vector<std::string> Texts() { return BoxTexts(); }
    void ClearBoxes() {
        std::lock_guard<std::mutex> lock(boxMutex);
        boxes.clear();
    }
};

// The fixture's pieces that the run function uses.
class MarkRunAccess : public MarkRun {
public:
    CDialogCamera& StartFor(const Scene& scene, const Camera& camera, const Settings& settings) {
        return Start(scene, camera, settings);
    }
    void MoveTo(double x, double y) { MoveCameraTo(x, y); }
    void RunSearch(const std::function<void()>& routine) { EXPECT_TRUE(RunOnWorker(routine)); }
};

// --- End to end -------------------------------------------------------------------------------

struct RunResult {
    bool located = false, found = false;
    double worst = 0;  // largest distance of a found mark from its printed place
};

// Collects, finds and checks the four marks of page 1 with one camera seed.
RunResult RunJob(MarkRunAccess& test, MarkDocument& doc, const Sheet& sheet, const Settings& settings,
                 std::uint64_t seed, const std::vector<cv::Point2d>& drawn, double noise = 0.5) {
    RunResult result;
    Scene scene = MarkScene({});
    for (const cv::Point2d& p : drawn)
        scene.AddMark(ruviri::camsim::MarkShape::Circle, sheet.Map(p.x, p.y), 3.0, {20, 20, 20});
    Camera camera;
    camera.seed = seed;
    camera.noise = noise;
    CDialogCamera& dlg = test.StartFor(scene, camera, settings);
    result.located = dlg.LocateMarks();
    if (!result.located)
        return result;
    // The run brings the camera over the first mark as drawn.
    const CDot first = *dlg.m_vecExpectedMarks.front();
    test.MoveTo(first.m_dX, first.m_dY);
    test.RunSearch([&] { result.found = dlg.SearchMarks(); });
    if (!result.found || dlg.m_vecFoundMarks.size() != dlg.m_vecExpectedMarks.size())
        return result;
    for (std::size_t i = 0; i < dlg.m_vecFoundMarks.size(); ++i) {
        const cv::Point2d truth = sheet.Map(dlg.m_vecExpectedMarks[i]->m_dX, dlg.m_vecExpectedMarks[i]->m_dY);
        result.worst = std::max(result.worst, std::hypot(dlg.m_vecFoundMarks[i]->m_dX - truth.x,
                                                         dlg.m_vecFoundMarks[i]->m_dY - truth.y));
    }
    (void)doc;
    return result;
}

using MarkRegisteredJobRun = MarkRunAccess;

const std::vector<cv::Point2d> kDrawnMarks = {{50, 50}, {250, 50}, {250, 200}, {50, 200}};

void AddJob(MarkDocument& doc) {
    for (const cv::Point2d& p : kDrawnMarks)
        doc.AddMark(p.x, p.y);
}

TEST_F(MarkRegisteredJobRun, DirectAndIterativeModesFindEveryMarkAndTheJobFollowsTheSheet) {
    const Sheet sheet;
    AddJob(doc);
    CCompoundCurve* curve = doc.Add(MakeCurve({{80, 70}, {220, 70}, {220, 180}, {80, 180}}, true, 0));
    curve->RunLists().m_vecDotRuns.push_back({new CDot(150, 125, 0)});
    curve->m_vecBlocks.push_back(new PointSegment(CPoint3D(80, 70, -2), 0));
    curve->m_vecBlocks.push_back(new PointSegment(CPoint3D(220, 180, -2), 1));
    MarkDocument::Program program;
    program.blocks.push_back(std::make_unique<PointSegment>(CPoint3D(100, 150, 0), 0));
    doc.programs.push_back(std::move(program));
    card.m_JobBox.Set(80, 220, 70, 180, 0, 0);

    const struct {
        const char* name;
        bool direct;
        double limit;
    } modes[] = {{"direct", true, 0.05}, {"iterative", false, 0.25}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        Settings settings;
        settings.direct = mode.direct;
        const RunResult run = RunJob(*this, doc, sheet, settings, 1, kDrawnMarks);
        ASSERT_TRUE(run.located);
        ASSERT_TRUE(run.found) << ::testing::PrintToString(Texts());
        EXPECT_LT(run.worst, mode.limit);
        std::printf("[ figures  ] %s mode: worst found mark %.4f mm from its printed place\n", mode.name,
                    run.worst);
        RecordProperty(std::string(mode.name) + "_worst_mm", std::to_string(run.worst));
        // Nearest the origin first, then the nearest neighbour.
        ASSERT_EQ(dialog->m_vecExpectedMarks.size(), 4u);
        EXPECT_EQ(dialog->m_vecExpectedMarks[1]->m_dY, 200);
        EXPECT_EQ(dialog->m_vecExpectedMarks[3]->m_dX, 250);
        EXPECT_EQ(dialog->m_vecExpectedMarks[3]->m_dY, 50);
        ASSERT_NE(dialog->m_pFirstPoint, nullptr);
    }
    SaveScreenshot(*dialog, "camera_dialog_mark_sought");

    // The last run (iterative) is within 0.25 mm; fit and map with a direct run's marks.
    Settings direct;
    const RunResult run = RunJob(*this, doc, sheet, direct, 2, kDrawnMarks);
    ASSERT_TRUE(run.found);
    CDialogCamera& dlg = *dialog;
    ASSERT_TRUE(dlg.FitMarkTransform(false));
    // The run maps its own points first.
    CDot runPoint(150, 125, 0);
    ASSERT_TRUE(dlg.TransformMarkPoint(runPoint));
    ASSERT_TRUE(dlg.ApplyMarkTransform(false));
    const auto within = [&](double x, double y, double drawnX, double drawnY) {
        const cv::Point2d truth = sheet.Map(drawnX, drawnY);
        EXPECT_LT(std::hypot(x - truth.x, y - truth.y), 0.1) << drawnX << "," << drawnY;
    };
    within(runPoint.m_dX, runPoint.m_dY, 150, 125);
    within(curve->m_aVertices[2]->m_dX, curve->m_aVertices[2]->m_dY, 220, 180);
    within(curve->RunLists().m_vecDotRuns[0][0]->m_dX, curve->RunLists().m_vecDotRuns[0][0]->m_dY, 150, 125);
    within(curve->m_vecBlocks[1]->GetEndPoint()->m_dX, curve->m_vecBlocks[1]->GetEndPoint()->m_dY, 220, 180);
    within(doc.programs[0].blocks[0]->GetEndPoint()->m_dX, doc.programs[0].blocks[0]->GetEndPoint()->m_dY,
           100, 150);
    within(card.m_JobBox.m_dMaxX, card.m_JobBox.m_dMaxY, 220, 180);
    const double boxMaxX = card.m_JobBox.m_dMaxX;

    ASSERT_TRUE(dlg.RestoreJobOriginals());
    EXPECT_EQ(curve->m_aVertices[2]->m_dX, 220);
    EXPECT_EQ(curve->m_aVertices[2]->m_dY, 180);
    EXPECT_EQ(curve->RunLists().m_vecDotRuns[0][0]->m_dX, 150);
    EXPECT_EQ(curve->m_vecBlocks[1]->GetEndPoint()->m_dX, 220);
    EXPECT_EQ(curve->m_vecBlocks[1]->GetEndPoint()->m_dZ, -2);
    EXPECT_EQ(doc.programs[0].blocks[0]->GetEndPoint()->m_dY, 150);
    EXPECT_EQ(card.m_JobBox.m_dMaxX, boxMaxX);
}

// The iterative centring on the simulated card and head camera, with a window whose ratio is off
// the camera's: a little off, the camera comes to rest over the mark and the mark lies where it
// stands plus what is left of the offset; far off, it is still millimetres away after the rounds
// and the mark is not taken.
TEST_F(MarkRegisteredJobRun, IterativeCentringAddsWhatIsLeftOrRefusesTheMark) {
    const cv::Point2d mark{120, 80};
    const struct {
        const char* name;
        double ratioScale;
        bool taken;
    } cases[] = {{"ratio 10 % low", 0.9, true}, {"ratio 60 % low", 0.4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene = MarkScene({});
        scene.AddMark(ruviri::camsim::MarkShape::Circle, mark, 3.0, {20, 20, 20});
        Settings settings;
        settings.direct = false;
        CDialogCamera& dlg = StartFor(scene, Camera{}, settings);
        dlg.m_dRatio = dlg.m_dRatio * c.ratioScale;
        MoveTo(mark.x - 10, mark.y + 6);
        ASSERT_TRUE(WaitFrames(3));
        double x = 0, y = 0;
        bool taken = false;
        RunSearch([&] { taken = dlg.ComputeMoveOffsets(x, y, false, false); });
        ASSERT_EQ(taken, c.taken);
        if (c.taken) {
            EXPECT_NEAR(x, mark.x, 0.05);
            EXPECT_NEAR(y, mark.y, 0.05);
        } else {
            const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
            EXPECT_NE(log.find("the mark is not taken"), std::string::npos);
        }
    }
}

TEST_F(MarkRegisteredJobRun, DirectModeSpreadOverTenNoiseSeeds) {
    const Sheet sheet;
    AddJob(doc);
    std::vector<double> worst;
    for (std::uint64_t seed = 11; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        // Noise of 4 grey levels, so that the seeds give different pictures.
        const RunResult run = RunJob(*this, doc, sheet, Settings{}, seed, kDrawnMarks, 4.0);
        ASSERT_TRUE(run.found);
        worst.push_back(run.worst);
    }
    const double largest = *std::max_element(worst.begin(), worst.end());
    const double smallest = *std::min_element(worst.begin(), worst.end());
    double mean = 0;
    for (double w : worst)
        mean += w / static_cast<double>(worst.size());
    std::printf("[ figures  ] direct mode over 10 seeds: worst mark %.4f to %.4f mm, mean %.4f mm\n",
                smallest, largest, mean);
    RecordProperty("direct_spread_worst_mm", std::to_string(largest));
    EXPECT_LT(largest, 0.05);
}

// The run by cutter sequence of a page with marks, on the simulated card and head camera with the
// program's own registration links: the camera is brought over the first mark (by the operator, or
// straight to where the top camera located the marks on the sheet), finds the four marks on the
// turned and shifted sheet, the job is fitted onto them before its paths are made, the knife cuts
// the square where it is printed, and the job has its drawn coordinates again afterwards.
TEST_F(MarkRegisteredJobRun, TheRunByCutterSequenceCutsTheMarkedJobOnThePrintedSheet) {
    const Sheet sheet;
    const std::vector<cv::Point2d> drawnSquare = {{80, 70}, {220, 70}, {220, 180}, {80, 180}};
    for (const bool topCamera : {false, true}) {
        SCOPED_TRACE(topCamera ? "the top camera located the marks" : "the operator places the camera");
        doc.groups.clear();
        doc.curves.clear();
        AddJob(doc);
        std::vector<std::pair<double, double>> vertices;
        for (const cv::Point2d& p : drawnSquare)
            vertices.emplace_back(p.x, p.y);
        CCompoundCurve* square = doc.Add(MakeCurve(vertices, true, 0));
        square->m_iAuxB = 1;
        // One pass through the 2 mm material.
        square->m_dSpeed1 = square->m_dSpeed2 = 2.0;
        square->GetBoundingRect(true);
        Scene scene = MarkScene({});
        for (const cv::Point2d& p : kDrawnMarks)
            scene.AddMark(ruviri::camsim::MarkShape::Circle, sheet.Map(p.x, p.y), 3.0, {20, 20, 20});
        StartFor(scene, Camera{}, Settings{});

        MachineParameters& p = card.m_Para;
        for (int& homed : card.m_bAxisHomed)
            homed = 1;
        p.m_iCurrentTool[0] = 0;
        p.m_bActive[0] = true;
        p.m_bActive[3] = true;
        const int sequence[] = {1, 2, 3, 4};
        std::copy(std::begin(sequence), std::end(sequence), p.m_iCutterSequence);
        for (int head = 0; head < kCutterCount; ++head)
            p.m_dDisToLightX[head] = p.m_dDisToLightY[head] = 0.0;
        p.m_MaximalCutterDepthX[0] = 20.0;
        p.m_dMaterialThickness = 2.0;
        p.m_bAutoOrderFunction = 0;
        p.m_bNotCutOutofBound = 0;
        card.m_iCurPage = 1;
        card.m_iCurOrigin = 1;
        card.m_bRunAborted = 0;
        // The top camera's picture of the table found the marks to within a few tenths.
        p.m_bStartTopCameraLocation = topCamera ? 1 : 0;
        card.m_bTopCameraLocated = topCamera ? 1 : 0;
        doc.markPoints.clear();
        doc.locatedMarks.clear();
        for (const cv::Point2d& mark : kDrawnMarks) {
            const cv::Point2d printed = sheet.Map(mark.x, mark.y);
            doc.markPoints.emplace_back(mark.x, mark.y, 0);
            doc.locatedMarks.emplace_back(printed.x + 0.3, printed.y - 0.2, 0);
        }
        InstallReverseCaptureLinks();
        // The path generation reads the material and depths of this card, as the program links it.
        LinkGeometrySettings(&card);
        ruviri::gts::SimCard::Current().ClearJournal();

        // Without the top camera the operator brings the camera over the first mark once the run
        // shows the camera window, and confirms.
        QTimer operatorHand;
        operatorHand.setInterval(50);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            if (!dialog->isVisible() || dialog->m_vecExpectedMarks.empty())
                return;
            operatorHand.stop();
            const CDot first = *dialog->m_vecExpectedMarks.front();
            MoveTo(first.m_dX, first.m_dY);
            WaitFrames(3);
            dialog->m_bReached = true;
        });
        dialog->hide();
        if (!topCamera)
            operatorHand.start();
        ASSERT_TRUE(RunOnWorker([&] { card.RunJobByCutterSequence(); }));
        operatorHand.stop();
        ruviri::SetCardRegistrationHooks({});
        SetViewWindowHooks({});
        LinkGeometrySettings(nullptr);
        p.m_bStartTopCameraLocation = 0;
        card.m_bTopCameraLocated = 0;
        EXPECT_EQ(card.m_bRunAborted, 0) << ::testing::PrintToString(Texts());
        EXPECT_EQ(dialog->m_vecFoundMarks.size(), kDrawnMarks.size()) << ::testing::PrintToString(Texts());

        // The knife's stream: every corner of the printed square is reached within 0.1 mm, and
        // none of the drawn ones, which lie millimetres from the print.
        const auto journal = ruviri::gts::SimCard::Current().JournalCopy();
        std::vector<cv::Point2d> ends;
        for (const auto& segment : journal.segments)
            if (segment.crd == 1 && segment.userSegment > 0)
                ends.emplace_back(segment.end[0] / p.m_dPulseStep[0], segment.end[1] / p.m_dPulseStep[1]);
        ASSERT_FALSE(ends.empty()) << ::testing::PrintToString(Texts());
        const auto nearest = [&](const cv::Point2d& point) {
            double best = 1e9;
            for (const cv::Point2d& end : ends)
                best = std::min(best, std::hypot(end.x - point.x, end.y - point.y));
            return best;
        };
        double worst = 0;
        for (const cv::Point2d& corner : drawnSquare) {
            worst = std::max(worst, nearest(sheet.Map(corner.x, corner.y)));
            EXPECT_GT(nearest(corner), 1.0) << corner.x << "," << corner.y;
        }
        std::printf("[ figures  ] run by cutter sequence (%s): printed corners cut within %.4f mm\n",
                    topCamera ? "top camera" : "operator", worst);
        EXPECT_LT(worst, 0.1);
        // The drawing is the drawing again.
        EXPECT_EQ(square->m_aVertices[0]->m_dX, 80);
        EXPECT_EQ(square->m_aVertices[2]->m_dY, 180);
    }
}

// --- The search around a mark that is not in the picture --------------------------------------

// A head camera of 3.2 x 2.4 mm (640 x 480 upright at 0.005 mm per pixel), marks of radius
// 0.1 mm (20 px), 100 mm apart along X; the first found where it is drawn.
Camera SmallCamera() {
    Camera camera;
    camera.width = 480;  // the sensor is mounted turned by a quarter
    camera.height = 640;
    camera.mmPerPixel = 0.005;
    camera.noise = 0.3;
    return camera;
}

Settings SmallSettings() {
    Settings settings;
    settings.radiusPx = 20;
    settings.stepMm = 1;
    settings.maxAngle = 10;
    return settings;
}

const cv::Point2d kFirst{50, 50}, kSecond{150, 50};

cv::Point2d OnArc(double degrees) {
    const double a = degrees * M_PI / 180.0;
    return {kFirst.x + 100 * std::cos(a), kFirst.y + 100 * std::sin(a)};
}

class SmallCameraSearch : public MarkRunAccess {
protected:
    // Starts the camera on a scene with the first mark and, when given, the printed second.
    CDialogCamera& StartWith(const std::vector<cv::Point2d>& printed) {
        doc.AddMark(kFirst.x, kFirst.y);
        doc.AddMark(kSecond.x, kSecond.y);
        CDialogCamera& dlg = StartFor(MarkScene(printed, 0.2), SmallCamera(), SmallSettings());
        EXPECT_TRUE(dlg.LocateMarks());
        MoveTo(kFirst.x, kFirst.y);
        return dlg;
    }
};

TEST_F(SmallCameraSearch, EachSearchStepFindsItsMark) {
    const struct {
        const char* name;
        cv::Point2d printed;
        int step;
        int move;
    } cases[] = {
        {"1.5 mm off in +Y: the diamond's first position", {150, 51.5}, 2, 1},
        {"8 degrees along the arc: the forward arc", OnArc(8), 4, 13},
        {"8 degrees the other way: the backward arc", OnArc(-8), 5, 13},
        {"at its place", {150, 50}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.groups.clear();
        doc.curves.clear();
        ClearBoxes();
        CDialogCamera& dlg = StartWith({kFirst, c.printed});
        bool found = false;
        RunSearch([&] { found = dlg.SearchMarks(); });
        ASSERT_TRUE(found) << ::testing::PrintToString(Texts());
        ASSERT_EQ(dlg.m_vecSearchSteps.size(), 1u);
        EXPECT_EQ(dlg.m_vecSearchSteps[0].mark, 2);
        EXPECT_EQ(dlg.m_vecSearchSteps[0].step, c.step);
        EXPECT_EQ(dlg.m_vecSearchSteps[0].move, c.move);
        ASSERT_EQ(dlg.m_vecFoundMarks.size(), 2u);
        EXPECT_NEAR(dlg.m_vecFoundMarks[1]->m_dX, c.printed.x, 0.05);
        EXPECT_NEAR(dlg.m_vecFoundMarks[1]->m_dY, c.printed.y, 0.05);
        EXPECT_TRUE(Texts().empty());
    }
}

// With the top camera's location the sheet's rotation is known before the second mark: the
// prediction is turned by it, so a sheet turned by 3 degrees (5 mm at 100 mm) shows the mark at
// once; without it the same mark needs the arc search.
TEST_F(SmallCameraSearch, TheTopCamerasRotationTurnsThePrediction) {
    const struct {
        bool topCamera;
        int step;
    } cases[] = {{true, 1}, {false, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topCamera);
        doc.groups.clear();
        doc.curves.clear();
        card.m_Para.m_bStartTopCameraLocation = c.topCamera ? 1 : 0;
        g_dSheetRotationAngle = 3.0 * M_PI / 180.0;
        CDialogCamera& dlg = StartWith({kFirst, OnArc(3)});
        bool found = false;
        RunSearch([&] { found = dlg.SearchMarks(); });
        ASSERT_TRUE(found) << ::testing::PrintToString(Texts());
        ASSERT_EQ(dlg.m_vecSearchSteps.size(), 1u);
        EXPECT_EQ(dlg.m_vecSearchSteps[0].step, c.step);
        EXPECT_NEAR(dlg.m_vecFoundMarks[1]->m_dY, OnArc(3).y, 0.05);
    }
}

TEST_F(SmallCameraSearch, AnAbsentMarkIsAskedOfTheOperator) {
    // "No": the run stops at mark 2.
    {
        CDialogCamera& dlg = StartWith({kFirst});
        answers = {IDNO};
        bool found = true;
        RunSearch([&] { found = dlg.SearchMarks(); });
        EXPECT_FALSE(found);
        EXPECT_EQ(Texts(), (std::vector<std::string>{Lang(1237), Lang(659) + "__2"}));
        EXPECT_EQ(dlg.m_vecFoundMarks.size(), 1u);
    }
    // "Yes", then "Done": the camera's position is the mark.
    doc.groups.clear();
    doc.curves.clear();
    ClearBoxes();
    CDialogCamera& dlg = StartWith({kFirst});
    answers = {IDYES};
    const int before = boxCount.load();
    bool found = false;
    std::atomic<bool> ended{false};
    ruviri::win::Thread worker([&] {
        found = dlg.SearchMarks();
        ended = true;
    });
    const bool asked = WaitFor([&] { return boxCount.load() > before; }, 120000);
    Spend(1200);
    const CDot here = MachinePosition();
    dlg.m_bDone = true;
    // Without the question the run would wait for ever: close the window then.
    if (!asked)
        dlg.m_bClosed = true;
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }));
    worker.Join();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(found);
    ASSERT_EQ(dlg.m_vecFoundMarks.size(), 2u);
    EXPECT_NEAR(dlg.m_vecFoundMarks[1]->m_dX, here.m_dX, 1e-9);
    EXPECT_NEAR(dlg.m_vecFoundMarks[1]->m_dY, here.m_dY, 1e-9);
    EXPECT_EQ(dlg.m_vecSearchSteps.back().step, 0);
}

TEST_F(SmallCameraSearch, AStopRequestEndsTheSearch) {
    CDialogCamera& dlg = StartWith({kFirst});
    sim.Schedule(sim.Now() + 1'500'000, [](ruviri::gts::SimCard&) { g_bLocatingAbort = 1; });
    bool found = true;
    RunSearch([&] { found = dlg.SearchMarks(); });
    EXPECT_FALSE(found);
    EXPECT_EQ(Texts(), std::vector<std::string>{Lang(659) + "__2"});
}

// --- The first mark, off-table marks and the machine that goes on after failures -------------

using FirstMark = LocateFixture;

TEST_F(FirstMark, NotFoundAsksAndClosingOrNoCancels) {
    CDialogCamera& dlg = MakeDialog();
    doc.AddMark(50, 50);
    doc.AddMark(150, 50);
    ASSERT_TRUE(dlg.LocateMarks());
    answers = {IDNO};
    EXPECT_FALSE(dlg.SearchMarks());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Lang(1237), Lang(403)}));

    // Yes, then the window is closed while the run waits. The worker's boxes hop to this thread,
    // as the application's boxes go to the user-interface thread.
    ruviri::SetMessageBoxUiThreadInvoker([](const std::function<void()>& task) {
        ruviri::win::WaitScope waiting;
        QMetaObject::invokeMethod(qApp, task, Qt::BlockingQueuedConnection);
    });
    {
        std::lock_guard<std::mutex> lock(boxMutex);
        boxes.clear();
        answers = {IDYES};
    }
    bool found = true;
    std::atomic<bool> ended{false};
    ruviri::win::Thread worker([&] {
        found = dlg.SearchMarks();
        ended = true;
    });
    const bool asked = WaitFor([&] { return boxCount.load() == 3; });
    Spend(800);
    dlg.m_bClosed = true;
    EXPECT_TRUE(asked);
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }));
    worker.Join();
    EXPECT_FALSE(found);
    EXPECT_FALSE(dlg.m_bClosed);
    EXPECT_EQ(boxesOffUiThread.load(), 0);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{Lang(1237), Lang(403)}));
}

TEST_F(FirstMark, MachineType4GoesOnSilentlyAndAnOffTableMarkIsTold) {
    CDialogCamera& dlg = MakeDialog();
    doc.AddMark(50, 50);
    doc.AddMark(150, 50);
    ASSERT_TRUE(dlg.LocateMarks());
    card.m_Para.m_bContinueAfterFail = 1;
    card.m_Para.m_iMachineType = 4;
    card.m_Para.m_bisSmallMachineNewCamera = 1;
    EXPECT_FALSE(dlg.SearchMarks());
    EXPECT_TRUE(BoxTexts().empty());

    // "Done" takes the position; the camera head's offset puts it beside the table.
    card.m_Para.m_iMachineType = 0;
    card.m_Para.m_dDisToLightX[3] = -1000;
    MoveCameraTo(0, 0);
    const CDot here = MachinePosition();
    dlg.m_bDone = true;
    EXPECT_FALSE(dlg.SearchMarks());
    char expected[64];
    std::snprintf(expected, sizeof expected, "x:%.3f \r\ny:%.3f", here.m_dX - 1000, here.m_dY);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{expected + Lang(404)});
    EXPECT_TRUE(dlg.m_vecFoundMarks.empty());
}

// --- The ratio dialog on the simulated pinhole camera, and pictures of the two dialogs ------

TEST_F(MarkRegisteredJobRun, RatioMeasuredAtTwoHeightsGivesTheCamerasLine) {
    // Two marks 10 mm apart under the camera; the working height follows the material.
    Camera camera;
    camera.width = 640;
    camera.height = 480;
    Scene scene = MarkScene({{kPoseX - 5, kPoseY}, {kPoseX + 5, kPoseY}}, 2.0);
    Settings settings;
    settings.radiusPx = 20;
    CDialogCamera& dlg = Start(scene, camera, settings);
    MoveCameraTo(kPoseX, kPoseY);
    CDlgCameraRatioSetting ratio(card, &dlg, &dlg);
    ratio.show();
    ASSERT_TRUE(ratio.m_bTwoMarkMode);
    g_bTwoMarkMode = 1;
    const double heights[2] = {0, 50};
    for (int row = 1; row <= 2; ++row) {
        card.m_Para.m_dMaterialThickness = heights[row - 1];
        ASSERT_TRUE(WaitFrames(3));
        ASSERT_TRUE(WaitFor([&] { return dlg.m_dMarkRadius > 0; }));
        ASSERT_TRUE(WaitFrames(2));
        ratio.OnDetect(row);
    }
    ratio.findChild<QLineEdit*>("1383")->setText("0");
    ratio.findChild<QLineEdit*>("1385")->setText("50");
    ratio.findChild<QLineEdit*>("1387")->setText("10");
    ASSERT_TRUE(ratio.OnSet());
    const double trueA = -camera.mmPerPixel / camera.lensDistance, trueB = camera.mmPerPixel;
    EXPECT_NEAR(dlg.m_cameraData.m_a, trueA, std::fabs(trueA) * 0.01);
    EXPECT_NEAR(dlg.m_cameraData.m_b, trueB, trueB * 0.01);
    std::printf("[ figures  ] ratio line: a %.7f (true %.7f), b %.6f (true %.6f)\n", dlg.m_cameraData.m_a,
                trueA, dlg.m_cameraData.m_b, trueB);
    SaveScreenshot(ratio, "camera_ratio_dialog");
    ratio.accept();
    EXPECT_EQ(g_bTwoMarkMode.load(), 0);

    CDlgComfirmFirstPtCoord first(card, &dlg, &dlg);
    first.show();
    first.RefreshPosition();
    QApplication::processEvents();
    SaveScreenshot(first, "camera_first_point_dialog");
}

}  // namespace
