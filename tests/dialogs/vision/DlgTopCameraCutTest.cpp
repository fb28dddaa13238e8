// The vision dialog's template from a selected shape and its vision cut on the simulated top
// camera, in a fresh program folder.
#include <gtest/gtest.h>

#include <QPushButton>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <opencv2/imgcodecs.hpp>

#include "app/document/RuviRIDoc.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "tests/dialogs/vision/TopCameraTemplateSquare.h"
#include "tests/dialogs/vision/TopCameraTestSupport.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/calibration/ZoneCalibration.h"
#include "dialogs/vision/recognition/RecognitionParaDialogs.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"
#include "vision/topcamera/VisionCut.h"

namespace {

namespace fs = std::filesystem;
using ruviri::camsim::DeviceConfig;
using ruviri::camsim::MarkShape;
using ruviri::camsim::Scene;
using ruviri::camsim::Simulation;

// The four printed marks (table mm) and the job's cut curve around them.
const cv::Point2d kMarks[4] = {{850, 500}, {1150, 480}, {1170, 720}, {830, 700}};

// Takes its marks from the front of kMarks, so the argument must lie between 0 and 4; three marks
// leave out the last one, at (830, 700). Dark marks (20) stand on a light table (235), and the
// size of 10 matches the circles of radius 5 that AddJob draws around the same points.
Scene MarkScene(int marks) {
    Scene scene;
    scene.tableColor = {235, 235, 235};
    for (int i = 0; i < marks; ++i)
        scene.AddMark(MarkShape::Circle, kMarks[i], 10, {20, 20, 20}, -1, false, 1);
    return scene;
}

// The card holds a bare pointer to the fixture's document, and the document's page holds bare
// pointers to curves that the fixture owns. TearDown has to break both links before the members
// are destroyed. Commands sent through the hook land in a vector, so a test can check what was
// sent, or that nothing was.
class DlgTopCameraCutTest : public vision_test::TopCameraFixture {
public:
    void SetUp() override {
        EnterTopCameraTest("vision_cut_");
        GetDlgTopCameraHooks() = DlgTopCameraHooks{};
        GetDlgTopCameraHooks().markPlacement = [] { return 1; };
        GetTopCameraHooks().sendBottomPanelCommand = [this](unsigned command) {
            commands.push_back(command);
        };
        card.m_pDoc = &doc;
    }
    void TearDown() override {
        // Members are destroyed in reverse order of declaration, so the curves are freed before
        // the document. Emptying the page first leaves the document without pointers to freed
        // curves. Tests that did not call AddJob may have no page, hence the check.
        if (CCurveGroup* page = doc.GetCurrentCurveGroup())
            page->m_curves.RemoveAll();
        card.m_pDoc = nullptr;
        GetTopCameraHooks().sendBottomPanelCommand = nullptr;
        GetDlgTopCameraHooks() = DlgTopCameraHooks{};
        fs::remove_all(m_folder / "data" / "Default");
        LeaveTopCameraTest();
    }
    // The job: a circle of 10 mm on every mark and one unmarked cut curve.
    void AddJob(int marks) {
        // The page is made on the first call; a later call adds to it. AddJob(0) followed by
        // AddJob(2) thus leaves four curves on one page: two marks and two cut circles.
        if (doc.m_arrPages.empty()) {
            doc.m_arrPages.push_back(new CCurveGroup);
            doc.m_pCurPage = doc.m_arrPages.front();
        }
        CCurveGroup* page = doc.GetCurrentCurveGroup();
        auto add = [&](cv::Point2d centre, double r, bool mark) {
            auto curve = std::make_unique<CCompoundCurve>();
            for (int k = 0; k < 36; ++k) {
                // Ten degrees per step: k runs from 0 to 35, so the last vertex sits at 350
                // degrees and the first one is not repeated. The closed flag set below joins the
                // two ends.
                const double a = k * std::numbers::pi / 18;
                curve->m_aVertices.Add(new CDot(centre.x + r * std::cos(a), centre.y + r * std::sin(a), 0));
            }
            curve->m_bClosed = 1;
            curve->m_bMark = mark ? 1 : 0;
            curve->GetBoundingRect(true);
            // The page gets the bare address before ownership moves into the fixture's vector;
            // after the move, curve.get() would give null.
            page->m_curves.Add(curve.get());
            curves.push_back(std::move(curve));
        };
        for (int i = 0; i < marks; ++i)
            add(kMarks[i], 5, true);
        add({1000, 600}, 80, false);
    }
    // The zones from the simulated camera's own view of a 5 x 4 grid 100 mm apart.
    static void Calibrate(CDlgTopCamera& dialog) {
        const cv::Ptr<ruviri::camsim::PixelMap> truth = DeviceConfig::TopCamera().top.View({6000, 4000});
        std::vector<CPoint3D*> found;
        std::vector<CDot*> input;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 4; ++r) {
                // Columns lie at x 800 to 1200 in steps of 100 and rows at y 400 to 760 in steps
                // of 120. The grid thus encloses the four printed marks, which span 830 to 1170
                // and 480 to 720.
                const cv::Point2d mm(800.0 + 100 * c, 400.0 + 120 * r);
                const cv::Point2d px = truth->ToPixel(mm);
                // The map counts rows from the top, the dialog counts y from the bottom of a
                // picture 4000 rows high, hence the subtraction: row 200 becomes 3800. Found
                // points and grid dots are appended in the same step, so equal indices belong
                // together.
                found.push_back(new CPoint3D(px.x, 4000 - px.y, 0));
                input.push_back(new CDot(mm.x, mm.y, 0));
            }
        std::string message, detail;
        // A failed ASSERT returns from this helper and not from the calling test, which then goes
        // on with an uncalibrated dialog. The counts 5 and 4 have to match the loops above.
        ASSERT_EQ(ComputeZoneCalibration(found, input, 5, 4, dialog.m_caliPara, dialog.m_dPerspective,
                                         message, detail),
                  ZoneCalibrationResult::Success);
    }
    // A picture of the marks, and the "Default" template from a drawn square around the first.
    void MakeTemplate(CDlgTopCamera& dialog) {
        Simulation::Instance().SetScene(MarkScene(4));
        dialog.OnTakePicture();
        ASSERT_TRUE(WaitFor([&] { return !dialog.m_matImage.empty() && dialog.m_bPictureRequested == 0; }));
        vision_test::SelectSquareAroundMark(dialog, kMarks[0], 9);
        // Both modes start at 0, so the value 1 found in them after OnCreateTemplate shows that
        // the creation switched the dialog and its record to matching by template.
        dialog.m_iMode = 0;
        dialog.m_recogPara.m_iExtractMode = 0;
        const std::size_t before = boxes.size();
        dialog.OnCreateTemplate();
        EXPECT_EQ(boxes.size(), before);
        EXPECT_EQ(dialog.m_iMode, 1);
        EXPECT_EQ(dialog.m_recogPara.m_iExtractMode, 1);
        ASSERT_EQ(dialog.m_recogPara.m_iTemplateCount, 1);
        ASSERT_EQ(dialog.m_recogPara.m_strTemplateName.GetSize(), 1);
        EXPECT_EQ(std::string(dialog.m_recogPara.m_strTemplateName[0].GetString()), "Default");
        EXPECT_TRUE(dialog.findChild<QPushButton*>("1911")->isEnabled());
        for (const char* ext : {".shm", ".tif", ".jpg", ".abc"})
            EXPECT_TRUE(fs::is_regular_file(m_folder / "data" / "Default" / (std::string("Default") + ext)))
                << ext;
    }
    // Returns true once no cut is running, which is also the case when the dialog refused to start
    // one. Callers therefore still check the messages, the commands and the located flag to learn
    // how the cut ended.
    bool RunCut(CDlgTopCamera& dialog) {
        dialog.findChild<QPushButton*>("1936")->click();
        return WaitFor([&] { return !dialog.IsVisionCutRunning(); }, 30000);
    }

    CRuviRIDoc doc;
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    std::vector<unsigned> commands;
};

}  // namespace

TEST_F(DlgTopCameraCutTest, LocatesTheFourMarksAndStartsTheCut) {
    // Scene and camera must exist before the dialog, because its constructor opens the camera: the
    // open flag is checked right after construction, without a wait. The live view takes time to
    // start and is waited for.
    Simulation::Instance().SetScene(MarkScene(4));
    auto camera = Simulation::Instance().AddTopCamera(DeviceConfig::TopCamera());
    AddJob(4);
    CDlgTopCamera dialog(card);
    ASSERT_TRUE(dialog.m_bCameraOpen);
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));
    Calibrate(dialog);
    MakeTemplate(dialog);
    // A stale picture of nothing is deleted before the new one is taken.
    cv::imwrite(dialog.m_szFilesFolder + "/42470211.jpg",
                cv::Mat(400, 600, CV_8UC3, cv::Scalar(235, 235, 235)));
    card.m_bTopCameraLocated = 0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(RunCut(dialog));
    std::printf("button to start command: %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - start)
                                           .count()));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    ASSERT_EQ(doc.m_vecMarkPoints.size(), 4u);
    ASSERT_EQ(doc.m_vecLocatedMarks.size(), 4u);
    // The order of the located marks is left open. Four points in total, with exactly one within
    // 0.1 mm of each print, mean that no mark was found twice and none was missed.
    for (const cv::Point2d& mark : kMarks) {
        int near = 0;
        for (const CDot& p : doc.m_vecLocatedMarks)
            if (std::hypot(p.m_dX - mark.x, p.m_dY - mark.y) <= 0.1)
                ++near;
        EXPECT_EQ(near, 1) << mark.x << "," << mark.y;
    }
    EXPECT_EQ(card.m_bTopCameraLocated, 1);
    // Comparing the whole vector demands exactly one command: a second start, or another command
    // before it, would fail here.
    EXPECT_EQ(commands, std::vector<unsigned>{1545});
    EXPECT_EQ(dialog.m_staticPicture->m_shapes.size(), 4u);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1936")->isEnabled());
    for (const char* id : {"1898", "1935"})
        EXPECT_TRUE(dialog.findChild<QPushButton*>(id)->isEnabled()) << id;

    // Extraction in match mode shows the found contours of "Default"; a request while busy is
    // ignored; an empty picture gives no contours in every mode.
    dialog.m_staticPicture->ClearShapes();
    // The flag is raised by hand to stand for a running extraction. The click must leave the
    // cleared display empty; the same click then shows four contours once the flag is down, so the
    // button itself is known to work.
    dialog.m_bBusy = true;
    dialog.findChild<QPushButton*>("1792")->click();
    EXPECT_TRUE(dialog.m_staticPicture->m_shapes.empty());
    dialog.m_bBusy = false;
    ASSERT_TRUE(dialog.findChild<QPushButton*>("1792")->isEnabled());
    dialog.findChild<QPushButton*>("1792")->click();
    EXPECT_EQ(dialog.m_staticPicture->m_shapes.size(), 4u);
    // The settings dialogs' apply in match mode finds the same four, and says so.
    dialog.m_staticPicture->ClearShapes();
    boxes.clear();
    dialog.OnRecognitionPreview(1);
    EXPECT_EQ(dialog.m_staticPicture->m_shapes.size(), 4u);
    EXPECT_EQ(boxes, std::vector<std::string>{"Success"});
    boxes.clear();
    // Copying a cv::Mat shares the pixels and counts the reference, so kept holds the picture
    // alive while the dialog's member is swapped for an empty one. It is put back after the loop.
    const cv::Mat kept = dialog.m_matImage;
    dialog.m_matImage = cv::Mat();
    for (int mode : {0, 1, 2}) {
        dialog.m_iMode = mode;
        // As in MFC, false moves the members into the controls. Without it, a handler that reads
        // the controls could bring back the previous mode.
        dialog.UpdateData(false);
        dialog.OnBnClickedExtractContours();
        EXPECT_TRUE(dialog.m_staticPicture->m_shapes.empty()) << mode;
        EXPECT_FALSE(dialog.m_bBusy);
    }
    dialog.m_matImage = kept;
    dialog.m_iMode = 1;
    dialog.UpdateData(false);

    // Three printed marks for four in the job: the count message, nothing located anew.
    Simulation::Instance().SetScene(MarkScene(3));
    card.m_bTopCameraLocated = 0;
    commands.clear();
    const std::vector<CDot> before = doc.m_vecLocatedMarks;
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));
    ASSERT_TRUE(RunCut(dialog));
    ASSERT_EQ(boxes.size(), 1u);
    // rfind with start position 0 can match at the front only, so this checks that the message
    // begins with the two counts. The text from the language table may stand anywhere in it.
    EXPECT_EQ(boxes[0].rfind("find 3,input =4", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(GetLangText(455).GetString()), std::string::npos);
    EXPECT_EQ(card.m_bTopCameraLocated, 0);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(doc.m_vecLocatedMarks.size(), before.size());
}

// Three refusals: no mark in the job, camera not open, and no picture in time. The camera is
// closed in the first case too, so its message shows that the marks are checked first. boxes is
// empty at the start of each case, so a count belongs to that case alone.
TEST_F(DlgTopCameraCutTest, RefusalsBeforeAndWithoutAPicture) {
    Simulation::Instance().SetNoTopCamera(true);
    CDlgTopCamera dialog(card);
    ASSERT_FALSE(dialog.m_bCameraOpen);
    boxes.clear();  // the camera's absence
    // No mark curve: text 456.
    AddJob(0);
    dialog.OnStartVisionCut();
    EXPECT_FALSE(dialog.IsVisionCutRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(456).GetString());
    // Camera not open: no message, the mark list rebuilt.
    boxes.clear();
    AddJob(2);
    dialog.OnStartVisionCut();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(doc.m_vecMarkPoints.size(), 2u);
    EXPECT_FALSE(dialog.IsVisionCutRunning());

    // A camera that never delivers: the bounded wait ends with the message, a second press while
    // the worker waits is ignored, nothing is located.
    dialog.m_bCameraOpen = true;
    // The open flag was set by hand with no camera behind it, so the check passes and no picture
    // can arrive. The limit of 400 ms keeps the wait short, yet leaves room for the second press
    // below.
    dialog.m_iPictureWaitMs = 400;
    dialog.OnStartVisionCut();
    EXPECT_TRUE(dialog.IsVisionCutRunning());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1936")->isEnabled());
    dialog.OnStartVisionCut();
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsVisionCutRunning(); }));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(9900).GetString());
    EXPECT_TRUE(doc.m_vecLocatedMarks.empty());
    EXPECT_EQ(card.m_bTopCameraLocated, 0);
    EXPECT_TRUE(commands.empty());
    dialog.m_bCameraOpen = false;
}

// The dialog's destructor runs at the end of the inner block while the worker still has up to a
// minute to wait, so it has to end that wait itself. The events handled afterwards must bring
// neither a message nor a command from the worker.
TEST_F(DlgTopCameraCutTest, ClosingWhileTheWorkerWaitsJoinsIt) {
    Simulation::Instance().SetNoTopCamera(true);
    AddJob(1);
    {
        CDlgTopCamera dialog(card);
        boxes.clear();
        dialog.m_bCameraOpen = true;
        dialog.m_iPictureWaitMs = 60000;
        dialog.OnStartVisionCut();
        EXPECT_TRUE(dialog.IsVisionCutRunning());
        dialog.m_bCameraOpen = false;
    }
    Settle(50);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(commands.empty());
}

TEST_F(DlgTopCameraCutTest, TemplateNeedsExactlyOneSelectedShape) {
    Simulation::Instance().SetNoTopCamera(true);
    CDlgTopCamera dialog(card);
    boxes.clear();
    dialog.m_matImage = cv::Mat(400, 600, CV_8UC3, cv::Scalar(235, 235, 235));
    cv::circle(dialog.m_matImage, {300, 200}, 40, cv::Scalar(20, 20, 20), cv::FILLED);
    CStaticGL& picture = *dialog.m_staticPicture;
    // None: text 962 and nothing more.
    dialog.OnCreateTemplate();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(962).GetString());
    EXPECT_FALSE(fs::exists(m_folder / "data" / "Default"));
    // An index beyond its list makes nothing; several selections use the first.
    boxes.clear();
    // Selections are held in two parallel lists, a kind and an index per entry, so both are
    // extended together. Index 7 has no shape behind it.
    picture.m_selKinds.Add(CStaticGL::kShape);
    picture.m_selIndices.Add(7);
    dialog.OnCreateTemplate();
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(fs::exists(m_folder / "data" / "Default"));
    auto* contour = new CPolyline();
    for (const auto& [x, y] : {std::pair{240, 140}, {360, 140}, {360, 260}, {240, 260}})
        contour->AddVertexXYZ(x, y, 0);
    // The square runs from 240 to 360 and from 140 to 260, which leaves 20 pixels around the disc.
    // In a picture 400 rows high the disc's y of 200 is the same from the top and from the bottom,
    // so no flip is needed.
    contour->m_bSelected = 1;
    picture.m_shapes.push_back(contour);
    picture.m_selIndices[0] = 0;
    picture.m_selKinds.Add(CStaticGL::kShape);
    picture.m_selIndices.Add(7);
    dialog.m_recogPara.m_iTemplate_Start_angle = 0;
    dialog.m_recogPara.m_iTemplate_End_angle = 360;
    dialog.OnCreateTemplate();
    // With two selections the message of the empty selection appears again, yet the template is
    // made from the first one and its selected flag is cleared. The message alone thus does not
    // mean that the dialog gave up.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(962).GetString());
    EXPECT_EQ(contour->m_bSelected, 0);
    EXPECT_TRUE(fs::is_regular_file(m_folder / "data" / "Default" / "Default.shm"));
    EXPECT_EQ(dialog.m_iMode, 1);
}

TEST_F(DlgTopCameraCutTest, ExtractionShowsEdgeContoursAndSkeletonLines) {
    Simulation::Instance().SetNoTopCamera(true);
    CDlgTopCamera dialog(card);
    boxes.clear();
    ASSERT_NE(dialog.m_pImageTrace, nullptr);
    dialog.m_staticPicture->m_rcRegion = CRect(0, 0, 800, 600);  // the crop box: the whole picture
    // Edge mode: the outline of a bright square on a dark ground.
    dialog.m_matImage = cv::Mat(600, 800, CV_8UC3, cv::Scalar(20, 20, 20));
    cv::rectangle(dialog.m_matImage, cv::Rect(200, 150, 300, 250), cv::Scalar(230, 230, 230), cv::FILLED);
    dialog.m_recogPara.m_dalpha = 1.0;
    dialog.m_recogPara.m_dUnionAdjacentContoursXld_MaxDistAbs = 5;
    dialog.m_recogPara.m_bContour_close = true;
    dialog.m_recogPara.m_dSelectContoursXld_maximum_extent = 20;
    dialog.m_recogPara.m_dOffsetDis = 0;
    dialog.m_iMode = 0;
    dialog.UpdateData(false);
    dialog.OnBnClickedExtractContours();
    EXPECT_FALSE(dialog.m_staticPicture->m_shapes.empty());
    // Skeleton mode: the centre lines of dark bars on a light ground.
    dialog.m_matImage = cv::Mat(600, 800, CV_8UC3, cv::Scalar(240, 240, 240));
    cv::rectangle(dialog.m_matImage, cv::Rect(100, 290, 600, 12), cv::Scalar(10, 10, 10), cv::FILLED);
    cv::rectangle(dialog.m_matImage, cv::Rect(390, 100, 12, 400), cv::Scalar(10, 10, 10), cv::FILLED);
    dialog.m_iMode = 2;
    dialog.UpdateData(false);
    dialog.OnBnClickedExtractContours();
    EXPECT_FALSE(dialog.m_staticPicture->m_shapes.empty());
    // This button works without a message, unlike OnApplyExtraction and OnRecognitionPreview,
    // which report "Success" or a refusal.
    EXPECT_TRUE(boxes.empty());
}

namespace {

// Bright bars on a dark ground: two horizontal bars above and one vertical bar below them.
cv::Mat Bars() {
    cv::Mat picture(400, 600, CV_8UC3, cv::Scalar(30, 30, 30));
    // Rows 60 and 140 are the middle lines: a bar covers three pixels on either side, 57 to 63 for
    // the first. The vertical bar covers columns 297 to 303 and rows 220 to 379, so the bars do
    // not touch and give three separate lines.
    for (int row : {60, 140})
        cv::rectangle(picture, cv::Rect(50, row - 3, 500, 7), cv::Scalar(230, 230, 230), cv::FILLED);
    cv::rectangle(picture, cv::Rect(297, 220, 7, 160), cv::Scalar(230, 230, 230), cv::FILLED);
    return picture;
}

void SetLineValues(PictureRecognitionParameters& para, const char* angles) {
    para.m_thread_value = 20;
    para.m_MaxLineWidth = 8;
    para.m_Contrast_max = 120;
    para.m_bLight = 1;
    para.m_str_angle_select = angles;
    para.m_length_select_first = 0;
    para.m_union_length = 30;
    para.m_select_length_second = 0;
}

// Strictly wider than high: a bar of 500 by 7 counts as horizontal, a square or a single point
// does not.
bool Horizontal(const CPolyline& line) {
    const CRect3D box = line.ComputeBoundingRect();
    return box.m_dMaxX - box.m_dMinX > box.m_dMaxY - box.m_dMinY;
}

}  // namespace

TEST_F(DlgTopCameraCutTest, ApplyOfTheSettingsDialogsInEveryMode) {
    Simulation::Instance().SetNoTopCamera(true);
    CDlgTopCamera dialog(card);
    boxes.clear();
    dialog.m_staticPicture->m_rcRegion = CRect(0, 0, 600, 400);
    // Skeleton mode: the line contours of the angle list, horizontal ones first.
    dialog.m_matImage = Bars();
    dialog.m_iMode = 2;
    dialog.UpdateData(false);
    SetLineValues(dialog.m_recogPara, "0;90");
    dialog.OnRecognitionPreview(1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Success"});
    const std::vector<CPolyline*>& shown = dialog.m_staticPicture->m_shapes;
    ASSERT_GE(shown.size(), 3u);
    EXPECT_TRUE(Horizontal(*shown.front()));
    EXPECT_FALSE(Horizontal(*shown.back()));
    // A request while one runs does nothing.
    boxes.clear();
    dialog.m_staticPicture->ClearShapes();
    dialog.m_bBusy = true;
    EXPECT_EQ(dialog.OnApplyExtraction(), 0);
    EXPECT_TRUE(dialog.m_staticPicture->m_shapes.empty());
    EXPECT_TRUE(boxes.empty());
    dialog.m_bBusy = false;
    // A value the line extractor refuses: its message instead of "Success", the mode kept.
    dialog.m_recogPara.m_MaxLineWidth = 0;
    // The width was just set to 0, which the extractor refuses. The busy flag has to come down on
    // this path as well, or later requests would be ignored.
    dialog.OnApplyExtraction();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0], "Success");
    EXPECT_NE(boxes[0].find("control parameter"), std::string::npos) << boxes[0];
    EXPECT_FALSE(dialog.m_bBusy);
    EXPECT_EQ(dialog.m_iMode, 2);
    // Edge mode: the apply traces the outlines of the dark shapes.
    boxes.clear();
    dialog.m_matImage = cv::Mat(400, 600, CV_8UC3, cv::Scalar(240, 240, 240));
    cv::rectangle(dialog.m_matImage, cv::Rect(200, 100, 200, 150), cv::Scalar(10, 10, 10), cv::FILLED);
    dialog.m_recogPara = PictureRecognitionParameters{};
    SetRecognitionDefaults(dialog.m_recogPara);
    dialog.m_iMode = 0;
    dialog.UpdateData(false);
    dialog.OnApplyExtraction();
    EXPECT_EQ(boxes, std::vector<std::string>{"Success"});
    EXPECT_FALSE(dialog.m_staticPicture->m_shapes.empty());
    // The skeleton settings dialog's preview button is the apply: it stores its fields and the
    // lines of its angle list are shown.
    dialog.m_matImage = Bars();
    // The defaults replaced the line values, so they are set again, and before the settings dialog
    // opens: its preview stores the dialog's own fields, which must hold the same values by then.
    SetLineValues(dialog.m_recogPara, "0;90");
    dialog.m_iMode = 2;
    dialog.UpdateData(false);
    dialog.OnSkeletonSettings();
    ASSERT_NE(dialog.m_pDlgSkeletonPara, nullptr);
    QPushButton* preview = nullptr;
    for (QPushButton* button : dialog.m_pDlgSkeletonPara->findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8(GetLangText(392).GetString()))
            preview = button;
    ASSERT_NE(preview, nullptr);
    dialog.m_staticPicture->ClearShapes();
    boxes.clear();
    preview->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Success"});
    EXPECT_GE(dialog.m_staticPicture->m_shapes.size(), 3u);
    // An empty picture shows nothing in every mode.
    dialog.m_matImage = cv::Mat();
    for (int mode : {0, 1, 2}) {
        dialog.m_iMode = mode;
        dialog.UpdateData(false);
        dialog.OnApplyExtraction();
        EXPECT_TRUE(dialog.m_staticPicture->m_shapes.empty()) << mode;
        EXPECT_FALSE(dialog.m_bBusy) << mode;
    }
}

TEST_F(DlgTopCameraCutTest, OutputsMapTheShapesOrKeepTheirPixels) {
    Simulation::Instance().SetNoTopCamera(true);
    const cv::Ptr<ruviri::camsim::PixelMap> truth = DeviceConfig::TopCamera().top.View({6000, 4000});
    auto fill = [&](CDlgTopCamera& dialog, cv::Point2d at) {
        CStaticGL& picture = *dialog.m_staticPicture;
        auto* contour = new CPolyline();
        contour->AddVertexXYZ(at.x, at.y, 0);
        contour->AddVertexXYZ(at.x + 40, at.y, 0);
        picture.m_shapes.push_back(contour);
        auto* drawn = new CPolyline();
        drawn->AddVertexXYZ(at.x, at.y + 40, 0);
        drawn->AddVertexXYZ(at.x + 40, at.y + 40, 0);
        picture.m_drawnPolylines.push_back(drawn);
        auto* first = new CKrvCtrlCurve();
        first->m_vecCurve = {CPoint3D(at.x, at.y + 80, 5), CPoint3D(at.x + 40, at.y + 80, 5)};
        picture.m_ctrlCurves.push_back(first);
        auto* second = new CKrvBezierCurves();
        second->m_vecPoints = {CPoint3D(at.x, at.y + 120, 5), CPoint3D(at.x + 40, at.y + 120, 5)};
        picture.m_bezierCurves.push_back(second);
    };
    auto firstVertex = [&](int curve) {
        const CCompoundCurve* c = doc.m_arrCurves[curve];
        return CPoint3D(c->m_aVertices[0]->m_dX, c->m_aVertices[0]->m_dY, c->m_aVertices[0]->m_dZ);
    };
    const cv::Point2d mark = truth->ToPixel(kMarks[0]);
    const cv::Point2d inside(mark.x, 4000 - mark.y);
    {
        // Contour output: contours, drawn polylines and first-list shapes in machine mm.
        CDlgTopCamera dialog(card);
        Calibrate(dialog);
        dialog.show();
        fill(dialog, inside);
        boxes.clear();
        ASSERT_TRUE(dialog.OnBnClickedOutputContours());
        EXPECT_FALSE(dialog.isVisible()) << "the output closes the dialog";
        // Three of the four kinds arrive: the one at offset 120, held in m_bezierCurves, is left
        // out of this output.
        ASSERT_EQ(doc.m_arrCurves.GetSize(), 3);
        CPoint3D expected;
        ASSERT_TRUE(PixelToMachine(dialog.m_caliPara, expected, inside.x, inside.y));
        EXPECT_NEAR(firstVertex(0).m_dX, expected.m_dX, 1e-6);
        EXPECT_NEAR(firstVertex(0).m_dY, expected.m_dY, 1e-6);
        EXPECT_NEAR(std::hypot(expected.m_dX - kMarks[0].x, expected.m_dY - kMarks[0].y), 0, 0.5);
        EXPECT_NEAR(firstVertex(2).m_dZ, 0, 1e-9);
        EXPECT_TRUE(fs::is_regular_file(m_folder / "KRVParameters" / "PictureRecognitionPara.ini"));
    }
    {
        // Points the zones give no position (no calibration): nothing goes, the dialog stays; while
        // busy nothing either.
        CDlgTopCamera dialog(card);
        dialog.m_caliPara = CCameraCalidGrid{};
        dialog.show();
        fill(dialog, inside);
        const INT_PTR before = doc.m_arrCurves.GetSize();
        boxes.clear();
        EXPECT_FALSE(dialog.OnBnClickedOutputContours());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], GetLangText(9902).GetString());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(doc.m_arrCurves.GetSize(), before);
        // The shape keeps its pixel position, so a refused output can be repeated after
        // calibrating without mapping its points twice.
        EXPECT_DOUBLE_EQ(dialog.m_staticPicture->m_shapes.front()->GetVertex(0).m_dX, inside.x);
        dialog.m_bBusy = true;
        boxes.clear();
        EXPECT_FALSE(dialog.OnBnClickedOutputPicture());
        // The zones are now valid, so the refusal that follows comes from the busy flag and not
        // from the mapping.
        Calibrate(dialog);
        EXPECT_FALSE(dialog.OnBnClickedOutputContours());
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(doc.m_arrCurves.GetSize(), before);
        dialog.m_bBusy = false;
    }
    {
        // Picture output keeps pixels: column 100, row 200 of a 4000-row picture is (100, 3800);
        // both point-list kinds arrive, z 0.
        CDlgTopCamera dialog(card);
        dialog.show();
        dialog.m_matImage = cv::Mat(4000, 6000, CV_8UC3, cv::Scalar(200, 200, 200));
        fill(dialog, {100, 3800});
        boxes.clear();
        ASSERT_TRUE(dialog.OnBnClickedOutputPicture());
        EXPECT_FALSE(dialog.isVisible());
        // Four and not seven: the three curves left in the shared document by the first block are
        // replaced, not added to.
        ASSERT_EQ(doc.m_arrCurves.GetSize(), 4);
        EXPECT_DOUBLE_EQ(firstVertex(0).m_dX, 100);
        EXPECT_DOUBLE_EQ(firstVertex(0).m_dY, 3800);
        EXPECT_DOUBLE_EQ(firstVertex(3).m_dY, 3920);
        EXPECT_DOUBLE_EQ(firstVertex(3).m_dZ, 0);
        // Without a main view the shapes still go; the view's absence is said.
        EXPECT_EQ(boxes, std::vector<std::string>{"Can not Locate the View."});
    }
    {
        // Empty picture and no shapes: nothing to output, no crash.
        CDlgTopCamera dialog(card);
        dialog.m_matImage = cv::Mat();
        // True here means that nothing was refused, not that a curve was sent.
        EXPECT_TRUE(dialog.OnBnClickedOutputContours());
        EXPECT_TRUE(dialog.OnBnClickedOutputPicture());
    }
}
