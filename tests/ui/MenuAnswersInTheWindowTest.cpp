// Menu items that used to do nothing visible, in the program's own main window and in both
// languages: Help > Check log file and Shortcut keys show the file in a window of the program's
// own, Language > "..." says when no program opens the workbook, Rotate and Contour say what they
// need or found, Tool > Backup system parameters says where it copied them, and the one-line prompt
// shows its caption and its OK and Cancel buttons; the buttons of the machine windows reached from
// the system parameters say what they did or why they could not. A screenshot of each goes to
// build/tests/screenshots.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "app/operator/Prompt.h"
#include "base/LangFormat.h"
#include "controls/TreeCtrlEx.h"
#include "controls/listCtrl/GridListCtrlEx.h"
#include "dialogs/DlgKrvTextInput.h"
#include "dialogs/FileOptMsgbox.h"
#include "dialogs/TextFileWindow.h"
#include "dialogs/WindowOpener.h"
#include "dialogs/settings/DlgCutterParameter.h"
#include "dialogs/settings/DlgLargeCutMachineSetting.h"
#include "dialogs/settings/DlgLargeMachineSetting.h"
#include "dialogs/settings/DlgNewSystemParameter.h"
#include "dialogs/settings/DlgPulseStepCal.h"
#include "geometry/records/MachinePosition.h"
#include "dialogs/serial/DlgIOSetting.h"
#include "dialogs/serial/DlgModbusIO.h"
#include "dialogs/serial/DlgSerialCtrl.h"
#include "tests/support/TextFitCheck.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgLeft2.h"
#include "ui/DlgLeft5.h"
#include "ui/DlgLeftInfoPannel.h"
#include "ui/LeftPanel.h"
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

    // Once a modal window of type W is up, check that it speaks the test's language only, then act
    // on it (which may open the next one and wait for it in turn); the action closes it.
    template <typename W>
    void WhenUp(std::function<void(W&)> act) {
        WhenModalUp<W>([this, act](W& window) {
            QTest::qWait(50);
            ExpectOneLanguage(window);
            act(window);
        });
    }

    // In English no Chinese character; in Chinese no English text of the language table.
    void ExpectOneLanguage(QWidget& window) {
        static const std::set<QString> englishOnly =
            text_fit::EnglishOnlyTexts(RUVIRI_LANG_DIR "/ENGLISH.txt", RUVIRI_LANG_DIR "/OTHER.txt");
        const std::string name = window.metaObject()->className();
        for (const auto& [control, text] : text_fit::OtherLanguageTexts(window, GetParam(), englishOnly))
            ADD_FAILURE() << name << " " << control << text.toStdString();
    }

    static void Click(QWidget& window, int id) {
        auto* button = window.findChild<QPushButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static void Choose(QWidget& window, int id, int entry) {
        auto* combo = window.findChild<QComboBox*>(QString::number(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(entry);
        emit combo->activated(entry);
    }

    static QString Said(QWidget& window) {
        auto* status = window.findChild<QLabel*>("status");
        return status != nullptr ? status->text() : QString("(no status line)");
    }

    static QString Formatted(const CString& text) { return QString::fromUtf8(text.GetString()); }

    // The message boxes said since the last look, as texts.
    QStringList TakeMessages() {
        QStringList said;
        for (const std::string& text : Messages())
            said << QString::fromStdString(text);
        ClearMessages();
        return said;
    }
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

// Tool > System parameters and the windows it opens: the home offset and encoder buttons of an axis
// they do not serve, the I/O window's test output and the Modbus window's on/off and Connect, and
// the encoder window's GO, each answer in the window, in a message or on the status line.
TEST_P(MenuAnswersInTheWindow, TheMachineWindowsButtonsSayWhatTheyDid) {
    InstallProgramWindows();
    Start(GetParam());
    Document().m_bPasswordGiven = true;
    QStringList said;
    QString ioNone, ioOn, ioOff, modbusNone, modbusPort, modbusConnect, encoderLine;
    WhenUp<CDlgNewSystemParameter>([&](CDlgNewSystemParameter& system) {
        // The home offset of a straight axis and of the fourth rotary axis, the encoder of axis 3.
        Choose(system, CDlgNewSystemParameter::kAxisCombo, 0);
        Click(system, CDlgNewSystemParameter::kHomeOffsetButton);
        Choose(system, CDlgNewSystemParameter::kAxisCombo, 9);
        Click(system, CDlgNewSystemParameter::kHomeOffsetButton);
        Choose(system, CDlgNewSystemParameter::kAxisCombo, 2);
        Click(system, CDlgNewSystemParameter::kEncoderStepButton);
        said = TakeMessages();

        WhenUp<CDlgIOSetting>([&](CDlgIOSetting& io) {
            Choose(io, 1591, 5);
            Click(io, 1626);
            ioOn = Said(io);
            QTest::qWait(100);
            ScreenShot(Tag("io_test_output"));
            Click(io, 1626);
            ioOff = Said(io);
            Choose(io, 1591, 0);
            Click(io, 1626);
            ioNone = Said(io);
            WhenUp<CDlgModbusIO>([&](CDlgModbusIO& modbus) {
                Choose(modbus, 1591, 0);
                Click(modbus, 1489);
                modbusNone = Said(modbus);
                modbusPort = modbus.findChild<QComboBox*>("1005")->currentText();
                Click(modbus, 3);
                modbusConnect = Said(modbus);
                QTest::qWait(100);
                ScreenShot(Tag("modbus_connect"));
                modbus.reject();
            });
            Click(io, 1382);
            io.reject();
        });
        Click(system, CDlgNewSystemParameter::kIOSettingButton);

        // The encoder of axis 1: GO moves it by the typed distance and says so.
        Choose(system, CDlgNewSystemParameter::kAxisCombo, 0);
        WhenUp<CDlgPulseStepCal>([&](CDlgPulseStepCal& encoder) {
            encoder.findChild<QLineEdit*>("1383")->setText("10");
            Click(encoder, 1682);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !Pane(1).isEmpty(); }, 5000));
            encoderLine = Pane(1);
            QTest::qWait(100);
            ScreenShot(Tag("encoder_go"));
            encoder.reject();
        });
        Click(system, CDlgNewSystemParameter::kEncoderStepButton);
        system.reject();
    });
    Frame().ShowStatusLine(QString());
    TriggerItem(32946);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));

    EXPECT_EQ(said, QStringList({Formatted(ruviri::FormatLangText(9729, 1)),
                                 Formatted(ruviri::FormatLangText(9729, 10)),
                                 Formatted(ruviri::FormatLangText(8624, 3))}));
    EXPECT_EQ(ioOn, Formatted(ruviri::FormatLangText(9726, 5))) << ioOn.toStdString();
    EXPECT_EQ(ioOff, Formatted(ruviri::FormatLangText(9727, 5))) << ioOff.toStdString();
    EXPECT_EQ(ioNone, Text(9725));
    EXPECT_EQ(modbusNone, Text(9725));
    // Connect opens the link on the chosen port, or says why it cannot.
    EXPECT_TRUE(modbusConnect == Text(9722) ||
                modbusConnect == Formatted(ruviri::FormatLangText(9721, modbusPort.toStdString())) ||
                modbusConnect.startsWith(Formatted(ruviri::FormatLangText(9402, ""))))
        << modbusConnect.toStdString();
    EXPECT_EQ(encoderLine, Formatted(ruviri::FormatLangText(9731, 1, 10.0)));
}

// The large machine's "go" moves X by the stored gap and says so; while a job runs it says that
// instead and nothing moves. The head and cutter window's Apply says the values apply.
TEST_P(MenuAnswersInTheWindow, GoAndApplySayWhatTheyDid) {
    InstallProgramWindows();
    Start(GetParam());
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_dGap4XAxis = 25.0;
    QString moved;
    QStringList busy;
    WhenUp<CDlgLargeMachineSetting>([&](CDlgLargeMachineSetting& large) {
        Click(large, 1489);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Pane(1).isEmpty(); }, 5000));
        moved = Pane(1);
        QTest::qWait(100);
        ScreenShot(Tag("large_machine_go"));
        card.m_bJobRunning = 1;
        Click(large, 1489);
        card.m_bJobRunning = 0;
        busy = TakeMessages();
        large.reject();
    });
    Frame().ShowStatusLine(QString());
    TriggerItem(33357);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_EQ(moved, Formatted(ruviri::FormatLangText(9731, 1, 25.0)));
    EXPECT_EQ(busy, QStringList({Text(9733)}));

    // The large cutting machine's window, from the frame's command, moves by the same stored gap.
    QString cutMoved;
    WhenUp<CDlgLargeCutMachineSetting>([&](CDlgLargeCutMachineSetting& large) {
        Click(large, 1489);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Pane(1).isEmpty(); }, 5000));
        cutMoved = Pane(1);
        QTest::qWait(100);
        ScreenShot(Tag("large_cut_machine_go"));
        large.reject();
    });
    Frame().ShowStatusLine(QString());
    TriggerItem(CMainFrame::kLargeCutMachineCommand);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_EQ(cutMoved, Formatted(ruviri::FormatLangText(9731, 1, 25.0)));

    QString applied;
    WhenUp<CDlgCutterParameter>([&](CDlgCutterParameter& cutter) {
        Click(cutter, CDlgCutterParameter::kApply);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Pane(1).isEmpty(); }, 5000));
        applied = Pane(1);
        QTest::qWait(100);
        ScreenShot(Tag("cutter_apply"));
        cutter.reject();
    });
    Frame().ShowStatusLine(QString());
    TriggerItem(33017);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
    EXPECT_EQ(applied, Text(9730));
}

// Every window the main menu opens, and the windows those open as they come up, speak the language
// chosen only: each modal window is checked and closed as it comes up, each other new window once
// the item has run. The language and unit switches are left out (they change the language).
TEST_P(MenuAnswersInTheWindow, EveryWindowTheMainMenuOpensSpeaksTheLanguageChosen) {
    InstallProgramWindows();
    Start(GetParam());
    Document().m_bPasswordGiven = true;
    Answer([](const std::string&) { return IDCANCEL; });
    const std::set<unsigned> leftOut = {33207, 33208, 33291, 33293, 33296, 33297};
    std::set<QString> checked;
    std::set<QWidget*> seen;
    QTimer closer;
    closer.setInterval(30);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        if (seen.insert(modal).second) {
            checked.insert(modal->metaObject()->className());
            ExpectOneLanguage(*modal);
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    closer.start();
    std::vector<QAction*> items;
    for (QAction* action : Frame().MainMenu()->findChildren<QAction*>())
        if (action->menu() == nullptr && !action->isSeparator() &&
            leftOut.count(action->data().toUInt()) == 0)
            items.push_back(action);
    ASSERT_GT(items.size(), 30u);
    for (QAction* action : items) {
        const unsigned command = action->data().toUInt();
        QMetaObject::invokeMethod(action->parent(), "aboutToShow");
        if (!action->isEnabled())
            continue;
        SCOPED_TRACE(command);
        std::set<QWidget*> before;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                before.insert(widget);
        action->trigger();
        QTest::qWait(100);
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && before.count(widget) == 0 && qobject_cast<QMenu*>(widget) == nullptr) {
                checked.insert(widget->metaObject()->className());
                ExpectOneLanguage(*widget);
                if (qobject_cast<CDlgSerialCtrl*>(widget) != nullptr)
                    ScreenShot(Tag("coder_window"));
                widget->close();
            }
        ClearMessages();
    }
    closer.stop();
    // The windows of the parameters, the system parameters and the help were among them.
    for (const char* window :
         {"CDlgCutterParameter", "CDlgNewSystemParameter", "CAboutDlg", "CDlgSerialCtrl"})
        EXPECT_EQ(checked.count(window), 1u) << window;
    std::string names;
    for (const QString& name : checked)
        names += name.toStdString() + " ";
    RecordProperty("windows", names);
    std::printf("windows checked: %s\n", names.c_str());
}

// What an item of a menu can visibly change: the texts of the window (status bar, strip, panels,
// title), the job's curves, where they lie and which are selected, the view's mode and zoom.
struct Visible {
    QStringList texts;
    std::vector<std::array<double, 5>> curves;
    int editMode = 0;
    double scale = 0.0, offsetX = 0.0;
    // The view as drawn: a mark, a point or a path shown.
    QImage view;
    // The windows shown beside the main window.
    std::set<QWidget*> windows;

    bool operator==(const Visible&) const = default;
};

// Every enabled item of the view's right-click menus, on a selected curve and on the empty table,
// gives an answer the operator sees: a window, a message, a text of the window, a change of the
// job, of the selection, of the view's mode or of its zoom. Each item starts from the same job.
TEST_P(MenuAnswersInTheWindow, EveryEnabledRightClickItemAnswers) {
    InstallProgramWindows();
    Start(GetParam());
    Document().m_bPasswordGiven = true;
    Answer([](const std::string&) { return IDCANCEL; });
    // Windows and message boxes count as answers; a modal window is closed as it comes up.
    int windows = 0;
    QTimer closer;
    closer.setInterval(30);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++windows;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    closer.start();
    auto look = [&] {
        Visible visible;
        for (QLabel* label : Frame().findChildren<QLabel*>())
            if (label->isVisible())
                visible.texts << label->text();
        visible.texts << Frame().windowTitle();
        for (int pane = 0; pane < 4; ++pane)
            visible.texts << Pane(pane);
        for (INT_PTR i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
            CCompoundCurve* curve = Document().m_arrCurves[i];
            curve->GetBoundingRect(true);
            visible.curves.push_back(
                std::array<double, 5>{curve->m_dMinX, curve->m_dMinY, curve->m_dMaxX, curve->m_dMaxY,
                                      static_cast<double>(curve->m_bSelected + 10 * curve->m_nLayer +
                                                          1000 * curve->m_aVertices.GetSize())});
        }
        visible.editMode = g_iEditMode;
        visible.scale = View().m_dScale;
        visible.offsetX = View().m_dOffsetX;
        View().update();
        visible.view = View().grabFramebuffer();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget != &Frame() && qobject_cast<QMenu*>(widget) == nullptr)
                visible.windows.insert(widget);
        return visible;
    };
    auto freshJob = [&](bool selected) {
        g_iEditMode = 0;
        Document().SetModifiedFlag(FALSE);
        Document().OnNewDocument();
        Document().AddRectangleShape(300, 300, 100, 100);
        Document().AddRectangleShape(600, 300, 50, 80);
        Document().OnFitAll();
        if (selected)
            Press(Qt::Key_A, Qt::ControlModifier);
        // A third one not selected, so that a choice that takes more (by name, by colour) shows.
        Document().AddRectangleShape(800, 300, 40, 40);
        Frame().ShowStatusLine(QString());
        QTest::qWait(50);
        ClearMessages();
        windows = 0;
    };
    // Nothing changes by itself: a silent item would show.
    for (const bool selected : {true, false}) {
        freshJob(selected);
        EXPECT_EQ(Document().GetSelectedCurves().size(), selected ? 2u : 0u);
        const Visible still = look();
        QTest::qWait(150);
        EXPECT_TRUE(still == look());
    }
    std::vector<std::string> silent;
    for (const auto& [menu, selected] :
         {std::pair{&View().m_menuPopup, true}, std::pair{&View().m_menuOrigin, false}}) {
        std::vector<QAction*> items;
        for (QAction* action : menu->findChildren<QAction*>())
            if (action->menu() == nullptr && !action->isSeparator() && action->data().isValid())
                items.push_back(action);
        // A walk over no enabled item would pass whatever the items do.
        int walked = 0;
        for (QAction* action : items) {
            freshJob(selected);
            // The empty table's menu as a right press between the rectangles opens it: its
            // items act at that point.
            if (!selected) {
                QTest::mouseClick(&View(), Qt::RightButton, {}, View().rect().center());
                QTest::qWait(20);
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            }
            QMetaObject::invokeMethod(action->parent(), "aboutToShow");
            if (!action->isEnabled())
                continue;
            ++walked;
            const Visible before = look();
            action->trigger();
            QTest::qWait(150);
            (void)QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000);
            const Visible after = look();
            const bool answered = windows > 0 || !Messages().empty() || !(after == before);
            for (QWidget* window : after.windows)
                if (before.windows.count(window) == 0)
                    window->close();
            if (!answered)
                silent.push_back(std::to_string(action->data().toUInt()) + " \"" +
                                 action->text().toStdString() + "\"");
        }
        EXPECT_GT(walked, 0) << (selected ? "the selected curve's menu" : "the empty table's menu");
    }
    closer.stop();
    std::string list;
    for (const std::string& item : silent)
        list += item + "\n";
    EXPECT_TRUE(silent.empty()) << "items that say nothing and change nothing:\n" << list;
}

// The right-click items whose work does not show in the drawing (the clipboard, the origins and
// stations a curve belongs to, a hidden background) say on the status line what they did, or why
// they did nothing, in the language chosen. One job goes through them in turn.
TEST_P(MenuAnswersInTheWindow, TheItemsOfTheOriginsAndStationsSayWhatTheyDid) {
    InstallProgramWindows();
    Start(GetParam());
    Answer([](const std::string&) { return IDCANCEL; });
    Document().m_bPasswordGiven = true;
    Document().AddRectangleShape(300, 300, 100, 100);
    Document().AddRectangleShape(600, 300, 50, 80);
    Document().OnFitAll();
    Press(Qt::Key_A, Qt::ControlModifier);
    Document().AddRectangleShape(800, 300, 40, 40);
    ASSERT_EQ(Document().GetSelectedCurves().size(), 2u);
    auto item = [&](QMenu& menu, unsigned command) -> QAction* {
        for (QAction* action : menu.findChildren<QAction*>())
            if (action->menu() == nullptr && action->data().toUInt() == command)
                return action;
        return nullptr;
    };
    g_pMotionCard->UpdatePositions();
    const double x = g_ptMachinePos.m_dX;
    const double y = g_ptMachinePos.m_dY;
    struct Case {
        const char* shot;
        QMenu* menu;
        unsigned command;
        CString said;
        INT_PTR curves;  // in the job afterwards
    };
    const Case cases[] = {
        {"copy", &View().m_menuPopup, 33158, ruviri::FormatLangText(3000, 2), 3},
        {"check", &View().m_menuPopup, 33186, GetLangText(3002), 3},
        {"origin_1", &View().m_menuPopup, 50000, ruviri::FormatLangText(3003, 2, 1), 3},
        {"copy_to_stations_none", &View().m_menuPopup, 33334, GetLangText(3004), 3},
        {"add_origin", &View().m_menuOrigin, 33178, ruviri::FormatLangText(3007, 2, x, y), 3},
        {"copy_to_stations", &View().m_menuPopup, 33334, ruviri::FormatLangText(3006, 2, 1), 5},
        {"delete_stations", &View().m_menuOrigin, 33333, ruviri::FormatLangText(3010, 1), 5},
        {"clear_back", &View().m_menuOrigin, 33266, GetLangText(3009), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        Frame().ShowStatusLine(QString());
        QAction* action = item(*c.menu, c.command);
        ASSERT_NE(action, nullptr);
        QMetaObject::invokeMethod(action->parent(), "aboutToShow");
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QTest::qWait(50);
        EXPECT_EQ(Pane(1).toStdString(), std::string(c.said.GetString()));
        EXPECT_EQ(Document().m_arrCurves.GetSize(), c.curves);
        ScreenShot(Tag(c.shot));
    }
    // The copies went to the added station and belong to station 1 again once the stations are gone.
    for (INT_PTR i = 0; i < Document().m_arrCurves.GetSize(); ++i)
        EXPECT_EQ(Document().m_arrCurves[i]->m_iOriginNo, 1) << i;
    EXPECT_EQ(g_pMotionCard->m_Para.m_OriginCoords.GetSize(), 0);
}

// The Files tab's right-click menu, on a file and on its group: each enabled item answers (the file
// opens or comes into the job, the delete takes it off the tree and the folder); on a group the
// items that need a file are greyed.
TEST_P(MenuAnswersInTheWindow, EveryItemOfTheFilesMenuAnswers) {
    const fs::path folder = ruviri::test::ProgramFolder() / "Machined Files";
    const fs::path kDrawing = RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf";
    fs::create_directories(folder);
    Start(GetParam());
    Answer([](const std::string&) { return IDCANCEL; });
    CDlgLeftInfoPannel* pane = Frame().LeftInfoPanel();
    pane->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kFileTreeTab);
    CDlgLeft2* files = pane->FileTreePanel();
    std::vector<std::string> silent;
    ASSERT_FALSE(files->ContextMenu()->actions().isEmpty());
    for (const bool onFile : {true, false}) {
        // Every item acts on a drawing file, none on a group.
        std::vector<std::string> enabledWrongly;
        for (QAction* action : files->ContextMenu()->actions()) {
            Document().SetModifiedFlag(FALSE);
            Document().OnNewDocument();
            fs::copy_file(kDrawing, folder / "other.dxf", fs::copy_options::overwrite_existing);
            files->RefreshTree();
            CTreeCtrlEx* tree = files->Tree();
            QTreeWidgetItem* item = FileItem(*tree, "other.dxf");
            ASSERT_NE(item, nullptr);
            if (!onFile)
                item = item->parent();
            tree->SelectItem(item);
            // The menu as a right click on the item opens it: what cannot act is greyed.
            emit tree->rClick(tree->viewport()->mapToGlobal(tree->visualItemRect(item).center()));
            (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000);
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 1000);
            if (action->isEnabled() != onFile)
                enabledWrongly.push_back(action->text().toStdString());
            if (!action->isEnabled())
                continue;
            ClearMessages();
            const INT_PTR curves = Document().m_arrCurves.GetSize();
            const QString title = Frame().windowTitle();
            action->trigger();
            (void)QTest::qWaitFor([&] { return Document().m_arrCurves.GetSize() != curves; }, 3000);
            // A delete takes the file off the tree and the folder.
            const bool answered = !Messages().empty() || Document().m_arrCurves.GetSize() != curves ||
                                  Frame().windowTitle() != title || !fs::exists(folder / "other.dxf");
            if (!fs::exists(folder / "other.dxf")) {
                EXPECT_EQ(FileItem(*tree, "other.dxf"), nullptr) << "gone from the folder, still on the tree";
            }
            if (!answered)
                silent.push_back(std::string(onFile ? "file: " : "group: ") + action->text().toStdString());
        }
        std::string wrongly;
        for (const std::string& item : enabledWrongly)
            wrongly += item + "\n";
        EXPECT_TRUE(enabledWrongly.empty())
            << (onFile ? "greyed on a file:\n" : "enabled on a group:\n") << wrongly;
    }
    std::string list;
    for (const std::string& item : silent)
        list += item + "\n";
    EXPECT_TRUE(silent.empty()) << "items that say nothing and change nothing:\n" << list;
}

// The nested results panel's right-click menu on a listed result: Open brings it in as the job,
// Copy to says how many results went to the chosen folder, Delete takes the row and the file.
TEST_P(MenuAnswersInTheWindow, EveryItemOfTheNestedResultsMenuAnswers) {
    const fs::path kDrawing = RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf";
    Start(GetParam());
    Answer([](const std::string&) { return IDCANCEL; });
    CDlgLeftInfoPannel* pane = Frame().LeftInfoPanel();
    pane->TabBar()->setCurrentIndex(CDlgLeftInfoPannel::kNestedResultsTab);
    DlgLeft5* results = pane->NestedResultsPanel();
    const fs::path folder = results->ResultsFolder();
    const fs::path copies = ruviri::test::ProgramFolder() / "copies";
    // Only this test's result in the folder (an earlier window's test may have left some).
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directories(copies);
    const FolderChooser previous = SetFolderChooser(
        [&](QWidget*, const QString&, const QString&) { return QString::fromStdString(copies.string()); });
    std::vector<std::string> silent;
    ASSERT_FALSE(results->ContextMenu()->actions().isEmpty());
    for (QAction* action : results->ContextMenu()->actions()) {
        Document().SetModifiedFlag(FALSE);
        Document().OnNewDocument();
        fs::remove(copies / "sheet-1-2.dxf");
        fs::copy_file(kDrawing, folder / "sheet-1-2.dxf", fs::copy_options::overwrite_existing);
        results->LoadResultList(folder.string());
        // The folder's watcher may list it again meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return results->List()->GetItemCount() == 1; }, 3000))
            << results->List()->GetItemCount();
        results->List()->SetItemState(0, CGridListCtrlEx::LVIS_SELECTED, CGridListCtrlEx::LVIS_SELECTED);
        ClearMessages();
        const INT_PTR curves = Document().m_arrCurves.GetSize();
        action->trigger();
        (void)QTest::qWaitFor([&] { return Document().m_arrCurves.GetSize() != curves; }, 3000);
        const bool answered = !Messages().empty() || Document().m_arrCurves.GetSize() != curves ||
                              !fs::exists(folder / "sheet-1-2.dxf");
        if (!answered)
            silent.push_back(action->text().toStdString());
        if (action->data().toInt() == DlgLeft5::kCommandCopyTo) {
            EXPECT_TRUE(fs::exists(copies / "sheet-1-2.dxf"));
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0],
                      std::string(ruviri::FormatLangText(3058, 1, copies.string()).GetString()));
            ScreenShot(Tag("nested_copy_to"));
        }
    }
    SetFolderChooser(previous);
    std::string list;
    for (const std::string& item : silent)
        list += item + "\n";
    EXPECT_TRUE(silent.empty()) << "items that say nothing and change nothing:\n" << list;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MenuAnswersInTheWindow, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1 ? "English" : "Chinese";
                         });

}  // namespace
