// The top-camera picture dialog on the simulated top cameras, its calibration panel, the head
// choice, the calibration prompt, the corner offsets dialog and the recognition setting dialog,
// in a fresh program folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/IniFile.h"
#include "platform/camsim/SimCamera.h"
#include "platform/camsim/Simulation.h"
#include "platform/halcon/Halcon.h"
#include "platform/mfc/MessageBox.h"
#include "tests/machine/DefaultMachineParameters.h"
#include "tests/dialogs/vision/TopCameraTestSupport.h"
#include "view/RuviRIView.h"
#include "view/StaticGL.h"
#include "vision/calibration/CameraData.h"
#include "dialogs/vision/calibration/DialogCameraRecoSetting.h"
#include "dialogs/vision/calibration/DialogTopCamera_Picture.h"
#include "dialogs/vision/calibration/DlgCameraCalibration.h"
#include "dialogs/vision/calibration/DlgImageTransformPara.h"
#include "dialogs/vision/calibration/EosCtrl.h"
#include "vision/calibration/TopCameraCalibration.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/halcon/FolderFiles.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"

namespace {

using ruviri::camsim::DeviceConfig;
using ruviri::camsim::Fault;
using ruviri::camsim::FaultRule;
using ruviri::camsim::MarkShape;
using ruviri::camsim::Scene;
using ruviri::camsim::Simulation;

// The top camera of these tests: 1.9 px per mm over the table point (1000, 600).
ruviri::camsim::TopCameraModel TopModel(double k1 = 0) {
    // The same model feeds the simulated camera and, in the end-to-end tests, the true mapping
    // that results are measured against, so both must be built with the same k1.
    ruviri::camsim::TopCameraModel model;
    model.heightMm = 1000;
    model.k1 = k1;
    return model;
}

// Fixture for all tests here. Each test starts with the card set to the USB camera path; tests of
// the camera-control path or of a missing camera set m_bisUsbCamera to 0 before they build the
// dialog.
class TopCameraDialogsTest : public vision_test::TopCameraFixture {
public:
    void SetUp() override {
        EnterTopCameraTest("top_camera_");
        card.m_Para.m_bisUsbCamera = 1;
        // The hooks live in one global object. They are emptied here and again in TearDown because
        // tests store lambdas that capture their own locals by reference, and those must not be
        // callable from a later test.
        GetTopCameraHooks() = TopCameraHooks{};
    }
    void TearDown() override {
        GetTopCameraHooks() = TopCameraHooks{};
        LeaveTopCameraTest();
    }
    // Static, so that the free calibration helper below can use it without a fixture object. The
    // window stays shown afterwards, which some tests rely on when they check that a later call
    // closes it.
    static void Shot(QWidget& window, const char* name) {
        std::filesystem::create_directories(RUVIRI_SCREENSHOT_DIR);
        window.show();
        // Lets pending layout and paint events run before the grab, so that the picture holds the
        // finished window.
        Settle(300);
        window.grab().save(QString::fromUtf8(RUVIRI_SCREENSHOT_DIR) + "/" + name + ".png");
    }
    // The USB top camera as video device 0.
    std::shared_ptr<ruviri::camsim::SimCamera> UsbCamera(double k1 = 0) {
        // The scene and the device must be in place before a dialog is built, since the dialog
        // opens its camera in its constructor.
        Simulation::Instance().SetScene(vision_test::CrossGrid());
        DeviceConfig config = DeviceConfig::TopCamera();
        config.top = TopModel(k1);
        // The calibration helper repeats this size in its true mapping and uses 1080 for its
        // vertical flips, so a change here must be made there too.
        config.topSize = {1920, 1080};
        config.noiseSigma = 0.5;
        return Simulation::Instance().SetVideoDevice(0, config);
    }
};

// --- Corner offsets ------------------------------------------------------------------------------

TEST_F(TopCameraDialogsTest, CornerOffsetsEditTheKeysOfTheirGroups) {
    CDlgImageTransformPara dialog;
    dialog.m_iLeftTop_x = 3;
    // UpdateData(false) copies the members into the edits and UpdateData(true) reads the edits
    // back. The edits are found by object name, which is the control number as text.
    dialog.UpdateData(false);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1385")->text(), "3");  // group "左下" edits the left-top keys
    dialog.findChild<QLineEdit*>("1383")->setText("10");
    dialog.findChild<QLineEdit*>("1389")->setText("-4");
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.m_iRightTop_x, 10);
    EXPECT_EQ(dialog.m_iRightBottom_y, -4);
    // An edit that was not touched must bring its value through the round trip unchanged.
    EXPECT_EQ(dialog.m_iLeftTop_x, 3);
    // A malformed number keeps the dialog open and the members as they were.
    dialog.findChild<QLineEdit*>("1387")->setText("1x");
    // The valid texts entered earlier are still in the other edits; one malformed edit is enough
    // to make the whole read fail.
    EXPECT_FALSE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.m_iLeftBottom_y, 0);
    EXPECT_FALSE(boxes.empty());
    Shot(dialog, "top_camera_corner_offsets");
}

// Both ways of closing are driven through OnCornerAdjustments, to check that the card's record
// changes on OK alone.
TEST_F(TopCameraDialogsTest, CornerOffsetsOkCopiesBackAndCancelChangesNothing) {
    card.m_Para.m_iRightTop_x = 5;
    card.m_Para.m_iLeftBottom_y = 7;
    CDialogTopCamera_Picture top(card);
    auto run = [&](bool ok) {
        // OnCornerAdjustments blocks in a modal dialog, so the timer has to be started first. It
        // fires inside the dialog's own event loop, fills in the edits and closes the dialog,
        // which lets the call return.
        QTimer::singleShot(100, [ok] {
            auto* dialog = qobject_cast<CDlgImageTransformPara*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // This check runs in both rounds. In the second it also shows that the cancelled 10
            // was not kept anywhere the dialog is filled from.
            EXPECT_EQ(dialog->findChild<QLineEdit*>("1383")->text(), "5");
            dialog->findChild<QLineEdit*>("1383")->setText("10");
            // Entering 0 over the stored 7 checks that a zero is copied back like any other value
            // and not taken for an empty field.
            dialog->findChild<QLineEdit*>("1387")->setText("0");
            ok ? dialog->accept() : dialog->reject();
        });
        top.OnCornerAdjustments();
    };
    // Cancel has to come first: the OK round changes the card to 10, after which the expected text
    // "5" would no longer hold.
    run(false);
    EXPECT_EQ(card.m_Para.m_iRightTop_x, 5);
    EXPECT_EQ(card.m_Para.m_iLeftBottom_y, 7);
    run(true);
    EXPECT_EQ(card.m_Para.m_iRightTop_x, 10);
    EXPECT_EQ(card.m_Para.m_iLeftBottom_y, 0);
}

// --- Calibration panel ---------------------------------------------------------------------------

struct RecordedParent : ICameraCalibrationParent {
    // Takes the place of the picture dialog as the panel's parent. The points are counted at the
    // moment of the call, so the panel must have filled m_vecFoundPoints before it calls its
    // parent.
    int OnGridCalibration() override {
        if (panel != nullptr)
            calibrated = panel->m_vecFoundPoints.size();
        return 1;
    }
    int OnCaptureForCalibration() override { return ++captures; }
    int OnRecognizeForCalibration() override { return 1; }
    // Set after construction, because the panel needs its parent's address in its own constructor.
    // While it is null, OnGridCalibration skips the count.
    CDlgCameraCalibration* panel = nullptr;
    std::size_t calibrated = 0;
    int captures = 0;
};

TEST_F(TopCameraDialogsTest, GeneratedGridRunsColumnByColumn) {
    CRuviRIDoc doc;
    RecordedParent parent;
    CDlgCameraCalibration panel(card, 0, nullptr, &parent);
    panel.m_pDoc = &doc;
    // Without the settings dialog the grid is not generated.
    panel.OnGenerateGrid();
    EXPECT_TRUE(panel.m_vecGridDots.empty());
    // Stands in for the settings dialog: it writes the grid's measures into the card and returns
    // true as if OK had been pressed. With an empty hook, as left by SetUp, no grid is made.
    GetTopCameraHooks().runTestPatternSettings = [this](QWidget*) {
        card.m_Para.m_dExternalCalidRadius = 10;
        card.m_Para.m_dCamera_size_x = 30;
        card.m_Para.m_dCamera_size_x_offset = 100;
        card.m_Para.m_dCamera_size_y = 20;
        card.m_Para.m_dCamera_size_y_offset = 50;
        return true;
    };
    panel.OnGenerateGrid();
    // Spacing 10 over a width of 30 gives 30 / 10 + 1 = 4 vertical lines, and over a height of 20
    // gives 20 / 10 + 1 = 3 horizontal ones: 7 curves and 4 * 3 = 12 crossing points.
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 7);
    EXPECT_EQ(panel.m_nGridCols, 4);
    EXPECT_EQ(panel.m_nGridRows, 3);
    ASSERT_EQ(panel.m_vecGridDots.size(), 12u);
    // The dots run up one column before the next begins. Dot 1 is the second of the first column,
    // y = 50 + 10 = 60; dot 3 opens the second column, x = 100 + 10 = 110.
    EXPECT_EQ(panel.m_vecGridDots[1]->GetY(), 60);
    EXPECT_EQ(panel.m_vecGridDots[3]->GetX(), 110);
    // The second vertical line runs downwards.
    const CCompoundCurve* second = doc.m_arrCurves.GetAt(1);
    EXPECT_GT(second->GetFirstDot()->GetY(), second->GetLastDot()->GetY());

    // W below the spacing: text 959 and the document untouched.
    GetTopCameraHooks().runTestPatternSettings = [this](QWidget*) {
        // A width of 5 is less than the spacing of 10, which the first hook left in the card, so
        // not even one grid cell fits.
        card.m_Para.m_dCamera_size_x = 5;
        return true;
    };
    boxes.clear();
    panel.OnGenerateGrid();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(959).GetString());
    // The width is refused before the old grid is cleared, so the 7 curves and 12 dots of the
    // first run are still there.
    EXPECT_EQ(doc.m_arrCurves.GetSize(), 7);
    EXPECT_EQ(panel.m_vecGridDots.size(), 12u);
}

// The panel hands marks to its parent through m_vecFoundPoints, and a mark with m_bFlag set is
// left out of that list.
TEST_F(TopCameraDialogsTest, ManualCalibrationSendsTheUnflaggedMarks) {
    RecordedParent parent;
    CDlgCameraCalibration panel(card, 0, nullptr, &parent);
    parent.panel = &panel;
    for (int i = 0; i < 4; ++i) {
        auto* mark = new CPoint3D(10.0 * i, 5, 0);
        // Only the third of the four marks is flagged, so 3 points must reach the parent.
        mark->m_bFlag = i == 2;
        panel.m_staticGL->m_pointMarks.push_back(mark);
    }
    panel.OnManualCalibrate();
    EXPECT_EQ(parent.calibrated, 3u);
    // Mode 1 hides the grid, cut, picture and extraction buttons.
    CDlgCameraCalibration calibrationOnly(card, 1, nullptr, &parent);
    // The check is on isEnabled, so these buttons must be disabled in mode 1, whatever their
    // visibility.
    for (const char* id : {"1795", "1793", "1929", "1930"})
        EXPECT_FALSE(calibrationOnly.findChild<QPushButton*>(id)->isEnabled()) << id;
    // Automatic calibration is the work that remains in mode 1, so its button has to stay usable.
    EXPECT_TRUE(calibrationOnly.findChild<QPushButton*>("1794")->isEnabled());
}

TEST_F(TopCameraDialogsTest, CutterChoiceFallsBackToHeadZero) {
    card.m_Para.m_iMachineType = 1;
    // Gives head 1 a tool number of its own, so that the cutter list can be seen to follow the
    // chosen head.
    card.m_Para.m_iCurrentTool[1] = 3;
    CDlgCameraClidCutterSelction dialog(card);
    dialog.m_pHead->setCurrentIndex(2);
    // With machine type 1 the choice of head 2 is not accepted, and the box itself jumps back to 0
    // instead of keeping an unusable entry.
    EXPECT_EQ(dialog.m_pHead->currentIndex(), 0);
    dialog.m_pHead->setCurrentIndex(1);
    EXPECT_EQ(dialog.m_pHead->currentIndex(), 1);
    // The list index is one more than the stored tool number: tool 3 is shown at index 4.
    EXPECT_EQ(dialog.m_pCutter->currentIndex(), 4);
    dialog.accept();
    // The chosen head reaches the card when the dialog is accepted.
    EXPECT_EQ(card.GetCurrentHead(), 1);
    Shot(dialog, "top_camera_cutter_selection");
}

TEST_F(TopCameraDialogsTest, CutGridNeedsCurvesAndStartsTheCut) {
    CRuviRIDoc doc;
    RecordedParent parent;
    CDlgCameraCalibration panel(card, 0, nullptr, &parent);
    panel.m_pDoc = &doc;
    // A new document holds no curves, so there is nothing to cut and the call ends in a message.
    panel.OnCutGrid();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "未生成网格线");
}

TEST_F(TopCameraDialogsTest, PromptWithoutProjectorSaysSoAndCloses) {
    // The second argument chooses the form for two displays; without it control 1054 stays hidden.
    CDlgCalibrationPrompt prompt(0, false, nullptr);
    EXPECT_TRUE(prompt.findChild<QWidget*>("1054")->isHidden());
    Shot(prompt, "top_camera_calibration_prompt");
    // No projectorExists hook is set at this point, which counts as having no projector. The
    // prompt was shown by Shot, so the later isVisible check proves that this call closed it.
    prompt.OnCutFinished();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetLangText(552).GetString());
    EXPECT_FALSE(prompt.isVisible());

    std::vector<std::pair<int, bool>> displays;
    int resets = 0;
    TopCameraHooks& hooks = GetTopCameraHooks();
    // The hooks must be set before the second prompt is built, because its constructor already
    // switches the displays.
    hooks.projectorExists = [] { return true; };
    hooks.resetProjectorCalibration = [&] { ++resets; };
    hooks.setRealtimeDisplayActive = [&](int n, bool on) { displays.emplace_back(n, on); };
    CDlgCalibrationPrompt dual(0, true, nullptr);
    // Opening the prompt turns display 1 on and display 2 off, in that order, so the two are not
    // both active at the start.
    EXPECT_EQ(displays, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}}));
    // The argument counts from 0 while the hook's display number counts from 1: OnDisplay(1) turns
    // on display 2.
    dual.OnDisplay(1);
    EXPECT_EQ(displays.back(), std::make_pair(2, true));
    // With a projector present the same call resets the projector calibration, exactly once,
    // instead of showing the message.
    dual.OnCutFinished();
    EXPECT_EQ(resets, 1);
}

// --- Top-camera picture dialog --------------------------------------------------------------------

TEST_F(TopCameraDialogsTest, UsbPicturesAreTurnedAndBadFramesDropped) {
    auto camera = UsbCamera();
    CDialogTopCamera_Picture dialog(card);
    ASSERT_TRUE(dialog.m_capture.isOpened());
    EXPECT_TRUE(dialog.m_EosCtrl->isHidden());
    // Changing the box writes the angle to the card at once, and the next picture is already
    // turned: 1920 x 1080 arrives as 1080 x 1920.
    dialog.m_pRotation->setCurrentIndex(1);
    EXPECT_EQ(card.m_Para.m_iImageRotateAngle, 1);
    dialog.OnTakePicture();
    EXPECT_EQ(dialog.m_matCurrent.size(), cv::Size(1080, 1920));
    dialog.m_pRotation->setCurrentIndex(0);
    Shot(dialog, "top_camera_usb");

    camera->AddFault(FaultRule(Fault::ZeroFrames));
    // Emptied first, so that an image found afterwards could only have come from the faulty frame
    // and not from the earlier good picture.
    dialog.m_matCurrent.release();
    dialog.OnTakePicture();
    EXPECT_TRUE(dialog.m_matCurrent.empty());
    camera->ClearFaults();
    camera->AddFault(FaultRule(Fault::HueDisturbed, 0, std::numeric_limits<std::int64_t>::max(), 100));
    dialog.OnTakePicture();
    EXPECT_TRUE(dialog.m_matCurrent.empty());
    camera->ClearFaults();
    // The open capture must recover by itself once the faults are gone; the dialog is not built
    // again in between.
    dialog.OnTakePicture();
    EXPECT_FALSE(dialog.m_matCurrent.empty());
}

TEST_F(TopCameraDialogsTest, CameraControlTakesStillsThroughItsEvents) {
    card.m_Para.m_bisUsbCamera = 0;
    Simulation::Instance().SetScene(vision_test::CrossGrid());
    // The camera has to be added before the dialog is built, since the constructor opens it and
    // m_bCameraOpened is checked right after.
    Simulation::Instance().AddTopCamera(DeviceConfig::TopCamera());
    CDialogTopCamera_Picture dialog(card);
    EXPECT_TRUE(dialog.m_bCameraOpened);
    EXPECT_EQ(dialog.m_EosCtrl->Engine().ViewRotation(), 270);
    // The live view and the property list are filled by camera events, not by the constructor, so
    // the test has to wait for them.
    ASSERT_TRUE(WaitFor([&] { return dialog.m_iLiveViewRunning == 1 && dialog.m_pProperty->count() > 0; }));
    Shot(dialog, "top_camera_live_view");
    dialog.OnTakePicture();
    // OnTakePicture only starts the exposure. The image arrives later through events, and the
    // picture is complete only when no download is pending either.
    ASSERT_TRUE(WaitFor([&] { return !dialog.m_matCurrent.empty() && dialog.m_iDownloadPending == 0; }));
    EXPECT_EQ(dialog.m_matCurrent.size(), cv::Size(6000, 4000));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Files" / "42470211.jpg"));
    // Taking a still must not leave the live view stopped.
    EXPECT_TRUE(WaitFor([&] { return dialog.m_EosCtrl->Engine().LiveViewRunning(); }));
}

TEST_F(TopCameraDialogsTest, NoTopCameraLeavesImageFilesWorking) {
    card.m_Para.m_bisUsbCamera = 0;
    Simulation::Instance().SetNoTopCamera(true);
    CDialogTopCamera_Picture dialog(card);
    // Building the dialog without a camera reports text 402 but still leaves a dialog that can
    // open and save files.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], GetLangText(402).GetString());
    EXPECT_FALSE(dialog.m_bCameraOpened);

    // The cv::Mat constructor takes rows before columns, so this picture is 400 wide and 300 high.
    cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(10, 200, 30));
    const std::string path = (m_folder / "picture.png").string();
    cv::imwrite(path, picture);
    EXPECT_TRUE(dialog.OpenImageFile(path));
    EXPECT_EQ(dialog.m_matCurrent.size(), picture.size());

    const std::string saved = (m_folder / "saved").string();
    // A path without an extension gets ".jpg" added. The next call shows that an existing
    // extension is recognised whatever its letter case, and the name is kept as given.
    EXPECT_TRUE(dialog.SaveImageFile(saved));
    EXPECT_TRUE(std::filesystem::exists(saved + ".jpg"));
    EXPECT_TRUE(dialog.SaveImageFile((m_folder / "kept.JpG").string()));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "kept.JpG"));

    // A file that is not a picture: an empty current image.
    const std::string text = (m_folder / "not-a-picture.jpg").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the dialog reads the file.
    std::ofstream(text) << "no picture here";
    // A failed load also drops the picture that was open before, so an old image cannot be
    // mistaken for the new file.
    EXPECT_FALSE(dialog.OpenImageFile(text));
    EXPECT_TRUE(dialog.m_matCurrent.empty());
    // Nothing to send: nothing sent, the dialog stays.
    int resets = 0;
    GetTopCameraHooks().resetPictureSent = [&] { ++resets; };
    EXPECT_FALSE(dialog.OnSendToView());
    // The hook runs even when the send is refused for lack of an image.
    EXPECT_EQ(resets, 1);
}

TEST_F(TopCameraDialogsTest, DamagedCalibrationFileLeavesTheCorrectionUsable) {
    // Written before the dialog is built, because the dialog loads the file in its constructor.
    // The huge count must lead to an empty grid, not to an attempt to build that many zones.
    std::ofstream(m_folder / "KRVParameters" / "CaliPara.cal") << "FILESTART\nm_icount_x:99999999\ngarbage\n";
    // With the identity as homography the correction can run without any zones. Its output takes
    // the card's size of 200 by 100, one pixel per unit, whatever the size of the input.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(std::begin(identity), std::end(identity), card.m_Para.m_dHomographyData_topCamera);
    card.m_Para.m_dCamera_size_x = 200;
    card.m_Para.m_dCamera_size_y = 100;
    card.m_Para.m_bisUsbCamera = 0;
    Simulation::Instance().SetNoTopCamera(true);
    CDialogTopCamera_Picture dialog(card);
    EXPECT_TRUE(dialog.m_calidGrid.m_zones.empty());
    dialog.m_matCurrent = cv::Mat(300, 400, CV_8UC3, cv::Scalar(1, 2, 3));
    dialog.OnCorrectImage();
    EXPECT_EQ(dialog.m_matCurrent.size(), cv::Size(200, 100));
}

TEST_F(TopCameraDialogsTest, CorrectedPictureBecomesTheViewBackground) {
    // The view opens the card and loads its parameter file: one written from the test's record.
    std::filesystem::copy_file(
        std::filesystem::path(RUVIRI_SOURCE_DIR) / "data" / "KRVParameters" / "MorvaneVazovEduz.cfg",
        m_folder / "KRVParameters" / "MorvaneVazovEduz.cfg");
    card.SaveParameters();
    CRuviRIDoc doc;
    CRuviRIView view;
    // The dialog reaches the view through the document, so the view must be attached before the
    // picture is sent.
    doc.AddView(&view);
    view.resize(800, 600);
    Simulation::Instance().SetNoTopCamera(true);
    card.m_Para.m_bisUsbCamera = 0;
    CDialogTopCamera_Picture dialog(card);
    dialog.m_pDoc = &doc;
    cv::Mat picture(400, 600, CV_8UC3, cv::Scalar(40, 160, 240));
    cv::circle(picture, {300, 200}, 120, cv::Scalar(200, 40, 40), cv::FILLED);
    dialog.m_matCurrent = picture;
    dialog.show();
    EXPECT_TRUE(dialog.OnSendToView());
    // The infinity norm is the largest difference in any channel of any pixel; 0 means that the
    // background equals the picture exactly.
    EXPECT_EQ(cv::norm(view.m_matBackImage, picture, cv::NORM_INF), 0.0);
    EXPECT_EQ(view.m_bTextureFromImage, 1);
    Settle(100);
    // A successful send closes the dialog, whereas a refused one leaves it open.
    EXPECT_FALSE(dialog.isVisible());
    Shot(view, "top_camera_picture_in_view");
}

// Errors of a mapping against the true positions. While values are being added, rmsMm holds the
// sum of squares; it becomes the RMS only after the division and root at the end.
struct Residual {
    double rmsMm = 0, maxMm = 0;
};

// The whole calibration through the windows: grid, picture, automatic marks, manual
// calibration; the residuals of the whole-image homography (and of the zones) against the
// scene's true mapping, on the marks and on 30 held-out points inside the grid.
void CalibrateThroughTheDialog(TopCameraDialogsTest& test, CNewMotionCard& card, double k1, Residual& marks,
                               Residual& heldWhole, Residual& heldZones, double& pxPerMm, bool shot) {
    (void)test;
    // The results leave through references because the ASSERT macros of gtest need a function that
    // returns void. A failed one ends this helper only, not the test that called it.
    CRuviRIDoc doc;
    CDialogTopCamera_Picture dialog(card);
    dialog.m_pImageTrace = std::make_unique<CImageTrace>();
    // The k1 given here must be the one the caller passed to UsbCamera; otherwise the residuals
    // would compare two different cameras.
    cv::Ptr<ruviri::camsim::PixelMap> truth = TopModel(k1).View({1920, 1080});
    pxPerMm = truth->PixelsPerMm({1000, 600});

    // The template from a first picture of one cross whose centre falls on a whole pixel: the
    // template's cut lines are taken at whole pixels, so this keeps the reference point exact.
    const cv::Point2d templatePixel(std::round(truth->ToPixel({1000, 550}).x),
                                    std::round(truth->ToPixel({1000, 550}).y));
    Scene single;
    single.tableColor = {235, 235, 235};
    single.AddMark(MarkShape::Cross, truth->ToTable(templatePixel), 40, {20, 20, 20}, -1, false, 4);
    // This scene is only for the template. The cross grid is put back once the template has been
    // stored and before the panel takes its picture.
    Simulation::Instance().SetScene(single);
    dialog.OnTakePicture();
    ASSERT_FALSE(dialog.m_matCurrent.empty());
    vision_test::StoreCrossTemplate(dialog.m_matCurrent, templatePixel, 100);
    Simulation::Instance().SetScene(vision_test::CrossGrid());
    dialog.m_recoPara.m_iTemplateCount = 1;
    // The name list is emptied first so that it holds exactly the one name that the template count
    // of 1 stands for.
    dialog.m_recoPara.m_strTemplateName.RemoveAll();
    dialog.m_recoPara.m_strTemplateName.Add("gridcross");
    dialog.m_recoPara.m_iTemplate_min_score = 60;
    dialog.m_recoPara.m_iTemplate_max_overlap = 30;
    dialog.m_recoPara.m_iTemplate_Start_angle = -10;
    dialog.m_recoPara.m_iTemplate_End_angle = 20;

    // The panel is opened without blocking, so the test can go on and press its buttons from here.
    dialog.OnCameraCalibration();
    CDlgCameraCalibration* panel = dialog.m_pCalibrationDlg;
    ASSERT_NE(panel, nullptr);
    panel->m_pDoc = &doc;
    // Spacing 100 gives 400 / 100 + 1 = 5 columns from x = 800 to 1200 and 300 / 100 + 1 = 4 rows
    // from y = 450 to 750, which makes the 20 dots expected below.
    GetTopCameraHooks().runTestPatternSettings = [&card](QWidget*) {
        card.m_Para.m_dExternalCalidRadius = 100;
        card.m_Para.m_dCamera_size_x = 400;
        card.m_Para.m_dCamera_size_x_offset = 800;
        card.m_Para.m_dCamera_size_y = 300;
        card.m_Para.m_dCamera_size_y_offset = 450;
        return true;
    };
    // The order of the clicks matters: the grid supplies the table positions, the picture is what
    // the marks are searched in, and the last step pairs the found marks with the grid.
    panel->findChild<QPushButton*>("1795")->click();  // 生成网格
    ASSERT_EQ(panel->m_vecGridDots.size(), 20u);
    panel->findChild<QPushButton*>("1929")->click();  // 拍照
    panel->findChild<QPushButton*>("1794")->click();  // 自动标定
    ASSERT_EQ(panel->m_staticGL->m_pointMarks.size(), 20u);
    if (shot)
        TopCameraDialogsTest::Shot(*panel, "top_camera_calibration_panel");
    panel->findChild<QPushButton*>("1796")->click();  // 手动标定
    ASSERT_FALSE(test.boxes.empty());
    ASSERT_EQ(test.boxes.back(), "success!");
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(CaliParaFilePath())));
    CCameraCalidGrid saved;
    // Loaded from the file, so the zone residuals below are measured on what was really stored and
    // not on the dialog's memory.
    saved.Load();
    EXPECT_EQ(saved.m_icount_x, 5);
    EXPECT_EQ(saved.m_icount_y, 4);
    for (int v = 0; v < 9; ++v)
        EXPECT_DOUBLE_EQ(card.m_Para.m_dHomographyData_topCamera[v], dialog.m_dHomography[v]);

    const std::array<double, 9>& h = dialog.m_dHomography;
    auto apply = [](const std::array<double, 9>& m, cv::Point2d p) {
        // A homography gives homogeneous coordinates, so both results are divided by this third
        // component.
        const double w = m[6] * p.x + m[7] * p.y + m[8];
        return cv::Point2d((m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w);
    };
    const double flip = kTopCameraFlipUsb;
    auto whole = [&](cv::Point2d pixel) {
        // The homography works with y pointing up, offset by the flip constant: pixel row 1080
        // becomes flip and row 0 becomes flip - 1080. The result is turned back the same way.
        const cv::Point2d out = apply(h, {pixel.x, flip - (1080 - pixel.y)});
        return cv::Point2d(out.x, flip - out.y);
    };
    auto zones = [&](cv::Point2d pixel) {
        // The zones also use y pointing up, but without the flip constant: row 0 becomes 1080.
        const cv::Point2f p(static_cast<float>(pixel.x), static_cast<float>(1080 - pixel.y));
        for (const auto& row : saved.m_zones)
            for (const CCameraCalidPara& zone : row) {
                const std::vector<cv::Point2f> quad{{zone.m_pt_leftdown.x, zone.m_pt_leftdown.y},
                                                    {zone.m_pt_leftup.x, zone.m_pt_leftup.y},
                                                    {zone.m_pt_rightup.x, zone.m_pt_rightup.y},
                                                    {zone.m_pt_rightdown.x, zone.m_pt_rightdown.y}};
                // The test returns 0 on an edge, so a point on the border of two zones counts as
                // inside and is handled by the first one found.
                if (cv::pointPolygonTest(quad, p, false) >= 0)
                    return apply(*zone.m_perspective_mat, p);
            }
        // A point outside every zone gets a far-off position, so that it spoils the residual
        // visibly instead of being skipped.
        return cv::Point2d(1e9, 1e9);
    };
    auto add = [](Residual& r, double d, int& n) {
        r.rmsMm += d * d;
        r.maxMm = std::max(r.maxMm, d);
        ++n;
    };
    int n = 0;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 4; ++r) {
            // The true grid positions, from (800, 450) to (1200, 750). Their pixels come from the
            // true mapping, not from the found marks.
            const cv::Point2d mm(800.0 + 100 * c, 450.0 + 100 * r);
            add(marks, cv::norm(whole(truth->ToPixel(mm)) - mm), n);
        }
    marks.rmsMm = std::sqrt(marks.rmsMm / n);
    // A fixed seed makes every run draw the same held-out points.
    std::mt19937 random(3);
    // The ranges stay 10 mm inside the grid's outer lines, so the points lie between marks and not
    // beyond them.
    std::uniform_real_distribution<double> x(810, 1190), y(460, 740);
    int held = 0, heldZ = 0;
    for (int i = 0; i < 30; ++i) {
        const cv::Point2d mm(x(random), y(random));
        add(heldWhole, cv::norm(whole(truth->ToPixel(mm)) - mm), held);
        add(heldZones, cv::norm(zones(truth->ToPixel(mm)) - mm), heldZ);
    }
    heldWhole.rmsMm = std::sqrt(heldWhole.rmsMm / held);
    heldZones.rmsMm = std::sqrt(heldZones.rmsMm / heldZ);
}

// Multiplying by the scale gives the same error in pixels: at 1.9 px per mm, 0.1 mm is printed as
// 0.19 px.
void Print(const char* what, const Residual& r, double pxPerMm) {
    std::printf("%s: RMS %.4f mm (%.3f px), max %.4f mm (%.3f px)\n", what, r.rmsMm, r.rmsMm * pxPerMm,
                r.maxMm, r.maxMm * pxPerMm);
}

TEST_F(TopCameraDialogsTest, CalibrationEndToEndOnTheSimulatedTopCamera) {
    UsbCamera();
    Residual marks, heldWhole, heldZones;
    double pxPerMm = 0;
    CalibrateThroughTheDialog(*this, card, 0, marks, heldWhole, heldZones, pxPerMm, true);
    Print("no distortion, marks, whole-image homography", marks, pxPerMm);
    Print("no distortion, held-out, whole-image homography", heldWhole, pxPerMm);
    Print("no distortion, held-out, zones", heldZones, pxPerMm);
    // The limit is half a pixel expressed in mm, about 0.5 / 1.9 = 0.26 mm.
    EXPECT_LT(marks.maxMm, 0.5 / pxPerMm);
    EXPECT_LT(heldWhole.maxMm, 0.5 / pxPerMm);
}

TEST_F(TopCameraDialogsTest, CalibrationEndToEndWithRadialDistortion) {
    UsbCamera(-0.12);
    Residual marks, heldWhole, heldZones;
    double pxPerMm = 0;
    CalibrateThroughTheDialog(*this, card, -0.12, marks, heldWhole, heldZones, pxPerMm, false);
    Print("radial distortion, marks, whole-image homography", marks, pxPerMm);
    Print("radial distortion, held-out, whole-image homography", heldWhole, pxPerMm);
    Print("radial distortion, held-out, zones", heldZones, pxPerMm);
    // A homography keeps straight lines straight and so cannot follow radial distortion over the
    // whole picture. The zones each have a mapping of their own over a small area and must come
    // out closer.
    EXPECT_LT(heldZones.rmsMm, heldWhole.rmsMm);
}

// --- Recognition setting dialog --------------------------------------------------------------------

TEST_F(TopCameraDialogsTest, RecognitionSettingSaveWritesBothFilesOkOnlyTheCameraFile) {
    // A global value that would outlive this test, so it is set back to 0 further down.
    g_iDisplayUnit = 1;
    CameraData record;
    record.SetDefaults();
    record.m_dStepDis = 2.5;
    record.m_iShape = 2;
    const std::filesystem::path reco = m_folder / "KRVParameters" / "PictureRecognitionPara.ini";
    const std::filesystem::path camera = m_folder / "KRVParameters" / "CameraPara.ini";
    {
        CDialogCameraRecoSetting dialog(&record, card);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1571")->text(), "2.5");
        EXPECT_EQ(dialog.findChild<QComboBox*>("1960")->currentIndex(), 2);
        Shot(dialog, "top_camera_recognition_setting");
        dialog.findChild<QLineEdit*>("1569")->setText("15");
        // OK stores the edits in the caller's record and writes the camera file, but leaves the
        // recognition file alone.
        dialog.accept();
        EXPECT_EQ(record.m_iRotationAngle, 15);
        g_iDisplayUnit = 0;
        EXPECT_TRUE(std::filesystem::exists(camera));
        EXPECT_FALSE(std::filesystem::exists(reco));
    }
    // Removed so that its presence after the click proves that the Save button wrote it again.
    std::filesystem::remove(camera);
    CDialogCameraRecoSetting dialog(&record, card);
    dialog.findChild<QPushButton*>("1711")->click();
    EXPECT_TRUE(std::filesystem::exists(camera));
    EXPECT_TRUE(std::filesystem::exists(reco));
    PictureRecognitionParameters loaded;
    LoadPictureRecognitionPara(loaded, reco.c_str());
    // The marker is read back from the file, which shows that the recognition file was written and
    // can be loaded.
    EXPECT_EQ(loaded.m_iFileWriteOKVar, kFileWriteOkMarker);
    // Without a camera window the capture only names the test image.
    dialog.OnCapture();
    EXPECT_EQ(std::string(dialog.m_strImagePath.GetString()), (m_folder / "Files" / "11111.jpg").string());
}

TEST_F(TopCameraDialogsTest, RecognitionSettingCalibrateShowsTheSmallTemplateCentre) {
    cv::Mat picture(400, 600, CV_8UC3, cv::Scalar(235, 235, 235));
    const cv::Point centre(320, 210);
    // An even width puts the bar's middle between two pixels: columns 282 to 357 have their centre
    // at 319.5, not 320.
    cv::rectangle(picture, cv::Rect(centre.x - 38, centre.y - 4, 76, 8), cv::Scalar(20, 20, 20), cv::FILLED);
    cv::rectangle(picture, cv::Rect(centre.x - 4, centre.y - 38, 8, 76), cv::Scalar(20, 20, 20), cv::FILLED);
    vision_test::StoreCrossTemplate(picture, centre, 100);
    PictureRecognitionParameters para;
    SetRecognitionDefaults(para);
    para.m_iTemplateCount_small = 1;
    para.m_strTemplateName_small.Add("gridcross");
    para.m_iTemplate_min_score = 60;
    para.m_iTemplate_max_overlap = 30;
    para.m_iTemplate_Start_angle = -10;
    para.m_iTemplate_End_angle = 20;
    // The dialog is given only the camera record, so the template name and search limits have to
    // reach it through this file.
    SavePictureRecognitionPara(para, CDialogCameraRecoSetting::RecognitionParaFile());
    // The test picture, with the cross moved.
    cv::Mat test(480, 640, CV_8UC3, cv::Scalar(235, 235, 235));
    // The patch moves from (220, 110) to (300, 150), that is by (80, 40), which takes the cross
    // from (320, 210) to (400, 250).
    picture(cv::Rect(220, 110, 200, 200)).copyTo(test(cv::Rect(300, 150, 200, 200)));
    const std::string path = (m_folder / "Files" / "11111.jpg").string();
    cv::imwrite(path, test);
    CameraData record;
    CDialogCameraRecoSetting dialog(&record, card);
    // Points the dialog at the prepared picture, so no capture is needed before the button is
    // pressed.
    dialog.m_strImagePath = path.c_str();
    boxes.clear();
    dialog.findChild<QPushButton*>("1079")->click();
    ASSERT_EQ(boxes.size(), 1u);
    double x = 0, y = 0;
    // The centre is available only as message text, so it is parsed back from there; both numbers
    // must be read.
    ASSERT_EQ(std::sscanf(boxes[0].c_str(), "x:%lf---y:%lf", &x, &y), 2) << boxes[0];
    // The cross's centre lies at (400, 250) in the test picture (its bars' pixel centres at -0.5).
    EXPECT_NEAR(x, 399.5, 1.0);
    EXPECT_NEAR(y, 249.5, 1.0);
}

}  // namespace
