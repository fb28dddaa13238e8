/*
 * Forwards the opening and importing of drawing files to two replaceable reader functions, and
 * empties folders. Both requests go through Run, which calls the reader taken from the pair behind
 * Readers(), or logs and shows a warning when that reader is empty. SetDrawingFileReaders swaps
 * the whole pair at once.
 */
#include "app/JobFiles.h"

#include <filesystem>
#include <string>

#include "base/LangTable.h"
#include "base/Log.h"
#include "platform/mfc/MessageBox.h"

std::atomic<int> g_bDwgExtracting{0};

namespace {

constexpr int kTextNoReader = 2420;

DrawingFileReaders& Readers() {
    static DrawingFileReaders readers;
    return readers;
}

bool Run(const DrawingFileReader& reader, CRuviRIDoc& doc, const CString& path, const CString& name) {
    if (reader)
        return reader(doc, path, name);
    std::string text = GetLangText(kTextNoReader).GetString();
    // Only the first %s becomes the path; a text without one gets the path after a space, so the
    // file is named either way.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path.GetString());
    else
        text += std::string(" ") + path.GetString();
    WriteLog(("error - " + text).c_str());
    AfxMessageBox(text.c_str(), MB_ICONWARNING);
    return false;
}

}  // namespace

DrawingFileReaders SetDrawingFileReaders(DrawingFileReaders readers) {
    DrawingFileReaders previous = std::move(Readers());
    Readers() = std::move(readers);
    return previous;
}

bool OpenDrawingFileByPath(CRuviRIDoc& doc, const CString& path, const CString& name) {
    return Run(Readers().open, doc, path, name);
}

bool ImportDrawingFileByPath(CRuviRIDoc& doc, const CString& path, const CString& name) {
    return Run(Readers().import, doc, path, name);
}

int DeleteFilesInFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        // A failed removal is noted here and not in error, so the loop goes on.
        std::error_code kind;
        if (it->is_symlink(kind) || !it->is_directory(kind))
            fs::remove(it->path(), kind);
    }
    return 1;
}
