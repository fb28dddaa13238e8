/*
 * Opens the about box through the application command in the test languages and compares its
 * caption, labels, links and button with the language table. The checks are handed to WhenOpen
 * before the command is sent, and they must have run by the time OnCmdMsg returns. The handler
 * that opens the box is shared by the tests, so both set it again at their end.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include "app/RuviRIApp.h"
#include "dialogs/AboutDlg.h"
#include "tests/dialogs/DialogTestSupport.h"

using dialog_test::kLanguages;

namespace {

// Reads the language loaded last, so LoadLanguage has to come first.
QString Text(int number) {
    return QString::fromUtf8(GetLangText(number).GetString());
}

// The visible text of a label that may hold a link.
QString Plain(const QLabel* label) {
    // A link label holds HTML, so its markup is stripped before the comparison with the plain
    // table text.
    return label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                               : label->text();
}

}  // namespace

TEST(AboutDlg, TheAboutCommandOpensItWithItsTextsInBothLanguages) {
    ruviri::InstallAboutBox();
    CRuviRIApp app;
    for (const auto& language : kLanguages) {
        SCOPED_TRACE(language.name);
        dialog_test::LoadLanguage(language);
        bool opened = false;
        dialog_test::WhenOpen([&](QDialog& open) {
            opened = qobject_cast<CAboutDlg*>(&open) != nullptr;
            EXPECT_EQ(open.windowTitle(), Text(CAboutDlg::kCaptionText));
            struct Expected {
                const char* control;
                int text;
            };
            for (const Expected& e :
                 {Expected{"1174", 712}, Expected{"3", 713}, Expected{"4", 714}, Expected{"0", 715}}) {
                auto* label = open.findChild<QLabel*>(e.control);
                ASSERT_NE(label, nullptr) << e.control;
                EXPECT_EQ(Plain(label), Text(e.text)) << e.control;
                // A placeholder would be equal on both sides above and pass unnoticed, so it is
                // ruled out separately.
                EXPECT_NE(Text(e.text), "-") << "text " << e.text << " is a placeholder";
            }
            auto* web = open.findChild<QLabel*>("3");
            auto* mail = open.findChild<QLabel*>("4");
            EXPECT_TRUE(web->text().contains(CAboutDlg::kWebAddress));
            EXPECT_TRUE(web->openExternalLinks());
            EXPECT_TRUE(mail->text().contains(CAboutDlg::kMailAddress));
            EXPECT_TRUE(mail->openExternalLinks());
            auto* ok = open.findChild<QPushButton*>("1");
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), Text(228));
            dialog_test::SaveScreenshot(open, std::string("about_") + language.name);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        EXPECT_TRUE(app.OnCmdMsg(CRuviRIApp::kAboutCommand));
        // Shows that the callback ran at all; otherwise its checks would be skipped silently.
        EXPECT_TRUE(opened);
    }
    SetAboutBoxHandler(nullptr);
    g_LangTable.Clear();
}

// With no handler set there is nothing to open, but the command still counts as handled.
TEST(AboutDlg, WithoutTheWindowLayerTheCommandIsStillTaken) {
    const auto previous = SetAboutBoxHandler(nullptr);
    CRuviRIApp app;
    EXPECT_TRUE(app.OnCmdMsg(CRuviRIApp::kAboutCommand));
    SetAboutBoxHandler(previous);
}
