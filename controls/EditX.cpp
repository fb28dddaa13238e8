#include "controls/EditX.h"

#include <QMouseEvent>
#include <utility>

#include "base/LangTable.h"

namespace {

// Language text of milling tool type 0; types 1 to 3 follow it.
constexpr int kMillToolTypeText = 1408;
constexpr int kMillToolTypeCount = 4;

// Installed and called on the user-interface thread only.
MillToolPicker g_picker;

}  // namespace

MillToolPicker SetMillToolPicker(MillToolPicker picker) {
    return std::exchange(g_picker, std::move(picker));
}

CEditX::CEditX(QWidget* parent) : QLineEdit(parent) {}

CEditX::~CEditX() = default;

void CEditX::OnLButtonDblClk(UINT /*nFlags*/, CPoint /*point*/) {
    // A copy, so a picker that installs another one while it runs stays alive.
    const MillToolPicker picker = g_picker;
    if (!picker)
        return;
    const std::optional<PickedMillTool> tool = picker();
    if (!tool) {
        clear();
        return;
    }
    // A type outside the four known ones would pick up an unrelated language text.
    CString typeText;
    if (tool->m_nTypeIndex >= 0 && tool->m_nTypeIndex < kMillToolTypeCount)
        typeText = GetLangText(kMillToolTypeText + tool->m_nTypeIndex);
    if (typeText.IsEmpty())
        typeText.Format("%d#", tool->m_nTypeIndex + 1);
    setText(QString::fromUtf8(typeText.GetString()) + "_" + QString::fromUtf8(tool->m_strName.GetString()));
}

void CEditX::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint position = event->position().toPoint();
        OnLButtonDblClk(0, CPoint(position.x(), position.y()));
    }
    QLineEdit::mouseDoubleClickEvent(event);
}
