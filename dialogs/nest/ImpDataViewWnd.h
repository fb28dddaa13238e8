#pragma once
// The preview of an imported drawing in its own colours, without what the current layer and
// colour filter rule disables.
#include "dialogs/nest/ViewWndBase.h"
#include "platform/nestkernel/ImpDataFilter.h"

class ImpDataViewWnd : public ViewWndBase {
public:
    explicit ImpDataViewWnd(QWidget* parent = nullptr) : ViewWndBase(parent) {}

    // The owner keeps the drawing alive while the window shows it; neither call repaints.
    void SetImpData(const ZavaDivedevuz::ImpData* drawing) { m_pImpData = drawing; }
    void SetFilterRule(const ImpDataFilterRule& rule) { m_filterRule = rule; }
    const ImpDataFilterRule& GetFilterRule() const { return m_filterRule; }
    void OnPaint() override;

private:
    const ZavaDivedevuz::ImpData* m_pImpData = nullptr;
    ImpDataFilterRule m_filterRule;
};
