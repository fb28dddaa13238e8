// The projection display: the homography, the primitives of each layer of a picture, the pixels
// of a rendered picture, and the drawing thread's start, stop and lock handshake.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <sys/resource.h>

#include "app/document/DocDisplayState.h"
#include "app/document/LayerRecord.h"
#include "app/document/RuviRIDoc.h"
#include "base/SemaphoreLock.h"
#include "dialogs/DialogRealtimeDisplay.h"
#include "geometry/curve/CompoundCurve.h"
#include "geometry/math/Dot.h"
#include "machine/card/NewMotionCard.h"

namespace {

using projection::DisplaySettings;
using projection::Primitive;
using projection::PrimitiveList;

// A closed or open polyline curve through the points, ready, on no cutter.
CCompoundCurve* MakeCurve(std::initializer_list<std::pair<double, double>> points, bool closed,
                          const char* name = "") {
    auto* curve = new CCompoundCurve;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (auto [x, y] : points) {
        curve->m_aVertices.Add(new CDot(x, y, 0));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    curve->m_box.Set(minX, maxX, minY, maxY, 0, 0);
    curve->m_bClosed = closed ? 1 : 0;
    curve->m_bReady = 1;
    curve->m_strLayer = name;
    return curve;
}

CCompoundCurve* Rectangle(double x0, double y0, double x1, double y1, const char* name = "") {
    return MakeCurve({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, true, name);
}

std::vector<QString> Texts(const PrimitiveList& list) {
    std::vector<QString> texts;
    for (const Primitive& p : list)
        if (p.m_kind == Primitive::Text)
            texts.push_back(p.m_text);
    return texts;
}

// The motion card the picture reads its table and document from, with an empty job.
struct CardWithJob {
    CardWithJob() {
        m_card.m_Para.m_dTableSizeX = 400;
        m_card.m_Para.m_dTableSizeY = 300;
        m_card.m_pDoc = &m_doc;
        g_pMotionCard = &m_card;
    }
    ~CardWithJob() { g_pMotionCard = nullptr; }
    CNewMotionCard m_card;
    CRuviRIDoc m_doc;
};

TEST(ProjectionMapping, TableOfHomographies) {
    struct Case {
        const char* name;
        std::array<double, 9> h;
        double offX, offY, x, y, wantX, wantY;
        bool mapped;
    };
    const Case cases[] = {
        {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 12.5, -3, 12.5, -3, true},
        {"scale and offsets",
         {2, 0, 5, 0, 3, 7, 0, 0, 1},
         10,
         20,
         4,
         5,
         2 * 4 + 5 + 10,
         3 * 5 + 7 + 20,
         true},
        {"projective", {1, 0, 0, 0, 1, 0, 0.01, 0, 1}, 0, 0, 100, 50, 50, 25, true},
        {"w is 0", {1, 0, 0, 0, 1, 0, 1, 0, -100}, 5, 5, 100, 30, 100, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySettings s;
        s.m_matHomography = c.h;
        s.m_dOffsetX = c.offX;
        s.m_dOffsetY = c.offY;
        double x = c.x, y = c.y;
        EXPECT_EQ(projection::MapToProjector(s, x, y), c.mapped);
        EXPECT_DOUBLE_EQ(x, c.wantX);
        EXPECT_DOUBLE_EQ(y, c.wantY);
        // The display's own mapping of a dot agrees, and flattens z only when it maps.
        CNewMotionCard card;
        CDialogRealtimeDisplay display(nullptr, card);
        display.SetHomography(c.h.data());
        display.SetOffsetX(c.offX);
        display.SetOffsetY(c.offY);
        CDot dot(c.x, c.y, 9);
        display.MapToProjector(dot);
        EXPECT_DOUBLE_EQ(dot.m_dX, c.wantX);
        EXPECT_DOUBLE_EQ(dot.m_dY, c.wantY);
        EXPECT_DOUBLE_EQ(dot.m_dZ, c.mapped ? 0.0 : 9.0);
    }
}

TEST(ProjectionPicture, HomographyMapsAKnownRectangleOntoItsPixels) {
    CardWithJob job;
    job.m_doc.m_arrCurves.Add(Rectangle(10, 10, 110, 60));
    CDialogRealtimeDisplay display(nullptr, job.m_card);
    display.SetTargetRect(QRect(0, 0, 400, 300));
    const double h[9] = {2, 0, 0, 0, 3, 0, 0, 0, 1};
    display.SetHomography(h);
    display.SetOffsetX(15);
    display.SetOffsetY(5);
    display.SetLineWidth(1);
    display.SetLineColor(RGB(0, 255, 0));
    display.SetRenderEnabled(1);
    const QImage picture = display.Render();
    // Corners (10,10) and (110,60) map to (35,35) and (235,185).
    EXPECT_EQ(picture.pixelColor(135, 35), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(135, 185), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(35, 110), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(235, 110), QColor(0, 255, 0));
    EXPECT_EQ(picture.pixelColor(135, 110), QColor(0, 0, 0));
    EXPECT_EQ(picture.pixelColor(300, 250), QColor(0, 0, 0));
}

TEST(ProjectionPicture, SkippedCurvesFillAndNames) {
    CurveDrawContext view;
    view.m_abCutterVisible[1] = false;
    view.m_aCutterColor[2] = RGB(255, 0, 0);
    CCompoundCurveArray curves;
    CCompoundCurve* hidden = Rectangle(10, 10, 20, 20, "hidden");
    hidden->m_nLayer = 1;
    hidden->m_pView = &view;
    CCompoundCurve* outside = Rectangle(-50, -50, -10, -10, "outside");
    CCompoundCurve* deleted = Rectangle(10, 10, 20, 20, "deleted");
    deleted->m_bUsed = 1;
    CCompoundCurve* unready = Rectangle(10, 10, 20, 20, "unready");
    unready->m_bReady = 0;
    CCompoundCurve* red = Rectangle(30, 30, 40, 40, "red");
    red->m_nLayer = 2;
    red->m_pView = &view;
    red->m_bSelected = 1;
    for (CCompoundCurve* c : {hidden, outside, deleted, unready, red})
        curves.Add(c);
    DisplaySettings s;
    s.m_bShowNames = 1;
    s.m_bFillClosed = 1;
    s.m_nLineWidth = 3;
    projection::CurveContext context;
    context.m_dTableX = 100;
    context.m_dTableY = 100;
    PrimitiveList list;
    projection::AddCurves(s, context, curves, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].m_kind, Primitive::Polyline);
    EXPECT_EQ(list[0].m_colour, RGB(255, 0, 0));
    EXPECT_EQ(list[0].m_nWidth, 5);  // selected: two wider
    EXPECT_EQ(list[0].m_points.size(), 5u);
    EXPECT_EQ(list[1].m_kind, Primitive::FilledPolygon);
    EXPECT_EQ(Texts(list), std::vector<QString>{"red"});
    EXPECT_EQ(list[2].m_points[0], QPoint(35, 35));
    for (int i = 0; i < curves.GetSize(); ++i)
        delete curves[i];
}

TEST(ProjectionPicture, MarkersDrawLinesOnlyFromThreeEntries) {
    std::vector<CCompoundCurve*> owned = {Rectangle(0, 0, 2, 2), Rectangle(10, 10, 12, 12),
                                          Rectangle(30, 10, 32, 12), Rectangle(50, 50, 52, 52),
                                          Rectangle(70, 70, 72, 72)};
    DisplaySettings s;
    s.m_nNameSize = 8;
    for (size_t count : {size_t{1}, size_t{2}}) {
        PrimitiveList list;
        projection::AddMarkers(s, std::vector<CCompoundCurve*>(owned.begin(), owned.begin() + count), list);
        EXPECT_TRUE(list.empty()) << count;
    }
    PrimitiveList three;
    projection::AddMarkers(s, std::vector<CCompoundCurve*>(owned.begin(), owned.begin() + 3), three);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].m_points, (std::vector<QPoint>{QPoint(11, 11), QPoint(31, 11)}));
    EXPECT_TRUE(three[0].m_bDashed);
    EXPECT_EQ(Texts(three), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(three[1].m_points[0], QPoint(11 - 25, 11));
    EXPECT_EQ(three[1].m_font.pixelSize(), 16);
    PrimitiveList five;
    projection::AddMarkers(s, owned, five);
    EXPECT_EQ(Texts(five), (std::vector<QString>{"1", "2", "3"}));
    // A first marker that is being rebuilt skips its pair.
    owned[0]->m_bReady = 0;
    PrimitiveList skipped;
    projection::AddMarkers(s, owned, skipped);
    EXPECT_EQ(Texts(skipped), (std::vector<QString>{"3"}));
    for (CCompoundCurve* c : owned)
        delete c;
}

TEST(ProjectionGrid, StepsAnglesAndOffsets) {
    struct Case {
        const char* name;
        double stepX, angle, offsetX;
        double firstX;      // lower end of the first line of the first family
        double upperShift;  // upper x minus lower x of an unclipped line
    };
    const double tan45 = std::tan(M_PI / 4) * 100;
    const Case cases[] = {
        {"plain", 10, 0, 0, 0, 0},
        {"angle 50 is unrotated", 10, 50, 0, 0, 0},
        {"offset 25 with spacing 10 is 5", 10, 0, 25, 5, 0},
        {"step 0 is 10", 0, 0, 3, 3, 0},
        {"angle 45 is used", 10, 45, 0, 0, tan45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplaySettings s;
        s.m_dGridStepX = c.stepX;
        s.m_dGridAngle = c.angle;
        s.m_dGridOffsetX = c.offsetX;
        s.m_bGridX = 1;
        const auto lines = projection::GridLines(s, 100, 100, false);
        ASSERT_FALSE(lines.empty());
        if (c.angle == 45) {
            // Spacing along the edge 10 / cos 45; the first line starts at the corner.
            EXPECT_NEAR(lines[1].x0 - lines[0].x0, 10 / std::cos(M_PI / 4), 1e-9);
            // A line wholly inside: from (x0, 100) to (x0 - 100, 0).
            const auto& l = lines[lines.size() - 1 - 2];
            EXPECT_NEAR(l.x0 - l.x1, std::min(c.upperShift, l.x0), 100.0);
            continue;
        }
        const double step = c.stepX > 0 ? c.stepX : 10;
        EXPECT_DOUBLE_EQ(lines[0].x1, c.firstX);
        EXPECT_DOUBLE_EQ(lines[0].x0, c.firstX);
        EXPECT_DOUBLE_EQ(lines[0].y0, 100);
        EXPECT_DOUBLE_EQ(lines[0].y1, 0);
        EXPECT_DOUBLE_EQ(lines[1].x0 - lines[0].x0, step);
        // Every line lies on the table: the one that would start beyond it is left out.
        for (const auto& l : lines)
            EXPECT_LE(l.x0, 100.0);
    }
    // The main view's copy stops below the whole part of the count.
    DisplaySettings s;
    s.m_dGridStepX = 30;
    s.m_bGridX = 1;
    s.m_bGridY = 1;
    s.m_dGridStepY = 40;
    EXPECT_EQ(projection::GridLines(s, 100, 100, false).size(), 4u + 3u);
    EXPECT_EQ(projection::GridLines(s, 100, 100, true).size(), 4u + 3u);
    s.m_dGridStepX = 33;  // n = 100 / 33 + 1 = 4.03: four lines either way, the fourth beyond
    EXPECT_EQ(projection::GridLines(s, 100, 100, true).size(), 4u + 3u);
}

TEST(ProjectionFrame, RulerNumbersOfA3000By2000Table) {
    DisplaySettings s;
    PrimitiveList list;
    projection::AddFrameAndRulers(s, 3000, 2000, list);
    std::vector<QString> x, y;
    for (const Primitive& p : list)
        if (p.m_kind == Primitive::Text && p.m_text != "x" && p.m_text != "y")
            (p.m_nRotation == 90 ? x : y).push_back(p.m_text);
    EXPECT_EQ(x, (std::vector<QString>{"500", "1000", "1500", "2000", "2500"}));
    EXPECT_EQ(y, (std::vector<QString>{"500", "1000", "1500"}));
    const auto texts = Texts(list);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "x"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "y"), texts.end());
}

std::vector<QPoint> Circles(const PrimitiveList& list) {
    std::vector<QPoint> centres;
    for (const Primitive& p : list)
        if (p.m_kind == Primitive::Circle)
            centres.push_back(p.m_points[0]);
    return centres;
}

TEST(ProjectionZones, ColumnLayoutPlacesCirclesOnTheZoneGrid) {
    DisplaySettings s;
    s.m_clrZone = RGB(0, 0, 255);
    projection::VacuumLayout layout{true, 1, 2};
    std::vector<int> asked;
    PrimitiveList list;
    // The left column's zone and the right column's lower zone are off, the upper one on.
    projection::AddVacuumZones(
        s, 400, 300, layout,
        [&](projection::ZoneSource source, int entry) {
            EXPECT_EQ(source, projection::ZoneSource::ColumnOutputs);
            asked.push_back(entry);
            return entry != 2;
        },
        list);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    const auto circles = Circles(list);
    // Left: w 200, h 300, counts 5 x 7 at steps 40 and 42; right lower: w 200, h 150, 4 x 3.
    ASSERT_EQ(circles.size(), 5u * 7u + 4u * 3u);
    EXPECT_EQ(circles[0], QPoint(0, 0));
    EXPECT_EQ(circles[1], QPoint(0, 42));
    EXPECT_EQ(circles[7], QPoint(40, 0));
    EXPECT_EQ(circles[34], QPoint(160, 252));
    EXPECT_EQ(circles[35], QPoint(200, 0));
    EXPECT_EQ(circles.back(), QPoint(350, 100));
    // A right column narrower than one spacing gets no circles; the left one still does.
    PrimitiveList narrow;
    projection::AddVacuumZones(
        s, 80, 300, layout, [](auto, int) { return true; }, narrow);
    for (const QPoint& p : Circles(narrow))
        EXPECT_LT(p.x(), 40);
    // The circles are painted filled in the zone colour.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    projection::Paint(image, list);
    EXPECT_EQ(image.pixelColor(40, 42), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(20, 21), QColor(0, 0, 0));
}

TEST(ProjectionZones, RowLayoutReadsItsThreeSources) {
    DisplaySettings s;
    projection::VacuumLayout layout{false, 0, 0};
    PrimitiveList list;
    using projection::ZoneSource;
    projection::AddVacuumZones(
        s, 400, 600, layout,
        [](ZoneSource source, int entry) {
            return (source == ZoneSource::ExtendedOutputs && (entry == 1 || entry == 14)) ||
                   (source == ZoneSource::PortTable && entry == 19);
        },
        list);
    // Row 0 lower band, zone 1: x 100..200, y 200..300, 2 x 2 at step 50; row 1 upper band,
    // zone 2: one circle at (200, 500); row 2 lower band, zone 3: x 300..400, y 0..100.
    EXPECT_EQ(Circles(list), (std::vector<QPoint>{{100, 200},
                                                  {100, 250},
                                                  {150, 200},
                                                  {150, 250},
                                                  {200, 500},
                                                  {300, 0},
                                                  {300, 50},
                                                  {350, 0},
                                                  {350, 50}}));
}

TEST(ProjectionZones, OutputNumbersOutsideTheCardCountAsOn) {
    CardWithJob job;
    job.m_card.m_Para.m_iFrontAreaNum = 1;
    job.m_card.m_Para.m_iBackAreaNum = 1;
    job.m_card.m_Para.m_iArea_nPort.Add(0);
    job.m_card.m_Para.m_iArea_nPort.Add(17);
    CDialogRealtimeDisplay display(nullptr, job.m_card);
    display.SetTargetRect(QRect(0, 0, 400, 300));
    display.SetShowZones(1);
    display.SetRenderEnabled(1);
    EXPECT_TRUE(Circles(display.Compose()).empty());
}

TEST(ProjectionRects, DragAndWorkRectangles) {
    DisplaySettings s;
    const projection::TableRect drag{10, 20, 30, 40}, first{1, 2, 3, 4}, second{5, 6, 7, 8};
    const std::vector<QPoint> dragOutline = {{10, 20}, {10, 40}, {30, 40}, {30, 20}, {10, 20}};
    struct Case {
        bool dragging, selectionMode;
        int state;
        size_t count;
    };
    for (const Case c : {Case{true, true, 0, 1}, Case{true, false, 0, 0}, Case{false, true, 2, 1},
                         Case{false, false, 4, 1}, Case{false, false, 3, 0}, Case{true, true, 2, 2}}) {
        PrimitiveList list;
        projection::AddViewDragRect(s, c.dragging, c.selectionMode, drag, list);
        projection::AddWorkRect(s, c.state, first, second, list);
        ASSERT_EQ(list.size(), c.count);
        if (c.dragging && c.selectionMode) {
            EXPECT_EQ(list[0].m_points, dragOutline);
            EXPECT_EQ(list[0].m_colour, RGB(255, 255, 255));
        }
        if (c.state == 2 || c.state == 4) {
            EXPECT_EQ(list.back().m_colour, COLORREF(0x8080FF));
            EXPECT_EQ(list.back().m_points[0], c.state == 2 ? QPoint(1, 2) : QPoint(5, 6));
            EXPECT_EQ(list.back().m_nWidth, 2);
        }
    }
}

// The outlines of a composed picture in one colour, each by its first point.
std::vector<QPoint> OutlinesIn(const PrimitiveList& list, COLORREF colour) {
    std::vector<QPoint> firsts;
    for (const Primitive& p : list)
        if (p.m_kind == Primitive::Polyline && p.m_colour == colour)
            firsts.push_back(p.m_points.front());
    return firsts;
}

// What the document adds to a picture besides its curve list: the colour of a curve's layer
// when curves go by type, the nesting result on show, and the work rectangle of the drawing
// state.
TEST(ProjectionPicture, LayerColoursNestingResultAndWorkRectangles) {
    struct Case {
        const char* name;
        int curvesByType;
        bool layerKnown;
        int showNest;
        int drawState;
        bool workSet;
        COLORREF wantColour;              // of the job's curve at (10, 10)
        std::vector<QPoint> nest;         // curves of the nesting result drawn
        std::vector<QPoint> workOutline;  // the work rectangle drawn
    };
    constexpr COLORREF kView = RGB(0, 0, 255);
    constexpr COLORREF kLayer = RGB(10, 200, 30);
    constexpr COLORREF kNestView = RGB(0, 255, 255);
    const Case cases[] = {
        {"by head: the view's colour", 0, true, 0, 0, true, kView, {}, {}},
        {"by type: the layer's colour", 1, true, 0, 0, true, kLayer, {}, {}},
        {"by type, layer gone: the view's colour", 1, false, 0, 0, true, kView, {}, {}},
        {"nesting result shown", 0, true, 1, 4, true, kView, {QPoint(200, 100)}, {QPoint(250, 150)}},
        {"nesting result not shown", 0, true, 0, 4, true, kView, {}, {QPoint(250, 150)}},
        {"state 2: the first rectangle", 0, true, 0, 2, true, kView, {}, {QPoint(5, 6)}},
        {"state 3: no rectangle", 0, true, 0, 3, true, kView, {}, {}},
        {"state 2, nothing set", 0, true, 0, 2, false, kView, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardWithJob job;
        job.m_card.m_Para.m_iCurvesByType = c.curvesByType;
        CurveDrawContext view;
        view.m_aCutterColor[0] = kView;
        view.m_aCutterColor[1] = kNestView;
        CCompoundCurve* curve = Rectangle(10, 10, 50, 50, "layer A");
        curve->m_nLayer = 0;
        curve->m_pView = &view;
        job.m_doc.m_arrCurves.Add(curve);
        job.m_doc.RebuildLayers();
        ASSERT_GE(curve->m_iLayer, 0);
        ASSERT_LT(curve->m_iLayer, static_cast<int>(job.m_doc.m_arrLayers.size()));
        job.m_doc.m_arrLayers[curve->m_iLayer]->m_crColor = kLayer;
        if (!c.layerKnown)
            curve->m_iLayer = 99;
        CCompoundCurve* nested = Rectangle(200, 100, 260, 140);
        nested->m_nLayer = 1;
        nested->m_pView = &view;
        job.m_doc.m_arrNestResultCurves.Add(nested);
        if (c.workSet) {
            job.m_doc.m_rcWorkRect[0].Set(5, 15, 6, 16, 0, 0);
            job.m_doc.m_rcWorkRect[1].Set(250, 350, 150, 250, 0, 0);
        }
        g_bShowNestResult = c.showNest;
        g_iDrawState = c.drawState;
        CDialogRealtimeDisplay display(nullptr, job.m_card);
        display.SetRenderEnabled(1);
        const PrimitiveList list = display.Compose();
        g_bShowNestResult = 0;
        g_iDrawState = 0;
        EXPECT_EQ(OutlinesIn(list, c.wantColour), std::vector<QPoint>{QPoint(10, 10)});
        EXPECT_EQ(OutlinesIn(list, kNestView), c.nest);
        EXPECT_EQ(OutlinesIn(list, 0x8080FF), c.workOutline);
        job.m_doc.m_arrNestResultCurves.RemoveAll();
        delete nested;
    }
    // An emptied job shows no nesting result, and never one whose curves it freed.
    CardWithJob job;
    CCompoundCurve* curve = Rectangle(10, 10, 50, 50);
    job.m_doc.m_arrCurves.Add(curve);
    job.m_doc.m_arrNestResultCurves.Add(curve);
    job.m_doc.DeleteContents();
    EXPECT_EQ(job.m_doc.m_arrNestResultCurves.GetSize(), 0);
}

// Waits up to a second of wall time for a condition the drawing thread brings about.
template <class F>
bool WaitFor(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(ProjectionThread, StopWithoutWindowReturnsAtOnce) {
    CNewMotionCard card;
    CDialogRealtimeDisplay display(nullptr, card);
    const auto start = std::chrono::steady_clock::now();
    display.StopRendering();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5));
    EXPECT_FALSE(display.HasThread());
}

TEST(ProjectionThread, NotRunningDrawsNothingAndStaysIdle) {
    CNewMotionCard card;
    CDialogRealtimeDisplay display(nullptr, card);
    display.SetTargetRect(QRect(0, 0, 64, 48));
    display.OpenWindow();
    ASSERT_TRUE(display.HasThread());
    ASSERT_TRUE(WaitFor([&] { return display.m_bIdle.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(display.m_nPictures.load(), 0);
    EXPECT_EQ(display.m_bIdle.load(), 1);
    StopProjection(&display);
    EXPECT_FALSE(display.HasThread());
    EXPECT_FALSE(display.isVisible());
}

TEST(ProjectionThread, DrawsBelowNormalPriority) {
    CNewMotionCard card;
    CDialogRealtimeDisplay display(nullptr, card);
    display.SetTargetRect(QRect(0, 0, 32, 32));
    const int opener = getpriority(PRIO_PROCESS, 0);
    StartProjection(&display, nullptr);
    ASSERT_TRUE(WaitFor([&] { return display.m_nThreadId.load() != 0; }));
    // The drawing thread's own nice value, as the kernel reports it, not as the display says.
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(display.m_nThreadId.load()));
    EXPECT_EQ(nice, std::min(19, opener + CDialogRealtimeDisplay::kBelowNormalNice));
    EXPECT_EQ(display.m_nThreadNice.load(), nice);
    // The thread that opened the window keeps its priority.
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), opener);
    StopProjection(&display);
    EXPECT_EQ(display.m_nThreadId.load(), 0);
}

TEST(ProjectionThread, NoPictureWhileAnotherThreadHoldsTheCurveLock) {
    CardWithJob job;
    CDialogRealtimeDisplay display(nullptr, job.m_card);
    display.SetTargetRect(QRect(0, 0, 64, 48));
    StartProjection(&display, nullptr);
    ASSERT_TRUE(WaitFor([&] { return display.m_nPictures.load() > 2; }));
    long held = 0;
    {
        std::atomic<int> locked{0}, release{0};
        std::thread holder([&] {
            CSemaphoreLock lock(&g_csPageData);
            locked = 1;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        while (!locked)
            std::this_thread::yield();
        // At most the picture in progress finishes its count after the lock was taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        held = display.m_nPictures.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(display.m_nPictures.load(), held);
        release = 1;
        holder.join();
    }
    EXPECT_TRUE(WaitFor([&] { return display.m_nPictures.load() > held + 2; }));
    StopProjection(&display);
    EXPECT_FALSE(display.HasThread());
}

TEST(ProjectionThread, RunsAgainstCurveRebuildsAndSettingChanges) {
    CardWithJob job;
    CRuviRIDoc& doc = job.m_doc;
    // Curves go by type: every picture reads the layer colours the rebuilds replace.
    job.m_card.m_Para.m_iCurvesByType = 1;
    CurveDrawContext view;
    CDialogRealtimeDisplay display(nullptr, job.m_card);
    display.SetTargetRect(QRect(0, 0, 320, 200));
    display.SetShowRuler(1);
    display.SetGrid(50, 50, 10, 1, 1);
    StartProjection(&display, nullptr);
    std::atomic<int> done{0};
    std::thread rebuilder([&] {
        for (int round = 0; !done; ++round) {
            CSemaphoreLock lock(&g_csPageData);
            for (int i = 0; i < doc.m_arrCurves.GetSize(); ++i)
                delete doc.m_arrCurves[i];
            doc.m_arrCurves.RemoveAll();
            for (int k = 0; k < 20; ++k) {
                CCompoundCurve* curve = Rectangle(k * 10, round % 50, k * 10 + 8, round % 50 + 8,
                                                  k % 2 == 0 ? "even" : "odd");
                curve->m_nLayer = 0;
                curve->m_pView = &view;
                doc.m_arrCurves.Add(curve);
            }
            lock.Unlock();
            // The layer list is rebuilt by the document's own locking.
            doc.RebuildLayers();
            // A rebuild a millisecond, so that the drawing thread gets the lock in between.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        display.SetLineWidth(1 + i % 3);
        display.NudgeGrid(1, -1);
        const double h[9] = {1.0 + (i % 5) * 0.1, 0, 0, 0, 1, 0, 0, 0, 1};
        display.SetHomography(h);
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done = 1;
    rebuilder.join();
    EXPECT_GT(display.m_nPictures.load(), 5);
    StopProjection(&display);
    EXPECT_FALSE(display.HasThread());
}

TEST(ProjectionThread, StopDestroyRestartLeavesNoThread) {
    CNewMotionCard card;
    for (int i = 0; i < 100; ++i) {
        auto display = std::make_unique<CDialogRealtimeDisplay>(nullptr, card);
        display->SetTargetRect(QRect(0, 0, 32, 32));
        StartProjection(display.get(), nullptr);
        ASSERT_TRUE(display->HasThread());
        if (i % 2 == 0) {
            StopProjection(display.get());
            ASSERT_FALSE(display->HasThread());
            StartProjection(display.get(), nullptr);
        }
        // Destruction with the thread still running ends it too.
        display.reset();
    }
}

TEST(ProjectionWindow, FramelessOnTheScreenAndKeysDoNotCloseIt) {
    CNewMotionCard card;
    CDialogRealtimeDisplay display(nullptr, card);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    StartProjection(&display, screen);
    EXPECT_EQ(display.geometry(), screen->geometry());
    EXPECT_TRUE(display.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(display.windowFlags() & Qt::WindowStaysOnTopHint);
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&display, static_cast<Qt::Key>(key));
    EXPECT_FALSE(display.close());
    EXPECT_TRUE(display.isVisible());
    // The picture reaches the window by the queued hand-over.
    EXPECT_TRUE(WaitFor([&] { return !display.Picture().isNull(); }));
    StopProjection(&display);
    EXPECT_FALSE(display.isVisible());
    EXPECT_FALSE(display.HasThread());
}

// The projection of a fixture job on the primary screen (run under Xvfb with a 1280 x 800
// screen for the picture a person looks at): a grid, the frame with rulers, the vacuum zones
// whose outputs are off, names, a selected curve drawn wider and the work rectangle of the
// drawing state.
TEST(ProjectionWindow, ScreenshotOfAFixtureJob) {
    CardWithJob job;
    MachineParameters& para = job.m_card.m_Para;
    para.m_dTableSizeX = 2500;
    para.m_dTableSizeY = 1600;
    para.m_iFrontAreaNum = 2;
    para.m_iBackAreaNum = 2;
    // Two zones off; the other two have no output of the card (0 and 17) and count as on.
    for (int port : {3, 0, 4, 17})
        para.m_iArea_nPort.Add(port);
    CCompoundCurve* selected = Rectangle(300, 300, 900, 700, "P1");
    selected->m_bSelected = 1;
    job.m_doc.m_arrCurves.Add(selected);
    job.m_doc.m_arrCurves.Add(Rectangle(1100, 300, 1500, 1100, "P2"));
    job.m_doc.m_arrCurves.Add(MakeCurve({{1700, 200}, {2300, 200}, {2000, 900}, {1700, 200}}, true, "P3"));
    job.m_doc.m_rcWorkRect[0].Set(200, 1600, 1200, 1450, 0, 0);
    g_iDrawState = 2;
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect target = screen->geometry();
    CDialogRealtimeDisplay display(nullptr, job.m_card);
    // Table millimetres onto the screen, y up on the table and down in pixels, 20 pixels margin.
    const double scale = std::min((target.width() - 40) / 2500.0, (target.height() - 40) / 1600.0);
    const double h[9] = {scale, 0, 20, 0, -scale, target.height() - 20.0, 0, 0, 1};
    display.SetHomography(h);
    display.SetBackgroundColor(RGB(0, 0, 0));
    display.SetLineColor(RGB(0, 255, 0));
    display.SetLineWidth(2);
    display.SetFillClosed(1);
    display.SetFillColor(RGB(0, 60, 0));
    display.SetShowNames(true);
    display.SetNameSize(8);
    display.SetGrid(200, 200, 0, 1, 1);
    display.SetGridColor(RGB(90, 90, 90));
    display.SetShowRuler(1);
    display.SetRulerColor(RGB(255, 255, 0));
    display.SetShowZones(1);
    display.SetZoneColor(RGB(255, 0, 0));
    StartProjection(&display, screen);
    ASSERT_TRUE(WaitFor([&] { return !display.Picture().isNull(); }));
    QCoreApplication::processEvents();
    const QImage picture = display.grab().toImage();
    StopProjection(&display);
    g_iDrawState = 0;
    std::filesystem::create_directories(RUVIRI_SCREENSHOT_DIR);
    ASSERT_TRUE(picture.save(RUVIRI_SCREENSHOT_DIR "/projection_window.png"));
    // The selected curve's outline in the line colour, its fill inside, the frame in the ruler
    // colour.
    const auto pixel = [&](double x, double y) {
        return picture.pixelColor(static_cast<int>(scale * x + 20),
                                  static_cast<int>(target.height() - 20 - scale * y));
    };
    EXPECT_EQ(pixel(600, 300), QColor(0, 255, 0));
    EXPECT_EQ(pixel(650, 450), QColor(0, 60, 0));
    EXPECT_EQ(pixel(1250, 1600), QColor(255, 255, 0));
    EXPECT_EQ(pixel(900, 1200), QColor(255, 128, 128));
}

}  // namespace
