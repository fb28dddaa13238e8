#pragma once
// The older Clipper interface (polygons without open paths, no offset object) that the
// polygon wrapper is written against, kept as a thin layer over the packaged Clipper 6:
// every call gives the result of the Clipper 6 call it stands for.
#include <memory>
#include <vector>

namespace ClipperLibX {

using long64 = signed long long;

enum ClipType { ctIntersection, ctUnion, ctDifference, ctXor };
enum PolyType { ptSubject, ptClip };
enum PolyFillType { pftEvenOdd, pftNonZero, pftPositive, pftNegative };
enum JoinType { jtSquare, jtRound, jtMiter };

// A point of its own type, so that its polygons stay apart from Clipper 6's paths.
struct IntPoint {
    long64 X;
    long64 Y;
    IntPoint(long64 x = 0, long64 y = 0) : X(x), Y(y) {}
    friend bool operator==(const IntPoint& a, const IntPoint& b) { return a.X == b.X && a.Y == b.Y; }
    friend bool operator!=(const IntPoint& a, const IntPoint& b) { return !(a == b); }
};

using Polygon = std::vector<IntPoint>;
using Polygons = std::vector<Polygon>;

// Signed area: positive for a counter-clockwise polygon (y up), 0 below three points.
double Area(const Polygon& poly);
// Removes vertices closer than distance to a neighbour or to the line through their neighbours.
void CleanPolygon(const Polygon& in_poly, Polygon& out_poly, double distance = 1.415);
void CleanPolygons(const Polygons& in_polys, Polygons& out_polys, double distance = 1.415);

// Holds the subject and clip polygons until Clipper::Execute.
class ClipperBase {
public:
    ClipperBase();
    ClipperBase(const ClipperBase& other);
    ClipperBase& operator=(const ClipperBase& other);
    virtual ~ClipperBase();

    // False when Clipper refuses the polygon (too few distinct points, or coordinates beyond its
    // range, which Clipper 6 would throw for).
    bool AddPolygon(const Polygon& pg, PolyType polyType);
    // True when at least one of the polygons was added.
    bool AddPolygons(const Polygons& ppg, PolyType polyType);
    virtual void Clear();

protected:
    struct Engine;
    Engine& GetEngine() { return *m_engine; }

private:
    std::unique_ptr<Engine> m_engine;
};

class Clipper : public virtual ClipperBase {
public:
    Clipper() = default;
    Clipper(const Clipper& other) = default;
    Clipper& operator=(const Clipper& other) = default;
    ~Clipper() override = default;

    // Replaces the solution by the closed result polygons; false when Clipper fails. Without any
    // polygon the solution is empty and the answer true.
    bool Execute(ClipType clipType, Polygons& solution, PolyFillType subjFillType = pftEvenOdd,
                 PolyFillType clipFillType = pftEvenOdd);
};

}  // namespace ClipperLibX
