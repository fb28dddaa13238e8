// The kernel's DXF reading over dxflib: dxflib parses the checked copy of the file (DxfPrepass.h)
// and hands its entities to the creation interface below, which keeps them as they are in the
// file. Only once the whole file was read are the entities of model space turned into items,
// with every INSERT expanded in place, because a block may insert one that is defined later.
#include <dxflib/dl_codes.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <malloc.h>
#include <sched.h>
#include <stdio_ext.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <locale>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/mfc/TextCodec.h"
#include "platform/nestkernel/DxfPrepass.h"
#include "platform/nestkernel/NestFacade.h"

namespace ZavaDivedevuz {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// An entity visit per expanded insert; bounds the time of deeply or widely repeated blocks that
// hold no geometry.
constexpr long long kMaxVisits = 20'000'000;
// Points of one flattened curve.
constexpr int kMaxCurvePoints = 200'000;
constexpr unsigned long kByBlockTopColour = 7;

// The bytes of the checked copy that the extraction running now handed to its readers and those
// they parsed, for the progress shown on another thread.
std::atomic<long long> g_pieceBytes{0};
std::atomic<long long> g_parsedBytes{0};
// Set by the import's cancel: the readers and the expansion end at their next look, and what they
// made is freed.
std::atomic<bool> g_stopReading{false};
struct ReadingStopped {};

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// ---- plane-projected affine maps of 3D points -------------------------------------------------

struct Vec3 {
    double x = 0.0, y = 0.0, z = 0.0;
};

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 Normalised(const Vec3& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length <= 0.0) {
        return {0.0, 0.0, 1.0};
    }
    return {v.x / length, v.y / length, v.z / length};
}

// A 3D affine map: p' = m * p + t, rows of m.
struct Affine3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    Vec3 Apply(const Vec3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t[0],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t[1],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t[2]};
    }
    // This map after other: this(other(p)).
    Affine3 Then(const Affine3& other) const {
        Affine3 r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
            }
            r.t[i] = m[i][0] * other.t[0] + m[i][1] * other.t[1] + m[i][2] * other.t[2] + t[i];
        }
        return r;
    }
    static Affine3 Translate(double x, double y, double z) {
        Affine3 r;
        r.t[0] = x;
        r.t[1] = y;
        r.t[2] = z;
        return r;
    }
    static Affine3 Scale(double x, double y, double z) {
        Affine3 r;
        r.m[0][0] = x;
        r.m[1][1] = y;
        r.m[2][2] = z;
        return r;
    }
    static Affine3 RotateZ(double radians) {
        Affine3 r;
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        r.m[0][0] = c;
        r.m[0][1] = -s;
        r.m[1][0] = s;
        r.m[1][1] = c;
        return r;
    }
    // The arbitrary-axis rule: the object coordinate system of an extrusion direction.
    static Affine3 Ocs(const Vec3& extrusion) {
        const Vec3 n = Normalised(extrusion);
        Affine3 r;
        if (std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12) {
            // (0, 0, 1) is the world; (0, 0, -1) mirrors x.
            if (n.z < 0.0) {
                r.m[0][0] = -1.0;
                r.m[2][2] = -1.0;
            }
            return r;
        }
        const Vec3 ax =
            Normalised(std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? Cross({0, 1, 0}, n)
                                                                              : Cross({0, 0, 1}, n));
        const Vec3 ay = Normalised(Cross(n, ax));
        r.m[0][0] = ax.x;
        r.m[1][0] = ax.y;
        r.m[2][0] = ax.z;
        r.m[0][1] = ay.x;
        r.m[1][1] = ay.y;
        r.m[2][1] = ay.z;
        r.m[0][2] = n.x;
        r.m[1][2] = n.y;
        r.m[2][2] = n.z;
        return r;
    }
};

// The map of plane points (x, y, elevation) onto the drawing's x-y plane.
struct PlaneMap {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static PlaneMap Of(const Affine3& map, double elevation) {
        PlaneMap r;
        r.a = map.m[0][0];
        r.b = map.m[0][1];
        r.c = map.m[1][0];
        r.d = map.m[1][1];
        r.tx = map.m[0][2] * elevation + map.t[0];
        r.ty = map.m[1][2] * elevation + map.t[1];
        return r;
    }
    Point2D Apply(double x, double y) const { return Point2D(a * x + b * y + tx, c * x + d * y + ty); }
    double Det() const { return a * d - b * c; }
    // Circles stay circles: equal, orthogonal columns.
    bool IsSimilarity() const {
        const double lx = std::hypot(a, c);
        const double ly = std::hypot(b, d);
        const double scale = std::max(lx, ly);
        return scale > 0.0 && std::fabs(lx - ly) <= 1e-9 * scale &&
               std::fabs(a * b + c * d) <= 1e-9 * scale * scale;
    }
    // The largest stretch of the linear part.
    double MaxStretch() const {
        const double p = (a * a + b * b + c * c + d * d) / 2.0;
        const double q = std::sqrt(std::max(0.0, p * p - Det() * Det()));
        return std::sqrt(p + q);
    }
};

// ---- the entities as the file holds them --------------------------------------------------------

struct EntityAttr {
    std::string layer;
    int aci = 256;
    int trueColour = -1;
};

struct Vertex {
    double x = 0, y = 0, z = 0, bulge = 0;
};

struct SplineData {
    int degree = 3;
    std::vector<double> knots;
    std::vector<std::array<double, 4>> control;
    std::vector<Vec3> fit;
    Vec3 tangentStart, tangentEnd;
};

struct InsertData {
    std::string block;
    double sx = 1, sy = 1, sz = 1, rotation = 0;
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
};

struct Entity {
    enum Kind { kLine, kArc, kCircle, kPolyline, kEllipse, kSpline, kInsert } kind = kLine;
    EntityAttr attr;
    Vec3 extrusion{0, 0, 1};
    double elevation = 0.0;
    // Line end points; arc and circle centre; ellipse centre and major axis end; insert point.
    Vec3 p1, p2;
    double radius = 0, angle1 = 0, angle2 = 0, ratio = 1;
    std::vector<Vertex> vertices;
    bool closed = false;
    bool threeD = false;
    // What only a spline or an insert has (always there for those kinds), apart: a large drawing is
    // mostly lines and arcs, each made, moved and kept once per entity while the file is read.
    std::unique_ptr<SplineData> spline;
    std::unique_ptr<InsertData> insert;
};

// Entities in the file's order; a deque grows without copying what it holds, so a large drawing
// never holds its entities twice while they are collected.
using EntityList = std::deque<Entity>;

struct Block {
    Vec3 base;
    EntityList entities;
};

struct LayerColour {
    int aci = 7;
    int trueColour = -1;
};

unsigned long AciToColorRef(int aci) {
    aci = std::abs(aci);
    if (aci < 1 || aci > 255) {
        aci = 7;
    }
    auto channel = [](double v) {
        return static_cast<unsigned long>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    return channel(dxfColors[aci][0]) | (channel(dxfColors[aci][1]) << 8) |
           (channel(dxfColors[aci][2]) << 16);
}

unsigned long TrueColourToColorRef(int value) {
    const auto v = static_cast<unsigned long>(value) & 0xFFFFFFul;
    return ((v & 0xFFul) << 16) | (v & 0xFF00ul) | ((v >> 16) & 0xFFul);
}

// ---- dxflib's creation interface ----------------------------------------------------------------

class Collector : public DL_CreationAdapter {
public:
    std::map<std::string, LayerColour> layers;
    std::map<std::string, Block> blocks;  // by upper-case name
    EntityList modelSpace;
    int paperSpace = 0;
    int meshes = 0;
    int badSplines = 0;

    void processCodeValuePair(unsigned int code, const std::string& value) override {
        CountParsed(code, value);
        FlushSpline();
        if (code == 0) {
            // The record that just ended is the one dxflib hands over next.
            m_endedKind = m_kind;
            m_endedVertexFlags = m_vertexFlags;
            m_endedPaper = m_paper;
            m_kind = value;
            m_vertexFlags = 0;
            m_paper = false;
        } else if (code == 70 && m_kind == "VERTEX") {
            m_vertexFlags = std::atoi(value.c_str());
        } else if (code == 67) {
            m_paper = std::atoi(value.c_str()) == 1;
        }
    }

    void addLayer(const DL_LayerData& data) override {
        const DL_Attributes& a = attributes;
        // dxflib passes an off layer's negative colour through as it is.
        layers[Decode(data.name)] = LayerColour{std::abs(a.getColor()), a.getColor24()};
    }

    void addBlock(const DL_BlockData& data) override {
        FlushPolyline();
        const std::string name = Upper(data.name);
        if (name.rfind("*PAPER_SPACE", 0) == 0) {
            m_target = &m_discard;
            m_discardingPaper = true;
            return;
        }
        if (name == "*MODEL_SPACE") {
            m_target = &modelSpace;
            return;
        }
        Block& block = blocks[name];
        block.base = {data.bpx, data.bpy, data.bpz};
        block.entities.clear();
        m_target = &block.entities;
    }

    void endBlock() override {
        FlushPolyline();
        if (m_discardingPaper) {
            paperSpace += static_cast<int>(m_discard.size());
        }
        m_discard.clear();
        m_discardingPaper = false;
        m_target = &modelSpace;
    }

    void addLine(const DL_LineData& d) override {
        Entity e = Begin(Entity::kLine);
        e.p1 = {d.x1, d.y1, d.z1};
        e.p2 = {d.x2, d.y2, d.z2};
        Add(std::move(e));
    }

    void addArc(const DL_ArcData& d) override {
        Entity e = Begin(Entity::kArc);
        e.p1 = {d.cx, d.cy, d.cz};
        e.radius = d.radius;
        e.angle1 = d.angle1;
        e.angle2 = d.angle2;
        Add(std::move(e));
    }

    void addCircle(const DL_CircleData& d) override {
        Entity e = Begin(Entity::kCircle);
        e.p1 = {d.cx, d.cy, d.cz};
        e.radius = d.radius;
        Add(std::move(e));
    }

    void addEllipse(const DL_EllipseData& d) override {
        Entity e = Begin(Entity::kEllipse);
        e.p1 = {d.cx, d.cy, d.cz};
        e.p2 = {d.mx, d.my, d.mz};
        e.ratio = d.ratio;
        e.angle1 = d.angle1;
        e.angle2 = d.angle2;
        Add(std::move(e));
    }

    void addPolyline(const DL_PolylineData& d) override {
        FlushPolyline();
        Entity e = Begin(Entity::kPolyline);
        e.closed = (d.flags & 1) != 0;
        e.threeD = (d.flags & 8) != 0;
        if ((d.flags & (16 | 64)) != 0) {
            // Polygon and polyface meshes are surfaces, not outlines.
            ++meshes;
            m_skipPolyline = true;
            return;
        }
        m_skipPolyline = false;
        m_polyline = std::make_unique<Entity>(std::move(e));
        m_polylineIsOld = m_endedKind == "POLYLINE";
        m_polylinePaper = m_endedPaper;
    }

    void addVertex(const DL_VertexData& d) override {
        if (!m_polyline) {
            return;
        }
        // A frame vertex of a spline-fitted polyline is a control point, not a point on the line.
        if (m_polylineIsOld && m_endedKind == "VERTEX" && (m_endedVertexFlags & 16) != 0) {
            return;
        }
        m_polyline->vertices.push_back(Vertex{d.x, d.y, d.z, d.bulge});
    }

    void endEntity() override { FlushPolyline(); }
    void endSequence() override { FlushPolyline(); }

    void addSpline(const DL_SplineData& d) override {
        FlushPolyline();
        Entity e = Begin(Entity::kSpline);
        e.spline = std::make_unique<SplineData>();
        e.spline->degree = static_cast<int>(d.degree);
        e.closed = (d.flags & 1) != 0;
        e.spline->tangentStart = {d.tangentStartX, d.tangentStartY, d.tangentStartZ};
        e.spline->tangentEnd = {d.tangentEndX, d.tangentEndY, d.tangentEndZ};
        m_spline = std::make_unique<Entity>(std::move(e));
        m_splinePaper = m_endedPaper;
    }
    void addControlPoint(const DL_ControlPointData& d) override {
        if (m_spline) {
            m_spline->spline->control.push_back({d.x, d.y, d.z, d.w});
        }
    }
    void addKnot(const DL_KnotData& d) override {
        if (m_spline) {
            m_spline->spline->knots.push_back(d.k);
        }
    }
    void addFitPoint(const DL_FitPointData& d) override {
        if (m_spline) {
            m_spline->spline->fit.push_back({d.x, d.y, d.z});
        }
    }

    void addInsert(const DL_InsertData& d) override {
        Entity e = Begin(Entity::kInsert);
        e.p1 = {d.ipx, d.ipy, d.ipz};
        e.insert = std::make_unique<InsertData>();
        InsertData& in = *e.insert;
        in.block = Upper(d.name);
        in.sx = d.sx;
        in.sy = d.sy;
        in.sz = d.sz;
        in.rotation = d.angle;
        in.columns = std::max(1, d.cols);
        in.rows = std::max(1, d.rows);
        in.columnSpacing = d.colSp;
        in.rowSpacing = d.rowSp;
        Add(std::move(e));
    }

    void Finish() {
        FlushSpline();
        FlushPolyline();
        g_parsedBytes.fetch_add(m_uncounted, std::memory_order_relaxed);
        m_uncounted = 0;
    }

    // Takes over what a later piece of the same file collected: its layers and blocks replace those
    // of the same name, as a later definition does in one reading.
    void Absorb(Collector& later) {
        for (auto& [name, layer] : later.layers) {
            layers[name] = layer;
        }
        for (auto& [name, block] : later.blocks) {
            blocks[name] = std::move(block);
        }
        later.layers.clear();
        later.blocks.clear();
        paperSpace += later.paperSpace;
        meshes += later.meshes;
        badSplines += later.badSplines;
    }

private:
    // The bytes of the pair's two lines, added to the shared count a stretch at a time, so the
    // readers side by side seldom touch it.
    void CountParsed(unsigned int code, const std::string& value) {
        m_uncounted += static_cast<long long>(value.size()) + (code < 10 ? 3 : code < 100 ? 4 : 5);
        if (m_uncounted >= (1 << 16)) {
            g_parsedBytes.fetch_add(m_uncounted, std::memory_order_relaxed);
            m_uncounted = 0;
            if (g_stopReading.load(std::memory_order_relaxed)) {
                throw ReadingStopped();
            }
        }
    }

    // Names in the file's bytes (UTF-8, else GBK), with DXF's escapes "\U+XXXX" for characters
    // outside the file's code page turned into the characters.
    static std::string Decode(const std::string& bytes) {
        const std::string text = ruviri::DecodeOutsideText(bytes);
        if (text.find("\\U+") == std::string::npos) {
            return text;
        }
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            unsigned long code = 0;
            if (text.compare(i, 3, "\\U+") == 0 && i + 7 <= text.size() &&
                std::all_of(text.begin() + i + 3, text.begin() + i + 7,
                            [](unsigned char ch) { return std::isxdigit(ch) != 0; })) {
                code = std::stoul(text.substr(i + 3, 4), nullptr, 16);
            }
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
                out += text[i];
                continue;
            }
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            i += 6;
        }
        return out;
    }

    Entity Begin(Entity::Kind kind) {
        if (kind != Entity::kSpline) {
            FlushPolyline();
        }
        Entity e;
        e.kind = kind;
        // Most entities are on the layer of the one before: its name is decoded once.
        const std::string& layer = attributes.getLayer();
        if (!m_layerKnown || layer != m_rawLayer) {
            m_rawLayer = layer;
            m_layer = Decode(layer);
            m_layerKnown = true;
        }
        e.attr.layer = m_layer;
        e.attr.aci = attributes.getColor();
        e.attr.trueColour = attributes.getColor24();
        if (const DL_Extrusion* ex = getExtrusion()) {
            const double* dir = ex->getDirection();
            e.extrusion = {dir[0], dir[1], dir[2]};
            e.elevation = ex->getElevation();
        }
        return e;
    }

    void Add(Entity&& e, bool paper) {
        if (paper && m_target == &modelSpace) {
            ++paperSpace;
            return;
        }
        m_target->push_back(std::move(e));
    }
    void Add(Entity&& e) { Add(std::move(e), m_endedPaper); }

    void FlushPolyline() {
        if (m_polyline) {
            std::unique_ptr<Entity> done = std::move(m_polyline);
            Add(std::move(*done), m_polylinePaper);
        }
        m_skipPolyline = false;
    }

    void FlushSpline() {
        if (m_spline) {
            std::unique_ptr<Entity> done = std::move(m_spline);
            Add(std::move(*done), m_splinePaper);
        }
    }

    EntityList* m_target = &modelSpace;
    EntityList m_discard;
    bool m_discardingPaper = false;
    std::string m_kind;
    int m_vertexFlags = 0;
    bool m_paper = false;
    std::string m_endedKind;
    int m_endedVertexFlags = 0;
    bool m_endedPaper = false;
    std::unique_ptr<Entity> m_polyline;
    bool m_polylineIsOld = false;
    bool m_polylinePaper = false;
    bool m_skipPolyline = false;
    std::unique_ptr<Entity> m_spline;
    bool m_splinePaper = false;
    long long m_uncounted = 0;
    // The last entity's layer name as dxflib gave it, and decoded.
    std::string m_rawLayer;
    std::string m_layer;
    bool m_layerKnown = false;
};

// ---- curves as point chains ---------------------------------------------------------------------

// Rational B-spline point by de Boor's algorithm.
Vec3 DeBoor(const SplineData& s, int span, double u) {
    const int p = s.degree;
    std::vector<std::array<double, 4>> d(static_cast<size_t>(p + 1));
    for (int j = 0; j <= p; ++j) {
        const auto& c = s.control[static_cast<size_t>(span - p + j)];
        const double w = c[3] > 0.0 ? c[3] : 1.0;
        d[static_cast<size_t>(j)] = {c[0] * w, c[1] * w, c[2] * w, w};
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const int i = span - p + j;
            const double left = s.knots[static_cast<size_t>(i)];
            const double right = s.knots[static_cast<size_t>(i + p + 1 - r)];
            const double alpha = right > left ? (u - left) / (right - left) : 0.0;
            for (int k = 0; k < 4; ++k) {
                d[static_cast<size_t>(j)][static_cast<size_t>(k)] =
                    (1.0 - alpha) * d[static_cast<size_t>(j - 1)][static_cast<size_t>(k)] +
                    alpha * d[static_cast<size_t>(j)][static_cast<size_t>(k)];
            }
        }
    }
    const auto& h = d[static_cast<size_t>(p)];
    const double w = h[3] != 0.0 ? h[3] : 1.0;
    return {h[0] / w, h[1] / w, h[2] / w};
}

bool ValidSpline(const SplineData& s) {
    const size_t n = s.control.size();
    if (s.degree < 1 || s.degree > 25 || n < static_cast<size_t>(s.degree) + 1 ||
        s.knots.size() != n + static_cast<size_t>(s.degree) + 1) {
        return false;
    }
    for (size_t i = 1; i < s.knots.size(); ++i) {
        if (!(s.knots[i] >= s.knots[i - 1])) {
            return false;
        }
    }
    return s.knots[n] > s.knots[static_cast<size_t>(s.degree)];
}

// The flattened chain of a parametric curve on [t0, t1]: each piece split until its middle lies
// within the tolerance of its chord (in drawing units after the map).
template <class Eval, class Map>
void Flatten(const Eval& eval, const Map& map, double t0, double t1, int minPieces, double tolerance,
             std::vector<Point2D>& out) {
    struct Piece {
        double a, b;
        Point2D pa, pb;
        int depth;
    };
    minPieces = std::max(1, minPieces);
    if (out.empty()) {
        out.push_back(map(eval(t0)));
    }
    for (int k = 0; k < minPieces; ++k) {
        const double a = t0 + (t1 - t0) * k / minPieces;
        const double b = t0 + (t1 - t0) * (k + 1) / minPieces;
        std::vector<Piece> stack{{a, b, map(eval(a)), map(eval(b)), 0}};
        while (!stack.empty() && out.size() < static_cast<size_t>(kMaxCurvePoints)) {
            Piece piece = stack.back();
            stack.pop_back();
            const double m = (piece.a + piece.b) / 2.0;
            const Point2D pm = map(eval(m));
            const double dx = piece.pb.X() - piece.pa.X();
            const double dy = piece.pb.Y() - piece.pa.Y();
            const double length = std::hypot(dx, dy);
            double deviation = 0.0;
            if (length > 0.0) {
                deviation = std::fabs((pm.X() - piece.pa.X()) * dy - (pm.Y() - piece.pa.Y()) * dx) / length;
            } else {
                deviation = std::hypot(pm.X() - piece.pa.X(), pm.Y() - piece.pa.Y());
            }
            if (deviation > tolerance && piece.depth < 24) {
                // The later half first on the stack, so the earlier half is emitted first.
                stack.push_back({m, piece.b, pm, piece.pb, piece.depth + 1});
                stack.push_back({piece.a, m, piece.pa, pm, piece.depth + 1});
            } else {
                out.push_back(piece.pb);
            }
        }
    }
}

// An interpolating cubic through the points, parametrised by chord length; clamped to the given
// end tangents, natural where none is given.
std::vector<std::array<Vec3, 4>> InterpolatingCubic(const std::vector<Vec3>& pts, const Vec3& t0,
                                                    const Vec3& t1, std::vector<double>& lengths) {
    const size_t n = pts.size();
    std::vector<double> h(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        h[i] = std::sqrt((pts[i + 1].x - pts[i].x) * (pts[i + 1].x - pts[i].x) +
                         (pts[i + 1].y - pts[i].y) * (pts[i + 1].y - pts[i].y) +
                         (pts[i + 1].z - pts[i].z) * (pts[i + 1].z - pts[i].z));
        if (h[i] <= 0.0) {
            h[i] = 1e-12;
        }
    }
    lengths = h;
    auto solveAxis = [&](auto get, double startSlope, bool clampStart, double endSlope, bool clampEnd) {
        // Second derivatives M of the cubic; tridiagonal system by the Thomas algorithm.
        std::vector<double> a(n, 0.0), b(n, 0.0), c(n, 0.0), r(n, 0.0);
        for (size_t i = 1; i + 1 < n; ++i) {
            a[i] = h[i - 1];
            b[i] = 2.0 * (h[i - 1] + h[i]);
            c[i] = h[i];
            r[i] =
                6.0 * ((get(pts[i + 1]) - get(pts[i])) / h[i] - (get(pts[i]) - get(pts[i - 1])) / h[i - 1]);
        }
        if (clampStart) {
            b[0] = 2.0 * h[0];
            c[0] = h[0];
            r[0] = 6.0 * ((get(pts[1]) - get(pts[0])) / h[0] - startSlope);
        } else {
            b[0] = 1.0;
        }
        if (clampEnd) {
            a[n - 1] = h[n - 2];
            b[n - 1] = 2.0 * h[n - 2];
            r[n - 1] = 6.0 * (endSlope - (get(pts[n - 1]) - get(pts[n - 2])) / h[n - 2]);
        } else {
            b[n - 1] = 1.0;
        }
        for (size_t i = 1; i < n; ++i) {
            const double w = a[i] / b[i - 1];
            b[i] -= w * c[i - 1];
            r[i] -= w * r[i - 1];
        }
        std::vector<double> m(n, 0.0);
        m[n - 1] = r[n - 1] / b[n - 1];
        for (size_t i = n - 1; i-- > 0;) {
            m[i] = (r[i] - c[i] * m[i + 1]) / b[i];
        }
        return m;
    };
    const Vec3 s0 = Normalised(t0);
    const Vec3 s1 = Normalised(t1);
    const bool clamp0 = t0.x != 0.0 || t0.y != 0.0 || t0.z != 0.0;
    const bool clamp1 = t1.x != 0.0 || t1.y != 0.0 || t1.z != 0.0;
    const auto mx = solveAxis([](const Vec3& p) { return p.x; }, s0.x, clamp0, s1.x, clamp1);
    const auto my = solveAxis([](const Vec3& p) { return p.y; }, s0.y, clamp0, s1.y, clamp1);
    const auto mz = solveAxis([](const Vec3& p) { return p.z; }, s0.z, clamp0, s1.z, clamp1);
    // Each piece as (value, first, second, third derivative / 6) coefficients in its own parameter.
    std::vector<std::array<Vec3, 4>> pieces(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        auto coeff = [&](double y0, double y1, double m0, double m1) {
            return std::array<double, 4>{y0, (y1 - y0) / h[i] - h[i] * (2.0 * m0 + m1) / 6.0, m0 / 2.0,
                                         (m1 - m0) / (6.0 * h[i])};
        };
        const auto cx = coeff(pts[i].x, pts[i + 1].x, mx[i], mx[i + 1]);
        const auto cy = coeff(pts[i].y, pts[i + 1].y, my[i], my[i + 1]);
        const auto cz = coeff(pts[i].z, pts[i + 1].z, mz[i], mz[i + 1]);
        for (int k = 0; k < 4; ++k) {
            pieces[i][static_cast<size_t>(k)] = {cx[static_cast<size_t>(k)], cy[static_cast<size_t>(k)],
                                                 cz[static_cast<size_t>(k)]};
        }
    }
    return pieces;
}

// ---- expansion into items -----------------------------------------------------------------------

struct Context {
    Affine3 map;
    std::string layer;         // the insert's effective layer; empty at the top level
    unsigned long colour = 0;  // the insert's effective colour
    bool top = true;
};

class Expander {
public:
    Expander(const Collector& c, ImpData& data)
        : m_c(c), m_loose(*data.GetImpLineArcItemList()), m_loops(*data.GetImpPolyDataList()) {}

    std::map<std::string, int> dropped;
    bool capped = false;

    // The model space of each piece in turn; each piece's entities go once they are items.
    void Run(std::vector<std::unique_ptr<Collector>>& pieces) {
        Context top;
        top.colour = AciToColorRef(static_cast<int>(kByBlockTopColour));
        std::vector<std::string> stack;
        long long looked = 0;
        for (const std::unique_ptr<Collector>& piece : pieces) {
            for (const Entity& e : piece->modelSpace) {
                if ((++looked & 4095) == 0 && g_stopReading.load(std::memory_order_relaxed)) {
                    return;
                }
                if (!Visit(e, top, stack, 0)) {
                    return;
                }
            }
            EntityList().swap(piece->modelSpace);
        }
    }

private:
    struct Attr {
        std::string layer;
        unsigned long colour;
    };

    Attr Resolve(const Entity& e, const Context& ctx) const {
        Attr a;
        a.layer = e.attr.layer.empty() ? std::string("0") : e.attr.layer;
        if (!ctx.top && a.layer == "0") {
            a.layer = ctx.layer;
        }
        if (e.attr.trueColour >= 0) {
            a.colour = TrueColourToColorRef(e.attr.trueColour);
        } else if (e.attr.aci == 0) {
            a.colour = ctx.top ? AciToColorRef(static_cast<int>(kByBlockTopColour)) : ctx.colour;
        } else if (e.attr.aci == 256 || e.attr.aci < 0 || e.attr.aci > 256) {
            a.colour = LayerColourRef(a.layer);
        } else {
            a.colour = AciToColorRef(e.attr.aci);
        }
        return a;
    }

    // Most entities share their layer with the one before: its colour is looked up once.
    unsigned long LayerColourRef(const std::string& layer) const {
        if (!m_colourLayerKnown || layer != m_colourLayer) {
            m_colourLayer = layer;
            m_colourLayerKnown = true;
            m_layerColour = LookUpLayerColourRef(layer);
        }
        return m_layerColour;
    }

    unsigned long LookUpLayerColourRef(const std::string& layer) const {
        const auto found = m_c.layers.find(layer);
        if (found == m_c.layers.end()) {
            return AciToColorRef(7);
        }
        if (found->second.trueColour >= 0) {
            return TrueColourToColorRef(found->second.trueColour);
        }
        return AciToColorRef(found->second.aci);
    }

    // False once the item or visit limit is reached.
    bool Visit(const Entity& e, const Context& ctx, std::vector<std::string>& stack, int depth) {
        if (++m_visits > kMaxVisits || m_items >= NestFacade::kMaxItems) {
            capped = true;
            return false;
        }
        const Attr attr = Resolve(e, ctx);
        if (e.kind == Entity::kInsert) {
            return Insert(e, ctx, attr, stack, depth);
        }
        // One list for every entity: nothing below visits another entity while it is in use.
        std::vector<GeomItemPtr>& items = m_entityItems;
        items.clear();
        bool loop = false;
        if (!Build(e, ctx.map, items, loop)) {
            return true;
        }
        if (items.empty()) {
            // Nothing to cut, but the operator is told, so a drawing never loses a shape unseen.
            ++dropped[WhyEmpty(e)];
            return true;
        }
        for (const GeomItemPtr& item : items) {
            if (!InRange(item->GetStartPoint()) || !InRange(item->GetEndPoint())) {
                ++dropped["entities with coordinates beyond 10,000,000 mm"];
                return true;
            }
        }
        m_items += items.size();
        if (loop) {
            ImpPolyDataPtr poly = boost::make_shared<ImpPolyData>();
            poly->SetLayerName(attr.layer);
            poly->SetColor(attr.colour);
            poly->reserve(items.size());
            for (GeomItemPtr& item : items) {
                poly->push_back(std::move(item));
            }
            m_loops.push_back(std::move(poly));
        } else {
            for (GeomItemPtr& item : items) {
                ImpLineArcItemPtr loose = boost::make_shared<ImpLineArcItem>(std::move(item));
                loose->SetLayerName(attr.layer);
                loose->SetColor(attr.colour);
                m_loose.push_back(std::move(loose));
            }
        }
        return true;
    }

    bool Insert(const Entity& e, const Context& ctx, const Attr& attr, std::vector<std::string>& stack,
                int depth) {
        const InsertData& in = *e.insert;
        const auto found = m_c.blocks.find(in.block);
        if (found == m_c.blocks.end()) {
            ++dropped["inserts of blocks that are not defined"];
            return true;
        }
        if (std::find(stack.begin(), stack.end(), in.block) != stack.end()) {
            ++dropped["inserts of blocks that insert themselves"];
            return true;
        }
        if (depth >= NestFacade::kMaxInsertDepth) {
            ++dropped["inserts nested deeper than 16 levels"];
            return true;
        }
        const Block& block = found->second;
        const Affine3 ocs = Affine3::Ocs(e.extrusion);
        const double angle = in.rotation * kPi / 180.0;
        const Affine3 scaled = Affine3::Scale(in.sx, in.sy, in.sz)
                                   .Then(Affine3::Translate(-block.base.x, -block.base.y, -block.base.z));
        Context inner;
        inner.top = false;
        inner.layer = attr.layer;
        inner.colour = attr.colour;
        stack.push_back(in.block);
        for (int row = 0; row < in.rows; ++row) {
            for (int column = 0; column < in.columns; ++column) {
                const Affine3 place =
                    ocs.Then(Affine3::Translate(e.p1.x, e.p1.y, e.p1.z))
                        .Then(Affine3::RotateZ(angle))
                        .Then(Affine3::Translate(column * in.columnSpacing, row * in.rowSpacing, 0.0))
                        .Then(scaled);
                inner.map = ctx.map.Then(place);
                for (const Entity& child : block.entities) {
                    if (!Visit(child, inner, stack, depth + 1)) {
                        stack.pop_back();
                        return false;
                    }
                }
            }
        }
        stack.pop_back();
        return true;
    }

    static std::string WhyEmpty(const Entity& e) {
        switch (e.kind) {
            case Entity::kLine:
                return "LINE of zero length";
            case Entity::kArc:
                return e.radius > 0.0 ? "ARC of zero length" : "ARC of radius 0 or below";
            case Entity::kCircle:
                return e.radius > 0.0 ? "CIRCLE of zero size" : "CIRCLE of radius 0 or below";
            case Entity::kPolyline:
                return "POLYLINE of zero length";
            case Entity::kEllipse:
                return "ELLIPSE without a usable axis or ratio";
            case Entity::kSpline:
                return "SPLINE of zero length";
            case Entity::kInsert:
                break;
        }
        return "entities of zero size";
    }

    static bool InRange(const Point2D& p) {
        return std::isfinite(p.X()) && std::isfinite(p.Y()) &&
               std::fabs(p.X()) <= NestFacade::kMaxCoordinate &&
               std::fabs(p.Y()) <= NestFacade::kMaxCoordinate;
    }

    static void Chain(const std::vector<Point2D>& points, std::vector<GeomItemPtr>& items) {
        for (size_t i = 1; i < points.size(); ++i) {
            if (points[i].X() != points[i - 1].X() || points[i].Y() != points[i - 1].Y()) {
                items.push_back(boost::make_shared<LineItem>(points[i - 1], points[i]));
            }
        }
    }

    // An arc of the plane (centre, radius, start, signed sweep in radians) under the plane map:
    // an arc item when the map keeps circles, else a flattened chain.
    static void ArcThrough(const PlaneMap& pm, double cx, double cy, double r, double start, double sweep,
                           bool circle, std::vector<GeomItemPtr>& items) {
        if (pm.IsSimilarity()) {
            const Point2D centre = pm.Apply(cx, cy);
            const double scale = std::sqrt(std::fabs(pm.Det()));
            const double ux = std::cos(start);
            const double uy = std::sin(start);
            double mapped = std::atan2(pm.c * ux + pm.d * uy, pm.a * ux + pm.b * uy);
            const double s = pm.Det() < 0.0 ? -sweep : sweep;
            if (circle) {
                items.push_back(boost::make_shared<ArcItem>(centre, r * scale, 0.0, kTwoPi));
                return;
            }
            mapped = std::fmod(mapped, kTwoPi);
            if (mapped < 0.0) {
                mapped += kTwoPi;
            }
            if (mapped >= kTwoPi) {
                mapped = 0.0;
            }
            items.push_back(boost::make_shared<ArcItem>(centre, r * scale, mapped, s));
            return;
        }
        std::vector<Point2D> points;
        const double tol = NestFacade::kChordTolerance;
        const double stretched = r * pm.MaxStretch();
        int pieces = 4;
        if (stretched > tol) {
            const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tol / stretched));
            pieces = static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-6)));
        }
        pieces = std::clamp(pieces, 4, kMaxCurvePoints);
        for (int i = 0; i <= pieces; ++i) {
            const double t = start + sweep * i / pieces;
            points.push_back(pm.Apply(cx + r * std::cos(t), cy + r * std::sin(t)));
        }
        Chain(points, items);
    }

    // The entity's items under the map; loop is set for a closed outline.
    bool Build(const Entity& e, const Affine3& parent, std::vector<GeomItemPtr>& items, bool& loop) {
        switch (e.kind) {
            case Entity::kLine: {
                const Vec3 a = parent.Apply(e.p1);
                const Vec3 b = parent.Apply(e.p2);
                if (a.x != b.x || a.y != b.y) {
                    items.push_back(boost::make_shared<LineItem>(Point2D(a.x, a.y), Point2D(b.x, b.y)));
                }
                return true;
            }
            case Entity::kArc:
            case Entity::kCircle: {
                const PlaneMap pm = PlaneMap::Of(parent.Then(Affine3::Ocs(e.extrusion)), e.p1.z);
                if (!(e.radius > 0.0)) {
                    return true;
                }
                if (e.kind == Entity::kCircle) {
                    loop = !pm.IsSimilarity();
                    ArcThrough(pm, e.p1.x, e.p1.y, e.radius, 0.0, kTwoPi, true, items);
                    return true;
                }
                double sweep = std::fmod(e.angle2 - e.angle1, 360.0);
                if (sweep <= 0.0) {
                    sweep += 360.0;
                }
                ArcThrough(pm, e.p1.x, e.p1.y, e.radius, e.angle1 * kPi / 180.0, sweep * kPi / 180.0, false,
                           items);
                return true;
            }
            case Entity::kPolyline:
                return BuildPolyline(e, parent, items, loop);
            case Entity::kEllipse:
                return BuildEllipse(e, parent, items, loop);
            case Entity::kSpline:
                return BuildSpline(e, parent, items, loop);
            case Entity::kInsert:
                return false;
        }
        return false;
    }

    bool BuildPolyline(const Entity& e, const Affine3& parent, std::vector<GeomItemPtr>& items, bool& loop) {
        const size_t n = e.vertices.size();
        if (n < 2) {
            return true;
        }
        if (e.threeD) {
            std::vector<Point2D> points;
            for (const Vertex& v : e.vertices) {
                const Vec3 w = parent.Apply({v.x, v.y, v.z});
                points.emplace_back(w.x, w.y);
            }
            // Closed over two vertices it is one line, cut once (as below).
            const bool loops = e.closed && n > 2;
            if (loops) {
                points.push_back(points.front());
            }
            Chain(points, items);
            loop = loops;
            return true;
        }
        const PlaneMap pm = PlaneMap::Of(parent.Then(Affine3::Ocs(e.extrusion)), e.elevation);
        auto straight = [](const Vertex& v) { return std::fabs(v.bulge) < 1e-12 || !std::isfinite(v.bulge); };
        // Closed over two vertices without bulges, the outline runs there and back along one
        // line: it is that line, cut once.
        const bool thereAndBack = e.closed && n == 2 && straight(e.vertices[0]) && straight(e.vertices[1]);
        const size_t segments = e.closed && !thereAndBack ? n : n - 1;
        for (size_t i = 0; i < segments; ++i) {
            const Vertex& a = e.vertices[i];
            const Vertex& b = e.vertices[(i + 1) % n];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double chord = std::hypot(dx, dy);
            if (chord <= 0.0) {
                continue;
            }
            if (straight(a)) {
                const Point2D p = pm.Apply(a.x, a.y);
                const Point2D q = pm.Apply(b.x, b.y);
                if (p.X() != q.X() || p.Y() != q.Y()) {
                    items.push_back(boost::make_shared<LineItem>(p, q));
                }
                continue;
            }
            const double bulge = std::clamp(a.bulge, -1e6, 1e6);
            const double sweep = 4.0 * std::atan(bulge);
            // The centre lies on the chord's perpendicular bisector, to the left for b < 1.
            const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
            const double cx = (a.x + b.x) / 2.0 - dy * offset;
            const double cy = (a.y + b.y) / 2.0 + dx * offset;
            const double r = std::hypot(a.x - cx, a.y - cy);
            const double start = std::atan2(a.y - cy, a.x - cx);
            ArcThrough(pm, cx, cy, r, start, sweep, false, items);
            // The arc's own end lands on the next vertex within rounding; the chain must stay
            // exactly joined for the loop's vertex chain.
        }
        loop = e.closed && !thereAndBack;
        return true;
    }

    bool BuildEllipse(const Entity& e, const Affine3& parent, std::vector<GeomItemPtr>& items, bool& loop) {
        const Vec3 major = e.p2;
        const Vec3 n = Normalised(e.extrusion);
        const Vec3 minorDir = Cross(n, major);
        const double ratio = e.ratio;
        const Vec3 minor{minorDir.x * ratio, minorDir.y * ratio, minorDir.z * ratio};
        const double a = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
        // A ratio above 1 (written by some programs) is the same ellipse with its axes exchanged:
        // its major axis turned by a quarter turn and its parameters shifted by as much. The
        // parametric form below gives exactly those points for any ratio, so it is read as it is.
        if (!(a > 0.0) || !(ratio > 0.0) || !std::isfinite(ratio) || !std::isfinite(e.angle1) ||
            !std::isfinite(e.angle2)) {
            return true;
        }
        double t0 = e.angle1;
        double t1 = e.angle2;
        const bool full = std::fabs(std::fabs(t1 - t0) - kTwoPi) < 1e-9 || (t0 == 0.0 && t1 == 0.0);
        if (full) {
            t0 = 0.0;
            t1 = kTwoPi;
        } else {
            // The sweep from the start parameter, counter-clockwise, in (0, 2 pi]: reduced, not
            // stepped, since a huge parameter would not move by adding 2 pi.
            double sweep = std::fmod(t1 - t0, kTwoPi);
            if (!(sweep > 0.0)) {
                sweep += kTwoPi;
            }
            t0 = std::fmod(t0, kTwoPi);
            t1 = t0 + sweep;
        }
        auto eval = [&](double t) {
            const double c = std::cos(t);
            const double s = std::sin(t);
            return Vec3{e.p1.x + major.x * c + minor.x * s, e.p1.y + major.y * c + minor.y * s,
                        e.p1.z + major.z * c + minor.z * s};
        };
        auto map = [&](const Vec3& p) {
            const Vec3 w = parent.Apply(p);
            return Point2D(w.x, w.y);
        };
        std::vector<Point2D> points;
        Flatten(eval, map, t0, t1, 8, NestFacade::kChordTolerance, points);
        if (full && !points.empty()) {
            points.back() = points.front();
        }
        Chain(points, items);
        loop = full;
        return true;
    }

    bool BuildSpline(const Entity& e, const Affine3& parent, std::vector<GeomItemPtr>& items, bool& loop) {
        auto map = [&](const Vec3& p) {
            const Vec3 w = parent.Apply(p);
            return Point2D(w.x, w.y);
        };
        const SplineData& s = *e.spline;
        std::vector<Point2D> points;
        if (!s.control.empty()) {
            if (!ValidSpline(s)) {
                ++dropped["splines whose knots do not match their control points"];
                return false;
            }
            const int p = s.degree;
            const int last = static_cast<int>(s.control.size()) - 1;
            for (int span = p; span <= last; ++span) {
                const double u0 = s.knots[static_cast<size_t>(span)];
                const double u1 = s.knots[static_cast<size_t>(span + 1)];
                if (!(u1 > u0)) {
                    continue;
                }
                auto eval = [&](double u) { return DeBoor(s, span, u); };
                Flatten(eval, map, u0, u1, 4, NestFacade::kChordTolerance, points);
            }
        } else if (s.fit.size() >= 2) {
            std::vector<Vec3> fit = s.fit;
            if (e.closed && (fit.front().x != fit.back().x || fit.front().y != fit.back().y)) {
                fit.push_back(fit.front());
            }
            std::vector<double> lengths;
            const auto pieces = InterpolatingCubic(fit, s.tangentStart, s.tangentEnd, lengths);
            for (size_t i = 0; i < pieces.size(); ++i) {
                const auto& c = pieces[i];
                auto eval = [&](double t) {
                    return Vec3{c[0].x + t * (c[1].x + t * (c[2].x + t * c[3].x)),
                                c[0].y + t * (c[1].y + t * (c[2].y + t * c[3].y)),
                                c[0].z + t * (c[1].z + t * (c[2].z + t * c[3].z))};
                };
                Flatten(eval, map, 0.0, lengths[i], 4, NestFacade::kChordTolerance, points);
                // Each piece ends exactly on its fit point.
                points.back() = map(fit[i + 1]);
            }
        } else {
            ++dropped["splines without control or fit points"];
            return false;
        }
        if (e.closed && points.size() > 2) {
            const Point2D first = points.front();
            const Point2D end = points.back();
            if (std::hypot(first.X() - end.X(), first.Y() - end.Y()) > 1e-9) {
                points.push_back(first);
            } else {
                points.back() = first;
            }
        }
        Chain(points, items);
        loop = e.closed;
        return true;
    }

    const Collector& m_c;
    // The drawing's own lists, which it holds as long as the expansion runs.
    ImpLineArcItemList& m_loose;
    ImpPolyDataList& m_loops;
    long long m_visits = 0;
    size_t m_items = 0;
    std::vector<GeomItemPtr> m_entityItems;
    mutable std::string m_colourLayer;
    mutable bool m_colourLayerKnown = false;
    mutable unsigned long m_layerColour = 0;
};

void AddCount(std::string& text, long long& total, int count, const std::string& what, ImpData& data) {
    if (count <= 0) {
        return;
    }
    data.AddLeftOut(what, count);
    if (!text.empty()) {
        text += ", ";
    }
    text += std::to_string(count) + " " + what;
    total += count;
}

}  // namespace

namespace {

// The cores this program may run on: those of its affinity mask (a program started on one core
// sees all of the machine's in hardware_concurrency), else the machine's.
size_t UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

ImpDataPtr NestFacade::ExtractGeomItems(const std::string& dxfPath, std::string* message) {
    // A few pieces, each read on a thread of its own while the rest is checked; a small file in
    // pieces of at least kMinPieceBytes. On one core the pieces would be read one after another:
    // the file is read whole, as the check's copy, which is then the file itself where nothing
    // needs a change.
    constexpr size_t kMinPieceBytes = 256 * 1024;
    const size_t pieces = std::clamp<size_t>(UsableCores(), 1, 4);
    std::error_code error;
    const auto size = std::filesystem::file_size(dxfPath, error);
    const size_t pieceBytes =
        pieces < 2 || error ? 0 : std::max(kMinPieceBytes, static_cast<size_t>(size) / pieces);
    return ExtractGeomItemsInPieces(dxfPath, pieceBytes, message);
}

void NestFacade::StopReading(bool stop) {
    g_stopReading = stop;
}

double NestFacade::ParseFraction() {
    const long long total = g_pieceBytes.load(std::memory_order_relaxed);
    if (total <= 0) {
        return 0.0;
    }
    return std::min(
        1.0, static_cast<double>(g_parsedBytes.load(std::memory_order_relaxed)) / static_cast<double>(total));
}

ImpDataPtr NestFacade::ExtractGeomItemsInPieces(const std::string& dxfPath, size_t pieceBytes,
                                                std::string* message) {
    auto fail = [&](const std::string& why) {
        if (message != nullptr) {
            *message = why;
        }
        return ImpDataPtr();
    };
    if (message != nullptr) {
        message->clear();
    }
    // dxflib reads numbers in the global locale, which it sets to "C" while it reads a file by name
    // and puts back afterwards; the pieces are read from memory side by side, so the locale is set
    // once around them all instead.
    std::vector<std::unique_ptr<Collector>> collectors;
    // Per piece what its reader threw, and whether it could not be read, in places that stay while
    // more pieces come.
    std::deque<std::exception_ptr> failures;
    std::deque<char> unread;
    // The readers are joined and the locale put back however the pre-pass ends, a throw included.
    struct Readers {
        std::locale previous = std::locale::global(std::locale("C"));
        std::vector<std::thread> threads;
        bool ended = false;
        void End() {
            if (ended) {
                return;
            }
            ended = true;
            for (std::thread& thread : threads) {
                thread.join();
            }
            std::locale::global(previous);
            g_pieceBytes = 0;
            g_parsedBytes = 0;
        }
        ~Readers() { End(); }
    } readers;
    g_parsedBytes = 0;
    g_pieceBytes = 0;
    auto readPiece = [&](std::string&& piece) {
        g_pieceBytes.fetch_add(static_cast<long long>(piece.size()), std::memory_order_relaxed);
        collectors.push_back(std::make_unique<Collector>());
        failures.emplace_back();
        unread.push_back(0);
        readers.threads.emplace_back([collector = collectors.back().get(), failure = &failures.back(),
                                      missed = &unread.back(), text = std::move(piece)]() mutable {
            try {
                // Each reader has its own dxflib object and collector; what the readers share of
                // dxflib is a line counter of its group reader that nothing reads.
                // The reading that dxflib does for a file by name, on the piece in memory: its start
                // state comes from a reading of nothing, then its group reader takes the piece's
                // pairs one by one, as for a file (the stream reader would not hand each pair to
                // the creation interface, whose pair hook tells the records apart).
                DL_Dxf dxf;
                std::istringstream nothing;
                dxf.in(nothing, collector);
                // Closed however the reading ends, a stop in the middle of the piece included.
                const std::unique_ptr<FILE, int (*)(FILE*)> file(::fmemopen(text.data(), text.size(), "r"),
                                                                 &std::fclose);
                if (!file) {
                    *missed = 1;
                    return;
                }
                // Only this reader ever touches its in-memory file: its line reads need not take
                // the stream's lock, which in a program with threads costs each of the file's
                // millions of lines a locked exchange or two.
                ::__fsetlocking(file.get(), FSETLOCKING_BYCALLER);
                while (dxf.readDxfGroups(file.get(), collector)) {
                }
                collector->Finish();
            } catch (...) {
                *failure = std::current_exception();
            }
        });
    };
    const DxfPrepassResult checked = PrepassDxfFilePieces(dxfPath, pieceBytes, readPiece);
    readers.End();
    if (g_stopReading) {
        return fail("the reading was cancelled");
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    if (!checked.ok) {
        return fail(checked.message);
    }
    if (collectors.empty() || std::find(unread.begin(), unread.end(), 1) != unread.end()) {
        return fail("the file cannot be opened");
    }
    Collector& collector = *collectors.front();
    for (size_t i = 1; i < collectors.size(); ++i) {
        collector.Absorb(*collectors[i]);
    }

    ImpDataPtr data(new ImpData);
    data->SetDxfDwgFullPath(dxfPath);
    Expander expander(collector, *data);
    expander.Run(collectors);
    if (g_stopReading) {
        return fail("the reading was cancelled");
    }
    // The readers' heaps held the pieces and their entities, which the curves, made on other
    // threads, do not reuse: their pages go back to the system.
    const int paperSpace = collector.paperSpace;
    const int meshes = collector.meshes;
    collectors.clear();
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    ::malloc_trim(0);
#endif

    std::string leftOut;
    long long total = 0;
    for (const auto& [kind, count] : checked.leftOut) {
        AddCount(leftOut, total, count, kind, *data);
    }
    AddCount(leftOut, total, paperSpace, "in paper space", *data);
    AddCount(leftOut, total, meshes, "mesh polylines", *data);
    AddCount(leftOut, total, checked.nonFinite, "with coordinates that are not finite numbers", *data);
    for (const auto& [why, count] : expander.dropped) {
        AddCount(leftOut, total, count, why, *data);
    }
    if (expander.capped) {
        AddCount(leftOut, total, 1, "rest of the drawing beyond 5,000,000 items", *data);
    }
    if (!leftOut.empty() && message != nullptr) {
        *message =
            std::to_string(total) + (total == 1 ? " entity was" : " entities were") + " left out: " + leftOut;
    }
    return data;
}

}  // namespace ZavaDivedevuz
