/*
 * Checks index arithmetic, value semantics and ownership rules of the array templates and the
 * ready-made string and number arrays. Within a test the steps build on each other, so adding or
 * dropping one shifts the sizes and indexes expected further down. The element types are picked to
 * expose particular mistakes: strings for references into moved storage, nested arrays for shallow
 * copies, and a record without initialisers for uncleared memory.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/mfc/Array.h"

// The runtime class information declared here lets IsKindOf recognise an item through a plain
// CObject pointer.
class CArrTestItem : public CObject {
    DECLARE_DYNAMIC(CArrTestItem)
public:
    explicit CArrTestItem(int id = 0) : m_id(id) {}
    int m_id;
};
IMPLEMENT_DYNAMIC(CArrTestItem, CObject)

namespace {

// A record whose default constructor leaves its fields to the container.
struct Pos {
    // Because this is defaulted, Pos() zeroes both fields while a plain local declaration leaves
    // them undefined, so zeros in a container show that it cleared or value-initialised them.
    Pos() = default;
    Pos(int index, int count) : m_index(index), m_count(count) {}
    int m_index;
    int m_count;
};

}  // namespace

TEST(CArray, GrowsAndRemoves) {
    CArray<int, int> values;
    EXPECT_TRUE(values.IsEmpty());
    EXPECT_EQ(values.GetUpperBound(), -1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values.Add(i * 10), i);
    values.SetSize(7);
    EXPECT_EQ(values.GetSize(), 7);
    EXPECT_EQ(values.GetUpperBound(), 6);
    EXPECT_EQ(values[6], 0);
    // Before this call the array is 0, 10, 20, 30, 40, 0, 0; dropping two from index 1 leaves 0,
    // 30, 40, 0, 0.
    values.RemoveAt(1, 2);
    ASSERT_EQ(values.GetSize(), 5);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 30);
    values.InsertAt(1, 5, 2);
    EXPECT_EQ(values[1], 5);
    EXPECT_EQ(values[2], 5);
    EXPECT_EQ(values[3], 30);
    // The size is 7 here, so writing index 9 adds three elements: zeros at 7 and 8, then 99.
    values.SetAtGrow(9, 99);
    EXPECT_EQ(values.GetSize(), 10);
    EXPECT_EQ(values[8], 0);
    EXPECT_EQ(values[9], 99);
    values.InsertAt(12, 7);  // past the end: grows to the index first
    EXPECT_EQ(values.GetSize(), 13);
    EXPECT_EQ(values[11], 0);
    EXPECT_EQ(values[12], 7);
    values.SetSize(3);
    EXPECT_EQ(values.GetSize(), 3);
    values.RemoveAt(2);
    EXPECT_EQ(values.GetSize(), 2);
    values.RemoveAll();
    EXPECT_EQ(values.GetCount(), 0);
}

TEST(CArray, OutOfRangeThrows) {
    CArray<int, int> values;
    values.Add(1);
    // With one element, index 1 equals the size and is already out of range.
    EXPECT_THROW(values.GetAt(1), CInvalidArgException);
    EXPECT_THROW(values[-1], CInvalidArgException);
    EXPECT_THROW(values.SetAt(2, 0), CInvalidArgException);
    EXPECT_THROW(values.RemoveAt(0, 2), CInvalidArgException);
    EXPECT_THROW(values.RemoveAt(-1), CInvalidArgException);
    EXPECT_THROW(values.SetSize(-1), CInvalidArgException);
    // A rejected call must not change the size on its way out.
    EXPECT_EQ(values.GetSize(), 1);
}

TEST(CArray, AddOfOwnElementSurvivesGrowth) {
    CArray<CString, const CString&> texts;
    texts.Add("first");
    // Add receives a reference into the array's own storage; if growth moves that storage, the
    // value has to be secured before the old block is released.
    for (int i = 0; i < 100; ++i)
        texts.Add(texts[0]);
    // 101 texts plus 3 make 104, and the former last one moves from index 100 to 103.
    texts.InsertAt(0, texts[50], 3);
    EXPECT_EQ(texts.GetSize(), 104);
    EXPECT_EQ(texts[103], "first");
    EXPECT_EQ(texts[0], "first");
    texts.SetAtGrow(200, texts[1]);
    EXPECT_EQ(texts[200], "first");
    EXPECT_EQ(texts[150], "");
}

TEST(CArray, ValueSemanticsForRowsOfRows) {
    CArray<CArray<double>, CArray<double>&> matrix;
    matrix.SetSize(2);
    for (int r = 0; r < 2; ++r) {
        matrix[r].SetSize(3);
        for (int c = 0; c < 3; ++c)
            matrix[r][c] = r * 10 + c;
    }
    CArray<CArray<double>, CArray<double>&> copy(matrix);
    copy[1][2] = -1;
    EXPECT_EQ(matrix[1][2], 12);
    EXPECT_EQ(copy[1][2], -1);
    CArray<CArray<double>, CArray<double>&> assigned;
    assigned = matrix;
    // The assigned copy was taken while this cell was 0; rows shared by a shallow copy would show
    // the 5.
    matrix[0][0] = 5;
    EXPECT_EQ(assigned[0][0], 0);
    CArray<CArray<double>, CArray<double>&> moved(std::move(assigned));
    EXPECT_EQ(moved.GetSize(), 2);
    EXPECT_EQ(moved[1][1], 11);
    CArray<double> row;
    row.Add(1);
    row.Append(row);
    EXPECT_EQ(row.GetSize(), 2);
    row.Copy(matrix[1]);
    EXPECT_EQ(row.GetSize(), 3);
    EXPECT_EQ(row.GetData()[2], 12);
    // Here row is 10, 11, 12 and matrix[0] is 5, 1, 2, so the result is 10, 5, 1, 2, 11, 12.
    row.InsertAt(1, &matrix[0]);
    EXPECT_EQ(row.GetSize(), 6);
    EXPECT_EQ(row[1], 5);
}

TEST(CArray, NewElementsAreZeroed) {
    CArray<Pos, Pos&> stack;
    stack.SetSize(4);
    for (INT_PTR i = 0; i < stack.GetSize(); ++i) {
        EXPECT_EQ(stack[i].m_index, 0);
        EXPECT_EQ(stack[i].m_count, 0);
    }
    // A named variable is needed because the Pos& argument type cannot bind to a temporary.
    Pos top(3, 5);
    stack.Add(top);
    EXPECT_EQ(stack[4].m_count, 5);
    CArray<CArrTestItem*, CArrTestItem*> pointers;
    pointers.SetSize(3);
    EXPECT_EQ(pointers[2], nullptr);
}

TEST(CTypedPtrArray, HandsOutTypedPointersAndOwnsNothing) {
    CTypedPtrArray<CObArray, CArrTestItem*> items;
    std::vector<std::unique_ptr<CArrTestItem>> owner;
    for (int i = 0; i < 4; ++i) {
        owner.push_back(std::make_unique<CArrTestItem>(i));
        items.Add(owner.back().get());
    }
    EXPECT_EQ(items.GetSize(), 4);
    EXPECT_EQ(items[2]->m_id, 2);
    EXPECT_EQ(items.GetAt(3)->m_id, 3);
    items[0] = owner[3].get();
    EXPECT_EQ(items.ElementAt(0)->m_id, 3);
    // The ids go from 3, 1, 2, 3 to 3, 1, 1, 1, 2, 3; the same pointer may be stored more than
    // once.
    items.InsertAt(1, owner[1].get(), 2);
    EXPECT_EQ(items.GetSize(), 6);
    items.RemoveAt(0);
    EXPECT_EQ(items[0]->m_id, 1);
    CTypedPtrArray<CObArray, CArrTestItem*> more;
    more.Add(owner[0].get());
    items.InsertAt(0, &more);
    EXPECT_EQ(items[0]->m_id, 0);
    items.Append(more);
    EXPECT_EQ(items.GetSize(), 7);
    CObArray& base = items;
    EXPECT_TRUE(base[0]->IsKindOf(RUNTIME_CLASS(CArrTestItem)));
    items.RemoveAll();
    EXPECT_EQ(owner[0]->m_id, 0);  // still alive: the array does not delete

    CTypedPtrArray<CPtrArray, int*> raw;
    int value = 4;
    raw.Add(&value);
    EXPECT_EQ(*raw[0], 4);
}

TEST(CStringArray, AddsTextsAndCopies) {
    CStringArray names;
    names.Add("a");
    names.Add(CString("b"));
    CStringArray copy(names);
    copy[0] = "z";
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(copy.GetSize(), 2);
    CUIntArray numbers;
    numbers.Add(3u);
    EXPECT_EQ(numbers[0], 3u);
}
