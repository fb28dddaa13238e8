#pragma once
// Installs the G-code queue panel as the document's loader of G-code programs, apart from the
// panels' headers, whose folder chooser shares its name with the file commands' one.
#include <functional>

#include "platform/mfc/Mfc.h"

std::function<bool(const CString& path)> InstallGCodePanelLoader(
    std::function<bool(const CString& path)> loader);
