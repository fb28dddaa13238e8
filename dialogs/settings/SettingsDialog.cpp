#include "dialogs/settings/SettingsDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "controls/Resources.h"
#include "controls/UnitLabels.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "machine/parameters/MachineParameterFields.h"
#include "platform/mfc/MessageBox.h"

namespace {

QString ToQ(const CString& text) {
    return QString::fromUtf8(text.GetString());
}

CString FromQ(const QString& text) {
    return CString(text.toUtf8().constData());
}

}  // namespace

QString ControlName(int id) {
    return QString::number(id);
}

CSettingsDialog::CSettingsDialog(int templateId, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_iTemplateId(templateId) {
    setObjectName(ControlName(templateId));
    setModal(true);
}

int CSettingsDialog::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL CSettingsDialog::OnInitDialog() {
    return TRUE;
}

QWidget* CSettingsDialog::GetDlgItem(int id) const {
    return findChild<QWidget*>(ControlName(id));
}

void CSettingsDialog::SetDlgItemText(int id, const CString& text) {
    QWidget* item = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(item)) {
        label->setText(ToQ(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        button->setText(ToQ(text));
    } else if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        edit->setText(ToQ(text));
    } else if (auto* group = qobject_cast<QGroupBox*>(item)) {
        group->setTitle(ToQ(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(item); combo != nullptr && combo->isEditable()) {
        combo->setEditText(ToQ(text));
    }
}

CString CSettingsDialog::GetDlgItemText(int id) const {
    QWidget* item = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(item)) {
        return FromQ(label->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(item)) {
        return FromQ(button->text());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(item)) {
        return FromQ(edit->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(item)) {
        return FromQ(group->title());
    }
    if (auto* combo = qobject_cast<QComboBox*>(item)) {
        return FromQ(combo->currentText());
    }
    return CString();
}

void CSettingsDialog::SetWindowText(const CString& text) {
    setWindowTitle(ToQ(text));
}

void CSettingsDialog::EnableItem(int id, bool enable) {
    if (QWidget* item = GetDlgItem(id)) {
        item->setEnabled(enable);
    }
}

void CSettingsDialog::ShowItem(int id, bool show) {
    if (QWidget* item = GetDlgItem(id)) {
        // Hidden stays hidden when the dialog is shown; the frame is not shown yet at opening.
        item->setVisible(show);
        if (!show) {
            item->setAttribute(Qt::WA_WState_ExplicitShowHide, true);
        }
    }
}

void CSettingsDialog::SetLangText(int id, int textNumber) {
    SetDlgItemText(id, GetLangText(textNumber));
}

void CSettingsDialog::SetApplicationIcon() {
    setWindowIcon(LoadIconResource(kApplicationIcon));
}

BOOL CSettingsDialog::UpdateData(BOOL save) {
    CDataExchange dx(save != FALSE);
    DoDataExchange(dx);
    return dx.Failed() ? FALSE : TRUE;
}

void CSettingsDialog::DoDataExchange(CDataExchange&) {}

QString CSettingsDialog::FormatDouble(double value) {
    // Fifteen significant digits, as the edits of the settings dialogs always showed them.
    return QString::number(value, 'g', 15);
}

bool CSettingsDialog::ParseDouble(const QString& text, double& value) {
    const std::string s = text.trimmed().toStdString();
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    const double parsed = std::strtod(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool CSettingsDialog::ParseInt(const QString& text, int& value) {
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok);
    if (!ok) {
        return false;
    }
    value = parsed;
    return true;
}

bool CSettingsDialog::JobRunning(const CNewMotionCard* card) {
    return card != nullptr && card->HasCuttingThread(1);
}

bool CSettingsDialog::NoJobRunning(const CNewMotionCard* card) {
    if (!JobRunning(card))
        return true;
    AfxMessageBox(GetLangText(kTextJobRunning), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CSettingsDialog::ReportBadValue(int id, const QString& message) {
    QString text = message;
    const auto label = m_fieldLabels.find(id);
    if (label != m_fieldLabels.end()) {
        const CString name = GetDlgItemText(label->second);
        if (!name.IsEmpty()) {
            text += "\n" + ToQ(name);
        }
    }
    AfxMessageBox(text.toUtf8().constData(), MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* item = GetDlgItem(id)) {
        item->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(item)) {
            edit->selectAll();
        }
    }
}

namespace {

// One control's part of a pass: nothing once the pass has failed or when the dialog has no such
// control; otherwise the member is shown in the control, or taken from it when saving.
template <class Control, class Show, class Take>
void Exchange(const CSettingsDialog& dialog, CDataExchange& dx, int id, Show show, Take take) {
    if (dx.Failed()) {
        return;
    }
    auto* control = qobject_cast<Control*>(dialog.GetDlgItem(id));
    if (control == nullptr) {
        return;
    }
    if (dx.m_bSaveAndValidate) {
        take(*control);
    } else {
        show(*control);
    }
}

}  // namespace

template <class Number>
void CSettingsDialog::ExchangeNumber(CDataExchange& dx, int id, Number& value, const QString& shown,
                                     bool (*parse)(const QString&, Number&)) {
    Exchange<QLineEdit>(
        *this, dx, id,
        [&](QLineEdit& edit) {
            edit.setText(shown);
            m_shownTexts[id] = shown;
        },
        [&](QLineEdit& edit) {
            Number parsed{};
            if (!parse(edit.text(), parsed)) {
                dx.Fail();
                ReportBadValue(id, ToQ(GetLangText(kTextNotANumber)));
                return;
            }
            // Only a typed value is held to the range: a value shown as the set held it goes back
            // unchanged, and does not stop the other fields from being stored.
            const auto before = m_shownTexts.find(id);
            const bool typed = before == m_shownTexts.end() || before->second != edit.text();
            if (typed && !InsideFieldRange(id, static_cast<double>(parsed))) {
                dx.Fail();
                return;
            }
            value = parsed;
        });
}

void CSettingsDialog::SetFieldRange(int editId, const ruviri::FieldRange& range, const char* name,
                                    FieldUnit unit) {
    m_fieldRanges[editId] = {range, name, unit};
}

void CSettingsDialog::SetFieldRange(int editId, const char* member, FieldUnit unit) {
    SetFieldRange(editId, MachineParameterRange(member), member, unit);
}

bool CSettingsDialog::InsideFieldRange(int id, double typed) {
    const auto found = m_fieldRanges.find(id);
    if (found == m_fieldRanges.end())
        return true;
    const RangedField& field = found->second;
    const double value = field.unit == FieldUnit::Length ? UnitToMm(typed) : typed;
    if (field.range.Contains(value))
        return true;
    CString name = field.name;
    const auto label = m_fieldLabels.find(id);
    if (label != m_fieldLabels.end() && !GetDlgItemText(label->second).IsEmpty())
        name = GetDlgItemText(label->second);
    std::string range = field.range.Text();
    if (field.unit == FieldUnit::Length)
        range += " mm";
    const CString text = ruviri::FormatLangText(kTextFieldOutOfRange, name, range);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* item = GetDlgItem(id)) {
        item->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(item))
            edit->selectAll();
    }
    return false;
}

void CSettingsDialog::DDX_Text(CDataExchange& dx, int id, double& value) {
    ExchangeNumber(dx, id, value, FormatDouble(value), &ParseDouble);
}

void CSettingsDialog::DDX_Text(CDataExchange& dx, int id, int& value) {
    ExchangeNumber(dx, id, value, QString::number(value), &ParseInt);
}

void CSettingsDialog::DDX_Text(CDataExchange& dx, int id, CString& value) {
    Exchange<QLineEdit>(
        *this, dx, id, [&](QLineEdit& edit) { edit.setText(ToQ(value)); },
        [&](QLineEdit& edit) { value = FromQ(edit.text()); });
}

void CSettingsDialog::DDX_Check(CDataExchange& dx, int id, int& value) {
    Exchange<QAbstractButton>(
        *this, dx, id, [&](QAbstractButton& button) { button.setChecked(value != 0); },
        [&](QAbstractButton& button) { value = button.isChecked() ? 1 : 0; });
}

void CSettingsDialog::DDX_Slider(CDataExchange& dx, int id, int& value) {
    Exchange<QSlider>(
        *this, dx, id, [&](QSlider& slider) { slider.setValue(value); },
        [&](QSlider& slider) {
            const int position = slider.value();
            if (position < slider.minimum() || position > slider.maximum()) {
                dx.Fail();
                ReportBadValue(id,
                               ToQ(GetLangText(kTextOutOfRange)).arg(slider.minimum()).arg(slider.maximum()));
                return;
            }
            value = position;
        });
}

void CSettingsDialog::UpdateUnitLabels() {
    const bool inch = g_iDisplayUnit == 1;
    auto rewrite = [inch](const QString& text, QString& out) {
        out = UnitLabelText(text, inch);
        return out != text;
    };
    // Every child window in creation order, as the frame walked them.
    for (QWidget* child : findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            if (rewrite(label->text(), text)) {
                label->setText(text);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            if (rewrite(button->text(), text)) {
                button->setText(text);
            }
        } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
            if (rewrite(group->title(), text)) {
                group->setTitle(text);
            }
        }
    }
}

bool CSettingsDialog::KeepsSystemColors(const QWidget* control, bool excludeButtons) {
    if (qobject_cast<const QLineEdit*>(control) != nullptr ||
        qobject_cast<const QAbstractSpinBox*>(control) ||
        qobject_cast<const QComboBox*>(control) != nullptr ||
        qobject_cast<const QAbstractItemView*>(control) != nullptr) {
        return true;
    }
    // The popup list of a combo box and the viewport of a list or tree belong to their control.
    for (const QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (qobject_cast<const QComboBox*>(up) != nullptr ||
            qobject_cast<const QAbstractItemView*>(up) != nullptr) {
            return true;
        }
    }
    return excludeButtons && qobject_cast<const QAbstractButton*>(control) != nullptr;
}

void CSettingsDialog::SetBackgroundColor(COLORREF colour, bool repaint) {
    m_crBackground = colour;
    m_bPainted = true;
    const QColor background(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    QPalette own = palette();
    own.setColor(QPalette::Window, background);
    setPalette(own);
    setAutoFillBackground(true);
    for (QWidget* child : findChildren<QWidget*>()) {
        if (KeepsSystemColors(child, m_bExcludeButtons)) {
            // Every role set explicitly: an unset role would be taken from the painted dialog.
            QPalette system = QApplication::palette(child);
            for (int group = 0; group < QPalette::NColorGroups; ++group) {
                for (int role = 0; role < QPalette::NColorRoles; ++role) {
                    const auto g = static_cast<QPalette::ColorGroup>(group);
                    const auto r = static_cast<QPalette::ColorRole>(role);
                    system.setColor(g, r, system.color(g, r));
                }
            }
            child->setPalette(system);
            continue;
        }
        if (child->isWindow()) {
            continue;
        }
        QPalette painted = child->palette();
        painted.setColor(QPalette::Window, background);
        if (qobject_cast<QAbstractButton*>(child) != nullptr) {
            painted.setColor(QPalette::Button, background);
        }
        child->setPalette(painted);
    }
    if (repaint) {
        update();
    }
}

void CSettingsDialog::SetArrowKeyFilter(bool on) {
    for (int key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down}) {
        if (on) {
            m_filteredKeys.insert(key);
        } else {
            m_filteredKeys.erase(key);
        }
    }
}

void CSettingsDialog::InstallKeyFilter() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

void CSettingsDialog::showEvent(QShowEvent* event) {
    InstallKeyFilter();
    QDialog::showEvent(event);
}

bool CSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (m_filteredKeys.count(key) != 0 ||
            (key == Qt::Key_Enter && m_filteredKeys.count(Qt::Key_Return) != 0)) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSettingsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button != nullptr && button->isEnabled()) {
            button->click();
        } else if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)); ok != nullptr) {
            if (ok->isEnabled()) {
                ok->click();
            }
        } else {
            OnOK();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSettingsDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    accept();
}

void CSettingsDialog::OnCancel() {
    QDialog::reject();
}

void CSettingsDialog::reject() {
    OnCancel();
}

QLabel* CSettingsDialog::AddLabel(int id, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(ControlName(id));
    return label;
}

QLineEdit* CSettingsDialog::AddEdit(int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(ControlName(id));
    edit->setMinimumWidth(80);
    return edit;
}

QCheckBox* CSettingsDialog::AddCheck(int id, const QString& text) {
    auto* check = new QCheckBox(text, this);
    check->setObjectName(ControlName(id));
    return check;
}

QRadioButton* CSettingsDialog::AddRadio(int id, const QString& text, QButtonGroup* group) {
    auto* button = new QRadioButton(text, this);
    button->setObjectName(ControlName(id));
    if (group != nullptr)
        group->addButton(button);
    return button;
}

QComboBox* CSettingsDialog::AddCombo(int id) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(ControlName(id));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QPushButton* CSettingsDialog::AddButton(int id, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(ControlName(id));
    button->setAutoDefault(false);
    return button;
}

QGroupBox* CSettingsDialog::AddGroup(int id, const QString& text) {
    auto* group = new QGroupBox(text, this);
    group->setObjectName(ControlName(id));
    return group;
}

QPushButton* CSettingsDialog::AddOkButton(const QString& text) {
    QPushButton* button = AddButton(IDOK, text);
    connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    return button;
}

QPushButton* CSettingsDialog::AddCancelButton(const QString& text) {
    QPushButton* button = AddButton(IDCANCEL, text);
    connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
    return button;
}

bool NoCardToOpenOn(const CNewMotionCard* card, const char* window) {
    if (card != nullptr)
        return false;
    WriteLog((std::string(window) + " not opened: no card").c_str());
    return true;
}
