// The head offset measurement with a test circle on the simulated card and head camera: the head
// cuts the circle, the simulated camera shows the cut where the simulated tool made it, the
// operator brings the camera over it and presses "Done", and the head's offset is stored; a
// closed camera window or a stop keeps the old offset.
#include <QPushButton>
#include <cmath>

#include "machine/card/CardHooks.h"
#include "tests/dialogs/vision/CameraLocateSupport.h"
#include "dialogs/vision/camera/CameraDialogInstall.h"

namespace {

using namespace locate_test;
using camera_test::Simulation;

// Where the simulated knife of head 0 cuts, from the axes' reference point.
const cv::Point2d kTrueToolOffset{2.5, -1.5};
constexpr double kCircleRadius = 5.0;

class HeadOffsetTest : public LocateFixture {
protected:
    void SetUp() override {
        LocateFixture::SetUp();
        Simulation::Instance().SetScene(camera_test::MarkScene({}));
        Simulation::Instance().AddDevice(camera_test::HeadCamera());
        Simulation::Instance().SetToolOffset(0, kTrueToolOffset);
        InstallCameraPoseSource(&card);
        // The cut circle is a ring: the outer-radius recognition finds it.
        record.m_a = -camera_test::kMmPerPixel / 500.0;
        record.m_b = camera_test::kMmPerPixel;
        record.m_bStarthighEfficientLocate = 1;
        record.m_iShape = 2;
        record.m_dradiusForLocaitionPt[2] = kCircleRadius / camera_test::kMmPerPixel;
        WriteRecord();
        MachineParameters& p = card.m_Para;
        p.m_iCurrentTool[0] = 0;
        p.m_dLocationPtRadius = kCircleRadius;
        p.m_dDisToLightX[0] = 7.0;
        p.m_dDisToLightY[0] = 4.0;
        p.m_dDisToLightX[3] = 0.0;
        p.m_dDisToLightY[3] = 0.0;
        for (int axis = 1; axis <= kAxisCount; ++axis)
            card.m_bAxisHomed[axis - 1] = 1;
        card.SetCurrentHead(0);
        MoveCameraTo(300, 200);
        MakeDialog();
        InstallHeadCameraHooks();
    }
    void TearDown() override {
        ruviri::SetCardCameraHooks({});
        LocateFixture::TearDown();
    }

    // Starts the measurement on a worker, waits until the camera window shows the cut circle and
    // hands over to the operator's part; returns the measurement's result.
    int Measure(const std::function<void()>& operatorPart) {
        std::atomic<int> result{-1};
        ruviri::win::Thread worker([&] { result = card.CutTestCircle(0); });
        const bool shown = WaitFor([&] { return dialog->isVisible() || result != -1; });
        EXPECT_TRUE(shown);
        if (result == -1)
            operatorPart();
        EXPECT_TRUE(WaitFor([&] { return result != -1; }));
        if (result == -1) {
            dialog->m_bClosed = true;
            g_bStopRequest = 1;
        }
        worker.Join();
        return result;
    }
};

TEST_F(HeadOffsetTest, TheCutCircleFoundByTheCameraGivesTheToolsOffset) {
    const CDot start = MachinePosition();
    const int result = Measure([&] {
        // The circle lies at the tool's offset from where the machine stood.
        MoveCameraTo(start.m_dX + kTrueToolOffset.x + 0.7, start.m_dY + kTrueToolOffset.y - 0.4);
        ASSERT_TRUE(WaitFor([&] { return dialog->m_bMarkFound.load(); }));
        ASSERT_TRUE(WaitFrames(2));
        static_cast<QPushButton*>(dialog->Control(1574))->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(card.m_Para.m_dDisToLightX[0], kTrueToolOffset.x, 0.05);
    EXPECT_NEAR(card.m_Para.m_dDisToLightY[0], kTrueToolOffset.y, 0.05);
    // Whole hundredths.
    EXPECT_NEAR(card.m_Para.m_dDisToLightX[0] * 100.0, std::round(card.m_Para.m_dDisToLightX[0] * 100.0),
                1e-6);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(638)});
    EXPECT_TRUE(WaitFor([&] { return !dialog->isVisible(); }));
    // The parameter file holds the new offset.
    MachineParameters saved;
    saved.Load(card.GetParameterFilePath());
    EXPECT_NEAR(saved.m_dDisToLightX[0], card.m_Para.m_dDisToLightX[0], 1e-9);
    // The simulated scene shows the cut: a ring around the tool's place.
    const auto scene = Simulation::Instance().CurrentScene();
    ASSERT_EQ(scene->items.size(), 1u);
    double sumX = 0, sumY = 0;
    for (const cv::Point2d& point : scene->items[0].points) {
        sumX += point.x;
        sumY += point.y;
    }
    const double n = static_cast<double>(scene->items[0].points.size());
    EXPECT_NEAR(sumX / n, start.m_dX + kTrueToolOffset.x, 0.05);
    EXPECT_NEAR(sumY / n, start.m_dY + kTrueToolOffset.y, 0.05);
}

TEST_F(HeadOffsetTest, AClosedCameraWindowOrAStopKeepsTheOldOffset) {
    const struct {
        const char* what;
        std::function<void(CDialogCamera&)> act;
    } cases[] = {
        {"window closed", [](CDialogCamera& dlg) { dlg.close(); }},
        {"stop", [](CDialogCamera&) { g_bStopRequest = 1; }},
        {"emergency stop", [this](CDialogCamera&) { card.StopCutting(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_bStopRequest = 0;
        EXPECT_EQ(Measure([&] { c.act(*dialog); }), 0);
        EXPECT_EQ(card.m_Para.m_dDisToLightX[0], 7.0);
        EXPECT_EQ(card.m_Para.m_dDisToLightY[0], 4.0);
        g_bStopRequest = 0;
        WaitFor([&] { return !dialog->isVisible(); }, 2000);
        dialog->hide();
    }
}

// On a gear machine the lift goes down to the camera's focus after the cut; whatever ends the
// wait, it comes back up where it was and the suction stops.
TEST_F(HeadOffsetTest, EveryWayOutOnAGearMachineBringsTheLiftBackAndStopsTheSuction) {
    constexpr int kFan = 6;
    MachineParameters& p = card.m_Para;
    p.m_bIsGearMachine = 1;
    p.m_dFoucusHeight = 20.0;
    p.m_iFanPort = kFan;
    const struct {
        const char* what;
        std::function<void(CDialogCamera&)> act;
    } cases[] = {
        {"window closed", [](CDialogCamera& dlg) { dlg.close(); }},
        {"stop", [](CDialogCamera&) { g_bStopRequest = 1; }},
        {"emergency stop", [this](CDialogCamera&) { card.StopCutting(); }},
        {"camera window missing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_bStopRequest = 0;
        const double liftBefore = card.GetAxisPos(3);
        std::atomic<double> liftAtFocus{-1.0};
        if (c.act) {
            EXPECT_EQ(Measure([&] {
                          liftAtFocus = card.GetAxisPos(3);
                          card.SetOutputOn(1, kFan);
                          c.act(*dialog);
                      }),
                      0);
        } else {
            const ruviri::CardCameraHooks dialogHooks = ruviri::GetCardCameraHooks();
            ruviri::CardCameraHooks hooks = dialogHooks;
            hooks.showHeadCamera = [&] {
                liftAtFocus = card.GetAxisPos(3);
                card.SetOutputOn(1, kFan);
                return false;
            };
            ruviri::SetCardCameraHooks(hooks);
            std::atomic<int> result{-1};
            ruviri::win::Thread worker([&] { result = card.CutTestCircle(0); });
            EXPECT_TRUE(WaitFor([&] { return result != -1; }));
            if (result == -1)
                g_bStopRequest = 1;
            worker.Join();
            EXPECT_EQ(result, 0);
            ruviri::SetCardCameraHooks(dialogHooks);
        }
        EXPECT_NEAR(liftAtFocus.load(), 20.0, 0.01);
        EXPECT_NEAR(card.GetAxisPos(3), liftBefore, 0.01);
        EXPECT_FALSE(card.IsOutputOn(1, kFan));
        EXPECT_EQ(card.m_Para.m_dDisToLightX[0], 7.0);
        g_bStopRequest = 0;
        WaitFor([&] { return !dialog->isVisible(); }, 2000);
        dialog->hide();
    }
}

// The main window may install other camera hooks while the measurement waits on its worker: the
// measurement goes on with the hooks it began with.
TEST_F(HeadOffsetTest, HooksReplacedDuringTheWaitDoNotEndTheMeasurement) {
    static std::atomic<int> confirms{0};
    confirms = 0;
    ruviri::CardCameraHooks hooks;
    hooks.showHeadCamera = [] {
        ruviri::SetCardCameraHooks({});
        return true;
    };
    hooks.takeConfirmedCentre = [](double&, double&) {
        ++confirms;
        return -2;
    };
    ruviri::SetCardCameraHooks(hooks);
    std::atomic<int> result{-1};
    ruviri::win::Thread worker([&] { result = card.CutTestCircle(0); });
    EXPECT_TRUE(WaitFor([&] { return result != -1; }));
    if (result == -1)
        g_bStopRequest = 1;
    worker.Join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(confirms.load(), 1);
    EXPECT_EQ(card.m_Para.m_dDisToLightX[0], 7.0);
    EXPECT_EQ(card.m_Para.m_dDisToLightY[0], 4.0);
}

// Without the camera window nothing is cut and the operator is told why.
TEST_F(HeadOffsetTest, WithoutTheCameraWindowNothingIsCut) {
    ruviri::SetCardCameraHooks({});
    sim.ClearJournal();
    EXPECT_EQ(card.CutTestCircle(0), 0);
    EXPECT_TRUE(sim.JournalCopy().moves.empty());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Lang(9263)});
    EXPECT_EQ(card.m_Para.m_dDisToLightX[0], 7.0);
}

}  // namespace
