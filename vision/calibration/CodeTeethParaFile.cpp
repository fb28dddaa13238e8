// The code-teeth parameter file. The record lives in the geometry layer because every curve
// keeps a copy; its file is read and written here, beside the other parameter files of the
// camera and calibration code.
#include "vision/calibration/CodeTeethParaFile.h"

#include <vector>

#include "base/ProgramFolder.h"
#include "geometry/settings/CodeTeethPara.h"
#include "machine/card/NewMotionCard.h"
#include "machine/parameters/IniFile.h"
#include "machine/parameters/LibraryFileNotes.h"
#include "machine/parameters/ParameterBounds.h"

namespace {

constexpr const char* kSection = "CodeTeethPara";
constexpr const char* kMarkerSection = "KRVCodeTeethPara";

// A tooth's sizes in whole millimetres: a tooth of 0 or of a metre marks nothing readable.
constexpr ruviri::FieldRange kToothSize = ruviri::Count(1, 1000);

struct RangedKey {
    const char* key;
    ruviri::FieldRange range;
};
// The number the window offers is 1 to 50.
constexpr RangedKey kRanges[] = {
    {"codeNum", ruviri::Count(1, 50)}, {"teeth_width", kToothSize},    {"teeth_height", kToothSize},
    {"teeth_gap", kToothSize},         {"teeth_gap_half", kToothSize}, {"rould_r", ruviri::kStepOrOff},
};

// A size read from the file, held inside its range; a value outside is listed. An entry the file
// lacks keeps reading as 0.
void ReadSize(CIniFile& ini, const char* key, int& value, std::vector<ruviri::ValueOutOfRange>& outside) {
    const int keynum = ini.FindKey(kSection);
    const int valuenum = ini.FindValue(keynum, key);
    value = ini.GetValueI(kSection, key);
    const ruviri::FieldRange range = CodeTeethRange(key);
    if (valuenum < 0 || range.Contains(value))
        return;
    value = static_cast<int>(range.Clamp(value, range.low));
    outside.push_back(
        {key, ini.keys[keynum].values[valuenum].GetString(), range, static_cast<double>(value)});
}

}  // namespace

ruviri::FieldRange CodeTeethRange(std::string_view key) {
    for (const RangedKey& ranged : kRanges)
        if (key == ranged.key)
            return ranged.range;
    return ruviri::kAnyNumber;
}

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
    std::vector<ruviri::ValueOutOfRange> outside;
    ReadSize(ini, "teeth_width", teeth_width, outside);
    ReadSize(ini, "teeth_height", teeth_height, outside);
    ReadSize(ini, "teeth_gap", teeth_gap, outside);
    ReadSize(ini, "teeth_gap_half", teeth_gap_half, outside);
    round = ini.GetValueI(kSection, "round") != 0;
    rould_r = ini.GetValueF(kSection, "rould_r");
    m_iFileWriteOKVar = ini.GetValueI(kMarkerSection, "m_iFileWriteOKVar");
    ruviri::TellValuesOutOfRange(path, outside);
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
