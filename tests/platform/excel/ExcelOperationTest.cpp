/*
 * Tests reading of .xls workbooks, first directly and then in a child process. The direct reader
 * holds one open workbook and returns typed cells that can be turned into text. The isolated
 * reader opens the file in a child, runs the caller's function there and brings the resulting
 * lists of strings back. If the child crashes, hangs or runs out of memory, the caller gets an
 * exception with a reason and a message, and the test program goes on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/excel/ExcelOperation.h"
#include "platform/excel/IsolatedWorkbookReader.h"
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
    // Empty and Missing are kept apart: a cell outside the used area of an existing sheet is
    // Empty, while a sheet number of 0 or past the last sheet gives Missing. Both turn into empty
    // text, so the type has to be checked too.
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
        // FAIL leaves the test by returning, so the handler below does not swallow it.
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
    // Six significant digits, the default of printf's %g, would give 1.23457e+06 here.
    EXPECT_EQ(number(Type::Number, 1234567.0), "1234567");
    EXPECT_EQ(number(Type::Number, 1.5e20), "1.5e+20");
}

}  // namespace

namespace {

using Reason = CWorkbookReadError::Reason;

// The reason of the error that the isolated read throws; fails the test when it returns.
Reason FailureOf(const std::string& file, const std::function<WorkbookTexts(CExcelOperation&)>& read,
                 std::chrono::milliseconds limit, std::string* message = nullptr) {
    try {
        ReadWorkbookIsolated(file, read, limit);
    } catch (const CWorkbookReadError& error) {
        if (message)
            *message = error.what();
        return error.GetReason();
    }
    // FAIL cannot be used in a function that returns a value, so the failure is recorded and
    // NoChild is returned, a reason that no test here expects.
    ADD_FAILURE() << "the read of " << file << " did not fail";
    return Reason::NoChild;
}

TEST(IsolatedWorkbookReader, BringsTheChildsTextsBack) {
    const WorkbookTexts texts = ReadWorkbookIsolated(Fixture("cells.xls"), [](CExcelOperation& excel) {
        WorkbookTexts lists(3);
        lists[0] = {excel.GetCellValue(1, 1, 1).ToText(), excel.GetCellValue(1, 2, 1).ToText()};
        // An empty string between two others and the empty third list must keep their places. The
        // long string makes the child block on a full pipe until the parent reads, so a parent
        // that waited for the child's end first would hang.
        lists[1] = {excel.GetCellValue(2, 1, 1).ToText(), "", std::string(100000, 'x')};
        return lists;
    });
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::vector<std::string>{"Name", "\xE4\xB8\xAD\xE6\x96\x87"}));
    ASSERT_EQ(texts[1].size(), 3u);
    EXPECT_EQ(texts[1][0], "second");
    EXPECT_EQ(texts[1][1], "");
    EXPECT_EQ(texts[1][2].size(), 100000u);  // more than a pipe holds at once
    EXPECT_TRUE(texts[2].empty());
}

TEST(IsolatedWorkbookReader, EveryFailureOfTheChildBecomesAnError) {
    const auto nothing = [](CExcelOperation&) { return WorkbookTexts{}; };
    const std::chrono::milliseconds limit{3000};
    std::string message;

    EXPECT_EQ(FailureOf(Fixture("no-such-workbook.xls"), nothing, limit, &message), Reason::CannotOpen);
    EXPECT_NE(message.find("no-such-workbook.xls"), std::string::npos) << message;
    EXPECT_EQ(FailureOf(Fixture("cells.fods"), nothing, limit), Reason::CannotOpen);

    // What the library may do on a damaged file: overflow its stack, abort, loop.
    EXPECT_EQ(FailureOf(
                  Fixture("cells.xls"),
                  [](CExcelOperation&) -> WorkbookTexts {
                      // Raised in the child, so the signal ends that process alone; the return
                      // below it just satisfies the compiler.
                      std::raise(SIGSEGV);
                      return {};
                  },
                  limit, &message),
              Reason::Crashed);
    EXPECT_NE(message.find("cells.xls"), std::string::npos) << message;
    EXPECT_NE(message.find("signal"), std::string::npos) << message;
    EXPECT_EQ(FailureOf(
                  Fixture("cells.xls"), [](CExcelOperation&) -> WorkbookTexts { std::abort(); }, limit),
              Reason::Crashed);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(
                  Fixture("cells.xls"),
                  [](CExcelOperation&) -> WorkbookTexts {
                      // Sleeping keeps the endless loop from using up a processor while the parent
                      // waits for its limit.
                      for (;;)
                          std::this_thread::sleep_for(std::chrono::seconds(1));
                  },
                  std::chrono::milliseconds(300), &message),
              Reason::TimedOut);
    // The measured time includes starting and ending the child, hence the wide margin over the 300
    // ms limit. It still proves that the parent does not wait for the loop.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_NE(message.find("0.3 s"), std::string::npos) << message;

    // A real one: a byte that makes FreeXL 1.0.6 fail with a segmentation fault inside freexl_open.
    EXPECT_EQ(FailureOf(Fixture("damaged-crashes-freexl.xls"), nothing, limit), Reason::Crashed);

#if !defined(__SANITIZE_ADDRESS__)
    // A request for gigabytes fails in the child (its address space is bounded) instead of taking
    // the machine's memory. (Under AddressSanitizer the bound is left out.)
    EXPECT_EQ(FailureOf(
                  Fixture("cells.xls"),
                  [](CExcelOperation&) {
                      // Four gibibytes; the std::size_t keeps the shift from overflowing a 32-bit
                      // int. Filling the vector and returning its last character make the memory
                      // really needed, so the allocation cannot be optimised away.
                      std::vector<char> huge(std::size_t{4} << 30, 'x');
                      return WorkbookTexts{{std::string(1, huge.back())}};
                  },
                  limit, &message),
              Reason::CannotOpen);
    // An exception inside the callback is reported under CannotOpen as well, so the text is what
    // identifies the failed allocation.
    EXPECT_NE(message.find("bad_alloc"), std::string::npos) << message;
#endif

    // The program runs on, and the next workbook reads.
    const WorkbookTexts texts = ReadWorkbookIsolated(Fixture("other.xls"), [](CExcelOperation& excel) {
        return WorkbookTexts{{excel.GetCellValue(1, 1, 1).ToText()}};
    });
    EXPECT_EQ(texts, (WorkbookTexts{{"other"}}));
}

}  // namespace
