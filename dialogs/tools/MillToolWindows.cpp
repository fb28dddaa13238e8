#include "dialogs/tools/MillToolWindows.h"

#include "dialogs/tools/DlgMillToolLibrary.h"
#include "dialogs/tools/DlgSelectMillTool.h"
#include "dialogs/tools/DlgToolLibrary.h"
#include "machine/card/NewMotionCard.h"

namespace {

CNewMotionCard* CardOf(CNewMotionCard* card) {
    return card != nullptr ? card : g_pMotionCard;
}

}  // namespace

void RunToolLibraryDialog(QWidget* parent, CNewMotionCard* card) {
    if (CNewMotionCard* used = CardOf(card)) {
        CDlgToolLibrary dialog(parent, used);
        dialog.DoModal();
    }
}

void RunMillToolLibraryDialog(QWidget* parent, CNewMotionCard* card) {
    if (CNewMotionCard* used = CardOf(card)) {
        CDlgMillToolLibrary dialog(parent, used);
        dialog.DoModal();
    }
}

MillToolPick RunMillToolPicker(QWidget* parent, CNewMotionCard* card) {
    MillToolPick pick;
    CNewMotionCard* used = CardOf(card);
    if (used == nullptr)
        return pick;
    CDlgSelectMillTool dialog(parent, used);
    if (dialog.DoModal() != IDOK)
        return pick;
    pick.result = dialog.m_bSelected ? MillToolPick::Result::Picked : MillToolPick::Result::ConfirmedNone;
    if (dialog.m_bSelected)
        pick.tool = dialog.m_toolInfo;
    return pick;
}

namespace ruviri {

void InstallMillToolPicker() {
    SetMillToolPicker([](QWidget* parent) { return RunMillToolPicker(parent); });
}

}  // namespace ruviri
