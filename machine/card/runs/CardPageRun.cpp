// The page run: one page of a job cut once. The page's curves are collected, filtered, checked
// and ordered, their machine paths are prepared (on a worker while the first head already cuts
// when only one head has curves), and the heads are cut one after another in the cutter
// sequence, each curve in its depth passes, with the head's tool outputs on around its curves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/DialogReverseCut.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextVCutAngle = 1554;
// Camera registration and reverse capture are not part of this program yet: a page or a job that
// needs them is refused with the registration failure text before anything moves.
constexpr int kTextConfirmReverseCut = 658;
// The printing and tape senders are not part of this program yet.

constexpr int kVCut = 1;
constexpr int kEot = 2;
constexpr int kPot = 5;
constexpr int kRouter = 7;
constexpr int kKissCut = 8;
constexpr int kWheelCut = 9;
constexpr int kPunch = 10;
constexpr int kPen = 11;
constexpr int kTape = 13;
constexpr int kKissCut2 = 17;

constexpr int kMarkList = 3;
constexpr int kSecondBeamList = 5;
constexpr int kSwitchMs = 10;
constexpr std::uint32_t kReadyPollMs = 100;
constexpr double kLeastVCutAngle = 15.0;

bool IsDualBeam(const MachineParameters& p) {
    return p.m_bK52080 != 0 || p.m_bNewCutter != 0;
}

// Machine type 4 with both twin heads: head 3 may cut its list in two passes.
bool IsTwinMachine(const MachineParameters& p) {
    return p.m_iMachineType == 4 && p.m_bisS3 && p.m_bisS3_T;
}

bool CutByToolPath(int tool) {
    return tool == kRouter || tool == kKissCut || tool == kPen;
}

// Switches a head's tool outputs on before its curves and off after them, by its tool type.
class HeadOutputs {
public:
    HeadOutputs(CNewMotionCard& card, int cardNumber)
        : m_card(card), m_p(card.m_Para), m_cardNumber(cardNumber) {}

    void On(int list, int tool, int pass) {
        const bool dual = IsDualBeam(m_p);
        if ((tool == kEot || tool == kWheelCut) && !dual)
            m_card.OutputOnWait(1, m_p.m_i5VoltPort, kSwitchMs);
        if (tool == kPot && !dual)
            m_card.OutputOnWait(1, m_p.m_iPOTPort, kSwitchMs);
        if (tool == kRouter)
            m_card.ToolOn(m_cardNumber, m_p.m_iSpindlePort);
        if (tool == kPunch || tool == kKissCut2)
            m_card.SetOutputOn(1, HolePort(tool));
        if (m_p.m_iMachineType == 4 && list == 2)
            m_card.SetOutputOn(1, pass == 1 ? m_p.m_iPenPort : m_p.m_iPunchOnOffPort);
        if (tool == kPen && m_p.m_iPenPort > 0 && dual)
            m_card.SetOutputOn(1, m_p.m_iPenPort);
        if (m_p.m_bIsGearMachine) {
            const int cutterPort = GearCutterPort();
            if (cutterPort > 0)
                m_card.OutputOnWait(1, cutterPort, m_p.m_iCutterTwoDelayTime);
            if (list == 1)
                m_card.SetOutputOn(1, m_p.m_iPort2Cutter2Oil);
            else if (list == 0 && m_p.m_bEnableOilPort)
                m_card.SetOutputOn(1, m_p.m_iPort2Cutter1Oil);
        }
    }

    void Off(int list, int tool, int pass) {
        const bool stopped = g_bStopRequest != 0;
        if (tool == kEot || tool == kWheelCut)
            m_card.OutputOffWait(1, m_p.m_i5VoltPort, kSwitchMs);
        if (tool == kPot)
            m_card.OutputOffWait(1, m_p.m_iPOTPort, kSwitchMs);
        if (tool == kRouter)
            m_card.ToolOff(m_cardNumber, m_p.m_iSpindlePort, kSwitchMs);
        if (tool == kPunch || tool == kKissCut2)
            m_card.OutputOffWait(1, HolePort(tool), kSwitchMs);
        if (m_p.m_iMachineType == 4 && m_card.GetCurrentHead() == 2)
            m_card.OutputOffWait(1, pass == 1 ? m_p.m_iPenPort : m_p.m_iPunchOnOffPort, kSwitchMs);
        if (tool == kPen)
            m_card.OutputOffWait(1, m_p.m_iPenPort, kSwitchMs);
        if (!stopped) {
            if (m_card.GetCurrentHead() == 0 && m_p.m_iMachineType == 4 && m_p.m_bisS3)
                m_card.OutputOffWait(1, m_p.m_iPunchUpPort, kSwitchMs);
            if (list == 1 && IsTwinMachine(m_p))
                m_card.SetOutputOff(1, m_p.m_iPunchDownPort);
            if (list == 2 && m_p.m_bTapeFun && IsTwinMachine(m_p))
                m_card.SetOutputOff(1, m_p.m_combo_Cutter3Port);
        }
        if (m_p.m_bIsGearMachine) {
            const int cutterPort = GearCutterPort();
            if (cutterPort > 0)
                m_card.OutputOffWait(1, cutterPort, m_p.m_iCutterTwoDelayTime);
            if (list == 1)
                m_card.SetOutputOff(1, m_p.m_iPort2Cutter2Oil);
            else if (list == 0 && m_p.m_bEnableOilPort)
                m_card.SetOutputOff(1, m_p.m_iPort2Cutter1Oil);
        }
    }

private:
    int HolePort(int tool) const {
        return m_p.m_iMachineType == 4 && tool == kKissCut2 ? m_p.m_portHoleX : m_p.m_iPunchOnOffPort;
    }
    // The output that brings the second or third cutter of a gear machine down.
    int GearCutterPort() const {
        const int head = m_card.GetCurrentHead();
        if (head == 1)
            return m_p.m_iPort2CutterTwo;
        if (head == 2)
            return m_p.m_iPort4Cutter3;
        return 0;
    }

    CNewMotionCard& m_card;
    const MachineParameters& m_p;
    int m_cardNumber;
};

// One call of the page run.
class PageRun {
public:
    PageRun(CNewMotionCard& card, int cardNumber, void* context)
        : m_card(card),
          m_p(card.m_Para),
          m_cardNumber(cardNumber),
          m_c(cardNumber == 2 ? 1 : 0),
          m_context(context),
          m_outputs(card, cardNumber) {}

    void Run() {
        // The side search moves the job onto the sheet for this page; the end puts it back.
        if (m_p.m_bStartSearchSideFunction)
            m_reverseCut = std::make_unique<CDialogReverseCut>(m_card);
        if (Prepare() && PreparePaths())
            CutHeads();
        End();
    }

private:
    enum class Visit { Next, EndPage };

    void Stop() { g_bStopRequest = 1; }

    std::vector<CCompoundCurve*>& List(int list) { return m_card.m_arrJobCurves[list]; }
    int Tool(int list) const { return m_p.m_iCurrentTool[CNewMotionCard::JobListHead(list)]; }

    // Steps up to the switched suction: false ends the page.
    bool Prepare() {
        m_card.m_bFrameTraced = 0;
        if (!m_card.CheckJobHasCurves()) {
            Stop();
            return false;
        }
        if (!m_card.CollectJobCurves(true))
            return false;
        if (!m_card.CheckCameraRegistration()) {
            Stop();
            return false;
        }
        if (!m_card.RemoveCurvesOutOfBounds()) {
            Stop();
            return false;
        }
        FilterByCurveType();
        // A curve type without curves on this page has nothing to cut: the page ends, and the job
        // goes on with the next type.
        if (m_card.m_iCurveType >= 0 && m_p.m_iCurvesByType == 1 && !AnyCurvesToCut())
            return false;
        bool traced = false;
        if (!m_card.RemoveDuplicateCurves() || !m_card.AttachPunchHoles() ||
            !m_card.ComputeJobExtents(traced)) {
            Stop();
            return false;
        }
        if (traced) {
            m_card.m_bFrameTraced = 1;
            return false;
        }
        // A job with marks lies where the drawing put it until the marks are found: its extents
        // are checked after the registration.
        const bool hasMarks = !List(kMarkList).empty();
        if (hasMarks ? !m_card.LocatePageMarks() : !m_card.CheckJobExtents()) {
            Stop();
            return false;
        }
        if (m_p.m_bAutoOrderFunction)
            m_card.AutoOrderCurves();
        m_order = CNewMotionCard::HeadVisitOrder(m_p.m_iCutterSequence);

        m_card.SwitchZonesForArea(1, m_card.m_JobBox);
        if (!m_p.m_bUseDualBump)
            m_card.OutputOffWait(1, m_p.m_iFanchuiCylinderPort, kSwitchMs);
        m_card.NotifyRunStage(1, 1);
        g_bStopRequest = 0;
        g_bCardRunning[m_c] = 0;
        const int registered = m_card.RegisterPageBeforeCut(m_registration);
        if (registered == 0) {
            Stop();
            return false;
        }
        if (registered < 0)
            return false;
        if (registered == 1) {
            // The job now lies where the camera found the sheet.
            if (!m_card.CheckJobExtents()) {
                Stop();
                return false;
            }
            m_card.SwitchZonesForArea(1, m_card.m_JobBox);
        }
        if (registered == 2 && m_reverseCut != nullptr) {
            if (!m_card.ConfirmReverseCut(*m_reverseCut)) {
                Stop();
                return false;
            }
            // The search moved the curves onto the sheet found: the table check and the zones
            // are for where they now lie.
            bool tracedAgain = false;
            if (!m_card.ComputeJobExtents(tracedAgain) || !m_card.CheckJobExtents()) {
                Stop();
                return false;
            }
            m_card.SwitchZonesForArea(1, m_card.m_JobBox);
        }
        return true;
    }

    // Lists 0 to 2 (of heads with a tool) and list 5 keep only the curves of the selected type.
    void FilterByCurveType() {
        CCardDocument* doc = m_card.m_pDoc;
        const int type = m_card.m_iCurveType;
        if (m_p.m_iCurvesByType != 1 || doc == nullptr || type < 0 || type >= doc->GetCurveTypeCount())
            return;
        const CString name = doc->GetCurveTypeName(type);
        for (int list : {0, 1, 2, kSecondBeamList}) {
            if (list != kSecondBeamList && m_p.m_iCurrentTool[list] == -1)
                continue;
            auto& curves = List(list);
            curves.erase(
                std::remove_if(curves.begin(), curves.end(),
                               [&](const CCompoundCurve* curve) { return curve->m_strLayer != name; }),
                curves.end());
        }
    }

    bool AnyCurvesToCut() {
        for (int list : {0, 1, 2, kSecondBeamList})
            if (!List(list).empty())
                return true;
        return false;
    }

    // The heads in the order of the cutter sequence whose list holds curves.
    std::vector<int> HeadsWithCurves() const {
        std::vector<int> heads;
        for (int n : m_order) {
            if (n >= 1 && n <= 3 && !m_card.m_arrJobCurves[n - 1].empty() &&
                std::find(heads.begin(), heads.end(), n) == heads.end())
                heads.push_back(n);
        }
        return heads;
    }

    bool UsesSecondBeam(int list) const { return list == 1 && IsDualBeam(m_p); }

    // Clears the ready flags and prepares the machine paths: false ends the page.
    bool PreparePaths() {
        const std::vector<int> heads = HeadsWithCurves();
        for (int n : heads) {
            for (CCompoundCurve* curve : List(n - 1))
                curve->Job().m_bPathReady = 0;
            if (UsesSecondBeam(n - 1))
                for (CCompoundCurve* curve : List(kSecondBeamList))
                    curve->Job().m_bPathReady = 0;
        }
        if (heads.size() == 1) {
            // The worker prepares the paths while this thread starts the first curve as soon as
            // its path exists. The wait only yields: it takes no time of the card's clock.
            m_card.m_bFirstPathReady = 0;
            m_card.m_bPreparationEnded = 0;
            m_pathResult = -1;
            m_card.m_hPathThread =
                ruviri::win::Thread([this] { m_pathResult = m_card.PathPreparationWorker(); });
            while (!m_card.m_bFirstPathReady && !g_bStopRequest && !m_card.m_bPreparationEnded)
                std::this_thread::yield();
            if (!m_card.m_bFirstPathReady && m_card.m_bPreparationEnded && !g_bStopRequest) {
                // The worker ended without any path: nothing can be cut.
                m_card.m_hPathThread.Join();
                if (m_pathResult != 1)
                    Stop();
            }
        } else {
            m_pathResult = m_card.PrepareMachinePaths() ? 1 : 0;
            // A curve whose path was not made would be waited for without end.
            if (m_pathResult != 1)
                Stop();
        }
        if (g_bStopRequest)
            return false;

        m_card.NotifyRunStage(1, 0);
        {
            std::lock_guard<std::mutex> lock(m_card.m_hRunListMutex);
            m_card.m_RunCurves.clear();
            m_card.m_iCurrentCurveIndex = -1;
        }
        std::size_t parts = 0;
        for (int n : heads)
            if (!(n == 2 && IsDualBeam(m_p)))
                parts += List(n - 1).size();
        CString line;
        line.Format("Number of parts to be cut:%d", static_cast<int>(parts));
        WriteLog(line);
        ruviri::SetCutCount(1);
        g_bCardPaused[m_c] = 0;
        m_card.m_iHeadPass = 0;
        return true;
    }

    void CutHeads() {
        std::vector<bool> visited(4, false);
        for (int n : m_order) {
            // A sequence number that two heads share must not cut a head twice.
            if (n < 1 || n > 3 || visited[static_cast<std::size_t>(n)])
                continue;
            visited[static_cast<std::size_t>(n)] = true;
            const int list = n - 1;
            const bool twoPass = n == 3 && IsTwinMachine(m_p) && !(m_p.m_bTapeFun && Tool(2) == kTape);
            if (!twoPass) {
                if (VisitHead(list, 0) == Visit::EndPage)
                    return;
                continue;
            }
            for (int pass : {0, 1}) {
                const auto& curves = List(2);
                const bool any = std::any_of(
                    curves.begin(), curves.end(),
                    [pass](const CCompoundCurve* curve) { return curve->m_nKissCutVariant == pass; });
                if (any && VisitHead(list, pass) == Visit::EndPage)
                    return;
            }
        }
        g_bPageCutting = 0;
        m_card.SetCurrentHead(4);
        ruviri::AddCutCountToTotal();
        const bool lastRepeatMissing = !m_card.m_bLastRepeat && m_p.m_iMachineType == 4;
        const bool lastTypeMissing = !m_card.m_bLastCurveType && m_p.m_iCurvesByType == 1;
        if (!lastRepeatMissing && !lastTypeMissing)
            m_card.ParkAfterJob();
    }

    Visit VisitHead(int list, int pass) {
        m_card.m_iHeadPass = pass;
        m_card.SetCurrentHead(list);
        const int tool = Tool(list);
        if (tool == kTape)
            return TapeVisit(list);
        const int beams = UsesSecondBeam(list) && tool == kPunch ? 2 : 1;
        for (int beam = 0; beam < beams; ++beam) {
            m_card.m_iCurrentBeam = beam;
            const int cut = beam == 1 ? kSecondBeamList : list;
            if (List(cut).empty())
                continue;
            g_bCardRunning[m_c] = 1;
            g_bPageCutting = 1;
            m_card.UpdatePositions();
            m_card.m_pLastPoint = std::make_unique<CPoint3D>(m_card.ReadMachinePosition());
            AvoidToolSetters(list);
            m_card.SetupLookAhead(m_cardNumber, list);
            if (!SwitchHeadIn(list))
                return Visit::EndPage;
            m_outputs.On(list, tool, pass);
            m_card.m_iSendResult[m_c] = 1;
            m_card.m_bFirstPass = 0;
            m_card.m_bLastPass = 0;
            m_card.m_dLastRawAngle = 0.0;
            m_card.m_dLastPointAngle = m_card.m_dKnifeAngle = m_card.GetHeadRotaryPosition(list);
            if (SendCurves(list, cut, beam, pass) == Visit::EndPage)
                return Visit::EndPage;
            if (!g_bStopRequest) {
                if (m_card.m_iSendResult[m_c] != 0 && !m_card.m_bCrdStarted[m_c] &&
                    m_card.StartCrdOnce(m_cardNumber) != 0)
                    return Visit::EndPage;  // the start has shown and logged its failure
                if (m_card.m_bCrdStarted[m_c])
                    m_card.WaitCrdDone(m_cardNumber);
            }
            m_outputs.Off(list, tool, pass);
            if (!m_card.WrapKnifeAngle()) {
                Stop();
                return Visit::EndPage;
            }
            if (!g_bStopRequest) {
                m_card.RaiseHead1();
                if (m_p.m_iMachineType != 3)
                    m_card.RaiseHead2();
                m_card.RaiseHead3();
            }
            m_card.SetStatusLamps(0);
            WrapRotaryAxes();
            if (!PrinterPass(cut))
                return Visit::EndPage;
            if (!SwitchHeadOut(list))
                return Visit::EndPage;
        }
        return Visit::Next;
    }

    // The head switches before a head's curves: false ends the page without a stop request.
    bool SwitchHeadIn(int list) {
        if (g_bStopRequest)
            return false;
        // Only a machine with the printer has its head to raise (the raise fails without one).
        if (m_p.m_bUsePrinterFun && !m_card.PrinterHeadDown(false))
            return false;
        if (IsTwinMachine(m_p) && !m_p.m_bM83050 && !m_card.SwitchToSecondHead(list == 1))
            return false;
        if (m_p.m_bTapeFun && m_p.m_iMachineType == 4 && !m_card.SwitchToTapeHead(list == 2))
            return false;
        if (m_p.m_bIsGearMachine && list == 2 && !m_card.SwitchGearMachineCutter(true))
            return false;
        return true;
    }

    bool SwitchHeadOut(int list) {
        if (IsTwinMachine(m_p) && !m_p.m_bM83050 && list == 1 && !m_card.SwitchToSecondHead(false))
            return false;
        if (m_p.m_bIsGearMachine && list == 2 && !m_card.SwitchGearMachineCutter(false))
            return false;
        return g_bCardRunning[m_c] != 0;
    }

    // On the twin machines the gantry keeps the head clear of the automatic tool-setting points.
    void AvoidToolSetters(int list) {
        if (m_p.m_iMachineType != 4 || !m_p.m_bisS3)
            return;
        const bool checked = list == 0 || (m_p.m_bisS3_T && (list == 1 || (list == 2 && m_p.m_bTapeFun)));
        if (!checked)
            return;
        auto headPoint = [&]() {
            m_card.UpdatePositions();
            CPoint3D point = m_card.ReadMachinePosition();
            point.m_dZ = 0.0;
            m_card.ApplyHeadOffset(list, point, 0);
            return point;
        };
        const double x1 = m_p.m_dAutoDuidaoPtX;
        const double y1 = m_p.m_dAutoDuidaoPtY;
        const double x2 = m_p.m_dAutoDuidaoPtX2;
        const double y2 = m_p.m_dAutoDuidaoPtY2;
        auto awayFromRear = [&](double sx, double sy) {
            const CPoint3D at = headPoint();
            if (std::abs(at.m_dX - sx) < 100.0 && sx != 0.0 && sy != 0.0 && at.m_dY - sy > -100.0 &&
                at.m_dY > 200.0 && sy > m_p.m_dTableSizeY)
                m_card.MoveAxis2By(-200.0);
        };
        awayFromRear(x1, y1);
        awayFromRear(x2, y2);
        const CPoint3D at = headPoint();
        if (std::abs(at.m_dX - x1) < 100.0 && x1 != 0.0 && y1 != 0.0 && at.m_dY - y1 < 100.0 &&
            at.m_dY < m_p.m_dTableSizeY - 200.0 && y1 < 0.0)
            m_card.MoveAxis2By(200.0);
        const int port = list == 0   ? m_p.m_iPunchUpPort
                         : list == 1 ? m_p.m_iPunchDownPort
                                     : m_p.m_combo_Cutter3Port;
        m_card.SetOutputOn(1, port);
    }

    // Waits for the curve's path: false when the page must end. A curve that the finished
    // preparation left without a path of its own (a router's curves cut as one path) goes on.
    bool WaitUntilReady(const CCompoundCurve& curve) {
        while (!curve.GetJob().m_bPathReady) {
            if (g_bStopRequest)
                return false;
            if (m_card.m_bPreparationEnded) {
                if (m_card.m_hPathThread.Joinable())
                    m_card.m_hPathThread.Join();
                if (m_pathResult == 0) {
                    Stop();
                    return false;
                }
                if (!curve.GetJob().m_bPathReady)
                    return true;
            }
            Sleep(kReadyPollMs);
        }
        return true;
    }

    Visit SendCurves(int list, int cut, int beam, int pass) {
        const int tool = Tool(list);
        const bool dual = IsDualBeam(m_p);
        const bool twoPass = list == 2 && IsTwinMachine(m_p);
        std::vector<CCompoundCurve*>& curves = List(cut);
        const std::size_t count = curves.size();
        for (std::size_t i = 0; i < count; ++i) {
            CCompoundCurve* curve = curves[i];
            const bool first = i == 0;
            const bool last = i + 1 == count;
            m_card.m_bFirstPass = first ? 1 : 0;
            m_card.m_bLastPass = last ? 1 : 0;
            // The beam is written only once the preparation is done with the curve.
            if (!WaitUntilReady(*curve))
                return Visit::EndPage;
            if (dual)
                curve->m_nKissCutVariant = beam;
            if (twoPass && curve->m_nKissCutVariant != pass)
                continue;
            curve->m_iRunMark = 0;
            {
                std::lock_guard<std::mutex> lock(m_card.m_hRunListMutex);
                m_card.m_RunCurves.push_back(curve);
            }
            if (tool == kVCut && std::abs(m_p.m_dClinedAngle[list]) < kLeastVCutAngle) {
                const CString text = GetLangText(kTextVCutAngle);
                AfxMessageBox(text, MB_OK);
                WriteLog(CString("error - ") + text);
                return Visit::EndPage;
            }
            if (!CutByToolPath(tool)) {
                if (!SendDepthPasses(list, curve, beam, first, last))
                    return Visit::EndPage;
            } else if (!curve->Job().m_vecMachinePoints.empty()) {
                m_card.SendToolPath(m_cardNumber, list, curve->Job().m_vecMachinePoints, curve, m_context, 0);
            }
            if (!g_bCardRunning[m_c] || g_bStopRequest)
                return Visit::EndPage;
        }
        return Visit::Next;
    }

    // False when a pass failed: the page ends at once.
    bool SendDepthPasses(int list, CCompoundCurve* curve, int beam, bool firstCurve, bool lastCurve) {
        return m_card.SendDepthPasses(m_cardNumber, list, curve, beam, firstCurve, lastCurve, m_context);
    }

    // Brings the rotary axes 4, 6 and 8 into one turn, keeping their angle.
    void WrapRotaryAxes() {
        for (int axis : {4, 6, 8}) {
            const short profile = m_card.m_nAxisProfile[axis];
            if (profile <= 0)
                continue;
            const double angle = m_card.GetAxisPos(axis);
            const double turns = std::trunc(angle / 360.0 + 0.5);
            // Rounded, as the knife's wrap does: truncation puts a negative angle one pulse short.
            const long pulses = std::lround((angle - 360.0 * turns) * m_card.m_dAxisPulsePerMm[axis - 1]);
            const short card = static_cast<short>(m_card.GetAxisCardNo(axis));
            CardSetPrfPos(card, profile, pulses);
            CardSynchAxisPos(card, 1L << (profile - 1));
        }
    }

    // The printer head's visit after a list: the print items and texts of all its curves go to the
    // first curve, which is printed. False ends the page.
    bool PrinterPass(int cut) {
        if (!m_p.m_bUsePrinterFun || g_bStopRequest)
            return true;
        m_card.SwitchToPrinter(true);
        std::vector<CCompoundCurve*>& curves = List(cut);
        for (std::size_t i = 1; i < curves.size(); ++i) {
            CCompoundCurve::RunPart* other = curves[i]->RunListsIfMade();
            if (other == nullptr)
                continue;
            CCompoundCurve::RunPart& first = curves[0]->RunLists();
            for (auto& item : other->m_vecPrintPositions)
                first.m_vecPrintPositions.push_back(std::move(item));
            first.m_aPrintTexts.insert(first.m_aPrintTexts.end(), other->m_aPrintTexts.begin(),
                                       other->m_aPrintTexts.end());
            other->m_vecPrintPositions.clear();
            other->m_aPrintTexts.clear();
        }
        for (CCompoundCurve* curve : curves) {
            if (g_bStopRequest) {
                m_card.PrinterHeadDown(false);
                m_card.SwitchToPrinter(false);
                return false;
            }
            CCompoundCurve::RunPart* run = curve->RunListsIfMade();
            if (run != nullptr && !run->m_aPrintTexts.empty()) {
                // A refused or failed print starts nothing: the buffer holds no print to run.
                m_card.m_iSendResult[m_c] = m_card.RunPrintContours(
                    run->m_vecPrintPositions, run->m_aPrintTexts, m_p.m_dPrinterHeight, m_context);
                if (!g_bStopRequest) {
                    if (m_card.m_iSendResult[m_c] != 0 && !m_card.m_bCrdStarted[m_c] &&
                        m_card.StartCrdOnce(m_cardNumber) != 0) {
                        m_card.PrinterHeadDown(false);
                        m_card.SwitchToPrinter(false);
                        return false;
                    }
                    if (m_card.m_bCrdStarted[m_c])
                        m_card.WaitCrdDone(m_cardNumber);
                }
            }
            m_card.PrinterHeadDown(false);
        }
        m_card.SwitchToPrinter(false);
        return true;
    }

    // The tape pieces of a curve: its stretches when the job made them, else each edge of its
    // vertex chain (the dots stay the curve's).
    static std::vector<std::vector<CDot*>> TapePieces(CCompoundCurve& curve) {
        const CCompoundCurve::RunPart* run = curve.RunListsIfMade();
        if (run != nullptr && !run->m_vecPrintPositions.empty())
            return run->m_vecPrintPositions;
        std::vector<std::vector<CDot*>> pieces;
        for (int i = 0; i + 1 < curve.m_aVertices.GetSize(); ++i)
            pieces.push_back({curve.m_aVertices[i], curve.m_aVertices[i + 1]});
        return pieces;
    }

    // The tape head's visit: every curve's pieces taped, then the head back. The page ends when
    // stopped or when the coordinate system cannot start.
    Visit TapeVisit(int list) {
        if (List(list).empty() || g_bStopRequest)
            return Visit::Next;
        g_bCardRunning[m_c] = 1;
        m_card.UpdatePositions();
        m_card.m_pLastPoint = std::make_unique<CPoint3D>(m_card.ReadMachinePosition());
        m_card.SetupLookAhead(m_cardNumber, list);
        const bool type4 = m_p.m_iMachineType == 4;
        if (type4)
            m_card.SwitchToTapeHead(true);
        const double z = m_p.m_MaximalCutterDepthX[list] + m_p.m_CutterDepthAdd[list];
        for (CCompoundCurve* curve : List(list)) {
            if (g_bStopRequest) {
                if (type4)
                    m_card.SwitchToTapeHead(false);
                return Visit::EndPage;
            }
            m_card.m_iSendResult[m_c] = 1;
            if (m_card.RunLineContours(list, TapePieces(*curve), z, m_context) == 0)
                m_card.m_iSendResult[m_c] = 0;
            if (!g_bStopRequest) {
                if (m_card.m_iSendResult[m_c] != 0 && !m_card.m_bCrdStarted[m_c] &&
                    m_card.StartCrdOnce(m_cardNumber) != 0) {
                    if (type4)
                        m_card.SwitchToTapeHead(false);
                    return Visit::EndPage;
                }
                if (m_card.m_bCrdStarted[m_c])
                    m_card.WaitCrdDone(m_cardNumber);
            }
        }
        if (type4) {
            if (!g_bStopRequest)
                m_card.MoveAxis4To(0.0);
            m_card.OutputOffWait(1, m_p.m_combo_Cutter3Port, 50);
            m_card.SwitchToTapeHead(false);
        } else if (!g_bStopRequest) {
            if (list == 0)
                m_card.MoveAxis4To(0.0);
            else if (list == 1)
                m_card.MoveAxis6To(0.0);
            else
                m_card.MoveAxis8To(0.0);
        }
        g_bCardRunning[m_c] = 0;
        return g_bStopRequest ? Visit::EndPage : Visit::Next;
    }

    void End() {
        // The worker ends at the stop request or at its last curve; the curves it works on are
        // reset only after it.
        if (m_card.m_hPathThread.Joinable())
            m_card.m_hPathThread.Join();
        if (m_reverseCut != nullptr && !m_registration.used && !m_registration.byReverse)
            m_reverseCut->RestoreJob();
        m_card.EndPageRegistration(m_registration);
        m_card.SwitchToSecondHead(false);
        // The cutting run sees the page's stop request after the job reset has cleared it.
        const bool stopped = g_bStopRequest != 0;
        m_card.FinishJob(static_cast<short>(m_cardNumber), m_card.m_bFrameTraced != 0);
        if (stopped)
            g_bStopRequest = 1;
        g_bPageCutting = 0;
    }

    CNewMotionCard& m_card;
    const MachineParameters& m_p;
    int m_cardNumber;
    int m_c;
    void* m_context;
    HeadOutputs m_outputs;
    std::array<int, kSequencedCutterCount> m_order{};
    std::atomic<int> m_pathResult{-1};
    std::unique_ptr<CDialogReverseCut> m_reverseCut;
    CNewMotionCard::PageRegistration m_registration;
};

}  // namespace

bool CNewMotionCard::ConfirmReverseCut(CDialogReverseCut& probe) {
    if (!m_Para.m_bStartSearchSideFunction)
        return true;
    if (AfxMessageBox(GetLangText(kTextConfirmReverseCut), MB_YESNO | MB_SYSTEMMODAL) != IDYES)
        return false;
    // The sheet reaches from the table origin, where the job assumes its corner, to the job's far
    // corner; its width is what the corner location probes along.
    m_rcSheet.Set(m_Para.m_dTableOriginX, m_JobBox.m_dMaxX, m_Para.m_dTableOriginY, m_JobBox.m_dMaxY, 0.0,
                  0.0);
    const CPoint3D corner(m_rcSheet.m_dMinX, m_rcSheet.m_dMinY, 0.0);
    return probe.LocateSheetCorner(m_rcSheet.m_dMaxX - m_rcSheet.m_dMinX, corner, 0);
}

std::array<int, kSequencedCutterCount> CNewMotionCard::HeadVisitOrder(
    const int sequence[kSequencedCutterCount]) {
    std::array<int, kSequencedCutterCount> order{};
    for (int b = 0; b < kSequencedCutterCount; ++b)
        order[static_cast<std::size_t>(b)] = sequence[b];
    for (int b = 0; b < kSequencedCutterCount; ++b)
        for (int c = 0; c < kSequencedCutterCount; ++c)
            if (sequence[c] == b + 1)
                order[static_cast<std::size_t>(b)] = c + 1;
    return order;
}

std::vector<double> CNewMotionCard::DepthPassIncrements(double total, double step, double last) {
    if (step < 0.1)
        step = total;
    std::vector<double> built;
    if (last > 0.05) {
        total -= last;
        built.push_back(last);
    }
    // A curve without depth has no pass.
    if (step <= 0.0 || total <= 0.0)
        return std::vector<double>(built.rbegin(), built.rend());
    const int n = static_cast<int>(std::trunc(total / step));
    const double remainder = total - step * n;
    if (std::abs(remainder) > 0.01)
        built.push_back(remainder);
    built.insert(built.end(), static_cast<std::size_t>(std::max(n, 0)), step);
    return std::vector<double>(built.rbegin(), built.rend());
}

bool CNewMotionCard::SendDepthPasses(int card, int list, CCompoundCurve* curve, int beam, bool firstCurve,
                                     bool lastCurve, void* context) {
    const MachineParameters& p = m_Para;
    const bool secondBeam = IsDualBeam(p) && beam == 1;
    double add = p.m_CutterDepthAdd[list];
    if (HeadUseCodeIs2Or3(list))
        add = p.m_CutterDepthAdd_X[list];
    else if (secondBeam && list == 1)
        add = p.m_CutterDepthAdd_S3T_3;
    // The try-out runs the whole page with the tool above the material.
    const int tool = p.m_iCurrentTool[JobListHead(list)];
    const int toolIndex = tool >= 0 && tool < kToolCount ? tool : 0;
    if (g_bTryoutRun)
        add -= 1.5 * (p.m_dMaterialThickness + p.m_dCutterUpHeight[toolIndex]);
    const double deepest =
        secondBeam && list == 1 ? p.m_MaximalCutterDepth_S3T_3 : p.m_MaximalCutterDepthX[list];
    double z = deepest + add - p.m_dMaterialThickness;
    const std::vector<double> passes =
        DepthPassIncrements(curve->m_dSpeed1, curve->m_dSpeed2, curve->m_dSpeed3);
    for (std::size_t k = 0; k < passes.size(); ++k) {
        z += passes[k];
        m_bFirstPass = firstCurve && k == 0 ? 1 : 0;
        m_bLastPass = lastCurve && k + 1 == passes.size() ? 1 : 0;
        if (SendCurvePass(card, list, curve, z, context) == -1)
            return false;
    }
    return true;
}

void CNewMotionCard::SwitchHeadOutputs(int card, int list, bool on) {
    HeadOutputs outputs(*this, card);
    const int tool = m_Para.m_iCurrentTool[JobListHead(list)];
    if (on)
        outputs.On(list, tool, m_iHeadPass);
    else
        outputs.Off(list, tool, m_iHeadPass);
}

bool CNewMotionCard::IsBlockedForRun() {
    bool manual = false;
    {
        std::lock_guard<std::mutex> lock(m_hRunMutex);
        manual = m_bManualOperation != 0;
    }
    return m_bBusy != 0 || m_bToolSettingBusy != 0 || g_bHomingAll != 0 || manual;
}

int CNewMotionCard::RunCuttingPage(int card, void* context) {
    PageRun run(*this, card, context);
    run.Run();
    return -1;
}
