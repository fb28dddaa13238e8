// The command frame, the selection reset and selection by name or colour, and select all, delete
// and start point.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/RuviRIApp.h"
#include "base/LangFormat.h"
#include "tests/app/DocCommandTestSupport.h"

using app_test::DocCommandTest;
using app_test::MakeCurve;
using app_test::MakeRectangle;

namespace {

using DocFrameTest = DocCommandTest;

// Duplicates are caught by keeping the ids met so far. The lookup is compared by address, so it
// must hand back the table's own entry, not an equal copy. With an id bound twice, one of the two
// entries could not be the one found.
TEST_F(DocFrameTest, EveryBoundNumberFindsItsHandlerOnce) {
    std::vector<UINT> seen;
    for (const DocCommandEntry& entry : DocCommandTable()) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), entry.id), 0) << entry.id << " is bound twice";
        seen.push_back(entry.id);
        EXPECT_EQ(FindDocCommand(entry.id), &entry);
    }
    // 1 is bound to no handler: the lookup gives null, and the document answers false to report
    // the message as not handled.
    EXPECT_EQ(FindDocCommand(1), nullptr);
    EXPECT_FALSE(m_doc.OnCmdMsg(1));
}

// With nothing selected every selection command leaves the job alone and says nothing; only the
// ones whose rule names a message show it.
TEST_F(DocFrameTest, NothingSelectedChangesNothing) {
    struct Case {
        UINT id;
        const char* name;
        // The exact message box texts expected, in order. An empty list asserts silence, so a
        // command that starts to show a message fails here.
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {32808, "start point", {}},
        {32827, "delete", {}},
        {32828, "delete (second number)", {}},
        {32913, "combine", {}},
        {32914, "discretise", {}},
        {32918, "invert", {}},
        {33021, "pair", {"Please select two compound curves."}},
        {33095, "inside/outside", {}},
        {33119, "group", {}},
        {33121, "ungroup", {}},
        {33039, "F1", {}},
        {33040, "F2", {}},
        {33172, "F3", {}},
        {33065, "F4", {}},
        {33092, "F9", {}},
        {33063, "scoring on", {}},
        {33155, "scoring off", {}},
        {33137, "crease -1", {}},
        {33139, "crease 0", {}},
        {33141, "crease +1", {}},
        {33337, "name", {}},
        {33338, "depth", {}},
        {33352, "select by name", {}},
        {33353, "select by colour", {}},
    };
    m_card.m_Para.m_bCustomizedPathParas = 1;
    // A closed curve, an open curve and a line, all unselected: a command that fell back on some
    // entity instead of the selection would alter the snapshot.
    Add(MakeRectangle(0, 0, 10, 10), 0, "A");
    Add(MakeCurve({{20, 0}, {30, 0}}), 1, "B");
    AddLine(0, 20, 10, 20);
    // Taken once, before the loop: the cases share one job, so a command that changes it fails its
    // own case and, unless the change is undone, the later ones too.
    const std::string before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both helpers are built anew in each round, so the texts and the prompt count belong to
        // one command only. The script holds no answers because no prompt may appear.
        app_test::MessageBoxRecorder boxes;
        app_test::PromptScript prompts({});
        Run(c.id);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_EQ(boxes.Texts(), c.messages);
        EXPECT_EQ(prompts.Count(), 0u);
    }
}

// A selection of a line and a curve: the commands that name compound curves change the curve only
// and leave the line selected and untouched.
TEST_F(DocFrameTest, MixedSelectionChangesOnlyTheNamedKind) {
    struct Case {
        UINT id;
        const char* name;
        // Each check must be false for the fresh curve, or it would prove nothing. The curve
        // starts on cutter 1 with its first vertex at x = 20; F1 moves it to cutter 0, F4 to
        // cutter 3, and invert makes the vertex at x = 30 the first.
        std::function<bool(const CCompoundCurve&)> changed;
    };
    const std::vector<Case> cases = {
        {33039, "F1", [](const CCompoundCurve& c) { return c.m_nLayer == 0; }},
        {33065, "F4", [](const CCompoundCurve& c) { return c.m_nLayer == 3; }},
        {33095, "inside/outside", [](const CCompoundCurve& c) { return c.m_bOuter == 0; }},
        {32918, "invert", [](const CCompoundCurve& c) { return c.m_aVertices[0]->m_dX == 30.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        CCompoundCurve* curve = Add(MakeCurve({{20, 0}, {30, 0}}), 1);
        CLine* line = AddLine(0, 20, 10, 20, 2);
        // The line is selected before the curve, so it is the front entry of the selection; the
        // check on the front entry below relies on this order.
        Select(ENTITY_LINE, 0);
        SelectCurve(0);
        Run(c.id);
        EXPECT_TRUE(c.changed(*curve));
        EXPECT_EQ(line->m_nLayer, 2);
        // m_bUsed reads the other way round from its name: 1 marks a deleted entity, 0 one that is
        // still in the job.
        EXPECT_EQ(line->m_bUsed, 0);
        if (c.id != 32918) {  // invert ends with the selection reset
            EXPECT_EQ(line->m_bSelected, 1);
            // Stops the test on an empty selection, since front() of an empty vector is undefined.
            ASSERT_FALSE(Selection().empty());
            EXPECT_EQ(Selection().front(), std::make_pair(int{ENTITY_LINE}, 0));
        }
    }
}

// Follows one curve through the history: cutter 1, F4 makes it 3, undo (33109) 1, redo (33110) 3,
// undo 1. The inside/outside command then drops the F4 step from the redo side, and the curve ends
// on cutter 1 with only its outer flag changed.
TEST_F(DocFrameTest, UndoRestoresRedoReappliesAndANewCommandClearsRedo) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10), 1);
    SelectCurve(0);
    Run(33065);  // F4
    EXPECT_EQ(curve->m_nLayer, 3);
    Run(33109);
    EXPECT_EQ(curve->m_nLayer, 1);
    EXPECT_TRUE(m_doc.m_UndoStack.CanRedo());
    Run(33110);
    EXPECT_EQ(curve->m_nLayer, 3);
    Run(33109);
    Run(33095);  // inside/outside, a new command after the undo
    EXPECT_FALSE(m_doc.m_UndoStack.CanRedo());
    EXPECT_EQ(curve->m_bOuter, 0);
    EXPECT_EQ(curve->m_nLayer, 1);
}

// The keys of the application's router reach the bound commands: F9 clears the cutter, Ctrl+A
// selects all and Escape drops the selection.
TEST(DocCommandKeys, RouterKeysReachTheCommands) {
    CNewMotionCard card;
    // This test has no fixture, so it sets the global card itself before the application starts,
    // and clears it at the end because the card is a local object.
    g_pMotionCard = &card;
    CRuviRIApp app;
    CBasicViewLink view([] { return CSize(800, 600); });
    DocumentTemplate documentTemplate;
    // The factory hands out the test's own view, captured by reference, so the view has to stay
    // alive while the application uses it.
    documentTemplate.createFrame = [&view](CRuviRIDoc&) { return &view; };
    ASSERT_TRUE(app.InitInstance(documentTemplate));
    CRuviRIDoc* doc = app.GetDocument();
    CCompoundCurve* curve = MakeRectangle(0, 0, 10, 10);
    curve->m_nLayer = 0;
    doc->m_arrCurves.Add(curve);
    // The curve went straight into the curve list, so the pages are rebuilt before any key
    // arrives.
    doc->RebuildPages();
    // Keys go in through the application's message filter instead of Run with a number, so the
    // binding of key to command is tested along with the command.
    auto press = [&app](UINT key, bool ctrl = false) {
        KeyMessage msg;
        msg.nVirtKey = key;
        msg.bCtrl = ctrl;
        app.PreTranslateMessage(msg);
    };
    // Select all has to come first: F9 acts on the selection and would leave the curve on cutter 0
    // if nothing were selected.
    press('A', true);
    ASSERT_EQ(doc->m_arrSelKind.GetSize(), 1);
    press(VK_F9);
    EXPECT_EQ(curve->m_nLayer, -1);
    press(VK_ESCAPE);
    EXPECT_TRUE(doc->m_arrSelKind.IsEmpty());
    EXPECT_EQ(curve->m_bSelected, 0);
    app.ExitInstance();
    g_pMotionCard = nullptr;
}

using DocSelectionTest = DocCommandTest;

// Escape ends the preview states: the preview copies go, and so does the selection.
TEST_F(DocSelectionTest, EscapeEndsTheInteractionStates) {
    // States 3, 7 and 13 survive Escape, while the others listed fall back to 0. The preview goes
    // only from 4 and 5, but the selection is dropped in every case.
    struct Case {
        int state;
        int stateAfter;
        bool previewGoes;
    };
    const std::vector<Case> cases = {
        {0, 0, false}, {1, 0, false}, {2, 0, false}, {3, 3, false},   {4, 0, true},
        {5, 0, true},  {6, 0, false}, {7, 7, false}, {13, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        m_doc.DeleteContents();
        CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
        SelectCurve(0);
        // The preview copy, the preview flag and the start-point curve are planted in every state,
        // not just where they belong. This shows which states clear them and also that the others
        // leave them alone.
        m_doc.m_arrPreviewCurves.Add(MakeRectangle(5, 5, 6, 6));
        g_bShowPreview = 1;
        m_doc.m_pStartPointCurve = curve;
        curve->m_bChoosingStart = 1;
        m_view.SetInteractionState(c.state);
        Run(33361);
        EXPECT_EQ(m_view.GetInteractionState(), c.stateAfter);
        EXPECT_TRUE(Selection().empty());
        EXPECT_EQ(curve->m_bSelected, 0);
        EXPECT_EQ(curve->m_bCurveSelected, 0);
        EXPECT_EQ(m_doc.m_arrPreviewCurves.IsEmpty(), c.previewGoes);
        EXPECT_EQ(g_bShowPreview == 0, c.previewGoes);
        // Comparing two conditions checks both directions: the start-point curve is forgotten in
        // state 6 and must still be set in every other state. The next line does the same for the
        // curve's own mark.
        EXPECT_EQ(m_doc.m_pStartPointCurve == nullptr, c.state == 6);
        EXPECT_EQ(curve->m_bChoosingStart == 0, c.state == 6);
        // Most states keep the preview copy, so it is dropped here before the next round plants
        // its own.
        m_doc.ClearPreviewCurves();
    }
}

// The curve of a start-point pick may leave the job before the pick ends; Escape then touches it
// no more (AddressSanitizer would see the freed curve).
TEST_F(DocSelectionTest, EscapeAfterThePickedCurveWasDestroyed) {
    Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(90, 0, 100, 10));
    SelectCurve(0);
    Run(32808);
    // Without a running pick the Escape below would have no curve to touch and the test would pass
    // for the wrong reason.
    ASSERT_EQ(m_view.GetInteractionState(), 6);
    m_doc.SplitJobIntoPages(5.0);  // the page division cuts the curve into pieces and destroys it
    EXPECT_EQ(m_doc.m_pStartPointCurve, nullptr);
    Run(33361);
    EXPECT_EQ(m_view.GetInteractionState(), 0);
}

TEST_F(DocSelectionTest, EscapeWhileDrawingDiscardsTheDrawnEntity) {
    // The state is set directly and nothing is really drawn; the view's counter shows that Escape
    // asked it to discard the drawing.
    m_view.SetInteractionState(1);
    Run(33361);
    EXPECT_EQ(m_view.GetDiscardedDrawings(), 1);
    EXPECT_EQ(m_view.GetInteractionState(), 0);
}

// Select by name and by colour over one small job: named and unnamed curves, a deleted one, one of
// a hidden cutter that was selected before, and an inner contour.
TEST_F(DocSelectionTest, ByNameAndColour) {
    struct Case {
        const char* name;
        UINT id;
        std::function<void(DocCommandTest&)> select;
        bool onlyOuter;
        // Indexes into the document's curve list, in list order. By name, curve 0 is "A" and so is
        // curve 3, which drops out when only outer contours count because it has a parent. The
        // unnamed curves are 1, 2, 4 and 6; 2 is deleted and 4 is on a hidden cutter, which leaves
        // 1 and 6.
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"name of the first curve", 33352, [](DocCommandTest& t) { t.SelectCurve(0); }, false, {0, 3}},
        {"only lines selected: every visible unnamed curve",
         33352,
         [](DocCommandTest& t) { t.Select(ENTITY_LINE, 0); },
         false,
         {1, 6}},
        {"inner contours left out", 33352, [](DocCommandTest& t) { t.SelectCurve(0); }, true, {0}},
        {"colour of the first live curve",
         33353,
         [](DocCommandTest& t) {
             // The deleted curve is selected first on purpose. If it set the colour, curve 5 would
             // match; it must be passed over, so curve 1 decides with colour 7, and of 1, 4 and 6
             // the hidden 4 stays out.
             t.SelectCurve(2);  // deleted, colour 5
             t.SelectCurve(1);  // colour 7
         },
         false,
         {1, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        m_card.m_Para.m_bOnlyShowOutContour = c.onlyOuter ? 1 : 0;
        // Returns the curve so that the colour can be set inside the call to Add.
        auto colour = [](CCompoundCurve* curve, int value) {
            curve->m_DxfAttributes.setColor(value);
            return curve;
        };
        CCompoundCurve* outer = Add(colour(MakeRectangle(0, 0, 100, 100), 3), 0, "A");
        Add(colour(MakeRectangle(200, 0, 210, 10), 7), -1, "");
        Add(colour(MakeRectangle(300, 0, 310, 10), 5), -1, "")->m_bUsed = 1;
        Add(colour(MakeRectangle(10, 10, 20, 20), 3), 0, "A")->m_pParent = outer;
        CCompoundCurve* hidden = Add(colour(MakeRectangle(400, 0, 410, 10), 7), 1, "");
        // Only the mark is set, without an entry in the selection. The command must neither clear
        // it nor take it as a reason to select the curve.
        hidden->m_bCurveSelected = 1;
        Add(colour(MakeRectangle(500, 0, 510, 10), 5), 2, "B");
        Add(colour(MakeRectangle(600, 0, 610, 10), 7), 2, "");
        AddLine(0, 200, 10, 200);
        m_view.SetCutterShown(1, false);
        c.select(*this);
        Run(c.id);
        std::vector<int> selected;
        for (auto [kind, index] : Selection()) {
            EXPECT_EQ(kind, ENTITY_COMPOUND_CURVE);
            selected.push_back(index);
        }
        EXPECT_EQ(selected, c.expected);
        // The hidden cutter's curve keeps its own mark but is not in the selection.
        EXPECT_EQ(hidden->m_bCurveSelected, 1);
        // The view is shared by all rounds, so the cutter is shown again or it would stay hidden
        // for the next case.
        m_view.SetCutterShown(1, true);
    }
    m_card.m_Para.m_bOnlyShowOutContour = 0;
}

TEST_F(DocSelectionTest, SelectAllTakesShownCuttersOnly) {
    struct Case {
        const char* name;
        bool shown;
        // Pairs of entity kind and index within that kind, here for lines and compound curves.
        // Index 0 of each kind has a cutter and index 1 has -1, so hiding every cutter leaves only
        // the two with index 1. The third curve is deleted and appears in neither case.
        std::vector<std::pair<int, int>> expected;
    };
    const std::vector<Case> cases = {
        {"every cutter shown", true, {{1, 0}, {1, 1}, {6, 0}, {6, 1}}},
        {"every cutter hidden: only entities without a cutter", false, {{1, 1}, {6, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        AddLine(0, 0, 10, 0, 0);
        AddLine(0, 10, 10, 10, -1);
        Add(MakeRectangle(0, 0, 10, 20), 1);
        Add(MakeRectangle(20, 0, 50, 10), -1);
        Add(MakeRectangle(60, 0, 70, 10), -1)->m_bUsed = 1;
        for (int cutter = 0; cutter < 5; ++cutter) {
            m_view.SetCutterShown(cutter, c.shown);
        }
        Run(32889);
        EXPECT_EQ(Selection(), c.expected);
    }
    for (int cutter = 0; cutter < 5; ++cutter) {
        m_view.SetCutterShown(cutter, true);
    }
}

TEST_F(DocSelectionTest, SelectAllReportsCountAndSize) {
    // The first run is on an empty job: the count and the size must still be written, as zeros.
    Run(32889);
    EXPECT_NE(m_view.GetStatusPaneText(2).Find("0/"), -1);
    // The size in the language's words, as a pick in the view writes it.
    EXPECT_NE(m_view.GetStatusPaneText(2).Find(ruviri::FormatLangText(9799, 0.0, 0.0)), -1)
        << m_view.GetStatusPaneText(2).GetString();
    Add(MakeRectangle(0, 0, 10, 20));
    // An inner curve is left out of the count, hence "1/" for two selected curves, but it still
    // adds to the size. The boxes span x from 0 to 50 and y from 0 to 20, which gives 50 by 20.
    Add(MakeRectangle(20, 0, 50, 10))->m_bOuter = 0;
    // Has to be set before the command runs; the copy list then holds both curves, the inner one
    // included.
    g_bKeepSelCopy = 1;
    Run(32889);
    const CString status = m_view.GetStatusPaneText(2);
    EXPECT_EQ(status.Find("1/"), 0) << status.GetString();
    EXPECT_NE(status.Find(ruviri::FormatLangText(9799, 50.0, 20.0)), -1) << status.GetString();
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelBox.m_dMaxX, 50.0);
    EXPECT_EQ(m_doc.m_arrSelCurvesCopy.GetSize(), 2);
}

TEST_F(DocSelectionTest, DeleteThenUndoShowsEveryEntityAgain) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* b = Add(MakeRectangle(20, 0, 30, 10));
    CLine* line = AddLine(0, 20, 10, 20);
    SelectCurve(0);
    SelectCurve(1);
    Select(ENTITY_LINE, 0);
    Run(32827);
    // Delete only marks the entities and keeps the objects, so these pointers stay valid and undo
    // can bring the same entities back.
    EXPECT_EQ(a->m_bUsed, 1);
    EXPECT_EQ(b->m_bUsed, 1);
    EXPECT_EQ(line->m_bUsed, 1);
    EXPECT_TRUE(Selection().empty());
    Run(33109);
    for (CEntity* entity : std::vector<CEntity*>{a, b, line}) {
        EXPECT_EQ(entity->m_bUsed, 0);
        // Undo brings the entities back unselected, although they were selected when they were
        // deleted.
        EXPECT_EQ(entity->m_bSelected, 0);
    }
    Run(33110);
    EXPECT_EQ(a->m_bUsed, 1);
    EXPECT_EQ(line->m_bUsed, 1);
}

TEST_F(DocSelectionTest, DeleteInVertexEditingDropsTheMarkedVertices) {
    struct Case {
        const char* name;
        std::vector<int> marked;
        // The vertex count after the delete. A rectangle has five vertices, the last repeating the
        // first. Dropping 1 leaves four with the ends still equal; dropping 4 leaves four open
        // ones, and a copy of the first makes five; dropping 1, 2 and 4 leaves two, too few to
        // close.
        std::size_t expected;
        bool closesAgain;
    };
    const std::vector<Case> cases = {
        {"one corner of a square", {1}, 4, true},
        {"the closing vertex: a copy of the first closes it again", {4}, 5, true},
        {"down to two vertices: no closing copy", {1, 2, 4}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        CCompoundCurve* square = Add(MakeRectangle(0, 0, 10, 10));
        for (int i : c.marked) {
            square->m_aVertices[i]->SetFlag(1);
        }
        // The edited curve and state 10 turn the same delete command from removing the whole curve
        // to removing its marked vertices, so both are set before it runs.
        m_doc.m_pEditCurve = square;
        m_view.SetInteractionState(10);
        SelectCurve(0);
        Run(32827);
        // The next check indexes with the expected count, so a wrong size must end the test here.
        ASSERT_EQ(static_cast<std::size_t>(square->m_aVertices.GetSize()), c.expected);
        EXPECT_EQ(CDot::IsNear(square->m_aVertices[0], square->m_aVertices[c.expected - 1]), c.closesAgain);
        EXPECT_TRUE(Selection().empty());
        Run(33109);
        EXPECT_EQ(square->m_aVertices.GetSize(), 5);
        m_view.SetInteractionState(0);
    }
}

TEST_F(DocSelectionTest, StartPoint) {
    struct Case {
        const char* name;
        std::function<void(DocCommandTest&)> select;
        std::vector<std::string> messages;
        int state;
    };
    const std::vector<Case> cases = {
        {"a lone line",
         [](DocCommandTest& t) { t.Select(ENTITY_LINE, 0); },
         {"Please select one compound curve."},
         0},
        {"two curves",
         [](DocCommandTest& t) {
             t.SelectCurve(0);
             t.SelectCurve(1);
         },
         {"Please select one compound curve."},
         0},
        {"nothing", [](DocCommandTest&) {}, {}, 0},
        {"one curve", [](DocCommandTest& t) { t.SelectCurve(1); }, {}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // The last case leaves the pick running; each round starts from state 0, since a running
        // interaction would make the command refuse without its message.
        m_view.SetInteractionState(0);
        Add(MakeRectangle(0, 0, 10, 10));
        CCompoundCurve* picked = Add(MakeRectangle(20, 0, 30, 10));
        AddLine(0, 20, 10, 20);
        app_test::MessageBoxRecorder boxes;
        c.select(*this);
        Run(32808);
        EXPECT_EQ(boxes.Texts(), c.messages);
        EXPECT_EQ(m_view.GetInteractionState(), c.state);
        // Holds in both directions: a refused command must not leave a start-point curve behind,
        // and an accepted one must take the selected second curve, not the first.
        EXPECT_EQ(m_doc.m_pStartPointCurve == picked, c.state == 6);
        EXPECT_EQ(picked->m_bChoosingStart == 1, c.state == 6);
    }
    // A running interaction refuses silently.
    app_test::MessageBoxRecorder boxes;
    // The loop ended with the "one curve" case, so state 6 is still running and its line is still
    // in the job. A lone line would otherwise bring up the message, as in the first case, so
    // silence shows that the running state is what decides.
    Select(ENTITY_LINE, 0);
    Run(32808);
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
