// The language files: the plain load into a table, and the start-up load of the language setting
// with its checks and its fill from the built-in texts; every text loaded is filled as its callers
// fill it, with values of the kinds its built-in text asks for.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/LangBuiltin.h"
#include "base/LangDirectives.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Values that fit the directives of the built-in text.
std::vector<ruviri::LangArg> ValuesFor(const std::string& builtIn) {
    std::vector<ruviri::LangArg> values;
    for (const std::string& directive : ruviri::FormatDirectives(builtIn)) {
        switch (directive.back()) {
            case 's':
                values.emplace_back("%s%n%p");
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
                values.emplace_back(2.5);
                break;
            default:
                values.emplace_back(7);
        }
    }
    return values;
}

void FillEveryText(const CLangTable& table) {
    const int count = std::min(table.GetCount(), ruviri::kBuiltinEnglishTextCount);
    for (int id = 0; id < count; ++id) {
        const std::string builtIn = ruviri::kBuiltinEnglishTexts[id];
        if (ruviri::FormatDirectives(builtIn).empty())
            continue;
        bool used = false;
        const CString filled =
            ruviri::FillLangText(table.GetLangText(id).GetString(), builtIn, ValuesFor(builtIn), &used);
        // A text whose placeholders differ from the built-in one is never used.
        if (used &&
            ruviri::FormatDirectives(table.GetLangText(id).GetString()) != ruviri::FormatDirectives(builtIn))
            std::abort();
        (void)filled.GetLength();
    }
}

}  // namespace

RUVIRI_FUZZ_TARGET(language_file) {
    const std::string path = ruviri::fuzz::WriteScratchFile("Lang/ENGLISH.txt", data, size);
    CLangTable table;
    LoadLangFile(table, path.c_str());
    for (int id = 0; id < table.GetCount(); ++id)
        (void)table.GetLangText(id).GetLength();
    FillEveryText(table);
    (void)ruviri::LoadLanguageTexts(1);
    FillEveryText(g_LangTable);
}
