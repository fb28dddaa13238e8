#include "platform/nestkernel/DxfPrepass.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace ZavaDivedevuz {

namespace {

// dxflib reads a line into a buffer of 1024 bytes; a longer line would split into two and shift
// every pair after it.
constexpr size_t kMaxLineLength = 1000;
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";

// A group pair; the value is a view of the file's bytes, or of a replacement the pre-pass holds.
struct Pair {
    int code = 0;
    std::string_view value;
};

// Leading blanks and trailing blanks, CR and LF go, as dxflib strips them.
std::string_view Strip(std::string_view line) {
    while (!line.empty() &&
           (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
        line.remove_prefix(1);
    }
    return line;
}

bool ParseCode(std::string_view text, int& code) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    return error == std::errc() && end == text.data() + text.size() && code >= 0;
}

// The group codes of real numbers that place geometry: points, distances, angles, scales,
// extrusion.
bool IsCoordinateCode(int code) {
    return (code >= 10 && code <= 59) || (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059);
}

bool IsFiniteNumber(std::string_view text) {
    // dxflib reads a comma as a decimal point; nearly no value has one, and the others are read
    // from a copy with points.
    std::string copy;
    if (text.find(',') != std::string_view::npos) {
        copy.assign(text);
        for (char& c : copy) {
            if (c == ',') {
                c = '.';
            }
        }
        text = copy;
    }
    const char* begin = text.data();
    const char* const last = text.data() + text.size();
    if (!text.empty() && text[0] == '+') {
        ++begin;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, last, value, std::chars_format::general);
    return error == std::errc() && end == last && std::isfinite(value);
}

// The entity kinds that the extraction reads, and the records that carry no drawing.
const std::set<std::string, std::less<>>& ReadKinds() {
    static const std::set<std::string, std::less<>> kinds = {
        "LINE", "ARC", "CIRCLE", "LWPOLYLINE", "POLYLINE", "VERTEX", "SEQEND", "ELLIPSE", "SPLINE", "INSERT"};
    return kinds;
}

bool IsStructureRecord(std::string_view kind) {
    return kind == "SECTION" || kind == "ENDSEC" || kind == "BLOCK" || kind == "ENDBLK" || kind == "EOF";
}

int CountCode(const std::vector<Pair>& pairs, int code) {
    int count = 0;
    for (const Pair& pair : pairs) {
        if (pair.code == code) {
            ++count;
        }
    }
    return count;
}

class Prepass {
public:
    explicit Prepass(std::string& out) : m_out(out) {}

    DxfPrepassResult Run(std::string_view bytes) {
        if (bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
            m_result.message = "binary DXF is not read; save the drawing as ASCII DXF";
            return m_result;
        }
        size_t pos = 0;
        long long lineNumber = 0;
        auto nextLine = [&](std::string_view& line) {
            if (pos >= bytes.size()) {
                return false;
            }
            size_t end = bytes.find('\n', pos);
            if (end == std::string_view::npos) {
                end = bytes.size();
            }
            line = Strip(bytes.substr(pos, end - pos));
            pos = end + 1;
            ++lineNumber;
            return true;
        };
        std::vector<Pair> record;
        bool sawPair = false;
        for (;;) {
            std::string_view codeLine;
            std::string_view valueLine;
            if (!nextLine(codeLine)) {
                break;
            }
            if (codeLine.empty() && pos >= bytes.size()) {
                break;
            }
            int code = 0;
            if (!ParseCode(codeLine, code)) {
                m_result.message =
                    "line " + std::to_string(lineNumber) + " holds no group code: not an ASCII DXF file";
                return m_result;
            }
            if (!nextLine(valueLine)) {
                // A pair cut off by the end of the file.
                break;
            }
            sawPair = true;
            if (code == 0) {
                Flush(record);
                record.clear();
                if (valueLine == "EOF") {
                    break;
                }
            }
            record.push_back(Pair{code, valueLine.substr(0, kMaxLineLength)});
        }
        Flush(record);
        if (!sawPair) {
            m_result.message = "the file holds no DXF group";
            return m_result;
        }
        m_out += "0\nEOF\n";
        m_result.ok = true;
        return m_result;
    }

private:
    void Write(const std::vector<Pair>& pairs) {
        for (const Pair& pair : pairs) {
            char code[16];
            const auto [end, error] = std::to_chars(code, code + sizeof code, pair.code);
            static_cast<void>(error);
            m_out.append(code, end);
            m_out += '\n';
            m_out += pair.value;
            m_out += '\n';
        }
    }

    // A value the pre-pass puts in, held until the record is written.
    std::string_view Hold(std::string value) {
        m_held.push_back(std::move(value));
        return m_held.back();
    }

    // A count no larger than the pairs of its kind in the same entity. A missing count is put in
    // before the items: dxflib would otherwise reuse the count and buffer of the entity before.
    void Clamp(std::vector<Pair>& pairs, int countCode, int itemCode) {
        const int present = CountCode(pairs, itemCode);
        if (CountCode(pairs, countCode) == 0) {
            pairs.insert(pairs.begin() + 1, Pair{countCode, Hold(std::to_string(present))});
            return;
        }
        for (Pair& pair : pairs) {
            if (pair.code != countCode) {
                continue;
            }
            long long stated = 0;
            const auto [end, error] =
                std::from_chars(pair.value.data(), pair.value.data() + pair.value.size(), stated);
            (void)end;
            if (error != std::errc() || stated > present || stated < 0) {
                pair.value = Hold(std::to_string(present));
                ++m_result.clampedCounts;
            }
        }
    }

    void Flush(std::vector<Pair>& record) {
        if (record.empty()) {
            return;
        }
        Emit(record);
        m_held.clear();
    }

    void Emit(std::vector<Pair>& record) {
        const std::string_view kind = record.front().code == 0 ? record.front().value : std::string_view();
        if (kind == "SECTION") {
            for (const Pair& pair : record) {
                if (pair.code == 2) {
                    m_section = pair.value;
                }
            }
        }
        // dxflib reads these counts wherever the entity stands, also in a section of another or a
        // damaged name, and sizes its buffers by them: they are checked in every section.
        if (kind == "LWPOLYLINE") {
            Clamp(record, 90, 10);
        } else if (kind == "SPLINE") {
            Clamp(record, 72, 40);
            Clamp(record, 73, 10);
            Clamp(record, 74, 11);
        } else if (kind == "LEADER") {
            Clamp(record, 76, 10);
        }
        const bool drawingSection = m_section == "ENTITIES" || m_section == "BLOCKS";
        if (!drawingSection || IsStructureRecord(kind)) {
            if (kind == "ENDSEC") {
                m_section.clear();
            }
            Write(record);
            return;
        }
        // A polyline left out takes its vertices with it, up to its SEQEND.
        if (m_skipVertices) {
            if (kind == "VERTEX") {
                return;
            }
            m_skipVertices = false;
            if (kind == "SEQEND") {
                return;
            }
        }
        if (ReadKinds().count(kind) != 0) {
            for (const Pair& pair : record) {
                if (IsCoordinateCode(pair.code) && !IsFiniteNumber(pair.value)) {
                    ++m_result.nonFinite;
                    m_skipVertices = kind == "POLYLINE";
                    return;
                }
            }
        } else if (!kind.empty()) {
            ++m_result.leftOut[std::string(kind)];
        }
        Write(record);
    }

    std::string& m_out;
    // Replacement values of the record being flushed; a deque keeps each in place.
    std::deque<std::string> m_held;
    DxfPrepassResult m_result;
    std::string m_section;
    bool m_skipVertices = false;
};

}  // namespace

DxfPrepassResult PrepassDxfBytes(const std::string& bytes, std::string& copy) {
    copy.clear();
    copy.reserve(bytes.size() + 16);
    Prepass prepass(copy);
    return prepass.Run(bytes);
}

DxfPrepassResult PrepassDxfFile(const std::string& path, const std::string& copyPath) {
    DxfPrepassResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.message = "the file cannot be opened";
        return result;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = std::move(buffer).str();
    std::string copy;
    result = PrepassDxfBytes(bytes, copy);
    if (!result.ok) {
        return result;
    }
    std::ofstream out(copyPath, std::ios::binary | std::ios::trunc);
    out.write(copy.data(), static_cast<std::streamsize>(copy.size()));
    out.close();
    if (!out) {
        result.ok = false;
        result.message = "no room for the working copy in the temporary folder";
    }
    return result;
}

}  // namespace ZavaDivedevuz
