#pragma once
// Program folder and file helpers of the template folder and the process parameter folders. Paths are
// joined with "/" and have no length limit. None of them reports an error: a folder that cannot be
// created stays missing, a file that cannot be deleted makes its folder's removal fail.
#include "platform/mfc/Array.h"
#include "platform/mfc/String.h"

// The program folder (RUVIRI_HOME, or the executable's folder), without a trailing "/". On this
// platform the program folder takes the place of the module file's folder.
CString GetProgramFolder();
// Creates every missing folder on the path of a file, top level first; the file itself is left alone.
// A path without "/" does nothing.
void CreateFoldersForPath(const CString& path);
// True when the file system gives status information for the path: a file or a folder.
bool FileExists(const char* path);
// Appends folder + "/" + name for every subfolder (names in byte order, "." and ".." excluded); the
// array is not emptied first. Returns the number appended.
int ListSubfolders(const CString& folder, CStringArray& folders);
// The same for every entry that is not a folder.
int ListFiles(const CString& folder, CStringArray& files);
// Deletes the folder's files (through the vision operators' DeleteFile), its subfolders recursively and
// then the folder itself; true when the folder itself was removed. Links are deleted, not followed.
bool DeleteFolderFiles(const char* folder);
// Creates the folder (one level) when it is not a folder yet.
void CreateFolderIfMissing(const CString& folder);
