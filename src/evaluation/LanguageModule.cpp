/*
 * Reads and writes string-table scripts and picks, when the reader is constructed, the language
 * module that answers texts. A script is parsed line by line: blank, comment and keyword lines are
 * skipped, parseEntry takes the id and the quoted text, and the map keeps the first text of each
 * id. TStringTableScript puts header and comment lines straight into lines_, while entries wait in
 * entries_ until FlushEntries sorts them, drops exact duplicates and appends them; Begin, then
 * AddComment and AddEntry, then Finish gives a complete block. The reader's constructor reads the
 * LANGUAGE key, builds the module name and sets the state that GetText checks before it looks in
 * the table.
 */
#include "evaluation/LanguageModule.h"

#include "base/IniFiler.h"
#include "base/ProgramIdentity.h"
#include "platform/Hooks.h"
#include "platform/IniFile.h"
#include "platform/ProgramPath.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString CommonSection = QStringLiteral("COMMON");
const QString LanguageKey = QStringLiteral("LANGUAGE");

bool isKeyword(const QString& line)
{
    // The first blank-separated word is upper-cased, so "begin" and "End" count as keywords too.
    const QString word = line.section(QLatin1Char(' '), 0, 0).toUpper();
    return word == QLatin1String("STRINGTABLE") || word == QLatin1String("BEGIN")
           || word == QLatin1String("END") || word == QLatin1String("{") || word == QLatin1String("}");
}

// Parses "id[,] "text"" from a trimmed line; false when the line is no entry.
bool parseEntry(const QString& line, int& id, QString& text)
{
    qsizetype pos = 0;
    const qsizetype n = line.size();
    // Only ASCII digits form the id, because isDigit alone also accepts digits of other scripts.
    while (pos < n && line[pos].isDigit() && line[pos].unicode() < 128)
        ++pos;
    // With at most nine digits the largest id is 999999999, which still fits in an int for toInt.
    if (pos == 0 || pos > 9)
        return false;
    id = line.left(pos).toInt();
    while (pos < n && (line[pos] == QLatin1Char(' ') || line[pos] == QLatin1Char('\t')))
        ++pos;
    // The comma is optional: 3410 "x" parses just as 3410, "x" does.
    if (pos < n && line[pos] == QLatin1Char(','))
        ++pos;
    while (pos < n && (line[pos] == QLatin1Char(' ') || line[pos] == QLatin1Char('\t')))
        ++pos;
    if (pos >= n || line[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    text.clear();
    while (pos < n) {
        const QChar c = line[pos];
        if (c == QLatin1Char('"')) {
            // A doubled quote stands for one quote inside the text: "a""b" gives a"b.
            if (pos + 1 < n && line[pos + 1] == QLatin1Char('"')) {
                text += c;
                pos += 2;
                continue;
            }
            // Whatever follows the closing quote on the line is ignored.
            return true;
        }
        text += c;
        ++pos;
    }
    return false;   // no closing quote
}

QString normalisedPrefix(const QString& prefix)
{
    // Backslashes become '/', so a prefix written as SPR\AV_ also names a path on Linux.
    QString p = prefix.isEmpty() ? QStringLiteral("SPR/ZT_") : prefix;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// The module file on disk, found without regard to case.
QString findModule(const QString& moduleFile)
{
    const QString programDir = platform::ProgramDirectory();
    // A name below the program directory goes through ProgramDataFile with its relative part; any
    // other name is looked up without regard to case, with no directory given when it is relative.
    if (!programDir.isEmpty() && moduleFile.startsWith(programDir))
        return platform::ProgramDataFile(moduleFile.mid(programDir.size()));
    if (QDir::isRelativePath(moduleFile))
        return platform::FindFileNoCase(QString(), moduleFile);
    const QFileInfo info(moduleFile);
    return platform::FindFileNoCase(info.path(), info.fileName());
}

// The INI file the key is read from first: the one beside the program, or the
// file of that name in the Windows directory when there is none.
QString languageIniName()
{
    const QString beside = TIniFiler::DefaultIniName();
    if (QFileInfo::exists(beside))
        return beside;
    return platform::ResolveIniName(QFileInfo(beside).fileName());
}

} // namespace

// ---- Script text -------------------------------------------------------------------

QString QuoteStringTableText(const QString& text)
{
    QString quoted = text;
    // The text say "hi" becomes "say ""hi""", which parseEntry turns back into the same text.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString StringTableEntryLine(int id, const QString& text)
{
    // The id is padded to width 5 with blanks: 3410 gives " 3410, ". Ids with more digits widen
    // the field.
    return QStringLiteral("%1, ").arg(id, 5) + QuoteStringTableText(text);
}

int ParseStringTable(const QString& script, TStringTable& table)
{
    int count = 0;
    // Only '\n' splits the lines; the trim that follows removes the '\r' of CR LF lines.
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))
            || line.startsWith(QStringLiteral("//")) || isKeyword(line))
            continue;
        int id = 0;
        QString text;
        if (!parseEntry(line, id, text))
            continue;
        // count also counts entries whose id is already taken, so it can be larger than the growth
        // of the table.
        table.emplace(id, text);   // the first of two equal ids stays
        ++count;
    }
    return count;
}

bool ReadStringTableFile(const QString& path, TStringTable& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The table is not cleared first, and the result only says the file opened, so a file with no
    // entries still answers true.
    ParseStringTable(platform::DecodeText(file.readAll()), table);
    return true;
}

// ---- Generator lines ---------------------------------------------------------------

void TStringTableScript::Begin(const QString& programName, const QString& generatedAt)
{
    lines_.append(QStringLiteral("STRINGTABLE"));
    lines_.append(QStringLiteral("BEGIN"));
    AddComment(programName + QStringLiteral("-Sprachmodul von ZT_SPR generiert am ") + generatedAt);
}

void TStringTableScript::AddComment(const QString& text)
{
    lines_.append(QStringLiteral("  ; "));
    lines_.append(QStringLiteral("  ; ") + text);
    lines_.append(QStringLiteral("  ; "));
}

void TStringTableScript::AddEntry(int id, const QString& caption, const QString& hint)
{
    QString text = caption;
    // Caption and hint are joined by '|'.
    if (!hint.isEmpty())
        text += QLatin1Char('|') + hint;
    entries_.append(StringTableEntryLine(id, text));
}

void TStringTableScript::FlushEntries()
{
    // Sorted as text: the right-aligned ids order numerically up to five digits.
    std::sort(entries_.begin(), entries_.end(), [](const QString& a, const QString& b) {
        // Case-insensitive order comes first and case-sensitive order breaks ties, giving a total
        // order. Right-aligned ids sort by number as long as they have at most five digits: "
        // 800" comes before " 3410" because a blank sorts before a digit.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // std::unique only removes neighbours, so the sort must come first; only lines equal in every
    // character collapse.
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
    lines_.append(entries_);
    entries_.clear();
}

void TStringTableScript::Finish()
{
    // Flushing first keeps pending entries before the closing comment and END.
    FlushEntries();
    lines_.append(QStringLiteral("  ; "));
    lines_.append(QStringLiteral("END"));
}

bool TStringTableScript::SaveToFile(const QString& path, platform::TWriteFailure* failure) const
{
    return platform::WriteWholeFile(path, platform::EncodeLines(lines_), failure);
}

// ---- The LANGUAGE key --------------------------------------------------------------

QString ReadLanguageKey()
{
    const platform::IniFile ini(languageIniName());
    QString value;
    // The settings store is asked only when the INI file has no such key; an empty value found
    // there is still taken.
    if (ini.ValueExists(CommonSection, LanguageKey)) {
        value = ini.ReadString(CommonSection, LanguageKey, QString());
    } else {
        // Written earlier through the settings store's fallback.
        const TIniFiler store(QString(), ProgramCompany(), QString(), false);
        value = store.ReadString(CommonSection, LanguageKey, QString());
    }
    // Cut to 255 characters, the longest LANGUAGE value taken.
    return value.left(LanguageTextMax);
}

void WriteLanguageKey(const QString& value)
{
    // Writing always goes through the settings store, never into the INI file beside the program.
    TIniFiler store(QString(), ProgramCompany(), QString(), true);
    store.WriteString(CommonSection, LanguageKey, value);
}

void WriteLanguageKeyIfMissing(const QString& abbreviation)
{
    // An empty value counts as missing, so the empty key written by the reader's constructor is
    // replaced here.
    if (ReadLanguageKey().isEmpty())
        WriteLanguageKey(abbreviation);
}

// ---- The module reader -------------------------------------------------------------

QString t_ZT_SPR_Auswerten::ProgramModulePrefix()
{
    return platform::ProgramDirectory() + QStringLiteral("SPR/AV_");
}

t_ZT_SPR_Auswerten::t_ZT_SPR_Auswerten(const QString& prefix)
{
    const QString language = ReadLanguageKey();
    if (language.isEmpty()) {
        // Writing an empty key makes it exist, so later reads find it in the settings store.
        state_ = StateNotNeeded;
        WriteLanguageKey(QString());
        return;
    }
    // Only the exact upper-case "DE" is built in; "de" makes the reader look for a module file.
    if (language == QLatin1String("DE")) {   // German is built in
        state_ = StateNotNeeded;
        return;
    }
    // With prefix "SPR/AV_" and language "EN" the module is "SPR/AV_EN.DLL".
    moduleFile_ = normalisedPrefix(prefix) + language + QStringLiteral(".DLL");
    const QString found = findModule(moduleFile_);
    // Loaded means only that the file was found and opened; a module with no entries still counts
    // as loaded.
    if (QFileInfo(found).isFile() && ReadStringTableFile(found, table_)) {
        state_ = StateLoaded;
        return;
    }
    // After this, GetText answers every default, because the state is no longer Loaded.
    table_.clear();
    state_ = StateMissing;
    // With ids 0 and 0 and state Missing, the box shows the given text with the caption "Meldung".
    ShowMessage(0, 0, QStringLiteral("file: ") + moduleFile_ + QStringLiteral(" not found."),
                platform::mb::IconStop);
}

QString t_ZT_SPR_Auswerten::GetText(int id, const QString& defaultText) const
{
    if (state_ != StateLoaded)
        return defaultText;
    const auto it = table_.find(id);
    // An empty text counts as absent, so the default shows instead of a blank.
    if (it == table_.end() || it->second.isEmpty())
        return defaultText;
    return it->second.left(LanguageTextMax);
}

int t_ZT_SPR_Auswerten::ShowMessage(int textId, int captionId, const QString& defaultText, uint32_t flags) const
{
    return platform::ShowMessageBox(GetText(textId, defaultText), GetText(captionId, QStringLiteral("Meldung")),
                                    flags);
}
