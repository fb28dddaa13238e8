/*
 * Lets the operator give each pen group of an import a head and choose the import options.
 * OnInitDialog builds the columns, fills one row per group with a proposed head and copies the
 * option flags into m_iOptions. Changing a head refreshes the process beside it, and nothing
 * reaches the groups or the parameters until OnOK calls TakeColorList and stores the flags. The
 * group list must be set before the dialog is shown, because the rows are filled once, during
 * initialisation. The chooser installed at the end runs this sequence for an import and hands the
 * flags back to it.
 */
#include "dialogs/DialogImportSetting.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/LangTable.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "machine/parameters/MachineParameters.h"

namespace {

QString Lang(int line) {
    return QString::fromUtf8(GetLangText(line).GetString());
}

constexpr int kColumnWidth = 150;

}  // namespace

CDialogImportSetting::CDialogImportSetting(QWidget* parent, MachineParameters* para)
    : CSettingsDialog(kTemplate, parent), m_headLabels{"1#", "2#", "3#", "Mark", "N/A"} {
    // One static set serves every dialog made without parameters, so what OnOK stores in it is
    // still there for the next such dialog of the same run.
    static MachineParameters defaults{};
    m_pPara = para != nullptr ? para : &defaults;
    auto* layout = new QVBoxLayout(this);
    m_pList = new ImpDataColorListCtrl(this);
    m_pList->setObjectName(ControlName(kList));
    m_pList->setMinimumSize(3 * kColumnWidth + 24, 220);
    layout->addWidget(m_pList);
    for (const int id : kOptionChecks)
        layout->addWidget(AddCheck(id, QString()));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = AddOkButton("OK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(AddCancelButton("Cancel"));
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_pList, &CGridListCtrlEx::endLabelEdit, this,
            [this](int row, int column, const QString& text) { OnEndLabelEditList(row, column, text); });
}

BOOL CDialogImportSetting::OnInitDialog() {
    CSettingsDialog::OnInitDialog();
    SetApplicationIcon();
    using List = CGridListCtrlEx;
    m_pList->InsertColumnTrait(0, Lang(kPenColumnText), List::LVCFMT_CENTER, kColumnWidth);
    m_pList->InsertColumnTrait(1, Lang(kHeadColumnText), List::LVCFMT_CENTER, kColumnWidth,
                               List::Trait::Combo);
    // The choices include "N/A", so the operator can also take the head away from a pen.
    m_pList->SetColumnItems(1, m_headLabels);
    m_pList->InsertColumnTrait(2, Lang(kProcessColumnText), List::LVCFMT_CENTER, kColumnWidth);
    m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | List::LVS_EX_CHECKBOXES);
    FillColorList();
    SetTexts();
    const MachineParameters& p = Para();
    // The order must be that of kOptionChecks: DoDataExchange and OnOK pair flags and check boxes
    // by index alone.
    const int options[5] = {p.m_bDonotChangeOriginalPos, p.m_bAutoGroup, p.m_bImportPart,
                            p.m_bImportMirrorPart, p.m_bNeglectIntersect};
    std::copy(std::begin(options), std::end(options), m_iOptions);
    // Edits, combo boxes, lists and buttons keep their own colours.
    SetExcludeButtonsFromBackground(true);
    SetBackgroundColor(kBackgroundColor, false);
    UpdateData(FALSE);
    return TRUE;
}

void CDialogImportSetting::SetTexts() {
    SetWindowText(GetLangText(kCaptionText));
    SetLangText(IDOK, kOkText);
    SetLangText(IDCANCEL, kCancelText);
    for (int i = 0; i < 5; ++i)
        SetLangText(kOptionChecks[i], kOptionTexts[i]);
    UpdateUnitLabels();
}

void CDialogImportSetting::DoDataExchange(CDataExchange& dx) {
    for (int i = 0; i < 5; ++i)
        DDX_Check(dx, kOptionChecks[i], m_iOptions[i]);
}

QString CDialogImportSetting::ProcessName(int toolType) {
    switch (toolType) {
        case 0:
        case 1:
        case 2:
            // Type 1, for example, reads text 137.
            return Lang(136 + toolType);
        case 3:
        case 4:
            // The light pointer has no process of its own: it shows as a mark.
            return Lang(139);
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            // The texts of types 5 to 9 follow one another: type 7 reads text 141 + 7 - 5 = 143.
            return Lang(141 + toolType - 5);
        case 10:
            return Lang(974);
        case 11:
            return Lang(1129);
        case 12:
            return Lang(1030);
        default:
            return "N/A";
    }
}

// "N/A" is left out of the list on purpose of the result: it gives -1, not kNoHead, which only
// indexes m_headLabels.
int CDialogImportSetting::HeadIndex(const QString& label) {
    static const QStringList heads{"1#", "2#", "3#", "Mark"};
    return static_cast<int>(heads.indexOf(label));
}

bool CDialogImportSetting::IsToolTypeInUse(int toolType) const {
    const MachineParameters& p = Para();
    if (p.m_iCurrentTool[0] == toolType)
        return true;
    return p.m_iMachineType != 0 && (p.m_iCurrentTool[1] == toolType || p.m_iCurrentTool[2] == toolType);
}

// Works backwards from the tool stored for the pen to a head that carries it now. With tool 6
// stored for pen 2 and heads 1 to 3 carrying 1, 6 and 6, the answer is "2#" on a machine type
// other than 0 and "N/A" on type 0, where only head 1 counts.
QString CDialogImportSetting::ProposedHead(int pen) const {
    if (pen < 1 || pen > kPenCount)
        return m_headLabels[kNoHead];
    const MachineParameters& p = Para();
    const int tool = p.m_iTool4Pen[pen - 1];
    if (tool == 3)
        return m_headLabels[kMarkHead];
    // The -1 that TakeColorList stores for a pen without a head fails both ranges, and so does
    // type 4.
    const bool cutting = (tool >= 0 && tool <= 2) || (tool >= 5 && tool <= 12);
    if (!cutting || !IsToolTypeInUse(tool))
        return m_headLabels[kNoHead];
    // The first head in the order 1, 2, 3 that carries the tool.
    for (int head = 0; head < 3; ++head)
        if (p.m_iCurrentTool[head] == tool && (head == 0 || p.m_iMachineType != 0))
            return m_headLabels[head];
    return m_headLabels[kNoHead];
}

void CDialogImportSetting::FillColorList() {
    if (m_pGroups == nullptr)
        return;
    for (const ImportGroup& group : *m_pGroups) {
        // Rows are appended in group order, so row i stands for group i; TakeColorList relies on
        // that.
        const int row = m_pList->InsertItem(m_pList->GetItemCount(), QString());
        m_pList->SetItemText(row, 0, QString::number(group.m_nPen));
        const QString head = ProposedHead(group.m_nPen);
        m_pList->SetItemText(row, 1, head);
        // The process shown is the one the head carries now. For the mark head the index is 3, the
        // fourth entry of the tool array.
        const int index = HeadIndex(head);
        m_pList->SetItemText(row, 2, index >= 0 ? ProcessName(Para().m_iCurrentTool[index]) : QString("N/A"));
        m_pList->SetCheck(row, true);
    }
}

void CDialogImportSetting::OnEndLabelEditList(int row, int column, const QString& text) {
    if (column != 1)
        return;
    const int index = HeadIndex(text);
    // A text that names no head is repeated in the process column, so "N/A" shows in both.
    m_pList->SetItemText(row, 2, index >= 0 ? ProcessName(Para().m_iCurrentTool[index]) : text);
}

void CDialogImportSetting::TakeColorList() {
    if (m_pGroups == nullptr)
        return;
    MachineParameters& p = Para();
    // The smaller count keeps the index inside both the list and the group vector.
    const int rows = std::min(m_pList->GetItemCount(), static_cast<int>(m_pGroups->size()));
    for (int row = 0; row < rows; ++row) {
        ImportGroup& group = (*m_pGroups)[row];
        // Unchecking clears the import flag; a checked row leaves the flag as the group brought
        // it.
        if (!m_pList->GetCheck(row))
            group.SetImport(0);
        // Head and pen are read back from the cell texts, which are the only place the operator's
        // choice is kept.
        const int head = HeadIndex(m_pList->GetItemText(row, 1));
        const int pen = m_pList->GetItemText(row, 0).toInt();
        if (pen >= 1 && pen <= kPenCount) {
            // No head: a tool type that no head carries, so the next import proposes "N/A" again.
            p.m_iTool4Pen[pen - 1] = head >= 0 ? p.m_iCurrentTool[head] : -1;
        }
        // The group takes the head, or -1 for none, only while the row still shows that group's
        // pen.
        if (group.m_nPen == pen)
            group.SetCutter(head);
    }
}

void CDialogImportSetting::OnOK() {
    // A failed exchange leaves the dialog open with nothing written.
    if (!UpdateData(TRUE))
        return;
    TakeColorList();
    MachineParameters& p = Para();
    p.m_bDonotChangeOriginalPos = m_iOptions[0];
    p.m_bAutoGroup = m_iOptions[1];
    p.m_bImportPart = m_iOptions[2];
    p.m_bImportMirrorPart = m_iOptions[3];
    p.m_bNeglectIntersect = m_iOptions[4];
    accept();
}

namespace ruviri {

void InstallImportSettingDialog() {
    SetImportGroupChooser(
        [](std::vector<ImportGroup>& groups, ImportOptions& options, MachineParameters* para) {
            CDialogImportSetting dialog(nullptr, para);
            // OnInitDialog fills the rows from this list, so it has to be set before DoModal.
            dialog.SetGroupList(&groups);
            if (dialog.DoModal() != IDOK)
                return false;
            // The import stores the options in the parameters once the drawing enters the job.
            options.m_bDonotChangeOriginalPos = dialog.m_iOptions[0];
            options.m_bAutoGroup = dialog.m_iOptions[1];
            options.m_bImportPart = dialog.m_iOptions[2];
            options.m_bImportMirrorPart = dialog.m_iOptions[3];
            options.m_bNeglectIntersect = dialog.m_iOptions[4];
            return true;
        });
}

}  // namespace ruviri
