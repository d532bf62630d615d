#pragma once
// The archive directory scan and the hidden file overview.
//
// The scan reads every archive of the archive directory that matches the file
// mask up to the end of its header and writes one overview row per device
// channel per file. The overview is the program's index of devices: the tree
// levels are derived from it and its row numbers are what a tree entry hands
// to the evaluation. The scan never touches a widget: cursor, enabling, the
// status line and the tree go out through the hooks record.
#include "evaluation/ArchiveReader.h"
#include "evaluation/EvaluationHooks.h"
#include "evaluation/EvaluationState.h"
#include "evaluation/Language.h"
#include "evaluation/TreeLevels.h"
#include "platform/StringGrid.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace platform { class MessagePump; }

// Columns of the overview; the last one holds the archive file name.
constexpr int OverviewColumnCount = 14;
// The least width of a table column from column 1 on.
constexpr int MinTableColumnWidth = 54;

// Whether a file name matches a mask of '*' and '?' wildcards, without regard
// to case ("*.AG?" matches "x.agr"). "*.*" matches every name.
bool MatchesFileMask(const QString& name, const QString& mask);

// The files of the archive directory that match the file mask.
struct TArchiveListing {
    // Regular files (after following links), sorted by the ASCII-upper-cased
    // name, then by the exact name.
    QStringList Files;
    // Of those, the names that are no UTF-8, with their bytes.
    QHash<QString, QByteArray> NativeNames;
    // Entries that are no archive to read: devices, pipes, sockets and links
    // to nothing, and a name that is no UTF-8 and reads as the name of another
    // file of the directory. Sorted as Files.
    QStringList Unreadable;
};

// What a scan could not put into the overview; the user is told at its end.
struct TScanShortfall {
    QStringList NoDevice;     // read, but no channel with a device number
    QStringList Unreadable;   // not read at all (see TArchiveListing, and files that did not open)
    int ArchivesLeftOut = 0;  // archives with channels beyond the full overview
    int ChannelsLeftOut = 0;  // their channels that have no overview row
    bool Empty() const { return NoDevice.isEmpty() && Unreadable.isEmpty() && ArchivesLeftOut == 0; }
};

// The message about a shortfall in the program's language (German or
// English), naming the directory and at most ShortfallNamesShown names per
// list; empty when there is nothing to say.
QString ShortfallText(const TScanShortfall& shortfall, const QString& directory);
constexpr int ShortfallNamesShown = 20;

// Tells the user in a message box of these flags (platform::mb); an
// unattended run (auto mode) waits for nobody, so there the text goes to the
// standard error output instead.
void TellUser(const TEvaluationState& state, const QString& text, uint32_t flags);

class TArchiveScanner {
public:
    TArchiveScanner(TEvaluationState& state, TArchiveReader& reader, TEvaluationHooks& hooks);

    // The overview grid: 14 columns, one fixed header row, no fixed column.
    platform::TStringGridModel& Overview() { return overview_; }
    const platform::TStringGridModel& Overview() const { return overview_; }
    // The tree levels derived from the overview.
    TTreeLevels& Levels() { return levels_; }

    // The main window's message table (entry 1 the file column's title,
    // entries 2 and 3 the words of the "no data" message); German until the
    // language selection sets the translated one. Rewrites the header row.
    void SetMessages(const std::array<QString, MainMessageCount>& messages);
    // Writes the header row from the header key table and the message table
    // and fits the columns; called again after the captions were translated.
    void InitOverview();

    // The pump let through before each file; the program's default unless set.
    void SetPump(platform::MessagePump* pump) { pump_ = pump; }

    // Scans the archive directory. True when at least one archive was found
    // and the scan was not aborted. While a scan or an evaluation runs it only
    // beeps and answers false. Unless it was aborted, a scan that left
    // anything out (see TScanShortfall) says so at its end, in the same one
    // message as "no data found" (ShowNotFound); in auto mode in none.
    bool ScanArchiveFiles(bool ShowNotFound);
    // What the last scan left out.
    const TScanShortfall& Shortfall() const { return shortfall_; }
    // Per-line callback of the scan: header lines are stored, reading stops at
    // the end of the header.
    uint8_t ScanHeaderLine(const QString& Line);
    // One overview row per channel of the current file that has a device
    // number. The overview is a string grid and holds at most 65,535 rows:
    // the answer counts the channels that found no row.
    struct TAddedRows {
        int Added = 0;
        int LeftOut = 0;
    };
    TAddedRows AddOverviewRows();
    // Every column but the last as wide as its title plus 8 pixels, the last
    // the rest of the grid's width less 24 pixels.
    void FitOverviewColumns(int gridWidth = DefaultOverviewWidth);
    // Widens every column of a table from column 1 on to at least 54 pixels.
    static void EnsureTableColumnWidths(platform::TStringGridModel& table);
    // Status line: 0 hides it, 1 and 2 show those texts.
    void ShowStatusMessage(uint8_t Number);

    // The directory's files that match the mask (directories never do).
    TArchiveListing ListArchiveDirectory() const;
    // Their regular files' names, sorted by the ASCII-upper-cased name, then
    // by the exact name.
    QStringList ListArchiveFiles() const { return ListArchiveDirectory().Files; }

    // The overview's font (its widths are measured in it).
    QFont OverviewFont;
    static constexpr int DefaultOverviewWidth = 779;

private:
    // The steps of a scan, in this order.
    // Hourglass, busy flag, abort flag cleared; logbooks read as archives.
    void BeginScan();
    // Every row of the overview but its header goes; the directory's
    // archives, with what cannot be read noted as a shortfall.
    QStringList ListFilesAndEmptyOverview();
    // Each file's header into overview rows, until the abort flag is set.
    void ReadHeadersOf(const QStringList& files);
    // The overview's trailing empty row goes; no file at all is a failed
    // scan, whose "no data found" text is the answer when asked for; the
    // busy flag is cleared.
    QString EndOverview(const QStringList& files, bool ShowNotFound);
    // The selection tree set up on the overview, or emptied after a failed
    // scan, and the status line; the scan's answer.
    bool SetUpSelection();
    // The one message of the scan, if it has anything to say: "no data
    // found" and, unless the user stopped the scan, what the overview left
    // out; in auto mode on the standard error output.
    void ReportShortfall(const QString& notFound, bool stopped);

    TEvaluationState& state_;
    TArchiveReader& reader_;
    TEvaluationHooks& hooks_;
    platform::MessagePump* pump_;
    platform::TStringGridModel overview_;
    TTreeLevels levels_;
    std::array<QString, MainMessageCount> messages_;
    TScanShortfall shortfall_;
};
