#pragma once
// Writing a file so that a crash, a full disk or a failing writer never leaves half a
// file: the content goes to a temporary file in the same folder, is flushed to disk,
// and only then renamed over the old file. On failure the old file stays as it was
// and the temporary file is removed.
#include <functional>
#include <string>
#include <string_view>

class CStdioFile;

namespace ruviri {

struct AtomicWriteResult {
    bool ok = false;
    std::string error;  // why it failed, empty on success
    explicit operator bool() const { return ok; }
};

// Writes the bytes as the whole new content of path.
AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// The writer fills the temporary file (an open CStdioFile; its FILE* is m_pStream, and a
// CArchive can be built on it). Returning false or throwing makes the write fail.
AtomicWriteResult WriteFileAtomically(const std::string& path,
                                      const std::function<bool(CStdioFile& file)>& writer);

}  // namespace ruviri
