/*
 * Computes a zoom in pixels per drawing unit and pans in drawing units, which are added before
 * zooming. Both fits first turn the rotation into a quarter number, then take the zoom from the
 * clamped sizes, and last derive the pans, which divide by that zoom. A refused rotation or client
 * returns the default ViewFit with valid false.
 */
#include "app/document/ViewFit.h"

#include <algorithm>

namespace {

constexpr double kMinSize = 0.01;
constexpr double kFill = 0.9;

// The four display rotations; -1 for any other value, and for a client without area, whose
// zoom would be 0 and whose pans would not be numbers.
int QuarterTurn(double rotation, double width, double height) {
    if (!(width > 0.0) || !(height > 0.0)) {
        return -1;
    }
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The comparison is exact, so 360 and -90 are refused as well.
        if (rotation == 90.0 * quarter) {
            return quarter;
        }
    }
    return -1;
}

// 0.9 of the tighter ratio; at 90 and 270 degrees the drawing's x runs along the screen's y.
double FitZoom(int quarter, double dx, double dy, double width, double height) {
    // A 400 x 100 box in an 800 x 600 client gets 0.9 * min(2, 6) = 1.8 here, and 0.9 * min(8,
    // 1.5) = 1.35 when turned by 90 degrees.
    if (quarter % 2 == 0) {
        return kFill * std::min(width / dx, height / dy);
    }
    return kFill * std::min(width / dy, height / dx);
}

}  // namespace

ViewFit FitDrawingToView(double minX, double maxX, double minY, double maxY, double width, double height,
                         double rotation) {
    ViewFit fit;
    const int quarter = QuarterTurn(rotation, width, height);
    if (quarter < 0) {
        return fit;
    }
    // A single point or a straight line has no extent in some direction; the minimum keeps FitZoom
    // from dividing by zero.
    const double dx = std::max(maxX - minX, kMinSize);
    const double dy = std::max(maxY - minY, kMinSize);
    const double cx = (maxX + minX) / 2.0;
    const double cy = (maxY + minY) / 2.0;
    const double r = FitZoom(quarter, dx, dy, width, height);
    fit.valid = true;
    fit.zoom = r;
    switch (quarter) {
        case 0:
            // Puts the box centre at mid-client: for x 0..400, width 800 and r 1.8 the pan is
            // 222.2 - 200 = 22.2, a left margin of 40 pixels.
            fit.panX = width / (2.0 * r) - cx;
            fit.panY = height / (2.0 * r) - cy;
            break;
        case 1:
            fit.panX = width / (2.0 * r) + cy;
            // Starts the box 5 % of the height from the edge; it is centred only when dx sets the
            // zoom, since it then fills 90 %.
            fit.panY = dx / 2.0 - cx + 0.05 * height / r;
            break;
        case 2:
            fit.panX = width / (2.0 * r) + cx;
            fit.panY = height / (2.0 * r) + cy;
            break;
        default:
            fit.panX = width / (2.0 * r) - cy;
            fit.panY = height / (2.0 * r) + cx;
            break;
    }
    return fit;
}

ViewFit FitTableToView(double sizeX, double sizeY, double width, double height, double rotation) {
    ViewFit fit;
    const int quarter = QuarterTurn(rotation, width, height);
    if (quarter < 0) {
        return fit;
    }
    const double sX = std::max(sizeX, kMinSize);
    const double sY = std::max(sizeY, kMinSize);
    const double r = FitZoom(quarter, sX, sY, width, height);
    fit.valid = true;
    fit.zoom = r;
    switch (quarter) {
        case 0:
            // The bracket is the centring gap, positive because the table fills at most 90 % of
            // the width.
            fit.panX = (width / (2.0 * r) - sX / 2.0) * 1.3;
            fit.panY = (height / (2.0 * r) - sY / 2.0) * 3.0;
            break;
        case 1:
            fit.panX = width / (2.0 * r) + sY / 2.0;
            // Dividing by r turns 8 % of the client height into table units.
            fit.panY = 0.08 * height / r;
            break;
        case 2:
            fit.panX = (width / (2.0 * r) + sX / 2.0) * 1.3;
            fit.panY = (height / (2.0 * r) + sY / 2.0) * 1.3;
            break;
        default:
            fit.panX = width / (2.0 * r);
            fit.panY = 1.3 * (sX / 2.0 + height / (2.0 * r));
            break;
    }
    return fit;
}
