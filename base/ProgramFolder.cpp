#include "base/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ruviri {

std::string ExecutableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path().string();
    return exe.parent_path().string();
}

std::string ProgramFolder() {
    const char* home = std::getenv("RUVIRI_HOME");
    std::string folder = (home && *home) ? std::string(home) : ExecutableFolder();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace ruviri
