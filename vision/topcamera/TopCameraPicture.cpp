/*
 * Turns camera picture files into colour matrices, with an empty matrix as the sign of failure.
 * ReadTopCameraPicture checks the length and loads the bytes, then DecodeTopCameraPicture tests
 * the format and the end marker before OpenCV decodes them. A cv::Exception from decoding also
 * ends as an empty matrix.
 */
#include "vision/topcamera/TopCameraPicture.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "base/Log.h"
#include "platform/halcon/PictureFormat.h"

namespace {

// Writers may pad a JPEG file after its end marker; this much padding is believed.
constexpr std::size_t kJpegPadding = 64;

// Searches backwards for FF D9 over at most 65 byte pairs: with 1000 bytes the lowest pair is
// 934/935, which leaves exactly 64 bytes of padding. Data without a JPEG start is not judged here.
bool TruncatedJpeg(const unsigned char* data, std::size_t size) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    const std::size_t from = size > kJpegPadding + 2 ? size - kJpegPadding - 2 : 0;
    for (std::size_t i = size - 1; i > from; --i)
        if (data[i - 1] == 0xFF && data[i] == 0xD9)
            return false;
    return true;
}

}  // namespace

cv::Mat DecodeTopCameraPicture(const unsigned char* data, std::size_t size) {
    if (!ruviri::IsReadablePictureData(data, size) || TruncatedJpeg(data, size))
        return {};
    try {
        const cv::Mat bytes(1, static_cast<int>(size), CV_8UC1, const_cast<unsigned char*>(data));
        return cv::imdecode(bytes, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return {};
    }
}

cv::Mat ReadTopCameraPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        WriteLog(("top camera: cannot open the picture " + path).c_str());
        return {};
    }
    // A still is a few megabytes; far beyond that the file is not a camera picture.
    constexpr std::streamoff kMaxBytes = 512LL * 1024 * 1024;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, which the first test catches; the int limit matters because the
    // decoder casts the size to int.
    if (length <= 0 || length > kMaxBytes || length > std::numeric_limits<int>::max()) {
        WriteLog(("top camera: the picture " + path + " is empty or too large").c_str());
        return {};
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    if (in.gcount() != length) {
        WriteLog(("top camera: cannot read the picture " + path).c_str());
        return {};
    }
    cv::Mat image = DecodeTopCameraPicture(bytes.data(), bytes.size());
    if (image.empty())
        WriteLog(("top camera: not a whole picture: " + path).c_str());
    return image;
}
