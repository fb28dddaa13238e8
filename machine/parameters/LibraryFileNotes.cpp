/*
 * Reports trouble with parameter files to the log and the operator, and keeps a copy of a file
 * that was not read whole before a save replaces it. A load that left something out enters the
 * path in g_toKeepAsFound; the next save calls KeepLibraryFileAsFound, which makes the copy and
 * takes the path out again. Messages go through Tell, which shows a box at once or queues it while
 * a DeferredLibraryNotes lives on the thread.
 */
#include "machine/parameters/LibraryFileNotes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <vector>

#include "base/LangBuiltin.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/MessageBox.h"

namespace ruviri {
namespace {

// Guards the two sets below. It is released before logging, copying or showing a box, so a box
// left open does not hold up the notes of other threads.
std::mutex g_notesMutex;
std::set<std::string> g_toKeepAsFound;  // paths whose file as found still needs its copy
std::set<std::string> g_saveFailureTold;

const char* EnglishOf(LibraryFileText text) {
    switch (text) {
        case LibraryFileText::NotReadWhole:
            return "The file %s could not be read whole: %s. What it gave is in use; the file as found "
                   "is kept as %s before it is next saved.";
        case LibraryFileText::SaveFailed:
            return "The file %s could not be saved (%s). The changes stay in use until the program "
                   "ends, but the file keeps its old content.";
        case LibraryFileText::NotOpened:
            return "the file could not be opened, nothing was read";
        case LibraryFileText::EntryCutOff:
            return "its last entry was cut off by the end of the file and was left out";
        case LibraryFileText::TypeOutOfRange:
            return "an entry with a tool type outside 0 to 3 and every entry after it were left out";
        case LibraryFileText::NotCompletelyWritten:
            return "the file was not completely written by its last save";
    }
    return "";
}

std::string Format(const std::string& pattern, const std::string& a, const std::string& b,
                   const std::string& c = {}) {
    // The pattern comes from the language file: fill the "%s" in order and nothing else.
    const std::string values[] = {a, b, c};
    std::string out;
    int next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A fourth "%s" or any other "%" is copied as it stands. The values are added to out and
        // not scanned again, so a path that holds "%s" stays whole: "%s (%s)" with a and b gives
        // "a (b)".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next < 3) {
            out += values[next++];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Null while no DeferredLibraryNotes lives on this thread; otherwise the list in which Tell
// collects its texts.
thread_local std::vector<std::string>* t_deferredBoxes = nullptr;
thread_local bool t_operatorSave = false;

void Tell(const std::string& text) {
    if (t_deferredBoxes) {
        t_deferredBoxes->push_back(text);
        return;
    }
    AfxMessageBox(text.c_str(), MB_ICONWARNING);
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

std::string LibraryFileTextOf(LibraryFileText text) {
    const CString lang = GetLangText(static_cast<int>(text));
    if (!lang.IsEmpty())
        return lang.GetString();
    return EnglishOf(text);
}

std::string TextOrBuiltin(int id) {
    const CString lang = GetLangText(id);
    if (!lang.IsEmpty())
        return lang.GetString();
    // The id is checked against the table's bounds and for an empty slot first, so an unknown id
    // gives an empty string.
    if (id >= 0 && id < kBuiltinEnglishTextCount && kBuiltinEnglishTexts[id] != nullptr)
        return kBuiltinEnglishTexts[id];
    return {};
}

void NoteLibraryFileMissing(const std::string& path) {
    WriteLog(("The file " + path + " does not exist; the defaults are in use.").c_str());
}

void NoteLibraryFileLoaded(const std::string& path) {
    WriteLog(("Loaded " + path).c_str());
}

void NoteLibraryFileNotReadWhole(const std::string& path, const std::string& whatLeftOut) {
    {
        std::lock_guard lock(g_notesMutex);
        g_toKeepAsFound.insert(path);
    }
    const std::string text =
        Format(LibraryFileTextOf(LibraryFileText::NotReadWhole), path, whatLeftOut, FileName(path) + ".bak");
    WriteLog(("error - " + text).c_str());
    Tell(text);
}

void NoteLibraryFileKeptAsFound(const std::string& path, const std::string& whatLeftOut) {
    {
        std::lock_guard lock(g_notesMutex);
        g_toKeepAsFound.insert(path);
    }
    WriteLog(("error - The file " + path + " could not be read whole: " + whatLeftOut +
              ". What it gave is in use; " + "the file as found is kept as " + FileName(path) +
              ".bak before it is next saved.")
                 .c_str());
}

bool KeepLibraryFileAsFound(const std::string& path) {
    {
        std::lock_guard lock(g_notesMutex);
        if (g_toKeepAsFound.count(path) == 0)
            return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Nothing left to keep: the file has gone since it was read.
        std::lock_guard lock(g_notesMutex);
        g_toKeepAsFound.erase(path);
        return true;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The path stays in the set when this fails, so the next save tries the copy again before it
    // may replace the file as found.
    const AtomicWriteResult copied = WriteFileAtomically(path + ".bak", bytes);
    if (!copied.ok) {
        WriteLog(("error - The copy " + path + ".bak could not be written: " + copied.error).c_str());
        return false;
    }
    std::lock_guard lock(g_notesMutex);
    g_toKeepAsFound.erase(path);
    return true;
}

void NoteLibraryFileSaveFailed(const std::string& path, const std::string& error) {
    std::string text = Format(LibraryFileTextOf(LibraryFileText::SaveFailed), path, error);
    // A text of the language file without its placeholders still names the file and the reason.
    if (text.find(path) == std::string::npos)
        text += "\n" + path;
    if (text.find(error) == std::string::npos)
        text += "\n" + error;
    std::string line = "error - " + text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    WriteLog(line.c_str());
    {
        std::lock_guard lock(g_notesMutex);
        // The insert stands first so that it happens for an operator's save too: the box shown
        // then counts as the one telling, and a later failure for the same path outside an
        // operator's save is only logged.
        if (!g_saveFailureTold.insert(path).second && !t_operatorSave)
            return;
    }
    Tell(text);
}

DeferredLibraryNotes::DeferredLibraryNotes() : m_outermost(t_deferredBoxes == nullptr) {
    if (m_outermost)
        t_deferredBoxes = new std::vector<std::string>;
}

DeferredLibraryNotes::~DeferredLibraryNotes() {
    if (!m_outermost)
        return;
    // The list is taken out and the pointer cleared before the boxes are shown; with the pointer
    // still set, Tell would queue each text again instead of showing it.
    const std::vector<std::string> boxes = std::move(*t_deferredBoxes);
    delete t_deferredBoxes;
    t_deferredBoxes = nullptr;
    for (const std::string& text : boxes)
        Tell(text);
}

// Only the object that found the flag clear will clear it again, so an inner one that ends early
// does not switch off the outer one's effect.
OperatorSave::OperatorSave() : m_outermost(!t_operatorSave) {
    t_operatorSave = true;
}

OperatorSave::~OperatorSave() {
    if (m_outermost)
        t_operatorSave = false;
}

void ResetLibraryFileNotes() {
    std::lock_guard lock(g_notesMutex);
    g_toKeepAsFound.clear();
    g_saveFailureTold.clear();
}

}  // namespace ruviri
