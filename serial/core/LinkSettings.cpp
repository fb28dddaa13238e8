/*
 * Converts the link settings between their stored text, numbers joined by '-', and values. Both
 * parsers share SplitFields and ToInt but treat bad input differently: ParseNetConfig rejects the
 * whole text, while ParseBdse replaces only the bad field. The format functions write the field
 * order that the parsers read.
 */
#include "serial/core/LinkSettings.h"

#include <charconv>
#include <climits>
#include <vector>

namespace {

// The fields of "%d-%d-..." where a field may itself start with a minus sign.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // A minus separates only after at least one character of a field; otherwise it is the
        // sign. "-1062731320-0-8899-9000" gives four fields, the first one negative. Empty text
        // gives one empty field.
        if (ch == '-' && !field.empty()) {
            fields.push_back(field);
            field.clear();
        } else {
            field.push_back(ch);
        }
    }
    fields.push_back(field);
    return fields;
}

bool ToInt(const std::string& field, long long min, long long max, long long& value) {
    if (field.empty())
        return false;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The whole field must be a number, so "12a" fails. The value may have been written even when
    // the result is false.
    return error == std::errc() && end == last && value >= min && value <= max;
}

}  // namespace

NetConfig ParseNetConfig(const std::string& text, bool* ok) {
    const NetConfig defaults;
    if (ok != nullptr)
        *ok = false;
    const std::vector<std::string> fields = SplitFields(text);
    if (fields.size() != 4)
        return defaults;
    long long values[4] = {};
    // The address was written as a signed 32-bit number; an unsigned spelling is read too.
    if (!ToInt(fields[0], INT_MIN, UINT_MAX, values[0]) || !ToInt(fields[1], 0, 2, values[1]) ||
        !ToInt(fields[2], 0, 65535, values[2]) || !ToInt(fields[3], 0, 65535, values[3]))
        return defaults;
    NetConfig config;
    // The cast wraps modulo 2^32, so -1062731320 and 3232235976 both give 192.168.1.200.
    config.address = static_cast<std::uint32_t>(values[0]);
    config.protocol = static_cast<int>(values[1]);
    config.destinationPort = static_cast<int>(values[2]);
    config.localPort = static_cast<int>(values[3]);
    if (ok != nullptr)
        *ok = true;
    return config;
}

std::string FormatNetConfig(const NetConfig& config) {
    return std::to_string(static_cast<std::int32_t>(config.address)) + "-" + std::to_string(config.protocol) +
           "-" + std::to_string(config.destinationPort) + "-" + std::to_string(config.localPort);
}

std::array<int, 4> ParseBdse(const std::string& text) {
    std::array<int, 4> indices = {0, 0, 0, 0};
    const std::vector<std::string> fields = SplitFields(text);
    // Missing fields stay 0 and extra ones are ignored: "3-9-1" gives 3, 0, 1, 0, since 9 is
    // outside the list of four data bits.
    for (std::size_t i = 0; i < indices.size() && i < fields.size(); ++i) {
        long long value = 0;
        if (ToInt(fields[i], 0, kSerialListSizes[i] - 1, value))
            indices[i] = static_cast<int>(value);
    }
    return indices;
}

std::string FormatBdse(const std::array<int, 4>& indices) {
    return std::to_string(indices[0]) + "-" + std::to_string(indices[1]) + "-" + std::to_string(indices[2]) +
           "-" + std::to_string(indices[3]);
}

std::string AddressText(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}
