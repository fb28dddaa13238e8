#pragma once
// The import colour assignment of a plotter import: one row per pen group with the pen number, the
// head that will cut it and that head's process, and a check box that lets the group into the job;
// five check boxes set the import options. OK gives every group its head and import flag, and
// teaches the pen table which process each pen 1 to 10 was given, so the next import proposes a
// head that carries that process again. Cancel writes nothing (the import then drops everything).
#include <QStringList>
#include <vector>

#include "dialogs/settings/SettingsDialog.h"
#include "io/import/ImportGroupChooser.h"

class ImpDataColorListCtrl;
struct MachineParameters;

class CDialogImportSetting : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 408;
    static constexpr int kList = 1680;
    // The option check boxes, in the order of m_iOptions.
    static constexpr int kOptionChecks[5] = {2049, 2050, 2051, 2052, 2053};
    static constexpr int kOptionTexts[5] = {1078, 1351, 1352, 1362, 1485};
    static constexpr int kCaptionText = 413;
    static constexpr int kOkText = 362;
    static constexpr int kCancelText = 365;
    static constexpr int kPenColumnText = 1350;
    static constexpr int kHeadColumnText = 231;
    static constexpr int kProcessColumnText = 147;
    // Head index 3 is the mark head; index 4, "N/A", is no head.
    static constexpr int kMarkHead = 3;
    static constexpr int kNoHead = 4;

    // para are the machine parameters of the importing document's card (a default set without).
    explicit CDialogImportSetting(QWidget* parent = nullptr, MachineParameters* para = nullptr);

    // The groups the rows show, row i for group i; not owned. Set before the dialog is shown.
    void SetGroupList(std::vector<ImportGroup>* groups) { m_pGroups = groups; }

    BOOL OnInitDialog() override;
    void OnOK() override;

    void FillColorList();
    void SetTexts();
    void TakeColorList();
    // Column 1 of a row changed: column 2 follows with the process of the chosen head.
    void OnEndLabelEditList(int row, int column, const QString& text);
    void OnBnClickedOk() { OnOK(); }

    // Head 1's tool is t, or, on a machine where more than head 1 counts, head 2's or head 3's.
    bool IsToolTypeInUse(int toolType) const;
    // The process name of a tool type ("N/A" for -1 and for unknown types).
    static QString ProcessName(int toolType);
    // The index of a head label among "1#", "2#", "3#", "Mark"; -1 for any other text.
    static int HeadIndex(const QString& label);

    ImpDataColorListCtrl* List() const { return m_pList; }
    const QStringList& HeadLabels() const { return m_headLabels; }

    // m_bDonotChangeOriginalPos, m_bAutoGroup, m_bImportPart, m_bImportMirrorPart, m_bNeglectIntersect.
    int m_iOptions[5] = {};

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    MachineParameters& Para() const { return *m_pPara; }
    // The proposed head label of a pen number.
    QString ProposedHead(int pen) const;

    ImpDataColorListCtrl* m_pList = nullptr;
    std::vector<ImportGroup>* m_pGroups = nullptr;
    MachineParameters* m_pPara = nullptr;
    QStringList m_headLabels;
};

namespace ruviri {
// Routes the plotter import's group choice to CDialogImportSetting.
void InstallImportSettingDialog();
}  // namespace ruviri
