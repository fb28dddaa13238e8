// The I/O settings and monitor dialog, the panel input, robot-arm and Modbus port dialogs: their
// port choices against the machine record, the monitor's lamps on the simulated card, the test
// switches on the card and on Modbus servers started here (TCP on the loopback, RTU on a socat
// pair), and Modbus servers that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <termios.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <atomic>
#include <thread>

#include "app/AppProfile.h"
#include "base/LangFormat.h"
#include "controls/ButtonST.h"
#include "machine/card/RunFlags.h"
#include "serial/core/iUart.h"
#include "dialogs/serial/DlgIOSetting.h"
#include "dialogs/serial/DlgInputIoSetting.h"
#include "dialogs/serial/DlgModbusIO.h"
#include "dialogs/serial/DlgRobotArmIO.h"
#include "tests/machine/CardMotionSupport.h"
#include "tests/serial/core/SocatPair.h"
#include "tests/dialogs/serial/PanelTestSupport.h"
#include "tests/support/CraftedLangText.h"

namespace {

using card_test::Text;
using link_test::WaitFor;
using namespace std::chrono_literals;

// Drives the dialogs without user input: a test sets fields of the card's machine record, calls
// OnInitDialog, finds widgets by their numeric id and clicks them, then reads the record, the
// simulator or a server's coils. The record in card.m_Para is shared between test and dialog, so
// values must be set before OnInitDialog loads them. The fixture gives every test a fresh language
// table and no parameter file. A derived fixture adds the Modbus cases, where a server thread
// answers the dialog's blocking writes and the message boxes shown are counted.
class IoDialogs : public card_test::MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // Captions are compared by text number through T(), so the table is filled anew before
        // each test. This also undoes a text that an earlier test replaced.
        g_LangTable.SetTexts(card_test::NumberedTexts(9500));
        std::filesystem::create_directories(ruviri::test::ProgramFolder() / "KRVParameters");
        // A file left by an earlier test would make ParameterFileExists() true before this test
        // wrote anything. Removing a file that does not exist is no error here.
        std::filesystem::remove(card.GetParameterFilePath().GetString());
    }
    void TearDown() override {
        // Runs even when a test ended early at a failed ASSERT, so a Modbus context set by the
        // test is gone from the card before the base fixture takes it down.
        card.SetModbusContext(nullptr);
        MotionFixture::TearDown();
    }
    // Widgets carry their control id as object name, in decimal. The result is null when the
    // window has no child of type T with that id, and Selected and Select use it unchecked. Ids
    // are unique only within a window: 1489 is a lamp in the I/O settings and the on/off button in
    // the Modbus dialog.
    template <class T>
    static T* Item(QWidget& window, int id) {
        return window.findChild<T*>(QString::number(id));
    }
    static int Selected(QWidget& window, int id) { return Item<QComboBox>(window, id)->currentIndex(); }
    static void Select(QWidget& window, int id, int index) {
        Item<QComboBox>(window, id)->setCurrentIndex(index);
    }
    // Tries label, then button, then group box, as each keeps its caption behind a different call.
    // An id that is none of the three ends in a null dereference, so pass ids of existing
    // captioned controls.
    static QString Caption(QWidget& window, int id) {
        if (auto* label = Item<QLabel>(window, id))
            return label->text();
        if (auto* button = Item<QAbstractButton>(window, id))
            return button->text();
        return Item<QGroupBox>(window, id)->title();
    }
    static QString T(int n) { return QString::fromStdString(Text(n)); }
    bool ParameterFileExists() { return std::filesystem::exists(card.GetParameterFilePath().GetString()); }
};

// Pairs a combo id with a pointer to the record's member, so that one loop can fill, compare and
// change every port through p.*field.
struct PortKey {
    int combo;
    int MachineParameters::*field;
};
// Row order decides which value a port gets in the test below, but the loops there all walk the
// table the same way, so a row may be added anywhere.
const PortKey kIoPorts[] = {
    {1576, &MachineParameters::m_i5VoltPort},
    {1578, &MachineParameters::m_iVCutPort},
    {1577, &MachineParameters::m_iJialiaoPort},
    {1579, &MachineParameters::m_iSpindlePort},
    {1580, &MachineParameters::m_iFanPort},
    {1581, &MachineParameters::m_iBackCylinderPort},
    {1582, &MachineParameters::m_iFanchuiCylinderPort},
    {1601, &MachineParameters::m_iPunchUpPort},
    {1602, &MachineParameters::m_iPunchDownPort},
    {1604, &MachineParameters::m_iPunchOnOffPort},
    {1605, &MachineParameters::m_iPenPort},
    {1609, &MachineParameters::m_portHoleX},
    {1606, &MachineParameters::m_iswitchPort},
    {1603, &MachineParameters::m_iSpindelReversePort},
    {1588, &MachineParameters::m_iAlarmLightPort_Red},
    {1589, &MachineParameters::m_iAlarmLightPort_Green},
    {1590, &MachineParameters::m_iAlarmLightPort_Yellow},
    {1598, &MachineParameters::m_iPOTPort},
    {1583, &MachineParameters::m_iCollisionAvoidancePort},
    {1584, &MachineParameters::m_iStopPort},
    {1585, &MachineParameters::m_iDuidaoPort},
    {1586, &MachineParameters::m_iHeightPort},
    {1587, &MachineParameters::m_iPowerPort},
    {1599, &MachineParameters::m_iPOTDetectPort},
    {1600, &MachineParameters::m_iPreissureDetectPort},
    {1607, &MachineParameters::m_iA3HomePort},
    {1608, &MachineParameters::m_iSpindleAlarmPort},
};

TEST_F(IoDialogs, EveryPortComboLoadsAndStoresItsKey) {
    MachineParameters& p = card.m_Para;
    p.m_bUseDualBump = 1;  // the back cylinder combo can be changed
    // The running value modulo 17 covers the indices 0 to 16: the first row gets 1, the 16th gets
    // 16, the 17th gets 0 and the 18th gets 1 again. Neighbouring rows therefore differ, and two
    // swapped combos show up.
    int value = 1;
    for (const PortKey& port : kIoPorts)
        p.*port.field = value++ % 17;
    p.m_iFanDelayTime = 2500;
    CDlgIOSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    value = 1;
    for (const PortKey& port : kIoPorts)
        EXPECT_EQ(Selected(dialog, port.combo), value++ % 17) << port.combo;
    EXPECT_EQ(Item<QLineEdit>(dialog, 1383)->text(), "2500");
    // This combo is hidden, yet it loads above and stores below like the others.
    EXPECT_FALSE(Item<QComboBox>(dialog, 1603)->isVisibleTo(&dialog));

    // Mirrors the index within 0 to 16: 1 becomes 15 and 0 becomes 16.
    for (const PortKey& port : kIoPorts)
        Select(dialog, port.combo, 16 - Selected(dialog, port.combo));
    Item<QLineEdit>(dialog, 1383)->setText("40");
    // Cancel stores nothing.
    Item<QPushButton>(dialog, 2)->click();
    value = 1;
    for (const PortKey& port : kIoPorts)
        EXPECT_EQ(p.*port.field, value++ % 17) << port.combo;
    // OK stores them all, and writes no file.
    Item<QPushButton>(dialog, 1)->click();
    // The modulo binds before the minus, so for the 18th row this expects 16 - (18 % 17) = 15. The
    // clicks work on a dialog that is not shown, and Cancel leaves its widgets as they were, which
    // is why OK can still store the mirrored choices.
    value = 1;
    for (const PortKey& port : kIoPorts)
        EXPECT_EQ(p.*port.field, 16 - value++ % 17) << port.combo;
    EXPECT_EQ(p.m_iFanDelayTime, 40);
    EXPECT_FALSE(ParameterFileExists());
    // 1561 stores and writes the file.
    Select(dialog, 1576, 9);
    Item<QPushButton>(dialog, 1561)->click();
    EXPECT_EQ(p.m_i5VoltPort, 9);
    ASSERT_TRUE(ParameterFileExists());
    // Loading into a separate record proves that the values reached the file and are not just in
    // card.m_Para. The fan delay of 40 was stored by the earlier OK and must be written along with
    // the new port.
    MachineParameters fresh;
    fresh.Load(card.GetParameterFilePath());
    EXPECT_EQ(fresh.m_i5VoltPort, 9);
    EXPECT_EQ(fresh.m_iFanDelayTime, 40);
}

TEST_F(IoDialogs, TheVacuumLayoutDecidesWhatCanBeChanged) {
    // The rows show an order of precedence. Multi-area locks both groups whatever the other flags
    // say. Otherwise dual bump frees the back cylinder and locks the zones even with air division
    // on (0, 1, 1). Air division frees the zones only when it stands alone (0, 0, 1), and with no
    // flag set the back cylinder is free.
    struct Case {
        int multiArea, dualBump, airDivision;
        bool backEnabled, zonesEnabled;
    } cases[] = {
        {1, 0, 0, false, false}, {1, 1, 1, false, false}, {0, 1, 0, true, false},
        {0, 1, 1, true, false},  {0, 0, 1, false, true},  {0, 0, 0, true, false},
    };
    MachineParameters& p = card.m_Para;
    p.m_iBackCylinderPort = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.multiArea << c.dualBump << c.airDivision);
        p.m_bMultiArea_router = c.multiArea;
        p.m_bUseDualBump = c.dualBump;
        p.m_bIsAirAreaDivisionMode = c.airDivision;
        // Built anew for each case, because the flags have to be in the record when OnInitDialog
        // reads them.
        CDlgIOSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        EXPECT_EQ(Item<QComboBox>(dialog, 1581)->isEnabled(), c.backEnabled);
        for (int id = 1592; id <= 1597; ++id)
            EXPECT_EQ(Item<QComboBox>(dialog, id)->isEnabled(), c.zonesEnabled) << id;
        // Stored back unchanged by OK.
        dialog.OnOK();
        // Holds for the cases with a disabled combo too: a locked control must still have loaded
        // its port, or OK would overwrite the 7.
        EXPECT_EQ(p.m_iBackCylinderPort, 7);
    }
}

TEST_F(IoDialogs, FourZonesLoadAndStoreFourCombos) {
    MachineParameters& p = card.m_Para;
    p.m_bIsAirAreaDivisionMode = 1;
    // The array's length is the number of zones. Emptying it first makes that exactly four,
    // whatever the record held before.
    p.m_iArea_nPort.RemoveAll();
    for (int port : {3, 4, 5, 6})
        p.m_iArea_nPort.Add(port);
    CDlgIOSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    EXPECT_EQ(Selected(dialog, 1592), 3);
    EXPECT_EQ(Selected(dialog, 1595), 6);
    // The last two combos have no zone behind them and show index 0.
    EXPECT_EQ(Selected(dialog, 1596), 0);
    EXPECT_EQ(Selected(dialog, 1597), 0);
    // Gives combo 1592 index 12, 1593 index 13 and so on. All six are changed, so that the size
    // check below can tell whether the two surplus combos add entries on OK.
    for (int id = 1592; id <= 1597; ++id)
        Select(dialog, id, id - 1580);
    dialog.OnOK();
    ASSERT_EQ(p.m_iArea_nPort.GetSize(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.m_iArea_nPort[i], 12 + i);
}

TEST_F(IoDialogs, CaptionsFollowTheMachineType) {
    // The same labels take different texts by machine type, and for type 4 also by the S3_T flag.
    // The first two rows differ in that flag alone: 1885 shows text 1370 with it and 1140 without,
    // while 1900 stays at 1127.
    struct Case {
        int type;
        int s3t;
        std::vector<std::pair<int, QString>> captions;
        bool holeShown;
    } cases[] = {
        {4, 1, {{1885, T(1370)}, {1886, T(1371)}, {1888, T(1372)}, {1889, T(1373)}, {1900, T(1127)}}, true},
        {4, 0, {{1885, T(1140)}, {1886, T(1141)}, {1888, T(1327)}, {1889, T(1128)}, {1900, T(1127)}}, true},
        {2,
         1,
         {{1885, T(975)}, {1886, T(976)}, {1888, T(1127)}, {1889, T(1128)}, {1900, T(1366) + "2"}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.s3t);
        card.m_Para.m_iMachineType = c.type;
        card.m_Para.m_bisS3_T = c.s3t;
        CDlgIOSetting dialog(nullptr, &card);
        dialog.OnInitDialog();
        for (const auto& [id, text] : c.captions)
            EXPECT_EQ(Caption(dialog, id), text) << id;
        EXPECT_EQ(Item<QComboBox>(dialog, 1609)->isVisibleTo(&dialog), c.holeShown);
        // These captions do not depend on the machine type, so they are checked again in every
        // case.
        EXPECT_EQ(Caption(dialog, 1860), T(329));
        EXPECT_EQ(Caption(dialog, 1576 - 1576 + 1862), T(331));
        EXPECT_EQ(Caption(dialog, 1626), T(363));
        EXPECT_EQ(Caption(dialog, 1), T(362));
    }
}

TEST_F(IoDialogs, LampsFollowTheCardWithinOneRefresh) {
    CDlgIOSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    dialog.show();
    // Two separate tests on the background colour, as a lamp that has neither colour must count as
    // neither red nor grey.
    auto red = [&](int id) {
        return dialog.Lamp(id)->GetColor(CButtonST::BTNST_COLOR_BK_OUT) == CDlgIOSetting::kLampOn;
    };
    auto grey = [&](int id) {
        return dialog.Lamp(id)->GetColor(CButtonST::BTNST_COLOR_BK_OUT) == CDlgIOSetting::kLampOff;
    };
    // Waits for a known starting point, so that a lamp found red later was turned red by the
    // signals set below.
    ASSERT_TRUE(WaitFor([&] { return grey(1491) && grey(1506); }, 2s));
    const std::vector<int> before = {red(1529), red(1530)};
    // All four signals are set before the next wait. The checks after it do not wait again, so
    // they rely on the refresh that reddens 1491 also updating the other lamps.
    sim.SetInput(ruviri::gts::InputBank::General, 3, true);
    sim.ForceLimit(card.m_nAxisProfile[2], ruviri::gts::LimitSide::Positive, true);
    sim.ForceLimit(card.m_nAxisProfile[1], ruviri::gts::LimitSide::Negative, true);
    sim.SetServoAlarm(card.m_nAxisProfile[3], true);
    // The timer refreshes within 100 ms; the wait allows a loaded machine.
    ASSERT_TRUE(WaitFor([&] { return red(1491); }, 2s));
    EXPECT_TRUE(red(1506));  // positive limit of axis 2
    EXPECT_TRUE(red(1513));  // negative limit of axis 1
    EXPECT_TRUE(red(1523));  // alarm of axis 3
    // The lamps next to the lit ones stay grey: input 3 lights 1491 and not 1489, and the limit of
    // axis 2 lights 1506 and not 1505.
    EXPECT_TRUE(grey(1489));
    EXPECT_TRUE(grey(1505));
    // The home lamp is red exactly while the card's home reading is 0.
    for (int axis = 1; axis <= 8; ++axis)
        EXPECT_EQ(red(1528 + axis), card.IsHomeSwitch(1, card.m_nAxisProfile[axis]) == 0) << axis;
    // The switch range is wide enough to hold the axis wherever it stands. The test then waits for
    // a change from the colour noted at the start instead of a fixed colour.
    sim.SetHomeSwitch(card.m_nAxisProfile[1], -1e9, 1e9);
    ASSERT_TRUE(WaitFor([&] { return red(1529) != static_cast<bool>(before[0]); }, 2s));
    panel_test::SaveScreenshot(dialog, "io-setting-lamps");
    sim.SetInput(ruviri::gts::InputBank::General, 3, false);
    ASSERT_TRUE(WaitFor([&] { return grey(1491); }, 2s));
}

TEST_F(IoDialogs, TheTestToggleSwitchesTheCardOrTheExtendedModule) {
    CDlgIOSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    QPushButton* toggle = Item<QPushButton>(dialog, 1626);
    // The index chosen in 1591 is the output number, so 5 switches output 5.
    Select(dialog, 1591, 5);
    toggle->click();
    EXPECT_TRUE(card.IsOutputOn(1, 5));
    EXPECT_EQ(toggle->text(), T(364));
    toggle->click();
    EXPECT_FALSE(card.IsOutputOn(1, 5));
    EXPECT_EQ(toggle->text(), T(363));

    GT_OpenExtMdl("gts.dll");
    Item<QCheckBox>(dialog, 1183)->setChecked(true);
    // Taken just before the click, so that the 10'000 counts simulator time spent in the press
    // itself and not in opening the module.
    const std::int64_t start = sim.Now();
    toggle->click();
    EXPECT_NE(card.GetExtOutputState(5), 0);
    // The check box redirects the switching instead of doubling it: output 5 of the card stays off
    // while output 5 of the module is on.
    EXPECT_FALSE(card.IsOutputOn(1, 5));
    EXPECT_GE(sim.Now() - start, 10'000);
    toggle->click();
    EXPECT_EQ(card.GetExtOutputState(5), 0);

    // "none" switches nothing; the caption toggles all the same.
    Item<QCheckBox>(dialog, 1183)->setChecked(false);
    Select(dialog, 1591, 0);
    // Comparing the whole output word catches any output that gets switched, not just one expected
    // number.
    const long word = sim.OutputWord();
    toggle->click();
    EXPECT_EQ(sim.OutputWord(), word);
    EXPECT_EQ(toggle->text(), T(364));
}

// An output the card refuses: the window says so, and neither the output nor the toggle's caption
// changes, so that the next press switches it on again.
TEST_F(IoDialogs, AnOutputTheCardRefusesIsNotShownAsSwitched) {
    CDlgIOSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    QPushButton* toggle = Item<QPushButton>(dialog, 1626);
    auto status = [&] { return dialog.findChild<QLabel*>("status")->text().toStdString(); };
    Select(dialog, 1591, 5);
    const QString caption = toggle->text();
    // The scripted refusal is used up by the first press. The second press goes through with no
    // reset in between.
    sim.ScriptResult(ruviri::gts::GtsCall::SetDo, 1, 7);
    toggle->click();
    EXPECT_FALSE(card.IsOutputOn(1, 5));
    EXPECT_EQ(toggle->text(), caption);
    EXPECT_EQ(status(), ruviri::FormatLangText(9728, 5).GetString());
    toggle->click();
    EXPECT_TRUE(card.IsOutputOn(1, 5));
    EXPECT_EQ(toggle->text(), T(364));
    EXPECT_EQ(status(), ruviri::FormatLangText(9726, 5).GetString());
    // Guards the two status checks above: if both messages read the same, they could not tell a
    // refusal from a success.
    EXPECT_NE(ruviri::FormatLangText(9726, 5), ruviri::FormatLangText(9728, 5));
}

TEST_F(IoDialogs, ArrowKeysAreSwallowed) {
    CDlgIOSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    QComboBox* combo = Item<QComboBox>(dialog, 1576);
    // Index 3 has entries before it, and a plain QComboBox would move its selection on Up and
    // Down.
    combo->setCurrentIndex(3);
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers at once and passes through event filters, so the combo needs neither
        // focus nor a visible window.
        QCoreApplication::sendEvent(combo, &press);
    }
    EXPECT_EQ(combo->currentIndex(), 3);
}

TEST_F(IoDialogs, PanelInputsInAndOut) {
    // Ids 1584 and 1585 also occur in the I/O settings window, where they belong to other fields.
    // The lookup stays within the given dialog, so the two do not clash.
    const std::vector<std::pair<int, int MachineParameters::*>> ports = {
        {1614, &MachineParameters::m_combox_StartB_port},
        {1584, &MachineParameters::m_combox_PauseB_port},
        {1615, &MachineParameters::m_combox_StopB_port},
        {1616, &MachineParameters::m_combox_ResetB_port},
        {1585, &MachineParameters::m_combox_SmallTableUpB_port},
        {1617, &MachineParameters::m_combox_SmallTableDownB_port},
        {1618, &MachineParameters::m_combox_SmallTableHomeB_port}};
    int value = 2;
    // The fields get 2 to 8 in table order. The loop below mirrors each choice, so 2 becomes 14
    // and 7 becomes 9.
    for (const auto& [id, field] : ports)
        card.m_Para.*field = value++;
    CDlgInputIoSetting dialog(nullptr, &card);
    dialog.OnInitDialog();
    value = 2;
    for (const auto& [id, field] : ports) {
        EXPECT_EQ(Selected(dialog, id), value++) << id;
        Select(dialog, id, 16 - Selected(dialog, id));
    }
    EXPECT_EQ(Caption(dialog, 1904), T(1578));
    EXPECT_EQ(Caption(dialog, 1908), T(1584));
    EXPECT_EQ(Caption(dialog, 1), T(753));
    Item<QPushButton>(dialog, 2)->click();
    EXPECT_EQ(card.m_Para.m_combox_StartB_port, 2);
    Item<QPushButton>(dialog, 1)->click();
    value = 2;
    for (const auto& [id, field] : ports)
        EXPECT_EQ(card.m_Para.*field, 16 - value++) << id;
    EXPECT_FALSE(ParameterFileExists());
}

TEST_F(IoDialogs, RobotArmPortsGoBackOnlyWithOk) {
    CDlgRobotArmIO dialog;
    // This dialog takes no card. The caller puts the ports into its two public members before
    // OnInitDialog and reads them back after OK.
    dialog.m_iOutputPort = 4;
    dialog.m_iInputPort = 9;
    dialog.OnInitDialog();
    EXPECT_EQ(Selected(dialog, 1583), 4);
    EXPECT_EQ(Selected(dialog, 1584), 9);
    Select(dialog, 1583, 1);
    Select(dialog, 1584, 16);
    Item<QPushButton>(dialog, 2)->click();
    EXPECT_EQ(dialog.m_iOutputPort, 4);
    EXPECT_EQ(dialog.m_iInputPort, 9);
    Item<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(dialog.m_iOutputPort, 1);
    EXPECT_EQ(dialog.m_iInputPort, 16);
}

// A Modbus server answering from its own thread until stopped; the mode makes it fail.
class ModbusServer {
public:
    // Answer carries out the request and replies. Silent reads it and does nothing, which leaves
    // the client to its time-out. Garbage sends bytes that are no reply to the request. Only
    // Answer touches the coils.
    enum class Mode { Answer, Silent, Garbage };
    // A TCP server on the loopback (port 0: any free one).
    static std::unique_ptr<ModbusServer> Tcp() {
        // The constructor is private, which rules out std::make_unique.
        auto server = std::unique_ptr<ModbusServer>(new ModbusServer);
        // Tries 15020 to 15119 and stops at the first port it can listen on. If none is free,
        // listenSocket stays -1 and context null, so callers check the socket before Start().
        for (int port = 15020; port < 15120 && server->listenSocket < 0; ++port) {
            server->context = modbus_new_tcp("127.0.0.1", port);
            server->listenSocket = modbus_tcp_listen(server->context, 1);
            if (server->listenSocket < 0) {
                // A TCP context is tied to its port number, so each failed try frees its own
                // before the next one is made.
                modbus_free(server->context);
                server->context = nullptr;
            } else {
                server->port = port;
            }
        }
        return server;
    }
    // An RTU server on a pseudo-terminal.
    static std::unique_ptr<ModbusServer> Rtu(const std::string& path) {
        auto server = std::unique_ptr<ModbusServer>(new ModbusServer);
        server->context = modbus_new_rtu(path.c_str(), 9600, 'N', 8, 1);
        // An RTU server needs its own address, as requests on the line name the slave they are
        // meant for.
        modbus_set_slave(server->context, 1);
        if (modbus_connect(server->context) == -1) {
            modbus_free(server->context);
            // Null tells the caller that the port did not open. Start() does not check for it, so
            // the test has to.
            server->context = nullptr;
        }
        return server;
    }
    ~ModbusServer() {
        // The worker uses context and mapping until it ends, so it is joined before either is
        // freed. It looks at the flag after each receive, which takes about 100 ms when idle. A
        // TCP server that was started must have had a client connect, because the accept blocks
        // without looking at the flag.
        stop = true;
        if (worker.joinable())
            worker.join();
        if (context != nullptr) {
            modbus_close(context);
            modbus_free(context);
        }
        // modbus_close ends the client connection; the listening socket is a separate descriptor
        // and needs its own close.
        if (listenSocket >= 0)
            ::close(listenSocket);
        modbus_mapping_free(mapping);
    }
    void Start() {
        worker = std::thread([this] {
            if (listenSocket >= 0 && modbus_tcp_accept(context, &listenSocket) == -1)
                return;
            // Makes modbus_receive give up after 100 ms without a request. Without this limit it
            // would wait on, and the loop would not get to see the stop flag.
            modbus_set_indication_timeout(context, 0, 100000);
            // One buffer serves both transports, so it takes the larger frame: 260 bytes for TCP
            // against 256 for RTU.
            std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH > MODBUS_TCP_MAX_ADU_LENGTH
                                   ? MODBUS_RTU_MAX_ADU_LENGTH
                                   : MODBUS_TCP_MAX_ADU_LENGTH];
            while (!stop) {
                const int length = modbus_receive(context, query);
                // A time-out or broken connection gives -1, and a request to be ignored gives 0.
                // Both just lead to another try, so the thread outlives errors and ends through
                // the stop flag.
                if (length <= 0)
                    continue;
                if (mode == Mode::Answer) {
                    // Updates the mapping first and then sends the answer. Once the client's write
                    // has returned successfully, Coil() therefore shows the new value.
                    modbus_reply(context, query, length, mapping);
                } else if (mode == Mode::Garbage) {
                    const std::uint8_t junk[] = {0x01, 0x05, 0x00, 0x04, 0xAA, 0x55, 0x12, 0x34};
                    [[maybe_unused]] const ssize_t written =
                        ::write(modbus_get_socket(context), junk, sizeof junk);
                }
            }
        });
    }
    // Counts from 0, while the dialog's outputs count from 1: output 3 is coil 2.
    int Coil(int index) const { return mapping->tab_bits[index]; }

    modbus_t* context = nullptr;
    // 32 coils, all off at first, and no inputs or registers.
    modbus_mapping_t* mapping = modbus_mapping_new(32, 0, 0, 0);
    int listenSocket = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    // Atomic because the test changes it while the worker is running.
    std::atomic<Mode> mode{Mode::Answer};
    std::thread worker;

private:
    ModbusServer() = default;
};

class ModbusDialog : public IoDialogs {
protected:
    void SetUp() override {
        IoDialogs::SetUp();
        // Starts the count at zero, so that the tests see only message boxes raised by their own
        // steps.
        boxes.clear();
    }
    // Toggles and checks that a failed write leaves everything as it was, within the time-out.
    void ExpectToggleFails(CDlgModbusIO& dialog) {
        // The caller may have had boxes already, and the check below expects exactly one from this
        // press.
        boxes.clear();
        const int state = dialog.m_iTestState;
        const QString caption = Item<QPushButton>(dialog, 1489)->text();
        const auto start = std::chrono::steady_clock::now();
        Item<QPushButton>(dialog, 1489)->click();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        // Must stop here on a mismatch, since the next line reads boxes[0]. The ASSERT leaves only
        // this helper; the calling test goes on.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, Text(9401));
        EXPECT_EQ(dialog.m_iTestState, state);
        EXPECT_EQ(Item<QPushButton>(dialog, 1489)->text(), caption);
    }
    // Chooses a port that cannot be opened and presses Connect: boxes then holds what the press showed.
    void ConnectToAMissingPort(CDlgModbusIO& dialog) {
        Item<QComboBox>(dialog, 1005)->addItem("/nonexistent/ttyX");
        // The added path is the last entry, hence count - 1.
        Item<QComboBox>(dialog, 1005)->setCurrentIndex(Item<QComboBox>(dialog, 1005)->count() - 1);
        boxes.clear();
        Item<QPushButton>(dialog, 3)->click();
    }
};

TEST_F(ModbusDialog, APortThatVanishedSelectsTheFirstAndSaveWritesIt) {
    link_test::SocatPair pair("modbus-list");
    REQUIRE_SOCAT(pair);
    SetSerialLinkFolder(pair.Folder().string());
    // The stored name is not among the listed ports, so the dialog has to fall back to index 0.
    panel_test::WriteProfile({{"ComName", "/dev/ttyGONE"}});
    CDlgModbusIO dialog(nullptr, &card);
    dialog.OnInitDialog();
    QComboBox* ports = Item<QComboBox>(dialog, 1005);
    ASSERT_GE(ports->count(), 2);
    EXPECT_EQ(ports->currentIndex(), 0);
    EXPECT_EQ(ports->findText(QString::fromUtf8(RefreshPortsEntry().GetString())), -1);
    EXPECT_EQ(ports->count(), static_cast<int>(iUart::ListDevicePorts().size()));
    const int end1 = ports->findText(QString::fromStdString(pair.End1()));
    ASSERT_GE(end1, 0);
    ports->setCurrentIndex(end1);
    Item<QPushButton>(dialog, 1)->click();
    EXPECT_EQ(OpenPanelProfile()->value("Config/ComName").toString(), QString::fromStdString(pair.End1()));
    // A second dialog reads the profile afresh, which shows that the saved name is found again and
    // selected.
    CDlgModbusIO again(nullptr, &card);
    again.OnInitDialog();
    EXPECT_EQ(Item<QComboBox>(again, 1005)->currentText(), QString::fromStdString(pair.End1()));
    SetSerialLinkFolder("");
}

TEST_F(ModbusDialog, OnOffWritesTheCoilOnATcpServer) {
    auto server = ModbusServer::Tcp();
    ASSERT_GE(server->listenSocket, 0);
    server->Start();
    // The test opens this connection itself and hands it to the card, so the toggle is tried
    // without the dialog's Connect button. Connecting also releases the server thread from its
    // accept.
    modbus_t* client = modbus_new_tcp("127.0.0.1", server->port);
    ASSERT_EQ(modbus_connect(client), 0);
    // Half a second for an answer keeps a failing write well inside a test's patience.
    modbus_set_response_timeout(client, 0, 500000);
    card.SetModbusContext(client);
    CDlgModbusIO dialog(nullptr, &card);
    dialog.OnInitDialog();
    Select(dialog, 1591, 3);
    Item<QPushButton>(dialog, 1489)->click();
    EXPECT_EQ(server->Coil(2), 1);
    EXPECT_EQ(dialog.m_iTestState, 1);
    EXPECT_EQ(Item<QPushButton>(dialog, 1489)->text(), T(364));
    Item<QPushButton>(dialog, 1489)->click();
    EXPECT_EQ(server->Coil(2), 0);
    EXPECT_EQ(dialog.m_iTestState, 0);
    EXPECT_EQ(Item<QPushButton>(dialog, 1489)->text(), T(363));
    EXPECT_TRUE(boxes.empty());
    // Without a connection nothing is written and the operator is told.
    card.SetModbusContext(nullptr);
    ExpectToggleFails(dialog);
    EXPECT_EQ(g_bModbusConnected.load(), 0);
}

TEST_F(ModbusDialog, ConnectOpensAnRtuLinkAndFailuresLeaveTheStateAlone) {
    link_test::SocatPair pair("modbus-rtu");
    REQUIRE_SOCAT(pair);
    SetSerialLinkFolder(pair.Folder().string());
    panel_test::WriteProfile({{"ComName", QString::fromStdString(pair.End0())}});
    // The server holds one end of the pair and the dialog opens the other. It is running before
    // Connect is pressed, so the first write finds someone to answer.
    auto server = ModbusServer::Rtu(pair.End1());
    ASSERT_NE(server->context, nullptr);
    server->Start();
    CDlgModbusIO dialog(nullptr, &card);
    dialog.OnInitDialog();
    // Connect uses the selected port, so a wrong selection has to stop the test here.
    ASSERT_EQ(Item<QComboBox>(dialog, 1005)->currentText(), QString::fromStdString(pair.End0()));
    Item<QPushButton>(dialog, 3)->click();
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    ASSERT_NE(card.m_pModbus, nullptr);
    EXPECT_EQ(g_bModbusConnected.load(), 1);
    // Output 8 is coil 7. The state is now on, and the failing presses below try to switch it off.
    Select(dialog, 1591, 8);
    Item<QPushButton>(dialog, 1489)->click();
    EXPECT_EQ(server->Coil(7), 1);
    EXPECT_EQ(dialog.m_iTestState, 1);

    server->mode = ModbusServer::Mode::Silent;
    ExpectToggleFails(dialog);
    server->mode = ModbusServer::Mode::Garbage;
    ExpectToggleFails(dialog);
    // Neither failing mode carried out the request, so the coil keeps the 1 from the successful
    // write.
    EXPECT_EQ(server->Coil(7), 1);
    // The server's thread is joined and its end closed before the pair goes away. The next press
    // then writes to a line with nothing behind it.
    server.reset();
    pair.Kill();
    ExpectToggleFails(dialog);

    // A port that cannot be opened: the message with the library's reason, no context.
    ConnectToAMissingPort(dialog);
    ASSERT_EQ(boxes.size(), 1u);
    // The numbered text holds no "%s" for the reason: the built-in text stands in.
    EXPECT_EQ(boxes[0].text.rfind("Modbus connection failed: ", 0), 0u) << boxes[0].text;
    // The context of the earlier link must be gone as well: after a failed Connect the card holds
    // none.
    EXPECT_EQ(card.m_pModbus, nullptr);
    EXPECT_EQ(g_bModbusConnected.load(), 0);
    SetSerialLinkFolder("");
}

// A language text crafted as a printf format: the failed connection names the library's reason in
// the built-in text.
TEST_F(ModbusDialog, ACraftedConnectFailedTextIsNoFormat) {
    // Replaced before the dialog exists, so whatever it reads from the table is the crafted text.
    ruviri::test::ReplaceLangText(9402, ruviri::test::CraftedLangText());
    CDlgModbusIO dialog(nullptr, &card);
    dialog.OnInitDialog();
    ConnectToAMissingPort(dialog);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Modbus connection failed: ", 0), 0u) << boxes[0].text;
    // Being longer than the prefix shows that a reason follows it.
    EXPECT_GT(boxes[0].text.size(), std::string("Modbus connection failed: ").size()) << "the reason";
    // A percent sign would mean that part of the crafted text had reached the message.
    EXPECT_EQ(boxes[0].text.find('%'), std::string::npos) << boxes[0].text;
}

}  // namespace
