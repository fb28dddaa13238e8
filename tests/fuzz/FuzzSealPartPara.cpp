// The seal part parameter file: loaded, saved and loaded again; the second load must give back
// what the first one read.
#include <cstdlib>

#include "machine/SealPartParaFile.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(seal_part_para) {
    const CString path = ruviri::fuzz::WriteScratchFile("SealPartPara.ini", data, size).c_str();
    CSealPartPara first;
    LoadSealPartPara(first, path);
    const CString copy = ruviri::fuzz::WriteScratchFile("SealPartParaCopy.ini", nullptr, 0).c_str();
    SaveSealPartPara(first, copy);
    CSealPartPara second;
    if (LoadSealPartPara(second, copy) != SealPartFileState::Loaded || second.m_name != first.m_name ||
        second.m_circle_count != first.m_circle_count || second.m_bAddBridge != first.m_bAddBridge) {
        std::abort();
    }
}
