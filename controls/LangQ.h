#pragma once
// A language text as the windows show it. The table holds UTF-8.
#include <QString>

#include "base/LangTable.h"

inline QString LangQ(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// With a text to show where the language table has none for the number.
inline QString LangQ(int number, const char* fallback) {
    const CString text = GetLangText(number);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>

// A caption that is a language text keeps its number, so that a window kept across a change of
// language takes its captions again in the new one (RelabelLangTexts).
inline constexpr char kLangTextProperty[] = "langText";

inline void SetLangText(QWidget* widget, int number) {
    widget->setProperty(kLangTextProperty, number);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(LangQ(number));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(LangQ(number));
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(LangQ(number));
}

inline void RelabelLangTexts(QWidget& root) {
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        const QVariant number = widget->property(kLangTextProperty);
        if (number.isValid())
            SetLangText(widget, number.toInt());
    }
}
