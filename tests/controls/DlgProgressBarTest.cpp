/*
 * Checks a progress dialog that pulls its percentage from a source function and reports to its
 * owner through tick and cancel functions, and a status overlay that hides when its text is empty.
 * The dialog is driven first by direct Tick calls, then modally, where its own timer ticks and a
 * single shot plays the user.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

#include "base/LangTable.h"
#include "controls/DlgProgressBar.h"
#include "controls/DlgShowStatus.h"

namespace {

TEST(DlgProgressBar, TicksShowTheSourceClampedAndCallTheOwner) {
    CDlgProgressBar dialog;
    int value = 42;
    int ticks = 0;
    dialog.SetProgressSource([&] { return value; });
    dialog.SetTickFunction([&] { ++ticks; });
    dialog.Tick();
    EXPECT_EQ(dialog.Percent(), 42);
    EXPECT_EQ(ticks, 1);
    value = 250;
    dialog.Tick();
    EXPECT_EQ(dialog.Percent(), 100);
    value = -5;
    dialog.Tick();
    EXPECT_EQ(dialog.Percent(), 0);
    auto* bar = dialog.findChild<QProgressBar*>("1581");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 100);
}

TEST(DlgProgressBar, RunsItsTimerWhileUpAndCancelOnlyAsksTheOwner) {
    // The button's caption is the language's Cancel.
    std::vector<CString> texts(230);
    // Text 229 has to be read while the dialog is being built: the table is cleared right after
    // the constructor and the caption must survive that.
    texts[229] = "取消";
    g_LangTable.SetTexts(texts);
    CDlgProgressBar dialog;
    g_LangTable.Clear();
    int ticks = 0;
    int cancels = 0;
    dialog.SetTickFunction([&] { ++ticks; });
    dialog.SetCancelFunction([&] { ++cancels; });
    auto* cancel = dialog.findChild<QPushButton*>("1489");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QString::fromUtf8("取消"));
    // Runs inside exec's event loop. The click and Escape each make one cancel call, and done() is
    // what lets exec return.
    QTimer::singleShot(350, &dialog, [&] {
        cancel->click();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible()) << "the owner closes it at the end of the work";
        dialog.done(QDialog::Accepted);
    });
    dialog.exec();
    EXPECT_GE(ticks, 2);
    EXPECT_EQ(cancels, 2);
    const int after = ticks;
    QTest::qWait(250);
    EXPECT_EQ(ticks, after) << "no ticks while hidden";
}

TEST(DlgShowStatus, EmptyTextHides) {
    CDlgShowStatus overlay;
    overlay.ShowStatusText("Working");
    EXPECT_TRUE(overlay.isVisible());
    overlay.ShowStatusText("");
    EXPECT_FALSE(overlay.isVisible());
}

}  // namespace
