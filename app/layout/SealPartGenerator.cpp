/*
 * Builds the contours of flat parts (a disc with an opening and a ring of holes, the same with
 * bridges across the opening, a ring cut into segments, a rectangular plate) and adds them to the
 * document's curve list. The Generate methods check the sizes, collect the outlines in a
 * SealPieceList and hand them over only when the outline is complete, so a refused size leaves the
 * drawing unchanged. New curves sit at the end of m_arrCurves, and the list size noted before
 * adding tells the later steps where the part begins. AddPart then finishes the part and repeats
 * it as an array, while the divided ring does its own shorter finishing.
 */
#include "app/layout/SealPartGenerator.h"

#include <cmath>
#include <memory>

#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Progress.h"
#include "base/SemaphoreLock.h"
#include "geometry/entities/Arc.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegToRad = 0.017453292519943295;

// Ids of texts in the language table. Refuse shows the text and keeps the id in m_nErrorText.
constexpr int kTextBadDiameter = 1981;
constexpr int kTextBadRectangle = 1982;
constexpr int kTextBadSegmentAngle = 1983;
constexpr int kTextSegmentTooWide = 1984;
constexpr int kTextDovetailTooShort = 1985;
constexpr int kTextNoInnerDiameter = 1986;
constexpr int kTextBridgesDoNotFit = 1987;
constexpr int kTextOutlineFailed = 1988;

}  // namespace

// The outlines of one part before any reaches the job; what is left unadded is freed.
class SealPieceList {
public:
    // One contour, which AddTo turns into one compound curve. The circle flag and radius go along
    // with the entities; they stay false and 0 for a contour that is not to be passed on as a
    // circle.
    struct Piece {
        std::vector<CEntity*> entities;
        bool circle = false;
        double radius = 0.0;
    };

    SealPieceList() = default;
    // The list owns raw entity pointers, so a copy would delete them a second time.
    SealPieceList(const SealPieceList&) = delete;
    SealPieceList& operator=(const SealPieceList&) = delete;
    ~SealPieceList() {
        for (Piece& piece : m_pieces) {
            for (CEntity* entity : piece.entities) {
                delete entity;
            }
        }
    }

    // A new piece that the following Add calls fill.
    void Begin(bool circle = false, double radius = 0.0) { m_pieces.push_back(Piece{{}, circle, radius}); }
    // Takes ownership of the entity. Begin must have run before, because back() on an empty list
    // is undefined.
    void Add(CEntity* entity) { m_pieces.back().entities.push_back(entity); }
    void Line(double x1, double y1, double x2, double y2) {
        // A bad coordinate only marks the list and the line is still stored. Callers can therefore
        // draw a whole outline and ask Valid once at the end.
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
            m_bValid = false;
        }
        Add(new CLine(x1, y1, x2, y2));
    }
    void Circle(double cx, double cy, double r, bool asCircle) {
        // The geometry is a full 360 degree arc in both cases; asCircle only decides whether the
        // flag and the radius go to the document.
        Begin(asCircle, asCircle ? r : 0.0);
        Add(new CArc(cx, cy, 0.0, r, 0.0, 360.0));
    }
    // The shorter arc from a to b of |radius|, clockwise for a negative radius.
    void ArcByEnds(double ax, double ay, double bx, double by, double radius) {
        auto* arc = new CArc;
        CDot a(ax, ay, 0.0);
        CDot b(bx, by, 0.0);
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by) ||
            arc->SetByEndsRadius(&a, &b, radius) == 0) {
            m_bValid = false;
        }
        // The arc is stored even when it could not be set, so that the destructor frees it.
        Add(arc);
    }
    // Counter-clockwise from t1 to t2 (radians) about c.
    void ArcByAngles(double cx, double cy, double r, double t1, double t2) {
        // An end angle before the start means that two corners have passed each other, as when
        // fillets are too large for the edge between them. The bridge layouts rely on this test to
        // find bridges that do not fit.
        if (!std::isfinite(t1) || !std::isfinite(t2) || t2 < t1 - 1e-12) {
            m_bValid = false;
        }
        if (std::fabs(t2 - t1) <= 1e-12) {
            return;  // no arc between two corners that meet; a zero sweep would read as a full turn
        }
        auto* arc = new CArc;
        CDot centre(cx, cy, 0.0);
        // The angles come in as radians and are handed on in degrees.
        if (arc->SetByCenterRadiusAngles(&centre, r, t1 / kDegToRad, t2 / kDegToRad) == 0) {
            m_bValid = false;
        }
        Add(arc);
    }
    void Invalidate() { m_bValid = false; }
    bool Valid() const { return m_bValid; }

    // Every piece into the job, in order, under the curve-list lock; false when one gave no curve
    // (the curves added before it are taken out again).
    bool AddTo(CRuviRIDoc& doc) {
        CSemaphoreLock lock(&g_csViewDraw);
        const INT_PTR first = doc.m_arrCurves.GetSize();
        for (Piece& piece : m_pieces) {
            std::vector<CEntity*> entities = std::move(piece.entities);
            // The piece is emptied before the call, so the destructor cannot free entities that
            // have been handed over. Pieces after a failed one keep theirs and are freed with the
            // list.
            piece.entities.clear();
            if (doc.AddCompoundCurve(std::move(entities), -1, 0.0, piece.circle, piece.radius) == nullptr) {
                RemoveFrom(doc, first);
                return false;
            }
        }
        return true;
    }

private:
    static void RemoveFrom(CRuviRIDoc& doc, INT_PTR first) {
        // Runs from the back so that removing a curve does not shift the ones still to be visited.
        // AddTo calls this with the lock held.
        for (INT_PTR i = doc.m_arrCurves.GetSize() - 1; i >= first; --i) {
            CCompoundCurve* curve = doc.m_arrCurves[i];
            doc.m_arrCurves.RemoveAt(i);
            delete curve;
        }
        doc.RebuildPages();
        doc.RebuildLayers();
    }

    std::vector<Piece> m_pieces;
    bool m_bValid = true;
};

namespace {

// Places the holes on a circle of diameter d2, counter-clockwise from the positive x axis. The
// step is the given angle and is not derived from the count: 4 holes at 90 degrees land at 0, 90,
// 180 and 270, but 4 holes at 30 degrees fill only 0 to 90.
void AddHoles(SealPieceList& pieces, double cx, double cy, double d2, double d, int count, double angleDeg,
              bool asCircle) {
    const double r = d / 2.0;
    // A hole of diameter 0.2 or less counts as no holes at all.
    if (r <= 0.1) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const double t = i * angleDeg * kDegToRad;
        pieces.Circle(cx + d2 / 2.0 * std::cos(t), cy + d2 / 2.0 * std::sin(t), r, asCircle);
    }
}

}  // namespace

CSealPartGenerator::CSealPartGenerator(CRuviRIDoc* doc, CSealPartPara& para)
    : m_values(para), m_para(para), m_pDoc(doc) {}

// Clears the error of the previous run. Without a document the result is false and no message is
// shown.
bool CSealPartGenerator::StartPart() {
    m_strError.Empty();
    m_nErrorText = 0;
    return m_pDoc != nullptr;
}

bool CSealPartGenerator::OuterDiameter(double& d1) {
    d1 = UnitToMm(m_values.m_circle_diameter_1);
    // Written as a negated test so that a value that is not a number is refused as well.
    if (!(d1 > 0.0)) {
        return Refuse(kTextBadDiameter);
    }
    return true;
}

// Expects an outline that has already been checked with Valid. The first cell is finished before
// the array is made, because the copies are taken from its curves. Redrawing the views is left to
// the caller.
bool CSealPartGenerator::AddPart(SealPieceList& pieces, const PartPlacement& place) {
    const INT_PTR first = m_pDoc->m_arrCurves.GetSize();
    if (!pieces.AddTo(*m_pDoc)) {
        return Refuse(kTextOutlineFailed);
    }
    CBox3D box;
    box.Set(place.x0, place.x0 + place.width, place.y0, place.y0 + place.height, 0.0, 0.0);
    FinishPart(first, box);
    MakeArrayCopies(first, place.x0, place.y0, place.countX, place.countY, place.pitchX, place.pitchY,
                    place.width, place.height);
    return true;
}

// Returns false in every case, so a caller can report and leave in one statement. The message box
// holds up the caller until it is closed.
bool CSealPartGenerator::Refuse(int textId) {
    m_nErrorText = textId;
    m_strError = GetLangText(textId);
    AfxMessageBox(m_strError);
    return false;
}

// Ties the curves from first to the end of the list together as one part and sorts out which
// contour lies inside which. Nothing else may have been appended since first was noted, or it
// would become a member of the part.
void CSealPartGenerator::FinishPart(INT_PTR first, const CBox3D& box) {
    std::vector<CCompoundCurve*> added;
    const INT_PTR end = m_pDoc->m_arrCurves.GetSize();
    for (INT_PTR k = first; k < end; ++k) {
        CCompoundCurve* curve = m_pDoc->m_arrCurves[k];
        curve->m_aiBoxLock.RemoveAll();
        // Each curve lists the positions of its fellow curves but not its own: with curves 10 to
        // 12, curve 11 holds 10 and 12.
        for (INT_PTR other = first; other < end; ++other) {
            if (other != k) {
                curve->m_aiBoxLock.Add(static_cast<int>(other));
            }
        }
        // Every curve gets the rectangle of the whole cell, not its own extents.
        curve->m_boxOriginal.Set(box.m_dMinX, box.m_dMaxX, box.m_dMinY, box.m_dMaxY, 0.0, 0.0);
        curve->m_iIndex = static_cast<int>(k);
        curve->m_pDoc = m_pDoc;
        curve->UpdateDirectionMarks();
        curve->GetBoundingRect(true);
        curve->TestClosed();
        added.push_back(curve);
    }
    m_pDoc->BuildContourTree(added, false, m_pDoc->MachineParams().m_bRecoInoutPrecisely == 0, false);
}

void CSealPartGenerator::MakeArrayCopies(INT_PTR first, double x0, double y0, int nx, int ny, double px,
                                         double py, double width, double height) {
    // A count of zero or less is treated as one.
    nx = std::max(nx, 1);
    ny = std::max(ny, 1);
    if (nx == 1 && ny == 1) {
        return;
    }
    // The source is fixed before the loop. The curve list grows with each cell, so reading it
    // inside the loop would copy the copies too.
    std::vector<CCompoundCurve*> source;
    for (INT_PTR k = first; k < m_pDoc->m_arrCurves.GetSize(); ++k) {
        source.push_back(m_pDoc->m_arrCurves[k]);
    }
    std::unique_ptr<ruviri::IProgressSink> progress = ruviri::CreateProgress(m_pProgressParent);
    progress->SetWindowText("Processing..");
    progress->SetRange(0, nx * ny);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            // With 3 by 2 cells the position runs from 1 to 6. The cell at 0, 0 is the original,
            // so it is counted but not copied.
            progress->SetPos(i * ny + j + 1);
            if (i == 0 && j == 0) {
                continue;
            }
            const INT_PTR cellFirst = m_pDoc->m_arrCurves.GetSize();
            {
                // The lock covers only the appending of one cell and is released before FinishPart
                // runs.
                CSemaphoreLock lock(&g_csViewDraw);
                for (CCompoundCurve* curve : source) {
                    auto* copy = new CCompoundCurve;
                    curve->CopyMoved(copy, i * px, j * py, 0.0);
                    m_pDoc->AppendCurve(copy);
                }
            }
            CBox3D cell;
            cell.Set(x0 + i * px, x0 + i * px + width, y0 + j * py, y0 + j * py + height, 0.0, 0.0);
            FinishPart(cellFirst, cell);
        }
    }
    CSemaphoreLock lock(&g_csViewDraw);
    m_pDoc->RebuildPages();
}

// Division is tested before bridges, so it wins when both are switched on. Only the plain disc
// built here takes the array counts and the gap from the values.
bool CSealPartGenerator::GenerateRoundSeal(double x0, double y0) {
    if (!StartPart()) {
        return false;
    }
    if (m_para.m_circle_division) {
        return GenerateDividedRoundSeal(x0, y0);
    }
    if (m_para.m_bAddBridge) {
        return GenerateBridgedRoundSeal(x0, y0);
    }
    double d1 = 0.0;
    if (!OuterDiameter(d1)) {
        return false;
    }
    const double d3 = UnitToMm(m_values.m_circle_diameter_3);
    const double cx = x0 + d1 / 2.0;
    const double cy = y0 + d1 / 2.0;
    SealPieceList pieces;
    pieces.Circle(cx, cy, d1 / 2.0, true);
    // An opening with a radius of 0.5 or less is left out.
    if (d3 / 2.0 > 0.5) {
        pieces.Circle(cx, cy, d3 / 2.0, true);
    }
    AddHoles(pieces, cx, cy, UnitToMm(m_values.m_circle_diameter_2), UnitToMm(m_values.m_circle_diameter),
             m_values.m_circle_count, m_values.m_circle_angle, true);
    // The gap lies between the outer edges: a diameter of 100 and a gap of 5 give a pitch of 105.
    const double pitch = UnitToMm(m_values.m_circle_gap) + d1;
    if (!AddPart(pieces, {x0, y0, d1, d1, m_values.m_circle_totalNum_x, m_values.m_circle_totalNum_y, pitch,
                          pitch})) {
        return false;
    }
    m_pDoc->UpdateAllViews(nullptr);
    return true;
}

bool CSealPartGenerator::GenerateRectSeal(double x0, double y0) {
    if (!StartPart()) {
        return false;
    }
    const double L = UnitToMm(m_values.m_rect_length_distance_3);
    const double W = UnitToMm(m_values.m_rect_width_distance_3);
    if (!(L > 0.0) || !(W > 0.0)) {
        return Refuse(kTextBadRectangle);
    }
    SealPieceList pieces;
    pieces.Begin();
    pieces.Line(x0, y0, x0 + L, y0);
    pieces.Line(x0 + L, y0, x0 + L, y0 + W);
    pieces.Line(x0 + L, y0 + W, x0, y0 + W);
    pieces.Line(x0, y0 + W, x0, y0);
    const double Li = UnitToMm(m_values.m_rect_length_distance_4);
    const double Wi = UnitToMm(m_values.m_rect_width_distance_4);
    // The opening is centred in the plate and needs both sides above 0.5; otherwise the plate
    // stays solid.
    if (Li > 0.5 && Wi > 0.5) {
        const double x = x0 + (L - Li) / 2.0;
        const double y = y0 + (W - Wi) / 2.0;
        const double w = Li;
        const double h = Wi;
        const double rr = UnitToMm(m_values.m_dInnerRoundRadius);
        // A radius larger than half of either side is dropped, not reduced: in an opening of 40 by
        // 20 a radius of 8 is kept, while 12 gives sharp corners.
        const double r = (rr > 0.0 && rr <= w / 2.0 && rr <= h / 2.0) ? rr : 0.0;
        pieces.Begin();
        if (r > 0.0) {
            pieces.Line(x + r, y, x + w - r, y);
            pieces.Add(new CArc(x + w - r, y + r, 0.0, r, 270.0, 360.0));
            pieces.Line(x + w, y + r, x + w, y + h - r);
            pieces.Add(new CArc(x + w - r, y + h - r, 0.0, r, 0.0, 90.0));
            pieces.Line(x + w - r, y + h, x + r, y + h);
            pieces.Add(new CArc(x + r, y + h - r, 0.0, r, 90.0, 180.0));
            pieces.Line(x, y + h - r, x, y + r);
            pieces.Add(new CArc(x + r, y + r, 0.0, r, 180.0, 270.0));
        } else {
            pieces.Line(x, y, x + w, y);
            pieces.Line(x + w, y, x + w, y + h);
            pieces.Line(x + w, y + h, x, y + h);
            pieces.Line(x, y + h, x, y);
        }
    }
    const double hr = UnitToMm(m_values.m_rect_diameter) / 2.0;
    if (hr > 0.1) {
        const double ex = UnitToMm(m_values.m_rect_length_distance_1);
        const double ey = UnitToMm(m_values.m_rect_width_distance_1);
        const double sy = UnitToMm(m_values.m_rect_width_distance_2);
        const double sx = UnitToMm(m_values.m_rect_length_distance_2);
        const int nc = std::max(m_values.m_rect_width_count, 2);
        const int nr = std::max(m_values.m_rect_length_count, 2);
        // The left and right columns include the corner holes. Their upper holes line up with the
        // top row only when 2 * ey + (nc - 1) * sy equals W, for instance W 100, ey 10, 5 holes
        // and a spacing of 20.
        for (int i = 0; i < nc; ++i) {
            const double yi = y0 + ey + i * sy;
            pieces.Circle(x0 + ex, yi, hr, true);
            pieces.Circle(x0 + L - ex, yi, hr, true);
        }
        // Only the holes between the corners, since the columns have drawn the corners already.
        // With nr 4 these are i = 1 and 2; with nr 2 there are none.
        for (int i = 1; i <= nr - 2; ++i) {
            const double xi = x0 + ex + i * sx;
            pieces.Circle(xi, y0 + ey, hr, true);
            pieces.Circle(xi, y0 + W - ey, hr, true);
        }
    }
    if (!pieces.Valid()) {
        return Refuse(kTextOutlineFailed);
    }
    const double gap = UnitToMm(m_values.m_rect_gap);
    if (!AddPart(pieces,
                 {x0, y0, L, W, m_values.m_rect_totalNum_x, m_values.m_rect_totalNum_y, gap + L, gap + W})) {
        return false;
    }
    // The fit needs a view; the drawing extents are brought up to date either way.
    if (m_pDoc->FindMainView() != nullptr) {
        m_pDoc->ZoomToDrawing();
    } else {
        m_pDoc->RecomputeExtents();
    }
    m_pDoc->UpdateAllViews(nullptr);
    return true;
}

// Splits the round opening of radius R into separate contours and leaves bridges of width bw
// standing between them. Layout 0 has one bridge at height dm, layout 1 has two at plus and minus
// dm, layout 2 adds one through the centre, and layout 3 has one across the centre with a leg
// downwards.
bool CSealPartGenerator::GenerateBridgedRoundSeal(double x0, double y0) {
    if (!StartPart()) {
        return false;
    }
    double d1 = 0.0;
    if (!OuterDiameter(d1)) {
        return false;
    }
    const double cx = x0 + d1 / 2.0;
    const double cy = y0 + d1 / 2.0;
    const double R = UnitToMm(m_values.m_circle_diameter_3) / 2.0;
    double bw = m_para.m_dSealBridgeWidth;
    // A negative fillet radius means no fillets.
    double rb = std::max(m_para.m_dSealBridgeRadius, 0.0);
    double dm = m_para.m_dSealBridgeDistance2Middle;
    // Oversized values are replaced, not refused: with R 40 a width of 50 becomes 20, and a fillet
    // of 25 becomes 10. With R 0 a positive width becomes 0, which leads to the branch without
    // bridges.
    if (bw >= R) {
        bw = R / 2.0;
    }
    if (rb >= R / 2.0) {
        rb = R / 4.0;
    }
    int layout = m_para.m_bSealBridgeShape;
    if (layout < 0 || layout > 3) {
        layout = 0;
    }
    SealPieceList pieces;
    pieces.Circle(cx, cy, d1 / 2.0, true);
    if (!(bw > 0.0)) {
        if (R > 0.5) {
            pieces.Circle(cx, cy, R, true);
        }
    } else {
        // Two mirrored bridges nearer to the centre than half their width would overlap, so they
        // are moved out: a width of 10 and a distance of 3 give a distance of 10.
        if ((layout == 1 || layout == 2) && dm < bw / 2.0) {
            dm = bw;
        }
        // Heights of the bridge edges above the centre: e0 for a bridge through the centre, e1 and
        // e2 for the upper and lower edge of the one at dm. A width of 10 at distance 20 gives 5,
        // 25 and 15.
        const double e0 = bw / 2.0;
        const double e1 = dm + bw / 2.0;
        const double e2 = dm - bw / 2.0;
        // A fillet that touches both the edge and the circle has its centre at height e + rb, at
        // distance R - rb from the middle. The asin gives the angle where it meets the circle, the
        // cosine the x where it leaves the edge. With R 55, rb 5 and e 25 that is asin(30 / 50),
        // about 36.9 degrees, and x 40.
        const double a0 = std::asin((e0 + rb) / (R - rb));
        const double A0 = (R - rb) * std::cos(a0);
        const double a1 = std::asin((e1 + rb) / (R - rb));
        const double A1 = (R - rb) * std::cos(a1);
        // This contour lies below the edge, so the fillet centre is at e2 - rb instead.
        const double b2 = std::asin((e2 - rb) / (R - rb));
        const double B2 = (R - rb) * std::cos(b2);
        auto Cx = [&](double t) { return cx + R * std::cos(t); };
        auto Cy = [&](double t) { return cy + R * std::sin(t); };
        auto fillet = [&](double ax, double ay, double bx, double by) {
            // Without a fillet the edge already ends on the circle, because A and R * cos(a) are
            // then the same.
            if (rb > 0.0) {
                pieces.ArcByEnds(ax, ay, bx, by, rb);
            }
        };
        auto mainArc = [&](double t1, double t2) { pieces.ArcByAngles(cx, cy, R, t1, t2); };
        // The cap above the edge at height e (e, alpha, A) or, mirrored, below -e.
        auto cap = [&](double e, double a, double A) {
            // Starts and ends in the middle of the straight edge, away from the corners, and runs
            // counter-clockwise like the other contours of the opening.
            pieces.Begin();
            pieces.Line(cx, cy + e, cx + A, cy + e);
            fillet(cx + A, cy + e, Cx(a), Cy(a));
            mainArc(a, kPi - a);
            fillet(Cx(kPi - a), Cy(kPi - a), cx - A, cy + e);
            pieces.Line(cx - A, cy + e, cx, cy + e);
        };
        auto lowerCap = [&]() {
            pieces.Begin();
            pieces.Line(cx, cy - e1, cx - A1, cy - e1);
            fillet(cx - A1, cy - e1, Cx(kPi + a1), Cy(kPi + a1));
            mainArc(kPi + a1, kTwoPi - a1);
            fillet(Cx(kTwoPi - a1), Cy(kTwoPi - a1), cx + A1, cy - e1);
            pieces.Line(cx + A1, cy - e1, cx, cy - e1);
        };
        // The asin yields no number when an edge with its fillet reaches beyond the circle. Only
        // the angles that the chosen layout draws with are tested, so a distance that layout 3
        // does not use cannot make it fail.
        const bool used0 = layout == 2 || layout == 3;
        const bool used1 = layout != 3;
        const bool used2 = layout != 3;
        if ((used0 && !std::isfinite(a0)) || (used1 && !std::isfinite(a1)) || (used2 && !std::isfinite(b2))) {
            pieces.Invalidate();
        } else if (layout == 0) {
            cap(e1, a1, A1);
            pieces.Begin();  // R: the rest below the bridge
            pieces.Line(cx, cy + e2, cx - B2, cy + e2);
            fillet(cx - B2, cy + e2, Cx(kPi - b2), Cy(kPi - b2));
            // The long way round through the bottom. With b2 at 10 degrees it runs from 170 to
            // 370.
            mainArc(kPi - b2, kTwoPi + b2);
            fillet(Cx(kTwoPi + b2), Cy(kTwoPi + b2), cx + B2, cy + e2);
            pieces.Line(cx + B2, cy + e2, cx, cy + e2);
        } else if (layout == 1) {
            cap(e1, a1, A1);
            lowerCap();
            pieces.Begin();  // M: the band between the bridges
            pieces.Line(cx, cy + e2, cx - B2, cy + e2);
            fillet(cx - B2, cy + e2, Cx(kPi - b2), Cy(kPi - b2));
            // This needs b2 of zero or more, that is e2 of at least rb; otherwise the two fillets
            // at one end do not fit and ArcByAngles marks the list. At exactly zero the arc is
            // skipped and the fillets meet.
            mainArc(kPi - b2, kPi + b2);
            fillet(Cx(kPi + b2), Cy(kPi + b2), cx - B2, cy - e2);
            pieces.Line(cx - B2, cy - e2, cx + B2, cy - e2);
            fillet(cx + B2, cy - e2, Cx(-b2), Cy(-b2));
            mainArc(-b2, b2);
            fillet(Cx(b2), Cy(b2), cx + B2, cy + e2);
            pieces.Line(cx + B2, cy + e2, cx, cy + e2);
        } else if (layout == 2) {
            cap(e1, a1, A1);
            lowerCap();
            pieces.Begin();  // UB: the upper band
            pieces.Line(cx, cy + e0, cx + A0, cy + e0);
            fillet(cx + A0, cy + e0, Cx(a0), Cy(a0));
            // The band must hold two fillets above each other, so a0 may not exceed b2, which
            // means dm - bw of at least 2 * rb. With a width of 10 and fillets of 5 the distance
            // has to be 20 or more.
            mainArc(a0, b2);
            fillet(Cx(b2), Cy(b2), cx + B2, cy + e2);
            pieces.Line(cx + B2, cy + e2, cx - B2, cy + e2);
            fillet(cx - B2, cy + e2, Cx(kPi - b2), Cy(kPi - b2));
            mainArc(kPi - b2, kPi - a0);
            fillet(Cx(kPi - a0), Cy(kPi - a0), cx - A0, cy + e0);
            pieces.Line(cx - A0, cy + e0, cx, cy + e0);
            pieces.Begin();  // LB: the lower band
            pieces.Line(cx, cy - e0, cx - A0, cy - e0);
            fillet(cx - A0, cy - e0, Cx(kPi + a0), Cy(kPi + a0));
            mainArc(kPi + a0, kPi + b2);
            fillet(Cx(kPi + b2), Cy(kPi + b2), cx - B2, cy - e2);
            pieces.Line(cx - B2, cy - e2, cx + B2, cy - e2);
            fillet(cx + B2, cy - e2, Cx(-b2), Cy(-b2));
            mainArc(-b2, -a0);
            fillet(Cx(-a0), Cy(-a0), cx + A0, cy - e0);
            pieces.Line(cx + A0, cy - e0, cx, cy - e0);
        } else {
            cap(e0, a0, A0);  // H
            pieces.Begin();   // QL
            pieces.Line(cx - A0 / 2.0, cy - e0, cx - A0, cy - e0);
            fillet(cx - A0, cy - e0, Cx(kPi + a0), Cy(kPi + a0));
            // The leg is as wide as the cross bridge, so a0 and A0 serve here with x and y
            // swapped. The arc vanishes when a0 reaches 45 degrees, and beyond that the outline is
            // refused.
            mainArc(kPi + a0, 1.5 * kPi - a0);
            fillet(Cx(1.5 * kPi - a0), Cy(1.5 * kPi - a0), cx - e0, cy - A0);
            pieces.Line(cx - e0, cy - A0, cx - e0, cy - e0 - rb);
            // The inner corner where the leg meets the cross bridge.
            fillet(cx - e0, cy - e0 - rb, cx - e0 - rb, cy - e0);
            pieces.Line(cx - e0 - rb, cy - e0, cx - A0 / 2.0, cy - e0);
            pieces.Begin();  // QR
            pieces.Line(cx + A0 / 2.0, cy - e0, cx + e0 + rb, cy - e0);
            fillet(cx + e0 + rb, cy - e0, cx + e0, cy - e0 - rb);
            pieces.Line(cx + e0, cy - e0 - rb, cx + e0, cy - A0);
            fillet(cx + e0, cy - A0, Cx(1.5 * kPi + a0), Cy(1.5 * kPi + a0));
            mainArc(1.5 * kPi + a0, kTwoPi - a0);
            fillet(Cx(kTwoPi - a0), Cy(kTwoPi - a0), cx + A0, cy - e0);
            pieces.Line(cx + A0, cy - e0, cx + A0 / 2.0, cy - e0);
        }
    }
    // Tested before the holes are added, so a failure here concerns the bridges alone.
    if (!pieces.Valid()) {
        return Refuse(kTextBridgesDoNotFit);
    }
    AddHoles(pieces, cx, cy, UnitToMm(m_values.m_circle_diameter_2), UnitToMm(m_values.m_circle_diameter),
             m_values.m_circle_count, m_values.m_circle_angle, true);
    if (!AddPart(pieces, {x0, y0, d1, d1})) {
        return false;
    }
    m_pDoc->UpdateAllViews(nullptr);
    return true;
}

// Fills q with the cut angles on the inner circle and p with those on the outer circle, in
// radians. Segment j lies between entries j and j + 1, and the first entry is repeated at the end
// to close the ring. The sign of the step and of the tilt is ignored.
bool CSealPartGenerator::DivisionBoundaries(double startDeg, double stepDeg, double tiltDeg, bool dovetail,
                                            double d1, double d3, std::vector<double>& q,
                                            std::vector<double>& p) {
    q.clear();
    p.clear();
    const double start = startDeg * kDegToRad;
    const double step = std::fabs(stepDeg) * kDegToRad;
    if (!std::isfinite(start) || !std::isfinite(step) || step <= 0.0) {
        return false;
    }
    double tilt = dovetail ? 0.0 : std::fabs(tiltDeg) * kDegToRad;
    if (!std::isfinite(tilt)) {
        tilt = 0.0;
    }
    // At 90 degrees the cut is tangent to the inner circle; a steeper one would run into the
    // opening.
    tilt = std::min(tilt, kPi / 2.0);
    // By the law of sines, a straight cut leaving the inner circle at the tilt angle from the
    // radius meets the outer circle this much further round. A tilt of 30 degrees with d3 half of
    // d1 gives 30 - 14.5, about 15.5 degrees.
    const double delta = tilt - std::asin(std::sin(tilt) * d3 / d1);
    // Counting the segments first keeps a sum that falls a hair short of a full turn from adding
    // a last segment of almost no width.
    const int count = static_cast<int>(std::ceil(kTwoPi / step - 1e-9));
    for (int k = 1; k <= count; ++k) {
        // The last cut is set to the full turn itself, so rounding does not add up. A step of 100
        // degrees from 0 gives cuts at 100, 200, 300 and 360, and so one segment of only 60.
        const double t = k == count ? start + kTwoPi : start + k * step;
        q.push_back(t);
        // When delta is not a number the comparison fails and the cut stays radial.
        p.push_back(std::fabs(delta) < kPi ? t + delta : t);
    }
    // This entry is smaller than the one before it, which does no harm as long as the angles are
    // used only through sine and cosine.
    q.push_back(q.front());
    p.push_back(p.front());
    return true;
}

// Draws each segment as a closed contour: along the inner circle, out along one cut, back along
// the outer circle and in along the other cut. The array counts are not used here.
bool CSealPartGenerator::GenerateDividedRoundSeal(double x0, double y0) {
    if (!StartPart()) {
        return false;
    }
    double d1 = 0.0;
    if (!OuterDiameter(d1)) {
        return false;
    }
    const double d3 = UnitToMm(m_values.m_circle_diameter_3);
    if (!(d3 > 0.0)) {
        return Refuse(kTextNoInnerDiameter);
    }
    const double stepDeg = std::fabs(m_para.m_circle_division_angle_gap);
    if (!std::isfinite(stepDeg) || stepDeg <= 0.0) {
        return Refuse(kTextBadSegmentAngle);
    }
    const bool dovetail = m_para.m_circle_division_type != 0;
    // The overlap angle is the connection length over D1 as the dialog shows it.
    const double phi = dovetail ? 0.0 : m_para.m_circle_division_connect_len / m_values.m_circle_diameter_1;
    // ArcByEnds draws the shorter arc, so a segment with its overlap has to stay below half a
    // turn. A step of 180 degrees is refused even without overlap. The second test is needed
    // because a comparison with a value that is not a number is false.
    if (stepDeg * kDegToRad + 2.0 * std::fabs(phi) >= kPi || !std::isfinite(phi)) {
        return Refuse(kTextSegmentTooWide);
    }
    std::vector<double> Q;
    std::vector<double> P;
    if (!DivisionBoundaries(m_para.m_circle_division_angle_start, stepDeg, m_para.m_circle_division_angle,
                            dovetail, d1, d3, Q, P)) {
        return Refuse(kTextBadSegmentAngle);
    }
    const double cx = x0 + d1 / 2.0;
    const double cy = y0 + d1 / 2.0;
    const double R1 = d1 / 2.0;
    const double R3 = d3 / 2.0;
    auto X = [&](double r, double t) { return cx + r * std::cos(t); };
    auto Y = [&](double r, double t) { return cy + r * std::sin(t); };
    const size_t m = Q.size() - 1;
    SealPieceList pieces;
    if (dovetail) {
        const double L0 = m_para.m_circle_division_initialLen;
        const int nt = m_para.m_circle_division_ncount;
        const double D = m_para.m_circle_division_depth;
        const double gamma = m_para.m_circle_division_anglex * kDegToRad;
        // The cut runs radially from R3 to R1; its teeth need a positive pitch.
        {
            // Repeats the clamp, the odd tooth count and the pitch formula of
            // BuildDovetailCutLine, so both have to change together. With radii 100 and 50, L0 5,
            // depth 5, 45 degrees and nt 4, the pitch is (50 - 10 + 5) / 5 = 9.
            const double g = std::clamp(gamma, kPi / 8.0, kPi / 2.0);
            const double s = g == kPi / 2.0 ? 0.0 : std::max(D / std::tan(g), 0.0);
            const int n = nt % 2 == 0 ? nt + 1 : nt;
            if (!(n > 0) || !((R1 - R3 - 2.0 * L0 + s) / n > 0.0)) {
                return Refuse(kTextDovetailTooShort);
            }
        }
        // Neighbouring segments follow the same cut in opposite directions. Left of the outward
        // way is right of the inward way, so both draw the teeth on the same side and the edges
        // match.
        auto addCut = [&](double ax, double ay, double bx, double by, bool toLeft) {
            for (CLine* line :
                 BuildDovetailCutLine(CDot(ax, ay, 0.0), CDot(bx, by, 0.0), L0, nt, D, gamma, toLeft)) {
                pieces.Add(line);
            }
        };
        for (size_t j = 0; j < m; ++j) {
            pieces.Begin();
            pieces.ArcByEnds(X(R3, Q[j]), Y(R3, Q[j]), X(R3, Q[j + 1]), Y(R3, Q[j + 1]), R3);
            addCut(X(R3, Q[j + 1]), Y(R3, Q[j + 1]), X(R1, P[j + 1]), Y(R1, P[j + 1]), true);
            pieces.ArcByEnds(X(R1, P[j + 1]), Y(R1, P[j + 1]), X(R1, P[j]), Y(R1, P[j]), -R1);
            addCut(X(R1, P[j]), Y(R1, P[j]), X(R3, Q[j]), Y(R3, Q[j]), false);
        }
    } else {
        const bool single = m_para.m_circle_division_single_output != 0;
        const size_t count = single ? 1 : m;
        for (size_t j = 0; j < count; ++j) {
            pieces.Begin();
            // Both ends are widened by phi, so neighbours overlap by twice that. A connection
            // length of 10 on a diameter of 100 gives 0.1, which is 5 along the outer circle at
            // each end and an overlap of 10.
            pieces.ArcByEnds(X(R3, Q[j] - phi), Y(R3, Q[j] - phi), X(R3, Q[j + 1] + phi),
                             Y(R3, Q[j + 1] + phi), R3);
            pieces.Line(X(R3, Q[j + 1] + phi), Y(R3, Q[j + 1] + phi), X(R1, P[j + 1] + phi),
                        Y(R1, P[j + 1] + phi));
            pieces.ArcByEnds(X(R1, P[j + 1] + phi), Y(R1, P[j + 1] + phi), X(R1, P[j] - phi),
                             Y(R1, P[j] - phi), -R1);
            pieces.Line(X(R1, P[j] - phi), Y(R1, P[j] - phi), X(R3, Q[j] - phi), Y(R3, Q[j] - phi));
        }
    }
    if (!pieces.Valid()) {
        return Refuse(kTextOutlineFailed);
    }
    // A single segment is output without holes. The others get them as plain contours, without the
    // circle flag.
    if (dovetail || m_para.m_circle_division_single_output == 0) {
        AddHoles(pieces, cx, cy, UnitToMm(m_values.m_circle_diameter_2), UnitToMm(m_values.m_circle_diameter),
                 m_values.m_circle_count, m_values.m_circle_angle, false);
    }
    const INT_PTR first = m_pDoc->m_arrCurves.GetSize();
    if (!pieces.AddTo(*m_pDoc)) {
        return Refuse(kTextOutlineFailed);
    }
    std::vector<CCompoundCurve*> added;
    for (INT_PTR k = first; k < m_pDoc->m_arrCurves.GetSize(); ++k) {
        CCompoundCurve* curve = m_pDoc->m_arrCurves[k];
        curve->GetBoundingRect(true);
        curve->m_iIndex = static_cast<int>(k);
        curve->m_pDoc = m_pDoc;
        added.push_back(curve);
    }
    // Unlike FinishPart, this passes true as the second argument, and the curves get no lock lists
    // and no cell rectangle.
    m_pDoc->BuildContourTree(added, true, m_pDoc->MachineParams().m_bRecoInoutPrecisely == 0, false);
    m_pDoc->UpdateAllViews(nullptr);
    return true;
}

// Draws a toothed line from a to b with a straight piece of initialLen at both ends. The teeth
// stand on one side of the line, and the caller owns the returned lines. The result is empty when
// a and b coincide.
std::vector<CLine*> CSealPartGenerator::BuildDovetailCutLine(const CDot& a, const CDot& b, double initialLen,
                                                             int nt, double depth, double gamma,
                                                             bool toLeft) {
    std::vector<CLine*> lines;
    const double dx = b.m_dX - a.m_dX;
    const double dy = b.m_dY - a.m_dY;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (!(L > 0.0)) {
        return lines;
    }
    const double theta = std::atan2(dy, dx);
    const double ux = dx / L;
    const double uy = dy / L;
    gamma = std::clamp(gamma, kPi / 8.0, kPi / 2.0);
    // How far a flank leans along the cut. At 90 degrees it is set to 0 directly, which gives
    // square teeth.
    double s = gamma == kPi / 2.0 ? 0.0 : depth / std::tan(gamma);
    s = std::max(s, 0.0);
    // Each step changes between the base line and the tooth height, so only an odd count ends on
    // the base line.
    if (nt % 2 == 0) {
        nt = nt + 1;
    }
    // Chosen so that the last flank ends initialLen before b. With length 50, initialLen 5, s 5
    // and 5 steps the pitch is 9, and 5 + 5 * 9 - 5 = 45.
    const double pitch = (L - 2.0 * initialLen + s) / nt;
    double px = a.m_dX + initialLen / L * dx;
    double py = a.m_dY + initialLen / L * dy;
    lines.push_back(new CLine(a.m_dX, a.m_dY, px, py));
    // The first flank leans back towards a by s, which makes a tooth wider at its head than at its
    // root.
    const double flank = toLeft ? theta + (kPi - gamma) : theta - (kPi - gamma);
    double qx = px + depth / std::sin(gamma) * std::cos(flank);
    double qy = py + depth / std::sin(gamma) * std::sin(flank);
    lines.push_back(new CLine(px, py, qx, qy));
    double sx = px;
    double sy = py;
    for (int k = 0; k < nt; ++k) {
        // The flat runs pitch + s along the cut, and the next flank comes back by s. With pitch 9
        // and s 5 the head is 14 wide and the root 4.
        px = qx + (pitch + s) * ux;
        py = qy + (pitch + s) * uy;
        lines.push_back(new CLine(qx, qy, px, py));
        // Measured from the start of the previous flank, which lies on the other level, so the
        // point changes sides without a test for odd or even steps.
        qx = sx + (pitch - s) * ux;
        qy = sy + (pitch - s) * uy;
        lines.push_back(new CLine(px, py, qx, qy));
        sx = px;
        sy = py;
    }
    lines.push_back(new CLine(qx, qy, b.m_dX, b.m_dY));
    return lines;
}
