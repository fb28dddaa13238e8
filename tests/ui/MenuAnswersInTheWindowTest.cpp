// Menu items that used to do nothing visible, in the program's own main window and in both
// languages: Help > Check log file and Shortcut keys show the file in a window of the program's
// own, Language > "..." says when no program opens the workbook, Rotate and Contour say what they
// need or found, Tool > Backup system parameters says where it copied them, and the one-line prompt
// shows its caption and its OK and Cancel buttons. A screenshot of each goes to
// build/tests/screenshots.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangFormat.h"
#include "dialogs/DlgKrvTextInput.h"
#include "dialogs/FileOptMsgbox.h"
#include "dialogs/TextFileWindow.h"
#include "dialogs/WindowOpener.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/MainFrame.h"
#include "view/RuviRIView.h"

namespace {

using road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

class MenuAnswersInTheWindow : public MainWindowShellFixture, public ::testing::WithParamInterface<int> {
protected:
    QString Tag(const char* step) const {
        return QString("menu_") + step + (GetParam() == 1 ? "_en" : "_zh");
    }

    void TriggerItem(unsigned command) {
        for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
            if (action->data().toUInt() == command && action->menu() == nullptr) {
                QMetaObject::invokeMethod(action->parent(), "aboutToShow");
                ASSERT_TRUE(action->isEnabled()) << command;
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no item " << command;
    }

    CTextFileWindow* TextWindow() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<CTextFileWindow*>(widget);
                window != nullptr && window->isVisible())
                return window;
        return nullptr;
    }

    QString Pane(int pane) { return StatusPaneText(Frame().statusBar(), pane); }
};

TEST_P(MenuAnswersInTheWindow, HelpItemsShowTheirFilesInTheProgramsOwnWindow) {
    ruviri::InstallWindowOpener();
    Start(GetParam());
    const fs::path log = ruviri::test::ProgramFolder() / "Log" / "krv.log";
    ASSERT_TRUE(fs::exists(log)) << "the start writes the log";
    TriggerItem(33341);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TextWindow() != nullptr; }, 3000));
    CTextFileWindow* window = TextWindow();
    EXPECT_EQ(window->windowTitle(), Text(1310));
    EXPECT_FALSE(window->Text().isEmpty());
    QTest::qWait(100);
    ScreenShot(Tag("log_window"));
    window->close();
    QTest::qWait(50);

    TriggerItem(33350);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TextWindow() != nullptr; }, 3000));
    window = TextWindow();
    EXPECT_EQ(window->windowTitle(), Text(1465));
    EXPECT_TRUE(window->Text().contains("Ctrl+N"));
    QTest::qWait(100);
    ScreenShot(Tag("shortcut_window"));
    window->close();

    // Language > "...": no program opens the workbook here, and a message says so.
    const DocumentOpener previous = SetDocumentOpener([](const CString&) { return false; });
    ClearMessages();
    TriggerItem(33293);
    SetDocumentOpener(previous);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(QString::fromStdString(Messages()[0]),
              QString::fromUtf8(ruviri::FormatLangText(8610, ruviri::LangWorkbookPath()).GetString()));
}

TEST_P(MenuAnswersInTheWindow, RotateContourAndBackupSayWhatTheyDid) {
    Start(GetParam());
    // Rotate with nothing selected says what it needs (the menu item; Shift+R is its key).
    TriggerItem(33043);
    EXPECT_EQ(Pane(1), Text(3181)) << Pane(1).toStdString();
    Shot(Tag("rotate_without_selection"));
    // With a selection it says how to turn the curves.
    Document().AddRectangleShape(300, 300, 100, 100);
    Document().AddRectangleShape(320, 320, 20, 20);
    Document().OnFitAll();
    Press(Qt::Key_A, Qt::ControlModifier);
    TriggerItem(33043);
    EXPECT_EQ(Pane(1), Text(698));
    Document().OnCmdMsg(33361);
    // Contour says how many outer and inner contours it found.
    Press(Qt::Key_A, Qt::ControlModifier);
    TriggerItem(33283);
    EXPECT_EQ(Pane(1), QString::fromUtf8(ruviri::FormatLangText(8611, 1, 1).GetString()))
        << Pane(1).toStdString();
    Shot(Tag("contour_result"));
    // Backup system parameters says where the copies went.
    ClearMessages();
    TriggerItem(33112);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(
        QString::fromStdString(Messages()[0]),
        QString::fromUtf8(
            ruviri::FormatLangText(8612, (ruviri::test::ProgramFolder() / "Backup").string()).GetString()));
    EXPECT_TRUE(fs::exists(ruviri::test::ProgramFolder() / "Backup"));
}

// The curve's "Name" prompt, as the right-click item opens it: a caption and OK and Cancel.
TEST_P(MenuAnswersInTheWindow, TheNamePromptHasItsCaptionAndButtons) {
    Start(GetParam());
    const PromptHandler previous = SetPromptHandler({});
    ruviri::InstallFileOptPrompt();
    Document().AddRectangleShape(300, 300, 100, 100);
    Document().OnFitAll();
    Press(Qt::Key_A, Qt::ControlModifier);
    QString caption;
    bool buttons = false;
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitFor([] { return qobject_cast<CFileOptMsgbox*>(QApplication::activeModalWidget()); },
                             3000))
            return;
        auto* prompt = qobject_cast<CFileOptMsgbox*>(QApplication::activeModalWidget());
        caption = prompt->windowTitle();
        auto* ok = prompt->findChild<QAbstractButton*>("1");
        auto* cancel = prompt->findChild<QAbstractButton*>("2");
        buttons = ok != nullptr && cancel != nullptr && ok->isVisible() && cancel->isVisible();
        prompt->findChild<QLineEdit*>("1132")->setText("lid");
        QTest::qWait(100);
        ScreenShot(Tag("name_prompt"));
        if (ok != nullptr)
            ok->click();
    });
    // The curve menu's "Name" item.
    bool found = false;
    for (QAction* action : View().m_menuPopup.findChildren<QAction*>())
        if (action->data().toUInt() == 33337 && action->menu() == nullptr) {
            found = true;
            action->trigger();
            break;
        }
    SetPromptHandler(previous);
    ASSERT_TRUE(found);
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_FALSE(caption.endsWith(':'));
    EXPECT_TRUE(buttons);
    EXPECT_EQ(QString::fromUtf8(Document().m_arrCurves[0]->m_strLayer.GetString()), "lid");
}

// Graphic > "Text": the item is enabled, a click in the view then opens the text input window, and
// a typed text with OK becomes curves of the job.
TEST_P(MenuAnswersInTheWindow, TheTextItemOpensTheTextWindowAndOkPutsTheTextIntoTheJob) {
    ruviri::InstallKrvTextInputDialog();
    // The shape font that the build places beside the program.
    fs::create_directories(ruviri::test::ProgramFolder() / "shxfont");
    fs::copy_file(RUVIRI_TXT_SHX, ruviri::test::ProgramFolder() / "shxfont" / "txt.shx",
                  fs::copy_options::overwrite_existing);
    Start(GetParam());
    Document().AddRectangleShape(300, 300, 200, 100);
    Document().OnFitAll();
    QTest::qWait(200);
    const INT_PTR before = Document().m_arrCurves.GetSize();
    TriggerItem(33262);
    ASSERT_EQ(g_iEditMode, 9);
    double sx = 0, sy = 0;
    // Away from the rectangle: a click on a curve would lay the text along it.
    View().WorldToScreen(330, 420, 0, &sx, &sy);
    const QPoint at(static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), View().mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&View(), &move);
    EXPECT_EQ(Pane(1), Text(693));
    QTest::mouseClick(&View(), Qt::LeftButton, {}, at);
    auto* dialog = dynamic_cast<CDlgKrvTextInput*>(View().m_pTextDlg);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isVisible(); }, 3000));
    EXPECT_EQ(dialog->windowTitle(), Text(421));
    EXPECT_EQ(g_iEditMode, 0);
    auto* edit = dialog->findChild<QLineEdit*>("1939");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "AB");
    dialog->findChild<QLineEdit*>("1831")->setText("20");
    dialog->findChild<QLineEdit*>("1937")->setText("1");
    dialog->findChild<QLineEdit*>("1938")->setText("1");
    QTest::qWait(100);
    ScreenShot(Tag("text_window"));
    auto* ok = dialog->findChild<QAbstractButton*>("1");
    ASSERT_NE(ok, nullptr);
    ok->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Document().m_arrCurves.GetSize() > before; }, 5000))
        << (Messages().empty() ? std::string() : Messages()[0]);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Document().m_arrCurves[0]->m_aVertices.GetSize(), 5) << "the job's curve stays";
    // The letters' outlines start at the clicked point.
    double minX = 1e18, minY = 1e18, maxX = -1e18;
    for (INT_PTR i = before; i < Document().m_arrCurves.GetSize(); ++i) {
        CCompoundCurve* curve = Document().m_arrCurves[i];
        ASSERT_GE(curve->m_aVertices.GetSize(), 2);
        for (INT_PTR k = 0; k < curve->m_aVertices.GetSize(); ++k) {
            minX = std::min(minX, curve->m_aVertices[k]->m_dX);
            minY = std::min(minY, curve->m_aVertices[k]->m_dY);
            maxX = std::max(maxX, curve->m_aVertices[k]->m_dX);
        }
    }
    EXPECT_NEAR(minX, 330.0, 5.0);
    EXPECT_NEAR(minY, 420.0, 25.0);
    EXPECT_GT(maxX - minX, 20.0) << "two letters of size 20, one size apart";
    EXPECT_LT(maxX - minX, 60.0);
    Document().OnFitAll();
    QTest::qWait(200);
    Shot(Tag("text_in_the_job"));
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MenuAnswersInTheWindow, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "English" : "Chinese";
                         });

}  // namespace
