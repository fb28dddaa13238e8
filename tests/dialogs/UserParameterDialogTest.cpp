// The user parameter dialog: the camera ratio, a new thickness carried into the infill depths with
// the job's select-all and recompute, continue cut and its close-file option, the filter radios,
// the heads' maximal depths after a new bin thickness, the measure button on the simulated card,
// and the round trip through the parameter file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/settings/DialogUserParameter.h"
#include "machine/parameters/CutterInfo.h"
#include "machine/parameters/GlobalFunctions.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

namespace fs = std::filesystem;
using U = CDialogUserParameter;
using settings_test::Click;
using settings_test::Item;
using settings_test::Shown;
using settings_test::Type;

// Gives each test a card with known parameters and a way to open the dialog on it. A test sets
// card.m_Para, calls Open, edits the controls and calls OnOK, then reads the parameters again. The
// commands the dialog sends out through its callback are collected in their order, and the message
// texts in boxes.
class UserParameterDialog : public settings_test::SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_dMaterialThickness = 5.0;
        p.m_dCameraSpeedRatio = 1.0;
        // Stop position 2 is the second item of the list, index 1.
        p.m_iStopLocation = 2;
        p.m_nFilterType = 1;
        p.m_iMachineType = 0;
    }
    std::unique_ptr<U> Open() {
        // The callback holds a pointer to the fixture, so the dialog must not outlive the test;
        // the tests keep it in a local variable.
        auto dialog = std::make_unique<U>(nullptr, &card, [this](unsigned id) { commands.push_back(id); });
        dialog->OnInitDialog();
        return dialog;
    }
    bool Checked(U& dialog, int id) { return Item<QAbstractButton>(dialog, id)->isChecked(); }
    // The dialogs are never shown here, and isVisible would be false for every control.
    // isVisibleTo tells whether the control would appear with its dialog.
    bool Visible(U& dialog, int id) { return Item<QWidget>(dialog, id)->isVisibleTo(&dialog); }
    std::vector<unsigned> commands;
};

// The slider counts hundredths: a stored 20.0 is cut to 15.00 and slider value 1500, and a value
// of 30 is raised to 50, a ratio of 0.5. OK then stores the cut value, not the 20.0 that was
// there.
TEST_F(UserParameterDialog, TheCameraRatioIsKeptWithinItsRange) {
    card.m_Para.m_dCameraSpeedRatio = 20.0;
    auto dialog = Open();
    EXPECT_EQ(Item<QLabel>(*dialog, U::kCameraRatioText)->text().toStdString(), "15.00");
    EXPECT_EQ(Item<QSlider>(*dialog, U::kCameraSlider)->value(), 1500);
    Item<QSlider>(*dialog, U::kCameraSlider)->setValue(30);
    EXPECT_EQ(Item<QSlider>(*dialog, U::kCameraSlider)->value(), 50);
    Item<QSlider>(*dialog, U::kCameraSlider)->setValue(1500);
    dialog->OnOK();
    EXPECT_EQ(card.m_Para.m_dCameraSpeedRatio, 15.0);
}

TEST_F(UserParameterDialog, ANewThicknessCarriesIntoTheDepthsAndRecomputesTheJob) {
    // The total depth follows the thickness because m_bAllThickness is on. The step depth follows
    // only where it equalled the old total: 5 becomes 8 along with it, while 2 stays 2.
    struct Case {
        const char* name;
        const char* typed;
        double step;
        double stepAfter;
        double totalAfter;
        bool announced;
        bool tickAfter;  // a check box ticked after typing exchanges the edits before OK
    };
    const Case cases[] = {{"step equal to total", "8", 5.0, 8.0, 8.0, true, false},
                          {"step below total", "8", 2.0, 2.0, 8.0, true, false},
                          {"unchanged", "5", 5.0, 5.0, 5.0, false, false},
                          {"typed, then a tick", "8", 5.0, 8.0, 8.0, true, true},
                          {"unchanged, then a tick", "5", 5.0, 5.0, 5.0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        commands.clear();
        MachineParameters& p = card.m_Para;
        // Set again for every case, since the OK of the case before has stored its own thickness
        // and depths.
        p.m_dMaterialThickness = 5.0;
        p.m_bAllThickness = 1;
        p.m_dStepDepth = c.step;
        p.m_dTotalDepth = 5.0;
        p.m_bAllThickness_general = 0;
        p.m_dStepDepth_general = 5.0;
        p.m_dTotalDepth_general = 5.0;
        auto dialog = Open();
        Type(*dialog, U::kThicknessEdit, c.typed);
        // The tick makes the dialog take over the edits early. OK must still compare with the
        // thickness the dialog opened with: 8 against 5 is announced, while 5 against 5 stays
        // silent.
        if (c.tickAfter)
            Click(*dialog, U::kAutoOrderCheck);
        dialog->OnOK();
        EXPECT_EQ(p.m_dStepDepth, c.stepAfter);
        EXPECT_EQ(p.m_dTotalDepth, c.totalAfter);
        // The general depths follow only with their own switch.
        EXPECT_EQ(p.m_dTotalDepth_general, 5.0);
        // With m_bAllThickness on, the total depth equals the thickness, so one expected number
        // serves for both.
        EXPECT_EQ(p.m_dMaterialThickness, c.totalAfter);
        if (c.announced) {
            EXPECT_EQ(boxes, std::vector<std::string>{settings_test::Text(U::kTextThicknessChanged)});
            // The order counts: the job has to be selected before it is recomputed.
            EXPECT_EQ(commands, (std::vector<unsigned>{U::kSelectAllCommand, U::kRecomputeCommand}));
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(commands.empty());
        }
    }
}

TEST_F(UserParameterDialog, ContinueCutBringsTheCloseFileOptionOnlyOnMachineType4) {
    int cameraCalls = 0;
    // The hook is global and refers to the local counter, so it is cleared at the end of the test
    // before the counter goes out of scope.
    SetContinueCutCameraSettings([&] { ++cameraCalls; });
    for (int type : {4, 0}) {
        SCOPED_TRACE(type);
        card.m_Para.m_iMachineType = type;
        card.m_Para.m_bCLoseFileDlg = 0;
        card.m_Para.m_bContinue2Cut = 0;
        cameraCalls = 0;
        auto dialog = Open();
        EXPECT_EQ(Item<QWidget>(*dialog, U::kContinueCutCheck)->isEnabled(), type == 4);
        EXPECT_EQ(Item<QWidget>(*dialog, U::kFeedSpeedEdit)->isEnabled(), type != 4);
        EXPECT_FALSE(Visible(*dialog, U::kFilterRadio1));
        // setChecked changes the box without a click, so the handler is called directly. That also
        // works for machine type 0, where the box is disabled and would take no click.
        Item<QAbstractButton>(*dialog, U::kContinueCutCheck)->setChecked(true);
        dialog->OnContinueCut();
        // On type 4 the handler ticks the close-file box, brings up both filter radios and calls
        // the camera hook once; on type 0 none of this happens.
        EXPECT_EQ(Checked(*dialog, U::kCloseFileCheck), type == 4);
        EXPECT_EQ(Visible(*dialog, U::kFilterRadio1), type == 4);
        EXPECT_EQ(Visible(*dialog, U::kFilterRadio2), type == 4);
        EXPECT_EQ(cameraCalls, type == 4 ? 1 : 0);
    }
    SetContinueCutCameraSettings({});
}

// With continue cut on, a click on the close-file box ends with the tick still there and the
// radios still shown. Continue cut has to be cleared first; the same click then removes both.
TEST_F(UserParameterDialog, CloseFileStaysCheckedWhileContinueCutIsOn) {
    card.m_Para.m_iMachineType = 4;
    card.m_Para.m_bContinue2Cut = 1;
    card.m_Para.m_bCLoseFileDlg = 1;
    auto dialog = Open();
    EXPECT_TRUE(Visible(*dialog, U::kFilterRadio1));
    Click(*dialog, U::kCloseFileCheck);
    EXPECT_TRUE(Checked(*dialog, U::kCloseFileCheck));
    EXPECT_TRUE(Visible(*dialog, U::kFilterRadio1));
    // Without continue cut it goes, and the filter radios with it.
    Click(*dialog, U::kContinueCutCheck);
    Click(*dialog, U::kCloseFileCheck);
    EXPECT_FALSE(Checked(*dialog, U::kCloseFileCheck));
    EXPECT_FALSE(Visible(*dialog, U::kFilterRadio1));
}

TEST_F(UserParameterDialog, TheFilterTypeCountsFromOneAndNoneStoresZero) {
    // The filter radios belong to the close-file option, so it is on for the whole test.
    card.m_Para.m_bCLoseFileDlg = 1;
    struct Case {
        int stored;
        bool firstChecked;
        bool secondChecked;
    };
    // The first radio stands for 1 and the second for 2. A stored 0 shows the first radio too, so
    // OK turns it into 1, while 1 and 2 come back unchanged.
    const Case cases[] = {{0, true, false}, {1, true, false}, {2, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        card.m_Para.m_nFilterType = c.stored;
        auto dialog = Open();
        EXPECT_EQ(Checked(*dialog, U::kFilterRadio1), c.firstChecked);
        EXPECT_EQ(Checked(*dialog, U::kFilterRadio2), c.secondChecked);
        dialog->OnOK();
        EXPECT_EQ(card.m_Para.m_nFilterType, c.stored == 0 ? 1 : c.stored);
    }
    auto dialog = Open();
    // No radio checked.
    QButtonGroup* group = Item<QAbstractButton>(*dialog, U::kFilterRadio1)->group();
    // An exclusive group does not let its checked radio be cleared, so exclusivity is lifted for
    // the loop. With no radio checked, OK stores 0.
    group->setExclusive(false);
    for (QAbstractButton* radio : group->buttons())
        radio->setChecked(false);
    group->setExclusive(true);
    dialog->OnOK();
    EXPECT_EQ(card.m_Para.m_nFilterType, 0);
}

// The stop position shows the stored choice among its four items: 0 parks where 1 does, so it
// shows the first; OK keeps the same corner.
TEST_F(UserParameterDialog, TheStopPositionShowsTheStoredItem) {
    struct Case {
        int stored;
        int shown;
        int kept;
    };
    // The list index is the stored number less one, and OK adds the one again: 4 shows index 3 and
    // is kept as 4. A stored 0 would give -1, so it shows index 0 and is kept as 1.
    const Case cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 1, 2}, {4, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        card.m_Para.m_iStopLocation = c.stored;
        auto dialog = Open();
        auto* combo = Item<QComboBox>(*dialog, U::kStopCombo);
        EXPECT_EQ(combo->count(), 4);
        EXPECT_EQ(combo->currentIndex(), c.shown);
        EXPECT_FALSE(combo->currentText().isEmpty());
        dialog->OnOK();
        EXPECT_EQ(card.m_Para.m_iStopLocation, c.kept);
    }
}

TEST_F(UserParameterDialog, ANewBinThicknessRecomputesEachHeadsMaximalDepth) {
    MachineParameters& p = card.m_Para;
    // The lists are emptied first, so that indexes 0 and 1 below mean the two cutters added here.
    for (auto& list : card.m_arrCutterInfo)
        list.RemoveAll();
    CutterInfo tall;
    tall.m_dToolHeight = 4.0;
    CutterInfo shortOne;
    shortOne.m_dToolHeight = 1.0;
    card.m_arrCutterInfo[0].Add(tall);
    card.m_arrCutterInfo[0].Add(shortOne);
    p.m_MaximalCutterDepth_base[0] = 20.0;
    p.m_iCurrentTool[0] = 0;
    // Head 0 uses the short cutter at index 1 and head 1 the tall one at index 0 of the same list,
    // so the two heads must come to different depths.
    p.m_iCurrentToolIndex[0] = 1;
    p.m_iCurrentTool[1] = 0;
    p.m_iCurrentToolIndex[1] = 0;
    p.m_iCurrentTool[2] = -1;  // no cutter: keeps its depth
    p.m_iCurrentTool[3] = 0;
    p.m_iCurrentToolIndex[3] = 5;  // not in the list: keeps its depth
    // 9.0 marks a depth that was not recomputed.
    for (double& depth : p.m_MaximalCutterDepthX)
        depth = 9.0;
    p.m_MaximalCutterDepthX_X[0] = 9.0;
    auto dialog = Open();
    Type(*dialog, U::kBinThicknessEdit, "2");
    dialog->OnOK();
    EXPECT_EQ(p.m_dbinThickness, 2.0);
    // The depth is the base less the cutter's height and the bin thickness: 20 - 1 - 2 = 17 for
    // head 0 and 20 - 4 - 2 = 14 for head 1.
    EXPECT_EQ(p.m_MaximalCutterDepthX[0], 20.0 - 1.0 - 2.0);
    EXPECT_EQ(p.m_MaximalCutterDepthX[1], 20.0 - 4.0 - 2.0);
    EXPECT_EQ(p.m_MaximalCutterDepthX[2], 9.0);
    EXPECT_EQ(p.m_MaximalCutterDepthX[3], 9.0);
    EXPECT_EQ(p.m_MaximalCutterDepthX_X[0], 17.0);
}

TEST_F(UserParameterDialog, EditedValuesSurviveASaveAndABadValueChangesNothing) {
    // Inch display, so that a typed length has to be converted before it is stored.
    g_iDisplayUnit = 1;
    {
        auto dialog = Open();
        EXPECT_EQ(Item<QComboBox>(*dialog, U::kStopCombo)->currentIndex(), 1);
        Type(*dialog, 1074, "1");
        Item<QComboBox>(*dialog, U::kStopCombo)->setCurrentIndex(3);
        // A value that is not a length is stored as typed, whatever the display unit: 3.5 stays
        // 3.5.
        Type(*dialog, 1263, "3.5");  // not a length
        dialog->OnOK();
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    ASSERT_TRUE(card.SaveParameters());
    MachineParameters loaded = LoadedFromDisk();
    EXPECT_EQ(card.m_Para.m_dAvoidOvercutDis, UnitToMm(1.0));
    // The parameter in memory equals the conversion exactly; the value read from the file is
    // compared with a tolerance.
    EXPECT_NEAR(loaded.m_dAvoidOvercutDis, UnitToMm(1.0), 1e-6);
    EXPECT_EQ(loaded.m_iStopLocation, 4);
    EXPECT_EQ(loaded.m_dPublicAcc, 3.5);

    boxes.clear();
    const MachineParameters before = card.m_Para;
    auto dialog = Open();
    // One bad field refuses the whole dialog. The valid thickness of 9 typed beside it is not
    // stored either, one message appears, and neither of the job's commands is sent.
    Type(*dialog, 1075, "wide");
    Type(*dialog, U::kThicknessEdit, "9");
    dialog->setResult(-1);
    dialog->OnOK();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(settings_test::Text(272)), std::string::npos) << boxes[0];
    EXPECT_EQ(card.m_Para.m_dMaterialThickness, before.m_dMaterialThickness);
    EXPECT_EQ(card.m_Para.m_dLocationPtRadius, before.m_dLocationPtRadius);
    EXPECT_TRUE(commands.empty());
}

TEST_F(UserParameterDialog, ScreenshotsInBothLanguages) {
    // Brings the filter radios into the picture.
    card.m_Para.m_bCLoseFileDlg = 1;
    card.m_Para.m_bAutoOrderFunction = 1;
    for (const auto& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        dialog_test::LoadLanguage(language);
        U dialog(nullptr, &card);
        dialog.OnInitDialog();
        dialog.adjustSize();
        EXPECT_EQ(dialog.windowTitle().toStdString(), GetLangText(U::kTextCaption).GetString());
        dialog_test::SaveScreenshot(dialog, std::string("user_parameters_") + language.name);
    }
}

// The measure button on the simulated machine: a 3 mm sheet whose edge lies between the two
// readings of the distance sensor.
class UserParameterMeasure : public card_test::MotionFixture {};

TEST_F(UserParameterMeasure, TheMeasuredThicknessIsShownAndWritten) {
    g_LangTable.SetTexts(card_test::NumberedTexts(3000));
    g_iDisplayUnit = 0;
    const fs::path file(card.GetParameterFilePath().GetString());
    fs::create_directories(file.parent_path());
    // The file is removed first, so what is loaded at the end must have been written by the
    // measure button; OK is never called.
    fs::remove(file);
    card.m_Para.m_iHeightPort = 1;
    // At 1000 pulses per mm the head stands at 500 mm on both axes. The sheet spans X 400 to 600
    // and begins at Y 501, just beside the head, so one reading can meet the bare table and the
    // other the sheet.
    sim.SetPhysicalPosition(1, 500000.0);
    sim.SetPhysicalPosition(2, 500000.0);
    ruviri::gts::DistanceSensor sensor;
    sensor.channel = 1;
    sensor.pulsesPerMmX = sensor.pulsesPerMmY = 1000.0;
    sim.SetDistanceSensor(sensor);
    sim.AddMaterial({400.0, 501.0, 600.0, 700.0, 3.0});
    // Differs from the sheet's 3 mm, so a 3 can come only from the measurement.
    card.m_Para.m_dMaterialThickness = 1.0;
    // Both axes have to count as homed, or the button refuses to measure.
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;
    U dialog(nullptr, &card);
    dialog.OnInitDialog();
    Type(dialog, 1074, "77");
    Click(dialog, U::kMeasureButton);
    EXPECT_EQ(Shown(dialog, U::kThicknessEdit).toStdString(), "3");
    // The controls show the members again: the edit made since opening is gone.
    EXPECT_NE(Shown(dialog, 1074).toStdString(), "77");
    MachineParameters saved;
    saved.Load(card.GetParameterFilePath());
    EXPECT_DOUBLE_EQ(saved.m_dMaterialThickness, 3.0);
    fs::remove(file);
}

// On a machine that was never homed (X or Y) the measurement is refused as the runs are: the head
// does not move, nothing is stored or written, and "done" is not said.
TEST_F(UserParameterMeasure, AMeasurementBeforeHomingIsRefusedAndStoresNothing) {
    g_LangTable.SetTexts(card_test::NumberedTexts(3000));
    g_iDisplayUnit = 0;
    const fs::path file(card.GetParameterFilePath().GetString());
    fs::create_directories(file.parent_path());
    fs::remove(file);
    card.m_Para.m_iHeightPort = 1;
    sim.SetPhysicalPosition(1, 500000.0);
    sim.SetPhysicalPosition(2, 500000.0);
    card.m_Para.m_dMaterialThickness = 1.0;
    // The pairs cover every state in which X, Y or both are not homed; one homed axis is not
    // enough.
    for (const auto& homed : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        SCOPED_TRACE(std::to_string(homed.first) + std::to_string(homed.second));
        boxes.clear();
        card.m_bAxisHomed[0] = homed.first;
        card.m_bAxisHomed[1] = homed.second;
        U dialog(nullptr, &card);
        dialog.OnInitDialog();
        // The typed 2 differs from the stored 1. After the refusal the edit still shows 2 and the
        // parameter is still 1, so the controls were not loaded again and nothing was taken over.
        Type(dialog, U::kThicknessEdit, "2");
        Click(dialog, U::kMeasureButton);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "T418");
        EXPECT_EQ(Shown(dialog, U::kThicknessEdit).toStdString(), "2");
        EXPECT_DOUBLE_EQ(card.m_Para.m_dMaterialThickness, 1.0);
        EXPECT_FALSE(fs::exists(file));
        EXPECT_DOUBLE_EQ(sim.PhysicalPosition(1), 500000.0);
        EXPECT_DOUBLE_EQ(sim.PhysicalPosition(2), 500000.0);
    }
}

}  // namespace
