/*
 * Shows one frame of a bitmap strip as a button-like child window. The mouse handlers choose
 * m_nState, which is the frame index: 0 at rest, 1 hovered, 2 pressed or checked; paintEvent then
 * draws that frame. Strips with fewer frames fall back to frame 0 in most handlers. Events can
 * also be passed on to the parent.
 */
#include "controls/BitWnd.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include "controls/BitItem.h"

namespace {
constexpr int kHoverTime = 1;  // ms at rest before the window counts as hovered
}

CBitWnd::CBitWnd() {
    // Without tracking, Qt sends moves only while a button is down, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kHoverTime);
    connect(&m_hoverTimer, &QTimer::timeout, this, &CBitWnd::OnMouseHover);
}

CBitWnd::~CBitWnd() = default;

bool CBitWnd::Create(unsigned dwStyle, QWidget* pParentWnd, unsigned nID) {
    if (!pParentWnd) {
        return false;
    }
    setParent(pParentWnd);
    setObjectName(QString::number(nID));
    setGeometry(QRect());
    // Comes after setParent, which hides the widget.
    setVisible((dwStyle & WS_VISIBLE) != 0);
    m_bCreated = true;
    return true;
}

void CBitWnd::SetBitmap(unsigned nID, int nFrameWidth, int nFrameHeight) {
    m_pOwnedItem = std::make_unique<CBitItem>(nID, nFrameWidth, nFrameHeight);
    // The assignment above has just freed any item owned before, so m_pItem must be redirected at
    // once.
    m_pItem = m_pOwnedItem.get();
    m_bOwnItem = true;
    ResizeToFrame();
}

void CBitWnd::SetBitmapItem(CBitItem* pItem) {
    // The first item stays; unlike SetBitmap, this does not replace one.
    if (m_pItem || !pItem) {
        return;
    }
    m_pItem = pItem;
    m_bOwnItem = false;
    ResizeToFrame();
}

void CBitWnd::ResizeToFrame() {
    if (m_pItem) {
        // Also moves the window to the parent's corner, so the owner has to position it
        // afterwards.
        setGeometry(0, 0, m_pItem->GetFrameWidth(), m_pItem->GetFrameHeight());
    }
    update();
}

void CBitWnd::ApplyCursor(QWidget* widget, const std::optional<QCursor>& cursor) {
    if (cursor) {
        widget->setCursor(*cursor);
    } else {
        widget->unsetCursor();
    }
}

void CBitWnd::SetWndCursor(const std::optional<QCursor>& cursor) {
    m_hCursor = cursor;
    ApplyCursor(this, cursor);
}

int CBitWnd::FrameCount() const {
    return m_pItem ? m_pItem->GetFrameCount() : 0;
}

void CBitWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_pItem || !m_pItem->DrawFrame(&painter, m_nState, false, nullptr)) {
        painter.fillRect(rect(), Qt::black);  // the window's background
    }
}

void CBitWnd::mouseMoveEvent(QMouseEvent* event) {
    // Only the first move after entering starts the timer; later moves do not restart it.
    if (!m_bTracking) {
        m_bTracking = true;
        m_hoverTimer.start();
    }
    if (m_bForwardMouse) {
        ForwardToParent(event);
    }
}

void CBitWnd::OnMouseHover() {
    if (!m_bTracking) {
        return;
    }
    m_nState = FrameCount() > 1 ? 1 : 0;
    if (m_bChecked) {
        m_nState = 2;
    }
    update();
}

void CBitWnd::leaveEvent(QEvent* event) {
    // Stopped first, so that a pending hover cannot light the window after the pointer has gone.
    m_hoverTimer.stop();
    m_nState = m_bChecked ? 2 : 0;
    if (FrameCount() < 2) {
        m_nState = 0;
    }
    m_bTracking = false;
    update();
    QWidget::leaveEvent(event);
}

void CBitWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_nState = FrameCount() > 2 ? 2 : 0;
    // Reads m_bChecked before the toggle below. On a three-frame toggle, the first press shows
    // frame 2 and checks it, and the release leaves it there; the second press shows 0 and
    // unchecks it, and the release shows 1.
    if (m_bChecked) {
        m_nState = 0;
    }
    if (m_bToggle) {
        m_bChecked = !m_bChecked;
    }
    update();
    // Comes after the toggle, so slots see the new checked state. One click emits once, here or on
    // release.
    if (m_bNotifyOnDown) {
        emit clicked();
    }
    if (m_bForwardMouse) {
        ForwardToParent(event);
    }
}

void CBitWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (!m_bChecked) {
        m_nState = FrameCount() > 1 ? 1 : 0;
        update();
    }
    if (!m_bNotifyOnDown) {
        emit clicked();
    }
    if (m_bForwardMouse) {
        ForwardToParent(event);
    }
}

void CBitWnd::ForwardToParent(QMouseEvent* event) {
    QWidget* parent = parentWidget();
    if (!parent) {
        return;
    }
    // The position must be in the parent's coordinates: a press at x = 5 on a thumb placed at 55
    // reaches the slider as 60.
    QMouseEvent forwarded(event->type(), mapToParent(event->position()), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    // Delivered before returning, as the event lives on this stack frame.
    QCoreApplication::sendEvent(parent, &forwarded);
}
