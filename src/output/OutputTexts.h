#pragma once
// The table printing's own texts that are not numbered messages of the
// message catalogue: the note on columns that do not fit on the paper.
// They speak the program's language, as the platform's dialogs do
// (platform::PlatformDialogsGerman): German when the program runs in German,
// English otherwise. A text with placeholders is filled with QString::arg in
// the order of its numbers; both languages hold the same placeholders.
#include <QString>

#include <cstdint>

enum class TOutputText : uint16_t {
    // Columns of a printed table that do not fit on the paper.
    NotOnThePaper,              // %1 the columns left off, %2 what takes more columns
    RemedyLandscapeOrSmallerFont,
    RemedySmallerFont,
    NthColumn,                  // %1 the grid column's number
    Count
};

// The text in the program's language.
QString OutputText(TOutputText text);
// The text in the language asked for.
QString OutputText(TOutputText text, bool german);
