/*
 * Checks the import record: the values a new one starts with, the cut type that ApplyCutType hands
 * to its polylines and lines while a point keeps its position, and the sharing of entities. A
 * record holds plain pointers, so copying or clearing it neither clones nor deletes an entity.
 */
#include <gtest/gtest.h>

#include "io/ImportLayer.h"

TEST(ImportLayer, NewRecord) {
    ImportLayer layer;
    EXPECT_TRUE(layer.IsEmpty());
    EXPECT_EQ(layer.m_nCutType, -1);
    EXPECT_EQ(layer.m_bImport, 1);
    EXPECT_TRUE(layer.m_strName.IsEmpty());
    EXPECT_EQ(layer.m_attributes.getColor(), 0);
    EXPECT_EQ(layer.m_attributes.getLinetype(), "BYLAYER");
}

TEST(ImportLayer, ApplyCutTypeLeavesThePointsAlone) {
    CLWPolyLine first;
    CLWPolyLine second;
    CLine line(0, 0, 1, 1);
    CDot dot(1, 2, 0);
    const CDot before(dot);
    ImportLayer layer;
    layer.m_aPolylines = {&first, &second};
    layer.m_aLines = {&line};
    layer.m_aPoints = {&dot};
    layer.m_nCutType = 3;
    layer.ApplyCutType();
    EXPECT_EQ(first.m_nCutType, 3);
    EXPECT_EQ(second.m_nCutType, 3);
    EXPECT_EQ(line.m_nCutType, 3);
    EXPECT_EQ(dot.GetX(), before.GetX());
    EXPECT_FALSE(layer.IsEmpty());
}

TEST(ImportLayer, ClearingACopyKeepsTheOriginal) {
    auto* polyline = new CLWPolyLine;
    ImportLayer layer;
    layer.m_aPolylines.push_back(polyline);
    ImportLayer copy = layer;
    EXPECT_EQ(copy.m_aPolylines[0], polyline);  // the same entity, not a copy
    // Empties the copy's own arrays only. If it deleted the entities, layer would keep a dangling
    // pointer and the delete below would free the polyline twice.
    copy.ClearLists();
    EXPECT_TRUE(copy.IsEmpty());
    ASSERT_EQ(layer.m_aPolylines.size(), 1u);
    layer.ClearLists();
    EXPECT_TRUE(layer.IsEmpty());
    // The entity outlives both records.
    EXPECT_EQ(polyline->m_nCutType, -1);
    delete polyline;
}
