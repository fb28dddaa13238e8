// Plotter texts as HPGL/2 drivers and instruments write them: encoded polylines, relative moves,
// user scaling, printer-language wrappers, and the report of what was refused or passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "platform/mfc/MessageBox.h"
#include "tests/io/BadInputHarness.h"
#include "tests/io/IoTestSupport.h"
#include "tests/support/TestSupport.h"

using ruviri::test::HpglPolyline;
using ruviri::test::HpglPolylines;

namespace {

using Points = std::vector<std::pair<int, int>>;

// One number of an encoded polyline, written the way the plotter language's manual describes:
// the sign in the lowest bit, then base-64 (or base-32) digits, least significant first, the last
// one in the terminator range.
std::string Encoded(long long value, int base = 64) {
    unsigned long long n = value >= 0 ? 2ull * static_cast<unsigned long long>(value)
                                      : 2ull * static_cast<unsigned long long>(-value) + 1;
    std::string out;
    while (n >= static_cast<unsigned long long>(base)) {
        out.push_back(static_cast<char>(63 + n % base));
        n /= base;
    }
    out.push_back(static_cast<char>((base == 64 ? 191 : 95) + n));
    return out;
}

std::string Pair(long long x, long long y, int base = 64) {
    return Encoded(x, base) + Encoded(y, base);
}

// The square (100,-200) (400,-200) (400,100) (100,100), closed, as PA and as PE in several forms.
const char* const kSquarePa = "IN;SP1;PU100,-200;PD400,-200,400,100,100,100,100,-200;PU;";
const Points kSquare = {{100, -200}, {400, -200}, {400, 100}, {100, 100}, {100, -200}};

std::string SquarePe(int base, int fractionBits) {
    const long long f = 1ll << fractionBits;
    std::string text = "IN;SP1;PE";
    if (base == 32)
        text += "7";
    if (fractionBits != 0)
        text += ">" + Encoded(fractionBits, base);
    text += "<=" + Pair(100 * f, -200 * f, base);
    text +=
        Pair(300 * f, 0, base) + Pair(0, 300 * f, base) + Pair(-300 * f, 0, base) + Pair(0, -300 * f, base);
    return text + ";PU;";
}

// The bytes as a program that took them for Latin-1 and wrote them out as UTF-8 would.
std::string ReencodedAsUtf8(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

struct Parsed {
    int result = 0;
    std::vector<HpglPolyline> polylines;
    ReaderReport report;
    int pen = 0;
};

Parsed Parse(const std::string& text) {
    CBinaryPolyLineList list;
    Parsed parsed;
    parsed.result = list.ParseHPGLText(CString(text));
    parsed.polylines = HpglPolylines(list);
    parsed.report = list.GetReport();
    parsed.pen = list.GetCurrentPen();
    return parsed;
}

}  // namespace

TEST(HpglDialect, EncodedNumbersDecodeAsTheManualWritesThem) {
    // The manual's example: 21050 (10525 with the sign bit) is 'y' 'G' and the terminator 191 + 5.
    EXPECT_EQ(Encoded(10525), std::string("yG\xC4"));
    const Parsed parsed = Parse("IN;PU0,0;PE<=yG\xC4?\xBF;PU;");
    EXPECT_EQ(parsed.result, 1);
    // A pen-up move only: no polyline, but the position must be (10525, 0) for the next move.
    const Parsed drawn = Parse("IN;PU0,0;PE<=yG\xC4?\xBF;PD10525,10;PU;");
    ASSERT_EQ(drawn.polylines.size(), 1u);
    EXPECT_EQ(drawn.polylines[0].points, (Points{{10525, 0}, {10525, 10}}));
}

TEST(HpglDialect, TextsOfTheDialect) {
    struct Case {
        std::string name;
        std::string text;
        std::vector<HpglPolyline> polylines;
    };
    const std::vector<Case> cases = {
        {"PA square", kSquarePa, {{1, false, kSquare}}},
        {"PE square, base 64", SquarePe(64, 0), {{1, false, kSquare}}},
        {"PE square, base 32", SquarePe(32, 0), {{1, false, kSquare}}},
        {"PE square, base 64, 3 fractional bits", SquarePe(64, 3), {{1, false, kSquare}}},
        {"PE square, base 32, 5 fractional bits", SquarePe(32, 5), {{1, false, kSquare}}},
        {"PE with blanks and line ends in its data",
         "IN;PE 7\r\n<=" + Pair(0, 0, 32) + " \n" + Pair(5, 5, 32) + ";",
         {{1, false, {{0, 0}, {5, 5}}}}},
        {"PE with a pen select",
         "IN;PE:" + Encoded(2) + "<=" + Pair(0, 0) + Pair(10, 0) + ";",
         {{2, false, {{0, 0}, {10, 0}}}}},
        {"PE pen-up in the middle",
         "IN;PE<=" + Pair(0, 0) + Pair(10, 0) + "<" + Pair(10, 0) + Pair(10, 0) + ";",
         {{1, false, {{0, 0}, {10, 0}}}, {1, false, {{20, 0}, {30, 0}}}}},
        {"PE and PA mixed",
         "IN;PU0,0;PD10,0;PE" + Pair(0, 10) + ";PA0,10;PU;",
         {{1, false, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}}}},
        {"PR staircase",
         "IN;PU0,0;PD;PR10,0,0,10,10,0,0,10;PU;",
         {{1, false, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}}}}},
        {"PU and PD after PR",
         "IN;PA5,5;PR;PD10,0;PU0,10;PD-10,0;PA0,0;PU;",
         {{1, false, {{5, 5}, {15, 5}}}, {1, false, {{15, 15}, {5, 15}, {0, 0}}}}},
        {"IP/SC corners land at the IP points",
         "IN;IP1000,2000,5000,4000;SC0,100,0,50;PU0,0;PD100,0,100,50,0,50,0,0;PU;",
         {{1, false, {{1000, 2000}, {5000, 2000}, {5000, 4000}, {1000, 4000}, {1000, 2000}}}}},
        {"SC isotropic centres the square",
         "IN;IP1000,2000,5000,4000;SC0,100,0,100,1;PU0,0;PD100,100;PU;",
         {{1, false, {{2000, 2000}, {4000, 4000}}}}},
        {"SC isotropic at the left",
         "IN;IP1000,2000,5000,4000;SC0,100,0,100,1,0,0;PU0,0;PD100,100;PU;",
         {{1, false, {{1000, 2000}, {3000, 4000}}}}},
        {"SC point factor",
         "IN;IP100,100;SC0,10,0,20,2;PU0,0;PD1,1;PU;",
         {{1, false, {{100, 100}, {110, 120}}}}},
        // P1 and P2 stand at the default corners of an A4 plotter, (603, 521) and (10603, 7721),
        // until an IP moves them; an IP of P1 alone moves P2 with it.
        {"IP with P1 only moves P2 with it from the default corners",
         "IN;IP1000,2000;SC0,100,0,50;PU0,0;PD100,0,100,50;PU;",
         {{1, false, {{1000, 2000}, {11000, 2000}, {11000, 9200}}}}},
        // 250 x 180 mm; 7200 / 1300000 per unit leaves 7599.99..., truncated.
        {"a measuring instrument's plot comes in at its page size",
         "IN;IP2400,400;SC0,1800000,0,1300000;PU0,0;PD1800000,0,1800000,1300000;PU;",
         {{1, false, {{2400, 400}, {12400, 400}, {12400, 7599}}}}},
        {"DF keeps the default corners for SC",
         "DF;SC0,639,0,479;PU0,0;PD639,479;PU;",
         {{1, false, {{603, 521}, {10603, 7721}}}}},
        {"SC without an IP lies on the default corners",
         "IN;SC0,100,0,100;PU0,0;PD100,100;PU;",
         {{1, false, {{603, 521}, {10603, 7721}}}}},
        {"IP without parameters gives the default corners again",
         "IN;IP0,0,1000,1000;IP;SC0,10,0,10;PU0,0;PD10,10;PU;",
         {{1, false, {{603, 521}, {10603, 7721}}}}},
        {"IP with P1 only keeps the distance of the last IP",
         "IN;IP0,0,4000,2000;SC0,100,0,50;IP1000,1000;PU0,0;PD100,50;PU;",
         {{1, false, {{1000, 1000}, {5000, 3000}}}}},
        {"IP with P1 only after IN takes the default distance again",
         "IN;IP0,0,4000,2000;IN;IP500,500;SC0,10,0,10;PU0,0;PD10,10;PU;",
         {{1, false, {{500, 500}, {10500, 7700}}}}},
        {"relative moves are scaled too",
         "IN;IP0,0,1000,1000;SC0,10,0,10;PU0,0;PD;PR1,2;PU;",
         {{1, false, {{0, 0}, {100, 200}}}}},
        {"SC without parameters ends the scaling",
         "IN;IP0,0,1000,1000;SC0,10,0,10;SC;PU0,0;PD5,5;PU;",
         {{1, false, {{0, 0}, {5, 5}}}}},
        {"IN ends the scaling",
         "IN;IP0,0,1000,1000;SC0,10,0,10;IN;PU0,0;PD5,5;PU;",
         {{1, false, {{0, 0}, {5, 5}}}}},
        {"DF then SC draws nothing", "DF;SC0,639,0,479;", {}},
        {"PD;PA gives no doubled vertex", "PU0,0;PD;PA10,0;PU;", {{1, false, {{0, 0}, {10, 0}}}}},
        {"PD;PA10,0; without PU", "IN;PD;PA10,0;", {{1, false, {{0, 0}, {10, 0}}}}},
        {"instructions without semicolons",
         "IN SP1 PU0 0 PD10 0 10 10 PU",
         {{1, false, {{0, 0}, {10, 0}, {10, 10}}}}},
        {"SC, SR and SS are no pen selects",
         "IN;SP2;SC;SR1,1;SS;PU0,0;PD10,0;PU;",
         {{2, false, {{0, 0}, {10, 0}}}}},
        {"unknown instruction passed over with its parameters",
         "IN;PU0,0;QQ5,5;PD10,0;PU;",
         {{1, false, {{0, 0}, {10, 0}}}}},
        {"label text is no instruction", "IN;PU0,0;LBPD99,99\x03PD10,0;PU;", {{1, false, {{0, 0}, {10, 0}}}}},
        {"label with its own terminator",
         "IN;DT*;PU0,0;LBPD99,99*PD10,0;PU;",
         {{1, false, {{0, 0}, {10, 0}}}}},
        // A label runs to its terminator, over semicolons and line ends.
        {"label holding instructions draws nothing",
         "IN;PU0,0;PD10,0;PU;LBA;PD;PA4000,0;\x03PU;",
         {{1, false, {{0, 0}, {10, 0}}}}},
        {"label holding instructions, own terminator",
         "IN;DT*;PU0,0;PD10,0;PU;LBA;PD;PA4000,0;*PU;",
         {{1, false, {{0, 0}, {10, 0}}}}},
        {"label over a line end", "IN;PU0,0;LBone\nPD99,99;\x03PD10,0;PU;", {{1, false, {{0, 0}, {10, 0}}}}},
        {"label holding SC keeps the scaling",
         "IN;IP0,0,1000,1000;SC0,10,0,10;LBSC;\x03PU0,0;PD10,10;PU;",
         {{1, false, {{0, 0}, {1000, 1000}}}}},
        {"comment in quotes", "IN;CO\"PD99,99;\";PU0,0;PD10,0;PU;", {{1, false, {{0, 0}, {10, 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.text);
        EXPECT_EQ(parsed.result, 1);
        EXPECT_TRUE(parsed.report.IsAccepted()) << parsed.report.GetRefusal().GetString();
        EXPECT_EQ(parsed.polylines, c.polylines);
    }
}

TEST(HpglDialect, PrinterLanguageWrappersAreSkippedWhole) {
    const std::string bare = "IN;SP1;PU0,0;PD100,0,100,100;PU;SP2;PU200,0;PD300,0;PU;";
    const std::string pjl =
        "\x1b%-12345X@PJL JOB NAME=\"plot\"\r\n@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE=PCL\r\n"
        "\x1b"
        "E\x1b&l0O\x1b*b5WPD9,9"  // a raster row whose five bytes look like an instruction
        "PCL text PD77,77;"       // PCL text, not part of the plot
        "\x1b%0B" +
        bare + "\x1b%0A\x1b" + "E\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X";
    const std::string deviceControl = "\x1b.(;\x1b.I81;;17:\x1b.N;19:" + bare + "\x1b.)";
    const Parsed reference = Parse(bare);
    ASSERT_EQ(reference.polylines.size(), 2u);
    // Some devices pad the end of a plot file with zero bytes and ^Z.
    const std::string padded = bare + std::string(4096, '\0') + "\x1a";
    for (const std::string& text : {pjl, deviceControl, padded}) {
        const Parsed parsed = Parse(text);
        EXPECT_EQ(parsed.result, 1);
        EXPECT_EQ(parsed.polylines, reference.polylines);
        EXPECT_TRUE(parsed.report.IsClean());
    }
}

TEST(HpglDialect, RefusedTexts) {
    const std::string damaged = ReencodedAsUtf8(SquarePe(64, 0));
    ASSERT_NE(damaged, SquarePe(64, 0));
    const std::string dxf =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$PDMODE\n70\n0\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0.0\n20\n0.0\n11\n5.0\n21\n5.0\n"
        "0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"damaged PE", damaged},
        {"binary noise", ruviri::test::NoiseBytes(4096, 7u)},
        {"a DXF drawing", dxf},
        {"plain prose", "This is a letter, not a plot. Kind regards, the sender."},
        {"PE ending between x and y", "IN;PU0,0;PE" + Encoded(5) + ";"},
        {"too short", "PU0,0;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBinaryPolyLineList list;
        ASSERT_EQ(list.ParseHPGLText("SP2;PU0,0;PD10,0;PU;"), 1);
        const Parsed before{0, HpglPolylines(list), {}, list.GetCurrentPen()};
        EXPECT_EQ(list.ParseHPGLText(CString(c.text)), 0);
        EXPECT_FALSE(list.GetReport().IsAccepted());
        EXPECT_FALSE(list.GetReport().GetRefusal().IsEmpty());
        // Nothing of a refused text reaches the list.
        EXPECT_EQ(HpglPolylines(list), before.polylines);
        EXPECT_EQ(list.GetCurrentPen(), before.pen);
    }
}

TEST(HpglDialect, ReportCountsInstructionsNotImported) {
    const Parsed parsed =
        Parse("IN;PU0,0;PD10,0;AA0,0,90;AA0,0,-90;PU;LBtext\x03RO90;PM0;PD5,5;PM2;FP;EP;ZQ1;PU;");
    EXPECT_EQ(parsed.result, 1);
    EXPECT_TRUE(parsed.report.IsAccepted());
    EXPECT_EQ(parsed.report.GetNotImportedCount("AA"), 2);
    EXPECT_EQ(parsed.report.GetNotImportedCount("LB"), 1);
    EXPECT_EQ(parsed.report.GetNotImportedCount("RO"), 1);
    EXPECT_EQ(parsed.report.GetNotImportedCount("PM"), 2);
    EXPECT_EQ(parsed.report.GetNotImportedCount("FP"), 1);
    EXPECT_EQ(parsed.report.GetNotImportedCount("EP"), 1);
    EXPECT_EQ(parsed.report.GetNotImportedCount("ZQ"), 1);  // unknown instructions are named too
    EXPECT_EQ(parsed.report.GetNotImportedCount("PD"), 0);
    const CString message = parsed.report.GetMessageText("plot.plt");
    EXPECT_NE(message.Find("plot.plt"), -1);
    EXPECT_NE(message.Find("AA: 2"), -1) << message.GetString();

    // Lower-case instructions are not read, and the report says so.
    const Parsed lower = Parse("pu0,0;pd10,0;");
    EXPECT_EQ(lower.result, 1);
    EXPECT_TRUE(lower.polylines.empty());
    EXPECT_EQ(lower.report.GetNotImportedCount("pd"), 1);

    EXPECT_TRUE(Parse(kSquarePa).report.IsClean());
}

TEST(HpglDialect, DriverLikePlotOfFiftyThousandVectorsReadsQuickly) {
    // Rows of short strokes, as a driver writes hatching: PE runs and PA runs alternate.
    std::string text = "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\nIN;SP1;";
    int vectors = 0;
    int row = 0;
    while (vectors < 50000) {
        const int y = row * 40;
        if (row % 2 == 0) {
            text += "PE<=" + Pair(0, y);
            for (int i = 0; i < 100; ++i)
                text += Pair(i % 2 == 0 ? 37 : 41, i % 2 == 0 ? 9 : -9);
            text += ";";
        } else {
            text += "PU0," + std::to_string(y) + ";PD";
            int x = 0;
            for (int i = 0; i < 100; ++i) {
                x += i % 2 == 0 ? 37 : 41;
                text += std::to_string(x) + "," + std::to_string(y + (i % 2 == 0 ? 9 : 0));
                text += i < 99 ? "," : ";";
            }
        }
        text += "PU;";
        vectors += 100;
        ++row;
    }
    const auto start = std::chrono::steady_clock::now();
    const Parsed parsed = Parse(text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(parsed.result, 1);
    ASSERT_EQ(parsed.polylines.size(), static_cast<std::size_t>(row));
    std::size_t points = 0;
    int maxX = 0;
    int maxY = 0;
    for (const HpglPolyline& polyline : parsed.polylines) {
        points += polyline.points.size();
        for (const auto& [x, y] : polyline.points) {
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    EXPECT_EQ(points, static_cast<std::size_t>(vectors + row));
    EXPECT_EQ(maxX, 50 * 37 + 50 * 41);
    EXPECT_EQ(maxY, (row - 1) * 40 + 9);
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
}

TEST(ReaderReport, ShownInOneMessageBoxAndLogged) {
    std::vector<std::string> boxes;
    const auto previous = ruviri::SetMessageBoxHandler([&](const char* text, UINT, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    ReaderReport clean;
    EXPECT_TRUE(ShowReaderReport(clean, "a.plt"));
    EXPECT_TRUE(boxes.empty());  // nothing to tell

    ReaderReport notes;
    notes.CountNotImported("AA", 2);
    notes.CountNotImported("LB");
    notes.CountNotImported("AA");
    EXPECT_EQ(notes.GetNotImportedCount("AA"), 3);
    EXPECT_TRUE(ShowReaderReport(notes, "b.plt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The file b.plt was imported. These instructions were not imported:\nAA: 3\nLB: 1");

    ReaderReport refused;
    refused.Refuse("line 3: parameters and expressions are not supported");
    refused.Refuse("a later reason");  // the first one stands
    EXPECT_FALSE(ShowReaderReport(refused, "c.nc"));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1],
              "The file c.nc was not imported: line 3: parameters and expressions are not supported");
    const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    EXPECT_NE(log.find("The file c.nc was not imported"), std::string::npos);
    EXPECT_NE(log.find("AA: 3; LB: 1"), std::string::npos);
    ruviri::SetMessageBoxHandler(previous);
}

namespace {

// A language file written to attack the report's texts: printf directives that would print an
// address, read past the values given or write through one.
TEST(ReaderReport, CraftedLanguageTextsGiveTheBuiltInTextsAndAreLogged) {
    std::vector<std::string> lines(1713, "-");
    lines[1700] = "%p %p %p %s %s";
    lines[1701] = "%s%s%s%s%s%s%s%s";
    lines[1702] = "%s: %d%n";
    const std::filesystem::path path = ruviri::test::ProgramFolder() / "Lang" / "crafted.txt";
    std::string file;
    for (const std::string& line : lines)
        file += line + "\n";
    ruviri::test::WriteFileBytes(path, file);
    ASSERT_TRUE(LoadLangFile(g_LangTable, path.c_str()));
    ASSERT_STREQ(GetLangText(1701), "%s%s%s%s%s%s%s%s");
    std::vector<std::string> boxes;
    const auto previous = ruviri::SetMessageBoxHandler([&](const char* text, UINT, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    // A plotter file with an instruction that is skipped: the report names it.
    const Parsed parsed = Parse("IN;PU0,0;PD10,0;AA0,0,90;PU;");
    EXPECT_TRUE(ShowReaderReport(parsed.report, "plot.plt"));
    ReaderReport refused;
    refused.Refuse("why");
    EXPECT_FALSE(ShowReaderReport(refused, "other.plt"));
    ruviri::SetMessageBoxHandler(previous);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "The file plot.plt was imported. These instructions were not imported:\nAA: 1");
    EXPECT_EQ(boxes[1], "The file other.plt was not imported: why");
    const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
    for (const char* id : {"language text 1700 ", "language text 1701 ", "language text 1702 "})
        EXPECT_NE(log.find(id), std::string::npos) << id;
    g_LangTable.Clear();
}

}  // namespace
