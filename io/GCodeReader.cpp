#include "io/GCodeReader.h"

#include <cmath>
#include <string>

namespace {

constexpr double kInch = 25.4;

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
    std::string kept;
    kept.reserve(static_cast<std::size_t>(line.GetLength()));
    for (char ch : line.str()) {
        if (!IsBlank(ch))
            kept.push_back(ch);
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

bool HasNoCentreWords(const CGCodeReader::LineValues& values) {
    return IsMissingGCodeValue(values.i) && IsMissingGCodeValue(values.j) && IsMissingGCodeValue(values.k);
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

CPoint3D ArcCenterFromRadius(const CPoint3D& start, const CPoint3D& end, double radius, bool clockwise) {
    const double dx = end.m_dX - start.m_dX;
    const double dy = end.m_dY - start.m_dY;
    const double h = 4.0 * radius * radius - dx * dx - dy * dy;
    double t = -std::sqrt(h) / std::sqrt(dx * dx + dy * dy);
    if (!clockwise)
        t = -t;
    if (radius < 0.0)
        t = -t;
    return CPoint3D(start.m_dX + 0.5 * (dx - dy * t), start.m_dY + 0.5 * (dy + dx * t), 0.0);
}

namespace {

CPoint3D ArcCenterOf(const CGCodeReader::LineValues& values, const CPoint3D& start, const CPoint3D& end,
                     bool centerAbsolute, bool clockwise) {
    if (HasNoCentreWords(values))
        return ArcCenterFromRadius(start, end, values.r, clockwise);
    return ApplyAxisValues(start, values.i, values.j, values.k, centerAbsolute);
}

}  // namespace

CPoint3D ReadArcCenter(const CStringArray& words, const CPoint3D& start, const CPoint3D& end,
                       bool centerAbsolute, bool clockwise) {
    return ArcCenterOf(ReadLineValues(words), start, end, centerAbsolute, clockwise);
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
    m_nPlane = 0;
    m_blocks.push_back(new PointSegment(point, -1));
}

std::vector<PointSegment*> CGCodeReader::GetBlocks() const {
    return m_blocks;
}

PointSegment* CGCodeReader::ReadLine(const CString& line) {
    CString copy = line;
    StripGCodeComment(copy);
    CStringArray words;
    SplitGCodeWords(words, copy);
    return InterpretWords(words);
}

PointSegment* CGCodeReader::InterpretWords(const CStringArray& words) {
    if (words.GetSize() == 0)
        return nullptr;
    // F, S and P are read with the modes in force before the line's own G codes.
    const double feed = GetGCodeWordValue(words, 'F');
    if (std::fabs(feed) > 1.0)
        m_dFeed = m_bMetric ? feed : feed * kInch;
    const double speed = GetGCodeWordValue(words, 'S');
    if (std::fabs(speed) > 1.0)
        m_dSpindleSpeed = speed;
    m_blocks.back()->SetPValue(GetGCodeWordValue(words, 'P'));

    std::vector<float> codes = GetGCodeValues(words, 'G');
    if (codes.empty() && m_fModalMotion != -1.0f)
        codes.push_back(m_fModalMotion);
    const LineValues values = ReadLineValues(words);
    PointSegment* result = nullptr;
    for (float code : codes)
        result = ExecuteGCode(code, values);
    return result;
}

PointSegment* CGCodeReader::ExecuteGCode(float code, const LineValues& words) {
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
    m_blocks.push_back(block);
    m_ptCurrent = target;
    return block;
}

PointSegment* CGCodeReader::AddLinearBlock(const CPoint3D& target, bool rapid) {
    auto* block = new PointSegment(target, m_nBlockCounter++);
    block->SetArc(false);
    block->SetMetric(m_bMetric);
    block->SetZOnly(IsZOnlyMove(target));
    block->SetRapid(rapid);
    block->SetAbsolute(m_bAbsolute);
    block->SetFeed(rapid ? m_dRapidFeed : m_dFeed);
    block->SetSpindleSpeed(m_dSpindleSpeed);
    return Append(block, target);
}

PointSegment* CGCodeReader::AddArcBlock(const CPoint3D& target, bool clockwise, const LineValues& words) {
    if (HasNoCentreWords(words)) {
        // An R shorter than half the chord, or an arc that ends where it starts, has no centre:
        // the move is made straight.
        const double r = words.r;
        const double dx = target.m_dX - m_ptCurrent.m_dX;
        const double dy = target.m_dY - m_ptCurrent.m_dY;
        const double h = 4.0 * r * r - dx * dx - dy * dy;
        if (!(h >= 0.0) || dx * dx + dy * dy == 0.0)
            return AddLinearBlock(target, false);
    }
    auto* block = new PointSegment(target, m_nBlockCounter++);
    const CPoint3D centre = ArcCenterOf(words, m_ptCurrent, target, m_bArcCenterAbsolute, clockwise);
    double radius = std::fabs(words.firstR);
    if (radius < 0.001)
        radius = std::hypot(m_ptCurrent.m_dX - centre.m_dX, m_ptCurrent.m_dY - centre.m_dY);
    block->SetMetric(m_bMetric);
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
