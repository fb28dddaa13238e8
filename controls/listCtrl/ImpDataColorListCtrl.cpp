/*
 * Paints the cells of one column in a colour per row, with black or white text to suit. Both
 * setters ask the viewport for a repaint, so a change shows without a further call.
 */
#include "controls/listCtrl/ImpDataColorListCtrl.h"

#include "controls/ButtonST.h"

ImpDataColorListCtrl::ImpDataColorListCtrl(QWidget* parent) : CGridListCtrlGroups(parent) {}

void ImpDataColorListCtrl::SetRowColors(std::vector<COLORREF> colors) {
    m_arrColors = std::move(colors);
    viewport()->update();
}

void ImpDataColorListCtrl::SetColouredColumn(int column) {
    m_iColouredColumn = column;
    viewport()->update();
}

bool ImpDataColorListCtrl::OnDisplayCellColor(int nRow, int nCol, QColor& textColor,
                                              QColor& backColor) const {
    if (m_arrColors.empty() || nCol != m_iColouredColumn || nRow < 0 ||
        nRow >= static_cast<int>(m_arrColors.size()))
        return false;
    backColor = ColorRefToQColor(m_arrColors[nRow]);
    textColor = ReadableTextColor(backColor);
    return true;
}

QColor ReadableTextColor(const QColor& background) {
    // ITU-R BT.601 weights: the eye reads green brightest and blue darkest.
    const int brightness =
        (299 * background.red() + 587 * background.green() + 114 * background.blue()) / 1000;
    // Pure green gives 587 * 255 / 1000 = 149 and so black text; pure red gives 299 * 255 / 1000 =
    // 76 and so white text.
    return brightness >= 128 ? QColor(Qt::black) : QColor(Qt::white);
}
