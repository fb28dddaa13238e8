#pragma once
// The application profile: "RuviRI.ini" in the program folder, read and written by the panels
// and dialogs by section and value name (section "Config" holds the link settings).
#include <memory>

class QSettings;

std::unique_ptr<QSettings> OpenPanelProfile();
