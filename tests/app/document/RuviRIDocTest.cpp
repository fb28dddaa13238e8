#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/document/BasicViewLink.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "machine/card/NewMotionCard.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

using app_test::MakeCurve;
using app_test::MakeRectangle;

namespace {

// Counts the curves that the document destroys: each must go exactly once.
class CountedCurve : public CCompoundCurve {
public:
    explicit CountedCurve(std::vector<int>& deletions, int id) : m_deletions(deletions), m_id(id) {}
    ~CountedCurve() override { ++m_deletions[m_id]; }

private:
    std::vector<int>& m_deletions;
    int m_id;
};

class CardScope {
public:
    CardScope() {
        card.m_Para.m_dTableSizeX = 2000.0;
        card.m_Para.m_dTableSizeY = 1500.0;
        card.m_Para.m_dMaterialThickness = 3.0;
        g_pMotionCard = &card;
    }
    ~CardScope() { g_pMotionCard = nullptr; }
    CNewMotionCard card;
};

class RuviRIDocTest : public ::testing::Test {
public:
    RuviRIDocTest() : m_view([] { return CSize(1000, 1000); }) {
        m_doc.SetCard(&m_card.card);
        m_doc.AddView(&m_view);
    }

    CCompoundCurve* Add(CCompoundCurve* curve) {
        curve->m_iIndex = static_cast<int>(m_doc.m_arrCurves.GetSize());
        curve->m_pDoc = &m_doc;
        m_doc.m_arrCurves.Add(curve);
        return curve;
    }

    // Squares 10 wide side by side along x, one on each layer named, in that order.
    std::vector<CCompoundCurve*> AddOnLayers(std::initializer_list<const char*> layers) {
        std::vector<CCompoundCurve*> curves;
        double x = 0.0;
        for (const char* layer : layers) {
            CCompoundCurve* curve = Add(MakeRectangle(x, 0, x + 10, 10));
            curve->m_strLayer = layer;
            curves.push_back(curve);
            x += 20.0;
        }
        return curves;
    }

    // Three pages of extents 100, 200 and 400.
    void MakePages() {
        for (double extent : {100.0, 200.0, 400.0}) {
            auto* page = new CCurveGroup;
            page->m_dExtent = extent;
            m_doc.m_arrPages.push_back(page);
        }
        m_doc.m_pCurPage = m_doc.m_arrPages[0];
        m_doc.m_nCurPage = 0;
    }

    CardScope m_card;
    CRuviRIDoc m_doc;
    CBasicViewLink m_view;
};

}  // namespace

TEST_F(RuviRIDocTest, SetCurrentPageRefusesEqualAndInvalidIndices) {
    MakePages();
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    for (const auto& [from, to] : {std::pair{1, 1}, std::pair{-1, 2}, std::pair{3, 0}, std::pair{7, 1}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        m_doc.SetCurrentPage(from, to);
        EXPECT_EQ(m_doc.m_nCurPage, 0);
        EXPECT_EQ(m_doc.m_pCurPage, m_doc.m_arrPages[0]);
        EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 0.0);
    }
}

TEST_F(RuviRIDocTest, SetCurrentPageMovesTheDrawingByThePagesBetween) {
    MakePages();
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    const struct {
        int from;
        int to;
        int feedByPageLength;
        double shift;
    } cases[] = {
        {0, 2, 0, 300.0},   // pages 0 and 1
        {0, 2, 1, 600.0},   // pages 1 and 2
        {2, 0, 0, -300.0},  // pages 0 and 1, back
        {2, 0, 1, -600.0},  // pages 1 and 2, back
        {1, -1, 0, 0.0},    // no move
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        m_card.card.m_Para.m_bFeedNestPageLen = c.feedByPageLength;
        const double before = curve->m_aVertices[0]->m_dX;
        m_doc.SetCurrentPage(c.from, c.to);
        EXPECT_EQ(m_doc.m_nCurPage, c.from);
        EXPECT_EQ(m_doc.m_pCurPage, m_doc.m_arrPages[c.from]);
        EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX - before, c.shift);
    }
}

TEST_F(RuviRIDocTest, PagesTakeLiveCurves) {
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* b = Add(MakeRectangle(20, 0, 30, 10));
    m_doc.RebuildPages();
    ASSERT_EQ(m_doc.m_arrPages.size(), 1u);
    EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 2);
    EXPECT_EQ(a->m_iAuxB, 1);
    EXPECT_EQ(b->m_iAuxB, 1);

    CCompoundCurve* deleted = Add(MakeRectangle(40, 0, 50, 10));
    deleted->m_bUsed = 1;
    m_doc.AddCurveToCurrentPage(deleted);
    m_doc.AddCurveToCurrentPage(nullptr);
    EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 2);
    EXPECT_EQ(deleted->m_iAuxB, 0);

    CCompoundCurve* live = Add(MakeRectangle(60, 0, 70, 10));
    m_doc.AddCurveToCurrentPage(live);
    EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 3);
    m_doc.AddCurveToPage(5, live);
    EXPECT_EQ(m_doc.m_pCurPage->GetCount(), 3);
}

TEST_F(RuviRIDocTest, CurvesOfOneLayerNameShareOneRecord) {
    const std::vector<CCompoundCurve*> curves = AddOnLayers({"inner", "outline", "inner"});
    CCompoundCurve* a = curves[0];
    CCompoundCurve* b = curves[1];
    CCompoundCurve* c = curves[2];
    c->m_nLayer = 0;
    c->m_dSpeed1 = 1.25;
    g_bCurveTypesChanged = 0;
    m_doc.RebuildLayers();
    ASSERT_EQ(m_doc.m_arrLayers.size(), 2u);
    EXPECT_STREQ(m_doc.m_arrLayers[0]->m_strName, "inner");
    EXPECT_STREQ(m_doc.m_arrLayers[1]->m_strName, "outline");
    EXPECT_EQ(a->m_iLayer, 0);
    EXPECT_EQ(c->m_iLayer, 0);
    EXPECT_EQ(b->m_iLayer, 1);
    // The curve with a head gave the shared record its values.
    EXPECT_DOUBLE_EQ(m_doc.m_arrLayers[0]->m_dDepth1, 1.25);
    EXPECT_EQ(m_doc.m_arrLayers[0]->m_nHead, 0);
    EXPECT_DOUBLE_EQ(m_doc.m_arrLayers[1]->m_dDepth1, 3.0);
    EXPECT_EQ(g_bCurveTypesChanged, 1);

    m_doc.SelectLayer(0);
    EXPECT_EQ(m_doc.m_arrSelIndex.GetSize(), 2);
    EXPECT_EQ(a->m_bSelected, 1);
    EXPECT_EQ(b->m_bSelected, 0);
    EXPECT_EQ(m_doc.m_arrSelKind[0], ENTITY_COMPOUND_CURVE);
}

// A deleted curve still gets a record: the live names come first in their order, then each further
// name once, in the curves' order.
TEST_F(RuviRIDocTest, DeletedCurvesOfOtherNamesShareARecordAfterTheLiveOnes) {
    const std::vector<CCompoundCurve*> curves = AddOnLayers({"b", "a", "a", "b"});
    CCompoundCurve* live = curves[0];
    CCompoundCurve* gone = curves[1];
    CCompoundCurve* goneToo = curves[2];
    CCompoundCurve* goneLive = curves[3];
    gone->m_bUsed = goneToo->m_bUsed = goneLive->m_bUsed = 1;
    m_doc.RebuildLayers();
    ASSERT_EQ(m_doc.m_arrLayers.size(), 2u);
    EXPECT_STREQ(m_doc.m_arrLayers[0]->m_strName, "b");
    EXPECT_STREQ(m_doc.m_arrLayers[1]->m_strName, "a");
    EXPECT_EQ(live->m_iLayer, 0);
    EXPECT_EQ(goneLive->m_iLayer, 0);
    EXPECT_EQ(gone->m_iLayer, 1);
    EXPECT_EQ(goneToo->m_iLayer, 1);
}

TEST_F(RuviRIDocTest, DeleteContentsFreesEveryCurveOnce) {
    std::vector<int> deletions(6, 0);
    for (int id = 0; id < 4; ++id) {
        Add(new CountedCurve(deletions, id));
    }
    // A per-cutter list naming curves of the job, and a copied curve of its own.
    m_doc.m_CutterCurveArray[0].Add(m_doc.m_arrCurves[1]);
    m_doc.m_CutterCurveArray[2].Add(new CountedCurve(deletions, 4));
    m_doc.m_arrClipboard.Add(new CountedCurve(deletions, 5));
    m_doc.m_arrLines.Add(new CLine(0, 0, 1, 1));
    m_doc.m_arrArcs.Add(new CArc(0, 0, 0, 5, 0, 90));
    m_doc.RebuildPages();
    m_doc.RebuildLayers();
    m_doc.m_arrSelKind.Add(6);
    m_doc.m_arrSelIndex.Add(0);
    m_doc.m_pEditCurve = m_doc.m_arrCurves[0];
    m_view.SetInteractionState(13);

    m_doc.DeleteContents();
    EXPECT_EQ(deletions, std::vector<int>(6, 1));
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 0);
    EXPECT_EQ(m_doc.m_arrLines.GetSize(), 0);
    EXPECT_TRUE(m_doc.m_arrPages.empty());
    EXPECT_TRUE(m_doc.m_arrLayers.empty());
    EXPECT_EQ(m_doc.m_pCurPage, nullptr);
    EXPECT_EQ(m_doc.m_pEditCurve, nullptr);
    EXPECT_EQ(m_doc.m_arrSelIndex.GetSize(), 0);
    EXPECT_EQ(m_view.GetInteractionState(), 0);
    EXPECT_DOUBLE_EQ(m_doc.m_dMaxX, 50.0);
    EXPECT_DOUBLE_EQ(m_doc.m_dMinZ, -50.0);
}

// A closed job's memory goes back to the system: the pages its curves took, and the room of what
// the emptying itself kept while it freed them, are no longer resident once the job is empty.
TEST_F(RuviRIDocTest, DeleteContentsGivesTheJobsPagesBack) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the allocator gives no pages back in this build";
#endif
    constexpr int kCurves = 200000;
    const double before = ruviri::test::ResidentMiB();
    for (int i = 0; i < kCurves; ++i) {
        const double x = 20.0 * (i % 100);
        const double y = 20.0 * (i / 100);
        Add(MakeRectangle(x, y, x + 10, y + 10));
    }
    const double made = ruviri::test::ResidentMiB();
    ASSERT_GT(made - before, 40.0) << "the job took too little to tell";

    m_doc.DeleteContents();
    const double after = ruviri::test::ResidentMiB();
    // A few pages of the allocator's own may stay; the curves' bookkeeping (the freed set's nodes
    // sit in the curves' pages) alone kept about 5 % of what the job took.
    EXPECT_LT(after - before, 0.02 * (made - before))
        << "resident " << before << " MiB before the job, " << made << " with it, " << after << " after";
}

// The history names curves that a new job frees: it must be gone before they are.
TEST_F(RuviRIDocTest, UndoAfterOpeningAnotherFileDoesNothing) {
    const std::string other = (ruviri::test::ProgramFolder() / "other.job").string();
    {
        CRuviRIDoc saved;
        auto* page = new CCurveGroup;
        auto* curve = MakeRectangle(5, 5, 6, 6);
        saved.m_arrCurves.Add(curve);
        page->m_curves.Add(curve);
        saved.m_arrPages.push_back(page);
        ASSERT_TRUE(saved.OnSaveDocument(other.c_str()));
    }
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    for (int edit = 0; edit < 3; ++edit) {
        EntityInfo info;
        info.offset = CVector2D(1, 1);
        m_doc.m_UndoStack.ExecuteCommand(new CMyObjCommand(&m_doc, OBJ_MOVE, {curve}, {info}));
    }
    ASSERT_EQ(m_doc.m_UndoStack.GetUndoCount(), 3);
    ASSERT_TRUE(m_doc.OnOpenDocument(other.c_str()));
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 0);
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
    m_doc.OnUndo();
    m_doc.OnRedo();
    EXPECT_EQ(m_doc.m_UndoStack.GetRedoCount(), 0);
}

TEST_F(RuviRIDocTest, AStoredJobWritesOnlyLiveCurvesOnce) {
    const std::string path = (ruviri::test::ProgramFolder() / "live.krv").string();
    CCompoundCurve* a = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* b = Add(MakeRectangle(0, 0, 10, 10));
    m_doc.RebuildPages();
    a->m_bUsed = 1;
    b->m_bUsed = 1;
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    const std::string bytes = ruviri::test::ReadFileBytes(path);
    EXPECT_EQ(bytes.find("COMPOUNDCURVE_START"), std::string::npos);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "End\n");

    // Two pages naming one curve store it once.
    b->m_bUsed = 0;
    auto* second = new CCurveGroup;
    second->m_curves.Add(b);
    m_doc.m_arrPages.push_back(second);
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    CRuviRIDoc reader;
    ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
    EXPECT_EQ(reader.m_arrCurves.GetSize(), 1);
}

TEST_F(RuviRIDocTest, OpeningAMissingFileChangesNothing) {
    Add(MakeRectangle(0, 0, 10, 10));
    EXPECT_FALSE(m_doc.OnOpenDocument((ruviri::test::ProgramFolder() / "missing.job").string().c_str()));
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);
}

// A job archive whose second curve is a back-reference to the first (tag 2: class 1, first
// curve 2) would hand the document one curve twice, to be freed twice. The open reads the
// cutting-curve file, so it refuses the archive outright and keeps the job; the archive step
// itself refuses the back-reference.
TEST_F(RuviRIDocTest, AJobThatNamesOneCurveTwiceIsRefused) {
    std::string bytes("\x02\x00\x00\x00\xFF\xFF\x01\x00\x0E\x00", 10);
    bytes += "CCompoundCurve";
    bytes += std::string("\x02\x00", 2);
    ASSERT_EQ(bytes.size(), 26u);
    const std::string path = (ruviri::test::ProgramFolder() / "twice.job").string();
    ruviri::test::WriteFileBytes(path, bytes);
    Add(MakeRectangle(0, 0, 10, 10));
    EXPECT_FALSE(m_doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 1);

    auto load = [&](CRuviRIDoc& doc) {
        CFile file;
        EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead));
        CArchive ar(&file, CArchive::load);
        doc.Serialize(ar);
    };
    CRuviRIDoc twice;
    EXPECT_ANY_THROW(load(twice));

    // The same file with a second curve of its own (tag 0x8001: the class again) loads both.
    bytes.replace(bytes.size() - 2, 2, std::string("\x01\x80", 2));
    ruviri::test::WriteFileBytes(path, bytes);
    CRuviRIDoc both;
    load(both);
    ASSERT_EQ(both.m_arrCurves.GetSize(), 2);
    EXPECT_NE(both.m_arrCurves[0], both.m_arrCurves[1]);
}

TEST_F(RuviRIDocTest, ZoomToDrawing) {
    const struct {
        const char* name;
        std::function<void(RuviRIDocTest&)> fill;
        double zoom;
        double panX;
    } cases[] = {
        {"1000 x 500 mm", [](RuviRIDocTest& t) { t.Add(MakeRectangle(0, 0, 1000, 500)); }, 0.9,
         1000 / 1.8 - 500},
        // The table of 2000 x 1500 mm instead: r = 0.9 x min(1000 / 2000, 1000 / 1500) = 0.45.
        {"empty drawing", [](RuviRIDocTest&) {}, 0.45, 1000 / 0.9 - 1000},
        {"a vertical line",
         [](RuviRIDocTest& t) {
             t.Add(MakeCurve({{5, 0}, {5, 300}}));
         },
         0.45, 1000 / 0.9 - 1000},
        {"a deleted curve does not count",
         [](RuviRIDocTest& t) { t.Add(MakeRectangle(0, 0, 1000, 500))->m_bUsed = 1; }, 0.45,
         1000 / 0.9 - 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        c.fill(*this);
        m_doc.ZoomToDrawing();
        EXPECT_DOUBLE_EQ(m_view.GetZoom(), c.zoom);
        EXPECT_DOUBLE_EQ(m_view.GetPanX(), c.panX);
    }
    // The extents of an empty drawing are stored as they came out.
    m_doc.DeleteContents();
    m_doc.ZoomToDrawing();
    EXPECT_DOUBLE_EQ(m_doc.m_dMinX, 9999999.0);
    EXPECT_DOUBLE_EQ(m_doc.m_dMaxY, -9999999.0);
}

TEST_F(RuviRIDocTest, ZoomWithoutAViewSaysSoAndStoresTheExtents) {
    m_doc.RemoveView(&m_view);
    Add(MakeRectangle(1, 2, 3, 4));
    app_test::MessageBoxRecorder boxes;
    m_doc.ZoomToDrawing();
    m_doc.ZoomToTable();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Can not Locate the View.", "Can not Locate the View."}));
    EXPECT_DOUBLE_EQ(m_doc.m_dMinX, 1.0);
    EXPECT_DOUBLE_EQ(m_doc.m_dMaxY, 4.0);
    m_doc.AddView(&m_view);
}

TEST_F(RuviRIDocTest, MoveDrawingToPutsTheLowestCornerThere) {
    CCompoundCurve* live = Add(MakeRectangle(12, -3, 20, 5));
    CCompoundCurve* deleted = Add(MakeRectangle(30, 40, 35, 45));
    deleted->m_bUsed = 1;
    auto* line = new CLine(15, 0, 25, 10);
    line->BuildPointArray();
    m_doc.m_arrLines.Add(line);
    m_doc.MoveDrawingTo(0, 0);
    EXPECT_DOUBLE_EQ(live->m_aVertices[0]->m_dX, 0.0);
    EXPECT_DOUBLE_EQ(live->m_aVertices[0]->m_dY, 0.0);
    // Everything moves by (-12, 3), deleted curves included.
    EXPECT_DOUBLE_EQ(deleted->m_aVertices[0]->m_dX, 18.0);
    EXPECT_DOUBLE_EQ(deleted->m_aVertices[0]->m_dY, 43.0);
    EXPECT_DOUBLE_EQ(line->GetStartDot()->m_dX, 3.0);
    EXPECT_DOUBLE_EQ(line->GetStartDot()->m_dY, 3.0);
    // The stored minima are those before the move.
    EXPECT_DOUBLE_EQ(m_doc.m_dMinX, 12.0);
    EXPECT_DOUBLE_EQ(m_doc.m_dMinY, -3.0);

    // A move by an offset leaves deleted curves where they are.
    m_doc.MoveDrawingBy(1, 1);
    EXPECT_DOUBLE_EQ(live->m_aVertices[0]->m_dX, 1.0);
    EXPECT_DOUBLE_EQ(deleted->m_aVertices[0]->m_dX, 18.0);
    EXPECT_DOUBLE_EQ(line->GetStartDot()->m_dX, 4.0);
}

TEST_F(RuviRIDocTest, UndoAndRedoRecomputeTheSelectionBox) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    curve->m_bSelected = 1;
    EntityInfo info;
    info.offset = CVector2D(5, 0);
    m_doc.m_UndoStack.ExecuteCommand(new CMyObjCommand(&m_doc, OBJ_MOVE, {curve}, {info}));
    m_doc.OnCmdMsg(33109);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelection.m_dMaxX, 10.0);
    m_doc.OnCmdMsg(33110);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelection.m_dMaxX, 15.0);
    curve->m_bSelected = 0;
    m_doc.OnUndo();  // also with nothing selected, and later with nothing to undo
    m_doc.OnUndo();
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelection.m_dMaxX, 0.0);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelection.m_dMinX, 0.0);
}

TEST_F(RuviRIDocTest, DragMoveIsOneUndoableMoveKeptOnTheTable) {
    m_card.card.m_Para.m_bCollisionCheck = 1;
    CCompoundCurve* curve = Add(MakeRectangle(1900, 100, 1990, 200));
    m_doc.m_DragMove.m_vecDragged = {curve};
    m_doc.m_DragMove.SetOffset(40, 20);
    m_doc.m_DragMove.LimitToTable();
    // Only 10 mm of room to the right: the move keeps its direction.
    EXPECT_DOUBLE_EQ(m_doc.m_DragMove.m_dOffsetX, 10.0);
    EXPECT_DOUBLE_EQ(m_doc.m_DragMove.m_dOffsetY, 5.0);
    m_doc.m_DragMove.Apply(0);
    EXPECT_EQ(m_doc.m_DragMove.GetCount(), 0);
    EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 1910.0);
    EXPECT_DOUBLE_EQ(m_doc.m_rcSelection.m_dMinX, 10.0);
    ASSERT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    m_doc.OnUndo();
    EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dX, 1900.0);
}

TEST_F(RuviRIDocTest, CurveEditsRecordTheirCommands) {
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    CCurveDocument* link = curve->m_pDoc;
    ASSERT_EQ(link, &m_doc);
    link->RecordMoveVertex(curve, 4, 0, 2);
    EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dY, 2.0);
    EXPECT_DOUBLE_EQ(curve->m_aVertices[4]->m_dY, 2.0);
    CDot* inserted[] = {new CDot(10, -1, 0), new CDot(11, 5, 0)};
    link->RecordReplaceRuns(curve, {1}, {2}, {{inserted[0], inserted[1]}});
    EXPECT_EQ(curve->m_aVertices.GetSize(), 6);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 2);
    m_doc.OnUndo();
    m_doc.OnUndo();
    EXPECT_EQ(curve->m_aVertices.GetSize(), 5);
    EXPECT_DOUBLE_EQ(curve->m_aVertices[0]->m_dY, 0.0);
    // The two dots of the undone run are only in the redo record now, which frees them when it
    // goes (the leak check of the sanitized run would see them otherwise).
    m_doc.m_UndoStack.Clear();
    EXPECT_EQ(curve->m_aVertices.GetSize(), 5);
}

TEST_F(RuviRIDocTest, SmallMembers) {
    EXPECT_EQ(m_doc.GetLastCurve(), nullptr);
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 1, 1));
    EXPECT_EQ(m_doc.GetLastCurve(), curve);
    EXPECT_EQ(m_doc.GetEntityByKind(ENTITY_COMPOUND_CURVE, 0), curve);
    EXPECT_EQ(m_doc.GetEntityByKind(ENTITY_COMPOUND_CURVE, 1), nullptr);
    EXPECT_EQ(m_doc.GetEntityByKind(ENTITY_LINE, 0), nullptr);
    EXPECT_EQ(m_doc.GetEntityByKind(7, 0), nullptr);
    m_card.card.m_Para.m_iCurrentTool[2] = 6;
    EXPECT_EQ(m_doc.FindHeadOfTool(6), 2);
    EXPECT_EQ(m_doc.FindHeadOfTool(17), -1);
    m_view.SetZoomAndPan(2.0, 1.0, 1.0);
    m_doc.PanView(3, -1);
    EXPECT_DOUBLE_EQ(m_view.GetPanX(), 4.0);
    EXPECT_DOUBLE_EQ(m_view.GetPanY(), 0.0);

    CDotArray dots;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {5.0, 0.0}, {5.0, 0.0}, {9.0, 9.0}}) {
        dots.Add(new CDot(x, y, 0));
    }
    EXPECT_EQ(CRuviRIDoc::GetPartnerDot(dots, {false, false, false, false}, 0), 1);
    EXPECT_EQ(CRuviRIDoc::GetPartnerDot(dots, {false, false, false, false}, 3), 2);
    // Dot 1's partner 0 is taken: the free dot at its place.
    EXPECT_EQ(CRuviRIDoc::GetPartnerDot(dots, {true, true, false, false}, 1), 2);
    EXPECT_EQ(CRuviRIDoc::GetPartnerDot(dots, {false, false, true, true}, 3), -1);
    DeleteDots(dots);
}

namespace {

class RecordingFrame : public IMainWindowLink {
public:
    void RefreshLayerPanel() override {}
    void RefreshFileTree() override {}
    void RefreshGCodePanel() override {}
    void PostText(const CString&) override {}
    void LayoutPanesForNewJob() override { ++layouts; }
    int layouts = 0;
};

}  // namespace

TEST_F(RuviRIDocTest, ANewJobStartsEmptyOnTheTable) {
    RecordingFrame frame;
    SetMainWindowLink(&frame);
    CCompoundCurve* curve = Add(MakeRectangle(0, 0, 10, 10));
    EntityInfo info;
    info.offset = CVector2D(1, 1);
    m_doc.m_UndoStack.ExecuteCommand(new CMyObjCommand(&m_doc, OBJ_MOVE, {curve}, {info}));
    m_card.card.m_bManualOrder[2] = 1;
    g_dPickTolerance = 0.5;
    m_view.SetRotation(0.0f);

    // A conversion still running on a worker thread is asked to stop and waited for.
    g_bDocOpIdle = 0;
    g_bCancelOperation = false;
    std::thread worker([] {
        while (!g_bCancelOperation) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_bDocOpIdle = 1;
    });
    EXPECT_TRUE(m_doc.OnNewDocument());
    worker.join();
    g_bCancelOperation = false;

    EXPECT_EQ(m_doc.m_arrCurves.GetSize(), 0);
    EXPECT_FALSE(m_doc.m_UndoStack.CanUndo());
    EXPECT_EQ(m_card.card.m_bManualOrder[2], 0);
    EXPECT_DOUBLE_EQ(g_dPickTolerance, 6.0);
    EXPECT_EQ(frame.layouts, 1);
    EXPECT_EQ(m_view.GetEditModes()[3], 6);
    // The table of 2000 x 1500 mm in the 1000 x 1000 client: r = 0.45.
    EXPECT_DOUBLE_EQ(m_view.GetZoom(), 0.45);
    EXPECT_DOUBLE_EQ(m_view.GetPanY(), (1000 / 0.9 - 750) * 3);
    SetMainWindowLink(nullptr);
}

// A new job clears the manual cutting order of the card the document was handed, whichever card the
// program holds; a document without a card changes no card. Going, the document leaves its card
// without a document.
TEST_F(RuviRIDocTest, ANewJobAndTheEndWorkOnTheDocumentsOwnCard) {
    CNewMotionCard mine;
    struct Case {
        const char* name;
        CNewMotionCard* handed;
        unsigned char mineAfter;
    };
    const Case cases[] = {{"its own card", &mine, 0}, {"no card", nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mine.m_bManualOrder[1] = 1;
        m_card.card.m_bManualOrder[1] = 1;
        m_doc.SetCard(c.handed);
        EXPECT_TRUE(m_doc.OnNewDocument());
        EXPECT_EQ(mine.m_bManualOrder[1], c.mineAfter);
        EXPECT_EQ(m_card.card.m_bManualOrder[1], 1) << "the program's card is not the document's";
    }
    m_doc.SetCard(&m_card.card);
    {
        CRuviRIDoc going;
        going.SetCard(&mine);
        mine.m_pDoc = &going;
        m_card.card.m_pDoc = &m_doc;
    }
    EXPECT_EQ(mine.m_pDoc, nullptr);
    EXPECT_EQ(m_card.card.m_pDoc, &m_doc);
    m_card.card.m_pDoc = nullptr;
}

TEST_F(RuviRIDocTest, CreatedByNameAndItsCurveOutlines) {
    std::unique_ptr<CObject> created(CRuntimeClass::CreateObject("CRuviRIDoc"));
    EXPECT_NE(dynamic_cast<CRuviRIDoc*>(created.get()), nullptr);
    EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(CDocument)));

    CCompoundCurve* counterClockwise = Add(MakeRectangle(0, 0, 10, 10));
    CCompoundCurve* clockwise = Add(MakeCurve({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true));
    CCompoundCurve* open = Add(MakeCurve({{0, 0}, {0, 10}, {10, 10}}));
    EXPECT_EQ(m_doc.IsCurveOrientationPositive(counterClockwise), 1);
    EXPECT_EQ(m_doc.IsCurveOrientationPositive(clockwise), 0);
    EXPECT_EQ(m_doc.IsCurveOrientationPositive(open), 0);
    EXPECT_EQ(m_doc.IsCurveOrientationPositive(nullptr), 0);

    EXPECT_EQ(m_doc.OffsetCurve(counterClockwise, 1.0), 1);
    const CBox3D grown = counterClockwise->GetBoundingRect(true);
    EXPECT_NEAR(std::fabs(grown.GetWidth() - 10.0), 2.0, 1e-6);
    EXPECT_EQ(counterClockwise->m_bClosed, 1);
}
