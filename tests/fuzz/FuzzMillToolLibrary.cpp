// The keyword-block reader of the library files, through the mill-tool information library: load,
// then save what was loaded and load that again (the saver must write what the reader takes).
#include <cstdlib>

#include "machine/parameters/MillToolInfo.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(mill_tool_library) {
    const std::string path = ruviri::fuzz::WriteScratchFile("MillToolInfo.lib", data, size);
    CMillToolInfoList lists[kMillToolTypeCount];
    LoadMillToolInfoLib(lists, path);
    for (int type = 0; type < kMillToolTypeCount; ++type) {
        if (lists[type].GetSize() == 0)
            std::abort();  // every list holds a tool after a load
    }
    const std::string copy = path + ".saved";
    if (!SaveMillToolInfoLib(lists, copy))
        return;
    CMillToolInfoList again[kMillToolTypeCount];
    LoadMillToolInfoLib(again, copy);
    for (int type = 0; type < kMillToolTypeCount; ++type) {
        if (again[type].GetSize() != lists[type].GetSize())
            std::abort();
        for (INT_PTR i = 0; i < lists[type].GetSize(); ++i) {
            if (again[type][i].m_iType != lists[type][i].m_iType)
                std::abort();
        }
    }
}
