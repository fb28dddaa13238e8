// The Gaussian-derivative line extractor.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "platform/halcon/Detail.h"
#include "platform/halcon/RegionOperators.h"
#include "platform/halcon/XldOperators.h"

namespace ruviri::halcon {

using namespace detail;

namespace {

// Sampled Gaussian of sigma and its first and second derivatives, half width ceil(4 sigma).
void GaussKernels(double sigma, cv::Mat* g0, cv::Mat* g1, cv::Mat* g2) {
    // Sigma 1.5 gives half = 6 and so 13 taps. The lower bound of 1 keeps at least one neighbour
    // on each side.
    const int half = std::max(1, static_cast<int>(std::ceil(4 * sigma)));
    *g0 = cv::Mat(2 * half + 1, 1, CV_64F);
    *g1 = cv::Mat(2 * half + 1, 1, CV_64F);
    *g2 = cv::Mat(2 * half + 1, 1, CV_64F);
    // The sum over the sampled taps makes g0 add up to exactly 1 apart from rounding, so smoothing
    // keeps the grey level. g1 and g2 are built from the same normalized g.
    double sum = 0;
    for (int k = -half; k <= half; ++k)
        sum += std::exp(-0.5 * k * k / (sigma * sigma));
    for (int k = -half; k <= half; ++k) {
        const double g = std::exp(-0.5 * k * k / (sigma * sigma)) / sum;
        g0->at<double>(k + half) = g;
        // filter2D correlates: the kernel is mirrored so that the response is the derivative.
        g1->at<double>(half - k) = -k / (sigma * sigma) * g;
        g2->at<double>(half - k) = (k * k / (sigma * sigma) - 1) / (sigma * sigma) * g;
    }
}

}  // namespace

// Works in three stages. Each domain pixel is tested for a line point from the second derivative
// across the line, and its strength and sub-pixel position are stored. Hysteresis then keeps
// connected groups that contain a strong pixel. Finally the groups are thinned and linked to
// contours, whose points are replaced by the stored positions. Contours of all input images end up
// in one list, in image order.
void LinesGauss(const HObject& image, HObject* lines, const HTuple& sigma, const HTuple& low,
                const HTuple& high, const HTuple& lightDark, const HTuple& extractWidth,
                const HTuple& lineModel, const HTuple& completeJunctions) {
    const char* name = "LinesGauss";
    const double s = RequireReal(sigma, name, "Sigma");
    const double lowValue = RequireReal(low, name, "Low");
    const double highValue = RequireReal(high, name, "High");
    const std::string polarity = RequireText(lightDark, name, "LightDark");
    const std::string width = RequireText(extractWidth, name, "ExtractWidth");
    const std::string model = RequireText(lineModel, name, "LineModel");
    const std::string junctions = RequireText(completeJunctions, name, "CompleteJunctions");
    // Written as a negated comparison so that NaN is refused as well; s < 0.5 would be false for
    // it. The threshold test below does the same.
    if (!(s >= 0.5) || s > 50)
        throw HException(name, "Sigma outside 0.5 .. 50");
    if (!(lowValue >= 0) || !(highValue >= lowValue))
        throw HException(name, "thresholds not 0 <= Low <= High");
    if (polarity != "light" && polarity != "dark")
        throw HException(name, "LightDark \"" + polarity + "\" not supported");
    if (width != "true" && width != "false")
        throw HException(name, "ExtractWidth \"" + width + "\" not supported");
    if (model != "none" && model != "bar-shaped" && model != "gaussian" && model != "parabolic")
        throw HException(name, "LineModel \"" + model + "\" not supported");
    if (junctions != "true" && junctions != "false")
        throw HException(name, "CompleteJunctions \"" + junctions + "\" not supported");
    cv::Mat g0, g1, g2;
    GaussKernels(s, &g0, &g1, &g2);
    std::vector<HXld> out;
    for (const HImage& one : RequireImages(image, name)) {
        cv::Mat grey;
        FirstChannel(one).convertTo(grey, CV_64F);
        cv::Mat rx, ry, rxx, ryy, rxy;
        // sepFilter2D takes the kernel along x first and the one along y second, so g1 with g0 is
        // the derivative in x and g1 with g1 the mixed one.
        cv::sepFilter2D(grey, rx, CV_64F, g1, g0, {-1, -1}, 0, cv::BORDER_REFLECT);
        cv::sepFilter2D(grey, ry, CV_64F, g0, g1, {-1, -1}, 0, cv::BORDER_REFLECT);
        cv::sepFilter2D(grey, rxx, CV_64F, g2, g0, {-1, -1}, 0, cv::BORDER_REFLECT);
        cv::sepFilter2D(grey, ryy, CV_64F, g0, g2, {-1, -1}, 0, cv::BORDER_REFLECT);
        cv::sepFilter2D(grey, rxy, CV_64F, g1, g1, {-1, -1}, 0, cv::BORDER_REFLECT);
        const int w = one.width, h = one.height;
        cv::Mat domain = cv::Mat::zeros(h, w, CV_8U);
        // The last column of a run is included but colRange excludes its end, hence the + 1. The
        // domain limits only where line points may arise; the filters above read grey values
        // beyond it.
        for (const HRun& run : (one.fullDomain ? FullRegion(w, h) : ClipRegion(one.domain, w, h)).runs)
            domain.row(run.row).colRange(run.columnBegin, run.columnEnd + 1).setTo(255);
        // Zero means "no line point here", and position is meaningful only where strength is
        // positive. That is why the candidate mask also asks for strength > 0: with Low = 0 every
        // pixel would pass the other test.
        cv::Mat strength = cv::Mat::zeros(h, w, CV_64F);
        cv::Mat position(h, w, CV_64FC2, cv::Scalar(0, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!domain.at<std::uint8_t>(y, x))
                    continue;
                const double a = rxx.at<double>(y, x), b = rxy.at<double>(y, x), c = ryy.at<double>(y, x);
                // The Hessian's eigenvalue of largest magnitude of the wanted sign and its eigenvector,
                // which runs across the line.
                const double mean = (a + c) / 2, root = std::sqrt((a - c) * (a - c) / 4 + b * b);
                // The eigenvalues are mean - root and mean + root. A light line curves downwards
                // across its width, so the smaller one counts and its sign is turned. For a = -6,
                // b = c = 0, mean is -3, root 3, lambda -6 and value 6.
                const double lambda = polarity == "light" ? mean - root : mean + root;
                const double value = polarity == "light" ? -lambda : lambda;
                if (value < lowValue || value <= 0)
                    continue;
                // From the first row of (H - lambda I) n = 0. When b = 0 and lambda = a this
                // vector vanishes, and the second row supplies it: the example above gives (-6,
                // 0), normalized to (-1, 0). The sign of n does not matter, as t changes sign with
                // it.
                double nx = b, ny = lambda - a;
                if (std::fabs(b) < 1e-12 && std::fabs(lambda - a) < 1e-12) {
                    nx = lambda - c;
                    ny = b;
                }
                // Both rows vanish when the curvature is the same in all directions. Any direction
                // is then an eigenvector, and an axis is taken so that norm cannot be zero.
                if (std::fabs(nx) < 1e-12 && std::fabs(ny) < 1e-12) {
                    nx = std::fabs(a) >= std::fabs(c) ? 1 : 0;
                    ny = 1 - nx;
                }
                const double norm = std::hypot(nx, ny);
                nx /= norm;
                ny /= norm;
                const double first = rx.at<double>(y, x) * nx + ry.at<double>(y, x) * ny;
                const double second = a * nx * nx + 2 * b * nx * ny + c * ny * ny;
                if (second == 0)
                    continue;
                // The extremum of the parabola fitted to the profile along n. With first = 1.2,
                // second = -6 and n = (1, 0), t is 0.2, so the line lies at x + 0.2.
                const double t = -first / second;
                // An extremum more than half a pixel away in x or y lies outside this pixel, so it
                // is left to the neighbours.
                if (std::fabs(t * nx) > 0.5 || std::fabs(t * ny) > 0.5)
                    continue;
                strength.at<double>(y, x) = value;
                position.at<cv::Vec2d>(y, x) = {x + t * nx, y + t * ny};
            }
        // Hysteresis: line pixels from High, grown 8-connected through pixels of at least Low.
        cv::Mat candidate = (strength >= lowValue) & (strength > 0);
        cv::Mat labels;
        const int count = cv::connectedComponents(candidate, labels, 8, CV_32S);
        // The count includes the background as label 0; it is never marked, because only labels
        // above 0 are set below.
        std::vector<bool> strong(static_cast<std::size_t>(count), false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (strength.at<double>(y, x) >= highValue && labels.at<int>(y, x) > 0)
                    strong[std::size_t(labels.at<int>(y, x))] = true;
        cv::Mat accepted = cv::Mat::zeros(h, w, CV_8U);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (labels.at<int>(y, x) > 0 && strong[std::size_t(labels.at<int>(y, x))])
                    accepted.at<std::uint8_t>(y, x) = 255;
        // Linked like the skeleton branches; each pixel's point moved to its sub-pixel position.
        HObject skeleton, branches;
        Skeleton(HObject::FromRegions({RegionFromMask(accepted)}), &skeleton);
        GenContoursSkeletonXld(skeleton, &branches, 1, "filter");
        for (HXld xld : branches.Xlds()) {
            for (cv::Point2d& p : xld.points) {
                // Contour points are rounded to find the pixel whose position was stored. A point
                // that hits no line pixel keeps its place.
                const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
                if (x >= 0 && y >= 0 && x < w && y < h && strength.at<double>(y, x) > 0) {
                    const cv::Vec2d q = position.at<cv::Vec2d>(y, x);
                    p = {q[0], q[1]};
                }
            }
            // Run after the points have moved, so that the two ends of a closed contour still
            // coincide exactly.
            if (xld.closed && !xld.points.empty())
                xld.points.back() = xld.points.front();
            out.push_back(std::move(xld));
        }
    }
    *lines = HObject::FromXlds(std::move(out));
}

}  // namespace ruviri::halcon
