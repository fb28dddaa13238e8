#pragma once
// Text from outside files (language files, DXF, PLT, G-code, older INI files): UTF-8
// when the bytes are valid UTF-8, else GBK, the encoding of older Chinese installations.
#include <string>
#include <string_view>

namespace ruviri {

bool IsValidUtf8(std::string_view bytes);

// The bytes as UTF-8: unchanged when they are valid UTF-8 (a leading byte order mark is
// dropped), else decoded as GBK; a byte sequence that is not GBK either becomes U+FFFD.
std::string DecodeOutsideText(std::string_view bytes);

// GBK bytes decoded to UTF-8, with U+FFFD for sequences that are not GBK.
std::string DecodeGbk(std::string_view bytes);

// UTF-8 text encoded as GBK, for code that works on GBK byte pairs. A character with no GBK
// form, and each byte that is not UTF-8, becomes '?'.
std::string EncodeGbk(std::string_view utf8);

}  // namespace ruviri
