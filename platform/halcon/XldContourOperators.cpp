// Contour operators of the edge-contour pipeline: unions, selections, closing, shape fits and the
// generated shape contours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <queue>
#include <tuple>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/CallRecorder.h"
#include "platform/halcon/Detail.h"
#include "platform/halcon/XldOperators.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

constexpr double kPi = std::numbers::pi;

// Compares the text exactly, case included. Callers can branch on the word afterwards without a
// case for unknown ones.
void RequireOneOf(const HTuple& value, const char* procName, const char* what,
                  std::initializer_list<const char*> accepted) {
    const std::string text = RequireText(value, procName, what);
    for (const char* one : accepted)
        if (text == one)
            return;
    throw HException(procName, std::string(what) + " \"" + text + "\" not supported");
}

// Angle of a direction (x = column, y = row) counter-clockwise on the screen, folded to [-pi/2, pi/2).
double LineAngle(const cv::Point2d& direction) {
    // Rows grow downwards, so y is negated: (1, 1), right and down on the screen, gives -pi/4. The
    // loops then drop the sense of the direction, so (1, 0) and (-1, 0) both give 0.
    double angle = std::atan2(-direction.y, direction.x);
    while (angle >= kPi / 2)
        angle -= kPi;
    while (angle < -kPi / 2)
        angle += kPi;
    return angle;
}

// The smaller angle between two undirected lines, 0 .. pi/2.
double LineAngleDifference(double a, double b) {
    // Lines at 1.5 and -1.5 differ by 3.0 as numbers, yet only pi - 3.0, about 0.14, lies between
    // them.
    double d = std::fmod(std::fabs(a - b), kPi);
    return std::min(d, kPi - d);
}

// Total least squares line of the points: false for fewer than two distinct points.
bool RegressionLine(const std::vector<cv::Point2d>& points, cv::Point2d* centre, cv::Point2d* direction) {
    if (points.size() < 2)
        return false;
    cv::Point2d mean(0, 0);
    for (const cv::Point2d& p : points)
        mean += p;
    mean /= double(points.size());
    double xx = 0, yy = 0, xy = 0;
    for (const cv::Point2d& p : points) {
        const cv::Point2d d = p - mean;
        xx += d.x * d.x;
        yy += d.y * d.y;
        xy += d.x * d.y;
    }
    // Without scatter atan2(0, 0) would return 0 and coinciding points would pass for a horizontal
    // line.
    if (xx + yy <= 0)
        return false;
    // This is the axis of largest scatter, so steep lines work as well as flat ones. For (0, 0),
    // (1, 1), (2, 2) all three sums are 2, and atan2(4, 0) / 2 = pi/4.
    const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
    *centre = mean;
    *direction = {std::cos(angle), std::sin(angle)};
    return true;
}

// When a has length 1, the absolute value is the distance of b from the line along a; the union
// tests rely on this.
double Cross(const cv::Point2d& a, const cv::Point2d& b) {
    return a.x * b.y - a.y * b.x;
}

// The point at arc length s from the start (fromEnd: from the end) of the contour, clamped to it.
cv::Point2d PointAtLength(const HXld& xld, double s, bool fromEnd) {
    // Interpolates inside the segment that reaches s: with points at x = 0, 4, 10 and s = 7, 4 is
    // walked, the next step is 6, and 3 / 6 of it gives x = 7. The contour needs at least one
    // point, as the fallback reads the last one.
    const std::vector<cv::Point2d>& p = xld.points;
    const std::size_t n = p.size();
    auto at = [&](std::size_t i) { return fromEnd ? p[n - 1 - i] : p[i]; };
    double walked = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const double step = cv::norm(at(i) - at(i - 1));
        // Repeated points give a step of 0, which must be passed over before the division.
        if (walked + step >= s && step > 0)
            return at(i - 1) + (at(i) - at(i - 1)) * ((s - walked) / step);
        walked += step;
    }
    return at(n - 1);
}

// Unit tangent at one end, pointing out of the contour: the chord from the point at arc length
// skip + span to the point at arc length skip from that end; (0, 0) when the contour has no length.
cv::Point2d EndTangent(const HXld& xld, bool atEnd, double skip, double span) {
    const double length = ContourLength(xld);
    // When skip + span exceeds the contour, skip gives way first: length 10, span 6 and skip 8
    // leave skip 4. A contour shorter than span gets skip 0 and the chord between its two ends.
    skip = std::min(skip, std::max(0.0, length - span));
    const cv::Point2d outer = PointAtLength(xld, skip, atEnd);
    const cv::Point2d inner = PointAtLength(xld, skip + span, atEnd);
    const cv::Point2d d = outer - inner;
    const double norm = cv::norm(d);
    return norm > 0 ? d / norm : cv::Point2d(0, 0);
}

}  // namespace

namespace detail {

// Joins open contours end to end, the nearest pair of ends that the test accepts first, until no pair
// is accepted. The test gets the two contours, which of their ends meet (true: the end, false: the
// start) and the gap. Closed contours and contours without points pass through. The ends sit in a grid
// of cells of the largest gap, so that a picture of thousands of small contours is not compared pair by
// pair; after a join every pair of the joined contour's new ends is tested again, as the test may
// answer differently for the longer contour.
std::vector<HXld> JoinContourEnds(const std::vector<HXld>& contours, double maxGap, const JoinTest& accept) {
    // Outdated entries are not removed from the grid or the queue below. A join raises the version
    // of the surviving contour and marks the other dead, and entries that no longer match are
    // passed over when met.
    std::vector<HXld> open, out;
    for (const HXld& one : contours) {
        if (one.closed || one.points.empty())
            out.push_back(one);
        else
            open.push_back(one);
    }
    // The negation also sends NaN to 0, which leaves only coinciding ends to be paired.
    if (!(maxGap >= 0))
        maxGap = 0;
    // A cell is at least maxGap wide, so two ends within maxGap lie in the same or in neighbouring
    // cells, and nine cells cover the search. The lower limit keeps the division in cellOf defined
    // for a gap of 0.
    const double cell = std::max(maxGap, 1e-3);
    auto cellOf = [&](const cv::Point2d& p) {
        // Clamped before the cast, because converting a double outside the range of long long is
        // undefined. Far-off ends may share a border cell, but addEnd still measures their real
        // gap.
        const double x = std::clamp(std::floor(p.x / cell), -1e9, 1e9),
                     y = std::clamp(std::floor(p.y / cell), -1e9, 1e9);
        return std::pair<long long, long long>(static_cast<long long>(x), static_cast<long long>(y));
    };
    struct EndRef {
        std::size_t id;
        bool atEnd;
        unsigned version;
    };
    std::map<std::pair<long long, long long>, std::vector<EndRef>> grid;
    // Counts the joins a contour has taken part in as the survivor; EndRef and Candidate hold the
    // value from the time they were made.
    std::vector<unsigned> version(open.size(), 0);
    std::vector<bool> alive(open.size(), true);
    auto endPoint = [&](std::size_t id, bool atEnd) -> const cv::Point2d& {
        return atEnd ? open[id].points.back() : open[id].points.front();
    };
    // A pair of ends with its gap, where a is the smaller id. The stored versions tell later
    // whether the pair still describes both contours.
    struct Candidate {
        double gap;
        std::size_t a, b;
        bool aEnd, bEnd;
        unsigned versionA, versionB;
        // Equal gaps are ordered by ids and end flags, so the order of joins does not depend on
        // the order in which pairs were queued.
        bool operator>(const Candidate& other) const {
            if (gap != other.gap)
                return gap > other.gap;
            return std::tie(a, b, aEnd, bEnd) > std::tie(other.a, other.b, other.aEnd, other.bEnd);
        }
    };
    // std::greater turns the queue into a min-heap: top() is the smallest gap.
    std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> queue;
    // Registers one end and queues its pairs with the ends already registered near it.
    auto addEnd = [&](std::size_t id, bool atEnd) {
        const cv::Point2d& p = endPoint(id, atEnd);
        const auto [cx, cy] = cellOf(p);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto found = grid.find({cx + dx, cy + dy});
                if (found == grid.end())
                    continue;
                for (const EndRef& other : found->second) {
                    // A contour's own two ends are not paired, so a join cannot bend a contour
                    // into a ring.
                    if (other.id == id || !alive[other.id] || other.version != version[other.id])
                        continue;
                    const double gap = cv::norm(p - endPoint(other.id, other.atEnd));
                    if (gap > maxGap)
                        continue;
                    // The smaller id becomes a, the side that survives a join, and the flags
                    // follow their ids: for id 7 meeting other.id 3, a = 3 takes other.atEnd and b
                    // = 7 takes atEnd.
                    Candidate c{gap, std::min(id, other.id), std::max(id, other.id), false, false, 0, 0};
                    c.aEnd = c.a == id ? atEnd : other.atEnd;
                    c.bEnd = c.b == id ? atEnd : other.atEnd;
                    c.versionA = version[c.a];
                    c.versionB = version[c.b];
                    queue.push(c);
                }
            }
        // Registering after the search means that a pair of ends is queued once, by the end added
        // later.
        grid[{cx, cy}].push_back({id, atEnd, version[id]});
    };
    for (std::size_t id = 0; id < open.size(); ++id) {
        addEnd(id, false);
        addEnd(id, true);
    }
    while (!queue.empty()) {
        const Candidate c = queue.top();
        queue.pop();
        // Either contour may have grown or been absorbed since the pair was queued, so its ends
        // and gap may be out of date. The joined contour has queued pairs of its own.
        if (!alive[c.a] || !alive[c.b] || version[c.a] != c.versionA || version[c.b] != c.versionB)
            continue;
        // A refused pair does not come back unless one of the two contours grows and addEnd
        // registers its ends anew.
        if (!accept(open[c.a], c.aEnd, open[c.b], c.bEnd, c.gap))
            continue;
        // The contours are turned so that a's meeting end comes last and b's first. After the
        // append, a's free end is the front and b's free end the back. Both meeting points stay,
        // even when they coincide.
        HXld first = std::move(open[c.a]);
        HXld second = std::move(open[c.b]);
        if (!c.aEnd)
            std::reverse(first.points.begin(), first.points.end());  // join at a's start: a runs backwards
        if (c.bEnd)
            std::reverse(second.points.begin(), second.points.end());
        first.points.insert(first.points.end(), second.points.begin(), second.points.end());
        open[c.a] = std::move(first);
        alive[c.b] = false;
        // Must come before addEnd, so that the new ends are registered under the new version while
        // pairs of the old shape expire.
        ++version[c.a];
        addEnd(c.a, false);
        addEnd(c.a, true);
    }
    for (std::size_t id = 0; id < open.size(); ++id)
        if (alive[id])
            out.push_back(std::move(open[id]));
    // The output order follows position and not the ids that happened to survive.
    SortXldsByFirstPoint(out);
    return out;
}

}  // namespace detail

namespace {

// Works on its own copy, as nth_element reorders it. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Tukey's biweight for residuals d with clip c = factor · median(|d|) / 0.6745; empty when half the
// points fit exactly (the fit is found: reweighting would only take the outliers back in).
std::vector<double> TukeyWeights(const std::vector<double>& residuals, double factor) {
    std::vector<double> absolute(residuals.size());
    for (std::size_t i = 0; i < residuals.size(); ++i)
        absolute[i] = std::fabs(residuals[i]);
    // For normally distributed residuals median(|d|) / 0.6745 estimates the standard deviation, so
    // factor counts in those units. With factor 2 and a median of 0.6745 the clip is 2: a residual
    // of 1 weighs (1 - 0.25)² = 0.5625, and one of 2 or more weighs 0.
    const double clip = factor * Median(absolute) / 0.6745;
    std::vector<double> weights(residuals.size(), 1.0);
    // The empty result tells the fit loops to stop and keep their current shape. A NaN clip ends
    // here too.
    if (!(clip > 1e-9))
        return {};
    for (std::size_t i = 0; i < residuals.size(); ++i) {
        const double u = absolute[i] / clip;
        weights[i] = u < 1 ? (1 - u * u) * (1 - u * u) : 0;
    }
    return weights;
}

// The contour's points for a fit: a closed contour without its repeated last point.
std::vector<cv::Point2d> FitPoints(const HXld& xld) {
    // A repeated point would count twice in the sums and pull the fit towards itself. The test
    // compares coordinates and does not look at the closed flag.
    std::vector<cv::Point2d> points = xld.points;
    if (points.size() > 1 && points.front() == points.back())
        points.pop_back();
    return points;
}

// The gap test needs three points, since two points close together would otherwise pass for a
// ring.
bool IsClosedWithin(const HXld& xld, double maxClosureDist) {
    return xld.closed ||
           (xld.points.size() > 2 && cv::norm(xld.points.front() - xld.points.back()) <= maxClosureDist);
}

// Screen angle (counter-clockwise) of p seen from the centre.
double PhiOf(const cv::Point2d& centre, const cv::Point2d& p) {
    return std::atan2(-(p.y - centre.y), p.x - centre.x);
}

// Folds an angle to (-pi/2, pi/2].
double FoldHalfTurn(double angle) {
    // The upper bound belongs to this range, so -pi/2 comes back as pi/2; LineAngle keeps the
    // lower bound instead.
    while (angle > kPi / 2)
        angle -= kPi;
    while (angle <= -kPi / 2)
        angle += kPi;
    return angle;
}

// Start and end angle and point order of an arc through the contour's points about the centre; a
// contour closed within maxClosureDist gives 0, 2 pi, "positive".
void ArcAngles(const HXld& xld, const cv::Point2d& centre, double maxClosureDist, double* start, double* end,
               std::string* order) {
    // A closed contour gets these fixed values whichever way its points run. An open one needs at
    // least one point, as its front gives the start angle.
    if (IsClosedWithin(xld, maxClosureDist)) {
        *start = 0;
        *end = 2 * kPi;
        *order = "positive";
        return;
    }
    // The sweep follows the points, summing the turns between neighbours.
    double sweep = 0;
    for (std::size_t i = 1; i < xld.points.size(); ++i) {
        // Crossing the seam of atan2 looks like nearly a whole turn: from 3.1 to -3.1 the
        // difference is -6.2, which folds to about 0.083. Neighbours must be less than half a turn
        // apart for the sum to follow the real direction.
        double d = PhiOf(centre, xld.points[i]) - PhiOf(centre, xld.points[i - 1]);
        while (d > kPi)
            d -= 2 * kPi;
        while (d < -kPi)
            d += 2 * kPi;
        // The sum is not folded, so the end angle may lie outside -pi .. pi.
        sweep += d;
    }
    *start = PhiOf(centre, xld.points.front());
    *end = *start + sweep;
    *order = sweep >= 0 ? "positive" : "negative";
}

// Returns steps, so the generators place one point more. A whole turn at radius 10 and resolution
// 1 is 62.8 long and gives 63. The clamp gives small arcs at least 4 steps, bounds the size of
// huge ones and keeps the cast within int.
int PointCountOf(double sweep, double radius, double resolution) {
    const double steps = std::ceil(std::fabs(sweep) * radius / resolution);
    return static_cast<int>(std::clamp(steps, 4.0, 100000.0));
}

// The operators read one shape's values at the same index of each tuple, so a shorter tuple would
// be read past its end. The list itself must not be empty.
void RequireSameLength(std::initializer_list<const HTuple*> tuples, const char* procName) {
    const Hlong n = (*tuples.begin())->Length();
    for (const HTuple* t : tuples)
        if (t->Length() != n)
            throw HException(procName, "the shape tuples differ in length");
}

// Hands the value back so that it can wrap a read in place; NaN or infinity would otherwise spread
// into each generated point.
double Finite(double value, const char* procName, const char* what) {
    if (!std::isfinite(value))
        throw HException(procName, std::string(what) + " is not a finite number");
    return value;
}

// Result of ContourSweep. The circle and ellipse generators put point k of n at from + sweep * k /
// n.
struct Sweep {
    double from;
    double sweep;  // signed: positive counter-clockwise
    bool full;     // StartPhi and EndPhi a whole turn or more apart: one closed turn
};

// The i-th shape's arc from StartPhi to EndPhi the way its point order goes round: an end behind the
// start in that order is reached by going on round, not by turning back.
Sweep ContourSweep(const HTuple& startPhi, const HTuple& endPhi, const HTuple& pointOrder, Hlong i,
                   const char* procName) {
    // An index beyond the end of pointOrder falls back to the tuple's own S(), so a single word
    // can serve the whole list of shapes.
    const std::string order = pointOrder.Length() > i ? pointOrder[i].S() : pointOrder.S();
    if (order != "positive" && order != "negative")
        throw HException(procName, "point order \"" + order + "\" not supported");
    const double from = Finite(startPhi[i].D(), procName, "StartPhi");
    double sweep = Finite(endPhi[i].D(), procName, "EndPhi") - from;
    // The tolerance lets a slightly rounded 2 pi still count as a whole turn.
    const bool full = std::fabs(sweep) >= 2 * kPi - 1e-9;
    // For a whole turn the order alone sets the sign. Otherwise a difference against the order is
    // carried on round: from 3 to 1 in positive order, -2 becomes about 4.28. Equal angles keep a
    // sweep of 0.
    if (full)
        sweep = order == "positive" ? 2 * kPi : -2 * kPi;
    else if (order == "positive" && sweep < 0)
        sweep += 2 * kPi;
    else if (order == "negative" && sweep > 0)
        sweep -= 2 * kPi;
    return {from, sweep, full};
}

}  // namespace

namespace detail {

void SortXldsByFirstPoint(std::vector<HXld>& xlds) {
    // Sorts by row, then column. Contours without points go last, and they are handled first
    // because front() needs a point. The stable sort keeps contours with the same first point in
    // their given order.
    std::stable_sort(xlds.begin(), xlds.end(), [](const HXld& a, const HXld& b) {
        if (a.points.empty() || b.points.empty())
            return !a.points.empty() && b.points.empty();
        const cv::Point2d& p = a.points.front();
        const cv::Point2d& q = b.points.front();
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
}

// Twice the signed area; the modulo links the last point back to the first. As rows grow
// downwards, a positive value means clockwise on the screen: (0, 0), (1, 0), (1, 1), (0, 1) gives
// 2.
double ShoelaceTwiceOf(const std::vector<cv::Point2d>& points) {
    double twice = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const cv::Point2d& p = points[i];
        const cv::Point2d& q = points[(i + 1) % points.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return twice;
}

// Adds the segments between stored points, so the closing edge of a ring counts only when the
// first point is repeated at the end.
double ContourLength(const HXld& xld) {
    double length = 0;
    for (std::size_t i = 1; i < xld.points.size(); ++i)
        length += cv::norm(xld.points[i] - xld.points[i - 1]);
    return length;
}

namespace {

// The normal equations of a weighted least-squares fit in three unknowns: a(r, c) sums
// (w row[r]) row[c] and b(r) sums (w rhs) row[r], each product formed as the matrix expression
// w * row * row.t() forms it, so the numbers are those of that expression, and a weight of exactly 1
// folds away without changing them. With unit weights (w x) y and (w y) x are the same product, so
// the matrix is symmetric and its lower half is copied instead of summed. Each sum has its own
// variable, so that the sums stay in registers.
template <bool kUnit>
struct NormalSums {
    // With kUnit the entries a10, a20 and a21 stay 0, and Solve must take their mirrored partners
    // instead.
    double a00 = 0, a01 = 0, a02 = 0, a10 = 0, a11 = 0, a12 = 0, a20 = 0, a21 = 0, a22 = 0;
    double b0 = 0, b1 = 0, b2 = 0;

    void Add(double w, double r0, double r1, double r2, double rhs) {
        // The grouping of the factors matters: for weights other than 1, w0 * r1 and w1 * r0 can
        // round differently, which is why the weighted form sums both halves.
        const double w0 = w * r0, w1 = w * r1, w2 = w * r2;
        a00 += w0 * r0;
        a01 += w0 * r1;
        a02 += w0 * r2;
        if constexpr (!kUnit)
            a10 += w1 * r0;
        a11 += w1 * r1;
        a12 += w1 * r2;
        if constexpr (!kUnit) {
            a20 += w2 * r0;
            a21 += w2 * r1;
        }
        a22 += w2 * r2;
        const double wr = w * rhs;
        b0 += wr * r0;
        b1 += wr * r1;
        b2 += wr * r2;
    }
    // Solves a x = sign b (sign 1 or -1); false when it has no solution.
    bool Solve(cv::Vec3d& x, double sign = 1.0) const {
        const cv::Matx33d a = kUnit ? cv::Matx33d(a00, a01, a02, a01, a11, a12, a02, a12, a22)
                                    : cv::Matx33d(a00, a01, a02, a10, a11, a12, a20, a21, a22);
        return cv::solve(a, cv::Vec3d(b0, b1, b2) * sign, x, cv::DECOMP_SVD);
    }
};

// The circle fit for weights given by weightOf(i).
template <bool kUnit, class Weight>
bool FitCircle(const std::vector<cv::Point2d>& points, Weight weightOf, cv::Point2d* centre, double* radius) {
    // Algebraic fit x² + y² + D x + E y + F = 0 about the weighted mean, then Gauss–Newton on the
    // geometric distances.
    const std::size_t n = points.size();
    double sum = 0;
    cv::Point2d mean(0, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const double w = weightOf(i);
        sum += w;
        mean.x += points[i].x * w;
        mean.y += points[i].y * w;
    }
    // A zero sum would make the division below undefined; the negation also turns away a NaN sum.
    if (n < 3 || !(sum > 0))
        return false;
    // From here on the points are taken about this mean, which keeps the squares small for
    // contours far from the image origin. The mean is added back when the centre is written.
    mean /= sum;
    // Points on one line give no circle (an algebraic fit would answer one through their spread). The
    // normal equations of the algebraic fit are summed in the same pass.
    double xx = 0, yy = 0, xy = 0;
    // Rows (x, y, 1), right-hand side -(x² + y²).
    NormalSums<kUnit> algebraic;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = weightOf(i);
        const cv::Point2d p = points[i] - mean;
        xx += w * p.x * p.x;
        yy += w * p.y * p.y;
        xy += w * p.x * p.y;
        algebraic.Add(w, p.x, p.y, 1.0, -(p.x * p.x + p.y * p.y));
    }
    const double spread = xx + yy;
    // The smaller eigenvalue of the scatter matrix, the spread across the best line. For (-1, 0),
    // (0, 0), (1, 0) xx = 2 and yy = 0, so it is 1 - 1 = 0 and the fit is refused. The limit is
    // relative to the spread, so the contour's size does not matter.
    const double smaller = spread / 2 - std::sqrt((xx - yy) * (xx - yy) / 4 + xy * xy);
    if (!(spread > 0) || smaller <= 1e-9 * spread)
        return false;
    cv::Vec3d solution;
    if (!algebraic.Solve(solution))
        return false;
    // Expanding the circle equation gives D = -2 cx, E = -2 cy and F = cx² + cy² - r². With D =
    // -6, E = 0 and F = 5 the centre is (3, 0) and r² = 9 - 5 = 4.
    cv::Point2d c(-solution[0] / 2, -solution[1] / 2);
    double r2 = c.x * c.x + c.y * c.y - solution[2];
    if (!(r2 > 0) || !std::isfinite(r2))
        return false;
    double r = std::sqrt(r2);
    // The algebraic fit minimises another error than the distance to the circle, so it only
    // supplies the start. After 20 steps the values reached are taken even if the last step was
    // not yet tiny.
    for (int iteration = 0; iteration < 20; ++iteration) {
        // Rows j = (-dx / rho, -dy / rho, -1), right-hand side rho - r: the step solves jtj step = -jtd.
        NormalSums<kUnit> gauss;
        for (std::size_t i = 0; i < n; ++i) {
            const cv::Point2d d = points[i] - mean - c;
            const double rho = std::sqrt(d.x * d.x + d.y * d.y);
            // A point exactly on the current centre has no direction, and its row would divide by
            // zero; it sits out this step.
            if (rho <= 0)
                continue;
            gauss.Add(weightOf(i), -d.x / rho, -d.y / rho, -1, rho - r);
        }
        cv::Vec3d step;
        // The centre and radius reached so far remain and still have to pass the checks after the
        // loop.
        if (!gauss.Solve(step, -1.0))
            break;
        c += cv::Point2d(step[0], step[1]);
        r += step[2];
        if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) < 1e-10)
            break;
    }
    // Nearly straight points can drive the radius towards infinity, and beyond 1e7 the answer
    // counts as no circle. The outputs are written after this test, so a failed fit leaves them
    // untouched.
    if (!(r > 0) || !std::isfinite(r) || !std::isfinite(c.x) || !std::isfinite(c.y) || r > 1e7)
        return false;
    *centre = c + mean;
    *radius = r;
    return true;
}

}  // namespace

// Needs one weight for each point. A weight of 0 removes a point from the sums, yet the point
// still counts towards the minimum of three.
bool FitCircleWeighted(const std::vector<cv::Point2d>& points, const std::vector<double>& weights,
                       cv::Point2d* centre, double* radius) {
    return FitCircle<false>(
        points, [&](std::size_t i) { return weights[i]; }, centre, radius);
}

// Saves the lower half of the matrix sums, which pays off in UnionCocircularContoursXld, where
// both contours are fitted again at each test.
bool FitCircleUnweighted(const std::vector<cv::Point2d>& points, cv::Point2d* centre, double* radius) {
    return FitCircle<true>(
        points, [](std::size_t) { return 1.0; }, centre, radius);
}

}  // namespace detail

// MaxDistAbs becomes the gap limit of JoinContourEnds; the other limits are applied in the accept
// test, which sees the contours as they have grown so far.
void UnionCollinearContoursXld(const HObject& contours, HObject* unionContours, const HTuple& maxDistAbs,
                               const HTuple& maxDistRel, const HTuple& maxShift, const HTuple& maxAngle,
                               const HTuple& mode) {
    const char* name = "UnionCollinearContoursXld";
    RecordCall(name, {maxDistAbs, maxDistRel, maxShift, maxAngle, mode});
    const double absolute = RequireReal(maxDistAbs, name, "MaxDistAbs");
    const double relative = RequireReal(maxDistRel, name, "MaxDistRel");
    const double shift = RequireReal(maxShift, name, "MaxShift");
    const double angle = RequireReal(maxAngle, name, "MaxAngle");
    RequireOneOf(mode, name, "mode", {"attr_keep", "attr_forget"});
    const std::vector<HXld>& in = RequireXlds(contours, name);
    auto accept = [&](const HXld& a, bool, const HXld& b, bool bEnd, double gap) {
        // The limit scales with the longer contour: MaxDistRel 0.5 and a length of 40 allow a gap
        // of 20, provided MaxDistAbs does too. This cheap test comes before the line fits, which
        // go over the points of both contours.
        if (gap > relative * std::max(ContourLength(a), ContourLength(b)))
            return false;
        cv::Point2d ca, da, cb, db;
        if (!RegressionLine(a.points, &ca, &da) || !RegressionLine(b.points, &cb, &db))
            return false;
        if (LineAngleDifference(LineAngle(da), LineAngle(db)) > angle)
            return false;
        // The joining end of b lies close to a's line and the other way round.
        const cv::Point2d& q = bEnd ? b.points.back() : b.points.front();
        return std::fabs(Cross(da, q - ca)) <= shift &&
               std::fabs(Cross(db, (a.points.front() + a.points.back()) * 0.5 - cb)) <= shift + gap;
    };
    *unionContours = HObject::FromXlds(JoinContourEnds(in, absolute, accept));
}

// The straight gap is limited by JoinContourEnds through MaxDist. The accept test then compares
// the end tangents and splits the gap into a part along a's tangent and a part across it.
void UnionCotangentialContoursXld(const HObject& contours, HObject* unionContours,
                                  const HTuple& fitClippingLength, const HTuple& fitLength,
                                  const HTuple& maxTangAngle, const HTuple& maxDist,
                                  const HTuple& maxDistPerp, const HTuple& maxOverlap, const HTuple& mode) {
    const char* name = "UnionCotangentialContoursXld";
    RecordCall(name, {fitClippingLength, fitLength, maxTangAngle, maxDist, maxDistPerp, maxOverlap, mode});
    const double skip = RequireReal(fitClippingLength, name, "FitClippingLength");
    // A FitLength of 0 would put both ends of the tangent chord in one place, so at least 1 is
    // used.
    const double span = std::max(1.0, RequireReal(fitLength, name, "FitLength"));
    const double tangAngle = RequireReal(maxTangAngle, name, "MaxTangAngle");
    const double distance = RequireReal(maxDist, name, "MaxDist");
    const double perpendicular = RequireReal(maxDistPerp, name, "MaxDistPerp");
    const double overlap = RequireReal(maxOverlap, name, "MaxOverlap");
    RequireOneOf(mode, name, "mode", {"attr_forget", "attr_keep"});
    // Written as a negation so that NaN is refused as well.
    if (!(skip >= 0))
        throw HException(name, "negative FitClippingLength");
    const std::vector<HXld>& in = RequireXlds(contours, name);
    auto accept = [&](const HXld& a, bool aEnd, const HXld& b, bool bEnd, double) {
        const cv::Point2d ta = EndTangent(a, aEnd, skip, span);
        const cv::Point2d tb = EndTangent(b, bEnd, skip, span);
        if (ta == cv::Point2d(0, 0) || tb == cv::Point2d(0, 0))
            return false;
        // The outward tangents of two ends that continue each other point against each other.
        const double turn = std::acos(std::clamp(-ta.dot(tb), -1.0, 1.0));
        // For ta = (1, 0) and tb = (-1, 0) turn is acos(1) = 0, a straight continuation. The clamp
        // is needed because rounding can push the product just past 1, where acos gives NaN.
        if (turn > tangAngle)
            return false;
        const cv::Point2d& p = aEnd ? a.points.back() : a.points.front();
        const cv::Point2d& q = bEnd ? b.points.back() : b.points.front();
        const cv::Point2d gap = q - p;
        // The cross product is the sideways offset of b's end from a's tangent and the dot product
        // its advance. A negative advance means that the ends overlap: with MaxOverlap 2 an end
        // lying 1.5 behind still passes.
        return std::fabs(Cross(ta, gap)) <= perpendicular && ta.dot(gap) >= -overlap;
    };
    *unionContours = HObject::FromXlds(JoinContourEnds(in, distance, accept));
}

// The accept test goes from circle agreement over the angle of the gap to the tangents at the
// meeting ends, and the first failure refuses the pair.
void UnionCocircularContoursXld(const HObject& contours, HObject* unionContours,
                                const HTuple& maxArcAngleDiff, const HTuple& maxArcOverlap,
                                const HTuple& maxTangentAngle, const HTuple& maxDist,
                                const HTuple& maxRadiusDiff, const HTuple& maxCenterDist,
                                const HTuple& mergeSmallContours, const HTuple& iterations) {
    const char* name = "UnionCocircularContoursXld";
    RecordCall(name, {maxArcAngleDiff, maxArcOverlap, maxTangentAngle, maxDist, maxRadiusDiff, maxCenterDist,
                      mergeSmallContours, iterations});
    const double arcAngle = RequireReal(maxArcAngleDiff, name, "MaxArcAngleDiff");
    RequireReal(maxArcOverlap, name, "MaxArcOverlap");
    const double tangentAngle = RequireReal(maxTangentAngle, name, "MaxTangentAngle");
    const double distance = RequireReal(maxDist, name, "MaxDist");
    const double radiusDiff = RequireReal(maxRadiusDiff, name, "MaxRadiusDiff");
    const double centreDist = RequireReal(maxCenterDist, name, "MaxCenterDist");
    const std::string merge = RequireText(mergeSmallContours, name, "MergeSmallContours");
    if (merge != "true" && merge != "false")
        throw HException(name, "MergeSmallContours \"" + merge + "\" not supported");
    const Hlong passes = RequireInteger(iterations, name, "Iterations");
    if (passes < 1 || passes > 100)
        throw HException(name, "Iterations outside 1 .. 100");
    // A radius of 1e5 or more counts as no circle, so nearly straight pieces are treated like the
    // short ones, and MergeSmallContours decides about them.
    auto fit = [](const HXld& xld, cv::Point2d* c, double* r) {
        const std::vector<cv::Point2d> points = FitPoints(xld);
        return FitCircleUnweighted(points, c, r) && *r < 1e5;
    };
    // Each point of the piece has to lie within MaxRadiusDiff of the circle; touching it at the
    // joining end is not enough.
    auto fitsCircle = [&](const HXld& xld, const cv::Point2d& c, double r) {
        for (const cv::Point2d& p : xld.points)
            if (std::fabs(cv::norm(p - c) - r) > radiusDiff)
                return false;
        return true;
    };
    auto accept = [&](const HXld& a, bool aEnd, const HXld& b, bool bEnd, double gap) {
        cv::Point2d ca, cb;
        double ra = 0, rb = 0;
        const bool okA = fit(a, &ca, &ra), okB = fit(b, &cb, &rb);
        // Two circles are compared with each other. With a single circle the other piece is
        // measured against it if merging is on, and with none the pair is refused.
        if (okA && okB) {
            if (std::fabs(ra - rb) > radiusDiff || cv::norm(ca - cb) > centreDist)
                return false;
        } else if (merge == "true" && (okA || okB)) {
            // A piece too short or straight for a circle of its own joins when it lies on the other's.
            if (!(okA ? fitsCircle(b, ca, ra) : fitsCircle(a, cb, rb)))
                return false;
            // The steps below divide by ra, so it must hold the radius of the circle that was
            // found.
            if (!okA) {
                ca = cb;
                ra = rb;
            }
        } else {
            return false;
        }
        // Gap over radius approximates the angle of the missing arc: a gap of 5 at radius 50 is
        // 0.1 rad.
        if (gap / ra > arcAngle)
            return false;
        // A chord of 3 right at the end stays close to the local direction, where a longer one
        // would cut across the arc.
        const cv::Point2d ta = EndTangent(a, aEnd, 0, 3);
        const cv::Point2d tb = EndTangent(b, bEnd, 0, 3);
        if (ta == cv::Point2d(0, 0) || tb == cv::Point2d(0, 0))
            return false;
        // Along the circle the direction itself turns by about gap / ra between the ends, so that
        // much is added to the limit: with MaxTangentAngle 0.2, a gap of 5 and radius 50 the limit
        // is 0.3.
        return std::acos(std::clamp(-ta.dot(tb), -1.0, 1.0)) <= tangentAngle + gap / ra;
    };
    std::vector<HXld> current = RequireXlds(contours, name);
    // Each pass starts from the joined and newly sorted contours of the one before; within a pass
    // JoinContourEnds already runs until its queue is empty.
    for (Hlong pass = 0; pass < passes; ++pass)
        current = JoinContourEnds(current, distance, accept);
    *unionContours = HObject::FromXlds(std::move(current));
}

// Min1 and Max1 take their meaning from the feature: a range of lengths, a range of angles in
// radians or, for closed and open, Max1 as the largest gap between the ends. Kept contours stay in
// their input order.
void SelectContoursXld(const HObject& contours, HObject* selected, const HTuple& feature, const HTuple& min1,
                       const HTuple& max1, const HTuple& min2, const HTuple& max2) {
    const char* name = "SelectContoursXld";
    RecordCall(name, {feature, min1, max1, min2, max2});
    RequireOneOf(feature, name, "feature", {"contour_length", "closed", "direction", "open"});
    const std::string kind = feature.S();
    const double low1 = RequireReal(min1, name, "Min1");
    const double high1 = RequireReal(max1, name, "Max1");
    RequireReal(min2, name, "Min2");
    RequireReal(max2, name, "Max2");
    std::vector<HXld> out;
    for (const HXld& one : RequireXlds(contours, name)) {
        bool keep = false;
        if (kind == "contour_length") {
            const double length = ContourLength(one);
            keep = length >= low1 && length <= high1;
        } else if (kind == "closed" || kind == "open") {
            // Contours of one or two points count as open unless their flag says otherwise.
            const bool closed = one.closed || (one.points.size() > 2 &&
                                               cv::norm(one.points.front() - one.points.back()) <= high1);
            keep = kind == "closed" ? closed : !closed;
        } else {
            cv::Point2d centre, direction;
            // A contour whose points all coincide has no direction and is not selected.
            if (RegressionLine(one.points, &centre, &direction)) {
                // With a range of 3.0 .. 3.3 an angle of -0.05 fails by itself, but -0.05 + pi =
                // 3.09 falls inside and the contour is kept.
                const double angle = LineAngle(direction);
                // A line's direction is one of two opposite angles: either may fall in the range.
                keep = (angle >= low1 && angle <= high1) || (angle + kPi >= low1 && angle + kPi <= high1) ||
                       (angle - kPi >= low1 && angle - kPi <= high1);
            }
        }
        if (keep)
            out.push_back(one);
    }
    *selected = HObject::FromXlds(std::move(out));
}

void CloseContoursXld(const HObject& contours, HObject* closedContours) {
    std::vector<HXld> out;
    // Taken by value, so the input contours stay unchanged.
    for (HXld one : RequireXlds(contours, "CloseContoursXld")) {
        // Contours with fewer than three points enclose nothing and are passed on as they are.
        if (!one.closed && one.points.size() > 2) {
            // The repeated first point supplies the closing edge for code that walks neighbouring
            // points, such as ContourLength. Points that already end where they began only get the
            // flag.
            if (one.points.front() != one.points.back())
                one.points.push_back(one.points.front());
            one.closed = true;
        }
        out.push_back(std::move(one));
    }
    *closedContours = HObject::FromXlds(std::move(out));
}

// Fits once with unit weights, then reweights and refits. Each contour appends one entry to each
// result, so index i belongs to contour i. The outputs are assigned after the loop, so one contour
// without a circle leaves them all untouched.
void FitCircleContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                         const HTuple& maxClosureDist, const HTuple& clippingEndPoints,
                         const HTuple& iterations, const HTuple& clippingFactor, HTuple* row, HTuple* column,
                         HTuple* radius, HTuple* startPhi, HTuple* endPhi, HTuple* pointOrder) {
    const char* name = "FitCircleContourXld";
    RequireOneOf(algorithm, name, "algorithm", {"atukey", "algebraic"});
    if (RequireInteger(maxNumPoints, name, "MaxNumPoints") != -1)
        throw HException(name, "MaxNumPoints other than -1 (all points) not supported");
    const double closure = RequireReal(maxClosureDist, name, "MaxClosureDist");
    if (RequireInteger(clippingEndPoints, name, "ClippingEndPoints") != 0)
        throw HException(name, "ClippingEndPoints other than 0 not supported");
    // With "algebraic" no rounds are run and Iterations is not read; the first fit is the answer.
    const Hlong rounds = algorithm.S() == "atukey" ? RequireInteger(iterations, name, "Iterations") : 0;
    const double factor = RequireReal(clippingFactor, name, "ClippingFactor");
    if (rounds < 0 || rounds > 1000 || !(factor > 0))
        throw HException(name, "Iterations or ClippingFactor out of range");
    HTuple rows, columns, radii, starts, ends, orders;
    for (const HXld& one : RequireXlds(contours, name)) {
        const std::vector<cv::Point2d> points = FitPoints(one);
        std::vector<double> weights(points.size(), 1.0);
        cv::Point2d c;
        double r = 0;
        if (!FitCircleWeighted(points, weights, &c, &r))
            throw HException(name, "the contour's points give no circle");
        std::vector<double> residuals(points.size());
        // Each round measures all points against the current circle, so a point clipped earlier
        // can regain weight once the circle has moved.
        for (Hlong round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < points.size(); ++i)
                residuals[i] = cv::norm(points[i] - c) - r;
            weights = TukeyWeights(residuals, factor);
            if (weights.empty())
                break;
            if (!FitCircleWeighted(points, weights, &c, &r))
                throw HException(name, "the robust weights leave no circle");
        }
        double start = 0, end = 0;
        std::string order;
        // Gets the contour itself and not the shortened point list, so that the closed flag and a
        // repeated end point are still seen.
        ArcAngles(one, c, closure, &start, &end, &order);
        rows.Append(c.y);
        columns.Append(c.x);
        radii.Append(r);
        starts.Append(start);
        ends.Append(end);
        orders.Append(order);
    }
    *row = rows;
    *column = columns;
    *radius = radii;
    *startPhi = starts;
    *endPhi = ends;
    *pointOrder = orders;
}

// Starts from the smallest enclosing rectangle and refines centre, angle and half lengths by
// Gauss-Newton, each point pulling on its nearest side. The solve lambda changes these shared
// locals, so each robust round goes on from the last rectangle with new weights.
void FitRectangle2ContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                             const HTuple& maxClosureDist, const HTuple& clippingEndPoints,
                             const HTuple& iterations, const HTuple& clippingFactor, HTuple* row,
                             HTuple* column, HTuple* phi, HTuple* length1, HTuple* length2,
                             HTuple* pointOrder) {
    const char* name = "FitRectangle2ContourXld";
    RequireOneOf(algorithm, name, "algorithm", {"tukey", "regression"});
    if (RequireInteger(maxNumPoints, name, "MaxNumPoints") != -1)
        throw HException(name, "MaxNumPoints other than -1 (all points) not supported");
    RequireReal(maxClosureDist, name, "MaxClosureDist");
    if (RequireInteger(clippingEndPoints, name, "ClippingEndPoints") != 0)
        throw HException(name, "ClippingEndPoints other than 0 not supported");
    const Hlong rounds = algorithm.S() == "tukey" ? RequireInteger(iterations, name, "Iterations") : 0;
    const double factor = RequireReal(clippingFactor, name, "ClippingFactor");
    if (rounds < 0 || rounds > 1000 || !(factor > 0))
        throw HException(name, "Iterations or ClippingFactor out of range");
    HTuple rows, columns, phis, lengths1, lengths2, orders;
    for (const HXld& one : RequireXlds(contours, name)) {
        const std::vector<cv::Point2d> points = FitPoints(one);
        if (points.size() < 4)
            throw HException(name, "a rectangle needs at least four points");
        std::vector<cv::Point2f> floats;
        for (const cv::Point2d& p : points)
            floats.emplace_back(float(p.x), float(p.y));
        // minAreaRect takes float points and answers with full side lengths and an angle in
        // degrees, hence the halves and the factor pi / 180 below.
        const cv::RotatedRect start = cv::minAreaRect(floats);
        // Parameters on the screen (y down): centre, angle of side 1, half lengths.
        double cx = start.center.x, cy = start.center.y, theta = start.angle * kPi / 180;
        double l1 = start.size.width / 2, l2 = start.size.height / 2;
        // Points on one line give a side of 0, from which no refinement can start.
        if (!(l1 > 0) || !(l2 > 0))
            throw HException(name, "the contour's points give no rectangle");
        std::vector<double> weights(points.size(), 1.0), residuals(points.size());
        auto solve = [&]() {
            for (int step = 0; step < 15; ++step) {
                cv::Matx<double, 5, 5> jtj = cv::Matx<double, 5, 5>::zeros();
                cv::Vec<double, 5> jtd = cv::Vec<double, 5>::all(0);
                const double cs = std::cos(theta), sn = std::sin(theta);
                for (std::size_t i = 0; i < points.size(); ++i) {
                    const double dx = points[i].x - cx, dy = points[i].y - cy;
                    const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
                    // Distances to the four side lines. With l1 = 10, l2 = 5 and a point at u = 9,
                    // v = 1 they are 1, 19, 4 and 6, so the point goes to side 0. The choice is
                    // made anew in each step, as the rectangle moves.
                    const double e[4] = {std::fabs(u - l1), std::fabs(u + l1), std::fabs(v - l2),
                                         std::fabs(v + l2)};
                    const int side = int(std::min_element(e, e + 4) - e);
                    cv::Vec<double, 5> j;
                    double d = 0;
                    if (side < 2) {
                        d = side == 0 ? u - l1 : u + l1;
                        // Derivatives of d by cx, cy, theta, l1 and l2, in the order in which
                        // delta is added below. Turning the rectangle changes u at the rate v, and
                        // v at the rate -u in the other branch.
                        j = {-cs, -sn, v, side == 0 ? -1.0 : 1.0, 0};
                    } else {
                        d = side == 2 ? v - l2 : v + l2;
                        j = {sn, -cs, -u, 0, side == 2 ? -1.0 : 1.0};
                    }
                    // Kept outside the lambda, as TukeyWeights reads the residuals after solve
                    // returns.
                    residuals[i] = d;
                    jtj += weights[i] * j * j.t();
                    jtd += weights[i] * d * j;
                }
                cv::Vec<double, 5> delta;
                if (!cv::solve(jtj, -jtd, delta, cv::DECOMP_SVD))
                    return false;
                cx += delta[0];
                cy += delta[1];
                theta += delta[2];
                l1 += delta[3];
                l2 += delta[4];
                if (cv::norm(delta) < 1e-9)
                    break;
            }
            // A step can shrink a side past zero or run off to infinity; such a result counts as
            // no rectangle.
            return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(theta) && l1 > 0 && l2 > 0;
        };
        if (!solve())
            throw HException(name, "the contour's points give no rectangle");
        for (Hlong round = 0; round < rounds; ++round) {
            weights = TukeyWeights(residuals, factor);
            if (weights.empty())
                break;
            if (!solve())
                throw HException(name, "the robust weights leave no rectangle");
        }
        // Makes Length1 the longer half side. The quarter turn must go with the swap, or the
        // result would describe a different rectangle.
        if (l2 > l1) {
            std::swap(l1, l2);
            theta += kPi / 2;
        }
        rows.Append(cy);
        columns.Append(cx);
        // theta runs clockwise on the screen, so it is negated. A rectangle looks the same after
        // half a turn, and the fold settles on one angle: theta = pi/2 gives -pi/2, which becomes
        // pi/2.
        phis.Append(FoldHalfTurn(-theta));
        lengths1.Append(l1);
        lengths2.Append(l2);
        // A negative shoelace sum means counter-clockwise on the screen; a sum of 0 also gives
        // "positive".
        orders.Append(ShoelaceTwiceOf(points) <= 0 ? "positive" : "negative");
    }
    *row = rows;
    *column = columns;
    *phi = phis;
    *length1 = lengths1;
    *length2 = lengths2;
    *pointOrder = orders;
}

// Differs from the other two fits in its robust rounds: fitEllipseDirect takes no weights, so the
// Tukey weights only decide whether a point is kept or dropped.
void FitEllipseContourXld(const HObject& contours, const HTuple& algorithm, const HTuple& maxNumPoints,
                          const HTuple& maxClosureDist, const HTuple& clippingEndPoints,
                          const HTuple& vossTabSize, const HTuple& iterations, const HTuple& clippingFactor,
                          HTuple* row, HTuple* column, HTuple* phi, HTuple* radius1, HTuple* radius2,
                          HTuple* startPhi, HTuple* endPhi, HTuple* pointOrder) {
    const char* name = "FitEllipseContourXld";
    RequireOneOf(algorithm, name, "algorithm", {"fitzgibbon"});
    if (RequireInteger(maxNumPoints, name, "MaxNumPoints") != -1)
        throw HException(name, "MaxNumPoints other than -1 (all points) not supported");
    const double closure = RequireReal(maxClosureDist, name, "MaxClosureDist");
    if (RequireInteger(clippingEndPoints, name, "ClippingEndPoints") != 0)
        throw HException(name, "ClippingEndPoints other than 0 not supported");
    RequireInteger(vossTabSize, name, "VossTabSize");
    const Hlong rounds = RequireInteger(iterations, name, "Iterations");
    const double factor = RequireReal(clippingFactor, name, "ClippingFactor");
    if (rounds < 0 || rounds > 1000 || !(factor > 0))
        throw HException(name, "Iterations or ClippingFactor out of range");
    HTuple rows, columns, phis, radii1, radii2, starts, ends, orders;
    for (const HXld& one : RequireXlds(contours, name)) {
        std::vector<cv::Point2d> points = FitPoints(one);
        // An ellipse has five free parameters, which fewer points cannot determine.
        if (points.size() < 5)
            throw HException(name, "an ellipse needs at least five points");
        cv::Point2d mean(0, 0);
        for (const cv::Point2d& p : points)
            mean += p;
        mean /= double(points.size());
        cv::RotatedRect fitted;
        // Coordinates are taken about the mean before the cast, so that float precision is spent
        // on the shape and not on its place in the image. fitted stays relative to mean until
        // centre is computed after the rounds.
        auto fit = [&](const std::vector<cv::Point2d>& use) {
            std::vector<cv::Point2f> floats;
            for (const cv::Point2d& p : use)
                floats.emplace_back(float(p.x - mean.x), float(p.y - mean.y));
            fitted = cv::fitEllipseDirect(floats);
            return std::isfinite(fitted.center.x) && std::isfinite(fitted.center.y) &&
                   fitted.size.width > 0 && fitted.size.height > 0 && std::isfinite(fitted.size.width) &&
                   std::isfinite(fitted.size.height);
        };
        if (!fit(points))
            throw HException(name, "the contour's points give no ellipse");
        // Robust rounds: points farther than the clip from the ellipse (distance approximated along the
        // ray from the centre) are left out of the next fit.
        for (Hlong round = 0; round < rounds; ++round) {
            const double t = fitted.angle * kPi / 180, cs = std::cos(t), sn = std::sin(t);
            const double a = fitted.size.width / 2, b = fitted.size.height / 2;
            std::vector<double> residuals;
            // Goes over all points and not just those kept last time, so a dropped point can
            // return.
            for (const cv::Point2d& p : points) {
                const double dx = p.x - mean.x - fitted.center.x, dy = p.y - mean.y - fitted.center.y;
                const double u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
                const double rho = std::hypot(u, v);
                // k tells how many times farther out the point lies than the ellipse on the same
                // ray, so rho / k is the ellipse's distance there. With a = 10, b = 5 and a point
                // at u = 0, v = 6, k is 1.2, the ellipse lies at 5 and the residual is 1.
                const double k = std::sqrt(u * u / (a * a) + v * v / (b * b));
                // The centre has no ray of its own, so the shorter half axis is used, negative
                // like other points inside.
                residuals.push_back(k > 0 ? rho - rho / k : -std::min(a, b));
            }
            const std::vector<double> weights = TukeyWeights(residuals, factor);
            if (weights.empty())
                break;
            std::vector<cv::Point2d> kept;
            for (std::size_t i = 0; i < points.size(); ++i)
                if (weights[i] > 0)
                    kept.push_back(points[i]);
            // With fewer than five points left, or with none dropped, the current ellipse is the
            // result.
            if (kept.size() < 5 || kept.size() == points.size())
                break;
            if (!fit(kept))
                throw HException(name, "the robust rounds leave no ellipse");
        }
        const cv::Point2d centre(fitted.center.x + mean.x, fitted.center.y + mean.y);
        double theta = fitted.angle * kPi / 180, a = fitted.size.width / 2, b = fitted.size.height / 2;
        // Makes Radius1 the larger one; the quarter turn keeps the ellipse the same.
        if (b > a) {
            std::swap(a, b);
            theta += kPi / 2;
        }
        const double phiScreen = FoldHalfTurn(-theta);
        // Start and end as the ellipse parameter of the end points.
        double start = 0, end = 2 * kPi;
        std::string order = "positive";
        if (!IsClosedWithin(one, closure)) {
            // Gives the t for which GenEllipseContourXld forms a cos t and b sin t. With a = 10
            // and b = 5 the point u = 7.07, v = 3.54 has t = pi/4, although it is seen from the
            // centre at about 0.46 rad.
            auto parameter = [&](const cv::Point2d& p) {
                const double dx = p.x - centre.x, dy = -(p.y - centre.y);
                const double u = dx * std::cos(phiScreen) + dy * std::sin(phiScreen);
                const double v = -dx * std::sin(phiScreen) + dy * std::cos(phiScreen);
                return std::atan2(v / b, u / a);
            };
            ArcAngles(one, centre, closure, &start, &end, &order);
            const double sweep = end - start;
            start = parameter(one.points.front());
            end = start + sweep;
        }
        rows.Append(centre.y);
        columns.Append(centre.x);
        phis.Append(phiScreen);
        radii1.Append(a);
        radii2.Append(b);
        starts.Append(start);
        ends.Append(end);
        orders.Append(order);
    }
    *row = rows;
    *column = columns;
    *phi = phis;
    *radius1 = radii1;
    *radius2 = radii2;
    *startPhi = starts;
    *endPhi = ends;
    *pointOrder = orders;
}

// Places points at equal steps of angle. An arc stays an open contour; a whole turn becomes a
// closed one.
void GenCircleContourXld(HObject* contCircle, const HTuple& row, const HTuple& column, const HTuple& radius,
                         const HTuple& startPhi, const HTuple& endPhi, const HTuple& pointOrder,
                         const HTuple& resolution) {
    const char* name = "GenCircleContourXld";
    // pointOrder is left out of the check, as it may be one word for the whole list.
    RequireSameLength({&row, &column, &radius, &startPhi, &endPhi}, name);
    const double step = RequireReal(resolution, name, "Resolution");
    // NaN is refused too. PointCountOf divides by this value, so it must be above 0.
    if (!(step > 0))
        throw HException(name, "Resolution not above 0");
    std::vector<HXld> out;
    for (Hlong i = 0; i < row.Length(); ++i) {
        const double r = Finite(radius[i].D(), name, "the radius");
        if (!(r > 0))
            throw HException(name, "radius not above 0");
        const cv::Point2d c(Finite(column[i].D(), name, "the column"), Finite(row[i].D(), name, "the row"));
        const auto [from, sweep, full] = ContourSweep(startPhi, endPhi, pointOrder, i, name);
        const int n = PointCountOf(sweep, r, step);
        HXld xld;
        // k runs up to and including n, so both ends of the arc get a point.
        for (int k = 0; k <= n; ++k) {
            const double t = from + sweep * k / n;
            // The sine is subtracted because rows grow downwards: centre (50, 50), r = 10 and t =
            // pi/2 give (50, 40), above the centre.
            xld.points.emplace_back(c.x + r * std::cos(t), c.y - r * std::sin(t));
        }
        if (full) {
            // Rounding leaves the last point slightly off the first. The copy makes them
            // identical, which the exact comparisons in FitPoints and CloseContoursXld depend on.
            xld.points.back() = xld.points.front();
            xld.closed = true;
        }
        out.push_back(std::move(xld));
    }
    *contCircle = HObject::FromXlds(std::move(out));
}

// StartPhi and EndPhi are ellipse parameters and not angles seen from the centre. Equal steps of
// the parameter set the points closer together near the ends of the long axis.
void GenEllipseContourXld(HObject* contEllipse, const HTuple& row, const HTuple& column, const HTuple& phi,
                          const HTuple& radius1, const HTuple& radius2, const HTuple& startPhi,
                          const HTuple& endPhi, const HTuple& pointOrder, const HTuple& resolution) {
    const char* name = "GenEllipseContourXld";
    RequireSameLength({&row, &column, &phi, &radius1, &radius2, &startPhi, &endPhi}, name);
    const double step = RequireReal(resolution, name, "Resolution");
    if (!(step > 0))
        throw HException(name, "Resolution not above 0");
    std::vector<HXld> out;
    for (Hlong i = 0; i < row.Length(); ++i) {
        const double a = Finite(radius1[i].D(), name, "Radius1"), b = Finite(radius2[i].D(), name, "Radius2");
        if (!(a > 0) || !(b > 0))
            throw HException(name, "radius not above 0");
        const cv::Point2d c(Finite(column[i].D(), name, "the column"), Finite(row[i].D(), name, "the row"));
        const double angle = Finite(phi[i].D(), name, "Phi");
        const auto [from, sweep, full] = ContourSweep(startPhi, endPhi, pointOrder, i, name);
        // A point moves by at most the larger radius times the parameter step, so neighbours lie
        // no farther apart than Resolution unless the step count meets its upper limit.
        const int n = PointCountOf(sweep, std::max(a, b), step);
        const double cs = std::cos(angle), sn = std::sin(angle);
        HXld xld;
        for (int k = 0; k <= n; ++k) {
            const double t = from + sweep * k / n;
            const double u = a * std::cos(t), v = b * std::sin(t);
            // Turns the point by Phi with y pointing up, then flips it to rows. With Phi = pi/2, a
            // = 10 and t = 0 the point lies 10 above the centre.
            xld.points.emplace_back(c.x + u * cs - v * sn, c.y - (u * sn + v * cs));
        }
        if (full) {
            xld.points.back() = xld.points.front();
            xld.closed = true;
        }
        out.push_back(std::move(xld));
    }
    *contEllipse = HObject::FromXlds(std::move(out));
}

void GenRectangle2ContourXld(HObject* rectangle, const HTuple& row, const HTuple& column, const HTuple& phi,
                             const HTuple& length1, const HTuple& length2) {
    const char* name = "GenRectangle2ContourXld";
    RequireSameLength({&row, &column, &phi, &length1, &length2}, name);
    std::vector<HXld> out;
    for (Hlong i = 0; i < row.Length(); ++i) {
        const cv::Point2d c(Finite(column[i].D(), name, "the column"), Finite(row[i].D(), name, "the row"));
        const double angle = Finite(phi[i].D(), name, "Phi");
        const double l1 = Finite(length1[i].D(), name, "Length1"),
                     l2 = Finite(length2[i].D(), name, "Length2");
        // A half length of 0 is accepted and gives a rectangle flattened to a line or a point.
        if (l1 < 0 || l2 < 0)
            throw HException(name, "negative half length");
        const cv::Point2d u(std::cos(angle), -std::sin(angle));   // side 1 on the screen
        const cv::Point2d v(-std::sin(angle), -std::cos(angle));  // side 2, a quarter turn on
        HXld xld;
        // Counter-clockwise on the screen, with the first corner repeated. Centre (50, 50), Phi 0
        // and half lengths 20 and 10 give (70, 40), (30, 40), (30, 60), (70, 60), (70, 40).
        xld.points = {c + u * l1 + v * l2, c - u * l1 + v * l2, c - u * l1 - v * l2, c + u * l1 - v * l2,
                      c + u * l1 + v * l2};
        xld.closed = true;
        out.push_back(std::move(xld));
    }
    *rectangle = HObject::FromXlds(std::move(out));
}

void GetContourXld(const HObject& contour, HTuple* row, HTuple* column) {
    const std::vector<HXld>& xlds = RequireXlds(contour, "GetContourXld");
    // Two flat tuples cannot show where one contour ends and the next begins, so a single contour
    // is required.
    if (xlds.size() != 1)
        throw HException("GetContourXld", "exactly one contour expected");
    HTuple rows, columns;
    for (const cv::Point2d& p : xlds.front().points) {
        rows.Append(p.y);
        columns.Append(p.x);
    }
    *row = rows;
    *column = columns;
}

}  // namespace ruviri::halcon
