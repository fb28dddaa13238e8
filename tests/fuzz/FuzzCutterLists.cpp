// The cutter information lists ("ToolInfo.lib").
#include "machine/parameters/CutterInfo.h"
#include "tests/fuzz/FuzzTarget.h"

// The loader takes a path, so the bytes go through a scratch file; the height lookup then runs on
// whatever the load left in the lists.
RUVIRI_FUZZ_TARGET(cutter_lists) {
    const std::string path = ruviri::fuzz::WriteScratchFile("ToolInfo.lib", data, size);
    CCutterInfoList lists[kCutterListCount];
    LoadToolInfoFile(lists, path);
    double height = 0.0;
    GetCutterHeight(lists, 7, 0, height);
}
