#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/view/GLTestSupport.h"
#include "view/Ruler/GLFont.h"
#include "view/Ruler/GLText.h"

// Faces used: "DejaVu Sans" (installed), and "宋体" (a double-byte face name that fontconfig maps to
// its DejaVu substitute, which has the Greek and Latin letters drawn below).

namespace {

using ruviri::test::CountColor;
using ruviri::test::DrawWidget;
using ruviri::test::SaveScreenshot;
using ruviri::test::ShowAndWait;

const char* kDoubleByteFace = "\xE5\xAE\x8B\xE4\xBD\x93";  // 宋体

// Vertices and primitive kinds that some drawing sends down, read back in feedback mode.
struct Feedback {
    std::vector<float> x, y, z;
    int polygons = 0;
    int lines = 0;
    int bitmaps = 0;
    float MinX() const { return *std::min_element(x.begin(), x.end()); }
    float MaxX() const { return *std::max_element(x.begin(), x.end()); }
    float MinY() const { return *std::min_element(y.begin(), y.end()); }
    float MaxY() const { return *std::max_element(y.begin(), y.end()); }
    float MinZ() const { return *std::min_element(z.begin(), z.end()); }
    float MaxZ() const { return *std::max_element(z.begin(), z.end()); }
};

template <typename Draw>
Feedback Capture(Draw draw) {
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const int count = glRenderMode(GL_RENDER);
    Feedback f;
    auto vertex = [&](int& i) {
        f.x.push_back(buffer[i]);
        f.y.push_back(buffer[i + 1]);
        f.z.push_back(buffer[i + 2]);
        i += 3;
    };
    for (int i = 0; i < count;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            ++f.polygons;
            const int n = static_cast<int>(buffer[i++]);
            for (int k = 0; k < n; ++k)
                vertex(i);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            ++f.lines;
            vertex(i);
            vertex(i);
        } else if (token == GL_POINT_TOKEN) {
            vertex(i);
        } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            ++f.bitmaps;
            i += 3;
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
        } else {
            break;
        }
    }
    return f;
}

class GLFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ShowAndWait(m_widget));
        m_widget.makeCurrent();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 400, 0, 200, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { m_widget.doneCurrent(); }
    QOpenGLContext* Context() { return m_widget.context(); }
    DrawWidget m_widget{400, 200};
};

TEST_F(GLFontTest, NoContextNoLists) {
    CGLFont font;
    EXPECT_EQ(font.CreateGLFont(nullptr, "DejaVu Sans", 20), 0);
    EXPECT_EQ(font.GetListBase(), 0);
    EXPECT_FALSE(font.HasDC());
    font.Draw3DText("12", 0, 0, 0.0);  // nothing to draw with: no effect, no crash
    CGLFont unnamed;
    EXPECT_EQ(unnamed.CreateGLFont(nullptr, nullptr, 20), 0);
    EXPECT_STREQ(unnamed.GetFaceName(), "Times New Roman");
    // The face name keeps at most 31 bytes and is never cut inside a character.
    CGLFont longName;
    longName.CreateGLFont(nullptr, "abcdefghijklmnopqrstuvwxyz01234\xE4\xB8\xAD", 20);
    EXPECT_STREQ(longName.GetFaceName(), "abcdefghijklmnopqrstuvwxyz01234");
    longName.CreateGLFont(nullptr, "abcdefghijklmnopqrstuvwxyz0123\xE4\xB8\xAD", 20);
    EXPECT_STREQ(longName.GetFaceName(), "abcdefghijklmnopqrstuvwxyz0123");
}

TEST_F(GLFontTest, SingleByteFaceMakesOutlinesWithTheExtrusionAtCreation) {
    CGLFont font;
    ASSERT_EQ(font.CreateGLFont(Context(), "DejaVu Sans", 20), 1);
    ASSERT_NE(font.GetListBase(), 0);
    EXPECT_FALSE(font.IsDoubleByte());
    EXPECT_TRUE(font.HasDC());
    const GLuint base = static_cast<GLuint>(font.GetListBase());
    EXPECT_TRUE(glIsList(base + 'A'));
    EXPECT_TRUE(glIsList(base + 255));
    // Outline glyphs are one em high: about 0.73 em for a capital, and advance by their width.
    EXPECT_NEAR(CGLFont::s_glyphMetrics['H'].gmfBlackBoxY, 0.73, 0.05);
    EXPECT_GT(CGLFont::s_glyphMetrics['W'].gmfCellIncX, CGLFont::s_glyphMetrics['i'].gmfCellIncX);

    // The depth of the glyphs is the extrusion in force at creation (0.15), whatever is set later.
    font.SetExtrusion(0.6);
    glLoadIdentity();
    const Feedback f = Capture([&] { glCallList(base + 'H'); });
    ASSERT_FALSE(f.z.empty());
    EXPECT_GT(f.polygons, 0);
    // Window depth of the ortho (-100, 100) range: 0.5 at z 0, 0.5 + depth / 200 behind it.
    EXPECT_NEAR(f.MinZ(), 0.5, 1e-5);
    EXPECT_NEAR(f.MaxZ(), 0.5 + 0.15 / 200.0, 1e-5);
    font.DeleteGLFont();
    EXPECT_EQ(font.GetListBase(), 0);
}

TEST_F(GLFontTest, LineModeAndBitmapOnlyMode) {
    CGLFont lines;
    lines.SetOutlineMode(1);
    ASSERT_EQ(lines.CreateGLFont(Context(), "DejaVu Sans", 20), 1);
    Feedback f = Capture([&] { lines.Draw3DText("H", 100, 100, 0.0); });
    EXPECT_GT(f.lines, 0);
    EXPECT_EQ(f.polygons, 0);
    lines.DeleteGLFont();

    CGLFont bitmaps;
    bitmaps.SetOutlineMode(2);
    EXPECT_EQ(bitmaps.CreateGLFont(Context(), "DejaVu Sans", 20), 0);  // no outline call in mode 2
    ASSERT_NE(bitmaps.GetListBase(), 0);
    f = Capture([&] { bitmaps.Draw3DText("Hi", 100, 100, 0.0); });
    EXPECT_EQ(f.bitmaps, 2);
    EXPECT_EQ(f.polygons, 0);
    bitmaps.DeleteGLFont();
}

TEST_F(GLFontTest, ThreeDTextTurnsAboutItsPosition) {
    CGLFont font;
    ASSERT_EQ(font.CreateGLFont(Context(), "DejaVu Sans", 20), 1);
    const Feedback flat = Capture([&] { font.Draw3DText("--", 200, 100, 0.0); });
    const Feedback turned = Capture([&] { font.Draw3DText("--", 200, 100, 90.0); });
    ASSERT_FALSE(flat.x.empty());
    ASSERT_FALSE(turned.x.empty());
    // A dash runs along x; turned by 90 degrees about (200, 100) it runs along y from there.
    EXPECT_GT(flat.MaxX() - flat.MinX(), 3 * (flat.MaxY() - flat.MinY()));
    EXPECT_GT(turned.MaxY() - turned.MinY(), 3 * (turned.MaxX() - turned.MinX()));
    EXPECT_GE(turned.MinY(), 100.0f - 0.5f);
    EXPECT_LE(turned.MaxX(), 200.0f + 0.5f);
    EXPECT_NEAR(turned.MaxY() - turned.MinY(), flat.MaxX() - flat.MinX(), 0.5);
    // The matrix is as it was afterwards.
    GLdouble matrix[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, matrix);
    EXPECT_DOUBLE_EQ(matrix[0], 1.0);
    EXPECT_DOUBLE_EQ(matrix[12], 0.0);
    // Strings are set glyph after glyph: "--" is twice as long as "-".
    const Feedback one = Capture([&] { font.Draw3DText("-", 200, 100, 0.0); });
    EXPECT_GT(flat.MaxX() - one.MinX(), 1.8 * (one.MaxX() - one.MinX()));
    // A zero scale draws nothing.
    font.SetScale(15, 0, 1);
    EXPECT_TRUE(Capture([&] { font.Draw3DText("--", 200, 100, 0.0); }).x.empty());
    font.DeleteGLFont();
}

TEST_F(GLFontTest, DoubleByteFaceMakesGlyphsOnFirstUse) {
    CGLFont font;
    EXPECT_EQ(font.CreateGLFont(Context(), kDoubleByteFace, 20), 0);
    ASSERT_NE(font.GetListBase(), 0);
    EXPECT_TRUE(font.IsDoubleByte());
    EXPECT_TRUE(glIsList(static_cast<GLuint>(font.GetListBase()) + 'A')) << "the bitmap lists stay";
    EXPECT_EQ(font.GetGlyphCount(), 0);

    font.Draw3DText("\xCE\xB1\xCE\xB2\xCE\xB1", 50, 50, 0.0);  // αβα
    EXPECT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(font.GetGlyphIndices(), (std::vector<std::uint16_t>{0, 1, 0}));
    font.Draw3DText("\xCE\xB2\xCE\xB3", 50, 50, 0.0);  // βγ
    EXPECT_EQ(font.GetGlyphCount(), 3);
    EXPECT_EQ(font.GetGlyphIndices(), (std::vector<std::uint16_t>{1, 2}));
    const Feedback f = Capture([&] { font.Draw3DText("\xCE\xB3", 50, 50, 0.0); });
    EXPECT_GT(f.polygons, 0);
    font.DeleteGLFont();
    EXPECT_EQ(font.GetGlyphCount(), 0);
}

std::string Utf8Of(char32_t code) {
    return QString::fromUcs4(&code, 1).toUtf8().toStdString();
}

TEST_F(GLFontTest, TheTwoHundredFiftySeventhGlyphEmptiesTheCache) {
    CGLFont font;
    font.CreateGLFont(Context(), kDoubleByteFace, 20);
    std::string all;
    for (char32_t c = 0x100; c < 0x200; ++c)
        all += Utf8Of(c);
    font.Draw3DText(all.c_str(), 0, 0, 0.0);
    EXPECT_EQ(font.GetGlyphCount(), 256);
    // A new code point finds every slot taken: the cache starts again with this text's glyphs.
    font.Draw3DText("Z\xC4\x80", 0, 0, 0.0);  // "Z" then U+0100
    EXPECT_EQ(font.GetGlyphCount(), 2);
    EXPECT_EQ(font.GetGlyphIndices(), (std::vector<std::uint16_t>{0, 1}));
    // A single text of 300 distinct characters draws its first 256 and leaves the rest out.
    std::string many;
    for (char32_t c = 0x100; c < 0x100 + 300; ++c)
        many += Utf8Of(c);
    font.Draw3DText(many.c_str(), 0, 0, 0.0);
    EXPECT_EQ(font.GetGlyphCount(), 256);
    EXPECT_EQ(font.GetGlyphIndices().size(), 256u);
    EXPECT_EQ(font.GetGlyphIndices().back(), 255);
    font.DeleteGLFont();
}

TEST_F(GLFontTest, LabelsShowOnScreen) {
    m_widget.doneCurrent();
    CGLFont font;
    m_widget.drawer = [&] {
        if (font.GetListBase() == 0)
            font.CreateGLFont(QOpenGLContext::currentContext(), "DejaVu Sans", 20);
        glColor3f(0, 0, 0);
        font.Draw3DText("1250", 40, 80, 0.0);
        font.Draw3DText("-0.25", 200, 40, 90.0);
    };
    const QImage image = m_widget.grabFramebuffer();
    SaveScreenshot(image, "glfont_labels");
    const QColor black(0, 0, 0);
    // Scale 15: "1250" runs about 38 units right of x 40, 11 units up from y 80.
    EXPECT_GT(CountColor(image, 40, 80, 80, 92, black), 40);
    EXPECT_EQ(CountColor(image, 0, 0, 35, 200, black), 0);
    // Turned by 90 degrees the second label runs upwards, to the left of x 200.
    EXPECT_GT(CountColor(image, 186, 40, 200, 80, black), 20);
    EXPECT_EQ(CountColor(image, 205, 0, 400, 70, black), 0);
    m_widget.makeCurrent();
    font.DeleteGLFont();
}

TEST_F(GLFontTest, TextObjectBuildsItsListsOnce) {
    CGLText text;
    EXPECT_EQ(text.GetText(), CString("abc\xE4\xB8\xAD\xE5\x9B\xBD"));
    text.Draw("DejaVu Sans");
    const int base = text.GetListBase();
    ASSERT_NE(base, 0);
    EXPECT_EQ(text.GetListCount(), 6);  // five characters and the compiled string
    const Feedback f = Capture([&] { text.Draw("DejaVu Sans"); });
    EXPECT_EQ(text.GetListBase(), base);
    EXPECT_GT(f.polygons, 0);
    // Direct draws share one glyph cache.
    CGLText direct;
    EXPECT_EQ(direct.DrawString("abca", 4, 0), -1);
    EXPECT_EQ(CGLText::GetDirectGlyphCount(), 3);
    EXPECT_EQ(CGLText::GetDirectGlyphIndices(), (std::vector<std::uint16_t>{0, 1, 2, 0}));
    const Feedback again = Capture([&] { direct.DrawString("abca", 2, 1); });
    EXPECT_GT(again.polygons, 0);
    EXPECT_EQ(direct.DrawString(nullptr, 3, 0), -1);
    text.DeleteLists();
    EXPECT_EQ(text.GetListBase(), 0);
}

}  // namespace
