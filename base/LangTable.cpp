#include "base/LangTable.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "base/LangBuiltin.h"
#include "base/Log.h"
#include "base/ProgramFolder.h"
#include "platform/excel/ExcelOperation.h"
#include "platform/excel/IsolatedWorkbookReader.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/TextCodec.h"

CLangTable g_LangTable;
int g_iLanguage = 1;

CString CLangTable::GetLangText(int id) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (id < 0 || id >= static_cast<int>(m_texts->size()))
        return CString();
    return (*m_texts)[static_cast<size_t>(id)];
}

int CLangTable::GetCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_texts->size());
}

void CLangTable::SetTexts(std::vector<CString> texts) {
    auto replacement = std::make_shared<const Texts>(std::move(texts));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.swap(replacement);
    // The old list is released after the lock, outside the lookups' way.
}

void CLangTable::Clear() {
    SetTexts({});
}

namespace {

enum class ReadResult { Ok, CannotOpen };

ReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadResult::CannotOpen;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return ReadResult::CannotOpen;
    bytes = std::move(content).str();
    return ReadResult::Ok;
}

// One text per line; CR LF and LF both end a line; a last line without a line end still counts.
std::vector<CString> SplitLines(const std::string& text) {
    std::vector<CString> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r')
            --length;
        lines.emplace_back(text.substr(start, length));
        if (last)
            break;
        start = end + 1;
    }
    return lines;
}

std::vector<CString> BuiltinEnglish() {
    std::vector<CString> texts;
    texts.reserve(static_cast<size_t>(ruviri::kBuiltinEnglishTextCount));
    for (int i = 0; i < ruviri::kBuiltinEnglishTextCount; ++i)
        texts.emplace_back(ruviri::kBuiltinEnglishTexts[i]);
    return texts;
}

}  // namespace

bool LoadLangFile(CLangTable& table, const CString& path) {
    // The new texts replace the old ones in one step, so a lookup from another thread during the
    // reload reads the old or the new file, never an empty or a half table.
    if (path.IsEmpty()) {
        table.Clear();
        return false;
    }
    std::string bytes;
    if (ReadWholeFile(path.GetString(), bytes) != ReadResult::Ok) {
        table.Clear();
        return true;
    }
    table.SetTexts(SplitLines(ruviri::DecodeOutsideText(bytes)));
    return true;
}

CString GetLangText(const CLangTable& table, int id) {
    return table.GetLangText(id);
}

CString GetLangText(int id) {
    return g_LangTable.GetLangText(id);
}

void ClearLangTable(CLangTable& table) {
    table.Clear();
}

namespace {

std::string JoinLines(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        out += text;
        out += '\n';
    }
    return out;
}

void WriteLangFile(const std::string& path, const std::vector<std::string>& texts) {
    // The Part skips a file that cannot be written without telling the operator; the log keeps a note.
    if (!ruviri::WriteFileAtomically(path, JoinLines(texts))) {
        const std::string note = " cannot write the language file " + path;
        WriteLog(note.c_str());
    }
}

}  // namespace

bool ConvertLangWorkbook(const CString& workbookPath) {
    if (workbookPath.IsEmpty())
        return false;

    // The whole workbook is read before either file is touched, so a failure leaves both files whole.
    // The workbook library reads it in a child process: on a damaged file it may crash or hang, and
    // that must end in this message, not in the program's end.
    std::vector<std::string> english;
    std::vector<std::string> other;
    try {
        WorkbookTexts texts = ReadWorkbookIsolated(workbookPath.GetString(), [](CExcelOperation& excel) {
            WorkbookTexts lists(2);
            for (int row = 1;; ++row) {
                const CExcelCellValue first = excel.GetCellValue(1, row, 1);
                if (first.IsEmpty())
                    break;
                lists[0].push_back(first.ToText());
                const CExcelCellValue second = excel.GetCellValue(1, row, 2);
                if (second.IsEmpty())
                    break;
                lists[1].push_back(second.ToText());
            }
            return lists;
        });
        texts.resize(2);
        english = std::move(texts[0]);
        other = std::move(texts[1]);
    } catch (const CWorkbookReadError& error) {
        CString message;
        message.Format("无法打开语言工作簿// Cannot open the language workbook:\n%s",
                       workbookPath.GetString());
        // Written out like the line above: the shipped workbook must hold exactly the table's
        // texts, so no new table text is added for these two lines.
        CString reason;
        switch (error.GetReason()) {
            case CWorkbookReadError::Reason::Crashed:
                reason =
                    "工作簿读取器在此损坏的工作簿上中止,未转换任何内容。// The workbook reader stopped on "
                    "this damaged workbook; nothing was converted.";
                break;
            case CWorkbookReadError::Reason::TimedOut:
                reason.Format(
                    "工作簿读取器未在 %d 秒内完成,未转换任何内容。// The workbook reader did not "
                    "finish within %d s; nothing was converted.",
                    static_cast<int>(kWorkbookReadTimeLimit.count() / 1000),
                    static_cast<int>(kWorkbookReadTimeLimit.count() / 1000));
                break;
            default:
                break;
        }
        if (!reason.IsEmpty())
            message += "\n" + reason;
        const std::string note = std::string(" ") + error.what();
        WriteLog(note.c_str());
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        return true;
    }

    const std::string folder = ruviri::ProgramFolder() + "/Lang";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    WriteLangFile(folder + "/ENGLISH.txt", english);
    WriteLangFile(folder + "/OTHER.txt", other);
    AfxMessageBox("done", MB_OK);
    return true;
}

namespace ruviri {

std::string LangFilePath(int language) {
    return ProgramFolder() + (language == 2 ? "/Lang/OTHER.txt" : "/Lang/ENGLISH.txt");
}

std::string LangWorkbookPath() {
    return ProgramFolder() + "/Lang/KRVesource.xls";
}

namespace {

// Reads a language file for the start-up load; false when it cannot serve as the language file
// (missing, unreadable, empty, or holding NUL bytes, as a binary or a UTF-16 file would).
bool ReadUsableLangFile(const std::string& path, std::vector<CString>& texts) {
    std::string bytes;
    if (ReadWholeFile(path, bytes) != ReadResult::Ok)
        return false;
    if (bytes.empty() || bytes.find('\0') != std::string::npos)
        return false;
    texts = SplitLines(DecodeOutsideText(bytes));
    return !texts.empty();
}

void ReportUnusableFile(const std::string& path) {
    const std::string note = " the language file cannot be used: " + path;
    WriteLog(note.c_str());
    CString message;
    message.Format("语言文件无法使用// The language file cannot be used:\n%s", path.c_str());
    AfxMessageBox(message, MB_OK | MB_ICONWARNING);
}

// Fills the numbers missing at the end of a short file from the built-in English texts.
void FillFromBuiltin(const std::string& path, std::vector<CString>& texts) {
    if (static_cast<int>(texts.size()) >= kBuiltinEnglishTextCount)
        return;
    CString note;
    note.Format(" the language file %s holds %d texts of %d; the rest are the built-in English texts",
                path.c_str(), static_cast<int>(texts.size()), kBuiltinEnglishTextCount);
    WriteLog(note);
    for (int i = static_cast<int>(texts.size()); i < kBuiltinEnglishTextCount; ++i)
        texts.emplace_back(kBuiltinEnglishTexts[i]);
}

}  // namespace

LangSource LoadLanguageTexts(int language) {
    std::vector<CString> texts;
    const std::string wanted = LangFilePath(language);
    if (ReadUsableLangFile(wanted, texts)) {
        FillFromBuiltin(wanted, texts);
        g_LangTable.SetTexts(std::move(texts));
        return LangSource::SettingFile;
    }
    ReportUnusableFile(wanted);

    const std::string english = LangFilePath(1);
    if (english != wanted) {
        if (ReadUsableLangFile(english, texts)) {
            FillFromBuiltin(english, texts);
            g_LangTable.SetTexts(std::move(texts));
            return LangSource::EnglishFile;
        }
        const std::string note = " the language file cannot be used: " + english;
        WriteLog(note.c_str());
    }
    WriteLog(" the built-in English texts are used");
    g_LangTable.SetTexts(BuiltinEnglish());
    return LangSource::BuiltIn;
}

}  // namespace ruviri
