// The window opener of the hand-over commands: files go to the desktop as file URLs (only files
// that exist), the windows not in the program answer that nothing opened, and the registration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "base/Log.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "geometry/records/SealPartPara.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ProgramCardScope.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Takes the desktop's place in the tests: the callable from Opener() notes each URL it is given
// and returns `answer`, so a test can check both what was handed over and what came back.
struct RecordingDesktop {
    bool answer = true;
    std::vector<QUrl> opened;
    // The callable holds `this`, so the recorder must outlive the opener built with it. `answer`
    // is read at the call and not when the callable is made.
    CWindowOpener::DesktopOpener Opener() {
        return [this](const QUrl& url) {
            opened.push_back(url);
            return answer;
        };
    }
};

// Gives the whole log, or an empty string while there is no log file, so a snapshot can be taken
// before the first line is written.
std::string LogText() {
    return fs::exists(ruviri::LogFilePath()) ? ruviri::test::ReadFileBytes(ruviri::LogFilePath())
                                             : std::string();
}

// How often the text stands in what the log gained after `before`.
int LoggedSince(const std::string& before, const std::string& text) {
    // Only the text behind the old length counts as new: with 100 characters before and 160 now,
    // the last 60 are searched. A log that is shorter than before has been started again, so all
    // of it counts.
    const std::string now = LogText();
    const std::string added = now.size() >= before.size() ? now.substr(before.size()) : now;
    int count = 0;
    // The search goes on behind each hit, so overlapping hits are not counted: "aa" stands twice
    // in "aaaa". The text must not be empty, since the search would then stay at one place.
    for (std::size_t at = added.find(text); at != std::string::npos;
         at = added.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

// The file has to be on disk because OpenWithDesktop passes on only files that exist. A file of
// the same name is written again, so the tests can ask for one name repeatedly.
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
        // Both answers are tried because the opener's result has to be the desktop's own answer.
        // With true alone, an opener that ignores a refusal would pass.
        for (bool answer : {true, false}) {
            const fs::path path = MakeFile(name);
            // A new recorder for each round keeps the count below at exactly one URL for one call.
            RecordingDesktop desktop;
            desktop.answer = answer;
            CWindowOpener opener(desktop.Opener());
            EXPECT_EQ(opener.OpenWithDesktop(CString(path.string().c_str())), answer);
            ASSERT_EQ(desktop.opened.size(), 1u);
            EXPECT_TRUE(desktop.opened[0].isLocalFile());
            // The path must come back unchanged from the URL. In a URL parsed from text, the '#'
            // in "short cut #1?.txt" would start the fragment and cut the name off after "short
            // cut ".
            EXPECT_EQ(desktop.opened[0].toLocalFile().toStdString(), path.string());
        }
    }
}

TEST(WindowOpener, NothingThatIsNotAFileGoesToTheDesktop) {
    const fs::path folder = ruviri::test::ProgramFolder() / "Log";
    fs::create_directories(folder);
    // Three ways not to be a file: no path at all, a name missing from an existing folder, and a
    // folder, which exists but is no file.
    for (const std::string& path : {std::string(), (folder / "missing.txt").string(), folder.string()}) {
        SCOPED_TRACE(path);
        RecordingDesktop desktop;
        CWindowOpener opener(desktop.Opener());
        EXPECT_FALSE(opener.OpenWithDesktop(CString(path.c_str())));
        // The recorder would answer true, so the false above comes from the opener's own check;
        // the empty list confirms that the desktop was not asked.
        EXPECT_TRUE(desktop.opened.empty());
    }
}

// The painter command's window is the one inkjet coder window: made hidden once, then shown.
TEST(WindowOpener, ThePainterWindowIsTheOneCoderWindow) {
    CWindowOpener opener;
    EXPECT_FALSE(opener.HasPainterWindow());
    // The coder window is process-wide, so this holds only if no earlier test has left one behind.
    // This test destroys its own at the end for the same reason.
    EXPECT_EQ(ruviri::CoderWindow(), nullptr);
    // The coder window works on its own port without a card.
    ASSERT_TRUE(opener.CreatePainterWindow(nullptr));
    CDlgSerialCtrl* window = ruviri::CoderWindow();
    ASSERT_NE(window, nullptr);
    // Without a parent no other widget deletes the window, so it stays until DestroyCoderWindow.
    EXPECT_EQ(window->parent(), nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(opener.HasPainterWindow());
    CNewMotionCard card;
    // A second call, now with a card, succeeds but makes no second window: the pointer compared
    // below is the one from the first call.
    EXPECT_TRUE(opener.CreatePainterWindow(&card));
    EXPECT_EQ(ruviri::CoderWindow(), window);
    opener.ShowPainterWindow();
    EXPECT_TRUE(window->isVisible());
    // The print run's coder is this window: not ready, so nothing is printed.
    EXPECT_FALSE(ruviri::SendCoderPrintLines({"AB"}, 4));
    // From here on `window` points to a destroyed object and must not be used; only the opener and
    // the free functions are asked.
    ruviri::DestroyCoderWindow();
    EXPECT_FALSE(opener.HasPainterWindow());
    EXPECT_FALSE(ruviri::SendCoderPrintLines({"AB"}, 4));
}

TEST(WindowOpener, WindowsNotInTheProgramOpenNothing) {
    CWindowOpener opener;
    CNewMotionCard card;
    EXPECT_FALSE(opener.ShowPlotSettings());
    EXPECT_EQ(opener.RunCircleFitDialog(), IDCANCEL);
    // The groups get a size so that the checks below can tell that a call which opens nothing
    // leaves them as they were.
    IWindowOpener::CurveGroups parts(2);
    IWindowOpener::CurveGroups sheets(1);
    EXPECT_EQ(opener.RunNestTaskDialog(nullptr, parts, sheets, &card), nullptr);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(sheets.size(), 1u);
}

TEST(WindowOpener, TheNestingTaskRunsTheWindowHandedInWithTheDocumentsDialogAndGroups) {
    CWindowOpener opener;
    QObject first;
    std::vector<QObject*> passed;
    // The sizes are noted during the call because the window empties the groups before it returns.
    std::vector<std::size_t> partCounts;
    std::vector<std::size_t> sheetCounts;
    // Another card is the process-wide one, so the address check inside the window would fail if
    // the opener used that card in place of the one handed to it.
    ruviri::test::OtherProgramCard global;
    CNewMotionCard card;
    CRuviRIDoc doc;
    doc.SetCard(&card);
    // The window captures locals of this test by reference, so it has to be taken out again before
    // the test ends.
    ruviri::SetNestTaskWindow([&](QObject* dialog, IWindowOpener::CurveGroups& parts,
                                  IWindowOpener::CurveGroups& sheets, CNewMotionCard& given) {
        EXPECT_EQ(&given, &card);
        passed.push_back(dialog);
        partCounts.push_back(parts.size());
        sheetCounts.push_back(sheets.size());
        // Emptying the groups here must be seen by the caller, which shows that they are passed by
        // reference all the way through.
        parts.clear();
        sheets.clear();
        // The first run gets null and answers with a new dialog; later runs give back the dialog
        // they were handed, so the caller can keep using one.
        return dialog != nullptr ? dialog : &first;
    });
    IWindowOpener::CurveGroups parts(3);
    IWindowOpener::CurveGroups sheets(1);
    EXPECT_EQ(opener.RunNestTaskDialog(nullptr, parts, sheets, doc.GetCard()), &first);
    EXPECT_TRUE(parts.empty());
    EXPECT_TRUE(sheets.empty());
    EXPECT_EQ(opener.RunNestTaskDialog(&first, parts, sheets, doc.GetCard()), &first);
    EXPECT_EQ(passed, (std::vector<QObject*>{nullptr, &first}));
    // The first run sees 3 parts and empties them, so the second sees 0; the sheets go from 1 to 0
    // in the same way.
    EXPECT_EQ(partCounts, (std::vector<std::size_t>{3, 0}));
    EXPECT_EQ(sheetCounts, (std::vector<std::size_t>{1, 0}));
    // Without the document's card the dialog does not open and the groups stay with the caller.
    doc.SetCard(nullptr);
    // The parts were emptied by the runs above and are filled again, or an untouched list could
    // not be told from a cleared one.
    parts.resize(2);
    EXPECT_EQ(opener.RunNestTaskDialog(&first, parts, sheets, doc.GetCard()), nullptr);
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(passed.size(), 2u);
    ruviri::SetNestTaskWindow({});
    // This time the card is valid, so the null can only come from the missing window.
    EXPECT_EQ(opener.RunNestTaskDialog(&first, parts, sheets, &card), nullptr);
}

TEST(WindowOpener, TheCircleFitRunsTheWindowHandedInAndPassesItsAnswer) {
    CWindowOpener opener;
    int runs = 0;
    int answer = IDOK;
    // `answer` is read on each run, so changing it between two calls shows that the opener passes
    // on the current result and keeps no old one.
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
    // The registration is process-wide; it is put back at the end so that later tests find what
    // was there before.
    IWindowOpener* before = GetWindowOpener();
    ruviri::InstallWindowOpener();
    EXPECT_NE(dynamic_cast<CWindowOpener*>(GetWindowOpener()), nullptr);
    {
        // The inner block ends the opener's life while it is registered. Its end has to clear the
        // registration, or GetWindowOpener would return a pointer to a destroyed object.
        CWindowOpener local;
        SetWindowOpener(&local);
        EXPECT_EQ(GetWindowOpener(), &local);
    }
    // The result is null: the opener installed before `local` does not come back by itself.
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
    // `doc` is what the infill window notes when it runs, while `anyDoc` is what the test hands
    // in. As long as `doc` is null the window has not been called.
    CRuviRIDoc* doc = nullptr;
    CRuviRIDoc anyDoc;
    for (Window window : {Window::SystemParameters, Window::UserParameters, Window::MachineView,
                          Window::InfillParameters, Window::InformationSheet}) {
        EXPECT_FALSE(opener.HasWindow(window));
    }
    EXPECT_FALSE(opener.RunSystemParameterDialog());
    // The user parameter entry answers with a dialog code, so its "not opened" is IDCANCEL where
    // the others give false.
    EXPECT_EQ(opener.RunUserParameterDialog(), IDCANCEL);
    EXPECT_FALSE(opener.RunMachineView(CRect(0, 0, 10, 10)));
    EXPECT_FALSE(opener.RunInfillParameterDialog(anyDoc));
    EXPECT_FALSE(opener.RunInformationSheet(MachineParameters{}, 0, 1, 0, 1, {}, "a.dxf"));

    // Each window adds one entry with some of its arguments, so a single comparison at the end
    // checks the order, the number of runs and the values.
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
        // The window itself answers false, so the result below is false with and without a card.
        // Only `doc` and `calls` tell whether it ran.
        return false;
    });
    ruviri::SetInformationSheetWindow([&](QWidget*, const MachineParameters& para, double minX, double maxX,
                                          double, double, const std::vector<CCompoundCurve*>& curves,
                                          const CString& name) {
        calls.push_back("sheet " + std::to_string(static_cast<int>(para.m_dMaterialThickness)) + " " +
                        std::to_string(static_cast<int>(maxX - minX)) + " " + std::to_string(curves.size()) +
                        " " + name.GetString());
        return true;
    });
    for (Window window : {Window::SystemParameters, Window::UserParameters, Window::MachineView,
                          Window::InfillParameters, Window::InformationSheet}) {
        EXPECT_TRUE(opener.HasWindow(window));
    }
    EXPECT_TRUE(opener.RunSystemParameterDialog());
    EXPECT_EQ(opener.RunUserParameterDialog(), IDOK);
    EXPECT_TRUE(opener.RunMachineView(CRect(0, 0, 640, 480)));
    // The infill dialog works on the document's card: without one it does not open.
    ruviri::test::OtherProgramCard global;
    EXPECT_FALSE(opener.RunInfillParameterDialog(anyDoc));
    EXPECT_EQ(doc, nullptr);
    anyDoc.SetCard(&card);
    EXPECT_FALSE(opener.RunInfillParameterDialog(anyDoc));
    EXPECT_EQ(doc, &anyDoc);
    EXPECT_EQ(cardSeen, &card);
    // `card` is declared after `anyDoc` and so is destroyed first; the document must not keep a
    // pointer to it.
    anyDoc.SetCard(nullptr);
    MachineParameters sheetPara;
    sheetPara.m_dMaterialThickness = 3;
    // Thickness 3, width 25 - 5 = 20 and two curves give the entry "sheet 3 20 2 2027111.dxf". The
    // curves may be null here because the window handed in only counts them.
    EXPECT_TRUE(opener.RunInformationSheet(sheetPara, 5, 25, 0, 1, {nullptr, nullptr}, "2027111.dxf"));
    EXPECT_EQ(calls, (std::vector<std::string>{"system", "user", "machine 640", "infill",
                                               "sheet 3 20 2 2027111.dxf"}));

    // The windows capture locals of this test by reference, so each is taken out before those go.
    ruviri::SetSystemParameterWindow({});
    ruviri::SetUserParameterWindow({});
    ruviri::SetMachineViewWindow({});
    ruviri::SetInfillParameterWindow({});
    ruviri::SetInformationSheetWindow({});
    EXPECT_FALSE(opener.HasWindow(Window::InfillParameters));
}

}  // namespace

namespace {

// The projector entry shows the window handed in on the caller's card.
TEST(WindowOpener, TheProjectorShowsOnTheCallersCard) {
    ruviri::test::OtherProgramCard global;
    CWindowOpener opener;
    CNewMotionCard card;
    EXPECT_FALSE(opener.HasWindow(IWindowOpener::Window::Projector));
    // The card is valid here, so the refusal comes from the missing window alone.
    EXPECT_FALSE(opener.ShowProjectorDialog(&card));
    CNewMotionCard* seen = nullptr;
    ruviri::SetProjectorWindow([&](CNewMotionCard& onCard) {
        seen = &onCard;
        return true;
    });
    EXPECT_TRUE(opener.HasWindow(IWindowOpener::Window::Projector));
    EXPECT_TRUE(opener.ShowProjectorDialog(&card));
    EXPECT_EQ(seen, &card);
    ruviri::SetProjectorWindow({});
}

// The seal part entry of the document's "check" command: "not opened" until the dialog is handed
// in, then the dialog on the curve's record.
TEST(WindowOpener, SealPartEntryRunsTheDialogOnTheRecord) {
    CWindowOpener opener;
    CSealPartPara record;
    // A value to know the record by: the window must see this 75, while `seen` starts at 0.
    record.m_circle_diameter_1 = 75;
    CNewMotionCard card;
    CRuviRIDoc doc;
    doc.SetCard(&card);
    EXPECT_FALSE(opener.HasWindow(IWindowOpener::Window::SealPart));
    EXPECT_EQ(opener.RunSealPartDialog(record, doc), IDCANCEL);
    double seen = 0.0;
    CNewMotionCard* cardSeen = nullptr;
    CRuviRIDoc* docSeen = nullptr;
    ruviri::SetSealPartWindow(
        [&](QWidget*, const CSealPartPara& given, CRuviRIDoc& forDoc, CNewMotionCard& onCard) {
            seen = given.m_circle_diameter_1;
            docSeen = &forDoc;
            cardSeen = &onCard;
            return static_cast<int>(IDOK);
        });
    EXPECT_TRUE(opener.HasWindow(IWindowOpener::Window::SealPart));
    // Without the document's card the dialog has nothing to work on and does not open.
    ruviri::test::OtherProgramCard global;
    CRuviRIDoc withoutCard;
    EXPECT_EQ(opener.RunSealPartDialog(record, withoutCard), IDCANCEL);
    // `seen` still has its starting value, so the dialog was not run and then cancelled; it was
    // not asked at all.
    EXPECT_EQ(seen, 0.0);
    EXPECT_EQ(opener.RunSealPartDialog(record, doc), IDOK);
    EXPECT_EQ(seen, 75.0);
    EXPECT_EQ(docSeen, &doc);
    EXPECT_EQ(cardSeen, &card);
    ruviri::SetSealPartWindow({});
}

}  // namespace

namespace {

// Each window that works on a card, asked without one (the process-wide card elsewhere), opens
// nothing, leaves the window handed in unasked and writes one log line naming the window.
TEST(WindowOpener, WithoutTheCallersCardNoCardWindowOpensAndTheLogSaysWhich) {
    ruviri::test::OtherProgramCard global;
    CWindowOpener opener;
    CRuviRIDoc doc;
    // One counter for all the windows handed in. Each of them would report success, so a window
    // opened by mistake shows in the counter and in the result.
    int runs = 0;
    ruviri::SetInfillParameterWindow([&](CRuviRIDoc&, QWidget*, CNewMotionCard&) { return ++runs > 0; });
    ruviri::SetSealPartWindow([&](QWidget*, const CSealPartPara&, CRuviRIDoc&, CNewMotionCard&) {
        ++runs;
        return static_cast<int>(IDOK);
    });
    ruviri::SetProjectorWindow([&](CNewMotionCard&) { return ++runs > 0; });
    ruviri::SetNestTaskWindow(
        [&](QObject* dialog, IWindowOpener::CurveGroups&, IWindowOpener::CurveGroups&, CNewMotionCard&) {
            ++runs;
            return dialog;
        });
    QObject kept;
    IWindowOpener::CurveGroups parts(1);
    IWindowOpener::CurveGroups sheets(1);
    const CSealPartPara record;
    // The entries answer with a bool, a dialog code or a pointer; each function turns its own kind
    // into "did it open".
    struct Case {
        const char* window;
        std::function<bool()> opens;
    };
    // The name is also the start of the expected log line, as in "Projector not opened: no card",
    // so it must match the opener's wording exactly.
    const Case cases[] = {
        {"Cutter parameters", [&] { return opener.RunCutterParameterDialog(nullptr) != IDCANCEL; }},
        {"Large machine settings", [&] { return opener.RunLargeMachineSettings(nullptr); }},
        {"Password change", [&] { return opener.RunSystemPasswordChange(doc); }},
        {"Infill parameters", [&] { return opener.RunInfillParameterDialog(doc); }},
        {"Seal part", [&] { return opener.RunSealPartDialog(record, doc) != IDCANCEL; }},
        {"Projector", [&] { return opener.ShowProjectorDialog(nullptr); }},
        {"Dual beam parameters", [&] { return opener.RunDualBeamDialog(nullptr); }},
        {"Engraving settings", [&] { return opener.RunEngravingSettings(nullptr); }},
        {"Paper cutting settings", [&] { return opener.RunPaperCuttingSettings(nullptr); }},
        {"Nesting task", [&] { return opener.RunNestTaskDialog(&kept, parts, sheets, nullptr) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const std::string before = LogText();
        // A modal window that opened all the same is closed and counted.
        int modal = 0;
        // The timer is set before the call because a modal dialog would block inside it: the timer
        // then fires in the dialog's own event loop and closes it, so the test cannot hang.
        QTimer::singleShot(0, [&modal] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++modal;
                dialog->reject();
            }
        });
        EXPECT_FALSE(c.opens());
        // When no dialog opened, the timer is still waiting. It has to fire now, while `modal`,
        // which it holds by reference, still exists.
        QCoreApplication::processEvents();
        EXPECT_EQ(modal, 0);
        EXPECT_EQ(runs, 0);
        // Exactly one line is expected, counted from the snapshot taken just before this case, so
        // the lines of earlier cases do not matter.
        EXPECT_EQ(LoggedSince(before, std::string(c.window) + " not opened: no card"), 1);
    }
    EXPECT_EQ(parts.size(), 1u) << "the groups stay with the caller";
    ruviri::SetInfillParameterWindow({});
    ruviri::SetSealPartWindow({});
    ruviri::SetProjectorWindow({});
    ruviri::SetNestTaskWindow({});
}

}  // namespace
