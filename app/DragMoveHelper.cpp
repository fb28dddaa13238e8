#include "app/DragMoveHelper.h"

#include <algorithm>
#include <cmath>

#include "app/RuviRIDoc.h"
#include "app/undo/MyObjCommand.h"
#include "geometry/CompoundCurve.h"
#include "machine/MachineParameters.h"

namespace {

CBox3D BoxOf(CEntity* entity) {
    if (auto* curve = dynamic_cast<CCompoundCurve*>(entity)) {
        return curve->GetBoundingRect(false);
    }
    return entity->m_box;
}

// The part of the wanted offset that stays within the room in its direction: 1 when all of it.
double AllowedShare(double offset, double roomAhead, double roomBehind) {
    const double room = offset > 0.0 ? roomAhead : roomBehind;
    if (std::fabs(offset) <= room) {
        return 1.0;
    }
    return std::max(room, 0.0) / std::fabs(offset);
}

}  // namespace

void CDragMoveHelper::SetOffset(double dx, double dy) {
    m_dOffsetX = dx;
    m_dOffsetY = dy;
}

void CDragMoveHelper::LimitToTable() {
    const MachineParameters& para = CRuviRIDoc::MachineParams();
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
    // its direction.
    const double shareX = AllowedShare(m_dOffsetX, para.m_dTableSizeX - common.m_dMaxX, common.m_dMinX);
    const double shareY = AllowedShare(m_dOffsetY, para.m_dTableSizeY - common.m_dMaxY, common.m_dMinY);
    const double share = std::min(shareX, shareY);
    m_dOffsetX *= share;
    m_dOffsetY *= share;
}

void CDragMoveHelper::Apply(int mode) {
    // The offset is not yet adjusted against the other entities: that needs their outline spacing.
    if (mode == 0 && m_pDoc != nullptr && !m_vecDragged.empty()) {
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
