#pragma once
// The platform's own texts beside its dialogs (PlatformTexts.h): what it says
// about printed pages and page ranges, a file it could not write and the
// caption of an error box. They speak the language the platform's dialogs
// speak (PlatformDialogsGerman): German when the program runs in German,
// English otherwise. The program's subsystems keep their own texts in tables
// beside their code, with the same mechanism (TTextPair, PlatformDialogsGerman).
//
// A text with placeholders is filled with QString::arg in the order of its
// numbers; both languages hold the same placeholders.
#include <QString>

#include <cstdint>

namespace platform {

enum class TOwnText : uint16_t {
    // Printing pages.
    PagesDoNotExist,            // %1 first page, %2 last page, %3 the pages the printout has
    NothingPrintedNoPages,      // %1 first page, %2 last page, %3 the pages the printout has
    NothingPrintedNoRows,
    OnlyOnePage,
    SomePages,                  // %1 the number of pages
    // Files.
    FileNotWritten,             // %1 the file's name, %2 the reason
    // Dialogs.
    ErrorCaption,
    Count
};

// The text in the program's language.
QString OwnText(TOwnText text);
// The text in the language asked for.
QString OwnText(TOwnText text, bool german);

// How many pages a printout has, as the messages on page ranges say it:
// "nur eine Seite" or "n Seiten", in the program's language.
QString PagesText(int pages);

} // namespace platform
