// The camera window on the simulated head camera: opening and the acquisition settings, the capture
// thread's frames and recognitions, the window's own handlers and the failures of the camera.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "tests/dialogs/vision/CameraDialogTestSupport.h"
#include "dialogs/vision/camera/CameraDialogInstall.h"
#include "vision/camera/CameraPoseSource.h"

namespace {

using namespace camera_test;

using CameraDialog = CameraDialogFixture;

// Each "Preview" is checked against the whole list of journalled writes, so a missing, extra or
// swapped setting fails the test. PixelFormat is expected once, before the first block of
// settings, and does not return with the second "Preview".
TEST_F(CameraDialog, PreviewAppliesTheSettingsInOrderAndStartsOneCaptureThread) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX + 2, kPoseY}}));
    const std::string camera = Simulation::Instance().AddDevice(HeadCamera())->Name();
    CDialogCamera& dlg = MakeDialog();
    // The constructor opened the camera and started grabbing; no capture thread yet.
    EXPECT_TRUE(dlg.IsCameraOpen());
    EXPECT_EQ(dlg.m_bGrabbing, 1);
    EXPECT_FALSE(dlg.CaptureThreadRuns());

    ASSERT_TRUE(PreviewUntilFound());
    ASSERT_TRUE(dlg.CaptureThreadRuns());
    const std::thread::id thread = dlg.CaptureThreadId();
    // Reads the journal anew on each call and keeps just the feature and value of each write, so
    // one lambda serves for the comparison after both previews.
    const auto written = [&] {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& w : Writes(camera))
            list.emplace_back(w.feature, w.value);
        return list;
    };
    const std::vector<std::pair<std::string, std::string>> once = {{"ExposureMode", "0"},
                                                                   {"ExposureAuto", "0"},
                                                                   {"ExposureTime", "3000"},
                                                                   {"GainAuto", "0"},
                                                                   {"Gain", "10"},
                                                                   {"AcquisitionFrameRateEnable", "1"},
                                                                   {"AcquisitionFrameRate", "30"}};
    std::vector<std::pair<std::string, std::string>> expected = {{"PixelFormat", "35127316"}};
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(written(), expected);
    // The slider shows the exposure read back.
    EXPECT_EQ(static_cast<QSlider*>(dlg.Control(1912))->value(), 3000);

    // A second "Preview" applies the settings again and only resumes the same thread.
    g_bGrabFrames = 0;
    // The flag was cleared by hand just before, so finding it at 1 proves that OnPreview() sets
    // it. The unchanged thread id proves that the running thread was resumed and not replaced.
    dlg.OnPreview();
    EXPECT_EQ(g_bGrabFrames, 1);
    EXPECT_EQ(dlg.CaptureThreadId(), thread);
    // The journal keeps growing, so the expectation does too: 1 pixel format + 7 settings + 7
    // settings = 15 writes, with the camera still opened once.
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(written(), expected);
    EXPECT_EQ(Simulation::Instance().JournalCopy().CountEvents(camera, "open"), 1);
    // The "set ratio" group follows the card's option.
    EXPECT_FALSE(dlg.Control(1694)->isHidden());
}

// A mark 2 mm beside the optical centre at 0.05 mm per pixel lies 40 px from the picture centre;
// offsets are the centre minus the mark.
TEST_F(CameraDialog, OffsetsFollowTheMark) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX + 2, kPoseY}}));
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    ASSERT_TRUE(PreviewUntilFound());
    // The checks below compare several results that must belong together, so the capture is paused
    // before they are read.
    ASSERT_TRUE(Pause());
    EXPECT_NEAR(dlg.m_dOffsetX, -40, 0.6);
    EXPECT_NEAR(dlg.m_dOffsetY, 0, 0.6);
    EXPECT_NEAR(dlg.m_dMarkRadius, 30, 1.5);
    // The frame was turned a quarter: 640 x 480 shows as 481 x 641.
    EXPECT_EQ(dlg.m_pShowImage.size(), cv::Size(481, 641));
    // In a picture 481 wide the centre column is 240. The mark stands at 280, and centre minus
    // mark gives 240 - 280 = -40, the offset checked above.
    EXPECT_NEAR(dlg.m_dMarkX, 240 + 40, 0.6);
    // Runs the pending window events so that the edit field catches up with the result. Comparing
    // the first three characters covers the sign and two digits and leaves out any decimals.
    QApplication::processEvents();
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1383))->text().left(3), "-40");

    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY + 2}}));
    Resume();
    // The old result stays readable until a frame of the new scene has been worked through. The
    // wide limit of 5 px only detects the change; two more frames and a pause then come before the
    // tight check of 0.6 px. A positive Y offset means that the mark lies above the centre: 320 -
    // 280 = 40.
    ASSERT_TRUE(WaitFor([&] { return std::fabs(dlg.m_dOffsetY - 40) < 5; }));
    ASSERT_TRUE(WaitFrames(2));
    ASSERT_TRUE(Pause());
    EXPECT_NEAR(dlg.m_dOffsetX, 0, 0.6);
    EXPECT_NEAR(dlg.m_dOffsetY, 40, 0.6);
}

// The video device of machine type 4 sees the table with both axes reversed: both signs turn.
TEST_F(CameraDialog, MirroredVideoCameraTurnsBothSigns) {
    // The machine type must be set before MakeDialog(), because the window opens its camera while
    // it is being constructed.
    card.m_Para.m_iMachineType = 4;
    DeviceConfig video = HeadCamera();
    video.head.mountRotation = 0;
    video.head.mirroredCamera = true;
    Simulation::Instance().SetVideoDevice(0, video);
    Simulation::Instance().SetScene(MarkScene({{kPoseX + 2, kPoseY}}));
    CDialogCamera& dlg = MakeDialog();
    ASSERT_TRUE(PreviewUntilFound());
    ASSERT_TRUE(Pause());
    // The same mark gives -40 with the head camera in OffsetsFollowTheMark. Here X turns to 40,
    // and the second scene below turns Y from 40 to -40.
    EXPECT_NEAR(dlg.m_dOffsetX, 40, 0.6);
    EXPECT_NEAR(dlg.m_dOffsetY, 0, 0.6);
    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY + 2}}));
    Resume();
    ASSERT_TRUE(WaitFor([&] { return std::fabs(dlg.m_dOffsetY + 40) < 5; }));
    ASSERT_TRUE(WaitFrames(2));
    ASSERT_TRUE(Pause());
    EXPECT_NEAR(dlg.m_dOffsetX, 0, 0.6);
    EXPECT_NEAR(dlg.m_dOffsetY, -40, 0.6);
}

// Takes one window through the states that decide a frame's result: no mark, two marks, a moving
// axis, a stop and a servo alarm. Each stage relies on the state left by the one before, so the
// order of the blocks matters.
TEST_F(CameraDialog, NoMarkTwoMarksAndMovingAxes) {
    Simulation::Instance().SetScene(MarkScene({}));
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    // A value other than zero is planted here, so the radius of 0 checked below must have been
    // written by a frame without a mark and cannot be a leftover initial value.
    dlg.m_dMarkRadius = 5;
    dlg.OnPreview();
    ASSERT_TRUE(WaitFrames(3));
    ASSERT_TRUE(Pause());
    EXPECT_FALSE(dlg.m_bMarkFound);
    // Without a mark both offsets hold this huge number, not 0, because 0 is a valid result for a
    // mark exactly in the centre. Code that reads the offsets has to look at m_bMarkFound first.
    EXPECT_EQ(dlg.m_dOffsetX, 99999999999.0);
    EXPECT_EQ(dlg.m_dOffsetY, 99999999999.0);
    EXPECT_EQ(dlg.m_dMarkRadius, 0.0);

    // Two marks 4 mm apart in two-mark mode: the radius is the distance of their centres.
    Simulation::Instance().SetScene(MarkScene({{kPoseX - 2, kPoseY}, {kPoseX + 2, kPoseY}}));
    // The mode is switched while the capture is still paused, so the frames after Resume() meet
    // the new scene and the new mode together.
    g_bTwoMarkMode = 1;
    Resume();
    ASSERT_TRUE(WaitFor([&] { return dlg.m_bMarkFound.load(); }));
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_TRUE(Pause());
    // 4 mm at 0.05 mm per pixel is 80 px. In this mode m_dMarkRadius carries a distance, not the
    // size of a mark.
    EXPECT_NEAR(dlg.m_dMarkRadius, 80, 1.0);
    {
        // The list of centres is guarded by this mutex, unlike the single values read around it.
        // The inner block releases the lock before the capture is resumed; holding it longer could
        // stall the capture thread.
        std::lock_guard<std::mutex> lock(dlg.m_hMarkCentresMutex);
        ASSERT_EQ(dlg.m_vecMarkCentres.size(), 2u);
    }
    g_bTwoMarkMode = 0;

    // While an axis moves, or stands in fault, no recognition runs: the no-mark state every frame.
    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY}}));
    Resume();
    ASSERT_TRUE(WaitFor([&] { return dlg.m_bMarkFound && std::fabs(dlg.m_dOffsetX) < 5; }));
    EXPECT_TRUE(dlg.AxesIdle());
    GtsTrapParameters trap{0.5, 0.5, 0, 0};
    GT_PrfTrap(1);
    GT_SetTrapPrm(1, &trap);
    // The target is chosen far out of reach: at 20 pulses per millisecond, 50,000,000 pulses take
    // about 2,500,000 ms, or some 41 minutes. The axis therefore cannot arrive by itself during
    // the checks.
    GT_SetPos(1, 50'000'000);
    GT_SetVel(1, 20);
    // GT_Update() takes a bit mask of axes, not an axis number; the value 1 is bit 0 and starts
    // axis 1. The profile, position and speed set above take effect only with this call.
    ASSERT_EQ(GT_Update(1), 0);
    Spend(50);
    EXPECT_FALSE(dlg.AxesIdle());
    // A frame begun before the move may still report its mark, so the test first waits for the
    // mark to go. The loop then checks frame by frame that it does not come back while the axis
    // runs.
    ASSERT_TRUE(WaitFor([&] { return !dlg.m_bMarkFound; }));
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(WaitFrames(1));
        EXPECT_FALSE(dlg.m_bMarkFound);
        EXPECT_EQ(dlg.m_dOffsetX, 99999999999.0);
    }
    // "Stop" stops the machine and the locating; the capture goes on.
    static_cast<QPushButton*>(dlg.Control(1572))->click();
    EXPECT_EQ(g_bLocatingAbort, 1);
    EXPECT_EQ(g_bStopRequest, 1);
    // Gives the axis time to slow down and come to rest before it is required to be idle.
    Spend(200);
    ASSERT_TRUE(dlg.AxesIdle());
    // No Resume() or OnPreview() is called here: the mark must come back by itself, which shows
    // that the stop left the capture thread running.
    ASSERT_TRUE(WaitFor([&] { return dlg.m_bMarkFound.load(); }));
    // The alarm is raised on axis 2, while axis 1 did the moving. AxesIdle() must turn false for a
    // fault on another axis even though nothing moves.
    sim.SetServoAlarm(2, true);
    Spend(10);
    EXPECT_FALSE(dlg.AxesIdle());
    ASSERT_TRUE(WaitFor([&] { return !dlg.m_bMarkFound; }));
}

// OpenCV names its Bayer codes one position off the camera's; the pipeline's code of the same name
// followed by the red-blue exchange gives the true colours for each of the four mosaics.
TEST_F(CameraDialog, EveryCameraModelShowsTheTrueColours) {
    struct Case {
        const char* model;
        std::uint32_t format;
        bool bayer, mono;
    } cases[] = {
        {"MV-CU013-80GC", kMvPixelBayerBG8, true, false},    {"MV-CU013-80GC", kMvPixelBayerRG8, true, false},
        {"MV-CU013-A0GC", kMvPixelBayerGB8, true, false},    {"MV-CU013-A0GC", kMvPixelBayerGR8, true, false},
        {"MV-CA013-20GC", kMvPixelRgb8Packed, false, false}, {"MV-CA013-10GM", kMvPixelMono8, false, true},
    };
    Scene red;
    // The three channels differ widely, so exchanged colours cannot slip through: with red and
    // blue swapped, index 2 of the mean would be near 30 instead of 220, far outside the tolerance
    // of 12.
    red.tableColor = {30, 40, 220};  // blue, green, red
    Simulation::Instance().SetScene(red);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.format));
        // Each case starts from an emptied simulation with a single camera, so the scene and the
        // fixed pose are set again after the reset.
        Simulation::Instance().Reset();
        Simulation::Instance().SetScene(red);
        Simulation::Instance().SetFixedPose({kPoseX, kPoseY, 0});
        DeviceConfig config = c.mono    ? DeviceConfig::Mono()
                              : c.bayer ? DeviceConfig::Bayer(c.model)
                                        : DeviceConfig::Colour();
        // The model and the pixel format of the preset are overwritten by the row. That is how one
        // Bayer model can be run with two different mosaics.
        config.model = c.model;
        config.defaultFormat = c.format;
        Simulation::Instance().AddDevice(HeadCamera(config));
        CDialogCamera& dlg = MakeDialog();
        EXPECT_EQ(dlg.m_bBayerCamera, c.bayer);
        EXPECT_EQ(dlg.m_bMonoCamera, c.mono);
        dlg.OnPreview();
        ASSERT_TRUE(WaitFrames(2));
        ASSERT_TRUE(Pause());
        if (c.mono) {
            EXPECT_EQ(dlg.m_pGrabImage.channels(), 1);
            EXPECT_EQ(dlg.m_pShowImage.channels(), 1);
        } else {
            ASSERT_EQ(dlg.m_pShowImage.type(), CV_8UC3);
            // The mean is taken over columns 100 to 299 and rows 100 to 399, away from the
            // picture's edges. The rectangle must lie inside the picture, or OpenCV throws.
            const cv::Scalar mean = cv::mean(dlg.m_pShowImage(cv::Rect(100, 100, 200, 300)));
            EXPECT_NEAR(mean[2], 220, 12);
            EXPECT_NEAR(mean[1], 40, 12);
            EXPECT_NEAR(mean[0], 30, 12);
        }
        // The window goes before the next round resets the simulation under it. The global pointer
        // is cleared as well, so that it does not point at a deleted window.
        dialog.reset();
        g_pCameraDlg = nullptr;
    }
}

// The rows probe the limits of the name match: "10GM" alone is still mono but "0GM" is not, one
// extra letter after "80GC" ends the Bayer match, and an empty name is neither.
TEST_F(CameraDialog, ModelNamesClassifyTheCamera) {
    const struct {
        const char* name;
        bool mono, bayer;
    } rows[] = {
        {"MV-CA013-10GM", true, false},  {"X10GM", true, false},         {"10GM", true, false},
        {"MV-CU013-80GC", false, true},  {"MV-CU013-A0GC", false, true}, {"MV-CU013-80GCX", false, false},
        {"MV-CA013-20GC", false, false}, {"0GM", false, false},          {"", false, false},
    };
    for (const auto& r : rows) {
        // Both flags start as the opposite of the expected value, so ClassifyModel() has to write
        // each of them in every case, including false.
        bool mono = !r.mono, bayer = !r.bayer;
        CDialogCamera::ClassifyModel(r.name, mono, bayer);
        EXPECT_EQ(mono, r.mono) << r.name;
        EXPECT_EQ(bayer, r.bayer) << r.name;
    }
}

// Both a head camera and a video device are present, so the choice is a real one: the head camera
// must be neither opened nor written to, and m_pCamera stays null.
TEST_F(CameraDialog, MachineType4UsesOnlyTheVideoDevice) {
    card.m_Para.m_iMachineType = 4;
    const std::string head = Simulation::Instance().AddDevice(HeadCamera())->Name();
    DeviceConfig videoConfig = HeadCamera();
    videoConfig.serial = "SIM-V0";
    const std::string video = Simulation::Instance().SetVideoDevice(0, videoConfig)->Name();
    CDialogCamera& dlg = MakeDialog();
    dlg.OnPreview();
    ASSERT_TRUE(WaitFrames(2));
    EXPECT_EQ(dlg.m_pCamera, nullptr);
    EXPECT_EQ(Simulation::Instance().JournalCopy().CountEvents(head, "open"), 0);
    EXPECT_TRUE(Writes(head).empty());
    // Any slider move sets the video device's exposure to -4.0.
    for (int position : {1000, 1100, 90000}) {
        const std::size_t before = Writes(video).size();
        // The step from 1000 to 1100 is smaller than the 200 that the head camera's slider
        // requires, yet it must also produce exactly one write.
        dlg.OnExposureSlider(position);
        const auto writes = Writes(video);
        ASSERT_EQ(writes.size(), before + 1);
        EXPECT_EQ(writes.back().feature, "exposure");
        EXPECT_EQ(writes.back().value, "-4");
    }
}

// The distance is measured from the exposure in force, not from the last slider position. 3150 is
// 150 away from 3000 and is ignored; 3250 is 250 away and acts, although it is only 100 from the
// ignored position.
TEST_F(CameraDialog, ExposureSliderActsOnMovesOver200) {
    Simulation::Instance().SetScene(MarkScene({}));
    const std::string camera = Simulation::Instance().AddDevice(HeadCamera())->Name();
    CDialogCamera& dlg = MakeDialog();
    dlg.OnPreview();
    ASSERT_TRUE(WaitFrames(1));
    ASSERT_FLOAT_EQ(dlg.m_fExposure, 3000);
    // Drops the entries from opening and "Preview", so the stops, starts and writes counted below
    // come from the slider alone.
    Simulation::Instance().ClearJournal();
    dlg.OnExposureSlider(3150);
    EXPECT_TRUE(Writes(camera).empty());
    EXPECT_EQ(Simulation::Instance().JournalCopy().CountEvents(camera, "stop"), 0);
    EXPECT_EQ(SavedRecord().m_dExposureEdit, 3000);

    dlg.OnExposureSlider(3250);
    const auto journal = Simulation::Instance().JournalCopy();
    EXPECT_EQ(journal.CountEvents(camera, "stop"), 1);
    EXPECT_EQ(journal.CountEvents(camera, "start"), 1);
    const auto writes = Writes(camera);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().feature, "ExposureTime");
    EXPECT_EQ(writes.back().value, "3250");
    std::int64_t stopped = 0, started = 0;
    for (const auto& e : journal.events) {
        if (e.device == camera && e.what == "stop")
            stopped = e.timeUs;
        if (e.device == camera && e.what == "start")
            started = e.timeUs;
    }
    // The exposure must be written between the stop and the start of grabbing. Equal times are
    // allowed because neighbouring calls can fall within the same microsecond.
    EXPECT_LE(stopped, writes.back().timeUs);
    EXPECT_LE(writes.back().timeUs, started);
    EXPECT_FLOAT_EQ(dlg.m_fExposure, 3250);
    EXPECT_EQ(SavedRecord().m_dExposureEdit, 3250);
    // Grabbing goes on with the new exposure.
    ASSERT_TRUE(WaitFrames(2));
}

TEST_F(CameraDialog, RecordShapeIndex7ShowsAndSaves2) {
    record.m_iShape = 7;
    // Entry 2 of both lists gets values of its own, so the checks show that the radius and
    // threshold are taken from the corrected index 2 and not from the stored 7.
    record.m_dradiusForLocaitionPt[2] = 44;
    record.m_iThreadsholdValue[2] = 77;
    WriteRecord();
    CDialogCamera& dlg = MakeDialog();
    EXPECT_EQ(dlg.m_iShape, 2);
    EXPECT_EQ(static_cast<QComboBox*>(dlg.Control(1960))->currentIndex(), 2);
    EXPECT_EQ(dlg.m_dRadius, 44);
    EXPECT_EQ(dlg.m_iThreshold, 77);
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1568))->text(), "44");
    dlg.SaveCameraPara();
    EXPECT_EQ(SavedRecord().m_iShape, 2);
    // Another shape takes its own threshold and radius.
    auto* shapes = static_cast<QComboBox*>(dlg.Control(1960));
    shapes->setCurrentIndex(0);
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits the signal itself to reach the window's handler.
    emit shapes->activated(0);
    EXPECT_EQ(dlg.m_dRadius, 30);
    EXPECT_EQ(static_cast<QLineEdit*>(dlg.Control(1570))->text(), "100");
}

TEST_F(CameraDialog, ArrowKeysNeverMoveTheFocus) {
    CDialogCamera& dlg = MakeDialog();
    dlg.show();
    dlg.activateWindow();
    // Qt gives a widget the keyboard focus only in the active window, and activation can take a
    // while, so the test waits for it before using setFocus().
    ASSERT_TRUE(WaitFor([&] { return dlg.isActiveWindow(); }, 5000));
    // The direction radios show in the edge mode (on the next tick of timer 0).
    EXPECT_TRUE(dlg.Control(1054)->isHidden());
    dlg.m_bEdgeMode = 1;
    ASSERT_TRUE(WaitFor([&] { return !dlg.Control(1054)->isHidden(); }, 5000));
    // An edit field, a radio button and a combo box are tried because each treats arrow keys
    // differently. By default Qt moves between the radio buttons of a group and changes the entry
    // of a combo box, so the final checks also require both selections to be unchanged.
    for (int id : {1568, 1054, 1960}) {
        QWidget* control = dlg.Control(id);
        control->setFocus();
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == control; }, 5000)) << id;
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(control, &press);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), control) << id << " key " << key;
        }
    }
    EXPECT_TRUE(static_cast<QRadioButton*>(dlg.Control(1054))->isChecked());
    EXPECT_EQ(static_cast<QComboBox*>(dlg.Control(1960))->currentIndex(), 0);
}

// The first close() only ends the barcode position capture and the smart search; the window stays
// open and no abort is raised. The second close() finds that mode off and really closes.
TEST_F(CameraDialog, ClosingHidesSavesAndAbortsButNotDuringTheBarcodePositionCapture) {
    CDialogCamera& dlg = MakeDialog();
    dlg.show();
    dlg.SetSmartSearch(true);
    dlg.m_bBarcodePosMode = 1;
    dlg.close();
    QApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_bSmartSearch, 0);
    EXPECT_EQ(dlg.m_bBarcodePosMode, 0);
    EXPECT_FALSE(dlg.m_bClosed);
    EXPECT_EQ(g_bLocatingAbort, 0);

    // The radius is typed between the two closes, so finding 25 in the record shows that the
    // second close took the value from the edit field.
    static_cast<QLineEdit*>(dlg.Control(1568))->setText("25");
    dlg.close();
    QApplication::processEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.m_bClosed);
    EXPECT_EQ(g_bLocatingAbort, 1);
    EXPECT_EQ(SavedRecord().m_dradiusForLocaitionPt[0], 25);
    // Closed without a smart search: no missing-barcode flag.
    EXPECT_EQ(g_iRunStatusFlags[1], 0);
}

TEST_F(CameraDialog, FirstPointStaysOnWhileContinueCutIsOn) {
    record.m_bFindFirstPoint = 1;
    WriteRecord();
    CDialogCamera& dlg = MakeDialog();
    auto* firstPoint = static_cast<QCheckBox*>(dlg.Control(1696));
    ASSERT_TRUE(firstPoint->isChecked());
    EXPECT_FALSE(dlg.Control(2104)->isHidden());
    card.m_Para.m_bContinue2Cut = 1;
    // click() toggles the box before the handler runs, so the handler has to tick it again as well
    // as keep the option at 1. With "continue cut" off, the same click below goes through.
    firstPoint->click();
    EXPECT_TRUE(firstPoint->isChecked());
    EXPECT_EQ(dlg.m_cameraData.m_bFindFirstPoint, 1);
    EXPECT_FALSE(dlg.Control(2104)->isHidden());
    card.m_Para.m_bContinue2Cut = 0;
    firstPoint->click();
    EXPECT_FALSE(firstPoint->isChecked());
    EXPECT_EQ(dlg.m_cameraData.m_bFindFirstPoint, 0);
    EXPECT_TRUE(dlg.Control(2104)->isHidden());

    // "barcode" on switches on the options a job named by a barcode needs; off ends "continue cut".
    auto* barcode = static_cast<QCheckBox*>(dlg.Control(2105));
    barcode->click();
    EXPECT_EQ(dlg.m_cameraData.m_bAutoBarcodeFileName, 1);
    EXPECT_EQ(card.m_Para.m_bContinue2Cut, 1);
    EXPECT_EQ(card.m_Para.m_bCLoseFileDlg, 1);
    EXPECT_FALSE(dlg.Control(2106)->isHidden());
    barcode->click();
    EXPECT_EQ(card.m_Para.m_bContinue2Cut, 0);
    EXPECT_TRUE(dlg.Control(2106)->isHidden());
}

// Covers two causes with one expected outcome: no camera at all, and a camera whose opening fails.
// In both, error -1 and a null camera must be left behind.
TEST_F(CameraDialog, ACameraThatCannotBeOpenedIsToldToTheMainWindow) {
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "open fails" : "no device");
        Simulation::Instance().Reset();
        mainWindow.texts.clear();
        if (present) {
            auto device = Simulation::Instance().AddDevice(HeadCamera());
            device->AddFault(FaultRule(Fault::OpenFails));
        }
        CDialogCamera& dlg = MakeDialog();
        EXPECT_FALSE(dlg.IsCameraOpen());
        EXPECT_EQ(dlg.m_nCameraError, -1);
        EXPECT_EQ(dlg.m_pCamera, nullptr);
        dlg.OnPreview();
        // The texts were cleared before the window was made, so this count covers the constructor
        // and OnPreview() together: the user is told once, not twice.
        EXPECT_EQ(mainWindow.Count(GetLangText(402).GetString()), 1);
        EXPECT_FALSE(dlg.CaptureThreadRuns());
        // Saving finds nothing grabbing: -1 and no file.
        EXPECT_EQ(dlg.SaveTestImage(), -1);
        EXPECT_FALSE(std::filesystem::exists(m_folder / "Files" / "11111.jpg"));
        dialog.reset();
        g_pCameraDlg = nullptr;
    }
}

TEST_F(CameraDialog, UnreadablePayloadSizeIsToldOnceAndTriedAgain) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY}}));
    auto device = Simulation::Instance().AddDevice(HeadCamera());
    device->AddFault(FaultRule(Fault::PayloadUnreadable));
    CDialogCamera& dlg = MakeDialog();
    dlg.OnPreview();
    // m_nFrameCount also advances on passes that yield no picture. Four passes with the fault
    // still present show that the message is not repeated on each one.
    ASSERT_TRUE(WaitFor([&] { return dlg.m_nFrameCount >= 4; }));
    EXPECT_EQ(mainWindow.Count("failed in get PayloadSize"), 1);
    EXPECT_FALSE(dlg.m_bMarkFound);
    device->ClearFault(Fault::PayloadUnreadable);
    // Nothing is pressed after the fault is cleared: the running capture thread must read the size
    // again by itself and find the mark.
    ASSERT_TRUE(WaitFor([&] { return dlg.m_bMarkFound.load(); }));
    EXPECT_EQ(mainWindow.Count("failed in get PayloadSize"), 1);
}

TEST_F(CameraDialog, GrabTimeOutsAndALostDeviceKeepThePreviousResult) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX + 1, kPoseY}}));
    auto device = Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    ASSERT_TRUE(PreviewUntilFound());
    const double offset = dlg.m_dOffsetX;
    EXPECT_NEAR(offset, -20, 0.6);
    for (const Fault fault : {Fault::FramesStop, Fault::DeviceLost}) {
        SCOPED_TRACE(ruviri::camsim::FaultName(fault));
        // The fault is set before the scene is emptied, so no frame without a mark can be
        // delivered. If one were still evaluated, the mark would be lost and the checks below
        // would fail.
        device->AddFault(FaultRule(fault, ruviri::camsim::NowUs()));
        Simulation::Instance().SetScene(MarkScene({}));
        const int passes = dlg.m_nFrameCount;
        ASSERT_TRUE(WaitFor([&] { return dlg.m_nFrameCount >= passes + 5; }));
        EXPECT_TRUE(dlg.m_bMarkFound);
        // Compared exactly, without a tolerance: the stored value must be left untouched, not
        // calculated again to something close.
        EXPECT_EQ(dlg.m_dOffsetX, offset);
        Simulation::Instance().SetScene(MarkScene({{kPoseX + 1, kPoseY}}));
        // Only the stopped frames are healed, and the camera must then deliver again. The lost
        // device comes last and stays lost, so the window is closed below with the fault still in
        // force.
        if (fault == Fault::FramesStop) {
            device->ClearFault(fault);
            ASSERT_TRUE(WaitFrames(2));
            EXPECT_TRUE(dlg.m_bMarkFound);
        }
    }
    // The lost camera closes without trouble.
    dialog.reset();
    g_pCameraDlg = nullptr;
}

TEST_F(CameraDialog, ClosingWaitsForTheFrameInWork) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY}}));
    Simulation::Instance().AddDevice(HeadCamera());
    for (int round = 0; round < 3; ++round) {
        CDialogCamera& dlg = MakeDialog();
        dlg.OnPreview();
        // Waiting for the busy flag places the deletion inside a frame. After the reset the
        // reference dlg is no longer valid, so only the global run flag is checked. The same
        // device is opened again in each round.
        ASSERT_TRUE(WaitFor([&] { return dlg.m_bGrabBusy == 1; }));
        // Deleted while the capture thread is inside a frame: the close waits for it.
        dialog.reset();
        g_pCameraDlg = nullptr;
        EXPECT_EQ(g_bCaptureRun, 0);
    }
}

TEST_F(CameraDialog, StopCaptureEndsTheThreadAndPreviewStartsANewOne) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY}}));
    Simulation::Instance().AddDevice(HeadCamera());
    CDialogCamera& dlg = MakeDialog();
    ASSERT_TRUE(PreviewUntilFound());
    EXPECT_TRUE(dlg.StopCapture());
    EXPECT_FALSE(dlg.CaptureThreadRuns());
    EXPECT_EQ(dlg.m_bGrabBusy, 0);
    const int frames = dlg.m_nFrameCount;
    // A thread that was still alive would raise the frame count within these 200 ms. An unchanged
    // count shows that the capture has really ended and is not merely paused.
    Spend(200);
    EXPECT_EQ(dlg.m_nFrameCount, frames);
    dlg.OnPreview();
    EXPECT_TRUE(dlg.CaptureThreadRuns());
    ASSERT_TRUE(WaitFrames(2));
}

// The simulated head camera sees the table under cutter 3 at the card's X and Y.
TEST_F(CameraDialog, ThePoseSourceFollowsTheCard) {
    card.m_Para.m_dDisToLightX[3] = 30;
    card.m_Para.m_dDisToLightY[3] = -20;
    card.m_Para.m_dMaterialThickness = 2;
    InstallCameraPoseSource(&card);
    const double perMm = card.m_dAxisPulsePerMm[0];
    GtsTrapParameters trap{1, 1, 0, 0};
    GT_PrfTrap(1);
    GT_SetTrapPrm(1, &trap);
    // The controller counts in whole pulses, so the 120 mm are converted with the axis scale and
    // rounded.
    GT_SetPos(1, std::lround(120 * perMm));
    GT_SetVel(1, 50);
    ASSERT_EQ(GT_Update(1), 0);
    // GT_Update() returns as soon as the move has started, so the status word is polled until its
    // moving bit is clear. An earlier reading would give a pose on the way to the target.
    ASSERT_TRUE(WaitFor([] {
        long status = 0;
        GT_GetSts(1, &status);
        return (status & kGtsStatusMoving) == 0;
    }));
    Spend(50);
    const ruviri::camsim::HeadPose pose = Simulation::Instance().PoseAt(ruviri::win::NowMicroseconds());
    // The axis direction decides the sign of the travel, but not that of the cutter's offset: 120
    // + 30 = 150 with a positive direction, -120 + 30 = -90 with a negative one. Y was not moved,
    // so its offset of -20 remains.
    EXPECT_NEAR(pose.x, 120 * (card.m_iAxisDirSign[0] < 0 ? -1 : 1) + 30, 0.01);
    EXPECT_NEAR(pose.y, -20, 0.01);
    EXPECT_EQ(pose.height, 2);
}

TEST_F(CameraDialog, RestartReplacesTheWindowAndPreviews) {
    Simulation::Instance().SetScene(MarkScene({{kPoseX, kPoseY}}));
    Simulation::Instance().AddDevice(HeadCamera());
    InstallCameraDialog(card);
    // The head camera now looks where the card's cutter 3 stands.
    const ruviri::camsim::HeadPose pose = Simulation::Instance().PoseAt(ruviri::win::NowMicroseconds());
    EXPECT_NEAR(pose.x, card.m_Para.m_dDisToLightX[3], 1e-9);
    // The scene is built again around the pose just read, because installing the window moved the
    // camera's view. With the mark at the optical centre the replaced window can find it later.
    Simulation::Instance().SetScene(MarkScene({{pose.x, pose.y}}));
    CDialogCamera* first = g_pCameraDlg;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(first->IsCameraOpen());
    // "restart" does nothing while a cutting thread exists; otherwise the window is replaced.
    g_dwCutThreadId[0] = 1;
    static_cast<QPushButton*>(first->Control(1489))->click();
    // Runs events for a moment, so that a restart wrongly queued by the click would have time to
    // happen before the pointer is checked.
    Spend(20);
    EXPECT_EQ(g_pCameraDlg, first);
    g_dwCutThreadId[0] = 0;
    static_cast<QPushButton*>(first->Control(1489))->click();
    // The new window may take the old one's place in memory: it is told by being shown.
    ASSERT_TRUE(WaitFor([&] { return g_pCameraDlg != nullptr && g_pCameraDlg->isVisible(); }));
    CDialogCamera* second = g_pCameraDlg;
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    // The test presses no "Preview" on the new window: the restart itself must start the capture
    // thread and lead to a found mark.
    EXPECT_TRUE(WaitFor([&] { return second->CaptureThreadRuns() && second->m_bMarkFound; }));
    UninstallCameraDialog();
    EXPECT_EQ(g_pCameraDlg, nullptr);
    InstallCameraPoseSource(nullptr);
}

}  // namespace
