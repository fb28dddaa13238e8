// Combine, discretise, invert, inside/outside, group, ungroup and pair.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/app/DocCommandTestSupport.h"

using app_test::DocCommandTest;
using app_test::MakeCurve;
using app_test::MakeRectangle;

namespace {

// Counts how often the document destroys it.
class CountedCurve : public CCompoundCurve {
public:
    explicit CountedCurve(int& deletions) : m_deletions(deletions) {}
    ~CountedCurve() override { ++m_deletions; }

private:
    int& m_deletions;
};

using DocCurveCommandsTest = DocCommandTest;

TEST_F(DocCurveCommandsTest, CombineChainsOneClosedCurveAndDoesNothingTheSecondTime) {
    AddLine(0, 0, 10, 0);
    AddLine(10, 10, 10, 0);  // runs the other way
    AddLine(10, 10, 0, 10);
    AddLine(0, 10, 0, 0);
    // Left out of the selection, this fifth line must survive the command; it moves from index 4
    // to 0 once the four before it are gone.
    CLine* apart = AddLine(50, 50, 60, 50);
    for (int i = 0; i < 4; ++i) {
        Select(ENTITY_LINE, i);
    }
    Run(32913);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    CCompoundCurve* curve = m_doc.m_arrCurves[0];
    curve->TestClosed();
    EXPECT_EQ(curve->m_bClosed, 1);
    EXPECT_EQ(curve->m_iIndex, 0);
    // The unselected line stays, renumbered.
    ASSERT_EQ(m_doc.m_arrLines.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrLines[0], apart);
    EXPECT_EQ(apart->m_iIndex, 0);
    EXPECT_TRUE(Selection().empty());

    // The first run emptied the selection, so the second has no lines to chain and must leave the
    // job as it is.
    const std::string after = Snapshot();
    Run(32913);
    EXPECT_EQ(Snapshot(), after);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
}

TEST_F(DocCurveCommandsTest, CombineTakesOnlyLiveLines) {
    AddLine(0, 0, 10, 0);
    // m_bUsed = 1 marks an entity as deleted while it stays in its array, so this line can still
    // be selected by index but must be skipped.
    AddLine(10, 0, 20, 0)->m_bUsed = 1;
    Add(MakeRectangle(100, 0, 110, 10));
    Select(ENTITY_LINE, 0);
    Select(ENTITY_LINE, 1);
    SelectCurve(0);
    Run(32913);
    // The new curve is appended after the rectangle and has two vertices, the ends of the one live
    // line; the rectangle, though selected, is not merged in.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_EQ(m_doc.m_arrCurves[1]->m_aVertices.GetSize(), 2);
    ASSERT_EQ(m_doc.m_arrLines.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrLines[0]->m_bUsed, 1);
}

// Discretise makes each side a curve of the job of its own (selected, as select all would take
// it) and hides the curve it replaces; the history before it stays, and undo brings the curve
// back (nothing is freed, so AddressSanitizer sees no curve read after its end).
TEST_F(DocCurveCommandsTest, DiscretiseGivesOneCurvePerSideThatUndoTakesBack) {
    int deletions = 0;
    auto* square = new CountedCurve(deletions);
    // The first point is repeated at the end, so the five vertices bound four sides, the last
    // running from (0, 10) back to (0, 0).
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}) {
        square->m_aVertices.Add(new CDot(x, y, 0.0));
    }
    square->m_bClosed = 1;
    square->m_dSpeed1 = 123.0;
    Add(square, 2);
    CCompoundCurve* other = Add(MakeRectangle(50, 0, 60, 10));
    other->m_aiBoxLock.Add(0);
    SelectCurve(0);
    Run(33095);  // an undoable change that names the square
    ASSERT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    Run(32914);
    // The undo entry recorded just before still refers to the square, so the command may only mark
    // it used; deleting it would leave the history naming a curve that is gone.
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 2) << "the history before stays";
    EXPECT_EQ(m_doc.m_arrLines.GetSize(), 0) << "no bare lines";
    // Two original curves plus four sides: the hidden square keeps index 0, so the sides follow at
    // 2 to 5 and the older indices stay valid.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 6);
    EXPECT_EQ(square->m_bUsed, 1);
    const std::vector<std::pair<double, double>> sides[4] = {
        {{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 10}}, {{0, 10}, {0, 0}}};
    std::vector<std::pair<int, int>> selection;
    for (int i = 0; i < 4; ++i) {
        CCompoundCurve* side = m_doc.m_arrCurves[2 + i];
        EXPECT_EQ(app_test::VerticesOf(side), sides[i]) << i;
        EXPECT_EQ(side->m_bUsed, 0) << i;
        EXPECT_EQ(side->m_bCurveSelected, 1) << i;
        EXPECT_EQ(side->m_nLayer, 2) << "the head of the curve it comes from";
        EXPECT_DOUBLE_EQ(side->m_dSpeed1, 123.0);
        EXPECT_EQ(side->m_iIndex, 2 + i);
        // A selection entry is a pair of kind and index; 6 is the kind that goes with m_arrCurves.
        selection.emplace_back(6, 2 + i);
    }
    EXPECT_EQ(Selection(), selection);
    ASSERT_EQ(m_doc.m_arrPages.size(), 1u);
    EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 6);
    // Select all takes the new curves like any other.
    Run(32889);
    EXPECT_EQ(Selection(), (std::vector<std::pair<int, int>>{{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}}));

    Run(33109);
    EXPECT_EQ(square->m_bUsed, 0) << "undo brings the curve back";
    // Undo keeps the four sides in the array and only marks them used, so redo can bring back the
    // same entries.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[2 + i]->m_bUsed, 1) << i;
    }
    Run(33110);
    EXPECT_EQ(square->m_bUsed, 1) << "and redo takes it again";
    EXPECT_EQ(m_doc.m_arrCurves[2]->m_bUsed, 0);
    EXPECT_EQ(deletions, 0);
}

TEST_F(DocCurveCommandsTest, DiscretiseWithOnlyALineSelectedKeepsThePages) {
    Add(MakeRectangle(0, 0, 10, 10));
    m_doc.m_arrPages.push_back(new CCurveGroup);
    AddLine(0, 20, 10, 20);
    Select(ENTITY_LINE, 0);
    const std::string before = Snapshot();
    Run(32914);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(m_doc.m_arrPages.size(), 2u);
}

TEST_F(DocCurveCommandsTest, InvertReversesAndClearsTheSelection) {
    CCompoundCurve* curve = Add(MakeCurve({{0, 0}, {10, 0}, {10, 5}}));
    SelectCurve(0);
    Run(32918);
    EXPECT_EQ(app_test::VerticesOf(curve),
              (std::vector<std::pair<double, double>>{{10, 5}, {10, 0}, {0, 0}}));
    EXPECT_TRUE(Selection().empty());
}

// The undoable commands of this family: the change, then undo and redo.
TEST_F(DocCurveCommandsTest, UndoableCommands) {
    // Each case supplies its own selection and its own check of the change, while the loop below
    // shares the undo and redo steps. editKind is the value g_nEditKind must have after the
    // command, 0 being what the loop resets it to.
    struct Case {
        const char* name;
        UINT id;
        std::function<void(DocCommandTest&)> select;
        std::function<void(const CRuviRIDoc&)> expectChanged;
        int editKind;
    };
    auto members = [](const CCompoundCurve* c) {
        std::vector<int> list;
        for (INT_PTR i = 0; i < c->m_aiBoxLock.GetSize(); ++i) {
            list.push_back(c->m_aiBoxLock[i]);
        }
        return list;
    };
    const std::vector<Case> cases = {
        {"inside/outside", 33095, [](DocCommandTest& t) { t.SelectCurve(0); },
         [](const CRuviRIDoc& d) {
             EXPECT_EQ(d.m_arrCurves[0]->m_bOuter, 0);
             EXPECT_EQ(d.m_arrCurves[1]->m_bOuter, 1);
         },
         0},
        {"group of three", 33119,
         [](DocCommandTest& t) {
             t.SelectCurve(0);
             t.SelectCurve(1);
             t.SelectCurve(2);
         },
         [&](const CRuviRIDoc& d) {
             // Each curve of a group lists the indices of the other members and not its own: with
             // three curves, 0 holds {1, 2} and 2 holds {0, 1}.
             EXPECT_EQ(members(d.m_arrCurves[0]), (std::vector<int>{1, 2}));
             EXPECT_EQ(members(d.m_arrCurves[2]), (std::vector<int>{0, 1}));
             // Curve 1 itself spans x 20 to 30; its stored box takes in the whole group, x 0 to
             // 50, with the height of 30 that curve 1 brings.
             EXPECT_DOUBLE_EQ(d.m_arrCurves[1]->m_boxOriginal.m_dMinX, 0.0);
             EXPECT_DOUBLE_EQ(d.m_arrCurves[1]->m_boxOriginal.m_dMaxX, 50.0);
             EXPECT_DOUBLE_EQ(d.m_arrCurves[1]->m_boxOriginal.m_dMaxY, 30.0);
         },
         14},
        {"ungroup", 33121, [](DocCommandTest& t) { t.SelectCurve(3); },
         [&](const CRuviRIDoc& d) { EXPECT_TRUE(members(d.m_arrCurves[3]).empty()); }, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        // g_nEditKind is global, so the value from the case before would otherwise carry over into
        // a command that does not set it.
        g_nEditKind = 0;
        Add(MakeRectangle(0, 0, 10, 10));
        Add(MakeRectangle(20, 0, 30, 30));
        Add(MakeRectangle(40, 0, 50, 10));
        // The fourth curve starts with a member in its list, so that ungroup has something to
        // clear.
        Add(MakeRectangle(60, 0, 70, 10))->m_aiBoxLock.Add(0);
        c.select(*this);
        const std::string before = Snapshot();
        Run(c.id);
        c.expectChanged(m_doc);
        EXPECT_EQ(g_nEditKind, c.editKind);
        const std::string changed = Snapshot();
        // Without this check a command that did nothing would pass the undo and redo comparisons
        // too.
        EXPECT_NE(changed, before);
        Run(33109);
        EXPECT_EQ(Snapshot(), before);
        Run(33110);
        EXPECT_EQ(Snapshot(), changed);
    }
}

TEST_F(DocCurveCommandsTest, GroupOfACurveAndALineDoesNothing) {
    Add(MakeRectangle(0, 0, 10, 10));
    AddLine(0, 20, 10, 20);
    SelectCurve(0);
    Select(ENTITY_LINE, 0);
    const std::string before = Snapshot();
    Run(33119);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(DocCurveCommandsTest, PairTwiceLeavesOnlyTheSecondPairOnCutterThree) {
    for (int i = 0; i < 4; ++i) {
        // Every curve starts inclined, so the loop further down shows that pairing clears the
        // mark, on the first pair as well as on the second.
        Add(MakeRectangle(20.0 * i, 0, 20.0 * i + 10, 10), 1)->m_bInclined = 1;
    }
    SelectCurve(0);
    SelectCurve(1);
    Run(33021);
    // Kind and index lie in two parallel arrays, which have to be emptied together or their
    // entries would no longer match.
    m_doc.m_arrSelKind.RemoveAll();
    m_doc.m_arrSelIndex.RemoveAll();
    SelectCurve(2);
    SelectCurve(3);
    Run(33021);
    // The second pairing takes curves 0 and 1 off cutter 3 and leaves them on 0, not on 1 where
    // they began.
    const std::vector<int> cutters = {0, 0, 3, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_nLayer, cutters[i]) << i;
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_bInclined, 0) << i;
    }
    // Only the second pair's two marks remain; the first stands at the middle of curve 2, (40 +
    // 50) / 2 = 45.
    ASSERT_EQ(m_doc.m_vecPairMarks.size(), 2u);
    EXPECT_DOUBLE_EQ(m_doc.m_vecPairMarks[0].m_dX, 45.0);
}

TEST_F(DocCurveCommandsTest, PairRefusals) {
    struct Case {
        const char* name;
        std::function<void(DocCommandTest&)> select;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"one curve", [](DocCommandTest& t) { t.SelectCurve(0); }, "Please select two compound curves."},
        {"three curves",
         [](DocCommandTest& t) {
             // Curve 0 is selected twice: the command counts three entries, even though they name
             // only two curves.
             t.SelectCurve(0);
             t.SelectCurve(1);
             t.SelectCurve(0);
         },
         "Please select two compound curves."},
        {"a curve and a line",
         [](DocCommandTest& t) {
             t.SelectCurve(0);
             t.Select(ENTITY_LINE, 0);
         },
         "Please select compound curves."},
    };
    // Pairing takes earlier curves off cutter 3, so curve 0 starts there: a refusal must come
    // before that step.
    Add(MakeRectangle(0, 0, 10, 10), 3);
    Add(MakeRectangle(20, 0, 30, 10), 1);
    AddLine(0, 20, 10, 20);
    const std::string before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.m_arrSelKind.RemoveAll();
        m_doc.m_arrSelIndex.RemoveAll();
        c.select(*this);
        app_test::MessageBoxRecorder boxes;
        Run(33021);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_doc.m_arrCurves[0]->m_nLayer, 3);
    }
}

}  // namespace
