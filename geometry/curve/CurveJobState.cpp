// The job state of a curve: what it owns and frees.
#include "geometry/curve/CurveJobState.h"

#include "geometry/curve/CompoundCurve.h"

CurveJobState::~CurveJobState() {
    ClearMachinePoints();
}

void CurveJobState::ClearMachinePoints() {
    for (PointSegment* point : m_vecMachinePoints)
        delete point;
    m_vecMachinePoints.clear();
}
