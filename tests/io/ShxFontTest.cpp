/*
 * Loads fonts in the three compiled layouts and as source text, then looks up codes to see which
 * shapes were kept and with which bytes. The files are built in memory and pass through a
 * temporary file, because Load takes a path. A false result from Load differs from a true one with
 * shapes missing: several tests expect a damaged or oversized entry to end the reading while Load
 * still succeeds. The last test checks the number parser of the source form directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/shx/shxfont.h"
#include "tests/io/IoTestSupport.h"
#include "tests/io/ShxTestFonts.h"

using namespace ruviri::test;

namespace {

bool LoadBytes(shxfont& font, const std::string& bytes, const std::string& extension = ".shx") {
    return font.Load(WriteTempFile(bytes, extension).c_str());
}

// A missing shape gives an empty list instead of a null dereference, so tests for absence ask
// FindShape itself.
std::vector<BYTE> DescOf(const shxfont& font, WORD code) {
    const fontchrlink* shape = font.FindShape(code);
    return shape ? shape->desc : std::vector<BYTE>{};
}

}  // namespace

TEST(ShxFontLoad, ShapesFile) {
    shxfont font;
    ASSERT_TRUE(LoadBytes(font, ShapesFile({{65, "A", {2, 1, 0x44, 0}}, {300, "BIG", {2, 1, 0x10, 0}}})));
    EXPECT_EQ(font.kind, 0);
    // 256 slots for the codes 0 to 255, whether used or not, and one more entry for 300.
    EXPECT_EQ(font.table.size(), 257u);
    ASSERT_NE(font.FindShape(65), nullptr);
    EXPECT_EQ(font.FindShape(65)->desc, (std::vector<BYTE>{2, 1, 0x44, 0}));
    EXPECT_EQ(font.FindShape(65)->descLen, 4);
    EXPECT_EQ(font.FindShape(65)->symbolName, "A");
    EXPECT_EQ(DescOf(font, 300), (std::vector<BYTE>{2, 1, 0x10, 0}));
    EXPECT_EQ(font.FindShape(66), nullptr);
    EXPECT_EQ(font.FindShape(301), nullptr);
    EXPECT_EQ(font.FindShape(0), nullptr);  // the description is no shape

    // Without a description every entry is a shape; version digit 1 gives kind 1.
    std::string noDescription = ShapesFile({{49, "ONE", {2, 1, 0x14, 0}}}, "");
    // Index 20 is the last digit of "AutoCAD-86 shapes 1.0", which becomes 1.1.
    noDescription[20] = '1';
    ASSERT_TRUE(LoadBytes(font, noDescription));
    EXPECT_EQ(font.kind, 1);
    EXPECT_NE(font.FindShape(49), nullptr);
    EXPECT_EQ(font.FindShape(65), nullptr);  // the previous contents are gone
}

TEST(ShxFontLoad, RepeatedCodes) {
    shxfont font;
    ASSERT_TRUE(LoadBytes(font, ShapesFile({{65, "A1", {2, 1, 0x11, 0}},
                                            {65, "A2", {2, 1, 0x22, 0}},
                                            {400, "B1", {2, 1, 0x33, 0}},
                                            {400, "B2", {2, 1, 0x44, 0}}})));
    EXPECT_EQ(font.FindShape(65)->symbolName, "A2");   // 1 to 255: the last one read
    EXPECT_EQ(font.FindShape(400)->symbolName, "B1");  // above 255: the first one
}

TEST(ShxFontLoad, FailedLoadKeepsThePreviousFont) {
    shxfont font;
    ASSERT_TRUE(LoadBytes(font, ShapesFile({{65, "A", {2, 1, 0x44, 0}}})));
    EXPECT_FALSE(font.Load((ProgramFolder() / "missing.shx").c_str()));
    // One byte below the smallest size that loads; the font builders pad their files to 40 bytes
    // for this reason.
    EXPECT_FALSE(LoadBytes(font, std::string(39, 'x')));
    EXPECT_NE(font.FindShape(65), nullptr);
    EXPECT_FALSE(font.Load(nullptr));
    EXPECT_FALSE(font.Load(ProgramFolder().c_str()));  // a folder
    // 40 bytes of anything else are shape source text, here without a shape.
    EXPECT_TRUE(LoadBytes(font, std::string(40, 'x')));
    EXPECT_EQ(font.table.size(), 256u);
    EXPECT_EQ(font.FindShape(65), nullptr);
}

TEST(ShxFontLoad, Unifont) {
    shxfont font;
    std::vector<TestShape> shapes = {{0x4E2D, "zhong", {2, 1, 0x44, 0}}, {65, "", {2, 1, 0x40, 0}}};
    ASSERT_TRUE(LoadBytes(font, UnifontFile(shapes)));
    EXPECT_EQ(font.kind, 2);
    EXPECT_EQ(font.FindShape(0x4E2D)->symbolName, "zhong");
    EXPECT_EQ(DescOf(font, 0x4E2D), (std::vector<BYTE>{2, 1, 0x44, 0}));
    // An empty name is not kept.
    EXPECT_FALSE(font.FindShape(65)->symbolName.has_value());
    EXPECT_EQ(DescOf(font, 65), (std::vector<BYTE>{2, 1, 0x40, 0}));
}

TEST(ShxFontLoad, UnifontRecordsWithoutAName) {
    // Records written raw: the only zero byte last, or none at all.
    std::string file = UnifontFile({});
    auto record = [&](WORD code, std::string bytes) {
        PutWord(file, code);
        PutWord(file, static_cast<std::uint16_t>(bytes.size()));
        file += bytes;
    };
    // Signature, shape count, info length and info: 45 bytes, so the records follow directly. The
    // count stays 0, yet both records are expected to load.
    file.resize(25 + 4 + 2 + 14);
    // The length 4 is passed because the literal holds a zero byte. That zero ends the definition;
    // taken as the end of a name, it would leave no shape bytes.
    record(66, std::string("\x02\x01\x44\x00", 4));
    record(67, std::string("\x02\x01\x44", 3));
    shxfont font;
    ASSERT_TRUE(LoadBytes(font, file));
    EXPECT_EQ(DescOf(font, 66), (std::vector<BYTE>{2, 1, 0x44, 0}));
    EXPECT_FALSE(font.FindShape(66)->symbolName.has_value());
    EXPECT_EQ(DescOf(font, 67), (std::vector<BYTE>{2, 1, 0x44}));
}

TEST(ShxFontLoad, UnifontStopsAtARecordLongerThan2048Bytes) {
    // The record of 71 takes 2102 bytes with its name and zero. Shape 72 is well formed but comes
    // after it, so it is lost too.
    std::vector<TestShape> shapes = {
        {70, "F", {2, 1, 0x44, 0}}, {71, "G", std::vector<BYTE>(2100, 0x10)}, {72, "H", {2, 1, 0x44, 0}}};
    shxfont font;
    ASSERT_TRUE(LoadBytes(font, UnifontFile(shapes)));
    EXPECT_NE(font.FindShape(70), nullptr);
    EXPECT_EQ(font.FindShape(71), nullptr);
    EXPECT_EQ(font.FindShape(72), nullptr);
}

TEST(ShxFontLoad, Bigfont) {
    shxfont font;
    // Stored code bytes B0 A1: the first byte is the high byte.
    ASSERT_TRUE(
        LoadBytes(font, BigfontFile({{0xB0A1, "", {2, 1, 0x44, 0}}, {0xB0A2, "nm", {2, 1, 0x40, 0}}})));
    EXPECT_EQ(font.kind, 3);
    EXPECT_EQ(DescOf(font, 0xB0A1), (std::vector<BYTE>{2, 1, 0x44, 0}));  // the leading zero is dropped
    // A name is not split off in a big font: it stays in front of the shape's bytes, with its
    // zero.
    EXPECT_EQ(DescOf(font, 0xB0A2), (std::vector<BYTE>{'n', 'm', 0, 2, 1, 0x40, 0}));
    EXPECT_FALSE(font.FindShape(0xB0A2)->symbolName.has_value());
    EXPECT_EQ(font.FindShape(0xA1B0), nullptr);
}

TEST(ShxFontLoad, BigfontWith128RangesReadsNothing) {
    shxfont font;
    // Load succeeds with no shape read. The second file differs only in having 127 ranges, which
    // shows where the limit lies.
    ASSERT_TRUE(LoadBytes(font, BigfontFile({{0xB0A1, "", {2, 1, 0x44, 0}}}, 128)));
    EXPECT_EQ(font.FindShape(0xB0A1), nullptr);
    ASSERT_TRUE(LoadBytes(font, BigfontFile({{0xB0A1, "", {2, 1, 0x44, 0}}}, 127)));
    EXPECT_NE(font.FindShape(0xB0A1), nullptr);
}

TEST(ShxFontLoad, BigfontStopsAtADefinitionPastTheEnd) {
    std::string file = BigfontFile({{0xB0A1, "", {2, 1, 0x44, 0}}, {0xB0A2, "", {2, 1, 0x40, 0}}});
    // The index still gives 5 bytes for the second definition, but 3 are left in the file.
    file.resize(file.size() - 2);  // the second definition is cut
    shxfont font;
    ASSERT_TRUE(LoadBytes(font, file));
    EXPECT_NE(font.FindShape(0xB0A1), nullptr);
    EXPECT_EQ(font.FindShape(0xB0A2), nullptr);
}

TEST(ShxFontLoad, ShapeSource) {
    const std::string source =
        "; a comment line\r\n"
        "*UNIFONT,6,Test font\n"
        "6,2,0,0,2,0\n"
        "*DEGREE_SIGN,4,deg\n"
        "(2,-3),0\n"
        "7\n"
        "*UNIFONT,2,ignored\n"
        "9,9\n"
        "*65,6,cap   ; trailing comment\n"
        "-012,0A,A,+5\n"
        "*0B0A1,3,wide\n"
        "1\n";
    shxfont font;
    ASSERT_TRUE(LoadBytes(font, source, ".shp"));
    EXPECT_EQ(font.kind, 2);
    // The brackets are ignored, -3 is stored as 0xFD, and the definition goes on over the line end
    // to take the 7.
    EXPECT_EQ(DescOf(font, 176), (std::vector<BYTE>{2, 0xFD, 0, 7}));
    EXPECT_EQ(DescOf(font, 65), (std::vector<BYTE>{0x92, 10, 0, 5, 0, 0}));  // ends early: zeros
    EXPECT_EQ(DescOf(font, 0xB0A1), (std::vector<BYTE>{1, 0, 0}));
    EXPECT_EQ(font.FindShape(9), nullptr);
}

TEST(ShxFontLoad, ShapeSourceStopsAtAShapeWithoutALength) {
    const std::string source = "*FONT,6,Test\n6,2,2,0,0,0\n*66,2,b\n1,0\n*67\n*68,2,d\n1,0\n";
    shxfont font;
    // Source text under the .shx extension: the contents decide how a file is read.
    ASSERT_TRUE(LoadBytes(font, source));
    EXPECT_EQ(font.kind, 0);
    EXPECT_NE(font.FindShape(66), nullptr);
    EXPECT_EQ(font.FindShape(67), nullptr);
    EXPECT_EQ(font.FindShape(68), nullptr);
}

TEST(ParseShapeNumber, Forms) {
    struct Case {
        const char* text;
        SHORT value;
        const char* rest;
    };
    // Parsing stops after the comma and any space behind it. A leading 0 means hexadecimal, with
    // at most four digits kept: 012345 gives 0x1234. A minus before it sets the top bit of the
    // byte or word: 0x12 becomes 0x92, 0xABC becomes 0x8ABC. Decimal values keep their low 16
    // bits, so 65535 reads as -1.
    const Case cases[] = {
        {"12,34", 12, "34"},
        {"-5, 7", -5, "7"},
        {"-012", static_cast<SHORT>(0x92), ""},
        {"0A", 10, ""},
        {"A", 0, ""},
        {"+7", 7, ""},
        {"-0ABC", static_cast<SHORT>(0x8ABC), ""},
        {"012345", 0x1234, ""},
        {"  ", 0, ""},
        {"65535", -1, ""},
        {"99999999999", static_cast<SHORT>(99999999999LL & 0xFFFF), ""},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const char* cursor = text.data();
        EXPECT_EQ(ParseShapeNumber(cursor, text.data() + text.size()), c.value) << c.text;
        EXPECT_STREQ(cursor, c.rest) << c.text;
    }
    // Compares 11 characters, so the comma after the name does not count.
    EXPECT_EQ(CompareNoCaseN("Degree_sign,", "DEGREE_SIGN", 11), 0);
    EXPECT_NE(CompareNoCaseN("DEGREE", "DIAMETER", 6), 0);
}
