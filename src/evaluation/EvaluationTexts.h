#pragma once
// The evaluation's own texts that are not numbered messages of the message
// catalogue nor captions of the language module: the archive scan's notes on
// files left out of the overview, the evaluator's note under the table
// (unreadable data lines, archives left out and why, replaced readings), and
// what the main block and the main window say at start about the display,
// the settings' place and the archive folder.
// They speak the program's language, as the platform's dialogs do
// (platform::PlatformDialogsGerman): German when the program runs in German,
// English otherwise. A text with placeholders is filled with QString::arg in
// the order of its numbers; both languages hold the same placeholders.
#include <QString>

#include <cstdint>

enum class TEvaluationText : uint16_t {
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
    OneLastLineIncomplete,
    SomeLastLinesIncomplete,    // %1 how many archives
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
    // Settings and start.
    SettingsKeptInTemporaryFolder, // %1 the usual place and why it cannot be used, %2 the folder used instead
    ArchiveFolderUnreadable,    // %1 the folder, %2 the reason
    NoDisplaySet,               // %1 the program's name
    DisplayUnreachable,         // %1 the program's name, %2 the display
    Count
};

// The text in the program's language.
QString EvaluationText(TEvaluationText text);
// The text in the language asked for.
QString EvaluationText(TEvaluationText text, bool german);
