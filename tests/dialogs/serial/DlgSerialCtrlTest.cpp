// The inkjet coder window: its parameter table against the machine record, head homing on the
// simulated card, the head height button, and a fake coder on both links (a TCP server on the
// loopback and the far end of a socat pair): the handshake, garbage, silence and a lost link.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QTimer>

#include "controls/LangQ.h"
#include "machine/parameters/GlobalFunctions.h"
#include "serial/core/LinkSettings.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "dialogs/serial/NetDlg.h"
#include "dialogs/serial/UartDlg.h"
#include "tests/machine/CardMotionSupport.h"
#include "tests/serial/core/SocatPair.h"
#include "tests/dialogs/serial/PanelTestSupport.h"

namespace {

using link_test::WaitFor;
using namespace std::chrono_literals;

// Written the way Hex prints bytes: upper case, one blank between bytes and none at the ends. The
// tests wait for 4 bytes to match it.
constexpr const char* kClear = "08 13 00 09";

// Prints bytes as text so that a failed comparison shows a readable frame. The bytes 06 and 0D
// become "06 0D".
std::string Hex(const QByteArray& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        if (!out.empty())
            out.push_back(' ');
        // char may be signed. Without the cast a byte such as A5 would be negative and index
        // outside the digit table.
        out.push_back(kDigits[static_cast<unsigned char>(ch) >> 4]);
        out.push_back(kDigits[static_cast<unsigned char>(ch) & 0x0F]);
    }
    return out;
}

// Builds the expected frame with the program's own frame functions. The link tests thus check when
// a frame is sent and that it arrives whole, not how it is encoded.
std::string PrintFrame(const std::vector<CString>& lines, int width) {
    return Hex(QByteArray::fromStdString(coder::FrameBytes(coder::PrintFrameHex(lines, width))));
}

// Sets up the simulated card with a known printer record before a window is made, and looks up the
// window's controls by id.
class CoderWindow : public card_test::MotionFixture {
protected:
    void SetUp() override {
        MotionFixture::SetUp();
        // Each text is derived from its number, so a test can name the expected text by its id.
        g_LangTable.SetTexts(card_test::NumberedTexts(9500));
        MachineParameters& p = card.m_Para;
        // No two of the real-valued fields share a value, so an edit connected to the wrong field
        // shows a wrong number.
        p.m_dPrinterHeight = 12.5;
        p.m_dPrinterSpeed = 300;
        p.m_dAOffsetPrinter = 1.25;
        p.m_dPrinter_OffsetX = 30;
        p.m_dPrinter_OffsetY = -4;
        p.m_dPrinter_PianxinX = 2;
        p.m_dPrinter_PianxinY = 3;
        p.m_PrinterCharCount = 4;
        p.m_dPrinterCharWidth = 1.5;
        p.m_dPrinterInnderDis = 0.75;
        p.m_iswitchPort = 5;
        p.m_iPrinterHeadPort = 6;
        p.m_iA3HomePort = 11;
        p.m_iPinterHeadCheckPort = 12;
        p.m_iPrinterIntrigerPort = 16;
        p.m_iCommuType = 0;
    }
    void TearDown() override {
        // A runner may refer to a test's local variables, so it must not remain registered after
        // the test.
        ruviri::SetToolSettingWindowRunner({});
        MotionFixture::TearDown();
    }
    // OnInitDialog copies the record into the controls, so a test that wants other stored values
    // has to change card.m_Para before calling this.
    std::unique_ptr<CDlgSerialCtrl> MakeWindow() {
        auto window = std::make_unique<CDlgSerialCtrl>(nullptr, &card);
        window->OnInitDialog();
        window->show();
        return window;
    }
    template <class T>
    static T* Item(QWidget& window, int id) {
        return window.findChild<T*>(QString::number(id));
    }
    static QString Shown(QWidget& window, int id) { return Item<QLineEdit>(window, id)->text(); }
};

// Checks the way from record to controls, then that edits stay in the window until Save (1493) and
// that Save copies all of them, including the choice of link made by the tab.
TEST_F(CoderWindow, TheParameterTableReachesTheRecordOnlyBySave) {
    auto window = MakeWindow();
    const std::vector<std::pair<int, QString>> shown = {
        {1383, "12.5"}, {1384, "300"}, {1385, "1.25"}, {1386, "30"},  {1387, "-4"},
        {1388, "2"},    {1389, "3"},   {1390, "4"},    {1391, "1.5"}, {1392, "0.75"}};
    for (const auto& [id, text] : shown)
        EXPECT_EQ(Shown(*window, id), text) << id;
    const std::vector<std::pair<int, int>> ports = {{1593, 5}, {1594, 6}, {1595, 11}, {1596, 12}, {1597, 16}};
    for (const auto& [id, index] : ports) {
        EXPECT_EQ(Item<QComboBox>(*window, id)->currentIndex(), index) << id;
        // The 17 entries have the indices 0 to 16, and the index is the stored port number; 16,
        // the highest one used here, is the last entry.
        EXPECT_EQ(Item<QComboBox>(*window, id)->count(), 17) << id;
    }
    EXPECT_EQ(Item<QTabWidget>(*window, 1109)->currentIndex(), 0);
    EXPECT_EQ(window->windowTitle(), LangQ(3011));
    panel_test::SaveScreenshot(*window, "coder-window-network");

    // The id gives the new value: 1383 becomes 3 and 1392 becomes 12. 1390 is left out because it
    // gets 20 below.
    for (const int id : {1383, 1384, 1385, 1386, 1387, 1388, 1389, 1391, 1392})
        Item<QLineEdit>(*window, id)->setText(QString::number(id - 1380));
    Item<QLineEdit>(*window, 1390)->setText("20");
    // Shifts each port by four, so 5 becomes 1 and 16 becomes 12.
    for (const auto& [id, index] : ports)
        Item<QComboBox>(*window, id)->setCurrentIndex(index - 4);
    Item<QTabWidget>(*window, 1109)->setCurrentIndex(1);
    panel_test::SaveScreenshot(*window, "coder-window-serial");
    // Exit (1494) copies nothing.
    Item<QPushButton>(*window, 1494)->click();
    // One field of each kind is compared: an edit, the tab and a port list.
    EXPECT_EQ(card.m_Para.m_dPrinterHeight, 12.5);
    EXPECT_EQ(card.m_Para.m_iCommuType, 0);
    EXPECT_EQ(card.m_Para.m_iswitchPort, 5);

    // The window object outlives the click on Exit with its edits intact, so Save on the same
    // window can now store them.
    Item<QPushButton>(*window, 1493)->click();
    const MachineParameters& p = card.m_Para;
    EXPECT_EQ(p.m_dPrinterHeight, 3);
    EXPECT_EQ(p.m_dPrinterSpeed, 4);
    EXPECT_EQ(p.m_dAOffsetPrinter, 5);
    EXPECT_EQ(p.m_dPrinter_OffsetX, 6);
    EXPECT_EQ(p.m_dPrinter_OffsetY, 7);
    EXPECT_EQ(p.m_dPrinter_PianxinX, 8);
    EXPECT_EQ(p.m_dPrinter_PianxinY, 9);
    EXPECT_EQ(p.m_PrinterCharCount, 20);
    EXPECT_EQ(p.m_dPrinterCharWidth, 11);
    EXPECT_EQ(p.m_dPrinterInnderDis, 12);
    EXPECT_EQ(p.m_iswitchPort, 1);
    EXPECT_EQ(p.m_iPrinterHeadPort, 2);
    EXPECT_EQ(p.m_iA3HomePort, 7);
    EXPECT_EQ(p.m_iPinterHeadCheckPort, 8);
    EXPECT_EQ(p.m_iPrinterIntrigerPort, 12);
    EXPECT_EQ(p.m_iCommuType, 1);

    // A stored serial link opens on the serial tab with the serial panel as the link.
    auto second = MakeWindow();
    EXPECT_EQ(Item<QTabWidget>(*second, 1109)->currentIndex(), 1);
    // The cast yields the UcomBase part of the panel, the same pointer type that Link() returns.
    EXPECT_EQ(second->Protocol().Link(), static_cast<UcomBase*>(&second->UartPanel()));
    // Changing the tab switches the link at once, without Save.
    Item<QTabWidget>(*second, 1109)->setCurrentIndex(0);
    EXPECT_EQ(second->Protocol().Link(), static_cast<UcomBase*>(&second->NetPanel()));
}

// Presses the homing button twice: with a servo alarm nothing may move and one message appears,
// and without it the axis is homed and stops at the expected place.
TEST_F(CoderWindow, HeadHomingHomesThePrinterAxisOrShowsItsAlarm) {
    MachineParameters& p = card.m_Para;
    p.m_bUsePrinterFun = 1;
    p.m_dAOffsetPrinter = 1.0;
    ruviri::gts::BoxSensor sensor;
    // The sensor sits on input 11, the number stored as m_iA3HomePort in SetUp.
    sensor.number = 11;
    sensor.ranges = {{4, -5000.0, 1e9}};
    sim.AddBoxSensor(sensor);
    // The axis starts at 3000, so it has to travel before it meets the sensor edge at -5000.
    sim.SetPhysicalPosition(4, 3000.0);
    auto window = MakeWindow();

    sim.SetServoAlarm(4, true);
    Item<QPushButton>(*window, 1495)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, card_test::Text(668));
    EXPECT_EQ(card.m_bAxisHomed[7], 0);
    // The refusal has to come before any motion.
    EXPECT_EQ(sim.PhysicalPosition(4), 3000.0);

    sim.SetServoAlarm(4, false);
    // The axis is enabled again before the second attempt, once the alarm is gone.
    card.EnableAxes(1);
    boxes.clear();
    Item<QPushButton>(*window, 1495)->click();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(card.m_bAxisHomed[7], 1);
    // Found at -5000, run on for 200 ms at half speed, then 1 mm of offset.
    const double halfSpeed = 1.0 * 1000.0 / 60.0 / 2.0;
    // halfSpeed is 1000 / 60 / 2 = 8.33, so 200 ms add about 1667 beyond the edge. The target is
    // -5000 - 1667 + 1000 = about -5667, with 100 allowed either way.
    EXPECT_NEAR(sim.PhysicalPosition(4), -5000.0 - 200.0 * halfSpeed + 1000.0, 100.0);
    // This flag is global and outlives the fixture, so it is cleared for the tests that follow.
    g_bAxis8MechanismHomed = 0;
}

// The button depends on a registered tool setting runner: without one it is disabled and its
// tooltip says why. With one, a click runs it in mode 2 and then reads the height back from the
// record.
TEST_F(CoderWindow, HeadHeightOpensTheToolSettingWindowInMode2) {
    {
        auto window = MakeWindow();
        QPushButton* height = Item<QPushButton>(*window, 1496);
        EXPECT_FALSE(height->isEnabled());
        EXPECT_EQ(height->toolTip(), QString::fromStdString(card_test::Text(9403)));
    }
    std::vector<int> modes;
    // Stands in for the tool setting window and changes the stored height, as a real measurement
    // would. It is registered before the window is made.
    ruviri::SetToolSettingWindowRunner([&](QWidget* parent, int mode) {
        EXPECT_NE(parent, nullptr);
        modes.push_back(mode);
        card.m_Para.m_dPrinterHeight = 7.5;
        return 1;
    });
    auto window = MakeWindow();
    // An unsaved edit that a full reload from the record would overwrite with 300.
    Item<QLineEdit>(*window, 1384)->setText("999");
    QPushButton* height = Item<QPushButton>(*window, 1496);
    ASSERT_TRUE(height->isEnabled());
    height->click();
    EXPECT_EQ(modes, std::vector<int>{2});
    EXPECT_EQ(Shown(*window, 1383), "7.5");
    // Only the height is refreshed.
    EXPECT_EQ(Shown(*window, 1384), "999");
}

// The fake coder's end of a link.
class FakeCoder {
public:
    // The base of both fake coders, so that the same handshake checks run over TCP and over a
    // serial line.
    virtual ~FakeCoder() = default;
    virtual void Write(const QByteArray& bytes) = 0;
    // Everything received so far, emptied.
    virtual QByteArray Take() = 0;
    // Waits until at least count bytes have come.
    QByteArray TakeAtLeast(int count, std::chrono::milliseconds limit = 15s) {
        // A timeout is not reported here: Take() then returns the few bytes that came, and the
        // caller's comparison fails. More bytes than asked for are returned too, so a surplus
        // frame also breaks the comparison.
        WaitFor([&] { return Peek() >= count; }, limit);
        return Take();
    }
    virtual int Peek() = 0;
};

// Lives on the test's own thread, so connections and data arrive only while the event loop runs,
// which is what WaitFor provides.
class TcpCoder : public FakeCoder {
public:
    TcpCoder() {
        // Port 0 lets the system choose a free port; the test reads it back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            peer = server.nextPendingConnection();
            QObject::connect(peer, &QTcpSocket::readyRead, [this] { received += peer->readAll(); });
        });
    }
    void Write(const QByteArray& bytes) override {
        ASSERT_NE(peer, nullptr);
        peer->write(bytes);
        // Sends at once instead of waiting for the next turn of the event loop.
        peer->flush();
    }
    QByteArray Take() override {
        QByteArray out = received;
        received.clear();
        return out;
    }
    int Peek() override { return static_cast<int>(received.size()); }
    void Drop() {
        peer->disconnectFromHost();
        // Forgets the old socket, so a peer that is not null later means that the window has
        // connected anew.
        peer = nullptr;
    }

    QTcpServer server;
    // Owned by the server, as Qt makes a pending connection its child; null while no client is
    // connected.
    QTcpSocket* peer = nullptr;
    QByteArray received;
};

// Plays the coder on the far end of a pseudo terminal pair, without Qt and without signals: bytes
// are fetched whenever a test asks.
class PtyCoder : public FakeCoder {
public:
    explicit PtyCoder(const std::string& path) {
        // O_NONBLOCK lets Read() return when nothing is waiting, and O_NOCTTY keeps the device
        // from becoming the controlling terminal of the test. On failure fd is negative, which the
        // test checks.
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0) {
            // Raw mode stops the terminal from echoing or translating bytes; otherwise a 0D could
            // arrive as 0A.
            termios raw{};
            ::tcgetattr(fd, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(fd, TCSANOW, &raw);
        }
    }
    ~PtyCoder() override {
        if (fd >= 0)
            ::close(fd);
    }
    void Write(const QByteArray& bytes) override {
        ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    }
    int Peek() override {
        // Nothing announces new data, so each poll first collects what has come in.
        Read();
        return static_cast<int>(received.size());
    }
    QByteArray Take() override {
        Read();
        QByteArray out = received;
        received.clear();
        return out;
    }
    void Read() {
        char buffer[512];
        // Reads until the device is empty; a non-blocking read then returns -1, which ends the
        // loop.
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<qsizetype>(n));
    }

    int fd = -1;
    QByteArray received;
};

// Adds a window whose state texts and missing answers are recorded, and the two handshake checks
// shared by the TCP and the serial test.
class CoderLinks : public CoderWindow {
protected:
    void SetUp() override {
        CoderWindow::SetUp();
        window = MakeWindow();
        // The connection belongs to this window. A test that makes a new one has to connect again,
        // and the same goes for onNoAnswer.
        QObject::connect(window.get(), &CDlgSerialCtrl::ConnectedStateChanged,
                         [this](bool, const QString& text) { states.push_back(text); });
        window->Protocol().onNoAnswer = [this] { ++noAnswer; };
    }
    void TearDown() override {
        // The window goes before the card and the language texts it works with are torn down.
        window.reset();
        CoderWindow::TearDown();
    }
    // The coder answers the clear frame of the link coming up.
    void ExpectLinkUpAndAck(FakeCoder& coder) {
        // The window sends the clear frame by itself as soon as the link is up, and it is not
        // ready until the coder has answered with a single 06.
        EXPECT_EQ(Hex(coder.TakeAtLeast(4)), kClear);
        EXPECT_FALSE(window->IsCoderReady());
        coder.Write(QByteArray(1, '\x06'));
        ASSERT_TRUE(WaitFor([&] { return window->IsCoderReady(); }));
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.back(), LangQ(3039));
        EXPECT_EQ(window->ConnectedText(), LangQ(3039));
    }
    // A handshake print: the clear frame, then after the next acknowledgement one print frame,
    // and nothing more on further acknowledgements.
    void ExpectHandshakePrint(FakeCoder& coder) {
        // The third argument asks for the handshake: the lines are held back behind a clear frame
        // until it is acknowledged.
        ASSERT_TRUE(window->SendPrintLines({"AB", "CDEFG"}, 4, true));
        EXPECT_EQ(Hex(coder.TakeAtLeast(4)), kClear);
        coder.Write(QByteArray(1, '\x06'));
        EXPECT_EQ(Hex(coder.TakeAtLeast(26)), PrintFrame({"AB", "CDEFG"}, 4));
        coder.Write(QByteArray(1, '\x06'));
        // A condition that is never true keeps the event loop running for the whole 300 ms, enough
        // for an unwanted second frame to show up.
        WaitFor([] { return false; }, 300ms);
        coder.Write(QByteArray(1, '\x06'));
        WaitFor([] { return false; }, 300ms);
        EXPECT_EQ(coder.Take().size(), 0);
    }
    std::unique_ptr<CDlgSerialCtrl> window;
    std::vector<QString> states;
    int noAnswer = 0;
};

TEST_F(CoderLinks, TcpClientLink) {
    TcpCoder coder;
    ASSERT_TRUE(coder.server.isListening());
    panel_test::WriteProfile(
        {{"netConfig", QString::fromStdString(FormatNetConfig(
                           {(127u << 24) | 1u, 0, static_cast<int>(coder.server.serverPort()), 9000}))}});
    window = MakeWindow();
    QObject::connect(window.get(), &CDlgSerialCtrl::ConnectedStateChanged,
                     [this](bool, const QString& text) { states.push_back(text); });
    window->Protocol().onNoAnswer = [this] { ++noAnswer; };
    // A send while the link is down returns false and writes nothing.
    EXPECT_FALSE(window->SendPrintLines({"AB"}, 4, false));
    window->OpenConfiguredLink();
    // Both ends have to be up: the server may accept the connection before the window notices it,
    // or the other way round.
    ASSERT_TRUE(WaitFor([&] { return coder.peer != nullptr && window->Protocol().IsLinkUp(); }));
    ExpectLinkUpAndAck(coder);
    ExpectHandshakePrint(coder);

    // Garbage: shown as hex, no print frame.
    ASSERT_TRUE(window->SendPrintLines({"XY"}, 4, true));
    EXPECT_EQ(Hex(coder.TakeAtLeast(4)), kClear);
    // Only a lone 06 counts as the acknowledgement, so a doubled one or one followed by 0D must
    // not release the print. The lengths are given because the 00 in the last entry would
    // otherwise end the string.
    for (const QByteArray& garbage :
         {QByteArray("\x06\x06", 2), QByteArray("\x06\x0D", 2), QByteArray("\xA5\x00\x13", 3)}) {
        coder.Write(garbage);
        // The pause keeps the three pieces apart, so each one arrives as a reply of its own.
        WaitFor([] { return false; }, 200ms);
    }
    EXPECT_EQ(coder.Take().size(), 0);
    // Received bytes are collected and shown in batches; this brings the box up to date before it
    // is read.
    window->FlushReceiveView();
    EXPECT_TRUE(Item<QTextEdit>(*window, 1070)->toPlainText().contains(" 06 06 06 0D A5 00 13"));

    // The coder goes away while the handshake waits: closed, not ready, lines kept.
    coder.Drop();
    ASSERT_TRUE(WaitFor([&] { return !window->Protocol().IsLinkUp(); }));
    EXPECT_FALSE(window->IsCoderReady());
    EXPECT_EQ(states.back(), LangQ(3040));
    // The lines were accepted but never acknowledged, so they must survive the loss of the link.
    EXPECT_EQ(window->Protocol().PendingLines(), std::vector<CString>{"XY"});
    EXPECT_FALSE(window->SendPrintLines({"XY"}, 4, false));

    // Reconnected: the clear frame of the link, then the kept lines once on the next 06.
    ASSERT_TRUE(WaitFor([&] {
        // The attempt is repeated inside the wait, but only while the panel is offline, so that a
        // connection being set up is not disturbed.
        if (!window->NetPanel().IsOnline())
            window->OpenConfiguredLink();
        return coder.peer != nullptr && window->Protocol().IsLinkUp();
    }));
    EXPECT_EQ(Hex(coder.TakeAtLeast(4)), kClear);
    // One acknowledgement serves both purposes: it answers the clear frame of the new link and
    // releases the kept lines.
    coder.Write(QByteArray(1, '\x06'));
    EXPECT_EQ(Hex(coder.TakeAtLeast(14)), PrintFrame({"XY"}, 4));
    coder.Write(QByteArray(1, '\x06'));
    WaitFor([] { return false; }, 300ms);
    EXPECT_EQ(coder.Take().size(), 0);
    // Each wait ended with an acknowledgement or with the loss of the link, and neither may be
    // reported as a silent coder.
    EXPECT_EQ(noAnswer, 0);
}

// The resident memory of this process.
long long ResidentBytes() {
    // The first two numbers in statm are the total and the resident size in pages; the first is
    // read only to get to the second.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<long long>(::sysconf(_SC_PAGESIZE));
}

// A device on the coder's TCP server, run on its own thread with a plain socket: connects and
// streams bytes as fast as the server takes them.
class StreamingDevice {
public:
    // The device needs its own thread, because the test thread has to keep the event loop running
    // that takes the bytes.
    StreamingDevice(quint16 port, long long bytes) {
        m_thread = std::thread([this, port, bytes] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                // Leaves m_done false, so a failed connection ends in the test's timeout and not
                // as a finished stream.
                return;
            }
            // 64 KiB of the byte 41, which the receive box shows as " 41" each.
            std::vector<char> block(64 * 1024, '\x41');
            while (!m_stop && m_sent < bytes) {
                // A blocking send holds the device back to the speed of the reader. MSG_NOSIGNAL
                // turns a closed connection into an error; without it the signal would end the
                // whole test process.
                const ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                m_sent += n;
            }
            ::close(fd);
            m_done = true;
        });
    }
    ~StreamingDevice() {
        // The order matters: the flag ends the loop, and then the join waits for the thread, which
        // must not outlive the object it writes to.
        m_stop = true;
        m_thread.join();
    }
    long long Sent() const { return m_sent; }
    bool Done() const { return m_done; }

private:
    std::thread m_thread;
    // Atomic because one thread writes and the other reads. The thread is started in the
    // constructor's body, when these members are already initialised although m_thread is declared
    // first.
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<long long> m_sent{0};
};

// The coder's TCP server listens only once the operator opens its link, on the address the link
// names (the loopback address unless that is one of this machine's), for one device at a time, and
// a device that streams leaves the memory bounded and the window answering.
TEST_F(CoderLinks, TcpServerListensOnlyWhenOpenedAndServesOneDeviceWithinBounds) {
    // Finds a free port by letting the system choose one. The probe closes at the end of the
    // lambda, so the window can listen there.
    const quint16 port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    // The address control holds the shipped default, which is no address of this machine.
    panel_test::WriteProfile({{"netConfig", QString::fromStdString(FormatNetConfig(
                                                {NetConfig{}.address, 1, 0, static_cast<int>(port)}))}});
    window = MakeWindow();
    // For a server link this must do nothing; the client link in the test above is opened by the
    // same call.
    window->OpenConfiguredLink();
    EXPECT_EQ(window->NetPanel().IsOnline(), 0) << "nothing listens before the operator opens the link";
    QTcpSocket early;
    early.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(early.waitForConnected(500));

    // Has the effect of the operator's button: the first call starts listening, the one at the end
    // of the test stops it.
    window->NetPanel().ToggleLink();
    ASSERT_EQ(window->NetPanel().IsOnline(), 1);
    CString address;
    UINT listening = 0;
    ASSERT_TRUE(window->NetPanel().Socket().GetSockName(address, listening));
    // The configured address is not one of this machine's, so the panel falls back to the loopback
    // address.
    EXPECT_EQ(std::string(address.GetString()), "127.0.0.1");
    EXPECT_EQ(listening, port);
    // Another address of this machine is not listened on.
    for (const QHostAddress& own : QNetworkInterface::allAddresses()) {
        // Only the machine's outward IPv4 addresses are tried. A machine without any runs through
        // the loop without a check.
        if (own.protocol() != QAbstractSocket::IPv4Protocol || own.isLoopback())
            continue;
        QTcpSocket outside;
        outside.connectToHost(own, port);
        EXPECT_FALSE(outside.waitForConnected(500)) << own.toString().toStdString();
    }

    // One device at a time: the second replaces the first.
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(first.waitForConnected(2000));
    ASSERT_TRUE(WaitFor([&] { return window->NetPanel().Socket().GetConnectionCount() == 1; }));
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(second.waitForConnected(2000));
    // The first device sees its connection closed, while the count stays at one for the second.
    ASSERT_TRUE(WaitFor([&] { return first.state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(WaitFor([&] { return window->NetPanel().Socket().GetConnectionCount() == 1; }));
    // Leaves no device connected, so the stream below begins from a clean state.
    second.abort();
    ASSERT_TRUE(WaitFor([&] { return window->NetPanel().Socket().GetConnectionCount() == 0; }));

    // A device that streams 200 MB: the memory stays within 50 MB of what it was, the window's
    // event loop answers within 100 ms throughout, and the receive box keeps its last bytes only.
    window->hide();
    const long long before = ResidentBytes();
    long long peak = before;
    long long longestGapMs = 0;
    QElapsedTimer sinceTick;
    // Measures how long the event loop is held up: the timer is due every 10 ms, so a longer gap
    // between two ticks is time in which the window could not react.
    sinceTick.start();
    QTimer ticks;
    unsigned long long dropped = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // restart() returns the time since the last tick and begins the next interval in one step.
        longestGapMs = std::max(longestGapMs, sinceTick.restart());
        peak = std::max(peak, ResidentBytes());
        dropped = std::max(dropped, window->Protocol().DroppedBytes());
    });
    ticks.start(10);
    // 200 x 1048576 bytes are exactly 3200 blocks of 64 KiB, so the device stops on the exact
    // total that is compared below.
    constexpr long long kStream = 200ll << 20;
    {
        // The block ends the device and joins its thread before the results are judged.
        StreamingDevice device(port, kStream);
        EXPECT_TRUE(WaitFor([&] { return device.Done(); }, 120s)) << device.Sent() << " bytes sent";
        ticks.stop();
        EXPECT_EQ(device.Sent(), kStream);
    }
    EXPECT_LT(peak - before, 50ll << 20) << "grew by " << (peak - before) / (1 << 20) << " MB";
    EXPECT_LT(longestGapMs, 100);
    window->FlushReceiveView();
    const QString shown = Item<QTextEdit>(*window, 1070)->toPlainText();
    // Each byte takes three characters, a blank and two digits, so the limit stands for the last
    // 16 KiB received.
    EXPECT_LE(shown.size(), 3 * 16 * 1024);
    EXPECT_TRUE(shown.endsWith(" 41 41 41"));
    EXPECT_GT(dropped, 0u) << "the protocol's buffer dropped what the window does not show";
    window->NetPanel().ToggleLink();
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(late.waitForConnected(500)) << "a closed link listens no more";
}

// Runs the shared handshake over a pseudo terminal pair, then lets the coder stay silent for
// longer than the 3 s limit and finally cuts the line.
TEST_F(CoderLinks, SerialLinkWithASilentCoder) {
    link_test::SocatPair pair("coder");
    REQUIRE_SOCAT(pair);
    SetSerialLinkFolder(pair.Folder().string());
    // Selects the serial link; like the profile it has to be set before the window is made.
    card.m_Para.m_iCommuType = 1;
    // The window takes one end of the pair and the fake coder the other.
    panel_test::WriteProfile({{"ComName", QString::fromStdString(pair.End0())}, {"BDSE", "9-3-0-0"}});
    window = MakeWindow();
    QObject::connect(window.get(), &CDlgSerialCtrl::ConnectedStateChanged,
                     [this](bool, const QString& text) { states.push_back(text); });
    window->Protocol().onNoAnswer = [this] { ++noAnswer; };
    // The coder's end is open before the window opens its own, so the first clear frame has a
    // reader.
    PtyCoder coder(pair.End1());
    ASSERT_GE(coder.fd, 0);
    window->OpenConfiguredLink();
    ASSERT_TRUE(WaitFor([&] { return window->Protocol().IsLinkUp(); }));
    ExpectLinkUpAndAck(coder);
    ExpectHandshakePrint(coder);

    // A coder that never answers: told once after 3 s, the lines kept and printed once on a late 06.
    ASSERT_TRUE(window->SendPrintLines({"AB"}, 4, true));
    EXPECT_EQ(Hex(coder.TakeAtLeast(4)), kClear);
    ASSERT_TRUE(WaitFor([&] { return noAnswer > 0; }, 20s));
    // Longer than the 3 s limit, so a report that repeats itself would be counted a second time.
    WaitFor([] { return false; }, 3500ms);
    EXPECT_EQ(noAnswer, 1);
    EXPECT_EQ(coder.Take().size(), 0);
    // A late answer has to meet the same rule: 06 followed by 0D releases nothing, and the single
    // 06 after it does.
    coder.Write(QByteArray("\x06\x0D", 2));
    WaitFor([] { return false; }, 300ms);
    EXPECT_EQ(coder.Take().size(), 0);
    coder.Write(QByteArray(1, '\x06'));
    EXPECT_EQ(Hex(coder.TakeAtLeast(14)), PrintFrame({"AB"}, 4));

    // The cable goes: closed, not ready, the next print waits for the link.
    ASSERT_TRUE(window->SendPrintLines({"CD"}, 4, true));
    EXPECT_EQ(Hex(coder.TakeAtLeast(4)), kClear);
    // Ends the process that joins the two ends, which the window sees like a pulled cable.
    pair.Kill();
    ASSERT_TRUE(WaitFor([&] { return !window->Protocol().IsLinkUp(); }));
    EXPECT_FALSE(window->IsCoderReady());
    EXPECT_EQ(states.back(), LangQ(3040));
    EXPECT_EQ(window->Protocol().PendingLines(), std::vector<CString>{"CD"});
    EXPECT_FALSE(window->SendPrintLines({"CD"}, 4, false));
    // The folder is set for the whole program, so it must not keep pointing at this test's pair.
    SetSerialLinkFolder("");
}

}  // namespace
