// Drawings into the job: the conversion of kernel items into compound curves, the DXF and DWG
// import with its turns and placement, open and import by file kind, the save by extension and
// the job file's round trip, and the folder import.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <thread>

#include "app/document/DocDisplayState.h"
#include "app/document/ImportState.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/FileChooser.h"
#include "app/operator/FileCommands.h"
#include "base/HeapPages.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "base/Log.h"
#include "geometry/entities/Arc.h"
#include "geometry/settings/CurveSettings.h"
#include "io/import/DrawingImport.h"
#include "io/import/DxfDwgImport.h"
#include "machine/GeometrySettingsLink.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/pdfconv/PdfConverter.h"
#include "tests/app/AppTestSupport.h"
#include "tests/io/BadInputHarness.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"
#include "tests/platform/pdfconv/PdfTestFiles.h"
#include "tests/support/CraftedLangText.h"
#include "tests/support/ProgramCardScope.h"

using namespace ZavaDivedevuz;
using app_test::MessageBoxRecorder;

namespace {

namespace fs = std::filesystem;
constexpr double kPi = std::numbers::pi;
// The factor as the converted curves carry it. It differs from 25.4 in the tenth decimal, enough
// to fail the comparisons that allow only a few units in the last place.
constexpr double kInch = 25.400000000102;

// Takes over the raw item, which belongs to the returned object from then on. Code -1 stands for a
// line without a cutter, the usual case in these tests.
ImpLineArcItemPtr LooseItem(GeomItem* geom, int code = -1, const std::string& layer = "0",
                            unsigned long colour = 0) {
    ImpLineArcItemPtr item(new ImpLineArcItem(GeomItemPtr(geom)));
    item->SetCutCode(code);
    item->SetLayerName(layer);
    item->SetColor(colour);
    return item;
}

// Returns a raw pointer that has to go straight into LooseItem or a GeomItemPtr, which then owns
// it.
LineItem* Line(double x1, double y1, double x2, double y2) {
    return new LineItem(Point2D(x1, y1), Point2D(x2, y2));
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Points the temporary folder (TMPDIR) at a folder while it lives.
class ScopedTemporaryFolder {
public:
    explicit ScopedTemporaryFolder(const fs::path& folder) {
        fs::create_directories(folder);
        // The old value is copied before setenv runs, because the pointer from getenv need not
        // stay valid once the variable changes.
        if (const char* old = std::getenv("TMPDIR"))
            m_old = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    // A variable that was not set is removed again and not set to an empty text, which programs
    // could read as a folder name. The optional keeps the two cases apart.
    ~ScopedTemporaryFolder() {
        if (m_old)
            setenv("TMPDIR", m_old->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // A copy would restore the variable a second time, perhaps after another scope had set it.
    ScopedTemporaryFolder(const ScopedTemporaryFolder&) = delete;
    ScopedTemporaryFolder& operator=(const ScopedTemporaryFolder&) = delete;

private:
    std::optional<std::string> m_old;
};

class DrawingImport : public ::testing::Test {
protected:
    DrawingImport() {
        g_pMotionCard = &m_card;
        m_doc.SetCard(&m_card);
        m_card.m_Para.m_dTableSizeX = 2000.0;
        m_card.m_Para.m_dTableSizeY = 2000.0;
        m_card.m_Para.m_dTableOriginX = 0.0;
        m_card.m_Para.m_dTableOriginY = 0.0;
        m_card.m_Para.m_dMaterialThickness = 3.0;
        // No head carries a tool to begin with, so a curve gets a special head only where a test
        // asks for one.
        for (int& tool : m_card.m_Para.m_iCurrentTool) {
            tool = -1;
        }
        // These globals outlive the fixture, so they are put into a known state here and not
        // trusted to be as the last test left them.
        g_bDwgExtracting = 0;
        g_iDisplayUnit = 0;
        ruviri::LoadLanguageTexts(1);
        // The folder bears the test's name, so files of the same name in two tests do not meet.
        m_folder = fs::path(ruviri::test::ProgramFolder()) /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(m_folder);
    }
    ~DrawingImport() override {
        // The worker comes first: it may still use the document, the choosers and the card that
        // the following lines take away. The choosers set by the tests hold references to locals
        // of a test body that has already returned, so they must not be left in place.
        m_doc.WaitForImportWorker();
        SetImportFilterChooser({});
        SetFileChooser({});
        SetGCodePanelLoader({});
        g_pMotionCard = nullptr;
        g_LangTable.Clear();
    }

    // Converts the drawing as the worker does, on this thread.
    int Convert(const ImpDataPtr& data, int unit = 0, const char* name = "", int nameAll = 0) {
        // The caller's pointer stays alive beside the one in the job, so the drawing outlasts the
        // conversion. A test that needs it destroyed inside the conversion has to fill
        // m_arrImportData itself.
        m_doc.m_arrImportData->clear();
        m_doc.m_arrImportData->push_back(data);
        return m_doc.ConvertKernelDrawing(unit, name, nameAll);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_folder / name;
        ruviri::test::WriteFileBytes(path, bytes);
        return path.string();
    }

    // m_bUsed is 0 for a curve that is part of the job. The order is that of the document, so an
    // index into the result follows the order in which the curves entered.
    std::vector<CCompoundCurve*> Live() const {
        std::vector<CCompoundCurve*> curves;
        for (INT_PTR i = 0; i < m_doc.m_arrCurves.GetSize(); ++i) {
            if (m_doc.m_arrCurves[i]->m_bUsed == 0) {
                curves.push_back(m_doc.m_arrCurves[i]);
            }
        }
        return curves;
    }

    // A job of one known curve far away.
    CCompoundCurve* Seed() {
        // At 1500 the curve lies far from the drawings of these tests, so nothing joins it or
        // repeats it, and its position alone tells it from imported curves. Pages are rebuilt
        // because appending it is followed by checks on the pages too.
        CCompoundCurve* curve = app_test::MakeRectangle(1500, 1500, 1510, 1510);
        m_doc.AppendCurve(curve);
        m_doc.RebuildPages();
        return curve;
    }

    // Compares the pointer, so a job emptied and refilled with an equal curve does not pass.
    // Curves marked as used count here too, unlike in Live().
    bool HoldsOnly(const CCompoundCurve* curve) const {
        return m_doc.m_arrCurves.GetSize() == 1 && m_doc.m_arrCurves[0] == curve;
    }

    // The document is declared after the card and is therefore destroyed before it, while its card
    // pointer is still valid.
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
    fs::path m_folder;
};

// ---- conversion ---------------------------------------------------------------------------------

TEST_F(DrawingImport, CutterCodesAndTheRouter) {
    for (bool routerHead : {true, false}) {
        SCOPED_TRACE(routerHead ? "head 1 carries tool type 8" : "no head carries tool type 8");
        // The document serves both passes, so the curves of the first have to go before the four
        // of the second are counted.
        m_doc.DeleteContents();
        m_card.m_Para.m_iCurrentTool[1] = routerHead ? 8 : 0;
        ImpDataPtr data(new ImpData);
        // Code 3 stays as it is, 7 gives no cutter and 150 stays. Code 99 sets m_iPathParam1 and
        // goes to the head with tool type 8, here head 1; without such a head the layer keeps the
        // value 99.
        const int codes[] = {3, 7, 99, 150};
        for (int k = 0; k < 4; ++k) {
            // Ten millimetres lie between the lines, so none of them join and each code ends in a
            // curve of its own.
            data->GetImpLineArcItemList()->push_back(LooseItem(Line(0, k * 10.0, 5, k * 10.0), codes[k]));
        }
        EXPECT_EQ(Convert(data), 1);
        const auto curves = Live();
        ASSERT_EQ(curves.size(), 4u);
        EXPECT_EQ(curves[0]->m_nLayer, 3);
        EXPECT_EQ(curves[1]->m_nLayer, -1);
        EXPECT_EQ(curves[2]->m_nLayer, routerHead ? 1 : 99);
        EXPECT_EQ(curves[2]->m_iPathParam1, 1);
        EXPECT_EQ(curves[0]->m_iPathParam1, 0);
        EXPECT_EQ(curves[3]->m_nLayer, 150);
    }
}

TEST_F(DrawingImport, LinesJoinAcrossLayersAndSplitByDepth) {
    ImpDataPtr data(new ImpData);
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(0, 0, 10, 0), 1500001, "A", 0xFF));
    // The gap of 0.0005 is small enough to join, and a different layer does not keep the lines
    // apart. The joined curve carries the name and colour of the last line, as the checks on "B"
    // and 0xFF00 show.
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(10.0005, 0, 10, 10), 1500001, "B", 0xFF00));
    Convert(data);
    auto curves = Live();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->m_strLayer, "B");
    EXPECT_EQ(curves[0]->m_DxfAttributes.getColor(), 0xFF00);

    m_doc.DeleteContents();
    // These values differ from each other and from the two depths of the drawing. The conversion
    // changes the card's depth while it builds the curves, and only distinct values can show that
    // each setting was put back into its own field.
    m_card.m_Para.m_dTotalDepth_general = 7.0;
    m_card.m_Para.m_bAllThickness_general = 1;
    m_card.m_Para.m_dStepDepth_general = 6.0;
    m_card.m_Para.m_bEnableLastDepth_general = 1;
    m_card.m_Para.m_dLastDepth_general = 5.0;
    m_card.m_Para.m_bCustomizedPathParas = 1;
    m_card.m_Para.m_dMaterialThickness = 10.0;
    data.reset(new ImpData);
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(0, 0, 10, 0), 1500001));
    // This line starts exactly where the first one ends, so the different depth is the one reason
    // for two curves. The codes 1500001 and 2000001 come out as 1.5 and 2.0.
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(10, 0, 10, 10), 2000001));
    Convert(data);
    curves = Live();
    ASSERT_EQ(curves.size(), 2u);
    // Each made while the card's main depth held its line's depth.
    EXPECT_DOUBLE_EQ(curves[0]->m_dSpeed2, 1.5);
    EXPECT_DOUBLE_EQ(curves[1]->m_dSpeed2, 2.0);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dTotalDepth_general, 7.0);
    EXPECT_EQ(m_card.m_Para.m_bAllThickness_general, 1);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dStepDepth_general, 6.0);
    EXPECT_EQ(m_card.m_Para.m_bEnableLastDepth_general, 1);
    EXPECT_DOUBLE_EQ(m_card.m_Para.m_dLastDepth_general, 5.0);
}

TEST_F(DrawingImport, InchDrawingsAndLoops) {
    ImpDataPtr data(new ImpData);
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(1, 0, 2, 0)));
    data->GetImpLineArcItemList()->push_back(LooseItem(new ArcItem(Point2D(10, 10), 1.0, 0.0, 2.0 * kPi)));
    ImpPolyDataPtr loop(new ImpPolyData);
    // The lines run from 20 to 21, 23 to 24, 26 to 27 and 29 to 30. Items handed over as a loop
    // still become one curve, where loose lines with such gaps would give four.
    for (int k = 0; k < 4; ++k) {
        // Four lines that do not touch.
        loop->push_back(GeomItemPtr(Line(20 + k * 3.0, 0, 21 + k * 3.0, 0)));
    }
    data->GetImpPolyDataList()->push_back(loop);
    // Unit 1 marks an inch drawing, so coordinates and radii are multiplied: the line from 1 to 2
    // becomes 25.4 to 50.8, and the circle of radius 1 has a radius of one inch in millimetres.
    Convert(data, 1);
    const auto curves = Live();
    ASSERT_EQ(curves.size(), 3u);
    const auto line = app_test::VerticesOf(curves[0]);
    EXPECT_DOUBLE_EQ(line.front().first, 25.400000000102);
    EXPECT_DOUBLE_EQ(line.back().first, 50.800000000204);
    EXPECT_EQ(curves[1]->m_bCircle, 1);
    EXPECT_DOUBLE_EQ(curves[1]->m_dRadius, kInch);
    EXPECT_NEAR(curves[2]->GetBoundingRect(false).m_dMinX, 20 * kInch, 1e-6);
}

TEST_F(DrawingImport, LocationMarks) {
    // With the reference radius 2.0, a circle of 2.015 is taken for a mark and one of 2.025 is
    // not, so the limit lies between 0.015 and 0.025 above it. The second pass shows that the
    // switch, and not the radius alone, decides.
    m_card.m_Para.m_dLocationPtRadius = 2.0;
    for (bool recognise : {true, false}) {
        m_card.m_Para.m_bAutoRecognizeMARK = recognise ? 1 : 0;
        m_doc.DeleteContents();
        ImpDataPtr data(new ImpData);
        data->GetImpLineArcItemList()->push_back(
            LooseItem(new ArcItem(Point2D(0, 0), 2.015, 0.0, 2.0 * kPi)));
        data->GetImpLineArcItemList()->push_back(
            LooseItem(new ArcItem(Point2D(50, 0), 2.025, 0.0, 2.0 * kPi)));
        Convert(data);
        const auto curves = Live();
        ASSERT_EQ(curves.size(), 2u);
        EXPECT_EQ(curves[0]->m_nLayer, recognise ? 3 : -1);
        EXPECT_EQ(curves[1]->m_nLayer, -1);
        // A recognised location mark is one of the marks the top camera looks for.
        EXPECT_EQ(curves[0]->m_bMark, recognise ? 1 : 0);
        EXPECT_EQ(curves[1]->m_bMark, 0);
    }
}

// A line item that asks for the cancel when its start is read the first time.
class CancellingLine : public LineItem {
public:
    using LineItem::LineItem;
    // The cancel comes from inside the conversion, at the moment it reads this item, so the test
    // needs neither a second thread nor any timing.
    Point2D GetStartPoint() const override {
        g_bCancelOperation = 1;
        return LineItem::GetStartPoint();
    }
};

// The cancel leaves the job as it was: the curves of the job before stay, none of the drawing's
// enters it.
TEST_F(DrawingImport, CancelLeavesTheJobAsItWas) {
    const CCompoundCurve* before = Seed();
    ImpDataPtr data(new ImpData);
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(0, 0, 10, 0)));
    data->GetImpLineArcItemList()->push_back(LooseItem(new CancellingLine(Point2D(10, 0), Point2D(10, 10))));
    // More lines follow the one that cancels, so there is still work left when the request is
    // noticed.
    for (int k = 0; k < 5; ++k) {
        data->GetImpLineArcItemList()->push_back(LooseItem(Line(100 + k, 0, 100 + k, 10)));
    }
    // A cancelled conversion returns 1 as a finished one does; the state of the job is what tells
    // them apart. The request is also cleared and the document idle again, otherwise the next
    // operation would start cancelled or be held as busy.
    EXPECT_EQ(Convert(data), 1);
    EXPECT_TRUE(HoldsOnly(before));
    EXPECT_EQ(g_bCancelOperation, 0);
    EXPECT_EQ(g_bDocOpIdle, 1);
}

// A drawing that asks for the cancel as it goes, which is as the curves made from it enter the
// job: the cancel the operator gives in the middle of that step.
class CancelledAsItGoes : public ImpData {
public:
    // Runs when the last reference to the drawing goes. The test therefore has to give up its own
    // pointer first, or the request would come after the conversion.
    ~CancelledAsItGoes() { g_bCancelOperation = 1; }
};

// An undo step that changes nothing, to fill the history.
class NoChange : public CCommand {
public:
    bool Execute() override { return true; }
    bool Undo() override { return true; }
};

// The job's undo history outlasts a drawing imported beside it, and so does its room for steps;
// the rebuild from segments empties the history (its steps may name curves the rebuild freed) but
// leaves the room.
TEST_F(DrawingImport, TheUndoHistoryAndItsRoomOutlastTheImport) {
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "rebuilt from segments" : "as drawn");
        m_doc.DeleteContents();
        // With segment processing on, the job is rebuilt, which is the branch that empties the
        // history. With it off the one step made before the import has to survive.
        m_card.m_Para.m_bProcessSegments = rebuild ? 1 : 0;
        Seed();
        m_doc.m_UndoStack.ExecuteCommand(new NoChange);
        ImpDataPtr data(new ImpData);
        data->GetImpLineArcItemList()->push_back(LooseItem(Line(0, 0, 10, 0)));
        data->GetImpLineArcItemList()->push_back(LooseItem(Line(10, 0, 10, 10)));
        EXPECT_EQ(Convert(data), 1);
        // The seed and the one curve made of the two touching lines.
        EXPECT_EQ(Live().size(), 2u);
        const int kept = rebuild ? 0 : 1;
        EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), kept);
        for (int k = 0; k < 5; ++k) {
            m_doc.m_UndoStack.ExecuteCommand(new NoChange);
        }
        // Five further steps on top of the kept ones must all be counted. A history whose room had
        // shrunk during the import would drop the oldest and stay below this number.
        EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), kept + 5);
    }
}

// A cancel while the curves enter the job gives the job back as it stood: its curves in their
// order (one the drawing repeats too), their selection, pages, layers, undo history and modified
// flag; none of the drawing's curves stays.
TEST_F(DrawingImport, CancelWhileTheCurvesEnterTheJobGivesItBack) {
    CCompoundCurve* first = app_test::MakeRectangle(0, 0, 10, 10);
    CCompoundCurve* second = Seed();
    // The curve is put in front of the seed, so both indices are set by hand to agree with the new
    // order. The rollback is checked against exactly this order.
    m_doc.m_arrCurves.InsertAt(0, first);
    first->m_iIndex = 0;
    second->m_iIndex = 1;
    first->m_strLayer = "kept";
    m_doc.RebuildPages();
    m_doc.RebuildLayers();
    // A selection is held in three places, the flag on the curve and the two parallel arrays of
    // kind and index, and they have to agree before the import for the comparison afterwards to
    // mean something.
    second->m_bSelected = 1;
    m_doc.m_arrSelKind.Add(ENTITY_COMPOUND_CURVE);
    m_doc.m_arrSelIndex.Add(1);
    m_doc.m_UndoStack.ExecuteCommand(new NoChange);
    // Comes after the setup, so the flag is down when the import starts whatever the steps above
    // did to it.
    m_doc.SetModifiedFlag(FALSE);
    // A copy of the points: the curve is expected to be the same object afterwards, so comparing
    // the pointer would not notice a changed shape.
    const auto firstVertices = app_test::VerticesOf(first);
    std::vector<std::string> layers;
    for (const LayerRecord* record : m_doc.m_arrLayers) {
        layers.push_back(record->m_strName.GetString());
    }
    // Holds the curve pointers page by page, so the later comparison covers the number of pages,
    // their members and the order within them.
    std::vector<std::vector<const CCompoundCurve*>> pages;
    for (const CCurveGroup* page : m_doc.m_arrPages) {
        pages.emplace_back();
        for (int i = 0; i < page->GetCount(); ++i) {
            pages.back().push_back(page->GetAt(i));
        }
    }
    ASSERT_FALSE(pages.empty());

    ImpDataPtr data(new CancelledAsItGoes);
    // The first curve of the job again, on a layer of its own, and two lines that join.
    ImpPolyDataPtr square(new ImpPolyData);
    // The same four sides as the curve "first". An import that treats a repeated curve as one to
    // replace or mark as used would touch the old curve, and the rollback has to undo that.
    square->push_back(GeomItemPtr(Line(0, 0, 10, 0)));
    square->push_back(GeomItemPtr(Line(10, 0, 10, 10)));
    square->push_back(GeomItemPtr(Line(10, 10, 0, 10)));
    square->push_back(GeomItemPtr(Line(0, 10, 0, 0)));
    data->GetImpPolyDataList()->push_back(square);
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(100, 0, 110, 0), -1, "new"));
    data->GetImpLineArcItemList()->push_back(LooseItem(Line(110, 0, 110, 10), -1, "new"));
    // The job holds the only reference, so the items go inside the conversion.
    m_doc.m_arrImportData->clear();
    // The move leaves the local pointer empty, so the conversion drops the last reference and the
    // drawing's destructor raises the cancel in the middle of it.
    m_doc.m_arrImportData->push_back(std::move(data));
    const char* name = "cancelled-midway.dxf";
    const std::string told = ruviri::FormatLangText(3060, name).GetString();
    // An empty search text would be found at every position of the log and make the count
    // meaningless.
    ASSERT_FALSE(told.empty());
    const auto toldTimes = [&told] {
        // The log is read anew on each call, because the conversion adds to it between the two
        // counts.
        const std::string log = ruviri::test::ReadFileBytes(ruviri::LogFilePath());
        size_t count = 0;
        for (size_t at = log.find(told); at != std::string::npos; at = log.find(told, at + 1)) {
            ++count;
        }
        return count;
    };
    // The log may already hold the same line, so the difference is checked and not the total.
    const size_t toldBefore = toldTimes();
    EXPECT_EQ(m_doc.ConvertKernelDrawing(0, name, 0), 1);
    // The curves had entered the job, and the log says it went back.
    EXPECT_EQ(toldTimes(), toldBefore + 1);

    // The assertion guards the two index accesses below, which would otherwise read past the end
    // if the rollback lost a curve.
    ASSERT_EQ(m_doc.m_arrCurves.GetSize(), 2);
    EXPECT_EQ(m_doc.m_arrCurves[0], first);
    EXPECT_EQ(m_doc.m_arrCurves[1], second);
    EXPECT_EQ(app_test::VerticesOf(first), firstVertices);
    EXPECT_EQ(first->m_bUsed, 0);
    EXPECT_EQ(first->m_iIndex, 0);
    EXPECT_EQ(second->m_iIndex, 1);
    EXPECT_EQ(first->m_bSelected, 0);
    EXPECT_EQ(second->m_bSelected, 1);
    ASSERT_EQ(m_doc.m_arrSelIndex.GetSize(), 1);
    EXPECT_EQ(m_doc.m_arrSelIndex[0], 1);
    std::vector<std::string> layersAfter;
    for (const LayerRecord* record : m_doc.m_arrLayers) {
        layersAfter.push_back(record->m_strName.GetString());
    }
    EXPECT_EQ(layersAfter, layers);
    std::vector<std::vector<const CCompoundCurve*>> pagesAfter;
    for (const CCurveGroup* page : m_doc.m_arrPages) {
        pagesAfter.emplace_back();
        for (int i = 0; i < page->GetCount(); ++i) {
            pagesAfter.back().push_back(page->GetAt(i));
        }
    }
    // The pages hold the same curve objects in the same order, so nothing of the drawing is left
    // behind in them either.
    EXPECT_EQ(pagesAfter, pages);
    EXPECT_EQ(m_doc.m_UndoStack.GetUndoCount(), 1);
    // A job given back unchanged must not look edited, or the operator would be asked to save
    // something that did not happen.
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(g_bCancelOperation, 0);
    EXPECT_EQ(g_bDocOpIdle, 1);
}

TEST_F(DrawingImport, ClockwiseArcKeepsTheDrawingsSide) {
    ImpDataPtr data(new ImpData);
    // From (10, 0) a quarter turn clockwise about the origin to (0, -10).
    data->GetImpLineArcItemList()->push_back(LooseItem(new ArcItem(Point2D(0, 0), 10.0, 0.0, -kPi / 2.0)));
    Convert(data);
    const auto curves = Live();
    ASSERT_EQ(curves.size(), 1u);
    const CBox3D box = curves[0]->GetBoundingRect(false);
    // Only the quarter in x >= 0, y <= 0: the complementary arc would reach x = -10.
    EXPECT_NEAR(box.m_dMinX, 0.0, 1e-6);
    EXPECT_NEAR(box.m_dMaxY, 0.0, 1e-6);
    // A quarter of a circle of radius 10 is 5 * pi, about 15.71; the complementary arc would be
    // three times as long. The tolerance leaves room for the arc being held as straight pieces.
    EXPECT_NEAR(curves[0]->GetLength(), 5.0 * kPi, 0.05);
    const auto points = app_test::VerticesOf(curves[0]);
    // The middle vertex should lie half way round, at -45 degrees, near (7.07, -7.07). This tells
    // the right side from the wrong one even where the end points agree.
    const auto middle = points[points.size() / 2];
    EXPECT_NEAR(middle.first, 10.0 * std::cos(kPi / 4.0), 0.1);
    EXPECT_NEAR(middle.second, -10.0 * std::sin(kPi / 4.0), 0.1);
}

// ---- import -------------------------------------------------------------------------------------

// An L of 20 x 10 mm: its long leg along x at the bottom.
const std::string kLShape = dxftest::File(dxftest::LwPolyline(
    {{{0, 0, 0}}, {{20, 0, 0}}, {{20, 5, 0}}, {{5, 5, 0}}, {{5, 10, 0}}, {{0, 10, 0}}}, true));

// The L's vertices after a turn by quarters (counter-clockwise), with the lower-left corner at (x, y).
std::set<std::pair<long, long>> TurnedL(int quarters, double x, double y) {
    // Calculates the expected corners without the import's own code. With one quarter, (20, 0)
    // turns to (0, 20); the smallest x after the turn is -10, so the point moves to (10, 20) for a
    // corner at the origin.
    const std::vector<std::pair<double, double>> points = {{0, 0}, {20, 0}, {20, 5},
                                                           {5, 5}, {5, 10}, {0, 10}};
    std::vector<std::pair<double, double>> turned;
    const double a = quarters * kPi / 2.0;
    double minX = 1e9, minY = 1e9;
    for (const auto& [px, py] : points) {
        const double tx = std::cos(a) * px - std::sin(a) * py;
        const double ty = std::sin(a) * px + std::cos(a) * py;
        turned.emplace_back(tx, ty);
        minX = std::min(minX, tx);
        minY = std::min(minY, ty);
    }
    std::set<std::pair<long, long>> result;
    for (const auto& [tx, ty] : turned) {
        // Rounding to thousandths gives whole numbers, so the noise of sine and cosine does not
        // disturb the comparison of the sets. A set also makes the start point and the direction
        // of the outline irrelevant.
        result.insert({std::lround((tx - minX + x) * 1000), std::lround((ty - minY + y) * 1000)});
    }
    return result;
}

// Start points are enough, since in a closed outline every corner is the start of one side. The
// shift by the bounding box leaves the shape and its turn but takes out the position, which the
// dialog's drawing need not share with the job.
std::set<std::pair<long, long>> CornersOf(const GeomItemList& items, double x, double y) {
    const Rect2D box = items.GetRectBox();
    std::set<std::pair<long, long>> result;
    for (const auto& item : items) {
        const Point2D p = item->GetStartPoint();
        result.insert({std::lround((p.X() - box.GetXMin() + x) * 1000),
                       std::lround((p.Y() - box.GetYMin() + y) * 1000)});
    }
    return result;
}

std::set<std::pair<long, long>> CornersOf(const CCompoundCurve* curve) {
    std::set<std::pair<long, long>> result;
    for (const auto& [x, y] : app_test::VerticesOf(curve)) {
        result.insert({std::lround(x * 1000), std::lround(y * 1000)});
    }
    return result;
}

TEST_F(DrawingImport, OriginCornersTurnTheDialogAndTheJobAlike) {
    const std::string path = Write("l.dxf", kLShape);
    // Corner: quarters the dialog and the job see.
    const std::vector<std::pair<int, int>> corners = {{0, 0}, {1, 3}, {2, 2}, {3, 1}};
    for (const auto& [corner, quarters] : corners) {
        SCOPED_TRACE(corner);
        m_doc.DeleteContents();
        m_card.m_Para.m_bOriginPosition = corner;
        // The program-wide card is another one with the same parameters: the chooser must be
        // handed the document's own.
        ruviri::test::OtherProgramCard programCard;
        // With equal parameters the two cards behave alike, so only the address passed to the
        // chooser can show which one was used.
        programCard.Card().m_Para = m_card.m_Para;
        std::set<std::pair<long, long>> seen;
        // The corners are recorded inside the chooser because that is when the operator would see
        // the drawing: it has to be turned by then. The title is the file's name without its
        // extension.
        SetImportFilterChooser([&](ImpData& drawing, const CString& title, bool showDialog,
                                   ImportFilterChoice& choice, MachineParameters* para) {
            EXPECT_EQ(title, "l");
            EXPECT_TRUE(showDialog);
            EXPECT_EQ(para, &m_card.m_Para) << "the document's own card";
            seen = CornersOf(*drawing.GetAllGeomItems(), 0, 0);
            choice.fileName = title;
            return true;
        });
        ASSERT_TRUE(m_doc.ImportDxfDwg(path.c_str(), 100, 200));
        m_doc.WaitForImportWorker();
        EXPECT_EQ(seen, TurnedL(quarters, 0, 0));
        const auto curves = Live();
        ASSERT_EQ(curves.size(), 1u);
        // The job has the same turn as the dialog, which shows that the turn is applied once and
        // not again after the choice. The lower-left corner of the turned shape, not its original
        // one, goes to (100, 200).
        EXPECT_EQ(CornersOf(curves[0]), TurnedL(quarters, 100, 200));
    }
}

TEST_F(DrawingImport, RotationSettingWithACorner) {
    const std::string path = Write("l.dxf", kLShape);
    m_card.m_Para.m_bOriginPosition = 1;
    // Corner 1 alone gives three quarters, as in the test above. Rotation switched on with angle 0
    // changes the sum to two, so the two settings act together and neither replaces the other.
    m_card.m_Para.m_bEnableRotate = 1;
    m_card.m_Para.m_iRotateAngle = 0;
    ASSERT_TRUE(m_doc.ImportDxfDwg(path.c_str(), 0, 0));
    m_doc.WaitForImportWorker();
    const auto curves = Live();
    ASSERT_EQ(curves.size(), 1u);
    // k = 1, g = -3, n = 2: half a turn.
    EXPECT_EQ(CornersOf(curves[0]), TurnedL(2, 0, 0));
}

TEST_F(DrawingImport, PlacementAndOwnPosition) {
    const std::string path =
        Write("square.dxf",
              dxftest::File(dxftest::LwPolyline({{{300, 400, 0}}, {{310, 400, 0}}, {{310, 410, 0}}}, true)));
    // With this switch on the drawing keeps its own coordinates, so it stays at 300 although the
    // job already holds a curve.
    m_card.m_Para.m_bDonotChangeOriginalPos = 1;
    Seed();
    ASSERT_TRUE(m_doc.ImportDrawingFile(path.c_str(), "square.dxf"));
    m_doc.WaitForImportWorker();
    auto curves = Live();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_NEAR(curves[1]->GetBoundingRect(false).m_dMinX, 300.0, 1e-9);

    m_card.m_Para.m_bDonotChangeOriginalPos = 0;
    m_card.m_Para.m_dTableOriginX = 7.0;
    m_card.m_Para.m_dTableOriginY = 9.0;
    m_doc.DeleteContents();
    ASSERT_TRUE(m_doc.ImportDrawingFile(path.c_str(), "square.dxf"));
    m_doc.WaitForImportWorker();
    curves = Live();
    ASSERT_EQ(curves.size(), 1u);
    // With the switch off the drawing's own 300 and 400 no longer count. In an empty job its left
    // edge goes to the table origin plus 50, here 7 + 50, and its lower edge to the origin itself,
    // 9.
    EXPECT_NEAR(curves[0]->GetBoundingRect(false).m_dMinX, 57.0, 1e-9);
    EXPECT_NEAR(curves[0]->GetBoundingRect(false).m_dMinY, 9.0, 1e-9);
    EXPECT_FALSE(m_doc.m_bBatchLoad);
}

TEST_F(DrawingImport, BusyDwgAndBracket) {
    MessageBoxRecorder boxes;
    const std::string bracket = Write("Bracket.DXF", dxftest::File(dxftest::Line(0, 0, 10, 0)));
    // Stands in for an extraction that is still running. The import is refused even for a DXF
    // file, and it has to take down the batch flag on that way out as well.
    g_bDwgExtracting = 1;
    m_doc.m_bBatchLoad = true;
    EXPECT_FALSE(m_doc.ImportDxfDwg(bracket.c_str(), 0, 0));
    EXPECT_FALSE(m_doc.m_bBatchLoad);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], GetLangText(986).GetString());
    g_bDwgExtracting = 0;

    // The same file goes in once the flag is down, so the refusal came from the flag and not from
    // the file or its capital extension.
    EXPECT_TRUE(m_doc.ImportDxfDwg(bracket.c_str(), 0, 0));
    m_doc.WaitForImportWorker();
    EXPECT_EQ(Live().size(), 1u);

    // The text starts like a DWG file of a known version but has no valid contents, so it gets
    // past the look at the name and fails in the reader. The curve imported before has to stay.
    const std::string dwg = Write("part.dwg", "AC1018 not really");
    EXPECT_FALSE(m_doc.ImportDxfDwg(dwg.c_str(), 0, 0));
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_TRUE(Contains(boxes.Texts()[1], NestFacade::kDwgMessage)) << boxes.Texts()[1];
    EXPECT_EQ(Live().size(), 1u);
}

TEST_F(DrawingImport, FilterRulesReachTheCurves) {
    const std::string path = Write(
        "layers.dxf", dxftest::File(dxftest::Line(0, 0, 10, 0, "CUT") + dxftest::Line(0, 20, 10, 20, "SKIP") +
                                    dxftest::Line(0, 40, 10, 40, "MARK")));
    SetImportFilterChooser(
        [](ImpData&, const CString&, bool, ImportFilterChoice& choice, MachineParameters*) {
            choice.applyFileName = true;
            choice.fileName = "job name";
            // The vectors are parallel, one entry per layer: CUT gets cutter 0 and depth 2.5, SKIP
            // gets cutter 0 but is disabled, and MARK gets no cutter and depth 5. They have to
            // keep the same length and order.
            choice.rule.filterType = 1;
            choice.rule.layers = {"CUT", "SKIP", "MARK"};
            choice.rule.layerCutters = {0, 0, -1};
            choice.rule.depths = {2.5, 0.0, 5.0};
            choice.rule.layersDisabled = {"SKIP"};
            return true;
        });
    ASSERT_TRUE(m_doc.ImportDxfDwg(path.c_str(), 0, 0));
    m_doc.WaitForImportWorker();
    const auto curves = Live();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0]->m_nLayer, 0);
    // The "N/A" row with a depth gives no cutter, not cutter 999.
    EXPECT_EQ(curves[1]->m_nLayer, -1);
    // With applyFileName set, the chosen name replaces the drawing's layer name on the curve.
    EXPECT_EQ(curves[0]->m_strLayer, "job name");
    EXPECT_EQ(m_doc.m_nImportGroupCount, 3);
}

// ---- open ---------------------------------------------------------------------------------------

TEST_F(DrawingImport, GCodeNamesGoToThePanel) {
    std::vector<std::string> loaded;
    SetGCodePanelLoader([&](const CString& path) {
        loaded.push_back(path.GetString());
        // True tells the document that the panel took the file.
        return true;
    });
    for (const char* name : {"cut.gcode", "cut.txt", "cut.NC"}) {
        const std::string path = Write(name, "G0 X0 Y0\n");
        EXPECT_TRUE(m_doc.OpenDrawingFile(path.c_str(), name)) << name;
    }
    EXPECT_EQ(loaded.size(), 3u);
}

// Each name reaches the reader its whole extension calls for, whatever its case; any other
// extension is refused with a message that names it and the kinds that open.
TEST_F(DrawingImport, ExtensionsChooseTheReader) {
    MessageBoxRecorder boxes;
    std::vector<std::string> toPanel;
    SetGCodePanelLoader([&](const CString& path) {
        toPanel.push_back(fs::path(path.GetString()).filename().string());
        return true;
    });
    // Four sides of 400 plotter units, so 10 mm each, and back to the start: one curve when read
    // as a plotter file.
    const std::string square = "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;";
    const std::string dxf = dxftest::File(dxftest::Line(0, 0, 10, 0));
    enum class Reader { kPlotter, kGCodePanel, kDrawing, kRefused };
    struct Case {
        const char* name;
        const std::string* bytes;
        Reader reader;
        const char* named;  // what the refusal names
    };
    // The rows below keep pointers to these texts, so the texts have to outlive the table. The
    // refused rows carry contents that could be read, which shows that the extension decides and
    // not the bytes.
    const std::string gcode = "G0 X0 Y0\n";
    const std::vector<Case> cases = {
        {"part.hpgl", &square, Reader::kPlotter, ""},
        {"PART.HPGL", &square, Reader::kPlotter, ""},
        {"part.hgl", &square, Reader::kPlotter, ""},
        {"part.Hpg", &square, Reader::kPlotter, ""},
        {"part.plt", &square, Reader::kPlotter, ""},
        {"cut.ngc", &gcode, Reader::kGCodePanel, ""},
        {"cut.tap", &gcode, Reader::kGCodePanel, ""},
        {"cut.CNC", &gcode, Reader::kGCodePanel, ""},
        {"cut.nc", &gcode, Reader::kGCodePanel, ""},
        {"cut.GCode", &gcode, Reader::kGCodePanel, ""},
        {"drawing.DXF", &dxf, Reader::kDrawing, ""},
        {"drawing.step", &dxf, Reader::kRefused, ".step"},
        // Ends in the letters of a plotter name, but its extension is another.
        {"drawing.xplt", &square, Reader::kRefused, ".xplt"},
        {"drawing", &square, Reader::kRefused, "drawing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        m_doc.SetModifiedFlag(FALSE);
        toPanel.clear();
        // The recorder keeps the messages of all rows, so each row looks only at those that came
        // after this point.
        const size_t before = boxes.Texts().size();
        const std::string path = Write(c.name, *c.bytes);
        const bool read = m_doc.OpenDrawingFile(path.c_str(), c.name);
        // Opening returns while the curves may still be made on the worker, so the job is counted
        // after the wait. A program sent to the panel adds no curve, and the job was emptied
        // above, hence 0 for that reader.
        m_doc.WaitForImportWorker();
        EXPECT_EQ(read, c.reader != Reader::kRefused);
        EXPECT_EQ(toPanel.size(), c.reader == Reader::kGCodePanel ? 1u : 0u);
        EXPECT_EQ(Live().size(), c.reader == Reader::kPlotter || c.reader == Reader::kDrawing ? 1u : 0u);
        // Without a view in the test, opening a job also tells that the view was not found.
        std::vector<std::string> told;
        for (size_t i = before; i < boxes.Texts().size(); ++i) {
            if (boxes.Texts()[i] != "Can not Locate the View.") {
                told.push_back(boxes.Texts()[i]);
            }
        }
        if (c.reader == Reader::kRefused) {
            ASSERT_EQ(told.size(), 1u);
            const std::string& text = told[0];
            EXPECT_TRUE(Contains(text, c.named)) << text;
            // The refusal has to list the kinds that can be opened, so the operator learns what to
            // do with the file.
            for (const char* kind : {"DXF", "HPGL", "PDF", "NGC", "KRV", "TSK"}) {
                EXPECT_TRUE(Contains(text, kind)) << kind << " in " << text;
            }
        } else {
            EXPECT_TRUE(told.empty()) << told[0];
        }
    }
    // Imported into the job, an unknown kind is refused the same way.
    const size_t before = boxes.Texts().size();
    EXPECT_FALSE(m_doc.ImportDrawingFile(Write("part.iges", dxf).c_str(), "part.iges"));
    ASSERT_EQ(boxes.Texts().size(), before + 1);
    EXPECT_TRUE(Contains(boxes.Texts().back(), ".iges")) << boxes.Texts().back();
}

// A program the G-code reader refuses is shown with the reader's reason and leaves the job; one
// that is read but cuts nothing at height 0 says so in one line.
// A window without a G-code panel converts the program into curves instead of emptying the job
// and loading it nowhere.
TEST_F(DrawingImport, GCodeWithoutPanelBecomesCurves) {
    // The setting asks for the panel and not for curves, but no panel is registered. The
    // conversion is then the only way left for the program to arrive.
    m_card.m_Para.m_bGcodeTransfer2Curve = 0;
    SetGCodePanelLoader({});
    m_doc.DeleteContents();
    const std::string path =
        Write("square.nc", "G0 Z5\nG0 X0 Y0\nG1 Z0\nG1 X10\nG1 Y10\nG1 X0\nG1 Y0\nG0 Z5\n");
    EXPECT_TRUE(m_doc.OpenDrawingFile(path.c_str(), "square.nc"));
    m_doc.WaitForImportWorker();
    // The moves at height 5 cut nothing. The four cuts at height 0 meet end to end and give one
    // curve.
    EXPECT_EQ(Live().size(), 1u);
}

// A plotter file, a G-code program and a DXF drawing opened in place of the job are made into
// curves as imported curves, so the small-segment filter takes out a line's many tiny zigzags; the
// import's flag is down again once the curves are made. Emptying the job before them took the flag down
// before.
TEST_F(DrawingImport, OpenedFilesAreMadeUnderTheSmallSegmentFilter) {
    m_card.m_Para.m_bGcodeTransfer2Curve = 1;
    m_card.m_Para.m_bDonotChangeOriginalPos = 1;
    m_card.m_Para.m_dSmallDis = 1.0;
    LinkGeometrySettings(&m_card);
    // Taken back in a destructor, so the link to this test's card ends even when an ASSERT leaves
    // the loop early.
    struct Unlink {
        ~Unlink() { LinkGeometrySettings(nullptr); }
    } unlink;
    std::string plotter = "IN;SP1;PU0,0;PD";
    std::string gcode = "G0 Z5\nG0 X0 Y0\nG1 Z0\n";
    std::string lines;
    for (int k = 1; k <= 400; ++k) {
        // A line along x that steps up and down by a fiftieth of a millimetre.
        plotter += std::to_string(k) + "," + std::to_string(k % 2) + (k < 400 ? "," : ";PU;\n");
        gcode += "G1 X" + std::to_string(k * 0.025) + " Y" + std::to_string((k % 2) * 0.025) + "\n";
        lines += dxftest::Line((k - 1) * 0.025, ((k - 1) % 2) * 0.025, k * 0.025, (k % 2) * 0.025);
    }
    gcode += "G0 Z5\n";
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {{"steps.plt", plotter}, {"steps.nc", gcode}, {"steps.dxf", dxftest::File(lines)}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = Write(file.name, file.bytes);
        std::map<int, INT_PTR> vertices;
        // The same file is opened without and with the filter, and only the difference between the
        // two vertex counts proves that the filter acted on it.
        for (const int filter : {0, 1}) {
            m_card.m_Para.m_bFilterSmall = filter;
            m_doc.SetModifiedFlag(FALSE);
            ASSERT_TRUE(m_doc.OpenDrawingFile(path.c_str(), file.name));
            m_doc.WaitForImportWorker();
            ASSERT_EQ(Live().size(), 1u);
            vertices[filter] = Live().front()->m_aVertices.GetSize();
            // A flag left up would make curves that are drawn later pass through the import's
            // filter as well.
            EXPECT_EQ(g_bImporting.load(), 0);
        }
        // Unfiltered, most of the 400 steps survive; filtered, the line is reduced to a few
        // points. The wide bounds keep the test free of the filter's exact choice of points.
        EXPECT_GT(vertices[0], 300);
        EXPECT_LT(vertices[1], 10);
    }
}

TEST_F(DrawingImport, GCodeRefusedOrWithoutCurve) {
    class Frame : public IMainWindowLink {
    public:
        void RefreshLayerPanel() override {}
        void RefreshFileTree() override {}
        void RefreshGCodePanel() override {}
        void PostText(const CString& text) override {
            // Texts may be posted from the import worker while the test thread owns the list, so
            // both sides take the lock.
            std::lock_guard<std::mutex> guard(lock);
            texts.push_back(text.GetString());
        }
        void LayoutPanesForNewJob() override {}
        std::mutex lock;
        std::vector<std::string> texts;
    } frame;
    // Registers the frame for the length of the test and clears the link on the way out, also
    // after a failed ASSERT, because the frame is a local object.
    struct Registered {
        explicit Registered(IMainWindowLink* link) { SetMainWindowLink(link); }
        ~Registered() { SetMainWindowLink(nullptr); }
    } registered(&frame);
    MessageBoxRecorder boxes;
    m_card.m_Para.m_bGcodeTransfer2Curve = 1;
    struct Case {
        const char* name;
        std::string program;
        bool read;
        const char* box;   // a part of the refusal shown, empty for none
        size_t curves;     // after the conversion
        bool noCurveLine;  // the one line that nothing was cut
    };
    // The first three programs use something the reader does not take, a subprogram, a parameter
    // and a spline, and the message has to give the line where it stands. "raised.nc" is valid but
    // stays at height 5, so it is read and leaves no curve.
    const std::vector<Case> cases = {
        {"subprogram.nc", "G0 X0\no100 sub\nG1 X10 Y0 Z0\no100 endsub\n", false, "line 2", 0, false},
        {"parameters.ngc", "#1=5\nG1 X#1 Y0 Z0\n", false, "line 1", 0, false},
        {"nurbs.tap", "G0 Z0\nG1 X1 Y0\nG5.2 X2 Y2 P1\nX3 Y1\nG5.3\n", false, "line 3", 0, false},
        {"raised.nc", "G0 Z5\nG1 X10 Y0\nG1 X10 Y10\n", true, "", 0, true},
        {"square.nc", "G0 Z5\nG0 X0 Y0\nG1 Z0\nG1 X10\nG1 Y10\nG1 X0\nG1 Y0\nG0 Z5\n", true, "", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.DeleteContents();
        CCompoundCurve* seed = Seed();
        frame.texts.clear();
        const size_t before = boxes.Texts().size();
        const std::string path = Write(c.name, c.program);
        EXPECT_EQ(m_doc.OpenDrawingFile(path.c_str(), c.name), c.read);
        m_doc.WaitForImportWorker();
        // A refused program must be found out before the job is emptied: the seed is still there,
        // one box names the file and the line, and nothing is posted to the frame.
        if (!c.read) {
            EXPECT_TRUE(HoldsOnly(seed));
            ASSERT_EQ(boxes.Texts().size(), before + 1);
            const std::string& text = boxes.Texts().back();
            EXPECT_TRUE(Contains(text, c.name)) << text;
            EXPECT_TRUE(Contains(text, c.box)) << text;
            EXPECT_TRUE(frame.texts.empty());
            continue;
        }
        EXPECT_EQ(Live().size(), c.curves);
        std::lock_guard<std::mutex> guard(frame.lock);
        ASSERT_EQ(frame.texts.size(), c.noCurveLine ? 1u : 0u);
        if (c.noCurveLine) {
            EXPECT_TRUE(Contains(frame.texts[0], c.name)) << frame.texts[0];
            // The notice is a single line of text, so it must not contain a line break.
            EXPECT_EQ(frame.texts[0].find('\n'), std::string::npos);
        }
    }
}

TEST_F(DrawingImport, OpenedSquareIsOneClosedCurveAndTheBarEndsFull) {
    // Four loose lines, as a drawing program writes a square.
    const std::string path =
        Write("square.dxf", dxftest::File(dxftest::Line(0, 0, 100, 0) + dxftest::Line(100, 0, 100, 100) +
                                          dxftest::Line(100, 100, 0, 100) + dxftest::Line(0, 100, 0, 0)));
    ASSERT_TRUE(m_doc.OpenDrawingFile(path.c_str(), "square.dxf"));
    m_doc.WaitForImportWorker();
    const auto curves = Live();
    ASSERT_EQ(curves.size(), 1u);
    // The sides meet end to end and the last returns to the first point, so the join has to mark
    // the curve as closed and not just put the points in a row.
    EXPECT_EQ(curves[0]->m_bClosed, 1);
    const CBox3D box = curves[0]->GetBoundingRect(false);
    EXPECT_NEAR(box.m_dMaxX - box.m_dMinX, 100.0, 1e-9);
    EXPECT_NEAR(box.m_dMaxY - box.m_dMinY, 100.0, 1e-9);
    // Unfiltered, the drawing's lines carry no cutter until the operator gives them one.
    EXPECT_EQ(curves[0]->m_nLayer, -1);
    EXPECT_EQ(g_bDocReady, 1);
    // The progress has to finish at exactly 1, or the bar would stay on screen as if work were
    // left.
    EXPECT_DOUBLE_EQ(g_dProgress[0].m_dValue, 1.0);
}

// The windows learn of a conversion's end from one notice, on the user-interface thread, once the
// flags they read are set: after the drawing is in the job, after a cancel gave the job back, and
// (without the load-finished flag) when there was no drawing to convert.
TEST_F(DrawingImport, EachConversionEndsWithOneNoticeAfterItsFlags) {
    // A copy of the flags as they stood when the notice arrived. Reading them after the run would
    // show their final values and hide a notice sent too early.
    struct Heard {
        bool loaded = false;
        int docReady = 0;
        int docIdle = 0;
        int loadFinished = 0;
        int importing = 0;
        bool onThisThread = false;
    };
    std::vector<Heard> heard;
    // The notices of the conversions before this test are told first.
    QCoreApplication::processEvents();
    const std::thread::id uiThread = std::this_thread::get_id();
    // The subscription lives to the end of the test and writes into the local list, which is
    // declared before it and so is destroyed after it.
    const ImportEndSubscription subscription([&](const ImportEnd& end) {
        heard.push_back({end.loaded, g_bDocReady.load(), g_bDocOpIdle.load(), g_bLoadFinished.load(),
                         g_bImporting.load(), std::this_thread::get_id() == uiThread});
    });
    const std::string square =
        Write("square.dxf", dxftest::File(dxftest::Line(0, 0, 100, 0) + dxftest::Line(100, 0, 100, 100) +
                                          dxftest::Line(100, 100, 0, 100) + dxftest::Line(0, 100, 0, 0)));
    const struct {
        const char* name;
        std::function<void()> run;
        bool loaded;
    } cases[] = {
        {"opened on the worker",
         [&] {
             // An ASSERT in here leaves only the lambda, so the checks after the run still take
             // place and report the missing notice.
             ASSERT_TRUE(m_doc.OpenDrawingFile(square.c_str(), "square.dxf"));
             m_doc.WaitForImportWorker();
         },
         true},
        {"cancelled",
         [&] {
             ImpDataPtr data(new ImpData);
             data->GetImpLineArcItemList()->push_back(LooseItem(Line(0, 0, 10, 0)));
             data->GetImpLineArcItemList()->push_back(
                 LooseItem(new CancellingLine(Point2D(10, 0), Point2D(10, 10))));
             EXPECT_EQ(Convert(data), 1);
         },
         true},
        {"no drawing",
         [&] {
             m_doc.m_arrImportData->clear();
             // Without a drawing the result is 0, and yet the end is announced, so that a window
             // waiting for it is released.
             EXPECT_EQ(m_doc.ConvertKernelDrawing(0, "", 0), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // Taken down before each run, so a raised flag can come from this run only.
        ClearLoadFinished();
        m_doc.SetModifiedFlag(FALSE);
        c.run();
        QCoreApplication::processEvents();
        // The notice is delivered through the event loop. The second round gives a further notice,
        // queued during the first, the chance to arrive and break the count of one.
        QCoreApplication::processEvents();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].loaded, c.loaded);
        EXPECT_TRUE(heard[0].onThisThread);
        EXPECT_EQ(heard[0].docReady, 1);
        EXPECT_EQ(heard[0].docIdle, 1);
        // The cancelled run counts as loaded too; the flag stays down only in the run without a
        // drawing.
        EXPECT_EQ(heard[0].loadFinished, c.loaded ? 1 : 0);
        EXPECT_EQ(heard[0].importing, 0);
    }
    // A listener that is gone hears nothing of the next end.
    int late = 0;
    const int id = AddImportEndListener([&](const ImportEnd&) { ++late; });
    // Removed before the conversion, so the counter has to stay at 0 although an end is announced.
    RemoveImportEndListener(id);
    m_doc.m_arrImportData->clear();
    m_doc.ConvertKernelDrawing(0, "", 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(late, 0);
}

TEST_F(DrawingImport, KrvWithoutHeaderOpensAsDxfAndImportsAsCuttingCurves) {
    MessageBoxRecorder boxes;
    const std::string path = Write("drawing.krv", dxftest::File(dxftest::Line(0, 0, 10, 0)));
    // The extension is that of the program's own job file, but the contents lack its header.
    // Opening then falls back to reading the file as a drawing.
    ASSERT_TRUE(m_doc.OpenDrawingFile(path.c_str(), "drawing.krv"));
    m_doc.WaitForImportWorker();
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_EQ(m_doc.m_strFileName, "drawing.krv");
    // Importing has no such fallback: the same file is taken for a job file, refused with a
    // message, and the curve opened before stays.
    EXPECT_FALSE(m_doc.ImportDrawingFile(path.c_str(), "drawing.krv"));
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_FALSE(boxes.Texts().empty());
}

TEST_F(DrawingImport, FailedOpensLeaveTheJob) {
    MessageBoxRecorder boxes;
    CCompoundCurve* seed = Seed();
    const std::string empty =
        Write("empty.dxf", dxftest::File(dxftest::Text({{0, "POINT"}, {10, "1"}, {20, "1"}})));
    const std::string good = Write("good.dxf", dxftest::File(dxftest::Line(0, 0, 10, 0)));
    struct Case {
        const char* name;
        std::string path;
        // Marks the row in which the operator leaves the filter dialog. That is a choice and not a
        // failure, so no message is expected and the text number is 0.
        bool cancel;
        int text;
    };
    const std::vector<Case> cases = {
        {"missing file", (m_folder / "missing.dxf").string(), false, 702},
        {"empty drawing", empty, false, 2291},
        {"cancelled filter", good, true, 0},
        {"a folder", m_folder.string() + "/", false, 702},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = boxes.Texts().size();
        SetImportFilterChooser([&](ImpData&, const CString&, bool, ImportFilterChoice&, MachineParameters*) {
            return !c.cancel;
        });
        // Set on purpose before each attempt: a failed open has to take it down itself, because
        // the import that would normally do so does not happen.
        m_doc.m_bBatchLoad = true;
        EXPECT_FALSE(m_doc.OpenDrawingFile(c.path.c_str(), "x"));
        m_doc.WaitForImportWorker();
        EXPECT_TRUE(HoldsOnly(seed));
        EXPECT_FALSE(m_doc.m_bBatchLoad);
        if (c.text != 0) {
            ASSERT_GT(boxes.Texts().size(), before);
            const std::string expected = GetLangText(c.text).GetString();
            // Only the first four characters are compared, since the rest of the message depends
            // on the path. For the empty drawing the message has to begin with "empt", the start
            // of the file's name.
            EXPECT_EQ(boxes.Texts().back().substr(0, 4), c.text == 702 ? expected.substr(0, 4) : "empt");
        } else {
            EXPECT_EQ(boxes.Texts().size(), before);
        }
    }
    // The same good file confirmed replaces the job.
    SetImportFilterChooser({});
    ASSERT_TRUE(m_doc.OpenDrawingFile(good.c_str(), "good.dxf"));
    m_doc.WaitForImportWorker();
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_NE(Live()[0], seed);
}

TEST_F(DrawingImport, ReadOnlySourceGivesAWritableStampedCopy) {
    const std::string path = Write("locked.dxf", dxftest::File(dxftest::Line(0, 0, 1, 0)));
    // A plain copy would carry over the missing write permission, and the next copy over it would
    // fail. The checks below ask for a copy its owner can write.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(48));
    // The source is made two days old, so a copied time stamp would be clearly too early. The two
    // seconds allow for file systems that store times coarsely.
    const auto before = fs::file_time_type::clock::now() - std::chrono::seconds(2);
    m_doc.CopyToMachinedFiles("locked.dxf", path.c_str());
    const fs::path copy =
        fs::path(CRuviRIDoc::GetProgramFolder().GetString()) / "Machined Files" / "locked.dxf";
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_NE(fs::status(copy).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_GE(fs::last_write_time(copy), before);
    EXPECT_EQ(ruviri::test::ReadFileBytes(copy), ruviri::test::ReadFileBytes(path));
}

TEST_F(DrawingImport, PdfBesideTheOperatorsDxfLeavesIt) {
    MessageBoxRecorder boxes;
    CCompoundCurve* seed = Seed();
    // This drawing has the name that a conversion beside the PDF would use for its result. Its
    // bytes are kept to prove that it was not overwritten.
    const std::string dxf = Write("part.dxf", dxftest::File(dxftest::Line(0, 0, 1, 0)));
    const std::string original = ruviri::test::ReadFileBytes(dxf);
    const std::string pdf = (m_folder / "part.pdf").string();
    ASSERT_TRUE(pdftest::WritePdf(pdf.c_str(), "", 1, pdftest::DrawF));
    // A temporary folder of this test's own: test programs running beside it convert PDF files
    // too, and their temporaries must not count here.
    const ScopedTemporaryFolder temporary(m_folder / "tmp");
    const auto temporaries = [] {
        std::set<std::string> names;
        // The folder is asked for on each call and follows TMPDIR, so this looks into the folder
        // set above. Names that start with the prefix are the converter's own.
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
            if (entry.path().filename().string().rfind("ruviri-pdf-", 0) == 0) {
                names.insert(entry.path().string());
            }
        }
        return names;
    };
    const std::set<std::string> before = temporaries();
    EXPECT_TRUE(m_doc.OpenDrawingFile(pdf.c_str(), "part.pdf"));
    m_doc.WaitForImportWorker();
    for (const std::string& text : boxes.Texts()) {
        // A plain conversion has nothing to report; other messages, such as the one about the
        // missing view, are allowed.
        EXPECT_FALSE(Contains(text, "PDF")) << text;
    }
    EXPECT_EQ(ruviri::test::ReadFileBytes(dxf), original);
    // The "F" replaced the job; the converted DXF is gone again.
    const auto curves = Live();
    ASSERT_FALSE(curves.empty());
    // The address of the old curve is no longer in the job: the drawing replaced the job and was
    // not added to it.
    EXPECT_EQ(std::find(curves.begin(), curves.end(), seed), curves.end());
    EXPECT_EQ(temporaries(), before);

    // Text is not converted: the operator is told, and the drawing comes in.
    const std::string withText = (m_folder / "text.pdf").string();
    ASSERT_TRUE(pdftest::WritePdf(withText.c_str(), "", 1, pdftest::DrawFWithText));
    const size_t shownBefore = boxes.Texts().size();
    m_doc.SetModifiedFlag(FALSE);
    EXPECT_TRUE(m_doc.OpenDrawingFile(withText.c_str(), "text.pdf"));
    m_doc.WaitForImportWorker();
    // The search starts behind the messages already shown, so one from the first conversion cannot
    // satisfy it.
    const auto told =
        std::find_if(boxes.Texts().begin() + static_cast<std::ptrdiff_t>(shownBefore), boxes.Texts().end(),
                     [](const std::string& text) { return Contains(text, "text (2 characters)"); });
    ASSERT_NE(told, boxes.Texts().end());
    EXPECT_TRUE(Contains(*told, "text.pdf")) << *told;
    EXPECT_FALSE(Live().empty());

    // Refused conversions name their reason and leave the job.
    m_doc.DeleteContents();
    // The open above replaced the job, so the earlier pointer no longer names a curve and a new
    // known curve is needed.
    seed = Seed();
    const std::string locked = (m_folder / "locked.pdf").string();
    ASSERT_TRUE(pdftest::WritePdf(locked.c_str(), "encrypt=aes-256,user-password=a,owner-password=b", 1,
                                  pdftest::DrawF));
    const std::string broken = Write("broken.pdf", "%PDF-1.4\n%broken\n");
    // The first file needs a password and the second is damaged. The two reasons have to reach the
    // operator as different texts.
    const std::pair<std::string, std::string> refusals[] = {{locked, ruviri::pdfconv::kPasswordMessage},
                                                            {broken, "the PDF file cannot be read"}};
    for (const auto& [path, reason] : refusals) {
        SCOPED_TRACE(path);
        const size_t shown = boxes.Texts().size();
        // The job is not offered for saving here.
        m_doc.SetModifiedFlag(FALSE);
        EXPECT_FALSE(m_doc.OpenDrawingFile(path.c_str(), "x.pdf"));
        EXPECT_TRUE(HoldsOnly(seed));
        EXPECT_FALSE(m_doc.m_bBatchLoad);
        ASSERT_EQ(boxes.Texts().size(), shown + 1);
        EXPECT_TRUE(Contains(boxes.Texts().back(), reason)) << boxes.Texts().back();
    }
    // Failed conversions have to clear up as well: the folder holds the same temporaries as before
    // the first one.
    EXPECT_EQ(temporaries(), before);

    CString error;
    // Nothing to convert: no message.
    CString folder = (m_folder / "scan.pdf").string().c_str();
    // A folder that bears the name of a PDF file. The conversion returns false without filling the
    // error, so the caller can tell it from a conversion that failed.
    fs::create_directories(folder.GetString());
    error.Empty();
    EXPECT_FALSE(m_doc.ConvertPdfToDxf(folder, &error));
    EXPECT_TRUE(error.IsEmpty());
}

// The builders' heaps grow by hundreds of megabytes in a large drawing's walks: the heaps' growth
// pad lives while they build (a heap made then gets its room at once, not a page at a time) and
// ends with the walks, so that freed pages go back again afterwards.
TEST(DrawingCurves, TheHeapsGrowPaddedWhileTheCurvesAreBuiltAndNotAfter) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The pad is expected with glibc alone, and not under the address or thread sanitizer. In
    // other builds the test still runs and expects it to be inactive throughout.
    constexpr bool kPadded = true;
#else
    constexpr bool kPadded = false;
#endif
    ImpData data;
    for (int k = 0; k < 200; ++k) {
        // Chains apart from each other, enough for the builders' threads.
        data.GetImpLineArcItemList()->push_back(LooseItem(Line(0, k * 10.0, 5, k * 10.0)));
    }
    std::mutex mutex;
    std::set<bool> seen;
    // The callback is called from the builders' threads, so the set is guarded. It returns no
    // curve, and the result still has 200 entries, one for each chain.
    const DrawingCurves made = MakeDrawingCurves(
        data, DrawingCurveSettings{},
        [&](std::vector<CEntity*>&, bool, double, std::vector<CEntity*>*) -> CCompoundCurve* {
            const std::lock_guard<std::mutex> lock(mutex);
            seen.insert(HeapGrowthPad::Active());
            return nullptr;
        });
    EXPECT_EQ(made.curves.size(), 200u);
    // A set with this single value means that the state was the same in each call, from the first
    // chain to the last.
    EXPECT_EQ(seen, std::set<bool>{kPadded});
    EXPECT_FALSE(HeapGrowthPad::Active());
}

TEST(ReplaceExtension, OnlyTheLastExtension) {
    // A dot in a folder name does not count as the start of an extension, a new extension may come
    // with or without its dot, and an empty one removes the old extension together with the dot.
    EXPECT_EQ(CRuviRIDoc::ReplaceExtension("/a/part.v2.pdf", "dxf"), "/a/part.v2.dxf");
    EXPECT_EQ(CRuviRIDoc::ReplaceExtension("/a.b/part", "dxf"), "/a.b/part.dxf");
    EXPECT_EQ(CRuviRIDoc::ReplaceExtension("part.ps", ".dxf"), "part.dxf");
    EXPECT_EQ(CRuviRIDoc::ReplaceExtension("part.ps", ""), "part");
}

// ---- save by extension and the job file's round trip --------------------------------------------

TEST_F(DrawingImport, SaveByExtension) {
    MessageBoxRecorder boxes;
    const std::string header =
        "KRV_Cutting_Curves_File\nMaterialThickness=3.000\nHead1_ManualOrder=0\n"
        "Head2_ManualOrder=0\nHead3_ManualOrder=0\n";
    CCompoundCurve* seed = Seed();
    // A curve marked as used is not saved, so the file consists of the header and its end line and
    // nothing was lost that needs a message.
    seed->m_bUsed = 1;
    const std::string path = (m_folder / "x.krv").string();
    ASSERT_TRUE(m_doc.SaveJobByExtension(path.c_str()));
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), header + "End\n");

    seed->m_bUsed = 0;
    m_card.m_Para.m_iCurvesByType = 1;
    // The records are freed before the array is cleared, because clearing it would only drop the
    // pointers. With saving by type on and no layer left, the live curve belongs to no group that
    // is written.
    for (LayerRecord* record : m_doc.m_arrLayers) {
        delete record;
    }
    m_doc.m_arrLayers.clear();
    ASSERT_TRUE(m_doc.SaveJobByExtension(path.c_str()));
    EXPECT_EQ(ruviri::test::ReadFileBytes(path), header + "End\n");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // The message starts with the number of curves that did not get into the file, here 1, so the
    // loss is not silent although the save returns true.
    EXPECT_EQ(boxes.Texts()[0].substr(0, 2), "1 ");

    // An unwritable place keeps the old file and says so.
    EXPECT_FALSE(m_doc.SaveJobByExtension((m_folder / "no" / "such.krv").string().c_str()));
    EXPECT_EQ(boxes.Texts().size(), 2u);
    // An extension that the save does not know is refused with one more message.
    EXPECT_FALSE(m_doc.SaveJobByExtension((m_folder / "x.doc").string().c_str()));
    EXPECT_EQ(boxes.Texts().size(), 3u);
}

TEST_F(DrawingImport, DxfSaveWhileAnExportRuns) {
    MessageBoxRecorder boxes;
    Seed();
    std::atomic<bool> release{false};
    // Stands in for a long export: the thread runs until the test releases it, so the refusal does
    // not depend on how fast a real export would be.
    m_doc.m_exportWorker = std::make_unique<ruviri::win::Thread>([&] {
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const std::string path = (m_folder / "busy.dxf").string();
    EXPECT_FALSE(m_doc.SaveJobByExtension(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], GetLangText(2298).GetString());
    release = true;
    // The thread has to be over before the next save, which puts a new worker in its place. The
    // lambda also refers to the local flag, so it may not outlive this test.
    m_doc.m_exportWorker->Join();
    ASSERT_TRUE(m_doc.SaveJobByExtension(path.c_str()));
    // The save returns when the export has been started, so the file can be looked for only after
    // the join.
    m_doc.m_exportWorker->Join();
    EXPECT_TRUE(fs::exists(path));
}

// The DXF save says "Saved" once the worker has written the file, and never for a write that
// failed (the worker's error message is the only word then).
TEST_F(DrawingImport, DxfSaveConfirmsOnlyAWrittenFile) {
    MessageBoxRecorder boxes;
    Seed();
    const auto logText = [] { return ruviri::test::ReadFileBytes(ruviri::LogFilePath()); };
    // Counts the confirmations for one file name. The log may hold lines from earlier tests, so
    // the callers compare two counts.
    const auto savedLines = [&](const char* name) {
        const std::string log = logText();
        const std::string saved = ruviri::FormatLangText(3171, name).GetString();
        EXPECT_FALSE(saved.empty());
        size_t count = 0;
        for (size_t at = log.find(saved); at != std::string::npos; at = log.find(saved, at + 1)) {
            ++count;
        }
        return count;
    };
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "writable" : "missing folder");
        const fs::path path = writable ? m_folder / "fine.dxf" : m_folder / "no" / "such.dxf";
        const char* name = writable ? "fine.dxf" : "such.dxf";
        const size_t before = savedLines(name);
        // True in both passes: the save only starts the worker, and whether the file can be
        // written comes out later.
        ASSERT_TRUE(m_doc.SaveJobByExtension(path.string().c_str()));
        m_doc.m_exportWorker->Join();
        // Nothing is confirmed from the worker's own thread.
        EXPECT_EQ(savedLines(name), before);
        // The worker hands its result to the user-interface thread, so the confirmation appears
        // when the events are processed and not at the join.
        QCoreApplication::processEvents();
        EXPECT_EQ(fs::exists(path), writable);
        EXPECT_EQ(savedLines(name), before + (writable ? 1 : 0));
    }
}

// The job's curves as the round trip must keep them.
struct CurveRecord {
    int segments;
    std::vector<std::pair<double, double>> points;
    int closed;
    std::string name;
    std::vector<double> attributes;
    // Points within 0.001 mm, the rest exactly.
    bool operator==(const CurveRecord& o) const {
        // The number of points is compared before the loop below uses one index for both lists;
        // without that check a shorter list would be read past its end.
        if (segments != o.segments || closed != o.closed || name != o.name || attributes != o.attributes ||
            points.size() != o.points.size()) {
            return false;
        }
        for (size_t i = 0; i < points.size(); ++i) {
            if (std::fabs(points[i].first - o.points[i].first) > 0.001 ||
                std::fabs(points[i].second - o.points[i].second) > 0.001) {
                return false;
            }
        }
        return true;
    }
};

// googletest finds this by its name and argument type and prints a readable record when a
// comparison fails, in place of raw bytes.
void PrintTo(const CurveRecord& r, std::ostream* os) {
    *os << "{" << r.segments << " points, closed " << r.closed << ", \"" << r.name << "\", first ";
    if (!r.points.empty()) {
        *os << r.points.front().first << "," << r.points.front().second;
    }
    *os << ", attributes";
    for (double a : r.attributes) {
        *os << " " << a;
    }
    *os << "}";
}

std::vector<CurveRecord> Records(const CRuviRIDoc& doc) {
    std::vector<CurveRecord> records;
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        const CCompoundCurve* c = doc.m_arrCurves[i];
        // Curves marked as used are not written to the job file, so they may not appear in the
        // record that is compared with it.
        if (c->m_bUsed != 0) {
            continue;
        }
        CurveRecord r;
        r.segments = static_cast<int>(c->m_aVertices.GetSize());
        r.points = app_test::VerticesOf(c);
        r.closed = c->m_bClosed;
        r.name = c->m_strLayer.GetString();
        // The order is fixed and the same for both sides of a comparison, so a mismatch can be
        // located by its place. Whole numbers of this size are held exactly in a double.
        r.attributes = {double(c->m_nLayer),
                        double(c->m_iPathParam1),
                        double(c->m_bInclined),
                        double(c->m_iAuxA),
                        c->m_dSpeed1,
                        c->m_dSpeed2,
                        c->m_dSpeed3,
                        c->m_dSpeed4,
                        double(c->m_iPathParam2),
                        c->m_dCutterValue,
                        double(c->m_iPathParam3),
                        double(c->m_iPathParam4),
                        double(c->m_iRunMark)};
        records.push_back(r);
    }
    return records;
}

bool AllInPages(const CRuviRIDoc& doc) {
    // Pages are gathered first and each live curve is then looked up. A curve outside the pages
    // would be in the job without being reached by code that goes through the pages.
    std::set<const CCompoundCurve*> paged;
    for (CCurveGroup* page : doc.m_arrPages) {
        for (int i = 0; i < page->GetCount(); ++i) {
            paged.insert(page->GetAt(i));
        }
    }
    for (INT_PTR i = 0; i < doc.m_arrCurves.GetSize(); ++i) {
        if (doc.m_arrCurves[i]->m_bUsed == 0 && paged.count(doc.m_arrCurves[i]) == 0) {
            return false;
        }
    }
    // An empty job gives false, so a file that was read without any curve cannot pass as complete.
    return !doc.m_arrCurves.IsEmpty();
}

TEST_F(DrawingImport, SaveOpenSaveOpen) {
    // Covers an open line, an arc, a circle on a layer with a name beyond ASCII, and a contour
    // inside another one, so that names, shapes and nesting all have to survive the file.
    const std::string drawing = dxftest::File(
        dxftest::Line(0, 0, 50, 0, "straight") +
        dxftest::Text({{0, "ARC"},
                       {8, "bend"},
                       {10, "100"},
                       {20, "0"},
                       {30, "0"},
                       {40, "20"},
                       {50, "0"},
                       {51, "135"}}) +
        dxftest::Text({{0, "CIRCLE"}, {8, "\xE5\x9C\x86"}, {10, "300"}, {20, "300"}, {30, "0"}, {40, "25"}}) +
        dxftest::LwPolyline({{{200, 0, 0}}, {{260, 0, 0}}, {{260, 60, 0}}, {{200, 60, 0}}}, true, "outer") +
        dxftest::LwPolyline({{{220, 20, 0}}, {{240, 20, 0}}, {{240, 40, 0}}, {{220, 40, 0}}}, true, "hole"));
    m_card.m_Para.m_bDonotChangeOriginalPos = 1;
    ASSERT_TRUE(m_doc.ImportDxfDwg(Write("job.dxf", drawing).c_str(), 0, 0));
    m_doc.WaitForImportWorker();
    // Taken after the import and not from the drawing: the job file has to keep what the import
    // made of it.
    const std::vector<CurveRecord> original = Records(m_doc);
    ASSERT_EQ(original.size(), 5u);
    const std::string path = (m_folder / "x.krv").string();
    CString chosen = path.c_str();
    // The same chooser answers the save and the open, so both go to one path.
    SetFileChooser([&](const FileChooserRequest&) { return std::optional<CString>(chosen); });
    // The second round saves what the first one read, so a loss or drift that a single pass could
    // hide has a chance to show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_doc.OnFileSave();
        const std::string bytes = ruviri::test::ReadFileBytes(path);
        EXPECT_NE(bytes.find("COMPOUNDCURVE_START"), std::string::npos);
        // Empties the job between saving and opening, so the curves compared next can only come
        // from the file.
        m_doc.DeleteContents();
        m_doc.OnOpenCuttingCurveFile();
        EXPECT_EQ(Records(m_doc), original);
        EXPECT_TRUE(AllInPages(m_doc));
    }
    ASSERT_TRUE(m_doc.OnSaveDocument(path.c_str()));
    // A second document reads the file, so nothing left in the first one can help it.
    CRuviRIDoc reader;
    ASSERT_TRUE(reader.OnOpenDocument(path.c_str()));
    EXPECT_EQ(Records(reader), original);
    EXPECT_TRUE(AllInPages(reader));
    // A job whose curves are in no page still saves every one of them.
    for (CCurveGroup* page : reader.m_arrPages) {
        delete page;
    }
    reader.m_arrPages.clear();
    // The current page was one of those just freed, so the pointer is cleared along with the
    // array.
    reader.m_pCurPage = nullptr;
    ASSERT_TRUE(reader.OnSaveDocument(path.c_str()));
    CRuviRIDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path.c_str()));
    EXPECT_EQ(Records(again), original);
}

// ---- folder import ------------------------------------------------------------------------------

TEST_F(DrawingImport, FolderImport) {
    const std::string square =
        dxftest::File(dxftest::LwPolyline({{{0, 0, 0}}, {{10, 0, 0}}, {{10, 10, 0}}}, true));
    const fs::path folder = m_folder / "batch";
    // A folder with the extension of a drawing. It has to be passed over as something that cannot
    // be opened, and the drawing inside it must not be found.
    fs::create_directories(folder / "sub.dxf");
    ruviri::test::WriteFileBytes(folder / "sub.dxf" / "inner.dxf", square);
    ruviri::test::WriteFileBytes(folder / "a.dxf", square);
    ruviri::test::WriteFileBytes(folder / "b.PLT", "IN;SP1;PU0,0;PD400,0,400,400;PU;");
    ruviri::test::WriteFileBytes(folder / "c.txt", "G0 X0\n");
    ruviri::test::WriteFileBytes(folder / "drawing", square);
    ruviri::test::WriteFileBytes(folder / ".hidden.dxf", square);
    ruviri::test::WriteFileBytes(folder / "d.dxf", square);
    int filterCalls = 0;
    SetImportFilterChooser([&](ImpData&, const CString&, bool, ImportFilterChoice&, MachineParameters*) {
        // The conversion of the file before has ended.
        EXPECT_EQ(g_bDocOpIdle, 1);
        ++filterCalls;
        return true;
    });
    CCompoundCurve* seed = Seed();
    MessageBoxRecorder boxes;
    m_doc.ImportFolder(folder.string().c_str());
    m_doc.WaitForImportWorker();
    // a.dxf opened (the seed gone), b.PLT, sub.dxf (cannot be opened) and d.dxf imported.
    EXPECT_EQ(filterCalls, 2);
    const auto curves = Live();
    EXPECT_EQ(curves.size(), 3u);
    (void)seed;
    for (CCompoundCurve* curve : curves) {
        // The seed starts at x = 1500, so curves below that show that opening the first file
        // replaced the old job.
        EXPECT_LT(curve->GetBoundingRect(false).m_dMinX, 1500.0);
    }
    EXPECT_EQ(m_doc.m_strFileName, "a.dxf");
    EXPECT_FALSE(m_doc.m_bBatchLoad);

    // With notes.txt listed first nothing is opened: both drawings join the job.
    const fs::path second = m_folder / "second";
    fs::create_directories(second);
    // The first entry is not a drawing, so the step that would open it and replace the job does
    // not take place, and the later drawings are added to what is there.
    ruviri::test::WriteFileBytes(second / "notes.txt", "hello");
    ruviri::test::WriteFileBytes(second / "x.dxf", square);
    ruviri::test::WriteFileBytes(second / "y.dxf", square);
    const size_t before = Live().size();
    m_doc.ImportFolder(second.string().c_str());
    m_doc.WaitForImportWorker();
    EXPECT_EQ(Live().size(), before + 2);
    EXPECT_EQ(m_doc.m_strFileName, "a.dxf");
}

TEST_F(DrawingImport, OpenCommandThroughTheDialogAndTheOutsidePicker) {
    const std::string path = Write("picked.dxf", dxftest::File(dxftest::Line(0, 0, 10, 0)));
    std::vector<FileChooserRequest> asked;
    // Keeps each request, so the test can count the dialogs as well as answer them.
    SetFileChooser([&](const FileChooserRequest& request) {
        asked.push_back(request);
        return std::optional<CString>(CString(path.c_str()));
    });
    // The jobs replaced here are not offered for saving.
    m_doc.SetModifiedFlag(FALSE);
    m_doc.OnFileOpen();
    m_doc.WaitForImportWorker();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].mode, FileChooserMode::Open);
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_EQ(m_doc.m_strFileName, "picked.dxf");
    EXPECT_TRUE(
        fs::exists(fs::path(CRuviRIDoc::GetProgramFolder().GetString()) / "Machined Files" / "picked.dxf"));

    // The outside picker's path: no dialog; the picked file is the picker's copy and goes after
    // the import.
    m_card.m_Para.m_bOpenKoreaFile = 1;
    const std::string copy =
        Write("copy of picked.dxf", dxftest::File(dxftest::Line(0, 0, 5, 0) + dxftest::Line(0, 9, 5, 9)));
    // The picker leaves the chosen path in this file in the program's folder. The line break is
    // part of the file and must not end up in the path.
    ruviri::test::WriteFileBytes(fs::path(CRuviRIDoc::GetProgramFolder().GetString()) / "last_path.txt",
                                 copy + "\n");
    m_doc.SetModifiedFlag(FALSE);
    m_doc.OnFileOpen();
    m_doc.WaitForImportWorker();
    // Still the one request from the first open, so this path came from the file and not from a
    // dialog.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(Live().size(), 2u);
    EXPECT_EQ(m_doc.m_strFileName, "copy of picked.dxf");
    // The picked file is removed once the import has read it, unlike a drawing chosen in the
    // dialog.
    EXPECT_FALSE(fs::exists(copy));
    // Nothing picked: nothing happens.
    m_doc.SetModifiedFlag(FALSE);
    // The path file was used up by the open before, as the next test shows for ReadLastPath, so
    // there is nothing to open and the job keeps its two curves.
    m_doc.OnFileOpen();
    EXPECT_EQ(Live().size(), 2u);
}

TEST_F(DrawingImport, ListingAndTheOutsideChoosersPath) {
    const fs::path folder = m_folder / "list";
    fs::create_directories(folder / "sub");
    ruviri::test::WriteFileBytes(folder / "a.dxf", "x");
    ruviri::test::WriteFileBytes(folder / "b", "x");
    CStringArray list;
    // The subfolder is not counted, while a file without an extension is.
    EXPECT_EQ(ListFilesInFolder(folder.string().c_str(), list), 2);
    EXPECT_EQ(list.GetSize(), 2);

    const fs::path file = fs::path(CRuviRIDoc::GetProgramFolder().GetString()) / "last_path.txt";
    // The path holds characters that mean something to a shell, and it has to come back as it is.
    // Only the first line counts, and its carriage return is cut off with the line feed.
    ruviri::test::WriteFileBytes(file, "/data/$(rm -rf x); part.dxf\r\nsecond line\n");
    EXPECT_EQ(ReadLastPath(), "/data/$(rm -rf x); part.dxf");
    // Reading removes the file, so an old choice cannot be opened a second time.
    EXPECT_EQ(ReadLastPath(), "");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(DrawingImport, BadDrawingsThroughTheOpen) {
    MessageBoxRecorder boxes;
    CCompoundCurve* seed = Seed();
    // A valid drawing with two bulged sides and a line, from which the standard set of damaged
    // inputs is made.
    const std::string sample =
        dxftest::File(dxftest::LwPolyline({{{0, 0, 0}}, {{30, 0, 1}}, {{30, 10, 0}}, {{0, 10, 1}}}, true) +
                      dxftest::Line(0, 0, 5, 5));
    std::vector<ruviri::test::BadInputCase<bool>> cases =
        ruviri::test::StandardBadInputs<bool>(sample, "", {});
    // A block that inserts itself: expanding it without a limit would not end.
    const std::string selfInsert = dxftest::Block(
        "S", dxftest::Line(0, 0, 1, 0) +
                 dxftest::Text({{0, "INSERT"}, {8, "0"}, {2, "S"}, {10, "0"}, {20, "0"}, {30, "0"}}));
    // The count promises over two thousand million vertices and three follow, so a reader that
    // reserves room by the count would run out of memory.
    cases.push_back({"vertex count 2147483647",
                     dxftest::File(dxftest::Text({{0, "LWPOLYLINE"},
                                                  {8, "0"},
                                                  {90, "2147483647"},
                                                  {70, "0"},
                                                  {10, "0"},
                                                  {20, "0"},
                                                  {10, "1"},
                                                  {20, "0"},
                                                  {10, "1"},
                                                  {20, "1"}})),
                     {}});
    cases.push_back(
        {"self insert",
         dxftest::File(dxftest::Text({{0, "INSERT"}, {8, "0"}, {2, "S"}, {10, "0"}, {20, "0"}, {30, "0"}}),
                       selfInsert),
         {}});
    cases.push_back({"NaN", dxftest::File(dxftest::Line(0, 0, 5, 0, "0", {{10, "nan"}})), {}});
    // The value is finite but near the top of the range of a double, so a further multiplication,
    // such as a squared length, overflows to infinity.
    cases.push_back({"1e308", dxftest::File(dxftest::Line(1e308, 0, 5, 0)), {}});
    int index = 0;
    ruviri::test::RunBadInputs<bool>(cases, [&](const std::string& bytes) {
        // The index gives each input a file of its own, so one input is not read from the file of
        // another.
        const std::string path = Write("bad" + std::to_string(index++) + ".dxf", bytes);
        const bool read = m_doc.OpenDrawingFile(path.c_str(), "bad.dxf");
        m_doc.WaitForImportWorker();
        // Refused: the job kept; read: a job of the drawing's curves, the seed gone.
        if (!read) {
            EXPECT_TRUE(HoldsOnly(seed));
        } else {
            // A drawing that could be read has replaced the seed, so the job is set up anew and
            // the next input again has a known curve to leave alone.
            m_doc.DeleteContents();
            seed = Seed();
        }
        EXPECT_FALSE(m_doc.m_bBatchLoad);
        return read;
    });
    // The broken PDF refused, the job kept.
    const std::string pdf = Write("broken.pdf", "%PDF-1.7\n1 0 obj\n<< /Encrypt 2 0 R >>\n");
    m_doc.DeleteContents();
    seed = Seed();
    EXPECT_FALSE(m_doc.OpenDrawingFile(pdf.c_str(), "broken.pdf"));
    EXPECT_TRUE(HoldsOnly(seed));
}

// What the reader left out is told in the operator's language: one line with the count, then one
// for each kind or reason, whether it is a whole reason, a reason after an entity kind or a kind
// the reader does not take.
TEST(DrawingLeftOut, EachKindAndReasonIsALineOfTheLanguageTable) {
    // With the table empty the built-in English texts are used, which are the ones the rows
    // expect.
    g_LangTable.Clear();
    struct Case {
        std::vector<std::pair<std::string, long long>> leftOut;
        std::string said;
    };
    // The first line gives the sum of the counts, so 1 and 2 make "3 entities". A reason without
    // an entity kind gets the word "entities" in its line, and the rest beyond the limit is told
    // without a number of its own.
    const Case cases[] = {
        {{}, ""},
        {{{"TEXT", 1}}, "1 entity was left out:\n1 TEXT"},
        {{{"TEXT", 1}, {"in paper space", 2}},
         "3 entities were left out:\n1 TEXT\n2 entities in paper space"},
        {{{"LINE of zero length", 2}, {"ARC of radius 0 or below", 1}},
         "3 entities were left out:\n2 LINE of zero length\n1 ARC of radius 0 or below"},
        {{{"rest of the drawing beyond 5,000,000 items", 1}},
         "1 entity was left out:\nthe rest of the drawing beyond 5,000,000 items"},
    };
    for (const Case& c : cases) {
        ImpData data;
        for (const auto& [what, count] : c.leftOut)
            data.AddLeftOut(what, count);
        EXPECT_EQ(std::string(DescribeLeftOut(data).GetString()), c.said);
    }
    // The words around the kind are the language's own.
    ruviri::test::ReplaceLangText(9782, "%d 个图元被略去：");
    // Replaces the text for entities of zero length. The number and the kind are filled in, so
    // "SPLINE" stays as the reader gave it and the words around it change.
    ruviri::test::ReplaceLangText(9784, "%d 个长度为零的 %s");
    ImpData data;
    data.AddLeftOut("SPLINE of zero length", 4);
    EXPECT_EQ(std::string(DescribeLeftOut(data).GetString()), "4 个图元被略去：\n4 个长度为零的 SPLINE");
    // The table is shared by the whole program, so the replaced texts are cleared before another
    // test can read them.
    g_LangTable.Clear();
}

}  // namespace
