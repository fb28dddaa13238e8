/*
 * Opens the program's INI file through a new QSettings object that each caller owns.
 */
#include "app/AppProfile.h"

#include <QSettings>

#include "base/ProgramFolder.h"

std::unique_ptr<QSettings> OpenPanelProfile() {
    return std::make_unique<QSettings>(QString::fromStdString(ruviri::ProgramFolder() + "/RuviRI.ini"),
                                       QSettings::IniFormat);
}
