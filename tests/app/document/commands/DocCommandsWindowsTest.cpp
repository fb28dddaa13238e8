// The commands whose work is a window of another layer: every number is bound, a missing window
// leaves one log line and nothing else, each window is asked for once with what it needs, and the
// size-mark teeth command turns the curves to their cutting side and places its tool window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/document/MainWindowLink.h"
#include "base/LangFormat.h"
#include "base/Log.h"
#include "tests/app/DocCommandTestSupport.h"
#include "tests/support/TestSupport.h"

using app_test::DocCommandTest;
using app_test::MakeCurve;
using app_test::MakeRectangle;
using app_test::VerticesOf;

namespace fs = std::filesystem;

namespace {

// An opener whose windows are present (or all missing) and that records every request.
class WindowScript : public IWindowOpener {
public:
    // The script registers itself for its own lifetime and the destructor registers null again, so
    // it has to be in scope while a command runs. Tests that need counts from zero make a new
    // script for each pass.
    explicit WindowScript(bool windows = true) : m_bWindows(windows) { SetWindowOpener(this); }
    ~WindowScript() override {
        SetWindowOpener(nullptr);
        // This deletes only a tool window that is still the script's own. Once HandOverToolWindow
        // has run the pointer is null and the delete does nothing.
        delete m_pOwnWindow;
    }

    bool HasPainterWindow() const override { return false; }
    bool CreatePainterWindow(CNewMotionCard*) override { return false; }
    void ShowPainterWindow() override {}
    bool RunLargeMachineSettings(CNewMotionCard*) override { return false; }
    bool ShowPlotSettings() override { return false; }
    int RunCircleFitDialog() override { return IDCANCEL; }
    bool OpenWithDesktop(const CString&) override { return false; }
    QObject* RunNestTaskDialog(QObject*, CurveGroups&, CurveGroups&, CNewMotionCard*) override {
        return nullptr;
    }

    // One flag answers for every kind of window, so a script has either all of them or none.
    bool HasWindow(Window) const override { return m_bWindows; }
    bool RunInfillParameterDialog(CRuviRIDoc& doc) override { return Count("infill", doc.GetCard()); }
    bool RunDualBeamDialog(CNewMotionCard* card) override { return Count("dual beam", card); }
    bool RunEngravingSettings(CNewMotionCard* card) override { return Count("engraving", card); }
    bool RunPaperCuttingSettings(CNewMotionCard* card) override { return Count("paper cutting", card); }
    bool RunSystemPasswordChange(CRuviRIDoc& doc) override { return Count("password", doc.GetCard()); }
    bool ShowProjectorDialog(CNewMotionCard* card) override { return Count("projector", card); }
    // The record's name is copied into a string, so the test can compare it after the dialog call
    // has ended. Count returns true, so the answer here is IDOK.
    int RunSealPartDialog(const CSealPartPara& record, CRuviRIDoc& doc) override {
        m_sealRecords.push_back(record.m_name.GetString());
        m_sealDocuments.push_back(&doc);
        return Count("seal part", doc.GetCard()) ? IDOK : IDCANCEL;
    }
    void ShowNestClientView(QObject* view) override {
        m_shownViews.push_back(view);
        Count("client view shown");
    }
    // The order matters. The callback runs first and sees the document as it was when the view was
    // asked for, then the curves may be hidden, and only then is the number of groups noted and
    // the list emptied. The view passed in is handed straight back, null included.
    QObject* RunNestClientView(QObject* view, CRuviRIDoc*, CurveGroups& groups,
                               const NestClientViewSteps& steps) override {
        Count("client view");
        if (m_onClientView) {
            m_onClientView();
        }
        if (m_bHideCurves && steps.hideCurves) {
            steps.hideCurves();
        }
        m_clientGroups.push_back(groups.size());
        groups.clear();
        return view;
    }
    // A null window means the document has no tool window yet, so a new object is made and also
    // remembered in m_pOwnWindow. A window passed in is returned unchanged, which lets a test see
    // that the document keeps using the same one.
    QObject* ShowCodeTeethTool(QObject* window, CRuviRIDoc&, int right, int top) override {
        Count("code teeth");
        m_toolWindowsPassed.push_back(window);
        m_toolPlace = {right, top};
        if (window == nullptr) {
            m_pOwnWindow = new QObject;
            return m_pOwnWindow;
        }
        return window;
    }
    // The document deletes the tool window it keeps; the script lets go of it then.
    void HandOverToolWindow() { m_pOwnWindow = nullptr; }

    // The lookup goes through find and not operator[], so asking about a window that was not
    // opened gives 0 and adds no entry to the map.
    int Asked(const std::string& window) const {
        const auto found = m_asked.find(window);
        return found == m_asked.end() ? 0 : found->second;
    }
    // The sum covers all names, so a test that expects 0 or 1 here also notices a request for a
    // wrong window.
    int AskedAtAll() const {
        int total = 0;
        for (const auto& [window, count] : m_asked) {
            total += count;
        }
        return total;
    }

    bool m_bWindows;
    std::vector<std::string> m_sealRecords;
    std::vector<CRuviRIDoc*> m_sealDocuments;
    std::vector<QObject*> m_shownViews;
    std::vector<std::size_t> m_clientGroups;
    std::vector<QObject*> m_toolWindowsPassed;
    std::pair<int, int> m_toolPlace{0, 0};
    std::function<void()> m_onClientView;
    // With this set, RunNestClientView calls the document's hideCurves step, provided the document
    // supplied one.
    bool m_bHideCurves = false;
    // The card each window that works on one was asked on.
    std::vector<CNewMotionCard*> m_cards;

private:
    // Returning true lets the one-line overrides count the request and report success in a single
    // expression.
    bool Count(const std::string& window) {
        ++m_asked[window];
        return true;
    }
    // The card is noted before the request is counted. m_cards therefore gets one entry for each
    // request that concerns a card, in the order of the requests, while the client view and the
    // tool window leave it alone.
    bool Count(const std::string& window, CNewMotionCard* card) {
        m_cards.push_back(card);
        return Count(window);
    }
    std::map<std::string, int> m_asked;
    // Set while the script is responsible for the tool window it made. The document deletes the
    // window it keeps, so without the hand-over both would delete the same object.
    QObject* m_pOwnWindow = nullptr;
};

// A log file that does not exist yet reads as empty text, so a comparison can start before the
// first line is written.
std::string LogText() {
    return fs::exists(ruviri::LogFilePath()) ? ruviri::test::ReadFileBytes(ruviri::LogFilePath())
                                             : std::string();
}

// The lines the log gained since `before` (the log is only appended to within a test).
std::vector<std::string> NewLogLines(const std::string& before) {
    const std::string now = LogText();
    std::vector<std::string> lines;
    // A log shorter than the earlier text cannot be a continuation of it, and substr would throw
    // for a start beyond the end, so no lines are reported.
    if (now.size() < before.size()) {
        return lines;
    }
    std::string rest = now.substr(before.size());
    // Each pass cuts off one line with its two end bytes. Text after the last line end is left
    // out, so a half-written line does not count: "a\r\nb" gives only "a".
    for (std::size_t end = rest.find("\r\n"); end != std::string::npos; end = rest.find("\r\n")) {
        lines.push_back(rest.substr(0, end));
        rest.erase(0, end + 2);
    }
    return lines;
}

// Adds up the cross products of neighbouring vertices, which gives twice the signed area. For the
// square (0,0), (10,0), (10,10), (0,10), (0,0) the terms are 0, 100, 100 and 0, so 200 and
// counter-clockwise. The same square run the other way gives -200.
bool RunsCounterClockwise(const CCompoundCurve* curve) {
    double twiceArea = 0.0;
    for (INT_PTR i = 0; i + 1 < curve->m_aVertices.GetSize(); ++i) {
        const CDot* a = curve->m_aVertices[i];
        const CDot* b = curve->m_aVertices[i + 1];
        twiceArea += a->m_dX * b->m_dY - b->m_dX * a->m_dY;
    }
    return twiceArea > 0.0;
}

class DocWindowCommandsTest : public DocCommandTest {
protected:
    // Everything a command without its window must leave as it was.
    std::string State() const {
        // The result is one string, so a single comparison covers the snapshot and the fields
        // added here. The two code teeth pointers enter only as set or not set, so swapping one
        // target for another would not show.
        return Snapshot() + "state " + std::to_string(m_view.GetInteractionState()) + " modified " +
               std::to_string(m_doc.IsModified()) + " seal " + std::to_string(m_doc.m_nCurrentSealPart) +
               " target " + std::to_string(m_doc.m_pCodeTeethCurve != nullptr) + " tool " +
               std::to_string(m_doc.m_pCodeTeethTool != nullptr);
    }
    // The part number and the record name are independent, so a test can check separately which
    // number the document took and which record reached the dialog.
    CCompoundCurve* AddSealCurve(int part, const char* record) {
        CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
        curve->m_bSealPart = 1;
        curve->m_iSealPartNo = part;
        curve->SealPartPara().m_name = record;
        return curve;
    }
};

// These are the commands the missing-window test goes through. Each must be greyed and log one
// line when its window is not there.
constexpr UINT kWindowCommands[] = {33087, 33286, 33330, 33123, 33186, 33307};

TEST_F(DocWindowCommandsTest, EveryNumberIsBoundAndTheEmptyOnesChangeNothing) {
    WindowScript windows;
    Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    for (UINT id : {33087u, 33286u, 33330u, 33123u, 33287u, 33186u, 33269u, 33270u, 33310u, 33316u, 33307u,
                    33264u, 33127u, 33134u}) {
        SCOPED_TRACE(id);
        ASSERT_NE(FindDocCommand(id), nullptr);
        const bool empty = id == 33127 || id == 33134;
        // The state, the log and the request count are taken anew for each command, because the
        // commands before it in the list may have changed all three.
        const std::string before = State();
        const std::string log = LogText();
        const int asked = windows.AskedAtAll();
        EXPECT_TRUE(m_doc.OnDocCommand(id));
        if (empty) {
            EXPECT_EQ(State(), before);
            EXPECT_EQ(LogText(), log);
            EXPECT_EQ(windows.AskedAtAll(), asked);
        }
        // The code teeth command leaves the view in its own edit state, and it does nothing when
        // started in a state other than none. Resetting here gives each command the same start.
        m_view.SetInteractionState(kEditStateNone);
    }
    // The commands of the table's other issues keep their handlers.
    EXPECT_EQ(FindDocCommand(33269)->handler, FindDocCommand(33270)->handler);
    // These two pin the numbers to their handlers, since the loop above would accept a number
    // bound to some other command.
    EXPECT_EQ(FindDocCommand(33310)->handler, &CRuviRIDoc::OnNestClientView);
    EXPECT_EQ(FindDocCommand(33264)->handler, &CRuviRIDoc::OnProjector);
    // Command 33307 in the loop made a tool window that the document now keeps. The script is
    // destroyed before the fixture's document, so it must let go of the window first.
    windows.HandOverToolWindow();
}

TEST_F(DocWindowCommandsTest, AMissingWindowLeavesOneLogLineAndNothingElse) {
    // The gear flag gives 33330 a window to ask for. On a machine that is neither a gear nor a
    // paper cutting one that command asks for nothing and logs nothing.
    m_card.m_Para.m_bIsGearMachine = 1;
    Add(MakeRectangle(0, 0, 10, 10));
    AddSealCurve(4, "seal");
    // Index 1 is the seal part, so 33186 has a record to open and gets as far as its missing
    // window.
    SelectCurve(1);
    for (const bool anyOpener : {true, false}) {
        for (UINT id : kWindowCommands) {
            SCOPED_TRACE(std::string(anyOpener ? "an opener without the window, " : "no opener, ") +
                         std::to_string(id));
            // The optional stays empty in the second round, so no opener is registered at all. In
            // the first round its destructor clears the registration at the end of each pass.
            std::optional<WindowScript> windows;
            if (anyOpener) {
                windows.emplace(false);
            }
            // Starting from true makes sure that the false expected below was written by
            // QueryCommand. Its return value only says that the number is known, which also holds
            // for a greyed item.
            bool enabled = true;
            ASSERT_TRUE(m_doc.QueryCommand(id, enabled));
            EXPECT_FALSE(enabled) << "the item is greyed";
            const std::string before = State();
            const std::string log = LogText();
            // The command is sent although its item is greyed, as greying alone does not keep the
            // handler from being run.
            EXPECT_TRUE(m_doc.OnCmdMsg(id));
            const std::vector<std::string> lines = NewLogLines(log);
            ASSERT_EQ(lines.size(), 1u);
            // The expected text is formatted from the language table with the command number, so
            // the check holds whatever language is loaded. The separate search for the number
            // makes sure that it really appears in the line.
            const std::string expected = ruviri::FormatLangText(9140, static_cast<int>(id)).GetString();
            EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(std::to_string(id)), std::string::npos) << lines[0];
            EXPECT_EQ(State(), before);
            if (windows) {
                EXPECT_EQ(windows->AskedAtAll(), 0);
            }
        }
    }
}

TEST_F(DocWindowCommandsTest, EachCommandAsksForItsWindowOnce) {
    struct Case {
        const char* name;
        UINT id;
        int gear;
        int machineType;
        const char* window;  // null: no window at all
    };
    // For 33330 the card decides: the gear flag leads to the engraving window even with machine
    // type 3, type 4 without the flag leads to paper cutting, and type 3 without the flag opens
    // nothing.
    const Case cases[] = {
        {"infill parameters", 33087, 0, 0, "infill"},
        {"dual beam", 33286, 0, 3, "dual beam"},
        {"gear machine", 33330, 1, 3, "engraving"},
        {"paper cutting machine", 33330, 0, 4, "paper cutting"},
        {"neither", 33330, 0, 3, nullptr},
        {"password change", 33123, 0, 0, "password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowScript windows;
        m_card.m_Para.m_bIsGearMachine = c.gear;
        m_card.m_Para.m_iMachineType = c.machineType;
        const std::string log = LogText();
        Run(c.id);
        EXPECT_EQ(windows.AskedAtAll(), c.window != nullptr ? 1 : 0);
        if (c.window != nullptr) {
            EXPECT_EQ(windows.Asked(c.window), 1);
            // The list must hold exactly one entry, and the pointer must be that of the fixture's
            // card and not of a copy.
            EXPECT_EQ(windows.m_cards, std::vector<CNewMotionCard*>{&m_card}) << "the document's card";
        }
        EXPECT_TRUE(NewLogLines(log).empty());
    }
}

// The settings that live on a card are greyed for a document without one, even where the program
// has their window; given anyway they open nothing, and those that log say the card is missing, not
// the window.
TEST_F(DocWindowCommandsTest, TheCardsSettingsAreGreyedForADocumentWithoutACard) {
    WindowScript windows;
    // Machine type 3 is the one the previous test uses to reach the dual beam window, so the
    // missing card is the only thing that can stop that command here.
    m_card.m_Para.m_iMachineType = 3;
    // A selected seal part and a curve to fill: with a card each command below reaches its window.
    AddSealCurve(4, "seal");
    SelectCurve(0);
    const struct {
        UINT id;
        const char* window;
        bool logs;
    } cases[] = {
        {33286, "dual beam", true}, {33123, "password", true},  {33087, "infill", true},
        {33243, "infill", false},   {33186, "seal part", true}, {33264, "projector", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Starting from false, then changing nothing but the card, shows that the greying further
        // down comes from the missing card alone.
        bool enabled = false;
        ASSERT_TRUE(m_doc.QueryCommand(c.id, enabled));
        EXPECT_TRUE(enabled);
        m_doc.SetCard(nullptr);
        ASSERT_TRUE(m_doc.QueryCommand(c.id, enabled));
        EXPECT_FALSE(enabled);
        const int asked = windows.AskedAtAll();
        const std::string log = LogText();
        Run(c.id);
        EXPECT_EQ(windows.AskedAtAll(), asked);
        const std::vector<std::string> lines = NewLogLines(log);
        if (c.logs) {
            ASSERT_EQ(lines.size(), 1u);
            // The wording tells this refusal from the one for a missing window, which would be
            // misleading here because the script does have the windows.
            EXPECT_NE(lines[0].find("no card"), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(std::to_string(c.id)), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // The card is put back before the next case, since each case begins by expecting its
        // command to be enabled.
        m_doc.SetCard(&m_card);
        // The same command on the card opens its window on it.
        const int opened = windows.Asked(c.window);
        Run(c.id);
        // The count is compared with the one taken just before, because 33087 and 33243 open the
        // same window: when 33243 has its turn, "infill" already stands at 1.
        EXPECT_EQ(windows.Asked(c.window), opened + 1);
        ASSERT_FALSE(windows.m_cards.empty());
        EXPECT_EQ(windows.m_cards.back(), &m_card);
    }
}

TEST_F(DocWindowCommandsTest, BackupCopiesEveryParameterFile) {
    const fs::path parameters = ruviri::test::ProgramFolder() / "KRVParameters";
    const fs::path backup = ruviri::test::ProgramFolder() / "Backup";
    // An old backup folder would let the existence checks pass without the command having copied
    // anything.
    fs::remove_all(backup);
    fs::create_directories(parameters);
    const char* const names[] = {"VazovEduz.ini",
                                 "CaliPara.cal",
                                 "CameraPara.ini",
                                 "HeightMap.ini",
                                 "LocalHeightMap.ini",
                                 "MaterialInfo.lib",
                                 "PictureRecognitionPara.ini",
                                 "SealPartPara.ini",
                                 "SealPartPrintInfo.ini",
                                 "ToolInfo.lib"};
    for (const char* name : names) {
        // Each file starts with its own name, so files copied under each other's names would be
        // noticed. The second part holds a zero byte and needs its length of 6 spelled out, as a
        // plain C string would end at the zero. A copy that treats the content as text would fail
        // the comparison.
        ruviri::test::WriteFileBytes(parameters / name,
                                     std::string(name) + "\r\n" + std::string("\xFF\0 end", 6));
    }
    Run(33287);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(backup / name));
        EXPECT_EQ(ruviri::test::ReadFileBytes(backup / name), ruviri::test::ReadFileBytes(parameters / name));
    }
    EXPECT_TRUE(m_boxes.Texts().empty());

    // The folder is removed again, so its absence after the second run shows that a document
    // without a card did not even create it.
    fs::remove_all(backup);
    // A document without a card backs nothing up.
    m_doc.SetCard(nullptr);
    Run(33287);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_TRUE(m_boxes.Texts().empty());
}

TEST_F(DocWindowCommandsTest, SealPartCheckTakesTheFirstSelectedSealPart) {
    WindowScript windows;
    AddSealCurve(9, "not selected");
    Add(MakeRectangle(20, 0, 30, 10));
    AddSealCurve(4, "second");
    AddSealCurve(7, "third");
    // The selection starts with the plain rectangle at index 1, which has to be skipped. Index 2
    // is then the first seal part, number 4, and index 3 must not open a second dialog. The seal
    // part at index 0 comes first in the drawing but is not selected.
    SelectCurve(1);
    SelectCurve(2);
    SelectCurve(3);
    Run(33186);
    EXPECT_EQ(m_doc.m_nCurrentSealPart, 4);
    EXPECT_EQ(windows.m_sealRecords, std::vector<std::string>{"second"});
    EXPECT_EQ(windows.m_sealDocuments, std::vector<CRuviRIDoc*>{&m_doc}) << "opened for this document";

    // No seal part among the selection: no dialog, the part number stays.
    m_doc.m_arrSelKind.RemoveAll();
    m_doc.m_arrSelIndex.RemoveAll();
    // The value 2 differs from the 4 set by the first run, so both a fresh assignment and a reset
    // would show.
    m_doc.m_nCurrentSealPart = 2;
    SelectCurve(1);
    Run(33186);
    EXPECT_EQ(m_doc.m_nCurrentSealPart, 2);
    EXPECT_EQ(windows.Asked("seal part"), 1);
}

TEST_F(DocWindowCommandsTest, ClientViewIsShownAgainOnlyWhenItExists) {
    WindowScript windows;
    Run(33316);
    EXPECT_EQ(windows.AskedAtAll(), 0) << "Alt+N before any Shift+N";
    QObject view;
    m_doc.m_pNestClientView = &view;
    Run(33316);
    EXPECT_EQ(windows.m_shownViews, std::vector<QObject*>{&view});
    EXPECT_EQ(windows.Asked("client view"), 0) << "no second view";
    // The view is a local object that ends before the fixture's document does, so the document
    // must not keep its address.
    m_doc.m_pNestClientView = nullptr;
}

TEST_F(DocWindowCommandsTest, TheClientViewHidesItsCurvesAndSelectionPassesThemBy) {
    WindowScript windows;
    Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(20, 0, 30, 10));
    m_doc.m_arrCurves[1]->m_bRegion = 1;  // an area-division piece stays in the drawing
    windows.m_bHideCurves = true;
    Run(33310);
    // Hiding has a flag of its own. m_bUsed, the flag the delete command sets to 1, has to stay 0.
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_bHidden, 1);
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_bUsed, 0) << "hidden, not deleted";
    EXPECT_EQ(m_doc.m_arrCurves[1]->m_bHidden, 0);
    Run(32889);
    // Curve 0 is hidden and is passed by, so the selection holds the single pair for index 1.
    EXPECT_EQ(Selection(), (std::vector<std::pair<int, int>>{{ENTITY_COMPOUND_CURVE, 1}}));
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_bSelected, 0);
    // A second Shift+N finds nothing left to hand over.
    Run(33310);
    // The first run hands over one group, for curve 0 alone. In the second run curve 0 is hidden
    // and curve 1 is still an area-division piece, so the list is empty, yet the view is asked for
    // again.
    EXPECT_EQ(windows.m_clientGroups, (std::vector<std::size_t>{1, 0}));
}

TEST_F(DocWindowCommandsTest, APlotterImportOfPartsOpensTheClientViewOnceAfterwards) {
    QTemporaryDir folder;
    const std::string path = folder.filePath("parts.plt").toStdString();
    // The data draws two closed squares of 4000 units with a gap of 4000 between them. The stream
    // is a temporary that closes at the end of this statement, so the file is complete before the
    // import reads it.
    std::ofstream(path, std::ios::binary)
        << "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;PU8000,0;PD12000,0,12000,4000,8000,4000,8000,0;PU;";
    for (const int importPart : {1, 0}) {
        SCOPED_TRACE(importPart);
        // The curves from the first round are cleared, so the second import starts from an empty
        // drawing.
        m_doc.DeleteContents();
        WindowScript windows;
        std::vector<INT_PTR> curvesOnPage;
        // The page's curves are counted at the moment the view is asked for. A missing page gives
        // -1, which cannot be confused with an empty page.
        windows.m_onClientView = [&] {
            curvesOnPage.push_back(m_doc.m_pCurPage != nullptr ? m_doc.m_pCurPage->m_curves.GetSize() : -1);
        };
        m_card.m_Para.m_bImportPart = importPart;
        ASSERT_TRUE(m_doc.LoadPlotterFile(CString(path.c_str()), false));
        EXPECT_EQ(windows.Asked("client view"), 0) << "not while the import runs";
        // The request comes from the event loop after the import has returned. A second round of
        // events gives an unwanted repeat the chance to show up in the count.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (importPart != 0) {
            EXPECT_EQ(windows.Asked("client view"), 1);
            EXPECT_EQ(curvesOnPage, std::vector<INT_PTR>{2});
            // Each of the two squares arrives as a group of its own.
            EXPECT_EQ(windows.m_clientGroups, std::vector<std::size_t>{2});
        } else {
            EXPECT_EQ(windows.AskedAtAll(), 0);
        }
    }
}

TEST_F(DocWindowCommandsTest, CodeTeethTurnsClosedCurvesToTheirCuttingSide) {
    WindowScript windows;
    // A clockwise outer square, a counter-clockwise hole and an open polyline.
    CCompoundCurve* outer = Add(MakeCurve({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, true));
    // Both closed curves start in the wrong direction for their kind: this outer one is clockwise
    // and the hole is counter-clockwise. A command that turned only one kind, or turned nothing,
    // would fail below.
    outer->m_bOuter = 1;
    CCompoundCurve* hole = Add(MakeRectangle(20, 20, 40, 40));
    hole->m_bOuter = 0;
    CCompoundCurve* open = Add(MakeCurve({{0, 200}, {50, 250}, {100, 200}}));
    open->m_bOuter = 0;
    const auto openBefore = VerticesOf(open);
    // Only the hole is selected, yet the outer curve is expected to turn as well: the direction is
    // corrected for the whole drawing, while the selection just picks the target.
    SelectCurve(1);
    const std::string log = LogText();
    Run(33307);
    EXPECT_TRUE(RunsCounterClockwise(outer));
    EXPECT_FALSE(RunsCounterClockwise(hole));
    EXPECT_EQ(VerticesOf(open), openBefore);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateCodeTeeth);
    const std::vector<std::string> lines = NewLogLines(log);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(GetLangText(989).GetString()), std::string::npos);
    // The selection's first compound curve is the target.
    EXPECT_EQ(m_doc.m_pCodeTeethCurve, hole);
    EXPECT_TRUE(hole->m_bCodeTeethTarget);
    EXPECT_EQ(hole->m_bMark, 0);
    // The window: right side on the view's right side, top at half its height (the test view's
    // client area stands for the screen).
    ASSERT_EQ(windows.m_toolWindowsPassed.size(), 1u);
    EXPECT_EQ(windows.m_toolWindowsPassed[0], nullptr);
    EXPECT_EQ(windows.m_toolPlace, std::make_pair(1000, 500));
    QObject* tool = m_doc.m_pCodeTeethTool;
    ASSERT_NE(tool, nullptr);

    // In any other state nothing happens.
    const std::string before = State();
    const std::string logBefore = LogText();
    // The first run left the view in the code teeth state, so this press must be refused without a
    // log line or a second request.
    Run(33307);
    EXPECT_EQ(State(), before);
    EXPECT_EQ(LogText(), logBefore);
    EXPECT_EQ(windows.Asked("code teeth"), 1);

    // A second press in state 0 turns nothing and keeps the one window.
    m_view.SetInteractionState(kEditStateNone);
    // Both curves already run the right way, so their vertices must stay exactly as they are. A
    // command that simply reversed closed curves would turn them back here.
    const auto outerNow = VerticesOf(outer);
    const auto holeNow = VerticesOf(hole);
    Run(33307);
    EXPECT_EQ(VerticesOf(outer), outerNow);
    EXPECT_EQ(VerticesOf(hole), holeNow);
    EXPECT_EQ(VerticesOf(open), openBefore);
    ASSERT_EQ(windows.m_toolWindowsPassed.size(), 2u);
    // The document passes in the window it kept from the first press, so no new one is made.
    EXPECT_EQ(windows.m_toolWindowsPassed[1], tool);
    EXPECT_EQ(m_doc.m_pCodeTeethTool, tool);

    // A new target takes the mark from the old one.
    m_view.SetInteractionState(kEditStateNone);
    // A selection entry is spread over two parallel lists, kind and index, so both have to be
    // emptied together.
    m_doc.m_arrSelKind.RemoveAll();
    m_doc.m_arrSelIndex.RemoveAll();
    SelectCurve(0);
    // The mark is set by hand so that its clearing on the new target can be seen.
    outer->m_bMark = 1;
    Run(33307);
    EXPECT_EQ(m_doc.m_pCodeTeethCurve, outer);
    EXPECT_TRUE(outer->m_bCodeTeethTarget);
    EXPECT_EQ(outer->m_bMark, 0);
    EXPECT_FALSE(hole->m_bCodeTeethTarget);
    // The document deletes its tool window when it goes.
    windows.HandOverToolWindow();
}

TEST_F(DocWindowCommandsTest, CodeTeethWithoutACompoundCurveFirstLeavesNoTarget) {
    WindowScript windows;
    Add(MakeRectangle(0, 0, 10, 10));
    AddLine(0, 20, 10, 20);
    // The line is selected first and the curve second. The target depends on the first entry
    // alone, so the curve does not become one, but the tool window still opens.
    Select(ENTITY_LINE, 0);
    SelectCurve(0);
    Run(33307);
    EXPECT_EQ(m_doc.m_pCodeTeethCurve, nullptr);
    EXPECT_FALSE(m_doc.m_arrCurves[0]->m_bCodeTeethTarget);
    EXPECT_EQ(windows.Asked("code teeth"), 1);
    windows.HandOverToolWindow();
}

TEST_F(DocWindowCommandsTest, TheDocumentDeletesItsToolWindow) {
    QObject* tool = new QObject;
    bool deleted = false;
    // The flag is declared outside the inner block, so it still exists when the document's
    // destructor deletes the object and the signal writes to it.
    QObject::connect(tool, &QObject::destroyed, [&deleted] { deleted = true; });
    {
        // A document of its own is used, because the fixture's one is destroyed only after the
        // test body has ended.
        CRuviRIDoc doc;
        doc.m_pCodeTeethTool = tool;
    }
    EXPECT_TRUE(deleted);
}

}  // namespace
