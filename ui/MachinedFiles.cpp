/*
 * Lists a folder's entries by age and turns a job code into the file or seal part it names.
 * ResolveJobCode cleans and splits the code, refuses paths, handles the two reserved prefixes, and
 * otherwise looks for a file in widening steps through the private helpers. Filesystem queries
 * take an error_code, so an unreadable item becomes a false, a 0 or a shorter list. No state is
 * kept between calls.
 */
#include "ui/MachinedFiles.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The order is a priority: the name exactly as given comes first, and ".DXF" wins over ".plt" when
// TryExtensions finds both.
constexpr const char* kExtensions[] = {"",     ".DXF", ".dxf", ".dwg", ".plt",
                                       ".PLT", ".PDF", ".pdf", ".AI",  ".ai"};

// A regular file that opens for reading.
bool CanRead(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    // Opening the file is the actual permission test; the stream closes again on return.
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

bool IsFolder(const std::string& folder) {
    std::error_code error;
    // An empty folder must not pass, since joining it with a name would give a path relative to
    // the current directory.
    return !folder.empty() && fs::is_directory(folder, error);
}

// Depth first, each folder's entries in name order; links to folders are not followed.
bool SearchFolder(const fs::path& folder, const std::string& name, std::string& found, int depth) {
    if (depth > 64)
        return false;
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        entries.push_back(*it);
    // Directory order is unspecified, so sorting makes the same file win each time. Name order
    // decides here, not extension order: of part.AI and part.DXF in one subfolder, part.AI is
    // found.
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    for (const fs::directory_entry& entry : entries) {
        std::error_code kind;
        // This skips links to files too, and keeps a link back to a parent from causing a loop.
        if (entry.is_symlink(kind))
            continue;
        if (entry.is_directory(kind)) {
            if (SearchFolder(entry.path(), name, found, depth + 1))
                return true;
            continue;
        }
        const std::string entryName = entry.path().filename().string();
        for (const char* extension : kExtensions)
            if (entryName == name + extension && CanRead(entry.path())) {
                found = entry.path().string();
                return true;
            }
    }
    return false;
}

bool TryExtensions(const std::string& folder, const std::string& name, std::string& found) {
    for (const char* extension : kExtensions) {
        // Joining with an absolute name would discard the folder; ResolveJobCode has refused
        // separators before calling this.
        const fs::path candidate = fs::path(folder) / (name + extension);
        if (CanRead(candidate)) {
            found = candidate.string();
            return true;
        }
    }
    return false;
}

}  // namespace

std::time_t FileWriteTime(const std::filesystem::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error)
        return 0;
    // The file clock may count from another epoch, so the time is converted to the system clock,
    // and then to that clock's own tick, before to_time_t accepts it.
    return std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(time)));
}

std::vector<MachinedFileRecord> ListMachinedFiles(const std::string& folder) {
    std::vector<MachinedFileRecord> records;
    std::error_code error;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.' || name.find('.') == std::string::npos)
            continue;
        records.push_back({CString(name.c_str()), FileWriteTime(it->path())});
    }
    // Entries with equal times keep the order the directory gave them. An unreadable time counts
    // as 0 and so sorts behind recent files.
    std::stable_sort(records.begin(), records.end(),
                     [](const MachinedFileRecord& a, const MachinedFileRecord& b) {
                         return a.m_tLastWrite > b.m_tLastWrite;
                     });
    return records;
}

// Negative days, from a write time in the future, fall into group 0.
int AgeGroupOfDays(long long days) {
    if (days <= 6)
        return 0;
    if (days <= 29)
        return 1;
    if (days > 364)
        return 3;
    return 2;
}

long long WholeDaysBetween(std::time_t then, std::time_t now) {
    // These are periods of 86400 seconds, not calendar days: one second short of a week is 604799
    // / 86400 = 6, still age group 0.
    return static_cast<long long>(now - then) / 86400;
}

// The dot is part of the result. "part.ai" matches on its last three characters; "part.DXF" fails
// there, matches on four and gives ".dxf"; "x.jpeg" gives nothing.
CString ItemExtension(const CString& text) {
    const int length = text.GetLength();
    if (length >= 3) {
        CString last3 = text.Right(3);
        if (last3[0] == '.') {
            last3.MakeLower();
            return last3;
        }
    }
    if (length >= 4) {
        CString last4 = text.Right(4);
        if (last4[0] == '.') {
            last4.MakeLower();
            return last4;
        }
    }
    return CString();
}

// Both slash kinds are refused on every platform. Dots inside a longer name, as in "a..b", are
// allowed.
bool IsPlainItemName(const CString& name) {
    const std::string text = name.GetString();
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos &&
           text.find('\\') == std::string::npos;
}

JobCode ResolveJobCode(const CString& code, const std::string& searchFolder, const std::string& rootFolder) {
    std::string k;
    for (char ch : std::string(code.GetString()))
        if (!std::isspace(static_cast<unsigned char>(ch)))
            k += ch;
    // Empty parts are kept, and even an empty code yields one part, so parts[0] is always valid.
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = k.find('_', start);
        parts.push_back(k.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    JobCode result;
    if (!k.empty() && !IsPlainItemName(CString(k.c_str()))) {
        result.kind = JobCode::Kind::Path;
        return result;
    }
    // The prefix is reserved: with any other number of parts the result stays None and no file is
    // looked for. "Morvane_10_20_5_2_1.5_3" gives a 10, b 20, c 5, n 2, d 1.5 and t 3. Text that
    // is no number reads as 0.
    if (parts[0] == "Morvane") {
        if (parts.size() == 7) {
            result.kind = JobCode::Kind::SealPart;
            result.a = std::atof(parts[1].c_str());
            result.b = std::atof(parts[2].c_str());
            result.c = std::atof(parts[3].c_str());
            result.n = std::atoi(parts[4].c_str());
            result.d = std::atof(parts[5].c_str());
            result.t = std::atof(parts[6].c_str());
        }
        return result;
    }
    // The part needs its own check, because "KRVPath_.." as a whole is neither ".." nor holds a
    // separator. A file name with an underscore makes three parts and gives None.
    if (parts[0] == "KRVPath") {
        // The file must lie in the general files folder itself.
        if (parts.size() == 2 && IsPlainItemName(CString(parts[1].c_str()))) {
            const fs::path path = fs::path(rootFolder) / "GeneralFiles" / parts[1];
            if (CanRead(path)) {
                result.kind = JobCode::Kind::GeneralFile;
                result.path = path.string();
                result.name = parts[1].c_str();
            }
        }
        return result;
    }
    if (k.empty())
        return result;
    std::string found;
    // The conditions do the work by filling found, and the first success ends the chain. The
    // recursive search comes last because it may read a whole tree, so a match in rootFolder wins
    // over one in a subfolder of searchFolder.
    if (CanRead(k)) {
        found = k;
    } else if (IsFolder(searchFolder) && TryExtensions(searchFolder, k, found)) {
    } else if (TryExtensions(rootFolder, k, found)) {
    } else if (IsFolder(searchFolder) && SearchFolder(searchFolder, k, found, 0)) {
    }
    if (!found.empty()) {
        result.kind = JobCode::Kind::File;
        result.path = found;
    }
    return result;
}
