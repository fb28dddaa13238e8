// The language files: the plain load into a table, and the start-up load of the language setting
// with its checks and its fill from the built-in texts.
#include "base/LangTable.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(language_file) {
    const std::string path = ruviri::fuzz::WriteScratchFile("Lang/ENGLISH.txt", data, size);
    CLangTable table;
    LoadLangFile(table, path.c_str());
    for (int id = 0; id < table.GetCount(); ++id)
        (void)table.GetLangText(id).GetLength();
    (void)ruviri::LoadLanguageTexts(1);
}
