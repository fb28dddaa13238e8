// The mark and edge recognitions of the camera's capture loop: thresholding and the shape
// features of the resulting blobs, no template model.
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/halcon/Halcon.h"
#include "vision/halcon/MatConversion.h"
#include "vision/halcon/ShapeTemplate.h"

using namespace ruviri::halcon;

namespace {

void LogRecognitionError(const char* where, const HException& error) {
    const std::string line = std::string(where) + ": " +
                             (error.ProcName().empty() ? "" : error.ProcName() + ": ") + error.ErrorMessage();
    WriteLog(line.c_str());
}

double EffectiveRatio(double q) {
    return q > 1 || q <= 0 ? 0.65 : q;
}

// Steps shared by both mark recognitions: stretched grey values, the threshold on the mark's side,
// the connected candidates. False when the frame holds no image.
bool MarkCandidates(const cv::Mat& frame, int t, bool bright, HObject& candidates) {
    const HObject image = MatToHObject(frame);
    if (image.GetKind() != HObject::Kind::Image || image.CountObj() == 0)
        return false;
    HObject scaled, region;
    ScaleImageMax(image, &scaled);
    if (bright)
        FastThreshold(scaled, &region, t, 255, 3);
    else
        FastThreshold(scaled, &region, 0, t, 3);
    Connection(region, &candidates);
    return true;
}

Hlong Count(const HObject& objects) {
    HTuple n;
    CountObj(objects, &n);
    return n.L();
}

// The circle's first selection (area and anisometry) and, among several, outer radius then
// contour length. The constants 3.14 and 6.28 stand as the recognition has always used them.
void SelectCircles(const HObject& candidates, HObject& selected, double r, double q, bool second) {
    SelectShape(candidates, &selected, HTuple{"area", "anisometry"}, "and", HTuple{q * 3.14 * r * r, q},
                HTuple{3.14 * r * r / q, 1 / q});
    if (second && Count(selected) > 1) {
        HObject byRadius;
        SelectShape(selected, &byRadius, "outer_radius", "and", r * q, r / q);
        selected = byRadius;
        if (Count(selected) > 1) {
            HObject byLength;
            SelectShape(selected, &byLength, "contlength", "and", q * 2 * 3.14 * r, 6.28 * r / q);
            selected = byLength;
        }
    }
}

}  // namespace

bool CShapeTemplate::FindSingleMark(cv::Mat frame, int r, int t, double& x, double& y, double& radius,
                                    double q, int shape, bool bright) {
    q = EffectiveRatio(q);
    try {
        HObject candidates, selected;
        if (!MarkCandidates(frame, t, bright, candidates))
            return false;
        const double rr = r;
        if (shape == 0) {
            SelectCircles(candidates, selected, rr, q, true);
        } else if (shape == 1) {
            SelectShape(candidates, &selected, HTuple{"area", "anisometry"}, "and",
                        HTuple{q * 4 * rr * rr, q}, HTuple{4 * rr * rr / q, 1 / q});
            if (Count(selected) > 1) {
                HObject byRadius;
                SelectShape(selected, &byRadius, "inner_radius", "and", rr * q, rr / q);
                selected = byRadius;
                if (Count(selected) > 1) {
                    HObject byLength;
                    SelectShape(selected, &byLength, "contlength", "and", q * 8 * rr, 8 * rr / q);
                    selected = byLength;
                }
            }
        } else {
            SelectShape(candidates, &selected, "outer_radius", "and", q * rr, rr / q);
            if (Count(selected) > 1) {
                HObject byArea;
                SelectShape(selected, &byArea, "area", "and", 0, static_cast<int>(rr * rr));
                selected = byArea;
            }
        }
        if (Count(selected) != 1)
            return false;
        HTuple row, column, circle;
        SmallestCircle(selected, &row, &column, &circle);
        if (circle.Length() != 1)
            return false;
        radius = circle.D();
        if (radius > rr / q || radius < rr * q) {
            radius = 0;
            return false;
        }
        x = column.D();
        y = row.D();
        return true;
    } catch (const HException& error) {
        LogRecognitionError("CShapeTemplate::FindSingleMark", error);
        return false;
    }
}

bool CShapeTemplate::FindTwoCircleMarks(cv::Mat frame, int r, int t, std::vector<CPoint3D>& centres,
                                        double& radius, double q, int shape, bool bright) {
    q = EffectiveRatio(q);
    try {
        HObject candidates, selected;
        if (!MarkCandidates(frame, t, bright, candidates))
            return false;
        const double rr = r;
        SelectCircles(candidates, selected, rr, q, shape == 0);
        if (Count(selected) != 2)
            return false;
        centres.clear();
        for (Hlong i = 1; i <= 2; ++i) {
            HObject one;
            SelectObj(selected, &one, i);
            HTuple row, column, circle;
            SmallestCircle(one, &row, &column, &circle);
            if (circle.Length() != 1)
                return false;
            radius = circle.D();
            if (radius > rr / q || radius < rr * q) {
                radius = 0;
                return false;
            }
            centres.emplace_back(column.D(), row.D(), 0.0);
        }
        return true;
    } catch (const HException& error) {
        LogRecognitionError("CShapeTemplate::FindTwoCircleMarks", error);
        return false;
    }
}

namespace {

// Where a straight edge between a dark and a light area crosses one line of pixels (a column when
// the edge runs along the rows, a row otherwise), to a fraction of a pixel: the dark part of a
// window about the guess, summed pixel by pixel by how dark each is, measured from the window's
// dark end. A pixel that the edge covers in part counts by the part, so the position does not
// jump from pixel to pixel. NaN when the window does not hold dark on one end and light on the
// other.
double EdgeCrossing(const cv::Mat& grey, bool alongRows, int line, double guess, double dark, double light) {
    constexpr int kHalf = 6;
    const int length = alongRows ? grey.rows : grey.cols;
    const int low = static_cast<int>(std::lround(guess)) - kHalf, high = low + 2 * kHalf;
    if (low < 0 || high >= length)
        return std::nan("");
    const auto darkness = [&](int i) {
        const double g = alongRows ? grey.at<float>(i, line) : grey.at<float>(line, i);
        return std::clamp((light - g) / (light - dark), 0.0, 1.0);
    };
    const double first = darkness(low), last = darkness(high);
    double sum = 0.0;
    for (int i = low; i <= high; ++i)
        sum += darkness(i);
    if (first >= 0.9 && last <= 0.1)
        return low - 0.5 + sum;
    if (first <= 0.1 && last >= 0.9)
        return high + 0.5 - sum;
    return std::nan("");
}

// The straight edge through the coarse point (x column, y row) fitted over its whole length in
// view, followed pixel line by pixel line from the point both ways while it stays straight, and
// the point moved onto it where the same line of pixels crosses it. False, the point unchanged,
// when fewer than 20 lines of pixels give the edge.
bool RefineStraightEdge(const cv::Mat& frame, int threshold, bool vertical, double& x, double& y) {
    cv::Mat grey;
    if (frame.channels() == 3)
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    else
        grey = frame;
    grey.convertTo(grey, CV_32F);
    std::vector<float> darkValues, lightValues;
    for (int r = 0; r < grey.rows; r += 2)
        for (int c = 0; c < grey.cols; c += 2) {
            const float g = grey.at<float>(r, c);
            (g <= threshold ? darkValues : lightValues).push_back(g);
        }
    if (darkValues.empty() || lightValues.empty())
        return false;
    const auto median = [](std::vector<float>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return static_cast<double>(v[v.size() / 2]);
    };
    const double dark = median(darkValues), light = median(lightValues);
    if (!(light - dark > 10.0))
        return false;
    // A vertical edge crosses the rows: each row gives its column; a horizontal one each column its row.
    const bool alongRows = !vertical;
    const int lines = alongRows ? grey.cols : grey.rows;
    const int start = static_cast<int>(std::lround(alongRows ? x : y));
    const double startGuess = alongRows ? y : x;
    std::vector<cv::Point2d> samples;  // (line, crossing)
    for (const int step : {1, -1}) {
        double guess = startGuess;
        for (int line = step > 0 ? start : start - 1; line >= 2 && line < lines - 2; line += step) {
            const double crossing = EdgeCrossing(grey, alongRows, line, guess, dark, light);
            if (!std::isfinite(crossing) || std::fabs(crossing - guess) > 2.0)
                break;
            samples.emplace_back(line, crossing);
            guess = crossing;
        }
    }
    // crossing = a + b line, twice, the second time without the samples the first fit leaves off
    // by more than half a pixel.
    double a = 0.0, b = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        double n = 0, sl = 0, sc = 0, sll = 0, slc = 0;
        for (const cv::Point2d& p : samples) {
            if (pass == 1 && std::fabs(p.y - (a + b * p.x)) > 0.5)
                continue;
            n += 1;
            sl += p.x;
            sc += p.y;
            sll += p.x * p.x;
            slc += p.x * p.y;
        }
        const double det = n * sll - sl * sl;
        if (n < 20 || !(std::fabs(det) > 0.0))
            return false;
        b = (n * slc - sl * sc) / det;
        a = (sc - b * sl) / n;
    }
    if (alongRows)
        y = a + b * x;
    else
        x = a + b * y;
    return true;
}

}  // namespace

bool CShapeTemplate::FindDarkAreaEdgePoint(cv::Mat frame, int t, double& x, double& y, bool axis, int side) {
    const bool byRow = axis;
    // The side only picks among several areas: a single area is the edge whatever the side, so
    // one search direction serves both edges of a sheet corner.
    const bool sideFitsAxis = byRow ? side == 2 || side == 3 : side == 0 || side == 1;
    try {
        const HObject image = MatToHObject(frame);
        if (image.GetKind() != HObject::Kind::Image || image.CountObj() == 0)
            return false;
        HTuple fullWidth, fullHeight;
        GetImageSize(image, &fullWidth, &fullHeight);
        const Hlong w = fullWidth.L() - 2, h = fullHeight.L() - 2;
        if (w < 1 || h < 1)
            return false;
        HObject part, grey, dark, border, contours, large;
        CropPart(image, &part, 1, 1, w, h);
        Rgb1ToGray(part, &grey);
        Threshold(grey, &dark, 0, t);
        Boundary(dark, &border, "inner");
        GenContourRegionXld(border, &contours, "border");
        SelectShapeXld(contours, &large, "area", "and", static_cast<Hlong>(w * h / 10), 999999999);
        const Hlong count = Count(large);
        if (count == 0)
            return false;
        HObject contour = large;
        if (count > 1) {
            if (!sideFitsAxis)
                return false;
            HTuple area, rows, columns;
            AreaCenterXld(large, &area, &rows, &columns);
            const HTuple& values = byRow ? rows : columns;
            const bool smallest = side == 0 || side == 2;
            double extreme = values[0].D();
            for (Hlong i = 1; i < values.Length(); ++i)
                extreme = smallest ? std::min(extreme, values[i].D()) : std::max(extreme, values[i].D());
            HTuple index;
            TupleFind(values, extreme, &index);
            SelectObj(large, &contour, index[0].L() + 1);
        }
        HTuple row1, column1, row2, column2;
        SmallestRectangle1Xld(contour, &row1, &column1, &row2, &column2);
        const double middleRow = (row1.D() + row2.D()) / 2, middleColumn = (column1.D() + column2.D()) / 2;

        std::vector<cv::Point2d> kept;  // (column, row)
        bool crossesRow = true;         // the edge crosses the middle row: it runs up and down the picture
        HTuple rows, columns;
        IntersectionLineContourXld(contour, middleRow, 0, middleRow, static_cast<double>(w - 1), &rows,
                                   &columns);
        for (Hlong i = 0; i < rows.Length(); ++i) {
            const double c = columns[i].D(), rw = rows[i].D();
            if (c > 50 && c < w - 50 && rw > 50 && rw < h - 50)
                kept.emplace_back(c, rw);
        }
        if (kept.empty()) {
            crossesRow = false;
            IntersectionLineContourXld(contour, 0, middleColumn, static_cast<double>(h - 1), middleColumn,
                                       &rows, &columns);
            for (Hlong i = 0; i < rows.Length(); ++i) {
                const double c = columns[i].D(), rw = rows[i].D();
                if (c > 0 && c < w - 1 && rw > 10 && rw < h - 10)
                    kept.emplace_back(c, rw);
            }
        }
        if (kept.empty())
            return false;
        double minC = kept[0].x, maxC = kept[0].x, minR = kept[0].y, maxR = kept[0].y;
        for (const cv::Point2d& p : kept) {
            minC = std::min(minC, p.x);
            maxC = std::max(maxC, p.x);
            minR = std::min(minR, p.y);
            maxR = std::max(maxR, p.y);
        }
        cv::Point2d point = kept[0];
        if (maxR - minR <= 5 && maxC - minC <= 5)
            point = {(maxC + minC) / 2, (maxR + minR) / 2};
        y = point.y + 1;
        x = point.x + 1;
        // The region's border lies on whole pixels; the edge itself is found to a fraction of one
        // from its whole straight length in view.
        RefineStraightEdge(frame, t, crossesRow, x, y);
        return true;
    } catch (const HException& error) {
        LogRecognitionError("CShapeTemplate::FindDarkAreaEdgePoint", error);
        return false;
    }
}
