#include "machine/measure/PointMeasure.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Divisions by less than this count as divisions by zero.
constexpr double kDivisionGuard = 1e-20;
// A points whose distances from a line are all below this part of their extent fix no affine map,
// and a linear system whose smallest needed singular value is below this part of its largest fixes
// no projective map: OpenCV solves in single precision, so thinner sets give noise, not a transform.
constexpr double kCollinearRatio = 1e-6;

int ModeForPairCount(size_t count) {
    if (count < 2)
        return -1;
    if (count == 2)
        return 0;
    if (count == 3)
        return 1;
    return 2;
}

template <size_t N>
bool AllFinite(const std::array<double, N>& values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// True when the A points of the pairs lie on one line (or on one point): no point is farther from
// the line through the first point and the point farthest from it than the ratio of that distance.
bool ArePointsCollinear(const std::vector<std::unique_ptr<DotGroup>>& pairs) {
    const CDot& origin = pairs.front()->m_dotA;
    double baseX = 0.0, baseY = 0.0, baseSquared = 0.0;
    for (const auto& pair : pairs) {
        const double dx = pair->m_dotA.GetX() - origin.GetX(), dy = pair->m_dotA.GetY() - origin.GetY();
        if (dx * dx + dy * dy > baseSquared) {
            baseX = dx;
            baseY = dy;
            baseSquared = dx * dx + dy * dy;
        }
    }
    if (!(baseSquared > kDivisionGuard))
        return true;
    for (const auto& pair : pairs) {
        const double dx = pair->m_dotA.GetX() - origin.GetX(), dy = pair->m_dotA.GetY() - origin.GetY();
        // |cross| / |base| is the distance from the base line.
        if (std::abs(baseX * dy - baseY * dx) > kCollinearRatio * baseSquared)
            return false;
    }
    return true;
}

// The A or the B points of the pairs, in the single precision that OpenCV's fits take.
std::vector<cv::Point2f> FloatPoints(const std::vector<std::unique_ptr<DotGroup>>& pairs, bool pointsA) {
    std::vector<cv::Point2f> points;
    points.reserve(pairs.size());
    for (const auto& pair : pairs) {
        const CDot& dot = pointsA ? pair->m_dotA : pair->m_dotB;
        points.emplace_back(static_cast<float>(dot.GetX()), static_cast<float>(dot.GetY()));
    }
    return points;
}

// The entries of a rows x 3 result matrix, row-major; none when OpenCV gave no such matrix or an
// entry is not finite.
template <size_t N>
std::optional<std::array<double, N>> FiniteEntries(const cv::Mat& result) {
    constexpr int rows = static_cast<int>(N / 3);
    if (result.rows != rows || result.cols != 3)
        return std::nullopt;
    cv::Mat matrix;
    result.convertTo(matrix, CV_64F);
    std::array<double, N> values{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c)
            values[r * 3 + c] = matrix.at<double>(r, c);
    }
    if (!AllFinite(values))
        return std::nullopt;
    return values;
}

// Moves the points' centroid to the origin and scales their mean distance from it to sqrt(2), so
// the linear system below is well balanced; coincident points stay at the origin.
void Normalize(std::vector<cv::Point2d>& points) {
    cv::Point2d centroid(0.0, 0.0);
    for (const cv::Point2d& p : points)
        centroid += p;
    centroid *= 1.0 / static_cast<double>(points.size());
    double meanDistance = 0.0;
    for (cv::Point2d& p : points) {
        p -= centroid;
        meanDistance += std::hypot(p.x, p.y);
    }
    meanDistance /= static_cast<double>(points.size());
    if (meanDistance > kDivisionGuard) {
        for (cv::Point2d& p : points)
            p *= std::sqrt(2.0) / meanDistance;
    }
}

// The direct linear system of the pairs (two rows a pair, nine unknowns h00 .. h22) must have
// rank 8 for one solution up to scale. All source points on one line, or four of five on one,
// leave a second null direction.
bool Undetermined(std::vector<cv::Point2d> source, std::vector<cv::Point2d> target) {
    // Fewer than four pairs cannot fix the eight degrees of freedom.
    if (source.size() < 4 || source.size() != target.size())
        return true;
    Normalize(source);
    Normalize(target);
    cv::Mat system(static_cast<int>(source.size()) * 2, 9, CV_64F, cv::Scalar(0.0));
    for (size_t i = 0; i < source.size(); ++i) {
        const double x = source[i].x, y = source[i].y, X = target[i].x, Y = target[i].y;
        const double rowX[9] = {-x, -y, -1.0, 0.0, 0.0, 0.0, X * x, X * y, X};
        const double rowY[9] = {0.0, 0.0, 0.0, -x, -y, -1.0, Y * x, Y * y, Y};
        for (int k = 0; k < 9; ++k) {
            system.at<double>(static_cast<int>(2 * i), k) = rowX[k];
            system.at<double>(static_cast<int>(2 * i + 1), k) = rowY[k];
        }
    }
    cv::Mat singularValues;
    cv::SVD::compute(system, singularValues, cv::SVD::NO_UV);
    // Singular values come largest first; the eighth must stand clear of rounding.
    return !(singularValues.at<double>(7) > kCollinearRatio * singularValues.at<double>(0));
}

bool IsHomographyUndetermined(const std::vector<std::unique_ptr<DotGroup>>& pairs) {
    std::vector<cv::Point2d> source, target;
    for (const auto& pair : pairs) {
        source.emplace_back(pair->m_dotA.GetX(), pair->m_dotA.GetY());
        target.emplace_back(pair->m_dotB.GetX(), pair->m_dotB.GetY());
    }
    return Undetermined(std::move(source), std::move(target));
}

void ShowReportBox(const CString& text) {
    AfxMessageBox(text, MB_OK);
}

}  // namespace

bool IsHomographyUndetermined(const std::vector<std::pair<double, double>>& source,
                              const std::vector<std::pair<double, double>>& target) {
    std::vector<cv::Point2d> from, to;
    for (const auto& [x, y] : source)
        from.emplace_back(x, y);
    for (const auto& [x, y] : target)
        to.emplace_back(x, y);
    // Targets on one line leave the inverse map open: the fit would fold the plane onto the line.
    return Undetermined(from, to) || Undetermined(to, from);
}

CPointMeasure::CPointMeasure(const CNewMotionCard* card) : m_pCard(card) {}

CPointMeasure::~CPointMeasure() = default;

bool CPointMeasure::ReportPoints(CDotArray& listA, CDotArray& listB) {
    if (listA.GetSize() != listB.GetSize())
        return false;
    for (INT_PTR i = 0; i < listA.GetSize(); ++i) {
        if (listA[i] == nullptr || listB[i] == nullptr)
            return false;
    }

    for (INT_PTR i = 0; i < listA.GetSize(); ++i) {
        auto pair = std::make_unique<DotGroup>();
        pair->m_dotA.SetXYZ(listA[i]->GetX(), listA[i]->GetY(), 0.0);
        pair->m_dotB.SetXYZ(listB[i]->GetX(), listB[i]->GetY(), 0.0);
        m_pairs.push_back(std::move(pair));
    }
    m_nMode = ModeForPairCount(m_pairs.size());

    if (m_nMode == 1 && m_pCard != nullptr && m_pCard->m_Para.m_bEnablePulseStepFunction)
        ShowThreePointReport();

    // A caller may hand the same dot in both lists; delete each dot once. The dots are collected
    // before any is deleted, so no freed dot is read back through the typed array.
    std::unordered_set<CDot*> owned;
    for (CDotArray* list : {&listA, &listB}) {
        for (INT_PTR i = 0; i < list->GetSize(); ++i)
            owned.insert(list->GetAt(i));
        list->RemoveAll();
    }
    for (CDot* dot : owned)
        delete dot;
    return true;
}

void CPointMeasure::ShowThreePointReport() const {
    const CDot& first = m_pairs[0]->m_dotB;
    const CDot& second = m_pairs[1]->m_dotB;
    const CDot& third = m_pairs[2]->m_dotB;
    CString text;
    text.Format("第一个点//The first point: %.3f,%.3f", first.GetX(), first.GetY());
    ShowReportBox(text);
    text.Format("第二个点//The second point: %.3f,%.3f", second.GetX(), second.GetY());
    ShowReportBox(text);
    text.Format("第三个点//The third point: %.3f,%.3f", third.GetX(), third.GetY());
    ShowReportBox(text);
    // The second distance is the one its label names, between the second and the third point.
    text.Format("1<->2:%.3f,2<->3:%.3f", first.DistanceTo(&second), second.DistanceTo(&third));
    ShowReportBox(text);
}

bool CPointMeasure::Compute() {
    switch (m_nMode) {
        case 0:
            return ComputeTwoPoint();
        case 1:
            return ComputeAffine();
        case 2:
            return ComputeHomography();
        default:
            return false;
    }
}

bool CPointMeasure::ComputeTwoPoint() {
    m_pTwoPoint.reset();
    if (m_pairs.size() != 2)
        return false;

    double x0 = m_pairs[0]->m_dotA.GetX(), y0 = m_pairs[0]->m_dotA.GetY();
    double x1 = m_pairs[1]->m_dotA.GetX(), y1 = m_pairs[1]->m_dotA.GetY();
    double X0 = m_pairs[0]->m_dotB.GetX(), Y0 = m_pairs[0]->m_dotB.GetY();
    double X1 = m_pairs[1]->m_dotB.GetX(), Y1 = m_pairs[1]->m_dotB.GetY();

    auto solution = std::make_unique<TwoPointSolution>();
    // Source points on a vertical line would divide by dx = 0 below; exchanging x and y in all
    // four points turns the line horizontal.
    if (x0 == x1) {
        solution->m_bSwap = true;
        std::swap(x0, y0);
        std::swap(x1, y1);
        std::swap(X0, Y0);
        std::swap(X1, Y1);
    }
    const double dx = x1 - x0, dy = y1 - y0, dX = X1 - X0, dY = Y1 - Y0;
    const double lengthSquared = dx * dx + dy * dy;
    // Coincident A points fix no rotation or scale.
    if (!(lengthSquared > kDivisionGuard))
        return false;

    const double b = (dx * dY - dX * dy) / lengthSquared;
    // Equal to (dX + dy b) / dx, without dividing by dx: source points a rounding step off a
    // vertical line would otherwise lose most digits of the scale.
    const double a = (dx * dX + dy * dY) / lengthSquared;
    solution->m_a = a;
    solution->m_b = b;
    solution->m_tx = X0 - x0 * a + y0 * b;
    solution->m_ty = Y0 - x0 * b - y0 * a;
    if (!AllFinite(std::array{solution->m_a, solution->m_b, solution->m_tx, solution->m_ty}))
        return false;
    m_pTwoPoint = std::move(solution);
    return true;
}

bool CPointMeasure::ComputeAffine() {
    m_affine.reset();
    if (m_pairs.size() != 3)
        return false;

    // Coincident or collinear A points: OpenCV would answer with a zero matrix.
    if (ArePointsCollinear(m_pairs))
        return false;

    m_affine =
        FiniteEntries<6>(cv::getAffineTransform(FloatPoints(m_pairs, true), FloatPoints(m_pairs, false)));
    return m_affine.has_value();
}

bool CPointMeasure::ComputeHomography() {
    m_homography.reset();
    if (m_pairs.size() <= 3)
        return false;
    // OpenCV fits some matrix to points in a degenerate layout; it maps nothing else right.
    if (IsHomographyUndetermined(m_pairs))
        return false;

    // Plain least squares over all points; the threshold, iteration count and confidence only
    // apply to the robust methods.
    cv::Mat matrix;
    try {
        matrix = cv::findHomography(FloatPoints(m_pairs, true), FloatPoints(m_pairs, false), 0, 3.0,
                                    cv::noArray(), 2000, 0.995);
    } catch (const cv::Exception&) {
        return false;
    }
    m_homography = FiniteEntries<9>(matrix);
    return m_homography.has_value();
}

bool CPointMeasure::MapPoint(CDot& point) const {
    const double x = point.GetX(), y = point.GetY();
    double X = 0.0, Y = 0.0;
    switch (m_nMode) {
        case 0: {
            if (m_pairs.size() != 2 || !m_pTwoPoint)
                return false;
            const TwoPointSolution& s = *m_pTwoPoint;
            const double u = s.m_bSwap ? y : x;
            const double v = s.m_bSwap ? x : y;
            const double mappedU = s.m_tx + s.m_a * u - s.m_b * v;
            const double mappedV = s.m_ty + s.m_b * u + s.m_a * v;
            X = s.m_bSwap ? mappedV : mappedU;
            Y = s.m_bSwap ? mappedU : mappedV;
            break;
        }
        case 1: {
            if (!m_affine)
                return false;
            const std::array<double, 6>& m = *m_affine;
            X = m[0] * x + m[1] * y + m[2];
            Y = m[3] * x + m[4] * y + m[5];
            break;
        }
        case 2: {
            if (m_pairs.size() <= 2 || !m_homography)
                return false;
            const std::array<double, 9>& h = *m_homography;
            const double w = h[6] * x + h[7] * y + h[8];
            if (std::abs(w) < kDivisionGuard)
                return false;
            X = (h[0] * x + h[1] * y + h[2]) / w;
            Y = (h[3] * x + h[4] * y + h[5]) / w;
            break;
        }
        default:
            return false;
    }
    point.SetX(X);
    point.SetY(Y);
    point.SetZ(0.0);
    return true;
}

void CPointMeasure::Clear() {
    m_pairs.clear();
    m_pTwoPoint.reset();
    m_affine.reset();
    m_homography.reset();
}
