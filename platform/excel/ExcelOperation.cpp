/*
 * Opens a workbook with FreeXL and turns its cells into CExcelCellValue objects. OpenXls has to
 * succeed before GetCellValue can return cell contents, and CloseXls has to come before another
 * OpenXls. GetCellValue selects the worksheet in FreeXL and remembers it, so repeated reads from
 * one sheet skip the selection. A read never throws for a bad address or a failed FreeXL call; the
 * type of the value tells the outcome.
 */
#include "platform/excel/ExcelOperation.h"

#include <freexl.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

// A number is never empty, not even 0, and neither is a date.
bool CExcelCellValue::IsEmpty() const {
    return type == Type::Empty || type == Type::Missing || (type == Type::Text && text.empty());
}

std::string CExcelCellValue::ToText() const {
    char buffer[64];
    switch (type) {
        case Type::Integer:
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(number));
            return buffer;
        case Type::Number:
            // A whole number stored as a double still reads as an integer, as a text cell would.
            if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 2147483648.0) {
                std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(number));
            } else {
                // Fractions, large values and non-finite ones come here. "%g" keeps six
                // significant digits: 2.5 gives "2.5", 1234567.5 gives "1.23457e+06".
                std::snprintf(buffer, sizeof buffer, "%g", number);
            }
            return buffer;
        case Type::Text:
        case Type::Date:
            return text;
        case Type::Empty:
        case Type::Missing:
            break;
    }
    return {};
}

CExcelOperation::CExcelOperation() = default;

CExcelOperation::~CExcelOperation() {
    CloseXls();
}

void CExcelOperation::OpenXls(const std::string& fileName) {
    if (m_workbook)
        throw std::runtime_error("Before Calling OpenXls, a call to CloseXls is needed!");
    const void* handle = nullptr;
    const int result = freexl_open(fileName.c_str(), &handle);
    if (result != FREEXL_OK) {
        // A failed open can still leave a handle behind, which must be closed before the throw.
        // m_workbook is set only on success, so IsOpen stays false.
        if (handle)
            freexl_close(handle);
        throw std::runtime_error("Cannot open the workbook " + fileName);
    }
    m_workbook = handle;
    m_activeSheet = -1;
}

void CExcelOperation::CloseXls() {
    if (!m_workbook)
        return;
    freexl_close(m_workbook);
    m_workbook = nullptr;
    // Forgets the selection, so that the next workbook's first read selects its sheet even when
    // the number is the same.
    m_activeSheet = -1;
}

CExcelCellValue CExcelOperation::GetCellValue(int worksheet, int row, int column) {
    CExcelCellValue value;
    // Starts as Missing, so every return up to the sheet selection reports a missing worksheet;
    // later returns report an empty cell.
    value.type = CExcelCellValue::Type::Missing;
    if (!m_workbook || worksheet < 1)
        return value;

    unsigned int sheetCount = 0;
    if (freexl_get_info(m_workbook, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK ||
        static_cast<unsigned int>(worksheet) > sheetCount)
        return value;
    if (m_activeSheet != worksheet - 1) {
        if (freexl_select_active_worksheet(m_workbook, static_cast<unsigned short>(worksheet - 1)) !=
            FREEXL_OK)
            return value;
        // Stored only after FreeXL accepted the selection, so a failed one is tried again on the
        // next read.
        m_activeSheet = worksheet - 1;
    }

    // A cell outside the used area, or an address no sheet can have, was never filled.
    value.type = CExcelCellValue::Type::Empty;
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The column limit guards the cast to unsigned short below: column 65537 would otherwise wrap
    // to index 0 and read the first column.
    if (row < 1 || column < 1 || column > 65535)
        return value;
    if (freexl_worksheet_dimensions(m_workbook, &rows, &columns) != FREEXL_OK)
        return value;
    // The dimensions are counts and the arguments start at 1, so with 10 rows, row 10 is read as
    // index 9 and row 11 is empty.
    if (static_cast<unsigned int>(row) > rows || column > columns)
        return value;

    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_workbook, static_cast<unsigned int>(row - 1),
                              static_cast<unsigned short>(column - 1), &cell) != FREEXL_OK)
        return value;
    switch (cell.type) {
        case FREEXL_CELL_INT:
            value.type = CExcelCellValue::Type::Integer;
            value.number = cell.value.int_value;
            break;
        case FREEXL_CELL_DOUBLE:
            value.type = CExcelCellValue::Type::Number;
            value.number = cell.value.double_value;
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            value.type = CExcelCellValue::Type::Text;
            // A null pointer becomes an empty string, as std::string cannot be built from null.
            // The text is copied, so the value outlives the workbook.
            value.text = cell.value.text_value ? cell.value.text_value : "";
            break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            value.type = CExcelCellValue::Type::Date;
            value.text = cell.value.text_value ? cell.value.text_value : "";
            break;
        // Other cell types, such as FreeXL's null cell, keep the type Empty set above.
        default:
            break;
    }
    return value;
}
