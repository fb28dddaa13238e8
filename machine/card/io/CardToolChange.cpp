// The router's tool magazine: its opening and closing output, and the automatic mill tool change
// that puts the spindle's tool into a free station and takes the new one.
#include <cmath>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

constexpr int kStationEmptyText = 1448;
constexpr int kNoFreeStationText = 1449;
constexpr int kTooCloseToRowText = 1462;
constexpr int kMagazineNotOpenedText = 2200;

// Moves at the travel height, and down into and up out of a station.
constexpr int kTravelMove = 6;
constexpr int kStationMove = 7;
// The magazine opening refuses a tool point closer than this to the magazine row, mm.
constexpr double kOpeningClearance = 10.0;
// A head closer than this in front of the row first backs off by the same distance, mm.
constexpr double kBackOff = 100.0;
// Near the station the change waits for the magazine instead of a fixed pause, mm.
constexpr double kNearStation = 300.0;

bool HoldsTool(int index, const CString& name) {
    return index >= 0 && index <= 3 && !name.IsEmpty();
}

int OffsetDelay(int ms, int fallback) {
    return ms < 200 || ms > 2000 ? fallback : ms;
}

}  // namespace

// The head's moves add its offset to their targets, so the current position is taken back by
// removing it: a move to this point returns the head to where it stands now.
CPoint3D CNewMotionCard::CurrentPointOfHead(int head) {
    UpdatePositions();
    CPoint3D point(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0.0);
    RemoveHeadOffset(head, false, point, 0);
    point.m_dZ = 0.0;
    return point;
}

void CNewMotionCard::EditMillToolLib(const std::function<void(MillToolLibParameters&)>& change) {
    std::lock_guard lock(m_hMillToolLibMutex);
    change(m_MillToolLib);
}

// --- Magazine up and down ---------------------------------------------------------------------------

int CNewMotionCard::OpenToolMagazine() {
    m_bMagazineOpened = 0;
    const CPoint3D tool = CurrentPointOfHead(0);
    const MillToolLibParameters lib = CopyMillToolLib();
    const bool tooClose = std::fabs(tool.m_dY - lib.m_toolStationPosy[0]) < kOpeningClearance;
    m_bMagazineRowChecked = 1;
    if (tooClose) {
        ShowAndLogRunError(kTooCloseToRowText);
        m_bMagazineFailed = 1;
        return 0;
    }
    OutputOnWait(1, lib.m_combo_ToolTableUpDownPort, 100);
    if (IsOutputOn(1, lib.m_combo_ToolTableUpDownPort))
        m_bMagazineOpened = 1;
    return 1;
}

int CNewMotionCard::CloseToolMagazine() {
    const int port = CopyMillToolLib().m_combo_ToolTableUpDownPort;
    OutputOffWait(1, port, 200);
    return IsOutputOn(1, port) ? 0 : 1;
}

void CNewMotionCard::OpenToolMagazineThread() {
    OpenToolMagazine();
}

void CNewMotionCard::CloseToolMagazineThread() {
    CloseToolMagazine();
}

// --- Tool change ----------------------------------------------------------------------------------------

bool CNewMotionCard::ToolChangeStopped() {
    if (!m_bStopMotion[0] && !g_bStopRequest)
        return false;
    StopCard(1);
    return true;
}

int CNewMotionCard::MoveAndPoll(int headKind, const CPoint3D& target, int moveKind) {
    MoveToPoint(1, headKind, 0, target, moveKind);
    PollRunMessages(*this);
    return ToolChangeStopped() ? 0 : 1;
}

// Waits for the magazine opening of the tool change. An opening that ended without the output
// reading on would leave this wait without an end, so it ends the change as a failure (text 2200).
int CNewMotionCard::WaitForMagazine() {
    while (!m_bMagazineOpened) {
        if (m_bMagazineFailed || g_bStopRequest) {
            StopCard(1);
            return 0;
        }
        if (m_hMagazineThread.Finished() && !m_bMagazineOpened) {
            StopCard(1);
            ShowAndLogRunError(kMagazineNotOpenedText);
            return 0;
        }
        PollRunMessages(*this);
        if (m_bStopMotion[0]) {
            StopCard(1);
            return 0;
        }
        Sleep(1);
    }
    return 1;
}

int CNewMotionCard::SelectMillTool(int toolIndex, const CString& toolName, int& changed) {
    changed = 0;
    const MillToolLibParameters lib = CopyMillToolLib();
    if (lib.m_CurrentToolIndex == toolIndex && lib.m_CurrentToolName == toolName)
        return 1;
    for (int s = 0; s < kToolStationCount; ++s) {
        if (lib.m_toolStationToolIndex[s] != toolIndex || lib.m_toolStationToolName[s] != toolName)
            continue;
        changed = 1;
        ToolOff(1, m_Para.m_iSpindlePort, 10);
        if (!RaiseHead1())
            return 0;
        return ChangeMillTool(0, s);
    }
    return 1;
}

int CNewMotionCard::ChangeMillTool(int headKind, int station) {
    if (station < 0 || station >= kToolStationCount)
        return 0;
    const MachineParameters& para = m_Para;
    MillToolLibParameters lib = CopyMillToolLib();
    if (!HoldsTool(lib.m_toolStationToolIndex[station], lib.m_toolStationToolName[station])) {
        ShowAndLogRunError(kStationEmptyText);
        return 0;
    }
    const bool spindleHoldsTool = HoldsTool(lib.m_CurrentToolIndex, lib.m_CurrentToolName);
    int freeStation = -1;
    if (spindleHoldsTool) {
        for (int s = 0; s < kToolStationCount && freeStation < 0; ++s)
            if (lib.m_toolStationToolIndex[s] < 0)
                freeStation = s;
        if (freeStation < 0) {
            ShowAndLogRunError(kNoFreeStationText);
            return 0;
        }
    }
    g_bStopRequest = 0;
    double approach = para.m_dOffsetDis4SwithTool < 5.0 ? 10.0 : para.m_dOffsetDis4SwithTool;
    const int putDelay = OffsetDelay(para.m_iDelay4PutTool, 200);
    const int getDelay = OffsetDelay(para.m_iDelay4GetTool, 500);
    const int gripper = lib.m_combo_GripperPort;
    const double row = lib.m_toolStationPosy[0];

    CPoint3D p = CurrentPointOfHead(0);
    if (p.m_dY - row < kBackOff) {
        if (!MoveAndPoll(headKind, CPoint3D(p.m_dX, p.m_dY + kBackOff, 0.0), kTravelMove))
            return 0;
        p = CurrentPointOfHead(0);
    }
    if (std::fabs(p.m_dY - row) < approach) {
        ShowAndLogRunError(kTooCloseToRowText);
        return 0;
    }
    if (row > p.m_dY)
        approach = -approach;

    m_bMagazineOpened = 0;
    m_bMagazineFailed = 0;
    m_bMagazineRowChecked = 0;
    m_hMagazineThread = ruviri::win::Thread([this] { OpenToolMagazineThread(); });
    // Whatever way the change ends, the opening has ended before it returns.
    struct JoinOnExit {
        ruviri::win::Thread& thread;
        ~JoinOnExit() { thread.Join(); }
    } join{m_hMagazineThread};
    // The opening checks the head's distance to the row where the change checked it: a thread
    // that started late would otherwise see the head already over the station, on the row.
    while (!m_bMagazineRowChecked && !m_hMagazineThread.Finished())
        Sleep(0);

    // The opening wait after a move to the station's travel point, then one poll and the stop check.
    auto arriveAt = [&](double x, double y) {
        MoveToPoint(1, headKind, 0, CPoint3D(x, y, 0.0), kTravelMove);
        Sleep(300);
        if (!WaitForMagazine())
            return false;
        PollRunMessages(*this);
        return !ToolChangeStopped();
    };

    if (spindleHoldsTool) {
        const double x = lib.m_toolStationPosx[freeStation];
        const double y = lib.m_toolStationPosy[freeStation];
        const double z = lib.m_toolStationPosz[freeStation];
        if (!MoveAndPoll(headKind, CPoint3D(x + approach, y + approach, 0.0), kTravelMove))
            return 0;
        if (!arriveAt(x, y))
            return 0;
        if (!MoveAndPoll(headKind, CPoint3D(x, y, z), kStationMove))
            return 0;
        OutputOnWait(1, gripper, putDelay);
        if (!MoveAndPoll(headKind, CPoint3D(x, y, 0.0), kStationMove))
            return 0;
        EditMillToolLib([&](MillToolLibParameters& set) {
            set.m_toolStationToolIndex[freeStation] = set.m_CurrentToolIndex;
            set.m_toolStationToolName[freeStation] = set.m_CurrentToolName;
            set.m_CurrentToolIndex = -1;
            set.m_CurrentToolName.Empty();
        });
    }

    const double x = lib.m_toolStationPosx[station];
    const double y = lib.m_toolStationPosy[station];
    const double z = lib.m_toolStationPosz[station];
    if (std::hypot(p.m_dX - x, p.m_dY - y) < kNearStation) {
        if (!WaitForMagazine())
            return 0;
    } else {
        Sleep(500);
    }
    if (!arriveAt(x, y))
        return 0;
    OutputOnWait(1, gripper, 100);
    if (!MoveAndPoll(headKind, CPoint3D(x, y, z), kStationMove))
        return 0;
    OutputOffWait(1, gripper, getDelay);
    if (!MoveAndPoll(headKind, CPoint3D(x, y, 0.0), kStationMove))
        return 0;
    ChangeMillToolLib([&](MillToolLibParameters& set) {
        set.m_CurrentToolIndex = set.m_toolStationToolIndex[station];
        set.m_CurrentToolName = set.m_toolStationToolName[station];
        set.m_toolStationToolIndex[station] = -1;
        set.m_toolStationToolName[station].Empty();
    });
    CloseToolMagazine();
    return 1;
}
