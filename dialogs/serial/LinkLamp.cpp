#include "dialogs/serial/LinkLamp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CLinkLamp::CLinkLamp(QWidget* parent) : QLabel(parent) {
    setFixedSize(24, 24);
    SetBitmap(kDark);
}

void CLinkLamp::SetBitmap(int id) {
    m_nBitmap = id;
    setProperty("bitmap", id);
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool lit = id == kLit;
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    QRadialGradient shade(QPointF(8, 8), 11);
    shade.setColorAt(0, lit ? QColor(170, 255, 170) : QColor(200, 200, 200));
    shade.setColorAt(1, lit ? QColor(0, 170, 0) : QColor(110, 110, 110));
    painter.setBrush(shade);
    painter.drawEllipse(QRectF(1, 1, 20, 20));
    painter.end();
    setPixmap(picture);
}

void CLinkLamp::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}
