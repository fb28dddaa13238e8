#pragma once
// The outside vision module as a process: starting it, finding it by its executable's full path,
// and ending it. A process counts as the vision module only when /proc/<pid>/exe is the configured
// executable and it runs under this user: a program of the same name elsewhere, or another user's,
// is never touched.
#include "platform/mfc/String.h"

// Starts the program (no shell, no arguments); its process id, or 0 when it could not be started.
int RunProgram(const CString& path);
// The first process of this user whose executable is the file at path (links resolved); 0 when none.
int FindProcessOfExecutable(const CString& path);
// Whether the process still runs and is still that executable's.
bool IsProcessOfExecutable(int processId, const CString& path);
// Ends the process (SIGKILL) when it is the executable's and this user's; false otherwise.
bool TerminateProcessOfExecutable(int processId, const CString& path);
// The file name after the last "/" or "\".
CString ExecutableFileName(const CString& path);
