/*
 * Maps a set name to a folder and two files, and saves, loads, lists and deletes sets through
 * those paths. Saving, loading and deleting check the name first, because the path builders paste
 * it in unchecked. Success of saving and deleting is judged by whether the folder exists
 * afterwards.
 */
#include "vision/recognition/ProcessParaSets.h"

#include <opencv2/imgcodecs.hpp>

#include "base/Log.h"
#include "machine/parameters/IniFile.h"
#include "vision/halcon/FolderFiles.h"

CString GetProcessParaSetFolder() {
    return GetProgramFolder() + CString("/Files/ProcessPara/");
}

std::vector<std::string> ListProcessParaSetNames() {
    CStringArray folders;
    CString root = GetProcessParaSetFolder();
    // Drops the trailing slash before the folder is listed.
    root = root.Left(root.GetLength() - 1);
    ListSubfolders(root, folders);
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < folders.GetSize(); ++i) {
        const std::string path = folders[i].GetString();
        // Keeps the part after the last slash; without a slash, npos + 1 wraps to 0 and the whole
        // string is kept.
        names.push_back(path.substr(path.find_last_of('/') + 1));
    }
    return names;
}

bool IsValidProcessParaSetName(const std::string& name) {
    return ProcessParaSetNameError(name).empty();
}

std::string ProcessParaSetNameError(const std::string& name) {
    if (name.empty() || name == "N/A") {
        return "No name was given for the parameter set.";
    }
    // The name becomes part of a path, so a separator or ".." could lead out of the sets' folder.
    // The test is for the substring, so "a..b" is refused too.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos || name == ".") {
        return "The name \"" + name +
               "\" cannot name a parameter set: it may not hold \"/\", \"\\\" or \"..\".";
    }
    return std::string();
}

// The name serves as both folder and file name: "steel" gives "steel/steel.para" below the sets'
// folder.
CString ProcessParaSetFile(const std::string& name) {
    return GetProcessParaSetFolder() + CString((name + "/" + name + ".para").c_str());
}

CString ProcessParaSetPicture(const std::string& name) {
    return GetProcessParaSetFolder() + CString((name + "/" + name + ".jpg").c_str());
}

bool SaveProcessParaSet(const std::string& name, const cv::Mat& picture, PictureRecognitionParameters& para) {
    if (!IsValidProcessParaSetName(name)) {
        WriteLog(ProcessParaSetNameError(name).c_str());
        return false;
    }
    const CString folder = GetProcessParaSetFolder() + CString(name.c_str());
    CreateFoldersForPath(folder + CString("/"));
    CreateFolderIfMissing(folder);
    if (!FileExists(folder.GetString())) {
        WriteLog(
            ("Parameter set: the folder " + std::string(folder.GetString()) + " cannot be made.").c_str());
        return false;
    }
    if (!picture.empty()) {
        // A picture that throws while being written is only logged; the record is still saved and
        // the call returns true.
        try {
            cv::imwrite(ProcessParaSetPicture(name).GetString(), picture);
        } catch (const cv::Exception& error) {
            WriteLog((std::string("Parameter set: the picture cannot be written: ") + error.what()).c_str());
        }
    }
    SavePictureRecognitionPara(para, ProcessParaSetFile(name));
    return true;
}

void LoadProcessParaSet(const std::string& name, PictureRecognitionParameters& para) {
    // Only a file that carries the marker itself counts as completely written.
    para.m_iFileWriteOKVar = 0;
    // An invalid name skips the loading, so the marker stays 0 and the defaults are applied below.
    if (IsValidProcessParaSetName(name)) {
        LoadPictureRecognitionPara(para, ProcessParaSetFile(name));
    }
    if (para.m_iFileWriteOKVar != kFileWriteOkMarker) {
        SetRecognitionDefaults(para);
    }
}

bool DeleteProcessParaSet(const std::string& name) {
    // This must come before the path is built: an empty name would point folder at the root that
    // holds all the sets.
    if (!IsValidProcessParaSetName(name)) {
        return false;
    }
    const CString folder = GetProcessParaSetFolder() + CString(name.c_str());
    DeleteFolderFiles(folder.GetString());
    // A set that did not exist beforehand also counts as deleted.
    return !FileExists(folder.GetString());
}
