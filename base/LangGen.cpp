// Build tool: turns the language source table into the two language files and the built-in English
// texts of the program.
//
//   ruviri_langgen <table.tsv> <output folder> <builtin.cpp>
//
// Each table line is "number<TAB>English<TAB>second language<TAB>note"; lines starting with '#' and
// empty lines are skipped. Numbers rise strictly; a number missing from the table becomes "-" in both
// files, because the workbook conversion stops at the first empty cell. The tool refuses a table whose
// texts are empty, or whose two texts of a number hold different format directives.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/LangDirectives.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: ruviri_langgen <table.tsv> <output folder> <builtin.cpp>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    std::map<int, std::pair<std::string, std::string>> texts;
    std::string line;
    int lineNumber = 0;
    int previous = -1;
    bool failed = false;
    auto fail = [&](const std::string& why) {
        std::cerr << argv[1] << ":" << lineNumber << ": " << why << "\n";
        failed = true;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() < 3 || fields.size() > 4) {
            fail("expected number, English, second language and an optional note, separated by tabs");
            continue;
        }
        int number = -1;
        try {
            size_t used = 0;
            number = std::stoi(fields[0], &used);
            if (used != fields[0].size())
                number = -1;
        } catch (...) {
        }
        if (number < 0) {
            fail("bad text number '" + fields[0] + "'");
            continue;
        }
        if (number <= previous)
            fail("text numbers must rise: " + fields[0] + " after " + std::to_string(previous));
        previous = number;
        if (fields[1].empty() || fields[2].empty())
            fail("empty text for number " + fields[0]);
        if (ruviri::FormatDirectives(fields[1]) != ruviri::FormatDirectives(fields[2]))
            fail("the two texts of number " + fields[0] + " hold different format directives");
        texts[number] = {fields[1], fields[2]};
    }
    if (failed)
        return 1;
    if (texts.empty()) {
        std::cerr << argv[1] << ": no texts\n";
        return 1;
    }

    const int count = texts.rbegin()->first + 1;
    std::string english;
    std::string other;
    std::string builtin =
        "// Generated from the language source table by ruviri_langgen; do not edit.\n"
        "#include \"base/LangBuiltin.h\"\n\nnamespace ruviri {\nconst char* const kBuiltinEnglishTexts[] = "
        "{\n";
    for (int i = 0; i < count; ++i) {
        const auto found = texts.find(i);
        const std::string en = found == texts.end() ? "-" : found->second.first;
        const std::string zh = found == texts.end() ? "-" : found->second.second;
        english += en + "\n";
        other += zh + "\n";
        builtin += "    R\"lang(" + en + ")lang\",\n";
    }
    builtin +=
        "};\nconst int kBuiltinEnglishTextCount = " + std::to_string(count) + ";\n}  // namespace ruviri\n";

    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!WriteFile(folder / "ENGLISH.txt", english) || !WriteFile(folder / "OTHER.txt", other) ||
        !WriteFile(argv[3], builtin)) {
        std::cerr << "ruviri_langgen: cannot write the outputs\n";
        return 1;
    }
    return 0;
}
