// The path parameter dialog in its three modes: layer stepping, the total depth against the
// material thickness, the inch display, what OK and Cancel leave in the machine record and its
// file, and the tool that a path group needs before it can be confirmed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "controls/MillToolPicker.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/support/TextFitCheck.h"
#include "dialogs/toolpath/DlgInfillPathParameter.h"
#include "dialogs/toolpath/PathParameterWindows.h"

using namespace settings_test;

namespace {

// A control that is not found counts as not enabled, so an expected false also holds for an id the
// dialog lacks, while an expected true proves that the control exists. Qt reports false as well
// when an ancestor is disabled.
bool Enabled(QWidget& dialog, int id) {
    QWidget* item = Item<QWidget>(dialog, id);
    return item != nullptr && item->isEnabled();
}

// isHidden reads the control's own hidden state: a control inside a hidden panel is not hidden by
// that alone. A missing control gives false, so an expected true proves that the id exists.
bool Hidden(QWidget& dialog, int id) {
    QWidget* item = Item<QWidget>(dialog, id);
    return item != nullptr && item->isHidden();
}

// The key event goes straight to the named control, whichever control has the focus.
void PressEnter(QWidget& dialog, int id) {
    QTest::keyClick(Item<QWidget>(dialog, id), Qt::Key_Return);
}

// The focus in a control of the shown dialog, as the operator's click into it puts it.
void Focus(QWidget& dialog, int id) {
    // Qt sends focus events only within the active window. Without this call setFocus would merely
    // note the control for later, and the handlers for entering and leaving a field would not run.
    QApplication::setActiveWindow(&dialog);
    Item<QWidget>(dialog, id)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// The focus moved from one control of the shown dialog to another, as a click or Tab moves it.
void Leave(QWidget& dialog, int from, int to) {
    QApplication::setActiveWindow(&dialog);
    // The first control must hold the focus before the second takes it, otherwise it receives no
    // focus-out event and the step under test never happens.
    Item<QWidget>(dialog, from)->setFocus(Qt::OtherFocusReason);
    Item<QWidget>(dialog, to)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// The machine record of the fixture's card is the input of every dialog opened here. A test that
// needs other values changes card.m_Para or group before it calls Open.
class PathParameter : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // The numbered texts reach our own texts too.
        std::vector<CString> texts;
        // Text number n becomes Text(n) for 0 to 9399, so a test can expect a message by its
        // number alone, whatever the language files hold. Text numbers and control ids are
        // separate: text 1409 names a kind of tool, control 1409 is a field of the dialog.
        for (int n = 0; n < 9400; ++n) {
            texts.emplace_back(Text(n).c_str());
        }
        g_LangTable.SetTexts(std::move(texts));
        // The starting record gives a count that can be worked out by hand: 10 total less 1 last
        // depth is 9, which holds the step of 4 twice with a rest of 1, so three layers. The
        // thickness of 20 lies above the total, so opening raises no message.
        MachineParameters& p = card.m_Para;
        p.m_dMaterialThickness = 20.0;
        p.m_dTotalDepth = 10.0;
        p.m_dStepDepth = 4.0;
        p.m_dLastDepth = 1.0;
        p.m_bEnableLastDepth = 1;
        p.m_bAllThickness = 0;
        p.m_dCutterradius = 3.0;
        p.m_dInfillInclination = 45.0;
        p.m_iContourLaps = 2;
        p.m_bLimitTimes = 0;
        p.m_dOvershootOptDistance = 0.5;
        p.m_iContourType = 1;
        p.m_iScanType = 1;
        p.m_iOverlapRate = 30;
        p.m_bInfillModeandBound = 1;
        // The picker is global to the process. An empty one is the starting state that the group
        // test relies on, and the former one is kept for TearDown.
        previousPicker = SetMillToolPicker({});
    }
    void TearDown() override {
        // A picker set by a test refers to that test's local variables, which are gone by the time
        // TearDown runs, so it has to be replaced here before anything can call it.
        SetMillToolPicker(previousPicker);
        SettingsFixture::TearDown();
    }
    // The dialog opened without its modal loop, shown so that its key and mouse filters work.
    std::unique_ptr<CDlgInfillPathParameter> Open(bool pathGroup = false, bool contour = false,
                                                  bool edit = false) {
        auto dialog = std::make_unique<CDlgInfillPathParameter>(nullptr, &card);
        // The mode flags and the group are set between construction and OnInitDialog, so that the
        // dialog is initialised for its mode. Setting them afterwards would leave the controls as
        // they were set up for the machine mode.
        dialog->m_bPathGroup = pathGroup;
        dialog->m_bContour = contour;
        dialog->m_bEdit = edit;
        if (edit) {
            // The group is handed over for an edit alone. A new group therefore starts without a
            // tool, even if the test has filled the member.
            dialog->m_PathGroup = group;
        }
        dialog->OnInitDialog();
        dialog->show();
        return dialog;
    }

    // Filled by a test before it opens the dialog with edit set; otherwise Open ignores it.
    PathGroup group;
    MillToolPicker previousPicker;
};

// The count is the number of whole steps in total less last depth, plus one if more than 0.05 is
// left over. The column before holds the earlier count, which matters for step 0 alone: there it
// is returned, as no division is possible.
TEST(LayerCount, FromTotalStepAndLastDepth) {
    const struct {
        double total, step, last;
        int before, expected;
    } cases[] = {
        {10, 4, 1, 0, 3},                         // 9 / 4 = 2, rest 1 > 0.05
        {10, 4.5, 1, 0, 2},                       // rest 0
        {10, 4.47, 1, 0, 3},                      // rest 0.06
        {10, 4.48, 1, 0, 2},                      // rest 0.04
        {10, 0, 1, 7, 7},                         // no step: the count stays
        {0, 2, 0, 5, 0},     {10, -4, 1, 0, -1},  // (-2, rest 1): one further
    };
    for (const auto& c : cases) {
        // The negative step shows that the result is not clamped: 9 / -4 is cut to -2, the rest is
        // 9 - 8 = 1, and one further layer makes -1. In the row with total 0 the earlier count of
        // 5 is replaced by 0, because a step is given.
        EXPECT_EQ(CDlgInfillPathParameter::LayerCountOf(c.total, c.step, c.last, c.before), c.expected)
            << c.total << " " << c.step << " " << c.last;
    }
}

// The parts of this test build on each other: every edit starts from the values that the one
// before it left in the fields, so moving a block changes the expected numbers.
TEST_F(PathParameter, StepAndCountFollowEachOtherOnEnterAndOnLeavingAField) {
    auto dialog = Open();
    EXPECT_EQ(Shown(*dialog, 1406), "3");
    // A step change derives the count; Enter keeps the dialog open.
    Type(*dialog, 1404, "4.5");
    // 9 / 4.5 is exactly 2 with no rest, so no further layer is added.
    PressEnter(*dialog, 1404);
    EXPECT_EQ(Shown(*dialog, 1406), "2");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    // A count change alone derives the step.
    Type(*dialog, 1406, "3");
    // The other direction: 9 shared among 3 layers gives a step of 3.
    PressEnter(*dialog, 1406);
    EXPECT_EQ(Shown(*dialog, 1404), "3");
    // Leaving the field synchronises; a press elsewhere alone does not.
    Type(*dialog, 1404, "4");
    QTest::mouseClick(Item<QWidget>(*dialog, 1860), Qt::LeftButton);
    EXPECT_EQ(Shown(*dialog, 1406), "3");
    Leave(*dialog, 1404, 1403);
    EXPECT_EQ(Shown(*dialog, 1406), "3");
    // A total change alone re-derives nothing.
    Type(*dialog, 1403, "18");
    // A new count would be 17 / 4 = 4 with a rest of 1, so 5. The field staying at 3 proves that
    // nothing was derived from the new total.
    PressEnter(*dialog, 1403);
    EXPECT_EQ(Shown(*dialog, 1404), "4");
    EXPECT_EQ(Shown(*dialog, 1406), "3");
    // A last depth change with a step re-derives the count: (18 - 2) / 4 = 4.
    Type(*dialog, 1405, "2");
    PressEnter(*dialog, 1405);
    EXPECT_EQ(Shown(*dialog, 1406), "4");
    // With step 0 and count 0 a new last depth changes nothing.
    Type(*dialog, 1404, "0");
    Type(*dialog, 1406, "0");
    PressEnter(*dialog, 1406);
    Type(*dialog, 1405, "3");
    PressEnter(*dialog, 1405);
    // Step 0 yields no count and count 0 yields no step, so neither can be worked out from the
    // other and both fields keep their 0.
    EXPECT_EQ(Shown(*dialog, 1404), "0");
    EXPECT_EQ(Shown(*dialog, 1406), "0");
    EXPECT_TRUE(boxes.empty());
}

// Same step change as in the test above, but inside the real modal loop, where Enter could also
// reach a default button and end the dialog.
TEST_F(PathParameter, EnterInTheModalDialogRecomputesAndKeepsItOpen) {
    // The state has to be noted inside the callback, since the dialog is closed by the time
    // DoModal returns.
    bool stillOpen = false;
    // The callback is registered first because DoModal blocks until the dialog closes. It must end
    // with a click that closes the dialog, or the test would hang.
    dialog_test::WhenOpen([&](QDialog& open) {
        Type(open, 1404, "4.5");
        PressEnter(open, 1404);
        stillOpen = open.isVisible() && QApplication::activeModalWidget() == &open;
        EXPECT_EQ(Shown(open, 1406), "2");
        Click(open, IDCANCEL);
    });
    CDlgInfillPathParameter dialog(nullptr, &card);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dStepDepth, 4.0);
}

TEST_F(PathParameter, AllThicknessPinsTheTotalToTheMaterialThickness) {
    auto dialog = Open();
    EXPECT_TRUE(Enabled(*dialog, 1403));
    // The first click sets the box and replaces the total of 10 by the thickness of 20. The second
    // click clears it and gives the field back to the operator.
    Click(*dialog, 1647);
    EXPECT_EQ(Shown(*dialog, 1403), "20");
    EXPECT_FALSE(Enabled(*dialog, 1403));
    Click(*dialog, 1647);
    EXPECT_TRUE(Enabled(*dialog, 1403));
    // Opening with it on shows the thickness whatever the record says.
    card.m_Para.m_bAllThickness = 1;
    card.m_Para.m_dTotalDepth = 3.0;
    // The new dialog reads the changed record: its total of 3 is passed over in favour of the
    // thickness.
    auto again = Open();
    EXPECT_EQ(Shown(*again, 1403), "20");
    EXPECT_FALSE(Enabled(*again, 1403));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PathParameter, ATotalAboveTheThicknessBecomesTheThicknessWithAMessage) {
    // 25 lies above the thickness of 20, so the correction and its message come while the dialog
    // is being opened, before any input.
    card.m_Para.m_dTotalDepth = 25.0;
    auto dialog = Open();
    EXPECT_EQ(Shown(*dialog, 1403), "20");
    // An ASSERT is needed here, as the next line reads the first element and must not run on an
    // empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(419));
    // The same on OK, which then stores the thickness.
    boxes.clear();
    Type(*dialog, 1403, "30");
    dialog->OnOK();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(419));
    EXPECT_DOUBLE_EQ(card.m_Para.m_dTotalDepth, 20.0);
}

TEST_F(PathParameter, InchDisplayCutsToFourDecimalsAndStoresByTheFactor) {
    g_iDisplayUnit = 1;
    // The thickness is raised above 25.4, because with the fixture's 20 the total would be cut to
    // the thickness and the inch figure would be another.
    card.m_Para.m_dMaterialThickness = 30.0;
    card.m_Para.m_dTotalDepth = 25.4;
    card.m_Para.m_dStepDepth = 10.0;
    card.m_Para.m_dLastDepth = 0.0;
    auto dialog = Open();
    // One inch is stored as 25.400000000102 mm, so 25.4 mm is a hair under one inch, and cutting
    // instead of rounding gives 0.9999. The step is 10 / 25.4 = 0.39370..., shown as 0.3937.
    EXPECT_EQ(Shown(*dialog, 1403), "0.9999");
    EXPECT_EQ(Shown(*dialog, 1404), "0.3937");
    // The unit labels read inch; inclination and overshoot are shown as they are.
    int inchLabels = 0;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // Catches a unit that was appended to the old one instead of replacing it.
        EXPECT_NE(label->text(), "mminch");
        inchLabels += label->text() == "inch" ? 1 : 0;
    }
    EXPECT_GE(inchLabels, 4);
    EXPECT_EQ(Shown(*dialog, 1622), "45");
    Type(*dialog, 1403, "1");
    dialog->OnOK();
    // Compared exactly on purpose: a plain 25.4 would fail, so this pins the factor used for
    // storing. The inclination is an angle and comes back unconverted.
    EXPECT_EQ(card.m_Para.m_dTotalDepth, 25.400000000102);
    EXPECT_EQ(card.m_Para.m_dInfillInclination, 45.0);
}

TEST_F(PathParameter, OkWritesTheInfillValuesAndSavesTheFileAndCancelChangesNothing) {
    // The file is first written from the current record, so that any later difference in its bytes
    // comes from the dialog.
    ASSERT_TRUE(card.SaveParameters());
    const std::string before = FileBytes();
    const MachineParameters record = card.m_Para;
    // Both runs make the same edits, so the closing button is the only difference between them.
    // The total of 12 stays below the thickness and therefore raises no message.
    auto edit = [](QDialog& open) {
        Type(open, 1403, "12");
        Type(open, 1404, "5");
        Type(open, 1405, "2");
        Type(open, 1407, "4");
        Type(open, 1622, "30");
        Type(open, 1623, "0.25");
        Type(open, 1624, "40");
        // This click comes before 1621 is typed into, because that field opens disabled while
        // m_bLimitTimes is 0.
        Click(open, 1735);
        Type(open, 1621, "6");
        Click(open, 1732);
        Click(open, 1054);
        Click(open, 1947);
    };
    dialog_test::WhenOpen([&](QDialog& open) {
        edit(open);
        Click(open, IDCANCEL);
    });
    {
        CDlgInfillPathParameter dialog(nullptr, &card);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // Equal bytes show that Cancel left the file as it was; the two checks after it do the same
    // for the record in memory.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(card.m_Para.m_dTotalDepth, record.m_dTotalDepth);
    EXPECT_EQ(card.m_Para.m_iOverlapRate, record.m_iOverlapRate);

    dialog_test::WhenOpen([&](QDialog& open) {
        edit(open);
        Click(open, IDOK);
    });
    {
        CDlgInfillPathParameter dialog(nullptr, &card);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_NE(FileBytes(), before);
    const MachineParameters saved = LoadedFromDisk();
    // The same checks run on the record in memory and on the one read back from disk, so a value
    // that reaches just one of them is noticed.
    for (const MachineParameters* p : {static_cast<const MachineParameters*>(&card.m_Para), &saved}) {
        EXPECT_DOUBLE_EQ(p->m_dTotalDepth, 12.0);
        EXPECT_DOUBLE_EQ(p->m_dStepDepth, 5.0);
        EXPECT_DOUBLE_EQ(p->m_dLastDepth, 2.0);
        EXPECT_DOUBLE_EQ(p->m_dCutterradius, 4.0);
        EXPECT_DOUBLE_EQ(p->m_dInfillInclination, 30.0);
        EXPECT_DOUBLE_EQ(p->m_dOvershootOptDistance, 0.25);
        EXPECT_EQ(p->m_iOverlapRate, 40);
        EXPECT_EQ(p->m_bLimitTimes, 1);
        EXPECT_EQ(p->m_iContourLaps, 6);
        EXPECT_EQ(p->m_iContourType, 0);
        EXPECT_EQ(p->m_iScanType, 0);
        EXPECT_EQ(p->m_bInfillModeandBound, 0);
        // These two were not edited and must come through OK with the values that SetUp gave them.
        EXPECT_EQ(p->m_bEnableLastDepth, 1);
        EXPECT_EQ(p->m_bAllThickness, 0);
    }
}

// With no flag set the dialog edits the machine record. Hidden demands that the control exists, so
// an id dropped from the dialog fails here too.
TEST_F(PathParameter, TheMachineModeHidesTheToolAndContourControls) {
    auto dialog = Open();
    for (int id : {1409, 1410, 1411, 1873, 1874, 1875, 2121, 1383, 1055, 1057, 1058, 1949, 1872, 1408}) {
        EXPECT_TRUE(Hidden(*dialog, id)) << id;
    }
    EXPECT_FALSE(Hidden(*dialog, 1947));
    EXPECT_TRUE(Enabled(*dialog, 1407));
    EXPECT_TRUE(Enabled(*dialog, IDOK));
    // The number of laps is closed because SetUp leaves m_bLimitTimes at 0.
    EXPECT_FALSE(Enabled(*dialog, 1621));
    EXPECT_EQ(dialog->windowTitle(), QString::fromStdString(Text(591)));
    EXPECT_EQ(Item<QCheckBox>(*dialog, 1647)->text(), QString::fromStdString(Text(606)));
}

TEST_F(PathParameter, ANewGroupNeedsAToolFromThePicker) {
    auto dialog = Open(true);
    // A group without a tool cannot be confirmed. OK opens when the picker delivers one and closes
    // again when the tool is taken away.
    EXPECT_FALSE(Enabled(*dialog, IDOK));
    EXPECT_FALSE(Enabled(*dialog, 1407));
    EXPECT_TRUE(Hidden(*dialog, 1947));
    // Without a picker the button says so and changes nothing.
    EXPECT_FALSE(Item<QPushButton>(*dialog, 2121)->icon().isNull());
    Click(*dialog, 2121);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(CDlgInfillPathParameter::kTextNoToolLibrary));
    EXPECT_FALSE(Enabled(*dialog, IDOK));

    MillToolPick answer;
    int asked = 0;
    // The lambda holds answer and asked by reference, so the test changes the outcome of the next
    // click simply by rewriting answer.
    SetMillToolPicker([&](QWidget* parent) {
        EXPECT_EQ(parent, dialog.get());
        ++asked;
        return answer;
    });
    answer.result = MillToolPick::Result::Picked;
    answer.tool.m_iType = 1;
    answer.tool.m_strName = "ball6";
    answer.tool.m_dPara1 = 6.0;
    answer.tool.m_dPara2 = 12.5;
    Click(*dialog, 2121);
    // The bracket holds the text of the tool's kind, number 1408 plus m_iType: type 1 gives text
    // 1409.
    EXPECT_EQ(Shown(*dialog, 1383), QString::fromStdString("[" + Text(1409) + "]ball6"));
    EXPECT_TRUE(Enabled(*dialog, IDOK));
    EXPECT_EQ(Shown(*dialog, 1409), "12.5");
    // A cancelled picker changes nothing.
    answer.result = MillToolPick::Result::Cancelled;
    Click(*dialog, 2121);
    EXPECT_EQ(Shown(*dialog, 1383), QString::fromStdString("[" + Text(1409) + "]ball6"));
    EXPECT_TRUE(Enabled(*dialog, IDOK));
    // Confirmed without a tool: the text is emptied and OK disabled.
    answer.result = MillToolPick::Result::ConfirmedNone;
    Click(*dialog, 2121);
    EXPECT_EQ(Shown(*dialog, 1383), "");
    EXPECT_FALSE(Enabled(*dialog, IDOK));
    EXPECT_EQ(asked, 3);
    // The single message is still the one from the click without a picker; none of the three picks
    // added another.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(PathParameter, EditingAContourGroupShowsItsToolAndTakesItsValues) {
    group.m_tool.m_iType = 0;
    group.m_tool.m_strName = "flat3";
    group.m_tool.m_dPara1 = 3.0;
    group.m_iPathType = kPathTypeContour;
    group.m_dTotalDepth = 6.0;
    group.m_dStepDepth = 2.0;
    group.m_dLastDepth = 0.5;
    group.m_iCurrentContourProcess = 2;
    group.m_bReverseDir = 1;
    group.m_dToolSpeed = 8.0;
    group.m_dCompensation = 0.1;
    group.m_dLastDepthDis = 0.2;
    // An infill group window is opened as the measure for the width comparison further down.
    auto wide = Open(true, false, false);
    wide->adjustSize();
    auto dialog = Open(true, true, true);
    EXPECT_EQ(Shown(*dialog, 1383), QString::fromStdString("[" + Text(1408) + "]flat3"));
    EXPECT_TRUE(Enabled(*dialog, IDOK));
    // The contour window derives no count. For these depths it would be 5.5 / 2 = 2 with a rest of
    // 1.5, so 3, yet the field shows 0 and is closed.
    EXPECT_EQ(Shown(*dialog, 1406), "0");
    EXPECT_EQ(Shown(*dialog, 1623), "0");
    EXPECT_FALSE(Enabled(*dialog, 1406));
    EXPECT_FALSE(Enabled(*dialog, 1623));
    EXPECT_EQ(Shown(*dialog, 1408), "3.000");
    EXPECT_EQ(Shown(*dialog, 1403), "6");
    EXPECT_TRUE(Item<QAbstractButton>(*dialog, 1058)->isChecked());
    // The contour window keeps the left half only.
    EXPECT_TRUE(dialog->findChild<QWidget*>(CDlgInfillPathParameter::kInfillPanelName)->isHidden());
    EXPECT_FALSE(Hidden(*dialog, 1411));
    EXPECT_LT(dialog->width(), wide->width());
    Type(*dialog, 1404, "3");
    Click(*dialog, 1057);
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    PathGroup taken;
    // Set beforehand to prove that GetGroupValues writes the dialog's values into the group and
    // leaves this flag as it finds it.
    taken.m_bGenerated = 1;
    dialog->GetGroupValues(taken);
    EXPECT_EQ(taken.m_tool.m_strName, "flat3");
    EXPECT_DOUBLE_EQ(taken.m_dTotalDepth, 6.0);
    EXPECT_DOUBLE_EQ(taken.m_dStepDepth, 3.0);
    EXPECT_DOUBLE_EQ(taken.m_dLastDepth, 0.5);
    // Process 2 was shown by button 1058, and the click on 1057 makes it 1. Speed, compensation
    // and the other values left alone must come back as the edited group held them.
    EXPECT_EQ(taken.m_iCurrentContourProcess, 1);
    EXPECT_EQ(taken.m_bReverseDir, 1);
    EXPECT_DOUBLE_EQ(taken.m_dToolSpeed, 8.0);
    EXPECT_DOUBLE_EQ(taken.m_dCompensation, 0.1);
    EXPECT_DOUBLE_EQ(taken.m_dLastDepthDis, 0.2);
    EXPECT_EQ(taken.m_bGenerated, 1);
}

TEST_F(PathParameter, TheToolTextFallsBackToTheKindNumber) {
    std::vector<CString> texts;
    for (int n = 0; n < 3000; ++n) {
        // Text 1410 belongs to type 2 (1408 + 2). Left empty, it forces the fallback to the type
        // number plus one, hence "3#".
        texts.emplace_back(n == 1410 ? "" : Text(n).c_str());
    }
    g_LangTable.SetTexts(std::move(texts));
    CMillToolInfo tool;
    tool.m_iType = 2;
    tool.m_strName = "bull";
    EXPECT_STREQ(CDlgInfillPathParameter::ToolTextOf(tool), "[3#]bull");
    tool.m_iType = 1;
    EXPECT_EQ(std::string(CDlgInfillPathParameter::ToolTextOf(tool).GetString()), "[" + Text(1409) + "]bull");
}

TEST_F(PathParameter, TheOpenerRunsTheMachineModeAndAnswersOk) {
    dialog_test::WhenOpen([](QDialog& open) {
        EXPECT_TRUE(Item<QWidget>(open, 2121)->isHidden());
        Type(open, 1622, "15");
        Click(open, IDOK);
    });
    EXPECT_TRUE(RunInfillParameterDialog(nullptr, nullptr, &card));
    EXPECT_DOUBLE_EQ(card.m_Para.m_dInfillInclination, 15.0);
    // A new callback is registered for the second dialog, which would otherwise wait for input.
    dialog_test::WhenOpen([](QDialog& open) { Click(open, IDCANCEL); });
    EXPECT_FALSE(RunInfillParameterDialog(nullptr, nullptr, &card));
}

// Every text fits, in English without Chinese.
void ExpectReadable(QWidget& window, const dialog_test::Language& language) {
    // ADD_FAILURE does not stop the test, so one run reports every clipped text and not just the
    // first.
    for (const text_fit::Clipped& c : text_fit::ClippedTexts(window)) {
        ADD_FAILURE() << language.name << ": " << c.control << " \"" << c.text << "\" needs " << c.needed
                      << " has " << c.available;
    }
    if (language.setting == 1) {
        for (const auto& [control, text] : text_fit::ChineseTexts(window)) {
            ADD_FAILURE() << control << " " << text.toStdString();
        }
    }
}

// Pictures of the three modes in both languages.
TEST_F(PathParameter, Screenshots) {
    group.m_tool.m_strName = "flat3";
    group.m_dTotalDepth = 6.0;
    group.m_dStepDepth = 2.0;
    for (const dialog_test::Language& language : dialog_test::kLanguages) {
        // The language is loaded before the three dialogs are made, so that they are built with
        // its texts. It also takes the place of the numbered texts from SetUp.
        dialog_test::LoadLanguage(language);
        const std::string suffix = std::string("_") + language.name;
        auto machine = Open();
        dialog_test::SaveScreenshot(*machine, "path_parameter_machine" + suffix);
        ExpectReadable(*machine, language);
        auto newGroup = Open(true);
        dialog_test::SaveScreenshot(*newGroup, "path_parameter_new_infill_group" + suffix);
        ExpectReadable(*newGroup, language);
        auto contour = Open(true, true, true);
        dialog_test::SaveScreenshot(*contour, "path_parameter_edit_contour_group" + suffix);
        ExpectReadable(*contour, language);
    }
}

}  // namespace

// A letter in a field: leaving it for another field or pressing OK names the field and keeps the
// dialog open with the field focused; Cancel cancels without a word and changes nothing.
TEST_F(PathParameter, ALetterInAFieldIsNamedOnLeavingAndOnOkAndCancelStillCancels) {
    {
        auto dialog = Open();
        // The field's name is read from its label, so the expected message follows whatever text
        // the label shows.
        const std::string step = Item<QLabel>(*dialog, 1860)->text().toStdString();
        Focus(*dialog, 1404);
        // "4x" begins with a valid number. Reading just the leading 4 would hide the typing error,
        // so the whole text has to be refused.
        Type(*dialog, 1404, "4x");
        Leave(*dialog, 1404, 1403);
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\n" + step);
        boxes.clear();
        Click(*dialog, IDOK);
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\n" + step);
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(card.m_Para.m_dStepDepth, 4.0);
    }
    boxes.clear();
    auto dialog = Open();
    Focus(*dialog, 1404);
    Type(*dialog, 1404, "abc");
    // Moving to Cancel also leaves the field, but must not raise the message, or the operator
    // would have to answer for a value that is about to be dropped.
    Leave(*dialog, 1404, IDCANCEL);
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    Click(*dialog, IDCANCEL);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(boxes.empty());
    EXPECT_DOUBLE_EQ(card.m_Para.m_dStepDepth, 4.0);
}

// A depth or a count typed outside its range is refused on OK, naming the field and the range.
TEST_F(PathParameter, AValueOutsideItsRangeIsRefusedOnOk) {
    // One value below and one above the range. Both are valid numbers, 1e12 in exponent form, so
    // it is the range check that refuses them and not the check for letters.
    for (const char* typed : {"-1", "1e12"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        auto dialog = Open();
        Type(*dialog, 1404, typed);
        Click(*dialog, IDOK);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(Item<QLabel>(*dialog, 1860)->text().toStdString() +
                                ": the value must be within 0 <= x <= 1000 mm."),
                  std::string::npos)
            << boxes[0];
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(card.m_Para.m_dStepDepth, 4.0);
    }
}
