#include "vision/camera/FramePipeline.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

cv::Mat RotateImage(const cv::Mat& src, double angle, bool clockwise) {
    if (src.empty())
        return {};
    const int w = src.cols, h = src.rows;
    double a = std::fmod(std::fabs(angle), 360.0);
    if (a > 180)
        a = 180 - std::fmod(a, 180.0);
    const double rad = a * CV_PI / 180.0;
    const double sinA = std::fabs(std::sin(rad)), cosA = std::fabs(std::cos(rad));
    const int W = static_cast<int>(h * sinA + w * cosA + 1);
    const int H = static_cast<int>(h * cosA + w * sinA + 1);

    // A square work image big enough for every turn, the source in its middle.
    const int m = static_cast<int>(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h)) + 10;
    cv::Mat work = cv::Mat::zeros(m, m, src.type());
    src.copyTo(work(cv::Rect((m + 1) / 2 - w / 2, (m + 1) / 2 - h / 2, w, h)));

    // Destination pixel at offset (dx, dy) from the destination centre takes the work image at
    // (m/2 + cos t dx + sin t dy, m/2 - sin t dx + cos t dy): the quadrangle sampling of the old
    // interface, here as an inverse affine map (single precision, as that matrix was).
    const double t = (clockwise ? 1.0 : -1.0) * rad;
    const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
    const double half = m * 0.5;
    const double cx = (W - 1) * 0.5, cy = (H - 1) * 0.5;
    cv::Matx23d map(c, s, half - c * cx - s * cy, -s, c, half + s * cx - c * cy);
    cv::Mat dst(H, W, src.type(), cv::Scalar::all(0));
    cv::warpAffine(work, dst, map, dst.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return dst;
}

bool ImageHasContent(const cv::Mat& image) {
    if (image.empty())
        return false;
    for (int row = 0; row < image.rows; ++row) {
        const unsigned char* p = image.ptr<unsigned char>(row);
        const std::size_t bytes = static_cast<std::size_t>(image.cols) * image.elemSize();
        for (std::size_t k = 0; k < bytes; ++k)
            if (p[k] != 0)
                return true;
    }
    return false;
}

cv::Mat TurnForDisplay(const cv::Mat& image, int rotationIndex) {
    if (image.empty())
        return {};
    const int w = image.cols, h = image.rows;
    const double degrees = rotationIndex * 90.0;
    const double rad = degrees * CV_PI / 180.0;
    const double sinA = std::fabs(std::sin(rad)), cosA = std::fabs(std::cos(rad));
    const int W = static_cast<int>(h * sinA + w * cosA);
    const int H = static_cast<int>(h * cosA + w * sinA);
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(w / 2.0f, h / 2.0f), degrees, 1.0);
    turn.at<double>(0, 2) += (W - w) / 2.0;
    turn.at<double>(1, 2) += (H - h) / 2.0;
    cv::Mat out;
    cv::warpAffine(image, out, turn, cv::Size(W, H), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar::all(0));
    return out;
}

cv::Rect FitIntoControl(int w, int h, int controlWidth, int controlHeight) {
    if (w <= 0 || h <= 0 || controlWidth <= 0 || controlHeight <= 0)
        return {};
    const long long wc = controlWidth, hc = controlHeight;
    if (static_cast<long long>(h) * wc < hc * w) {  // relatively wider: full width
        const int y0 = static_cast<int>((hc - wc * h / w) / 2);
        return cv::Rect(0, y0, controlWidth, controlHeight - 2 * y0);
    }
    const int x0 = static_cast<int>((wc - hc * w / h) / 2);
    return cv::Rect(x0, 0, controlWidth - 2 * x0, controlHeight);
}
