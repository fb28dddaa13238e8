// The window opener of the hand-over commands: files go to the desktop as file URLs (only files
// that exist), the windows not in the program answer that nothing opened, and the registration.
#include <gtest/gtest.h>

#include <QObject>
#include <QUrl>
#include <filesystem>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "geometry/records/SealPartPara.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct RecordingDesktop {
    bool answer = true;
    std::vector<QUrl> opened;
    CWindowOpener::DesktopOpener Opener() {
        return [this](const QUrl& url) {
            opened.push_back(url);
            return answer;
        };
    }
};

fs::path MakeFile(const std::string& name) {
    const fs::path folder = ruviri::test::ProgramFolder() / "Log";
    fs::create_directories(folder);
    const fs::path path = folder / fs::path(name);
    ruviri::test::WriteFileBytes(path, "text\n");
    return path;
}

TEST(WindowOpener, FilesOpenAsFileUrlsWithTheirWholeName) {
    // Characters that a command line or a URL parsed from text would take apart.
    for (const char* name : {"krv.log", "short cut #1?.txt", "快捷键;rm -rf.txt", "-x.txt"}) {
        SCOPED_TRACE(name);
        for (bool answer : {true, false}) {
            const fs::path path = MakeFile(name);
            RecordingDesktop desktop;
            desktop.answer = answer;
            CWindowOpener opener(desktop.Opener());
            EXPECT_EQ(opener.OpenWithDesktop(CString(path.string().c_str())), answer);
            ASSERT_EQ(desktop.opened.size(), 1u);
            EXPECT_TRUE(desktop.opened[0].isLocalFile());
            EXPECT_EQ(desktop.opened[0].toLocalFile().toStdString(), path.string());
        }
    }
}

TEST(WindowOpener, NothingThatIsNotAFileGoesToTheDesktop) {
    const fs::path folder = ruviri::test::ProgramFolder() / "Log";
    fs::create_directories(folder);
    for (const std::string& path : {std::string(), (folder / "missing.txt").string(), folder.string()}) {
        SCOPED_TRACE(path);
        RecordingDesktop desktop;
        CWindowOpener opener(desktop.Opener());
        EXPECT_FALSE(opener.OpenWithDesktop(CString(path.c_str())));
        EXPECT_TRUE(desktop.opened.empty());
    }
}

// The painter command's window is the one inkjet coder window: made hidden once, then shown.
TEST(WindowOpener, ThePainterWindowIsTheOneCoderWindow) {
    CWindowOpener opener;
    EXPECT_FALSE(opener.HasPainterWindow());
    EXPECT_EQ(ruviri::CoderWindow(), nullptr);
    ASSERT_TRUE(opener.CreatePainterWindow());
    CDlgSerialCtrl* window = ruviri::CoderWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(opener.HasPainterWindow());
    EXPECT_TRUE(opener.CreatePainterWindow());
    EXPECT_EQ(ruviri::CoderWindow(), window);
    opener.ShowPainterWindow();
    EXPECT_TRUE(window->isVisible());
    // The print run's coder is this window: not ready, so nothing is printed.
    EXPECT_FALSE(ruviri::SendCoderPrintLines({"AB"}, 4));
    ruviri::DestroyCoderWindow();
    EXPECT_FALSE(opener.HasPainterWindow());
    EXPECT_FALSE(ruviri::SendCoderPrintLines({"AB"}, 4));
}

TEST(WindowOpener, WindowsNotInTheProgramOpenNothing) {
    CWindowOpener opener;
    EXPECT_FALSE(opener.RunLargeMachineSettings());
    EXPECT_FALSE(opener.ShowPlotSettings());
    EXPECT_EQ(opener.RunCircleFitDialog(), IDCANCEL);
    IWindowOpener::CurveGroups parts(2);
    IWindowOpener::CurveGroups sheets(1);
    EXPECT_EQ(opener.RunNestTaskDialog(nullptr, parts, sheets), nullptr);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(sheets.size(), 1u);
}

TEST(WindowOpener, TheNestingTaskRunsTheWindowHandedInWithTheDocumentsDialogAndGroups) {
    CWindowOpener opener;
    QObject first;
    std::vector<QObject*> passed;
    std::vector<std::size_t> partCounts;
    std::vector<std::size_t> sheetCounts;
    CNewMotionCard card;
    g_pMotionCard = &card;
    ruviri::SetNestTaskWindow([&](QObject* dialog, IWindowOpener::CurveGroups& parts,
                                  IWindowOpener::CurveGroups& sheets, CNewMotionCard& given) {
        EXPECT_EQ(&given, &card);
        passed.push_back(dialog);
        partCounts.push_back(parts.size());
        sheetCounts.push_back(sheets.size());
        parts.clear();
        sheets.clear();
        return dialog != nullptr ? dialog : &first;
    });
    IWindowOpener::CurveGroups parts(3);
    IWindowOpener::CurveGroups sheets(1);
    EXPECT_EQ(opener.RunNestTaskDialog(nullptr, parts, sheets), &first);
    EXPECT_TRUE(parts.empty());
    EXPECT_TRUE(sheets.empty());
    EXPECT_EQ(opener.RunNestTaskDialog(&first, parts, sheets), &first);
    EXPECT_EQ(passed, (std::vector<QObject*>{nullptr, &first}));
    EXPECT_EQ(partCounts, (std::vector<std::size_t>{3, 0}));
    EXPECT_EQ(sheetCounts, (std::vector<std::size_t>{1, 0}));
    // Without the program's card the dialog does not open and the groups stay with the caller.
    g_pMotionCard = nullptr;
    parts.resize(2);
    EXPECT_EQ(opener.RunNestTaskDialog(&first, parts, sheets), nullptr);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(passed.size(), 2u);
    ruviri::SetNestTaskWindow({});
    EXPECT_EQ(opener.RunNestTaskDialog(&first, parts, sheets), nullptr);
}

TEST(WindowOpener, TheCircleFitRunsTheWindowHandedInAndPassesItsAnswer) {
    CWindowOpener opener;
    int runs = 0;
    int answer = IDOK;
    ruviri::SetCircleFitWindow([&] {
        ++runs;
        return answer;
    });
    EXPECT_EQ(opener.RunCircleFitDialog(), IDOK);
    answer = IDCANCEL;
    EXPECT_EQ(opener.RunCircleFitDialog(), IDCANCEL);
    EXPECT_EQ(runs, 2);
    ruviri::SetCircleFitWindow({});
    EXPECT_EQ(opener.RunCircleFitDialog(), IDCANCEL);
}

TEST(WindowOpener, InstalledAtStartAndUnregisteredWhenItEnds) {
    IWindowOpener* before = GetWindowOpener();
    ruviri::InstallWindowOpener();
    EXPECT_NE(dynamic_cast<CWindowOpener*>(GetWindowOpener()), nullptr);
    {
        CWindowOpener local;
        SetWindowOpener(&local);
        EXPECT_EQ(GetWindowOpener(), &local);
    }
    EXPECT_EQ(GetWindowOpener(), nullptr);
    SetWindowOpener(before);
}

}  // namespace

namespace {

// The windows of later dialogs: each entry answers "not opened" and is reported missing until its
// window is handed in, then runs exactly that window with the caller's values.
TEST(WindowOpener, LaterWindowsOpenOnlyOnceHandedIn) {
    using Window = IWindowOpener::Window;
    CWindowOpener opener;
    CRuviRIDoc* doc = nullptr;
    CRuviRIDoc anyDoc;
    for (Window window : {Window::SystemParameters, Window::UserParameters, Window::MachineView,
                          Window::InfillParameters, Window::InformationSheet}) {
        EXPECT_FALSE(opener.HasWindow(window));
    }
    EXPECT_FALSE(opener.RunSystemParameterDialog());
    EXPECT_EQ(opener.RunUserParameterDialog(), IDCANCEL);
    EXPECT_FALSE(opener.RunMachineView(CRect(0, 0, 10, 10)));
    EXPECT_FALSE(opener.RunInfillParameterDialog(anyDoc));
    EXPECT_FALSE(opener.RunInformationSheet(MachineParameters{}, 0, 1, 0, 1, {}, "a.dxf"));

    std::vector<std::string> calls;
    ruviri::SetSystemParameterWindow([&](QWidget*) {
        calls.push_back("system");
        return true;
    });
    ruviri::SetUserParameterWindow([&](QWidget*) {
        calls.push_back("user");
        return static_cast<int>(IDOK);
    });
    ruviri::SetMachineViewWindow([&](QWidget*, const CRect& area) {
        calls.push_back("machine " + std::to_string(area.Width()));
        return true;
    });
    CNewMotionCard card;
    CNewMotionCard* cardSeen = nullptr;
    ruviri::SetInfillParameterWindow([&](CRuviRIDoc& given, QWidget*, CNewMotionCard& onCard) {
        doc = &given;
        cardSeen = &onCard;
        calls.push_back("infill");
        return false;
    });
    ruviri::SetInformationSheetWindow([&](QWidget*, const MachineParameters& para, double minX, double maxX, double,
                                          double, const std::vector<CCompoundCurve*>& curves, const CString& name) {
        calls.push_back("sheet " + std::to_string(static_cast<int>(para.m_dMaterialThickness)) + " " +
                        std::to_string(static_cast<int>(maxX - minX)) + " " +
                        std::to_string(curves.size()) + " " + name.GetString());
        return true;
    });
    for (Window window : {Window::SystemParameters, Window::UserParameters, Window::MachineView,
                          Window::InfillParameters, Window::InformationSheet}) {
        EXPECT_TRUE(opener.HasWindow(window));
    }
    EXPECT_TRUE(opener.RunSystemParameterDialog());
    EXPECT_EQ(opener.RunUserParameterDialog(), IDOK);
    EXPECT_TRUE(opener.RunMachineView(CRect(0, 0, 640, 480)));
    // The infill dialog works on the program's card: without one it does not open.
    EXPECT_FALSE(opener.RunInfillParameterDialog(anyDoc));
    EXPECT_EQ(doc, nullptr);
    g_pMotionCard = &card;
    EXPECT_FALSE(opener.RunInfillParameterDialog(anyDoc));
    g_pMotionCard = nullptr;
    EXPECT_EQ(doc, &anyDoc);
    EXPECT_EQ(cardSeen, &card);
    MachineParameters sheetPara;
    sheetPara.m_dMaterialThickness = 3;
    EXPECT_TRUE(opener.RunInformationSheet(sheetPara, 5, 25, 0, 1, {nullptr, nullptr}, "2027111.dxf"));
    EXPECT_EQ(calls, (std::vector<std::string>{"system", "user", "machine 640", "infill",
                                               "sheet 3 20 2 2027111.dxf"}));

    ruviri::SetSystemParameterWindow({});
    ruviri::SetUserParameterWindow({});
    ruviri::SetMachineViewWindow({});
    ruviri::SetInfillParameterWindow({});
    ruviri::SetInformationSheetWindow({});
    EXPECT_FALSE(opener.HasWindow(Window::InfillParameters));
}

}  // namespace

namespace {

// The seal part entry of the document's "check" command: "not opened" until the dialog is handed
// in, then the dialog on the curve's record.
TEST(WindowOpener, SealPartEntryRunsTheDialogOnTheRecord) {
    CWindowOpener opener;
    CSealPartPara record;
    record.m_circle_diameter_1 = 75;
    EXPECT_FALSE(opener.HasWindow(IWindowOpener::Window::SealPart));
    EXPECT_EQ(opener.RunSealPartDialog(record), IDCANCEL);
    double seen = 0.0;
    CNewMotionCard* cardSeen = nullptr;
    ruviri::SetSealPartWindow([&](QWidget*, const CSealPartPara& given, CNewMotionCard& card) {
        seen = given.m_circle_diameter_1;
        cardSeen = &card;
        return static_cast<int>(IDOK);
    });
    EXPECT_TRUE(opener.HasWindow(IWindowOpener::Window::SealPart));
    // Without the program's card the dialog has nothing to work on and does not open.
    EXPECT_EQ(opener.RunSealPartDialog(record), IDCANCEL);
    EXPECT_EQ(seen, 0.0);
    CNewMotionCard card;
    g_pMotionCard = &card;
    EXPECT_EQ(opener.RunSealPartDialog(record), IDOK);
    g_pMotionCard = nullptr;
    EXPECT_EQ(seen, 75.0);
    EXPECT_EQ(cardSeen, &card);
    ruviri::SetSealPartWindow({});
}

}  // namespace
