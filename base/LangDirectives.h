#pragma once
// The printf directives of a language text ("%d", "%s", "%.2f", ...), in order: both languages of a
// text must hold the same ones, because the caller fills them.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ruviri {

// One run of a text: plain bytes, or a directive as written.
struct TextRun {
    bool directive = false;
    std::string text;
};

namespace lang_detail {

inline bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Reads the directive starting at text[start] == '%' as printf would: positions ("1$"), flags,
// width, precision and length modifiers, then the conversion letter. Returns its length, or 0 when
// no letter follows: a percent sign of the text ("(0-100)%", Qt's "%1").
inline size_t DirectiveLength(const std::string& text, size_t start) {
    size_t i = start + 1;
    auto skipDigits = [&] {
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    };
    const size_t digitsStart = i;
    skipDigits();
    if (i > digitsStart && i < text.size() && text[i] == '$')
        ++i;
    else
        i = digitsStart;
    while (i < text.size() && std::strchr("-+ #0'I", text[i]) != nullptr)
        ++i;
    if (i < text.size() && text[i] == '*')
        ++i;
    else
        skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i < text.size() && text[i] == '*')
            ++i;
        else
            skipDigits();
    }
    while (i < text.size() && std::strchr("hlLqjzZt", text[i]) != nullptr)
        ++i;
    const bool letter =
        i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z'));
    return letter ? i + 1 - start : 0;
}

}  // namespace lang_detail

inline std::vector<TextRun> SplitDirectives(const std::string& text) {
    std::vector<TextRun> runs;
    std::string plain;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            plain += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            plain += '%';
            i += 2;
            continue;
        }
        const size_t length = lang_detail::DirectiveLength(text, i);
        if (length == 0) {
            plain += text[i++];
            continue;
        }
        if (!plain.empty())
            runs.push_back({false, std::move(plain)});
        plain.clear();
        runs.push_back({true, text.substr(i, length)});
        i += length;
    }
    if (!plain.empty())
        runs.push_back({false, std::move(plain)});
    return runs;
}

// The directives of text in order, read as printf reads them, also the ones that no caller may
// fill ("%n", "%p", "%*d", "%1$s"); "%%" is a percent sign, not a directive.
inline std::vector<std::string> FormatDirectives(const std::string& text) {
    std::vector<std::string> directives;
    for (const TextRun& run : SplitDirectives(text)) {
        if (run.directive)
            directives.push_back(run.text);
    }
    return directives;
}

}  // namespace ruviri
