/*
 * Creates the shared "C" locale thread-safely on first use and keeps it.
 */
#include "platform/mfc/NumericLocale.h"

namespace ruviri {

locale_t CNumericLocaleScope::CLocale() {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

}  // namespace ruviri
