/*
 * Paints a scene into a float picture by area coverage and then applies the camera's exposure to
 * it. RenderReflectance takes the items in order, MapRegion turns each region into pixel polygons,
 * and Rasterise feeds their edges to a Band, whose running sums become the coverage used for
 * blending. Coverage takes the same route for bare contours. ApplyExposure is a separate later
 * step that changes the finished picture in place. The only state kept between calls is the
 * constant noise table.
 */
#include "platform/camsim/Renderer.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace ruviri::camsim {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Rows accumulated at a time; it bounds the memory of a Band however tall the shape is.
constexpr int kBandRows = 256;

double Quantise(double v) {
    return std::round(v * 256.0) / 256.0;
}

// Signed-area accumulation of a band of rows: after all edges are added, the running sum of a
// row's cells is the signed coverage of each pixel.
class Band {
public:
    // Two spare cells per row: an edge lying on x = width writes to cells width and width + 1.
    // ForEachRow does not read them.
    Band(int width, int rows)
        : m_w(width), m_h(rows), m_acc(static_cast<std::size_t>(rows) * (width + 2), 0.0) {}

    // An edge in band coordinates (pixel i covers [i, i + 1)).
    void AddEdge(cv::Point2d a, cv::Point2d b) {
        // A horizontal edge spans no height and so adds no signed area.
        if (a.y == b.y)
            return;
        if (std::max(a.y, b.y) <= 0 || std::min(a.y, b.y) >= m_h)
            return;
        // Split where the edge crosses x = 0 and x = width; the parts outside are projected
        // onto those borders, which changes no covered area inside.
        double ts[4] = {0, 1, 1, 1};
        int n = 1;
        const double dx = b.x - a.x;
        if (dx != 0) {
            for (double border : {0.0, double(m_w)}) {
                const double t = (border - a.x) / dx;
                if (t > 0 && t < 1)
                    ts[n++] = t;
            }
        }
        // The direction of the edge decides which border it meets first. With width 10 and x
        // running from 15 to -5, the borders 0 and 10 give t = 0.75 and 0.25, which must be
        // swapped so that the pieces run in order.
        if (n == 3 && ts[2] < ts[1])
            std::swap(ts[1], ts[2]);
        ts[n++] = 1;
        for (int i = 0; i + 1 < n; ++i) {
            if (ts[i + 1] <= ts[i])
                continue;
            cv::Point2d p = a + (b - a) * ts[i], q = a + (b - a) * ts[i + 1];
            // A piece left of the band must still count, since it covers the pixels to its right;
            // on x = 0 it adds its full height to the first cell. A piece on the right border
            // lands in the spare cells.
            p.x = std::clamp(p.x, 0.0, double(m_w));
            q.x = std::clamp(q.x, 0.0, double(m_w));
            Line(p, q);
        }
    }

    // Coverage of row r, column c.
    template <class F>
    void ForEachRow(F&& f) const {
        std::vector<float> row(m_w);
        for (int r = 0; r < m_h; ++r) {
            const double* a = &m_acc[static_cast<std::size_t>(r) * (m_w + 2)];
            double sum = 0;
            for (int c = 0; c < m_w; ++c) {
                sum += a[c];
                // The absolute value makes the winding direction of a contour irrelevant, and the
                // minimum caps contours that overlap with the same winding. An inner contour wound
                // the other way cancels the sum and leaves a hole.
                row[c] = static_cast<float>(std::min(1.0, std::abs(sum)));
            }
            // The row buffer is reused, so the callback must not keep the pointer.
            f(r, row.data());
        }
    }

private:
    void Line(cv::Point2d p0, cv::Point2d p1) {
        if (p0.y == p1.y)
            return;
        // Edges are walked with y growing; `dir` remembers the original direction, which gives the
        // area its sign.
        double dir = 1;
        if (p0.y > p1.y) {
            std::swap(p0, p1);
            dir = -1;
        }
        const double dxdy = (p1.x - p0.x) / (p1.y - p0.y);
        double x = p0.x;
        int y0 = static_cast<int>(std::floor(p0.y));
        // Skips the part above the band by moving x along the slope to y = 0: starting at x = 3, y
        // = -2 with slope 0.5 gives x = 4.
        if (p0.y < 0) {
            x -= p0.y * dxdy;
            y0 = 0;
        }
        const int yEnd = std::min(m_h, static_cast<int>(std::ceil(p1.y)));
        for (int y = y0; y < yEnd; ++y) {
            double* line = &m_acc[static_cast<std::size_t>(y) * (m_w + 2)];
            const double dy = std::min(double(y + 1), p1.y) - std::max(double(y), p0.y);
            const double xnext = std::clamp(x + dxdy * dy, 0.0, double(m_w));
            const double d = dy * dir;
            const double x0 = std::min(x, xnext), x1 = std::max(x, xnext);
            const double x0floor = std::floor(x0);
            const int x0i = static_cast<int>(x0floor);
            const double x1ceil = std::ceil(x1);
            const int x1i = static_cast<int>(x1ceil);
            // Within one pixel column the mean x splits the height between this cell and the next.
            // A vertical edge at x = 2.25 over a full row adds 0.75 to cell 2 and 0.25 to cell 3,
            // so the running sum is 0.75, then 1.
            if (x1i <= x0i + 1) {
                const double xmf = 0.5 * (x + xnext) - x0floor;
                line[x0i] += d - d * xmf;
                line[x0i + 1] += d * xmf;
            } else {
                // Across several columns, `s` is the share of the height per pixel of width, and
                // a0 and am are the triangles in the first and last pixel. From x = 0.5 to 1.5 the
                // cells get 0.125, 0.75 and 0.125. The shares must add up to d, or the error would
                // smear along the rest of the row.
                const double s = 1 / (x1 - x0);
                const double x0f = x0 - x0floor;
                const double a0 = 0.5 * s * (1 - x0f) * (1 - x0f);
                const double x1f = x1 - x1ceil + 1;
                const double am = 0.5 * s * x1f * x1f;
                line[x0i] += d * a0;
                if (x1i == x0i + 2) {
                    line[x0i + 1] += d * (1 - a0 - am);
                } else {
                    // a1 is the running sum wanted at the second pixel, a2 the one at the last but
                    // one; the cells hold the differences.
                    const double a1 = s * (1.5 - x0f);
                    line[x0i + 1] += d * (a1 - a0);
                    for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                        line[xi] += d * s;
                    const double a2 = a1 + (x1i - x0i - 3) * s;
                    line[x1i - 1] += d * (1 - a2 - am);
                }
                line[x1i] += d * am;
            }
            x = xnext;
        }
    }

    int m_w, m_h;
    std::vector<double> m_acc;
};

using Contours = std::vector<std::vector<cv::Point2d>>;

// Calls f(row, col0, coverage row) for the rows of the contours' bounding box inside the picture.
template <class F>
void Rasterise(const Contours& contours, cv::Size size, F&& f) {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& c : contours)
        for (const cv::Point2d& p : c) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    // Without any vertex the limits keep their start values, and nothing is drawn.
    if (minX > maxX)
        return;
    const int c0 = std::max(0, static_cast<int>(std::floor(minX)) - 1);
    const int c1 = std::min(size.width, static_cast<int>(std::ceil(maxX)) + 1);
    const int r0 = std::max(0, static_cast<int>(std::floor(minY)) - 1);
    const int r1 = std::min(size.height, static_cast<int>(std::ceil(maxY)) + 1);
    if (c0 >= c1 || r0 >= r1)
        return;
    // An edge that crosses several bands is added to each, and each band keeps its own part. Rows
    // 10 to 699 give bands starting at 10, 266 and 522, the last with 178 rows.
    for (int top = r0; top < r1; top += kBandRows) {
        const int rows = std::min(kBandRows, r1 - top);
        Band band(c1 - c0, rows);
        for (const auto& c : contours)
            for (std::size_t i = 0; i < c.size(); ++i) {
                const cv::Point2d& a = c[i];
                // The modulo joins the last vertex to the first; an open outline would leave
                // coverage running to the right border.
                const cv::Point2d& b = c[(i + 1) % c.size()];
                band.AddEdge({a.x - c0, a.y - top}, {b.x - c0, b.y - top});
            }
        band.ForEachRow([&](int r, const float* cov) { f(top + r, c0, c1 - c0, cov); });
    }
}

// Pixel-index coordinates to the rasteriser's (pixel i covers [i, i + 1)), rounded to 1/256 px.
cv::Point2d ToRaster(cv::Point2d p) {
    // The half pixel moves the centre of pixel (0, 0) to (0.5, 0.5), the middle of its square.
    return {Quantise(p.x + 0.5), Quantise(p.y + 0.5)};
}

Contours MapRegion(const Region& region, const PixelMap& map) {
    Contours out;
    if (region.isCircle) {
        const double rPx = region.circleRadius * map.PixelsPerMm(region.circleCentre);
        int n = 8;
        // A chord of n sides strays r * (1 - cos(pi / n)) from the circle, solved here for 0.02
        // px: a radius of 100 px needs 158 sides. Tiny radii skip this because acos would leave
        // its domain, and keep 8.
        if (rPx > 0.02)
            n = std::max(8, static_cast<int>(std::ceil(kPi / std::acos(1 - 0.02 / rPx))));
        n = std::min(n, 20000);
        // The polygon keeps the circle's area.
        const double r = region.circleRadius * std::sqrt(kPi / (n / 2.0 * std::sin(2 * kPi / n)));
        std::vector<cv::Point2d> c;
        c.reserve(n);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * kPi * i / n;
            c.push_back(
                ToRaster(map.ToPixel(region.circleCentre + cv::Point2d(r * std::cos(a), r * std::sin(a)))));
        }
        out.push_back(std::move(c));
        return out;
    }
    for (const auto& contour : region.contours) {
        std::vector<cv::Point2d> c;
        c.reserve(contour.size());
        // Long straight edges are split so that a distorting map bends them as a lens would.
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const cv::Point2d a = contour[i], b = contour[(i + 1) % contour.size()];
            const cv::Point2d pa = map.ToPixel(a), pb = map.ToPixel(b);
            const double lenPx = std::hypot(pb.x - pa.x, pb.y - pa.y);
            // One piece per full 50 px of mapped length: 130 px gives 2. The end point b is left
            // out, as the next edge begins with it.
            const int steps = std::clamp(static_cast<int>(lenPx / 50), 1, 200);
            for (int s = 0; s < steps; ++s)
                c.push_back(ToRaster(s == 0 ? pa : map.ToPixel(a + (b - a) * (double(s) / steps))));
        }
        out.push_back(std::move(c));
    }
    return out;
}

bool Bilinear(const cv::Mat& picture, double x, double y, cv::Vec3f& out) {
    // Accepts the full squares of the outer pixels, half a pixel beyond their centres; the clamp
    // then repeats the border colour there. On false `out` is untouched.
    if (x < -0.5 || y < -0.5 || x > picture.cols - 0.5 || y > picture.rows - 0.5)
        return false;
    x = std::clamp(x, 0.0, picture.cols - 1.0);
    y = std::clamp(y, 0.0, picture.rows - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, picture.cols - 1), y1 = std::min(y0 + 1, picture.rows - 1);
    const double fx = x - x0, fy = y - y0;
    const cv::Vec3b &a = picture.at<cv::Vec3b>(y0, x0), &b = picture.at<cv::Vec3b>(y0, x1);
    const cv::Vec3b &c = picture.at<cv::Vec3b>(y1, x0), &d = picture.at<cv::Vec3b>(y1, x1);
    for (int k = 0; k < 3; ++k)
        out[k] =
            static_cast<float>((a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy);
    return true;
}

// Seeded Gaussian noise, drawn from one table of normal deviates with a per-seed start and
// stride: a fresh draw per frame would cost more than the rest of the frame.
void AddNoise(cv::Mat& picture, float sigma, std::uint64_t seed) {
    constexpr std::size_t kTable = 1u << 20;  // a power of two, so odd strides visit it all
    static const std::vector<float> table = [] {
        std::vector<float> t(kTable);
        cv::Mat wrapped(1, static_cast<int>(kTable), CV_32F, t.data());
        cv::RNG rng(0x5EED);
        rng.fill(wrapped, cv::RNG::NORMAL, 0, 1);
        return t;
    }();
    // The seed alone fixes start and stride, so equal seeds and picture sizes give equal noise.
    // The low bits choose the start, the high half the stride.
    std::uint64_t h = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    h ^= h >> 29;
    std::size_t index = static_cast<std::size_t>(h) & (kTable - 1);
    const std::size_t stride = (static_cast<std::size_t>(h >> 32) | 1) & (kTable - 1);
    for (int r = 0; r < picture.rows; ++r) {
        float* p = picture.ptr<float>(r);
        const int n = picture.cols * picture.channels();
        for (int k = 0; k < n; ++k) {
            p[k] += sigma * table[index];
            index = (index + stride) & (kTable - 1);
        }
    }
}

}  // namespace

cv::Mat Coverage(const Contours& contours, cv::Size size) {
    cv::Mat out(size, CV_32F, cv::Scalar(0));
    Contours raster;
    for (const auto& c : contours) {
        std::vector<cv::Point2d> r;
        for (const cv::Point2d& p : c)
            r.push_back(ToRaster(p));
        raster.push_back(std::move(r));
    }
    // Rasterise reports only the rows and columns near the contours, so the rest relies on the
    // zero fill.
    Rasterise(raster, size, [&](int row, int col0, int n, const float* cov) {
        std::copy(cov, cov + n, out.ptr<float>(row) + col0);
    });
    return out;
}

cv::Mat RenderReflectance(const Scene& scene, const PixelMap& map) {
    cv::Mat image(map.size, CV_32FC3,
                  cv::Scalar(scene.tableColor[0], scene.tableColor[1], scene.tableColor[2]));
    // Later items are painted over earlier ones, so the order of the items is their stacking
    // order.
    for (int i = 0; i < static_cast<int>(scene.items.size()); ++i) {
        for (const Region& region : scene.Regions(i)) {
            const Contours contours = MapRegion(region, map);
            const cv::Vec3f colour(static_cast<float>(region.color[0]), static_cast<float>(region.color[1]),
                                   static_cast<float>(region.color[2]));
            const bool picture = !region.picture.empty();
            Rasterise(contours, map.size, [&](int row, int col0, int n, const float* cov) {
                cv::Vec3f* px = image.ptr<cv::Vec3f>(row) + col0;
                for (int k = 0; k < n; ++k) {
                    const float c = cov[k];
                    if (c <= 0)
                        continue;
                    cv::Vec3f value = colour;
                    if (picture) {
                        const cv::Point2d t = map.ToTable({double(col0 + k), double(row)});
                        const cv::Vec3d p = region.tableToPicture * cv::Vec3d(t.x, t.y, 1);
                        // Dividing by p[2] completes the projective map, and the 0.5 turns
                        // corner-based coordinates into Bilinear's centre-based ones. A pixel
                        // whose centre falls outside the picture keeps what lies beneath.
                        if (!Bilinear(region.picture, p[0] / p[2] - 0.5, p[1] / p[2] - 0.5, value))
                            continue;
                    }
                    // With coverage 0.25, a colour of 40 over 200 gives 150 + 10 = 160.
                    px[k] = px[k] * (1 - c) + value * c;
                }
            });
        }
    }
    return image;
}

double ExposureFactor(double exposureUs, double gainDb) {
    // The divisor makes the factor 1 at the reference: 6000 us at 10 dB gives 2, and 3000 us at 30
    // dB gives 10.
    return exposureUs * std::pow(10.0, gainDb / 20) / (3000 * std::pow(10.0, 0.5));
}

void ApplyExposure(cv::Mat& picture, const Exposure& e) {
    if (e.blurSigmaPx > 0)
        cv::GaussianBlur(picture, picture, cv::Size(0, 0), e.blurSigmaPx);
    picture *= ExposureFactor(e.exposureUs, e.gainDb);
    // Noise follows the gain but not the exposure time: 0.5 becomes 5 at 30 dB. It is added after
    // blur and scaling, which would otherwise smooth and rescale it, and before the limits, since
    // it can push values past either end.
    const double sigma = e.noiseSigma * std::pow(10.0, (e.gainDb - 10) / 20);
    if (sigma > 0)
        AddNoise(picture, static_cast<float>(sigma), e.seed);
    cv::min(picture, 255.0, picture);
    cv::max(picture, 0.0, picture);
}

}  // namespace ruviri::camsim
