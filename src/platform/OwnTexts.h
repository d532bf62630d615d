#pragma once
// The program's own texts that are not numbered messages of the message
// catalogue: notes, refusals and status texts that the program adds where the
// platform it stands in for would have had something to say. They speak the
// language the platform's dialogs speak (PlatformDialogsGerman): German when
// the program runs in German, English otherwise. The catalogue's messages and
// the captions that the language module translates are not among them.
//
// A text with placeholders is filled with QString::arg in the order of its
// numbers; both languages hold the same placeholders.
#include <QString>

#include <cstdint>

namespace platform {

enum class TOwnText : uint16_t {
    // Printing a table.
    PagesDoNotExist,            // %1 first page, %2 last page, %3 the pages the printout has
    NothingPrintedNoPages,      // %1 first page, %2 last page, %3 the pages the printout has
    NothingPrintedNoRows,
    OnlyOnePage,
    SomePages,                  // %1 the number of pages
    NotOnThePaper,              // %1 the columns left off, %2 what takes more columns
    RemedyLandscapeOrSmallerFont,
    RemedySmallerFont,
    NthColumn,                  // %1 the grid column's number
    // Reports and files.
    ReportNotOpened,            // %1 the file's full path
    FileNotWritten,             // %1 the file's name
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
    ErrorCaption,
    // Reading the archive folder.
    OverviewFull,               // %1 the overview's rows, %2 the files, %3 ArchiveFile(s), %4 the channels, %5 Channel(s)
    ArchiveFile,
    ArchiveFiles,
    Channel,
    Channels,
    FilesGiveNoDevice,          // %1 the folder
    FilesCannotBeRead,          // %1 the folder
    AndSomeMore,                // %1 how many more files
    // Evaluating.
    OneLineUnreadable,
    SomeLinesUnreadable,        // %1 how many data lines
    NotePrefix,                 // before the first sentence of a note that has none
    OneReadingReplaced,
    SomeReadingsReplaced,       // %1 how many readings
    ArchivesLeftOut,            // %1 the archives, each followed by its reason in brackets
    ChangedSinceScan,
    NoLongerReadable,           // %1 why
    ReadNotFound,
    ReadNoPermission,
    ReadIsFolder,
    ReadNotAFile,
    ReadEmpty,
    ReadPathNotFolder,
    ReadSystemError,            // %1 the system's error number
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
