#include "io/PolyLineCore/BinaryPolyLineList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/LangFormat.h"
#include "base/NumberLimits.h"
#include "io/PolyLineCore/ArchiveText.h"

namespace {

constexpr double kMarkRadius = 120.0;  // 3 mm at 40 plotter units per millimetre
constexpr int kMarkSegments = 20;
constexpr char kEsc = 27;
constexpr char kEtx = 3;  // the label terminator until DT changes it

// The scaling points P1 and P2 where IN (and the plotter's power-up) puts them: HP-GL's default
// corners of an A4 sheet on an A4/A-size plotter (HP 7475A), 10,000 x 7,200 plotter units
// (250 x 180 mm) apart. SC maps its user window onto them when no IP moved them.
constexpr double kDefaultP1X = 603.0;
constexpr double kDefaultP1Y = 521.0;
constexpr double kDefaultP2X = 10603.0;
constexpr double kDefaultP2Y = 7721.0;

// Stop sets of the instructions whose parameters keep their dialect's own reading.
constexpr std::string_view kStopSkipS = "; \nPS";
constexpr std::string_view kStopX = " ,\nPS";
constexpr std::string_view kStopPen = "; \nP";
constexpr std::string_view kStopSiHeight = "; ,\nP";

// A text is taken for binary data, not a plot, when more than this share of its bytes stand
// between instructions and are neither text nor white space.
constexpr double kMaxBinaryShare = 0.10;
// A text is taken for no plot when it holds more than one unknown instruction for this many known.
constexpr long long kMaxUnknownPerKnown = 4;
constexpr long long kFewUnknown = 16;
// Distinct names the report keeps; a text of random letters would otherwise list thousands.
constexpr std::size_t kMaxReportedNames = 64;

bool IsIn(char ch, std::string_view set) {
    return set.find(ch) != std::string_view::npos;
}

bool IsUpper(char ch) {
    return ch >= 'A' && ch <= 'Z';
}

bool IsLetter(char ch) {
    return IsUpper(ch) || (ch >= 'a' && ch <= 'z');
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Instructions that move or shape what is drawn but are not read: the import tells the operator
// how many of each it passed over.
constexpr std::string_view kUnreadGeometry[] = {"AA", "AR", "AT", "RT", "BR", "BZ", "EA",
                                                "ER", "RA", "RR", "EW", "WG", "RO", "PM",
                                                "EP", "FP", "CP", "UC", "IR", "FR", "PB"};

// Instructions that change nothing the reader produces (attributes, modes, status, media): passed
// over with their parameters without a note.
constexpr std::string_view kNoGeometry[] = {
    "AC", "AD", "AF", "AH", "AP", "AS", "BL", "BP", "CA", "CC", "CF", "CM", "CR", "CS", "CT", "CV", "DC",
    "DI", "DL", "DP", "DR", "DS", "DV", "EC", "ES", "FI", "FN", "FS", "FT", "GM", "GP", "IM", "IV", "IW",
    "KY", "LA", "LM", "LO", "LT", "MC", "MG", "MT", "NP", "NR", "OA", "OC", "OD", "OE", "OF", "OG", "OH",
    "OI", "OK", "OL", "OO", "OP", "OS", "OT", "OW", "PC", "PG", "PP", "PS", "PT", "PW", "QL", "RF", "RP",
    "SA", "SB", "SD", "SL", "SR", "SS", "ST", "SV", "TD", "TR", "UL", "VS", "WU"};

template <std::size_t N>
bool Holds(const std::string_view (&names)[N], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Every instruction the reader knows, in upper case.
bool IsKnownInstruction(std::string_view name) {
    static constexpr std::string_view kRead[] = {"PU", "PD", "PA", "PR", "PE", "CI", "IN", "DF", "IP",
                                                 "SC", "SP", "SI", "PN", "LB", "DT", "CO", "SM"};
    return Holds(kRead, name) || Holds(kUnreadGeometry, name) || Holds(kNoGeometry, name);
}

}  // namespace

// One parse of a plotter text. Instructions are two letters followed by parameters up to a ';'
// or the next instruction. Coordinates are kept in double plotter units (user units are mapped
// through IP and SC) and become integer points, truncated toward zero, when they are recorded.
class HpglParser {
public:
    HpglParser(CBinaryPolyLineList& list, const std::string& text) : m_list(list), m_text(text) {}

    void Run();

private:
    char At(std::size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }
    bool InText(std::size_t i) const { return i < m_text.size(); }
    std::size_t SkipTo(std::size_t from, std::string_view stops) const {
        while (from < m_text.size() && !IsIn(m_text[from], stops))
            ++from;
        return from;
    }
    // atol of the text from `from` up to the first stop character, clamped to 32 bits.
    int AtolUntil(std::size_t from, std::string_view stops) const;
    // atof of the text from `from` up to the first stop character; *stop receives its position.
    double AtofUntil(std::size_t from, std::string_view stops, std::size_t* stop) const;

    void Dispatch(char first, char second);
    // The numbers of an instruction, up to its ';' (passed) or the next instruction (not passed).
    std::vector<double> ReadParameters();
    void SkipParameters();
    bool ReadNumber(double& value);
    void SkipEscape();
    void SkipLabel();
    void SkipPjlLine();

    // Moves to user coordinates (absolute or relative), drawing while the pen is down.
    void MoveUser(double x, double y, bool relative);
    void MoveTo(double x, double y);
    void Coordinates(const std::vector<double>& values, bool relative);
    void PenUp(const std::vector<double>& values);
    void PenSelect(int pen);
    void EncodedPolyline();
    bool ReadEncoded(bool sevenBit, long long& value);

    // Maps user units to plotter units (the identity while scaling is off).
    double MapX(double x) const { return m_bScaling ? m_offsetX + (x - m_userX) * m_scaleX : x; }
    double MapY(double y) const { return m_bScaling ? m_offsetY + (y - m_userY) * m_scaleY : y; }
    void Scale(const std::vector<double>& values);
    void InputPoints(const std::vector<double>& values);
    void UpdateScaling();
    void ResetModes();
    void DefaultInputPoints();

    CPoint Current() const { return CPoint(ruviri::io::ClampToInt(m_x), ruviri::io::ClampToInt(m_y)); }
    void EndRun();
    void EmitRun();
    void AddMark(int cx, int cy);
    void NotImported(const std::string& name);

    CBinaryPolyLineList& m_list;
    const std::string& m_text;
    std::size_t m_p = 0;

    double m_x = 0.0;  // pen position, plotter units
    double m_y = 0.0;
    bool m_bPenDown = false;
    bool m_bRelative = false;
    bool m_bPositionKnown = false;
    bool m_bPendingMark = false;
    bool m_bInPcl = false;  // between a PCL-mode escape and the escape back to the plot
    char m_labelTerminator = kEtx;
    std::vector<CPoint> m_run;

    // IP and SC.
    double m_p1x = kDefaultP1X, m_p1y = kDefaultP1Y, m_p2x = kDefaultP2X, m_p2y = kDefaultP2Y;
    bool m_bScaleSet = false;
    std::vector<double> m_scale;  // the SC parameters in force
    bool m_bScaling = false;
    double m_userX = 0.0, m_userY = 0.0, m_scaleX = 1.0, m_scaleY = 1.0, m_offsetX = 0.0, m_offsetY = 0.0;

    // What tells a plot from other bytes.
    long long m_knownInstructions = 0;
    long long m_unknownInstructions = 0;
    long long m_binaryBytes = 0;
    long long m_damagedAt = -1;  // byte of a damaged encoded polyline
};

int HpglParser::AtolUntil(std::size_t from, std::string_view stops) const {
    auto usable = [&](std::size_t i) { return InText(i) && !IsIn(m_text[i], stops); };
    std::size_t i = from;
    while (usable(i) && std::isspace(static_cast<unsigned char>(m_text[i])))
        ++i;
    bool negative = false;
    if (usable(i) && (At(i) == '+' || At(i) == '-')) {
        negative = At(i) == '-';
        ++i;
    }
    long long value = 0;
    while (usable(i) && IsDigit(At(i))) {
        // Saturates instead of overflowing; the result is clamped to 32 bits below anyway.
        if (value < std::numeric_limits<long long>::max() / 10 - 10)
            value = value * 10 + (At(i) - '0');
        ++i;
    }
    return ruviri::io::ClampToInt(negative ? -value : value);
}

double HpglParser::AtofUntil(std::size_t from, std::string_view stops, std::size_t* stop) const {
    const std::size_t end = SkipTo(from, stops);
    if (stop != nullptr)
        *stop = end;
    if (from >= end)
        return 0.0;
    const std::string piece = m_text.substr(from, end - from);
    // "nan" and "inf" are no numbers of the dialect: they read as 0 like any other text.
    const double value = CStringToDouble(piece.c_str());
    return std::isfinite(value) ? value : 0.0;
}

bool HpglParser::ReadNumber(double& value) {
    // Plotter numbers: a sign, digits and a decimal part; no exponent.
    std::size_t i = m_p;
    bool negative = false;
    if (At(i) == '+' || At(i) == '-') {
        negative = At(i) == '-';
        ++i;
    }
    double number = 0.0;
    bool digits = false;
    while (InText(i) && IsDigit(m_text[i])) {
        if (number < 1e300)
            number = number * 10.0 + (m_text[i] - '0');
        digits = true;
        ++i;
    }
    if (At(i) == '.') {
        ++i;
        double place = 0.1;
        while (InText(i) && IsDigit(m_text[i])) {
            if (place > 1e-300) {
                number += (m_text[i] - '0') * place;
                place /= 10.0;
            }
            digits = true;
            ++i;
        }
    }
    m_p = std::max(i, m_p + 1);
    value = negative ? -number : number;
    return digits;
}

std::vector<double> HpglParser::ReadParameters() {
    std::vector<double> values;
    while (InText(m_p)) {
        const char ch = m_text[m_p];
        if (ch == ';') {
            ++m_p;
            break;
        }
        if (IsLetter(ch) || ch == kEsc)
            break;
        if (ch == '+' || ch == '-' || ch == '.' || IsDigit(ch)) {
            double value = 0.0;
            if (ReadNumber(value))
                values.push_back(value);
            continue;
        }
        // Commas and blanks separate; anything else between numbers is passed over.
        ++m_p;
    }
    return values;
}

void HpglParser::SkipParameters() {
    while (InText(m_p)) {
        const char ch = m_text[m_p];
        if (ch == ';') {
            ++m_p;
            return;
        }
        if (IsLetter(ch) || ch == kEsc)
            return;
        if (ch == '"') {
            // A quoted text (BP, CO) may hold letters and semicolons.
            const std::size_t close = m_text.find('"', m_p + 1);
            m_p = close == std::string::npos ? m_text.size() : close + 1;
            continue;
        }
        ++m_p;
    }
}

// A label's text runs to its terminator (ETX, or the one DT set) and may hold semicolons, line
// ends and letters: none of it is an instruction. Without a terminator the rest of the text is
// the label's.
void HpglParser::SkipLabel() {
    const std::size_t end = m_text.find(m_labelTerminator, m_p);
    m_p = end == std::string::npos ? m_text.size() : end + 1;
}

void HpglParser::SkipPjlLine() {
    const std::size_t end = m_text.find('\n', m_p);
    const std::string_view line(m_text.data() + m_p, (end == std::string::npos ? m_text.size() : end) - m_p);
    // The language that follows a PJL header: PCL data is no plot and is stepped over.
    if (line.find("ENTER") != std::string_view::npos && line.find("LANGUAGE") != std::string_view::npos)
        m_bInPcl = line.find("HPGL") == std::string_view::npos && line.find("PCL") != std::string_view::npos;
    m_p = end == std::string::npos ? m_text.size() : end + 1;
}

// Escape sequences of the printer languages around a plot (PCL, PJL's universal exit, HP-GL's
// device control) are stepped over whole, binary data of raster and font transfers included.
void HpglParser::SkipEscape() {
    std::size_t q = m_p + 1;
    const char kind = At(q);
    if (!InText(q)) {
        m_p = q;
        return;
    }
    if (kind == '.') {
        // Device control: ESC . letter, some with parameters up to ':'.
        const char letter = At(q + 1);
        q += 2;
        if (IsIn(letter, "@HIMNST")) {
            const std::size_t limit = std::min(m_text.size(), q + 80);
            std::size_t r = q;
            while (r < limit && m_text[r] != ':' && m_text[r] != kEsc)
                ++r;
            if (r < limit && m_text[r] == ':')
                q = r + 1;
        }
        m_p = q;
        return;
    }
    const auto code = static_cast<unsigned char>(kind);
    if (code >= 0x21 && code <= 0x2F) {
        // ESC parameterised-character [group-character] (value parameter-character)...
        ++q;
        char group = '\0';
        if (static_cast<unsigned char>(At(q)) >= 0x60 && static_cast<unsigned char>(At(q)) <= 0x7E) {
            group = At(q);
            ++q;
        }
        for (int parameters = 0; parameters < 64 && InText(q); ++parameters) {
            long long value = 0;
            bool negative = false;
            if (At(q) == '+' || At(q) == '-') {
                negative = At(q) == '-';
                ++q;
            }
            while (InText(q) && IsDigit(m_text[q])) {
                if (value < 1000000000)
                    value = value * 10 + (m_text[q] - '0');
                ++q;
            }
            if (At(q) == '.') {
                ++q;
                while (InText(q) && IsDigit(m_text[q]))
                    ++q;
            }
            const auto parameter = static_cast<unsigned char>(At(q));
            if (!InText(q) || parameter < 0x40 || parameter > 0x7E)
                break;
            ++q;
            if (parameter >= 0x60)
                continue;  // a lower-case parameter character combines with the next one
            if (kind == '%') {
                if (parameter == 'A')
                    m_bInPcl = true;  // PCL mode until the plot is entered again
                else if (parameter == 'B' || parameter == 'X')
                    m_bInPcl = false;
            }
            const bool data = parameter == 'W' || (kind == '&' && group == 'p' && parameter == 'X');
            if (data && !negative)
                q = std::min(m_text.size(), q + static_cast<std::size_t>(value));
            break;
        }
        m_p = q;
        return;
    }
    // Two-character escapes (ESC E reset and the like).
    if (code >= 0x30 && code <= 0x7E)
        ++q;
    m_p = q;
}

void HpglParser::NotImported(const std::string& name) {
    ReaderReport& report = m_list.m_report;
    if (report.GetNotImportedCount(name) > 0 || report.GetNotImported().size() < kMaxReportedNames)
        report.CountNotImported(name);
}

void HpglParser::EmitRun() {
    if (m_run.empty())
        return;
    auto* polyline = new CPolyLineX;
    polyline->SetPoints(m_run.data(), static_cast<WORD>(m_run.size()),
                        static_cast<WORD>(m_list.m_nCurrentPen));
    m_run.clear();
    if (!m_list.Add(polyline))
        delete polyline;
}

void HpglParser::EndRun() {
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

void HpglParser::MoveTo(double x, double y) {
    if (m_bPenDown) {
        if (m_run.empty())
            m_run.push_back(Current());
        m_x = x;
        m_y = y;
        const CPoint point = Current();
        // PD;PA x,y and a pen-down move of length zero would otherwise record a vertex twice.
        if (!IsSamePoint(point, m_run.back())) {
            if (static_cast<int>(m_run.size()) >= kMaxPolyLineXPoints) {
                // The point count is 16-bit: a longer run goes on as a new polyline from its last point.
                const CPoint last = m_run.back();
                EmitRun();
                m_run.push_back(last);
            }
            m_run.push_back(point);
        }
    } else {
        m_x = x;
        m_y = y;
    }
    m_bPositionKnown = true;
}

void HpglParser::MoveUser(double x, double y, bool relative) {
    if (relative)
        MoveTo(m_x + (m_bScaling ? x * m_scaleX : x), m_y + (m_bScaling ? y * m_scaleY : y));
    else
        MoveTo(MapX(x), MapY(y));
}

void HpglParser::Coordinates(const std::vector<double>& values, bool relative) {
    if (m_bPenDown && m_run.empty())
        m_run.push_back(Current());
    // A lone last number has no partner and is dropped, as a plotter does.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        MoveUser(values[i], values[i + 1], relative);
}

void HpglParser::PenUp(const std::vector<double>& values) {
    if (m_bPendingMark && values.size() >= 2) {
        // The run in progress ends before the pen moves to the mark, so its points are kept and
        // no line is drawn to the mark.
        EndRun();
        m_bPenDown = false;
        MoveUser(values[0], values[1], m_bRelative);
        AddMark(Current().x, Current().y);
        m_bPendingMark = false;
        for (std::size_t i = 2; i + 1 < values.size(); i += 2)
            MoveUser(values[i], values[i + 1], m_bRelative);
        return;
    }
    EndRun();
    m_bPenDown = false;
    Coordinates(values, m_bRelative);
}

void HpglParser::PenSelect(int pen) {
    m_list.m_nCurrentPen = pen > 5 ? 3 : pen;
}

void HpglParser::ResetModes() {
    m_bRelative = false;
    m_bScaleSet = false;
    m_labelTerminator = kEtx;
    UpdateScaling();
}

void HpglParser::DefaultInputPoints() {
    m_p1x = kDefaultP1X;
    m_p1y = kDefaultP1Y;
    m_p2x = kDefaultP2X;
    m_p2y = kDefaultP2Y;
}

void HpglParser::InputPoints(const std::vector<double>& values) {
    if (values.size() < 2) {
        DefaultInputPoints();
    } else {
        const double width = m_p2x - m_p1x;
        const double height = m_p2y - m_p1y;
        m_p1x = values[0];
        m_p1y = values[1];
        if (values.size() >= 4) {
            m_p2x = values[2];
            m_p2y = values[3];
        } else {
            // P1 alone: P2 moves with it, keeping its place relative to P1 (the default corners'
            // distance unless an earlier IP set another).
            m_p2x = m_p1x + width;
            m_p2y = m_p1y + height;
        }
    }
    UpdateScaling();
}

void HpglParser::Scale(const std::vector<double>& values) {
    m_bScaleSet = values.size() >= 4;
    m_scale = values;
    UpdateScaling();
}

// User units to plotter units: SC's user window is laid on the rectangle of P1 and P2. With type 1
// the units stay square, the picture placed in the spare room by the left and bottom percentages;
// type 2 gives plotter units per user unit directly, from P1. Without an IP, P1 and P2 stand at
// their default corners.
void HpglParser::UpdateScaling() {
    m_bScaling = false;
    if (!m_bScaleSet)
        return;
    const std::vector<double>& s = m_scale;
    const int type = s.size() >= 5 ? ruviri::io::ClampToInt(s[4]) : 0;
    const double p1x = m_p1x;
    const double p1y = m_p1y;
    if (type == 2) {
        m_userX = s[0];
        m_userY = s[2];
        m_scaleX = s[1];
        m_scaleY = s[3];
        m_offsetX = p1x;
        m_offsetY = p1y;
    } else {
        const double userWidth = s[1] - s[0];
        const double userHeight = s[3] - s[2];
        if (userWidth == 0.0 || userHeight == 0.0 || !std::isfinite(userWidth) || !std::isfinite(userHeight))
            return;
        const double plotWidth = m_p2x - m_p1x;
        const double plotHeight = m_p2y - m_p1y;
        m_userX = s[0];
        m_userY = s[2];
        m_scaleX = plotWidth / userWidth;
        m_scaleY = plotHeight / userHeight;
        m_offsetX = p1x;
        m_offsetY = p1y;
        if (type == 1) {
            const double unit = std::min(std::fabs(m_scaleX), std::fabs(m_scaleY));
            const double left = s.size() >= 6 ? s[5] : 50.0;
            const double bottom = s.size() >= 7 ? s[6] : 50.0;
            const double scaleX = std::copysign(unit, m_scaleX);
            const double scaleY = std::copysign(unit, m_scaleY);
            m_offsetX += (plotWidth - scaleX * userWidth) * left / 100.0;
            m_offsetY += (plotHeight - scaleY * userHeight) * bottom / 100.0;
            m_scaleX = scaleX;
            m_scaleY = scaleY;
        }
    }
    m_bScaling = std::isfinite(m_scaleX) && std::isfinite(m_scaleY) && std::isfinite(m_offsetX) &&
                 std::isfinite(m_offsetY);
}

// One number of an encoded polyline: base-64 digits (63-126, the last in 191-254) or, in 7-bit
// mode, base-32 digits (63-94, the last in 95-126), least significant first; the lowest bit of
// the result is the sign. False when the bytes are no such number.
bool HpglParser::ReadEncoded(bool sevenBit, long long& value) {
    unsigned long long magnitude = 0;
    unsigned long long place = 1;
    const unsigned base = sevenBit ? 32 : 64;
    for (int digits = 0; InText(m_p); ++m_p) {
        auto ch = static_cast<unsigned char>(m_text[m_p]);
        if (sevenBit)
            ch &= 0x7F;
        if (ch <= 32 || ch == 127)
            continue;  // blanks and control characters in the data are ignored
        if (digits >= 10)
            return false;  // no coordinate needs this many digits
        if (ch >= 63 && ch < 63 + base) {
            magnitude += (ch - 63) * place;
            place *= base;
            ++digits;
            continue;
        }
        const unsigned terminator = sevenBit ? 95 : 191;
        if (ch >= terminator && ch < terminator + base) {
            magnitude += (ch - terminator) * place;
            ++m_p;
            const auto half = static_cast<long long>(magnitude >> 1);
            value = (magnitude & 1) != 0 ? -half : half;
            return true;
        }
        return false;
    }
    return false;
}

// PE: flags, pen numbers and coordinate pairs, the pairs relative unless flagged absolute and
// drawn unless flagged pen-up. Bytes of 128 to 190 that are no flag do not occur in encoded data:
// they are what a text re-encoding (as UTF-8, for one) leaves behind, and the plot is refused.
void HpglParser::EncodedPolyline() {
    bool started = false;  // a flag or a number has been read
    bool sevenBit = false;
    bool penUp = false;
    bool absolute = false;
    double fraction = 1.0;
    auto damaged = [&]() {
        m_damagedAt = static_cast<long long>(std::min(m_p, m_text.size()));
        m_p = m_text.size();
    };
    while (InText(m_p)) {
        const auto raw = static_cast<unsigned char>(m_text[m_p]);
        if (raw == ';') {
            ++m_p;
            break;
        }
        if (raw == static_cast<unsigned char>(kEsc))
            break;
        const unsigned char flag = raw & 0x7F;
        if (!sevenBit && raw >= 128 && raw <= 190 && !IsIn(static_cast<char>(flag), ":<>=7")) {
            damaged();
            return;
        }
        if (raw <= 32 || raw == 127 || (!sevenBit && raw == 255) || (sevenBit && flag <= 32)) {
            ++m_p;
            continue;
        }
        long long value = 0;
        const bool begun = started;
        started = true;
        switch (flag) {
            case ':':
                ++m_p;
                if (!ReadEncoded(sevenBit, value)) {
                    damaged();
                    return;
                }
                EndRun();
                PenSelect(ruviri::io::ClampToInt(value));
                continue;
            case '>':
                ++m_p;
                if (!ReadEncoded(sevenBit, value)) {
                    damaged();
                    return;
                }
                fraction = std::ldexp(1.0, static_cast<int>(-std::clamp<long long>(value, -26, 26)));
                continue;
            case '<':
                penUp = true;
                ++m_p;
                continue;
            case '=':
                absolute = true;
                ++m_p;
                continue;
            case '7':
                // Only the first thing after PE; elsewhere it is no part of encoded data.
                if (begun) {
                    damaged();
                    return;
                }
                sevenBit = true;
                ++m_p;
                continue;
            default:
                break;
        }
        long long x = 0;
        long long y = 0;
        if (!ReadEncoded(sevenBit, x) || !ReadEncoded(sevenBit, y)) {
            damaged();
            return;
        }
        if (penUp) {
            EndRun();
            m_bPenDown = false;
        } else {
            m_bPenDown = true;
        }
        if (m_bPenDown && m_run.empty())
            m_run.push_back(Current());
        MoveUser(static_cast<double>(x) * fraction, static_cast<double>(y) * fraction, !absolute);
        penUp = false;
        absolute = false;
    }
}

void HpglParser::Dispatch(char first, char second) {
    const std::string name{first, second};
    if (!IsUpper(first) || !IsUpper(second)) {
        // Lower-case instructions are not read; the report names them.
        std::string upper = name;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (IsKnownInstruction(upper))
            ++m_knownInstructions;
        else
            ++m_unknownInstructions;
        NotImported(name);
        if (upper == "LB")
            SkipLabel();
        else if (upper != "PE")
            SkipParameters();
        else
            m_p = SkipTo(m_p, ";");
        return;
    }
    if (!IsKnownInstruction(name)) {
        ++m_unknownInstructions;
        NotImported(name);
        SkipParameters();
        return;
    }
    ++m_knownInstructions;
    if (name == "PU") {
        PenUp(ReadParameters());
    } else if (name == "PD") {
        m_bPenDown = true;
        Coordinates(ReadParameters(), m_bRelative);
    } else if (name == "PA" || name == "PR") {
        m_bRelative = name == "PR";
        Coordinates(ReadParameters(), m_bRelative);
    } else if (name == "PE") {
        EncodedPolyline();
    } else if (name == "CI") {
        SkipParameters();
        if (!m_bPenDown && m_bPositionKnown) {
            AddMark(Current().x, Current().y);
            m_bPendingMark = false;
        } else {
            m_bPendingMark = true;
        }
    } else if (name == "IN") {
        EndRun();
        m_bPenDown = false;
        m_bPendingMark = false;
        DefaultInputPoints();
        ResetModes();
        SkipParameters();
    } else if (name == "DF") {
        // DF leaves the scaling points where they are (their default corners unless an IP moved
        // them).
        ResetModes();
        SkipParameters();
    } else if (name == "IP") {
        InputPoints(ReadParameters());
    } else if (name == "SC") {
        Scale(ReadParameters());
    } else if (name == "SP") {
        // A pen select ends the run and lifts the pen, so that each polyline has one pen.
        EndRun();
        m_bPenDown = false;
        // SP without a number leaves the pen as it is.
        const std::vector<double> values = ReadParameters();
        if (!values.empty())
            PenSelect(ruviri::io::ClampToInt(values.front()));
    } else if (name == "SI") {
        EndRun();
        m_bPenDown = false;
        std::size_t stop = 0;
        m_list.m_nCharWidth = ruviri::io::ClampToInt(std::trunc(AtofUntil(m_p, kStopX, &stop) * 400.0));
        m_list.m_nCharHeight =
            ruviri::io::ClampToInt(std::trunc(AtofUntil(stop + 1, kStopSiHeight, &stop) * 400.0));
        m_p = stop;
    } else if (name == "PN") {
        std::size_t start = m_p;
        while (At(start) == ' ')
            ++start;
        std::size_t stop = 0;
        m_list.m_dPNValue = AtofUntil(start, kStopX, &stop) / 1000.0;
        m_p = stop;
    } else if (name == "LB") {
        NotImported(name);
        SkipLabel();
    } else if (name == "DT") {
        // The label terminator is the character right after DT, unless that ends the instruction.
        const char terminator = At(m_p);
        if (InText(m_p) && terminator != ';')
            m_labelTerminator = terminator;
        else
            m_labelTerminator = kEtx;
        if (InText(m_p) && terminator != ';')
            ++m_p;
        SkipParameters();
    } else if (name == "CO") {
        SkipParameters();
    } else if (name == "SM") {
        // A symbol drawn at every vertex: geometry only when a symbol is given.
        const char symbol = At(m_p);
        if (InText(m_p) && symbol != ';') {
            NotImported(name);
            ++m_p;
        }
        SkipParameters();
    } else if (Holds(kUnreadGeometry, name)) {
        NotImported(name);
        SkipParameters();
    } else {
        SkipParameters();
    }
}

void HpglParser::Run() {
    const std::size_t length = m_text.size();
    while (m_p < length) {
        if (m_bInPcl) {
            // PCL data (text, raster) up to the next escape is no part of the plot.
            const std::size_t esc = m_text.find(kEsc, m_p);
            m_p = esc == std::string::npos ? length : esc;
            if (m_p < length)
                SkipEscape();
            continue;
        }
        const char ch = m_text[m_p];
        if (ch == kEsc) {
            SkipEscape();
            continue;
        }
        if (ch == '@' && m_text.compare(m_p, 4, "@PJL") == 0) {
            SkipPjlLine();
            continue;
        }
        if (IsLetter(ch)) {
            const char next = At(m_p + 1);
            if (IsLetter(next)) {
                m_p += 2;
                Dispatch(ch, next);
                continue;
            }
            if (ch == 'J') {
                // A one-letter pen select of some drivers.
                ++m_p;
                ++m_knownInstructions;
                if (At(m_p) != ';' && InText(m_p)) {
                    const std::size_t stop = SkipTo(m_p, kStopPen);
                    m_list.m_nCurrentPen = AtolUntil(m_p, kStopPen);
                    m_p = stop;
                }
                continue;
            }
            ++m_p;
            continue;
        }
        if (ch == '#') {
            m_p = SkipTo(m_p, kStopSkipS);
            continue;
        }
        const auto byte = static_cast<unsigned char>(ch);
        // Zero bytes and ^Z pad the end of some plotter files; they are no sign of binary data.
        const bool text = (byte >= 32 && byte < 127) || IsIn(ch, "\t\n\r\f\v") || byte == 0x00 ||
                          byte == 0x03 || byte == 0x1A;
        if (!text)
            ++m_binaryBytes;
        ++m_p;
    }
    EndRun();

    ReaderReport& report = m_list.m_report;
    // Plotter files hold next to no instructions the reader does not know; words of prose or of
    // another text format give mostly unknown letter pairs.
    // A few strange pairs in a short text (a "nan" where a number should be) do not make it prose.
    const bool mostlyUnknown = m_unknownInstructions > m_knownInstructions ||
                               (m_unknownInstructions >= kFewUnknown &&
                                m_unknownInstructions * kMaxUnknownPerKnown > m_knownInstructions);
    const bool plot =
        m_knownInstructions > 0 && !mostlyUnknown &&
        static_cast<double>(m_binaryBytes) <= kMaxBinaryShare * static_cast<double>(m_text.size());
    if (!plot) {
        report.Refuse(ReaderReportText(ReportTextId::kNoPlotterInstructions));
    } else if (m_damagedAt >= 0) {
        CString message;
        message =
            ruviri::FormatLangText(ReportTextId::kDamagedEncodedPolyline, static_cast<int>(m_damagedAt));
        report.Refuse(message);
    }
}

CBinaryPolyLineList::~CBinaryPolyLineList() {
    RemoveAll();
}

int CBinaryPolyLineList::ParseHPGLText(CString text) {
    if (text.GetLength() < 10) {
        m_report.Clear();
        m_report.Refuse(ReaderReportText(ReportTextId::kNoPlotterInstructions));
        return 0;
    }
    m_dPNValue = 0.0;
    // The parse fills a list of its own, so that a refused text leaves this list as it was.
    CBinaryPolyLineList parsed;
    parsed.m_nCurrentPen = m_nCurrentPen;
    parsed.m_nCharWidth = m_nCharWidth;
    parsed.m_nCharHeight = m_nCharHeight;
    {
        const std::string bytes = text.str();
        HpglParser parser(parsed, bytes);
        parser.Run();
    }
    m_report = parsed.m_report;
    if (!m_report.IsAccepted())
        return 0;
    m_nCurrentPen = parsed.m_nCurrentPen;
    m_nCharWidth = parsed.m_nCharWidth;
    m_nCharHeight = parsed.m_nCharHeight;
    m_dPNValue = parsed.m_dPNValue;
    // The first polyline may join this list's tail; the others were joined among themselves.
    if (OL_Object* first = parsed.GetHead()) {
        parsed.Remove(first);
        if (!Add(first))
            delete first;
    }
    AppendList(&parsed);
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
