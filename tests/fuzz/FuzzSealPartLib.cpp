// The seal part library files: the bytes read as each of the three kinds of file. Whatever was read
// must write out as a user library that reads back whole and writes out the same again, so that a
// rewrite of the user library never changes or drops what the operator sees.
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogs/SealPartLibrary.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(seal_part_lib) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (SealLibKind kind : {SealLibKind::PartNumber, SealLibKind::Class, SealLibKind::User}) {
        CSealLib first;
        ParseSealLib(kind, bytes, first);
        const std::string written = FormatUserLib(first);
        CSealLib second;
        if (!ParseSealLib(SealLibKind::User, written, second).ReadWhole() || second.size() != first.size())
            std::abort();
        if (FormatUserLib(second) != written)
            std::abort();
    }
}
