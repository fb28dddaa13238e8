// Layer and colour filtering of an imported drawing, the cut-code packing and the extraction by
// file kind.
#include <gtest/gtest.h>

#include "platform/nestkernel/ImpDataFilter.h"
#include "tests/platform/nestkernel/DxfTestFiles.h"

using namespace ZavaDivedevuz;

namespace {

// The geometry is the same unit line each time; layer and colour are what tell the items apart in
// the filter tests.
ImpLineArcItemPtr Loose(const std::string& layer, unsigned long colour) {
    ImpLineArcItemPtr item(new ImpLineArcItem(GeomItemPtr(new LineItem(Point2D(0, 0), Point2D(1, 0)))));
    item->SetLayerName(layer);
    item->SetColor(colour);
    return item;
}

// Gives three loose lines and one loop that holds a full circle. "CUT" and "cut" differ only in
// case, and 0xFF occurs on two layers, so a layer rule and a colour rule pick different items. The
// tests index the loose list, so the order of the lines matters.
ImpDataPtr Drawing() {
    ImpDataPtr data(new ImpData);
    data->GetImpLineArcItemList()->push_back(Loose("CUT", 0xFF));
    data->GetImpLineArcItemList()->push_back(Loose("cut", 0xFF00));
    data->GetImpLineArcItemList()->push_back(Loose("MARK", 0xFF));
    ImpPolyDataPtr loop(new ImpPolyData);
    loop->SetLayerName("CUT");
    loop->SetColor(0xFF0000);
    loop->push_back(GeomItemPtr(new ArcItem(Point2D(0, 0), 1.0, 0.0, 6.283185307179586)));
    data->GetImpPolyDataList()->push_back(loop);
    return data;
}

TEST(ImpDataFilter, CutCodesDecode) {
    struct Case {
        int code;
        int cutter;
        double depth;
    };
    // The last three digits are the cutter and the rest is the depth in thousandths: 2500007
    // splits into 2500 and 7, so depth 2.5 and cutter 7. Negative codes split towards zero: -1500
    // gives -1 and -500, and -1 gives 0 and -1, which is depth 0 and cutter -1.
    for (const Case& c : {Case{2500007, 7, 2.5}, Case{1000, 0, 0.001}, Case{999, 999, 0.0},
                          Case{-1500, -500, -0.001}, Case{-1, -1, 0.0}}) {
        ImpAttributes item;
        item.SetCutCode(c.code);
        EXPECT_EQ(item.GetCutter(), c.cutter) << c.code;
        EXPECT_DOUBLE_EQ(item.GetDepth(), c.depth) << c.code;
    }
    EXPECT_EQ(PackCutCode(7, 2.5), 2500007);
    // A row without a cutter stamps no depth either: -1 with 5 mm would decode as cutter 999.
    EXPECT_EQ(PackCutCode(-1, 5.0), -1);
}

TEST(ImpDataFilter, TypeZeroChangesNothing) {
    ImpDataPtr data = Drawing();
    // Starts at 42 so that any write to the count would show, even a zero.
    int count = 42;
    ImpDataFilterRule rules;
    // The disabled layer is set on purpose: under filterType 1 such a layer loses its items, so
    // the unchanged total of 4 shows that the default type skips the rules.
    rules.layersDisabled = {"CUT"};
    ConvertImportedDrawing(data, rules, count, false);
    EXPECT_EQ(count, 42);
    EXPECT_EQ(data->GetItemCount(), 4u);
    EXPECT_EQ(data->GetImpLineArcItemList()->front()->GetCutCode(), -1);
}

TEST(ImpDataFilter, ByLayerStampsAndRemoves) {
    ImpDataPtr data = Drawing();
    ImpDataFilterRule rules;
    rules.filterType = 1;
    // The three lists are read by the same index. Row 0 gives CUT cutter 7 at depth 2.5, row 1 has
    // no cutter, and row 2 names CUT again with other values that must not win.
    rules.layers = {"CUT", "MARK", "CUT"};
    rules.layerCutters = {7, -1, 2};
    rules.depths = {2.5, 5.0, 1.0};
    rules.layersDisabled = {"MARK"};
    int count = 0;
    ConvertImportedDrawing(data, rules, count, false);
    EXPECT_EQ(count, 3);
    const auto& loose = *data->GetImpLineArcItemList();
    ASSERT_EQ(loose.size(), 2u);
    // The first matching row holds; the case-different layer matches no row.
    EXPECT_EQ(loose[0]->GetCutter(), 7);
    EXPECT_DOUBLE_EQ(loose[0]->GetDepth(), 2.5);
    EXPECT_EQ(loose[1]->GetLayerName(), "cut");
    EXPECT_EQ(loose[1]->GetCutCode(), -1);
    // The loop is stamped as a whole with one packed code, here cutter 7 and depth 2.5 from row 0.
    EXPECT_EQ(data->GetImpPolyDataList()->front()->GetCutCode(), 2500007);
}

TEST(ImpDataFilter, NoCutterRowStampsMinusOne) {
    ImpDataPtr data = Drawing();
    ImpDataFilterRule rules;
    rules.filterType = 1;
    rules.layers = {"MARK"};
    rules.layerCutters = {-1};
    rules.depths = {5.0};
    int count = 0;
    ConvertImportedDrawing(data, rules, count, false);
    // No layer is disabled here, so the MARK line keeps its place at index 2. Its code equals that
    // of an item no row matched.
    EXPECT_EQ((*data->GetImpLineArcItemList())[2]->GetCutCode(), -1);
}

TEST(ImpDataFilter, ByColourWithRuleIndexCutters) {
    ImpDataPtr data = Drawing();
    ImpDataFilterRule rules;
    rules.filterType = 2;
    rules.colors = {0xFF, 0x1, 0x2, 0xFF0000};
    // With the last argument true the cutter is 100 plus the index of the matching row: 0xFF in
    // row 0 gives 100 and 0xFF0000 in row 3 gives 103. The values in this list do not show up in
    // the result.
    rules.colorCutters = {0, 0, 0, 1};
    rules.depths = {1.0, 0.0, 0.0, 0.0};
    rules.colorsDisabled = {0xFF00};
    int count = 0;
    ConvertImportedDrawing(data, rules, count, true);
    // Three items are left once the 0xFF00 line is gone, yet the count is 4, which is the number
    // of colour rows.
    EXPECT_EQ(count, 4);
    const auto& loose = *data->GetImpLineArcItemList();
    ASSERT_EQ(loose.size(), 2u);
    EXPECT_EQ(loose[0]->GetCutter(), 100);
    EXPECT_DOUBLE_EQ(loose[0]->GetDepth(), 1.0);
    EXPECT_EQ(data->GetImpPolyDataList()->front()->GetCutter(), 103);
}

TEST(ImpDataFilter, RowsFromNineHundredCannotBeNumbered) {
    ImpDataPtr data = Drawing();
    ImpDataFilterRule rules;
    rules.filterType = 1;
    rules.layers.assign(901, "other");
    // Row 900 would need cutter 100 + 900 = 1000, a fourth digit that would spill into the depth
    // part of the code. The 900 rows before it name a layer the drawing lacks, so CUT meets
    // exactly this row.
    rules.layers[900] = "CUT";
    rules.layerCutters.assign(901, 0);
    rules.depths.assign(901, 1.0);
    int count = 0;
    std::vector<int> unnumbered;
    ConvertImportedDrawing(data, rules, count, true, &unnumbered);
    EXPECT_EQ(data->GetImpLineArcItemList()->front()->GetCutCode(), -1);
    // The row is listed once although two items match it, the loose CUT line and the loop.
    EXPECT_EQ(unnumbered, std::vector<int>{900});
}

TEST(ImpDataFilter, LayersAndColoursInFirstSeenOrder) {
    std::vector<std::string> layers;
    // The 5 must be gone afterwards: the call replaces what the list held instead of adding to it.
    std::vector<unsigned long> colours{5};
    CollectImportedLayersAndColors(*Drawing(), layers, colours);
    // CUT comes back on the loop and 0xFF on the MARK line, yet each is listed once. Loose items
    // are read before loops, so the loop's colour comes last.
    EXPECT_EQ(layers, (std::vector<std::string>{"CUT", "cut", "MARK"}));
    EXPECT_EQ(colours, (std::vector<unsigned long>{0xFF, 0xFF00, 0xFF0000}));
}

TEST(ImpDataFilter, ExtractionByFileKind) {
    const std::string text = dxftest::File(dxftest::Line(0, 0, 1, 0));
    // The dot in the folder name makes sure the extension is taken from the file name:
    // "a.b/drawing" has a dot in its path but no extension.
    const auto folder = ruviri::test::ProgramFolder() / "a.b";
    std::filesystem::create_directories(folder);
    for (const char* name : {"Bracket.DXF", "part.krv"}) {
        ruviri::test::WriteFileBytes(folder / name, text);
        ImpDataPtr data = ExtractDxfDwgDrawing((folder / name).string());
        ASSERT_TRUE(data) << name;
        EXPECT_EQ(data->GetDxfDwgFullPath(), (folder / name).string());
    }
    ruviri::test::WriteFileBytes(folder / "drawing", text);
    // Starts non-empty to show that a failing call clears the text when it has no message to give.
    std::string message = "x";
    EXPECT_FALSE(ExtractDxfDwgDrawing((folder / "drawing").string(), &message));
    EXPECT_EQ(message, "");
    ruviri::test::WriteFileBytes(folder / "part.dwg", "AC1018");
    EXPECT_FALSE(ExtractDxfDwgDrawing((folder / "part.dwg").string(), &message));
    EXPECT_EQ(message, NestFacade::kDwgMessage);
}

}  // namespace

namespace {

// The drawing with empty places: a loose entry without an item, no entry at all, an empty loop
// place and a loop with an empty place.
ImpDataPtr DrawingWithGaps() {
    ImpDataPtr data = Drawing();
    data->GetImpLineArcItemList()->push_back(ImpLineArcItemPtr(new ImpLineArcItem(GeomItemPtr())));
    data->GetImpLineArcItemList()->push_back(ImpLineArcItemPtr());
    data->GetImpPolyDataList()->push_back(ImpPolyDataPtr());
    ImpPolyDataPtr loop(new ImpPolyData);
    loop->push_back(GeomItemPtr());
    // A real line after the empty place shows that a gap does not end the walk through the loop.
    loop->push_back(GeomItemPtr(new LineItem(Point2D(-3, 2), Point2D(4, 5))));
    data->GetImpPolyDataList()->push_back(loop);
    return data;
}

// The import moves and turns the drawing in place instead of through a list of its items: the
// same items, boxes and emptiness either way, gaps and all.
TEST(ImpDataFilter, TheDrawingMovesInPlaceAsThroughTheListOfItsItems) {
    // Two equal drawings are built because each way of moving changes its drawing for good.
    ImpDataPtr inPlace = DrawingWithGaps();
    ImpDataPtr throughList = DrawingWithGaps();
    Matrix2D turn;
    turn.SetRotateByPt(1.5, -2.0, 0.7);
    Matrix2D move;
    move.SetTransfer(DoublePair(12.25, -7.5));
    for (const Matrix2D& matrix : {turn, move}) {
        inPlace->Transform(matrix);
        // The list is a temporary, but its items are the drawing's own, so the move must still be
        // seen when the list is fetched again below.
        throughList->GetAllGeomItems()->Transform(matrix);
    }
    const GeomItemListPtr moved = inPlace->GetAllGeomItems();
    const GeomItemListPtr expected = throughList->GetAllGeomItems();
    ASSERT_EQ(moved->size(), expected->size());
    for (size_t i = 0; i < moved->size(); ++i) {
        SCOPED_TRACE(i);
        // The coordinates are compared exactly, so both ways have to do the same arithmetic in the
        // same order.
        EXPECT_EQ((*moved)[i]->GetStartPoint().X(), (*expected)[i]->GetStartPoint().X());
        EXPECT_EQ((*moved)[i]->GetStartPoint().Y(), (*expected)[i]->GetStartPoint().Y());
        EXPECT_EQ((*moved)[i]->GetEndPoint().X(), (*expected)[i]->GetEndPoint().X());
        EXPECT_EQ((*moved)[i]->GetEndPoint().Y(), (*expected)[i]->GetEndPoint().Y());
    }
    const Rect2D box = inPlace->GetRectBox();
    const Rect2D listBox = expected->GetRectBox();
    EXPECT_EQ(box.GetXMin(), listBox.GetXMin());
    EXPECT_EQ(box.GetYMin(), listBox.GetYMin());
    EXPECT_EQ(box.GetXMax(), listBox.GetXMax());
    EXPECT_EQ(box.GetYMax(), listBox.GetYMax());
    EXPECT_TRUE(inPlace->HasGeomItems());

    // Places without items are not items: the drawing is empty although its lists are not.
    ImpDataPtr gapsOnly(new ImpData);
    gapsOnly->GetImpLineArcItemList()->push_back(ImpLineArcItemPtr(new ImpLineArcItem(GeomItemPtr())));
    ImpPolyDataPtr emptyPlace(new ImpPolyData);
    emptyPlace->push_back(GeomItemPtr());
    gapsOnly->GetImpPolyDataList()->push_back(emptyPlace);
    // GetItemCount counts places whether filled or not, so it cannot tell whether there is
    // anything to draw or nest.
    EXPECT_GT(gapsOnly->GetItemCount(), 0u);
    EXPECT_FALSE(gapsOnly->HasGeomItems());
    EXPECT_TRUE(gapsOnly->GetAllGeomItems()->empty());
}

}  // namespace
