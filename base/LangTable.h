#pragma once
// The language table: text number n is line n (from 0) of the loaded language file.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mfc/String.h"

// One process-wide list of texts. A load builds the new list aside and swaps it in under the lock,
// so a lookup from a worker thread during a reload sees either the old or the new texts, never a mix.
class CLangTable {
public:
    // A copy of text id; an empty string when there is no such text.
    CString GetLangText(int id) const;
    int GetCount() const;
    // Replaces every text at once.
    void SetTexts(std::vector<CString> texts);
    void Clear();

private:
    using Texts = std::vector<CString>;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Texts> m_texts = std::make_shared<const Texts>();
};

extern CLangTable g_LangTable;
// The language setting mirrored from the machine parameters: 1 English, 2 the second language.
extern int g_iLanguage;

// Empties the table and fills it from the file at path, one text per line (CR LF or LF; the line end
// is not part of the text; a last line without a line end is still a text). A file that is not valid
// UTF-8 is read as GBK. Returns false only for an empty path; a file that cannot be opened leaves the
// table empty and returns true.
bool LoadLangFile(CLangTable& table, const CString& path);
// A copy of text id of the table, or an empty string. Never fails.
CString GetLangText(const CLangTable& table, int id);
// The same on the process-wide table, for callers anywhere in the system.
CString GetLangText(int id);
void ClearLangTable(CLangTable& table);

// Rewrites "Lang/ENGLISH.txt" and "Lang/OTHER.txt" under the program folder from the first worksheet
// of the workbook: row r holds text r - 1, column 1 English, column 2 the second language; the first
// empty cell of column 1 ends both lists, the first empty cell of column 2 ends the second one.
// Returns false only for an empty path. A workbook that cannot be opened shows a message naming it and
// changes neither file. Otherwise both files are written whole (atomically) and "done" is shown.
// The table is not touched; the caller reloads.
bool ConvertLangWorkbook(const CString& workbookPath);

namespace ruviri {

// "Lang/OTHER.txt" for language 2, "Lang/ENGLISH.txt" for any other setting, under the program folder.
std::string LangFilePath(int language);
// "Lang/KRVesource.xls" under the program folder.
std::string LangWorkbookPath();

// Where the texts of LoadLanguageTexts came from.
enum class LangSource {
    SettingFile,  // the file of the setting
    EnglishFile,  // the English file, after the file of the setting could not be used
    BuiltIn,      // the English texts compiled into the program
};

// The start-up and language-switch load of the file of the language setting into g_LangTable.
// A file that is missing, unreadable, empty or holds NUL bytes gives one message naming it and a log
// line; then the English file is tried, and when that cannot be used either, the built-in English
// texts. A file with fewer texts than the built-in table is logged and its missing numbers are filled
// from the built-in English texts, so no caption is left empty.
LangSource LoadLanguageTexts(int language);

}  // namespace ruviri
