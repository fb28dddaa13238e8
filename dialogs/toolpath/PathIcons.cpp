/*
 * Paints the small pictures of the path windows with a painter instead of loading image files. One
 * function picks a drawing by its number, paints it on a fixed canvas and returns a copy scaled to
 * the wanted size, so the coordinates in the cases do not depend on that size. Nothing is kept
 * between calls.
 */
#include "dialogs/toolpath/PathIcons.h"

#include <QPainter>
#include <QPainterPath>

QPixmap PathPicture(int id, int size) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(40, 70, 130), 2);
    const QPen path(QColor(200, 90, 20), 2);
    switch (id) {
        case 738: {  // new path: a square with a zig-zag fill and a plus sign
            painter.setPen(outline);
            painter.drawRect(4, 8, 18, 18);
            painter.setPen(path);
            QPainterPath zigzag;
            zigzag.moveTo(7, 11);
            // Each turn runs across and then four pixels down: k 0 goes to (19, 11) and (19, 15),
            // k 1 back to (7, 15) and on to (7, 19), so the strokes join and the sides alternate.
            for (int k = 0; k < 4; ++k) {
                zigzag.lineTo(k % 2 == 0 ? 19 : 7, 11 + 4 * k);
                zigzag.lineTo(k % 2 == 0 ? 19 : 7, 15 + 4 * k);
            }
            painter.drawPath(zigzag);
            painter.setPen(QPen(QColor(30, 140, 40), 3));
            painter.drawLine(25, 2, 25, 12);
            painter.drawLine(20, 7, 30, 7);
            break;
        }
        case 737:  // path list: rows with check marks
        case 745:
            for (int row = 0; row < 3; ++row) {
                const int y = 6 + 9 * row;
                painter.setPen(outline);
                painter.drawRect(3, y, 6, 6);
                painter.setPen(path);
                painter.drawLine(13, y + 3, 29, y + 3);
            }
            break;
        case 736:  // tool library: an end mill
            painter.setPen(outline);
            painter.setBrush(QColor(200, 205, 215));
            painter.drawRect(11, 2, 10, 10);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(path);
            for (int k = 0; k < 4; ++k) {
                painter.drawLine(11, 14 + 4 * k, 21, 16 + 4 * k);
            }
            break;
        case 741:  // milling tool library: a tool in a rack
            painter.setPen(outline);
            painter.drawRect(2, 22, 28, 7);
            painter.setPen(path);
            for (int x : {8, 16, 24}) {
                painter.drawLine(x, 4, x, 21);
            }
            break;
        // An unknown id lands here too, so the caller gets the two circles and not an empty
        // picture.
        case 748:  // the generate window's entries: a closed outline with its offset
        default:
            painter.setPen(outline);
            painter.drawEllipse(QRectF(8, 8, 16, 16));
            painter.setPen(path);
            painter.drawEllipse(QRectF(3, 3, 26, 26));
            break;
    }
    // Ended by hand because the pixmap is read on the next line while the painter object still
    // exists; the drawing must be finished by then.
    painter.end();
    return pixmap.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
