// The DXF drawing as the nesting kernel extracts it: the checking pre-pass, dxflib's parse of the
// checked copy and the expansion of blocks into items.
#include <string>

#include "platform/nestkernel/NestFacade.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(dxf_extraction) {
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.dxf", data, size);
    std::string message;
    ZavaDivedevuz::NestFacade::ExtractGeomItems(path, &message);
}
