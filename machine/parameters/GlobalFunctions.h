#pragma once
// Free functions that many windows and the motion card share: length conversion between
// millimetres and the display unit, the rounding rule for counts, text splitting, tagged values
// of the library text files, process and window lookup, a bisection root finder and the reset of
// the job-wide values when a document is created or opened.
#include <atomic>
#include <functional>

#include "platform/mfc/Mfc.h"

// The length unit of every value that a window shows: 1 inch, anything else millimetres.
extern int g_iDisplayUnit;
// 1 while an array layout of copies is made; the number of copies is in g_nArrayCells.
extern int g_bArrayLayout;
extern int g_nArrayCells;
// 1 while the document's file reader or the image tracer turns a file or an image into curves;
// written through the document's import state (app/document/ImportState.h), and reset with the
// job's values. The import's workers read it while the window's thread may set it.
extern std::atomic<int> g_bImporting;

// Millimetres per inch, as the stored jobs and settings were computed with it.
inline constexpr double kMmPerInch = 25.400000000102;

// A length in the display unit converted to millimetres.
double UnitToMm(double value);
// A length in millimetres converted to the display unit; inches keep four decimals, truncated.
double MmToUnit(double value);

// The value truncated toward zero, stepping one further from zero when the dropped fraction is
// more than 0.99 in size (2.995 gives 3, 2.98 gives 2).
int RoundNearInteger(double value);

// Splits text at every separator into out (emptied first); the piece after the last separator
// is kept even when empty. Returns the number of pieces (at least 1).
int SplitString(const CString& text, char separator, CStringArray& out);

// A line of a library text file such as "m_dMaterialThick: 3.5": with the line trimmed, false and
// out unchanged when the tag is nowhere in it; else every occurrence of the tag is removed, the
// rest is trimmed at the left and stored (converted with atof or atoi, or as it is).
bool GetTaggedDouble(const CString& line, const CString& tag, double& out);
bool GetTaggedInt(const CString& line, const CString& tag, int& out);
bool GetTaggedText(const CString& line, const CString& tag, CString& out);

// The block markers of the library text files ("FILESTART", "TOOLINFOEND", ...): true when the
// line, trimmed and upper-cased, holds the marker anywhere.
bool LineHasMarker(const CString& line, const char* marker);
// The next line of a library text file without its line end, decoded to UTF-8 when an older
// installation wrote it in GBK; false at the end of the file. Lines of any length are read whole.
bool ReadLibraryLine(CStdioFile& file, CString& line);

// The process id of the first running process whose executable file name is exactly exeName
// (case-sensitive); 0 when there is none or the process table cannot be read.
int IsProcessRunning(const CString& exeName);

// The visible top-level window without an owner that belongs to the process, or null. Windows
// belong to the application shell, which installs the lookup; without one the answer is null.
using WindowOfProcessFinder = std::function<HWND(int processId)>;
void SetWindowOfProcessFinder(WindowOfProcessFinder finder);
HWND FindWindowOfProcess(int processId);

// A root of f in [a, b] by bisection: 0.0 when f(a) and f(b) have the same sign (product above
// 1e-20); otherwise starts at the end where f is negative and halves the step toward the other
// end at most 5000 times, stopping when the step or the value is below 1e-20 in size.
double FindRootByBisection(const std::function<double(double)>& f, double a, double b);

// Called when a document is created or opened: the selection is shown, no import and no array
// layout is in progress, and the pick tolerance is back at 6 mm.
void ResetJobGlobals();

// The backup folder under the program folder, with its separators.
inline constexpr const char* g_strBackupFolder = "/Backup/";
// The parameter folder under the program folder, with its separators.
inline constexpr const char* g_strParameterFolder = "/KRVParameters/";
