/*
 * Holds the shared helpers behind the entry readers: building numbered keys, judging whether a
 * text is a number, and cutting a real number to an int. CheckedIniReader asks Readable before
 * each number entry; Readable passes the raw text to IsNumberText and lists the entry when it
 * fails, and the field then keeps its value.
 */
#include "machine/parameters/ParameterFileIo.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace ruviri {

CString NumberedKey(const char* prefix, int number, const char* member) {
    CString key;
    key.Format("%s%d%s", prefix, number, member);
    return key;
}

bool IsNumberText(const CString& text) {
    std::string_view rest(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
    // std::from_chars accepts a minus sign but no leading plus, so "+5" would be refused without
    // this.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    if (rest.empty())
        return false;
    double number = 0.0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    // The parse must reach the end, so "12abc" fails; "inf" and "nan" do parse and are refused by
    // isfinite.
    return error == std::errc() && end == rest.data() + rest.size() && std::isfinite(number);
}

bool CheckedIniReader::Readable(const char* section, const CString& key) {
    const int keynum = ini.FindKey(section);
    const int valuenum = ini.FindValue(keynum, key);
    // A missing entry is not listed as unreadable; the caller goes on to read it.
    if (valuenum < 0)
        return true;
    const CString& text = ini.keys[keynum].values[valuenum];
    if (IsNumberText(text))
        return true;
    unreadable.push_back({section, key, text, ini.keys[keynum].lines[valuenum]});
    return false;
}

int TruncateToInt(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    // Held before the cast, which is undefined outside the int range: 3e9 gives 2147483647, while
    // 2.7 passes through and gives 2.
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace ruviri
