#include "app/document/DragMoveHelper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_set>

#include "app/document/RuviRIDoc.h"
#include "app/document/undo/MyObjCommand.h"
#include "base/Log.h"
#include "geometry/curve/CompoundCurve.h"
#include "machine/parameters/MachineParameters.h"
#include "nest/client/LibNest2DWrapper.h"

namespace {

// Free travel beyond this many mm counts as no contact.
constexpr double kFarTravel = 3000.0;
// The turned outlines are shifted so that the dragged one starts this far (units) from the
// placer's walls: its distance to a wall then lies beyond the far travel and never passes for
// the distance to an entity.
constexpr ClipperLib::cInt kWallDistance =
    static_cast<ClipperLib::cInt>((kFarTravel + 1.0) * kCurvePathScale);
// Boxes are widened by this much (mm) before the test for entities in the way, for the integer
// rounding of the outlines.
constexpr double kBoxMargin = 1.0;

CBox3D BoxOf(CEntity* entity) {
    if (auto* curve = dynamic_cast<CCompoundCurve*>(entity)) {
        return curve->GetBoundingRect(false);
    }
    return entity->m_box;
}

bool IsFinite(const CBox3D& box) {
    return std::isfinite(box.m_dMinX) && std::isfinite(box.m_dMaxX) && std::isfinite(box.m_dMinY) &&
           std::isfinite(box.m_dMaxY);
}

// The part of the wanted offset that stays within the room in its direction: 1 when all of it.
double AllowedShare(double offset, double roomAhead, double roomBehind) {
    const double room = offset > 0.0 ? roomAhead : roomBehind;
    if (std::fabs(offset) <= room) {
        return 1.0;
    }
    return std::max(room, 0.0) / std::fabs(offset);
}

// An outer outline that takes part in the spacing: a compound curve with an outline of its own,
// not enclosed by another (holes move with their part and stay inside it).
CCompoundCurve* OutlineOf(CEntity* entity) {
    auto* curve = dynamic_cast<CCompoundCurve*>(entity);
    if (curve == nullptr || curve->m_pParent != nullptr || !IsFinite(curve->GetBoundingRect(false))) {
        return nullptr;
    }
    if (curve->m_pathArea.empty()) {
        curve->BuildAreaPath();
    }
    return curve->m_pathArea.size() >= 3 ? curve : nullptr;
}

// Outline units of a box centre, truncated and kept within the turning operation's int range.
int ToOutlineUnits(double mm) {
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(mm * kCurvePathScale), lowest, highest));
}

void ShiftTurned(CCompoundCurve* curve, ClipperLib::cInt dx, ClipperLib::cInt dy) {
    for (ClipperLib::IntPoint& point : curve->RotatedPath()) {
        point.X += dx;
        point.Y += dy;
    }
}

}  // namespace

void CDragMoveHelper::SetOffset(double dx, double dy) {
    m_dOffsetX = dx;
    m_dOffsetY = dy;
}

void CDragMoveHelper::LimitToTable() {
    const MachineParameters& para = m_pDoc->MachineParams();
    if (para.m_bCollisionCheck == 0 || m_dOffsetX == 0.0 || m_dOffsetY == 0.0 || m_vecDragged.empty()) {
        return;
    }
    CBox3D common = BoxOf(m_vecDragged.front());
    for (CEntity* entity : m_vecDragged) {
        const CBox3D box = BoxOf(entity);
        common.m_dMinX = std::min(common.m_dMinX, box.m_dMinX);
        common.m_dMaxX = std::max(common.m_dMaxX, box.m_dMaxX);
        common.m_dMinY = std::min(common.m_dMinY, box.m_dMinY);
        common.m_dMaxY = std::max(common.m_dMaxY, box.m_dMaxY);
    }
    // The component that meets the edge first decides; the other shrinks with it, so the move keeps
    // its direction. A box already at or beyond an edge ahead gets no move toward it rather than a
    // move that turns round.
    const double shareX = AllowedShare(m_dOffsetX, para.m_dTableSizeX - common.m_dMaxX, common.m_dMinX);
    const double shareY = AllowedShare(m_dOffsetY, para.m_dTableSizeY - common.m_dMaxY, common.m_dMinY);
    const double share = std::min(shareX, shareY);
    m_dOffsetX *= share;
    m_dOffsetY *= share;
}

void CDragMoveHelper::LimitByOthers() {
    std::vector<CCompoundCurve*> movers;
    std::unordered_set<CEntity*> dragged(m_vecDragged.begin(), m_vecDragged.end());
    for (CEntity* entity : m_vecDragged) {
        if (CCompoundCurve* curve = OutlineOf(entity)) {
            movers.push_back(curve);
        }
    }
    std::vector<CCompoundCurve*> others;
    for (CEntity* entity : m_vecOthers) {
        if (dragged.count(entity) == 0) {
            if (CCompoundCurve* curve = OutlineOf(entity)) {
                others.push_back(curve);
            }
        }
    }
    if (movers.empty() || others.empty()) {
        return;
    }
    const double dx = m_dOffsetX;
    const double dy = m_dOffsetY;
    const double length = std::hypot(dx, dy);
    const double clearance = std::isfinite(m_dClearance) ? std::max(m_dClearance, 0.0) : 0.0;
    // Turn everything so that the move points along -x, where the placer measures free travel.
    const double turn = std::numbers::pi - std::atan2(dy, dx);
    LibNest2DWrapper wrapper(m_pDoc->MachineParams().m_dNestGap);
    double limit = std::numeric_limits<double>::infinity();
    std::vector<CCompoundCurve*> inTheWay;
    for (CCompoundCurve* mover : movers) {
        // Only an entity that meets the box swept by the move, widened by the clearance, can stop
        // it; the others are neither turned nor measured, so a drag across a large job stays fast.
        const CBox3D box = mover->GetBoundingRect(false);
        const double reach = clearance + kBoxMargin;
        const double sweptMinX = std::min(box.m_dMinX, box.m_dMinX + dx) - reach;
        const double sweptMaxX = std::max(box.m_dMaxX, box.m_dMaxX + dx) + reach;
        const double sweptMinY = std::min(box.m_dMinY, box.m_dMinY + dy) - reach;
        const double sweptMaxY = std::max(box.m_dMaxY, box.m_dMaxY + dy) + reach;
        inTheWay.clear();
        for (CCompoundCurve* other : others) {
            const CBox3D otherBox = other->GetBoundingRect(false);
            if (otherBox.m_dMaxX >= sweptMinX && otherBox.m_dMinX <= sweptMaxX &&
                otherBox.m_dMaxY >= sweptMinY && otherBox.m_dMinY <= sweptMaxY) {
                inTheWay.push_back(other);
            }
        }
        if (inTheWay.empty()) {
            continue;
        }
        const int cx = ToOutlineUnits((box.m_dMinX + box.m_dMaxX) / 2.0);
        const int cy = ToOutlineUnits((box.m_dMinY + box.m_dMaxY) / 2.0);
        mover->RotatePath(turn, cx, cy);
        for (CCompoundCurve* other : inTheWay) {
            other->RotatePath(turn, cx, cy);
        }
        const ClipperLib::Path& turned = mover->GetRotatedPath();
        if (turned.empty()) {
            continue;
        }
        ClipperLib::cInt minX = turned.front().X;
        ClipperLib::cInt minY = turned.front().Y;
        for (const ClipperLib::IntPoint& point : turned) {
            minX = std::min(minX, point.X);
            minY = std::min(minY, point.Y);
        }
        const ClipperLib::cInt shiftX = kWallDistance - minX;
        const ClipperLib::cInt shiftY = kWallDistance - minY;
        ShiftTurned(mover, shiftX, shiftY);
        for (CCompoundCurve* other : inTheWay) {
            ShiftTurned(other, shiftX, shiftY);
        }
        const double travel = wrapper.ComputeSlideDistance(mover, inTheWay, {}) / kCurvePathScale;
        if (travel >= 0.0 && travel <= kFarTravel) {
            limit = std::min(limit, travel);
        }
    }
    if (!std::isfinite(limit)) {
        return;
    }
    // The same direction, stopping the clearance short of the first contact; an entity already
    // closer than that stops the move where it starts rather than turning it round.
    const double allowed = std::max(limit - clearance, 0.0);
    if (allowed < length) {
        m_dOffsetX = dx / length * allowed;
        m_dOffsetY = dy / length * allowed;
    }
}

void CDragMoveHelper::Apply(int mode) {
    if (!std::isfinite(m_dOffsetX) || !std::isfinite(m_dOffsetY)) {
        WriteLog("Drag move: an offset that is not a number is not performed");
        m_dOffsetX = 0.0;
        m_dOffsetY = 0.0;
    }
    if (mode == 0 && m_pDoc != nullptr && !m_vecDragged.empty()) {
        if (m_dOffsetX != 0.0 || m_dOffsetY != 0.0) {
            LimitByOthers();
        }
        std::vector<EntityInfo> infos(m_vecDragged.size());
        for (EntityInfo& info : infos) {
            info.offset = CVector2D(m_dOffsetX, m_dOffsetY);
        }
        m_pDoc->m_UndoStack.ExecuteCommand(
            new CMyObjCommand(m_pDoc, OBJ_MOVE, m_vecDragged, std::move(infos)));
        m_pDoc->m_rcSelection.Offset(m_dOffsetX, m_dOffsetY, 0.0);
    }
    Clear();
}

void CDragMoveHelper::Clear() {
    m_vecDragged.clear();
    m_vecOthers.clear();
}
