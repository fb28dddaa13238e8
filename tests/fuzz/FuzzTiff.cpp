// The TIFF reader: every frame of the chain, with its samples.
#include <cstdint>
#include <vector>

#include "tests/fuzz/FuzzTarget.h"
#include "vision/recognition/TiffReader.h"

RUVIRI_FUZZ_TARGET(tiff) {
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.tif", data, size);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    GetTiffPictureSize(path.c_str(), width, height);
    TiffImageFile* file = OpenTiffFile(path.c_str());
    if (!file)
        return;
    CountTiffFrames(file);
    for (int frame = 0; frame < 8 && TiffIsOk(file); ++frame) {
        const std::uint64_t samples = std::uint64_t(GetTiffWidth(file)) * GetTiffHeight(file);
        // Pictures this small are all the fuzzer's inputs can hold; larger ones only cost memory.
        if (samples > 0 && samples <= (1u << 20) && GetTiffBitsPerSample(file, 0) > 0) {
            // Room for the widest sample (4 bytes), whatever the frame claims.
            std::vector<std::uint8_t> buffer(samples * 4);
            ReadTiffSamples(file, buffer.data(), 0);
        }
        if (!ReadNextTiffFrame(file))
            break;
    }
    CloseTiffFile(file);
}
