// The main view under the mouse and the keyboard: picking and box selection, zoom, pan and the
// zoom window, the status texts that follow the mouse, the context menus, the table commands
// (stop point, move here, origins), the language and unit switches and the menus' captions.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppKeyFilter.h"
#include "app/RuviRIApp.h"
#include "app/document/MainWindowLink.h"
#include "base/LangFormat.h"
#include "base/LangTable.h"
#include "dialogs/WindowOpener.h"
#include "geometry/entities/Arc.h"
#include "geometry/entities/Ellipse.h"
#include "geometry/entities/Entity.h"
#include "geometry/entities/Line.h"
#include "machine/parameters/GlobalFunctions.h"
#include "platform/gts/SimCard.h"
#include "tests/ui/MainWindowFixture.h"
#include "view/StatusPanes.h"
#include "view/ViewFrameLink.h"

namespace {

// The lines of a language file as the build wrote it; line n is text n.
std::vector<std::string> LanguageLines(const char* name) {
    // Binary mode leaves a carriage return in the text on all platforms, so the loop below strips
    // it itself. A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(fs::path(RUVIRI_LANG_DIR) / name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Empty lines are kept as empty strings. Dropping one would shift the texts after it, and
        // index n would no longer be text n.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Reads the language table at the moment of the call, so the result follows a language switch. A
// test that needs the old wording after a switch has to keep a copy from before it.
QString Text(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// Rounds to the nearest pixel instead of cutting the fraction off: 399.6 becomes 400, where a
// plain cast would give 399. This form is for direct calls of the view's handlers, ToQPoint for
// events sent through QTest.
CPoint ToPoint(const QPointF& p) {
    return CPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

QPoint ToQPoint(const QPointF& p) {
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

// Puts the line straight into the document's array, past any command, so no undo step or page
// rebuild is asked for here. The points and extents are built before the line is added. The caller
// keeps the pointer to look at the flags later and does not delete it.
CLine* AddLine(CRuviRIDoc& document, double x1, double y1, double x2, double y2) {
    auto* line = new CLine(x1, y1, x2, y2);
    line->BuildPointArray();
    line->UpdateExtents();
    document.m_arrLines.Add(line);
    return line;
}

// The curve's own index is set to the position Add returned, so the two agree as long as nothing
// in front of it is removed. Pages are not rebuilt here; a test that wants the curve drawn or
// picked with the mouse calls RebuildPages after its last square.
CCompoundCurve* AddSquare(CRuviRIDoc& document, double x, double y, double side, int cutter = 0) {
    CCompoundCurve* curve = SquareCurve(x, y, side, cutter);
    curve->m_iIndex = static_cast<int>(document.m_arrCurves.Add(curve));
    return curve;
}

// Kinds and Indices read two parallel lists: entry k of one belongs to entry k of the other. In
// these tests kind 1 is a line and kind 6 a compound curve, and the index is the position in the
// document's array of that kind.
std::vector<int> Kinds(const CRuviRIDoc& document) {
    return std::vector<int>(document.m_arrSelKind.GetData(),
                            document.m_arrSelKind.GetData() + document.m_arrSelKind.GetSize());
}

std::vector<int> Indices(const CRuviRIDoc& document) {
    return std::vector<int>(document.m_arrSelIndex.GetData(),
                            document.m_arrSelIndex.GetData() + document.m_arrSelIndex.GetSize());
}

// Runs of the colour and gaps between them along a horizontal screen row from x1 to x2.
std::pair<int, int> RunsAndGaps(const QImage& image, double x1, double x2, double y, const QColor& colour) {
    // Three rows are examined for each column, so a line rasterised one pixel above or below the
    // expected row still counts as hit.
    const int row = static_cast<int>(std::lround(y));
    int runs = 0, gaps = 0;
    bool inRun = false;
    // A gap is counted where a run ends, so hit, hit, miss, hit gives 2 runs and 1 gap, and an
    // unbroken line gives 1 run and 0 gaps. Misses before the first run count as nothing, but a
    // line that stops before x2 gives one gap; callers therefore keep x1 and x2 inside the edge
    // they measure.
    for (int x = static_cast<int>(x1); x <= static_cast<int>(x2); ++x) {
        bool hit = false;
        for (int dy = -1; dy <= 1; ++dy)
            hit = hit || Matches(image.pixelColor(x, row + dy), colour);
        if (hit && !inRun)
            ++runs;
        if (!hit && inRun)
            ++gaps;
        inRun = hit;
    }
    return {runs, gaps};
}

// The items of a menu as text: caption, command and check state, sub-popups nested.
std::string Describe(const QMenu& menu) {
    // Separators are written out too, so two descriptions differ when a relabelling has doubled or
    // lost one. An item with a popup gives its own line first and then the popup's content in
    // brackets.
    std::ostringstream out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out << "---\n";
            continue;
        }
        out << action->text().toStdString() << "|" << action->data().toUInt() << "|" << action->isChecked()
            << "\n";
        if (const QMenu* sub = action->menu())
            out << "[\n" << Describe(*sub) << "]\n";
    }
    return out.str();
}

// The context menus are loaded with one outer item whose popup holds the real entries, so this
// popup is what opens on a right click. Null comes back for an empty menu and for a first item
// without a popup.
QMenu* FirstPopup(QMenu& menu) {
    return menu.actions().isEmpty() ? nullptr : menu.actions().first()->menu();
}

// Searches the menu's child objects at all depths, which says who owns an action and not whether
// it is displayed. To test that an item can be seen, use Shows, which reads a popup's current
// action list. Titles of popups are passed over, since they carry no command of their own.
QAction* FindItem(QMenu& menu, unsigned command) {
    for (QAction* action : menu.findChildren<QAction*>())
        if (action->data().toUInt() == command && action->menu() == nullptr)
            return action;
    return nullptr;
}

// The commands shown in a popup of the main menu, in order.
std::vector<unsigned> Commands(QMenu* popup) {
    // Looks at one level and leaves out separators and nested popups. A null popup gives an empty
    // list, which makes Shows answer false.
    std::vector<unsigned> commands;
    if (popup != nullptr)
        for (QAction* action : popup->actions())
            if (!action->isSeparator() && action->menu() == nullptr)
                commands.push_back(action->data().toUInt());
    return commands;
}

bool Shows(QMenu* popup, unsigned command) {
    const std::vector<unsigned> shown = Commands(popup);
    return std::find(shown.begin(), shown.end(), command) != shown.end();
}

// The simulated machine runs in real time: a move to where it stands takes a moment.
void WaitUntilCardIdle(CNewMotionCard& card) {
    // Waits at most 1000 times 10 ms, about ten seconds, and then returns even if the card is
    // still busy. A caller that depends on the idle state checks IsReady afterwards. Sleeping does
    // not run the Qt event loop, so posted events stay queued meanwhile.
    for (int k = 0; k < 1000 && !card.IsReady(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A frame stand-in whose transfer-panel flag a test sets.
class TransferFrameLink : public IViewFrameLink {
public:
    void RefillPageSelector(const std::vector<CString>&) override {}
    void ApplyPanelLanguageTexts() override { ++m_iRelabels; }
    void SetPanelsDocument(CRuviRIDoc*) override {}
    NudgeSettings GetNudgeSettings() const override { return {}; }
    std::vector<GCodePathSegment> GetGCodeProgram() const override { return {}; }
    int GetExecutingSegment() const override { return 0; }
    // This flag and the projector one below are the two answers ProcessPickHits is tested against;
    // the other queries return empty values.
    bool IsTransferPanelOpened() const override { return m_bTransfer; }
    bool IsProjectorLayoutMode() const override { return m_bProjector; }
    bool m_bTransfer = false;
    bool m_bProjector = false;
    int m_iRelabels = 0;
};

// The fixture adds a known unit and language to the base window set-up, plus helpers that turn
// world points into mouse events. Screen depends on the current zoom and pan, so a test sets the
// view first and computes its points afterwards.
class MainViewInteraction : public MainWindow {
protected:
    void SetUp() override {
        MainWindow::SetUp();
        // Set after the base set-up, so these values hold whatever it leaves in the globals. Unit
        // 0 is millimetres.
        g_iDisplayUnit = 0;
        g_bShowSelection = 1;
    }
    void TearDown() override {
        // A context menu left open by a test would take the mouse and keyboard input of the next
        // one, so it is closed while the window still exists.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        MainWindow::TearDown();
        // These globals live as long as the test program. The texts are reloaded as well as the
        // language number, because some tests replace the table's content directly.
        g_iEditMode = 0;
        g_iDisplayUnit = 0;
        g_iLanguage = 1;
        ruviri::LoadLanguageTexts(1);
    }

    // The view at zoom 1 with the world point (x, y) near the middle of the client, on a whole
    // pixel, so that whole world coordinates fall on pixel corners.
    void CentreAtZoomOne(double x, double y) {
        // The halves are integer divisions, so whole x and y give whole pans. With a client 801
        // wide and x = 550 the pan is 400 - 550 = -150, and world 550 lands on pixel 400 exactly.
        const CSize client = View().GetClientSize();
        View().SetZoomAndPan(1.0, client.cx / 2 - x, client.cy / 2 - y);
    }

    // Places the simulated machine at (x, y) mm and returns the position the card reads back.
    CPoint3D PlaceMachine(double x, double y) {
        CNewMotionCard& card = ruviri::InitMachineCard();
        const double target[2] = {x, y};
        // The card counts axes from 1 and the pulse factors from 0, hence the index axis - 1.
        for (int axis = 1; axis <= 2; ++axis) {
            const double pulses = target[axis - 1] * card.m_dAxisPulsePerMm[axis - 1];
            ruviri::gts::SimCard::Current().SetPhysicalPosition(card.m_nAxisProfile[axis], pulses);
            // The read-back position is refreshed here because the next lines judge the axis
            // direction by its sign.
            card.UpdatePositions();
            const double read = axis == 1 ? g_ptMachinePos.m_dX : g_ptMachinePos.m_dY;
            // An axis may count against the table's direction. If 100 mm was asked for and -100 is
            // read, the product is negative and the pulses are written again with the other sign.
            // A target of 0 has no sign to compare, so it is left alone.
            if (target[axis - 1] != 0 && read * target[axis - 1] < 0)
                ruviri::gts::SimCard::Current().SetPhysicalPosition(card.m_nAxisProfile[axis], -pulses);
        }
        // Takes in a sign correction made for the last axis. Tests compare with the returned
        // position and not with the one they asked for, as the way through pulses can change the
        // last digits.
        card.UpdatePositions();
        return g_ptMachinePos;
    }

    // Press and release fall on the same pixel, so the view sees a click with no dragged size.
    void Click(const QPointF& at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(&View(), Qt::LeftButton, modifiers, ToQPoint(at));
    }

    void Drag(const QPointF& from, const QPointF& to) {
        QTest::mousePress(&View(), Qt::LeftButton, {}, ToQPoint(from));
        // The halfway move makes the drag arrive in more than one step, as from a real mouse,
        // before the release at the end point.
        QTest::mouseMove(&View(), ToQPoint((from + to) / 2));
        QTest::mouseMove(&View(), ToQPoint(to));
        QTest::mouseRelease(&View(), Qt::LeftButton, {}, ToQPoint(to));
    }

    QString Pane(int pane) { return StatusPaneText(m_frame->statusBar(), pane); }
};

// --- Picking ------------------------------------------------------------------------------------

TEST_F(MainViewInteraction, ClickSelectsALineBlueAndShiftClickDeselectsIt) {
    ShowFrame();
    CLine* line = AddLine(*m_document, 400, 500, 700, 500);
    // A neighbour 60 units away that must stay out of the selection; the exact lists below would
    // show it if it were taken too.
    AddLine(*m_document, 400, 560, 700, 560);
    CentreAtZoomOne(550, 500);
    const QPointF on = Screen(550, 500);
    Click(on);
    EXPECT_EQ(Kinds(*m_document), std::vector<int>{1});
    EXPECT_EQ(Indices(*m_document), std::vector<int>{0});
    EXPECT_EQ(line->m_bSelected, 1);
    QImage image = Grab();
    SaveScreenshot(image, "main_view_pick_line");
    // The colour is read 60 pixels beside the click, away from the pressed spot. Blue must be
    // there and white must not, so the selected line is drawn in place of the white one.
    EXPECT_TRUE(ColourNear(image, on.x() + 60, on.y(), kBlue, 1));
    EXPECT_FALSE(ColourNear(image, on.x() + 60, on.y(), kWhite, 1));

    // Without Shift a second click keeps it; with Shift it toggles off.
    Click(on);
    EXPECT_EQ(Kinds(*m_document), std::vector<int>{1});
    Click(on, Qt::ShiftModifier);
    EXPECT_TRUE(Kinds(*m_document).empty());
    // The flag on the line and the document's lists are separate state and have to be cleared
    // together.
    EXPECT_EQ(line->m_bSelected, 0);
    image = Grab();
    SaveScreenshot(image, "main_view_pick_line_deselected");
    EXPECT_TRUE(ColourNear(image, on.x() + 60, on.y(), kWhite, 1));

    // A click beside everything empties the selection.
    Click(on);
    // World y 700 is 140 pixels from the nearer line at this zoom, far outside the pick window.
    Click(Screen(550, 700));
    EXPECT_TRUE(Kinds(*m_document).empty());
    EXPECT_EQ(line->m_bSelected, 0);
}

TEST_F(MainViewInteraction, ClickOnACompoundCurveDrawsItStippled) {
    ShowFrame();
    CCompoundCurve* square = AddSquare(*m_document, 400, 400, 200);
    // The curve went straight into the array, so the pages are rebuilt before the view draws or
    // picks it.
    m_document->RebuildPages();
    CentreAtZoomOne(500, 500);
    // The measured stretch is the top edge from 420 to 580, inside the corners at 400 and 600, so
    // the vertical sides do not disturb the count. The click goes to the bottom edge, away from
    // it.
    const QPointF left = Screen(420, 600);
    const QPointF right = Screen(580, 600);
    EXPECT_EQ(RunsAndGaps(Grab(), left.x(), right.x(), left.y(), kMagenta).second, 0) << "solid before";
    Click(Screen(500, 400));
    EXPECT_EQ(Kinds(*m_document), std::vector<int>{6});
    EXPECT_EQ(Indices(*m_document), std::vector<int>{0});
    EXPECT_EQ(square->m_bCurveSelected, 1);
    const QImage image = Grab();
    SaveScreenshot(image, "main_view_pick_curve");
    const auto [runs, gaps] = RunsAndGaps(image, left.x(), right.x(), left.y(), kMagenta);
    // The stretch is 160 pixels long. Five is a low bound that tells stippled from solid without
    // fixing the exact pattern.
    EXPECT_GE(runs, 5);
    EXPECT_GE(gaps, 5);
}

TEST_F(MainViewInteraction, BoxRightAndDownSelectsWhatIsWhollyInside) {
    ShowFrame();
    // The box covers x 280 to 620 and y 330 to 580. The line (320 to 420) and the first square
    // (300 to 450) lie inside it; the second square reaches from 560 to 710 and sticks out.
    CLine* inner = AddLine(*m_document, 320, 350, 420, 350);
    CCompoundCurve* inside = AddSquare(*m_document, 300, 400, 150);
    CCompoundCurve* crossing = AddSquare(*m_document, 560, 400, 150);
    m_document->RebuildPages();
    CentreAtZoomOne(500, 450);
    // Upper-left (280, 580) to lower-right (620, 330): the second square crosses x = 620.
    Drag(Screen(280, 580), Screen(620, 330));
    // Both lists are compared in order: the line comes before the curve, and each has index 0 in
    // its own array.
    EXPECT_EQ(Kinds(*m_document), (std::vector<int>{1, 6}));
    EXPECT_EQ(Indices(*m_document), (std::vector<int>{0, 0}));
    EXPECT_EQ(inner->m_bSelected, 1);
    EXPECT_EQ(inside->m_bCurveSelected, 1);
    EXPECT_EQ(crossing->m_bCurveSelected, 0);
    const QImage image = Grab();
    SaveScreenshot(image, "main_view_box_select");
    const QPointF onLine = Screen(370, 350);
    EXPECT_TRUE(ColourNear(image, onLine.x(), onLine.y(), kBlue, 1));
    const QPointF a = Screen(320, 400), b = Screen(430, 400);
    EXPECT_GE(RunsAndGaps(image, a.x(), b.x(), a.y(), kMagenta).second, 3) << "the inside square is stippled";
    const QPointF c = Screen(580, 400), d = Screen(690, 400);
    EXPECT_EQ(RunsAndGaps(image, c.x(), d.x(), c.y(), kMagenta).second, 0) << "the crossing one is solid";

    // A box that exactly touches a curve's extents takes it: a curve made on the box's corners.
    const CPoint from = ToPoint(Screen(800, 550)), to = ToPoint(Screen(900, 450));
    // The pixels were rounded, so their world positions can differ by a fraction from 800, 550 and
    // 900, 450. The curve is built from the positions read back, which makes its extents equal the
    // box and not merely near it.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, z = 0;
    View().ScreenToWorld(from.x, from.y, 0, &x1, &y1, &z);
    View().ScreenToWorld(to.x, to.y, 0, &x2, &y2, &z);
    auto* touching = new CCompoundCurve;
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}, {x1, y2}})
        touching->m_aVertices.Add(new CDot(x, y, 0));
    // The extents are computed after the last vertex is in, since the box test compares against
    // them. The fifth vertex repeats the first and closes the curve.
    touching->GetBoundingRect(true);
    touching->m_iIndex = static_cast<int>(m_document->m_arrCurves.Add(touching));
    // Called directly with the same two pixels, so no event conversion can shift the corners. The
    // result also shows that a new box replaces the former selection: the line and the first
    // square are gone from the lists.
    View().SelectInBox(from, to);
    EXPECT_EQ(touching->m_bCurveSelected, 1);
    EXPECT_EQ(Kinds(*m_document), std::vector<int>{6});
    EXPECT_EQ(Indices(*m_document), std::vector<int>{2});
}

TEST_F(MainViewInteraction, DragTheOtherWayPicksWhatTheRectangleTouches) {
    ShowFrame();
    AddSquare(*m_document, 300, 400, 150);
    // The same square that the box from upper left leaves out. With the drag reversed, touching
    // the rectangle is enough.
    CCompoundCurve* crossing = AddSquare(*m_document, 560, 400, 150);
    m_document->RebuildPages();
    CentreAtZoomOne(500, 450);
    // From lower-right to upper-left over the same area: a selection pass over the rectangle.
    Drag(Screen(620, 330), Screen(280, 580));
    EXPECT_EQ(Kinds(*m_document), (std::vector<int>{6, 6}));
    EXPECT_EQ(crossing->m_bCurveSelected, 1);
    SaveScreenshot(Grab(), "main_view_pick_rectangle");
    // Lower-left to upper-right picks too.
    Click(Screen(100, 100));
    EXPECT_TRUE(Kinds(*m_document).empty());
    // This rectangle spans y 300 to 330, below both bottom edges at y 400.
    Drag(Screen(600, 330), Screen(640, 300));
    EXPECT_TRUE(Kinds(*m_document).empty()) << "the rectangle misses both squares";
    // Covers x 540 to 580 and y 380 to 420, so the second square's corner at (560, 400) is inside
    // while the first square ends at x 450.
    Drag(Screen(540, 380), Screen(580, 420));
    EXPECT_EQ(Kinds(*m_document), std::vector<int>{6});
    EXPECT_EQ(Indices(*m_document), std::vector<int>{1});
}

TEST_F(MainViewInteraction, PickWindowIsSevenPixelsOrTheDraggedSize) {
    ShowFrame();
    CentreAtZoomOne(500, 500);
    // Lines 3 and 8 pixels below the click point.
    AddLine(*m_document, 400, 497, 600, 497);
    // World y grows upwards and screen y downwards, so 497 and 492 lie 3 and 8 pixels under the
    // click at zoom 1.
    AddLine(*m_document, 400, 492, 600, 492);
    const CPoint at = ToPoint(Screen(500, 500));
    struct Case {
        CPoint first, second;
        std::vector<int> picked;
    };
    const Case cases[] = {
        {at, at, {0}},
        {at, CPoint(at.x - 3, at.y), {0}},
        {CPoint(at.x + 10, at.y + 10), CPoint(at.x - 10, at.y - 10), {0, 1}},
    };
    for (const Case& c : cases) {
        // Each call replaces the selection of the previous case, so nothing is cleared in between.
        View().PickAt(c.first, c.second);
        EXPECT_EQ(Indices(*m_document), c.picked) << c.second.x - c.first.x << "," << c.second.y - c.first.y;
    }
}

TEST_F(MainViewInteraction, GroupedCurveSelectsItsGroupAndShiftKeepsIt) {
    ShowFrame();
    CCompoundCurve* first = AddSquare(*m_document, 300, 400, 100);
    CCompoundCurve* second = AddSquare(*m_document, 500, 400, 100);
    CCompoundCurve* gone = AddSquare(*m_document, 700, 400, 100);
    // The third square is a member of the first one's group by its list, but carries the flag of a
    // curve that no longer takes part.
    gone->m_bUsed = 1;
    // The group list holds indices of the other members in the curve array: the first square names
    // 1 and 2, the second names 0 back.
    first->m_aiBoxLock.Add(1);
    first->m_aiBoxLock.Add(2);
    second->m_aiBoxLock.Add(0);
    m_document->RebuildPages();
    CentreAtZoomOne(500, 450);
    Click(Screen(350, 400));
    EXPECT_EQ(Kinds(*m_document), (std::vector<int>{6, 6}));
    EXPECT_EQ(Indices(*m_document), (std::vector<int>{0, 1}));
    EXPECT_EQ(second->m_bCurveSelected, 1);
    EXPECT_EQ(gone->m_bCurveSelected, 0) << "a curve taken out of the job stays out";
    const QImage image = Grab();
    SaveScreenshot(image, "main_view_pick_group");
    const QPointF a = Screen(510, 400), b = Screen(590, 400);
    EXPECT_GE(RunsAndGaps(image, a.x(), b.x(), a.y(), kMagenta).second, 3) << "the member is stippled";
    // On a single line the same Shift click removes the selection; for a group both members have
    // to remain.
    Click(Screen(350, 400), Qt::ShiftModifier);
    EXPECT_EQ(Indices(*m_document), (std::vector<int>{0, 1})) << "Shift on a grouped curve changes nothing";
}

TEST_F(MainViewInteraction, HitRecordsAreReadAsTheSelectionPassWritesThem) {
    ShowFrame();
    // The counts set the valid ranges for the records below: 6 lines and 6 arcs allow indices 0 to
    // 5, the one ellipse only 0, the two curves 0 and 1.
    for (int k = 0; k < 6; ++k)
        AddLine(*m_document, 0, k * 10, 10, k * 10);
    for (int k = 0; k < 6; ++k)
        m_document->m_arrArcs.Add(new CArc(0, 0, 0, 10, 0, 90));
    m_document->m_arrEllipses.Add(new CEllipse);
    AddSquare(*m_document, 0, 0, 10);
    AddSquare(*m_document, 20, 0, 10);
    // Builds a record in the layout of OpenGL's selection buffer: the number of names, the nearest
    // and farthest depth, then the names from the bottom of the stack up. The depths stay 0.
    auto record = [](std::vector<GLuint> names) {
        std::vector<GLuint> r = {static_cast<GLuint>(names.size()), 0, 0};
        r.insert(r.end(), names.begin(), names.end());
        return r;
    };
    const GLuint base = 0xFFFFFFFFu;
    struct Case {
        const char* what;
        std::vector<std::vector<GLuint>> records;
        // glRenderMode returns a negative count when the buffer was too small, so -1 must give no
        // selection even though the buffer holds a readable record.
        int count;  // the pass's hit count; -1 an overflow
        std::vector<int> kinds, indices;
    };
    // The index 0 rule depends on the two entries before it. After 1/5 and 2/5 the entry 3/0 is
    // dropped, because both neighbours have index 5; after 1/5 and 2/4 it stays. The other cases
    // cover repeated hits, a record with three names and an index past the array.
    const Case cases[] = {
        {"one line", {record({base, base, 1, 3})}, 1, {1}, {3}},
        {"hit twice, applied once", {record({base, base, 1, 3}), record({base, base, 1, 3})}, 2, {1}, {3}},
        {"other name counts are skipped", {record({base, 1, 3}), record({base, base, 2, 4})}, 2, {2}, {4}},
        {"overflow is no hit", {record({base, base, 1, 3})}, -1, {}, {}},
        {"an index 0 after two of one index goes",
         {record({base, base, 1, 5}), record({base, base, 2, 5}), record({base, base, 3, 0})},
         3,
         {1, 2},
         {5, 5}},
        {"an index 0 stays without neighbours of one index",
         {record({base, base, 1, 5}), record({base, base, 2, 4}), record({base, base, 3, 0})},
         3,
         {1, 2, 3},
         {5, 4, 0}},
        {"out of range is skipped", {record({base, base, 1, 99}), record({base, base, 6, 1})}, 2, {6}, {1}},
    };
    for (const Case& c : cases) {
        // The part after the records stays zero, and the hit count tells the view where to stop.
        std::vector<GLuint> buffer(65536, 0);
        std::size_t at = 0;
        for (const auto& r : c.records) {
            // Records are packed end to end and differ in length: one with four names takes 7
            // values, one with three takes 6. The offset therefore grows by the real size, and the
            // view has to step the same way to find the next record.
            std::copy(r.begin(), r.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at));
            at += r.size();
        }
        View().ProcessPickHits(c.count, buffer.data());
        EXPECT_EQ(Kinds(*m_document), c.kinds) << c.what;
        EXPECT_EQ(Indices(*m_document), c.indices) << c.what;
    }
    // The flags follow the lists: after the last case only curve 1 is marked.
    EXPECT_EQ(m_document->m_arrLines[3]->m_bSelected, 0);
    EXPECT_EQ(m_document->m_arrCurves[1]->m_bCurveSelected, 1);
    EXPECT_EQ(m_document->m_arrCurves[1]->m_bSelected, 1);
}

TEST_F(MainViewInteraction, VertexEditTakesTheFirstEntryAsItsCurveAndTheTransferPanelTheMovingSet) {
    ShowFrame();
    AddLine(*m_document, 0, 0, 10, 0);
    CCompoundCurve* curve = AddSquare(*m_document, 0, 0, 10);
    // The flag is set beforehand so that the later check for 0 proves that entering the vertex
    // edit clears it.
    curve->m_aVertices[1]->SetFlag(1);
    // Writes seven values for each hit, in the record layout of a four-name stack, and passes the
    // number of hits. An empty list gives count 0, a pass that hit nothing.
    auto pick = [&](std::vector<std::pair<GLuint, GLuint>> hits) {
        std::vector<GLuint> buffer(65536, 0);
        std::size_t at = 0;
        for (const auto& [type, index] : hits)
            for (GLuint value : {4u, 0u, 0u, 0xFFFFFFFFu, 0xFFFFFFFFu, type, index})
                buffer[at++] = value;
        View().ProcessPickHits(static_cast<int>(hits.size()), buffer.data());
    };
    g_iEditMode = 10;
    // The same two hits are sent in both orders: the curve becomes the edited one when it is first
    // in the selection, not when it is merely part of it.
    pick({{1, 0}, {6, 0}});
    EXPECT_EQ(m_document->m_pEditCurve, nullptr) << "the curve is not the first entry";
    pick({{6, 0}, {1, 0}});
    EXPECT_EQ(m_document->m_pEditCurve, curve);
    EXPECT_EQ(curve->m_bVertexEdit, 1);
    EXPECT_EQ(curve->m_aVertices[1]->GetFlag(), 0);
    // The edit mode is a global and would change how the picks below are handled.
    g_iEditMode = 0;
    m_document->m_pEditCurve = nullptr;

    TransferFrameLink link;
    SetViewFrameLink(&link);
    pick({{6, 0}});
    EXPECT_EQ(m_document->m_arrSelObjects.GetSize(), 0) << "no panel uses the moving set";
    link.m_bTransfer = true;
    // Line and curve are both hit, yet the moving set receives one object, the curve.
    pick({{1, 0}, {6, 0}});
    ASSERT_EQ(m_document->m_arrSelObjects.GetSize(), 1);
    EXPECT_EQ(m_document->m_arrSelObjects[0], curve);
    pick({});
    EXPECT_EQ(m_document->m_arrSelObjects.GetSize(), 0) << "nothing hit empties it";
    link.m_bTransfer = false;
    link.m_bProjector = true;
    pick({{6, 0}});
    EXPECT_EQ(m_document->m_arrSelObjects.GetSize(), 1) << "the projector's layout mode uses it too";
    SetViewFrameLink(m_frame.get());
}

// --- Presses that do not select -----------------------------------------------------------------

TEST_F(MainViewInteraction, PressesNearTheMarkerCornerTheBoardArrowAndWithCtrl) {
    ShowFrame();
    CRuviRIView& view = View();
    CentreAtZoomOne(0, 0);
    // CommandRequested is the signal the view sends for a command. The spy shows below that the
    // corner drag sends none and the Ctrl press exactly one.
    QSignalSpy commands(&view, &CRuviRIView::CommandRequested);
    // The marker rectangle still at zeros: a press at the world origin drags its corner.
    AddLine(*m_document, -3, 0, 3, 0);
    view.OnLButtonDown(kMouseLeft, ToPoint(Screen(0, 0)));
    EXPECT_EQ(g_iEditMode, 16);
    EXPECT_EQ(view.m_iCorner, 0);
    EXPECT_TRUE(commands.isEmpty());
    const CPoint corner = ToPoint(Screen(-20, 30));
    // The expected corner is computed from the rounded pixel, as the view will do it, and not from
    // (-20, 30) itself.
    double cx = 0, cy = 0, cz = 0;
    view.ScreenToWorld(corner.x, corner.y, 0, &cx, &cy, &cz);
    view.OnMouseMove(kMouseLeft, corner);
    view.OnLButtonUp(0, corner);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_TRUE(Kinds(*m_document).empty()) << "that release does not pick";
    // Corner 0 (left, bottom) went to the truncated point.
    EXPECT_EQ(view.m_rcMarker.left, static_cast<int>(cx));
    EXPECT_EQ(view.m_rcMarker.right, 0);
    // The drag puts y 30 on the bottom side while the top is still 0. After the release the larger
    // value stands in top and the 0 in bottom.
    EXPECT_EQ(view.m_rcMarker.top, static_cast<int>(cy)) << "top and bottom swapped";
    EXPECT_EQ(view.m_rcMarker.bottom, 0);

    // Ctrl on an unselected spot: command 33046 goes out, no edit mode, a rubber band starts.
    view.OnLButtonDown(kMouseLeft | kMouseCtrl, ToPoint(Screen(200, 200)));
    ASSERT_EQ(commands.size(), 1);
    // Taking the entry out empties the spy again.
    EXPECT_EQ(commands.takeFirst().at(0).toUInt(), 33046u);
    // The tolerance is five screen pixels expressed in world units: 5 at zoom 1, and 2.5 at zoom
    // 2.
    EXPECT_DOUBLE_EQ(g_dPickTolerance, 5.0 / view.m_fZoom);
    EXPECT_NEAR(m_document->m_dotClickPoint.m_dX, 200, 1);
    EXPECT_EQ(g_iEditMode, 0);
    EXPECT_EQ(view.m_bRubberBand, 1);
    // The capture belongs to the rubber band. It begins with the press and must end with the
    // release, otherwise the view would go on receiving the mouse.
    EXPECT_TRUE(view.HasCapture());
    view.OnLButtonUp(0, ToPoint(Screen(200, 200)));
    EXPECT_FALSE(view.HasCapture());
    EXPECT_EQ(view.m_bRubberBand, 0);

    // The board-direction square switches only for a creasing head.
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    // The direction is kept because the test switches it and puts it back at the end.
    const int direction = para.m_iDirectonnofBoard;
    view.OnLButtonDown(kMouseLeft, ToPoint(Screen(-100, -100)));
    EXPECT_EQ(para.m_iDirectonnofBoard, direction);
    EXPECT_EQ(view.m_bRubberBand, 1);
    view.OnLButtonUp(0, ToPoint(Screen(-100, -100)));
    // Tool 6 is the creasing tool. With it the press in the square is used up by the switch, so
    // neither a band nor a capture starts and no release has to follow.
    para.m_iCurrentTool[1] = 6;
    view.OnLButtonDown(kMouseLeft, ToPoint(Screen(-120, -80)));
    // The direction has two values, 0 and 1, and one press changes to the other.
    EXPECT_EQ(para.m_iDirectonnofBoard, 1 - direction);
    EXPECT_EQ(view.m_bRubberBand, 0);
    EXPECT_FALSE(view.HasCapture());
    para.m_iCurrentTool[1] = 0;
    para.m_iDirectonnofBoard = direction;
}

// --- Zoom, pan and rotation ----------------------------------------------------------------------

TEST_F(MainViewInteraction, WheelZoomsAboutTheCursorAndBack) {
    ShowFrame();
    CRuviRIView& view = View();
    const QPoint cursor(400, 300);
    // At the quarter turns zooming in and out about one cursor position has to cancel, so the pan
    // is compared as well. The free angle is tested separately further down.
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
        view.SetViewRotation(0, 0, rotation);
        view.OnFitTable();
        // Taken after the fit, as the state the two opposite wheel steps must return to.
        const float zoom = view.m_fZoom, panX = view.m_fPanX, panY = view.m_fPanY;
        double wx = 0, wy = 0, wz = 0;
        view.ScreenToWorld(cursor.x(), cursor.y(), 0, &wx, &wy, &wz);
        // One step up through the widget's wheel event.
        QWheelEvent up(QPointF(cursor), QPointF(view.mapToGlobal(cursor)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &up);
        // One wheel step is 120 units and multiplies the zoom by 1.3; the step back divides by it.
        EXPECT_FLOAT_EQ(view.m_fZoom, zoom * 1.3f) << rotation;
        EXPECT_EQ(view.m_bWheelIdle, 0);
        if (rotation == 0.0f) {
            // Unrotated, a pixel is zoom * (pan + world). World 100 at zoom 1 and pan 50 is on
            // pixel 150; after the step to 1.3 the pan has to become 150 / 1.3 - 100, about 15.4,
            // for the point to stay there.
            const QPointF back = Screen(wx, wy);
            EXPECT_NEAR(back.x(), cursor.x(), 1.0);
            EXPECT_NEAR(back.y(), cursor.y(), 1.0);
        }
        const QPoint global = view.mapToGlobal(cursor);
        // The direct call takes the cursor in global coordinates, like the wheel event, so the
        // client point is mapped first.
        view.OnMouseWheel(0, -120, CPoint(global.x(), global.y()));
        EXPECT_NEAR(view.m_fZoom, zoom, zoom * 1e-5) << rotation;
        // The pans are floats, so the tolerance grows with their size: 5 for a pan of 5000, and
        // 0.001 for a pan below 1.
        EXPECT_NEAR(view.m_fPanX, panX, 1e-3 * std::max(1.0f, std::fabs(panX))) << rotation;
        EXPECT_NEAR(view.m_fPanY, panY, 1e-3 * std::max(1.0f, std::fabs(panY))) << rotation;
    }
    // The wheel's timer marks the wheel settled again.
    QTest::qWait(250);
    EXPECT_EQ(view.m_bWheelIdle, 1);

    // The document's pan keeps the zoom the wheel left.
    const QPoint at = view.mapToGlobal(cursor);
    view.OnMouseWheel(0, 120, CPoint(at.x(), at.y()));
    const float wheeled = view.m_fZoom;
    m_document->PanView(10, 0);
    // Compared for exact equality: panning must not write the zoom at all, not even through a
    // recomputed value.
    EXPECT_EQ(view.m_fZoom, wheeled);

    // A free rotation zooms without moving the pan.
    view.SetViewRotation(0, 0, 45);
    const float panX = view.m_fPanX, panY = view.m_fPanY, zoom = view.m_fZoom;
    const QPoint global = view.mapToGlobal(cursor);
    view.OnMouseWheel(0, 120, CPoint(global.x(), global.y()));
    EXPECT_FLOAT_EQ(view.m_fZoom, zoom * 1.3f);
    // No tolerance here either, since at 45 degrees the wheel leaves the pan fields untouched.
    EXPECT_EQ(view.m_fPanX, panX);
    EXPECT_EQ(view.m_fPanY, panY);
    view.SetViewRotation(0, 0, 0);
}

TEST_F(MainViewInteraction, MiddleDragPansUntilThePressPointIsUnderTheCursor) {
    ShowFrame();
    CRuviRIView& view = View();
    for (float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
        view.SetViewRotation(0, 0, rotation);
        view.OnFitTable();
        const QPoint from(300, 300), to(500, 420);
        QTest::mousePress(&view, Qt::MiddleButton, {}, from);
        // View mode 3 is the pan drag; the context menu test sets the same value by hand to
        // imitate it.
        EXPECT_EQ(view.m_iViewMode, 3);
        EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
        // A copy of the world point under the press. The view may have moved its own field by the
        // time the final position is checked.
        const CDot start = view.m_dotBandStart;
        // The same target is sent many times so that the pan can settle; what counts is the place
        // after the last move, to within one pixel.
        for (int k = 0; k < 14; ++k)
            QTest::mouseMove(&view, to);
        QTest::mouseRelease(&view, Qt::MiddleButton, {}, to);
        EXPECT_EQ(view.m_iViewMode, 0);
        const QPointF now = Screen(start.m_dX, start.m_dY);
        EXPECT_NEAR(now.x(), to.x(), 1.0) << rotation;
        EXPECT_NEAR(now.y(), to.y(), 1.0) << rotation;
    }
    view.SetViewRotation(0, 0, 0);
}

TEST_F(MainViewInteraction, ZoomWindowFitsTheDraggedRectangle) {
    ShowFrame();
    CRuviRIView& view = View();
    view.OnFitTable();
    // Switches the zoom window on. The mode lasts for one drag and is off again after the release
    // below.
    ASSERT_TRUE(view.OnCommand(32829));
    // Gives the release something it could pick, so the empty selection afterwards has a meaning.
    AddLine(*m_document, 0, 0, 3000, 3000);
    const CPoint a(250, 200), b(650, 400);
    double x1 = 0, y1 = 0, z = 0, x2 = 0, y2 = 0;
    // The world corners are read before the drag, because the zoom that follows changes what these
    // pixels stand for.
    view.ScreenToWorld(a.x, a.y, 0, &x1, &y1, &z);
    view.ScreenToWorld(b.x, b.y, 0, &x2, &y2, &z);
    view.OnLButtonDown(kMouseLeft, a);
    view.OnMouseMove(kMouseLeft, b);
    view.OnLButtonUp(0, b);
    EXPECT_EQ(view.m_bZoomWindow, 0);
    EXPECT_TRUE(Kinds(*m_document).empty()) << "the zoom window does not pick";
    const CSize client = view.GetClientSize();
    const QPointF centre = Screen((x1 + x2) / 2, (y1 + y2) / 2);
    EXPECT_NEAR(centre.x(), client.cx / 2.0, 1.0);
    EXPECT_NEAR(centre.y(), client.cy / 2.0, 1.0);
    // The limiting side fills 0.9 of the client.
    const double w = std::fabs(Screen(x2, y1).x() - Screen(x1, y1).x());
    const double h = std::fabs(Screen(x1, y2).y() - Screen(x1, y1).y());
    // The smaller of two scale factors decides. For a 400 by 200 drag in a client of 1000 by 800
    // they are 900 / 400 = 2.25 and 720 / 200 = 3.6; with 2.25 the width fills 900 and the height
    // only 450. One side must match and neither may exceed its limit.
    EXPECT_TRUE(std::fabs(w - 0.9 * client.cx) < 1.0 || std::fabs(h - 0.9 * client.cy) < 1.0)
        << w << " x " << h;
    EXPECT_LE(w, 0.9 * client.cx + 1.0);
    EXPECT_LE(h, 0.9 * client.cy + 1.0);
    // The view keeps zoom and pan both as doubles and as floats. The comparison is made in float,
    // the coarser of the two.
    EXPECT_FLOAT_EQ(static_cast<float>(view.GetZoom()), static_cast<float>(view.m_dScale));
    EXPECT_FLOAT_EQ(static_cast<float>(view.m_dOffsetX), view.m_fPanX);
}

TEST_F(MainViewInteraction, ZoomDragBelowZeroStopsAtATenThousandth) {
    ShowFrame();
    CRuviRIView& view = View();
    view.OnFitTable();
    // The command switches the zoom drag on, and the same command after the release switches it
    // off again.
    ASSERT_TRUE(view.OnCommand(32774));
    const CPoint press(400, 500);
    view.OnLButtonDown(kMouseLeft, press);
    // The upward drag is measured at 50 pixels for one unit of zoom. At zoom 0.5 it is 75 pixels,
    // which asks for 0.5 - 1.5 = -1, and the limit 0.0001 is left instead.
    view.OnMouseMove(kMouseLeft, CPoint(400, 500 - static_cast<int>(50 * (view.m_fZoom + 1))));
    EXPECT_EQ(view.m_fZoom, 0.0001f);
    view.OnLButtonUp(0, press);
    view.OnCommand(32774);

    // The rotate drag wraps its angles into 0..360.
    view.OnFitTable();
    view.OnCommand(32776);
    view.OnSetCursor();
    EXPECT_EQ(view.cursor().shape(), Qt::BitmapCursor);
    view.OnLButtonDown(kMouseLeft, press);
    // The mouse goes 20 pixels left and 30 down. The 30 becomes the X angle as it is, and -20
    // about Y is wrapped to 340.
    view.OnMouseMove(kMouseLeft, CPoint(380, 530));
    EXPECT_FLOAT_EQ(view.m_fRotX, 30.0f);
    EXPECT_FLOAT_EQ(view.m_fRotY, 340.0f);
    view.OnLButtonUp(0, CPoint(380, 530));
    view.OnCommand(32776);
    // The cursor is chosen in OnSetCursor, so it is called again after the mode has ended.
    view.OnSetCursor();
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);
    view.SetViewRotation(0, 0, 0);
}

// --- Status texts --------------------------------------------------------------------------------

TEST_F(MainViewInteraction, StatusTextsFollowTheMouseInTheDisplayUnit) {
    ShowFrame();
    CRuviRIView& view = View();
    // Zoom 2 with integer pans: the world points below fall on pixel corners.
    view.SetZoomAndPan(2.0, 100.0, 100.0);
    const CSize client = view.GetClientSize();
    // The inverse of the view's mapping at zoom 2 and pan 100, with y turned over because client
    // rows count from the top. X 123.5 gives 2 * 223.5 = 447, a whole pixel, so four decimals can
    // be compared exactly.
    auto pixel = [&](double x, double y) {
        return CPoint(static_cast<int>(2 * (100 + x)), client.cy - static_cast<int>(2 * (100 + y)));
    };
    view.OnMouseMove(0, pixel(123.5, 56));
    EXPECT_EQ(Pane(0), Text(688) + "X123.5000 Y56.0000");

    // A rubber band from (10, 10) to (4, 30) shows its size in pane 3.
    view.OnLButtonDown(kMouseLeft, pixel(10, 10));
    view.OnMouseMove(kMouseLeft, pixel(4, 30));
    // Grabbing paints the view with the band in it before pane 3 is read.
    Grab();
    // The sizes are shown without sign: from x 10 to 4 is 6, from y 10 to 30 is 20.
    EXPECT_EQ(Pane(3), "X:6.00-Y:20.00");
    view.OnLButtonUp(0, pixel(4, 30));

    // A selected curve of head 1 with its depths, and the selection's size.
    CCompoundCurve* curve = AddSquare(*m_document, 20, 20, 50.8);
    // These two fields are what pane 1 prints after the head number, with two decimals.
    curve->m_dSpeed1 = 3.0;
    curve->m_dSpeed2 = 1.5;
    m_document->RebuildPages();
    // The box from (15, 75) to (75, 15) goes right and down and encloses the square, which ends at
    // 20 + 50.8 = 70.8.
    view.OnLButtonDown(kMouseLeft, pixel(15, 75));
    view.OnLButtonUp(0, pixel(75, 15));
    EXPECT_EQ(Kinds(*m_document), std::vector<int>{6});
    EXPECT_EQ(Pane(1), Text(692) + "1-3.00-1.50");
    EXPECT_EQ(Pane(2), "1/" + Text(690) + ": X:50.80, Y:50.80");
    EXPECT_NEAR(m_document->m_rcSelection.m_dMaxX, 70.8, 1e-9) << "the release keeps the box";
    // Select all writes the size in the same words.
    m_document->SelectAll();
    // SelectAll builds this text through a format of the language table. Comparing the end of the
    // pane shows that both ways give the same wording.
    EXPECT_TRUE(Pane(2).endsWith(Text(690) +
                                 QString::fromUtf8(ruviri::FormatLangText(9799, 50.8, 50.8).GetString())))
        << Pane(2).toStdString();
    // Selects with the box again, so the unit switch below starts from the panes the mouse release
    // wrote.
    view.OnLButtonDown(kMouseLeft, pixel(15, 75));
    view.OnLButtonUp(0, pixel(75, 15));

    // In inch.
    m_messages.clear();
    ASSERT_TRUE(view.OnCommand(33297));
    EXPECT_EQ(g_iDisplayUnit, 1);
    EXPECT_EQ(m_messages, std::vector<std::string>{GetLangText(949).GetString()});
    view.OnMouseMove(0, pixel(127, 63.5));
    EXPECT_EQ(Pane(0), Text(688) + QString::asprintf("X%5.4f Y%5.4f", MmToUnit(127), MmToUnit(63.5)));
    // 63.5 / 25.4 is 2.5. The tolerance leaves room for a rounded conversion factor, which is also
    // why the expected pane text is made with MmToUnit.
    EXPECT_NEAR(MmToUnit(63.5), 2.5, 2e-4);
    // 3.0 mm is 0.118 inch and 1.5 mm is 0.059 inch, shown as 0.12 and 0.06. The pane follows
    // without a new selection. The side of 50.8 mm was chosen to come out as 2.00 below.
    EXPECT_EQ(Pane(1), Text(692) + "1-0.12-0.06");
    EXPECT_EQ(Pane(2), "1/" + Text(690) + ": X:2.00, Y:2.00");
    ASSERT_TRUE(view.OnCommand(33297));
    // A second message would mean that the switch ran again for a unit already in use.
    EXPECT_EQ(m_messages.size(), 1u) << "the unit already set changes nothing";
    view.OnCommand(33296);
    EXPECT_EQ(g_iDisplayUnit, 0);
    // The unit is held twice, in the global and in the card's parameters, and a switch has to
    // change both.
    EXPECT_EQ(ruviri::InitMachineCard().m_Para.m_unit, 0);

    // An entry whose curve is gone: a release passes over it, the next move drops it.
    m_document->m_arrSelKind.Add(6);
    // Index 99 is past the single curve, so this entry points at nothing.
    m_document->m_arrSelIndex.Add(99);
    view.OnLButtonDown(kMouseLeft, pixel(300, 300));
    // Shift is given on the release, which keeps the selection as it is, the stray entry included.
    view.OnLButtonUp(kMouseShift, pixel(300, 300));
    EXPECT_EQ(Kinds(*m_document), (std::vector<int>{6, 6}));
    // The lists still have two entries, but the count shown covers the curves that exist.
    EXPECT_TRUE(Pane(2).startsWith("1/"));
    view.OnMouseMove(0, pixel(300, 300));
    EXPECT_EQ(Indices(*m_document), std::vector<int>{0});

    // Nothing selected: the welcome text and an empty size.
    Click(QPointF(5, 5));
    // A move refreshes the panes after the click has emptied the selection.
    view.OnMouseMove(0, pixel(0, 0));
    EXPECT_EQ(Pane(1), Text(685));
    EXPECT_EQ(Pane(2), "0/" + Text(690) + ": X:0.00, Y:0.00");
}

// --- Context menus -------------------------------------------------------------------------------

TEST_F(MainViewInteraction, RightReleaseOpensTheMenuOfTheSelectionsHead) {
    ShowFrame();
    CRuviRIView& view = View();
    CentreAtZoomOne(500, 500);
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    // These two lengths appear in the menu captions below with two decimals, so values other than
    // 0 are chosen.
    para.m_dHeightsetpforCrasingTool = 1.25;
    para.m_dClinedSingleCompensation = 0.5;
    CCompoundCurve* curve = AddSquare(*m_document, 450, 450, 100, 1);
    m_document->RebuildPages();
    auto rightClick = [&](const QPointF& at) {
        // An open popup grabs the mouse and would take the next click for itself, so it is closed
        // first.
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        QTest::mouseClick(&view, Qt::RightButton, {}, ToQPoint(at));
        // The menu opens through the event loop; after this short wait the active popup is the one
        // the click brought up.
        QTest::qWait(20);
        return QApplication::activePopupWidget();
    };
    EXPECT_EQ(rightClick(Screen(300, 300)), FirstPopup(view.m_menuOrigin)) << "nothing selected";
    // The right press also stores its world point. The menu's commands, such as stop point and
    // move here, work at that point.
    EXPECT_NEAR(view.m_dotBandStart.m_dX, 300, 1.0);

    Click(Screen(500, 450));
    ASSERT_EQ(Kinds(*m_document), std::vector<int>{6});
    struct Case {
        int tool, crease, inclined;
        QMenu* menu;
    };
    // The tool of the selected curve's head decides: 6 opens the creasing menu, 1 the menu with
    // the inclined cut, and 0 the general curve menu. The crease and inclined values change the
    // check marks but not the choice of menu.
    const Case cases[] = {
        {6, -1, 0, FirstPopup(view.m_menu432)}, {6, 0, 0, FirstPopup(view.m_menu432)},
        {6, 1, 0, FirstPopup(view.m_menu432)},  {1, 0, 1, FirstPopup(view.m_menu433)},
        {1, 0, 0, FirstPopup(view.m_menu433)},  {0, 0, 0, FirstPopup(view.m_menuPopup)},
    };
    for (const Case& c : cases) {
        para.m_iCurrentTool[1] = c.tool;
        curve->m_nCreaseMode = c.crease;
        curve->m_bInclined = c.inclined;
        EXPECT_EQ(rightClick(Screen(500, 450)), c.menu) << c.tool;
        if (c.tool == 6) {
            EXPECT_EQ(FindItem(view.m_menu432, 33137)->text(), Text(687) + "-1.25mm");
            EXPECT_EQ(FindItem(view.m_menu432, 33141)->text(), Text(687) + "+1.25mm");
            // Exactly one of the three crease items is checked, following the curve's mode -1, 0
            // or 1.
            EXPECT_EQ(FindItem(view.m_menu432, 33137)->isChecked(), c.crease == -1);
            EXPECT_EQ(FindItem(view.m_menu432, 33139)->isChecked(), c.crease == 0);
            EXPECT_EQ(FindItem(view.m_menu432, 33141)->isChecked(), c.crease == 1);
        } else if (c.tool == 1) {
            EXPECT_EQ(FindItem(view.m_menu433, 33063)->text(), Text(686) + "+0.50mm");
            EXPECT_EQ(FindItem(view.m_menu433, 33063)->isChecked(), c.inclined == 1);
            // The two items of the inclined setting exclude each other.
            EXPECT_EQ(FindItem(view.m_menu433, 33155)->isChecked(), c.inclined != 1);
        }
    }
    // A curve of head 4 has no head menu.
    para.m_iCurrentTool[1] = 6;
    // The layer counts from 0, so 3 is head 4. Tool 6 is still set for the first head and must not
    // influence this curve.
    curve->m_nLayer = 3;
    EXPECT_EQ(rightClick(Screen(500, 450)), FirstPopup(view.m_menuPopup));
    // During a navigation drag the origin menu opens whatever is selected.
    view.m_iViewMode = 3;
    EXPECT_EQ(rightClick(Screen(500, 450)), FirstPopup(view.m_menuOrigin));
    view.m_iViewMode = 0;
    para.m_iCurrentTool[1] = 0;

    // An item of the open menu sends its command.
    QSignalSpy commands(&view, &CRuviRIView::CommandRequested);
    // Triggered without opening the menu again. The command has to reach the signal and also be
    // carried out, which the stop point flag shows.
    FindItem(view.m_menuOrigin, 33022)->trigger();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.at(0).at(0).toUInt(), 33022u);
    EXPECT_EQ(para.m_bSetStopPt, 1);
}

// --- Stop point, move here, origins --------------------------------------------------------------

TEST_F(MainViewInteraction, StopPointIsSetAtThePressAndCancelled) {
    ShowFrame();
    CRuviRIView& view = View();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    // Stands in for the right press that normally leaves its world point here.
    view.m_dotBandStart.SetXYZ(321.5, 654.25, 0);
    ASSERT_TRUE(view.OnCommand(33022));
    EXPECT_EQ(para.m_bSetStopPt, 1);
    EXPECT_DOUBLE_EQ(para.m_dStopX, 321.5);
    EXPECT_DOUBLE_EQ(para.m_dStopY, 654.25);
    ASSERT_TRUE(view.OnCommand(33023));
    EXPECT_EQ(para.m_bSetStopPt, 0);
    // Cancelling clears the flag and leaves the coordinates as they were.
    EXPECT_DOUBLE_EQ(para.m_dStopX, 321.5);
    // The background image goes at "clear back"; 33173 is taken and does nothing.
    view.m_bShowBackImage = 1;
    EXPECT_TRUE(view.OnCommand(33266));
    EXPECT_EQ(view.m_bShowBackImage, 0);
    // The command reports that it was handled, so it is not passed on although nothing happens.
    EXPECT_TRUE(view.OnCommand(33173));
}

// The arrow-key move and turn of the selection: below 200 curves one undoable command at once;
// from 200 on the document's own worker, behind the progress dialog.
TEST_F(MainViewInteraction, MovesAndTurnsOfTheSelectionAreUndoableAndRunInTheBackgroundFrom200Curves) {
    ShowFrame();
    CRuviRIView& view = View();
    // The card must hold this document at the start, so that the last part of the test, which
    // takes it away, really changes something.
    ASSERT_EQ(ruviri::InitMachineCard().m_pDoc, m_document.get());
    struct Case {
        const char* name;
        int count;
        bool turn;
    };
    const Case cases[] = {
        {"199 moved", 199, false},
        {"200 moved", 200, false},
        {"199 turned", 199, true},
        {"200 turned", 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty document and an empty undo stack; otherwise the count of
        // one undo step below could include an earlier case.
        m_document->DeleteContents();
        for (int i = 0; i < c.count; ++i) {
            // The moving set is filled by hand, with no pick and no open panel. Squares 10 wide
            // stand 20 apart, the first at x 0.
            m_document->m_arrSelObjects.Add(AddSquare(*m_document, i * 20.0, 0, 10));
        }
        CCompoundCurve* first = m_document->m_arrSelObjects[0];
        if (c.turn) {
            view.RotateSelection(180.0);
        } else {
            view.MoveSelection(5.0, 3.0);
        }
        // Called for the small cases too, so the checks below are the same for both ways.
        m_document->WaitForOperationWorker();
        QTest::qWait(20);  // the wait indicator's posts
        EXPECT_FALSE(view.m_bBusy);
        EXPECT_EQ(g_bDocOpIdle, 1);
        // A half turn about the centre of all the squares takes the first to the far end.
        const double expectedMinX = c.turn ? (c.count - 1) * 20.0 : 5.0;
        // For 199 squares the extents run from 0 to 3970 with the centre at 1985. The half turn
        // takes the first square from 0..10 to 3960..3970, so its smallest x is 198 * 20 = 3960.
        EXPECT_NEAR(first->GetBoundingRect(true).m_dMinX, expectedMinX, 1e-6);
        // However many curves are involved, the operation is one undo step, and a single undo
        // below brings the first square back.
        ASSERT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
        m_document->OnUndo();
        EXPECT_NEAR(first->GetBoundingRect(true).m_dMinX, 0.0, 1e-6);
    }
    // The large move is the document's own operation: it runs whatever document the card holds.
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_pDoc = nullptr;
    // The last case left 200 curves in the moving set, back at their old place after the undo, so
    // this move goes through the worker and ends at x 5.
    view.MoveSelection(5.0, 3.0);
    m_document->WaitForOperationWorker();
    QTest::qWait(20);
    EXPECT_FALSE(view.m_bBusy);
    EXPECT_NEAR(m_document->m_arrSelObjects[0]->GetBoundingRect(true).m_dMinX, 5.0, 1e-6);
    EXPECT_EQ(m_document->m_UndoStack.GetUndoCount(), 1);
    // The card's document pointer is put back for the code that runs after this test.
    card.m_pDoc = m_document.get();
}

TEST_F(MainViewInteraction, MoveHereAndTheCtrlMiddlePressStayOnTheTable) {
    ShowFrame();
    CRuviRIView& view = View();
    CNewMotionCard& card = ruviri::InitMachineCard();
    const MachineParameters& para = card.m_Para;
    card.SetCurrentHead(0);
    // The first pair is the requested point and the second the point the machine should go to,
    // held to the table's limits.
    struct Case {
        double x, y, tx, ty;
    };
    const Case cases[] = {
        {para.m_dTableSizeX + 100, para.m_dTableSizeY + 50, para.m_dTableSizeX, para.m_dTableSizeY},
        {-30, -40, 0, 0},
        {200, 300, 200, 300}};
    for (const Case& c : cases) {
        // The machine stands at the target already, so the move is short.
        WaitUntilCardIdle(card);
        // The wait gives up after its time limit without failing, so the idle state is confirmed
        // here. A busy card would drop the request and spoil the case.
        ASSERT_TRUE(card.IsReady());
        PlaceMachine(c.tx, c.ty);
        // A marker that lies off the table and cannot be a limited target, so an unchanged value
        // shows that no move was requested.
        card.m_ptPendingTarget = CPoint3D(-1, -1, 0);
        view.m_dotBandStart.SetXYZ(c.x, c.y, 0);
        ASSERT_TRUE(view.OnCommand(33025));
        EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dX, c.tx) << c.x;
        EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dY, c.ty) << c.y;
        // A request while the card is busy is dropped.
        if (!card.IsReady()) {
            // The point differs by 7 mm so that an accepted second request would be visible. If
            // the short move has already ended, this check is skipped.
            view.m_dotBandStart.SetXYZ(c.tx + 7, c.ty + 7, 0);
            view.OnCommand(33025);
            EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dX, c.tx);
        }
    }
    WaitUntilCardIdle(card);

    // The middle press with Ctrl moves only when X and Y are homed.
    CentreAtZoomOne(500, 500);
    // The homed flags are changed for both halves of the check and restored at the end.
    const int homedX = card.m_bAxisHomed[0], homedY = card.m_bAxisHomed[1];
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 0;
    card.m_ptPendingTarget = CPoint3D(-1, -1, 0);
    view.OnMButtonDown(kMouseMiddle | kMouseCtrl, ToPoint(Screen(400, 450)));
    EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dX, -1);
    EXPECT_EQ(view.m_iViewMode, 0) << "no pan with Ctrl";
    card.m_bAxisHomed[0] = card.m_bAxisHomed[1] = 1;
    WaitUntilCardIdle(card);
    PlaceMachine(400, 450);
    view.OnMButtonDown(kMouseMiddle | kMouseCtrl, ToPoint(Screen(400, 450)));
    // Whole coordinates fall on whole pixels at zoom 1, so the target can be compared without a
    // pixel's tolerance.
    EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dX, 400);
    EXPECT_DOUBLE_EQ(card.m_ptPendingTarget.m_dY, 450);
    WaitUntilCardIdle(card);
    card.m_bAxisHomed[0] = homedX;
    card.m_bAxisHomed[1] = homedY;
}

class MainViewOrigins : public MainViewInteraction {
protected:
    // Collects the items that belong to added origins. Their commands start at 50001 for assigning
    // curves, 51001 for deleting and 52001 for moving. The fixed item 50000 is left out by the
    // strict lower bound.
    std::vector<std::pair<unsigned, std::string>> OriginItems(QMenu& menu) {
        std::vector<std::pair<unsigned, std::string>> items;
        for (QAction* action : FirstPopup(menu)->actions())
            if (action->data().toUInt() > 50000 && action->data().toUInt() < 53000)
                items.emplace_back(action->data().toUInt(), action->text().toStdString());
        return items;
    }
};

TEST_F(MainViewOrigins, AddedOriginsGetMenuItemsAndDeletingRenumbers) {
    ShowFrame();
    CRuviRIView& view = View();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    // The positions are kept as the card read them back, since those are the values the new
    // origins store.
    const CPoint3D first = PlaceMachine(100, 200);
    ASSERT_TRUE(view.OnCommand(33178));
    const CPoint3D second = PlaceMachine(300, 50);
    ASSERT_TRUE(view.OnCommand(33178));
    ASSERT_EQ(para.m_OriginCoords.GetSize(), 2);
    // The number of added origins is kept beside the list itself, and both must change together.
    EXPECT_EQ(para.m_iExtralOriginSize, 2);
    EXPECT_DOUBLE_EQ(para.m_OriginCoords[0].x, first.m_dX);
    EXPECT_DOUBLE_EQ(para.m_OriginCoords[1].y, second.m_dY);
    const std::string move = GetLangText(679).GetString(), remove = GetLangText(681).GetString(),
                      station = GetLangText(680).GetString();
    using Items = std::vector<std::pair<unsigned, std::string>>;
    // Origin 1 is the table's own, so the first added origin is #2. Command 52001 thus means list
    // entry 0, shown as #2, and 52002 means entry 1, shown as #3.
    EXPECT_EQ(
        OriginItems(view.m_menuOrigin),
        (Items{{52001, move + "#2"}, {51001, remove + "#2"}, {52002, move + "#3"}, {51002, remove + "#3"}}));
    EXPECT_EQ(OriginItems(view.m_menuPopup), (Items{{50001, station + " #2"}, {50002, station + " #3"}}));

    // Assigning the selected curves to origin 3, then moving that origin, moves them with it.
    CCompoundCurve* onThird = AddSquare(*m_document, 100, 100, 50);
    CCompoundCurve* onTable = AddSquare(*m_document, 300, 100, 50);
    EXPECT_TRUE(view.OnCommand(50002)) << "an empty selection does nothing";
    // A new curve belongs to origin 1 until it is assigned to another one.
    EXPECT_EQ(onThird->m_iOriginNo, 1);
    // The selection is written straight into the two parallel lists, one value in each.
    m_document->m_arrSelKind.Add(6);
    m_document->m_arrSelIndex.Add(0);
    ASSERT_TRUE(view.OnCommand(50002));
    EXPECT_EQ(onThird->m_iOriginNo, 3);
    EXPECT_EQ(onTable->m_iOriginNo, 1);
    const CPoint3D moved = PlaceMachine(310, 60);
    ASSERT_TRUE(view.OnCommand(52002));
    EXPECT_DOUBLE_EQ(para.m_OriginCoords[1].x, moved.m_dX);
    // The curve moves by the difference between the new and the old origin: from about (300, 50)
    // to (310, 60) is 10 both ways, so the corner at (100, 100) goes to about (110, 110). The
    // curve of origin 1 stays where it was.
    EXPECT_NEAR(onThird->m_aVertices[0]->m_dX, 100 + moved.m_dX - second.m_dX, 1e-9);
    EXPECT_NEAR(onThird->m_aVertices[0]->m_dY, 100 + moved.m_dY - second.m_dY, 1e-9);
    EXPECT_DOUBLE_EQ(onTable->m_aVertices[0]->m_dX, 300);

    // Deleting origin 2: one pair numbered 2 is left, and it acts on the former origin 3.
    ASSERT_TRUE(view.OnCommand(51001));
    ASSERT_EQ(para.m_OriginCoords.GetSize(), 1);
    EXPECT_EQ(para.m_iExtralOriginSize, 1);
    EXPECT_DOUBLE_EQ(para.m_OriginCoords[0].x, moved.m_dX);
    // The items are numbered afresh from the shortened list, so the remaining origin answers to
    // the first command of each range.
    EXPECT_EQ(OriginItems(view.m_menuOrigin), (Items{{52001, move + "#2"}, {51001, remove + "#2"}}));
    EXPECT_EQ(OriginItems(view.m_menuPopup), (Items{{50001, station + " #2"}}));
    EXPECT_EQ(onThird->m_iOriginNo, 3) << "curve origin numbers stay";
    // Numbers past the list and past the 30th change nothing.
    EXPECT_TRUE(view.OnCommand(51005));
    // The command for a missing entry within the range still counts as handled and leaves the list
    // alone.
    EXPECT_EQ(para.m_OriginCoords.GetSize(), 1);
    // 50001 belongs to #2, so 50029 would be #30 and 50030 lies past the last possible origin.
    // Such a command is refused as unknown.
    EXPECT_FALSE(view.OnCommand(50030));
    EXPECT_FALSE(view.OnCommand(52030));
    EXPECT_EQ(OriginItems(view.m_menuOrigin).size(), 2u);

    // A language switch relabels the added items too.
    view.OnLanguage(2);
    const std::string station2 = GetLangText(680).GetString();
    // If both languages had the same word, the relabelling checks below would pass without proving
    // anything.
    ASSERT_NE(station2, station);
    EXPECT_EQ(OriginItems(view.m_menuPopup), (Items{{50001, station2 + " #2"}}));
    EXPECT_EQ(OriginItems(view.m_menuOrigin)[0].second, std::string(GetLangText(679).GetString()) + "#2");
    view.OnLanguage(1);
    EXPECT_EQ(OriginItems(view.m_menuPopup), (Items{{50001, station + " #2"}}));
}

TEST_F(MainViewOrigins, OriginCurrentMovesTheTableOriginsCurvesUnlessLocked) {
    ShowFrame();
    CRuviRIView& view = View();
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    CCompoundCurve* onTable = AddSquare(*m_document, 200, 200, 50);
    CCompoundCurve* onOther = AddSquare(*m_document, 400, 200, 50);
    // Belongs to another origin and has to stay at x 400 in all three cases.
    onOther->m_iOriginNo = 2;
    const CPoint3D position = PlaceMachine(150, 120);
    struct Case {
        int lockX, lockY;
    };
    // X and Y are locked separately. Both origins are set back at the start of each turn, but the
    // curve keeps the shift of earlier turns, so its position is read again each time.
    for (const Case& c : {Case{1, 1}, Case{1, 0}, Case{0, 0}}) {
        para.m_dTableOriginX = kTableOriginX;
        para.m_dTableOriginY = kTableOriginY;
        para.m_bLockOriginX = c.lockX;
        para.m_bLockOriginY = c.lockY;
        const double beforeX = onTable->m_aVertices[0]->m_dX, beforeY = onTable->m_aVertices[0]->m_dY;
        ASSERT_TRUE(view.OnCommand(33027));
        // The curves follow the origin by its own displacement, and a locked axis contributes
        // none.
        const double dx = c.lockX ? 0.0 : position.m_dX - kTableOriginX;
        const double dy = c.lockY ? 0.0 : position.m_dY - kTableOriginY;
        EXPECT_DOUBLE_EQ(para.m_dTableOriginX, c.lockX ? kTableOriginX : position.m_dX) << c.lockX << c.lockY;
        EXPECT_DOUBLE_EQ(para.m_dTableOriginY, c.lockY ? kTableOriginY : position.m_dY) << c.lockX << c.lockY;
        EXPECT_NEAR(onTable->m_aVertices[0]->m_dX, beforeX + dx, 1e-9) << c.lockX << c.lockY;
        EXPECT_NEAR(onTable->m_aVertices[0]->m_dY, beforeY + dy, 1e-9) << c.lockX << c.lockY;
        EXPECT_DOUBLE_EQ(onOther->m_aVertices[0]->m_dX, 400);
    }
    para.m_bLockOriginX = para.m_bLockOriginY = 0;
}

// --- Language, unit and menus --------------------------------------------------------------------

TEST_F(MainViewInteraction, EnglishMenusAndTheirHints) {
    CMainFrame& frame = ShowFrame();
    std::vector<std::string> titles;
    for (QAction* popup : frame.menuBar()->actions())
        titles.push_back(popup->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"File(&F)", "Parameter(&P)", "Graphic", "Tool", "Help(&H)"}));
    EXPECT_EQ(frame.windowTitle(), Text(1));
    QMenu* file = frame.menuBar()->actions()[0]->menu();
    // The key stands behind a tab in the caption, where Qt draws it in the shortcut column.
    EXPECT_EQ(FindItem(*file, 57600)->text(), Text(7) + "\tCtrl+N");
    // A real shortcut on the action would be a second route for the same key, and the command
    // could then run twice or become ambiguous.
    EXPECT_EQ(FindItem(*file, 57600)->shortcut(), QKeySequence()) << "the hint is only text";
    EXPECT_EQ(FindItem(View().m_menuOrigin, 33027)->text(), Text(63) + "\t F10");
    EXPECT_EQ(FindItem(View().m_menuPopup, 33092)->text(), Text(55) + "\t F9");
    EXPECT_EQ(FindItem(View().m_menuPopup, 50000)->text(), Text(60));
    // The always removed items and the language and unit marks.
    QMenu* parameter = frame.menuBar()->actions()[1]->menu();
    // The item is gone from the popup that is displayed, which only Shows can tell; FindItem might
    // still find the object.
    EXPECT_FALSE(Shows(parameter, 33357));
    EXPECT_FALSE(Shows(frame.menuBar()->actions()[3]->menu(), 33358));
    EXPECT_TRUE(FindItem(*frame.MainMenu(), 33207)->isChecked());
    EXPECT_FALSE(FindItem(*frame.MainMenu(), 33208)->isChecked());
    EXPECT_TRUE(FindItem(*frame.MainMenu(), 33296)->isChecked());
    EXPECT_FALSE(FindItem(*frame.MainMenu(), 33297)->isChecked());
    // Separators of the curve menu stand where no item stands.
    const QList<QAction*> curveItems = FirstPopup(View().m_menuPopup)->actions();
    // Separators are part of this count. The positions checked below are indices into the same
    // list, so they hold only while its length is 39.
    ASSERT_EQ(curveItems.size(), 39);
    for (int pos : {4, 22, 28, 31, 33})
        EXPECT_TRUE(curveItems[pos]->isSeparator()) << pos;
}

TEST_F(MainViewInteraction, SecondLanguageRelabelsMenusTitleAndStatusTexts) {
    CMainFrame& frame = ShowFrame();
    CRuviRIView& view = View();
    // The expected words come from the file and not from the loaded table, so a switch that failed
    // to load anything would be noticed.
    const std::vector<std::string> other = LanguageLines("OTHER.txt");
    // The highest line used below is 688; the check prevents an index past the end of a short
    // file.
    ASSERT_GT(other.size(), 700u);
    auto line = [&](int n) { return QString::fromUtf8(other[static_cast<std::size_t>(n)].c_str()); };
    ASSERT_TRUE(view.OnCommand(33208));
    EXPECT_EQ(g_iLanguage, 2);
    EXPECT_EQ(ruviri::InitMachineCard().m_Para.m_iLanguage, 2);
    EXPECT_EQ(frame.windowTitle(), line(1));
    const QList<QAction*> popups = frame.menuBar()->actions();
    ASSERT_EQ(popups.size(), 5);
    // The five menu titles are texts 2 to 6, in the order of the menu bar.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(popups[k]->text(), line(2 + k)) << k;
    // The translated caption keeps the key hint, which is the same in both languages.
    EXPECT_EQ(FindItem(*popups[0]->menu(), 32779)->text(), line(8) + "\tCtrl+O");
    EXPECT_EQ(FindItem(view.m_menuOrigin, 33022)->text(), line(61) + "\tAlt +T");
    EXPECT_EQ(FindItem(view.m_menuPopup, 33148)->text(), line(76));
    // The same command has an F9 hint in the curve menu but none in this one, so hints belong to
    // the menu and not to the command.
    EXPECT_EQ(FindItem(view.m_menu432, 33092)->text(), line(55));
    EXPECT_EQ(FindItem(view.m_menu490, 33223)->text(), line(75));
    EXPECT_FALSE(FindItem(*frame.MainMenu(), 33207)->isChecked());
    EXPECT_TRUE(FindItem(*frame.MainMenu(), 33208)->isChecked());
    // The coordinate text is written on a mouse move, so one is sent before the panes are read.
    view.OnMouseMove(0, CPoint(200, 200));
    EXPECT_TRUE(Pane(0).startsWith(line(688))) << Pane(0).toStdString();
    EXPECT_EQ(Pane(1), line(685));

    // The open File menu in Chinese.
    QMenu* file = popups[0]->menu();
    file->popup(frame.mapToGlobal(QPoint(10, 30)));
    QTest::qWait(100);
    const QImage shot = file->grab().toImage();
    SaveScreenshot(shot, "main_menu_file_chinese");
    // Counts pixels darker than grey 100 on the popup. It shows that something is drawn there, not
    // which characters.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 100) << "the captions are drawn";
    file->close();

    // Choosing the language in use again reads no file.
    g_LangTable.SetTexts({"kept 0", "kept 1"});
    ASSERT_TRUE(view.OnCommand(33208));
    // The planted texts would have been replaced if the command had read the language file again.
    EXPECT_EQ(Text(1), "kept 1");
    ASSERT_TRUE(view.OnCommand(33207));
    EXPECT_EQ(Text(1).toStdString(), LanguageLines("ENGLISH.txt")[1]);
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), "File(&F)");
}

TEST_F(MainViewInteraction, UpdateRegeneratesTheFilesAndReloadsAndTheWorkbookOpens) {
    CMainFrame& frame = ShowFrame();
    CRuviRIView& view = View();
    const fs::path workbook = ruviri::LangWorkbookPath();
    // The folder may not exist yet, and copying a file does not create it.
    fs::create_directories(workbook.parent_path());
    fs::copy_file(ruviri::test::FixturePath("base/data/lang-row4-no-second.xls"), workbook,
                  fs::copy_options::overwrite_existing);
    m_messages.clear();
    ASSERT_TRUE(view.OnCommand(33291));
    EXPECT_EQ(m_messages, std::vector<std::string>{"done"});
    // The fixture workbook gives text 1 as B and text 2 as C, so title and first menu show that
    // the new files were written, loaded and applied.
    EXPECT_EQ(Text(1), "B") << "the texts of the new file";
    EXPECT_EQ(frame.windowTitle(), "B");
    EXPECT_EQ(frame.menuBar()->actions()[0]->text(), "C");

    std::vector<std::string> opened;
    // The replacement records the path instead of starting a program, and reports success. It
    // refers to the local vector above, so the previous opener goes back as soon as the command
    // has run.
    const DocumentOpener previous = SetDocumentOpener([&](const CString& path) {
        opened.emplace_back(path.GetString());
        return true;
    });
    ASSERT_TRUE(view.OnCommand(33293));
    SetDocumentOpener(previous);
    EXPECT_EQ(opened, std::vector<std::string>{workbook.string()});

    // The shipped files back for the next tests.
    for (const char* name : {"ENGLISH.txt", "OTHER.txt"})
        fs::copy_file(fs::path(RUVIRI_LANG_DIR) / name, workbook.parent_path() / name,
                      fs::copy_options::overwrite_existing);
    // Taken away so that later tests do not find a workbook they did not put there.
    fs::remove(workbook);
}

TEST_F(MainViewInteraction, MachineTypeItemsHoldAfterTwoSwitchesAndCallsLeaveTheSameMenus) {
    MachineParameters& para = ruviri::InitMachineCard().m_Para;
    para.m_iMachineType = 3;
    para.m_bIsGearMachine = 0;
    para.m_bUsePrinterFun = 0;
    // The configuration is stored before the frame is built, so the menus start out from it
    // whether the values are read from memory or from the saved parameters.
    ruviri::InitMachineCard().SaveParameters();
    CMainFrame& frame = ShowFrame();
    CRuviRIView& view = View();
    QMenu* parameter = frame.menuBar()->actions()[1]->menu();
    // Repeated after each language switch, because relabelling must not bring back items that this
    // configuration leaves out.
    auto check = [&](const char* when) {
        EXPECT_TRUE(Shows(parameter, 33286)) << when;
        EXPECT_FALSE(Shows(parameter, 33330)) << when;
        EXPECT_FALSE(Shows(parameter, 33342)) << when;
    };
    check("at start");
    EXPECT_EQ(Commands(parameter),
              (std::vector<unsigned>{33019, 33017, 32946, 33087, 33264, 33286, 33363, 33362}));
    view.OnCommand(33208);
    check("second language");
    view.OnCommand(33207);
    check("back in English");

    // Two calls in a row leave the same menus, separators included.
    auto all = [&] {
        // Covers the main menu and all five context menus with captions, commands, check marks and
        // separators in one string, so one comparison finds a difference anywhere.
        std::string text = Describe(*frame.MainMenu());
        for (QMenu* menu :
             {&view.m_menuPopup, &view.m_menuOrigin, &view.m_menu432, &view.m_menu433, &view.m_menu490})
            text += Describe(*menu);
        return text;
    };
    const std::string before = all();
    // Two calls, since a step that adds or removes something by position can look right after one
    // call and go wrong on the next.
    view.ApplyLanguageTexts();
    view.ApplyLanguageTexts();
    EXPECT_EQ(all(), before);

    // A gear machine offers the engraving item under its own text; a printer its item; the
    // menu follows the configuration at the next relabelling, in the loaded order.
    para.m_bIsGearMachine = 1;
    para.m_bUsePrinterFun = 1;
    view.ApplyLanguageTexts();
    // The two items return between 33264 and 33286, at their loaded places, and are not appended
    // at the end.
    EXPECT_EQ(Commands(parameter),
              (std::vector<unsigned>{33019, 33017, 32946, 33087, 33264, 33342, 33330, 33286, 33363, 33362}));
    EXPECT_EQ(FindItem(*parameter, 33330)->text(), Text(1009));

    // The unit marks move without changing the captions.
    m_messages.clear();
    view.OnCommand(33297);
    EXPECT_TRUE(FindItem(*frame.MainMenu(), 33297)->isChecked());
    EXPECT_FALSE(FindItem(*frame.MainMenu(), 33296)->isChecked());
    // The captions of the unit items are the plain unit names in either state; the check mark
    // alone moves.
    EXPECT_EQ(FindItem(*frame.MainMenu(), 33296)->text(), "mm");
    EXPECT_EQ(FindItem(*frame.MainMenu(), 33297)->text(), "inch");
    view.OnCommand(33296);
}

TEST_F(MainViewInteraction, EachKeyRunsItsCommandOnce) {
    CMainFrame& frame = ShowFrame();
    CRuviRIView& view = View();
    std::vector<unsigned> documentCommands;
    // Stands in for the document's command handling: it records the command and reports it as
    // handled.
    frame.SetDocumentCommandHandler([&](unsigned id) {
        documentCommands.push_back(id);
        return true;
    });
    CRuviRIApp app;
    // The application object sends routed keys to the frame through this sink, while the filter
    // catches them ahead of the widgets.
    app.SetCommandSink(&frame);
    CAppKeyFilter filter(app);
    QSignalSpy viewCommands(&view, &CRuviRIView::CommandRequested);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        unsigned command;
        bool accelerator;  // else routed by the application's key handling
        bool viewCommand;  // handled by the view, so the document does not see it
        bool answered;     // a handler takes the command; an accelerator of another gives nothing
    };
    // The machine view's key gives its command only while the machine view window is registered.
    const bool machineView =
        GetWindowOpener() != nullptr && GetWindowOpener()->HasWindow(IWindowOpener::Window::MachineView);
    // Three kinds of key are covered. Alt+T is an accelerator the view handles, giving one signal
    // and nothing for the document. Shift+F is an accelerator the view passes on, giving a signal
    // and a document command. Ctrl+A goes through the application's key handling and reaches the
    // document without a signal.
    const Case cases[] = {
        {Qt::Key_A, Qt::ControlModifier, 32889, false, false, true},
        {Qt::Key_Z, Qt::ControlModifier, 33109, false, false, true},
        {Qt::Key_T, Qt::AltModifier, 33022, true, true, true},
        {Qt::Key_F10, Qt::NoModifier, 33027, true, true, true},
        {Qt::Key_F, Qt::ShiftModifier, 33055, true, false, true},
        {Qt::Key_C, Qt::ControlModifier, 33158, true, false, true},
        {Qt::Key_O, Qt::ShiftModifier, 33048, true, false, true},
        {Qt::Key_W, Qt::ControlModifier, 33344, true, false, machineView},
        {Qt::Key_A, Qt::AltModifier, 33178, true, true, true},
    };
    for (const Case& c : cases) {
        documentCommands.clear();
        viewCommands.clear();
        // Shortcuts and routed keys arrive through the event loop: wait for every command the key
        // must give (a loaded machine can take a while), then a little more for one that must
        // not come. Shortcuts reach only the active window, and test programs running beside this
        // one on the same display can take the focus: a key that gave nothing at all is sent
        // again once the frame is active.
        const bool documentExpected = !c.viewCommand && c.answered;
        const int attempts = c.answered ? 3 : 1;
        // The loop ends as soon as any command has arrived, so a key that worked is not sent twice
        // and the counts below stay meaningful.
        for (int attempt = 0; attempt < attempts && viewCommands.isEmpty() && documentCommands.empty();
             ++attempt) {
            if (!frame.isActiveWindow()) {
                frame.activateWindow();
                (void)QTest::qWaitForWindowActive(&frame);
            }
            // Sent to the window and not to a widget, so the key passes through Qt's shortcut
            // handling as a typed one does.
            QTest::keyClick(frame.windowHandle(), c.key, c.modifiers);
            (void)QTest::qWaitFor(
                [&] {
                    // For a key that must give nothing the condition stays false, so the full 200
                    // ms are waited out. For the others the wait ends when all expected sides have
                    // reported.
                    return c.answered && (!c.accelerator || !viewCommands.isEmpty()) &&
                           (!documentExpected || !documentCommands.empty());
                },
                c.answered ? 2000 : 200);
        }
        // Leaves time for a second command, which the exact counts below would then show.
        QTest::qWait(20);
        EXPECT_EQ(viewCommands.size(), c.accelerator && c.answered ? 1 : 0) << c.command;
        if (c.accelerator && !viewCommands.isEmpty()) {
            EXPECT_EQ(viewCommands.at(0).at(0).toUInt(), c.command);
        }
        EXPECT_EQ(documentCommands,
                  documentExpected ? std::vector<unsigned>{c.command} : std::vector<unsigned>{})
            << c.command;
        // A key with Alt could also open a menu title; none of these may.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.command;
    }
    // Alt+P is the greyed print command's key and the "Parameter(&P)" title's: the menu opens.
    // (The program's start-up hands the print command its information sheet; taken away here.)
    ruviri::SetInformationSheetWindow({});
    viewCommands.clear();
    QTest::keyClick(frame.windowHandle(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(open, nullptr);
    // The title carries the number of its text. Titles start at text 2, so 3 is the second menu.
    EXPECT_EQ(open->menuAction()->property("caption").toInt(), 3);
    EXPECT_TRUE(viewCommands.isEmpty());
    open->close();
    // The effect of the Alt+T case above: the command was carried out and not merely signalled.
    EXPECT_EQ(ruviri::InitMachineCard().m_Para.m_bSetStopPt, 1) << "Alt+T set the stop point";
    // The sink is detached while the frame and the local application object both still exist. The
    // handler below refers to the local command list and is removed for the same reason.
    app.SetCommandSink(nullptr);
    frame.SetDocumentCommandHandler({});
}

}  // namespace
