/*
 * Draws a push button entirely by itself from a table of six colours, in which even indices hold
 * backgrounds and odd ones text. Enter and leave events keep the mouse-over flag, and on each
 * paint CurrentBackground and CurrentForeground pick the entry, with the mouse taking precedence
 * over the focus. Pressed and checked share one sunken look and do not affect the choice of
 * colour. The colour setters can skip the repaint, for several changes in a row.
 */
#include "controls/ButtonST.h"

#include <QApplication>
#include <QBitmap>
#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

QColor ColorRefToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Alpha is dropped. Orange (255, 128, 0) becomes 0x000080FF, with red in the low byte.
COLORREF QColorToColorRef(const QColor& colour) {
    return RGB(colour.red(), colour.green(), colour.blue());
}

CButtonST::CButtonST(QWidget* parent) : QPushButton(parent) {
    setAttribute(Qt::WA_Hover);
    setAutoDefault(false);
    SetDefaultColors(false);
}

bool CButtonST::SetColor(int index, COLORREF colour, bool repaint) {
    if (index < 0 || index >= BTNST_MAX_COLORS) {
        return false;
    }
    m_crColors[index] = colour;
    if (repaint) {
        update();
    }
    return true;
}

// An index out of range gives 0, the same value as black, so the result alone does not tell the
// two apart.
COLORREF CButtonST::GetColor(int index) const {
    return index >= 0 && index < BTNST_MAX_COLORS ? m_crColors[index] : 0;
}

void CButtonST::SetAllColors(COLORREF colour, bool repaint) {
    for (int i = 0; i < BTNST_MAX_COLORS; ++i) {
        m_crColors[i] = colour;
    }
    if (repaint) {
        update();
    }
}

void CButtonST::SetStateColors(COLORREF background, COLORREF text, bool repaint) {
    for (int i : {BTNST_COLOR_BK_IN, BTNST_COLOR_BK_OUT, BTNST_COLOR_BK_FOCUS})
        m_crColors[i] = background;
    for (int i : {BTNST_COLOR_FG_IN, BTNST_COLOR_FG_OUT, BTNST_COLOR_FG_FOCUS})
        m_crColors[i] = text;
    if (repaint) {
        update();
    }
}

// Copies the application palette at the time of the call, so a later palette change needs another
// call. The step of two relies on each text index following its background index.
void CButtonST::SetDefaultColors(bool repaint) {
    const QPalette palette = QApplication::palette();
    const COLORREF face = QColorToColorRef(palette.color(QPalette::Button));
    const COLORREF text = QColorToColorRef(palette.color(QPalette::ButtonText));
    for (int i = 0; i < BTNST_MAX_COLORS; i += 2) {
        m_crColors[i] = face;
        m_crColors[i + 1] = text;
    }
    if (repaint) {
        update();
    }
}

void CButtonST::SetFlat(bool flat) {
    m_bFlat = flat;
    update();
}

void CButtonST::SetTooltipText(const CString& text) {
    setToolTip(QString::fromUtf8(text.GetString()));
}

void CButtonST::SetBitmaps(const QPixmap& bitmap, COLORREF transparent) {
    m_bitmap = bitmap;
    if (!m_bitmap.isNull()) {
        // The mask goes on the button's own copy, so the caller's pixmap stays as it was. Only
        // exact matches of the colour turn transparent; near shades remain.
        m_bitmap.setMask(m_bitmap.createMaskFromColor(ColorRefToQColor(transparent)));
    }
    update();
}

void CButtonST::SetAutoCheck(bool on) {
    // Qt ignores setChecked on a button that is not checkable, so SetCheck has an effect only
    // after this.
    setCheckable(on);
}

COLORREF CButtonST::CurrentBackground() const {
    if (m_bMouseOver) {
        if (m_iHoverOffset == 0) {
            return m_crColors[BTNST_COLOR_BK_IN];
        }
        const COLORREF c = m_crColors[BTNST_COLOR_BK_IN];
        // The clamp keeps a channel from wrapping in its byte: with an offset of 30, (240, 100, 0)
        // gives (255, 130, 30).
        auto shift = [this](int channel) { return std::clamp(channel + m_iHoverOffset, 0, 255); };
        return RGB(shift(GetRValue(c)), shift(GetGValue(c)), shift(GetBValue(c)));
    }
    return hasFocus() ? m_crColors[BTNST_COLOR_BK_FOCUS] : m_crColors[BTNST_COLOR_BK_OUT];
}

COLORREF CButtonST::CurrentForeground() const {
    if (m_bMouseOver) {
        return m_crColors[BTNST_COLOR_FG_IN];
    }
    return hasFocus() ? m_crColors[BTNST_COLOR_FG_FOCUS] : m_crColors[BTNST_COLOR_FG_OUT];
}

void CButtonST::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    const bool pressed = isDown() || isChecked();
    painter.fillRect(area, ColorRefToQColor(CurrentBackground()));
    if (!m_bFlat || m_bMouseOver || pressed) {
        // A raised frame, sunken while pressed or checked.
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        painter.setPen(pressed ? dark : light);
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.topLeft(), area.bottomLeft());
        // Drawn second, so the bottom-left and top-right corner pixels take this colour.
        painter.setPen(pressed ? light : dark);
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.topRight(), area.bottomRight());
    }
    // Bitmap and text move by the same pixel, so the whole face seems to sink with the frame.
    const QPoint shift = pressed ? QPoint(1, 1) : QPoint(0, 0);
    if (!m_bitmap.isNull()) {
        QRect target(QPoint(0, 0), m_bitmap.size());
        target.moveCenter(area.center() + shift);
        painter.drawPixmap(target, m_bitmap);
    }
    if (!text().isEmpty()) {
        painter.setPen(isEnabled() ? ColorRefToQColor(CurrentForeground())
                                   : palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(area.translated(shift), Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
    if (hasFocus() && !m_bFlat) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = area.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CButtonST::enterEvent(QEnterEvent* event) {
    m_bMouseOver = true;
    update();
    QPushButton::enterEvent(event);
}

void CButtonST::leaveEvent(QEvent* event) {
    m_bMouseOver = false;
    update();
    QPushButton::leaveEvent(event);
}
