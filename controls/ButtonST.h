#pragma once
// The colour and image push button of the settings dialogs: six colours (background and text
// while the mouse is over it, outside it and while it has the focus), flat or raised, a tooltip,
// a bitmap whose transparent colour shows the face, and a push-like check mode.
#include <QPixmap>
#include <QPushButton>

#include "platform/mfc/String.h"
#include "platform/mfc/Types.h"

class CButtonST : public QPushButton {
    Q_OBJECT
public:
    // The colour indices of SetColor and GetColor.
    enum {
        BTNST_COLOR_BK_IN = 0,     // background, mouse over
        BTNST_COLOR_FG_IN = 1,     // text, mouse over
        BTNST_COLOR_BK_OUT = 2,    // background, mouse outside
        BTNST_COLOR_FG_OUT = 3,    // text, mouse outside
        BTNST_COLOR_BK_FOCUS = 4,  // background, focused
        BTNST_COLOR_FG_FOCUS = 5,  // text, focused
        BTNST_MAX_COLORS = 6
    };

    explicit CButtonST(QWidget* parent = nullptr);

    // False for an index outside 0 to 5. Colours are Windows colour values (red in the low byte).
    bool SetColor(int index, COLORREF colour, bool repaint = true);
    COLORREF GetColor(int index) const;
    // All six colours to one value, as the colour swatches show their colour.
    void SetAllColors(COLORREF colour, bool repaint = true);
    // A state shown by colour: the background in every state to one colour, the text in every
    // state to another, so that the text stays readable whether or not the button has the focus.
    void SetStateColors(COLORREF background, COLORREF text, bool repaint = true);
    void SetDefaultColors(bool repaint = true);
    // Added to each channel of the background while the mouse is over the button (0 = none).
    void SetHoverBackgroundOffset(int offset) { m_iHoverOffset = offset; }

    void SetFlat(bool flat = true);
    bool IsFlat() const { return m_bFlat; }
    void SetTooltipText(const CString& text);
    // A bitmap drawn centred; its pixels of the transparent colour are left out.
    void SetBitmaps(const QPixmap& bitmap, COLORREF transparent);
    // The button becomes a check box that looks like a push button and toggles on each click.
    void SetAutoCheck(bool on = true);
    void SetCheck(int check) { setChecked(check != 0); }
    int GetCheck() const { return isChecked() ? 1 : 0; }

    // The colours the button draws with now, by its state (for tests and for the paint).
    COLORREF CurrentBackground() const;
    COLORREF CurrentForeground() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    COLORREF m_crColors[BTNST_MAX_COLORS]{};
    bool m_bFlat = false;
    bool m_bMouseOver = false;
    int m_iHoverOffset = 0;
    QPixmap m_bitmap;
};

// A Windows colour value as a Qt colour and back.
QColor ColorRefToQColor(COLORREF colour);
COLORREF QColorToColorRef(const QColor& colour);
