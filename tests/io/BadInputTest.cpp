/*
 * Feeds damaged, extreme and very long input to the HPGL, SHX font and G-code readers. For each
 * reader a small function reads the bytes and copies what matters into a plain answer struct; the
 * shared harness times that call and then runs the case's check on the answer. The standard cases
 * come from a valid sample, and hand-made cases for number limits, counts, offsets and lengths are
 * added before the run.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "io/GCodePath.h"
#include "io/GCodeReader.h"
#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "io/shx/shxfont.h"
#include "tests/io/BadInputHarness.h"
#include "tests/io/IoTestSupport.h"
#include "tests/io/ShxTestFonts.h"

using namespace ruviri::test;

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();

// What remains of one HPGL parse once the list is gone. The checks run after ReadHpgl has
// returned, so they can see nothing but these values.
struct HpglAnswer {
    int result = 0;
    bool accepted = false;
    CString refusal;
    std::vector<HpglPolyline> polylines;
    int width = 0;
    int height = 0;
    double pn = 0.0;
};

HpglAnswer ReadHpgl(const std::string& bytes) {
    CBinaryPolyLineList list;
    HpglAnswer answer;
    answer.result = list.ParseHPGLText(CString(bytes));
    answer.accepted = list.GetReport().IsAccepted();
    answer.refusal = list.GetReport().GetRefusal();
    answer.polylines = HpglPolylines(list);
    answer.width = list.GetCharWidth();
    answer.height = list.GetCharHeight();
    answer.pn = list.GetPNValue();
    return answer;
}

// One PD with a million pairs: 1,1 then 2,1 and so on, X wrapping to 0 at each thousand so that
// neighbouring points differ. The last pair drops the trailing comma, which would otherwise leave
// an open pair. With the start at 0,0 this makes 1000001 points.
std::string MillionPairs() {
    std::string text = "PU0,0;PD";
    for (int i = 1; i <= 1000000; ++i) {
        text += std::to_string(i % 1000);
        text += i < 1000000 ? ",1," : ",1;PU;";
    }
    return text;
}

}  // namespace

TEST(BadInput, HpglReader) {
    // Besides pen moves, the sample has a label closed by its \x03 end mark, a mark, a character
    // size and a PN value, so that the cuts at every 7th byte fall inside different kinds of
    // command.
    const std::string sample =
        "IN;SP2;PU100,200;PD300,200,300,400;PU;LBlabel\x03;CI5;SI0.2,0.3;PN1500;PU0,0;";
    auto cases = StandardBadInputs<HpglAnswer>(sample, "PD1,2,3,4,",
                                               [](const std::string& bytes, const HpglAnswer& a) {
                                                   // A text that is no plot is refused with a message.
                                                   if (!a.accepted) {
                                                       EXPECT_EQ(a.result, 0);
                                                       EXPECT_FALSE(a.refusal.IsEmpty());
                                                       EXPECT_TRUE(a.polylines.empty());
                                                   } else {
                                                       // An accepted text gives result 1 from 10 bytes on.
                                                       // A shorter one, such as the 7-byte cut "IN;SP2;",
                                                       // gives 0 even when it is accepted.
                                                       EXPECT_EQ(a.result, bytes.size() >= 10 ? 1 : 0);
                                                   }
                                               });
    using Points = std::vector<std::pair<int, int>>;
    // The points are captured by value because the check runs much later, inside RunBadInputs,
    // when the argument is long gone.
    auto onlyPolyline = [](Points points) {
        return [points](const HpglAnswer& a) {
            EXPECT_EQ(a.result, 1);
            ASSERT_EQ(a.polylines.size(), 1u);
            EXPECT_EQ(a.polylines[0].points, points);
        };
    };
    // Plotter numbers have no exponent: the e ends the coordinate list, and its lone x is dropped.
    cases.push_back({"1e308 and -0", "PU0,0;PD1e308,-0;PU;", onlyPolyline({{0, 0}})});
    cases.push_back({"1e308 in a pair", "PU0,0;PD1,1e308;PU;", onlyPolyline({{0, 0}, {1, 1}})});
    // Each coordinate is clamped to the int range on its own. The lower limit is written as
    // -kIntMax - 1 because 2147483648 does not fit an int before the sign is applied.
    cases.push_back({"99999999999 clamps", "PU99999999999,-99999999999;PD5,5;PU;",
                     onlyPolyline({{kIntMax, -kIntMax - 1}, {5, 5}})});
    // The pair is incomplete without its second number, so the whole move is dropped and the line
    // starts at 0,0, not at 7,0.
    cases.push_back({"nan is no number", "PU7,nan;PD5,5;PU;", onlyPolyline({{0, 0}, {5, 5}})});
    // Unlike in a coordinate, the exponent counts in a size: 1e308 is clamped to the largest int.
    // A nan becomes 0, since converting it to int would be undefined.
    cases.push_back({"sizes far out of range", "IN;SI1e308,nan;PU;", [](const HpglAnswer& a) {
                         EXPECT_EQ(a.width, kIntMax);
                         EXPECT_EQ(a.height, 0);
                     }});
    cases.push_back({"negative size", "IN;SI-1e308,-0;PU;", [](const HpglAnswer& a) {
                         EXPECT_EQ(a.width, std::numeric_limits<int>::min());
                         EXPECT_EQ(a.height, 0);
                     }});
    cases.push_back({"PN nan", "IN;PNnan;PU0,0;", [](const HpglAnswer& a) { EXPECT_EQ(a.pn, 0.0); }});
    // The PN value is stored divided by 1000, hence 1e308 gives 1e305.
    cases.push_back(
        {"huge PN", "IN;PN1e308;PU0,0;", [](const HpglAnswer& a) { EXPECT_DOUBLE_EQ(a.pn, 1e305); }});
    // The pen stands on both int limits, so a mark point further out would overflow if it were
    // computed in plain int. The first point of the mark must still be the pen position itself.
    cases.push_back(
        {"mark at the edge of the range", "PU2147483647,-2147483648;CI5;", [](const HpglAnswer& a) {
             ASSERT_EQ(a.polylines.size(), 1u);
             EXPECT_EQ(a.polylines[0].points.front(), std::make_pair(kIntMax, -2147483647 - 1));
         }});
    cases.push_back({"a PD with a million coordinate pairs", MillionPairs(), [](const HpglAnswer& a) {
                         ASSERT_EQ(a.result, 1);
                         std::size_t points = 0;
                         for (const HpglPolyline& p : a.polylines) {
                             // A polyline holds at most 65535 points, so a longer one is split.
                             // Each part after the first adds at most 65534 new points, which
                             // takes at least 16 parts here: 16 parts hold 1000016 points, less 15
                             // repeated ones is 1000001.
                             EXPECT_LE(p.points.size(), 65535u);
                             points += p.points.size();
                         }
                         // Each continuation repeats the point where the previous part stopped.
                         EXPECT_EQ(points - (a.polylines.size() - 1), 1000001u);
                     }});
    // These four have no check: whatever the reader answers, it must come back within the time
    // limit. They repeat letters, digits or commas without a semicolon, where rescanning the rest
    // of the text for each character would take quadratic time.
    cases.push_back({"10 MB of J", LongLine("J"), {}});
    cases.push_back({"10 MB of A", LongLine("A"), {}});
    cases.push_back({"10 MB number after PN", "PN" + LongLine("7"), {}});
    cases.push_back({"10 MB of comma-separated A", LongLine("A,"), {}});
    RunBadInputs<HpglAnswer>(cases, ReadHpgl);
}

namespace {

struct ShxAnswer {
    bool loaded = false;
    int shapes = 0;
    std::size_t vertices = 0;  // of every shape drawn
};

// Loads the font from a temporary file and then draws each shape in the table. Drawing matters
// because a damaged definition may load and cause trouble only when its strokes are run. Empty
// table slots are skipped and not counted.
ShxAnswer ReadShx(const std::string& bytes) {
    shxfont font;
    ShxAnswer answer;
    answer.loaded = font.Load(WriteTempFile(bytes, ".shx").c_str());
    for (const auto& entry : font.table) {
        if (!entry)
            continue;
        ++answer.shapes;
        for (const ShapeStroke& stroke : font.GetCharStrokes(entry->code, 0, 0, 1, 1))
            answer.vertices += stroke.size();
    }
    return answer;
}

// Loading depends on the size alone: 39 bytes fail and 40 succeed, even for noise. A loaded font
// may therefore hold no shapes at all, and callers cannot take success as proof of content.
void ExpectLoadedUnlessShort(const std::string& bytes, const ShxAnswer& answer) {
    EXPECT_EQ(answer.loaded, bytes.size() >= 40);
}

// A shapes file header with the given index count, padded with zeros to the size.
std::string ShapesHeader(std::uint16_t count, std::size_t size) {
    // The text takes 24 bytes and the three words 6 more, so the index starts at byte 30. The size
    // must be at least 30, or the resize would cut the header. At 60 bytes there is room for 7
    // index entries of 4 bytes, far fewer than the counts used below.
    std::string out = "AutoCAD-86 shapes 1.0\r\n\x1A";
    PutWord(out, 1);
    PutWord(out, 255);
    PutWord(out, count);
    out.resize(size, '\0');
    return out;
}

std::vector<BadInputCase<ShxAnswer>> ShxSampleCases(const std::string& kind, const std::string& sample) {
    // Any long file that is no compiled font is read as source text: one long line serves all.
    const std::string longLineUnit = kind == "source" ? "*300,32767," : "";
    auto cases = StandardBadInputs<ShxAnswer>(sample, longLineUnit, ExpectLoadedUnlessShort);
    // Four kinds share the same standard case names; the prefix tells them apart when a case
    // fails.
    for (auto& c : cases)
        c.name = kind + ": " + c.name;
    return cases;
}

}  // namespace

TEST(BadInput, ShxReader) {
    const std::vector<TestShape> shapes = {
        {65, "A", {2, 1, 0x44, 0x40, 0x4C, 12, 2, 0, 127, 7, 66, 0}},
        {66, "B", {2, 1, 10, 1, 0x04, 11, 1, 2, 0, 3, 0x12, 9, 1, 1, 0, 0, 0}},
        {0xB0A1, "", {2, 1, 0x44, 0}}};
    const std::string source =
        "*UNIFONT,6,Test\n6,2,0,0,2,0\n*65,5,a\n2,1,044,040,0\n*DEGREE_SIGN,4,deg\n2,-3,0,0\n";
    std::vector<BadInputCase<ShxAnswer>> cases;
    for (auto& [kind, sample] :
         std::vector<std::pair<std::string, std::string>>{{"shapes", ShapesFile(shapes)},
                                                          {"unifont", UnifontFile(shapes)},
                                                          {"bigfont", BigfontFile(shapes)},
                                                          {"source", source}}) {
        auto more = ShxSampleCases(kind, sample);
        cases.insert(cases.end(), more.begin(), more.end());
    }
    auto noShapes = [](const ShxAnswer& a) {
        EXPECT_TRUE(a.loaded);
        EXPECT_EQ(a.shapes, 0);
    };
    cases.push_back({"shape count 32767 in a 60-byte file", ShapesHeader(32767, 60), noShapes});
    cases.push_back({"shape count 0xFFFF reads as -1", ShapesHeader(0xFFFF, 60), noShapes});
    {
        // The header text is 25 bytes long and one word follows it, so the low and high byte of
        // the entry count are at 27 and 28. With both at 0xFF a signed 16-bit read gives -1, and
        // no entry may be read.
        std::string bigfont = BigfontFile(shapes);
        bigfont[27] = '\xFF';
        bigfont[28] = '\xFF';
        cases.push_back({"bigfont count 0xFFFF reads as -1", bigfont, noShapes});
    }
    {
        std::string bigfont = BigfontFile(shapes);
        bigfont[27] = '\xFF';
        bigfont[28] = '\x7F';
        cases.push_back({"bigfont count 32767 beyond the file", bigfont, [](const ShxAnswer& a) {
                             EXPECT_TRUE(a.loaded);
                             EXPECT_EQ(a.shapes, 3);  // the real entries, then the index runs out
                         }});
    }
    {
        // Every index entry points at the same largest definition the file can give.
        std::string bigfont = std::string("AutoCAD-86 bigfont 1.0\r\n\x1A", 25);
        PutWord(bigfont, 0);
        PutWord(bigfont, 32767);
        PutWord(bigfont, 0);
        // The codes 0x8001 to 0xFFFF differ from each other, so the entries do not simply replace
        // one another. Each claims 65535 bytes from offset 0.
        for (int i = 1; i <= 32767; ++i) {
            bigfont.push_back(static_cast<char>(0x80 | (i >> 8)));
            bigfont.push_back(static_cast<char>(i & 0xFF));
            PutWord(bigfont, 0xFFFF);
            PutLong(bigfont, 0);
        }
        // The index alone would take 262136 bytes, so this cuts the file down to 65536. The
        // definition at offset 0 still fits, and about 8188 entries remain; copying 65535 bytes
        // for each would need more than 500 MB.
        bigfont.resize(0x10000, '\x10');
        cases.push_back({"bigfont definitions sharing bytes", bigfont, [](const ShxAnswer& a) {
                             EXPECT_TRUE(a.loaded);
                             EXPECT_LE(a.shapes, 2);  // no more definition bytes than the file has
                         }});
    }
    {
        std::string bigfont = BigfontFile(shapes);
        // The second entry's offset (after the description entry) becomes negative.
        const std::size_t entry = 31 + 4 + 8 + 4;
        bigfont[entry + 3] = '\x80';
        cases.push_back({"bigfont negative offset", bigfont, [](const ShxAnswer& a) {
                             EXPECT_TRUE(a.loaded);
                             // The later entries have good offsets, yet none of their shapes is
                             // kept: reading ends at the first bad one.
                             EXPECT_EQ(a.shapes, 0);
                         }});
    }
    {
        std::string unifont = UnifontFile(shapes);
        // Bytes 29 and 30 hold the length of the information block, low byte first. A negative
        // length must not move the read position backwards.
        unifont[29] = '\xFF';
        unifont[30] = '\xFF';
        cases.push_back({"unifont information length 0xFFFF reads as -1", unifont, noShapes});
    }
    {
        std::string shapesFile = ShapesFile(shapes);
        shapesFile[32] = '\xFF';  // the description's definition length becomes negative
        shapesFile[33] = '\xFF';
        cases.push_back({"negative definition length", shapesFile, {}});
    }
    const std::string header = "*FONT,6,Numbers\n6,2,0,0,0,0\n";
    // As in the G-code reader, the exponent is not part of the number, so the length is 1 and the
    // shape is kept.
    cases.push_back({"source length 1e308", header + "*65,1e308,a\n2,1,0\n", [](const ShxAnswer& a) {
                         EXPECT_EQ(a.shapes, 1);  // the length reads as 1
                     }});
    cases.push_back({"source length -0", header + "*65,-0,a\n2,1,0\n", noShapes});
    cases.push_back({"source length nan", header + "*65,nan,a\n2,1,0\n", noShapes});
    // The length is beyond the int range and must not wrap round to a small, plausible one.
    cases.push_back({"source length 99999999999", header + "*65,99999999999,a\n2,1,0\n", noShapes});
    cases.push_back(
        {"source lengths beyond the file", header + LongLine("*300,32767\n"), [](const ShxAnswer& a) {
             EXPECT_TRUE(a.loaded);
             // About 950000 headers each claim 32767 bytes, some 31 GB in total. Only about 320
             // definitions of that length fit into 10 MB, so the limit of 400 shows that the
             // claims are held against the file size.
             EXPECT_LE(a.shapes, 400);
         }});
    cases.push_back({"source of one 10 MB line of carriage returns", header + LongLine("\r"), noShapes});
    RunBadInputs<ShxAnswer>(cases, ReadShx);
}

namespace {

struct GCodeAnswer {
    bool accepted = true;
    std::size_t blocks = 0;
    std::size_t segments = 0;
    bool finite = true;  // every block end and segment end
    CPoint3D last;
};

// Splits the bytes into lines, feeds them to the reader, builds the path and keeps plain values.
// Blocks and segments are pointers, so they are examined while reader and path are still alive.
GCodeAnswer ReadGCode(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <= an empty file still gives one empty line, and a final line end gives an empty last
    // line. When no line end is left, find returns npos, min turns it into the size, and start
    // moves past the size to end the loop.
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    CGCodeReader reader;
    FeedGCodeProgram(reader, lines);
    GCodeAnswer answer;
    answer.accepted = reader.GetReport().IsAccepted();
    const auto blocks = reader.GetBlocks();
    answer.blocks = blocks.size();
    CGCodePath path;
    const auto segments = path.Build(reader, 1.0, true);
    answer.segments = segments.size();
    auto finite = [](const CPoint3D& p) {
        return std::isfinite(p.m_dX) && std::isfinite(p.m_dY) && std::isfinite(p.m_dZ);
    };
    for (const PointSegment* block : blocks)
        answer.finite = answer.finite && finite(*block->GetEndPoint());
    for (const LineSegment* segment : segments)
        answer.finite = answer.finite && finite(segment->GetEndPoint());
    // Relies on the start block, which is there even for an empty or refused program; without it
    // back() would be undefined.
    answer.last = *blocks.back()->GetEndPoint();
    return answer;
}

}  // namespace

TEST(BadInput, GCodeReader) {
    const std::string sample =
        "%\nG21 G90 G17\nG0 X10 Y10 Z5\nG1 Z-1 F300 S12000\nG2 X20 Y10 I5 J0\nG3 X10 Y10 R5\n"
        "G91 G1 X-5 ; back\n(tool change) M6 T2\nG18 G2 X5 Z0 I0 K1\nG20 G90 G0 X1 Y1\nM30\n";
    auto cases = StandardBadInputs<GCodeAnswer>(sample, "N100G4P1.5M3S1200(text)",
                                                [](const std::string&, const GCodeAnswer& a) {
                                                    EXPECT_GE(a.blocks, 1u);
                                                    EXPECT_TRUE(a.finite);
                                                });
    // Two blocks are the start and the one motion line.
    auto endsAt = [](double x) {
        return [x](const GCodeAnswer& a) {
            EXPECT_EQ(a.blocks, 2u);
            EXPECT_EQ(a.last.m_dX, x);
            EXPECT_TRUE(a.finite);
        };
    };
    // An exponent is no part of a word: 1e308 reads as X1 and a word e308.
    cases.push_back({"1e308", "G1 X1e308", endsAt(1.0)});
    cases.push_back({"-0", "G1 X-0", endsAt(0.0)});
    // Text where a number must stand refuses the program: no block but the start.
    auto refused = [](const GCodeAnswer& a) {
        EXPECT_EQ(a.blocks, 1u);
        EXPECT_FALSE(a.accepted);
        EXPECT_TRUE(a.finite);
    };
    cases.push_back({"nan", "G1 Xnan", refused});
    cases.push_back({"inf", "G1 XINF", refused});
    // Kept as it is, since coordinates here are doubles and are not clamped to int as in the HPGL
    // reader.
    cases.push_back({"99999999999", "G1 X99999999999", endsAt(99999999999.0)});
    // 400 nines exceed the largest double, about 1.8e308, and would become infinity.
    cases.push_back({"a digit run beyond double", "G1 X" + std::string(400, '9'), refused});
    cases.push_back({"huge arc", "G2 X1 Y0 R99999999999", [](const GCodeAnswer& a) {
                         EXPECT_EQ(a.blocks, 2u);
                         EXPECT_TRUE(a.finite);
                     }});
    cases.push_back({"huge coordinates on an arc", "G3 X99999999999 Y-99999999999 I99999999999 J1",
                     [](const GCodeAnswer& a) {
                         EXPECT_EQ(a.blocks, 2u);
                         EXPECT_TRUE(a.finite);
                     }});
    cases.push_back(
        {"a 10 MB line of motion words", "G1\n" + LongLine("X1.5Y-2Z3"), [](const GCodeAnswer& a) {
             // However many words it has, a line makes one block. Repeated axis words replace each
             // other, so X ends at 1.5 and is not summed up.
             EXPECT_EQ(a.blocks, 3u);  // the start, the G1 line and the long line
             EXPECT_EQ(a.last.m_dX, 1.5);
         }});
    RunBadInputs<GCodeAnswer>(cases, ReadGCode);
}
