/*
 * Evaluates a cubic segment, turns it into a row of points and tests a position against that row.
 * SamplePoints refills the stored samples through PointAt at evenly spaced parameters. HitSample
 * reads only those samples, so it finds nothing before the first sampling and sees the old curve
 * after Offset until SamplePoints runs again.
 */
#include "geometry/entities/Bezier.h"

#include <cmath>

CPoint3D CBezier::PointAt(float t) {
    const CPoint3D& p0 = m_ptAnchor[0];
    const CPoint3D& p1 = m_ptHandle[0];
    const CPoint3D& p2 = m_ptHandle[1];
    const CPoint3D& p3 = m_ptAnchor[1];
    // Polynomial form; the differences in double precision, each coefficient held in single.
    const float cx = static_cast<float>(3.0 * (p1.m_dX - p0.m_dX));
    const float bx = static_cast<float>(3.0 * (p2.m_dX - p1.m_dX) - cx);
    const float ax = static_cast<float>(p3.m_dX - p0.m_dX - cx - bx);
    const float cy = static_cast<float>(3.0 * (p1.m_dY - p0.m_dY));
    const float by = static_cast<float>(3.0 * (p2.m_dY - p1.m_dY) - cy);
    const float ay = static_cast<float>(p3.m_dY - p0.m_dY - cy - by);
    const float t2 = t * t;
    const float t3 = t2 * t;
    // Only the offset from the start anchor is computed in single precision; the anchor is added
    // in double below.
    const float x = ax * t3 + bx * t2 + cx * t;
    const float y = ay * t3 + by * t2 + cy * t;
    m_ptCur.m_dX = static_cast<double>(x) + p0.m_dX;
    m_ptCur.m_dY = static_cast<double>(y) + p0.m_dY;
    return m_ptCur;
}

std::vector<CPoint3D>& CBezier::SamplePoints(std::vector<CPoint3D>& out, float step, int count) {
    m_vecSamples.clear();
    int n = count;
    if (n == 0) {
        // The chord between the anchors decides, not the length of the curve.
        const double chord = m_ptAnchor[0].DistanceTo(m_ptAnchor[1]);
        // A chord of 10 and a step of 3 give 3 samples, at t = 0, 0.5 and 1.
        n = step > 0.0f ? static_cast<int>(chord / step) : 2;
    }
    // Keeps the divisor n - 1 at 1 or more, also for a negative count.
    if (n < 2) {
        n = 2;
    }
    const float dt = 1.0f / static_cast<float>(n - 1);
    m_vecSamples.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        m_vecSamples.push_back(PointAt(static_cast<float>(i) * dt));
    }
    out = m_vecSamples;
    return out;
}

void CBezier::Offset(double dx, double dy) {
    for (CPoint3D* point : {&m_ptAnchor[0], &m_ptAnchor[1], &m_ptHandle[0], &m_ptHandle[1]}) {
        point->m_dX += dx;
        point->m_dY += dy;
    }
}

bool CBezier::HitSample(double x, double y, double tolerance, float* fraction) const {
    const size_t n = m_vecSamples.size();
    for (size_t i = 0; i < n; ++i) {
        const CPoint3D& sample = m_vecSamples[i];
        if (tolerance > std::hypot(x - sample.m_dX, y - sample.m_dY)) {
            if (fraction != nullptr) {
                *fraction = static_cast<float>(i) / static_cast<float>(n);
            }
            return true;
        }
    }
    return false;
}
