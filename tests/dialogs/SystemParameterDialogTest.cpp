// The system parameter dialog: the per-axis tables behind the axis choice, the unit conversions,
// the table origin that moves the job, the corner that turns the view, Save with its files and the
// card's working tables, and Cancel that undoes the immediate writes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/document/DocViewLink.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangFormat.h"
#include "base/Log.h"
#include "dialogs/settings/DlgModifyPassword.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/Dot.h"
#include "machine/card/RunFlags.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/SystemPassword.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/support/CraftedLangText.h"

namespace {

namespace fs = std::filesystem;
using D = CDlgNewSystemParameter;
using settings_test::Click;
using settings_test::Item;
using settings_test::Shown;
using settings_test::Type;

// The panels of the main window as far as the dialog reaches them: the G-code program moved by an
// origin change and the head chosen in the bottom panel.
class Panels : public settings_test::RecordingPanels {
public:
    // Only the call is recorded; no icon is arranged, so a test can look in calls for the name.
    void ArrangeCutterIcons() override { calls.push_back("ArrangeCutterIcons"); }
    // Adds the offset to the moves in place, so repeated calls add up. No name goes into calls
    // here: the changed coordinates are the evidence that the dialog asked for the shift.
    void ShiftGCodeMoves(double dx, double dy) override {
        for (auto& move : moves) {
            move.first += dx;
            move.second += dy;
        }
    }
    // The G-code moves as x, y pairs. Empty unless a test fills it, and then ShiftGCodeMoves has
    // nothing to move.
    std::vector<std::pair<double, double>> moves;
};

// A main view that records what the dialog asks of it.
class RecordingView : public CDocViewLink {
public:
    // The overrides from here to OnFitTable are fixed answers or empty bodies, except GetRotation,
    // which gives back the angle last set.
    CSize GetClientSize() const override { return CSize(800, 600); }
    float GetRotation() const override { return rotation; }
    void SetZoomAndPan(double, double, double) override {}
    double GetZoom() const override { return 1.0; }
    double GetPanX() const override { return 0.0; }
    double GetPanY() const override { return 0.0; }
    void Redraw() override {}
    void PostBusy(bool) override {}
    void PostRefillPageList() override {}
    void SetStatusPaneText(int, const CString&) override {}
    int GetInteractionState() const override { return 0; }
    void SetInteractionState(int) override {}
    void ResetEditModes() override {}
    void AngleOperation(double) override {}
    bool IsCurveMovingMode() const override { return false; }
    double GetMoveStep() const override { return 1.0; }
    double GetRotationStep() const override { return 1.0; }
    void MoveSelection(double, double) override {}
    void RotateSelection(double) override {}
    bool IsSecondLockSet() const override { return false; }
    // Keeps only the z angle and counts the call. The count is needed because a turn to 0 would
    // leave rotation just as it was before any turn.
    void SetViewRotation(float, float, float z) override {
        rotation = z;
        ++turns;
    }
    void OnFitTable() override { ++fits; }
    float rotation = 0.0f;
    int turns = 0;
    int fits = 0;
};

// Extends the settings fixture with a longer text table, its own panels and a parameter record of
// known values. Tests build the dialog on card and call OnInitDialog themselves, so each can
// change the record or the globals before the controls are filled.
class SystemParameterDialog : public settings_test::SettingsFixture {
protected:
    void SetUp() override {
        // The base must run first. It loads its own shorter text table and registers its own
        // panels, which would overwrite what is set below, and it remembers the earlier panel
        // registration that its TearDown puts back.
        SettingsFixture::SetUp();
        std::vector<CString> texts;
        // The base table ends at number 2999; this one runs to 9799, so every text number in that
        // range reads "T<n>".
        for (int n = 0; n < 9800; ++n)
            texts.emplace_back(settings_test::Text(n).c_str());
        // The one text that has to be a format: the field label and the axis name go into its two
        // places, giving "T294 of axis ..." followed by the name.
        texts[D::kTextStepNotPositive] = "%s of axis %s";
        g_LangTable.SetTexts(std::move(texts));
        // Takes the place of the base fixture's panels. No counterpart is needed in this TearDown,
        // as the base one restores the registration found at the start.
        SetPanelServices(&ourPanels);
        MachineParameters& p = card.m_Para;
        // Steps and speeds differ by axis, so a value shown or stored for the wrong axis is
        // noticed: pulse step 1001 can only be axis 1. A direction of 1 shows as a cleared check
        // box and -1 as a checked one.
        for (int axis = 0; axis < kAxisCount; ++axis) {
            p.m_dPulseStep[axis] = 1000.0 + axis;
            p.m_dPulseEncodeStep[axis] = 2000.0 + axis;
            p.m_dMachiningSpeed[axis] = 100.0 + axis;
            p.m_dAxisMaxTravel[axis] = 1000.0;
            p.m_dAxisMinTrave[axis] = -5.0;
            p.m_dHomeOffset[axis] = 1.5;
            p.m_iDirFlag[axis] = 1;
            p.m_iHomeDir[axis] = 1;
            p.m_dMachiningvMax[axis] = 7.0 + axis;
        }
        p.m_dTableSizeX = 2500.0;
        p.m_dTableSizeY = 1600.0;
        p.m_dTableOriginX = 20.0;
        p.m_dTableOriginY = 30.0;
        p.m_dAutoDuidaoPtX = 100.0;
        p.m_dAutoDuidaoPtY = 200.0;
        p.m_dAutoDuidaoPtX2 = 300.0;
        p.m_dAutoDuidaoPtY2 = 400.0;
        p.m_dFittingError = 0.05;
        p.m_dPunchSpeed = 12.0;
        p.m_iMachineType = 4;
        p.m_bisS3 = 1;
        p.m_bisS3_T = 1;
        // The global points into this fixture, so it is valid only until TearDown clears it.
        g_pMotionCard = &card;
    }
    void TearDown() override {
        // Cleared while card still exists, since the card is destroyed together with the fixture
        // after TearDown.
        g_pMotionCard = nullptr;
        // A test may have installed a function that captures its local variables by reference.
        // Those are gone by now, so the function must not stay registered for the next test.
        SetIOSettingWindow({});
        SettingsFixture::TearDown();
    }
    QComboBox* Axes(D& dialog) { return Item<QComboBox>(dialog, D::kAxisCombo); }
    // Calls the handler directly as well, because Qt sends no index change when the chosen index
    // is already current. Selecting axis 0 right after opening still runs the switch this way.
    void SelectAxis(D& dialog, int axis) {
        Axes(dialog)->setCurrentIndex(axis);
        dialog.OnAxisChanged();
    }
    bool Checked(D& dialog, int id) { return Item<QAbstractButton>(dialog, id)->isChecked(); }
    // Clicks the check box or radio button as the operator does (its handler runs).
    void Press(D& dialog, int id) { Click(dialog, id); }

    Panels ourPanels;
};

// The window fits a 1280 x 800 screen, its Save and Cancel in sight below the groups, which scroll.
TEST_F(SystemParameterDialog, TheWindowFitsA1280By800ScreenWithSaveAndCancelInSight) {
    // The null document means no job is loaded. Tests that need curves or a view pass a document
    // of their own.
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    dialog.show();
    // Runs the event loop for a moment, so that the layout has been applied before sizes and
    // positions are measured.
    QTest::qWait(50);
    EXPECT_LE(dialog.height(), 800 - 60);
    EXPECT_LE(dialog.width(), 1280);
    for (int id : {D::kSaveButton, D::kCancelButton}) {
        QWidget* button = Item<QWidget>(dialog, id);
        // A widget's position is relative to its own parent, which need not be the dialog. Mapping
        // it makes the rectangle comparable with dialog.rect().
        const QRect place(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(button->isVisible()) << id;
        // Visibility alone is not enough: Qt also reports a widget as visible when it lies outside
        // the window's area.
        EXPECT_TRUE(dialog.rect().contains(place)) << id;
    }
    dialog.grab().save(RUVIRI_SCREENSHOT_DIR "/system_parameters_fit.png");
    dialog.OnCancel();
}

// The machine type and the tool-setting point are written to the record as the operator changes
// them; while a job runs (its cutting thread reads the record) those writes wait for the OK,
// which is refused until the job has ended.
TEST_F(SystemParameterDialog, WhileAJobRunsWhatIsTypedReachesTheRecordOnlyThroughTheOk) {
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    auto* pointX = Item<QLineEdit>(dialog, D::kToolPointXEdit);
    // Ends the thread below, which reads it by reference, so it has to be set before this scope is
    // left.
    std::atomic<bool> stop{false};
    // Plays the running job: the loop keeps the thread in the first cutting slot alive until stop
    // is set.
    g_hCutThread[0] = ruviri::win::Thread([&stop] {
        while (!stop)
            std::this_thread::yield();
    });
    Press(dialog, D::kTypeRadio0);
    pointX->setText("123");
    // setText does not emit textEdited, the signal Qt sends for operator input, so it is emitted
    // by hand.
    emit pointX->textEdited("123");
    // All three still hold the fixture's values, although a type radio and the X edit were both
    // used.
    EXPECT_EQ(card.m_Para.m_bisS3, 1);
    EXPECT_EQ(card.m_Para.m_bisS3_T, 1);
    EXPECT_EQ(card.m_Para.m_dAutoDuidaoPtX, 100.0);
    // Must come before the slot is emptied on the next line; without it the loop would never end.
    stop = true;
    g_hCutThread[0] = ruviri::win::Thread();
    // With no job the same changes are written at once, as the window does.
    Press(dialog, D::kTypeRadio4);
    // Radio 0 was already pressed during the job. Going by way of radio 4 makes this press a
    // change of choice again.
    Press(dialog, D::kTypeRadio0);
    // The edit still holds "123" from above, so only the signal is repeated.
    emit pointX->textEdited("123");
    EXPECT_EQ(card.m_Para.m_bisS3, 0);
    EXPECT_EQ(card.m_Para.m_dAutoDuidaoPtX, 123.0);
    dialog.OnCancel();
}

TEST_F(SystemParameterDialog, EachAxisKeepsItsEditsWhenAnotherIsShown) {
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(Axes(dialog)->count(), kAxisCount);
    EXPECT_EQ(Axes(dialog)->itemText(12).toStdString(), "Y41");
    // Axis 1 was given 1000 + 1 in SetUp, hence "1001" below.
    SelectAxis(dialog, 1);
    EXPECT_EQ(Shown(dialog, D::kPulseStepEdit).toStdString(), "1001");
    Type(dialog, D::kPulseStepEdit, "1234.5");
    Type(dialog, D::kMachiningSpeedEdit, "77");
    Item<QAbstractButton>(dialog, D::kDirCheck)->setChecked(true);
    // The switch has to take axis 1's controls into the dialog's own tables before it fills them
    // for axis 2; otherwise the edits would be lost or would show up under the wrong axis.
    SelectAxis(dialog, 2);
    EXPECT_EQ(Shown(dialog, D::kPulseStepEdit).toStdString(), "1002");
    EXPECT_FALSE(Checked(dialog, D::kDirCheck));
    SelectAxis(dialog, 1);
    EXPECT_EQ(Shown(dialog, D::kPulseStepEdit).toStdString(), "1234.5");
    EXPECT_EQ(Shown(dialog, D::kMachiningSpeedEdit).toStdString(), "77");
    EXPECT_TRUE(Checked(dialog, D::kDirCheck));
    // Nothing reached the parameter set before the save.
    EXPECT_EQ(card.m_Para.m_dPulseStep[1], 1001.0);
    dialog.OnCancel();
    EXPECT_EQ(card.m_Para.m_dPulseStep[1], 1001.0);
    EXPECT_EQ(card.m_Para.m_iDirFlag[1], 1);
}

TEST_F(SystemParameterDialog, ADirectionOfZeroReadsReversedOnlyForTheFirstAxisAtOpening) {
    // Three axes with the same stored 0 take three paths: axis 0 is on show at opening and reads
    // as checked, axis 2 is shown by a selection and reads as cleared, and axis 5 is never shown.
    card.m_Para.m_iDirFlag[0] = 0;
    card.m_Para.m_iDirFlag[2] = 0;
    card.m_Para.m_iDirFlag[5] = 0;
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_TRUE(Checked(dialog, D::kDirCheck));
    SelectAxis(dialog, 2);
    EXPECT_FALSE(Checked(dialog, D::kDirCheck));
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // Shown axes are stored after their check box; axis 5 was never shown.
    EXPECT_EQ(card.m_Para.m_iDirFlag[0], -1);
    EXPECT_EQ(card.m_Para.m_iDirFlag[2], 1);
    EXPECT_EQ(card.m_Para.m_iDirFlag[5], 0);
    EXPECT_EQ(LoadedFromDisk().m_iDirFlag[5], 0);
}

TEST_F(SystemParameterDialog, OnlyAnOriginChangeMovesTheJobAndItsGCodeMoves) {
    struct Case {
        const char* name;
        int edit;
        const char* text;
        double dx;
    };
    // The table stays inside the X travel of -5 to 1000 mm.
    const Case cases[] = {{"table size", D::kTableSizeXEdit, "900", 0.0},
                          {"origin x", D::kOriginXEdit, "30", 10.0}};
    // The cases share the card, and the first one saves a table size of 900, so the second runs
    // with that size. Only the origin is put back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shift is new origin minus stored origin, so each case has to start at 20: typing 30
        // gives 10 whatever was saved before.
        card.m_Para.m_dTableOriginX = 20.0;
        CRuviRIDoc doc;
        auto* curve = new CCompoundCurve;
        curve->m_aVertices.Add(new CDot(1.0, 2.0, 0.0));
        curve->m_aVertices.Add(new CDot(11.0, 2.0, 0.0));
        curve->GetBoundingRect(true);
        doc.m_arrCurves.Add(curve);
        // The panels outlive the case and shifts add up, so the list is set anew each time.
        ourPanels.moves = {{5.0, 6.0}};
        D dialog(nullptr, &doc, &card);
        dialog.OnInitDialog();
        Type(dialog, c.edit, c.text);
        dialog.OnOK();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // For the origin case the points go from 1 and 11 to 11 and 21, and the G-code move from 5
        // to 15. Y stays, since only the X origin is edited.
        EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 1.0 + c.dx);
        EXPECT_DOUBLE_EQ(curve->m_aVertices[1]->m_dX, 11.0 + c.dx);
        EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dY, 2.0);
        EXPECT_DOUBLE_EQ(ourPanels.moves[0].first, 5.0 + c.dx);
        EXPECT_DOUBLE_EQ(ourPanels.moves[0].second, 6.0);
    }
}

TEST_F(SystemParameterDialog, InInchModeOnlyLengthsConvert) {
    // Set before the dialog fills its edits and before the expected values below are worked out.
    // The base TearDown sets it back to 0.
    g_iDisplayUnit = 1;
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    struct Shows {
        int edit;
        double shown;
    };
    // Travels, table size, origin and tool point are shown converted. Steps, speeds, home offset
    // and fitting error appear with the number the record holds, even in inch mode.
    const Shows shows[] = {{D::kMaxTravelEdit, MmToUnit(1000.0)},  {D::kMinTravelEdit, MmToUnit(-5.0)},
                           {D::kTableSizeXEdit, MmToUnit(2500.0)}, {D::kOriginXEdit, MmToUnit(20.0)},
                           {D::kToolPointXEdit, MmToUnit(100.0)},  {D::kPulseStepEdit, 1000.0},
                           {D::kMachiningSpeedEdit, 100.0},        {D::kHomeOffsetEdit, 1.5},
                           {D::kFittingErrorEdit, 0.05},           {D::kPunchSpeedEdit, 12.0}};
    // The expected text comes from the dialog's own formatter, so both sides round to the same
    // digits.
    for (const Shows& s : shows)
        EXPECT_EQ(Shown(dialog, s.edit), CSettingsDialog::FormatDouble(s.shown)) << s.edit;
    // Exactly one of the two member pointers is set: single for a plain field, table for a
    // per-axis one. A table is checked at entry 0, because the dialog opens on axis 0 and no other
    // is selected.
    struct Typed {
        int edit;
        double stored;
        double MachineParameters::*single;
        double (MachineParameters::*table)[kAxisCount];
    };
    // What a typed "1" has to be stored as in a length field. Backlash and fitting error are
    // expected as 1.0, unconverted.
    const double inch = UnitToMm(1.0);
    // The X travel narrowed to 1 inch takes a table of 1 inch.
    const Typed typed[] = {{D::kTableSizeXEdit, inch, &MachineParameters::m_dTableSizeX, nullptr},
                           {D::kTableSizeYEdit, inch, &MachineParameters::m_dTableSizeY, nullptr},
                           {D::kOriginYEdit, inch, &MachineParameters::m_dTableOriginY, nullptr},
                           {D::kToolPointYEdit, inch, &MachineParameters::m_dAutoDuidaoPtY, nullptr},
                           {D::kMaxTravelEdit, inch, nullptr, &MachineParameters::m_dAxisMaxTravel},
                           {D::kBacklashEdit, 1.0, nullptr, &MachineParameters::m_dAxisBackLash},
                           {D::kFittingErrorEdit, 1.0, &MachineParameters::m_dFittingError, nullptr}};
    for (const Typed& t : typed)
        Type(dialog, t.edit, "1");
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    for (const Typed& t : typed) {
        const double stored = t.single != nullptr ? card.m_Para.*t.single : (card.m_Para.*t.table)[0];
        EXPECT_DOUBLE_EQ(stored, t.stored) << t.edit;
    }
}

TEST_F(SystemParameterDialog, ANewOriginCornerTurnsAndFitsTheView) {
    struct Case {
        int stored;
        int chosen;
        int turns;
        float rotation;
    };
    // Corner 2 turns the view to 180 degrees and corner 3 to 270. Choosing the corner already
    // stored makes no turn, so rotation keeps its initial 0.
    const Case cases[] = {{0, 2, 1, 180.0f}, {2, 2, 0, 0.0f}, {0, 3, 1, 270.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        card.m_Para.m_bOriginPosition = c.stored;
        CRuviRIDoc doc;
        RecordingView view;
        doc.AddView(&view);
        D dialog(nullptr, &doc, &card);
        dialog.OnInitDialog();
        Item<QComboBox>(dialog, D::kOriginCornerCombo)->setCurrentIndex(c.chosen);
        dialog.OnOK();
        EXPECT_EQ(card.m_Para.m_bOriginPosition, c.chosen);
        EXPECT_EQ(view.turns, c.turns);
        // One fit for each turn and none without, so the expected count of turns serves here too.
        EXPECT_EQ(view.fits, c.turns);
        EXPECT_EQ(view.rotation, c.rotation);
        // The view is destroyed before the document, being declared after it, so it has to be
        // taken off the document's list first.
        doc.RemoveView(&view);
    }
}

// The encoder and home offset buttons of an axis they do not serve open no window and change
// nothing, and say why.
TEST_F(SystemParameterDialog, EncoderAndHomeOffsetButtonsOfOtherAxesSaySo) {
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    // A sub-dialog would open modally here and never return in this test.
    SelectAxis(dialog, 2);
    dialog.OnEncoderStepCal();
    SelectAxis(dialog, 0);
    dialog.OnHomeOffset();
    SelectAxis(dialog, 9);
    dialog.OnHomeOffset();
    // Back to axis 0, so that the two edits checked at the end show the values of an axis whose
    // button was refused: home offset 1.5, and encoder step 2000 + 0.
    SelectAxis(dialog, 0);
    // The messages count axes from 1: indexes 2, 0 and 9 are named 3, 1 and 10. Comparing the
    // whole list also shows that no other box appeared.
    EXPECT_EQ(boxes,
              (std::vector<std::string>{ruviri::FormatLangText(D::kTextNoEncoder, 3).GetString(),
                                        ruviri::FormatLangText(D::kTextNoHomeOffsetWindow, 1).GetString(),
                                        ruviri::FormatLangText(D::kTextNoHomeOffsetWindow, 10).GetString()}));
    EXPECT_EQ(Shown(dialog, D::kEncoderStepEdit).toStdString(), "2000");
    EXPECT_EQ(Shown(dialog, D::kHomeOffsetEdit).toStdString(), "1.5");
}

TEST_F(SystemParameterDialog, SaveWritesTheFileItsBackupAndTheCardsWorkingTables) {
    // The panels and the global start with different heads, so the 2 read from the card at the end
    // has to come from the panels.
    ourPanels.currentHead = 2;
    g_iCurrentHead = 0;
    // With the old log gone, a saved line found later can only come from this save.
    fs::remove(ruviri::LogFilePath());
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    SelectAxis(dialog, 1);
    Type(dialog, D::kPulseStepEdit, "500");
    Item<QAbstractButton>(dialog, D::kDirCheck)->setChecked(true);
    Type(dialog, D::kFittingErrorEdit, "0.2");
    dialog.OnOK();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const MachineParameters loaded = LoadedFromDisk();
    EXPECT_EQ(loaded.m_dPulseStep[1], 500.0);
    EXPECT_EQ(loaded.m_iDirFlag[1], -1);
    EXPECT_EQ(loaded.m_dFittingError, 0.2);
    // The columns without controls pass through.
    EXPECT_EQ(loaded.m_dMachiningvMax[3], 10.0);
    EXPECT_EQ(ruviri::test::ReadFileBytes(ruviri::test::ProgramFolder() / "Backup" / "VazovEduz.ini"),
              FileBytes());
    EXPECT_NE(ruviri::test::ReadFileBytes(ruviri::LogFilePath()).find(settings_test::Text(D::kTextSavedLog)),
              std::string::npos);
    // The card keeps these tables apart from m_Para, so storing the parameters is not enough: the
    // save has to refresh them as well.
    EXPECT_EQ(card.m_dAxisPulsePerMm[1], 500.0);
    EXPECT_EQ(card.m_iAxisDirSign[1], -1);
    EXPECT_EQ(card.GetCurrentHead(), 2);
    // The global outlives the test, so it is put back for the next one.
    g_iCurrentHead = 0;
}

// A Save that cannot write the file says so, naming the file, keeps the dialog open, makes no
// backup of the old file and logs nothing as saved.
TEST_F(SystemParameterDialog, ASaveThatCannotWriteTheFileIsShownAndKeepsTheDialogOpen) {
    // Puts a file on disk first, so there are bytes to compare after the failed save.
    ASSERT_TRUE(card.SaveParameters());
    const std::string before = FileBytes();
    const fs::path backup = ruviri::test::ProgramFolder() / "Backup" / "VazovEduz.ini";
    // The folder is shared by the tests, and a backup left by an earlier one would look like one
    // made here.
    fs::remove(backup);
    // Replacing all permissions with owner read takes the write permission away, which is what
    // makes the save fail.
    fs::permissions(ParameterFile(), fs::perms::owner_read, fs::perm_options::replace);
    fs::remove(ruviri::LogFilePath());
    boxes.clear();
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    Type(dialog, D::kFittingErrorEdit, "0.2");
    dialog.OnOK();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(ParameterFile()), std::string::npos) << boxes[0];
    EXPECT_EQ(FileBytes(), before);
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(ruviri::test::ReadFileBytes(ruviri::LogFilePath()).find(settings_test::Text(D::kTextSavedLog)),
              std::string::npos);
    // The next SetUp removes this file and later tests write it again, so it must not stay
    // read-only.
    fs::permissions(ParameterFile(), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(SystemParameterDialog, CancelUndoesTheImmediateWritesAndWritesNoFile) {
    ASSERT_TRUE(card.SaveParameters());
    const std::string before = FileBytes();
    // A full copy of the record, taken before the dialog can write to it, to compare with after
    // Cancel.
    const MachineParameters opened = card.m_Para;
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    // The dialog is never shown in this test, so isVisible would be false for every control.
    // isVisibleTo asks whether the control would appear if the dialog were shown.
    EXPECT_TRUE(Item<QWidget>(dialog, D::kQ9Check)->isVisibleTo(&dialog));
    Press(dialog, D::kTypeRadio1);
    EXPECT_EQ(card.m_Para.m_bisS3, 0);
    EXPECT_EQ(card.m_Para.m_bisS3_T, 0);
    EXPECT_FALSE(Item<QWidget>(dialog, D::kQ9Check)->isVisibleTo(&dialog));
    auto* edit = Item<QLineEdit>(dialog, D::kToolPointXEdit);
    // Selecting all and inserting replaces the text the way typing does and sends textEdited,
    // unlike setText.
    edit->selectAll();
    edit->insert("555");
    EXPECT_EQ(card.m_Para.m_dAutoDuidaoPtX, 555.0);
    // The same two edits now stand for the second tool point: X shows its 300, and what is typed
    // into Y goes to m_dAutoDuidaoPtY2 instead of the first point's field.
    Press(dialog, D::kToolPoint2Check);
    EXPECT_EQ(Shown(dialog, D::kToolPointXEdit).toStdString(), "300");
    auto* second = Item<QLineEdit>(dialog, D::kToolPointYEdit);
    second->selectAll();
    second->insert("-7");
    EXPECT_EQ(card.m_Para.m_dAutoDuidaoPtY2, -7.0);
    dialog.OnCancel();
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(card.m_Para.m_bisS3, opened.m_bisS3);
    EXPECT_EQ(card.m_Para.m_bisS3_T, opened.m_bisS3_T);
    EXPECT_EQ(card.m_Para.m_dAutoDuidaoPtX, opened.m_dAutoDuidaoPtX);
    EXPECT_EQ(card.m_Para.m_dAutoDuidaoPtY2, opened.m_dAutoDuidaoPtY2);
    EXPECT_EQ(card.m_Para.m_iMachineType, 4);
}

TEST_F(SystemParameterDialog, BadValuesNameTheirFieldAndChangeNothing) {
    struct Case {
        const char* name;
        int axis;
        int edit;
        const char* text;
        // Number of the text naming the field, which the message must contain; -1 means that the
        // name is not checked. 294 and 1328 also mark the two step fields, which take the longer
        // path below.
        int label;
    };
    const Case cases[] = {
        {"not a number on an axis", 3, D::kHomingSpeedEdit, "fast", 298},
        {"not a number in the table size", 0, D::kTableSizeXEdit, "1,5", -1},
        {"pulse step 0", 4, D::kPulseStepEdit, "0", 294},
        {"negative encoder step", 6, D::kEncoderStepEdit, "-2", 1328},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // A file present after the refused save would then have been written by it.
        fs::remove(ParameterFile());
        const MachineParameters opened = card.m_Para;
        D dialog(nullptr, nullptr, &card);
        dialog.OnInitDialog();
        SelectAxis(dialog, c.axis);
        Type(dialog, c.edit, c.text);
        // Away to another axis and back: the step check runs at the save over every axis.
        if (c.label == 294 || c.label == 1328) {
            // Leaving the axis with a step of 0 or -2 has to pass without a message, as the
            // assertion after it demands.
            SelectAxis(dialog, 0);
            ASSERT_TRUE(boxes.empty());
        }
        dialog.setResult(-1);
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.size(), 1u);
        if (c.label == 294 || c.label == 1328) {
            // The text set up as "%s of axis %s" with both places filled; for pulse step 0 on axis
            // index 4 that is "T294 of axis " and the name of that axis.
            EXPECT_EQ(boxes[0], settings_test::Text(c.label) + " of axis " + D::kAxisNames[c.axis]);
        } else if (c.label > 0) {
            EXPECT_NE(boxes[0].find(settings_test::Text(c.label)), std::string::npos) << boxes[0];
        }
        // In the step cases axis 0 was on show when OK ran, so finding axis 4 or 6 here proves
        // that the dialog went back to the axis with the bad value.
        EXPECT_EQ(dialog.GetSelectedAxis(), c.axis);
        EXPECT_EQ(Axes(dialog)->currentIndex(), c.axis);
        EXPECT_FALSE(fs::exists(ParameterFile()));
        EXPECT_EQ(card.m_Para.m_dPulseStep[4], opened.m_dPulseStep[4]);
        EXPECT_EQ(card.m_Para.m_dTableSizeX, opened.m_dTableSizeX);
    }
}

// While no system password is set the window says so and offers to set one; the password set there
// is in the file at once, hashed, and the notice goes.
TEST_F(SystemParameterDialog, AnEmptyPasswordIsToldAndCanBeSetFromTheWindow) {
    // With a password in the record, neither the notice nor its button may be visible.
    card.m_Para.m_strSystemPassword = HashSystemPassword("Secret");
    {
        D dialog(nullptr, nullptr, &card);
        dialog.OnInitDialog();
        dialog.show();
        EXPECT_FALSE(dialog.findChild<QLabel*>("noPasswordNotice")->isVisible());
        EXPECT_FALSE(dialog.findChild<QPushButton*>("setPasswordButton")->isVisible());
    }
    card.m_Para.m_strSystemPassword = "";
    ASSERT_TRUE(card.SaveParameters());
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    dialog.show();
    auto* notice = dialog.findChild<QLabel*>("noPasswordNotice");
    auto* set = dialog.findChild<QPushButton*>("setPasswordButton");
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text().toStdString(), settings_test::Text(D::kTextNoPassword));
    EXPECT_EQ(set->text().toStdString(), settings_test::Text(D::kTextSetPassword));
    dialog_test::SaveScreenshot(dialog, "system-parameters-no-password");
    // Arranged before the click, because the click opens the password window modally and returns
    // only after that window has closed.
    dialog_test::WhenOpen([](QDialog& change) {
        // Both edits get the same text, as the second is the repetition of the new password.
        for (int id : {CDlgModifyPassword::kNewEdit, CDlgModifyPassword::kRepeatEdit})
            change.findChild<QLineEdit*>(QString::number(id))->setText("Fresh-7");
        change.findChild<QAbstractButton*>(QString::number(IDOK))->click();
    });
    set->click();
    EXPECT_TRUE(IsHashedSystemPassword(card.m_Para.m_strSystemPassword));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_FALSE(set->isVisible());
    MachineParameters loaded;
    // Read into a new object, so the check rests on the file and not on the card's record.
    loaded.Load(ParameterFile().c_str());
    EXPECT_TRUE(SystemPasswordMatches(loaded.m_strSystemPassword, "Fresh-7"));
    // Searching the raw bytes shows that the typed password stands nowhere in the file as plain
    // text.
    EXPECT_EQ(ruviri::test::ReadFileBytes(ParameterFile()).find("Fresh-7"), std::string::npos);
    dialog.OnCancel();
    EXPECT_TRUE(IsHashedSystemPassword(card.m_Para.m_strSystemPassword)) << "cancel keeps the new password";
}

// A language text crafted as a printf format is refused for the built-in one, which names the field
// and the axis as values.
TEST_F(SystemParameterDialog, ACraftedStepTextIsNoFormat) {
    // Replaces the "%s of axis %s" text from SetUp for this test; TearDown clears the table.
    ruviri::test::ReplaceLangText(D::kTextStepNotPositive, ruviri::test::CraftedLangText());
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    SelectAxis(dialog, 4);
    Type(dialog, D::kPulseStepEdit, "0");
    // Leaves the faulty axis, so the message has to come from the check that runs over every axis
    // at the save.
    SelectAxis(dialog, 0);
    boxes.clear();
    dialog.OnOK();
    ASSERT_EQ(boxes.size(), 1u);
    // The field label still comes from the language table as "T294"; only the sentence around it
    // is the built-in one.
    EXPECT_EQ(boxes[0],
              "The " + settings_test::Text(294) + " of axis " + D::kAxisNames[4] + " must be above 0.");
}

TEST_F(SystemParameterDialog, TheIOButtonWaitsForItsWindowAndGuardsTheLimitWatch) {
    {
        D dialog(nullptr, nullptr, &card);
        dialog.OnInitDialog();
        // No window function is registered yet, so the button is disabled and its tooltip gives
        // the reason.
        EXPECT_FALSE(Item<QWidget>(dialog, D::kIOSettingButton)->isEnabled());
        EXPECT_EQ(Item<QWidget>(dialog, D::kIOSettingButton)->toolTip().toStdString(),
                  settings_test::Text(D::kTextNoIOWindow));
    }
    // Neither 0 nor 1, so it stays -1 if the function is never called, and the check for 1 fails.
    int during = -1;
    // Registered before the second dialog is made, which then opens with the button enabled. The
    // function reads the flag while the dialog counts the window as open.
    SetIOSettingWindow([&](QWidget*, CNewMotionCard*) { during = g_bIOSettingOpen; });
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    ASSERT_TRUE(Item<QWidget>(dialog, D::kIOSettingButton)->isEnabled());
    Click(dialog, D::kIOSettingButton);
    EXPECT_EQ(during, 1);
    // The flag has to fall back to 0 once the function returns.
    EXPECT_EQ(g_bIOSettingOpen.load(), 0);
}

TEST_F(SystemParameterDialog, TheHeadPositioningWindowJogsWithTheFineSpeedsWhileItIsOpen) {
    D dialog(nullptr, nullptr, &card);
    dialog.OnInitDialog();
    int during = -1;
    dialog_test::WhenOpen([&](QDialog& open) {
        during = g_bFineJog;
        // Closes the modal window again, so that the click below can return.
        open.reject();
    });
    Click(dialog, D::kHeadPositionButton);
    EXPECT_EQ(during, 1);
    // The fine speeds have to end with the window, also when it is closed by a rejection as here.
    EXPECT_EQ(g_bFineJog.load(), 0);
}

TEST_F(SystemParameterDialog, ScreenshotsInBothLanguages) {
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        // Loaded before the dialog is built, so that its captions come from this language and not
        // from the numbered texts of SetUp.
        dialog_test::LoadLanguage(language);
        D dialog(nullptr, nullptr, &card);
        dialog.OnInitDialog();
        dialog.adjustSize();
        // Compared with the table's own entry, because the texts are real ones here and not
        // "T<n>".
        EXPECT_EQ(dialog.windowTitle().toStdString(), GetLangText(D::kTextCaption).GetString());
        dialog_test::SaveScreenshot(dialog, std::string("system_parameters_") + language.name);
    }
}

}  // namespace
