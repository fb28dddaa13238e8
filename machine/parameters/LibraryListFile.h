#pragma once
// The load and the save of a library file whose keyword blocks fill lists (the material library
// and the mill-tool information library): finding, opening and reading the file entry by entry,
// and replacing it whole between "FILESTART" and "FILEEND", are the same for each; which list an
// entry joins and what the operator is told of a file not read whole are each library's own.
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "machine/parameters/LibraryBlocks.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/File.h"

// A field of a library block whose key is the member's own name and a colon.
// clang-format off
#define RUVIRI_LIBRARY_FIELD(Record, member) ruviri::LibraryBlockField<Record>{#member ":", &Record::member}
// clang-format on

namespace ruviri {

// The one-entry read of a library's interface: 1 when a whole entry was read into record, 0 when
// the library or the file has ended or the entry was cut off.
template <class Record>
int ReadLibraryEntry(const LibraryBlockFormat<Record>& format, Record& record, CStdioFile& file) {
    return ReadLibraryBlock(format, record, file) == LibraryBlockRead::Entry ? 1 : 0;
}

// The one-entry write of a library's interface; always 1.
template <class Record>
int WriteLibraryEntry(const LibraryBlockFormat<Record>& format, const Record& record, CStdioFile& file) {
    WriteLibraryBlock(format, record, file);
    return 1;
}

// How the reading of a library file ended.
enum class LibraryFileLoad {
    NotOpened,  // the file is there but could not be opened: nothing was read
    Read,       // up to the library's or the file's end, or to the entry that stopped the load
    CutOff,     // the end of the file cut the last entry off; it was left out
};

// Reads the file's entries in file order, each into a freshly constructed record handed to
// take, which returns false to end the load there. A missing file is noted as missing and
// nothing else happens; otherwise noteEnd is told how the reading ended, and then the load is
// noted unless the file could not be opened.
template <class Record, class Take, class NoteEnd>
void LoadLibraryEntries(const LibraryBlockFormat<Record>& format, const std::string& path, Take take,
                        NoteEnd noteEnd) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        NoteLibraryFileMissing(path);
        return;
    }
    CStdioFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) {
        noteEnd(LibraryFileLoad::NotOpened);
        return;
    }
    LibraryFileLoad end = LibraryFileLoad::Read;
    for (;;) {
        Record record;
        const LibraryBlockRead read = ReadLibraryBlock(format, record, file);
        if (read == LibraryBlockRead::CutOff) {
            end = LibraryFileLoad::CutOff;
            break;
        }
        if (read != LibraryBlockRead::Entry || !take(record))
            break;
    }
    file.Abort();
    noteEnd(end);
    NoteLibraryFileLoaded(path);
}

// Replaces the file whole with "FILESTART", what writeEntries writes and "FILEEND". The file as
// found is kept first where a load noted it as not read whole; a failed save is noted and leaves
// the old file. False when it was not saved.
bool SaveLibraryFile(const std::string& path, const std::function<void(CStdioFile&)>& writeEntries);

}  // namespace ruviri
