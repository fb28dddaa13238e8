/*
 * Replaces the reader's text with the archive's text and leaves its polylines untouched.
 */
#include "io/PolyLineCore/HPGLFileReader.h"

#include "io/PolyLineCore/ArchiveText.h"

CArchive& operator>>(CArchive& ar, CHPGLFileReader& reader) {
    reader.m_strText = ruviri::io::ReadArchiveText(ar);
    return ar;
}
