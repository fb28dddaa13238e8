#pragma once
// The nested results page of the left pane: the result files that the nesting export writes into
// "Files/NestedResults", newest first with the two sheet numbers of their names, kept current by
// a folder watcher. From it the operator opens one result as the job, deletes results, copies the
// selected or all DXF results to another folder, and builds curves from imported part data.
#include <QFileSystemWatcher>
#include <functional>
#include <vector>

#include "base/CommandNumbers.h"
#include "ui/LeftPanel.h"
#include "ui/NestResultFiles.h"

class CGridListCtrlEx;
class CNewMotionCard;
class CRuviRIDoc;
class QMenu;

class DlgLeft5 : public CLeftPanel {
    Q_OBJECT
public:
    static constexpr int kTemplate = 30129;
    static constexpr QSize kTemplateSize{314, 363};
    static constexpr int kCommandOpen = ID_FILE_LIST_OPEN;
    static constexpr int kCommandCopyTo = ID_FILE_LIST_COPY_TO;
    static constexpr int kCommandDelete = ID_FILE_LIST_DELETE;

    DlgLeft5(QWidget* parent, CNewMotionCard& card);

    void SetDocument(CRuviRIDoc* document) { m_pDocument = document; }
    void SetTexts();

    void LoadResultList(const std::string& folder);
    void OnBnClickedOutput();
    void OnMenuOpen() { OnBnClickedOutput(); }
    void OnMenuDelete();
    // The Delete key: as the menu's delete, then the row above the lowest deleted one is selected.
    void DeleteSelectedByKey();
    void OnBnClickedDeleteAll();
    void OnMenuCopyTo();
    void OnBnClickedSaveAs();
    void OnBnClickedAll();

    // Program folder + "/Files/NestedResults".
    const std::string& ResultsFolder() const { return m_strResultsFolder; }
    CGridListCtrlEx* List() const { return m_pList; }
    QMenu* ContextMenu() const { return m_pMenu; }

    // The imported part data behind "all", entry i for row i; the panel never fills it. A row
    // without an entry, or whose entry has no line and arc list, gives no curves.
    void SetImportedParts(ZavaDivedevuz::ImpDataListPtr parts) { m_pImportedParts = std::move(parts); }

    // Low enough for a short pane: the list gives up height, the buttons stay below it.
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CRuviRIDoc* Document() const;
    void SetupColumns();
    void StartWatcher();
    // Deletes the selected rows from the bottom with their files; the lowest row deleted, -1 none.
    int DeleteSelectedRows();
    // The full path of a listed name; false (with a log line) for a name that leads out of the
    // results folder.
    bool ResultPath(const CString& name, std::string& path) const;

    CNewMotionCard* m_pCard;
    CRuviRIDoc* m_pDocument = nullptr;
    std::string m_strResultsFolder;
    CGridListCtrlEx* m_pList = nullptr;
    QMenu* m_pMenu = nullptr;
    QFileSystemWatcher m_watcher;
    ZavaDivedevuz::ImpDataListPtr m_pImportedParts;
};
