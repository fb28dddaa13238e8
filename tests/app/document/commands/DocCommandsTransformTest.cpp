// The transform commands with their preview copies, copy and paste, the rotation step, the
// interaction states, stations and the placement at their origins, the print sheet, the
// template export, the snapshot restore, and the parameter windows with infill and scale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/document/GCodePanelPath.h"
#include "app/document/MainWindowLink.h"
#include "app/document/TransformDialogs.h"
#include "app/operator/FileChooser.h"
#include "base/ProgramFolder.h"
#include "geometry/polyline/Polyline.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/app/DocCommandTestSupport.h"
#include "toolpath/ToolPathSettings.h"

using app_test::DocCommandTest;
using app_test::MakeRectangle;
using app_test::PromptScript;
using app_test::Typed;
using app_test::VerticesOf;

namespace {

CBox3D BoxOf(CCompoundCurve* curve) {
    return curve->GetBoundingRect(true);
}

// A scripted transform dialog: it edits the preview copies as the real one would, then answers.
class ScriptedDialog {
public:
    using Script = std::function<int(CRuviRIDoc&, TransformDialogKind, TransformDialogValues&)>;
    // The installed runner keeps this object's address, so the object must stay in place until the
    // destructor puts the earlier runner back. The runner is global: without that step, later
    // tests would call a script that no longer exists.
    explicit ScriptedDialog(Script script) {
        m_previous = SetTransformDialogRunner(
            [this, script](CRuviRIDoc& doc, TransformDialogKind kind, TransformDialogValues& values) {
                ++runs;
                // Counted before the script acts, so the figure shows what the command prepared
                // and not what the script left behind.
                previewCount = static_cast<int>(doc.m_arrTransformPreview.GetSize());
                return script(doc, kind, values);
            });
    }
    ~ScriptedDialog() { SetTransformDialogRunner(m_previous); }
    int runs = 0;
    // Starts at -1 so that a dialog that did not run differs from one that ran with no copies,
    // which gives 0.
    int previewCount = -1;

private:
    TransformDialogRunner m_previous;
};

// The later windows as a test opens them: each counts its openings and answers as set.
class FakeOpener : public IWindowOpener {
public:
    // The opener is registered for the life of this object. The destructor sets it to null and not
    // to an earlier opener, so a test holds one of these at a time.
    FakeOpener() { SetWindowOpener(this); }
    ~FakeOpener() override { SetWindowOpener(nullptr); }
    // The windows that these tests do not count answer with false, null or IDCANCEL, as if they
    // were absent or dismissed.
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
    // One flag answers for all kinds of window, whichever is asked about. Clearing it in the
    // middle of a test lets a command see its window vanish.
    bool HasWindow(Window) const override { return windows; }
    bool RunSystemParameterDialog() override {
        ++systemRuns;
        return true;
    }
    bool RunInfillParameterDialog(CRuviRIDoc&) override {
        ++infillRuns;
        return infillAnswer;
    }
    bool RunInformationSheet(const MachineParameters&, double minX, double maxX, double minY, double maxY,
                             const std::vector<CCompoundCurve*>& curves, const CString& fileName) override {
        ++sheetRuns;
        // Kept in the order of the parameters, both x values before both y values. A comparison
        // has to list them as min x, max x, min y, max y.
        sheet = {minX, maxX, minY, maxY};
        sheetCurves = curves.size();
        sheetName = fileName.GetString();
        return true;
    }
    bool windows = true;
    bool infillAnswer = true;
    int systemRuns = 0;
    int infillRuns = 0;
    int sheetRuns = 0;
    std::vector<double> sheet;
    std::size_t sheetCurves = 0;
    std::string sheetName;
};

class TransformCommandsTest : public DocCommandTest {
protected:
    // The display unit and the G-code panel path are globals that outlive a test. Left in inches,
    // the unit would make a later test's move of 10 come out as about 254 mm.
    ~TransformCommandsTest() override {
        g_iDisplayUnit = 0;
        g_GCodePanelPath = GCodePanelPath{};
    }
};

// --- Transform dialogs ---------------------------------------------------------------------------

TEST_F(TransformCommandsTest, MoveOkMovesTheSelectionAndUndoMovesItBack) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    const auto before = VerticesOf(curve);
    ScriptedDialog dialog([](CRuviRIDoc&, TransformDialogKind kind, TransformDialogValues& values) {
        EXPECT_EQ(kind, TransformDialogKind::Move);
        // The script changes the value alone and leaves the preview where it is, so the curve can
        // only move because the command applies the value after IDOK.
        values.moveX = 10.0;
        return IDOK;
    });
    Run(33271);
    EXPECT_EQ(dialog.previewCount, 1);
    EXPECT_DOUBLE_EQ(BoxOf(curve).m_dMinX, 10.0);
    EXPECT_DOUBLE_EQ(BoxOf(curve).m_dMinY, 0.0);
    // The copies are gone once the dialog closed, and never were in the job.
    EXPECT_EQ(m_doc.m_arrTransformPreview.GetSize(), 0);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(g_bShowPreview, 0);
    // Undo. Adding 10 to whole numbers and taking it off again loses nothing in a double, which is
    // why the vertices can be compared exactly here, while the rotation test needs a tolerance.
    Run(33109);
    EXPECT_EQ(VerticesOf(curve), before);
}

TEST_F(TransformCommandsTest, InchMoveIsConvertedInPreviewAndOnOk) {
    g_iDisplayUnit = 1;
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    double previewX = 0.0;
    ScriptedDialog dialog([&previewX](CRuviRIDoc& doc, TransformDialogKind, TransformDialogValues& values) {
        // The dialog value stays in display units and the command converts it on OK. The preview
        // call takes millimetres, so the script converts for itself, as the dialog has to.
        values.moveX = 1.0;
        doc.MoveTransformPreview(UnitToMm(1.0), 0.0);
        previewX = doc.m_arrTransformPreview[0]->GetBoundingRect(true).m_dMinX;
        return IDOK;
    });
    Run(33271);
    // The expected figure lies 1.02e-10 above 25.4, far more than the few last-place units that
    // EXPECT_DOUBLE_EQ lets pass. The preview and the final move must therefore use the same
    // conversion factor, or one of these two lines fails.
    EXPECT_DOUBLE_EQ(previewX, 25.400000000102);
    EXPECT_DOUBLE_EQ(BoxOf(curve).m_dMinX, 25.400000000102);
}

TEST_F(TransformCommandsTest, RotateTurnsAboutTheCommonBoxCentreAndUndoRestores) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* b = Add(MakeRectangle(30, 0, 40, 10));
    SelectAllCurves();
    const auto beforeA = VerticesOf(a);
    ScriptedDialog dialog([](CRuviRIDoc&, TransformDialogKind, TransformDialogValues& values) {
        values.angle = 90.0;
        return IDOK;
    });
    Run(33272);
    // The centre stays in the document after the dialog has closed. It is the middle of the box
    // around both squares, x from 0 to 40 and y from 0 to 10, and not the middle of either square.
    EXPECT_DOUBLE_EQ(m_doc.m_dotRotateCentre.m_dX, 20.0);
    EXPECT_DOUBLE_EQ(m_doc.m_dotRotateCentre.m_dY, 5.0);
    // The common box (0,0)-(40,10) turned a quarter about (20, 5): (15,-15)-(25,25).
    EXPECT_NEAR(BoxOf(a).m_dMinX, 15.0, 1e-9);
    // A counter-clockwise quarter turn about (20, 5) takes (x, y) to (25 - y, x - 15), so the left
    // square ends at y from -15 to -5. Turned clockwise it would lie at 15 to 25, so this line
    // also fixes the direction of positive angles.
    EXPECT_NEAR(BoxOf(a).m_dMinY, -15.0, 1e-9);
    EXPECT_NEAR(BoxOf(b).m_dMaxY, 25.0, 1e-9);
    Run(33109);
    const auto afterA = VerticesOf(a);
    // The sizes must match before the loop runs, because it reads both lists with the same index.
    ASSERT_EQ(afterA.size(), beforeA.size());
    for (std::size_t i = 0; i < afterA.size(); ++i) {
        EXPECT_NEAR(afterA[i].first, beforeA[i].first, 1e-9);
        EXPECT_NEAR(afterA[i].second, beforeA[i].second, 1e-9);
    }
}

TEST_F(TransformCommandsTest, RotateWithoutCurveOpensNoDialog) {
    // The curve is in the job but not selected. Rotate needs a selection for its centre, so a job
    // that merely holds curves is not enough.
    Add(MakeRectangle(0, 0, 10, 10));
    ScriptedDialog dialog([](CRuviRIDoc&, TransformDialogKind, TransformDialogValues&) { return IDOK; });
    Run(33272);
    EXPECT_EQ(dialog.runs, 0);
    // The other three open with nothing to transform and change nothing.
    const std::string before = Snapshot();
    Run(33271);
    Run(33273);
    Run(33274);
    // The counter runs on from the rotate command, so 3 means one opening for each of the other
    // three commands and none for rotate.
    EXPECT_EQ(dialog.runs, 3);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TransformCommandsTest, MirrorOkWithTheHorizontalAxisMirrorsInY) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* b = Add(MakeRectangle(0, 20, 4, 30));
    SelectAllCurves();
    ScriptedDialog dialog([](CRuviRIDoc&, TransformDialogKind, TransformDialogValues& values) {
        // Axis 1 is the horizontal one: y changes and x stays. The common box has y from 0 to 30,
        // so y becomes 30 - y, and the upper rectangle at 20 to 30 comes down to 0 to 10.
        values.mirrorAxis = 1;
        return IDOK;
    });
    Run(33273);
    // About y = 15, the centre of the common box.
    EXPECT_DOUBLE_EQ(BoxOf(a).m_dMinY, 20.0);
    EXPECT_DOUBLE_EQ(BoxOf(b).m_dMinY, 0.0);
    // Tells the two axes apart. A flip in x about the common centre at 5 would move the left edge
    // of this 4 wide rectangle from 0 to 6.
    EXPECT_DOUBLE_EQ(BoxOf(b).m_dMinX, 0.0);
}

TEST_F(TransformCommandsTest, OffsetRightShrinksAClosedCurveAndLeavesOpenOnes) {
    CCompoundCurve* square = Add(MakeRectangle(0, 0, 10, 10));
    // Three corners with no way back to the start, so there is no inside to shrink and the command
    // passes the curve over although it is selected.
    CCompoundCurve* open = Add(app_test::MakeCurve({{20, 0}, {30, 0}, {30, 10}}));
    SelectAllCurves();
    const auto openBefore = VerticesOf(open);
    ScriptedDialog dialog([](CRuviRIDoc&, TransformDialogKind, TransformDialogValues& values) {
        // Side 0 takes the square inwards. A distance of 2 comes off each of its four sides, so 0
        // to 10 becomes 2 to 8 and the width falls from 10 to 6.
        values.offsetSide = 0;
        values.offsetDistance = 2.0;
        return IDOK;
    });
    Run(33274);
    EXPECT_NEAR(BoxOf(square).m_dMinX, 2.0, 1e-6);
    EXPECT_NEAR(BoxOf(square).m_dMaxX, 8.0, 1e-6);
    EXPECT_EQ(VerticesOf(open), openBefore);
    // Not undoable.
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(TransformCommandsTest, CancelLeavesTheJobAndFreesTheCopies) {
    Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    const std::string before = Snapshot();
    ScriptedDialog dialog([](CRuviRIDoc& doc, TransformDialogKind, TransformDialogValues&) {
        // The script does not look at the kind, so in each of the four dialogs the copies are both
        // moved and turned. If they shared data with the job's curves, the snapshot comparison
        // below would differ.
        doc.MoveTransformPreview(5, 5);
        doc.RotateTransformPreview(30);
        // Leaves the flag as a dialog closed with its preview on would. The command itself has to
        // clear it, also on Cancel.
        g_bShowPreview = 1;
        return IDCANCEL;
    });
    for (UINT id : {33271u, 33272u, 33273u, 33274u}) {
        Run(id);
    }
    EXPECT_EQ(dialog.runs, 4);
    EXPECT_EQ(Snapshot(), before);
    // No copy is left once a dialog closed, so a later preview flag shows none.
    EXPECT_EQ(m_doc.m_arrTransformPreview.GetSize(), 0);
    EXPECT_EQ(g_bShowPreview, 0);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(TransformCommandsTest, TransformCommandsDoNothingDuringAnInteraction) {
    Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    // Any state other than none counts as an interaction in progress. The selection is valid here,
    // so the state alone is what keeps the dialogs shut.
    m_view.SetInteractionState(kEditStateMovingSelection);
    ScriptedDialog dialog([](CRuviRIDoc&, TransformDialogKind, TransformDialogValues&) { return IDOK; });
    for (UINT id : {33271u, 33272u, 33273u, 33274u}) {
        Run(id);
    }
    EXPECT_EQ(dialog.runs, 0);
}

TEST_F(TransformCommandsTest, CopyAddsTheMovedCopiesAsANewSelectedGroup) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* b = Add(MakeRectangle(20, 0, 30, 10));
    // The two curves are locked to one another by their index in the job: the first holds 1, the
    // second holds 0. Copies must not keep these numbers, or they would be tied to the originals.
    a->m_aiBoxLock.Add(1);
    b->m_aiBoxLock.Add(0);
    SelectAllCurves();
    ScriptedDialog dialog([](CRuviRIDoc& doc, TransformDialogKind, TransformDialogValues&) {
        doc.MoveTransformPreview(10, 0);
        // Adopting hands the preview copies over to the job and empties the preview list. They are
        // then no longer the dialog's to free, so the IDCANCEL that follows leaves them in the
        // job.
        doc.AdoptTransformPreview();
        return IDCANCEL;
    });
    Run(33271);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 4);
    EXPECT_DOUBLE_EQ(BoxOf(a).m_dMinX, 0.0);
    // The selection passes from the originals to the copies, so a further command acts on the new
    // group.
    EXPECT_EQ(a->m_bCurveSelected, 0);
    CCompoundCurve* copyA = m_doc.m_arrCurves[2];
    CCompoundCurve* copyB = m_doc.m_arrCurves[3];
    EXPECT_DOUBLE_EQ(BoxOf(copyA).m_dMinX, 10.0);
    EXPECT_EQ(copyA->m_bCurveSelected, 1);
    EXPECT_EQ(copyA->m_iIndex, 2);
    ASSERT_EQ(copyA->m_aiBoxLock.GetSize(), 1);
    // The copies stand at 2 and 3, so the lock of 1 became 3 and the lock of 0 became 2. Each copy
    // points at the other copy and not back at an original.
    EXPECT_EQ(copyA->m_aiBoxLock[0], 3);
    EXPECT_EQ(copyB->m_aiBoxLock[0], 2);
    EXPECT_EQ(Selection(), (std::vector<std::pair<int, int>>{{6, 2}, {6, 3}}));
    EXPECT_EQ(m_doc.m_arrTransformPreview.GetSize(), 0);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

// --- Copy, paste, rotation step, mirror ------------------------------------------------------------

TEST_F(TransformCommandsTest, CopyOfUpTo200EntriesCopiesAtOnceAndMoreAsksFirst) {
    for (int i = 0; i < 201; ++i) {
        Add(MakeRectangle(i * 20, 0, i * 20 + 10, 10));
    }
    // SelectCurve adds to the selection and does not replace it, so after this loop 200 of the 201
    // curves are selected.
    for (int i = 0; i < 200; ++i) {
        SelectCurve(i);
    }
    Run(33158);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_doc.m_arrClipboard.GetSize(), 200);
    // The copies span x from 0 to 3990. The anchor lies at the left end of that span and not at
    // its middle, 1995.
    EXPECT_DOUBLE_EQ(m_doc.m_ptPasteAnchor.m_dX, 0.0);
    // The 201st entry is the first one over the limit, so the next copy asks.
    SelectCurve(200);
    // The question is answered OK here, which is not Yes: nothing changes.
    Run(33158);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_boxes.Texts()[0], GetLangText(1402).GetString());
    // The earlier list of 200 survives the refused question. The old copies must not be dropped
    // before the answer is known.
    EXPECT_EQ(m_doc.m_arrClipboard.GetSize(), 200);
}

TEST_F(TransformCommandsTest, CopyDuringAnInteractionEmptiesTheList) {
    Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    Run(33158);
    ASSERT_EQ(m_doc.m_arrClipboard.GetSize(), 1);
    // The curve is still selected, so it is the interaction state that makes the second copy come
    // out empty. The old copy is given up and not kept for a later paste.
    m_view.SetInteractionState(kEditStatePendingPick);
    Run(33158);
    EXPECT_EQ(m_doc.m_arrClipboard.GetSize(), 0);
}

TEST_F(TransformCommandsTest, PasteEntersThePlacingStateOnlyWithCopies) {
    Add(MakeRectangle(0, 0, 10, 10));
    // Paste with nothing copied must not enter the placing state, as there would be nothing on the
    // pointer to set down.
    Run(33315);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
    EXPECT_EQ(g_bShowPreview, 0);
    SelectCurve(0);
    Run(33158);
    Run(33315);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStatePlacingCopies);
    // The global edit kind follows the view's state. The repeat command reads it later to know
    // which operation to start again.
    EXPECT_EQ(g_nEditKind, kEditStatePlacingCopies);
    EXPECT_EQ(g_bShowPreview, 1);
}

TEST_F(TransformCommandsTest, MirroredCopyFlipsTheCopiesBeingPlaced) {
    Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(0, 20, 10, 40));
    SelectAllCurves();
    // Copies the selection and flips the copies in one step; the curves of the job stay as they
    // are. The box has y from 0 to 40, so y becomes 40 - y.
    Run(33159);
    ASSERT_EQ(m_doc.m_arrClipboard.GetSize(), 2);
    // Flipped in y about the box centre y = 20: the first square now lies at 30 to 40.
    EXPECT_DOUBLE_EQ(m_doc.m_arrClipboard[0]->GetBoundingRect(true).m_dMinY, 30.0);
    Run(33315);
    // In the placing state the same command flips the copies already held, which brings the first
    // square from 30 back to 0. A fresh mirrored copy of the selection would have left it at 30.
    Run(33159);
    EXPECT_DOUBLE_EQ(m_doc.m_arrClipboard[0]->GetBoundingRect(true).m_dMinY, 0.0);
}

TEST_F(TransformCommandsTest, RotationStepOnlyInThePlacingAndMovingStates) {
    const struct {
        int state;
        bool takes;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}};
    // The state numbers are written out to cover the whole range from 0 to 6. A step is taken in
    // 1, 3, 4 and 5 and ignored in 0, 2 and 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // Cleared for each state, or the 10 taken in an earlier state would look like one taken in
        // this one.
        m_view.m_dRotateStep = 0.0;
        m_view.SetInteractionState(c.state);
        Run(33314);
        EXPECT_DOUBLE_EQ(m_view.m_dRotateStep, c.takes ? 10.0 : 0.0);
    }
    const std::pair<UINT, double> steps[] = {{33171, 1},  {33312, 3},  {33313, 5},  {33314, 10},
                                             {33167, 15}, {33168, 30}, {33169, 45}, {33170, 90}};
    // The placing state accepts a step, so the eight commands can be run one after another. Each
    // replaces the step before it and does not add to it.
    m_view.SetInteractionState(kEditStatePlacingCopies);
    for (auto [id, step] : steps) {
        Run(id);
        EXPECT_DOUBLE_EQ(m_view.m_dRotateStep, step) << id;
    }
}

TEST_F(TransformCommandsTest, MirrorCommandsMirrorTheSelectionUndoably) {
    // The common box is (0,0)-(30,30), so a flip about its centre takes 0 to 10 over to 20 to 30.
    // The first command flips in y, the second in x and the third in both, which is how the
    // expected corner of the first square differs.
    const std::pair<UINT, std::pair<double, double>> cases[] = {
        {33237, {0.0, 20.0}}, {33238, {20.0, 0.0}}, {33236, {20.0, 20.0}}};
    for (auto [id, expected] : cases) {
        SCOPED_TRACE(id);
        m_doc.DeleteContents();
        CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
        Add(MakeRectangle(20, 20, 30, 30));
        SelectAllCurves();
        Run(id);
        EXPECT_DOUBLE_EQ(BoxOf(a).m_dMinX, expected.first);
        EXPECT_DOUBLE_EQ(BoxOf(a).m_dMinY, expected.second);
        Run(33109);
        EXPECT_DOUBLE_EQ(BoxOf(a).m_dMinX, 0.0);
    }
}

// --- Interactive rotate and drag, interaction states --------------------------------------------

TEST_F(TransformCommandsTest, RotateStartsStateOneAboutTheBoxCentre) {
    Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(30, 20, 40, 30));
    SelectAllCurves();
    // Rotate must not break into a placement that is under way, so the state is expected to stay
    // as it is. Only from the idle state does the command start.
    m_view.SetInteractionState(kEditStatePlacingCopies);
    Run(33043);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStatePlacingCopies);
    m_view.SetInteractionState(kEditStateNone);
    Run(33043);
    EXPECT_EQ(m_view.GetInteractionState(), 1);
    EXPECT_EQ(g_nEditKind, 1);
    // The centre of the box around both selected squares, x from 0 to 40 and y from 0 to 30.
    EXPECT_EQ(m_view.m_ptRotationCentre, std::make_pair(20.0, 15.0));
    EXPECT_EQ(m_view.GetStatusPaneText(1), GetLangText(698));
}

TEST_F(TransformCommandsTest, DragAndMoveNeedTheClickOnASelectedCurve) {
    // The hit test of a closed curve looks inside its area outline.
    Add(MakeRectangle(0, 0, 10, 10))->BuildAreaPath();
    Add(MakeRectangle(30, 0, 40, 10))->BuildAreaPath();
    SelectCurve(0);
    g_dPickTolerance = 1.0;
    // This click hits the second square, which is not selected. Hitting some curve is not enough;
    // it has to be one of the selection, so drag and move both stay idle.
    m_doc.m_dotClickPoint.SetXYZ(35, 5, 0);
    Run(33046);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
    m_doc.OnBeginMove();
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
    m_doc.m_dotClickPoint.SetXYZ(5, 5, 0);
    Run(33046);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStatePendingPick);
    // The copy holds the selection alone, one curve out of the two in the job.
    EXPECT_EQ(m_doc.m_arrSelCurvesCopy.GetSize(), 1);
    // With the collision check off no curve is fixed.
    EXPECT_EQ(m_doc.m_collision.m_arrObstacles.GetSize(), 0);
    EXPECT_EQ(m_view.GetStatusPaneText(1), GetLangText(696));
    // Drag has left its own state behind. Back to idle, so that the move starts as it would from a
    // fresh click.
    m_view.SetInteractionState(kEditStateNone);
    m_card.m_Para.m_bCollisionCheck = 1;
    m_doc.OnBeginMove();
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateMovingSelection);
    EXPECT_EQ(g_nEditKind, kEditStateMovingSelection);
    // With the check on, the curves outside the selection become fixed obstacles. That is the
    // second square alone, since a moving curve must not collide with itself.
    EXPECT_EQ(m_doc.m_collision.m_arrObstacles.GetSize(), 1);
    // The move is measured from the click point, (5, 5), so the curve does not jump when the
    // pointer first moves.
    EXPECT_EQ(m_view.m_ptMoveReference, std::make_pair(5.0, 5.0));
}

TEST_F(TransformCommandsTest, BeginMoveWith201CurvesStaysInStateZero) {
    for (int i = 0; i < 201; ++i) {
        Add(MakeRectangle(0, 0, 10, 10));
    }
    SelectAllCurves();
    m_doc.m_dotClickPoint.SetXYZ(5, 5, 0);
    m_doc.OnBeginMove();
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
}

TEST_F(TransformCommandsTest, RepeatRunsTheLastOperationAndTurnsInMovingState) {
    Add(MakeRectangle(0, 0, 10, 10));
    // Nothing without a selection.
    g_nEditKind = kEditStateMoveToOrigin;
    Run(33309);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
    SelectCurve(0);
    // The operation to repeat comes from the global edit kind set above, not from the view, which
    // is idle at this point.
    Run(33309);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateMoveToOrigin);
    EXPECT_FALSE(m_view.m_bRepeating);
    // In this state the repeat command has a second meaning: it turns the curves being placed by a
    // quarter and starts nothing new.
    m_view.SetInteractionState(kEditStatePlacingRotated);
    Run(33309);
    EXPECT_DOUBLE_EQ(m_view.m_dPreviewTurn, 90.0);
}

TEST_F(TransformCommandsTest, MoveToOriginAndPickingState) {
    Add(MakeRectangle(0, 0, 10, 10));
    Run(33299);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
    SelectCurve(0);
    Run(33299);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateMoveToOrigin);
    // Picking cannot be entered from another interaction, so the state stays until it is set to
    // none below.
    Run(33262);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStateMoveToOrigin);
    m_view.SetInteractionState(kEditStateNone);
    Run(33262);
    EXPECT_EQ(m_view.GetInteractionState(), kEditStatePicking);
    // A selection is kept twice, in the selection list and as a flag on the curve. Entering the
    // picking state has to clear both, or a curve would still count as selected in one of them.
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_bCurveSelected, 0);
}

TEST_F(TransformCommandsTest, UndoWithAnEmptyStackStillRecomputesTheSelectionBox) {
    Add(MakeRectangle(5, 6, 15, 16));
    SelectCurve(0);
    // A box that fits no curve. The undo has no record to apply, so the correct values below can
    // only come from the box being computed again.
    m_doc.m_rcSelBox.Set(-1, -1, -1, -1, 0, 0);
    Run(33109);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelBox.m_dMinX, 5.0);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelBox.m_dMaxY, 16.0);
}

TEST_F(TransformCommandsTest, FreeDrawingEndsKeepOrDropTheCurve) {
    const struct {
        UINT id;
        int curves;
        int closed;
    } cases[] = {{33219, 0, 0}, {33221, 1, 0}, {33223, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        m_doc.DeleteContents();
        m_doc.m_DynamicDraw.SetType(6);
        // Creates the polyline for the type set just before, so the order of the two calls
        // matters. The vertices below stand in for the user's clicks.
        m_doc.m_DynamicDraw.CreateShapeObject();
        ASSERT_NE(m_doc.m_DynamicDraw.m_pPolyline, nullptr);
        m_doc.m_DynamicDraw.m_pPolyline->AddVertexXYZ(0, 0, 0);
        m_doc.m_DynamicDraw.m_pPolyline->AddVertexXYZ(10, 0, 0);
        m_doc.m_DynamicDraw.m_pPolyline->AddVertexXYZ(10, 10, 0);
        m_view.SetInteractionState(kEditStateDrawing);
        // The three commands end the same drawing in different ways: the first drops it, the
        // second keeps it open and the third closes it back to its start.
        Run(c.id);
        EXPECT_EQ(m_view.GetInteractionState(), kEditStateNone);
        // The draw type goes back to -1 in all three cases, also when the curve is dropped, so no
        // half-finished drawing remains.
        EXPECT_EQ(m_doc.m_DynamicDraw.m_nDrawType, -1);
        ASSERT_EQ(m_doc.m_arrCurves.GetSize(), c.curves);
        if (c.curves == 1) {
            CCompoundCurve* curve = m_doc.m_arrCurves[0];
            // The closed flag is worked out by this call and so must not be read before it.
            curve->TestClosed();
            EXPECT_EQ(curve->m_bClosed, c.closed);
            EXPECT_EQ(curve->m_nLayer, -1);
        }
    }
}

// --- Stations ------------------------------------------------------------------------------------

TEST_F(TransformCommandsTest, AddStationsBuildsTheGridAndItsMenuEntries) {
    m_card.m_Para.m_dTableOriginX = 5.0;
    m_card.m_Para.m_dTableOriginY = 7.0;
    {
        // The prompts ask for the stations in x, their distance, and the stations in y. With one
        // row the distance between rows is not asked, so three answers are enough.
        PromptScript script({Typed("2"), Typed("500"), Typed("1")});
        Run(33332);
        EXPECT_EQ(script.Asked_()[0].initial, "2");
        EXPECT_EQ(script.Asked_()[2].initial, "2");
    }
    // Station 1 is the table origin and is not in the list, so the list holds one less than the
    // grid: 2 by 1 gives one entry, at x = 5 + 500.
    ASSERT_EQ(m_card.m_Para.m_iExtralOriginSize, 1);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_OriginCoords[0].x, 505.0);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_OriginCoords[0].y, 7.0);
    // The menu entries number the further stations from 0, so entry 0 stands for station 2.
    EXPECT_EQ(m_view.m_vecStationItems, std::vector<int>{0});
    {
        // With a single column the distance in x is skipped, and the second answer is already the
        // number of rows. A grid of 1 by 1 removes the further stations and their menu entries.
        PromptScript script({Typed("1"), Typed("1")});
        Run(33332);
    }
    EXPECT_EQ(m_card.m_Para.m_iExtralOriginSize, 0);
    EXPECT_TRUE(m_view.m_vecStationItems.empty());
    {
        PromptScript script({Typed("2"), Typed("100"), Typed("2"), Typed("50")});
        Run(33332);
    }
    // Of the four stations of a 2 by 2 grid, three are further ones. The grid is filled along y
    // first: (5, 57), then (105, 7), then (105, 57).
    ASSERT_EQ(m_card.m_Para.m_iExtralOriginSize, 3);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_OriginCoords[0].y, 57.0);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_OriginCoords[1].x, 105.0);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_OriginCoords[2].y, 57.0);
}

TEST_F(TransformCommandsTest, BadStationValuesAreRefusedBeforeAnythingChanges) {
    {
        // Starts from one further station, so that a refused answer can be seen to leave the old
        // grid alone and not just an empty one.
        PromptScript script({Typed("2"), Typed("500"), Typed("1")});
        Run(33332);
    }
    // The answers follow the order of the prompts, which shifts with the values: after a single
    // column the second answer is the row count. In the row with 100 and 11 each number is
    // acceptable by itself, but the product, 1100 stations, is too many. 1e400 is beyond the range
    // of a double, and inf reads as a number but is not finite.
    const char* answers[][4] = {{"0", "", "", ""},
                                {"2", "0.5", "", ""},
                                {"1", "-1", "", ""},
                                {"1", "2", "0", ""},
                                // 1,000 stations are one more than the view's station commands can number.
                                {"1001", "10", "1", ""},
                                {"100", "10", "11", "10"},
                                // Only a whole answer is a number.
                                {"3abc", "", "", ""},
                                {"99999999999", "", "", ""},
                                {"2", "1e400", "", ""},
                                {"2", "500", "2", "inf"},
                                {"2", "500", "2x", ""}};
    for (const auto& set : answers) {
        m_boxes.Clear();
        std::vector<PromptAnswer> typed;
        for (const char* text : set) {
            // An empty string marks a prompt that the command does not reach, because it stops at
            // the bad value. It is not an empty answer typed by the user.
            if (*text != 0) {
                typed.push_back(Typed(text));
            }
        }
        PromptScript script(typed);
        Run(33332);
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{GetLangText(1039).GetString()})
            << set[0] << set[1];
        EXPECT_EQ(m_card.m_Para.m_iExtralOriginSize, 1);
    }
    // Cancel at a prompt: nothing, no message.
    m_boxes.Clear();
    // The script ends after one answer, and the next prompt takes that as Cancel.
    PromptScript script({Typed("2")});
    Run(33332);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(m_card.m_Para.m_iExtralOriginSize, 1);
}

TEST_F(TransformCommandsTest, CopyToAllStationsIgnoresCurvesOfFurtherStations) {
    // Entry 0 belongs to station 2 and entry 1 to station 3, because station 1 is the table origin
    // and has no entry.
    m_card.m_Para.m_OriginCoords.Add(OriginCoord{500.0, 0.0});
    m_card.m_Para.m_OriginCoords.Add(OriginCoord{0.0, 300.0});
    m_card.m_Para.m_iExtralOriginSize = 2;
    CCompoundCurve* outer = Add(MakeRectangle(0, 0, 50, 50));
    CCompoundCurve* hole = Add(MakeRectangle(10, 10, 20, 20));
    CCompoundCurve* other = Add(MakeRectangle(100, 0, 110, 10));
    // The link between a hole and its outer curve is held on both sides, so both have to be set
    // here and both have to be redirected in the copies.
    hole->m_pParent = outer;
    outer->m_aHoles.push_back(hole);
    // Already on station 3, so it is no source for the copy although it is selected.
    other->m_iOriginNo = 3;
    SelectAllCurves();
    Run(33334);
    // Three originals plus the outer curve and its hole for each of the two further stations: 3 +
    // 2 * 2 = 7. Places 3 and 4 belong to station 2, places 5 and 6 to station 3.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 7);
    CCompoundCurve* outer2 = m_doc.m_arrCurves[3];
    CCompoundCurve* hole2 = m_doc.m_arrCurves[4];
    EXPECT_DOUBLE_EQ(BoxOf(outer2).m_dMinX, 500.0);
    EXPECT_EQ(outer2->m_iOriginNo, 2);
    // The copied hole points at the copied outer curve. Pointing at the original would tie two
    // stations together.
    EXPECT_EQ(hole2->m_pParent, outer2);
    ASSERT_EQ(outer2->m_aHoles.size(), 1u);
    EXPECT_EQ(outer2->m_aHoles[0], hole2);
    ASSERT_EQ(outer2->m_aiBoxLock.GetSize(), 1);
    // The originals had no lock set. The copies of one station are locked to one another by job
    // index, so the outer curve at 3 holds the 4 of its hole.
    EXPECT_EQ(outer2->m_aiBoxLock[0], 4);
    EXPECT_DOUBLE_EQ(BoxOf(m_doc.m_arrCurves[5]).m_dMinY, 300.0);
    EXPECT_EQ(m_doc.m_arrCurves[6]->m_iOriginNo, 3);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    // Deleting the stations puts every curve back on station 1.
    Run(33333);
    EXPECT_EQ(m_card.m_Para.m_iExtralOriginSize, 0);
    for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
        EXPECT_EQ(m_doc.m_arrCurves[i]->m_iOriginNo, 1);
    }
}

TEST_F(TransformCommandsTest, SetStation2MarksTheSelection) {
    Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(1);
    Run(33175);
    EXPECT_EQ(m_doc.m_arrCurves[0]->m_iOriginNo, 1);
    EXPECT_EQ(m_doc.m_arrCurves[1]->m_iOriginNo, 2);
}

// --- Placement at the station origins -------------------------------------------------------------

TEST_F(TransformCommandsTest, PlacementAtStationOriginsByCornerAndCentre) {
    // The box starts at (105, 55) and the origin is (5, 5), so the corner moves by (-100, -50).
    // The centre is at (155, 105), which gives (-150, -100).
    const struct {
        UINT id;
        double dx, dy;
    } cases[] = {{33048, -100.0, -50.0}, {33049, -150.0, -100.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        m_doc.DeleteContents();
        // The undo further down has to find the record of this placement and none from the case
        // before.
        m_doc.m_UndoStack.Clear();
        m_view.SetZoomAndPan(1.0, 0.0, 0.0);
        m_card.m_Para.m_dTableOriginX = 5.0;
        m_card.m_Para.m_dTableOriginY = 5.0;
        CCompoundCurve* curve = Add(MakeRectangle(105, 55, 205, 155));
        SelectCurve(0);
        // The values go in as min x, max x, min y, max y, unlike the corner pairs of
        // MakeRectangle.
        m_doc.m_rcSelBox.Set(105, 205, 55, 155, 0, 0);
        Run(c.id);
        EXPECT_DOUBLE_EQ(BoxOf(curve).m_dMinX, 105.0 + c.dx);
        EXPECT_DOUBLE_EQ(BoxOf(curve).m_dMinY, 55.0 + c.dy);
        // The pan takes the opposite shift, so at zoom 1 the curve stays at the same place on the
        // screen while its coordinates change.
        EXPECT_DOUBLE_EQ(m_view.GetPanX(), -c.dx);
        EXPECT_DOUBLE_EQ(m_view.GetPanY(), -c.dy);
        EXPECT_DOUBLE_EQ(m_doc.m_rcSelBox.m_dMinX, 105.0 + c.dx);
        Run(33109);
        EXPECT_DOUBLE_EQ(BoxOf(curve).m_dMinX, 105.0);
        // Undo returns the curve but not the pan.
        EXPECT_DOUBLE_EQ(m_view.GetPanX(), -c.dx);
    }
}

TEST_F(TransformCommandsTest, PlacementOfFurtherStationsAndOutOfRangeNumbers) {
    m_card.m_Para.m_dTableOriginX = 5.0;
    m_card.m_Para.m_dTableOriginY = 5.0;
    m_card.m_Para.m_OriginCoords.Add(OriginCoord{1000.0, 0.0});
    m_card.m_Para.m_OriginCoords.Add(OriginCoord{505.0, 5.0});
    m_card.m_Para.m_iExtralOriginSize = 2;
    CCompoundCurve* a = Add(MakeRectangle(700, 300, 710, 310));
    CCompoundCurve* b = Add(MakeRectangle(750, 320, 760, 330));
    CCompoundCurve* stray = Add(MakeRectangle(0, 0, 10, 10));
    // Both curves belong to station 3, whose origin is the second entry, (505, 5). They move as
    // one group by (-195, -295), the way from their common corner (700, 300), so the 50 between
    // them is kept.
    a->m_iOriginNo = 3;
    b->m_iOriginNo = 3;
    // There is no station 7 with only two further origins. The number must be checked before it is
    // used as an index; the curve then stays where it is.
    stray->m_iOriginNo = 7;
    SelectAllCurves();
    // Recognisable values, not the real box, so any recomputation would show.
    m_doc.m_rcSelBox.Set(1, 2, 3, 4, 0, 0);
    Run(33048);
    EXPECT_DOUBLE_EQ(BoxOf(a).m_dMinX, 505.0);
    EXPECT_DOUBLE_EQ(BoxOf(a).m_dMinY, 5.0);
    EXPECT_DOUBLE_EQ(BoxOf(b).m_dMinX, 555.0);
    EXPECT_DOUBLE_EQ(BoxOf(stray).m_dMinX, 0.0);
    // No station-1 curve: the pan and the box stay.
    EXPECT_DOUBLE_EQ(m_view.GetPanX(), 0.0);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelBox.m_dMinX, 1.0);
    // Every selected curve is in the record, the stray one with (0, 0).
    ASSERT_TRUE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(TransformCommandsTest, PlacementMovesTheGCodeJobAlsoWithoutSelection) {
    m_card.m_Para.m_dTableOriginX = 5.0;
    m_card.m_Para.m_dTableOriginY = 5.0;
    // The panel path is stored by its centre and size. Its corner is at (90, 95), so corner
    // placement shifts it by (-85, -90) to a centre of (15, 10). Centre placement then puts the
    // centre itself on the origin.
    g_GCodePanelPath.centerX = 100.0;
    g_GCodePanelPath.centerY = 100.0;
    g_GCodePanelPath.width = 20.0;
    g_GCodePanelPath.height = 10.0;
    Run(33048);
    EXPECT_DOUBLE_EQ(g_GCodePanelPath.centerX, 15.0);
    EXPECT_DOUBLE_EQ(g_GCodePanelPath.centerY, 10.0);
    Run(33049);
    EXPECT_DOUBLE_EQ(g_GCodePanelPath.centerX, 5.0);
    EXPECT_DOUBLE_EQ(g_GCodePanelPath.centerY, 5.0);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(TransformCommandsTest, PlaceAllAtZeroMovesStationOneByTheJobsCorner) {
    CCompoundCurve* one = Add(MakeRectangle(100, 50, 110, 60));
    CCompoundCurve* two = Add(MakeRectangle(20, 30, 30, 40));
    two->m_iOriginNo = 2;
    // Nothing is selected: the command works on the whole job. The corner is taken over the curves
    // of all stations, here (20, 30) from the second one, but only station 1 is moved by it.
    Run(33311);
    EXPECT_DOUBLE_EQ(BoxOf(one).m_dMinX, 80.0);
    EXPECT_DOUBLE_EQ(BoxOf(one).m_dMinY, 20.0);
    EXPECT_DOUBLE_EQ(BoxOf(two).m_dMinX, 20.0);
    EXPECT_DOUBLE_EQ(m_view.GetPanX(), 20.0);
    m_doc.DeleteContents();
    // With no curves there is no corner to move by, so the pan keeps the value from before.
    Run(33311);
    EXPECT_DOUBLE_EQ(m_view.GetPanX(), 20.0);
}

// --- Print sheet, template export, snapshot ----------------------------------------------------

TEST_F(TransformCommandsTest, PrintSheetGetsTheExtentsOfTheLiveCurves) {
    FakeOpener opener;
    Run(33194);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"No curve to print"});
    EXPECT_EQ(opener.sheetRuns, 0);
    Add(MakeRectangle(0, 0, 10, 10));
    // The flag marks a deleted curve that is still in the list. Counted in, it would stretch the
    // extents to -50 and 500.
    Add(MakeRectangle(-50, -50, 500, 500))->m_bUsed = 1;
    Add(MakeRectangle(20, 5, 30, 40));
    Run(33194);
    ASSERT_EQ(opener.sheetRuns, 1);
    EXPECT_EQ(opener.sheet, (std::vector<double>{0, 30, 0, 40}));
    // The sheet gets the whole list, the deleted curve included, although the extents leave it
    // out. A sheet that draws the curves has to test the flag itself.
    EXPECT_EQ(opener.sheetCurves, 3u);
    EXPECT_NE(opener.sheetName.find(".dxf"), std::string::npos);
    // Without the sheet window the command is greyed and does nothing.
    opener.windows = false;
    bool enabled = true;
    // The return value says that the command is known; whether it can be used comes back in the
    // second argument. It starts as true, so the query has to clear it.
    EXPECT_TRUE(m_doc.QueryCommand(33194, enabled));
    EXPECT_FALSE(enabled);
    Run(33194);
    EXPECT_EQ(opener.sheetRuns, 1);
}

std::string ReadFile(const std::string& path) {
    // Opened in binary, so the text comes back byte for byte. A missing file gives an empty
    // string, the same as an empty file, so a test that cares has to check for existence as well.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(TransformCommandsTest, TemplateExportWritesLiveCurvesUpToAnEmptyOne) {
    const std::string folder = ruviri::ProgramFolder();
    std::string chosen;
    // The chooser reads the path through a reference, so assigning to it picks the target of the
    // next export. The chooser is global and refers to a local of this test, so the earlier one
    // must be put back at the end.
    FileChooser previous = SetFileChooser(
        [&chosen](const FileChooserRequest&) { return std::optional<CString>(CString(chosen.c_str())); });
    Add(MakeRectangle(0, 0, 10, 10))->m_bUsed = 1;
    Add(MakeRectangle(1, 2, 3, 4));
    chosen = folder + "/job.abc";
    Run(33254);
    const std::string text = ReadFile(chosen);
    EXPECT_EQ(text.find("10.00000"), std::string::npos) << "the deleted curve reached the template";
    EXPECT_NE(text.find("KRV_Template_Cutting_Curves_File_Start"), std::string::npos);
    EXPECT_NE(text.find(" 3.00000 "), std::string::npos);
    // Another extension writes nothing.
    chosen = folder + "/job.txt";
    Run(33254);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    // The first live curve without vertices: an empty file.
    m_doc.DeleteContents();
    // The export stops at the first live curve without vertices. As it comes first here, the good
    // curve after it is not written and neither is the header.
    Add(new CCompoundCurve);
    Add(MakeRectangle(1, 2, 3, 4));
    // The extension is accepted in capitals too.
    chosen = folder + "/empty.ABC";
    Run(33254);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(ReadFile(chosen), "");
    // A file that cannot be written says so, naming it, for a full and for an empty template.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "curves");
        m_doc.DeleteContents();
        if (empty)
            Add(new CCompoundCurve);
        Add(MakeRectangle(1, 2, 3, 4));
        m_boxes.Clear();
        // The folder does not exist, so the file cannot be opened. The empty template has to
        // notice this as well, although it has nothing to write.
        chosen = folder + "/no/such/folder/job.abc";
        Run(33254);
        ASSERT_EQ(m_boxes.Texts().size(), 1u);
        EXPECT_NE(m_boxes.Texts()[0].find(chosen), std::string::npos);
    }
    SetFileChooser(previous);
}

TEST_F(TransformCommandsTest, RestoreBringsBackTheJobOfTheCutStart) {
    const std::string path = ruviri::ProgramFolder() + "/temp.krv";
    // An earlier run may have left a snapshot in the program folder; the first restore has to find
    // none.
    std::filesystem::remove(path);
    Run(33258);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_NE(m_boxes.Texts()[0].find("temp.krv"), std::string::npos);
    Add(MakeRectangle(0, 0, 10, 10));
    Add(MakeRectangle(100, 0, 110, 10))->m_bUsed = 1;
    m_doc.WriteJobSnapshot();
    m_doc.DeleteContents();
    Add(MakeRectangle(500, 500, 510, 510));
    Run(33258);
    // Appended to the job; the deleted curve never reached the snapshot.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_DOUBLE_EQ(BoxOf(m_doc.m_arrCurves[1]).m_dMinX, 0.0);
    // A truncated snapshot is refused and leaves the job.
    std::string text = ReadFile(path);
    text.resize(text.size() / 2);
    // The stream is a temporary and closes at the end of the statement, so the shortened file is
    // complete on disk before the command reads it.
    std::ofstream(path, std::ios::binary) << text;
    m_boxes.Clear();
    Run(33258);
    EXPECT_EQ(m_boxes.Texts().size(), 1u);
    // The count is still 2, so a broken file must be recognised before any of its curves is added.
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 2);
}

// --- Parameter windows, infill and scale -------------------------------------------------------

TEST_F(TransformCommandsTest, ScaleByZeroOrNegativeChangesNothing) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    SelectCurve(0);
    for (const char* answer : {"0", "-2", "abc", ""}) {
        PromptScript script({Typed(answer)});
        Run(33041);
        EXPECT_FALSE(m_doc.m_UndoStack.CanUndo()) << answer;
    }
    PromptScript script({Typed("2")});
    Run(33041);
    EXPECT_DOUBLE_EQ(BoxOf(curve).GetWidth(), 20.0);
    EXPECT_TRUE(m_doc.m_UndoStack.CanUndo());
}

TEST_F(TransformCommandsTest, AScaleOutsideItsRangeIsRefusedWithItsMessageAndTheJobStays) {
    // A factor from 0.0001 to 1000 whose result is at most 1e6 mm wide.
    const struct {
        const char* typed;
        double side;  // of the square scaled
        bool refused;
    } cases[] = {
        {"0", 10, true},       {"0.00009", 10, true}, {"1000.5", 10, true},
        {"1e12", 10, true},    {"abc", 10, true},     {"2x", 10, true},
        {"-2", 10, true},      {"600", 2000, true},  // 1.2e6 mm wide
        {"0.0001", 10, false}, {"1000", 10, false},   {"500", 2000, false},
    };
    // The limits themselves are accepted: 0.0001, 1000, and 500 on a side of 2000, which gives
    // exactly 1e6. The factor 600 is in range but is refused for its result of 1.2e6, so the
    // factor cannot be judged without the size of the selection.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on " + std::to_string(c.side));
        m_doc.DeleteContents();
        m_boxes.Clear();
        CCompoundCurve* curve = Add(MakeRectangle(0, 0, c.side, c.side));
        SelectCurve(0);
        const auto before = VerticesOf(curve);
        PromptScript script({Typed(c.typed)});
        Run(33041);
        if (c.refused) {
            ASSERT_EQ(m_boxes.Texts().size(), 1u);
            EXPECT_NE(m_boxes.Texts()[0].find("0.0001 <= x <= 1000"), std::string::npos)
                << m_boxes.Texts()[0];
            EXPECT_EQ(VerticesOf(curve), before);
            EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
        } else {
            EXPECT_TRUE(m_boxes.Texts().empty());
            // The tolerance grows with the side and is set for the largest factor: 1e-5 for a side
            // of 10 and 0.002 for a side of 2000.
            EXPECT_NEAR(BoxOf(curve).GetWidth(), c.side * std::atof(c.typed), 1e-9 * c.side * 1000);
        }
    }
}

TEST_F(TransformCommandsTest, InfillWithFullOverlapStopsBeforeAnyPath) {
    FakeOpener opener;
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 20, 20));
    SelectCurve(0);
    m_card.m_Para.m_dCutterradius = 2.0;
    // At an overlap of 100 percent the next pass would lie on the last one. The step is 0 and the
    // area would never be filled, so the command has to stop before it computes a path.
    m_card.m_Para.m_iOverlapRate = 100;
    Run(33244);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{GetLangText(710).GetString()});
    EXPECT_TRUE(curve->GetInfillPaths().empty());
    EXPECT_EQ(curve->m_bInfillDone, 0);
    // With an overlap that leaves a step the path is made.
    m_boxes.Clear();
    SetToolPathSettingsReader([] {
        ToolPathSettings settings;
        settings.m_dMaterialThickness = 2.0;
        return settings;
    });
    m_card.m_Para.m_iOverlapRate = 50;
    m_card.m_Para.m_dTotalDepth = 1.0;
    m_card.m_Para.m_dStepDepth = 1.0;
    // The dialog is answered with OK by the opener's default. This command also marks the curve as
    // outer, which is checked below.
    Run(33243);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_EQ(curve->m_bOuter, 1);
    EXPECT_FALSE(curve->GetInfillPaths().empty());
    EXPECT_EQ(curve->m_bInfillDone, 1);
    // A cancelled dialog makes no infill.
    curve->ClearInfill();
    // The infill made above was cleared first, so an empty list here shows that Cancel made none.
    opener.infillAnswer = false;
    Run(33243);
    EXPECT_TRUE(curve->GetInfillPaths().empty());
    // The reader is global; an empty one removes the settings of this test.
    SetToolPathSettingsReader({});
}

TEST_F(TransformCommandsTest, SystemParametersAskThePasswordOnce) {
    FakeOpener opener;
    m_card.m_Para.m_strSystemPassword = "secret";
    {
        // Two wrong answers end the attempt: the command asks twice and then gives up without
        // opening the window.
        PromptScript script({Typed("wrong"), Typed("wrong")});
        Run(32946);
        EXPECT_EQ(script.Count(), 2u);
    }
    EXPECT_EQ(opener.systemRuns, 0);
    {
        PromptScript script({Typed("secret")});
        Run(32946);
    }
    EXPECT_EQ(opener.systemRuns, 1);
    // The document remembers the right password, so the next run opens the window with no prompt
    // at all.
    EXPECT_TRUE(m_doc.m_bPasswordGiven);
    PromptScript script({});
    Run(32946);
    EXPECT_EQ(script.Count(), 0u);
    EXPECT_EQ(opener.systemRuns, 2);
}

TEST_F(TransformCommandsTest, LaterWindowsAreGreyedUntilTheyExist) {
    bool enabled = true;
    // No opener is registered yet, so the commands are known but cannot be used.
    for (UINT id : {32946u, 33019u, 33344u, 33243u, 33194u}) {
        enabled = true;
        EXPECT_TRUE(m_doc.QueryCommand(id, enabled)) << id;
        EXPECT_FALSE(enabled) << id;
    }
    FakeOpener opener;
    // The flag is still false from the loop above, so the first query has to set it to true
    // itself.
    for (UINT id : {32946u, 33019u, 33344u, 33243u, 33194u}) {
        EXPECT_TRUE(m_doc.QueryCommand(id, enabled));
        EXPECT_TRUE(enabled) << id;
    }
}

}  // namespace
