/*
 * Checks an edit box that asks for a mill tool on a left double click and writes the answer into
 * itself as type text, underscore and tool name. The picker is a replaceable global function and
 * the type texts come from the global language table, so two scope objects swap both in and put
 * the old ones back. The cases cover a picked tool, an empty or unknown type, a cancelled pick, no
 * picker at all and the wrong mouse button.
 */
#include "controls/EditX.h"

#include <gtest/gtest.h>
#include <QTest>

#include <string>
#include <vector>

#include "base/LangTable.h"

namespace {

// Installs a picker that answers as scripted and counts its calls; restores the previous picker
// and the language table afterwards.
class ScriptedPicker {
public:
    // The installed function captures this, so the object has to stay in place until its
    // destructor takes the function out again. Several of them must be destroyed in reverse order
    // of creation for the first picker to come back.
    explicit ScriptedPicker(MillToolPick answer) {
        m_previous = SetMillToolPicker([this, answer](QWidget*) {
            ++m_calls;
            return answer;
        });
    }
    ~ScriptedPicker() { SetMillToolPicker(m_previous); }
    int m_calls = 0;

private:
    MillToolPicker m_previous;
};

// A language table whose mill tool type texts (1408 to 1411) are the given ones.
class TypeTexts {
public:
    // Copies the whole current table first, because SetTexts replaces every text and not just the
    // four.
    explicit TypeTexts(const std::vector<CString>& typeTexts) {
        for (int i = 0; i < g_LangTable.GetCount(); ++i)
            m_saved.push_back(g_LangTable.GetLangText(i));
        // 1408 fillers take indices 0 to 1407, so the first given text lands at 1408 and the
        // fourth at 1411. Exactly four must be passed for this to match; the last filler then sits
        // at 1412.
        std::vector<CString> texts(1408, CString("-"));
        texts.insert(texts.end(), typeTexts.begin(), typeTexts.end());
        texts.emplace_back("-");
        g_LangTable.SetTexts(std::move(texts));
    }
    ~TypeTexts() { g_LangTable.SetTexts(m_saved); }

private:
    std::vector<CString> m_saved;
};

// An answer with a tool picked. typeIndex counts from 0, so 0 belongs to text 1408 and 3 to text
// 1411.
MillToolPick Tool(int typeIndex, const char* name) {
    MillToolPick pick;
    pick.result = MillToolPick::Result::Picked;
    pick.tool.m_iType = typeIndex;
    pick.tool.m_strName = name;
    return pick;
}

MillToolPick Unpicked(MillToolPick::Result result) {
    MillToolPick pick;
    pick.result = result;
    return pick;
}

TEST(EditX, DoubleClickWritesThePickedTool) {
    // An empty type text is replaced by the type's number counted from 1, so type 0 gives 1#_T1.
    // Type 7 has no text and empties the box, though the tool has a name.
    const struct {
        const char* name;
        std::vector<CString> typeTexts;
        MillToolPick tool;
        const char* expected;
    } cases[] = {
        {"type text", {"Flat", "Ball", "Bull nose", "V-bit"}, Tool(0, "T1"), "Flat_T1"},
        {"empty type text", {"", "Ball", "Bull nose", "V-bit"}, Tool(0, "T1"), "1#_T1"},
        {"last type", {"Flat", "Ball", "Bull nose", "V-bit"}, Tool(3, "V 60°"), "V-bit_V 60°"},
        {"Chinese type text", {"平底刀", "球头刀", "圆鼻刀", "V形刀"}, Tool(1, "R3"), "球头刀_R3"},
        // The station label names only the four tool types.
        {"type outside the table", {"Flat", "Ball", "Bull nose", "V-bit"}, Tool(7, "X"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both are built anew for each case, so one case's texts and answer are gone before the
        // next begins.
        TypeTexts texts(c.typeTexts);
        ScriptedPicker picker(c.tool);
        CEditX edit;
        // A leftover text that must be replaced, even where the expected result is empty.
        edit.setText("old");
        edit.show();
        QTest::mouseDClick(&edit, Qt::LeftButton);
        EXPECT_EQ(picker.m_calls, 1);
        EXPECT_EQ(edit.text().toStdString(), c.expected);
    }
}

TEST(EditX, CancelledPickEmptiesTheBox) {
    TypeTexts texts({"Flat", "Ball", "Bull nose", "V-bit"});
    // Cancel and OK without a tool alike.
    for (const auto result : {MillToolPick::Result::Cancelled, MillToolPick::Result::ConfirmedNone}) {
        ScriptedPicker picker(Unpicked(result));
        CEditX edit;
        edit.setText("Flat_T1");
        edit.show();
        QTest::mouseDClick(&edit, Qt::LeftButton);
        EXPECT_EQ(picker.m_calls, 1);
        EXPECT_TRUE(edit.text().isEmpty());
    }
}

TEST(EditX, WithoutPickerTheTextStays) {
    // Takes the picker out by hand and keeps it, so it can be put back at the end.
    MillToolPicker previous = SetMillToolPicker(nullptr);
    CEditX edit;
    edit.setText("Flat_T1");
    // Calls the handler directly, so the box need not be shown.
    edit.OnLButtonDblClk(0, CPoint(1, 1));
    EXPECT_EQ(edit.text().toStdString(), "Flat_T1");
    SetMillToolPicker(previous);
}

TEST(EditX, OtherButtonsDoNotPick) {
    ScriptedPicker picker(Tool(0, "T1"));
    CEditX edit;
    edit.setText("kept");
    edit.show();
    QTest::mouseDClick(&edit, Qt::RightButton);
    // Counting the calls separates a picker that was not asked from one whose answer was dropped.
    EXPECT_EQ(picker.m_calls, 0);
    EXPECT_EQ(edit.text().toStdString(), "kept");
}

}  // namespace
