/*
 * Draws parts, sheet outlines and imported drawings in the preview windows and checks the result
 * pixel by pixel. A test shows a window, calls InitGlView, hands over the geometry, zooms to its
 * box and grabs the frame buffer; world points are then turned into image pixels through the
 * window's own view port and compared with the expected colour. The last test builds a whole
 * nesting task in the dialog and saves a screenshot for each part. The windows need a real
 * surface, so they are shown before InitGlView.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <boost/make_shared.hpp>
#include <filesystem>
#include <numbers>

#include "dialogs/nest/GeomItemViewWnd.h"
#include "dialogs/nest/ImpDataViewWnd.h"
#include "dialogs/nest/NestDemoDlg.h"
#include "dialogs/nest/PartViewWnd.h"
#include "machine/card/NewMotionCard.h"
#include "tests/geometry/CompoundCurveTestSupport.h"
#include "tests/view/GLTestSupport.h"

namespace {

using namespace ZavaDivedevuz;
using ruviri::test::ColorNear;
using ruviri::test::CountColor;

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kWhite(255, 255, 255);

GeomItemPtr Line(double x1, double y1, double x2, double y2) {
    return GeomItemPtr(new LineItem(Point2D(x1, y1), Point2D(x2, y2)));
}

// The pixel (lower-left origin, as the image helpers count) of a world point.
void Pixel(const ViewWndBase& view, double x, double y, int& px, int& py) {
    // WorldToPixel counts rows from the top, the image helpers from the bottom, hence the flip: in
    // a surface 160 high, row 0 becomes 159.
    double fx = 0, fy = 0;
    view.GetViewPort()->WorldToPixel(x, y, fx, fy);
    px = static_cast<int>(fx);
    py = view.GetSurfaceHeight() - 1 - static_cast<int>(fy);
}

bool DrawnAt(const QImage& image, const ViewWndBase& view, double x, double y, const QColor& color) {
    int px = 0, py = 0;
    Pixel(view, x, y, px, py);
    return ColorNear(image, px, py, color, 2);
}

int CountAll(const QImage& image, const QColor& color) {
    return CountColor(image, 0, 0, image.width() - 1, image.height() - 1, color);
}

TEST(PartViewWnd, AnLShapedPartInItsColourWithARedAncillaryLine) {
    PartViewWnd view;
    view.resize(200, 160);
    ASSERT_TRUE(ruviri::test::ShowAndWait(view));
    // Needs the window on screen; until this has run there is no view port and nothing is drawn,
    // as the next test shows.
    view.InitGlView();
    GeomItemListPtr shape(new GeomItemList);
    const double pts[6][2] = {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}};
    // The modulo closes the outline: the sixth line runs from corner 5 back to corner 0.
    for (int i = 0; i < 6; ++i) {
        shape->push_back(Line(pts[i][0], pts[i][1], pts[(i + 1) % 6][0], pts[(i + 1) % 6][1]));
    }
    auto extra = std::make_shared<AncillaryData>();
    GeomItemListPtr mark(new GeomItemList);
    mark->push_back(Line(5, 5, 5, 40));
    extra->AddItemList(mark);
    view.SetPart(shape, 0x00FF00);
    view.SetAncillaryData(extra);
    view.ZoomToRect(shape->GetRectBox());
    view.OnPaint();
    const QImage image = view.grabFramebuffer();
    ruviri::test::SaveScreenshot(image, "nest_part_preview");
    // Outline in the part's colour along every edge, the ancillary line red, inside and outside black.
    EXPECT_TRUE(DrawnAt(image, view, 30, 0, kGreen));
    EXPECT_TRUE(DrawnAt(image, view, 60, 10, kGreen));
    EXPECT_TRUE(DrawnAt(image, view, 40, 20, kGreen));
    EXPECT_TRUE(DrawnAt(image, view, 20, 35, kGreen));
    EXPECT_TRUE(DrawnAt(image, view, 10, 50, kGreen));
    EXPECT_TRUE(DrawnAt(image, view, 0, 25, kGreen));
    EXPECT_TRUE(DrawnAt(image, view, 5, 20, kRed));
    // A point inside the foot of the L: the part is drawn as an outline and not filled.
    EXPECT_FALSE(DrawnAt(image, view, 12, 10, kGreen));
    EXPECT_FALSE(DrawnAt(image, view, 40, 35, kGreen)) << "the notch of the L is empty";
    int px = 0, py = 0;
    Pixel(view, 40, 35, px, py);
    EXPECT_TRUE(ColorNear(image, px, py, kBlack, 0));

    // The box is centred, its larger side filling 1 / (1.2 x 1.1) of the window.
    int left = 0, bottom = 0, right = 0, top = 0;
    Pixel(view, 0, 0, left, bottom);
    Pixel(view, 60, 50, right, top);
    // 100 and 80 are half of the 200 x 160 window.
    EXPECT_NEAR((left + right) / 2.0, 100, 1.0);
    EXPECT_NEAR((bottom + top) / 2.0, 80, 1.0);
    // 160 / 1.32 is about 121 pixels for 50 units of height. At that scale the 60 units of width
    // take about 145 pixels, less than the 200 / 1.32 = 151 available, so the height decides.
    EXPECT_NEAR(top - bottom, 160 / 1.32, 1.5) << "the height limits a 60 x 50 box in 200 x 160";

    // Without ancillary data no red; the imported drawing is replaced by SetPart.
    auto drawing = boost::make_shared<ImpData>();
    // This line passes through (50, 40), the point that has to be empty after SetPart.
    drawing->GetImpLineArcItemList()->push_back(boost::make_shared<ImpLineArcItem>(Line(40, 30, 60, 50)));
    view.SetImpData(drawing, 0x0000FF);
    view.SetAncillaryData(AncillaryDataPtr());
    view.SetPart(shape, 0x00FF00);
    const QImage again = view.grabFramebuffer();
    // The colour value 0x0000FF is red as well, so a count of zero rules out both the ancillary
    // line and the imported drawing.
    EXPECT_EQ(CountAll(again, kRed), 0);
    EXPECT_TRUE(DrawnAt(again, view, 30, 0, kGreen));
    EXPECT_FALSE(DrawnAt(again, view, 50, 40, kGreen));
}

// Each call has to tolerate a window without a view port. Showing the window later does not make
// up for it: without InitGlView the part that was set stays undrawn.
TEST(PartViewWnd, PaintingBeforeInitGlViewDrawsNothingAndDoesNotFail) {
    PartViewWnd view;
    view.resize(80, 60);
    GeomItemListPtr line(new GeomItemList);
    line->push_back(Line(0, 0, 10, 10));
    view.SetPart(line, 0x00FF00);
    view.OnPaint();  // no window, no view port
    view.ZoomView(120, CPoint(0, 0));
    view.PanView(3, 4);
    view.ZoomToRect(Rect2D(0, 1, 0, 1));
    ASSERT_TRUE(ruviri::test::ShowAndWait(view));
    view.OnPaint();
    const QImage image = view.grabFramebuffer();
    EXPECT_EQ(CountAll(image, kGreen), 0);
}

TEST(ViewWndBase, TheWheelZoomsInAwayFromTheUserAndOutTowards) {
    GeomItemViewWnd view;
    view.resize(100, 100);
    ASSERT_TRUE(ruviri::test::ShowAndWait(view));
    view.InitGlView();
    // ZoomView takes the cursor in screen coordinates, as a wheel event reports it, so the middle
    // of the window is converted first.
    const QPoint centre = view.mapToGlobal(QPoint(50, 50));
    const double start = view.GetViewPort()->GetScale();
    view.ZoomView(120, CPoint(centre.x(), centre.y()));
    // The scale is world units per pixel, so a smaller value means closer. One turn in multiplies
    // it by 0.8 and one turn out by 1.25.
    EXPECT_NEAR(view.GetViewPort()->GetScale(), start * 0.8, start * 1e-12);
    view.ZoomView(-120, CPoint(centre.x(), centre.y()));
    view.ZoomView(-120, CPoint(centre.x(), centre.y()));
    // One turn in and two out: 0.8 x 1.25 x 1.25 = 1.25.
    EXPECT_NEAR(view.GetViewPort()->GetScale(), start * 1.25, start * 1e-12);
    view.ZoomView(0, CPoint(centre.x(), centre.y()));
    EXPECT_NEAR(view.GetViewPort()->GetScale(), start * 1.25, start * 1e-12) << "a zero delta is no turn";
    // The world point under the cursor stays where it is.
    double x = 0, y = 0;
    view.GetViewPort()->PixelToWorld(50, 50, x, y);
    // All turns were made at pixel (50, 50), so the world point found there must be the one that
    // the fresh view had in its middle.
    EXPECT_NEAR(x, 5, 1e-9);
    EXPECT_NEAR(y, 5, 1e-9);
    view.SetLastPoint(CPoint(7, 9));
    EXPECT_EQ(view.GetLastPoint().x, 7);
    EXPECT_EQ(view.GetLastPoint().y, 9);
}

TEST(GeomItemViewWnd, TheSheetOutlineIsWhiteOnBlack) {
    GeomItemViewWnd view;
    view.resize(160, 120);
    ASSERT_TRUE(ruviri::test::ShowAndWait(view));
    view.InitGlView();
    view.OnPaint();
    EXPECT_EQ(CountAll(view.grabFramebuffer(), kWhite), 0) << "without a list the window is black";
    // A closed 2500 x 1250 rectangle from the origin; the four points checked below lie on its
    // four sides.
    const GeomItemListPtr outline = NestDemoDlg::BuildSheetOutline(2500, 1250);
    view.SetGeomItemList(outline);
    view.ZoomToRect(outline->GetRectBox());
    const QImage image = view.grabFramebuffer();
    EXPECT_TRUE(DrawnAt(image, view, 1250, 0, kWhite));
    EXPECT_TRUE(DrawnAt(image, view, 2500, 600, kWhite));
    EXPECT_TRUE(DrawnAt(image, view, 1250, 1250, kWhite));
    EXPECT_TRUE(DrawnAt(image, view, 0, 600, kWhite));
    int px = 0, py = 0;
    // The middle of the sheet, to show that only the outline is drawn.
    Pixel(view, 1250, 600, px, py);
    EXPECT_TRUE(ColorNear(image, px, py, kBlack, 0));
    // One pixel wide: a row across the bottom edge meets one white run.
    Pixel(view, 1250, 0, px, py);
    int whites = 0;
    // Nine rows around the edge are tested one at a time; a line two pixels wide would count 2.
    for (int dy = -4; dy <= 4; ++dy) {
        whites += ColorNear(image, px, py + dy, kWhite, 0) ? 1 : 0;
    }
    EXPECT_EQ(whites, 1);
}

TEST(ImpDataViewWnd, TheFilterRuleLeavesOutDisabledLayers) {
    auto drawing = boost::make_shared<ImpData>();
    // Adds a line with its own layer and colour to the drawing, so that layer A goes with red and
    // layer B with green.
    auto addLine = [&](double x1, double y1, double x2, double y2, const char* layer, unsigned long color) {
        auto item = boost::make_shared<ImpLineArcItem>(Line(x1, y1, x2, y2));
        item->SetLayerName(layer);
        item->SetColor(color);
        drawing->GetImpLineArcItemList()->push_back(item);
    };
    addLine(0, 0, 100, 0, "A", 0x000000FF);      // red
    addLine(0, 100, 100, 100, "B", 0x0000FF00);  // green
    auto loop = boost::make_shared<ImpPolyData>();
    // A full circle of radius 20 around (50, 50); its rightmost point (70, 50) is checked below.
    loop->push_back(GeomItemPtr(new ArcItem(Point2D(50, 50), 20, 0, 2 * std::numbers::pi)));
    loop->SetLayerName("A");
    loop->SetColor(0x000000FF);
    drawing->GetImpPolyDataList()->push_back(loop);

    ImpDataViewWnd view;
    view.resize(160, 160);
    ASSERT_TRUE(ruviri::test::ShowAndWait(view));
    view.InitGlView();
    // The window gets a plain pointer and the test keeps the ownership. drawing is declared before
    // view and therefore outlives it.
    view.SetImpData(drawing.get());
    view.ZoomToRect(drawing->GetAllGeomItems()->GetRectBox());

    // The empty rule of a new window draws everything.
    QImage image = view.grabFramebuffer();
    EXPECT_TRUE(DrawnAt(image, view, 50, 0, kRed));
    EXPECT_TRUE(DrawnAt(image, view, 50, 100, kGreen));
    EXPECT_TRUE(DrawnAt(image, view, 70, 50, kRed));

    ImpDataFilterRule rule;
    rule.filterType = 1;
    rule.layersDisabled = {"A"};
    rule.colorsDisabled = {0x0000FF00};  // no effect while filtering by layer
    view.SetFilterRule(rule);
    view.OnPaint();
    image = view.grabFramebuffer();
    ruviri::test::SaveScreenshot(image, "nest_drawing_preview_layer_filter");
    // Both the line and the circle are on layer A, so no red may be left: the rule covers single
    // items and closed loops alike.
    EXPECT_EQ(CountAll(image, kRed), 0);
    EXPECT_TRUE(DrawnAt(image, view, 50, 100, kGreen));

    // Type 2 filters by colour. Layer A is still listed as disabled but no longer counts, so red
    // returns and green goes.
    rule.filterType = 2;
    view.SetFilterRule(rule);
    image = view.grabFramebuffer();
    EXPECT_EQ(CountAll(image, kGreen), 0);
    EXPECT_TRUE(DrawnAt(image, view, 50, 0, kRed));
}

TEST(NestDemoDlgScreenshot, ThreeParts) {
    CurveSettings settings;
    // The reader refers to the local settings and is registered globally, so it is cleared at the
    // end, before they go out of scope.
    SetCurveSettingsReader([&settings] { return settings; });
    std::vector<std::unique_ptr<CCompoundCurve>> curves;
    curves.push_back(curve_test::Polygon({{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 50}, {0, 50}}));
    curves.push_back(curve_test::Circle(100, 30, 25));
    curves.push_back(curve_test::Polygon({{150, 0}, {200, 0}, {175, 40}}));
    MachineParameters para;
    para.m_dBinSize_len = 1200;
    para.m_dBinSize_width = 800;
    para.m_iPartTotalSz = 2;
    para.m_iMatTotalSz = 1;
    CNewMotionCard card;
    NestDemoDlg dialog(nullptr, card);
    dialog.SetMachineParametersReader([&para] { return para; });
    dialog.SetRunningState(1);
    ASSERT_TRUE(ruviri::test::ShowAndWait(dialog));
    // Each group holds one curve and becomes one part. The groups carry plain pointers, so curves
    // has to stay alive as long as the dialog uses them.
    NestDemoDlg::CurveGroups groups = {{curves[0].get()}, {curves[1].get()}, {curves[2].get()}};
    NestDemoDlg::CurveGroups sheets;
    // Old task data is cleared first, then both sets of groups are handed over, and only then is
    // the task built from them.
    dialog.ClearTask();
    dialog.SetPartCurveGroups(groups);
    dialog.SetMatCurveGroups(sheets);
    dialog.BuildNestTask();
    ASSERT_EQ(dialog.m_pNestPartList->size(), 3u);
    // Lets the event loop paint the previews before they are grabbed.
    QTest::qWait(50);
    auto* partView = dialog.findChild<PartViewWnd*>("1021");
    auto* sheetView = dialog.findChild<GeomItemViewWnd*>("8022");
    ASSERT_NE(partView, nullptr);
    ASSERT_NE(sheetView, nullptr);
    // The lowest byte of the colour value is red: 0x007FFF gives red 255, green 127 and blue 0.
    EXPECT_GT(CountAll(partView->grabFramebuffer(), QColor(255, 127, 0)), 0) << "the first part in 0x007FFF";
    // No sheet curves were passed, yet the sheet preview must show an outline.
    EXPECT_GT(CountAll(sheetView->grabFramebuffer(), kWhite), 0);
    for (size_t i = 0; i < 3; ++i) {
        dialog.ShowPartPreview((*dialog.m_pNestPartList)[i]);
        QTest::qWait(20);
        const std::string path = ruviri::test::SaveScreenshot(
            dialog.grab().toImage(), "nest_task_dialog_part_" + std::to_string(i + 1));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    SetCurveSettingsReader({});
}

}  // namespace
