#pragma once
// The grid list with one colour per row: the owner hands over a list of colour values, entry i
// for row i, and the cells of the coloured column (2 unless the owner names another) are painted
// on their row's colour, their text in black or white, whichever reads on it; without a list the
// kit's own colours apply. The layer panel's head and layer lists and the import colour
// dialogs use it.
#include <vector>

#include "controls/listCtrl/GridListCtrlEx.h"
#include "platform/mfc/Types.h"

class ImpDataColorListCtrl : public CGridListCtrlGroups {
    Q_OBJECT
public:
    static constexpr int kColouredColumn = 2;

    explicit ImpDataColorListCtrl(QWidget* parent = nullptr);

    void SetColouredColumn(int column);
    int GetColouredColumn() const { return m_iColouredColumn; }

    void SetRowColors(std::vector<COLORREF> colors);
    const std::vector<COLORREF>& GetRowColors() const { return m_arrColors; }

    bool OnDisplayCellColor(int nRow, int nCol, QColor& textColor, QColor& backColor) const override;

private:
    std::vector<COLORREF> m_arrColors;
    int m_iColouredColumn = kColouredColumn;
};

// Black on light colours, white on dark ones (by perceived brightness).
QColor ReadableTextColor(const QColor& background);
