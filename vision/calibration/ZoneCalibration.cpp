/*
 * Turns matched picture marks and machine marks into a grid of zones, each with its own
 * homography, and uses that grid to place picture points on the machine. ComputeZoneCalibration
 * fits the zones on copies, checks them with ZoneSound and then ZoneFolds, and replaces the
 * caller's grid only when all pass. PixelToMachine asks FindZoneCell for a zone, which guesses
 * from even spacing and then walks by the edge signs of IsPointInQuad, and maps the point through
 * that zone's matrix. The preview functions at the end take one matrix for the whole picture and
 * do not use the zones.
 */
#include "vision/calibration/ZoneCalibration.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>

#include "base/LangFormat.h"
#include "platform/mfc/String.h"
#include "vision/calibration/TopCameraCalibration.h"

// Strictly less, so points with the same x count as equal and std::sort may leave them in either
// order. A NaN coordinate would break the ordering that a sort relies on.
bool ComparePointX(const CPoint3D& a, const CPoint3D& b) {
    return a.m_dX < b.m_dX;
}
bool ComparePointY(const CPoint3D& a, const CPoint3D& b) {
    return a.m_dY < b.m_dY;
}
// Compares the points and not their addresses; neither pointer may be null.
bool ComparePointX(const CPoint3D* a, const CPoint3D* b) {
    return ComparePointX(*a, *b);
}
bool ComparePointY(const CPoint3D* a, const CPoint3D* b) {
    return ComparePointY(*a, *b);
}

// Takes the cross product of each edge with the vector from its start to the point; inside, all
// four share a sign. The outputs are written only on a false return, so a caller that wants zeros
// must set them first, as InZone does. Example: corners (0,0), (0,10), (10,10), (10,0) and point
// (-5,5) give crosses 50, -50, -150, -50, hence edge values -50, 50, 150, 50: only the left edge
// is negative.
bool IsPointInQuad(int x, int y, const cv::Point2f& c0, const cv::Point2f& c1, const cv::Point2f& c2,
                   const cv::Point2f& c3, int& e0, int& e1, int& e2, int& e3) {
    const float px = static_cast<float>(x), py = static_cast<float>(y);
    const cv::Point2f corners[4] = {c0, c1, c2, c3};
    float k[4];
    for (int n = 0; n < 4; ++n) {
        const cv::Point2f& a = corners[n];
        const cv::Point2f& b = corners[(n + 1) % 4];
        k[n] = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    }
    const bool allPositive = k[0] > 0 && k[1] > 0 && k[2] > 0 && k[3] > 0;
    const bool allNegative = k[0] < 0 && k[1] < 0 && k[2] < 0 && k[3] < 0;
    if (allPositive || allNegative)
        return true;
    // A cross value beyond the range of int (a corner far off) keeps its sign.
    const auto edge = [](float value) {
        // The limit stays inside the int range, since converting a larger float to int is
        // undefined. Truncation turns a cross value smaller than 1 in size into 0, which
        // FindZoneCell treats as lying on the edge.
        const float limit = 2.0e9f;
        return static_cast<int>(std::trunc(std::clamp(-value, -limit, limit)));
    };
    e0 = edge(k[0]);
    e1 = edge(k[1]);
    e2 = edge(k[2]);
    e3 = edge(k[3]);
    return false;
}

namespace {

// nx by ny marks enclose (nx - 1) by (ny - 1) zones, stored as columns of rows. Checking each
// column here lets FindZoneCell index the zones without further bounds tests, and two marks per
// axis keep FirstGuess from dividing by zero.
bool GridUsable(const CCameraCalidGrid& grid) {
    const int nx = grid.m_icount_x, ny = grid.m_icount_y;
    if (nx < 2 || ny < 2 || static_cast<int>(grid.m_zones.size()) != nx - 1)
        return false;
    for (const auto& column : grid.m_zones)
        if (static_cast<int>(column.size()) != ny - 1)
            return false;
    return true;
}

// The first guess along one axis: the last grid line left of (below) the value.
int FirstGuess(double value, double start, double size, int count) {
    const double step = size / (count - 1);
    for (int d = 0; d <= count - 2; ++d)
        if (value < start + d * step)
            return d > 0 ? d - 1 : 0;
    return count - 2;
}

// The corner order fixes what the edge values mean to FindZoneCell: e[0] left, e[1] top, e[2]
// right, e[3] bottom.
bool InZone(const CCameraCalidPara& zone, int x, int y, int (&e)[4]) {
    e[0] = e[1] = e[2] = e[3] = 0;
    const auto point = [](const CalidPoint2f& p) { return cv::Point2f(p.x, p.y); };
    return IsPointInQuad(x, y, point(zone.m_pt_leftdown), point(zone.m_pt_leftup), point(zone.m_pt_rightup),
                         point(zone.m_pt_rightdown), e[0], e[1], e[2], e[3]);
}

}  // namespace

// i and j stay inside the grid at each step, so whatever ends the walk, they name a zone that
// exists. True therefore does not promise that the point lies inside that zone.
bool FindZoneCell(const CCameraCalidGrid& grid, double x, double y, int& i, int& j) {
    i = j = 0;
    if (!GridUsable(grid) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const int nx = grid.m_icount_x, ny = grid.m_icount_y;
    // Real marks need not be evenly spaced, so this is only a starting zone for the walk to
    // correct.
    i = FirstGuess(x, grid.m_dstart_x, grid.m_dsize_x, nx);
    j = FirstGuess(y, grid.m_dstart_y, grid.m_dsize_y, ny);
    // Picture points are at most a few thousand pixels, so the cut to int is safe once clamped.
    const int px = static_cast<int>(std::clamp(x, -1.0e9, 1.0e9));
    const int py = static_cast<int>(std::clamp(y, -1.0e9, 1.0e9));
    // A walk that visits every zone once is the longest a sound grid needs; a folded grid could
    // otherwise send it back and forth without end.
    const long long maxSteps = static_cast<long long>(nx) * ny;
    for (long long step = 0; step < maxSteps; ++step) {
        int e[4];
        // The test sees whole pixels, while the first guess used the uncut values.
        if (InZone(grid.m_zones[i][j], px, py, e))
            break;
        // On an edge line, or within rounding of it, the sign gives no direction, so the current
        // zone is kept.
        if (e[0] == 0 || e[1] == 0 || e[2] == 0 || e[3] == 0)
            break;
        const bool l = e[0] < 0, t = e[1] < 0, r = e[2] < 0, b = e[3] < 0;
        const bool lastI = i == nx - 2, lastJ = j == ny - 2;
        // One negative edge moves one zone across it, and two adjacent ones move diagonally. With
        // only the left edge negative, i = 3 becomes 2; in column 0 the walk ends, because no zone
        // lies further left.
        if (l && !t && !r && !b) {
            if (i == 0)
                break;
            --i;
        } else if (!l && !t && r && !b) {
            if (lastI)
                break;
            ++i;
        } else if (!l && t && !r && !b) {
            if (lastJ)
                break;
            ++j;
        } else if (!l && !t && !r && b) {
            if (j == 0)
                break;
            --j;
        } else if (l && t && !r && !b) {
            // At a border the diagonal move keeps the axis that can still change: in column 0 only
            // j rises. The walk stops once both axes are blocked, as it would otherwise test the
            // same zone until the steps ran out.
            if (i == 0 && lastJ)
                break;
            if (!lastJ)
                ++j;
            if (i > 0)
                --i;
        } else if (!l && t && r && !b) {
            if (lastI && lastJ)
                break;
            if (!lastJ)
                ++j;
            if (!lastI)
                ++i;
        } else if (!l && !t && r && b) {
            if (lastI && j == 0)
                break;
            if (j > 0)
                --j;
            if (!lastI)
                ++i;
        } else if (l && !t && !r && b) {
            if (i == 0 && j == 0)
                break;
            if (j > 0)
                --j;
            if (i > 0)
                --i;
        } else {
            // Opposite edges or three edges negative at once name no single neighbour, which can
            // happen in a zone with crossed or reversed corners.
            break;
        }
    }
    return true;
}

bool PixelToMachine(const CCameraCalidGrid& grid, CPoint3D& point, double x, double y) {
    // Cleared before the first test, so that a false return never leaves an earlier result in the
    // point.
    point.m_dX = point.m_dY = point.m_dZ = 0.0;
    int i = 0, j = 0;
    if (!FindZoneCell(grid, x, y, i, j))
        return false;
    const auto& matrix = grid.m_zones[i][j].m_perspective_mat;
    if (!matrix)
        return false;
    const auto& h = *matrix;
    // The matrix is stored row by row and w is the perspective divisor. The uncut x and y are
    // used, so fractions of a pixel count here. A point outside the grid is extrapolated with the
    // matrix of the zone where the walk ended.
    const double w = h[6] * x + h[7] * y + h[8];
    // The negated comparison also refuses a NaN, which a plain "less than" would let through.
    if (!(std::fabs(w) >= 1e-20))
        return false;
    const double X = (h[0] * x + h[1] * y + h[2]) / w;
    const double Y = (h[3] * x + h[4] * y + h[5]) / w;
    if (!std::isfinite(X) || !std::isfinite(Y))
        return false;
    point.m_dX = X;
    point.m_dY = Y;
    return true;
}

namespace {

// Three of the four corners on one line (or two corners in one place) leave the zone without a
// sound homography: the mapping would fold or collapse inside it.
bool Degenerate(const std::array<cv::Point2d, 4>& corners) {
    // The four runs of three neighbouring corners cover every triple that four corners have. The
    // cross product is measured against the product of the lengths, so the test depends on the
    // angle and not on the unit: with u and v both 100 long it must exceed 0.01.
    for (int n = 0; n < 4; ++n) {
        const cv::Point2d a = corners[n], b = corners[(n + 1) % 4], c = corners[(n + 2) % 4];
        const cv::Point2d u = b - a, v = c - a;
        const double cross = u.x * v.y - u.y * v.x;
        const double scale = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
        if (!std::isfinite(cross) || !(std::fabs(cross) > 1e-6 * scale) || scale == 0.0)
            return true;
    }
    return false;
}

// Whether the segments ab and cd cross (touching counts).
bool SegmentsCross(cv::Point2d a, cv::Point2d b, cv::Point2d c, cv::Point2d d) {
    const auto side = [](cv::Point2d p, cv::Point2d q, cv::Point2d r) {
        const double cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return cross > 0 ? 1 : cross < 0 ? -1 : 0;
    };
    // A product of 0 or less means that the two end points are not on the same side of the other
    // segment's line; both segments must meet this.
    return side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0;
}

// A quadrilateral whose opposite edges cross is a bow tie: its corners are not in turn order.
bool Simple(const std::array<cv::Point2d, 4>& q) {
    return !SegmentsCross(q[0], q[1], q[2], q[3]) && !SegmentsCross(q[1], q[2], q[3], q[0]);
}

// The mapping folds inside the zone when its Jacobian changes sign there. A homography's Jacobian
// determinant is det(H) / w^3 and w is linear in the picture point, so its sign is the same all
// over the zone exactly when w has one sign at the four corners and det(H) is not 0.
bool Folds(const std::array<double, 9>& h, const std::array<cv::Point2d, 4>& picture) {
    const double det = h[0] * (h[4] * h[8] - h[5] * h[7]) - h[1] * (h[3] * h[8] - h[5] * h[6]) +
                       h[2] * (h[3] * h[7] - h[4] * h[6]);
    if (!std::isfinite(det) || det == 0.0)
        return true;
    int sign = 0;
    // Either sign will do, since a matrix scaled by -1 maps the same way; only a mix is refused.
    // Corner values 1.0, 0.8, -0.1, 0.2 are a fold, found at the third corner. A w of 0 would
    // count as negative, but ZoneSound has already refused it.
    for (const cv::Point2d& p : picture) {
        const double w = h[6] * p.x + h[7] * p.y + h[8];
        const int s = w > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return true;
        sign = s;
    }
    return false;
}

// Dereferences the homography, so ZoneSound must have passed first. The machine corners must come
// in the same turn order as the picture corners: leftdown, leftup, rightup, rightdown.
bool ZoneFolds(const CCameraCalidPara& zone, const std::array<cv::Point2d, 4>& machine) {
    const std::array<cv::Point2d, 4> picture = {cv::Point2d(zone.m_pt_leftdown.x, zone.m_pt_leftdown.y),
                                                cv::Point2d(zone.m_pt_leftup.x, zone.m_pt_leftup.y),
                                                cv::Point2d(zone.m_pt_rightup.x, zone.m_pt_rightup.y),
                                                cv::Point2d(zone.m_pt_rightdown.x, zone.m_pt_rightdown.y)};
    return !Simple(picture) || !Simple(machine) || Folds(*zone.m_perspective_mat, picture);
}

bool ZoneSound(const CCameraCalidPara& zone, const std::array<cv::Point2d, 4>& machine) {
    if (!zone.m_perspective_mat)
        return false;
    const std::array<cv::Point2d, 4> picture = {cv::Point2d(zone.m_pt_leftdown.x, zone.m_pt_leftdown.y),
                                                cv::Point2d(zone.m_pt_leftup.x, zone.m_pt_leftup.y),
                                                cv::Point2d(zone.m_pt_rightup.x, zone.m_pt_rightup.y),
                                                cv::Point2d(zone.m_pt_rightdown.x, zone.m_pt_rightdown.y)};
    if (Degenerate(picture) || Degenerate(machine))
        return false;
    const auto& h = *zone.m_perspective_mat;
    for (double v : h)
        if (!std::isfinite(v))
            return false;
    // The same limit as in PixelToMachine, so an accepted zone has a usable divisor at its own
    // corners.
    for (const cv::Point2d& p : picture)
        if (!(std::fabs(h[6] * p.x + h[7] * p.y + h[8]) >= 1e-20))
            return false;
    return true;
}

}  // namespace

// The pointers in both lists must be non-null and come from new, because success deletes the
// objects. Any other pointer to them dangles afterwards.
ZoneCalibrationResult ComputeZoneCalibration(std::vector<CPoint3D*>& found, std::vector<CDot*>& input, int nx,
                                             int ny, CCameraCalidGrid& grid,
                                             std::array<double, 9>& perspective, std::string& message,
                                             std::string& detail) {
    detail.clear();
    if (found.size() != input.size()) {
        message = "failed,number is not matching";
        CString text;
        text.Format("find %d, input %d", static_cast<int>(found.size()), static_cast<int>(input.size()));
        detail = text.GetString();
        return ZoneCalibrationResult::CountMismatch;
    }
    for (const CPoint3D* p : found)
        if (!std::isfinite(p->m_dX) || !std::isfinite(p->m_dY)) {
            message = "failed";
            return ZoneCalibrationResult::ShapeMismatch;
        }
    for (const CDot* d : input)
        if (!std::isfinite(d->GetX()) || !std::isfinite(d->GetY())) {
            message = "failed";
            return ZoneCalibrationResult::ShapeMismatch;
        }

    // The computation runs on copies, so that a grid refused after the fit leaves the caller's
    // lists and the old zones as they were.
    std::vector<CPoint3D*> foundCopy;
    std::vector<CDot*> inputCopy;
    for (const CPoint3D* p : found)
        foundCopy.push_back(new CPoint3D(*p));
    for (const CDot* d : input)
        inputCopy.push_back(new CDot(*d));
    CCameraCalidGrid computed;
    std::array<double, 9> matrix = perspective;
    std::string text;
    const GridCalibrationResult result =
        RunGridCalibration(foundCopy, inputCopy, nx, ny, kTopCameraPictureHeight, computed, matrix, text);
    // On failure the copies were not taken over.
    for (CPoint3D* p : foundCopy)
        delete p;
    for (CDot* d : inputCopy)
        delete d;
    if (result == GridCalibrationResult::TooFewPoints || result == GridCalibrationResult::ShapeMismatch ||
        result == GridCalibrationResult::CountMismatch) {
        message = "failed";
        return result == GridCalibrationResult::TooFewPoints ? ZoneCalibrationResult::TooFewPoints
                                                             : ZoneCalibrationResult::ShapeMismatch;
    }
    for (int c = 0; c + 1 < nx; ++c)
        for (int r = 0; r + 1 < ny; ++r) {
            // Marks lie column by column, so the next row is 1 further on and the next column ny
            // further on. With ny = 4, c = 1, r = 2 the corners are a = 6, b = 7, d = 11, e = 10,
            // in the turn order that the zone checks expect.
            const int a = c * ny + r, b = a + 1, d = (c + 1) * ny + r + 1, e = (c + 1) * ny + r;
            const std::array<cv::Point2d, 4> machine = {cv::Point2d(input[a]->GetX(), input[a]->GetY()),
                                                        cv::Point2d(input[b]->GetX(), input[b]->GetY()),
                                                        cv::Point2d(input[d]->GetX(), input[d]->GetY()),
                                                        cv::Point2d(input[e]->GetX(), input[e]->GetY())};
            // This check comes before ZoneFolds, which needs the matrix to exist. The machine
            // corners come from the caller's list, as the copies are already freed.
            if (!ZoneSound(computed.m_zones[c][r], machine)) {
                message = "failed";
                return ZoneCalibrationResult::ShapeMismatch;
            }
            if (ZoneFolds(computed.m_zones[c][r], machine)) {
                message = "failed,";
                // Zone c = 0, r = 2 is reported as column 1, row 3.
                detail = ruviri::FormatLangText(kZoneFoldsText, c + 1, r + 1).GetString();
                return ZoneCalibrationResult::FoldedZone;
            }
        }

    // Every zone has passed, so nothing below can refuse the grid. The lists are emptied after the
    // deletes so that the caller is not left with dangling pointers.
    grid = std::move(computed);
    perspective = matrix;
    for (CPoint3D* p : found)
        delete p;
    for (CDot* d : input)
        delete d;
    found.clear();
    input.clear();
    message = "success!";
    return ZoneCalibrationResult::Success;
}

// Example: 1249 gives trunc(12.99) x 100 = 1200 and 1250 gives 1300, while 49 gives 0. The value
// must not be NaN, because the clamp would pass it on to the int conversion; AdjustPreviewRect
// tests for that first.
int RoundTableExtent(double value) {
    const double rounded = std::trunc((value + 50.0) / 100.0) * 100.0;
    return static_cast<int>(std::clamp(rounded, -1.0e9, 1.0e9));
}

cv::Rect AdjustPreviewRect(double tableX, double tableY, const cv::Size& picture) {
    if (!std::isfinite(tableX) || !std::isfinite(tableY))
        return {};
    const int X = RoundTableExtent(tableX), Y = RoundTableExtent(tableY);
    if (X <= 0 || Y <= 0)
        return {};
    // Picture rows count downwards and the table sits at the bottom: with 4000 rows and Y = 3000
    // it starts at row 1000. With Y = 5000 it would start at -1000, and the intersection cuts it
    // to rows 0 to 4000.
    const cv::Rect table(0, picture.height - Y, X, Y);
    return table & cv::Rect(0, 0, picture.width, picture.height);
}

cv::Mat AdjustPreviewImage(const cv::Mat& picture, const std::array<double, 9>& perspective, double tableX,
                           double tableY) {
    if (picture.empty())
        return {};
    // Found before the warp, so an empty area costs none. The warped picture keeps the same size,
    // so the area fits inside it, as the crop below requires.
    const cv::Rect area = AdjustPreviewRect(tableX, tableY, picture.size());
    if (area.empty())
        return {};
    cv::Mat matrix(3, 3, CV_64F);
    for (int n = 0; n < 9; ++n)
        matrix.at<double>(n / 3, n % 3) = perspective[n];
    cv::Mat warped;
    // Without WARP_INVERSE_MAP, OpenCV takes the matrix as source to destination and inverts it
    // itself.
    cv::warpPerspective(picture.clone(), warped, matrix, picture.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
    // A bare crop would share, and keep alive, the whole warped picture; the clone holds only the
    // table area.
    return warped(area).clone();
}
