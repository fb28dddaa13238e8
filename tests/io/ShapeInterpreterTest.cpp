/*
 * Draws short shape definitions, given as byte lists, and compares the strokes with known
 * coordinates. A definition becomes shape 65 of a small font that is built in memory, written to a
 * temporary file and read by shxfont::Load, so these cases depend on the loader as well as the
 * interpreter. Draw uses a new font per call, at origin 0 and scale 1; tests that need another
 * code, origin or scale keep their own font. The last test calls the arc geometry without a font.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "io/shx/shxfont.h"
#include "tests/io/IoTestSupport.h"
#include "tests/io/ShxTestFonts.h"

using namespace ruviri::test;

namespace {

using Stroke = std::vector<std::pair<float, float>>;

std::vector<Stroke> Plain(const std::vector<ShapeStroke>& strokes) {
    std::vector<Stroke> out;
    for (const ShapeStroke& stroke : strokes) {
        Stroke plain;
        for (const ShapeVertex& v : stroke)
            plain.emplace_back(v.x, v.y);
        out.push_back(plain);
    }
    return out;
}

// A font whose shape 65 is the given definition, plus the helper shapes 66 (a unit tick up)
// and 67 (a unit stroke to the right that refers to itself).
shxfont& FontWith(shxfont& font, std::vector<BYTE> definition, bool unifont = false) {
    // Shape 67 calls itself with 7, 67, a one-byte number. That holds in the shapes form only: a
    // unifont would read both bytes 67, 0 as the number.
    std::vector<TestShape> shapes = {
        {65, "T", definition}, {66, "TICK", {2, 1, 0x14, 0}}, {67, "SELF", {2, 1, 0x10, 7, 67, 0}}};
    const std::string bytes = unifont ? UnifontFile(shapes) : ShapesFile(shapes);
    EXPECT_TRUE(font.Load(WriteTempFile(bytes, ".shx").c_str()));
    return font;
}

std::vector<Stroke> Draw(std::vector<BYTE> definition, bool unifont = false) {
    shxfont font;
    return Plain(FontWith(font, std::move(definition), unifont).GetCharStrokes(65, 0, 0, 1, 1));
}

}  // namespace

TEST(ShapeInterpreter, Definitions) {
    struct Case {
        const char* name;
        std::vector<BYTE> definition;
        // In the order returned: a subshape's stroke stands before the one still open in its
        // caller.
        std::vector<Stroke> strokes;
    };
    // A vector byte holds the length in its high four bits and the direction in the low four: 0x4C
    // is 4 down. In direction 1, y grows by half the length, truncated: 0x11 goes to (1, 0), then
    // 0x31 adds 3 and 1 to reach (4, 1). With the pen down, divide, multiply, push and the return
    // from a subshape also add a vertex at the current point, which is why some expected points
    // repeat.
    const Case cases[] = {
        {"square", {2, 1, 0x44, 0x40, 0x4C, 0}, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}}},
        {"leading bytes before the first pen command are skipped",
         {0x44, 8, 3, 3, 2, 1, 0x40, 0},
         {{{0, 0}, {4, 0}}}},
        {"direction 1 truncates the half step", {2, 1, 0x11, 0x31, 0}, {{{0, 0}, {1, 0}, {4, 1}}}},
        {"a divided half step does not move", {2, 1, 3, 2, 0x10, 0}, {{{0, 0}, {0, 0}, {0, 0}}}},
        {"multiply", {2, 1, 4, 3, 0x10, 0}, {{{0, 0}, {0, 0}, {3, 0}}}},
        {"two pen downs leave a stroke of one vertex", {1, 1, 0x10, 0}, {{{0, 0}}, {{0, 0}, {1, 0}}}},
        {"pen up keeps the stroke open",
         {1, 0x10, 2, 0x10, 1, 0x10, 0},
         {{{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}}},
        {"displacements", {2, 1, 9, 2, 0, 0, 3, 0, 0, 0}, {{{0, 0}, {2, 0}, {2, 3}, {2, 3}}}},
        {"push and pop", {2, 1, 5, 0x10, 6, 0}, {{{0, 0}, {0, 0}, {1, 0}, {0, 0}}}},
        {"pop of an empty stack is ignored", {2, 6, 1, 0x10, 0}, {{{0, 0}, {1, 0}}}},
        {"octant arc draws one chord", {2, 1, 10, 1, 0x04, 0}, {{{0, 0}, {-2, 0}}}},
        {"clockwise octant arc", {2, 1, 10, 1, 0x84, 0}, {{{0, 0}, {-2, 0}}}},
        {"subshape at the calling origin",
         {2, 0x30, 1, 0x10, 7, 66, 0},
         {{{0, 0}, {0, 1}}, {{3, 0}, {4, 0}, {4, 0}}}},
        {"arguments past the end stop the interpretation", {2, 1, 0x10, 8, 1}, {{{0, 0}, {1, 0}}}},
        {"displacements without their end pair", {2, 1, 9, 1, 1}, {{{0, 0}, {1, 1}}}},
        {"bulge arcs are consumed, not drawn",
         {2, 1, 13, 2, 0, 50, 0, 0, 0x10, 0},
         {{{0, 0}, {0, 0}, {1, 0}}}},
        {"nothing after an end-of-shape byte", {2, 1, 0x10, 0, 0x10, 0}, {{{0, 0}, {1, 0}}}},
        {"no pen command at all", {0x10, 0x20, 0}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.definition), c.strokes) << c.name;
}

// Code 14 guards a command of vertical text: horizontal text skips that command with all its
// argument bytes. Each argument byte here would move the pen (0x44 is a vector of 4 up) if it
// were taken for a command, so a wrong length shows as a shifted stroke.
TEST(ShapeInterpreter, VerticalOnlyCommandIsSkippedWhole) {
    struct Case {
        const char* name;
        std::vector<BYTE> skipped;
        bool unifont;
    };
    // Codes 9 and 13 have no fixed length: they run on to a 0, 0 pair, here 6 and 8 argument
    // bytes. Code 7 followed by 0 is the extended form: two more bytes for the number, then four
    // for position and size.
    const Case cases[] = {
        {"a vector", {0x44}, false},
        {"a divide", {3, 0x44}, false},
        {"a multiply", {4, 0x44}, false},
        {"a push", {5}, false},
        {"a subshape", {7, 66}, false},
        {"an extended subshape", {7, 0, 0, 66, 0x44, 0x44, 0x44, 0x44}, false},
        {"a unifont subshape", {7, 0, 66}, true},
        {"a displacement", {8, 0xFE, 0xFA}, false},
        {"displacements", {9, 0x44, 0x44, 0x24, 0x24, 0, 0}, false},
        {"an octant arc", {10, 0x44, 0x04}, false},
        {"a fractional arc", {11, 0x44, 0x44, 0, 0x44, 0x04}, false},
        {"a bulge arc", {12, 0x44, 0x44, 0x44}, false},
        {"bulge arcs", {13, 0x44, 0x44, 0x44, 0x24, 0x24, 0x24, 0, 0}, false},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> definition = {2, 14};
        definition.insert(definition.end(), c.skipped.begin(), c.skipped.end());
        definition.insert(definition.end(), {1, 0x10, 0});
        EXPECT_EQ(Draw(definition, c.unifont), (std::vector<Stroke>{{{0, 0}, {1, 0}}})) << c.name;
    }
    // A guarded command whose arguments run past the end ends the shape.
    EXPECT_EQ(Draw({2, 1, 0x10, 14, 8, 1}), (std::vector<Stroke>{{{0, 0}, {1, 0}}}));
}

TEST(ShapeInterpreter, PolylinesOwnTheirVertices) {
    shxfont font;
    FontWith(font, {2, 1, 0x44, 0x40, 0x4C, 0});
    // The caller owns the returned polylines and must delete them.
    std::vector<CPolyline*> polylines = font.GetCharPolylines(65, 0, 0, 1, 1);
    ASSERT_EQ(polylines.size(), 1u);
    ASSERT_EQ(polylines[0]->GetCount(), 4);
    const double expected[4][2] = {{0, 0}, {0, 4}, {4, 4}, {4, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(polylines[0]->GetVertex(i).m_dX, expected[i][0]);
        EXPECT_EQ(polylines[0]->GetVertex(i).m_dY, expected[i][1]);
        EXPECT_EQ(polylines[0]->GetVertex(i).m_dZ, 0.0);
    }
    for (CPolyline* polyline : polylines)
        delete polyline;
    EXPECT_TRUE(font.GetCharPolylines(99, 0, 0, 1, 1).empty());
}

// Each level lowers the pen for itself and so adds one stroke, which makes the stroke count a
// count of levels. Without a limit the recursion would not end.
TEST(ShapeInterpreter, SelfReferenceDrawsItsNestingOnce) {
    shxfont font;
    FontWith(font, {2, 1, 0x10, 0});
    // Shape 67 refers to itself: the top level and 16 nested levels are drawn, then it stops.
    EXPECT_EQ(font.GetCharStrokes(67, 0, 0, 1, 1).size(), 17u);
}

TEST(ShapeInterpreter, BulgeArcHalfCircles) {
    for (int h : {127, -127}) {
        // The bulge byte is signed, in steps of 1/127: 127 is a bulge of 1, a half circle, and
        // -127 is stored as 0x81. The move is 2 to the right, so the centre is (1, 0), and a
        // positive bulge passes below it, through (1, -1).
        const auto strokes = Draw({2, 1, 12, 2, 0, static_cast<BYTE>(static_cast<signed char>(h)), 0});
        ASSERT_EQ(strokes.size(), 1u) << h;
        ASSERT_EQ(strokes[0].size(), 9u) << h;  // start, seven inner points, end
        EXPECT_NEAR(strokes[0][4].first, 1.0, 1e-5) << h;
        EXPECT_NEAR(strokes[0][4].second, h > 0 ? -1.0 : 1.0, 1e-5) << h;
        EXPECT_EQ(strokes[0].back(), std::make_pair(2.0f, 0.0f)) << h;
    }
    // A zero bulge is a straight move.
    EXPECT_EQ(Draw({2, 1, 12, 2, 0, 0, 0}), (std::vector<Stroke>{{{0, 0}, {2, 0}}}));
}

TEST(ShapeInterpreter, OriginAndScale) {
    shxfont font;
    FontWith(font, {2, 1, 0x44, 0});
    // The y origin is negated: (10, 5) starts the stroke at (10, -5). The vector of 4 up is
    // doubled, so it ends at -5 + 8 = 3.
    EXPECT_EQ(Plain(font.GetCharStrokes(65, 10, 5, 2, 2)), (std::vector<Stroke>{{{10, -5}, {10, 3}}}));
    EXPECT_TRUE(font.GetCharStrokes(99, 0, 0, 1, 1).empty());
}

TEST(ShapeInterpreter, ExtendedSubshapeIsShifted) {
    shxfont font;
    // Extended reference to 66 with x0 = 3 and y0 = 2: moved right by 3 and down by 2.
    FontWith(font, {2, 7, 0, 0, 66, 3, 2, 4, 4, 0});
    EXPECT_EQ(Plain(font.GetCharStrokes(65, 0, 0, 1, 1)), (std::vector<Stroke>{{{3, -2}, {3, -1}}}));
    // In a unifont the number takes two bytes.
    EXPECT_EQ(Draw({2, 7, 0, 66, 0}, true), (std::vector<Stroke>{{{0, 0}, {0, 1}}}));
}

TEST(BulgeArcGeometry, Results) {
    double cx = 7, cy = 7, r = 7, a = 7, b = 7;
    // The result is 1 for a zero bulge, -1 for equal end points and 0 for an arc. The outputs
    // start at 7 to show below that cx was left alone.
    EXPECT_EQ(BulgeArcGeometry(0, 0, 2, 0, 0.0, cx, cy, r, a, b), 1);
    EXPECT_EQ(BulgeArcGeometry(1, 1, 1, 1, 0.5, cx, cy, r, a, b), -1);
    EXPECT_EQ(cx, 7);
    // A half circle about (1, 0): the start lies left of the centre, at angle pi, and the end
    // right of it, at angle 0.
    ASSERT_EQ(BulgeArcGeometry(0, 0, 2, 0, 1.0, cx, cy, r, a, b), 0);
    EXPECT_DOUBLE_EQ(cx, 1.0);
    EXPECT_DOUBLE_EQ(cy, 0.0);
    EXPECT_DOUBLE_EQ(r, 1.0);
    EXPECT_DOUBLE_EQ(a, M_PI);
    EXPECT_DOUBLE_EQ(b, 0.0);
    EXPECT_TRUE(NearlyEqual(1e-12, 0.0, 1e-11));
    EXPECT_FALSE(NearlyEqual(1e-10, 0.0, 1e-11));
    EXPECT_TRUE(NearlyEqual(1.0, 1.0 + 1e-12, 1e-11));
}
