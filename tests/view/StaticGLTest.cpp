/*
 * Drives a real CStaticGL control with synthetic mouse, wheel, key and menu input, then compares
 * its lists, mode number and rendered pixels with expected values. The fixture shows the control
 * in a fixed-size window, so a world position converts to a known client pixel, and its helpers
 * take world coordinates and do that conversion. Input reaches the control through Qt events or
 * OnCommand. Results are read from the control's public members or from a grabbed framebuffer. The
 * test bodies run as sequences: the mode, selection and lists left by one step are the starting
 * point of the next, so steps can't be reordered freely.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "base/LangTable.h"
#include "machine/card/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "tests/view/GLTestSupport.h"
#include "view/MotionCardLink.h"
#include "view/StaticGL.h"

namespace {

namespace fs = std::filesystem;
using ruviri::test::ColorNear;
using ruviri::test::CountColor;
using ruviri::test::Matches;
using ruviri::test::PixelAt;
using ruviri::test::ProgramFolder;
using ruviri::test::SaveScreenshot;
using ruviri::test::ShowAndWait;

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kGrid(204, 204, 204),
    kWhite(255, 255, 255);

// Builds a heap-allocated control curve with its picked points at z 0. The tests push the result
// into a control's m_ctrlCurves and do not delete it themselves.
CKrvCtrlCurve* Curve(std::initializer_list<std::pair<double, double>> points) {
    auto* curve = new CKrvCtrlCurve;
    for (const auto& p : points)
        curve->m_vecPicked.emplace_back(p.first, p.second, 0.0);
    // Runs after the loop because the curve is computed from the complete list of picked points;
    // without it a curve pushed straight into a list would have nothing sampled to draw or click.
    curve->ComputeControlPoints(20);
    return curve;
}

// A chain of straight segments through the anchors, handles at the thirds, sampled.
CKrvBezierCurves* Chain(std::initializer_list<std::pair<double, double>> anchors) {
    // Handles at one and two thirds make each cubic a straight line run at even speed. For the
    // anchors (0, 0) and (100, 0) they lie at x 33.3 and 66.7, and the middle of the curve is (50,
    // 0), which is why tests can click segment midpoints.
    auto* set = new CKrvBezierCurves;
    const std::vector<std::pair<double, double>> a(anchors);
    // Writing the condition as i + 1 < size avoids subtracting from an unsigned size, so an empty
    // or one-anchor list simply gives no segment. N anchors give N - 1 segments, with neighbours
    // sharing an anchor position.
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        set->BeginBezier();
        const double x0 = a[i].first, y0 = a[i].second, x1 = a[i + 1].first, y1 = a[i + 1].second;
        // The flag selects the end of the segment: true for the start, false for the end.
        // SetStartPoints sets the anchor at that end and SetEndPoints its handle, and both must
        // run between BeginBezier and EndBezier.
        set->SetStartPoints(true, x0, y0);
        set->SetEndPoints(true, x0 + (x1 - x0) / 3, y0 + (y1 - y0) / 3);
        set->SetStartPoints(false, x1, y1);
        set->SetEndPoints(false, x1 - (x1 - x0) / 3, y1 - (y1 - y0) / 3);
        set->EndBezier();
    }
    // Leaves drawing state once the segments are complete, so the set looks like a finished one
    // and not like one still under the pen.
    set->ResetDrawing();
    return set;
}

// Makes a polyline the caller must delete or hand over to a control's list. The colour has red in
// its low byte, so the default 255 is red and 0x00FF00 is green. To get a closed outline the
// caller repeats the first point at the end.
CPolyline* Outline(std::initializer_list<std::pair<double, double>> points, int color = 255) {
    auto* polyline = new CPolyline;
    for (const auto& p : points)
        polyline->AddVertexXYZ(p.first, p.second, 0.0);
    polyline->m_nColor = color;
    return polyline;
}

// The control in a plain 600 x 400 window, fitted to a 6000 x 4000 work area: 0.08 pixels per
// unit, origin at (60, 40) from the lower left.
class StaticGLTest : public ::testing::Test {
protected:
    // The order matters: the view's motion card is set before the control exists, and the window
    // is shown before InitOpenGL fits the work area, so the fit sees the control at its final
    // size.
    void SetUp() override {
        m_card.m_Para.m_bOriginPosition = 0;
        ruviri::SetViewMotionCard(&m_card);
        m_window.resize(600, 400);
        auto* layout = new QVBoxLayout(&m_window);
        // Without zero margins the layout would make the control smaller than the window, and the
        // pixel positions computed from 600 x 400 would be off.
        layout->setContentsMargins(0, 0, 0, 0);
        m_gl = new CStaticGL(&m_window);
        layout->addWidget(m_gl);
        // The fatal assertions here stop the test body from running when the window did not come
        // up at the expected size, since the pixel checks would then mean nothing.
        ASSERT_TRUE(ShowAndWait(m_window));
        ASSERT_EQ(m_gl->width(), 600);
        // The fit uses 80 % of the smaller ratio: 0.8 * 600 / 6000 = 0.08. The area then takes 480
        // x 320 pixels, and half of the remaining 120 x 80 gives the offsets 60 and 40. The last
        // rectangle is the region, written with top above bottom because world y points up.
        m_gl->InitOpenGL(m_gl, CRect(0, 0, 600, 400), CRect(0, 0, 6000, 4000), CRect(500, 3000, 2500, 1000));
    }
    // A popup left open would receive the mouse input of the next test. The card pointer is reset
    // here because m_card is destroyed with the fixture soon after.
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ruviri::SetViewMotionCard(nullptr);
    }
    // Client pixel (y down) of a world point.
    QPoint Client(double x, double y) {
        double sx = 0, sy = 0, sz = 0;
        m_gl->WorldToScreen(x, y, 0, sx, sy, sz);
        // Rounds to the nearest whole pixel. At the fitted zoom one pixel covers 12.5 units, so a
        // click can land several units away from the requested point; with UnitZoom whole
        // coordinates are hit exactly.
        return QPoint(int(std::lround(sx)), int(std::lround(sy)));
    }
    void Click(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(m_gl, Qt::LeftButton, modifiers, Client(x, y));
    }
    // Mouse motion without a button, sent to the control itself: the test window may not be the
    // one under the display's pointer while other tests run on the same display.
    void MoveTo(double x, double y) {
        const QPoint p = Client(x, y);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(m_gl->mapToGlobal(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_gl, &move);
    }
    // Press at one world point, drag with the left button to another, release there.
    void Drag(double x0, double y0, double x1, double y1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mousePress(m_gl, Qt::LeftButton, modifiers, Client(x0, y0));
        QTest::mouseMove(m_gl, Client(x1, y1));
        QTest::mouseRelease(m_gl, Qt::LeftButton, modifiers, Client(x1, y1));
    }
    void ClickPixel(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(m_gl, Qt::LeftButton, modifiers, p);
    }
    // Sends the wheel event straight to the control with only an angle delta, no pixel delta. A
    // delta of 120 is one notch of an ordinary wheel, and its sign gives the direction.
    void Wheel(QPoint at, int delta) {
        QWheelEvent event(QPointF(at), QPointF(m_gl->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_gl, &event);
    }
    // Looks for a colour around a world point in a grabbed image. Client y runs down while the
    // lookup counts rows from the bottom, hence height - 1 - y. The radius absorbs rounding of the
    // position, and 50 is the colour tolerance for blended edges.
    bool Near(const QImage& image, double x, double y, const QColor& color, int radius = 1) {
        const QPoint p = Client(x, y);
        return ColorNear(image, p.x(), image.height() - 1 - p.y(), color, radius, 50);
    }
    // Two shapes: a green square and a red triangle.
    void AddTwoShapes() {
        std::vector<CPolyline*> source = {
            Outline({{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}}, 0x00FF00),
            Outline({{3000, 500}, {4000, 500}, {3500, 1500}, {3000, 500}})};
        // Z offset 0 and scale 1 keep the coordinates as they are. The control makes its own
        // copies, which is why the sources can be deleted right away.
        m_gl->AddShapes(source, 0.0, 1.0, true);
        for (CPolyline* p : source)
            delete p;
    }
    // In an edit mode a right click on nothing opens the edit menu and a double click ends the edit.
    void EditMenuThenDoubleClick(double x, double y) {
        QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(x, y));
        EXPECT_EQ(QApplication::activePopupWidget(), m_gl->Menu(491));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        QTest::mouseDClick(m_gl, Qt::LeftButton, Qt::NoModifier, Client(x, y));
        EXPECT_EQ(m_gl->m_nMode, -1);
    }
    // One pixel per unit with the origin at (50, 50) from the lower left, for fine positions.
    void UnitZoom() {
        m_gl->m_fZoom = 1.0f;
        m_gl->m_fOffsetX = 50.0f;
        m_gl->m_fOffsetY = 50.0f;
    }

    // Declared before the window so that it is destroyed after it: members go in reverse order,
    // and the control may still refer to the card while it is being deleted.
    CNewMotionCard m_card;
    QWidget m_window;
    // Owned by m_window through Qt's parent-child relation, so it is not deleted here.
    CStaticGL* m_gl = nullptr;
};

TEST_F(StaticGLTest, FitsTheWorkAreaAndShowsPictureShapesAndRegion) {
    EXPECT_FLOAT_EQ(m_gl->m_fZoom, 0.08f);
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetX, 60.0f);
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetY, 40.0f);
    EXPECT_EQ(m_gl->m_rcRegion.left, 500);
    EXPECT_EQ(m_gl->m_rcRegion.top, 3000);

    const fs::path picture = ProgramFolder() / "preview_background.png";
    // OpenCV takes rows before columns and blue before red: this picture is 3000 wide and 2000
    // high, and its colour reads back as RGB (250, 230, 200).
    cv::imwrite(picture.string(), cv::Mat(2000, 3000, CV_8UC3, cv::Scalar(200, 230, 250)));
    QSignalSpy loaded(m_gl, &CStaticGL::ImageLoaded);
    m_gl->SetImagePath(picture.string().c_str());
    m_gl->SetImageSource(false);
    // The request is only noted here; the picture is loaded during the next paint, which
    // grabFramebuffer forces. The path and source must therefore be set before that paint.
    m_gl->SetReloadImage(true);
    AddTwoShapes();
    auto* mark = new CPoint3D(5000, 3000, 0);
    m_gl->m_pointMarks.push_back(mark);
    const QImage image = m_gl->grabFramebuffer();
    SaveScreenshot(image, "staticgl_picture_shapes");
    // One paint loads the picture once, clears the request and announces it with a single signal.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(m_gl->m_bReloadImage);
    EXPECT_TRUE(m_gl->m_bImageReady);
    EXPECT_FLOAT_EQ(m_gl->m_fTexWidth, 3000.0f);
    EXPECT_TRUE(Near(image, 300, 1500, QColor(250, 230, 200), 0)) << "the picture, one unit per pixel";
    // The point (5500, 3500) lies outside the 3000 x 2000 picture. A loaded picture switches the
    // grid off for the whole view, not just beneath itself.
    EXPECT_TRUE(Near(image, 5500, 3500, kWhite, 0)) << "beyond the picture: no grid";
    // Added shapes take the default colour; the source's colour is not copied.
    EXPECT_TRUE(Near(image, 1500, 1000, kRed)) << "the square";
    EXPECT_TRUE(Near(image, 3500, 500, kRed)) << "the triangle's base";
    EXPECT_TRUE(Near(image, 5000, 3000, kRed)) << "a point mark";
    // The region runs from x 500 to 2500 with its top at y 3000. This sample is above the picture,
    // so the edge is blended over white and not over the picture's colour.
    EXPECT_TRUE(Near(image, 1500, 3000, QColor(204, 128, 102))) << "the region's top edge";
}

// Covers three ways a load can fail: no file, a file that breaks off early and a file that is no
// picture. In each case the view falls back to the grid, emits no signal and keeps the request, so
// a file that appears later is picked up without another call.
TEST_F(StaticGLTest, MissingTruncatedOrNoPictureKeepsTheGridAndRetries) {
    const fs::path folder = ProgramFolder() / "preview";
    fs::create_directories(folder);
    // The length is passed explicitly because the literal contains a zero byte, at which the plain
    // C-string constructor would stop.
    ruviri::test::WriteFileBytes(folder / "cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
    ruviri::test::WriteFileBytes(folder / "text.png", "not a picture at all");
    QSignalSpy loaded(m_gl, &CStaticGL::ImageLoaded);
    for (const char* name : {"missing.jpg", "cut.jpg", "text.png"}) {
        m_gl->SetImagePath((folder / name).string().c_str());
        m_gl->SetImageSource(false);
        m_gl->SetReloadImage(true);
        // Holds back what is printed to standard output during the failing loads; the captured
        // text is thrown away.
        testing::internal::CaptureStdout();
        const QImage image = m_gl->grabFramebuffer();
        m_gl->grabFramebuffer();  // tried again on the next paint
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Near(image, 1000, 100, kGrid, 1)) << name << ": the grid line at x 1000";
        EXPECT_FALSE(m_gl->m_bImageReady) << name;
        EXPECT_TRUE(m_gl->m_bReloadImage) << name << ": the load stays requested";
    }
    // Six paints with failing loads, two per name, gave no signal, so the count of 1 after the
    // file appears comes from that load alone.
    EXPECT_EQ(loaded.count(), 0);
    // The file appears: the next paint loads it and the request ends.
    cv::imwrite((folder / "text.png").string(), cv::Mat(50, 50, CV_8UC3, cv::Scalar(0, 0, 255)));
    m_gl->grabFramebuffer();
    EXPECT_TRUE(m_gl->m_bImageReady);
    EXPECT_FALSE(m_gl->m_bReloadImage);
    EXPECT_EQ(loaded.count(), 1);
    // A reload from an empty matrix builds nothing and keeps the grid.
    m_gl->m_matImage.release();
    // True takes the picture from m_matImage instead of the path. The picture shown before must
    // not survive this: the ready flag drops back to false and the grid returns.
    m_gl->SetImageSource(true);
    m_gl->SetReloadImage(true);
    const QImage image = m_gl->grabFramebuffer();
    EXPECT_FALSE(m_gl->m_bImageReady);
    EXPECT_TRUE(Near(image, 1000, 100, kGrid, 1));
}

// A plain click on an outline both selects the shape and opens it for vertex editing in mode 6.
// The kinds and indices are parallel arrays, so entry 0 of both together names the item: kind
// kShape, index 0 in m_shapes.
TEST_F(StaticGLTest, ClickSelectsAShapeAndShowsItsSelectedLook) {
    AddTwoShapes();
    Click(1500, 1000);
    ASSERT_EQ(m_gl->m_selKinds.GetSize(), 1);
    EXPECT_EQ(m_gl->m_selKinds[0], CStaticGL::kShape);
    EXPECT_EQ(m_gl->m_selIndices[0], 0);
    EXPECT_EQ(m_gl->m_nMode, 6);
    EXPECT_EQ(m_gl->m_pCurShape, m_gl->m_shapes[0]);
    EXPECT_TRUE(m_gl->m_shapes[0]->m_bDashed);
    const QImage image = m_gl->grabFramebuffer();
    SaveScreenshot(image, "staticgl_shape_selected");
    // The current shape is drawn over in red with its vertices as points.
    EXPECT_TRUE(Near(image, 1000, 1000, kRed, 2));
    EXPECT_TRUE(Near(image, 2000, 2000, kRed, 2));
    EXPECT_TRUE(Near(image, 1500, 2000, kRed, 1));
    // A double click ends the edit.
    QTest::mouseDClick(m_gl, Qt::LeftButton, Qt::NoModifier, Client(1500, 1000));
    EXPECT_EQ(m_gl->m_nMode, -1);
    EXPECT_EQ(m_gl->m_pCurShape, nullptr);
    // A click on nothing empties the selection.
    Click(5500, 3500);
    EXPECT_EQ(m_gl->m_selKinds.GetSize(), 0);
    EXPECT_EQ(m_gl->m_nMode, -1);
}

TEST_F(StaticGLTest, ShiftClickTogglesAndTwoItemsGiveModeTwo) {
    AddTwoShapes();
    Click(1500, 1000);
    // A single selected shape leaves the control in edit mode 6, where a click would go to its
    // vertices and not to picking, so the mode is set back by hand.
    m_gl->m_nMode = -1;
    Click(3500, 500, Qt::ShiftModifier);
    EXPECT_EQ(m_gl->m_selKinds.GetSize(), 2);
    EXPECT_EQ(m_gl->m_nMode, 2);
    m_gl->m_nMode = -1;  // picking happens in the idle and point-mark modes
    // The second Shift-click on the same item removes it from the selection and takes its dashed
    // look away, leaving the square selected.
    Click(3500, 500, Qt::ShiftModifier);
    ASSERT_EQ(m_gl->m_selKinds.GetSize(), 1);
    EXPECT_EQ(m_gl->m_selIndices[0], 0);
    EXPECT_FALSE(m_gl->m_shapes[1]->m_bDashed);
    // Without Shift an already selected item is selected again.
    m_gl->m_nMode = -1;
    Click(1500, 1000);
    ASSERT_EQ(m_gl->m_selKinds.GetSize(), 1);
    EXPECT_TRUE(m_gl->m_shapes[0]->m_bDashed);
}

TEST_F(StaticGLTest, WheelUpThenDownRestoresZoomAndOffset) {
    for (int origin : {0, 1, 2, 3}) {
        m_card.m_Para.m_bOriginPosition = origin;
        const float zoom = m_gl->m_fZoom, x = m_gl->m_fOffsetX, y = m_gl->m_fOffsetY;
        const QPoint at(230, 170);
        double wx = 0, wy = 0, wz = 0;
        // With origin 0, pixel (230, 170) is world (2125, 2375): (230 - 60) / 0.08 and (400 - 170
        // - 40) / 0.08. To hold it there at zoom 0.104 the x offset has to become 230 - 2125 *
        // 0.104 = 9.
        m_gl->ScreenToWorld(at.x(), at.y(), 0, wx, wy, wz);
        Wheel(at, 120);
        EXPECT_NEAR(m_gl->m_fZoom, zoom * 1.3f, 1e-4);
        // The world point under the mouse stays there.
        double sx = 0, sy = 0, sz = 0;
        m_gl->WorldToScreen(wx, wy, 0, sx, sy, sz);
        EXPECT_NEAR(sx, at.x(), 0.05) << "origin " << origin;
        EXPECT_NEAR(sy, at.y(), 0.05) << "origin " << origin;
        Wheel(at, -120);
        EXPECT_NEAR(m_gl->m_fZoom, zoom, 1e-4);
        EXPECT_NEAR(m_gl->m_fOffsetX, x, 1e-3);
        EXPECT_NEAR(m_gl->m_fOffsetY, y, 1e-3);
    }
}

// The box from (800, 2500) to (4200, 300) encloses both shapes, while the mark at (5000, 3500)
// stays outside. More than one item gives mode 2, where Delete removes the selection.
TEST_F(StaticGLTest, BoxDragSelectsAndDeleteRemoves) {
    AddTwoShapes();
    auto* mark = new CPoint3D(5000, 3500, 0);
    m_gl->m_pointMarks.push_back(mark);
    const QPoint from = Client(800, 2500), to = Client(4200, 300);
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(m_gl, to);
    // The frame is grabbed between press and release, since the rubber band exists only during the
    // drag. Its bottom edge lies at y 300, and x 2500 falls in the gap between the two shapes.
    const QImage band = m_gl->grabFramebuffer();
    SaveScreenshot(band, "staticgl_box_drag");
    EXPECT_TRUE(Near(band, 2500, 300, kBlue)) << "rubber band while the mouse is held";
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(m_gl->m_selKinds.GetSize(), 2);
    EXPECT_EQ(m_gl->m_nMode, 2);
    QTest::keyClick(m_gl, Qt::Key_Delete);
    EXPECT_TRUE(m_gl->m_shapes.empty());
    EXPECT_EQ(m_gl->m_selKinds.GetSize(), 0);
    EXPECT_EQ(m_gl->m_nMode, -1);
    EXPECT_EQ(m_gl->m_pointMarks.size(), 1u);
    // Emptying the list by deletion must not switch its display off, or shapes added later would
    // stay invisible.
    EXPECT_TRUE(m_gl->m_bShowShapes);
}

// Select-all marks items of five lists, point marks included. Delete then empties four of them and
// leaves the marks, so being marked as selected does not mean being deletable.
TEST_F(StaticGLTest, SelectAllThenDeleteKeepsPointMarks) {
    AddTwoShapes();
    m_gl->m_pointMarks.push_back(new CPoint3D(5000, 3500, 0));
    m_gl->m_drawnPolylines.push_back(Outline({{0, 0}, {100, 100}}));
    m_gl->m_ctrlCurves.push_back(Curve({{0, 0}, {100, 50}, {200, 0}}));
    m_gl->m_bezierCurves.push_back(Chain({{0, 0}, {100, 0}}));
    // The plain A key selects everything; no Ctrl is involved.
    QTest::keyClick(m_gl, Qt::Key_A);
    EXPECT_EQ(m_gl->m_nMode, 2);
    EXPECT_TRUE(m_gl->m_pointMarks[0]->m_bStippled);
    EXPECT_TRUE(m_gl->m_ctrlCurves[0]->m_bSelected);
    EXPECT_TRUE(m_gl->m_bezierCurves[0]->m_bSelected);
    QTest::keyClick(m_gl, Qt::Key_Delete);
    EXPECT_TRUE(m_gl->m_shapes.empty());
    EXPECT_TRUE(m_gl->m_ctrlCurves.empty());
    EXPECT_TRUE(m_gl->m_bezierCurves.empty());
    EXPECT_TRUE(m_gl->m_drawnPolylines.empty());
    EXPECT_EQ(m_gl->m_pointMarks.size(), 1u);
}

TEST_F(StaticGLTest, PolygonFinishAndCloseCases) {
    UnitZoom();
    // Starts a new polygon through the command and clicks its vertices, leaving it under way in
    // mode 4. The caller then decides how it ends: finish, close or cancel.
    auto draw = [&](std::initializer_list<std::pair<int, int>> points) {
        m_gl->OnCommand(CStaticGL::ID_DRAW_POLYGON);
        EXPECT_EQ(m_gl->m_nMode, 4);
        for (const auto& p : points)
            Click(p.first, p.second);
    };
    draw({{0, 0}});
    m_gl->OnCommand(CStaticGL::ID_DRAW_FINISH);
    EXPECT_TRUE(m_gl->m_drawnPolylines.empty()) << "one click: deleted";
    EXPECT_EQ(m_gl->m_nMode, -1);
    draw({{0, 0}, {10, 0}});
    QTest::keyClick(m_gl, Qt::Key_Return);
    ASSERT_EQ(m_gl->m_drawnPolylines.size(), 1u);
    EXPECT_EQ(m_gl->m_drawnPolylines[0]->m_nClosed, 0) << "two clicks: stored open";
    EXPECT_EQ(m_gl->m_pCurPolyline, nullptr);

    draw({{0, 0}, {10, 0}, {10, 10}});
    m_gl->OnCommand(CStaticGL::ID_DRAW_CLOSE);
    ASSERT_EQ(m_gl->m_drawnPolylines.size(), 2u);
    const CPolyline* closed = m_gl->m_drawnPolylines[1];
    // Closing appends a copy of the first vertex: three clicks give four vertices, with the last
    // one equal to (0, 0).
    ASSERT_EQ(closed->GetCount(), 4);
    EXPECT_NEAR(closed->GetVertex(3).m_dX, 0.0, 1e-4);
    EXPECT_NEAR(closed->GetVertex(3).m_dY, 0.0, 1e-4);
    EXPECT_NEAR(closed->GetVertex(2).m_dX, 10.0, 1e-4);

    draw({{0, 0}, {5, 5}});
    QTest::keyClick(m_gl, Qt::Key_Escape);
    EXPECT_EQ(m_gl->m_drawnPolylines.size(), 2u) << "cancelled";
    EXPECT_EQ(m_gl->m_nMode, -1);
    // Cancel outside the drawing modes changes nothing, not even the mode.
    m_gl->m_nMode = 2;
    m_gl->OnCommand(CStaticGL::ID_DRAW_CANCEL);
    EXPECT_EQ(m_gl->m_nMode, 2);
}

// With Shift a new vertex keeps one coordinate of the previous vertex, chosen by the larger
// distance. From (100, 0) to (105, 3) x differs by 5 and y by 3, so y is kept: (105, 0). From
// there to (101, 30) the differences are 4 and 30, so x is kept: (105, 30).
TEST_F(StaticGLTest, ShiftClickSnapsToTheLastVertex) {
    UnitZoom();
    m_gl->OnCommand(CStaticGL::ID_DRAW_POLYGON);
    Click(100, 0);
    Click(105, 3, Qt::ShiftModifier);
    Click(101, 30, Qt::ShiftModifier);
    // Read while the polygon is still being drawn; it enters m_drawnPolylines only when it is
    // finished or closed.
    const CPolyline* drawing = m_gl->m_pCurPolyline;
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetCount(), 3);
    EXPECT_NEAR(drawing->GetVertex(1).m_dX, 105, 1e-4);
    EXPECT_NEAR(drawing->GetVertex(1).m_dY, 0, 1e-4);
    EXPECT_NEAR(drawing->GetVertex(2).m_dX, 105, 1e-4) << "snaps to the last vertex, now (105, 0)";
    EXPECT_NEAR(drawing->GetVertex(2).m_dY, 30, 1e-4);
    // Mostly vertical: after (100, 0), (101, 30) gives (100, 30).
    m_gl->OnCommand(CStaticGL::ID_DRAW_CANCEL);
    m_gl->OnCommand(CStaticGL::ID_DRAW_POLYGON);
    Click(100, 0);
    Click(101, 30, Qt::ShiftModifier);
    ASSERT_EQ(m_gl->m_pCurPolyline->GetCount(), 2);
    EXPECT_NEAR(m_gl->m_pCurPolyline->GetVertex(1).m_dX, 100, 1e-4);
    EXPECT_NEAR(m_gl->m_pCurPolyline->GetVertex(1).m_dY, 30, 1e-4);
    m_gl->OnCommand(CStaticGL::ID_DRAW_CANCEL);
}

TEST_F(StaticGLTest, VertexEditingOfTheCurrentShape) {
    UnitZoom();
    std::vector<CPolyline*> source = {Outline({{0, 0}, {200, 0}, {200, 200}, {0, 200}, {0, 0}})};
    m_gl->AddShapes(source, 0.0, 1.0, true);
    delete source[0];
    // Hits the middle of the bottom edge, away from the corners, so the click selects the shape
    // and opens it for editing.
    Click(100, 0);
    ASSERT_EQ(m_gl->m_nMode, 6);
    CPolyline* shape = m_gl->m_pCurShape;
    // Drag the corner (200, 200) to (250, 260).
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(200, 200));
    QTest::mouseMove(m_gl, Client(250, 260));
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(250, 260));
    EXPECT_NEAR(shape->GetVertex(2).m_dX, 250, 1e-4);
    EXPECT_NEAR(shape->GetVertex(2).m_dY, 260, 1e-4);
    // The release lets go of the vertex. If it stayed selected, later mouse movement could still
    // act on it.
    EXPECT_EQ(shape->m_nSelVertex, -1);
    // A right click on a vertex deletes it; the closed outline stays closed.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(200, 0));
    EXPECT_EQ(shape->GetCount(), 4);
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(0, 0));
    // (0, 0) is both the first and the last of the four remaining vertices. Dropping both and
    // repeating the new first vertex leaves three, (250, 260), (0, 200), (250, 260), which is
    // still closed.
    EXPECT_EQ(shape->GetCount(), 3);
    EXPECT_TRUE(shape->IsClosed());
    // A right click on empty space opens the edit menu.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(400, 300));
    EXPECT_EQ(QApplication::activePopupWidget(), m_gl->Menu(491));
    QApplication::activePopupWidget()->close();
    // Switches the edit menu from 491 to 495; the place clicked and the mode are the same as
    // before.
    m_gl->SetTemplateMenu(true);
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(400, 300));
    EXPECT_EQ(QApplication::activePopupWidget(), m_gl->Menu(495));
}

TEST_F(StaticGLTest, MenusCarryLanguageTextsAndCommands) {
    // Entry i holds the text "T" followed by i, so a translated menu item shows which table index
    // it took. The table needs more than 897 entries because that is the highest index used.
    std::vector<CString> texts(900);
    for (int i = 0; i < 900; ++i)
        texts[i].Format("T%d", i);
    g_LangTable.SetTexts(texts);
    m_gl->TranslateMenus();
    // The table is global, so it is emptied at once; the menus must keep the texts they were
    // given.
    g_LangTable.Clear();
    // Joins the text and command number of each action, so one list comparison checks wording,
    // order and command together.
    auto items = [&](int menu) {
        QStringList list;
        for (QAction* a : m_gl->Menu(menu)->actions())
            list << a->text() + "=" + QString::number(a->data().toInt());
        return list;
    };
    EXPECT_EQ(items(489), (QStringList{"T891=33217", "T892=33229", "T893=33275"}));
    EXPECT_EQ(items(490), (QStringList{"T73=33219", "T74=33221", "T75=33223"}));
    // The last item carries fixed text: it has no index in the language table and reads the same
    // after translation.
    EXPECT_EQ(items(491), (QStringList{"T894=33225", "T895=33227", "Make template=33306"}));
    EXPECT_EQ(items(495), (QStringList{"T894=33225", "T895=33227", "T896=33247", "T897=33248"}));
    // Without language texts the resource texts stay.
    m_gl->TranslateMenus();
    EXPECT_EQ(m_gl->Menu(490)->actions()[0]->text(), QString::fromUtf8("取消"));

    // Right button up in mode -1 and in a drawing mode.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_EQ(QApplication::activePopupWidget(), m_gl->Menu(489));
    QSignalSpy make(m_gl, &CStaticGL::MakeTemplate);
    QApplication::activePopupWidget()->close();
    // Triggering the action goes through the menu's own connection to the command, a path that the
    // direct OnCommand calls elsewhere skip.
    m_gl->Menu(489)->actions()[1]->trigger();  // "draw polygon"
    EXPECT_EQ(m_gl->m_nMode, 4);
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_EQ(QApplication::activePopupWidget(), m_gl->Menu(490));
    QApplication::activePopupWidget()->close();
    m_gl->Menu(490)->actions()[0]->trigger();
    EXPECT_EQ(m_gl->m_nMode, -1);
    m_gl->Menu(491)->actions()[2]->trigger();
    EXPECT_EQ(make.count(), 1);
}

// Moves polylines between m_shapes and m_drawnPolylines. The pointers themselves change lists,
// with no copy made, so ownership must pass exactly once; the comparisons with second and third
// rely on that.
TEST_F(StaticGLTest, TemplateAndCuttingContourCommands) {
    std::vector<CPolyline*> source = {Outline({{0, 0}, {1, 0}}), Outline({{0, 0}, {2, 0}}),
                                      Outline({{0, 0}, {3, 0}})};
    m_gl->AddShapes(source, 0.0, 1.0, true);
    for (CPolyline* p : source)
        delete p;
    CPolyline* second = m_gl->m_shapes[1];
    CPolyline* third = m_gl->m_shapes[2];
    // Selects index 2 before index 1 by filling the parallel arrays directly. The command must
    // keep this order in the target list, although removing entries from m_shapes shifts the
    // positions behind them.
    m_gl->m_selKinds.Add(CStaticGL::kShape);
    m_gl->m_selIndices.Add(2);
    m_gl->m_selKinds.Add(CStaticGL::kShape);
    m_gl->m_selIndices.Add(1);
    second->m_bDashed = third->m_bDashed = true;
    m_gl->m_nMode = 2;
    m_gl->OnCommand(CStaticGL::ID_SET_TEMPLATE_CONTOUR);
    ASSERT_EQ(m_gl->m_drawnPolylines.size(), 2u);
    EXPECT_EQ(m_gl->m_drawnPolylines[0], third) << "in selection order";
    EXPECT_EQ(m_gl->m_drawnPolylines[1], second);
    EXPECT_FALSE(second->m_bDashed);
    EXPECT_EQ(m_gl->m_shapes.size(), 1u);
    EXPECT_EQ(m_gl->m_nMode, -1);
    // A later delete of another item leaves them alone.
    m_gl->m_selKinds.Add(CStaticGL::kShape);
    m_gl->m_selIndices.Add(0);
    m_gl->m_nMode = 6;
    m_gl->DeleteSelected();
    EXPECT_TRUE(m_gl->m_shapes.empty());
    EXPECT_EQ(m_gl->m_drawnPolylines.size(), 2u);
    // And back: a selected drawn polyline becomes a shape.
    m_gl->m_selKinds.Add(CStaticGL::kDrawnPolyline);
    // Index 1 of the drawn polylines is second, because third was moved first. The same object
    // comes back to m_shapes.
    m_gl->m_selIndices.Add(1);
    m_gl->OnCommand(CStaticGL::ID_SET_CUT_CONTOUR);
    ASSERT_EQ(m_gl->m_shapes.size(), 1u);
    EXPECT_EQ(m_gl->m_shapes[0], second);
    EXPECT_EQ(m_gl->m_drawnPolylines.size(), 1u);
    // Clear removes the lists but not the point marks.
    m_gl->m_pointMarks.push_back(new CPoint3D(1, 1, 0));
    m_gl->OnCommand(CStaticGL::ID_CLEAR_ALL);
    EXPECT_TRUE(m_gl->m_shapes.empty());
    EXPECT_TRUE(m_gl->m_drawnPolylines.empty());
    EXPECT_EQ(m_gl->m_pointMarks.size(), 1u);
    EXPECT_TRUE(m_gl->m_bShowDrawnPolylines);
}

TEST_F(StaticGLTest, AddShapesAndCopiesBetweenControls) {
    std::vector<CPolyline*> source = {Outline({{1, 2}, {3, 4}})};
    // This flag travels with the copy and is what separates the traced shapes from the others
    // below: source carries it, own does not.
    source[0]->m_bCentreMark = true;
    // The height is scaled along with the coordinates: (3, 4) at offset 3 and scale 2 becomes (6,
    // 8) with z 6.
    m_gl->AddShapes(source, 3.0, 2.0, true);
    ASSERT_EQ(m_gl->m_shapes.size(), 1u);
    EXPECT_DOUBLE_EQ(m_gl->m_shapes[0]->GetVertex(1).m_dX, 6.0);
    EXPECT_DOUBLE_EQ(m_gl->m_shapes[0]->GetVertex(1).m_dY, 8.0);
    EXPECT_DOUBLE_EQ(m_gl->m_shapes[0]->GetVertex(1).m_dZ, 6.0);
    EXPECT_TRUE(m_gl->m_shapes[0]->m_bCentreMark);
    EXPECT_EQ(source[0]->GetCount(), 2) << "the source stays the caller's";
    // Without replace-all only the traced shapes are replaced.
    std::vector<CPolyline*> own = {Outline({{0, 0}, {5, 5}})};
    m_gl->AddShapes(own, 0.0, 1.0, false);
    EXPECT_EQ(m_gl->m_shapes.size(), 1u) << "the traced shape went, the new one came";
    // The unflagged shape from own survives this call and the flagged one is added beside it, so
    // the count grows to 2. The empty call that follows takes the flagged one out again.
    m_gl->AddShapes(source, 0.0, 1.0, false);
    EXPECT_EQ(m_gl->m_shapes.size(), 2u);
    m_gl->AddShapes({}, 0.0, 1.0, false);
    ASSERT_EQ(m_gl->m_shapes.size(), 1u) << "an empty source only removes";
    EXPECT_DOUBLE_EQ(m_gl->m_shapes[0]->GetVertex(1).m_dX, 5.0);

    m_gl->m_drawnPolylines.push_back(Outline({{7, 7}, {8, 8}}));
    // Replace-all leaves one shape, and the next call adds a second because the first is not a
    // traced one. Together with the drawn polyline at (7, 7) that makes the three shapes expected
    // in the other control.
    m_gl->AddShapes(own, 0.0, 1.0, true);
    m_gl->AddShapes(own, 0.0, 1.0, false);
    CStaticGL other;
    // Shapes and drawn polylines both arrive as shapes, shapes first, as new objects. The
    // receiving control is never shown or fitted, so the copying can't depend on a prepared view.
    other.AddPolylinesFrom(m_gl);
    EXPECT_EQ(other.m_shapes.size(), 3u);
    EXPECT_TRUE(other.m_drawnPolylines.empty());
    EXPECT_NE(other.m_shapes[2], m_gl->m_drawnPolylines[0]);
    EXPECT_DOUBLE_EQ(other.m_shapes[2]->GetVertex(0).m_dX, 7.0);
    other.AddPolylinesFrom(nullptr);
    EXPECT_EQ(other.m_shapes.size(), 3u);
    for (CPolyline* p : source)
        delete p;
    for (CPolyline* p : own)
        delete p;
}

// With origin 2 both axes are mirrored: world (0, 0) lies near the upper right at (600 - 60, 40),
// and x grows to the left while y grows downwards. The far corner (6000, 4000) lands at (60, 360).
TEST_F(StaticGLTest, FitWithOriginCornersAndAnEmptyArea) {
    m_card.m_Para.m_bOriginPosition = 2;
    m_gl->InitOpenGL(m_gl, CRect(0, 0, 600, 400), CRect(0, 0, 6000, 4000), CRect());
    double x = 0, y = 0, z = 0;
    m_gl->WorldToScreen(0, 0, 0, x, y, z);
    EXPECT_NEAR(x, 540, 1e-3);
    EXPECT_NEAR(y, 40, 1e-3);
    m_gl->WorldToScreen(6000, 4000, 0, x, y, z);
    EXPECT_NEAR(x, 60, 1e-3);
    EXPECT_NEAR(y, 360, 1e-3);
    // An area without width or height is treated as 0.01 units in size to avoid dividing by zero.
    // The smaller window side decides, so the zoom becomes 0.8 * 400 / 0.01 = 32000, large but
    // finite.
    m_gl->InitOpenGL(m_gl, CRect(0, 0, 600, 400), CRect(0, 0, 0, 0), CRect());
    EXPECT_FLOAT_EQ(m_gl->m_fZoom, 0.8f * 400 / 0.01f);
    EXPECT_TRUE(std::isfinite(m_gl->m_fZoom));
}

TEST_F(StaticGLTest, RegionCornerDragAndPointMarks) {
    UnitZoom();
    m_gl->m_rcRegion = CRect(100, 250, 300, 50);
    // Corner 2 (right, top) dragged left of the left edge: normalised on release.
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(300, 250));
    EXPECT_EQ(m_gl->m_nMode, 11);
    QTest::mouseMove(m_gl, Client(40, 260));
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(40, 260));
    EXPECT_EQ(m_gl->m_nMode, -1);
    EXPECT_LT(m_gl->m_rcRegion.left, m_gl->m_rcRegion.right);
    // Edges that followed the mouse may differ by one unit because the region holds whole numbers;
    // the edge that was not dragged must be exact.
    EXPECT_NEAR(m_gl->m_rcRegion.left, 40, 1);
    EXPECT_EQ(m_gl->m_rcRegion.right, 100);
    EXPECT_NEAR(m_gl->m_rcRegion.top, 260, 1);

    // Point-mark mode: a double click places a mark, a click picks it, a drag moves it.
    m_gl->SetMode(7);
    // The window system sends press and release before the double click.
    Click(400, 300);
    QTest::mouseDClick(m_gl, Qt::LeftButton, Qt::NoModifier, Client(400, 300));
    ASSERT_EQ(m_gl->m_pointMarks.size(), 1u);
    EXPECT_NEAR(m_gl->m_pointMarks[0]->m_dX, 400, 1e-4);
    // Picking the mark changes mode 7 to 8, and the drag below relies on that selection.
    Click(400, 300);
    EXPECT_EQ(m_gl->m_nMode, 8);
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(400, 300));
    QTest::mouseMove(m_gl, Client(420, 310));
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(420, 310));
    EXPECT_NEAR(m_gl->m_pointMarks[0]->m_dX, 420, 1e-4);
    EXPECT_NEAR(m_gl->m_pointMarks[0]->m_dY, 310, 1e-4);
    // A right click hides the selected mark and returns to mode 7.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(420, 310));
    // The mark is hidden but stays in the list.
    EXPECT_TRUE(m_gl->m_pointMarks[0]->m_bHidden);
    EXPECT_EQ(m_gl->m_nMode, 7);
}

TEST_F(StaticGLTest, PanningAndDisabledPaint) {
    const float x = m_gl->m_fOffsetX, y = m_gl->m_fOffsetY;
    QTest::mousePress(m_gl, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(m_gl, QPoint(130, 80));
    QTest::mouseRelease(m_gl, Qt::MiddleButton, Qt::NoModifier, QPoint(130, 80));
    // The mouse moved 30 pixels right and 20 up. Client y shrinks when moving up while the y
    // offset counts from the bottom, so 100 to 80 adds 20.
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetX, x + 30);
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetY, y + 20);
    EXPECT_FALSE(m_gl->m_bPanning);

    const QImage before = m_gl->grabFramebuffer();
    // With painting off the shapes are still stored, but the frame keeps its old content until
    // painting is enabled again.
    m_gl->EnablePaint(false);
    AddTwoShapes();
    const QImage after = m_gl->grabFramebuffer();
    // The count is compared with the earlier frame and not with zero, so other pixels close to red
    // do not disturb the result.
    EXPECT_EQ(CountColor(after, 0, 0, 599, 399, kRed, 30), CountColor(before, 0, 0, 599, 399, kRed, 30));
    m_gl->EnablePaint(true);
    const QImage shown = m_gl->grabFramebuffer();
    EXPECT_GT(CountColor(shown, 0, 0, 599, 399, kRed, 30), CountColor(before, 0, 0, 599, 399, kRed, 30) + 50);
}

// ---- control curves and Bezier curve sets ----

TEST_F(StaticGLTest, ShowsPictureShapesControlCurveAndBezierSet) {
    const fs::path picture = ProgramFolder() / "curves_background.png";
    cv::imwrite(picture.string(), cv::Mat(2000, 3000, CV_8UC3, cv::Scalar(200, 230, 250)));
    m_gl->SetImagePath(picture.string().c_str());
    m_gl->SetImageSource(false);
    m_gl->SetReloadImage(true);
    AddTwoShapes();
    m_gl->m_ctrlCurves.push_back(Curve({{3500, 2500}, {4200, 3400}, {5000, 2600}, {5600, 3300}}));
    std::vector<CKrvBezierCurves*> sets = {Chain({{200, 300}, {900, 800}, {1600, 300}})};
    // Takes the vector by reference and empties it, which shows the caller that the sets are no
    // longer its own to delete.
    m_gl->SetBezierCurves(sets);
    EXPECT_TRUE(sets.empty()) << "the control takes the sets over";
    const QImage image = m_gl->grabFramebuffer();
    SaveScreenshot(image, "staticgl_curves");
    EXPECT_TRUE(m_gl->m_bImageReady);
    EXPECT_TRUE(Near(image, 300, 1500, QColor(250, 230, 200), 0)) << "the picture";
    EXPECT_TRUE(Near(image, 1500, 1000, kRed)) << "the square";
    EXPECT_TRUE(Near(image, 3500, 500, kRed)) << "the triangle";
    // The control curve passes through its picked points; the Bezier set through its anchors.
    for (const auto& p : std::vector<std::pair<double, double>>{{4200, 3400}, {5000, 2600}})
        EXPECT_TRUE(Near(image, p.first, p.second, kRed)) << "control curve at " << p.first;
    // The midpoint of (200, 300) and (900, 800) is (550, 550). It lies on the curve because the
    // chain's segments are straight.
    EXPECT_TRUE(Near(image, 550, 550, kRed)) << "Bezier set, first segment";
    EXPECT_TRUE(Near(image, 1250, 550, kRed)) << "Bezier set, second segment";
    // This point lies straight below the peak at (900, 800), so red here would mean a stray line
    // joining the two outer anchors.
    EXPECT_TRUE(Near(image, 900, 300, QColor(250, 230, 200), 0)) << "between the segments: picture";

    // Hidden lists are not drawn.
    m_gl->m_bShowCtrlCurves = m_gl->m_bShowBezierCurves = false;
    const QImage hidden = m_gl->grabFramebuffer();
    EXPECT_FALSE(Near(hidden, 4200, 3400, kRed));
    EXPECT_FALSE(Near(hidden, 550, 550, kRed));
}

// Follows the pen through press, drag and release. The first press and drag set a start anchor and
// handle; each later one sets an end anchor and pulls its tangent, and the release completes the
// segment. A new segment takes its start from the previous one.
TEST_F(StaticGLTest, BezierPenDrawsFinishesAndCloses) {
    UnitZoom();
    m_gl->Menu(489)->actions()[0]->trigger();  // "draw curve"
    ASSERT_EQ(m_gl->m_nMode, 9);
    CKrvBezierCurves* set = m_gl->m_pCurBezier;
    ASSERT_NE(set, nullptr);
    // Press and drag: the first anchor and its handle.
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(100, 100));
    QTest::mouseMove(m_gl, Client(100, 160));
    ASSERT_NE(set->m_pCurBezier, nullptr);
    EXPECT_NEAR(set->m_pCurBezier->m_ptHandle[0].m_dY, 160, 1e-4);
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(100, 160));
    ASSERT_NE(set->m_pCurBezier, nullptr) << "the first segment waits for its end anchor";
    // Handle 0 is done, and the point the next press will place is number 2, the end anchor.
    EXPECT_EQ(set->m_pCurBezier->m_nDragPoint, 2);
    EXPECT_EQ(set->m_pLastBezier, nullptr);
    // The next press places the end anchor; dragging pulls the mirrored tangent.
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(250, 100));
    QTest::mouseMove(m_gl, Client(250, 40));
    CBezier* first = set->m_pCurBezier;
    EXPECT_NEAR(first->m_ptAnchor[1].m_dX, 250, 1e-4);
    // The handle is 2 * 100 - 40 = 160: the mouse pulls the outgoing tangent, and the stored
    // incoming handle lies on the opposite side of the anchor.
    EXPECT_NEAR(first->m_ptHandle[1].m_dY, 160, 1e-4) << "the mouse point mirrored about the anchor";
    const QImage drawing = m_gl->grabFramebuffer();
    SaveScreenshot(drawing, "staticgl_bezier_drawing");
    // The curve peaks at y 100 + 0.75 * 60 = 145, which is row 195 from the bottom with the offset
    // of 50, inside the counted rows 140 to 220.
    EXPECT_GT(CountColor(drawing, 150, 140, 300, 220, QColor(255, 0, 255), 30), 20) << "segment in magenta";
    EXPECT_TRUE(Near(drawing, 100, 130, kBlue)) << "start handle line";
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(250, 40));
    EXPECT_EQ(set->m_pCurBezier, nullptr);
    EXPECT_EQ(set->m_pLastBezier, first);
    // The sampled points exist as soon as the segment is released, before the whole set is
    // finished.
    EXPECT_FALSE(set->m_vecPoints.empty());
    EXPECT_EQ(set->m_bComplete, 1);
    // The next segment continues smoothly: its start handle mirrors the last end handle.
    Drag(400, 150, 400, 120);
    ASSERT_EQ(set->m_vecBeziers.size(), 2u);
    const CBezier* second = set->m_vecBeziers[1];
    EXPECT_NEAR(second->m_ptAnchor[0].m_dX, 250, 1e-4);
    // The previous end handle is (250, 160), mirrored about (250, 100) to y 40, so the tangent has
    // no kink at the joint.
    EXPECT_NEAR(second->m_ptHandle[0].m_dY, 40, 1e-4);
    EXPECT_NEAR(second->m_ptAnchor[1].m_dX, 400, 1e-4);

    // Anchors drawn before the segment under way have the size of its points (8): a pixel 3 to
    // the left and below the first anchor is red, 6 away is not; the curve leaves upwards.
    const QImage anchors = m_gl->grabFramebuffer();
    SaveScreenshot(anchors, "staticgl_bezier_anchors");
    const QPoint a = Client(100, 100);
    EXPECT_TRUE(Matches(PixelAt(anchors, a.x() - 3, anchors.height() - 1 - (a.y() + 3)), kRed, 40));
    EXPECT_TRUE(Matches(PixelAt(anchors, a.x() - 6, anchors.height() - 1 - (a.y() + 6)), kWhite, 40));
    // Without a segment under way the last segment's mirrored end handle shows in blue.
    EXPECT_TRUE(Near(anchors, 400 + (400 - second->m_ptHandle[1].m_dX),
                     150 + (150 - second->m_ptHandle[1].m_dY), kBlue, 2));

    // Closing adds a segment from the last end anchor back to the first start anchor.
    m_gl->OnCommand(CStaticGL::ID_DRAW_CLOSE);
    EXPECT_EQ(m_gl->m_nMode, -1);
    EXPECT_EQ(m_gl->m_pCurBezier, nullptr);
    ASSERT_EQ(m_gl->m_bezierCurves.size(), 1u);
    ASSERT_EQ(set->m_vecBeziers.size(), 3u);
    const CBezier* closing = set->m_vecBeziers[2];
    EXPECT_NEAR(closing->m_ptAnchor[0].m_dX, 400, 1e-4);
    EXPECT_NEAR(closing->m_ptAnchor[1].m_dX, 100, 1e-4);
    EXPECT_NEAR(closing->m_ptAnchor[1].m_dY, 100, 1e-4);
    // Both handles of the closing segment are mirror images, which keeps the curve smooth at both
    // joints: x 2 * 400 - 400 = 400 at the start, y 2 * 100 - 160 = 40 at the end.
    EXPECT_NEAR(closing->m_ptHandle[0].m_dX, 2 * 400 - second->m_ptHandle[1].m_dX, 1e-4);
    EXPECT_NEAR(closing->m_ptHandle[1].m_dY, 2 * 100 - 160, 1e-4) << "mirrors the first start handle";
    EXPECT_EQ(set->m_bClosed, 1);
    // The samples were recomputed after closing, since the last one now lies at the first anchor.
    EXPECT_NEAR(set->m_vecPoints.back().m_dX, 100, 1e-3);

    // Finishing stores the set open.
    m_gl->OnCommand(CStaticGL::ID_DRAW_CURVE);
    Drag(0, 0, 0, 30);
    Drag(60, 0, 60, -30);
    QTest::keyClick(m_gl, Qt::Key_Return);
    ASSERT_EQ(m_gl->m_bezierCurves.size(), 2u);
    EXPECT_EQ(m_gl->m_bezierCurves[1]->m_vecBeziers.size(), 1u);
    EXPECT_EQ(m_gl->m_bezierCurves[1]->m_bClosed, 0);
    // Escape drops a set under way.
    m_gl->OnCommand(CStaticGL::ID_DRAW_CURVE);
    Drag(0, 0, 0, 30);
    Drag(60, 0, 60, -30);
    QTest::keyClick(m_gl, Qt::Key_Escape);
    EXPECT_EQ(m_gl->m_bezierCurves.size(), 2u);
    EXPECT_EQ(m_gl->m_pCurBezier, nullptr);
    EXPECT_EQ(m_gl->m_nMode, -1);
}

TEST_F(StaticGLTest, BezierSetWithoutAFinishedSegment) {
    UnitZoom();
    // Only the first anchor and its handle: nothing to close from or to store.
    for (int command : {CStaticGL::ID_DRAW_CLOSE, CStaticGL::ID_DRAW_FINISH}) {
        m_gl->OnCommand(CStaticGL::ID_DRAW_CURVE);
        Drag(0, 0, 0, 30);
        // The list holds one segment although it has no end anchor yet, so a check for an empty
        // list would not be enough to reject it.
        ASSERT_EQ(m_gl->m_pCurBezier->m_vecBeziers.size(), 1u);
        m_gl->OnCommand(command);
        EXPECT_TRUE(m_gl->m_bezierCurves.empty()) << command;
        EXPECT_EQ(m_gl->m_pCurBezier, nullptr);
        EXPECT_EQ(m_gl->m_nMode, -1);
    }
    // No segment at all.
    m_gl->OnCommand(CStaticGL::ID_DRAW_CURVE);
    m_gl->OnCommand(CStaticGL::ID_DRAW_CLOSE);
    EXPECT_TRUE(m_gl->m_bezierCurves.empty());
    // Enter while the end anchor is held down: the segment has both anchors and is kept.
    m_gl->OnCommand(CStaticGL::ID_DRAW_CURVE);
    Drag(0, 0, 0, 30);
    // The button is still down when Return arrives, so finishing has to complete the segment
    // itself instead of waiting for the release, including the sampling.
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(80, 0));
    QTest::keyClick(m_gl, Qt::Key_Return);
    ASSERT_EQ(m_gl->m_bezierCurves.size(), 1u);
    ASSERT_EQ(m_gl->m_bezierCurves[0]->m_vecBeziers.size(), 1u);
    EXPECT_NEAR(m_gl->m_bezierCurves[0]->m_vecBeziers[0]->m_ptAnchor[1].m_dX, 80, 1e-4);
    EXPECT_FALSE(m_gl->m_bezierCurves[0]->m_vecPoints.empty());
    // This release arrives after the drawing has ended. It balances the earlier press, so the next
    // drawing starts with the button up.
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(80, 0));
    // Closing a set whose last press still waits for its release keeps the finished segments
    // and closes from the last one.
    m_gl->OnCommand(CStaticGL::ID_DRAW_CURVE);
    Drag(0, 0, 0, 30);
    Drag(80, 0, 80, -30);
    m_gl->OnCommand(CStaticGL::ID_DRAW_CLOSE);
    ASSERT_EQ(m_gl->m_bezierCurves.size(), 2u);
    // Two drags make one finished segment, and closing adds the second.
    EXPECT_EQ(m_gl->m_bezierCurves[1]->m_vecBeziers.size(), 2u);
    EXPECT_EQ(m_gl->m_bezierCurves[1]->m_bClosed, 1);
}

TEST_F(StaticGLTest, EditsAnchorsAndHandlesOfASelectedBezierSet) {
    UnitZoom();
    std::vector<CKrvBezierCurves*> sets = {Chain({{0, 0}, {100, 0}, {200, 0}})};
    m_gl->SetBezierCurves(sets);
    CKrvBezierCurves* set = m_gl->m_bezierCurves[0];
    // (50, 0) is halfway between the anchors and clear of the handles at 33.3 and 66.7, so the
    // click hits the curve itself. In the idle mode it selects the set; the same kind of click in
    // mode 10 inserts an anchor.
    Click(50, 0);
    ASSERT_EQ(m_gl->m_nMode, 10);
    EXPECT_EQ(m_gl->m_pCurBezier, set);
    EXPECT_TRUE(set->m_bSelected);
    // A click on an anchor selects it and shows the handles of its two segments.
    Click(100, 0);
    EXPECT_EQ(set->GetSelectedIndex(), 4);
    // An inner anchor belongs to two segments: it ends segment 0 and starts segment 1, so both
    // must be remembered for their handles.
    EXPECT_EQ(set->m_pHandleBezier[0], set->m_vecBeziers[0]);
    EXPECT_EQ(set->m_pHandleBezier[1], set->m_vecBeziers[1]);
    // Pressed again it is dragged; the handles keep their offsets.
    Drag(100, 0, 100, 40);
    EXPECT_EQ(set->GetSelectedIndex(), 4);
    EXPECT_NEAR(set->m_vecBeziers[0]->m_ptAnchor[1].m_dY, 40, 1e-4);
    // The handle keeps its x of 66.7 and goes up by 40 with the anchor. Both copies of the shared
    // anchor must move together, or the curve would break apart at the joint.
    EXPECT_NEAR(set->m_vecBeziers[0]->m_ptHandle[1].m_dX, 200.0 / 3, 1e-3);
    EXPECT_NEAR(set->m_vecBeziers[0]->m_ptHandle[1].m_dY, 40, 1e-4);
    EXPECT_NEAR(set->m_vecBeziers[1]->m_ptAnchor[0].m_dY, 40, 1e-4);
    EXPECT_NEAR(set->m_vecBeziers[1]->m_ptHandle[0].m_dY, 40, 1e-4);
    const bool resampled = std::any_of(set->m_vecPoints.begin(), set->m_vecPoints.end(),
                                       [](const CPoint3D& p) { return std::fabs(p.m_dY - 40) < 0.5; });
    EXPECT_TRUE(resampled);
    const QImage handles = m_gl->grabFramebuffer();
    SaveScreenshot(handles, "staticgl_bezier_edit");
    // The handle points in (1, 0, 0.1), around the blue handle line drawn over their centres.
    const QPoint h = Client(200.0 / 3, 40);
    const int hy = handles.height() - 1 - h.y();
    EXPECT_GT(CountColor(handles, h.x() - 4, hy - 4, h.x() + 4, hy + 4, QColor(255, 0, 26), 10), 10);
    EXPECT_TRUE(Near(handles, 85, 40, kBlue, 1)) << "the handle line";

    // Dragging a handle moves the opposite one as its mirror image.
    const CPoint3D handle = set->m_vecBeziers[0]->m_ptHandle[1];
    Drag(handle.m_dX, handle.m_dY, 60, 60);
    // Mirrored about the anchor (100, 40), (60, 60) gives (2 * 100 - 60, 2 * 40 - 60) = (140, 20).
    EXPECT_NEAR(set->m_vecBeziers[0]->m_ptHandle[1].m_dX, 60, 1e-4);
    EXPECT_NEAR(set->m_vecBeziers[1]->m_ptHandle[0].m_dX, 140, 1e-4);
    EXPECT_NEAR(set->m_vecBeziers[1]->m_ptHandle[0].m_dY, 20, 1e-4);
    // With Ctrl only the dragged handle moves.
    Drag(140, 20, 150, 30, Qt::ControlModifier);
    EXPECT_NEAR(set->m_vecBeziers[1]->m_ptHandle[0].m_dX, 150, 1e-4);
    EXPECT_NEAR(set->m_vecBeziers[0]->m_ptHandle[1].m_dX, 60, 1e-4);
    // Handles that are no longer mirror images stay independent without Ctrl.
    Drag(150, 30, 155, 35);
    EXPECT_NEAR(set->m_vecBeziers[0]->m_ptHandle[1].m_dX, 60, 1e-4);

    // A click on the curve inserts an anchor; Shift-click on an anchor removes it again.
    CPoint3D middle = set->m_vecBeziers[0]->PointAt(0.5f);
    Click(middle.m_dX, middle.m_dY);
    ASSERT_EQ(set->m_vecBeziers.size(), 3u);
    // The new anchor takes over the joint between segments 0 and 1, so the index is again 4, and
    // the old joint moves one segment on.
    EXPECT_EQ(set->GetSelectedIndex(), 4);
    const CPoint3D inserted = set->m_vecBeziers[1]->m_ptAnchor[0];
    Click(inserted.m_dX, inserted.m_dY, Qt::ShiftModifier);
    EXPECT_EQ(set->m_vecBeziers.size(), 2u);
    // Removing the inserted anchor joins its two segments, and the first one ends at (100, 40)
    // again.
    EXPECT_NEAR(set->m_vecBeziers[0]->m_ptAnchor[1].m_dY, 40, 1e-4);
    // A click on nothing forgets the handles.
    Click(100, 200);
    EXPECT_EQ(set->GetSelectedIndex(), -1);
    EXPECT_EQ(set->m_pHandleBezier[0], nullptr);
    EditMenuThenDoubleClick(100, 200);
    EXPECT_EQ(m_gl->m_pCurBezier, nullptr);
    EXPECT_FALSE(set->m_bSelected);
}

TEST_F(StaticGLTest, DrawsAndEditsAControlCurve) {
    UnitZoom();
    // The owner starts the drawing with a curve of its own.
    m_gl->m_pCurCtrlCurve = new CKrvCtrlCurve;
    // The curve must be assigned before mode 0 is set, since clicks in that mode add points to it.
    // The control takes it over: finishing stores this same object, while cancelling or finishing
    // with too few points drops it.
    m_gl->SetMode(0);
    Click(0, 0);
    Click(100, 0);
    Click(200, 6, Qt::ShiftModifier);
    CKrvCtrlCurve* curve = m_gl->m_pCurCtrlCurve;
    ASSERT_EQ(curve->m_vecPicked.size(), 3u);
    EXPECT_NEAR(curve->m_vecPicked[2].m_dY, 0, 1e-4) << "Shift keeps the last point's y";
    EXPECT_FALSE(curve->m_vecCurve.empty());
    const QImage drawing = m_gl->grabFramebuffer();
    EXPECT_TRUE(Near(drawing, 100, 0, kRed, 1)) << "the curve under way and its points";
    QTest::keyClick(m_gl, Qt::Key_Return);
    ASSERT_EQ(m_gl->m_ctrlCurves.size(), 1u);
    EXPECT_EQ(m_gl->m_ctrlCurves[0], curve);
    EXPECT_EQ(curve->m_bClosed, 0);
    EXPECT_EQ(m_gl->m_nMode, -1);
    EXPECT_EQ(m_gl->m_pCurCtrlCurve, nullptr);

    // Fewer than two points are not stored; closing repeats the first point.
    m_gl->m_pCurCtrlCurve = new CKrvCtrlCurve;
    m_gl->SetMode(0);
    Click(0, 200);
    // With a single point there is no curve to store, so the list stays at 1 and the next drawing
    // needs a new object.
    m_gl->OnCommand(CStaticGL::ID_DRAW_FINISH);
    EXPECT_EQ(m_gl->m_ctrlCurves.size(), 1u);
    m_gl->m_pCurCtrlCurve = new CKrvCtrlCurve;
    m_gl->SetMode(0);
    Click(300, 200);
    Click(400, 300);
    Click(300, 300);
    m_gl->OnCommand(CStaticGL::ID_DRAW_CLOSE);
    ASSERT_EQ(m_gl->m_ctrlCurves.size(), 2u);
    const CKrvCtrlCurve* closed = m_gl->m_ctrlCurves[1];
    // Three clicks and the repeated first point make four.
    ASSERT_EQ(closed->m_vecPicked.size(), 4u);
    EXPECT_NEAR(closed->m_vecPicked[3].m_dX, 300, 1e-4);
    EXPECT_NEAR(closed->m_vecPicked[3].m_dY, 200, 1e-4);
    EXPECT_EQ(closed->m_bClosed, 1);

    // A click on the first curve selects it for editing; a picked point is dragged.
    Click(50, 0);
    ASSERT_EQ(m_gl->m_nMode, 1);
    EXPECT_EQ(m_gl->m_pCurCtrlCurve, curve);
    Drag(100, 0, 100, 50);
    EXPECT_NEAR(curve->m_vecPicked[1].m_dY, 50, 1e-4);
    EXPECT_FALSE(curve->m_bDragPoint);
    EXPECT_EQ(curve->m_nSelected, -1);
    // Checks that the curve was sampled again after the drag, and not just that the picked point
    // changed: some sample must now lie close to y 50.
    const bool rebuilt = std::any_of(curve->m_vecCurve.begin(), curve->m_vecCurve.end(),
                                     [](const CPoint3D& p) { return std::fabs(p.m_dY - 50) < 1; });
    EXPECT_TRUE(rebuilt);
    // A right click on a picked point deletes it; elsewhere it opens the edit menu.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(100, 50));
    EXPECT_EQ(curve->m_vecPicked.size(), 2u);
    // (100, 300) is clear of this curve's two remaining points, so the right click opens the menu
    // and deletes nothing.
    EditMenuThenDoubleClick(100, 300);
    EXPECT_EQ(m_gl->m_pCurCtrlCurve, nullptr);
    EXPECT_FALSE(curve->m_bSelected);
    // Escape in mode 0 drops the curve under way.
    m_gl->m_pCurCtrlCurve = new CKrvCtrlCurve;
    m_gl->SetMode(0);
    Click(0, 300);
    QTest::keyClick(m_gl, Qt::Key_Escape);
    EXPECT_EQ(m_gl->m_pCurCtrlCurve, nullptr);
    EXPECT_EQ(m_gl->m_ctrlCurves.size(), 2u);
}

TEST_F(StaticGLTest, MovesDeletesAndConvertsCurves) {
    UnitZoom();
    m_gl->m_ctrlCurves.push_back(Curve({{0, 0}, {100, 50}, {200, 0}}));
    std::vector<CKrvBezierCurves*> sets = {Chain({{0, 200}, {200, 200}})};
    m_gl->SetBezierCurves(sets);
    Click(0, 0);
    ASSERT_EQ(m_gl->m_nMode, 1);
    // Clicking the control curve opened it in edit mode 1; going back to idle lets the Shift-click
    // add the Bezier set to the selection.
    m_gl->m_nMode = -1;
    Click(100, 200, Qt::ShiftModifier);
    ASSERT_EQ(m_gl->m_selKinds.GetSize(), 2);
    EXPECT_EQ(m_gl->m_selKinds[0], CStaticGL::kCtrlCurve);
    EXPECT_EQ(m_gl->m_selKinds[1], CStaticGL::kBezierSet);
    EXPECT_EQ(m_gl->m_nMode, 2);
    // Move: mouse motion carries both by the motion since the last point.
    m_gl->OnCommand(CStaticGL::ID_MOVE_CURVE);
    ASSERT_EQ(m_gl->m_nMode, 3);
    // The first motion gives the reference point and the second moves the items by the difference,
    // (10, 30). Leaving out the first would make the shift depend on an earlier mouse position.
    MoveTo(100, 200);
    MoveTo(110, 230);
    EXPECT_NEAR(m_gl->m_ctrlCurves[0]->m_vecPicked[0].m_dX, 10, 1e-3);
    EXPECT_NEAR(m_gl->m_ctrlCurves[0]->m_vecPicked[0].m_dY, 30, 1e-3);
    EXPECT_NEAR(m_gl->m_bezierCurves[0]->m_vecBeziers[0]->m_ptAnchor[0].m_dY, 230, 1e-3);
    EXPECT_NEAR(m_gl->m_bezierCurves[0]->m_vecPoints.front().m_dY, 230, 1e-3) << "resampled";
    QTest::mouseDClick(m_gl, Qt::LeftButton, Qt::NoModifier, Client(110, 230));
    // The double click ends the move and returns to mode 2, with both items still selected for the
    // next command.
    EXPECT_EQ(m_gl->m_nMode, 2);

    // Command 33248 turns both into shape polylines through their sampled points.
    const std::vector<CPoint3D> curvePoints = m_gl->m_ctrlCurves[0]->m_vecCurve;
    const std::size_t setPoints = m_gl->m_bezierCurves[0]->m_vecPoints.size();
    m_gl->OnCommand(CStaticGL::ID_SET_CUT_CONTOUR);
    EXPECT_TRUE(m_gl->m_ctrlCurves.empty());
    EXPECT_TRUE(m_gl->m_bezierCurves.empty());
    ASSERT_EQ(m_gl->m_shapes.size(), 2u);
    ASSERT_EQ(m_gl->m_shapes[0]->GetCount(), static_cast<int>(curvePoints.size()));
    EXPECT_NEAR(m_gl->m_shapes[0]->GetVertex(5).m_dX, curvePoints[5].m_dX, 1e-9);
    EXPECT_EQ(m_gl->m_shapes[1]->GetCount(), static_cast<int>(setPoints));
    EXPECT_EQ(m_gl->m_nMode, -1);
    EXPECT_EQ(m_gl->m_selKinds.GetSize(), 0);

    // Delete in mode 1 and in mode 10 removes the edited item.
    m_gl->m_ctrlCurves.push_back(Curve({{0, 400}, {100, 400}}));
    m_gl->m_bezierCurves.push_back(Chain({{300, 400}, {400, 400}}));
    Click(50, 400);
    ASSERT_EQ(m_gl->m_nMode, 1);
    QTest::keyClick(m_gl, Qt::Key_Delete);
    EXPECT_TRUE(m_gl->m_ctrlCurves.empty());
    EXPECT_EQ(m_gl->m_pCurCtrlCurve, nullptr);
    Click(350, 400);
    ASSERT_EQ(m_gl->m_nMode, 10);
    QTest::keyClick(m_gl, Qt::Key_Delete);
    EXPECT_TRUE(m_gl->m_bezierCurves.empty());
    EXPECT_EQ(m_gl->m_pCurBezier, nullptr);
    EXPECT_EQ(m_gl->m_nMode, -1);
    // The polylines made earlier are untouched by either deletion.
    EXPECT_EQ(m_gl->m_shapes.size(), 2u);
}

// Copies must be deep: the objects, and the segments inside a Bezier set, have different addresses
// but the same point counts and closed flag. Otherwise both controls would delete the same curves.
TEST_F(StaticGLTest, CurvesAreCopiedClearedAndReplaced) {
    m_gl->m_ctrlCurves.push_back(Curve({{0, 0}, {100, 50}, {200, 0}}));
    m_gl->m_ctrlCurves[0]->m_bClosed = 1;
    m_gl->m_bezierCurves.push_back(Chain({{0, 0}, {100, 0}, {100, 100}}));
    CStaticGL other;
    other.AddPolylinesFrom(m_gl);
    ASSERT_EQ(other.m_ctrlCurves.size(), 1u);
    ASSERT_EQ(other.m_bezierCurves.size(), 1u);
    EXPECT_NE(other.m_ctrlCurves[0], m_gl->m_ctrlCurves[0]);
    EXPECT_EQ(other.m_ctrlCurves[0]->m_vecCurve.size(), m_gl->m_ctrlCurves[0]->m_vecCurve.size());
    EXPECT_EQ(other.m_ctrlCurves[0]->m_vecPicked.size(), 3u);
    EXPECT_EQ(other.m_ctrlCurves[0]->m_bClosed, 1);
    EXPECT_EQ(other.m_bezierCurves[0]->m_vecBeziers.size(), 2u);
    EXPECT_NE(other.m_bezierCurves[0]->m_vecBeziers[0], m_gl->m_bezierCurves[0]->m_vecBeziers[0]);
    EXPECT_EQ(other.m_bezierCurves[0]->m_vecPoints.size(), m_gl->m_bezierCurves[0]->m_vecPoints.size());

    // Replacing the Bezier sets discards a set under construction and forgets the edited one.
    other.OnDrawCurve();
    std::vector<CKrvBezierCurves*> sets = {Chain({{5, 5}, {6, 6}}), Chain({{7, 7}, {8, 8}})};
    other.SetBezierCurves(sets);
    EXPECT_EQ(other.m_pCurBezier, nullptr);
    EXPECT_EQ(other.m_bezierCurves.size(), 2u);
    EXPECT_TRUE(sets.empty());
    // Clearing deletes every list and the curve under construction, but not the point marks.
    other.m_pCurCtrlCurve = new CKrvCtrlCurve;
    other.SetMode(0);
    other.m_pointMarks.push_back(new CPoint3D(1, 1, 0));
    other.OnCommand(CStaticGL::ID_CLEAR_ALL);
    EXPECT_TRUE(other.m_ctrlCurves.empty());
    EXPECT_TRUE(other.m_bezierCurves.empty());
    EXPECT_EQ(other.m_pCurCtrlCurve, nullptr);
    EXPECT_EQ(other.m_pointMarks.size(), 1u);
    // The display flag stays on after clearing, so curves added later are visible.
    EXPECT_TRUE(other.m_bShowCtrlCurves);
    // Adding shapes forgets the current objects and discards one under construction.
    m_gl->OnDrawCurve();
    // Even with replace-all and an empty source the finished Bezier set remains; only the set
    // under construction is discarded.
    m_gl->AddShapes({}, 0.0, 1.0, true);
    EXPECT_EQ(m_gl->m_pCurBezier, nullptr);
    EXPECT_EQ(m_gl->m_bezierCurves.size(), 1u);
}

}  // namespace
