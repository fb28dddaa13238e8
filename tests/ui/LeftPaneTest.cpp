// The job pane: the tab host with its pages, its machine panel place and its relabelling; and the
// layer panel's head list and layer list in the main frame, whose view takes the heads' flags.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "app/document/RuviRIDoc.h"
#include "controls/ButtonST.h"
#include "controls/listCtrl/ImpDataColorListCtrl.h"
#include "machine/card/CardHooks.h"
#include "tests/ui/LeftPanelsTestSupport.h"
#include "dialogs/toolpath/DlgLayerPathParameter.h"
#include "dialogs/toolpath/PathParameterWindows.h"
#include "ui/Application.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeft3.h"
#include "ui/DlgLeft5.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

namespace fs = std::filesystem;
using panel_test::QText;

namespace {

// The page lock held on a thread of its own, as an import holds it while it rebuilds the layer
// records, until Release (or the end of the scope).
class PageLockHeldElsewhere {
public:
    // The constructor returns only once the thread has the lock, so the statement after the
    // declaration is sure to meet it held. Without the wait on m_held a test could call the panel
    // before the thread had started.
    PageLockHeldElsewhere()
        : m_holder([this] {
              CSemaphoreLock lock(&g_csPageData);
              m_held = true;
              while (!m_release)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }) {
        while (!m_held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PageLockHeldElsewhere() { Release(); }
    // The join makes sure the thread's lock object is gone before this returns, so the caller
    // finds the page lock free at once. The joinable check lets the destructor follow an explicit
    // Release without joining twice.
    void Release() {
        m_release = true;
        if (m_holder.joinable())
            m_holder.join();
    }

private:
    // The two flags stand before the thread because members are initialised in the order of their
    // declaration, and the thread reads and writes both as soon as it starts.
    std::atomic<bool> m_held{false};
    std::atomic<bool> m_release{false};
    std::thread m_holder;
};

class TabHost : public panel_test::PanelFixture {
protected:
    // The host is built from the fixture's card as it stands, so a test that needs other machine
    // parameters sets them before it calls this.
    void Make() {
        host = std::make_unique<CDlgLeftInfoPannel>(nullptr, nullptr, card);
        host->resize(480, 900);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    // False also for a tab that has no panel yet. Qt counts a widget as visible only while its
    // parents are shown too, so this needs the host on screen.
    bool Shown(int tab) const { return host->Panel(tab) != nullptr && host->Panel(tab)->isVisible(); }
    std::unique_ptr<CDlgLeftInfoPannel> host;
};

TEST_F(TabHost, StartsOnTheLayerListAndSwitchesPages) {
    Make();
    EXPECT_EQ(host->TabBar()->objectName(), "1552");
    ASSERT_EQ(host->TabBar()->count(), 5);
    EXPECT_EQ(host->TabBar()->currentIndex(), 0);
    // The captions are consecutive texts: tab 0 has text 83 and tab 4 has text 87.
    for (int tab = 0; tab < 5; ++tab)
        EXPECT_EQ(host->TabBar()->tabText(tab), QText(83 + tab)) << tab;
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(2));
    EXPECT_FALSE(Shown(4));
    // The page leaves 25 pixels at the top and one at each other side: a host of 480 x 900 gives a
    // page at (1, 25) of 478 x 874.
    EXPECT_EQ(host->Panel(0)->geometry(), host->rect().adjusted(1, 25, -1, -1));
    EXPECT_EQ(host->Panel(1), nullptr);  // its panel comes with the job options

    host->TabBar()->setCurrentIndex(2);
    EXPECT_TRUE(Shown(2));
    EXPECT_FALSE(Shown(0));
    // Without the G-code queue tab 3 shows a page of its own that says the queue is off; the
    // panel shown before goes.
    host->TabBar()->setCurrentIndex(3);
    EXPECT_FALSE(Shown(2));
    // The page is looked up by its object name, and findChild gives null when there is no such
    // child, so the pointer is checked before it is used.
    auto* off = host->findChild<QLabel*>("gcodeQueueOff");
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(off->isVisible());
    EXPECT_EQ(off->text(), QText(8600));
    EXPECT_EQ(off->geometry(), host->PageArea());
    host->TabBar()->setCurrentIndex(4);
    EXPECT_FALSE(off->isVisible());
    EXPECT_TRUE(Shown(4));
    EXPECT_FALSE(Shown(2));
}

TEST_F(TabHost, APanelOfALaterPartShowsOnceRegistered) {
    // With this flag set, tab 3 shows the panel registered for it instead of the page that says
    // the queue is off.
    card.m_Para.m_bChcekUseGcodeDlg = 1;
    Make();
    int relabelled = 0;
    auto* jobOptions = new QLabel("job options");
    auto* queue = new QLabel("queue");
    // Registering a panel must not show it; it appears when its tab is chosen. The callback runs
    // when the panels are relabelled, and the empty one given for tab 3 has to be passed over.
    host->RegisterPanel(1, jobOptions, [&] { ++relabelled; });
    host->RegisterPanel(3, queue, {});
    EXPECT_FALSE(jobOptions->isVisible());
    host->TabBar()->setCurrentIndex(1);
    EXPECT_TRUE(jobOptions->isVisible());
    EXPECT_EQ(jobOptions->geometry(), host->PageArea());
    host->TabBar()->setCurrentIndex(3);
    EXPECT_TRUE(queue->isVisible());
    EXPECT_FALSE(jobOptions->isVisible());
    host->RelabelPanels();
    EXPECT_EQ(relabelled, 1);
}

TEST_F(TabHost, TheMachineParametersChooseTheMachinePanel) {
    using Kind = CDlgLeftInfoPannel::MachinePanelKind;
    // A gear machine gets the engraving panel whatever its type. Without gear, type 4 gets the
    // small panel unless it has no paper feed, and type 2 gets none.
    const struct {
        int gear, type, noFeed;
        Kind kind;
    } cases[] = {
        {1, 4, 0, Kind::Engraving}, {1, 0, 0, Kind::Engraving}, {0, 4, 0, Kind::Small},
        {0, 4, 1, Kind::None},      {0, 2, 0, Kind::None},
    };
    for (const auto& c : cases) {
        MachineParameters para;
        para.m_bIsGearMachine = c.gear;
        para.m_iMachineType = c.type;
        para.m_bNoPaperFeed = c.noFeed;
        // The three inputs are printed in a row when a case fails: 041 is the fourth case, with no
        // gear, type 4 and no feed.
        EXPECT_EQ(CDlgLeftInfoPannel::ChooseMachinePanel(para), c.kind) << c.gear << c.type << c.noFeed;
    }
    Make();
    auto* machine = new QLabel("machine");
    host->SetMachinePanel(machine);
    // The machine panel starts 600 pixels below the top of the page but keeps the page's full
    // height, so its lower edge lies 600 pixels below the page's.
    const QRect page = host->PageArea();
    EXPECT_EQ(machine->geometry(), QRect(page.left(), page.top() + 600, page.width(), page.height()));
    EXPECT_TRUE(machine->isVisible());
}

TEST_F(TabHost, ALanguageSwitchRelabelsTabsAndPanelsAndKeepsThePage) {
    Make();
    host->TabBar()->setCurrentIndex(4);
    // Loading a language changes the text table; the relabelling that follows brings the new texts
    // to the tabs and panels already made.
    panel_test::LoadChinese();
    host->RelabelPanels();
    EXPECT_EQ(host->TabBar()->currentIndex(), 4);
    EXPECT_TRUE(Shown(4));
    for (int tab = 0; tab < 5; ++tab)
        EXPECT_EQ(host->TabBar()->tabText(tab), QText(83 + tab)) << tab;
    // The loop above compares with the loaded table and would pass in either language. This fixed
    // caption proves that the table is the Chinese one.
    EXPECT_EQ(host->TabBar()->tabText(0), QString::fromUtf8("图层"));
    EXPECT_EQ(host->LayerPanel()->findChild<QPushButton*>("1661")->text(), QText(127));
    EXPECT_EQ(host->FileTreePanel()->findChild<QPushButton*>("1708")->text(), QText(106));
    EXPECT_EQ(host->NestedResultsPanel()->findChild<QPushButton*>("1971")->text(), QText(161));
    EXPECT_EQ(host->LayerPanel()->ToolCombo()->itemText(1), QText(136));
    // English is put back so that the Chinese texts are not left loaded for whatever runs next.
    panel_test::LoadEnglish();
}

TEST_F(TabHost, TheSettingsDialogsReachTheLayerPanel) {
    card.m_Para.m_iMinimalrpm4Router = 1000;
    Make();
    // The host makes itself known as the panel services, and that is how the free functions in
    // panel reach its layer panel and its signal without a pointer to the host.
    ASSERT_EQ(GetPanelServices(), host.get());
    panel::ShowSpindleSpeed(12345);
    EXPECT_EQ(host->LayerPanel()->findChild<QLabel*>("2024")->text(), "12345");
    int refreshes = 0;
    QObject::connect(host.get(), &CDlgLeftInfoPannel::HeadButtonsRefreshRequested, [&] { ++refreshes; });
    panel::RefreshHeadButtons();
    EXPECT_EQ(refreshes, 1);
    // The services pointer must be null once the host is gone, or a later call from a dialog would
    // go to a destroyed object.
    host.reset();
    EXPECT_EQ(GetPanelServices(), nullptr);
}

// The pane puts its plot-link hook in place when it is made and takes it out when it goes, while
// a run may call the card's hooks from its own thread: each swap is one step, so the run finds the
// other hooks every time, never a moment without them.
TEST_F(TabHost, ItsHookSwapsNeverLeaveARunWithoutTheHooks) {
    // The call returns the hooks it replaces. They are kept here and put back at the end, so the
    // hooks of this test do not outlast it.
    const ruviri::CardOperatorHooks before = ruviri::SetCardOperatorHooks({});
    ruviri::CardOperatorHooks installed;
    // The 7 is a marker: the pane does not supply this hook, so any other answer means that a swap
    // dropped it.
    installed.getRepeatCount = [] { return 7; };
    ruviri::SetCardOperatorHooks(std::move(installed));
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::atomic<int> missed{0};
    // The thread calls one hook the pane replaces and one it must leave alone, over and over, so
    // that its calls fall before, during and after the swaps.
    std::thread run([&] {
        while (!stop) {
            ruviri::SendMainWindowCommand(0);  // not the pause: the pane's hook ignores it
            if (ruviri::GetRepeatCount() != 7)
                ++missed;
            ++calls;
        }
    });
    // Five rounds give ten swaps, one as each pane is made and one as it goes. A failed assertion
    // inside Make leaves only Make, so the loop goes on and the thread is still stopped and
    // joined.
    for (int i = 0; i < 5; ++i) {
        Make();
        host.reset();
    }
    stop = true;
    run.join();
    // Without this check the next one would also pass if the thread had never made a call.
    EXPECT_GT(calls.load(), 0);
    EXPECT_EQ(missed.load(), 0);
    EXPECT_EQ(ruviri::GetRepeatCount(), 7);
    ruviri::SetCardOperatorHooks(before);
}

// The layer panel in the main frame of the program's card.
class LayerPanelInFrame : public ::testing::Test {
protected:
    // Runs once for all tests of this fixture. The language files are overwritten because
    // copy_file would otherwise throw on those left by an earlier run.
    static void SetUpTestSuite() {
        ruviri::test::CopyDefaultData();
        const fs::path lang = ruviri::test::ProgramFolder() / "Lang";
        fs::create_directories(lang);
        for (const char* name : {"ENGLISH.txt", "OTHER.txt"})
            fs::copy_file(panel_test::LangFile(name), lang / name, fs::copy_options::overwrite_existing);
    }
    // The parameters are set and also saved before the frame is made, so the frame starts with
    // these values. The earlier ones are kept in saved for TearDown.
    void SetUp() override {
        CNewMotionCard& card = ruviri::InitMachineCard();
        saved = card.m_Para;
        MachineParameters& p = card.m_Para;
        p.m_iLanguage = 1;
        p.m_iMachineType = 2;
        // Head 0 has tool 0, head 1 tool 4, head 2 tool 3 and head 3 tool 1. Colours are assigned
        // by tool and not by head, so head 1 is green through entry 4.
        const int tools[4] = {0, 4, 3, 1};
        for (int head = 0; head < 4; ++head) {
            p.m_iCutterSequence[head] = head + 1;
            p.m_bActive[head] = true;
            p.m_iCurrentTool[head] = tools[head];
            p.m_iCurrentToolIndex[head] = 0;
        }
        p.m_color_assign[0] = RGB(255, 0, 0);
        p.m_color_assign[4] = RGB(0, 255, 0);
        p.m_color_assign[3] = RGB(0, 0, 255);
        p.m_color_assign[1] = RGB(255, 255, 0);
        card.SaveParameters();
        // The handler answers OK at once and keeps the text, so no box waits for a person and a
        // test can check what was said.
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        frame = std::make_unique<CMainFrame>();
        frame->resize(1280, 900);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        panel = frame->LeftInfoPanel()->LayerPanel();
    }
    // The frame goes first, while the message handler is still in place. The handler holds this
    // fixture's address, so it must be taken out before the fixture ends. Saving again puts the
    // earlier parameters back in the stored copy too.
    void TearDown() override {
        frame.reset();
        ruviri::SetMessageBoxHandler(nullptr);
        CNewMotionCard& card = ruviri::InitMachineCard();
        card.m_Para = saved;
        card.SaveParameters();
    }
    MachineParameters& Para() { return ruviri::InitMachineCard().m_Para; }
    // The texts of one column from the top row down, so that a single comparison checks the number
    // of rows, their texts and their order.
    std::vector<std::string> HeadColumn(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < panel->HeadList()->GetItemCount(); ++row)
            texts.push_back(panel->HeadList()->GetItemText(row, column).toStdString());
        return texts;
    }

    MachineParameters saved;
    std::unique_ptr<CMainFrame> frame;
    CDlgLeft3* panel = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(LayerPanelInFrame, TheHeadListShowsTheHeadsInTheirOrder) {
    panel->FillHeadList();
    EXPECT_EQ(HeadColumn(1), (std::vector<std::string>{"1", "2", "3", "4"}));
    // A tool type 4 head shows the text of type 3.
    EXPECT_EQ(panel->HeadList()->GetItemText(1, 2), QText(139));
    EXPECT_EQ(panel->HeadList()->GetItemText(2, 2), QText(139));
    EXPECT_EQ(panel->HeadList()->GetItemText(0, 3),
              QString::fromUtf8(ruviri::InitMachineCard().m_arrCutterInfo[0][0].m_strName.GetString()));
    EXPECT_EQ(panel->HeadList()->GetItemText(1, 3), "");
    ASSERT_EQ(panel->HeadList()->GetRowColors().size(), 4u);
    // Row 1 has tool type 4 and keeps that type's green, although its text is that of type 3,
    // whose colour here is blue.
    EXPECT_EQ(panel->HeadList()->GetRowColors()[1], static_cast<COLORREF>(RGB(0, 255, 0)));
    // On a machine type other than 2 and 4 the third head is never listed.
    Para().m_iMachineType = 0;
    panel->FillHeadList();
    // The fourth head keeps its number 4 when the third is left out; the rows are not numbered
    // afresh.
    EXPECT_EQ(HeadColumn(1), (std::vector<std::string>{"1", "2", "4"}));
}

TEST_F(LayerPanelInFrame, MovingARowSwapsTheTwoHeadsOrderOnly) {
    panel->FillHeadList();
    auto select = [&](int row) {
        // Row -1 stands for all rows, as in the Windows list control. Clearing them first leaves
        // exactly one row selected for MoveHeadRow to work on.
        panel->HeadList()->SetItemState(-1, 0, CGridListCtrlEx::LVIS_SELECTED);
        panel->HeadList()->SetItemState(row, CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED,
                                        CGridListCtrlEx::LVIS_SELECTED | CGridListCtrlEx::LVIS_FOCUSED);
    };
    const std::vector<int> start = {1, 2, 3, 4};
    // Reads the order values by head, not by row, so it shows what was written to the parameters
    // whatever the list displays.
    auto order = [&] {
        return std::vector<int>{Para().m_iCutterSequence[0], Para().m_iCutterSequence[1],
                                Para().m_iCutterSequence[2], Para().m_iCutterSequence[3]};
    };
    select(0);
    panel->MoveHeadRow(+1);  // the first row never moves
    select(1);
    panel->MoveHeadRow(-1);  // nor is it overtaken
    select(3);
    panel->MoveHeadRow(+1);  // the last row goes no further down
    EXPECT_EQ(order(), start);
    select(1);
    panel->MoveHeadRow(+1);
    // Moving row 1 down exchanges the values 2 and 3 of heads 1 and 2, so 1, 2, 3, 4 becomes 1, 3,
    // 2, 4.
    EXPECT_EQ(order(), (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(HeadColumn(1), (std::vector<std::string>{"1", "3", "2", "4"}));
    // The selection goes along with the moved row from 1 to 2.
    EXPECT_EQ(panel->HeadList()->GetSelectionMark(), 2);
    EXPECT_EQ(Para().m_iCurrentTool[1], 4);  // only the order values were swapped
}

TEST_F(LayerPanelInFrame, TheCheckBoxesEnableTheHeadsInTheParametersAndTheView) {
    panel->FillHeadList();
    CRuviRIView* view = frame->View();
    panel->HeadList()->SetCheck(1, false);
    EXPECT_FALSE(Para().m_bActive[1]);
    EXPECT_EQ(view->m_abCutterVisible[1], 0);
    // The view has the head's colour even while the head is switched off: head 1 has tool 4, whose
    // colour is green.
    EXPECT_EQ(view->m_aCutterColor[1], static_cast<int>(RGB(0, 255, 0)));
    EXPECT_TRUE(Para().m_bActive[0]);
    panel->HeadList()->SetCheck(1, true);
    EXPECT_TRUE(Para().m_bActive[1]);
    EXPECT_EQ(view->m_abCutterVisible[1], 1);
}

TEST_F(LayerPanelInFrame, APictureThatCannotBeReadIsNotReportedAsTraced) {
    const std::string missing = (ruviri::test::ProgramFolder() / "no-such-picture.png").string();
    panel->TraceImageFile(missing.c_str());
    // The tracer exists even though the picture cannot be read; the failure is reported when the
    // trace is run.
    ASSERT_NE(panel->GetTracer(), nullptr);
    // Boxes from opening the frame or choosing the file are dropped, so the count below covers
    // only the trace itself.
    boxes.clear();
    panel->TraceImageInView();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(missing), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0], "done");
}

TEST_F(LayerPanelInFrame, APictureIsTracedIntoTheJobAsTheOutlinesOfItsDarkShapes) {
    // A dark disc and a dark square, the square cut by the picture's right border.
    cv::Mat picture(300, 400, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::circle(picture, {120, 150}, 60, cv::Scalar(20, 20, 20), cv::FILLED);
    // The square takes columns 330 to 399, and 399 is the last column of a picture 400 wide, so
    // its right side has no light pixels beyond it.
    cv::rectangle(picture, cv::Rect(330, 110, 70, 80), cv::Scalar(0, 0, 0), cv::FILLED);
    const std::string path = (ruviri::test::ProgramFolder() / "traced-shapes.png").string();
    ASSERT_TRUE(cv::imwrite(path, picture));
    auto document = std::make_unique<CRuviRIDoc>();
    // The view joins the document and the panel is given the same document, since the trace is
    // started from the panel and its curves are added there.
    document->AddView(frame->View());
    panel->SetDocument(document.get());
    CRuviRIDoc* doc = document.get();
    const INT_PTR before = doc->m_arrCurves.GetSize();
    panel->TraceImageFile(path.c_str());
    boxes.clear();
    panel->TraceImageInView();
    ASSERT_EQ(boxes, (std::vector<std::string>{"done"}));
    // One curve for each shape: the picture's own border must not come out as a third outline.
    ASSERT_EQ(doc->m_arrCurves.GetSize(), before + 2);
    for (INT_PTR i = before; i < doc->m_arrCurves.GetSize(); ++i) {
        // The outline of the square must be closed as well, although the picture's border cuts it.
        EXPECT_TRUE(doc->m_arrCurves[i]->m_bClosed) << i;
        EXPECT_GT(doc->m_arrCurves[i]->m_aVertices.GetSize(), 4) << i;
    }
    frame->View()->FitCurves();
    frame->View()->update();
    // An update only asks for a repaint; the event loop has to run before the new curves are in
    // the screenshot.
    QTest::qWait(100);
    panel_test::SaveScreenshot(*frame, "traced_picture_in_main_window");
    fs::remove(path);
    panel->SetDocument(nullptr);
    // The frame is destroyed here and not left to TearDown, because the document is local to this
    // test and would be gone by then while the frame's view still belonged to it.
    frame.reset();
}

TEST_F(LayerPanelInFrame, TheLayerListFollowsTheDocumentsLayers) {
    CRuviRIDoc doc;
    // Each curve is an open right angle of two lines. Its layer name is set only after it is
    // added, so RebuildLayers has to run once all curves have their names.
    auto addCurve = [&](const char* layer, double x) {
        std::vector<CEntity*> lines = {new CLine(x, 0, x + 10, 0), new CLine(x + 10, 0, x + 10, 10)};
        CCompoundCurve* curve = doc.AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0);
        curve->m_strLayer = layer;
        return curve;
    };
    CCompoundCurve* a = addCurve("outline", 0);
    addCurve("holes", 20);
    CCompoundCurve* a2 = addCurve("outline", 40);
    doc.RebuildLayers();
    g_bCurveTypesChanged = 0;
    // Without a document the timer does nothing.
    g_bCurveTypesChanged = 1;
    panel->OnTimer();
    EXPECT_EQ(panel->LayerList()->GetItemCount(), 0);
    frame->SetPanelsDocument(&doc);
    {
        // While another thread holds the page lock (an import rebuilding the records), the list
        // is left as it is and the change stays marked for a later tick.
        PageLockHeldElsewhere importer;
        panel->OnTimer();
        EXPECT_EQ(panel->LayerList()->GetItemCount(), 0);
        EXPECT_EQ(g_bCurveTypesChanged, 1);
        // A double-click meanwhile selects nothing.
        panel->OnLayerListDoubleClick(0);
        EXPECT_EQ(doc.m_arrSelKind.GetSize(), 0);
        // The lock is given up before the wait below, so that a timer tick can take it and fill
        // the list.
        importer.Release();
    }
    // Two intervals leave room for at least one tick. The tick fills the list and clears the
    // change mark.
    QTest::qWait(panel->Timer().interval() * 2);
    ASSERT_EQ(panel->LayerList()->GetItemCount(), static_cast<int>(doc.m_arrLayers.size()));
    EXPECT_EQ(g_bCurveTypesChanged, 0);
    int outlineRow = -1;
    for (int row = 0; row < panel->LayerList()->GetItemCount(); ++row) {
        EXPECT_EQ(panel->LayerList()->GetItemText(row, 1), "N/A");
        // The row is found by its name, so the test does not depend on the order in which the
        // layers are built. The row number then serves as the index of the layer's record.
        if (panel->LayerList()->GetItemText(row, 2) == "outline")
            outlineRow = row;
    }
    ASSERT_GE(outlineRow, 0);
    // The colour column shows the layer's colour; the name keeps the list's own colours.
    QColor text, back;
    EXPECT_FALSE(panel->LayerList()->OnDisplayCellColor(outlineRow, 2, text, back));
    ASSERT_TRUE(panel->LayerList()->OnDisplayCellColor(outlineRow, 3, text, back));
    EXPECT_EQ(back, ColorRefToQColor(doc.m_arrLayers[outlineRow]->m_crColor));
    {
        // A check changed while an import holds the page lock writes no record; the list is
        // filled again from the records afterwards.
        PageLockHeldElsewhere importer;
        const int before = doc.m_arrLayers[outlineRow]->m_nInUse;
        // Asks for the opposite of the record's present state, so the check really changes and the
        // panel has something it must refuse to write.
        panel->LayerList()->SetCheck(outlineRow, before == 0);
        EXPECT_EQ(doc.m_arrLayers[outlineRow]->m_nInUse, before);
        importer.Release();
        QTest::qWait(panel->Timer().interval() * 2);
        EXPECT_EQ(panel->LayerList()->GetCheck(outlineRow), before != 0) << "the list shows the records again";
    }
    panel->LayerList()->SetCheck(outlineRow, false);
    EXPECT_EQ(doc.m_arrLayers[outlineRow]->m_nInUse, 0);
    panel->OnLayerListDoubleClick(outlineRow);
    EXPECT_EQ(a->m_bSelected, 1);
    EXPECT_EQ(a2->m_bSelected, 1);
    // The double-click takes both curves on the layer, and the curve on the other layer stays out:
    // two entries, not three. It works although the layer's check was just cleared.
    EXPECT_EQ(doc.m_arrSelKind.GetSize(), 2);
    // The document is local to the test, while the frame lives on until TearDown, so the panels
    // must let go of it first.
    frame->SetPanelsDocument(nullptr);
}

TEST_F(LayerPanelInFrame, ALayerDoubleClickOpensItsPathWindowWhoseSaveReachesThePanel) {
    // Puts the path window in place for the double-click on a layer, which is expected to open it
    // below.
    ruviri::InstallLayerPathWindow();
    CRuviRIDoc doc;
    const char* names[] = {"engrave", "mill", "pocket"};
    for (int i = 0; i < 3; ++i) {
        std::vector<CEntity*> lines = {new CLine(i * 20, 0, i * 20 + 10, 0),
                                       new CLine(i * 20 + 10, 0, i * 20 + 10, 10)};
        doc.AddCompoundCurve(std::move(lines), -1, 0.0, false, 0.0)->m_strLayer = names[i];
    }
    doc.RebuildLayers();
    frame->SetPanelsDocument(&doc);
    QTest::qWait(panel->Timer().interval() * 2);
    ASSERT_EQ(panel->LayerList()->GetItemCount(), 3);
    panel->OnLayerListDoubleClick(1);
    CDlgLayerPathParameter* window = GetLayerPathParameterWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->GetCurrentLayer(), 1);
    auto* head = window->findChild<QComboBox*>("1576");
    head->setCurrentIndex(0);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand.
    emit head->activated(0);
    window->findChild<QPushButton*>("1711")->click();
    QTest::qWait(panel->Timer().interval() * 2);
    // The record counts heads from 0 and the list from 1: head 0 is shown as 1.
    EXPECT_EQ(panel->LayerList()->GetItemText(1, 1), "1");
    EXPECT_EQ(doc.m_arrLayers[1]->m_nHead, 0);
    const QString shot = QString::fromStdString(
        (fs::path(RUVIRI_SCREENSHOT_DIR) / "layer_path_window_in_main_window.png").string());
    // Window 0 stands for the whole screen, so the picture has the path window together with the
    // main window behind it.
    QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
    // The window goes while the document and the panel it was opened from still exist.
    delete window;
    frame->SetPanelsDocument(nullptr);
}

}  // namespace

namespace {

// Each job panel in English and in Chinese, saved as a picture for a person to look at.
class PanelScreenshots : public panel_test::PanelFixture {};

TEST_F(PanelScreenshots, EachPanelInBothLanguages) {
    MachineParameters& p = card.m_Para;
    p.m_iMachineType = 2;
    p.m_bNewCutter = 1;
    p.m_iMinimalrpm4Router = 6000;
    p.m_iMaximalrpm4Router = 24000;
    p.m_dRouterSpeedRatio = 0.5;
    p.m_software_version = 1;
    const int tools[4] = {7, 0, 3, 10};
    for (int head = 0; head < 4; ++head) {
        p.m_iCutterSequence[head] = head + 1;
        // Heads 0, 1 and 3 are active and head 2 is not, so the pictures show both states of the
        // check box.
        p.m_bActive[head] = head != 2;
        p.m_iCurrentTool[head] = tools[head];
    }
    p.m_color_assign[7] = RGB(255, 128, 0);
    p.m_color_assign[0] = RGB(255, 0, 0);
    p.m_color_assign[3] = RGB(0, 160, 255);
    p.m_color_assign[10] = RGB(0, 200, 0);
    p.m_dMaterialThickness = 3.0;
    AddMaterial(7, "felt_3.0000", 3.0, 8.0);
    p.m_strCurrentMaterial[7] = "felt_3.0000";

    const fs::path machined = ruviri::test::ProgramFolder() / "Machined Files";
    // The folder is emptied first, so the pictures show just the files written below and not those
    // of an earlier run.
    fs::remove_all(machined);
    fs::create_directories(machined);
    // The ages run from two hours to 400 days, so the file panel has both recent and old files to
    // show.
    panel_test::WriteAged(machined / "gasket.dxf", std::chrono::hours(2));
    panel_test::WriteAged(machined / "panel.krv", std::chrono::days(3));
    panel_test::WriteAged(machined / "box.plt", std::chrono::days(12));
    panel_test::WriteAged(machined / "archive.pdf", std::chrono::days(400));
    const fs::path results = ruviri::test::ProgramFolder() / "Files" / "NestedResults";
    fs::remove_all(results);
    fs::create_directories(results);
    panel_test::WriteAged(results / "KRVNest_1-12-40.dxf", std::chrono::minutes(20));
    panel_test::WriteAged(results / "KRVNest_2-12-36.dxf", std::chrono::minutes(10));

    for (const char* language : {"en", "zh"}) {
        if (std::string(language) == "zh")
            panel_test::LoadChinese();
        else
            panel_test::LoadEnglish();
        // The panels are made anew in each round, after the language is loaded, so that they are
        // built with its texts.
        CDlgLeft3 layers(nullptr, card);
        layers.FillHeadList();
        layers.SelectHead(0);
        CDlgLeft2 files(nullptr, card);
        DlgLeft5 nested(nullptr, card);
        nested.SetTexts();  // as the tab host relabels it at the view's first update
        for (CLeftPanel* panel : {static_cast<CLeftPanel*>(&layers), static_cast<CLeftPanel*>(&files),
                                  static_cast<CLeftPanel*>(&nested)}) {
            // Each panel is shown by itself at the size of its own template, not at the size of
            // the tab host's page.
            panel->resize(panel->TemplatePixelSize());
            panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        }
        const std::string suffix = std::string("_") + language;
        const std::string shot = panel_test::SaveScreenshot(layers, "layer_panel" + suffix);
        panel_test::SaveScreenshot(files, "file_tree_panel" + suffix);
        panel_test::SaveScreenshot(nested, "nested_results_panel" + suffix);
        EXPECT_TRUE(fs::exists(shot));
        EXPECT_EQ(layers.findChild<QPushButton*>("1661")->text(), QText(127));
    }
    panel_test::LoadEnglish();
}

}  // namespace
