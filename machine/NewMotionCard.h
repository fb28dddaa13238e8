#pragma once
// The motion card object: the one object through which the program drives its
// motion cards. It holds the machine parameter set as its first member and owns
// the parameter file's path and the backup and restore of the parameter folder.
#include "machine/CardDocument.h"
#include "machine/MachineParameters.h"
#include "platform/mfc/Mfc.h"

class CNewMotionCard {
public:
    CNewMotionCard();
    virtual ~CNewMotionCard();

    // The machine parameter set, loaded from and saved to GetParameterFilePath().
    // Readers take its members at the moment of use.
    MachineParameters m_Para;

    // The document whose jobs the card's worker routines run; null until the main view's first
    // update, and again when that document goes.
    CCardDocument* m_pDoc = nullptr;

    // Working values that the parameter file does not hold.
    // Per head 1 to 5 (index 0 to 4): the loaded job keeps its own cutting order for that head.
    unsigned char m_bManualOrder[kCutterCount]{};
    // Where the interactive shapes place a new shape, mm.
    double m_dRefPointX = 0.0;
    double m_dRefPointY = 0.0;
    // Per axis (index axis - 1): 1 once the axis has been homed since the last reset.
    int m_bAxisHomed[kAxisCount]{};
    // Set while Shift, respectively Ctrl, is held, as the keyboard router last saw it.
    int m_bShiftDown = 0;
    int m_bCtrlDown = 0;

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
