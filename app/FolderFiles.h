#pragma once
// The emptying of a folder of the program's own files (the nested results): every file goes, in
// the subfolders too, while the folders stay.
#include <string>

// Deletes every file in the folder and in its subfolders (links are removed, never followed); 1.
int DeleteFilesInFolder(const std::string& folder);
