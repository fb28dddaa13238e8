#pragma once
// The template management window: the operator makes shape-model templates from the current
// picture, edits and deletes them, and ticks the templates that matching uses. The picture control
// shows the picture, the drawn outline and the template's cut contours; the list shows the stored
// templates with check boxes. The store procedures behind the buttons are those of TemplateStore.h.
//
// States: Idle, Making (m_bCreating) and Editing (m_bEditing); OK and closing work only from Idle.
#include <QDialog>
#include <QString>
#include <functional>

#include "platform/mfc/Mfc.h"

class CImageTrace;
class CStaticGL;
class QGroupBox;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
struct PictureRecognitionParameters;

class CDlgTemplateManage : public QDialog {
    Q_OBJECT
public:
    // Control numbers of the window, also the object names of its controls.
    enum Control {
        IDC_PICTURE = 1919,
        IDC_TEMPLATE_LIST = 1922,
        IDC_TEMPLATE_GROUP = 1859,
        IDC_NEW_TEMPLATE = 1923,
        IDC_SAVE_TEMPLATE = 1711,
        IDC_EDIT_TEMPLATE = 1490,
        IDC_DELETE_TEMPLATE = 1489,
        IDC_IMPORT_CONTOURS = 1382,
        IDC_CLEAR_CONTOURS = 1595,
        IDC_OK = 1,
    };

    // The record stays the opener's; list mode 1 works on its small template list, any other value
    // on the main list.
    CDlgTemplateManage(PictureRecognitionParameters* para, int listMode, QWidget* parent);
    ~CDlgTemplateManage() override;

    // Before Create.
    void SetImageTrace(CImageTrace* tracer) { m_pImageTrace = tracer; }
    // Sets up the window (the dialog's initialisation); the opener shows it afterwards.
    bool Create();
    void ReloadParameters(PictureRecognitionParameters* para);
    void LoadChosenNames();
    void StoreChosenNames();
    void FillTemplateList();
    void SetLanguageTexts();

    void OnBnClickedNewTemplate();
    void OnBnClickedSaveTemplate();
    void OnBnClickedEditTemplate();
    void OnBnClickedDeleteTemplate();
    void OnBnClickedClearContours();
    void OnBnClickedImportContours();
    void OnNMClickTemplateList();
    void OnTimer();
    void OnOK();
    // Whether the window may close now (shows why not).
    bool OnClose();

    CImageTrace* m_pImageTrace = nullptr;
    CStaticGL* m_staticPicture = nullptr;
    PictureRecognitionParameters* m_pRecogPara = nullptr;
    int m_iListMode = 0;
    CStringArray m_arrChosenNames;
    int m_nChosenCount = 0;
    QTreeWidget* m_listTemplates = nullptr;
    bool m_bCreating = false;
    bool m_bEditing = false;
    CString m_strEditName;

    QGroupBox* m_pGroup = nullptr;
    QPushButton* m_pNew = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pEdit = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pImport = nullptr;
    QPushButton* m_pClear = nullptr;
    QPushButton* m_pOk = nullptr;
    QTimer* m_pTimer = nullptr;

    // The file chooser of the import; tests replace it. Empty result: cancelled.
    std::function<QString(QWidget*)> m_pfnChooseImportFile;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void CollectTickedNames();
    void TickChosenNames();
    // The row of the first selected item, -1 without one.
    int SelectedRow() const;
    void SetCaption(QPushButton* button, int line, const char* fallback);
    // The second half of the edit load, once the picture control has cleared its shapes.
    void FinishEditLoad(const CString& name, const CStringArray& files, class CProgressDlg* progress);
};

// Routes the template manager buttons to this window: of the image-processing dialogs (one window
// at a time, an earlier one closed first, list mode 0, the opener's picture shapes copied in) and of
// the top-camera dialogs (created for the opener, which shows and destroys it; list mode 1 for the
// camera recognition setting dialog, else 0).
void InstallTemplateManageDialog();
