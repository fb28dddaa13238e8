/*
 * Holds the job-wide values and the small conversions, parsers and lookups that other code shares.
 * The tagged readers pass a line through one helper that finds and removes the tag, and convert
 * the rest only when it was found, so a caller's value survives a line that does not match. The
 * process lookup walks /proc by executable name, and its id can be handed to the window lookup,
 * which answers null until a finder is installed. The length conversions read the display unit at
 * each call, so a change of unit applies at once.
 */
#include "machine/parameters/GlobalFunctions.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include "geometry/entities/Entity.h"
#include "platform/mfc/TextCodec.h"

int g_iDisplayUnit = 0;
int g_bArrayLayout = 0;
std::atomic<int> g_bImporting{0};
int g_nArrayCells = 0;

namespace {

// Being a static inside the function, the finder is constructed at first use, so it can be
// installed during static initialisation of another source file.
WindowOfProcessFinder& WindowFinder() {
    static WindowOfProcessFinder finder;
    return finder;
}

// The text after the tag, or false when the tag is not in the line.
bool TaggedRest(const CString& line, const CString& tag, CString& rest) {
    CString text = line;
    text.Trim();
    // An empty tag counts as absent. The tag may also match inside a longer word: "dToolIndex:" in
    // "m_dToolIndex:5" leaves "m_5", which reads as the number 0, so callers should pass the whole
    // key with its colon.
    if (tag.IsEmpty() || text.Find(tag) < 0) {
        return false;
    }
    text.Replace(tag, "");
    text.TrimLeft();
    rest = text;
    return true;
}

// The leading integer of the text as atoi reads it, 0 when there is none, held at the int
// limits instead of atoi's undefined result for a number such as 99999999999.
int LeadingInt(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// The file name of the executable of one process: the target of /proc/<pid>/exe, or, when that
// link cannot be read (another user's process), the file name of its first argument.
std::string ExecutableName(const std::filesystem::path& processDir) {
    // The error_code form reports a failure without throwing, which matters because a process can
    // end between the listing of /proc and this read.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink(processDir / "exe", error);
    if (!error) {
        return exe.filename().string();
    }
    std::ifstream cmdline(processDir / "cmdline", std::ios::binary);
    std::string first;
    // Arguments in cmdline are separated by NUL bytes, so reading up to the first one gives the
    // program path. Kernel threads have an empty cmdline and yield an empty name, which never
    // equals a wanted name.
    if (!std::getline(cmdline, first, '\0') || first.empty()) {
        return {};
    }
    return std::filesystem::path(first).filename().string();
}

// Only the directories of /proc whose names are all digits are processes; others, such as "self"
// or "sys", are passed over.
bool IsProcessId(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (char ch : name) {
        if (ch < '0' || ch > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

double UnitToMm(double value) {
    if (g_iDisplayUnit == 1) {
        return value * kMmPerInch;
    }
    return value;
}

double MmToUnit(double value) {
    if (g_iDisplayUnit == 1) {
        // 50 mm is 1.96850... inch and gives 1.9685. Converting that back gives about 49.9999 mm,
        // so a stored length should not be rewritten from its displayed value unless it was
        // edited.
        return std::trunc(value / kMmPerInch * 10000.0) / 10000.0;
    }
    return value;
}

int RoundNearInteger(double value) {
    const double whole = std::trunc(value);
    // The value must lie within the range of int, as the cast is undefined beyond it. The fraction
    // carries the sign of the value: -2.995 splits into -2 and -0.995 and steps to -3.
    int result = static_cast<int>(whole);
    const double fraction = value - whole;
    if (std::fabs(fraction) > 0.99) {
        result += value > 0.0 ? 1 : -1;
    }
    return result;
}

int SplitString(const CString& text, char separator, CStringArray& out) {
    out.RemoveAll();
    int start = 0;
    // "a,,b" gives "a", "" and "b", because two neighbouring separators enclose an empty piece; an
    // empty text gives one empty piece.
    for (int pos = text.Find(separator); pos >= 0; pos = text.Find(separator, start)) {
        out.Add(text.Mid(start, pos - start));
        start = pos + 1;
    }
    out.Add(text.Mid(start));
    return static_cast<int>(out.GetSize());
}

bool GetTaggedDouble(const CString& line, const CString& tag, double& out) {
    CString rest;
    if (!TaggedRest(line, tag, rest)) {
        return false;
    }
    // strtod, not atof: atof's result is undefined for a value out of range such as 1e999.
    out = std::strtod(rest, nullptr);
    return true;
}

bool GetTaggedInt(const CString& line, const CString& tag, int& out) {
    CString rest;
    if (!TaggedRest(line, tag, rest)) {
        return false;
    }
    out = LeadingInt(rest);
    return true;
}

bool GetTaggedText(const CString& line, const CString& tag, CString& out) {
    return TaggedRest(line, tag, out);
}

bool LineHasMarker(const CString& line, const char* marker) {
    CString text = line;
    text.Trim();
    // Only the line is upper-cased, so the marker itself must be passed in upper case.
    text.MakeUpper();
    return text.Find(marker) >= 0;
}

bool ReadLibraryLine(CStdioFile& file, CString& line) {
    CString raw;
    if (!file.ReadString(raw)) {
        return false;
    }
    line = ruviri::DecodeOutsideText(static_cast<const char*>(raw)).c_str();
    return true;
}

int IsProcessRunning(const CString& exeName) {
    const std::string wanted(static_cast<const char*>(exeName));
    if (wanted.empty()) {
        return 0;
    }
    std::error_code error;
    std::filesystem::directory_iterator it("/proc", error);
    if (error) {
        return 0;
    }
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        if (!IsProcessId(name)) {
            continue;
        }
        if (ExecutableName(entry.path()) == wanted) {
            return std::atoi(name.c_str());
        }
    }
    return 0;
}

void SetWindowOfProcessFinder(WindowOfProcessFinder finder) {
    WindowFinder() = std::move(finder);
}

HWND FindWindowOfProcess(int processId) {
    const WindowOfProcessFinder& finder = WindowFinder();
    // Calling an empty std::function throws, so it is tested first.
    return finder ? finder(processId) : nullptr;
}

double FindRootByBisection(const std::function<double(double)>& f, double a, double b) {
    const double fa = f(a);
    const double fb = f(b);
    if (fa * fb > 1e-20) {
        return 0.0;
    }
    double start = a;
    double step = b - a;
    // The search starts at the end where f is negative, and step is signed so that start + step is
    // the other end. From then on start moves only to probes where f is not positive.
    if (!(fa < 0.0)) {
        start = b;
        step = a - b;
    }
    // For x - 3 on [0, 4] the step becomes 2 and probe 2 gives -1, so start moves to 2; the step
    // becomes 1 and probe 3 gives 0, so the loop ends with 3. An interval of length 1 reaches the
    // step limit after 67 halvings, far below the cap.
    for (int pass = 0; pass < 5000; ++pass) {
        step *= 0.5;
        const double probe = start + step;
        const double value = f(probe);
        if (value <= 0.0) {
            start = probe;
        }
        if (std::fabs(step) < 1e-20 || std::fabs(value) < 1e-20) {
            break;
        }
    }
    return start;
}

// The display unit is left alone, as it belongs to the user's view and not to the job; the copy
// count also stays, since it has a meaning only while the layout flag is set.
void ResetJobGlobals() {
    g_bShowSelection = 1;
    g_bImporting = 0;
    g_bArrayLayout = 0;
    g_dPickTolerance = 6.0;
}
