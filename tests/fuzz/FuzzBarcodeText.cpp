// A decoded barcode text as the camera window hands it on: converted as the window converts it,
// then taken as a job code of the file tree's code box, resolved against a small machined-files
// folder (a path is refused, a name is searched for).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fuzz/FuzzTarget.h"
#include "ui/MachinedFiles.h"
#include "vision/camera/TextConversion.h"

namespace {

struct Folders {
    std::string root, search;
};

const Folders& JobFolders() {
    static const Folders folders = [] {
        namespace fs = std::filesystem;
        const fs::path base =
            fs::path(ruviri::fuzz::WriteScratchFile("barcode/marker", nullptr, 0)).parent_path();
        const fs::path root = base / "Machined Files";
        const fs::path search = base / "search";
        fs::create_directories(root / "GeneralFiles");
        fs::create_directories(search / "sub");
        std::ofstream(root / "A1.dxf") << "x";
        std::ofstream(root / "GeneralFiles" / "g.krv") << "x";
        std::ofstream(search / "sub" / "B2.plt") << "x";
        return Folders{root.string(), search.string()};
    }();
    return folders;
}

}  // namespace

RUVIRI_FUZZ_TARGET(barcode_text) {
    const std::string decoded(reinterpret_cast<const char*>(data), size);
    std::u16string wide;
    std::string text;
    if (!Utf8ToWide(decoded, wide) || !WideToLocal(wide, text))
        return;
    // The job panel takes the text as a C string, as here.
    text = text.c_str();
    const Folders& folders = JobFolders();
    const JobCode code = ResolveJobCode(CString(text.c_str()), folders.search, folders.root);
    // A text holding a separator is a path and opens nothing.
    if (text.find_first_of("/\\") != std::string::npos &&
        (code.kind != JobCode::Kind::Path || !code.path.empty()))
        std::abort();
}
