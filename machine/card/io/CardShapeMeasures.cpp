// The shapes measured on the table: a circle, a polygon, an ellipse and a flange (two circles and
// an optional ring of equal holes) lying on the table are probed with the distance sensor from
// where the head stands, and their outlines are added to the document.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/LangTable.h"
#include "base/SemaphoreLock.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Line.h"
#include "geometry/records/MachinePosition.h"
#include "machine/card/CardHooks.h"
#include "machine/card/NewMotionCard.h"
#include "machine/card/io/DialogReverseCut.h"
#include "platform/mfc/MessageBox.h"
#include "platform/win/TimeSource.h"

namespace {

// Turns points probed on the table into circles, lines or an ellipse for the card's document. Each
// measuring command copies the contour offset, lets BeginMeasurement check homing, ask the
// operator and give the start point, then runs a CDialogReverseCut, which leaves the probed points
// in its own members. The points become a shape, whose heap-allocated segments go to
// AddMeasuredCurve, which takes them over. Circle, ellipse and flange also store a new table
// origin and drive the head there; the polygon does neither. A command returns 0 when it is
// refused, stopped or finds no shape, and 1 otherwise, also without a document.
constexpr int kTextNotHomed = 418;
constexpr int kTextHoleCount = 629;
constexpr int kTextHeadInPlace = 630;
constexpr int kTextMeasureHoles = 631;
constexpr int kTextAskEllipse = 632;
constexpr int kTextAskPolygon = 633;
constexpr int kTextAskCircle = 634;
constexpr int kTextAskFlange = 635;
constexpr int kTextHoleCountRefused = 9680;
constexpr int kMaxFlangeHoles = 360;

constexpr int kReferenceHead = 4;
// The wait for the Q key looks at the key and at the stop flag once per this interval, so a stop
// is noticed about 100 ms late at worst.
constexpr std::uint32_t kKeyPollMs = 100;

// Blocks the calling thread until the box is answered; any answer but Yes counts as no.
bool Ask(int text) {
    return AfxMessageBox(GetLangText(text), MB_YESNO | MB_SYSTEMMODAL) == IDYES;
}

// The number of flange holes the operator typed: a whole number of 1 to kMaxFlangeHoles, spaces
// around it allowed; anything else is none.
std::optional<int> ParseHoleCount(const char* text) {
    if (text == nullptr)
        return std::nullopt;
    // The scan isolates one run of digits between optional spaces: " 12 " gives 12, while "-5",
    // "12a", "1 2" and an empty text are refused.
    while (*text == ' ')
        ++text;
    const char* end = text;
    while (*end >= '0' && *end <= '9')
        ++end;
    const char* rest = end;
    while (*rest == ' ')
        ++rest;
    // More than three digits is out of range anyway and must not overflow.
    if (end == text || *rest != '\0' || end - text > 3)
        return std::nullopt;
    // Only the digits are copied, so the conversion sees neither the trailing spaces nor more than
    // three characters.
    const int count = std::atoi(std::string(text, end).c_str());
    // "000" and "361" pass the length test and are refused here. The lower bound also protects the
    // division by the count in MeasureFlange.
    if (count < 1 || count > kMaxFlangeHoles)
        return std::nullopt;
    return count;
}

struct Circle {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

// The circle through three edge points; none when they lie on one line.
std::optional<Circle> CircleThrough(const CPoint3D points[3]) {
    // Z is dropped: the fit is made in the table plane, whatever height the points were probed at.
    CDot a(points[0].m_dX, points[0].m_dY, 0.0);
    CDot b(points[1].m_dX, points[1].m_dY, 0.0);
    CDot c(points[2].m_dX, points[2].m_dY, 0.0);
    CArc arc;
    if (!arc.SetBy3Points(&a, &b, &c, 1))
        return std::nullopt;
    // The values are copied out because the arc ends with this function.
    return Circle{arc.m_pCenter->m_dX, arc.m_pCenter->m_dY, arc.m_dRadius};
}

// A full circle is one arc from 0 to 360 degrees. The caller receives a raw pointer and must pass
// it on to an owner, here AddMeasuredCurve.
std::vector<CEntity*> CircleSegments(const Circle& circle) {
    return {new CArc(circle.x, circle.y, 0.0, circle.radius, 0.0, 360.0)};
}

}  // namespace

// The segments belong to this call once passed in: they are deleted here, so a caller must neither
// use nor delete them afterwards. The result can be null and has to be checked before use.
CCompoundCurve* CCardDocument::AddMeasuredCurve(std::vector<CEntity*> segments, double, bool, double) {
    for (CEntity* segment : segments)
        delete segment;
    return nullptr;
}

namespace {

// The steps every measurement begins with: the homing check and the operator's confirmation;
// then the start point where the head stands.
bool BeginMeasurement(CNewMotionCard& card, int question, CPoint3D& start) {
    // Both axes must be homed before anything is asked or read, since the start point and the
    // resulting table origin are machine positions.
    if (!card.IsAxisHomed(1) || !card.IsAxisHomed(2)) {
        AfxMessageBox(GetLangText(kTextNotHomed), MB_SYSTEMMODAL);
        return false;
    }
    if (!Ask(question))
        return false;
    card.UpdatePositions();
    const CPoint3D here = card.ReadMachinePosition();
    // The start is written only on success; on a false return the caller's point keeps its old
    // value.
    start = CPoint3D(here.m_dX, here.m_dY, 0.0);
    return true;
}

void MoveHeadTo(CNewMotionCard& card, double x, double y) {
    card.MoveToPoint(1, kReferenceHead, 0, CPoint3D(x, y, 0.0), 1);
}

}  // namespace

int CNewMotionCard::MeasureCircle() {
    // The dialog may change the offset meanwhile: the command keeps the one it began with.
    const double offset = m_Para.m_dContourOffsetDistance;
    CPoint3D start;
    if (!BeginMeasurement(*this, kTextAskCircle, start))
        return 0;
    CDialogReverseCut probe(*this);
    bool materialSide = false;
    if (!probe.ProbeCircle(start, materialSide))
        return 0;
    // Three points on one line give no circle, and the command ends with nothing stored.
    const std::optional<Circle> circle = CircleThrough(probe.m_ptCircle);
    if (!circle)
        return 0;
    // Without a document the measurement still counts as done, but the table origin and the head
    // stay where they are.
    if (m_pDoc == nullptr)
        return 1;
    m_pDoc->AddMeasuredCurve(CircleSegments(*circle), materialSide ? offset : -offset, true, circle->radius);
    // The origin becomes the corner of the circle's bounding box with the smallest X and Y: centre
    // (500, 400) and radius 100 give (400, 300).
    m_Para.m_dTableOriginX = circle->x - circle->radius;
    m_Para.m_dTableOriginY = circle->y - circle->radius;
    MoveHeadTo(*this, m_Para.m_dTableOriginX, m_Para.m_dTableOriginY);
    return 1;
}

int CNewMotionCard::MeasurePolygon() {
    const double offset = m_Para.m_dContourOffsetDistance;
    CPoint3D start;
    if (!BeginMeasurement(*this, kTextAskPolygon, start))
        return 0;
    CDialogReverseCut probe(*this);
    bool materialSide = false;
    if (!probe.TracePolygon(start, materialSide))
        return 0;
    if (m_pDoc == nullptr)
        return 1;
    const std::vector<CPoint3D>& corners = probe.m_vecPolygon;
    std::vector<CEntity*> lines;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        lines.push_back(
            new CLine(corners[i].m_dX, corners[i].m_dY, corners[i + 1].m_dX, corners[i + 1].m_dY));
    // With two corners a closing line would only retrace the first one, so the outline stays open.
    if (corners.size() > 2)
        lines.push_back(
            new CLine(corners.back().m_dX, corners.back().m_dY, corners.front().m_dX, corners.front().m_dY));
    m_pDoc->AddMeasuredCurve(std::move(lines), materialSide ? offset : -offset, false, 0.0);
    return 1;
}

int CNewMotionCard::MeasureEllipse() {
    const double offset = m_Para.m_dContourOffsetDistance;
    CPoint3D start;
    if (!BeginMeasurement(*this, kTextAskEllipse, start))
        return 0;
    CDialogReverseCut probe(*this);
    bool materialSide = false;
    if (!probe.ProbeEllipse(start, materialSide))
        return 0;
    CDot points[5];
    for (int i = 0; i < 5; ++i)
        points[i].SetXYZ(probe.m_ptEllipse[i].m_dX, probe.m_ptEllipse[i].m_dY, 0.0);
    // The unique_ptr frees the ellipse on the early returns; release() hands it over only when
    // AddMeasuredCurve takes it.
    auto ellipse = std::make_unique<CEllipse>();
    if (!ellipse->FitFivePoints(points))
        return 0;
    // The centre is read before the hand-over, because the ellipse may not be touched after it.
    const double centreX = ellipse->m_pCenter->m_dX;
    const double centreY = ellipse->m_pCenter->m_dY;
    if (m_pDoc == nullptr)
        return 1;
    m_pDoc->AddMeasuredCurve({ellipse.release()}, materialSide ? offset : -offset, false, 0.0);
    // Here the origin is the centre itself, not a corner of the box as for the circle and the
    // flange.
    m_Para.m_dTableOriginX = centreX;
    m_Para.m_dTableOriginY = centreY;
    MoveHeadTo(*this, centreX, centreY);
    return 1;
}

int CNewMotionCard::MeasureFlange() {
    const double offset = m_Para.m_dContourOffsetDistance;
    CPoint3D start;
    if (!BeginMeasurement(*this, kTextAskFlange, start))
        return 0;
    CDialogReverseCut probe(*this);
    bool materialSide = false;
    if (!probe.ProbeRing(start, materialSide))
        return 0;
    const std::optional<Circle> inner = CircleThrough(probe.m_ptRingInner);
    const std::optional<Circle> outer = CircleThrough(probe.m_ptRingOuter);
    if (!inner || !outer)
        return 0;
    if (m_pDoc == nullptr)
        return 1;
    CCardDocument* doc = m_pDoc;
    std::vector<CCompoundCurve*> added;
    // Sets the outer-contour flag of a new curve where the view and the display may be reading.
    auto mark = [doc, &added](CCompoundCurve* curve, int outerContour) {
        if (curve == nullptr)
            return;
        std::optional<CSemaphoreLock> lock;
        if (CSemaphore* curveLists = doc->GetCurveListLock())
            lock.emplace(curveLists);
        curve->GetBoundingRect(true);
        curve->m_bOuter = outerContour;
        added.push_back(curve);
    };
    // The offset signs follow from the role: minus for the inner circle, plus for the outer.
    // AddMeasuredCurve has returned before mark takes the curve-list lock, since arguments are
    // evaluated first.
    mark(doc->AddMeasuredCurve(CircleSegments(*inner), -offset, true, inner->radius), 0);
    mark(doc->AddMeasuredCurve(CircleSegments(*outer), offset, true, outer->radius), 1);
    const Circle& c = *outer;
    m_Para.m_dTableOriginX = c.x - c.radius;
    m_Para.m_dTableOriginY = c.y - c.radius;
    // The whole flange, holes included, is one part with the outer circle's box.
    auto giveGroupBox = [&] {
        std::optional<CSemaphoreLock> lock;
        if (CSemaphore* curveLists = doc->GetCurveListLock())
            lock.emplace(curveLists);
        for (CCompoundCurve* curve : added)
            curve->m_boxOriginal.Set(c.x - c.radius, c.x + c.radius, c.y - c.radius, c.y + c.radius, 0.0,
                                     0.0);
    };
    // Set now because the hole step below may be declined or end early; it runs again after the
    // holes, which are not yet in the list.
    giveGroupBox();

    if (Ask(kTextMeasureHoles)) {
        // The operator brings the head into a hole and holds Q; a stop ends the wait.
        while (!ruviri::IsQKeyDown()) {
            // Leaving from here on keeps the two circles already passed on and the new table
            // origin; only the holes and the final head move are skipped.
            if (m_bStopMotion[0])
                return 0;
            Sleep(kKeyPollMs);
        }
        if (Ask(kTextHeadInPlace)) {
            CPoint3D here;
            UpdatePositions();
            here = ReadMachinePosition();
            CDialogReverseCut holeProbe(*this);
            bool holeSide = false;
            if (!holeProbe.ProbeCircle(CPoint3D(here.m_dX, here.m_dY, 0.0), holeSide))
                return 0;
            const std::optional<Circle> hole = CircleThrough(holeProbe.m_ptCircle);
            if (!hole)
                return 0;
            CString answer;
            if (!ruviri::AskText(GetLangText(kTextHoleCount), answer) || answer.IsEmpty())
                return 0;
            const std::optional<int> parsed = ParseHoleCount(answer.GetString());
            if (!parsed) {
                AfxMessageBox(GetLangText(kTextHoleCountRefused), MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
                return 0;
            }
            const int count = *parsed;
            const double step = 2.0 * std::numbers::pi / count;
            // The probed hole fixes the start angle and the distance from the outer centre. With
            // centre (500, 500), a hole at (700, 500) and count 4, the copies lie at (700, 500),
            // (500, 700), (300, 500) and (500, 300). The first copy is the probed hole itself, so
            // the typed count includes it.
            const double first = std::atan2(hole->y - c.y, hole->x - c.x);
            const double distance = std::hypot(hole->x - c.x, hole->y - c.y);
            for (int i = 0; i < count; ++i) {
                const double angle = first + i * step;
                const Circle copy{c.x + distance * std::cos(angle), c.y + distance * std::sin(angle),
                                  hole->radius};
                mark(doc->AddMeasuredCurve(CircleSegments(copy), 0.0, true, copy.radius), 0);
            }
            giveGroupBox();
        }
    }
    MoveHeadTo(*this, c.x - c.radius, c.y - c.radius);
    return 1;
}
