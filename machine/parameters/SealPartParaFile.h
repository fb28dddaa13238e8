#pragma once
// The seal part parameter file "SealPartPara.ini": the record's 51 values in section
// "SealPartPara" and the file-written marker in "KRV_SEALPART". The record lives in geometry/
// (every curve carries a copy); its file needs the INI layer, so the load and save live here.
#include "geometry/records/SealPartPara.h"
#include "platform/mfc/Mfc.h"

enum class SealPartFileState {
    Missing,   // no file: the record is unchanged (first use)
    Loaded,    // read, and the marker is the file-written marker
    Unwritten  // read, but the marker is another value: not a file this program completed
};

// Reads the file into the record (every value but the thickness). A file that cannot be read
// leaves the record unchanged.
SealPartFileState LoadSealPartPara(CSealPartPara& para, const CString& path);
// Sets the record's marker and writes the whole record, replacing the file only once the new one
// is complete.
// False when the file was not written; the failure is logged and shown (machine/parameters/LibraryFileNotes.h).
bool SaveSealPartPara(CSealPartPara& para, const CString& path);
// The dialog's loading: a missing file or one whose marker fails gives the defaults. A file that
// exists but fails the marker test is also shown to the operator in one message naming it,
// logged, and copied beside itself as "<name>.bak", so that the next save does not silently
// replace what it held. Returns the state LoadSealPartPara found.
SealPartFileState LoadSealPartParaOrDefaults(CSealPartPara& para, const CString& path);
