#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/excel/ExcelOperation.h"
#include "tests/support/TestSupport.h"

namespace {

using Type = CExcelCellValue::Type;

std::string Fixture(const char* name) {
    return ruviri::test::FixturePath(std::string("platform/excel/data/") + name).string();
}

TEST(ExcelOperation, ReadsCellsByWorksheetRowAndColumnFromOne) {
    CExcelOperation excel;
    excel.OpenXls(Fixture("cells.xls"));
    struct Case {
        int sheet, row, column;
        Type type;
        std::string text;
    };
    const Case cases[] = {
        {1, 1, 1, Type::Text, "Name"},
        {1, 1, 2, Type::Integer, "42"},
        {1, 1, 3, Type::Number, "2.5"},
        {1, 1, 4, Type::Date, "2024-03-05"},
        {1, 2, 1, Type::Text, "\xE4\xB8\xAD\xE6\x96\x87"},
        {1, 2, 2, Type::Empty, ""},   // never filled, inside the used area
        {1, 9, 1, Type::Empty, ""},   // below the used area
        {1, 1, 40, Type::Empty, ""},  // right of the used area
        {2, 1, 1, Type::Text, "second"},
        {3, 1, 1, Type::Missing, ""},  // no such worksheet
        {0, 1, 1, Type::Missing, ""},
    };
    for (const Case& c : cases) {
        const CExcelCellValue value = excel.GetCellValue(c.sheet, c.row, c.column);
        EXPECT_EQ(value.type, c.type) << c.sheet << "/" << c.row << "/" << c.column;
        EXPECT_EQ(value.ToText(), c.text) << c.sheet << "/" << c.row << "/" << c.column;
    }
    // Back to the first sheet after reading the second.
    EXPECT_EQ(excel.GetCellValue(1, 1, 1).ToText(), "Name");
}

TEST(ExcelOperation, OneWorkbookAtATime) {
    CExcelOperation excel;
    EXPECT_EQ(excel.GetCellValue(1, 1, 1).type, Type::Missing);
    excel.OpenXls(Fixture("cells.xls"));
    try {
        excel.OpenXls(Fixture("other.xls"));
        FAIL() << "a second open must be refused";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Before Calling OpenXls, a call to CloseXls is needed!");
    }
    EXPECT_EQ(excel.GetCellValue(1, 1, 1).ToText(), "Name");  // the open one stays open

    excel.CloseXls();
    excel.CloseXls();  // nothing to do the second time
    EXPECT_FALSE(excel.IsOpen());
    EXPECT_EQ(excel.GetCellValue(1, 1, 1).type, Type::Missing);

    excel.OpenXls(Fixture("other.xls"));
    EXPECT_EQ(excel.GetCellValue(1, 1, 1).ToText(), "other");
}

TEST(ExcelOperation, UnreadableFileIsRefused) {
    CExcelOperation excel;
    EXPECT_THROW(excel.OpenXls(Fixture("no-such-workbook.xls")), std::runtime_error);
    EXPECT_THROW(excel.OpenXls(Fixture("cells.fods")), std::runtime_error);
    EXPECT_FALSE(excel.IsOpen());
}

TEST(ExcelCellValue, NumbersBecomeText) {
    const auto number = [](Type type, double value) {
        CExcelCellValue cell;
        cell.type = type;
        cell.number = value;
        return cell.ToText();
    };
    EXPECT_EQ(number(Type::Integer, -7), "-7");
    EXPECT_EQ(number(Type::Number, 0.125), "0.125");
    EXPECT_EQ(number(Type::Number, 3.0), "3");
    EXPECT_EQ(number(Type::Number, 1234567.0), "1234567");
    EXPECT_EQ(number(Type::Number, 1.5e20), "1.5e+20");
}

}  // namespace
