// The document's side of the curve's edits: layer entries, new region curves, and the code-teeth
// row as one undoable edit.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/document/RuviRIDoc.h"
#include "geometry/entities/Line.h"
#include "tests/app/AppTestSupport.h"

using namespace app_test;

namespace {

using Points = std::vector<std::pair<double, double>>;

class CurveDocumentLink : public ::testing::Test {
protected:
    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        curve->m_pDoc = &m_doc;
        curve->UpdateDirectionMarks();
        m_doc.m_arrCurves.Add(curve);
        return curve;
    }

    // Undo and redo the row once and check the vertex lists. Clearing the history frees the dots
    // that only it still names (the leak check of the sanitized run sees any it would not).
    void CheckUndoRedo(CCompoundCurve* curve, const Points& beforeUndo, const Points& afterUndo) {
        EXPECT_EQ(VerticesOf(curve), beforeUndo);
        m_doc.OnUndo();
        EXPECT_EQ(VerticesOf(curve), afterUndo);
        m_doc.OnRedo();
        EXPECT_EQ(VerticesOf(curve), beforeUndo);
        m_doc.OnUndo();
        EXPECT_EQ(VerticesOf(curve), afterUndo);
        m_doc.m_UndoStack.Clear();
        EXPECT_EQ(VerticesOf(curve), afterUndo);
    }

    CRuviRIDoc m_doc;
};

}  // namespace

TEST_F(CurveDocumentLink, LayerEntriesComeFromTheDocumentsList) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    curve->m_strLayer = "CUT";
    m_doc.RegisterCurveLayer(curve);
    bool visible = false;
    COLORREF colour = 0;
    ASSERT_TRUE(m_doc.GetLayerEntry(curve->m_iLayer, visible, colour));
    EXPECT_TRUE(visible);
    EXPECT_EQ(colour, m_doc.m_arrLayers[curve->m_iLayer]->m_crColor);
    m_doc.m_arrLayers[curve->m_iLayer]->m_nInUse = 0;
    ASSERT_TRUE(m_doc.GetLayerEntry(curve->m_iLayer, visible, colour));
    EXPECT_FALSE(visible);
    EXPECT_FALSE(m_doc.GetLayerEntry(-1, visible, colour));
    EXPECT_FALSE(m_doc.GetLayerEntry(static_cast<int>(m_doc.m_arrLayers.size()), visible, colour));
}

TEST_F(CurveDocumentLink, AddCompoundCurveAdoptsTheNewCurve) {
    auto* page = new CCurveGroup;
    m_doc.m_arrPages.push_back(page);
    m_doc.m_pCurPage = page;
    CCompoundCurve* region = m_doc.AddCompoundCurve(
        {new CLine(0, 0, 10, 0), new CLine(10, 0, 10, 10), new CLine(10, 10, 0, 10), new CLine(0, 10, 0, 0)},
        -1, 2.0, false, 0.0);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrCurves[0], region);
    EXPECT_EQ(region->m_pDoc, &m_doc);
    EXPECT_EQ(region->m_nLayer, -1);
    EXPECT_EQ(region->m_bClosed, 1);
    EXPECT_EQ(region->m_aSegments.GetSize(), 0);
    EXPECT_DOUBLE_EQ(region->GetLength(), 40.0);
    EXPECT_GT(region->GetOffsetOutline().GetSize(), 0);  // the offset outline
    ASSERT_EQ(page->m_curves.GetSize(), 1);
    EXPECT_EQ(page->m_curves[0], region);
    EXPECT_GE(region->m_iLayer, 0);
    // Segments that give no chain give no curve.
    EXPECT_EQ(m_doc.AddCompoundCurve({}, 2, 0.0, false, 0.0), nullptr);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
}

TEST_F(CurveDocumentLink, CodeTeethRowIsOneUndoableEdit) {
    Points line;
    for (int x = 0; x <= 100; x += 10) {
        line.emplace_back(x, 0);
    }
    CCompoundCurve* curve = Add(MakeCurve({}, false));
    for (const auto& [x, y] : line) {
        curve->m_aVertices.Add(new CDot(x, y, 0));
    }
    curve->GetBoundingRect(true);
    curve->UpdateDirectionMarks();
    curve->CodeTeeth().codeNum = 15;
    curve->CodeTeeth().half = true;
    curve->CodeTeeth().teeth_width = 4;
    curve->CodeTeeth().teeth_height = 3;
    curve->CodeTeeth().teeth_gap = 2;
    CodeTeethPick pick;
    pick.segmentIndex = 3;
    pick.point.SetXYZ(21, 0, 0);
    curve->AddCodeTeeth(pick);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    // 11 vertices, a rectangle inserted (4), a rounded tip replacing vertex 30 (12 for 1), a half
    // mark inserted (12).
    ASSERT_EQ(curve->m_aVertices.GetSize(), 11 + 4 + 11 + 12);
    EXPECT_EQ(curve->m_bReady, 1);
    const Points teeth = VerticesOf(curve);
    EXPECT_EQ(teeth[3], (std::pair<double, double>{21, 0}));
    CheckUndoRedo(curve, teeth, line);
}

TEST_F(CurveDocumentLink, ATurnedRingStartStaysAfterUndo) {
    CCompoundCurve* curve = Add(MakeCurve({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}}, true));
    curve->CodeTeeth().codeNum = 10;
    curve->CodeTeeth().teeth_width = 4;
    curve->CodeTeeth().teeth_height = 3;
    curve->CodeTeeth().teeth_gap = 4;
    curve->CodeTeeth().round = true;
    curve->CodeTeeth().rould_r = 2;
    CodeTeethPick pick;
    pick.segmentIndex = 1;
    pick.point.SetXYZ(1, 0, 0);
    // The backward search for the tooth's first kept vertex crosses the closing vertex.
    curve->AddCodeTeeth(pick);
    ASSERT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    const Points teeth = VerticesOf(curve);
    EXPECT_EQ(teeth.front(), (std::pair<double, double>{0, 50}));
    EXPECT_EQ(teeth.back(), (std::pair<double, double>{0, 50}));
    CheckUndoRedo(curve, teeth, Points{{0, 50}, {0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}});
}
