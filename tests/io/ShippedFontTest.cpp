#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "io/shx/shxfont.h"

namespace {

struct Extent {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
};

Extent ExtentOf(const std::vector<ShapeStroke>& strokes) {
    Extent e;
    for (const ShapeStroke& stroke : strokes) {
        for (const ShapeVertex& v : stroke) {
            e.minX = std::min(e.minX, v.x);
            e.maxX = std::max(e.maxX, v.x);
            e.minY = std::min(e.minY, v.y);
            e.maxY = std::max(e.maxY, v.y);
        }
    }
    return e;
}

}  // namespace

// The text tool's font as the build converts it: every digit and Latin letter reads back
// through our own reader and interpreter, capitals 6 units tall on the baseline.
TEST(ShippedTxtFont, HoldsDigitsAndLettersSixUnitsTall) {
    ASSERT_TRUE(std::filesystem::exists(RUVIRI_TXT_SHX))
        << RUVIRI_TXT_SHX << " was not built: is hershey-fonts-data installed (scripts/install-deps.sh)?";
    shxfont font;
    ASSERT_TRUE(font.Load(RUVIRI_TXT_SHX));
    EXPECT_EQ(font.kind, 0);
    const std::string characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (char ch : characters) {
        const auto strokes = font.GetCharStrokes(static_cast<WORD>(ch), 0, 0, 1, 1);
        EXPECT_FALSE(strokes.empty()) << ch;
        for (const ShapeStroke& stroke : strokes)
            EXPECT_GE(stroke.size(), 2u) << ch;
        const Extent e = ExtentOf(strokes);
        EXPECT_GE(e.minX, 0.0f) << ch;
        EXPECT_LE(e.maxY, 6.0f) << ch;
        EXPECT_GE(e.minY, -2.0f) << ch;
    }
    for (char ch : std::string("EHT")) {
        const Extent e = ExtentOf(font.GetCharStrokes(static_cast<WORD>(ch), 0, 0, 1, 1));
        EXPECT_EQ(e.minY, 0.0f) << ch;
        EXPECT_EQ(e.maxY, 6.0f) << ch;
    }
    // Only the characters the text tool draws.
    EXPECT_EQ(font.FindShape('+'), nullptr);
    EXPECT_EQ(font.FindShape(' '), nullptr);
}
