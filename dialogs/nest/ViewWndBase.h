#pragma once
// The common base of the nesting dialogs' small OpenGL previews: a window with a compatibility
// profile context that the kernel's view port draws into. It creates, fits, zooms, pans and
// releases the view port and remembers the owner's last mouse point for panning; the owning
// dialog routes mouse input to it. Subclasses draw in OnPaint, which runs for every repaint of
// the window and may also be called directly.
#include <QOpenGLWidget>

#include "platform/mfc/Rect.h"
#include "platform/nestkernel/GlViewPort.h"

class ViewWndBase : public QOpenGLWidget, public ZavaDivedevuz::GlRenderSurface {
public:
    explicit ViewWndBase(QWidget* parent = nullptr);
    ~ViewWndBase() override;

    // Creates the view port on the window and fits the world box 0..10 x 0..10.
    void InitGlView();
    // Fits the view to the world rectangle; does not repaint.
    void ZoomToRect(const ZavaDivedevuz::Rect2D& rect);
    // A wheel turn away from the user (positive delta) zooms in by 1 / 1.25, towards the user out
    // by 1.25, about the screen point; a zero delta changes nothing.
    void ZoomView(int wheelDelta, const CPoint& screenPoint);
    void PanView(double dx, double dy);
    void ReleaseGlResources();
    CPoint GetLastPoint() const { return m_lastPoint; }
    void SetLastPoint(const CPoint& point) { m_lastPoint = point; }

    ZavaDivedevuz::GlViewPortPtr GetViewPort() const { return m_pViewPort; }
    virtual void OnPaint() = 0;

    // The rendering surface of the view port.
    bool MakeSurfaceCurrent() override;
    int GetSurfaceWidth() const override;
    int GetSurfaceHeight() const override;
    void PresentSurface() override;

    static constexpr double kZoomFactor = 1.25;

protected:
    void paintGL() override;

    ZavaDivedevuz::GlViewPortPtr m_pViewPort;

private:
    CPoint m_lastPoint{0, 0};
    bool m_bInPaintGL = false;
};
