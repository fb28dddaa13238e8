#pragma once
// The motion card object: the one object through which the program drives its
// motion cards. It holds the machine parameter set as its first member and owns
// the parameter file's path and the backup and restore of the parameter folder.
#include "machine/MachineParameters.h"
#include "platform/mfc/Mfc.h"

class CNewMotionCard {
public:
    CNewMotionCard();
    virtual ~CNewMotionCard();

    // The machine parameter set, loaded from and saved to GetParameterFilePath().
    // Readers take its members at the moment of use.
    MachineParameters m_Para;

    // Program folder + "/KRVParameters/VazovEduz.ini".
    CString GetParameterFilePath();
    CString GetParameterFileName();

    // Copies the machine parameter file and the other parameter files of the full
    // backup list from the parameter folder into the backup folder, and back.
    // A file that cannot be copied is left out silently; the others are copied.
    void BackupAllParameters();
    void RestoreAllParameters();
    void BackupMachineParameters();
    void RestoreMachineParameters();
    void BackupProjectorParameters();
    void RestoreProjectorParameters();
};

// The process-wide card object. The main view creates it at start-up and deletes it at the end;
// null before and after. Code that can take a card as an argument takes it that way.
extern CNewMotionCard* g_pMotionCard;

// The backup folder under the program folder, with its separators.
inline constexpr const char* g_strBackupFolder = "/Backup/";
// The parameter folder under the program folder, with its separators.
inline constexpr const char* g_strParameterFolder = "/KRVParameters/";
