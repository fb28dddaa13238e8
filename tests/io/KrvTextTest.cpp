#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/polyline/Polyline.h"
#include "io/KrvText.h"
#include "tests/io/IoTestSupport.h"
#include "tests/io/ShxTestFonts.h"

using namespace ruviri::test;

namespace {

// The GBK bytes of 中 are D6 D0; the entity looks it up with D6 as the low byte.
constexpr WORD kZhongKey = 0xD0D6;

// Owns the outlines of one call.
struct Outlines {
    std::vector<CPolyline*> list;
    ~Outlines() {
        for (CPolyline* polyline : list)
            delete polyline;
    }
    std::size_t size() const { return list.size(); }
    // The first vertex of outline n: where the glyph's design origin landed.
    std::pair<double, double> Origin(std::size_t n) const {
        const CPoint3D p = list.at(n)->GetVertex(0);
        return {p.m_dX, p.m_dY};
    }
    std::pair<double, double> Vertex(std::size_t n, int v) const {
        const CPoint3D p = list.at(n)->GetVertex(v);
        return {p.m_dX, p.m_dY};
    }
};

void ExpectNear(std::pair<double, double> actual, std::pair<double, double> expected,
                const std::string& what) {
    EXPECT_NEAR(actual.first, expected.first, 1e-4) << what;
    EXPECT_NEAR(actual.second, expected.second, 1e-4) << what;
}

// Fonts in the test program folder: in txt.shx the letter A is a unit stroke up and B a unit
// stroke right; the big font holds 中 as a unit stroke up.
class KrvTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKrvTextProgramFolder("");
        std::filesystem::remove_all(ProgramFolder() / "shxfont");
        WriteFileBytes(ProgramFolder() / "shxfont" / "txt.shx",
                       ShapesFile({{'A', "A", {2, 1, 0x14, 0}}, {'B', "B", {2, 1, 0x10, 0}}}));
    }
    void InstallBigFont() {
        WriteFileBytes(ProgramFolder() / "shxfont" / "gbcbig.shx",
                       BigfontFile({{kZhongKey, "", {2, 1, 0x14, 0}}}));
    }
    // Height 6 keeps the shape units: one unit is one drawing unit, one step is 6.
    static std::unique_ptr<CKrvText> Straight(double x, double y, double height = 6.0) {
        auto text = std::make_unique<CKrvText>();
        text->SetInsertPoint(new CPoint3D(x, y, 0));
        text->SetHeight(height);
        text->SetWidthFactor(1.0);
        text->SetSpacing(1.0);
        text->SetDirection(0);
        text->SetOffset(0.0);
        text->SetStartDistance(0);
        return text;
    }
};

struct Boxes {
    std::vector<std::string> texts;
    ruviri::MessageBoxHandler previous;
    Boxes() {
        previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            texts.emplace_back(text);
            return IDOK;
        });
    }
    ~Boxes() { ruviri::SetMessageBoxHandler(previous); }
};

}  // namespace

TEST_F(KrvTextTest, StraightLayout) {
    struct Case {
        const char* text;
        std::vector<std::pair<double, double>> origins;
    };
    // Height 10: one step is 10 and a letter's origin sits one height above the pen.
    const Case cases[] = {
        {"AB", {{0, 10}, {10, 10}}},
        {"A B", {{0, 10}, {10, 10}}},
        {" AB", {{10, 10}, {20, 10}}},
        {"A,;B", {{0, 10}, {10, 10}}},
        {"A\xD6", {{0, 10}}},  // a lead byte that is not UTF-8 is no character: nothing
        {"", {}},
        {" .,", {}},
    };
    for (const Case& c : cases) {
        auto text = Straight(0, 0, 10.0);
        Outlines out;
        text->CreateOutlines(c.text, out.list);
        ASSERT_EQ(out.size(), c.origins.size()) << c.text;
        for (std::size_t n = 0; n < c.origins.size(); ++n)
            ExpectNear(out.Origin(n), c.origins[n], c.text);
    }
}

TEST_F(KrvTextTest, OutputListIsReplacedAndAnchorsAreNeeded) {
    Outlines out;
    out.list.push_back(new CPolyline);
    CKrvText noAnchor;
    noAnchor.SetHeight(6);
    noAnchor.CreateOutlines("AB", out.list);
    EXPECT_EQ(out.size(), 0u);
    out.list.push_back(new CPolyline);
    Straight(0, 0)->CreateOutlines("...", out.list);
    EXPECT_EQ(out.size(), 0u);
}

TEST_F(KrvTextTest, GlyphsAreScaledAndStretched) {
    auto text = Straight(100, 50, 12.0);
    text->SetWidthFactor(2.0);
    Outlines out;
    text->CreateOutlines("AB", out.list);
    ASSERT_EQ(out.size(), 2u);
    // A: one unit up, scaled by 12 / 6; B: one unit right, stretched twice more.
    ExpectNear(out.Vertex(0, 0), {100, 62}, "A start");
    ExpectNear(out.Vertex(0, 1), {100, 64}, "A end");
    ExpectNear(out.Vertex(1, 0), {112, 62}, "B start: the step does not stretch");
    ExpectNear(out.Vertex(1, 1), {116, 62}, "B end");
}

TEST_F(KrvTextTest, DoubleByteCharacters) {
    InstallBigFont();
    struct Case {
        const char* text;
        std::vector<std::pair<double, double>> origins;
    };
    // Height 90 keeps the big font's units; one step is 90. A double-byte glyph has its origin
    // at the pen, a letter one height above it.
    const Case cases[] = {
        {"中A", {{0, 0}, {180, 90}}},  // a letter after a double-byte character: two steps
        {"A中", {{0, 90}, {90, 0}}},
        {"中中", {{0, 0}, {90, 0}}},
        {"\xF0\x9F\x98\x80"
         "A",
         {{90, 90}}},  // no GBK form: one step like punctuation
    };
    for (const Case& c : cases) {
        auto text = Straight(0, 0, 90.0);
        Outlines out;
        text->CreateOutlines(c.text, out.list);
        EXPECT_TRUE(text->m_bFontLoaded) << c.text;
        ASSERT_EQ(out.size(), c.origins.size()) << c.text;
        for (std::size_t n = 0; n < c.origins.size(); ++n)
            ExpectNear(out.Origin(n), c.origins[n], c.text);
    }
}

TEST_F(KrvTextTest, MissingBigFontStopsTheWalkAndSaysWhichFont) {
    Boxes boxes;
    auto text = Straight(0, 0);
    Outlines out;
    text->CreateOutlines("A中B", out.list);
    EXPECT_FALSE(text->m_bFontLoaded);
    ASSERT_EQ(out.size(), 1u);  // the A before it stays
    const std::string big = (ProgramFolder() / "shxfont" / "gbcbig.shx").string();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], text->m_strRefusal.str());
    EXPECT_NE(boxes.texts[0].find(big), std::string::npos) << boxes.texts[0];
    // Drawn again for the preview, the same text is not told twice.
    text->CreateOutlines("A中B", out.list);
    EXPECT_EQ(boxes.texts.size(), 1u);
    std::filesystem::remove(ProgramFolder() / "shxfont" / "txt.shx");
    text->CreateOutlines("AB", out.list);
    EXPECT_FALSE(text->m_bFontLoaded);
    EXPECT_EQ(out.size(), 0u);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[1].find("txt.shx"), std::string::npos) << boxes.texts[1];
}

TEST_F(KrvTextTest, CurveLayout) {
    CCompoundCurve curve;
    curve.m_aVertices.Add(new CDot(0, 0, 0));
    curve.m_aVertices.Add(new CDot(100, 0, 0));
    struct Case {
        const char* name;
        int direction;
        double startDistance;
        std::vector<std::pair<double, double>> origins;
    };
    // Height 6, offset 2. Left side: upright above the curve; right side: below it, turned by
    // 180 degrees. Spaces take a step on a curve.
    const Case cases[] = {
        {"left", 1, 0, {{0, 8}, {12, 8}}},
        {"right", 0, 0, {{0, -8}, {12, -8}}},
        {"start distance 5.7 takes effect as 5", 1, 5.7, {{5, 8}, {17, 8}}},
        {"start distance -5.7 takes effect as -5", 1, -5.7, {{-5, 8}, {7, 8}}},
    };
    for (const Case& c : cases) {
        CKrvText text;
        text.SetGuideCurve(&curve);
        text.SetHeight(6);
        text.SetWidthFactor(1);
        text.SetSpacing(1);
        text.SetOffset(2);
        text.SetDirection(c.direction);
        text.SetStartDistance(static_cast<int>(c.startDistance));
        Outlines out;
        text.CreateOutlines("A B", out.list);
        ASSERT_EQ(out.size(), 2u) << c.name;
        for (std::size_t n = 0; n < 2; ++n)
            ExpectNear(out.Origin(n), c.origins[n], c.name);
        // The A's unit stroke points away from the curve on either side.
        const double up = out.Vertex(0, 1).second - out.Vertex(0, 0).second;
        EXPECT_NEAR(up, c.direction == 1 ? 1.0 : -1.0, 1e-9) << c.name;
    }
    // Characters beyond the curve's end end the text.
    CKrvText longText;
    longText.SetGuideCurve(&curve);
    longText.SetHeight(60);
    longText.SetSpacing(1);
    longText.SetDirection(1);
    Outlines out;
    longText.CreateOutlines("ABABAB", out.list);
    EXPECT_EQ(out.size(), 2u);  // at 0 and 60; 120 lies beyond the end
    // The curve belongs to the document: the entity leaves it alone.
    EXPECT_EQ(curve.m_aVertices.GetSize(), 2);
}

TEST_F(KrvTextTest, ShippedFontDrawsText) {
    ASSERT_TRUE(std::filesystem::exists(RUVIRI_TXT_SHX));
    const auto folder = ProgramFolder() / "shipped";
    std::filesystem::create_directories(folder / "shxfont");
    std::filesystem::copy_file(RUVIRI_TXT_SHX, folder / "shxfont" / "txt.shx",
                               std::filesystem::copy_options::overwrite_existing);
    SetKrvTextProgramFolder(folder.c_str());
    auto text = Straight(0, 0, 6.0);
    Outlines out;
    text->CreateOutlines("Hi 2", out.list);
    SetKrvTextProgramFolder("");
    EXPECT_TRUE(text->m_bFontLoaded);
    // H: three strokes; i: stem and dot; 2: one stroke.
    EXPECT_EQ(out.size(), 6u);
    for (CPolyline* polyline : out.list) {
        for (int v = 0; v < polyline->GetCount(); ++v) {
            EXPECT_GE(polyline->GetVertex(v).m_dY, -2.0);
            EXPECT_LE(polyline->GetVertex(v).m_dY, 12.0);
        }
    }
}

namespace {

// A font whose letter A calls a subshape twice, each of which calls the next one twice, for
// `levels` levels: 2^levels - 1 strokes of two pen positions, from a file of a few hundred bytes.
std::string FanOutFont(int levels) {
    std::vector<TestShape> shapes;
    auto code = [](int level) { return static_cast<std::uint16_t>(level == 0 ? 'A' : 100 + level); };
    for (int level = 0; level < levels; ++level) {
        std::vector<std::uint8_t> bytes = {1, 0x10};
        if (level + 1 < levels) {
            const auto next = static_cast<std::uint8_t>(code(level + 1));
            bytes.insert(bytes.end(), {7, next, 7, next});
        }
        bytes.push_back(0);
        shapes.push_back({code(level), level == 0 ? "A" : "S", bytes});
    }
    shapes.push_back({'B', "B", {2, 1, 0x10, 0}});
    return ShapesFile(shapes);
}

}  // namespace

TEST_F(KrvTextTest, CharacterThatDrawsTooMuchRefusesTheFont) {
    const std::string font = FanOutFont(15);
    ASSERT_LT(font.size(), 400u);
    {
        // The shape interpreter stops such a character at once and draws nothing of it.
        shxfont direct;
        ASSERT_TRUE(direct.Load(WriteTempFile(font, ".shx").c_str()));
        bool tooLarge = false;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(direct.GetCharStrokes('A', 0, 0, 1, 1, &tooLarge).empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_TRUE(tooLarge);
        EXPECT_FALSE(direct.GetCharStrokes('B', 0, 0, 1, 1, &tooLarge).empty());
        EXPECT_FALSE(tooLarge);
        // One level less is a large but drawable character.
        shxfont large;
        ASSERT_TRUE(large.Load(WriteTempFile(FanOutFont(14), ".shx").c_str()));
        EXPECT_EQ(large.GetCharStrokes('A', 0, 0, 1, 1, &tooLarge).size(), 16383u);
        EXPECT_FALSE(tooLarge);
    }
    WriteFileBytes(ProgramFolder() / "shxfont" / "txt.shx", font);
    Boxes boxes;
    auto text = Straight(0, 0);
    Outlines out;
    text->CreateOutlines("BAB", out.list);
    EXPECT_EQ(out.size(), 0u);
    EXPECT_FALSE(text->m_bFontLoaded);
    EXPECT_NE(text->m_strRefusal.Find("txt.shx"), -1) << text->m_strRefusal.GetString();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], text->m_strRefusal.str());
    // The font is not used again, and the operator is not told twice.
    text->CreateOutlines("B", out.list);
    EXPECT_EQ(out.size(), 0u);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

TEST_F(KrvTextTest, TextThatDrawsTooMuchIsNotMade) {
    // Each A draws 32,766 positions, within what a character may; 40 of them pass what a text may.
    WriteFileBytes(ProgramFolder() / "shxfont" / "txt.shx", FanOutFont(14));
    Boxes boxes;
    auto text = Straight(0, 0);
    Outlines out;
    text->CreateOutlines("AAA", out.list);
    EXPECT_EQ(out.size(), 3u * 16383u);
    EXPECT_TRUE(boxes.texts.empty());
    text->CreateOutlines(std::string(40, 'A'), out.list);
    EXPECT_EQ(out.size(), 0u);
    EXPECT_FALSE(text->m_strRefusal.IsEmpty());
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// The text input dialog hands its six values over as entered; only the start distance is a whole
// number, truncated toward zero by the caller's conversion.
TEST(KrvTextLayoutSetters, StoreTheDialogValues) {
    struct Entered {
        double fontSize, charWidth, charSpacing;
        int direction;
        double lineDistance, startDistance;
        double expectedStart;
    };
    const Entered rows[] = {
        {12.8, 3.5, 1.25, 1, 4.75, 12.8, 12.0},
        {5.0, 0.0, 0.0, 0, -2.5, -3.9, -3.0},
        {0.1, 7.125, 2.0, 1, 0.0, 0.99, 0.0},
    };
    for (const Entered& row : rows) {
        CKrvText text;
        text.SetFontSize(row.fontSize);
        text.SetCharWidth(row.charWidth);
        text.SetCharSpacing(row.charSpacing);
        text.SetDirection(row.direction);
        text.SetLineDistance(row.lineDistance);
        text.SetStartDistance(static_cast<int>(row.startDistance));
        EXPECT_EQ(text.m_dHeight, row.fontSize);
        EXPECT_EQ(text.m_dCharWidth, row.charWidth);
        EXPECT_EQ(text.m_dCharSpacing, row.charSpacing);
        EXPECT_EQ(text.m_nDirection, row.direction);
        EXPECT_EQ(text.m_dOffset, row.lineDistance);
        EXPECT_EQ(text.m_dStartDistance, row.expectedStart);
        // The factors the outlines are drawn with are not the operator's millimetres.
        EXPECT_EQ(text.m_dWidthFactor, 1.0);
        EXPECT_EQ(text.m_dSpacing, 1.0);
    }
}
