// The sheet commands of the nesting task dialog: add a rectangular sheet, edit or delete the
// selected sheets, and Config, which opens the quick nesting settings.
#include "base/LangTable.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "dialogs/nest/DlgQuickNest.h"
#include "dialogs/nest/GeomItemViewWnd.h"
#include "dialogs/nest/MaterialDlg.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "machine/card/NewMotionCard.h"
#include "platform/mfc/MessageBox.h"

using namespace ZavaDivedevuz;

namespace {

// These are zero-based list columns that OnEditMaterial rewrites. Column 1 holds the running row
// number, which OnDeleteMaterial renews.
constexpr int kSheetNameColumn = 2;
constexpr int kSheetWidthColumn = 4;
constexpr int kSheetHeightColumn = 5;
constexpr int kSheetCountColumn = 6;

// Stands in when no m_runMaterialDialog hook is set. The dialog works on the caller's own sheet
// object, so the callers read the confirmed values back from mat. Qt's result is mapped to IDOK or
// IDCANCEL so that both routes can be compared alike.
int RunMaterialDialog(QWidget* parent, const MatPtr& mat) {
    MaterialDlg dialog(parent);
    dialog.SetMat(mat);
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace

void NestDemoDlg::OnAddRectMaterial() {
    MachineParameters para = m_readMachineParameters();
    // The box runs from 0 to the remembered length in x and from 0 to the remembered width in y:
    // 3000 by 1500 gives GetWidth() 3000 and GetHeight() 1500. Until the dialog is confirmed only
    // this local pointer refers to the sheet, so a cancel leaves the list and the parameters as
    // they were.
    auto mat = std::make_shared<RectMat>(
        "New Material", Rect2D(0, para.m_dBinSize_len, 0, para.m_dBinSize_width), para.m_iMatTotalSz);
    const int result = m_runMaterialDialog ? m_runMaterialDialog(mat) : RunMaterialDialog(this, mat);
    if (result != IDOK)
        return;
    // The confirmed size and count are the next new sheet's.
    para.m_dBinSize_len = mat->GetMatRect().GetWidth();
    para.m_dBinSize_width = mat->GetMatRect().GetHeight();
    para.m_iMatTotalSz = mat->GetMatCount();
    m_writeMachineParameters(para);
    m_pMatList->push_back(mat);
    mat->m_iGrade = -1;
    AddMatRow(mat);
}

void NestDemoDlg::OnEditMaterial() {
    if (m_pMatListCtrl->GetSelectedCount() != 1) {
        AfxMessageBox(GetLangText(kTextEditOneSheet).GetString());
        return;
    }
    // Searching from -1 starts at the first row; the count check above guarantees that one row is
    // selected.
    const int row = m_pMatListCtrl->GetNextSelectedItem(-1);
    const MatPtr mat = MatOfRow(row);
    if (!mat)
        return;
    // Guards the cast to RectMat further down. A sheet of another type still reaches the dialog
    // after the message, but only its name and count are copied back, and the remembered sheet
    // size stays.
    const bool rectangle = mat->GetType() == Mat::kRectMat;
    if (!rectangle)
        AfxMessageBox(GetLangText(kTextPolygonSheet).GetString());
    const int result = m_runMaterialDialog ? m_runMaterialDialog(mat) : RunMaterialDialog(this, mat);
    if (result != IDOK)
        return;
    m_pMatListCtrl->SetItemText(row, kSheetNameColumn, QString::fromStdString(mat->GetName()));
    MachineParameters para = m_readMachineParameters();
    if (rectangle) {
        const Rect2D& rect = std::static_pointer_cast<RectMat>(mat)->GetMatRect();
        m_pMatListCtrl->SetItemText(row, kSheetWidthColumn, QString::asprintf("%.3f", rect.GetWidth()));
        m_pMatListCtrl->SetItemText(row, kSheetHeightColumn, QString::asprintf("%.3f", rect.GetHeight()));
        para.m_dBinSize_len = rect.GetWidth();
        para.m_dBinSize_width = rect.GetHeight();
    }
    m_pMatListCtrl->SetItemText(row, kSheetCountColumn, QString::number(mat->GetMatCount()));
    para.m_iMatTotalSz = mat->GetMatCount();
    m_writeMachineParameters(para);
    ShowSelectedMat();
}

void NestDemoDlg::OnDeleteMaterial() {
    m_bUpdatingList = 1;
    // The index moves on only past rows that stay, because a deletion shifts the next row into the
    // same place. With A and B selected out of A, B, C, row 0 is deleted twice, then C is passed
    // and the loop ends.
    for (int row = 0; row < m_pMatListCtrl->GetItemCount();) {
        if (m_pMatListCtrl->GetItemState(row, CGridListCtrlEx::LVIS_SELECTED) == 0) {
            ++row;
            continue;
        }
        // The sheet has to be looked up and taken off the list while its row still exists.
        if (const MatPtr mat = MatOfRow(row))
            m_pMatList->DelMatByID(mat->GetID());
        m_pMatListCtrl->DeleteItem(row);  // the row's ID goes with it
    }
    for (int row = 0; row < m_pMatListCtrl->GetItemCount(); ++row)
        m_pMatListCtrl->SetItemText(row, 1, QString::number(row + 1));
    m_bUpdatingList = 0;
    if (m_pMatListCtrl->GetItemCount() > 0) {
        SelectLastRow(m_pMatListCtrl);
    } else {
        m_pMatView->SetGeomItemList(GeomItemListPtr());
        m_pMatView->update();
    }
}

void NestDemoDlg::OnConfig() {
    if (m_runQuickNestDialog) {
        m_runQuickNestDialog();
        return;
    }
    CDlgQuickNest dialog(this, m_card.m_Para);
    dialog.exec();
}
