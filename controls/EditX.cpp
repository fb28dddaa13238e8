#include "controls/EditX.h"

#include <QMouseEvent>
#include <utility>

#include "machine/parameters/MillToolLibParameters.h"

namespace {

// Installed and called on the user-interface thread only.
MillToolPicker g_picker;

}  // namespace

MillToolPicker SetMillToolPicker(MillToolPicker picker) {
    return std::exchange(g_picker, std::move(picker));
}

const MillToolPicker& GetMillToolPicker() {
    return g_picker;
}

CEditX::CEditX(QWidget* parent) : QLineEdit(parent) {}

CEditX::~CEditX() = default;

void CEditX::OnLButtonDblClk(UINT /*nFlags*/, CPoint /*point*/) {
    // A copy, so a picker that installs another one while it runs stays alive.
    const MillToolPicker picker = g_picker;
    if (!picker)
        return;
    const MillToolPick pick = picker(this);
    if (pick.result != MillToolPick::Result::Picked) {
        clear();
        return;
    }
    // The one station label of the tool magazine, so the label reads back as the same tool.
    setText(QString::fromUtf8(MillToolStationLabel(pick.tool.m_iType, pick.tool.m_strName).GetString()));
}

void CEditX::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint position = event->position().toPoint();
        OnLButtonDblClk(0, CPoint(position.x(), position.y()));
    }
    QLineEdit::mouseDoubleClickEvent(event);
}
