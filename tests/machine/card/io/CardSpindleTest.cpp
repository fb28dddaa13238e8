// The spindle with its companions, the analog outputs, the suction fan and the vacuum zones,
// checked as the output changes that the simulated card saw.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/machine/CardTestSupport.h"

namespace {

using card_test::CardFixture;
using card_test::Text;
using ruviri::gts::GtsCall;
using ruviri::gts::OutputKind;

class CardSpindle : public CardFixture {
protected:
    void SetUp() override {
        CardFixture::SetUp();
        GT_OpenExtMdl("gts.dll");
        sim.ClearJournal();
    }

    // The output changes since the last journal clear: "G fffe" (general word), "E0 fffd"
    // (module 0 word), "D11 16383" (analog channel).
    std::vector<std::string> Changes() const {
        std::vector<std::string> changes;
        char text[32];
        for (const auto& e : sim.JournalCopy().outputs) {
            if (e.kind == OutputKind::General)
                std::snprintf(text, sizeof text, "G %04lx", e.after & 0xFFFF);
            else if (e.kind == OutputKind::Extended)
                std::snprintf(text, sizeof text, "E%d %04lx", e.index, e.after & 0xFFFF);
            else
                std::snprintf(text, sizeof text, "D%d %ld", e.index, e.after);
            changes.emplace_back(text);
        }
        return changes;
    }
    using Strings = std::vector<std::string>;

    void Spindle() {
        MachineParameters& p = card.m_Para;
        p.m_iSpindlePort = 1;
        p.m_iSpindleCoverPort = 2;
        p.m_iVacuum_Port = 3;
        p.m_iVacumePortCover = 4;
        p.m_iVacumeDelayTime = 200;
    }
};

TEST_F(CardSpindle, SpindleOnSwitchesItsCompanionsInOrder) {
    Spindle();
    std::int64_t start = sim.Now();
    card.ToolOn(1, 1);
    EXPECT_EQ(Changes(), (Strings{"G fffe", "E0 fffd", "G fffa", "G fff2"}));
    EXPECT_GE(sim.Now() - start, (1000 + 10 + 200 + 10) * 1000);
    EXPECT_EQ(LogCount(Text(1302)), 1);

    // Already on: the spindle is not switched again and the spin-up is not waited; the suction
    // delay is.
    sim.ClearJournal();
    start = sim.Now();
    card.ToolOn(1, 1);
    EXPECT_TRUE(Calls(GtsCall::SetDo).empty());
    EXPECT_GE(sim.Now() - start, 200'000);
    EXPECT_LT(sim.Now() - start, 1'000'000);

    sim.ClearJournal();
    card.ToolOff(1, 1, 50);
    EXPECT_EQ(Changes(), (Strings{"G fff3", "E0 ffff", "G fff7", "G ffff"}));
    EXPECT_EQ(LogCount(Text(1303)), 1);
}

TEST_F(CardSpindle, GearMachinesWaitTheirOwnSpinUp) {
    Spindle();
    card.m_Para.m_bIsGearMachine = 1;
    card.m_Para.m_iDelayTime = 3000;
    card.m_Para.m_iVacumeDelayTime = 0;
    const std::int64_t start = sim.Now();
    card.ToolOn(1, 1);
    EXPECT_GE(sim.Now() - start, 3'000'000);
}

TEST_F(CardSpindle, WithTheOilPortTheValveOnlyCloses) {
    Spindle();
    card.m_Para.m_bEnableOilPort = 1;
    card.SetOutputOn(1, 3);
    sim.ClearJournal();
    const std::int64_t start = sim.Now();
    card.ToolOn(1, 1);
    EXPECT_EQ(Changes(), (Strings{"G fffa", "E0 fffd", "G fff2"}));
    EXPECT_LT(sim.Now() - start, 1'200'000);
    sim.ClearJournal();
    card.ToolOff(1, 1, 0);
    EXPECT_EQ(Changes(), (Strings{"G fff3", "E0 ffff", "G fff7", "G ffff"}));
}

TEST_F(CardSpindle, SpindleSpeedOnChannel11) {
    Spindle();
    card.m_Para.m_bRouterSpeedSetting = 1;
    card.m_Para.m_dRouterSpeedRatio = 0.5;
    card.m_Para.m_dMaximalVol4Router = 10;
    card.ToolOn(1, 1);
    const auto dac = Calls(GtsCall::SetDac);
    ASSERT_EQ(dac.size(), 1u);
    EXPECT_EQ(dac[0], (std::vector<double>{11, 16383, 1}));
    EXPECT_EQ(LogCount(Text(1302)), 2);
    card.ToolOff(1, 1, 0);
    EXPECT_EQ(Calls(GtsCall::SetDac).back(), (std::vector<double>{11, 0, 1}));
    EXPECT_EQ(LogCount(Text(1303)), 2);
}

TEST_F(CardSpindle, AnalogOutputs) {
    struct Case {
        double fraction;
        bool written;
        double word;
    };
    const Case cases[] = {{0.0009, false, 0}, {-0.0009, false, 0}, {0.001, true, 32},   {0.25, true, 8191},
                          {1.0, true, 32767}, {1.5, true, 32767},  {-0.5, true, -16383}};
    for (const Case& c : cases) {
        sim.ClearJournal();
        EXPECT_EQ(card.SetAnalogOutput(11, c.fraction), 1) << c.fraction;
        const auto dac = Calls(GtsCall::SetDac);
        ASSERT_EQ(dac.size(), c.written ? 1u : 0u) << c.fraction;
        if (c.written) {
            EXPECT_EQ(dac[0][1], c.word) << c.fraction;
        }
    }
    sim.ClearJournal();
    EXPECT_EQ(card.ClearAnalogOutput(5), 1);
    EXPECT_EQ(Calls(GtsCall::SetDac).back(), (std::vector<double>{5, 0, 1}));

    // The fan speed on channel 12, without a log line.
    std::filesystem::remove(ruviri::LogFilePath());
    card.m_Para.m_LinearBumpRatio = 0.25;
    sim.ClearJournal();
    EXPECT_EQ(card.SetFanSpeed(), 1);
    EXPECT_EQ(Changes(), (Strings{"D12 8191"}));
    card.m_Para.m_LinearBumpRatio = 0.0;
    EXPECT_EQ(card.SetFanSpeed(), 1);
    EXPECT_EQ(card.ClearFanSpeed(), 1);
    EXPECT_EQ(Changes(), (Strings{"D12 8191", "D12 0"}));
    EXPECT_EQ(LogCount(Text(1302)), 0);
}

class CardSuction : public CardSpindle {
protected:
    void SetUp() override {
        CardSpindle::SetUp();
        MachineParameters& p = card.m_Para;
        p.m_iFanPort = 5;
        p.m_iFanDelayTime = 300;
        p.m_LinearBumpRatio = 0.5;
        p.m_combo_table_Port = 6;
        p.m_combo_table_port_rear = 7;
        p.m_iBackCylinderPort = 8;
        p.m_iFanchuiCylinderPort = 12;
        p.m_dTableSizeX = 1000;
        p.m_dTableSizeY = 800;
    }
    void ZoneList() {
        MachineParameters& p = card.m_Para;
        p.m_bIsAirAreaDivisionMode = 1;
        p.m_iFrontAreaNum = 2;
        p.m_iBackAreaNum = 1;
        p.m_iArea_nPort.RemoveAll();
        for (int port : {9, 10, 11})
            p.m_iArea_nPort.Add(port);
    }
};

TEST_F(CardSuction, MachineType4FanAndTableHalves) {
    card.m_Para.m_iMachineType = 4;
    card.m_bZoneSelected = {true, false};
    const std::int64_t start = sim.Now();
    card.StartSuction();
    EXPECT_EQ(Changes(), (Strings{"G ffef", "D12 16383", "G ffcf"}));
    EXPECT_GE(sim.Now() - start, 300'000);
    EXPECT_EQ(LogCount(Text(1298)), 1);

    sim.ClearJournal();
    card.StopSuction();
    EXPECT_EQ(Changes(), (Strings{"G ffdf", "D12 0"}));
    EXPECT_EQ(LogCount(Text(1299)), 1);

    // Area mode on the S3 machine: both table outputs of the module off, for the area switching
    // to open them. The front output of card 1 stays as the last job left it.
    card.m_Para.m_iFacAreaCtrlMode = 1;
    card.m_Para.m_bisS3 = 1;
    card.SetExtOutputOn(6);
    card.SetExtOutputOn(7);
    sim.ClearJournal();
    card.StartSuction();
    EXPECT_EQ(Changes(), (Strings{"G ffcf", "D12 16383", "E0 ffbf", "E0 ffff"}));

    // The area switching then opens the half that the cut covers.
    sim.ClearJournal();
    CBox3D rear;
    rear.Set(100, 200, 500, 700, 0, 0);
    card.SwitchZonesForArea(1, rear);
    EXPECT_EQ(Changes(), (Strings{"E0 ffbf"}));
    EXPECT_DOUBLE_EQ(card.m_boxActiveZone.m_dMinY, 500);
}

TEST_F(CardSuction, DualPumps) {
    card.m_Para.m_bUseDualBump = 1;
    card.m_Para.m_bK52080 = 1;
    card.m_Para.m_iFacAreaCtrlMode = 1;
    card.StartSuction();
    EXPECT_EQ(Changes(), (Strings{"G ffef", "G ff6f", "D12 16383"}));
    sim.ClearJournal();
    card.StopSuction();
    EXPECT_EQ(Changes(), (Strings{"G ff7f", "D12 0", "G ffff"}));

    // By the zone selection: only the second pump.
    card.m_Para.m_iFacAreaCtrlMode = 0;
    card.m_bZoneSelected = {false, true};
    sim.ClearJournal();
    card.StartSuction();
    EXPECT_EQ(Changes(), (Strings{"G ff7f", "D12 16383"}));
}

TEST_F(CardSuction, ZonedMachine) {
    ZoneList();
    card.SetOutputOn(1, 10);
    sim.ClearJournal();
    card.m_Para.m_iFacAreaCtrlMode = 1;
    card.StartSuction();
    // Fan, analog speed, then every zone off (only zone 10 was on).
    EXPECT_EQ(Changes(), (Strings{"G fdef", "D12 16383", "G ffef"}));

    sim.ClearJournal();
    card.m_Para.m_iFacAreaCtrlMode = 0;
    card.m_bZoneSelected = {true, false, true};
    card.StartSuction();
    EXPECT_EQ(Changes(), (Strings{"G feef", "G faef"}));

    sim.ClearJournal();
    card.StopSuction();
    EXPECT_EQ(Changes(), (Strings{"G faff", "D12 0", "G fbff", "G ffff"}));

    // The area switching: two front strips and one rear zone.
    sim.ClearJournal();
    CBox3D frontLeft;
    frontLeft.Set(10, 300, 10, 200, 0, 0);
    card.SwitchZonesForArea(1, frontLeft);
    EXPECT_EQ(Changes(), (Strings{"G feff"}));
    CBox3D across;
    across.Set(400, 600, 300, 500, 0, 0);
    sim.ClearJournal();
    card.SwitchZonesForArea(1, across);
    EXPECT_EQ(Changes(), (Strings{"G fcff", "G f8ff"}));
}

TEST_F(CardSuction, SingleZones) {
    ZoneList();
    card.SetOutputOn(1, 10);
    sim.ClearJournal();
    EXPECT_EQ(card.ZoneOnExclusive(1), 0);
    EXPECT_TRUE(Changes().empty());
    EXPECT_EQ(card.ZoneOnExclusive(2), 1);  // itself is on: nothing to refuse
    card.ZoneOff(2);
    EXPECT_EQ(card.ZoneOnExclusive(1), 1);
    EXPECT_EQ(card.ZoneOnExclusive(4), 0);
    card.ZoneOff(7);
    EXPECT_EQ(Changes(), (Strings{"G ffff", "G feff"}));

    // Router zones: 1 to 16 on the module, 17 to 24 on general outputs.
    sim.ClearJournal();
    card.RouterZoneOn(3);
    card.RouterZoneOn(18);
    card.RouterZoneOff(3);
    card.RouterZoneOn(25);
    EXPECT_EQ(Changes(), (Strings{"E0 fffb", "G fefd", "E0 ffff"}));

    // Module zones take their output from the router zone table.
    card.m_Para.m_iMulti_Area_port_router[16] = 5;
    sim.ClearJournal();
    card.ModuleZoneOn(17);
    EXPECT_EQ(Changes(), (Strings{"E1 ffef"}));
    EXPECT_EQ(card.GetModuleOutputState(1, 5), 1);
    card.ModuleZoneOff(17);
    EXPECT_EQ(card.GetModuleOutputState(1, 5), 0);
}

TEST_F(CardSuction, BlowOff) {
    card.m_Para.m_bUseDualBump = 1;
    card.BlowOffOn();
    card.BlowOffOff();
    EXPECT_TRUE(sim.JournalCopy().calls.empty());

    card.m_Para.m_bUseDualBump = 0;
    card.BlowOffOn();
    EXPECT_EQ(Changes(), (Strings{"G ff7f", "G f77f"}));
    sim.ClearJournal();
    card.BlowOffOff();
    EXPECT_EQ(Changes(), (Strings{"G ff7f", "G ffff"}));

    // On a zoned machine the zones close instead of the back cylinder.
    ZoneList();
    card.SetOutputOn(1, 9);
    sim.ClearJournal();
    card.BlowOffOn();
    EXPECT_EQ(Changes(), (Strings{"G ffff", "G f7ff"}));
}

}  // namespace

namespace {

// The fan's start and stop are logged once per change of its state, however often the zones
// that follow the cut switch it on.
TEST_F(CardSuction, TheFansStateIsLoggedOncePerChange) {
    card.m_Para.m_dTableSizeY = 100;
    card.StartSuction();
    for (int i = 0; i < 10; ++i)
        card.SwitchZonesForArea(1, CBox3D());
    card.StartSuction();
    EXPECT_EQ(LogCount(Text(1298)), 1);
    card.StopSuction();
    card.StopSuction();
    EXPECT_EQ(LogCount(Text(1299)), 1);
    card.SwitchZonesForArea(1, CBox3D());
    EXPECT_EQ(LogCount(Text(1298)), 2);
}

}  // namespace
