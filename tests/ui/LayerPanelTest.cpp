// The layer panel without a main frame: the head editor between its controls, the machine
// parameters, the material library and the job's curves; the spindle and pump controls; the
// punch points; the part counters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <filesystem>
#include <thread>

#include "app/document/RuviRIDoc.h"
#include "controls/BitSlider.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "machine/parameters/MaterialInfo.h"
#include "tests/ui/LeftPanelsTestSupport.h"
#include "dialogs/toolpath/DlgLayerPathParameter.h"
#include "dialogs/toolpath/PathParameterWindows.h"
#include "ui/Application.h"
#include "ui/DlgLeft3.h"

namespace fs = std::filesystem;
using panel_test::Choose;
using panel_test::EditText;
using panel_test::SetEdit;
using panel_test::Text;

namespace {

// Serves both as a value of m_iCurrentTool and as the index of the type's material list and
// cutter-up height. In the tool combo box a type stands one entry higher, so type 7 is entry 8.
constexpr int kRouter = 7;

// The tests change card.m_Para and the libraries first and then call Make, so the panel is built
// on the values under test.
class LayerPanel : public panel_test::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 2;
        // Head 0 carries the router, head 1 type 0 and head 2 type 3. Tests that need another
        // layout overwrite these before Make.
        p.m_iCurrentTool[0] = kRouter;
        p.m_iCurrentTool[1] = 0;
        p.m_iCurrentTool[2] = 3;
        p.m_dMaterialThickness = 5.0;
        // Differs on purpose from the 8.0 stored with "felt_5.0000" below, so a test can tell
        // whether the head's speed or the library's speed won.
        p.m_dCuttingSpeedX[0] = 6.0;
        p.m_bActive[0] = p.m_bActive[1] = p.m_bActive[2] = true;
        // The arguments after the name are thickness and speed. Entries go in before the list's
        // closing entry, so felt is index 0, foam index 1 and the closing entry index 2.
        AddMaterial(kRouter, "felt_5.0000", 5.0, 8.0).m_dTotalDepth_general = 5.0;
        AddMaterial(kRouter, "foam_10.0000", 10.0, 12.0).m_CutterDepthAdd = 0.25;
        p.m_strCurrentMaterial[kRouter] = "felt_5.0000";
        SetLayerPanelWindows({});
    }
    void TearDown() override {
        // The hooks outlive a single test, and a test's cutter chooser captures its locals by
        // reference. Clearing them here keeps the next test from calling into a finished one.
        SetLayerPanelWindows({});
        PanelFixture::TearDown();
    }

    QComboBox* Materials() { return panel->MaterialCombo(); }
    QString MaterialText(int index) { return Materials()->itemText(index); }
    MaterialInfoList& Routers() { return card.m_arrMaterialInfo[kRouter]; }

    // Being a member of the derived fixture, the panel is destroyed before the members of
    // PanelFixture.
    std::unique_ptr<CDlgLeft3> panel = nullptr;
    // A second call builds the new panel before the old one is destroyed, so the new one can only
    // start from values that are already stored.
    void Make() { panel = std::make_unique<CDlgLeft3>(nullptr, card); }
};

TEST_F(LayerPanel, StartsWithNoHeadAndTheToolTypes) {
    Make();
    EXPECT_EQ(panel->GetCurrentHead(), CDlgLeft3::kNoHead);
    // Entry 0 plus the types 0 to 17.
    ASSERT_EQ(panel->ToolCombo()->count(), 19);
    EXPECT_EQ(panel->ToolCombo()->itemText(0), panel_test::QText(135));
    EXPECT_EQ(panel->ToolCombo()->itemText(5), panel_test::QText(140));  // type 4 in the combo box
    // The text numbers do not run on to the end: entry 5 is 135 + 5 = 140, but entry 18 is 1543.
    EXPECT_EQ(panel->ToolCombo()->itemText(18), panel_test::QText(1543));
    EXPECT_FALSE(panel->ToolCombo()->isEnabled());
    EXPECT_TRUE(panel->Timer().isActive());
    EXPECT_EQ(panel->Timer().interval(), 200);
}

TEST_F(LayerPanel, ChoosingAHeadAndAMaterialFillsTheEditorFromTheLibrary) {
    Make();
    panel->SelectHead(0);
    EXPECT_EQ(panel->ToolCombo()->currentIndex(), kRouter + 1);
    // The two materials plus "New...", which takes the same index as the closing entry of the
    // library list.
    ASSERT_EQ(Materials()->count(), 3);
    EXPECT_EQ(MaterialText(0), "felt_5.0000");
    EXPECT_EQ(MaterialText(2), "New...");
    EXPECT_EQ(Materials()->currentIndex(), 0);
    // The head's own speed and the material thickness go into the current material first.
    EXPECT_EQ(EditText(panel.get(), 1068), "5");
    EXPECT_EQ(EditText(panel.get(), 1064), "6");
    // The library entry held 8.0 until the head was selected; the head's 6.0 has replaced it.
    EXPECT_DOUBLE_EQ(Routers()[0].m_dCuttingSpeed, 6.0);
    EXPECT_EQ(EditText(panel.get(), 1665), "5");

    Choose(panel.get(), 1518, 1);
    EXPECT_EQ(EditText(panel.get(), 1068), "10");
    EXPECT_EQ(EditText(panel.get(), 1064), "12");
    EXPECT_EQ(EditText(panel.get(), 1662), "0.25");
    // Choosing a real material applies it: the machine parameters and the library take it.
    const MachineParameters& p = card.m_Para;
    EXPECT_STREQ(p.m_strCurrentMaterial[kRouter], "foam_10.0000");
    EXPECT_DOUBLE_EQ(p.m_dMaterialThickness, 10.0);
    EXPECT_DOUBLE_EQ(p.m_dCuttingSpeedX[0], 12.0);
    EXPECT_DOUBLE_EQ(p.m_CutterDepthAdd[0], 0.25);
    // Loading into fresh lists shows that the choice reached the stored library and not only the
    // lists held by the card.
    MaterialInfoList saved[kMaterialListCount];
    LoadMaterialInfoLib(saved);
    ASSERT_EQ(saved[kRouter].GetSize(), 3);
    EXPECT_STREQ(saved[kRouter][1].m_strName, "foam_10.0000");
    EXPECT_STREQ(saved[kRouter][2].m_strName, kMaterialClosingName);
}

TEST_F(LayerPanel, OptionsGoIntoTheParametersAtOnceAndValuesOnApply) {
    Make();
    panel->SelectHead(0);
    MachineParameters& p = card.m_Para;
    p.m_bHoleAtCenter = 0;
    panel->findChild<QCheckBox*>("2037")->click();
    EXPECT_EQ(p.m_bHoleAtCenter, 1);
    panel->findChild<QCheckBox*>("2085")->click();
    EXPECT_EQ(p.m_bUpdataCurvePara, 1);
    // Switched off again so that the apply below concerns only the parameters and the material.
    p.m_bUpdataCurvePara = 0;

    SetEdit(panel.get(), 1064, "9.5");
    SetEdit(panel.get(), 1663, "12");
    SetEdit(panel.get(), 1568, "1.5");
    EXPECT_DOUBLE_EQ(p.m_dCuttingSpeedX[0], 6.0);  // not before "set"
    panel->ApplyParameters();
    EXPECT_DOUBLE_EQ(p.m_dCuttingSpeedX[0], 9.5);
    // The up height is kept per tool type, hence index 7, while the cutting speed above is kept
    // per head, hence index 0.
    EXPECT_DOUBLE_EQ(p.m_dCutterUpHeight[kRouter], 12.0);
    EXPECT_DOUBLE_EQ(p.m_dCutterradius, 1.5);
    EXPECT_DOUBLE_EQ(Routers()[0].m_dCuttingSpeed, 9.5);
}

TEST_F(LayerPanel, ThicknessChangesCarryTheDepthsAlong) {
    // Each row starts at thickness 5, sets the depths, and then applies newThickness. In the first
    // row total and step equal the old 5, so both become 3; in the second, 2 and 1 already fit
    // under 3 and stay.
    const struct {
        const char* name;
        double total, step, last;
        bool through;
        double newThickness;
        double expectTotal, expectStep, expectLast;
    } cases[] = {
        {"total and step at the thickness follow it", 5, 5, 0, false, 3, 3, 3, 0},
        {"smaller depths stay", 2, 1, 0, false, 3, 2, 1, 0},
        {"through takes the new thickness", 2, 1, 0, true, 3, 3, 1, 0},
        {"last and step above total are cut", 4, 4.5, 4.8, false, 5, 4, 4, 4},
        {"a total above the thickness is cut to it", 5, 5, 1, false, 4, 4, 4, 1},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SelectHead(0);
        // The earlier rows leave the thickness at 3. It has to be back at 5 before the depths are
        // entered, or they would be measured against the wrong thickness.
        SetEdit(panel.get(), 1068, "5");
        panel->ApplyParameters();
        SetEdit(panel.get(), 1665, QString::number(c.total));
        SetEdit(panel.get(), 1666, QString::number(c.step));
        SetEdit(panel.get(), 1667, QString::number(c.last));
        panel->findChild<QCheckBox*>("1669")->setChecked(c.through);
        // The last-depth option is ticked only for rows that have a last depth; the others expect
        // 0.
        panel->findChild<QCheckBox*>("1668")->setChecked(c.last > 0);
        panel->ApplyParameters();
        // The depths are already applied at this point, so this apply changes the thickness alone.
        // In the last row 5 to 4 cuts total and step to 4, while the last depth of 1 still fits.
        SetEdit(panel.get(), 1068, QString::number(c.newThickness));
        panel->ApplyParameters();
        EXPECT_DOUBLE_EQ(panel->m_dTotalDepth, c.expectTotal);
        EXPECT_DOUBLE_EQ(panel->m_dStepDepth, c.expectStep);
        EXPECT_DOUBLE_EQ(panel->m_dLastDepth, c.expectLast);
        EXPECT_DOUBLE_EQ(card.m_Para.m_dTotalDepth_general, c.expectTotal);
    }
}

TEST_F(LayerPanel, AppliedThicknessRenamesTheMaterial) {
    // Becomes index 2, after felt and foam and before the closing entry.
    AddMaterial(kRouter, "plain", 5.0, 8.0);
    Make();
    panel->SelectHead(0);
    SetEdit(panel.get(), 1068, "6");
    panel->ApplyParameters();
    // The part before "_" is kept and the thickness is written again with four decimals:
    // "felt_5.0000" at 6 gives "felt_6.0000".
    EXPECT_STREQ(Routers()[0].m_strName, "felt_6.0000");
    EXPECT_EQ(MaterialText(0), "felt_6.0000");
    EXPECT_DOUBLE_EQ(Routers()[0].m_dMaterialThick, 6.0);
    // A name without "_" never changes.
    Choose(panel.get(), 1518, 2);
    SetEdit(panel.get(), 1068, "7");
    panel->ApplyParameters();
    EXPECT_STREQ(Routers()[2].m_strName, "plain");
    // The closing entry stays last and keeps its name.
    EXPECT_STREQ(Routers()[Routers().GetSize() - 1].m_strName, kMaterialClosingName);
}

TEST_F(LayerPanel, SavingANewMaterialAddsItOnceBeforeTheClosingEntry) {
    Make();
    panel->SelectHead(0);
    SetEdit(panel.get(), 1068, "6");
    // Each name prompt uses up one queued answer. An empty queue acts as a cancel, which the third
    // save below relies on.
    prompts = {"card"};
    panel->SaveAsNewMaterial();
    // Felt, foam, the new entry and the closing one. The new name is the answer plus "_" and the
    // thickness in the editor.
    ASSERT_EQ(Routers().GetSize(), 4);
    EXPECT_STREQ(Routers()[2].m_strName, "card_6.0000");
    EXPECT_DOUBLE_EQ(Routers()[2].m_dMaterialThick, 6.0);
    EXPECT_EQ(Routers()[2].m_dToolIndex, kRouter);
    EXPECT_STREQ(card.m_Para.m_strCurrentMaterial[kRouter], "card_6.0000");
    EXPECT_EQ(Materials()->currentText(), "card_6.0000");
    // The same prefix at the same thickness selects that entry instead of adding another.
    prompts = {"card"};
    panel->SaveAsNewMaterial();
    EXPECT_EQ(Routers().GetSize(), 4);
    EXPECT_EQ(Materials()->currentText(), "card_6.0000");
    // Cancelling the name prompt changes nothing.
    panel->SaveAsNewMaterial();
    EXPECT_EQ(Routers().GetSize(), 4);
    // "New..." with "set" asks for the name too.
    Choose(panel.get(), 1518, Materials()->count() - 1);
    prompts = {"board"};
    panel->ApplyParameters();
    EXPECT_EQ(Routers().GetSize(), 5);
}

TEST_F(LayerPanel, DeletingAMaterialLeavesTheClosingEntry) {
    Make();
    panel->SelectHead(0);
    // Index 1 is foam, so felt and the closing entry are what remains.
    panel->MaterialCombo()->setCurrentIndex(1);
    panel->OnDeleteMaterial();
    ASSERT_EQ(Routers().GetSize(), 2);
    EXPECT_STREQ(Routers()[0].m_strName, "felt_5.0000");
    panel->MaterialCombo()->setCurrentIndex(Materials()->count() - 1);  // "New..."
    // The index now points at the closing entry's place, and the delete must leave the list as it
    // is.
    panel->OnDeleteMaterial();
    EXPECT_EQ(Routers().GetSize(), 2);
    MaterialInfoList saved[kMaterialListCount];
    LoadMaterialInfoLib(saved);
    EXPECT_EQ(saved[kRouter].GetSize(), 2);
}

TEST_F(LayerPanel, ToolTypeChangesTakeTheirCutter) {
    MachineParameters& p = card.m_Para;
    // The base depth is indexed by tool type, while m_MaximalCutterDepthX, checked below, is
    // indexed by head.
    p.m_MaximalCutterDepth_base[3] = 20.0;
    p.m_MaximalCutterDepth_base[0] = 30.0;
    p.m_CutterDepthAdd[0] = 0.7;
    card.m_arrCutterInfo[3][0].m_deccentricDis_X = 1.5;
    CutterInfo second;
    second.m_strName = "blade 2";
    second.m_dToolHeight = 4.0;
    second.m_dClinedAngle = 30.0;
    // Lands at index 1 because the list for type 0 already holds a cutter; the answer 1 further
    // down picks it.
    card.m_arrCutterInfo[0].Add(second);
    int chooserRuns = 0;
    // -1 stands for a cancelled choice. The chooser captures it by reference, so assigning it
    // later steers the next call.
    int answer = -1;
    LayerPanelWindows windows;
    windows.chooseCutter = [&](CCutterInfoList&, int, QWidget*) {
        ++chooserRuns;
        return answer;
    };
    SetLayerPanelWindows(windows);
    Make();
    panel->SelectHead(0);

    // Type 3 takes cutter 0 without asking and drops the depth compensation.
    Choose(panel.get(), 1552, 3 + 1);
    EXPECT_EQ(chooserRuns, 0);
    EXPECT_EQ(p.m_iCurrentTool[0], 3);
    EXPECT_EQ(p.m_iCurrentToolIndex[0], 0);
    EXPECT_DOUBLE_EQ(p.m_CutterDepthAdd[0], 0.0);
    // The usable depth is the base depth of the type less the height of the cutter: 20 - 1 = 19
    // here, and 30 - 4 = 26 for "blade 2" below.
    EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX[0], 20.0 - 1.0);
    EXPECT_DOUBLE_EQ(p.m_deccentricDis_XX[0], 1.5);

    // Type 0 asks; a cancel puts the combo box back.
    Choose(panel.get(), 1552, 0 + 1);
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(p.m_iCurrentTool[0], 3);
    // The combo box had already moved to entry 1, so after a cancel it has to return to entry 4,
    // which is type 3.
    EXPECT_EQ(panel->ToolCombo()->currentIndex(), 3 + 1);
    answer = 1;
    Choose(panel.get(), 1552, 0 + 1);
    EXPECT_EQ(p.m_iCurrentTool[0], 0);
    EXPECT_EQ(p.m_iCurrentToolIndex[0], 1);
    EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX[0], 30.0 - 4.0);
    EXPECT_DOUBLE_EQ(p.m_dClinedAngle[0], 30.0);
    // Heads 3 and 4 are not edited.
    panel->SelectHead(3);
    EXPECT_FALSE(panel->ToolCombo()->isEnabled());
}

TEST_F(LayerPanel, ADepthCompensationAboveOneAndAHalfWarns) {
    Make();
    panel->SelectHead(0);
    // The limit itself is still accepted: 1.5 gives no message, 1.6 gives exactly one.
    SetEdit(panel.get(), 1662, "1.5");
    panel->OnDepthCompensationKillFocus();
    EXPECT_TRUE(boxes.empty());
    SetEdit(panel.get(), 1662, "1.6");
    panel->OnDepthCompensationKillFocus();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(1355));
    EXPECT_EQ(EditText(panel.get(), 1662), "1.6");  // the value stays
}

TEST_F(LayerPanel, AHeadThatIsNotEditableRefusesApply) {
    Make();
    panel->SelectHead(3);
    // With an entry present and selected, an empty material list cannot be what stops the apply.
    panel->MaterialCombo()->addItem("some");
    panel->MaterialCombo()->setCurrentIndex(0);
    const double before = card.m_Para.m_dMaterialThickness;
    panel->ApplyParameters();
    EXPECT_TRUE(BoxShown(626));
    EXPECT_DOUBLE_EQ(card.m_Para.m_dMaterialThickness, before);
}

// A closed square on a head, in the document's lists.
CCompoundCurve* AddSquare(CRuviRIDoc& doc, double x, double side, int head, int variant) {
    // The lines run counterclockwise from (x, 0), each starting where the one before ends, so the
    // contour closes. They are handed over together with the vector.
    std::vector<CEntity*> lines = {new CLine(x, 0, x + side, 0), new CLine(x + side, 0, x + side, side),
                                   new CLine(x + side, side, x, side), new CLine(x, side, x, 0)};
    CCompoundCurve* curve = doc.AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0);
    curve->m_nLayer = head;
    curve->m_iPathParam1 = variant;
    return curve;
}

TEST_F(LayerPanel, ALayerDoubleClickOpensTheLayersPathWindowOnceAndTheTimerRefreshesIt) {
    ruviri::InstallLayerPathWindow();
    CRuviRIDoc doc;
    AddSquare(doc, 0, 10, 0, 0)->m_strLayer = "cut";
    AddSquare(doc, 20, 10, 0, 0)->m_strLayer = "mill";
    // The layers come from the names on the curves, so this has to follow the naming. "cut"
    // becomes layer 0 and "mill" layer 1.
    doc.RebuildLayers();
    Make();
    panel->SetDocument(&doc);
    panel->OnLayerListDoubleClick(1);
    CDlgLayerPathParameter* window = GetLayerPathParameterWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), panel.get());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetCurrentLayer(), 1);
    EXPECT_EQ(window->GetDocument(), &doc);
    // The double click also selects the curves of that layer, here the single "mill" square.
    ASSERT_EQ(doc.m_arrSelIndex.GetSize(), 1);
    EXPECT_EQ(doc.m_arrCurves[doc.m_arrSelIndex[0]]->m_strLayer, "mill");
    // Hidden rather than destroyed, so the next double click has to show the same window again
    // with the other layer.
    window->hide();
    panel->OnLayerListDoubleClick(0);
    EXPECT_EQ(GetLayerPathParameterWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetCurrentLayer(), 0);
    // A new layer reaches the window's list through the panel's timer.
    AddSquare(doc, 40, 10, 0, 0)->m_strLayer = "pen";
    doc.RebuildLayers();
    // The flag tells the panel that the layers have changed. OnTimer passes the change on to the
    // window and clears it; calling it directly spares the wait for the 200 ms timer.
    g_bCurveTypesChanged = 1;
    panel->OnTimer();
    EXPECT_EQ(window->LayerList()->GetItemCount(), 3);
    EXPECT_EQ(g_bCurveTypesChanged, 0);
    // The window is a child of the panel and is destroyed with it, so the getter must not keep
    // returning the old pointer.
    panel.reset();
    EXPECT_EQ(GetLayerPathParameterWindow(), nullptr);
}

TEST_F(LayerPanel, ApplyGivesTheHeadsCurvesItsValuesWithUndo) {
    // The cutter assignment reads the program's card.
    CNewMotionCard* programCard = g_pMotionCard;
    // The global is put back at the end of the test, because the fixture's card does not last
    // beyond it.
    g_pMotionCard = &card;
    CRuviRIDoc doc;
    card.m_pDoc = &doc;
    doc.SetCard(&card);
    // Only this square is on head 1 with variant 0. The next one is on another head and the third
    // has variant 1, so both must keep their value.
    CCompoundCurve* mine = AddSquare(doc, 0, 10, 1, 0);
    CCompoundCurve* other = AddSquare(doc, 20, 10, 0, 0);
    CCompoundCurve* secondVariant = AddSquare(doc, 40, 10, 1, 1);
    MachineParameters& p = card.m_Para;
    p.m_bUpdataCurvePara = 1;
    // Head 1 carries tool type 0, so its materials come from list 0 and not from the router's
    // list.
    AddMaterial(0, "card_5.0000", 5.0, 8.0);
    p.m_strCurrentMaterial[0] = "card_5.0000";
    Make();
    panel->SetDocument(&doc);
    panel->SelectHead(1);  // a refresh never rewrites curves
    EXPECT_EQ(mine->m_dCutterValue, 0.0);
    EXPECT_EQ(doc.m_UndoStack.GetUndoCount(), 0);

    SetEdit(panel.get(), 1064, "11");
    panel->ApplyParameters();
    EXPECT_DOUBLE_EQ(mine->m_dCutterValue, 11.0);
    EXPECT_EQ(mine->m_nLayer, 1);
    EXPECT_EQ(other->m_dCutterValue, 0.0);
    EXPECT_EQ(secondVariant->m_dCutterValue, 0.0);
    // The whole apply counts as one undo step, and the checks below show that it leaves nothing
    // selected.
    EXPECT_EQ(doc.m_UndoStack.GetUndoCount(), 1);
    EXPECT_TRUE(doc.m_arrSelKind.IsEmpty());
    EXPECT_EQ(mine->m_bSelected, 0);
    // A router head's curves are never rewritten by "set".
    panel->SelectHead(0);
    other->m_dCutterValue = 0.0;
    // Head 0 has a speed of 6, so a rewrite would be visible as a value other than 0.
    panel->ApplyParameters();
    EXPECT_EQ(other->m_dCutterValue, 0.0);
    // The document is a local of this test and ends before the card, which must not keep pointing
    // at it.
    card.m_pDoc = nullptr;
    g_pMotionCard = programCard;
}

TEST_F(LayerPanel, TheSliderSetsTheSpindleSpeedBetweenTheLimits) {
    MachineParameters& p = card.m_Para;
    p.m_iMinimalrpm4Router = 6000;
    p.m_iMaximalrpm4Router = 24000;
    p.m_dMaximalVol4Router = 10.0;
    p.m_dRouterSpeedRatio = 0.2;
    Make();
    // The slider runs in percent of the ratio: 0.2 gives 20. The speed is interpolated between the
    // limits, 6000 + 0.2 * 18000 = 9600, and at 50 it is 15000.
    EXPECT_EQ(panel->Slider()->value(), 20);
    EXPECT_EQ(panel->findChild<QLabel*>("2024")->text(), "9600");
    // Drops what was written while the panel was built, so the words read below come from the
    // slider move alone.
    sim.ClearJournal();
    panel->Slider()->setValue(50);
    EXPECT_EQ(panel->findChild<QLabel*>("2024")->text(), "15000");
    EXPECT_DOUBLE_EQ(p.m_dRouterSpeedRatio, 0.5);
    // Half of 32767 is 16383.5, cut to a whole number. In the same way 40 percent on channel 12
    // gives 13106.8 and so 13106.
    EXPECT_EQ(DacWords(11), (std::vector<long>{16383}));
    // Pump mode: the position is shown and channel 12 follows, except at 0.
    panel->findChild<QCheckBox*>("1183")->click();
    EXPECT_TRUE(p.m_bisCheckLinearBump);
    // isVisibleTo asks whether the control would show if the panel did. Plain isVisible would be
    // false for every control of a panel that is not on screen.
    EXPECT_FALSE(panel->findChild<QWidget*>("2034")->isVisibleTo(panel.get()));
    sim.ClearJournal();
    panel->Slider()->setValue(0);
    EXPECT_TRUE(DacWords(12).empty());
    panel->Slider()->setValue(40);
    EXPECT_EQ(panel->findChild<QLabel*>("2024")->text(), "40");
    EXPECT_EQ(DacWords(12), (std::vector<long>{13106}));
}

TEST_F(LayerPanel, PunchPointsGoToThePunchHead) {
    MachineParameters& p = card.m_Para;
    p.m_bNewCutter = 1;
    p.m_iCurrentTool[1] = CDlgLeft3::kPunchTool;
    p.m_dCuttingSpeedX[1] = 3.5;
    CRuviRIDoc doc;
    // The diameter is 5.05 against the 5 entered below. The circumference of 15.87 is about one
    // percent above 15.71, and the circle must still match.
    std::vector<CEntity*> circle = {new CArc(0, 0, 0, 5.05 / 2, 0, 360)};
    CCompoundCurve* round = doc.AddCompoundCurve(std::move(circle), -1, 0.0, true, 5.05 / 2);
    CCompoundCurve* square = AddSquare(doc, 20, 5, -1, 0);
    Make();
    panel->SetDocument(&doc);
    SetEdit(panel.get(), 1383, "5");
    SetEdit(panel.get(), 1384, "8");
    panel->AssignPunchCurves();
    EXPECT_DOUBLE_EQ(p.m_diameter4Punch, 5.0);
    EXPECT_EQ(round->m_nLayer, 1);
    EXPECT_EQ(round->m_iPathParam1, 0);
    // Despite its name, m_dSpeed1 receives the material thickness here; the head's cutting speed
    // of 3.5 goes into m_dCutterValue.
    EXPECT_DOUBLE_EQ(round->m_dSpeed1, p.m_dMaterialThickness);
    EXPECT_DOUBLE_EQ(round->m_dCutterValue, 3.5);
    EXPECT_EQ(square->m_nLayer, -1);  // its length is about 1.27 times the circle's
    // With no head carrying the punch, matched circles get head 255.
    p.m_iCurrentTool[1] = 0;
    // The circle is still on head 1 from the first run, so this also shows that an earlier
    // assignment is replaced.
    panel->AssignPunchCurves();
    EXPECT_EQ(round->m_nLayer, 255);
}

TEST_F(LayerPanel, ThePartCountersCountAndKeepTheirValues) {
    Make();
    panel->AddTotalCount(5, false);
    panel->AddTotalCount(3, false);
    EXPECT_EQ(panel->findChild<QLabel*>("2070")->text(), "8");
    // The count is set from another thread. The value can be read right after the join, but the
    // label follows through the event loop, which is why its check retries.
    std::thread cutting([&] { panel->SetCurrentCount(7, false); });
    cutting.join();
    EXPECT_EQ(panel->GetCurrentCount(), 7);
    QTRY_COMPARE(panel->findChild<QLabel*>("2072")->text(), QString("7"));
    {
        // The inner scope closes these settings before the panel writes its counters again.
        const std::unique_ptr<QSettings> profile = OpenPanelProfile();
        EXPECT_EQ(profile->value("CUTTINGMUBER/TOTAL").toInt(), 8);
        EXPECT_EQ(profile->value("CUTTINGMUBER/CURRENT").toInt(), 7);
    }
    // With true the total goes back to 0 and the 4 is not added.
    panel->AddTotalCount(4, true);
    EXPECT_EQ(panel->findChild<QLabel*>("2070")->text(), "0");
    // A new panel starts from the profile.
    panel->AddTotalCount(2, false);
    // The reset touched only the total, so the new panel finds 2 there and still 7 as the current
    // count.
    Make();
    EXPECT_EQ(panel->findChild<QLabel*>("2070")->text(), "2");
    EXPECT_EQ(panel->GetCurrentCount(), 7);
}

// The compact layout of the small table hides editor rows; each row's unit label goes with it, and
// the labels of the rows that stay keep showing.
TEST_F(LayerPanel, TheCompactLayoutHidesTheUnitsOfTheRowsItHides) {
    struct Row {
        int edit;
        int unit;
    };
    // The unit labels are numbered in a row but the editors are not, so the pairs are spelled out.
    const Row rows[] = {{1662, 1747}, {1068, 1748}, {1663, 1749}, {1665, 1750},
                        {1666, 1751}, {1667, 1752}, {1568, 1753}};
    struct Case {
        bool s3;
        bool s3T;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "S3 " << c.s3 << " S3-T " << c.s3T);
        MachineParameters& p = card.m_Para;
        p.m_iMachineType = 4;
        p.m_bisS3 = c.s3;
        p.m_bisS3_T = c.s3T;
        // A new panel for every case, built after the machine type and the flags are set, because
        // the layout depends on them.
        Make();
        int hidden = 0;
        for (const Row& row : rows) {
            QWidget* edit = panel->findChild<QWidget*>(QString::number(row.edit));
            QWidget* unit = panel->findChild<QWidget*>(QString::number(row.unit));
            ASSERT_NE(edit, nullptr);
            ASSERT_NE(unit, nullptr);
            // isHidden reports the control's own hidden state even though the panel is not shown.
            // With isVisible both sides would be false and the comparison would prove nothing.
            EXPECT_EQ(unit->isHidden(), edit->isHidden()) << "unit " << row.unit;
            hidden += edit->isHidden() ? 1 : 0;
        }
        // Every case hides the radius row at least, so the check above is not read on nothing.
        EXPECT_GE(hidden, 1);
    }
}

}  // namespace
