// No language text reaches a printf-style call as its format: the program's sources are read and
// every such call whose format comes from the language table is named. Language texts are filled
// by FormatLangText, which checks their directives first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The source with comments blanked and every string or character literal emptied, line breaks
// kept, so that calls and their arguments can be read by brackets and commas.
std::string CodeOnly(const std::string& source) {
    std::string code;
    code.reserve(source.size());
    size_t i = 0;
    while (i < source.size()) {
        const char c = source[i];
        const char next = i + 1 < source.size() ? source[i + 1] : '\0';
        if (c == '/' && next == '/') {
            while (i < source.size() && source[i] != '\n')
                ++i;
        } else if (c == '/' && next == '*') {
            i += 2;
            while (i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/')) {
                if (source[i] == '\n')
                    code += '\n';
                ++i;
            }
            i += 2;
        } else if (c == 'R' && next == '"') {
            // Raw literal R"delim( ... )delim"
            const size_t open = source.find('(', i + 2);
            const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
            const size_t end = source.find(close, open);
            for (size_t k = i; k < end && k < source.size(); ++k)
                if (source[k] == '\n')
                    code += '\n';
            code += "\"\"";
            i = end == std::string::npos ? source.size() : end + close.size();
        } else if (c == '"' ||
                   (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(source[i - 1]))))) {
            ++i;
            while (i < source.size() && source[i] != c) {
                if (source[i] == '\\')
                    ++i;
                ++i;
            }
            ++i;
            code += c;
            code += c;
        } else {
            code += c;
            ++i;
        }
    }
    return code;
}

// The top-level arguments of the call whose opening bracket is at open.
std::vector<std::string> CallArguments(const std::string& code, size_t open) {
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (size_t i = open + 1; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (depth == 0)
                return arguments;
            --depth;
        } else if (c == ',' && depth == 0) {
            arguments.emplace_back();
            continue;
        }
        arguments.back() += c;
    }
    return arguments;
}

const char* const kLangAccessors = R"((?:GetLangText|LangQ|LangOr|Lang|LangText|LangTextWith)\s*\()";

// The lines of source where a printf-style call takes a language text as its format: a format
// expression that calls one of the language-table accessors, or names a variable that was set
// from one in the same file.
std::vector<int> LangTextsAsFormats(const std::string& source) {
    const std::string code = CodeOnly(source);
    const std::regex accessor(std::string("\\b") + kLangAccessors);
    std::set<std::string> fromLangTable;
    const std::regex assigned(std::string("\\b(\\w+)\\s*(?:=|\\(|\\{)\\s*(?:ruviri::)?") + kLangAccessors);
    for (std::sregex_iterator it(code.begin(), code.end(), assigned), end; it != end; ++it)
        fromLangTable.insert((*it)[1].str());

    // The printf family and the position of the format among its arguments.
    const std::regex call(
        R"(\b(QString::asprintf|AppendFormatV|AppendFormat|FormatV|Format|vsnprintf|snprintf|vsprintf|sprintf|vfprintf|fprintf|vprintf|printf|vasprintf|asprintf|syslog)\s*\()");
    std::vector<int> lines;
    for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
        const std::string name = (*it)[1].str();
        size_t formatAt = 0;
        if (name == "snprintf" || name == "vsnprintf")
            formatAt = 2;
        else if (name == "sprintf" || name == "vsprintf" || name == "fprintf" || name == "vfprintf" ||
                 name == "asprintf" || name == "vasprintf" || name == "syslog")
            formatAt = 1;
        const size_t open = static_cast<size_t>(it->position(0) + it->length(0)) - 1;
        const std::vector<std::string> arguments = CallArguments(code, open);
        if (formatAt >= arguments.size())
            continue;
        const std::string& format = arguments[formatAt];
        bool fromLang = std::regex_search(format, accessor);
        const std::regex word(R"(\b[A-Za-z_]\w*\b)");
        for (std::sregex_iterator w(format.begin(), format.end(), word), wend; !fromLang && w != wend; ++w)
            fromLang = fromLangTable.count(w->str()) != 0;
        if (fromLang)
            lines.push_back(1 +
                            static_cast<int>(std::count(code.begin(), code.begin() + it->position(0), '\n')));
    }
    return lines;
}

TEST(LangFormatSources, TheCheckFindsALanguageTextUsedAsAFormat) {
    struct Case {
        const char* source;
        std::vector<int> lines;
    };
    const std::vector<Case> cases = {
        {"text.Format(GetLangText(12), a);", {1}},
        {"text.Format(GetLangText(kTextSaveFailed).GetString(),\n a, b);", {1}},
        {"x;\nstd::snprintf(buf, sizeof buf, GetLangText(3).GetString(), p);", {2}},
        {"sprintf(buf, LangQ(4).toUtf8().constData(), 1);", {1}},
        {"QString::asprintf(qPrintable(LangOr(5, \"x\")), 2);", {1}},
        {"CString fmt = GetLangText(7);\nCString t;\nt.Format(fmt, 1);", {3}},
        {"CString fmt(ruviri::GetLangText(7));\nt.AppendFormat(fmt.GetString(), 1);", {2}},
        {"fprintf(stderr, Lang(8).c_str());", {1}},
        // Literal formats, the language text as an argument, and the checked formatter pass.
        {"t.Format(\"%s: %d\", GetLangText(1).GetString(), 2);", {}},
        {"std::snprintf(buf, n, \"%s\", LangQ(1).toUtf8().constData());", {}},
        {"t = ruviri::FormatLangText(9, a);", {}},
        {"// t.Format(GetLangText(1));\n/* sprintf(b, GetLangText(2)); */", {}},
        {"t.Format(\"GetLangText(1)\", 2);", {}},
        {"t.Format(kFormat, GetLangText(1));", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LangTextsAsFormats(c.source), c.lines) << c.source;
}

TEST(LangFormatSources, NoLanguageTextIsAPrintfFormatInTheProgram) {
    int files = 0;
    ruviri::test::ForEachProgramSource([&files](const fs::path& file, const std::string& where) {
        ++files;
        for (int line : LangTextsAsFormats(ruviri::test::ReadFileBytes(file)))
            ADD_FAILURE() << where << ":" << line
                          << ": a language text is used as a printf format; fill it with FormatLangText";
    });
    EXPECT_GT(files, 100);
}

}  // namespace
