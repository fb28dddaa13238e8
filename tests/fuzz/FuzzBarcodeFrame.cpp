// The barcode reader's decoding of a camera picture and the conversions of the decoded text. The
// bytes are a grey picture, its width the first byte plus one and its rows the rest; the same
// bytes are also taken as decoded text, so the conversions see every sequence.
#include <cstdlib>
#include <opencv2/core.hpp>
#include <string>

#include "tests/fuzz/FuzzTarget.h"
#include "vision/camera/BarcodeDecoder.h"
#include "vision/camera/TextConversion.h"

namespace {

// A text that converts must come back unchanged; one that does not must leave the output alone.
void CheckConversions(const std::string& text) {
    std::u16string wide = u"untouched";
    if (!Utf8ToWide(text, wide)) {
        if (wide != u"untouched")
            std::abort();
        return;
    }
    std::string local;
    if (!WideToLocal(wide, local) || local != text)
        std::abort();
    std::u16string again;
    if (!LocalToWide(local, again) || again != wide)
        std::abort();
}

}  // namespace

RUVIRI_FUZZ_TARGET(barcode_frame) {
    if (size == 0)
        return;
    CheckConversions(std::string(reinterpret_cast<const char*>(data), size));
    const int width = data[0] + 1;
    const int rows = static_cast<int>((size - 1) / static_cast<std::size_t>(width));
    if (rows == 0)
        return;
    const cv::Mat picture(rows, width, CV_8UC1, const_cast<std::uint8_t*>(data + 1));
    for (const std::string& text : DecodeBarcodes(picture))
        CheckConversions(text);
}
