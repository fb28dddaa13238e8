#include "controls/ColorDialog.h"

#include <QColorDialog>

#include "controls/ButtonST.h"

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, QWidget* parent)
    : m_crColor(initial), m_dwFlags(flags), m_pParent(parent) {}

int CColorDialog::DoModal() {
    QColorDialog dialog(ColorRefToQColor(m_crColor), m_pParent);
    dialog.setObjectName(kObjectName);
    // Qt's own chooser: the platform's one would not let a caller script it, and it always shows
    // the custom-colour part that CC_FULLOPEN asks for.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    (void)m_dwFlags;
    if (dialog.exec() != QDialog::Accepted) {
        return IDCANCEL;
    }
    m_crColor = QColorToColorRef(dialog.selectedColor());
    return IDOK;
}
