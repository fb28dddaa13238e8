#pragma once
// Draws the scene as one camera sees it.
//
// Every outline is mapped vertex by vertex through the camera's map (circles become polygons
// whose chord error stays below 0.02 px, with the radius chosen so that the polygon keeps the
// circle's area), its vertices are rounded to 1/256 px, and each pixel gets the exact fraction
// of its square that the item covers (a signed-area accumulation along each row, so edges carry
// no size bias and a shape's grey-value centroid is its true centroid). Regions of one item add
// up, so the modules of a QR code or the quads of a line join without seams.
#include <cstdint>
#include <opencv2/core.hpp>

#include "platform/camsim/CameraModel.h"
#include "platform/camsim/Scene.h"

namespace ruviri::camsim {

// Reflectance picture (CV_32FC3, blue-green-red, 0..255) of the scene through the map.
cv::Mat RenderReflectance(const Scene& scene, const PixelMap& map);

// The fraction of each pixel covered by closed contours given in pixel coordinates
// (CV_32F, 0..1, of `size`). Exposed for tests.
cv::Mat Coverage(const std::vector<std::vector<cv::Point2d>>& contours, cv::Size size);

struct Exposure {
    double exposureUs = 3000;
    double gainDb = 10;
    double blurSigmaPx = 0;   // defocus, Gaussian
    double noiseSigma = 0.5;  // grey levels at the reference gain; grows with the gain
    std::uint64_t seed = 1;
};

// Grey values scale with exposure x 10^(gain / 20) against 3000 us at 10 dB (the reference
// renders the reflectance as it is); after blur, scaling and seeded noise they saturate at 0
// and 255. Works in place on a CV_32FC3 picture.
void ApplyExposure(cv::Mat& picture, const Exposure& exposure);
double ExposureFactor(double exposureUs, double gainDb);

}  // namespace ruviri::camsim
