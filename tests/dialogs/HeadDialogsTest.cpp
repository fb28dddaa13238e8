// The router speed range, dual-beam and taping head dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "dialogs/settings/DlgDualbeamParameter.h"
#include "dialogs/settings/DlgRouterRPMSetting.h"
#include "dialogs/settings/DlgTapePara.h"
#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

using namespace settings_test;

namespace {

// The dialogs take their values from card.m_Para in OnInitDialog and put them back in OnOK, so the
// values set here are the starting point of the tests below. Changing one of them changes expected
// numbers further down, for instance 1.5, 3000 and port 4.
class HeadDialogs : public SettingsFixture {
protected:
    // The base SetUp runs first, so nothing it puts into the parameters can overwrite the values
    // that follow.
    void SetUp() override {
        SettingsFixture::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_dMinimalVol4Router = 1.5;
        p.m_dMaximalVol4Router = 10.0;
        p.m_iMinimalrpm4Router = 1000;
        p.m_iMaximalrpm4Router = 3000;
        p.m_iUsingCutter[0] = 3;
        p.m_iUsingCutter[1] = 1;
        p.m_iswitchPort2 = 4;
        p.m_comboTapeCheckPort = 16;
        p.m_dDownHeight_tape = 2.5;
        p.m_dDisAfterCutTape = 7.0;
    }
    void SetCheck(QWidget& dialog, int id, bool on) { Item<QCheckBox>(dialog, id)->setChecked(on); }
};

TEST_F(HeadDialogs, RouterRangeIsStoredAsTypedAndReachesTheFile) {
    // OnInitDialog and OnOK are called directly, without a modal loop, so the steps run one after
    // another in the test itself.
    CDlgRouterRPMSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(Shown(dialog, 1383), "1.5");
    EXPECT_EQ(Shown(dialog, 1386), "3000");
    // A minimum above its maximum is refused (the window's range test); one below is stored.
    Type(dialog, 1384, "2500");
    // Edit 1385 belongs to the upper voltage. It is left unchecked in memory and read back from
    // the file at the end.
    Type(dialog, 1385, "9.5");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(card.m_Para.m_iMinimalrpm4Router, 2500);
    EXPECT_EQ(card.m_Para.m_iMaximalrpm4Router, 3000);
    // OK changes the parameters in memory and leaves the disk alone. The file appears with
    // SaveParameters, which is why the reload comes after it.
    EXPECT_FALSE(std::filesystem::exists(ParameterFile()));
    card.SaveParameters();
    const MachineParameters fresh = LoadedFromDisk();
    EXPECT_EQ(fresh.m_iMinimalrpm4Router, 2500);
    EXPECT_EQ(fresh.m_dMaximalVol4Router, 9.5);
}

TEST_F(HeadDialogs, AfterTheRouterDialogThePanelSpeedAndTheAnalogOutputFollow) {
    ruviri::gts::SimCard sim;
    GT_SetCardNo(0);
    GT_Open(0, 1);
    sim.ClearJournal();
    // The handler has to be registered before the call below, because that call is modal and
    // returns once the handler has clicked the button.
    dialog_test::WhenOpen([](QDialog& open) { Click(open, IDOK); });
    EXPECT_EQ(RunRouterSpeedSetting(card, 50), IDOK);
    EXPECT_EQ(card.m_Para.m_dRouterSpeedRatio, 0.5);
    // The ratio 0.5 is applied between the limits of the range: 1000 + 0.5 * (3000 - 1000) = 2000.
    EXPECT_EQ(panels.spindleSpeed, 2000);
    std::vector<std::vector<double>> dac;
    for (const auto& record : sim.JournalCopy().calls) {
        if (record.call == ruviri::gts::GtsCall::SetDac) {
            // A record counts its used arguments in argumentCount, so just that many are copied
            // and compared.
            dac.emplace_back(record.arguments.begin(), record.arguments.begin() + record.argumentCount);
        }
    }
    // An assertion that ends the test here, since dac[0] would not exist if no output call had
    // been recorded.
    ASSERT_EQ(dac.size(), 1u);
    EXPECT_EQ(dac[0], (std::vector<double>{11, 16383, 1}));

    // Cancelled: nothing follows.
    sim.ClearJournal();
    // The value -1 is a marker: if the cancelled dialog still set the panel, it would be replaced.
    panels.spindleSpeed = -1;
    dialog_test::WhenOpen([](QDialog& open) { Click(open, IDCANCEL); });
    EXPECT_EQ(RunRouterSpeedSetting(card, 80), IDCANCEL);
    EXPECT_EQ(card.m_Para.m_dRouterSpeedRatio, 0.5);
    EXPECT_EQ(panels.spindleSpeed, -1);
    GT_Close();
}

TEST_F(HeadDialogs, DualBeamChoicesAndRunTimeFlags) {
    // The arrays of four follow the order 1183, 1185, 1184, 1186, so the first two entries belong
    // to beam 1 and the last two to beam 2. In a stored value, 1 stands for the first box of a
    // beam, 2 for the second, 3 for both and 0 for neither.
    struct Case {
        int stored[2];
        bool opened[4];  // 1183, 1185, 1184, 1186
        bool checked[4];
        int storedAfter[2];
        int flags[2];
    };
    // In the first case beam 1 opens with 3, so both its boxes are ticked. Leaving just 1185
    // ticked stores 2, and the flag becomes 1 because the value is not 0. Beam 2 ends with no
    // tick, so it stores 0 and its flag is 0. A stored 5 ticks nothing, so values are compared
    // whole and not bit by bit.
    const Case cases[] = {
        // Only "Cutter #3" for beam 1; beam 2 cleared.
        {{3, 1}, {true, true, true, false}, {false, true, false, false}, {2, 0}, {1, 0}},
        // A stored 5 opens cleared and stores 0.
        {{5, 2}, {false, false, false, true}, {false, false, false, true}, {0, 2}, {0, 1}},
        {{1, 3}, {true, false, true, true}, {true, true, true, true}, {3, 3}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored[0] * 10 + c.stored[1]);
        card.m_Para.m_iMachineType = 2;  // the flags follow whatever the machine type
        card.m_Para.m_iUsingCutter[0] = c.stored[0];
        card.m_Para.m_iUsingCutter[1] = c.stored[1];
        // Both flags start at 7, which OnOK does not produce in these cases, so a flag it failed
        // to write would show up.
        card.m_bCardPair[0] = card.m_bCardPair[1] = 7;
        CDlgDualbeamParameter dialog(nullptr, &card);
        dialog.OnInitDialog();
        const int boxes4[4] = {1183, 1185, 1184, 1186};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Item<QCheckBox>(dialog, boxes4[i])->isChecked(), c.opened[i]) << boxes4[i];
            SetCheck(dialog, boxes4[i], c.checked[i]);
        }
        dialog.OnOK();
        EXPECT_EQ(card.m_Para.m_iUsingCutter[0], c.storedAfter[0]);
        EXPECT_EQ(card.m_Para.m_iUsingCutter[1], c.storedAfter[1]);
        EXPECT_EQ(card.m_bCardPair[0], c.flags[0]);
        EXPECT_EQ(card.m_bCardPair[1], c.flags[1]);
    }
    card.SaveParameters();
    // The 3 comes from the last case above, so this check depends on the order of the cases.
    EXPECT_EQ(LoadedFromDisk().m_iUsingCutter[0], 3);
    CDlgDualbeamParameter dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), "T368");
    EXPECT_EQ(Item<QCheckBox>(dialog, 1185)->text(), "T371");
}

TEST_F(HeadDialogs, TapingHeadPortsAndValues) {
    // The dialog cannot show this port, so the list opens with no entry selected (index -1).
    card.m_Para.m_iA4HomePort = 22;  // outside the list
    CDlgTapePara dialog(nullptr, &card);
    dialog.OnInitDialog();
    // Entry 0 is "none", which makes the index of an entry equal to its port number: port 4 is at
    // index 4.
    EXPECT_EQ(Item<QComboBox>(dialog, 1609)->currentIndex(), 4);
    EXPECT_EQ(Item<QComboBox>(dialog, 1614)->currentText(), "16");
    EXPECT_EQ(Item<QComboBox>(dialog, 1610)->currentIndex(), -1);
    EXPECT_EQ(Item<QComboBox>(dialog, 1611)->itemText(0), "none");
    EXPECT_EQ(Shown(dialog, 1383), "2.5");
    Choose(dialog, 1609, 0);   // none
    Choose(dialog, 1613, 16);  // 16
    Type(dialog, 1389, "8.25");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const MachineParameters& p = card.m_Para;
    EXPECT_EQ(p.m_iswitchPort2, 0);
    EXPECT_EQ(p.m_comboTapeCutPort, 16);
    EXPECT_EQ(p.m_comboTapeCheckPort, 16);
    // Nobody chose an entry: the stored port stays.
    EXPECT_EQ(p.m_iA4HomePort, 22);
    EXPECT_EQ(p.m_dDisAfterCutTape, 8.25);
    card.SaveParameters();
    const MachineParameters fresh = LoadedFromDisk();
    EXPECT_EQ(fresh.m_comboTapeCutPort, 16);
    EXPECT_EQ(fresh.m_dDisAfterCutTape, 8.25);
}

TEST_F(HeadDialogs, TheTapingHeadFiltersTheArrowKeys) {
    CDlgTapePara dialog(nullptr, &card);
    // The key is sent while the dialog is shown modally, so it passes the dialog's own key
    // handling before it reaches the list.
    dialog_test::WhenOpen([](QDialog& open) {
        auto* list = Item<QComboBox>(open, 1609);
        list->setFocus();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(list, &down);
        // A combo box moves to the next entry on Down, here from 4 to 5. The index stays at 4
        // because the dialog takes the key first.
        EXPECT_EQ(list->currentIndex(), 4);
        open.reject();
    });
    dialog.DoModal();
}

TEST_F(HeadDialogs, CancelAfterEditingEveryFieldLeavesTheFileAsItWas) {
    card.SaveParameters();
    // The bytes are the reference for the end of the test, where the parameters are saved again
    // after the three dialogs were cancelled.
    const std::string before = FileBytes();
    auto editAll = [](QDialog& open) {
        for (QLineEdit* edit : open.findChildren<QLineEdit*>()) {
            edit->setText("42");
        }
        for (QCheckBox* check : open.findChildren<QCheckBox*>()) {
            // Inverting the state makes each box differ from how it opened, whichever way that
            // was.
            check->setChecked(!check->isChecked());
        }
        for (QComboBox* list : open.findChildren<QComboBox*>()) {
            list->setCurrentIndex(9);
        }
        Click(open, IDCANCEL);
    };
    {
        CDlgRouterRPMSetting dialog(nullptr, &card);
        dialog_test::WhenOpen(editAll);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    {
        CDlgDualbeamParameter dialog(nullptr, &card);
        dialog_test::WhenOpen(editAll);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    {
        CDlgTapePara dialog(nullptr, &card);
        dialog_test::WhenOpen(editAll);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // This save carries whatever is in memory, so a value that one of the cancelled dialogs had
    // put into card.m_Para would change the bytes.
    card.SaveParameters();
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(HeadDialogs, ANonNumberIsNamedNothingIsStoredAndTheDialogStaysOpen) {
    {
        CDlgTapePara dialog(nullptr, &card);
        dialog_test::WhenOpen([&](QDialog& open) {
            Choose(open, 1609, 9);
            Type(open, 1383, "1");
            // The text "nan" is one that common number parsers accept, so it needs a refusal of
            // its own. The list and edit 1383 hold valid input, which shows that one bad field
            // holds back the good ones too.
            Type(open, 1386, "nan");
            Click(open, IDOK);
            // This has to be checked inside the handler, because the dialog is closed by the
            // reject that follows.
            EXPECT_TRUE(open.isVisible());
            open.reject();
        });
        dialog.DoModal();
        EXPECT_EQ(card.m_Para.m_iswitchPort2, 4);
        EXPECT_EQ(card.m_Para.m_dDownHeight_tape, 2.5);
        ASSERT_EQ(boxes.size(), 1u);
        // The message has two lines, the general text and then the name of the field that could
        // not be read.
        EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\n" + Text(1499));
    }
    // The boxes of the first part are dropped so that the count of one below belongs to the router
    // dialog.
    boxes.clear();
    {
        CDlgRouterRPMSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        Type(dialog, 1383, "2");
        Type(dialog, 1386, "3.5");  // not an integer
        dialog.OnOK();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(card.m_Para.m_dMinimalVol4Router, 1.5);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], Text(CSettingsDialog::kTextNotANumber) + "\n" + Text(2870));
    }
}

}  // namespace
