#include "dialogs/SealPartLibrary.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "base/LangTable.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/MessageBox.h"
#include "platform/mfc/NumericLocale.h"
#include "platform/mfc/TextCodec.h"

namespace {

// How the readers of the three files differ. The part-number and class readers were written for
// hand-edited files and trim some lines; the user file is written by the program and read as it
// stands. An empty line may end the reading: where a group may begin, or while skipping lines on
// the way to the next "CLASS_NAME".
enum class AtEmptyLine { EndReading, Skip, SkipOneThenEnd };

struct SealLibRules {
    SealLibKind kind;
    const char* endLine;
    bool trimFirstSearchLine;   // the first line read while looking for a group
    bool trimOtherSearchLines;  // the further lines read while looking for a group
    bool trimGroupLines;        // "_START", "CLASS_END" and the lines between entries
    bool trimEntryName;
    AtEmptyLine whereGroupMayBegin;
    AtEmptyLine whileSkipping;
    bool placeholdersShown;
};

constexpr SealLibRules kRules[] = {
    {SealLibKind::PartNumber, "PN_LIB_END", true, true, true, false, AtEmptyLine::EndReading,
     AtEmptyLine::Skip, true},
    {SealLibKind::Class, "CLASS_LIB_END", true, false, true, true, AtEmptyLine::SkipOneThenEnd,
     AtEmptyLine::EndReading, true},
    {SealLibKind::User, "USER_LIB_END", false, false, false, false, AtEmptyLine::EndReading,
     AtEmptyLine::EndReading, false},
};

const SealLibRules& RulesOf(SealLibKind kind) {
    for (const SealLibRules& rules : kRules) {
        if (rules.kind == kind)
            return rules;
    }
    return kRules[0];
}

// Spaces only, at both ends.
std::string TrimSpaces(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The lines of a text as a C reader's line reading gives them: split at LF, a CR before the LF
// dropped; a last line without a line end is a line, the nothing after a final LF is not.
class LineSource {
public:
    explicit LineSource(std::string text) : m_text(std::move(text)) {}

    bool Next(std::string& line) {
        if (m_at >= m_text.size())
            return false;
        std::size_t end = m_text.find('\n', m_at);
        if (end == std::string::npos)
            end = m_text.size();
        line = m_text.substr(m_at, end - m_at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_at = end + 1;
        return true;
    }

    // Whether anything but blanks and line ends follows.
    bool MoreTextFollows() const {
        return m_at < m_text.size() && m_text.find_first_not_of(" \t\r\n", m_at) != std::string::npos;
    }

private:
    std::string m_text;
    std::size_t m_at = 0;
};

// The C library's conversions, in the "C" locale: a text that is no number reads as 0. An
// infinite or not-a-number value reads as 0 too, and a count is held to the int range.
double ToNumber(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

int ToCount(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::string OneLine(const CString& text) {
    std::string line(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return line;
}

std::mutex g_notesMutex;
std::set<std::string> g_missingTold;
std::set<std::string> g_damagedTold;

std::string LangOr(int number, const char* english) {
    const CString text = GetLangText(number);
    return text.IsEmpty() ? std::string(english) : std::string(text.GetString());
}

// Fills the first "%s" or "%d" of a pattern from the language file with the value; nothing else.
std::string FillIn(const std::string& pattern, const std::string& value) {
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '%' && (pattern[i + 1] == 's' || pattern[i + 1] == 'd'))
            return pattern.substr(0, i) + value + pattern.substr(i + 2);
    }
    return pattern;
}

}  // namespace

bool operator==(const CSealLibEntry& a, const CSealLibEntry& b) {
    return a.m_strClassName == b.m_strClassName && a.m_strPartName == b.m_strPartName && a.m_dD1 == b.m_dD1 &&
           a.m_dD2 == b.m_dD2 && a.m_n == b.m_n && a.m_dL == b.m_dL && a.m_dK == b.m_dK && a.m_dT == b.m_dT;
}

bool operator==(const CSealLibGroup& a, const CSealLibGroup& b) {
    return a.m_strName == b.m_strName && a.m_entries == b.m_entries;
}

CSealLibEntry MakeSealLibPlaceholder(const CString& groupName) {
    CSealLibEntry entry;
    entry.m_strClassName = groupName;
    entry.m_strPartName = kSealLibPlaceholder;
    return entry;
}

std::string SealLibReadReport::WhatWasLeftOut() const {
    std::string what;
    auto add = [&what](const std::string& part) {
        if (!what.empty())
            what += "; ";
        what += part;
    };
    if (entriesWithoutEnd > 0) {
        add(FillIn(LangOr(SealLibTexts::kEntryWithoutEndText,
                          "%d entries without their closing line \"_END\" were left out"),
                   std::to_string(entriesWithoutEnd)));
    }
    if (entryCutOff) {
        add(LangOr(SealLibTexts::kEntryCutOffText,
                   "its last entry was cut off by the end of the file and was left out"));
    }
    if (groupCutOff) {
        add(LangOr(SealLibTexts::kGroupCutOffText,
                   "the last group was cut off by the end of the file; its entries were kept"));
    }
    if (stoppedEarly) {
        add(LangOr(SealLibTexts::kStoppedEarlyText,
                   "an empty line ended the reading and the lines after it were left out"));
    }
    return what;
}

SealLibReadReport ParseSealLib(SealLibKind kind, std::string_view bytes, CSealLib& library) {
    const SealLibRules& rules = RulesOf(kind);
    const ruviri::CNumericLocaleScope numbers;
    SealLibReadReport report;
    report.opened = true;
    library.clear();
    LineSource source(ruviri::DecodeOutsideText(bytes));
    std::string line;
    auto stopAtEmptyLine = [&] { report.stoppedEarly = source.MoreTextFollows(); };

    while (true) {
        // Look for the next group.
        if (!source.Next(line))
            return report;
        if (rules.trimFirstSearchLine)
            line = TrimSpaces(line);
        if (line.empty()) {
            if (rules.whereGroupMayBegin != AtEmptyLine::SkipOneThenEnd) {
                stopAtEmptyLine();
                return report;
            }
            if (!source.Next(line))
                return report;
            if (line.empty()) {
                stopAtEmptyLine();
                return report;
            }
        }
        bool groupFound = true;
        while (line != "CLASS_NAME") {
            if (line == rules.endLine || !source.Next(line)) {
                groupFound = false;
                break;
            }
            if (rules.trimOtherSearchLines)
                line = TrimSpaces(line);
            if (line.empty() && rules.whileSkipping != AtEmptyLine::Skip) {
                stopAtEmptyLine();
                return report;
            }
        }
        if (!groupFound)
            return report;

        // The group: its name is taken whole.
        CSealLibGroup group;
        if (!source.Next(line)) {
            report.groupCutOff = true;
            return report;
        }
        group.m_strName = CString(line);
        bool groupClosed = false;
        while (source.Next(line)) {
            if (rules.trimGroupLines)
                line = TrimSpaces(line);
            if (line == "CLASS_END") {
                groupClosed = true;
                break;
            }
            if (line != "_START")
                continue;
            // Name, six values and the closing line; an entry is stored only once it is complete.
            std::string fields[8];
            int got = 0;
            while (got < 8 && source.Next(fields[got]))
                ++got;
            if (got < 8) {
                report.entryCutOff = true;
                break;
            }
            if (fields[7] != "_END") {
                ++report.entriesWithoutEnd;
                continue;
            }
            CSealLibEntry entry;
            entry.m_strClassName = group.m_strName;
            entry.m_strPartName = CString(rules.trimEntryName ? TrimSpaces(fields[0]) : fields[0]);
            entry.m_dD1 = ToNumber(fields[1]);
            entry.m_dD2 = ToNumber(fields[2]);
            entry.m_n = ToCount(fields[3]);
            entry.m_dL = ToNumber(fields[4]);
            entry.m_dK = ToNumber(fields[5]);
            entry.m_dT = ToNumber(fields[6]);
            group.m_entries.push_back(entry);
        }
        library.push_back(std::move(group));
        if (!groupClosed) {
            report.groupCutOff = true;
            return report;
        }
    }
}

SealLibReadReport ReadSealLibFile(SealLibKind kind, const std::string& path, CSealLib& library) {
    library.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SealLibReadReport{};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseSealLib(kind, bytes, library);
}

std::string FormatUserLib(const CSealLib& library) {
    const ruviri::CNumericLocaleScope numbers;
    std::string text = "USER_LIB_START";
    bool first = true;
    auto size = [](double value) {
        CString number;
        number.Format("%.2f", value);
        return std::string(number.GetString());
    };
    for (const CSealLibGroup& group : library) {
        if (first)
            text += "\r\n";
        first = false;
        text += "CLASS_NAME\r\n";
        text += OneLine(group.m_strName) + "\r\n";
        for (const CSealLibEntry& entry : group.m_entries) {
            text += "_START\r\n";
            text += OneLine(entry.m_strPartName) + "\r\n";
            text += size(entry.m_dD1) + "\r\n";
            text += size(entry.m_dD2) + "\r\n";
            text += std::to_string(entry.m_n) + "\r\n";
            text += size(entry.m_dL) + "\r\n";
            text += size(entry.m_dK) + "\r\n";
            text += size(entry.m_dT) + "\r\n";
            text += "_END\r\n";
        }
        text += "CLASS_END\r\n";
    }
    text += "USER_LIB_END";
    return text;
}

bool WriteUserLibFile(const CSealLib& library, const std::string& path, std::string* error) {
    const ruviri::AtomicWriteResult result = ruviri::WriteFileAtomically(path, FormatUserLib(library));
    if (!result.ok && error != nullptr)
        *error = result.error;
    return result.ok;
}

bool IsSealLibEntryShown(SealLibKind kind, const CSealLibEntry& entry, const CString& filter) {
    if (!RulesOf(kind).placeholdersShown && entry.m_strPartName == kSealLibPlaceholder)
        return false;
    return filter.IsEmpty() || entry.m_strPartName.Find(filter.GetString()) >= 0;
}

std::string SealLibFolder() {
    return ruviri::ProgramFolder() + "/SealPartLib";
}

CString SealPartParaPath() {
    return CString(ruviri::ProgramFolder() + "/KRVParameters/SealPartPara.ini");
}

const char* SealLibFileName(SealLibKind kind) {
    switch (kind) {
        case SealLibKind::PartNumber:
            return "/PN_LIB.txt";
        case SealLibKind::Class:
            return "/CLASS_LIB.txt";
        case SealLibKind::User:
            return "/USER_LIB.txt";
    }
    return "";
}

void NoteSealLibRead(SealLibKind kind, const std::string& path, const SealLibReadReport& report) {
    if (!report.opened) {
        ruviri::NoteLibraryFileMissing(path);
        if (kind == SealLibKind::User)
            return;
        {
            std::lock_guard lock(g_notesMutex);
            if (!g_missingTold.insert(path).second)
                return;
        }
        AfxMessageBox(FillIn(LangOr(SealLibTexts::kMissingFileText,
                                    "The seal part library %s does not exist; its part of the library "
                                    "tree stays empty."),
                             path)
                          .c_str(),
                      MB_ICONWARNING);
        return;
    }
    if (report.ReadWhole()) {
        ruviri::NoteLibraryFileLoaded(path);
        return;
    }
    if (kind != SealLibKind::User) {
        // The standard files are never rewritten: one message a run is enough.
        std::lock_guard lock(g_notesMutex);
        if (!g_damagedTold.insert(path).second) {
            WriteLog(("error - " + path + " could not be read whole: " + report.WhatWasLeftOut()).c_str());
            return;
        }
    }
    // The note also arranges the copy "<file>.bak" before the next save of the file; only the
    // user library is ever saved.
    ruviri::NoteLibraryFileNotReadWhole(path, report.WhatWasLeftOut());
}

void ResetSealLibNotes() {
    std::lock_guard lock(g_notesMutex);
    g_missingTold.clear();
    g_damagedTold.clear();
}
