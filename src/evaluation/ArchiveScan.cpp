#include "evaluation/ArchiveScan.h"

#include "base/ZT_Tools.h"
#include "evaluation/EvaluationTexts.h"
#include "evaluation/HeaderKeys.h"
#include "platform/DirectoryEntries.h"
#include "platform/Hooks.h"
#include "platform/MessagePump.h"

#include <QFontMetrics>
#include <QSet>
#include <algorithm>
#include <cstdio>

namespace {

QChar FoldCase(QChar c)
{
    return c.toCaseFolded();
}

// Wildcard match with backtracking over the last '*'.
bool MatchWildcards(QStringView name, QStringView mask)
{
    qsizetype n = 0, m = 0;
    qsizetype starMask = -1, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
                   && (mask[m] == QLatin1Char('?') || FoldCase(mask[m]) == FoldCase(name[n]))) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// Sorts file names by their ASCII-upper-cased form, then by their exact codes.
void SortArchiveNames(QStringList& names)
{
    struct TEntry {
        QString Upper;
        QString Name;
    };
    std::vector<TEntry> entries;
    entries.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        entries.push_back({UpperCaseShort(name), name});
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        const int c = QString::compare(a.Upper, b.Upper, Qt::CaseSensitive);
        return c != 0 ? c < 0 : QString::compare(a.Name, b.Name, Qt::CaseSensitive) < 0;
    });
    for (std::size_t i = 0; i < entries.size(); ++i)
        names[qsizetype(i)] = entries[i].Name;
}

} // namespace

QString ShortfallText(const TScanShortfall& shortfall, const QString& directory)
{
    QStringList paragraphs;
    if (shortfall.ArchivesLeftOut > 0) {
        const int files = shortfall.ArchivesLeftOut;
        const int channels = shortfall.ChannelsLeftOut;
        using T = TEvaluationText;
        paragraphs << EvaluationText(T::OverviewFull)
                          .arg(QString::number(platform::MaxGridCount - 1), QString::number(files),
                               EvaluationText(files == 1 ? T::ArchiveFile : T::ArchiveFiles),
                               QString::number(channels), EvaluationText(channels == 1 ? T::Channel : T::Channels));
    }
    auto list = [&](TEvaluationText intro, const QStringList& names) {
        if (names.isEmpty())
            return;
        QString text = EvaluationText(intro).arg(directory);
        for (qsizetype i = 0; i < names.size() && i < ShortfallNamesShown; ++i)
            text += QStringLiteral("\n  ") + names[i];
        if (names.size() > ShortfallNamesShown)
            text += QStringLiteral("\n  ")
                    + EvaluationText(TEvaluationText::AndSomeMore).arg(names.size() - ShortfallNamesShown);
        paragraphs << text;
    };
    list(TEvaluationText::FilesGiveNoDevice, shortfall.NoDevice);
    list(TEvaluationText::FilesCannotBeRead, shortfall.Unreadable);
    return paragraphs.join(QStringLiteral("\n\n"));
}

void TellUser(const TEvaluationState& state, const QString& text, uint32_t flags)
{
    if (state.AutoMode) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        return;
    }
    platform::ShowMessageBox(text, QString(), flags);
}

bool MatchesFileMask(const QString& name, const QString& mask)
{
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return !name.isEmpty();
    return MatchWildcards(name, mask);
}

TArchiveScanner::TArchiveScanner(TEvaluationState& state, TArchiveReader& reader, TEvaluationHooks& hooks)
    : OverviewFont(QStringLiteral("Courier New"), 10),
      state_(state), reader_(reader), hooks_(hooks), pump_(&platform::MessagePump::Default()),
      levels_(overview_), messages_(GermanMainMessages())
{
    // Header plus the one empty row.
    overview_.SetRowCount(2);
    InitOverview();
}

void TArchiveScanner::SetMessages(const std::array<QString, MainMessageCount>& messages)
{
    messages_ = messages;
    InitOverview();
}

void TArchiveScanner::InitOverview()
{
    overview_.BeginUpdate();
    overview_.SetColCount(OverviewColumnCount);
    overview_.SetFixedRows(1);
    overview_.SetFixedCols(0);
    for (const THeaderKey& entry : HeaderKeyTable)
        overview_.SetCell(entry.OverviewColumn, 0, entry.Caption);
    overview_.SetCell(OverviewFileColumn, 0, messages_[1]);
    FitOverviewColumns();
    overview_.EndUpdate();
}

void TArchiveScanner::FitOverviewColumns(int gridWidth)
{
    const QFontMetrics metrics(OverviewFont);
    const int last = overview_.ColCount() - 1;
    int used = 0;
    for (int c = 0; c < last; ++c) {
        const int width = metrics.horizontalAdvance(overview_.Cell(c, 0)) + 8;
        overview_.SetColWidth(c, width);
        used += width;
    }
    // A narrow grid would leave the last column nothing; it keeps its title's width.
    const int ownWidth = metrics.horizontalAdvance(overview_.Cell(last, 0)) + 8;
    overview_.SetColWidth(last, std::max(gridWidth - used - 24, ownWidth));
}

void TArchiveScanner::EnsureTableColumnWidths(platform::TStringGridModel& table)
{
    for (int c = 1; c < table.ColCount(); ++c) {
        if (table.ColWidth(c) < MinTableColumnWidth)
            table.SetColWidth(c, MinTableColumnWidth);
    }
}

void TArchiveScanner::ShowStatusMessage(uint8_t Number)
{
    hooks_.Status(Number);
}

TArchiveListing TArchiveScanner::ListArchiveDirectory() const
{
    // Read with the names' bytes: a name from an old Windows share is no
    // UTF-8, and Qt's listing could not open it again.
    const std::vector<platform::TDirectoryEntry> all = platform::ListDirectoryEntries(state_.Settings.ArchivPfad);
    std::vector<const platform::TDirectoryEntry*> matching;
    bool allUtf8 = true;
    for (const platform::TDirectoryEntry& e : all) {
        if (!MatchesFileMask(e.Name, state_.Settings.DateiMaske))
            continue;
        matching.push_back(&e);
        allUtf8 = allUtf8 && e.NameIsUtf8;
    }
    // The names that are UTF-8, needed only when some other name is not.
    QSet<QString> utf8Names;
    if (!allUtf8)
        for (const platform::TDirectoryEntry* e : matching)
            if (e->NameIsUtf8)
                utf8Names.insert(e->Name);
    TArchiveListing listing;
    for (const platform::TDirectoryEntry* e : matching) {
        // Special files (pipes, sockets, devices, dangling links) are no
        // archives: reading a pipe or /dev/zero would never end. A name
        // that is no UTF-8 but reads as another file's name could not be
        // told apart from it.
        const bool shadowed = !e->NameIsUtf8 && utf8Names.contains(e->Name);
        if (!e->Regular || shadowed) {
            listing.Unreadable.append(e->Name);
            continue;
        }
        listing.Files.append(e->Name);
        if (!e->NameIsUtf8)
            listing.NativeNames.insert(e->Name, e->NativeName);
    }
    SortArchiveNames(listing.Files);
    SortArchiveNames(listing.Unreadable);
    return listing;
}

uint8_t TArchiveScanner::ScanHeaderLine(const QString& Line)
{
    // Key lines, most of a header, go from the line into the store without
    // texts of their own.
    QStringView keyView, valueView;
    if (SplitKeyLine(Line, keyView, valueView)) {
        StoreHeaderValue(state_, keyView, valueView);
        return 1;
    }
    QString key, value;
    const uint8_t result = reader_.ParseHeaderLine(Line, key, value);
    if (result == hlHeader) {
        StoreHeaderValue(state_, key, value);
        return 1;
    }
    return result;
}

TArchiveScanner::TAddedRows TArchiveScanner::AddOverviewRows()
{
    TAddedRows rows;
    const int channels = std::clamp(state_.ChannelCount, 1, MaxChannels);
    for (int c = 0; c < channels; ++c) {
        const auto& values = state_.ChannelValues[std::size_t(c)];
        const QString& device = values[0];
        if (device.isEmpty() || device == QLatin1String("0"))
            continue;
        // The last row stays empty; a full grid takes no further row.
        if (overview_.RowCount() >= platform::MaxGridCount) {
            ++rows.LeftOut;
            continue;
        }
        const int row = overview_.RowCount() - 1;
        for (int k = 0; k < GeneralHeaderCount; ++k)
            overview_.SetCell(HeaderKeyTable[std::size_t(k)].OverviewColumn, row, state_.HeaderValues[std::size_t(k)]);
        for (int k = 0; k < ChannelHeaderCount; ++k)
            overview_.SetCell(HeaderKeyTable[std::size_t(FirstChannelKey + k)].OverviewColumn, row, values[std::size_t(k)]);
        overview_.SetCell(OverviewFileColumn, row, state_.CurrentArchiveFile);
        overview_.SetRowCount(row + 2);
        ++rows.Added;
    }
    return rows;
}

bool TArchiveScanner::ScanArchiveFiles(bool ShowNotFound)
{
    if (state_.Busy) {
        platform::Beep();
        return false;
    }
    BeginScan();
    const QStringList files = ListFilesAndEmptyOverview();
    ReadHeadersOf(files);
    const bool stopped = state_.Abort;
    const QString notFound = EndOverview(files, ShowNotFound);
    const bool result = SetUpSelection();
    hooks_.Running(false);
    hooks_.Hourglass(false);
    ReportShortfall(notFound, stopped);
    return result;
}

void TArchiveScanner::BeginScan()
{
    hooks_.Hourglass(true);
    state_.Abort = false;
    state_.Busy = true;
    hooks_.Running(true);
    // During a scan logbooks are read like value archives.
    state_.LogbooksAllowed = true;
}

QStringList TArchiveScanner::ListFilesAndEmptyOverview()
{
    // Every earlier row goes, also those kept beyond the row count.
    levels_.Invalidate();
    overview_.BeginUpdate();
    QStringList header;
    for (int c = 0; c < overview_.ColCount(); ++c)
        header.append(overview_.Cell(c, 0));
    overview_.Clear();
    for (int c = 0; c < header.size(); ++c)
        overview_.SetCell(c, 0, header[c]);
    overview_.SetRowCount(2);

    TArchiveListing listing = ListArchiveDirectory();
    state_.NativeArchiveNames = std::move(listing.NativeNames);
    shortfall_ = TScanShortfall{};
    shortfall_.Unreadable = listing.Unreadable;
    return listing.Files;
}

void TArchiveScanner::ReadHeadersOf(const QStringList& files)
{
    for (const QString& file : files) {
        ClearHeaderValues(state_);
        if (pump_ != nullptr)
            pump_->Pump();
        state_.CurrentArchiveFile = file;
        reader_.ReadArchiveLines([this](const QString& line) { return ScanHeaderLine(line); });
        const TAddedRows rows = AddOverviewRows();
        // A full overview keeps the scan going: the user learns how much
        // is missing, and every file that is no archive is still named.
        if (rows.LeftOut > 0) {
            ++shortfall_.ArchivesLeftOut;
            shortfall_.ChannelsLeftOut += rows.LeftOut;
        } else if (rows.Added == 0 && !state_.Abort) {
            (reader_.LastFileOpened() ? shortfall_.NoDevice : shortfall_.Unreadable).append(file);
        }
        if (state_.Abort)
            break;
    }
}

QString TArchiveScanner::EndOverview(const QStringList& files, bool ShowNotFound)
{
    SortArchiveNames(shortfall_.Unreadable);
    if (overview_.RowCount() > 2)
        overview_.SetRowCount(overview_.RowCount() - 1);
    QString notFound;
    if (files.isEmpty()) {
        if (ShowNotFound)
            notFound = messages_[2] + QLatin1Char(' ') + state_.Settings.ArchivPfad + QLatin1Char(' ') + messages_[3]
                + QLatin1Char('!');
        // Nothing found counts as a failed scan.
        state_.Abort = true;
    }
    levels_.Invalidate();
    overview_.EndUpdate();
    state_.Busy = false;
    return notFound;
}

bool TArchiveScanner::SetUpSelection()
{
    if (state_.Abort) {
        if (hooks_.ClearTree)
            hooks_.ClearTree();
        ShowStatusMessage(1);
        return false;
    }
    if (hooks_.SetupTree)
        hooks_.SetupTree();
    ShowStatusMessage(2);
    return true;
}

void TArchiveScanner::ReportShortfall(const QString& notFound, bool stopped)
{
    // A scan the user stopped is incomplete anyway; after any other nothing
    // drops out of the device selection without a word. Everything goes into
    // one message: two boxes in a row for one scan only make the user click.
    const QString shortfall = stopped ? QString() : ShortfallText(shortfall_, state_.Settings.ArchivPfad);
    if (!shortfall.isEmpty())
        TellUser(state_, notFound.isEmpty() ? shortfall : notFound + QStringLiteral("\n\n") + shortfall,
                 platform::mb::Ok | platform::mb::IconExclamation);
    else if (!notFound.isEmpty())
        TellUser(state_, notFound, platform::mb::Ok);
}
