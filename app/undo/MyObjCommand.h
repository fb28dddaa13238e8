#pragma once
// The one record of an undoable change of the drawing: the entities it changes and, for each, a
// small record with what performing and taking back the change need. Commands keep parameters
// and exchanged values, never copies of entities, and never free an entity: the document owns the
// curves, and every curve a command names lives as long as the command.
#include <vector>

#include "geometry/Command.h"
#include "geometry/Entity.h"
#include "geometry/Vector2D.h"

class CRuviRIDoc;

// The action kinds; 3 and 14 are not assigned.
enum ObjCommandKind : int {
    OBJ_ROTATE = 0,
    OBJ_MOVE = 1,
    OBJ_SCALE = 2,
    OBJ_SET_TOOL = 4,
    OBJ_SET_CLINED = 5,
    OBJ_SET_CREASE = 6,
    OBJ_SET_DELETED = 7,
    OBJ_SET_INOUT = 8,
    OBJ_GROUP = 9,
    OBJ_UNGROUP = 10,
    OBJ_ALIGN_MOVE = 11,
    OBJ_MIRROR = 12,
    OBJ_REPLACE_RUNS = 13,
    OBJ_REPLACE_VERTICES = 15,
    OBJ_INSERT_VERTEX = 16,
    OBJ_MOVE_VERTEX = 17,
};

// The per-entity record. A kind fills only the fields it uses; the others mean nothing to it.
// Copies share the dots of the lists.
struct EntityInfo {
    double angle = 0.0;                    // 0: in the unit of CEntity::Rotate
    double centerX = 0.0;                  // 0
    double centerY = 0.0;                  // 0
    CVector2D offset;                      // 1, 11, 17
    double scale = 0.0;                    // 2
    int toolIndex = 0;                     // 4
    int clined = 0;                        // 5
    int crease = 0;                        // 6
    bool deleted = false;                  // 7
    int inOut = 0;                         // 8
    std::vector<int> groupMembers;         // 9, 10: numbers of the curves of a group
    std::vector<int> previousGroup;        // 9: the earlier group list, kept by Execute for Undo
    CVector2D mirrorCenter;                // 12
    int mirrorType = 0;                    // 12: 0 x, 1 y, 2 both
    std::vector<int> runStarts;            // 13: first vertex of each replaced run, ascending
    std::vector<int> runEnds;              // 13: one past its last vertex
    std::vector<std::vector<CDot*>> runs;  // 13: the dots to put in each run's place
    std::vector<CDot*> vertices;           // 15: a whole vertex list
    int vertexIndex = 0;                   // 16, 17
    CVector2D vertexPos;                   // 16
};

class CMyObjCommand : public CCommand {
public:
    // The document must not be null. Both lists are copied.
    CMyObjCommand(CRuviRIDoc* doc, int kind, std::vector<CEntity*> objects, std::vector<EntityInfo> infos);
    // Frees no entity. A run replacement frees the dots that only its record still holds: the
    // runs it took out of the curve, or, once undone, the runs it would put back. No other record
    // can name those: the history is linear, so every later command saw the curve without them.
    // A whole vertex list record owns the list it holds (the curve's old list once executed, the
    // new one while undone) and frees it; so its builder hands it new dots, none of the curve's
    // or of another record. Every other kind frees no dot.
    ~CMyObjCommand() override;

    // Both always succeed.
    bool Execute() override;
    bool Undo() override;

    int GetType() const { return m_nType; }
    const std::vector<CEntity*>& GetObjects() const { return m_objects; }
    const std::vector<EntityInfo>& GetInfos() const { return m_infos; }

private:
    void Run(bool execute);

    int m_nType;
    CRuviRIDoc* m_pDoc;
    std::vector<CEntity*> m_objects;
    std::vector<EntityInfo> m_infos;
};
