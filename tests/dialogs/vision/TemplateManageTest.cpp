// The template management window on a store of three templates, under Xvfb: its states and enable
// rules, the refusals, the stored choice of templates, delete, edit load and import.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/mfc/MessageBox.h"
#include "tests/support/TestSupport.h"
#include "view/StaticGL.h"
#include "dialogs/vision/calibration/TopCameraHooks.h"
#include "vision/halcon/ShapeTemplate.h"
#include "vision/recognition/ImageTrace.h"
#include "dialogs/vision/recognition/DlgImageProcessPara.h"
#include "dialogs/vision/template/DlgTemplateManage.h"
#include "vision/template/TemplateStore.h"

namespace {

namespace fs = std::filesystem;
using Dlg = CDlgTemplateManage;

// Base folder for everything the tests write: templates go under its data folder and stored
// parameters under KRVParameters. SetUp and TearDown remove data whole, so nothing worth keeping
// may be there.
std::string Home() {
    return ruviri::test::ProgramFolder().string();
}

// A dark cross on light grey, centred at (320, 240). Its bars cover x 220 to 419 and y 140 to 339,
// so the outline from Square clears them by 20 pixels on each side. Move the cross and the outline
// together, or the model is made from other edges.
cv::Mat CrossPicture() {
    cv::Mat picture(480, 640, CV_8UC3, cv::Scalar(210, 210, 210));
    cv::rectangle(picture, cv::Rect(220, 228, 200, 24), cv::Scalar(40, 40, 40), cv::FILLED);
    cv::rectangle(picture, cv::Rect(308, 140, 24, 200), cv::Scalar(40, 40, 40), cv::FILLED);
    return picture;
}

// Returns a heap object that the caller has to place: StoreTemplate deletes its own, while curves
// pushed into a view's lists are left to that view.
CPolyline* Curve(const std::vector<CPoint3D>& points) {
    auto* curve = new CPolyline;
    for (const CPoint3D& p : points)
        curve->AddVertexXYZ(p.m_dX, p.m_dY, p.m_dZ);
    return curve;
}

// A closed outline: the first point is repeated at the end, so four corners take five points.
std::vector<CPoint3D> Square() {
    return {{200, 120, 0}, {440, 120, 0}, {440, 360, 0}, {200, 360, 0}, {200, 120, 0}};
}

// Writes a real template through the production maker and writer, so the dialog later reads
// genuine files. The ASSERT macros need a void function and leave only this function when they
// fail; SetUp then carries on.
void StoreTemplate(const char* name) {
    CShapeTemplate maker;
    maker.SetImageFromMat(CrossPicture());
    // The cut runs along the middle of the horizontal bar, y 240, and stops 10 pixels short of
    // either end. The edit test later expects this same y back from the stored file.
    std::vector<CPolyline*> cuts = {Curve({{230, 240, 0}, {410, 240, 0}})};
    ASSERT_TRUE(MakeTemplateModel(maker, Square(), cuts, 0, 360, nullptr));
    ASSERT_TRUE(WriteTemplateFiles(maker, name, nullptr));
    delete cuts[0];
}

// Runs the event loop for at least the given time instead of sleeping, because timers and delayed
// work of the dialog run in this same thread. One processEvents call returns once nothing is
// pending, hence the loop.
void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Gives each test a fresh store, parameter record and picture, and replaces the two modal
// questions (message box and name prompt) with handlers that answer at once. Tests call Open
// first, since the helpers below use m_dialog without checking it for null.
class TemplateManageTest : public ::testing::Test {
protected:
    // The language table is loaded once for the suite, because expected messages are looked up by
    // number with GetLangText rather than written out here.
    static void SetUpTestSuite() { LoadLangFile(g_LangTable, RUVIRI_LANG_DIR "/ENGLISH.txt"); }
    static void TearDownTestSuite() { g_LangTable.Clear(); }
    void SetUp() override {
        // Clears what an interrupted run may have left; the row counts in the tests rely on
        // exactly three folders. KRVParameters is only created, not emptied.
        fs::remove_all(Home() + "/data");
        fs::create_directories(Home() + "/data");
        fs::create_directories(Home() + "/KRVParameters");
        StoreTemplate("T1");
        StoreTemplate("T2");
        // A folder of two files only.
        fs::create_directories(Home() + "/data/Broken");
        // Both files hold a single byte, so neither is a readable picture. The folder still gets a
        // row in the list, which is why the tests count three.
        ruviri::test::WriteFileBytes(Home() + "/data/Broken/Broken.jpg", "x");
        ruviri::test::WriteFileBytes(Home() + "/data/Broken/Broken.tif", "x");
        // Records each text and answers IDOK, so no box can block the run. A null text is kept as
        // an empty string, so the number of boxes stays right.
        m_previousBox = ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            m_messages.emplace_back(text ? text : "");
            return IDOK;
        });
        // An empty m_promptAnswer stands for a cancelled prompt, so an accepted but empty name
        // cannot be expressed here. The answer is read when the prompt comes up; set it before
        // pressing Save.
        m_previousPrompt = SetPromptHandler([this](const CString&, bool) {
            PromptAnswer answer;
            answer.accepted = !m_promptAnswer.empty();
            answer.text = CString(m_promptAnswer);
            return answer;
        });
        m_tracer.SetImageFromMat(CrossPicture());
        m_para.m_iTemplate_Start_angle = 0;
        m_para.m_iTemplate_End_angle = 360;
        // The main list names T2 and the small list T1, so a dialog that reads or writes the wrong
        // list shows up in the ticks and stored names. The counts must agree with the arrays.
        m_para.m_iTemplateCount = 1;
        m_para.m_strTemplateName.Add(CString("T2"));
        m_para.m_iTemplateCount_small = 1;
        m_para.m_strTemplateName_small.Add(CString("T1"));
    }
    void TearDown() override {
        // The dialog goes first: it was given the addresses of m_para and m_tracer, and anything
        // it raises while being destroyed still meets the test handlers, not the restored ones.
        m_dialog.reset();
        ruviri::SetMessageBoxHandler(m_previousBox);
        SetPromptHandler(m_previousPrompt);
        fs::remove_all(Home() + "/data");
    }
    // The returned reference holds until the next Open or TearDown. On a second call the new
    // dialog is built before the assignment destroys the old one.
    Dlg& Open(int listMode) {
        m_dialog = std::make_unique<Dlg>(&m_para, listMode, nullptr);
        m_dialog->SetImageTrace(&m_tracer);
        m_dialog->Create();
        m_dialog->show();
        QApplication::processEvents();
        return *m_dialog;
    }
    // Column 1 holds the name and column 0 the tick. Look an item up again after anything that
    // refills the list, rather than keeping the pointer; null means that no row has the name.
    QTreeWidgetItem* Item(const char* name) {
        for (int i = 0; i < m_dialog->m_listTemplates->topLevelItemCount(); ++i)
            if (m_dialog->m_listTemplates->topLevelItem(i)->text(1) == name)
                return m_dialog->m_listTemplates->topLevelItem(i);
        return nullptr;
    }
    void Select(const char* name) {
        QTreeWidgetItem* item = Item(name);
        ASSERT_NE(item, nullptr) << name;
        m_dialog->m_listTemplates->clearSelection();
        item->setSelected(true);
        // Selecting a row in code is not a mouse click, so the click handler is called by hand.
        // The ticks are not touched.
        m_dialog->OnNMClickTemplateList();
    }
    void Press(int id) {
        // Buttons are found by object name, which is the control id in decimal. Qt ignores click()
        // on a disabled button, so a press that was not allowed passes silently here and shows
        // only in the state checked afterwards.
        auto* button = m_dialog->findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr);
        button->click();
    }
    // New, Save, Edit, Delete, OK.
    std::string Enabled() const {
        // One digit per button, so "10111" means that all but Save are enabled. isEnabled also
        // turns false when a parent is disabled, so a dialog left disabled would read "00000".
        std::string s;
        for (const QPushButton* b :
             {m_dialog->m_pNew, m_dialog->m_pSave, m_dialog->m_pEdit, m_dialog->m_pDelete, m_dialog->m_pOk})
            s += b->isEnabled() ? '1' : '0';
        return s;
    }
    // Returns std::string so that comparing it with a literal compares text, not pointers. Making
    // wins if both flags are set.
    std::string State() const {
        return m_dialog->m_bCreating ? "Making" : m_dialog->m_bEditing ? "Editing" : "Idle";
    }
    void DrawPolygon(const std::vector<CPoint3D>& points) {
        // Puts the outline straight into the view's list, as if it had been drawn, without any
        // mouse events.
        m_dialog->m_staticPicture->m_drawnPolylines.push_back(Curve(points));
    }

    // Declared before m_dialog, so that this record and the tracer outlive the dialog that points
    // at them.
    PictureRecognitionParameters m_para;
    CImageTrace m_tracer;
    std::unique_ptr<Dlg> m_dialog;
    std::vector<std::string> m_messages;
    std::string m_promptAnswer;
    ruviri::MessageBoxHandler m_previousBox;
    PromptHandler m_previousPrompt;
};

// Walks one dialog through its modes. Each step starts from the state the step before it left, so
// the table cannot be reordered or cut without reworking the expected values.
TEST_F(TemplateManageTest, StatesAndEnableRules) {
    Dlg& dlg = Open(0);
    ASSERT_EQ(dlg.m_listTemplates->topLevelItemCount(), 3);
    EXPECT_EQ(Item("T2")->checkState(0), Qt::Checked);  // main list in mode 0
    EXPECT_EQ(Item("T1")->checkState(0), Qt::Unchecked);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* state;
        const char* enabled;  // New, Save, Edit, Delete, OK
    };
    // New and Edit are toggles: the first press enters the mode and the second cancels it. That is
    // why New stays enabled in "11000" and Edit in "01100", while OK is off in both.
    const Step steps[] = {
        {"start", [] {}, "Idle", "10001"},
        {"select T1", [&] { Select("T1"); }, "Idle", "10111"},
        {"new", [&] { Press(Dlg::IDC_NEW_TEMPLATE); }, "Making", "11000"},
        {"timer while making", [&] { dlg.OnTimer(); }, "Making", "11000"},
        {"click while making", [&] { Select("T1"); }, "Making", "11000"},
        {"cancel making", [&] { Press(Dlg::IDC_NEW_TEMPLATE); }, "Idle", "10001"},
        {"timer, a selection", [&] { dlg.OnTimer(); }, "Idle", "10001"},
        {"select T1 again", [&] { Select("T1"); }, "Idle", "10111"},
        {"edit T1",
         [&] {
             Press(Dlg::IDC_EDIT_TEMPLATE);
             Wait(400);
         },
         "Editing", "01100"},
        {"timer while editing", [&] { dlg.OnTimer(); }, "Editing", "01100"},
        {"click while editing", [&] { Select("T1"); }, "Editing", "01100"},
        {"cancel editing", [&] { Press(Dlg::IDC_EDIT_TEMPLATE); }, "Idle", "10001"},
        {"timer after cancel", [&] { dlg.OnTimer(); }, "Idle", "10001"},
        {"no selection, timer",
         [&] {
             // The click handler is not called here, so the timer alone has to cope with an empty
             // selection.
             dlg.m_listTemplates->clearSelection();
             dlg.OnTimer();
         },
         "Idle", "10001"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(State(), step.state) << step.what;
        EXPECT_EQ(Enabled(), step.enabled) << step.what;
    }
    // None of these steps, including clicks and timer ticks in the middle of a mode, may bring up
    // a message.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(TemplateManageTest, ClosingIsRefusedWhileMakingOrEditing) {
    Dlg& dlg = Open(0);
    Press(Dlg::IDC_NEW_TEMPLATE);
    // QWidget::close returns false when the close event is refused, and the window then stays
    // visible.
    EXPECT_FALSE(dlg.close());
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages.back(), GetLangText(876).str());
    // This second press cancels the making mode; otherwise T1 could not be opened for editing.
    Press(Dlg::IDC_NEW_TEMPLATE);
    Select("T1");
    Press(Dlg::IDC_EDIT_TEMPLATE);
    Wait(400);
    ASSERT_EQ(State(), "Editing");
    EXPECT_FALSE(dlg.close());
    EXPECT_EQ(m_messages.back(), GetLangText(877).str());
    // Guards the comparison above: with a missing language entry both sides would be empty and the
    // check would pass without proving anything.
    EXPECT_FALSE(GetLangText(876).IsEmpty());
}

TEST_F(TemplateManageTest, SaveNeedsExactlyOneOutlineAndAName) {
    Dlg& dlg = Open(0);
    Press(Dlg::IDC_NEW_TEMPLATE);
    // A polygon and a Bezier curve each count as an outline, so together they make two and the
    // save is refused before any name matters.
    DrawPolygon(Square());
    auto* bezier = new CKrvBezierCurves;
    bezier->m_vecPoints = Square();
    dlg.m_staticPicture->m_bezierCurves.push_back(bezier);
    Press(Dlg::IDC_SAVE_TEMPLATE);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages.back(), GetLangText(882).str());
    EXPECT_EQ(State(), "Making");

    // Drops both outlines, so the polygon drawn next is the only one. The curve added to m_shapes
    // is a cut contour and does not count as an outline.
    dlg.m_staticPicture->ClearShapes();
    DrawPolygon(Square());
    dlg.m_staticPicture->m_shapes.push_back(Curve({{230, 240.5, 0}, {410, 240.5, 0}}));
    // A cancelled prompt saves nothing and stays in the making mode.
    m_promptAnswer.clear();
    Press(Dlg::IDC_SAVE_TEMPLATE);
    EXPECT_EQ(State(), "Making");
    EXPECT_EQ(dlg.m_listTemplates->topLevelItemCount(), 3);
    // A name that cannot be one folder is refused the same way.
    m_promptAnswer = "N/A";
    Press(Dlg::IDC_SAVE_TEMPLATE);
    EXPECT_EQ(State(), "Making");
    EXPECT_EQ(m_messages.back(), GetLangText(kTemplateNameCharacterText).str());
    // Used as a path, "N/A" would mean a folder A inside N, so the absence of N shows that the
    // refusal came before anything was created.
    EXPECT_FALSE(fs::exists(Home() + "/data/N"));

    m_promptAnswer = "T9";
    Press(Dlg::IDC_SAVE_TEMPLATE);
    EXPECT_EQ(State(), "Idle");
    // These are the same buttons as with a selected row: after a save, Edit and Delete are
    // available at once.
    EXPECT_EQ(Enabled(), "10111");
    EXPECT_TRUE(fs::exists(Home() + "/data/T9/T9.abc"));
    ASSERT_NE(Item("T9"), nullptr);
    EXPECT_EQ(Item("T2")->checkState(0), Qt::Checked);    // the ticks survive the refill
    EXPECT_EQ(dlg.m_staticPicture->m_shapes.size(), 1u);  // the contours stay on the picture
}

TEST_F(TemplateManageTest, OkStoresTheTickedNamesInTheListOfTheMode) {
    struct Row {
        int mode;
        std::vector<std::string> main, small;
    };
    // Mode 1 writes the ticks into the small list and leaves main at T2; mode 0 writes them into
    // main and leaves small at T1. Names come out as T1, T2 whichever one was stored before.
    const Row rows[] = {{1, {"T2"}, {"T1", "T2"}}, {0, {"T1", "T2"}, {"T1"}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // With the old file gone, the values loaded below can only come from this pass's OK.
        fs::remove(Home() + "/KRVParameters/PictureRecognitionPara.ini");
        // OK of the previous pass wrote into m_para. Without this reset the small list would still
        // hold T1 and T2 when mode 0 expects only T1.
        m_para.m_strTemplateName.RemoveAll();
        m_para.m_strTemplateName.Add(CString("T2"));
        m_para.m_iTemplateCount = 1;
        m_para.m_strTemplateName_small.RemoveAll();
        m_para.m_strTemplateName_small.Add(CString("T1"));
        m_para.m_iTemplateCount_small = 1;
        Dlg& dlg = Open(row.mode);
        Item("T1")->setCheckState(0, Qt::Checked);
        Item("T2")->setCheckState(0, Qt::Checked);
        Press(Dlg::IDC_OK);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        PictureRecognitionParameters saved;
        LoadPictureRecognitionPara(saved, CString(Home() + "/KRVParameters/PictureRecognitionPara.ini"));
        // The same checks run on the record in memory and on the one read back from the file, so
        // OK has to update both.
        for (const PictureRecognitionParameters* p : {&m_para, &saved}) {
            ASSERT_EQ(p->m_iTemplateCount, static_cast<int>(row.main.size()));
            ASSERT_EQ(p->m_iTemplateCount_small, static_cast<int>(row.small.size()));
            for (std::size_t i = 0; i < row.main.size(); ++i)
                EXPECT_EQ(p->m_strTemplateName[i].str(), row.main[i]);
            for (std::size_t i = 0; i < row.small.size(); ++i)
                EXPECT_EQ(p->m_strTemplateName_small[i].str(), row.small[i]);
        }
    }
}

TEST_F(TemplateManageTest, DeletedTickedTemplateLeavesTheStoredNames) {
    Open(0);
    // T2 is the only ticked template in mode 0, so deleting it has to bring the main count from 1
    // to 0 once OK stores the ticks.
    Select("T2");
    Press(Dlg::IDC_DELETE_TEMPLATE);
    EXPECT_FALSE(fs::exists(Home() + "/data/T2"));
    EXPECT_EQ(Item("T2"), nullptr);
    Press(Dlg::IDC_OK);
    EXPECT_EQ(m_para.m_iTemplateCount, 0);
    EXPECT_EQ(m_para.m_iTemplateCount_small, 1);  // the other list unchanged
}

TEST_F(TemplateManageTest, FolderWithTwoFilesIsAFileError) {
    Dlg& dlg = Open(0);
    Select("Broken");
    Press(Dlg::IDC_EDIT_TEMPLATE);
    Wait(300);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages.back(), "File error");
    EXPECT_EQ(State(), "Idle");
    // The failed load must give the window back too, or the user would be left with a disabled
    // dialog.
    EXPECT_TRUE(dlg.isEnabled());
}

TEST_F(TemplateManageTest, EditLoadsPictureOutlineAndContoursAndImportAddsSolidContours) {
    Dlg& dlg = Open(0);
    // T2 is ticked while T1 is selected: editing follows the selection and not the tick, as the
    // path and title below confirm.
    Item("T2")->setCheckState(0, Qt::Checked);
    Select("T1");
    Press(Dlg::IDC_EDIT_TEMPLATE);
    Wait(400);
    ASSERT_EQ(State(), "Editing");
    EXPECT_TRUE(dlg.isEnabled());  // the progress window gave it back
    CStaticGL& view = *dlg.m_staticPicture;
    EXPECT_EQ(view.GetImagePath().str(), Home() + "/data/T1/T1.jpg");
    ASSERT_EQ(view.m_drawnPolylines.size(), 1u);
    for (int i = 0; i < view.m_drawnPolylines[0]->GetCount(); ++i) {
        const CPoint3D v = view.m_drawnPolylines[0]->GetVertex(i);
        // The outline comes back traced, not as the original corners, so each vertex need only lie
        // within 2 units of one side's coordinate. For example (201, 250) passes and (320, 240)
        // does not.
        const bool onEdge = std::abs(v.m_dX - 200) <= 2 || std::abs(v.m_dX - 440) <= 2 ||
                            std::abs(v.m_dY - 120) <= 2 || std::abs(v.m_dY - 360) <= 2;
        EXPECT_TRUE(onEdge) << v.m_dX << ", " << v.m_dY;
    }
    ASSERT_EQ(view.m_shapes.size(), 1u);
    EXPECT_NEAR(view.m_shapes[0]->GetVertex(0).m_dY, 240, 1e-9);
    EXPECT_TRUE(view.m_bTemplateMenu);  // cut contours drawn blue
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(GetLangText(879).GetString()) + "T1");

    // Import: the file's coordinates as they are, drawn solid.
    std::vector<CPolyline*> file = {Curve({{10, 20, 0}, {30, 40, 0}})};
    // Saved as selected on purpose, so that the check for 0 after the import shows the flag being
    // reset rather than merely never set.
    file[0]->m_bSelected = 1;
    const std::string abc = Home() + "/import.abc";
    CPolyline::SaveTemplateCuttingCurves(CString(abc), file);
    delete file[0];
    // Stands in for the file chooser, which would wait for a user. It captures abc by reference,
    // so the string has to live until the button is pressed.
    dlg.m_pfnChooseImportFile = [&](QWidget*) { return QString::fromStdString(abc); };
    Press(Dlg::IDC_IMPORT_CONTOURS);
    ASSERT_EQ(view.m_shapes.size(), 2u);
    EXPECT_EQ(view.m_shapes[1]->GetVertex(0).m_dY, 20);
    EXPECT_EQ(view.m_shapes[1]->m_bSelected, 0);
    EXPECT_FALSE(view.m_shapes[1]->m_bDashed);

    // The view shows the picture one pixel to one unit for the picture of the window.
    view.m_fZoom = 1.0f;
    view.m_fOffsetX = 0.0f;
    view.m_fOffsetY = 0.0f;
    view.update();
    Wait(200);
    const fs::path folder(RUVIRI_SCREENSHOT_DIR);
    fs::create_directories(folder);
    // The screenshot is for looking at only; its content is not compared with anything.
    dlg.grab().save(QString::fromStdString((folder / "template_manage.png").string()), "PNG");

    // Clear contours: shapes gone after the pause, the picture stays.
    Press(Dlg::IDC_CLEAR_CONTOURS);
    // Clearing works in two stages: painting is switched off at the press and comes back after the
    // pause, so the first check must run before any events are processed.
    EXPECT_FALSE(view.m_bPaintEnabled);
    Wait(350);
    EXPECT_TRUE(view.m_bPaintEnabled);
    EXPECT_TRUE(view.m_shapes.empty());
    EXPECT_TRUE(view.m_drawnPolylines.empty());
    EXPECT_EQ(view.GetImagePath().str(), Home() + "/data/T1/T1.jpg");
}

TEST_F(TemplateManageTest, NewNeedsAPictureAndKeepsTheOneBefore) {
    // This object is global and may still hold a picture from an earlier test, so it is emptied
    // along with the tracer to leave no source at all.
    g_shapeTemplateManager.m_hoImage.Clear();
    m_tracer.SetImageFromMat(cv::Mat());
    Dlg& dlg = Open(0);
    Press(Dlg::IDC_NEW_TEMPLATE);
    EXPECT_EQ(State(), "Idle");  // no picture anywhere: nothing happens
    // A picture the template object kept from an earlier template serves.
    g_shapeTemplateManager.SetImageFromMat(CrossPicture());
    Press(Dlg::IDC_NEW_TEMPLATE);
    EXPECT_EQ(State(), "Making");
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(GetLangText(881).GetString()));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(TemplateManageTest, ReloadedParametersChangeTheNamesNotTheTicks) {
    Dlg& dlg = Open(0);
    PictureRecognitionParameters other;
    // The count says 5 but the array holds one name, so the dialog has to cut it to 1 instead of
    // reading past the end.
    other.m_iTemplateCount = 5;  // more than the list holds: only the names there are
    other.m_strTemplateName.Add(CString("T1"));
    dlg.ReloadParameters(&other);
    ASSERT_EQ(dlg.m_nChosenCount, 1);
    EXPECT_EQ(dlg.m_arrChosenNames[0], CString("T1"));
    EXPECT_EQ(Item("T1")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Item("T2")->checkState(0), Qt::Checked);
    // OK stores the ticks into the new record.
    Press(Dlg::IDC_OK);
    // The record named T1, but the ticks still say T2, and OK goes by the ticks. It writes to the
    // record given last, so other must still exist at this point.
    ASSERT_EQ(other.m_iTemplateCount, 1);
    EXPECT_EQ(other.m_strTemplateName[0], CString("T2"));
}

TEST_F(TemplateManageTest, TheInstallServesBothKindsOfOpener) {
    // A copy, not a reference: the install changes these process-wide hooks, and the old values
    // are put back at the end for other tests.
    const TopCameraHooks saved = GetTopCameraHooks();
    const auto savedOpener = g_pfnOpenTemplateManage;
    InstallTemplateManageDialog();
    ASSERT_TRUE(GetTopCameraHooks().createTemplateManager);
    ASSERT_TRUE(g_pfnOpenTemplateManage);
    QWidget owner;
    QWidget* made = GetTopCameraHooks().createTemplateManager(&m_para, &m_tracer, &owner);
    auto* dialog = qobject_cast<CDlgTemplateManage*>(made);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_iListMode, 0);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    EXPECT_EQ(dialog->m_listTemplates->topLevelItemCount(), 3);
    delete made;  // the opener's to destroy

    // The image-processing opener: one window at a time, the opener's shapes copied in.
    CStaticGL source;
    // The source view lives only in this test, so the dialog must hold copies of its shapes and
    // not the same pointers.
    source.m_shapes.push_back(Curve({{1, 2, 0}, {3, 4, 0}}));
    g_pfnOpenTemplateManage(m_para, &m_tracer, &source, &owner);
    g_pfnOpenTemplateManage(m_para, &m_tracer, &source, &owner);
    // Two calls must leave one child window. The dialog made through the other hook had to be
    // deleted first, since it had the same owner and would be counted here; owner destroys the
    // remaining one.
    const auto open = owner.findChildren<CDlgTemplateManage*>();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.front()->m_staticPicture->m_shapes.size(), 1u);
    GetTopCameraHooks() = saved;
    g_pfnOpenTemplateManage = savedOpener;
}

}  // namespace
