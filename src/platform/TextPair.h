#pragma once
// A text in both of the program's languages, for the tables of the platform's
// and the program's own texts.
#include <QString>

namespace platform {

struct TTextPair {
    const char16_t* German;
    const char16_t* English;

    QString Pick(bool german) const { return QString::fromUtf16(german ? German : English); }
};

} // namespace platform
