// The job file, opened as the File menu opens it: the document reads the archive and then numbers,
// closes and measures what it read.
#include "app/document/RuviRIDoc.h"
#include "tests/fuzz/FuzzTarget.h"

RUVIRI_FUZZ_TARGET(job_file) {
    const std::string path = ruviri::fuzz::WriteScratchFile("fuzz.job", data, size);
    CRuviRIDoc doc;
    doc.OnOpenDocument(path.c_str());
}
