// The nesting client view: its tiles, the copy a double click hands to the main view's placing
// state, the count of placements, the wheel, and the document's command that opens it.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>

#include "app/document/DocCommands.h"
#include "app/document/DocDisplayState.h"
#include "app/document/MainWindowLink.h"
#include "app/document/RuviRIDoc.h"
#include "controls/NumEdit.h"
#include "dialogs/WindowOpener.h"
#include "machine/card/NewMotionCard.h"
#include "dialogs/nest/DlgNestClientView.h"
#include "dialogs/nest/NestPartColor.h"
#include "dialogs/nest/PartViewWnd.h"
#include "tests/geometry/CompoundCurveTestSupport.h"
#include "tests/view/GLTestSupport.h"

namespace {

using namespace ZavaDivedevuz;
using curve_test::Points;

// Gives each test a document with its own card and opener, and registers the client view so that
// the document's command reaches it by the same path as in the program. Tests add curves first,
// then call Command() and check the view it returns. The globals for card, edit mode and preview
// are set before each test and put back after it, because they outlive the fixture.
class ClientViewTest : public curve_test::CurveTest {
protected:
    void SetUp() override {
        CurveTest::SetUp();
        g_pMotionCard = &card;
        doc->SetCard(&card);
        // These values show up in the checks: 3 is the count a new tile starts with, and the table
        // size 1500 x 1200 is the point where a copy from a double click appears.
        card.m_Para.m_iPartTotalSz = 3;
        card.m_Para.m_iRotateType = 0;
        card.m_Para.m_dTableSizeX = 1500;
        card.m_Para.m_dTableSizeY = 1200;
        g_iEditMode = 0;
        g_bShowPreview = 0;
        SetWindowOpener(&opener);
        // Passes the opener's call on to the view's command. qobject_cast gives null when there is
        // no view yet or the object is of another class, so a foreign object is not taken for the
        // view.
        ruviri::SetNestClientViewWindow([](QObject* view, CRuviRIDoc* document,
                                           IWindowOpener::CurveGroups& groups,
                                           const IWindowOpener::NestClientViewSteps& steps) {
            return static_cast<QObject*>(CDlgNestClientView::RunClientViewCommand(
                qobject_cast<CDlgNestClientView*>(view), document, groups, steps.hideCurves,
                steps.beforeBuild, steps.afterBuild));
        });
    }
    void TearDown() override {
        // The document goes first, while its card, the opener and the registered window are all
        // still in place.
        doc.reset();
        ruviri::SetNestClientViewWindow({});
        SetWindowOpener(nullptr);
        g_pMotionCard = nullptr;
        g_iEditMode = 0;
        g_bShowPreview = 0;
        CurveTest::TearDown();
    }
    CCompoundCurve* Add(std::unique_ptr<CCompoundCurve> curve) {
        // The unique_ptr gives the curve up to the document, so the pointer returned is for
        // looking at the curve and must not be deleted.
        CCompoundCurve* raw = curve.release();
        doc->AppendCurve(raw);
        return raw;
    }
    CCompoundCurve* Square(double x, double y, double side) {
        return Add(curve_test::Polygon(Points{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}));
    }
    // Shift+N through the document's command table.
    CDlgNestClientView* Command() {
        // The handler is looked up by its id and called through the table, so the tests also cover
        // the entry that joins the command to its method.
        const auto& table = DocCommandTable();
        const auto row =
            std::find_if(table.begin(), table.end(), [](const DocCommandEntry& e) { return e.id == 33310; });
        EXPECT_NE(row, table.end());
        (doc.get()->*(row->handler))();
        // The document keeps the view as a plain object, so a second Command() can find the same
        // one. Waiting events are handled before the caller measures anything.
        auto* view = qobject_cast<CDlgNestClientView*>(doc->m_pNestClientView);
        if (view != nullptr)
            QCoreApplication::processEvents();
        return view;
    }
    // The geometry of a child is relative to its parent, so this point is in the view's
    // coordinates, as OnDoubleClickAt takes them.
    QPoint TileCentre(CDlgNestClientView& view, int tile) { return view.PartView(tile)->geometry().center(); }
    std::string PartName(CDlgNestClientView& view, int k) {
        return (*view.NestParts())[k]->GetPart()->GetName();
    }

    // The card and the opener are declared before the document, so they are destroyed after it.
    CNewMotionCard card;
    CWindowOpener opener;
    std::unique_ptr<CRuviRIDoc> doc = std::make_unique<CRuviRIDoc>();
};

TEST_F(ClientViewTest, ADrawingWithoutPartsShowsAnEmptyStripAtTheRightEdge) {
    CDlgNestClientView* view = Command();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->GetTileCount(), 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The strip is 305 wide but starts 297 from the right edge, so 8 pixels lie beyond the screen:
    // on a width of 1920 it starts at 1623.
    EXPECT_EQ(view->geometry().left(), screen.width() - 297);
    EXPECT_EQ(view->geometry().width(), 305);
    EXPECT_EQ(view->geometry().height(), screen.height() + 12);
    EXPECT_TRUE(view->windowFlags() & Qt::FramelessWindowHint);
    // The strip cannot be closed by the operator.
    view->close();
    view->reject();
    view->accept();
    // In a QDialog Escape rejects and Enter presses the default button, so the keys are tried as
    // well as the direct calls.
    for (const int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
    }
    EXPECT_TRUE(view->isVisible());
    // The font face the tiles get (fontconfig's substitute without Times New Roman).
    std::cout << "client view font: " << QFontInfo(view->TileFont()).family().toStdString() << "\n";
    EXPECT_EQ(view->TileFont().pixelSize(), 20);
}

TEST_F(ClientViewTest, TilesStandForTheGroupsAndTheirCurvesAreHidden) {
    CCompoundCurve* a = Square(0, 0, 40);
    CCompoundCurve* open = Add(curve_test::Polygon(Points{{100, 0}, {140, 0}, {140, 30}}, false));
    CCompoundCurve* circle = Add(curve_test::Polygon(Points{{200, 0}, {210, 0}, {210, 10}, {200, 10}}));
    circle->m_bCircle = 1;
    // The radius of 7 does not fit the 10 x 10 box on purpose: it shows that the arc takes its
    // radius from the curve's field and its centre from the box, (200 + 210) / 2 = 205 and (0 +
    // 10) / 2 = 5.
    circle->m_dRadius = 7;
    Square(300, 0, 20)->m_bRegion = 1;  // an area-division piece is no part
    CDlgNestClientView* view = Command();
    ASSERT_EQ(view->GetTileCount(), 3);
    // Hidden, not deleted: a save keeps them.
    EXPECT_EQ(a->m_bHidden, 1);
    EXPECT_EQ(open->m_bHidden, 1);
    EXPECT_EQ(a->m_bUsed, 0);
    EXPECT_EQ(open->m_bUsed, 0);
    EXPECT_EQ(PartName(*view, 0), "KRV_Part_1");
    EXPECT_EQ(PartName(*view, 2), "KRV_Part_3");
    // The open curve is an open chain of lines.
    GeomItemListPtr items = (*view->NestParts())[1]->GetPart()->GetGeomItemList();
    // One line fewer than there are points: nothing joins the end at (140, 30) back to the start
    // at (100, 0).
    EXPECT_EQ(static_cast<INT_PTR>(items->size()), open->m_aVertices.GetSize() - 1);
    EXPECT_NEAR(items->front()->GetStartPoint().X(), 100, 1e-9);
    EXPECT_NEAR(items->back()->GetEndPoint().Y(), 30, 1e-9);
    // The circle is one full arc at its box centre.
    items = (*view->NestParts())[2]->GetPart()->GetGeomItemList();
    ASSERT_EQ(items->size(), 1u);
    auto* arc = dynamic_cast<ArcItem*>(items->front().get());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetCenterPoint().X(), 205, 1e-9);
    EXPECT_NEAR(arc->GetCenterPoint().Y(), 5, 1e-9);
    EXPECT_NEAR(arc->GetRadius(), 7, 1e-9);
    EXPECT_NEAR(arc->GetSweepAngle(), 2 * std::numbers::pi, 1e-12);
    // The tiles: preview, size, count caption, count edit with the default count.
    EXPECT_EQ(view->PartView(1)->geometry(), QRect(0, 255, 300, 200));
    EXPECT_EQ(view->SizeLabel(0)->text(), "40.00 x 40.00");
    EXPECT_EQ(view->CountEdit(0)->text(), "3");
    EXPECT_EQ(view->CountEdit(0)->geometry().left(), 172);
    // QRect::right() is the last pixel inside, so 172 to 249 means a width of 78.
    EXPECT_EQ(view->CountEdit(0)->geometry().right(), 249);
    ruviri::test::SaveScreenshot(view->grab().toImage(), "nest_client_view");

    // A repeated command: only visible curves come back, the strip is emptied, colours go on.
    const COLORREF first = view->m_mapPartColor[(*view->NestParts())[0]->GetPart()->GetID()];
    // A COLORREF holds blue, green and red from the high byte down, so this is red 255, green 127
    // and blue 0.
    EXPECT_EQ(first, 0x007FFF);
    Square(0, 100, 10);
    // The curves of the first run are hidden now, so only the new square becomes a tile. The three
    // parts before it used three colours, and the count of colours is not started again.
    ASSERT_EQ(Command(), view);
    ASSERT_EQ(view->GetTileCount(), 1);
    EXPECT_EQ(view->m_mapPartColor[(*view->NestParts())[0]->GetPart()->GetID()], 0xFF7F00)
        << "the fourth colour";
}

TEST_F(ClientViewTest, FourTilesInTheStrip) {
    for (int i = 0; i < 4; ++i)
        Square(i * 50.0, 0, 20 + 5 * i);
    CDlgNestClientView* view = Command();
    ASSERT_EQ(view->GetTileCount(), 4);
    ASSERT_TRUE(ruviri::test::ShowAndWait(*view));
    // Four tiles need 4 * 255 = 1020 pixels, so this height shows them all whatever the screen's
    // size.
    view->resize(305, 1100);
    QCoreApplication::processEvents();
    ruviri::test::SaveScreenshot(view->grab().toImage(), "nest_client_view_four_tiles");
    EXPECT_EQ(view->PartView(3)->geometry().top(), 3 * 255);
}

TEST_F(ClientViewTest, AtMost101GroupsAreCollected) {
    // Squares of side 10 stand 30 apart in rows of 20, so none touches or holds another and each
    // is a group of its own.
    for (int i = 0; i < 102; ++i)
        Square((i % 20) * 30.0, (i / 20) * 30.0, 10);
    CDlgNestClientView* view = Command();
    ASSERT_EQ(view->GetTileCount(), 101);
    // Positions count from 0 and names from 1, so the last of the 101 parts is at 100.
    EXPECT_EQ(PartName(*view, 100), "KRV_Part_101");
    EXPECT_EQ(doc->m_arrCurves[101]->m_bHidden, 0) << "the 102nd stays in the drawing";
    EXPECT_EQ(doc->m_arrCurves[100]->m_bHidden, 1);
}

TEST_F(ClientViewTest, MirroredPairsStandSideBySideInOneColour) {
    card.m_Para.m_bMirroredPairs = 1;
    // The triangle is not symmetric and lies wholly above the x axis, so its mirror cannot be
    // mistaken for it.
    Add(curve_test::Polygon(Points{{0, 10}, {30, 10}, {0, 40}}));
    Square(100, 10, 20);
    CDlgNestClientView* view = Command();
    // Two groups make four tiles: the even positions hold the group and the odd ones its mirror.
    // The colour moves on once for a pair, not once for a tile.
    ASSERT_EQ(view->GetTileCount(), 4);
    EXPECT_EQ(view->TileFont().pixelSize(), 15);
    const auto color = [view](int k) {
        return view->m_mapPartColor[(*view->NestParts())[k]->GetPart()->GetID()];
    };
    EXPECT_EQ(color(0), 0x007FFF);
    EXPECT_EQ(color(1), 0x007FFF);
    EXPECT_EQ(color(2), 0x00FF00);
    EXPECT_EQ(color(3), 0x00FF00);
    EXPECT_EQ(view->PartView(0)->geometry(), QRect(0, 0, 150, 100));
    // Both tiles of a pair share a row: the second column starts at 155, and its last pixel is 155
    // + 149 = 304, which fills the strip's width of 305.
    EXPECT_EQ(view->PartView(1)->geometry(), QRect(155, 0, 150, 100));
    EXPECT_EQ(view->PartView(2)->geometry().top(), 155);
    EXPECT_EQ(view->CountEdit(1)->geometry().right(), 155 + 149);
    // The mirror is the group mirrored about the x axis.
    const Rect2D box = (*view->NestParts())[1]->GetPart()->GetGeomItemList()->GetRectBox();
    // Mirroring turns y into -y, so the range 10 to 40 becomes -40 to -10.
    EXPECT_NEAR(box.GetYMin(), -40, 1e-6);
    EXPECT_NEAR(box.GetYMax(), -10, 1e-6);
    ASSERT_TRUE(ruviri::test::ShowAndWait(*view));
    view->resize(305, 700);
    QCoreApplication::processEvents();
    ruviri::test::SaveScreenshot(view->grab().toImage(), "nest_client_view_mirrored_pairs");
}

TEST_F(ClientViewTest, ADoubleClickHandsAFloatingCopyToTheMainView) {
    CCompoundCurve* outer = Square(10, 20, 40);
    CDlgNestClientView* view = Command();
    ASSERT_EQ(view->GetTileCount(), 1);
    view->CountEdit(0)->setText("2");
    view->OnDoubleClickAt(TileCentre(*view, 0));
    EXPECT_EQ(g_iEditMode, 5);
    EXPECT_EQ(g_bShowPreview, 1);
    ASSERT_EQ(doc->m_arrPreviewCurves.GetSize(), 1);
    CCompoundCurve* copy = doc->m_arrPreviewCurves[0];
    const CBox3D box = copy->GetBoundingRect(true);
    // The square was drawn at (10, 20); the copy is moved until its lower left corner stands at
    // the table size, so its right edge is 1500 + 40 = 1540.
    EXPECT_NEAR(box.m_dMinX, 1500, 1e-6);
    EXPECT_NEAR(box.m_dMinY, 1200, 1e-6);
    EXPECT_NEAR(box.m_dMaxX, 1540, 1e-6);
    // The copy remembers the index of the curve it was made from.
    EXPECT_EQ(copy->m_nOldIndex, outer->m_iIndex);
    // The anchor, the origin and the clipboard box have to move with the copy, since together they
    // are the main view's placing state: the top of the box is 1200 + 40 = 1240.
    EXPECT_NEAR(doc->m_ptPasteAnchor.m_dX, 1500, 1e-6);
    EXPECT_NEAR(doc->m_ptClipboardOrigin.m_dY, 1200, 1e-6);
    EXPECT_NEAR(doc->m_rcClipboard.m_dMaxY, 1240, 1e-6);
    EXPECT_EQ(view->m_iPlacingPart, 0);
    // A second double click starts over: the floating list holds only the new copy.
    view->OnDoubleClickAt(TileCentre(*view, 0));
    EXPECT_EQ(doc->m_arrPreviewCurves.GetSize(), 1);

    // The view's hook after each placement.
    EXPECT_FALSE(CountNestClientPlacement(*doc));
    EXPECT_EQ(view->CountEdit(0)->text(), "1");
    EXPECT_TRUE(CountNestClientPlacement(*doc)) << "the last copy";
    EXPECT_EQ(view->CountEdit(0)->text(), "0");
    EXPECT_TRUE(view->OnPartPlaced(false)) << "no placement changes nothing";
    EXPECT_EQ(view->CountEdit(0)->text(), "0");

    // Count 0 (and no number) prepares nothing.
    doc->ClearPreviewCurves();
    g_iEditMode = 0;
    view->OnDoubleClickAt(TileCentre(*view, 0));
    EXPECT_EQ(doc->m_arrPreviewCurves.GetSize(), 0);
    EXPECT_EQ(g_iEditMode, 0);
    view->CountEdit(0)->setText("");
    view->OnDoubleClickAt(TileCentre(*view, 0));
    EXPECT_EQ(doc->m_arrPreviewCurves.GetSize(), 0);
    // Outside every tile nothing happens.
    view->CountEdit(0)->setText("1");
    // The point lies below the first preview, which ends at 200, and above 255, where a second
    // tile would start. The count is 1 again, so only the position can be the reason that nothing
    // happens.
    view->OnDoubleClickAt(QPoint(5, 240));
    EXPECT_EQ(doc->m_arrPreviewCurves.GetSize(), 0);
}

TEST_F(ClientViewTest, CountOneGivesOnePlacementAndAResetEndsPlacing) {
    Square(0, 0, 10);
    CDlgNestClientView* view = Command();
    view->CountEdit(0)->setText("1");
    view->OnDoubleClickAt(TileCentre(*view, 0));
    // With a count of 1 the first placement uses up the last copy, so placing does not go on.
    EXPECT_FALSE(view->OnPartPlaced(true));
    EXPECT_EQ(view->CountEdit(0)->text(), "0");
    doc->ClearPreviewCurves();
    view->OnDoubleClickAt(TileCentre(*view, 0));
    EXPECT_EQ(doc->m_arrPreviewCurves.GetSize(), 0) << "count 0 prepares nothing";

    view->CountEdit(0)->setText("5");
    view->OnDoubleClickAt(TileCentre(*view, 0));
    // After the reset the view has no part being placed, so a placement reported later ends
    // placing although the count had been 5.
    view->ResetParts();
    EXPECT_FALSE(view->OnPartPlaced(true));
    EXPECT_TRUE(CountNestClientPlacement(*doc)) << "the main view leaves placing";
    EXPECT_EQ(view->GetTileCount(), 0);
}

TEST_F(ClientViewTest, TheWheelMovesTheTopEdge) {
    Square(0, 0, 10);
    CDlgNestClientView* view = Command();
    const QRect start = view->geometry();
    auto wheel = [view](int delta) {
        // 120 is one notch of a common wheel in Qt's angle units; a positive value turns the wheel
        // away from the user.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &event);
    };
    wheel(120);
    EXPECT_EQ(view->geometry(), start) << "no step down yet";
    wheel(-120);
    // A step down lifts the top edge by 100 while the bottom edge stays, so the strip grows by 100
    // pixels.
    EXPECT_EQ(view->geometry().top(), start.top() - 100);
    EXPECT_EQ(view->geometry().bottom(), start.bottom());
    EXPECT_EQ(view->m_iWheelSteps, 1);
    wheel(120);
    EXPECT_EQ(view->geometry().top(), start.top());
    wheel(120);
    // The one step down has been taken back, so a further turn up finds none left and the top edge
    // stays at its starting place.
    EXPECT_EQ(view->geometry().top(), start.top());
}

}  // namespace
