// Build tool: converts the digits and Latin letters of a Hershey font (the .jhf form of Debian's
// hershey-fonts-data) into a compiled SHX shapes file, the shape font "txt.shx" of the text tool.
//
// Usage: ruviri_hershey_to_shx <font.jhf> <txt.shx>
//
// Glyphs are scaled so that capitals are 6 shape units tall, simplified and rounded to the
// integer grid on which the shape interpreter moves its pen; the baseline is y = 0. Each stroke is written as
// a pen-up displacement to its start, a pen down and one run of displacements (command 9);
// each shape ends with a pen-up move to its advance width and the end byte.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstCode = 32;              // the first glyph of a .jhf font is the space
constexpr int kCapTop = -12;                // Hershey y of the top of the capitals
constexpr int kBaseline = 9;                // Hershey y of the baseline (y grows downward)
constexpr double kCapHeight = 6.0;          // shape units
constexpr double kSimplifyTolerance = 0.3;  // shape units

struct GridPoint {
    int x;
    int y;
    bool operator==(const GridPoint&) const = default;
};

struct Glyph {
    int left = 0;
    int right = 0;
    std::vector<std::vector<GridPoint>> strokes;  // in Hershey units
};

// Reads every glyph: 5 columns of number, 3 of vertex count, then count coordinate pairs; a
// pair " R" lifts the pen. Line ends inside a glyph are continuation breaks.
std::vector<Glyph> ReadJhf(const std::string& text) {
    std::vector<Glyph> glyphs;
    std::size_t i = 0;
    auto nextChar = [&]() -> int {
        while (i < text.size() && (text[i] == '\n' || text[i] == '\r'))
            ++i;
        return i < text.size() ? static_cast<unsigned char>(text[i++]) : -1;
    };
    while (true) {
        while (i < text.size() && (text[i] == '\n' || text[i] == '\r'))
            ++i;
        if (i + 8 > text.size())
            break;
        const int count = std::atoi(text.substr(i + 5, 3).c_str());
        i += 8;
        Glyph glyph;
        std::vector<GridPoint> stroke;
        for (int k = 0; k < count; ++k) {
            const int cx = nextChar();
            const int cy = nextChar();
            if (cx < 0 || cy < 0)
                break;
            if (k == 0) {
                glyph.left = cx - 'R';
                glyph.right = cy - 'R';
            } else if (cx == ' ' && cy == 'R') {
                if (!stroke.empty())
                    glyph.strokes.push_back(stroke);
                stroke.clear();
            } else {
                stroke.push_back({cx - 'R', cy - 'R'});
            }
        }
        if (!stroke.empty())
            glyph.strokes.push_back(stroke);
        glyphs.push_back(glyph);
    }
    return glyphs;
}

int ToGrid(double value) {
    return static_cast<int>(std::lround(value));
}

struct Point {
    double x;
    double y;
};

// Douglas-Peucker simplification: the small wiggles of a curve would turn into zigzags once
// the points are rounded to the coarse grid.
std::vector<Point> Simplify(const std::vector<Point>& points, double tolerance) {
    if (points.size() < 3)
        return points;
    const Point a = points.front();
    const Point b = points.back();
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    double farthest = -1.0;
    std::size_t at = 0;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const double d = length > 0.0
                             ? std::fabs(dy * (points[i].x - a.x) - dx * (points[i].y - a.y)) / length
                             : std::hypot(points[i].x - a.x, points[i].y - a.y);
        if (d > farthest) {
            farthest = d;
            at = i;
        }
    }
    if (farthest <= tolerance)
        return {a, b};
    std::vector<Point> head =
        Simplify(std::vector<Point>(points.begin(), points.begin() + at + 1), tolerance);
    const std::vector<Point> tail =
        Simplify(std::vector<Point>(points.begin() + at, points.end()), tolerance);
    head.pop_back();
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Rounds a stroke to the grid without repeated points or back-and-forth spikes.
std::vector<GridPoint> ToGridStroke(const std::vector<Point>& points) {
    std::vector<GridPoint> stroke;
    for (const Point& p : Simplify(points, kSimplifyTolerance)) {
        const GridPoint g{ToGrid(p.x), ToGrid(p.y)};
        if (stroke.empty() || !(stroke.back() == g))
            stroke.push_back(g);
    }
    for (std::size_t i = 1; i + 1 < stroke.size();) {
        if (stroke[i - 1] == stroke[i + 1]) {
            stroke.erase(stroke.begin() + static_cast<std::ptrdiff_t>(i),
                         stroke.begin() + static_cast<std::ptrdiff_t>(i + 2));
            i = 1;
        } else {
            ++i;
        }
    }
    return stroke;
}

void PutWord(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// The shape bytes of one glyph on the 6-unit grid, y up.
std::string ShapeBytes(const Glyph& glyph) {
    const double scale = kCapHeight / (kBaseline - kCapTop);
    std::string bytes;
    auto put = [&](int value) { bytes.push_back(static_cast<char>(static_cast<signed char>(value))); };
    GridPoint pen{0, 0};
    put(2);
    for (const auto& hersheyStroke : glyph.strokes) {
        std::vector<Point> scaled;
        for (GridPoint p : hersheyStroke)
            scaled.push_back({(p.x - glyph.left) * scale, (kBaseline - p.y) * scale});
        std::vector<GridPoint> stroke = ToGridStroke(scaled);
        // A stroke that the grid shrinks to a point (the dot of i and j) becomes a one-unit
        // tick, so that it still cuts something.
        if (stroke.empty())
            continue;
        if (stroke.size() == 1) {
            const GridPoint dot = stroke.front();
            stroke = {dot, {dot.x, dot.y - 1}};
        }
        put(8);
        put(stroke[0].x - pen.x);
        put(stroke[0].y - pen.y);
        put(1);
        put(9);
        for (std::size_t k = 1; k < stroke.size(); ++k) {
            put(stroke[k].x - stroke[k - 1].x);
            put(stroke[k].y - stroke[k - 1].y);
        }
        put(0);
        put(0);
        put(2);
        pen = stroke.back();
    }
    const int advance = ToGrid((glyph.right - glyph.left) * scale);
    put(8);
    put(advance - pen.x);
    put(-pen.y);
    put(0);
    return bytes;
}

bool IsDrawnCharacter(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <font.jhf> <txt.shx>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[0] << ": cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<Glyph> glyphs = ReadJhf(text);

    struct Entry {
        int code;
        std::string definition;  // name, zero byte, shape bytes
    };
    std::vector<Entry> entries;
    // The font's description: its name, then above, below, modes and the end byte.
    entries.push_back(
        {0, std::string("RuviRI txt (Hershey simplex)") + '\0' + std::string("\x06\x02\x00\x00", 4)});
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const int code = kFirstCode + static_cast<int>(g);
        if (!IsDrawnCharacter(code))
            continue;
        entries.push_back({code, std::string(1, static_cast<char>(code)) + '\0' + ShapeBytes(glyphs[g])});
    }
    if (entries.size() != 1 + 10 + 26 + 26) {
        std::cerr << argv[0] << ": " << argv[1] << " does not hold the digits and letters\n";
        return 1;
    }

    std::string out = "AutoCAD-86 shapes 1.0\r\n\x1A";
    PutWord(out, '0');
    PutWord(out, 'z');
    PutWord(out, static_cast<int>(entries.size()));
    for (const Entry& entry : entries) {
        PutWord(out, entry.code);
        PutWord(out, static_cast<int>(entry.definition.size()));
    }
    for (const Entry& entry : entries)
        out += entry.definition;

    // Written beside the target and renamed over it, so a failed build never leaves half a font.
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!file) {
            std::cerr << argv[0] << ": cannot write " << temporary << "\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << argv[0] << ": cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
