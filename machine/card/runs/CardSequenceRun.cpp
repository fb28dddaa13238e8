// The job run by cutter sequence: the document's current page cut once, head after head in the
// order of the cutter sequence, every curve handed to the card on its own and waited for. The page
// run across the pages calls it once for each page and origin copy.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/records/CuttingPointStruct.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "platform/mfc/Time.h"

std::vector<std::vector<CPoint3D>> g_aCutTraceLists[kCutTraceListCount];
std::atomic<int> g_bDrawCutTrace{0};

namespace {

constexpr int kCard = 1;
constexpr int kRouter = 7;
constexpr int kKissCut = 8;
constexpr int kPunch = 10;
constexpr int kPen = 11;
constexpr int kKissCut2 = 17;
constexpr int kMarkList = 3;
constexpr int kLastCuttingHead = 3;

bool CutByToolPath(int tool) {
    return tool == kRouter || tool == kKissCut || tool == kPen;
}

// Where the tool leaves the curve: the end of its machine path, else its last cutting point
// (z 0); false when it has neither.
bool LastMachinePoint(const CCompoundCurve& curve, CPoint3D& point) {
    const std::vector<PointSegment*>& path = curve.GetJob().m_vecMachinePoints;
    if (!path.empty() && path.back() != nullptr && path.back()->GetEndPoint() != nullptr) {
        const CPoint3D* end = path.back()->GetEndPoint();
        point = CPoint3D(end->m_dX, end->m_dY, 0.0);
        return true;
    }
    const CCuttingPointArray& points = curve.m_aCuttingPoints;
    if (points.GetSize() > 0 && points[points.GetSize() - 1]->pDot != nullptr) {
        const CDot* dot = points[points.GetSize() - 1]->pDot;
        point = CPoint3D(dot->m_dX, dot->m_dY, 0.0);
        return true;
    }
    return false;
}

class SequenceRun {
public:
    explicit SequenceRun(CNewMotionCard& card) : m_card(card), m_p(card.m_Para) {}

    void Run() {
        if (Prepare())
            CutHeads();
        End();
    }

private:
    bool Aborted() const { return m_card.m_bRunAborted != 0; }
    void Abort() { m_card.m_bRunAborted = 1; }

    // The steps before the cutting: false ends the run (m_bRunAborted set where the operator was
    // not told by the step itself).
    bool Prepare() {
        // Curves off the table are dropped where the machine is set not to cut them: the extents
        // check then leaves them out of the job rectangle, so they must not be cut either.
        if (!m_card.CheckJobHasCurves() || !m_card.CollectJobCurves(false) ||
            !m_card.RemoveCurvesOutOfBounds() || !m_card.RemoveDuplicateCurves())
            return false;
        // The extents check reads the job rectangle: it is made from this page's curves first.
        bool traced = false;
        if (!m_card.ComputeJobExtents(traced) || traced) {
            if (!traced)
                Abort();
            return false;
        }
        const bool marks = !m_card.m_arrJobCurves[kMarkList].empty();
        // A job with marks lies where the drawing put it until the camera has found them: its
        // extents are checked once it lies on the marks.
        if (marks) {
            if (!m_card.LocatePageMarks()) {
                Abort();
                return false;
            }
            KeepNextSheetLastOnlyWhereItIsCut();
            if (!Register())
                return false;
        } else if (!m_card.CheckJobExtents()) {
            Abort();
            return false;
        }
        if (m_p.m_bAutoOrderFunction)
            m_card.AutoOrderCurves();
        for (int list = 0; list < kLastCuttingHead; ++list)
            for (CCompoundCurve* curve : m_card.m_arrJobCurves[list])
                curve->Job().m_bPathReady = 0;
        // The paths are made from the curves as they lie now, on the sheet the camera found: the
        // knife's angles and the tool paths follow the sheet's turn.
        return m_card.PrepareMachinePaths();
    }

    // The camera finds every mark of the page and the job is fitted onto them; the drawn
    // coordinates come back at the end.
    bool Register() {
        if (g_bStopRequest) {
            Abort();
            return false;
        }
        m_registration.used = true;
        // The camera is brought over the first mark (its stored place, an offset from where it
        // stands, or by the operator) before it looks for the others, as for the page run.
        const int mode = m_card.m_iFirstMarkMode != 0 ? m_card.m_iFirstMarkMode : m_card.m_iRegistrationMode;
        if (!m_card.RegisterMarksWithCamera(mode, false, false)) {
            m_registration.used = m_card.m_bMarksMappedJob;
            Abort();
            return false;
        }
        bool traced = false;
        if (!m_card.ComputeJobExtents(traced) || traced || !m_card.CheckJobExtents()) {
            Abort();
            return false;
        }
        return true;
    }

    // The next page counts as the last only while it has something of this copy to cut: a last
    // page without curves, or one whose marks are of this origin copy, is not waited for.
    void KeepNextSheetLastOnlyWhereItIsCut() {
        CCardDocument* doc = m_card.m_pDoc;
        if (!m_card.m_bNextSheetLast || doc == nullptr || doc->GetPageCount() < 1)
            return;
        const CCurveGroup* last = doc->GetPageAt(doc->GetPageCount() - 1);
        if (last == nullptr || last->GetCount() < 1) {
            m_card.m_bNextSheetLast = 0;
            return;
        }
        for (int i = 0; i < last->GetCount(); ++i) {
            const CCompoundCurve* curve = last->GetAt(i);
            if (curve != nullptr && curve->m_nLayer == kMarkList && curve->m_bHidden == 0 &&
                curve->m_iAuxB == m_card.m_iCurOrigin) {
                m_card.m_bNextSheetLast = 0;
                return;
            }
        }
    }

    void ClearCutTraces() {
        for (auto& list : g_aCutTraceLists) {
            std::lock_guard<std::mutex> lock(m_card.m_hCutTraceMutex);
            list.clear();
        }
    }

    void CutHeads() {
        ClearCutTraces();
        m_card.StartJobClock();
        m_card.m_bJobRunning = 1;
        m_card.m_bJobDone = 0;
        g_bDrawCutTrace = 1;
        {
            std::lock_guard<std::mutex> lock(m_card.m_hRunListMutex);
            m_card.m_RunCurves.clear();
            m_card.m_iCurrentCurveIndex = -1;
        }
        // The senders give up at once while the run flag is clear; the operator's stop clears it.
        g_bCardRunning[0] = 1;
        const auto order = CNewMotionCard::HeadVisitOrder(m_p.m_iCutterSequence);
        bool visited[kLastCuttingHead + 1] = {};
        for (int number : order) {
            if (Aborted())
                return;
            // Head 4 is never cut here, and a head that two positions name is cut once.
            if (number < 1 || number > kLastCuttingHead || visited[number])
                continue;
            visited[number] = true;
            const int head = number - 1;
            const std::vector<CCompoundCurve*> curves = m_card.m_arrJobCurves[head];
            const int tool = m_p.m_iCurrentTool[head];
            if (curves.empty() || tool == kPunch || tool == kKissCut2)
                continue;
            m_card.SetCurrentHead(head);
            m_card.m_bFirstItem = 0;
            m_card.m_bLastItem = 0;
            m_card.m_dLastCurveEndX = 0.0;
            m_card.m_dLastCurveEndY = 0.0;
            m_card.m_dLastRawAngle = 0.0;
            m_card.m_dLastPointAngle = m_card.m_dKnifeAngle = m_card.GetHeadRotaryPosition(head);
            CPoint3D start(0.0, 0.0, 0.0);
            for (std::size_t j = 0; j < curves.size(); ++j) {
                m_card.m_bFirstItem = j == 0 ? 1 : 0;
                m_card.m_bLastItem = j + 1 == curves.size() ? 1 : 0;
                m_card.CutSequenceCurve(head, curves[j], start, 0);
                if (Aborted())
                    return;
                LastMachinePoint(*curves[j], start);
            }
        }
    }

    void End() {
        // The page was cut where the sheet lies: the job keeps its drawn coordinates for the next.
        if (m_registration.used)
            m_card.EndPageRegistration(m_registration);
        m_card.ResetJobCurves(false);
        {
            std::lock_guard<std::mutex> lock(m_card.m_hRunListMutex);
            m_card.m_RunCurves.clear();
            m_card.m_iCurrentCurveIndex = -1;
        }
        g_bCardRunning[0] = 0;
        m_card.m_bCrdStarted[0] = 0;
        m_card.SetStatusLamps(0);
        m_card.m_dJobEndTime = JobClockSeconds();
        m_card.m_bJobRunning = 0;
        m_card.m_bJobDone = 1;
    }

    CNewMotionCard& m_card;
    const MachineParameters& m_p;
    CNewMotionCard::PageRegistration m_registration;
};

}  // namespace

int CNewMotionCard::RunJobByCutterSequence() {
    SequenceRun run(*this);
    run.Run();
    return -1;
}

int CNewMotionCard::CutSequenceCurve(int head, CCompoundCurve* curve, CPoint3D start, int /*option*/) {
    const MachineParameters& p = m_Para;
    if (curve == nullptr || head < 0 || head >= kLastCuttingHead || m_bRunAborted || g_bStopRequest ||
        !g_bCardRunning[0]) {
        m_bRunAborted = 1;
        return 0;
    }
    SetCurrentHead(head);
    m_dLastCurveEndX = start.m_dX;
    m_dLastCurveEndY = start.m_dY;
    curve->m_iRunMark = 0;
    {
        std::lock_guard<std::mutex> lock(m_hRunListMutex);
        m_RunCurves.push_back(curve);
    }
    // Every curve is a stream of its own, from where the machine stands.
    SetupLookAhead(kCard, head);
    SwitchHeadOutputs(kCard, head, true);
    m_iSendResult[0] = 1;
    const int tool = p.m_iCurrentTool[head];
    bool sent = true;
    if (!CutByToolPath(tool))
        sent = SendDepthPasses(kCard, head, curve, 0, m_bFirstItem != 0, m_bLastItem != 0, nullptr);
    else if (!curve->Job().m_vecMachinePoints.empty())
        sent = SendToolPath(kCard, head, curve->Job().m_vecMachinePoints, curve, nullptr, 0) != 0;
    if (sent && !g_bStopRequest && g_bCardRunning[0]) {
        if (!m_bCrdStarted[0] && StartCrdOnce(kCard) != 0)
            sent = false;  // the start has shown and logged its failure
        else if (m_bCrdStarted[0])
            WaitCrdDone(kCard);
    }
    SwitchHeadOutputs(kCard, head, false);
    const bool stopped = g_bStopRequest != 0 || !g_bCardRunning[0];
    if (!sent || stopped) {
        m_bRunAborted = 1;
        return 0;
    }
    return 1;
}
