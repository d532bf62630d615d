#pragma once
// The reports' own texts that are not numbered messages of the message
// catalogue: a report file no program opened, and the report editor's
// refusals and status texts.
// They speak the program's language, as the platform's dialogs do
// (platform::PlatformDialogsGerman): German when the program runs in German,
// English otherwise. A text with placeholders is filled with QString::arg in
// the order of its numbers; both languages hold the same placeholders.
#include <QString>

#include <cstdint>

namespace reports {

enum class TReportText : uint16_t {
    // Report files.
    ReportNotOpened,            // %1 the file's full path
    // The report editor.
    DocumentTooLarge,           // %1 the limit, %2 what it counts, %3 the limit
    CountedLines,
    CountedPicturePixels,
    CountedTableCells,
    DocumentTooLong,
    LoadFailed,                 // followed by the file name
    SaveFailed,                 // followed by the file name
    ExportFailed,               // followed by the file name
    ImportFailed,               // followed by the file name
    Count
};

// The text in the program's language.
QString ReportText(TReportText text);
// The text in the language asked for.
QString ReportText(TReportText text, bool german);

} // namespace reports
