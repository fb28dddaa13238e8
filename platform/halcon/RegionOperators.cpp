/*
 * Builds regions from grey-value images, rectangles and polygons, splits, thins and outlines them,
 * and measures or selects them by shape. A region is a list of runs, each a row with its first and
 * last column, both included. Moments and the enclosing circle are worked out from the runs
 * directly; steps that look at pixel neighbourhoods paint the runs into a mask and shift results
 * back by the mask's origin. SelectShape measures through RegionFeature, and Skeleton shares its
 * thinning loop with ThinGuoHall. The operators gather results in locals and assign their outputs
 * last, except GetRegionPolygon, which clears and fills its tuples directly.
 */
#include "platform/halcon/RegionOperators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

// The column after the last of the bytes from x on (up to end) that are all `value` (0 or 255),
// eight at a time where the row allows.
int SkipBytes(const std::uint8_t* row, int x, int end, std::uint8_t value) {
    // A word of equal bytes reads the same in either byte order, so the comparison does not depend
    // on the platform.
    const std::uint64_t word = value ? ~std::uint64_t{0} : 0;
    for (std::uint64_t eight; x + 8 <= end; x += 8) {
        // memcpy because row + x need not be aligned for a 64-bit read.
        std::memcpy(&eight, row + x, 8);
        if (eight != word)
            break;
    }
    // Finds the exact column inside the word that broke the loop above, and covers the last
    // columns when fewer than eight are left.
    while (x < end && row[x] == value)
        ++x;
    // Equals end when the whole stretch matches, which ThresholdOne tests for.
    return x;
}

// Both limits are inclusive, and the result stays inside the image's domain. An interval that
// holds no whole grey value gives an empty region: 100.2 to 100.8 becomes low 101 and high 100.
HRegion ThresholdOne(const HImage& image, double minGray, double maxGray) {
    // Only grey values 0..255 exist, so the interval becomes whole values.
    const int low = static_cast<int>(std::max(0.0, std::ceil(minGray)));
    // A maximum below 0 stays negative here and so falls below low, which ends in the empty
    // region.
    const int high = static_cast<int>(std::min(255.0, std::floor(maxGray)));
    HRegion region;
    if (low > high || image.domain.runs.empty())
        return region;
    const cv::Mat& plane = FirstChannel(image);
    // The test of every pixel of the domain's box at once, then the runs of the domain read off it.
    const cv::Rect box = image.domain.BoundingBox();
    cv::Mat inside;
    // inRange writes 255 for pixels within the limits and 0 for the others, the two values
    // SkipBytes can look for.
    cv::inRange(plane(box), cv::Scalar(low), cv::Scalar(high), inside);
    for (const HRun& span : image.domain.runs) {
        // The mask starts at the box's corner; taking box.x off the pointer lets the loop index it
        // with image columns.
        const std::uint8_t* row = inside.ptr<std::uint8_t>(span.row - box.y) - box.x;
        const int end = span.columnEnd + 1;
        int x = span.columnBegin;
        while (x < end) {
            // Alternates between skipping background and skipping foreground, so each stretch of
            // foreground within the span becomes one run. With foreground at columns 4 to 6, x
            // stops at 4, then at 7, and the run is 4 to 6.
            x = SkipBytes(row, x, end, 0);
            if (x == end)
                break;
            const int begin = x;
            x = SkipBytes(row, x, end, 255);
            region.runs.push_back({span.row, begin, x - 1});
        }
    }
    return region;
}

// Appends one region per image, in order and even when it is empty, so results can be matched to
// images by position. procName only serves the error texts.
void ThresholdAll(const HObject& image, const HTuple& minGray, const HTuple& maxGray, const char* procName,
                  std::vector<HRegion>* out) {
    const double low = RequireReal(minGray, procName, "the minimum grey value");
    const double high = RequireReal(maxGray, procName, "the maximum grey value");
    for (const HImage& one : RequireImages(image, procName))
        out->push_back(ThresholdOne(one, low, high));
}

// Removes the staircase pixels that thinning leaves on curved and diagonal strokes. A pixel goes when
// two perpendicular 4-neighbours are set, it has a background 4-neighbour (no hole opens), its set
// neighbours form one 8-connected group (connectivity kept) and it has at least two of them (not an end).
// The pixels are the mask's set ones off its border, in row-major order (the order of a scan).
void RemoveStaircases(cv::Mat& skeleton, const std::vector<cv::Point>& pixels) {
    static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};  // clockwise from north
    static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Works in place, one pixel after another: a pixel removed here is background for the pixels
    // tested later. Testing them all against the same picture could remove two neighbours that
    // each rely on the other to keep the stroke joined.
    for (const cv::Point& pixel : pixels) {
        const int x = pixel.x, y = pixel.y;
        bool set[8];
        int count = 0;
        for (int k = 0; k < 8; ++k) {
            // Read without a bounds check, which is why the listed pixels must lie off the mask's
            // border.
            set[k] = skeleton.at<std::uint8_t>(y + kDy[k], x + kDx[k]) != 0;
            count += set[k];
        }
        const bool north = set[0], east = set[2], south = set[4], west = set[6];
        const bool staircase = (north && east) || (east && south) || (south && west) || (west && north);
        // With all four 4-neighbours set the pixel is interior, and clearing it would open a hole.
        if (!staircase || count < 2 || (north && east && south && west))
            continue;
        // Groups of set neighbours, two neighbours joined when they touch (8-adjacent).
        int group[8];
        for (int k = 0; k < 8; ++k)
            group[k] = k;
        // Merges labels pair by pair. North and east touch diagonally and join. If south-west is
        // set as well, it is two rows from north and two columns from east, so it stays a second
        // group and the pixel is kept as the link between them.
        for (int a = 0; a < 8; ++a)
            for (int b = a + 1; b < 8; ++b)
                if (set[a] && set[b] && std::abs(kDy[a] - kDy[b]) <= 1 && std::abs(kDx[a] - kDx[b]) <= 1) {
                    // Both labels are copied first because the loop overwrites entries of group,
                    // group[b] among them.
                    const int from = group[b], to = group[a];
                    for (int& g : group)
                        if (g == from)
                            g = to;
                }
        int first = -1;
        bool oneGroup = true;
        for (int k = 0; k < 8; ++k)
            if (set[k]) {
                if (first < 0)
                    first = group[k];
                else if (group[k] != first)
                    oneGroup = false;
            }
        if (oneGroup)
            skeleton.at<std::uint8_t>(y, x) = 0;
    }
}

// row and column are the centroid; the other three are variances and covariance about it. The zero
// defaults are what an empty region reports.
struct Moments {
    double count = 0, row = 0, column = 0, rowRow = 0, columnColumn = 0, rowColumn = 0;  // central, per pixel
};

// Sums whole runs in closed form, so the cost follows the number of runs, not the area.
Moments CentralMoments(const HRegion& region) {
    Moments m;
    double sumRow = 0, sumColumn = 0, sumRowRow = 0, sumColumnColumn = 0, sumRowColumn = 0;
    for (const HRun& run : region.runs) {
        // Widened to double before subtracting, so the run's length cannot overflow an int.
        const double n = double(run.columnEnd) - run.columnBegin + 1;
        const double mean = (double(run.columnBegin) + run.columnEnd) / 2;
        const double sumC = n * mean;
        // The sum of the squared columns of the run. For columns 3 to 5, n is 3 and the mean 4: 3
        // * 16 + 3 * 8 / 12 = 50, which is 9 + 16 + 25.
        const double sumCC = n * mean * mean + n * (n * n - 1) / 12;  // consecutive integers
        m.count += n;
        sumRow += n * run.row;
        sumColumn += sumC;
        sumRowRow += n * double(run.row) * run.row;
        sumColumnColumn += sumCC;
        sumRowColumn += run.row * sumC;
    }
    if (m.count == 0)
        return m;
    m.row = sumRow / m.count;
    m.column = sumColumn / m.count;
    // Mean of the squares less the square of the mean, which turns the raw sums into moments about
    // the centroid.
    m.rowRow = sumRowRow / m.count - m.row * m.row;
    m.columnColumn = sumColumnColumn / m.count - m.column * m.column;
    m.rowColumn = sumRowColumn / m.count - m.row * m.column;
    return m;
}

// Ratio of the long to the short axis of the ellipse with the region's second moments. The axes
// follow from the eigenvalues of the 2 x 2 covariance matrix, half + spread and half - spread. A
// block of 2 rows and 4 columns has variances 0.25 and 1.25, so the result is sqrt(5), about 2.24.
double Anisometry(const HRegion& region) {
    const Moments m = CentralMoments(region);
    const double half = (m.rowRow + m.columnColumn) / 2;
    const double spread =
        std::sqrt((m.rowRow - m.columnColumn) * (m.rowRow - m.columnColumn) / 4 + m.rowColumn * m.rowColumn);
    const double major = half + spread, minor = half - spread;
    // No extent in any direction: a single pixel, or an empty region with its zero moments, counts
    // as round.
    if (major <= 1e-12)
        return 1;
    // A straight line one pixel wide has no width about its axis. The small tolerance also catches
    // a minor value that rounding has pushed just below zero, before the division and the square
    // root.
    if (minor <= 1e-12)
        return std::numeric_limits<double>::infinity();
    return std::sqrt(major / minor);
}

// Returns false for an empty region and then leaves the three outputs untouched. The circle is
// fitted to pixel centres, and half a pixel is added to its radius to reach the pixels' edges:
// columns 0 to 4 of one row give a radius of about 2, reported as 2.5.
bool EnclosingCircle(const HRegion& region, double* row, double* column, double* radius) {
    if (region.IsEmpty())
        return false;
    // The hull of the pixel centres is the hull of the run ends.
    std::vector<cv::Point2f> ends;
    ends.reserve(region.runs.size() * 2);
    for (const HRun& run : region.runs) {
        ends.emplace_back(float(run.columnBegin), float(run.row));
        if (run.columnEnd != run.columnBegin)
            ends.emplace_back(float(run.columnEnd), float(run.row));
    }
    cv::Point2f centre;
    // Stays 0 for a region of one pixel, whose reported radius is therefore 0.5.
    float r = 0;
    if (ends.size() == 1) {
        centre = ends.front();
    } else {
        cv::minEnclosingCircle(ends, centre, r);
    }
    *row = centre.y;
    *column = centre.x;
    *radius = r + 0.5;
    return true;
}

// Radius of the largest circle that fits inside the region, taken from the set pixel farthest from
// the background.
double InnerRadius(const HRegion& region) {
    if (region.IsEmpty())
        return 0;
    cv::Point origin;
    const cv::Mat mask = MaskFromRegion(region, 1, &origin);
    cv::Mat distance;
    cv::distanceTransform(mask, distance, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
    double low = 0, high = 0;
    cv::minMaxLoc(distance, &low, &high);
    // The distance runs to the centre of the nearest background pixel, whose edge lies half a
    // pixel nearer. The middle of a 3 x 3 square surrounded by background is 2 away, giving 1.5.
    return high - 0.5;
}

// Length of the outer contours through the centres of the border pixels, summed over separate
// parts; the rims of holes do not count. A 3 x 3 square has 8 border pixels one step apart and so
// a length of 8.
double ContourLength(const HRegion& region) {
    if (region.IsEmpty())
        return 0;
    cv::Point origin;
    const cv::Mat mask = MaskFromRegion(region, 1, &origin);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    double length = 0;
    for (const std::vector<cv::Point>& chain : contours) {
        // A lone pixel has no length. Without this test its step back to itself would count as 1.
        if (chain.size() < 2)
            continue;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            // The modulo closes the chain from its last pixel to its first. Neighbours in the
            // chain are one pixel apart, so a step is either straight (1) or diagonal (sqrt(2)).
            const cv::Point step = chain[(i + 1) % chain.size()] - chain[i];
            length += (step.x != 0 && step.y != 0) ? std::sqrt(2.0) : 1.0;
        }
    }
    return length;
}

}  // namespace

// SelectShape calls this with an empty region just to check a name, so every feature has to accept
// one: anisometry then gives 1, and the radii and the contour length give 0. A new feature needs
// the same care.
double RegionFeature(const HRegion& region, const std::string& feature) {
    if (feature == "area")
        return static_cast<double>(region.Area());
    if (feature == "anisometry")
        return Anisometry(region);
    if (feature == "outer_radius") {
        double row = 0, column = 0, radius = 0;
        return EnclosingCircle(region, &row, &column, &radius) ? radius : 0;
    }
    if (feature == "inner_radius")
        return InnerRadius(region);
    if (feature == "contlength")
        return ContourLength(region);
    throw HException("SelectShape", "feature \"" + feature + "\" not supported");
}

// The corners are rounded to whole pixels and both belong to the rectangle: rows 1.4 to 3.6 become
// rows 1 to 4, one run each. Corners in reverse order give an empty region, not an error.
void gen_rectangle1(HObject* rectangle, const HTuple& row1, const HTuple& column1, const HTuple& row2,
                    const HTuple& column2) {
    const char* name = "gen_rectangle1";
    const long top = std::lround(RequireReal(row1, name, "row1"));
    const long left = std::lround(RequireReal(column1, name, "column1"));
    const long bottom = std::lround(RequireReal(row2, name, "row2"));
    const long right = std::lround(RequireReal(column2, name, "column2"));
    // Up to 2^24 a float holds every whole number exactly, so corners within this limit survive
    // the conversion to float in EnclosingCircle.
    const long limit = 1L << 24;
    if (std::max({std::labs(top), std::labs(left), std::labs(bottom), std::labs(right)}) > limit)
        throw HException(name, "rectangle corner out of range");
    HRegion region;
    if (bottom >= top && right >= left)
        for (long row = top; row <= bottom; ++row)
            region.runs.push_back({int(row), int(left), int(right)});
    *rectangle = HObject::FromRegions({region});
}

void gen_region_polygon_filled(HObject* region, const HTuple& rows, const HTuple& columns) {
    const char* name = "gen_region_polygon_filled";
    if (rows.Length() != columns.Length())
        throw HException(name, "rows and columns differ in length");
    if (rows.Length() < 1)
        throw HException(name, "no points");
    const long limit = 1L << 24;
    std::vector<cv::Point> points;
    for (Hlong i = 0; i < rows.Length(); ++i) {
        const double row = rows[i].D(), column = columns[i].D();
        // Checked before rounding, since a value that is not finite or is too large has no valid
        // integer result.
        if (!std::isfinite(row) || !std::isfinite(column) || std::abs(row) > limit ||
            std::abs(column) > limit)
            throw HException(name, "point out of range");
        points.emplace_back(int(std::lround(column)), int(std::lround(row)));
    }
    const cv::Rect box = cv::boundingRect(points);
    // The mask takes one byte per pixel of the box, so this caps it at 256 MB. The product is
    // formed in double because each side can exceed 2^24 and an int would overflow.
    if (double(box.width) * box.height > double(1 << 28))
        throw HException(name, "polygon too large");
    cv::Mat mask = cv::Mat::zeros(box.height, box.width, CV_8UC1);
    // The box includes its outermost points, so the shifted points all fall inside the mask.
    std::vector<cv::Point> shifted;
    for (const cv::Point& p : points)
        shifted.emplace_back(p.x - box.x, p.y - box.y);
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{shifted}, cv::Scalar(255), cv::LINE_8);
    // fillPoly leaves out some pixels of edges it takes as right or lower borders; the outline's own
    // pixels belong to the region.
    cv::polylines(mask, std::vector<std::vector<cv::Point>>{shifted}, true, cv::Scalar(255), 1, cv::LINE_8);
    *region = HObject::FromRegions({RegionFromMask(mask, box.tl())});
}

// Writes the outer outline of the region's largest connected part as a closed polygon, with the
// first point repeated at the end; holes are ignored. The tolerance is how far, in pixels, the
// simplified polygon may stray from the pixel outline.
void GetRegionPolygon(const HObject& region, const HTuple& tolerance, HTuple* rows, HTuple* columns) {
    const char* name = "GetRegionPolygon";
    const double limit = RequireReal(tolerance, name, "the tolerance");
    // Written as a negation so that a NaN tolerance is refused too.
    if (!(limit >= 0))
        throw HException(name, "negative tolerance");
    const std::vector<HRegion>& regions = RequireRegions(region, name);
    if (regions.size() != 1)
        throw HException(name, "exactly one region expected");
    // Cleared before the test for an empty region, so that case yields two empty tuples and not
    // the caller's old values.
    rows->Clear();
    columns->Clear();
    if (regions.front().IsEmpty())
        return;
    std::vector<HRegion> parts = ConnectedParts(regions.front());
    // Of several parts with the same area, the first is taken.
    const auto largest = std::max_element(
        parts.begin(), parts.end(), [](const HRegion& a, const HRegion& b) { return a.Area() < b.Area(); });
    cv::Point origin;
    cv::Mat mask = MaskFromRegion(*largest, 1, &origin);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    if (contours.empty())
        return;
    const std::vector<cv::Point>& outline = contours.front();
    std::vector<cv::Point> simplified;
    // An outline of one or two points has nothing to simplify and is used as it is.
    if (outline.size() > 2)
        cv::approxPolyDP(outline, simplified, limit, true);
    else
        simplified = outline;
    if (simplified.empty())
        return;
    // Start at the top-left point, so the same region always gives the same polygon.
    const auto topLeft = [](const cv::Point& a, const cv::Point& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    // Rotating keeps the order of the points round the outline and changes only where it starts.
    // The smallest row wins, then the smallest column.
    std::rotate(simplified.begin(), std::min_element(simplified.begin(), simplified.end(), topLeft),
                simplified.end());
    // Has to follow the rotation, which would otherwise move the repeated point into the middle of
    // the list. A region of one pixel yields that point twice.
    simplified.push_back(simplified.front());
    for (const cv::Point& p : simplified) {
        rows->Append(static_cast<Hlong>(p.y + origin.y));
        columns->Append(static_cast<Hlong>(p.x + origin.x));
    }
}

void Threshold(const HObject& image, HObject* region, const HTuple& minGray, const HTuple& maxGray) {
    std::vector<HRegion> out;
    ThresholdAll(image, minGray, maxGray, "Threshold", &out);
    *region = HObject::FromRegions(std::move(out));
}

void FastThreshold(const HObject& image, HObject* region, const HTuple& minGray, const HTuple& maxGray,
                   const HTuple& minSize) {
    RequireReal(minSize, "FastThreshold", "the minimum size");
    std::vector<HRegion> out;
    ThresholdAll(image, minGray, maxGray, "FastThreshold", &out);
    *region = HObject::FromRegions(std::move(out));
}

// The parts of all input regions end up in one flat sequence, in input order; the result does not
// record which region a part came from.
void Connection(const HObject& region, HObject* connected) {
    std::vector<HRegion> parts;
    for (const HRegion& one : RequireRegions(region, "Connection")) {
        std::vector<HRegion> some = ConnectedParts(one);
        std::move(some.begin(), some.end(), std::back_inserter(parts));
    }
    *connected = HObject::FromRegions(std::move(parts));
}

namespace detail {

// Guo and Hall's two-subiteration thinning: each subiteration marks, from the picture as it stands,
// the set pixels whose 3 x 3 neighbourhood has one 8-connected crossing (C = 1), N between 2 and 3
// and the subiteration's side test clear, then clears them all; the passes repeat until one changes
// nothing. Only set pixels are visited, so the cost follows the stroke pixels, not the picture.
// bits holds 0 and 1; live lists its set pixels off the border in row-major order and is left
// listing those that stay, in the same order.
void ThinGuoHallPixels(cv::Mat& bits, std::vector<cv::Point>& live) {
    // Indices into live, valid only until the list is compacted at the end of the pass.
    std::vector<std::size_t> marked;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            marked.clear();
            for (std::size_t k = 0; k < live.size(); ++k) {
                const int x = live[k].x, y = live[k].y;
                // The rows above and below are read unchecked, hence the rule that live holds no
                // border pixel.
                const std::uint8_t* up = bits.ptr<std::uint8_t>(y - 1);
                const std::uint8_t* mid = bits.ptr<std::uint8_t>(y);
                const std::uint8_t* down = bits.ptr<std::uint8_t>(y + 1);
                // The neighbours run clockwise from p2 (north) to p9 (north-west). The logic below
                // mixes ! with bitwise operators and is right only for the values 0 and 1.
                const int p2 = up[x], p3 = up[x + 1], p4 = mid[x + 1], p5 = down[x + 1];
                const int p6 = down[x], p7 = down[x - 1], p8 = mid[x - 1], p9 = up[x - 1];
                // Counts the separate groups of set neighbours around the pixel. Inside a
                // horizontal line only p4 and p8 are set, c is 2, and the pixel stays because
                // clearing it would cut the line.
                const int c =
                    ((!p2) & (p3 | p4)) + ((!p4) & (p5 | p6)) + ((!p6) & (p7 | p8)) + ((!p8) & (p9 | p2));
                const int n1 = (p9 | p2) + (p3 | p4) + (p5 | p6) + (p7 | p8);
                const int n2 = (p2 | p3) + (p4 | p5) + (p6 | p7) + (p8 | p9);
                // Protects the ends of strokes: with only p4 set, both counts are 1 and the pixel
                // stays.
                const int n = std::min(n1, n2);
                // The two passes take opposite sides, so a stroke two pixels wide does not vanish
                // at once. In a vertical one, pass 0 takes the left column, where p8 is clear, and
                // spares the right one, where p6 and p8 are set; the column left over then has c =
                // 2.
                const int side = pass == 0 ? ((p6 | p7 | (!p9)) & p8) : ((p2 | p3 | (!p5)) & p4);
                if (c == 1 && n >= 2 && n <= 3 && side == 0)
                    marked.push_back(k);
            }
            // Goes on to the other pass, which may still find pixels on its side. The outer loop
            // ends only when both passes in a row mark nothing; each other round clears at least
            // one pixel, so it must end.
            if (marked.empty())
                continue;
            changed = true;
            for (const std::size_t k : marked)
                bits.at<std::uint8_t>(live[k].y, live[k].x) = 0;
            // Compacts the list in place without reordering it; RemoveStaircases and the joining
            // of runs in Skeleton depend on the row-major order.
            std::size_t kept = 0;
            for (std::size_t k = 0; k < live.size(); ++k)
                if (bits.at<std::uint8_t>(live[k].y, live[k].x))
                    live[kept++] = live[k];
            live.resize(kept);
        }
    }
}

// Thins a byte mask in place and leaves it with the values 0 and 255.
void ThinGuoHall(cv::Mat& mask) {
    CV_Assert(mask.type() == CV_8UC1);
    // Values as the division by 255 rounds them: 0 below 128, 1 from 128.
    cv::Mat bits;
    mask.convertTo(bits, CV_8U, 1.0 / 255.0);
    std::vector<cv::Point> live;
    // Pixels on the mask's border are not listed, so they are never removed, though they still
    // count as neighbours.
    for (int y = 1; y < bits.rows - 1; ++y) {
        const std::uint8_t* row = bits.ptr<std::uint8_t>(y);
        for (int x = 1; x < bits.cols - 1; ++x)
            if (row[x])
                live.emplace_back(x, y);
    }
    ThinGuoHallPixels(bits, live);
    mask = bits * 255;
}

}  // namespace detail

// Returns one thinned region per input region, empty ones included, so positions match.
void Skeleton(const HObject& region, HObject* skeleton) {
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "Skeleton")) {
        if (one.IsEmpty()) {
            out.push_back(one);
            continue;
        }
        // The region's pixels in a mask of its box with a clear border, listed in row-major order as
        // its runs give them; every step after works on the list.
        const cv::Rect box = one.BoundingBox();
        // One pixel up and left of the box, to make room for the clear border: for a box starting
        // at column 10 the origin is 9, and column 10 lands at x = 1. The border keeps the 3 x 3
        // reads inside the mask.
        const cv::Point origin(box.x - 1, box.y - 1);
        cv::Mat bits = cv::Mat::zeros(box.height + 2, box.width + 2, CV_8UC1);
        std::vector<cv::Point> pixels;
        pixels.reserve(static_cast<std::size_t>(one.Area()));
        for (const HRun& run : one.runs) {
            const int y = run.row - origin.y;
            std::uint8_t* row = bits.ptr<std::uint8_t>(y);
            for (int x = run.columnBegin - origin.x; x <= run.columnEnd - origin.x; ++x) {
                row[x] = 1;
                pixels.emplace_back(x, y);
            }
        }
        ThinGuoHallPixels(bits, pixels);
        // Runs after the thinning, on the list of pixels it left. It clears pixels in bits but
        // does not shorten the list, so the loop below has to test each pixel again.
        RemoveStaircases(bits, pixels);
        HRegion thin;
        for (const cv::Point& p : pixels) {
            if (!bits.at<std::uint8_t>(p.y, p.x))
                continue;
            const int row = p.y + origin.y, column = p.x + origin.x;
            // Row-major order puts pixels that touch within a row next to each other in the list,
            // so comparing with the last run is enough: columns 4, 5 and 7 become the runs 4 to 5
            // and 7 to 7.
            if (!thin.runs.empty() && thin.runs.back().row == row && thin.runs.back().columnEnd + 1 == column)
                thin.runs.back().columnEnd = column;
            else
                thin.runs.push_back({row, column, column});
        }
        out.push_back(std::move(thin));
    }
    *skeleton = HObject::FromRegions(std::move(out));
}

// Keeps the region's own pixels that have a background pixel above, below, left or right,
// including those round holes. Contact with the background only at a corner does not count.
void Boundary(const HObject& region, HObject* border, const HTuple& boundaryType) {
    const std::string type = RequireText(boundaryType, "Boundary", "the boundary type");
    if (type != "inner")
        throw HException("Boundary", "boundary type \"" + type + "\" not supported (only \"inner\")");
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "Boundary")) {
        if (one.IsEmpty()) {
            out.push_back(one);
            continue;
        }
        cv::Point origin;
        const cv::Mat mask = MaskFromRegion(one, 1, &origin);
        cv::Mat inside;
        // With the cross a pixel survives only if it and its four direct neighbours are set;
        // outside the mask counts as background. Subtracting the survivors leaves the border: a 3
        // x 3 square loses just its centre.
        cv::erode(mask, inside, cv::getStructuringElement(cv::MORPH_CROSS, {3, 3}), {-1, -1}, 1,
                  cv::BORDER_CONSTANT, cv::Scalar(0));
        out.push_back(RegionFromMask(mask - inside, origin));
    }
    *border = HObject::FromRegions(std::move(out));
}

void SmallestCircle(const HObject& region, HTuple* row, HTuple* column, HTuple* radius) {
    HTuple rows, columns, radii;
    for (const HRegion& one : RequireRegions(region, "SmallestCircle")) {
        double r = 0, c = 0, rad = 0;
        // An empty region adds nothing, so the tuples can be shorter than the input and positions
        // then no longer match the regions.
        if (!EnclosingCircle(one, &r, &c, &rad))
            continue;
        rows.Append(r);
        columns.Append(c);
        radii.Append(rad);
    }
    *row = rows;
    *column = columns;
    *radius = radii;
}

// Unlike SmallestCircle, this appends an entry for empty regions too, with 0 as row and column, so
// entry i belongs to region i.
void area_center(const HObject& region, HTuple* area, HTuple* row, HTuple* column) {
    HTuple areas, rows, columns;
    for (const HRegion& one : RequireRegions(region, "area_center")) {
        const Moments m = CentralMoments(one);
        areas.Append(static_cast<long long>(one.Area()));
        rows.Append(m.row);
        columns.Append(m.column);
    }
    *area = areas;
    *row = rows;
    *column = columns;
}

// Keeps, in their input order, the regions whose every feature lies between its minimum and
// maximum, both included. An infinite anisometry, that of a line one pixel wide, passes only with
// an infinite maximum.
void SelectShape(const HObject& region, HObject* selected, const HTuple& features, const HTuple& operation,
                 const HTuple& min, const HTuple& max) {
    const std::string op = RequireText(operation, "SelectShape", "the operation");
    if (op != "and")
        throw HException("SelectShape", "operation \"" + op + "\" not supported (only \"and\")");
    if (features.IsEmpty() || features.Length() != min.Length() || features.Length() != max.Length())
        throw HException("SelectShape", "one minimum and one maximum per feature expected");
    std::vector<std::string> names;
    std::vector<double> lows, highs;
    for (Hlong i = 0; i < features.Length(); ++i) {
        names.push_back(features[i].S());
        lows.push_back(min[i].D());
        highs.push_back(max[i].D());
        RegionFeature(HRegion{}, names.back());  // refuses an unknown feature before any work
    }
    std::vector<HRegion> out;
    for (const HRegion& one : RequireRegions(region, "SelectShape")) {
        bool keep = true;
        // Stops at the first feature that fails, so listing cheap features such as the area first
        // saves the costlier ones on rejected regions.
        for (std::size_t k = 0; k < names.size() && keep; ++k) {
            const double value = RegionFeature(one, names[k]);
            keep = value >= lows[k] && value <= highs[k];
        }
        if (keep)
            out.push_back(one);
    }
    *selected = HObject::FromRegions(std::move(out));
}

}  // namespace ruviri::halcon
