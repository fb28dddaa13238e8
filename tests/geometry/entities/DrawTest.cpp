/*
 * Draws lines, arcs and ellipses through the OpenGL fixture and checks what reaches GL: the pick
 * names pushed, the current colour, and the state left behind. Drawing works from the cached point
 * list, so BuildPointArray comes before Draw or picking. Hidden and layer flags are consulted at
 * draw time, so the tests flip them on an entity already built.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Line.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using Draw = geometry_test::GLDraw;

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
    // The ellipse takes its angles in radians, so this is one full turn; the arc above uses
    // degrees.
    ellipse.m_dEndAngle = 6.283185307179586;
    ellipse.BuildPointArray();
    ellipse.m_nPickName = 5;
    EXPECT_EQ(PickedNames(ellipse), std::vector<GLuint>{5});

    // Nothing is drawn before the point list exists, nor for a hidden entity or a switched-off layer.
    CLine unbuilt(-10, 0, 10, 0);
    EXPECT_TRUE(PickedNames(unbuilt).empty());
    line.m_bHidden = 1;
    EXPECT_TRUE(PickedNames(line).empty());
    line.m_bHidden = 0;
    EntityLayerTable layers;
    layers.m_aLayers.resize(3);
    // Only layer 2 is switched off, so the line disappears there and returns on layer 1.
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
    // This flag is global, so it has to be set back or the tests that run later would draw
    // selected entities in the plain colour.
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
    // GL starts with a point size of 1, so 3 tells a true restore from a reset to the default.
    glPointSize(3.0f);
    line.Draw(GL_RENDER);
    GLfloat size = 0;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 3.0f);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
