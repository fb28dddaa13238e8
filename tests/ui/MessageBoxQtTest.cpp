/*
 * Tests message boxes by answering them from a timer: a test arms the polling timer, opens a box,
 * and the timer callback clicks a button from inside the running event loop. The parameterised
 * cases call the Qt function directly, while the routing test calls AfxMessageBox from a second
 * thread as the main thread pumps events. A QApplication must already exist, since the timer and
 * the widget search depend on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/mfc/MessageBox.h"
#include "ui/MessageBoxQt.h"

namespace {

// Presses the given button of the first message box that comes up, and records its text.
void PressWhenShown(QMessageBox::StandardButton button, QString* seenText) {
    auto* timer = new QTimer(qApp);
    // The callback writes through seenText on a later tick, so the string must outlive the
    // polling.
    QObject::connect(timer, &QTimer::timeout, [timer, button, seenText] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            *seenText = box->text();
            if (QAbstractButton* b = box->button(button))
                b->click();
            // Stops the polling after one box; deletion is deferred because this runs inside the
            // timer's own signal.
            timer->deleteLater();
            return;
        }
    });
    timer->start(10);
}

struct ButtonCase {
    // Becomes the test name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    UINT flags;
    QMessageBox::StandardButton press;
    int expected;
};

class QtMessageBoxTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(QtMessageBoxTest, AnswersWithTheButtonPressed) {
    const ButtonCase c = GetParam();
    QString seen;
    // Armed first, because the next call waits for an answer.
    PressWhenShown(c.press, &seen);
    EXPECT_EQ(ruviri::ShowQtMessageBox("Z轴要先回零// Axis Z need to home firstly", c.flags), c.expected);
    EXPECT_EQ(seen, QString::fromUtf8("Z轴要先回零// Axis Z need to home firstly"));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, QtMessageBoxTest,
    ::testing::Values(ButtonCase{"Ok", MB_OK, QMessageBox::Ok, IDOK},
                      ButtonCase{"Yes", MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
                      ButtonCase{"No", MB_YESNO, QMessageBox::No, IDNO},
                      ButtonCase{"Cancel", MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
                      ButtonCase{"OkCancel", MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL},
                      ButtonCase{"Retry", MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST(QtMessageBoxRouting, WorkerThreadBoxIsShownOnTheUserInterfaceThread) {
    ruviri::InstallQtMessageBox();
    QString seen;
    PressWhenShown(QMessageBox::Yes, &seen);
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = AfxMessageBox("from the cutting thread", MB_YESNO);
        done = true;
    });
    // Joining straight away would block this thread, and the timer that presses Yes could not
    // fire. The worker stores answer before done, so the result is ready when the loop ends.
    while (!done)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_EQ(answer.load(), IDYES);
    EXPECT_EQ(seen, "from the cutting thread");
    ruviri::SetMessageBoxUiThreadInvoker({});
    ruviri::SetMessageBoxHandler({});
}

}  // namespace
