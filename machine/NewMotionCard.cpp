/*
 * Copies parameter files between the parameter folder and the backup folder, and defines the
 * global card pointer. The backup and restore methods only choose names and a direction;
 * CopyParameterFile does the work one file at a time and reports nothing to its caller. The full
 * backup walks a fixed list, so a file that is skipped does not stop the next.
 */
#include "machine/NewMotionCard.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "base/ProgramFolder.h"
#include "platform/mfc/AtomicFile.h"

namespace {

constexpr const char* kMachineParameterFile = "VazovEduz.ini";
// Not in kBackupFiles: the full backup and restore leave it alone, and only the projector pair
// copies it.
constexpr const char* kProjectorParameterFile = "ProjectorPara.ini";

// The files of the full backup, the machine parameter file first.
constexpr const char* kBackupFiles[] = {
    kMachineParameterFile,
    "CaliPara.cal",
    "CameraPara.ini",
    "HeightMap.ini",
    "LocalHeightMap.ini",
    "MaterialInfo.lib",
    "PictureRecognitionPara.ini",
    "SealPartPara.ini",
    "SealPartPrintInfo.ini",
    "ToolInfo.lib",
};

enum class Direction { ToBackup, FromBackup };

std::string FolderPath(const char* folder) {
    return ruviri::ProgramFolder() + folder;
}

// Copies one parameter file over its counterpart. The target is replaced through
// a temporary file and a rename, so a failed copy leaves the old target whole.
// The target folder is created when it is missing; a missing source is skipped.
void CopyParameterFile(const char* name, Direction direction) {
    const std::string parameterFolder = FolderPath(g_strParameterFolder);
    const std::string backupFolder = FolderPath(g_strBackupFolder);
    // Both folder constants carry their separators, so the bare file name can be appended: program
    // folder + "/Backup/" + "CaliPara.cal".
    const std::string source = (direction == Direction::ToBackup ? parameterFolder : backupFolder) + name;
    const std::string target = (direction == Direction::ToBackup ? backupFolder : parameterFolder) + name;

    std::ifstream in(source, std::ios::binary);
    if (!in)
        return;
    // Read whole and in binary mode, so the copy keeps the same bytes, line ends included.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return;
    std::error_code ignored;
    // Does nothing when the folder exists. An error here is dropped and the write is tried all the
    // same.
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), ignored);
    ruviri::WriteFileAtomically(target, bytes);
}

}  // namespace

CNewMotionCard* g_pMotionCard = nullptr;

CNewMotionCard::CNewMotionCard() = default;

CNewMotionCard::~CNewMotionCard() = default;

CString CNewMotionCard::GetParameterFilePath() {
    return CString(FolderPath(g_strParameterFolder) + kMachineParameterFile);
}

CString CNewMotionCard::GetParameterFileName() {
    return kMachineParameterFile;
}

void CNewMotionCard::BackupAllParameters() {
    for (const char* name : kBackupFiles)
        CopyParameterFile(name, Direction::ToBackup);
}

void CNewMotionCard::RestoreAllParameters() {
    // Files without a backup copy are skipped, so the parameter folder can hold restored and
    // current files side by side afterwards.
    for (const char* name : kBackupFiles)
        CopyParameterFile(name, Direction::FromBackup);
}

void CNewMotionCard::BackupMachineParameters() {
    CopyParameterFile(kMachineParameterFile, Direction::ToBackup);
}

void CNewMotionCard::RestoreMachineParameters() {
    CopyParameterFile(kMachineParameterFile, Direction::FromBackup);
}

void CNewMotionCard::BackupProjectorParameters() {
    CopyParameterFile(kProjectorParameterFile, Direction::ToBackup);
}

void CNewMotionCard::RestoreProjectorParameters() {
    CopyParameterFile(kProjectorParameterFile, Direction::FromBackup);
}
