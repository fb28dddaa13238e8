/*
 * Converts polygons between the interface's own point type and Clipper 6's paths and forwards the
 * area, cleaning and clipping calls. Polygons added to a ClipperBase go through Engine::Add, which
 * hands each to the Clipper 6 object and keeps an accepted one in a list as well. Those lists let
 * a copy be rebuilt and tell Execute whether there is anything to clip. A clipperException from an
 * add or an execute becomes a false return.
 */
#include "platform/clipperx/ClipperLibX.h"

#include <clipper.hpp>

namespace ClipperLibX {

namespace {

ClipperLib::Path ToPath(const Polygon& poly) {
    ClipperLib::Path path;
    path.reserve(poly.size());
    for (const IntPoint& p : poly) {
        path.emplace_back(p.X, p.Y);
    }
    return path;
}

Polygon ToPolygon(const ClipperLib::Path& path) {
    Polygon poly;
    poly.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        poly.emplace_back(p.X, p.Y);
    }
    return poly;
}

ClipperLib::PolyFillType ToFillType(PolyFillType type) {
    switch (type) {
        case pftEvenOdd:
            return ClipperLib::pftEvenOdd;
        case pftNonZero:
            return ClipperLib::pftNonZero;
        case pftPositive:
            return ClipperLib::pftPositive;
        case pftNegative:
            return ClipperLib::pftNegative;
    }
    // Reached only by a value outside the enumeration, which then counts as even-odd, the default
    // of Execute.
    return ClipperLib::pftEvenOdd;
}

ClipperLib::ClipType ToClipType(ClipType type) {
    switch (type) {
        case ctIntersection:
            return ClipperLib::ctIntersection;
        case ctUnion:
            return ClipperLib::ctUnion;
        case ctDifference:
            return ClipperLib::ctDifference;
        case ctXor:
            return ClipperLib::ctXor;
    }
    return ClipperLib::ctIntersection;
}

}  // namespace

double Area(const Polygon& poly) {
    return ClipperLib::Area(ToPath(poly));
}

void CleanPolygon(const Polygon& in_poly, Polygon& out_poly, double distance) {
    // The cleaning runs on a converted copy, so in_poly and out_poly may be the same object.
    ClipperLib::Path path = ToPath(in_poly);
    ClipperLib::CleanPolygon(path, distance);
    out_poly = ToPolygon(path);
}

void CleanPolygons(const Polygons& in_polys, Polygons& out_polys, double distance) {
    Polygons result;
    result.reserve(in_polys.size());
    for (const Polygon& poly : in_polys) {
        // Each input gets its own entry at the same index, even when cleaning leaves nothing of
        // it. Building in a local list lets in_polys and out_polys be the same object.
        result.emplace_back();
        CleanPolygon(poly, result.back(), distance);
    }
    out_polys = std::move(result);
}

// Clipper 6's clipper cannot be copied, so the accepted polygons are kept beside it and a copy
// adds them to a fresh one.
struct ClipperBase::Engine {
    ClipperLib::Clipper clipper;
    Polygons subject;
    Polygons clip;

    bool Add(const Polygon& poly, PolyType type) {
        const ClipperLib::PolyType clipper_type =
            type == ptSubject ? ClipperLib::ptSubject : ClipperLib::ptClip;
        bool added = false;
        try {
            // The last argument marks the path as closed. Clipper 6 returns false for a degenerate
            // path but throws for coordinates beyond its range; both end as a refusal.
            added = clipper.AddPath(ToPath(poly), clipper_type, true);
        } catch (const ClipperLib::clipperException&) {
            added = false;
        }
        // Recording only accepted polygons keeps the lists in step with the clipper.
        if (added) {
            (type == ptSubject ? subject : clip).push_back(poly);
        }
        return added;
    }

    // Replays the other engine's polygons, all subjects before all clips, whatever order they were
    // first added in. Must not be called on itself: the clearing would empty the lists it is about
    // to read.
    void CopyFrom(const Engine& other) {
        clipper.Clear();
        subject.clear();
        clip.clear();
        for (const Polygon& poly : other.subject) {
            Add(poly, ptSubject);
        }
        for (const Polygon& poly : other.clip) {
            Add(poly, ptClip);
        }
    }
};

ClipperBase::ClipperBase() : m_engine(std::make_unique<Engine>()) {}

ClipperBase::ClipperBase(const ClipperBase& other) : m_engine(std::make_unique<Engine>()) {
    m_engine->CopyFrom(*other.m_engine);
}

ClipperBase& ClipperBase::operator=(const ClipperBase& other) {
    // Self-assignment has to stop here, since CopyFrom clears the target first.
    if (this != &other) {
        m_engine->CopyFrom(*other.m_engine);
    }
    return *this;
}

ClipperBase::~ClipperBase() = default;

bool ClipperBase::AddPolygon(const Polygon& pg, PolyType polyType) {
    return m_engine->Add(pg, polyType);
}

bool ClipperBase::AddPolygons(const Polygons& ppg, PolyType polyType) {
    bool any = false;
    // Goes on after a refusal: with three polygons of which the second is refused, the other two
    // are added and the answer is true.
    for (const Polygon& poly : ppg) {
        if (AddPolygon(poly, polyType)) {
            any = true;
        }
    }
    return any;
}

// The clipper and both lists are emptied together; a list left filled would bring its polygons
// back in the next copy.
void ClipperBase::Clear() {
    m_engine->clipper.Clear();
    m_engine->subject.clear();
    m_engine->clip.clear();
}

bool Clipper::Execute(ClipType clipType, Polygons& solution, PolyFillType subjFillType,
                      PolyFillType clipFillType) {
    // Cleared before anything can fail, so a false return leaves an empty solution and not an
    // earlier result.
    solution.clear();
    // Clipper 6 calls an execute without polygons a failure; nothing to clip is an empty success.
    if (GetEngine().subject.empty() && GetEngine().clip.empty()) {
        return true;
    }
    ClipperLib::Paths paths;
    bool ok = false;
    try {
        ok = GetEngine().clipper.Execute(ToClipType(clipType), paths, ToFillType(subjFillType),
                                         ToFillType(clipFillType));
    } catch (const ClipperLib::clipperException&) {
        ok = false;
    }
    if (ok) {
        solution.reserve(paths.size());
        for (const ClipperLib::Path& path : paths) {
            solution.push_back(ToPolygon(path));
        }
    }
    return ok;
}

}  // namespace ClipperLibX
