/*
 * Draws lines, arcs and ellipses in a live OpenGL context and checks what they leave behind: pick
 * names in the selection buffer, the current colour, the point size and the stipple flag. The
 * fixture sets up a new context and projection for each test. The tests call BuildPointArray once
 * the geometry is set, because Draw works from the point list.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <memory>
#include <vector>

#include "geometry/Arc.h"
#include "geometry/Ellipse.h"
#include "geometry/Line.h"

namespace {

// A current OpenGL context (compatibility profile) on an offscreen surface; the tests draw in
// selection mode and read back state, so no framebuffer content is needed.
class Draw : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = std::make_unique<QOffscreenSurface>();
        surface_->create();
        context_ = std::make_unique<QOpenGLContext>();
        if (!context_->create() || !context_->makeCurrent(surface_.get())) {
            // The skip returns at once, so the GL calls below run only with a current context.
            GTEST_SKIP() << "no OpenGL context on this display";
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Selection records only primitives that meet this volume, so test geometry has to reach
        // into -100 .. 100 in x and y.
        glOrtho(-100, 100, -100, 100, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        if (context_ != nullptr) {
            context_->doneCurrent();
        }
    }

    // The names of the hit records when the entity draws in selection mode.
    static std::vector<GLuint> PickedNames(CEntity& entity) {
        std::vector<GLuint> buffer(256, 0);
        // OpenGL needs the buffer before selection mode starts, and glInitNames has an effect only
        // inside that mode.
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        entity.Draw(GL_SELECT);
        // Leaving selection mode returns the number of hit records, or -1 if the buffer
        // overflowed; the loop is then skipped and the result is empty.
        const GLint hits = glRenderMode(GL_RENDER);
        std::vector<GLuint> names;
        size_t at = 0;
        for (GLint hit = 0; hit < hits; ++hit) {
            // A record holds the name count, two depths, then the names. With the single name 17,
            // the count is 1, the name is at offset 3 and the next record starts at offset 4.
            const GLuint count = buffer[at];
            for (GLuint k = 0; k < count; ++k) {
                names.push_back(buffer[at + 3 + k]);
            }
            at += 3 + count;
        }
        return names;
    }

    static std::vector<double> CurrentColor() {
        // The query writes RGBA, so four slots are needed before alpha is dropped.
        std::vector<double> color(4, 0.0);
        glGetDoublev(GL_CURRENT_COLOR, color.data());
        color.resize(3);
        return color;
    }

    // Declared before the context so that it is destroyed after it.
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
};

TEST_F(Draw, EntitiesPushTheirPickNames) {
    CLine line(-10, 0, 10, 0);
    line.BuildPointArray();
    line.m_nPickName = 17;
    EXPECT_EQ(PickedNames(line), std::vector<GLuint>{17});

    CArc arc(0, 0, 0, 20, 0, 180);
    arc.BuildPointArray();
    arc.m_nPickName = 23;
    EXPECT_EQ(PickedNames(arc), std::vector<GLuint>{23});

    CEllipse ellipse;
    ellipse.m_dMajorRadius = 30;
    ellipse.m_dMinorRadius = 10;
    ellipse.m_dEndAngle = 6.283185307179586;
    ellipse.BuildPointArray();
    ellipse.m_nPickName = 5;
    EXPECT_EQ(PickedNames(ellipse), std::vector<GLuint>{5});

    // Nothing is drawn before the point list exists, nor for a hidden entity or a switched-off layer.
    CLine unbuilt(-10, 0, 10, 0);
    EXPECT_TRUE(PickedNames(unbuilt).empty());
    line.m_bHidden = 1;
    EXPECT_TRUE(PickedNames(line).empty());
    // Shown again, so that only the layer can suppress the next hit.
    line.m_bHidden = 0;
    EntityLayerTable layers;
    layers.m_aLayers.resize(3);
    layers.m_aLayers[2].m_bVisible = 0;
    line.m_pLayerTable = &layers;
    line.m_nLayer = 2;
    EXPECT_TRUE(PickedNames(line).empty());
    line.m_nLayer = 1;
    EXPECT_EQ(PickedNames(line), std::vector<GLuint>{17});
    // The arc does not consult its layer.
    arc.m_pLayerTable = &layers;
    arc.m_nLayer = 2;
    EXPECT_EQ(PickedNames(arc), std::vector<GLuint>{23});
}

TEST_F(Draw, SelectedEntitiesDrawBlueWhileHighlightingIsOn) {
    CArc arc(0, 0, 0, 20, 0, 180);
    arc.BuildPointArray();
    arc.Draw(GL_RENDER);
    EXPECT_EQ(CurrentColor(), (std::vector<double>{1, 1, 1}));
    arc.m_bSelected = 1;
    arc.Draw(GL_RENDER);
    EXPECT_EQ(CurrentColor(), (std::vector<double>{0, 0, 1}));
    g_bShowSelection = 0;
    arc.Draw(GL_RENDER);
    EXPECT_EQ(CurrentColor(), (std::vector<double>{1, 1, 1}));
    // The flag is global and would otherwise stay off for later tests.
    g_bShowSelection = 1;

    CLine line(0, 0, 1, 1);
    line.m_bSelected = 1;
    line.DrawRubberBand(0);  // the rubber band always uses the entity colour
    EXPECT_EQ(CurrentColor(), (std::vector<double>{1, 1, 1}));
}

TEST_F(Draw, DashedSelectedLineRestoresItsState) {
    CLine line(-10, 0, 10, 0);
    line.BuildPointArray();
    line.m_bDashed = 1;
    line.m_bSelected = 1;
    line.m_MarkDots.Add(new CDot(50, 50, 0));
    // Differs from OpenGL's default of 1, so a reset to the default would not pass as a restore.
    glPointSize(3.0f);
    line.Draw(GL_RENDER);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 3.0f);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
