#include "machine/parameters/LibraryListFile.h"

#include "platform/mfc/AtomicFile.h"

namespace ruviri {

bool SaveLibraryFile(const std::string& path, const std::function<void(CStdioFile&)>& writeEntries) {
    if (!KeepLibraryFileAsFound(path)) {
        // Writing now would lose the entries that only the file as found still holds.
        NoteLibraryFileSaveFailed(path, "the file as found could not be kept as .bak");
        return false;
    }
    const AtomicWriteResult result = WriteFileAtomically(path, [&](CStdioFile& file) {
        WriteLibraryStart(file);
        writeEntries(file);
        WriteLibraryEnd(file);
        return true;
    });
    if (!result.ok)
        NoteLibraryFileSaveFailed(path, result.error);
    return result.ok;
}

}  // namespace ruviri
