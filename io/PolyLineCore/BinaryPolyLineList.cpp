#include "io/PolyLineCore/BinaryPolyLineList.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "io/NumberLimits.h"
#include "io/PolyLineCore/ArchiveText.h"

namespace {

constexpr double kMarkRadius = 120.0;  // 3 mm at 40 plotter units per millimetre
constexpr int kMarkSegments = 20;

// Stop sets of the instruction parameters.
constexpr std::string_view kStopSkip = "; \nP";
constexpr std::string_view kStopSkipS = "; \nPS";
constexpr std::string_view kStopX = " ,\nPS";
constexpr std::string_view kStopY = "; ,\nPS";
constexpr std::string_view kStopPen = "; \nP";
constexpr std::string_view kStopSiHeight = "; ,\nP";
constexpr std::string_view kStopLabel = ";\n";

bool IsIn(char ch, std::string_view set) {
    return set.find(ch) != std::string_view::npos;
}

}  // namespace

// One parse over the caller's copy of the text. Positions are signed and may pass the end;
// a character looked at past the last one ends a handler.
class HpglParser {
public:
    HpglParser(CBinaryPolyLineList& list, std::string text) : m_list(list), m_text(std::move(text)) {
        m_length = static_cast<long long>(m_text.size());
    }

    void Run();

private:
    char At(long long i) const {
        return (i >= 0 && i < m_length) ? m_text[static_cast<std::size_t>(i)] : '\0';
    }
    bool InText(long long i) const { return i >= 0 && i < m_length; }
    long long SkipTo(long long from, std::string_view stops) const {
        while (from < m_length && !IsIn(m_text[static_cast<std::size_t>(from)], stops))
            ++from;
        return from;
    }
    // atol of the text from `from` up to the first stop character. Stop characters are never
    // digits or signs, so the number ends by itself before any stop; no scan to the stop is made.
    int AtolUntil(long long from, std::string_view stops) const;
    // atof of the text from `from` up to the first stop character; *stop receives its position.
    double AtofUntil(long long from, std::string_view stops, long long* stop) const;
    // Reads x and y from q on into the current point; p is left on y's stop character.
    void ReadPair(long long q, bool rewriteList);

    void Record();
    void EndRun();
    void EmitRun();
    void AddMark(int cx, int cy);

    CBinaryPolyLineList& m_list;
    std::string m_text;
    long long m_length = 0;
    long long m_p = 0;
    CPoint m_point;
    bool m_bPenDown = false;
    bool m_bPositionKnown = false;
    bool m_bPendingMark = false;
    std::vector<CPoint> m_run;
};

int HpglParser::AtolUntil(long long from, std::string_view stops) const {
    auto usable = [&](long long i) { return InText(i) && !IsIn(m_text[static_cast<std::size_t>(i)], stops); };
    long long i = from;
    while (usable(i) && std::isspace(static_cast<unsigned char>(m_text[static_cast<std::size_t>(i)])))
        ++i;
    bool negative = false;
    if (usable(i) && (At(i) == '+' || At(i) == '-')) {
        negative = At(i) == '-';
        ++i;
    }
    long long value = 0;
    while (usable(i) && At(i) >= '0' && At(i) <= '9') {
        // Saturates instead of overflowing; the result is clamped to 32 bits below anyway.
        if (value < std::numeric_limits<long long>::max() / 10 - 10)
            value = value * 10 + (At(i) - '0');
        ++i;
    }
    return ruviri::io::ClampToInt(negative ? -value : value);
}

double HpglParser::AtofUntil(long long from, std::string_view stops, long long* stop) const {
    const long long end = SkipTo(from, stops);
    if (stop != nullptr)
        *stop = end;
    if (from >= end)
        return 0.0;
    const std::string piece =
        m_text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(end - from));
    // "nan" and "inf" are no numbers of the dialect: they read as 0 like any other text.
    const double value = CStringToDouble(piece.c_str());
    return std::isfinite(value) ? value : 0.0;
}

void HpglParser::ReadPair(long long q, bool rewriteList) {
    const long long xStop = SkipTo(q, kStopX);
    m_point.x = AtolUntil(q, kStopX);
    const long long yStart = xStop + 1;
    const long long yStop = SkipTo(yStart, kStopY);
    m_point.y = AtolUntil(yStart, kStopY);
    m_p = yStop;
    if (!rewriteList)
        return;
    if (At(m_p) == 'S') {
        --m_p;
    } else if (At(m_p) == ',') {
        // The next pair of a coordinate list is read as an A instruction.
        m_text[static_cast<std::size_t>(m_p)] = 'A';
        --m_p;
    }
}

void HpglParser::Record() {
    if (static_cast<int>(m_run.size()) >= kMaxPolyLineXPoints) {
        // The point count is 16-bit: a longer run goes on as a new polyline from the last point.
        const CPoint last = m_run.back();
        EmitRun();
        m_run.push_back(last);
    }
    m_run.push_back(m_point);
}

void HpglParser::EmitRun() {
    auto* polyline = new CPolyLineX;
    polyline->SetPoints(m_run.data(), static_cast<WORD>(m_run.size()),
                        static_cast<WORD>(m_list.m_nCurrentPen));
    m_run.clear();
    if (!m_list.Add(polyline))
        delete polyline;
}

void HpglParser::EndRun() {
    Record();
    EmitRun();
}

void HpglParser::AddMark(int cx, int cy) {
    std::vector<CPoint> points;
    points.reserve(kMarkSegments + 1);
    for (int k = 0; k <= kMarkSegments; ++k) {
        const double angle = 2.0 * M_PI * k / kMarkSegments;
        points.emplace_back(ruviri::io::ClampToInt(cx + kMarkRadius * std::cos(angle)),
                            ruviri::io::ClampToInt(cy + kMarkRadius * std::sin(angle)));
    }
    auto* mark = new CPolyLineX;
    mark->SetPoints(points.data(), static_cast<WORD>(points.size()), static_cast<WORD>(m_list.m_nCurrentPen));
    mark->SetMark(true);
    if (!m_list.Add(mark))
        delete mark;
}

void HpglParser::Run() {
    for (m_p = 0; m_p < m_length; ++m_p) {
        const signed char ch = static_cast<signed char>(m_text[static_cast<std::size_t>(m_p)]);
        if (ch < 27 || ch > 'Z')
            continue;
        const char next = At(m_p + 1);
        switch (ch) {
            case 27:  // ESC
                m_p = SkipTo(m_p, kStopSkip);
                break;
            case '#':
                m_p = SkipTo(m_p, kStopSkipS);
                break;
            case 'A':
                if (m_bPenDown)
                    Record();
                if (next != ';' && next != ' ' && next != 'S' && InText(m_p + 1))
                    ReadPair(m_p + 1, true);
                break;
            case 'C':
                if (next == 'I')
                    m_p = SkipTo(m_p, kStopSkipS);
                if (!m_bPenDown && m_bPositionKnown) {
                    AddMark(m_point.x, m_point.y);
                    m_bPendingMark = false;
                } else {
                    m_bPendingMark = true;
                }
                break;
            case 'D':
                if (next == 'I' || next == 'T') {
                    m_p = SkipTo(m_p, kStopSkipS);
                    break;
                }
                Record();
                ++m_p;
                if (At(m_p) != ';' && At(m_p) != ' ' && InText(m_p))
                    ReadPair(m_p, true);
                m_bPenDown = true;
                break;
            case 'F':
                m_p += 2;
                if (At(m_p) != ';')
                    m_p = SkipTo(m_p, kStopSkip);
                break;
            case 'I':
                if (next == 'W')
                    m_p = SkipTo(m_p, kStopSkipS);
                if (At(m_p + 1) == 'N')
                    m_bPendingMark = false;
                break;
            case 'J':
                ++m_p;
                if (At(m_p) != ';' && InText(m_p))
                    m_list.m_nCurrentPen = AtolUntil(m_p, kStopPen);
                break;
            case 'L':
                m_p = SkipTo(m_p + 2, kStopLabel);
                break;
            case 'P':
                if (next == 'N') {
                    ++m_p;
                    long long start = m_p + 1;
                    while (At(start) == ' ')
                        ++start;
                    m_list.m_dPNValue = AtofUntil(start, kStopX, nullptr) / 1000.0;
                } else if (next == 'S') {
                    m_p = SkipTo(m_p + 2, kStopSkipS);
                }
                break;
            case 'S': {
                if (m_bPenDown) {
                    EndRun();
                    m_bPenDown = false;
                }
                const bool sizeInstruction = next == 'I';
                m_p += 2;
                if (sizeInstruction) {
                    long long stop = 0;
                    m_list.m_nCharWidth =
                        ruviri::io::ClampToInt(std::trunc(AtofUntil(m_p, kStopX, &stop) * 400.0));
                    m_list.m_nCharHeight =
                        ruviri::io::ClampToInt(std::trunc(AtofUntil(stop + 1, kStopSiHeight, &stop) * 400.0));
                    m_p = stop;
                } else if (At(m_p) != ';' && InText(m_p)) {
                    const long long stop = SkipTo(m_p, kStopSkipS);
                    int pen = AtolUntil(m_p, kStopSkipS);
                    m_list.m_nCurrentPen = pen > 5 ? 3 : pen;
                    m_p = stop;
                    if (At(m_p) == 'S')
                        --m_p;
                }
                break;
            }
            case 'U':
                if (m_bPendingMark) {
                    ++m_p;
                    if (At(m_p) == ';' || At(m_p) == ' ' || !InText(m_p))
                        break;
                    // The run in progress ends here before the pen moves to the mark, so its
                    // points are kept and no line is drawn to the mark.
                    if (m_bPenDown) {
                        EndRun();
                        m_bPenDown = false;
                    }
                    ReadPair(m_p, false);
                    AddMark(m_point.x, m_point.y);
                    m_bPendingMark = false;
                    break;
                }
                if (m_bPenDown)
                    EndRun();
                ++m_p;
                if (At(m_p) != ';' && At(m_p) != ' ' && InText(m_p)) {
                    ReadPair(m_p, true);
                    m_bPositionKnown = true;
                }
                m_bPenDown = false;
                break;
            case 'V':
            case 'Z':
                m_p = SkipTo(m_p, kStopSkip);
                break;
            default:
                break;
        }
    }
    if (m_bPenDown)
        EndRun();
}

CBinaryPolyLineList::~CBinaryPolyLineList() {
    RemoveAll();
}

int CBinaryPolyLineList::ParseHPGLText(CString text) {
    if (text.GetLength() < 10)
        return 0;
    m_dPNValue = 0.0;
    HpglParser parser(*this, text.str());
    parser.Run();
    return 1;
}

int CBinaryPolyLineList::Add(OL_Object* node) {
    auto* polyline = dynamic_cast<CPolyLineX*>(node);
    auto* tail = dynamic_cast<CPolyLineX*>(GetTail());
    if (polyline != nullptr && polyline->GetOwner() == nullptr && tail != nullptr &&
        tail->GetPointCount() > 0 && tail->TryJoin(polyline)) {
        delete polyline;
        return 1;
    }
    return OL_List::Add(node);
}

void CBinaryPolyLineList::RemoveAll() {
    while (OL_Object* node = GetHead()) {
        Remove(node);
        delete node;
    }
}

CArchive& operator>>(CArchive& ar, CBinaryPolyLineList& list) {
    list.ParseHPGLText(ruviri::io::ReadArchiveText(ar));
    return ar;
}
