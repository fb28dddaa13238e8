// The seal part parameter file: loaded, saved and loaded again. A damaged file may be tidied on its
// first load (line breaks in the name, blanks, text decoding); from then on what is saved must read
// back the same.
#include <cstdlib>

#include "machine/parameters/SealPartParaFile.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(seal_part_para) {
    const CString path = ruviri::fuzz::WriteScratchFile("SealPartPara.ini", data, size).c_str();
    CSealPartPara first;
    LoadSealPartPara(first, path);
    const CString copy = ruviri::fuzz::WriteScratchFile("SealPartParaCopy.ini", nullptr, 0).c_str();
    SaveSealPartPara(first, copy);
    CSealPartPara second;
    if (LoadSealPartPara(second, copy) != SealPartFileState::Loaded)
        std::abort();
    SaveSealPartPara(second, copy);
    CSealPartPara third;
    if (LoadSealPartPara(third, copy) != SealPartFileState::Loaded || third.m_name != second.m_name ||
        third.m_circle_count != second.m_circle_count || third.m_bAddBridge != second.m_bAddBridge) {
        std::abort();
    }
}
