/*
 * Fills the report head from a per-language template. LoadHeadTemplate reads the lines from the
 * program-data file, or builds the default from HeaderKeyTable and writes it back. TitleLines cuts
 * each line to TitleLineLength, drops or strips the single-device marker, and hands the line to
 * FillTemplateLine. FillTemplateLine replaces bracketed placeholders with dates from TTitleInput
 * and cells of one overview row. lines_ is the only state kept, so a template must be loaded or
 * set before TitleLines or BuildTitle give any lines.
 */
#include "evaluation/HeadTemplate.h"

#include "base/ZT_Tools.h"
#include "evaluation/HeaderKeys.h"
#include "evaluation/TableModel.h"
#include "platform/LocaleFormats.h"
#include "platform/ProgramPath.h"
#include "platform/SafeFile.h"
#include "platform/StringGrid.h"
#include "platform/TextCodec.h"

#include <QFile>

#include <utility>
#include <vector>

namespace {

// Overview grid column that "[DEVNO]" reads its value from.
constexpr int DeviceNumberColumn = 1;   // overview column of the device number

char16_t AsciiUpper(char16_t c)
{
    // Only a to z are folded, so "[dat]" matches "[Dat]" but a non-ASCII letter must match
    // exactly.
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

bool EqualsAsciiNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i].unicode()) != AsciiUpper(b[i].unicode()))
            return false;
    }
    return true;
}

// The placeholder of header key table entry k: the channel entries name
// channel A.
QString KeyPlaceholder(int k)
{
    // A channel entry keyed "CPVALUE" gives "[CPVALUEA]", so only channel A can be filled through
    // the table.
    QString key = HeaderKeyTable[std::size_t(k)].Key;
    if (k >= FirstChannelKey)
        key += QLatin1Char('A');
    return QLatin1Char('[') + key + QLatin1Char(']');
}

QString OverviewCell(const platform::TStringGridModel& overview, int col, int row)
{
    // A row outside 0 to MaxGridCount - 1 is never read from the grid and gives an empty cell.
    if (row < 0 || row >= platform::MaxGridCount)
        return {};
    return overview.Cell(col, row);
}

} // namespace

QString FormatDateText(platform::DateTimeValue value)
{
    // The text is one date, and a date text is never cut inside itself: a
    // long format keeps its year.
    return platform::LocaleFormats::Current().FormatDate(value);
}

QString THeadTemplate::TemplateFileName(const QString& language)
{
    return platform::ProgramDataFile(QStringLiteral("AV_HD_") + language + QStringLiteral(".TXT"));
}

void THeadTemplate::LoadHeadTemplate(const QString& language, TEinstellungen& settings,
                                     const QString& reportCaption, const QString& periodCaption)
{
    const QString fileName = TemplateFileName(language);
    // The name goes into the settings before loading, so it is recorded whether the file or the
    // default ends up being used.
    settings.KopfDatei = fileName;
    if (LoadHeadTemplateFile(fileName))
        return;
    // Reached only when the file cannot be opened or read; an empty file counts as loaded and
    // leaves no lines.
    lines_ = DefaultHeadTemplate(reportCaption, periodCaption);
    // The default is used for this run even when it cannot be written.
    (void)SaveHeadTemplateFile(fileName);
}

bool THeadTemplate::LoadHeadTemplateFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A read error after opening leaves lines_ as it was.
    if (file.error() != QFileDevice::NoError)
        return false;
    // An empty file gives an empty list and not one empty line; a trailing newline gives a last
    // empty line.
    lines_ = bytes.isEmpty() ? QStringList() : platform::DecodeText(bytes).split(QLatin1Char('\n'));
    return true;
}

bool THeadTemplate::SaveHeadTemplateFile(const QString& fileName, platform::TWriteFailure* failure) const
{
    return platform::WriteWholeFile(fileName, platform::EncodeLines(lines_), failure);
}

QStringList THeadTemplate::DefaultHeadTemplate(const QString& reportCaption, const QString& periodCaption)
{
    QStringList out;
    out.append(reportCaption + QStringLiteral(": [Dat]"));
    out.append(periodCaption + QStringLiteral(": [DatStart] - [DatEnd]"));

    QString collected;
    int items = 0;
    // Items are collected three to a line, three blanks apart, and each full line starts with the
    // single-device marker; five items give a line of three and a line of two.
    const auto add = [&](const QString& item) {
        if (items > 0)
            collected += QStringLiteral("   ");
        collected += item;
        if (++items == 3) {
            out.append(SingleDeviceMarker() + collected);
            collected.clear();
            items = 0;
        }
    };
    for (int k = 0; k < HeaderKeyCount; ++k) {
        const THeaderKey& entry = HeaderKeyTable[std::size_t(k)];
        if (!entry.InTemplate)
            continue;
        // Entries up to the device number keep their key; the later channel
        // entries name channel A.
        QString key = entry.Key;
        // The device number entry itself keeps "DEVNO", the key that the separate "[DEVNO]"
        // placeholder matches.
        if (k > hkDevNo)
            key += QLatin1Char('A');
        add(PadRightBlanks(entry.Caption, TemplateCaptionWidth) + QStringLiteral(" : [") + key
            + QLatin1Char(']'));
        // The type item counts toward the three items of its line, like any other item.
        if (k == hkDevNo)
            add(QStringLiteral("Typ          : [DevTyp]"));
    }
    if (items > 0)
        out.append(SingleDeviceMarker() + collected);
    return out;
}

QString THeadTemplate::TitleDeviceNumber(const QString& deviceNumber)
{
    // "3104/7" becomes "3204/7" and is kept whole, "1234/5" becomes "1234", and a lone "3" stays
    // "3".
    if (deviceNumber.startsWith(QLatin1Char('3'))) {
        QString s = deviceNumber;
        if (s.size() >= 2)
            s[1] = QLatin1Char('2');
        return s;
    }
    const qsizetype slash = deviceNumber.indexOf(QLatin1Char('/'));
    return slash < 0 ? deviceNumber : deviceNumber.left(slash);
}

QString THeadTemplate::FillTemplateLine(const QString& line, const platform::TStringGridModel& overview, int row,
                                        const TTitleInput& input)
{
    // The four single placeholders replace their first occurrence only.
    bool usedDat = false, usedStart = false, usedEnd = false, usedType = false;

    const auto resolve = [&](QStringView token, QString& replacement) -> bool {
        if (!usedDat && EqualsAsciiNoCase(token, u"[Dat]")) {
            usedDat = true;
            replacement = FormatDateText(input.Today);
            return true;
        }
        if (!usedStart && EqualsAsciiNoCase(token, u"[DatStart]")) {
            usedStart = true;
            replacement = FormatDateText(input.PeriodStart);
            return true;
        }
        if (!usedEnd && EqualsAsciiNoCase(token, u"[DatEnd]")) {
            usedEnd = true;
            replacement = FormatDateText(input.PeriodEnd);
            return true;
        }
        if (!usedType && EqualsAsciiNoCase(token, u"[DevTyp]")) {
            usedType = true;
            replacement = PadRightBlanks(input.DeviceType, TitleValueWidth);
            return true;
        }
        // "[DEVNO]" has no used flag, so it fills every occurrence, and it is tested before the
        // table loop.
        if (EqualsAsciiNoCase(token, u"[DEVNO]")) {
            replacement = PadRightBlanks(TitleDeviceNumber(OverviewCell(overview, DeviceNumberColumn, row)),
                                         TitleValueWidth);
            return true;
        }
        for (int k = 0; k < HeaderKeyCount; ++k) {
            // The placeholders are rebuilt for every bracketed token, and the first table entry
            // that matches wins.
            const QString placeholder = KeyPlaceholder(k);
            if (!EqualsAsciiNoCase(token, placeholder))
                continue;
            const QString cell = OverviewCell(overview, HeaderKeyTable[std::size_t(k)].OverviewColumn, row);
            // A cell that is its own placeholder is left in place.
            if (cell == placeholder)
                return false;
            replacement = PadRightBlanks(cell, TitleValueWidth);
            return true;
        }
        return false;
    };

    QString out;
    out.reserve(line.size() + 64);
    std::vector<std::pair<qsizetype, qsizetype>> dateSpans;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line[i];
        if (c != u'[') {
            out += c;
            ++i;
            continue;
        }
        // With no closing bracket the rest of the line is copied unchanged.
        const qsizetype close = line.indexOf(QLatin1Char(']'), i + 1);
        if (close < 0) {
            out += QStringView(line).mid(i);
            break;
        }
        QString replacement;
        // The date flags are counted before resolving; a larger count afterwards means the
        // replacement was a date, and its span in out is recorded.
        const int datesBefore = int(usedDat) + int(usedStart) + int(usedEnd);
        if (resolve(QStringView(line).mid(i, close - i + 1), replacement)) {
            if (int(usedDat) + int(usedStart) + int(usedEnd) > datesBefore)
                dateSpans.emplace_back(out.size(), out.size() + replacement.size());
            out += replacement;
            i = close + 1;
        } else {
            // No placeholder here: the bracket stays, and scanning goes on
            // behind it (a placeholder may start inside "[[Dat]").
            out += c;
            ++i;
        }
    }
    // The line's cut never falls inside a date: it moves behind it.
    qsizetype cut = TitleLineLength;
    // With a date at 250 to 260 the cut moves from 255 to 260, so a filled line can be longer than
    // TitleLineLength.
    for (const auto& [begin, end] : dateSpans)
        if (begin < cut && cut < end)
            cut = end;
    out.truncate(cut);
    return out;
}

QStringList THeadTemplate::TitleLines(const platform::TStringGridModel& overview, int row,
                                      const TTitleInput& input) const
{
    QStringList out;
    for (const QString& line : lines_) {
        // The cut comes before the marker search, so a marker lying past the cut is not seen. A
        // marker anywhere in the line is removed, and the line is skipped unless one device is
        // selected.
        QString s = line.left(TitleLineLength);
        const qsizetype marker = s.indexOf(SingleDeviceMarker());
        if (marker >= 0) {
            s.remove(marker, SingleDeviceMarker().size());
            if (!input.OneDevice)
                continue;
        }
        out.append(FillTemplateLine(s, overview, row, input));
    }
    return out;
}

void THeadTemplate::BuildTitle(const platform::TStringGridModel& overview, int row, const TTitleInput& input,
                               TTableModel& table) const
{
    // Lines are added in template order, with empty lines kept as title lines.
    for (const QString& line : TitleLines(overview, row, input))
        table.AddTitleLine(line);
}
