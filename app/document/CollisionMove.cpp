#include "app/document/CollisionMove.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/document/RuviRIDoc.h"
#include "app/document/undo/MyObjCommand.h"
#include "base/Log.h"
#include "collide/aabb/algorithm.h"
#include "geometry/curve/CompoundCurve.h"
#include "nest/client/AvailableMoveDistance.h"

namespace {

// The smallest clearance kept to the obstacles, mm.
constexpr double kMinimumGap = 1.0;
// Free travel beyond this many mm is no contact: the query answers far past any table then.
constexpr double kFarTravel = 3000.0;

bool IsFinite(const CBox3D& box) {
    return std::isfinite(box.m_dMinX) && std::isfinite(box.m_dMaxX) && std::isfinite(box.m_dMinY) &&
           std::isfinite(box.m_dMaxY);
}

// The curve's collision box: its extents widened by a quarter of the gap on every side, so that
// two boxes meet half a gap before their curves' extents do. None for extents that are not finite.
std::optional<aabb::box> CollisionBox(CCompoundCurve* curve, double gap) {
    const CBox3D extents = curve->GetBoundingRect(false);
    if (!IsFinite(extents)) {
        return std::nullopt;
    }
    return aabb::make_box(aabb::point{extents.m_dMinX - gap / 4.0, extents.m_dMinY - gap / 4.0},
                          aabb::point{extents.GetWidth() + gap / 2.0, extents.GetHeight() + gap / 2.0});
}

// Outline units of a box centre, truncated and kept within the turning operation's int range.
int ToOutlineUnits(double mm) {
    const double units = std::trunc(mm * kCurvePathScale);
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(units, lowest, highest));
}

void LogSkipped(int count) {
    if (count > 0) {
        WriteLog(
            ("Collision move: " + std::to_string(count) + " curves without finite extents skipped").c_str());
    }
}

}  // namespace

void CCollisionMove::SetObstacles(const CCompoundCurveArray& curves) {
    m_arrObstacles.Copy(curves);
    const double gap = m_pDoc->MachineParams().m_dGapBetween;
    m_dGap = gap >= kMinimumGap ? gap : kMinimumGap;  // also for a gap that is not a number
}

int CCollisionMove::SetMovingCurves(const CCompoundCurveArray& curves) {
    m_arrMovingCurves.Copy(curves);
    return static_cast<int>(m_arrMovingCurves.GetSize());
}

void CCollisionMove::SetDelta(double dx, double dy) {
    m_dDeltaX = dx;
    m_dDeltaY = dy;
}

void CCollisionMove::ExtendToTableEdge() {
    if (m_pDoc == nullptr) {
        return;
    }
    const MachineParameters& para = m_pDoc->MachineParams();
    if (para.m_bCollisionCheck == 0 || m_dDeltaX == 0.0 || m_dDeltaY == 0.0 || m_arrMovingCurves.GetSize() == 0) {
        return;
    }
    const double dx0 = m_dDeltaX;
    const double dy0 = m_dDeltaY;
    const CBox3D box = m_pDoc->GetListExtents(m_arrMovingCurves);
    double dx = dx0 > 0.0 ? para.m_dTableSizeX - box.m_dMaxX : -box.m_dMinX;
    double dy = dy0 > 0.0 ? para.m_dTableSizeY - box.m_dMaxY : -box.m_dMinY;
    // A box at or beyond the edge ahead leaves no room along the drag (or room only backwards):
    // the drag keeps its own displacement rather than turning round or dividing by zero.
    if (!(dx * dx0 > 0.0) || !(dy * dy0 > 0.0)) {
        return;
    }
    // The nearer edge decides; the other component follows the drag's direction.
    if (std::fabs(dy / dx) > std::fabs(dy0 / dx0)) {
        dy = dy0 / dx0 * dx;
    } else {
        dx = dx0 / dy0 * dy;
    }
    if (std::isfinite(dx) && std::isfinite(dy)) {
        m_dDeltaX = dx;
        m_dDeltaY = dy;
    }
}

void CCollisionMove::Execute(int mode) {
    if (!std::isfinite(m_dDeltaX) || !std::isfinite(m_dDeltaY)) {
        WriteLog("Collision move: a displacement that is not a number is not performed");
        m_dDeltaX = 0.0;
        m_dDeltaY = 0.0;
    }
    if (mode == 0) {
        if (m_dDeltaX != 0.0 || m_dDeltaY != 0.0) {
            LimitByCollision();
        }
    } else if (mode == 1) {
        if (AnyOverlapAfterMove()) {
            m_dDeltaX = 0.0;
            m_dDeltaY = 0.0;
        }
    }
    if (m_pDoc != nullptr && m_arrMovingCurves.GetSize() > 0) {
        std::vector<CEntity*> objects;
        objects.reserve(m_arrMovingCurves.GetSize());
        for (INT_PTR i = 0; i < m_arrMovingCurves.GetSize(); ++i) {
            objects.push_back(m_arrMovingCurves[i]);
        }
        std::vector<EntityInfo> infos(objects.size());
        for (EntityInfo& info : infos) {
            info.offset = CVector2D(m_dDeltaX, m_dDeltaY);
        }
        m_pDoc->m_UndoStack.ExecuteCommand(new CMyObjCommand(m_pDoc, OBJ_MOVE, objects, std::move(infos)));
        m_pDoc->m_rcSelection.Offset(m_dDeltaX, m_dDeltaY, 0.0);
    }
    Clear();
}

void CCollisionMove::Clear() {
    m_arrObstacles.RemoveAll();
    m_arrMovingCurves.RemoveAll();
}

void CCollisionMove::LimitByCollision() {
    if (m_arrMovingCurves.GetSize() == 0 || m_arrObstacles.GetSize() == 0) {
        return;
    }
    int skipped = 0;
    // Enclosed curves move with their outer curve and are neither tested nor obstacles.
    struct Obstacle {
        CCompoundCurve* curve;
        aabb::box box;
    };
    std::vector<Obstacle> obstacles;
    obstacles.reserve(m_arrObstacles.GetSize());
    for (INT_PTR i = 0; i < m_arrObstacles.GetSize(); ++i) {
        CCompoundCurve* curve = m_arrObstacles[i];
        if (curve == nullptr || curve->m_pParent != nullptr) {
            continue;
        }
        if (const std::optional<aabb::box> box = CollisionBox(curve, m_dGap)) {
            obstacles.push_back({curve, *box});
        } else {
            ++skipped;
        }
    }
    const aabb::point delta{m_dDeltaX, m_dDeltaY};
    std::vector<CCompoundCurve*> hits;
    std::vector<CCompoundCurve*> overlaps;
    for (INT_PTR i = 0; i < m_arrMovingCurves.GetSize(); ++i) {
        CCompoundCurve* moving = m_arrMovingCurves[i];
        if (moving == nullptr || moving->m_pParent != nullptr) {
            continue;
        }
        const std::optional<aabb::box> box = CollisionBox(moving, m_dGap);
        if (!box) {
            ++skipped;
            continue;
        }
        for (const Obstacle& obstacle : obstacles) {
            const int result = aabb::collide(*box, delta, obstacle.box);
            if (result == aabb::kTouches) {
                hits.push_back(obstacle.curve);
            } else if (result == aabb::kOverlap) {
                overlaps.push_back(obstacle.curve);
            }
        }
    }
    LogSkipped(skipped);
    if (!hits.empty() || !overlaps.empty()) {
        LimitBySlide(hits, overlaps);
    }
}

void CCollisionMove::LimitBySlide(const std::vector<CCompoundCurve*>& hits,
                                  const std::vector<CCompoundCurve*>& overlaps) {
    // Turn everything so that the drag points along -x, where the placer measures free travel.
    const double theta = std::atan2(m_dDeltaY, m_dDeltaX);
    const double turn = theta >= 0.0 ? std::numbers::pi - theta : -(std::numbers::pi + theta);

    // The placer only measures against obstacles in the moving curve's shadow: the strip that the
    // curve sweeps along the drag, without end. An obstacle whose box lies beside that strip or
    // wholly behind the curve cannot be in the way, so it is neither turned nor handed over; the
    // answer is the same, and a drag across a large job stays fast. Boxes hold their outlines,
    // and the margin covers the integer rounding of the turned outlines.
    const double norm = std::hypot(m_dDeltaX, m_dDeltaY);
    const double ux = m_dDeltaX / norm;
    const double uy = m_dDeltaY / norm;
    struct Reach {
        double alongMin, alongMax, acrossMin, acrossMax;
    };
    auto reachOf = [ux, uy](const CBox3D& box) {
        Reach reach{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                    std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
        for (const double x : {box.m_dMinX, box.m_dMaxX}) {
            for (const double y : {box.m_dMinY, box.m_dMaxY}) {
                const double along = x * ux + y * uy;
                const double across = -x * uy + y * ux;
                reach = {std::min(reach.alongMin, along), std::max(reach.alongMax, along),
                         std::min(reach.acrossMin, across), std::max(reach.acrossMax, across)};
            }
        }
        return reach;
    };
    constexpr double kShadowMargin = 1.0;  // mm

    // Each obstacle once, however often the lists name it.
    struct Candidate {
        CCompoundCurve* curve;
        bool hit;
        bool overlap;
        Reach reach;
    };
    std::vector<Candidate> candidates;
    std::unordered_map<CCompoundCurve*, std::size_t> slots;
    for (const auto* list : {&hits, &overlaps}) {
        for (CCompoundCurve* curve : *list) {
            auto [slot, added] = slots.emplace(curve, candidates.size());
            if (added) {
                candidates.push_back({curve, false, false, reachOf(curve->GetBoundingRect(false))});
            }
            (list == &hits ? candidates[slot->second].hit : candidates[slot->second].overlap) = true;
        }
    }

    // The travel to the nearest contact over all moving curves; 0 while none was found.
    double limit = 0.0;
    std::vector<CCompoundCurve*> nearHits;
    std::vector<CCompoundCurve*> nearOverlaps;
    for (INT_PTR i = 0; i < m_arrMovingCurves.GetSize(); ++i) {
        CCompoundCurve* moving = m_arrMovingCurves[i];
        if (moving == nullptr || moving->m_pParent != nullptr) {
            continue;
        }
        const CBox3D extents = moving->GetBoundingRect(false);
        if (!IsFinite(extents)) {
            continue;
        }
        const Reach shadow = reachOf(extents);
        nearHits.clear();
        nearOverlaps.clear();
        for (const Candidate& candidate : candidates) {
            const Reach& reach = candidate.reach;
            if (reach.acrossMax < shadow.acrossMin - kShadowMargin ||
                reach.acrossMin > shadow.acrossMax + kShadowMargin ||
                reach.alongMax < shadow.alongMin - kShadowMargin) {
                continue;
            }
            if (candidate.hit) {
                nearHits.push_back(candidate.curve);
            }
            if (candidate.overlap) {
                nearOverlaps.push_back(candidate.curve);
            }
        }
        if (nearHits.empty() && nearOverlaps.empty()) {
            continue;
        }
        const int cx = ToOutlineUnits((extents.m_dMinX + extents.m_dMaxX) / 2.0);
        const int cy = ToOutlineUnits((extents.m_dMinY + extents.m_dMaxY) / 2.0);
        moving->RotatePath(turn, cx, cy);
        for (const auto* list : {&nearHits, &nearOverlaps}) {
            for (CCompoundCurve* obstacle : *list) {
                obstacle->RotatePath(turn, cx, cy);
            }
        }
        double travel = GetAvailableMoveDistance(moving, nearHits, nearOverlaps) / kCurvePathScale;
        if (!(travel <= kFarTravel)) {
            travel = 0.0;
        }
        travel = std::fabs(travel);
        if (travel != 0.0 && (limit == 0.0 || travel < limit)) {
            limit = travel;
        }
    }
    if (limit <= 0.0) {
        return;
    }
    // The same direction, stopping one gap before the contact; negative when the curve already
    // lies closer than the gap, so that it moves back by the difference.
    const double length = limit - m_dGap;
    m_dDeltaX = ux * length;
    m_dDeltaY = uy * length;
}

bool CCollisionMove::AnyOverlapAfterMove() {
    if (m_arrMovingCurves.GetSize() == 0 || m_arrObstacles.GetSize() == 0) {
        return false;
    }
    int skipped = 0;
    bool overlap = false;
    for (INT_PTR i = 0; i < m_arrMovingCurves.GetSize() && !overlap; ++i) {
        CCompoundCurve* moving = m_arrMovingCurves[i];
        const std::optional<aabb::box> box = moving != nullptr ? CollisionBox(moving, m_dGap) : std::nullopt;
        if (!box) {
            skipped += moving != nullptr ? 1 : 0;
            continue;
        }
        const aabb::box moved{box->position + aabb::point{m_dDeltaX, m_dDeltaY}, box->size};
        for (INT_PTR j = 0; j < m_arrObstacles.GetSize() && !overlap; ++j) {
            CCompoundCurve* obstacle = m_arrObstacles[j];
            const std::optional<aabb::box> other =
                obstacle != nullptr ? CollisionBox(obstacle, m_dGap) : std::nullopt;
            overlap = other && aabb::intersects(moved, *other);
        }
    }
    LogSkipped(skipped);
    return overlap;
}
