/*
 * Drives the modal text prompt by queueing keystrokes and clicks ahead of the blocking call, then
 * checks the return code, the result text and what was on screen meanwhile. WhenOpen has to come
 * before the DoModal or PromptForText call it serves, since its steps run inside that call's event
 * loop. What the steps read from the open dialog goes into locals of the test, which are compared
 * once the call has returned. The fixture fills the global language table before each test and
 * clears it afterwards.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/operator/Prompt.h"
#include "base/LangTable.h"
#include "dialogs/FileOptMsgbox.h"
#include "platform/mfc/MessageBox.h"

namespace {

// Runs the steps on the open dialog once the modal loop is running.
void WhenOpen(std::function<void(CFileOptMsgbox&)> steps) {
    // A zero timer fires only once an event loop runs, here the one of the modal call. The steps
    // are captured by copy because this function has returned by then.
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<CFileOptMsgbox*>(QApplication::activeModalWidget());
        // A fatal assertion leaves only the lambda, not the test body, so the steps are skipped
        // when no such dialog is active.
        ASSERT_NE(dialog, nullptr);
        steps(*dialog);
    });
}

QLineEdit* Edit(CFileOptMsgbox& dialog) {
    return dialog.findChild<QLineEdit*>("1132");
}

QLabel* Label(CFileOptMsgbox& dialog) {
    return dialog.findChild<QLabel*>("1133");
}

class FileOptMsgboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Index 420 is the last of 421 entries; the others hold "-", so a text taken from a wrong
        // index shows up in the comparison.
        std::vector<CString> texts(421, "-");
        texts[420] = "Password:";
        g_LangTable.SetTexts(texts);
    }
    void TearDown() override { g_LangTable.Clear(); }
};

}  // namespace

TEST_F(FileOptMsgboxTest, EnterOnAnEmptyLineAcceptsAnEmptyText) {
    CFileOptMsgbox dialog;
    dialog.SetPrompt("Scale:");
    QString shownPrompt;
    WhenOpen([&](CFileOptMsgbox& open) {
        shownPrompt = Label(open)->text();
        QTest::keyClick(Edit(open), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.GetResult().IsEmpty());
    EXPECT_EQ(shownPrompt, "Scale:");
}

TEST_F(FileOptMsgboxTest, TypedTextIsTheResultAndArrowsChangeNothing) {
    CFileOptMsgbox dialog;
    WhenOpen([](CFileOptMsgbox& open) {
        QTest::keyClicks(Edit(open), "2.5");
        QTest::keyClick(Edit(open), Qt::Key_Up);
        QTest::keyClick(Edit(open), Qt::Key_Down);
        // Key_Enter is the keypad key; the other tests confirm with Key_Return.
        QTest::keyClick(Edit(open), Qt::Key_Enter);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.GetResult(), "2.5");
}

TEST_F(FileOptMsgboxTest, EscapeCancelsAndKeepsTheFormerResult) {
    CFileOptMsgbox dialog;
    WhenOpen([](CFileOptMsgbox& open) {
        QTest::keyClicks(Edit(open), "first");
        QTest::keyClick(Edit(open), Qt::Key_Return);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // One dialog object serves several prompts in turn; the edit line starts with the result.
    QString startText;
    WhenOpen([&](CFileOptMsgbox& open) {
        startText = Edit(open)->text();
        QTest::keyClicks(Edit(open), "more");
        QTest::keyClick(Edit(open), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(startText, "first");
    EXPECT_STREQ(dialog.GetResult(), "first");
}

TEST_F(FileOptMsgboxTest, PasswordModeShowsTheLanguagePromptAndStars) {
    CFileOptMsgbox dialog;
    dialog.SetPasswordMode();
    // Set after the password mode on purpose: the label must still show entry 420 of the language
    // table.
    dialog.SetPrompt("ignored");
    QString shownPrompt;
    QString shownText;
    WhenOpen([&](CFileOptMsgbox& open) {
        shownPrompt = Label(open)->text();
        QTest::keyClicks(Edit(open), "abc");
        // displayText gives the masked characters, three stars for "abc", where text would give
        // the typed ones.
        shownText = Edit(open)->displayText();
        QTest::keyClick(Edit(open), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shownPrompt, "Password:");
    EXPECT_EQ(shownText, "***");
    EXPECT_STREQ(dialog.GetResult(), "abc");
}

TEST_F(FileOptMsgboxTest, DocumentPromptsReachTheDialog) {
    ruviri::InstallFileOptPrompt();
    WhenOpen([](CFileOptMsgbox& open) {
        QTest::keyClicks(Edit(open), "12");
        QTest::keyClick(Edit(open), Qt::Key_Return);
    });
    const PromptAnswer accepted = PromptForText("Offset:");
    EXPECT_TRUE(accepted.accepted);
    EXPECT_STREQ(accepted.text, "12");

    WhenOpen([](CFileOptMsgbox& open) {
        QTest::keyClicks(Edit(open), "12");
        QTest::keyClick(Edit(open), Qt::Key_Escape);
    });
    const PromptAnswer cancelled = PromptForText("Offset:");
    EXPECT_FALSE(cancelled.accepted);
    // The "12" typed before Escape must not reach the caller.
    EXPECT_TRUE(cancelled.text.IsEmpty());

    // A prompt with a current value opens with it in the entry; the next prompt opens empty.
    QString shown = "-";
    WhenOpen([&shown](CFileOptMsgbox& open) {
        shown = Edit(open)->text();
        QTest::keyClick(Edit(open), Qt::Key_Return);
    });
    const PromptAnswer kept = PromptForText("Name:", false, "DN50");
    EXPECT_EQ(shown, "DN50");
    EXPECT_STREQ(kept.text, "DN50");
    WhenOpen([&shown](CFileOptMsgbox& open) {
        shown = Edit(open)->text();
        QTest::keyClick(Edit(open), Qt::Key_Escape);
    });
    // Only the opening text matters here. shown still holds "DN50" from the prompt before, so an
    // empty value proves that the steps ran and nothing was carried over.
    PromptForText("Name:");
    EXPECT_EQ(shown, "");
    // The handler outlives the test unless it is taken out again.
    SetPromptHandler(nullptr);
}

// The prompt names itself in its caption and shows OK and Cancel: OK takes the typed text, Cancel
// leaves the result as it was; both stand inside the window, below the edit line.
TEST_F(FileOptMsgboxTest, CaptionAndButtonsInBothLanguages) {
    struct Case {
        const char* name;
        const char* prompt;
        bool password;
        const char* caption;
        const char* button;  // OK or Cancel
        int result;
    };
    // The caption is the prompt without its closing colon, ASCII or full-width: "Name:" gives
    // "Name". In password mode it comes from the language table's "Password:", as the prompt is
    // empty.
    const Case cases[] = {
        {"curve name, OK", "Name:", false, "Name", "1", IDOK},
        {"dash length, Cancel", "Dash length (mm)\xEF\xBC\x9A", false, "Dash length (mm)", "2", IDCANCEL},
        {"system password, OK", "", true, "Password", "1", IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileOptMsgbox dialog;
        if (c.password)
            dialog.SetPasswordMode();
        dialog.SetPrompt(c.prompt);
        QString caption;
        bool inside = false;
        WhenOpen([&](CFileOptMsgbox& open) {
            caption = open.windowTitle();
            QTest::keyClicks(Edit(open), "42");
            auto* ok = open.findChild<QAbstractButton*>("1");
            auto* cancel = open.findChild<QAbstractButton*>("2");
            ASSERT_NE(ok, nullptr);
            ASSERT_NE(cancel, nullptr);
            // Maps a button's corner into the dialog's coordinates, so that its rectangle can be
            // compared with the dialog's own.
            auto place = [&](QWidget* button) {
                return QRect(button->mapTo(&open, QPoint(0, 0)), button->size());
            };
            inside = open.rect().contains(place(ok)) && open.rect().contains(place(cancel)) &&
                     ok->isVisible() && cancel->isVisible() &&
                     place(ok).top() >= Edit(open)->geometry().bottom();
            // Grabbed before the click, which ends the dialog.
            open.grab().save(QString(RUVIRI_SCREENSHOT_DIR "/prompt_") + (c.password ? "password" : "text") +
                             ".png");
            open.findChild<QAbstractButton*>(c.button)->click();
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(inside);
        // "42" is typed in each case; after Cancel the result of the new dialog is still empty.
        EXPECT_STREQ(dialog.GetResult(), c.result == IDOK ? "42" : "");
    }
}
