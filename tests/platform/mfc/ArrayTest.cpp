#include <gtest/gtest.h>

#include "platform/mfc/Array.h"

TEST(CArray, GrowsAndRemoves) {
    CArray<int, int> values;
    EXPECT_TRUE(values.IsEmpty());
    EXPECT_EQ(values.GetUpperBound(), -1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(values.Add(i * 10), i);
    values.SetSize(7);
    EXPECT_EQ(values.GetSize(), 7);
    EXPECT_EQ(values[6], 0);
    values.RemoveAt(1, 2);
    ASSERT_EQ(values.GetSize(), 5);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 30);
    values.InsertAt(1, 5, 2);
    EXPECT_EQ(values[1], 5);
    EXPECT_EQ(values[2], 5);
    EXPECT_EQ(values[3], 30);
    values.SetAtGrow(9, 99);
    EXPECT_EQ(values.GetSize(), 10);
    EXPECT_EQ(values[8], 0);
    EXPECT_EQ(values[9], 99);
    EXPECT_THROW(values.RemoveAt(8, 3), CInvalidArgException);
    EXPECT_THROW(values.GetAt(10), CInvalidArgException);
    values.RemoveAll();
    EXPECT_EQ(values.GetCount(), 0);
}
