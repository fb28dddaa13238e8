#include "machine/card/CardCalls.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

// The card number only chooses the library form where the library has two; every other
// operation passes it by.

short CardLoadConfig(short, const char* path) {
    return GT_LoadConfig(path);
}
short CardAlarmOn(short, short axis) {
    return GT_AlarmOn(axis);
}
short CardAlarmOff(short, short axis) {
    return GT_AlarmOff(axis);
}
short CardLmtsOn(short, short axis, short limitType) {
    return GT_LmtsOn(axis, limitType);
}
short CardLmtsOff(short, short axis, short limitType) {
    return GT_LmtsOff(axis, limitType);
}
short CardSetStopDec(short, short axis, double smoothStop, double emergencyStop) {
    return GT_SetStopDec(axis, smoothStop, emergencyStop);
}
short CardGetSts(short, short first, long* status, short count, unsigned long* clock) {
    return GT_GetSts(first, status, count, clock);
}
short CardClrSts(short, short first, short count) {
    return GT_ClrSts(first, count);
}
short CardStop(short, long mask, long option) {
    return GT_Stop(mask, option);
}
short CardGetPrfPos(short, short first, double* values, short count, unsigned long* clock) {
    return GT_GetPrfPos(first, values, count, clock);
}
short CardSetPrfPos(short, short profile, long position) {
    return GT_SetPrfPos(profile, position);
}
short CardSynchAxisPos(short, long mask) {
    return GT_SynchAxisPos(mask);
}
short CardSetBacklash(short, short axis, long compensation, double changeValue, long direction) {
    return GT_SetBacklash(axis, compensation, changeValue, direction);
}
short CardAxisOn(short, short axis) {
    return GT_AxisOn(axis);
}
short CardAxisOff(short, short axis) {
    return GT_AxisOff(axis);
}
short CardZeroPos(short, short first, short count) {
    return GT_ZeroPos(first, count);
}
short CardSetSoftLimit(short, short axis, long positive, long negative) {
    return GT_SetSoftLimit(axis, positive, negative);
}
short CardGetSoftLimit(short, short axis, long* positive, long* negative) {
    return GT_GetSoftLimit(axis, positive, negative);
}

short CardPrfTrap(short, short profile) {
    return GT_PrfTrap(profile);
}
short CardGetTrapPrm(short, short profile, GtsTrapParameters* parameters) {
    return GT_GetTrapPrm(profile, parameters);
}
short CardSetTrapPrm(short, short profile, GtsTrapParameters* parameters) {
    return GT_SetTrapPrm(profile, parameters);
}
short CardSetPos(short, short profile, long position) {
    return GT_SetPos(profile, position);
}
short CardGetPos(short, short profile, long* position) {
    return GT_GetPos(profile, position);
}
short CardSetVel(short, short profile, double velocity) {
    return GT_SetVel(profile, velocity);
}
short CardGetVel(short, short profile, double* velocity) {
    return GT_GetVel(profile, velocity);
}
short CardUpdate(short, long mask) {
    return GT_Update(mask);
}
int CardUpdateWithRetry(short card, long mask) {
    short result = CardUpdate(card, mask);
    if ((result & 0xFFFF) != 0) {
        Sleep(50);
        result = CardUpdate(card, mask);
    }
    return result & 0xFFFF;
}

short CardPrfGear(short, short profile, short direction) {
    return GT_PrfGear(profile, direction);
}
short CardSetGearMaster(short, short profile, short masterIndex, short masterType, short masterItem) {
    return GT_SetGearMaster(profile, masterIndex, masterType, masterItem);
}
short CardSetGearRatio(short, short profile, long masterEven, long slaveEven, long masterSlope) {
    return GT_SetGearRatio(profile, masterEven, slaveEven, masterSlope);
}
short CardGearStart(short, long mask) {
    return GT_GearStart(mask);
}

short CardSetCaptureMode(short, short profile, short mode) {
    return GT_SetCaptureMode(profile, mode);
}
short CardGetCaptureStatus(short, short profile, short* status, long* value, short count,
                           unsigned long* clock) {
    return GT_GetCaptureStatus(profile, status, value, count, clock);
}
short CardGoHome(short, short axis, GtsHomeParameters* parameters) {
    return GT_GoHome(axis, parameters);
}
short CardGetHomeStatus(short, short axis, GtsHomeStatus* status) {
    return GT_GetHomeStatus(axis, status);
}
short CardGetHomePrm(short, short axis, GtsHomeParameters* parameters) {
    return GT_GetHomePrm(axis, parameters);
}

short CardSetCrdPrm(short, short crd, GtsCrdParameters* parameters) {
    return GT_SetCrdPrm(crd, parameters);
}
short CardGetCrdPrm(short, short crd, GtsCrdParameters* parameters) {
    return GT_GetCrdPrm(crd, parameters);
}
short CardCrdDataEx(short, short crd, void* data, short fifo) {
    return GT_CrdDataEx(crd, data, fifo);
}
short CardLnXY(short card, short crd, long x, long y, double velocity, double acceleration,
               double endVelocity, short fifo) {
    if (card == 1)
        return GT_LnXY(crd, x, y, velocity, acceleration, endVelocity, fifo);
    return GT_LnXYEx(crd, x, y, velocity, acceleration, endVelocity, fifo);
}
short CardLnXYZ(short card, short crd, long x, long y, long z, double velocity, double acceleration,
                double endVelocity, short fifo) {
    if (card == 1)
        return GT_LnXYZ(crd, x, y, z, velocity, acceleration, endVelocity, fifo);
    return GT_LnXYZEx(crd, x, y, z, velocity, acceleration, endVelocity, fifo);
}
short CardArcXYCEx(short, short crd, long x, long y, double xCenter, double yCenter, short direction,
                   double velocity, double acceleration, double endVelocity, short fifo) {
    return GT_ArcXYCEx(crd, x, y, xCenter, yCenter, direction, velocity, acceleration, endVelocity, fifo);
}
short CardArcXYREx(short, short crd, long x, long y, double radius, short direction, double velocity,
                   double acceleration, double endVelocity, short fifo) {
    return GT_ArcXYREx(crd, x, y, radius, direction, velocity, acceleration, endVelocity, fifo);
}
short CardBufIO(short card, short crd, unsigned short type, unsigned short mask, unsigned short value,
                short fifo) {
    if (card == 1)
        return GT_BufIO(crd, type, mask, value, fifo);
    return GT_BufIOEx(crd, type, mask, value, fifo);
}
short CardBufDelayEx(short, short crd, unsigned short milliseconds, short fifo) {
    return GT_BufDelayEx(crd, milliseconds, fifo);
}
short CardBufSetStopIo(short, short crd, short inputType, short inputIndex, short sense, short fifo) {
    return GT_BufSetStopIo(crd, inputType, inputIndex, sense, fifo);
}
short CardBufMoveEx(short, short crd, short profile, long position, double velocity, double acceleration,
                    short mode, short fifo) {
    return GT_BufMoveEx(crd, profile, position, velocity, acceleration, mode, fifo);
}
short CardBufGearEx(short, short crd, short profile, long distance, short fifo) {
    return GT_BufGearEx(crd, profile, distance, fifo);
}
short CardCrdSpace(short, short crd, long* space, short fifo) {
    return GT_CrdSpace(crd, space, fifo);
}
short CardCrdClear(short, short crd, short fifo) {
    return GT_CrdClear(crd, fifo);
}
short CardCrdStart(short, short mask, short option) {
    return GT_CrdStart(mask, option);
}
short CardCrdStatus(short, short crd, short* run, long* segment, short fifo) {
    return GT_CrdStatus(crd, run, segment, fifo);
}
short CardSetUserSegNumEx(short, short crd, long number, short fifo) {
    return GT_SetUserSegNumEx(crd, number, fifo);
}
short CardGetUserSegNum(short, short crd, long* number, short fifo) {
    return GT_GetUserSegNum(crd, number, fifo);
}
short CardSetCrdStopDec(short, short crd, double smoothStop, double emergencyStop) {
    return GT_SetCrdStopDec(crd, smoothStop, emergencyStop);
}
short CardGetCrdStopDec(short, short crd, double* smoothStop, double* emergencyStop) {
    return GT_GetCrdStopDec(crd, smoothStop, emergencyStop);
}
short CardGetCrdPos(short, short crd, double* positions) {
    return GT_GetCrdPos(crd, positions);
}
short CardGetCrdVel(short, short crd, double* velocity) {
    return GT_GetCrdVel(crd, velocity);
}
short CardInitLookAhead(short, short crd, short fifo, double turnTime, double acceleration,
                        short segmentCount, void* buffer) {
    return GT_InitLookAhead(crd, fifo, turnTime, acceleration, segmentCount, buffer);
}
short CardSetupLookAheadCrd(short, short crd, short fifo) {
    return GT_SetupLookAheadCrd(crd, fifo);
}
short CardInitLookAheadEx(short, short crd, GtsLookAheadParameters* parameters, short fifo, short mode,
                          void* extra) {
    return GT_InitLookAheadEx(crd, parameters, fifo, mode, extra);
}
short CardSetAxisLimitModeLa(short, short crd, GtsAxisLimitMode* mode) {
    return GT_SetAxisLimitModeLa(crd, mode);
}

short CardGetDi(short, short type, long* value) {
    return GT_GetDi(type, value);
}
short CardSetDo(short, short type, long value) {
    return GT_SetDo(type, value);
}
short CardGetDo(short, short type, long* value) {
    return GT_GetDo(type, value);
}
short CardGetEncPos(short, short first, double* values, short count, unsigned long* clock) {
    return GT_GetEncPos(first, values, count, clock);
}
short CardSetDac(short, short channel, short* values, short count) {
    return GT_SetDac(channel, values, count);
}
short CardGetDac(short, short channel, short* values, short count, unsigned long* clock) {
    return GT_GetDac(channel, values, count, clock);
}
short CardGetAdc(short, short channel, double* volts, short count, unsigned long* clock) {
    return GT_GetAdc(channel, volts, count, clock);
}

short CardOpenExtMdl(short, const char* libraryName) {
    return GT_OpenExtMdl(libraryName);
}
short CardLoadExtConfig(short, const char* path) {
    return GT_LoadExtConfig(path);
}
short CardResetExtMdl(short) {
    return GT_ResetExtMdl();
}
short CardCloseExtMdl(short) {
    return GT_CloseExtMdl();
}
short CardSetExtIoBit(short, short module, short bit, unsigned short value) {
    return GT_SetExtIoBit(module, bit, value);
}
short CardGetExtIoValue(short, short module, unsigned short* value) {
    return GT_GetExtIoValue(module, value);
}

short CardOpen(short, short channel, short parameter) {
    return GT_Open(channel, parameter);
}
short CardSetCardNo(short, short cardNumber) {
    return GT_SetCardNo(cardNumber);
}
short CardGetClock(short, unsigned long* clock, unsigned long* loop) {
    return GT_GetClock(clock, loop);
}
short CardClose(short) {
    return GT_Close();
}
short CardReset(short) {
    return GT_Reset();
}

bool IsAxisMoving(short card, short axis) {
    long status = 0;
    CardGetSts(card, axis, &status, 1);
    return (status & kGtsStatusMoving) != 0;
}

bool IsXYIdle(short card) {
    return !IsAxisMoving(card, 1) && !IsAxisMoving(card, 2);
}

short AxesXYIdle(short card, long* idleWord) {
    if (idleWord != nullptr)
        *idleWord = IsXYIdle(card) ? 1 : 0;
    return 0;
}

short CardShowEncPos(short card, short axis, double* value) {
    double position = 0.0;
    const short code = CardGetEncPos(card, axis, &position, 1);
    char text[64];
    std::snprintf(text, sizeof text, "%f", position);
    AfxMessageBox(text, MB_SYSTEMMODAL);
    if (value != nullptr)
        *value = position;
    return code;
}

short CardReadGpi(short card, long* word) {
    return CardGetDi(card, kGtsDiGeneral, word);
}
short CardReadLimitN(short card, long* word) {
    return CardGetDi(card, kGtsDiHome, word);
}
short CardSetGpo(short card, long word) {
    return CardSetDo(card, kGtsDoGeneral, word);
}
short CardGetGpo(short card, long* word) {
    return CardGetDo(card, kGtsDoGeneral, word);
}

short CardStopAxis(short card, short axis) {
    return CardStop(card, 1L << (axis - 1), 0);
}

short CardStopAll(short card) {
    const short code = CardStop(card, 1023, 0);
    for (short axis = 1; axis <= 8; ++axis) {
        if (IsAxisMoving(card, axis))
            CardStopAxis(card, axis);
    }
    return code;
}

std::uintmax_t FileSizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}
