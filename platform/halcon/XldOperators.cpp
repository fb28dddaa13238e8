/*
 * Builds sub-pixel contours from regions and skeletons, then smooths, simplifies, splits, joins,
 * selects, measures and fits lines to them. Points hold x = column and y = row at pixel centres,
 * while result tuples list the row first. A closed contour repeats its first point at the end, and
 * the smoothing, length and intersection code depends on that. The operators collect results in
 * local vectors or tuples and write their outputs last, so an exception leaves the outputs as they
 * were. Polygons and segmentation share one Ramer step that returns point indices, so their
 * results consist of input points.
 */
#include "platform/halcon/XldOperators.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/halcon/CallRecorder.h"
#include "platform/halcon/Detail.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

// Rows come before columns in the order. Contours with equal first points keep the order in which
// they were traced, because the sort is stable. Two contours without points compare as equal in
// both directions, which the sort needs for a consistent order.
void SortByFirstPoint(std::vector<HXld>& xlds) {
    std::stable_sort(xlds.begin(), xlds.end(), [](const HXld& a, const HXld& b) {
        if (a.points.empty() || b.points.empty())
            return !a.points.empty() && b.points.empty();  // contours without points last
        const cv::Point2d& p = a.points.front();
        const cv::Point2d& q = b.points.front();
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
}

// For control values with a single accepted choice. The comparison is exact, so "Border" fails
// where "border" passes, and the exception carries the calling operator's name.
void RequireMode(const HTuple& value, const char* procName, const char* what, const char* only) {
    const std::string text = RequireText(value, procName, what);
    if (text != only)
        throw HException(procName,
                         std::string(what) + " \"" + text + "\" not supported (only \"" + only + "\")");
}

// --- Boundary along pixel edges ---

// Headings on the corner grid: east, south, west, north (a right turn is the next one).
constexpr int kHeadRow[4] = {0, 1, 0, -1};
constexpr int kHeadColumn[4] = {1, 0, -1, 0};
// The pixels left and right of the edge that leaves corner (i, j) (top-left corner of pixel (i, j)).
constexpr int kLeftRow[4] = {-1, 0, 0, -1}, kLeftColumn[4] = {0, 0, -1, -1};
// Heading 0 from corner (i, j) runs east along the top of pixel (i, j): that pixel is on the right
// and (i - 1, j) on the left. Heading 1 runs south between (i, j - 1) on the right and (i, j) on
// the left.
constexpr int kRightRow[4] = {0, 0, -1, -1}, kRightColumn[4] = {0, -1, -1, 0};

// Walks the outer border of the 8-connected part that holds the mask's first set pixel, keeping the
// part on the right; at each corner it takes the leftmost edge that has the part on its right and the
// background on its left, so parts touching only at a corner stay one part (8-connectivity).
HXld TraceBorder(const cv::Mat& mask, cv::Point origin, cv::Point first) {
    // Positions outside the mask count as background, so an edge on the mask's rim can be tested
    // like one inside.
    auto set = [&](int row, int column) {
        return row >= 0 && column >= 0 && row < mask.rows && column < mask.cols &&
               mask.at<std::uint8_t>(row, column) != 0;
    };
    auto isEdge = [&](int row, int column, int heading) {
        return set(row + kRightRow[heading], column + kRightColumn[heading]) &&
               !set(row + kLeftRow[heading], column + kLeftColumn[heading]);
    };
    HXld xld;
    xld.closed = true;
    // Corner (i, j) lies half a pixel up and left of the centre of pixel (i, j). A lone pixel at
    // row 0, column 0 thus gives the corners -0.5 and 0.5 in both directions, five points with the
    // repeated one.
    auto addCorner = [&](int row, int column) {
        xld.points.emplace_back(column + origin.x - 0.5, row + origin.y - 0.5);
    };
    const int startRow = first.y, startColumn = first.x;
    // Starting east is valid only because first is the first set pixel in row-major order: the
    // pixel above it is background, so its top side is a border edge.
    int row = startRow, column = startColumn, heading = 0;
    addCorner(row, column);
    // There are (rows + 1) * (cols + 1) corners with four headings each, so a walk that visits
    // each corner and heading at most once fits in this limit, and the loop ends in any case.
    const std::size_t limit = 4 * std::size_t(mask.rows + 1) * std::size_t(mask.cols + 1) + 8;
    for (std::size_t step = 0; step < limit; ++step) {
        row += kHeadRow[heading];
        column += kHeadColumn[heading];
        int next = heading;
        for (int turn : {3, 0, 1, 2}) {  // left, straight, right, back
            const int candidate = (heading + turn) % 4;
            if (isEdge(row, column, candidate)) {
                next = candidate;
                break;
            }
        }
        // The walk is complete when it is back at the start corner and about to take the first
        // edge again. The test comes before addCorner, so the start corner is not stored here a
        // second time.
        if (row == startRow && column == startColumn && next == 0)
            break;
        // Corners passed straight on are left out, so a straight side of any length costs only its
        // two end points.
        if (next != heading)
            addCorner(row, column);
        heading = next;
    }
    xld.points.push_back(xld.points.front());
    return xld;
}

// --- Skeleton branches ---

constexpr int kNeighbourRow[8] = {-1, -1, -1, 0, 0, 1, 1, 1};  // row-major order
// Entries k and 7 - k are opposite each other, and entries 4 to 7 follow the centre pixel in
// row-major order. The k >= 4 test in TraceSkeleton needs this order to see each pair of pixels
// once.
constexpr int kNeighbourColumn[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

// Sorts the pixels by their number of set neighbours: 0 is a lone pixel, 1 an end, 2 the inside of
// a branch, more a junction. Everything but 2 is a node. The first pass walks from node to node,
// and the second picks up the rings of inner pixels that no node leads into.
std::vector<HXld> TraceSkeleton(const HRegion& region) {
    std::vector<HXld> branches;
    if (region.IsEmpty())
        return branches;
    cv::Point origin;
    const cv::Mat mask = MaskFromRegion(region, 1, &origin);
    // No bounds check here, unlike in TraceBorder: the neighbour tests need at least one mask
    // pixel around the region on every side.
    auto set = [&](int r, int c) { return mask.at<std::uint8_t>(r, c) != 0; };
    // The set pixels in row-major order, as a scan of the mask meets them: the walks below visit
    // these only.
    std::vector<cv::Point> pixels;
    pixels.reserve(static_cast<std::size_t>(region.Area()));
    // columnEnd belongs to the run, hence the <=. Subtracting the origin turns image positions
    // into mask positions.
    for (const HRun& run : region.runs)
        for (int column = run.columnBegin; column <= run.columnEnd; ++column)
            pixels.emplace_back(column - origin.x, run.row - origin.y);
    cv::Mat count = cv::Mat::zeros(mask.size(), CV_8UC1);
    for (const cv::Point& p : pixels) {
        const int r = p.y, c = p.x;
        int n = 0;
        for (int k = 0; k < 8; ++k)
            n += set(r + kNeighbourRow[k], c + kNeighbourColumn[k]);
        count.at<std::uint8_t>(r, c) = static_cast<std::uint8_t>(n);
    }
    // Background pixels have count 0 and would pass as nodes too, so this may be asked only about
    // set pixels.
    auto isNode = [&](int r, int c) { return count.at<std::uint8_t>(r, c) != 2; };
    // Marks inner pixels only. Nodes stay unmarked because several branches may end at the same
    // junction.
    cv::Mat visited = cv::Mat::zeros(mask.size(), CV_8UC1);
    auto point = [&](int r, int c) { return cv::Point2d(c + origin.x, r + origin.y); };

    // Follows a branch from (r, c) into neighbour (nr, nc) until an end or a junction.
    auto follow = [&](int r, int c, int nr, int nc) {
        // The branch includes both of its ends, so a junction pixel appears in each branch that
        // meets it.
        HXld xld;
        xld.points.push_back(point(r, c));
        int pr = r, pc = c;
        int cr = nr, cc = nc;
        while (true) {
            xld.points.push_back(point(cr, cc));
            if (isNode(cr, cc))
                break;
            // The mark keeps the branch from being traced again from its other end, where the
            // start loop finds this neighbour visited.
            visited.at<std::uint8_t>(cr, cc) = 1;
            int nextRow = -1, nextColumn = -1;
            // An inner pixel has exactly two set neighbours and the walk came from one of them, so
            // just one is left and the search order does not affect the path.
            for (int k = 0; k < 8; ++k) {
                const int qr = cr + kNeighbourRow[k], qc = cc + kNeighbourColumn[k];
                if (set(qr, qc) && !(qr == pr && qc == pc)) {
                    nextRow = qr;
                    nextColumn = qc;
                    break;
                }
            }
            // Reaching a visited inner pixel means the walk has gone round a ring. The visited
            // pixel is not added, so a ring ends one pixel before its start. A node ahead is still
            // entered, whatever the marks say.
            if (nextRow < 0 ||
                (!isNode(nextRow, nextColumn) && visited.at<std::uint8_t>(nextRow, nextColumn)))
                break;
            pr = cr;
            pc = cc;
            cr = nextRow;
            cc = nextColumn;
        }
        return xld;
    };

    for (const cv::Point& p : pixels) {
        const int r = p.y, c = p.x;
        if (!isNode(r, c))
            continue;
        // A lone pixel has no neighbour to follow and becomes a contour of one point.
        if (count.at<std::uint8_t>(r, c) == 0) {
            HXld single;
            single.points.push_back(point(r, c));
            branches.push_back(single);
            continue;
        }
        for (int k = 0; k < 8; ++k) {
            const int nr = r + kNeighbourRow[k], nc = c + kNeighbourColumn[k];
            if (!set(nr, nc))
                continue;
            if (isNode(nr, nc)) {
                // An end beside an end or a junction: one branch of two points, from the earlier of
                // them. Junction pixels side by side are one crossing and make no branch.
                const bool bothJunctions =
                    count.at<std::uint8_t>(r, c) > 2 && count.at<std::uint8_t>(nr, nc) > 2;
                if (k >= 4 && !bothJunctions)
                    branches.push_back(follow(r, c, nr, nc));
            } else if (!visited.at<std::uint8_t>(nr, nc)) {
                branches.push_back(follow(r, c, nr, nc));
            }
        }
    }
    // Loops without ends and junctions.
    for (const cv::Point& p : pixels) {
        const int r = p.y, c = p.x;
        if (isNode(r, c) || visited.at<std::uint8_t>(r, c))
            continue;
        // Marking the start first is what stops follow at the end of the ring. An inner pixel has
        // two neighbours, so the search below finds one, and it sets the direction of travel.
        visited.at<std::uint8_t>(r, c) = 1;
        int nr = -1, nc = -1;
        for (int k = 0; k < 8 && nr < 0; ++k)
            if (set(r + kNeighbourRow[k], c + kNeighbourColumn[k])) {
                nr = r + kNeighbourRow[k];
                nc = c + kNeighbourColumn[k];
            }
        HXld loop = follow(r, c, nr, nc);
        // Closes the ring when its last pixel touches the first. The four pixels (0, 1), (1, 0),
        // (2, 1), (1, 2), given as row and column, come back as four points; the last is one step
        // from the first, so the first is repeated and the contour has five.
        if (loop.points.size() > 2 && loop.points.back() != loop.points.front()) {
            const cv::Point2d back = loop.points.back();
            if (std::abs(back.x - loop.points.front().x) <= 1 &&
                std::abs(back.y - loop.points.front().y) <= 1)
                loop.points.push_back(loop.points.front());
        }
        // Closed needs at least three different points plus the repeated one.
        loop.closed = loop.points.size() > 3 && loop.points.back() == loop.points.front();
        branches.push_back(loop);
    }
    return branches;
}

// --- Line fits ---

struct Line {
    cv::Point2d centre;     // a point of the line
    cv::Point2d direction;  // unit direction
};

// Weighted total least squares; false when the weights leave no line.
// The regression line for weights given by weightOf(i); a weight of exactly 1 folds away without
// changing the sums.
template <class Weight>
bool FitLine(const std::vector<cv::Point2d>& points, Weight weightOf, Line* line) {
    double sum = 0, x = 0, y = 0;
    // The first pass finds the weighted centre and the second the scatter about it, so weightOf is
    // asked twice for each index and must give the same answer both times.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = weightOf(i);
        sum += w;
        x += w * points[i].x;
        y += w * points[i].y;
    }
    // Covers an empty input as well as weights that are all zero. On false, *line is left
    // untouched.
    if (sum <= 0)
        return false;
    x /= sum;
    y /= sum;
    double xx = 0, yy = 0, xy = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double w = weightOf(i);
        const double dx = points[i].x - x, dy = points[i].y - y;
        xx += w * dx * dx;
        yy += w * dy * dy;
        xy += w * dx * dy;
    }
    // The total scatter is zero when all points that carry weight coincide, and then no direction
    // is defined.
    if (xx + yy <= 0)
        return false;
    // Direction of the larger eigenvalue of [[xx, xy], [xy, yy]].
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    line->centre = {x, y};
    // The angle lies between -90° and 90°, so the direction says nothing about the order of the
    // points. Points (0, 0) and (1, 1) give xx = yy = xy = 0.5 and atan2(1, 0) / 2 = 45°. Scatter
    // that is equal in all directions gives angle 0, along the columns.
    line->direction = {std::cos(angle), std::sin(angle)};
    return true;
}

// weights must hold an entry for each point; the lengths are not compared here.
bool FitWeighted(const std::vector<cv::Point2d>& points, const std::vector<double>& weights, Line* line) {
    return FitLine(
        points, [&](std::size_t i) { return weights[i]; }, line);
}

// Cross product with the unit direction, so the result is in pixels. With direction (1, 0), a
// point two rows below the centre gives +2 and one two rows above gives -2.
double SignedDistance(const Line& line, const cv::Point2d& p) {
    const cv::Point2d d = p - line.centre;
    return line.direction.x * d.y - line.direction.y * d.x;
}

// Foot of the perpendicular from p. It is right only while direction has length 1, since the dot
// product is not divided by the squared length.
cv::Point2d Project(const Line& line, const cv::Point2d& p) {
    const cv::Point2d d = p - line.centre;
    return line.centre + line.direction * (line.direction.dot(d));
}

// --- Smoothing and polygons ---

cv::Point2d ProjectOnRegression(const std::vector<cv::Point2d>& window, const cv::Point2d& p) {
    Line line;
    // A window whose points all coincide has no regression line, and its point then stays where it
    // is.
    if (!FitLine(
            window, [](std::size_t) { return 1.0; }, &line))
        return p;
    return Project(line, p);
}

// Moves each point onto the regression line of its neighbours. Windows are read from xld and
// results written to out, so a moved point never influences the next one. The number and order of
// points stay the same, and SegmentContour needs that to apply indices from the smoothed contour
// to the original.
HXld Smooth(const HXld& xld, int numPoints) {
    const int half = numPoints / 2;
    HXld out = xld;
    if (xld.closed) {
        const int n = static_cast<int>(xld.points.size()) - 1;  // without the repeated point
        if (n < 3)
            return out;
        // Keeps the window of 2h + 1 points from going round the ring and counting a point twice:
        // with n = 4 and numPoints = 9, half is 4 but h becomes 1.
        const int h = std::min(half, (n - 1) / 2);
        std::vector<cv::Point2d> window;
        for (int i = 0; i < n; ++i) {
            window.clear();
            // The double modulo wraps negative positions, as % keeps the sign in C++: i = 0, k =
            // -1, n = 5 gives -1, then 4.
            for (int k = -h; k <= h; ++k)
                window.push_back(xld.points[static_cast<std::size_t>(((i + k) % n + n) % n)]);
            out.points[static_cast<std::size_t>(i)] = ProjectOnRegression(window, xld.points[std::size_t(i)]);
        }
        // The repeated end point must follow the moved first point, or the contour would no longer
        // close.
        out.points.back() = out.points.front();
        return out;
    }
    const int n = static_cast<int>(xld.points.size());
    std::vector<cv::Point2d> window;
    for (int i = 0; i < n; ++i) {
        // The window shrinks evenly on both sides near the ends of an open contour: with numPoints
        // = 7, the second point of a long contour uses three points. The first and last points
        // have h = 0 and do not move.
        const int h = std::min({half, i, n - 1 - i});
        if (h == 0)
            continue;
        window.assign(xld.points.begin() + (i - h), xld.points.begin() + (i + h + 1));
        out.points[static_cast<std::size_t>(i)] = ProjectOnRegression(window, xld.points[std::size_t(i)]);
    }
    return out;
}

// Distances to the chord from a to b (to a where the two coincide), its length taken once.
struct Chord {
    Chord(const cv::Point2d& from, const cv::Point2d& to)
        : a(from), ab(to - from), length(std::hypot(ab.x, ab.y)) {}
    // Measures to the endless line through a and b, not to the segment: for the chord from (0, 0)
    // to (4, 0), the point (6, 3) has distance 12 / 4 = 3. Closed contours reach the zero-length
    // case, as their first and last points coincide.
    double DistanceTo(const cv::Point2d& p) const {
        if (length == 0)
            return std::hypot(p.x - a.x, p.y - a.y);
        return std::fabs(ab.x * (p.y - a.y) - ab.y * (p.x - a.x)) / length;
    }
    // Must stay declared before length, whose initialiser reads ab: members are initialised in the
    // order of declaration.
    cv::Point2d a, ab;
    double length;
};

// Adds only the inner points to kept, and not in contour order; RamerIndices supplies the two ends
// and sorts. A point exactly at the tolerance is dropped. The tolerance must not be negative.
void Ramer(const std::vector<cv::Point2d>& points, std::size_t first, std::size_t last, double tolerance,
           std::vector<std::size_t>& kept) {
    // An explicit stack, so a long contour cannot exhaust the call stack.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{first, last}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        const Chord chord(points[a], points[b]);
        // A range without inner points leaves this at -1, below any valid tolerance, so it is not
        // split. Otherwise at lies strictly between a and b, both halves are shorter than the
        // range, and the loop ends.
        double farthest = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = chord.DistanceTo(points[i]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (farthest > tolerance) {
            kept.push_back(at);
            stack.push_back({at, b});
            stack.push_back({a, at});
        }
    }
}

// The clean-up after Ramer–Douglas–Peucker that OpenCV's approxPolyDP makes, so that both give one
// polygon: one pass over the kept inner points drops a point that lies between its kept neighbours and
// within tolerance / √2 of their chord when that chord is parallel to neither axis; the point after a
// dropped one is kept untested.
std::vector<std::size_t> DropNearlyStraight(const std::vector<cv::Point2d>& points,
                                            const std::vector<std::size_t>& kept, double tolerance) {
    std::vector<std::size_t> out;
    if (kept.empty())
        return out;
    out.push_back(kept[0]);
    // Counts the points still in the polygon, so that the pass stops dropping at two.
    std::size_t remaining = kept.size();
    cv::Point2d start = points[kept[0]];
    std::size_t j = 1;
    while (j + 1 < kept.size() && remaining > 2) {
        const cv::Point2d& p = points[kept[j]];
        const cv::Point2d& end = points[kept[j + 1]];
        const cv::Point2d chord = end - start;
        // Comparing squares avoids the root: cross² ≤ 0.5 · tolerance² · |chord|² says that the
        // distance is at most tolerance / √2. With tolerance 1, start (0, 0), p (5, 5.5) and end
        // (10, 10), cross is -5 and 25 ≤ 100, so p is dropped.
        const double cross = (p.x - start.x) * chord.y - (p.y - start.y) * chord.x;
        const double between = (p.x - start.x) * (end.x - p.x) + (p.y - start.y) * (end.y - p.y);
        if (cross * cross <= 0.5 * tolerance * tolerance * chord.dot(chord) && chord.x != 0 && chord.y != 0 &&
            between >= 0) {
            --remaining;
            // The point after the dropped one goes out at once and becomes the start of the next
            // chord, hence the step of two.
            out.push_back(kept[j + 1]);
            start = end;
            j += 2;
        } else {
            out.push_back(kept[j]);
            start = p;
            j += 1;
        }
    }
    // Adds the last point, unless the loop has already put it out as the successor of a dropped
    // one. Both ends of the contour therefore survive, and a closed polygon stays closed.
    while (j < kept.size())
        out.push_back(kept[j++]);
    return out;
}

// The closing side of a closed contour is counted because its first point is repeated. Fewer than
// two points give 0.
double Length(const HXld& xld) {
    double length = 0;
    for (std::size_t i = 1; i < xld.points.size(); ++i)
        length += cv::norm(xld.points[i] - xld.points[i - 1]);
    return length;
}

// Twice the signed area, positive for a contour that runs clockwise on the screen, as
// TraceBorder's do. The index wraps round, so an open contour is closed by a straight line, and a
// repeated end point adds a term of zero. The border of a single pixel gives 4 · 0.5 = 2.
double ShoelaceTwice(const std::vector<cv::Point2d>& points) {
    double twice = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const cv::Point2d& p = points[i];
        const cv::Point2d& q = points[(i + 1) % points.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice;
}

// Both indices are included, so pieces cut at the same break share that point. The closed flag is
// not taken over from the source.
HXld Piece(const HXld& xld, std::size_t first, std::size_t last) {
    HXld piece;
    piece.points.assign(xld.points.begin() + static_cast<std::ptrdiff_t>(first),
                        xld.points.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return piece;
}

// Neighbouring straight pieces merged, greedily from the first, into arcs while a circle keeps every
// point within the tolerance.
void MergeArcs(const std::vector<HXld>& lines, double tolerance, std::vector<HXld>& out) {
    std::size_t i = 0;
    while (i < lines.size()) {
        // The arc grows in place; a piece that does not fit is taken off again.
        HXld arc = lines[i];
        std::size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const std::size_t before = arc.points.size();
            // The next piece starts with the arc's last point, so its first point is skipped to
            // keep it from weighing twice in the fit. This needs neighbouring pieces that share
            // their break, as SegmentContour makes them.
            arc.points.insert(arc.points.end(), lines[j].points.begin() + 1, lines[j].points.end());
            cv::Point2d centre;
            double radius = 0;
            bool fits = FitCircleUnweighted(arc.points, &centre, &radius);
            // Each added piece changes the circle, so the earlier points are tested again along
            // with the new ones.
            for (std::size_t k = 0; fits && k < arc.points.size(); ++k)
                fits = !(std::fabs(cv::norm(arc.points[k] - centre) - radius) > tolerance);
            if (!fits) {
                arc.points.resize(before);
                break;
            }
        }
        out.push_back(std::move(arc));
        // The piece that did not fit starts the next arc. As j is at least i + 1, the loop
        // advances, and a piece that merges with nothing goes out unchanged.
        i = j;
    }
}

}  // namespace

// Returns ascending indices without duplicates that always include the first and last point; a
// single point gives {0}. With tolerance 1, the points (0, 0), (1, 0), (2, 3), (3, 0), (4, 0) give
// {0, 2, 4}: the peak is 3 from the chord, and the points beside it only 0.83 from the new chords.
std::vector<std::size_t> RamerIndices(const std::vector<cv::Point2d>& points, double tolerance) {
    std::vector<std::size_t> kept;
    if (points.empty())
        return kept;
    kept.push_back(0);
    if (points.size() > 1) {
        kept.push_back(points.size() - 1);
        Ramer(points, 0, points.size() - 1, tolerance, kept);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// Gives one closed contour for each connected part; holes give none, as only the outer border is
// walked.
void GenContourRegionXld(const HObject& region, HObject* contours, const HTuple& mode) {
    RequireMode(mode, "GenContourRegionXld", "mode", "border");
    std::vector<HXld> out;
    for (const HRegion& one : RequireRegions(region, "GenContourRegionXld"))
        for (const HRegion& part : ConnectedParts(one)) {
            cv::Point origin;
            const cv::Mat mask = MaskFromRegion(part, 1, &origin);
            // TraceBorder needs the first set pixel in row-major order, so the runs of a part must
            // be sorted by row and then by column.
            const HRun& first = part.runs.front();
            out.push_back(TraceBorder(mask, origin, {first.columnBegin - origin.x, first.row - origin.y}));
        }
    *contours = HObject::FromXlds(std::move(out));
}

// length counts points, not pixels of distance, and a branch with exactly that many is kept: a
// length of 3 drops the two-point branches.
void GenContoursSkeletonXld(const HObject& skeleton, HObject* contours, const HTuple& length,
                            const HTuple& mode) {
    const Hlong minPoints = RequireInteger(length, "GenContoursSkeletonXld", "the length");
    RequireMode(mode, "GenContoursSkeletonXld", "mode", "filter");
    std::vector<HXld> out;
    for (const HRegion& one : RequireRegions(skeleton, "GenContoursSkeletonXld"))
        for (HXld& branch : TraceSkeleton(one))
            if (static_cast<Hlong>(branch.points.size()) >= minPoints)
                out.push_back(std::move(branch));
    // Tracing yields open branches before rings, region by region. The sort mixes the branches of
    // all input regions, so the result is no longer grouped by region.
    SortByFirstPoint(out);
    *contours = HObject::FromXlds(std::move(out));
}

void SmoothContoursXld(const HObject& contours, HObject* smoothed, const HTuple& numPoints) {
    const Hlong n = RequireInteger(numPoints, "SmoothContoursXld", "the number of points");
    // The upper limit also keeps the cast to int below free of loss. An odd count is needed so
    // that the window has the point in its middle.
    if (n < 3 || n % 2 == 0 || n > 100001)
        throw HException("SmoothContoursXld",
                         "number of points " + std::to_string(n) + " not odd and at least 3");
    std::vector<HXld> out;
    for (const HXld& one : RequireXlds(contours, "SmoothContoursXld"))
        out.push_back(Smooth(one, static_cast<int>(n)));
    *smoothed = HObject::FromXlds(std::move(out));
}

void GenPolygonsXld(const HObject& contours, HObject* polygons, const HTuple& type, const HTuple& alpha) {
    RequireMode(type, "GenPolygonsXld", "type", "ramer");
    const double tolerance = RequireReal(alpha, "GenPolygonsXld", "alpha");
    // Written as a negated >= so that NaN is rejected too; tolerance < 0 would let it pass.
    if (!(tolerance >= 0))
        throw HException("GenPolygonsXld", "negative tolerance");
    std::vector<HXld> out;
    for (const HXld& one : RequireXlds(contours, "GenPolygonsXld")) {
        HXld polygon;
        polygon.closed = one.closed;
        for (std::size_t i : DropNearlyStraight(one.points, RamerIndices(one.points, tolerance), tolerance))
            polygon.points.push_back(one.points[i]);
        out.push_back(std::move(polygon));
    }
    *polygons = HObject::FromXlds(std::move(out));
}

void GetPolygonXld(const HObject& polygon, HTuple* row, HTuple* column) {
    const std::vector<HXld>& xlds = RequireXlds(polygon, "GetPolygonXld");
    // The output tuples carry no marks between contours, so several polygons could not be told
    // apart in them.
    if (xlds.size() != 1)
        throw HException("GetPolygonXld", "exactly one polygon expected");
    HTuple rows, columns;
    for (const cv::Point2d& p : xlds.front().points) {
        rows.Append(p.y);
        columns.Append(p.x);
    }
    *row = rows;
    *column = columns;
}

namespace {

struct OuterRadiusBounds {
    double lowest = 0;
    double highest = 0;
    double margin = 0;
};

// Needs at least one point, as it starts from front().
OuterRadiusBounds BoundsOfOuterRadius(const std::vector<cv::Point2d>& points) {
    double left = points.front().x, right = left, top = points.front().y, bottom = top;
    double largest = 0;
    for (const cv::Point2d& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    }
    const double width = right - left, height = bottom - top;
    // A box of 6 by 8 gives the bounds 4 and 5. The margin grows with the largest coordinate
    // because float steps do: coordinates up to 1000 give 0.01 + 0.1 = 0.11.
    return {std::max(width, height) / 2, std::hypot(width, height) / 2, 0.01 + 1e-4 * largest};
}

}  // namespace

void SelectShapeXld(const HObject& contours, HObject* selected, const HTuple& features,
                    const HTuple& operation, const HTuple& min, const HTuple& max) {
    const std::string feature = RequireText(features, "SelectShapeXld", "feature");
    if (feature != "area" && feature != "outer_radius")
        throw HException("SelectShapeXld", "feature \"" + feature + "\" not supported");
    RequireMode(operation, "SelectShapeXld", "operation", "and");
    const double low = RequireReal(min, "SelectShapeXld", "the minimum");
    const double high = RequireReal(max, "SelectShapeXld", "the maximum");
    std::vector<HXld> out;
    for (const HXld& one : RequireXlds(contours, "SelectShapeXld")) {
        // A contour without points keeps the value 0 for either feature, so it is selected when
        // the range includes 0.
        double value = 0;
        if (feature == "area") {
            // An open contour is measured as if a straight line joined its ends, and the direction
            // of travel does not matter.
            value = std::fabs(ShoelaceTwice(one.points)) / 2;
        } else if (!one.points.empty()) {
            // The enclosing circle's radius lies between half the larger side of the bounding box
            // and half its diagonal: where both bounds fall clearly on one side of the range, the
            // circle decides nothing. The margin covers the float points and the circle's own
            // rounding.
            const OuterRadiusBounds bounds = BoundsOfOuterRadius(one.points);
            // With a range from 10 to 20, a contour in a 6 by 8 box has a radius of at most 5 and
            // is rejected without computing its circle.
            if (bounds.highest < low - bounds.margin || bounds.lowest > high + bounds.margin)
                continue;
            if (bounds.lowest >= low + bounds.margin && bounds.highest <= high - bounds.margin) {
                out.push_back(one);
                continue;
            }
            std::vector<cv::Point2f> floats;
            for (const cv::Point2d& p : one.points)
                floats.emplace_back(float(p.x), float(p.y));
            cv::Point2f centre;
            float radius = 0;
            cv::minEnclosingCircle(floats, centre, radius);
            value = radius;
        }
        // Both limits belong to the range.
        if (value >= low && value <= high)
            out.push_back(one);
    }
    *selected = HObject::FromXlds(std::move(out));
}

void AreaCenterXld(const HObject& contours, HTuple* area, HTuple* row, HTuple* column) {
    HTuple areas, rows, columns;
    for (const HXld& one : RequireXlds(contours, "AreaCenterXld")) {
        const std::vector<cv::Point2d>& p = one.points;
        const double twice = ShoelaceTwice(p);
        double x = 0, y = 0;
        // The centroid formula divides by the area, so contours that enclose almost nothing, such
        // as lines or single points, take the mean of their points instead. A contour without
        // points reports zeros.
        if (std::fabs(twice) > 1e-12) {
            for (std::size_t i = 0; i < p.size(); ++i) {
                const cv::Point2d& a = p[i];
                const cv::Point2d& b = p[(i + 1) % p.size()];
                const double cross = a.x * b.y - b.x * a.y;
                x += (a.x + b.x) * cross;
                y += (a.y + b.y) * cross;
            }
            // The usual divisor is six times the signed area, which is 3 * twice. The sign must
            // stay in, as the cross products change sign with the direction too. The triangle (0,
            // 0), (3, 0), (0, 3) has twice = 9 and x = 27 / 27 = 1.
            x /= 3 * twice;
            y /= 3 * twice;
        } else if (!p.empty()) {
            for (const cv::Point2d& q : p) {
                x += q.x;
                y += q.y;
            }
            x /= double(p.size());
            y /= double(p.size());
        }
        areas.Append(std::fabs(twice) / 2);
        rows.Append(y);
        columns.Append(x);
    }
    *area = areas;
    *row = rows;
    *column = columns;
}

void SmallestRectangle1Xld(const HObject& contours, HTuple* row1, HTuple* column1, HTuple* row2,
                           HTuple* column2) {
    HTuple r1, c1, r2, c2;
    for (const HXld& one : RequireXlds(contours, "SmallestRectangle1Xld")) {
        // The tuples must have one entry per contour, and a contour without points would put
        // infinities in them.
        if (one.points.empty())
            throw HException("SmallestRectangle1Xld", "contour without points");
        // Starting from the infinities lets the first point set all four sides. Values stay
        // sub-pixel: the border of a pixel at 0 spans -0.5 to 0.5.
        double top = std::numeric_limits<double>::infinity(), left = top, bottom = -top, right = -top;
        for (const cv::Point2d& p : one.points) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        r1.Append(top);
        c1.Append(left);
        r2.Append(bottom);
        c2.Append(right);
    }
    *row1 = r1;
    *column1 = c1;
    *row2 = r2;
    *column2 = c2;
}

// Intersects the endless line through the two points, not just the stretch between them. The hits
// of all contours go into the same two tuples, in contour order and then along each contour.
void IntersectionLineContourXld(const HObject& contours, const HTuple& row1, const HTuple& column1,
                                const HTuple& row2, const HTuple& column2, HTuple* row, HTuple* column) {
    const char* name = "IntersectionLineContourXld";
    const cv::Point2d a(RequireReal(column1, name, "column1"), RequireReal(row1, name, "row1"));
    const cv::Point2d b(RequireReal(column2, name, "column2"), RequireReal(row2, name, "row2"));
    const cv::Point2d direction = b - a;
    if (direction.x == 0 && direction.y == 0)
        throw HException(name, "the two points of the line coincide");
    // Signed side of a point: the cross product with the line's direction.
    auto side = [&](const cv::Point2d& p) { return direction.x * (p.y - a.y) - direction.y * (p.x - a.x); };
    HTuple rows, columns;
    auto add = [&](const cv::Point2d& p) {
        rows.Append(p.y);
        columns.Append(p.x);
    };
    for (const HXld& one : RequireXlds(contours, name)) {
        const std::vector<cv::Point2d>& p = one.points;
        // Written as i + 1 < size because size() - 1 would wrap round for a contour without
        // points.
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            const double s0 = side(p[i]), s1 = side(p[i + 1]);
            if (s0 == 0 && s1 == 0)
                continue;  // on the line
            // A vertex on the line is reported by the segment that arrives at it, not by the one
            // that leaves, so it is counted once. On a closed contour the last segment arrives at
            // the first point.
            if (s0 == 0) {
                if (i == 0 && !one.closed)
                    add(p[i]);  // the open contour's first point; later vertices belong to the segment before
            } else if (s1 == 0) {
                add(p[i + 1]);
            } else if ((s0 < 0) != (s1 < 0)) {
                // Share of the way from p[i] to p[i + 1] where the side changes to zero: sides -2
                // and 6 give t = -2 / -8 = 0.25. The signs differ here, so the divisor is not
                // zero.
                const double t = s0 / (s0 - s1);
                add(p[i] + (p[i + 1] - p[i]) * t);
            }
        }
        // A contour of one point has no segment, so the loop above never looks at it.
        if (p.size() == 1 && side(p[0]) == 0)
            add(p[0]);
    }
    *row = rows;
    *column = columns;
}

namespace {

// Below this many points in all a segmentation runs on the calling thread alone.
constexpr std::size_t kParallelSegmentationPoints = 1000;

// Splits in two stages: breaks come from the smoothed contour with dist1, then each piece of the
// original points is split again with dist2. Smoothing thus affects where the contour is cut but
// never the points returned.
std::vector<HXld> SegmentContour(const HXld& one, int window, double dist1, double dist2, bool circles) {
    std::vector<HXld> out;
    if (one.points.size() < 2) {
        out.push_back(one);
        return out;
    }
    std::vector<HXld> lines;
    const HXld smoothed = window >= 3 ? Smooth(one, window) : one;
    const std::vector<std::size_t> breaks = RamerIndices(smoothed.points, dist1);
    for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
        const HXld piece = Piece(one, breaks[k], breaks[k + 1]);
        // These indices count from the start of piece, so the cut below is made in piece and not
        // in one. Inner breaks {0, 4, 10} give the pieces 0 to 4 and 4 to 10, which share point 4.
        const std::vector<std::size_t> inner = RamerIndices(piece.points, dist2);
        for (std::size_t m = 0; m + 1 < inner.size(); ++m)
            lines.push_back(Piece(piece, inner[m], inner[m + 1]));
    }
    // dist2 serves a second time here, as the largest distance of a point from its arc.
    if (circles)
        MergeArcs(lines, dist2, out);
    else
        out = std::move(lines);
    return out;
}

}  // namespace

void SegmentContoursXld(const HObject& contours, HObject* segments, const HTuple& mode,
                        const HTuple& smoothCont, const HTuple& maxLineDist1, const HTuple& maxLineDist2) {
    const char* name = "SegmentContoursXld";
    const std::string kind = RequireText(mode, name, "mode");
    if (kind != "lines" && kind != "lines_circles")
        throw HException(name, "mode \"" + kind + "\" not supported");
    const Hlong smoothing = RequireInteger(smoothCont, name, "the smoothing");
    const double dist1 = RequireReal(maxLineDist1, name, "MaxLineDist1");
    const double dist2 = RequireReal(maxLineDist2, name, "MaxLineDist2");
    if (smoothing < 0 || smoothing > 100000 || !(dist1 >= 0) || !(dist2 >= 0))
        throw HException(name, "smoothing or distance out of range");
    // Makes the window odd: 0 gives 1, which means no smoothing, while 4 and 5 both give 5.
    const int window = static_cast<int>(smoothing / 2 * 2 + 1);
    const bool circles = kind == "lines_circles";
    const std::vector<HXld>& input = RequireXlds(contours, name);
    // Each contour has its own slot, sized in advance, so parallel tasks write to different
    // elements without a lock and the order does not depend on which finishes first.
    std::vector<std::vector<HXld>> parts(input.size());
    const auto segment = [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i)
            parts[std::size_t(i)] = SegmentContour(input[std::size_t(i)], window, dist1, dist2, circles);
    };
    // Each contour on its own, several at a time when there is enough to do: the circle fits of long
    // contours are most of the work. The pieces keep the contours' order.
    std::size_t points = 0;
    for (const HXld& one : input)
        points += one.points.size();
    const cv::Range all(0, static_cast<int>(input.size()));
    // The work is divided by contour, so a single contour gains nothing from threads, however long
    // it is.
    if (input.size() > 1 && points >= kParallelSegmentationPoints)
        cv::parallel_for_(all, segment, static_cast<double>(input.size()));
    else
        segment(all);
    std::vector<HXld> out;
    for (std::vector<HXld>& some : parts)
        std::move(some.begin(), some.end(), std::back_inserter(out));
    *segments = HObject::FromXlds(std::move(out));
}

void UnionAdjacentContoursXld(const HObject& contours, HObject* unionContours, const HTuple& maxDistAbs,
                              const HTuple& maxDistRel, const HTuple& mode) {
    const char* name = "UnionAdjacentContoursXld";
    // Comes before the parameter checks, so calls that are then rejected have been passed on as
    // well.
    RecordCall(name, {maxDistAbs, maxDistRel, mode});
    const double absolute = RequireReal(maxDistAbs, name, "MaxDistAbs");
    const double relative = RequireReal(maxDistRel, name, "MaxDistRel");
    RequireMode(mode, name, "mode", "attr_keep");
    // The gap limit also depends on the lengths, which grow with every join: the join engine tests each
    // pair of ends again after a join.
    auto accept = [&](const HXld& a, bool, const HXld& b, bool, double gap) {
        // The longer of the two contours sets the limit: with lengths 10 and 40 and a relative
        // distance of 0.1, a gap of up to 4 is accepted.
        return gap <= relative * std::max(Length(a), Length(b));
    };
    *unionContours = HObject::FromXlds(JoinContourEnds(RequireXlds(contours, name), absolute, accept));
}

void FitLineContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                       const HTuple& clippingEndPoints, const HTuple& iterations,
                       const HTuple& clippingFactor, HTuple* rowBegin, HTuple* columnBegin, HTuple* rowEnd,
                       HTuple* columnEnd, HTuple* nr, HTuple* nc, HTuple* dist) {
    const char* name = "FitLineContourXld";
    RequireMode(algorithm, name, "algorithm", "tukey");
    if (RequireInteger(maxNumPoints, name, "MaxNumPoints") != -1)
        throw HException(name, "MaxNumPoints other than -1 (all points) not supported");
    if (RequireInteger(clippingEndPoints, name, "ClippingEndPoints") != 0)
        throw HException(name, "ClippingEndPoints other than 0 not supported");
    const Hlong rounds = RequireInteger(iterations, name, "Iterations");
    const double factor = RequireReal(clippingFactor, name, "ClippingFactor");
    // The factor must be above zero because the weights below divide by a multiple of it.
    if (rounds < 0 || rounds > 1000 || !(factor > 0))
        throw HException(name, "Iterations or ClippingFactor out of range");
    HTuple r1, c1, r2, c2, nrs, ncs, dists;
    for (const HXld& one : RequireXlds(contours, name)) {
        const std::vector<cv::Point2d>& points = one.points;
        if (points.size() < 2)
            throw HException(name, "a line needs at least two points");
        // Equal weights make the first fit an ordinary least-squares line, which is also the
        // result when Iterations is 0.
        std::vector<double> weights(points.size(), 1.0);
        Line line;
        if (!FitWeighted(points, weights, &line))
            throw HException(name, "the points give no line");
        std::vector<double> distances(points.size());
        for (Hlong round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < points.size(); ++i)
                distances[i] = std::fabs(SignedDistance(line, points[i]));
            // nth_element reorders its input, so it works on a copy; distances must stay in step
            // with the points for the weights below.
            std::vector<double> sorted = distances;
            const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
            std::nth_element(sorted.begin(), middle, sorted.end());
            const double deviation = *middle / 0.6745;
            if (deviation <= 1e-12)
                break;  // half the points lie on the line: it is found
            // The cut-off follows the median distance, which a few far points hardly move. A
            // median of 0.2 with factor 2 gives a clip of about 0.593: a point at distance 0.3
            // then weighs about 0.55, and one at 0.593 or beyond weighs nothing.
            const double clip = factor * deviation;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const double u = distances[i] / clip;
                weights[i] = u < 1 ? (1 - u * u) * (1 - u * u) : 0;
            }
            if (!FitWeighted(points, weights, &line))
                throw HException(name, "the robust weights leave no line");
        }
        // The ends come from the contour's first and last points even if their weights are zero,
        // so the segment spans the contour and runs in its direction.
        const cv::Point2d begin = Project(line, points.front());
        const cv::Point2d end = Project(line, points.back());
        cv::Point2d along = end - begin;
        const double length = cv::norm(along);
        // On a closed contour both projections coincide and give no direction, so the direction of
        // the fit is used.
        along = length > 0 ? along / length : line.direction;
        // (row, column) normal: (−Δcolumn, Δrow).
        const double normalRow = -along.x, normalColumn = along.y;
        r1.Append(begin.y);
        c1.Append(begin.x);
        r2.Append(end.y);
        c2.Append(end.x);
        nrs.Append(normalRow);
        ncs.Append(normalColumn);
        // Points of the line satisfy nr * row + nc * column = dist. A contour running along row 5
        // towards larger columns gives the normal (-1, 0) and dist -5; run the other way, it gives
        // (1, 0) and 5.
        dists.Append(normalRow * begin.y + normalColumn * begin.x);
    }
    *rowBegin = r1;
    *columnBegin = c1;
    *rowEnd = r2;
    *columnEnd = c2;
    *nr = nrs;
    *nc = ncs;
    *dist = dists;
}

// Pairs the points by index, so all four tuples need the same length; a single point is not
// repeated against many. The points (0, 0) and (3, 4) give 5, and empty tuples give an empty
// result.
void DistancePp(const HTuple& row1, const HTuple& column1, const HTuple& row2, const HTuple& column2,
                HTuple* distance) {
    const Hlong n = row1.Length();
    if (column1.Length() != n || row2.Length() != n || column2.Length() != n)
        throw HException("DistancePp", "the four tuples differ in length");
    HTuple out;
    for (Hlong i = 0; i < n; ++i)
        out.Append(std::hypot(row2[i].D() - row1[i].D(), column2[i].D() - column1[i].D()));
    *distance = out;
}

}  // namespace ruviri::halcon
