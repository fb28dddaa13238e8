#pragma once
// The file page of the left pane: the job files of "Machined Files" beside the program as a tree
// of four age groups, newest first, kept current by a folder watcher, with open, import and delete;
// and the opening of a job by a code typed or read from a barcode (a seal part, a file of the
// general files folder, or a file name searched in a chosen folder and in "Machined Files").
#include <QFileSystemWatcher>
#include <functional>
#include <memory>

#include "base/CommandNumbers.h"
#include "controls/ImageList.h"
#include "ui/LeftPanel.h"
#include "ui/MachinedFiles.h"

class CNewMotionCard;
class CRuviRIDoc;
class CTreeCtrlEx;
class QMenu;
class QTreeWidgetItem;

class CDlgLeft2 : public CLeftPanel {
    Q_OBJECT
public:
    static constexpr int kTemplate = 344;
    static constexpr QSize kTemplateSize{305, 537};
    static constexpr int kCommandOpen = ID_FILE_LIST_OPEN;
    static constexpr int kCommandImport = ID_FILE_LIST_IMPORT;
    static constexpr int kCommandDelete = ID_FILE_LIST_DELETE;
    // The commands that reach the layer panel's image tracer.
    static constexpr int kCommandTraceInView = 1907;
    static constexpr int kCommandExtractSettings = 1910;

    CDlgLeft2(QWidget* parent, CNewMotionCard& card);

    void SetDocument(CRuviRIDoc* document) { m_pDocument = document; }
    CNewMotionCard& Card() const { return *m_pCard; }

    void SetTexts();
    void RefreshTree();
    void OpenByCode();
    // The code field (1709).
    void SetCode(const CString& code);
    CString GetCode() const;
    void OnScan();
    void OnChooseSearchFolder();
    void OnBarcodeSettings();
    // The context menu's commands on the tree's selection; the Delete key deletes with its own list.
    void OnOpenItem();
    void OnImportItem();
    void OnDeleteItems(bool byKey);

    // Program folder + "/Machined Files".
    const std::string& RootFolder() const { return m_szRootFolder; }
    CTreeCtrlEx* Tree() const { return m_pTree; }
    QMenu* ContextMenu() const { return m_pMenu; }
    const QFileSystemWatcher& Watcher() const { return m_watcher; }

signals:
    // Commands 1907 and 1910 of the (never shown) tracer buttons, for the layer panel.
    void TraceCommand(int command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTree(const std::string& folder);
    // The selected item's text and full path when it is a file item with one of the extensions.
    bool SelectedFile(const std::vector<const char*>& extensions, CString& name, CString& path) const;
    void ShowContextMenu(const QPoint& globalPoint);
    void StartWatcher();

    CNewMotionCard* m_pCard;
    CRuviRIDoc* m_pDocument = nullptr;
    std::string m_szRootFolder;
    CString m_strCode;
    CString m_strSearchFolder;
    CTreeCtrlEx* m_pTree = nullptr;
    CImageList m_imageList;
    QMenu* m_pMenu = nullptr;
    QFileSystemWatcher m_watcher;
};

// The windows of other parts that the file tree panel uses; their subsystems install them. With
// a member unset the panel tells the operator that the window is not available.
struct FileTreeWindows {
    // The camera window: whether it scans, switching its scan on with the live preview shown and
    // in front, and hiding and closing it once a code was used.
    std::function<bool()> isScanning;
    std::function<void()> startScan;
    std::function<void()> closeCamera;
    std::function<void(QWidget* parent)> runBarcodeSettings;
    // Builds the seal part of a "Morvane" code (its angle step 360 / n, the material thickness t)
    // and adds it to the emptied job at (x, y) mm, the thickness on the panel's card.
    std::function<void(CRuviRIDoc& doc, CNewMotionCard& card, const JobCode& code, double x, double y)>
        placeSealPart;
};
FileTreeWindows SetFileTreeWindows(FileTreeWindows windows);
const FileTreeWindows& GetFileTreeWindows();
