#include "io/PolyLineCore/ArchiveText.h"

#include <algorithm>
#include <string>

namespace ruviri::io {

CString ReadArchiveText(CArchive& ar) {
    CFile* file = ar.GetFile();
    if (file == nullptr)
        return CString();
    const ULONGLONG length = file->GetLength();
    std::string bytes;
    constexpr ULONGLONG kChunk = 1 << 20;
    while (bytes.size() < length) {
        const std::size_t before = bytes.size();
        const auto want = static_cast<std::size_t>(std::min<ULONGLONG>(kChunk, length - before));
        bytes.resize(before + want);
        const UINT got = ar.Read(bytes.data() + before, static_cast<UINT>(want));
        bytes.resize(before + got);
        if (got == 0)
            break;
    }
    // Fewer bytes than the file's length: the archive did not start at the file's beginning.
    ASSERT(bytes.size() == length);
    return CString(std::move(bytes));
}

}  // namespace ruviri::io
