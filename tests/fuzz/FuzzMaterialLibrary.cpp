// The material library's reader: load, then save what was loaded and load that again (every list
// ends with its closing entry, and the saver writes what the reader takes).
#include <cstdlib>

#include "machine/parameters/MaterialInfo.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(material_library) {
    const std::string path = ruviri::fuzz::WriteScratchFile("MaterialInfo.lib", data, size);
    MaterialInfoList lists[kMaterialListCount];
    LoadMaterialInfoLib(lists, path);
    for (int type = 0; type < kMaterialListCount; ++type) {
        if (!EndsWithClosingMaterial(lists[type]))
            std::abort();
        for (INT_PTR i = 0; i < lists[type].GetSize(); ++i) {
            if (lists[type][i].m_dToolIndex != type)
                std::abort();  // an entry sits in the list of its own tool type
        }
    }
    const std::string copy = path + ".saved";
    if (!SaveMaterialInfoLib(lists, copy))
        return;
    MaterialInfoList again[kMaterialListCount];
    LoadMaterialInfoLib(again, copy);
    for (int type = 0; type < kMaterialListCount; ++type) {
        if (again[type].GetSize() != lists[type].GetSize())
            std::abort();
    }
}
