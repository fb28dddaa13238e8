#pragma once
// The kernel's OpenGL view port: the mapping between world millimetres and a window's pixels,
// and the drawing of kernel geometry in immediate mode into the context of a rendering surface.
// No window system is included here: the window implements GlRenderSurface.
//
// The mapping: a scale in world units per pixel and the world point shown at the window's
// centre; y runs up in the world and down in window coordinates (pixel (0, 0) is the top-left
// corner of the client area).
#include <memory>

#include "platform/nestkernel/GeomItem.h"
#include "platform/nestkernel/Polygon2D.h"

namespace ZavaDivedevuz {

// What the view port needs of a window with an OpenGL context.
class GlRenderSurface {
public:
    virtual ~GlRenderSurface() = default;
    // Makes the window's context current with its drawing buffer bound; false when it has no
    // usable context (yet).
    virtual bool MakeSurfaceCurrent() = 0;
    // The client size in pixels.
    virtual int GetSurfaceWidth() const = 0;
    virtual int GetSurfaceHeight() const = 0;
    // Shows what was drawn.
    virtual void PresentSurface() = 0;
};

class GlViewPort {
public:
    // The window and the scale limits (world units per pixel) that zooming stays within. False
    // without a surface or with limits that are not 0 < min <= max.
    bool InitEnv(GlRenderSurface* surface, double minScale, double maxScale);
    // The scale at which rect, grown by factor about its centre, just fits a w x h window; the
    // world point at the window's left-bottom corner at that scale, centred on rect, goes to
    // leftBottom. An empty or degenerate rect counts as at least 1 unit a side.
    double GetFitAllParam(double w, double h, const Rect2D& rect, double factor, Point2D& leftBottom);
    // Shows the view at scale. leftBottom is the left-bottom world point of a w x h window: when it
    // is the point that the last GetFitAllParam gave, at that fit's scale, so a different scale
    // zooms about the fitted centre; any other point is taken at this scale.
    void SetDrawingArea(double scale, double w, double h, const Point2D& leftBottom);
    // Multiplies the scale by factor (below 1 enlarges) keeping the world point under window pixel
    // (x, y) in place.
    void ZoomViewPort(double factor, double x, double y);
    // Moves the picture by dx, dy window pixels (dy down).
    void PanViewPort(double dx, double dy);
    // Forgets the window; drawing does nothing until InitEnv again.
    void ReleaseResource();

    // Painting. Every call after a failed BindRendContext does nothing.
    bool BindRendContext();
    void ClearScreen();
    // COLORREF values, 0x00BBGGRR. The background colour takes effect at the next ClearScreen.
    void SetBackgroundColor(unsigned long color);
    void SetDrawColor(unsigned long color);
    void SetLineWidth(double width);
    void DrawGeomItem(const GeomItemPtr& item);
    void DrawGeomItemList(const GeomItemList& items);
    void DrawGeomItemList(const GeomItemListPtr& items);
    // A closed loop of items (the closing gap drawn), or a polygon.
    void DrawLoop(const GeomItemList& loop);
    void DrawLoop(const Polygon2D& polygon);
    void SwapBuffers();

    bool IsReady() const { return m_pSurface != nullptr; }
    double GetScale() const { return m_dScale; }
    Point2D GetCentre() const { return m_centre; }
    // The window pixel (top-left origin) of a world point in the current mapping, and back.
    void WorldToPixel(double x, double y, double& px, double& py) const;
    void PixelToWorld(double px, double py, double& x, double& y) const;

private:
    double ClampScale(double scale) const;
    void EmitItemPoints(const GeomItem& item, bool withStart);

    GlRenderSurface* m_pSurface = nullptr;
    double m_dMinScale = 1e-5;
    double m_dMaxScale = 1e4;
    double m_dScale = 1.0;
    Point2D m_centre;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    bool m_bFitValid = false;
    double m_dFitScale = 1.0;
    Point2D m_fitLeftBottom;
    bool m_bBound = false;
    unsigned long m_background = 0;
};
using GlViewPortPtr = std::shared_ptr<GlViewPort>;

}  // namespace ZavaDivedevuz
