#pragma once
// The motion card's C interface (the GT_ calls), served by a simulated controller.
//
// Every call returns a 16-bit code, 0 for success. The calls act on the card installed by
// ruviri::gts::SimCard (SimCard.h); when none is installed the first call creates the
// program's own simulated machine in real-time mode, so the application runs whole jobs on it.
// The record types and constants below are ours.
//
// (R) marks behaviour that the program's motion code relies on, (C) our own choice:
//
// Units (C): positions in pulses, velocities in pulses per ms, accelerations in pulses per ms²,
//   for profiles and coordinate systems alike; times in ms. Card integers are `long`; values
//   beyond 32 bits are refused with 3.
// Return codes (R): 1 refused or buffer full (C: also "card not open"), 2 radius or chord 0,
//   3 length 0 or overflow, 4 velocity or acceleration below 0 (C: also 0, so that nothing runs
//   for ever in virtual time, and a coordinate-system velocity above the system's maximum,
//   so that a unit slip shows), 5 chord greater than diameter, 7 parameter error, -1
//   communication failure. (C) 6 is "not supported" (GT_GoHome and its two companions);
//   -3 never occurs: one mutex serialises every caller.
// Card numbers (R): GT_SetCardNo selects 0 to 3; only the numbers the SimCard lets open make
//   GT_Open succeed (by default 0). One card with two coordinate systems serves card 1 and
//   card 2 of the program. A failed open gives 1, so that the three codes of an open attempt
//   never add up to 0 by accident.
//
// Profiles 1 to 10 (R):
// - GT_PrfTrap selects the trapezoid mode; GT_SetPos / GT_SetVel / GT_SetTrapPrm stage a move
//   and GT_Update (mask, bit p - 1 = profile p) starts it. The move accelerates with the
//   record's acceleration, cruises at the velocity, decelerates with its deceleration and ends
//   exactly on the target. GT_Update on a moving profile re-plans from its present state
//   (C: with the velocity and record staged by then). (C) GT_PrfTrap and GT_PrfGear refuse (1)
//   a moving profile in another mode.
// - A smoothing time of s ms is a moving average of s ms over the velocity: the same end point,
//   about s ms later (C: it takes effect at a start from rest, range 0 to 50).
// - GT_Update returns 1 for a profile with servo off, with a latched fault (status bit 0), held
//   by a running coordinate system, not in trapezoid mode, or standing in an enabled hardware
//   limit zone with a target further outward (so the axis can be jogged off its switch); 4 when
//   the velocity, acceleration or deceleration is 0 or below. With several profiles in the
//   mask every one is tried and the first non-zero code is returned. (C) A mask bit of a
//   profile that does not exist (bit 10 and up) makes GT_Update and GT_Stop answer 7 and do
//   nothing.
// - GT_Stop (mask, option): bits 0 to 7 profiles 1 to 8; bit 8 coordinate system 1 and profile 9,
//   bit 9 coordinate system 2 and profile 10. The same bit set in the option makes that stop
//   abrupt. A smooth stop decelerates with the GT_SetStopDec smooth value, an abrupt one with
//   the emergency value (C: defaults 1 and 100). (C) Stopping a profile that a running system
//   holds stops the system.
// - (C) Soft limits: a trapezoid move towards a target beyond a soft limit ends on the limit;
//   a coordinate-system move that crosses one stops the system abruptly. Status bit 9 tells.
//   A profile that already stands beyond a soft limit refuses (1) a target further out and
//   stays where it is; a target back towards the range is run (and ends on the target).
// - Enabled hardware limits (default on) stop the axis abruptly (emergency deceleration) when
//   it enters the limit zone moving outwards and latch bit 0 with the limit bit; GT_ClrSts
//   clears them even while the switch is still active. A servo alarm stops the profile at once
//   and stays latched until its cause is gone; so does the emergency stop (every profile).
// - Encoders follow the profile with a per-axis ratio; GT_SynchAxisPos sets the encoder to
//   ratio x profile position; GT_ZeroPos zeroes both. GT_SetPrfPos and GT_ZeroPos refuse (1)
//   a moving profile. Gear slaves (GT_PrfGear, master type 2 = a profile) follow their
//   master's profile position with slave / master ratio once GT_GearStart includes them.
// - Home capture (GT_SetCaptureMode (p, 1)): status 1 and the profile position where the home
//   switch became active, the first time it does after arming.
// - (C) GT_Reset stops everything at once, servo off, clears the coordinate systems and the
//   profile set-up, switches the outputs off and clears faults whose cause is gone; positions
//   are kept.
//
// Status word of GT_GetSts (C, apart from R bits 0 and 10):
inline constexpr long kGtsStatusFault = 1L << 0;          // R: a latched fault
inline constexpr long kGtsStatusServoAlarm = 1L << 1;     // latched servo alarm
inline constexpr long kGtsStatusEmergency = 1L << 4;      // latched emergency stop
inline constexpr long kGtsStatusPositiveLimit = 1L << 5;  // latched positive hardware limit
inline constexpr long kGtsStatusNegativeLimit = 1L << 6;  // latched negative hardware limit
inline constexpr long kGtsStatusStopped = 1L << 7;        // the last move ended by a stop
inline constexpr long kGtsStatusServoOn = 1L << 8;
inline constexpr long kGtsStatusSoftLimit = 1L << 9;  // a move ended on or stopped at a soft limit
inline constexpr long kGtsStatusMoving = 1L << 10;    // R: the profile moves (or its system runs)
inline constexpr long kGtsStatusArrived = 1L << 11;   // at rest on its target
//
// Coordinate systems 1 and 2 (R unless marked):
// - GT_SetCrdPrm maps profiles 1 to 8 to system axes 1 (X), 2 (Y), 3 (Z) and 4; system
//   coordinates are profile positions minus the origin (set-origin flag 1) or the profile
//   positions themselves (flag 0). Each system has FIFO 0 and FIFO 1 of 4096 places.
// - A look-ahead queue (length from GT_InitLookAheadEx, active once GT_SetupLookAheadCrd was
//   called too; GT_InitLookAhead alone also activates it) lies in front of a FIFO. Entries go
//   into it; when a motion segment beyond its length arrives, the oldest segment (with the
//   entries queued ahead of it) leaves into the FIFO. GT_CrdSpace counts FIFO places only, so
//   with look-ahead it reads 4096 until the queue overflows. A full FIFO returns 1 and changes
//   nothing. GT_CrdDataEx without data pushes the whole queue out, ending at velocity 0; the
//   push always takes the whole queue (C: the FIFO may then hold more than 4096 entries until it
//   drains, and reads 0 free places meanwhile).
// - When a segment leaves the queue its end velocity is the least of its own end velocity, the
//   corner limit towards the next segment, v = acceleration x turn time / (2 sin (angle / 2)),
//   capped by both velocities (C: turn time in ms, acceleration in pulses per ms², both from
//   the look-ahead record), and what still allows stopping at the end of the queue. (C) A
//   delay or a waiting buffered move between two segments makes the first end at velocity 0.
//   The eight axis scales of the record are recorded and journalled; they scale nothing.
//   (C) GT_InitLookAheadEx empties the queue of an earlier, unfinished run.
// - Lines: end point in system coordinates, synthesized velocity, acceleration and end
//   velocity. Velocity or acceleration 0 or below, or a negative end velocity: 4; a velocity
//   above the system's maximum: 4 (C: an acceleration above the maximum is cut to it, an end
//   velocity above the velocity to it). Zero length: 3. (C) GT_LnXY on a 3- or 4-axis system
//   keeps Z; GT_LnXYZ on a 2-axis system gives 7. Segments are planned from the end of the
//   previous segment of the FIFO, the first from the system position when it is sent.
// - Arcs in the XY plane (Z kept), direction 0 clockwise, 1 counter-clockwise. GT_ArcXYCEx
//   takes the centre as an offset from the start; end on the start point = a full circle;
//   radius 0 gives 2 (C: an end point off the circle by more than 1 % of the radius and more
//   than 2 pulses gives 7). GT_ArcXYREx: radius 0 or end on the start gives 2, a chord longer
//   than the diameter 5 (C: a positive radius takes the arc of at most 180 degrees, a negative
//   one the longer arc).
// - Buffered entries are applied at the exact servo tick the stream reaches them: outputs
//   (GT_BufIO, GT_BufIOEx, type 12 only), delays (GT_BufDelayEx), buffered axis moves
//   (GT_BufMoveEx: a trapezoid move to the position; mode 1 makes the stream wait for its end,
//   mode 0 goes on at once; C: an axis of the system itself gives 7, a profile with servo off or
//   a latched fault is skipped), gear moves (GT_BufGearEx: the profile moves the distance spread
//   over the next motion segment, in proportion to its progress). GT_BufSetStopIo is recorded
//   only. (C) GT_SetUserSegNumEx takes no place: the number is carried by every segment sent
//   after it, and GT_GetUserSegNum gives the number of the executing (or last executed)
//   segment of that FIFO.
// - Execution: at most one motion segment completes per servo tick (1 ms), so a stream of very
//   short segments runs at one segment per tick. GT_CrdStatus gives run 1 while either FIFO of
//   the system executes, and the count of motion segments executed, kept per FIFO.
// - Underrun: when a running FIFO 0 runs empty before the look-ahead queue has been pushed,
//   the system stops at the end of its last segment (a stop from a non-zero end velocity is
//   journalled as an underrun), keeps run state 1 and goes on by itself with the entries that
//   arrive. Run state 0 comes only when FIFO 0 and the queue are both empty after a push, or
//   after a stop. (C) FIFO 0 without look-ahead also ends only after GT_CrdDataEx; FIFO 1 ends
//   when it has executed its last entry.
// - GT_CrdStart (mask, option): bit k of the mask starts system k + 1; bit k of the option
//   starts its FIFO 1 instead of FIFO 0. (C) It returns 1 while the other FIFO of the system
//   runs, or when an axis of the system has servo off, a latched fault or moves on its own, and
//   7 for a system without GT_SetCrdPrm; starting a running FIFO changes nothing and returns 0.
// - Pause and resume: a stop of a running FIFO keeps the remainder of the current segment and
//   of the FIFO (and its queue) and remembers the stop point; a second stop keeps it. While
//   FIFO 0 is stopped, entries sent to FIFO 1 and started with the option bit run on their own.
//   GT_CrdStart of the stopped FIFO resumes the remainder when every axis of the system stands
//   within one pulse of the stop point, and returns 1 otherwise. GT_CrdClear, GT_Reset and a
//   new GT_SetCrdPrm discard it. (C) Crossing a soft limit, a hardware limit, a servo alarm or
//   the emergency stop stop the system the same way.
// - (C) GT_CrdClear refuses (1) a running FIFO. A new GT_SetCrdPrm clears both FIFOs, the queue
//   and the look-ahead set-up; it is refused (1) while the system runs.
// - (C) The system's stop decelerations default to its maximum acceleration (smooth) and ten
//   times that (abrupt).
//
// I/O image (R unless marked):
// - GT_SetDo / GT_GetDo type 12: the 16 general outputs, active low, read back exactly (a stuck
//   bit reads back stuck). GT_GetDi: type 0 positive limits, 1 negative limits, 2 servo alarms
//   (bit set = active; bit p - 1 for profile p), 3 home switches (bit p - 1 reads 0 while
//   profile p is on its switch), 4 the 16 general inputs (active low).
// - Extended module (after GT_OpenExtMdl): modules 0 to 3 of 16 outputs (GT_SetExtIoBit value
//   0 on, 1 off) and 16 inputs each (GT_GetExtIoValue, active low).
// - (C) DAC channels 1 to 12 (words), ADC channels 1 to 8 (volts).
//
// Time (R): integer microseconds, servo tick 1 ms; see SimCard.h for the virtual mode.

// Trapezoid record.
struct GtsTrapParameters {
    double acceleration = 0;
    double deceleration = 0;
    double startVelocity = 0;
    short smoothTime = 0;  // ms
};

// Coordinate-system record.
struct GtsCrdParameters {
    short dimension = 0;
    short profile[8] = {};  // entry p - 1: the system axis (1 to dimension) of profile p, 0 none
    double maxVelocity = 0;
    double maxAcceleration = 0;
    short evenTime = 0;  // ms, recorded
    short setOrigin = 0;
    long origin[8] = {};  // per system axis, profile pulses
};

// Look-ahead record.
struct GtsLookAheadParameters {
    long segmentCount = 0;
    double turnTime = 0;      // ms
    double acceleration = 0;  // pulses per ms²
    double axisScale[8] = {};
    short axisRelation[8] = {};
};

// Axis limit mode of the look-ahead (recorded only).
struct GtsAxisLimitMode {
    long value[4] = {};
};

// Home search records of the card's own homing, which the simulation does not offer.
struct GtsHomeParameters {
    short mode = 0;
    short direction = 0;
    long offset = 0;
    double fastVelocity = 0;
    double slowVelocity = 0;
    double acceleration = 0;
    double deceleration = 0;
    short smoothTime = 0;
};

struct GtsHomeStatus {
    short run = 0;
    short stage = 0;
    short error = 0;
    long capturePosition = 0;
    long targetPosition = 0;
};

// Return codes.
inline constexpr short kGtsOk = 0;
inline constexpr short kGtsRefused = 1;
inline constexpr short kGtsRadiusOrChordZero = 2;
inline constexpr short kGtsLengthZeroOrOverflow = 3;
inline constexpr short kGtsBadVelocityOrAcceleration = 4;
inline constexpr short kGtsChordAboveDiameter = 5;
inline constexpr short kGtsNotSupported = 6;
inline constexpr short kGtsParameterError = 7;
inline constexpr short kGtsCommunicationFailure = -1;
inline constexpr short kGtsMultiThreadError = -3;

// GT_GetDi input types and the general output type.
inline constexpr short kGtsDiPositiveLimit = 0;
inline constexpr short kGtsDiNegativeLimit = 1;
inline constexpr short kGtsDiServoAlarm = 2;
inline constexpr short kGtsDiHome = 3;
inline constexpr short kGtsDiGeneral = 4;
inline constexpr short kGtsDoGeneral = 12;

inline constexpr short kGtsProfileCount = 10;
inline constexpr long kGtsFifoPlaces = 4096;

// Open, reset, configuration.
short GT_SetCardNo(short cardNumber);
short GT_Open(short channel = 0, short parameter = 1);
short GT_GetClock(unsigned long* clock, unsigned long* loop = nullptr);  // ms ticks, servo cycles
short GT_Reset();
short GT_Close();
short GT_LoadConfig(const char* path);
short GT_AxisOn(short axis);
short GT_AxisOff(short axis);
short GT_AlarmOn(short axis);
short GT_AlarmOff(short axis);
short GT_LmtsOn(short axis, short limitType = -1);  // -1 both, 0 positive, 1 negative
short GT_LmtsOff(short axis, short limitType = -1);
short GT_SetSoftLimit(short axis, long positive, long negative);
short GT_GetSoftLimit(short axis, long* positive, long* negative);
short GT_SetBacklash(short axis, long compensation, double changeValue, long direction);
short GT_ClrSts(short first, short count = 1);
short GT_SetStopDec(short profile, double smoothStop, double emergencyStop);

// Extended I/O module.
short GT_OpenExtMdl(const char* libraryName);
short GT_LoadExtConfig(const char* path);
short GT_ResetExtMdl();
short GT_CloseExtMdl();
short GT_SetExtIoBit(short module, short bit, unsigned short value);
short GT_GetExtIoValue(short module, unsigned short* value);

// Profile motion.
short GT_PrfTrap(short profile);
short GT_GetTrapPrm(short profile, GtsTrapParameters* parameters);
short GT_SetTrapPrm(short profile, GtsTrapParameters* parameters);
short GT_SetPos(short profile, long position);
short GT_GetPos(short profile, long* position);
short GT_SetVel(short profile, double velocity);
short GT_GetVel(short profile, double* velocity);
short GT_Update(long mask);
short GT_Stop(long mask, long option);
short GT_GetPrfPos(short first, double* values, short count = 1, unsigned long* clock = nullptr);
short GT_GetEncPos(short first, double* values, short count = 1, unsigned long* clock = nullptr);
short GT_SetPrfPos(short profile, long position);
short GT_SynchAxisPos(long mask);
short GT_ZeroPos(short first, short count = 1);
short GT_GetSts(short first, long* status, short count = 1, unsigned long* clock = nullptr);
short GT_PrfGear(short profile, short direction = 0);
short GT_SetGearMaster(short profile, short masterIndex, short masterType = 2, short masterItem = 0);
short GT_SetGearRatio(short profile, long masterEven, long slaveEven, long masterSlope = 0);
short GT_GearStart(long mask);

// Homing by capture; the card's own homing is not offered (returns 6).
short GT_SetCaptureMode(short profile, short mode);  // 1 home capture, 0 off
short GT_GetCaptureStatus(short profile, short* status, long* value, short count = 1,
                          unsigned long* clock = nullptr);
short GT_GoHome(short axis, GtsHomeParameters* parameters);
short GT_GetHomeStatus(short axis, GtsHomeStatus* status);
short GT_GetHomePrm(short axis, GtsHomeParameters* parameters);

// I/O.
short GT_GetDi(short type, long* value);
short GT_SetDo(short type, long value);
short GT_GetDo(short type, long* value);
short GT_SetDac(short channel, short* values, short count = 1);
short GT_GetDac(short channel, short* values, short count = 1, unsigned long* clock = nullptr);
short GT_GetAdc(short channel, double* volts, short count = 1, unsigned long* clock = nullptr);

// Coordinate systems.
short GT_SetCrdPrm(short crd, GtsCrdParameters* parameters);
short GT_GetCrdPrm(short crd, GtsCrdParameters* parameters);
short GT_SetupLookAheadCrd(short crd, short fifo);
short GT_InitLookAheadEx(short crd, GtsLookAheadParameters* parameters, short fifo = 0, short mode = 0,
                         void* extra = nullptr);
short GT_InitLookAhead(short crd, short fifo, double turnTime, double acceleration, short segmentCount,
                       void* buffer = nullptr);
short GT_SetAxisLimitModeLa(short crd, GtsAxisLimitMode* mode);
short GT_LnXY(short crd, long x, long y, double velocity, double acceleration, double endVelocity = 0,
              short fifo = 0);
short GT_LnXYZ(short crd, long x, long y, long z, double velocity, double acceleration,
               double endVelocity = 0, short fifo = 0);
short GT_LnXYEx(short crd, long x, long y, double velocity, double acceleration, double endVelocity = 0,
                short fifo = 0);
short GT_LnXYZEx(short crd, long x, long y, long z, double velocity, double acceleration,
                 double endVelocity = 0, short fifo = 0);
short GT_ArcXYCEx(short crd, long x, long y, double xCenter, double yCenter, short direction, double velocity,
                  double acceleration, double endVelocity = 0, short fifo = 0);
short GT_ArcXYREx(short crd, long x, long y, double radius, short direction, double velocity,
                  double acceleration, double endVelocity = 0, short fifo = 0);
short GT_BufIO(short crd, unsigned short type, unsigned short mask, unsigned short value, short fifo = 0);
short GT_BufIOEx(short crd, unsigned short type, unsigned short mask, unsigned short value, short fifo = 0);
short GT_BufDelayEx(short crd, unsigned short milliseconds, short fifo = 0);
short GT_BufDelay(short crd, unsigned short milliseconds, short fifo = 0);
short GT_BufMoveEx(short crd, short profile, long position, double velocity, double acceleration, short mode,
                   short fifo = 0);
short GT_BufGearEx(short crd, short profile, long distance, short fifo = 0);
short GT_BufSetStopIo(short crd, short inputType, short inputIndex, short sense, short fifo = 0);
short GT_SetUserSegNumEx(short crd, long number, short fifo = 0);
short GT_GetUserSegNum(short crd, long* number, short fifo = 0);
short GT_CrdSpace(short crd, long* space, short fifo = 0);
short GT_CrdDataEx(short crd, void* data, short fifo = 0);
short GT_CrdStart(short mask, short option);
short GT_CrdStatus(short crd, short* run, long* segment, short fifo = 0);
short GT_CrdClear(short crd, short fifo = 0);
short GT_GetCrdPos(short crd, double* positions);
short GT_GetCrdVel(short crd, double* velocity);
short GT_SetCrdStopDec(short crd, double smoothStop, double abruptStop);
short GT_GetCrdStopDec(short crd, double* smoothStop, double* abruptStop);
