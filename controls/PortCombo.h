#pragma once
// The port lists of the settings and device dialogs: "none", "1" to "16"; the list position is the
// stored port (0 = none, 1..16 the bit). A stored port outside the list shows as "none", so OK never
// stores a port the list cannot show.
#include <QComboBox>
#include <QString>
#include <algorithm>

#include "base/LangFormat.h"

// The first entry of the port lists, in the operator's language (English without a table).
inline QString NoPortText() {
    constexpr int kTextNone = 9777;
    const CString text = ruviri::FormatLangText(kTextNone, {});
    return QString::fromUtf8(text.GetString(), text.GetLength());
}

inline void FillPortCombo(QComboBox* combo) {
    if (combo == nullptr)
        return;
    combo->clear();
    combo->addItem(NoPortText());
    for (int port = 1; port <= 16; ++port)
        combo->addItem(QString::number(port));
}

// A filled port list named by its control number.
inline QComboBox* MakePortCombo(QWidget* parent, int id) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    FillPortCombo(combo);
    return combo;
}

inline void SelectPort(QComboBox* combo, int port) {
    if (combo != nullptr)
        combo->setCurrentIndex(port >= 0 && port < combo->count() ? port : 0);
}

inline int SelectedPort(const QComboBox* combo) {
    return combo != nullptr ? std::max(0, combo->currentIndex()) : 0;
}
