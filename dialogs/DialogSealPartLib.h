#pragma once
// The seal part library dialog: the part-number, class and user libraries as one tree, a name
// filter, a preview of the round part of the seal part record with a one-line summary, and the
// operator's user library commands (add a customer group, rename, delete). A double-click on an
// entry copies it into the record. The seal part dialog also uses it without a window to list the
// user groups and to store the current part.
//
// The dialog always holds each library whole: the filter changes only what the tree shows, and a
// tree item knows the entry it stands for, so a command made while entries are hidden acts on the
// whole user library and the rewritten file loses nothing.
#include <QPointer>

#include "base/CommandNumbers.h"
#include "dialogs/SealPartLibrary.h"
#include "dialogs/settings/SettingsDialog.h"
#include "geometry/records/SealPartPara.h"

class CTreeCtrlEx;
class QLabel;
class QMenu;
class QTimer;
class QTreeWidgetItem;

class CDialogSealPartLib : public CSettingsDialog {
    Q_OBJECT

public:
    static constexpr int kTemplate = 463;
    static constexpr int kMenuResource = 474;
    static constexpr int kTreeControl = 1776;
    static constexpr int kFilterEdit = 1383;
    static constexpr int kPreviewControl = 1777;
    static constexpr int kSummaryControl = 1778;
    static constexpr int kPreviewGroup = 1859;
    // Commands of the context menu, by position 0, 1, 2.
    static constexpr int kCmdAddGroup = ID_SEAL_ADD_GROUP;
    static constexpr int kCmdRename = ID_SEAL_RENAME;
    static constexpr int kCmdDelete = ID_SEAL_DELETE;
    static constexpr int kPreviewPeriodMs = 100;

    // Language texts.
    static constexpr int kCaptionText = 524;
    static constexpr int kPreviewGroupText = 392;
    static constexpr int kOkText = 362;
    static constexpr int kCancelText = 365;
    static constexpr int kStandardRootText = 517;
    static constexpr int kUserRootText = 518;
    static constexpr int kPartNumberItemText = 519;
    static constexpr int kClassItemText = 520;
    static constexpr int kGroupNamePromptText = 521;
    static constexpr int kUnnamedGroupText = 522;
    static constexpr int kNewNamePromptText = 523;
    static constexpr int kMenuAddGroupText = 525;
    static constexpr int kMenuRenameText = 526;
    static constexpr int kMenuDeleteText = 527;
    static constexpr int kDeleteGroupQuestionText = 545;

    // The item data role that holds an entry item's position in its group.
    static constexpr int kEntryIndexRole = Qt::UserRole + 1;

    CDialogSealPartLib(CSealPartPara* pSealPartPara, QWidget* parent = nullptr);
    ~CDialogSealPartLib() override;

    BOOL OnInitDialog() override;

    // Read the file into its library (whole) and show its groups and the entries that pass the
    // filter under the parent item.
    void ReadPnLib(const CString& folder, QTreeWidgetItem* parent, const CString& filter);
    void ReadClassLib(const CString& folder, QTreeWidgetItem* parent, const CString& filter);
    void ReadUserLib(const CString& folder, QTreeWidgetItem* parent, const CString& filter);
    // Writes the user library; false (told and logged) when the file could not be written. The
    // library in memory keeps the change either way.
    bool SaveUserLib();
    // Reads the user library without a tree; the group names in file order and their count.
    int LoadUserLibNames(CStringArray& names);
    // Stores the round part of the record in the user library, as group g's first entry or as the
    // first entry of a new group, and writes the file.
    void AddPartToUserLib(const CString& partName, int groupIndex, const CString& groupName, BOOL newGroup);

    // The handlers, public for the window-less callers and for tests.
    void OnDblclkTree();
    void OnRclickTree(const QPoint& point);
    void OnAddGroup();
    void OnRename();
    void OnDelete();
    void OnChangeFilter();
    void OnTimer();

    CTreeCtrlEx* Tree() const { return m_treeLib; }
    QMenu* PopupMenu() const { return m_menuPopup; }
    const CSealLib& PnLib() const { return m_pnLib; }
    const CSealLib& ClassLib() const { return m_classLib; }
    const CSealLib& UserLib() const { return m_userLib; }
    CString LibFolder() const { return m_szLibFolder; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The preview timer runs only while the window is shown.
    void hideEvent(QHideEvent* event) override;

private:
    enum class ItemKind { Other, UserRoot, UserGroup, UserEntry, StandardEntry };

    void BuildLayout();
    // Empties the tree and shows the libraries in memory; with expand, every item that has
    // children is opened. Nothing happens while the library folder is missing.
    void BuildTree(const CString& filter, bool expand);
    void ReadLibrary(SealLibKind kind, CSealLib& library, QTreeWidgetItem* parent, const CString& filter);
    void ShowLibrary(SealLibKind kind, const CSealLib& library, QTreeWidgetItem* parent,
                     const CString& filter);
    QTreeWidgetItem* AddItem(const QString& text, QTreeWidgetItem* parent, int image);
    ItemKind KindOf(QTreeWidgetItem* item) const;
    // The entry an item stands for, or null.
    CSealLibEntry* EntryOf(QTreeWidgetItem* item, SealLibKind* kind = nullptr,
                           CSealLibGroup** group = nullptr);
    QTreeWidgetItem* UserRoot() const;
    bool LibraryFolderExists() const;
    void DrawPreview();
    CString UserLibPath() const;

    CSealPartPara* m_pSealPartPara;
    CTreeCtrlEx* m_treeLib = nullptr;
    CString m_szLibFolder;
    CSealLib m_pnLib;
    CSealLib m_classLib;
    CSealLib m_userLib;
    QMenu* m_menuPopup = nullptr;
    CString m_strFilter;
    QLabel* m_pPreview = nullptr;
    QLabel* m_pSummary = nullptr;
    QTimer* m_pTimer = nullptr;
    bool m_bLibrariesRead = false;
};
