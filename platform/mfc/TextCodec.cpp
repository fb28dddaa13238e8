#include "platform/mfc/TextCodec.h"

#include <iconv.h>

#include <cerrno>

namespace ruviri {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Runs the converter over all bytes and closes it. At a sequence that it cannot convert,
// onInvalid(out, rest) appends a replacement and returns how many bytes of rest to skip.
template <typename OnInvalid>
std::string Convert(iconv_t converter, std::string_view bytes, std::size_t expectedSize,
                    OnInvalid onInvalid) {
    std::string out;
    out.reserve(expectedSize);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = ::iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        const std::size_t skip = onInvalid(out, std::string_view(in, inLeft));
        in += skip;
        inLeft -= skip;
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    ::iconv_close(converter);
    return out;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        unsigned int code;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string DecodeGbk(std::string_view bytes) {
    iconv_t converter = ::iconv_open("UTF-8", "GBK");
    if (converter == reinterpret_cast<iconv_t>(-1))
        converter = ::iconv_open("UTF-8", "GB18030");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep ASCII, mark the rest.
        std::string out;
        for (char ch : bytes) {
            if (static_cast<unsigned char>(ch) < 0x80) {
                out.push_back(ch);
            } else {
                out += kReplacement;
            }
        }
        return out;
    }
    return Convert(converter, bytes, bytes.size() * 3 / 2 + 4, [](std::string& out, std::string_view) {
        // EILSEQ or EINVAL (a sequence cut short at the end): skip one byte.
        out += kReplacement;
        return std::size_t{1};
    });
}

namespace {

// The length of the valid UTF-8 sequence at the start of bytes, 1 when there is none.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    const unsigned char lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > 1 && length <= bytes.size() && IsValidUtf8(bytes.substr(0, length)))
        return length;
    return 1;
}

}  // namespace

std::string EncodeGbk(std::string_view utf8) {
    iconv_t converter = ::iconv_open("GBK", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        // No converter: keep ASCII, mark the rest.
        std::string out;
        for (std::size_t i = 0; i < utf8.size(); i += Utf8SequenceLength(utf8.substr(i)))
            out.push_back(static_cast<unsigned char>(utf8[i]) < 0x80 ? utf8[i] : '?');
        return out;
    }
    return Convert(converter, utf8, utf8.size(), [](std::string& out, std::string_view rest) {
        // A character without a GBK form, or bytes that are not UTF-8: one '?' for it.
        out.push_back('?');
        return Utf8SequenceLength(rest);
    });
}

std::string DecodeOutsideText(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            bytes.remove_prefix(kByteOrderMark.size());
        return std::string(bytes);
    }
    return DecodeGbk(bytes);
}

}  // namespace ruviri
