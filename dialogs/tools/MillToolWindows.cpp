/*
 * Opens the tool dialogs modally for callers that hold only a parent widget and a card. With no
 * card, nothing is shown.
 */
#include "dialogs/tools/MillToolWindows.h"

#include "dialogs/tools/DlgMillToolLibrary.h"
#include "dialogs/tools/DlgSelectMillTool.h"
#include "dialogs/tools/DlgToolLibrary.h"
#include "machine/card/NewMotionCard.h"

void RunToolLibraryDialog(QWidget* parent, CNewMotionCard* card) {
    if (card != nullptr) {
        CDlgToolLibrary dialog(parent, card);
        dialog.DoModal();
    }
}

void RunMillToolLibraryDialog(QWidget* parent, CNewMotionCard* card) {
    if (card != nullptr) {
        CDlgMillToolLibrary dialog(parent, card);
        dialog.DoModal();
    }
}

MillToolPick RunMillToolPicker(QWidget* parent, CNewMotionCard* card) {
    MillToolPick pick;
    if (card == nullptr)
        return pick;
    CDlgSelectMillTool dialog(parent, card);
    if (dialog.DoModal() != IDOK)
        return pick;
    // A cancelled dialog has already returned the untouched pick, so ConfirmedNone means OK was
    // pressed without a tool.
    pick.result = dialog.m_bSelected ? MillToolPick::Result::Picked : MillToolPick::Result::ConfirmedNone;
    if (dialog.m_bSelected)
        pick.tool = dialog.m_toolInfo;
    return pick;
}

namespace ruviri {

// The global card is read at each pick, not when the picker is installed, so a card set later is
// still used.
void InstallMillToolPicker() {
    // The edit boxes of controls/ that call the picker hold no card: it works on the program's.
    SetMillToolPicker([](QWidget* parent) { return RunMillToolPicker(parent, g_pMotionCard); });
}

}  // namespace ruviri
