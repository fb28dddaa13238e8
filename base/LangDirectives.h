#pragma once
// The printf directives of a language text ("%d", "%s", "%.2f", ...), in order: both languages of a
// text must hold the same ones, because the caller fills them.
#include <regex>
#include <string>
#include <vector>

namespace ruviri {

inline std::vector<std::string> FormatDirectives(const std::string& text) {
    static const std::regex directive(
        R"(%[-+ #0]*(\*|\d+)?(\.(\*|\d+))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcsp%])");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), directive); it != std::sregex_iterator();
         ++it)
        found.push_back(it->str());
    return found;
}

}  // namespace ruviri
