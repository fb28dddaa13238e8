// The router spindle with its companions, the analog outputs, the suction fan and the vacuum
// zones. Every switching uses the wait forms of the outputs, so an output already in the wanted
// state is neither written nor waited for.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/win/TimeSource.h"

namespace {

// Switches the spindle and the table suction through card outputs, module outputs and two analog
// channels. ToolOn and ToolOff handle the spindle with its cover and vacuum outputs. StartSuction
// turns on the fan and then sets table halves or zones, either from the operator's selection or,
// in area mode, in a starting state that SwitchZonesForArea replaces for a given box. StopSuction
// and the blow-off pair use the same zone helpers. The settings in m_Para are read afresh at each
// call, so changing the machine options between start and stop changes which outputs are switched
// off.
constexpr int kTextSpindleOn = 1302;
constexpr int kTextSpindleOff = 1303;
constexpr int kTextFanStart = 1298;
constexpr int kTextFanStop = 1299;

constexpr short kSpindleSpeedChannel = 11;
constexpr short kFanSpeedChannel = 12;
constexpr int kSwitchWaitMs = 10;
// The 24 router zones are 16 on the extension module followed by 8 on card 1; RouterZoneOn and
// RouterZoneOff make that split.
constexpr int kRouterZoneCount = 24;
constexpr int kRouterModuleZoneCount = 16;
constexpr int kAllModuleZoneCount = 32;

// The DAC word of a fraction of full scale, truncated and held inside the word's range.
short DacWord(double fraction) {
    // A fraction of 0.5 gives 16383.5 and so the word 16383; 1.5 is held at 32767.
    const double word = 32767.0 * fraction;
    // NaN is the one value unequal to itself. It would pass both range tests below, and converting
    // it to short is undefined, so it becomes 0.
    if (!(word == word))
        return 0;
    if (word >= 32767.0)
        return 32767;
    if (word <= -32768.0)
        return -32768;
    return static_cast<short>(word);
}

void Log(int text) {
    WriteLog(GetLangText(text));
}

// Whether the box overlaps the rectangle.
bool Overlaps(const CBox3D& box, double minX, double maxX, double minY, double maxY) {
    // The comparisons are strict, so a box that merely touches an edge does not overlap: X 0 to
    // 500 misses the strip 500 to 1000.
    return box.m_dMinX < maxX && box.m_dMaxX > minX && box.m_dMinY < maxY && box.m_dMaxY > minY;
}

}  // namespace

void CNewMotionCard::ToolOn(int card, int output) {
    const MachineParameters& p = m_Para;
    // The spin-up wait is 1000 ms unless the gear machine setting supplies its own delay. It is
    // skipped when the output is already on.
    const int spinUp = p.m_bIsGearMachine ? p.m_iDelayTime : 1000;
    OutputOnWait(card, output, spinUp);
    SetModuleOutputOn(0, p.m_iSpindleCoverPort);
    if (!p.m_bEnableOilPort) {
        OutputOnWait(1, p.m_iVacuum_Port, kSwitchWaitMs);
        // This pause is a plain Sleep, so unlike the waits of the outputs it also runs when the
        // vacuum output was already on.
        if (p.m_iVacumeDelayTime > 0)
            Sleep(static_cast<std::uint32_t>(p.m_iVacumeDelayTime));
    }
    OutputOnWait(1, p.m_iVacumePortCover, kSwitchWaitMs);
    // The speed is a share of the maximum voltage on a 10 V scale: ratio 0.5 with a maximum of 8
    // gives 0.4, which is the word 13106.
    if (p.m_bRouterSpeedSetting)
        SetAnalogOutput(kSpindleSpeedChannel, p.m_dRouterSpeedRatio * p.m_dMaximalVol4Router / 10.0);
    Log(kTextSpindleOn);
}

void CNewMotionCard::ToolOff(int card, int output, int wait) {
    const MachineParameters& p = m_Para;
    // The speed word goes to zero before the output is switched off, the reverse of the order in
    // ToolOn.
    if (p.m_bRouterSpeedSetting)
        ClearAnalogOutput(kSpindleSpeedChannel);
    OutputOffWait(card, output, wait);
    SetModuleOutputOff(0, p.m_iSpindleCoverPort);
    // The valve closes whatever the oil setting says.
    OutputOffWait(1, p.m_iVacuum_Port, kSwitchWaitMs);
    OutputOffWait(1, p.m_iVacumePortCover, kSwitchWaitMs);
    Log(kTextSpindleOff);
}

int CNewMotionCard::SetAnalogOutput(int channel, double fraction) {
    // A fraction near zero is reported as success without a write, so the channel keeps its last
    // word. Bringing it to zero takes ClearAnalogOutput.
    if (std::fabs(fraction) < 0.001)
        return 1;
    short word = DacWord(fraction);
    CardSetDac(1, static_cast<short>(channel), &word, 1);
    Log(kTextSpindleOn);
    return 1;
}

int CNewMotionCard::ClearAnalogOutput(int channel) {
    short word = 0;
    CardSetDac(1, static_cast<short>(channel), &word, 1);
    Log(kTextSpindleOff);
    return 1;
}

int CNewMotionCard::SetFanSpeed() {
    // Like SetAnalogOutput, a ratio near zero leaves the channel unchanged. StartSuction calls
    // this only for ratios above 0 and up to 1.
    if (std::fabs(m_Para.m_LinearBumpRatio) >= 0.001) {
        short word = DacWord(m_Para.m_LinearBumpRatio);
        CardSetDac(1, kFanSpeedChannel, &word, 1);
    }
    return 1;
}

int CNewMotionCard::ClearFanSpeed() {
    short word = 0;
    CardSetDac(1, kFanSpeedChannel, &word, 1);
    return 1;
}

namespace {

bool UsesZones(const MachineParameters& p) {
    return p.m_bIsAirAreaDivisionMode || p.m_bMultiArea_router || p.m_bMultiArea_router432;
}

// The table outputs of machine type 4 sit on the extended module of the S3 machines.
bool TableOutputsOnModule(const MachineParameters& p) {
    return (p.m_bisS3 || p.m_bisS3_T) && !p.m_bM83050 && !g_bBypassExtModule;
}

bool AnalogFanSpeed(const MachineParameters& p) {
    return p.m_LinearBumpRatio > 0.0 && p.m_LinearBumpRatio <= 1.0;
}

}  // namespace

// An index outside the selection list counts as not selected, so callers may ask for more zones
// than the list holds.
bool CNewMotionCard::ZoneSelected(int index) const {
    return index >= 0 && index < static_cast<int>(m_bZoneSelected.size()) && m_bZoneSelected[index];
}

void CNewMotionCard::SwitchTableOutput(int port, bool on) {
    if (TableOutputsOnModule(m_Para)) {
        if (on)
            ExtOutputOnWait(port, kSwitchWaitMs);
        else
            ExtOutputOffWait(port, kSwitchWaitMs);
    } else if (on) {
        OutputOnWait(1, port, kSwitchWaitMs);
    } else {
        OutputOffWait(1, port, kSwitchWaitMs);
    }
}

void CNewMotionCard::SwitchZone(int index, bool on) {
    const MachineParameters& p = m_Para;
    // The layouts are tested in the same order as in ZoneCount; with both router flags set, the
    // 432 layout wins in both. Changing one order alone would pair one layout's count with
    // another's outputs.
    if (p.m_bMultiArea_router432) {
        // Zones count from 0 and module outputs from 1, with 16 per module: index 0 is module 0,
        // output 1, and index 17 is module 1, output 2.
        const int module = index / 16;
        const int bit = index % 16 + 1;
        if (on)
            ModuleOutputOnWait(module, bit, kSwitchWaitMs);
        else
            ModuleOutputOffWait(module, bit, kSwitchWaitMs);
    } else if (p.m_bMultiArea_router) {
        if (on)
            RouterZoneOn(index + 1);
        else
            RouterZoneOff(index + 1);
    } else if (index < p.m_iArea_nPort.GetSize()) {
        if (on)
            OutputOnWait(1, p.m_iArea_nPort[index], kSwitchWaitMs);
        else
            OutputOffWait(1, p.m_iArea_nPort[index], kSwitchWaitMs);
    }
}

int CNewMotionCard::ZoneCount() const {
    const MachineParameters& p = m_Para;
    if (p.m_bMultiArea_router432)
        return kAllModuleZoneCount;
    if (p.m_bMultiArea_router)
        return kRouterZoneCount;
    return static_cast<int>(p.m_iArea_nPort.GetSize());
}

void CNewMotionCard::SwitchZonesAllOff() {
    for (int index = 0; index < ZoneCount(); ++index)
        SwitchZone(index, false);
}

void CNewMotionCard::SwitchZonesBySelection() {
    // Zones without selection are switched off explicitly, so nothing stays on from an earlier
    // selection.
    for (int index = 0; index < ZoneCount(); ++index)
        SwitchZone(index, ZoneSelected(index));
}

void CNewMotionCard::LogFanState(bool on) {
    const int state = on ? 1 : 0;
    // The exchange stores the new state and returns the old one in a single step, so repeated
    // calls with the same state log once.
    if (m_iLoggedFanState.exchange(state) != state)
        Log(on ? kTextFanStart : kTextFanStop);
}

void CNewMotionCard::StartSuction() {
    const MachineParameters& p = m_Para;
    const bool areaMode = p.m_iFacAreaCtrlMode == 1;
    LogFanState(true);
    if (p.m_iMachineType == 4) {
        OutputOnWait(1, p.m_iFanPort, p.m_iFanDelayTime);
        if (AnalogFanSpeed(p))
            SetFanSpeed();
        if (areaMode) {
            // The area switching opens the table halves as the cut reaches them.
            SwitchTableOutput(p.m_combo_table_Port, false);
            if (TableOutputsOnModule(p))
                SwitchTableOutput(p.m_combo_table_port_rear, false);
        } else {
            // Selection entries 0 and 1 stand for the front and the rear half of the table.
            SwitchTableOutput(p.m_combo_table_Port, ZoneSelected(0));
            SwitchTableOutput(p.m_combo_table_port_rear, ZoneSelected(1));
        }
        return;
    }
    if (p.m_bUseDualBump && p.m_bK52080) {
        // In this layout the fan port serves the front half and the back cylinder port the rear.
        // Area mode starts with both on; SwitchZonesForArea then turns off the half the box does
        // not reach.
        if (areaMode) {
            OutputOnWait(1, p.m_iFanPort, p.m_iFanDelayTime);
            OutputOnWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
        } else {
            if (ZoneSelected(0))
                OutputOnWait(1, p.m_iFanPort, p.m_iFanDelayTime);
            else
                OutputOffWait(1, p.m_iFanPort, kSwitchWaitMs);
            if (ZoneSelected(1))
                OutputOnWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
            else
                OutputOffWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
        }
        if (AnalogFanSpeed(p))
            SetFanSpeed();
        return;
    }
    OutputOnWait(1, p.m_iFanPort, p.m_iFanDelayTime);
    if (AnalogFanSpeed(p))
        SetFanSpeed();
    if (UsesZones(p)) {
        // Area mode starts with the zones off, and SwitchZonesForArea turns on those under the box
        // it is given.
        if (areaMode)
            SwitchZonesAllOff();
        else
            SwitchZonesBySelection();
    }
}

void CNewMotionCard::SwitchZonesForArea(int, const CBox3D& box) {
    const MachineParameters& p = m_Para;
    LogFanState(true);
    const double half = p.m_dTableSizeY / 2.0;
    // A box across the middle needs both halves: with a table of 3000 in Y, 1400 to 1600 sets both
    // flags, while 0 to 1500 sets only the front.
    const bool front = box.m_dMinY < half;
    const bool rear = box.m_dMaxY > half;
    if (p.m_iMachineType == 4) {
        SwitchTableOutput(p.m_combo_table_Port, front);
        SwitchTableOutput(p.m_combo_table_port_rear, rear);
    } else if (p.m_bUseDualBump && p.m_bK52080) {
        if (front)
            OutputOnWait(1, p.m_iFanPort, p.m_iFanDelayTime);
        else
            OutputOffWait(1, p.m_iFanPort, kSwitchWaitMs);
        if (rear)
            OutputOnWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
        else
            OutputOffWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
    } else if (UsesZones(p)) {
        // The listed zones: the front ones share the front half of the table in equal strips
        // along X, the rear ones the rear half. Router and module zones: equal strips along X over
        // the whole table.
        const int count = ZoneCount();
        const bool listed = !p.m_bMultiArea_router432 && !p.m_bMultiArea_router;
        const int frontCount = listed ? p.m_iFrontAreaNum : count;
        const int rearCount = listed ? count - frontCount : 0;
        for (int index = 0; index < count; ++index) {
            const bool inFront = index < frontCount;
            const int strips = inFront ? frontCount : rearCount;
            const int strip = inFront ? index : index - frontCount;
            // With 3000 in X, 3 front zones and 5 listed ports, a front strip is 1000 wide and a
            // rear one 1500. Index 4 is then rear strip 1, from 1500 to 3000.
            const double width = strips > 0 ? p.m_dTableSizeX / strips : 0.0;
            const double minY = !listed ? 0.0 : (inFront ? 0.0 : half);
            const double maxY = !listed ? p.m_dTableSizeY : (inFront ? half : p.m_dTableSizeY);
            // Zones outside the box are switched off in the same pass, so the previous area needs
            // no separate closing.
            SwitchZone(index, Overlaps(box, strip * width, (strip + 1) * width, minY, maxY));
        }
    }
    m_boxActiveZone = box;
}

void CNewMotionCard::StopSuction() {
    const MachineParameters& p = m_Para;
    LogFanState(false);
    OutputOffWait(1, p.m_iFanPort, kSwitchWaitMs);
    // Cleared whether or not a speed was set, so the fan channel is at zero before the next start.
    ClearFanSpeed();
    if (p.m_bUseDualBump)
        OutputOffWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
    if (UsesZones(p))
        SwitchZonesAllOff();
}

void CNewMotionCard::ZoneOff(int n) {
    const CArray<int, int>& zones = m_Para.m_iArea_nPort;
    // Zone numbers count from 1 here, while the port list counts from 0; a number outside the list
    // is ignored.
    if (n >= 1 && n <= zones.GetSize())
        OutputOffWait(1, zones[n - 1], kSwitchWaitMs);
}

int CNewMotionCard::ZoneOnExclusive(int n) {
    const CArray<int, int>& zones = m_Para.m_iArea_nPort;
    if (n < 1 || n > zones.GetSize())
        return 0;
    for (int index = 0; index < zones.GetSize(); ++index) {
        // Refuses with 0 while another listed output is on and switches nothing off itself.
        // Entries below 1 are skipped as having no output.
        if (index != n - 1 && zones[index] >= 1 && IsOutputOn(1, zones[index]))
            return 0;
    }
    OutputOnWait(1, zones[n - 1], kSwitchWaitMs);
    return 1;
}

void CNewMotionCard::RouterZoneOff(int n) {
    // Zone 16 is module output 16, and zone 18 is output 2 of card 1. Numbers outside 1 to 24 do
    // nothing.
    if (n >= 1 && n <= kRouterModuleZoneCount)
        ExtOutputOffWait(n, kSwitchWaitMs);
    else if (n > kRouterModuleZoneCount && n <= kRouterZoneCount)
        OutputOffWait(1, n - kRouterModuleZoneCount, kSwitchWaitMs);
}

void CNewMotionCard::RouterZoneOn(int n) {
    if (n >= 1 && n <= kRouterModuleZoneCount)
        ExtOutputOnWait(n, kSwitchWaitMs);
    else if (n > kRouterModuleZoneCount && n <= kRouterZoneCount)
        OutputOnWait(1, n - kRouterModuleZoneCount, kSwitchWaitMs);
}

void CNewMotionCard::ModuleZoneOff(int n) {
    if (n < 1 || n > kRouterAreaPortCount)
        return;
    // The module follows from the zone number, but the output comes from the port table, not from
    // the number as in SwitchZone.
    ModuleOutputOffWait(n <= 16 ? 0 : 1, m_Para.m_iMulti_Area_port_router[n - 1], kSwitchWaitMs);
}

void CNewMotionCard::ModuleZoneOn(int n) {
    if (n < 1 || n > kRouterAreaPortCount)
        return;
    ModuleOutputOnWait(n <= 16 ? 0 : 1, m_Para.m_iMulti_Area_port_router[n - 1], kSwitchWaitMs);
}

int CNewMotionCard::OpenFanArea(int n) {
    const MachineParameters& p = m_Para;
    // For this pair an area is open while its output is off, so opening it switches the output
    // off. The result is 1 even for a number outside the list.
    if (n >= 1 && n <= p.m_iFrontAreaNum + p.m_iBackAreaNum && n <= p.m_iArea_nPort.GetSize())
        OutputOffWait(1, p.m_iArea_nPort[n - 1], kSwitchWaitMs);
    return 1;
}

int CNewMotionCard::CloseFanArea(int n) {
    const MachineParameters& p = m_Para;
    // The smaller of the configured areas and the listed ports keeps the index inside the port
    // list.
    const int areas = std::min<int>(p.m_iFrontAreaNum + p.m_iBackAreaNum, p.m_iArea_nPort.GetSize());
    bool otherOpen = false;
    // Looks for another area that is still open, so that closing n never shuts the last one. With
    // three areas and only area 2 open, closing 2 returns 0.
    for (int other = 1; other <= areas && !otherOpen; ++other)
        otherOpen = other != n && !IsOutputOn(1, p.m_iArea_nPort[other - 1]);
    if (!otherOpen)
        return 0;
    if (n >= 1 && n <= areas)
        OutputOnWait(1, p.m_iArea_nPort[n - 1], kSwitchWaitMs);
    return 1;
}

void CNewMotionCard::BlowOffOn() {
    const MachineParameters& p = m_Para;
    if (p.m_bUseDualBump)
        return;
    // Where zones are used they are closed before the blow-off output goes on; otherwise the back
    // cylinder output goes on first.
    if (UsesZones(p))
        SwitchZonesAllOff();
    else
        OutputOnWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
    OutputOnWait(1, p.m_iFanchuiCylinderPort, kSwitchWaitMs);
}

void CNewMotionCard::BlowOffOff() {
    const MachineParameters& p = m_Para;
    if (p.m_bUseDualBump)
        return;
    // The blow-off output goes off before the back cylinder output, the reverse of BlowOffOn.
    // Zones stay off afterwards; StartSuction or SwitchZonesForArea has to turn them on again.
    OutputOffWait(1, p.m_iFanchuiCylinderPort, kSwitchWaitMs);
    if (UsesZones(p))
        SwitchZonesAllOff();
    else
        OutputOffWait(1, p.m_iBackCylinderPort, kSwitchWaitMs);
}
