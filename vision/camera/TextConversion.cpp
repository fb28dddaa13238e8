/*
 * Converts between UTF-8 and UTF-16 strictly: the first malformed sequence or unpaired surrogate
 * fails the whole text, with no replacement character. Both directions go through single code
 * points and build a local result that is moved to the output only at the end. The local
 * conversions simply forward to the UTF-8 ones.
 */
#include "vision/camera/TextConversion.h"

namespace {

// One code point from UTF-8 at i; false for a malformed, overlong or surrogate sequence.
bool DecodeOne(const std::string& s, std::size_t& i, char32_t& cp) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass as
    // ASCII below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    int extra = 0;
    if (b0 < 0x80) {
        cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        cp = b0 & 0x1F;
        extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
        cp = b0 & 0x0F;
        extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
        cp = b0 & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // The last continuation byte must lie inside the string: E2 82 alone has size 2 and needs
    // index 2, so it fails.
    if (i + extra >= s.size() && extra > 0)
        return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point allowed for each number of continuation bytes. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    // The index moves only on success, past the lead byte and its continuation bytes.
    i += extra + 1;
    return true;
}

}  // namespace

bool Utf8ToWide(const std::string& utf8, std::u16string& wide) {
    std::u16string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeOne(utf8, i, cp))
            return false;
        // Above 0xFFFF a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, giving D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    wide = std::move(out);
    return true;
}

bool WideToUtf8(const std::u16string& wide, std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate counts only with a low one right after it; at the end of the text
            // it fails.
            if (i + 1 >= wide.size() || wide[i + 1] < 0xDC00 || wide[i + 1] > 0xDFFF)
                return false;
            // Reverses the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
            // step of i skips the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // For example 0x20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    utf8 = std::move(out);
    return true;
}

bool WideToLocal(const std::u16string& wide, std::string& local) {
    return WideToUtf8(wide, local);
}

bool LocalToWide(const std::string& local, std::u16string& wide) {
    return Utf8ToWide(local, wide);
}
