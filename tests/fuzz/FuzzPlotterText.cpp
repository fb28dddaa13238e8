// The plotter file, read through an archive on the file as the import reads it.
#include "io/PolyLineCore/BinaryPolyLineList.h"
#include "io/PolyLineCore/HPGLFileReader.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(plotter_text) {
    CMemFile file(data, static_cast<UINT>(size));
    CArchive ar(&file, CArchive::load);
    try {
        CBinaryPolyLineList list;
        ar >> list;
        for (OL_Object* node = list.GetHead(); node != nullptr; node = list.GetNext(node)) {
            if (const auto* polyline = dynamic_cast<const CPolyLineX*>(node)) {
                for (int i = 0; i < polyline->GetPointCount(); ++i)
                    (void)polyline->GetPoint(i);
            }
        }
        // The reader that keeps the text, parsed again as its caller does.
        file.SeekToBegin();
        CArchive again(&file, CArchive::load);
        CHPGLFileReader reader;
        again >> reader;
        reader.ParseHPGLText(reader.m_strText);
        again.Abort();
    } catch (const std::exception&) {
    }
    ar.Abort();
}
