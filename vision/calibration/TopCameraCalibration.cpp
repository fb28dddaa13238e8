/*
 * Plans a test grid, turns the marks found in its picture into a calibration, and applies that
 * calibration to pictures. RunGridCalibration pairs found points with grid dots purely by position
 * in their lists, so both must end up column by column with increasing y; it yields one matrix per
 * zone and one homography for the whole picture. CorrectTopCameraImage takes that homography,
 * crops the result and stretches its corners. The remaining functions are independent helpers for
 * turning, testing and fitting frames and for naming files. No state is kept between calls.
 */
#include "vision/calibration/TopCameraCalibration.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/mfc/String.h"

bool PlanCalibrationGrid(double spacing, double sizeX, double offsetX, double sizeY, double offsetY,
                         CalibrationGridPlan& plan) {
    // Cleared first, so that a refusal never leaves an earlier plan in the caller's object.
    plan = CalibrationGridPlan{};
    // Written as a negated comparison so that a NaN spacing is refused too. The quotients are
    // tested because a tiny spacing or a bad size can make them infinite or NaN.
    if (!(spacing > 0.0) || !std::isfinite(sizeX / spacing) || !std::isfinite(sizeY / spacing))
        return false;
    // Beyond this many lines the grid is not a test pattern but a typing error.
    constexpr double kMaxLines = 10000.0;
    // A size that is no multiple of the spacing is cut down: 95 at spacing 10 gives trunc(9.5) + 1
    // = 10 columns, at 0 to 90 from the offset, while the crossing lines still run the full 95.
    // The counts stay doubles until the limits are checked, so the casts to int cannot overflow.
    const double columns = std::trunc(sizeX / spacing) + 1.0;
    const double rows = std::trunc(sizeY / spacing) + 1.0;
    if (columns <= 1.0 || rows <= 1.0 || columns > kMaxLines || rows > kMaxLines)
        return false;
    plan.columns = static_cast<int>(columns);
    plan.rows = static_cast<int>(rows);
    for (int i = 0; i < plan.columns; ++i) {
        const double x = offsetX + i * spacing;
        const cv::Point2d low(x, offsetY), high(x, offsetY + sizeY);
        // Every second line runs backwards, so each line starts on the side where the one before
        // it ended. The horizontal lines alternate in the same way.
        plan.vertical.push_back(i % 2 == 0 ? CalibrationGridLine{low, high} : CalibrationGridLine{high, low});
    }
    for (int j = 0; j < plan.rows; ++j) {
        const double y = offsetY + j * spacing;
        const cv::Point2d left(offsetX, y), right(offsetX + sizeX, y);
        plan.horizontal.push_back(j % 2 == 0 ? CalibrationGridLine{left, right}
                                             : CalibrationGridLine{right, left});
    }
    // Column outside, row inside: dot (l, m) gets index l * rows + m, the same numbering the zone
    // loop of RunGridCalibration uses.
    for (int l = 0; l < plan.columns; ++l)
        for (int m = 0; m < plan.rows; ++m)
            plan.dots.emplace_back(offsetX + l * spacing, offsetY + m * spacing);
    return true;
}

// A head that is too high is not lowered to the nearest allowed one: head 2 on machine type 1
// gives 0, not 1. Negative heads give 0 as well.
int AllowedCalibrationHead(int machineType, int head) {
    const int highest = machineType == 0 ? 0 : machineType == 1 ? 1 : 2;
    return head >= 0 && head <= highest ? head : 0;
}

namespace {

// Copies row by row, so element (r, c) lands at r * 3 + c. A matrix that is not 3 x 3 of doubles
// gives nine zeros, so callers test for an empty fit before converting.
std::array<double, 9> ToArray(const cv::Mat& matrix) {
    std::array<double, 9> values{};
    if (matrix.rows == 3 && matrix.cols == 3 && matrix.type() == CV_64F)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                values[r * 3 + c] = matrix.at<double>(r, c);
    return values;
}

// Method 0 is a least-squares fit over all pairs without outlier rejection, so one wrongly paired
// mark shifts the whole result. The threshold, iteration count and confidence only matter to the
// robust methods. The result is empty when no homography is found.
cv::Mat FitHomography(const std::vector<cv::Point2f>& from, const std::vector<cv::Point2f>& to) {
    return cv::findHomography(from, to, 0, 3.0, cv::noArray(), 2000, 0.995);
}

}  // namespace

// Works in stages: check the counts, take over the objects, order the points, fit each zone, fit
// the whole picture, then publish. The grid dots are never sorted here, so the caller must supply
// them column by column with increasing y.
GridCalibrationResult RunGridCalibration(std::vector<CPoint3D*>& found, std::vector<CDot*>& gridDots,
                                         int columns, int rows, double flip, CCameraCalidGrid& grid,
                                         std::array<double, 9>& homography, std::string& message) {
    const std::size_t foundCount = found.size(), gridCount = gridDots.size();
    if (foundCount != gridCount) {
        CString text;
        text.Format(
            "failed,number is not matching"
            "find %d, input %d",
            static_cast<int>(foundCount), static_cast<int>(gridCount));
        message = text.GetString();
        return GridCalibrationResult::CountMismatch;
    }
    // A homography has eight unknowns and each point pair gives two equations, so four pairs are
    // the minimum.
    if (foundCount <= 3) {
        message = "failed";
        return GridCalibrationResult::TooFewPoints;
    }
    // The zone loop indexes the points by column and row, so a grid whose shape is not the
    // number of points is refused before anything is taken over.
    if (columns < 2 || rows < 2 ||
        static_cast<long long>(columns) * rows != static_cast<long long>(foundCount)) {
        message = "failed";
        return GridCalibrationResult::ShapeMismatch;
    }

    // From here on this function owns the objects behind both lists, and they are deleted on
    // return. The callers' lists are emptied below so that they keep no pointers to deleted
    // objects.
    std::vector<std::unique_ptr<CPoint3D>> points;
    std::vector<std::unique_ptr<CDot>> dots;
    for (CPoint3D* point : found)
        points.emplace_back(point);
    for (CDot* dot : gridDots)
        dots.emplace_back(dot);
    found.clear();
    gridDots.clear();

    // Equal x keep their found order, so the order is the same whatever sort runs.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a->m_dX < b->m_dX; });
    // After the sort by x each run of `rows` points is taken as one column and ordered by y. This
    // holds only while every point of a column has a smaller x than all points of the next; a grid
    // tilted further would mix its columns.
    for (int c = 0; c < columns; ++c) {
        const auto first = points.begin() + static_cast<std::ptrdiff_t>(c) * rows;
        std::stable_sort(first, first + rows, [](const auto& a, const auto& b) { return a->m_dY < b->m_dY; });
    }

    std::vector<cv::Point2f> image, table;
    for (const auto& point : points)
        image.emplace_back(static_cast<float>(point->m_dX), static_cast<float>(point->m_dY));
    for (const auto& dot : dots)
        table.emplace_back(static_cast<float>(dot->GetX()), static_cast<float>(dot->GetY()));

    // Built in a local object, so the caller's grid changes only once the whole-picture fit has
    // succeeded too.
    CCameraCalidGrid result;
    result.m_dstart_x = image.front().x;
    result.m_dstart_y = image.front().y;
    // The first point is the lowest y of the first column and the last is the highest y of the
    // last column, so the size is measured between opposite corners.
    result.m_dsize_x = image.back().x - image.front().x;
    result.m_dsize_y = image.back().y - image.front().y;
    result.m_icount_x = columns;
    result.m_icount_y = rows;
    for (int i = 0; i + 1 < columns; ++i) {
        std::vector<CCameraCalidPara> row;
        for (int k = 0; k + 1 < rows; ++k) {
            // The corners go round the zone in the order of the four fields filled below. With
            // rows = 3, zone i = 1, k = 0 uses the points 3, 4, 7 and 6.
            const int corners[4] = {i * rows + k, i * rows + k + 1, (i + 1) * rows + k + 1,
                                    (i + 1) * rows + k};
            std::vector<cv::Point2f> from, to;
            for (int index : corners) {
                from.push_back(image[index]);
                to.push_back(table[index]);
            }
            CCameraCalidPara zone;
            zone.m_pt_leftdown = {from[0].x, from[0].y};
            zone.m_pt_leftup = {from[1].x, from[1].y};
            zone.m_pt_rightup = {from[2].x, from[2].y};
            zone.m_pt_rightdown = {from[3].x, from[3].y};
            // A zone whose fit fails simply stays without a matrix; the other zones and the
            // overall result go on.
            const cv::Mat matrix = FitHomography(from, to);
            if (!matrix.empty())
                zone.m_perspective_mat = ToArray(matrix);
            row.push_back(zone);
        }
        result.m_zones.push_back(std::move(row));
    }

    // Both sides are mirrored with the same constant before the fit, so the homography works in
    // flipped coordinates: with flip 1920, y = 100 becomes 1820. The zone matrices above use the
    // unflipped points, so the two kinds must not be mixed.
    std::vector<cv::Point2f> imageFlipped, tableFlipped;
    for (const cv::Point2f& p : image)
        imageFlipped.emplace_back(p.x, static_cast<float>(flip - p.y));
    for (const cv::Point2f& p : table)
        tableFlipped.emplace_back(p.x, static_cast<float>(flip - p.y));
    const cv::Mat whole = FitHomography(imageFlipped, tableFlipped);
    // Marks in a degenerate layout (all on one line) give no homography; the old one stays.
    if (whole.empty()) {
        message = "failed";
        return GridCalibrationResult::ShapeMismatch;
    }
    homography = ToArray(whole);
    grid.m_dstart_x = result.m_dstart_x;
    grid.m_dstart_y = result.m_dstart_y;
    grid.m_dsize_x = result.m_dsize_x;
    grid.m_dsize_y = result.m_dsize_y;
    grid.m_icount_x = result.m_icount_x;
    grid.m_icount_y = result.m_icount_y;
    grid.m_zones = std::move(result.m_zones);
    message = "success!";
    return GridCalibrationResult::Success;
}

// Positive offsets push a corner outwards and negative ones pull it in. For a width of 101, a
// right-top offset of x 5 and y 4 moves the corner (100, 0) to (105, -4).
std::array<cv::Point2f, 4> CornerStretchTargets(int width, int height, const TopCameraCornerOffsets& o) {
    const float right = static_cast<float>(width - 1), bottom = static_cast<float>(height - 1);
    return {cv::Point2f(static_cast<float>(0 - o.m_iLeftTop_x), static_cast<float>(0 - o.m_iLeftTop_y)),
            cv::Point2f(right + o.m_iRightTop_x, static_cast<float>(0 - o.m_iRightTop_y)),
            cv::Point2f(right + o.m_iRightBottom_x, bottom + o.m_iRightBottom_y),
            cv::Point2f(static_cast<float>(0 - o.m_iLeftBottom_x), bottom + o.m_iLeftBottom_y)};
}

// Source and target corners are paired by index, so this order must stay the same as in
// CornerStretchTargets.
cv::Mat CornerStretchMatrix(int width, int height, const TopCameraCornerOffsets& offsets) {
    const float right = static_cast<float>(width - 1), bottom = static_cast<float>(height - 1);
    const cv::Point2f source[4] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
    const std::array<cv::Point2f, 4> target = CornerStretchTargets(width, height, offsets);
    return cv::getPerspectiveTransform(source, target.data());
}

cv::Mat CorrectTopCameraImage(const cv::Mat& image, const std::array<double, 9>& homography, double cropWidth,
                              double cropHeight, const TopCameraCornerOffsets& offsets) {
    if (image.empty())
        return {};
    // Wraps the caller's array without copying it. The const_cast is needed only for the
    // constructor, as the matrix is just read, and it must not outlive the array.
    const cv::Mat matrix(3, 3, CV_64F, const_cast<double*>(homography.data()));
    cv::Mat warped;
    cv::warpPerspective(image, warped, matrix, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar::all(0));
    // A crop larger than the picture keeps what the picture has, rather than failing.
    const double w = std::isfinite(cropWidth) ? std::trunc(cropWidth) : 0.0;
    const double h = std::isfinite(cropHeight) ? std::trunc(cropHeight) : 0.0;
    // Sizes that are NaN or infinite have become 0 by now, so clamp and cast get usable numbers. A
    // crop of 3000.7 x 1500.2 on a 2592 x 1920 picture becomes 2592 x 1500.
    const int width = static_cast<int>(std::clamp(w, 0.0, static_cast<double>(warped.cols)));
    const int height = static_cast<int>(std::clamp(h, 0.0, static_cast<double>(warped.rows)));
    // With a side of one pixel two source corners would coincide and the stretch would have no
    // valid matrix.
    if (width < 2 || height < 2)
        return {};
    // Rows count from the top, so the bottom part starts at rows - height, in the example above at
    // row 420. The crop is a view into the warped picture, not a copy.
    const cv::Mat crop = warped(cv::Rect(0, warped.rows - height, width, height));
    cv::Mat stretched;
    cv::warpPerspective(crop, stretched, CornerStretchMatrix(width, height, offsets), crop.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    return stretched;
}

// A quarter turn is a transpose followed by a mirror: left-right gives clockwise, top-bottom
// counter-clockwise. An unturned frame is returned as the same Mat and shares its pixels with the
// input, so drawing into it changes the source.
cv::Mat RotateUsbFrame(const cv::Mat& frame, int rotationIndex) {
    if (frame.empty())
        return frame;
    cv::Mat turned;
    switch (rotationIndex) {
        case 1:
            cv::transpose(frame, turned);
            cv::flip(turned, turned, 1);
            return turned;
        case 2:
            cv::flip(frame, turned, -1);
            return turned;
        case 3:
            cv::transpose(frame, turned);
            cv::flip(turned, turned, 0);
            return turned;
        default:
            return frame;
    }
}

bool IsAllZeroFrame(const cv::Mat& frame) {
    if (frame.empty())
        return true;
    // countNonZero accepts one channel only, so the channels are laid side by side as columns
    // first. Folding that into a single row needs continuous memory, which a cut-out of a larger
    // picture lacks; such a frame is cloned to pack its rows.
    const cv::Mat flat = frame.reshape(1);
    return cv::countNonZero(flat.isContinuous() ? flat.reshape(1, 1) : flat.clone().reshape(1, 1)) == 0;
}

cv::Mat RotateImageByAngle(const cv::Mat& image, double angleDeg, bool clockwise) {
    if (image.empty() || !std::isfinite(angleDeg))
        return {};
    double r = std::fmod(std::fabs(angleDeg), 360.0);
    if (r > 180.0)
        r = 180.0 - std::fmod(r, 180.0);
    const double a = r * CV_PI / 180.0;
    const double w = image.cols, h = image.rows;
    // Sizes of angles past a quarter turn would come out negative; their magnitudes hold the picture.
    const int outW = static_cast<int>(std::fabs(h * std::sin(a)) + std::fabs(w * std::cos(a)) + 1);
    // The output is the bounding box of the turned picture plus one pixel against truncation: 400
    // x 300 turned by 90 degrees gives 301 x 401.
    const int outH = static_cast<int>(std::fabs(h * std::cos(a)) + std::fabs(w * std::sin(a)) + 1);
    // The square is as wide as the diagonal plus a margin, so no corner leaves it at any angle:
    // 400 x 300 gives 500 + 10 = 510.
    const int side = static_cast<int>(std::sqrt(w * w + h * h)) + 10;
    cv::Mat square = cv::Mat::zeros(side, side, image.type());
    image.copyTo(square(cv::Rect((side - image.cols) / 2, (side - image.rows) / 2, image.cols, image.rows)));
    // OpenCV takes positive angles as counter-clockwise.
    const double signedAngle = clockwise ? -r : r;
    cv::Mat rotation = cv::getRotationMatrix2D(cv::Point2f(side / 2.0f, side / 2.0f), signedAngle, 1.0);
    // Centre the output on the square's centre.
    rotation.at<double>(0, 2) += outW / 2.0 - side / 2.0;
    // The last matrix column is the translation, so this moves the square's centre onto the
    // output's: with the sizes above by 401 / 2 - 510 / 2 = -54.5 rows.
    rotation.at<double>(1, 2) += outH / 2.0 - side / 2.0;
    cv::Mat output;
    cv::warpAffine(square, output, rotation, cv::Size(outW, outH), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    return output;
}

cv::Mat FitFrameIntoSize(const cv::Mat& frame, int width, int height) {
    if (frame.empty() || width <= 0 || height <= 0)
        return {};
    // The smaller ratio wins, so both sides fit: 1600 x 1200 into 400 x 400 uses 0.25, giving 400
    // x 300 with bars of 50 rows above and below.
    const double scale =
        std::min(static_cast<double>(width) / frame.cols, static_cast<double>(height) / frame.rows);
    // A very flat or narrow frame could shrink to a side of 0, which resize refuses, so at least
    // one pixel is kept.
    const int w = std::max(1, static_cast<int>(frame.cols * scale)),
              h = std::max(1, static_cast<int>(frame.rows * scale));
    cv::Mat canvas = cv::Mat::zeros(height, width, frame.type());
    cv::Mat scaled;
    cv::resize(frame, scaled, cv::Size(w, h), 0, 0, cv::INTER_AREA);
    scaled.copyTo(canvas(cv::Rect((width - w) / 2, (height - h) / 2, w, h)));
    return canvas;
}

// Only the last three characters count and no dot is required: "a.JPG" stays, "a.jpeg" becomes
// "a.jpeg.jpg". A name shorter than three characters is compared whole and so gets the extension.
std::string WithJpgExtension(const std::string& name) {
    std::string tail = name.size() >= 3 ? name.substr(name.size() - 3) : name;
    // Going through unsigned char matters, since toupper is undefined for the negative values that
    // non-ASCII bytes can have as plain char.
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::toupper(c); });
    return tail == "JPG" ? name : name + ".jpg";
}
