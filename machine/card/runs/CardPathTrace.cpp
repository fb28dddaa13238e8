// The path trace: a curve's path drawn into a head's track in real time, at the speeds the
// machine would use, so that the view shows the tool moving along it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/CuttingPointStruct.h"
#include "machine/card/NewMotionCard.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr double kStepMs = 10.0;

// The path's points: the cutting points when there are any, else the vertices.
std::vector<CPoint3D> TracedPoints(const CCompoundCurve& curve) {
    std::vector<CPoint3D> points;
    if (curve.m_aCuttingPoints.GetSize() > 0) {
        for (INT_PTR i = 0; i < curve.m_aCuttingPoints.GetSize(); ++i) {
            const CDot* dot = curve.m_aCuttingPoints[i]->pDot;
            if (dot != nullptr)
                points.emplace_back(dot->m_dX, dot->m_dY, 0.0);
        }
        return points;
    }
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        const CDot* dot = curve.m_aVertices[i];
        points.emplace_back(dot->m_dX, dot->m_dY, 0.0);
    }
    return points;
}

}  // namespace

int CNewMotionCard::AnimatePathTrace(int head, CCompoundCurve* curve, CPoint3D& position) {
    if (head < 0 || head >= kCutterCount)
        return -1;
    std::size_t track = 0;
    {
        std::lock_guard<std::mutex> lock(m_hTrackMutex);
        m_vecHeadTracks[head].emplace_back();
        track = m_vecHeadTracks[head].size() - 1;
    }
    if (curve == nullptr)
        return -1;
    const std::vector<CPoint3D> points = TracedPoints(*curve);
    const MachineParameters& p = m_Para;
    const int tool = p.m_iCurrentTool[head];
    const double approachSpeed = tool >= 0 && tool < kToolCount ? p.m_dAxisAAirSpeed[tool] : 0.0;
    const double cuttingSpeed = p.m_dCuttingSpeedX[head];
    auto append = [&](const CPoint3D& dot) {
        std::lock_guard<std::mutex> lock(m_hTrackMutex);
        m_vecHeadTracks[head][track].push_back(dot);
    };

    for (std::size_t i = 0; i < points.size(); ++i) {
        if (m_bRunIdle)
            return -1;
        // The approach from the tool's position runs at the approach speed, the path itself at
        // the cutting speed (both m/min, so mm / (m/min) x 60 is ms).
        const double speed = i == 0 ? approachSpeed : cuttingSpeed;
        const CPoint3D start(position.m_dX, position.m_dY, 0.0);
        const CPoint3D& end = points[i];
        const double dx = end.m_dX - start.m_dX;
        const double dy = end.m_dY - start.m_dY;
        const double length = std::hypot(dx, dy);
        const double t = speed > 0.0 ? length / speed * 60.0 : 0.0;
        if (t > kStepMs) {
            const double step = speed * 1000.0 * (kStepMs / 1000.0) / 60.0;
            const int steps = static_cast<int>(t / kStepMs);
            for (int k = 1; k < steps; ++k) {
                if (m_bRunIdle)
                    return -1;
                append(
                    CPoint3D(start.m_dX + k * step * dx / length, start.m_dY + k * step * dy / length, 0.0));
                Sleep(static_cast<std::uint32_t>(kStepMs));
            }
        }
        append(CPoint3D(end.m_dX, end.m_dY, 0.0));
        position = CPoint3D(end.m_dX, end.m_dY, position.m_dZ);
        const auto rest =
            static_cast<std::uint32_t>(static_cast<std::int64_t>(t) % static_cast<std::int64_t>(kStepMs));
        if (rest > 0)
            Sleep(rest);
    }
    return -1;
}
