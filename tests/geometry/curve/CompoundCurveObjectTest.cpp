/*
 * Checks the life of a curve object: its defaults, creation by runtime class, archiving, copying
 * and the release of what it holds. Segments are the special case in ownership, because they
 * outlive the curve unless DeleteSegments is called, while FreeContents releases vertices, marks,
 * blocks, runs and cutting points. The last tests cover the CEntity factory, which picks the class
 * by type code and builds copies only from a source of the matching type.
 */
#include <gtest/gtest.h>

#include <memory>

#include "geometry/curve/CompoundCurve.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Line.h"
#include "geometry/entities/Nurbs.h"
#include "tests/geometry/CompoundCurveTestSupport.h"
#include "tests/geometry/GeometryTestSupport.h"

namespace {

using curve_test::CurveTest;

// A line that reports its destruction.
struct WatchedLine : CLine {
    // Points to a variable of the test, so the result can still be read after the line is gone.
    // That variable must outlive the line.
    bool* destroyed;
    explicit WatchedLine(bool* flag) : CLine(0, 0, 1, 0), destroyed(flag) {}
    ~WatchedLine() override { *destroyed = true; }
};

TEST(CompoundCurveObject, ANewCurveIsEmptyWithTheCurveDefaults) {
    const CCompoundCurve curve;
    EXPECT_EQ(curve.GetType(), 6);
    // The layer starts at -1 and not 0, so a new curve can be told from one that was put on layer
    // 0.
    EXPECT_EQ(curve.m_nLayer, -1);
    EXPECT_EQ(curve.m_bOuter, 1);
    EXPECT_EQ(curve.m_nOrientation, 1);
    EXPECT_EQ(curve.m_iIndex, 0);
    EXPECT_EQ(curve.m_dFactor, 1.0);
    EXPECT_EQ(curve.m_bClosed, 0);
    EXPECT_EQ(curve.m_bExtentsValid, 0);
    EXPECT_EQ(curve.m_bReady, 0);
    EXPECT_EQ(curve.m_pStartDot, nullptr);
    EXPECT_EQ(curve.m_pDoc, nullptr);
    EXPECT_EQ(curve.m_aVertices.GetSize(), 0);
    EXPECT_EQ(curve.m_aSegments.GetSize(), 0);
    EXPECT_EQ(curve.m_aMarks.GetSize(), 0);
    EXPECT_TRUE(curve.m_vecBlocks.empty());
    EXPECT_EQ(curve.m_aCuttingPoints.GetSize(), 0);
    EXPECT_TRUE(curve.m_pathArea.empty());
    EXPECT_EQ(curve.m_iPathState, 0);
    EXPECT_EQ(curve.m_iRunMark, -1);
}

TEST(CompoundCurveObject, TheRuntimeClassMakesACurve) {
    // CreateObject builds the curve with its default constructor and hands over a heap object,
    // which the unique_ptr deletes through the CObject base.
    std::unique_ptr<CObject> object(RUNTIME_CLASS(CCompoundCurve)->CreateObject());
    auto* curve = dynamic_cast<CCompoundCurve*>(object.get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetType(), 6);
}

TEST_F(CurveTest, AnArchiveCarriesTheClassButNoneOfTheCurvesData) {
    auto square = curve_test::Polygon({{0, 0}, {10, 0}, {10, 10}});
    // The square has a full chain when it is stored. Reading the bytes back gives an object of the
    // right class with no vertices, so an archive cannot be used to save a curve's shape.
    const std::vector<BYTE> bytes = geometry_test::StoreObject(square.get());
    const std::unique_ptr<CCompoundCurve> loaded = geometry_test::LoadObject<CCompoundCurve>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), 6);
    EXPECT_EQ(loaded->m_aVertices.GetSize(), 0);
}

TEST_F(CurveTest, DestroyingACurveLeavesItsSegmentsAlive) {
    bool destroyed = false;
    auto* line = new WatchedLine(&destroyed);
    {
        CCompoundCurve curve;
        curve.m_aSegments.Add(line);
        // Building the chain from the line must not turn the curve into its owner.
        curve.Rebuild(0.5);
    }
    EXPECT_FALSE(destroyed);
    // The line still belongs to the test, which has to delete it.
    delete line;
    EXPECT_TRUE(destroyed);
}

TEST_F(CurveTest, DeleteSegmentsFreesThemAndEmptiesTheList) {
    bool destroyed = false;
    CCompoundCurve curve;
    curve.m_aSegments.Add(new WatchedLine(&destroyed));
    curve.DeleteSegments();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(curve.m_aSegments.GetSize(), 0);
}

TEST_F(CurveTest, ACopyTakesTheCircleAndInclinedFlagsButNoGeometry) {
    auto source = curve_test::Circle(0, 0, 20);
    source->m_bInclined = 1;
    // Layer and speed are set away from their defaults, so the -1 and 0 found in the copy show
    // that they were not taken over.
    source->m_nLayer = 2;
    source->m_dSpeed1 = 500;
    ASSERT_EQ(source->m_bCircle, 1);
    const CCompoundCurve copy(*source);
    EXPECT_EQ(copy.m_bCircle, 1);
    EXPECT_NEAR(copy.m_dRadius, 20, 0.01);
    EXPECT_EQ(copy.m_bInclined, 1);
    // The copy has a radius but no vertices, so its circle flag does not mean that there is a
    // chain to read.
    EXPECT_EQ(copy.m_aVertices.GetSize(), 0);
    EXPECT_EQ(copy.m_nLayer, -1);
    EXPECT_EQ(copy.m_dSpeed1, 0);
    EXPECT_EQ(copy.m_bClosed, 0);
    EXPECT_EQ(copy.m_dLength, 0);
}

TEST_F(CurveTest, FreeContentsReleasesEverythingTheCurveOwns) {
    auto curve = curve_test::Polygon({{0, 0}, {10, 0}, {10, 10}});
    // The objects created here are handed to the curve, and the test must not delete them itself.
    curve->OffsetOutline().Add(new CDot(1, 1, 0));
    curve->m_vecBlocks.push_back(new PointSegment(CPoint3D(1, 2, 0), 1));
    curve->RunLists().m_vecDotRuns.push_back({new CDot(0, 0, 0), new CDot(1, 0, 0)});
    // The curve creates the cutting point and keeps it; the returned pointer is only for filling
    // it in.
    CuttingPointStruct* point = curve->AddCuttingPoint();
    point->pDot = new CDot(3, 3, 0);
    // The second point gets no dot, so the release also meets an entry left as it was created.
    curve->AddCuttingPoint();
    ASSERT_EQ(curve->m_aCuttingPoints.GetSize(), 2);
    // The list holds pointers, so adding another point leaves the first one where it was.
    EXPECT_EQ(curve->m_aCuttingPoints[0], point);
    EXPECT_EQ(point->dSpeedFactor, 1.0);

    curve->FreeContents();
    EXPECT_EQ(curve->m_aVertices.GetSize(), 0);
    EXPECT_EQ(curve->GetOffsetOutline().GetSize(), 0);
    EXPECT_EQ(curve->m_aMarks.GetSize(), 0);
    EXPECT_TRUE(curve->m_vecBlocks.empty());
    EXPECT_TRUE(curve->RunLists().m_vecDotRuns.empty());
    EXPECT_EQ(curve->m_aCuttingPoints.GetSize(), 0);
    // A curve emptied once can be emptied again and destroyed.
    curve->FreeContents();
}

TEST(EntityFactory, CreatesEveryCurveEntityByItsTypeCode) {
    for (int type : {1, 2, 3, 5, 6}) {
        std::unique_ptr<CEntity> entity(CEntity::Create(type));
        ASSERT_NE(entity, nullptr) << type;
        EXPECT_EQ(entity->GetType(), type);
    }
    // Codes without a class give null and not a default entity, so callers have to check the
    // result.
    for (int type : {0, 4, 7, -1}) {
        EXPECT_EQ(CEntity::Create(type), nullptr) << type;
    }
}

TEST(EntityFactory, CopiesBuildFromASourceOfTheSameType) {
    CLine line(1, 2, 3, 4);
    std::unique_ptr<CEntity> lineCopy(CEntity::Create(1, &line));
    ASSERT_NE(lineCopy, nullptr);
    EXPECT_TRUE(lineCopy->GetEndDot()->IsAt(3, 4));

    CArc arc(0, 0, 0, 5, 0, 90);
    std::unique_ptr<CEntity> arcCopy(CEntity::Create(2, &arc));
    ASSERT_NE(arcCopy, nullptr);
    EXPECT_EQ(static_cast<CArc*>(arcCopy.get())->m_dRadius, 5);

    CCompoundCurve curve;
    // Only the circle values are set, since a copied curve takes no geometry from its source.
    curve.m_bCircle = 1;
    curve.m_dRadius = 7;
    std::unique_ptr<CEntity> curveCopy(CEntity::Create(6, &curve));
    ASSERT_NE(curveCopy, nullptr);
    EXPECT_EQ(static_cast<CCompoundCurve*>(curveCopy.get())->m_dRadius, 7);

    // A copy needs a source: null gives null even for a known code, and a valid source does not
    // help an unknown code such as 4.
    EXPECT_EQ(CEntity::Create(6, nullptr), nullptr);
    EXPECT_EQ(CEntity::Create(4, &line), nullptr);
    // A source of another class is refused rather than misread.
    EXPECT_EQ(CEntity::Create(2, &line), nullptr);
}

TEST(EntityFactory, CopyFromCopiesOnlyTheSameTypeCode) {
    CLine target(0, 0, 1, 1);
    CLine source(5, 6, 7, 8);
    CArc arc(0, 0, 0, 3, 0, 180);
    target.CEntity::CopyFrom(&arc);
    EXPECT_TRUE(target.GetStartDot()->IsAt(0, 0));
    target.CEntity::CopyFrom(&source);
    EXPECT_TRUE(target.GetStartDot()->IsAt(5, 6));
    // A null source is ignored, and the end dot (7, 8) from the copy before it stays.
    target.CEntity::CopyFrom(nullptr);
    EXPECT_TRUE(target.GetEndDot()->IsAt(7, 8));
}

}  // namespace
