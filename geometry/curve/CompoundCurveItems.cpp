// The compound curve as the nesting kernel's line and arc items: circular arcs fitted to runs of
// consecutive vertices that stay within the tolerance of one circle, one line item for every
// segment that fits no arc.
#include <boost/make_shared.hpp>
#include <cmath>
#include <numbers>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/FitCircle.h"
#include "geometry/polyline/DotChain.h"
#include "geometry/settings/CurveSettings.h"

namespace {

// Appends a compound curve to the caller's list as line and arc items, leaving what the list
// already holds. Both entry points go through AppendGeomItems and differ only in vertex order: one
// keeps the stored order, the other reverses it when m_bCCW is zero. A curve flagged as a circle
// becomes one full arc without reading its vertices; others are copied, optionally simplified,
// then fitted.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

}  // namespace

int CCompoundCurve::ToGeomItems(ZavaDivedevuz::GeomItemListPtr list, double tolerance) {
    return AppendGeomItems(list, tolerance, false);
}

int CCompoundCurve::ToGeomItemsInCutDirection(ZavaDivedevuz::GeomItemListPtr list, double tolerance) {
    return AppendGeomItems(list, tolerance, m_bCCW == 0);
}

int CCompoundCurve::AppendGeomItems(ZavaDivedevuz::GeomItemListPtr& list, double tolerance, bool backward) {
    using namespace ZavaDivedevuz;
    // A null list also gives 1, so the result does not tell whether items were added.
    if (!list) {
        return 1;
    }
    if (m_bCircle != 0) {
        // The centre is the middle of m_box, so the box must match the circle.
        const Point2D centre((m_box.m_dMinX + m_box.m_dMaxX) / 2.0, (m_box.m_dMinY + m_box.m_dMaxY) / 2.0);
        list->push_back(boost::make_shared<ArcItem>(centre, m_dRadius, 0.0, kTwoPi));
        return 1;
    }
    // Simplification gets its own dots, so m_aVertices keeps its vertices.
    CDotArray copy;
    for (INT_PTR i = 0; i < m_aVertices.GetSize(); ++i) {
        copy.Add(new CDot(*m_aVertices[i]));
    }
    const double fittingError = ReadCurveSettings().m_dFittingError;
    if (fittingError > 0.0) {
        ::SimplifyDots(copy, 6, 1, fittingError, 0.0);
    }
    std::vector<point> chain;
    chain.reserve(static_cast<std::size_t>(copy.GetSize()));
    for (INT_PTR i = 0; i < copy.GetSize(); ++i) {
        // With four dots, backward reads indices 3, 2, 1, 0.
        const CDot* dot = copy[backward ? copy.GetSize() - 1 - i : i];
        point p;
        p.set(dot->m_dX, dot->m_dY, 0.0, 0.0);
        chain.push_back(p);
    }
    // The chain holds coordinates, not dot pointers, so the copies can go before fitting.
    DeleteDots(copy);

    for (const fit_piece& piece : fit_chain(chain, tolerance, fit_chain_max_radius)) {
        if (piece.type == fit_piece::kind::line) {
            list->push_back(boost::make_shared<LineItem>(Point2D(piece.start.x, piece.start.y),
                                                         Point2D(piece.end.x, piece.end.y)));
            continue;
        }
        // The kernel takes start angles in (-pi, pi].
        double start = piece.arc.start_angle;
        // A start of 1.5 pi becomes -0.5 pi, while exactly pi stays; the sweep is unaffected by
        // the full-turn shift.
        if (start > std::numbers::pi) {
            start -= kTwoPi;
        }
        list->push_back(boost::make_shared<ArcItem>(Point2D(piece.arc.centre.x, piece.arc.centre.y),
                                                    piece.arc.radius, start, piece.arc.sweep));
    }
    return 1;
}
