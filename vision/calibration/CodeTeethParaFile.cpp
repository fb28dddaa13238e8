// The code-teeth parameter file. The record lives in the geometry layer because every curve
// keeps a copy; its file is read and written here, beside the other parameter files of the
// camera and calibration code.
#include "base/ProgramFolder.h"
#include "geometry/settings/CodeTeethPara.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/ParameterBounds.h"

namespace {

constexpr const char* kSection = "CodeTeethPara";
constexpr const char* kMarkerSection = "KRVCodeTeethPara";

}  // namespace

void CodeTeethPara::Load(const char* path) {
    CIniFile ini(path);
    if (!ini.ReadFile()) {
        return;
    }
    // Every key but the radius is read as an integer, "half" too although it is written in the
    // real form: its leading digit is the flag.
    codeNum = ini.GetValueI(kSection, "codeNum");
    // One tooth is added after the other: a damaged number would add them for ever.
    if (!ruviri::CountWithinBound(path, "codeNum", codeNum, ruviri::kMaxCodeTeethNumber))
        codeNum = 0;
    dir = ini.GetValueI(kSection, "dir") != 0;
    half = ini.GetValueI(kSection, "half") != 0;
    teeth_width = ini.GetValueI(kSection, "teeth_width");
    teeth_height = ini.GetValueI(kSection, "teeth_height");
    teeth_gap = ini.GetValueI(kSection, "teeth_gap");
    teeth_gap_half = ini.GetValueI(kSection, "teeth_gap_half");
    round = ini.GetValueI(kSection, "round") != 0;
    rould_r = ini.GetValueF(kSection, "rould_r");
    m_iFileWriteOKVar = ini.GetValueI(kMarkerSection, "m_iFileWriteOKVar");
}

bool CodeTeethPara::Save(const char* path) {
    m_iFileWriteOKVar = kFileWriteOkMarker;
    CIniFile ini(path);
    ini.SetValueI(kSection, "codeNum", codeNum);
    ini.SetValueI(kSection, "dir", dir ? 1 : 0);
    ini.SetValueF(kSection, "half", half ? 1.0 : 0.0);
    ini.SetValueI(kSection, "teeth_width", teeth_width);
    ini.SetValueI(kSection, "teeth_height", teeth_height);
    ini.SetValueI(kSection, "teeth_gap", teeth_gap);
    ini.SetValueI(kSection, "teeth_gap_half", teeth_gap_half);
    ini.SetValueI(kSection, "round", round ? 1 : 0);
    ini.SetValueF(kSection, "rould_r", rould_r);
    ini.SetValueI(kMarkerSection, "m_iFileWriteOKVar", m_iFileWriteOKVar);
    if (ini.WriteFile())
        return true;
    ruviri::NoteLibraryFileSaveFailed(path, ini.error.GetString());
    return false;
}
