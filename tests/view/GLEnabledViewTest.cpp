/*
 * Checks the pixel format helpers as plain functions, then a live view on a shown widget. The
 * format tests send a descriptor through choice, surface format or palette and compare numbers.
 * The view tests share a probe subclass, which counts calls and can swap in other drawing, and a
 * fixture that collects message box texts. Each shows its view first and only then grabs the
 * framebuffer or reads members. The pixel format and the painting flag are static, so what one
 * view leaves there is seen by the next.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "platform/mfc/Mfc.h"
#include "tests/view/GLTestSupport.h"
#include "view/GLEnabledView.h"

namespace {

using ruviri::test::ColorNear;
using ruviri::test::PixelAt;
using ruviri::test::SaveScreenshot;
using ruviri::test::ShowAndWait;

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255);

TEST(GLPixelFormatTest, ChoicesSetColourAndDepthBits) {
    struct Case {
        int color, depth, doubleBuffer;
        int colorBits, depthBits;
        bool doubleBuffered;
    };
    // Out-of-range choices keep the bits the descriptor had (the shared template's 24 and 32).
    const Case cases[] = {{0, 0, 1, 8, 16, true},  {1, 0, 1, 16, 16, true}, {2, 1, 0, 24, 32, false},
                          {3, 1, 1, 32, 32, true}, {7, 0, 1, 24, 16, true}, {-1, 5, 1, 24, 32, true}};
    // The two choices are applied separately: {7, 0} keeps the preset 24 colour bits but still
    // changes the depth from 32 to 16.
    for (const Case& c : cases) {
        PIXELFORMATDESCRIPTOR pfd;
        pfd.cColorBits = 24;
        pfd.cDepthBits = 32;
        ruviri::ApplyPixelFormatChoice(pfd, c.color, c.depth, c.doubleBuffer);
        EXPECT_EQ(pfd.cColorBits, c.colorBits) << c.color;
        EXPECT_EQ(pfd.cDepthBits, c.depthBits) << c.depth;
        EXPECT_EQ((pfd.dwFlags & PFD_DOUBLEBUFFER) != 0, c.doubleBuffered);
        EXPECT_EQ(pfd.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL),
                  PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL);
    }
    // Choices build on what the previous set-up left.
    PIXELFORMATDESCRIPTOR shared;
    shared.cColorBits = 24;
    ruviri::ApplyPixelFormatChoice(shared, 1, 0, 1);
    // Choice 9 is out of range and keeps the 16 set just before; it does not bring back 24.
    ruviri::ApplyPixelFormatChoice(shared, 9, 0, 1);
    EXPECT_EQ(shared.cColorBits, 16);
}

TEST(GLPixelFormatTest, DescriptorBecomesSurfaceFormat) {
    PIXELFORMATDESCRIPTOR pfd;
    ruviri::ApplyPixelFormatChoice(pfd, 1, 0, 1);
    QSurfaceFormat format = ruviri::SurfaceFormatFor(pfd);
    // 16 colour bits split as 5/6/5. Further down, 32 bits give 8 for red and none for alpha.
    EXPECT_EQ(format.redBufferSize(), 5);
    EXPECT_EQ(format.greenBufferSize(), 6);
    EXPECT_EQ(format.blueBufferSize(), 5);
    EXPECT_EQ(format.depthBufferSize(), 16);
    EXPECT_EQ(format.swapBehavior(), QSurfaceFormat::DoubleBuffer);
    EXPECT_EQ(format.profile(), QSurfaceFormat::CompatibilityProfile);
    ruviri::ApplyPixelFormatChoice(pfd, 3, 1, 0);
    format = ruviri::SurfaceFormatFor(pfd);
    EXPECT_EQ(format.redBufferSize(), 8);
    EXPECT_EQ(format.alphaBufferSize(), 0);
    EXPECT_EQ(format.depthBufferSize(), 32);
    EXPECT_EQ(format.swapBehavior(), QSurfaceFormat::SingleBuffer);
    EXPECT_EQ(CGLEnabledView::s_pixelFormat.nSize, 40);
    EXPECT_EQ(CGLEnabledView::s_pixelFormat.nVersion, 1);
}

TEST(GLPixelFormatTest, LogicalPaletteOfThe332Layout) {
    PIXELFORMATDESCRIPTOR pfd;
    pfd.cColorBits = 8;
    pfd.cRedBits = 3;
    pfd.cRedShift = 0;
    pfd.cGreenBits = 3;
    pfd.cGreenShift = 3;
    pfd.cBlueBits = 2;
    pfd.cBlueShift = 6;
    // An index is cut into fields by shift and width: red in bits 0 to 2, green in 3 to 5, blue in
    // 6 and 7. Each field is scaled to 0..255 and rounded to nearest, so a three-bit 1 gives 36
    // and a three-bit 2 gives 73 (from 72.86).
    const std::vector<PALETTEENTRY> palette = ruviri::BuildLogicalPalette(pfd);
    ASSERT_EQ(palette.size(), 256u);
    auto rgb = [&](int i) {
        return std::vector<int>{palette[i].peRed, palette[i].peGreen, palette[i].peBlue};
    };
    EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(255), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(9), (std::vector<int>{36, 36, 0}));                   // red 1, green 1
    EXPECT_EQ(rgb(0x80 | 0x10 | 5), (std::vector<int>{182, 73, 170}));  // red 5, green 2, blue 2
    // System colours, as 0x00BBGGRR.
    EXPECT_EQ(rgb(3), (std::vector<int>{0x80, 0, 0}));
    // From its bits alone, 64 would be blue 85, and 91 below would be (109, 109, 85). The system
    // colours replace such computed entries.
    EXPECT_EQ(rgb(64), (std::vector<int>{0, 0, 0x80}));
    EXPECT_EQ(rgb(236), (std::vector<int>{0xA6, 0xCA, 0xF0}));
    EXPECT_EQ(rgb(247), (std::vector<int>{0xFF, 0xFB, 0xF0}));
    EXPECT_EQ(rgb(91), (std::vector<int>{0x80, 0x80, 0x80}));

    // Another layout gets no system colours; a width of 4 bits scales to 0.
    pfd.cColorBits = 4;
    pfd.cRedBits = 1;
    pfd.cGreenBits = 2;
    pfd.cGreenShift = 1;
    pfd.cBlueBits = 4;
    pfd.cBlueShift = 0;
    const std::vector<PALETTEENTRY> small = ruviri::BuildLogicalPalette(pfd);
    ASSERT_EQ(small.size(), 16u);
    // Index 3 is binary 0011: red is bit 0, so 255; green is bits 1 and 2, holding 1 of 3, so 85.
    EXPECT_EQ(small[3].peRed, 255);
    EXPECT_EQ(small[3].peGreen, 85);
    EXPECT_EQ(small[3].peBlue, 0);
}

TEST(GLPixelFormatTest, ContextFailureMessages) {
    EXPECT_STREQ(ruviri::GLContextFailureMessage(false, false), "ChoosePixelFormat failed");
    EXPECT_STREQ(ruviri::GLContextFailureMessage(true, false),
                 "SetPixelFormat failed (no OpenGL compatible video mode)");
    EXPECT_EQ(ruviri::GLContextFailureMessage(true, true), nullptr);
}

// A view that records its calls and can run a nested paint or draw its own lists.
class ProbeView : public CGLEnabledView {
public:
    // Counted on entry, so a suppressed paint can be told from one that ran but drew nothing.
    int renders = 0;
    int inits = 0;
    bool nestedPaint = false;
    bool defaultScene = true;
    bool drawSlots = false;
    int colorChoice = 2;

    using CGLEnabledView::OnSize;
    // The slot must be a valid, empty index of m_aListIds: an id already there is overwritten
    // without being deleted. The list is only compiled here and shows at the next paint that calls
    // the slots.
    void MakeRedQuadList(int slot) {
        makeCurrent();
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glColor3f(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex2f(-0.5f, -0.5f);
        glVertex2f(0.5f, -0.5f);
        glVertex2f(0.5f, 0.5f);
        glVertex2f(-0.5f, 0.5f);
        glEnd();
        glEndList();
        m_aListIds[slot] = static_cast<int>(list);
        doneCurrent();
    }

protected:
    void InitGLState() override {
        ++inits;
        CGLEnabledView::InitGLState();
    }
    void GetPixelFormatChoice(int& color, int& depth, int& doubleBuffer) override {
        // The base call comes first to fill in depth and doubleBuffer; the colour is replaced
        // after it.
        CGLEnabledView::GetPixelFormatChoice(color, depth, doubleBuffer);
        color = colorChoice;
    }
    void RenderGL() override {
        ++renders;
        // Returns early, so defaultScene and nestedPaint have no effect while drawSlots is set.
        if (drawSlots) {
            CallAllListSlots();
            return;
        }
        if (defaultScene)
            CGLEnabledView::RenderGL();
        if (nestedPaint) {
            // This quad is drawn before the nested call so that a clear in that call would wipe
            // it. nestedPaint stays set, so a nested paint that reached RenderGL would recurse
            // without end.
            glColor3f(0, 0, 1);
            glBegin(GL_QUADS);
            glVertex2f(-1, -1);
            glVertex2f(0, -1);
            glVertex2f(0, 0);
            glVertex2f(-1, 0);
            glEnd();
            paintGL();  // arrives while this paint runs: must neither clear nor draw
        }
    }
};

class GLEnabledViewTest : public ::testing::Test {
protected:
    // The handler keeps each text and answers IDOK, so an error message does not stop the run to
    // wait for a click. It captures this, so TearDown must put the previous handler back before
    // the fixture is destroyed.
    void SetUp() override {
        m_previous = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            m_messages.emplace_back(text);
            return IDOK;
        });
    }
    void TearDown() override { ruviri::SetMessageBoxHandler(m_previous); }
    std::vector<std::string> m_messages;
    ruviri::MessageBoxHandler m_previous;
};

TEST_F(GLEnabledViewTest, DefaultSceneDrawsTheThreeAxisMarks) {
    ProbeView view;
    view.resize(200, 160);
    ASSERT_TRUE(ShowAndWait(view));
    ASSERT_NE(view.m_hGLContext, nullptr);
    EXPECT_EQ(view.inits, 1);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(view.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(view.m_rcClient.right, 200);
    EXPECT_EQ(view.m_rcClient.bottom, 160);
    EXPECT_DOUBLE_EQ(view.m_dAspectRatio, 200.0 / 160.0);

    const QImage image = view.grabFramebuffer();
    SaveScreenshot(image, "glenabledview_axis_marks");
    // Identity matrices: the marks sit at 0.8 .. 0.95 along x and y, the blue one at the centre.
    EXPECT_TRUE(ColorNear(image, int(0.9 * 100 + 100), 80, kRed, 2)) << "red mark near +x";
    // y maps to 80 + 80 * y, counted from the bottom of the image as in OpenGL, so 0.9 falls on
    // 152. Along x, 0.9 falls on 190.
    EXPECT_TRUE(ColorNear(image, 100, int(0.9 * 80 + 80), kGreen, 2)) << "green mark near +y";
    EXPECT_TRUE(ColorNear(image, 100, 80, kBlue, 2)) << "blue mark towards +z";
    EXPECT_TRUE(ColorNear(image, int(0.875 * 100 + 100), 80, kRed, 1));
    EXPECT_TRUE(ColorNear(image, 100, int(0.875 * 80 + 80), kGreen, 1));
    // Cleared white elsewhere.
    EXPECT_EQ(PixelAt(image, 5, 5), kWhite);
    EXPECT_EQ(PixelAt(image, 150, 120), kWhite);
}

TEST_F(GLEnabledViewTest, ZeroSizeKeepsTheClientRectangle) {
    ProbeView view;
    view.resize(120, 60);
    ASSERT_TRUE(ShowAndWait(view));
    // Called directly, so the widget itself keeps its size. One zero side is enough for the call
    // to be ignored; a height of 0 would otherwise divide the aspect ratio.
    view.OnSize(0, 50);
    view.OnSize(40, 0);
    EXPECT_EQ(view.m_rcClient.right, 120);
    EXPECT_EQ(view.m_rcClient.bottom, 60);
    EXPECT_DOUBLE_EQ(view.m_dAspectRatio, 2.0);
    view.OnSize(30, 10);
    EXPECT_EQ(view.m_rcClient.right, 30);
    EXPECT_DOUBLE_EQ(view.m_dAspectRatio, 3.0);
}

TEST_F(GLEnabledViewTest, NestedPaintDrawsNothingAndDoesNotClear) {
    ProbeView view;
    view.defaultScene = false;
    view.nestedPaint = true;
    view.resize(100, 100);
    ASSERT_TRUE(ShowAndWait(view));
    // Showing the view may paint more than once, so the count is taken after it. The grab then
    // adds exactly one.
    const int before = view.renders;
    const QImage image = view.grabFramebuffer();
    EXPECT_EQ(view.renders, before + 1) << "the nested paint must not reach RenderGL";
    // The quad drawn before the nested paint is still there: nothing was cleared.
    EXPECT_EQ(PixelAt(image, 20, 20), kBlue);
    // The quad ends at pixel 50 on both axes, so (20, 20) lies inside it and (80, 80) shows the
    // outer paint's clear.
    EXPECT_EQ(PixelAt(image, 80, 80), kWhite);
    EXPECT_FALSE(CGLEnabledView::s_bPainting);
}

TEST_F(GLEnabledViewTest, ListSlotsAreCalledAndFreedWithTheView) {
    auto view = std::make_unique<ProbeView>();
    view->drawSlots = true;
    view->resize(100, 100);
    ASSERT_TRUE(ShowAndWait(*view));
    QImage image = view->grabFramebuffer();
    EXPECT_EQ(PixelAt(image, 50, 50), kWhite) << "all slots empty: nothing drawn";
    view->MakeRedQuadList(7);
    image = view->grabFramebuffer();
    EXPECT_EQ(PixelAt(image, 50, 50), kRed);
    EXPECT_EQ(PixelAt(image, 5, 5), kWhite);
    const int list = view->m_aListIds[7];
    // glIsList answers for the current context, so the view's own must be current. Painting the
    // list must not have freed it.
    view->makeCurrent();
    EXPECT_TRUE(glIsList(static_cast<GLuint>(list)));
    view->doneCurrent();
    view.reset();  // destruction deletes the lists without a crash
}

TEST_F(GLEnabledViewTest, ChoiceOfTheViewSetsItsFormat) {
    ProbeView view;
    view.colorChoice = 1;
    view.resize(50, 50);
    ASSERT_TRUE(ShowAndWait(view));
    EXPECT_EQ(CGLEnabledView::s_pixelFormat.cColorBits, 16);
    EXPECT_EQ(CGLEnabledView::s_pixelFormat.cDepthBits, 16);
    EXPECT_NE(view.m_hGLContext, nullptr) << "the display gives the nearest visual";
    // Made while the first view still exists: it overwrites the shared descriptor, whose 16 colour
    // bits become 24.
    ProbeView other;
    other.colorChoice = 2;
    other.resize(50, 50);
    ASSERT_TRUE(ShowAndWait(other));
    EXPECT_EQ(CGLEnabledView::s_pixelFormat.cColorBits, 24);
}

TEST_F(GLEnabledViewTest, DumpWritesTheViewParameters) {
    ProbeView view;
    view.setWindowTitle("Probe");
    view.resize(64, 32);
    ASSERT_TRUE(ShowAndWait(view));
    CMemFile file;
    CDumpContext dc(&file);
    view.Dump(dc);
    // Flushed before the bytes are read, since text still held by the dump context would be
    // missing from the file.
    dc.Flush();
    const std::string text(file.GetBytes().begin(), file.GetBytes().end());
    EXPECT_NE(text.find("\nView Parameters\n\tClient Rectangle :"), std::string::npos);
    EXPECT_NE(text.find("\n\tAspect Ratio :2"), std::string::npos);
    EXPECT_NE(text.find("\nWindowTitle :Probe\n"), std::string::npos);
}

}  // namespace
