#include "ui/LeftPanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "controls/UnitLabels.h"
#include "dialogs/settings/SettingsDialog.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/mfc/MessageBox.h"

namespace {
FolderChooser& InstalledFolderChooser() {
    static FolderChooser chooser;
    return chooser;
}
}  // namespace

CString LangTextWith(int number, const CString& value) {
    return ruviri::FormatLangText(number, value);
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
    FolderChooser previous = std::move(InstalledFolderChooser());
    InstalledFolderChooser() = std::move(chooser);
    return previous;
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
    if (InstalledFolderChooser())
        return InstalledFolderChooser()(parent, title, start);
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

CLeftPanel::CLeftPanel(int templateId, QSize templateSize, PanelLook look, QWidget* parent)
    : QWidget(parent), m_iTemplateId(templateId), m_szTemplate(templateSize), m_look(look) {
    setObjectName(QString::number(templateId));
}

QSize CLeftPanel::TemplatePixelSize() const {
    return DluToPixels(QRect(QPoint(0, 0), m_szTemplate)).size();
}

QRect CLeftPanel::DluToPixels(const QRect& dlu) {
    // Dialog units of the template font: a quarter of its average character width (6 pixels) and
    // an eighth of its height (13 pixels).
    auto x = [](int units) { return units * 6 / 4; };
    auto y = [](int units) { return units * 13 / 8; };
    return QRect(x(dlu.x()), y(dlu.y()), x(dlu.width()), y(dlu.height()));
}

QString CLeftPanel::FormatNumber(double value) {
    return CSettingsDialog::FormatDouble(value);
}

QWidget* CLeftPanel::GetDlgItem(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

void CLeftPanel::SetDlgItemText(int id, const QString& text) {
    QWidget* control = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

QString CLeftPanel::GetDlgItemText(int id) const {
    QWidget* control = GetDlgItem(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    return {};
}

void CLeftPanel::EnableItem(int id, bool enable) {
    if (QWidget* control = GetDlgItem(id))
        control->setEnabled(enable);
}

void CLeftPanel::ShowItem(int id, bool show) {
    if (QWidget* control = GetDlgItem(id))
        control->setVisible(show);
}

QRect CLeftPanel::ItemRect(int id) const {
    QWidget* control = GetDlgItem(id);
    if (control == nullptr)
        return {};
    return QRect(control->mapTo(this, QPoint(0, 0)), control->size());
}

void CLeftPanel::MoveItem(int id, QPoint topLeft) {
    QWidget* control = GetDlgItem(id);
    if (control == nullptr)
        return;
    control->move(control->parentWidget() == this ? topLeft
                                                  : control->parentWidget()->mapFrom(this, topLeft));
}

void CLeftPanel::PlaceControl(QWidget* control, int id, const QRect& dlu) {
    control->setParent(this);
    if (id >= 0)
        control->setObjectName(QString::number(id));
    control->setGeometry(DluToPixels(dlu));
}

QLabel* CLeftPanel::AddStatic(int id, const QString& text, const QRect& dlu) {
    return Place(new QLabel(text), id, dlu);
}

QLineEdit* CLeftPanel::AddEdit(int id, const QRect& dlu) {
    return Place(new QLineEdit, id, dlu);
}

QPushButton* CLeftPanel::AddButton(int id, const QString& text, const QRect& dlu) {
    auto* button = Place(new QPushButton(text), id, dlu);
    button->setAutoDefault(false);
    return button;
}

QCheckBox* CLeftPanel::AddCheck(int id, const QString& text, const QRect& dlu) {
    return Place(new QCheckBox(text), id, dlu);
}

QRadioButton* CLeftPanel::AddRadio(int id, const QString& text, const QRect& dlu, bool firstOfGroup) {
    auto* radio = Place(new QRadioButton(text), id, dlu);
    // The radio buttons of one group exclude each other, as the template's groups do.
    if (firstOfGroup || m_pRadioGroup == nullptr)
        m_pRadioGroup = new QButtonGroup(this);
    m_pRadioGroup->addButton(radio);
    return radio;
}

QGroupBox* CLeftPanel::AddGroup(int id, const QString& text, const QRect& dlu) {
    auto* group = Place(new QGroupBox(text), id, dlu);
    group->lower();  // the controls inside it are its siblings and lie above it
    return group;
}

QComboBox* CLeftPanel::AddCombo(int id, const QRect& dlu) {
    return Place(new QComboBox, id, dlu);
}

void CLeftPanel::BindDouble(int id, double* member) {
    m_bindings.push_back({{id}, [this, id, member](bool save) {
                              auto* edit = Item<QLineEdit>(id);
                              if (edit == nullptr)
                                  return true;
                              if (!save) {
                                  edit->setText(FormatNumber(*member));
                                  return true;
                              }
                              double value = 0.0;
                              if (!CSettingsDialog::ParseDouble(edit->text(), value))
                                  return false;
                              *member = value;
                              return true;
                          }});
}

void CLeftPanel::BindInt(int id, int* member) {
    m_bindings.push_back({{id}, [this, id, member](bool save) {
                              auto* edit = Item<QLineEdit>(id);
                              if (edit == nullptr)
                                  return true;
                              if (!save) {
                                  edit->setText(QString::number(*member));
                                  return true;
                              }
                              int value = 0;
                              if (!CSettingsDialog::ParseInt(edit->text(), value))
                                  return false;
                              *member = value;
                              return true;
                          }});
}

void CLeftPanel::BindInt(int id, std::atomic<int>* member) {
    m_bindings.push_back({{id}, [this, id, member](bool save) {
                              auto* edit = Item<QLineEdit>(id);
                              if (edit == nullptr)
                                  return true;
                              if (!save) {
                                  edit->setText(QString::number(member->load()));
                                  return true;
                              }
                              int value = 0;
                              if (!CSettingsDialog::ParseInt(edit->text(), value))
                                  return false;
                              member->store(value);
                              return true;
                          }});
}

void CLeftPanel::BindCheck(int id, int* member) {
    m_bindings.push_back({{id}, [this, id, member](bool save) {
                              auto* check = Item<QCheckBox>(id);
                              if (check == nullptr)
                                  return true;
                              if (save)
                                  *member = check->isChecked() ? 1 : 0;
                              else
                                  check->setChecked(*member != 0);
                              return true;
                          }});
}

void CLeftPanel::BindRadioGroup(std::vector<int> ids, int* member) {
    m_bindings.push_back({ids, [this, ids, member](bool save) {
                              if (save) {
                                  *member = -1;
                                  for (std::size_t i = 0; i < ids.size(); ++i) {
                                      auto* radio = Item<QRadioButton>(ids[i]);
                                      if (radio != nullptr && radio->isChecked()) {
                                          *member = static_cast<int>(i);
                                          break;
                                      }
                                  }
                                  return true;
                              }
                              // A value outside the group leaves every button clear.
                              QButtonGroup* group = nullptr;
                              if (auto* first = Item<QRadioButton>(ids.front()))
                                  group = first->group();
                              if (group != nullptr)
                                  group->setExclusive(false);
                              for (std::size_t i = 0; i < ids.size(); ++i)
                                  if (auto* radio = Item<QRadioButton>(ids[i]))
                                      radio->setChecked(static_cast<int>(i) == *member);
                              if (group != nullptr)
                                  group->setExclusive(true);
                              return true;
                          }});
}

void CLeftPanel::BindComboSelection(int id, int* member) {
    m_bindings.push_back({{id}, [this, id, member](bool save) {
                              auto* combo = Item<QComboBox>(id);
                              if (combo == nullptr)
                                  return true;
                              if (save)
                                  *member = combo->currentIndex();
                              else
                                  combo->setCurrentIndex(*member >= 0 && *member < combo->count() ? *member
                                                                                                  : -1);
                              return true;
                          }});
}

bool CLeftPanel::UpdateData(bool save) {
    for (const Binding& binding : m_bindings) {
        if (binding.exchange(save))
            continue;
        // Only an edit fails: the number message, and the edit gets the focus.
        AfxMessageBox(GetLangText(CSettingsDialog::kTextNotANumber), MB_ICONWARNING);
        if (QWidget* edit = GetDlgItem(binding.ids.front()))
            edit->setFocus();
        return false;
    }
    return true;
}

void CLeftPanel::UpdateUnitLabels() {
    UpdateUnitLabelsOf(*this, g_iDisplayUnit == 1);
}

void CLeftPanel::ApplyLook() {
    ApplyPanelAppearance(this, m_look);
}
