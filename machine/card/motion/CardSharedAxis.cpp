// Profile 4 drives either the axis 4 mechanism or a second one (printer, second head, tape head,
// third cutter of a gear machine), chosen by a switching output. Each mechanism keeps its own
// position in m_dAxisProfilePos; a switch stops the axis, flips the output, checks it and loads
// the profile with the remembered position of the mechanism now driven.
#include <cstdint>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr short kSharedProfile = 4;
constexpr long kSharedProfileMask = 1L << (kSharedProfile - 1);
constexpr int kSwitchSettleMs = 50;
constexpr int kTextPrinterHeadNotThere = 1334;
constexpr int kPrinterHeadPolls = 31;
constexpr int kPrinterHeadPollMs = 100;

double SharedProfilePosition() {
    double pulses = 0.0;
    CardGetPrfPos(1, kSharedProfile, &pulses, 1);
    return pulses;
}

long ToPulses(double value) {
    return static_cast<long>(value);
}

}  // namespace

void CNewMotionCard::StopAxis4AndWait() {
    CardStop(1, kSharedProfileMask, 0);
    while (IsAxisMoving(1, kSharedProfile)) {
    }
}

// One switch of profile 4. `output` is a general output of card 1, or with `extendedOnly` an
// extended output; `extra` is a further extended output switched with it (0 none). `entry` is the
// table entry of the second mechanism and `mask` the synchronisation mask towards it.
bool CNewMotionCard::SwitchSharedAxis(int& switched, bool toSecond, int output, bool extendedOnly, int extra,
                                      int entry, long mask) {
    StopAxis4AndWait();
    const auto outputIsOn = [&] {
        if (extendedOnly)
            return GetExtOutputState(output) == 1 && (extra < 1 || GetExtOutputState(extra) == 1);
        return output >= 1 && output <= 16 && IsOutputOn(1, output);
    };
    if (toSecond) {
        if (switched)
            return true;
        if (extendedOnly)
            ExtOutputOnWait(output, 0);
        else
            OutputOnWait(1, output, 0);
        if (extra >= 1)
            ExtOutputOnWait(extra, 0);
        Sleep(kSwitchSettleMs);
        if (!outputIsOn()) {
            // The mechanism did not change over: profile 4 still drives axis 4.
            if (extra >= 1)
                ExtOutputOffWait(extra, 0);
            return true;
        }
        switched = 1;
        m_dAxisProfilePos[kSharedProfile] = SharedProfilePosition();
        CardSetPrfPos(1, kSharedProfile, ToPulses(m_dAxisProfilePos[entry]));
        CardSynchAxisPos(1, mask);
        return true;
    }
    if (!switched)
        return true;
    if (extendedOnly)
        ExtOutputOffWait(output, 0);
    else
        OutputOffWait(1, output, 0);
    if (extra >= 1)
        ExtOutputOffWait(extra, 0);
    Sleep(kSwitchSettleMs);
    m_dAxisProfilePos[entry] = SharedProfilePosition();
    if (!extendedOnly && outputIsOn())
        return true;
    switched = 0;
    CardSetPrfPos(1, kSharedProfile, ToPulses(m_dAxisProfilePos[kSharedProfile]));
    CardSynchAxisPos(1, kSharedProfileMask);
    return true;
}

bool CNewMotionCard::SwitchToPrinter(bool toSecond) {
    const MachineParameters& p = m_Para;
    if (!p.m_bUsePrinterFun)
        return false;
    OutputOffWait(1, p.m_iPrinterIntrigerPort, 0);
    const short printerProfile = m_nAxisProfile[8];
    const long mask = printerProfile >= 1 ? 1L << (printerProfile - 1) : 0;
    return SwitchSharedAxis(m_bPrinterSwitched, toSecond, p.m_iswitchPort, false, 0, 8, mask);
}

bool CNewMotionCard::SwitchToSecondHead(bool toSecond) {
    const MachineParameters& p = m_Para;
    if (!(p.m_bisS3 && p.m_bisS3_T))
        return true;
    return SwitchSharedAxis(m_bSecondHeadSwitched, toSecond, p.m_iswitchPort, false,
                            p.m_bTapeFun ? p.m_iswitchPort0 : 0, 6, kSharedProfileMask);
}

bool CNewMotionCard::SwitchToTapeHead(bool toSecond) {
    const MachineParameters& p = m_Para;
    if (!p.m_bTapeFun)
        return false;
    return SwitchSharedAxis(m_bTapeHeadSwitched, toSecond, p.m_iswitchPort0, true, p.m_iswitchPort2, 8,
                            kSharedProfileMask);
}

bool CNewMotionCard::SwitchGearMachineCutter(bool toSecond) {
    const MachineParameters& p = m_Para;
    if (!(p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0))
        return false;
    return SwitchSharedAxis(m_bThirdCutterSwitched, toSecond, p.m_iGearMachineA1A3SwitchPort, false, 0, 8, 8);
}

bool CNewMotionCard::PrinterHeadDown(bool toSecond) {
    const MachineParameters& p = m_Para;
    if (!p.m_bUsePrinterFun)
        return false;
    if (toSecond)
        OutputOnWait(1, p.m_iPrinterHeadPort, 0);
    else
        OutputOffWait(1, p.m_iPrinterHeadPort, 0);
    for (int poll = 0; poll < kPrinterHeadPolls; ++poll) {
        if (ReadInput(1, p.m_iPinterHeadCheckPort) == toSecond)
            return true;
        Sleep(kPrinterHeadPollMs);
    }
    ShowAndLogRunError(kTextPrinterHeadNotThere);
    return false;
}

bool CNewMotionCard::SaveAxisForSwitch(int axis, bool toSecond) {
    const MachineParameters& p = m_Para;
    if (!p.m_bIsGearMachine)
        return false;
    if (axis < 1 || axis > kAxisCount)
        return true;
    const short profile = m_nAxisProfile[axis];
    if (toSecond) {
        OutputOnWait(1, p.m_combox_ASwitch_port, kSwitchSettleMs);
        double pulses = 0.0;
        CardGetPrfPos(1, profile, &pulses, 1);
        m_dAxisProfilePos[axis] = pulses;
        m_bAxisSwitched = 1;
        return true;
    }
    OutputOffWait(1, p.m_combox_ASwitch_port, kSwitchSettleMs);
    if (profile >= 1) {
        CardSetPrfPos(1, profile, ToPulses(m_dAxisProfilePos[axis]));
        CardSynchAxisPos(1, 1L << (profile - 1));
    }
    m_bAxisSwitched = 0;
    return true;
}

bool CNewMotionCard::SetA1Switch(int, bool on) {
    const MachineParameters& p = m_Para;
    if (p.m_combox_XHome_Port <= 0)
        return false;
    if (on)
        OutputOnWait(1, p.m_combox_A1Switch_port, 0);
    else
        OutputOffWait(1, p.m_combox_A1Switch_port, 0);
    return true;
}
