#pragma once
// The path list: the document's path groups in cutting order, one row each, with the group's
// index, its kind and a check box for its enabled flag. Rows are dragged to a new cutting order;
// the buttons edit, delete, clear, save, import and re-assign the groups. The window shows the
// document's groups and keeps no state of its own: it is rebuilt after every change. Every
// operation that reads or changes the groups holds g_csPathGroups for its whole run, so the main
// view, which draws the groups' paths under the same lock, never sees a half-changed list.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mfc/Mfc.h"

class CDlgInfillPathParameter;
class CDragDropListCtrl;
class CImageList;
class CNewMotionCard;
class CRuviRIDoc;
class QItemSelection;

// Runs the path parameter dialog (prepared, not yet opened) and answers IDOK or IDCANCEL. The
// program's runner opens it modally; tests answer it. Returns the runner it replaces.
using PathParameterRunner = std::function<int(CDlgInfillPathParameter&)>;
PathParameterRunner SetPathParameterRunner(PathParameterRunner runner);
int RunPathParameterDialog(CDlgInfillPathParameter& dialog);

class CDlgPathList : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30137;
    static constexpr int kListId = 1164;
    static constexpr int kDeleteId = 1490;
    static constexpr int kClearId = 1491;
    static constexpr int kEditId = 1492;
    static constexpr int kSaveId = 1493;
    static constexpr int kImportId = 1494;
    static constexpr int kConfigureId = 1495;
    // Told to the operator after an import.
    static constexpr int kTextNoGroupInFile = 9801;
    static constexpr int kTextCurvesNotFound = 9802;
    static constexpr int kTextPathsInUse = 9643;

    // Without a document the card's document is used at each operation; the card's cutting
    // thread refuses the changes while it runs.
    CDlgPathList(CRuviRIDoc* document, CNewMotionCard& card, QWidget* parent = nullptr);
    ~CDlgPathList() override;

    // Texts, position, the list's columns and images, then the rows.
    BOOL OnInitDialog();
    // All rows again from the document's groups.
    void Refresh();

    // The operations of the list, as the rows and buttons call them.
    void OnRowSelected(int row);
    void OnRowChecked(int row, bool checked);
    void OnListButtonUp();  // the reorder after a drag
    void OnEditPath();
    void OnDeletePath();
    void OnClearPaths();
    void OnConfigurePath();
    void OnSavePaths();
    void OnImportPaths();

    CDragDropListCtrl* List() const { return m_pList; }
    CRuviRIDoc* Document() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True (after a message) while the card's cutting thread runs: a part cut reads the groups'
    // results, which edit, delete, clear and configure free.
    bool RefusedWhileCutting();
    // The guard of every change to the groups: nothing without a document, nothing (after the
    // message) while a cut runs when refuseWhileCutting, the edit under g_csPathGroups, then the
    // rows and the views again unless the edit answers that it changed nothing. True when it did.
    bool EditPathGroups(bool refuseWhileCutting, const std::function<bool(CRuviRIDoc&)>& edit);
    void CreateControls();
    void SetTexts();
    // The group index a row shows, or -1 when it names no group.
    int GroupOfRow(int row) const;
    // The groups of the ticked (else the selected) rows, each once, in ascending order.
    std::vector<int> GroupsOfRows(bool ticked) const;
    void OnSelectionChanged(const QItemSelection& selected);

    CRuviRIDoc* m_pDocument;
    CNewMotionCard& m_card;
    CDragDropListCtrl* m_pList = nullptr;
    std::unique_ptr<CImageList> m_pImageList;
    bool m_bFilling = false;  // the rows are being rebuilt: their signals are not the operator's
};
