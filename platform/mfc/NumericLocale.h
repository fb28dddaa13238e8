#pragma once
// Number text in the "C" locale for the calling thread, whatever LC_NUMERIC says:
// parameter files and jobs must read and write the same on every system.
#include <locale.h>

namespace ruviri {

// While it lives, the calling thread formats and parses numbers in the "C" locale.
class CNumericLocaleScope {
public:
    CNumericLocaleScope() : m_previous(::uselocale(CLocale())) {}
    ~CNumericLocaleScope() { ::uselocale(m_previous); }
    CNumericLocaleScope(const CNumericLocaleScope&) = delete;
    CNumericLocaleScope& operator=(const CNumericLocaleScope&) = delete;

    // The process-wide "C" locale object (created once, never freed).
    static locale_t CLocale();

private:
    locale_t m_previous;
};

}  // namespace ruviri
