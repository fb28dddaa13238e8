/*
 * Paints test content in pixel units and reads colours back from the grabbed image. PixelAt turns
 * the y axis over, and ColorNear and CountColor read through it, so a test can use the same
 * coordinates for drawing and for checking.
 */
#include "tests/view/GLTestSupport.h"

#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "view/GLFormat.h"

namespace ruviri::test {

DrawWidget::DrawWidget(int width, int height) {
    setFormat(CompatibilityGLFormat());
    resize(width, height);
}

void DrawWidget::initializeGL() {}

void DrawWidget::paintGL() {
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without the depth test, what the drawer paints later covers what it painted earlier,
    // whatever the z values.
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width(), 0.0, height(), -10000.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (drawer)
        drawer();
}

bool ShowAndWait(QWidget& widget) {
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

QColor PixelAt(const QImage& image, int x, int y) {
    // QImage counts rows from the top: in an image 300 pixels high, y = 0 reads row 299.
    return image.pixelColor(x, image.height() - 1 - y);
}

bool Matches(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

bool ColorNear(const QImage& image, int x, int y, const QColor& color, int radius, int tolerance) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            // Neighbours outside the image are skipped, so a point on the border can be checked
            // too.
            if (px < 0 || py < 0 || px >= image.width() || py >= image.height())
                continue;
            if (Matches(PixelAt(image, px, py), color, tolerance))
                return true;
        }
    return false;
}

int CountColor(const QImage& image, int x0, int y0, int x1, int y1, const QColor& color, int tolerance) {
    int count = 0;
    // Clamped to the image; a rectangle wholly outside it or with swapped corners counts 0.
    for (int y = std::max(0, y0); y <= std::min(y1, image.height() - 1); ++y)
        for (int x = std::max(0, x0); x <= std::min(x1, image.width() - 1); ++x)
            if (Matches(PixelAt(image, x, y), color, tolerance))
                ++count;
    return count;
}

std::string SaveScreenshot(const QImage& image, const std::string& name) {
    const std::filesystem::path folder(RUVIRI_SCREENSHOT_DIR);
    // An existing folder is no error, so repeated runs can share it.
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (name + ".png");
    image.save(QString::fromStdString(path.string()), "PNG");
    return path.string();
}

}  // namespace ruviri::test
