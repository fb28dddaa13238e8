#pragma once
// The bytes a communication dialog sends or has received, with a running byte count, and the
// conversion between raw bytes and the hex text an operator reads and types.
#include "platform/mfc/String.h"

class TextBank {
public:
    TextBank() = default;
    virtual ~TextBank() = default;

    // Replaces the content: a copy of src, or with hex the bytes of the hex pairs in src (blanks,
    // other characters and a lone digit are skipped; parsing stops at a zero character).
    void SetText(const CString& src, bool hex);
    // Appends src as it is, or with hex as a blank and two upper-case hex digits per byte; the
    // count grows by the bytes of src in both modes.
    void AppendText(const CString& src, bool hex);
    int GetCount() const { return m_nCount; }
    const CString& GetText() const { return m_strText; }

    // 1 for a hex digit, 2 for a blank, 0 otherwise.
    static int ClassifyHexChar(char ch);
    // The byte of two hex digits, first digit high.
    static unsigned char HexPairToByte(const char* pair);

private:
    int m_nCount = 0;
    CString m_strText;
};
