// The large edits of the selection: copy, paste, the transforms and the array of copies, with the
// wait indicator they post, and a worker still running while its document goes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/document/BasicViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "machine/card/CardDocument.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"

using app_test::MakeRectangle;

namespace {

// Records every wait-indicator post in order: true 1157, false 1158.
class RecordingView : public CBasicViewLink {
public:
    void PostBusy(bool busy) override { posts.push_back(busy); }
    std::vector<bool> posts;
};

// Fixture for operations called directly on the test's own thread. The view is registered with the
// document so that the busy posts can be checked, and it is taken off again in the destructor
// body, while document and view both still exist.
class BackgroundOps : public ::testing::Test {
protected:
    BackgroundOps() {
        g_pMotionCard = &m_card;
        m_doc.AddView(&m_view);
    }
    ~BackgroundOps() override {
        m_doc.RemoveView(&m_view);
        g_pMotionCard = nullptr;
    }

    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->m_iIndex = m_doc.AppendCurve(curve);
        return curve;
    }

    // The two lists run in parallel: entry n of one gives the kind and entry n of the other the
    // index, so they must always grow together.
    void Select(int kind, int index) {
        m_doc.m_arrSelKind.Add(kind);
        m_doc.m_arrSelIndex.Add(index);
    }

    // Fills the clipboard with count small squares through the copy operation.
    void CopySquares(int count) {
        // Square i is selected by its loop number, which matches its document index only if the
        // document was empty before the call.
        for (int i = 0; i < count; ++i) {
            Add(MakeRectangle(i * 2.0, 0, i * 2.0 + 1, 1));
            Select(ENTITY_COMPOUND_CURVE, i);
        }
        ASSERT_EQ(m_doc.CopySelectionToClipboard(), 1);
        ASSERT_EQ(m_doc.m_arrClipboard.GetSize(), count);
        // Drops the posts of the copy itself, so that a test sees just those of the paste that
        // follows.
        m_view.posts.clear();
    }

    CNewMotionCard m_card;
    RecordingView m_view;
    CRuviRIDoc m_doc;
};

TEST_F(BackgroundOps, CopyOfLinesOnlyLeavesTheClipboardEmptyAndPostsNothing) {
    Add(MakeRectangle(0, 0, 1, 1));
    m_doc.m_arrClipboard.Add(MakeRectangle(5, 5, 6, 6));  // an old copy, freed by the copy
    m_doc.m_arrLines.Add(new CLine(0, 0, 10, 0));
    Select(ENTITY_LINE, 0);
    // A line is not copied, so the operation answers 0 before the wait indicator opens, but the
    // old clipboard content is already gone by then.
    EXPECT_EQ(m_doc.CopySelectionToClipboard(), 0);
    EXPECT_EQ(m_doc.m_arrClipboard.GetSize(), 0);
    EXPECT_TRUE(m_view.posts.empty());
}

TEST_F(BackgroundOps, CopyDuringAnInteractiveOperationCopiesNothing) {
    Add(MakeRectangle(0, 0, 1, 1));
    Select(ENTITY_COMPOUND_CURVE, 0);
    // The selection itself could be copied; the interaction state of the view alone is what makes
    // the copy answer 0.
    m_view.SetInteractionState(3);
    EXPECT_EQ(m_doc.CopySelectionMirrored(), 0);
    EXPECT_EQ(m_doc.m_arrClipboard.GetSize(), 0);
}

TEST_F(BackgroundOps, CopySetsTheAnchorsAndTheMirroredCopyFlipsInY) {
    Add(MakeRectangle(10, 20, 30, 25));
    CCompoundCurve* marker = Add(app_test::MakeCurve({{10, 30}, {30, 40}}));
    Select(ENTITY_COMPOUND_CURVE, 0);
    Select(ENTITY_COMPOUND_CURVE, 1);
    ASSERT_EQ(m_doc.CopySelectionMirrored(), 1);
    EXPECT_EQ(m_view.posts, (std::vector<bool>{true, false}));
    // The anchor is the lower corner of the common box of both curves, x 10 to 30 and y 20 to 40.
    // It is taken before the flip and is the point that a paste moves.
    EXPECT_DOUBLE_EQ(m_doc.m_ptClipboardOrigin.m_dX, 10.0);
    EXPECT_DOUBLE_EQ(m_doc.m_ptClipboardOrigin.m_dY, 20.0);
    // Each copy keeps the document index of its source.
    EXPECT_EQ(m_doc.m_arrClipboard[1]->m_nOldIndex, marker->m_iIndex);
    // The box spans y 20 to 40: the line from (10, 30) to (30, 40) becomes the one from (10, 30)
    // to (30, 20).
    const CBox3D mirrored = m_doc.m_arrClipboard[1]->GetBoundingRect(true);
    EXPECT_NEAR(mirrored.m_dMinY, 20.0, 1e-9);
    EXPECT_NEAR(mirrored.m_dMaxY, 30.0, 1e-9);
    // The originals stay where they were.
    EXPECT_NEAR(marker->GetBoundingRect(true).m_dMaxY, 40.0, 1e-9);
}

TEST_F(BackgroundOps, PasteOpensTheWaitIndicatorAbove200Curves) {
    struct Case {
        int count;
        std::vector<bool> posts;
    };
    // The limit is exclusive: 200 curves paste without a post, 201 open and close the indicator.
    for (const Case& c : {Case{200, {}}, Case{201, {true, false}}}) {
        SCOPED_TRACE(c.count);
        // Starts each case with an empty document, so that sources take indices 0 to count - 1 and
        // the first pasted curve sits at index count.
        m_doc.DeleteContents();
        CopySquares(c.count);
        // The squares start at (0, 0), so the anchor is the origin and the first copy must land
        // exactly on this point.
        m_doc.m_dPasteX = 100.0;
        m_doc.m_dPasteY = 50.0;
        ASSERT_EQ(m_doc.PasteClipboard(), 1);
        EXPECT_EQ(m_view.posts, c.posts);
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2 * c.count);
        // From 200 curves on the copies go to the paste point.
        const CBox3D box = m_doc.m_arrCurves[c.count]->GetBoundingRect(true);
        EXPECT_NEAR(box.m_dMinX, 100.0, 1e-9);
        EXPECT_NEAR(box.m_dMinY, 50.0, 1e-9);
        // The idle flag must be back at 1 with or without the indicator.
        EXPECT_EQ(g_bDocOpIdle, 1);
    }
}

TEST_F(BackgroundOps, PastedGroupNamesItsNewMembersAndOnlyTheCopiesStaySelected) {
    // Ten curves put the copies at indices 10 and 11, clear of every source index, so a group
    // entry that was not renumbered would show.
    for (int i = 0; i < 10; ++i) {
        Add(MakeRectangle(i * 2.0, 0, i * 2.0 + 1, 1))->m_bSelected = 1;
    }
    // Curves 4 and 9 name each other. After the paste, 4 becomes 10 and 9 becomes 11 in the lists
    // of the copies, while the entry 7 is dropped because curve 7 has no copy.
    m_doc.m_arrCurves[4]->m_aiBoxLock.Add(9);
    m_doc.m_arrCurves[9]->m_aiBoxLock.Add(4);
    m_doc.m_arrCurves[9]->m_aiBoxLock.Add(7);  // a partner that is not copied
    Select(ENTITY_COMPOUND_CURVE, 4);
    Select(ENTITY_COMPOUND_CURVE, 9);
    ASSERT_EQ(m_doc.CopySelectionToClipboard(), 1);
    ASSERT_EQ(m_doc.PasteClipboard(), 1);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 12);
    const CArray<int, int>& a = m_doc.m_arrCurves[10]->m_aiBoxLock;
    const CArray<int, int>& b = m_doc.m_arrCurves[11]->m_aiBoxLock;
    ASSERT_EQ(a.GetSize(), 1);
    EXPECT_EQ(a[0], 11);
    ASSERT_EQ(b.GetSize(), 1);
    EXPECT_EQ(b[0], 10);
    // All ten originals were flagged as selected above, including the eight that were not copied;
    // the paste has to clear every flag.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_bSelected, 0);
    }
    EXPECT_EQ(m_doc.m_arrCurves[10]->m_iIndex, 10);
}

TEST_F(BackgroundOps, StaggeredArrayOfTwoByTwo) {
    CCompoundCurve* source = Add(MakeRectangle(0, 0, 1, 1));
    m_doc.m_arrArraySource.Add(source);
    m_doc.m_nArrayRows = 2;
    m_doc.m_dArrayCols = 2.0;
    m_doc.m_dArrayPitchX = 10.0;
    m_doc.m_dArrayPitchY = 10.0;
    m_doc.m_bArrayStagger = 1;
    ASSERT_EQ(m_doc.MakeArrayCopies(), 1);
    EXPECT_EQ(m_view.posts, (std::vector<bool>{true, false}));
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    // With pitch 10 the staggered row is shifted by half a pitch, +5, and lies 10 * sqrt(3) / 2 =
    // 8.66 lower. The next column goes to the left, -10, and its staggered row ends at -10 + 5 =
    // -5. The source sits at the origin, so corners equal offsets.
    const std::pair<double, double> offsets[] = {{5, -8.6602540378445}, {-10, 0}, {-5, -8.6602540378445}};
    for (int n = 0; n < 3; ++n) {
        const CBox3D box = m_doc.m_arrCurves[n + 1]->GetBoundingRect(true);
        EXPECT_NEAR(box.m_dMinX, offsets[n].first, 1e-9);
        EXPECT_NEAR(box.m_dMinY, offsets[n].second, 1e-9);
        EXPECT_EQ(m_doc.m_arrCurves[n + 1]->m_iIndex, n + 1);
    }
}

TEST_F(BackgroundOps, OneByOneArrayMakesNothing) {
    // Rows and columns keep the values of a new document, which describe the source cell alone.
    m_doc.m_arrArraySource.Add(Add(MakeRectangle(0, 0, 1, 1)));
    EXPECT_EQ(m_doc.MakeArrayCopies(), 0);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    // The indicator opens before it is known that there is nothing to make, so it must be closed
    // on this path too.
    EXPECT_EQ(m_view.posts, (std::vector<bool>{true, false}));
    EXPECT_EQ(g_bDocOpIdle, 1);
}

TEST_F(BackgroundOps, TransformsAreOneUndoableCommand) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    // The transforms take their curves from this list of pointers, not from the kind and index
    // lists that the copy reads.
    m_doc.m_arrSelObjects.Add(curve);
    // For a move the two arguments are the x and y distances.
    m_doc.m_dOpArg1 = 5.0;
    m_doc.m_dOpArg2 = -3.0;
    EXPECT_EQ(m_doc.MoveSelection(), 1);
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinX, 5.0, 1e-9);
    m_doc.OnUndo();
    EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinX, 0.0, 1e-9);
    // Mirror mode -1 records nothing.
    m_doc.m_nMirrorMode = -1;
    m_doc.MirrorSelection();
    // The undo above emptied the stack, so a step found here could only come from the mirror call.
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    // A rotation of nothing records nothing either.
    m_doc.m_arrSelObjects.RemoveAll();
    m_view.posts.clear();
    EXPECT_EQ(m_doc.RotateSelection(), 0);
    // An empty rotation answers 0 but still posts the pair, unlike a copy that finds no curves.
    EXPECT_EQ(m_view.posts, (std::vector<bool>{true, false}));
}

// The worker of a large edit rewrites every selected curve and posts to the view while the test
// destroys the document: the document waits for it, and the thread sanitizer build runs this.
TEST(BackgroundOpsWorker, AWorkerStillRunningWhenTheDocumentGoesEndsFirst) {
    // Each case names a member function, which the document starts on its worker thread.
    struct Case {
        const char* name;
        int (CRuviRIDoc::*operation)();
    };
    const Case cases[] = {
        {"move", &CRuviRIDoc::MoveSelection},
        {"rotate", &CRuviRIDoc::RotateSelection},
        {"copy", &CRuviRIDoc::CopySelectionToClipboard},
        {"paste", &CRuviRIDoc::PasteClipboard},
    };
    CNewMotionCard card;
    g_pMotionCard = &card;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block, so it outlives the document: the worker may post until
        // the document's destructor has waited for it, and the posts are read afterwards.
        RecordingView view;
        std::vector<CCompoundCurve*> curves;
        {
            CRuviRIDoc doc;
            card.m_pDoc = &doc;
            doc.SetCard(&card);
            doc.AddView(&view);
            // 2000 curves give the worker enough to do to be still busy when the block ends, and
            // they put the paste above its limit of 200 for the indicator. Every input list is
            // filled, so one setup serves all four operations.
            for (int i = 0; i < 2000; ++i) {
                CCompoundCurve* curve = MakeRectangle(i * 2.0, 0, i * 2.0 + 1, 1);
                curve->m_iIndex = doc.AppendCurve(curve);
                doc.m_arrSelObjects.Add(curve);
                doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
                doc.m_arrSelIndex.Add(i);
                // The clipboard of the paste.
                doc.m_arrClipboard.Add(MakeRectangle(i * 2.0, 5, i * 2.0 + 1, 6));
            }
            doc.m_dOpArg1 = 1.0;
            doc.m_dOpArg2 = 1.0;
            // True means that the worker was started, not that it has finished.
            EXPECT_TRUE(doc.StartBackgroundOperation(c.operation));
            // The document's destructor removes its views after the worker has ended.
        }
        // The document took itself off the card when it went, so the card keeps no dangling
        // pointer.
        EXPECT_EQ(card.m_pDoc, nullptr);
        EXPECT_EQ(g_bDocOpIdle, 1);
        // Both posts must be there once the destructor has returned; a missing second one would
        // mean that the document did not wait for the end of the operation.
        ASSERT_EQ(view.posts.size(), 2u);
        EXPECT_EQ(view.posts, (std::vector<bool>{true, false}));
    }
    g_pMotionCard = nullptr;
}

// The document runs its own operation: it waits for that worker before it goes, whatever document
// the card holds, and the card's document is left alone.
TEST(BackgroundOpsWorker, TheOperationRunsOnItsOwnDocumentWhateverTheCardHolds) {
    CNewMotionCard card;
    g_pMotionCard = &card;
    CRuviRIDoc other;
    CCompoundCurve* untouched = MakeRectangle(0, 0, 1, 1);
    untouched->m_iIndex = other.AppendCurve(untouched);
    other.m_arrSelObjects.Add(untouched);
    // Differs from the 3 used below, so a move run on the wrong document would show in the
    // distance.
    other.m_dOpArg1 = 9.0;
    for (CCardDocument* held : {static_cast<CCardDocument*>(nullptr), static_cast<CCardDocument*>(&other)}) {
        SCOPED_TRACE(held == nullptr ? "no document" : "another document");
        card.m_pDoc = held;
        CRuviRIDoc doc;
        CCompoundCurve* curve = MakeRectangle(0, 0, 1, 1);
        curve->m_iIndex = doc.AppendCurve(curve);
        doc.m_arrSelObjects.Add(curve);
        doc.m_dOpArg1 = 3.0;
        // Without an operation nothing is started, and the idle flag must stay at 1 or it would
        // look as if a worker were running.
        EXPECT_FALSE(doc.StartBackgroundOperation(nullptr));
        EXPECT_EQ(g_bDocOpIdle, 1);
        EXPECT_TRUE(doc.StartBackgroundOperation(&CRuviRIDoc::MoveSelection));
        // The worker writes the curve and the undo stack, so both may be read only after this
        // wait.
        doc.WaitForOperationWorker();
        EXPECT_NEAR(curve->GetBoundingRect(true).m_dMinX, 3.0, 1e-9);
        EXPECT_TRUE(doc.m_UndoStack.CanUndo());
        EXPECT_EQ(g_bDocOpIdle, 1);
    }
    // Checked after both cases: the document held by the card was neither moved nor given an undo
    // step.
    EXPECT_NEAR(untouched->GetBoundingRect(true).m_dMinX, 0.0, 1e-9);
    EXPECT_FALSE(other.m_UndoStack.CanUndo());
    card.m_pDoc = nullptr;
    g_pMotionCard = nullptr;
}

TEST(CardDocumentTask, EveryRoutineAnswersZeroWithoutADocumentAndRunsItsJobWithOne) {
    // A document that records which job ran.
    class Recorder : public app_test::StubCardDocument {
    public:
        void RunCardTask(CardDocumentTask task) override {
            static const std::map<CardDocumentTask, const char*> names = {
                {CardDocumentTask::CopySelection, "copy"},
                {CardDocumentTask::CopyMirrored, "mirrored copy"},
                {CardDocumentTask::Paste, "paste"},
                {CardDocumentTask::FinishDragMove, "drag"},
                {CardDocumentTask::MoveSelection, "move"},
                {CardDocumentTask::RotateSelection, "rotate"},
                {CardDocumentTask::ScaleSelection, "scale"},
                {CardDocumentTask::MirrorSelection, "mirror"},
                {CardDocumentTask::ArrayCopies, "array of copies"},
                {CardDocumentTask::NestParts, "nest parts"},
                {CardDocumentTask::ArrayParts, "array job"},
                {CardDocumentTask::NestPartsOnSheets, "sheet job"},
                {CardDocumentTask::RecognizeCameraImage, "recognition"},
            };
            // A task missing from the table makes at() throw, so a new task needs an entry here.
            Ran(names.at(task));
        }
        // Page splitting has a call of its own because it needs a length. The job name tells
        // whether exactly the 400 set on the card arrived.
        void SplitJobIntoPages(double length) override { Ran(length == 400.0 ? "split 400" : "split"); }
        int Ran(const char* job) {
            jobs.emplace_back(job);
            return 7;  // the routines answer 1 whatever the job answers
        }
        std::vector<std::string> jobs;
    } doc;
    struct Case {
        int (CNewMotionCard::*task)();
        const char* job;
    };
    const Case cases[] = {
        {&CNewMotionCard::CopySelectionTask, "copy"},
        {&CNewMotionCard::CopyMirroredTask, "mirrored copy"},
        {&CNewMotionCard::PasteTask, "paste"},
        {&CNewMotionCard::FinishDragMoveTask, "drag"},
        {&CNewMotionCard::MoveSelectionTask, "move"},
        {&CNewMotionCard::RotateSelectionTask, "rotate"},
        {&CNewMotionCard::ScaleSelectionTask, "scale"},
        {&CNewMotionCard::MirrorSelectionTask, "mirror"},
        {&CNewMotionCard::ArrayCopiesTask, "array of copies"},
        {&CNewMotionCard::NestPartsTask, "nest parts"},
        {&CNewMotionCard::SplitPagesTask, "split 400"},
        {&CNewMotionCard::ArrayPartsTask, "array job"},
        {&CNewMotionCard::NestPartsOnSheetsTask, "sheet job"},
        {&CNewMotionCard::RecognizeCameraImageTask, "recognition"},
    };
    CNewMotionCard card;
    card.m_Para.m_dPageLength = 400.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // First without a document: the routine must answer 0 and reach no job.
        card.m_pDoc = nullptr;
        EXPECT_EQ((card.*c.task)(), 0);
        EXPECT_TRUE(doc.jobs.empty());
        card.m_pDoc = &doc;
        EXPECT_EQ((card.*c.task)(), 1);
        // Compares the whole list, so a job run twice or a second job beside the right one fails
        // as well.
        EXPECT_EQ(doc.jobs, std::vector<std::string>{c.job});
        doc.jobs.clear();
    }
    // The default jobs of a document that has none answer the same way.
    CRuviRIDoc plain;
    // Here the clipboard is empty, yet the paste routine answers 1: the result says that a
    // document was there, not that the job did something.
    card.m_pDoc = &plain;
    EXPECT_EQ(card.NestPartsOnSheetsTask(), 1);
    EXPECT_EQ(card.PasteTask(), 1);
}

}  // namespace
