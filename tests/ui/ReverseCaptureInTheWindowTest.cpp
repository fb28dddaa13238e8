// The reverse-side capture from the program's own main window: the view made the run's capture
// window at start-up, and the job panel's button 2172, shown once the reverse capture is chosen,
// opens the edge-capture settings, whose OK stores them in the machine parameters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "machine/card/NewMotionCard.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/Application.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeftInfoPannel.h"
#include "view/RuviRIView.h"
#include "dialogs/vision/calibration/DlgReverseCapture.h"

namespace {

using ReverseCaptureInTheWindow = road_test::MainWindowShellFixture;

TEST_F(ReverseCaptureInTheWindow, ButtonOfTheJobPanelOpensTheSettingsThatOkStores) {
    ruviri::InitApplicationProcess(*qApp);
    CMainFrame& frame = Start(1);
    EXPECT_NE(qobject_cast<CDlgReverseCpature*>(g_pDlgReverseCapture), nullptr) << "the view made the window";
    CDlgLeft1& options = *frame.JobOptionsPanel();
    frame.LeftInfoPanel()->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kJobOptionsTab);
    ASSERT_TRUE(options.isVisible());
    auto* button = options.findChild<QPushButton*>("2172");
    ASSERT_NE(button, nullptr);
    auto* choose = options.findChild<QCheckBox*>("1968");
    ASSERT_NE(choose, nullptr);
    if (choose->isChecked())
        choose->click();
    EXPECT_FALSE(button->isVisible());
    choose->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 3000));

    bool seen = false;
    QTimer::singleShot(300, [&] {
        auto* settings = qobject_cast<CDlgReverseCapturePara*>(QApplication::activeModalWidget());
        if (settings == nullptr) {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<CDlgReverseCapturePara*>(window); found && found->isVisible())
                    settings = found;
        }
        if (settings == nullptr)
            return;
        seen = true;
        const auto set = [&](int id, const char* text) {
            settings->findChild<QLineEdit*>(QString::number(id))->setText(text);
        };
        set(1383, "40");
        set(1384, "2");
        set(1386, "1");
        set(1385, "25");
        set(1387, "600");
        settings->grab().save(QString(RUVIRI_SCREENSHOT_DIR) + "/reverse_capture_settings_window.png", "PNG");
        settings->findChild<QPushButton*>("1")->click();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(seen) << "the settings window opened";
    Shot("reverse_capture_in_the_window");
    const MachineParameters& p = ruviri::InitMachineCard().m_Para;
    EXPECT_EQ(p.m_dReverseCaptureUnitLen_X, 40);
    EXPECT_EQ(p.m_dReverseCaptureCount_X, 2);
    EXPECT_EQ(p.m_dReverseCaptureUnitLen_Y, 25);
    EXPECT_EQ(p.m_dReverCaptureAvoidDis, 600);
    choose->click();
}

}  // namespace
