#pragma once
// A language text written to attack a message: were it used as a printf format, "%s" and "%p" would
// read arguments that are not there and "%n" would write through one.
#include <algorithm>
#include <string>
#include <vector>

#include "base/LangTable.h"

namespace ruviri::test {

inline std::string CraftedLangText() {
    std::string text = "%s%n";
    for (int i = 0; i < 20; ++i)
        text += "%p";
    return text;
}

// The language table as it stands with text id replaced by text.
inline void ReplaceLangText(int id, const std::string& text) {
    std::vector<CString> texts;
    const int count = std::max(g_LangTable.GetCount(), id + 1);
    for (int i = 0; i < count; ++i)
        texts.push_back(i == id ? CString(text.c_str()) : g_LangTable.GetLangText(i));
    g_LangTable.SetTexts(std::move(texts));
}

}  // namespace ruviri::test
