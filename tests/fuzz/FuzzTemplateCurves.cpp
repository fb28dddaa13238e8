// The template cutting-curve file (".abc").
#include <vector>

#include "geometry/polyline/Polyline.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(template_curves) {
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.abc", data, size);
    std::vector<CPolyline*> curves;
    CPolyline::LoadTemplateCuttingCurves(path.c_str(), curves);
    // The caller owns the loaded curves; without these deletes a leak check would report inputs
    // that yield any.
    for (CPolyline* curve : curves)
        delete curve;
}
