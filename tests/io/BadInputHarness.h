#pragma once
// One harness for the bad-input tests of every reader: each case must end in bounded time,
// without a crash (the sanitizer build runs these too), and with the reader's own answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ruviri::test {

template <typename Answer>
struct BadInputCase {
    std::string name;
    std::string bytes;
    std::function<void(const Answer&)> check;  // may be empty: only "ends, no crash"
};

// Generous enough for the sanitizer build; a reader that loops or goes quadratic misses it.
inline constexpr std::chrono::seconds kBadInputTimeLimit{20};

template <typename Answer>
void RunBadInputs(const std::vector<BadInputCase<Answer>>& cases,
                  const std::function<Answer(const std::string&)>& read) {
    for (const BadInputCase<Answer>& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        const Answer answer = read(c.bytes);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, kBadInputTimeLimit);
        if (c.check)
            c.check(answer);
    }
}

// Bytes from a fixed seed, so a failure repeats.
inline std::string NoiseBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 generator(seed);
    std::string out(count, '\0');
    for (char& ch : out)
        ch = static_cast<char>(generator() & 0xFF);
    return out;
}

// A single line of about 10 MB without a line end: the unit repeated.
inline std::string LongLine(const std::string& unit) {
    constexpr std::size_t kSize = 10u << 20;
    std::string out;
    out.reserve(kSize + unit.size());
    while (out.size() < kSize)
        out += unit;
    return out;
}

// The cases every reader gets: an empty file, the sample cut at every 7th byte, binary noise
// and a 10 MB line of longLineUnit (left out when the unit is empty). expect(bytes, answer) checks the
// reader's answer for any of them (the answer a reader gives depends on the bytes, e.g. on their length).
template <typename Answer>
std::vector<BadInputCase<Answer>> StandardBadInputs(
    const std::string& sample, const std::string& longLineUnit,
    const std::function<void(const std::string& bytes, const Answer&)>& expect) {
    std::vector<BadInputCase<Answer>> cases;
    auto add = [&](std::string name, std::string bytes) {
        BadInputCase<Answer> c{std::move(name), std::move(bytes), {}};
        if (expect) {
            const std::string copy = c.bytes;
            c.check = [expect, copy](const Answer& answer) { expect(copy, answer); };
        }
        cases.push_back(std::move(c));
    };
    add("empty file", "");
    for (std::size_t cut = 7; cut < sample.size(); cut += 7)
        add("sample cut at byte " + std::to_string(cut), sample.substr(0, cut));
    add("binary noise", NoiseBytes(64 * 1024, 20240611u));
    if (!longLineUnit.empty())
        add("10 MB line without an end", LongLine(longLineUnit));
    return cases;
}

}  // namespace ruviri::test
