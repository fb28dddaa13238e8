// The picture size reader of the image import: JPEG, PNG and BMP headers, the format picked by the
// first byte (the reader goes by the file name's ending).
#include <cstdint>

#include "tests/fuzz/FuzzTarget.h"
#include "view/PicSizeReader.h"

RUVIRI_FUZZ_TARGET(image_size) {
    if (size == 0)
        return;
    static const char* const kEndings[] = {".jpg", ".png", ".bmp"};
    const std::string path =
        ruviri::fuzz::WriteScratchFile(std::string("fuzz") + kEndings[data[0] % 3], data + 1, size - 1);
    CPicSizeReader reader;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    reader.GetPicWidthHeight(path.c_str(), width, height);
}
