// The first steps of a cutting run: the current curve group's curves sorted into the per-head
// lists with the curves that must not be cut dropped, punch holes attached to their outlines, and
// the job rectangle checked against the table or only traced.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Time.h"
#include "platform/win/TimeSource.h"

std::atomic<int> g_bParkAtOrigin{0};
std::atomic<int> g_bKeepCurveState{0};

namespace {

constexpr int kJobOutsideTableText = 664;

constexpr int kMarkHead = 3;
constexpr int kExcludedState = 3;

// Shown system-modal; the log gets the language text alone.
void ReportJobError(const CString& shown, const CString& logged) {
    AfxMessageBox(shown, MB_SYSTEMMODAL);
    WriteLog(CString("error - ") + logged);
}

bool IsHeadActive(const MachineParameters& p, int head) {
    return head >= 0 && head < kSequencedCutterCount && p.m_bActive[head];
}

int ToolOf(const MachineParameters& p, int head) {
    return head >= 0 && head < kCutterCount ? p.m_iCurrentTool[head] : -1;
}

bool IsDualBeam(const MachineParameters& p) {
    return p.m_bK52080 != 0 || p.m_bNewCutter != 0;
}

// A mark may be cut by a head whose tool is "EOT", "CUT" or "POT".
bool CutsMarks(int tool) {
    return tool == 2 || tool == 0 || tool == 5;
}

bool HasVertices(const CCompoundCurve* curve) {
    return curve->m_aVertices.GetSize() > 0;
}

// Closed curves only; the area path that the test reads is built on first use.
bool PointInCurve(CCompoundCurve* curve, double x, double y) {
    if (curve->m_bClosed == 0)
        return false;
    if (curve->m_pathArea.empty())
        curve->BuildAreaPath();
    return curve->ContainsPoint(x, y);
}

}  // namespace

bool CNewMotionCard::CheckJobHasCurves() {
    for (auto& list : m_arrJobCurves)
        list.clear();
    if (m_pDoc == nullptr)
        return false;
    const CCurveGroup* group = m_pDoc->GetCurrentCurveGroup();
    if (group == nullptr)
        return false;
    if (group->GetCount() > 0)
        return true;
    const CString text = GetLangText(kTextNoCurves);
    ReportJobError(text, text);
    return false;
}

bool CNewMotionCard::CollectJobCurves(bool allBeams) {
    const MachineParameters& p = m_Para;
    CCurveGroup* group = m_pDoc != nullptr ? m_pDoc->GetCurrentCurveGroup() : nullptr;
    if (group == nullptr)
        return false;
    const int count = group->GetCount();

    bool anyEligible = false;
    for (int i = 0; i < count && !anyEligible; ++i) {
        const CCompoundCurve* curve = group->GetAt(i);
        anyEligible = curve != nullptr && curve->m_bHidden == 0 &&
                      curve->GetJob().m_iState != kExcludedState && curve->m_nLayer >= 0 &&
                      curve->m_iAuxB == m_iCurrentPage;
    }
    if (!anyEligible)
        return false;

    const bool dualBeam = IsDualBeam(p);
    for (int i = 0; i < count; ++i) {
        CCompoundCurve* curve = group->GetAt(i);
        if (curve == nullptr || curve->m_bHidden != 0 || curve->GetJob().m_iState == kExcludedState ||
            !HasVertices(curve) || curve->m_iAuxB != m_iCurrentPage)
            continue;
        if (p.m_bOnlyCutOutContour && curve->GetJob().m_pOutline != nullptr)
            continue;
        const int head = curve->m_nLayer;
        if (head == kMarkHead) {
            if (!IsHeadActive(p, kMarkHead))
                continue;
            m_arrJobCurves[3].push_back(curve);
            if (!m_bCutMarks)
                continue;
            int cutter = -1;
            if (CutsMarks(ToolOf(p, 0)))
                cutter = 0;
            else if (CutsMarks(ToolOf(p, 1)))
                cutter = 1;
            else if (p.m_iMachineType == 2 && CutsMarks(ToolOf(p, 2)))
                cutter = 2;
            if (cutter < 0)
                continue;
            // One pass through the material at the head's speed.
            m_arrJobCurves[cutter].push_back(curve);
            curve->m_dSpeed1 = p.m_dMaterialThickness;
            curve->m_dSpeed2 = p.m_dMaterialThickness;
            curve->m_dSpeed3 = 0.0;
            curve->m_dCutterValue = p.m_dCuttingSpeedX[cutter];
            curve->Job().m_bInnerContour = m_iMarkContour;
            continue;
        }
        // Cutting heads 1 to 3 only: list 4 stays empty.
        if (head < 0 || head > 2 || !IsHeadActive(p, head))
            continue;
        if (dualBeam && !allBeams && head == 1)
            continue;
        const int list = dualBeam && head == 1 && curve->GetJob().m_iBeam == 1 ? 5 : head;
        m_arrJobCurves[list].push_back(curve);
    }
    return true;
}

bool CNewMotionCard::RemoveCurvesOutOfBounds() {
    const MachineParameters& p = m_Para;
    if (!p.m_bNotCutOutofBound)
        return true;
    for (int list = 0; list < kJobListCount; ++list) {
        if (list == 3 || list == 4 || ToolOf(p, JobListHead(list)) == -1)
            continue;
        auto& curves = m_arrJobCurves[list];
        for (int i = static_cast<int>(curves.size()) - 1; i >= 0; --i) {
            CCompoundCurve* curve = curves[static_cast<std::size_t>(i)];
            curve->GetBoundingRect(false);
            if (!curve->IsInsideRect(0.0, 0.0, p.m_dTableSizeX, p.m_dTableSizeY))
                curves.erase(curves.begin() + i);
        }
    }
    return true;
}

bool CNewMotionCard::RemoveDuplicateCurves() {
    for (auto& curves : m_arrJobCurves) {
        for (auto& curve : curves)
            curve->GetBoundingRect(false);
        std::size_t i = 0;
        while (i < curves.size()) {
            bool repeated = false;
            for (std::size_t j = i + 1; j < curves.size() && !repeated; ++j)
                repeated = curves[i]->IsSameCurve(curves[j]);
            // Of equal curves the last stays; the scan goes on at the same position.
            if (repeated)
                curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
    return !m_arrJobCurves[0].empty() || !m_arrJobCurves[1].empty() || !m_arrJobCurves[2].empty() ||
           !m_arrJobCurves[5].empty();
}

bool CNewMotionCard::AttachPunchHoles() {
    const MachineParameters& p = m_Para;
    if (!IsDualBeam(p) || !m_bAttachPunchHoles)
        return true;
    std::vector<CCompoundCurve*> outlines;
    const int firstTool = ToolOf(p, 0);
    if (firstTool == 5 || firstTool == 2) {
        outlines = m_arrJobCurves[0];
        for (CCompoundCurve* outline : outlines) {
            if (CCompoundCurve::RunPart* run = outline->RunListsIfMade()) {
                DeleteDots(run->m_aPunchDots[0]);
                DeleteDots(run->m_aPunchDots[1]);
            }
        }
    }
    for (int list = 0; list < kJobListCount; ++list) {
        const int head = JobListHead(list);
        if (list == 3 || list == 4 || ToolOf(p, head) != 10 || !IsHeadActive(p, head))
            continue;
        auto& curves = m_arrJobCurves[list];
        for (int i = static_cast<int>(curves.size()) - 1; i >= 0; --i) {
            CCompoundCurve* punch = curves[static_cast<std::size_t>(i)];
            const CPoint3D centre = punch->GetBoundingRect(false).GetCenterPoint();
            for (CCompoundCurve* outline : outlines) {
                if (!PointInCurve(outline, centre.m_dX, centre.m_dY))
                    continue;
                outline->RunLists().m_aPunchDots[list == 5 ? 1 : 0].Add(
                    new CDot(centre.m_dX, centre.m_dY, 0.0));
                curves.erase(curves.begin() + i);
                break;
            }
        }
    }
    return true;
}

bool CNewMotionCard::ComputeJobExtents(bool& frameTraced) {
    const MachineParameters& p = m_Para;
    frameTraced = false;
    CCurveGroup* group = m_pDoc != nullptr ? m_pDoc->GetCurrentCurveGroup() : nullptr;
    const bool trace = g_bFrameTraceRequest != 0;
    // While part records wait to be laid out the frame is not final: no trace, the request stays.
    if (trace && m_pDoc != nullptr && m_pDoc->HasPendingPartRecords())
        return true;

    m_JobBox.Clear();
    bool first = true;
    const int count = group != nullptr ? group->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        CCompoundCurve* curve = group->GetAt(i);
        if (curve == nullptr || curve->m_nLayer < 0 || curve->m_bHidden != 0 ||
            curve->m_iAuxB != m_iCurrentPage)
            continue;
        if (curve->m_nLayer == kMarkHead && (trace || !m_bCutMarks))
            continue;
        const CBox3D box = curve->GetBoundingRect(true);
        if (!trace && p.m_bNotCutOutofBound &&
            !curve->IsInsideRect(0.0, 0.0, p.m_dTableSizeX, p.m_dTableSizeY))
            continue;
        if (first) {
            m_JobBox.Set(box.m_dMinX, box.m_dMaxX, box.m_dMinY, box.m_dMaxY, 0.0, 0.0);
            first = false;
            continue;
        }
        m_JobBox.Set(std::min(m_JobBox.m_dMinX, box.m_dMinX), std::max(m_JobBox.m_dMaxX, box.m_dMaxX),
                     std::min(m_JobBox.m_dMinY, box.m_dMinY), std::max(m_JobBox.m_dMaxY, box.m_dMaxY), 0.0,
                     0.0);
    }
    if (!trace)
        return true;

    g_bFrameTraceRequest = 0;
    if (!CheckJobExtents())
        return false;
    TraceJobFrame(m_JobBox);
    frameTraced = true;
    return true;
}

CString CNewMotionCard::JobOutsideTableMessage() const {
    const MachineParameters& p = m_Para;
    const CBox3D& box = m_JobBox;
    if (box.m_dMinX >= 0.0 && box.m_dMinY >= 0.0 && box.m_dMaxX <= p.m_dTableSizeX &&
        box.m_dMaxY <= p.m_dTableSizeY)
        return CString();
    char bounds[200];
    std::snprintf(bounds, sizeof bounds, "x_min:%.3f;\r\nx_max:%.3f;\r\ny_min:%.3f;\r\ny_max:%.3f;\r\n",
                  box.m_dMinX, box.m_dMaxX, box.m_dMinY, box.m_dMaxY);
    return CString(bounds) + GetLangText(kJobOutsideTableText);
}

bool CNewMotionCard::CheckJobExtents() {
    const CString outside = JobOutsideTableMessage();
    if (outside.IsEmpty()) {
        MachineParameters& p = m_Para;
        if (p.m_bSetGapDistance)
            p.m_dGapBetweenrepepeatTimes = m_JobBox.m_dMaxX - m_JobBox.m_dMinX;
        return true;
    }
    ReportJobError(outside, GetLangText(kJobOutsideTableText));
    return false;
}

void CNewMotionCard::TraceJobFrame(CBox3D rect) {
    constexpr int kReferenceHead = 4;
    constexpr int kTravel = 2;
    constexpr int kLine = 0;
    SetupLookAhead(1, kReferenceHead);
    SetCurrentHead(kReferenceHead);
    const CPoint3D corners[5] = {{rect.m_dMinX, rect.m_dMinY, 0.0},
                                 {rect.m_dMaxX, rect.m_dMinY, 0.0},
                                 {rect.m_dMaxX, rect.m_dMaxY, 0.0},
                                 {rect.m_dMinX, rect.m_dMaxY, 0.0},
                                 {rect.m_dMinX, rect.m_dMinY, 0.0}};
    bool sent = true;
    for (int i = 0; i < 5 && sent; ++i)
        sent = SendMoveSegments(1, kReferenceHead, 0, corners[i], 0, i == 0 ? kTravel : kLine, nullptr, 0,
                                nullptr) != 0;
    SetStatusLamps(1);
    StartCrdAndWait(1);
}

void ShowAndLogRunError(int text) {
    const CString shown = GetLangText(text);
    ReportJobError(shown, shown);
}

void ShowAndLogRunError(const CString& text) {
    ReportJobError(text, text);
}

std::int64_t JobClockSeconds() {
    // The calendar is read once for each clock the card runs on; from there the time moves with
    // that clock, so that a job takes the machine's time also where the card is simulated faster
    // than real time.
    static std::mutex guard;
    static ruviri::win::TimeSource* anchoredSource = nullptr;
    static bool anchored = false;
    static std::int64_t calendarAtAnchor = 0;
    static std::int64_t clockAtAnchor = 0;
    ruviri::win::TimeSource* source = ruviri::win::InstalledTimeSource();
    // The real card's machine runs on the calendar's own time.
    if (source == nullptr)
        return static_cast<std::int64_t>(CTime::GetCurrentTime().GetTime());
    const std::lock_guard<std::mutex> lock(guard);
    const std::int64_t now = ruviri::win::NowMicroseconds();
    if (!anchored || source != anchoredSource || now < clockAtAnchor) {
        anchored = true;
        anchoredSource = source;
        calendarAtAnchor = static_cast<std::int64_t>(CTime::GetCurrentTime().GetTime());
        clockAtAnchor = now;
    }
    return calendarAtAnchor + (now - clockAtAnchor) / 1'000'000;
}

std::int64_t JobClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool CNewMotionCard::ClearPointList(std::vector<PointSegment*>& list) {
    for (PointSegment* point : list)
        delete point;
    list.clear();
    return true;
}

bool CNewMotionCard::NotifyRunStage(int, int) {
    return true;
}
