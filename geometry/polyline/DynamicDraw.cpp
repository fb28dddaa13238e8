/*
 * Holds the state of a shape being drawn and turns it into line and arc entities. The draw type
 * selects everything: types 1 to 3 are computed from the first point and the stored sizes, while 4
 * to 7 use a curve, Bezier or polyline object. The type must be set before CreateShapeObject,
 * after which CloseShape can finish the object and BuildEntities read it. Points and shape objects
 * are owned here and freed by Clear.
 */
#include "geometry/polyline/DynamicDraw.h"

#include <cmath>
#include <numbers>

#include "geometry/entities/Arc.h"
#include "geometry/entities/KrvBezierCurves.h"
#include "geometry/entities/KrvCtrlCurve.h"
#include "geometry/entities/Line.h"
#include "geometry/polyline/Polyline.h"

namespace {

// Sample count that the close of a control-point curve passes on.
constexpr int kCtrlCurveSamples = 20;

bool IsPolylineKind(int drawType) {
    return drawType == 6 || drawType == 7;
}

CLine* NewLine(const CPoint3D& from, const CPoint3D& to) {
    return new CLine(from.m_dX, from.m_dY, to.m_dX, to.m_dY);
}

// One line per consecutive pair of points.
void AppendChainLines(CEntityArray& lines, const std::vector<CPoint3D>& points) {
    // Starting at 1 makes an empty or single-point chain add nothing; n points give n - 1 lines.
    for (size_t i = 1; i < points.size(); ++i)
        lines.Add(NewLine(points[i - 1], points[i]));
}

}  // namespace

CDynamicDraw::CDynamicDraw() = default;

CDynamicDraw::CDynamicDraw(int drawType) : m_nDrawType(drawType) {}

CDynamicDraw::~CDynamicDraw() {
    Clear();
}

void CDynamicDraw::SetType(int drawType) {
    m_nDrawType = drawType;
}

// Keeps an own copy flattened to z = 0; the copy from the previous call is freed.
void CDynamicDraw::SetCurPoint(const CPoint3D& point) {
    delete m_pCurPoint;
    m_pCurPoint = new CPoint3D(point.m_dX, point.m_dY, 0.0);
}

void CDynamicDraw::AddPoint(const CPoint3D& point) {
    m_Points.push_back(new CPoint3D(point.m_dX, point.m_dY, 0.0));
}

// Each pointer is set to null after its delete, so calling this again, as the destructor may
// through Clear, does no harm.
void CDynamicDraw::DeletePoints() {
    delete m_pFirstPoint;
    m_pFirstPoint = nullptr;
    delete m_pCurPoint;
    m_pCurPoint = nullptr;
    for (CPoint3D* point : m_Points)
        delete point;
    m_Points.clear();
}

// Shape objects survive this call, and with the type at -1 DeleteShapeObject no longer finds them;
// Clear still frees them.
void CDynamicDraw::Reset() {
    DeletePoints();
    m_nDrawType = -1;
}

// Frees all three shape objects whatever the current type is, and leaves the type itself
// unchanged.
void CDynamicDraw::Clear() {
    DeletePoints();
    delete m_pCtrlCurve;
    m_pCtrlCurve = nullptr;
    delete m_pPolyline;
    m_pPolyline = nullptr;
    delete m_pBezier;
    m_pBezier = nullptr;
}

// Replaces only the object of the current type. One left from another type stays until Clear, and
// types 1 to 3 need none.
void CDynamicDraw::CreateShapeObject() {
    if (m_nDrawType == 4) {
        delete m_pCtrlCurve;
        m_pCtrlCurve = new CKrvCtrlCurve();
    } else if (m_nDrawType == 5) {
        delete m_pBezier;
        m_pBezier = new CKrvBezierCurves();
    } else if (IsPolylineKind(m_nDrawType)) {
        delete m_pPolyline;
        m_pPolyline = new CPolyline();
    }
}

// Chooses by the current type, so it has to run before SetType switches to another kind.
void CDynamicDraw::DeleteShapeObject() {
    if (m_nDrawType == 4) {
        if (m_pCtrlCurve != nullptr) {
            m_pCtrlCurve->m_bEditing = 0;
            delete m_pCtrlCurve;
            m_pCtrlCurve = nullptr;
        }
    } else if (m_nDrawType == 5) {
        delete m_pBezier;
        m_pBezier = nullptr;
    } else if (IsPolylineKind(m_nDrawType)) {
        delete m_pPolyline;
        m_pPolyline = nullptr;
    }
}

void CDynamicDraw::CloseShape() {
    if (IsPolylineKind(m_nDrawType)) {
        // Two vertices are enough: A, B becomes A, B, A. There is no test for an existing closing
        // vertex, so a second call appends another.
        if (m_pPolyline != nullptr && m_pPolyline->m_pts.GetSize() >= 2) {
            const CPoint3D* first = m_pPolyline->m_pts[0];
            m_pPolyline->m_pts.Add(new CPoint3D(first->m_dX, first->m_dY, 0.0));
        }
    } else if (m_nDrawType == 5) {
        // Closing leaves the segments as drawn and only makes the chain drawable.
        if (m_pBezier != nullptr)
            m_pBezier->m_bDrawable = true;
    } else if (m_nDrawType == 4) {
        if (m_pCtrlCurve != nullptr) {
            // The view skips the curve while its drawable flag is clear.
            m_pCtrlCurve->m_bEditing = 0;
            // With fewer than two picked points nothing is appended or recomputed, but the flag is
            // still set again below.
            if (m_pCtrlCurve->m_vecPicked.size() > 1) {
                const CPoint3D first = m_pCtrlCurve->m_vecPicked.front();
                m_pCtrlCurve->m_vecPicked.emplace_back(first.m_dX, first.m_dY, 0.0);
                m_pCtrlCurve->ComputeControlPoints(kCtrlCurveSamples);
            }
            m_pCtrlCurve->m_bEditing = 1;
        }
    }
}

// The result is never null; a missing first point, a missing shape object or an unknown type gives
// an empty array.
std::unique_ptr<CEntityArray> CDynamicDraw::BuildEntities() const {
    auto entities = std::make_unique<CEntityArray>();
    const bool needsFirstPoint = m_nDrawType >= 1 && m_nDrawType <= 3;
    if (needsFirstPoint && m_pFirstPoint == nullptr)
        return entities;

    switch (m_nDrawType) {
        case 1: {
            const double cx = m_pFirstPoint->m_dX, cy = m_pFirstPoint->m_dY;
            // m_dAngle is in degrees, while cos and sin take radians: length 5 at 90 degrees ends
            // 5 above the first point.
            const double radians = m_dAngle * std::numbers::pi / 180.0;
            entities->Add(
                new CLine(cx, cy, cx + m_dLength * std::cos(radians), cy + m_dLength * std::sin(radians)));
            break;
        }
        case 2: {
            const double cx = m_pFirstPoint->m_dX, cy = m_pFirstPoint->m_dY;
            // The first point is the centre: (10, 5) with length 8 and height 4 spans x from 6 to
            // 14 and y from 3 to 7.
            const double left = cx - m_dLength / 2, right = cx + m_dLength / 2;
            const double bottom = cy - m_dHeight / 2, top = cy + m_dHeight / 2;
            // Counter-clockwise from the lower left corner.
            entities->Add(new CLine(left, bottom, right, bottom));
            entities->Add(new CLine(right, bottom, right, top));
            entities->Add(new CLine(right, top, left, top));
            entities->Add(new CLine(left, top, left, bottom));
            break;
        }
        case 3:
            // The sweep from 0 to 360 makes a full circle around the first point, sized by
            // m_dLength.
            entities->Add(new CArc(m_pFirstPoint->m_dX, m_pFirstPoint->m_dY, 0.0, m_dLength, 0.0, 360.0));
            break;
        case 4:
            if (m_pCtrlCurve != nullptr)
                AppendChainLines(*entities, m_pCtrlCurve->m_vecCurve);
            break;
        case 5:
            if (m_pBezier != nullptr)
                AppendChainLines(*entities, m_pBezier->m_vecPoints);
            break;
        case 6:
        case 7:
            if (m_pPolyline != nullptr) {
                const CPolyline::CPointArray& vertices = m_pPolyline->m_pts;
                // Only neighbouring vertices are joined, so the outline has a closing line only if
                // CloseShape has repeated the first vertex.
                for (INT_PTR i = 1; i < vertices.GetSize(); ++i)
                    entities->Add(NewLine(*vertices[i - 1], *vertices[i]));
            }
            break;
        default:
            break;
    }
    return entities;
}
