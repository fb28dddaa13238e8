#pragma once
// The preview of one nesting part: its kernel geometry, or an imported drawing, in the part's
// colour, with the part's ancillary geometry in red.
#include "dialogs/nest/ViewWndBase.h"
#include "platform/nestkernel/ImpData.h"
#include "platform/nestkernel/NestTask.h"

class PartViewWnd : public ViewWndBase {
public:
    explicit PartViewWnd(QWidget* parent = nullptr) : ViewWndBase(parent) {}

    // Replace what is shown and the colour (COLORREF); neither repaints.
    void SetImpData(ZavaDivedevuz::ImpDataPtr drawing, int color);
    // Clears the imported drawing, so the geometry is what is shown.
    void SetPart(ZavaDivedevuz::GeomItemListPtr items, int color);
    void SetAncillaryData(ZavaDivedevuz::AncillaryDataPtr data) { m_pAncillaryData = std::move(data); }
    // What the preview shows: the part's items and colour.
    ZavaDivedevuz::GeomItemListPtr GetGeomItems() const { return m_pGeomItems; }
    int GetColor() const { return m_iColor; }
    void OnPaint() override;

    static constexpr unsigned long kAncillaryColor = 255;  // red

private:
    ZavaDivedevuz::ImpDataPtr m_pImpData;
    ZavaDivedevuz::GeomItemListPtr m_pGeomItems;
    int m_iColor = 0;
    ZavaDivedevuz::AncillaryDataPtr m_pAncillaryData;
};
