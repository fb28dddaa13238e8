/*
 * Paints a button as a single pixmap chosen by its down state. LoadBitmaps stores and repaints but
 * does not resize, so call SizeToContent after it; the size follows the normal bitmap alone, and a
 * larger pressed one is then clipped.
 */
#include "controls/BitmapButton.h"

#include <QPainter>

CBitmapButton::CBitmapButton(QWidget* parent) : QAbstractButton(parent) {}

bool CBitmapButton::LoadBitmaps(const QPixmap& normal, const QPixmap& pressed) {
    m_normal = normal;
    m_pressed = pressed;
    update();
    return !m_normal.isNull();
}

void CBitmapButton::SizeToContent() {
    if (!m_normal.isNull()) {
        setFixedSize(m_normal.size());
    }
}

const QPixmap& CBitmapButton::CurrentBitmap() const {
    return isDown() && !m_pressed.isNull() ? m_pressed : m_normal;
}

QSize CBitmapButton::sizeHint() const {
    return m_normal.isNull() ? QSize(16, 16) : m_normal.size();
}

void CBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, CurrentBitmap());
}
