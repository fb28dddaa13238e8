#include "machine/parameters/ParameterBounds.h"

#include "base/LangFormat.h"
#include "base/Log.h"
#include "platform/mfc/MessageBox.h"

namespace ruviri {

namespace {
// "The file %s gives %s = %d, more than the %d ..."
constexpr int kTextCountOutOfBound = 2900;
}  // namespace

bool CountWithinBound(const CString& path, const char* key, long long value, int bound) {
    if (value <= bound)
        return true;
    const CString text = FormatLangText(kTextCountOutOfBound, path, key, value, bound);
    WriteLog((CString("error - ") + text).GetString());
    AfxMessageBox(text, MB_ICONWARNING);
    return false;
}

}  // namespace ruviri
