// The plot link where windows of other programs cannot be found (the offscreen platform of these
// tests, as on a pure Wayland desktop): the plot program runs in a window of its own and the link
// commands it all the same.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/DlgHuaxianSetting.h"
#include "dialogs/settings/PlotLink.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

bool JournalHas(const fs::path& journal, const std::string& wanted) {
    std::ifstream file(journal);
    for (std::string line; std::getline(file, line);)
        if (line == wanted)
            return true;
    return false;
}

TEST(PlotLinkUnembedded, TheProgramRunsInAWindowOfItsOwnAndTakesTheCommands) {
    ASSERT_NE(QGuiApplication::platformName(), "xcb");
    const fs::path plot = ruviri::test::ProgramFolder() / "Plot";
    fs::create_directories(plot);
    fs::copy_file(RUVIRI_TEST_PLOT_PROGRAM, plot / "Zerna.exe", fs::copy_options::overwrite_existing);
    fs::remove(plot / "journal.txt");
    const QString program = QString::fromStdString((plot / "Zerna.exe").string());
    int pid = 0;
    {
        CNewMotionCard card;
        CDlgHuaxianSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.IsAttachTimerActive(); }, 15000));
        pid = IsProcessRunning("Zerna.exe");
        ASSERT_NE(pid, 0) << "started by the first attach";
        EXPECT_TRUE(plotlink::IsOwnPlotProcess(pid, program));
        EXPECT_FALSE(dialog.HasPlotWindow());
        EXPECT_EQ(dialog.PlotWindowContainer(), nullptr);
        EXPECT_TRUE(dialog.IsLinked());
        EXPECT_TRUE(QTest::qWaitFor([&] { return JournalHas(plot / "journal.txt", "2028 "); }, 3000));
        dialog.findChild<QPushButton*>(ControlName(CDlgHuaxianSetting::kPauseButton))->click();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return JournalHas(plot / "journal.txt", "74 650000000000000000000000"); }, 3000));
        // Open keeps the running copy: it is neither ended nor started again.
        dialog.findChild<QPushButton*>(ControlName(CDlgHuaxianSetting::kOpenButton))->click();
        EXPECT_EQ(IsProcessRunning("Zerna.exe"), pid);
        EXPECT_TRUE(dialog.IsLinked());
    }
    std::ifstream log(ruviri::LogFilePath());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("can be embedded only on an X11 display"), std::string::npos);
    EXPECT_TRUE(plotlink::EndPlotProcess(pid, program)) << "the program kept running after the dialog";
}

TEST(PlotLinkUnembedded, EnterIsSwallowedAndShiftHidesTheDialog) {
    fs::remove_all(ruviri::test::ProgramFolder() / "Plot");
    CNewMotionCard card;
    CDlgHuaxianSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* open = dialog.findChild<QPushButton*>(ControlName(CDlgHuaxianSetting::kOpenButton));
    QSignalSpy clicks(open, &QPushButton::clicked);
    open->setFocus();
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(open, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(clicks.count(), 0) << "Enter pressed no button";
    QTest::keyClick(&dialog, Qt::Key_Shift);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(PlotLinkUnembedded, ThePlotCommandShowsTheRegisteredDialogOnly) {
    fs::remove_all(ruviri::test::ProgramFolder() / "Plot");
    CWindowOpener opener;
    {
        CNewMotionCard card;
        CDlgHuaxianSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        EXPECT_FALSE(opener.ShowPlotSettings()) << "not registered";
        ruviri::SetPlotLinkDialog(&dialog);
        EXPECT_TRUE(opener.ShowPlotSettings());
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_EQ(ruviri::GetPlotLinkDialog(), nullptr) << "a dialog that goes unregisters itself";
    EXPECT_FALSE(opener.ShowPlotSettings());
}

}  // namespace
