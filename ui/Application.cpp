#include "ui/Application.h"

#include <QApplication>
#include <clocale>

#include "ui/MessageBoxQt.h"

namespace ruviri {

void InitApplicationProcess(QApplication& app) {
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName("RuviRI");
    app.setOrganizationName("RuviRI");
    InstallQtMessageBox();
}

}  // namespace ruviri
