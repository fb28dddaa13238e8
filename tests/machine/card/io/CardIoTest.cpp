// The card object's inputs and outputs on the simulated card, and the Modbus device on a
// loopback server.
#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "machine/card/RunFlags.h"
#include "tests/machine/CardTestSupport.h"

namespace {

using card_test::CardFixture;
using card_test::Text;
using ruviri::gts::GtsCall;
using ruviri::gts::InputBank;
using ruviri::gts::OutputKind;

using CardIo = CardFixture;

// Checks the card object's outputs, inputs, limits, alarms, extended modules, error texts and
// Modbus calls. Card tests prepare a word, an input or a scripted failure, then compare the answer
// with the simulator's state and its journal of calls. General outputs are active low: output n is
// bit n - 1 of a 16-bit word kept in m_wOutputs, 0 means on, and a write sends the whole word. The
// Modbus tests run a real libmodbus client against a helper that answers from its own thread, so
// the client side has to close before that helper can finish or its context be freed.
TEST_F(CardIo, OutputsChangeOnlyTheirBitActiveLow) {
    struct Case {
        int card;
        int bit;
        std::uint16_t before;
        std::uint16_t afterOn;
        std::uint16_t afterOff;
        int result;
    };
    // Output 5 on a word of 0x0000 is already on, so switching on keeps 0x0000 and switching off
    // sets bit 4, giving 0x0010. Ports 0 and 17 and card 3 are refused and leave the word as it
    // was.
    const Case cases[] = {
        {1, 1, 0xFFFF, 0xFFFE, 0xFFFF, 1}, {1, 16, 0xFFFF, 0x7FFF, 0xFFFF, 1},
        {1, 5, 0x0000, 0x0000, 0x0010, 1}, {2, 3, 0xF0F0, 0xF0F0 & ~0x4, 0xF0F4, 1},
        {1, 0, 0x1234, 0x1234, 0x1234, 0}, {1, 17, 0x1234, 0x1234, 0x1234, 0},
        {3, 1, 0x1234, 0x1234, 0x1234, 0},
    };
    for (const Case& c : cases) {
        // Card 3 has no word of its own here; word 0 is watched instead to see that it does not
        // change.
        const int index = c.card == 3 ? 0 : c.card - 1;
        card.m_wOutputs[index] = c.before;
        sim.ClearJournal();
        EXPECT_EQ(card.SetOutputOn(c.card, c.bit), c.result) << c.card << "/" << c.bit;
        EXPECT_EQ(card.m_wOutputs[index], c.afterOn) << c.card << "/" << c.bit;
        // Switching off starts from the same word as switching on did, not from its result.
        card.m_wOutputs[index] = c.before;
        EXPECT_EQ(card.SetOutputOff(c.card, c.bit), c.result) << c.card << "/" << c.bit;
        EXPECT_EQ(card.m_wOutputs[index], c.afterOff) << c.card << "/" << c.bit;
        // An accepted call writes even when the bit already has the wanted value, so on and off
        // make two writes; a refused one makes none.
        EXPECT_EQ(Calls(GtsCall::SetDo).size(), c.result ? 2u : 0u) << c.card << "/" << c.bit;
    }
    // Ports outside 1 to 16 are reported as on.
    EXPECT_TRUE(card.IsOutputOn(1, 17));
    EXPECT_TRUE(card.IsOutputOn(1, 0));
}

TEST_F(CardIo, IsOutputOnReadsTheCardWord) {
    GT_SetDo(kGtsDoGeneral, 0xFFFF & ~(1 << 6));
    // The kept word now disagrees with the card, where output 7 is on. The right answer can only
    // come from reading the card, and that read also refreshes the kept word to 0xFFBF.
    card.m_wOutputs[0] = 0xFFFF;
    EXPECT_TRUE(card.IsOutputOn(1, 7));
    EXPECT_FALSE(card.IsOutputOn(1, 8));
    EXPECT_EQ(card.m_wOutputs[0], 0xFFBF);
    // A failed write answers 0.
    sim.ScriptResult(GtsCall::SetDo, 1, -1);
    EXPECT_EQ(card.SetOutputOn(1, 2), 0);
    // and leaves the word the card has: the next output's write, which sends the whole word, does
    // not switch the refused output after all, on or off.
    card.m_wOutputs[0] = 0xFFFF;
    GT_SetDo(kGtsDoGeneral, 0xFFFF);
    sim.ScriptResult(GtsCall::SetDo, 1, -1);
    EXPECT_EQ(card.SetOutputOn(1, 2), 0);
    EXPECT_EQ(card.m_wOutputs[0], 0xFFFF);
    EXPECT_EQ(card.SetOutputOn(1, 3), 1);
    // Only output 3 is on. Had the refused output 2 stayed in the kept word, this write would have
    // sent 0xFFF9.
    EXPECT_EQ(sim.OutputWord(), 0xFFFB);
    sim.ScriptResult(GtsCall::SetDo, 1, -1);
    EXPECT_EQ(card.SetOutputOff(1, 3), 0);
    EXPECT_EQ(card.SetOutputOn(1, 4), 1);
    // Output 3 is still on beside output 4, because switching it off was refused; a word that had
    // taken the refusal for done would give 0xFFF7.
    EXPECT_EQ(sim.OutputWord(), 0xFFF3);
}

TEST_F(CardIo, WaitFormsSwitchAndSleepOnlyOnAChange) {
    card.m_wOutputs[0] = 0xFFFF;
    GT_SetDo(kGtsDoGeneral, 0xFFFF);
    std::int64_t start = sim.Now();
    EXPECT_EQ(card.OutputOnWait(1, 4, 500), 1);
    // The wait is given in milliseconds and the simulated clock counts microseconds.
    EXPECT_GE(sim.Now() - start, 500'000);
    EXPECT_EQ(sim.OutputWord() & 0x8, 0);

    sim.ClearJournal();
    start = sim.Now();
    // The output is on already, so there is neither a write nor a wait, though the answer is still
    // 1.
    EXPECT_EQ(card.OutputOnWait(1, 4, 500), 1);
    EXPECT_LT(sim.Now() - start, 10'000);
    EXPECT_TRUE(Calls(GtsCall::SetDo).empty());

    start = sim.Now();
    EXPECT_EQ(card.OutputOffWait(1, 4, 300), 1);
    EXPECT_GE(sim.Now() - start, 300'000);
    sim.ClearJournal();
    start = sim.Now();
    EXPECT_EQ(card.OutputOffWait(1, 4, 300), 1);
    EXPECT_LT(sim.Now() - start, 10'000);
    EXPECT_TRUE(Calls(GtsCall::SetDo).empty());
}

TEST_F(CardIo, AllOffWritesTheWholeWordAndShowsIdleLamps) {
    card.m_Para.m_iAlarmLightPort_Red = 1;
    card.m_Para.m_iAlarmLightPort_Green = 2;
    card.m_Para.m_iAlarmLightPort_Yellow = 3;
    // Two outputs are switched on first so that the all-off word has something to clear.
    card.SetOutputOn(1, 9);
    card.SetOutputOn(1, 1);
    sim.ClearJournal();
    EXPECT_EQ(card.AllOutputsOff(1), 1);
    const std::vector<long> words = GeneralOutputWords();
    ASSERT_FALSE(words.empty());
    // The first write must already be the full 0xFFFF; the lamp is switched by a later one.
    EXPECT_EQ(words.front(), 0xFFFF);
    // Then the idle lamp: yellow on.
    EXPECT_EQ(sim.OutputWord(), 0xFFFB);
    sim.ScriptResult(GtsCall::SetDo, 1, -1);
    EXPECT_EQ(card.AllOutputsOff(1), 0);
}

TEST_F(CardIo, StatusLampsOnGeneralOrExtendedOutputs) {
    card.m_Para.m_iAlarmLightPort_Red = 5;
    card.m_Para.m_iAlarmLightPort_Green = 6;
    card.m_Para.m_iAlarmLightPort_Yellow = 7;
    struct Case {
        int state;
        long word;  // lamps 5, 6, 7 on general outputs
    };
    // One lamp is on per state: 0xFFBF is output 7 (yellow), 0xFFDF output 6 (green) and 0xFFEF
    // output 5 (red).
    const Case cases[] = {{0, 0xFFBF}, {1, 0xFFDF}, {2, 0xFFDF}, {3, 0xFFEF}};
    for (const Case& c : cases) {
        card.SetStatusLamps(c.state);
        EXPECT_EQ(sim.OutputWord(), c.word) << c.state;
    }
    sim.ClearJournal();
    // An unknown state leaves the lamps as they are and writes nothing.
    card.SetStatusLamps(7);
    EXPECT_TRUE(Calls(GtsCall::SetDo).empty());

    // With the tape head on another machine than type 4, the lamps are extended outputs.
    card.m_Para.m_bTapeFun = 1;
    card.m_Para.m_iMachineType = 2;
    GT_OpenExtMdl("gts.dll");
    card.SetStatusLamps(3);
    // The state of an extended output is 1 when it is on, unlike the bits of the general word.
    EXPECT_EQ(card.GetExtOutputState(5), 1);
    EXPECT_EQ(card.GetExtOutputState(6), 0);
    card.SetStatusLamps(0);
    EXPECT_EQ(card.GetExtOutputState(7), 1);
    // Changing the state also switches the lamp of the former state off.
    EXPECT_EQ(card.GetExtOutputState(5), 0);
}

TEST_F(CardIo, InputReadRetriesOnceThenReports) {
    sim.SetInput(InputBank::General, 3, true);
    // One failure is scripted, so the second try succeeds and no box appears.
    sim.ScriptResult(GtsCall::GetDi, 1, 9);
    EXPECT_TRUE(card.ReadInput(1, 3));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(card.ReadInput(1, 4));

    // Two failures use up both tries: the read answers false and one box shows the code.
    sim.ScriptResult(GtsCall::GetDi, 2, 9);
    EXPECT_FALSE(card.ReadInput(1, 3));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "\a\nError Code = 9 ");

    // Input 3 is active, and as inputs are active low its bit 2 reads 0.
    EXPECT_EQ(card.ReadInputWord(1), 0xFFFB);
    // The word read has no second try; a single failure gives 0.
    sim.ScriptResult(GtsCall::GetDi, 1, 9);
    EXPECT_EQ(card.ReadInputWord(1), 0);
}

TEST_F(CardIo, HomeSwitchSubstitutesReadTheirGeneralInput) {
    struct Case {
        const char* name;
        int machineType, gear, xHome, printer, tape, port4Cutter3, tarn, tarnT, lomu;
        int profile;   // asked
        int expected;  // the general input that stands in
    };
    // Axis 8 on profile 8 (machine type 2) and axis 6 on profile 6.
    const Case cases[] = {
        {"gantry second switch", 2, 1, 11, 0, 0, 0, 0, 0, 0, 9, 11},
        {"printer", 2, 0, 0, 1, 0, 0, 0, 0, 0, 8, 12},
        {"tape head", 4, 0, 0, 0, 1, 0, 0, 0, 0, 8, 13},
        {"third cutter", 2, 1, 0, 0, 0, 1, 0, 0, 0, 8, 14},
        {"second head", 4, 0, 0, 0, 0, 0, 1, 1, 0, 6, 12},
    };
    for (const Case& c : cases) {
        // A new object per case keeps the flags of one machine from deciding the next case.
        CNewMotionCard fresh;
        MachineParameters& p = fresh.m_Para;
        p.m_iMachineType = c.machineType;
        p.m_bIsGearMachine = c.gear;
        p.m_combox_XHome_Port = c.xHome;
        p.m_bUsePrinterFun = c.printer;
        p.m_bTapeFun = c.tape;
        p.m_iPort4Cutter3 = c.port4Cutter3;
        p.m_bisS3 = c.tarn;
        p.m_bisS3_T = c.tarnT;
        p.m_bM83050 = c.lomu;
        // The three ports differ, so the input that reacts shows which parameter was used.
        p.m_iA3HomePort = 12;
        p.m_iA4HomePort = 13;
        p.m_iGearMachineA3HomePort = 14;
        // Comes after the parameters, from which the profiles are assigned.
        fresh.BuildProfileMap();
        // Machine type 4 maps no profile of its own to axis 8; the homing asks with the one it drives.
        if (c.machineType == 4 && c.tape)
            fresh.m_nAxisProfile[8] = 8;
        sim.SetInput(InputBank::General, c.expected, true);
        EXPECT_EQ(fresh.IsHomeSwitch(1, c.profile), 0) << c.name;  // active low
        // The last read must have gone to the general bank, not to the card's home inputs.
        EXPECT_EQ(Calls(GtsCall::GetDi).back()[0], kGtsDiGeneral) << c.name;
        sim.SetInput(InputBank::General, c.expected, false);
        EXPECT_EQ(fresh.IsHomeSwitch(1, c.profile), 1) << c.name;
    }
    // Without a substitute the card's home input of the profile is read.
    card.m_Para.m_iMachineType = 2;
    card.BuildProfileMap();
    // The switch is active from -10 to 10 pulses: position 0 answers 0 and position 100 answers 1.
    sim.SetHomeSwitch(3, -10, 10);
    sim.SetPhysicalPosition(3, 0);
    EXPECT_EQ(card.IsHomeSwitch(1, 3), 0);
    EXPECT_EQ(Calls(GtsCall::GetDi).back()[0], kGtsDiHome);
    sim.SetPhysicalPosition(3, 100);
    EXPECT_EQ(card.IsHomeSwitch(1, 3), 1);
}

TEST_F(CardIo, LimitReadsClearTheProfileStatus) {
    sim.ForceLimit(2, ruviri::gts::LimitSide::Negative, true);
    EXPECT_TRUE(card.IsLimitSwitch(1, 2, true));
    EXPECT_FALSE(card.IsLimitSwitch(1, 2, false));
    const auto clears = Calls(GtsCall::ClrSts);
    // One clear per read, for the profile asked about.
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0][0], 2.0);
    // Profiles above 4 only with the router card.
    sim.ForceLimit(6, ruviri::gts::LimitSide::Positive, true);
    // The limit is forced on, but profile 6 is not looked at until the router flag is set.
    EXPECT_FALSE(card.IsLimitSwitch(1, 6, false));
    card.m_Para.m_bNewCard4Router = 1;
    EXPECT_TRUE(card.IsLimitSwitch(1, 6, false));
}

TEST_F(CardIo, AlarmReadsOfAxes3To8FollowTheRouterCard) {
    for (short profile = 1; profile <= 8; ++profile)
        sim.SetServoAlarm(profile, true);
    for (int axis = 1; axis <= 8; ++axis) {
        card.m_Para.m_bNewCard4Router = 0;
        EXPECT_TRUE(card.IsAxisAlarm(1, axis)) << axis;
        card.m_Para.m_bNewCard4Router = 1;
        // With the router card only axes 1 and 2 still report their alarm, although all eight are
        // raised.
        EXPECT_EQ(card.IsAxisAlarm(1, axis), axis <= 2) << axis;
    }
    card.m_Para.m_bNewCard4Router = 0;
    card.m_Para.m_iMachineType = 2;
    card.BuildProfileMap();
    sim.SetServoAlarm(4, false);
    EXPECT_FALSE(card.IsAxisAlarmByProfile(1, 4));
    EXPECT_TRUE(card.IsAxisAlarmByProfile(1, 5));
    // The array counts from 0, so entry 4 belongs to axis 5.
    card.m_bAxisHomed[4] = 1;
    EXPECT_EQ(card.IsAxisHomed(5), 1);
    EXPECT_EQ(card.IsAxisHomed(15), 0);
}

TEST_F(CardIo, ExtendedModuleBits) {
    ASSERT_EQ(GT_OpenExtMdl("gts.dll"), 0);
    for (int bit = 1; bit <= 16; ++bit) {
        EXPECT_EQ(card.SetExtOutputOn(bit), 1) << bit;
        EXPECT_EQ(card.GetExtOutputState(bit), 1) << bit;
        // The call carries the module, the bit counted from 0 and the level, where 0 switches on.
        // Bit 1 on module 0 is therefore 0, 0, 0.
        EXPECT_EQ(Calls(GtsCall::SetExtIoBit).back(), (std::vector<double>{0, double(bit - 1), 0})) << bit;
        EXPECT_EQ(card.SetExtOutputOff(bit), 1) << bit;
        EXPECT_EQ(card.GetExtOutputState(bit), 0) << bit;
    }
    sim.ClearJournal();
    for (int bit : {0, 17, -1}) {
        EXPECT_EQ(card.SetExtOutputOn(bit), 0) << bit;
        EXPECT_EQ(card.SetModuleOutputOn(1, bit), 0) << bit;
        // A bit outside 1 to 16 reads as on, as a general port outside its range does.
        EXPECT_EQ(card.GetModuleOutputState(1, bit), 1) << bit;
        // Starts at a value no input can have, so the 0 written on refusal is visible.
        int value = 5;
        EXPECT_FALSE(card.ReadExtInput(0, bit, &value)) << bit;
        EXPECT_EQ(value, 0);
    }
    // Here the bit is valid and the module number is what gets refused.
    EXPECT_EQ(card.SetModuleOutputOn(4, 1), 0);
    EXPECT_TRUE(Calls(GtsCall::SetExtIoBit).empty());

    // Modules keep their states apart.
    EXPECT_EQ(card.SetModuleOutputOn(2, 5), 1);
    EXPECT_EQ(card.GetModuleOutputState(2, 5), 1);
    EXPECT_EQ(card.GetModuleOutputState(1, 5), 0);
    // The plain extended calls use module 0, so bit 5 of module 2 does not show here.
    EXPECT_EQ(card.GetExtOutputState(5), 0);
    sim.ClearJournal();
    // Already on, so the module gets no call; the off form below does change the state and waits
    // its 100 ms.
    card.ModuleOutputOnWait(2, 5, 100);
    EXPECT_TRUE(Calls(GtsCall::SetExtIoBit).empty());
    const std::int64_t start = sim.Now();
    card.ModuleOutputOffWait(2, 5, 100);
    EXPECT_GE(sim.Now() - start, 100'000);
    EXPECT_EQ(card.GetModuleOutputState(2, 5), 0);

    // A failed call is not remembered.
    sim.ScriptResult(GtsCall::SetExtIoBit, 1, 1);
    EXPECT_EQ(card.SetExtOutputOn(3), 0);
    EXPECT_EQ(card.GetExtOutputState(3), 0);

    sim.SetInput(InputBank::Extended1, 4, true);
    int value = 0;
    EXPECT_TRUE(card.ReadExtInput(1, 4, &value));
    EXPECT_EQ(value, 1);
    // False stands for an input that is off as well as for a refused bit, and value is 0 in both
    // cases.
    EXPECT_FALSE(card.ReadExtInput(1, 5, &value));
    EXPECT_EQ(value, 0);
}

TEST_F(CardIo, CardErrorTexts) {
    // These codes show no box.
    for (int code : {0, 1, 7, -1})
        card.ReportCardError(code);
    EXPECT_TRUE(boxes.empty());
    const std::pair<int, const char*> shown[] = {
        {2, "\a\nRadius or chord is 0 !"},
        {3, "\a\nLength is 0 or overflow !"},
        {4, "\a\nVelocity or acceleration is less then 0 !"},
        {5, "\a\nChord is greater than diameter !"},
        {-3, "\a\nMultiThread Error !"},
        {9, "\a\nError Code = 9 "},
    };
    for (const auto& [code, text] : shown) {
        // Cleared for each code so that the size check counts only the box of this one.
        boxes.clear();
        card.ReportCardError(code);
        ASSERT_EQ(boxes.size(), 1u) << code;
        EXPECT_EQ(boxes[0].text, text) << code;
    }
    EXPECT_EQ(LogCount("error - \a\nError Code = 9 "), 1);
}

// A Modbus TCP server on the loopback that serves one client until it disconnects.
class LoopbackServer {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back. The thread
    // starts last, when the port is known; the socket is listening by then, so a client may
    // connect before accept is reached.
    LoopbackServer() {
        m_context = modbus_new_tcp("127.0.0.1", 0);
        m_mapping = modbus_mapping_new(32, 0, 0, 0);
        m_listen = modbus_tcp_listen(m_context, 1);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            // accept takes a pointer to the socket; a copy leaves m_listen unchanged for the
            // destructor.
            int socket = m_listen;
            if (modbus_tcp_accept(m_context, &socket) == -1)
                return;
            std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            for (;;) {
                // A positive count is a request to answer, 0 one to ignore, and -1 an error or the
                // client's disconnect, which ends the thread.
                const int received = modbus_receive(m_context, query);
                if (received > 0)
                    modbus_reply(m_context, query, received, m_mapping);
                else if (received == -1)
                    break;
            }
        });
    }
    // The join waits until the client has disconnected, so a test must close its connection before
    // the server goes out of scope. The mapping and the context are freed after it because the
    // thread uses both.
    ~LoopbackServer() {
        if (m_thread.joinable())
            m_thread.join();
        modbus_mapping_free(m_mapping);
        modbus_close(m_context);
        modbus_free(m_context);
        if (m_listen >= 0)
            close(m_listen);
    }
    int Port() const { return m_port; }
    // modbus_reply stores a coil before it answers, so a write the client has seen confirmed is
    // already in the table.
    std::uint8_t Coil(int address) const { return m_mapping->tab_bits[address]; }
    void SetCoil(int address, std::uint8_t value) { m_mapping->tab_bits[address] = value; }

private:
    modbus_t* m_context = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(CardIo, ModbusDoesNothingWithoutAConnection) {
    // The flag alone is not enough; the calls also need a context in m_pModbus.
    g_bModbusConnected = 1;
    EXPECT_EQ(card.ModbusWriteBits({1, 0, 1}, 0), 0);
    EXPECT_EQ(card.ModbusSetBit(1, 0), 0);
    EXPECT_EQ(card.ModbusClearBit(1, 0), 0);
    // Reading has a failure value of its own, because 0 and 1 are both valid bits.
    EXPECT_EQ(card.ModbusReadBit(1), CNewMotionCard::kModbusReadFailed);
    // A context without the connected flag is not used either.
    card.m_pModbus = modbus_new_tcp("127.0.0.1", 1);
    g_bModbusConnected = 0;
    EXPECT_EQ(card.ModbusWriteBits({1, 0, 1}, 0), 0);
    EXPECT_EQ(card.ModbusSetBit(1, 0), 0);
    EXPECT_EQ(card.ModbusClearBit(1, 0), 0);
    EXPECT_EQ(card.ModbusReadBit(1), CNewMotionCard::kModbusReadFailed);
}

TEST_F(CardIo, ModbusWritesTheCoilsOfTheDevice) {
    LoopbackServer server;
    card.m_pModbus = modbus_new_tcp("127.0.0.1", server.Port());
    ASSERT_EQ(modbus_connect(card.m_pModbus), 0);
    g_bModbusConnected = 1;
    EXPECT_EQ(card.ModbusWriteBits({1, 0, 1, 1}, 0), 1);
    // Bits count from 1 and coils from 0, so bit 6 is coil 5.
    EXPECT_EQ(card.ModbusSetBit(6, 0), 1);
    EXPECT_EQ(card.ModbusSetBit(8, 0), 1);
    EXPECT_EQ(card.ModbusClearBit(8, 0), 1);
    EXPECT_EQ(card.ModbusReadBit(6), 1);
    EXPECT_EQ(card.ModbusReadBit(2), 0);
    EXPECT_EQ(card.ModbusReadBit(3), 1);
    // Coils 0 to 3 come from the block write and coil 5 from bit 6; coil 7 was set and cleared
    // again.
    const std::uint8_t expected[8] = {1, 0, 1, 1, 0, 1, 0, 0};
    for (int address = 0; address < 8; ++address)
        EXPECT_EQ(server.Coil(address), expected[address]) << address;
    // The card object closes and frees its context; the server then ends.
    modbus_close(card.m_pModbus);
    g_bModbusConnected = 0;
}

// A device over a socket pair that answers the first request with garbage followed by more bytes
// than any answer holds, and every later one rightly: coil n reads n % 2.
class GarblingPeer {
public:
    GarblingPeer() {
        socketpair(AF_UNIX, SOCK_STREAM, 0, m_sockets);
        m_thread = std::thread([this] { Serve(); });
    }
    ~GarblingPeer() {
        // Shutting the socket down ends a read the thread is blocked in; without it the join could
        // wait forever.
        shutdown(m_sockets[1], SHUT_RDWR);
        m_thread.join();
        // Only the peer's own end is closed here; the other belongs to the Modbus context it was
        // given to.
        close(m_sockets[1]);
    }
    int ClientSocket() const { return m_sockets[0]; }

private:
    // A stream socket may deliver a request in pieces, so it reads on until count bytes are there.
    // End of stream and errors both answer false and end the service.
    bool ReadExactly(std::uint8_t* bytes, std::size_t count) {
        for (std::size_t got = 0; got < count;) {
            const ssize_t n = read(m_sockets[1], bytes + got, count - got);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    void Serve() {
        for (int request = 0;; ++request) {
            std::uint8_t header[7];
            if (!ReadExactly(header, sizeof header))
                return;
            // The length field in bytes 4 and 5 also counts the unit byte, which the header has
            // already taken. A coil read has length 6, which leaves 5 bytes.
            std::vector<std::uint8_t> pdu(static_cast<std::size_t>((header[4] << 8 | header[5]) - 1));
            if (!ReadExactly(pdu.data(), pdu.size()))
                return;
            std::vector<std::uint8_t> answer;
            if (request == 0) {
                // One input asked, five bytes of them answered, and junk after: a garbled,
                // over-long reply.
                answer = {header[0], header[1], 0, 0, 0, 4, header[6], 0x01, 0x05, 0x7F};
                for (int i = 0; i < 40; ++i)
                    answer.push_back(static_cast<std::uint8_t>(0xA5 ^ i));
            } else if (pdu[0] == 0x01) {
                const int address = pdu[1] << 8 | pdu[2];
                // The transaction number is copied from the request so that the client can match
                // the answer. Length 4 covers the unit, the function, the byte count and one data
                // byte.
                answer = {header[0], header[1], 0,    0,    0,
                          4,         header[6], 0x01, 0x01, static_cast<std::uint8_t>(address % 2)};
            } else {
                // A single-coil write is confirmed by sending the request back unchanged.
                answer.assign(header, header + 7);
                answer.insert(answer.end(), pdu.begin(), pdu.end());
            }
            if (write(m_sockets[1], answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
                return;
        }
    }

    int m_sockets[2] = {-1, -1};
    std::thread m_thread;
};

TEST_F(CardIo, AGarbledModbusAnswerFailsOnlyItsOwnRequest) {
    GarblingPeer peer;
    // Never connected: the context supplies the TCP framing, and its socket is replaced by one end
    // of the pair.
    modbus_t* context = modbus_new_tcp("127.0.0.1", MODBUS_TCP_DEFAULT_PORT);
    modbus_set_socket(context, peer.ClientSocket());
    // Seconds, then microseconds: 100 ms, so a missing answer does not hold the test up for long.
    modbus_set_response_timeout(context, 0, 100000);
    card.m_pModbus = context;
    g_bModbusConnected = 1;
    EXPECT_EQ(card.ModbusReadBit(1), CNewMotionCard::kModbusReadFailed) << "the garbled answer";
    // Bit n asks for coil n - 1, so bits 2 to 6 read 1, 0, 1, 0, 1. Junk left over from the first
    // answer would be taken for the second one and break this pattern.
    for (int bit = 2; bit <= 6; ++bit)
        EXPECT_EQ(card.ModbusReadBit(bit), (bit - 1) % 2) << "input " << bit;
    EXPECT_EQ(card.ModbusSetBit(3, 0), 1);
    EXPECT_EQ(card.ModbusReadBit(4), 1);
    // The context is taken back before it is freed here, since the card object would otherwise
    // free it a second time.
    card.m_pModbus = nullptr;
    g_bModbusConnected = 0;
    // Closes the client's end of the pair as well; the peer is destroyed afterwards.
    modbus_close(context);
    modbus_free(context);
}

}  // namespace
