/*
 * Paints a small pictogram on a transparent square pixmap and wraps it as an icon. MachineIcon
 * sets up one painter with a grey outline pen, then a switch on the resource number either draws
 * directly or calls the shape helpers. All coordinates are fractions of the side length, so a
 * drawing scales with the requested size. The helpers share that painter and leave their brush,
 * pen or font set on it, so the order of calls within a case matters.
 */
#include "ui/MachineIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

namespace {

void Triangle(QPainter& p, double s, const QColor& colour) {
    QPolygonF shape;
    shape << QPointF(s * 0.3, s * 0.2) << QPointF(s * 0.8, s * 0.5) << QPointF(s * 0.3, s * 0.8);
    p.setBrush(colour);
    p.drawPolygon(shape);
}

// The walls start at 0.5 of the side, exactly where the roof's base lies, so the two shapes meet
// without a gap.
void House(QPainter& p, double s, const QColor& colour) {
    QPolygonF roof;
    roof << QPointF(s * 0.15, s * 0.5) << QPointF(s * 0.5, s * 0.15) << QPointF(s * 0.85, s * 0.5);
    p.setBrush(colour);
    p.drawPolygon(roof);
    p.drawRect(QRectF(s * 0.27, s * 0.5, s * 0.46, s * 0.35));
}

void Cross(QPainter& p, double s) {
    p.drawLine(QPointF(s * 0.5, s * 0.12), QPointF(s * 0.5, s * 0.88));
    p.drawLine(QPointF(s * 0.12, s * 0.5), QPointF(s * 0.88, s * 0.5));
    // The ring stays unfilled so that the two lines drawn before it remain visible inside it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.25, s * 0.25);
}

// Replaces the painter's outline pen with the text colour and does not put it back, so it has to
// be the last drawing of an icon. The text is centred in a square of side s at the top left
// corner. At s = 40, "CL" gets a font of 16 pixels (16.8 cut down), while three or more letters
// would get 12.
void Letters(QPainter& p, double s, const QString& text, const QColor& colour) {
    QFont font("Arial");
    font.setBold(true);
    font.setPixelSize(static_cast<int>(s * (text.size() > 2 ? 0.3 : 0.42)));
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, text);
}

void Fan(QPainter& p, double s, const QColor& colour) {
    p.setBrush(colour);
    for (int k = 0; k < 3; ++k) {
        // Each blade is drawn upright above the centre, then turned by 0, 120 or 240 degrees.
        // Without the save and restore the moves and turns would add up, and the hub below would
        // land off centre.
        p.save();
        p.translate(s * 0.5, s * 0.5);
        p.rotate(120.0 * k);
        p.drawEllipse(QRectF(-s * 0.08, -s * 0.4, s * 0.16, s * 0.34));
        p.restore();
    }
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.07, s * 0.07);
}

void Knife(QPainter& p, double s, const QColor& colour) {
    QPolygonF blade;
    blade << QPointF(s * 0.4, s * 0.15) << QPointF(s * 0.6, s * 0.15) << QPointF(s * 0.6, s * 0.65)
          << QPointF(s * 0.5, s * 0.88) << QPointF(s * 0.4, s * 0.65);
    p.setBrush(colour);
    p.drawPolygon(blade);
}

}  // namespace

// The size must be positive, because a pixmap of size 0 is null and cannot be painted on.
QIcon MachineIcon(int resource, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until filled; the transparent fill also lets the
    // button show around the drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QColor green(0, 150, 0), red(200, 0, 0), blue(20, 60, 200), grey(80, 80, 80), orange(230, 120, 0);
    // The outline is a twentieth of the side, 2 pixels at size 40, and never thinner than 1 pixel,
    // which is reached at size 20.
    p.setPen(QPen(grey, std::max(1.0, s / 20.0)));
    switch (resource) {
        case 297:  // start
            Triangle(p, s, green);
            break;
        case 298:  // pause
            p.setBrush(orange);
            p.drawRect(QRectF(s * 0.28, s * 0.2, s * 0.14, s * 0.6));
            p.drawRect(QRectF(s * 0.58, s * 0.2, s * 0.14, s * 0.6));
            break;
        case 299:  // stop
            p.setBrush(red);
            p.drawRect(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5));
            break;
        case 828:  // start from here
            Triangle(p, s, green);
            // The dot spans 0.1 to 0.3 of the side, so it just touches the triangle's left edge.
            p.setBrush(blue);
            p.drawEllipse(QPointF(s * 0.2, s * 0.5), s * 0.1, s * 0.1);
            break;
        case 295:  // home
            House(p, s, blue);
            break;
        case 823:  // reset and home
            House(p, s, red);
            break;
        case 296:  // home the head's lift
            House(p, s, grey);
            // Passing 0.6 of the side shrinks the letter and its box together, so it sits towards
            // the upper left, centred at 0.3 of the side, on top of the house.
            Letters(p, s * 0.6, "Z", Qt::white);
            break;
        case 304:  // table origin
            Cross(p, s);
            break;
        case 300:  // fan
            Fan(p, s, blue);
            break;
        case 301:  // zones
            p.setBrush(QColor(120, 170, 230));
            // The cells are 0.32 wide at a pitch of 0.37. At size 40 they start at 6 and 20.8,
            // which leaves a gap of 2 pixels.
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    p.drawRect(QRectF(s * (0.15 + 0.37 * i), s * (0.15 + 0.37 * j), s * 0.32, s * 0.32));
            break;
        case 302:  // cylinder
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.5));
            p.drawLine(QPointF(s * 0.5, s * 0.65), QPointF(s * 0.5, s * 0.88));
            break;
        case 661:  // material clamp
            Letters(p, s, "CL", blue);
            break;
        case 303:  // feed by length
            p.setBrush(QColor(230, 230, 180));
            p.drawRect(QRectF(s * 0.1, s * 0.35, s * 0.8, s * 0.3));
            p.drawLine(QPointF(s * 0.6, s * 0.2), QPointF(s * 0.85, s * 0.2));
            p.drawLine(QPointF(s * 0.85, s * 0.2), QPointF(s * 0.75, s * 0.12));
            break;
        case 306:  // tool setting
            Knife(p, s, grey);
            p.drawLine(QPointF(s * 0.15, s * 0.9), QPointF(s * 0.85, s * 0.9));
            break;
        case 322:  // camera
            p.setBrush(grey);
            p.drawRoundedRect(QRectF(s * 0.12, s * 0.3, s * 0.76, s * 0.48), s * 0.06, s * 0.06);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(s * 0.5, s * 0.54), s * 0.14, s * 0.14);
            break;
        case 332:  // head 4
            Letters(p, s, "4", grey);
            break;
        case 333:  // no head
            Letters(p, s, "--", grey);
            break;
        case 326:  // knife tools of the heads
        case 328:
        case 330:
            Knife(p, s, resource == 326 ? blue : resource == 328 ? green : orange);
            break;
        case 415:
            Knife(p, s, grey);
            break;
        case 416:
        case 643:  // dual tools
            Knife(p, s, resource == 416 ? QColor(120, 0, 160) : QColor(0, 120, 160));
            break;
        case kProjectionIcon: {
            p.setBrush(QColor(255, 230, 120));
            QPolygonF beam;
            beam << QPointF(s * 0.42, s * 0.42) << QPointF(s * 0.9, s * 0.15) << QPointF(s * 0.9, s * 0.85)
                 << QPointF(s * 0.42, s * 0.58);
            p.drawPolygon(beam);
            // The body is painted after the beam so that it covers the beam's narrow end: the beam
            // starts at 0.42 and the body reaches 0.46.
            p.setBrush(grey);
            p.drawRoundedRect(QRectF(s * 0.08, s * 0.35, s * 0.38, s * 0.3), s * 0.05, s * 0.05);
            break;
        }
        default: {
            // The other tool types: their own mark, a round tool.
            const int hue = (resource * 37) % 360;
            // Neighbouring numbers lie 37 degrees of hue apart, so they are easy to tell from each
            // other: 400 gives hue 40 and 401 gives 77.
            p.setBrush(QColor::fromHsv(hue, 160, 200));
            p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.3, s * 0.3);
            break;
        }
    }
    // Painting must be finished before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}
