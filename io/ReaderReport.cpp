/*
 * Gathers what a reader refused or passed over and turns it into one text for the message box and
 * the log. An empty refusal string is what marks a file as accepted, so the refusal decides which
 * text is built, which icon is shown and what ShowReaderReport returns. Clear resets both the
 * refusal and the counts.
 */
#include "io/ReaderReport.h"

#include <algorithm>

#include "base/LangBuiltin.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"

void ReaderReport::Refuse(const CString& message) {
    // An empty message would leave the report looking accepted, so "?" takes its place.
    if (m_strRefusal.IsEmpty())
        m_strRefusal = message.IsEmpty() ? CString("?") : message;
}

void ReaderReport::CountNotImported(const std::string& name, int count) {
    // A linear search over a vector keeps the names in the order they were first met, which a
    // sorted map would lose.
    auto found = std::find_if(m_notImported.begin(), m_notImported.end(),
                              [&](const auto& entry) { return entry.first == name; });
    if (found == m_notImported.end())
        m_notImported.emplace_back(name, count);
    else
        found->second += count;
}

int ReaderReport::GetNotImportedCount(const std::string& name) const {
    for (const auto& [known, count] : m_notImported) {
        if (known == name)
            return count;
    }
    return 0;
}

void ReaderReport::Clear() {
    m_strRefusal.Empty();
    m_notImported.clear();
}

CString ReaderReportText(int id) {
    CString text = GetLangText(id);
    // The range check guards the built-in array; an id outside it gives back an empty text.
    if (text.IsEmpty() && id >= 0 && id < ruviri::kBuiltinEnglishTextCount)
        text = ruviri::kBuiltinEnglishTexts[id];
    return text;
}

CString ReaderReport::GetMessageText(const CString& fileName) const {
    CString text;
    if (!IsAccepted()) {
        text = ruviri::FormatLangText(ReportTextId::kRefusedFile, fileName, m_strRefusal);
        return text;
    }
    text = ruviri::FormatLangText(ReportTextId::kImportedWithNotes, fileName);
    // A file full of strange names must still give a box that fits the screen.
    constexpr std::size_t kListedNames = 16;
    // With 20 names the box lists the first 16 and ends with "...".
    const std::size_t listed = std::min(m_notImported.size(), kListedNames);
    for (std::size_t i = 0; i < listed; ++i) {
        CString line;
        line = ruviri::FormatLangText(ReportTextId::kNotImportedCount, m_notImported[i].first,
                                      m_notImported[i].second);
        text += "\n";
        text += line;
    }
    if (m_notImported.size() > listed)
        text += "\n...";
    return text;
}

bool ShowReaderReport(const ReaderReport& report, const CString& fileName) {
    if (report.IsClean())
        return true;
    const CString text = report.GetMessageText(fileName);
    CString logLine = text;
    // Keeps the whole report on one line of the log.
    logLine.Replace("\n", "; ");
    WriteLog(logLine);
    AfxMessageBox(text, report.IsAccepted() ? MB_ICONWARNING : MB_ICONERROR);
    return report.IsAccepted();
}
