// Material handling: sheets picked from a paper stack with suction cups and laid on the table,
// material fed by a conveyor output or a feed axis, and the paper stack kept at the pick height.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardUnits.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextPressureLow = 675;
constexpr int kTextNoPaper = 1472;
constexpr int kTextRollerMaterial = 1486;
constexpr int kTextStackNotPositioned = 1587;

constexpr int kSwitchMs = 10;
constexpr int kSettleMs = 200;
constexpr int kPollMs = 100;
// The stack searches move towards the sensor by up to this far, mm.
constexpr double kStackSearchMm = 1000.0;
// The highest first input of the three grip inputs on the extended module.
constexpr int kLastGripInput = 13;

// The sheet-fed variant with the extended I/O module: its table, stack and suction-cup outputs are
// module outputs.
bool ModuleVariant(const MachineParameters& p) {
    return p.m_bisS3 && p.m_bisS3_T && !p.m_bM83050;
}

// Both flags are needed. In this case the rear table output is left out, both when loading a sheet
// and when feeding by an axis.
bool BothM83050(const MachineParameters& p) {
    return p.m_bM83050 && p.m_bTrueM83050;
}

}  // namespace

// --- Inputs ------------------------------------------------------------------------------------------

bool CNewMotionCard::IsPaperPresent(int input) {
    // Also true when there is nothing to check: no paper feed, roller material or no input fitted.
    // Callers then go on as if the stack had paper.
    const MachineParameters& p = m_Para;
    if (p.m_bNoPaperFeed || p.m_bSmallMachine_roller_material || input < 1 || input > 16)
        return true;
    return IsGeneralInputActive(input);
}

namespace {

// The stop input counts as pressed when it is fitted and its bit is 0.
bool StopPressed(CNewMotionCard& card) {
    return card.m_Para.m_iStopPort >= 1 && card.IsGeneralInputActive(card.m_Para.m_iStopPort);
}

// The stack's up and down outputs, on the module or on card 1; "settle" adds the wait that an
// output of the stack needs before its limit inputs are read again.
void StackOutput(CNewMotionCard& card, int output, bool on, bool settle) {
    // Switching on waits 10 ms either way; switching off waits 200 ms with settle and 10 ms
    // without. The wait runs only if the output really changes state.
    const int wait = on ? kSwitchMs : (settle ? kSettleMs : kSwitchMs);
    if (ModuleVariant(card.m_Para)) {
        if (on)
            card.ExtOutputOnWait(output, wait);
        else
            card.ExtOutputOffWait(output, wait);
    } else if (on) {
        card.OutputOnWait(1, output, wait);
    } else {
        card.OutputOffWait(1, output, wait);
    }
}

bool TableOutputIsOn(CNewMotionCard& card, int output) {
    // Tested first because GetExtOutputState and IsOutputOn report an output that is not fitted as
    // on, while here it must count as off.
    if (output < 1 || output > 16)
        return false;
    return ModuleVariant(card.m_Para) ? card.GetExtOutputState(output) != 0 : card.IsOutputOn(1, output);
}

void TableOutput(CNewMotionCard& card, int output, bool on) {
    if (output < 1 || output > 16)
        return;
    if (ModuleVariant(card.m_Para)) {
        if (on)
            card.ExtOutputOnWait(output, kSwitchMs);
        else
            card.ExtOutputOffWait(output, kSwitchMs);
    } else if (on) {
        card.OutputOnWait(1, output, kSwitchMs);
    } else {
        card.OutputOffWait(1, output, kSwitchMs);
    }
}

// Waits in 100 ms steps until a feed has ended; false when a stop was requested meanwhile.
bool WaitForFeedDone(CNewMotionCard& card) {
    // The feed methods clear m_bFeedDone when they begin and set it when they end, so this waits
    // for a feed on another thread. A stop is noticed after at most about one 100 ms step.
    while (!card.m_bFeedDone) {
        if (g_bStopRequest)
            return false;
        Sleep(kPollMs);
    }
    // Asked again, so that a stop arriving together with the end of the feed still counts as a
    // stop.
    return !g_bStopRequest;
}

// An axis's machining speed replaced for one move and put back afterwards.
class SpeedSwap {
public:
    // Takes the 1-based axis number; the caller makes sure that it is in range. The old speed is
    // read through the reference before the new one is written over it.
    SpeedSwap(MachineParameters& p, int axis, double speed)
        : m_speed(p.m_dMachiningSpeed[axis - 1]), m_saved(m_speed) {
        m_speed = speed;
    }
    // Puts the speed back on every way out of the scope, early returns included, so the scope must
    // last until the move has ended.
    ~SpeedSwap() { m_speed = m_saved; }
    // A copy would write the saved speed back a second time, possibly over a newer value.
    SpeedSwap(const SpeedSwap&) = delete;
    SpeedSwap& operator=(const SpeedSwap&) = delete;

private:
    // Refers to the entry in the parameters themselves, so those must outlive this object. It has
    // to stay declared before m_saved, which is initialized from it.
    double& m_speed;
    double m_saved;
};

}  // namespace

// --- Sheet loading -------------------------------------------------------------------------------------

int CNewMotionCard::LoadSheet() {
    // Returns 1 when a sheet was laid or none is needed, and 0 when the operator gives up or the
    // sequence fails. The paper input is read afresh after each Yes.
    const MachineParameters& p = m_Para;
    if (p.m_bNoPaperFeed)
        return 1;
    // The operator fills the stack and tries again, or gives up on the sheet.
    for (;;) {
        if (IsPaperPresent(p.m_combo_paper_check_Port)) {
            return LoadSheetSequence(p.m_combo_xipan_Port, p.m_combo_table_Port, p.m_combo_table_port_rear,
                                     p.m_combo_SunkPaper_Port, p.m_dSunkPaperPos, p.m_dSuckPaperFastVel,
                                     p.m_iSuckPaperDelayBefore, p.m_iSuckPaperDelayAfter, p.m_combo_PushPaper_Port,
                                     p.m_iPushPaperDelayAfter, p.m_dSuckPaperVel, p.m_iRealsePaperDelayBefore,
                                     p.m_iRealsePaperDelayAfter, p.m_dPos4BackPaper);
        }
        if (AfxMessageBox(GetLangText(kTextNoPaper), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
    }
}

// Runs in a fixed order: checks, table outputs on, move to the stack, suction, cups down and up,
// shaking, grip check, move to the drop point, release. Once the moves have begun, failures up to
// the drop go through abort, which undoes the outputs and the speed.
int CNewMotionCard::LoadSheetSequence(int cupOutput, int tableOutput, int tableRearOutput, int suctionOutput,
                                      double pickPosition, double fastSpeed, int delayBeforeSuction,
                                      int delayAfterSuction, int pushOutput, int delayAfterPush,
                                      double carrySpeed, int delayBeforeRelease, int delayAfterRelease,
                                      double dropPosition) {
    MachineParameters& p = m_Para;
    if (p.m_bNoPaperFeed)
        return 1;
    // Roller material has no sheet to pick up; the load is finished when the running feed is.
    if (p.m_bSmallMachine_roller_material)
        return WaitForFeedDone(*this) ? 1 : 0;
    if (p.m_combo_roller_material_check > 0 && IsGeneralInputActive(p.m_combo_roller_material_check)) {
        AfxMessageBox(GetLangText(kTextRollerMaterial));
        return 0;
    }
    const bool twin = p.m_bisS3 && p.m_bisS3_T;
    const bool module = ModuleVariant(p);
    if (twin && !WaitForFeedDone(*this))
        return 0;
    // An active input here refuses the sheet while no output has been switched yet.
    if (IsGeneralInputActive(p.m_iDuidaoPort))
        return 0;
    StartSuction();
    // Cleared only after the twin machine's wait, so that a stop pending during that wait still
    // ends the load. From here on, only a new request stops the sequence.
    g_bStopRequest = 0;
    if (IsGeneralInputActive(p.m_iPreissureDetectPort) &&
        AfxMessageBox(GetLangText(kTextPressureLow), MB_YESNO | MB_SYSTEMMODAL) != IDYES)
        return 0;
    // Twin machines switch their suction on only at the pick point; the others build it up before
    // the move starts.
    if (!twin)
        OutputOnWait(1, suctionOutput, delayAfterSuction);

    const bool frontWasOn = TableOutputIsOn(*this, tableOutput);
    // Must be read before the outputs are switched below: tablesOff leaves the rear output on if
    // it was already on when the sheet was started.
    const bool rearWasOn = TableOutputIsOn(*this, tableRearOutput);
    const bool useRear = !BothM83050(p);
    TableOutput(*this, tableOutput, true);
    if (useRear)
        TableOutput(*this, tableRearOutput, true);

    // The suction outputs and the cups of the module variant: up to three consecutive outputs,
    // each in use when its flag is set.
    const int suctionFlags[3] = {p.m_bSunckPort1, p.m_bSunckPort2, p.m_bSunckPort3};
    // All three module outputs are switched off whatever their flags say; those that are already
    // off cost no wait.
    auto suctionOff = [&]() {
        if (module) {
            for (int i = 0; i < 3; ++i)
                OutputOffWait(1, suctionOutput + i, kSwitchMs);
        } else {
            OutputOffWait(1, suctionOutput, kSwitchMs);
        }
    };
    // On the module the cups in use are switched together and share a single wait, which runs even
    // if they were already down. The single general output waits only when it changes.
    auto cupsDown = [&](int wait) {
        if (module) {
            for (int i = 0; i < 3; ++i)
                if (suctionFlags[i])
                    ExtOutputOnWait(cupOutput + i, 0);
            Sleep(static_cast<std::uint32_t>(std::max(wait, 0)));
        } else {
            OutputOnWait(1, cupOutput, wait);
        }
    };
    auto cupsUp = [&]() {
        if (module) {
            for (int i = 0; i < 3; ++i)
                ExtOutputOffWait(cupOutput + i, kSwitchMs);
        } else {
            OutputOffWait(1, cupOutput, kSwitchMs);
        }
    };
    auto tablesOff = [&]() {
        TableOutput(*this, tableOutput, false);
        if (useRear && !rearWasOn)
            TableOutput(*this, tableRearOutput, false);
        (void)frontWasOn;
    };

    const double savedFeedSpeed = p.m_dMaterialFeedVel;
    // Restores the feed speed and ends the feed-move state. A second run does no harm, so abort
    // may call it even after the normal path has done so.
    auto endFeedMove = [&]() {
        p.m_dMaterialFeedVel = savedFeedSpeed;
        m_bFeedMove[0] = 0;
    };
    // Returns 0 so that a failing step can leave with one statement. Since every output helper
    // skips an output that is already off, it fits any stage of the sequence.
    auto abort = [&]() {
        endFeedMove();
        StopSuction();
        suctionOff();
        tablesOff();
        cupsUp();
        return 0;
    };

    // The pick and drop points lie along Y, or along X on the twin machines that pick sideways.
    UpdatePositions();
    const bool alongY = !p.m_bisS3 || p.m_bM83050;
    // Both coordinates are taken once, before the first move. Each later target changes just one
    // of them, so the head stays on one line between stack and table.
    const double x = GetAxisPos(1);
    const double y = GetAxisPos(2);
    auto pointAt = [&](double along) {
        return alongY ? CPoint3D(x, along, 0.0) : CPoint3D(along, y, 0.0);
    };
    const CPoint3D pick = pointAt(pickPosition);
    // Fails both when the move is refused and when a stop was requested by the time it returned.
    auto moveTo = [&](const CPoint3D& target) {
        const int moved = MoveToPoint(1, 4, 0, target, 3);
        return moved != 0 && !g_bStopRequest;
    };

    p.m_dMaterialFeedVel = fastSpeed;
    m_bFeedMove[0] = 1;
    if (!moveTo(pick))
        return abort();

    // Negative settings are raised to 0 before the cast: -1 would turn into 4294967295 ms, a wait
    // of weeks. The other waits in this sequence are guarded in the same way.
    Sleep(static_cast<std::uint32_t>(std::max(delayBeforeSuction, 0)));
    if (p.m_bM83050) {
        OutputOnWait(1, suctionOutput, 0);
    } else if (twin) {
        for (int i = 0; i < 3; ++i)
            if (suctionFlags[i])
                OutputOnWait(1, suctionOutput + i, 0);
    }
    Sleep(100);
    OutputOnWait(1, pushOutput, delayAfterPush);

    cupsDown(delayAfterSuction);
    // The cups lift while the suction outputs stay on, so the sheet comes up with them before the
    // shaking and the carrying start.
    cupsUp();
    OutputOffWait(1, pushOutput, kSwitchMs);

    // Shaking separates the top sheet from the one below it.
    p.m_dMaterialFeedVel = carrySpeed;
    // The shake distance is held to 0 to 30 mm, so a setting of 45 shakes by 30 and a negative one
    // skips the shaking.
    const double shake = std::clamp(p.m_dSuckBackDis, 0.0, 30.0);
    const int times = std::max(p.m_iSuckBackTimes, 1);
    if (shake > 0.0) {
        const CPoint3D shaken = pointAt(pickPosition + shake);
        // Even passes go out and odd passes come back. With times = 2 the moves are out, back,
        // out, back, so the head always ends at the pick point.
        for (int i = 0; i < 2 * times; ++i) {
            if (!moveTo(i % 2 == 0 ? shaken : pick)) {
                StopCard(1);
                return abort();
            }
        }
    }

    // Three consecutive inputs have to be active, for example 13, 14 and 15 for the highest first
    // input. One missing means the sheet is not held, and the load is aborted; a port of 0 skips
    // the check.
    if (p.m_iCheckSuckerPort >= 1 && p.m_iCheckSuckerPort <= kLastGripInput) {
        for (int i = 0; i < 3; ++i) {
            if (!ReadExtInput(0, p.m_iCheckSuckerPort + i, nullptr)) {
                StopCard(1);
                return abort();
            }
        }
    }

    double drop = dropPosition;
    // The position is held between -200 and the larger table side. On a 1300 by 2500 table, 2000
    // is kept although it exceeds X, while 3000 becomes 2500.
    if (drop < -200.0)
        drop = -200.0;
    else if (drop > p.m_dTableSizeX && drop > p.m_dTableSizeY)
        drop = std::max(p.m_dTableSizeX, p.m_dTableSizeY);
    if (!moveTo(pointAt(drop)))
        return abort();
    endFeedMove();
    // The sheet may be laid only when no feed is still moving material on the table.
    if (!WaitForFeedDone(*this))
        return abort();

    // The cups go down again to set the sheet on the table. The suction is switched off only after
    // that, and the cups rise last, when the sheet has been let go.
    cupsDown(500);
    Sleep(static_cast<std::uint32_t>(std::max(delayBeforeRelease, 0)));
    if (module) {
        for (int i = 0; i < 3; ++i)
            OutputOffWait(1, suctionOutput + i, 0);
    } else {
        OutputOffWait(1, suctionOutput, 0);
    }
    Sleep(static_cast<std::uint32_t>(std::max(delayAfterRelease, 0)));
    tablesOff();
    cupsUp();
    // A stop during the release returns 0, and the sheet is not counted.
    if (g_bStopRequest)
        return 0;
    IncrementSheetCount();
    return 1;
}

// --- Material feed ---------------------------------------------------------------------------------------

int CNewMotionCard::FeedMaterial(double distance, int pulseTime) {
    // A distance of 0 or less stands for the length from the settings. The twin flag is tested
    // before the special machine, so it wins when both are set. The last way ignores the length:
    // there the pulse time sets how far the material moves, and a pulseTime below 2 means the set
    // period.
    const MachineParameters& p = m_Para;
    const double length =
        distance > 0.0 ? distance : (p.m_bSmallMachine_roller_material ? m_dRollerFeedLength : p.m_dDistance4Feed);
    if (p.m_bisS3)
        return FeedByAxisKeepPosition(length);
    if (p.m_bSpecialMachine)
        return FeedByAxis(3, length);
    return FeedByOutputPulse(p.m_combo_Feed_Port, pulseTime < 2 ? p.m_iFeed_Period : pulseTime);
}

int CNewMotionCard::FeedByOutputPulse(int output, int ms) {
    const MachineParameters& p = m_Para;
    // Cleared before the first output is switched and set after the last, so a sheet load waiting
    // in WaitForFeedDone holds still for the whole pulse.
    m_bFeedDone = 0;
    OutputOnWait(1, p.m_combo_SunkPaper_Port, kSwitchMs);
    OutputOnWait(1, p.m_combo_table_Port, kSwitchMs);
    OutputOnWait(1, p.m_combo_table_port_rear, kSwitchMs);
    OutputOnWait(1, output, std::max(ms, 0));
    OutputOffWait(1, output, kSwitchMs);
    m_bFeedDone = 1;
    return 1;
}

namespace {

// The table outputs of a feed by axis (step 2 of both axis feeds); moduleWait is the wait after
// the two module outputs.
void FeedTableOutputsOn(CNewMotionCard& card, int moduleWait) {
    // Three cases: both M83050 flags use the front output and their own wait, machines without the
    // module or with it bypassed use two outputs of card 1, and the rest use two module outputs.
    const MachineParameters& p = card.m_Para;
    if (BothM83050(p)) {
        card.OutputOnWait(1, p.m_combo_table_Port, kSwitchMs);
        Sleep(static_cast<std::uint32_t>(std::max(p.m_dWaitTimeAfterCloseTable, 0)));
    } else if (!p.m_bisS3_T || !p.m_bisS3 || p.m_bM83050 || g_bBypassExtModule) {
        card.OutputOnWait(1, p.m_combo_table_Port, kSwitchMs);
        card.OutputOnWait(1, p.m_combo_table_port_rear, kSwitchMs);
    } else {
        card.ExtOutputOnWait(p.m_combo_table_Port, kSwitchMs);
        card.ExtOutputOnWait(p.m_combo_table_port_rear, kSwitchMs);
        Sleep(static_cast<std::uint32_t>(std::max(moduleWait, 0)));
    }
}

}  // namespace

// An axis out of range is answered with 1 and leaves m_bFeedDone alone, so nobody is left waiting
// for a feed that never began.
int CNewMotionCard::FeedByAxis(int axis, double distance) {
    MachineParameters& p = m_Para;
    if (axis < 1 || axis > kAxisCount)
        return 1;
    m_bFeedDone = 0;
    int suction = p.m_combo_SunkPaper_Port;
    if (ModuleVariant(p)) {
        OutputOnWait(1, suction + 1, 0);
        OutputOnWait(1, suction + 2, 0);
        suction += 3;
    }
    OutputOnWait(1, suction, kSwitchMs);
    FeedTableOutputsOn(*this, 0);
    {
        const double speed = p.m_bSmallMachine_roller_material ? p.m_dRollerFeedSpeed : p.m_dFeedSpeed4Special;
        SpeedSwap swap(p, axis, speed);
        // Millimetres times pulses per millimetre, rounded to the nearest pulse: 12.34 mm at 100
        // pulses gives 1234.
        MoveAxisPulses(1, axis, std::lround(distance * p.m_dPulseStep[axis - 1]));
    }
    // Set only after the block above has put the axis speed back, so a thread that was waiting for
    // the feed does not meet the feed speed.
    m_bFeedDone = 1;
    return 1;
}

// Feeds with an axis that also positions the machine, axis 1 on the twin machines and axis 4
// otherwise, and then gives the axis its old coordinate back.
int CNewMotionCard::FeedByAxisKeepPosition(double distance) {
    MachineParameters& p = m_Para;
    const int axis = p.m_bisS3_T && p.m_bisS3 ? 1 : 4;
    m_bFeedDone = 0;
    if (p.m_bOpenPaperSunckPort && !p.m_bM83050)
        OutputOnWait(1, p.m_combo_SunkPaper_Port, kSwitchMs);
    FeedTableOutputsOn(*this, 300);
    const short profile = m_nAxisProfile[axis];
    // The profile position in pulses before the feed. It has to be read before the move, as it is
    // what the axis is set back to.
    double before = 0.0;
    if (profile > 0)
        CardGetPrfPos(1, profile, &before, 1);
    OutputOnWait(1, p.m_iJialiaoPort, kSwitchMs);
    {
        const double speed = p.m_bSmallMachine_roller_material ? p.m_dRollerFeedSpeed : p.m_dFeedSpeed4Special;
        SpeedSwap swap(p, axis, speed);
        MoveAxisPulses(1, axis, std::lround(distance * p.m_dPulseStep[axis - 1]));
    }
    OutputOffWait(1, p.m_iJialiaoPort, kSwitchMs);
    // The material moved, the machine did not: the axis keeps the coordinate it had.
    if (profile > 0) {
        // If the axis stood at 5000 pulses and the feed added 20000, the profile now reads 25000
        // and is set to 5000 again.
        CardSetPrfPos(1, profile, static_cast<long>(std::lround(before)));
        // The mask has one bit per profile, starting at bit 0: profile 3 gives 4.
        CardSynchAxisPos(1, 1L << (profile - 1));
        ReadAxisProfilePos(axis);
    }
    if (p.m_bisS3_T && p.m_bisS3 && !g_bBypassExtModule) {
        ExtOutputOffWait(p.m_combo_table_Port, kSwitchMs);
        ExtOutputOffWait(p.m_combo_table_port_rear, kSwitchMs);
    }
    m_bFeedDone = 1;
    return 1;
}

// --- Paper stack -------------------------------------------------------------------------------------------

bool CNewMotionCard::PulseUntilLimit(int output, int ms, int limitInput) {
    // True only when the full time ran without meeting the limit. A limit or stop input active at
    // the outset gives false before anything is switched.
    if (StopPressed(*this) || IsGeneralInputActive(limitInput))
        return false;
    StackOutput(*this, output, true, false);
    const std::uint32_t start = GetTickCount();
    for (;;) {
        if (IsGeneralInputActive(limitInput) || StopPressed(*this)) {
            StackOutput(*this, output, false, true);
            return false;
        }
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is still 32 ms. A negative time counts as 0.
        if (GetTickCount() - start >= static_cast<std::uint32_t>(std::max(ms, 0))) {
            StackOutput(*this, output, false, true);
            // Read once more after the settling wait, because the stack may still have run onto
            // the limit.
            return !IsGeneralInputActive(limitInput);
        }
        Sleep(1);
    }
}

namespace {

// The stack on axis 3: up to the height sensor (or down until it releases when the stack stands
// above it), then by the offset.
bool AxisStackSearch(CNewMotionCard& card) {
    // With roller material or no paper feed there is no stack, which counts as success. Otherwise
    // the search needs paper and a homed axis 3.
    MachineParameters& p = card.m_Para;
    if (p.m_bSmallMachine_roller_material || p.m_bNoPaperFeed)
        return true;
    if (!card.IsPaperPresent(p.m_combo_paper_check_Port) || !card.IsAxisHomed(3))
        return false;
    const int axis = 3;
    const double pulsesPerMm = p.m_dPulseStep[axis - 1];
    const double velocity = card_units::SpeedToPulsesPerMs(p.m_dPaperHeightCheckVel, pulsesPerMm);
    // The starting state sets the direction, down when the sensor is already active and up when it
    // is not. The search ends at the first change from that state.
    const bool startActive = card.IsGeneralInputActive(p.m_combo_Paper_Height_Port);
    const long pulses = std::lround((startActive ? -kStackSearchMm : kStackSearchMm) * pulsesPerMm);
    // A stop left over from an earlier motion would end the search on its first pass.
    card.m_bStopMotion[0] = 0;
    card.StartAxisPulsesAtSpeed(1, axis, pulses, velocity);
    const short profile = card.m_nAxisProfile[axis];
    for (;;) {
        if (card.m_bStopMotion[0] || PollRunMessages(card) == 0) {
            card.StopCard(1);
            card.ReadAxisProfilePos(axis);
            return false;
        }
        // Looked at before the end of the move is, so a sensor that switches just as the axis
        // stops still counts as found.
        if (card.IsGeneralInputActive(p.m_combo_Paper_Height_Port) != startActive)
            break;
        if (!IsAxisMoving(1, profile)) {
            // The whole search distance without the sensor switching: there is no stack top here.
            card.ReadAxisProfilePos(axis);
            return false;
        }
        Sleep(1);
    }
    // The stack top is where the sensor switched: stop there at once, not after a ramp.
    CardStop(1, 1L << (profile - 1), 1L << (profile - 1));
    // The axis has to stand still before its position is read and the offset move is given to it.
    while (IsAxisMoving(1, profile))
        Sleep(1);
    card.ReadAxisProfilePos(axis);
    {
        SpeedSwap swap(p, axis, p.m_dPaperUpDownVel);
        card.MoveAxisRelative(1, axis, p.m_dOffsetHomeZ1);
    }
    // Set only when the offset has been moved as well. The failing paths leave the flag as it was,
    // which is why HomePaperStack clears it beforehand.
    card.m_bPaperStackReady = 1;
    return true;
}

// The stack driven by its up and down outputs, with the limit inputs at both ends of its travel.
bool OutputStackSearch(CNewMotionCard& card) {
    const MachineParameters& p = card.m_Para;
    if (p.m_bSmallMachine_roller_material)
        return true;
    const int height = p.m_combo_Paper_Height_Port;
    const int up = p.m_iport4paperUp;
    const int down = p.m_iport4paperDown;
    const int upperLimit = p.m_iport4paperlimit_up;
    const int lowerLimit = p.m_iport4paperlimit_down;
    auto active = [&](int input) { return card.IsGeneralInputActive(input); };

    // Either branch ends at the point where the sensor becomes active on the way up, so the offset
    // below starts from the same edge. A stack at the sensor and at its lower limit takes neither
    // branch and goes straight on to the offset.
    if (active(height) && !active(lowerLimit)) {
        // Above the sensor: down until it releases, a little further, then up to it again.
        StackOutput(card, down, true, false);
        bool released = false;
        for (;;) {
            if (!active(height)) {
                released = true;
                break;
            }
            if (active(lowerLimit) || StopPressed(card))
                break;
            Sleep(1);
        }
        if (!released) {
            StackOutput(card, down, false, true);
            return false;
        }
        // Runs on downward for half a second so that the stack clearly leaves the sensor and the
        // following rise meets its edge from below.
        Sleep(500);
        StackOutput(card, down, false, true);
        if (active(lowerLimit) || active(upperLimit))
            return false;
        StackOutput(card, up, true, false);
        for (;;) {
            if (active(height))
                break;
            if (active(upperLimit) || StopPressed(card)) {
                StackOutput(card, up, false, true);
                return false;
            }
            Sleep(1);
        }
        // The short wait is enough here, because 200 ms pass below before the upper limit is read
        // again.
        StackOutput(card, up, false, false);
    } else if (!active(height) && !active(upperLimit)) {
        StackOutput(card, up, true, false);
        for (;;) {
            if (active(height))
                break;
            if (active(upperLimit) || StopPressed(card)) {
                StackOutput(card, up, false, false);
                return false;
            }
            Sleep(1);
        }
        StackOutput(card, up, false, false);
    } else if (active(upperLimit)) {
        return false;
    }

    Sleep(200);
    if (active(upperLimit))
        return false;
    // Turns the offset into a running time in ms: 5 mm at a speed of 10 gives 500, and -5 mm gives
    // -500, run as 500 ms downward. A speed of 0 leaves the offset out.
    const int t = p.m_iTableSpeed > 0 ? static_cast<int>(1000.0 * p.m_dOffsetHomeZ1 / p.m_iTableSpeed) : 0;
    if (t > 0)
        card.PulseUntilLimit(up, t, upperLimit);
    else if (t < 0)
        card.PulseUntilLimit(down, -t, lowerLimit);
    card.m_bPaperStackReady = 1;
    return true;
}

}  // namespace

// The pressed stop input is tested first, so it gives false even on a machine without paper feed.
// The machine type then picks outputs or axis 3 for the search.
bool CNewMotionCard::PositionPaperStack() {
    if (StopPressed(*this))
        return false;
    if (m_Para.m_bNoPaperFeed) {
        m_bPaperStackReady = 1;
        return true;
    }
    return m_Para.m_bSpecialMachine ? OutputStackSearch(*this) : AxisStackSearch(*this);
}

// Homes axis 3 first if it needs it, and only a failure there gives 0. A stack that could not be
// positioned is reported but still returns 1; m_bPaperStackReady tells the two apart.
int CNewMotionCard::HomePaperStack() {
    const MachineParameters& p = m_Para;
    m_bPaperStackReady = 0;
    if (p.m_bSmallMachine_roller_material)
        return 1;
    if (!IsAxisHomed(3) && !p.m_bSpecialMachine && HomeAxis3() != 1)
        return 0;
    if (!PositionPaperStack())
        AfxMessageBox(GetLangText(kTextStackNotPositioned), MB_SYSTEMMODAL);
    return 1;
}

// Runs alongside a job, raising the stack as sheets are used up, and returns false when the job
// ends or is stopped. It returns true only on a machine without paper feed, where there is nothing
// to follow.
bool CNewMotionCard::FollowPaperStack() {
    MachineParameters& p = m_Para;
    if (StopPressed(*this))
        return false;
    if (p.m_bNoPaperFeed)
        return true;
    for (;;) {
        if (g_bStopRequest || !m_bJobRunning || m_hCuttingThread == 0 || g_dwCutThreadId[0] == 0)
            return false;
        // One raise every few sheets: a raise's height in sheets of the set thickness (5 mm
        // counts for a raise height of 0, which then raises by nothing).
        const double h = p.m_dPaperHeightEachTime;
        const double counted = h == 0.0 ? 5.0 : h;
        // A 10 mm raise with 0.3 mm sheets gives 33.3, cut to 33 for the stack on axis 3. A
        // thickness of 0 gives infinity, which no count reaches, so the stack is never raised.
        double n = p.m_dPaperThickness > 0.0 ? counted / p.m_dPaperThickness : HUGE_VAL;
        if (!p.m_bSpecialMachine && std::isfinite(n))
            n = std::trunc(n);
        if (IsPaperPresent(p.m_combo_paper_check_Port) && m_dSheetCount.load() >= n) {
            if (p.m_bSpecialMachine) {
                // At the upper limit nothing is raised and the count is kept, so the raise follows
                // on a later pass once the limit is free.
                if (!IsGeneralInputActive(p.m_iport4paperlimit_up)) {
                    const int t = p.m_iTableSpeed > 0 ? static_cast<int>(1000.0 * h / p.m_iTableSpeed) : 0;
                    StackOutput(*this, p.m_iport4paperUp, true, false);
                    Sleep(static_cast<std::uint32_t>(std::max(t, 0)));
                    StackOutput(*this, p.m_iport4paperUp, false, false);
                    m_dSheetCount = 0.0;
                }
            } else {
                // The speed is replaced only for this move; the swap ends with the branch, before
                // the half-second pause.
                SpeedSwap swap(p, 3, p.m_dPaperUpDownVel);
                MoveAxisRelative(1, 3, h);
                m_dSheetCount = 0.0;
            }
        }
        Sleep(500);
    }
}
