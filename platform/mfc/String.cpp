/*
 * Implements CString on top of a std::string, with MFC's int indexes, -1 for "not found" and
 * tolerance for null text. Positions and lengths count bytes, not characters. Most editing methods
 * clamp their arguments, while GetAt and SetAt throw on a bad index. The Format family meets in
 * AppendPrintf, and the floating-point parsers meet in _tcstod; both use the "C" locale so that
 * the decimal point does not depend on user settings. Methods built on C string functions stop at
 * an embedded zero byte, while those working on m_str directly see the full length.
 */
#include "platform/mfc/String.h"

#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/mfc/Exception.h"
#include "platform/mfc/NumericLocale.h"

namespace {

// A fixed ASCII set, independent of the locale and usable with negative char values, which isspace
// would not accept.
bool IsSpace(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Only a to z change; bytes above 127 pass through, so UTF-8 text stays intact.
char AsciiUpper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}
char AsciiLower(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// strchr also finds the terminating zero of the set, so a zero byte must be ruled out first or
// trimming would remove it.
bool InSet(char ch, const char* set) {
    return set && ch != '\0' && std::strchr(set, ch) != nullptr;
}

// vsnprintf into text, in the "C" locale.
void AppendPrintf(std::string& text, const char* format, va_list args) {
    if (!format)
        return;
    ruviri::CNumericLocaleScope cLocale;
    va_list copy;
    // The first vsnprintf uses up its argument list; the copy leaves args unread for a second pass
    // with a larger buffer.
    va_copy(copy, args);
    char small[256];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A formatting error adds nothing: AppendFormatV keeps its text, and FormatV ends up with an
    // empty string.
    if (needed < 0)
        return;
    // The count excludes the terminating zero, so 255 bytes fit in the local buffer, while 256
    // need the second pass.
    if (needed < static_cast<int>(sizeof small)) {
        text.append(small, static_cast<std::size_t>(needed));
        return;
    }
    const std::size_t oldSize = text.size();
    // One extra byte makes room for the zero that vsnprintf writes; the last resize cuts it off
    // again so that it does not count as text.
    text.resize(oldSize + static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(text.data() + oldSize, static_cast<std::size_t>(needed) + 1, format, args);
    text.resize(oldSize + static_cast<std::size_t>(needed));
}

}  // namespace

// Copies exactly length bytes, zero bytes included, so text must hold at least that many. Null
// text or a length of 0 or less gives an empty string.
CString::CString(const char* text, int length) {
    if (text && length > 0)
        m_str.assign(text, static_cast<std::size_t>(length));
}

CString& CString::operator=(const char* text) {
    m_str = text ? text : "";
    return *this;
}

CString& CString::operator=(char ch) {
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator=(const std::string& text) {
    m_str = text;
    return *this;
}

char CString::GetAt(int index) const {
    // The index equal to the length is refused too, so the terminating zero cannot be read or
    // overwritten.
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    return m_str[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index < 0 || index >= GetLength())
        AfxThrowInvalidArgException();
    m_str[static_cast<std::size_t>(index)] = ch;
}

// Growing fills with zero bytes and changes the length at once: "abc" has length 10 after
// GetBuffer(10), until ReleaseBuffer cuts it back. The pointer is lost when a later change
// reallocates the string.
char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength())
        m_str.resize(static_cast<std::size_t>(minLength));
    return m_str.data();
}

char* CString::GetBufferSetLength(int length) {
    m_str.resize(static_cast<std::size_t>(std::max(length, 0)));
    return m_str.data();
}

// A negative length means "up to the first zero byte", so the caller must have terminated what it
// wrote. The string can only shrink here: after GetBuffer(10) and writing "hello", ReleaseBuffer()
// leaves length 5.
void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        newLength = static_cast<int>(std::strlen(m_str.c_str()));
    }
    m_str.resize(static_cast<std::size_t>(std::min(newLength, GetLength())));
}

CString& CString::operator+=(const CString& text) {
    m_str += text.m_str;
    return *this;
}

CString& CString::operator+=(const char* text) {
    if (text)
        m_str += text;
    return *this;
}

CString& CString::operator+=(char ch) {
    m_str.push_back(ch);
    return *this;
}

void CString::Append(const char* text, int length) {
    if (text && length > 0)
        m_str.append(text, static_cast<std::size_t>(length));
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(m_str.substr(static_cast<std::size_t>(GetLength() - count)));
}

CString CString::Mid(int first) const {
    // The count is deliberately too large; the other overload cuts it to what remains after first.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    // first must be clamped before count, whose limit depends on it. Mid(4, 10) on "abcdef"
    // becomes first 4, count 2 and gives "ef"; a start past the end gives an empty string.
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_str.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

// A null set is treated as an empty one: nothing is included here, while SpanExcluding then
// returns the text up to the first zero byte.
CString CString::SpanIncluding(const char* charSet) const {
    return Left(static_cast<int>(std::strspn(m_str.c_str(), charSet ? charSet : "")));
}

CString CString::SpanExcluding(const char* charSet) const {
    return Left(static_cast<int>(std::strcspn(m_str.c_str(), charSet ? charSet : "")));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    const std::size_t at = m_str.find(ch, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Unlike the search for a char, start may equal the length; only an empty sub can match there, so
// Find("", 3) on "abc" returns 3.
int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || start > GetLength())
        return -1;
    const std::size_t at = m_str.find(sub, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    const std::size_t at = m_str.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* charSet) const {
    if (!charSet || !*charSet)
        return -1;
    const std::size_t at = m_str.find_first_of(charSet);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char oldChar, char newChar) {
    int count = 0;
    for (char& ch : m_str) {
        if (ch == oldChar) {
            ch = newChar;
            ++count;
        }
    }
    return count;
}

// Searching resumes after each match in the old text, so inserted text is never searched again and
// newText may contain oldText. Replacing "aa" with "b" in "aaa" matches once at 0 and gives "ba".
// Empty or null oldText changes nothing.
int CString::Replace(const char* oldText, const char* newText) {
    if (!oldText || !*oldText)
        return 0;
    // Both texts are copied first, so they may point into this string.
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    std::string result;
    int count = 0;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = m_str.find(from, pos);
        if (at == std::string::npos)
            break;
        result.append(m_str, pos, at - pos);
        result += to;
        pos = at + from.size();
        ++count;
    }
    if (count == 0)
        return 0;
    result.append(m_str, pos, std::string::npos);
    m_str.swap(result);
    return count;
}

int CString::Remove(char ch) {
    const std::size_t before = m_str.size();
    // std::remove moves the kept bytes forward and leaves a stale tail, which erase cuts off; the
    // drop in size is the number removed.
    m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
    return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, char ch) {
    index = std::clamp(index, 0, GetLength());
    m_str.insert(m_str.begin() + index, ch);
    return GetLength();
}

// An index out of range inserts at the nearer end. The return value is the new length, not the
// position.
int CString::Insert(int index, const char* text) {
    index = std::clamp(index, 0, GetLength());
    if (text)
        m_str.insert(static_cast<std::size_t>(index), text);
    return GetLength();
}

int CString::Delete(int index, int count) {
    // A negative index becomes 0 without shortening count: Delete(-2, 3) removes the first three
    // bytes.
    index = std::max(index, 0);
    if (count > 0 && index < GetLength()) {
        count = std::min(count, GetLength() - index);
        m_str.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    }
    return GetLength();
}

// Trimming the right end first leaves fewer bytes for TrimLeft to shift forward.
CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char target) {
    return TrimRight(target).TrimLeft(target);
}
CString& CString::Trim(const char* targets) {
    return TrimRight(targets).TrimLeft(targets);
}

CString& CString::TrimLeft() {
    // Counting first and erasing once shifts the remaining text a single time rather than once per
    // trimmed byte.
    std::size_t n = 0;
    while (n < m_str.size() && IsSpace(m_str[n]))
        ++n;
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(char target) {
    std::size_t n = 0;
    while (n < m_str.size() && m_str[n] == target)
        ++n;
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(const char* targets) {
    std::size_t n = 0;
    while (n < m_str.size() && InSet(m_str[n], targets))
        ++n;
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimRight() {
    while (!m_str.empty() && IsSpace(m_str.back()))
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(char target) {
    while (!m_str.empty() && m_str.back() == target)
        m_str.pop_back();
    return *this;
}

CString& CString::TrimRight(const char* targets) {
    while (!m_str.empty() && InSet(m_str.back(), targets))
        m_str.pop_back();
    return *this;
}

CString& CString::MakeUpper() {
    for (char& ch : m_str)
        ch = AsciiUpper(ch);
    return *this;
}

CString& CString::MakeLower() {
    for (char& ch : m_str)
        ch = AsciiLower(ch);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

// Null compares as an empty string, and bytes after an embedded zero are ignored.
int CString::Compare(const char* text) const {
    return std::strcmp(m_str.c_str(), text ? text : "");
}

// Both sides are lower-cased and compared as unsigned bytes, so bytes above 127 sort after ASCII.
// "abc" against "ABD" gives 'c' - 'd' = -1. Equal bytes that are both zero end the loop with 0.
int CString::CompareNoCase(const char* text) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
        const int cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Start with 0 and pass the same variable back until it is -1. With "a,,b" and ",", the first call
// returns "a" and sets start to 2; the second skips one comma, returns "b" and sets start to 5;
// the third finds 5 beyond the length 4 and sets -1. Runs of delimiters therefore yield no empty
// tokens.
CString CString::Tokenize(const char* delimiters, int& start) const {
    if (!delimiters)
        delimiters = "";
    if (start >= 0 && start < GetLength()) {
        const char* place = m_str.c_str() + start;
        const int skipped = static_cast<int>(std::strspn(place, delimiters));
        if (start + skipped < GetLength()) {
            const int from = start + skipped;
            const int length = static_cast<int>(std::strcspn(place + skipped, delimiters));
            // Steps over the delimiter that ended the token; after the last token this lies past
            // the end, which the range test above allows for.
            start = from + length + 1;
            return Mid(from, length);
        }
    }
    start = -1;
    return CString();
}

void CString::FormatV(const char* format, va_list args) {
    // The result is built in a separate string, so arguments may point into this string's own
    // text.
    std::string text;
    AppendPrintf(text, format, args);
    m_str.swap(text);
}

void CString::AppendFormatV(const char* format, va_list args) {
    AppendPrintf(m_str, format, args);
}

void CString::FormatPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormatPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

CString operator+(const CString& a, const CString& b) {
    return CString(a.str() + b.str());
}
CString operator+(const CString& a, const char* b) {
    return CString(a.str() + (b ? b : ""));
}
CString operator+(const char* a, const CString& b) {
    return CString((a ? a : "") + b.str());
}
CString operator+(const CString& a, char b) {
    return CString(a.str() + b);
}
CString operator+(char a, const CString& b) {
    return CString(a + b.str());
}

// Compares the full lengths, zero bytes included. The overloads taking const char* and the
// ordering operators go through Compare and stop at the first zero byte.
bool operator==(const CString& a, const CString& b) {
    return a.str() == b.str();
}
bool operator==(const CString& a, const char* b) {
    return a.Compare(b) == 0;
}
bool operator==(const char* a, const CString& b) {
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const CString& b) {
    return !(a == b);
}
bool operator<(const CString& a, const CString& b) {
    return a.Compare(b) < 0;
}
bool operator<(const CString& a, const char* b) {
    return a.Compare(b) < 0;
}
// The operands are swapped for Compare, so the sign test is reversed as well; the same holds for
// the other orderings with a const char* on the left.
bool operator<(const char* a, const CString& b) {
    return b.Compare(a) > 0;
}
bool operator>(const CString& a, const CString& b) {
    return a.Compare(b) > 0;
}
bool operator>(const CString& a, const char* b) {
    return a.Compare(b) > 0;
}
bool operator>(const char* a, const CString& b) {
    return b.Compare(a) < 0;
}
bool operator<=(const CString& a, const CString& b) {
    return a.Compare(b) <= 0;
}
bool operator<=(const CString& a, const char* b) {
    return a.Compare(b) <= 0;
}
bool operator<=(const char* a, const CString& b) {
    return b.Compare(a) >= 0;
}
bool operator>=(const CString& a, const CString& b) {
    return a.Compare(b) >= 0;
}
bool operator>=(const CString& a, const char* b) {
    return a.Compare(b) >= 0;
}
bool operator>=(const char* a, const CString& b) {
    return b.Compare(a) <= 0;
}

// With null text *end becomes null; otherwise it points after the number, or at text itself when
// no number was found.
double _tcstod(const char* text, char** end) {
    if (!text) {
        if (end)
            *end = nullptr;
        return 0.0;
    }
    // The locale is passed to the call directly, so the thread's own locale need not be switched
    // and restored.
    return ::strtod_l(text, end, ruviri::CNumericLocaleScope::CLocale());
}

// Text without a number gives 0.0, the same as "0"; use _tcstod with end to tell them apart.
double CStringToDouble(const char* text) {
    return _tcstod(text, nullptr);
}
double _ttof(const char* text) {
    return _tcstod(text, nullptr);
}
double _tstof(const char* text) {
    return _tcstod(text, nullptr);
}
int _ttoi(const char* text) {
    // atoi's result is undefined for a number beyond the int range (a damaged file's
    // 99999999999); such numbers are held at the limits instead.
    if (!text) {
        return 0;
    }
    // strtoll itself stops at the long long limits, so a number of any length reaches the clamp
    // with the right sign. "12abc" gives 12 and "abc" gives 0.
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
int _tstoi(const char* text) {
    return _ttoi(text);
}
long _ttol(const char* text) {
    return text ? std::atol(text) : 0;
}
