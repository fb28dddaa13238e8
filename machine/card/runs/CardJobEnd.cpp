// The end of a cutting run: the heads raised and the gantry parked, the run's flags cleared, the
// job's curves reset for the next run, the tool of the current head off, the optional blow-off,
// the axes enabled and the lamps idle.
#include <algorithm>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"

namespace {

constexpr int kReferenceHead = 4;
constexpr int kTravel = 2;
constexpr int kSwitchWaitMs = 10;

}  // namespace

bool CNewMotionCard::ParkAfterJob() {
    const MachineParameters& p = m_Para;
    SetCurrentHead(kReferenceHead);
    const bool atOrigin = g_bParkAtOrigin != 0;
    if (g_bStopRequest && !atOrigin)
        return true;

    CPoint3D park(0.0, 0.0, 0.0);
    if (!atOrigin) {
        if (p.m_bSetStopPt) {
            park.m_dX = p.m_dStopX;
            park.m_dY = p.m_dStopY;
        } else {
            switch (p.m_iStopLocation) {
                case 0:
                case 1:
                    park = CPoint3D(m_JobBox.m_dMinX, m_JobBox.m_dMaxY, 0.0);
                    break;
                case 2:
                    park = CPoint3D(m_JobBox.m_dMinX, m_JobBox.m_dMinY, 0.0);
                    break;
                case 3:
                    park = CPoint3D(m_JobBox.m_dMaxX, m_JobBox.m_dMaxY, 0.0);
                    break;
                case 4:
                    park = CPoint3D(m_JobBox.m_dMaxX, m_JobBox.m_dMinY, 0.0);
                    break;
                default:
                    break;
            }
        }
    }
    park.m_dX = std::clamp(park.m_dX, 0.0, std::max(0.0, p.m_dTableSizeX));
    park.m_dY = std::clamp(park.m_dY, 0.0, std::max(0.0, p.m_dTableSizeY));

    // The lift: the tool up where the gantry stands, before it travels.
    auto liftHere = [&](short crd) {
        const CPoint3D here = m_pLastPoint ? CPoint3D(m_pLastPoint->m_dX, m_pLastPoint->m_dY, 0.0) : park;
        return SendMoveSegments(1, kReferenceHead, 0, here, 0, kTravel, nullptr, 0, nullptr, crd) != 0;
    };
    auto travel = [&](short crd) {
        return SendMoveSegments(1, kReferenceHead, 0, park, 0, kTravel, nullptr, 0, nullptr, crd) != 0;
    };

    if (RaiseHead1() && RaiseHead2() && RaiseHead3()) {
        SetupLookAhead(1, kReferenceHead);
        if (!liftHere(1) || !travel(1))
            return false;
        StartCrdAndWait(1);
    }
    // The second gantry of machine type 3 runs on coordinate system 2.
    if (p.m_iMachineType == 3 && RaiseHead2() && RaiseHead4()) {
        SetupLookAhead(1, kReferenceHead, 2);
        if (!travel(2) || !liftHere(2))
            return false;
        StartCrdAndWait(1, 2);
    }
    return true;
}

bool CNewMotionCard::FinishJob(short card, bool keepCurves) {
    const MachineParameters& p = m_Para;
    const int index = card == 2 ? 1 : 0;
    m_bCrdStarted[index] = 0;
    m_bStopMotion[index] = 0;
    m_bPathsComplete = 0;
    // The next job is located afresh.
    m_bTopCameraLocated = 0;

    ResetJobCurves(keepCurves);

    g_bEarlyCrdStart = 0;
    g_bCardRunning[index] = 0;
    g_bCardPaused[index] = 0;
    {
        std::lock_guard<std::mutex> lock(m_hRunListMutex);
        m_RunCurves.clear();
        m_iCurrentCurveIndex = -1;
    }

    if (!p.m_bAutoStartFanchui && !m_bKeepFanOn)
        StopSuction();
    if (p.m_bStartFanChuiAfterCut) {
        OutputOnWait(1, p.m_iFanchuiCylinderPort, kSwitchWaitMs);
        ruviri::NotifyBlowOffStarted();
    }

    const int head = GetCurrentHead();
    const int tool = head >= 0 && head < kCutterCount ? p.m_iCurrentTool[head] : -1;
    if (tool == 2 || tool == 9 || tool == 5)
        OutputOffWait(card, GetToolOutputPort(tool, false, false), kSwitchWaitMs);
    else if (tool == 7)
        ToolOff(card, p.m_iSpindlePort, kSwitchWaitMs);

    EnableAxes(card);
    SetStatusLamps(0);
    g_bStopRequest = 0;
    g_bRunStopped = 0;
    return true;
}

void CNewMotionCard::ResetJobCurves(bool keepCurves) {
    const MachineParameters& p = m_Para;
    CCurveGroup* group = m_pDoc != nullptr ? m_pDoc->GetCurrentCurveGroup() : nullptr;
    const int count = group != nullptr ? group->GetCount() : 0;

    if (!g_bFrameTraceRequest && !keepCurves) {
        for (int i = 0; i < count; ++i) {
            CCompoundCurve* curve = group->GetAt(i);
            if (curve == nullptr)
                continue;
            if (p.m_bClearConfigurationaftercutting)
                curve->m_nLayer = -1;
            // A curve whose job state was never made already reads -1: none is made for it here.
            if (curve->GetJob().m_iState != -1)
                curve->Job().m_iState = -1;
        }
    }

    if (!keepCurves) {
        for (auto& list : m_arrJobCurves) {
            for (CCompoundCurve* curve : list) {
                CurveJobState& job = curve->Job();
                job.m_iCutNumber = -1;
                job.ClearMachinePoints();
                if (CCompoundCurve::RunPart* run = curve->RunListsIfMade()) {
                    DeleteDots(run->m_aPunchDots[0]);
                    DeleteDots(run->m_aPunchDots[1]);
                }
                if (!g_bKeepCurveState)
                    job.m_iState = -1;
                job.m_bPrecomputed = 0;
                job.m_bRebuildPrecomputed = 0;
                job.m_bPathBuilt = 0;
                job.m_bPathReady = 0;
                // The chain was never taken apart: readers may use it.
                curve->m_bReady = 1;
            }
        }
    }

    if (p.m_bClearConfigurationaftercutting) {
        for (int i = 0; i < count; ++i) {
            CCompoundCurve* curve = group->GetAt(i);
            if (curve == nullptr)
                continue;
            // A list must not keep a piece that is deleted here.
            for (CCompoundCurve* piece : curve->SubCurves())
                for (auto& list : m_arrJobCurves)
                    list.erase(std::remove(list.begin(), list.end(), piece), list.end());
            curve->FreeSubCurves();
            curve->Job().ClearMachinePoints();
        }
    }

    if (m_bPreparationEnded) {
        for (auto& list : m_arrJobCurves)
            list.clear();
    }
}
