/*
 * Gives each test process a temporary program folder of its own, plus shared helpers for fixtures,
 * whole-file access, source scanning and memory size. InitTestProcess has to run first: it creates
 * the folder, keeps its path in g_folder and exports it as RUVIRI_HOME. ProgramFolder,
 * CopyDefaultData and CleanupTestProcess work from that same path, while the other helpers need no
 * setup.
 */
#include "tests/support/TestSupport.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ruviri::test {
namespace {
fs::path g_folder;
}

fs::path ProgramFolder() {
    return g_folder;
}

void CopyDefaultData() {
    fs::copy(fs::path(RUVIRI_SOURCE_DIR) / "data", g_folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

fs::path FixturePath(const std::string& relative) {
    return fs::path(RUVIRI_TEST_DATA_DIR) / relative;
}

void ForEachProgramSource(
    const std::function<void(const fs::path& file, const std::string& relative)>& visit) {
    const fs::path root(RUVIRI_SOURCE_DIR);
    const std::set<std::string> skipped = {"tests", "bench", "data", "cmake", "scripts"};
    for (const fs::directory_entry& folder : fs::directory_iterator(root)) {
        const std::string name = folder.path().filename().string();
        // The rfind call is a prefix test, so "build" and "build-release" are both skipped. Files
        // lying directly in the root are not visited, because only folders are walked.
        if (!folder.is_directory() || skipped.count(name) != 0 || name.rfind("build", 0) == 0 ||
            name[0] == '.')
            continue;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(folder.path())) {
            const std::string extension = file.path().extension().string();
            if (file.is_regular_file() && (extension == ".cpp" || extension == ".h"))
                visit(file.path(), fs::relative(file.path(), root).string());
        }
    }
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    // An empty file inserts no characters and sets failbit on out, but str() still returns an
    // empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void InitTestProcess() {
    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "ruviri-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary program folder");
    g_folder = pattern;
    setenv("RUVIRI_HOME", g_folder.c_str(), 1);
}

void CleanupTestProcess() {
    std::error_code ignored;
    // The path is still empty if setup never ran or failed. The error_code overload keeps a failed
    // removal from throwing.
    if (!g_folder.empty())
        fs::remove_all(g_folder, ignored);
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long resident = 0;
    // The values are counts of pages: 25600 resident pages of 4096 bytes give 100 MiB.
    statm >> total >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace ruviri::test
