#pragma once
// A language text as the windows show it. The table holds UTF-8.
#include <QString>

#include "base/LangTable.h"

inline QString LangQ(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// With a text to show where the language table has none for the number.
inline QString LangQ(int number, const char* fallback) {
    const CString text = GetLangText(number);
    return text.IsEmpty() ? QString::fromUtf8(fallback) : QString::fromUtf8(text.GetString());
}
