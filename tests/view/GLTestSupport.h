#pragma once
// Helpers of the view tests: a widget that draws with a callback in pixel coordinates, pixel reads
// in GL coordinates (y up) and screenshots beside the test results.
#include <GL/gl.h>

#include <QColor>
#include <QImage>
#include <QOpenGLWidget>
#include <functional>
#include <string>

namespace ruviri::test {

// An OpenGL widget with a compatibility context whose paint clears to white, sets an orthographic
// projection of one unit per pixel with the origin at the lower left, and calls the drawer.
class DrawWidget : public QOpenGLWidget {
public:
    explicit DrawWidget(int width, int height);
    std::function<void()> drawer;

protected:
    void initializeGL() override;
    void paintGL() override;
};

// Shows the widget and waits until it is exposed.
bool ShowAndWait(QWidget& widget);

// The colour at (x, y) counted from the lower left corner.
QColor PixelAt(const QImage& image, int x, int y);
// Whether a pixel within radius of (x, y) (lower-left coordinates) has the colour, each channel within
// the tolerance.
bool ColorNear(const QImage& image, int x, int y, const QColor& color, int radius = 1, int tolerance = 40);
bool Matches(const QColor& a, const QColor& b, int tolerance = 40);
// Counts the pixels of a colour in a rectangle of lower-left coordinates, corners included.
int CountColor(const QImage& image, int x0, int y0, int x1, int y1, const QColor& color, int tolerance = 40);

// Saves a PNG under the build tree's tests/screenshots folder and returns its path.
std::string SaveScreenshot(const QImage& image, const std::string& name);

}  // namespace ruviri::test
