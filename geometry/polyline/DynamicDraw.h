#pragma once
// The shape the operator is entering with the mouse: its kind, the first and the current point,
// the object that collects the clicked points, and the sizes of the simple shapes. The view feeds
// it points and draws the pending shape from its members; the document's finish commands turn it
// into line and arc entities. The class draws nothing.
#include <memory>
#include <vector>

#include "geometry/entities/Entity.h"
#include "geometry/math/Point3D.h"
#include "platform/mfc/Mfc.h"

class CKrvBezierCurves;
class CKrvCtrlCurve;
class CPolyline;

// The entity list of the compound curve (the same alias as there), without its header.
using CEntityArray = CTypedPtrArray<CObArray, CEntity*>;

class CDynamicDraw : public CObject {
public:
    // -1 none, 0 distance measurement, 1 line, 2 rectangle, 3 circle, 4 control-point curve,
    // 5 Bezier chain, 6 and 7 polyline.
    int m_nDrawType = -1;
    CPoint3D* m_pFirstPoint = nullptr;      // owned
    CPoint3D* m_pCurPoint = nullptr;        // the cursor; owned
    CKrvCtrlCurve* m_pCtrlCurve = nullptr;  // kind 4; owned
    CPolyline* m_pPolyline = nullptr;       // kinds 6 and 7; owned
    CKrvBezierCurves* m_pBezier = nullptr;  // kind 5; owned
    // Kind 1: direction (degrees) and length of the line; kind 2: width and height of the
    // rectangle; kind 3: radius of the circle. No caller sets them before it sets the kind, so
    // they start at 0.
    double m_dAngle = 0.0;
    double m_dLength = 0.0;
    double m_dHeight = 0.0;
    std::vector<CPoint3D*> m_Points;  // further points from AddPoint; owned

    CDynamicDraw();
    explicit CDynamicDraw(int drawType);
    // Deletes the points and, unlike Reset, the shape objects too.
    ~CDynamicDraw() override;
    CDynamicDraw(const CDynamicDraw&) = delete;
    CDynamicDraw& operator=(const CDynamicDraw&) = delete;

    void SetType(int drawType);
    // A new current point at x and y of the point, z 0; the previous one is deleted.
    void SetCurPoint(const CPoint3D& point);
    // Appends a new point at x and y of the point, z 0, to m_Points.
    void AddPoint(const CPoint3D& point);
    // Deletes the first and the current point and m_Points, and sets the kind to -1; the shape
    // objects stay.
    void Reset();
    // Deletes the points and the shape objects; the kind stays.
    void Clear();
    // A new shape object for the kind (kind 4 a control-point curve, 5 a Bezier chain, 6 and 7 a
    // polyline), in place of one already held, which is deleted; other kinds create nothing.
    void CreateShapeObject();
    // Deletes the shape object of the kind.
    void DeleteShapeObject();
    // Makes the curve of kinds 4 to 7 end where it starts.
    void CloseShape();
    // New line and arc entities for the shape; the caller owns the list and its entities. Kinds
    // without a shape, and kinds 1 to 3 without a first point, give an empty list.
    std::unique_ptr<CEntityArray> BuildEntities() const;

private:
    void DeletePoints();
};
