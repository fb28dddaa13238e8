#pragma once
// Named extraction parameter sets: under the program folder, "Files/ProcessPara/" holds one
// folder per set with the set's record (name + ".para", the layout of the recognition parameter
// file) and the picture it was made on (name + ".jpg").
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "machine/parameters/PictureRecognitionParameters.h"
#include "platform/mfc/String.h"

// The program folder followed by "/Files/ProcessPara/".
CString GetProcessParaSetFolder();
// The names of the set folders, in listing order.
std::vector<std::string> ListProcessParaSetNames();
// The set's ".para" and ".jpg" files.
CString ProcessParaSetFile(const std::string& name);
CString ProcessParaSetPicture(const std::string& name);
// True when the name can name a set folder: not empty, not "N/A" (a cancelled prompt), no "/",
// "\\" or "..", and not "." itself.
bool IsValidProcessParaSetName(const std::string& name);
// The message for a refused name (empty when the name is valid).
std::string ProcessParaSetNameError(const std::string& name);
// Writes the set: its folder, the picture when it is not empty, the record. False (nothing
// written) for an invalid name or when the folder cannot be made.
bool SaveProcessParaSet(const std::string& name, const cv::Mat& picture, PictureRecognitionParameters& para);
// Loads the set's record over the given one (so a missing file leaves the caller's values); an
// incompletely written or unmarked file gives the threshold 100.
void LoadProcessParaSet(const std::string& name, PictureRecognitionParameters& para);
// Removes the set's folder with all its files; false for an invalid name or when it stays.
bool DeleteProcessParaSet(const std::string& name);
