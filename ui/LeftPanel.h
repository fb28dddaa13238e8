#pragma once
// What the job panels of the left pane share: controls made in code at their template places (in
// dialog units) and named by their control numbers, a table of members bound to controls that
// moves values either way (the dialog data exchange), the length unit labels and the panel look.
#include <QRect>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "app/AppProfile.h"
#include "controls/LangQ.h"
#include "platform/mfc/Mfc.h"
#include "ui/PanelAppearance.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class CMainFrame;
class QSettings;

// The language text with its "%s" filled with the value (ruviri::FormatLangText: the text comes from
// the language file, so it is never used as a format).
CString LangTextWith(int number, const CString& value);

// The folder browser of the panels (folders only); an empty text when the operator cancelled.
// Tests install a chooser that answers as scripted.
using FolderChooser = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
FolderChooser SetFolderChooser(FolderChooser chooser);
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start = {});

class CLeftPanel : public QWidget {
    Q_OBJECT
public:
    // templateSize in dialog units; the panel takes the look at the end of its set-up.
    CLeftPanel(int templateId, QSize templateSize, PanelLook look, QWidget* parent);

    int GetTemplateId() const { return m_iTemplateId; }
    // The template's size in pixels.
    QSize TemplatePixelSize() const;

    // The main frame whose view and panels the panel reaches; null in a window of its own.
    void SetMainFrame(CMainFrame* frame) { m_pFrame = frame; }
    CMainFrame* MainFrame() const { return m_pFrame; }

    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* Item(int id) const {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    void SetDlgItemText(int id, const QString& text);
    QString GetDlgItemText(int id) const;
    void EnableItem(int id, bool enable);
    void ShowItem(int id, bool show);
    // The control's rectangle in the panel's coordinates, and a move that keeps its size.
    QRect ItemRect(int id) const;
    void MoveItem(int id, QPoint topLeft);

    // Controls to members (save) or members to controls; false when an edit did not hold a
    // number (the message was shown, that edit has the focus and the members after it keep
    // their values).
    bool UpdateData(bool save = true);

    // "mm" and "mminch" become "inch" in inch mode; "inch" and "mminch" become "mm" otherwise.
    void UpdateUnitLabels();

    // A dialog unit rectangle in pixels (the template font's base units, 6 x 13 pixels).
    static QRect DluToPixels(const QRect& dlu);
    static QString FormatNumber(double value);

protected:
    // Builders: a control at its template place, named by its number (-1: no number).
    QLabel* AddStatic(int id, const QString& text, const QRect& dlu);
    QLineEdit* AddEdit(int id, const QRect& dlu);
    QPushButton* AddButton(int id, const QString& text, const QRect& dlu);
    QCheckBox* AddCheck(int id, const QString& text, const QRect& dlu);
    // firstOfGroup starts a new group of radio buttons that exclude each other.
    QRadioButton* AddRadio(int id, const QString& text, const QRect& dlu, bool firstOfGroup = false);
    QGroupBox* AddGroup(int id, const QString& text, const QRect& dlu);
    QComboBox* AddCombo(int id, const QRect& dlu);
    // Places a control made elsewhere.
    template <class T>
    T* Place(T* control, int id, const QRect& dlu) {
        PlaceControl(control, id, dlu);
        return control;
    }
    void PlaceControl(QWidget* control, int id, const QRect& dlu);

    // The bindings of UpdateData: an edit's number, a check box, a radio group (the first
    // checked button's position) and a combo box selection (-1 none).
    void BindDouble(int id, double* member);
    void BindInt(int id, int* member);
    // A number another thread reads while the panel writes it.
    void BindInt(int id, std::atomic<int>* member);
    void BindCheck(int id, int* member);
    void BindRadioGroup(std::vector<int> ids, int* member);
    void BindComboSelection(int id, int* member);

    // Gives the panel its look (after its controls exist).
    void ApplyLook();

private:
    struct Binding {
        std::vector<int> ids;
        std::function<bool(bool save)> exchange;
    };
    int m_iTemplateId;
    QSize m_szTemplate;
    PanelLook m_look;
    CMainFrame* m_pFrame = nullptr;
    std::vector<Binding> m_bindings;
    QButtonGroup* m_pRadioGroup = nullptr;
};
