// The settings dialogs that move the machine, on the simulated card in virtual time: pulse step,
// depth compensation, test shape, mechanics and large-machine ports, tool setting, head
// positioning, A-axis home offset and the test cuts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/Dlg4Test.h"
#include "dialogs/settings/DlgAHomeOffsetSetting.h"
#include "dialogs/settings/DlgBarcodeSetting.h"
#include "dialogs/settings/DlgDuiDaoWindow.h"
#include "dialogs/settings/DlgExternalCalidShapeSetting.h"
#include "dialogs/settings/DlgLargeCutMachineSetting.h"
#include "dialogs/settings/DlgLargeMachineSetting.h"
#include "dialogs/settings/DlgMachineMechanicsSetting.h"
#include "dialogs/settings/DlgMoveHead4Duidao.h"
#include "dialogs/settings/DlgPulseStepCal.h"
#include "dialogs/settings/DlgRealDepthCompensate.h"
#include "dialogs/settings/DlgRollerMaterialPara.h"
#include "machine/card/RunFlags.h"
#include "machine/measure/HeightMap.h"
#include "platform/win/TimeSource.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

namespace fs = std::filesystem;
using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::GtsCall;
using settings_test::Choose;
using settings_test::Click;
using settings_test::Item;
using settings_test::Shown;
using settings_test::Type;

// The tests call the dialogs' handlers directly and judge them by three traces: the position of
// the simulated profiles, the calls in the card's journal, and the message boxes collected in
// boxes. Workers started by a handler run beside the test, so Settle or JoinWorkers has to come
// before a check on where a motion ended.
class MachineDialogs : public MotionFixture {
protected:
    // The order matters: the base sets up first, then the parameter file of an earlier test is
    // removed and the axes are marked as homed. The journal is cleared last so that a test sees
    // just its own calls.
    void SetUp() override {
        MotionFixture::SetUp();
        // The numbered texts have to reach at least the highest number a test compares, such as
        // 9264. A test that needs a higher one replaces the table itself.
        g_LangTable.SetTexts(card_test::NumberedTexts(9300));
        g_iDisplayUnit = 0;
        // The earlier services are kept because panels is a member of this fixture and must not
        // stay registered after it is gone.
        previousPanels = SetPanelServices(&panels);
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        fs::remove(card.GetParameterFilePath().GetString());
        for (int axis = 0; axis < kAxisCount; ++axis)
            card.m_bAxisHomed[axis] = 1;
        g_bLiftAxisKeyJog = 0;
        sim.ClearJournal();
    }
    // Workers are joined first, since they still use the card. The services are put back before
    // the fixture, and panels with it, is destroyed.
    void TearDown() override {
        card.JoinWorkers();
        SetPanelServices(previousPanels);
        g_bLiftAxisKeyJog = 0;
        MotionFixture::TearDown();
    }
    // Waits until the card's command worker has ended, then joins every worker.
    void Settle() {
        // The wait is bounded at 2000 rounds of 10 ms, 20 s of the test's time, so a worker that
        // stays busy is reported as a failure.
        for (int round = 0; round < 2000 && card.m_bBusy != 0; ++round)
            Sleep(10);
        EXPECT_EQ(card.m_bBusy, 0) << "the worker did not end";
        card.JoinWorkers();
    }
    double AxisMm(int axis) { return card.GetAxisPos(axis); }
    // Axis numbers count from 1 but m_dPulseStep counts from 0, while m_nAxisProfile is indexed by
    // the axis number itself. For axis 3 the pulses of its profile are divided by m_dPulseStep[2].
    // The axis must have a profile.
    double ProfileMm(int axis) const {
        return sim.ProfilePosition(card.m_nAxisProfile[axis]) / card.m_Para.m_dPulseStep[axis - 1];
    }
    std::string FileBytes() { return ruviri::test::ReadFileBytes(card.GetParameterFilePath().GetString()); }
    // Loads into a fresh object, so a comparison shows what the file holds and not what
    // card.m_Para still has in memory.
    MachineParameters Reloaded() {
        MachineParameters fresh;
        fresh.Load(card.GetParameterFilePath());
        return fresh;
    }
    // Compares the whole text of a box. The list grows during a test, so a test that repeats a
    // step clears boxes first where an older message could match.
    bool Shows(const std::string& text) const {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const card_test::Box& b) { return b.text == text; });
    }
    // A key press as the dialog's key filter sees it from any of its controls.
    template <class Dialog>
    static void Press(Dialog& dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The filter is called without the event queue, so neither a shown window nor the focus is
        // needed. Its result is dropped.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        dialog.PreTranslateKey(&event);
    }

    settings_test::RecordingPanels panels;
    CPanelServices* previousPanels = nullptr;
};

// --- Pulse step, depth compensation, test shape ---------------------------------------------------

TEST_F(MachineDialogs, PulseStepInRatioAndEncoderMode) {
    {
        // Ratio mode corrects a given step by typed 500 over typed 498: 100 * 500 / 498 is about
        // 100.4016.
        CDlgPulseStepCal dialog(CDlgPulseStepCal::kRatioMode, nullptr, &card);
        dialog.SetPulseStep(100.0);
        dialog.OnInitDialog();
        // isVisibleTo asks whether the control would appear if the dialog were shown, so it works
        // although the dialog stays hidden here.
        EXPECT_FALSE(Item<QWidget>(dialog, 1682)->isVisibleTo(&dialog));
        Type(dialog, 1383, "498");
        Type(dialog, 1384, "500");
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_NEAR(dialog.GetPulseStep(), 100.0 * 500.0 / 498.0, 1e-9);
    }
    {
        // 2000 counts over 10 mm of axis 2.
        const double pulsesPerMm = card.m_Para.m_dPulseStep[1];
        // A move of 10 mm sends 10 * pulsesPerMm pulses. With this ratio the encoder counts 2000
        // over the same distance, whatever step the axis has.
        sim.SetEncoderRatio(card.m_nAxisProfile[2], 2000.0 / (10.0 * pulsesPerMm));
        CDlgPulseStepCal dialog(CDlgPulseStepCal::kEncoderMode, nullptr, &card);
        // The index counts from 0, so 1 means axis 2, which is the number the title shows and the
        // profile that moves.
        dialog.SetAxisIndex(1);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(ruviri::FormatLangText(8619, 2).GetString()));
        Type(dialog, 1383, "10");
        // The move fills edit 1384 with the counted pulses. OnOK then divides by the typed
        // distance: 2000 / 10 = 200.
        dialog.OnGo();
        EXPECT_NEAR(ProfileMm(2), 10.0, 1e-6);
        EXPECT_NEAR(Shown(dialog, 1384).toDouble(), 2000.0, 1e-6);
        dialog.OnOK();
        EXPECT_NEAR(dialog.GetPulseStep(), 200.0, 1e-6);
    }
    {
        CDlgPulseStepCal dialog(CDlgPulseStepCal::kRatioMode, nullptr, &card);
        // No step is set on this dialog, so it keeps 0.0. The typed 0 is refused, as the ratio
        // would divide by it.
        dialog.OnInitDialog();
        Type(dialog, 1383, "0");
        Type(dialog, 1384, "500");
        dialog.OnOK();
        EXPECT_TRUE(Shows(GetLangText(8623).GetString()));
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetPulseStep(), 0.0);
    }
}

TEST_F(MachineDialogs, DepthCompensationMovesTheDepthAxisOnlyDuringARun) {
    const short profile = 9;
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "during a run" : "without a run");
        sim.ClearJournal();
        boxes.clear();
        // A handle that is not 0 is what counts as a run for the dialog. No thread stands behind
        // it in this test.
        card.m_hCuttingThread = running ? 1 : 0;
        CDlgRealDepthCompensate dialog(nullptr, &card);
        dialog.OnInitDialog();
        Type(dialog, 1383, "0.2");
        // The answer has to be queued before OnOK, which shows the question and reads the reply
        // within the same call.
        answers = {IDYES};
        dialog.OnOK();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "确定要修改深度？");
        // The edit goes back to 0 after the change was applied, so another OK does not add the
        // same 0.2 again.
        EXPECT_EQ(Shown(dialog, 1383), "0");
        EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays open";
        // The depth profile of head 1 is sent 0.2 mm beyond where it stands.
        const auto targets = Calls(GtsCall::SetPos);
        if (running) {
            // Two targets are set during a run. The second is checked: 0.2 mm times the pulses per
            // mm and the direction sign of the axis, rounded to whole pulses.
            ASSERT_EQ(targets.size(), 2u);
            EXPECT_EQ(targets[1][0], profile);
            EXPECT_EQ(targets[1][1], std::round(0.2 * card.m_dAxisPulsePerMm[3] * card.m_iAxisDirSign[3]));
        } else {
            EXPECT_TRUE(targets.empty()) << "nothing moves without a run";
        }
        // No: nothing happens and the value stays.
        Type(dialog, 1383, "0.3");
        answers = {IDNO};
        dialog.OnOK();
        EXPECT_EQ(Shown(dialog, 1383), "0.3");
    }
    // The last pass leaves the handle at 1, so it is cleared before the fixture is taken down.
    card.m_hCuttingThread = 0;
}

TEST_F(MachineDialogs, TestShapeCutsTheSizeToWholeSpacingsAndRefusesNoSpacing) {
    card.SaveParameters();
    const std::string saved = FileBytes();
    {
        CDlgExternalCalidShapeSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        // The size is cut to whole multiples of the spacing, which has no meaning for a spacing of
        // 0, so this input is refused and the dialog stays open.
        Type(dialog, 1831, "0");
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().text.find(Text(9264)), std::string::npos);
        EXPECT_NE(boxes.back().text.find(Text(1216)), std::string::npos) << "names the spacing field";
        EXPECT_EQ(card.m_Para.m_dExternalCalidRadius, 0.0);
    }
    {
        CDlgExternalCalidShapeSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        dialog.reject();
        EXPECT_EQ(FileBytes(), saved);
    }
    CDlgExternalCalidShapeSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    // With a spacing of 15 a width of 100 holds six whole steps (100 / 15 = 6.67), so 90 is
    // stored. The height 45 is exactly three steps and stays.
    Type(dialog, 1831, "15");
    Type(dialog, 1806, "100");
    Type(dialog, 1807, "45");
    Type(dialog, 1808, "3");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dCamera_size_x, 90.0);
    EXPECT_DOUBLE_EQ(card.m_Para.m_dCamera_size_y, 45.0);
    // This dialog changes the parameters in memory. The new values reach the disk with the
    // SaveParameters call that follows.
    EXPECT_EQ(FileBytes(), saved) << "OK does not write the file";
    card.SaveParameters();
    const MachineParameters fresh = Reloaded();
    EXPECT_DOUBLE_EQ(fresh.m_dExternalCalidRadius, 15.0);
    EXPECT_DOUBLE_EQ(fresh.m_dCamera_size_x, 90.0);
    EXPECT_DOUBLE_EQ(fresh.m_dCamera_size_x_offset, 3.0);
}

TEST_F(MachineDialogs, TestShapeCornersTakeTheHeadPosition) {
    // The first corner is taken at (20, 10) and the second after a further move of (100, 50). The
    // dialog shows the difference of the two as the size and the first corner as the offset.
    card.MoveAxis1By(20.0);
    card.MoveAxis2By(10.0);
    CDlgExternalCalidShapeSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    dialog.OnLowerLeft();
    card.MoveAxis1By(100.0);
    card.MoveAxis2By(50.0);
    dialog.OnUpperRight();
    EXPECT_DOUBLE_EQ(Shown(dialog, 1806).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(Shown(dialog, 1807).toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(Shown(dialog, 1808).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(Shown(dialog, 1809).toDouble(), 10.0);
}

TEST_F(MachineDialogs, CameraCalibrationReachesTheTestPatternSettings) {
    // What the camera calibration's test pattern hook runs (the application fills the hook with it).
    dialog_test::WhenOpen([](QDialog& open) {
        Type(open, 1831, "10");
        Click(open, IDOK);
    });
    EXPECT_TRUE(RunTestPatternSettings(nullptr, &card));
    EXPECT_DOUBLE_EQ(card.m_Para.m_dExternalCalidRadius, 10.0);
    // The second round types another value and cancels, so the radius stays at the 10 from the
    // first round and the function returns false.
    dialog_test::WhenOpen([](QDialog& open) {
        Type(open, 1831, "20");
        Click(open, IDCANCEL);
    });
    EXPECT_FALSE(RunTestPatternSettings(nullptr, &card));
    EXPECT_DOUBLE_EQ(card.m_Para.m_dExternalCalidRadius, 10.0);
}

// The windows that work on the card open nothing without one: a log line says why, and nothing
// crashes.
TEST_F(MachineDialogs, WindowsThatWorkOnTheCardRefuseToOpenWithoutOne) {
    // The functions report a refusal in different ways, two with false and one with IDCANCEL. Each
    // entry turns its own into true for "refused".
    struct Case {
        const char* name;
        std::function<bool()> refused;
    };
    const Case cases[] = {
        {"test pattern settings", [] { return !RunTestPatternSettings(nullptr, nullptr); }},
        {"tool setting window", [] { return RunToolSettingWindow(0, 0, nullptr, nullptr) == IDCANCEL; }},
        {"barcode settings", [] { return !RunBarcodeSettings(nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed for each case, so the count of one further down belongs to this call
        // alone.
        fs::remove(ruviri::LogFilePath());
        bool opened = false;
        // If a window did open, its modal loop would run this timer, which closes it. The test
        // then fails on the flag and does not hang.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* window = QApplication::activeModalWidget()) {
                opened = true;
                window->close();
            }
        });
        EXPECT_TRUE(c.refused());
        // With nothing opened no loop has run the timer yet. It has to fire here, while the
        // variable it refers to still exists.
        QCoreApplication::processEvents();
        EXPECT_FALSE(opened);
        EXPECT_EQ(LogCount("not opened: no card"), 1);
        EXPECT_EQ(g_bLiftAxisKeyJog, 0);
    }
}

// --- Mechanics, large-machine ports, roller material ----------------------------------------------

TEST_F(MachineDialogs, MechanicsValuesReachTheFileAndCancelLeavesItAlone) {
    card.SaveParameters();
    const std::string saved = FileBytes();
    {
        CDlgMachineMechanicsSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        Type(dialog, 1393, "99");
        dialog.reject();
        EXPECT_EQ(FileBytes(), saved);
    }
    // The order of these ids matches the order of the values array below. Edit number i gets 1.5 +
    // i, so 1393 gets 1.5 and 1409 gets 9.5, and a mix-up of two fields would show.
    const int edits[] = {1393, 1383, 1384, 1386, 1387, 1389, 1390, 1404, 1409};
    CDlgMachineMechanicsSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    for (int i = 0; i < 9; ++i)
        Type(dialog, edits[i], QString::number(1.5 + i));
    for (int id : {1183, 1184, 1185})
        Item<QAbstractButton>(dialog, id)->setChecked(true);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The file is read straight after OK with no SaveParameters between, so this dialog writes the
    // file itself, unlike the test shape dialog.
    const MachineParameters fresh = Reloaded();
    const double values[] = {fresh.m_dMaxLen4DecArc, fresh.m_dR14Acc,      fresh.m_dA114Acc,
                             fresh.m_dR24Acc,        fresh.m_dA124Acc,     fresh.m_dR34Acc,
                             fresh.m_dA134Acc,       fresh.m_dRefR4DecArc, fresh.m_dMinAcc4DecArc};
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(values[i], 1.5 + i) << "edit " << edits[i];
    EXPECT_EQ(fresh.m_bAjustArcVel, 1);
    EXPECT_EQ(fresh.m_bAjustArcAcc, 1);
    EXPECT_EQ(fresh.m_bDisplyPrfVel, 1);
}

TEST_F(MachineDialogs, LargeMachinePortsRoundTripAndGoMovesTheStoredGap) {
    MachineParameters& p = card.m_Para;
    p.m_combox_XHome_Port = 0;
    p.m_combox_ASwitch_port = 6;
    p.m_dGap4XAxis = 12.5;
    p.m_bIsGearMachine = 1;
    // The gear setting has an effect on which profiles the axes use, so the map is built again
    // after it was changed and the axes are enabled after that.
    card.BuildProfileMap();
    card.EnableAxes(1);
    card.SaveParameters();
    const std::string saved = FileBytes();
    {
        CDlgLargeMachineSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        Choose(dialog, 1583, 16);
        dialog.reject();
        EXPECT_EQ(p.m_combox_XHome_Port, 0);
        EXPECT_EQ(FileBytes(), saved);
    }
    CDlgLargeMachineSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    // Port 0 is shown as "none", and other ports appear under their own number.
    EXPECT_EQ(Item<QComboBox>(dialog, 1583)->currentText(), "none");
    EXPECT_EQ(Item<QComboBox>(dialog, 1586)->currentText(), "6");
    // The edited gap of 40 stays in the control until OK. The move below therefore uses the stored
    // 12.5, and 40 is stored at the end.
    Type(dialog, 1383, "40");
    sim.ClearJournal();
    const double before = ProfileMm(1);
    dialog.OnGo();
    EXPECT_NEAR(ProfileMm(1) - before, 12.5, 1e-6) << "the stored gap, not the edited one";
    // The drive switch output on before the move and off after it.
    std::vector<long> words = GeneralOutputWords();
    ASSERT_GE(words.size(), 2u);
    // Port 6 is bit 5 of the output word, 1 << 5 = 32. The outputs are active low, so a 0 in that
    // bit means on.
    const long bit = 1L << (6 - 1);
    EXPECT_EQ(words.front() & bit, 0) << "switched on (active low)";
    EXPECT_NE(words.back() & bit, 0) << "switched off again";
    Choose(dialog, 1583, 16);
    dialog.OnOK();
    EXPECT_EQ(p.m_combox_XHome_Port, 16);
    EXPECT_DOUBLE_EQ(p.m_dGap4XAxis, 40.0);
    card.SaveParameters();
    const MachineParameters fresh = Reloaded();
    EXPECT_EQ(fresh.m_combox_XHome_Port, 16);
    EXPECT_EQ(fresh.m_combox_ASwitch_port, 6);
    EXPECT_DOUBLE_EQ(fresh.m_dGap4XAxis, 40.0);
}

TEST_F(MachineDialogs, LargeCutMachineAndRollerMaterialKeepTheirValues) {
    MachineParameters& p = card.m_Para;
    // Shown again through list 1588 when the dialog opens, where the text of the entry is the port
    // number.
    p.m_iPort4CutterOneVac = 3;
    {
        CDlgLargeCutMachineSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        EXPECT_EQ(Item<QComboBox>(dialog, 1588)->currentText(), "3");
        Choose(dialog, 2170, 16);
        Type(dialog, 1384, "250");
        Type(dialog, 1386, "7.5");
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    card.SaveParameters();
    const MachineParameters fresh = Reloaded();
    EXPECT_EQ(fresh.m_iPortChech2CutterUp, 16);
    EXPECT_EQ(fresh.m_iCutterTwoDelayTime, 250);
    EXPECT_DOUBLE_EQ(fresh.m_dMinimalVel4Large, 7.5);

    // This dialog works without a card. Its values are public members that are set before
    // OnInitDialog, which shows them, and read again after OnOK.
    CDlgRollerMaterialPara roller;
    roller.m_dRollerWidth = 30.0;
    roller.m_iCheckPort = 0;
    roller.OnInitDialog();
    EXPECT_EQ(Shown(roller, 1383), "30");
    EXPECT_EQ(Item<QComboBox>(roller, 1582)->currentText(), "none");
    Choose(roller, 1582, 16);
    roller.OnOK();
    EXPECT_EQ(roller.m_iCheckPort, 16);
}

// Both large-machine windows move X by the stored gap; they differ in whether "go" takes the
// controls first (a gap that is not a number is then reported) and in which drive of a gear
// machine it switches on. Switching a drive on keeps its axis's position; switching drive 2 off
// gives that position back to axis 2.
TEST_F(MachineDialogs, LargeMachineGoSwitchesTheDrivesOfItsWindow) {
    // readsControls tells whether a gap that is not a number must cause a message, and
    // switchedOnAxis names the axis whose drive must be the first one stopped.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CLargeMachinePortDialog>()> open;
        bool readsControls;
        int switchedOnAxis;
    };
    const Case cases[] = {
        {"large machine", [this] { return std::make_unique<CDlgLargeMachineSetting>(nullptr, &card); }, true,
         2},
        {"large cutting machine",
         [this] { return std::make_unique<CDlgLargeCutMachineSetting>(nullptr, &card); }, false, 1},
    };
    MachineParameters& p = card.m_Para;
    p.m_combox_ASwitch_port = 6;
    p.m_dGap4XAxis = 12.5;
    p.m_bIsGearMachine = 1;
    card.BuildProfileMap();
    card.EnableAxes(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CLargeMachinePortDialog> dialog = c.open();
        dialog->OnInitDialog();
        // The text "abc" makes the difference visible: the window that reads its controls reports
        // it, the other does not look at it, and both still move by the stored 12.5.
        Type(*dialog, 1383, "abc");
        boxes.clear();
        sim.ClearJournal();
        // Read anew in each case, because the second one starts where the first left the axis.
        const double before = ProfileMm(1);
        dialog->OnGo();
        EXPECT_NEAR(ProfileMm(1) - before, 12.5, 1e-6) << "the stored gap";
        EXPECT_EQ(!boxes.empty(), c.readsControls);
        const std::vector<std::vector<double>> stops = Calls(GtsCall::Stop);
        ASSERT_GE(stops.size(), 2u);
        // The stop call takes a mask with one bit for each profile, so profile n is 1 << (n - 1)
        // and profile 2 gives the value 2. The first stop in the journal belongs to the drive
        // being switched on.
        EXPECT_EQ(stops.front()[0], 1 << (card.m_nAxisProfile[c.switchedOnAxis] - 1))
            << "the drive switched on";
        const std::vector<std::vector<double>> restored = Calls(GtsCall::SetPrfPos);
        ASSERT_FALSE(restored.empty());
        EXPECT_EQ(restored.back()[0], card.m_nAxisProfile[2]) << "drive 2 switched off";
        // The dialog is closed before the next case opens its own on the same card.
        dialog->reject();
    }
}

// --- A-axis home offset --------------------------------------------------------------------------

TEST_F(MachineDialogs, AHomeOffsetFoldsTheAngleAndHomesOnlyWhenTurned) {
    struct Case {
        double oldOffset;
        double position;
        double stored;
    };
    // The turned angle is added to the old offset and brought back into one turn. 170 + 20 = 190
    // becomes 190 - 360 = -170, and -170 - 20 = -190 becomes 170. Exactly 180 is kept as 180. The
    // last case does not turn the axis, so 35 stays and no homing follows.
    const Case cases[] = {
        {170.0, 20.0, -170.0}, {-170.0, -20.0, 170.0}, {170.0, 10.0, 180.0}, {35.0, 0.0, 35.0}};
    // The simulated switch lies between 5000 and 6000 on axis 4, so homing has something to find,
    // and the axis starts outside it at 0.
    sim.SetHomeSwitch(4, 5000.0, 6000.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        card.m_Para.m_dHomeOffset[3] = c.oldOffset;
        card.m_bAxisHomed[3] = 1;
        sim.SetPhysicalPosition(4, 0.0);
        // The axis position is set to 0 for each case, so the position moved to below is also the
        // angle turned while the dialog is open.
        card.ZeroAxisPos(4);
        CDlgAHomeOffsetSetting dialog(nullptr, &card);
        dialog.SetMode(4);
        dialog.OnInitDialog();
        card.MoveAxisTo(1, 4, c.position);
        // OK homes again only when the axis was turned: the flag tells.
        card.m_bAxisHomed[3] = 0;
        dialog.OnOK();
        EXPECT_DOUBLE_EQ(card.m_Para.m_dHomeOffset[3], c.stored);
        // The flag was cleared just before OK, so it can be 1 here only if the axis was homed
        // again.
        EXPECT_EQ(card.m_bAxisHomed[3], c.position != 0.0 ? 1 : 0);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(MachineDialogs, AHomeOffsetHeldArrowStartsOneJogAndItsReleaseStopsIt) {
    CDlgAHomeOffsetSetting dialog(nullptr, &card);
    dialog.SetMode(4);
    dialog.OnInitDialog();
    const double start = ProfileMm(4);
    // The temporary event lives until the end of the whole expression, so the pointer stays valid
    // during the call.
    EXPECT_TRUE(dialog.PreTranslateKey(
        std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier).get()));
    EXPECT_TRUE(dialog.KeyJogRunning());
    for (int i = 0; i < 5; ++i) {
        // The last argument marks the event as an automatic repeat, as a held key produces them.
        // Without it these would count as new presses.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        dialog.PreTranslateKey(&repeat);
        Sleep(20);
    }
    // Finished workers stay in the list until they are joined, so this count must be taken before
    // Settle.
    EXPECT_EQ(card.m_workers.size(), 1u) << "repeats start no second jog";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    dialog.PreTranslateKey(&release);
    EXPECT_FALSE(dialog.KeyJogRunning());
    Settle();
    for (int i = 0; i < 50; ++i)
        Sleep(10);  // the stop's deceleration
    const double stopped = ProfileMm(4);
    EXPECT_GT(stopped, start) << "the jog moved";
    // The upper bound tells a jog that was stopped from one that ran on towards a far target.
    EXPECT_LT(stopped, start + 10000.0) << "and the release stopped it";
    for (int i = 0; i < 20; ++i)
        Sleep(10);
    // Two readings 200 ms apart that are exactly equal mean the axis stands. A single reading
    // could not tell.
    EXPECT_DOUBLE_EQ(ProfileMm(4), stopped);

    // Losing the focus during a jog stops it as well.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    // The press with Shift also records the state of that key in the card, and the jog then runs
    // in the same way as without it.
    dialog.PreTranslateKey(&press);
    EXPECT_EQ(card.m_bShiftDown, 1);
    EXPECT_TRUE(dialog.KeyJogRunning());
    Sleep(50);
    dialog.StopKeyJog();
    Settle();
    EXPECT_FALSE(dialog.KeyJogRunning());
}

// The window shown and active: a held arrow jogs until another window takes the focus, which
// stops the jog as the key's release would (the release then never comes to this window).
TEST_F(MachineDialogs, AHomeOffsetJogStopsWhenTheWindowLosesTheFocus) {
    CDlgAHomeOffsetSetting dialog(nullptr, &card);
    dialog.SetMode(4);
    dialog.OnInitDialog();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QCoreApplication::processEvents();
    // Without an active window the later loss of the focus would not happen and the test would
    // prove nothing, so it ends here in that case.
    ASSERT_TRUE(dialog.isActiveWindow());
    const double start = ProfileMm(4);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // The key goes through normal event delivery, to the control with the focus or, if there is
    // none, to the dialog itself.
    QApplication::sendEvent(dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog, &press);
    ASSERT_TRUE(dialog.KeyJogRunning());
    for (int i = 0; i < 10; ++i)
        Sleep(10);

    QWidget other;
    other.show();
    // Activating another window is what takes the focus away. No key release is sent, so the jog
    // can end here only because of that change.
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isActiveWindow());
    EXPECT_FALSE(dialog.KeyJogRunning());
    Settle();
    for (int i = 0; i < 50; ++i)
        Sleep(10);  // the stop's deceleration
    const double stopped = ProfileMm(4);
    EXPECT_GT(stopped, start) << "the jog moved";
    for (int i = 0; i < 20; ++i)
        Sleep(10);
    EXPECT_DOUBLE_EQ(ProfileMm(4), stopped) << "and stands since the focus went";
    dialog.hide();
}

// --- Head positioning --------------------------------------------------------------------------------

TEST_F(MachineDialogs, HeadPositioningTakesTheToolPositionAndReturnsTheLiftAxis) {
    card.m_Para.m_dDisToLightX[0] = 30.0;
    card.m_Para.m_dDisToLightY[0] = -20.0;
    card.MoveAxis1By(100.0);
    card.MoveAxis2By(50.0);
    CPoint3D expected = card.ReadMachinePosition();
    card.UpdatePositions();
    // Read again after UpdatePositions, so the comparison uses the current position.
    // ApplyHeadOffset then turns it into the position of head 0, the one the dialog is opened for.
    expected = card.ReadMachinePosition();
    card.ApplyHeadOffset(0, expected, 0);
    {
        // The values 1.0 and 2.0 are what the dialog holds at the start. OK replaces them with the
        // tool position, and Cancel leaves them, as the second part checks.
        CDlgMoveHead4Duidao dialog(0, 1.0, 2.0, nullptr, &card);
        dialog.OnInitDialog();
        // The lift axis is moved away from 0, so its return after OK can be seen.
        card.MoveAxis3By(4.0);
        dialog.OnOK();
        EXPECT_DOUBLE_EQ(dialog.m_dX, expected.m_dX);
        EXPECT_DOUBLE_EQ(dialog.m_dY, expected.m_dY);
    }
    EXPECT_NEAR(ProfileMm(3), 0.0, 1e-6) << "the lift axis went back to 0";
    {
        CDlgMoveHead4Duidao dialog(0, 1.0, 2.0, nullptr, &card);
        dialog.OnInitDialog();
        // "z" unticked: the arrows leave the lift axis to the application.
        Press(dialog, Qt::Key_Down);
        Settle();
        EXPECT_NEAR(ProfileMm(3), 0.0, 1e-6);
        EXPECT_EQ(g_bLiftAxisKeyJog, 0);
        // Ticking the box sets the global flag and gives the arrow keys to the lift axis. The same
        // key that did nothing before now moves it by 2 mm.
        Item<QAbstractButton>(dialog, 1183)->click();
        EXPECT_EQ(g_bLiftAxisKeyJog, 1);
        Press(dialog, Qt::Key_Down);
        Settle();
        EXPECT_NEAR(ProfileMm(3), 2.0, 1e-6);
        dialog.reject();
        EXPECT_DOUBLE_EQ(dialog.m_dX, 1.0) << "Cancel returns nothing";
    }
    EXPECT_EQ(g_bLiftAxisKeyJog, 0);
    EXPECT_NEAR(ProfileMm(3), 0.0, 1e-6) << "the lift axis went back to 0 after Cancel too";
}

// --- Tool setting ---------------------------------------------------------------------------------

class ToolSetting : public MachineDialogs {
protected:
    void SetUp() override {
        MachineDialogs::SetUp();
        SetHeights(0, {1.0, 2.0});
        SetHeights(2, {0.5});
    }
    // Replaces the whole table of one tool type. The place of a height in the list is the tool
    // index that the parameters refer to.
    void SetHeights(int type, std::vector<double> heights) {
        card.m_arrCutterInfo[type].RemoveAll();
        for (double h : heights) {
            CutterInfo entry;
            entry.m_dToolIndex = type;
            entry.m_dToolHeight = h;
            card.m_arrCutterInfo[type].Add(entry);
        }
    }
};

TEST_F(ToolSetting, ManualStepsAndTheirLimit) {
    CDlgDuiDaoWindow window(0, 0, nullptr, &card);
    window.OnInitDialog();
    // The step edit opens with 5, which is also the largest step that Down accepts. A step of 5.01
    // is refused with message 960 and the axis stays where it is.
    EXPECT_EQ(Shown(window, 1383), "5");
    EXPECT_EQ(window.DisplayAxis(), 3);
    window.OnDown();
    Settle();
    EXPECT_NEAR(ProfileMm(3), 5.0, 1e-6) << "a step of exactly 5 mm moves";
    Type(window, 1383, "5.01");
    window.OnDown();
    Settle();
    EXPECT_TRUE(Shows(Text(960)));
    EXPECT_NEAR(ProfileMm(3), 5.0, 1e-6);
    window.OnUp();
    Settle();
    // Up takes the step that Down refused, which puts the axis at 5 - 5.01 = -0.01.
    EXPECT_NEAR(ProfileMm(3), 5.0 - 5.01, 1e-6) << "Up has no limit";

    const double before = ProfileMm(3);
    // With Shift a key moves 1.0 mm. With Ctrl and Shift together the step is 0.1 mm, so both
    // presses add up to 1.1.
    Press(window, Qt::Key_Down, Qt::ShiftModifier);
    Settle();
    EXPECT_NEAR(ProfileMm(3) - before, 1.0, 1e-6);
    Press(window, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_NEAR(ProfileMm(3) - before, 1.1, 1e-6) << "Ctrl wins";
    EXPECT_EQ(Shown(window, 1383), "5.01") << "the edit keeps the old step";
    window.OnClose();
    EXPECT_NEAR(ProfileMm(3), 0.0, 1e-6) << "the lift axis went back to 0";
    // Comparing the whole list also shows that the panels were told to reload once and that
    // nothing else was called on them.
    EXPECT_EQ(panels.calls, std::vector<std::string>{"LoadFromParameters"});
}

TEST_F(ToolSetting, SetStoresTheDepthByMachineAndTool) {
    // Each case prepares the parameters, opens the window for a head and a tool, and checks what
    // Set stored. The check runs twice, on the memory and on the file.
    struct Case {
        const char* what;
        std::function<void(MachineParameters&)> setUp;
        int head;
        int subTool;
        bool secondLift;
        std::function<void(const MachineParameters&)> check;
    };
    const double P = 3.0;
    const Case cases[] = {
        {"machine type 3 with #2",
         [](MachineParameters& p) {
             // The base depth is the reading plus the height of the first tool, 3 + 1 = 4. Each
             // head then gets the base less its own tool height: 4 - 1 = 3 for the first and 4 - 2
             // = 2 for the second.
             p.m_iMachineType = 3;
             p.m_iCurrentTool[0] = 0;
             p.m_iCurrentTool[1] = 0;
             p.m_iCurrentToolIndex[1] = 1;
         },
         0, 0, true,
         [&](const MachineParameters& p) {
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepth_base[0], P + 1.0);
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX_X[0], P);
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX_X[1], P - 1.0);
         }},
        {"printer", [](MachineParameters& p) { p.m_bUsePrinterFun = 1; }, 2, 0, false,
         [&](const MachineParameters& p) { EXPECT_DOUBLE_EQ(p.m_dPrinterHeight, P); }},
        {"tape",
         [](MachineParameters& p) {
             p.m_bTapeFun = 1;
             p.m_iMachineType = 4;
             // With this tool the reading itself is stored for the third head, with no tool height
             // added.
             p.m_iCurrentTool[2] = 13;
         },
         2, 0, false, [&](const MachineParameters& p) { EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX[2], P); }},
        {"S3-T third head, second tool",
         [](MachineParameters& p) {
             p.m_iMachineType = 4;
             p.m_bisS3 = 1;
             p.m_bisS3_T = 1;
             // This correction must be back at 0 after Set, because a new depth makes the old
             // addition void. The new cutter case below differs here and keeps its 0.7.
             p.m_CutterDepthAdd_S3T_3 = 0.7;
         },
         2, 1, false,
         [&](const MachineParameters& p) {
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepth_S3T_3, P);
             EXPECT_DOUBLE_EQ(p.m_CutterDepthAdd_S3T_3, 0.0);
         }},
        {"new cutter, second tool",
         [](MachineParameters& p) {
             p.m_bNewCutter = 1;
             p.m_CutterDepthAdd_S3T_3 = 0.7;
         },
         0, 1, false,
         [&](const MachineParameters& p) {
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepth_S3T_3, P);
             EXPECT_DOUBLE_EQ(p.m_CutterDepthAdd_S3T_3, 0.7);
         }},
        {"general case",
         [](MachineParameters& p) {
             // Head 3 gets tool type 2 and the others type 0. A new depth reaches the heads that
             // hold the same type, so the 9.0 of head 3 must remain.
             for (int i = 0; i < kCutterCount; ++i)
                 p.m_iCurrentTool[i] = i == 3 ? 2 : 0;
             p.m_iCurrentToolIndex[0] = 1;
             p.m_iCurrentToolIndex[2] = 0;
             p.m_CutterDepthAdd[0] = 0.4;
             p.m_CutterDepthAdd_X[0] = 0.4;
             p.m_MaximalCutterDepthX[3] = 9.0;
         },
         0, 0, false,
         [&](const MachineParameters& p) {
             // The tool in head 0 has index 1 and height 2, so the base is 3 + 2 = 5. Head 0 gets
             // 5 - 2 = 3, and head 2 with the tool of height 1 gets 5 - 1 = 4.
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepth_base[0], P + 2.0);
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX[0], P);
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX[2], P + 1.0);
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX[3], 9.0) << "another tool type";
             EXPECT_DOUBLE_EQ(p.m_MaximalCutterDepthX_X[1], P + 1.0);
             EXPECT_DOUBLE_EQ(p.m_CutterDepthAdd[0], 0.0);
             EXPECT_DOUBLE_EQ(p.m_CutterDepthAdd_X[0], 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the defaults, so a setting such as the printer function does not
        // carry over into the next one.
        card.m_Para = DefaultMachineParameters();
        card.m_Para.m_dbinThickness = 0.0;
        c.setUp(card.m_Para);
        // The profile map and the working tables are derived from the parameters, so they are
        // built again after setUp has changed them and before the window is opened.
        card.BuildProfileMap();
        card.RefreshWorkingTables();
        card.EnableAxes(1);
        for (int axis = 0; axis < kAxisCount; ++axis)
            card.m_bAxisHomed[axis] = 1;
        {
            CDlgDuiDaoWindow window(c.head, c.subTool, nullptr, &card);
            window.OnInitDialog();
            if (c.secondLift)
                Item<QAbstractButton>(window, 1183)->click();
            const int axis = window.DisplayAxis();
            // An axis without a profile cannot be moved, so the depth is then typed in place of
            // being reached by a motion.
            const bool driven = card.m_nAxisProfile[axis] > 0;
            if (driven) {
                card.MoveAxisBy(card.GetAxisCardNo(axis), axis, P);
                // No event loop runs here, so the timer handler is called by hand to bring the new
                // position into the depth edit, from which Set takes it.
                window.OnTimer();
            } else {
                // Machine type 3's second lift axis has no profile on the simulated card.
                Type(window, 1384, "3");
            }
            window.OnSet();
            c.check(card.m_Para);
            if (driven) {
                // Set brings a driven lift axis back to 0, as closing the window does.
                EXPECT_NEAR(card.GetAxisPos(axis), 0.0, 1e-6);
            }
        }
        // The values are in the file without a SaveParameters call, so Set writes it on its own.
        c.check(Reloaded());
    }
}

TEST_F(ToolSetting, SetLessTheHeightMapAtTheHead) {
    CHeightMap map;
    map.Resize(2, 2);
    map.SetStep(1000.0, 1000.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            map.SetPoint(i, j, CPoint3D(i * 1000.0, j * 1000.0, i + 2.0 * j));
    map.m_Para.m_bStartHeightMap = 1;
    CHeightMap* saved = g_pHeightMap[0];
    // The global pointer refers to a local map, so it has to be put back before that map goes out
    // of scope.
    g_pHeightMap[0] = &map;
    card.m_Para.m_iCurrentTool[0] = 0;
    card.m_Para.m_iCurrentToolIndex[0] = 0;
    card.m_Para.m_dbinThickness = 0.0;
    card.MoveAxis1By(100.0);
    card.MoveAxis2By(100.0);
    {
        CDlgDuiDaoWindow window(0, 0, nullptr, &card);
        window.OnInitDialog();
        card.MoveAxis3By(3.0);
        window.OnTimer();
        window.OnSet();
    }
    g_pHeightMap[0] = saved;
    card.UpdatePositions();
    const CPoint3D here = card.ReadMachinePosition();
    // The expected height comes from the position the card reports, so an offset between axis and
    // machine position is taken into account. The check that it exceeds 0.1 makes sure the map has
    // an effect at all.
    const double z = map.InterpolateZ(here.m_dX, here.m_dY);
    EXPECT_GT(z, 0.1);
    EXPECT_NEAR(card.m_Para.m_MaximalCutterDepthX[0], 3.0 - z, 1e-9);
}

TEST_F(ToolSetting, AutomaticRunMeasuresClosesAndSwitchesEverythingOff) {
    MachineParameters& p = card.m_Para;
    p.m_bIsGearMachine = 1;
    p.m_iDuidaoPort = 7;
    p.m_dAutoDuidaoPtX = 50.0;
    p.m_dAutoDuidaoPtY = 30.0;
    p.m_iCurrentTool[0] = 2;
    p.m_iCurrentToolIndex[0] = 0;
    p.m_i5VoltPort = 5;
    p.m_dAutoDuidaoDepthCompensation[2] = 0.25;
    card.BuildProfileMap();
    card.EnableAxes(1);
    // The sensor answers once axis 3 has passed this distance. It is given in pulses to the
    // simulation, so the distance is multiplied by the pulse step of that axis.
    constexpr double kContactMm = 12.3456;
    ruviri::gts::BoxSensor sensor;
    sensor.bank = ruviri::gts::InputBank::General;
    sensor.number = 7;
    sensor.ranges = {{3, kContactMm * p.m_dPulseStep[2], 1e9}};
    sim.AddBoxSensor(sensor);

    auto window = std::make_unique<CDlgDuiDaoWindow>(0, 0, nullptr, &card);
    window->OnInitDialog();
    EXPECT_TRUE(card.IsOutputOn(1, 5)) << "the window brought the tool down";
    // Closing while a run is active only asks it to stop.
    card.m_bToolSettingBusy = 1;
    window->OnClose();
    EXPECT_FALSE(window->IsClosed());
    EXPECT_EQ(card.m_bStopMotion[0], 1);
    card.m_bToolSettingBusy = 0;
    // The request from above has to be taken back, or the run started next would begin with a stop
    // already pending.
    card.m_bStopMotion[0] = card.m_bStopMotion[1] = 0;

    window->OnStart();
    card.JoinWorkers();
    // The worker does not close the window itself but sends it a message. That is handled here,
    // after the worker was joined and its result is complete.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->IsClosed()) << "message 1165 closed the window";
    // The stored depth is contact plus compensation plus tool height: 12.3456 + 0.25 + 0.5 =
    // 13.0956. The tolerance leaves room for the last measuring step.
    EXPECT_NEAR(p.m_MaximalCutterDepth_base[2], kContactMm + 0.25 + 0.5, 0.011);
    EXPECT_EQ(card_test::MotionFixture::LogCount(Text(1291)), 1);
    // The window is destroyed before the outputs and the axis are checked, so these checks cover
    // what remains after it is gone.
    window.reset();
    EXPECT_FALSE(card.IsOutputOn(1, 5));
    EXPECT_NEAR(ProfileMm(3), 0.0, 1e-6);
    EXPECT_NEAR(Reloaded().m_MaximalCutterDepth_base[2], p.m_MaximalCutterDepth_base[2], 1e-9);
}

// Escape typed into the shown window is consumed: the window stays with its outputs on. The close
// box asks a running measurement to stop and keeps the window; without a run it closes the window,
// switches off what it switched on and brings the lift axis back to 0.
TEST_F(ToolSetting, EscapeIsConsumedAndTheCloseBoxClosesWithEverythingOff) {
    MachineParameters& p = card.m_Para;
    p.m_iCurrentTool[0] = 2;
    p.m_i5VoltPort = 5;
    CDlgDuiDaoWindow window(0, 0, nullptr, &card);
    window.OnInitDialog();
    window.show();
    QCoreApplication::processEvents();
    // The two conditions checked up to here, output on and axis at 5 mm, are what Escape must
    // leave untouched and what closing must undo.
    ASSERT_TRUE(card.IsOutputOn(1, 5));
    window.OnDown();
    Settle();
    ASSERT_NEAR(ProfileMm(3), 5.0, 1e-6);

    auto* edit = Item<QLineEdit>(window, 1383);
    edit->setFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &escape);
    // Escape is sent a second time to the window itself, because a key pressed in an edit takes
    // another path than one that arrives at the window directly.
    QKeyEvent escapeOnWindow(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &escapeOnWindow);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.IsClosed());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(card.IsOutputOn(1, 5));
    EXPECT_NEAR(ProfileMm(3), 5.0, 1e-6);

    card.m_bToolSettingBusy = 1;
    // close returns false when the window refuses the close event, which is how the caller learns
    // that it is still open.
    EXPECT_FALSE(window.close()) << "a running measurement keeps the window";
    EXPECT_FALSE(window.IsClosed());
    EXPECT_EQ(card.m_bStopMotion[0], 1);
    EXPECT_TRUE(card.IsOutputOn(1, 5));
    card.m_bToolSettingBusy = 0;
    card.m_bStopMotion[0] = card.m_bStopMotion[1] = 0;

    window.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.IsClosed());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(card.IsOutputOn(1, 5));
    EXPECT_NEAR(ProfileMm(3), 0.0, 1e-6);
}

TEST_F(ToolSetting, WindowGoneBeforeTheRunEndsDropsTheMessage) {
    card.m_Para.m_iCurrentTool[0] = 1;  // refused at once: no measurement
    auto window = std::make_unique<CDlgDuiDaoWindow>(0, 0, nullptr, &card);
    window->OnInitDialog();
    window->OnStart();
    card.JoinWorkers();
    // The window is destroyed while the worker's message may still be waiting. The events are
    // processed only after that, so the message has to be dropped and must not reach the destroyed
    // window.
    window.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(card.m_bToolSettingBusy, 0);
}

// --- Test cuts -----------------------------------------------------------------------------------

class TestCuts : public MachineDialogs {
protected:
    void SetUp() override {
        MachineDialogs::SetUp();
        card.m_Para.m_iCurrentTool[0] = 0;
        card.m_Para.m_test_line_length = 100.0;
        card.m_Para.m_test_square_length = 50.0;
        card.MoveAxis1By(100.0);
        card.MoveAxis2By(100.0);
        // The moves to the start are removed from the journal, so it holds just what a test cut
        // adds.
        sim.ClearJournal();
    }
    // X of the ends of the segments of system 1, mm.
    std::vector<std::array<double, 2>> SegmentEnds() const {
        std::vector<std::array<double, 2>> ends;
        for (const auto& s : Fifo0Segments())
            ends.push_back({s.end[0] / card.m_Para.m_dPulseStep[0], s.end[1] / card.m_Para.m_dPulseStep[1]});
        return ends;
    }
};

TEST_F(TestCuts, ShortLengthsRunNothing) {
    CDlg4Test dialog(nullptr, &card);
    dialog.OnInitDialog();
    // A length of 9.9 is refused before it is stored: the parameter stays at 100, nothing is cut
    // and no test counts as the last one.
    Type(dialog, 1383, "9.9");
    answers = {IDYES};
    dialog.OnYTest();
    card.JoinWorkers();
    EXPECT_TRUE(Shows(Text(703)));
    EXPECT_DOUBLE_EQ(card.m_Para.m_test_line_length, 100.0);
    EXPECT_TRUE(Fifo0Segments().empty());
    EXPECT_EQ(dialog.GetLastTest(), CDlg4Test::LastTest::None);
    Type(dialog, 1384, "9");
    answers = {IDYES};
    dialog.OnXTest();
    EXPECT_DOUBLE_EQ(card.m_Para.m_test_square_length, 50.0);
    EXPECT_TRUE(Fifo0Segments().empty());
}

TEST_F(TestCuts, YTestCutsOutAndBackAndTheCorrectionFollowsThePicture) {
    CDlg4Test dialog(nullptr, &card);
    dialog.OnInitDialog();
    // "设置" before any test changes nothing.
    Type(dialog, 1999, "0.4");
    // The correction depends on which test was cut last. With none so far, the press must leave
    // both tables at 0.
    dialog.OnCorrection();
    EXPECT_DOUBLE_EQ(card.m_Para.m_deccentricDis_YX[0], 0.0);
    EXPECT_DOUBLE_EQ(card.m_Para.m_deccentricDis_XX[0], 0.0);

    Type(dialog, 1383, "80");
    answers = {IDYES};
    dialog.OnYTest();
    card.JoinWorkers();
    EXPECT_DOUBLE_EQ(card.m_Para.m_test_line_length, 80.0);
    const auto ends = SegmentEnds();
    ASSERT_FALSE(ends.empty());
    double farthest = -1e9;
    for (const auto& e : ends)
        farthest = std::max(farthest, e[0]);
    // The cut runs 20 mm past both ends of the line. From x = 100 with a length of 80 it reaches
    // 100 + 80 + 20 = 200 and comes back to 80.
    EXPECT_NEAR(farthest, 100.0 + 80.0 + 20.0, 1e-3);
    EXPECT_NEAR(ends.back()[0], 100.0 - 20.0, 1e-3) << "back to 20 mm before the start";
    EXPECT_EQ(card_test::MotionFixture::LogCount(Text(1294)), 1);

    Item<QRadioButton>(dialog, 1995)->setChecked(true);
    dialog.OnCorrection();
    // After a Y test half of the entered 0.4 is added, since the line is cut out and back. A
    // second press adds the same amount again and gives 0.4.
    EXPECT_NEAR(card.m_Para.m_deccentricDis_YX[0], 0.2, 1e-12);
    dialog.OnCorrection();
    EXPECT_NEAR(card.m_Para.m_deccentricDis_YX[0], 0.4, 1e-12) << "presses add up";
}

TEST_F(TestCuts, XTestCutsTheSquareAndTheSecondPictureLowersTheCorrection) {
    CDlg4Test dialog(nullptr, &card);
    dialog.OnInitDialog();
    answers = {IDYES};
    dialog.OnXTest();
    card.JoinWorkers();
    const auto ends = SegmentEnds();
    // A square needs at least four segments. Its far corner is the start plus the side length, 100
    // + 50 = 150 on both axes.
    ASSERT_GE(ends.size(), 4u);
    double maxX = -1e9, maxY = -1e9;
    for (const auto& e : ends) {
        maxX = std::max(maxX, e[0]);
        maxY = std::max(maxY, e[1]);
    }
    EXPECT_NEAR(maxX, 150.0, 1e-3);
    EXPECT_NEAR(maxY, 150.0, 1e-3);
    Item<QRadioButton>(dialog, 1996)->setChecked(true);
    Type(dialog, 1999, "0.4");
    dialog.OnCorrection();
    // After an X test the full 0.4 is used, not half of it, and the second picture makes it
    // negative.
    EXPECT_NEAR(card.m_Para.m_deccentricDis_XX[0], -0.4, 1e-12);
}

TEST_F(TestCuts, HeadOffsetTests) {
    CDlg4Test dialog(nullptr, &card);
    dialog.OnInitDialog();
    // Entry 4 with active head 3: message 625 and nothing runs.
    card.SetCurrentHead(3);
    Choose(dialog, 1551, 4);
    // The queue holds three answers, so a question that appeared would not be left without one.
    answers = {IDYES, IDYES, IDYES};
    dialog.OnHeadOffsetTest();
    card.JoinWorkers();
    EXPECT_TRUE(Shows(Text(625)));
    EXPECT_TRUE(Fifo0Segments().empty());
    // Entries 0 to 2 without the sensor: the circle test says it needs the camera functions.
    boxes.clear();
    Choose(dialog, 1551, 0);
    // Entry 0 makes head 0 the current one even though the circle test then ends with a message.
    answers = {IDYES};
    dialog.OnHeadOffsetTest();
    card.JoinWorkers();
    EXPECT_EQ(card.GetCurrentHead(), 0);
    EXPECT_TRUE(Shows(Text(9263)));
    EXPECT_EQ(card_test::MotionFixture::LogCount(Text(1293)), 1);
    // Entry 3 runs with active head 4.
    Choose(dialog, 1551, 3);
    answers = {IDYES};
    dialog.OnHeadOffsetTest();
    card.JoinWorkers();
    EXPECT_EQ(card.GetCurrentHead(), 4);
}

// While a job runs, the window starts no test cut, keeps the head and writes no length, distance
// or correction into the parameters the job cuts with.
TEST_F(TestCuts, DuringAJobNoTestCutStartsAndTheParametersStay) {
    // Message 9733 lies beyond the table that SetUp loads, so a longer one is needed here.
    g_LangTable.SetTexts(card_test::NumberedTexts(9800));
    CDlg4Test dialog(nullptr, &card);
    dialog.OnInitDialog();
    answers = {IDYES};
    dialog.OnYTest();
    card.JoinWorkers();
    // A finished Y test is needed first. Otherwise the correction further down would do nothing
    // anyway, and its refusal during the job could not be seen.
    ASSERT_EQ(dialog.GetLastTest(), CDlg4Test::LastTest::Y);
    Item<QRadioButton>(dialog, 1995)->setChecked(true);
    card.SetCurrentHead(0);
    sim.ClearJournal();
    // Both signs of a running job are set by hand. Nothing is being cut, so each segment found
    // below would come from the dialog.
    card.m_bJobRunning = 1;
    card.m_hCuttingThread = 1;
    boxes.clear();
    Choose(dialog, 1551, 3);
    Type(dialog, 1383, "80");
    Type(dialog, 1384, "60");
    Type(dialog, 1999, "0.4");
    answers = {IDYES, IDYES, IDYES};
    dialog.OnYTest();
    dialog.OnXTest();
    dialog.OnHeadOffsetTest();
    card.JoinWorkers();
    // Each of the three test buttons must show this message once, so none of them is skipped
    // silently.
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const card_test::Box& b) { return b.text == Text(9733); }),
              3);
    EXPECT_TRUE(Fifo0Segments().empty());
    EXPECT_EQ(card.GetCurrentHead(), 0);
    EXPECT_EQ(dialog.GetLastTest(), CDlg4Test::LastTest::Y);
    dialog.OnCorrection();
    dialog.OnOK();
    EXPECT_TRUE(Shows(Text(CSettingsDialog::kTextJobRunning)));
    // Entry 3 is chosen in the list, so the correction would go to index 3. The same place
    // receives 0.2, half of the typed 0.4, once the job has ended.
    EXPECT_DOUBLE_EQ(card.m_Para.m_deccentricDis_YX[3], 0.0);
    EXPECT_DOUBLE_EQ(card.m_Para.m_test_line_length, 100.0);
    EXPECT_DOUBLE_EQ(card.m_Para.m_test_square_length, 50.0);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Once the job has ended the correction and the lengths are taken.
    card.m_bJobRunning = 0;
    card.m_hCuttingThread = 0;
    dialog.OnCorrection();
    EXPECT_NEAR(card.m_Para.m_deccentricDis_YX[3], 0.2, 1e-12);
    dialog.OnOK();
    EXPECT_DOUBLE_EQ(card.m_Para.m_test_line_length, 80.0);
}

TEST_F(TestCuts, EmergencyStopEndsARunningTestCut) {
    // The long side keeps the cut running well beyond the waits below, so the stop arrives in the
    // middle of it.
    card.m_Para.m_test_square_length = 400.0;
    CDlg4Test dialog(nullptr, &card);
    dialog.OnInitDialog();
    answers = {IDYES};
    dialog.OnXTest();
    // Waits for the worker to report that it has begun, for at most 200 * 5 = 1000 ms. The further
    // 300 ms let the axes get under way.
    for (int i = 0; i < 200 && card.m_bManualOperation == 0; ++i)
        Sleep(5);
    Sleep(300);
    dialog.OnEmergencyStop();
    card.JoinWorkers();
    const double x = ProfileMm(1);
    const double y = ProfileMm(2);
    // A finished square ends at its start, and so does one that was not begun. Standing elsewhere
    // therefore shows that the cut was broken off on the way.
    EXPECT_FALSE(std::abs(x - 100.0) < 1e-3 && std::abs(y - 100.0) < 1e-3) << "the square was not closed";
    Sleep(200);
    EXPECT_DOUBLE_EQ(ProfileMm(1), x) << "the machine stands";
    EXPECT_EQ(card.m_bManualOperation, 0);
}

TEST_F(MachineDialogs, TheLargeMachineCommandRunsItsDialog) {
    card.m_Para.m_dGap4XAxis = 3.0;
    // Registered before the command, which runs the dialog modally and returns after the click on
    // OK.
    dialog_test::WhenOpen([](QDialog& open) {
        Type(open, 1383, "8");
        Click(open, IDOK);
    });
    CWindowOpener opener;
    EXPECT_TRUE(opener.RunLargeMachineSettings(&card));
    EXPECT_DOUBLE_EQ(card.m_Para.m_dGap4XAxis, 8.0);
}

// --- Cancel and the workers that end with a message ------------------------------------------------

TEST_F(MachineDialogs, CancelLeavesTheSavedFileAlone) {
    card.m_Para.m_dHomeOffset[3] = 12.0;
    card.SaveParameters();
    const std::string saved = FileBytes();
    {
        CDlgDuiDaoWindow window(0, 0, nullptr, &card);
        window.OnInitDialog();
        Type(window, 1383, "2");
        // The exit button closes the window with no measurement running, and the typed step must
        // not find its way into the parameters.
        window.OnExit();
        EXPECT_TRUE(window.IsClosed());
    }
    {
        CDlgAHomeOffsetSetting dialog(nullptr, &card);
        dialog.SetMode(4);
        dialog.OnInitDialog();
        Type(dialog, 1901, "3");
        dialog.OnTurnLeft();
        // The turn runs in a worker, so the test waits for it before the dialog is rejected.
        // Turning the axis alone must not change the stored offset of 12.
        Settle();
        dialog.reject();
        EXPECT_DOUBLE_EQ(card.m_Para.m_dHomeOffset[3], 12.0);
    }
    {
        CDlg4Test dialog(nullptr, &card);
        dialog.OnInitDialog();
        Type(dialog, 1383, "55");
        Item<QAbstractButton>(dialog, 1784)->setChecked(true);
        dialog.reject();
        EXPECT_EQ(card.m_Para.m_bOffsetConfigurationFuncionUseSensor, 0);
    }
    // The three windows were left without storing. Saving the memory now must give the same bytes,
    // or one of them has changed a parameter.
    card.SaveParameters();
    EXPECT_EQ(FileBytes(), saved);
    // OK of the test dialog stores the sensor choice and the sizes in memory.
    CDlg4Test dialog(nullptr, &card);
    dialog.OnInitDialog();
    // The sensor way is not built, so the operator cannot choose it.
    EXPECT_FALSE(Item<QAbstractButton>(dialog, 1784)->isEnabled());
    Type(dialog, 1383, "55");
    // Setting the state from code works on a disabled button too, so OK can be shown to store the
    // choice.
    Item<QAbstractButton>(dialog, 1784)->setChecked(true);
    dialog.OnOK();
    card.SaveParameters();
    const MachineParameters fresh = Reloaded();
    EXPECT_DOUBLE_EQ(fresh.m_test_line_length, 55.0);
    EXPECT_EQ(fresh.m_bOffsetConfigurationFuncionUseSensor, 1);
}

TEST_F(MachineDialogs, WorkersWhoseRunIsMissingSaySoAndEndWithZero) {
    struct Case {
        const char* what;
        std::function<int()> run;
        int shown;
        int logged;
    };
    const Case cases[] = {
        {"sensor offset test", [this] { return card.CutTestSensor(); }, 9260, 0},
        {"circle offset test", [this] { return card.CutTestCircle(0); }, 9263, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        // These functions are called directly and not through a worker, so their result and their
        // message can be checked at once.
        EXPECT_EQ(c.run(), 0);
        EXPECT_TRUE(Shows(Text(c.shown)));
        EXPECT_GE(card_test::MotionFixture::LogCount(Text(c.shown)), 1) << "logged as well";
        if (c.logged != 0) {
            EXPECT_EQ(card_test::MotionFixture::LogCount(Text(c.logged)), 1);
        }
    }
    // Without a document the plot hand-over has nothing to do.
    EXPECT_EQ(card.PlotWorker(), 1);
    // The mill-tool measurement: refused with an empty spindle, the busy flag cleared, 1291 logged.
    EXPECT_EQ(card.MillToolMeasureWorker(), 1);
    EXPECT_EQ(card.m_bToolSettingBusy, 0);
    EXPECT_GE(card_test::MotionFixture::LogCount(Text(1291)), 1);
}

// --- Screenshots -------------------------------------------------------------------------------------

TEST_F(MachineDialogs, ScreenshotsInBothLanguages) {
    for (const auto& language : dialog_test::kLanguages) {
        dialog_test::LoadLanguage(language);
        // The language setting goes along with the loaded texts and has to be in place before the
        // dialogs are built and filled.
        g_iLanguage = language.setting;
        std::vector<std::unique_ptr<CSettingsDialog>> dialogs;
        std::vector<std::string> names;
        // Fills a dialog and keeps it together with its name. The two lists grow in step, so index
        // i means the same dialog in both.
        auto add = [&](std::unique_ptr<CSettingsDialog> d, const char* name) {
            d->OnInitDialog();
            dialogs.push_back(std::move(d));
            names.emplace_back(name);
        };
        add(std::make_unique<CDlgPulseStepCal>(CDlgPulseStepCal::kEncoderMode, nullptr, &card), "pulse_step");
        add(std::make_unique<CDlgRealDepthCompensate>(nullptr, &card), "depth_compensation");
        add(std::make_unique<CDlgExternalCalidShapeSetting>(nullptr, &card), "test_shape");
        add(std::make_unique<CDlgMachineMechanicsSetting>(nullptr, &card), "machine_mechanics");
        add(std::make_unique<CDlgLargeMachineSetting>(nullptr, &card), "large_machine");
        add(std::make_unique<CDlgLargeCutMachineSetting>(nullptr, &card), "large_cut_machine");
        add(std::make_unique<CDlgRollerMaterialPara>(), "roller_material");
        add(std::make_unique<CDlgDuiDaoWindow>(0, 0, nullptr, &card), "tool_setting");
        add(std::make_unique<CDlgMoveHead4Duidao>(0, 0.0, 0.0, nullptr, &card), "head_positioning");
        auto home = std::make_unique<CDlgAHomeOffsetSetting>(nullptr, &card);
        // The mode has to be set before OnInitDialog, which add calls, so this dialog is prepared
        // separately.
        home->SetMode(4);
        add(std::move(home), "a_home_offset");
        add(std::make_unique<CDlg4Test>(nullptr, &card), "test_cuts");
        for (std::size_t i = 0; i < dialogs.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_FALSE(dialogs[i]->windowTitle().trimmed().isEmpty());
            for (QLabel* label : dialogs[i]->findChildren<QLabel*>()) {
                // A label that carries a picture may have no text. Controls hidden in the current
                // mode are left out, and isVisibleTo can tell that without showing the dialog.
                if (label->isVisibleTo(dialogs[i].get()) && label->pixmap().isNull()) {
                    EXPECT_FALSE(label->text().trimmed().isEmpty()) << label->objectName().toStdString();
                }
            }
            for (QAbstractButton* button : dialogs[i]->findChildren<QAbstractButton*>()) {
                if (button->isVisibleTo(dialogs[i].get())) {
                    EXPECT_FALSE(button->text().trimmed().isEmpty()) << button->objectName().toStdString();
                }
            }
            dialogs[i]->adjustSize();
            dialog_test::SaveScreenshot(*dialogs[i], names[i] + "_" + language.name);
        }
        // The dialogs of one language are destroyed before the texts of the next one are loaded.
        dialogs.clear();
    }
    g_LangTable.Clear();
}

}  // namespace
