#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/mfc/MessageBox.h"
#include "tests/fuzz/FuzzTarget.h"

namespace ruviri::fuzz {

namespace {

std::vector<Target>& Registry() {
    static std::vector<Target> targets;
    return targets;
}

std::filesystem::path& Scratch() {
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

const std::vector<Target>& Targets() {
    return Registry();
}

Registration::Registration(const char* name, Entry entry) {
    Registry().push_back({name, entry});
}

void InitProcess() {
    if (!Scratch().empty())
        return;
    // The scratch folder is the program folder, where the readers that look there (language files,
    // fonts, the log) find what a target writes. The test mains and scripts/fuzz.sh set it.
    if (const char* home = std::getenv("RUVIRI_HOME"); home != nullptr && *home != '\0') {
        Scratch() = home;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "ruviri-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        Scratch() = pattern;
        ::setenv("RUVIRI_HOME", pattern.c_str(), 1);
    }
    ruviri::SetMessageBoxHandler(
        [](const char*, UINT flags, UINT) { return DefaultMessageBoxAnswer(flags); });
}

std::string WriteScratchFile(const std::string& fileName, const std::uint8_t* data, std::size_t size) {
    InitProcess();
    const std::filesystem::path path = Scratch() / fileName;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        std::abort();  // a full scratch disk would make every later input meaningless
    return path.string();
}

}  // namespace ruviri::fuzz
