#pragma once
// The big-camera settings: the outside vision module's executable, the folder it leaves cut files
// in, and the feed, stop-position, suction-delay and port settings, kept in
// "KRVParameters/BigCameraPara.ini" under the program folder (section "BIGCAMERAPARA").
#include "platform/mfc/Mfc.h"

struct BigCameraPara {
    CString m_strExePath;              // full path of the vision module's executable
    CString m_strCutFilePath;          // folder of the cut files
    int m_combo_stop_pos = 0;          // 0 or 1
    int m_deley_fan_capture = 0;       // ms
    int m_combo_feed_Type = 0;         // 0 none, 1 feed length applies, 2 feed compensation applies
    double m_dFeed_len = 0.0;          // mm
    int m_combo_cutter = 0;            // head index, 0 for "#1"
    int m_bFeedMaterial = 0;           // 0 or 1
    double m_dFeedCompensation = 0.0;  // mm
    int m_combo_startIO = 0;           // 0 none, k port k
    int m_combo_stopIO = 0;
    int m_combo_resetIO = 0;
    int m_iFileWriteOKVar = 0;  // equals kFileWriteOkMarker after a load of a file the system wrote

    // Used when the marker does not match: a path from a file the system did not write is not run.
    void ClearExePath() { m_strExePath.Empty(); }
    // Whether the loaded marker is the system's own.
    bool HasWriteMarker() const;
};

// Program folder + "/KRVParameters/BigCameraPara.ini".
CString BigCameraParaPath();
// Reads every key; a file that cannot be read leaves the record unchanged, a missing key reads as
// 0 or an empty text.
void LoadBigCameraPara(BigCameraPara& para, const CString& path);
// Sets the marker and writes exactly the thirteen keys (nothing of the old file is kept), through a
// temporary file and a rename. False, with the old file left whole, when the file could not be
// written as asked.
bool SaveBigCameraPara(BigCameraPara& para, const CString& path);
