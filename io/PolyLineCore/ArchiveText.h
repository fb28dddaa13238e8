#pragma once
#include "platform/mfc/Mfc.h"

namespace ruviri::io {

// The bytes of the archive's file, as many as the file's length says, exactly as they arrive.
CString ReadArchiveText(CArchive& ar);

}  // namespace ruviri::io
