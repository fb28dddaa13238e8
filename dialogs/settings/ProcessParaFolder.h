#pragma once
// The folder "Files/ProcessPara/" under the program folder, in which the image-processing dialogs
// keep one subfolder of files per named parameter set: its path, and the named subfolders created,
// deleted and listed. A set name comes from the operator and becomes part of a path that is
// deleted recursively, so a name must be one plain folder name: an empty or absolute name, or one
// with a path separator or "..", is refused (0 and a log line) and touches nothing.
#include "platform/mfc/Array.h"
#include "platform/mfc/String.h"

class CProcessParaFolder {
public:
    // The program folder + "/Files/ProcessPara/" (with the trailing separator).
    CString GetProcessParaFolder() const;
    // Creates the set's folder (one level: the process parameter folder must exist); 1 when the
    // folder is there afterwards, else 0 and a log line.
    int CreateProcessParaFolder(const CString& name) const;
    // Deletes the set's folder with everything in it (a link of that name: the link only); 1 when
    // it is gone afterwards (or was never there), else 0 and a log line.
    int DeleteProcessParaFolder(const CString& name) const;
    // Empties the list, then appends the full path of every subfolder; returns the list's size.
    int ListProcessParaFolders(CStringArray& folders) const;

    // True for a name that stays one folder inside the process parameter folder.
    static bool IsPlainFolderName(const CString& name);

    // Kept by callers; the operations do not use them.
    CString m_strText;
    CStringArray m_arrTexts;
};
