// The extend-length dialog: what it opens with (the last confirmed choice, at first 5 and both
// ends clear), what OK and Cancel hand back through the installed runner, and a length that is
// not a number refused with the number message while the dialog stays open.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "app/operator/ExtendLengthPrompt.h"
#include "dialogs/DlgExtendLength.h"
#include "platform/mfc/MessageBox.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/SettingsTestSupport.h"

namespace {

using settings_test::Click;
using settings_test::Text;

QLineEdit* LengthEdit(QWidget& dialog) {
    return dialog.findChild<QLineEdit*>("1383");
}
QCheckBox* Check(QWidget& dialog, int id) {
    return dialog.findChild<QCheckBox*>(QString::number(id));
}

struct Shown {
    std::string length;
    bool start = false;
    bool end = false;
};

Shown Read(QWidget& dialog) {
    return {LengthEdit(dialog)->text().toStdString(), Check(dialog, 1183)->isChecked(),
            Check(dialog, 1184)->isChecked()};
}

class DlgExtendLengthTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_test::LoadNumberedTexts();
        ruviri::SetMessageBoxHandler([this](const char* text, UINT, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        m_previousRunner = SetExtendLengthRunner(nullptr);
        ruviri::InstallExtendLengthDialog();
        m_saved = {g_bLastExtendStart, g_bLastExtendEnd, g_dLastExtendLength};
    }
    void TearDown() override {
        g_bLastExtendStart = m_saved.extendStart;
        g_bLastExtendEnd = m_saved.extendEnd;
        g_dLastExtendLength = m_saved.length;
        SetExtendLengthRunner(m_previousRunner);
        ruviri::SetMessageBoxHandler(nullptr);
        g_LangTable.Clear();
    }

    // What the extend command does around the dialog: the choice starts from the remembered
    // values and a confirmed one is remembered.
    bool RunAsTheCommand(ExtendLengthChoice& choice) {
        choice = {g_bLastExtendStart, g_bLastExtendEnd, g_dLastExtendLength};
        if (!RunExtendLengthDialog(choice)) {
            return false;
        }
        g_dLastExtendLength = choice.length;
        g_bLastExtendStart = choice.extendStart;
        g_bLastExtendEnd = choice.extendEnd;
        return true;
    }

    std::vector<std::string> boxes;

private:
    ExtendLengthRunner m_previousRunner;
    ExtendLengthChoice m_saved;
};

TEST_F(DlgExtendLengthTest, FirstOpeningShowsFiveWithBothEndsClearAndItsTexts) {
    // The program's start values; every test here puts them back.
    ASSERT_EQ(g_dLastExtendLength, 5.0);
    ASSERT_FALSE(g_bLastExtendStart);
    ASSERT_FALSE(g_bLastExtendEnd);
    Shown shown;
    std::vector<std::string> texts;
    dialog_test::WhenOpen([&](QDialog& open) {
        shown = Read(open);
        texts = {open.windowTitle().toStdString(),
                 open.findChild<QLabel*>("1859")->text().toStdString(),
                 Check(open, 1183)->text().toStdString(),
                 Check(open, 1184)->text().toStdString(),
                 open.findChild<QPushButton*>("1")->text().toStdString(),
                 open.findChild<QPushButton*>("2")->text().toStdString()};
        EXPECT_EQ(open.objectName(), "652");
        Click(open, IDCANCEL);
    });
    ExtendLengthChoice choice;
    EXPECT_FALSE(RunAsTheCommand(choice));
    EXPECT_EQ(shown.length, "5");
    EXPECT_FALSE(shown.start);
    EXPECT_FALSE(shown.end);
    EXPECT_EQ(texts, (std::vector<std::string>{Text(1190), Text(1191), Text(1192), Text(1193), Text(228),
                                               Text(229)}));
}

TEST_F(DlgExtendLengthTest, OkHandsBackTheChoiceAndTheNextOpeningShowsIt) {
    struct Case {
        const char* name;
        const char* typed;
        bool start, end;
        double length;
        const char* shownNext;
    };
    const Case cases[] = {
        {"end by -4", "-4", false, true, -4.0, "-4"},
        {"start by 2", "2", true, false, 2.0, "2"},
        {"both by 0.25", " 0.25 ", true, true, 0.25, "0.25"},
        {"neither", "3", false, false, 3.0, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_test::WhenOpen([&](QDialog& open) {
            LengthEdit(open)->setText(c.typed);
            Check(open, 1183)->setChecked(c.start);
            Check(open, 1184)->setChecked(c.end);
            Click(open, IDOK);
        });
        ExtendLengthChoice choice;
        ASSERT_TRUE(RunAsTheCommand(choice));
        EXPECT_EQ(choice.length, c.length);
        EXPECT_EQ(choice.extendStart, c.start);
        EXPECT_EQ(choice.extendEnd, c.end);

        Shown next;
        dialog_test::WhenOpen([&](QDialog& open) {
            next = Read(open);
            QTest::keyClick(&open, Qt::Key_Escape);
        });
        EXPECT_FALSE(RunAsTheCommand(choice));
        EXPECT_EQ(next.length, c.shownNext);
        EXPECT_EQ(next.start, c.start);
        EXPECT_EQ(next.end, c.end);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DlgExtendLengthTest, CancelKeepsTheRememberedChoice) {
    g_dLastExtendLength = 7.5;
    g_bLastExtendEnd = true;
    dialog_test::WhenOpen([](QDialog& open) {
        LengthEdit(open)->setText("-1");
        Check(open, 1183)->setChecked(true);
        Click(open, IDCANCEL);
    });
    ExtendLengthChoice choice;
    EXPECT_FALSE(RunAsTheCommand(choice));
    EXPECT_EQ(g_dLastExtendLength, 7.5);
    EXPECT_FALSE(g_bLastExtendStart);
    EXPECT_TRUE(g_bLastExtendEnd);
}

TEST_F(DlgExtendLengthTest, ALengthThatIsNotANumberKeepsTheDialogOpen) {
    for (const char* typed : {"", "abc", "5mm", "1,5", "nan", "1e999"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        bool stayedOpen = false;
        bool focused = false;
        dialog_test::WhenOpen([&](QDialog& open) {
            LengthEdit(open)->setText(typed);
            Click(open, IDOK);
            stayedOpen = open.isVisible();
            focused = open.focusWidget() == LengthEdit(open);
            // Mended, the same OK goes through.
            LengthEdit(open)->setText("1.5");
            Click(open, IDOK);
        });
        ExtendLengthChoice choice;
        ASSERT_TRUE(RunAsTheCommand(choice));
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(focused);
        // The number message names the field.
        EXPECT_EQ(boxes, (std::vector<std::string>{Text(1890) + "\n" + Text(1191)}));
        EXPECT_EQ(choice.length, 1.5);
    }
}

}  // namespace
