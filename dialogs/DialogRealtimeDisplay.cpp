/*
 * Draws the projected picture of the machine table: curves, markers, grid, work rectangles, rulers
 * and vacuum zones. The functions in namespace projection map table coordinates to pixels through
 * a homography and an offset and append primitives to a list, which Paint draws in order, so later
 * entries cover earlier ones. The widget's thread copies the settings, composes the list, paints
 * it into an image and queues that image to the user interface thread for paintEvent. The settings
 * are shared under one mutex and the document's curves under g_csPageData. StartProjection and
 * StopProjection keep the order of flags, thread and window that this needs.
 */
#include "dialogs/DialogRealtimeDisplay.h"

#include <GL/gl.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <chrono>
#include <cmath>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "base/SemaphoreLock.h"
#include "controls/ButtonST.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/Dot.h"
#include "machine/card/NewMotionCard.h"

namespace projection {
namespace {

// Builds a Qt font from GDI-style numbers. Height is clamped to at least 1 because Qt rejects a
// pixel size of 0 or less.
QFont MakeFont(int height, int width, int weight, bool italic) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(std::max(1, height));
    font.setItalic(italic);
    // GDI weights 0..1000 to Qt's 1..1000 scale.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    // Width 0 leaves the face at its natural width, as GDI does. Otherwise height 20 with width 10
    // gives 10 * 200 / 20 = 100, the unstretched face, and width 20 would give 200, twice as wide.
    if (width > 0) {
        // GDI's width is the average character width; Qt stretches relative to the natural width,
        // which for this face is about half the height.
        font.setStretch(std::clamp(width * 200 / std::max(1, height), 1, 4000));
    }
    return font;
}

// Takes table coordinates and stores pixels: the mapping happens here, so Paint needs no settings.
// The width is in pixels as well and does not scale with the table.
Primitive MakeLine(const DisplaySettings& s, double x0, double y0, double x1, double y1, COLORREF colour,
                   int width, bool dashed) {
    Primitive p;
    p.m_kind = Primitive::Line;
    p.m_points = {MapToPixel(s, x0, y0), MapToPixel(s, x1, y1)};
    p.m_colour = colour;
    p.m_nWidth = width;
    p.m_bDashed = dashed;
    return p;
}

// Unlike MakeLine, this expects a position already in pixels, so callers can add fixed pixel gaps
// after mapping. The rotation is in degrees and turns clockwise on the image, whose y axis points
// down.
Primitive MakeText(QPoint at, const QString& text, const QFont& font, COLORREF colour, int rotation = 0) {
    Primitive p;
    p.m_kind = Primitive::Text;
    p.m_points = {at};
    p.m_text = text;
    p.m_font = font;
    p.m_colour = colour;
    p.m_nRotation = rotation;
    return p;
}

}  // namespace

// Applies the 3 by 3 matrix, stored row by row, to (x, y, 1) and divides by the third component w.
// A w near zero means the point maps to infinity; then the result is false and x and y keep their
// values.
bool MapThroughHomography(const DisplaySettings& s, double& x, double& y) {
    const auto& h = s.m_matHomography;
    const double w = h[6] * x + h[7] * y + h[8];
    if (std::fabs(w) < 1e-20)
        return false;
    // Both results are computed before either is stored, because py still needs the incoming x.
    const double px = (h[0] * x + h[1] * y + h[2]) / w;
    const double py = (h[3] * x + h[4] * y + h[5]) / w;
    x = px;
    y = py;
    return true;
}

// The offset is added after the perspective division, so it shifts the finished picture evenly in
// projector units, whatever the matrix does to table lengths. On failure nothing is added.
bool MapToProjector(const DisplaySettings& s, double& x, double& y) {
    if (!MapThroughHomography(s, x, y))
        return false;
    x += s.m_dOffsetX;
    y += s.m_dOffsetY;
    return true;
}

// The cast cuts the fraction off toward zero: 12.9 becomes 12 and -0.9 becomes 0.
QPoint MapToPixel(const DisplaySettings& s, double x, double y) {
    MapToProjector(s, x, y);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

// Height is twice the width, which MakeFont turns into a stretch of 100. Size 12 gives height 24
// and 12 * 200 / 24 = 100.
QFont NameFont(int size) {
    return MakeFont(2 * size, size, 400, false);
}

// Computes the grid as line ends clipped to the table, in table units. The x family starts on the
// edge y = Y and runs to y = 0; the y family starts at x = 0 and runs to x = X. Both lean by the
// grid angle. AddGrid and DrawGridGL share this, so projector and view take their lines from the
// same geometry.
std::vector<TableLine> GridLines(const DisplaySettings& s, double X, double Y, bool wholeCount) {
    std::vector<TableLine> lines;
    // A step of zero or less falls back to 10, which also keeps the divisions by px and py below
    // finite.
    const double sx = s.m_dGridStepX > 0 ? s.m_dGridStepX : 10.0;
    const double sy = s.m_dGridStepY > 0 ? s.m_dGridStepY : 10.0;
    double a = s.m_dGridAngle;
    // Steeper angles are treated as no rotation, which keeps the tangent within -1 to 1 and the
    // cosine well away from zero.
    if (std::fabs(a) > 45.0)
        a = 0.0;
    const double theta = a * M_PI / 180.0;
    const double t = std::tan(theta);
    // The lines are counted along a table edge, so the step is widened by the cosine to keep the
    // perpendicular distance at sx. A step of 10 at 30 degrees gives about 11.55 along the edge.
    const double px = sx / std::cos(theta);
    const double py = sy / std::cos(theta);
    // Removes whole periods from the offset and keeps its sign, so repeated nudges do not push the
    // grid off the table. With period 10, an offset of 25 becomes 5 and -25 becomes -5; exactly 10
    // stays 10.
    auto wrap = [](double o, double p) {
        if (std::fabs(o) > p) {
            const double k = std::floor(std::fabs(o) / p);
            o = o > 0 ? o - p * k : o + p * k;
        }
        return o;
    };
    const double ox = wrap(s.m_dGridOffsetX, px);
    const double oy = wrap(s.m_dGridOffsetY, py);
    // At angle 0 a line that starts beyond the table or ends before it has no clipped end (the
    // clipping divides by tan 0): such a line lies outside the table and is left out.
    if (s.m_bGridX) {
        // The extra Y * t covers lines that start beyond X at the top but lean back onto the
        // table. With X = 1005, a step of 10 and angle 0, n is 101.5: the loop then runs 102
        // times, or 101 times when wholeCount floors it.
        double n = (X + Y * t) / px + 1;
        if (wholeCount)
            n = std::floor(n);
        for (int i = 0; i < n; ++i) {
            const double x0 = ox + i * px;
            const double x1 = x0 - Y * t;
            if (t == 0.0 && (x0 > X || x1 < 0))
                continue;
            TableLine l{};
            // The start lies right of the table, so the line is cut where it crosses x = X. At 45
            // degrees with X = Y = 100 and x0 = 120, the tangent is 1 and the cut is at y = 100 -
            // 20 = 80.
            if (x0 > X) {
                l.x0 = X;
                l.y0 = Y - (x0 - X) / t;
            } else {
                l.x0 = x0;
                l.y0 = Y;
            }
            // The lower end lies left of the table, so the line is cut at x = 0. At 45 degrees
            // with Y = 100 and x0 = 30, x1 is -70 and the cut is at y = 70.
            if (x1 < 0) {
                l.x1 = 0;
                l.y1 = std::fabs(x1) / t;
            } else {
                l.x1 = x1;
                l.y1 = 0;
            }
            lines.push_back(l);
        }
    }
    if (s.m_bGridY) {
        // Same count as for the x family with the axes swapped: X * t adds the lines that enter
        // through the top edge.
        double n = (Y + X * t) / py + 1;
        if (wholeCount)
            n = std::floor(n);
        for (int j = 0; j < n; ++j) {
            const double y0 = oy + j * py;
            const double y1 = y0 - X * t;
            if (t == 0.0 && (y0 > Y || y1 < 0))
                continue;
            TableLine l{};
            // The line starts above the table and is cut at y = Y, where it has moved right by the
            // excess height divided by the tangent.
            if (y0 > Y) {
                l.x0 = (y0 - Y) / t;
                l.y0 = Y;
            } else {
                l.x0 = 0;
                l.y0 = y0;
            }
            // The line leaves through the bottom before reaching x = X, so its end moves back to
            // the point where y is 0.
            if (y1 < 0) {
                l.x1 = X - std::fabs(y1) / t;
                l.y1 = 0;
            } else {
                l.x1 = X;
                l.y1 = y1;
            }
            lines.push_back(l);
        }
    }
    return lines;
}

// Uses the fractional count, so the loop may try one line more than the view's grid does. At angle
// 0 a line beyond the table is dropped by GridLines.
void AddGrid(const DisplaySettings& s, double X, double Y, PrimitiveList& out) {
    for (const TableLine& l : GridLines(s, X, Y, false))
        out.push_back(MakeLine(s, l.x0, l.y0, l.x1, l.y1, s.m_clrGrid, s.m_nGridLineWidth, true));
}

// Appends outline, optional fill and optional name for each drawable curve. It reads curve objects
// directly, so the caller must hold the lock that guards them, as Compose does. The primitives
// hold copies of points and text, so the list stays valid after that lock is released.
void AddCurves(const DisplaySettings& s, const CurveContext& c, const CCompoundCurveArray& curves,
               PrimitiveList& out) {
    CBox3D table;
    // Curves whose box lies wholly off the table are skipped before their vertices are mapped.
    table.Set(0, c.m_dTableX, 0, c.m_dTableY, 0, 0);
    for (int k = 0; k < curves.GetSize(); ++k) {
        const CCompoundCurve* curve = curves[k];
        if (curve == nullptr || curve->m_bUsed || !curve->m_bReady || !curve->m_box.Overlaps(table))
            continue;
        // The colour is settled in steps: the general line colour first, then the view's colour
        // for the curve's cutter, then the tool colour if the callback supplies one. A curve with
        // a negative cutter number or no view keeps the general colour.
        COLORREF colour = s.m_clrLine;
        const int cutter = curve->m_nLayer;
        if (cutter >= 0 && curve->m_pView != nullptr) {
            // This bound protects the view's two arrays. A cutter number at or above it has no
            // visibility switch, so the curve is still drawn, in the general or the tool colour.
            if (cutter < kColouredCutterCount) {
                if (!curve->m_pView->m_abCutterVisible[cutter])
                    continue;
                colour = curve->m_pView->m_aCutterColor[cutter];
            }
            COLORREF tool = 0;
            if (c.m_toolColour && c.m_toolColour(*curve, tool))
                colour = tool;
        }
        // A selected curve stands out by two extra pixels of width and keeps its colour.
        const int width = s.m_nLineWidth + (curve->m_bSelected ? 2 : 0);
        Primitive outline;
        outline.m_kind = Primitive::Polyline;
        outline.m_colour = colour;
        outline.m_nWidth = width;
        Primitive fill;
        fill.m_kind = Primitive::FilledPolygon;
        fill.m_colour = s.m_clrFill;
        for (int v = 0; v < curve->m_aVertices.GetSize(); ++v) {
            const CDot* dot = curve->m_aVertices[v];
            if (dot == nullptr) {
                // A missing vertex breaks the chain: the lines on both sides of it are not drawn.
                if (outline.m_points.size() > 1)
                    out.push_back(outline);
                // Only the outline restarts after a gap. The fill keeps collecting, so its polygon
                // joins the vertices on both sides of the gap directly.
                outline.m_points.clear();
                continue;
            }
            const QPoint p = MapToPixel(s, dot->m_dX, dot->m_dY);
            outline.m_points.push_back(p);
            fill.m_points.push_back(p);
        }
        // The fill goes over the lines, as the region fill after the outline does.
        if (outline.m_points.size() > 1)
            out.push_back(outline);
        // An area needs at least three points. An open curve is not filled even when its ends
        // meet.
        if (s.m_bFillClosed && curve->m_bClosed && fill.m_points.size() > 2)
            out.push_back(fill);
        if (s.m_bShowNames) {
            const CDot centre = curve->m_box.GetCenter();
            out.push_back(MakeText(MapToPixel(s, centre.m_dX, centre.m_dY),
                                   QString::fromLocal8Bit(curve->m_strLayer.GetString()),
                                   NameFont(s.m_nNameSize), RGB(255, 255, 255)));
        }
    }
}

void AddMarkers(const DisplaySettings& s, const std::vector<CCompoundCurve*>& markers, PrimitiveList& out) {
    for (size_t i = 0; i + 2 < markers.size(); i += 2) {
        const CCompoundCurve* m = markers[i];
        // The entry at i is tested but not drawn itself. Skipping a position does not renumber the
        // later ones, since the label comes from i.
        if (m == nullptr || m->m_bUsed || !m->m_bReady || markers[i + 1] == nullptr ||
            markers[i + 2] == nullptr)
            continue;
        const CDot ca = markers[i + 1]->m_box.GetCenter();
        const CDot cb = markers[i + 2]->m_box.GetCenter();
        Primitive line =
            MakeLine(s, ca.m_dX, ca.m_dY, cb.m_dX, cb.m_dY, RGB(255, 255, 255), s.m_nLineWidth, true);
        const QPoint a = line.m_points[0];
        const QPoint b = line.m_points[1];
        out.push_back(line);
        const QFont font = NameFont(s.m_nNameSize);
        if (i == 0)
            out.push_back(MakeText(QPoint(a.x() - 25, a.y()), QStringLiteral("1"), font, RGB(255, 255, 255)));
        out.push_back(MakeText(QPoint(b.x() - 25, b.y()), QString::number(static_cast<int>(i / 2 + 2)), font,
                               RGB(255, 255, 255)));
    }
}

// Draws the table's border, an arrow for each axis and the two edge rulers. The coordinates are
// table positions sent through the homography, so the rulers are distorted together with the
// curves; the small QPoint additions to the labels are plain pixels.
void AddFrameAndRulers(const DisplaySettings& s, double X, double Y, PrimitiveList& out) {
    const COLORREF c = s.m_clrRuler;
    auto line = [&](double x0, double y0, double x1, double y1) {
        out.push_back(MakeLine(s, x0, y0, x1, y1, c, 2, false));
    };
    line(0, 0, X, 0);
    line(X, 0, X, Y);
    line(X, Y, 0, Y);
    line(0, Y, 0, 0);
    // The arrowheads have sides 20 long at 30 degrees to the shaft, about 17.3 along it and 10
    // across.
    const double hc = 20 * std::cos(M_PI / 6);
    const double hs = 20 * std::sin(M_PI / 6);
    line(100, 100, 300, 100);
    line(300, 100, 300 - hc, 100 - hs);
    line(300, 100, 300 - hc, 100 + hs);
    const QFont axis = MakeFont(35, 0, 10, true);
    out.push_back(MakeText(MapToPixel(s, 170, 120) + QPoint(10, 0), QStringLiteral("x"), axis, c));
    line(100, 100, 100, 300);
    line(100, 300, 100 - hs, 300 - hc);
    line(100, 300, 100 + hs, 300 - hc);
    out.push_back(MakeText(MapToPixel(s, 60, 270) + QPoint(0, 10), QStringLiteral("y"), axis, c));
    const QFont ruler = MakeFont(20, 10, 100, false);
    // Ticks stand every 20 units, longer ones every 100 and numbers every 500. With X = 1200 the
    // numbers are 500 and 1000; the far edge itself gets no tick because the loop stops before X.
    for (int v = 0; v < X; v += 20) {
        line(v, 0, v, v % 100 == 0 ? 24 : 12);
        if (v > 0 && v % 500 == 0)
            out.push_back(MakeText(MapToPixel(s, v, 124) + QPoint(10, 0), QString::number(v), ruler, c, 90));
    }
    for (int v = 0; v < Y; v += 20) {
        line(0, v, v % 100 == 0 ? 24 : 12, v);
        if (v > 0 && v % 500 == 0)
            out.push_back(MakeText(MapToPixel(s, 46, v) - QPoint(0, 10), QString::number(v), ruler, c));
    }
}

namespace {

// Spreads circles over a zone given in whole table units. Positions are mapped, but the radius of
// 5 is in pixels and stays the same at each place.
void AddZoneCircles(const DisplaySettings& s, int l, int r, int b, int t, int spacing, bool plusOne,
                    PrimitiveList& out) {
    const int w = r - l;
    const int h = t - b;
    // The step between circles is the width divided by the count, not the spacing itself. A width
    // of 500 at spacing 50 gives 10 circles 50 apart, or with plusOne 11 circles 500 / 11 = 45
    // apart; both run from the left edge to 450.
    const int c = w / spacing + (plusOne ? 1 : 0);
    const int m = h / spacing + (plusOne ? 1 : 0);
    // A zone narrower or lower than one spacing has no count in that direction: no circles.
    if (c <= 0 || m <= 0)
        return;
    for (int i = 0; i < c; ++i)
        for (int k = 0; k < m; ++k) {
            Primitive p;
            p.m_kind = Primitive::Circle;
            p.m_points = {MapToPixel(s, l + i * (w / c), b + k * (h / m))};
            p.m_nRadius = 5;
            p.m_fill = s.m_clrZone;
            p.m_colour = RGB(0, 0, 0);  // the device context's default pen
            p.m_nWidth = 1;
            out.push_back(p);
        }
}

void AddOutline(const DisplaySettings& s, const TableRect& r, COLORREF colour, PrimitiveList& out) {
    Primitive p;
    p.m_kind = Primitive::Polyline;
    // The first corner is repeated at the end because a polyline does not close itself.
    p.m_points = {MapToPixel(s, r.x0, r.y0), MapToPixel(s, r.x0, r.y1), MapToPixel(s, r.x1, r.y1),
                  MapToPixel(s, r.x1, r.y0), MapToPixel(s, r.x0, r.y0)};
    p.m_colour = colour;
    p.m_nWidth = 2;
    out.push_back(p);
}

}  // namespace

// Marks with circles the zones that isOff reports as off; zones that are on stay empty. One layout
// has two columns with their own zone counts, the other a fixed grid of 24 zones.
void AddVacuumZones(const DisplaySettings& s, double tableX, double tableY, const VacuumLayout& layout,
                    const ZoneOffQuery& isOff, PrimitiveList& out) {
    const int X = static_cast<int>(tableX);
    const int Y = static_cast<int>(tableY);
    if (layout.m_bColumns) {
        // A count of zero or less is raised to one, so each column has at least one zone and the
        // divisions by z are valid.
        const int counts[2] = {std::max(1, layout.m_nFront), std::max(1, layout.m_nBack)};
        int entry = 0;
        for (int column = 0; column < 2; ++column) {
            const int z = counts[column];
            const int l = column == 0 ? 0 : X / 2;
            const int r = column == 0 ? X / 2 : X;
            // The entry number advances in the loop header, so a zone that is skipped still uses
            // its number. It runs on across the columns: with 3 front and 2 back zones, the left
            // column has entries 0 to 2 and the right one 3 and 4.
            for (int k = 0; k < z; ++k, ++entry) {
                if (!isOff(ZoneSource::ColumnOutputs, entry))
                    continue;
                // Multiplying before dividing keeps rounding from adding up. For Y = 1000 and
                // three zones the lower edges are 0, 333 and 666.
                const int b = k * Y / z;
                AddZoneCircles(s, l, r, b, b + Y / z, 50, column == 0, out);
            }
        }
        return;
    }
    // Row centres in the order in which the outputs are numbered: middle, top, bottom. Each row is
    // a third of the table high and is split at its centre into two bands. For Y = 1200 the
    // centres are 600, 1000 and 200, and the middle row's bands span 400 to 600 and 600 to 800.
    const int centres[3] = {Y / 2, 5 * Y / 6, Y / 6};
    for (int row = 0; row < 3; ++row)
        for (int band = 0; band < 2; ++band)
            for (int z = 0; z < 4; ++z) {
                // Rows 0 and 1 use entries 0 to 15 of the extended outputs, and row 2 uses entries
                // 16 to 23 of the port table. Row 1, band 1, z 2 gives 2 + 8 + 4 = 14; row 2, band
                // 0, z 3 gives 19.
                const bool off = row < 2 ? isOff(ZoneSource::ExtendedOutputs, z + 8 * row + 4 * band)
                                         : isOff(ZoneSource::PortTable, z + 16 + 4 * band);
                if (!off)
                    continue;
                const int b = band == 0 ? centres[row] - Y / 6 : centres[row];
                const int l = z * (X / 4);
                AddZoneCircles(s, l, l + X / 4, b, b + Y / 6, 66, band == 0, out);
            }
}

void AddViewDragRect(const DisplaySettings& s, bool dragging, bool selectionMode, const TableRect& drag,
                     PrimitiveList& out) {
    if (dragging && selectionMode)
        AddOutline(s, drag, RGB(255, 255, 255), out);
}

void AddWorkRect(const DisplaySettings& s, int drawingState, const TableRect& first, const TableRect& second,
                 PrimitiveList& out) {
    // Drawing states other than 2 and 4 select no rectangle.
    const TableRect* rect = drawingState == 2 ? &first : drawingState == 4 ? &second : nullptr;
    // A rectangle without area is one nobody set; one with a bound that is not a number cannot
    // be turned into pixels.
    if (rect == nullptr || !(rect->x1 != rect->x0 && rect->y1 != rect->y0) || !std::isfinite(rect->x0) ||
        !std::isfinite(rect->x1) || !std::isfinite(rect->y0) || !std::isfinite(rect->y1))
        return;
    AddOutline(s, *rect, 0x8080FF, out);
}

ViewDrag ReadViewDrag(const CRuviRIView& view) {
    // The view's copy, renewed under its lock as each mouse message ends: a picture may show the
    // rectangle one mouse move behind, never half of one move.
    const CRuviRIView::DragCopy copy = view.ReadDragCopy();
    ViewDrag drag;
    drag.m_bDragging = copy.dragging;
    drag.m_bSelectionMode = copy.selectionMode;
    drag.m_rect = {copy.x0, copy.y0, copy.x1, copy.y1};
    return drag;
}

TableRect ToTableRect(const CBox3D& box) {
    return {box.m_dMinX, box.m_dMinY, box.m_dMaxX, box.m_dMaxY};
}

// Works on a QImage, which Qt allows to be painted outside the user interface thread; a widget or
// pixmap could not be used here.
void Paint(QImage& image, const PrimitiveList& list) {
    QPainter painter(&image);
    for (const Primitive& p : list) {
        QPen pen(ColorRefToQColor(p.m_colour), std::max(1, p.m_nWidth),
                 p.m_bDashed ? Qt::DashLine : Qt::SolidLine);
        switch (p.m_kind) {
            case Primitive::Line:
            case Primitive::Polyline:
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                painter.drawPolyline(p.m_points.data(), static_cast<int>(p.m_points.size()));
                break;
            case Primitive::FilledPolygon:
                painter.setPen(Qt::NoPen);
                painter.setBrush(ColorRefToQColor(p.m_colour));
                painter.drawPolygon(p.m_points.data(), static_cast<int>(p.m_points.size()), Qt::OddEvenFill);
                break;
            case Primitive::Circle:
                painter.setPen(pen);
                painter.setBrush(ColorRefToQColor(p.m_fill));
                painter.drawEllipse(p.m_points[0], p.m_nRadius, p.m_nRadius);
                break;
            case Primitive::Text: {
                painter.setPen(ColorRefToQColor(p.m_colour));
                painter.setFont(p.m_font);
                // Save and restore confine the shift and rotation to this text; otherwise the
                // following primitives would be drawn moved and turned.
                painter.save();
                painter.translate(p.m_points[0]);
                painter.rotate(p.m_nRotation);
                // GDI places text by its top-left corner.
                painter.drawText(QPoint(0, QFontMetrics(p.m_font).ascent()), p.m_text);
                painter.restore();
                break;
            }
        }
    }
}

}  // namespace projection

using projection::DisplaySettings;

// The card is kept by reference and is read by the drawing thread, so it must outlive this widget.
CDialogRealtimeDisplay::CDialogRealtimeDisplay(QWidget* parent, CNewMotionCard& card)
    : QWidget(parent), m_card(card) {}

// The thread has to be joined before the members it uses go away, and destroying a joinable
// std::thread would end the program. The dots in both point lists are owned here and deleted; the
// curves in m_arrMarkers belong to the document and are left alone.
CDialogRealtimeDisplay::~CDialogRealtimeDisplay() {
    m_bRunning = 0;
    EndThread();
    for (auto* list : {&m_arrPoints1, &m_arrPoints2}) {
        for (CDot* dot : *list)
            delete dot;
        list->clear();
    }
}

// Generates a setter that changes one field under the settings mutex. The drawing thread copies
// the whole record under the same mutex, so a change takes effect with the next picture and does
// not alter one being composed.
#define SETTER(name, type, member)                         \
    void CDialogRealtimeDisplay::name(type value) {        \
        std::lock_guard<std::mutex> lock(m_settingsMutex); \
        m_settings.member = value;                         \
    }
SETTER(SetBackgroundColor, COLORREF, m_clrBackground)
SETTER(SetLineWidth, int, m_nLineWidth)
SETTER(SetLineColor, COLORREF, m_clrLine)
SETTER(SetFillColor, COLORREF, m_clrFill)
SETTER(SetFillClosed, int, m_bFillClosed)
SETTER(SetRulerColor, COLORREF, m_clrRuler)
SETTER(SetShowRuler, int, m_bShowRuler)
SETTER(SetZoneColor, COLORREF, m_clrZone)
SETTER(SetShowZones, int, m_bShowZones)
SETTER(SetGridColor, COLORREF, m_clrGrid)
SETTER(SetGridLineWidth, int, m_nGridLineWidth)
SETTER(SetOffsetX, double, m_dOffsetX)
SETTER(SetOffsetY, double, m_dOffsetY)
SETTER(SetNameSize, int, m_nNameSize)
#undef SETTER

void CDialogRealtimeDisplay::SetTargetRect(const QRect& rect) {
    m_rcTarget = rect;
    // OpenWindow places the window by the rectangle, while Render sizes its image by these two
    // values. The minimum of 1 keeps the image valid for an empty rectangle.
    m_nWidth = std::max(1, rect.width());
    m_nHeight = std::max(1, rect.height());
}

// Steps, angle and line switches change under a single lock, so no picture mixes an old angle with
// new steps.
void CDialogRealtimeDisplay::SetGrid(double stepX, double stepY, double angle, int linesX, int linesY) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_settings.m_dGridStepX = stepX;
    m_settings.m_dGridStepY = stepY;
    m_settings.m_dGridAngle = angle;
    m_settings.m_bGridX = linesX;
    m_settings.m_bGridY = linesY;
}

// Adds to the offset already set. The sum is not limited here; GridLines reduces it to less than
// or equal to one period.
void CDialogRealtimeDisplay::NudgeGrid(double dx, double dy) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_settings.m_dGridOffsetX += dx;
    m_settings.m_dGridOffsetY += dy;
}

void CDialogRealtimeDisplay::SetShowNames(bool on) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_settings.m_bShowNames = on ? 1 : 0;
}

void CDialogRealtimeDisplay::SetHomography(const double matrix[9]) {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    std::copy(matrix, matrix + 9, m_settings.m_matHomography.begin());
}

// Returns a copy so that callers work on a consistent state without holding the mutex while they
// draw.
DisplaySettings CDialogRealtimeDisplay::Settings() const {
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_settings;
}

// Maps a dot in place and flattens it to z = 0. If the homography gives no point, the dot keeps
// its coordinates, z included.
void CDialogRealtimeDisplay::MapToProjector(CDot& dot) const {
    double x = dot.m_dX;
    double y = dot.m_dY;
    if (projection::MapToProjector(Settings(), x, y)) {
        dot.m_dX = x;
        dot.m_dY = y;
        dot.m_dZ = 0.0;
    }
}

// The flags come before show because changing them hides a widget in Qt. A thread that is already
// running is kept, so opening twice does not start a second one. A new thread only idles until
// m_bRunning is set.
void CDialogRealtimeDisplay::OpenWindow() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setGeometry(m_rcTarget);
    show();
    raise();
    m_bRenderEnabled = 1;
    if (!m_hThread.joinable()) {
        m_bExit = 0;
        m_hThread = std::thread([this] { RenderThreadProc(); });
    }
}

void CDialogRealtimeDisplay::CloseWindow() {
    m_bRunning = 0;
    EndThread();
    hide();
}

// Waits until the current round of the thread is finished, then clears the flag for the next
// start. The thread may be waiting for g_csPageData in Compose, so a caller holding that lock
// risks a deadlock here.
void CDialogRealtimeDisplay::EndThread() {
    if (!m_hThread.joinable())
        return;
    m_bExit = 1;
    m_hThread.join();
    m_bExit = 0;
}

// Asks for empty pictures, waits for the thread to report idle and then joins it. The report comes
// either from Render, once rendering is disabled, or from the loop when m_bRunning is 0.
void CDialogRealtimeDisplay::StopRendering() {
    if (!m_hThread.joinable())
        return;
    m_bRenderEnabled = 0;
    // The handshake is bounded: a picture that never finishes must not hang the user interface;
    // the exit flag and the join end the thread in any case.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!m_bIdle && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_bIdle = 0;
    EndThread();
}

namespace {

#ifdef __linux__
// Lowers the calling thread's scheduling priority by `steps` nice levels (a thread's nice value
// is its own on Linux). Raising the nice value needs no privilege; where the system refuses
// some level, the thread goes as far down as it is allowed. Gives the nice value it runs at;
// false when it could not be lowered at all though it was not at the lowest priority already.
bool LowerCallingThreadPriority(id_t tid, int steps, int& nice) {
    // -1 is a valid nice value as well as the error result of getpriority, so errno must be
    // cleared first to tell the two apart.
    errno = 0;
    const int base = getpriority(PRIO_PROCESS, tid);
    if (base == -1 && errno != 0)
        return false;
    // Tries the lowest priority first and comes back toward the start. From 0 with 5 steps it
    // tries 5, 4, 3, 2 and 1; from 17 it tries 19 and 18. At 19 the loop does not run and the
    // function still reports success.
    for (nice = std::min(19, base + steps); nice > base; --nice)
        if (setpriority(PRIO_PROCESS, tid, nice) == 0)
            return true;
    nice = base;
    return base >= 19;
}
#endif

}  // namespace

// Body of the drawing thread: one picture per round while m_bRunning is set, otherwise an idle
// report, with a pause of 10 ms after either. m_bExit is tested once per round, so a picture that
// has begun is completed before the thread ends.
void CDialogRealtimeDisplay::RenderThreadProc() {
#ifdef __linux__
    // Below normal: the projection takes what the user interface and the card's workers leave.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    int nice = 0;
    if (!LowerCallingThreadPriority(tid, kBelowNormalNice, nice))
        WriteLog(GetLangText(kTextPriorityNotLowered).GetString());
    m_nThreadNice = nice;
    m_nThreadId = static_cast<long>(tid);
#endif
    while (!m_bExit) {
        if (m_bRunning) {
            QImage picture = Render();
            // The image is handed over by a queued call, so m_picture is written on the widget's
            // own thread, where paintEvent reads it. A blocking call would deadlock with
            // EndThread, where that thread waits for this one.
            QMetaObject::invokeMethod(
                this,
                [this, picture] {
                    m_picture = picture;
                    update();
                },
                Qt::QueuedConnection);
        } else {
            m_bIdle = 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_nThreadId = 0;
}

// Collects the picture from bottom to top: markers, curves, nesting result, grid, drag and work
// rectangles, rulers, zones. Without a document, the grid and the enabled rulers and zones are
// still composed.
projection::PrimitiveList CDialogRealtimeDisplay::Compose() {
    projection::PrimitiveList list;
    const DisplaySettings s = Settings();
    const MachineParameters& para = m_card.m_Para;
    const double X = para.m_dTableSizeX;
    const double Y = para.m_dTableSizeY;
    CRuviRIDoc* doc = DocumentOfCard(m_card);
    projection::TableRect workRects[2];
    if (doc != nullptr) {
        // The projector dialog fills the marker list under the curve-list lock, and its curves
        // belong to the document, which deletes them under the same lock.
        CSemaphoreLock lock(&g_csPageData);
        projection::AddMarkers(s, m_arrMarkers, list);
        projection::CurveContext context;
        context.m_dTableX = X;
        context.m_dTableY = Y;
        if (para.m_iCurvesByType != 0) {
            // The layer list is read under the curve-list lock, which its changes take too.
            context.m_toolColour = [doc](const CCompoundCurve& curve, COLORREF& colour) {
                bool visible = true;
                return doc->GetLayerEntry(curve.m_iLayer, visible, colour);
            };
        }
        projection::AddCurves(s, context, doc->m_arrCurves, list);
        if (g_bShowNestResult)
            projection::AddCurves(s, context, doc->m_arrNestResultCurves, list);
        // The document changes its work rectangles under the same lock.
        workRects[0] = projection::ToTableRect(doc->m_rcWorkRect[0]);
        // The rectangles are copied inside the lock and used after it ends, so the curve lock is
        // not held while the view's drag copy is read under its own lock.
        workRects[1] = projection::ToTableRect(doc->m_rcWorkRect[1]);
    }
    projection::AddGrid(s, X, Y, list);
    if (doc != nullptr) {
        if (const auto* view = dynamic_cast<const CRuviRIView*>(doc->FindMainView())) {
            const projection::ViewDrag drag = projection::ReadViewDrag(*view);
            projection::AddViewDragRect(s, drag.m_bDragging, drag.m_bSelectionMode, drag.m_rect, list);
        }
        projection::AddWorkRect(s, g_iDrawState, workRects[0], workRects[1], list);
    }
    if (s.m_bShowRuler)
        projection::AddFrameAndRulers(s, X, Y, list);
    if (s.m_bShowZones) {
        CNewMotionCard* card = &m_card;
        projection::VacuumLayout layout;
        // The two-column layout applies unless m_bMultiArea_router is set and
        // m_bMultiArea_router432 is not.
        layout.m_bColumns = para.m_bMultiArea_router == 0 || para.m_bMultiArea_router432 != 0;
        layout.m_nFront = para.m_iFrontAreaNum;
        layout.m_nBack = para.m_iBackAreaNum;
        projection::AddVacuumZones(
            s, X, Y, layout,
            [card, &para](projection::ZoneSource source, int entry) {
                switch (source) {
                    case projection::ZoneSource::ColumnOutputs:
                        // A zone without an output number counts as on.
                        return entry < para.m_iArea_nPort.GetSize() &&
                               !card->IsOutputOn(1, para.m_iArea_nPort[entry]);
                    case projection::ZoneSource::ExtendedOutputs:
                        // An entry beyond the array gives false, so that zone counts as on and
                        // gets no circles.
                        return entry < kExtOutputCount && card->m_bExtOutput[entry] == 0;
                    case projection::ZoneSource::PortTable:
                        return entry < kRouterAreaPortCount &&
                               !card->IsOutputOn(1, para.m_iMulti_Area_port_router[entry]);
                }
                return false;
            },
            list);
    }
    return list;
}

// Makes one picture of the target's size. With rendering disabled it returns plain background and
// reports idle without touching the document, which lets StopRendering finish without the curve
// lock.
QImage CDialogRealtimeDisplay::Render() {
    const DisplaySettings s = Settings();
    QImage image(std::max(1, m_nWidth.load()), std::max(1, m_nHeight.load()), QImage::Format_RGB32);
    image.fill(ColorRefToQColor(s.m_clrBackground));
    if (!m_bRenderEnabled) {
        m_bIdle = 1;
    } else {
        projection::Paint(image, Compose());
    }
    ++m_nPictures;
    return image;
}

// Draws the grid into the OpenGL context that is current, in table coordinates and without
// homography or offset. It does nothing unless the projection is running.
void CDialogRealtimeDisplay::DrawGridGL() {
    if (!m_bRunning)
        return;
    const DisplaySettings s = Settings();
    const MachineParameters& para = m_card.m_Para;
    // Each copy has one family switched off, so GridLines returns the families separately and each
    // can have its own line width, which cannot change between glBegin and glEnd.
    DisplaySettings x = s;
    x.m_bGridY = 0;
    DisplaySettings y = s;
    y.m_bGridX = 0;
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(1, 0x3F07);
    glColor3f(1.0f, 1.0f, 1.0f);
    for (const auto& [family, width] : {std::pair{x, 0.5f}, std::pair{y, 0.3f}}) {
        glLineWidth(width);
        for (const auto& l : projection::GridLines(family, para.m_dTableSizeX, para.m_dTableSizeY, true)) {
            glBegin(GL_LINE_STRIP);
            glVertex2d(l.x0, l.y0);
            glVertex2d(l.x1, l.y1);
            glEnd();
        }
    }
    // Stipple and line width are put back for the drawing that follows; the current colour stays
    // white.
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(1.0f);
}

void CDialogRealtimeDisplay::keyPressEvent(QKeyEvent* event) {
    // Neither key may close the projection: the operator's keyboard is not the projector's.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CDialogRealtimeDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Until the first picture has arrived, the window shows the background colour. Later pictures
    // are drawn unscaled from the top-left corner, since Render already made them in the target's
    // size.
    if (m_picture.isNull())
        painter.fillRect(rect(), ColorRefToQColor(Settings().m_clrBackground));
    else
        painter.drawImage(0, 0, m_picture);
}

void CDialogRealtimeDisplay::closeEvent(QCloseEvent* event) {
    // Only the projector panel ends projection (StopProjection).
    event->ignore();
}

// The target must be set before OpenWindow, which applies it as the geometry. Without a screen the
// previous target is used again. Setting m_bRunning last lets the thread begin drawing once the
// window is up.
void StartProjection(CDialogRealtimeDisplay* display, QScreen* screen) {
    if (display == nullptr)
        return;
    if (screen != nullptr)
        display->SetTargetRect(screen->geometry());
    display->OpenWindow();
    display->m_bRunning = 1;
}

void StopProjection(CDialogRealtimeDisplay* display) {
    if (display == nullptr)
        return;
    // m_bIdle is cleared after m_bRunning, so an old idle report cannot satisfy the wait in
    // StopRendering; the thread sets it again in its next round. StopRendering has then joined the
    // thread, and CloseWindow is left with hiding the window.
    display->m_bRunning = 0;
    display->m_bIdle = 0;
    display->StopRendering();
    display->CloseWindow();
}
