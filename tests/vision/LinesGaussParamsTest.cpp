// The thresholds of the line extractor from a line width and a contrast, and the refusal of bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/halcon/HException.h"
#include "vision/recognition/LinesGaussParams.h"

using ruviri::halcon::HException;
using ruviri::halcon::HTuple;

namespace {

// The factor that turns a contrast into a second-derivative threshold for a line of the given width.
double HelpOf(double width) {
    // Since half / sigma is sqrt(3) for any width, the exponential is constant at exp(-1.5) and
    // the factor falls with the square of the width. For width 6, sigma is about 1.732 and the
    // factor about 0.1028, so a contrast of 30 gives a threshold of about 3.08.
    const double half = width / 2, sigma = half / std::sqrt(3.0);
    return std::fabs(-2 * half / (std::sqrt(6.283185307178) * std::pow(sigma, 3)) *
                     std::exp(-0.5 * std::pow(half / sigma, 2)));
}

struct GoodCase {
    const char* name;
    HTuple width;
    // One value is the high contrast, and the low one is then a third of it: 30 stands for (30,
    // 10). Two values are given as high, then low.
    HTuple contrast;
    double sigma;
    double low;
    double high;
};

TEST(LinesGaussParamsTest, ThresholdsFollowWidthAndContrast) {
    const double root3 = std::sqrt(3.0);
    const GoodCase cases[] = {
        // Narrower than sqrt(3): the width becomes sqrt(3) and both contrasts shrink by 1 / sqrt(3).
        {"width 1, contrast 30", HTuple(1), HTuple(30), 0.5, 10 / root3 * HelpOf(root3), 30 / root3 * HelpOf(root3)},
        {"width 6, contrast (30, 10)", HTuple(6), HTuple{30, 10}, root3, 10 * HelpOf(6), 30 * HelpOf(6)},
        {"width 6.0, contrast 30.0", HTuple(6.0), HTuple(30.0), root3, 10 * HelpOf(6), 30 * HelpOf(6)},
        {"contrast 0", HTuple(4), HTuple(0), 2 / root3, 0, 0},
        {"equal contrasts", HTuple(3), HTuple{20, 20}, 1.5 / root3, 20 * HelpOf(3), 20 * HelpOf(3)},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        HTuple sigma, low, high;
        ComputeLinesGaussParams(c.width, c.contrast, &sigma, &low, &high);
        ASSERT_EQ(sigma.Length(), 1);
        ASSERT_EQ(low.Length(), 1);
        ASSERT_EQ(high.Length(), 1);
        EXPECT_NEAR(sigma.D(), c.sigma, 1e-12);
        EXPECT_NEAR(low.D(), c.low, 1e-9);
        EXPECT_NEAR(high.D(), c.high, 1e-9);
        EXPECT_GE(low.D(), 0);
        // With a contrast of 0 both thresholds are 0 and their ratio would be 0 / 0. Otherwise the
        // ratio is that of the contrasts, 3 for (30, 10), because the same factor scales both.
        if (c.low > 0) {
            EXPECT_NEAR(high.D() / low.D(), c.high / c.low, 1e-9);
        }
    }
}

struct BadCase {
    const char* name;
    HTuple width;
    HTuple contrast;
    // The number at the end names the argument at fault: 1 for the width, 2 for the contrast.
    const char* message;
};

TEST(LinesGaussParamsTest, BadInputThrowsItsMessageAndLeavesTheOutputs) {
    // The messages tell three faults apart: number of values, type and value. Equal contrasts are
    // accepted elsewhere, so a low contrast is refused only when it lies above the high one or
    // below 0.
    const BadCase cases[] = {
        {"empty width", HTuple(), HTuple(30), "Wrong number of values of control parameter: 1"},
        {"two widths", HTuple{2, 3}, HTuple(30), "Wrong number of values of control parameter: 1"},
        {"text width", HTuple("wide"), HTuple(30), "Wrong type of control parameter: 1"},
        {"zero width", HTuple(0), HTuple(30), "Wrong value of control parameter: 1"},
        {"negative width", HTuple(-2.5), HTuple(30), "Wrong value of control parameter: 1"},
        {"NaN width", HTuple(std::nan("")), HTuple(30), "Wrong value of control parameter: 1"},
        {"three contrasts", HTuple(5), HTuple{30, 20, 10}, "Wrong number of values of control parameter: 2"},
        {"no contrast", HTuple(5), HTuple(), "Wrong number of values of control parameter: 2"},
        {"text contrast", HTuple(5), HTuple{30, "low"}, "Wrong type of control parameter: 2"},
        {"negative high", HTuple(5), HTuple(-1), "Wrong value of control parameter: 2"},
        {"negative low", HTuple(5), HTuple{30, -1}, "Wrong value of control parameter: 2"},
        {"low above high", HTuple(5), HTuple{10, 30}, "Wrong value of control parameter: 2"},
        // The width is checked before the contrast.
        {"both wrong", HTuple(), HTuple{1, 2, 3}, "Wrong number of values of control parameter: 1"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Three different starting values, so that a result written before the exception, or into
        // the wrong output, is noticed below.
        HTuple sigma(7.0), low(8.0), high(9.0);
        try {
            ComputeLinesGaussParams(c.width, c.contrast, &sigma, &low, &high);
            // Reached when the call returns normally. Without it, input that is wrongly accepted
            // could pass if the outputs happened to stay unchanged.
            ADD_FAILURE() << "no exception";
        } catch (const HException& error) {
            EXPECT_EQ(error.ErrorMessage(), c.message);
            EXPECT_EQ(error.ProcName(), "");
        }
        EXPECT_EQ(sigma, HTuple(7.0));
        EXPECT_EQ(low, HTuple(8.0));
        EXPECT_EQ(high, HTuple(9.0));
    }
}

}  // namespace
