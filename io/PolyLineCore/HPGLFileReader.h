#pragma once
#include "io/PolyLineCore/BinaryPolyLineList.h"

// A plotter list that also keeps the whole text of a file.
class CHPGLFileReader : public CBinaryPolyLineList {
public:
    CString m_strText;
};

// Reads the archive's whole file into the reader's text; parses nothing.
CArchive& operator>>(CArchive& ar, CHPGLFileReader& reader);
