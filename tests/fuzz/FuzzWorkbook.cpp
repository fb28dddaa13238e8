// The workbook reader as the language-workbook conversion runs it: in a child process, every cell of
// the first two columns of each worksheet. The library's own crashes, hangs and leaks end in the
// child; what is fuzzed is that the parent always comes back with the texts or an error.
#include "platform/excel/IsolatedWorkbookReader.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(workbook) {
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.xls", data, size);
    try {
        ReadWorkbookIsolated(
            path,
            [](CExcelOperation& excel) {
                WorkbookTexts lists;
                for (int sheet = 1; sheet <= 4; ++sheet) {
                    lists.emplace_back();
                    for (int row = 1; row <= 2000; ++row) {
                        const CExcelCellValue first = excel.GetCellValue(sheet, row, 1);
                        if (first.type == CExcelCellValue::Type::Missing || first.IsEmpty())
                            break;
                        lists.back().push_back(first.ToText());
                        lists.back().push_back(excel.GetCellValue(sheet, row, 2).ToText());
                    }
                }
                return lists;
            },
            std::chrono::milliseconds(2000));
    } catch (const CWorkbookReadError&) {
    }
}
