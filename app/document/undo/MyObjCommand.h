#pragma once
// The one record of an undoable change of the drawing: the entities it changes and, for each, a
// small record with what performing and taking back the change need. Commands keep parameters
// and exchanged values, never copies of entities, and never free an entity: the document owns the
// curves, and every curve a command names lives as long as the command.
#include <cstddef>
#include <memory>
#include <vector>

#include "app/document/undo/Command.h"
#include "geometry/entities/Entity.h"
#include "geometry/math/Vector2D.h"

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

// A list of a record that takes one pointer's room until it holds something: a change of a large
// job (a head given to a million curves) keeps a record per curve, and most kinds use none of the
// lists. Reads of an empty list make nothing.
template <class T>
class RecordList {
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    RecordList() = default;
    RecordList(const RecordList& other) { *this = other; }
    RecordList(RecordList&&) noexcept = default;
    RecordList& operator=(const RecordList& other) {
        if (this != &other)
            m_list = other.empty() ? nullptr : std::make_unique<std::vector<T>>(*other.m_list);
        return *this;
    }
    RecordList& operator=(RecordList&&) noexcept = default;
    RecordList& operator=(std::vector<T> list) {
        m_list = list.empty() ? nullptr : std::make_unique<std::vector<T>>(std::move(list));
        return *this;
    }

    const std::vector<T>& List() const { return m_list ? *m_list : Empty(); }
    operator const std::vector<T>&() const { return List(); }
    bool empty() const { return !m_list || m_list->empty(); }
    std::size_t size() const { return m_list ? m_list->size() : 0; }
    T& operator[](std::size_t i) { return (*m_list)[i]; }
    const T& operator[](std::size_t i) const { return (*m_list)[i]; }
    // An empty list's iterators are value-initialised ones, which compare equal.
    iterator begin() { return m_list ? m_list->begin() : iterator(); }
    iterator end() { return m_list ? m_list->end() : iterator(); }
    const_iterator begin() const { return List().begin(); }
    const_iterator end() const { return List().end(); }
    void push_back(T value) { Made().push_back(std::move(value)); }
    void clear() { m_list.reset(); }
    friend bool operator==(const RecordList& a, const std::vector<T>& b) { return a.List() == b; }

private:
    static const std::vector<T>& Empty() {
        static const std::vector<T> empty;
        return empty;
    }
    std::vector<T>& Made() {
        if (!m_list)
            m_list = std::make_unique<std::vector<T>>();
        return *m_list;
    }
    std::unique_ptr<std::vector<T>> m_list;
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
    RecordList<int> groupMembers;          // 9, 10: numbers of the curves of a group
    RecordList<int> previousGroup;         // 9: the earlier group list, kept by Execute for Undo
    CVector2D mirrorCenter;                // 12
    int mirrorType = 0;                    // 12: 0 x, 1 y, 2 both
    RecordList<int> runStarts;             // 13: first vertex of each replaced run, ascending
    RecordList<int> runEnds;               // 13: one past its last vertex
    RecordList<std::vector<CDot*>> runs;   // 13: the dots to put in each run's place
    RecordList<CDot*> vertices;            // 15: a whole vertex list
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
