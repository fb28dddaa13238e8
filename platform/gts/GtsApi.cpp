// The GT_ calls: argument checks, the journal entry and the bus time around each controller step.
#include <algorithm>
#include <cmath>

#include "platform/gts/Controller.h"
#include "platform/gts/Gts.h"
#include "platform/gts/SimCard.h"

namespace {

using ruviri::gts::EntrySource;
using ruviri::gts::GtsCall;
using ruviri::gts::LifecycleKind;
using ruviri::gts::StopCause;
using ruviri::gts::detail::Controller;
using ruviri::gts::detail::Entry;
using ruviri::gts::detail::EntryKind;
using ruviri::gts::detail::FitsCardLong;
using ruviri::gts::detail::kAdcChannels;
using ruviri::gts::detail::kDacChannels;
using ruviri::gts::detail::kProfiles;
using ruviri::gts::detail::Profile;
using ruviri::gts::detail::StopKind;
using ruviri::gts::detail::ValidProfile;

// Source passed along with output writes, DAC changes and profile starts that a GT_ call makes
// itself, as opposed to those made by a buffered entry when the stream reaches it.
constexpr EntrySource kDirect{};

// The two exceptions are the calls that lead to an open card. Requiring an open card for them
// would make it impossible to ever open one.
bool NeedsOpenCard(GtsCall call) {
    return call != GtsCall::SetCardNo && call != GtsCall::Open;
}

// Runs one call on the installed card: a lost connection answers -1 and a scripted result its
// code, both without touching the controller; every call is journalled and then costs the bus time.
template <class Body>
short Call(GtsCall call, std::initializer_list<double> arguments, Body&& body) {
    // The arguments are doubles in a braced list, where an integer does not convert implicitly,
    // hence the double(...) casts at the call sites. They are evaluated before the body runs its
    // checks, so a call site that reads through a caller's pointer has to test it for null itself.
    Controller& c = ruviri::gts::SimCard::Current().Controller();
    // The lock is held from here to the return, so the body, the journal entry and the bus time
    // form one step. Bodies can therefore use controller state and pointers into it freely, but
    // must not keep them afterwards.
    ruviri::gts::detail::Lock lock(c);
    // Runs ahead of the body so that the checks and the values read belong to the present moment
    // rather than to the time of the previous call.
    c.CatchUp();
    short result = 0;
    const auto scripted = c.scripted.find(call);
    // The order of the tests decides which answer wins. A lost connection comes first and does not
    // use up a scripted result; a scripted result comes before the open check, so it is also given
    // on a closed card.
    if (c.communicationLost) {
        result = kGtsCommunicationFailure;
    } else if (scripted != c.scripted.end()) {
        result = scripted->second.second;
        // The pair holds the remaining number of uses and the code. With a count of 2, the first
        // call leaves 1 and the second leaves 0 and removes the entry, so the third call runs its
        // body again.
        if (--scripted->second.first <= 0)
            c.scripted.erase(scripted);
    } else if (NeedsOpenCard(call) && !c.open) {
        result = kGtsRefused;
    } else {
        // The body's return type is deduced, so its return statements must agree on short. A plain
        // literal 0 next to the kGts constants would not compile.
        result = body(c);
    }
    // Refused, scripted and failed calls reach this line too. That is why the GT_ functions do
    // their argument checks inside the body instead of returning early: an early return would miss
    // the journal and cost no bus time.
    c.RecordCall(call, arguments, result);
    c.ChargeBus();
    return result;
}

// Checks the whole block before a caller touches any profile. With ten profiles, first 8 and count
// 3 ends on 10 and passes, while count 4 ends on 11 and fails. The sum is computed as int, so
// large short values do not wrap.
bool ValidRange(short first, short count) {
    return count >= 1 && first >= 1 && first + count - 1 <= kProfiles;
}

// Turns the 1-based profile number of the interface into an array index without a range check.
// Callers run ValidProfile or ValidRange first, or take the number from ForMask.
Profile& P(Controller& c, short profile) {
    return c.profiles[profile - 1];
}

// Gives whole milliseconds from the microsecond time, so 12345 µs reads as 12. The cast to 32 bits
// makes the value wrap after about 49.7 days even where unsigned long is 64 bits wide. A null
// clock means that the caller does not want it.
void WriteClock(const Controller& c, unsigned long* clock) {
    if (clock)
        *clock = static_cast<unsigned long>(static_cast<std::uint32_t>(c.now / 1000));
}

// Applies `each` to the profiles of a mask (bit p - 1 = profile p); returns the first non-zero code.
template <class Each>
short ForMask(long mask, Each&& each) {
    // A failure does not end the loop. With mask 0x05, profile 3 is still tried when profile 1
    // answers 4, and 4 is returned even if profile 3 answers 1. An empty mask gives 0, and bits
    // above the last profile are ignored, so callers that must refuse them check the mask first.
    short result = 0;
    for (short p = 1; p <= kProfiles; ++p) {
        if (!(mask & (1L << (p - 1))))
            continue;
        const short r = each(p);
        if (r != 0 && result == 0)
            result = r;
    }
    return result;
}

// A profile held by a running coordinate system counts as busy even if its own moving flag is
// clear. Changing its mode or position would pull the axis from under the system's path.
bool ProfileBusy(Controller& c, short p) {
    return P(c, p).moving || c.HeldByRunningCrd(p);
}

// Tells whether a profile is an axis of the system, in which case a buffered move or gear entry
// for it would compete with the system's own motion. A wrong system number gives false here, so
// that the array is not indexed with it.
bool MemberOf(const Controller& c, short crd, short profile) {
    if (crd < 1 || crd > 2)
        return false;
    const auto& system = c.crds[crd - 1];
    // Just the first `dimension` entries are looked at. GT_Reset sets the dimension to 0, after
    // which no profile counts as a member.
    for (int k = 0; k < system.dimension; ++k)
        if (system.axisProfile[k] == profile)
            return true;
    return false;
}

short Line(GtsCall call, short crd, int axes, const long* xyz, double vel, double acc, double end,
           short fifo) {
    // The third coordinate is read only for three axes, because the XY calls pass an array of two.
    // Their journal entry shows 0 for Z, which is a placeholder and not a commanded position.
    return Call(call,
                {double(crd), double(xyz[0]), double(xyz[1]), axes > 2 ? double(xyz[2]) : 0.0, vel, acc, end,
                 double(fifo)},
                [&](Controller& c) { return c.SendLine(crd, fifo, axes, xyz, vel, acc, end); });
}

short BufferedOutput(GtsCall call, short crd, unsigned short type, unsigned short mask, unsigned short value,
                     short fifo) {
    return Call(call, {double(crd), double(type), double(mask), double(value), double(fifo)},
                [&](Controller& c) {
                    // The type is checked when the entry is sent, while there is still a caller to
                    // receive the code. The output itself changes later, when the stream reaches
                    // the entry.
                    if (type != kGtsDoGeneral)
                        return kGtsParameterError;
                    Entry e;
                    e.kind = EntryKind::Output;
                    e.mask = mask;
                    e.value = value;
                    return c.SendBuffered(crd, fifo, e);
                });
}

short BufferedDelay(GtsCall call, short crd, unsigned short ms, short fifo) {
    // The delay becomes an entry of the stream and does not hold up the caller. The two public
    // delay calls share this path and differ in the journal name alone.
    return Call(call, {double(crd), double(ms), double(fifo)}, [&](Controller& c) {
        Entry e;
        e.kind = EntryKind::Delay;
        e.milliseconds = ms;
        return c.SendBuffered(crd, fifo, e);
    });
}

}  // namespace

// ---- Open, reset, configuration

short GT_SetCardNo(short cardNumber) {
    // Works on a closed card and changes neither the open flag nor the state of the axes. The
    // number takes effect with the next GT_Open, which looks it up among the numbers that may
    // open.
    return Call(GtsCall::SetCardNo, {double(cardNumber)}, [&](Controller& c) {
        if (cardNumber < 0 || cardNumber > 3)
            return kGtsParameterError;
        c.selectedCard = cardNumber;
        return kGtsOk;
    });
}

short GT_Open(short channel, short parameter) {
    return Call(GtsCall::Open, {double(channel), double(parameter)}, [&](Controller& c) {
        // Success needs both a card that is present and a selected number in the openable list, so
        // a wrong number fails in the same way as a missing card.
        const bool opens =
            c.present && std::find(c.openable.begin(), c.openable.end(), c.selectedCard) != c.openable.end();
        // A failed attempt does not close a card that is already open. If card 0 opened and card 1
        // is then selected and refused, the result is 1 but the calls that follow still work.
        c.open = c.open || opens;
        const short result = opens ? kGtsOk : kGtsRefused;
        // Recorded for failed attempts as well, with their result, so the journal shows the
        // complete sequence of tries.
        c.Lifecycle(LifecycleKind::Open, c.selectedCard, result);
        return result;
    });
}

short GT_GetClock(unsigned long* clock, unsigned long* loop) {
    return Call(GtsCall::GetClock, {}, [&](Controller& c) {
        if (!clock)
            return kGtsParameterError;
        WriteClock(c, clock);
        // The servo cycle count is optional, unlike the clock. The mask keeps it to 32 bits on
        // platforms with a 64-bit long as well.
        if (loop)
            *loop = static_cast<unsigned long>(c.ticks & 0xFFFFFFFFu);
        return kGtsOk;
    });
}

short GT_Reset() {
    return Call(GtsCall::Reset, {}, [&](Controller& c) {
        // The systems are halted while their axis mapping still exists. The loop further down sets
        // the dimension to 0, after which a system no longer knows which profiles it was moving.
        for (int ci = 0; ci < 2; ++ci)
            c.HaltCrdNow(ci, StopCause::Reset);
        c.ResetProfiles();
        for (auto& system : c.crds) {
            c.ResetCrd(system);
            // Without this flag LookAheadFifo finds no FIFO, so the look-ahead, segment number and
            // space calls answer 7 until GT_SetCrdPrm sets the system up again.
            system.configured = false;
            system.dimension = 0;
        }
        // The outputs are active low, so 0xFFFF switches them off and 0 would switch all sixteen
        // on. Bank 0 is the general outputs; the extended banks are written by GT_ResetExtMdl.
        c.WriteOutputs(0, 0xFFFF, kDirect);
        c.dac.fill(0);
        c.Lifecycle(LifecycleKind::Reset, c.selectedCard, 0);
        return kGtsOk;
    });
}

short GT_Close() {
    return Call(GtsCall::Close, {}, [&](Controller& c) {
        // The body clears the flag and nothing else: it stops no axis and switches no output.
        // Later calls that need an open card answer 1 until GT_Open succeeds again.
        c.open = false;
        c.Lifecycle(LifecycleKind::Close, c.selectedCard, 0);
        return kGtsOk;
    });
}

short GT_LoadConfig(const char* path) {
    // The path does not appear among the journalled arguments, which hold numbers. A null path
    // gives 7 before the loader sees it.
    return Call(GtsCall::LoadConfig, {},
                [&](Controller& c) { return path ? c.LoadConfigFile(path) : kGtsParameterError; });
}

short GT_AxisOn(short axis) {
    return Call(GtsCall::AxisOn, {double(axis)}, [&](Controller& c) {
        if (!ValidProfile(axis))
            return kGtsParameterError;
        // Sets the servo flag alone. A latched fault stays and has to be cleared with GT_ClrSts
        // before the profile can be started.
        P(c, axis).servoOn = true;
        return kGtsOk;
    });
}

short GT_AxisOff(short axis) {
    return Call(GtsCall::AxisOff, {double(axis)}, [&](Controller& c) {
        if (!ValidProfile(axis))
            return kGtsParameterError;
        // The halt comes before the flag is cleared, so the motion ends with ServoOff as its cause
        // instead of leaving a moving profile whose servo is already off.
        c.HaltProfileNow(axis, StopCause::ServoOff);
        P(c, axis).servoOn = false;
        return kGtsOk;
    });
}

short GT_AlarmOn(short axis) {
    return Call(GtsCall::AlarmOn, {double(axis)}, [&](Controller& c) {
        if (!ValidProfile(axis))
            return kGtsParameterError;
        P(c, axis).alarmEnabled = true;
        // Evaluated right away, because the alarm input may already be active when monitoring is
        // switched on and might show no further change that would trigger it.
        c.ApplyAlarm(axis);
        return kGtsOk;
    });
}

short GT_AlarmOff(short axis) {
    return Call(GtsCall::AlarmOff, {double(axis)}, [&](Controller& c) {
        if (!ValidProfile(axis))
            return kGtsParameterError;
        // Ends the monitoring but does not touch the status, so an alarm that is already latched
        // remains until GT_ClrSts.
        P(c, axis).alarmEnabled = false;
        return kGtsOk;
    });
}

namespace {
short Limits(GtsCall call, short axis, short limitType, bool on) {
    return Call(call, {double(axis), double(limitType)}, [&](Controller& c) {
        if (!ValidProfile(axis) || limitType < -1 || limitType > 1)
            return kGtsParameterError;
        // The two tests are written as exclusions so that -1 passes both. Type 0 passes the first
        // and changes the positive limit; type 1 passes the second and changes the negative one.
        if (limitType != 1)
            P(c, axis).positiveLimitEnabled = on;
        if (limitType != 0)
            P(c, axis).negativeLimitEnabled = on;
        return kGtsOk;
    });
}
}  // namespace

short GT_LmtsOn(short axis, short limitType) {
    return Limits(GtsCall::LmtsOn, axis, limitType, true);
}
short GT_LmtsOff(short axis, short limitType) {
    return Limits(GtsCall::LmtsOff, axis, limitType, false);
}

short GT_SetSoftLimit(short axis, long positive, long negative) {
    return Call(GtsCall::SetSoftLimit, {double(axis), double(positive), double(negative)},
                [&](Controller& c) {
                    // Equal limits are accepted and leave a range of a single position. Since the
                    // checks come before the two assignments, a refused call keeps the old pair
                    // complete.
                    if (!ValidProfile(axis) || positive < negative)
                        return kGtsParameterError;
                    if (!FitsCardLong(double(positive)) || !FitsCardLong(double(negative)))
                        return kGtsLengthZeroOrOverflow;
                    P(c, axis).softPositive = positive;
                    P(c, axis).softNegative = negative;
                    return kGtsOk;
                });
}

short GT_GetSoftLimit(short axis, long* positive, long* negative) {
    return Call(GtsCall::GetSoftLimit, {double(axis)}, [&](Controller& c) {
        if (!ValidProfile(axis) || !positive || !negative)
            return kGtsParameterError;
        *positive = P(c, axis).softPositive;
        *negative = P(c, axis).softNegative;
        return kGtsOk;
    });
}

short GT_SetBacklash(short axis, long compensation, double changeValue, long direction) {
    // The values are checked and journalled but not stored, so a backlash setting has no effect on
    // the simulated motion. A negative compensation gives 7.
    return Call(
        GtsCall::SetBacklash, {double(axis), double(compensation), changeValue, double(direction)},
        [&](Controller&) { return ValidProfile(axis) && compensation >= 0 ? kGtsOk : kGtsParameterError; });
}

short GT_ClrSts(short first, short count) {
    return Call(GtsCall::ClrSts, {double(first), double(count)}, [&](Controller& c) {
        if (!ValidRange(first, count))
            return kGtsParameterError;
        for (short p = first; p < first + count; ++p)
            c.ClearStatus(p);
        return kGtsOk;
    });
}

short GT_SetStopDec(short profile, double smoothStop, double emergencyStop) {
    return Call(GtsCall::SetStopDec, {double(profile), smoothStop, emergencyStop}, [&](Controller& c) {
        // The finite test has to come before the comparison with 0. NaN <= 0 is false, so a NaN
        // would pass the second test and end up as a stop deceleration.
        if (!ValidProfile(profile) || !std::isfinite(smoothStop) || !std::isfinite(emergencyStop))
            return kGtsParameterError;
        if (smoothStop <= 0 || emergencyStop <= 0)
            return kGtsBadVelocityOrAcceleration;
        P(c, profile).stopSmooth = smoothStop;
        P(c, profile).stopEmergency = emergencyStop;
        return kGtsOk;
    });
}

// ---- Extended I/O module

short GT_OpenExtMdl(const char* libraryName) {
    return Call(GtsCall::OpenExtMdl, {}, [&](Controller& c) {
        c.extOpen = true;
        // No library is loaded; the name serves as text for the journal. A null name becomes an
        // empty text, since a null pointer must not be used as a string.
        c.Lifecycle(LifecycleKind::OpenExtModule, 0, 0, libraryName ? libraryName : "");
        return kGtsOk;
    });
}

short GT_LoadExtConfig(const char* path) {
    return Call(GtsCall::LoadExtConfig, {}, [&](Controller& c) {
        // Checked ahead of the path, so a null path on a closed module gives 1 and not 7.
        if (!c.extOpen)
            return kGtsRefused;
        return path ? c.LoadExtConfigFile(path) : kGtsParameterError;
    });
}

short GT_ResetExtMdl() {
    return Call(GtsCall::ResetExtMdl, {}, [&](Controller& c) {
        if (!c.extOpen)
            return kGtsRefused;
        // Extended module m is output bank m + 1, because bank 0 is the card's general outputs.
        // The four banks are switched off here whatever number of modules is configured.
        for (int bank = 1; bank <= 4; ++bank)
            c.WriteOutputs(bank, 0xFFFF, kDirect);
        c.Lifecycle(LifecycleKind::ResetExtModule, 0, 0);
        return kGtsOk;
    });
}

short GT_CloseExtMdl() {
    return Call(GtsCall::CloseExtMdl, {}, [&](Controller& c) {
        c.extOpen = false;
        c.Lifecycle(LifecycleKind::CloseExtModule, 0, 0);
        return kGtsOk;
    });
}

short GT_SetExtIoBit(short module, short bit, unsigned short value) {
    return Call(GtsCall::SetExtIoBit, {double(module), double(bit), double(value)}, [&](Controller& c) {
        if (!c.extOpen)
            return kGtsRefused;
        if (module < 0 || module >= c.extModules || bit < 0 || bit > 15 || value > 1)
            return kGtsParameterError;
        // Changes one bit and keeps the other fifteen. For bit 3 the mask is 0x0008: value 0 turns
        // 0xFFFF into 0xFFF7, which switches the active-low output on, and value 1 sets the bit
        // again, which switches it off.
        const unsigned short mask = static_cast<unsigned short>(1u << bit);
        const unsigned short word = c.extOutputs[module];
        c.WriteOutputs(module + 1, static_cast<unsigned short>(value ? word | mask : word & ~mask), kDirect);
        return kGtsOk;
    });
}

short GT_GetExtIoValue(short module, unsigned short* value) {
    return Call(GtsCall::GetExtIoValue, {double(module)}, [&](Controller& c) {
        if (!c.extOpen)
            return kGtsRefused;
        if (module < 0 || module >= c.extModules || !value)
            return kGtsParameterError;
        *value = c.InputWord(module + 1);
        return kGtsOk;
    });
}

// ---- Profile motion

short GT_PrfTrap(short profile) {
    return Call(GtsCall::PrfTrap, {double(profile)}, [&](Controller& c) {
        if (!ValidProfile(profile))
            return kGtsParameterError;
        // Selecting the mode a moving profile is already in changes nothing; another mode waits.
        if (P(c, profile).mode == Profile::Mode::Trap)
            return kGtsOk;
        // Reached only when the mode would really change, so a busy gear profile is refused here
        // while a moving trapezoid profile has already been answered with 0 above.
        if (ProfileBusy(c, profile))
            return kGtsRefused;
        P(c, profile).mode = Profile::Mode::Trap;
        P(c, profile).gearStarted = false;
        return kGtsOk;
    });
}

short GT_GetTrapPrm(short profile, GtsTrapParameters* parameters) {
    return Call(GtsCall::GetTrapPrm, {double(profile)}, [&](Controller& c) {
        if (!ValidProfile(profile) || !parameters)
            return kGtsParameterError;
        // The record belongs to the trapezoid mode, so GT_PrfTrap has to come first. What is
        // returned is the staged record, which a move already under way need not be using.
        if (P(c, profile).mode != Profile::Mode::Trap)
            return kGtsRefused;
        *parameters = P(c, profile).trap;
        return kGtsOk;
    });
}

short GT_SetTrapPrm(short profile, GtsTrapParameters* parameters) {
    // The record is read for the journal before the body can refuse a null pointer, so each field
    // needs its own test. A null record is journalled as zeros and then gives 7.
    return Call(GtsCall::SetTrapPrm,
                {double(profile), parameters ? parameters->acceleration : 0,
                 parameters ? parameters->deceleration : 0, parameters ? parameters->startVelocity : 0,
                 parameters ? double(parameters->smoothTime) : 0},
                [&](Controller& c) {
                    if (!ValidProfile(profile) || !parameters)
                        return kGtsParameterError;
                    if (P(c, profile).mode != Profile::Mode::Trap)
                        return kGtsRefused;
                    const GtsTrapParameters& t = *parameters;
                    if (!std::isfinite(t.acceleration) || !std::isfinite(t.deceleration) ||
                        !std::isfinite(t.startVelocity) || t.smoothTime < 0 || t.smoothTime > 50)
                        return kGtsParameterError;
                    // Zero passes at this point although GT_Update refuses it. The record can
                    // therefore be staged in steps, and an unusable acceleration or deceleration
                    // shows up when the move is started.
                    if (t.acceleration < 0 || t.deceleration < 0 || t.startVelocity < 0)
                        return kGtsBadVelocityOrAcceleration;
                    P(c, profile).trap = t;
                    return kGtsOk;
                });
}

short GT_SetPos(short profile, long position) {
    return Call(GtsCall::SetPos, {double(profile), double(position)}, [&](Controller& c) {
        if (!ValidProfile(profile))
            return kGtsParameterError;
        if (!FitsCardLong(double(position)))
            return kGtsLengthZeroOrOverflow;
        // Stages the target without moving anything; GT_Update starts the move. No mode is
        // required, so the target may be set before GT_PrfTrap.
        P(c, profile).target = position;
        return kGtsOk;
    });
}

short GT_GetPos(short profile, long* position) {
    return Call(GtsCall::GetPos, {double(profile)}, [&](Controller& c) {
        // Reads back the staged target, not where the profile stands; that is GT_GetPrfPos.
        // GT_SetPrfPos and GT_ZeroPos overwrite the target too.
        if (!ValidProfile(profile) || !position)
            return kGtsParameterError;
        *position = P(c, profile).target;
        return kGtsOk;
    });
}

short GT_SetVel(short profile, double velocity) {
    return Call(GtsCall::SetVel, {double(profile), velocity}, [&](Controller& c) {
        if (!ValidProfile(profile) || !std::isfinite(velocity))
            return kGtsParameterError;
        // A velocity of 0 can be staged and is refused with 4 by GT_Update. A negative one is
        // refused here, because the direction comes from the target and not from the sign of the
        // velocity.
        if (velocity < 0)
            return kGtsBadVelocityOrAcceleration;
        P(c, profile).velocity = velocity;
        return kGtsOk;
    });
}

short GT_GetVel(short profile, double* velocity) {
    return Call(GtsCall::GetVel, {double(profile)}, [&](Controller& c) {
        if (!ValidProfile(profile) || !velocity)
            return kGtsParameterError;
        *velocity = P(c, profile).velocity;
        return kGtsOk;
    });
}

// Whether a mask names only profiles that exist (bit p - 1 = profile p).
static bool ValidMask(long mask) {
    // Shifts out the bits of existing profiles and expects nothing to remain. With ten profiles
    // 0x3FF gives 0 and passes, while 0x400 gives 1 and fails. The unsigned cast fills with zeros
    // from the left; a mask of -1 still leaves high bits and is refused.
    return (static_cast<unsigned long>(mask) >> kProfiles) == 0;
}

short GT_Update(long mask) {
    return Call(GtsCall::Update, {double(mask)}, [&](Controller& c) {
        // The mask is checked as a whole before the first profile starts, so a wrong bit cannot
        // leave some of the named axes moving.
        if (!ValidMask(mask))
            return kGtsParameterError;
        return ForMask(mask, [&](short p) { return c.Update(p, kDirect); });
    });
}

short GT_Stop(long mask, long option) {
    return Call(GtsCall::Stop, {double(mask), double(option)}, [&](Controller& c) {
        if (!ValidMask(mask))
            return kGtsParameterError;
        for (short p = 1; p <= kProfiles; ++p) {
            const long bit = 1L << (p - 1);
            if (!(mask & bit))
                continue;
            // The option counts for profiles that are also in the mask; its other bits have no
            // effect. With mask 0x101 and option 0x100, profile 1 stops smoothly, while profile 9
            // and coordinate system 1 stop abruptly.
            const StopKind kind = (option & bit) ? StopKind::Abrupt : StopKind::Smooth;
            c.StopProfile(p, kind, StopCause::Command);
            // Bits 8 and 9 have a double meaning, so the system is stopped in addition to the
            // profile. StopCrd counts systems from 0: p = 9 gives index 0, which is coordinate
            // system 1.
            if (p == 9 || p == 10)
                c.StopCrd(p - 9, kind, StopCause::Command);
        }
        // Returns 0 whether or not something was moving, and it does not wait for a smooth stop to
        // finish. A caller that needs standstill has to poll the status afterwards.
        return kGtsOk;
    });
}

short GT_GetPrfPos(short first, double* values, short count, unsigned long* clock) {
    return Call(GtsCall::GetPrfPos, {double(first), double(count)}, [&](Controller& c) {
        if (!ValidRange(first, count) || !values)
            return kGtsParameterError;
        for (short i = 0; i < count; ++i)
            values[i] = P(c, first + i).position;
        // Taken under the same lock as the positions, so the clock value belongs to the same
        // instant as the whole block of values.
        WriteClock(c, clock);
        return kGtsOk;
    });
}

short GT_GetEncPos(short first, double* values, short count, unsigned long* clock) {
    return Call(GtsCall::GetEncPos, {double(first), double(count)}, [&](Controller& c) {
        if (!ValidRange(first, count) || !values)
            return kGtsParameterError;
        for (short i = 0; i < count; ++i) {
            const Profile& p = P(c, first + i);
            // The encoder is derived on each read from the physical position, the axis ratio and a
            // zero shift. With ratio 2, physical position 1500 and shift -1000 it reads 2000.
            values[i] = p.encoderRatio * p.Physical() + p.encoderZero;
        }
        WriteClock(c, clock);
        return kGtsOk;
    });
}

short GT_SetPrfPos(short profile, long position) {
    return Call(GtsCall::SetPrfPos, {double(profile), double(position)}, [&](Controller& c) {
        if (!ValidProfile(profile))
            return kGtsParameterError;
        if (!FitsCardLong(double(position)))
            return kGtsLengthZeroOrOverflow;
        if (ProfileBusy(c, profile))
            return kGtsRefused;
        Profile& p = P(c, profile);
        // The physical position has to be saved before the next line overwrites the profile
        // position it is related to.
        const double physical = p.Physical();
        p.position = p.rawPosition = static_cast<double>(position);
        // Renames the present place without moving the axis. If the physical position is 700 and
        // the profile is set to 100, the offset becomes 600 and absorbs the difference. Limit and
        // home switches belong to physical places and must not shift with the new numbering.
        p.offset = physical - p.position;
        // The target follows the new position. Otherwise the next GT_Update without a GT_SetPos
        // would travel to a target expressed in the old numbering.
        p.target = position;
        c.SampleTrajectory(profile, true);
        return kGtsOk;
    });
}

short GT_SynchAxisPos(long mask) {
    return Call(GtsCall::SynchAxisPos, {double(mask)}, [&](Controller& c) {
        return ForMask(mask, [&](short index) {
            Profile& p = P(c, index);
            // Solves the formula of GT_GetEncPos for the shift so that the reading becomes ratio x
            // position. With ratio 2, position 1000 and physical position 1500 the shift is 2 x
            // (1000 - 1500) = -1000, and the encoder then reads 3000 - 1000 = 2000.
            p.encoderZero = p.encoderRatio * (p.position - p.Physical());
            return kGtsOk;
        });
    });
}

short GT_ZeroPos(short first, short count) {
    return Call(GtsCall::ZeroPos, {double(first), double(count)}, [&](Controller& c) {
        if (!ValidRange(first, count))
            return kGtsParameterError;
        // A separate pass, so that one busy profile refuses the call before any other has been
        // zeroed. Merged into the loop below, it could leave part of the block in the old
        // numbering.
        for (short i = first; i < first + count; ++i)
            if (ProfileBusy(c, i))
                return kGtsRefused;
        for (short i = first; i < first + count; ++i) {
            Profile& p = P(c, i);
            const double physical = p.Physical();
            p.position = p.rawPosition = 0;
            p.offset = physical;
            p.target = 0;
            // Cancels ratio x physical position, so the encoder reads 0 together with the profile,
            // while the offset keeps the physical place unchanged.
            p.encoderZero = -p.encoderRatio * physical;
            c.SampleTrajectory(i, true);
        }
        return kGtsOk;
    });
}

short GT_GetSts(short first, long* status, short count, unsigned long* clock) {
    return Call(GtsCall::GetSts, {double(first), double(count)}, [&](Controller& c) {
        if (!ValidRange(first, count) || !status)
            return kGtsParameterError;
        for (short i = 0; i < count; ++i)
            status[i] = c.StatusWord(first + i);
        WriteClock(c, clock);
        return kGtsOk;
    });
}

short GT_PrfGear(short profile, short direction) {
    return Call(GtsCall::PrfGear, {double(profile), double(direction)}, [&](Controller& c) {
        if (!ValidProfile(profile))
            return kGtsParameterError;
        if (ProfileBusy(c, profile))
            return kGtsRefused;
        Profile& p = P(c, profile);
        p.mode = Profile::Mode::Gear;
        // Selecting the gear mode starts from a clean state, even when the profile is already in
        // it: master 0 means none, and GT_GearStart refuses such a profile. The order is therefore
        // GT_PrfGear, GT_SetGearMaster, GT_SetGearRatio, GT_GearStart. The direction is journalled
        // but not used here.
        p.gearStarted = false;
        p.gearMaster = 0;
        return kGtsOk;
    });
}

short GT_SetGearMaster(short profile, short masterIndex, short masterType, short masterItem) {
    return Call(GtsCall::SetGearMaster,
                {double(profile), double(masterIndex), double(masterType), double(masterItem)},
                [&](Controller& c) {
                    // A profile cannot be its own master, since it would then follow its own
                    // position. Type 2, a profile as master, is the one supported; the item number
                    // is just journalled.
                    if (!ValidProfile(profile) || !ValidProfile(masterIndex) || masterIndex == profile ||
                        masterType != 2)
                        return kGtsParameterError;
                    if (P(c, profile).mode != Profile::Mode::Gear)
                        return kGtsRefused;
                    P(c, profile).gearMaster = masterIndex;
                    return kGtsOk;
                });
}

short GT_SetGearRatio(short profile, long masterEven, long slaveEven, long masterSlope) {
    return Call(GtsCall::SetGearRatio,
                {double(profile), double(masterEven), double(slaveEven), double(masterSlope)},
                [&](Controller& c) {
                    // The master count is the divisor of the ratio and so cannot be 0. A slave
                    // count of 0 or below is accepted. With master 2 and slave 1 the slave covers
                    // one pulse for every two of its master.
                    if (!ValidProfile(profile) || masterEven == 0)
                        return kGtsParameterError;
                    if (P(c, profile).mode != Profile::Mode::Gear)
                        return kGtsRefused;
                    P(c, profile).masterEven = masterEven;
                    P(c, profile).slaveEven = slaveEven;
                    return kGtsOk;
                });
}

short GT_GearStart(long mask) {
    return Call(GtsCall::GearStart, {double(mask)}, [&](Controller& c) {
        return ForMask(mask, [&](short index) {
            Profile& p = P(c, index);
            // Profiles that pass are started even if another one in the mask is refused, so a
            // non-zero result does not mean that nothing was started. Mask bits without a profile
            // are ignored.
            if (p.mode != Profile::Mode::Gear || p.gearMaster == 0 || !p.servoOn || p.FaultLatched())
                return kGtsRefused;
            p.gearStarted = true;
            return kGtsOk;
        });
    });
}

// ---- Capture and homing

short GT_SetCaptureMode(short profile, short mode) {
    return Call(GtsCall::SetCaptureMode, {double(profile), double(mode)}, [&](Controller& c) {
        if (!ValidProfile(profile) || mode < 0 || mode > 1)
            return kGtsParameterError;
        Profile& p = P(c, profile);
        // Arming and switching off both discard the previous capture. A status of 1 read
        // afterwards thus comes from the new search and not from an old one.
        p.captureMode = mode;
        p.captureStatus = 0;
        p.captureValue = 0;
        return kGtsOk;
    });
}

short GT_GetCaptureStatus(short profile, short* status, long* value, short count, unsigned long* clock) {
    return Call(GtsCall::GetCaptureStatus, {double(profile), double(count)}, [&](Controller& c) {
        if (!ValidRange(profile, count) || !status || !value)
            return kGtsParameterError;
        for (short i = 0; i < count; ++i) {
            // Both arrays need room for `count` values, as status and position are written
            // pairwise.
            status[i] = P(c, profile + i).captureStatus;
            value[i] = P(c, profile + i).captureValue;
        }
        WriteClock(c, clock);
        return kGtsOk;
    });
}

short GT_GoHome(short axis, GtsHomeParameters*) {
    // Goes through Call although there is nothing to do, so the attempt is journalled and costs
    // bus time, and a closed card or a lost connection is reported before "not supported". The
    // caller's record is not filled.
    return Call(GtsCall::GoHome, {double(axis)}, [](Controller&) { return kGtsNotSupported; });
}

short GT_GetHomeStatus(short axis, GtsHomeStatus*) {
    return Call(GtsCall::GetHomeStatus, {double(axis)}, [](Controller&) { return kGtsNotSupported; });
}

short GT_GetHomePrm(short axis, GtsHomeParameters*) {
    return Call(GtsCall::GetHomePrm, {double(axis)}, [](Controller&) { return kGtsNotSupported; });
}

// ---- I/O

short GT_GetDi(short type, long* value) {
    return Call(GtsCall::GetDi, {double(type)}, [&](Controller& c) {
        // The range test relies on the input type constants being consecutive, from positive
        // limits to general inputs. A type added elsewhere in the numbering would need its own
        // test.
        if (type < kGtsDiPositiveLimit || type > kGtsDiGeneral || !value)
            return kGtsParameterError;
        *value = c.DiWord(type);
        return kGtsOk;
    });
}

short GT_SetDo(short type, long value) {
    return Call(GtsCall::SetDo, {double(type), double(value)}, [&](Controller& c) {
        if (type != kGtsDoGeneral)
            return kGtsParameterError;
        // Writes all sixteen outputs at once; higher bits are dropped. 0x1FFFE becomes 0xFFFE,
        // which switches on the first output alone because the outputs are active low. To change
        // one output, the caller has to supply the wanted state of the others too.
        c.WriteOutputs(0, static_cast<unsigned short>(value & 0xFFFF), kDirect);
        return kGtsOk;
    });
}

short GT_GetDo(short type, long* value) {
    return Call(GtsCall::GetDo, {double(type)}, [&](Controller& c) {
        if (type != kGtsDoGeneral || !value)
            return kGtsParameterError;
        *value = c.PhysicalOutputs(0);
        return kGtsOk;
    });
}

short GT_SetDac(short channel, short* values, short count) {
    return Call(
        GtsCall::SetDac, {double(channel), values ? double(values[0]) : 0.0, double(count)},
        [&](Controller& c) {
            // Tested as a block, so a count that runs past the last channel changes none of them.
            // The journal entry of the call holds the first value alone; the output events carry
            // the rest.
            if (!values || count < 1 || channel < 1 || channel + count - 1 > kDacChannels)
                return kGtsParameterError;
            for (short i = 0; i < count; ++i) {
                short& word = c.dac[channel - 1 + i];
                // An event is added only for a real change, so rewriting the same value leaves no
                // event. It has to be built before the assignment below, because `word` refers to
                // the stored value and supplies the old one.
                if (word != values[i])
                    ruviri::gts::detail::AppendOutput(
                        c.journal.events,
                        ruviri::gts::OutputEvent{c.now, ruviri::gts::OutputKind::Dac,
                                                 static_cast<short>(channel + i), word, values[i], kDirect});
                word = values[i];
            }
            return kGtsOk;
        });
}

short GT_GetDac(short channel, short* values, short count, unsigned long* clock) {
    return Call(GtsCall::GetDac, {double(channel), double(count)}, [&](Controller& c) {
        if (!values || count < 1 || channel < 1 || channel + count - 1 > kDacChannels)
            return kGtsParameterError;
        for (short i = 0; i < count; ++i)
            values[i] = c.dac[channel - 1 + i];
        WriteClock(c, clock);
        return kGtsOk;
    });
}

short GT_GetAdc(short channel, double* volts, short count, unsigned long* clock) {
    return Call(GtsCall::GetAdc, {double(channel), double(count)}, [&](Controller& c) {
        if (!volts || count < 1 || channel < 1 || channel + count - 1 > kAdcChannels)
            return kGtsParameterError;
        for (short i = 0; i < count; ++i)
            volts[i] = c.AdcReading(channel + i);
        WriteClock(c, clock);
        return kGtsOk;
    });
}

// ---- Coordinate systems

short GT_SetCrdPrm(short crd, GtsCrdParameters* parameters) {
    return Call(
        GtsCall::SetCrdPrm,
        {double(crd), parameters ? double(parameters->dimension) : 0,
         parameters ? parameters->maxVelocity : 0, parameters ? parameters->maxAcceleration : 0},
        [&](Controller& c) { return parameters ? c.SetCrdPrm(crd, *parameters) : kGtsParameterError; });
}

short GT_GetCrdPrm(short crd, GtsCrdParameters* parameters) {
    return Call(GtsCall::GetCrdPrm, {double(crd)}, [&](Controller& c) {
        if (crd < 1 || crd > 2 || !parameters)
            return kGtsParameterError;
        *parameters = c.crds[crd - 1].parameters;
        return kGtsOk;
    });
}

namespace {
// The FIFO of a look-ahead call, or nullptr when the system or FIFO number is wrong.
ruviri::gts::detail::Fifo* LookAheadFifo(Controller& c, short crd, short fifo) {
    // A system without GT_SetCrdPrm counts as wrong too. The pointer leads into the controller, so
    // it may be used within the current call alone, while the lock is held.
    if (crd < 1 || crd > 2 || fifo < 0 || fifo > 1 || !c.crds[crd - 1].configured)
        return nullptr;
    return &c.crds[crd - 1].fifo[fifo];
}

void InitQueue(ruviri::gts::detail::Fifo& f, long length, double turnTime, double acceleration) {
    // The entries and their segment count have to be cleared together, or the queue would believe
    // it still holds segments. The setup flag is left alone, which is why GT_SetupLookAheadCrd may
    // come before or after GT_InitLookAheadEx.
    f.queue.clear();
    f.queueSegments = 0;
    f.lookAheadInit = true;
    f.lookAheadLength = length;
    f.turnTime = turnTime;
    f.lookAheadAcceleration = acceleration;
}
}  // namespace

short GT_SetupLookAheadCrd(short crd, short fifo) {
    return Call(GtsCall::SetupLookAheadCrd, {double(crd), double(fifo)}, [&](Controller& c) {
        auto* f = LookAheadFifo(c, crd, fifo);
        if (!f)
            return kGtsParameterError;
        // Switching the look-ahead on in the middle of a run would change the way entries reach a
        // FIFO that is being executed.
        if (f->running)
            return kGtsRefused;
        f->lookAheadSetup = true;
        return kGtsOk;
    });
}

short GT_InitLookAheadEx(short crd, GtsLookAheadParameters* parameters, short fifo, short mode, void*) {
    ruviri::gts::detail::Fifo* target = nullptr;
    return Call(GtsCall::InitLookAheadEx,
                {double(crd), parameters ? double(parameters->segmentCount) : 0,
                 parameters ? parameters->turnTime : 0, parameters ? parameters->acceleration : 0,
                 parameters ? parameters->axisScale[0] : 0, parameters ? parameters->axisScale[1] : 0,
                 parameters ? parameters->axisScale[2] : 0, double(fifo), double(mode)},
                [&](Controller& c) {
                    target = LookAheadFifo(c, crd, fifo);
                    if (!target || !parameters || parameters->segmentCount < 1 ||
                        parameters->segmentCount > kGtsFifoPlaces || !std::isfinite(parameters->turnTime) ||
                        !std::isfinite(parameters->acceleration))
                        return kGtsParameterError;
                    if (target->running)
                        return kGtsRefused;
                    InitQueue(*target, parameters->segmentCount, parameters->turnTime,
                              parameters->acceleration);
                    // All eight scales are stored, though the journalled arguments of the call
                    // include the first three only.
                    std::copy(std::begin(parameters->axisScale), std::end(parameters->axisScale),
                              target->axisScale.begin());
                    return kGtsOk;
                });
}

short GT_InitLookAhead(short crd, short fifo, double turnTime, double acceleration, short segmentCount,
                       void*) {
    return Call(GtsCall::InitLookAhead,
                {double(crd), double(fifo), turnTime, acceleration, double(segmentCount)},
                [&](Controller& c) {
                    auto* f = LookAheadFifo(c, crd, fifo);
                    if (!f || segmentCount < 1 || !std::isfinite(turnTime) || !std::isfinite(acceleration))
                        return kGtsParameterError;
                    if (f->running)
                        return kGtsRefused;
                    InitQueue(*f, segmentCount, turnTime, acceleration);
                    // This variant does both steps of the set-up itself, so no
                    // GT_SetupLookAheadCrd is needed after it. It brings no axis scales and leaves
                    // the stored ones as they are.
                    f->lookAheadSetup = true;
                    return kGtsOk;
                });
}

short GT_SetAxisLimitModeLa(short crd, GtsAxisLimitMode* mode) {
    return Call(GtsCall::SetAxisLimitModeLa,
                {double(crd), mode ? double(mode->value[0]) : 0, mode ? double(mode->value[1]) : 0,
                 mode ? double(mode->value[2]) : 0, mode ? double(mode->value[3]) : 0},
                [&](Controller& c) {
                    if (crd < 1 || crd > 2 || !mode)
                        return kGtsParameterError;
                    c.crds[crd - 1].limitMode = *mode;
                    return kGtsOk;
                });
}

short GT_LnXY(short crd, long x, long y, double velocity, double acceleration, double endVelocity,
              short fifo) {
    const long xy[] = {x, y};
    // The array lives on this function's stack, which is enough because the controller call has
    // finished when Line returns. The Ex variant takes the same path and differs in its journal
    // name.
    return Line(GtsCall::LnXY, crd, 2, xy, velocity, acceleration, endVelocity, fifo);
}

short GT_LnXYZ(short crd, long x, long y, long z, double velocity, double acceleration, double endVelocity,
               short fifo) {
    const long xyz[] = {x, y, z};
    return Line(GtsCall::LnXYZ, crd, 3, xyz, velocity, acceleration, endVelocity, fifo);
}

short GT_LnXYEx(short crd, long x, long y, double velocity, double acceleration, double endVelocity,
                short fifo) {
    const long xy[] = {x, y};
    return Line(GtsCall::LnXYEx, crd, 2, xy, velocity, acceleration, endVelocity, fifo);
}

short GT_LnXYZEx(short crd, long x, long y, long z, double velocity, double acceleration, double endVelocity,
                 short fifo) {
    const long xyz[] = {x, y, z};
    return Line(GtsCall::LnXYZEx, crd, 3, xyz, velocity, acceleration, endVelocity, fifo);
}

short GT_ArcXYCEx(short crd, long x, long y, double xCenter, double yCenter, short direction, double velocity,
                  double acceleration, double endVelocity, short fifo) {
    return Call(GtsCall::ArcXYCEx,
                {double(crd), double(x), double(y), xCenter, yCenter, double(direction), velocity,
                 acceleration, endVelocity, double(fifo)},
                [&](Controller& c) {
                    // The controller takes the FIFO right after the system number, unlike this
                    // interface, where it comes last. The centre is relative to the start: from
                    // (0, 0) with offset (50, 0), end (100, 0) and direction 1, the path is a half
                    // circle of radius 50 through (50, -50).
                    return c.SendArcByCentre(crd, fifo, x, y, xCenter, yCenter, direction, velocity,
                                             acceleration, endVelocity);
                });
}

short GT_ArcXYREx(short crd, long x, long y, double radius, short direction, double velocity,
                  double acceleration, double endVelocity, short fifo) {
    return Call(GtsCall::ArcXYREx,
                {double(crd), double(x), double(y), radius, double(direction), velocity, acceleration,
                 endVelocity, double(fifo)},
                [&](Controller& c) {
                    // The chord runs from the end of the previous segment to the given end. With
                    // radius 50, an end 60 and 80 pulses away has a chord of exactly 100 and just
                    // fits; at 60 and 81 the chord is about 100.8 and the call gives 5.
                    return c.SendArcByRadius(crd, fifo, x, y, radius, direction, velocity, acceleration,
                                             endVelocity);
                });
}

short GT_BufIO(short crd, unsigned short type, unsigned short mask, unsigned short value, short fifo) {
    return BufferedOutput(GtsCall::BufIO, crd, type, mask, value, fifo);
}

short GT_BufIOEx(short crd, unsigned short type, unsigned short mask, unsigned short value, short fifo) {
    return BufferedOutput(GtsCall::BufIOEx, crd, type, mask, value, fifo);
}

short GT_BufDelayEx(short crd, unsigned short milliseconds, short fifo) {
    return BufferedDelay(GtsCall::BufDelayEx, crd, milliseconds, fifo);
}

short GT_BufDelay(short crd, unsigned short milliseconds, short fifo) {
    return BufferedDelay(GtsCall::BufDelay, crd, milliseconds, fifo);
}

short GT_BufMoveEx(short crd, short profile, long position, double velocity, double acceleration, short mode,
                   short fifo) {
    return Call(
        GtsCall::BufMoveEx,
        {double(crd), double(profile), double(position), velocity, acceleration, double(mode), double(fifo)},
        [&](Controller& c) {
            // Membership is judged by the system's mapping when the entry is sent, so GT_SetCrdPrm
            // has to come before the buffered moves.
            if (!ValidProfile(profile) || MemberOf(c, crd, profile) || mode < 0 || mode > 1 ||
                !std::isfinite(velocity) || !std::isfinite(acceleration))
                return kGtsParameterError;
            // Unlike GT_SetVel, 0 is refused at once. The move starts later from within the
            // stream, where no caller is left to receive an error code.
            if (velocity <= 0 || acceleration <= 0)
                return kGtsBadVelocityOrAcceleration;
            if (!FitsCardLong(double(position)))
                return kGtsLengthZeroOrOverflow;
            Entry e;
            e.kind = EntryKind::AxisMove;
            e.profile = profile;
            e.position = position;
            e.moveVelocity = velocity;
            e.moveAcceleration = acceleration;
            e.mode = mode;
            return c.SendBuffered(crd, fifo, e);
        });
}

short GT_BufGearEx(short crd, short profile, long distance, short fifo) {
    return Call(GtsCall::BufGearEx, {double(crd), double(profile), double(distance), double(fifo)},
                [&](Controller& c) {
                    // The distance may be 0 or negative; it is relative, in contrast to the
                    // absolute position of GT_BufMoveEx.
                    if (!ValidProfile(profile) || MemberOf(c, crd, profile))
                        return kGtsParameterError;
                    if (!FitsCardLong(double(distance)))
                        return kGtsLengthZeroOrOverflow;
                    Entry e;
                    e.kind = EntryKind::GearMove;
                    e.profile = profile;
                    e.distance = distance;
                    return c.SendBuffered(crd, fifo, e);
                });
}

short GT_BufSetStopIo(short crd, short inputType, short inputIndex, short sense, short fifo) {
    return Call(GtsCall::BufSetStopIo,
                {double(crd), double(inputType), double(inputIndex), double(sense), double(fifo)},
                [&](Controller& c) {
                    // The input type, index and sense appear in the journal but are not copied
                    // into the entry. It takes its turn in the stream without watching an input.
                    Entry e;
                    e.kind = EntryKind::StopIo;
                    return c.SendBuffered(crd, fifo, e);
                });
}

short GT_SetUserSegNumEx(short crd, long number, short fifo) {
    return Call(GtsCall::SetUserSegNumEx, {double(crd), double(number), double(fifo)}, [&](Controller& c) {
        auto* f = LookAheadFifo(c, crd, fifo);
        if (!f)
            return kGtsParameterError;
        // Sets the number for segments sent from now on. The number reported by GT_GetUserSegNum
        // is a separate field, so reading back straight after setting can give the number of an
        // older segment.
        f->userSegment = number;
        return kGtsOk;
    });
}

short GT_GetUserSegNum(short crd, long* number, short fifo) {
    return Call(GtsCall::GetUserSegNum, {double(crd), double(fifo)}, [&](Controller& c) {
        auto* f = LookAheadFifo(c, crd, fifo);
        if (!f || !number)
            return kGtsParameterError;
        *number = f->currentUserSegment;
        return kGtsOk;
    });
}

short GT_CrdSpace(short crd, long* space, short fifo) {
    return Call(GtsCall::CrdSpace, {double(crd), double(fifo)}, [&](Controller& c) {
        auto* f = LookAheadFifo(c, crd, fifo);
        if (!f || !space)
            return kGtsParameterError;
        *space = std::max(0L, kGtsFifoPlaces - static_cast<long>(f->entries.size()));
        return kGtsOk;
    });
}

short GT_CrdDataEx(short crd, void* data, short fifo) {
    return Call(GtsCall::CrdDataEx, {double(crd), data ? 1.0 : 0.0, double(fifo)},
                [&](Controller& c) { return data ? kGtsParameterError : c.Flush(crd, fifo); });
}

short GT_CrdStart(short mask, short option) {
    return Call(GtsCall::CrdStart, {double(mask), double(option)}, [&](Controller& c) {
        // There are two systems, so a mask without bit 0 or bit 1 names none of them and gives 7.
        // The controller receives the mask and the option unchanged.
        return (mask & 3) == 0 ? kGtsParameterError : c.CrdStart(mask, option);
    });
}

short GT_CrdStatus(short crd, short* run, long* segment, short fifo) {
    return Call(GtsCall::CrdStatus, {double(crd), double(fifo)}, [&](Controller& c) {
        // A null pointer is tolerated in this call. The numbers are checked separately below, so a
        // system that is not set up yet can still be polled, with a count of 0.
        auto* f = LookAheadFifo(c, crd, fifo);
        if (!run || crd < 1 || crd > 2 || fifo < 0 || fifo > 1)
            return kGtsParameterError;
        *run = c.crds[crd - 1].Running() ? 1 : 0;
        if (segment)
            *segment = f ? f->executed : 0;
        return kGtsOk;
    });
}

short GT_CrdClear(short crd, short fifo) {
    return Call(GtsCall::CrdClear, {double(crd), double(fifo)},
                [&](Controller& c) { return c.CrdClear(crd, fifo); });
}

short GT_GetCrdPos(short crd, double* positions) {
    return Call(GtsCall::GetCrdPos, {double(crd)}, [&](Controller& c) {
        if (crd < 1 || crd > 2 || !positions || !c.crds[crd - 1].configured)
            return kGtsParameterError;
        std::array<double, ruviri::gts::detail::kAxes> here{};
        c.CrdPosition(c.crds[crd - 1], here);
        // Writes as many values as the system has axes, so the caller's array needs at least that
        // many places. The local array has room for the largest system.
        std::copy_n(here.begin(), c.crds[crd - 1].dimension, positions);
        return kGtsOk;
    });
}

short GT_GetCrdVel(short crd, double* velocity) {
    return Call(GtsCall::GetCrdVel, {double(crd)}, [&](Controller& c) {
        if (crd < 1 || crd > 2 || !velocity)
            return kGtsParameterError;
        *velocity = c.crds[crd - 1].Running() ? c.crds[crd - 1].velocity : 0.0;
        return kGtsOk;
    });
}

short GT_SetCrdStopDec(short crd, double smoothStop, double abruptStop) {
    return Call(GtsCall::SetCrdStopDec, {double(crd), smoothStop, abruptStop}, [&](Controller& c) {
        // The system has to be set up first. GT_SetCrdPrm brings its own default decelerations, so
        // own values must be set again after each new set-up.
        if (crd < 1 || crd > 2 || !c.crds[crd - 1].configured || !std::isfinite(smoothStop) ||
            !std::isfinite(abruptStop))
            return kGtsParameterError;
        if (smoothStop <= 0 || abruptStop <= 0)
            return kGtsBadVelocityOrAcceleration;
        c.crds[crd - 1].stopSmooth = smoothStop;
        c.crds[crd - 1].stopAbrupt = abruptStop;
        return kGtsOk;
    });
}

short GT_GetCrdStopDec(short crd, double* smoothStop, double* abruptStop) {
    return Call(GtsCall::GetCrdStopDec, {double(crd)}, [&](Controller& c) {
        // Does not require a system that is set up, unlike the setter. Both pointers are needed,
        // so a caller interested in one value still has to supply the other.
        if (crd < 1 || crd > 2 || !smoothStop || !abruptStop)
            return kGtsParameterError;
        *smoothStop = c.crds[crd - 1].stopSmooth;
        *abruptStop = c.crds[crd - 1].stopAbrupt;
        return kGtsOk;
    });
}
