// The serial driver against a pair of pseudo-terminals: the line settings it applies, bytes that
// cross unchanged, the data notices of its listener, the closed notice when the device goes away,
// failures, the port list and the bound of a write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "serial/core/CustomBaud.h"
#include "serial/core/UcomBase.h"
#include "serial/core/iUart.h"
#include "tests/serial/core/SocatPair.h"

namespace {

using namespace std::chrono_literals;
using link_test::SocatPair;
using link_test::WaitFor;

// Trace lines are part of what is checked: switched on before the first one is written.
const bool kTraceOn = (::setenv("RUVIRI_TRACE", "1", 1), true);

// Counts the notices posted (from the listener thread) and records those delivered.
class CountingTarget : public LinkNoticeTarget {
public:
    CountingTarget() {
        connect(this, &LinkNoticeTarget::OnReceive, this,
                [this](quintptr code, qintptr) { delivered.push_back(code); });
    }
    void Post(WPARAM code, LPARAM tag) override {
        if (code == kNoticeUartData)
            ++postedData;
        LinkNoticeTarget::Post(code, tag);
    }
    std::atomic<int> postedData{0};
    std::vector<quintptr> delivered;
};

DCB MakeDcb(DWORD baud, BYTE size, BYTE stop, BYTE parity) {
    DCB dcb;
    dcb.BaudRate = baud;
    dcb.ByteSize = size;
    dcb.StopBits = stop;
    dcb.Parity = parity;
    return dcb;
}

bool OpenPort(iUart& uart, const std::string& path,
              const DCB& dcb = MakeDcb(115200, 8, ONESTOPBIT, NOPARITY)) {
    uart.SetConfig(CString(path), dcb);
    return uart.Open(true);
}

// Reads from the driver until count bytes have come.
std::string ReadBytes(iUart& uart, std::size_t count) {
    std::string got;
    WaitFor([&] {
        CString piece;
        if (uart.ReadOverlapped(piece) > 0)
            got += piece.str();
        return got.size() >= count;
    });
    return got;
}

TEST(SerialDriver, AppliesTheLineSettings) {
    SocatPair pair("settings");
    REQUIRE_SOCAT(pair);
    struct Case {
        DCB dcb;
        speed_t speed;
        tcflag_t size;
        bool twoStops;
        bool parity;
    };
    for (const Case& c : {Case{MakeDcb(115200, 8, ONESTOPBIT, NOPARITY), B115200, CS8, false, false},
                          Case{MakeDcb(9600, 7, TWOSTOPBITS, EVENPARITY), B9600, CS7, true, true}}) {
        iUart uart;
        ASSERT_TRUE(OpenPort(uart, pair.End0(), c.dcb)) << c.dcb.BaudRate;
        // What the device holds: a pseudo-terminal keeps the speed and the stop bits, but its
        // kernel driver always reports 8 data bits without parity, so those two are checked on
        // the settings the driver handed to tcsetattr.
        termios tio{};
        ASSERT_EQ(::tcgetattr(uart.GetDescriptor(), &tio), 0);
        EXPECT_EQ(::cfgetospeed(&tio), c.speed);
        EXPECT_EQ(::cfgetispeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_TRUE(tio.c_cflag & CLOCAL);
        EXPECT_TRUE(tio.c_cflag & CREAD);
        EXPECT_FALSE(tio.c_cflag & CRTSCTS);
        EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF));
        EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO));
        const termios& asked = uart.GetRequestedSettings();
        EXPECT_EQ(::cfgetospeed(&asked), c.speed);
        EXPECT_EQ(asked.c_cflag & CSIZE, c.size);
        EXPECT_EQ((asked.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ((asked.c_cflag & PARENB) != 0, c.parity);
        EXPECT_FALSE(asked.c_cflag & PARODD);
        EXPECT_FALSE(asked.c_cflag & (CRTSCTS | HUPCL));
        uart.Close();
        EXPECT_FALSE(uart.IsOpen());
    }
}

TEST(SerialDriver, SetsTheListedRatesThatTermiosHasNoConstantFor) {
    SocatPair pair("odd-rates");
    REQUIRE_SOCAT(pair);
    for (const DWORD baud : {14400u, 56000u, 9600u}) {
        iUart uart;
        ASSERT_TRUE(OpenPort(uart, pair.End0(), MakeDcb(baud, 8, ONESTOPBIT, NOPARITY))) << baud;
        EXPECT_EQ(GetBaudRate(uart.GetDescriptor()), baud);
    }
}

TEST(SerialDriver, RefusesSettingsWithoutATermiosForm) {
    SocatPair pair("refused");
    REQUIRE_SOCAT(pair);
    for (const DCB& dcb : {MakeDcb(9600, 8, ONE5STOPBITS, NOPARITY), MakeDcb(250000, 8, ONESTOPBIT, NOPARITY),
                           MakeDcb(9600, 9, ONESTOPBIT, NOPARITY), MakeDcb(9600, 8, ONESTOPBIT, 3)}) {
        iUart uart;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(OpenPort(uart, pair.End0(), dcb)) << dcb.BaudRate;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Com Config fail\n"), std::string::npos);
        EXPECT_FALSE(uart.IsOpen());
    }
}

TEST(SerialDriver, MissingDeviceFailsWithItsTraceLine) {
    iUart uart;
    const std::string path = (ruviri::test::ProgramFolder() / "no-such-tty").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenPort(uart, path));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Open " + path + " Fail\n"), std::string::npos);
    EXPECT_FALSE(uart.IsOpen());
    CString text("kept");
    EXPECT_EQ(uart.ReadOverlapped(text), 0);
    EXPECT_EQ(uart.WriteOverlapped("x"), 0);
}

TEST(SerialDriver, EveryByteValueCrossesUnchanged) {
    SocatPair pair("bytes");
    REQUIRE_SOCAT(pair);
    iUart sender;
    iUart receiver;
    ASSERT_TRUE(OpenPort(sender, pair.End0()));
    ASSERT_TRUE(OpenPort(receiver, pair.End1()));
    std::string all;
    for (int value = 0; value < 256; ++value)
        all.push_back(static_cast<char>(value));
    EXPECT_EQ(sender.WriteOverlapped(CString(all)), 256);
    EXPECT_EQ(ReadBytes(receiver, 256), all);
    // And back, zero bytes first.
    const std::string back("\0\0\xFF\0", 4);
    EXPECT_EQ(receiver.WriteOverlapped(CString(back)), 4);
    EXPECT_EQ(ReadBytes(sender, 4), back);
}

TEST(SerialDriver, AMegabyteArrivesWholeThroughTheDataNotices) {
    SocatPair pair("megabyte");
    REQUIRE_SOCAT(pair);
    // Declared first, so the listeners that post to it have stopped before it goes.
    CountingTarget notify;
    iUart sender;
    iUart receiver;
    ASSERT_TRUE(OpenPort(sender, pair.End0()));
    ASSERT_TRUE(OpenPort(receiver, pair.End1()));
    std::string got;
    int notices = 0;
    QObject::connect(&notify, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr) {
        if (code != kNoticeUartData)
            return;
        ++notices;
        CString piece;
        if (receiver.ReadOverlapped(piece) > 0)
            got += piece.str();
    });
    receiver.SetWindows(nullptr, &notify);
    ASSERT_TRUE(receiver.StartListener(receiver.GetListenerParam()));

    std::string megabyte(1 << 20, '\0');
    for (std::size_t i = 0; i < megabyte.size(); ++i)
        megabyte[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        for (std::size_t at = 0; at < megabyte.size(); at += 4096) {
            const CString piece(megabyte.data() + at, 4096);
            if (sender.WriteOverlapped(piece) != 4096)
                break;
        }
        written = true;
    });
    const bool whole = WaitFor([&] { return got.size() >= megabyte.size(); }, 120s);
    writer.join();
    EXPECT_TRUE(written);
    ASSERT_TRUE(whole) << got.size() << " bytes arrived";
    EXPECT_TRUE(got == megabyte) << "bytes changed or out of order";
    EXPECT_GE(notices, 1);
}

TEST(SerialDriver, LaterReceivesOfABurstFindNothing) {
    SocatPair pair("burst");
    REQUIRE_SOCAT(pair);
    // Declared first, so the listeners that post to it have stopped before it goes.
    CountingTarget notify;
    iUart sender;
    iUart receiver;
    ASSERT_TRUE(OpenPort(sender, pair.End0()));
    ASSERT_TRUE(OpenPort(receiver, pair.End1()));
    receiver.SetWindows(nullptr, &notify);
    ASSERT_TRUE(receiver.StartListener(receiver.GetListenerParam()));
    // Three arrivals while the owner is busy: a notice queues for each, all for the same waiting
    // bytes (socat may hand a piece over in parts, which only adds notices).
    for (int piece = 1; piece <= 3; ++piece) {
        ASSERT_EQ(sender.WriteOverlapped(CString(std::string(100, static_cast<char>(piece)))), 100);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while ((notify.postedData < piece || receiver.GetWaitingCount() < 100 * piece) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_GE(notify.postedData, piece);
        ASSERT_EQ(receiver.GetWaitingCount(), 100 * piece);
    }
    std::vector<int> results;
    QObject::connect(&notify, &LinkNoticeTarget::OnReceive, [&](quintptr code, qintptr) {
        CString data("unchanged");
        results.push_back(code == kNoticeUartData ? receiver.ReadOverlapped(data) : -2);
        if (results.back() == 0) {
            EXPECT_EQ(data.str(), "unchanged");
        }
    });
    const int queued = notify.postedData;
    ASSERT_TRUE(WaitFor([&] { return static_cast<int>(results.size()) >= queued; }));
    EXPECT_EQ(results[0], 300);
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_EQ(results[i], 0) << i;
    // The bytes taken, a new arrival is announced again.
    ASSERT_EQ(sender.WriteOverlapped("z"), 1);
    ASSERT_TRUE(WaitFor([&] { return results.back() == 1; }));
}

TEST(SerialDriver, ADeviceThatGoesAwayIsAnnouncedClosed) {
    SocatPair pair("unplug");
    REQUIRE_SOCAT(pair);
    CountingTarget notify;
    iUart uart;
    ASSERT_TRUE(OpenPort(uart, pair.End0()));
    uart.SetWindows(nullptr, &notify);
    ASSERT_TRUE(uart.StartListener(uart.GetListenerParam()));
    pair.Kill();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return !notify.delivered.empty(); }, 30s));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 1s);
    EXPECT_EQ(notify.delivered.front(), kNoticeUartClosed);
    uart.Close();
    EXPECT_FALSE(uart.IsOpen());
}

TEST(SerialDriver, AWriteToAPeerThatNeverReadsEndsWithinItsBound) {
    SocatPair pair("stuck");
    REQUIRE_SOCAT(pair);
    iUart uart;
    ASSERT_TRUE(OpenPort(uart, pair.End0()));
    // Fill the terminal and socat's buffers until nothing more goes in for a while.
    const std::string block(4096, 'x');
    for (int quiet = 0; quiet < 3;) {
        if (::write(uart.GetDescriptor(), block.data(), block.size()) > 0) {
            quiet = 0;
            continue;
        }
        pollfd out{uart.GetDescriptor(), POLLOUT, 0};
        quiet = ::poll(&out, 1, 200) == 0 ? quiet + 1 : 0;
    }
    const auto start = std::chrono::steady_clock::now();
    const int written = uart.WriteOverlapped("abc");  // bound: 3 x 100 ms + 500 ms
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(written, 3);
    EXPECT_GE(took, 750ms);
    EXPECT_LT(took, 5s);
}

TEST(SerialDriver, PortListHoldsTheLinksAndEndsWithTheRefreshEntry) {
    SocatPair pair("list");
    REQUIRE_SOCAT(pair);
    SetSerialLinkFolder(pair.Folder().string());
    const std::vector<CString> ports = iUart::ListPorts();
    const std::vector<CString> devices = iUart::ListDevicePorts();
    SetSerialLinkFolder("");
    ASSERT_GE(ports.size(), 3u);
    EXPECT_EQ(ports.back(), RefreshPortsEntry());
    EXPECT_TRUE(std::equal(ports.begin(), ports.end() - 1, devices.begin(), devices.end()));
    const auto has = [&](const std::string& path) {
        return std::find_if(ports.begin(), ports.end(), [&](const CString& p) { return p.str() == path; }) !=
               ports.end();
    };
    EXPECT_TRUE(has(pair.End0()));
    EXPECT_TRUE(has(pair.End1()));
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end() - 1,
                               [](const CString& a, const CString& b) { return a.str() < b.str(); }));
    // Without the folder the links are gone; the refresh entry stays.
    const std::vector<CString> plain = iUart::ListPorts();
    EXPECT_EQ(plain.back(), RefreshPortsEntry());
    EXPECT_EQ(std::count_if(plain.begin(), plain.end(),
                            [&](const CString& p) { return p.str().find(pair.Folder().string()) == 0; }),
              0);
}

}  // namespace
