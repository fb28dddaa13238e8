/*
 * Ties a Qt OpenGL widget to the kernel's view port, which draws through the surface methods
 * implemented here. InitGlView must run first; until then zooming and panning do nothing. Repaints
 * come through paintGL, which calls the subclass's OnPaint.
 */
#include "dialogs/nest/ViewWndBase.h"

#include <QOpenGLContext>

#include "view/GLFormat.h"

ViewWndBase::ViewWndBase(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(ruviri::CompatibilityGLFormat());
}

// Releases while the widget part of the object still exists, since the view port was set up on
// this widget.
ViewWndBase::~ViewWndBase() {
    ReleaseGlResources();
}

void ViewWndBase::InitGlView() {
    m_pViewPort = std::make_shared<ZavaDivedevuz::GlViewPort>();
    m_pViewPort->InitEnv(this, 1e-5, 10000);
    ZoomToRect(ZavaDivedevuz::Rect2D(0, 10, 0, 10));
}

void ViewWndBase::ZoomToRect(const ZavaDivedevuz::Rect2D& rect) {
    if (!m_pViewPort) {
        return;
    }
    const double w = GetSurfaceWidth();
    const double h = GetSurfaceHeight();
    ZavaDivedevuz::Point2D leftBottom;
    const double scale = m_pViewPort->GetFitAllParam(w, h, rect, 1.2, leftBottom);
    m_pViewPort->SetDrawingArea(1.1 * scale, w, h, leftBottom);
}

void ViewWndBase::ZoomView(int wheelDelta, const CPoint& screenPoint) {
    if (!m_pViewPort || wheelDelta == 0) {
        return;
    }
    const double factor = wheelDelta > 0 ? 1.0 / kZoomFactor : kZoomFactor;
    const QPoint client = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    const double ratio = devicePixelRatioF();
    // Mouse positions are in logical pixels but the surface is measured in device pixels: at a
    // ratio of 1.5, x = 200 becomes 300.
    m_pViewPort->ZoomViewPort(factor, client.x() * ratio, client.y() * ratio);
    update();
}

void ViewWndBase::PanView(double dx, double dy) {
    if (!m_pViewPort) {
        return;
    }
    m_pViewPort->PanViewPort(dx, dy);
    update();
}

void ViewWndBase::ReleaseGlResources() {
    if (m_pViewPort) {
        m_pViewPort->ReleaseResource();
    }
}

// During paintGL Qt has already made the context current. Outside it, the call fails while the
// widget has no valid context yet.
bool ViewWndBase::MakeSurfaceCurrent() {
    if (m_bInPaintGL) {
        return true;
    }
    QOpenGLContext* glContext = context();
    if (!glContext || !glContext->isValid()) {
        return false;
    }
    makeCurrent();
    return QOpenGLContext::currentContext() == glContext;
}

int ViewWndBase::GetSurfaceWidth() const {
    return static_cast<int>(width() * devicePixelRatioF());
}

int ViewWndBase::GetSurfaceHeight() const {
    return static_cast<int>(height() * devicePixelRatioF());
}

void ViewWndBase::PresentSurface() {
    // Qt composes the widget's buffer itself; drawn outside a repaint, the window is asked for one.
    if (!m_bInPaintGL) {
        update();
    }
}

void ViewWndBase::paintGL() {
    // Lets the surface methods tell a Qt repaint from a direct OnPaint call.
    m_bInPaintGL = true;
    OnPaint();
    m_bInPaintGL = false;
}
