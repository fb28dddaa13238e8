#pragma once
// What the library and parameter files tell the operator when they cannot be read whole or saved
// (the tool magazine and mill-tool files on load; every parameter file on save). Their readers stay tolerant
// and load what they can; these notes make sure nothing is lost without a word:
// - a missing file (a new installation) gets a log line only;
// - a file that exists but could not be read whole gets one message naming the file and what was
//   left out, and a log line; before the next save rewrites it, the file as found is copied
//   beside it as "<file name>.bak" (replacing an older copy);
// - a save that failed gets a log line every time and one message per file while the program
//   runs; the values in memory stay as they are.
#include <string>

namespace ruviri {

void NoteLibraryFileMissing(const std::string& path);
// A log line for every load, so the log shows which files a start read and in what order.
void NoteLibraryFileLoaded(const std::string& path);
// whatLeftOut: one of the texts of LibraryFileText, already in the operator's language.
void NoteLibraryFileNotReadWhole(const std::string& path, const std::string& whatLeftOut);
// The same without a message: a log line only, and the file as found is kept before the next save.
void NoteLibraryFileKeptAsFound(const std::string& path, const std::string& whatLeftOut);
// Copies the file as found to path + ".bak" when a load noted it as not read whole and no copy
// has been made since. False when that copy was needed and could not be made.
bool KeepLibraryFileAsFound(const std::string& path);
void NoteLibraryFileSaveFailed(const std::string& path, const std::string& error);

// While one lives on a thread, a failed save noted on that thread shows its message every time
// instead of once per file: the operator asked for this save (a dialog's Save or Apply) and must
// see each time that it did not happen.
class OperatorSave {
public:
    OperatorSave();
    ~OperatorSave();
    OperatorSave(const OperatorSave&) = delete;
    OperatorSave& operator=(const OperatorSave&) = delete;

private:
    bool m_outermost;
};

// Language texts of the notes (with their English wording when the table lacks them).
enum class LibraryFileText {
    NotReadWhole = 1910,  // "%s" file, "%s" what was left out, "%s" the copy's name
    SaveFailed = 1911,    // "%s" file, "%s" why
    NotOpened = 1912,
    EntryCutOff = 1913,
    TypeOutOfRange = 1914,
    NotCompletelyWritten = 1915,
};
std::string LibraryFileTextOf(LibraryFileText text);
// Language text id, or its built-in English wording while the table does not hold it (start-up
// boxes can come before the language file is loaded).
std::string TextOrBuiltin(int id);

// While one lives on a thread, the messages of the notes made on that thread wait until it ends,
// so a writer that saves under a lock shows them only after releasing it (a box on a worker waits
// for the user-interface thread, which may itself be waiting for that lock).
class DeferredLibraryNotes {
public:
    DeferredLibraryNotes();
    ~DeferredLibraryNotes();
    DeferredLibraryNotes(const DeferredLibraryNotes&) = delete;
    DeferredLibraryNotes& operator=(const DeferredLibraryNotes&) = delete;

private:
    bool m_outermost;
};

// Forgets every note (the told-once state and the pending copies); for tests.
void ResetLibraryFileNotes();

}  // namespace ruviri
