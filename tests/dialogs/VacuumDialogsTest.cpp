// The vacuum zone dialogs, the fan area dialog and the paper-cutting machine's port test on the
// simulated card: the outputs each button switches, the colours read back, what store and apply
// keep, and the parameter file after a save and after a cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/ButtonST.h"
#include "dialogs/settings/DlgEngravingSetting.h"
#include "dialogs/settings/DlgFanAreas.h"
#include "dialogs/settings/DlgMultiAreaOperationRouter.h"
#include "dialogs/settings/DlgSMallPortTest.h"
#include "dialogs/settings/DlgSmallMachineSetting.h"
#include "dialogs/settings/EngravingMachineControlPannel.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardUnits.h"
#include "machine/card/RunFlags.h"
#include "platform/win/TimeSource.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"
#include "tests/machine/CardMotionSupport.h"

namespace {

namespace fs = std::filesystem;
using card_test::MotionFixture;
using card_test::Text;
using ruviri::gts::OutputKind;
using settings_test::Choose;
using settings_test::Click;
using settings_test::Item;
using settings_test::Type;

// Green marks a zone or fan area whose output is off. An output that is on shows grey in the zone
// dialogs and red in the fan area dialog.
constexpr COLORREF kGreen = RGB(50, 255, 50);
constexpr COLORREF kGrey = RGB(200, 200, 200);
constexpr COLORREF kRed = RGB(255, 50, 50);

// Lets the dialogs switch outputs on the simulated card and looks at the result from two sides.
// GeneralOn asks the card for the present state, while the simulator's journal keeps each write,
// so a test can also prove that a click wrote nothing. FileBytes and Reloaded tell a change in
// memory from one that reached the parameter file.
class VacuumDialogs : public MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        g_LangTable.SetTexts(card_test::NumberedTexts(9900));
        g_iDisplayUnit = 0;
        fs::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        fs::remove(card.GetParameterFilePath().GetString());
        g_bBypassExtModule = 0;
        // The zone tables reach the extended modules.
        GT_OpenExtMdl("gts.dll");
        // Emptied after the modules are opened, so the journal starts with what the test itself
        // does.
        sim.ClearJournal();
    }
    void TearDown() override {
        g_bBypassExtModule = 0;
        MotionFixture::TearDown();
    }
    std::string FileBytes() { return ruviri::test::ReadFileBytes(card.GetParameterFilePath().GetString()); }
    // Loads into a new object, so a value found there was in the file and not left over in the
    // card's parameters.
    MachineParameters Reloaded() {
        MachineParameters fresh;
        fresh.Load(card.GetParameterFilePath());
        return fresh;
    }
    // The last word written to extended module `module`, or -1.
    long LastModuleWord(int module) const {
        // The journal runs in order of time, so the last match wins. One word carries all outputs
        // of a module: port n is bit n - 1, and a low bit means on. The result stays -1 if the
        // module was never written.
        long word = -1;
        for (const auto& event : sim.JournalCopy().outputs)
            if (event.kind == OutputKind::Extended && event.index == module)
                word = event.after;
        return word;
    }
    int ModuleWrites() const {
        int count = 0;
        for (const auto& event : sim.JournalCopy().outputs)
            count += event.kind == OutputKind::Extended ? 1 : 0;
        return count;
    }
    bool GeneralOn(int port) { return card.IsOutputOn(1, port); }
    static COLORREF Colour(CButtonST* button) { return button->GetColor(CButtonST::BTNST_COLOR_BK_OUT); }
    bool Shows(int text) const {
        return std::any_of(boxes.begin(), boxes.end(),
                           [&](const card_test::Box& b) { return b.text == Text(text); });
    }
};

// --- Vacuum zones ------------------------------------------------------------------------------------

TEST_F(VacuumDialogs, FirstVariantLabelsAndWiring) {
    // The port tables count from 0 and the zones from 1, so zone 17 is entry 16.
    MachineParameters& p = card.m_Para;
    p.m_iMulti_Area_port_router[16] = 3;  // zone 17
    p.m_iMulti_Area_port_router[0] = 5;   // zone 1
    p.m_iMulti_Area_port_router[1] = 0;   // zone 2: none
    CDlgMultiAreaOperationRouter dialog(nullptr, &card);
    dialog.OnInitDialog();
    // The labels do not follow the zone numbers: zone 17 is labelled 1 and zone 1 is labelled 9.
    // The accessible name carries the real number.
    EXPECT_EQ(dialog.ZoneButton(17)->text(), "1");
    EXPECT_EQ(dialog.ZoneButton(17)->objectName(), "1508");
    EXPECT_EQ(dialog.ZoneButton(1)->text(), "9");
    EXPECT_EQ(dialog.ZoneButton(17)->accessibleName(), "17");
    // The first button has the focus when the dialog opens: its number stays readable.
    for (int index :
         {CButtonST::BTNST_COLOR_FG_OUT, CButtonST::BTNST_COLOR_FG_IN, CButtonST::BTNST_COLOR_FG_FOCUS})
        EXPECT_NE(dialog.ZoneButton(1)->GetColor(index), Colour(dialog.ZoneButton(1))) << index;
    // The port list of a zone has the id 1578 plus the zone number, here 1578 + 17.
    EXPECT_EQ(Item<QComboBox>(dialog, 1595)->currentIndex(), 3);
    // Zone 17 follows general output 3: off at start (open, green).
    EXPECT_FALSE(GeneralOn(3));
    EXPECT_EQ(Colour(dialog.ZoneButton(17)), kGreen);
    // The output is switched behind the dialog's back, so the grey seen after the next click shows
    // that the dialog reads the card again instead of remembering its own clicks.
    card.OutputOnWait(1, 3, 0);
    dialog.OnZoneClicked(2);  // any click refreshes; zone 2 has no port
    EXPECT_EQ(Colour(dialog.ZoneButton(17)), kGrey);
    // The click reverses the state just read, so the output goes off and the zone returns to
    // green.
    dialog.OnZoneClicked(17);
    EXPECT_FALSE(GeneralOn(3));
    EXPECT_EQ(Colour(dialog.ZoneButton(17)), kGreen);
    // Zone 1 switches bit 5 of module 0 and shows the state read back.
    sim.ClearJournal();
    dialog.OnZoneClicked(1);
    EXPECT_EQ(card.GetExtOutputState(5), 1);
    EXPECT_EQ(LastModuleWord(0) & (1 << 4), 0) << "bit 5 written low (on)";
    EXPECT_EQ(Colour(dialog.ZoneButton(1)), kGrey);
    dialog.OnZoneClicked(1);
    EXPECT_EQ(card.GetExtOutputState(5), 0);
    EXPECT_EQ(Colour(dialog.ZoneButton(1)), kGreen);
    // A zone on "none" reads closed and switches nothing.
    EXPECT_EQ(Colour(dialog.ZoneButton(2)), kGrey);
    // The journal is emptied before the click, so an empty journal afterwards proves that neither
    // a module nor a card output was written.
    sim.ClearJournal();
    dialog.OnZoneClicked(2);
    EXPECT_EQ(ModuleWrites(), 0);
    EXPECT_TRUE(sim.JournalCopy().outputs.empty());
    EXPECT_EQ(Colour(dialog.ZoneButton(2)), kGrey);
}

// Each module serves sixteen zones: zone 17 gives (17 - 1) / 16 = module 1, and zone 49 gives 48 /
// 16 = module 3. The table holds the port within that module, here 2 and 7. Unlike in the first
// variant, the labels are the zone numbers.
TEST_F(VacuumDialogs, FourthVariantUsesOneModulePerSixteenZones) {
    MachineParameters& p = card.m_Para;
    p.m_iMulti_Area_port_New[16] = 2;  // zone 17
    p.m_iMulti_Area_port_New[48] = 7;  // zone 49
    CDlgMultiAreaOperationRouter3 dialog(nullptr, &card);
    dialog.OnInitDialog();
    ASSERT_EQ(dialog.ZoneCount(), 60);
    // In this variant the list ids start one lower, at 1575 plus the zone number.
    EXPECT_EQ(Item<QComboBox>(dialog, 1575 + 17)->currentIndex(), 2);
    dialog.OnZoneClicked(17);
    EXPECT_EQ(card.GetModuleOutputState(1, 2), 1);
    EXPECT_EQ(LastModuleWord(1) & (1 << 1), 0);
    dialog.OnZoneClicked(49);
    EXPECT_EQ(card.GetModuleOutputState(3, 7), 1);
    EXPECT_EQ(Colour(dialog.ZoneButton(49)), kGrey);
    dialog.OnZoneClicked(49);
    EXPECT_EQ(card.GetModuleOutputState(3, 7), 0);
    EXPECT_EQ(Colour(dialog.ZoneButton(49)), kGreen);
    EXPECT_EQ(dialog.ZoneButton(60)->text(), "60");
}

TEST_F(VacuumDialogs, ModuleVariantsSwitchModuleOneThenZero) {
    MachineParameters& p = card.m_Para;
    p.m_iMulti_Area_port_router[0] = 4;   // zone 1 on module 1
    p.m_iMulti_Area_port_router[17] = 9;  // zone 18 on module 0
    // Both variants read the same table and differ in their number of zones, 18 or 32. Zone 1 is
    // found on module 1 and zone 18 on module 0 in each of them.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        std::unique_ptr<CDlgMultiAreaOperationRouterBase> dialog;
        if (variant == 0)
            dialog = std::make_unique<CDlgMultiAreaOperationRouter1>(nullptr, &card);
        else
            dialog = std::make_unique<CDlgMultiAreaOperationRouter2>(nullptr, &card);
        dialog->OnInitDialog();
        EXPECT_EQ(dialog->ZoneCount(), variant == 0 ? 18 : 32);
        dialog->OnZoneClicked(1);
        EXPECT_EQ(card.GetModuleOutputState(1, 4), 1);
        dialog->OnZoneClicked(18);
        EXPECT_EQ(card.GetModuleOutputState(0, 9), 1);
        // The second clicks switch both outputs off again, so the next variant also starts with
        // them off.
        dialog->OnZoneClicked(1);
        dialog->OnZoneClicked(18);
        EXPECT_EQ(card.GetModuleOutputState(1, 4), 0);
        EXPECT_EQ(card.GetModuleOutputState(0, 9), 0);
    }
}

TEST_F(VacuumDialogs, StoreByModeAndOpenZones) {
    MachineParameters& p = card.m_Para;
    // Every zone on a port and closed (module bits on, card outputs on).
    for (int z = 1; z <= 24; ++z)
        p.m_iMulti_Area_port_router[z - 1] = z <= 16 ? z : z - 16;
    for (int z = 1; z <= 16; ++z)
        card.SetExtOutputOn(z);
    for (int port = 1; port <= 8; ++port)
        card.OutputOnWait(1, port, 0);
    // 7 is neither of the flags a store writes, so a 7 found later means the entry was left alone.
    for (int z = 0; z < 24; ++z)
        p.m_iMulti_Area_Port_router_status[z] = 7;
    // In mode 1 the open flags are left alone without a message. In mode 0 the store needs at
    // least one open zone: with none it shows text 1075 and keeps the flags, and with zone 3 open
    // it writes 1 for that zone and 0 for the others.
    struct Case {
        int mode;
        bool openZone3;
        bool message;
    } cases[] = {{1, false, false}, {0, false, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.openZone3);
        boxes.clear();
        // Switching the output off opens the zone. This stays so for the rest of the test, which
        // is why the case with an open zone comes last.
        if (c.openZone3)
            card.SetExtOutputOff(3);
        CDlgMultiAreaOperationRouter dialog(nullptr, &card);
        dialog.OnInitDialog();
        Item<QRadioButton>(dialog, c.mode == 0 ? 1054 : 1055)->setChecked(true);
        Item<QCheckBox>(dialog, 1183)->setChecked(true);
        Choose(dialog, 1579, 16);  // zone 1's list
        // The table entry is set after the choice in the list, so the 16 checked below can come
        // only from the store button.
        p.m_iMulti_Area_port_router[0] = 1;
        dialog.setResult(-1);
        Click(dialog, 1561);
        EXPECT_EQ(p.m_iMulti_Area_port_router[0], 16) << "the port table is stored in every case";
        EXPECT_EQ(p.m_iFacAreaCtrlMode, c.mode);
        EXPECT_EQ(p.m_bDisplayArea, 1);
        EXPECT_EQ(Shows(1075), c.message);
        if (!c.openZone3) {
            EXPECT_EQ(p.m_iMulti_Area_Port_router_status[2], 7) << "open flags kept";
        } else {
            for (int z = 1; z <= 24; ++z)
                EXPECT_EQ(p.m_iMulti_Area_Port_router_status[z - 1], z == 3 ? 1 : 0) << z;
        }
        EXPECT_EQ(dialog.result(), -1) << "store does not close";
        // Put back, so that the next dialog opens with zone 1 on port 1 again.
        p.m_iMulti_Area_port_router[0] = 1;
    }
}

TEST_F(VacuumDialogs, StoreSavesAndCloseKeepsTheFile) {
    MachineParameters& p = card.m_Para;
    card.SaveParameters();
    // Reference bytes: equal bytes later mean that the dialog did not change the file.
    const std::string saved = FileBytes();
    {
        CDlgMultiAreaOperationRouter3 dialog(nullptr, &card);
        dialog.OnInitDialog();
        Choose(dialog, 1576, 9);
        // Closing drops the choice: neither the file nor the table entry takes the 9.
        dialog.reject();
        EXPECT_EQ(FileBytes(), saved);
        EXPECT_EQ(p.m_iMulti_Area_port_New[0], 0);
    }
    CDlgMultiAreaOperationRouter3 dialog(nullptr, &card);
    dialog.OnInitDialog();
    Choose(dialog, 1576, 9);
    Item<QRadioButton>(dialog, 1055)->setChecked(true);
    // OK puts the choices into the card's parameters and leaves the dialog open. They reach the
    // file only through the SaveParameters call that follows.
    dialog.OnOK();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "OK stores without closing";
    EXPECT_EQ(FileBytes(), saved) << "store writes no file";
    card.SaveParameters();
    EXPECT_EQ(Reloaded().m_iMulti_Area_port_New[0], 9);
    EXPECT_EQ(Reloaded().m_iFacAreaCtrlMode, 1);
}

TEST_F(VacuumDialogs, ZoneOpenerChoosesTheTableSize) {
    for (int zones32 = 0; zones32 < 2; ++zones32) {
        card.m_Para.m_bMultiArea_router432 = zones32;
        int shown = 0;
        // The opener blocks until its dialog closes, so the callback reads the number of zones and
        // closes it. The cast goes to the common base class, since either variant may open.
        dialog_test::WhenOpen([&shown](QDialog& open) {
            shown = static_cast<CDlgMultiAreaOperationRouterBase&>(open).ZoneCount();
            open.reject();
        });
        RunVacuumZoneDialog(nullptr, &card);
        EXPECT_EQ(shown, zones32 != 0 ? 32 : 24);
    }
}

// --- Fan areas ---------------------------------------------------------------------------------------

TEST_F(VacuumDialogs, FanAreaLayout) {
    MachineParameters& p = card.m_Para;
    // The last case goes beyond both limits: 9 front areas are cut to 4, and -3 back areas are
    // raised to 0.
    struct Case {
        int front, back;
    } cases[] = {{4, 0}, {2, 2}, {9, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front * 10 + c.back);
        p.m_iFrontAreaNum = c.front;
        p.m_iBackAreaNum = c.back;
        CDlgFanAreas dialog(nullptr, &card);
        dialog.OnInitDialog();
        // The areas share what is left of the dialog inside margins of 50 at the left and right,
        // 120 at the top and 60 at the bottom.
        const QRect area(50, 120, dialog.width() - 100, dialog.height() - 180);
        const int front = std::clamp(c.front, 0, 4);
        const int back = std::clamp(c.back, 0, 2);
        EXPECT_EQ(Item<QLineEdit>(dialog, 1383)->text().toInt(), front);
        // Front areas take the full width when there are no back areas and the left half
        // otherwise.
        const int column = back == 0 ? area.width() : area.width() / 2;
        for (int i = 0; i < front; ++i) {
            const QRect r = dialog.AreaButton(1 + i)->geometry();
            EXPECT_TRUE(dialog.AreaButton(1 + i)->isVisibleTo(&dialog));
            EXPECT_EQ(r.left(), area.left());
            EXPECT_EQ(r.width(), column);
            // The areas are stacked from the bottom upwards. QRect::bottom() is the last row
            // inside the rectangle, so 1 is added on both sides to compare real edges.
            EXPECT_EQ(r.bottom() + 1, area.bottom() + 1 - i * area.height() / front);
        }
        for (int j = 0; j < back; ++j) {
            // Back areas are numbered after the front ones: with 2 and 2, buttons 1 and 2 are in
            // front, 3 and 4 at the back, and 5 and 6 are hidden.
            const QRect r = dialog.AreaButton(1 + front + j)->geometry();
            EXPECT_EQ(r.right() + 1, area.right() + 1);
            EXPECT_EQ(r.bottom() + 1, area.bottom() + 1 - j * area.height() / back);
        }
        for (int n = front + back + 1; n <= 6; ++n)
            EXPECT_FALSE(dialog.AreaButton(n)->isVisibleTo(&dialog)) << n;
    }
}

TEST_F(VacuumDialogs, FanAreaApplyAndLastOpenArea) {
    MachineParameters& p = card.m_Para;
    p.m_iFrontAreaNum = 2;
    p.m_iBackAreaNum = 0;
    // Ports and open flags are parallel arrays, one entry per area, so they are emptied and filled
    // together.
    p.m_iArea_nPort.RemoveAll();
    p.m_bArea_nPort_status.RemoveAll();
    p.m_iArea_nPort.Add(4);
    p.m_iArea_nPort.Add(6);
    p.m_bArea_nPort_status.Add(0);
    p.m_bArea_nPort_status.Add(0);
    card.SaveParameters();
    const std::string saved = FileBytes();
    CDlgFanAreas dialog(nullptr, &card);
    dialog.OnInitDialog();
    // Both open: closing area 1 switches output 4 on; area 2, the last open one, stays open.
    EXPECT_EQ(Colour(dialog.AreaButton(1)), kGreen);
    dialog.OnAreaClicked(1);
    EXPECT_TRUE(GeneralOn(4));
    EXPECT_EQ(Colour(dialog.AreaButton(1)), kRed);
    // With area 1 closed this is the last open area, so the click changes nothing: output 6 stays
    // off and the button green.
    dialog.OnAreaClicked(2);
    EXPECT_FALSE(GeneralOn(6));
    EXPECT_EQ(Colour(dialog.AreaButton(2)), kGreen);
    // Apply with the same sum records which areas are open.
    Click(dialog, 1489);
    // A flag of 1 means open: area 1 was closed above and gets 0, while area 2 gets 1.
    EXPECT_EQ(p.m_bArea_nPort_status[0], 0);
    EXPECT_EQ(p.m_bArea_nPort_status[1], 1);
    EXPECT_EQ(FileBytes(), saved) << "apply writes no file";
    // Changing F from 2 to 3 resets the ports and flags.
    Type(dialog, 1383, "3");
    Click(dialog, 1489);
    ASSERT_EQ(p.m_iArea_nPort.GetSize(), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(p.m_iArea_nPort[n], 0);
        EXPECT_EQ(p.m_bArea_nPort_status[n], 0);
    }
    EXPECT_TRUE(dialog.AreaButton(3)->isVisibleTo(&dialog));
    card.SaveParameters();
    EXPECT_EQ(Reloaded().m_iFrontAreaNum, 3);
}

TEST_F(VacuumDialogs, FanAreaPumpsAndTables) {
    MachineParameters& p = card.m_Para;
    // These two switches together lead to the dual-pump case, in which area 2 stands for the
    // output in m_iBackCylinderPort.
    p.m_bUseDualBump = 1;
    p.m_bK52080 = 1;
    p.m_iFanPort = 2;
    p.m_iBackCylinderPort = 3;
    {
        CDlgFanAreas dialog(nullptr, &card);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.OperatingCase(), CDlgFanAreas::Case::DualPump);
        dialog.OnAreaClicked(2);
        EXPECT_TRUE(GeneralOn(3));
        EXPECT_EQ(Colour(dialog.AreaButton(2)), kRed);
        // The pump's name stays readable on its state colour, focused or not.
        for (int index :
             {CButtonST::BTNST_COLOR_FG_OUT, CButtonST::BTNST_COLOR_FG_IN, CButtonST::BTNST_COLOR_FG_FOCUS})
            EXPECT_NE(dialog.AreaButton(2)->GetColor(index), kRed) << index;
        dialog.OnAreaClicked(2);
        EXPECT_FALSE(GeneralOn(3));
    }
    // With the dual pump off, machine type 4 leads to the table case.
    p.m_bUseDualBump = 0;
    p.m_iMachineType = 4;
    p.m_combo_table_Port = 7;
    p.m_combo_table_port_rear = 8;
    for (int extended = 0; extended < 2; ++extended) {
        SCOPED_TRACE(extended);
        // With both flags on, the tables are switched through the extended outputs, otherwise
        // through the card's general ones. The two lambdas below read the matching side.
        p.m_bisS3 = extended;
        p.m_bisS3_T = extended;
        auto front = [&] { return extended ? card.GetExtOutputState(7) == 1 : GeneralOn(7); };
        auto rear = [&] { return extended ? card.GetExtOutputState(8) == 1 : GeneralOn(8); };
        CDlgFanAreas dialog(nullptr, &card);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.OperatingCase(), CDlgFanAreas::Case::TableType);
        dialog.OnAreaClicked(1);
        EXPECT_TRUE(front());
        // Only one table may run. The click on the rear one is ignored until the front output is
        // off, and is obeyed after that.
        dialog.OnAreaClicked(2);
        EXPECT_FALSE(rear()) << "the rear table waits while the front one runs";
        dialog.OnAreaClicked(1);
        EXPECT_FALSE(front());
        dialog.OnAreaClicked(2);
        EXPECT_TRUE(rear());
        // Leaves both outputs off, so the round with extended outputs does not start with a
        // running table.
        dialog.OnAreaClicked(2);
        EXPECT_FALSE(rear());
    }
}

// --- Port test ---------------------------------------------------------------------------------------

TEST_F(VacuumDialogs, PortTestHeadButtonsAndBoxes) {
    MachineParameters& p = card.m_Para;
    // The head labels show the tool number plus one, so tool 0 reads #1 and tool 2 reads #3.
    p.m_iCurrentTool[0] = 0;
    p.m_iCurrentTool[1] = 2;
    p.m_iPunchUpPort = 9;
    p.m_iPunchDownPort = 0;
    p.m_i5VoltPort = 10;
    p.m_combo_SunkPaper_Port = 11;
    p.m_combo_table_Port = 12;
    // Switched on before the dialog opens, to show that the box does not follow the output's
    // state.
    card.OutputOnWait(1, 11, 0);
    CDlgSMallPortTest dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetDlgItemText(1489), "#1_" + Text(1266));
    EXPECT_EQ(dialog.GetDlgItemText(1494), "#3_" + Text(1267));
    sim.ClearJournal();
    Click(dialog, 1489);
    EXPECT_TRUE(sim.JournalCopy().outputs.empty()) << "head 0 is no creasing head";
    // One button switches output 10 on and the other switches it off. The count of one word proves
    // that no other general output was written on the way.
    Click(dialog, 1490);
    EXPECT_TRUE(GeneralOn(10));
    EXPECT_EQ(card_test::MotionFixture::GeneralOutputWords().size(), 1u) << "only the 5-volt output";
    Click(dialog, 1493);
    EXPECT_FALSE(GeneralOn(10));
    // The sucker output is on, yet its box opens unticked; the tick switches nothing new.
    EXPECT_FALSE(Item<QCheckBox>(dialog, 1183)->isChecked());
    sim.ClearJournal();
    // Ticking asks for "on", which the output already is, so nothing is written. Taking the tick
    // away then really switches it off.
    Click(dialog, 1183);
    EXPECT_TRUE(sim.JournalCopy().outputs.empty());
    Click(dialog, 1183);
    EXPECT_FALSE(GeneralOn(11));
    // On an S3-T machine that is not an M8-3050 the table box switches the extended output.
    p.m_bisS3 = 1;
    p.m_bisS3_T = 1;
    p.m_bM83050 = 0;
    Click(dialog, 1185);
    EXPECT_EQ(card.GetExtOutputState(12), 1);
    EXPECT_FALSE(GeneralOn(12));
    Click(dialog, 1185);
    EXPECT_EQ(card.GetExtOutputState(12), 0);
}

// --- Paper-cutting settings ---------------------------------------------------------------------------

TEST_F(VacuumDialogs, PaperCuttingPortsLengthsAndFile) {
    MachineParameters& p = card.m_Para;
    p.m_combo_SunkPaper_Port = 4;
    p.m_combo_Feed_Port = 0;
    p.m_dSunkPaperPos = 100.0;
    p.m_dSuckPaperVel = 100.0;
    p.m_iSuckPaperDelayBefore = 250;
    card.SaveParameters();
    const std::string saved = FileBytes();
    {
        g_iDisplayUnit = 1;
        CDlgSmallMachineSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        // Only the length is converted for inch display; the speed and the delay appear as stored.
        EXPECT_EQ(settings_test::Shown(dialog, 1393), CSettingsDialog::FormatDouble(MmToUnit(100.0)));
        EXPECT_EQ(settings_test::Shown(dialog, 1390), "100") << "speeds are not converted";
        EXPECT_EQ(settings_test::Shown(dialog, 1383), "250") << "times are not converted";
        Type(dialog, 1393, "1");
        Choose(dialog, 1579, 0);
        Choose(dialog, 1581, 16);
        dialog.reject();
        EXPECT_EQ(FileBytes(), saved);
        EXPECT_EQ(p.m_combo_SunkPaper_Port, 4);
        // The same dialog is set up again, which loads the controls from the parameters and drops
        // the edits rejected above.
        dialog.OnInitDialog();
        Type(dialog, 1393, "1");
        Choose(dialog, 1579, 0);
        Choose(dialog, 1581, 16);
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        g_iDisplayUnit = 0;
    }
    EXPECT_EQ(FileBytes(), saved) << "OK writes no file";
    // One typed inch becomes 25.400000000102 mm, the factor the conversion uses. The value read
    // back from the file is compared with 25.4 within a tolerance.
    EXPECT_DOUBLE_EQ(p.m_dSunkPaperPos, 25.400000000102);
    card.SaveParameters();
    const MachineParameters fresh = Reloaded();
    EXPECT_EQ(fresh.m_combo_SunkPaper_Port, 0);
    EXPECT_EQ(fresh.m_combo_Feed_Port, 16);
    EXPECT_NEAR(fresh.m_dSunkPaperPos, 25.4, 1e-6);
    EXPECT_DOUBLE_EQ(fresh.m_dSuckPaperVel, 100.0);
    // A field without a number stores nothing, neither by the save button nor by OK: the port
    // chosen beside it stays as it was.
    CDlgSmallMachineSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    // A valid choice is placed beside the bad number to show that nothing is stored in part. The
    // save button and OK each show one message, which makes the two boxes.
    Choose(dialog, 1579, 7);
    Type(dialog, 1393, "12x");
    boxes.clear();
    Click(dialog, 1382);
    dialog.setResult(-1);
    dialog.OnOK();
    EXPECT_EQ(boxes.size(), 2u) << "the number message, each time";
    EXPECT_EQ(dialog.result(), -1);
    EXPECT_EQ(p.m_combo_SunkPaper_Port, 0);
}

TEST_F(VacuumDialogs, PaperCuttingRollBoxAndCancel) {
    MachineParameters& p = card.m_Para;
    p.m_bSpecialMachine = 1;
    p.m_bisS3 = 1;
    p.m_bM83050 = 0;
    p.m_dTableSizeX = 1200.0;
    p.m_dTableSizeY = 800.0;
    // Both travels are 50 mm more than the table, so a change of the table that leaves the travel
    // behind would show.
    p.m_dAxisMaxTravel[0] = 1250.0;
    p.m_dAxisMaxTravel[1] = 850.0;
    {
        p.m_dRollerWidth = 0.0;
        CDlgSmallMachineSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        Click(dialog, 2107);
        EXPECT_DOUBLE_EQ(p.m_dTableSizeX, 1200.0) << "a roll width of 0 changes no table";
        dialog.reject();
    }
    p.m_dRollerWidth = 300.0;
    CDlgSmallMachineSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_FALSE(Item<QWidget>(dialog, 1491)->isVisibleTo(&dialog));
    // The tick takes the roll width off the table and the travel in X: 1200 - 300 = 900 and 1250 -
    // 300 = 950. Y stays as it was. A second click adds the 300 again.
    Click(dialog, 2107);
    EXPECT_DOUBLE_EQ(p.m_dTableSizeX, 900.0);
    EXPECT_DOUBLE_EQ(p.m_dAxisMaxTravel[0], 950.0);
    EXPECT_DOUBLE_EQ(p.m_dTableSizeY, 800.0);
    EXPECT_TRUE(Item<QWidget>(dialog, 1491)->isVisibleTo(&dialog));
    Click(dialog, 2107);
    EXPECT_DOUBLE_EQ(p.m_dTableSizeX, 1200.0);
    EXPECT_DOUBLE_EQ(p.m_dAxisMaxTravel[0], 1250.0);
    // The roll box is ticked and the table already shortened when the dialog is cancelled, so
    // Cancel has to undo a change that is in the parameters by then.
    Click(dialog, 2107);
    dialog.reject();
    EXPECT_DOUBLE_EQ(p.m_dTableSizeX, 1200.0) << "Cancel puts the table back";
    EXPECT_DOUBLE_EQ(p.m_dAxisMaxTravel[0], 1250.0);
    // Clearing the special model hides the roll button as the opening does.
    CDlgSmallMachineSetting second(nullptr, &card);
    second.OnInitDialog();
    Click(second, 2097);
    EXPECT_FALSE(Item<QWidget>(second, 1491)->isVisibleTo(&second));
    EXPECT_TRUE(Item<QWidget>(second, 1489)->isVisibleTo(&second));
}

TEST_F(VacuumDialogs, PaperCuttingRollMaterialDialog) {
    MachineParameters& p = card.m_Para;
    // With this flag off the roll takes its space from Y, not from X.
    p.m_bisS3 = 0;
    p.m_dTableSizeY = 800.0;
    p.m_dAxisMaxTravel[1] = 850.0;
    p.m_dRollerWidth = 100.0;
    struct Case {
        const char* width;
        // The table changes by the difference of the widths: 800 - (150 - 100) = 750. For a width
        // of 900 the same sum would leave 800 - 800 = 0, and both the table and the old width are
        // kept.
        double tableY, rollerWidth;
    } cases[] = {{"900", 800.0, 100.0}, {"150", 750.0, 150.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CDlgSmallMachineSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        const QString width = c.width;
        // The callback runs later inside the nested dialog, so it takes its own copy of the width.
        dialog_test::WhenOpen([width](QDialog& open) {
            settings_test::Type(open, 1383, width);
            settings_test::Type(open, 1384, "33");
            settings_test::Choose(open, 1582, 7);
            static_cast<CSettingsDialog&>(open).OnOK();
        });
        dialog.OnRollMaterialSettings();
        EXPECT_DOUBLE_EQ(p.m_dTableSizeY, c.tableY);
        EXPECT_DOUBLE_EQ(p.m_dRollerWidth, c.rollerWidth);
        // Feed speed and port are stored in both cases, even when the width beside them is
        // refused.
        EXPECT_DOUBLE_EQ(p.m_dRollerFeedSpeed, 33.0);
        EXPECT_EQ(p.m_combo_roller_material_check, 7);
        dialog.OnOK();
    }
}

TEST_F(VacuumDialogs, PaperCuttingStopwatchAndSpecialDialog) {
    MachineParameters& p = card.m_Para;
    CDlgSmallMachineSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    // The first click starts the stopwatch and the second stops it. The edit then shows the time
    // in milliseconds, with 20 allowed either way.
    Click(dialog, 1489);
    Sleep(1500);
    Click(dialog, 1489);
    EXPECT_NEAR(settings_test::Shown(dialog, 1389).toInt(), 1500, 20);
    sim.ClearJournal();
    EXPECT_TRUE(sim.JournalCopy().outputs.empty()) << "no output switched";
    // The special dialog follows the stored no-lift flag, not the box just cleared.
    p.m_bNoPaperFeed = 1;
    p.m_iport4paperUp = 5;
    Item<QCheckBox>(dialog, 1183)->setChecked(false);
    CDlgSmallMachineSpecialSetting special(&dialog, &card);
    // The value is handed over before the dialog is set up, because OnInitDialog is what brings it
    // into the list.
    special.m_iport4paperUp = 5;
    special.OnInitDialog();
    EXPECT_EQ(Item<QComboBox>(special, 1588)->currentIndex(), 5);
    for (int id : {1588, 1589, 1590, 1591, 1384})
        EXPECT_FALSE(Item<QWidget>(special, id)->isEnabled()) << id;
    EXPECT_TRUE(Item<QWidget>(special, 1383)->isEnabled());
    // Its values come back into the main dialog and are stored.
    p.m_bNoPaperFeed = 0;
    dialog_test::WhenOpen([](QDialog& open) {
        settings_test::Choose(open, 1590, 12);
        settings_test::Type(open, 1384, "40");
        static_cast<CSettingsDialog&>(open).OnOK();
    });
    dialog.OnSpecialSettings();
    EXPECT_EQ(p.m_iport4paperlimit_down, 12);
    EXPECT_EQ(p.m_iTableSpeed, 40);
    // Without a registered robot arm dialog its button is disabled and says why.
    EXPECT_FALSE(Item<QWidget>(dialog, 1492)->isEnabled());
    EXPECT_FALSE(Item<QWidget>(dialog, 1492)->toolTip().isEmpty());
}

// --- Engraving machine -----------------------------------------------------------------------------

class EngravingPanel : public VacuumDialogs {
protected:
    void SetUp() override {
        VacuumDialogs::SetUp();
        // All axes count as homed and the travels are 1000, 800 and 100, the limits the jog
        // distances are cut to.
        for (int axis = 0; axis < kAxisCount; ++axis)
            card.m_bAxisHomed[axis] = 1;
        card.m_Para.m_dAxisMaxTravel[0] = 1000.0;
        card.m_Para.m_dAxisMaxTravel[1] = 800.0;
        card.m_Para.m_dAxisMaxTravel[2] = 100.0;
    }
    void TearDown() override {
        // A jog still running would go on changing the position, so it has to end before the
        // global position is reset.
        Settle();
        g_ptMachinePos = CPoint3D(0, 0, 0);
        VacuumDialogs::TearDown();
    }
    void Settle() {
        // Waits until the card is no longer busy, for a bounded number of rounds, and then joins
        // the worker.
        for (int round = 0; round < 2000 && card.m_bBusy != 0; ++round)
            Sleep(10);
        card.JoinWorkers();
    }
    // The distance and code of the move the press requested, after it ran.
    void Press(CEngravingMachineControlPannel& panel, int button, const QString& distance) {
        auto* combo = Item<QComboBox>(panel, 1576);
        combo->setEditText(distance);
        // -1 and -999 are values that no jog in these tests gives, so whatever is found later was
        // put there by this press.
        card.m_iPendingCommand = -1;
        card.m_dPendingDistance = -999.0;
        panel.OnJogButton(button);
        // The jog has to finish here, because a busy card would ignore the next press.
        Settle();
    }
};

TEST_F(EngravingPanel, JogDistancesAreCutToTheTravel) {
    CEngravingMachineControlPannel panel(nullptr, &card);
    panel.OnInitDialog();
    EXPECT_EQ(Item<QComboBox>(panel, 1576)->currentText(), "5");
    // A jog goes no further than the travel: at X 990 a step of 50 is cut to 1000 - 990 = 10, and
    // at X 3 a step of 5 back is cut to -3. Z+ moves towards 0, so at 2 it gives -2. The codes are
    // 0 for X, 2 for Y and 6 for Z. "5mm" counts as 5, and "abc" as 0.
    struct Case {
        int button;
        CPoint3D at;
        const char* distance;
        int code;
        double moved;
    } cases[] = {
        {CEngravingMachineControlPannel::kXPlus, {990, 0, 0}, "50", 0, 10.0},
        {CEngravingMachineControlPannel::kXMinus, {3, 0, 0}, "5", 0, -3.0},
        {CEngravingMachineControlPannel::kXPlus, {100, 0, 0}, "5mm", 0, 5.0},
        {CEngravingMachineControlPannel::kYPlus, {0, 790, 0}, "20", 2, 10.0},
        {CEngravingMachineControlPannel::kYMinus, {0, 50, 0}, "20", 2, -20.0},
        {CEngravingMachineControlPannel::kZPlus, {0, 0, 2}, "5", 6, -2.0},
        {CEngravingMachineControlPannel::kZMinus, {0, 0, 99}, "5", 6, 1.0},
        {CEngravingMachineControlPannel::kXPlus, {100, 0, 0}, "abc", 0, 0.0},
        // A negative step would turn X- round and pass the travel limit.
        {CEngravingMachineControlPannel::kXMinus, {3, 0, 0}, "-50", 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + c.distance);
        g_ptMachinePos = c.at;
        Press(panel, c.button, c.distance);
        EXPECT_EQ(card.m_iPendingCommand, c.code);
        EXPECT_NEAR(card.m_dPendingDistance, c.moved, 1e-9);
    }
    // Inch mode: a typed 1 moves 25.400000000102 mm, and the cut happens in millimetres.
    g_iDisplayUnit = 1;
    g_ptMachinePos = CPoint3D(100, 0, 0);
    Press(panel, CEngravingMachineControlPannel::kXPlus, "1");
    EXPECT_DOUBLE_EQ(card.m_dPendingDistance, 25.400000000102);
    // The typed inch is longer than the 10 mm left at X 990. The result is 10 mm, so the limit is
    // applied after the conversion.
    g_ptMachinePos = CPoint3D(990, 0, 0);
    Press(panel, CEngravingMachineControlPannel::kXPlus, "1");
    EXPECT_NEAR(card.m_dPendingDistance, 10.0, 1e-9);
    g_iDisplayUnit = 0;
    // A busy card takes no request.
    card.m_bBusy = 1;
    g_ptMachinePos = CPoint3D(100, 0, 0);
    card.m_iPendingCommand = -1;
    panel.OnJogButton(CEngravingMachineControlPannel::kXPlus);
    EXPECT_EQ(card.m_iPendingCommand, -1);
    card.m_bBusy = 0;
}

TEST_F(EngravingPanel, SpeedChoicesSpindleTextAndKeys) {
    CEngravingMachineControlPannel panel(nullptr, &card);
    panel.OnInitDialog();
    std::vector<double> velocities;
    for (int choice = 0; choice < 3; ++choice) {
        // Each choice is judged by the last velocity the card was given for an equal jog. The
        // first runs at 0.2 times and the second at 3 times the speed of the third, which is the
        // full machining speed in pulses per millisecond.
        Item<QRadioButton>(panel, 1732 + choice)->setChecked(true);
        g_ptMachinePos = CPoint3D(100, 100, 0);
        sim.ClearJournal();
        Press(panel, CEngravingMachineControlPannel::kXPlus, "5");
        const auto calls = Calls(ruviri::gts::GtsCall::SetVel);
        ASSERT_FALSE(calls.empty());
        velocities.push_back(calls.back()[1]);
    }
    EXPECT_NEAR(velocities[0] / velocities[2], 0.2, 1e-9);
    EXPECT_NEAR(velocities[1] / velocities[2], 3.0, 1e-9);
    const double full =
        card_units::SpeedToPulsesPerMs(card.m_Para.m_dMachiningSpeed[0], card.m_Para.m_dPulseStep[0]);
    EXPECT_NEAR(velocities[2], full, 1e-9);
    // The spindle box switches the spindle output.
    card.m_Para.m_iSpindlePort = 6;
    Click(panel, 2019);
    EXPECT_TRUE(GeneralOn(6));
    Click(panel, 2019);
    EXPECT_FALSE(GeneralOn(6));
    // The position text.
    card.UpdatePositions();
    g_ptMachinePos = CPoint3D(12.5, 0, 7.25);
    panel.OnTimer();
    const std::string shown = panel.GetDlgItemText(1837).GetString();
    EXPECT_EQ(shown.substr(0, 3), " X:");
    EXPECT_NE(shown.find(" Y:"), std::string::npos);
    // Enter and Escape leave the panel open.
    panel.show();
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(Item<QComboBox>(panel, 1576), &press);
        QApplication::sendEvent(&panel, &press);
        EXPECT_TRUE(panel.isVisible()) << key;
    }
}

TEST_F(EngravingPanel, PositionTextFormat) {
    CEngravingMachineControlPannel panel(nullptr, &card);
    panel.OnInitDialog();
    // The timer reads the card, so the card is moved there.
    g_ptMachinePos = CPoint3D(100, 100, 0);
    card.m_Para.m_dAxisMaxTravel[2] = 100.0;
    sim.ClearJournal();
    card.UpdatePositions();
    const CPoint3D start = g_ptMachinePos;
    // Each move covers the difference from the starting position, so the head ends at 12.5, 0 and
    // 7.25. Every command is run before the next is queued, since the card holds one pending
    // command.
    card.QueueAxisCommand(0, 12.5 - start.m_dX, 1.0, 1.0, CPoint3D(0, 0, 0), 1);
    card.RunQueuedCommand();
    card.QueueAxisCommand(2, -start.m_dY, 1.0, 1.0, CPoint3D(0, 0, 0), 1);
    card.RunQueuedCommand();
    card.QueueAxisCommand(6, 7.25 - start.m_dZ, 1.0, 1.0, CPoint3D(0, 0, 0), 1);
    card.RunQueuedCommand();
    panel.OnTimer();
    EXPECT_EQ(std::string(panel.GetDlgItemText(1837).GetString()), " X:12.50 Y:0.00 Z:7.25");
}

TEST_F(VacuumDialogs, EngravingSettingsRoundTrip) {
    MachineParameters& p = card.m_Para;
    p.m_bMultiArea_router = 0;
    p.m_iPort2Cutter1Oil = 3;
    p.m_iPort2Cutter2OilB = 4;
    // The slider counts hundredths, so 20 shows as 0.20 and 35 as 0.35.
    p.m_dLastDepthFeed = 20;
    p.m_dFoucusHeight = 10.0;
    card.SaveParameters();
    const std::string saved = FileBytes();
    {
        CDlgEngravingSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        EXPECT_EQ(Item<QComboBox>(dialog, 1582)->currentIndex(), 3) << "left combo of the first oil row";
        EXPECT_EQ(Item<QComboBox>(dialog, 1584)->currentIndex(), 4) << "left combo of the second oil row";
        EXPECT_EQ(dialog.GetDlgItemText(2024), "0.20");
        EXPECT_FALSE(Item<QWidget>(dialog, 2047)->isVisibleTo(&dialog));
        EXPECT_FALSE(Item<QWidget>(dialog, 1184)->isEnabled());
        // This box controls two others: ticking it shows 2047 and enables 1184.
        Click(dialog, 2046);
        EXPECT_TRUE(Item<QWidget>(dialog, 2047)->isVisibleTo(&dialog));
        EXPECT_TRUE(Item<QWidget>(dialog, 1184)->isEnabled());
        Item<QSlider>(dialog, 1912)->setValue(35);
        EXPECT_EQ(dialog.GetDlgItemText(2024), "0.35");
        // The text followed the slider at once, but the parameter keeps 20, since only OK takes
        // the value over.
        dialog.reject();
        EXPECT_EQ(FileBytes(), saved);
        EXPECT_EQ(p.m_dLastDepthFeed, 20);
    }
    g_iDisplayUnit = 1;
    CDlgEngravingSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(settings_test::Shown(dialog, 1384), CSettingsDialog::FormatDouble(MmToUnit(10.0)));
    Item<QSlider>(dialog, 1912)->setValue(35);
    // Typed in inches: 2 is stored as about 50.8 mm.
    Type(dialog, 1384, "2");
    Choose(dialog, 1580, 16);
    Click(dialog, 2046);
    dialog.OnOK();
    g_iDisplayUnit = 0;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FileBytes(), saved) << "OK writes no file";
    card.SaveParameters();
    const MachineParameters fresh = Reloaded();
    EXPECT_EQ(fresh.m_dLastDepthFeed, 35);
    EXPECT_NEAR(fresh.m_dFoucusHeight, 50.8, 1e-6);
    EXPECT_EQ(fresh.m_iDuidaoExceed_Port, 16);
    EXPECT_EQ(fresh.m_bMultiArea_router, 1);
    // The oil port was never touched in the dialog and must come through OK, save and load
    // unchanged.
    EXPECT_EQ(fresh.m_iPort2Cutter1Oil, 3);
}

TEST_F(VacuumDialogs, MachineViewExtentAndEscape) {
    const CRect extent = CDleShowMachine::ViewExtent(2000.0, 1500.0, 800, 600);
    // The extent is the table plus a fifth: 2000 gives 2400 and 1500 gives 1800, which already has
    // the 800 x 600 shape of the control.
    EXPECT_EQ(extent.right, 2400);
    EXPECT_EQ(extent.bottom, 1800);
    // A table longer than the control's aspect allows: the extent grows with it, so the whole
    // length shows.
    const CRect longTable = CDleShowMachine::ViewExtent(4000.0, 1500.0, 800, 600);
    // 4000 needs 4800 across. At 800 x 600 that makes 4800 * 600 / 800 = 3600 down, more than the
    // 1800 the width of 1500 would need, so the drawing keeps its proportions.
    EXPECT_EQ(longTable.right, 4800);
    EXPECT_EQ(longTable.bottom, 3600);
    card.m_Para.m_dTableSizeX = 2000.0;
    card.m_Para.m_dTableSizeY = 1500.0;
    CDleShowMachine view(nullptr, &card);
    // The rectangle holds left, top, right and bottom, so it describes a window of 800 x 600 at
    // (10, 20), which the view control then fills.
    view.SetWindowRect(CRect(10, 20, 810, 620));
    view.OnInitDialog();
    EXPECT_EQ(view.geometry(), QRect(10, 20, 800, 600));
    EXPECT_EQ(view.ViewControl()->geometry(), QRect(0, 0, 800, 600));
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::FramelessWindowHint));
    view.setModal(true);
    view.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &escape);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.result(), QDialog::Rejected);
}

// --- Screenshots -------------------------------------------------------------------------------------

TEST_F(VacuumDialogs, ScreenshotsInBothLanguages) {
    MachineParameters& p = card.m_Para;
    // Two front and two back areas put both columns into the picture of the fan area dialog.
    p.m_iFrontAreaNum = 2;
    p.m_iBackAreaNum = 2;
    for (const auto& language : dialog_test::kLanguages) {
        dialog_test::LoadLanguage(language);
        g_iLanguage = language.setting;
        std::vector<std::unique_ptr<CSettingsDialog>> dialogs;
        std::vector<std::string> names;
        // Sets the dialog up before storing it, so the list holds finished dialogs with their
        // names at the same index.
        auto add = [&](std::unique_ptr<CSettingsDialog> d, const char* name) {
            d->OnInitDialog();
            dialogs.push_back(std::move(d));
            names.emplace_back(name);
        };
        add(std::make_unique<CDlgMultiAreaOperationRouter>(nullptr, &card), "vacuum_zones_24");
        add(std::make_unique<CDlgMultiAreaOperationRouter1>(nullptr, &card), "vacuum_zones_18");
        add(std::make_unique<CDlgMultiAreaOperationRouter2>(nullptr, &card), "vacuum_zones_32");
        add(std::make_unique<CDlgMultiAreaOperationRouter3>(nullptr, &card), "vacuum_zones_60");
        add(std::make_unique<CDlgFanAreas>(nullptr, &card), "fan_areas");
        add(std::make_unique<CDlgSMallPortTest>(nullptr, &card), "small_port_test");
        add(std::make_unique<CDlgSmallMachineSetting>(nullptr, &card), "paper_cutting_settings");
        add(std::make_unique<CDlgSmallMachineSpecialSetting>(nullptr, &card), "paper_cutting_special");
        add(std::make_unique<CDlgEngravingSetting>(nullptr, &card), "engraving_settings");
        add(std::make_unique<CEngravingMachineControlPannel>(nullptr, &card), "engraving_jog_panel");
        for (std::size_t i = 0; i < dialogs.size(); ++i) {
            SCOPED_TRACE(names[i]);
            if (names[i] != "engraving_jog_panel") {
                EXPECT_FALSE(dialogs[i]->windowTitle().trimmed().isEmpty())
                    << "the jog panel is a child without caption";
            }
            // A visible label without text points to a text the language does not have. Hidden
            // labels are left out, since they may be empty.
            for (QLabel* label : dialogs[i]->findChildren<QLabel*>()) {
                if (label->isVisibleTo(dialogs[i].get())) {
                    EXPECT_FALSE(label->text().trimmed().isEmpty()) << label->objectName().toStdString();
                }
            }
            for (QAbstractButton* button : dialogs[i]->findChildren<QAbstractButton*>()) {
                // Check boxes are left out of this test; a visible button of another kind must
                // have a text.
                if (button->isVisibleTo(dialogs[i].get()) && qobject_cast<QCheckBox*>(button) == nullptr) {
                    EXPECT_FALSE(button->text().trimmed().isEmpty()) << button->objectName().toStdString();
                }
            }
            // The fan area dialog places its buttons by its own width and height, so it is
            // pictured in the size it was opened with.
            if (names[i] != "fan_areas")
                dialogs[i]->adjustSize();
            dialog_test::SaveScreenshot(*dialogs[i], names[i] + "_" + language.name);
        }
        // These dialogs carry the texts of the current language, so they are dropped before the
        // next one is loaded.
        dialogs.clear();
    }
    // The table is global, so the last language is removed from it at the end.
    g_LangTable.Clear();
}

}  // namespace
