#pragma once
// The base of every curve entity and its one virtual interface. Most of the interface does
// nothing here; the concrete entities give it meaning.
#include <dxflib/dl_attributes.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/math/Box3D.h"
#include "geometry/math/Dot.h"
#include "geometry/math/Vector2D.h"
#include "platform/mfc/Mfc.h"

// Set by the main view. The pick tolerance in millimetres (the half-size of the search
// window of the arc-ellipse intersection), and the selection highlighting switch: while it
// is not 0, selected entities draw blue.
extern double g_dPickTolerance;
extern int g_bShowSelection;
// The colour of entities that are not selected (white).
extern double g_dEntityColor[3];

// Per layer index a colour and a visibility; filled by the document.
struct EntityLayer {
    COLORREF m_crColor = 0;
    unsigned char m_bVisible = 1;
};

struct EntityLayerTable {
    std::vector<EntityLayer> m_aLayers;
    // A layer outside the table counts as visible.
    bool IsVisible(int layerIndex) const;
};

// An entity's DXF attributes (layer name, colour number, line width, line-type name) with dxflib's
// interface. The import sets only the colour, so the colour is kept in place and the others in a
// dxflib record made by their first setter; a drawing holds millions of entities.
class EntityDxfAttributes {
public:
    EntityDxfAttributes() = default;
    EntityDxfAttributes(const EntityDxfAttributes& other);
    EntityDxfAttributes& operator=(const EntityDxfAttributes& other);

    int getColor() const { return m_color; }
    void setColor(int color) { m_color = color; }
    std::string getLayer() const { return Rest().getLayer(); }
    void setLayer(const std::string& layer) { MakeRest().setLayer(layer); }
    int getWidth() const { return Rest().getWidth(); }
    void setWidth(int width) { MakeRest().setWidth(width); }
    std::string getLinetype() const { return Rest().getLinetype(); }
    void setLinetype(const std::string& linetype) { MakeRest().setLinetype(linetype); }

private:
    // dxflib's record with its defaults while no other attribute was set.
    const DL_Attributes& Rest() const;
    DL_Attributes& MakeRest();

    int m_color = DL_Attributes().getColor();
    std::unique_ptr<DL_Attributes> m_pRest;
};

class CEntity : public CObject {
    DECLARE_SERIAL(CEntity)

public:
    int m_bUsed = 0;         // taken into a compound curve or deleted: not written, drawn or selected
    int m_nOrientation = 1;  // 1 runs start -> end, 0 backwards
    int m_bSelected = 0;
    CDotArray m_Points;  // sampled points in running order; owned except by a compound curve
    // A second list of objects the entity owns, made on first use: no entity of the geometry
    // fills it, and a drawing holds millions of entities.
    CTypedPtrArray<CObArray, CObject*>& Owned();
    CDot* m_pStartDot = nullptr;
    CDot* m_pEndDot = nullptr;
    int m_nType = 0;  // 1 line, 2 arc, 3 ellipse, 4 lightweight polyline, 5 NURBS, 6 compound curve
    double m_dMaxX = 0.0;
    double m_dMaxY = 0.0;
    double m_dMaxZ = 0.0;
    double m_dMinX = 0.0;
    double m_dMinY = 0.0;
    double m_dMinZ = 0.0;
    float m_fW = 1.0f;  // homogeneous w of every drawn vertex
    int m_nPickName = 0;
    CBox3D m_box;
    const EntityLayerTable* m_pLayerTable = nullptr;
    int m_bHidden = 0;
    int m_nLayer = -1;  // cutting head 0 to 4 whose layer the curve is on; -1 none

    // Members of the cutting job that the compound curve and the document keep and edit.
    int m_iIndex = 0;  // position in the document's curve array
    int m_bInclined = 0;
    double m_dCutterValue = 0.0;
    unsigned char m_bMerged = 0;  // waits for removal from its list
    int m_nKissCutVariant = 0;    // names tool type 8 "KISSCUTY"
    int m_iRunMark = -1;          // progress mark of the cutting run: -1 none, 0 to 3
    int m_iPathState = 0;
    int m_bOuter = 1;  // 1 outer contour, 0 hole
    double m_dSpeed1 = 0.0;
    double m_dSpeed2 = 0.0;
    double m_dSpeed3 = 0.0;
    double m_dSpeed4 = 0.0;
    int m_iPathParam1 = 0;
    int m_iPathParam2 = -1;
    int m_iPathParam3 = 0;
    int m_iPathParam4 = 0;
    int m_iAuxA = 0;
    int m_iAuxB = 0;
    int m_iLayer = 0;  // index of the curve's entry in the document's layer list
    CString m_strLayer;

    int m_nCutType = -1;                  // cut type of an import group: -1 none, 3 a mark
    EntityDxfAttributes m_DxfAttributes;  // given by the DXF import
    int m_bExtentsValid = 0;
    int m_nInputStep = 0;  // step of interactive drawing that selects the prompt

    CEntity() = default;
    ~CEntity() override;
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;

    void Serialize(CArchive& ar) override;

    virtual CDot* GetStartDot();
    virtual CDot* GetEndDot();
    virtual CBox3D GetExtents();
    // Appends the curve's points, about step apart, to the caller's chain in running order,
    // joining at a coincident end; does not touch m_Points.
    virtual void Discretize(double step, CDotArray* chain);
    // The dots Discretize with this step adds to a chain whose last dot is its joining end (one
    // more on an empty chain); 0 where that is not known beforehand.
    virtual INT_PTR JoinedDotCount(double step) const;
    // Fills m_Points when it is empty, then updates the extents.
    virtual void BuildPointArray();
    // Draws the curve with OpenGL; the base only sets the colour: blue for a selected entity
    // while highlighting is on, else the entity colour.
    virtual void Draw(int renderMode);
    virtual void DrawRubberBand(int renderMode);
    virtual CString GetPromptText();
    virtual CString GetPromptTextEx();
    virtual void Move(double dx, double dy, double dz);
    virtual int IsPointOn(double x, double y);
    // Parallel shift by the distance towards the side of the side point; 1 on success.
    virtual int Offset(double distance, CDot* sidePoint);
    virtual int HitTest(double x, double y, std::intptr_t unused);
    // Foot of the perpendicular from p; inOut's value on entry picks among candidates.
    virtual int Project(CDot* p, CDot* inOut);
    virtual void CopyMoved(CEntity* target, double dx, double dy, double dz);
    virtual void Scale(CDot* centre, double factor);
    // Counter-clockwise for a positive angle about the centre's x and y.
    virtual void Rotate(CDot* centre, double angle);
    virtual void Mirror(CDot* a, CDot* b);
    virtual void GetNearestPoint(CDot* p, CDot* out);
    // An intersection with other near the end dot (whichEnd not 0) or the start dot.
    virtual int Intersect(CEntity* other, int whichEnd, double* x, double* y);
    virtual int IsPrimitiveCurve(std::intptr_t a, std::intptr_t b, std::intptr_t c);

    int GetType() const { return m_nType; }
    // Extents of m_Points into m_box and the six extents fields; an empty list gives the
    // inverted box 9999999.9 / -9999999.9.
    void UpdateExtents();
    bool IsInsideRect(double minX, double minY, double maxX, double maxY) const;
    static bool IsPointInRect(double x, double y, double minX, double minY, double maxX, double maxY);
    double GetPointListLength() const;
    bool HasSameEnds(CEntity* other);
    void MoveBy(CDot* from, CDot* to);

    // The factory and the copy by type code: 1 line, 2 arc, 3 ellipse, 5 NURBS, 6 compound curve.
    // Copies other into this entity when both have the same type code; otherwise nothing.
    void CopyFrom(CEntity* other);
    // A new entity of the type by its default constructor; null for any other code (4 too). The
    // caller owns it.
    static CEntity* Create(int type);
    // A new entity of the type copied from source by its class's copy constructor; null for a
    // null source, another code, or a source that is not of that type.
    static CEntity* Create(int type, CEntity* source);

protected:
    // One line strip through m_Points (w = m_fW), inside the pick name in GL_SELECT mode.
    void DrawPointStrip(int renderMode);
    // Moves the extents box and every dot of m_Points.
    void MoveBoxAndPoints(double dx, double dy, double dz);
    // Makes target, when it is a T, a copy of source moved by the offsets.
    template <class T>
    static void CopyMovedInto(T* source, CEntity* target, double dx, double dy, double dz) {
        auto* copy = dynamic_cast<T*>(target);
        if (copy == nullptr) {
            return;
        }
        copy->CopyFrom(source);
        copy->Move(dx, dy, dz);
    }

private:
    std::unique_ptr<CTypedPtrArray<CObArray, CObject*>> m_pOwned;
};
