#include "controls/listCtrl/ImpDataColorListCtrl.h"

#include "controls/ButtonST.h"

ImpDataColorListCtrl::ImpDataColorListCtrl(QWidget* parent) : CGridListCtrlGroups(parent) {}

void ImpDataColorListCtrl::SetRowColors(std::vector<COLORREF> colors) {
    m_arrColors = std::move(colors);
    viewport()->update();
}

bool ImpDataColorListCtrl::OnDisplayCellColor(int nRow, int nCol, QColor&, QColor& backColor) const {
    if (m_arrColors.empty() || nCol != kColouredColumn || nRow < 0 ||
        nRow >= static_cast<int>(m_arrColors.size()))
        return false;
    backColor = ColorRefToQColor(m_arrColors[nRow]);
    return true;
}
