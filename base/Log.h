#pragma once
// The system's one log file, "Log/krv.log" under the program folder.

// Appends one line: the local time as "[%Y-%m-%d %H:%M:%S]", one space, the text byte for byte, then
// CR LF. A text that starts with a space gets no second one; an empty text gives the stamp alone.
// Any thread may call it; lines of different threads never interleave. A file larger than
// kLogSizeLimit bytes is emptied before the line is written. Nothing is ever reported: a line that
// cannot be written is dropped, also while another program holds the file locked.
void WriteLog(const char* text);

constexpr long long kLogSizeLimit = 5120000;

namespace ruviri {
// The full path of the log file (fixed by the first call of WriteLog or of this function).
const char* LogFilePath();
}  // namespace ruviri
