/*
 * Opens the infill parameter dialog for one modal run and keeps at most one layer parameter
 * window, which is made on first use, switched to other layers afterwards and replaced when its
 * document or owner changes.
 */
#include "dialogs/toolpath/PathParameterWindows.h"

#include <QPointer>

#include "machine/card/NewMotionCard.h"
#include "dialogs/toolpath/DlgInfillPathParameter.h"
#include "dialogs/toolpath/DlgLayerPathParameter.h"

namespace {

// The guarded pointer turns null by itself when the owner deletes its child window, so the next
// call makes a new one.
QPointer<CDlgLayerPathParameter>& LayerWindow() {
    static QPointer<CDlgLayerPathParameter> window;
    return window;
}

}  // namespace

bool RunInfillParameterDialog(CRuviRIDoc*, QWidget* parent, CNewMotionCard* card) {
    if (card == nullptr) {
        return false;
    }
    CDlgInfillPathParameter dialog(parent, card);
    return dialog.DoModal() == IDOK;
}

void ShowLayerPathParameterWindow(QWidget* owner, CRuviRIDoc* document, CNewMotionCard* card, int layer) {
    QPointer<CDlgLayerPathParameter>& window = LayerWindow();
    if (window != nullptr && (window->GetDocument() != document || window->parentWidget() != owner)) {
        // Deleting also nulls the shared pointer, which sends the next test into the creating
        // branch.
        delete window.data();
    }
    if (window == nullptr) {
        window = new CDlgLayerPathParameter(layer, document, card, owner);
        // Closing only hides the window, which keeps it for the next call.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->OnInitDialog();
    } else {
        window->SwitchLayer(layer);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void RefreshLayerPathParameterWindow() {
    if (CDlgLayerPathParameter* window = LayerWindow()) {
        window->FillList();
    }
}

CDlgLayerPathParameter* GetLayerPathParameterWindow() {
    return LayerWindow();
}
