/*
 * Applies and reverses one edit, whose kind is fixed at construction, on a list of entities with
 * one record per entity. Execute and Undo both go through a single switch that takes a direction.
 * Some kinds run the opposite arithmetic on undo; others swap the entity's state with the record,
 * so the record always holds what the next call must put back. Such swaps depend on Execute and
 * Undo strictly alternating. For the kinds that replace dots, the record also owns the dots that
 * are out of the curve, and the destructor frees them.
 */
#include "app/document/undo/MyObjCommand.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

#include "geometry/curve/CompoundCurve.h"

namespace {

// Gives null for an entity of another class and for a null pointer. Callers use that to skip
// entities to which a curve edit does not apply.
CCompoundCurve* AsCurve(CEntity* entity) {
    return dynamic_cast<CCompoundCurve*>(entity);
}

// Brings the cached box up to date: a compound curve recomputes it from its vertices (which also
// resets the reference box of a curve in no group); another entity from its point list.
void RefreshBox(CEntity* entity) {
    if (CCompoundCurve* curve = AsCurve(entity)) {
        curve->GetBoundingRect(true);
    } else {
        entity->UpdateExtents();
    }
}

// Nothing is recomputed here for an entity that is no compound curve: m_box is returned as it
// stands, so it is as current as its last update.
CBox3D CachedBox(CEntity* entity) {
    if (CCompoundCurve* curve = AsCurve(entity)) {
        return curve->GetBoundingRect(false);
    }
    return entity->m_box;
}

// Exchanges the entity's attribute with the record's value.
template <class T, class U>
void Exchange(T& field, U& value) {
    // With field 3 and value 7, the first call leaves 7 in the field and 3 in the record; the
    // second call restores both. The same call therefore serves execute, undo and redo.
    const T old = field;
    field = static_cast<T>(value);
    value = static_cast<U>(old);
}

// A curve's list names the other members and not the curve itself, so one shared member list can
// be passed for a whole group. With members 4, 7 and 9, the curve numbered 7 gets 4 and 9.
void SetGroupList(CCompoundCurve* curve, const std::vector<int>& members) {
    curve->m_aiBoxLock.RemoveAll();
    for (int number : members) {
        if (number != curve->m_iIndex) {
            curve->m_aiBoxLock.Add(number);
        }
    }
}

// Returns a copy, because SetGroupList empties the curve's own list before filling it.
std::vector<int> GroupListOf(const CCompoundCurve* curve) {
    std::vector<int> members;
    for (INT_PTR i = 0; i < curve->m_aiBoxLock.GetSize(); ++i) {
        members.push_back(curve->m_aiBoxLock[i]);
    }
    return members;
}

// Swaps runs of vertices with the runs in the record and rewrites the run bounds to match, which
// makes a second call the exact reverse of the first. A run covers the indices from its start up
// to, but not including, its end.
void ReplaceRuns(CCompoundCurve* curve, EntityInfo& info) {
    CDotArray& vertices = curve->m_aVertices;
    const std::size_t count = std::min({info.runStarts.size(), info.runEnds.size(), info.runs.size()});
    // Runs that do not fit the vertex list leave the curve alone.
    int previousEnd = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // The runs must be in ascending order without overlap. They may touch, and a run with
        // equal start and end is valid: it removes nothing and just inserts. All runs are checked
        // before the first change, so a rejected call leaves both curve and record as they were.
        if (info.runStarts[k] < previousEnd || info.runEnds[k] < info.runStarts[k] ||
            info.runEnds[k] > vertices.GetSize()) {
            return;
        }
        previousEnd = info.runEnds[k];
    }
    std::vector<int> growth(count);
    for (std::size_t k = 0; k < count; ++k) {
        // The change in vertex count caused by this run: five dots replacing the range 2 to 4 give
        // 5 + 2 - 4 = 3. It is worked out up front, since the loop below overwrites the bounds.
        growth[k] = static_cast<int>(info.runs[k].size()) + info.runStarts[k] - info.runEnds[k];
    }
    std::vector<std::vector<CDot*>> removed(count);
    curve->m_bReady = 0;
    // The last run first, so the indices of the earlier runs stay valid.
    for (std::size_t k = count; k-- > 0;) {
        const int start = info.runStarts[k];
        const int end = info.runEnds[k];
        std::vector<CDot*> taken;
        // Removing from the back keeps the lower indices valid, and inserting at the front of
        // taken restores the original order.
        for (int g = end - 1; g >= start; --g) {
            taken.insert(taken.begin(), vertices[g]);
            vertices.RemoveAt(g);
        }
        const std::vector<CDot*>& dots = info.runs[k];
        // Inserting at the same index from last to first leaves the dots in their listed order.
        for (std::size_t b = dots.size(); b-- > 0;) {
            vertices.InsertAt(start, dots[b]);
        }
        removed[k] = std::move(taken);
        int shift = 0;
        // The earlier runs are still to be replaced and will push this one along. If run 0 turns
        // range 2 to 4 into five dots, a one-dot run at 6 to 7 ends up at 9 to 10. On the way back
        // the growth is -3, and 9 becomes 6 again.
        for (std::size_t earlier = 0; earlier < k; ++earlier) {
            shift += growth[earlier];
        }
        info.runStarts[k] += shift;
        info.runEnds[k] = info.runStarts[k] + static_cast<int>(dots.size());
    }
    info.runs = std::move(removed);
    curve->UpdateDirectionMarks();
    curve->m_bReady = 1;
}

void ReplaceVertices(CCompoundCurve* curve, EntityInfo& info) {
    // The old pointers must be saved before RemoveAll, as the record takes them over at the end.
    std::vector<CDot*> previous;
    for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
        previous.push_back(curve->m_aVertices[i]);
    }
    curve->m_bReady = 0;
    curve->m_aVertices.RemoveAll();
    for (CDot* dot : info.vertices) {
        curve->m_aVertices.Add(dot);
    }
    curve->UpdateDirectionMarks();
    curve->m_bReady = 1;
    // From here the record holds the list the curve is not using, whichever direction was run.
    info.vertices = std::move(previous);
}

void MoveVertex(CCompoundCurve* curve, int index, double dx, double dy) {
    CDotArray& vertices = curve->m_aVertices;
    const int count = static_cast<int>(vertices.GetSize());
    if (index < 0 || index >= count) {
        return;
    }
    curve->m_bReady = 0;
    vertices[index]->Move(dx, dy, 0.0);
    // The first and the last vertex of a closed curve lie on one point and move together.
    if (curve->m_bClosed != 0 && (index == 0 || index == count - 1)) {
        // Takes back the move made above, so that both ends then move exactly once whichever of
        // them was named. With a single vertex, first and last are the same dot, hence the count
        // test.
        vertices[index]->Move(-dx, -dy, 0.0);
        vertices[0]->Move(dx, dy, 0.0);
        if (count > 1) {
            vertices[count - 1]->Move(dx, dy, 0.0);
        }
    }
    curve->GetBoundingRect(true);
    curve->UpdateDirectionMarks();
    curve->m_bReady = 1;
}

}  // namespace

// Record i belongs to entity i, and Run indexes both lists without checking. Surplus records are
// kept but matched to no entity. The entities themselves are not owned and are never deleted here.
CMyObjCommand::CMyObjCommand(CRuviRIDoc* doc, int kind, std::vector<CEntity*> objects,
                             std::vector<EntityInfo> infos)
    : m_nType(kind), m_pDoc(doc), m_objects(std::move(objects)), m_infos(std::move(infos)) {
    assert(m_pDoc != nullptr && "an object command belongs to a document");
    // Every entity has its record; a shorter record list is padded with empty records.
    if (m_infos.size() < m_objects.size()) {
        m_infos.resize(m_objects.size());
    }
}

CMyObjCommand::~CMyObjCommand() {
    if (m_nType == OBJ_REPLACE_VERTICES) {
        // A dot listed more than once must be deleted once. The curve is not consulted, so the
        // record's list must share no dot with it.
        std::unordered_set<CDot*> freed;
        for (EntityInfo& info : m_infos) {
            for (CDot* dot : info.vertices) {
                if (dot != nullptr && freed.insert(dot).second) {
                    delete dot;
                }
            }
            info.vertices.clear();
        }
        return;
    }
    // The remaining kinds leave no dots in the record. An inserted vertex, for instance, stays in
    // the curve after Execute and is deleted by Undo.
    if (m_nType != OBJ_REPLACE_RUNS || m_objects.empty() || m_infos.empty()) {
        return;
    }
    // A dot that is in the curve again (a run that kept one of its own dots) stays.
    std::unordered_set<const CDot*> inCurve;
    // Reads the curve's present vertices, so the entity must still exist when the command is
    // destroyed.
    if (const CCompoundCurve* curve = AsCurve(m_objects[0])) {
        for (INT_PTR i = 0; i < curve->m_aVertices.GetSize(); ++i) {
            inCurve.insert(curve->m_aVertices[i]);
        }
    }
    std::unordered_set<CDot*> freed;
    for (const std::vector<CDot*>& run : m_infos[0].runs) {
        for (CDot* dot : run) {
            if (dot != nullptr && inCurve.count(dot) == 0 && freed.insert(dot).second) {
                delete dot;
            }
        }
    }
}

bool CMyObjCommand::Execute() {
    // The result is true even when Run found nothing it could change, such as an index out of
    // range.
    Run(true);
    return true;
}

bool CMyObjCommand::Undo() {
    Run(false);
    return true;
}

void CMyObjCommand::Run(bool execute) {
    const double sign = execute ? 1.0 : -1.0;
    const std::size_t count = m_objects.size();
    switch (m_nType) {
        case OBJ_ROTATE:
            for (std::size_t i = 0; i < count; ++i) {
                CDot centre(m_infos[i].centerX, m_infos[i].centerY, 0.0);
                // The centre comes from the record and not from the entity, so undo turns by the
                // opposite angle about the very same point.
                m_objects[i]->Rotate(&centre, sign * m_infos[i].angle);
                RefreshBox(m_objects[i]);
            }
            break;
        case OBJ_MOVE:
            for (std::size_t i = 0; i < count; ++i) {
                m_objects[i]->Move(sign * m_infos[i].offset.m_dX, sign * m_infos[i].offset.m_dY, 0.0);
            }
            break;
        case OBJ_SCALE: {
            if (count == 0) {
                break;
            }
            // About the lower-left corner of the common box, which the scaling keeps in place,
            // so the undo finds the same corner again.
            CBox3D common = CachedBox(m_objects[0]);
            for (std::size_t i = 1; i < count; ++i) {
                const CBox3D box = CachedBox(m_objects[i]);
                common.m_dMinX = std::min(common.m_dMinX, box.m_dMinX);
                common.m_dMaxX = std::max(common.m_dMaxX, box.m_dMaxX);
                common.m_dMinY = std::min(common.m_dMinY, box.m_dMinY);
                common.m_dMaxY = std::max(common.m_dMaxY, box.m_dMaxY);
            }
            CDot corner(common.m_dMinX, common.m_dMinY, 0.0);
            for (std::size_t i = 0; i < count; ++i) {
                // The factor must not be zero, since undo divides by it. A scale of 4 is undone
                // with 0.25.
                const double factor = execute ? m_infos[i].scale : 1.0 / m_infos[i].scale;
                m_objects[i]->Scale(&corner, factor);
                RefreshBox(m_objects[i]);
            }
            break;
        }
        case OBJ_SET_TOOL:
            for (std::size_t i = 0; i < count; ++i) {
                Exchange(m_objects[i]->m_nLayer, m_infos[i].toolIndex);
                if (execute) {
                    m_objects[i]->m_iPathParam2 = -1;
                }
            }
            break;
        case OBJ_SET_CLINED:
            for (std::size_t i = 0; i < count; ++i) {
                Exchange(m_objects[i]->m_bInclined, m_infos[i].clined);
            }
            break;
        case OBJ_SET_CREASE:
            for (std::size_t i = 0; i < count; ++i) {
                if (CCompoundCurve* curve = AsCurve(m_objects[i])) {
                    Exchange(curve->m_nCreaseMode, m_infos[i].crease);
                }
            }
            break;
        case OBJ_SET_DELETED:
            for (std::size_t i = 0; i < count; ++i) {
                // A nonzero m_bUsed counts as deleted here. Old state and record change places, as
                // in Exchange, but the flag is written back as 0 or 1.
                const bool wasDeleted = m_objects[i]->m_bUsed != 0;
                m_objects[i]->m_bUsed = m_infos[i].deleted ? 1 : 0;
                m_infos[i].deleted = wasDeleted;
            }
            break;
        case OBJ_SET_INOUT:
            for (std::size_t i = 0; i < count; ++i) {
                Exchange(m_objects[i]->m_bOuter, m_infos[i].inOut);
            }
            break;
        case OBJ_GROUP:
            for (std::size_t i = 0; i < count; ++i) {
                if (CCompoundCurve* curve = AsCurve(m_objects[i])) {
                    if (execute) {
                        // Captured on each execute, so a redo saves the groups as they are at that
                        // moment.
                        m_infos[i].previousGroup = GroupListOf(curve);
                        SetGroupList(curve, m_infos[i].groupMembers);
                    } else {
                        // Emptying the list, as a plain dissolve would, loses the groups the curves
                        // belonged to before; they come back instead.
                        SetGroupList(curve, m_infos[i].previousGroup);
                    }
                }
            }
            break;
        case OBJ_UNGROUP:
            for (std::size_t i = 0; i < count; ++i) {
                if (CCompoundCurve* curve = AsCurve(m_objects[i])) {
                    if (execute) {
                        curve->m_aiBoxLock.RemoveAll();
                    } else {
                        // Execute does not save the list it clears, so groupMembers must already
                        // be filled when the command is built.
                        SetGroupList(curve, m_infos[i].groupMembers);
                    }
                }
            }
            break;
        case OBJ_ALIGN_MOVE:
            for (std::size_t i = 0; i < count; ++i) {
                const double dx = sign * m_infos[i].offset.m_dX;
                const double dy = sign * m_infos[i].offset.m_dY;
                // The curve's own move carries its reference box along: shifting it again here
                // would leave the group's box off by the offset for the next alignment.
                m_objects[i]->Move(dx, dy, 0.0);
                RefreshBox(m_objects[i]);
            }
            break;
        case OBJ_MIRROR:
            // Mirroring twice at the same point restores the curve: one call serves both ways.
            for (std::size_t i = 0; i < count; ++i) {
                if (CCompoundCurve* curve = AsCurve(m_objects[i])) {
                    curve->MirrorAxis(m_infos[i].mirrorCenter.m_dX, m_infos[i].mirrorCenter.m_dY,
                                      m_infos[i].mirrorType);
                }
            }
            break;
        case OBJ_REPLACE_RUNS:
            // The same exchange serves both ways.
            if (count >= 1) {
                if (CCompoundCurve* curve = AsCurve(m_objects[0])) {
                    ReplaceRuns(curve, m_infos[0]);
                }
            }
            break;
        case OBJ_REPLACE_VERTICES:
            // Requires exactly one entity; with none or several the command does nothing.
            if (count == 1) {
                if (CCompoundCurve* curve = AsCurve(m_objects[0])) {
                    ReplaceVertices(curve, m_infos[0]);
                }
            }
            break;
        case OBJ_INSERT_VERTEX:
            if (count == 1) {
                if (CCompoundCurve* curve = AsCurve(m_objects[0])) {
                    const EntityInfo& info = m_infos[0];
                    const int index = info.vertexIndex;
                    const int size = static_cast<int>(curve->m_aVertices.GetSize());
                    curve->m_bReady = 0;
                    // An index equal to the size is allowed and appends. Undo needs an index below
                    // the size, because the vertex must exist. An index rejected on execute is
                    // rejected on undo too while the size is unchanged.
                    if (execute && index >= 0 && index <= size) {
                        curve->m_aVertices.InsertAt(index,
                                                    new CDot(info.vertexPos.m_dX, info.vertexPos.m_dY, 0.0));
                    } else if (!execute && index >= 0 && index < size) {
                        // Deletes whatever dot is at the index, so later vertex edits must be
                        // undone first. Redo creates a new dot, and pointers to the old one do not
                        // survive an undo.
                        delete curve->m_aVertices[index];
                        curve->m_aVertices.RemoveAt(index);
                    }
                    curve->UpdateDirectionMarks();
                    curve->m_bReady = 1;
                }
            }
            break;
        case OBJ_MOVE_VERTEX:
            if (count == 1) {
                if (CCompoundCurve* curve = AsCurve(m_objects[0])) {
                    MoveVertex(curve, m_infos[0].vertexIndex, sign * m_infos[0].offset.m_dX,
                               sign * m_infos[0].offset.m_dY);
                }
            }
            break;
        default:
            break;
    }
}
