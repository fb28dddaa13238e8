// Punch points laid out over a picture, and a copy of the picture with the punch holes drawn in.
#include <cmath>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <string>

#include "base/Log.h"
#include "vision/recognition/ImageTrace.h"

namespace {

constexpr int kMaxColumns = 1000;
// A canvas side beyond this would ask for gigabytes (a polyline far away from the picture).
constexpr double kMaxCanvasSide = 32768.0;
constexpr int kBorder = 8;

}  // namespace

// Splits the picture's width into columns of pitch pixels and appends four heap-allocated points
// per column: left side at -overhang, left and right at rows + overhang, right at -overhang. With
// 250 x 80 pixels, pitch 100, margin 10 and overhang 5, the first column gives (10,-5), (10,85),
// (90,85), (90,-5), and the call returns 3.
int CImageTrace::LayoutPunchPoints(cv::Mat image, int pitch, int margin, int overhang) {
    if (image.empty() || pitch < 1) {
        return 0;
    }
    // An empty picture or a pitch below 1 returns before this and keeps the earlier points; too
    // many columns is found only after they are deleted.
    DeletePunchPoints();
    const int cols = image.cols;
    const int rows = image.rows;
    const int n = cols / pitch;
    if (std::abs(n) > kMaxColumns) {
        return 0;
    }
    const double a = pitch;
    const double b = margin;
    const double c = overhang;
    auto add = [this](double x, double y) { m_vecPunchPoints.push_back(new CPoint3D(x, y, 0.0)); };
    for (int i = 0; i < n; ++i) {
        add(b + a * i, -c);
        add(b + a * i, rows + c);
        add(a * (i + 1) - b, rows + c);
        add(a * (i + 1) - b, -c);
    }
    int columns = n;
    // The leftover strip takes its right side from the picture's edge, not from the pitch: in the
    // 250 pixel example it spans x = 210 to 240.
    if (cols % pitch != 0) {
        add(b + a * n, -c);
        add(b + a * n, rows + c);
        add(cols - b, rows + c);
        add(cols - b, -c);
        ++columns;
    }
    return columns;
}

cv::Mat CImageTrace::DrawPunchMarks(cv::Mat image, const std::vector<CPolyline*>& polylines,
                                    double pixelsPerMm) {
    // The punch points only decide whether anything is drawn; the marks themselves sit at the
    // centres of the polylines' bounding boxes.
    if (m_vecPunchPoints.empty()) {
        return cv::Mat();
    }
    std::vector<cv::Point2d> centres;
    double minX = 999999.0;
    double minY = 999999.0;
    double maxX = -99999.0;
    double maxY = -99999.0;
    for (CPolyline* polyline : polylines) {
        const CBox3D box = polyline->GetBoundingRect(false);
        const cv::Point2d centre((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0);
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) {
            continue;  // a polyline without a position has no place on the canvas
        }
        centres.push_back(centre);
        minX = std::min(minX, centre.x);
        maxX = std::max(maxX, centre.x);
        minY = std::min(minY, centre.y);
        maxY = std::max(maxY, centre.y);
    }
    const MachineParameters* machine = m_pMachinePara;
    const double r = (machine != nullptr ? machine->m_diameter4Punch : 0.0) * pixelsPerMm;
    minX -= r;
    minY -= r;
    maxX += r;
    maxY += r;
    // Widening to the picture comes after the padding by r, so only the marks are padded. Without
    // any centre, the start values give way here to the picture's own bounds.
    maxY = std::max(maxY, static_cast<double>(image.rows));
    minY = std::min(minY, 0.0);
    maxX = std::max(maxX, static_cast<double>(image.cols));
    minX = std::min(minX, 0.0);
    const double height = maxY - minY + kBorder;
    const double width = maxX - minX + kBorder;
    // The negated form also refuses NaN, which fails every comparison. r is bounded separately
    // because a negative r, or a list without centres, can leave the canvas size acceptable while
    // r is too large for the int cast below.
    if (!(height >= 1.0 && height <= kMaxCanvasSide && width >= 1.0 && width <= kMaxCanvasSide) ||
        !(std::fabs(r) <= kMaxCanvasSide)) {
        WriteLog(("Punch marks: a canvas of " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels is too large to draw.")
                     .c_str());
        return cv::Mat();
    }
    const int H = static_cast<int>(height);
    const int W = static_cast<int>(width);
    cv::Mat canvas(H, W, CV_8UC3, cv::Scalar(255, 255, 255));

    if (!image.empty()) {
        cv::Mat bgr;
        if (image.depth() != CV_8U) {
            WriteLog("Punch marks: the picture is not 8-bit and is left off the canvas.");
        } else if (image.channels() == 3) {
            bgr = image;
        } else if (image.channels() == 1) {
            cv::cvtColor(image, bgr, cv::COLOR_GRAY2BGR);
        } else if (image.channels() == 4) {
            cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
        }
        // Channel counts other than 1, 3 and 4 also leave bgr empty, and then only the marks are
        // drawn.
        if (!bgr.empty()) {
            const int column = static_cast<int>(4.0 - minX);
            const int row = static_cast<int>(H - (4.0 - minY) - image.rows);
            // The bounds contain the picture, so it always fits; the clip only guards the copy.
            const cv::Rect target = cv::Rect(column, row, bgr.cols, bgr.rows) & cv::Rect(0, 0, W, H);
            if (target.area() > 0) {
                bgr(cv::Rect(target.x - column, target.y - row, target.width, target.height))
                    .copyTo(canvas(target));
            }
        }
    }
    const int radius = static_cast<int>(r);
    for (const cv::Point2d& centre : centres) {
        // Polyline y grows upwards and canvas rows grow downwards, hence the subtraction from H.
        // For a 200 x 100 picture, r = 10 and a centre at (50,30), the canvas is 208 x 108, the
        // picture starts at (4,4) and the mark lands at (54,74).
        const cv::Point at(static_cast<int>(centre.x - minX + 4.0),
                           static_cast<int>(H - (centre.y - minY + 4.0)));
        // OpenCV rejects a negative radius, while radius 0, as without machine parameters, still
        // leaves a dot.
        if (radius >= 0) {
            cv::circle(canvas, at, radius, cv::Scalar(0, 0, 0), -1, cv::LINE_AA, 0);
        }
    }
    return canvas;
}
