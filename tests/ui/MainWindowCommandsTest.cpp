// The program's main window and its commands: every item of the main menu and the right-click
// menus and every shortcut hint they show against the handlers that answer them; the keys that
// must not reach the job while a dialog, a menu or a text field has them; and the save question
// of close, new and open with a changed job.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/document/DocDisplayState.h"
#include "app/document/RuviRIDoc.h"
#include "dialogs/DialogProjector.h"
#include "dialogs/WindowOpener.h"
#include "tests/ui/OperatorRoadSupport.h"
#include "ui/DlgBottomCtrlPannel.h"
#include "ui/MessageBoxQt.h"

namespace {

using road_test::MainWindowShellFixture;
namespace fs = std::filesystem;

const std::string kDrawing = RUVIRI_SOURCE_DIR "/tests/platform/nestkernel/data/ezdxf-r2000.dxf";
constexpr int kTextSaveChanges = 3170;

// The menu items whose window is not built yet: they stay greyed until their window and handler
// come, and the README's "Not yet built" names each by its caption.
const std::set<unsigned> kLaterWindows = {
    33194,  // File > Print
    33017,  // Parameter > tool
    33087,  // Parameter > infill
    33114,  // Tool > Import system parameters
    33307,  // Tool > Code teeth
    33186,  // right-click check
};

struct Item {
    QAction* action;
    unsigned command;
    QString caption;
    QString hint;
};

void Collect(QMenu& menu, std::vector<Item>& items) {
    // The items as shown now: the menu brings its states up to date when it opens.
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            Collect(*sub, items);
            continue;
        }
        if (action->isSeparator() || !action->data().isValid())
            continue;
        const QString text = action->text();
        const int tab = text.indexOf('\t');
        items.push_back({action, action->data().toUInt(), tab < 0 ? text : text.left(tab),
                         tab < 0 ? QString() : text.mid(tab + 1).trimmed()});
    }
}

// "shift+S", "Alt +T", "Alt + A", " F1" as Qt reads a key.
QKeySequence KeyOfHint(QString hint) {
    hint.remove(' ');
    hint.replace("shift", "Shift");
    return QKeySequence::fromString(hint, QKeySequence::PortableText);
}

class MainWindowCommands : public MainWindowShellFixture {
protected:
    std::vector<Item> AllItems() {
        std::vector<Item> items;
        Collect(*Frame().MainMenu(), items);
        for (QMenu* menu : {&View().m_menuPopup, &View().m_menuOrigin, &View().m_menu432, &View().m_menu433,
                            &View().m_menu490})
            Collect(*menu, items);
        return items;
    }

    // The commands the key gives: the accelerators' and the keys the application routes to the
    // document. The document only records them here. Nothing when an accelerator's window could not
    // be made the active one (test programs beside this one on the display can keep the focus).
    std::optional<std::vector<unsigned>> CommandsOfKey(const QKeySequence& key,
                                                       std::vector<unsigned>& toDocument, bool expected,
                                                       bool accelerator) {
        QSignalSpy accelerators(&View(), &CRuviRIView::CommandRequested);
        toDocument.clear();
        const QKeyCombination combination = key[0];
        bool wasActive = false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            Press(combination.key(), combination.keyboardModifiers());
            wasActive = wasActive || Frame().isActiveWindow();
            if (QTest::qWaitFor([&] { return !expected || !accelerators.isEmpty() || !toDocument.empty(); },
                                1000))
                break;
        }
        QTest::qWait(50);
        // A menu-bar title key opens its menu: shut it again.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        std::vector<unsigned> commands;
        for (const QList<QVariant>& call : accelerators)
            commands.push_back(call.at(0).toUInt());
        for (unsigned id : toDocument)
            if (std::find(commands.begin(), commands.end(), id) == commands.end())
                commands.push_back(id);
        if (accelerator && !wasActive && commands.empty())
            return std::nullopt;
        return commands;
    }

    // A main-menu item as the operator clicks it (the keys are walked in their own test).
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

    std::string Readme() {
        std::ifstream in(RUVIRI_SOURCE_DIR "/README.md");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// An item is enabled exactly while a handler answers its command; the greyed ones are the items
// whose window comes later, and the README names them.
TEST_F(MainWindowCommands, EveryItemIsAnsweredOrGreyedForAWindowStillToCome) {
    // The seal part windows, as the program's start-up installs them: Print is built.
    ruviri::InstallWindowOpener();
    ruviri::InstallSealPartDialogs();
    ruviri::InstallHeightMapDialog();
    // The rest of the windows the program's start-up hands to the opener (the machine's infill
    // parameters of Ctrl+P among them).
    ruviri::InitApplicationProcess(*qApp);
    // A machine with a lift table: the height map is greyed on type 0 by design, not for a window
    // still to come.
    CNewMotionCard& card = ruviri::InitMachineCard();
    card.m_Para.m_iMachineType = 2;
    card.SaveParameters();
    Start(1);
    const std::vector<Item> items = AllItems();
    ASSERT_GT(items.size(), 80u);
    const std::string readme = Readme();
    std::string notYetBuilt = readme.substr(readme.find("## Not yet built"));
    notYetBuilt = notYetBuilt.substr(0, notYetBuilt.find("\n## ", 1));
    std::replace(notYetBuilt.begin(), notYetBuilt.end(), '\n', ' ');
    std::set<unsigned> greyed;
    for (const Item& item : items) {
        EXPECT_EQ(item.action->isEnabled(), Frame().IsCommandAvailable(item.command))
            << item.command << " " << item.caption.toStdString();
        if (!item.action->isEnabled()) {
            greyed.insert(item.command);
            EXPECT_TRUE(kLaterWindows.count(item.command) != 0)
                << item.command << " \"" << item.caption.toStdString() << "\" is greyed";
            QString caption = item.caption;
            caption.remove('&');
            if (const int bracket = caption.indexOf('('); bracket > 0)
                caption = caption.left(bracket);
            EXPECT_NE(notYetBuilt.find("\"" + caption.toStdString() + "\""), std::string::npos)
                << "the README's \"Not yet built\" names \"" << caption.toStdString() << "\"";
        }
    }
    for (unsigned command : {57600u, 32779u, 33211u, 32992u, 33336u, 57664u, 33207u, 33341u, 33350u, 33039u,
                             33040u, 33172u, 33092u, 33022u, 33027u, 33258u, 33041u, 33043u, 33237u, 33238u,
                             33236u, 33158u, 33299u, 33334u, 33271u, 33272u, 33273u, 33274u, 33332u, 33333u,
                             33219u, 33221u, 33223u, 33194u, 33019u, 32946u, 33080u, 33123u})
        EXPECT_EQ(greyed.count(command), 0u) << command << " is built and must be enabled";
}

// Every shortcut hint of a caption is a key of the same command: it gives the command while the
// item is enabled and nothing while it is greyed (Alt+P then opens the Parameter menu).
TEST_F(MainWindowCommands, EveryShortcutHintIsAWorkingKeyOfItsItem) {
    // F2 to F4 belong to machines with more than one head (types 2 and 4 for F3).
    ruviri::InitMachineCard().m_Para.m_iMachineType = 2;
    Start(1);
    std::vector<unsigned> toDocument;
    Frame().SetDocumentCommandHandler([&](unsigned id) {
        toDocument.push_back(id);
        return true;
    });
    std::map<QKeySequence, unsigned> seen;
    int hints = 0;
    for (const Item& item : AllItems()) {
        if (item.hint.isEmpty())
            continue;
        const QKeySequence key = KeyOfHint(item.hint);
        ASSERT_FALSE(key.isEmpty()) << item.hint.toStdString();
        if (!seen.emplace(key, item.command).second) {
            EXPECT_EQ(seen[key], item.command) << "one key, two commands: " << item.hint.toStdString();
            continue;
        }
        ++hints;
        const bool enabled = Frame().IsCommandAvailable(item.command);
        View().RefreshAcceleratorStates();
        const std::vector<CRuviRIView::AcceleratorKey> registered = View().AcceleratorKeys();
        const auto accelerator =
            std::find_if(registered.begin(), registered.end(),
                         [&](const CRuviRIView::AcceleratorKey& a) { return a.key == key; });
        const bool isAccelerator = accelerator != registered.end();
        if (isAccelerator) {
            EXPECT_EQ(accelerator->command, item.command) << item.hint.toStdString();
            EXPECT_EQ(accelerator->enabled, enabled) << item.hint.toStdString();
        }
        const std::optional<std::vector<unsigned>> commands =
            CommandsOfKey(key, toDocument, enabled, isAccelerator);
        if (commands) {
            EXPECT_EQ(*commands, enabled ? std::vector<unsigned>{item.command} : std::vector<unsigned>{})
                << item.hint.toStdString() << " of " << item.command << " \"" << item.caption.toStdString()
                << "\"";
        }
    }
    EXPECT_GT(hints, 15);
    // The Parameter menu's title key, once the print command that shares it is greyed (its
    // information sheet taken away).
    ruviri::SetInformationSheetWindow({});
    View().RefreshAcceleratorStates();
    if (PressUntil(Qt::Key_P, Qt::AltModifier, [] { return QApplication::activePopupWidget() != nullptr; })) {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->menuAction()->property("caption").toInt(), 3);
        menu->close();
    } else {
        EXPECT_FALSE(Frame().isActiveWindow()) << "Alt+P opened no menu in the active window";
    }
}

// While a modal dialog, a menu or a text field of the main window has the keyboard, the keys that
// edit the job (G groups, H ungroups, Delete, Space, Ctrl+A, Ctrl+Z, F9) do nothing to it.
TEST_F(MainWindowCommands, NoKeyReachesTheJobBehindADialogAMenuOrATextField) {
    CMainFrame& frame = Start(1, {QString::fromStdString(kDrawing)});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return g_bDocOpIdle != 0 && Document().m_arrCurves.GetSize() > 0; }, 15000));
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_F1);
    const int curves = static_cast<int>(Document().m_arrCurves.GetSize());
    const int undo = Document().m_UndoStack.GetUndoCount();
    auto unchanged = [&](const char* where) {
        EXPECT_EQ(static_cast<int>(Document().m_arrCurves.GetSize()), curves) << where;
        EXPECT_EQ(Document().m_UndoStack.GetUndoCount(), undo) << where;
        for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i) {
            EXPECT_NE(Document().m_arrCurves[i]->m_bSelected, 0) << where << " " << i;
            EXPECT_EQ(Document().m_arrCurves[i]->m_nLayer, 0) << where << " " << i;
        }
    };
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_G, Qt::NoModifier},     {Qt::Key_H, Qt::NoModifier},      {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Space, Qt::NoModifier}, {Qt::Key_Z, Qt::ControlModifier}, {Qt::Key_F9, Qt::NoModifier},
        {Qt::Key_A, Qt::ShiftModifier}};
    auto typeInto = [&](QWindow* window, bool functionKeys = true) {
        for (const auto& [key, modifiers] : keys)
            if (functionKeys || key < Qt::Key_F1 || key > Qt::Key_F12)
                QTest::keyClick(window, key, modifiers);
        QTest::qWait(50);
    };

    // A modal dialog of the main window.
    bool typed = false;
    QTimer::singleShot(200, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr) {
            typeInto(modal->windowHandle());
            typed = true;
            modal->close();
        }
    });
    QDialog dialog(&frame);
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.exec();
    EXPECT_TRUE(typed);
    unchanged("modal dialog");

    // An open menu of the menu bar.
    QMenu* file = frame.MainMenu()->actions().at(0)->menu();
    file->popup(frame.mapToGlobal(QPoint(10, 30)));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    typeInto(frame.windowHandle());
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    unchanged("menu");

    // A text field in one of the main window's panes: its keys are its own, the run keys are not.
    auto* text = new QLineEdit(frame.m_wndTopPane->widget());
    frame.m_wndTopPane->widget()->layout()->addWidget(text);
    text->show();
    Activate();
    text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.focusWidget() == text; }, 2000));
    typeInto(frame.windowHandle(), false);
    unchanged("text field");
    EXPECT_FALSE(text->text().isEmpty()) << "the letters went into the field";
    Press(Qt::Key_F9);
    EXPECT_EQ(Document().m_arrCurves[0]->m_nLayer, -1) << "F9 still clears the heads";
    delete text;

    // Delete after a click on a panel's button (no text field or list holds the keys) deletes the
    // selection.
    QAbstractButton* button = nullptr;
    for (QAbstractButton* each : frame.m_wndInfoPane->findChildren<QAbstractButton*>())
        if (each->isVisible() && each->isEnabled() && each->focusPolicy() != Qt::NoFocus) {
            button = each;
            break;
        }
    ASSERT_NE(button, nullptr);
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.focusWidget() == button; }, 2000));
    Press(Qt::Key_Delete);
    EXPECT_LT(
        static_cast<int>(Document().m_arrCurves.GetSize()) -
            [&] {
                int gone = 0;
                for (int i = 0; i < Document().m_arrCurves.GetSize(); ++i)
                    gone += Document().m_arrCurves[i]->m_bUsed != 0 ? 1 : 0;
                return gone;
            }(),
        curves);
}

// What the save question does with a changed job, for each way the job ends or is replaced.
TEST_F(MainWindowCommands, TheSaveQuestionGuardsCloseNewAndOpen) {
    enum class Way { Close, New, Open };
    struct Case {
        const char* name;
        Way way;
        int answer;
        bool saveFails;
        bool goesOn;  // the window closed or the job was replaced
        bool saved;
    };
    const Case cases[] = {
        {"close, Yes", Way::Close, IDYES, false, true, true},
        {"close, No", Way::Close, IDNO, false, true, false},
        {"close, Cancel", Way::Close, IDCANCEL, false, false, false},
        {"close, Yes but the save fails", Way::Close, IDYES, true, false, false},
        {"new, Yes", Way::New, IDYES, false, true, true},
        {"new, No", Way::New, IDNO, false, true, false},
        {"new, Cancel", Way::New, IDCANCEL, false, false, false},
        {"open, No", Way::Open, IDNO, false, true, false},
        {"open, Cancel", Way::Open, IDCANCEL, false, false, false},
        {"open, Yes but the save fails", Way::Open, IDYES, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMainFrame& frame = Start(1, {QString::fromStdString(kDrawing)});
        ASSERT_TRUE(QTest::qWaitFor([&] { return g_bDocOpIdle != 0 && Document().m_arrCurves.GetSize() > 0; },
                                    15000));
        QTest::qWait(100);
        ASSERT_TRUE(Document().IsModified()) << "an opened drawing is not saved as a job yet";
        const int curves = static_cast<int>(Document().m_arrCurves.GetSize());
        const fs::path target = c.saveFails ? ruviri::test::ProgramFolder() / "no-such-folder" / "job.krv"
                                            : ruviri::test::ProgramFolder() / "job.krv";
        fs::remove(target);
        // Open asks for its file first, then the question's Yes for where to save.
        m_chosen = {target.string()};
        if (c.way == Way::Open)
            m_chosen.insert(m_chosen.begin(), kDrawing);
        ClearMessages();
        Answer([&](const std::string& text) {
            return text.rfind(std::string(GetLangText(kTextSaveChanges).GetString()).substr(0, 10), 0) == 0
                       ? c.answer
                       : IDOK;
        });
        bool closed = false;
        switch (c.way) {
            case Way::Close:
                closed = frame.CloseMainWindow();
                break;
            case Way::New:
                TriggerItem(57600);
                break;
            case Way::Open:
                TriggerItem(32779);
                break;
        }
        QTest::qWait(200);
        const std::vector<std::string> said = Messages();
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said[0], Text(kTextSaveChanges).replace("%s", "ezdxf-r2000.dxf").toStdString());
        EXPECT_EQ(fs::exists(target), c.saved);
        switch (c.way) {
            case Way::Close:
                EXPECT_EQ(closed, c.goesOn);
                EXPECT_EQ(frame.isVisible(), !c.goesOn);
                break;
            case Way::New:
                EXPECT_EQ(Document().m_arrCurves.GetSize() == 0, c.goesOn);
                break;
            case Way::Open:
                // The same drawing again: replaced, it is read anew and unchanged in size.
                if (!c.goesOn) {
                    EXPECT_EQ(static_cast<int>(Document().m_arrCurves.GetSize()), curves);
                }
                EXPECT_TRUE(Document().IsModified());
                break;
        }
        if (!c.goesOn) {
            EXPECT_TRUE(Document().IsModified()) << "the job is kept as it was";
        }
        Answer({});
        Document().SetModifiedFlag(FALSE);
        m_shell->Frame().close();
        m_shell->Exit();
        m_shell.reset();
    }
}

// The projector item opens the one projector dialog over the real frame; from then on the bottom
// panel's projection box is there, and ticking it with one display refuses the start and clears
// the box again.
TEST_F(MainWindowCommands, TheProjectorItemOpensTheDialogAndItsProjectionBox) {
    ruviri::InstallWindowOpener();
    ruviri::InstallProjectorDialog();
    SetProjectorScreenProvider([] { return std::vector<ProjectorScreen>{{"only", QRect(0, 0, 800, 600)}}; });
    Start(1);
    ASSERT_NE(Frame().BottomPanel(), nullptr);
    QToolButton* box = Frame().BottomPanel()->Button(1786);
    EXPECT_FALSE(box->isVisibleTo(Frame().BottomPanel()));
    TriggerItem(33264);
    CDialogProjector* dialog = Frame().m_pDlgProjector;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(box->isVisibleTo(Frame().BottomPanel()));
    EXPECT_TRUE(box->isEnabled());
    // A shown box says what it is: a picture and its tooltip.
    EXPECT_FALSE(box->icon().isNull());
    EXPECT_EQ(box->toolTip(), QString::fromUtf8(GetLangText(177).GetString()));
    // Nothing of the strip lies over it, or a mouse click would never reach it.
    EXPECT_EQ(Frame().BottomPanel()->childAt(box->geometry().center()), box);
    EXPECT_TRUE(Frame().IsProjectorLayoutMode() ==
                (dialog->m_ProjectorSetting.m_bInProjectorLayoutMode != 0));
    Shot("projector_menu_item");
    dialog->grab().save(RUVIRI_SCREENSHOT_DIR "/projector_in_the_window.png");
    dialog->hide();
    TriggerItem(33264);
    EXPECT_EQ(Frame().m_pDlgProjector, dialog) << "one dialog, shown again";
    EXPECT_TRUE(dialog->isVisible());
    // The strip's language switch relabels the dialog.
    const QString english = dialog->windowTitle();
    View().OnCommand(33208);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(GetLangText(188).GetString()));
    EXPECT_NE(dialog->windowTitle(), english);
    View().OnCommand(33207);
    EXPECT_EQ(dialog->windowTitle(), english);
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(dialog->m_bProjecting[0]);
    const std::string tooFew = GetLangText(1208).GetString();
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), tooFew), messages.end());
    dialog->hide();
    SetProjectorScreenProvider({});
}

// The projector dialog's two hidden arrangement buttons ask the X server for one picture on every
// display (1489) and for the outside displays only (1490); the virtual display has one output, so
// each says in a message box that there is nothing to switch, and leaves the display as it was.
TEST_F(MainWindowCommands, TheArrangementButtonsRefuseOnADisplayOfOneOutput) {
    ruviri::InstallWindowOpener();
    ruviri::InstallProjectorDialog();
    Start(1);
    TriggerItem(33264);
    CDialogProjector* dialog = Frame().m_pDlgProjector;
    ASSERT_NE(dialog, nullptr);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const std::set<std::string> refusals = {GetLangText(9701).GetString(), GetLangText(9703).GetString()};
    for (int id : {1489, 1490}) {
        SCOPED_TRACE(id);
        auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isVisible()) << "hidden, as the window lays it out";
        ClearMessages();
        button->click();
        const std::vector<std::string> said = Messages();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(refusals.count(said.front()), 1u) << said.front();
        EXPECT_EQ(QGuiApplication::primaryScreen()->size(), screen);
    }
    // The refusal as the operator sees it: the program's own message box over the dialog.
    ruviri::SetMessageBoxHandler({});
    ruviri::InstallQtMessageBox();
    QString shown;
    QTimer::singleShot(300, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            ScreenShot("projector_arrangement_refused");
            box->accept();
        }
    });
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1489))->click();
    EXPECT_EQ(refusals.count(shown.toStdString()), 1u) << shown.toStdString();
    dialog->hide();
}

// The calibration cut in the real frame: the cut confirmed, the dialog makes way for the
// calibration prompt over the view; the prompt's "cut finished" brings the dialog back with its
// calibrate buttons enabled and the prompt gone.
TEST_F(MainWindowCommands, TheCalibrationPromptLeadsBackToTheProjectorDialog) {
    ruviri::InstallWindowOpener();
    ruviri::InstallProjectorDialog();
    SetProjectorScreenProvider([] {
        return std::vector<ProjectorScreen>{{"desk", QRect(0, 0, 800, 600)},
                                            {"table", QRect(800, 0, 640, 480)}};
    });
    Start(1);
    TriggerItem(33264);
    CDialogProjector* dialog = Frame().m_pDlgProjector;
    ASSERT_NE(dialog, nullptr);
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(identity, identity + 9, dialog->m_dHomographyData);
    dialog->m_iMonitorInex1 = 1;
    dialog->SetProjection(true, true);
    ASSERT_TRUE(dialog->m_bProjecting[0]);
    for (const auto& [id, value] :
         {std::pair{1806, "600"}, {1807, "400"}, {1808, "0"}, {1809, "0"}, {1389, "200"}})
        qobject_cast<QLineEdit*>(dialog->GetDlgItem(id))->setText(value);
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1810))->click();
    ASSERT_EQ(Document().m_arrCurves.GetSize(), 2 * 4 * 3);
    Answer([](const std::string&) { return IDYES; });
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1811))->click();
    EXPECT_FALSE(dialog->isVisible());
    QObject* prompt = Document().m_pCalibrationPrompt;
    ASSERT_NE(prompt, nullptr);
    auto* window = qobject_cast<QWidget*>(prompt);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(450, 98));
    QPointer<QObject> watch(prompt);
    auto* finished = window->findChild<QAbstractButton*>("1833");
    ASSERT_NE(finished, nullptr);
    finished->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "the prompt is gone";
    EXPECT_EQ(Document().m_pCalibrationPrompt, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->GetDlgItem(1812)->isEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(1817)->isEnabled());
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1817))->click();
    EXPECT_FALSE(dialog->GetDlgItem(1812)->isEnabled());
    dialog->SetProjection(false, true);
    dialog->hide();
    SetProjectorScreenProvider({});
}

}  // namespace
