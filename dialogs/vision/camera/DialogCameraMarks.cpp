// The camera window's part in a mark-registered job: it collects the page's registration marks
// in visiting order, drives the camera from mark to mark (searching around a mark that is not in
// the picture and asking the operator when it cannot find one), fits the expected-to-found
// transform, maps the job onto the sheet and puts the drawn coordinates back after the cut.
//
// All of it runs on the cutting run's worker thread. The window's buttons set the flags it polls
// (m_bReached, m_bDone, m_bClosed, the stop request g_bLocatingAbort); messages and questions go
// to the user-interface thread through AfxMessageBox, which waits for the answer.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/curve/CurveGroup.h"
#include "geometry/entities/Line.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardDocument.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/RunFlags.h"
#include "machine/measure/PointMeasure.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"
#include "vision/camera/CameraRunFlags.h"
#include "dialogs/vision/camera/DialogCamera.h"
#include "dialogs/vision/camera/MarkLocating.h"

namespace {

constexpr int kCameraHead = 3;
// Curve kind of a registration mark: the curves on the mark head's layer.
constexpr int kMarkKind = 3;
// These numbers are handed to GetLangText, which supplies the wording shown to the operator.
constexpr int kTextNoMarks = 406;
constexpr int kTextMarksTooClose = 1077;
// Despite its name, this question is also put to the operator when any later mark cannot be found.
constexpr int kTextFirstNotFound = 1237;
constexpr int kTextCancelled = 403;
constexpr int kTextOffTable = 404;
constexpr int kTextStoppedAtMark = 659;
// Marks closer than this (mm) are one mark; marks closer than the spacing limit stop the run.
constexpr double kSameMarkMm = 1.0;
constexpr double kMarkSpacingMm = 45.0;
// The wait for the operator looks at the window's flags at this interval (ms), so a button press
// is noticed up to half a second late.
constexpr int kOperatorPollMs = 500;

// The boxes of these routines stand above every window: on the original platform they are
// system-modal.
constexpr UINT kOnTop = MB_TOPMOST | MB_SETFOREGROUND;

void Tell(const CString& text) {
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONINFORMATION | kOnTop);
}

void TellText(int number) {
    Tell(GetLangText(number));
}

bool AskYes(int number) {
    return AfxMessageBox(GetLangText(number).GetString(), MB_YESNO | MB_ICONQUESTION | kOnTop) == IDYES;
}

// The mark number is counted from 1 in visiting order, so a stop at the third mark appends "__3"
// to the text.
void TellStoppedAt(int markNumber) {
    CString text = GetLangText(kTextStoppedAtMark);
    text += "__";
    text += std::to_string(markNumber).c_str();
    Tell(text);
}

// Hidden curves do not count as marks even on the mark layer, and a null entry of a group is
// simply no mark, so callers need not test for null first.
bool IsMarkCurve(const CCompoundCurve* curve) {
    return curve != nullptr && curve->m_nLayer == kMarkKind && curve->m_bHidden == 0;
}

CDot BoxCentre(const CBox3D& box) {
    return CDot((box.m_dMinX + box.m_dMaxX) / 2.0, (box.m_dMinY + box.m_dMaxY) / 2.0, 0.0);
}

double Distance(const CDot& a, const CDot& b) {
    return std::hypot(a.m_dX - b.m_dX, a.m_dY - b.m_dY);
}

// The mark lists own their dots through plain pointers, so clearing a list without deleting would
// leak them. Afterwards the list is empty and can be filled again.
void DeleteAll(std::vector<CDot*>& dots) {
    for (CDot* dot : dots)
        delete dot;
    dots.clear();
}

// The card has to refresh its positions first, because the global holds whatever the last refresh
// left there. The height of the dot is not touched, and the result is true in every case.
bool ReadMachinePosition(CNewMotionCard& card, CDot& dot) {
    card.UpdatePositions();
    dot.m_dX = g_ptMachinePos.m_dX;
    dot.m_dY = g_ptMachinePos.m_dY;
    return true;
}

// A move number of 0 is left out of the line: the third diamond move at mark 2 gives "mark 2
// found: diamond 3", the predicted place only "mark 2 found: predicted place".
void LogSearchStep(int mark, const char* step, int move) {
    std::string text = "mark " + std::to_string(mark) + " found: " + step;
    if (move > 0)
        text += " " + std::to_string(move);
    WriteLog(text.c_str());
}

}  // namespace

// --- Collecting the marks ---------------------------------------------------------------------

bool CDialogCamera::LocateMarks() {
    // Builds the expected marks in the drawing's coordinates, in the order the camera will visit
    // them. Found marks are dropped as well, because both lists are later paired by index and old
    // entries would be matched with the wrong marks. False means that the job cannot be
    // registered; a missing document or group is the one case that gives no message.
    DeleteAll(m_vecExpectedMarks);
    DeleteAll(m_vecFoundMarks);
    CCardDocument* doc = m_card.m_pDoc;
    CCurveGroup* group = doc != nullptr ? doc->GetCurrentCurveGroup() : nullptr;
    if (group == nullptr)
        return false;
    if (group->GetCount() == 0) {
        TellText(kTextNoMarks);
        return false;
    }
    const MachineParameters& p = m_card.m_Para;
    const int page = m_card.GetRunPageNumber();
    std::vector<CCompoundCurve*> candidates;
    for (int i = 0; i < group->GetCount(); ++i) {
        CCompoundCurve* curve = group->GetAt(i);
        // Only marks whose m_iAuxB equals the page now running take part, so marks of other pages
        // in the same group are passed over.
        if (IsMarkCurve(curve) && curve->m_iAuxB == page)
            candidates.push_back(curve);
    }

    // Two marks on a page of a job whose marks run across the pages: the marks of the pass's
    // group within one table length along X make up the set.
    if (candidates.size() == 2 && p.m_bMarkCrossPages) {
        // Group numbers count from 1, hence the index number - 1 below. Zero stops the run with a
        // message, while a number beyond the list only leaves nothing to add, and the run goes on
        // with the two marks it has.
        const int number = m_card.GetRunGroupNumber();
        if (number == 0) {
            TellText(kTextNoMarks);
            return false;
        }
        const double x0 = BoxCentre(candidates.front()->GetBoundingRect(false)).m_dX;
        const std::vector<CCurveGroup*> groups = doc->GetCurveGroups();
        std::vector<CCompoundCurve*> nearby;
        if (number >= 1 && number <= static_cast<int>(groups.size()) && groups[number - 1] != nullptr) {
            CCurveGroup* passGroup = groups[number - 1];
            for (int i = 0; i < passGroup->GetCount(); ++i) {
                CCompoundCurve* curve = passGroup->GetAt(i);
                if (IsMarkCurve(curve) &&
                    std::fabs(BoxCentre(curve->GetBoundingRect(false)).m_dX - x0) < p.m_dTableSizeX)
                    nearby.push_back(curve);
            }
        }
        // The sorted curves are taken from the end of the order, until the set holds four marks or
        // the list runs out. A curve already among the candidates may be added again; its twin
        // then lies at distance 0, is visited directly after it and is removed by the spacing
        // pass.
        std::sort(nearby.begin(), nearby.end(), CompareMarkCurves);
        for (auto it = nearby.rbegin(); it != nearby.rend() && candidates.size() < 4; ++it)
            candidates.push_back(*it);
    }
    if (candidates.size() < 2) {
        TellText(kTextNoMarks);
        return false;
    }

    // Visiting order: the mark nearest the machine origin first (within half a millimetre the
    // later one wins), then always the nearest to the last one.
    std::vector<CBox3D> boxes;
    for (CCompoundCurve* curve : candidates)
        boxes.push_back(curve->GetBoundingRect(false));
    const CDot origin(0, 0, 0);
    // The tolerance is measured from the mark last chosen, so it can move along: with distances
    // 100.0, 100.4 and 100.8 the second wins (below 100.5) and then the third (below 100.9). The
    // order of the curves in the group therefore decides between marks about equally far from the
    // origin.
    double best = 9999999999.0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const double d = Distance(BoxCentre(boxes[i]), origin);
        if (d < best + 0.5) {
            first = i;
            best = d;
        }
    }
    const CDot start = BoxCentre(boxes[first]);
    m_vecExpectedMarks.push_back(new CDot(start.m_dX, start.m_dY, 0.0));
    // A chosen box leaves the list at once, so no box is visited twice and the loop below ends
    // when the list is empty.
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(first));
    SetMarkTarget(CPoint3D(start.m_dX, start.m_dY, 0.0));
    ShowMarkTarget(true);
    while (!boxes.empty()) {
        const CDot last = *m_vecExpectedMarks.back();
        double nearest = 99999999999.0;
        std::size_t next = 0;
        // The comparison is strict, so of several marks equally far from the last one the first in
        // the list is taken.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const double d = Distance(BoxCentre(boxes[i]), last);
            if (d < nearest) {
                nearest = d;
                next = i;
            }
        }
        const CDot centre = BoxCentre(boxes[next]);
        m_vecExpectedMarks.push_back(new CDot(centre.m_dX, centre.m_dY, 0.0));
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(next));
    }

    // Spacing, from the last pair to the first.
    for (std::size_t b = m_vecExpectedMarks.size() - 1; b >= 1; --b) {
        // Walking backwards keeps the index valid after an erase: when mark b - 1 goes, mark b
        // slides into its place and the next round compares it with the one before. Of a pair 0.4
        // mm apart the later mark stays, a pair 30 mm apart stops the run, and one at exactly 45
        // mm passes. Only neighbours in visiting order are compared.
        const double d = Distance(*m_vecExpectedMarks[b], *m_vecExpectedMarks[b - 1]);
        if (d < kSameMarkMm) {
            delete m_vecExpectedMarks[b - 1];
            m_vecExpectedMarks.erase(m_vecExpectedMarks.begin() + static_cast<std::ptrdiff_t>(b - 1));
        } else if (d < kMarkSpacingMm) {
            TellText(kTextMarksTooClose);
            return false;
        }
    }
    // Merging can shrink the set, so the count is tested again: two candidates lying on each other
    // end here as one mark, which is too few to give a direction.
    if (m_vecExpectedMarks.size() > 1) {
        // A stop request left from earlier has to go before the search starts, because the
        // centring loops run only while this flag is 0 and the search would end at the second
        // mark.
        g_bLocatingAbort = 0;
        return true;
    }
    TellText(kTextNoMarks);
    return false;
}

// --- Finding the marks ------------------------------------------------------------------------

namespace {

// What the operator did while the run waited after a question.
enum class OperatorAnswer { Reached, Done, Closed };

// Waits without a time limit and leaves the flag that ended the wait set; the caller decides
// whether to clear it. If several are set in the same half second, "Reached" goes before "Done"
// and "Done" before closing. The stop request does not end this wait.
OperatorAnswer WaitForOperator(CDialogCamera& camera) {
    for (;;) {
        Sleep(kOperatorPollMs);
        if (camera.m_bReached)
            return OperatorAnswer::Reached;
        if (camera.m_bDone)
            return OperatorAnswer::Done;
        if (camera.m_bClosed)
            return OperatorAnswer::Closed;
    }
}

}  // namespace

// Visits the expected marks in order and appends one found mark for each, so that both lists have
// equal length and matching indices on success. After a false return the found list may hold only
// the marks reached so far. LocateMarks has to run first, since an empty expected list fails at
// once.
bool CDialogCamera::SearchMarks() {
    m_bEdgeMode = 0;
    DeleteAll(m_vecFoundMarks);
    m_vecSearchSteps.clear();
    if (m_vecExpectedMarks.empty())
        return false;
    const MachineParameters& p = m_card.m_Para;
    // On machine type 4 with this option a mark that is not found ends the search without a
    // question, so an unattended run does not hang in the wait for the operator.
    const bool quietFailure = p.m_bContinueAfterFail != 0 && p.m_iMachineType == 4;

    // The table position of the mark the camera found (m_dot), appended to the found marks.
    const auto record = [&]() {
        // m_dot is a position of the camera head. The head offset turns it into table coordinates,
        // the only ones compared with the table size and stored.
        CPoint3D point(m_dot.m_dX, m_dot.m_dY, 0.0);
        m_card.ApplyHeadOffset(kCameraHead, point, 0);
        const auto offTable = [&] {
            return point.m_dX < 0 || point.m_dY < 0 || point.m_dX > p.m_dTableSizeX ||
                   point.m_dY > p.m_dTableSizeY;
        };
        if (offTable()) {
            // The place computed from the picture lies off the table, so the bare machine position
            // is tried in its stead, without the picture's offset. Only if that is off the table
            // too is the operator told and the search ended. Positions exactly on the table's edge
            // are accepted.
            ReadMachinePosition(m_card, m_dot);
            point = CPoint3D(m_dot.m_dX, m_dot.m_dY, 0.0);
            m_card.ApplyHeadOffset(kCameraHead, point, 0);
            if (offTable()) {
                CString text;
                text.Format("x:%.3f \r\ny:%.3f", point.m_dX, point.m_dY);
                text += GetLangText(kTextOffTable);
                Tell(text);
                return false;
            }
        }
        m_vecFoundMarks.push_back(new CDot(point.m_dX, point.m_dY, 0.0));
        return true;
    };

    // The first mark: the camera stands over it or near it.
    for (;;) {
        // "Done" means that the operator has placed the camera by hand: the current machine
        // position counts as the mark and the picture is not consulted. The flag is cleared here
        // so that it is not taken as the answer for the next mark as well.
        if (m_bDone) {
            m_bDone = false;
            ReadMachinePosition(m_card, m_dot);
            break;
        }
        double x = 0, y = 0;
        // The returned x and y are not needed, because a successful call also leaves the mark's
        // position in m_dot, where record picks it up.
        if (ComputeMoveOffsets(x, y, false, false))
            break;
        if (quietFailure)
            return false;
        if (!AskYes(kTextFirstNotFound)) {
            TellText(kTextCancelled);
            return false;
        }
        // Clearing both flags before the wait makes sure that only a press made after the question
        // counts as its answer.
        m_bReached = false;
        m_bDone = false;
        const OperatorAnswer answer = WaitForOperator(*this);
        if (answer == OperatorAnswer::Reached) {
            m_bReached = false;
        } else if (answer == OperatorAnswer::Done) {
            // m_bDone stays set on purpose, so that the next pass of the loop takes the current
            // position. The old first point is dropped, and on page 1 it is made anew from the
            // mark recorded below.
            delete m_pFirstPoint;
            m_pFirstPoint = nullptr;
        } else {
            m_bClosed = false;
            TellText(kTextCancelled);
            return false;
        }
    }
    if (!record())
        return false;
    // Only page 1 sets the first point, in table coordinates; later pages leave it as it is.
    if (m_card.GetRunPageNumber() == 1) {
        if (m_pFirstPoint == nullptr)
            m_pFirstPoint = new CPoint3D(0, 0, 0);
        m_pFirstPoint->m_dX = m_vecFoundMarks.front()->m_dX;
        m_pFirstPoint->m_dY = m_vecFoundMarks.front()->m_dY;
    }

    double rotation = 0.0;
    bool rotationPending = false;
    const double step = m_dStepDis;
    for (std::size_t t = 1; t < m_vecExpectedMarks.size(); ++t) {
        const int markNumber = static_cast<int>(t) + 1;
        if (g_bLocatingAbort) {
            TellStoppedAt(markNumber);
            return false;
        }
        const CDot a = *m_vecExpectedMarks[t - 1];
        const CDot b = *m_vecExpectedMarks[t];
        const double distance = Distance(a, b);
        SetMarkTarget(CPoint3D(b.m_dX, b.m_dY, 0.0));
        ShowMarkTarget(true);

        // The predicted move from the mark just found.
        CDot turned = b;
        if (t == 1) {
            if (p.m_bStartTopCameraLocation) {
                // AlignByThreePoints leaves this angle in radians. When it is used, the very first
                // move already follows the turn of the sheet, and the rotation is not measured
                // again at the third mark.
                rotation = g_dSheetRotationAngle;
                turned.RotateAbout(&a, rotation);
            } else {
                // With one mark found the turn of the sheet is still unknown, so the move to the
                // second mark follows the drawing unturned.
                rotationPending = true;
            }
        } else {
            if (t == 2 && rotationPending) {
                const double found = CLine::GetDirectionAngle(m_vecFoundMarks[0], m_vecFoundMarks[1]);
                const double expected =
                    CLine::GetDirectionAngle(m_vecExpectedMarks[0], m_vecExpectedMarks[1]);
                // The first two found marks give the sheet's real direction. If the drawing has 90
                // degrees and the camera found 91.5, rotation is 1.5 degrees or about 0.026 rad;
                // without it a mark 300 mm further on would be missed by nearly 8 mm. The value is
                // kept for all later marks.
                rotation = (found - expected) * M_PI / 180.0;
            }
            turned.RotateAbout(&a, rotation);
            rotationPending = false;
        }
        double sx = 0, sy = 0;
        CalcDefaultRatio();
        // The move is relative, from the last mark to the turned place of the next, so the sheet's
        // shift carries over from mark to mark by itself. It is a distance on the table and not in
        // the picture, hence no flip for the mirrored camera.
        MoveCameraBy(turned.m_dX - a.m_dX, turned.m_dY - a.m_dY, sx, sy, false);

        // Set only for the second mark when no sheet angle was known. In the direct mode
        // CenterOnMarkAt then also checks the offset's limit and may centre the camera first, as
        // this prediction is the least certain one.
        const bool firstStep = rotationPending;
        bool found = false;
        bool stopped = false;
        const auto note = [&](int how, int move, const char* name) {
            // The middle number tells how the mark was found: 0 by the operator's "Done", 1 at the
            // predicted place, 2 in the diamond, 3 back at the search position, 4 and 5 on the
            // forward and backward arc. The last one is the move within that stage, or 0.
            m_vecSearchSteps.push_back({markNumber, how, move});
            LogSearchStep(markNumber, name, move);
            found = true;
        };
        const auto centreHere = [&](double x, double y) {
            // The call gets copies, since it overwrites its position while centring. The search
            // position of the caller has to stay as it was, because it is used again after the
            // diamond.
            double cx = x, cy = y;
            return CenterOnMarkAt(x, y, cx, cy, firstStep);
        };
        const auto moveBy = [&](double dx, double dy, bool slow, double& x, double& y) {
            if (slow)
                CalcRatio(0.5);
            else
                CalcDefaultRatio();
            MoveCameraBy(dx, dy, x, y, false);
            // The stop request is read after each move, so a stop pressed during the move prevents
            // the next centring and ends all search stages.
            if (g_bLocatingAbort)
                stopped = true;
        };
        for (;;) {
            if (m_bDone) {
                m_bDone = false;
                ReadMachinePosition(m_card, m_dot);
                note(0, 0, "done");
                break;
            }
            if (centreHere(sx, sy)) {
                note(1, 0, "predicted place");
                break;
            }
            // Diamond: above, left of, below and right of the search position.
            const double diamond[4][2] = {{0, step}, {-step, -step}, {step, -step}, {step, step}};
            // Each entry is a step from the place before, not from the centre. With a step of 10
            // the camera goes through (0, 10), (-10, 0), (0, -10) and (10, 0) about the search
            // position, so changing one entry shifts all places after it.
            for (int k = 0; k < 4 && !found && !stopped; ++k) {
                double px = 0, py = 0;
                moveBy(diamond[k][0], diamond[k][1], true, px, py);
                if (stopped)
                    break;
                Sleep(100);
                if (centreHere(px, py))
                    note(2, k + 1, "diamond");
            }
            if (!found && !stopped) {
                double px = 0, py = 0;
                // The diamond ended one step to the right of the search position, and this move
                // closes it. The mark is then looked for once more at the place where the search
                // began.
                moveBy(-step, 0, true, px, py);
                Sleep(100);
                if (!stopped && centreHere(sx, sy))
                    note(3, 0, "search position");
            }
            // Arcs about the previous mark, first forward, then back past the prediction.
            if (!found && !stopped && distance > 0.0 && step > 0.0) {
                // The angle whose arc is one step long at this distance: step 10 and distance 200
                // give about 2.86 degrees. With a maximum angle of 30 the count is 10, and as the
                // loop stays below it, nine places are tried each way, up to about 25.8 degrees. A
                // zero step or distance would divide by zero, which the condition above keeps out.
                const double delta = 360.0 * step / (2.0 * M_PI * distance);
                const double theta0 = CLine::GetDirectionAngle(&a, &b);
                const int count = static_cast<int>(m_iMaxAngle / delta);
                for (int direction : {1, -1}) {
                    CDot previous = b;
                    for (int i = 1; i < count && !found && !stopped; ++i) {
                        const double angle = (theta0 + direction * i * delta) * M_PI / 180.0;
                        const CDot point(a.m_dX + distance * std::cos(angle),
                                         a.m_dY + distance * std::sin(angle), 0.0);
                        double px = 0, py = 0;
                        moveBy(point.m_dX - previous.m_dX, point.m_dY - previous.m_dY, direction > 0, px, py);
                        // Moves are differences between neighbouring points of the arc, so this
                        // point has to follow every move; otherwise the next one would start from
                        // the wrong place.
                        previous.SetXYZ(point.m_dX, point.m_dY, 0.0);
                        if (stopped)
                            break;
                        // The forward arc runs at the slow speed with a longer pause for a new
                        // frame, the backward one at the default speed with half the pause.
                        Sleep(direction > 0 ? 100 : 50);
                        if (centreHere(px, py))
                            note(direction > 0 ? 4 : 5, i, direction > 0 ? "arc forward" : "arc backward");
                    }
                    if (found || stopped)
                        break;
                    if (direction > 0) {
                        // Back to the predicted place before the other way.
                        double px = 0, py = 0;
                        moveBy(b.m_dX - previous.m_dX, b.m_dY - previous.m_dY, false, px, py);
                        previous.SetXYZ(b.m_dX, b.m_dY, 0.0);
                    }
                }
            }
            if (stopped || (g_bLocatingAbort && !found)) {
                TellStoppedAt(markNumber);
                return false;
            }
            if (found)
                break;
            if (quietFailure)
                return false;
            if (!AskYes(kTextFirstNotFound)) {
                TellStoppedAt(markNumber);
                return false;
            }
            // Old button presses must not answer this question. The stop flags are cleared as
            // well, because a stop pressed while the question was open would otherwise end the
            // next pass at its first move.
            m_bReached = false;
            m_bDone = false;
            g_bLocatingAbort = 0;
            g_bStopRequest = 0;
            m_card.m_bStopMotion[0] = 0;
            const OperatorAnswer answer = WaitForOperator(*this);
            if (answer == OperatorAnswer::Closed) {
                m_bClosed = false;
                TellStoppedAt(markNumber);
                return false;
            }
            if (answer == OperatorAnswer::Reached)
                m_bReached = false;
            // "Done": the loop's first step takes the current position.
        }
        if (m_vecSearchSteps.empty() || m_vecSearchSteps.back().mark != markNumber)
            m_vecSearchSteps.push_back({markNumber, 6, 0});
        if (!record())
            return false;
    }
    return true;
}

// --- Job correction ---------------------------------------------------------------------------

bool CDialogCamera::FitMarkTransform(bool testMode) {
    // The test mode needs no camera: it invents found marks shifted by 0.1 mm in X and 0.3 mm in
    // Y, so that the fit and the mapping can run on known numbers.
    if (testMode) {
        DeleteAll(m_vecFoundMarks);
        for (const CDot* mark : m_vecExpectedMarks)
            m_vecFoundMarks.push_back(new CDot(mark->m_dX + 0.1, mark->m_dY + 0.3, 0.0));
    }
    // Expected and found marks are paired by index, so a search that ended early cannot be fitted.
    if (m_vecFoundMarks.size() != m_vecExpectedMarks.size())
        return false;
    const MachineParameters& p = m_card.m_Para;
    for (std::size_t i = 0; i < m_vecFoundMarks.size(); ++i) {
        const CDot& mark = *m_vecFoundMarks[i];
        if (mark.m_dX < 0 || mark.m_dX > p.m_dTableSizeX || mark.m_dY < 0 || mark.m_dY > p.m_dTableSizeY) {
            CString text;
            text.Format("x:%.3f \r\ny:%.3f\r\n%d", mark.m_dX, mark.m_dY, static_cast<int>(i) + 1);
            text += GetLangText(kTextOffTable);
            Tell(text);
            return false;
        }
    }
    if (m_vecFoundMarks.size() < 2)
        return false;
    delete m_pMarkTransform;
    m_pMarkTransform = new CPointMeasure(&m_card);
    CDotArray from, to;
    for (std::size_t i = 0; i < m_vecExpectedMarks.size(); ++i) {
        from.Add(new CDot(m_vecExpectedMarks[i]->m_dX, m_vecExpectedMarks[i]->m_dY, 0.0));
        to.Add(new CDot(m_vecFoundMarks[i]->m_dX, m_vecFoundMarks[i]->m_dY, 0.0));
    }
    // A layout that gives no transform (coincident or collinear marks) is a failure of the fit:
    // the job would otherwise be cut undrawn while the run believes it corrected.
    if (!m_pMarkTransform->ReportPoints(from, to) || !m_pMarkTransform->Compute()) {
        DeleteDots(from);
        DeleteDots(to);
        delete m_pMarkTransform;
        // The null pointer is what tells ApplyMarkTransform and TransformMarkPoint that there is
        // nothing to apply.
        m_pMarkTransform = nullptr;
        return false;
    }
    // This is the first mark's place in the drawing, not the place where the camera found it.
    m_ptCapture.m_dX = m_vecExpectedMarks.front()->m_dX;
    m_ptCapture.m_dY = m_vecExpectedMarks.front()->m_dY;
    return true;
}

bool CDialogCamera::TransformMarkPoint(CDot& dot) {
    if (m_pMarkTransform == nullptr)
        return false;
    const double z = dot.m_dZ;
    if (!m_pMarkTransform->MapPoint(dot))
        return false;
    // The transform works in the plane; the point keeps its height.
    dot.m_dZ = z;
    return true;
}

void CDialogCamera::RestorePoint(CDot& dot) {
    dot.RestoreCopy();
}

namespace {

// Every distinct dot of a curve's vertex chain once: a closed chain may repeat its first vertex
// as the same object, which must not be saved or mapped twice.
template <typename Action>
void ForEachVertex(CCompoundCurve& curve, Action action) {
    // The set compares addresses and not coordinates: two separate dots at the same place are both
    // handled, while one dot listed twice is handled once. Mapping it twice would apply the
    // transform to an already moved point.
    std::unordered_set<CDot*> seen;
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        CDot* dot = curve.m_aVertices[i];
        if (dot != nullptr && seen.insert(dot).second)
            action(*dot);
    }
}

template <typename Action>
void ForEachFurtherPoint(CCompoundCurve& curve, Action action) {
    if (CCompoundCurve::RunPart* runs = curve.RunListsIfMade())
        for (auto& list : runs->m_vecDotRuns)
            for (CDot* dot : list)
                if (dot != nullptr)
                    action(*dot);
}

void RefreshCurve(CCompoundCurve& curve) {
    curve.GetBoundingRect(true);
    curve.UpdateDirectionMarks();
    curve.GetBoundingRect(true);
}

}  // namespace

// Moves the job from the drawing onto the sheet, once per fit: the transform is deleted at the
// end, so a second call returns false and cannot shift the job again.
bool CDialogCamera::ApplyMarkTransform(bool lastGroup) {
    if (m_pMarkTransform == nullptr)
        return false;
    const auto map = [this](CDot& dot) {
        // The copy must be taken before the mapping, since RestorePoint later brings back what was
        // saved here.
        dot.SaveCopy();
        TransformMarkPoint(dot);
    };
    const auto mapBlock = [this](PointSegment* block) {
        if (block == nullptr || block->GetEndPoint() == nullptr)
            return;
        block->SaveEndPoint();
        CPoint3D* end = block->GetEndPoint();
        // The end point is mapped through a copy, so it keeps its old place if the mapping fails,
        // and its height is never touched.
        CDot copy(end->m_dX, end->m_dY, 0.0);
        if (TransformMarkPoint(copy)) {
            end->m_dX = copy.m_dX;
            end->m_dY = copy.m_dY;
        }
    };
    // A curve's vertices, and with everything its further points and blocks; the ready flag is
    // clear while it changes.
    const auto mapCurves = [&](CCurveGroup* group, bool everything) {
        for (int i = 0; group != nullptr && i < group->GetCount(); ++i) {
            CCompoundCurve* curve = group->GetAt(i);
            if (curve == nullptr)
                continue;
            curve->m_bReady = 0;
            ForEachVertex(*curve, map);
            if (everything) {
                ForEachFurtherPoint(*curve, map);
                for (PointSegment* block : curve->m_vecBlocks)
                    mapBlock(block);
            }
            RefreshCurve(*curve);
            curve->m_bReady = 1;
        }
    };
    if (CCardDocument* doc = m_card.m_pDoc) {
        mapCurves(doc->GetCurrentCurveGroup(), true);
        for (const auto& blocks : doc->GetActiveGCodeBlocks())
            for (PointSegment* block : blocks)
                mapBlock(block);
        const std::vector<CCurveGroup*> groups = doc->GetCurveGroups();
        if (lastGroup && !groups.empty())
            mapCurves(groups.back(), false);
    }
    CBox3D& box = m_card.m_JobBox;
    CDot low(box.m_dMinX, box.m_dMinY, 0.0), high(box.m_dMaxX, box.m_dMaxY, 0.0);
    TransformMarkPoint(low);
    TransformMarkPoint(high);
    // The box takes its limits in pairs, both X values first and then both Y values, and its
    // height becomes 0.
    box.Set(low.m_dX, high.m_dX, low.m_dY, high.m_dY, 0.0, 0.0);
    delete m_pMarkTransform;
    m_pMarkTransform = nullptr;
    return true;
}

// Only takes copies and moves nothing. Without a document there is nothing to save, which counts
// as success.
bool CDialogCamera::SaveJobOriginals() {
    CCardDocument* doc = m_card.m_pDoc;
    if (doc == nullptr)
        return true;
    if (CCurveGroup* group = doc->GetCurrentCurveGroup()) {
        for (int i = 0; i < group->GetCount(); ++i) {
            CCompoundCurve* curve = group->GetAt(i);
            if (curve == nullptr)
                continue;
            ForEachVertex(*curve, [](CDot& dot) { dot.SaveCopy(); });
            for (PointSegment* block : curve->m_vecBlocks)
                if (block != nullptr)
                    block->SaveEndPoint();
        }
    }
    for (const auto& blocks : doc->GetActiveGCodeBlocks())
        for (PointSegment* block : blocks)
            if (block != nullptr)
                block->SaveEndPoint();
    return true;
}

// Puts back the copies taken before the mapping. The vertices come first, because the box and the
// direction marks are renewed after them, and the curve is marked ready only when its blocks and
// further points are back too.
bool CDialogCamera::RestoreJobOriginals() {
    CCardDocument* doc = m_card.m_pDoc;
    if (doc == nullptr)
        return true;
    if (CCurveGroup* group = doc->GetCurrentCurveGroup()) {
        for (int i = 0; i < group->GetCount(); ++i) {
            CCompoundCurve* curve = group->GetAt(i);
            if (curve == nullptr)
                continue;
            curve->m_bReady = 0;
            ForEachVertex(*curve, [this](CDot& dot) { RestorePoint(dot); });
            curve->GetBoundingRect(true);
            curve->UpdateDirectionMarks();
            for (PointSegment* block : curve->m_vecBlocks)
                if (block != nullptr)
                    block->RestoreEndPoint();
            ForEachFurtherPoint(*curve, [this](CDot& dot) { RestorePoint(dot); });
            curve->m_bReady = 1;
        }
    }
    for (const auto& blocks : doc->GetActiveGCodeBlocks())
        for (PointSegment* block : blocks)
            if (block != nullptr)
                block->RestoreEndPoint();
    return true;
}
