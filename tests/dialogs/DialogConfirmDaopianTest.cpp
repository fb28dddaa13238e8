// The blade offset jog on the simulated card: which command each button sends and how the card's
// worker moves the axis, the not-homed messages and homing, the lift axis's soft limits, a busy
// card, and the head list by the language setting.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "dialogs/DialogConfirmDaopian.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "platform/win/TimeSource.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::GtsCall;
using Dlg = CDialogConfirmDaopian;

// The fixture turns the simulated card into a two-head machine on which X, Y and both lifts can be
// homed, and puts the language setting back afterwards. Every row of a table test runs on the one
// card of that test, so a row has to reset the state it depends on.
class BladeJog : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        card.m_Para.m_iMachineType = 1;                         // two heads: lift axes 3 and 5
        card.m_Para.m_iHomeDir[4] = card.m_Para.m_iHomeDir[2];  // both lifts search downwards
        // The machine type and home direction are set before the map is built and the axes
        // enabled, so that both steps already work with them.
        card.BuildProfileMap();
        card.EnableAxes(1);
        sim.SetHomeSwitch(1, 100000.0, 110000.0);
        sim.SetHomeSwitch(2, 50000.0, 60000.0);
        sim.SetHomeSwitch(3, -3000.0, -2000.0);
        sim.SetHomeSwitch(5, -3000.0, -2000.0);
        // Drops the calls made by the set-up, so that a journal search finds only what a test
        // causes.
        sim.ClearJournal();
        savedLanguage = g_iLanguage;
    }
    void TearDown() override {
        g_iLanguage = savedLanguage;
        MotionFixture::TearDown();
    }

    // The profile position (pulses) once the card's worker has ended.
    double Settled(int axis) {
        // At most 500 rounds of 10 ms: a worker that hangs fails the test after about 5 s instead
        // of blocking it.
        for (int round = 0; round < 500 && card.m_bBusy != 0; ++round)
            Sleep(10);
        EXPECT_EQ(card.m_bBusy, 0) << "the worker did not end";
        // m_nAxisProfile is indexed by the axis number itself, while m_bAxisHomed and m_dPulseStep
        // are indexed by axis - 1. The position is returned even when the wait above has failed.
        return sim.ProfilePosition(card.m_nAxisProfile[axis]);
    }
    // The soft-limit settings of the profile in the journal.
    std::vector<std::vector<double>> SoftLimits(int axis) const {
        // The first argument of the recorded call is the profile number, so the axis is translated
        // before comparing. An empty result means that no limit was set for the axis since the
        // journal was last cleared.
        std::vector<std::vector<double>> found;
        for (const auto& call : Calls(GtsCall::SetSoftLimit))
            if (call[0] == card.m_nAxisProfile[axis])
                found.push_back(call);
        return found;
    }

    int savedLanguage = 1;
    ruviri::win::ThreadRegistration registration;
};

// One button press: the state before it, then everything that has to follow from it.
struct Case {
    const char* what;
    int button;
    int language;
    int head;                // combo entry chosen for the Z buttons
    std::vector<int> homed;  // axes homed before the press
    bool busy;
    // What follows the press.
    int command;  // the pending command sent; -1 none
    // 0 when no axis may move.
    int movedAxis;
    // Used twice: as the pending distance the card must hold, and, times the pulses per mm, as the
    // travel of movedAxis.
    double distance;  // mm, signed
    std::vector<std::string> boxes;
    int homedAxis;  // the axis homed instead of a move; 0 none
    // Holds for movedAxis; the other lift must never get new limits.
    bool limitsOpened;
};

TEST_F(BladeJog, ButtonsOnTheSimulatedCard) {
    // The direction lies in the sign of the distance and not in the command: X sends 0, Y sends 2,
    // the lift on axis 3 sends 6 and the one on axis 5 sends 8. Of the lift buttons, only the
    // upward press is expected to touch the soft limits.
    const Case cases[] = {
        {"X- with X homed", Dlg::kXMinus, 1, 0, {1}, false, 0, 1, -5.0, {}, 0, false},
        {"X+ with X homed", Dlg::kXPlus, 2, 0, {1}, false, 0, 1, 5.0, {}, 0, false},
        {"X+ not homed, English",
         Dlg::kXPlus,
         1,
         0,
         {},
         false,
         -1,
         0,
         0,
         {"Axis X need to home firstly"},
         1,
         false},
        {"X- not homed, Chinese", Dlg::kXMinus, 2, 0, {}, false, -1, 0, 0, {"X轴要先回零"}, 1, false},
        {"Y+ with Y homed", Dlg::kYPlus, 1, 0, {2}, false, 2, 2, 5.0, {}, 0, false},
        {"Y- with Y homed", Dlg::kYMinus, 1, 0, {2}, false, 2, 2, -5.0, {}, 0, false},
        {"Y+ not homed: line 476", Dlg::kYPlus, 2, 0, {}, false, -1, 0, 0, {Text(476)}, 2, false},
        {"Y- not homed, English",
         Dlg::kYMinus,
         1,
         0,
         {},
         false,
         -1,
         0,
         0,
         {"Axis Y need to home firstly"},
         2,
         false},
        {"Z+ of head 1", Dlg::kZPlus, 1, 0, {3}, false, 6, 3, 5.0, {}, 0, true},
        {"Z- of head 1", Dlg::kZMinus, 1, 0, {3}, false, 6, 3, -5.0, {}, 0, false},
        {"Z+ of head 2 opens axis 5's limits", Dlg::kZPlus, 1, 1, {5}, false, 8, 5, 5.0, {}, 0, true},
        {"Z- of head 2 leaves them", Dlg::kZMinus, 2, 1, {5}, false, 8, 5, -5.0, {}, 0, false},
        {"Z- of head 1 not homed",
         Dlg::kZMinus,
         1,
         0,
         {5},
         false,
         -1,
         0,
         0,
         {"Axis Z need to home firstly"},
         3,
         false},
        {"Z+ of head 2 not homed", Dlg::kZPlus, 2, 1, {3}, false, -1, 0, 0, {"Z轴要先回零"}, 5, false},
        {"busy card, X homed", Dlg::kXMinus, 1, 0, {1}, true, -1, 0, 0, {}, 0, false},
        {"busy card, X not homed", Dlg::kXMinus, 1, 0, {}, true, -1, 0, 0, {}, 0, false},
        {"busy card, Z+", Dlg::kZPlus, 1, 1, {5}, true, -1, 0, 0, {}, 0, false},
        {"other language: Z does nothing", Dlg::kZPlus, 3, -1, {1, 2, 3, 5}, false, -1, 0, 0, {}, 0, false},
        {"other language: X homed silently", Dlg::kXPlus, 3, -1, {}, false, -1, 0, 0, {}, 1, false},
        {"other language: Y- homed silently", Dlg::kYMinus, 3, -1, {}, false, -1, 0, 0, {}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_iLanguage = c.language;
        // Clears what the row before has homed; otherwise a "not homed" row would find its axis
        // homed and move it.
        card.ResetAxisState();
        for (const int axis : c.homed)
            card.m_bAxisHomed[axis - 1] = 1;
        // The marker for "nothing sent" has to be -1, because 0 is the command of the X axis.
        card.m_iPendingCommand = -1;
        // A busy card is only a raised flag here; no worker stands behind it.
        card.m_bBusy = c.busy ? 1 : 0;
        boxes.clear();
        sim.ClearJournal();
        // Six places so that the axis number 1 to 5 can be the index. The axes stay where earlier
        // rows left them, so travel is measured from here and not from 0.
        double before[6] = {};
        for (int axis = 1; axis <= 5; ++axis)
            before[axis] = sim.ProfilePosition(card.m_nAxisProfile[axis]);

        Dlg dialog(nullptr, &card);
        dialog.OnInitDialog();
        auto* heads = qobject_cast<QComboBox*>(dialog.GetDlgItem(Dlg::kHeadCombo));
        // With -1 the combo is left alone; in the rows that use it the language gives the combo no
        // entries.
        if (c.head >= 0)
            heads->setCurrentIndex(c.head);
        qobject_cast<QLineEdit*>(dialog.GetDlgItem(Dlg::kStepEdit))->setText("5");
        qobject_cast<QPushButton*>(dialog.GetDlgItem(c.button))->click();

        EXPECT_EQ(card.m_iPendingCommand, c.command);
        std::vector<std::string> shown;
        for (const auto& box : boxes)
            shown.push_back(box.text);
        EXPECT_EQ(shown, c.boxes);
        if (c.command >= 0) {
            EXPECT_EQ(card.m_dPendingDistance, c.distance);
            EXPECT_EQ(card.m_iQueuedFlag, 1);  // the check-lift-height box
        }
        // No worker would ever lower the flag raised for a busy row, so Settled would run into its
        // time limit. In the other rows the flag keeps its value, so a worker that is still moving
        // is waited for.
        card.m_bBusy = c.busy ? 0 : card.m_bBusy.load();
        for (int axis = 1; axis <= 5; ++axis) {
            // Where homing ends is not a distance the row knows, so the homed axis is checked by
            // its flag below; axis 4 takes no part.
            if (axis == 4 || axis == c.homedAxis)
                continue;
            // With a pulse step of 1000, for example, a press of -5.0 mm has to give -5000 pulses
            // on the moved axis and 0 on the others.
            const double moved = axis == c.movedAxis ? c.distance * card.m_Para.m_dPulseStep[axis - 1] : 0.0;
            EXPECT_NEAR(Settled(axis) - before[axis], moved, 1e-6) << "axis " << axis;
        }
        // The flag can be read now because the Settled calls for the other axes have already
        // waited for the homing worker.
        if (c.homedAxis > 0) {
            EXPECT_EQ(card.m_bAxisHomed[c.homedAxis - 1], 1);
        }
        for (const int axis : {3, 5}) {
            // A lift that was homed is left out. For the others the match is exact: Z+ of head 2
            // must set limits on axis 5 and none on axis 3.
            if (axis != c.homedAxis) {
                EXPECT_EQ(!SoftLimits(axis).empty(), c.limitsOpened && axis == c.movedAxis)
                    << "axis " << axis;
            }
        }
    }
}

TEST_F(BladeJog, HeadEntriesByTheLanguageSetting) {
    const std::pair<int, QStringList> cases[] = {
        {1, {"1# Cutter", "2# Cutter"}},
        {2, {QString::fromUtf8("1号机头"), QString::fromUtf8("2号机头")}},
        {3, {}},
        {0, {}},
    };
    for (const auto& [language, entries] : cases) {
        g_iLanguage = language;
        Dlg dialog(nullptr, &card);
        dialog.OnInitDialog();
        auto* heads = qobject_cast<QComboBox*>(dialog.GetDlgItem(Dlg::kHeadCombo));
        QStringList shown;
        for (int i = 0; i < heads->count(); ++i)
            shown << heads->itemText(i);
        EXPECT_EQ(shown, entries) << language;
        // An empty QComboBox has the current index -1; a filled one must start on head 1.
        EXPECT_EQ(heads->currentIndex(), entries.isEmpty() ? -1 : 0) << language;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(GetLangText(3320).GetString()));
    }
}

// Every text of the window comes from the shipped language file of the language chosen: in English
// no Chinese character shows, in Chinese the title and labels are the Chinese ones.
TEST_F(BladeJog, EveryTextIsOfTheLanguageChosen) {
    for (const dialog_test::Language& language : dialog_test::kLanguages) {
        SCOPED_TRACE(language.name);
        // Both have to change together: the table supplies the window's texts, the setting picks
        // the head names and the wording of the messages.
        dialog_test::LoadLanguage(language);
        g_iLanguage = language.setting;
        Dlg dialog(nullptr, &card);
        dialog.OnInitDialog();
        QStringList texts = {dialog.windowTitle()};
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            texts << button->text();
        for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
            texts << group->title();
        for (const QString& text : texts) {
            bool chinese = false;
            // U+4E00 to U+9FFF is the block of the common Chinese characters; one of them anywhere
            // in a text is enough.
            for (const QChar c : text)
                chinese = chinese || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
            // Only English is held to this, since a Chinese text may well consist of digits or
            // Latin letters.
            if (language.setting == 1) {
                EXPECT_FALSE(chinese) << text.toStdString();
            }
        }
        EXPECT_EQ(dialog.windowTitle(),
                  language.setting == 1 ? QString("Blade offset") : QString::fromUtf8("确定刀偏"));
        dialog_test::SaveScreenshot(dialog, std::string("blade_offset_window_") + language.name);
    }
    // The table is global, so the shipped texts must not stay behind for later tests.
    g_LangTable.Clear();
}

// A move of 0 is sent as one; a step that is no number moves nothing and says so.
TEST_F(BladeJog, StepsOfZeroAndNoNumber) {
    g_iLanguage = 1;
    // With X homed the press leads to a move; otherwise it would start homing and send no command.
    card.m_bAxisHomed[0] = 1;
    Dlg dialog(nullptr, &card);
    dialog.OnInitDialog();
    auto* step = qobject_cast<QLineEdit*>(dialog.GetDlgItem(Dlg::kStepEdit));
    step->setText("0");
    qobject_cast<QPushButton*>(dialog.GetDlgItem(Dlg::kXPlus))->click();
    EXPECT_EQ(card.m_iPendingCommand, 0);
    EXPECT_EQ(card.m_dPendingDistance, 0.0);
    // The first move has to end before the next press: a busy card sends nothing, and the check
    // for "abc" would then pass for the wrong reason.
    Settled(1);
    card.m_iPendingCommand = -1;
    step->setText("abc");
    qobject_cast<QPushButton*>(dialog.GetDlgItem(Dlg::kXPlus))->click();
    EXPECT_EQ(card.m_iPendingCommand, -1);
    EXPECT_EQ(boxes.size(), 1u);
}

// Button 1382 of the cutter parameter dialog opens the jog modally, and the jog moves from there.
TEST_F(BladeJog, TheCutterParameterDialogOpensIt) {
    g_iLanguage = 1;
    card.m_bAxisHomed[0] = 1;
    CDlgCutterParameter parameters(nullptr, &card);
    parameters.OnInitDialog();
    bool opened = false;
    // Registered before the click further down, because that click does not return while the jog
    // is open.
    dialog_test::WhenOpen([&](QDialog& open) {
        auto* jog = qobject_cast<Dlg*>(&open);
        ASSERT_NE(jog, nullptr);
        opened = true;
        qobject_cast<QLineEdit*>(jog->GetDlgItem(Dlg::kStepEdit))->setText("2");
        qobject_cast<QPushButton*>(jog->GetDlgItem(Dlg::kXPlus))->click();
        // Closes the jog, which lets the click on the parameter dialog return.
        qobject_cast<QPushButton*>(jog->GetDlgItem(IDOK))->click();
    });
    qobject_cast<QPushButton*>(parameters.GetDlgItem(CDlgCutterParameter::kBladeJog))->click();
    EXPECT_TRUE(opened);
    // The axis has not moved before in this test, so its position is the whole travel: 2 mm in
    // pulses.
    EXPECT_NEAR(Settled(1), 2.0 * card.m_Para.m_dPulseStep[0], 1e-6);
}

}  // namespace
