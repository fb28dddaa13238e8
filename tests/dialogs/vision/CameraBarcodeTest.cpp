// The camera window's frame saving, barcode reading and smart search, the camera setting and
// circle fit dialogs, and pictures of the windows for a person to look at.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cmath>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/dialogs/vision/CameraDialogTestSupport.h"
#include "dialogs/vision/calibration/DlgCameraSetting.h"
#include "dialogs/vision/calibration/DlgCirFit.h"
#include "vision/camera/IndustrialCamera.h"

namespace {

using namespace camera_test;

using CameraSaving = CameraDialogFixture;
using CameraBarcode = CameraDialogFixture;
using CameraSmallDialogs = CameraDialogFixture;

// The four Chinese characters are written as their twelve UTF-8 bytes, so the text does not depend
// on the compiler's source character set. The "-" also ends the last hex escape, which would
// otherwise swallow following hex digits.
const std::string kChineseJob =
    "\xE6\xB5\x8B\xE8\xAF\x95\xE8\xAE\xA2\xE5\x8D\x95-Order 42";  // 测试订单-Order 42

// An EAN-13 symbol, 4 px a module, with quiet zones of 10 modules, black on white.
cv::Mat Ean13Picture(const std::string& digits) {
    // Expects 13 digits with a correct check digit, as nothing is checked or computed here. Each
    // pattern is seven modules wide, and 1 means a black module.
    static const char* left[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
    // Each of these is the left pattern of the same digit, inverted and read backwards: for 0,
    // 0001101 becomes 1110010 and then 0100111.
    static const char* even[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                 "0111001", "0000101", "0010001", "0001001", "0010111"};
    // The first digit has no bars of its own. It picks which of the two tables each of the next
    // six digits uses: a leading 5 gives LGGLLG, so digits 1, 4 and 5 come from left and the
    // others from even.
    static const char* parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    std::string bits = "101";
    const int first = digits[0] - '0';
    for (int k = 1; k <= 6; ++k)
        bits += parity[first][k - 1] == 'L' ? left[digits[k] - '0'] : even[digits[k] - '0'];
    bits += "01010";
    // The right half uses the left patterns inverted, so the digit 1 turns from 0011001 into
    // 1100110.
    for (int k = 7; k <= 12; ++k)
        for (const char c : std::string(left[digits[k] - '0']))
            bits += c == '0' ? '1' : '0';
    bits += "101";
    constexpr int module = 4, quiet = 10;
    // The symbol has 3 + 42 + 5 + 42 + 3 = 95 modules. With the quiet zones that makes 115
    // modules, or 460 pixels, by 160 pixels.
    cv::Mat picture(160, (static_cast<int>(bits.size()) + 2 * quiet) * module, CV_8UC3, cv::Scalar::all(255));
    // Module k starts at x = (10 + k) * 4, so the first bar is at pixel 40. The bars run from row
    // 8 to 151 and leave a white rim above and below.
    for (std::size_t k = 0; k < bits.size(); ++k)
        if (bits[k] == '1')
            picture(cv::Rect((quiet + static_cast<int>(k)) * module, 8, module, 144))
                .setTo(cv::Scalar::all(0));
    return picture;
}

// The scene has no marks, just the code at the pose. EXPECT is used because ASSERT cannot stand in
// a function that returns a value.
Scene QrScene(const std::string& text) {
    Scene scene = MarkScene({});
    std::string message;
    EXPECT_TRUE(scene.AddQrCode(text, {kPoseX, kPoseY}, 0.4, 0, -1, message)) << message;
    return scene;
}

std::string SaveScreenshot(QWidget& widget, const std::string& name) {
    const std::filesystem::path folder(RUVIRI_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    // grab() renders the widget itself, so other windows on the screen do not get into the
    // picture.
    widget.grab().save(QString::fromStdString(path.string()), "PNG");
    return path.string();
}

// --- Frame saving ----------------------------------------------------------------------------------

TEST_F(CameraSaving, ASavedTestImageHoldsTheFrameAndTheCaptureGoesOn) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX + 1, kPoseY + 1}}));
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    ASSERT_TRUE(PreviewUntilFound());
    // The return value tells three cases apart: 1 for a saved file, 0 when no frame came and -1
    // when the file could not be opened. The next test covers the other two.
    ASSERT_EQ(dlg.SaveTestImage(), 1);
    EXPECT_EQ(g_bGrabFrames, 1);
    const std::filesystem::path file = m_folder / "Files" / "11111.jpg";
    ASSERT_TRUE(std::filesystem::exists(file));
    const cv::Mat saved = cv::imread(file.string(), cv::IMREAD_COLOR);
    ASSERT_EQ(saved.size(), cv::Size(640, 480));
    // New frames prove that the capture really goes on. Pausing afterwards keeps the capture
    // thread from changing m_pGrabImage during the comparison.
    ASSERT_TRUE(WaitFrames(2));
    ASSERT_TRUE(Pause());
    // The scene stands still and the camera has no noise: the file is the frame as grabbed.
    cv::Mat difference;
    cv::absdiff(saved, dlg.m_pGrabImage, difference);
    // JPEG is lossy, so the pixels may differ a little. The mean is that of the first channel, on
    // a scale of 0 to 255.
    EXPECT_LT(cv::mean(difference)[0], 3.0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CameraSaving, NoFrameOrNoFileIsToldAndTheCaptureResumes) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY}}));
    auto device = Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    ASSERT_TRUE(PreviewUntilFound());

    // The fault holds from now on, so the frames seen before it do not help: saving needs a new
    // one.
    device->AddFault(FaultRule(Fault::FramesStop, ruviri::camsim::NowUs()));
    EXPECT_EQ(dlg.SaveTestImage(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "no data to save");
    EXPECT_TRUE(boxes[0].flags & MB_ICONEXCLAMATION);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Files" / "11111.jpg"));
    // The failed save must leave the capture switched on, or no frame would come once the fault is
    // cleared.
    EXPECT_EQ(g_bGrabFrames, 1);
    device->ClearFault(Fault::FramesStop);
    ASSERT_TRUE(WaitFrames(2));

    // A folder in the way of the file: it cannot be opened for writing.
    std::filesystem::create_directories(m_folder / "Files" / "11111.jpg");
    boxes.clear();
    EXPECT_EQ(dlg.SaveTestImage(), -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "fopen failed");
    EXPECT_EQ(g_bGrabFrames, 1);
    ASSERT_TRUE(WaitFrames(2));
    // The mark is still found after both failures, so the frames are being evaluated again and not
    // merely counted.
    EXPECT_TRUE(dlg.m_bMarkFound);
}

// --- Barcodes --------------------------------------------------------------------------------------

TEST_F(CameraBarcode, AQrCodeOfChineseTextReachesTheJobPanelUnchanged) {
    Simulation::Instance().SetScene(QrScene(kChineseJob));
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    dlg.OnPreview();
    // At least one frame must have arrived, so that the reading starts from a running capture.
    ASSERT_TRUE(WaitFrames(1));
    // The bytes must be the same in both program languages, so no conversion may depend on the
    // language setting.
    for (const int language : {1, 2}) {
        SCOPED_TRACE(language);
        card.m_Para.m_iLanguage = language;
        jobPanel.barcodes.clear();
        dlg.ReadBarcode();
        ASSERT_EQ(jobPanel.barcodes.size(), 1u);
        EXPECT_EQ(jobPanel.barcodes[0], kChineseJob);
        EXPECT_EQ(dlg.m_bBarcodeRead, 1);
        EXPECT_TRUE(dlg.Control(1780)->isEnabled());
    }
    // These counters are not cleared between the rounds, so 2 means one action and one refresh for
    // each reading.
    EXPECT_EQ(jobPanel.actions, 2);
    EXPECT_EQ(jobPanel.refreshes, 2);
    // The barcode frame is not left behind.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Files" / "12141654.jpg"));
    EXPECT_EQ(g_bGrabFrames, 1);
}

TEST_F(CameraBarcode, AnEan13PictureInTheSceneIsRead) {
    Scene scene = MarkScene({});
    const cv::Mat ean = Ean13Picture("5901234123457");
    std::string message;
    // 0.15 mm a module: 3 camera pixels.
    const double widthMm = ean.cols / 4 * 0.15, heightMm = ean.rows / 4 * 0.15;
    // The 460 by 160 pixels are 115 by 40 modules, which makes 17.25 by 6 mm in the scene. The
    // divisions by 4 leave no remainder, so whole-number division loses nothing.
    ASSERT_TRUE(scene.AddPicture(ean, {kPoseX, kPoseY}, {widthMm, heightMm}, 0, -1, message)) << message;
    Simulation::Instance().SetScene(scene);
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    dlg.OnPreview();
    ASSERT_TRUE(WaitFrames(1));
    dlg.ReadBarcode();
    ASSERT_EQ(jobPanel.barcodes.size(), 1u);
    EXPECT_EQ(jobPanel.barcodes[0], "5901234123457");
}

TEST_F(CameraBarcode, InPositionModeTheFirstCodeStoresTheMachinePosition) {
    Simulation::Instance().SetScene(QrScene("JOB-7"));
    Simulation::Instance().AddDevice(HeadCamera());
    card.m_Para.m_dDisToLightX[3] = 30;
    card.m_Para.m_dDisToLightY[3] = -20;
    card.m_Para.m_iCurrentTool[3] = 0;
    // The card counts in pulses and numbers its axes from 1, while the array starts at 0. The axes
    // are put at 150 and 80 mm.
    GT_SetPrfPos(1, std::lround(150 * card.m_dAxisPulsePerMm[0]));
    GT_SetPrfPos(2, std::lround(80 * card.m_dAxisPulsePerMm[1]));
    record.m_dBarCodePt_X = 1.5;
    record.m_dBarCodePt_Y = 2.25;
    // The old position is saved before the dialog is made, so that the question can quote it as
    // 1.500 and 2.250.
    WriteRecord();
    CDialogCamera& dlg = MakeDialog();
    card.UpdatePositions();
    // The expected position is the machine position plus the head's offset to the light, here +30
    // and -20. UpdatePositions must run first, as it brings g_ptMachinePos up to date with the
    // axes set above.
    const double x = g_ptMachinePos.m_dX + 30, y = g_ptMachinePos.m_dY - 20;

    // The answers are laid out before the call, because the box is answered inside
    // OnBarcodePosition.
    answers = {IDYES};
    dlg.OnBarcodePosition();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(":X:1.500//Y:2.250"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(dlg.m_bSmartSearch, 1);
    EXPECT_EQ(dlg.m_bBarcodePosMode, 1);
    EXPECT_TRUE(dlg.isVisible());
    // Timer 1 reads every 100 ms; "Preview" was posted and starts the capture.
    ASSERT_TRUE(WaitFor([&] { return dlg.m_bSmartSearch == 0; }));
    EXPECT_TRUE(dlg.CaptureThreadRuns());
    EXPECT_EQ(dlg.m_bBarcodePosMode, 0);
    // The member must match almost exactly. The saved record below gets a wider tolerance because
    // the value has been through a file.
    EXPECT_NEAR(dlg.m_cameraData.m_dBarCodePt_X, x, 1e-9);
    EXPECT_NEAR(dlg.m_cameraData.m_dBarCodePt_Y, y, 1e-9);
    EXPECT_NEAR(SavedRecord().m_dBarCodePt_X, x, 1e-6);
    // In this mode the code just marks the place: its text does not reach the job panel and no job
    // action follows.
    EXPECT_TRUE(jobPanel.barcodes.empty());
    EXPECT_EQ(jobPanel.actions, 0);
    EXPECT_TRUE(dlg.isVisible());

    // "No" only shows the window.
    dlg.hide();
    answers = {IDNO};
    dlg.OnBarcodePosition();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_bSmartSearch, 0);
}

TEST_F(CameraBarcode, AFrameWithoutACodeChangesNothingAndTheTimerTriesAgain) {
    Simulation::Instance().SetScene(MarkScene({}));
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    dlg.show();
    dlg.OnPreview();
    dlg.SetSmartSearch(true);
    ASSERT_TRUE(dlg.BarcodeTimerRunning());
    // Called directly, beside the timer, so the fruitless attempt is certain to have happened
    // before the checks.
    dlg.ReadBarcode();
    EXPECT_TRUE(jobPanel.barcodes.empty());
    EXPECT_EQ(dlg.m_bBarcodeRead, 0);
    EXPECT_TRUE(dlg.BarcodeTimerRunning());
    EXPECT_FALSE(dlg.Control(1780)->isEnabled());
    EXPECT_TRUE(boxes.empty());

    // The code comes under the camera; a later tick reads it and the reading stops.
    Simulation::Instance().SetScene(QrScene("JOB-8"));
    ASSERT_TRUE(WaitFor([&] { return !jobPanel.barcodes.empty(); }));
    EXPECT_EQ(jobPanel.barcodes, std::vector<std::string>{"JOB-8"});
    EXPECT_FALSE(dlg.BarcodeTimerRunning());
    EXPECT_TRUE(dlg.Control(1780)->isEnabled());
    // "bar" empties the panel's code and reads again.
    static_cast<QPushButton*>(dlg.Control(1780))->click();
    // The panel is told of the reset by an empty code, which is why the wait below looks at the
    // last entry and not at whether the list is empty.
    EXPECT_EQ(jobPanel.barcodes.back(), "");
    EXPECT_TRUE(dlg.BarcodeTimerRunning());
    EXPECT_FALSE(dlg.Control(1780)->isEnabled());
    EXPECT_EQ(dlg.m_bBarcodeRead, 0);
    ASSERT_TRUE(WaitFor([&] { return jobPanel.barcodes.back() == "JOB-8"; }));
}

TEST_F(CameraBarcode, WhileItsMessageBoxIsOpenTheTimerStartsNoFurtherAttempt) {
    Simulation::Instance().SetScene(QrScene("JOB-9"));
    auto device = Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    dlg.show();
    dlg.OnPreview();
    ASSERT_TRUE(WaitFrames(1));
    // Without frames each attempt ends in the "no data to save" box, which gives the test a box to
    // hold open.
    device->AddFault(FaultRule(Fault::FramesStop, ruviri::camsim::NowUs()));
    // The box stays open for half a second of the window's events: timer 1 does not tick inside
    // its own handling, so one attempt has one box.
    whileBoxOpen = [] {
        // With a tick every 100 ms, half a second has room for about five more attempts. Each
        // would add a box to the count checked below.
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    dlg.SetSmartSearch(true);
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "no data to save");
    // The hook is taken out before the fault is cleared, so that a further box would no longer
    // hold up the events.
    whileBoxOpen = nullptr;
    device->ClearFault(Fault::FramesStop);
    // The failed attempt must not have stopped the timer: with frames back, a later tick reads the
    // code without help from the test.
    ASSERT_TRUE(WaitFor([&] { return !jobPanel.barcodes.empty(); }));
    EXPECT_EQ(jobPanel.barcodes[0], "JOB-9");
}

// The plain video device of machine type 4: saving and reading take its frames beside the
// capture thread, and a code read there may start the cut.
TEST_F(CameraBarcode, OnTheVideoDeviceACodeCanStartTheCut) {
    // Both settings are made before the dialog is, which then works on video device 0 instead of
    // an industrial camera.
    card.m_Para.m_iMachineType = 4;
    card.m_Para.m_bAutoCutAfterBarcode = 1;
    Simulation::Instance().SetVideoDevice(0, HeadCamera());
    Simulation::Instance().SetScene(QrScene("JOB-10"));
    CDialogCamera& dlg = MakeDialog();
    dlg.OnPreview();
    ASSERT_TRUE(WaitFrames(2));
    ASSERT_EQ(dlg.SaveTestImage(), 1);
    EXPECT_EQ(cv::imread((m_folder / "Files" / "11111.jpg").string()).size(), cv::Size(640, 480));

    // The job panel loads the job a little later, and the run reports its start.
    jobPanel.onNewBarcode = [] { QTimer::singleShot(30, [] { g_bJobLoaded = 1; }); };
    // Both flags are set by timers 30 ms later, so ReadBarcode must keep the event loop running
    // while it waits. If it blocked, neither flag would change.
    jobPanel.onStart = [] { QTimer::singleShot(30, [] { g_iRunStatusFlags[4] = 1; }); };
    g_bAutoStarted = 0;
    dlg.ReadBarcode();
    EXPECT_EQ(jobPanel.barcodes, std::vector<std::string>{"JOB-10"});
    // The number of starts is left open, since the run reports its start with a delay. What counts
    // is that the run was started and g_bAutoStarted is set.
    EXPECT_GE(jobPanel.starts, 1);
    EXPECT_EQ(g_bAutoStarted, 1);
    // While a cutting thread exists no cut is started.
    g_iRunStatusFlags[4] = 0;
    jobPanel.starts = 0;
    // A thread id other than 0 stands for a running cut. The code still reaches the panel, as the
    // count of 2 shows, but no start follows.
    g_dwCutThreadId[0] = 1;
    dlg.ReadBarcode();
    EXPECT_EQ(jobPanel.starts, 0);
    EXPECT_EQ(jobPanel.barcodes.size(), 2u);
    // This is a global, so it is put back to keep the cutting thread from seeming to exist later
    // on.
    g_dwCutThreadId[0] = 0;
    EXPECT_TRUE(WaitFrames(2));
}

// --- Smart search ----------------------------------------------------------------------------------

TEST_F(CameraBarcode, TheSmartSearchShrinksTheWindowBy520AndRestoresIt) {
    CDialogCamera& dlg = MakeDialog();
    dlg.setGeometry(60, 80, 1190, 640);
    dlg.show();
    ASSERT_TRUE(WaitFor([&] { return dlg.isVisible(); }, 5000));
    // Taken once the window is visible, because showing it may still change the geometry that was
    // asked for.
    const QRect before = dlg.geometry();
    dlg.SetSmartSearch(true);
    EXPECT_EQ(dlg.windowTitle(), "scanning");
    // Just the width changes: 1190 would become 670, while the position and the height stay.
    EXPECT_EQ(dlg.geometry(), QRect(before.x(), before.y(), before.width() - 520, before.height()));
    for (int id : {1573, 1574, 1572}) {
        EXPECT_TRUE(dlg.Control(id)->isHidden()) << id;
        EXPECT_FALSE(dlg.Control(id)->isEnabled()) << id;
    }
    // The "bar" button is visible during the search but stays disabled until a code has been read.
    EXPECT_FALSE(dlg.Control(1780)->isHidden());
    EXPECT_FALSE(dlg.Control(1780)->isEnabled());
    EXPECT_TRUE(dlg.BarcodeTimerRunning());
    dlg.SetSmartSearch(false);
    EXPECT_EQ(dlg.windowTitle(), "Smart search");
    EXPECT_EQ(dlg.geometry(), before);
    EXPECT_TRUE(dlg.Control(1780)->isHidden());
    EXPECT_FALSE(dlg.BarcodeTimerRunning());
    for (int id : {1573, 1574, 1572})
        EXPECT_TRUE(dlg.Control(id)->isEnabled()) << id;

    // Closed while searching and without a code: the run learns that the barcode is missing.
    dlg.SetSmartSearch(true);
    dlg.close();
    // Lets events that closing has queued run before the state is checked.
    QApplication::processEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_bSmartSearch, 0);
    EXPECT_EQ(g_iRunStatusFlags[1], 1);
}

// --- Camera setting and circle fit dialogs -------------------------------------------------------

TEST_F(CameraSmallDialogs, CameraSettingReadsTruncatedGainAndWritesWithTheRateLimitOn) {
    // The name is kept because the journal below lists its events by camera.
    const std::string camera = Simulation::Instance().AddDevice(HeadCamera())->Name();
    CDialogCamera& dlg = MakeDialog();
    ASSERT_NE(dlg.m_pCamera, nullptr);
    // 10.7 tells truncation from rounding: the dialog must show 10, where rounding would give 11.
    ASSERT_EQ(dlg.m_pCamera->SetFloatValue("Gain", 10.7f), 0);
    // The limit starts switched off, so finding it on later proves that the write did it. A frame
    // rate has no effect on the camera while the limit is off.
    ASSERT_EQ(dlg.m_pCamera->SetBoolValue("AcquisitionFrameRateEnable", false), 0);
    CDlgCameraSetting setting(dlg.m_pCamera, &dlg, &dlg);
    EXPECT_EQ(setting.windowTitle(), QString::fromUtf8(GetLangText(566).GetString()));
    // The record's values are shown first.
    EXPECT_EQ(static_cast<QLineEdit*>(setting.findChild<QWidget*>("1632"))->text(), "3000");
    setting.OnRead();
    EXPECT_EQ(setting.m_dGain, 10);
    EXPECT_EQ(static_cast<QLineEdit*>(setting.findChild<QWidget*>("1634"))->text(), "10");
    EXPECT_NEAR(setting.m_dExposure, 3000, 1e-3);

    static_cast<QLineEdit*>(setting.findChild<QWidget*>("1632"))->setText("5000");
    static_cast<QLineEdit*>(setting.findChild<QWidget*>("1634"))->setText("7");
    static_cast<QLineEdit*>(setting.findChild<QWidget*>("1635"))->setText("25");
    // Drops the events from opening the camera, so the counts below belong to the "set" button
    // alone.
    Simulation::Instance().ClearJournal();
    static_cast<QPushButton*>(setting.findChild<QWidget*>("1636"))->click();
    bool limit = false;
    ASSERT_EQ(dlg.m_pCamera->GetBoolValue("AcquisitionFrameRateEnable", &limit), 0);
    EXPECT_TRUE(limit);
    float rate = 0, exposure = 0, gain = 0;
    dlg.m_pCamera->GetFloatValue("ResultingFrameRate", &rate);
    dlg.m_pCamera->GetFloatValue("ExposureTime", &exposure);
    dlg.m_pCamera->GetFloatValue("Gain", &gain);
    EXPECT_NEAR(rate, 25, 1e-3);
    EXPECT_NEAR(exposure, 5000, 1e-3);
    EXPECT_NEAR(gain, 7, 1e-3);
    const auto journal = Simulation::Instance().JournalCopy();
    // One stop and one start for the whole click: the three values share a single interruption of
    // the capture.
    EXPECT_EQ(journal.CountEvents(camera, "stop"), 1);
    EXPECT_EQ(journal.CountEvents(camera, "start"), 1);
    const CameraData saved = SavedRecord();
    EXPECT_EQ(saved.m_dExposureEdit, 5000);
    EXPECT_EQ(saved.m_dGainEdit, 7);
    EXPECT_EQ(saved.m_dFrameRateEdit, 25);
}

TEST_F(CameraSmallDialogs, AFailedWriteOrNoCameraStillKeepsTheTypedValues) {
    auto device = Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    CDlgCameraSetting setting(dlg.m_pCamera, &dlg, &dlg);
    // The exposure mode refuses once: the exposure step stops there, the others go on.
    device->AddFault(
        FaultRule(Fault::FeatureWriteFails, 0, std::numeric_limits<std::int64_t>::max(), 1, "ExposureMode"));
    // The fault above is limited to one refusal of "ExposureMode", so the later write of the same
    // value can succeed.
    static_cast<QLineEdit*>(setting.findChild<QWidget*>("1632"))->setText("6000");
    static_cast<QLineEdit*>(setting.findChild<QWidget*>("1634"))->setText("8");
    static_cast<QLineEdit*>(setting.findChild<QWidget*>("1635"))->setText("20");
    static_cast<QPushButton*>(setting.findChild<QWidget*>("1636"))->click();
    float exposure = 0, gain = 0;
    dlg.m_pCamera->GetFloatValue("ExposureTime", &exposure);
    dlg.m_pCamera->GetFloatValue("Gain", &gain);
    // The camera keeps its 3000 although 6000 was typed, while the gain of 8 arrives: a failed
    // step does not hold back the next one.
    EXPECT_NEAR(exposure, 3000, 1e-3);
    EXPECT_NEAR(gain, 8, 1e-3);
    // The record follows the edit fields and not the camera, so it holds 6000 while the camera
    // still works with 3000.
    CameraData saved = SavedRecord();
    EXPECT_EQ(saved.m_dExposureEdit, 6000);
    EXPECT_EQ(saved.m_dGainEdit, 8);
    EXPECT_EQ(saved.m_dFrameRateEdit, 20);
    // Writing again with the camera willing: the exposure arrives.
    EXPECT_EQ(setting.WriteExposure(), 0);
    dlg.m_pCamera->GetFloatValue("ExposureTime", &exposure);
    EXPECT_NEAR(exposure, 6000, 1e-3);

    // Without an industrial camera the buttons touch no camera; "set" still keeps the values.
    CDlgCameraSetting none(nullptr, &dlg, &dlg);
    // With a null camera, reading and writing report 0 like a success, so callers need no case of
    // their own for it.
    EXPECT_EQ(none.ReadExposure(), 0);
    EXPECT_EQ(none.ReadGain(), 0);
    EXPECT_EQ(none.WriteFrameRate(), 0);
    static_cast<QLineEdit*>(none.findChild<QWidget*>("1635"))->setText("12");
    // "1633" is the read button. With no camera to read from, it must leave the typed 12 in the
    // field.
    static_cast<QPushButton*>(none.findChild<QWidget*>("1633"))->click();
    EXPECT_EQ(static_cast<QLineEdit*>(none.findChild<QWidget*>("1635"))->text(), "12");
    static_cast<QPushButton*>(none.findChild<QWidget*>("1636"))->click();
    EXPECT_EQ(SavedRecord().m_dFrameRateEdit, 12);
}

TEST_F(CameraSmallDialogs, CancellingTheCircleFitKeepsTheStoredDirection) {
    card.m_Para.m_iCircleFitDir = 1;
    // The click is queued before the dialog opens, because RunCircleFitDialog does not return
    // until the dialog closes. The timer then fires inside the dialog's own event loop.
    const auto run = [this](const char* radio, const char* button) {
        QTimer::singleShot(0, [radio, button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(GetLangText(1547).GetString()));
            dialog->findChild<QRadioButton*>(radio)->click();
            dialog->findChild<QPushButton*>(button)->click();
        });
        // -1 is neither of the two directions, so a result of 0 must have been written by the
        // dialog.
        int direction = -1;
        const bool ok = RunCircleFitDialog(direction, &card);
        return std::make_pair(ok, direction);
    };
    {
        // This window lives in its own block, so it is gone before the modal runs look for the
        // active dialog.
        CDlgCirFit shown(&card);
        EXPECT_EQ(shown.m_iDirection, 1);
        EXPECT_TRUE(shown.findChild<QRadioButton*>("1055")->isChecked());
        // The two directions name the merge, in the language of the program.
        EXPECT_EQ(shown.findChild<QRadioButton*>("1054")->text(),
                  QString::fromUtf8(GetLangText(2460).GetString()));
        EXPECT_EQ(shown.findChild<QRadioButton*>("1055")->text(), "Merge along y");
    }
    // The buttons bear the Windows ids, 2 for cancel and 1 for OK. Radio button "1054" means
    // direction 0, so a cancel that stored its choice would turn the 1 into 0.
    const auto cancelled = run("1054", "2");
    EXPECT_FALSE(cancelled.first);
    EXPECT_EQ(card.m_Para.m_iCircleFitDir, 1);
    const auto accepted = run("1054", "1");
    EXPECT_TRUE(accepted.first);
    EXPECT_EQ(accepted.second, 0);
    EXPECT_EQ(card.m_Para.m_iCircleFitDir, 0);
}

// --- Pictures --------------------------------------------------------------------------------------

int CountColour(const QImage& picture, QRgb colour) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Each channel may be off by up to 39, which takes in blended edges. For pure green,
            // (30, 220, 30) counts, but (0, 215, 0) is off by 40 and does not.
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                std::abs(qBlue(p) - qBlue(colour)) < 40)
                ++n;
        }
    return n;
}

TEST_F(CameraSmallDialogs, Screenshots) {
    // The mark lies 1.5 and -1 away from the pose, so the found and the expected mark do not cover
    // each other in the picture.
    Simulation::Instance().SetScene(MarkScene({{kPoseX + 1.5, kPoseY - 1}}));
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    dlg.show();
    ASSERT_TRUE(PreviewUntilFound());
    ASSERT_TRUE(WaitFor([&] { return !dlg.ShownPicture().isNull(); }));
    // The capture is paused so that the picture that is counted and the one that is saved show the
    // same state.
    ASSERT_TRUE(Pause());
    QApplication::processEvents();
    const QImage picture = dlg.ShownPicture();
    EXPECT_GT(CountColour(picture, qRgb(0, 255, 0)), 100);  // the found mark
    EXPECT_GT(CountColour(picture, qRgb(255, 0, 0)), 100);  // the expected mark
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(GetLangText(178).GetString()));
    SaveScreenshot(dlg, "camera_dialog");

    dlg.SetSmartSearch(true);
    // The capture was paused for the first picture and must run again, so that the scanning window
    // is shown with live frames.
    Resume();
    WaitFrames(2);
    QApplication::processEvents();
    EXPECT_EQ(dlg.windowTitle(), "scanning");
    SaveScreenshot(dlg, "camera_dialog_smart_search");
    dlg.SetSmartSearch(false);

    CDlgCameraSetting setting(dlg.m_pCamera, &dlg, &dlg);
    setting.show();
    QApplication::processEvents();
    SaveScreenshot(setting, "camera_setting_dialog");
    CDlgCirFit circleFit(&card);
    circleFit.show();
    QApplication::processEvents();
    SaveScreenshot(circleFit, "circle_fit_dialog");
}

}  // namespace
