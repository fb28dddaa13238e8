#pragma once
// The preview of one outline, white on black: the sheet outline of the nesting task dialog.
#include "dialogs/nest/ViewWndBase.h"

class GeomItemViewWnd : public ViewWndBase {
public:
    explicit GeomItemViewWnd(QWidget* parent = nullptr) : ViewWndBase(parent) {}

    // The caller repaints when it wants the new list shown.
    void SetGeomItemList(ZavaDivedevuz::GeomItemListPtr items) { m_pGeomItems = std::move(items); }
    ZavaDivedevuz::GeomItemListPtr GetGeomItemList() const { return m_pGeomItems; }
    void OnPaint() override;

private:
    ZavaDivedevuz::GeomItemListPtr m_pGeomItems;
};
