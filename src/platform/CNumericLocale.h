#pragma once
// The C library writes and reads numbers by the numeric conventions of the
// process's locale, and Qt sets that locale from the environment when its
// application object is made: under de_DE.UTF-8, printf("%g", 12345.6)
// writes "12345,6" and strtod stops at a '.'. File formats need the '.'
// whatever the user's locale.
//
// While a ScopedCNumericLocale lives, the calling thread formats and reads
// numbers by the C conventions (a thread-local locale, uselocale); the other
// categories of the locale stay as they were, and other threads are not
// touched. Wrap every call into a library that formats numbers with the C
// library (libxlsxwriter), so the program, the tests, the benchmarks and the
// fuzz targets all write the same file.
#include <locale.h>

namespace platform {

class ScopedCNumericLocale {
public:
    ScopedCNumericLocale();
    ~ScopedCNumericLocale();
    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

    // False only when the C library could not make the locale (out of memory).
    bool Active() const { return own_ != locale_t(nullptr); }

private:
    locale_t own_ = locale_t(nullptr);
    locale_t previous_ = locale_t(nullptr);
};

} // namespace platform
