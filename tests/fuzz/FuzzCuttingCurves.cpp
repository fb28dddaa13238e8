// The cutting-curve file (".krv"), read into a document.
#include <cstdio>

#include "app/document/RuviRIDoc.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(cutting_curves) {
    FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    if (!stream)
        return;
    CStdioFile file(stream, "fuzz.krv");
    CRuviRIDoc doc;
    CString error;
    doc.ReadCuttingCurves(file, nullptr, &error);
}
