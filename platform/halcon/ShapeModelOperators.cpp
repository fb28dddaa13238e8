/*
 * Builds shape models from the edges of a template, finds them again in pictures at other places
 * and angles, and stores them in files; it also makes rigid transforms and sub-pixel edge
 * contours. A model is a pyramid of edge points with unit gradient directions, held in a locked
 * registry and not altered there: a new origin swaps in a changed copy. A search scores the
 * coarsest level completely, follows the good poses down the levels and refines them on level 0.
 * Model making and search use one gradient filter, so their contrasts compare. Edge contours use
 * Gaussian kernels of their own and share the interpolation helpers.
 */
#include "platform/halcon/ShapeModelOperators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <numbers>
#include <random>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"
#include "platform/halcon/RegionOperators.h"
#include "platform/halcon/XldOperators.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

// Bounds the pyramid when a model is made and when it is read, and sets the crop margin in
// create_shape_model. The error text there spells out the range 1 to 6, so it has to change
// together with this value.
constexpr int kMaxLevels = 6;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One pyramid level of a model: offsets (column dx, row dy) from the reference point in that level's
// pixels and the unit gradient direction (ux along the columns, uy along the rows).
struct ModelLevel {
    // Parallel arrays: index j means the same point in all four, and Size() looks at dx alone, so
    // a point must be added to or removed from all of them together.
    std::vector<float> dx, dy, ux, uy;
    std::size_t Size() const { return dx.size(); }
};

// Filled in by create_shape_model or read_shape_model and shared as const from then on. Searches
// read it without a lock, so a registered model must not be modified in place.
struct ShapeModel {
    int numLevels = 0;
    double angleStart = 0.0;
    double angleExtent = 0.0;
    double angleStep = 0.0;  // level 0
    // The least amplitude of a template pixel that becomes a model point, the same on every level;
    // minContrast is the corresponding limit for the gradients of the searched picture.
    double contrast = 0.0;
    double minContrast = 0.0;
    // Extent of the level-0 points around the reference point (columns, rows).
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Index 0 is full resolution and each further level halves it. There are numLevels entries, at
    // least one, and none of them is without points; the scores divide by the number of points and
    // rely on that.
    std::vector<ModelLevel> levels;
    // The point a match reports, relative to the domain's centre of gravity (set_shape_model_origin).
    double originRow = 0.0, originColumn = 0.0;
};

// Handles are slot indices, never given out twice: a caller that still holds a cleared handle gets an
// error, not another caller's model.
class ModelRegistry {
public:
    Hlong Add(std::shared_ptr<const ShapeModel> model) {
        std::lock_guard lock(m_mutex);
        m_slots.push_back(std::move(model));
        return static_cast<Hlong>(m_slots.size() - 1);
    }
    // Hands out a shared pointer copied under the lock. A search that holds it can finish on its
    // model even if another thread clears or replaces the handle meanwhile.
    std::shared_ptr<const ShapeModel> Get(Hlong id, const char* procName) const {
        std::lock_guard lock(m_mutex);
        if (id < 0 || id >= static_cast<Hlong>(m_slots.size()) || !m_slots[static_cast<std::size_t>(id)])
            throw HException(procName, "no shape model with handle " + std::to_string(id));
        return m_slots[static_cast<std::size_t>(id)];
    }
    // Needs a live handle, so a model cleared in the meantime is not brought back. Those who
    // fetched the former model keep it until they let go of it.
    void Replace(Hlong id, std::shared_ptr<const ShapeModel> model, const char* procName) {
        std::lock_guard lock(m_mutex);
        if (id < 0 || id >= static_cast<Hlong>(m_slots.size()) || !m_slots[static_cast<std::size_t>(id)])
            throw HException(procName, "no shape model with handle " + std::to_string(id));
        m_slots[static_cast<std::size_t>(id)] = std::move(model);
    }
    void Remove(Hlong id, const char* procName) {
        std::lock_guard lock(m_mutex);
        if (id < 0 || id >= static_cast<Hlong>(m_slots.size()) || !m_slots[static_cast<std::size_t>(id)])
            throw HException(procName, "no shape model with handle " + std::to_string(id));
        // The slot is emptied, not erased: erasing would shift the handles of all later models. A
        // second removal of the same handle throws, because the slot is then null.
        m_slots[static_cast<std::size_t>(id)].reset();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<const ShapeModel>> m_slots;
};

// Never destroyed, so that objects destroyed at exit may still clear their models.
ModelRegistry& Registry() {
    static ModelRegistry* registry = new ModelRegistry;
    return *registry;
}

// ---- pyramid and gradients -------------------------------------------------------------------------

// The mean of each 2 × 2 block (an odd last row or column is dropped).
cv::Mat Reduce(const cv::Mat& image) {
    // Whole-number halves: 5 columns give 2, and the fifth is not read. An image of one row or
    // column gives an empty result, which the callers catch by their test for fewer than 3 pixels.
    const int w = image.cols / 2, h = image.rows / 2;
    cv::Mat out(std::max(h, 0), std::max(w, 0), CV_32F);
    for (int y = 0; y < h; ++y) {
        const float* a = image.ptr<float>(2 * y);
        const float* b = image.ptr<float>(2 * y + 1);
        float* o = out.ptr<float>(y);
        for (int x = 0; x < w; ++x)
            o[x] = 0.25f * (a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]);
    }
    return out;
}

struct Gradient {
    cv::Mat gx, gy, mag;  // CV_32F: d/dcolumn, d/drow, amplitude
};

// Smooths with 1-4-6-4-1 over 16, then takes Sobel differences scaled by 0.25, which weights the
// three rows or columns to a sum of 1. A straight step of height 100 between two pixels answers
// 62.5 on both: the smoothed values around it are 6.25, 31.25, 68.75 and 93.75, and the difference
// spans two pixels. Contrast values are meant on this scale.
Gradient GradientOf(const cv::Mat& image) {
    static const cv::Mat binomial =
        (cv::Mat_<float>(1, 5) << 1 / 16.f, 4 / 16.f, 6 / 16.f, 4 / 16.f, 1 / 16.f);
    cv::Mat smooth;
    cv::sepFilter2D(image, smooth, CV_32F, binomial, binomial, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
    Gradient g;
    cv::Sobel(smooth, g.gx, CV_32F, 1, 0, 3, 0.25, 0, cv::BORDER_REPLICATE);
    cv::Sobel(smooth, g.gy, CV_32F, 0, 1, 3, 0.25, 0, cv::BORDER_REPLICATE);
    cv::magnitude(g.gx, g.gy, g.mag);
    return g;
}

// The level-0 coordinate of pixel index i on level l (a level-l pixel covers 2^l level-0 pixels).
double ToLevel0(double i, int level) {
    // Pixel centres are whole numbers on each level, so a coarse centre falls between fine ones.
    // Pixel 3 of level 1 covers pixels 6 and 7 of level 0, and 2 * 3 + 0.5 gives 6.5. Without the
    // half-block shift every coarse position would be off to the top left.
    const double s = std::ldexp(1.0, level);
    return s * i + (s - 1.0) / 2.0;
}
// The inverse of ToLevel0. The result is generally not a whole number; the search rounds it to a
// pixel itself.
double FromLevel0(double v, int level) {
    const double s = std::ldexp(1.0, level);
    return (v - (s - 1.0) / 2.0) / s;
}

// Non-maximum suppression over the two neighbours in the quantised gradient direction.
bool IsMaximum(const Gradient& g, int x, int y) {
    // Reads the neighbours on both sides without a bounds test, so x and y must lie at least one
    // pixel inside the planes, as the loops of ExtractPoints see to.
    const float m = g.mag.at<float>(y, x);
    const float gx = g.gx.at<float>(y, x), gy = g.gy.at<float>(y, x);
    int sx = 0, sy = 0;
    // 2.4142 is the tangent of 67.5 degrees, so the directions fall into four sectors of 45
    // degrees: along the row, along the column and the two diagonals. On a diagonal the sign of gx
    // * gy tells which one, since rows count downwards.
    if (std::abs(gx) > 2.4142f * std::abs(gy)) {
        sx = 1;
    } else if (std::abs(gy) > 2.4142f * std::abs(gx)) {
        sy = 1;
    } else {
        sx = 1;
        sy = (gx * gy > 0) ? 1 : -1;
    }
    const float a = g.mag.at<float>(y + sy, x + sx);
    const float b = g.mag.at<float>(y - sy, x - sx);
    // Strict on one side and not on the other, so that of two equal neighbours exactly one
    // survives. Two strict tests would lose an edge that lies midway between two pixels, and two
    // loose ones would keep it twice.
    return m > a && m >= b;
}

float Bilinear(const cv::Mat& image, double x, double y);
double ParabolaOffset(double minus, double centre, double plus);

// The amplitude of the gradient at a sub-pixel point where it has the polarity (ux, uy); 0 otherwise.
double PolarAmplitude(const Gradient& g, double x, double y, double ux, double uy) {
    // The components are interpolated, not the amplitude, so the direction between the pixels is
    // known too. A positive dot product means less than 90 degrees from (ux, uy); outside the
    // image Bilinear gives 0 and so does this.
    const double gx = Bilinear(g.gx, x, y), gy = Bilinear(g.gy, x, y);
    return gx * ux + gy * uy > 0 ? std::hypot(gx, gy) : 0.0;
}

// Scans the level for masked pixels that are strong enough and a maximum across the edge, moves
// each to its sub-pixel place, and stores it relative to the reference point in this level's
// pixels. The origin is the crop's corner in level-0 pixels, and refRow and refColumn are level-0
// picture coordinates. The contrast must be above 0, since the amplitude is divided by.
ModelLevel ExtractPoints(const Gradient& g, const cv::Mat& mask, double contrast, int level, cv::Point origin,
                         double refRow, double refColumn) {
    ModelLevel out;
    const double s = std::ldexp(1.0, level);
    for (int y = 1; y < g.mag.rows - 1; ++y)
        for (int x = 1; x < g.mag.cols - 1; ++x) {
            if (!mask.at<uchar>(y, x) || g.mag.at<float>(y, x) < contrast || !IsMaximum(g, x, y))
                continue;
            const float m = g.mag.at<float>(y, x);
            // The point moves along its gradient to the sub-pixel edge, the vertex of the parabola
            // through the amplitudes a pixel either side, as the search measures the picture's
            // edges: a step between two pixels has its maximum on either of them, and a model left
            // on the pixel would report every match half a pixel off.
            const double ux = g.gx.at<float>(y, x) / m, uy = g.gy.at<float>(y, x) / m;
            const double d = ParabolaOffset(PolarAmplitude(g, x - ux, y - uy, ux, uy), m,
                                            PolarAmplitude(g, x + ux, y + uy, ux, uy));
            // Goes through level-0 coordinates because crop and reference point are given there.
            // On level 1, with the crop at column 100, pixel 10 without an offset lies at 100 +
            // 20.5 = 120.5; for a reference column of 110.5 the distance is 10, stored as 5
            // level-1 pixels.
            const double column0 = origin.x + ToLevel0(x + d * ux, level);
            const double row0 = origin.y + ToLevel0(y + d * uy, level);
            out.dx.push_back(static_cast<float>((column0 - refColumn) / s));
            out.dy.push_back(static_cast<float>((row0 - refRow) / s));
            out.ux.push_back(g.gx.at<float>(y, x) / m);
            out.uy.push_back(g.gy.at<float>(y, x) / m);
        }
    // A fixed pseudo-random order, so that a covered part of the outline does not come first as a block
    // and the greedy stopping rule sees a fair sample of the points early.
    std::vector<std::size_t> order(out.Size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The seed depends on the level alone, so the same template gives the same point order every
    // time. The swaps use the raw generator output, which the C++ standard fixes, whereas
    // std::shuffle may order differently from one library to another.
    std::mt19937 random(20240611u + static_cast<unsigned>(level));
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[random() % i]);
    ModelLevel shuffled;
    for (std::size_t i : order) {
        shuffled.dx.push_back(out.dx[i]);
        shuffled.dy.push_back(out.dy[i]);
        shuffled.ux.push_back(out.ux[i]);
        shuffled.uy.push_back(out.uy[i]);
    }
    return shuffled;
}

// Numbers, other texts and tuples of another length are not "auto"; the callers then read the
// value as a number, and that reading decides whether it is acceptable.
bool IsAuto(const HTuple& value) {
    return value.Length() == 1 && !value[0].IsNumber() && value.S() == "auto";
}

// ---- search ----------------------------------------------------------------------------------------

struct SearchLevel {
    // The gradient before the MinContrast cut. Sub-pixel scoring and refinement interpolate in it
    // and apply the limit afterwards; the normalised planes below serve the scores at whole
    // pixels.
    Gradient g;
    cv::Mat nx, ny;  // unit gradient, 0 where the amplitude is below MinContrast
};

// Halves the picture level by level and prepares the gradients of each. The result may hold fewer
// levels than asked for, and none for a picture under 3 pixels wide or high, so callers must go by
// its size.
std::vector<SearchLevel> SearchPyramid(const cv::Mat& image, int levels, double minContrast) {
    std::vector<SearchLevel> pyramid;
    cv::Mat current = image;
    for (int l = 0; l < levels; ++l) {
        if (l > 0)
            current = Reduce(current);
        if (current.cols < 3 || current.rows < 3)
            break;
        SearchLevel level;
        level.g = GradientOf(current);
        level.nx.create(current.size(), CV_32F);
        level.ny.create(current.size(), CV_32F);
        for (int y = 0; y < current.rows; ++y) {
            const float* gx = level.g.gx.ptr<float>(y);
            const float* gy = level.g.gy.ptr<float>(y);
            const float* m = level.g.mag.ptr<float>(y);
            float* nx = level.nx.ptr<float>(y);
            float* ny = level.ny.ptr<float>(y);
            for (int x = 0; x < current.cols; ++x) {
                // The second test matters when minContrast is 0: a flat pixel has amplitude 0 and
                // would otherwise be divided by zero.
                const bool strong = m[x] >= minContrast && m[x] > 0.f;
                nx[x] = strong ? gx[x] / m[x] : 0.f;
                ny[x] = strong ? gy[x] / m[x] : 0.f;
            }
        }
        pyramid.push_back(std::move(level));
    }
    return pyramid;
}

// Rows count downwards and a positive angle turns counter-clockwise on the screen: at 90 degrees a
// point 10 columns right of the reference lands 10 rows above it. All functions that place model
// points use this same rotation.
struct Pose {
    double x = 0, y = 0, angle = 0;  // level-0 column, row; radians
    double score = 0;
};

// The greedy lower bound of the partial score after j of n points.
struct Greedy {
    double minScore;
    double greediness;
    // With greediness 0 the bound is what a pose needs if all remaining points matched perfectly,
    // so no pose that could reach minScore is lost. With 1 the score must keep up in proportion
    // from the start. For minScore 0.7 after half the points these are 0.2 and 0.35; greediness
    // 0.5 gives 0.275.
    double Bound(std::size_t j, std::size_t n) const {
        const double f = static_cast<double>(j) / static_cast<double>(n);
        return (1.0 - greediness) * (minScore - 1.0 + f) + greediness * minScore * f;
    }
};

// The score on one level at a pose in that level's pixel coordinates, points rounded to pixels; −2
// when the greedy rule drops the pose.
double ScoreRounded(const ModelLevel& m, const SearchLevel& s, double x, double y, double angle,
                    const Greedy* greedy) {
    const double c = std::cos(angle), sn = std::sin(angle);
    const std::size_t n = m.Size();
    const int w = s.nx.cols, h = s.nx.rows;
    double sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
        // The point turned by the pose's angle and moved to its position; its direction is turned
        // the same way below, so that the dot product compares both in the picture's frame.
        const double px = x + c * m.dx[j] + sn * m.dy[j];
        const double py = y - sn * m.dx[j] + c * m.dy[j];
        const int ix = static_cast<int>(std::floor(px + 0.5));
        const int iy = static_cast<int>(std::floor(py + 0.5));
        // A point outside the picture adds nothing, yet the sum is still divided by all n points.
        // A model half outside can therefore reach about 0.5 at most; the same holds for points on
        // pixels below MinContrast.
        if (ix >= 0 && iy >= 0 && ix < w && iy < h) {
            const double ux = c * m.ux[j] + sn * m.uy[j];
            const double uy = -sn * m.ux[j] + c * m.uy[j];
            sum += ux * s.nx.at<float>(iy, ix) + uy * s.ny.at<float>(iy, ix);
        }
        // Checked after every eighth point, which keeps the test cheap in the inner loop. The
        // partial sum is divided by the full n, as Bound expects, and not by the number of points
        // seen so far.
        if (greedy && (j & 7) == 7 && sum / static_cast<double>(n) < greedy->Bound(j + 1, n))
            return -2.0;
    }
    return sum / static_cast<double>(n);
}

float Bilinear(const cv::Mat& image, double x, double y) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    // All four surrounding pixels must exist. A point exactly on the last row or column therefore
    // gives 0 as well, although its own value would be known.
    if (x0 < 0 || y0 < 0 || x0 + 1 >= image.cols || y0 + 1 >= image.rows)
        return 0.f;
    const float fx = static_cast<float>(x - x0), fy = static_cast<float>(y - y0);
    const float* a = image.ptr<float>(y0) + x0;
    const float* b = image.ptr<float>(y0 + 1) + x0;
    return (1 - fy) * ((1 - fx) * a[0] + fx * a[1]) + fy * ((1 - fx) * b[0] + fx * b[1]);
}

// The score of the definition at a sub-pixel level-0 pose, the gradient interpolated bilinearly.
double ScoreExact(const ModelLevel& m, const SearchLevel& s, const Pose& p, double minContrast) {
    // Works on level-0 coordinates throughout, so the model level and the search level passed in
    // must both be level 0. Unlike ScoreRounded it normalises after interpolating, since
    // interpolated unit vectors would be shorter than 1 between pixels of different direction.
    const double c = std::cos(p.angle), sn = std::sin(p.angle);
    double sum = 0;
    for (std::size_t j = 0; j < m.Size(); ++j) {
        const double px = p.x + c * m.dx[j] + sn * m.dy[j];
        const double py = p.y - sn * m.dx[j] + c * m.dy[j];
        const double gx = Bilinear(s.g.gx, px, py), gy = Bilinear(s.g.gy, px, py);
        const double amplitude = std::hypot(gx, gy);
        // Weak points are skipped here but still counted in the divisor, so missing edges lower
        // the score. The test against 0 keeps the division defined when minContrast is 0.
        if (amplitude < minContrast || amplitude <= 0)
            continue;
        const double ux = c * m.ux[j] + sn * m.uy[j];
        const double uy = -sn * m.ux[j] + c * m.uy[j];
        sum += (ux * gx + uy * gy) / amplitude;
    }
    return m.Size() ? sum / static_cast<double>(m.Size()) : 0.0;
}

// Every position and angle on the top level: the best score over the angles per position.
void ScoreTopLevel(const ModelLevel& m, const SearchLevel& s, const std::vector<double>& angles,
                   cv::Mat* best, cv::Mat* bestAngle) {
    // Turns the loops inside out: for each angle and model point the whole gradient plane is
    // shifted by the point's offset and added up, so the innermost loop runs along rows of memory.
    // No greedy stop applies here. The model level must have points, because the score is divided
    // by their number.
    const int w = s.nx.cols, h = s.nx.rows;
    best->create(h, w, CV_32F);
    // Below any real score, which cannot fall under about -1, so the first angle fills every
    // position and the angle index is valid everywhere.
    best->setTo(-2.f);
    bestAngle->create(h, w, CV_32S);
    bestAngle->setTo(0);
    cv::Mat score(h, w, CV_32F);
    const float inverse = 1.f / static_cast<float>(m.Size());
    for (std::size_t k = 0; k < angles.size(); ++k) {
        const double c = std::cos(angles[k]), sn = std::sin(angles[k]);
        score.setTo(0.f);
        for (std::size_t j = 0; j < m.Size(); ++j) {
            // The offset can be rounded once for the entire plane because the positions on this
            // level are whole pixels.
            const int ox = static_cast<int>(std::floor(c * m.dx[j] + sn * m.dy[j] + 0.5));
            const int oy = static_cast<int>(std::floor(-sn * m.dx[j] + c * m.dy[j] + 0.5));
            const float mx = static_cast<float>(c * m.ux[j] + sn * m.uy[j]);
            const float my = static_cast<float>(-sn * m.ux[j] + c * m.uy[j]);
            // Limits the positions to those where the shifted point stays inside the picture. With
            // 100 columns, an offset of 7 allows x from 0 to 92 and an offset of -7 allows 7 to
            // 99; an offset beyond the width leaves an empty range.
            const int x0 = std::max(0, -ox), x1 = std::min(w, w - ox);
            const int y0 = std::max(0, -oy), y1 = std::min(h, h - oy);
            for (int y = y0; y < y1; ++y) {
                const float* __restrict nx = s.nx.ptr<float>(y + oy) + ox;
                const float* __restrict ny = s.ny.ptr<float>(y + oy) + ox;
                float* __restrict out = score.ptr<float>(y);
                for (int x = x0; x < x1; ++x)
                    out[x] += mx * nx[x] + my * ny[x];
            }
        }
        for (int y = 0; y < h; ++y) {
            const float* sc = score.ptr<float>(y);
            float* b = best->ptr<float>(y);
            int* a = bestAngle->ptr<int>(y);
            // The comparison is strict, so on equal scores the earlier angle in the list stays.
            for (int x = 0; x < w; ++x)
                if (sc[x] * inverse > b[x]) {
                    b[x] = sc[x] * inverse;
                    a[x] = static_cast<int>(k);
                }
        }
    }
}

// Gives the vertex of the parabola through three equally spaced values, measured from the middle
// one. The values 60, 100 and 80 give a denominator of -60 and the offset 0.5 * (60 - 80) / -60,
// about 0.17 towards the 80. A denominator of 0 or more means there is no peak, and the middle
// stays; the clamp holds the result within half a step.
double ParabolaOffset(double minus, double centre, double plus) {
    const double denominator = minus - 2.0 * centre + plus;
    if (denominator >= 0)
        return 0.0;
    return std::clamp(0.5 * (minus - plus) / denominator, -0.5, 0.5);
}

// Gauss–Newton on the distances along the points' directions to the image's sub-pixel edges.
void RefineLeastSquares(const ModelLevel& m, const SearchLevel& s, double minContrast, Pose* pose) {
    // Each round places the model at the current pose, measures for every point how far the
    // picture's edge lies along its normal, and solves for the shift and turn that best remove
    // these distances. A few rounds are enough because the start is already near; an early return
    // leaves the pose of the last accepted step.
    for (int iteration = 0; iteration < 5; ++iteration) {
        const double c = std::cos(pose->angle), sn = std::sin(pose->angle);
        cv::Matx33d normal = cv::Matx33d::zeros();
        cv::Vec3d right(0, 0, 0);
        int used = 0;
        for (std::size_t j = 0; j < m.Size(); ++j) {
            const double px = pose->x + c * m.dx[j] + sn * m.dy[j];
            const double py = pose->y - sn * m.dx[j] + c * m.dy[j];
            const double nx = c * m.ux[j] + sn * m.uy[j];
            const double ny = -sn * m.ux[j] + c * m.uy[j];
            double amplitude[5];
            int bestIndex = 0;
            for (int t = -2; t <= 2; ++t) {
                const double gx = Bilinear(s.g.gx, px + t * nx, py + t * ny);
                const double gy = Bilinear(s.g.gy, px + t * nx, py + t * ny);
                // Only the edge of the model's polarity counts.
                amplitude[t + 2] = (gx * nx + gy * ny) > 0 ? std::hypot(gx, gy) : 0.0;
                if (amplitude[t + 2] > amplitude[bestIndex])
                    bestIndex = t + 2;
            }
            // At either end of the five samples the true peak may lie further out, and the
            // parabola would lack a neighbour. Index 0 is also what remains when no sample has the
            // right polarity, so such points drop out here too.
            if (bestIndex == 0 || bestIndex == 4 || amplitude[bestIndex] < minContrast)
                continue;
            // The whole-pixel part comes from the index, the rest from the parabola. Amplitudes
            // 10, 40, 60, 100, 80 peak at index 3, one pixel ahead, and the parabola adds 0.17,
            // which gives d = 1.17.
            const double d = (bestIndex - 2) + ParabolaOffset(amplitude[bestIndex - 1], amplitude[bestIndex],
                                                              amplitude[bestIndex + 1]);
            // How the distance along the normal changes with x, y and the angle. Under a small
            // turn a point moves by (py - y, -(px - x)), and the third entry is that motion
            // projected on the normal; its signs follow the rotation used for px and py.
            const cv::Vec3d jac(nx, ny, nx * (py - pose->y) - ny * (px - pose->x));
            normal += jac * jac.t();
            right += jac * d;
            ++used;
        }
        // Three unknowns need at least three distances; asking for six gives some redundancy, so
        // that a few stray edges do not decide the pose.
        if (used < 6)
            return;
        const cv::Vec3d step = normal.solve(right, cv::DECOMP_CHOLESKY);
        // The edges were sought no more than 2 pixels away, so a larger step has no support in the
        // measurements. Such a step, or one that is not finite, is discarded and the previous pose
        // stands.
        if (!std::isfinite(step[0]) || !std::isfinite(step[1]) || !std::isfinite(step[2]) ||
            std::abs(step[0]) > 2 || std::abs(step[1]) > 2 || std::abs(step[2]) > 0.1)
            return;
        pose->x += step[0];
        pose->y += step[1];
        pose->angle += step[2];
        if (std::abs(step[0]) < 1e-3 && std::abs(step[1]) < 1e-3 && std::abs(step[2]) < 1e-5)
            return;
    }
}

// The middle of the point extent is usually not the reference point, so it is turned with the pose
// before it becomes the rectangle's centre. The 1 added to each side counts pixels instead of
// distances: points from 0 to 9 cover 10 pixels.
cv::RotatedRect BoundingRect(const ShapeModel& model, const Pose& p) {
    const double c = std::cos(p.angle), sn = std::sin(p.angle);
    const double mx = (model.minX + model.maxX) / 2.0, my = (model.minY + model.maxY) / 2.0;
    const cv::Point2f centre(static_cast<float>(p.x + c * mx + sn * my),
                             static_cast<float>(p.y - sn * mx + c * my));
    // OpenCV turns clockwise on the screen for a positive angle.
    return cv::RotatedRect(centre, cv::Size2f(model.maxX - model.minX + 1, model.maxY - model.minY + 1),
                           static_cast<float>(-p.angle * 180.0 / std::numbers::pi));
}

// Shared area divided by the smaller rectangle's area, so a small rectangle lying wholly inside a
// large one gives 1. The hull brings the corner points into the outline order that the area
// formula needs.
double OverlapOfSmaller(const cv::RotatedRect& a, const cv::RotatedRect& b) {
    std::vector<cv::Point2f> polygon;
    if (cv::rotatedRectangleIntersection(a, b, polygon) == cv::INTERSECT_NONE || polygon.size() < 3)
        return 0.0;
    std::vector<cv::Point2f> hull;
    cv::convexHull(polygon, hull);
    const double smaller = std::min(a.size.area(), b.size.area());
    return smaller > 0 ? cv::contourArea(hull) / smaller : 0.0;
}

// The distance between two directions, from 0 to pi, whatever number of full turns lies between
// them. For 6.2 and 0.1 the difference 6.1 exceeds pi and becomes about -0.18, so the result is
// 0.18.
double NormalizedAngleDifference(double a, double b) {
    double d = std::fmod(a - b, kTwoPi);
    if (d > std::numbers::pi)
        d -= kTwoPi;
    if (d < -std::numbers::pi)
        d += kTwoPi;
    return std::abs(d);
}

// ---- file -----------------------------------------------------------------------------------------

constexpr char kMarker[] = "RUVIRI-SHM";
// Version 2 adds the origin after the extent; version 1 files read with the origin at the centre.
constexpr std::uint32_t kVersion = 2;

// Collects bytes with the lowest first, by shifting and not by copying memory, so the file does
// not depend on the machine's byte order: 0x01020304 becomes 04 03 02 01. Floating-point values go
// through their bit patterns and come back exactly.
class Writer {
public:
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    void F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U64(bits);
    }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

// Reads what Writer wrote, within the bounds given. The read methods do not test the end
// themselves, so Has must be asked first for the bytes about to be read. The string is held by
// reference and must outlive the reader.
class Reader {
public:
    Reader(const std::string& bytes, std::size_t offset, std::size_t end)
        : m_bytes(bytes), m_pos(offset), m_end(end) {}
    // Compares with the remaining length instead of adding n to the position, which could overflow
    // for a large n. It relies on the position not being past the end, since the subtraction is
    // unsigned.
    bool Has(std::size_t n) const { return m_end - m_pos >= n; }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        // The cast through unsigned char is needed where char is signed: a byte of 0x80 or more
        // would otherwise be sign-extended and set all the higher bits.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_bytes[m_pos++])) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_pos++])) << (8 * i);
        return v;
    }
    float F32() {
        const std::uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    double F64() {
        const std::uint64_t bits = U64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::size_t Position() const { return m_pos; }

private:
    const std::string& m_bytes;
    std::size_t m_pos;
    std::size_t m_end;
};

// FNV-1a over the model's bytes, so that a file damaged inside its body is refused too.
std::uint32_t Checksum(const std::string& bytes, std::size_t begin, std::size_t end) {
    // Covers begin up to but not including end. The callers pass the body alone, so neither the
    // marker and version before it nor the stored checksum after it enter the value.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = begin; i < end; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

// Takes the domain of the first image as the template, with its centre of gravity as reference
// point, settles the contrasts, extracts the edge points level by level, and derives extent and
// angle step from level 0. The model is registered as the last step, so a call that throws leaves
// no model behind and does not touch modelId.
void create_shape_model(const HObject& templateImage, const HTuple& numLevels, const HTuple& angleStart,
                        const HTuple& angleExtent, const HTuple& angleStep, const HTuple& optimization,
                        const HTuple& metric, const HTuple& contrast, const HTuple& minContrast,
                        HTuple* modelId) {
    const char* proc = "create_shape_model";
    const std::vector<HImage>& images = RequireImages(templateImage, proc);
    if (images.empty())
        throw HException(proc, "no template image");
    const std::string metricText = RequireText(metric, proc, "the metric");
    if (metricText != "use_polarity")
        throw HException(proc, "metric \"" + metricText + "\" not supported (only \"use_polarity\")");
    const std::string optimizationText = RequireText(optimization, proc, "the optimization");
    if (optimizationText != "auto" && optimizationText != "none")
        throw HException(proc, "optimization \"" + optimizationText + "\" not supported");
    const HImage& image = images.front();
    const HRegion domain = image.fullDomain ? FullRegion(image.width, image.height)
                                            : ClipRegion(image.domain, image.width, image.height);
    if (domain.IsEmpty())
        throw HException(proc, "the template's domain is empty");

    auto model = std::make_shared<ShapeModel>();
    model->angleStart = RequireReal(angleStart, proc, "AngleStart");
    model->angleExtent = RequireReal(angleExtent, proc, "AngleExtent");

    HTuple area, refRowTuple, refColumnTuple;
    // The centre is not rounded; points and poses are relative to this fractional position, and
    // the origin set later is an offset from it.
    area_center(HObject::FromRegions({domain}), &area, &refRowTuple, &refColumnTuple);
    const double refRow = refRowTuple.D(), refColumn = refColumnTuple.D();

    // The domain's bounding box with a margin for the filters of the top level.
    const cv::Rect box = domain.BoundingBox();
    // 192 pixels, which is still 6 pixels on level 5, the coarsest. The gradient filter reaches 3
    // pixels, 2 for the smoothing and 1 for the difference, so edges at the rim of the domain see
    // real surroundings where the picture has them, not a replicated border.
    const int margin = 3 << kMaxLevels;
    const cv::Rect crop =
        cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
        cv::Rect(0, 0, image.width, image.height);
    cv::Mat level;
    FirstChannel(image)(crop).convertTo(level, CV_32F);
    // Kept as float so that Reduce can average it along with the picture: on a coarser level each
    // value is the share of the block that belongs to the domain.
    cv::Mat maskLevel(crop.size(), CV_32F, cv::Scalar(0));
    for (const HRun& run : domain.runs)
        for (int x = run.columnBegin; x <= run.columnEnd; ++x)
            maskLevel.at<float>(run.row - crop.y, x - crop.x) = 1.f;

    Gradient gradient = GradientOf(level);
    if (IsAuto(contrast)) {
        std::vector<float> amplitudes;
        for (const HRun& run : domain.runs)
            for (int x = run.columnBegin; x <= run.columnEnd; ++x)
                amplitudes.push_back(gradient.mag.at<float>(run.row - crop.y, x - crop.x));
        // The amplitude at nine tenths of the sorted order: for 1000 pixels, index 900. The domain
        // is not empty, so size - 1 does not wrap. If that amplitude is 50 the contrast becomes
        // 30; at 12 the result would be 7.2, and the lower limit of 10 applies.
        const std::size_t k = std::min(amplitudes.size() - 1, amplitudes.size() * 9 / 10);
        std::nth_element(amplitudes.begin(), amplitudes.begin() + static_cast<std::ptrdiff_t>(k),
                         amplitudes.end());
        model->contrast = std::max(10.0, 0.6 * amplitudes[k]);
    } else {
        model->contrast = RequireReal(contrast, proc, "Contrast");
        if (model->contrast <= 0)
            throw HException(proc, "Contrast must be greater than 0");
    }
    if (IsAuto(minContrast)) {
        model->minContrast = model->contrast / 2.0;
    } else {
        model->minContrast = RequireReal(minContrast, proc, "MinContrast");
        if (model->minContrast < 0 || model->minContrast > model->contrast)
            throw HException(proc, "MinContrast must lie between 0 and Contrast");
    }

    int wantedLevels = kMaxLevels;
    const bool autoLevels = IsAuto(numLevels);
    if (!autoLevels) {
        wantedLevels = static_cast<int>(RequireInteger(numLevels, proc, "NumLevels"));
        if (wantedLevels < 1 || wantedLevels > kMaxLevels)
            throw HException(proc, "NumLevels must be \"auto\" or 1 to 6");
    }
    const int shorterSide = std::min(box.width, box.height);
    for (int l = 0; l < wantedLevels; ++l) {
        if (l > 0) {
            level = Reduce(level);
            maskLevel = Reduce(maskLevel);
            if (level.cols < 3 || level.rows < 3)
                break;
            gradient = GradientOf(level);
        }
        // A coarse pixel belongs to the template when at least half of its block lies in the
        // domain.
        cv::Mat mask = maskLevel >= 0.5f;
        ModelLevel points = ExtractPoints(gradient, mask, model->contrast, l, crop.tl(), refRow, refColumn);
        // Without points on level 0 there would be no level at all, and the extent computed below
        // needs the first point.
        if (l == 0 && points.Size() == 0)
            throw HException(
                proc, "the template has no edge points of the contrast " + std::to_string(model->contrast));
        // In automatic mode a level must keep 32 points and the domain's shorter side 16 pixels. A
        // side of 100 shrinks to 50, 25 and 12, so level 3 is refused and at most three levels
        // remain.
        if (l > 0 && autoLevels && (points.Size() < 32 || (shorterSide >> l) < 16))
            break;
        if (l > 0 && points.Size() < 4)  // a level that keeps almost nothing ends the pyramid
            break;
        model->levels.push_back(std::move(points));
    }
    // The number actually kept, which can be below a number the caller asked for when the template
    // becomes too small or loses its edges.
    model->numLevels = static_cast<int>(model->levels.size());

    const ModelLevel& base = model->levels.front();
    // Distance of the farthest point from the reference, at least 1, which caps the automatic
    // angle step at 45 degrees and prevents a division by zero.
    double radius = 1.0;
    model->minX = model->maxX = base.dx[0];
    model->minY = model->maxY = base.dy[0];
    for (std::size_t j = 0; j < base.Size(); ++j) {
        radius =
            std::max(radius, std::hypot(static_cast<double>(base.dx[j]), static_cast<double>(base.dy[j])));
        model->minX = std::min(model->minX, base.dx[j]);
        model->maxX = std::max(model->maxX, base.dx[j]);
        model->minY = std::min(model->minY, base.dy[j]);
        model->maxY = std::max(model->maxY, base.dy[j]);
    }
    if (IsAuto(angleStep)) {
        // The turn that moves the farthest point by about one pixel. A radius of 100 gives 0.01
        // rad, about 0.57 degrees; a finer step would hardly change which pixels the points hit.
        model->angleStep = std::atan(1.0 / radius);
    } else {
        model->angleStep = RequireReal(angleStep, proc, "AngleStep");
        if (!(model->angleStep > 0))
            throw HException(proc, "AngleStep must be greater than 0");
    }
    *modelId = HTuple(static_cast<long long>(Registry().Add(std::move(model))));
}

// Runs in stages: a full search on the top level, local maxima as candidates, a small search
// around each on every lower level, sub-pixel refinement and exact score on level 0, and last the
// removal of overlapping matches. The angle range comes from the arguments; the range stored in
// the model is not consulted.
void find_shape_model(const HObject& image, const HTuple& modelId, const HTuple& angleStart,
                      const HTuple& angleExtent, const HTuple& minScore, const HTuple& numMatches,
                      const HTuple& maxOverlap, const HTuple& subPixel, const HTuple& numLevels,
                      const HTuple& greediness, HTuple* row, HTuple* column, HTuple* angle, HTuple* score) {
    const char* proc = "find_shape_model";
    const std::shared_ptr<const ShapeModel> model =
        Registry().Get(RequireInteger(modelId, proc, "the model"), proc);
    double start = RequireReal(angleStart, proc, "AngleStart");
    double extent = RequireReal(angleExtent, proc, "AngleExtent");
    // A negative extent is turned into the same range counted upwards: start 0.5 with extent -1
    // becomes -0.5 to 0.5. The clamping further down needs a lower and an upper end.
    if (extent < 0) {
        start += extent;
        extent = -extent;
    }
    const double minimum = RequireReal(minScore, proc, "MinScore");
    const Hlong wanted = RequireInteger(numMatches, proc, "NumMatches");
    const double overlap = RequireReal(maxOverlap, proc, "MaxOverlap");
    const std::string refine = RequireText(subPixel, proc, "SubPixel");
    if (refine != "none" && refine != "interpolation" && refine != "least_squares")
        throw HException(proc, "SubPixel \"" + refine + "\" not supported");
    const Hlong levelsArgument = RequireInteger(numLevels, proc, "NumLevels");
    const double greed = RequireReal(greediness, proc, "Greediness");
    if (minimum < 0 || minimum > 1 || overlap < 0 || overlap > 1 || greed < 0 || greed > 1 || wanted < 0 ||
        levelsArgument < 0)
        throw HException(proc,
                         "MinScore, MaxOverlap and Greediness must lie in 0 .. 1, NumMatches and "
                         "NumLevels must not be negative");
    HTuple rows, columns, angles, scores;
    const std::vector<HImage>& images = RequireImages(image, proc);
    if (images.empty()) {
        *row = rows, *column = columns, *angle = angles, *score = scores;
        return;
    }
    cv::Mat picture;
    FirstChannel(images.front()).convertTo(picture, CV_32F);

    int levels = model->numLevels;
    // 0 means all levels of the model; a larger number can lower the count but not raise it above
    // what the model has.
    if (levelsArgument > 0)
        levels = std::min(levels, static_cast<int>(levelsArgument));
    const std::vector<SearchLevel> pyramid = SearchPyramid(picture, levels, model->minContrast);
    if (pyramid.empty()) {
        *row = rows, *column = columns, *angle = angles, *score = scores;
        return;
    }
    // A small picture can give fewer levels than the model has. The search then starts on a finer
    // level, and top must follow the pyramid so that model and picture levels of the same index
    // are paired.
    levels = static_cast<int>(pyramid.size());
    // Over a full turn the two ends of the range are the same direction, so angles may run across
    // them; the tolerance absorbs rounding in a 2 * pi given by the caller.
    const bool fullTurn = extent >= kTwoPi - 1e-9;
    const int top = levels - 1;

    // Top level: every position and angle.
    const double topStep = std::ldexp(model->angleStep, top);
    std::vector<double> topAngles;
    // Enough steps to include the end of the range, except on a full turn, where the end repeats
    // the start. Extent 0.5 with step 0.08 gives 7 + 1 = 8 angles, and the last, 0.56, is cut to
    // 0.5. Extent 0 gives one angle; the 1e-9 avoids an extra step from rounding.
    const int topCount =
        std::max(1, static_cast<int>(std::ceil(extent / topStep - 1e-9)) + (fullTurn ? 0 : 1));
    for (int k = 0; k < topCount; ++k)
        topAngles.push_back(std::min(start + k * topStep, start + extent));
    cv::Mat best, bestAngle;
    ScoreTopLevel(model->levels[static_cast<std::size_t>(top)], pyramid[static_cast<std::size_t>(top)],
                  topAngles, &best, &bestAngle);
    std::vector<Pose> candidates;
    // Coarse levels round the points more roughly and score true matches lower, so the limit is
    // relaxed to 80 percent: 0.56 for a MinScore of 0.7. The full limit applies from level 0 on.
    const float threshold = static_cast<float>(0.8 * minimum);
    for (int y = 0; y < best.rows; ++y)
        for (int x = 0; x < best.cols; ++x) {
            const float v = best.at<float>(y, x);
            if (v < threshold)
                continue;
            // One candidate per peak in the 3 x 3 neighbourhood of the best-angle map. Two matches
            // at nearly the same place with different angles therefore leave one candidate.
            bool isMaximum = true;
            for (int dy = -1; dy <= 1 && isMaximum; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= best.cols || ny >= best.rows)
                        continue;
                    const float u = best.at<float>(ny, nx);
                    // Plateaus: the first pixel in row order wins.
                    if (u > v || (u == v && (dy < 0 || (dy == 0 && dx < 0)))) {
                        isMaximum = false;
                        break;
                    }
                }
            if (isMaximum)
                candidates.push_back(Pose{ToLevel0(x, top), ToLevel0(y, top),
                                          topAngles[static_cast<std::size_t>(bestAngle.at<int>(y, x))], v});
        }
    // Best first, so that the cut to 2000, which bounds the time spent on a low MinScore, drops
    // the weakest.
    std::sort(candidates.begin(), candidates.end(),
              [](const Pose& a, const Pose& b) { return a.score > b.score; });
    if (candidates.size() > 2000)
        candidates.resize(2000);

    // Down the levels: ±2 px and ±1 angle step of each level.
    auto clampAngle = [&](double a) { return fullTurn ? a : std::clamp(a, start, start + extent); };
    // The top level is already done, so the descent begins one below it. With a single level it
    // runs once on level 0 itself, which applies the full MinScore there.
    for (int l = (top == 0 ? 0 : top - 1); l >= 0; --l) {
        const ModelLevel& m = model->levels[static_cast<std::size_t>(l)];
        const SearchLevel& s = pyramid[static_cast<std::size_t>(l)];
        const double step = std::ldexp(model->angleStep, l);
        const double levelMinimum = l == 0 ? minimum : 0.8 * minimum;
        const Greedy greedy{levelMinimum, greed};
        // ±1 angle step of the level above, in steps of this level; below the top level twice that,
        // since the top level's coarse points leave its best angle least certain.
        const int reach = (l == top - 1) ? 4 : 2;
        std::vector<Pose> kept;
        for (const Pose& candidate : candidates) {
            // The candidate comes in level-0 coordinates and is rounded to the nearest pixel here.
            // Pixel 10 of level 1 is 20.5 on level 0 and rounds to 21, so the search covers 19 to
            // 23, both pixels of the block included.
            const double cx = std::floor(FromLevel0(candidate.x, l) + 0.5);
            const double cy = std::floor(FromLevel0(candidate.y, l) + 0.5);
            // Starts at the value ScoreRounded returns for a dropped pose, so a pose cut off by
            // the greedy rule never becomes the best one.
            Pose bestPose{0, 0, 0, -2};
            for (int dk = -reach; dk <= reach; ++dk) {
                const double a = clampAngle(candidate.angle + dk * step);
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        // 25 positions times 5 angles, or 9 just below the top, make 125 or 225
                        // poses per candidate; this is where the greedy stop saves the most work.
                        const double v = ScoreRounded(m, s, cx + dx, cy + dy, a, &greedy);
                        if (v > bestPose.score)
                            bestPose = Pose{ToLevel0(cx + dx, l), ToLevel0(cy + dy, l), a, v};
                    }
            }
            if (bestPose.score >= levelMinimum)
                kept.push_back(bestPose);
        }
        candidates = std::move(kept);
        // The scores have changed with the level, so the order is renewed. The removal of
        // duplicates below keeps the first of each group and relies on that being the best.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Pose& a, const Pose& b) { return a.score > b.score; });
        // Candidates that met on the same pose are one.
        std::vector<Pose> distinct;
        for (const Pose& p : candidates) {
            bool same = false;
            for (const Pose& q : distinct)
                if (std::abs(p.x - q.x) < 0.5 && std::abs(p.y - q.y) < 0.5 &&
                    NormalizedAngleDifference(p.angle, q.angle) < 0.5 * step) {
                    same = true;
                    break;
                }
            if (!same)
                distinct.push_back(p);
        }
        candidates = std::move(distinct);
        if (l == 0)
            break;
    }

    // Sub-pixel refinement and the score of the definition.
    const ModelLevel& m0 = model->levels.front();
    const SearchLevel& s0 = pyramid.front();
    std::vector<Pose> matches;
    for (Pose p : candidates) {
        if (refine != "none") {
            const double step = model->angleStep;
            // Evaluated without the greedy rule: its -2 in place of a real score would bend the
            // parabolas. Seven scores serve the three axes, each fitted on its own, and each
            // offset stays within half a pixel or half an angle step.
            const double score0 = ScoreRounded(m0, s0, p.x, p.y, p.angle, nullptr);
            const double ox = ParabolaOffset(ScoreRounded(m0, s0, p.x - 1, p.y, p.angle, nullptr), score0,
                                             ScoreRounded(m0, s0, p.x + 1, p.y, p.angle, nullptr));
            const double oy = ParabolaOffset(ScoreRounded(m0, s0, p.x, p.y - 1, p.angle, nullptr), score0,
                                             ScoreRounded(m0, s0, p.x, p.y + 1, p.angle, nullptr));
            const double oa = ParabolaOffset(ScoreRounded(m0, s0, p.x, p.y, p.angle - step, nullptr), score0,
                                             ScoreRounded(m0, s0, p.x, p.y, p.angle + step, nullptr));
            p.x += ox;
            p.y += oy;
            p.angle = clampAngle(p.angle + oa * step);
        }
        // Starts from the interpolated pose, because the least-squares steps see edges just within
        // 2 pixels. Its angle may leave the requested range and is clamped again.
        if (refine == "least_squares") {
            RefineLeastSquares(m0, s0, model->minContrast, &p);
            p.angle = clampAngle(p.angle);
        }
        // Replaces the score at rounded pixels, also when SubPixel is "none". A match must
        // therefore reach MinScore twice, once with rounded points on level 0 and once with
        // interpolated gradients.
        p.score = ScoreExact(m0, s0, p, model->minContrast);
        if (p.score >= minimum)
            matches.push_back(p);
    }
    std::sort(matches.begin(), matches.end(), [](const Pose& a, const Pose& b) { return a.score > b.score; });
    std::vector<Pose> result;
    std::vector<cv::RotatedRect> rects;
    for (const Pose& p : matches) {
        const cv::RotatedRect rect = BoundingRect(*model, p);
        bool dropped = false;
        for (std::size_t i = 0; i < result.size() && !dropped; ++i) {
            // Still needed when MaxOverlap is 1, where the overlap test lets even congruent
            // rectangles pass: two candidates that converged on the same pose would otherwise both
            // be reported.
            const bool samePose = std::abs(p.x - result[i].x) < 1.5 && std::abs(p.y - result[i].y) < 1.5 &&
                                  NormalizedAngleDifference(p.angle, result[i].angle) < 2 * model->angleStep;
            dropped = samePose || OverlapOfSmaller(rect, rects[i]) > overlap;
        }
        if (dropped)
            continue;
        result.push_back(p);
        rects.push_back(rect);
        // The matches come in order of falling score, so stopping here keeps the best ones; a
        // NumMatches of 0 reports them all.
        if (wanted > 0 && static_cast<Hlong>(result.size()) >= wanted)
            break;
    }
    for (const Pose& p : result) {
        // The origin turns with the match, as the model points do.
        const double c = std::cos(p.angle), sn = std::sin(p.angle);
        // With the origin 10 columns right of the reference and a match turned by 90 degrees, the
        // reported row is 10 less than the reference's row and the column is the same.
        rows.Append(p.y - sn * model->originColumn + c * model->originRow);
        columns.Append(p.x + c * model->originColumn + sn * model->originRow);
        angles.Append(p.angle);
        scores.Append(p.score);
    }
    *row = rows;
    *column = columns;
    *angle = angles;
    *score = scores;
}

// Puts the whole file together in memory, writes it under a temporary name beside the target and
// renames it. A failed write leaves an existing file at the target as it was. The order of the
// fields must match read_shape_model exactly, since the file carries no field names.
void write_shape_model(const HTuple& modelId, const HTuple& fileName) {
    const char* proc = "write_shape_model";
    const std::shared_ptr<const ShapeModel> model =
        Registry().Get(RequireInteger(modelId, proc, "the model"), proc);
    const std::string path = RequireText(fileName, proc, "the file name");
    Writer w;
    // One byte less than the array, so the terminating zero does not go into the file.
    w.Bytes().append(kMarker, sizeof(kMarker) - 1);
    w.U32(kVersion);
    const std::size_t bodyBegin = w.Bytes().size();
    w.U32(static_cast<std::uint32_t>(model->numLevels));
    w.F64(model->angleStart);
    w.F64(model->angleExtent);
    w.F64(model->angleStep);
    w.F64(model->contrast);
    w.F64(model->minContrast);
    w.F32(model->minX);
    w.F32(model->maxX);
    w.F32(model->minY);
    w.F32(model->maxY);
    w.F64(model->originRow);
    w.F64(model->originColumn);
    for (const ModelLevel& level : model->levels) {
        w.U32(static_cast<std::uint32_t>(level.Size()));
        for (std::size_t j = 0; j < level.Size(); ++j) {
            w.F32(level.dx[j]);
            w.F32(level.dy[j]);
            w.F32(level.ux[j]);
            w.F32(level.uy[j]);
        }
    }
    // The checksum is computed from the bytes so far before its own four bytes are appended, so it
    // covers the body from the level count to the last point.
    w.U32(Checksum(w.Bytes(), bodyBegin, w.Bytes().size()));

    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path temporary = target;
    // In the target's own directory, so that the rename stays on one file system and can replace
    // the target in one step: model.shm is first written as .model.shm.writing.
    std::string temporaryName(1, '.');
    temporaryName.append(target.filename().string()).append(".writing");
    temporary.replace_filename(temporaryName);
    {
        // The inner block closes the stream before the rename; Windows does not rename a file that
        // is still open this way.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(w.Bytes().data(), static_cast<std::streamsize>(w.Bytes().size()));
        if (!out)
            throw HException(proc, "cannot write file " + path);
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        throw HException(proc, "cannot replace file " + path);
    }
}

// Checks from the outside in: marker, version, checksum, then the fields and points. The handle is
// given out after all checks have passed, so a refused file leaves nothing in the registry.
void read_shape_model(const HTuple& fileName, HTuple* modelId) {
    const char* proc = "read_shape_model";
    const std::string path = RequireText(fileName, proc, "the file name");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw HException(proc, "file not found: " + path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t markerLength = sizeof(kMarker) - 1;
    // The 8 bytes are the version and the checksum, the least that can follow the marker. The test
    // also keeps the subtraction for bodyEnd from wrapping.
    if (bytes.size() < markerLength + 8 || bytes.compare(0, markerLength, kMarker) != 0)
        throw HException(proc, "not a shape model file of this program: " + path);
    Reader header(bytes, markerLength, bytes.size());
    const std::uint32_t version = header.U32();
    // Tested before the checksum, so a file of a later format is reported as such and not as
    // damaged.
    if (version != 1 && version != kVersion)
        throw HException(proc,
                         "shape model file version " + std::to_string(version) + " not supported: " + path);
    const std::size_t bodyBegin = header.Position();
    const std::size_t bodyEnd = bytes.size() - 4;
    Reader tail(bytes, bodyEnd, bytes.size());
    const auto damaged = [&]() { return HException(proc, "shape model file damaged or cut short: " + path); };
    if (bodyEnd < bodyBegin || tail.U32() != Checksum(bytes, bodyBegin, bodyEnd))
        throw damaged();
    Reader r(bytes, bodyBegin, bodyEnd);
    auto model = std::make_shared<ShapeModel>();
    // The fixed fields of both versions take 60 bytes: the level count, five doubles and four
    // floats.
    if (!r.Has(4 + 5 * 8 + 4 * 4))
        throw damaged();
    model->numLevels = static_cast<int>(r.U32());
    model->angleStart = r.F64();
    model->angleExtent = r.F64();
    model->angleStep = r.F64();
    model->contrast = r.F64();
    model->minContrast = r.F64();
    model->minX = r.F32();
    model->maxX = r.F32();
    model->minY = r.F32();
    model->maxY = r.F32();
    // For a version 1 file the origin keeps its default of (0, 0), the reference point itself.
    if (version >= 2) {
        if (!r.Has(2 * 8))
            throw damaged();
        model->originRow = r.F64();
        model->originColumn = r.F64();
        if (!std::isfinite(model->originRow) || !std::isfinite(model->originColumn))
            throw damaged();
    }
    // Writing the step test as not greater than 0 also refuses a NaN, which a plain comparison
    // with <= would let through.
    if (model->numLevels < 1 || model->numLevels > kMaxLevels || !(model->angleStep > 0) ||
        !std::isfinite(model->angleStart) || !std::isfinite(model->angleExtent) ||
        !std::isfinite(model->contrast) || !std::isfinite(model->minContrast))
        throw damaged();
    for (int l = 0; l < model->numLevels; ++l) {
        if (!r.Has(4))
            throw damaged();
        const std::uint32_t count = r.U32();
        // A point takes 16 bytes, four floats. The count is compared with what is left before the
        // loop starts, so a wrong count ends here instead of running past the body.
        if (count == 0 || !r.Has(static_cast<std::size_t>(count) * 16))
            throw damaged();
        ModelLevel level;
        for (std::uint32_t j = 0; j < count; ++j) {
            level.dx.push_back(r.F32());
            level.dy.push_back(r.F32());
            level.ux.push_back(r.F32());
            level.uy.push_back(r.F32());
            if (!std::isfinite(level.dx.back()) || !std::isfinite(level.dy.back()) ||
                std::abs(std::hypot(level.ux.back(), level.uy.back()) - 1.f) > 1e-3f)
                throw damaged();
        }
        model->levels.push_back(std::move(level));
    }
    // Bytes left over after the last level mean that the counts and the contents do not agree.
    if (r.Has(1))
        throw damaged();
    *modelId = HTuple(static_cast<long long>(Registry().Add(std::move(model))));
}

void clear_shape_model(const HTuple& modelId) {
    Registry().Remove(RequireInteger(modelId, "clear_shape_model", "the model"), "clear_shape_model");
}

void get_shape_model_params(const HTuple& modelId, HTuple* numLevels, HTuple* angleStart, HTuple* angleExtent,
                            HTuple* angleStep, HTuple* contrast, HTuple* minContrast) {
    const char* proc = "get_shape_model_params";
    const std::shared_ptr<const ShapeModel> model =
        Registry().Get(RequireInteger(modelId, proc, "the model"), proc);
    *numLevels = HTuple(model->numLevels);
    *angleStart = HTuple(model->angleStart);
    *angleExtent = HTuple(model->angleExtent);
    *angleStep = HTuple(model->angleStep);
    *contrast = HTuple(model->contrast);
    *minContrast = HTuple(model->minContrast);
}

// Works on a copy and swaps it in, because searches may be reading the registered model at the
// same moment; those finish with the origin they started with. Row and column are offsets from the
// reference point in the unturned template.
void set_shape_model_origin(const HTuple& modelId, const HTuple& row, const HTuple& column) {
    const char* proc = "set_shape_model_origin";
    const Hlong id = RequireInteger(modelId, proc, "the model");
    const double r = RequireReal(row, proc, "Row"), c = RequireReal(column, proc, "Column");
    if (!std::isfinite(r) || !std::isfinite(c))
        throw HException(proc, "the origin must be finite");
    auto changed = std::make_shared<ShapeModel>(*Registry().Get(id, proc));
    changed->originRow = r;
    changed->originColumn = c;
    Registry().Replace(id, std::move(changed), proc);
}

void get_shape_model_origin(const HTuple& modelId, HTuple* row, HTuple* column) {
    const char* proc = "get_shape_model_origin";
    const std::shared_ptr<const ShapeModel> model =
        Registry().Get(RequireInteger(modelId, proc, "the model"), proc);
    *row = HTuple(model->originRow);
    *column = HTuple(model->originColumn);
}

// Gives a turn by angle2 - angle1 plus the shift that carries the first point exactly onto the
// second. From (0, 0) at angle 0 to (10, 20) at 90 degrees the matrix is 0, -1, 10, 1, 0, 20, and
// the point (0, 5) goes to (5, 20). Rows come first, so the turn has the same sense as the angles
// of find_shape_model.
void vector_angle_to_rigid(const HTuple& row1, const HTuple& column1, const HTuple& angle1,
                           const HTuple& row2, const HTuple& column2, const HTuple& angle2,
                           HTuple* homMat2D) {
    const char* proc = "vector_angle_to_rigid";
    const double r1 = RequireReal(row1, proc, "Row1"), c1 = RequireReal(column1, proc, "Column1");
    const double r2 = RequireReal(row2, proc, "Row2"), c2 = RequireReal(column2, proc, "Column2");
    const double theta = RequireReal(angle2, proc, "Angle2") - RequireReal(angle1, proc, "Angle1");
    const double c = std::cos(theta), s = std::sin(theta);
    *homMat2D = HTuple{c, -s, r2 - c * r1 + s * c1, s, c, c2 - s * r1 - c * c1};
}

// The first coordinate is the row, in keeping with the matrix layout of vector_angle_to_rigid.
// Results are gathered in local tuples and assigned at the end, so an output may be the same tuple
// as an input.
void affine_trans_point_2d(const HTuple& homMat2D, const HTuple& px, const HTuple& py, HTuple* qx,
                           HTuple* qy) {
    const char* proc = "affine_trans_point_2d";
    if (homMat2D.Length() != 6)
        throw HException(proc, "a 2D transform has 6 values");
    if (px.Length() != py.Length())
        throw HException(proc, "rows and columns of different lengths");
    const std::vector<double> m = homMat2D.ToDVector();
    HTuple rows, columns;
    for (Hlong i = 0; i < px.Length(); ++i) {
        const double x = px[i].D(), y = py[i].D();
        rows.Append(m[0] * x + m[1] * y + m[2]);
        columns.Append(m[3] * x + m[4] * y + m[5]);
    }
    *qx = rows;
    *qy = columns;
}

namespace {

// Adding the size widens the box and subtracting the point moves it back by the margin: x 50 and
// width 10 with margin 5 become x 45 and width 20. The intersection then cuts off what lies
// outside the picture.
cv::Rect GrownBox(const cv::Rect& box, int margin, int width, int height) {
    return (box + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) &
           cv::Rect(0, 0, width, height);
}

// The boxes the gradient is filtered in: one per part of the domain, grown by the margin, where the
// parts' boxes together are smaller than the reach (the domain's box grown), else the reach. Boxes
// whose union costs no more than the two are merged; a filter call costs about as much as this many
// pixels more. OpenCV's filters of 3 and 5 taps compute the last columns of a row their own way, so
// their values depend on where a row ends: with those the reach stays the one box.
constexpr int kFilterCallPixels = 4000;
// Limits the pairwise merging, and also the number of parts that EdgesSubPix processes in
// parallel.
constexpr std::size_t kMostFilterBoxes = 16;

std::vector<cv::Rect> FilterBoxes(const HRegion& domain, const cv::Rect& reach, int margin, int radius,
                                  int width, int height) {
    if (radius < 3)
        return {reach};
    const std::vector<HRegion> parts = ConnectedParts(domain);
    if (parts.size() < 2 || parts.size() > kMostFilterBoxes)
        return {reach};
    std::vector<cv::Rect> boxes;
    for (const HRegion& part : parts)
        boxes.push_back(GrownBox(part.BoundingBox(), margin, width, height));
    // Counted in 64 bits, since the sums over several large boxes could exceed an int.
    const auto cost = [](const cv::Rect& box) { return box.area() + std::int64_t{kFilterCallPixels}; };
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !merged; ++j) {
                const cv::Rect both = boxes[i] | boxes[j];
                // Two 50 x 50 boxes cost 6500 each. With 30 empty columns between them their union
                // is 130 x 50 and costs 10500, less than 13000, so they merge. The scan then
                // starts over, because the larger box may now pay off with one that was passed
                // before.
                if (cost(both) <= cost(boxes[i]) + cost(boxes[j])) {
                    boxes[i] = both;
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
    }
    std::int64_t total = 0;
    for (const cv::Rect& box : boxes)
        total += cost(box);
    if (total >= cost(reach))
        return {reach};
    return boxes;
}

}  // namespace

namespace {

// A contour of the sub-pixel edges with the pixel it starts at, the order of the contours.
struct StartedEdge {
    // The pixel before the sub-pixel shift, a whole-number position that no two parts share; the
    // shifted point would not be a reliable sorting key.
    cv::Point2d start;
    HXld xld;
};

// The sub-pixel edges of the plane over the domain (not empty, inside the plane), appended to out
// in the order of their starting pixels.
void DomainEdges(const cv::Mat& plane, const HRegion& domain, const cv::Mat& smooth,
                 const cv::Mat& derivative, int radius, double lowValue, double highValue,
                 std::vector<StartedEdge>& out) {
    const int w = plane.cols, h = plane.rows;
    // The gradient only around the domain: the suppression and the sub-pixel step read it at
    // most 2 pixels from a domain pixel, and the filter reaches radius pixels further, so a box
    // of the domain grown by radius + 3 (cut to the picture, where the border is replicated as
    // before) gives those pixels the values the whole picture gives them. The planes keep the
    // picture's size and coordinates; outside the boxes they are never read.
    const int margin = radius + 3;
    const cv::Rect reach = GrownBox(domain.BoundingBox(), margin, w, h);
    cv::Mat picture;
    plane(reach).convertTo(picture, CV_32F);
    cv::Mat gx(h, w, CV_32F), gy(h, w, CV_32F), mag(h, w, CV_32F);
    // Each box a part of the picture in the reach's copy, so the filter reads the real pixels
    // around it, as the reach's filter does.
    for (const cv::Rect& box : FilterBoxes(domain, reach, margin, radius, w, h)) {
        const cv::Mat source = picture(box - reach.tl());
        // Headers onto the full-size planes. Size and type already fit, so the filters write
        // straight into the planes and allocate nothing new.
        cv::Mat gxPart = gx(box), gyPart = gy(box), magPart = mag(box);
        cv::sepFilter2D(source, gxPart, CV_32F, derivative, smooth, cv::Point(-1, -1), 0,
                        cv::BORDER_REPLICATE);
        cv::sepFilter2D(source, gyPart, CV_32F, smooth, derivative, cv::Point(-1, -1), 0,
                        cv::BORDER_REPLICATE);
        cv::magnitude(gxPart, gyPart, magPart);
    }
    // Non-maximum suppression along the gradient, amplitudes interpolated at ±1 px, on the
    // domain's pixels off the picture's border. The hysteresis reads the marks of the domain's
    // pixels and their neighbours, all inside the reach: only there are they cleared.
    cv::Mat candidate(h, w, CV_8U);
    candidate(reach).setTo(0);
    std::vector<cv::Point> strong;
    for (const HRun& run : domain.runs) {
        const int y = run.row;
        if (y < 1 || y >= h - 1)
            continue;
        const float* magRow = mag.ptr<float>(y);
        const float* gxRow = gx.ptr<float>(y);
        const float* gyRow = gy.ptr<float>(y);
        for (int x = std::max(1, run.columnBegin); x <= std::min(w - 2, run.columnEnd); ++x) {
            const float m = magRow[x];
            // The test against 0 is needed when Low is 0, since the direction is found by dividing
            // by the amplitude.
            if (m < lowValue || m <= 0)
                continue;
            const double nx = gxRow[x] / m, ny = gyRow[x] / m;
            // The amplitude ahead is read only where the one behind is lower.
            if (m > Bilinear(mag, x - nx, y - ny) && m >= Bilinear(mag, x + nx, y + ny)) {
                // The plane holds 0 for no edge, 1 for a weak candidate and 2 for a strong one;
                // the hysteresis turns those it reaches into 3. Weak candidates not connected to a
                // strong one stay at 1 and are ignored later.
                const bool isStrong = m >= highValue;
                candidate.at<uchar>(y, x) = static_cast<uchar>(isStrong ? 2 : 1);
                if (isStrong)
                    strong.emplace_back(x, y);
            }
        }
    }
    // Hysteresis: grow from the strong pixels through the weak ones, marking each edge pixel
    // found in the candidate plane.
    constexpr uchar kEdge = 3;
    std::vector<cv::Point> stack;
    for (const cv::Point& p : strong) {
        candidate.at<uchar>(p.y, p.x) = kEdge;
        stack.push_back(p);
    }
    // Pixels are marked when they are pushed, not when they are taken off, so each enters the
    // stack once. The order of the visits has no effect on the result, because the region is read
    // from the marks.
    while (!stack.empty()) {
        const cv::Point p = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = p.x + dx, y = p.y + dy;
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                uchar& mark = candidate.at<uchar>(y, x);
                if (mark == 0 || mark == kEdge)
                    continue;
                mark = kEdge;
                stack.emplace_back(x, y);
            }
    }
    // The edge pixels as a region, read off the marks along the runs of the domain, where the
    // suppression put every candidate, so in the row-major order of its runs.
    HRegion edgeRegion;
    for (const HRun& run : domain.runs) {
        const int y = run.row;
        if (y < 1 || y >= h - 1)
            continue;
        const uchar* marks = candidate.ptr<uchar>(y);
        for (int x = std::max(1, run.columnBegin); x <= std::min(w - 2, run.columnEnd); ++x) {
            if (marks[x] != kEdge)
                continue;
            // A pixel next to the last one in the same row lengthens that run, so the runs stay as
            // long as possible even where two runs of the domain touch.
            if (!edgeRegion.runs.empty() && edgeRegion.runs.back().row == y &&
                edgeRegion.runs.back().columnEnd + 1 == x)
                edgeRegion.runs.back().columnEnd = x;
            else
                edgeRegion.runs.push_back({y, x, x});
        }
    }
    HObject skeleton, contours;
    Skeleton(HObject::FromRegions({std::move(edgeRegion)}), &skeleton);
    GenContoursSkeletonXld(skeleton, &contours, 1, "filter");
    for (HXld xld : contours.Xlds()) {
        // Taken before the loop below moves the points, while the contour still lies on pixels.
        const cv::Point2d start = xld.points.empty() ? cv::Point2d() : xld.points.front();
        for (cv::Point2d& point : xld.points) {
            const int x = static_cast<int>(std::lround(point.x)), y = static_cast<int>(std::lround(point.y));
            const float m = mag.at<float>(y, x);
            if (m <= 0)
                continue;
            const double nx = gx.at<float>(y, x) / m, ny = gy.at<float>(y, x) / m;
            // The same peak search as for model points, across the edge along the gradient, but on
            // the interpolated amplitude without regard to polarity. A point moves at most half a
            // pixel in the gradient direction; one without a gradient stays where it is.
            const double offset =
                ParabolaOffset(Bilinear(mag, x - nx, y - ny), m, Bilinear(mag, x + nx, y + ny));
            point = cv::Point2d(x + offset * nx, y + offset * ny);
        }
        // A closed contour repeats its first point as the last; copying it after the shift keeps
        // the two exactly equal.
        if (xld.closed && !xld.points.empty())
            xld.points.back() = xld.points.front();
        out.push_back({start, std::move(xld)});
    }
}

// A domain of at least this many pixels in 2 to kMostFilterBoxes parts has its parts' edges found at
// the same time. Edge pixels of two parts are never neighbours, so each part's contours are those the
// whole domain gives there, and the parts' lists merged by starting pixel (no two parts share one)
// are the whole domain's list. With kernels of 3 and 5 taps the filter's values depend on the box
// (FilterBoxes), so there the domain stays whole.
constexpr std::int64_t kParallelEdgePixels = 20000;

}  // namespace

// For each image it builds the kernels, finds the contours in the domain, whole or part by part,
// and appends them, so the contours of one image follow those of the one before.
void EdgesSubPix(const HObject& image, HObject* edges, const HTuple& filter, const HTuple& alpha,
                 const HTuple& low, const HTuple& high) {
    const char* proc = "EdgesSubPix";
    const std::string filterText = RequireText(filter, proc, "the filter");
    if (filterText != "canny")
        throw HException(proc, "filter \"" + filterText + "\" not supported (only \"canny\")");
    const double sigma = RequireReal(alpha, proc, "Alpha");
    const double lowValue = RequireReal(low, proc, "Low");
    const double highValue = RequireReal(high, proc, "High");
    // Written so that a NaN for Alpha is refused as well. The cap of 50 limits the kernels to a
    // radius of 150 pixels.
    if (!(sigma > 0) || sigma > 50 || lowValue < 0 || highValue < lowValue)
        throw HException(proc, "Alpha must be greater than 0 and 0 <= Low <= High");
    std::vector<HXld> all;
    for (const HImage& one : RequireImages(image, proc)) {
        // Derivative-of-Gaussian kernels; the derivative scaled so that a step of height h answers h.
        const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
        // Cut off at three sigma: Alpha 1 gives radius 3 and 7 taps, Alpha 0.5 gives radius 2 and
        // 5 taps, which is under the radius needed for separate boxes and parallel parts.
        cv::Mat smooth(1, 2 * radius + 1, CV_32F), derivative(1, 2 * radius + 1, CV_32F);
        double smoothSum = 0, derivativeSum = 0;
        for (int i = -radius; i <= radius; ++i) {
            const double g = std::exp(-i * i / (2 * sigma * sigma));
            smooth.at<float>(i + radius) = static_cast<float>(g);
            derivative.at<float>(i + radius) = static_cast<float>(i * g);
            smoothSum += g;
            // Summing the positive half is what sets the scale: next to a step just the weights on
            // its far side meet the height h, and after the division they add up to h. The
            // negative half mirrors them, so a flat area answers 0.
            if (i > 0)
                derivativeSum += i * g;
        }
        smooth /= smoothSum;
        derivative /= derivativeSum;
        const int w = FirstChannel(one).cols, h = FirstChannel(one).rows;
        const HRegion domain = one.fullDomain ? FullRegion(w, h) : ClipRegion(one.domain, w, h);
        // An empty domain contributes no contours, and DomainEdges requires one that is not empty.
        if (domain.IsEmpty())
            continue;
        std::vector<StartedEdge> found;
        const std::vector<HRegion> parts = radius >= 3 && domain.Area() >= kParallelEdgePixels
                                               ? ConnectedParts(domain)
                                               : std::vector<HRegion>{};
        if (parts.size() >= 2 && parts.size() <= kMostFilterBoxes) {
            // One list per part, so the threads never write to the same vector and need no lock.
            std::vector<std::vector<StartedEdge>> ofPart(parts.size());
            cv::parallel_for_(
                cv::Range(0, static_cast<int>(parts.size())),
                [&](const cv::Range& range) {
                    for (int i = range.start; i < range.end; ++i)
                        DomainEdges(FirstChannel(one), parts[std::size_t(i)], smooth, derivative, radius,
                                    lowValue, highValue, ofPart[std::size_t(i)]);
                },
                static_cast<double>(parts.size()));
            for (std::vector<StartedEdge>& some : ofPart)
                std::move(some.begin(), some.end(), std::back_inserter(found));
            // Restores the order of an undivided domain, by starting row and then column,
            // whichever thread finished first. Contours without points have no start to compare
            // and go to the end.
            std::stable_sort(found.begin(), found.end(), [](const StartedEdge& a, const StartedEdge& b) {
                if (a.xld.points.empty() || b.xld.points.empty())
                    return !a.xld.points.empty() && b.xld.points.empty();
                return a.start.y != b.start.y ? a.start.y < b.start.y : a.start.x < b.start.x;
            });
        } else {
            DomainEdges(FirstChannel(one), domain, smooth, derivative, radius, lowValue, highValue, found);
        }
        for (StartedEdge& edge : found)
            all.push_back(std::move(edge.xld));
    }
    *edges = HObject::FromXlds(std::move(all));
}

}  // namespace ruviri::halcon
