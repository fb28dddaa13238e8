#include "io/GCodeReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "base/LangFormat.h"

namespace {

constexpr double kInch = 25.4;
// How much shorter than half its chord an R arc's radius may be written and still be read as a
// half circle: what a program's rounding of its numbers gives (mm, or a share of the radius).
constexpr double kArcRadiusRoundingMm = 0.002;
constexpr double kArcRadiusRoundingShare = 0.001;

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

double WordValue(const CString& word) {
    // The dialect's numbers are digits, '.' and '-': a word such as XNAN or an overflowing digit
    // run is no finite number and reads as 0.
    const double value = CStringToDouble(word.GetString() + 1);
    return std::isfinite(value) ? value : 0.0;
}

}  // namespace

bool IsMissingGCodeValue(double value) {
    return std::fabs(value - MissingGCodeValue) < 1e-4;
}

bool IsGCodeNumberChar(char ch) {
    return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-';
}

bool IsGCodeLetter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

char ToUpperGCodeChar(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

void StripGCodeComment(CString& line) {
    const int comment = line.Find(';');
    if (comment >= 0)
        line = line.Left(comment + 1);
    // Text in parentheses is a comment: CAM programs write tool names and limits there
    // ("(T1 D=6. ZMIN=-3.)"), which must not become words.
    std::string kept;
    kept.reserve(static_cast<std::size_t>(line.GetLength()));
    bool inComment = false;
    for (char ch : line.str()) {
        if (inComment) {
            inComment = ch != ')';
        } else if (ch == '(') {
            inComment = true;
        } else if (!IsBlank(ch)) {
            kept.push_back(ch);
        }
    }
    line = kept;
}

void SplitGCodeWords(CStringArray& words, const CString& line) {
    std::string word;
    bool inNumber = false;
    for (char ch : line.str()) {
        if (inNumber && !IsGCodeNumberChar(ch)) {
            inNumber = false;
            words.Add(CString(word));
            word.clear();
            if (IsGCodeLetter(ch))
                word.push_back(ch);
        } else if (IsGCodeNumberChar(ch)) {
            word.push_back(ch);
            inNumber = true;
        } else if (IsGCodeLetter(ch)) {
            word.push_back(ch);
        }
    }
    if (!word.empty())
        words.Add(CString(word));
}

double GetGCodeWordValue(const CStringArray& words, char letter) {
    letter = ToUpperGCodeChar(letter);
    for (INT_PTR i = 0; i < words.GetSize(); ++i) {
        const CString& word = words[i];
        if (!word.IsEmpty() && ToUpperGCodeChar(word[0]) == letter)
            return WordValue(word);
    }
    return 0.0;
}

namespace {

// One pass over the words: the last X, Y, Z, I, J, K and R and the first R.
CGCodeReader::LineValues ReadLineValues(const CStringArray& words) {
    CGCodeReader::LineValues values{
        MissingGCodeValue, MissingGCodeValue, MissingGCodeValue, MissingGCodeValue,
        MissingGCodeValue, MissingGCodeValue, MissingGCodeValue, 0.0};
    bool sawR = false;
    for (INT_PTR n = 0; n < words.GetSize(); ++n) {
        const CString& word = words[n];
        if (word.IsEmpty())
            continue;
        double* slot = nullptr;
        switch (ToUpperGCodeChar(word[0])) {
            case 'X':
                slot = &values.x;
                break;
            case 'Y':
                slot = &values.y;
                break;
            case 'Z':
                slot = &values.z;
                break;
            case 'I':
                slot = &values.i;
                break;
            case 'J':
                slot = &values.j;
                break;
            case 'K':
                slot = &values.k;
                break;
            case 'R':
                slot = &values.r;
                break;
            default:
                break;
        }
        if (slot == nullptr)
            continue;
        *slot = WordValue(word);
        if (slot == &values.r && !sawR) {
            values.firstR = values.r;
            sawR = true;
        }
    }
    return values;
}

}  // namespace

std::vector<float> GetGCodeValues(const CStringArray& words, char letter) {
    letter = ToUpperGCodeChar(letter);
    std::vector<float> values;
    for (INT_PTR i = 0; i < words.GetSize(); ++i) {
        const CString& word = words[i];
        if (!word.IsEmpty() && ToUpperGCodeChar(word[0]) == letter)
            values.push_back(static_cast<float>(WordValue(word)));
    }
    return values;
}

CPoint3D ApplyAxisValues(const CPoint3D& base, double x, double y, double z, bool absolute) {
    CPoint3D point;
    point = base;
    double* axes[3] = {&point.m_dX, &point.m_dY, &point.m_dZ};
    const double values[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (IsMissingGCodeValue(values[i]))
            continue;
        *axes[i] = absolute ? values[i] : *axes[i] + values[i];
    }
    return point;
}

CPoint3D ReadTargetPoint(const CStringArray& words, const CPoint3D& current, bool absolute) {
    const CGCodeReader::LineValues values = ReadLineValues(words);
    return ApplyAxisValues(current, values.x, values.y, values.z, absolute);
}

CPoint3D ArcCenterFromRadius(const CPoint3D& start, const CPoint3D& end, double radius, bool clockwise,
                             int plane) {
    const GCodePlaneAxes axes = GCodePlaneAxesOf(plane);
    const double a = GCodeAxisValue(start, axes.first);
    const double b = GCodeAxisValue(start, axes.second);
    const double da = GCodeAxisValue(end, axes.first) - a;
    const double db = GCodeAxisValue(end, axes.second) - b;
    const double h = 4.0 * radius * radius - da * da - db * db;
    double t = -std::sqrt(h) / std::sqrt(da * da + db * db);
    if (!clockwise)
        t = -t;
    if (radius < 0.0)
        t = -t;
    CPoint3D centre;
    if (plane == 1 || plane == 2)
        SetGCodeAxisValue(centre, axes.normal, GCodeAxisValue(start, axes.normal));
    SetGCodeAxisValue(centre, axes.first, a + 0.5 * (da - db * t));
    SetGCodeAxisValue(centre, axes.second, b + 0.5 * (db + da * t));
    return centre;
}

namespace {

// The centre words of the plane: I J in XY, K I in ZX, J K in YZ.
bool HasNoPlaneCentreWords(const CGCodeReader::LineValues& values, int plane) {
    const double words[3] = {values.i, values.j, values.k};
    const GCodePlaneAxes axes = GCodePlaneAxesOf(plane);
    return IsMissingGCodeValue(words[axes.first]) && IsMissingGCodeValue(words[axes.second]);
}

CPoint3D ArcCenterOf(const CGCodeReader::LineValues& values, const CPoint3D& start, const CPoint3D& end,
                     bool centerAbsolute, bool clockwise, int plane) {
    if (HasNoPlaneCentreWords(values, plane))
        return ArcCenterFromRadius(start, end, values.r, clockwise, plane);
    return ApplyAxisValues(start, values.i, values.j, values.k, centerAbsolute);
}

}  // namespace

CPoint3D ReadArcCenter(const CStringArray& words, const CPoint3D& start, const CPoint3D& end,
                       bool centerAbsolute, bool clockwise) {
    return ArcCenterOf(ReadLineValues(words), start, end, centerAbsolute, clockwise, 0);
}

CGCodeReader::CGCodeReader() {
    Reset(CPoint3D());
}

CGCodeReader::~CGCodeReader() {
    DeleteBlocks();
}

void CGCodeReader::DeleteBlocks() {
    while (!m_blocks.empty()) {
        delete m_blocks.back();
        m_blocks.pop_back();
    }
}

void CGCodeReader::Reset(const CPoint3D& point) {
    DeleteBlocks();
    m_fModalMotion = -1.0f;
    m_nBlockCounter = 0;
    m_ptCurrent = point;
    m_ptStart = point;
    m_nPlane = 0;
    m_nLinesRead = 0;
    m_report.Clear();
    m_blocks.push_back(new PointSegment(point, -1));
}

void CGCodeReader::RefuseProgram(const CString& message) {
    m_report.Refuse(message);
    // The machine's run takes the same blocks: a refused program leaves none of its moves.
    DeleteBlocks();
    m_nBlockCounter = 0;
    m_ptCurrent = m_ptStart;
    m_blocks.push_back(new PointSegment(m_ptStart, -1));
}

std::vector<PointSegment*> CGCodeReader::GetBlocks() const {
    return m_blocks;
}

PointSegment* CGCodeReader::ReadLine(const CString& line, int lineNumber) {
    if (!m_report.IsAccepted())
        return nullptr;
    const int number = lineNumber > 0 ? lineNumber : m_nLinesRead + 1;
    m_nLinesRead = number;
    CString copy = line;
    StripGCodeComment(copy);
    // The message of M117 and M118 (printer files) is text, not words.
    CString upper = copy;
    upper.MakeUpper();
    for (const char* message : {"M117", "M118"}) {
        const int at = upper.Find(message);
        if (at >= 0 &&
            !(at + 4 < upper.GetLength() && std::isdigit(static_cast<unsigned char>(upper[at + 4])))) {
            copy = copy.Left(at + 4);
            upper = upper.Left(at + 4);
        }
    }
    // O words of flow control (o100 sub, o<name> call) refuse the program; a line of nothing but
    // O and a number is a program number, as controllers write at the top of a program.
    if (!copy.IsEmpty() && ToUpperGCodeChar(copy[0]) == 'O') {
        int end = 1;
        while (end < copy.GetLength() && std::isdigit(static_cast<unsigned char>(copy[end])))
            ++end;
        if (end < copy.GetLength() && copy[end] != ';') {
            CString message;
            message = ruviri::FormatLangText(ReportTextId::kGCodeOWords, number);
            RefuseProgram(message);
            return nullptr;
        }
    }
    if (copy.FindOneOf("#[]<>") >= 0) {
        CString message;
        message = ruviri::FormatLangText(ReportTextId::kGCodeParameters, number);
        RefuseProgram(message);
        return nullptr;
    }
    CStringArray words;
    SplitGCodeWords(words, copy);
    return InterpretLine(words, number);
}

const ReaderReport& CGCodeReader::ReadProgram(const std::vector<CString>& lines) {
    for (std::size_t i = 0; i < lines.size() && m_report.IsAccepted(); ++i) {
        CString line = lines[i];
        line.Remove(' ');
        line.Remove('\t');
        line.Remove('\r');
        if (line.IsEmpty())
            continue;
        ReadLine(line, static_cast<int>(i) + 1);
    }
    return m_report;
}

PointSegment* CGCodeReader::InterpretWords(const CStringArray& words) {
    if (!m_report.IsAccepted())
        return nullptr;
    m_nLinesRead += 1;
    return InterpretLine(words, m_nLinesRead);
}

namespace {

// A word's number as the dialect writes it: a sign, digits and one decimal point, nothing else.
bool IsPlainNumber(const char* text) {
    if (*text == '+' || *text == '-')
        ++text;
    bool digits = false;
    bool point = false;
    for (; *text != '\0'; ++text) {
        if (*text >= '0' && *text <= '9') {
            digits = true;
        } else if (*text == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

bool IsCode(float code, float value) {
    return code == value;
}

// Motions the reader cannot follow: splines, threading, probing variants and canned cycles.
bool IsUnknownMotion(float code) {
    for (float known : {5.0f, 5.1f, 5.2f, 5.3f, 33.0f, 33.1f, 38.3f, 38.4f, 38.5f, 73.0f, 74.0f, 76.0f})
        if (IsCode(code, known))
            return true;
    return code >= 81.0f && code <= 89.0f && code == std::floor(code);
}

CString CodeText(float code) {
    CString text;
    text.Format("%g", static_cast<double>(code));
    return text;
}

}  // namespace

bool CGCodeReader::CheckWords(const CStringArray& words, int lineNumber) {
    const std::vector<float> codes = GetGCodeValues(words, 'G');
    auto has = [&](float value) { return std::find(codes.begin(), codes.end(), value) != codes.end(); };
    // Homing takes axis letters without numbers ("G28 X Y"); the move is passed over anyway.
    const bool homing = has(28.0f) || has(28.1f) || has(30.0f) || has(30.1f);
    bool axisWords = false;
    bool lWord = false;
    for (INT_PTR n = 0; n < words.GetSize(); ++n) {
        const CString& word = words[n];
        if (word.IsEmpty() || !IsGCodeLetter(word[0]))
            continue;
        const char letter = ToUpperGCodeChar(word[0]);
        CString message;
        if (letter == 'O' && words.GetSize() > 1) {
            message = ruviri::FormatLangText(ReportTextId::kGCodeOWords, lineNumber);
            RefuseProgram(message);
            return false;
        }
        if (letter == 'M' && word.GetLength() > 1) {
            // Subprogram calls and returns: the moves of the subprogram would be missing.
            const double code = CStringToDouble(word.GetString() + 1);
            if (code == 98.0 || code == 99.0) {
                message = ruviri::FormatLangText(ReportTextId::kGCodeSubprogram, lineNumber, word);
                RefuseProgram(message);
                return false;
            }
        }
        const bool axis = letter == 'X' || letter == 'Y' || letter == 'Z';
        axisWords = axisWords || axis;
        lWord = lWord || letter == 'L';
        if (std::string_view("GXYZIJKRFSP").find(letter) == std::string_view::npos || (homing && axis))
            continue;
        const double value = CStringToDouble(word.GetString() + 1);
        if (!IsPlainNumber(word.GetString() + 1) || !std::isfinite(value)) {
            message = ruviri::FormatLangText(ReportTextId::kGCodeNumber, lineNumber, word);
            RefuseProgram(message);
            return false;
        }
    }
    for (float code : codes) {
        CString message;
        if (IsCode(code, 41.0f) || IsCode(code, 41.1f) || IsCode(code, 42.0f) || IsCode(code, 42.1f)) {
            // Nothing here offsets the path by the tool's radius: the centre line would be cut.
            message =
                ruviri::FormatLangText(ReportTextId::kGCodeCutterCompensation, lineNumber, CodeText(code));
        } else if (IsCode(code, 93.0f)) {
            // F would be read as millimetres a minute instead of one over the block's minutes.
            message = ruviri::FormatLangText(ReportTextId::kGCodeInverseTimeFeed, lineNumber);
        } else if (IsUnknownMotion(code)) {
            message = ruviri::FormatLangText(ReportTextId::kGCodeMotionCode, lineNumber, CodeText(code));
        } else if (IsCode(code, 16.0f) || IsCode(code, 51.0f) || IsCode(code, 51.1f) || IsCode(code, 68.0f) ||
                   ((IsCode(code, 52.0f) || IsCode(code, 92.0f) || IsCode(code, 53.0f)) && axisWords) ||
                   (IsCode(code, 10.0f) && lWord)) {
            // Polar coordinates, scaling, mirroring, rotation, offsets and moves in machine
            // coordinates would put every following move somewhere else.
            message =
                ruviri::FormatLangText(ReportTextId::kGCodeCoordinateSystem, lineNumber, CodeText(code));
        } else {
            continue;
        }
        RefuseProgram(message);
        return false;
    }
    return true;
}

PointSegment* CGCodeReader::InterpretLine(const CStringArray& words, int lineNumber) {
    if (words.GetSize() == 0)
        return nullptr;
    m_nLine = lineNumber;
    if (!CheckWords(words, lineNumber))
        return nullptr;
    // F, S and P are read with the modes in force before the line's own G codes.
    const double feed = GetGCodeWordValue(words, 'F');
    if (std::fabs(feed) > 1.0)
        m_dFeed = m_bMetric ? feed : feed * kInch;
    const double speed = GetGCodeWordValue(words, 'S');
    if (std::fabs(speed) > 1.0)
        m_dSpindleSpeed = speed;
    m_dLineP = GetGCodeWordValue(words, 'P');
    m_blocks.back()->SetPValue(m_dLineP);

    std::vector<float> codes = GetGCodeValues(words, 'G');
    if (codes.empty() && m_fModalMotion != -1.0f)
        codes.push_back(m_fModalMotion);
    const LineValues values = ReadLineValues(words);
    PointSegment* result = nullptr;
    for (float code : codes) {
        result = ExecuteGCode(code, values);
        if (!m_report.IsAccepted())
            return nullptr;
    }
    return result;
}

namespace {

// The line's axis and arc words in millimetres: positions are kept in one unit inside the reader,
// so a switch between G20 and G21 converts each word as it is read and never the point the
// program stands on.
CGCodeReader::LineValues InMillimetres(CGCodeReader::LineValues values) {
    for (double* value : {&values.x, &values.y, &values.z, &values.i, &values.j, &values.k, &values.r})
        if (!IsMissingGCodeValue(*value))
            *value *= kInch;
    values.firstR *= kInch;
    return values;
}

}  // namespace

PointSegment* CGCodeReader::ExecuteGCode(float code, const LineValues& lineWords) {
    const LineValues words = m_bMetric ? lineWords : InMillimetres(lineWords);
    // Every code computes its target from the current point at its own turn.
    const CPoint3D target = ApplyAxisValues(m_ptCurrent, words.x, words.y, words.z, m_bAbsolute);
    PointSegment* block = nullptr;
    if (code == 0.0f) {
        block = AddLinearBlock(target, true);
    } else if (code == 1.0f || code == 38.2f) {
        block = AddLinearBlock(target, false);
    } else if (code == 2.0f) {
        block = AddArcBlock(target, true, words);
    } else if (code == 3.0f) {
        block = AddArcBlock(target, false, words);
    } else if (code == 4.0f) {
        block = AddDwellBlock(m_dLineP);
    } else if (code == 17.0f || code == 18.0f || code == 19.0f) {
        m_nPlane = static_cast<int>(code) - 17;
    } else if (code == 20.0f) {
        m_bMetric = false;
    } else if (code == 21.0f) {
        m_bMetric = true;
    } else if (code == 90.0f) {
        m_bAbsolute = true;
    } else if (code == 90.1f) {
        m_bArcCenterAbsolute = true;
    } else if (code == 91.0f) {
        m_bAbsolute = false;
    } else if (code == 91.1f) {
        m_bArcCenterAbsolute = false;
    }
    if (code == 0.0f || code == 1.0f || code == 2.0f || code == 3.0f || code == 38.2f)
        m_fModalMotion = code;
    return block;
}

bool CGCodeReader::IsZOnlyMove(const CPoint3D& target) const {
    return target.m_dX == m_ptCurrent.m_dX && target.m_dY == m_ptCurrent.m_dY &&
           target.m_dZ != m_ptCurrent.m_dZ;
}

PointSegment* CGCodeReader::Append(PointSegment* block, const CPoint3D& target) {
    block->SetTag(m_nLine);
    m_blocks.push_back(block);
    m_ptCurrent = target;
    return block;
}

PointSegment* CGCodeReader::AddLinearBlock(const CPoint3D& target, bool rapid) {
    auto* block = new PointSegment(target, m_nBlockCounter++);
    block->SetArc(false);
    block->SetMetric(true);
    block->SetZOnly(IsZOnlyMove(target));
    block->SetRapid(rapid);
    block->SetAbsolute(m_bAbsolute);
    block->SetFeed(rapid ? m_dRapidFeed : m_dFeed);
    block->SetSpindleSpeed(m_dSpindleSpeed);
    return Append(block, target);
}

PointSegment* CGCodeReader::AddDwellBlock(double seconds) {
    // P is the dwell in seconds, the common reading of G4; without a P nothing waits.
    if (!(seconds > 0.0))
        return nullptr;
    const CPoint3D here = m_ptCurrent;
    auto* block = new PointSegment(here, m_nBlockCounter++);
    block->SetArc(false);
    block->SetMetric(true);
    block->SetRapid(false);
    block->SetAbsolute(m_bAbsolute);
    block->SetFeed(m_dFeed);
    block->SetSpindleSpeed(m_dSpindleSpeed);
    block->SetDwellSeconds(seconds);
    return Append(block, here);
}

PointSegment* CGCodeReader::AddArcBlock(const CPoint3D& target, bool clockwise, const LineValues& words) {
    // The arc lies in the program's plane: its centre and radius are taken there, and what moves
    // along the plane's normal makes a helix.
    const GCodePlaneAxes axes = GCodePlaneAxesOf(m_nPlane);
    const double da = GCodeAxisValue(target, axes.first) - GCodeAxisValue(m_ptCurrent, axes.first);
    const double db = GCodeAxisValue(target, axes.second) - GCodeAxisValue(m_ptCurrent, axes.second);
    LineValues values = words;
    if (HasNoPlaneCentreWords(words, m_nPlane)) {
        // Neither a centre nor a radius: nowhere to place the arc (cut straight, it would be
        // another part).
        if (IsMissingGCodeValue(words.r)) {
            RefuseProgram(ruviri::FormatLangText(ReportTextId::kGCodeArcWithoutCentre, m_nLine));
            return nullptr;
        }
        // An R shorter than half the chord, or an arc that ends where it starts, has no centre.
        // A half circle whose R was rounded a little short when the program was written is
        // one: within that rounding the radius is taken as half the chord.
        const double r = words.r;
        const double halfChord = 0.5 * std::sqrt(da * da + db * db);
        const double rounding = std::max(kArcRadiusRoundingMm, kArcRadiusRoundingShare * halfChord);
        if (!(std::fabs(r) >= halfChord - rounding) || halfChord == 0.0) {
            RefuseProgram(ruviri::FormatLangText(ReportTextId::kGCodeArcNotPlaced, m_nLine));
            return nullptr;
        }
        if (std::fabs(r) < halfChord)
            values.r = std::copysign(halfChord, r);
    }
    auto* block = new PointSegment(target, m_nBlockCounter++);
    const CPoint3D centre =
        ArcCenterOf(values, m_ptCurrent, target, m_bArcCenterAbsolute, clockwise, m_nPlane);
    double radius = std::fabs(words.firstR);
    if (radius < 0.001)
        radius = std::hypot(GCodeAxisValue(m_ptCurrent, axes.first) - GCodeAxisValue(centre, axes.first),
                            GCodeAxisValue(m_ptCurrent, axes.second) - GCodeAxisValue(centre, axes.second));
    block->SetMetric(true);
    block->SetCenterPoint(centre);
    block->SetArc(true);
    block->SetRadius(radius);
    block->SetClockwise(clockwise);
    block->SetAbsolute(m_bAbsolute);
    block->SetFeed(m_dFeed);
    block->SetSpindleSpeed(m_dSpindleSpeed);
    block->SetPlane(m_nPlane);
    block->SetRapid(false);
    block->SetZOnly(IsZOnlyMove(target));
    return Append(block, target);
}
