// The job state of a curve: what it owns and frees.
#include "geometry/CurveJobState.h"

#include "geometry/CompoundCurve.h"

CurveJobState::~CurveJobState() {
    ClearMachinePoints();
}

void CurveJobState::ClearMachinePoints() {
    for (PointSegment* point : m_vecMachinePoints)
        delete point;
    m_vecMachinePoints.clear();
}
