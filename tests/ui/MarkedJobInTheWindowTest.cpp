// A job with registration marks run by its pages from the job options' "on/off" in the program's
// own main window, on the simulated machine and head camera: the top camera has located the marks
// on a sheet laid turned and shifted, so the run brings the head camera straight to the first mark,
// the camera window finds all four, the job is fitted onto them and the knife cuts the square
// where it is printed. Screenshots go to build/tests/screenshots.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <cmath>

#include "app/document/RuviRIDoc.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/io/CardCameraRegistration.h"
#include "platform/camsim/Simulation.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeftInfoPannel.h"
#include "vision/calibration/CameraData.h"
#include "dialogs/vision/camera/CameraDialogInstall.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "dialogs/vision/camera/DialogCameraReverseLink.h"

namespace {

using MarkedJobInTheWindow = road_test::MainWindowShellFixture;

// Where the printed sheet puts a drawn point: turned by 0.8 degrees about (300, 225) and shifted
// by (3.2, -1.7) mm.
cv::Point2d Printed(double x, double y) {
    const double a = 0.8 * M_PI / 180.0, dx = x - 300, dy = y - 225;
    return {300 + dx * std::cos(a) - dy * std::sin(a) + 3.2, 225 + dx * std::sin(a) + dy * std::cos(a) - 1.7};
}

TEST_F(MarkedJobInTheWindow, TheRunToggleCutsAMarkedPageWhereTheSheetIsPrinted) {
    // The head camera's picture scale and the recognition of the round marks.
    CameraData camera;
    camera.SetDefaults();
    camera.m_a = -0.05 / 500.0;
    camera.m_b = 0.05;
    camera.m_iShape = 0;
    for (int shape = 0; shape < 3; ++shape) {
        camera.m_dradiusForLocaitionPt[shape] = 30;
        camera.m_iThreadsholdValue[shape] = 100;
    }
    camera.m_bStarthighEfficientLocate = 1;
    camera.m_dStepDis = 1;
    camera.m_iRotationAngle = 10;
    ASSERT_TRUE(camera.Save(CameraParaFilePath()));
    CNewMotionCard& card = ruviri::InitMachineCard();
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[0] = 0;
    p.m_bActive[0] = true;
    p.m_bActive[3] = true;
    const int sequence[] = {1, 2, 3, 4};
    std::copy(std::begin(sequence), std::end(sequence), p.m_iCutterSequence);
    for (int head = 0; head < kCutterCount; ++head)
        p.m_dDisToLightX[head] = p.m_dDisToLightY[head] = 0.0;
    p.m_bStartTopCameraLocation = 1;
    p.m_bCutFromCurrentPage = 0;

    Start(1);
    // The camera window and the card's registration links, as the program installs them.
    InstallCameraDialog(card);
    InstallReverseCaptureLinks();
    ASSERT_NE(g_pCameraDlg, nullptr);
    const std::vector<cv::Point2d> marks = {{200, 150}, {400, 150}, {400, 300}, {200, 300}};
    ruviri::camsim::Scene scene;
    scene.tableColor = {235, 235, 235};
    for (const cv::Point2d& mark : marks)
        scene.AddMark(ruviri::camsim::MarkShape::Circle, Printed(mark.x, mark.y), 3.0, {20, 20, 20});
    ruviri::camsim::Simulation::Instance().SetScene(scene);

    // The job: a rectangle for the knife inside the four marks, 160 to 300 by 115 to 225.
    Document().AddRectangleShape(230, 170, 140, 110);
    Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrSelKind.GetSize() == 1; }, 3000));
    Press(Qt::Key_F1);
    Press(Qt::Key_Escape);
    CCompoundCurve* square = Document().m_arrCurves[0];
    for (const cv::Point2d& mark : marks)
        Document().AddEllipseShape(mark.x, mark.y, 1.5, 1.5);
    for (INT_PTR i = 1; i < Document().m_arrCurves.GetSize(); ++i) {
        Document().m_arrCurves[i]->m_nLayer = 3;
        Document().m_arrCurves[i]->m_iAuxB = square->m_iAuxB;
    }
    // What the top camera located: each printed mark within a few tenths.
    Document().m_vecMarkPoints.clear();
    Document().m_vecLocatedMarks.clear();
    for (const cv::Point2d& mark : marks) {
        const cv::Point2d printed = Printed(mark.x, mark.y);
        Document().m_vecMarkPoints.emplace_back(mark.x, mark.y, 0.0);
        Document().m_vecLocatedMarks.emplace_back(printed.x + 0.3, printed.y - 0.2, 0.0);
    }
    card.m_bTopCameraLocated = 1;
    for (int& homed : card.m_bAxisHomed)
        homed = 1;
    Document().RecomputeExtents();
    Press(Qt::Key_F, Qt::ControlModifier);
    Shot("marked_page_run_job_en");

    CDlgLeft1& options = *Frame().JobOptionsPanel();
    Frame().LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    m_sim->ClearJournal();
    ClearMessages();
    Answer([](const std::string&) { return IDOK; });
    QTest::mouseClick(options.Item<QPushButton>(1586), Qt::LeftButton);
    CDialogCamera& cameraWindow = *g_pCameraDlg;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return cameraWindow.isVisible() && cameraWindow.m_bMarkFound.load(); }, 30000))
        << "the camera window shows the first mark; visible " << cameraWindow.isVisible() << ", said "
        << ::testing::PrintToString(Messages()) << ", pages " << Document().GetPageCount() << ", aborted "
        << card.m_bRunAborted << ", run " << options.IsPageRunActive() << "\n"
        << ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    QTest::qWait(300);
    ScreenShot("marked_page_run_camera_en");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !options.IsPageRunActive(); }, 90000));
    EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(card.m_bRunAborted, 0) << ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    EXPECT_EQ(cameraWindow.m_vecFoundMarks.size(), marks.size());

    // The knife's corners where the square is printed, within a tenth of a millimetre.
    const auto journal = m_sim->JournalCopy();
    std::vector<cv::Point2d> ends;
    for (const auto& segment : journal.segments)
        if (segment.crd == 1 && segment.userSegment > 0)
            ends.emplace_back(segment.end[0] / p.m_dPulseStep[0], segment.end[1] / p.m_dPulseStep[1]);
    ASSERT_FALSE(ends.empty());
    double worst = 0;
    for (const cv::Point2d& corner :
         std::vector<cv::Point2d>{{160, 115}, {300, 115}, {300, 225}, {160, 225}}) {
        const cv::Point2d printed = Printed(corner.x, corner.y);
        double best = 1e9;
        for (const cv::Point2d& end : ends)
            best = std::min(best, std::hypot(end.x - printed.x, end.y - printed.y));
        worst = std::max(worst, best);
    }
    std::printf("[ figures  ] marked page in the window: printed corners cut within %.4f mm\n", worst);
    EXPECT_LT(worst, 0.1);
    // The drawing keeps its drawn coordinates.
    EXPECT_NEAR(square->GetBoundingRect(true).m_dMinX, 160.0, 1e-6);
    EXPECT_NEAR(square->GetBoundingRect(true).m_dMaxY, 225.0, 1e-6);
    Shot("marked_page_run_done_en");
    p.m_bStartTopCameraLocation = 0;
    card.m_bTopCameraLocated = 0;
    ruviri::SetCardRegistrationHooks({});
    UninstallCameraDialog();
}

}  // namespace
