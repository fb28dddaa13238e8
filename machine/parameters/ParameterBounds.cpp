/*
 * Reports values from parameter files that break their limits, in the log and in a message box.
 * TellValuesOutOfRange handles a whole list: it has the file copied by KeepDamagedParameterFile,
 * then joins one OutOfRangeLine per value into a single message. CountWithinBound judges one count
 * by itself and leaves the file alone; its caller must act on a false result.
 */
#include "machine/parameters/ParameterBounds.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/LangFormat.h"
#include "base/Log.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "platform/mfc/AtomicFile.h"
#include "platform/mfc/MessageBox.h"

namespace ruviri {

namespace {
// "The file %s gives %s = %d, more than the %d ..."
constexpr int kTextCountOutOfBound = 2900;
constexpr int kTextDamagedFileKept = 2830;
constexpr int kTextEntriesOutOfRange = 2910;
constexpr int kTextEntryOutOfRange = 2911;
}  // namespace

// Copies the file as found beside it as "<name>.damaged-<date>-<time>" (a number added when that
// name is taken). Returns the copy's path, empty when there was no file or the copy failed (logged).
std::string KeepDamagedParameterFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // Read in binary and whole, so the copy has the same bytes as the file, line ends included.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string copy = path + ".damaged-" + stamp;
    // The first copy of a second has no number; further ones in that second get "-2", "-3" and so
    // on, so no earlier copy is overwritten.
    for (int n = 2; std::filesystem::exists(copy); ++n)
        copy = path + ".damaged-" + stamp + "-" + std::to_string(n);
    const AtomicWriteResult written = WriteFileAtomically(copy, bytes);
    if (!written) {
        WriteLog(("error - the damaged parameter file could not be kept: " + written.error).c_str());
        return {};
    }
    WriteLog((" the parameter file as found is kept as " + copy).c_str());
    return copy;
}

std::string OutOfRangeLine(const std::string& entry, const FieldRange& range, double taken) {
    char number[32];
    // %g gives at most six significant digits: 12.0 shows as 12 and 0.1234567 as 0.123457.
    std::snprintf(number, sizeof number, "%g", taken);
    return FormatLangText(kTextEntryOutOfRange, entry, range.Text(), number).GetString();
}

void TellValuesOutOfRange(const std::string& path, const std::vector<ValueOutOfRange>& values) {
    if (values.empty())
        return;
    // Copied before the text is built, because the message names the copy. If no copy was made the
    // values are still told, just without that part.
    const std::string kept = KeepDamagedParameterFile(path);
    std::string text = TextOrBuiltin(kTextEntriesOutOfRange) + "\n" + path;
    for (const ValueOutOfRange& value : values) {
        const std::string line = OutOfRangeLine(value.key + "=" + value.text, value.range, value.taken);
        WriteLog(("error - " + path + " " + line).c_str());
        text += "\n" + line;
    }
    if (!kept.empty())
        text += "\n" + TextOrBuiltin(kTextDamagedFileKept) + "\n" + kept;
    AfxMessageBox(text.c_str(), MB_ICONWARNING);
}

bool CountWithinBound(const CString& path, const char* key, long long value, int bound) {
    // The bound itself is allowed: with 1000, a value of 1000 passes and 1001 is refused. The
    // comparison is made in long long, so a value beyond the int range is not cut first.
    if (value <= bound)
        return true;
    const CString text = FormatLangText(kTextCountOutOfBound, path, key, value, bound);
    WriteLog((CString("error - ") + text).GetString());
    AfxMessageBox(text, MB_ICONWARNING);
    return false;
}

}  // namespace ruviri
