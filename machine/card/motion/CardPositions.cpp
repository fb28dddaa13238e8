// Position read-back: the published machine position, the cut state of the run curves, the
// suction zones that follow the cut area, and the real-time traces.
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/win/TimeSource.h"

// Reads axis positions from the card and publishes them as the machine position, then derives from
// the same pass how far the cutting has come. Move and jog loops call UpdatePositions over and
// over, so each call does a small step and returns. The segment number reported by the card
// selects the run curve whose mark changes, and only changed curves can move the suction zones.
// Depending on the display settings, throttled samples are added to the trace vectors. Position,
// run list and traces each have their own mutex, held for short stretches.
std::vector<TraceEntry> g_vecEncoderTrace;
std::vector<TraceEntry> g_vecProfileTrace;
// Encoder counts at the axis zero, indexed by axis number less one. They are subtracted before
// counts are turned into mm.
double g_dHomeEncPos[kAxisCount]{};

namespace {

constexpr int kStateBeingCut = 1;
constexpr int kStateNext = 2;
constexpr int kStateCut = 3;
constexpr std::uint32_t kTraceIntervalMs = 50;
constexpr std::uint32_t kVelocityIntervalMs = 5;
constexpr double kZoneTolerance = 0.001;

// The throttles of the traces, shared by every caller. A tick count below the last sample (the
// 32-bit count wrapped) takes a sample at once.
struct Throttle {
    bool valid = false;
    std::uint32_t last = 0;
    bool Due(std::uint32_t now, std::uint32_t interval) {
        // With a last sample at 1000 and an interval of 50, a call at 1049 is refused and one at
        // 1050 passes and becomes the new reference.
        if (valid && now >= last && now - last < interval)
            return false;
        valid = true;
        last = now;
        return true;
    }
};
Throttle g_traceThrottle;
Throttle g_velocityThrottle;

// Records only real changes of the mark, so a pass in which nothing changed leaves the list empty
// and the zones untouched.
void SetState(CCompoundCurve* curve, int state, std::vector<CCompoundCurve*>& changed) {
    if (curve == nullptr || curve->m_iRunMark == state)
        return;
    curve->m_iRunMark = state;
    changed.push_back(curve);
}

}  // namespace

CPoint3D CNewMotionCard::ReadMachinePosition() {
    // The copy is made while the lock is held, so X, Y and Z belong together. The mutex is not
    // recursive: calling this with it already held would block forever.
    std::lock_guard<std::mutex> lock(m_hPositionMutex);
    return g_ptMachinePos;
}

void CNewMotionCard::UpdatePositions() {
    const MachineParameters& p = m_Para;
    auto axisMm = [this](int axis) {
        double pulses = 0.0;
        CardGetPrfPos(static_cast<short>(GetAxisCardNo(axis)), m_nAxisProfile[axis], &pulses, 1);
        const double k = m_dAxisPulsePerMm[axis - 1];
        return k != 0.0 ? pulses / k * AxisSign(axis) : 0.0;
    };

    // 1. The position, read first and published at once: the cutting thread and a worker beside
    // it (the paper stack's follower) both publish it.
    CPoint3D position = ReadMachinePosition();
    if (p.m_iMachineType == 3) {
        position.m_dX = MmToUnit(axisMm(1));
        position.m_dY = MmToUnit(axisMm(2));
    } else {
        position.m_dX = axisMm(1);
        position.m_dY = axisMm(2);
        const int head = GetCurrentHead();
        int lift = 0;
        if (p.m_bIsGearMachine)
            lift = head <= 2 && head >= 0 ? 3 : 0;
        else if (head == 0)
            lift = 3;
        else if (head == 1)
            lift = p.m_iMachineType == 4 ? 3 : 5;
        else if (head == 2)
            lift = p.m_iMachineType == 4 ? 3 : 7;
        // A head without a usable lift axis reports a height of 0.
        position.m_dZ = lift > 0 && m_nAxisProfile[lift] > 0 ? axisMm(lift) : 0.0;
    }
    {
        // The card was read outside the lock, which covers just the assignment, so readers never
        // wait for card calls.
        std::lock_guard<std::mutex> lock(m_hPositionMutex);
        g_ptMachinePos = position;
    }

    // 2. Progress of the run curves.
    std::vector<CCompoundCurve*> changed;
    if (m_bCrdStarted[0]) {
        std::lock_guard<std::mutex> lock(m_hRunListMutex);
        const int count = static_cast<int>(m_RunCurves.size());
        if (count > 0) {
            long segment = 0;
            CardGetUserSegNum(1, 1, &segment, 0);
            const int s = static_cast<int>(segment);
            // Segment numbers count from 1, curve indexes from 0. If the index is 2 and segment 4
            // is reported, curve 2 becomes cut, the index becomes 3 and curve 4 becomes next.
            // Curve 3 is marked as being cut on the following call, when the number matches.
            if (s != m_iCurrentCurveIndex + 1) {
                if (m_iCurrentCurveIndex >= 0 && m_iCurrentCurveIndex < count)
                    SetState(m_RunCurves[m_iCurrentCurveIndex], kStateCut, changed);
                m_iCurrentCurveIndex = s - 1;
                // Number 0 is no curve (a new system before its first segment, the park move): the
                // first curve, cut long ago, is not the next one.
                if (s > 0 && m_iCurrentCurveIndex + 1 < count)
                    SetState(m_RunCurves[m_iCurrentCurveIndex + 1], kStateNext, changed);
            } else if (m_iCurrentCurveIndex >= 0 && m_iCurrentCurveIndex < count) {
                SetState(m_RunCurves[m_iCurrentCurveIndex], kStateBeingCut, changed);
                if (m_iCurrentCurveIndex + 1 < count)
                    SetState(m_RunCurves[m_iCurrentCurveIndex + 1], kStateNext, changed);
            }
        }
    }

    // 3. The suction zones follow the area of the changed curves.
    if (!changed.empty() && !p.m_bK52080) {
        CBox3D box;
        // The first rectangle replaces the box outright, so its initial contents never widen the
        // area.
        bool first = true;
        for (CCompoundCurve* curve : changed) {
            const CBox3D r = curve->GetBoundingRect(false);
            if (first) {
                box = r;
                first = false;
                continue;
            }
            box.m_dMinX = std::min(box.m_dMinX, r.m_dMinX);
            box.m_dMaxX = std::max(box.m_dMaxX, r.m_dMaxX);
            box.m_dMinY = std::min(box.m_dMinY, r.m_dMinY);
            box.m_dMaxY = std::max(box.m_dMaxY, r.m_dMaxY);
        }
        const CBox3D& old = m_boxActiveZone;
        // A shift below the tolerance on all four sides does not count, which spares the zones
        // needless switching.
        if (std::abs(box.m_dMinX - old.m_dMinX) >= kZoneTolerance ||
            std::abs(box.m_dMaxX - old.m_dMaxX) >= kZoneTolerance ||
            std::abs(box.m_dMinY - old.m_dMinY) >= kZoneTolerance ||
            std::abs(box.m_dMaxY - old.m_dMaxY) >= kZoneTolerance) {
            m_boxActiveZone = box;
            SwitchZonesForArea(1, box);
        }
    }

    // 4. The real-time trace of encoder and profile positions.
    if (p.m_bDisplayMachinedPts) {
        if (g_traceThrottle.Due(GetTickCount(), kTraceIntervalMs)) {
            double encoder[4]{};
            double profile[4]{};
            CardGetEncPos(1, 1, encoder, 4);
            CardGetPrfPos(1, 1, profile, 4);
            auto encoderMm = [&](int axis) {
                const double k = p.m_dPulseEncodeStep[axis - 1];
                // Encoder counts have their own scale and zero: 12500 counts with a home of 2500
                // and 100 counts per mm give 100 mm.
                return k != 0.0 ? (encoder[axis - 1] - g_dHomeEncPos[axis - 1]) / k : 0.0;
            };
            auto profileMm = [&](int axis) {
                const double k = m_dAxisPulsePerMm[axis - 1];
                return k != 0.0 ? profile[axis - 1] / k : 0.0;
            };
            const int head = GetCurrentHead();
            CPoint3D encoderDot(encoderMm(1), encoderMm(2), encoderMm(4));
            ApplyHeadOffset(head, encoderDot, 0);
            TraceEntry encoderEntry;
            encoderEntry.dot = encoderDot;
            // The commanded positions go beside the measured point without the head offset, which
            // is applied to the dots alone.
            encoderEntry.values[0] = profileMm(1);
            encoderEntry.values[1] = profileMm(2);
            encoderEntry.values[2] = profileMm(4);
            CPoint3D profileDot(profileMm(1), profileMm(2), encoderDot.m_dZ);
            ApplyHeadOffset(head, profileDot, 0);
            TraceEntry profileEntry;
            profileEntry.dot = profileDot;
            // Both entries are added under one lock, so a reader holding it never finds one half
            // of a sample.
            std::lock_guard<std::mutex> lock(m_hProfileTraceMutex);
            g_vecEncoderTrace.push_back(encoderEntry);
            g_vecProfileTrace.push_back(profileEntry);
        }
    } else if (p.m_bDisplyPrfVel) {
        // 5. The velocity trace.
        if (g_velocityThrottle.Due(GetTickCount(), kVelocityIntervalMs)) {
            // Runs only while the position trace is off, and adds to the same profile vector. The
            // third coordinate of these dots carries a quarter of the velocity instead of a
            // height.
            CPoint3D dot(axisMm(1), axisMm(2), 0.0);
            ApplyHeadOffset(GetCurrentHead(), dot, 0);
            double velocity = 0.0;
            CardGetCrdVel(1, 1, &velocity);
            dot.m_dZ = velocity / 4.0;
            TraceEntry entry;
            entry.dot = dot;
            std::lock_guard<std::mutex> lock(m_hProfileTraceMutex);
            g_vecProfileTrace.push_back(entry);
        }
    }
}
