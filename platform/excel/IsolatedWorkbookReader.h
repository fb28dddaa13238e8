#pragma once
// Reads a workbook in a child process. The workbook library can overflow its own stack, ask for
// gigabytes or loop on a damaged file; the operator picks the file, so the library runs in a child
// (fork): the child opens the workbook, runs the caller's read and writes the texts it gathered to
// a pipe, and the parent waits for it within a time limit. A crash, a hang or a runaway allocation
// of the library then ends only the child and becomes an error for the caller.
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/excel/ExcelOperation.h"

// Lists of texts, as the caller's read gathers them from the cells.
using WorkbookTexts = std::vector<std::vector<std::string>>;

class CWorkbookReadError : public std::runtime_error {
public:
    enum class Reason {
        CannotOpen,  // the library refused the file (or the read threw)
        Crashed,     // the child ended on a signal or with a failure status
        TimedOut,    // the child did not finish within the time limit and was killed
        NoChild,     // no child process or pipe could be made
    };
    CWorkbookReadError(Reason reason, const std::string& message)
        : std::runtime_error(message), m_reason(reason) {}
    Reason GetReason() const { return m_reason; }

private:
    Reason m_reason;
};

inline constexpr std::chrono::milliseconds kWorkbookReadTimeLimit{20000};
// The address space the child may add to the parent's before its allocations fail (builds without
// AddressSanitizer, whose shadow memory makes such a bound meaningless).
inline constexpr unsigned long long kWorkbookReadMemoryLimit = 1ull << 30;

// Opens fileName with CExcelOperation in a child process, runs read on it there and returns what
// read returned. Throws CWorkbookReadError naming the file when the child cannot open the file,
// fails, crashes or runs past the time limit. The child writes nothing but the pipe: its standard
// error goes to /dev/null, so a dying library's report does not reach the operator's terminal.
WorkbookTexts ReadWorkbookIsolated(const std::string& fileName,
                                   const std::function<WorkbookTexts(CExcelOperation& excel)>& read,
                                   std::chrono::milliseconds timeLimit = kWorkbookReadTimeLimit);
