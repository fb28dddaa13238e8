// The contour list runs: printing along contours with the inkjet head, whose nozzle sits off the
// rotation centre, and laying tape along two-point contours.
#include <cmath>

#include "base/Log.h"
#include "geometry/math/Dot.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/card/io/CardPoll.h"

namespace {

constexpr int kPrintHead = 2;
constexpr int kTapeTool = 13;
constexpr double kDegree = M_PI / 180.0;
// Move kinds of the segment sender: cutting speed and air speed.
constexpr int kCuttingMove = 0;
constexpr int kAirMove = 2;

double DirectionDegrees(const CDot& from, const CDot& to) {
    return std::atan2(to.m_dY - from.m_dY, to.m_dX - from.m_dX) / kDegree;
}

}  // namespace

int CNewMotionCard::PreparePrintHead(int on) {
    return PrinterHeadDown(on != 0) ? 1 : 0;
}

int CNewMotionCard::BufferTapeOutput(int card, bool on, int fifo) {
    return BufferOutput(card, m_Para.m_comboTapeCutPort, on, fifo);
}

int CNewMotionCard::RunPrintContours(const std::vector<std::vector<CDot*>>& contours,
                                     const std::vector<CString>& texts, double z, void* stopContext) {
    const MachineParameters& p = m_Para;
    // Refusals are logged: the page run goes on without the print.
    if (texts.size() != contours.size()) {
        WriteLog("Print run: the print texts and the contours do not pair; nothing printed");
        return 0;
    }
    if (!ruviri::SendCoderPrintLines(texts, p.m_PrinterCharCount)) {
        WriteLog("Print run: the inkjet coder is not ready or did not take the texts; nothing printed");
        return 0;
    }
    if (!PreparePrintHead(1)) {
        PreparePrintHead(0);
        SwitchToPrinter(false);
        SwitchToSecondHead(false);
        return 0;
    }
    constexpr int card = 1;
    auto failed = [&](int result) {
        if (result != 0)
            return false;
        m_iSendResult[0] = 0;
        PreparePrintHead(0);
        SwitchToPrinter(false);
        SwitchToSecondHead(false);
        return true;
    };
    // The nozzle's place for a point with the head turned to angle a.
    auto nozzle = [&](const CDot& dot, double a, double height) {
        const double c = std::cos(a * kDegree);
        const double s = std::sin(a * kDegree);
        return CPoint3D(
            dot.m_dX + p.m_dPrinter_PianxinX * c - p.m_dPrinter_PianxinY * s + p.m_dPrinter_OffsetX,
            dot.m_dY + p.m_dPrinter_PianxinX * s + p.m_dPrinter_PianxinY * c + p.m_dPrinter_OffsetY, height);
    };
    std::size_t lastContour = contours.size();
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (contours[i].size() >= 2)
            lastContour = i;

    double previous = GetToolAngle(kPrintHead);
    const std::vector<CDot*>* before = nullptr;
    long segment = 0;
    for (std::size_t i = 0; i < contours.size(); ++i) {
        const std::vector<CDot*>& contour = contours[i];
        if (contour.size() < 2)
            continue;
        const bool first = before == nullptr;
        for (std::size_t j = 0; j < contour.size(); ++j) {
            const CDot& dot = *contour[j];
            const bool last = j + 1 == contour.size();
            const double a = last ? previous : DirectionDegrees(dot, *contour[j + 1]);
            const double turn = a - previous;
            ++segment;
            if (j == 0) {
                bool gear = false;
                if (!first && before->size() > 2 && contour.size() > 2 && std::abs(turn) < 100.0) {
                    const CDot& previousEnd = *before->back();
                    gear = std::hypot(dot.m_dX - previousEnd.m_dX, dot.m_dY - previousEnd.m_dY) > 10.0;
                }
                if (failed(SendKnifeAngle(card, kPrintHead, 0, gear ? turn : a, gear ? 1 : 0, 0, stopContext,
                                          1)) ||
                    failed(SendMoveSegments(card, kPrintHead, 0, nozzle(dot, a, first ? 0.0 : z), segment,
                                            kAirMove, stopContext, 0, nullptr)))
                    return 0;
                if (first && failed(SendToolMove(card, kPrintHead, 0, nozzle(dot, a, z), true, 0, stopContext,
                                                 false, 0)))
                    return 0;
                if (failed(BufferPrinterTrigger(card, true, 0)))
                    return 0;
            } else if (!last) {
                const bool gear = std::abs(turn) < 5.0;
                if (failed(SendKnifeAngle(card, kPrintHead, 0, gear ? turn : a, gear ? 1 : 0, 0, stopContext,
                                          1)) ||
                    failed(SendMoveSegments(card, kPrintHead, 0, nozzle(dot, a, z), segment, kCuttingMove,
                                            stopContext, 1, nullptr)))
                    return 0;
            } else {
                if (failed(SendMoveSegments(card, kPrintHead, 0, nozzle(dot, a, z), segment, kCuttingMove,
                                            stopContext, 1, nullptr)) ||
                    failed(BufferDelay(card, 100.0, 0)) || failed(BufferPrinterTrigger(card, false, 0)))
                    return 0;
                if (i == lastContour && failed(SendToolMove(card, kPrintHead, 0, nozzle(dot, a, 0.0), false,
                                                            0, stopContext, false, 0)))
                    return 0;
            }
            const bool goOn = PollRunMessagesOf(*this, card) != 0;
            if (!goOn || g_bStopRequest) {
                if (g_bStopRequest)
                    EnableAxes(card);
                return 1;
            }
            previous = a;
        }
        before = &contour;
    }
    return 1;
}

int CNewMotionCard::RunLineContours(int head, const std::vector<std::vector<CDot*>>& contours, double z,
                                    void* stopContext) {
    const MachineParameters& p = m_Para;
    if (head < 0 || head >= kCutterCount)
        return 0;
    constexpr int card = 1;
    const double e1 = p.m_deccentricDis_XX[head];
    const double e2 = p.m_deccentricDis_YX[head];
    const double upHeight = p.m_dCutterUpHeight[kTapeTool];
    long segment = 0;
    for (const std::vector<CDot*>& contour : contours) {
        if (contour.size() != 2)
            continue;
        double h = DirectionDegrees(*contour[0], *contour[1]);
        if (h > 95.0)
            h -= 360.0;
        const double c = std::cos(h * kDegree);
        const double s = std::sin(h * kDegree);
        const double dx = e1 * c - e2 * s + p.m_dDisToLightX[head];
        const double dy = e1 * s + e2 * c + p.m_dDisToLightY[head];
        const double sx = contour[0]->m_dX + dx;
        const double sy = contour[0]->m_dY + dy;
        const double ex = contour[1]->m_dX + dx;
        const double ey = contour[1]->m_dY + dy;
        // A point at a distance along the line from the start (negative: before it).
        auto along = [&](double fromX, double fromY, double distance, double height) {
            return CPoint3D(fromX + distance * c, fromY + distance * s, height);
        };
        ++segment;
        if (!SendKnifeAngle(card, head, 0, h, 0, 0, stopContext, 1))
            return 0;
        const double pressHeight = m_bTapeLowPress ? z - p.m_dDownHeight_tape : z - upHeight;
        const CPoint3D press = along(sx, sy, -p.m_dDownReverseDis_tape, z - upHeight);
        if (!SendMoveSegments(card, head, 0, press, segment, kAirMove, stopContext, 0, nullptr) ||
            !SendToolMove(card, head, 0, along(sx, sy, -p.m_dDownReverseDis_tape, pressHeight), true, 0,
                          stopContext, true, 0))
            return 0;
        if (!SendToolMove(card, head, 0, CPoint3D(sx, sy, z), true, 0, stopContext, false, 0) ||
            !SendMoveSegments(card, head, 0, CPoint3D(ex, ey, z), segment, kCuttingMove, stopContext, 1,
                              nullptr))
            return 0;
        const double cutHeight = z - p.m_dUpHeight_tape;
        if (!SendToolMove(card, head, 0, along(ex, ey, p.m_dUpForwaredDis_tape, cutHeight), false, 0,
                          stopContext, false, 0) ||
            !BufferDelay(card, p.m_dCutterDownWaitTimeBefore[kTapeTool], 0) ||
            !BufferTapeOutput(card, true, 0) ||
            !BufferDelay(card, p.m_dCutterDownWaitTimeAfter[kTapeTool], 0))
            return 0;
        const CPoint3D after = along(ex, ey, p.m_dUpForwaredDis_tape + p.m_dDisAfterCutTape, cutHeight);
        if (!SendMoveSegments(card, head, 0, after, segment, kCuttingMove, stopContext, 1, nullptr) ||
            !BufferDelay(card, p.m_dCutterUpWaitTimeBefore[kTapeTool], 0) ||
            !BufferTapeOutput(card, false, 0))
            return 0;
        if (m_bTapeFinalLift && !SendToolMove(card, head, 0, CPoint3D(after.m_dX, after.m_dY, 0.0), false, 0,
                                              stopContext, false, 0))
            return 0;
        if (!PollRunMessagesOf(*this, card) || g_bStopRequest)
            return 0;
    }
    return 1;
}
