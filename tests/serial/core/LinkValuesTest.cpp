// The text bank's hex conversions, the stored link settings and the connect failure texts.
#include <gtest/gtest.h>

#include <random>

#include "base/LangTable.h"
#include "serial/core/LinkSettings.h"
#include "serial/core/TextBank.h"
#include "serial/core/iSocket.h"

namespace {

// Taking the bytes as numbers lets an expected value hold 0x00 or anything above 0x7F. A plain
// string literal converted to std::string would end at its first zero byte.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// typed is what goes into the bank as hex, bytes is what the bank must hold afterwards.
struct HexCase {
    std::string typed;
    std::string bytes;
};

class TextBankHex : public ::testing::TestWithParam<HexCase> {};

// With the flag true, SetText parses the text as hex, and GetText gives the parsed bytes, not the
// typed characters. The count is therefore in bytes: "0A 1F" is five characters but counts 2.
TEST_P(TextBankHex, TypedHexBecomesItsBytes) {
    TextBank bank;
    bank.SetText(CString(GetParam().typed), true);
    EXPECT_EQ(bank.GetText().str(), GetParam().bytes);
    EXPECT_EQ(bank.GetCount(), static_cast<int>(GetParam().bytes.size()));
}

// Two adjacent hex digits make a byte, in either case, and spaces or commas between pairs are
// optional. A digit left without a partner is dropped: "ABC" gives AB and loses the C, and in "G1
// 2 3x" no two digits touch, so nothing comes out.
INSTANTIATE_TEST_SUITE_P(Texts, TextBankHex,
                         ::testing::Values(HexCase{"0A 1F", Bytes({0x0A, 0x1F})},
                                           HexCase{"0A1F", Bytes({0x0A, 0x1F})},
                                           HexCase{"0a,1f", Bytes({0x0A, 0x1F})},
                                           HexCase{"ABC", Bytes({0xAB})}, HexCase{"00", Bytes({0x00})},
                                           HexCase{"00 ff 00", Bytes({0, 0xFF, 0})}, HexCase{"", ""},
                                           HexCase{"G1 2 3x", ""},
                                           // Parsing stops at a zero character, as the typed text ends there.
                                           HexCase{std::string("01\0"
                                                               "02",
                                                               5),
                                                   Bytes({0x01})}));

// SetText and AppendText treat the hex flag differently. Setting turns hex text into bytes, while
// appending turns bytes into text, a space and two upper-case digits for each.
TEST(TextBank, AppendsBytesAsHexAndCountsBytes) {
    TextBank bank;
    bank.SetText("ab", false);
    EXPECT_EQ(bank.GetCount(), 2);
    bank.AppendText(CString(Bytes({0x01, 0xAB, 0xFF})), true);
    // The three appended bytes add nine characters to the text but only 3 to the count, so from
    // here GetCount and the length of the text differ (5 against 11).
    EXPECT_EQ(bank.GetText().str(), "ab 01 AB FF");
    EXPECT_EQ(bank.GetCount(), 5);
    // An empty append must add neither a separator nor a count, in both modes.
    bank.AppendText(CString(), true);
    bank.AppendText(CString(), false);
    EXPECT_EQ(bank.GetText().str(), "ab 01 AB FF");
    EXPECT_EQ(bank.GetCount(), 5);
    // Raw bytes keep their zero bytes.
    bank.AppendText(CString(Bytes({0x00, 0x41})), false);
    // The explicit length 13 is 2 + 9 + 2 characters. Without it the expected string would stop at
    // the embedded zero byte.
    EXPECT_EQ(bank.GetText().str(), std::string("ab 01 AB FF\0A", 13));
    EXPECT_EQ(bank.GetCount(), 7);
}

TEST(TextBank, RandomBytesNeitherCrashNorOverrun) {
    // The seed is fixed, so every run feeds the same noise and a failure can be repeated.
    std::mt19937 random(74);
    std::string noise(64 * 1024, '\0');
    for (char& ch : noise)
        ch = static_cast<char>(random());
    TextBank bank;
    bank.SetText(CString(noise), true);
    // A byte needs two typed digits, so 64 K characters can give at most 32 K bytes.
    EXPECT_LE(bank.GetCount(), 32 * 1024);
    EXPECT_EQ(bank.GetCount(), bank.GetText().GetLength());
    bank.AppendText(CString(noise), true);
    // If the parsed noise left n bytes, the append brings the count to n + 64 K and the text to n
    // + 3 * 64 K characters. Taking 64 K off the count gives n back, whatever the noise parsed to.
    EXPECT_EQ(bank.GetText().GetLength(), bank.GetCount() - 64 * 1024 + 3 * 64 * 1024);
}

TEST(NetConfigValue, StoredValueRoundTrips) {
    NetConfig config;
    // The address is one 32-bit number with the first octet on top: 127 * 16777216 + 1 =
    // 2130706433, the first field of the stored text. Protocol, destination port and local port
    // follow in that order.
    config.address = (127u << 24) | 1u;
    config.protocol = 1;
    config.destinationPort = 1234;
    config.localPort = 0;
    const std::string text = FormatNetConfig(config);
    EXPECT_EQ(text, "2130706433-1-1234-0");
    bool ok = false;
    const NetConfig back = ParseNetConfig(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(back.address, config.address);
    EXPECT_EQ(back.protocol, 1);
    EXPECT_EQ(back.destinationPort, 1234);
    EXPECT_EQ(back.localPort, 0);
    // An address past 127.255.255.255 is written as a negative number.
    config.address = (192u << 24) | (168u << 16) | (1u << 8) | 200u;
    EXPECT_EQ(FormatNetConfig(config), "-1062731320-1-1234-0");
    EXPECT_EQ(ParseNetConfig("-1062731320-1-1234-0").address, config.address);
}

// One bad field discards the whole value. In "1-3-8899-9000" only the protocol is out of range,
// yet the address falls back to its default as well.
TEST(NetConfigValue, GarbageGivesTheDefaults) {
    for (const char* text :
         {"NULL", "", "a-b", "1-2-3", "1-2-3-4-5", "99999999999-0-8899-9000", "1-0-99999999999-1",
          "1-3-8899-9000", "1-0-70000-9000", "1-0-8899--5", "1 -0-8899-9000", "--", "1-0-88x9-9000"}) {
        // Starting from true proves that the parser itself writes the failure.
        bool ok = true;
        const NetConfig config = ParseNetConfig(text, &ok);
        EXPECT_FALSE(ok) << text;
        EXPECT_EQ(AddressText(config.address), "192.168.1.200") << text;
        EXPECT_EQ(config.protocol, 0) << text;
        EXPECT_EQ(config.destinationPort, 8899) << text;
        EXPECT_EQ(config.localPort, 9000) << text;
    }
}

// Unlike the network value, each field here falls back on its own: "1-2-3" keeps 1 and 2, and only
// the unusable fields become 0. "9-3-2-2" holds the highest index accepted in each field and
// "10-4-3-3" the first one past it.
TEST(BdseValue, FieldsOutsideTheirListsReadAsTheFirstEntry) {
    struct Case {
        const char* text;
        std::array<int, 4> indices;
    };
    for (const Case& c :
         {Case{"9-3-2-2", {9, 3, 2, 2}}, Case{"NULL", {0, 0, 0, 0}}, Case{"a-b", {0, 0, 0, 0}},
          Case{"1-2-3", {1, 2, 0, 0}}, Case{"99999999999-1-1-1", {0, 1, 1, 1}},
          Case{"10-4-3-3", {0, 0, 0, 0}}, Case{"-1-1-1-1", {0, 1, 1, 1}}, Case{"", {0, 0, 0, 0}}}) {
        EXPECT_EQ(ParseBdse(c.text), c.indices) << c.text;
    }
    EXPECT_EQ(FormatBdse({9, 3, 0, 2}), "9-3-0-2");
}

// The reason of a failed connect in the language loaded: the shipped Chinese texts, the shipped
// English ones, and the built-in English ones when no table is loaded.
TEST(ConnectFailText, ReasonByWindowsCodeInEachLanguage) {
    struct Case {
        int code;
        const char* chinese;
        const char* english;
    };
    // The last three codes have no text of their own and show the fallback, a prefix followed by
    // the number. For -1 the second dash is the number's sign. 111 is the Linux number for a
    // refused connection and is not translated, since the lookup goes by Windows codes.
    const Case cases[] = {{10014, "无效地址", "invalid address"},
                          {10022, "无效参数", "invalid argument"},
                          {10039, "未输入地址", "no address entered"},
                          {10048, "地址被占用", "address in use"},
                          {10049, "地址本机不可用", "address not available on this computer"},
                          {10051, "地址不可及", "address unreachable"},
                          {10055, "套接字内存不足", "socket out of memory"},
                          {10056, "连接被占用", "connection in use"},
                          {10057, "未建立连接\n", "no connection established\n"},
                          {10060, "建立连接超时", "connect timed out"},
                          {10061, "连接被拒绝", "connection refused"},
                          {10065, "错误码-10065", "error code-10065"},
                          {111, "错误码-111", "error code-111"},
                          {-1, "错误码--1", "error code--1"}};
    // The table is global, so each round replaces what the one before loaded. The empty name comes
    // last and leaves the table cleared when the test ends.
    for (const char* file : {"OTHER.txt", "ENGLISH.txt", ""}) {
        SCOPED_TRACE(file);
        const bool chinese = std::string(file) == "OTHER.txt";
        if (*file != 0)
            LoadLangFile(g_LangTable, (std::string(RUVIRI_LANG_DIR "/") + file).c_str());
        else
            g_LangTable.Clear();
        for (const Case& c : cases)
            EXPECT_EQ(ConnectFailReason(c.code).str(), chinese ? c.chinese : c.english) << c.code;
    }
}

}  // namespace
