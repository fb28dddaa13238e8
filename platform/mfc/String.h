#pragma once
// CString: MFC's text type over UTF-8 bytes. Lengths and indices count bytes, as
// in MFC's multi-byte build. Number formatting and parsing never depend on the
// process locale, so files read and write the same everywhere.
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/mfc/Types.h"

class CString;

namespace ruviri::mfc_detail {
// Format arguments: texts are passed on as C strings, everything else unchanged.
inline const char* FormatArg(const CString& text);
inline const char* FormatArg(const std::string& text) {
    return text.c_str();
}
template <typename T>
inline T FormatArg(T value) {
    static_assert(std::is_trivially_copyable_v<T>, "only C-compatible values can be formatted");
    return value;
}
}  // namespace ruviri::mfc_detail

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const char* text) : m_str(text ? text : "") {}
    CString(const char* text, int length);
    CString(const unsigned char* text) : CString(reinterpret_cast<const char*>(text)) {}
    explicit CString(char ch, int repeat = 1) : m_str(repeat > 0 ? repeat : 0, ch) {}
    CString(std::string text) : m_str(std::move(text)) {}
    explicit CString(std::string_view text) : m_str(text) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* text);
    CString& operator=(char ch);
    CString& operator=(const std::string& text);

    // Length in bytes.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // Characters; an index outside the text throws CInvalidArgException.
    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }

    // The text as a C string; valid until the next change.
    operator const char*() const { return m_str.c_str(); }
    const char* GetString() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    // A writable buffer of at least minLength bytes; ReleaseBuffer(-1) takes the length up to the first 0.
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    void Append(const char* text) { *this += text; }
    void Append(const char* text, int length);
    void AppendChar(char ch) { m_str.push_back(ch); }

    // Parts; counts and positions are clamped to the text as in MFC.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // Searching: the byte index, or -1 when not found.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    // Editing; each returns what MFC returns (replacement count, new length, ...).
    int Replace(char oldChar, char newChar);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& Trim(char target);
    CString& Trim(const char* targets);
    CString& TrimLeft();
    CString& TrimLeft(char target);
    CString& TrimLeft(const char* targets);
    CString& TrimRight();
    CString& TrimRight(char target);
    CString& TrimRight(const char* targets);
    // Upper and lower case change ASCII letters only, so UTF-8 sequences stay intact.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // Comparison by bytes: negative, 0 or positive.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    int Collate(const char* text) const { return Compare(text); }
    int CollateNoCase(const char* text) const { return CompareNoCase(text); }

    // The next token after position start (delimiters skipped); start moves past it,
    // and becomes -1 with an empty result when no token is left.
    CString Tokenize(const char* delimiters, int& start) const;

    // printf formatting in the "C" locale ('.' as the decimal point whatever the
    // process locale says). CString and std::string arguments may be passed directly.
    template <typename... Args>
    void Format(const char* format, const Args&... args) {
        FormatPrintf(format, ruviri::mfc_detail::FormatArg(args)...);
    }
    template <typename... Args>
    void AppendFormat(const char* format, const Args&... args) {
        AppendFormatPrintf(format, ruviri::mfc_detail::FormatArg(args)...);
    }
    void FormatV(const char* format, va_list args);
    void AppendFormatV(const char* format, va_list args);

private:
    void FormatPrintf(const char* format, ...);
    void AppendFormatPrintf(const char* format, ...);

    std::string m_str;
};

inline const char* ruviri::mfc_detail::FormatArg(const CString& text) {
    return text.GetString();
}

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator<(const char* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, const char* b);
bool operator>(const char* a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, const char* b);
bool operator<=(const char* a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, const char* b);
bool operator>=(const char* a, const CString& b);

template <>
struct std::hash<CString> {
    std::size_t operator()(const CString& text) const noexcept {
        return std::hash<std::string>()(text.str());
    }
};

// Text to number in the "C" locale, with the C library's rules: leading white space
// skipped, the longest numeric prefix used, 0 when there is none.
double CStringToDouble(const char* text);
double _ttof(const char* text);
double _tstof(const char* text);
int _ttoi(const char* text);
int _tstoi(const char* text);
long _ttol(const char* text);
// strtod in the "C" locale; end receives the first byte not used.
double _tcstod(const char* text, char** end);
