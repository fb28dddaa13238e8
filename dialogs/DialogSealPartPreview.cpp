// The seal part dialog's previews of one part and of the array of copies, and its cost
// estimate. Each picture is painted into an image off screen and then shown in one step, so the
// ten redraws a second do not flicker. The drawings are schematic: pixel coordinates truncated
// to integers, y downwards.
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "app/layout/SealPartGenerator.h"
#include "controls/ButtonST.h"
#include "dialogs/DialogSealPart.h"
#include "machine/parameters/GlobalFunctions.h"

namespace {

constexpr double kPi = 3.141592653589793;
// The outline pen and the part's body, as colour references.
constexpr COLORREF kOutlinePen = 0x0000FF;
constexpr COLORREF kBodyBrush = 0xD2CB90;
// A preview drawn ten times a second is not allowed to take long for entries no part has: more
// holes, segments or copies than these are not told apart on the screen anyway.
constexpr int kMostHoles = 3600;
// Going over this limit leaves the division lines out altogether, while a hole count over
// kMostHoles is cut and the first holes are still drawn. A gap of 0.05 degrees would make 7200
// segments and is refused.
constexpr int kMostSegments = 3600;
constexpr int kMostCopies = 10000;

int Px(double value) {
    if (!std::isfinite(value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e6, 1.0e6));
}

// Guards sizes that are later divided by. Zero, negative, NaN and infinite entries all fail.
bool Usable(double value) {
    return std::isfinite(value) && value > 0.0;
}

// A circle as the box from (int(x - r), int(y - r)) to (int(x + r), int(y + r)), the right and
// bottom edges excluded.
void Circle(QPainter& dc, double x, double y, double r) {
    // Both edges are truncated on their own and the width is their difference. With x = 10.6 and r
    // = 5.2 the edges 5.4 and 15.8 become 5 and 15, a width of 10.
    const int left = Px(x - r);
    const int top = Px(y - r);
    dc.drawEllipse(QRect(left, top, Px(x + r) - left, Px(y + r) - top));
}

void Rectangle(QPainter& dc, double cx, double cy, double w, double h) {
    const int left = Px(cx - w / 2.0);
    const int top = Px(cy - h / 2.0);
    dc.drawRect(QRect(left, top, Px(cx + w / 2.0) - left, Px(cy + h / 2.0) - top));
}

void Line(QPainter& dc, double x1, double y1, double x2, double y2) {
    dc.drawLine(Px(x1), Px(y1), Px(x2), Px(y2));
}

}  // namespace

// Falls back to the fixed preview size while the control does not exist, so a picture can still be
// painted.
static QSize ClientSize(const QWidget* control) {
    return control != nullptr ? control->size()
                              : QSize(CDialogSealPart::kPreviewWidth, CDialogSealPart::kPreviewHeight);
}

// Runs one of the Paint methods on a fresh framed image. The method starts with a white brush and
// the two-pixel outline pen, and it gets w and h as they are, so it has to cope with zero itself.
QImage CDialogSealPart::PaintPreview(void (CDialogSealPart::*paint)(QPainter&, int, int) const, int w,
                                     int h) const {
    // At least one pixel each way, because QPainter cannot paint on an empty image.
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(ColorRefToQColor(GetBackgroundColor()));
    QPainter dc(&image);
    // A white area with a one-pixel black frame.
    dc.setPen(QPen(Qt::black, 1));
    dc.setBrush(Qt::white);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the given size, so w - 1
    // and h - 1 keep them inside the image.
    dc.drawRect(0, 0, w - 1, h - 1);
    dc.setPen(QPen(ColorRefToQColor(kOutlinePen), 2));
    (this->*paint)(dc, w, h);
    // The painter has to let go of the image before it is handed back.
    dc.end();
    return image;
}

// Shape 0 is round and 1 rectangular. Any other value keeps the last image and leaves the label as
// it was, whereas the array preview then shows an empty frame.
void CDialogSealPart::UpdateSinglePreview() {
    const QSize size = ClientSize(GetDlgItem(kSinglePreview));
    if (m_iSealPartShape == 0)
        m_imgSingle = PaintPreview(&CDialogSealPart::PaintRoundSealPreview, size.width(), size.height());
    else if (m_iSealPartShape == 1)
        m_imgSingle = PaintPreview(&CDialogSealPart::PaintRectSealPreview, size.width(), size.height());
    else
        return;
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kSinglePreview)))
        label->setPixmap(QPixmap::fromImage(m_imgSingle));
}

void CDialogSealPart::UpdateArrayPreview() {
    const QSize size = ClientSize(GetDlgItem(kArrayPreview));
    m_imgArray = PaintPreview(&CDialogSealPart::PaintArrayPreview, size.width(), size.height());
    if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kArrayPreview)))
        label->setPixmap(QPixmap::fromImage(m_imgArray));
}

// Paints the body disc, the centre hole over it in white, then the bolt holes, and last either the
// division lines or the bridge lines. Dimensions come from m_values, division and bridge settings
// from m_para.
void CDialogSealPart::PaintRoundSealPreview(QPainter& dc, int w, int h) const {
    const CSealPartPara& v = m_values;
    const double d1 = v.m_circle_diameter_1;
    if (!Usable(d1))
        return;
    // Pixels per unit, fitted to the shorter side with 5 pixels left at each end: w = 200, h = 150
    // and d1 = 70 give 140 / 70 = 2.
    const double s = h > w ? (w - 10) / d1 : (h - 10) / d1;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const QBrush previous = dc.brush();
    dc.setBrush(ColorRefToQColor(kBodyBrush));
    Circle(dc, cx, cy, s * d1 / 2.0);
    dc.setBrush(previous);
    const double d3 = v.m_circle_diameter_3;
    Circle(dc, cx, cy, s * d3 / 2.0);
    const double rad = kPi / 180.0;
    const int holes = std::min(v.m_circle_count, kMostHoles);
    // The first hole lies to the right of the centre. Since y grows downwards, positive angles run
    // clockwise. A count of zero or less draws none.
    for (int i = 0; i < holes; ++i) {
        const double t = i * v.m_circle_angle * rad;
        Circle(dc, cx + s * v.m_circle_diameter_2 / 2.0 * std::cos(t),
               cy + s * v.m_circle_diameter_2 / 2.0 * std::sin(t), s * v.m_circle_diameter / 2.0);
    }
    const CSealPartPara& r = m_para;
    if (m_circle_division != 0) {
        const double start = r.m_circle_division_angle_start * rad;
        double step = std::fabs(r.m_circle_division_angle_gap) * rad;
        // A zero gap would never move the loop below forward, so 30 degrees is used instead.
        if (step == 0.0)
            step = kPi / 6.0;
        const double tilt = std::min(std::fabs(r.m_circle_division_angle) * rad, kPi / 2.0);
        if (!std::isfinite(start) || !std::isfinite(step) || !std::isfinite(tilt) ||
            2.0 * kPi / step > kMostSegments)
            return;
        std::vector<double> inner;
        std::vector<double> outer;
        double theta = start;
        while (theta - start < 2.0 * kPi) {
            double next = theta + step;
            if (next - start > 2.0 * kPi)
                next = start + 2.0 * kPi;
            // Each entry is the end angle of a segment, the last one cut to a full turn. A start
            // of 0 and a gap of 100 degrees give 100, 200, 300 and 360.
            inner.push_back(next);
            if (r.m_circle_division_type == 1) {
                outer.push_back(next);
            } else {
                // Law of sines in the triangle of centre, inner point and outer point: the line
                // leaves the inner circle at tilt to the radius and meets the outer circle at tau,
                // so the outer point is turned by tilt - tau. With tilt 30 degrees, d1 = 100 and
                // d3 = 50, k is 0.25, tau about 14.5 and delta about 15.5 degrees.
                const double k = std::sin(tilt) / d1 * d3;
                const double tau = std::asin(static_cast<float>(k));
                const double delta = tilt - tau;
                // If k exceeds 1, asin gives NaN, the comparison fails and the line is drawn
                // radially.
                outer.push_back(std::fabs(delta) < kPi ? next + delta : next);
            }
            theta = next;
        }
        // A single segment means the ring is not divided, so there is no line to draw.
        if (inner.size() <= 1)
            return;
        // The lines are drawn with y mirrored.
        auto mirrored = [&dc, h](double x1, double y1, double x2, double y2) {
            // The centre is at h / 2 and stays in place. Only the sense of rotation changes, so
            // division angles run counter-clockwise, unlike those of the holes.
            Line(dc, x1, h - y1, x2, h - y2);
        };
        for (std::size_t i = 0; i < inner.size(); ++i) {
            const double px = cx + s * d3 / 2.0 * std::cos(inner[i]);
            const double py = cy + s * d3 / 2.0 * std::sin(inner[i]);
            const double qx = cx + s * d1 / 2.0 * std::cos(outer[i]);
            const double qy = cy + s * d1 / 2.0 * std::sin(outer[i]);
            if (r.m_circle_division_type == 1) {
                const CDot p(px, py, 0.0);
                const CDot q(qx, qy, 0.0);
                // The cut runs from the inner to the outer point. Lengths are passed in pixels and
                // the angle in radians, and the tooth count is held within 0 to 99.
                const std::vector<CLine*> lines = CSealPartGenerator::BuildDovetailCutLine(
                    p, q, s * r.m_circle_division_initialLen, std::clamp(r.m_circle_division_ncount, 0, 99),
                    s * r.m_circle_division_depth, r.m_circle_division_anglex * rad, true);
                for (CLine* line : lines) {
                    mirrored(line->m_pStartDot->m_dX, line->m_pStartDot->m_dY, line->m_pEndDot->m_dX,
                             line->m_pEndDot->m_dY);
                    // The returned lines belong to this loop, so each is deleted once drawn.
                    delete line;
                }
            } else {
                mirrored(px, py, qx, qy);
            }
        }
        // A divided ring never shows bridge lines as well.
        return;
    }
    if (m_bAddBridge != 0) {
        const double m = r.m_dSealBridgeDistance2Middle;
        // Squared half length of the chord at distance m from the centre. With d3 = 100 and m = 30
        // it is 2500 - 900 = 1600, a half chord of 40. If m lies beyond the hole's radius, c
        // becomes -1 and the chords are skipped.
        const double half = (d3 / 2.0) * (d3 / 2.0) - m * m;
        const double c = half >= 0.0 ? s * std::sqrt(half) : -1.0;
        const double ri = s * d3 / 2.0;
        switch (r.m_bSealBridgeShape) {
            case 1:
                if (c < 0.0)
                    return;
                Line(dc, cx - c, cy + s * m, cx + c, cy + s * m);
                Line(dc, cx - c, cy - s * m, cx + c, cy - s * m);
                break;
            case 2:
                // The diameter does not depend on m, so it is drawn before the test that may drop
                // the two chords.
                Line(dc, cx - ri, cy, cx + ri, cy);
                if (c < 0.0)
                    return;
                Line(dc, cx - c, cy + s * m, cx + c, cy + s * m);
                Line(dc, cx - c, cy - s * m, cx + c, cy - s * m);
                break;
            case 3:
                Line(dc, cx - ri, cy, cx + ri, cy);
                Line(dc, cx, cy, cx, cy + ri);
                break;
            default:
                if (c < 0.0)
                    return;
                Line(dc, cx - c, cy - s * m, cx + c, cy - s * m);
                break;
        }
    }
}

// Paints the body, the opening over it in white, and the holes along the four edges. Only the
// outer length and width are checked, as the scale divides by them.
void CDialogSealPart::PaintRectSealPreview(QPainter& dc, int w, int h) const {
    const CSealPartPara& v = m_values;
    const double L = v.m_rect_length_distance_3;
    const double W = v.m_rect_width_distance_3;
    if (!Usable(L) || !Usable(W) || h <= 0)
        return;
    // The side that fills up first sets the scale. In a 200 by 100 area, a part of 95 by 20 has
    // ratio 4.75 against 2, so the width decides: 190 / 95 = 2.
    const double s = L / W > static_cast<double>(w) / h ? (w - 10) / L : (h - 10) / W;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const QBrush previous = dc.brush();
    dc.setBrush(ColorRefToQColor(kBodyBrush));
    Rectangle(dc, cx, cy, s * L, s * W);
    dc.setBrush(previous);
    Rectangle(dc, cx, cy, s * v.m_rect_length_distance_4, s * v.m_rect_width_distance_4);
    const double r = s * v.m_rect_diameter / 2.0;
    const double L1 = v.m_rect_length_distance_1;
    const double W1 = v.m_rect_width_distance_1;
    const int columns = std::min(std::max(v.m_rect_width_count, 2), kMostHoles);
    // Draws the holes of the left and right edges, corners included, at least two per edge.
    for (int i = 0; i < columns; ++i) {
        const double y = cy - s * W / 2.0 + s * W1 + i * s * v.m_rect_width_distance_2;
        Circle(dc, cx - s * (L - 2.0 * L1) / 2.0, y, r);
        Circle(dc, cx + s * (L - 2.0 * L1) / 2.0, y, r);
    }
    const int rows = std::min(std::max(v.m_rect_length_count, 2), kMostHoles);
    // The corner holes are already drawn, so the first and last positions are left out. Counts of
    // 3 and 4 give 6 holes above and 4 here, 10 in all.
    for (int j = 1; j <= rows - 2; ++j) {
        const double x = cx - s * L / 2.0 + s * L1 + j * s * v.m_rect_length_distance_2;
        Circle(dc, x, cy - s * (W - 2.0 * W1) / 2.0, r);
        Circle(dc, x, cy + s * (W - 2.0 * W1) / 2.0, r);
    }
}

void CDialogSealPart::PaintArrayPreview(QPainter& dc, int w, int h) const {
    const CSealPartPara& v = m_values;
    const bool round = m_iSealPartShape == 0;
    if (!round && m_iSealPartShape != 1)
        return;
    const double partW = round ? v.m_circle_diameter_1 : v.m_rect_length_distance_3;
    const double partH = round ? v.m_circle_diameter_1 : v.m_rect_width_distance_3;
    const double g = round ? v.m_circle_gap : v.m_rect_gap;
    const int nx = round ? v.m_circle_totalNum_x : v.m_rect_totalNum_x;
    const int ny = round ? v.m_circle_totalNum_y : v.m_rect_totalNum_y;
    // The product is taken in double, as two large counts could overflow an int. 100 by 100 copies
    // are drawn, 101 by 100 are not.
    if (nx <= 0 || ny <= 0 || static_cast<double>(nx) * ny > kMostCopies || h <= 0)
        return;
    // There are gaps between copies but none after the last: three parts of 50 with a gap of 10
    // take 60 * 3 - 10 = 170.
    const double totalW = (partW + g) * nx - g;
    const double totalH = (partH + g) * ny - g;
    if (!Usable(totalW) || !Usable(totalH) || !Usable(partW) || !Usable(partH))
        return;
    const double aspect = static_cast<double>(w) / h;
    double e = 0.0;
    if (round)
        e = aspect >= totalW / totalH ? (h - 10) / totalH : (w - 10) / totalW;
    else
        e = totalW / totalH > aspect ? (w - 10) / totalW : (h - 10) / totalH;
    const double ox = w / 2.0 - totalW / 2.0 * e;
    const double oy = h / 2.0 - totalH / 2.0 * e;
    dc.setBrush(ColorRefToQColor(kBodyBrush));
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            // Centre of copy i. With parts of 50 and a gap of 10, the second copy is centred 75 +
            // 10 = 85 units from the left edge of the array.
            const double x = ox + (i + 0.5) * partW * e + i * g * e;
            const double y = oy + (j + 0.5) * partH * e + j * g * e;
            if (round)
                Circle(dc, x, y, partW * e / 2.0);
            else
                Rectangle(dc, x, y, partW * e, partH * e);
        }
    }
}

// Net area of one part in square millimetres: the outline less the opening and the holes. Lengths
// are converted before they are multiplied. Counts are used as entered, without the preview's
// limits, and an unknown shape gives 0.
double CDialogSealPart::GetPartArea() const {
    const CSealPartPara& v = m_values;
    auto mm = [](double value) { return UnitToMm(value); };
    if (m_iSealPartShape == 0) {
        const double r1 = mm(v.m_circle_diameter_1) / 2.0;
        const double r3 = mm(v.m_circle_diameter_3) / 2.0;
        const double rh = mm(v.m_circle_diameter) / 2.0;
        return kPi * r1 * r1 - kPi * r3 * r3 - v.m_circle_count * kPi * rh * rh;
    }
    if (m_iSealPartShape == 1) {
        const double rh = mm(v.m_rect_diameter) / 2.0;
        // The four corner holes belong to two edges each, hence the 4 taken off.
        return mm(v.m_rect_length_distance_3) * mm(v.m_rect_width_distance_3) -
               mm(v.m_rect_length_distance_4) * mm(v.m_rect_width_distance_4) -
               (2.0 * v.m_rect_width_count + 2.0 * v.m_rect_length_count - 4.0) * kPi * rh * rh;
    }
    return 0.0;
}

double CDialogSealPart::UpdateCostEstimate() {
    const CSealPartPara& r = m_para;
    const double area = GetPartArea();
    // Square millimetres become square metres and the thickness metres: 10000 mm² at 2 mm is 0.01
    // * 0.002 = 0.00002 cubic metres, then times density and price. This covers one part; the
    // number of copies does not enter.
    const double material = area / 1000000.0 * r.m_material_thickness / 1000.0 * r.m_material_density *
                            r.m_material_cost * r.m_material_cost_ratio;
    const double total = material + r.m_develop_cost * r.m_develop_cost_ratio +
                         r.m_produce_cost * r.m_produce_cost_ratio + r.m_oher_cost * r.m_oher_cost_ratio;
    CString text;
    text.Format("%.2f$", total);
    SetDlgItemText(kCostLabel, text);
    // The label shows two decimals, but the caller gets the unrounded total.
    return total;
}
