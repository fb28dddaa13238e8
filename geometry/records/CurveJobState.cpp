// The job state of a curve: what it owns and frees.
#include "geometry/records/CurveJobState.h"

#include "geometry/curve/CompoundCurve.h"

CurveJobState::~CurveJobState() {
    ClearMachinePoints();
}

void CurveJobState::ClearMachinePoints() {
    for (PointSegment* point : m_vecMachinePoints)
        delete point;
    m_vecMachinePoints.clear();
}
