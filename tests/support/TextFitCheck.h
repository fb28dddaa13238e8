#pragma once
// What an operator must be able to read in a window: every label, button, group title, tab and
// list heading shows its whole text, every control lies inside the window that holds it (a
// scrolled page may be larger than its view), and, in English, no text is Chinese.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/LangTable.h"

namespace text_fit {

struct Clipped {
    std::string control;
    std::string text;
    int needed;
    int available;
};

// A control's name for a failure message: its number, else its class.
inline std::string NameOf(const QWidget& widget) {
    return widget.objectName().isEmpty() ? std::string(widget.metaObject()->className())
                                         : widget.objectName().toStdString();
}

// The widest line of the text as the widget's font draws it.
inline int TextWidth(const QWidget& widget, QString text, bool richText) {
    if (richText) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

inline QString WithoutMnemonic(QString text) {
    return text.remove(QRegularExpression("&(?!&)"));
}

// Qt's own parts of compound controls (a spin box's edit, a combo box's popup, ...) are not the
// program's controls.
inline bool IsQtInternal(const QWidget& widget) {
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget())
        if (w->objectName().startsWith("qt_") && w->objectName() != "qt_scrollarea_viewport")
            return true;
    return false;
}

inline bool ShownIn(const QWidget& widget, const QWidget& root) {
    return widget.isVisibleTo(&root) && !IsQtInternal(widget);
}

inline bool IsControl(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QSlider*>(widget) || qobject_cast<const QProgressBar*>(widget) ||
           qobject_cast<const QTabBar*>(widget);
}

inline std::vector<Clipped> ClippedTexts(QWidget& root) {
    std::vector<Clipped> clipped;
    auto add = [&](const QWidget& widget, const QString& text, int needed, int available) {
        if (needed > available)
            clipped.push_back({NameOf(widget), text.toStdString(), needed, available});
    };
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!ShownIn(*label, root) || label->text().isEmpty() || label->wordWrap())
            continue;
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        add(*label, label->text(), TextWidth(*label, label->text(), rich) + 2 * label->margin(),
            label->contentsRect().width());
    }
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (!ShownIn(*button, root) || button->text().isEmpty())
            continue;
        const QString text = WithoutMnemonic(button->text());
        int needed = button->fontMetrics().horizontalAdvance(text);
        const QStyle* style = button->style();
        if (qobject_cast<QCheckBox*>(button) != nullptr) {
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        } else if (qobject_cast<QRadioButton*>(button) != nullptr) {
            needed += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, button) +
                      style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, button);
        } else if (!button->icon().isNull()) {
            needed += button->iconSize().width();
        }
        add(*button, text, needed, button->contentsRect().width());
    }
    for (QGroupBox* group : root.findChildren<QGroupBox*>()) {
        if (!ShownIn(*group, root) || group->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        add(*group, group->title(),
            title.left() + group->fontMetrics().horizontalAdvance(WithoutMnemonic(group->title())),
            group->width());
    }
    for (QDockWidget* dock : root.findChildren<QDockWidget*>()) {
        if (!ShownIn(*dock, root) || dock->windowTitle().isEmpty() || dock->titleBarWidget() != nullptr)
            continue;
        int needed = dock->fontMetrics().horizontalAdvance(dock->windowTitle()) +
                     2 * dock->style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, dock);
        for (const char* name : {"qt_dockwidget_floatbutton", "qt_dockwidget_closebutton"})
            if (const auto* button = dock->findChild<QAbstractButton*>(name);
                button != nullptr && button->isVisible())
                needed += button->width() + 1;
        add(*dock, dock->windowTitle(), needed, dock->width());
    }
    for (QTabBar* tabs : root.findChildren<QTabBar*>()) {
        if (!ShownIn(*tabs, root))
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            add(*tabs, tabs->tabText(i), tabs->tabRect(i).right() + 1, tabs->width());
    }
    for (QHeaderView* header : root.findChildren<QHeaderView*>()) {
        if (!ShownIn(*header, root) || header->orientation() != Qt::Horizontal || header->model() == nullptr)
            continue;
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            const int size = header->sectionSize(section);
            add(*header, text, header->fontMetrics().horizontalAdvance(text) + margin, size);
            // A column that reaches beyond the list's width is cut as well, its cells with it.
            add(*header, text, header->sectionPosition(section) + size, header->viewport()->width());
        }
    }
    return clipped;
}

// Controls that stick out of the window that holds them, so part of them cannot be seen. The
// page of a scroll area may be larger than its view: the operator scrolls to it.
inline std::vector<Clipped> ControlsOutsideTheirParent(QWidget& root) {
    std::vector<Clipped> outside;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!ShownIn(*widget, root) || !IsControl(widget) || widget->isWindow())
            continue;
        const QWidget* parent = widget->parentWidget();
        if (parent == nullptr || qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) != nullptr)
            continue;
        if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr)
            continue;  // a list's own header and scroll bars
        const QRect geometry = widget->geometry();
        if (!parent->rect().contains(geometry)) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            const bool below = geometry.bottom() > parent->rect().bottom() || geometry.top() < 0;
            outside.push_back({NameOf(*widget) + (below ? " bottom" : " right") + " in " + NameOf(*parent),
                               text.toStdString(), below ? geometry.bottom() + 1 : geometry.right() + 1,
                               below ? parent->height() : parent->width()});
        }
    }
    return outside;
}

inline bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if ((c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) ||
            (c.unicode() >= 0x3400 && c.unicode() <= 0x4DBF) ||
            (c.unicode() >= 0x3000 && c.unicode() <= 0x303F) ||
            (c.unicode() >= 0xFF00 && c.unicode() <= 0xFFEF))
            return true;
    return false;
}

inline void AddMenuTexts(const QMenu& menu, const std::string& where,
                         std::vector<std::pair<std::string, QString>>& texts) {
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        texts.push_back({where + " menu", action->text()});
        if (action->menu() != nullptr)
            AddMenuTexts(*action->menu(), where, texts);
    }
}

// Every text the window shows or offers: its title, the captions of its controls and panes, the
// entries of its lists and choice boxes, and its menus.
inline std::vector<std::pair<std::string, QString>> ShownTexts(QWidget& root) {
    std::vector<std::pair<std::string, QString>> texts;
    texts.push_back({"window title", root.windowTitle()});
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!ShownIn(*widget, root))
            continue;
        const std::string name = NameOf(*widget);
        if (auto* label = qobject_cast<QLabel*>(widget))
            texts.push_back({name, label->text()});
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts.push_back({name, button->text()});
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts.push_back({name, group->title()});
        else if (auto* dock = qobject_cast<QDockWidget*>(widget))
            texts.push_back({name, dock->windowTitle()});
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            texts.push_back({name, edit->text()});
        else if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts.push_back({name, tabs->tabText(i)});
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                texts.push_back({name, combo->itemText(i)});
        else if (auto* header = qobject_cast<QHeaderView*>(widget);
                 header != nullptr && header->model() != nullptr)
            for (int i = 0; i < header->count(); ++i)
                texts.push_back({name, header->model()->headerData(i, header->orientation()).toString()});
        else if (auto* tree = qobject_cast<QTreeWidget*>(widget))
            for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it)
                for (int column = 0; column < tree->columnCount(); ++column)
                    texts.push_back({name, (*it)->text(column)});
        else if (auto* bar = qobject_cast<QMenuBar*>(widget))
            for (QAction* action : bar->actions())
                if (action->menu() != nullptr) {
                    texts.push_back({name, action->text()});
                    AddMenuTexts(*action->menu(), name, texts);
                }
    }
    return texts;
}

// The shown texts that hold a Chinese character.
inline std::vector<std::pair<std::string, QString>> ChineseTexts(QWidget& root) {
    std::vector<std::pair<std::string, QString>> chinese;
    for (const auto& entry : ShownTexts(root))
        if (HasChinese(entry.second))
            chinese.push_back(entry);
    return chinese;
}

// The English texts of the language files whose other-language text differs: a window in the
// other language that shows one of them shows it untranslated. Texts that are the same in both
// (numbers, names, units the table keeps alike) are not among them.
inline std::set<QString> EnglishOnlyTexts(const char* englishFile, const char* otherFile) {
    CLangTable english;
    CLangTable other;
    std::set<QString> texts;
    if (!LoadLangFile(english, englishFile) || !LoadLangFile(other, otherFile))
        return texts;
    for (int id = 0; id < english.GetCount(); ++id) {
        const QString shown = QString::fromUtf8(english.GetLangText(id).GetString()).trimmed();
        if (shown.isEmpty() || shown == "-")
            continue;
        if (QString::fromUtf8(other.GetLangText(id).GetString()).trimmed() != shown)
            texts.insert(shown);
    }
    return texts;
}

// Texts a window shows alike in every language although the language table translates the same
// words elsewhere: units, axis and port letters, names of devices and file formats.
inline const std::set<QString> kKeptInEveryLanguage = {
    "mm", "inch", "ms", "mm/s", "m/min", "X", "Y", "Z", "A", "COM", "IO", "Modbus", "DXF", "PLT", "G-code"};

// Whether a shown text (its mnemonic and outer blanks aside) is the English of a table text
// (EnglishOnlyTexts) and not one of the allowed ones.
inline bool IsUntranslated(const QString& shown, const std::set<QString>& englishOnly,
                           const std::set<QString>& allowed = kKeptInEveryLanguage) {
    const QString text = WithoutMnemonic(shown).trimmed();
    return englishOnly.count(text) != 0 && allowed.count(text) == 0;
}

// The shown texts that are the English of a table text (EnglishOnlyTexts), but for the allowed
// ones: units, axis letters, names and the like that a window keeps in every language.
inline std::vector<std::pair<std::string, QString>> UntranslatedTexts(QWidget& root,
                                                                      const std::set<QString>& englishOnly,
                                                                      const std::set<QString>& allowed) {
    std::vector<std::pair<std::string, QString>> untranslated;
    for (const auto& entry : ShownTexts(root))
        if (IsUntranslated(entry.second, englishOnly, allowed))
            untranslated.push_back(entry);
    return untranslated;
}

// The shown texts of the other language: Chinese in English (language 1), the English of table
// texts in Chinese; each with a failure line naming where it stands.
inline std::vector<std::pair<std::string, QString>> OtherLanguageTexts(QWidget& root, int language,
                                                                       const std::set<QString>& englishOnly) {
    std::vector<std::pair<std::string, QString>> found =
        language == 1 ? ChineseTexts(root) : UntranslatedTexts(root, englishOnly, kKeptInEveryLanguage);
    for (auto& entry : found)
        entry.first += language == 1 ? " shows Chinese in English: " : " shows English in Chinese: ";
    return found;
}

}  // namespace text_fit
