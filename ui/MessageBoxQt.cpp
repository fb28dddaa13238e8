/*
 * Shows the program's MFC-style message boxes through Qt. The MB_ flags are split by mask into a
 * button set, an icon and a default position, and the pressed button is turned back into an ID
 * result through the same list that built the box. Installing registers two hooks: one shows a
 * box, the other passes a worker's request to the thread of the application object.
 */
#include "ui/MessageBoxQt.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>
#include <vector>

#include "platform/mfc/MessageBox.h"

namespace ruviri {
namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    int result;
};

// The order matters: the default-button bits of the flags pick an entry by its position in this
// list.
std::vector<ButtonChoice> ButtonsFor(UINT flags) {
    using B = QMessageBox;
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{B::Yes, IDYES}, {B::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}};
        case MB_CANCELTRYCONTINUE:
            // Qt has no Try Again or Continue among its standard buttons, so Retry and Ignore
            // stand for them while the results keep the Windows IDs.
            return {{B::Cancel, IDCANCEL}, {B::Retry, IDTRYAGAIN}, {B::Ignore, IDCONTINUE}};
        default:
            return {{B::Ok, IDOK}};
    }
}

QMessageBox::Icon IconFor(UINT flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONHAND:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONASTERISK:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

int ShowQtMessageBox(const char* text, UINT flags, QWidget* parent) {
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(IconFor(flags), QApplication::applicationName(), QString::fromUtf8(text ? text : ""),
                    QMessageBox::NoButton, parent);
    const std::vector<ButtonChoice> choices = ButtonsFor(flags);
    for (const ButtonChoice& choice : choices)
        box.addButton(choice.button);
    // MB_DEFBUTTON2 is 0x100, which shifts down to index 1, the second button. An index past the
    // end of the set leaves the choice to Qt.
    const std::size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    // Closing the box with Escape or the title bar answers Cancel where there is one, as on Windows.
    for (const ButtonChoice& choice : choices)
        if (choice.result == IDCANCEL)
            box.setEscapeButton(choice.button);
    if (choices.size() == 1)
        box.setEscapeButton(choices.front().button);

    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonChoice& choice : choices)
        if (choice.button == clicked)
            return choice.result;
    // Reached when the box ended without a button: a null clicked button maps to NoButton, which
    // no list holds.
    return DefaultMessageBoxAnswer(flags);
}

void InstallQtMessageBox() {
    SetMessageBoxHandler([](const char* text, UINT flags, UINT) { return ShowQtMessageBox(text, flags); });
    // Queued, not blocking: the worker's box waits for its answer itself, and stops waiting when
    // the worker's owner stops it, as a card that closes on this thread does while it joins.
    SetMessageBoxUiThreadInvoker([](const std::function<void()>& task) {
        QMetaObject::invokeMethod(qApp, task, Qt::QueuedConnection);
    });
}

}  // namespace ruviri
