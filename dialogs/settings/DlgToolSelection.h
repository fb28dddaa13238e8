#pragma once
// The cutter selection dialog: the entries of one cutter list with their photos; the operator
// picks one (the result), renames it, changes its size, gives it a photo, adds and deletes
// entries. OK writes all cutter lists of the card object to the cutter file.
#include <functional>

#include "base/CommandNumbers.h"
#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/CutterInfo.h"

class CNewMotionCard;
class QListWidget;
class QMenu;

class CDlgToolSelection : public CSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 511;
    // The stock pictures of an entry without a photo: routers, every other type.
    static constexpr unsigned kRouterIcon = 363;
    static constexpr unsigned kToolIcon = 559;
    // The popup menu's commands.
    static constexpr int kCommandEdit = ID_TOOL_ENTRY_EDIT;
    static constexpr int kCommandDelete = ID_TOOL_ENTRY_DELETE;
    static constexpr int kCommandAdd = ID_TOOL_ENTRY_ADD;
    static constexpr int kTextLastEntry = 405;
    // The file dialog of Import.
    static constexpr const char* kPictureTitle = "Opening Image...(25*125)";
    static constexpr const char* kPictureFilter =
        "Supported Types (*.jpg;*.png;*.gif;*.bmp;...) (*.jpg *.png *.gif *.bmp);;"
        "Tiff(*.tiff;*.tif) (*.tiff *.tif);;All Files(*.*) (*)";

    // The list is one of the card object's cutter lists (not owned).
    CDlgToolSelection(CCutterInfoList* list, QWidget* parent, CNewMotionCard* card);

    void SetSelIndex(int index) { m_iSelIndex = index; }
    int GetSelIndex() const { return m_iSelIndex; }
    bool IsEditing() const { return m_bEditing; }
    int GetContextIndex() const { return m_iContextIndex; }
    const CString& GetPhotoPath() const { return m_strPhotoPath; }

    // Program folder + "/Files/ToolPhotos/<type>__<position>.png" for the list's first entry type.
    CString PhotoFilePath(int position) const;
    static CString PhotoFolder();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void FillToolList(int index);
    // A click (or right click) on the list: the item under the pointer, -1 beside all items.
    void OnItemClicked(int index);
    void OnItemRightClicked(int index);
    void OnToolEdit();
    void OnToolDelete();
    void OnToolAdd();
    void OnImportPicture();
    void OnSavePicture();

    QMenu* GetPopupMenu() const { return m_pMenu; }
    QListWidget* GetList() const { return m_pList; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetEditing(bool editing);
    int ListType() const;
    void ShowEntry(int index);
    // The length the size field edits: the radius of a router, else the height.
    double& EntrySize(CutterInfo& entry) const;

    CCutterInfoList* m_pArray;
    CNewMotionCard* m_pCard;
    CString m_strTypeText;
    CString m_strName;
    double m_dSize = 0.0;
    int m_iContextIndex = -1;
    bool m_bEditing = false;
    CString m_strPhotoPath;
    int m_iSelIndex = -1;
    QListWidget* m_pList = nullptr;
    QMenu* m_pMenu = nullptr;
};
