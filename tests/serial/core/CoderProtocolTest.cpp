// The inkjet coder's frames, line encoding and text splitting, and its print handshake driven over
// a scripted link: what reaches the coder, and when.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/mfc/MessageBox.h"
#include "serial/core/CoderProtocol.h"
#include "tests/serial/core/SocatPair.h"

namespace {

// Writes bytes as two upper-case digits each, with single spaces between them, so that a failed
// comparison shows readable frames.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : bytes) {
        if (!out.empty())
            out.push_back(' ');
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed:
        // C5 gives index 12, then 5.
        out.push_back(kDigits[static_cast<unsigned char>(ch) >> 4]);
        out.push_back(kDigits[static_cast<unsigned char>(ch) & 0x0F]);
    }
    return out;
}

// Builds the frame's hex text, turns it into the bytes that are sent, and writes those out again
// in the spacing of Hex, so the expected strings describe real bytes.
std::string PrintFrame(const std::vector<CString>& lines, int width) {
    return Hex(coder::FrameBytes(coder::PrintFrameHex(lines, width)));
}

// A print frame is 08 11 00, a four-byte data length, the data and a closing 09. In the first case
// AB is padded to four positions and CDEFG wraps into CDEF and G, giving three lines of 4 + 2
// bytes: 18, or 12 in hex. A width of zero or less neither pads nor wraps.
TEST(CoderFrames, AsTheCoderReadsThem) {
    struct Case {
        std::vector<CString> lines;
        int width;
        std::string frame;
    } cases[] = {
        {{"AB", "CDEFG"}, 4, "08 11 00 12 00 00 00 41 42 20 20 0D 0A 43 44 45 46 0D 0A 47 20 20 20 0D 0A 09"},
        {{""}, 3, "08 11 00 05 00 00 00 20 20 20 0D 0A 09"},
        // A line as long as the width is followed by a full line of blanks.
        {{"ABC"}, 3, "08 11 00 0A 00 00 00 41 42 43 0D 0A 20 20 20 0D 0A 09"},
        {{"AB"}, 0, "08 11 00 04 00 00 00 41 42 0D 0A 09"},
        {{"AB"}, -2, "08 11 00 04 00 00 00 41 42 0D 0A 09"},
        // Two Chinese characters take four positions and go out as their GBK bytes.
        {{"喷码"}, 4, "08 11 00 0C 00 00 00 C5 E7 C2 EB 0D 0A 20 20 20 20 0D 0A 09"},
        {{"喷码"}, 5, "08 11 00 07 00 00 00 C5 E7 C2 EB 20 0D 0A 09"},
        // A typed line break is data: two positions.
        {{"A\r\nB"}, 0, "08 11 00 06 00 00 00 41 0D 0A 42 0D 0A 09"},
        // No GBK form: '?'.
        {{"😀"}, 0, "08 11 00 03 00 00 00 3F 0D 0A 09"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintFrame(c.lines, c.width), c.frame) << c.lines[0].str() << " width " << c.width;

    // Command frames carry no length field, only the command byte between 08 and 00 09.
    EXPECT_EQ(Hex(coder::FrameBytes(coder::CommandFrameHex(coder::kStart))), "08 14 00 09");
    EXPECT_EQ(Hex(coder::FrameBytes(coder::CommandFrameHex(coder::kStop))), "08 15 00 09");
    EXPECT_EQ(Hex(coder::FrameBytes(coder::CommandFrameHex(coder::kClear))), "08 13 00 09");
    EXPECT_EQ(Hex(coder::FrameBytes(coder::CommandFrameHex(coder::kQuery))), "08 12 00 09");
    // The hex text itself has two spaces between bytes; the comparisons above do not show this
    // because they go through FrameBytes.
    EXPECT_EQ(coder::CommandFrameHex(coder::kClear).str(), "08  13  00  09");
}

TEST(CoderFrames, ACharacterWithoutAGbkFormIsLogged) {
    // Removes any earlier log, so that the file's existence tells whether the calls below wrote to
    // it.
    std::filesystem::remove(ruviri::LogFilePath());
    int total = 0;
    // A question mark that was typed is ordinary text and logs nothing, though it encodes to the
    // same byte as a replaced character.
    EXPECT_EQ(coder::EncodeLine("A?B", 0, total), "A?B\r\n");
    EXPECT_FALSE(std::filesystem::exists(ruviri::LogFilePath()));
    EXPECT_EQ(coder::EncodeLine("A😀", 0, total), "A?\r\n");
    // The total adds up over calls, line ends included: 5 bytes for the first line and 4 for the
    // second.
    EXPECT_EQ(total, 9);
    const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    EXPECT_NE(log.find("without a GBK form"), std::string::npos) << log;
}

TEST(CoderFrames, LengthFieldIsLittleEndian) {
    // 298 bytes of text and the line end: 300 bytes of data.
    const std::string bytes = coder::FrameBytes(coder::PrintFrameHex({CString(std::string(298, 'x'))}, 0));
    ASSERT_EQ(bytes.size(), 3u + 4u + 300u + 1u);
    // 300 is 0x012C, sent with its low byte first.
    EXPECT_EQ(Hex(bytes.substr(3, 4)), "2C 01 00 00");
    EXPECT_EQ(bytes.back(), '\x09');
}

// Semicolons separate lines, blanks around a piece are trimmed and empty pieces are dropped. A
// line break inside a piece stays, since it is data for the coder.
TEST(CoderFrames, SplitPrintText) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {";;AB; ;CD;", {"AB", "CD"}},
        {"   ", {}},
        {"", {}},
        {" ; ;; ", {}},
        {"  single line ", {"single line"}},
        {"A\r\nB;C", {"A\r\nB", "C"}},
        {"喷码;AB", {"喷码", "AB"}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone afterwards, even when the text yields no lines at all.
        std::vector<CString> lines{"stale"};
        coder::SplitPrintText(c.text, lines);
        std::vector<std::string> got;
        for (const CString& line : lines)
            got.push_back(line.str());
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

// A link that records what it is handed and delivers scripted answers.
class ScriptedLink : public UcomBase {
public:
    int Send(const CString& data) override {
        // The clear frame of a print request is sent by a worker, so the record is locked against
        // the test thread reading it.
        std::lock_guard<std::mutex> lock(mutex);
        if (!open)
            return -1;
        // Only frames taken while the link is open are recorded; a refused send leaves no trace.
        sent.push_back(Hex(data.str()));
        return data.GetLength();
    }
    int Receive(CString& data, CString& from, WPARAM, LPARAM) override {
        from = "";
        if (!open)
            return -1;
        // Hands over the whole scripted answer as one piece, zero bytes included, and keeps it
        // until the test sets another.
        data = CString(answer);
        return static_cast<int>(answer.size());
    }
    int IsOpen() override { return open ? 1 : 0; }
    // Returns a copy made under the lock, so the caller can compare it while a worker may still be
    // sending.
    std::vector<std::string> Sent() {
        std::lock_guard<std::mutex> lock(mutex);
        return sent;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex);
        sent.clear();
    }

    bool open = true;
    std::string answer;
    std::mutex mutex;
    std::vector<std::string> sent;
};

constexpr const char* kClearFrame = "08 13 00 09";

// Plays the link's part for the protocol: the tests change the scripted link and then deliver the
// matching notice by a direct call. A test starts with an open link but no opened notice, so no
// handshake has begun until LinkUp.
class CoderHandshake : public ::testing::Test {
protected:
    void SetUp() override {
        protocol.SetLink(&link);
        protocol.SetLineWidth(4);
        protocol.onNoAnswer = [this] { ++noAnswer; };
        QObject::connect(&protocol, &CCoderProtocol::CoderReadyChanged,
                         [this](bool ready) { readiness.push_back(ready); });
    }
    void Answer(const std::string& bytes) {
        // The answer has to be in place before the notice, which makes the protocol fetch it.
        link.answer = bytes;
        protocol.OnReceiveNotice(kNoticeNetData, 0);
    }
    void LinkUp() { protocol.OnReceiveNotice(kNoticeNetOpened, 0); }
    void LinkDown() { protocol.OnReceiveNotice(kNoticeNetClosed, 0); }
    // The clear worker has sent its frame.
    bool WaitSent(std::size_t count) {
        // Is satisfied by more frames than asked for, so the tests compare the full record or its
        // size afterwards.
        return link_test::WaitFor([&] { return link.Sent().size() >= count; }, std::chrono::seconds(10));
    }

    // Declared before the protocol and therefore destroyed after it, as the protocol is given its
    // address.
    ScriptedLink link;
    CCoderProtocol protocol;
    int noAnswer = 0;
    std::vector<bool> readiness;
    const std::string printFrame = PrintFrame({"AB"}, 4);
};

TEST_F(CoderHandshake, ClearThenOnePrintFramePerRequest) {
    LinkUp();
    // The opened notice alone sends a clear; the coder counts as ready only once it has
    // acknowledged that.
    EXPECT_EQ(link.Sent(), std::vector<std::string>{kClearFrame});
    EXPECT_FALSE(protocol.IsCoderReady());
    Answer("\x06");
    EXPECT_TRUE(protocol.IsCoderReady());
    EXPECT_EQ(readiness, std::vector<bool>{true});
    link.Clear();

    // A coder that is already ready is still cleared first, and the lines wait for the
    // acknowledgement of that clear.
    ASSERT_TRUE(protocol.SendPrintLines({"AB"}, 4, true));
    ASSERT_TRUE(WaitSent(1));
    EXPECT_EQ(link.Sent(), std::vector<std::string>{kClearFrame});
    Answer("\x06");
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{kClearFrame, printFrame}));
    // The lines were used up by the print, so further acknowledgements send nothing.
    Answer("\x06");
    Answer("\x06");
    EXPECT_EQ(link.Sent().size(), 2u);
    // One entry for each of the four acknowledgements, with a blank before each byte. Taking the
    // text also resets the count.
    EXPECT_EQ(protocol.TakeReceivedText().str(), " 06 06 06 06");
    EXPECT_EQ(protocol.ReceivedCount(), 0);
}

TEST_F(CoderHandshake, GarbageIsShownButNeitherReadiesNorPrints) {
    LinkUp();
    ASSERT_TRUE(protocol.SendPrintLines({"AB"}, 4, true));
    // One clear comes from the opened notice and one from the request.
    ASSERT_TRUE(WaitSent(2));
    // An acknowledgement is a single 06 on its own; a 06 doubled or followed by another byte is
    // not one. The explicit length 4 keeps the string from ending at its zero byte.
    for (const std::string& garbage : {std::string("\x06\x06"), std::string("\x06\x0D"),
                                       std::string("\x13\xFF\x00\x7A", 4), std::string("\x15")})
        Answer(garbage);
    EXPECT_FALSE(protocol.IsCoderReady());
    EXPECT_EQ(link.Sent().size(), 2u);
    EXPECT_EQ(protocol.TakeReceivedText().str(), " 06 06 06 0D 13 FF 00 7A 15");
}

TEST_F(CoderHandshake, UnansweredRequestIsToldOnceAndPrintedOnTheLateAck) {
    LinkUp();
    link.Clear();
    ASSERT_TRUE(protocol.SendPrintLines({"AB"}, 4, true));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(link_test::WaitFor([&] { return noAnswer > 0; }, std::chrono::seconds(20)));
    // The clock starts after the request was made, so the measured time may fall slightly short of
    // the timeout.
    EXPECT_GE(clock.elapsed(), CCoderProtocol::kAckTimeoutMs - 50);
    // The condition never holds, so this simply lets 3.5 seconds pass in which a second report
    // would show up.
    link_test::WaitFor([] { return false; }, std::chrono::milliseconds(3500));
    EXPECT_EQ(noAnswer, 1);
    EXPECT_FALSE(protocol.IsCoderReady());
    EXPECT_EQ(protocol.PendingLines(), std::vector<CString>{"AB"});
    // The timeout did not discard the lines, so a late acknowledgement prints them without a new
    // request.
    Answer("\x06");
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{kClearFrame, printFrame}));
}

TEST_F(CoderHandshake, LinkDropKeepsTheLinesForTheNextAck) {
    LinkUp();
    Answer("\x06");
    link.Clear();
    ASSERT_TRUE(protocol.SendPrintLines({"AB"}, 4, true));
    ASSERT_TRUE(WaitSent(1));
    link.open = false;
    LinkDown();
    EXPECT_FALSE(protocol.IsCoderReady());
    EXPECT_FALSE(protocol.IsLinkUp());
    EXPECT_EQ(readiness, (std::vector<bool>{true, false}));
    // A second closed notice is ignored.
    LinkDown();
    EXPECT_EQ(readiness.size(), 2u);

    link.open = true;
    LinkUp();
    // A repeated opened notice sends no second clear: of the two clears recorded, one belongs to
    // the request and one to the reopening.
    LinkUp();
    Answer("\x06");
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{kClearFrame, kClearFrame, printFrame}));
    // The kept lines are printed once, not again on the next acknowledgement.
    Answer("\x06");
    EXPECT_EQ(link.Sent().size(), 3u);
}

TEST_F(CoderHandshake, SendWhileTheLinkIsDownReportsFailure) {
    link.open = false;
    // Without the handshake a failed send is not kept, which is why only CD is pending below.
    EXPECT_FALSE(protocol.SendPrintLines({"AB"}, 4, false));
    // The handshake form too, though the lines wait for the coder.
    EXPECT_FALSE(protocol.SendPrintLines({"CD"}, 4, true));
    EXPECT_EQ(protocol.PendingLines(), std::vector<CString>{"CD"});
    protocol.SendStart();
    protocol.SendQuery();
    // No lines means nothing to send, so this succeeds even on a closed link, and it leaves the
    // waiting CD in place.
    EXPECT_TRUE(protocol.SendPrintLines({}, 4, true));
    EXPECT_TRUE(link.Sent().empty());

    link.open = true;
    LinkUp();
    Answer("\x06");
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{kClearFrame, PrintFrame({"CD"}, 4)}));
}

// There is no opened notice or acknowledgement here: commands and a print without handshake need
// only an open link. The print goes out at once, with no clear of its own ahead of it.
TEST_F(CoderHandshake, CommandsWhileOpen) {
    protocol.SendStart();
    protocol.SendStop();
    protocol.SendClear();
    protocol.SendQuery();
    EXPECT_TRUE(protocol.SendPrintText("AB", 4, false));
    EXPECT_EQ(link.Sent(), (std::vector<std::string>{"08 14 00 09", "08 15 00 09", kClearFrame, "08 12 00 09",
                                                     printFrame}));
}

}  // namespace
