/*
 * Checks a progress dialog on its own and behind the abstract progress sink that lower layers use.
 * Positions set by the caller move a bar and a percentage label; cancel requests are stored until
 * the caller asks for them; the parent window stays disabled between Create and DestroyWindow or
 * destruction. The factory test installs the dialog as the global progress maker and resets it at
 * the end. Child controls are found by object name, so those names must stay as they are.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "base/Progress.h"
#include "controls/ProgressDlg.h"
#include "controls/ProgressDlgSink.h"

namespace {

// The label must exist, as the pointer is used without a check.
QString LabelText(CProgressDlg& dlg) {
    return dlg.findChild<QLabel*>("1004")->text();
}

// A range, a position in it and the label's text. For 10 to 20 at 15 that is 5 of 10, so 50%.
struct PercentCase {
    int lower, upper, pos;
    const char* text;
};

TEST(ProgressDlg, PercentageOfThePosition) {
    const PercentCase cases[] = {
        {0, 100, 0, "0%"},
        {0, 100, 42, "42%"},
        {0, 100, 100, "100%"},
        {0, 50, 25, "50%"},
        {10, 20, 15, "50%"},
        {0, 3, 1, "33%"},
        // Past the end the text stays at 100 instead of wrapping round to 50.
        {0, 50, 75, "100%"},
        {0, 100, 250, "100%"},
        {0, 100, -5, "0%"},
        // Lengths of large files: no overflow in the arithmetic.
        {0, 2000000000, 1000000000, "50%"},
    };
    // SetRange comes before SetPos, and the dialog works here without its window being created.
    for (const PercentCase& c : cases) {
        CProgressDlg dlg;
        dlg.SetRange(c.lower, c.upper);
        dlg.SetPos(c.pos);
        EXPECT_EQ(LabelText(dlg), c.text) << c.lower << ".." << c.upper << " at " << c.pos;
    }
    // Lower and upper bound are equal, so the length to divide by is 0.
    EXPECT_EQ(CProgressDlg::PercentText(5, 10, 10), "0%");  // empty range: no division by zero
}

TEST(ProgressDlg, SetPosMovesTheBarAndReturnsThePreviousPosition) {
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    dlg.SetRange(0, 200000);  // beyond a 16-bit range the bar still follows
    auto* bar = dlg.findChild<QProgressBar*>("1003");
    // Returns the position before the call, which is 0 for a new dialog.
    EXPECT_EQ(dlg.SetPos(100000), 0);
    EXPECT_EQ(bar->value(), 100000);
    EXPECT_EQ(bar->maximum(), 200000);
    EXPECT_EQ(dlg.SetPos(300000), 100000);
    // The bar stops at its maximum, although 300000 was asked for.
    EXPECT_EQ(bar->value(), 200000);
    EXPECT_EQ(LabelText(dlg), "100%");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.windowTitle().isEmpty());
}

TEST(ProgressDlg, StepAndOffset) {
    CProgressDlg dlg;
    dlg.SetRange(0, 100);
    dlg.SetStep(30);
    // Each step returns the position it started from: 0, 30, 60 and then 90.
    EXPECT_EQ(dlg.StepIt(), 0);
    EXPECT_EQ(dlg.StepIt(), 30);
    EXPECT_EQ(dlg.StepIt(), 60);
    EXPECT_EQ(LabelText(dlg), "90%");
    EXPECT_EQ(dlg.StepIt(), 90);  // the bar starts over
    // The step from 90 leads to 120. The bar wraps round by the range's length of 100 to 20, while
    // the label stops at 100%.
    EXPECT_EQ(dlg.findChild<QProgressBar*>("1003")->value(), 20);
    EXPECT_EQ(LabelText(dlg), "100%");
    dlg.SetPos(50);
    EXPECT_EQ(dlg.OffsetPos(-20), 50);
    EXPECT_EQ(LabelText(dlg), "30%");
    // Unlike a step, an offset past the end does not wrap: 30 + 500 leaves the bar at 100.
    EXPECT_EQ(dlg.OffsetPos(500), 30);
    EXPECT_EQ(dlg.findChild<QProgressBar*>("1003")->value(), 100);
}

TEST(ProgressDlg, ParentDisabledWhileUpAndEnabledAfter) {
    QMainWindow main;
    main.show();
    {
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&main));
        EXPECT_FALSE(main.isEnabled());
        // A window's disabled state passes to its children but not to separate windows, so the
        // dialog stays usable under its disabled owner.
        EXPECT_TRUE(dlg.isEnabled());
        EXPECT_TRUE(dlg.DestroyWindow());
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(dlg.isVisible());
        // A second call finds no window to destroy and reports false.
        EXPECT_FALSE(dlg.DestroyWindow());
    }
    {
        // Deleting the object with its window open enables the parent too.
        auto dlg = std::make_unique<CProgressDlg>();
        QWidget child(&main);
        ASSERT_TRUE(dlg->Create(&child));  // the owner is the child's top-level window
        EXPECT_FALSE(main.isEnabled());
        dlg.reset();
        EXPECT_TRUE(main.isEnabled());
    }
    {
        // A parent that was disabled before stays disabled.
        main.setEnabled(false);
        // The dialog has to remember the parent's state at Create. Enabling it regardless at the
        // end would unlock a window that someone else had locked.
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&main));
        dlg.DestroyWindow();
        EXPECT_FALSE(main.isEnabled());
        main.setEnabled(true);
    }
}

TEST(ProgressDlg, OwnerDeletedFirstLeavesTheDialogUsable) {
    auto main = std::make_unique<QMainWindow>();
    main->show();
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(main.get()));
    // Deletes the owner while the dialog is up. The calls after it must neither use the deleted
    // window nor fail.
    main.reset();
    dlg.SetPos(10);
    EXPECT_TRUE(dlg.DestroyWindow());
}

TEST(ProgressDlg, CancelIsReportedOnceAndClosesNothing) {
    QMainWindow main;
    main.show();
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&main));
    // Asking also clears the request, so one press of Escape answers true once and false
    // afterwards.
    EXPECT_FALSE(dlg.CheckCancelButton());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.CheckCancelButton());
    EXPECT_FALSE(dlg.CheckCancelButton());

    // The close box asks the same; Enter does nothing.
    dlg.close();
    // Had Enter closed the dialog, the visibility check would fail. The close and the Enter
    // together leave one request to collect.
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.CheckCancelButton());
    EXPECT_FALSE(dlg.CheckCancelButton());

    // The Cancel button, once its user enables it.
    auto* cancel = dlg.findChild<QPushButton*>("2");
    // The button starts disabled; a click reaches it only after someone enables it.
    EXPECT_FALSE(cancel->isEnabled());
    cancel->setEnabled(true);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(dlg.CheckCancelButton());
    EXPECT_FALSE(dlg.CheckCancelButton());
    // None of the three cancel requests has ended the dialog, so the owner is still locked.
    EXPECT_FALSE(main.isEnabled());
}

TEST(ProgressDlg, AutoProgressRunsOnItsTimer) {
    CProgressDlg dlg;
    dlg.SetRange(0, 1000);
    dlg.StartAutoProgress();
    auto* bar = dlg.findChild<QProgressBar*>("1003");
    // Starting the automatic run replaces the range of 1000 set before with one of 100.
    EXPECT_EQ(bar->maximum(), 100);
    // Waits up to two seconds while running the event loop, which the dialog's timer needs.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() >= 2, 2000);
    dlg.StopAutoProgress();
    const int stopped = bar->value();
    // Keeps the event loop running, so a timer that had not been stopped would move the bar.
    QTest::qWait(250);
    EXPECT_EQ(bar->value(), stopped);
}

// A recording sink of the kind the lower layers' tests use, and the installed dialog.
TEST(ProgressSink, FactoryInstalledByTheWindowLayer) {
    // With no factory set, CreateProgress still returns a sink. Callers need no null check: its
    // position stays 0 and no cancel is reported.
    ruviri::SetProgressFactory(nullptr);
    auto none = ruviri::CreateProgress(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->SetPos(5), 0);
    EXPECT_FALSE(none->CheckCancelButton());

    QMainWindow main;
    main.show();
    InstallProgressDialog();
    {
        auto sink = ruviri::CreateProgress(&main);
        // The cast shows that the factory made the dialog sink, and gives access to the dialog
        // behind the interface.
        auto* dialogSink = dynamic_cast<CProgressDlgSink*>(sink.get());
        ASSERT_NE(dialogSink, nullptr);
        EXPECT_FALSE(main.isEnabled());
        sink->SetWindowText("Loading File data...");
        sink->SetRange(0, 400);
        // 100 of 400 must show as 25% in the dialog's label.
        sink->SetPos(100);
        EXPECT_EQ(dialogSink->Dialog()->windowTitle(), "Loading File data...");
        EXPECT_EQ(dialogSink->Dialog()->findChild<QLabel*>("1004")->text(), "25%");
        QTest::keyClick(dialogSink->Dialog(), Qt::Key_Escape);
        // The request made in the dialog comes back through the sink.
        EXPECT_TRUE(sink->CheckCancelButton());
    }
    // Leaving the block destroyed the sink, which closed its dialog and released the window.
    EXPECT_TRUE(main.isEnabled());
    // The factory is global, so it is removed again before other tests run.
    ruviri::SetProgressFactory(nullptr);
}

}  // namespace

namespace {

// SetPos must not run other events (a view's paint or timer over a half-read document);
// the pumping calls do.
TEST(ProgressDlg, OnlyThePumpingCallsProcessEvents) {
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    int ran = 0;
    QObject context;
    // A queued call waits in the event queue until someone processes events, so ran tells whether
    // the dialog call in between did so.
    QMetaObject::invokeMethod(
        &context, [&ran] { ++ran; }, Qt::QueuedConnection);
    dlg.SetPos(10);
    // Still 0: setting the position left the queued call waiting.
    EXPECT_EQ(ran, 0);
    dlg.OffsetPos(1);
    // OffsetPos delivers that same call. StepIt and CheckCancelButton are each tested with a new
    // one, since a queued call runs once.
    EXPECT_EQ(ran, 1);
    QMetaObject::invokeMethod(
        &context, [&ran] { ++ran; }, Qt::QueuedConnection);
    dlg.StepIt();
    EXPECT_EQ(ran, 2);
    QMetaObject::invokeMethod(
        &context, [&ran] { ++ran; }, Qt::QueuedConnection);
    dlg.CheckCancelButton();
    EXPECT_EQ(ran, 3);
}

}  // namespace
