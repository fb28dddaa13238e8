#pragma once
// The card call layer: one thin operation per motion card library call. Each takes the
// library call's own arguments and, first, the card number (1 or 2) that the motion routines
// pass everywhere. The arguments go through unchanged and the library's return code (0 for
// success) comes back unchanged: the layer never selects a card, never retries and never
// reports. It is the one seam where another card library would be put in.
#include <cstdint>
#include <string>

#include "platform/gts/Gts.h"

// Configuration and axis set-up.
short CardLoadConfig(short card, const char* path);
short CardAlarmOn(short card, short axis);
short CardAlarmOff(short card, short axis);
short CardLmtsOn(short card, short axis, short limitType = -1);
short CardLmtsOff(short card, short axis, short limitType = -1);
short CardSetStopDec(short card, short axis, double smoothStop, double emergencyStop);
short CardGetSts(short card, short first, long* status, short count = 1, unsigned long* clock = nullptr);
short CardClrSts(short card, short first, short count = 1);
short CardStop(short card, long mask, long option);
short CardGetPrfPos(short card, short first, double* values, short count = 1, unsigned long* clock = nullptr);
short CardSetPrfPos(short card, short profile, long position);
short CardSynchAxisPos(short card, long mask);
short CardSetBacklash(short card, short axis, long compensation, double changeValue, long direction);
short CardAxisOn(short card, short axis);
short CardAxisOff(short card, short axis);
short CardZeroPos(short card, short first, short count = 1);
short CardSetSoftLimit(short card, short axis, long positive, long negative);
short CardGetSoftLimit(short card, short axis, long* positive, long* negative);

// Trapezoid moves.
short CardPrfTrap(short card, short profile);
short CardGetTrapPrm(short card, short profile, GtsTrapParameters* parameters);
short CardSetTrapPrm(short card, short profile, GtsTrapParameters* parameters);
short CardSetPos(short card, short profile, long position);
short CardGetPos(short card, short profile, long* position);
short CardSetVel(short card, short profile, double velocity);
short CardGetVel(short card, short profile, double* velocity);
short CardUpdate(short card, long mask);
// CardUpdate with one retry after 50 ms; the low 16 bits of the last result.
int CardUpdateWithRetry(short card, long mask);

// Gear following.
short CardPrfGear(short card, short profile, short direction = 0);
short CardSetGearMaster(short card, short profile, short masterIndex, short masterType = 2,
                        short masterItem = 0);
short CardSetGearRatio(short card, short profile, long masterEven, long slaveEven, long masterSlope = 0);
short CardGearStart(short card, long mask);

// Home capture and the card's own homing.
short CardSetCaptureMode(short card, short profile, short mode);
short CardGetCaptureStatus(short card, short profile, short* status, long* value, short count = 1,
                           unsigned long* clock = nullptr);
short CardGoHome(short card, short axis, GtsHomeParameters* parameters);
short CardGetHomeStatus(short card, short axis, GtsHomeStatus* status);
short CardGetHomePrm(short card, short axis, GtsHomeParameters* parameters);

// Coordinate systems and the look-ahead stream. The line and buffered-output operations take
// the card 1 form of the library call on card 1 and the extended form otherwise.
short CardSetCrdPrm(short card, short crd, GtsCrdParameters* parameters);
short CardGetCrdPrm(short card, short crd, GtsCrdParameters* parameters);
short CardCrdDataEx(short card, short crd, void* data, short fifo = 0);
short CardLnXY(short card, short crd, long x, long y, double velocity, double acceleration,
               double endVelocity = 0, short fifo = 0);
short CardLnXYZ(short card, short crd, long x, long y, long z, double velocity, double acceleration,
                double endVelocity = 0, short fifo = 0);
short CardArcXYCEx(short card, short crd, long x, long y, double xCenter, double yCenter, short direction,
                   double velocity, double acceleration, double endVelocity = 0, short fifo = 0);
short CardArcXYREx(short card, short crd, long x, long y, double radius, short direction, double velocity,
                   double acceleration, double endVelocity = 0, short fifo = 0);
short CardBufIO(short card, short crd, unsigned short type, unsigned short mask, unsigned short value,
                short fifo = 0);
short CardBufDelayEx(short card, short crd, unsigned short milliseconds, short fifo = 0);
short CardBufSetStopIo(short card, short crd, short inputType, short inputIndex, short sense, short fifo = 0);
short CardBufMoveEx(short card, short crd, short profile, long position, double velocity, double acceleration,
                    short mode, short fifo = 0);
short CardBufGearEx(short card, short crd, short profile, long distance, short fifo = 0);
short CardCrdSpace(short card, short crd, long* space, short fifo = 0);
short CardCrdClear(short card, short crd, short fifo = 0);
short CardCrdStart(short card, short mask, short option);
short CardCrdStatus(short card, short crd, short* run, long* segment, short fifo = 0);
short CardSetUserSegNumEx(short card, short crd, long number, short fifo = 0);
short CardGetUserSegNum(short card, short crd, long* number, short fifo = 0);
short CardSetCrdStopDec(short card, short crd, double smoothStop, double emergencyStop);
short CardGetCrdStopDec(short card, short crd, double* smoothStop, double* emergencyStop);
short CardGetCrdPos(short card, short crd, double* positions);
short CardGetCrdVel(short card, short crd, double* velocity);
short CardInitLookAhead(short card, short crd, short fifo, double turnTime, double acceleration,
                        short segmentCount, void* buffer = nullptr);
short CardSetupLookAheadCrd(short card, short crd, short fifo);
short CardInitLookAheadEx(short card, short crd, GtsLookAheadParameters* parameters, short fifo = 0,
                          short mode = 0, void* extra = nullptr);
short CardSetAxisLimitModeLa(short card, short crd, GtsAxisLimitMode* mode);

// I/O.
short CardGetDi(short card, short type, long* value);
short CardSetDo(short card, short type, long value);
short CardGetDo(short card, short type, long* value);
short CardGetEncPos(short card, short first, double* values, short count = 1, unsigned long* clock = nullptr);
short CardSetDac(short card, short channel, short* values, short count = 1);
short CardGetDac(short card, short channel, short* values, short count = 1, unsigned long* clock = nullptr);
short CardGetAdc(short card, short channel, double* volts, short count = 1, unsigned long* clock = nullptr);

// The extended I/O module.
short CardOpenExtMdl(short card, const char* libraryName);
short CardLoadExtConfig(short card, const char* path);
short CardResetExtMdl(short card);
short CardCloseExtMdl(short card);
short CardSetExtIoBit(short card, short module, short bit, unsigned short value);
short CardGetExtIoValue(short card, short module, unsigned short* value);

// Opening and closing. CardSetCardNo is the one call that selects a card.
short CardOpen(short card, short channel = 0, short parameter = 1);
short CardSetCardNo(short card, short cardNumber);
short CardGetClock(short card, unsigned long* clock, unsigned long* loop = nullptr);
short CardClose(short card);
short CardReset(short card);

// Small routines on the layer.
// Whether the axis's status reports motion (bit 10).
bool IsAxisMoving(short card, short axis);
// Neither axis 1 nor axis 2 reports motion.
bool IsXYIdle(short card);
// The thin form of IsXYIdle for its other callers: bit 0 of the word is set when X and Y are idle;
// the result is 0.
short AxesXYIdle(short card, long* idleWord);
// Reads one encoder value of the axis, shows it ("%f", system-modal), stores it and returns the code.
short CardShowEncPos(short card, short axis, double* value);
// The general input word (input type 4).
short CardReadGpi(short card, long* word);
// Input type 3, which holds the home switches although the name speaks of limits; nothing calls it
// yet, and it reads what its name was given, not a guess at which limit word was meant.
short CardReadLimitN(short card, long* word);
// The general output word (output type 12).
short CardSetGpo(short card, long word);
short CardGetGpo(short card, long* word);
// Stops one axis (mask 1 << (axis - 1), option 0).
short CardStopAxis(short card, short axis);
// Stops axes 1 to 10 and the systems (mask 1023), then each of axes 1 to 8 that still moves.
short CardStopAll(short card);
// The size of a file in bytes, 0 when it cannot be examined.
std::uintmax_t FileSizeOf(const std::string& path);
