// The machine workers that the settings dialogs start (tool setting, test cuts, paper height,
// plot hand-over), the test cuts themselves, the X drive switch of gear machines and the
// continuous jog of one axis. Each worker is the whole body of a thread that the card owns.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/LangTable.h"
#include "base/Log.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/CardNumbers.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/ThreadMessages.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kTextToolSettingEnded = 1291;
constexpr int kTextEdgeDetectionEnded = 1292;
constexpr int kTextOffsetTestEnded = 1293;
constexpr int kTextEccentricTestEnded = 1294;
constexpr int kTextNotHomed = 652;
// Our own texts: what a worker cannot do yet and says so instead of doing nothing.
constexpr int kTextSensorOffsetTestMissing = 9260;
constexpr int kTextPlotHandOverMissing = 9262;

constexpr int kTravel = 2;
constexpr int kLine = 0;

void Log(int text) {
    WriteLog(GetLangText(text).GetString());
}

// Shown (application-modal) and logged, as the job start does for what it cannot run.
int RefuseWithMessage(int text) {
    ShowAndLogRunError(text);
    return 0;
}

}  // namespace

void CNewMotionCard::StartWorker(std::function<void()> body) {
    // Finished workers are let go here so a long session keeps no pile of ended threads; the
    // others are joined when the card goes.
    m_workers.erase(std::remove_if(m_workers.begin(), m_workers.end(),
                                   [](const std::unique_ptr<ruviri::win::Thread>& worker) {
                                       return worker == nullptr || worker->Finished();
                                   }),
                    m_workers.end());
    m_workers.push_back(std::make_unique<ruviri::win::Thread>(std::move(body)));
}

void CNewMotionCard::JoinWorkers() {
    m_workers.clear();
}

bool CNewMotionCard::StartAxisJog(int axis, double distance, double factor) {
    if (!QueueAxisCommand(-1, distance, 1.0, factor, CPoint3D(0, 0, 0), 1))
        return false;
    StartWorker([this, axis] {
        JogAxis(axis);
        m_bBusy = 0;
    });
    return true;
}

int CNewMotionCard::SwitchXDrive(int axis, int on) {
    if (!m_Para.m_bIsGearMachine)
        return 0;
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return 0;
    const int card = GetAxisCardNo(axis);
    const short c = static_cast<short>(card);
    const short profile = m_nAxisProfile[axis];
    StopAxis(card, profile);
    // An axis that never reports standing still must not hold the caller (the settings dialogs
    // call this on the user-interface thread): the switch is refused after the wait.
    constexpr int kStandStillWaitMs = 5000;
    bool standing = false;
    for (int waited = 0; waited < kStandStillWaitMs; ++waited) {
        long status = 0;
        CardGetSts(c, profile, &status, 1);
        if ((status & 0x400) == 0) {
            standing = true;
            break;
        }
        Sleep(1);
    }
    if (!standing) {
        WriteLog(" The X drive was not switched: the axis did not come to a stand.");
        return 0;
    }
    if (on) {
        OutputOnWait(1, m_Para.m_combox_ASwitch_port, 50);
        double position = 0.0;
        CardGetPrfPos(c, profile, &position, 1);
        m_dXDriveSavedPos = position;
    } else {
        OutputOffWait(1, m_Para.m_combox_ASwitch_port, 50);
        CardSetPrfPos(c, profile, std::lround(m_dXDriveSavedPos));
        CardSynchAxisPos(c, 1L << (profile - 1));
    }
    return 1;
}

// --- Tool setting -----------------------------------------------------------------------------

int CNewMotionCard::ToolSettingWorker(std::function<void()> measured) {
    m_bToolSettingBusy = 1;
    const int result = MeasureToolLength(GetCurrentHead());
    if (result != 0 && measured)
        measured();
    m_bToolSettingBusy = 0;
    Log(kTextToolSettingEnded);
    return 1;
}

int CNewMotionCard::MillToolMeasureWorker() {
    m_bToolSettingBusy = 1;
    MeasureMillToolLength(0);
    m_bToolSettingBusy = 0;
    Log(kTextToolSettingEnded);
    return 1;
}

int CNewMotionCard::EdgeDetectionWorker(int kind) {
    int result = 0;
    switch (kind) {
        case 0:
            result = MeasureCircle();
            break;
        case 1:
            result = MeasurePolygon();
            break;
        case 2:
            result = MeasureEllipse();
            break;
        case 3:
            result = MeasureFlange();
            break;
        default:
            return 0;
    }
    Log(kTextEdgeDetectionEnded);
    return result;
}

// --- Test cuts ----------------------------------------------------------------------------------

bool CNewMotionCard::TestCutHeadReady(int head, bool withXY) {
    bool ready = !withXY || (IsAxisHomed(1) && IsAxisHomed(2));
    if (head >= 0 && head < kCutterCount) {
        const int lift = HeadLiftAxis(head);
        const int rotary = HeadRotaryAxis(head);
        if (HeadUsesLiftAxis(head) && lift > 0 && !IsAxisHomed(lift))
            ready = false;
        if (HeadUsesRotaryAxis(head) && rotary > 0 && !IsAxisHomed(rotary))
            ready = false;
    }
    if (!ready)
        ShowAndLogRunError(CString("error - ") + GetLangText(kTextNotHomed));
    return ready;
}

int CNewMotionCard::CutTestPath(int head, const std::vector<CPoint3D>& points) {
    if (points.empty() || m_bJobRunning)
        return 0;
    ManualOperationScope manual(*this);
    m_bStopMotion[0] = 0;
    SetCurrentHead(head);
    SetupLookAhead(1, head);
    int sent = SendMoveSegments(1, head, 0, points.front(), 0, kTravel, nullptr, 0, nullptr);
    if (sent)
        sent = SendToolMove(1, head, 0, points.front(), true, 0, nullptr, false, 0);
    for (std::size_t i = 1; i < points.size() && sent; ++i)
        sent = SendMoveSegments(1, head, 0, points[i], 0, kLine, nullptr, 1, nullptr);
    if (sent)
        sent = SendToolMove(1, head, 0, points.back(), false, 0, nullptr, false, 0);
    if (!sent) {
        StopCard(1);
        return 0;
    }
    StartCrdAndWait(1);
    // A stop ended the manual operation on the way.
    std::lock_guard<std::mutex> lock(m_hRunMutex);
    return m_bManualOperation != 0 ? 1 : 0;
}

CPoint3D CNewMotionCard::TestCutStart(int /*head*/) {
    // The points are the reference point's: the senders add the head's offset to each of them.
    UpdatePositions();
    CPoint3D start = ReadMachinePosition();
    start.m_dZ = 0.0;
    return start;
}

int CNewMotionCard::CutTest2() {
    const int head = GetCurrentHead();
    const int t = head >= 0 && head < kCutterCount ? m_Para.m_iCurrentTool[head] : -1;
    if (!AnyToolOf(t, {0, 2, 5, 12}))
        return 0;
    if (!TestCutHeadReady(head, false))
        return 0;
    // Two 200 mm lines, one along X and one along Y, and a 20 mm line across the end of each, so
    // the two heads' cuts can be compared with a rule.
    const CPoint3D s = TestCutStart(head);
    auto at = [&](double dx, double dy) { return CPoint3D(s.m_dX + dx, s.m_dY + dy, 0.0); };
    int done = CutTestPath(head, {at(0, 0), at(200, 0)});
    if (done)
        done = CutTestPath(head, {at(200, -10), at(200, 10)});
    if (done)
        done = CutTestPath(head, {at(0, 0), at(0, 200)});
    if (done)
        done = CutTestPath(head, {at(-10, 200), at(10, 200)});
    return done;
}

bool CNewMotionCard::EccentricTestAllowed(int head) const {
    if (head == 4)
        return true;
    const int t = head >= 0 && head < kCutterCount ? m_Para.m_iCurrentTool[head] : -1;
    return AnyToolOf(t, {0, 1, 2, 5, 7, 8, 11, 12});
}

int CNewMotionCard::CutTest3() {
    const int head = GetCurrentHead();
    if (!EccentricTestAllowed(head))
        return 0;
    if (!TestCutHeadReady(head, true))
        return 0;
    const double a = m_Para.m_test_square_length;
    const CPoint3D s = TestCutStart(head);
    auto at = [&](double dx, double dy) { return CPoint3D(s.m_dX + dx, s.m_dY + dy, 0.0); };
    return CutTestPath(head, {at(0, 0), at(a, 0), at(a, a), at(0, a), at(0, 0)});
}

int CNewMotionCard::CutTest4() {
    const int head = GetCurrentHead();
    if (!EccentricTestAllowed(head))
        return 0;
    if (!TestCutHeadReady(head, true))
        return 0;
    const double length = m_Para.m_test_line_length + 20.0;
    const CPoint3D s = TestCutStart(head);
    auto at = [&](double dx) { return CPoint3D(s.m_dX + dx, s.m_dY, 0.0); };
    // Out along +X and back over the same path: an eccentric knife leaves two parallel cuts.
    return CutTestPath(head, {at(0), at(length), at(-20.0)});
}

int CNewMotionCard::CutTestSensor() {
    return RefuseWithMessage(kTextSensorOffsetTestMissing);
}

int CNewMotionCard::OffsetTestWorker() {
    if (m_Para.m_bOffsetConfigurationFuncionUseSensor)
        CutTestSensor();
    else
        CutTestCircle(GetCurrentHead());
    Log(kTextOffsetTestEnded);
    return 1;
}

int CNewMotionCard::TestCut2Worker() {
    CutTest2();
    Log(kTextOffsetTestEnded);
    return 1;
}

int CNewMotionCard::TestCut3Worker() {
    CutTest3();
    Log(kTextEccentricTestEnded);
    return 1;
}

int CNewMotionCard::TestCut4Worker() {
    CutTest4();
    Log(kTextEccentricTestEnded);
    return 1;
}

// --- Paper height and plot ----------------------------------------------------------------------

int CNewMotionCard::PaperHeightWorker() {
    return HomePaperStack();
}

int CNewMotionCard::PlotWorker() {
    if (m_pDoc == nullptr)
        return 1;
    // The document's hand-over to the plot program is not in this program: nothing is sent, so
    // the plot run says so and ends.
    return RefuseWithMessage(kTextPlotHandOverMissing);
}

// --- Panel feed, dialog move, paper feed and paper stack ------------------------------------------

int CNewMotionCard::PanelOperationWorker() {
    const int result = RunPanelOperation(0.0, 0);
    ruviri::SetBottomPanelIdle();
    return result != 0 ? 1 : 0;
}

int CNewMotionCard::DialogMoveWorker() {
    return RunDialogMove();
}

int CNewMotionCard::PaperFeedWorker() {
    return FeedMaterial(0.0, 0);
}

int CNewMotionCard::PaperLiftWorker() {
    return PositionPaperStack() ? 1 : 0;
}
