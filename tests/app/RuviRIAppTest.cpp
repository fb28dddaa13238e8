#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>
#include <cctype>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppKeyFilter.h"
#include "app/RuviRIApp.h"
#include "app/document/CardRelease.h"
#include "app/document/BasicViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ProgramCardScope.h"
#include "tests/support/TestSupport.h"

namespace {

struct SentCommand {
    CommandTarget target;
    UINT id;
    bool operator==(const SentCommand&) const = default;
};

// Takes every command (or only the panels' ones) and records them with the frame operations.
class RecordingSink : public ICommandSink {
public:
    explicit RecordingSink(bool takeFrameCommands = true) : m_takeFrameCommands(takeFrameCommands) {}
    bool SendCommand(CommandTarget target, UINT id) override {
        commands.push_back({target, id});
        return target != CommandTarget::MainFrame || m_takeFrameCommands;
    }
    void CancelOperation() override { log.push_back("cancel"); }
    void ToggleFullScreen() override { log.push_back("full screen"); }

    std::vector<SentCommand> commands;
    std::vector<std::string> log;

private:
    bool m_takeFrameCommands;
};

class RecordingJog : public IJogHook {
public:
    bool IsRunActive() const override { return runActive; }
    bool IsOperatingModeActive() const override { return false; }
    void AdjustJogAxes(JogAxes&) const override {}
    bool IsLeftJogNegative() const override { return true; }
    bool IsUpJogNegative() const override { return false; }
    bool MayMove() override { return true; }
    void StartJog(int axis, double speed, double factor) override {
        jogs.push_back({axis, speed});
        EXPECT_DOUBLE_EQ(factor, 1.0);
    }
    void StopAxis(int axis) override { stops.push_back(axis); }

    bool runActive = false;
    std::vector<std::pair<int, double>> jogs;
    std::vector<int> stops;
};

KeyMessage Key(UINT key, bool ctrl = false, bool shift = false, UINT message = WM_KEYDOWN) {
    KeyMessage msg;
    msg.message = message;
    msg.nVirtKey = key;
    msg.bCtrl = ctrl;
    msg.bShift = shift;
    return msg;
}

// The card handed to the application. The program-wide card is another one meanwhile, so a key
// that reached the program-wide card instead of the application's shows.
class CardScope {
public:
    CNewMotionCard card;

private:
    ruviri::test::OtherProgramCard m_programCard;
};

// The commands that F1 to F4, pressed in that order, send through a router with the jog hook and
// the card.
std::vector<UINT> HeadKeyCommands(RecordingJog& jog, CNewMotionCard& card) {
    CRuviRIApp app;
    app.SetCard(&card);
    RecordingSink sink;
    app.SetCommandSink(&sink);
    app.SetJogHook(&jog);
    for (UINT key = VK_F1; key <= VK_F4; ++key) {
        app.PreTranslateMessage(Key(key));
    }
    std::vector<UINT> ids;
    for (const SentCommand& sent : sink.commands) {
        ids.push_back(sent.id);
    }
    return ids;
}

}  // namespace

TEST(RuviRIApp, F5F7F8AndF12AreConsumed) {
    CRuviRIApp app;
    RecordingSink sink;
    app.SetCommandSink(&sink);
    for (UINT key = VK_F1; key <= VK_F12; ++key) {
        const bool consumed = key == VK_F5 || key == VK_F7 || key == VK_F8 || key == VK_F12;
        EXPECT_EQ(app.PreTranslateMessage(Key(key)) != FALSE, consumed) << "F" << key - VK_F1 + 1;
    }
    EXPECT_FALSE(app.PreTranslateMessage(Key('G')));
    EXPECT_FALSE(app.PreTranslateMessage(Key(VK_F5, false, false, WM_KEYUP)));
}

TEST(RuviRIApp, KeysBecomeCommandsOfTheirTargets) {
    using T = CommandTarget;
    const struct {
        const char* name;
        KeyMessage msg;
        std::vector<SentCommand> commands;
    } cases[] = {
        {"Space", Key(VK_SPACE), {{T::MainFrame, 33309}}},
        {"Ctrl+A", Key('A', true), {{T::MainFrame, 32889}}},
        {"Shift+A", Key('A', false, true), {{T::LeftPanel, 1935}}},
        {"A alone", Key('A'), {}},
        {"Ctrl+F", Key('F', true), {{T::MainFrame, 33131}}},
        {"G", Key('G'), {{T::MainFrame, 33119}}},
        {"H", Key('H'), {{T::MainFrame, 33121}}},
        {"Ctrl+M", Key('M', true), {{T::LeftPanel, 1682}}},
        {"Ctrl+Q", Key('Q', true), {{T::BottomPanel, 1689}}},
        {"Ctrl+Y", Key('Y', true), {{T::MainFrame, 33110}}},
        {"Ctrl+Z", Key('Z', true), {{T::MainFrame, 33109}}},
        {"Z alone", Key('Z'), {}},
        {"F1", Key(VK_F1), {{T::BottomPanel, 1183}}},
        {"F5", Key(VK_F5), {{T::BottomPanel, 1545}}},
        {"F7", Key(VK_F7), {{T::BottomPanel, 1549}}},
        {"F8", Key(VK_F8), {{T::BottomPanel, 1528}}},
        {"F9", Key(VK_F9), {{T::MainFrame, 33092}}},
        {"F12", Key(VK_F12), {{T::BottomPanel, 1544}}},
        {"Esc", Key(VK_ESCAPE), {{T::MainFrame, 33361}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRuviRIApp app;
        RecordingSink sink;
        app.SetCommandSink(&sink);
        app.PreTranslateMessage(c.msg);
        EXPECT_EQ(sink.commands, c.commands);
    }
    CRuviRIApp app;
    RecordingSink sink;
    app.SetCommandSink(&sink);
    app.PreTranslateMessage(Key(VK_ESCAPE));
    app.PreTranslateMessage(Key(VK_F11));
    EXPECT_EQ(sink.log, (std::vector<std::string>{"cancel", "full screen"}));
    // Letters typed into a text field stay text.
    KeyMessage typed = Key('G');
    typed.bTextInput = true;
    sink.commands.clear();
    app.PreTranslateMessage(typed);
    EXPECT_TRUE(sink.commands.empty());
}

TEST(RuviRIApp, HeadKeysDependOnTheMachineTypeAndTheRun) {
    CardScope scope;
    RecordingJog jog;
    const struct {
        int machineType;
        bool run;
        std::vector<UINT> commands;  // of F1 to F4, in that order
    } cases[] = {
        {0, false, {1183}},
        {1, false, {1183, 1184, 1186}},
        {2, false, {1183, 1184, 1188, 1186}},
        {4, false, {1183, 1184, 1188, 1186}},
        {4, true, {1186}},
    };
    // Every head enabled: the machine type and the run decide.
    for (bool& active : scope.card.m_Para.m_bActive)
        active = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machineType);
        scope.card.m_Para.m_iMachineType = c.machineType;
        jog.runActive = c.run;
        EXPECT_EQ(HeadKeyCommands(jog, scope.card), c.commands);
    }
}

// F2, F3 and F4 that the machine type does not route, on a head that is not enabled, say so as the
// head's item of the curve menu does (a key that is routed reaches that item's command, which says
// it); during a run F2 and F3 stay silent.
TEST(RuviRIApp, HeadKeysOfAHeadNotEnabledSaySo) {
    std::vector<CString> texts(700, "-");
    texts[621] = "This head is not enabled.";
    g_LangTable.SetTexts(texts);
    CardScope scope;
    RecordingJog jog;
    scope.card.m_Para.m_bActive[0] = true;
    for (int head = 1; head < kSequencedCutterCount; ++head)
        scope.card.m_Para.m_bActive[head] = false;
    const struct {
        int machineType;
        bool run;
        std::vector<UINT> commands;  // of F1 to F4, in that order
        int boxes;
    } cases[] = {
        {0, false, {1183}, 3},              // F2, F3 and F4
        {1, false, {1183, 1184, 1186}, 1},  // F3 only
        {0, true, {}, 1},                   // F4 only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machineType);
        scope.card.m_Para.m_iMachineType = c.machineType;
        jog.runActive = c.run;
        app_test::MessageBoxRecorder boxes;
        EXPECT_EQ(HeadKeyCommands(jog, scope.card), c.commands);
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::string>(static_cast<std::size_t>(c.boxes), "This head is not enabled."));
    }
}

TEST(RuviRIApp, ArrowKeysJogOnlyWhenXAndYAreHomed) {
    std::vector<CString> texts(700, "-");
    texts[652] = "Home X and Y first";
    g_LangTable.SetTexts(texts);
    CardScope scope;
    RecordingJog jog;
    CRuviRIApp app;
    app.SetCard(&scope.card);
    app.SetJogHook(&jog);
    {
        app_test::MessageBoxRecorder boxes;
        app.PreTranslateMessage(Key(VK_LEFT));
        EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Home X and Y first"}));
    }
    EXPECT_TRUE(jog.jogs.empty());
    app.PreTranslateMessage(Key(VK_LEFT, false, false, WM_KEYUP));
    EXPECT_TRUE(jog.stops.empty());  // a refused jog stops nothing

    scope.card.m_bAxisHomed[0] = 1;
    scope.card.m_bAxisHomed[1] = 1;
    app.PreTranslateMessage(Key(VK_LEFT));
    app.PreTranslateMessage(Key(VK_LEFT));  // a repeated press while jogging starts nothing new
    ASSERT_EQ(jog.jogs.size(), 1u);
    EXPECT_EQ(jog.jogs[0], std::make_pair(29, -10000.0));
    EXPECT_TRUE(app.m_bJogging);
    app.PreTranslateMessage(Key(VK_LEFT, false, false, WM_KEYUP));
    EXPECT_EQ(jog.stops, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(app.m_bJogging);

    app.PreTranslateMessage(Key(VK_UP));
    EXPECT_EQ(jog.jogs.back(), std::make_pair(31, 10000.0));
    g_LangTable.Clear();
}

TEST(RuviRIApp, ModalDialogsThatJogReachTheJogOnlyWithTheirArrows) {
    // dialogJog: the A-axis home offset window (left and right are its own);
    // fineJog: the head positioning window (all four arrows jog X and Y).
    struct Case {
        UINT key;
        int dialogJog;
        int fineJog;
        bool routed;
        bool repeat = false;
    };
    const Case cases[] = {
        {VK_UP, 0, 0, false},
        {VK_DOWN, 0, 0, false},
        {VK_LEFT, 0, 0, false},
        {VK_F5, 0, 0, false},
        {VK_UP, 1, 0, true},
        {VK_DOWN, 1, 0, true},
        {VK_LEFT, 1, 0, false},
        {VK_RIGHT, 1, 0, false},
        {VK_F5, 1, 0, false},
        {VK_DELETE, 1, 0, false},
        {VK_UP, 0, 1, true},
        {VK_LEFT, 0, 1, true},
        {VK_RIGHT, 0, 1, true},
        {VK_F5, 0, 1, false},
        {VK_DELETE, 0, 1, false},
        // A held arrow's repeats stay out, or a refusal's message box would open again per repeat.
        {VK_RIGHT, 0, 1, false, true},
        {VK_UP, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        g_bKeyJogInDialog = c.dialogJog;
        g_bFineJog = c.fineJog;
        KeyMessage msg = Key(c.key);
        msg.bRepeat = c.repeat;
        EXPECT_EQ(CAppKeyFilter::Routes(KeyFocus::Elsewhere, msg), c.routed)
            << "key " << c.key << " dialog jog " << c.dialogJog << " fine jog " << c.fineJog << " repeat "
            << c.repeat;
    }
    g_bKeyJogInDialog = 0;
    g_bFineJog = 0;
    // In the main window the flags change nothing, and the repeats of a held key still arrive.
    EXPECT_TRUE(CAppKeyFilter::Routes(KeyFocus::MainWindow, Key(VK_LEFT)));
    KeyMessage repeated = Key(VK_LEFT);
    repeated.bRepeat = true;
    EXPECT_TRUE(CAppKeyFilter::Routes(KeyFocus::MainWindow, repeated));
}

TEST(RuviRIApp, ShiftAndCtrlStatesReachTheCard) {
    CardScope scope;
    CRuviRIApp app;
    app.SetCard(&scope.card);
    app.PreTranslateMessage(Key(VK_SHIFT, false, true));
    EXPECT_EQ(scope.card.m_bShiftDown, 1);
    app.PreTranslateMessage(Key(VK_CONTROL, true, true));
    EXPECT_EQ(scope.card.m_bCtrlDown, 1);
    app.PreTranslateMessage(Key(VK_SHIFT, true, false, WM_KEYUP));
    EXPECT_EQ(scope.card.m_bShiftDown, 0);
    EXPECT_EQ(scope.card.m_bCtrlDown, 1);
    app.PreTranslateMessage(Key('B'));
    EXPECT_EQ(scope.card.m_bCtrlDown, 0);
}

// The real road: keys pressed on a window pass the application's key filter, and without a frame
// that takes them Ctrl+Z and Ctrl+Y reach the document as its undo and redo.
TEST(RuviRIApp, CtrlZAndCtrlYReachTheDocument) {
    CRuviRIApp app;
    CBasicViewLink view([] { return CSize(800, 600); });
    DocumentTemplate documentTemplate;
    documentTemplate.createFrame = [&view](CRuviRIDoc&) { return &view; };
    ASSERT_TRUE(app.InitInstance(documentTemplate));
    CRuviRIDoc* doc = app.GetDocument();
    ASSERT_NE(doc, nullptr);
    auto* curve = app_test::MakeRectangle(0, 0, 10, 10);
    doc->m_arrCurves.Add(curve);
    for (int edit = 0; edit < 3; ++edit) {
        EntityInfo info;
        info.offset = CVector2D(1, 0);
        doc->m_UndoStack.ExecuteCommand(new CMyObjCommand(doc, OBJ_MOVE, {curve}, {info}));
    }
    ASSERT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 3.0);

    CAppKeyFilter filter(app);
    QWindow window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 2.0);
    EXPECT_EQ(doc->m_UndoStack.GetRedoCount(), 1);
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 3.0);

    // A frame that takes its commands gets them instead.
    RecordingSink sink;
    app.SetCommandSink(&sink);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(sink.commands, (std::vector<SentCommand>{{CommandTarget::MainFrame, 33109}}));
    EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 3.0);

    // F5 never reaches the window.
    struct Counter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            keys += event->type() == QEvent::KeyPress;
            return false;
        }
    } counter;
    window.installEventFilter(&counter);
    QTest::keyClick(&window, Qt::Key_F5);
    QTest::keyClick(&window, Qt::Key_F6);
    EXPECT_EQ(counter.keys, 1);
    window.removeEventFilter(&counter);
    app.SetCommandSink(nullptr);
    app.ExitInstance();
}

// A card that ends before the application (the main view that made it ended first): the
// application and its document let go of it, and of the card commands made on it; a holder of
// another card keeps that one. What reached the card then answers without it.
TEST(RuviRIApp, ACardThatEndsFirstIsLetGoOfWithTheCommandsMadeOnIt) {
    auto card = std::make_unique<CNewMotionCard>();
    g_pMotionCard = card.get();
    const auto restoreCard = qScopeGuard([] { g_pMotionCard = nullptr; });
    CRuviRIApp app;
    CBasicViewLink view([] { return CSize(800, 600); });
    DocumentTemplate documentTemplate;
    documentTemplate.createFrame = [&view](CRuviRIDoc&) { return &view; };
    ASSERT_TRUE(app.InitInstance(documentTemplate));
    ASSERT_EQ(app.GetCard(), card.get());
    ASSERT_NE(app.GetCardCommands(), nullptr);
    ASSERT_EQ(app.GetDocument()->GetCard(), card.get());
    CNewMotionCard otherCard;
    CRuviRIApp onAnotherCard;
    onAnotherCard.SetCard(&otherCard);

    ruviri::ReleaseCard(*card);
    g_pMotionCard = nullptr;
    card.reset();
    EXPECT_EQ(app.GetCard(), nullptr);
    EXPECT_EQ(app.GetCardCommands(), nullptr);
    EXPECT_EQ(app.GetDocument()->GetCard(), nullptr);
    EXPECT_EQ(onAnotherCard.GetCard(), &otherCard);
    bool enabled = true;
    EXPECT_TRUE(app.QueryCommand(ID_BACKUP_SYSTEM_PARAMETERS, enabled));
    EXPECT_FALSE(enabled);
    app.SendCommand(CommandTarget::BottomPanel, IDC_STOP);
    app.PreTranslateMessage(Key(VK_LEFT));
    app.ExitInstance();
}

// Every line that start-up writes is a time stamp, a space and a message: the writer adds no
// separator, so the callers start their texts with one, and no menu mnemonic reaches the log.
TEST(RuviRIApp, StartUpLogLinesReadAsMessages) {
    std::filesystem::remove(ruviri::LogFilePath());
    g_LangTable.Clear();
    ASSERT_EQ(ruviri::LoadLanguageTexts(1), ruviri::LangSource::BuiltIn);
    CRuviRIApp app;
    CBasicViewLink view([] { return CSize(800, 600); });
    DocumentTemplate documentTemplate;
    documentTemplate.createFrame = [&view](CRuviRIDoc&) { return &view; };
    ASSERT_TRUE(app.InitInstance(documentTemplate));
    app.ExitInstance();
    g_LangTable.Clear();

    const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    // "[2026-01-02 03:04:05] text\r": the stamp, one space, a text that does not start with one.
    auto readsAsMessage = [](const std::string& line) {
        const std::string form = "[dddd-dd-dd dd:dd:dd] ";
        if (line.size() < form.size() + 2 || line.back() != '\r' || line[form.size()] == ' ') {
            return false;
        }
        for (size_t i = 0; i < form.size(); ++i) {
            const bool digit = std::isdigit(static_cast<unsigned char>(line[i])) != 0;
            if (form[i] == 'd' ? !digit : line[i] != form[i]) {
                return false;
            }
        }
        return true;
    };
    std::istringstream lines(log);
    std::string text;
    bool newJobLogged = false;
    while (std::getline(lines, text)) {
        EXPECT_TRUE(readsAsMessage(text)) << text;
        EXPECT_EQ(text.find("(&"), std::string::npos) << text;
        newJobLogged = newJobLogged || text.ends_with("] New\r");
    }
    EXPECT_TRUE(newJobLogged) << log;
}
