// The cutting-curve file (".krv"): the job's own text format. One value a line: the header line,
// optional header keys, one record per curve (attributes, then line, circle and arc groups) and
// "End". Files are written with LF; the readers take LF and CR LF alike.
//
// The readers take outside bytes. Inside a record they stay tolerant (older versions wrote
// files that rely on it: unknown lines are skipped, bad numbers read as 0), but a file that
// cannot be opened, has no header line, ends before its "End" line or holds values no job can
// have is refused with a message naming it, and then nothing of it enters the document: records
// are read into a staging list and the header values applied only once the whole file was read.
#include "io/CuttingCurveFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>

#include "base/LangTable.h"
#include "geometry/entities/Arc.h"
#include "platform/mfc/AtomicFile.h"

namespace {

constexpr const char* kHeaderLine = "KRV_Cutting_Curves_File";
constexpr const char* kRecordStart = "COMPOUNDCURVE_START";
// The end word of a record as the format has always spelled it.
constexpr const char* kRecordEnd = "CUEVE_END";
constexpr const char* kFileEnd = "End";

constexpr int kTextCannotOpen = 1840;
constexpr int kTextNoHeader = 1841;
constexpr int kTextCutOff = 1842;
constexpr int kTextOutOfRange = 1843;
constexpr int kTextTooManyPoints = 1844;
constexpr int kTextCannotWrite = 1845;

// No table is kilometres wide: a larger coordinate, radius or angle is damage, and a circle of
// such a radius would be discretised into more points than memory holds.
constexpr double kMaxValue = 1.0e7;
// Points of all records together; a real job stays far below.
constexpr long long kMaxVertices = 10'000'000;
constexpr double kPi = 3.141592653589793;
constexpr double kStep = 0.5;

// The language text with its %s and %d filled in order. The table's text is never used as a
// printf format, so a translation with a wrong directive cannot crash.
CString FillText(int textId, const std::vector<std::string>& values) {
    std::string text = GetLangText(textId).GetString();
    size_t from = 0;
    for (const std::string& value : values) {
        size_t at = std::string::npos;
        for (size_t i = from; i + 1 < text.size(); ++i) {
            if (text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == 'd')) {
                at = i;
                break;
            }
        }
        if (at == std::string::npos) {
            text += " " + value;
            from = text.size();
            continue;
        }
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return CString(text.c_str());
}

// Prefix parsing: text that is not a number, and a value that is not finite, reads as 0.
double Number(const CString& line) {
    const char* text = line.GetString();
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) {
        return 0.0;
    }
    return value;
}

// A number truncated toward zero into the int range.
int Truncated(const CString& line) {
    const double value = Number(line);
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int Flag(const CString& line) {
    CString text = line;
    text.Trim();
    return text == "1" ? 1 : 0;
}

CString Trimmed(const CString& line) {
    CString text = line;
    text.Trim();
    return text;
}

struct Refusal {
    int textId = 0;
    long long line = 0;
};

// The lines of the file with their numbers, reporting the position to the progress window.
class LineReader {
public:
    LineReader(CStdioFile& file, ruviri::IProgressSink* progress) : m_file(file), m_progress(progress) {
        if (m_progress != nullptr) {
            const ULONGLONG length = m_file.GetLength();
            m_progress->SetRange(0, static_cast<int>(std::min<ULONGLONG>(length, INT_MAX)));
        }
    }

    bool Next(CString& line) {
        if (!m_file.ReadString(line)) {
            return false;
        }
        ++m_line;
        if (m_progress != nullptr && (m_line & 1023) == 0) {
            m_progress->SetPos(static_cast<int>(std::min<ULONGLONG>(m_file.GetPosition(), INT_MAX)));
        }
        return true;
    }
    long long LineNumber() const { return m_line; }

private:
    CStdioFile& m_file;
    ruviri::IProgressSink* m_progress;
    long long m_line = 0;
};

class RecordReader {
public:
    explicit RecordReader(LineReader& lines) : m_lines(lines) {}

    // Reads one record after its start line into a new curve (null when it holds fewer than two
    // vertices). False with the refusal when the file ends inside it or a value is out of range.
    bool Read(std::unique_ptr<CCompoundCurve>& out, Refusal& refusal) {
        auto curve = std::make_unique<CCompoundCurve>();
        CString line;
        auto next = [&]() {
            if (!m_lines.Next(line)) {
                refusal = {kTextCutOff, m_lines.LineNumber()};
                return false;
            }
            return true;
        };
        // The record number, then the attributes. m_iPathParam1 is the router flag, m_bInclined
        // the inclined-angle flag, m_dSpeed1 to m_dSpeed4 the total, step and last-pass depths and
        // the cutter radius, m_iPathParam2 the contour process, m_dCutterValue the cutting speed,
        // m_iPathParam3 and 4 the hole-at-centre and direction-inversion flags, m_iLayer the layer
        // index, m_strLayer the name, m_iAuxB the page flag.
        if (!next()) {
            return false;
        }
        CCompoundCurve& c = *curve;
        struct Field {
            int kind;  // 0 flag, 1 double, 2 int, 3 text
            void* target;
        };
        const Field fields[] = {
            {0, &c.m_bCCW},        {0, &c.m_bClosed},     {0, nullptr},           {0, &c.m_bOuter},
            {1, &c.m_dLength},     {2, &c.m_nLayer},      {2, &c.m_iPathParam1},  {2, &c.m_bInclined},
            {2, &c.m_iAuxA},       {1, &c.m_dSpeed1},     {1, &c.m_dSpeed2},      {1, &c.m_dSpeed3},
            {1, &c.m_dSpeed4},     {2, &c.m_iPathParam2}, {1, &c.m_dCutterValue}, {2, &c.m_iPathParam3},
            {2, &c.m_iPathParam4}, {2, &c.m_iLayer},      {3, &c.m_strLayer},     {2, &c.m_iAuxB},
            {2, &c.m_iRunMark},
        };
        for (const Field& field : fields) {
            if (!next()) {
                return false;
            }
            switch (field.kind) {
                case 0:
                    if (field.target == nullptr) {
                        c.m_bCircle = static_cast<char>(Flag(line));
                    } else {
                        *static_cast<int*>(field.target) = Flag(line);
                    }
                    break;
                case 1:
                    *static_cast<double*>(field.target) = Number(line);
                    break;
                case 2:
                    *static_cast<int*>(field.target) = Truncated(line);
                    break;
                default:
                    *static_cast<CString*>(field.target) = line;
                    break;
            }
        }
        c.m_bLengthValid = 0;

        enum class Open { None, Line, Arc };
        Open open = Open::None;
        double start[3] = {0.0, 0.0, 0.0};
        double centre[3] = {0.0, 0.0, 0.0};
        double radius = 0.0;
        // The four code/value pairs of a group; the code lines are not checked.
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        // The file line of each value, so that a refusal names the line that is wrong.
        long long valueLines[4] = {0, 0, 0, 0};
        auto readGroup = [&]() {
            for (int i = 0; i < 4; ++i) {
                double& value = values[i];
                if (!next() || !next()) {
                    return false;
                }
                value = Number(line);
                valueLines[i] = m_lines.LineNumber();
                if (std::fabs(value) > kMaxValue) {
                    refusal = {kTextOutOfRange, m_lines.LineNumber()};
                    return false;
                }
            }
            return true;
        };
        for (;;) {
            if (!next()) {
                return false;
            }
            const CString word = Trimmed(line);
            if (line == kRecordEnd) {
                break;
            }
            if (word == "LINE_START") {
                if (!readGroup()) {
                    return false;
                }
                std::copy(values, values + 3, start);
                open = Open::Line;
                // A full circle written as its vertices carries its radius in the first line
                // group's 40 value; files that wrote it as a CIRCLE group have 0 there.
                if (c.m_bCircle != 0 && c.m_aVertices.GetSize() == 0 && values[3] > 0.0) {
                    c.m_dRadius = values[3];
                }
            } else if (word == "LINE_END" && open == Open::Line) {
                if (!readGroup()) {
                    return false;
                }
                CDotArray& v = c.m_aVertices;
                bool addStart = v.GetSize() == 0;
                if (!addStart) {
                    const CDot* last = v[v.GetSize() - 1];
                    const double dx = start[0] - last->m_dX;
                    const double dy = start[1] - last->m_dY;
                    const double dz = start[2] - last->m_dZ;
                    addStart = std::sqrt(dx * dx + dy * dy + dz * dz) > 1e-5;
                }
                if (!Budget(addStart ? 2 : 1, refusal)) {
                    return false;
                }
                if (addStart) {
                    v.Add(new CDot(start[0], start[1], start[2]));
                }
                v.Add(new CDot(values[0], values[1], values[2]));
                open = Open::None;
            } else if (word == "CIRCLE") {
                if (!readGroup()) {
                    return false;
                }
                CArc arc(values[0], values[1], values[2], values[3], 0.0, 360.0);
                if (!AppendArc(c, arc, 360.0, refusal)) {
                    return false;
                }
                c.m_bCircle = 1;
                c.m_dRadius = values[3];
            } else if (word == "ARC_START") {
                if (!readGroup()) {
                    return false;
                }
                std::copy(values, values + 3, centre);
                radius = values[3];
                open = Open::Arc;
            } else if (word == "ARC_END" && open == Open::Arc) {
                if (!readGroup()) {
                    return false;
                }
                const double a = values[0];
                const double s = values[1];
                // A sweep beyond a full turn is no arc this format writes.
                if (std::fabs(s) > 2.0 * kPi + 1e-6) {
                    refusal = {kTextOutOfRange, valueLines[1]};
                    return false;
                }
                CArc arc(centre[0], centre[1], centre[2], radius, a * 180.0 / kPi, (a + s) * 180.0 / kPi);
                arc.m_bClockwise = s > 0.0 ? 0 : 1;
                if (!AppendArc(c, arc, std::fabs(s) * 180.0 / kPi, refusal)) {
                    return false;
                }
                open = Open::None;
            }
            // "VERTEX" and every other line are skipped.
        }
        if (c.m_aVertices.GetSize() > 1) {
            c.m_bSelected = 0;
            c.m_bPicked = 0;
            c.m_bUsed = 0;
            c.m_bHoverValid = 0;
            out = std::move(curve);
        } else {
            out.reset();
        }
        return true;
    }

    long long Vertices() const { return m_vertices; }

private:
    bool Budget(long long more, Refusal& refusal) {
        if (m_vertices + more > kMaxVertices) {
            refusal = {kTextTooManyPoints, m_lines.LineNumber()};
            return false;
        }
        m_vertices += more;
        return true;
    }

    // The arc's discretisation at 0.5, every dot appended; its point count is checked against the
    // budget before a single dot is made.
    bool AppendArc(CCompoundCurve& c, CArc& arc, double sweepDegrees, Refusal& refusal) {
        double estimate = 2.0;
        if (arc.m_dRadius > 0.0) {
            const double angularStep = std::min(kStep / arc.m_dRadius * 180.0 / kPi, 1.5);
            estimate += sweepDegrees / angularStep;
        }
        if (!(estimate < static_cast<double>(kMaxVertices)) ||
            !Budget(static_cast<long long>(estimate), refusal)) {
            refusal = {kTextTooManyPoints, m_lines.LineNumber()};
            return false;
        }
        CDotArray dots;
        arc.Discretize(kStep, &dots);
        for (INT_PTR i = 0; i < dots.GetSize(); ++i) {
            c.m_aVertices.Add(dots[i]);
        }
        return true;
    }

    LineReader& m_lines;
    long long m_vertices = 0;
};

// "Layer<index>_Color", case aside, with an index of at most nine digits.
bool LayerColourKey(const CString& key, int& index) {
    const std::string text = key.GetString();
    constexpr size_t kPrefix = 5;  // "Layer"
    constexpr size_t kSuffix = 6;  // "_Color"
    if (text.size() <= kPrefix + kSuffix || text.size() > kPrefix + kSuffix + 9) {
        return false;
    }
    if (CString(text.substr(0, kPrefix).c_str()).CompareNoCase("Layer") != 0 ||
        CString(text.substr(text.size() - kSuffix).c_str()).CompareNoCase("_Color") != 0) {
        return false;
    }
    const std::string digits = text.substr(kPrefix, text.size() - kPrefix - kSuffix);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    index = std::stoi(digits);
    return true;
}

// Reads from the file's position: seeks the header line, reads the header keys when asked, then
// every record up to "End". The staged curves and header values are the caller's on success.
bool ReadStaged(CStdioFile& file, ruviri::IProgressSink* progress, bool readKeys,
                std::vector<std::unique_ptr<CCompoundCurve>>& staged, CuttingCurveHeader& header,
                Refusal& refusal) {
    LineReader lines(file, progress);
    CString line;
    bool found = false;
    while (lines.Next(line)) {
        if (line == kHeaderLine) {
            found = true;
            break;
        }
    }
    if (!found) {
        refusal = {kTextNoHeader, lines.LineNumber()};
        return false;
    }
    RecordReader records(lines);
    auto readRecord = [&]() {
        std::unique_ptr<CCompoundCurve> curve;
        if (!records.Read(curve, refusal)) {
            return false;
        }
        if (curve) {
            staged.push_back(std::move(curve));
        }
        return true;
    };
    bool inKeys = readKeys;
    while (lines.Next(line)) {
        const CString text = Trimmed(line);
        if (text == kFileEnd) {
            return true;
        }
        if (inKeys) {
            if (text == kRecordStart) {
                inKeys = false;
                if (!readRecord()) {
                    return false;
                }
                continue;
            }
            if (text.IsEmpty()) {
                inKeys = false;
                continue;
            }
            const int equals = text.Find('=');
            if (equals < 0) {
                continue;
            }
            CString key = text.Left(equals);
            CString value = text.Mid(equals + 1);
            key.Trim();
            value.Trim();
            if (key.CompareNoCase("MaterialThickness") == 0) {
                header.hasThickness = true;
                header.thickness = Number(value);
            }
            for (int head = 1; head <= 3; ++head) {
                CString name;
                name.Format("Head%d_ManualOrder", head);
                if (key.CompareNoCase(name.GetString()) == 0) {
                    header.hasOrder[head - 1] = true;
                    header.order[head - 1] = Truncated(value) != 0 ? 1 : 0;
                }
            }
            int layer = 0;
            if (LayerColourKey(key, layer)) {
                header.layerColours.emplace_back(layer, static_cast<COLORREF>(Truncated(value)) & 0xFFFFFFu);
            }
            continue;
        }
        if (line == kRecordStart && !readRecord()) {
            return false;
        }
    }
    refusal = {kTextCutOff, lines.LineNumber()};
    return false;
}

std::string PathText(const CString& path) {
    return path.GetString();
}

void Report(const CString& message, CString* error) {
    if (error != nullptr) {
        *error = message;
    } else {
        AfxMessageBox(message);
    }
}

CString RefusalText(const Refusal& refusal, const CString& path) {
    if (refusal.textId == kTextOutOfRange) {
        return FillText(refusal.textId, {PathText(path), std::to_string(refusal.line)});
    }
    return FillText(refusal.textId, {PathText(path)});
}

}  // namespace

bool CuttingCurveFile::IsOne(const CString& path) {
    CStdioFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone)) {
        return false;
    }
    CString line;
    for (int i = 0; i < 4; ++i) {
        if (!file.ReadString(line)) {
            return false;
        }
        if (line == kHeaderLine) {
            return true;
        }
    }
    return false;
}

bool CuttingCurveFile::Read(const CString& path, ruviri::IProgressSink* progress,
                            std::vector<std::unique_ptr<CCompoundCurve>>& curves, CuttingCurveHeader& header,
                            CString* error) {
    CStdioFile file;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone)) {
        Report(FillText(kTextCannotOpen, {PathText(path)}), error);
        return false;
    }
    Refusal refusal;
    if (!ReadStaged(file, progress, true, curves, header, refusal)) {
        Report(RefusalText(refusal, path), error);
        return false;
    }
    return true;
}

bool CuttingCurveFile::ReadRecords(CStdioFile& file, ruviri::IProgressSink* progress,
                                   std::vector<std::unique_ptr<CCompoundCurve>>& curves, CString* error) {
    CuttingCurveHeader header;
    Refusal refusal;
    if (!ReadStaged(file, progress, false, curves, header, refusal)) {
        Report(RefusalText(refusal, file.GetFilePath()), error);
        return false;
    }
    return true;
}

bool CuttingCurveFile::Write(const CString& path, const std::vector<CCompoundCurve*>& curves,
                             const CuttingCurveHeader* header, CString* error) {
    // The layers of the written curves in the job's order, each given its rank.
    std::vector<int> layers;
    for (const CCompoundCurve* curve : curves) {
        if (curve->m_bUsed == 0 && curve->m_iLayer >= 0) {
            layers.push_back(curve->m_iLayer);
        }
    }
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    auto rankOf = [&](int layer) {
        const auto found = std::lower_bound(layers.begin(), layers.end(), layer);
        return found != layers.end() && *found == layer ? static_cast<int>(found - layers.begin()) : -1;
    };
    const ruviri::AtomicWriteResult result =
        ruviri::WriteFileAtomically(PathText(path), [&](CStdioFile& file) {
            file.WriteString(kHeaderLine);
            file.WriteString("\n");
            if (header != nullptr) {
                CString line;
                line.Format("MaterialThickness=%.3f\n", header->thickness);
                file.WriteString(line);
                for (int head = 1; head <= 3; ++head) {
                    line.Format("Head%d_ManualOrder=%d\n", head, header->order[head - 1] != 0 ? 1 : 0);
                    file.WriteString(line);
                }
                std::vector<std::pair<int, COLORREF>> colours;
                for (const auto& [layer, colour] : header->layerColours) {
                    if (const int rank = rankOf(layer); rank >= 0) {
                        colours.emplace_back(rank, colour);
                    }
                }
                std::sort(colours.begin(), colours.end());
                colours.erase(std::unique(colours.begin(), colours.end(),
                                          [](const auto& a, const auto& b) { return a.first == b.first; }),
                              colours.end());
                for (const auto& [rank, colour] : colours) {
                    line.Format("Layer%d_Color=%u\n", rank, static_cast<unsigned>(colour & 0xFFFFFFu));
                    file.WriteString(line);
                }
            }
            int number = 0;
            for (CCompoundCurve* curve : curves) {
                if (curve->m_bUsed == 0) {
                    curve->WriteNumberedTextRecord(
                        &file, ++number, curve->m_iLayer >= 0 ? rankOf(curve->m_iLayer) : curve->m_iLayer);
                }
            }
            file.WriteString(kFileEnd);
            file.WriteString("\n");
            return true;
        });
    if (!result) {
        Report(FillText(kTextCannotWrite, {PathText(path), result.error}), error);
        return false;
    }
    return true;
}
