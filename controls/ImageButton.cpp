/*
 * Paints an icon and caption as one roughly centred group inside a frame of two one-pixel rings,
 * without the base class's painting. The mouse handlers keep m_bPressed beside Qt's own down
 * state, then hand each event to QPushButton, which makes the click. paintEvent draws the frame
 * for focus or rest first and lays the sunken frame over it while m_bPressed is set. The image
 * list is borrowed, so it has to outlive its use here.
 */
#include "controls/ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/ImageList.h"

namespace {
constexpr int kPixelsPerCaptionByte = 15;
constexpr int kFrameInset = 4;

// One ring of a 3-D frame: top and left in one colour, right and bottom in the other.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    // One pixel short at the far end, so the top-right and bottom-left corners belong to the other
    // colour.
    painter.fillRect(x, y, w - 1, 1, topLeft);
    painter.fillRect(x, y, 1, h - 1, topLeft);
    painter.fillRect(x + w - 1, y, 1, h, bottomRight);
    painter.fillRect(x, y + h - 1, w, 1, bottomRight);
}

enum class Edge { Raised, Sunken };

// A two-ring edge in the palette's 3-D colours.
void DrawEdge(QPainter& painter, const QRect& rect, Edge edge, const QPalette& palette) {
    const QColor hilight = palette.color(QPalette::Light);
    const QColor light = palette.color(QPalette::Midlight);
    const QColor shadow = palette.color(QPalette::Dark);
    const QColor darkShadow = palette.color(QPalette::Shadow);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    if (edge == Edge::Raised) {
        Draw3dRect(painter, rect, light, darkShadow);
        Draw3dRect(painter, inner, hilight, shadow);
    } else {
        Draw3dRect(painter, rect, shadow, hilight);
        Draw3dRect(painter, inner, darkShadow, light);
    }
}

// A dotted rectangle that inverts what is under it.
void DrawFocusRect(QPainter& painter, const QRect& rect) {
    painter.save();
    // XOR with white inverts, so drawing the same rectangle twice restores the pixels. A press
    // does that in paintEvent when the button is also down or focused.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white, 1);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}
}  // namespace

ImageButton::ImageButton(QWidget* parent) : QPushButton(parent) {}

ImageButton::ImageButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void ImageButton::SetImageList(const CImageList* pImageList) {
    m_pImageList = pImageList;
    update();
}

void ImageButton::SetImageIndex(int nImage) {
    m_nImage = nImage;
    update();
}

int ImageButton::CaptionByteLength(const QString& caption) {
    int length = 0;
    // Goes by code points, so a character that takes two units in a QString still adds 2 and not
    // 4.
    for (const char32_t code : caption.toUcs4()) {
        length += code < 0x80 ? 1 : 2;
    }
    return length;
}

// Half the estimated text width and half the icon width are taken from the centre. With a client
// of 200 by 40, an icon of 32 by 32 and the caption "Open", 100 - 4 * 15 / 2 - 16 gives x = 54,
// and y is 4. A long caption can make x negative.
QPoint ImageButton::IconPosition(const QSize& client, const QSize& icon, const QString& caption) {
    const int x =
        client.width() / 2 - CaptionByteLength(caption) * kPixelsPerCaptionByte / 2 - icon.width() / 2;
    const int y = (client.height() - icon.height()) / 2;
    return QPoint(x, y);
}

void ImageButton::paintEvent(QPaintEvent*) {
    if (!m_pImageList) {
        return;
    }
    QPainter painter(this);
    const QSize icon = m_pImageList->GetIconSize();
    const QRect client = rect();
    const QString caption = text();
    const QPoint iconAt = IconPosition(client.size(), icon, caption);
    m_pImageList->Draw(&painter, m_nImage, iconAt, CImageList::ILD_TRANSPARENT);

    const QRect inner = client.adjusted(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    if (isDown() || hasFocus()) {
        DrawFocusRect(painter, inner);
        DrawEdge(painter, client, Edge::Raised, palette());
        // Covers the outer ring that DrawEdge has just drawn; the inner ring stays visible.
        Draw3dRect(painter, client, QColor(51, 51, 51), Qt::black);
    } else {
        QPen dotted(QColor(100, 100, 220), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
        DrawEdge(painter, client, Edge::Raised, palette());
    }
    if (m_bPressed) {
        DrawFocusRect(painter, inner);
        DrawEdge(painter, client, Edge::Sunken, palette());
        Draw3dRect(painter, client, QColor(51, 51, 51), Qt::black);
    }

    // A cell height of 18 pixels is an em of about 16 for this face.
    QFont font("Times New Roman");
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    // The text starts two pixels after the icon, at 88 in the example of IconPosition.
    const QRect textArea = client.adjusted(iconAt.x() + icon.width() + 2, 0, 0, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bPressed = true;
        update();
    }
    QPushButton::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Cleared before the base call, which emits clicked, so a slot already sees IsPressed()
        // false.
        m_bPressed = false;
        update();
    }
    QPushButton::mouseReleaseEvent(event);
}

void ImageButton::mouseMoveEvent(QMouseEvent* event) {
    // Moving back in with the button still held does not set the flag again; that takes a new
    // press.
    if (m_bPressed && !rect().contains(event->position().toPoint())) {
        m_bPressed = false;  // dragged off: the raised look again
        update();
    }
    QPushButton::mouseMoveEvent(event);
}
