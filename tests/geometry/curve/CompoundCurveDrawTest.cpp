// Drawing of compound curves and curve lists: which curves draw, in which colours, with which
// pick names, and the life of the fill list.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "geometry/curve/CurveList.h"
#include "tests/geometry/CompoundCurveTestSupport.h"
#include "tests/geometry/GeometryTestSupport.h"

using namespace curve_test;

namespace {

using Colour = std::array<double, 3>;
// Colours are compared with exact equality, component by component and without a tolerance, so
// each expected value must be what the recorded primitive holds.
constexpr Colour kRed = {1, 0, 0};
constexpr Colour kYellow = {1, 1, 0};
constexpr Colour kGreen = {0, 1, 0};

// Stands in for the view's text output and keeps each string with its colour. OpenGL latches the
// raster colour when the raster position is set, so the recorded colour is the one current at that
// moment, not that of a later glColor call.
class RecordingPrinter : public CGLTextPrinter {
public:
    void PrintGLString(const CString& text) override {
        // Four doubles because the query writes RGBA; an array of three would be overrun. Alpha is
        // dropped.
        GLdouble colour[4] = {};
        glGetDoublev(GL_CURRENT_RASTER_COLOR, colour);
        texts.emplace_back(static_cast<const char*>(text), Colour{colour[0], colour[1], colour[2]});
    }
    // In the order of the calls. Nothing clears it during a test, so a check of its size counts
    // the texts of all draws so far.
    std::vector<std::pair<std::string, Colour>> texts;
};

// Owns the view, document, printer and settings that the curves point to. Curves made in a test
// body are locals, so they are destroyed before these members, and their destructors can still
// hand a display list to the view.
class CurveDraw : public geometry_test::GLDraw {
protected:
    void SetUp() override {
        GLDraw::SetUp();
        // The reader returns the member's value at the time of the call, so a test can change a
        // setting between two draws.
        SetCurveSettingsReader([this] { return settings; });
        // 200 units each way. A square of 20 spans a tenth of that, too little for the yellow
        // direction arrow, which would otherwise spoil the checks that all lines have one colour.
        view.m_viewBox.Set(-100, 100, -100, 100, 0, 0);
        view.m_pTextPrinter = &printer;
    }
    void TearDown() override {
        // The reader captured this fixture, which is gone after the test, so it must not stay
        // installed.
        SetCurveSettingsReader({});
        GLDraw::TearDown();
    }

    // A square of the side at the origin, drawn by the view, in the document's layer 0.
    std::unique_ptr<CCompoundCurve> Square(double side, int index = 7) {
        auto curve = std::make_unique<CCompoundCurve>();
        // The first point is repeated to close the chain: five vertices, four edges.
        SetChain(*curve, {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}});
        curve->m_pView = &view;
        curve->m_pDoc = &doc;
        // The index is what a draw in GL_SELECT reports as the pick name, hence the 7 in the
        // expectations.
        curve->m_iIndex = index;
        curve->m_iLayer = 0;
        return curve;
    }

    std::vector<Primitive> Render(CCompoundCurve& curve) {
        return Feedback([&] { curve.Draw(GL_RENDER); });
    }
    // One entry for each line primitive, duplicates included, so counting a colour counts lines.
    // Polygons and other tokens are skipped.
    static std::vector<Colour> LineColours(const std::vector<Primitive>& primitives) {
        std::vector<Colour> colours;
        for (const Primitive& p : primitives) {
            if (p.kind == GL_LINE_TOKEN) {
                colours.push_back(p.color);
            }
        }
        return colours;
    }
    // std::all_of is true for an empty range, so without the first test a curve that drew nothing
    // would pass every colour check.
    static bool AllOf(const std::vector<Colour>& colours, const Colour& colour) {
        return !colours.empty() &&
               std::all_of(colours.begin(), colours.end(), [&](const Colour& c) { return c == colour; });
    }

    CurveSettings settings;
    CurveDrawContext view;
    RecordingDocument doc;
    RecordingPrinter printer;
};

}  // namespace

TEST_F(CurveDraw, AbsorbedAndHiddenLayerCurvesDrawNothingInEitherMode) {
    auto curve = Square(20);
    // The baseline: the same curve draws and can be picked, so each empty result below comes from
    // the one switch changed before it.
    EXPECT_FALSE(Render(*curve).empty());
    EXPECT_EQ(PickedNames([&] { curve->Draw(GL_SELECT); }), std::vector<GLuint>{7});

    curve->m_bUsed = 1;
    EXPECT_TRUE(Render(*curve).empty());
    EXPECT_TRUE(PickedNames([&] { curve->Draw(GL_SELECT); }).empty());
    // Put back before the next switch, or the hidden layer would not be tested on its own.
    curve->m_bUsed = 0;

    doc.layers[0] = {false, RGB(0, 255, 0)};
    EXPECT_TRUE(Render(*curve).empty());
    EXPECT_TRUE(PickedNames([&] { curve->Draw(GL_SELECT); }).empty());
    doc.layers[0] = {true, RGB(0, 255, 0)};
    EXPECT_EQ(PickedNames([&] { curve->Draw(GL_SELECT); }), std::vector<GLuint>{7});

    // Without a drawing owner, or while the chain is being rebuilt, nothing either.
    curve->m_bReady = 0;
    EXPECT_TRUE(Render(*curve).empty());
    curve->m_bReady = 1;
    curve->m_pView = nullptr;
    EXPECT_TRUE(Render(*curve).empty());
}

TEST_F(CurveDraw, ColoursByCutterAndLayer) {
    auto curve = Square(20);
    doc.layers[0] = {true, RGB(0, 255, 0)};
    // On from the start, with a green layer, so that the red expected first has to win over the
    // layer's colour.
    view.m_bColorByLayer = 1;
    view.m_aCutterColor[2] = RGB(0, 0, 255);

    // Two different fields: m_nLayer chooses the cutter, and with it the slot in the view's colour
    // and visibility arrays, while m_iLayer is the document layer that Square set to 0.
    curve->m_nLayer = 4;
    EXPECT_TRUE(AllOf(LineColours(Render(*curve)), kRed));  // whatever the layer says

    curve->m_nLayer = 2;
    EXPECT_TRUE(AllOf(LineColours(Render(*curve)), kGreen));  // the layer's colour
    view.m_bColorByLayer = 0;
    EXPECT_TRUE(AllOf(LineColours(Render(*curve)), (Colour{0, 0, 1})));  // the head's colour
    // A hidden cutter stops drawing and picking alike, although the document layer is still
    // visible.
    view.m_abCutterVisible[2] = false;
    EXPECT_TRUE(Render(*curve).empty());
    EXPECT_TRUE(PickedNames([&] { curve->Draw(GL_SELECT); }).empty());

    // No head: the view's default for an outer curve, brown for a hole, green while edited.
    curve->m_nLayer = -1;
    // Just the first component is changed; the 1s expected for the other two are the view's
    // defaults.
    view.m_dDefaultColor[0] = 0.5;
    EXPECT_TRUE(AllOf(LineColours(Render(*curve)), (Colour{0.5, 1, 1})));
    view.m_pEditCurve = curve.get();
    EXPECT_TRUE(AllOf(LineColours(Render(*curve)), kGreen));
    // The curve is still the edited one here, so this also shows that brown for a hole takes
    // precedence over green for editing.
    curve->m_bOuter = 0;
    EXPECT_TRUE(AllOf(LineColours(Render(*curve)), (Colour{0.5, 0.3, 0})));

    // A hole is hidden by the machine's hide-inner switch.
    CCompoundCurve outer;
    // Before this the curve was a hole by its flag alone, and it did draw. Now it has a parent and
    // the switch is on.
    curve->m_pParent = &outer;
    settings.m_bOnlyShowOutContour = 1;
    EXPECT_TRUE(Render(*curve).empty());
}

TEST_F(CurveDraw, DirectionArrowNeedsMoreThanThreeTenthsOfTheView) {
    // A view of 100 units puts the limit at exactly 30: the square of 30 sits on it and gets no
    // arrow, the one of 31 gets one.
    view.m_viewBox.Set(0, 100, 0, 100, 0, 0);
    auto countYellow = [&](CCompoundCurve& curve) {
        const std::vector<Colour> colours = LineColours(Render(curve));
        return std::count(colours.begin(), colours.end(), kYellow);
    };
    auto small = Square(30);
    EXPECT_EQ(countYellow(*small), 0);
    auto large = Square(31);
    EXPECT_EQ(countYellow(*large), 2);  // the two legs of the arrow
    // Spanning more in one direction is enough.
    auto wide = std::make_unique<CCompoundCurve>();
    // 40 of 100 in x passes the limit, 10 of 100 in y does not.
    SetChain(*wide, {{0, 0}, {40, 0}, {40, 10}, {0, 10}, {0, 0}});
    // No document is set on this curve, and it still draws.
    wide->m_pView = &view;
    EXPECT_EQ(countYellow(*wide), 2);
}

TEST_F(CurveDraw, TextsAreNumbersLettersAndLayerNames) {
    auto curve = Square(20);
    curve->m_nNumber = 3;
    // The primitives are thrown away; the draw is run for what it sends to the printer.
    Render(*curve);
    EXPECT_TRUE(printer.texts.empty());  // numbering is off
    view.m_bShowNumbers = 1;
    curve->m_bRegion = 1;
    // Regions count from 0, so index 1 is lettered B.
    curve->m_iRegion = 1;
    curve->m_strLayer = "L1";
    settings.m_bShowCurveName = 1;
    Render(*curve);
    // Must be an assertion that stops the test, since the lines after it index the vector. The
    // order checked is layer name, number, region letter.
    ASSERT_EQ(printer.texts.size(), 3u);
    EXPECT_EQ(printer.texts[0], (std::pair<std::string, Colour>{"L1", kGreen}));
    EXPECT_EQ(printer.texts[1], (std::pair<std::string, Colour>{"3", kGreen}));
    EXPECT_EQ(printer.texts[2], (std::pair<std::string, Colour>{"B", kYellow}));
}

TEST_F(CurveDraw, FillListIsBuiltOnceAndRebuiltAfterTheChainMoved) {
    view.m_nDisplayMode = kShadedDisplayMode;
    auto open = std::make_unique<CCompoundCurve>();
    // The last point differs from the first, so the chain is open and there is no area to fill. A
    // list name of 0 stands for no list, as OpenGL does not give out 0.
    SetChain(*open, {{0, 0}, {20, 0}, {20, 20}});
    open->m_pView = &view;
    open->DrawFilled(0);
    EXPECT_EQ(open->m_nFillList, 0u);

    auto curve = Square(20);
    view.m_nDisplayMode = 0;
    curve->DrawFilled(0);
    EXPECT_EQ(curve->m_nFillList, 0u);  // only in the shaded display mode

    view.m_nDisplayMode = kShadedDisplayMode;
    const std::vector<Primitive> filled = Feedback([&] { curve->DrawFilled(0); });
    const GLuint list = curve->m_nFillList;
    ASSERT_NE(list, 0u);
    EXPECT_TRUE(glIsList(list));
    ASSERT_FALSE(filled.empty());
    EXPECT_EQ(filled.front().kind, static_cast<GLenum>(GL_POLYGON_TOKEN));
    EXPECT_EQ(filled.front().color, (Colour{0.6, 0.6, 0.4}));

    // Replayed while nothing changes.
    const std::vector<Primitive> again = Feedback([&] { curve->DrawFilled(0); });
    EXPECT_EQ(curve->m_nFillList, list);
    EXPECT_EQ(again.size(), filled.size());
    // Replaying must not release anything; a list handed over here would be deleted by the view's
    // owner while the curve still calls it.
    EXPECT_TRUE(view.TakeReleasedDisplayLists().empty());

    // Moved: the old list goes back to the view, a new one is compiled.
    curve->Move(5, 0, 0);
    curve->DrawFilled(0);
    EXPECT_NE(curve->m_nFillList, 0u);
    // The names are sure to differ because the old list still exists, and OpenGL does not give out
    // a name in use. That is why the old one is deleted after this comparison and not before.
    EXPECT_NE(curve->m_nFillList, list);
    // Taking the names also empties the view's store: the next take returns just the list released
    // after this one.
    EXPECT_EQ(view.TakeReleasedDisplayLists(), std::vector<unsigned int>{list});
    glDeleteLists(list, 1);

    // An edited vertex counts too.
    const GLuint moved = curve->m_nFillList;
    // The order matters: the picked index says which vertex moves, the pick point says where to.
    // Vertex 2 goes from (25, 20) to (30, 30).
    curve->m_iPickedVertex = 2;
    curve->PickPoint().SetXYZ(30, 30, 0);
    curve->MovePickedVertexToPick();
    curve->DrawFilled(0);
    EXPECT_NE(curve->m_nFillList, moved);
    EXPECT_EQ(view.TakeReleasedDisplayLists(), std::vector<unsigned int>{moved});
    glDeleteLists(moved, 1);

    // The curve never deletes its list: destruction hands it to the view.
    const GLuint last = curve->m_nFillList;
    // Destroys the curve while the view is alive to receive the list. The list itself survives,
    // and the test has to delete it.
    curve.reset();
    EXPECT_EQ(view.TakeReleasedDisplayLists(), std::vector<unsigned int>{last});
    EXPECT_TRUE(glIsList(last));
    glDeleteLists(last, 1);
}

TEST_F(CurveDraw, FillWithAHoleAndNoListForTheHole) {
    view.m_nDisplayMode = kShadedDisplayMode;
    auto outer = Square(40);
    auto hole = std::make_unique<CCompoundCurve>();
    SetChain(*hole, {{10, 10}, {30, 10}, {30, 30}, {10, 30}, {10, 10}});
    hole->m_pView = &view;
    hole->m_bOuter = 0;
    hole->m_pParent = outer.get();
    // The link is set on both sides: the hole knows its parent, and the outer curve finds the hole
    // when it fills.
    outer->m_aHoles.push_back(hole.get());
    hole->DrawFilled(0);
    EXPECT_EQ(hole->m_nFillList, 0u);
    const std::vector<Primitive> filled = Feedback([&] { outer->DrawFilled(0); });
    ASSERT_NE(outer->m_nFillList, 0u);
    // The triangles cover the ring only: 40 x 40 less 20 x 20 needs more than the two triangles of
    // a plain square.
    EXPECT_GT(filled.size(), 2u);
    // A change of the hole compiles the fill again.
    const GLuint list = outer->m_nFillList;
    // The outer curve's own vertices stay as they are, so its fill has to notice changes in its
    // holes too.
    hole->Move(1, 0, 0);
    outer->DrawFilled(0);
    EXPECT_NE(outer->m_nFillList, list);
    for (unsigned int released : view.TakeReleasedDisplayLists()) {
        glDeleteLists(released, 1);
    }
    glDeleteLists(outer->m_nFillList, 1);
    // Zeroed because the list has just been deleted; otherwise the destructor would hand a dead
    // name to the view.
    outer->m_nFillList = 0;
}

TEST_F(CurveDraw, CurveListDrawsOnlyInManualOrderMode) {
    CCurveList list;
    auto first = Square(20);
    auto second = Square(10);
    second->m_bPicked = 1;
    // The first square gets no number, which is why a single text is expected below.
    second->m_nNumber = 2;
    list.Add(first.get());
    list.Add(second.get());
    list.m_pTextPrinter = &printer;
    EXPECT_TRUE(Feedback([&] { list.Draw(&view); }).empty());
    view.m_nViewState = kManualOrderViewState;
    const std::vector<Colour> colours = LineColours(Feedback([&] { list.Draw(&view); }));
    // Four edges for each square, in two colours because one of them is picked.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kRed), 4);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), kYellow), 4);
    ASSERT_EQ(printer.texts.size(), 1u);
    EXPECT_EQ(printer.texts[0], (std::pair<std::string, Colour>{"2", kGreen}));
    // Line stipple is global OpenGL state; left on, it would dash whatever is drawn next.
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    // The list was declared first and so outlives both squares, which the unique_ptrs own.
    // Emptying it keeps it from holding pointers to destroyed curves.
    list.RemoveAll();
}
