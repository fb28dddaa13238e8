#pragma once
// Small shape fonts built in the tests, in each of the compiled layouts and the source form.
#include <cstdint>
#include <string>
#include <vector>

namespace ruviri::test {

struct TestShape {
    std::uint16_t code = 0;
    std::string name;  // stored with its zero byte
    std::vector<std::uint8_t> bytes;
};

inline void PutWord(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

inline void PutLong(std::string& out, std::uint32_t value) {
    PutWord(out, static_cast<std::uint16_t>(value & 0xFFFF));
    PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

inline std::string NameAndBytes(const TestShape& shape) {
    std::string out = shape.name;
    out.push_back('\0');
    out.append(shape.bytes.begin(), shape.bytes.end());
    return out;
}

// A shapes file; with a description entry (code 0) first when description is not empty.
inline std::string ShapesFile(const std::vector<TestShape>& shapes,
                              const std::string& description = "TESTFONT") {
    std::vector<TestShape> entries;
    if (!description.empty())
        entries.push_back({0, description, {6, 2, 2, 0}});
    entries.insert(entries.end(), shapes.begin(), shapes.end());
    std::string out = "AutoCAD-86 shapes 1.0\r\n\x1A";
    PutWord(out, 1);
    PutWord(out, 255);
    PutWord(out, static_cast<std::uint16_t>(entries.size()));
    for (const TestShape& shape : entries) {
        PutWord(out, shape.code);
        PutWord(out, static_cast<std::uint16_t>(NameAndBytes(shape).size()));
    }
    for (const TestShape& shape : entries)
        out += NameAndBytes(shape);
    out.resize(std::max<std::size_t>(out.size(), 40), '\0');
    return out;
}

// A unifont; each record is the shape's name, a zero byte and its bytes, unless raw records
// are given.
inline std::string UnifontFile(const std::vector<TestShape>& shapes) {
    std::string out = std::string("AutoCAD-86 unifont 1.0\r\n\x1A", 25);
    PutLong(out, static_cast<std::uint32_t>(shapes.size()));
    const std::string info = std::string("UNITEST\0", 8) + std::string("\x06\x02\x00\x00\x00\x00", 6);
    PutWord(out, static_cast<std::uint16_t>(info.size()));
    out += info;
    for (const TestShape& shape : shapes) {
        PutWord(out, shape.code);
        const std::string record = NameAndBytes(shape);
        PutWord(out, static_cast<std::uint16_t>(record.size()));
        out += record;
    }
    out.resize(std::max<std::size_t>(out.size(), 40), '\0');
    return out;
}

// A big font: shapes keyed by their two code bytes, first byte high; definitions are an empty
// name (a zero byte) and the shape's bytes.
inline std::string BigfontFile(const std::vector<TestShape>& shapes, int rangeCount = 1) {
    std::string out = std::string("AutoCAD-86 bigfont 1.0\r\n\x1A", 25);
    PutWord(out, 0);
    PutWord(out, static_cast<std::uint16_t>(shapes.size() + 1));
    PutWord(out, static_cast<std::uint16_t>(rangeCount));
    for (int i = 0; i < rangeCount; ++i) {
        PutWord(out, 0x81);
        PutWord(out, 0xFE);
    }
    const std::size_t indexStart = out.size();
    std::size_t offset = indexStart + 8 * (shapes.size() + 1);
    std::string definitions;
    auto putEntry = [&](std::uint16_t code, const std::string& definition) {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
        PutWord(out, static_cast<std::uint16_t>(definition.size()));
        PutLong(out, static_cast<std::uint32_t>(offset));
        offset += definition.size();
        definitions += definition;
    };
    putEntry(0, std::string("BIGTEST\0\x06\x02\x00\x00", 12));
    for (const TestShape& shape : shapes)
        putEntry(shape.code, NameAndBytes(shape));
    out += definitions;
    out.resize(std::max<std::size_t>(out.size(), 40), '\0');
    return out;
}

}  // namespace ruviri::test
