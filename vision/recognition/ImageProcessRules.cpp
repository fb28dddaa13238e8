/*
 * Stateless helpers that turn dialog values into usable kernel sizes, scales and file paths.
 */
#include "vision/recognition/ImageProcessRules.h"

#include <algorithm>

int PreviewBlurSize(int blur) {
    int k = blur;
    if (k % 2 == 0) {
        k += 1;
    }
    return k < 0 ? 1 : k;
}

int PictureDpi(int resolution) {
    return resolution > 0 ? resolution : 300;
}

double ContourOutputScale(int resolution, int clarityMax) {
    // At 300 dpi, clarityMax 50 gives 25.4 / 300 / 0.5 = 0.169 mm.
    const double held = clarityMax > 0 ? clarityMax / 100.0 : 1.0;
    return 25.4 / PictureDpi(resolution) / held;
}

int SnapClarity(int clarity, int clarityMax) {
    // The lower bound is applied last, so a maximum of 0 still gives 1.
    return std::max(1, std::min(clarity, clarityMax));
}

std::string ExportImagePath(const std::string& chosen) {
    const std::size_t slash = chosen.find_last_of("/\\");
    const std::size_t dot = chosen.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/pic" becomes "a.b/pic.jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return chosen + ".jpg";
    }
    return chosen;
}

std::string ExportDxfPath(const std::string& imagePath) {
    const std::string stem =
        imagePath.size() >= 4 ? imagePath.substr(0, imagePath.size() - 4) : std::string();
    return stem + ".dxf";
}
