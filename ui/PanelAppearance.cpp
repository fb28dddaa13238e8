/*
 * Colours a window and its controls through Qt palettes and fills in their texts from the language
 * table. The look decides which children are given the application's colours back and which take
 * the panel colour. Texts are matched to controls by object name, so the names must be the numeric
 * ids.
 */
#include "ui/PanelAppearance.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "base/LangTable.h"

namespace {

// The application's colours, set role by role: a palette equal to the application's would
// otherwise count as unset and the child would inherit the panel colour of its window.
void KeepSystemPalette(QWidget* child) {
    QPalette palette = QApplication::palette(child);
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::WindowText})
        palette.setColor(role, palette.color(role));
    child->setPalette(palette);
}

}  // namespace

QColor PanelColor() {
    // A COLORREF holds red in its lowest byte: 0xFDF7EF splits into 0xEF, 0xF7 and 0xFD, that is
    // 239, 247 and 253.
    return QColor(kPanelColor & 0xFF, (kPanelColor >> 8) & 0xFF, (kPanelColor >> 16) & 0xFF);
}

// The casts also match derived classes, so a check box counts as a button and a list widget as an
// item view.
bool KeepsSystemColours(const QWidget* child, PanelLook look) {
    if (qobject_cast<const QLineEdit*>(child) || qobject_cast<const QComboBox*>(child) ||
        qobject_cast<const QAbstractItemView*>(child) || qobject_cast<const QTextEdit*>(child) ||
        qobject_cast<const QPlainTextEdit*>(child))
        return true;
    if (look == PanelLook::VariantA &&
        (qobject_cast<const QAbstractButton*>(child) || qobject_cast<const QGroupBox*>(child)))
        return true;
    return false;
}

void ApplyPanelAppearance(QWidget* window, PanelLook look) {
    if (window == nullptr || look == PanelLook::None)
        return;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, PanelColor());
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // Direct children are enough here, since deeper widgets inherit the palette from them.
    if (look == PanelLook::BackgroundOnly) {
        // The controls keep the system look: they are given the application's colours back.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            KeepSystemPalette(child);
        return;
    }
    // This search goes through all levels, because controls inside group boxes need their own
    // decision.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (KeepsSystemColours(child, look)) {
            KeepSystemPalette(child);
            continue;
        }
        QPalette childPalette = child->palette();
        childPalette.setColor(QPalette::Window, PanelColor());
        childPalette.setColor(QPalette::Button, PanelColor());
        child->setPalette(childPalette);
    }
}

void ApplyControlTexts(QWidget* window, const ControlTexts& texts) {
    if (window == nullptr)
        return;
    for (const auto& [id, number] : texts) {
        // A control that the window lacks is skipped, so one text list can name optional controls.
        QWidget* control = window->findChild<QWidget*>(QString::number(id));
        if (control == nullptr)
            continue;
        const QString text = QString::fromUtf8(GetLangText(number).GetString());
        // The setter depends on the kind of control; a widget that is no button, label or group
        // box gets the text as its window title.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            group->setTitle(text);
        else
            control->setWindowTitle(text);
    }
}

QFont PanelFont(int height, int weight) {
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    // A pixel height does not follow the screen's font resolution as a point size would.
    font.setPixelSize(height);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}
