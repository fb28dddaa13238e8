#pragma once
// The length unit labels of the windows. A label that reads "mm" or "mminch" reads "inch" with the
// inch setting; one that reads "inch" or "mminch" reads "mm" otherwise; any other text is not a unit
// label and stays.
#include <QLabel>
#include <QString>
#include <QWidget>

// The text the label shows for the unit; the text itself when it is no unit label.
inline QString UnitLabelText(const QString& text, bool inch) {
    if (inch)
        return text == QLatin1String("mm") || text == QLatin1String("mminch") ? QStringLiteral("inch") : text;
    return text == QLatin1String("inch") || text == QLatin1String("mminch") ? QStringLiteral("mm") : text;
}

// Rewrites every label of the window by the unit.
inline void UpdateUnitLabelsOf(QWidget& window, bool inch) {
    for (QLabel* label : window.findChildren<QLabel*>()) {
        const QString text = UnitLabelText(label->text(), inch);
        if (text != label->text())
            label->setText(text);
    }
}
