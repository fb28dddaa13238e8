/*
 * Draws a height map in two stages: a first pass finds the highest and lowest points, which fix
 * the vertical offset and the colour scale, then lines along both grid directions and a coloured
 * point at each node are sent. Stippling, line width and point size are put back afterwards, while
 * the current colour stays that of the last point.
 */
#include "view/HeightMapDraw.h"

#include <GL/gl.h>

#include "machine/measure/HeightMap.h"

void DrawHeightMap(const CHeightMap& map) {
    const int countX = map.GetCountX();
    const int countY = map.GetCountY();
    if (countX <= 0 || countY <= 0)
        return;
    // Both extremes start from a real point, so heights all above or all below zero still work.
    double highest = map.GetPoint(0, 0).m_dZ;
    double lowest = highest;
    for (int i = 0; i < countX; ++i)
        for (int j = 0; j < countY; ++j) {
            const double z = map.GetPoint(i, j).m_dZ;
            highest = z > highest ? z : highest;
            lowest = z < lowest ? z : lowest;
        }
    auto vertex = [&](int i, int j) {
        const CPoint3D p = map.GetPoint(i, j);
        glVertex4f(static_cast<float>(p.m_dX), static_cast<float>(p.m_dY),
                   static_cast<float>(10.0 * (highest - p.m_dZ)), 1.0f);
    };
    glLineStipple(1, 0x3F07);
    glEnable(GL_LINE_STIPPLE);
    glColor3f(1.0f, 1.0f, 1.0f);
    glLineWidth(0.5f);
    for (int i = 0; i < countX; ++i) {
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j < countY; ++j)
            vertex(i, j);
        glEnd();
    }
    for (int j = 0; j < countY; ++j) {
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < countX; ++i)
            vertex(i, j);
        glEnd();
    }
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
    glPointSize(6.0f);
    // Equal heights leave the fraction undefined: such a map draws all red (the highest colour).
    const double range = highest - lowest;
    glBegin(GL_POINTS);
    for (int i = 0; i < countX; ++i)
        for (int j = 0; j < countY; ++j) {
            const double fraction = range > 0.0 ? (highest - map.GetPoint(i, j).m_dZ) / range : 0.0;
            // Red is the low byte: fraction 0 gives 255, pure red; 1 gives 0xFF0000, pure blue;
            // 0.5 gives 0x7F807F, nearly grey.
            const int c = static_cast<int>(255 + 16711425.0 * fraction);
            glColor3f((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f);
            vertex(i, j);
        }
    glEnd();
    glPointSize(1.0f);
}
