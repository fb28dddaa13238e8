#include "ui/Application.h"

#include <QApplication>
#include <clocale>

namespace ruviri {

void InitApplicationProcess(QApplication& app) {
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName("RuviRI");
    app.setOrganizationName("RuviRI");
}

}  // namespace ruviri
