// The numeric edit line: its keystroke filter as a table of typed keys, the empty value, the
// read-back on losing the focus, and the number cells of the grid list that are built on it.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QStyleOptionViewItem>
#include <QTest>

#include "controls/NumEdit.h"
#include "controls/listCtrl/GridListCtrlEx.h"

namespace {

// One call of the filter: the line and caret before the key, the key, the two settings of the
// line, and the expected answer.
struct Keystroke {
    const char* text;  // the line before the key
    int caret;
    char key;  // '\b' backspace, '\x03' the copy shortcut's character
    int decimals;
    bool allowMinus;
    bool accepted;
    const char* why;
};

// The caret matters as much as the key. With two decimals, a 5 typed into 12.34 at caret 1 gives
// 152.34 and is taken, while at caret 3 it would give 12.534 and is refused. Control characters
// other than backspace are held to the same limit of decimals as digits.
constexpr Keystroke kKeystrokes[] = {
    {"", 0, '5', 3, true, true, "a digit into an empty line"},
    {"", 0, 'a', 3, true, false, "a letter never"},
    {"", 0, '+', 3, true, false, "no plus sign"},
    {"12", 2, '.', 0, true, false, "decimals 0 refuse the point"},
    {"", 0, '.', 0, true, false, "decimals 0 refuse the point also into an empty line"},
    {"", 0, '-', 3, false, false, "no minus when it is not allowed"},
    {"12.34", 5, '5', 2, true, false, "a third decimal at the end"},
    {"12.34", 1, '5', 2, true, true, "a digit between 1 and 2"},
    {"12.34", 3, '5', 2, true, false, "a third decimal between the point and the 3"},
    {"12.3", 4, '4', 2, true, true, "the second decimal"},
    {"12.34", 5, '\b', 2, true, true, "backspace always"},
    {"12.34", 5, '\x03', 2, true, false, "another control character beyond the decimals"},
    {"12.3", 2, '\x03', 2, true, true, "another control character within the decimals"},
    {"-5", 1, '-', 3, true, false, "one minus only"},
    {"5", 1, '-', 3, true, false, "the minus only at the front"},
    {"5", 0, '-', 3, true, true, "a minus at the front"},
    {"", 0, '-', 3, true, true, "a minus into an empty line"},
    {"", 0, '.', 3, true, true, "a point into an empty line"},
    {"5", 0, '.', 3, true, false, "no point in front of the number"},
    {"5.1", 3, '.', 3, true, false, "one point only"},
    {"5", 1, '.', 3, true, true, "a point after the number"},
    {"123", 3, '4', 0, false, true, "digits of a whole number"},
};

TEST(NumEdit, TheKeystrokeFilter) {
    for (const Keystroke& k : kKeystrokes) {
        // The filter is static and gets everything it needs as arguments, so no edit line is built
        // for the table.
        EXPECT_EQ(CNumEdit::AcceptsChar(k.text, k.caret, QLatin1Char(k.key), k.decimals, k.allowMinus),
                  k.accepted)
            << k.why << " (text \"" << k.text << "\", caret " << k.caret << ")";
    }
}

TEST(NumEdit, TypedKeysReachTheLineOnlyWhenTheFilterTakesThem) {
    CNumEdit edit;
    edit.SetValue(CNumEdit::kEmpty, 2, false);
    // Traced key by key: 1 is taken, the minus refused, then 2, the point and 3 are taken. The
    // second point is refused and 4 taken; 5 and 6 would be further decimals and x is a letter,
    // which leaves 12.34.
    QTest::keyClicks(&edit, "1-2.3.45x6");
    EXPECT_EQ(edit.text(), "12.34");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "12.3");
    // Arrow keys move the caret: a digit between the 1 and the 2 is taken.
    edit.setCursorPosition(1);
    QTest::keyClick(&edit, '7');
    // The line has room for one more decimal, but the 7 goes into the whole part and would be
    // taken even without it.
    EXPECT_EQ(edit.text(), "172.3");
}

TEST(NumEdit, EmptyValueFormattingAndReadBack) {
    EXPECT_EQ(CNumEdit::Format(CNumEdit::kEmpty, 3), "");
    EXPECT_EQ(CNumEdit::Format(2.5, 4), "2.5000");
    // Parsing reads the number at the front and ignores the rest. With no number there, the result
    // is 0 and not the empty value.
    EXPECT_EQ(CNumEdit::Parse("12abc"), 12.0);
    EXPECT_EQ(CNumEdit::Parse("abc"), 0.0);

    CNumEdit edit;
    // A new line starts with the empty value, three decimals and the minus allowed. The comparison
    // also needs kEmpty to equal itself, which NaN would not.
    EXPECT_EQ(edit.GetValue(), CNumEdit::kEmpty);
    EXPECT_EQ(edit.GetDecimals(), 3);
    EXPECT_TRUE(edit.AllowsMinus());
    edit.SetValue(1.5, 2, true);
    EXPECT_EQ(edit.text(), "1.50");
    EXPECT_EQ(edit.GetText(), "1.50");

    edit.clear();
    // Reads the text into the value and then shows that value again in the line's format.
    edit.ReadText();
    EXPECT_EQ(edit.GetValue(), CNumEdit::kEmpty) << "an empty line is the empty value";
    EXPECT_EQ(edit.text(), "");

    edit.SetValue(CNumEdit::kEmpty, 3, true);
    // setText does not pass through the keystroke filter, so any text can be put in for the
    // read-back.
    edit.setText("-");
    edit.ReadText();
    EXPECT_EQ(edit.GetValue(), 0.0) << "a lone minus is 0";
    EXPECT_EQ(edit.text(), "0.000");

    // SetNumber changes the number but keeps the decimals, three since the last SetValue, hence
    // 7.250.
    edit.SetNumber(7.25);
    EXPECT_EQ(edit.text(), "7.250");
    edit.SetNumber(CNumEdit::kEmpty);
    EXPECT_EQ(edit.text(), "7.250") << "the empty value leaves the shown text";
}

// Moving the focus to another widget has to do what ReadText does, and then send the signal once.
TEST(NumEdit, LosingTheFocusReadsTheTextBackAndTellsTheOwner) {
    QWidget window;
    // Both edits are children of the window, which deletes them.
    auto* edit = new CNumEdit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    int told = 0;
    QObject::connect(edit, &CNumEdit::focusLost, [&] { ++told; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Focus changes reach widgets only in an active window, so without this wait the focus steps
    // below would do nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->SetValue(CNumEdit::kEmpty, 1, true);
    edit->setFocus();
    // Has more decimals than the line's one, so the shown text and the kept value must differ
    // after the read-back.
    edit->setText("3.26");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->GetValue(), 3.26);
    EXPECT_EQ(edit->text(), "3.3") << "shown with one decimal (the value keeps what was typed)";
    EXPECT_EQ(told, 1);
}

// The number cells of the grid list: what typed keys leave in the cell.
struct CellKeys {
    // The trait decides what the editor takes: in the cases below Number keeps digits alone, while
    // Decimal also takes a leading minus and one point.
    CGridListCtrlEx::Trait trait;
    const char* keys;
    const char* cell;
};

constexpr CellKeys kCellKeys[] = {
    {CGridListCtrlEx::Trait::Number, "12", "12"},
    {CGridListCtrlEx::Trait::Number, "-1.5e2", "152"},
    {CGridListCtrlEx::Trait::Number, "x", ""},
    {CGridListCtrlEx::Trait::Decimal, "-1.5", "-1.5"},
    {CGridListCtrlEx::Trait::Decimal, "1-2..5", "12.5"},
    {CGridListCtrlEx::Trait::Decimal, "0.123456", "0.123456"},
    {CGridListCtrlEx::Trait::Decimal, "a3", "3"},
};

TEST(GridListNumberCells, TypedKeysAndTheEndOfEditNotice) {
    for (const CellKeys& c : kCellKeys) {
        CGridListCtrlEx list;
        list.InsertColumnTrait(0, QString(), CGridListCtrlEx::LVCFMT_LEFT, 0);
        list.InsertColumnTrait(1, "Value", CGridListCtrlEx::LVCFMT_LEFT, 100, c.trait);
        list.InsertItem(0, QString());
        // A start value that no case expects. Without it, the case whose cell stays empty would
        // pass even if no notice came.
        QString noticed = "none";
        QObject::connect(&list, &CGridListCtrlEx::endLabelEdit,
                         [&](int, int, const QString& text) { noticed = text; });
        // The cell of the Value column; column 0 has a width of 0 and is hidden.
        const QModelIndex index = list.model()->index(0, 1);
        QAbstractItemDelegate* delegate = list.itemDelegate();
        // Drives the delegate directly: create the editor, load the cell, type, write back.
        QWidget* editor = delegate->createEditor(list.viewport(), QStyleOptionViewItem(), index);
        // Both number traits must give the numeric edit line, so that its keystroke filter applies
        // in the cells too.
        auto* edit = qobject_cast<CNumEdit*>(editor);
        ASSERT_NE(edit, nullptr);
        delegate->setEditorData(editor, index);
        QTest::keyClicks(edit, c.keys);
        // Writes the text to the cell and sends the notice, and both must carry the same text.
        delegate->setModelData(editor, list.model(), index);
        delete editor;
        EXPECT_EQ(list.GetItemText(0, 1), c.cell) << c.keys;
        EXPECT_EQ(noticed, c.cell) << c.keys;
    }
}

}  // namespace
