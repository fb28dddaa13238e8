/*
 * Keeps a plane view as a world centre, a scale in world units per pixel and a window size, and
 * draws geometry into it with fixed-function OpenGL. InitEnv comes first, since it supplies the
 * surface and the scale limits. Each frame then runs from BindRendContext through the clear and
 * draw calls to SwapBuffers; outside that span the bound flag is off and drawing does nothing. A
 * larger scale shows more of the world, so it means zooming out.
 */
#include "platform/nestkernel/GlViewPort.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace ZavaDivedevuz {

namespace {
// Arcs are drawn as chords no farther than this many pixels from the true curve.
constexpr double kArcPixelTolerance = 0.25;
// Bounds the vertices of one arc at high zoom; past this limit the chords may stray farther than
// the pixel tolerance.
constexpr int kMaxArcSteps = 4096;

// Red sits in the low byte, so 0xFF0000 is pure blue.
void ColorToGl(unsigned long color, double& r, double& g, double& b) {
    r = (color & 0xFF) / 255.0;
    g = ((color >> 8) & 0xFF) / 255.0;
    b = ((color >> 16) & 0xFF) / 255.0;
}
}  // namespace

bool GlViewPort::InitEnv(GlRenderSurface* surface, double minScale, double maxScale) {
    // The negated comparisons also refuse NaN limits. On refusal the earlier state is left
    // untouched.
    if (!surface || !(minScale > 0.0) || !(maxScale >= minScale)) {
        return false;
    }
    m_pSurface = surface;
    m_dMinScale = minScale;
    m_dMaxScale = maxScale;
    m_dWidth = surface->GetSurfaceWidth();
    m_dHeight = surface->GetSurfaceHeight();
    m_dScale = ClampScale(m_dScale);
    return true;
}

// Infinity and NaN give the minimum scale, as do zero and negative values, so that later divisions
// by the scale get a positive number.
double GlViewPort::ClampScale(double scale) const {
    if (!std::isfinite(scale) || scale <= 0.0) {
        return m_dMinScale;
    }
    return std::clamp(scale, m_dMinScale, m_dMaxScale);
}

double GlViewPort::GetFitAllParam(double w, double h, const Rect2D& rect, double factor,
                                  Point2D& leftBottom) {
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);
    double cx = 0.0;
    double cy = 0.0;
    double rw = 1.0;
    double rh = 1.0;
    if (!rect.IsEmpty()) {
        cx = rect.GetCenterPtX();
        cy = rect.GetCenterPtY();
        rw = rect.GetWidth();
        rh = rect.GetHeight();
        // A box flat in one direction still fits by its other side; only a single point needs a
        // made-up size.
        if (rw <= 0.0 && rh <= 0.0) {
            rw = rh = 1.0;
        }
    }
    const double grow = factor > 0.0 ? factor : 1.0;
    // The larger ratio wins so that both sides fit. A 200 by 100 box in a 100 by 100 window with
    // factor 1 gives max(2, 1) = 2. Clamping to the maximum scale can leave a huge box partly
    // outside.
    const double scale = ClampScale(std::max(grow * rw / w, grow * rh / h));
    leftBottom = Point2D(cx - scale * w / 2.0, cy - scale * h / 2.0);
    // The fit is only remembered here; the view changes when SetDrawingArea is called.
    m_bFitValid = true;
    m_dFitScale = scale;
    m_fitLeftBottom = leftBottom;
    return scale;
}

void GlViewPort::SetDrawingArea(double scale, double w, double h, const Point2D& leftBottom) {
    scale = ClampScale(scale);
    // The corner belongs to the scale it was fitted with. If it comes back unchanged with another
    // scale, the centre is worked out from the fitted scale, so the drawing stays centred. With
    // corner x 0, width 100, fitted scale 2 and new scale 3, the centre stays at 100 instead of
    // moving to 150. The comparison is exact, so a corner altered at all counts as a new one.
    const bool fitted =
        m_bFitValid && leftBottom.X() == m_fitLeftBottom.X() && leftBottom.Y() == m_fitLeftBottom.Y();
    const double reference = fitted ? m_dFitScale : scale;
    m_centre = Point2D(leftBottom.X() + reference * w / 2.0, leftBottom.Y() + reference * h / 2.0);
    m_dScale = scale;
    m_dWidth = w;
    m_dHeight = h;
}

// World y grows upwards and pixel y downwards, hence the opposite signs. With centre (0, 0), scale
// 2 and a 100 by 100 window, (20, 20) lands on pixel (60, 40).
void GlViewPort::WorldToPixel(double x, double y, double& px, double& py) const {
    px = (x - m_centre.X()) / m_dScale + m_dWidth / 2.0;
    py = m_dHeight / 2.0 - (y - m_centre.Y()) / m_dScale;
}

void GlViewPort::PixelToWorld(double px, double py, double& x, double& y) const {
    x = m_centre.X() + (px - m_dWidth / 2.0) * m_dScale;
    y = m_centre.Y() - (py - m_dHeight / 2.0) * m_dScale;
}

void GlViewPort::ZoomViewPort(double factor, double x, double y) {
    if (!(factor > 0.0) || !std::isfinite(factor)) {
        return;
    }
    double wx = 0.0;
    double wy = 0.0;
    // The world point under the pixel is taken before the scale changes, and the centre is then
    // solved to put it back there. Using the clamped scale keeps the view from drifting once a
    // limit is reached.
    PixelToWorld(x, y, wx, wy);
    m_dScale = ClampScale(m_dScale * factor);
    m_centre = Point2D(wx - (x - m_dWidth / 2.0) * m_dScale, wy + (y - m_dHeight / 2.0) * m_dScale);
}

// Takes a pixel offset; the centre moves against it, so the drawing follows the drag.
void GlViewPort::PanViewPort(double dx, double dy) {
    m_centre = Point2D(m_centre.X() - dx * m_dScale, m_centre.Y() + dy * m_dScale);
}

void GlViewPort::ReleaseResource() {
    m_pSurface = nullptr;
    m_bBound = false;
}

bool GlViewPort::BindRendContext() {
    m_bBound = m_pSurface && m_pSurface->MakeSurfaceCurrent();
    if (!m_bBound) {
        return false;
    }
    // The window may have been resized since the fit: keep the centre and the scale.
    m_dWidth = std::max(m_pSurface->GetSurfaceWidth(), 1);
    m_dHeight = std::max(m_pSurface->GetSurfaceHeight(), 1);
    glViewport(0, 0, static_cast<GLsizei>(m_dWidth), static_cast<GLsizei>(m_dHeight));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double halfW = m_dWidth * m_dScale / 2.0;
    const double halfH = m_dHeight * m_dScale / 2.0;
    // The same centre, scale and size drive WorldToPixel, so drawn geometry and converted pixel
    // positions agree.
    glOrtho(m_centre.X() - halfW, m_centre.X() + halfW, m_centre.Y() - halfH, m_centre.Y() + halfH, -1.0,
            1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without a depth test, later drawing covers earlier; lighting or texturing would alter the
    // colours set by SetDrawColor.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    return true;
}

void GlViewPort::ClearScreen() {
    if (!m_bBound) {
        return;
    }
    double r = 0.0, g = 0.0, b = 0.0;
    ColorToGl(m_background, r, g, b);
    glClearColor(static_cast<GLfloat>(r), static_cast<GLfloat>(g), static_cast<GLfloat>(b), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlViewPort::SetBackgroundColor(unsigned long color) {
    m_background = color;
}

void GlViewPort::SetDrawColor(unsigned long color) {
    if (!m_bBound) {
        return;
    }
    double r = 0.0, g = 0.0, b = 0.0;
    ColorToGl(color, r, g, b);
    glColor3d(r, g, b);
}

void GlViewPort::SetLineWidth(double width) {
    if (m_bBound) {
        // OpenGL reports an error for a width of zero or less, so thin values become 1.
        glLineWidth(static_cast<GLfloat>(std::max(width, 1.0)));
    }
}

// Emits vertices only, so the caller must have an open glBegin.
void GlViewPort::EmitItemPoints(const GeomItem& item, bool withStart) {
    if (item.GetType() != GeomItem::kArc) {
        if (withStart) {
            const Point2D s = item.GetStartPoint();
            glVertex2d(s.X(), s.Y());
        }
        const Point2D e = item.GetEndPoint();
        glVertex2d(e.X(), e.Y());
        return;
    }
    const auto& arc = static_cast<const ArcItem&>(item);
    const double radiusPx = arc.GetRadius() / m_dScale;
    int steps = 1;
    if (radiusPx > kArcPixelTolerance) {
        // A chord spanning angle t strays r(1 - cos(t/2)) from the arc; this solves for the
        // largest t within the tolerance. A radius of 100 pixels allows about 0.1414 radians, so a
        // full circle takes 45 steps. The radius check above keeps the acos argument positive.
        const double maxStep = 2.0 * std::acos(1.0 - kArcPixelTolerance / radiusPx);
        steps = static_cast<int>(std::ceil(std::fabs(arc.GetSweepAngle()) / maxStep));
    }
    steps = std::clamp(steps, 1, kMaxArcSteps);
    const Point2D c = arc.GetCenterPoint();
    for (int k = withStart ? 0 : 1; k <= steps; ++k) {
        const double angle = arc.GetStartAngle() + arc.GetSweepAngle() * k / steps;
        glVertex2d(c.X() + arc.GetRadius() * std::cos(angle), c.Y() + arc.GetRadius() * std::sin(angle));
    }
}

void GlViewPort::DrawGeomItem(const GeomItemPtr& item) {
    if (!m_bBound || !item) {
        return;
    }
    glBegin(GL_LINE_STRIP);
    EmitItemPoints(*item, true);
    glEnd();
}

void GlViewPort::DrawGeomItemList(const GeomItemList& items) {
    for (const GeomItemPtr& item : items) {
        DrawGeomItem(item);
    }
}

void GlViewPort::DrawGeomItemList(const GeomItemListPtr& items) {
    if (items) {
        DrawGeomItemList(*items);
    }
}

// Draws the items as one closed outline, so they must be in running order; a gap between
// neighbours is bridged by a straight line.
void GlViewPort::DrawLoop(const GeomItemList& loop) {
    if (!m_bBound || loop.empty()) {
        return;
    }
    glBegin(GL_LINE_LOOP);
    for (const GeomItemPtr& item : loop) {
        if (item) {
            EmitItemPoints(*item, true);
        }
    }
    glEnd();
}

void GlViewPort::DrawLoop(const Polygon2D& polygon) {
    if (!m_bBound || polygon.GetPointList().empty()) {
        return;
    }
    glBegin(GL_LINE_LOOP);
    for (const Point2D& p : polygon.GetPointList()) {
        glVertex2d(p.X(), p.Y());
    }
    glEnd();
}

void GlViewPort::SwapBuffers() {
    if (!m_bBound) {
        return;
    }
    glFlush();
    m_pSurface->PresentSurface();
    // Ends the frame: drawing is ignored until the next BindRendContext.
    m_bBound = false;
}

}  // namespace ZavaDivedevuz
