/*
 * Supplies what every curve entity shares: dot ownership, archive format, extents, selection
 * colour and strip drawing. The sampled points in m_Points feed the extents, the point-list length
 * and the drawn strip, so they must be filled before those are used. Most virtual methods are
 * neutral defaults that concrete entities replace, and the shared helpers reach those replacements
 * through virtual calls.
 */
#include "geometry/entities/Entity.h"

#include <GL/gl.h>

#include <algorithm>

double g_dPickTolerance = 6.0;
int g_bShowSelection = 1;
double g_dEntityColor[3] = {1.0, 1.0, 1.0};

// The run-time class names CObject as its base, as for every entity class: entities are
// told apart by their type code, not by a kind test against CEntity.
IMPLEMENT_SERIAL(CEntity, CObject, VERSIONABLE_SCHEMA | 1)

bool EntityLayerTable::IsVisible(int layerIndex) const {
    // The test comes before the cast to size_t, which would turn -1 into a huge index. With three
    // layers, 0 to 2 are looked up, while -1 and 3 count as visible.
    if (layerIndex < 0 || layerIndex >= static_cast<int>(m_aLayers.size())) {
        return true;
    }
    return m_aLayers[static_cast<size_t>(layerIndex)].m_bVisible != 0;
}

// The record is copied deeply, and a source without one costs no allocation.
EntityDxfAttributes::EntityDxfAttributes(const EntityDxfAttributes& other)
    : m_color(other.m_color),
      m_pRest(other.m_pRest ? std::make_unique<DL_Attributes>(*other.m_pRest) : nullptr) {}

EntityDxfAttributes& EntityDxfAttributes::operator=(const EntityDxfAttributes& other) {
    if (this != &other) {
        m_color = other.m_color;
        // The new record is built before the old one is released. A source without a record drops
        // this one, so the attributes return to their defaults.
        m_pRest = other.m_pRest ? std::make_unique<DL_Attributes>(*other.m_pRest) : nullptr;
    }
    return *this;
}

const DL_Attributes& EntityDxfAttributes::Rest() const {
    // One constant record serves all objects that have none, so reading never allocates.
    static const DL_Attributes defaults;
    return m_pRest ? *m_pRest : defaults;
}

DL_Attributes& EntityDxfAttributes::MakeRest() {
    // An existing record is kept, so setting the width after the layer does not lose the layer.
    if (!m_pRest) {
        m_pRest = std::make_unique<DL_Attributes>();
    }
    return *m_pRest;
}

CEntity::~CEntity() {
    delete m_pStartDot;
    delete m_pEndDot;
    m_pStartDot = m_pEndDot = nullptr;
    // A compound curve's point list holds dots that the curve owns elsewhere.
    if (m_nType != 6) {
        // Derived destructors have already run here, so m_nType must still hold 6 at this point
        // for a compound curve.
        DeleteDots(m_Points);
    }
    if (m_pOwned) {
        for (INT_PTR i = 0; i < m_pOwned->GetSize(); ++i) {
            delete (*m_pOwned)[i];
        }
        m_pOwned->RemoveAll();
    }
}

CTypedPtrArray<CObArray, CObject*>& CEntity::Owned() {
    if (!m_pOwned) {
        m_pOwned = std::make_unique<CTypedPtrArray<CObArray, CObject*>>();
    }
    return *m_pOwned;
}

void CEntity::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The six limits are recomputed from m_Points just before they are written; an empty list
        // stores the inverted limits.
        UpdateExtents();
        ar << m_bUsed;
        ar << m_pStartDot;
        ar << m_pEndDot;
        ar << m_nType << m_fW;
        ar << m_dMaxX << m_dMaxY << m_dMaxZ << m_dMinX << m_dMinY << m_dMinZ;
        return;
    }
    delete m_pStartDot;
    delete m_pEndDot;
    // Cleared before the schema check, since a throw there would otherwise leave the destructor
    // deleting the same dots again.
    m_pStartDot = m_pEndDot = nullptr;
    // MFC hands out the schema once per object and then answers -1, hence the local copy.
    const UINT schema = ar.GetObjectSchema();
    if (schema != 1) {
        AfxThrowArchiveException(CArchiveException::badSchema);
    }
    ar >> m_bUsed;
    ar >> m_pStartDot;
    ar >> m_pEndDot;
    ar >> m_nType >> m_fW;
    ar >> m_dMaxX >> m_dMaxY >> m_dMaxZ >> m_dMinX >> m_dMinY >> m_dMinZ;
    // The stored extents stand for the box as well, so a loaded entity's box is current.
    m_box.Set(m_dMinX, m_dMaxX, m_dMinY, m_dMaxY, m_dMinZ, m_dMaxZ);
    m_bExtentsValid = 1;
    // The entity's own part reads the schema again.
    ar.SetObjectSchema(schema);
}

// Never returns null: a missing dot is created on demand and stays owned by the entity, so callers
// must not delete it.
CDot* CEntity::GetStartDot() {
    if (m_pStartDot == nullptr) {
        m_pStartDot = new CDot();
    }
    return m_pStartDot;
}

CDot* CEntity::GetEndDot() {
    if (m_pEndDot == nullptr) {
        m_pEndDot = new CDot();
    }
    return m_pEndDot;
}

CBox3D CEntity::GetExtents() {
    CBox3D box;
    box.Clear();
    return box;
}

void CEntity::Discretize(double, CDotArray*) {}
INT_PTR CEntity::JoinedDotCount(double) const {
    return 0;
}
void CEntity::BuildPointArray() {}

void CEntity::Draw(int) {
    if (g_bShowSelection != 0 && m_bSelected != 0) {
        glColor3d(0.0, 0.0, 1.0);
    } else {
        glColor3dv(g_dEntityColor);
    }
}

void CEntity::DrawRubberBand(int) {}
CString CEntity::GetPromptText() {
    return CString();
}
CString CEntity::GetPromptTextEx() {
    return CString();
}
void CEntity::Move(double, double, double) {}
int CEntity::IsPointOn(double, double) {
    return 1;
}
int CEntity::Offset(double, CDot*) {
    return 1;
}
int CEntity::HitTest(double, double, std::intptr_t) {
    return 1;
}
int CEntity::Project(CDot*, CDot*) {
    return 1;
}
void CEntity::CopyMoved(CEntity*, double, double, double) {}
void CEntity::Scale(CDot*, double) {}
void CEntity::Rotate(CDot*, double) {}
void CEntity::Mirror(CDot*, CDot*) {}
void CEntity::GetNearestPoint(CDot*, CDot*) {}
int CEntity::Intersect(CEntity*, int, double*, double*) {
    return 1;
}
int CEntity::IsPrimitiveCurve(std::intptr_t, std::intptr_t, std::intptr_t) {
    return 0;
}

void CEntity::UpdateExtents() {
    m_bExtentsValid = 1;
    // Starting inverted lets the first dot set both limits. Dots (2, 5) and (7, 1) give x 2 to 7
    // and y 1 to 5. Coordinates are expected to stay within these bounds.
    double minX = 9999999.9, minY = 9999999.9, minZ = 9999999.9;
    double maxX = -9999999.9, maxY = -9999999.9, maxZ = -9999999.9;
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        const CDot* dot = m_Points[i];
        maxX = std::max(maxX, dot->m_dX);
        maxY = std::max(maxY, dot->m_dY);
        maxZ = std::max(maxZ, dot->m_dZ);
        minX = std::min(minX, dot->m_dX);
        minY = std::min(minY, dot->m_dY);
        minZ = std::min(minZ, dot->m_dZ);
    }
    m_box.Set(minX, maxX, minY, maxY, minZ, maxZ);
    m_dMinX = minX;
    m_dMaxX = maxX;
    m_dMinY = minY;
    m_dMaxY = maxY;
    m_dMinZ = minZ;
    m_dMaxZ = maxZ;
}

bool CEntity::IsInsideRect(double minX, double minY, double maxX, double maxY) const {
    // Reads the stored box without refreshing it, so the extents must be current. Touching the
    // border counts as inside.
    return m_box.m_dMinX >= minX && m_box.m_dMaxX <= maxX && m_box.m_dMinY >= minY && m_box.m_dMaxY <= maxY;
}

bool CEntity::IsPointInRect(double x, double y, double minX, double minY, double maxX, double maxY) {
    return minX <= x && x <= maxX && minY <= y && y <= maxY;
}

double CEntity::GetPointListLength() const {
    double length = 0.0;
    // Starts at the second dot, so a list of none or one has length 0.
    for (INT_PTR i = 1; i < m_Points.GetSize(); ++i) {
        length += m_Points[i - 1]->DistanceTo(m_Points[i]);
    }
    return length;
}

bool CEntity::HasSameEnds(CEntity* other) {
    if (other == nullptr || other->m_nType != m_nType) {
        return false;
    }
    CDot* otherStart = other->GetStartDot();
    CDot* otherEnd = other->GetEndDot();
    // Curves running in opposite senses are compared crosswise: P to Q with orientation 1 matches
    // Q to P with orientation 0.
    if (other->m_nOrientation != m_nOrientation) {
        std::swap(otherStart, otherEnd);
    }
    return CDot::IsEqual(GetStartDot(), otherStart) && CDot::IsEqual(GetEndDot(), otherEnd);
}

void CEntity::DrawPointStrip(int renderMode) {
    if (renderMode == GL_SELECT) {
        // The name stack may not change between glBegin and glEnd, so the push and its matching
        // pop enclose the strip.
        glPushName(static_cast<GLuint>(m_nPickName));
    }
    glBegin(GL_LINE_STRIP);
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        const CDot* dot = m_Points[i];
        // OpenGL divides by w: with m_fW at 2, the dot (4, 6, 0) appears at (2, 3, 0).
        glVertex4f(static_cast<float>(dot->m_dX), static_cast<float>(dot->m_dY),
                   static_cast<float>(dot->m_dZ), m_fW);
    }
    glEnd();
    if (renderMode == GL_SELECT) {
        glPopName();
    }
}

void CEntity::MoveBoxAndPoints(double dx, double dy, double dz) {
    m_box.Offset(dx, dy, dz);
    for (INT_PTR i = 0; i < m_Points.GetSize(); ++i) {
        // Dots shift in place, so one listed twice would move twice.
        m_Points[i]->Move(dx, dy, dz);
    }
}

void CEntity::MoveBy(CDot* from, CDot* to) {
    // The offsets are computed before Move runs, so either dot may belong to this entity. From (1,
    // 2) to (4, 6) shifts by (3, 4).
    Move(to->m_dX - from->m_dX, to->m_dY - from->m_dY, to->m_dZ - from->m_dZ);
}
