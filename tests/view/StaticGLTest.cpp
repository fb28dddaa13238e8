#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "base/LangTable.h"
#include "machine/NewMotionCard.h"
#include "tests/support/TestSupport.h"
#include "tests/view/GLTestSupport.h"
#include "view/MotionCardLink.h"
#include "view/StaticGL.h"

namespace {

namespace fs = std::filesystem;
using ruviri::test::ColorNear;
using ruviri::test::CountColor;
using ruviri::test::PixelAt;
using ruviri::test::ProgramFolder;
using ruviri::test::SaveScreenshot;
using ruviri::test::ShowAndWait;

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kGrid(204, 204, 204),
    kWhite(255, 255, 255);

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
    void SetUp() override {
        m_card.m_Para.m_bOriginPosition = 0;
        ruviri::SetViewMotionCard(&m_card);
        m_window.resize(600, 400);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_gl = new CStaticGL(&m_window);
        layout->addWidget(m_gl);
        ASSERT_TRUE(ShowAndWait(m_window));
        ASSERT_EQ(m_gl->width(), 600);
        m_gl->InitOpenGL(m_gl, CRect(0, 0, 600, 400), CRect(0, 0, 6000, 4000), CRect(500, 3000, 2500, 1000));
    }
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ruviri::SetViewMotionCard(nullptr);
    }
    // Client pixel (y down) of a world point.
    QPoint Client(double x, double y) {
        double sx = 0, sy = 0, sz = 0;
        m_gl->WorldToScreen(x, y, 0, sx, sy, sz);
        return QPoint(int(std::lround(sx)), int(std::lround(sy)));
    }
    void Click(double x, double y, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(m_gl, Qt::LeftButton, modifiers, Client(x, y));
    }
    void ClickPixel(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(m_gl, Qt::LeftButton, modifiers, p);
    }
    void Wheel(QPoint at, int delta) {
        QWheelEvent event(QPointF(at), QPointF(m_gl->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_gl, &event);
    }
    bool Near(const QImage& image, double x, double y, const QColor& color, int radius = 1) {
        const QPoint p = Client(x, y);
        return ColorNear(image, p.x(), image.height() - 1 - p.y(), color, radius, 50);
    }
    // Two shapes: a green square and a red triangle.
    void AddTwoShapes() {
        std::vector<CPolyline*> source = {
            Outline({{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}}, 0x00FF00),
            Outline({{3000, 500}, {4000, 500}, {3500, 1500}, {3000, 500}})};
        m_gl->AddShapes(source, 0.0, 1.0, true);
        for (CPolyline* p : source)
            delete p;
    }
    // One pixel per unit with the origin at (50, 50) from the lower left, for fine positions.
    void UnitZoom() {
        m_gl->m_fZoom = 1.0f;
        m_gl->m_fOffsetX = 50.0f;
        m_gl->m_fOffsetY = 50.0f;
    }

    CNewMotionCard m_card;
    QWidget m_window;
    CStaticGL* m_gl = nullptr;
};

TEST_F(StaticGLTest, FitsTheWorkAreaAndShowsPictureShapesAndRegion) {
    EXPECT_FLOAT_EQ(m_gl->m_fZoom, 0.08f);
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetX, 60.0f);
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetY, 40.0f);
    EXPECT_EQ(m_gl->m_rcRegion.left, 500);
    EXPECT_EQ(m_gl->m_rcRegion.top, 3000);

    const fs::path picture = ProgramFolder() / "preview_background.png";
    cv::imwrite(picture.string(), cv::Mat(2000, 3000, CV_8UC3, cv::Scalar(200, 230, 250)));
    QSignalSpy loaded(m_gl, &CStaticGL::ImageLoaded);
    m_gl->SetImagePath(picture.string().c_str());
    m_gl->SetImageSource(false);
    m_gl->SetReloadImage(true);
    AddTwoShapes();
    auto* mark = new CPoint3D(5000, 3000, 0);
    m_gl->m_pointMarks.push_back(mark);
    const QImage image = m_gl->grabFramebuffer();
    SaveScreenshot(image, "staticgl_picture_shapes");
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(m_gl->m_bReloadImage);
    EXPECT_TRUE(m_gl->m_bImageReady);
    EXPECT_FLOAT_EQ(m_gl->m_fTexWidth, 3000.0f);
    EXPECT_TRUE(Near(image, 300, 1500, QColor(250, 230, 200), 0)) << "the picture, one unit per pixel";
    EXPECT_TRUE(Near(image, 5500, 3500, kWhite, 0)) << "beyond the picture: no grid";
    // Added shapes take the default colour; the source's colour is not copied.
    EXPECT_TRUE(Near(image, 1500, 1000, kRed)) << "the square";
    EXPECT_TRUE(Near(image, 3500, 500, kRed)) << "the triangle's base";
    EXPECT_TRUE(Near(image, 5000, 3000, kRed)) << "a point mark";
    EXPECT_TRUE(Near(image, 1500, 3000, QColor(204, 128, 102))) << "the region's top edge";
}

TEST_F(StaticGLTest, MissingTruncatedOrNoPictureKeepsTheGridAndRetries) {
    const fs::path folder = ProgramFolder() / "preview";
    fs::create_directories(folder);
    ruviri::test::WriteFileBytes(folder / "cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
    ruviri::test::WriteFileBytes(folder / "text.png", "not a picture at all");
    QSignalSpy loaded(m_gl, &CStaticGL::ImageLoaded);
    for (const char* name : {"missing.jpg", "cut.jpg", "text.png"}) {
        m_gl->SetImagePath((folder / name).string().c_str());
        m_gl->SetImageSource(false);
        m_gl->SetReloadImage(true);
        testing::internal::CaptureStdout();
        const QImage image = m_gl->grabFramebuffer();
        m_gl->grabFramebuffer();  // tried again on the next paint
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Near(image, 1000, 100, kGrid, 1)) << name << ": the grid line at x 1000";
        EXPECT_FALSE(m_gl->m_bImageReady) << name;
        EXPECT_TRUE(m_gl->m_bReloadImage) << name << ": the load stays requested";
    }
    EXPECT_EQ(loaded.count(), 0);
    // The file appears: the next paint loads it and the request ends.
    cv::imwrite((folder / "text.png").string(), cv::Mat(50, 50, CV_8UC3, cv::Scalar(0, 0, 255)));
    m_gl->grabFramebuffer();
    EXPECT_TRUE(m_gl->m_bImageReady);
    EXPECT_FALSE(m_gl->m_bReloadImage);
    EXPECT_EQ(loaded.count(), 1);
    // A reload from an empty matrix builds nothing and keeps the grid.
    m_gl->m_matImage.release();
    m_gl->SetImageSource(true);
    m_gl->SetReloadImage(true);
    const QImage image = m_gl->grabFramebuffer();
    EXPECT_FALSE(m_gl->m_bImageReady);
    EXPECT_TRUE(Near(image, 1000, 100, kGrid, 1));
}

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
    m_gl->m_nMode = -1;
    Click(3500, 500, Qt::ShiftModifier);
    EXPECT_EQ(m_gl->m_selKinds.GetSize(), 2);
    EXPECT_EQ(m_gl->m_nMode, 2);
    m_gl->m_nMode = -1;  // picking happens in the idle and point-mark modes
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

TEST_F(StaticGLTest, BoxDragSelectsAndDeleteRemoves) {
    AddTwoShapes();
    auto* mark = new CPoint3D(5000, 3500, 0);
    m_gl->m_pointMarks.push_back(mark);
    const QPoint from = Client(800, 2500), to = Client(4200, 300);
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(m_gl, to);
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
    EXPECT_TRUE(m_gl->m_bShowShapes);
}

TEST_F(StaticGLTest, SelectAllThenDeleteKeepsPointMarks) {
    AddTwoShapes();
    m_gl->m_pointMarks.push_back(new CPoint3D(5000, 3500, 0));
    m_gl->m_drawnPolylines.push_back(Outline({{0, 0}, {100, 100}}));
    QTest::keyClick(m_gl, Qt::Key_A);
    EXPECT_EQ(m_gl->m_nMode, 2);
    EXPECT_TRUE(m_gl->m_pointMarks[0]->m_bStippled);
    QTest::keyClick(m_gl, Qt::Key_Delete);
    EXPECT_TRUE(m_gl->m_shapes.empty());
    EXPECT_TRUE(m_gl->m_drawnPolylines.empty());
    EXPECT_EQ(m_gl->m_pointMarks.size(), 1u);
}

TEST_F(StaticGLTest, PolygonFinishAndCloseCases) {
    UnitZoom();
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

TEST_F(StaticGLTest, ShiftClickSnapsToTheLastVertex) {
    UnitZoom();
    m_gl->OnCommand(CStaticGL::ID_DRAW_POLYGON);
    Click(100, 0);
    Click(105, 3, Qt::ShiftModifier);
    Click(101, 30, Qt::ShiftModifier);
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
    Click(100, 0);
    ASSERT_EQ(m_gl->m_nMode, 6);
    CPolyline* shape = m_gl->m_pCurShape;
    // Drag the corner (200, 200) to (250, 260).
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(200, 200));
    QTest::mouseMove(m_gl, Client(250, 260));
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(250, 260));
    EXPECT_NEAR(shape->GetVertex(2).m_dX, 250, 1e-4);
    EXPECT_NEAR(shape->GetVertex(2).m_dY, 260, 1e-4);
    EXPECT_EQ(shape->m_nSelVertex, -1);
    // A right click on a vertex deletes it; the closed outline stays closed.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(200, 0));
    EXPECT_EQ(shape->GetCount(), 4);
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(0, 0));
    EXPECT_EQ(shape->GetCount(), 3);
    EXPECT_TRUE(shape->IsClosed());
    // A right click on empty space opens the edit menu.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(400, 300));
    EXPECT_EQ(QApplication::activePopupWidget(), m_gl->Menu(491));
    QApplication::activePopupWidget()->close();
    m_gl->SetTemplateMenu(true);
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(400, 300));
    EXPECT_EQ(QApplication::activePopupWidget(), m_gl->Menu(495));
}

TEST_F(StaticGLTest, MenusCarryLanguageTextsAndCommands) {
    std::vector<CString> texts(900);
    for (int i = 0; i < 900; ++i)
        texts[i].Format("T%d", i);
    g_LangTable.SetTexts(texts);
    m_gl->TranslateMenus();
    g_LangTable.Clear();
    auto items = [&](int menu) {
        QStringList list;
        for (QAction* a : m_gl->Menu(menu)->actions())
            list << a->text() + "=" + QString::number(a->data().toInt());
        return list;
    };
    EXPECT_EQ(items(489), (QStringList{"T891=33217", "T892=33229", "T893=33275"}));
    EXPECT_EQ(items(490), (QStringList{"T73=33219", "T74=33221", "T75=33223"}));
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

TEST_F(StaticGLTest, TemplateAndCuttingContourCommands) {
    std::vector<CPolyline*> source = {Outline({{0, 0}, {1, 0}}), Outline({{0, 0}, {2, 0}}),
                                      Outline({{0, 0}, {3, 0}})};
    m_gl->AddShapes(source, 0.0, 1.0, true);
    for (CPolyline* p : source)
        delete p;
    CPolyline* second = m_gl->m_shapes[1];
    CPolyline* third = m_gl->m_shapes[2];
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
    source[0]->m_bCentreMark = true;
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
    m_gl->AddShapes(source, 0.0, 1.0, false);
    EXPECT_EQ(m_gl->m_shapes.size(), 2u);
    m_gl->AddShapes({}, 0.0, 1.0, false);
    ASSERT_EQ(m_gl->m_shapes.size(), 1u) << "an empty source only removes";
    EXPECT_DOUBLE_EQ(m_gl->m_shapes[0]->GetVertex(1).m_dX, 5.0);

    m_gl->m_drawnPolylines.push_back(Outline({{7, 7}, {8, 8}}));
    m_gl->AddShapes(own, 0.0, 1.0, true);
    m_gl->AddShapes(own, 0.0, 1.0, false);
    CStaticGL other;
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
    Click(400, 300);
    EXPECT_EQ(m_gl->m_nMode, 8);
    QTest::mousePress(m_gl, Qt::LeftButton, Qt::NoModifier, Client(400, 300));
    QTest::mouseMove(m_gl, Client(420, 310));
    QTest::mouseRelease(m_gl, Qt::LeftButton, Qt::NoModifier, Client(420, 310));
    EXPECT_NEAR(m_gl->m_pointMarks[0]->m_dX, 420, 1e-4);
    EXPECT_NEAR(m_gl->m_pointMarks[0]->m_dY, 310, 1e-4);
    // A right click hides the selected mark and returns to mode 7.
    QTest::mouseClick(m_gl, Qt::RightButton, Qt::NoModifier, Client(420, 310));
    EXPECT_TRUE(m_gl->m_pointMarks[0]->m_bHidden);
    EXPECT_EQ(m_gl->m_nMode, 7);
}

TEST_F(StaticGLTest, PanningAndDisabledPaint) {
    const float x = m_gl->m_fOffsetX, y = m_gl->m_fOffsetY;
    QTest::mousePress(m_gl, Qt::MiddleButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(m_gl, QPoint(130, 80));
    QTest::mouseRelease(m_gl, Qt::MiddleButton, Qt::NoModifier, QPoint(130, 80));
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetX, x + 30);
    EXPECT_FLOAT_EQ(m_gl->m_fOffsetY, y + 20);
    EXPECT_FALSE(m_gl->m_bPanning);

    const QImage before = m_gl->grabFramebuffer();
    m_gl->EnablePaint(false);
    AddTwoShapes();
    const QImage after = m_gl->grabFramebuffer();
    EXPECT_EQ(CountColor(after, 0, 0, 599, 399, kRed, 30), CountColor(before, 0, 0, 599, 399, kRed, 30));
    m_gl->EnablePaint(true);
    const QImage shown = m_gl->grabFramebuffer();
    EXPECT_GT(CountColor(shown, 0, 0, 599, 399, kRed, 30), CountColor(before, 0, 0, 599, 399, kRed, 30) + 50);
}

}  // namespace
