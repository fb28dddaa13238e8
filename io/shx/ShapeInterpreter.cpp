// Executes the pen commands of one shape: vectors in 16 directions, pen up and down, scale
// changes, a position stack, subshapes, displacements and arcs. Octant and fractional arcs are
// drawn as their chord, bulge arcs as eight chords.
#include <cmath>
#include <optional>

#include "base/NumberLimits.h"
#include "geometry/polyline/Polyline.h"
#include "io/shx/shxfont.h"

namespace {

// A reference deeper than this draws nothing, so a shape that refers to itself ends.
constexpr int kMaxSubshapeDepth = 16;
// Commands and vertices of one top-level call; a font whose subshapes fan out without end
// stops here instead of running for ever.
constexpr long kWorkBudget = 1L << 20;
constexpr int kStackSize = 102;
// The value of pi that the octant arcs use.
constexpr double kOctantPi = 3.1415926;
constexpr double kZero = 1e-11;

// (mx, my) of a vector of length 1, y up, by the low nibble of the vector byte.
constexpr float kDirections[16][2] = {
    {1.0f, 0.0f},  {1.0f, 0.5f},  {1.0f, 1.0f},  {0.5f, 1.0f},   {0.0f, 1.0f},   {-0.5f, 1.0f},
    {-1.0f, 1.0f}, {-1.0f, 0.5f}, {-1.0f, 0.0f}, {-1.0f, -0.5f}, {-1.0f, -1.0f}, {-0.5f, -1.0f},
    {0.0f, -1.0f}, {0.5f, -1.0f}, {1.0f, -1.0f}, {1.0f, -0.5f},
};

// Interpretation starts at the first pen command: a name kept in the definition and anything
// else before it is stepped over. The size of bytes when there is none.
std::size_t FirstPenCommand(const std::vector<BYTE>& bytes) {
    std::size_t first = 0;
    while (first < bytes.size() && bytes[first] != 1 && bytes[first] != 2)
        ++first;
    return first;
}

// The bytes of the command at i with its arguments; 0 when they run past the end. A subshape's
// number takes two bytes in a unifont (kind 2), else one, and a number 0 in a shapes file opens
// the extended form (number, origin, width and height: six bytes more).
std::size_t CommandLength(const std::vector<BYTE>& bytes, std::size_t i, int kind) {
    const std::size_t n = bytes.size();
    if (i >= n)
        return 0;
    auto fits = [&](std::size_t length) { return i + length <= n ? length : 0; };
    switch (bytes[i]) {
        case 3:
        case 4:
            return fits(2);
        case 7:
            if (kind == 2)
                return fits(3);
            if (i + 1 < n && bytes[i + 1] == 0)
                return fits(8);
            return fits(2);
        case 8:
        case 10:
            return fits(3);
        case 11:
            return fits(6);
        case 12:
            return fits(4);
        case 9:
        case 13: {
            // Pairs (displacements) or triples (bulge arcs) up to the pair (0, 0).
            const std::size_t group = bytes[i] == 9 ? 2 : 3;
            for (std::size_t j = i + 1; j + 1 < n;) {
                if (bytes[j] == 0 && bytes[j + 1] == 0)
                    return j + 2 - i;
                j += group;
            }
            return 0;
        }
        default:
            return 1;
    }
}

// What one character may draw: far above any real glyph (a few hundred positions), far below
// what nested subshapes can fan out to (hundreds of thousands from a font of 159 bytes).
constexpr long kMaxCharPositions = 65536;
constexpr long kMaxCharStrokes = 16384;

struct WorkBudget {
    long left = kWorkBudget;
    long positions = 0;
    long strokes = 0;
    bool exceeded = false;  // the character drew more than a character may
    bool Spend() {
        if (left <= 0)
            return false;
        --left;
        return true;
    }
    // Counts one pen position drawn; false (and the interpretation ends) past the limit.
    bool Draw() {
        if (++positions > kMaxCharPositions) {
            exceeded = true;
            left = 0;
            return false;
        }
        return Spend();
    }
    bool NewStroke() {
        if (++strokes > kMaxCharStrokes || !Draw()) {
            exceeded = true;
            left = 0;
            return false;
        }
        return true;
    }
};

class ShapeRun {
public:
    ShapeRun(const shxfont& font, float originX, float originY, float fx, float fy, int depth,
             WorkBudget& work, std::vector<ShapeStroke>& strokes)
        : m_font(font),
          m_originX(originX),
          m_originY(originY),
          m_fx(fx),
          m_fy(fy),
          m_depth(depth),
          m_work(work),
          m_strokes(strokes) {}

    void Run(const std::vector<BYTE>& bytes, std::size_t first);

private:
    ShapeVertex Vertex() const {
        return {m_originX + static_cast<float>(m_px), -(m_originY + static_cast<float>(m_py))};
    }
    void Append(ShapeVertex vertex) {
        // After an end-of-shape byte no stroke is open: nothing is drawn until the next pen down.
        if (m_pen && m_open && m_work.Draw())
            m_open->push_back(vertex);
    }
    void MovePen(float mx, float my) {
        const float x = static_cast<float>(m_px) + mx * m_fx;
        const float y = static_cast<float>(m_py) - my * m_fy;
        m_px = ruviri::io::ClampToInt(static_cast<double>(x));
        m_py = ruviri::io::ClampToInt(static_cast<double>(y));
    }
    void CloseStroke() {
        if (m_open)
            m_strokes.push_back(std::move(*m_open));
        m_open.reset();
    }
    bool Has(std::size_t count) const { return m_i + count < m_bytes->size(); }
    BYTE Arg(std::size_t k) const { return (*m_bytes)[m_i + k]; }
    signed char SignedArg(std::size_t k) const { return static_cast<signed char>(Arg(k)); }

    // Each returns false when its arguments run past the end, which ends the interpretation.
    bool Subshape();
    bool BulgeArc(float& mx, float& my);
    static void OctantChord(double s, double e, bool clockwise, double r, float& mx, float& my);

    const shxfont& m_font;
    float m_originX;
    float m_originY;
    float m_fx;
    float m_fy;
    int m_depth;
    WorkBudget& m_work;
    std::vector<ShapeStroke>& m_strokes;

    const std::vector<BYTE>* m_bytes = nullptr;
    std::size_t m_i = 0;  // the command byte being executed
    bool m_pen = false;
    int m_px = 0;
    int m_py = 0;  // grows downward
    int m_stack[kStackSize][2] = {};
    int m_stackSize = 0;
    std::optional<ShapeStroke> m_open;
};

void ShapeRun::OctantChord(double s, double e, bool clockwise, double r, float& mx, float& my) {
    const double quarter = kOctantPi / 4.0;
    double dx = r * (std::cos(e * quarter) - std::cos(s * quarter));
    double dy = r * (std::sin(e * quarter) - std::sin(s * quarter));
    if (clockwise) {
        dx = -dx;
        dy = -dy;
    }
    mx = static_cast<float>(dx);
    my = static_cast<float>(dy);
}

bool ShapeRun::Subshape() {
    WORD number = 0;
    float x0 = 0.0f;
    float y0 = 0.0f;
    if (m_font.kind == 2) {
        if (!Has(2))
            return false;
        number = static_cast<WORD>((Arg(1) << 8) | Arg(2));
        m_i += 2;
    } else {
        if (!Has(1))
            return false;
        number = Arg(1);
        m_i += 1;
        if (number == 0) {
            // Extended form: number (high byte first), origin x0 and y0, width and height.
            if (!Has(6))
                return false;
            number = static_cast<WORD>((Arg(1) << 8) | Arg(2));
            x0 = SignedArg(3);
            y0 = SignedArg(4);
            m_i += 6;
        }
    }
    if (m_depth + 1 > kMaxSubshapeDepth)
        return true;
    const fontchrlink* shape = m_font.FindShape(number);
    if (shape == nullptr)
        return true;
    const std::size_t first = FirstPenCommand(shape->desc);
    if (first >= shape->desc.size())
        return true;
    ShapeRun inner(m_font, m_originX + x0, m_originY + y0, m_fx, m_fy, m_depth + 1, m_work, m_strokes);
    inner.Run(shape->desc, first);
    return true;
}

bool ShapeRun::BulgeArc(float& mx, float& my) {
    if (!Has(3))
        return false;
    const int dx = SignedArg(1);
    const int dy = SignedArg(2);
    int h = SignedArg(3);
    m_i += 3;
    if (h < -127)
        h = -127;
    const double b = h / 127.0;
    mx = static_cast<float>(dx);
    my = static_cast<float>(dy);
    if (!m_pen)
        return true;
    // In the internal frame y grows downward.
    const double p1x = static_cast<double>(m_originX) + m_px;
    const double p1y = static_cast<double>(m_originY) + m_py;
    const double p2x = p1x + dx * static_cast<double>(m_fx);
    const double p2y = p1y - dy * static_cast<double>(m_fy);
    double cx = 0.0;
    double cy = 0.0;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    if (BulgeArcGeometry(p1x, p1y, p2x, p2y, b, cx, cy, radius, startAngle, endAngle) != 0)
        return true;
    const double angleP1 = b > 0 ? startAngle : endAngle;
    const double angleP2 = b > 0 ? endAngle : startAngle;
    float sweep = static_cast<float>(angleP2 - angleP1);
    const auto fullTurn = static_cast<float>(2.0 * M_PI);
    if (b > 0 && sweep > 0.0f)
        sweep -= fullTurn;
    else if (b < 0 && sweep < 0.0f)
        sweep += fullTurn;
    const float step = sweep / 8.0f;
    for (int k = 1; k <= 7; ++k) {
        const double angle = angleP1 + k * static_cast<double>(step);
        const double x = cx + radius * std::cos(angle);
        const double y = cy + radius * std::sin(angle);
        Append({static_cast<float>(x), static_cast<float>(-y)});
    }
    return true;
}

void ShapeRun::Run(const std::vector<BYTE>& bytes, std::size_t first) {
    m_bytes = &bytes;
    for (m_i = first; m_i < bytes.size(); ++m_i) {
        if (!m_work.Spend())
            break;
        const BYTE command = bytes[m_i];
        float mx = 0.0f;
        float my = 0.0f;
        bool executed = true;
        switch (command) {
            case 0:
                CloseStroke();
                continue;
            case 1:
                m_pen = true;
                CloseStroke();
                if (!m_work.NewStroke())
                    break;
                m_open = ShapeStroke{Vertex()};
                continue;
            case 2:
                m_pen = false;
                break;
            case 3:
            case 4:
                if (!Has(1)) {
                    executed = false;
                    break;
                }
                if (command == 4) {
                    m_fx *= Arg(1);
                    m_fy *= Arg(1);
                } else if (Arg(1) != 0) {
                    m_fx /= Arg(1);
                    m_fy /= Arg(1);
                }
                m_i += 1;
                break;
            case 5:
                if (m_stackSize < kStackSize) {
                    m_stack[m_stackSize][0] = m_px;
                    m_stack[m_stackSize][1] = m_py;
                    ++m_stackSize;
                }
                break;
            case 6:
                if (m_stackSize > 0) {
                    --m_stackSize;
                    m_px = m_stack[m_stackSize][0];
                    m_py = m_stack[m_stackSize][1];
                }
                break;
            case 7:
                executed = Subshape();
                break;
            case 8:
                if (!Has(2)) {
                    executed = false;
                    break;
                }
                mx = SignedArg(1);
                my = SignedArg(2);
                m_i += 2;
                break;
            case 9:
                for (;;) {
                    if (!Has(2)) {
                        executed = false;
                        break;
                    }
                    const signed char dx = SignedArg(1);
                    const signed char dy = SignedArg(2);
                    m_i += 2;
                    if (dx == 0 && dy == 0)
                        break;
                    if (!m_work.Spend())
                        break;
                    MovePen(dx, dy);
                    Append(Vertex());
                }
                break;
            case 10: {
                if (!Has(2)) {
                    executed = false;
                    break;
                }
                const int r = Arg(1) == 0 ? 1 : Arg(1);
                const BYTE octants = Arg(2);
                m_i += 2;
                const bool clockwise = (octants & 0x80) != 0;
                int s = (octants >> 4) & 7;
                int n = octants & 7;
                if (clockwise)
                    s = ((s - n) % 8 + 8) % 8;
                if (n == 0)
                    n = 8;
                OctantChord(s, s + n, clockwise, r, mx, my);
                break;
            }
            case 11: {
                if (!Has(5)) {
                    executed = false;
                    break;
                }
                const float startOffset = Arg(1);
                const float endOffset = Arg(2);
                int r = 256 * Arg(3) + Arg(4);
                const BYTE octants = Arg(5);
                m_i += 5;
                if (r < 1)
                    r = 1;
                const bool clockwise = (octants & 0x80) != 0;
                float s = static_cast<float>((octants >> 4) & 7) + startOffset / 256.0f;
                float n = static_cast<float>(octants & 7) + endOffset / 256.0f;
                if (clockwise) {
                    s -= n;
                    if (s < 0.0f)
                        s += 8.0f;
                }
                if (n == 0.0f)
                    n = 8.0f;
                OctantChord(s, s + n, clockwise, r, mx, my);
                break;
            }
            case 12:
                executed = BulgeArc(mx, my);
                break;
            case 13:
                for (;;) {
                    if (!Has(2)) {
                        executed = false;
                        break;
                    }
                    const bool last = Arg(1) == 0 && Arg(2) == 0;
                    if (last) {
                        m_i += 2;
                        break;
                    }
                    if (!Has(3)) {
                        executed = false;
                        break;
                    }
                    m_i += 3;
                }
                break;
            case 14: {
                // The next command belongs to vertical text only: horizontal text passes over it
                // whole, arguments and all, and neither moves nor draws.
                const std::size_t length = CommandLength(bytes, m_i + 1, m_font.kind);
                if (length == 0) {
                    executed = false;
                    break;
                }
                m_i += length;
                continue;
            }
            case 15:
                break;
            default: {
                const float length = static_cast<float>(command >> 4);
                mx = length * kDirections[command & 15][0];
                my = length * kDirections[command & 15][1];
                break;
            }
        }
        if (!executed)
            break;
        MovePen(mx, my);
        Append(Vertex());
    }
    // A stroke still open when the bytes run out is delivered.
    CloseStroke();
}

}  // namespace

bool NearlyEqual(double a, double b, double tolerance) {
    if (tolerance >= std::fabs(b))
        return std::fabs(a) <= tolerance;
    return std::fabs(a / b - 1.0) <= tolerance;
}

int BulgeArcGeometry(double p1x, double p1y, double p2x, double p2y, double b, double& centreX,
                     double& centreY, double& radius, double& startAngle, double& endAngle) {
    if (NearlyEqual(b, 0.0, kZero))
        return 1;
    const double ux = p2x - p1x;
    const double uy = p2y - p1y;
    const double length = std::hypot(ux, uy);
    if (length <= kZero)
        return -1;
    const double r = std::fabs(length * (b + 1.0 / b) / 4.0);
    double h = r * r - length * length / 4.0;
    h = h > 0.0 ? std::sqrt(h) : 0.0;
    const double k = h / length;
    const double mx = (p1x + p2x) / 2.0;
    const double my = (p1y + p2y) / 2.0;
    double cx;
    double cy;
    if (b < -1.0 || (b > 0.0 && b < 1.0)) {
        cx = mx + k * uy;
        cy = my - k * ux;
    } else {
        cx = mx - k * uy;
        cy = my + k * ux;
    }
    const double a = std::atan2(p1y - cy, p1x - cx);
    const double c = std::atan2(p2y - cy, p2x - cx);
    double start = b >= 0.0 ? a : c;
    double end = b >= 0.0 ? c : a;
    if (start < 0.0) {
        start += 2.0 * M_PI;
        end += 2.0 * M_PI;
    }
    centreX = cx;
    centreY = cy;
    radius = r;
    startAngle = start;
    endAngle = end;
    return 0;
}

std::vector<ShapeStroke> shxfont::GetCharStrokes(WORD code, float originX, float originY, float scaleX,
                                                 float scaleY, bool* tooLarge) const {
    std::vector<ShapeStroke> strokes;
    if (tooLarge != nullptr)
        *tooLarge = false;
    const fontchrlink* shape = FindShape(code);
    if (shape == nullptr)
        return strokes;
    const std::size_t first = FirstPenCommand(shape->desc);
    if (first >= shape->desc.size())
        return strokes;
    WorkBudget work;
    ShapeRun run(*this, originX, originY, scaleX, scaleY, 0, work, strokes);
    run.Run(shape->desc, first);
    if (work.exceeded) {
        // A part of such a character would be a wrong glyph: nothing is drawn.
        strokes.clear();
        strokes.shrink_to_fit();
        if (tooLarge != nullptr)
            *tooLarge = true;
    }
    return strokes;
}

std::vector<CPolyline*> shxfont::GetCharPolylines(WORD code, float originX, float originY, float scaleX,
                                                  float scaleY, bool* tooLarge) const {
    std::vector<CPolyline*> polylines;
    for (const ShapeStroke& stroke : GetCharStrokes(code, originX, originY, scaleX, scaleY, tooLarge)) {
        auto* polyline = new CPolyline;
        for (const ShapeVertex& v : stroke)
            polyline->AdoptVertex(new CPoint3D(v.x, v.y, 0.0));
        polylines.push_back(polyline);
    }
    return polylines;
}
