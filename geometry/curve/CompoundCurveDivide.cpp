#include "geometry/curve/CompoundCurveDivide.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/polyline/Polyline.h"

namespace {

// Polygon coordinates are millimetres times this, as in the area division's integer paths.
constexpr double kDivideScale = 10000.0;
// Half the width of the cut the line makes, in polygon units: the pieces on both sides of the
// line come apart by twice this, and their points on the cut are then put back onto the line.
constexpr double kCutHalfWidth = 1.0;
constexpr double kSnapDistance = 4.0 * kCutHalfWidth / kDivideScale;
// A point of a piece this close to a vertex of the curve or to a place where the line crosses the
// curve is that vertex or place (mm): the rounding to polygon units and the cut's width are undone.
constexpr double kExactDistance = 1e-3;
// Pieces smaller than these are left-overs of the cut's width, not pieces (mm², mm).
constexpr double kSmallestArea = 1e-4;
constexpr double kShortestPiece = 1e-3;

struct Point {
    double x;
    double y;
};
using Chain = std::vector<Point>;

ClipperLib::IntPoint ToInt(const Point& p) {
    return ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(p.x * kDivideScale)),
                                static_cast<ClipperLib::cInt>(std::llround(p.y * kDivideScale)));
}

ClipperLib::Path ToPath(const Chain& chain) {
    ClipperLib::Path path;
    path.reserve(chain.size());
    for (const Point& p : chain)
        path.push_back(ToInt(p));
    return path;
}

Chain ToChain(const ClipperLib::Path& path) {
    Chain chain;
    chain.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        chain.push_back({static_cast<double>(p.X) / kDivideScale, static_cast<double>(p.Y) / kDivideScale});
    return chain;
}

// The nearest point of the segment ab to p, and where it lies along ab (0 to 1).
Point NearestOnSegment(const Point& p, const Point& a, const Point& b, double* along) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    if (along != nullptr)
        *along = t;
    return {a.x + t * dx, a.y + t * dy};
}

double Distance(const Point& a, const Point& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Where the segments ab and cd meet; false when they are parallel or do not meet.
bool SegmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d, Point* at) {
    const double rx = b.x - a.x, ry = b.y - a.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double denominator = rx * sy - ry * sx;
    if (std::fabs(denominator) < 1e-15)
        return false;
    const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / denominator;
    const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / denominator;
    constexpr double kSlack = 1e-9;
    if (t < -kSlack || t > 1.0 + kSlack || u < -kSlack || u > 1.0 + kSlack)
        return false;
    *at = {a.x + t * rx, a.y + t * ry};
    return true;
}

// The exact points a piece's corners stand for: the curve's vertices and the places where the
// line crosses the curve, looked up by a grid of kExactDistance cells.
class ExactPoints {
public:
    ExactPoints(const Chain& own, bool closed, const Chain& line) {
        for (const Point& p : own)
            Add(p);
        const std::size_t edges = closed ? own.size() : own.size() - 1;
        for (std::size_t i = 0; i < edges; ++i)
            for (std::size_t j = 0; j + 1 < line.size(); ++j) {
                Point at{};
                if (SegmentsMeet(own[i], own[(i + 1) % own.size()], line[j], line[j + 1], &at))
                    Add(at);
            }
    }
    // The nearest exact point within kExactDistance of p, if any.
    bool Find(const Point& p, Point* found) const {
        const long long cx = Cell(p.x), cy = Cell(p.y);
        double best = kExactDistance;
        bool any = false;
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto cell = m_cells.find(Key(cx + dx, cy + dy));
                if (cell == m_cells.end())
                    continue;
                for (const Point& q : cell->second) {
                    const double d = Distance(p, q);
                    if (d <= best) {
                        best = d;
                        *found = q;
                        any = true;
                    }
                }
            }
        return any;
    }

private:
    static long long Cell(double v) { return static_cast<long long>(std::floor(v / kExactDistance)); }
    static long long Key(long long x, long long y) { return x * 73856093LL ^ y * 19349663LL; }
    void Add(const Point& p) { m_cells[Key(Cell(p.x), Cell(p.y))].push_back(p); }
    std::unordered_map<long long, std::vector<Point>> m_cells;
};

// Points that the cut's width moved off the line go back onto it, so neighbouring pieces share
// their edge along the cut, and points that stand for a vertex or a crossing become it; points that
// then coincide are merged.
void SnapOntoLine(Chain& chain, const Chain& line, const ExactPoints& exact) {
    for (Point& p : chain) {
        if (exact.Find(p, &p))
            continue;
        double best = kSnapDistance;
        Point nearest = p;
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Point q = NearestOnSegment(p, line[i], line[i + 1], nullptr);
            const double d = Distance(p, q);
            if (d < best) {
                best = d;
                nearest = q;
            }
        }
        p = nearest;
    }
    Chain merged;
    for (const Point& p : chain)
        if (merged.empty() || Distance(merged.back(), p) > 1e-9)
            merged.push_back(p);
    chain.swap(merged);
}

double SignedArea(const Chain& chain) {
    double twice = 0.0;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Point& a = chain[i];
        const Point& b = chain[(i + 1) % chain.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2.0;
}

double ChainLength(const Chain& chain) {
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        length += Distance(chain[i], chain[i + 1]);
    return length;
}

// How far along the chain (arc length) its nearest point to p lies.
double PositionAlong(const Chain& chain, const Point& p) {
    double best = std::numeric_limits<double>::max();
    double position = 0.0;
    double walked = 0.0;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        double t = 0.0;
        const Point q = NearestOnSegment(p, chain[i], chain[i + 1], &t);
        const double segment = Distance(chain[i], chain[i + 1]);
        const double d = Distance(p, q);
        if (d < best) {
            best = d;
            position = walked + t * segment;
        }
        walked += segment;
    }
    return position;
}

// The cut the line makes: a band of twice kCutHalfWidth along each of its edges.
ClipperLib::Paths CutBand(const Chain& line) {
    ClipperLib::ClipperOffset offset(2.0);
    offset.AddPath(ToPath(line), ClipperLib::jtMiter, ClipperLib::etOpenSquare);
    ClipperLib::Paths band;
    offset.Execute(band, kCutHalfWidth);
    return band;
}

CCompoundCurve* PieceOf(const CCompoundCurve& curve, const Chain& chain, bool closed) {
    auto* piece = new CCompoundCurve;
    piece->m_nLayer = curve.m_nLayer;
    piece->m_dSpeed1 = curve.m_dSpeed1;
    piece->m_dSpeed2 = curve.m_dSpeed2;
    piece->m_dSpeed3 = curve.m_dSpeed3;
    piece->m_dSpeed4 = curve.m_dSpeed4;
    piece->m_dCutterValue = curve.m_dCutterValue;
    piece->m_iPathParam1 = curve.m_iPathParam1;
    piece->m_iPathParam2 = curve.m_iPathParam2;
    piece->m_iPathParam3 = curve.m_iPathParam3;
    piece->m_iPathParam4 = curve.m_iPathParam4;
    piece->m_bInclined = curve.m_bInclined;
    for (const Point& p : chain)
        piece->m_aVertices.Add(new CDot(p.x, p.y, 0.0));
    // A closed chain repeats its first vertex.
    if (closed)
        piece->m_aVertices.Add(new CDot(chain.front().x, chain.front().y, 0.0));
    piece->TestClosed();
    piece->ChainChanged();
    piece->GetBoundingRect(true);
    return piece;
}

void FreeAll(std::vector<CCompoundCurve*>& pieces) {
    for (CCompoundCurve* piece : pieces)
        delete piece;
    pieces.clear();
}

}  // namespace

bool DivideByPolyline(const CCompoundCurve& curve, const CPolyline& line,
                      std::vector<CCompoundCurve*>& parts) {
    Chain cut;
    for (int i = 0; i < line.GetCount(); ++i) {
        const CPoint3D p = line.GetVertex(i);
        if (cut.empty() || Distance(cut.back(), {p.m_dX, p.m_dY}) > 1e-9)
            cut.push_back({p.m_dX, p.m_dY});
    }
    Chain own;
    for (INT_PTR i = 0; i < curve.m_aVertices.GetSize(); ++i) {
        const CDot* dot = curve.m_aVertices[i];
        if (dot != nullptr && (own.empty() || Distance(own.back(), {dot->m_dX, dot->m_dY}) > 1e-9))
            own.push_back({dot->m_dX, dot->m_dY});
    }
    const bool closed = curve.m_bClosed != 0;
    if (closed && own.size() > 1 && Distance(own.front(), own.back()) <= 1e-9)
        own.pop_back();
    if (cut.size() < 2 || own.size() < (closed ? 3u : 2u))
        return false;

    const ExactPoints exact(own, closed, cut);
    ClipperLib::Clipper clipper;
    clipper.AddPath(ToPath(own), ClipperLib::ptSubject, closed);
    clipper.AddPaths(CutBand(cut), ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
        return false;

    std::vector<CCompoundCurve*> pieces;
    if (closed) {
        // Only outer outlines: a hole that the cut leaves in a piece is the outline of the piece
        // inside it, which is a piece of its own.
        const bool counterClockwise = SignedArea(own) > 0.0;
        for (ClipperLib::PolyNode* node = tree.GetFirst(); node != nullptr; node = node->GetNext()) {
            if (node->IsHole() || node->IsOpen())
                continue;
            Chain chain = ToChain(node->Contour);
            SnapOntoLine(chain, cut, exact);
            if (chain.size() > 1 && Distance(chain.front(), chain.back()) <= 1e-9)
                chain.pop_back();
            if (chain.size() < 3 || std::fabs(SignedArea(chain)) < kSmallestArea)
                continue;
            if ((SignedArea(chain) > 0.0) != counterClockwise)
                std::reverse(chain.begin(), chain.end());
            pieces.push_back(PieceOf(curve, chain, true));
        }
    } else {
        ClipperLib::Paths open;
        ClipperLib::OpenPathsFromPolyTree(tree, open);
        std::vector<std::pair<double, Chain>> stretches;
        for (const ClipperLib::Path& path : open) {
            Chain chain = ToChain(path);
            SnapOntoLine(chain, cut, exact);
            if (chain.size() < 2 || ChainLength(chain) < kShortestPiece)
                continue;
            double from = PositionAlong(own, chain.front());
            const double to = PositionAlong(own, chain.back());
            if (from > to) {
                std::reverse(chain.begin(), chain.end());
                from = to;
            }
            stretches.emplace_back(from, std::move(chain));
        }
        std::sort(stretches.begin(), stretches.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& stretch : stretches)
            pieces.push_back(PieceOf(curve, stretch.second, false));
    }
    if (pieces.size() < 2) {
        FreeAll(pieces);
        return false;
    }
    parts.insert(parts.end(), pieces.begin(), pieces.end());
    return true;
}
