#include "platform/nestkernel/DxfPrepass.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

// Whether dxflib reads a value line as the pre-pass's stripped value: of a value it drops only the
// trailing CR and LF, where the copy has the blanks at both ends stripped too. (stripped is a part
// of raw, so equal sizes mean equal values.)
bool ReadsAsStripped(std::string_view raw, std::string_view stripped) {
    while (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) {
        raw.remove_suffix(1);
    }
    return raw.size() == stripped.size();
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

// An optional minus and digits with at most one point, at least one digit and no more than a few
// dozen on either side of the point: such a number is never out of a double's range, so it is
// finite without being parsed. Nearly every coordinate of a drawing is written so.
bool IsPlainDecimal(std::string_view text) {
    constexpr size_t kMaxDigits = 30;
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    size_t whole = 0;
    size_t fraction = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++(point ? fraction : whole);
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return whole + fraction > 0 && whole <= kMaxDigits && fraction <= kMaxDigits;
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
    if (IsPlainDecimal(std::string_view(begin, static_cast<size_t>(last - begin)))) {
        return true;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, last, value, std::chars_format::general);
    return error == std::errc() && end == last && std::isfinite(value);
}

// The entity kinds that the extraction reads, and the records that carry no drawing (asked once
// per record: compared by length first).
bool IsReadKind(std::string_view kind) {
    switch (kind.size()) {
        case 3:
            return kind == "ARC";
        case 4:
            return kind == "LINE";
        case 6:
            return kind == "CIRCLE" || kind == "VERTEX" || kind == "SEQEND" || kind == "SPLINE" ||
                   kind == "INSERT";
        case 7:
            return kind == "ELLIPSE";
        case 8:
            return kind == "POLYLINE";
        case 10:
            return kind == "LWPOLYLINE";
        default:
            return false;
    }
}

// The pairs of a read entity whose values nothing takes from dxflib: the handle, the subclass
// markers, the linetype, its scale and the line weight. dxflib keeps every pair of an entity until
// the entity ends, which costs it more than the check costs to leave them out.
bool IsUnreadPair(int code) {
    return code == 5 || code == 100 || code == 6 || code == 48 || code == 370;
}

// A pair that says what dxflib takes when the pair is missing: a colour by layer, and the zero z
// of a line's ends, an arc's or circle's centre or an old-style polyline's vertex (nearly every
// entity of a flat drawing has them). Elsewhere a z may fill a point list of dxflib's own.
bool IsDefaultPair(std::string_view kind, const Pair& pair) {
    if (pair.code == 62) {
        return pair.value == "256";
    }
    if (pair.code != 30 && !(pair.code == 31 && kind == "LINE")) {
        return false;
    }
    return (pair.value == "0" || pair.value == "0.0") &&
           (kind == "LINE" || kind == "ARC" || kind == "CIRCLE" || kind == "VERTEX");
}

// The records at which a piece may start, and those after which nothing of theirs follows (a
// polyline's SEQEND ends its vertices).
bool StartsPiece(std::string_view kind) {
    return kind == "LINE" || kind == "ARC" || kind == "CIRCLE" || kind == "LWPOLYLINE" ||
           kind == "POLYLINE" || kind == "ELLIPSE" || kind == "SPLINE" || kind == "INSERT";
}

bool EndsWhole(std::string_view kind) {
    return (StartsPiece(kind) && kind != "POLYLINE") || kind == "SEQEND";
}

constexpr std::string_view kPieceEnd = "0\nENDSEC\n0\nEOF\n";
constexpr std::string_view kPieceStart = "0\nSECTION\n2\nENTITIES\n";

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
    explicit Prepass(std::string& out, size_t pieceBytes = 0, const DxfPieceSink* sink = nullptr)
        : m_out(out),
          m_pieceBytes(sink != nullptr ? pieceBytes : 0),
          m_sink(sink),
          m_asIs(sink != nullptr && pieceBytes == 0) {}

    DxfPrepassResult Run(std::string_view bytes) {
        m_bytes = bytes;
        if (bytes.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
            m_result.message = "binary DXF is not read; save the drawing as ASCII DXF";
            return m_result;
        }
        size_t pos = 0;
        long long lineNumber = 0;
        // Whether dxflib reads the line as the copy would hold it (see m_asIs).
        bool lineAsIs = true;
        auto nextLine = [&](std::string_view& line, bool value) {
            if (pos >= bytes.size()) {
                return false;
            }
            size_t end = bytes.find('\n', pos);
            if (end == std::string_view::npos) {
                end = bytes.size();
            }
            const std::string_view raw = bytes.substr(pos, end - pos);
            line = Strip(raw);
            lineAsIs = raw.size() <= kMaxLineLength && (!value || ReadsAsStripped(raw, line));
            pos = end + 1;
            ++lineNumber;
            return true;
        };
        std::vector<Pair> record;
        bool sawPair = false;
        bool sawEof = false;
        for (;;) {
            std::string_view codeLine;
            std::string_view valueLine;
            const size_t codeStart = pos;
            if (!nextLine(codeLine, false)) {
                break;
            }
            const bool codeAsIs = lineAsIs;
            if (codeLine.empty() && pos >= bytes.size()) {
                break;
            }
            int code = 0;
            if (!ParseCode(codeLine, code)) {
                m_result.message =
                    "line " + std::to_string(lineNumber) + " holds no group code: not an ASCII DXF file";
                return m_result;
            }
            if (!nextLine(valueLine, true)) {
                // A pair cut off by the end of the file.
                break;
            }
            const bool pairAsIs = codeAsIs && lineAsIs;
            sawPair = true;
            if (code == 0) {
                Flush(record);
                record.clear();
                m_recordStart = codeStart;
                m_recordAsIs = true;
                if (valueLine == "EOF") {
                    sawEof = pos >= bytes.size();
                    break;
                }
            }
            m_recordAsIs = m_recordAsIs && pairAsIs;
            if (code == 999) {
                NoteComment();
            }
            record.push_back(Pair{code, valueLine.substr(0, kMaxLineLength)});
            m_pairsEnd = std::min(pos, bytes.size());
        }
        Flush(record);
        if (!sawPair) {
            m_result.message = "the file holds no DXF group";
            return m_result;
        }
        m_result.ok = true;
        // The file ends with its EOF pair, and nothing before it needed a change: it is its own copy.
        if (m_asIs && sawEof) {
            return m_result;
        }
        // Without its EOF pair, or with more after it, the copy ends there; the pairs up to here
        // stand as they are.
        m_recordStart = m_pairsEnd;
        Diverge();
        if (!m_out.empty() && m_out.back() != '\n') {
            m_out += '\n';
        }
        m_out += "0\nEOF\n";
        return m_result;
    }

    // Whether the file itself is the checked copy (only for a copy in one piece, see m_asIs).
    bool AsIs() const { return m_asIs; }

private:
    // The copy from here on is written pair by pair: up to the record at hand it is the file itself.
    void Diverge() {
        if (!m_asIs) {
            return;
        }
        m_asIs = false;
        m_out.reserve(m_bytes.size() + 16);
        m_out.append(m_bytes.substr(0, m_recordStart));
    }

    // A record goes into the copy as it stands: in the file's own bytes while no record before it
    // changed and dxflib reads its lines as the copy would hold them.
    void Keep(const std::vector<Pair>& pairs) {
        if (m_asIs && m_recordAsIs) {
            return;
        }
        Diverge();
        Write(pairs);
    }

    // A record left out of the copy.
    void Drop() { Diverge(); }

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
        m_recordAsIs = false;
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
            m_sectionStart = m_out.size();
            for (const Pair& pair : record) {
                if (pair.code == 2) {
                    m_section = pair.value;
                }
            }
            NoteSection();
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
            // A block, a section's end or start: no cut follows but at the start of the first
            // ENTITIES section.
            m_cutting = false;
            Keep(record);
            if (kind == "SECTION" && m_section == "ENTITIES" && ++m_entitySections == 1 && m_pieceBytes > 0 &&
                m_headKnown && !m_noCuts) {
                m_cutting = true;
                m_afterWhole = false;
            }
            return;
        }
        // A polyline left out takes its vertices with it, up to its SEQEND.
        if (m_skipVertices) {
            if (kind == "VERTEX") {
                Drop();
                return;
            }
            m_skipVertices = false;
            if (kind == "SEQEND") {
                Drop();
                return;
            }
        }
        if (IsReadKind(kind)) {
            for (const Pair& pair : record) {
                if (IsCoordinateCode(pair.code) && !IsFiniteNumber(pair.value)) {
                    ++m_result.nonFinite;
                    m_skipVertices = kind == "POLYLINE";
                    Drop();
                    return;
                }
            }
            LeaveOutUnreadPairs(kind, record);
        } else if (!kind.empty()) {
            ++m_result.leftOut[std::string(kind)];
        }
        if (m_cutting) {
            if (m_afterWhole && StartsPiece(kind) && m_out.size() >= m_pieceBytes) {
                EndPiece();
            }
            m_afterWhole = EndsWhole(kind);
        }
        Keep(record);
    }

    // The record's first pair (its kind) stays. dxflib takes the last of a code's pairs: a default
    // goes only where its code has no other pair.
    void LeaveOutUnreadPairs(std::string_view kind, std::vector<Pair>& record) {
        m_leaveOut.assign(record.size(), 0);
        bool any = false;
        for (size_t i = 1; i < record.size(); ++i) {
            const Pair& pair = record[i];
            if (IsUnreadPair(pair.code) || (IsDefaultPair(kind, pair) && CountCode(record, pair.code) == 1)) {
                m_leaveOut[i] = 1;
                any = true;
            }
        }
        if (!any) {
            return;
        }
        size_t kept = 1;
        for (size_t i = 1; i < record.size(); ++i) {
            if (m_leaveOut[i] == 0) {
                record[kept++] = record[i];
            }
        }
        record.resize(kept);
        m_recordAsIs = false;
    }

    // The head ends where the first section other than HEADER begins; a HEADER after it would
    // not be in the later pieces' head, so nothing is cut then.
    void NoteSection() {
        if (!m_headKnown) {
            if (m_section != "HEADER") {
                m_head = m_out.substr(0, m_sectionStart);
                m_headKnown = true;
            }
        } else if (m_section == "HEADER") {
            m_noCuts = true;
        }
    }

    // dxflib takes the version of the library that wrote the file from a comment, so a comment
    // after the head would not be in the later pieces' head: no cut follows it.
    void NoteComment() {
        if (m_headKnown) {
            m_noCuts = true;
            m_cutting = false;
        }
    }

    void EndPiece() {
        m_out += kPieceEnd;
        (*m_sink)(std::move(m_out));
        m_out.clear();
        m_out.reserve(m_pieceBytes + m_pieceBytes / 8 + m_head.size() + 64);
        m_out += m_head;
        m_out += kPieceStart;
    }

public:
    // Hands the last piece over: the file itself (owned, when the caller gives it up, else copied)
    // when it is its own copy.
    void Finish(std::string* owned) {
        if (m_sink == nullptr) {
            return;
        }
        if (m_asIs) {
            (*m_sink)(owned != nullptr ? std::move(*owned) : std::string(m_bytes));
            return;
        }
        (*m_sink)(std::move(m_out));
        m_out.clear();
    }

private:
    std::string& m_out;
    // Which pairs of the record at hand leave the copy (LeaveOutUnreadPairs).
    std::vector<char> m_leaveOut;
    // Replacement values of the record being flushed; a deque keeps each in place.
    std::deque<std::string> m_held;
    DxfPrepassResult m_result;
    std::string m_section;
    bool m_skipVertices = false;
    // The pieces: their size, where they go, the file's head, and the state of the cut section.
    size_t m_pieceBytes = 0;
    const DxfPieceSink* m_sink = nullptr;
    std::string m_head;
    size_t m_sectionStart = 0;
    bool m_headKnown = false;
    bool m_noCuts = false;
    int m_entitySections = 0;
    bool m_cutting = false;
    bool m_afterWhole = false;
    // A copy in one piece is the file itself for as long as nothing needs a change: no count
    // lowered or put in, no entity left out, every value line read by dxflib as the copy would
    // hold it (no blank at its ends, none longer than the limit), and the file ending with its EOF
    // pair. The first record that differs writes the file up to it (m_recordStart) into the copy,
    // and the rest is written pair by pair. dxflib reads the same pairs either way.
    std::string_view m_bytes;
    bool m_asIs = false;
    bool m_recordAsIs = true;
    size_t m_recordStart = 0;
    size_t m_pairsEnd = 0;
};

}  // namespace

DxfPrepassResult PrepassDxfBytes(const std::string& bytes, std::string& copy) {
    copy.clear();
    copy.reserve(bytes.size() + 16);
    Prepass prepass(copy);
    return prepass.Run(bytes);
}

namespace {

// owned, when given, holds bytes and may be handed over as the one piece.
DxfPrepassResult PrepassPieces(std::string_view bytes, size_t pieceBytes, const DxfPieceSink& piece,
                               std::string* owned = nullptr) {
    std::string out;
    if (pieceBytes > 0) {
        out.reserve(std::min(bytes.size(), pieceBytes + pieceBytes / 8) + 16);
    }
    Prepass prepass(out, pieceBytes, &piece);
    DxfPrepassResult result = prepass.Run(bytes);
    if (result.ok) {
        prepass.Finish(owned);
    }
    return result;
}

}  // namespace

DxfPrepassResult PrepassDxfPieces(const std::string& bytes, size_t pieceBytes, const DxfPieceSink& piece) {
    return PrepassPieces(bytes, pieceBytes, piece);
}

DxfPrepassResult PrepassDxfFilePieces(const std::string& path, size_t pieceBytes, const DxfPieceSink& piece) {
    DxfPrepassResult result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.message = "the file cannot be opened";
        return result;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error) {
        // Read at once into a buffer of the file's size, left as it is until the read fills it: the
        // drawing may be hundreds of megabytes.
        // (A file read in one piece may be handed on as it was read: see Prepass::m_asIs.)
        const auto length = static_cast<size_t>(size);
        std::string bytes(length, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(length));
        // A file that gave less than its size (it failed or shrank while it was read) would give
        // a part of the drawing as the whole.
        if (static_cast<size_t>(in.gcount()) != length) {
            result.message = "the file cannot be read whole";
            return result;
        }
        if (in.peek() != std::char_traits<char>::eof()) {
            // The file grew since its size was taken: what it grew by too.
            bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string_view view(bytes);
        return PrepassPieces(view, pieceBytes, piece, &bytes);
    }
    std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    const std::string_view view(bytes);
    return PrepassPieces(view, pieceBytes, piece, &bytes);
}

}  // namespace ZavaDivedevuz
