// The head offset measurement with a test circle over the program's own main window, as the
// service technician runs it: the test-cut dialog's head offset button, the question, the circle
// cut where the machine stands, the camera window over the cut and its "Done", and the message
// that the offset is stored. Screenshots of the camera window and of the end go beside the
// test results.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "base/ProgramFolder.h"
#include "dialogs/settings/Dlg4Test.h"
#include "machine/card/NewMotionCard.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "vision/calibration/CameraData.h"
#include "dialogs/vision/camera/CameraDialogInstall.h"
#include "dialogs/vision/camera/DialogCamera.h"

namespace {

using HeadOffsetInTheWindow = road_test::MainWindowShellFixture;

constexpr int kTextAreYouSure = 620;
constexpr int kTextMeasured = 638;
// The simulated machine's knife of head 0 (the shipped camera simulation file).
constexpr double kToolX = 2.5, kToolY = -1.5;

TEST_F(HeadOffsetInTheWindow, TheTestCircleFoundByTheCameraBecomesTheHeadsOffset) {
    // A machine whose head camera is set up: its picture scale, and the outer-radius recognition
    // with the radius of the test circle (5 mm at 0.05 mm a pixel).
    CameraData camera;
    camera.SetDefaults();
    camera.m_a = -0.05 / 500.0;
    camera.m_b = 0.05;
    camera.m_iShape = 2;
    camera.m_dradiusForLocaitionPt[2] = 100.0;
    camera.m_iThreadsholdValue[2] = 100;
    camera.m_bStarthighEfficientLocate = 1;
    ASSERT_TRUE(camera.Save(CameraParaFilePath()));
    CNewMotionCard& card = ruviri::InitMachineCard();
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[0] = 0;
    p.m_dLocationPtRadius = 5.0;
    p.m_dMaterialThickness = 0.0;
    p.m_dDisToLightX[0] = 7.0;
    p.m_dDisToLightY[0] = 4.0;
    p.m_dDisToLightX[3] = 0.0;
    p.m_dDisToLightY[3] = 0.0;

    CMainFrame& frame = Start(1);
    InstallCameraDialog(card);
    ASSERT_NE(g_pCameraDlg, nullptr);
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    card.MoveAxis1By(300.0);
    card.MoveAxis2By(200.0);

    // The test-cut dialog over the window, as the system parameter dialog opens it.
    CDlg4Test dialog(&frame, &card);
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Answer([](const std::string& text) {
        return text == GetLangText(kTextAreYouSure).GetString() ? IDYES : IDOK;
    });
    auto* button = dialog.findChild<QPushButton*>("1988");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);

    CDialogCamera& cameraWindow = *g_pCameraDlg;
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameraWindow.isVisible(); }, 30000))
        << "the camera window shows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return cameraWindow.m_bMarkFound.load(); }, 30000))
        << "the camera finds the cut circle";
    QTest::qWait(300);
    ScreenShot("head_offset_camera_en");
    QTest::mouseClick(cameraWindow.findChild<QPushButton*>("1574"), Qt::LeftButton);

    const std::string measured = GetLangText(kTextMeasured).GetString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto said = Messages();
            return std::find(said.begin(), said.end(), measured) != said.end();
        },
        30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cameraWindow.isVisible(); }, 5000)) << "and hides again";
    card.JoinWorkers();
    EXPECT_NEAR(p.m_dDisToLightX[0], kToolX, 0.05);
    EXPECT_NEAR(p.m_dDisToLightY[0], kToolY, 0.05);
    ScreenShot("head_offset_done_en");
    dialog.close();
    UninstallCameraDialog();
}

}  // namespace
