#pragma once
// The frame that every settings dialog shares: controls found by their numeric identifiers (the
// object names), language texts, the data exchange between controls and members, unit labels,
// the background colour, the key filter, and the OK and Cancel paths.
#include <QDialog>
#include <QString>
#include <map>
#include <set>

#include "machine/parameters/FieldRange.h"
#include "platform/mfc/Mfc.h"

class CNewMotionCard;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// One pass of the data exchange: controls to members (save) or members to controls. A save stops
// at the first control that does not hold a value; Failed() tells the caller.
class CDataExchange {
public:
    explicit CDataExchange(bool save) : m_bSaveAndValidate(save) {}
    bool m_bSaveAndValidate;
    bool Failed() const { return m_bFailed; }
    void Fail() { m_bFailed = true; }

private:
    bool m_bFailed = false;
};

class CSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // RGB(239,247,253), the colour value 16644079.
    static constexpr COLORREF kBackgroundColor = 0xFDF7EF;
    // "Please enter a number." and "Please enter a number between %d and %d.", followed by the
    // label of the field.
    static constexpr int kTextNotANumber = 1890;
    static constexpr int kTextOutOfRange = 1891;
    // "%s: the value must be within %s.", the field and its range.
    static constexpr int kTextFieldOutOfRange = 2912;
    // "A job is running: ...", the OK of a dialog that writes the machine parameters during a job.
    static constexpr int kTextJobRunning = 2940;
    // The application icon resource.
    static constexpr unsigned kApplicationIcon = 128;

    CSettingsDialog(int templateId, QWidget* parent);

    // Runs OnInitDialog and the modal loop; IDOK or IDCANCEL.
    int DoModal();
    int GetTemplateId() const { return m_iTemplateId; }

    // The control with the identifier (first of several with the same one), or null.
    QWidget* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const CString& text);
    CString GetDlgItemText(int id) const;
    void SetWindowText(const CString& text);
    void EnableItem(int id, bool enable);
    void ShowItem(int id, bool show);

    // Controls to members (save) or members to controls. FALSE when a control did not hold a value:
    // the message was shown and that control has the focus.
    BOOL UpdateData(BOOL save = TRUE);

    // Rewrites the length unit labels by the unit setting: in inch mode "mm" and "mminch" become
    // "inch", otherwise "inch" and "mminch" become "mm"; every other text stays.
    void UpdateUnitLabels();
    // Paints the dialog and its static texts, group boxes and (unless excluded) buttons in the
    // colour; edits, spin boxes, combo boxes, lists and trees keep the system colours.
    void SetBackgroundColor(COLORREF colour, bool repaint = true);
    void SetExcludeButtonsFromBackground(bool exclude) { m_bExcludeButtons = exclude; }
    // True for the controls that keep the system colours when the dialog is painted.
    static bool KeepsSystemColors(const QWidget* control, bool excludeButtons);
    COLORREF GetBackgroundColor() const { return m_crBackground; }

    // Consumes key presses of the arrow keys (and of the keys added) in every control.
    void SetArrowKeyFilter(bool on);
    void AddFilteredKey(int qtKey) { m_filteredKeys.insert(qtKey); }

    // The data exchange of one control; the field label names the control in the message.
    void DDX_Text(CDataExchange& dx, int id, double& value);
    void DDX_Text(CDataExchange& dx, int id, int& value);
    void DDX_Text(CDataExchange& dx, int id, CString& value);
    void DDX_Check(CDataExchange& dx, int id, int& value);
    // A track bar's position; on save a position outside the range is reported with the range.
    void DDX_Slider(CDataExchange& dx, int id, int& value);
    // The label whose text names the edit in the number message.
    void SetFieldLabel(int editId, int labelId) { m_fieldLabels[editId] = labelId; }
    // The range that the edit's number must lie in on save, named by name where the edit has no
    // label. A length's range is in millimetres: the typed value is taken in the display unit.
    enum class FieldUnit { Plain, Length };
    void SetFieldRange(int editId, const ruviri::FieldRange& range, const char* name,
                       FieldUnit unit = FieldUnit::Plain);
    // The same with the range and the name of a member of the machine parameter set.
    void SetFieldRange(int editId, const char* member, FieldUnit unit = FieldUnit::Plain);

    // Texts shown for a double and for an int in an edit.
    static QString FormatDouble(double value);
    // A whole text that is a finite number; false for "", "abc", "nan", "1e999".
    static bool ParseDouble(const QString& text, double& value);
    static bool ParseInt(const QString& text, int& value);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // QDialog's Escape, close box and reject all go through OnCancel.
    void reject() override;

protected:
    virtual void DoDataExchange(CDataExchange& dx);
    // Enter outside a push button: the base OK; Escape: OnCancel.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Sets the application icon as the dialog's icon.
    void SetApplicationIcon();
    // The control's text from the language table.
    void SetLangText(int id, int textNumber);

    // Control builders: a child of the dialog named by its identifier (-1 for unit labels).
    QLabel* AddLabel(int id, const QString& text);
    QLineEdit* AddEdit(int id);
    QCheckBox* AddCheck(int id, const QString& text);
    QComboBox* AddCombo(int id);
    QPushButton* AddButton(int id, const QString& text);
    QGroupBox* AddGroup(int id, const QString& text);
    // A radio button; in a group the group decides which one is checked, without one the
    // buttons of the same parent exclude each other.
    QRadioButton* AddRadio(int id, const QString& text = QString(), QButtonGroup* group = nullptr);
    // Buttons 1 (OK) and 2 (Cancel), wired to OnOK and OnCancel.
    QPushButton* AddOkButton(const QString& text);
    QPushButton* AddCancelButton(const QString& text);

    // Shows the number message for the control and gives it the focus.
    void ReportBadValue(int id, const QString& message);
    // Whether the typed number lies inside the edit's range; when not, the message names the field
    // and the range and the edit gets the focus.
    bool InsideFieldRange(int id, double typed);

    // True while no job runs on the dialog's card (none: no job). The cutting thread reads the
    // machine parameters while a job runs, so a dialog that writes them calls this first on OK:
    // during a job it tells the operator to stop the job or let it end, and the dialog stays open
    // with what was typed.
    bool NoJobRunning(const CNewMotionCard* card);
    // Whether the card's cutting thread runs now; a window that writes the record as the operator
    // types holds those writes back meanwhile (its OK, refused until the job has ended, stores them).
    static bool JobRunning(const CNewMotionCard* card);

private:
    void InstallKeyFilter();
    // An edit's number: shown as the text given, taken through parse; a text that is not a number
    // is reported and fails the pass.
    template <class Number>
    void ExchangeNumber(CDataExchange& dx, int id, Number& value, const QString& shown,
                        bool (*parse)(const QString&, Number&));

    int m_iTemplateId;
    COLORREF m_crBackground = kBackgroundColor;
    bool m_bPainted = false;
    bool m_bExcludeButtons = false;
    std::set<int> m_filteredKeys;
    std::map<int, int> m_fieldLabels;
    struct RangedField {
        ruviri::FieldRange range;
        const char* name;
        FieldUnit unit;
    };
    std::map<int, RangedField> m_fieldRanges;
    // The text each number edit was last given by the exchange.
    std::map<int, QString> m_shownTexts;
};

// The object name of a control identifier.
QString ControlName(int id);

// Whether a window that works on the card has none to open on. Such a window then opens nothing,
// and a log line names it ("<window> not opened: no card").
bool NoCardToOpenOn(const CNewMotionCard* card, const char* window);
