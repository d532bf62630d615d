/*
 * Gives meaning to the status codes in archive tables. Loading fills the decoder's lists: the
 * ordinary event codes go into a list and into a sorted copy that IsSpecialEvent binary-searches
 * for each data line. The event-code file supplies a code-to-text map per device family, the
 * status and GONr column names, and its own name, which is kept so the event hints can reread
 * their sections on each click. TableCellClick handles a click: it first hides any open hint, then
 * either toggles a status-column cell between code and decoded text, or builds event-hint lines
 * for the ShowEventHint hook and records in hintShown_ that a hint is open.
 */
#include "evaluation/StatusDecoder.h"

#include "base/ZT_Tools.h"
#include "platform/CharCopy.h"
#include "platform/IniFile.h"
#include "platform/ProgramPath.h"
#include "platform/StringGrid.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <algorithm>

namespace {

// A status code in a data line is only looked for right after this character followed by "0x".
constexpr char16_t Tab = u'\t';

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsHexDigit(QChar c)
{
    return IsAsciiDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// A character that belongs to a status code: decimal digits, upper-case "A" to
// "F" and "x". Lower-case hexadecimal letters end the code.
bool IsCodeChar(QChar c)
{
    // Because "x" counts as a code character, the scan in StatusCodeOfLine passes over the "0x"
    // prefix too, so the code it returns starts with "0x".
    return IsAsciiDigit(c) || (c >= u'A' && c <= u'F') || c == u'x';
}

char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - u'a' + u'A') : c;
}

// Compares two texts with the ASCII letters folded to upper case; <0, 0, >0.
int CompareAsciiNoCase(QStringView a, QStringView b)
{
    // Compares up to the shorter length; a text that is a prefix of the other sorts first, so
    // "0x81" comes before "0x8104".
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = AsciiUpper(a[i].unicode());
        const char16_t cb = AsciiUpper(b[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool ContainsNoCase(const QStringList& list, QStringView name)
{
    for (const QString& key : list) {
        if (name.compare(QStringView(key), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "0x" + four hexadecimal digits + ": " + text: the form a decoded cell has.
bool IsDecodedForm(const QString& s)
{
    // Example: "0x0021: text" matches; "0x0021" is too short and "0x21: x" fails at the fifth
    // character.
    return s.size() >= 8 && s[0] == u'0' && s[1] == u'x' && IsHexDigit(s[2]) && IsHexDigit(s[3])
           && IsHexDigit(s[4]) && IsHexDigit(s[5]) && s[6] == u':' && s[7] == u' ';
}

QString FamilyCode(uint8_t rvDevice)
{
    // Any non-zero device value selects the RV family, so section names become "RV_..." or
    // "QM_...".
    return rvDevice != 0 ? QStringLiteral("RV") : QStringLiteral("QM");
}

} // namespace

// ---- Loading ----------------------------------------------------------------------

void TStatusDecoder::LoadFromProgramDirectory(const QString& eventCodeFile)
{
    // Both names are resolved through ProgramDataFile; the event-code path it returns is the one
    // LoadEventCodeTexts keeps for the later hints.
    LoadOrdinaryEvents(platform::ProgramDataFile(OrdinaryEventFileName()));
    LoadEventCodeTexts(platform::ProgramDataFile(eventCodeFile));
}

bool TStatusDecoder::LoadOrdinaryEvents(const QString& fileName)
{
    QStringList codes;
    bool ok = false;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A read error counts as failure even though the file opened; an empty file is a success
        // with no codes, so every status code then becomes special.
        ok = file.error() == QFileDevice::NoError;
        if (ok && !bytes.isEmpty())
            codes = platform::DecodeText(bytes).split(QLatin1Char('\n'));
    }
    SetOrdinaryEvents(ok ? codes : QStringList());
    return ok;
}

void TStatusDecoder::SetOrdinaryEvents(const QStringList& codes)
{
    // The list is kept as read for OrdinaryEvents; the search uses only the sorted copy.
    ordinaryEvents_ = codes;
    sortedEvents_.clear();
    sortedEvents_.reserve(std::size_t(codes.size()));
    for (const QString& code : codes)
        sortedEvents_.push_back(UpperCaseShort(code));
    // The sort must use the same comparison as the lower_bound in IsSpecialEvent; with a different
    // order the binary search would miss codes that are in the list.
    std::sort(sortedEvents_.begin(), sortedEvents_.end(),
              [](const QString& a, const QString& b) { return CompareAsciiNoCase(a, b) < 0; });
}

void TStatusDecoder::AddStatusTexts(const QStringList& lines, QStringList& list, QHash<QString, QString>& map)
{
    // The list keeps every line as given, including lines without "=", while the map only takes
    // lines that have one.
    list = lines;
    map.clear();
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = UpperCaseShort(line.left(eq));
        // The first line of a code wins; a later duplicate of the same code is ignored.
        if (!map.contains(key))
            map.insert(key, line.mid(eq + 1));
    }
}

void TStatusDecoder::AddKeyOnce(QStringList& list, const QString& key)
{
    // Compared without case, so a Header entry "stae" keeps "StAe" from being added a second time.
    if (!ContainsNoCase(list, key))
        list.append(key);
}

void TStatusDecoder::LoadEventCodeTexts(const QString& fileName)
{
    // Kept even when empty; an empty name makes EventDescription answer empty and EventHintLines
    // find no descriptions.
    eventCodeFile_ = fileName;
    QStringList rv;
    QStringList qm;
    QStringList header;
    if (!fileName.isEmpty()) {
        const platform::IniFile ini(fileName);
        rv = ini.ReadSectionValues(QStringLiteral("RV"));
        qm = ini.ReadSectionValues(QStringLiteral("QM"));
        // The shared "RVQM" section fills only a family whose own section is empty; a family with
        // its own section never gets the shared lines.
        if (rv.isEmpty() || qm.isEmpty()) {
            const QStringList both = ini.ReadSectionValues(QStringLiteral("RVQM"));
            if (rv.isEmpty())
                rv = both;
            if (qm.isEmpty())
                qm = both;
        }
        header = ini.ReadSectionValues(QStringLiteral("Header"));
    }
    AddStatusTexts(rv, rvTexts_, rvMap_);
    AddStatusTexts(qm, qmTexts_, qmMap_);

    // The "Header" section once into a map; its values are those ReadString
    // would give, so reading key by key would answer the same.
    QHash<QString, QString> values;
    for (const QString& line : header) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line with nothing before its "=" is skipped.
        if (eq > 0)
            values.insert(UpperCaseShort(line.left(eq)), line.mid(eq + 1));
    }
    const auto readKeys = [&values](const QString& prefix) {
        QStringList keys;
        // Keys are numbered from 1 and read until the first missing or empty value: with Status1
        // and Status3 present but Status2 missing, only Status1 is taken.
        for (int i = 1; i <= MaxHeaderStatusKeys; ++i) {
            const QString value = values.value(UpperCaseShort(prefix + QString::number(i)));
            if (value.isEmpty())
                break;
            keys.append(value);
        }
        return keys;
    };
    // The built-in keys are added after the file's keys, and only when the file did not already
    // name them, so they are present even when the section is missing.
    statusKeys_ = readKeys(QStringLiteral("Status"));
    AddKeyOnce(statusKeys_, QStringLiteral("StAe"));
    AddKeyOnce(statusKeys_, QStringLiteral("S.AEN"));
    gonrKeys_ = readKeys(QStringLiteral("GONr"));
    AddKeyOnce(gonrKeys_, QStringLiteral("GONr"));
}

bool TStatusDecoder::IsStatusKey(QStringView name) const
{
    return ContainsNoCase(statusKeys_, name);
}

bool TStatusDecoder::IsGONrKey(QStringView name) const
{
    return ContainsNoCase(gonrKeys_, name);
}

// ---- Special events ----------------------------------------------------------------

QStringView TStatusDecoder::StatusCodeOfLine(QStringView line)
{
    const qsizetype n = line.size();
    // The loop stops two characters before the end so that line[i + 2] stays inside the line.
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if (line[i] != Tab || line[i + 1] != u'0' || line[i + 2] != u'x')
            continue;
        // Starts at the "0", which like the "x" passes IsCodeChar: "\t0x8104\t" gives "0x8104",
        // while "\t0x81ab" gives "0x81" because lower-case hex ends the code.
        qsizetype end = i + 1;
        while (end < n && IsCodeChar(line[end]))
            ++end;
        return line.mid(i + 1, end - (i + 1));
    }
    return {};
}

QChar TStatusDecoder::IsSpecialEvent(QStringView line) const
{
    // Called for every data line: the first TAB "0x" is found by its "x",
    // which is rare in a line, in one walk; the code is read from there.
    const char16_t* chars = line.utf16();
    const qsizetype n = line.size();
    qsizetype x = -1;
    if (n >= 3) {
        const char16_t* const end = chars + n;
        // The search starts at the third character, so p[-2] and p[-1] always lie inside the line.
        for (const char16_t* p = platform::FindChar(chars + 2, end, u'x'); p < end;
             p = platform::FindChar(p + 1, end, u'x')) {
            if (p[-1] == u'0' && p[-2] == u'\t') {
                x = p - chars;
                break;
            }
        }
    }
    if (x < 0)
        return QLatin1Char('0');
    // Passing the line from the TAB on lets StatusCodeOfLine find TAB "0x" at its start and read
    // the code from there.
    const QStringView code = StatusCodeOfLine(line.mid(x - 2));
    // Fewer than three characters means "0x" with no digit after it; such a line is never special.
    if (code.size() < 3)
        return QLatin1Char('0');
    const auto it = std::lower_bound(sortedEvents_.begin(), sortedEvents_.end(), code,
                                     [](const QString& entry, QStringView c) {
                                         return CompareAsciiNoCase(entry, c) < 0;
                                     });
    // lower_bound only gives the first entry not below the code, so equality is checked as well;
    // with an empty list every code that got this far is special.
    const bool ordinary = it != sortedEvents_.end() && CompareAsciiNoCase(*it, code) == 0;
    return ordinary ? QLatin1Char('0') : QLatin1Char('1');
}

// ---- Status columns ------------------------------------------------------------------

bool TStatusDecoder::FindStatusColumn(const platform::TStringGridModel& grid, int nameRow, uint16_t& column) const
{
    if (nameRow < 0 || nameRow >= platform::MaxGridCount)
        return false;
    // Fixed columns are skipped, and the leftmost matching column wins.
    for (int c = grid.FixedCols(); c < grid.ColCount(); ++c) {
        if (IsStatusKey(grid.Cell(c, nameRow))) {
            column = uint16_t(c);
            return true;
        }
    }
    return false;
}

QString TStatusDecoder::StatusText(const QString& code, uint8_t rvDevice) const
{
    // Any non-zero rvDevice picks the RV texts, zero the QM texts; the code goes through the same
    // UpperCaseShort as the map keys, so both sides are normalized alike.
    const QHash<QString, QString>& map = rvDevice != 0 ? rvMap_ : qmMap_;
    return map.value(UpperCaseShort(code));
}

QString TStatusDecoder::DecodedCellText(const QString& cell, uint8_t rvDevice) const
{
    // An empty or one-character cell comes back unchanged.
    if (cell.size() < 2)
        return cell;
    QString s = cell;

    // A decimal status number becomes "x" and its four hexadecimal digits.
    bool allDigits = true;
    uint32_t value = 0;
    for (QChar c : s) {
        if (!IsAsciiDigit(c)) {
            allDigits = false;
            break;
        }
        // Digits stop accumulating once the value passes 65535, so a long number cannot overflow
        // and is left as it is: "70000" stays "70000".
        if (value <= 65535u)
            value = value * 10u + uint32_t(c.unicode() - u'0');
    }
    if (allDigits && value <= 65535u)
        s = QLatin1Char('x') + HexWord(uint16_t(value));

    if (s.startsWith(QLatin1Char('x'))) {
        s.prepend(QLatin1Char('0'));
        // The lookup uses "0x0021" before the text is appended; an unknown code still gets ": "
        // with nothing after it.
        s += QStringLiteral(": ") + StatusText(s, rvDevice);
    } else if (IsDecodedForm(s)) {
        // Back to the code alone, so a further click decodes it again. Other
        // cells that begin with "0" ("0.5", a raw "0x8104") are no decoded
        // status and stay as they are.
        s = s.mid(1, 5);
    }
    return s;
}

void TStatusDecoder::DecodeStatusCell(platform::TStringGridModel& grid, int col, int row, uint8_t rvDevice) const
{
    const QString cell = grid.Cell(col, row);
    const QString decoded = DecodedCellText(cell, rvDevice);
    // Writing only on change leaves cells that keep their text, such as non-status values,
    // untouched.
    if (decoded != cell)
        grid.SetCell(col, row, decoded);
}

void TStatusDecoder::DecodeStatusColumn(platform::TStringGridModel& grid, int col, uint8_t rvDevice) const
{
    // Decoding toggles: applying it to a column twice turns decoded cells back into "x" codes, and
    // a third time decodes them again.
    grid.BeginUpdate();
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        DecodeStatusCell(grid, col, row, rvDevice);
    grid.SetColWidth(col, DecodedColumnWidth);
    grid.EndUpdate();
}

// ---- Event hint ------------------------------------------------------------------------

bool TStatusDecoder::IsEventColumnName(QStringView name)
{
    // Example: "St.1" and "STS1" qualify; "StS" is too short and "SX.1" fails at the second
    // character.
    return name.size() > 3 && name[0] == u'S' && (name[1] == u'T' || name[1] == u't')
           && (name[2] == u'.' || name[2] == u'S');
}

QString TStatusDecoder::EventDescription(const QString& columnName, const QString& code, uint8_t rvDevice) const
{
    if (eventCodeFile_.isEmpty())
        return {};
    const platform::IniFile ini(eventCodeFile_);
    // The INI file is opened again on each call, and the code is used as the key exactly as
    // passed.
    return ini.ReadString(FamilyCode(rvDevice) + QLatin1Char('_') + columnName, code, QString());
}

QStringList TStatusDecoder::EventHintLines(const QString& cell, const QString& columnName, uint8_t rvDevice) const
{
    QStringList lines;
    // A cell holding only "0" means no event.
    if (cell.isEmpty() || cell == QLatin1String("0"))
        return lines;
    // "12;;7" yields the codes "12" and "7".
    const QStringList codes = cell.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (codes.isEmpty())
        return lines;
    // The file is read once for all codes of the cell.
    QStringList section;
    if (!eventCodeFile_.isEmpty()) {
        const platform::IniFile ini(eventCodeFile_);
        // Without an event-code file the section stays empty, and every code still gets a line
        // with an empty description.
        section = ini.ReadSectionValues(FamilyCode(rvDevice) + QLatin1Char('_') + columnName);
    }
    for (const QString& code : codes) {
        // A key is found as ReadString finds it: trimmed, without case.
        const QString key = code.trimmed();
        QString description;
        for (const QString& entry : section) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq >= 0 && QStringView(entry).left(eq).compare(key, Qt::CaseInsensitive) == 0) {
                description = entry.mid(eq + 1);
                break;
            }
        }
        // The line shows the code as it stood in the cell, untrimmed, e.g. "St.1#12: " followed by
        // its description.
        lines.append(columnName + QLatin1Char('#') + code + QStringLiteral(": ") + description);
    }
    return lines;
}

namespace {

// The value name of a column: its name-row cell, as the context reads it.
QString ColumnValueName(const platform::TStringGridModel& grid, int col, const TCellClickContext& context)
{
    // A name row outside the grid limit gives an empty name, which is never an event column and
    // finds no section.
    if (context.NameRow < 0 || context.NameRow >= platform::MaxGridCount)
        return QString();
    const QString cell = grid.Cell(col, context.NameRow);
    // Without a ValueNameOf callback the whole cell is the name.
    return context.ValueNameOf ? context.ValueNameOf(cell) : cell;
}

} // namespace

bool TStatusDecoder::ShowEventHint(const platform::TStringGridModel& grid, int col, int row, int x, int y,
                                   const TCellClickContext& context, const TEvaluationHooks& hooks)
{
    const QString name = ColumnValueName(grid, col, context);
    const QStringList lines = EventHintLines(grid.Cell(col, row), name, context.RVDevice);
    if (lines.isEmpty())
        return false;
    // The flag is set even without a hook, so HideEventHint later clears it the same way.
    if (hooks.ShowEventHint)
        hooks.ShowEventHint(lines, x, y);
    hintShown_ = true;
    return true;
}

void TStatusDecoder::HideEventHint(const TEvaluationHooks& hooks)
{
    if (!hintShown_)
        return;
    // The flag is cleared before the hook runs, so a hide reached from within the hook finds
    // nothing open.
    hintShown_ = false;
    if (hooks.HideEventHint)
        hooks.HideEventHint();
}

TCellClickResult TStatusDecoder::TableCellClick(platform::TStringGridModel& grid, int col, int row, int x, int y,
                                                const TCellClickContext& context, const TEvaluationHooks& hooks)
{
    // Any earlier hint goes away first, also when the click lands on a fixed cell.
    HideEventHint(hooks);
    if (col < grid.FixedCols() || row < grid.FixedRows() || col >= platform::MaxGridCount
        || row >= platform::MaxGridCount)
        return TCellClickResult::Nothing;
    // The status column takes precedence: a status column whose name also looks like an event
    // column is decoded, never hinted. Because 0 means none, column 0 is never decoded.
    if (context.StatusColumn > 0 && col == context.StatusColumn) {
        DecodeStatusCell(grid, col, row, context.RVDevice);
        return TCellClickResult::Decoded;
    }
    const QString name = ColumnValueName(grid, col, context);
    if (IsEventColumnName(name) && ShowEventHint(grid, col, row, x, y, context, hooks))
        return TCellClickResult::HintShown;
    return TCellClickResult::Nothing;
}
