#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/RuviRIApp.h"
#include "app/document/MainWindowLink.h"
#include "base/Log.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "io/import/DrawingImport.h"
#include "io/import/ImportGroupChooser.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/support/TestSupport.h"
#include "ui/Application.h"
#include "ui/DlgLeft1.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeftControl.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

namespace {

TEST(MainFrameTest, ShowsTitleAndClearsTheViewToItsBackground) {
    // The view's background is the machine parameter, a Windows colour value.
    ruviri::test::CopyDefaultData();
    std::filesystem::create_directories(ruviri::test::ProgramFolder() / "Lang");
    std::filesystem::copy_file(std::filesystem::path(RUVIRI_LANG_DIR) / "ENGLISH.txt",
                               ruviri::test::ProgramFolder() / "Lang" / "ENGLISH.txt",
                               std::filesystem::copy_options::overwrite_existing);
    CNewMotionCard& card = ruviri::InitMachineCard();
    const int saved = card.m_Para.m_color_bg;
    card.m_Para.m_color_bg = RGB(10, 200, 30);
    card.SaveParameters();
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.windowTitle(), "RuviRI");

    CRuviRIView* view = frame.View();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->context(), nullptr);
    EXPECT_NE(view->context()->format().profile(), QSurfaceFormat::CoreProfile)
        << "immediate-mode drawing needs a compatibility context";

    const QImage image = view->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    const QColor pixel = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(pixel.red(), 10, 1);
    EXPECT_NEAR(pixel.green(), 200, 1);
    EXPECT_NEAR(pixel.blue(), 30, 1);
    frame.close();
    card.m_Para.m_color_bg = saved;
    card.SaveParameters();
}

TEST(MainFrameTest, OutsideProgramsWindowsAreFoundOnTheXDisplay) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SetWindowOfProcessFinder({});
    ruviri::InstallWindowOfProcessFinder();
    QWidget window;
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt names the process on its top-level windows; the first visible one is the answer.
    const HWND found = FindWindowOfProcess(static_cast<int>(getpid()));
    ASSERT_NE(found, nullptr);
    bool ours = false;
    for (QWindow* topLevel : QGuiApplication::topLevelWindows())
        ours = ours || (topLevel->isVisible() && reinterpret_cast<HWND>(topLevel->winId()) == found);
    EXPECT_TRUE(ours);
    // A process without windows (the number is above Linux's largest process id).
    EXPECT_EQ(FindWindowOfProcess(4194305), nullptr);
    SetWindowOfProcessFinder({});
}

TEST(MainFrameTest, NumbersStayInTheCLocale) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    ruviri::InitApplicationProcess(*qApp);
    // The plotter imports of later tests in this program run without the pen-group dialog.
    SetImportGroupChooser({});
    // ... and the DXF imports without the filter dialog, which start-up installs.
    EXPECT_TRUE(static_cast<bool>(SetImportFilterChooser({})));
    // The main view's placements are counted by the nesting client view.
    EXPECT_TRUE(static_cast<bool>(PlacementCountHook()));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
    EXPECT_DOUBLE_EQ(std::strtod("2.25", nullptr), 2.25);
}

// Each window that the start-up's hooks open on a card opens nothing while there is none (a
// widget in no main window before the program's card exists): a log line names the window, and
// nothing crashes.
TEST(MainFrameTest, StartUpWindowsWithoutACardOpenNothingAndSaySo) {
    ruviri::test::CopyDefaultData();
    ruviri::InitApplicationProcess(*qApp);
    SetImportGroupChooser({});
    SetImportFilterChooser({});
    CNewMotionCard* const programCard = g_pMotionCard;
    g_pMotionCard = nullptr;
    const std::function<void()> heightMap = SetHeightMapHandler({});
    SetHeightMapHandler(heightMap);
    ASSERT_NE(GetWindowOpener(), nullptr);
    // The I/O settings open on the system parameter dialog's own card: one made without a card.
    CDlgNewSystemParameter systemParameters(nullptr, nullptr, nullptr);
    struct Case {
        const char* window;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"Seal part dialog", [] { CDlgLeftControl::WindowHooks().openSealPart(nullptr); }},
        {"Height map dialog", heightMap},
        {"Edge detection dialog", [] { CDlgLeftControl::WindowHooks().openEdgeDetection(nullptr); }},
        {"Barcode settings", [] { GetFileTreeWindows().runBarcodeSettings(nullptr); }},
        {"Circle fit dialog", [] { EXPECT_EQ(GetWindowOpener()->RunCircleFitDialog(), IDCANCEL); }},
        {"Tool setting window",
         [] { EXPECT_EQ(ruviri::GetToolSettingWindowRunner()(nullptr, 0), IDCANCEL); }},
        {"I/O settings", [&] { systemParameters.OnIOSetting(); }},
        {"Reverse capture settings", [] { CDlgLeft1::ReverseCaptureSettingsHook()(nullptr); }},
        {"Machine view", [] { EXPECT_FALSE(GetWindowOpener()->RunMachineView(CRect(0, 0, 640, 480))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::filesystem::remove(ruviri::LogFilePath());
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                opened = true;
                window->close();
            }
        });
        c.open();
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened);
        std::ifstream in(ruviri::LogFilePath(), std::ios::binary);
        std::stringstream log;
        log << in.rdbuf();
        EXPECT_NE(log.str().find(std::string(c.window) + " not opened: no card"), std::string::npos)
            << log.str();
    }
    g_pMotionCard = programCard;
}

}  // namespace
