#include "ui/GCodePanelLink.h"

#include "app/operator/FileCommands.h"

std::function<bool(const CString& path)> InstallGCodePanelLoader(
    std::function<bool(const CString& path)> loader) {
    return SetGCodePanelLoader(std::move(loader));
}
