#pragma once
// The standard colour chooser over QColorDialog, taking and giving Windows colour values (red
// in the lowest byte, green in the second, blue in the third).
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/Types.h"

class QWidget;

// Flags of the chooser.
#define CC_RGBINIT 0x00000001u
#define CC_FULLOPEN 0x00000002u

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, QWidget* parent = nullptr);

    // IDOK when a colour was chosen, else IDCANCEL; GetColor keeps the initial colour then.
    int DoModal();
    COLORREF GetColor() const { return m_crColor; }

    // The object name of the chooser window while it is open, for callers that script it.
    static constexpr const char* kObjectName = "ColorChooser";

private:
    COLORREF m_crColor;
    DWORD m_dwFlags;
    QWidget* m_pParent;
};
