// The edge detection as the operator reaches it: the tool-button bar's button opens the dialog
// over the program's main window, a shape button measures the sheet lying under the head on the
// simulated machine, and the measured outline joins the job in the view.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "dialogs/DialogEdgeDetection.h"
#include "machine/card/CardHooks.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgLeftControl.h"
#include "ui/MainFrame.h"

namespace {

class EdgeDetectionInTheWindow : public road_test::MainWindowShellFixture,
                                 public ::testing::WithParamInterface<int> {
protected:
    void TearDown() override {
        MainWindowShellFixture::TearDown();
        // The other tests of the program see the bar as it is without the dialog.
        CDlgLeftControl::WindowHooks() = m_savedHooks;
        ruviri::SetCardMeasureHooks({});
    }
    CDlgLeftControl::Hooks m_savedHooks = CDlgLeftControl::WindowHooks();
};

TEST_P(EdgeDetectionInTheWindow, ASheetUnderTheHeadBecomesACurveOfTheJob) {
    const int language = GetParam();
    const QString suffix = language == 1 ? "en" : "zh";
    // As the program's start-up installs it, before the bar is made.
    ruviri::InstallEdgeDetectionDialog();
    Start(language);
    CNewMotionCard& card = ruviri::InitMachineCard();
    MachineParameters& p = card.m_Para;
    // The simulated machine's distance sensor reads channel 1.
    p.m_iHeightPort = 1;
    p.m_dMaterialThickness = 5.0;
    p.m_dSensorDetectVel = 2.0;
    p.m_dContourOffsetDistance = 0.0;
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;
    // A sheet round the head, which stands at (1250, 800).
    m_sim->AddMaterial(ruviri::gts::Material{1100, 650, 1500, 950, 5.0});
    Answer([](const std::string&) { return IDYES; });

    CDlgLeftControl* bar = Frame().ToolBar();
    ASSERT_NE(bar, nullptr);
    QToolButton* open = bar->Button(1743);
    ASSERT_TRUE(open->isEnabled());
    bool opened = false;
    bool found = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDialogEdgeDetection*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        opened = true;
        QTest::qWait(100);
        ScreenShot("edge_detection_dialog_in_window_" + suffix);
        qobject_cast<QPushButton*>(dialog->GetDlgItem(CDialogEdgeDetection::kPolygonButton))->click();
        found = QTest::qWaitFor([&] { return Document().m_arrCurves.GetSize() == 1; }, 60000);
        dialog->reject();
    });
    open->click();
    EXPECT_TRUE(opened);
    ASSERT_TRUE(found);
    card.JoinWorkers();
    const CBox3D box = Document().m_arrCurves[0]->GetBoundingRect(true);
    EXPECT_NEAR(box.m_dMinX, 1100, 0.2);
    EXPECT_NEAR(box.m_dMaxX, 1500, 0.2);
    EXPECT_NEAR(box.m_dMinY, 650, 0.2);
    EXPECT_NEAR(box.m_dMaxY, 950, 0.2);
    const auto said = Messages();
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.front(), GetLangText(633).GetString());
    QTest::qWait(100);
    Shot("edge_detection_polygon_found_" + suffix);
}

INSTANTIATE_TEST_SUITE_P(Languages, EdgeDetectionInTheWindow, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "English" : "Chinese";
                         });

}  // namespace
