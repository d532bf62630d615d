#include "platform/CNumericLocale.h"

namespace platform {

ScopedCNumericLocale::ScopedCNumericLocale()
{
    // The thread's locale as it stands (the process's when the thread has
    // none of its own), with the numeric category replaced.
    const locale_t current = uselocale(locale_t(nullptr));
    const locale_t base = duplocale(current);
    if (base == locale_t(nullptr))
        return;
    own_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (own_ == locale_t(nullptr)) {
        freelocale(base);   // newlocale frees its base only on success
        return;
    }
    previous_ = uselocale(own_);
}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    if (own_ == locale_t(nullptr))
        return;
    uselocale(previous_);
    freelocale(own_);
}

} // namespace platform
