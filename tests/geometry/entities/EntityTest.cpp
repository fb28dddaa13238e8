/*
 * Checks what an entity provides by itself: default values, end dots, extents taken from its point
 * list, ownership of those points, its archive record and its DXF attributes. UpdateExtents
 * condenses m_Points into the box and the separate limits, which is what the archive keeps of the
 * list. CLine stands in where real ends or a concrete run-time class are needed. CountedDot makes
 * deletions visible through a counter that all its instances share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/entities/Entity.h"
#include "geometry/entities/Line.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using geometry_test::LoadFailureCause;
using geometry_test::LoadObject;
using geometry_test::StoreObject;
using geometry_test::WithFirstSchema;

// A dot that counts how many of its kind are alive, to see who deletes what.
struct CountedDot : CDot {
    // One counter serves the whole program, so a test sets it to 0 before it creates dots.
    static inline int alive = 0;
    CountedDot(double x, double y) : CDot(x, y, 0) { ++alive; }
    ~CountedDot() override { --alive; }
};

TEST(Entity, DefaultsAndBaseInterface) {
    CEntity entity;
    EXPECT_EQ(entity.m_nOrientation, 1);
    EXPECT_EQ(entity.m_nLayer, -1);
    EXPECT_EQ(entity.m_iRunMark, -1);
    EXPECT_EQ(entity.m_fW, 1.0f);
    EXPECT_EQ(entity.m_DxfAttributes.getLinetype(), "BYLAYER");
    EXPECT_EQ(entity.m_DxfAttributes.getColor(), 0);
    EXPECT_EQ(entity.GetType(), 0);

    // The pointer stays the same from call to call, so changes made through it reach the entity;
    // the archive test sets the ends this way.
    CDot* start = entity.GetStartDot();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(entity.GetStartDot(), start);
    EXPECT_TRUE(start->IsAt(0, 0));
    EXPECT_NE(entity.GetEndDot(), start);

    const CBox3D box = entity.GetExtents();
    EXPECT_EQ(box.m_dMaxX, 0);
    EXPECT_EQ(entity.IsPointOn(5, 5), 1);
    EXPECT_EQ(entity.IsPrimitiveCurve(0, 0, 0), 0);
    EXPECT_TRUE(entity.GetPromptText().IsEmpty());
}

TEST(Entity, ExtentsFromThePointList) {
    CEntity entity;
    // With no points the box stays inverted, its minimum above its maximum, yet it is marked
    // valid. Any ordinary coordinate then replaces both limits.
    entity.UpdateExtents();
    EXPECT_EQ(entity.m_bExtentsValid, 1);
    EXPECT_EQ(entity.m_box.m_dMinX, 9999999.9);
    EXPECT_EQ(entity.m_box.m_dMaxX, -9999999.9);

    entity.m_Points.Add(new CDot(1, 5, -1));
    entity.m_Points.Add(new CDot(4, 1, 2));
    entity.UpdateExtents();
    EXPECT_EQ(entity.m_box.m_dMinX, 1);
    EXPECT_EQ(entity.m_box.m_dMaxY, 5);
    EXPECT_EQ(entity.m_dMinZ, -1);
    EXPECT_EQ(entity.m_dMaxZ, 2);
    // The length is measured in space: the step from (1, 5, -1) to (4, 1, 2) is (3, -4, 3), so z
    // adds the last 9.
    EXPECT_DOUBLE_EQ(entity.GetPointListLength(), std::sqrt(9.0 + 16.0 + 9.0));
    // The border counts as inside: the box reaches from (1, 1) to (4, 5), exactly the rectangle.
    // Raising the left side to 1.1 shuts it out.
    EXPECT_TRUE(entity.IsInsideRect(1, 1, 4, 5));
    EXPECT_FALSE(entity.IsInsideRect(1.1, 1, 4, 5));
    EXPECT_TRUE(CEntity::IsPointInRect(1, 1, 1, 1, 4, 5));
}

TEST(Entity, DestructorLeavesACompoundCurvesPointsAlone) {
    CountedDot::alive = 0;
    auto* ordinary = new CEntity;
    ordinary->m_Points.Add(new CountedDot(1, 1));
    delete ordinary;
    EXPECT_EQ(CountedDot::alive, 0);

    CountedDot* shared = new CountedDot(2, 2);
    auto* compound = new CEntity;
    // An entity of type 6 does not delete its points, since they belong to other curves. Whoever
    // created them must free them, as the test does at its end.
    compound->m_nType = 6;
    compound->m_Points.Add(shared);
    delete compound;
    EXPECT_EQ(CountedDot::alive, 1);
    delete shared;
}

TEST(Entity, SameEndsFollowOrientation) {
    CLine a(0, 0, 1, 1);
    CLine b(0, 0, 1, 1);
    CLine reversed(1, 1, 0, 0);
    EXPECT_TRUE(a.HasSameEnds(&b));
    EXPECT_FALSE(a.HasSameEnds(&reversed));
    // Orientation 0 swaps the ends that are compared, so the line stored as (1, 1) to (0, 0)
    // counts as running from (0, 0) to (1, 1).
    reversed.m_nOrientation = 0;
    EXPECT_TRUE(a.HasSameEnds(&reversed));
    CEntity other;
    EXPECT_FALSE(a.HasSameEnds(&other));

    CDot from(1, 1, 0), to(3, 4, 1);
    // The shift is the difference of the two dots, (3, 4, 1) - (1, 1, 0) = (2, 3, 1), and it
    // includes z.
    a.MoveBy(&from, &to);
    EXPECT_TRUE(a.m_pStartDot->IsAt(2, 3));
    EXPECT_EQ(a.m_pStartDot->m_dZ, 1);
}

TEST(Entity, ArchiveRecordRefreshesExtentsAndChecksTheSchema) {
    CEntity entity;
    entity.m_bUsed = 1;
    entity.m_nType = 4;
    entity.m_fW = 0.5f;
    entity.GetStartDot()->SetXYZ(1, 2, 3);
    entity.GetEndDot()->SetXYZ(4, 5, 6);
    // This point lies outside the box of the two ends, so the limits -1 and 7 read back below can
    // only come from the point list. The list itself is not stored.
    entity.m_Points.Add(new CDot(-1, 7, 0));
    const auto bytes = StoreObject(&entity);
    const auto loaded = LoadObject<CEntity>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->m_bUsed, 1);
    EXPECT_EQ(loaded->m_nType, 4);
    EXPECT_EQ(loaded->m_fW, 0.5f);
    EXPECT_TRUE(loaded->m_pStartDot->IsAt(1, 2));
    EXPECT_EQ(loaded->m_pEndDot->m_dZ, 6);
    EXPECT_EQ(loaded->m_bExtentsValid, 1);
    EXPECT_EQ(loaded->m_dMinX, -1);
    EXPECT_EQ(loaded->m_dMaxY, 7);
    EXPECT_EQ(loaded->m_box.m_dMaxY, 7);
    EXPECT_EQ(loaded->m_Points.GetSize(), 0);

    EXPECT_EQ(LoadFailureCause<CEntity>(WithFirstSchema(bytes, 2)), CArchiveException::badSchema);
}

TEST(Entity, RunTimeClassesNameCObjectAsBase) {
    CLine line;
    EXPECT_STREQ(line.GetRuntimeClass()->m_lpszClassName, "CLine");
    // The run-time class skips CEntity, so IsKindOf cannot tell whether an object is an entity.
    EXPECT_FALSE(line.IsKindOf(RUNTIME_CLASS(CEntity)));
    EXPECT_TRUE(line.IsKindOf(RUNTIME_CLASS(CObject)));
    // Creating by name returns a new heap object that the caller owns.
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CLine"));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(static_cast<CLine*>(created.get())->GetType(), 1);
}

}  // namespace

// An entity's DXF attributes read dxflib's defaults until set; a copy holds its own record of them.
TEST(Entity, DxfAttributesCopyTheirOwnRecord) {
    EntityDxfAttributes attributes;
    EXPECT_EQ(attributes.getLayer(), "");
    EXPECT_EQ(attributes.getWidth(), 0);
    attributes.setColor(5);
    attributes.setLayer("CUT");
    attributes.setLinetype("DASHED");
    EntityDxfAttributes copy(attributes);
    EntityDxfAttributes assigned;
    assigned = attributes;
    for (const EntityDxfAttributes* one : {&copy, &assigned}) {
        EXPECT_EQ(one->getColor(), 5);
        EXPECT_EQ(one->getLayer(), "CUT");
        EXPECT_EQ(one->getLinetype(), "DASHED");
    }
    // A change to the copy must not reach the source, which would happen if both shared one
    // record.
    copy.setLayer("PEN");
    EXPECT_EQ(attributes.getLayer(), "CUT");
    // The temporary is gone after this statement, so the target needs a record of its own for the
    // reads below.
    assigned = EntityDxfAttributes();
    EXPECT_EQ(assigned.getLinetype(), "BYLAYER");
    EXPECT_EQ(assigned.getColor(), 0);
}
