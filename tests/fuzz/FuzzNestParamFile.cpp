// The nesting parameter file: read, written and read again. The first read takes whatever the
// bytes say; from then on what is written must read back the same.
#include <cmath>
#include <cstdlib>

#include "dialogs/nest/NestParamFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// NaN never equals itself, so with a plain == a value that reads back as NaN both times would
// count as changed. Infinities of the same sign already match through ==, as do 0.0 and -0.0.
bool SameValue(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Doubles must match exactly, with no tolerance. A parameter missing from this chain can change
// between two reads without stopping the run, so a new one needs its own term here.
bool Same(const ZavaDivedevuz::NestParam& a, const ZavaDivedevuz::NestParam& b) {
    return SameValue(a.GetMatLeftMargin(), b.GetMatLeftMargin()) &&
           SameValue(a.GetMatRightMargin(), b.GetMatRightMargin()) &&
           SameValue(a.GetMatTopMargin(), b.GetMatTopMargin()) &&
           SameValue(a.GetMatBottomMargin(), b.GetMatBottomMargin()) &&
           SameValue(a.GetMatMargin(), b.GetMatMargin()) && SameValue(a.GetPartDis(), b.GetPartDis()) &&
           SameValue(a.GetConTol(), b.GetConTol()) && SameValue(a.GetPartRotStep(), b.GetPartRotStep()) &&
           a.GetNestDirection_StartCorner() == b.GetNestDirection_StartCorner() &&
           a.GetNestAlgorithmOption() == b.GetNestAlgorithmOption() && a.IsPartInPart() == b.IsPartInPart() &&
           a.IsPaveSamePartTogether() == b.IsPaveSamePartTogether() &&
           a.IsPavePartsInOrderlyRows() == b.IsPavePartsInOrderlyRows();
}

bool Same(const NestTaskOptions& a, const NestTaskOptions& b) {
    return a.m_iNestingTime == b.m_iNestingTime && a.m_bAutoSaveTask == b.m_bAutoSaveTask &&
           a.m_bUseLastAlg == b.m_bUseLastAlg && a.m_bAutoQuit == b.m_bAutoQuit &&
           a.m_bNeedSheetBorder == b.m_bNeedSheetBorder && a.m_bOutputOnce == b.m_bOutputOnce;
}

}  // namespace

RUVIRI_FUZZ_TARGET(nest_param_file) {
    const std::string path = ruviri::fuzz::WriteScratchFile("KRV_NESTPAR.ini", data, size);
    ZavaDivedevuz::NestParam first;
    NestTaskOptions firstOptions;
    // The result is ignored because arbitrary bytes may be refused. Whatever the two records hold
    // afterwards must still be writable.
    ReadNestParamFile(path, first, firstOptions);
    const std::string copy = ruviri::fuzz::WriteScratchFile("KRV_NESTPAR_copy.ini", nullptr, 0);
    if (!WriteNestParamFile(copy, first, firstOptions)) {
        std::abort();
    }
    // Nothing compares this record with the first one; it is the baseline for the third.
    ZavaDivedevuz::NestParam second;
    NestTaskOptions secondOptions;
    if (!ReadNestParamFile(copy, second, secondOptions)) {
        std::abort();
    }
    // Overwrites the file that the second record came from, so the third read sees that record's
    // values after one more round trip.
    WriteNestParamFile(copy, second, secondOptions);
    ZavaDivedevuz::NestParam third;
    NestTaskOptions thirdOptions;
    // The read is tested first, so records from a failed read are never compared.
    if (!ReadNestParamFile(copy, third, thirdOptions) || !Same(second, third) ||
        !Same(secondOptions, thirdOptions)) {
        std::abort();
    }
}
