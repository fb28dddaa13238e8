#pragma once
// Housekeeping of the program folder at start-up, once this copy holds the single-instance lock
// (no other copy can be writing then).
#include <string>
#include <vector>

namespace ruviri {

// True for the name of a temporary file that the program's atomic write leaves behind when it is
// killed mid-save: "<name>.tmp-" and six characters of mkstemp's alphabet.
bool IsStaleTemporaryFileName(const std::string& name);

// Removes the stale temporary files in the folder and its sub-folders (links are not followed);
// returns the paths removed, each logged.
std::vector<std::string> RemoveStaleTemporaryFiles(const std::string& folder);

// Empty when a file can be created in the folder; else why not.
std::string FolderWriteProblem(const std::string& folder);

// Removes the stale temporary files of the program folder and says once (a message and, where it
// still can, a log line) when the program folder cannot be written.
void TidyProgramFolder();

}  // namespace ruviri
