#pragma once
// Read access to the cells of an ".xls" workbook. There is no spreadsheet program to drive on this
// platform, so the cells are read with FreeXL, which reads the BIFF format but cannot write it: the
// object is read-only and the save of CloseXls does nothing.
#include <string>

// The value of one cell, in place of the automation VARIANT: what the cell holds and its text.
struct CExcelCellValue {
    enum class Type {
        Empty,    // the cell holds nothing (never filled)
        Missing,  // no workbook open, or no such worksheet: the "parameter not found" value
        Text,
        Integer,
        Number,
        Date,  // text holds "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS"
    };
    Type type = Type::Empty;
    std::string text;     // UTF-8 for Text and Date
    double number = 0.0;  // for Integer and Number

    // True for an empty or missing cell and for a text cell holding an empty string.
    bool IsEmpty() const;
    // The cell as text: integers as "%d", other numbers as "%g", dates as their ISO text.
    std::string ToText() const;
};

class CExcelOperation {
public:
    CExcelOperation();
    ~CExcelOperation();
    CExcelOperation(const CExcelOperation&) = delete;
    CExcelOperation& operator=(const CExcelOperation&) = delete;

    // Opens the workbook. Throws std::runtime_error with the message
    // "Before Calling OpenXls, a call to CloseXls is needed!" while one is open, and a message naming
    // the file when it cannot be opened; the object then stays without an open workbook.
    void OpenXls(const std::string& fileName);
    // Closes the open workbook; does nothing when none is open. (The specified save before closing
    // has nothing to do: the workbook is only read.)
    void CloseXls();
    bool IsOpen() const { return m_workbook != nullptr; }

    // The value of a cell; worksheet, row and column all count from 1.
    CExcelCellValue GetCellValue(int worksheet, int row, int column);

private:
    const void* m_workbook = nullptr;
    int m_activeSheet = -1;  // FreeXL's selected worksheet (from 0), -1 before the first read
};
