// Speed factors of the cutting points: the cut slows down where the path bends on a small radius.
// The radius is that of the circle through three consecutive points; three configurable radius
// bands with their own speeds, a reference radius below which the minimal speed applies and a
// radius from which on no slow-down applies map it to a factor of the head's cutting speed.
#include <algorithm>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/settings/ArcSlowdown.h"

namespace {

// Defaults that replace limits outside their ranges.
constexpr double kMaxLenLimit = 1e9;
constexpr double kDefaultMaxLen = 500.0;
constexpr double kRefRLimit = 1000.0;
constexpr double kDefaultRefR = 5.0;
constexpr double kDefaultMinRatio = 0.1;
// Consecutive points closer than this are one point to the circle through three of them.
constexpr double kSamePoint = 1e-5;
// A point this close before a slowed stretch slows down with it.
constexpr double kLeadIn = 1.0;

// Lowered to hi when above it, then raised to lo when below it.
double Limited(double value, double lo, double hi) {
    if (value > hi) {
        value = hi;
    }
    if (value < lo) {
        value = lo;
    }
    return value;
}

// A band value divided by the head speed, as a factor: 1 when it is above 1 or not above 0 (a
// speed of 0 gives no usable ratio either).
double BandFactor(double value, double speed) {
    const double q = value / speed;
    return q > 1.0 || !(q > 0.0) ? 1.0 : q;
}

}  // namespace

double CCompoundCurve::GetArcSpeedFactor(CuttingPointStruct* record, double radius, double maxLen,
                                         double refR, double minRatio, double speed, double arcK) {
    const double limitLen = maxLen > 0.0 && maxLen <= kMaxLenLimit ? maxLen : kDefaultMaxLen;
    const double limitRef = refR > 0.0 && refR <= kRefRLimit ? refR : kDefaultRefR;
    // A minimal factor of 0 would stop the cut below the reference radius: it is out of range like
    // a negative one (and like the undefined ratio of a head speed of 0).
    const double g = minRatio > 0.0 && minRatio <= 1.0 ? minRatio : kDefaultMinRatio;
    const double k = arcK > 0.0 && arcK <= 1.0 ? arcK : 1.0;
    record->dSpeedFactor = 1.0;

    double factor = 1.0;
    if (radius == 0.0 || radius >= limitLen) {
        factor = 1.0;
    } else if (radius < limitRef) {
        factor = g * k;
    } else {
        const ArcSlowdownBands bands = ReadArcSlowdownBands();
        const double r1 = bands.m_dR14Acc;
        const double r2 = bands.m_dR24Acc;
        const double r3 = bands.m_dR34Acc;
        const double q1 = BandFactor(bands.m_dA114Acc, speed) * k;
        const double q2 = BandFactor(bands.m_dA124Acc, speed) * k;
        const double q3 = BandFactor(bands.m_dA134Acc, speed) * k;
        const double gk = g * k;
        if (radius >= r1 && r1 > 0.0 && maxLen > r1) {
            factor = Limited(q1 + (1.0 - q1) * (radius - r1) / (maxLen - r1), q1, 1.0);
        } else if (radius >= r2 && r2 > 0.0 && r1 > r2) {
            factor = Limited(q2 + (q1 - q2) * (radius - r2) / (r1 - r2), q2, q1);
        } else if (radius > r3 && r3 > 0.0 && r2 > r3) {
            factor = Limited(q3 + (q2 - q3) * (radius - r3) / (r2 - r3), q3, q2);
        } else if (radius > limitRef && r3 > limitRef) {
            factor = Limited(gk + (q3 - gk) * (radius - limitRef) / (r3 - limitRef), gk, q3);
        } else {
            factor = Limited(gk + (1.0 - gk) * (radius - refR) / (limitLen - refR), gk, 1.0);
        }
    }
    // A radius that is not a number compares false everywhere above; it must not slow to 0 or
    // leave the range either.
    if (!(factor > 0.0 && factor <= 1.0)) {
        factor = 1.0;
    }
    record->dSpeedFactor = factor;
    return factor;
}

void CCompoundCurve::SetCuttingPointSpeedFactors(double maxLen, double refR, double minRatio, double speed,
                                                 double arcK) {
    CCuttingPointArray& points = m_aCuttingPoints;
    const int n = static_cast<int>(points.GetSize());
    for (int i = 0; i < n; ++i) {
        points[i]->dSpeedFactor = 1.0;
    }
    const auto dotOf = [&points](int i) -> const CDot* {
        static const CDot origin;
        return points[i]->pDot != nullptr ? points[i]->pDot : &origin;
    };
    for (int i = 1; i < n - 1; ++i) {
        CuttingPointStruct* a = points[i - 1];
        const CDot* pa = dotOf(i - 1);
        const CDot* pb = dotOf(i);
        const CDot* pc = dotOf(i + 1);
        const int first = i;
        while (pa->DistanceTo(pb) < kSamePoint || pb->DistanceTo(pc) < kSamePoint) {
            ++i;
            if (i + 1 >= n) {
                break;
            }
            pb = dotOf(i);
            pc = dotOf(i + 1);
        }
        double radius = 0.0;
        if (pa->CircumRadius(pb, pc, radius)) {
            double f = 1.0;
            for (int j = first; j <= i + 1 && j < n; ++j) {
                f = GetArcSpeedFactor(points[j], radius, maxLen, refR, minRatio, speed, arcK);
            }
            if (f < 1.0 && a->dSpeedFactor == 1.0 && pa->DistanceTo(pb) < kLeadIn) {
                a->dSpeedFactor = f;
            }
        }
    }
}
