// The card object's digital inputs and outputs: the general outputs and inputs of each card, the
// axis alarm, limit and home inputs, the extended I/O module, the Modbus device and the lamps.
#include <modbus.h>
#include <cerrno>

#include <cstdio>
#include <mutex>
#include <string>

#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

// Takes the output words' lock. A thread of the card's clock waits for it in Sleep steps: a
// thread blocked on the mutex itself would let the clock run on from the moment the lock is
// free until the system gets round to waking it, and the time it then sees would depend on the
// processor's load.
std::unique_lock<std::mutex> LockOutputs(std::mutex& outputs) {
    // The lock object starts out not holding the mutex, so that either branch below can take it in
    // its own way and the result leaves by the same return type.
    std::unique_lock<std::mutex> lock(outputs, std::defer_lock);
    if (!ruviri::win::IsParticipant()) {
        lock.lock();
        return lock;
    }
    while (!lock.try_lock())
        Sleep(1);
    return lock;
}

// Cards count from 1 while the word arrays count from 0. This check comes before every use of card
// - 1 as an index into the kept output words.
bool IsCard(int card) {
    return card == 1 || card == 2;
}

// A port setting of 0 falls outside the range, so the switching methods treat it as an output that
// is not fitted and leave the card alone.
bool IsBit(int bit) {
    return bit >= 1 && bit <= 16;
}

bool IsModule(int module) {
    return module >= 0 && module <= 3;
}

// The first 16 entries of m_bExtOutput belong to the calls without a module number, and the
// modules follow in blocks of 16. Module 0 bit 1 lands at 16, module 1 bit 3 at 34 and module 3
// bit 16 at 79, the highest index.
int ModuleIndex(int module, int bit) {
    return 16 + module * 16 + (bit - 1);
}

// Writes the card's output word; kept takes it only once the card took it, so that a refused
// output stays as it was also for the next output's write, which sends the whole word.
int WriteOutputWord(int card, std::uint16_t& kept, std::uint16_t word) {
    if (CardSetGpo(static_cast<short>(card), word) != 0)
        return 0;
    kept = word;
    return 1;
}

void Wait(int ms) {
    if (ms > 0)
        Sleep(static_cast<std::uint32_t>(ms));
}

}  // namespace

// Outputs are active low, so switching on clears the bit. The lock spans reading the kept word,
// writing it and storing it; without that, two threads switching different outputs could each
// write a word that lacks the other's change.
int CNewMotionCard::SetOutputOn(int card, int bit) {
    if (!IsCard(card) || !IsBit(bit))
        return 0;
    const auto lock = LockOutputs(m_hOutputMutex);
    std::uint16_t& kept = m_wOutputs[card - 1];
    return WriteOutputWord(card, kept, static_cast<std::uint16_t>(kept & ~m_wBitMask[bit - 1]));
}

int CNewMotionCard::SetOutputOff(int card, int bit) {
    if (!IsCard(card) || !IsBit(bit))
        return 0;
    const auto lock = LockOutputs(m_hOutputMutex);
    std::uint16_t& kept = m_wOutputs[card - 1];
    return WriteOutputWord(card, kept, static_cast<std::uint16_t>(kept | m_wBitMask[bit - 1]));
}

// Asks the card and refreshes the kept word with its answer. When the read fails, the last kept
// word decides instead.
bool CNewMotionCard::IsOutputOn(int card, int bit) {
    // An output that is not fitted counts as on, so that nobody tries to switch it on.
    if (!IsCard(card) || !IsBit(bit))
        return true;
    const auto lock = LockOutputs(m_hOutputMutex);
    long word = 0;
    if (CardGetGpo(static_cast<short>(card), &word) == 0)
        m_wOutputs[card - 1] = static_cast<std::uint16_t>(word);
    return (m_wOutputs[card - 1] & m_wBitMask[bit - 1]) == 0;
}

// Waits only when the output really had to be switched; one that is already on, or not fitted,
// costs no time. The result is 1 in every case and says nothing about whether the card took the
// write.
int CNewMotionCard::OutputOnWait(int card, int bit, int ms) {
    if (!IsOutputOn(card, bit)) {
        SetOutputOn(card, bit);
        Wait(ms);
    }
    return 1;
}

// The range must be tested here separately: IsOutputOn answers true for an output that is not
// fitted, which alone would lead into the switching and its wait.
int CNewMotionCard::OutputOffWait(int card, int bit, int ms) {
    if (IsCard(card) && IsBit(bit) && IsOutputOn(card, bit)) {
        SetOutputOff(card, bit);
        Wait(ms);
    }
    return 1;
}

int CNewMotionCard::AllOutputsOff(int card) {
    if (!IsCard(card))
        return 0;
    {
        // The block ends the lock before the lamps are set. SetStatusLamps can reach IsOutputOn,
        // which takes the same mutex, and a std::mutex locked twice by one thread would hang it.
        const auto lock = LockOutputs(m_hOutputMutex);
        m_wOutputs[card - 1] = kAllOutputsOff;
        if (CardSetGpo(static_cast<short>(card), kAllOutputsOff) != 0)
            return 0;
    }
    // State 0 lights the yellow lamp, so one output may be on again after this call. On the
    // general outputs the lamps sit on card 1, whichever card was cleared.
    SetStatusLamps(0);
    return 1;
}

// Inputs are active low: a cleared bit gives true. A failed read is tried once more; a second
// failure is reported and counts as not active, and m_wInputs then keeps its earlier word.
bool CNewMotionCard::ReadInput(int card, int bit) {
    if (!IsCard(card) || !IsBit(bit))
        return false;
    long word = 0;
    short code = CardReadGpi(static_cast<short>(card), &word);
    if (code != 0)
        code = CardReadGpi(static_cast<short>(card), &word);
    if (code != 0) {
        ReportCardError(code);
        return false;
    }
    m_wInputs[card - 1] = static_cast<std::uint16_t>(word);
    // The word just read, not the shared copy: another thread may have written an older one since.
    return (static_cast<std::uint16_t>(word) & m_wBitMask[bit - 1]) == 0;
}

// Gives the raw word, in which active inputs are 0 bits. A failed read returns 0 as well, and
// unlike ReadInput this neither retries, reports, nor updates m_wInputs.
std::uint16_t CNewMotionCard::ReadInputWord(int card) {
    long word = 0;
    if (CardReadGpi(static_cast<short>(card), &word) != 0)
        return 0;
    return static_cast<std::uint16_t>(word);
}

// Returns 1 when the bit is set, the opposite sense to ReadInput. The home word is read only when
// no general input takes the switch's place.
int CNewMotionCard::IsHomeSwitch(int card, int profile) {
    const MachineParameters& p = m_Para;
    // Where a general input stands in for the home switch of a mechanism; 0 none.
    int substitute = 0;
    // The first matching branch wins, so the order matters: profile 9 of a gear machine with a
    // port set is settled here before the mechanism-specific cases are looked at.
    if (p.m_bIsGearMachine && p.m_combox_XHome_Port > 0 && profile == 9)
        substitute = p.m_combox_XHome_Port;
    else if (p.m_bUsePrinterFun && profile == m_nAxisProfile[8])
        substitute = p.m_iA3HomePort;
    else if (!p.m_bUsePrinterFun && p.m_bTapeFun && p.m_iMachineType == 4 && profile == m_nAxisProfile[8])
        substitute = p.m_iA4HomePort;
    else if (!p.m_bUsePrinterFun && p.m_bIsGearMachine && p.m_iPort4Cutter3 > 0 &&
             profile == m_nAxisProfile[8])
        substitute = p.m_iGearMachineA3HomePort;
    else if (p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T && !p.m_bM83050 &&
             profile == m_nAxisProfile[6])
        substitute = p.m_iA3HomePort;

    long word = 0;
    if (substitute > 0) {
        if (!IsBit(substitute))
            return 0;
        CardReadGpi(static_cast<short>(card), &word);
        return (word & m_wBitMask[substitute - 1]) != 0 ? 1 : 0;
    }
    if (profile < 1 || profile > 16)
        return 0;
    CardGetDi(static_cast<short>(card), kGtsDiHome, &word);
    return (word & m_wBitMask[profile - 1]) != 0 ? 1 : 0;
}

// Profiles above 4 are answered only with the router card, up to 16; the others give false without
// asking the card.
bool CNewMotionCard::IsLimitSwitch(int card, int profile, bool negative) {
    const int highest = m_Para.m_bNewCard4Router ? 16 : 4;
    if (profile < 1 || profile > highest)
        return false;
    long word = 0;
    CardGetDi(static_cast<short>(card), negative ? kGtsDiNegativeLimit : kGtsDiPositiveLimit, &word);
    // The query is not a pure read: it also clears this profile's status on the card, after the
    // limit word has been fetched.
    CardClrSts(static_cast<short>(card), static_cast<short>(profile), 1);
    return (word & m_wBitMask[profile - 1]) != 0;
}

// The number is a profile on the card, as IsAxisAlarmByProfile shows. With the router card, 3 to 8
// give false unread, while 1, 2 and 9 to 16 are still looked up in the alarm word.
bool CNewMotionCard::IsAxisAlarm(int card, int axis) {
    if (axis < 1 || axis > 16)
        return false;
    // Behind the router card only axes 1 and 2 report their drive alarms.
    if (axis >= 3 && axis <= 8 && m_Para.m_bNewCard4Router)
        return false;
    long word = 0;
    CardGetDi(static_cast<short>(card), kGtsDiServoAlarm, &word);
    return (word & m_wBitMask[axis - 1]) != 0;
}

// Translates a machine axis to its profile. An axis whose profile is 0 passes the check here but
// fails the range check in IsAxisAlarm, so it reports no alarm.
bool CNewMotionCard::IsAxisAlarmByProfile(int card, int axis) {
    if (axis < 1 || axis > kAxisCount)
        return false;
    return IsAxisAlarm(card, m_nAxisProfile[axis]);
}

// The homed flags are indexed from 0 by axis - 1, whereas m_nAxisProfile is indexed by the axis
// number itself; the two must not be mixed up.
int CNewMotionCard::IsAxisHomed(int axis) const {
    if (axis < 1 || axis > kAxisCount)
        return 0;
    return m_bAxisHomed[axis - 1];
}

// Level 0 switches an extended output on. The flag changes only after the card accepted the write,
// and since the states are not read back here, it is what the waiting calls and GetExtOutputState
// go by.
int CNewMotionCard::SetExtOutputOn(int bit) {
    if (!IsBit(bit) || CardSetExtIoBit(1, 0, static_cast<short>(bit - 1), 0) != 0)
        return 0;
    m_bExtOutput[bit - 1] = 1;
    return 1;
}

int CNewMotionCard::SetExtOutputOff(int bit) {
    if (!IsBit(bit) || CardSetExtIoBit(1, 0, static_cast<short>(bit - 1), 1) != 0)
        return 0;
    m_bExtOutput[bit - 1] = 0;
    return 1;
}

int CNewMotionCard::ExtOutputOnWait(int bit, int ms) {
    if (IsBit(bit) && !m_bExtOutput[bit - 1]) {
        SetExtOutputOn(bit);
        Wait(ms);
    }
    return 1;
}

int CNewMotionCard::ExtOutputOffWait(int bit, int ms) {
    if (IsBit(bit) && m_bExtOutput[bit - 1]) {
        SetExtOutputOff(bit);
        Wait(ms);
    }
    return 1;
}

// An output out of range counts as on, the same rule as IsOutputOn, so callers must check the
// range themselves before they switch one off on this answer.
int CNewMotionCard::GetExtOutputState(int bit) const {
    return IsBit(bit) ? m_bExtOutput[bit - 1] : 1;
}

int CNewMotionCard::SetModuleOutputOn(int module, int bit) {
    if (!IsModule(module) || !IsBit(bit) ||
        CardSetExtIoBit(1, static_cast<short>(module), static_cast<short>(bit - 1), 0) != 0)
        return 0;
    m_bExtOutput[ModuleIndex(module, bit)] = 1;
    return 1;
}

int CNewMotionCard::SetModuleOutputOff(int module, int bit) {
    if (!IsModule(module) || !IsBit(bit) ||
        CardSetExtIoBit(1, static_cast<short>(module), static_cast<short>(bit - 1), 1) != 0)
        return 0;
    m_bExtOutput[ModuleIndex(module, bit)] = 0;
    return 1;
}

// Decides by the kept flag, not by the hardware. If the card refuses the write, the flag stays 0,
// the wait still runs and the next call tries again.
int CNewMotionCard::ModuleOutputOnWait(int module, int bit, int ms) {
    if (IsModule(module) && IsBit(bit) && !m_bExtOutput[ModuleIndex(module, bit)]) {
        SetModuleOutputOn(module, bit);
        Wait(ms);
    }
    return 1;
}

int CNewMotionCard::ModuleOutputOffWait(int module, int bit, int ms) {
    if (IsModule(module) && IsBit(bit) && m_bExtOutput[ModuleIndex(module, bit)]) {
        SetModuleOutputOff(module, bit);
        Wait(ms);
    }
    return 1;
}

int CNewMotionCard::GetModuleOutputState(int module, int bit) const {
    if (!IsModule(module) || !IsBit(bit))
        return 1;
    return m_bExtOutput[ModuleIndex(module, bit)];
}

// The return value and *value agree on every path: the target is zeroed first and set to 1 only
// for an active input. Callers that need just the answer may pass null.
bool CNewMotionCard::ReadExtInput(int module, int bit, int* value) {
    if (value != nullptr)
        *value = 0;
    if (!IsModule(module) || !IsBit(bit))
        return false;
    // All bits set means that no input is active, because these inputs are active low too.
    unsigned short word = 0xFFFF;
    if (CardGetExtIoValue(1, static_cast<short>(module), &word) != 0)
        return false;
    if ((word & m_wBitMask[bit - 1]) != 0)
        return false;
    if (value != nullptr)
        *value = 1;
    return true;
}

namespace {
// After a failed request, the rest of its answer (or a late answer) still waits on the link:
// left there it would be read as the answer of the next request.
int FlushAfterFailure(modbus_t* context) {
    modbus_flush(context);
    return 0;
}
}  // namespace

// Sends the whole vector in one request starting at address 0, so the position in the vector is
// the output's address. The wait follows only a successful write.
int CNewMotionCard::ModbusWriteBits(const std::vector<std::uint8_t>& values, int ms) {
    if (m_pModbus == nullptr || !g_bModbusConnected || values.empty())
        return 0;
    if (modbus_write_bits(m_pModbus, 0, static_cast<int>(values.size()), values.data()) == -1)
        return FlushAfterFailure(m_pModbus);
    Wait(ms);
    return 1;
}

namespace {
// The Modbus I/O device's line and address: fixed, the dialog only chooses the port.
constexpr int kModbusBaud = 9600;
constexpr int kModbusSlave = 1;
// Half a second. It goes into the microseconds argument of modbus_set_response_timeout, which must
// stay below 1000000; a longer limit needs the seconds argument.
constexpr std::uint32_t kModbusAnswerUs = 500000;
}  // namespace

// Takes over ownership: the earlier context is closed and freed here, and null just disconnects.
// Never pass the context already held, as it would be freed and then stored again.
void CNewMotionCard::SetModbusContext(modbus_t* context) {
    if (m_pModbus != nullptr) {
        modbus_close(m_pModbus);
        modbus_free(m_pModbus);
    }
    m_pModbus = context;
    g_bModbusConnected = context != nullptr ? 1 : 0;
}

int CNewMotionCard::ConnectModbus(const CString& port, CString* error) {
    // The old link goes first, because a serial port that is still open could not be opened again.
    // A failed connect therefore leaves the device disconnected, not on its former port.
    SetModbusContext(nullptr);
    modbus_t* context = modbus_new_rtu(port.GetString(), kModbusBaud, 'N', 8, 1);
    if (context == nullptr) {
        if (error != nullptr)
            *error = modbus_strerror(errno);
        return 0;
    }
    modbus_set_slave(context, kModbusSlave);
    modbus_set_response_timeout(context, 0, kModbusAnswerUs);
    // An invalid answer is waited out and flushed by the library as well.
    modbus_set_error_recovery(context, MODBUS_ERROR_RECOVERY_PROTOCOL);
    if (modbus_connect(context) == -1) {
        // The error text is taken before modbus_free, since a later library call may overwrite
        // errno.
        if (error != nullptr)
            *error = modbus_strerror(errno);
        modbus_free(context);
        return 0;
    }
    SetModbusContext(context);
    return 1;
}

// Bits count from 1 and Modbus addresses from 0, so bit 1 is written at address 0. No upper limit
// is checked here.
int CNewMotionCard::ModbusSetBit(int bit, int ms) {
    if (m_pModbus == nullptr || !g_bModbusConnected || bit < 1)
        return 0;
    if (modbus_write_bit(m_pModbus, bit - 1, 1) == -1)
        return FlushAfterFailure(m_pModbus);
    Wait(ms);
    return 1;
}

int CNewMotionCard::ModbusClearBit(int bit, int ms) {
    if (m_pModbus == nullptr || !g_bModbusConnected || bit < 1)
        return 0;
    if (modbus_write_bit(m_pModbus, bit - 1, 0) == -1)
        return FlushAfterFailure(m_pModbus);
    Wait(ms);
    return 1;
}

// Three answers are possible: 1, 0 or kModbusReadFailed. A caller that tests only for nonzero has
// to rule out the failure value first.
int CNewMotionCard::ModbusReadBit(int bit) {
    if (m_pModbus == nullptr || !g_bModbusConnected || bit < 1)
        return kModbusReadFailed;
    std::uint8_t state = 0;
    if (modbus_read_bits(m_pModbus, bit - 1, 1, &state) == -1) {
        FlushAfterFailure(m_pModbus);
        return kModbusReadFailed;
    }
    return state != 0 ? 1 : 0;
}

// The wanted lamp goes on before the other two go off, so a change of state has no dark moment.
// States 1 and 2 look alike, and an unknown state leaves the lamps as they are.
void CNewMotionCard::SetStatusLamps(int state) {
    const MachineParameters& p = m_Para;
    int on = 0;
    int offFirst = 0;
    int offSecond = 0;
    switch (state) {
        case 0:
            on = p.m_iAlarmLightPort_Yellow;
            offFirst = p.m_iAlarmLightPort_Green;
            offSecond = p.m_iAlarmLightPort_Red;
            break;
        case 1:
        case 2:
            on = p.m_iAlarmLightPort_Green;
            offFirst = p.m_iAlarmLightPort_Yellow;
            offSecond = p.m_iAlarmLightPort_Red;
            break;
        case 3:
            on = p.m_iAlarmLightPort_Red;
            offFirst = p.m_iAlarmLightPort_Green;
            offSecond = p.m_iAlarmLightPort_Yellow;
            break;
        default:
            return;
    }
    const bool extended =
        (p.m_bisS3_T && p.m_bisS3) || (p.m_bTapeFun && p.m_iMachineType != 4 && !p.mbLightNoExtend);
    if (extended) {
        ExtOutputOnWait(on, 0);
        ExtOutputOffWait(offFirst, 0);
        ExtOutputOffWait(offSecond, 0);
    } else {
        OutputOnWait(1, on, 0);
        OutputOffWait(1, offFirst, 0);
        OutputOffWait(1, offSecond, 0);
    }
}

// Codes 0, 1, 7 and -1 end here without a message. For the others the box comes before the log
// entry, so the entry is written only once the box call has returned.
void CNewMotionCard::ReportCardError(int code) {
    std::string text;
    switch (code) {
        case 0:
        case 1:
        case 7:
        case -1:
            return;
        case 2:
            text = "\a\nRadius or chord is 0 !";
            break;
        case 3:
            text = "\a\nLength is 0 or overflow !";
            break;
        case 4:
            text = "\a\nVelocity or acceleration is less then 0 !";
            break;
        case 5:
            text = "\a\nChord is greater than diameter !";
            break;
        case -3:
            text = "\a\nMultiThread Error !";
            break;
        default: {
            // Large enough for any int: the fixed text takes 15 characters and the number at most
            // 11.
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "\a\nError Code = %d ", code);
            text = buffer;
            break;
        }
    }
    AfxMessageBox(text.c_str(), MB_SYSTEMMODAL);
    WriteLog(("error - " + text).c_str());
}
