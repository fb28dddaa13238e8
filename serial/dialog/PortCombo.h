#pragma once
// The I/O port choice of the device dialogs: "none", "1" ... "16", the selected index being the
// stored value (0 no port, 1..16 the bit).
#include <QComboBox>
#include <QString>

namespace io_ports {

inline QComboBox* MakePortCombo(QWidget* parent, int id) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    combo->addItem("none");
    for (int i = 1; i <= 16; ++i)
        combo->addItem(QString::number(i));
    return combo;
}

// A stored value outside 0..16 shows as "none".
inline void SelectPort(QComboBox* combo, int value) {
    combo->setCurrentIndex(value >= 0 && value <= 16 ? value : 0);
}

}  // namespace io_ports
