/*
 * Edits four whole-number tooth sizes in a small modal dialog that neither reads nor writes a file
 * or a record. The row table drives the labels, edits and language texts, while the exchange ties
 * each edit id to its member. The caller must fill the members before DoModal, since OnInitDialog
 * copies them to the edits.
 */
#include "dialogs/settings/DlgCodeTeethSetting.h"

#include <utility>

#include "vision/calibration/CodeTeethParaFile.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "base/LangTable.h"

namespace {

constexpr int kTextCaption = 997;
constexpr int kTextOk = 228;
constexpr int kTextCancel = 229;

// Label, its language text and the edit of each size, top to bottom.
struct SizeRow {
    // The label and edit ids must match those used in the range list and in DoDataExchange: 1383
    // is the width and 1384 the height.
    int label;
    int text;
    const char* templateText;
    int edit;
};
constexpr SizeRow kRows[] = {
    {1859, 998, "齿宽(mm)", 1383},
    {1860, 999, "齿高(mm)", 1384},
    {1861, 1000, "齿间距(mm)", 1385},
    {1862, 1001, "半码间距(mm)", 1386},
};

}  // namespace

CDlgCodeTeethSetting::CDlgCodeTeethSetting(QWidget* parent) : CSettingsDialog(kTemplate, parent) {
    setWindowTitle("参数设置");
    auto* layout = new QGridLayout(this);
    int row = 0;
    for (const SizeRow& size : kRows) {
        layout->addWidget(AddLabel(size.label, QString::fromUtf8(size.templateText)), row, 0);
        layout->addWidget(AddEdit(size.edit), row, 1);
        SetFieldLabel(size.edit, size.label);
        ++row;
    }
    // Each key names the CodeTeethPara range that limits the edit. The pairs are matched by id, so
    // their order need not follow the rows.
    const std::pair<int, const char*> ranged[] = {
        {1384, "teeth_height"}, {1383, "teeth_width"}, {1385, "teeth_gap"}, {1386, "teeth_gap_half"}};
    for (const auto& [edit, key] : ranged) {
        SetFieldRange(edit, CodeTeethRange(key), key);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AddOkButton("确定"));
    buttons->addWidget(AddCancelButton("取消"));
    // After the loop row is 4, which puts the buttons in the grid row under the four sizes.
    layout->addLayout(buttons, row, 0, 1, 2);
}

BOOL CDlgCodeTeethSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetWindowText(GetLangText(kTextCaption));
    for (const SizeRow& size : kRows)
        SetLangText(size.label, size.text);
    SetLangText(1, kTextOk);
    SetLangText(2, kTextCancel);
    SetBackgroundColor(kBackgroundColor);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgCodeTeethSetting::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, 1384, m_iTeethHeight);
    DDX_Text(dx, 1383, m_iTeethWidth);
    DDX_Text(dx, 1385, m_iTeethGap);
    DDX_Text(dx, 1386, m_iTeethGapHalf);
}
