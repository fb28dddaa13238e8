// The large-format vision cutting dialog on the simulated top camera, in a fresh program folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "platform/halcon/Halcon.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/DefaultMachineParameters.h"
#include "tests/dialogs/vision/TopCameraTestSupport.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/EosCtrl.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/calibration/ZoneCalibration.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "dialogs/vision/topcamera/DlgTopCamera.h"

namespace {

using ruviri::camsim::DeviceConfig;
using ruviri::camsim::Fault;
using ruviri::camsim::FaultRule;
using ruviri::camsim::MarkShape;
using ruviri::camsim::Scene;
using ruviri::camsim::Simulation;

// Each test decides for itself whether the card gets a document, since that governs whether the
// dialog has an image tracer. A test that attaches a local one must detach it before it returns:
// the card lives in the fixture and would keep a pointer to a destroyed object.
class DlgTopCameraTest : public vision_test::TopCameraFixture {
public:
    void SetUp() override {
        EnterTopCameraTest("large_format_");
        GetDlgTopCameraHooks() = DlgTopCameraHooks{};
    }
    void TearDown() override {
        GetDlgTopCameraHooks() = DlgTopCameraHooks{};
        LeaveTopCameraTest();
    }
    // The scene is set before the camera is added, so its first picture already shows the grid.
    // Calling it again puts the grid back after another scene, as the calibration test does; the
    // result may be ignored then.
    std::shared_ptr<ruviri::camsim::SimCamera> TopCamera() {
        Simulation::Instance().SetScene(vision_test::CrossGrid());
        return Simulation::Instance().AddTopCamera(DeviceConfig::TopCamera());
    }
    // The id is the Qt object name of the button. findChild returns null for an unknown name, so
    // the button must exist.
    static bool Enabled(CDlgTopCamera& d, const char* id) {
        return d.findChild<QPushButton*>(id)->isEnabled();
    }
};

}  // namespace

TEST_F(DlgTopCameraTest, OpensWithoutCameraOnDefaultsAndSetsItsControls) {
    Simulation::Instance().SetNoTopCamera(true);
    // A recognition file without the write-complete marker: the defaults (threshold 100).
    std::ofstream(m_folder / "KRVParameters" / "PictureRecognitionPara.ini")
        << "[KRV_RECOGNITION]\nm_thread_value=77\nm_iFileWriteOKVar=5\n";
    // Nine different values, 1 to 9, so the check on element 8 shows that the matrix arrived in
    // order up to its last element.
    for (int v = 0; v < 9; ++v)
        card.m_Para.m_dHomographyData_topCamera[v] = v + 1;
    int promptsClosed = 0;
    GetDlgTopCameraHooks().closeCalibrationPrompt = [&] { ++promptsClosed; };
    GetDlgTopCameraHooks().markPlacement = [] { return 1; };
    CRuviRIDoc doc;
    card.m_pDoc = &doc;
    {
        CDlgTopCamera dialog(card);
        EXPECT_EQ(promptsClosed, 1);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0], GetLangText(402).GetString());
        EXPECT_FALSE(dialog.m_bCameraOpen);
        EXPECT_EQ(dialog.m_recogPara.m_thread_value, 100);
        EXPECT_EQ(dialog.m_dPerspective[8], 9);
        EXPECT_EQ(dialog.m_sliderThreshold->minimum(), 20);
        EXPECT_EQ(dialog.m_sliderThreshold->maximum(), 254);
        EXPECT_EQ(dialog.m_sliderThreshold->value(), 100);
        EXPECT_TRUE(Enabled(dialog, "1936"));
        EXPECT_FALSE(Enabled(dialog, "1987"));
        ASSERT_NE(dialog.m_pImageTrace, nullptr);

        struct Case {
            int mode;
            bool edge, match, manage, skeleton;
        };
        // The order of the rows matters. Mode 5 is unknown to EnableModeButtons, which then leaves
        // the buttons alone, so its row expects what mode 2 has just set; after another row it
        // would have to expect something else.
        const Case cases[] = {{0, true, false, false, false},
                              {1, false, true, true, false},
                              {2, false, false, false, true},
                              {5, false, false, false, true}};  // unchanged from mode 2
        for (const Case& c : cases) {
            dialog.m_iMode = c.mode;
            dialog.EnableModeButtons();
            EXPECT_EQ(Enabled(dialog, "1910"), c.edge) << c.mode;
            EXPECT_EQ(Enabled(dialog, "1911"), c.match) << c.mode;
            EXPECT_EQ(Enabled(dialog, "1914"), c.manage) << c.mode;
            EXPECT_EQ(Enabled(dialog, "1913"), c.skeleton) << c.mode;
        }

        // A camera picture with the crop box, for the record.
        dialog.m_matImage = cv::Mat(4000, 6000, CV_8UC3, cv::Scalar(200, 220, 240));
        cv::rectangle(dialog.m_matImage, cv::Rect(2000, 1500, 1500, 900), cv::Scalar(30, 30, 30), 40);
        dialog.ShowImage();
        dialog.m_iMode = 1;
        dialog.UpdateData(false);
        dialog.EnableModeButtons();
        dialog.show();
        Settle(300);
        // The control takes its region from the record once its context exists; the operator's
        // box comes after that.
        dialog.m_staticPicture->m_rcRegion = CRect(1800, 2700, 3700, 1300);
        dialog.m_staticPicture->update();
        Settle(300);
        std::filesystem::create_directories(RUVIRI_SCREENSHOT_DIR);
        dialog.grab().save(QString::fromUtf8(RUVIRI_SCREENSHOT_DIR) + "/large_format_vision.png");

        // Enter and Escape do not close it.
        for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
            // sendEvent delivers before it returns, so the result can be checked at once. The keys
            // go to the slider, as they would with the focus on it, and not straight to the
            // dialog; a plain QDialog would close on Escape.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(dialog.m_sliderThreshold, &press);
            EXPECT_TRUE(dialog.isVisible());
        }
        const int threshold = dialog.m_sliderThreshold->value();
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(dialog.m_sliderThreshold, &press);
        }
        EXPECT_EQ(dialog.m_sliderThreshold->value(), threshold);
        dialog.m_iMode = 2;
        // Dragged from the lower right to the upper left: the record still gets a positive box.
        dialog.m_staticPicture->m_rcRegion = CRect(3700, 1300, 1800, 2700);
    }
    // Destruction saved the parameters.
    PictureRecognitionParameters saved;
    // The file is read after the inner block, because the dialog writes it in its destructor;
    // inside the block it could still be the one made at the start.
    LoadPictureRecognitionPara(saved, (m_folder / "KRVParameters" / "PictureRecognitionPara.ini").c_str());
    EXPECT_EQ(saved.m_iExtractMode, 2);
    // The box (3700, 1300, 1800, 2700) is put in order first: left is the smaller x, 1800; top is
    // the larger y, 2700, because y counts upward; width is 3700 - 1800 = 1900 and height is 2700
    // - 1300 = 1400.
    EXPECT_EQ(saved.m_dCrop_Left, 1800);
    EXPECT_EQ(saved.m_dCrop_top, 2700);
    EXPECT_EQ(saved.m_dCrop_width, 1900);
    EXPECT_EQ(saved.m_dCrop_height, 1400);
    card.m_pDoc = nullptr;
}

TEST_F(DlgTopCameraTest, DestructionDeletesTheChildrenInOrder) {
    Simulation::Instance().SetNoTopCamera(true);
    CRuviRIDoc doc;
    card.m_pDoc = &doc;
    GetTopCameraHooks().createTemplateManager = [](PictureRecognitionParameters*, CImageTrace*,
                                                   QWidget* parent) { return new QWidget(parent); };
    std::vector<std::string> order;
    {
        CDlgTopCamera dialog(card);
        // The children are made in the order edge, template setting, skeleton, template manage,
        // calibration, which differs from the expected order of deletion. The test thus tells the
        // dialog's own order from a mere replay of the creation order.
        dialog.OnEdgeSettings();
        dialog.OnTemplateSettings();
        dialog.OnSkeletonSettings();
        dialog.OnTemplateManage();
        dialog.OnCalibrationManage();
        const std::pair<QObject*, const char*> children[] = {
            {dialog.m_pDlgSkeletonPara, "skeleton"},
            {dialog.m_pDlgCalibration, "calibration"},
            {dialog.m_pDlgTemplateSetting, "template setting"},
            {dialog.m_pDlgTemplateManage, "template manage"},
            {dialog.m_pDlgEdgePara, "edge"}};
        for (const auto& [child, name] : children) {
            ASSERT_NE(child, nullptr) << name;
            // QObject emits destroyed from its destructor, so the names are recorded in true order
            // while the dialog is being taken down. The list is declared outside the block to be
            // still there then, and name is copied by an init capture because it is a structured
            // binding.
            QObject::connect(child, &QObject::destroyed, [&order, name = name] { order.emplace_back(name); });
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"edge", "template manage", "template setting", "calibration",
                                               "skeleton"}));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "KRVParameters" / "PictureRecognitionPara.ini"));
    GetTopCameraHooks() = TopCameraHooks{};
    card.m_pDoc = nullptr;
}

TEST_F(DlgTopCameraTest, ChildDialogsAreMadeOnceAndNotWithoutTracer) {
    Simulation::Instance().SetNoTopCamera(true);
    {
        CDlgTopCamera dialog(card);  // no document: no tracer
        EXPECT_EQ(dialog.m_pImageTrace, nullptr);
        // The calibration and the template manager work with the tracer and are not made without
        // it; the edge, template and skeleton settings open all the same.
        dialog.OnCalibrationManage();
        dialog.OnTemplateManage();
        EXPECT_EQ(dialog.m_pDlgCalibration, nullptr);
        EXPECT_EQ(dialog.m_pDlgTemplateManage, nullptr);
        dialog.OnEdgeSettings();
        auto* edge = dialog.m_pDlgEdgePara;
        ASSERT_NE(edge, nullptr);
        dialog.OnEdgeSettings();
        EXPECT_EQ(dialog.m_pDlgEdgePara, edge);
        dialog.OnTemplateSettings();
        dialog.OnSkeletonSettings();
        EXPECT_NE(dialog.m_pDlgTemplateSetting, nullptr);
        EXPECT_NE(dialog.m_pDlgSkeletonPara, nullptr);
        // Without a calibration dialog the zone computation refuses.
        EXPECT_EQ(dialog.WM_TOPCAM_ZONE_CALIBRATE(), 0);
        EXPECT_TRUE(Saw("failed,1"));
        EXPECT_EQ(dialog.WM_TOPCAM_AUTO_CALIBRATE(), 0);
        // Every button on an empty picture: nothing breaks.
        dialog.OnAdjust();
        dialog.OnSaveImage();
        EXPECT_TRUE(dialog.m_matImage.empty());
    }
    CRuviRIDoc doc;
    card.m_pDoc = &doc;
    {
        CDlgTopCamera dialog(card);
        // Every button on an empty picture and without a camera.
        EXPECT_EQ(dialog.WM_TOPCAM_CALIB_PICTURE(), 1);
        EXPECT_TRUE(Saw("FAIL"));
        dialog.OnTakePicture();
        EXPECT_EQ(dialog.m_bPictureRequested, 0);
        dialog.OnStartVideo();
        dialog.OnStopVideo();
        // The box itself is valid, 100 by 100, so saving gets past the crop check that
        // SaveConfigRefusesAnEmptyCropBox exercises. With no picture it still succeeds and just
        // leaves out the jpg.
        dialog.m_staticPicture->m_rcRegion = CRect(0, 100, 100, 0);
        EXPECT_TRUE(dialog.SaveConfig("empty"));
        EXPECT_FALSE(std::filesystem::exists(m_folder / "Files" / "ProcessPara" / "empty" / "empty.jpg"));
        dialog.OnCalibrationManage();
        auto* first = dialog.m_pDlgCalibration;
        ASSERT_NE(first, nullptr);
        dialog.OnCalibrationManage();
        EXPECT_NE(dialog.m_pDlgCalibration, nullptr);

        // The zone computation through the calibration dialog's lists: a 2 x 2 grid.
        CDlgCameraCalibration& calibration = *dialog.m_pDlgCalibration;
        calibration.ClearFoundPoints();
        calibration.ClearGridDots();
        // Both lists hold one column after the other. In the second column the pixels run from y
        // 1010 to 190 while the table dots run from 0 to 100, so success is asked for although the
        // two lists do not run the same way.
        const double px[4][2] = {{100, 200}, {110, 1000}, {1100, 1010}, {1090, 190}};
        const double mm[4][2] = {{0, 0}, {0, 100}, {100, 0}, {100, 100}};
        for (int n = 0; n < 4; ++n) {
            calibration.m_vecFoundPoints.push_back(new CPoint3D(px[n][0], px[n][1], 0));
            calibration.m_vecGridDots.push_back(new CDot(mm[n][0], mm[n][1], 0));
        }
        calibration.m_nGridCols = calibration.m_nGridRows = 2;
        EXPECT_EQ(dialog.WM_TOPCAM_ZONE_CALIBRATE(), 1);
        EXPECT_TRUE(Saw("success!"));
        // A zone lies between neighbouring grid lines, so 2 by 2 points give (2 - 1) x (2 - 1) = 1
        // zone. Reading the grid back through a fresh object below shows that it was also stored.
        EXPECT_EQ(dialog.m_caliPara.m_zones.size(), 1u);
        EXPECT_NE(card.m_Para.m_dHomographyData_topCamera[0], 0.0);
        CCameraCalidGrid stored;
        stored.Load();
        EXPECT_EQ(stored.m_icount_x, 2);

        // A count mismatch names both counts.
        calibration.m_vecFoundPoints.push_back(new CPoint3D(1, 1, 0));
        EXPECT_EQ(dialog.WM_TOPCAM_ZONE_CALIBRATE(), 0);
        EXPECT_TRUE(Saw("failed,number is not matchingfind 1, input 0"));

        // The automatic search replaces the found points and leaves the extraction mode.
        const std::string picture = (m_folder / "Files" / "grid.jpg").string();
        cv::imwrite(picture, cv::Mat(400, 600, CV_8UC3, cv::Scalar(200, 200, 200)));
        calibration.m_staticGL->SetImagePath(CString(picture.c_str()));
        // A mode other than that of matching, so a switch left behind by the search would show.
        // The blank grey picture has no cross: the call still returns 1, and the point added
        // before is gone because the search replaces the list.
        dialog.m_recogPara.m_iExtractMode = 2;
        EXPECT_EQ(dialog.WM_TOPCAM_AUTO_CALIBRATE(), 1);
        EXPECT_EQ(dialog.m_recogPara.m_iExtractMode, 2);
        EXPECT_TRUE(calibration.m_vecFoundPoints.empty());
        EXPECT_FALSE(dialog.m_bBusy);
    }
    card.m_pDoc = nullptr;
}

TEST_F(DlgTopCameraTest, TakesPicturesThroughTheCameraEvents) {
    auto camera = TopCamera();
    // The hook is read while the dialog is built, so it has to be set before; the value 1 turns
    // the view by 90 degrees.
    GetDlgTopCameraHooks().cameraRotation = [] { return 1; };
    CDlgTopCamera dialog(card);
    ASSERT_TRUE(dialog.m_bCameraOpen);
    EXPECT_EQ(dialog.m_ctrlCamera->Engine().ViewRotation(), 90);
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1 && dialog.m_comboShutter->count() > 0; }));
    // The shutter entries come sorted; the chosen one sends its numeric value.
    for (int i = 1; i < dialog.m_comboShutter->count(); ++i)
        EXPECT_LE(
            QString::compare(dialog.m_comboShutter->itemText(i - 1), dialog.m_comboShutter->itemText(i)), 0);
    const auto choices = dialog.m_ctrlCamera->Engine().ShutterChoices();
    dialog.OnShutterChanged(0);
    const int code = dialog.m_comboShutter->itemData(0).toInt();
    EXPECT_TRUE(std::any_of(choices.begin(), choices.end(), [&](const auto& c) {
        return c.code == code && QString::fromStdString(c.text) == dialog.m_comboShutter->itemText(0);
    }));
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1987")->isEnabled());

    // A download without a request changes nothing.
    dialog.OnNamedEvent("DownloadComplete", QVariant());
    EXPECT_TRUE(dialog.m_matImage.empty());

    dialog.OnTakePicture();
    ASSERT_TRUE(WaitFor([&] { return !dialog.m_matImage.empty() && dialog.m_bPictureRequested == 0; }));
    // The still picture keeps its 6000 by 4000 pixels although the view is turned by 90 degrees.
    // After the download the live view comes back without being asked for.
    EXPECT_EQ(dialog.m_matImage.size(), cv::Size(6000, 4000));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Files" / "42470211.jpg"));
    EXPECT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));

    // A request while the live view is off waits until the camera reports it off again.
    dialog.OnStopVideo();
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 0; }));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1987")->isEnabled());
    dialog.m_matImage.release();
    // The flag is set by hand, so no picture is started here. What triggers it is the change of
    // the live view from on to off: while it stays off nothing happens, and the start followed by
    // the stop below then takes the picture.
    dialog.m_bPictureRequested = 1;
    Settle(200);
    EXPECT_EQ(dialog.m_bPictureRequested, 1);
    EXPECT_TRUE(dialog.m_matImage.empty());
    dialog.OnStartVideo();
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));
    dialog.m_ctrlCamera->StopLiveView();
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bPictureRequested == 0; }));
    EXPECT_FALSE(dialog.m_matImage.empty());

    // Saving under "x.png" writes "x.png.jpg".
    const std::string saved = (m_folder / "x.png").string();
    EXPECT_TRUE(dialog.SaveImageFile(saved));
    EXPECT_TRUE(std::filesystem::exists(saved + ".jpg"));
}

TEST_F(DlgTopCameraTest, CameraFaultsLeaveTheDialogUsable) {
    auto camera = TopCamera();
    CDlgTopCamera dialog(card);
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));

    // A refused picture.
    camera->AddFault(FaultRule(Fault::StillFails));
    dialog.OnTakePicture();
    ASSERT_TRUE(WaitFor([&] { return Saw("FAIL"); }));
    EXPECT_TRUE(Saw("fopen failed"));
    camera->ClearFaults();

    // A truncated download: an empty picture, the display left as it was.
    dialog.m_bPictureRequested = 0;
    dialog.OnStartVideo();
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));
    camera->AddFault(FaultRule(Fault::StillTruncated));
    // A small picture of 10 by 10 marks the display: were it redrawn from the download, its size
    // would change.
    dialog.m_staticPicture->m_matImage = cv::Mat(10, 10, CV_8UC3, cv::Scalar(1, 2, 3));
    dialog.OnTakePicture();
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bPictureRequested == 0; }));
    EXPECT_TRUE(dialog.m_matImage.empty());
    EXPECT_EQ(dialog.m_staticPicture->m_matImage.size(), cv::Size(10, 10));
    camera->ClearFaults();

    // A camera that never reports the download: the request stays pending, the dialog responds.
    ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));
    camera->AddFault(FaultRule(Fault::StillNeverCompletes));
    dialog.OnTakePicture();
    Settle(500);
    // No limit ends this request within the half second waited; the mode buttons must still answer
    // while it is pending.
    EXPECT_EQ(dialog.m_bPictureRequested, 1);
    dialog.m_iMode = 1;
    dialog.EnableModeButtons();
    EXPECT_TRUE(Enabled(dialog, "1911"));
}

TEST_F(DlgTopCameraTest, SaveConfigRefusesAnEmptyCropBox) {
    Simulation::Instance().SetNoTopCamera(true);
    CDlgTopCamera dialog(card);
    dialog.m_matImage = cv::Mat(4000, 6000, CV_8UC3, cv::Scalar(5, 6, 7));
    // Left and right are both 100, so the box has no width. The refusal has to come before
    // anything is written, hence the check that the folder is absent.
    dialog.m_staticPicture->m_rcRegion = CRect(100, 500, 100, 200);
    EXPECT_FALSE(dialog.SaveConfig("set1"));
    EXPECT_STRNE(GetLangText(2620).GetString(), "");
    EXPECT_TRUE(Saw(GetLangText(2620).GetString()));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Files" / "ProcessPara" / "set1"));
    EXPECT_FALSE(dialog.SaveConfig("N/A"));
    // Left 100, right 1100, top 1100, bottom 100: a box of 1000 by 1000 pixels, which is stored as
    // a thumbnail of 512 by 512.
    dialog.m_staticPicture->m_rcRegion = CRect(100, 1100, 1100, 100);
    ASSERT_TRUE(dialog.SaveConfig("set1"));
    const cv::Mat thumbnail = cv::imread((m_folder / "Files" / "ProcessPara" / "set1" / "set1.jpg").string());
    EXPECT_EQ(thumbnail.rows, 512);
    EXPECT_EQ(thumbnail.cols, 512);
}

TEST_F(DlgTopCameraTest, AdjustShowsTheTableAreaAndADamagedCalibrationFileMapsNothing) {
    Simulation::Instance().SetNoTopCamera(true);
    // Three columns announced, one zone block given.
    std::ofstream(m_folder / "KRVParameters" / "CaliPara.cal")
        << "FILESTART\nm_dstart_x:0\nm_dstart_y:0\nm_dsize_x:100\nm_dsize_y:100\nm_icount_x:3\nm_icount_y:3\n"
           "CALIDZONEBEGIN\nCALIDZONEEND\nFILEEND\n";
    // With the identity matrix one picture pixel equals one table unit, so the size of the shown
    // area follows directly from the table size.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(identity), std::end(identity), card.m_Para.m_dHomographyData_topCamera);
    card.m_Para.m_dTableSizeX = 2460;
    card.m_Para.m_dTableSizeY = 1550;
    CDlgTopCamera dialog(card);
    CPoint3D out;
    // The file must be written before the dialog, which loads it on construction. It announces 3
    // by 3 points but holds a single empty block, so the mapping must report false instead of
    // reading zones that are not there.
    EXPECT_FALSE(PixelToMachine(dialog.m_caliPara, out, 50, 50));

    dialog.m_matImage = cv::Mat(4000, 6000, CV_8UC3, cv::Scalar(9, 8, 7));
    dialog.OnAdjust();
    EXPECT_EQ(dialog.m_staticPicture->m_matImage.size(), cv::Size(2500, 1600));
    EXPECT_EQ(dialog.m_matImage.size(), cv::Size(6000, 4000));
    // A table of 9000 is wider than the picture, so the shown width stops at the picture's 6000;
    // the height still follows the table and stays 1600. The second call can start from the full
    // picture because the first one left it untouched.
    card.m_Para.m_dTableSizeX = 9000;
    dialog.OnAdjust();
    EXPECT_EQ(dialog.m_staticPicture->m_matImage.size(), cv::Size(6000, 1600));
}

// The calibration road through the dialog: a picture of the printed grid, the automatic search
// of its crosses, the zone computation, and the mapping checked against the camera's truth.
TEST_F(DlgTopCameraTest, CalibratesTheZonesFromAPhotographedGrid) {
    auto camera = TopCamera();
    CRuviRIDoc doc;
    card.m_pDoc = &doc;
    {
        CDlgTopCamera dialog(card);
        ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));
        const cv::Ptr<ruviri::camsim::PixelMap> truth = DeviceConfig::TopCamera().top.View({6000, 4000});
        // The cross is printed where a whole pixel falls on the table: the position is rounded
        // first and mapped back with ToTable. A template centred between pixels would shift the
        // found points by up to half a pixel, which the final limit of 0.05 mm could show.
        const cv::Point2d templatePixel(std::round(truth->ToPixel({1000, 550}).x),
                                        std::round(truth->ToPixel({1000, 550}).y));
        Scene single;
        single.tableColor = {235, 235, 235};
        single.AddMark(MarkShape::Cross, truth->ToTable(templatePixel), 40, {20, 20, 20}, -1, false, 4);
        Simulation::Instance().SetScene(single);
        dialog.OnTakePicture();
        ASSERT_TRUE(WaitFor([&] { return !dialog.m_matImage.empty() && dialog.m_bPictureRequested == 0; }));
        // The template is cut from the picture of the single cross, so this must happen before the
        // grid picture replaces it.
        vision_test::StoreCrossTemplate(dialog.m_matImage, templatePixel, 110);
        TopCamera();  // the grid scene again
        dialog.m_recogPara.m_iTemplateCount = 1;
        dialog.m_recogPara.m_strTemplateName.RemoveAll();
        dialog.m_recogPara.m_strTemplateName.Add("gridcross");
        dialog.m_recogPara.m_iTemplate_min_score = 60;
        dialog.m_recogPara.m_iTemplate_max_overlap = 30;
        dialog.m_recogPara.m_iTemplate_Start_angle = -10;
        dialog.m_recogPara.m_iTemplate_End_angle = 20;

        dialog.OnCalibrationManage();
        ASSERT_NE(dialog.m_pDlgCalibration, nullptr);
        CDlgCameraCalibration& calibration = *dialog.m_pDlgCalibration;
        ASSERT_EQ(dialog.WM_TOPCAM_CALIB_PICTURE(), 1);
        ASSERT_TRUE(WaitFor([&] { return dialog.m_bLiveView == 1; }));
        EXPECT_TRUE(std::filesystem::exists(m_folder / "Files" / "11111.jpg"));
        ASSERT_EQ(dialog.WM_TOPCAM_AUTO_CALIBRATE(), 1);
        // The search must find the whole grid, 5 times 4 crosses. The dots set below are their
        // table positions, column by column, from (800, 450) to (1200, 750).
        ASSERT_EQ(calibration.m_vecFoundPoints.size(), 20u);
        calibration.ClearGridDots();
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 4; ++r)
                calibration.m_vecGridDots.push_back(new CDot(800.0 + 100 * c, 450.0 + 100 * r, 0));
        calibration.m_nGridCols = 5;
        calibration.m_nGridRows = 4;
        ASSERT_EQ(dialog.WM_TOPCAM_ZONE_CALIBRATE(), 1);
        EXPECT_TRUE(Saw("success!"));

        double worst = 0;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 4; ++r) {
                const cv::Point2d mm(800.0 + 100 * c, 450.0 + 100 * r);
                const cv::Point2d px = truth->ToPixel(mm);
                CPoint3D out;
                // The mapping takes y from the bottom, so the map's row is subtracted from 4000.
                // The largest of the twenty errors is kept and judged once after the loop, so the
                // printed figure covers the whole grid.
                ASSERT_TRUE(PixelToMachine(dialog.m_caliPara, out, px.x, 4000 - px.y));
                worst = std::max(worst, std::hypot(out.m_dX - mm.x, out.m_dY - mm.y));
            }
        std::printf("largest mark error through the search: %.3f mm\n", worst);
        EXPECT_LT(worst, 0.05);
    }
    card.m_pDoc = nullptr;
}
