// Height-map probing: the surface height at every grid point of the map in use, measured by the
// analog sensor while head 4 runs along each row, or by lowering the touch probe at each point.
// Rows are visited in a serpentine: even rows from column 0 up, odd rows from the last column down.
#include <cmath>

#include "base/CommandNumbers.h"
#include "base/LangTable.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/CardHooks.h"
#include "machine/card/CardJob.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "machine/measure/HeightMap.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

std::atomic<int> g_bHeightMapChecking{0};

namespace {

constexpr int kStartFailedText = 637;
constexpr int kHeightMapDoneText = 638;
constexpr int kReferenceHead = 4;
constexpr int kRouterTool = 7;
// A grid point counts as reached this close before it in the direction of travel, mm.
constexpr double kReachedMm = 0.1;
// The gear machine's probe stays this far inside the table's edges, mm.
constexpr double kEdgeInset = 25.0;
// The touch probe's lift moves use the speeds and acceleration of this tool type.
constexpr int kProbeToolType = 4;

// Heights are stored cut toward zero to whole hundredths of a millimetre.
double ToHundredths(double height) {
    return std::trunc(height * 100.0) / 100.0;
}

CPoint3D Flat(const CPoint3D& point) {
    return CPoint3D(point.m_dX, point.m_dY, 0.0);
}

// The end of a finished probing: the dialog redraws, and the height range decides the answer.
int FinishHeightMap(const CHeightMap& map) {
    ruviri::SendWindowCommand(map.GetNotifyWindow(), IDC_HEIGHT_MAP_PROBED);
    if (!map.CheckHeightRange())
        return 0;
    AfxMessageBox(GetLangText(kHeightMapDoneText), MB_SYSTEMMODAL);
    return 1;
}

}  // namespace

int CNewMotionCard::ProbeHeightMap() {
    CHeightMap* main = g_pHeightMap[0];
    if (main == nullptr)
        return 0;
    if (main->m_Para.m_bHeightMapMeasureMode)
        return ProbeHeightMapByTouch();
    const int mapIndex = main->m_Para.m_bStartTemporaryHeightMap ? 1 : 0;
    if (g_pHeightMap[mapIndex] == nullptr)
        return 0;
    CHeightMap& map = *g_pHeightMap[mapIndex];

    UpdatePositions();
    const CPoint3D start(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0.0);
    m_bAbortHeightMap = 0;
    StartSuction();
    SetCurrentHead(kReferenceHead);
    const int countX = map.GetCountX();
    const int countY = map.GetCountY();
    for (int row = 0; row < countY && !m_bAbortHeightMap; ++row) {
        const bool forward = row % 2 == 0;
        const CPoint3D first = Flat(map.GetPoint(forward ? 0 : countX - 1, row));
        const CPoint3D last = Flat(map.GetPoint(forward ? countX - 1 : 0, row));
        if (!ScanHeightMapRow(row, countX, forward, first, last, mapIndex)) {
            g_bHeightMapChecking = 0;
            return 0;
        }
    }
    Sleep(20);
    map.NormalizeHeights();
    StopSuction();
    if (!m_bAbortHeightMap)
        MoveToPoint(1, kReferenceHead, 0, start, 2);
    g_bHeightMapChecking = 0;
    return FinishHeightMap(map);
}

bool CNewMotionCard::ScanHeightMapRow(int row, int countX, bool forward, const CPoint3D& start,
                                      const CPoint3D& end, int mapIndex) {
    MoveToPoint(1, kReferenceHead, 0, start, 0);
    // The move along the row is queued, not started: the measuring starts it.
    SetupLookAhead(1, kReferenceHead);
    SendMoveSegments(1, kReferenceHead, 0, end, 0, 0, nullptr, 0, nullptr);
    return MeasureRowWhileMoving(row, countX, forward, mapIndex) != 0;
}

int CNewMotionCard::MeasureRowWhileMoving(int row, int countX, bool forward, int mapIndex) {
    long space = 0;
    CardCrdSpace(1, 1, &space, 0);
    CardCrdDataEx(1, 1, nullptr, 0);
    CHeightMap& map = *g_pHeightMap[mapIndex];
    const int step = forward ? 1 : -1;
    int column = forward ? 0 : countX - 1;
    auto measure = [&](CPoint3D point) {
        point.m_dZ = ToHundredths(ReadAnalogSensorFast());
        map.SetPoint(column, row, point);
        column += step;
    };
    measure(map.GetPoint(column, row));

    UpdatePositions();
    if ((CardCrdStart(1, 1, 0) & 0xFFFF) != 0) {
        ShowAndLogRunError(kStartFailedText);
        return 0;
    }
    m_bCrdStarted[0] = 1;
    short run = 0;
    long segment = 0;
    CardCrdStatus(1, 1, &run, &segment, 0);
    while (run != 0 || g_bCardPaused[0]) {
        if (m_bAbortHeightMap || !PollRunMessages(*this) || m_bStopMotion[0]) {
            StopCard(1);
            break;
        }
        // At most one point per pass, in the order of the row.
        if (forward ? column < countX : column >= 0) {
            const CPoint3D target = map.GetPoint(column, row);
            UpdatePositions();
            const double x = g_ptMachinePos.m_dX;
            if (forward ? x >= target.m_dX - kReachedMm : x <= target.m_dX + kReachedMm)
                measure(target);
        }
        CardCrdStatus(1, 1, &run, &segment, 0);
    }
    EnableAxes(1);
    g_bCardRunning[0] = 0;
    g_bCardPaused[0] = 0;
    return 1;
}

// A trapezoid move of the lift axis to the position (mm) at the probe tool's fast speed, waited
// for; a stop of card 1 ends it at once.
void CNewMotionCard::MoveLiftAxisTo(int axis, double position) {
    const MachineParameters& p = m_Para;
    if (axis < 1 || axis > kAxisCount || m_nAxisProfile[axis] <= 0)
        return;
    const short profile = m_nAxisProfile[axis];
    SetSearchTrap(profile, p.m_dCUtterAcc[kProbeToolType], p.m_dCUtterAcc[kProbeToolType]);
    const double velocity = p.m_dCutterFastSpeed[kProbeToolType] * 1000.0 * p.m_dPulseStep[2] / 1000.0 / 60.0;
    StartSearchMove(profile, std::trunc(position * p.m_dPulseStep[axis - 1]), velocity);
    for (;;) {
        if (m_bStopMotion[0]) {
            StopCard(1);
            return;
        }
        ReadInputWord(1);
        if (!IsAxisMoving(1, profile))
            return;
        UpdatePositions();
        Sleep(0);
    }
}

int CNewMotionCard::ProbeHeightMapByTouch() {
    const MachineParameters& p = m_Para;
    g_bStopRequest = 0;
    CHeightMap* main = g_pHeightMap[0];
    if (main == nullptr)
        return 0;
    const int mapIndex = main->m_Para.m_bStartTemporaryHeightMap ? 1 : 0;
    if (g_pHeightMap[mapIndex] == nullptr || main->m_Para.m_comboPort4HeightMode <= 0)
        return 0;
    CHeightMap& map = *g_pHeightMap[mapIndex];

    UpdatePositions();
    m_bAbortHeightMap = 0;
    StartSuction();
    const bool router = p.m_iCurrentTool[0] == kRouterTool;
    const bool secondCutter = router && p.m_bIsGearMachine;
    const bool punchUp = p.m_iMachineType == 4 && p.m_bisS3;
    if (secondCutter)
        OutputOnWait(1, p.m_iPort2CutterTwo, p.m_iCutterTwoDelayTime);
    if (punchUp)
        OutputOnWait(1, p.m_iPunchUpPort, 10);
    int axis = 3;
    double depth = p.m_MaximalCutterDepthX[0];
    if (router) {
        axis = p.m_bIsGearMachine ? 3 : 5;
        depth = p.m_MaximalCutterDepthX[1];
    }
    // After a stop the lift axis still goes back up: the stop ended the motion it was meant for.
    auto liftToZero = [&]() {
        m_bStopMotion[0] = 0;
        MoveLiftAxisTo(axis, 0.0);
    };

    MoveLiftAxisTo(axis, depth);
    if (g_bStopRequest) {
        StopSuction();
        g_bHeightMapChecking = 0;
        liftToZero();
        return 0;
    }
    const int countX = map.GetCountX();
    const int countY = map.GetCountY();
    // A stop request ends the probing before the next point as well: each point's probe would
    // give up at once, but the moves between the points would still run.
    for (int row = 0; row < countY && !m_bAbortHeightMap && !g_bStopRequest; ++row)
        for (int j = 0; j < countX && !m_bAbortHeightMap && !g_bStopRequest; ++j) {
            const int column = row % 2 == 0 ? j : countX - 1 - j;
            ProbeGridPointByTouch(column, row, map.GetPoint(column, row), mapIndex);
        }
    if (m_bAbortHeightMap || g_bStopRequest) {
        StopSuction();
        g_bHeightMapChecking = 0;
        liftToZero();
        if (punchUp)
            OutputOffWait(1, p.m_iPunchUpPort, 10);
        return 0;
    }
    MoveLiftAxisTo(axis, 0.0);
    if (g_bStopRequest) {
        StopSuction();
        if (punchUp)
            OutputOffWait(1, p.m_iPunchUpPort, 10);
        g_bHeightMapChecking = 0;
        return 0;
    }
    Sleep(20);
    map.NormalizeHeights();
    if (secondCutter)
        OutputOffWait(1, p.m_iPort2CutterTwo, p.m_iCutterTwoDelayTime);
    StopSuction();
    g_bHeightMapChecking = 0;
    if (punchUp)
        OutputOffWait(1, p.m_iPunchUpPort, 10);
    return FinishHeightMap(map);
}

int CNewMotionCard::ProbeGridPointByTouch(int column, int row, const CPoint3D& gridPoint, int mapIndex) {
    const MachineParameters& p = m_Para;
    const int headKind = p.m_iCurrentTool[0] == kRouterTool ? 1 : 0;
    double x = gridPoint.m_dX;
    double y = gridPoint.m_dY;
    if (p.m_bIsGearMachine) {
        if (x == 0.0)
            x = kEdgeInset;
        else if (x == p.m_dTableSizeX)
            x = p.m_dTableSizeX - kEdgeInset;
        if (y == 0.0)
            y = kEdgeInset;
        else if (y == p.m_dTableSizeY)
            y = p.m_dTableSizeY - kEdgeInset;
    }
    MoveToPoint(1, headKind, 0, CPoint3D(x, y, 0.0), 2);
    const double height = ProbeSurfaceHeight();
    if (g_pHeightMap[mapIndex] != nullptr)
        g_pHeightMap[mapIndex]->SetPoint(column, row,
                                         CPoint3D(gridPoint.m_dX, gridPoint.m_dY, ToHundredths(height)));
    return 1;
}
