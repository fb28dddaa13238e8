/*
 * Keeps a text and a byte count together: SetText replaces both, AppendText extends both. Hex
 * input is sorted by ClassifyHexChar and turned into bytes by HexPairToByte.
 */
#include "serial/core/TextBank.h"

int TextBank::ClassifyHexChar(char ch) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f'))
        return 1;
    return ch == ' ' ? 2 : 0;
}

// Both characters must already be hex digits, as SetText checks first. The offsets 55 and 87 bring
// 'A' and 'a' to 10, so "4A" gives 16 * 4 + 10 = 74.
unsigned char TextBank::HexPairToByte(const char* pair) {
    int value = 0;
    int weight = 16;
    for (int i = 0; i < 2; ++i) {
        const unsigned char ch = static_cast<unsigned char>(pair[i]);
        int digit = 0;
        if (ch <= '9')
            digit = ch - '0';
        else if (ch <= 'F')
            digit = ch - 55;
        else if (ch <= 'f')
            digit = ch - 87;
        value += weight * digit;
        weight = 1;
    }
    return static_cast<unsigned char>(value);
}

void TextBank::SetText(const CString& src, bool hex) {
    m_nCount = 0;
    if (!hex) {
        m_strText = src;
        m_nCount = src.GetLength();
        return;
    }
    m_strText.Empty();
    const std::string& bytes = src.str();
    // Walks up to the first zero character, as the typed text ends there.
    const std::size_t end = bytes.find('\0');
    const std::size_t length = end == std::string::npos ? bytes.size() : end;
    std::size_t at = 0;
    while (at < length) {
        // Two adjacent digits are needed: "1 2A" drops the lone 1 and stores the single byte 0x2A.
        if (ClassifyHexChar(bytes[at]) == 1 && at + 1 < length && ClassifyHexChar(bytes[at + 1]) == 1) {
            m_strText.AppendChar(static_cast<char>(HexPairToByte(bytes.data() + at)));
            ++m_nCount;
            at += 2;
        } else {
            ++at;
        }
    }
}

void TextBank::AppendText(const CString& src, bool hex) {
    // In hex mode the text outgrows the count: one byte 0x0A adds 1 here but three characters, "
    // 0A".
    m_nCount += src.GetLength();
    if (!hex) {
        m_strText.Append(src.GetString(), src.GetLength());
        return;
    }
    static const char kDigits[] = "0123456789ABCDEF";
    for (const char ch : src.str()) {
        // Unsigned, so that bytes from 0x80 up do not give a negative table index.
        const unsigned char byte = static_cast<unsigned char>(ch);
        m_strText.AppendChar(' ');
        m_strText.AppendChar(kDigits[byte >> 4]);
        m_strText.AppendChar(kDigits[byte & 0x0F]);
    }
}
