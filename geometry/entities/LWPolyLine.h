#pragma once
// The lightweight polyline entity: ordered vertex dots with a closed flag, where a vertex's
// bulge (the tangent of a quarter of the included angle, negative for clockwise) turns the
// segment after it into a circular arc. Mostly a vertex container: most of the entity
// interface does nothing for it.
#include <vector>

// The arc array's loading checks each element's class, so the class must be complete here.
#include "geometry/entities/Arc.h"
#include "geometry/entities/Entity.h"

class CLWPolyLine : public CEntity {
    DECLARE_SERIAL(CLWPolyLine)

public:
    CDotArray m_Dots;                        // moved by Move; not owned
    CTypedPtrArray<CObArray, CArc*> m_Arcs;  // moved by Move; not owned
    CArray<double> m_Values;
    int m_bClosed = 0;              // 1 when the first vertex equals the last
    std::vector<CDot*> m_Vertices;  // in order, owned; callers push new dots

    CLWPolyLine();
    ~CLWPolyLine() override;

    // Rewrites the vertices into points, sampling bulged segments as arcs at step 1.0, drops
    // duplicates and the middle one of three collinear straight points, and refreshes the start
    // and end dots and m_bClosed.
    void ExpandBulges();

    // Writes and reads nothing, not even the base part.
    void Serialize(CArchive& ar) override;
    // The start and end dots as they are, possibly null; none is created.
    CDot* GetStartDot() override;
    CDot* GetEndDot() override;
    // Empties the point list.
    void BuildPointArray() override;
    void Draw(int renderMode) override;
    // Moves m_Dots and m_Arcs in x-y, the box and the point list; not the vertices or the ends.
    void Move(double dx, double dy, double dz) override;
    // Ignores its arguments and empties the point list.
    void Scale(CDot* centre, double factor) override;
};
