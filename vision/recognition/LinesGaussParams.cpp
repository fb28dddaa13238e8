/*
 * Turns a line width and its contrast into a Gaussian sigma and two thresholds. The width is
 * checked before the contrasts, and the first bad value throws. The outputs are written only at
 * the very end, which is why a throw cannot leave them half updated.
 */
#include "vision/recognition/LinesGaussParams.h"

#include <cmath>

#include "platform/halcon/HException.h"

using ruviri::halcon::HException;
using ruviri::halcon::Hlong;
using ruviri::halcon::HTuple;

void ComputeLinesGaussParams(HTuple MaxLineWidth, HTuple Contrast, HTuple* Sigma, HTuple* Low, HTuple* High) {
    auto fail = [](const char* message) { throw HException(HTuple(message)); };
    if (MaxLineWidth.Length() != 1)
        fail("Wrong number of values of control parameter: 1");
    if (!MaxLineWidth[0].IsNumber())
        fail("Wrong type of control parameter: 1");
    double width = MaxLineWidth[0].D();
    // Written as "not above 0" so that a NaN width is refused too.
    if (!(width > 0))
        fail("Wrong value of control parameter: 1");
    const Hlong count = Contrast.Length();
    if (count != 1 && count != 2)
        fail("Wrong number of values of control parameter: 2");
    for (Hlong i = 0; i < count; ++i)
        if (!Contrast[i].IsNumber())
            fail("Wrong type of control parameter: 2");
    double high = Contrast[0].D();
    if (high < 0)
        fail("Wrong value of control parameter: 2");
    double low = count == 2 ? Contrast[1].D() : high / 3.0;
    if (low < 0)
        fail("Wrong value of control parameter: 2");
    if (low > high)
        fail("Wrong value of control parameter: 2");

    const double root3 = std::sqrt(3.0);
    // The contrasts must be scaled before width is overwritten: width 1 with high 30 gives about
    // 17.3, then continues as width 1.73.
    if (width < root3) {
        low = low * width / root3;
        high = high * width / root3;
        width = root3;
    }
    const double halfWidth = width / 2.0;
    const double sigma = halfWidth / root3;
    // This is the second derivative at the centre of a unit-contrast bar smoothed with sigma. It
    // is negative, hence the fabs below; width 6 gives about -0.103, so high 30 becomes about
    // 3.08.
    const double help = (-2.0 * halfWidth) / (std::sqrt(6.283185307178) * std::pow(sigma, 3.0)) *
                        std::exp(-0.5 * std::pow(halfWidth / sigma, 2.0));
    *Sigma = HTuple(sigma);
    *Low = HTuple(std::fabs(low * help));
    *High = HTuple(std::fabs(high * help));
}
