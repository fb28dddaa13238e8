// The camera window's centring on the mark in view, the mark's machine position, the camera
// head's speed, the jog and centre buttons, "Reached" and "Done", and the three-point alignment.
//
// These run on a cutting run's worker thread (the buttons on the window's thread) while the
// capture thread writes the detection members after every frame; each member is read whole and
// the waits below give the capture thread time to publish a frame taken after a move.
#include <cmath>
#include <cstdio>

#include "base/Log.h"
#include "geometry/entities/Line.h"
#include "geometry/polyline/Polyline.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/NewMotionCard.h"
#include "machine/measure/PointMeasure.h"
#include "platform/win/TimeSource.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "dialogs/vision/camera/MarkLocating.h"

namespace {

constexpr int kCameraHead = 3;
constexpr double kTiny = 1e-20;
// A mark offset beyond this (mm) in either axis is no mark of the job.
constexpr double kMaxOffsetMm = 100.0;
// Offsets (mm) below which the iterative centring counts the camera as centred.
constexpr double kCentredMm = 0.2;
// Offsets (mm) above which the direct mode's two-step option first centres the camera.
constexpr double kConvergedMm = 5.0;
// The slow speed of searching and centring, and the fast move of the centre button.
constexpr double kSlowSpeed = 0.5;
constexpr double kFastSpeed = 5.0;
// How long step 5c of the iterative centring waits at most for a new reading (ms): a picture that
// no longer changes must not hold the run for ever.
constexpr int kStaleReadingLimitMs = 5000;
constexpr int kStaleReadingPollMs = 20;
// Moves of the iterative centring after the first one.
constexpr int kCentringRounds = 3;

bool IsZero(double value) {
    return std::fabs(value) <= kTiny;
}

// A camera that does not come to rest over the mark (a wrong ratio, a mark that moves) would give
// a place off by what is left: the mark is not taken.
void LogNotCentred(double offsetX, double offsetY) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "camera: the mark is not taken: after %d rounds it is still %.3f, %.3f mm off the centre",
                  kCentringRounds, offsetX, offsetY);
    WriteLog(text);
}

}  // namespace

bool CDialogCamera::IsMirroredCamera() const {
    return m_card.m_Para.m_iMachineType == 4 && m_card.m_Para.m_bisSmallMachineNewCamera == 0;
}

bool CDialogCamera::MoveCameraBy(double dx, double dy, double& x, double& y, bool flip) {
    if (flip && IsMirroredCamera()) {
        dx = -dx;
        dy = -dy;
    }
    return m_card.MoveHeadBy(kCameraHead, dx, x, dy, y) != 0;
}

namespace {

// Sets the camera speed factor to speed / (V / divisor), V the machining speed of axis 0, in the
// window and on the card, whose moves of head 3 read it; 0 (the card's full speed) without V.
double SetCameraSpeedFactor(CNewMotionCard& card, double& member, double speed, double divisor) {
    double factor = 0.0;
    if (card.m_Para.m_dMachiningSpeed[0] > 0.0)
        factor = speed / (card.m_Para.m_dMachiningSpeed[0] / divisor);
    member = factor;
    card.m_dCameraSpeedFactor = factor;
    return factor;
}

}  // namespace

double CDialogCamera::CalcDefaultRatio() {
    return SetCameraSpeedFactor(m_card, m_dCameraSpeedFactor, m_card.m_Para.m_dCameraSpeedRatio, 6.0);
}

double CDialogCamera::CalcRatio(double x) {
    return SetCameraSpeedFactor(m_card, m_dCameraSpeedFactor, x, 3.0);
}

namespace {

// The machine position of the X and Y axes, freshly read.
bool ReadMachinePosition(CNewMotionCard& card, double& x, double& y) {
    card.UpdatePositions();
    x = g_ptMachinePos.m_dX;
    y = g_ptMachinePos.m_dY;
    return true;
}

}  // namespace

namespace {

// Waits once for a mark when the latest frame holds none; true when one is there.
bool MarkAfterWait(const std::atomic<double>& radius, int waitMs) {
    if (!IsZero(radius.load()))
        return true;
    Sleep(static_cast<std::uint32_t>(waitMs));
    return !IsZero(radius.load());
}

}  // namespace

bool CDialogCamera::GetMarkPosition(double& x, double& y) {
    if (IsZero(m_dRatio))
        return false;
    if (!MarkAfterWait(m_dMarkRadius, 50))
        return false;
    const double ex = OffsetMmX(), ey = OffsetMmY();
    if (std::fabs(ex) > kMaxOffsetMm || std::fabs(ey) > kMaxOffsetMm)
        return false;
    return GetMarkPositionNow(x, y);
}

bool CDialogCamera::ComputeMoveOffsets(double& x, double& y, bool noDirect, bool force) {
    const bool direct = !IsZero(m_dRatio) && m_bHighEfficiency != 0 && !noDirect;
    if (!MarkAfterWait(m_dMarkRadius, 50))
        return false;
    double ex = OffsetMmX(), ey = OffsetMmY();
    if (std::fabs(ex) > kMaxOffsetMm || std::fabs(ey) > kMaxOffsetMm)
        return false;
    double tx = 0, ty = 0;
    if (direct) {
        const bool twoStep = m_card.m_Para.m_iUseTwoLocationFun != 0;
        if (twoStep && (std::fabs(ex) > kConvergedMm || std::fabs(ey) > kConvergedMm || force)) {
            CalcDefaultRatio();
            MoveCameraBy(-ex, ey, tx, ty, true);
        }
        return GetMarkPositionNow(x, y);
    }
    CalcDefaultRatio();
    MoveCameraBy(-ex, ey, tx, ty, true);
    // The first move and three rounds; each reading is taken after its move's frame, the last one
    // only to see whether the camera came to rest over the mark.
    bool centred = false;
    for (int round = 0; g_bLocatingAbort == 0; ++round) {
        Sleep(100);
        if (IsZero(m_dMarkRadius)) {
            Sleep(100);
            if (IsZero(m_dMarkRadius))
                return false;
        }
        ex = OffsetMmX();
        ey = OffsetMmY();
        centred = std::fabs(ex) < kCentredMm && std::fabs(ey) < kCentredMm;
        if (centred || round == kCentringRounds)
            break;
        CalcRatio(kSlowSpeed);
        MoveCameraBy(-ex, ey, tx, ty, true);
    }
    if (!centred) {
        LogNotCentred(ex, ey);
        return false;
    }
    // What is left of the offset belongs to the mark's place.
    return GetMarkPositionNow(x, y);
}

bool CDialogCamera::GetMarkPositionNow(double& x, double& y) {
    double cx = 0, cy = 0;
    if (!ReadMachinePosition(m_card, cx, cy))
        return false;
    const double ex = OffsetMmX(), ey = OffsetMmY();
    if (IsMirroredCamera()) {
        x = cx + ex;
        y = cy - ey;
    } else {
        x = cx - ex;
        y = cy + ey;
    }
    m_dot.m_dX = x;
    m_dot.m_dY = y;
    return true;
}

bool CDialogCamera::CenterOnMarkAt(double searchX, double searchY, double& x, double& y, bool firstStep) {
    if (!IsZero(m_dRatio) && m_bHighEfficiency != 0) {
        if (IsZero(m_dMarkRadius) || !m_bMarkFound) {
            Sleep(200);
            if (IsZero(m_dMarkRadius) || !m_bMarkFound)
                return false;
        }
        if (firstStep) {
            const double ex = OffsetMmX(), ey = OffsetMmY();
            if (std::fabs(ex) > kMaxOffsetMm || std::fabs(ey) > kMaxOffsetMm)
                return false;
            if (m_card.m_Para.m_iUseTwoLocationFun != 0 &&
                (std::fabs(ex) > kConvergedMm || std::fabs(ey) > kConvergedMm)) {
                CalcDefaultRatio();
                MoveCameraBy(-ex, ey, x, y, true);
            }
        }
        return GetMarkPositionNow(x, y);
    }

    if (IsZero(m_dMarkRadius) && IsZero(m_dMarkRadius))
        return false;
    double previousX = OffsetMmX(), previousY = OffsetMmY();
    if (std::fabs(previousX) > kMaxOffsetMm || std::fabs(previousY) > kMaxOffsetMm)
        return false;
    const auto backToSearchPosition = [&](bool slow) {
        if (slow)
            CalcRatio(kSlowSpeed);
        else
            CalcDefaultRatio();
        double bx = 0, by = 0;
        MoveCameraBy(searchX - x, searchY - y, bx, by, false);
        x = bx;
        y = by;
    };
    CalcDefaultRatio();
    MoveCameraBy(-previousX, previousY, x, y, true);
    if (IsZero(m_dMarkRadius)) {
        Sleep(50);
        if (IsZero(m_dMarkRadius)) {
            backToSearchPosition(true);
            return false;
        }
    }
    bool centred = false;
    double ex = previousX, ey = previousY;
    for (int round = 0; g_bLocatingAbort == 0; ++round) {
        if (IsZero(m_dMarkRadius)) {
            Sleep(100);
            if (IsZero(m_dMarkRadius))
                return false;
        }
        ex = OffsetMmX();
        ey = OffsetMmY();
        centred = std::fabs(ex) < kCentredMm && std::fabs(ey) < kCentredMm;
        if (!centred && std::fabs(ex - previousX) < kTiny && std::fabs(ey - previousY) < kTiny) {
            // The picture has not changed since the move: wait for a reading that has.
            for (int waited = 0; g_bLocatingAbort == 0 && waited < kStaleReadingLimitMs;
                 waited += kStaleReadingPollMs) {
                Sleep(kStaleReadingPollMs);
                if (std::fabs(OffsetMmX() - previousX) >= kTiny ||
                    std::fabs(OffsetMmY() - previousY) >= kTiny)
                    break;
            }
            ex = OffsetMmX();
            ey = OffsetMmY();
            centred = std::fabs(ex) < kCentredMm && std::fabs(ey) < kCentredMm;
        }
        if (centred || round == kCentringRounds)
            break;
        previousX = ex;
        previousY = ey;
        CalcRatio(kSlowSpeed);
        MoveCameraBy(-ex, ey, x, y, true);
    }
    if (!centred) {
        LogNotCentred(ex, ey);
        backToSearchPosition(false);
        return false;
    }
    return GetMarkPositionNow(x, y);
}

// --- Jog, centre, "Reached" and "Done" --------------------------------------------------------

void CDialogCamera::JogMachine(int axisCode, double distance, bool positive, double value) {
    if (!m_card.IsReady())
        return;
    if (m_card.QueueAxisCommand(axisCode, positive ? distance : -distance, value, 1.0, CPoint3D(0, 0, 0), 1))
        m_card.StartQueuedCommand();
}

void CDialogCamera::OnJogButton(int button) {
    // Per button: the axis code and direction for rotation index 0 to 3, so that the button's
    // arrow follows the turned picture. Code 0 moves X (axis 1), code 2 Y (axis 2).
    struct Jog {
        int code;
        bool positive;
    };
    constexpr int kX = 0, kY = 2;
    static const struct {
        int button;
        Jog byIndex[4];
    } table[] = {
        {1577, {{kX, false}, {kY, true}, {kX, true}, {kY, false}}},
        {1492, {{kX, true}, {kY, false}, {kX, false}, {kY, true}}},
        {1026, {{kY, true}, {kX, true}, {kY, false}, {kX, false}}},
        {1028, {{kY, false}, {kX, false}, {kY, true}, {kX, true}}},
    };
    const int index = m_cameraData.m_combo_RotateAngle;
    if (index < 0 || index > 3)
        return;
    for (const auto& row : table)
        if (row.button == button)
            JogMachine(row.byIndex[index].code, 1.0, row.byIndex[index].positive, 1.0);
}

void CDialogCamera::OnCentreButton() {
    m_card.UpdatePositions();
    const double x = g_ptMachinePos.m_dX, y = g_ptMachinePos.m_dY;
    m_card.SetCurrentHead(kCameraHead);
    SaveCameraPara();
    if (!m_card.RaiseHead1() || !m_card.RaiseHead2())
        return;
    CalcRatio(kFastSpeed);
    m_card.MoveToPoint(1, kCameraHead, 0, CPoint3D(x, y, 0), 2);
    if (m_card.m_Para.m_bIsGearMachine) {
        double height = m_card.m_Para.m_dFoucusHeight;
        if (height < 0.0 || height > 400.0)
            height = 0.0;
        m_card.MoveAxis3To(height - m_card.m_Para.m_dMaterialThickness - m_card.m_Para.m_dbinThickness);
    }
    m_bReached = true;
}

void CDialogCamera::OnReached() {
    if (m_bReached) {
        double x = 0, y = 0;
        ComputeMoveOffsets(x, y, true, false);
        return;
    }
    m_bReached = true;
    SaveCameraPara();
}

void CDialogCamera::OnDone() {
    m_bDone = true;
    SaveCameraPara();
}

// --- Three-point alignment --------------------------------------------------------------------

namespace {

// The three points in counter-clockwise order (written back into the dots) and the triangle's
// side flags: side AB longer than BC by more than 5 mm, BC than CA, CA than AB.
void CounterClockwiseFlags(std::vector<CDot*>& points, bool flags[3]) {
    CPolyline polyline;
    for (int i = 0; i < 4; ++i)
        polyline.AddVertexXYZ(points[i % 3]->m_dX, points[i % 3]->m_dY, 0.0);
    polyline.MakeCounterClockwise();
    for (int i = 0; i < 3; ++i) {
        const CPoint3D vertex = polyline.GetVertex(i);
        points[i]->m_dX = vertex.m_dX;
        points[i]->m_dY = vertex.m_dY;
        points[i]->m_dZ = 0.0;
    }
    const auto side = [&](int i, int j) {
        return std::hypot(points[i]->m_dX - points[j]->m_dX, points[i]->m_dY - points[j]->m_dY);
    };
    const double ab = side(0, 1), bc = side(1, 2), ca = side(2, 0);
    flags[0] = ab - bc > 5.0;
    flags[1] = bc - ca > 5.0;
    flags[2] = ca - ab > 5.0;
}

void DeleteAll(std::vector<CDot*>& dots) {
    for (CDot* dot : dots)
        delete dot;
    dots.clear();
}

}  // namespace

bool CDialogCamera::AlignByThreePoints(std::vector<CDot*> expected, std::vector<CDot*> measured, CDot& dot) {
    const auto fail = [&] {
        DeleteAll(expected);
        DeleteAll(measured);
        return false;
    };
    if (expected.size() != 3 || measured.size() != 3)
        return fail();
    for (CDot* p : expected)
        if (p == nullptr)
            return fail();
    for (CDot* p : measured)
        if (p == nullptr)
            return fail();
    bool e[3], m[3];
    CounterClockwiseFlags(expected, e);
    CounterClockwiseFlags(measured, m);
    const auto same = [&](int a, int b, int c) { return e[0] == m[a] && e[1] == m[b] && e[2] == m[c]; };
    std::vector<CDot*> paired;
    if (same(1, 2, 0))
        paired = {measured[1], measured[2], measured[0]};
    else if (same(2, 0, 1))
        paired = {measured[2], measured[0], measured[1]};
    else if (same(0, 1, 2))
        paired = measured;
    else
        return fail();

    CPointMeasure measure(&m_card);
    CDotArray from, to;
    for (int i = 0; i < 3; ++i) {
        from.Add(new CDot(expected[i]->m_dX, expected[i]->m_dY, 0.0));
        to.Add(new CDot(paired[i]->m_dX, paired[i]->m_dY, 0.0));
    }
    DeleteAll(expected);
    DeleteAll(measured);
    if (!measure.ReportPoints(from, to) || !measure.Compute()) {
        DeleteDots(from);
        DeleteDots(to);
        return false;
    }
    CDot mapped(dot.m_dX, dot.m_dY, 0.0);
    CDot further(dot.m_dX + 100.0, dot.m_dY, 0.0);
    if (!measure.MapPoint(mapped) || !measure.MapPoint(further))
        return false;
    dot.m_dX = mapped.m_dX;
    dot.m_dY = mapped.m_dY;
    dot.m_dZ = 0.0;
    g_dSheetRotationAngle = CLine::GetDirectionAngle(&mapped, &further) * M_PI / 180.0;
    return true;
}
