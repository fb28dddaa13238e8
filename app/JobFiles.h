#pragma once
// How the job panels reach the document's files: opening a drawing file by path as the new job and
// importing one into the current job (the readers of the document's file commands, installed by
// them), the flag that tells a drawing import is running, and the emptying of a results folder.
#include <atomic>
#include <functional>
#include <string>

#include "platform/mfc/String.h"

class CRuviRIDoc;

// Set while a drawing import runs (the nesting kernel reading a DXF or DWG drawing); the file
// panels refuse to open another file meanwhile.
extern std::atomic<int> g_bDwgExtracting;

// One reader: (document, full path, file name); true when the file entered the job.
using DrawingFileReader = std::function<bool(CRuviRIDoc& doc, const CString& path, const CString& name)>;
struct DrawingFileReaders {
    DrawingFileReader open;
    DrawingFileReader import;
};
// Installs the readers and returns the previous ones.
DrawingFileReaders SetDrawingFileReaders(DrawingFileReaders readers);

// Opens the file as the new job, or imports it into the current one. Without an installed reader
// the operator is told that the file cannot be opened (naming it) and the job stays as it is;
// false then.
bool OpenDrawingFileByPath(CRuviRIDoc& doc, const CString& path, const CString& name);
bool ImportDrawingFileByPath(CRuviRIDoc& doc, const CString& path, const CString& name);

// Deletes every file in the folder and in its subfolders (the folders stay; links are removed,
// never followed); 1.
int DeleteFilesInFolder(const std::string& folder);
