// Edge probing with the analog distance sensor on head 4: the head moves along a line or an arc at
// probing speed while the sensor is watched, and stops at the first jump of the reading, which is
// where the material's edge lies.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/LangTable.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardCalls.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"
#include "platform/mfc/MessageBox.h"

namespace {

constexpr int kStartFailedText = 637;
constexpr int kReferenceHead = 4;
// A change of the reading by more than this share of the material thickness is an edge.
constexpr double kEdgeShare = 0.6;
// The arc search runs at this fixed speed.
constexpr double kArcSearchSpeed = 0.5;
// The arc search turns this far from its start, degrees.
constexpr double kArcSearchTurn = 178.0;
// The searches turn back this far past the edge they found, mm.
constexpr double kPastEdge = 0.5;
// The sweep of FindEdgeNear covers an arc of this length, at most kMaxSweep degrees.
constexpr double kSweepLength = 100.0;
constexpr double kMaxSweep = 40.0;

double Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// The angle of the line from centre to point, 0 to 360 degrees from the X axis.
double AngleOf(const CPoint3D& centre, const CPoint3D& point) {
    const double a = Degrees(std::atan2(point.m_dY - centre.m_dY, point.m_dX - centre.m_dX));
    return a < 0.0 ? a + 360.0 : a;
}

double DistanceOf(const CPoint3D& a, const CPoint3D& b) {
    return std::hypot(b.m_dX - a.m_dX, b.m_dY - a.m_dY);
}

CPoint3D OnCircle(const CPoint3D& centre, double radius, double degrees) {
    return CPoint3D(centre.m_dX + radius * std::cos(Radians(degrees)),
                    centre.m_dY + radius * std::sin(Radians(degrees)), 0.0);
}

bool CoordinateSystemRuns() {
    short run = 0;
    long segment = 0;
    CardCrdStatus(1, 1, &run, &segment, 0);
    return run == 1;
}

// Head 4's moves take their speed from its cutting speed parameter: the probing speed stands in
// for it while a segment is queued.
class ProbingSpeed {
public:
    ProbingSpeed(double& parameter, double speed) : m_parameter(parameter), m_saved(parameter) {
        parameter = speed;
    }
    ~ProbingSpeed() { m_parameter = m_saved; }
    ProbingSpeed(const ProbingSpeed&) = delete;
    ProbingSpeed& operator=(const ProbingSpeed&) = delete;

private:
    double& m_parameter;
    double m_saved;
};

}  // namespace

bool CNewMotionCard::QueueEdgeLine(int head, const CPoint3D& target, double speed) {
    SetupLookAhead(1, head);
    const ProbingSpeed probing(m_Para.m_dCuttingSpeedX[kReferenceHead], speed);
    return SendMoveSegments(1, head, 0, target, 0, 0, nullptr, 0, nullptr) != 0;
}

// The arc runs from fromDegrees to toDegrees the short way given by their difference (positive:
// counter-clockwise), so its middle point lies half-way between.
bool CNewMotionCard::QueueEdgeArc(int head, const CPoint3D& centre, double radius, double fromDegrees,
                                  double toDegrees, double speed) {
    SetupLookAhead(1, head);
    const ProbingSpeed probing(m_Para.m_dCuttingSpeedX[kReferenceHead], speed);
    double acceleration = m_Para.m_dCUttingAcc[ToolIndex(head)];
    if (acceleration <= 0.0)
        acceleration = m_Para.m_dPublicAcc;
    return SendArcSegment(1, head, OnCircle(centre, radius, fromDegrees),
                          OnCircle(centre, radius, (fromDegrees + toDegrees) / 2.0),
                          OnCircle(centre, radius, toDegrees), 0, speed, acceleration) != 0;
}

bool CNewMotionCard::WatchForEdge(CPoint3D& edge) {
    long space = 0;
    CardCrdSpace(1, 1, &space, 0);
    CardCrdDataEx(1, 1, nullptr, 0);
    if (CardCrdStart(1, 1, 0) != 0) {
        AfxMessageBox(GetLangText(kStartFailedText), MB_SYSTEMMODAL);
        return false;
    }
    m_bCrdStarted[0] = 1;
    const double reference = ReadAnalogSensorFast();
    const double threshold = kEdgeShare * m_Para.m_dMaterialThickness;
    auto finish = [this]() {
        EnableAxes(1);
        g_bCardRunning[0] = 0;
        g_bCardPaused[0] = 0;
    };
    while (PollRunMessages(*this)) {
        if (m_bStopMotion[0]) {
            StopCard(1);
            break;
        }
        if (std::fabs(ReadAnalogSensorFast() - reference) > threshold) {
            StopCard(1);
            UpdatePositions();
            edge = CPoint3D(g_ptMachinePos.m_dX, g_ptMachinePos.m_dY, 0.0);
            finish();
            return true;
        }
        UpdatePositions();
        if (!CoordinateSystemRuns() && !g_bCardPaused[0])
            break;
    }
    finish();
    return false;
}

bool CNewMotionCard::LineToEdgeAndBack(const CPoint3D& start, const CPoint3D& end, CPoint3D& edge,
                                       bool& onMaterial) {
    const CPoint3D s(start.m_dX, start.m_dY, 0.0);
    MoveToPoint(1, kReferenceHead, 0, s, 1);
    const double atStart = ReadAnalogSensor();
    const double speed = m_Para.m_dSensorDetectVel;
    CPoint3D found;
    if (!QueueEdgeLine(kReferenceHead, CPoint3D(end.m_dX, end.m_dY, 0.0), speed) || !WatchForEdge(found))
        return false;
    const double length = DistanceOf(s, end);
    const double ux = length > 0.0 ? (end.m_dX - s.m_dX) / length : 0.0;
    const double uy = length > 0.0 ? (end.m_dY - s.m_dY) / length : 0.0;
    MoveToPoint(1, kReferenceHead, 0, CPoint3D(found.m_dX + kPastEdge * ux, found.m_dY + kPastEdge * uy, 0.0),
                1);
    onMaterial = ReadAnalogSensor() >= atStart;
    if (!QueueEdgeLine(kReferenceHead, s, speed))
        return false;
    return WatchForEdge(edge);
}

bool CNewMotionCard::ArcToEdgeAndBack(const CPoint3D& centre, const CPoint3D& start, CPoint3D& edge) {
    const double radius = DistanceOf(centre, start);
    const double alpha = AngleOf(centre, start);
    CPoint3D found;
    if (!QueueEdgeArc(kReferenceHead, centre, radius, alpha, alpha + kArcSearchTurn, kArcSearchSpeed) ||
        !WatchForEdge(found))
        return false;
    // The way back starts a little past the edge along the circle, as the line search does: a
    // start on the edge itself would take the reference reading of a sensor that is crossing it
    // again, and the edge would be missed or found depending on how soon that reading is taken.
    const double past = Degrees(kPastEdge / radius);
    const double turned = std::remainder(AngleOf(centre, found) - alpha, 360.0) + past;
    MoveToPoint(1, kReferenceHead, 0, OnCircle(centre, radius, alpha + turned), 1);
    // Back the way it came: clockwise to the start.
    if (!QueueEdgeArc(kReferenceHead, centre, radius, alpha + turned, alpha, kArcSearchSpeed))
        return false;
    return WatchForEdge(edge);
}

bool CNewMotionCard::SweepForEdge(int head, const CPoint3D& centre, const CPoint3D& start, CPoint3D& edge,
                                  double angle, double reference, bool expectChange) {
    const double radius = DistanceOf(centre, start);
    const double alpha = AngleOf(centre, start);
    const double threshold = kEdgeShare * m_Para.m_dMaterialThickness;
    const double drift = std::fabs(ReadAnalogSensor() - reference);
    const bool plusFirst = (expectChange && drift < threshold) || (!expectChange && drift > threshold);
    const double first = plusFirst ? angle : -angle;
    const double speed = m_Para.m_dSensorDetectVel;
    if (QueueEdgeArc(head, centre, radius, alpha, alpha + first, speed) && WatchForEdge(edge))
        return true;
    if (m_bStopMotion[0])
        return false;
    MoveToPoint(1, head, 0, CPoint3D(start.m_dX, start.m_dY, 0.0), 1);
    return QueueEdgeArc(head, centre, radius, alpha, alpha - first, speed) && WatchForEdge(edge);
}

bool CNewMotionCard::FindEdgeNear(const CPoint3D& centre, double dx, double dy, CPoint3D& edge,
                                  double reference, bool expectChange) {
    UpdatePositions();
    const CPoint3D q(g_ptMachinePos.m_dX + dx, g_ptMachinePos.m_dY + dy, 0.0);
    MoveToPoint(1, kReferenceHead, 0, q, 1);
    const double radius = DistanceOf(centre, q);
    const double angle = radius > 0.0 ? std::min(Degrees(kSweepLength / radius), kMaxSweep) : kMaxSweep;
    const bool found = SweepForEdge(kReferenceHead, centre, q, edge, angle, reference, expectChange);
    MoveToPoint(1, kReferenceHead, 0, q, 1);
    return found;
}
