#include "platform/IniFile.h"

#include "platform/PlatformTexts.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

int ParseProfileInteger(const QString& text, int defaultValue)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i + 1 < t.size() && t[i] == QLatin1Char('0') && (t[i + 1] == QLatin1Char('x') || t[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    } else if (i < t.size() && t[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    }
    if (i >= t.size())
        return defaultValue;
    long long value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return defaultValue;
        value = value * base + digit;
        if (value > 0x100000000LL)
            return defaultValue;
    }
    if (negative)
        value = -value;
    if (base == 16 && !negative && value > std::numeric_limits<int>::max() && value <= 0xFFFFFFFFLL)
        value -= 0x100000000LL; // "$FFFFFFFF" is -1, as a 32-bit hexadecimal constant
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return int(value);
}

// ---- CustomIniFile defaults -------------------------------------------------

int CustomIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    return ParseProfileInteger(text, defaultValue);
}

bool CustomIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool CustomIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool CustomIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CustomIniFile::WriteValues(const std::vector<TIniValue>& values)
{
    bool kept = true;
    TWriteFailure first;
    for (const TIniValue& v : values) {
        if (!WriteString(v.Section, v.Key, v.Value) && kept) {
            kept = false;
            first = failure_;
        }
    }
    failure_ = first;
    return kept;
}

// ---- Parsing ------------------------------------------------------------------

namespace {

enum class LineKind { Other, Section, Key };

struct LineInfo {
    LineKind kind = LineKind::Other;
    QString name;  // section name or key, trimmed
    QString value; // key value, trimmed and unquoted
};

QString unquote(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

LineInfo classify(const QString& line)
{
    LineInfo info;
    const QString t = line.trimmed();
    if (t.isEmpty() || t.front() == QLatin1Char(';'))
        return info;
    if (t.front() == QLatin1Char('[')) {
        const int close = t.indexOf(QLatin1Char(']'));
        info.kind = LineKind::Section;
        info.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return info;
    }
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return info;
    info.name = t.left(eq).trimmed();
    if (info.name.isEmpty())
        return info;
    info.kind = LineKind::Key;
    info.value = unquote(t.mid(eq + 1).trimmed());
    return info;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A section's lines: the header at `header`, its body up to (not including) `end`.
struct SectionRange {
    int header;
    int end;
};

std::vector<SectionRange> sectionsNamed(const QStringList& lines, const QString& section)
{
    std::vector<SectionRange> out;
    const QString wanted = section.trimmed();
    for (int i = 0; i < lines.size(); ++i) {
        const LineInfo info = classify(lines[i]);
        if (info.kind != LineKind::Section)
            continue;
        if (!out.empty() && out.back().end < 0)
            out.back().end = i;
        if (sameName(info.name, wanted))
            out.push_back({i, -1});
    }
    if (!out.empty() && out.back().end < 0)
        out.back().end = int(lines.size());
    return out;
}

// Index of the first line that holds the key, or -1.
int findKey(const QStringList& lines, const std::vector<SectionRange>& sections, const QString& key, LineInfo* found)
{
    const QString wanted = key.trimmed();
    for (const SectionRange& r : sections) {
        for (int i = r.header + 1; i < r.end; ++i) {
            LineInfo info = classify(lines[i]);
            if (info.kind == LineKind::Key && sameName(info.name, wanted)) {
                if (found)
                    *found = std::move(info);
                return i;
            }
        }
    }
    return -1;
}

// Texts go on one line of their own; a line break inside would split the file.
QString oneLine(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// Reading trims blanks and removes enclosing quotes; a value that would lose
// something that way is written inside quotes, so it reads back unchanged.
QString encodeValue(const QString& value)
{
    const QString v = oneLine(value);
    bool quote = v != v.trimmed();
    if (!quote && v.size() >= 2) {
        const QChar first = v.front();
        quote = (first == QLatin1Char('"') || first == QLatin1Char('\'')) && v.back() == first;
    }
    return quote ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

// Folded "section\nkey", the index of a key among all sections.
QString keyIndex(const QString& section, const QString& key)
{
    return section.trimmed().toCaseFolded() + QLatin1Char('\n') + key.trimmed().toCaseFolded();
}

// The lines of a text as the profile functions see them: CR LF, a lone LF
// and a lone CR each end a line (files from old editors end their lines with
// CR alone).
template <typename Char, typename Decode>
QStringList splitAtLineEnds(const Char* p, qsizetype n, Decode decode)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && p[end] != Char('\r') && p[end] != Char('\n'))
            ++end;
        lines.append(decode(p + start, end - start));
        if (end < n && p[end] == Char('\r') && end + 1 < n && p[end + 1] == Char('\n'))
            ++end;
        start = end + 1;
    }
    return lines;
}

// Applies many writes to the lines of a file in one pass: the lines are
// classified once and the keys indexed, so a change costs the same whether it
// sets one key or thirty. The result is what WriteString one after the other
// would have made of the lines.
class TLineEditor {
public:
    explicit TLineEditor(QStringList lines)
        : lines_(std::move(lines))
    {
        QString section;     // folded name of the current section
        int header = -1;     // its header line
        bool first = false;  // the first section of that name
        auto closeSection = [&](int end) {
            if (!first)
                return;
            int at = end;
            while (at > header + 1 && lines_[at - 1].trimmed().isEmpty())
                --at;
            insertAt_.insert(section, at);
        };
        for (int i = 0; i < lines_.size(); ++i) {
            const LineInfo info = classify(lines_[i]);
            if (info.kind == LineKind::Section) {
                closeSection(i);
                section = info.name.toCaseFolded();
                header = i;
                first = !insertAt_.contains(section);
            } else if (info.kind == LineKind::Key && header >= 0) {
                const QString index = section + QLatin1Char('\n') + info.name.toCaseFolded();
                if (!keyLine_.contains(index)) // the first one wins
                    keyLine_.insert(index, i);
            }
        }
        closeSection(int(lines_.size()));
    }

    // section and key trimmed and on one line; value as it goes into the file.
    void Set(const QString& section, const QString& key, const QString& value)
    {
        const QString foldedSection = section.toCaseFolded();
        const QString index = foldedSection + QLatin1Char('\n') + key.toCaseFolded();
        if (const auto at = keyLine_.constFind(index); at != keyLine_.constEnd()) {
            // Keep the spelling of the key as it stands in the file.
            const QString line = classify(lines_[*at]).name + QLatin1Char('=') + value;
            if (lines_[*at] != line) {
                lines_[*at] = line;
                changed_ = true;
            }
            return;
        }
        changed_ = true;
        if (const auto added = added_.constFind(index); added != added_.constEnd()) {
            QString& line = slot(*added);
            line = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;
            return;
        }
        const QString line = key + QLatin1Char('=') + value;
        if (const auto at = insertAt_.constFind(foldedSection); at != insertAt_.constEnd()) {
            // After the last line of the section that is not blank.
            QStringList& list = inserted_[*at];
            list.append(line);
            added_.insert(index, {*at, -1, int(list.size()) - 1});
            return;
        }
        // A new section straight after the last line: the profile functions
        // never write a blank line before a section.
        auto known = newSection_.constFind(foldedSection);
        if (known == newSection_.constEnd()) {
            known = newSection_.insert(foldedSection, int(appended_.size()));
            appended_.push_back({QLatin1Char('[') + section + QLatin1Char(']')});
        }
        QStringList& list = appended_[std::size_t(*known)];
        list.append(line);
        added_.insert(index, {-1, *known, int(list.size()) - 1});
    }

    bool Changed() const { return changed_; }

    QStringList Result() const
    {
        QStringList out;
        out.reserve(lines_.size() + qsizetype(added_.size()) + qsizetype(appended_.size()));
        for (int i = 0; i <= lines_.size(); ++i) {
            if (const auto it = inserted_.find(i); it != inserted_.end())
                out.append(it->second);
            if (i < lines_.size())
                out.append(lines_[i]);
        }
        for (const QStringList& section : appended_)
            out.append(section);
        return out;
    }

private:
    struct TSlot {
        int InsertAt; // a line inserted before this line of the file, or -1
        int Section;  // a line of this appended section, or -1
        int Index;
    };
    QString& slot(const TSlot& s)
    {
        return s.InsertAt >= 0 ? inserted_[s.InsertAt][s.Index] : appended_[std::size_t(s.Section)][s.Index];
    }

    QStringList lines_;
    QHash<QString, int> keyLine_;            // folded "section\nkey": the line of its first key
    QHash<QString, int> insertAt_;           // folded section: where a new key of it goes
    std::map<int, QStringList> inserted_;    // new keys before a line of the file
    std::vector<QStringList> appended_;      // new sections, header first
    QHash<QString, int> newSection_;         // folded section: its place in appended_
    QHash<QString, TSlot> added_;            // the keys this editor added
    bool changed_ = false;
};

} // namespace

IniFile::TText IniFile::Decode(const QByteArray& bytes)
{
    TText text;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        // UTF-16 of the mark's byte order, taken unit by unit (a lone
        // surrogate comes back as it was; an odd last byte is dropped).
        text.Encoding = b[0] == 0xFF ? TEncoding::Utf16LE : TEncoding::Utf16BE;
        const bool little = text.Encoding == TEncoding::Utf16LE;
        std::vector<char16_t> units(std::size_t((n - 2) / 2));
        for (std::size_t i = 0; i < units.size(); ++i) {
            const unsigned char lo = b[2 + 2 * i + (little ? 0 : 1)];
            const unsigned char hi = b[2 + 2 * i + (little ? 1 : 0)];
            units[i] = char16_t(lo | (hi << 8));
        }
        text.Lines = splitAtLineEnds(units.data(), qsizetype(units.size()), [](const char16_t* p, qsizetype size) {
            return QString(reinterpret_cast<const QChar*>(p), size);
        });
        return text;
    }
    // Each line on its own, UTF-8 when valid, else Windows-1252; a UTF-8
    // byte-order mark before the first line is dropped.
    text.Lines = splitAtLineEnds(bytes.constData(), n, [](const char* p, qsizetype size) {
        return DecodeLine(p, std::size_t(size));
    });
    if (!text.Lines.isEmpty() && text.Lines.front().startsWith(QChar(0xFEFF)))
        text.Lines.front().remove(0, 1);
    return text;
}

QByteArray IniFile::Encode(const TText& text)
{
    if (text.Encoding == TEncoding::Lines)
        return EncodeLines(text.Lines);
    const bool little = text.Encoding == TEncoding::Utf16LE;
    QByteArray out;
    qsizetype size = 2;
    for (const QString& line : text.Lines)
        size += 2 * (line.size() + 2);
    out.reserve(size);
    auto put = [&](char16_t u) {
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        out.append(little ? lo : hi);
        out.append(little ? hi : lo);
    };
    put(0xFEFF);
    for (const QString& line : text.Lines) {
        for (const QChar c : line)
            put(c.unicode());
        put(u'\r');
        put(u'\n');
    }
    return out;
}

// ---- IniFile -------------------------------------------------------------------

IniFile::IniFile(const QString& fileName)
    : fileName_(ResolveIniName(fileName))
{
}

IniFile::TText IniFile::load() const
{
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Decode(f.readAll());
}

bool IniFile::loadForChange(TText& text) const
{
    // A file that is there but cannot be read (no read permission, a link
    // to nowhere, a read error) must not be replaced by one that holds only
    // the new key: the change fails and the file stays as it is.
    text = {};
    const QFileInfo fi(fileName_);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    text = Decode(bytes);
    return true;
}

bool IniFile::save(const TText& text) const
{
    return WriteWholeFile(fileName_, Encode(text), &failure_);
}

bool IniFile::beginChange(const FileLock& lock, TText& text) const
{
    failure_ = {};
    if (!lock.Locked()) {
        failure_ = {fileName_, WriteFailureReason(lock.Error())};
        return false;
    }
    if (!loadForChange(text)) {
        failure_ = {fileName_, PlatformText(TPlatformText::WriteUnreadable)};
        return false;
    }
    return true;
}

namespace {

QString readValue(const QStringList& lines, const QString& section, const QString& key, const QString& defaultValue)
{
    LineInfo info;
    if (findKey(lines, sectionsNamed(lines, section), key, &info) < 0)
        return defaultValue;
    return info.value;
}

QStringList readSectionValues(const QStringList& lines, const QString& section)
{
    QStringList out;
    QStringList seen;
    for (const SectionRange& r : sectionsNamed(lines, section)) {
        for (int i = r.header + 1; i < r.end; ++i) {
            const LineInfo info = classify(lines[i]);
            if (info.kind != LineKind::Key || seen.contains(info.name, Qt::CaseInsensitive))
                continue;
            seen.append(info.name);
            out.append(info.name + QLatin1Char('=') + info.value);
        }
    }
    return out;
}

QStringList keysOf(const QStringList& sectionValues)
{
    QStringList keys;
    for (const QString& line : sectionValues)
        keys.append(line.left(line.indexOf(QLatin1Char('='))));
    return keys;
}

QStringList readSections(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines) {
        const LineInfo info = classify(line);
        if (info.kind == LineKind::Section && !out.contains(info.name, Qt::CaseInsensitive))
            out.append(info.name);
    }
    return out;
}

} // namespace

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return readValue(load().Lines, section, key, defaultValue);
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    return WriteValues({{section, key, value}});
}

bool IniFile::WriteValues(const std::vector<TIniValue>& values)
{
    TText text;
    const FileLock lock(fileName_);
    if (!beginChange(lock, text))
        return false;
    bool named = true;
    TLineEditor editor(std::move(text.Lines));
    for (const TIniValue& v : values) {
        const QString sectionName = oneLine(v.Section).trimmed();
        const QString keyName = oneLine(v.Key).trimmed();
        if (sectionName.isEmpty() || keyName.isEmpty()) {
            named = false;
            continue;
        }
        editor.Set(sectionName, keyName, encodeValue(v.Value));
    }
    if (editor.Changed()) {
        text.Lines = editor.Result();
        if (!save(text))
            return false;
    }
    return named;
}

bool IniFile::SectionExists(const QString& section) const
{
    return !sectionsNamed(load().Lines, section).empty();
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    const QStringList lines = load().Lines;
    return findKey(lines, sectionsNamed(lines, section), key, nullptr) >= 0;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    return keysOf(ReadSectionValues(section));
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    return readSectionValues(load().Lines, section);
}

QStringList IniFile::ReadSections() const
{
    return readSections(load().Lines);
}

bool IniFile::EraseSection(const QString& section)
{
    TText text;
    const FileLock lock(fileName_);
    if (!beginChange(lock, text))
        return false;
    QStringList& lines = text.Lines;
    const std::vector<SectionRange> sections = sectionsNamed(lines, section);
    if (sections.empty())
        return true;
    for (auto it = sections.rbegin(); it != sections.rend(); ++it)
        lines.erase(lines.begin() + it->header, lines.begin() + it->end);
    return save(text);
}

bool IniFile::DeleteKey(const QString& section, const QString& key)
{
    TText text;
    const FileLock lock(fileName_);
    if (!beginChange(lock, text))
        return false;
    QStringList& lines = text.Lines;
    const std::vector<SectionRange> sections = sectionsNamed(lines, section);
    bool changed = false;
    for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
        for (int i = it->end - 1; i > it->header; --i) {
            const LineInfo info = classify(lines[i]);
            if (info.kind == LineKind::Key && sameName(info.name, key.trimmed())) {
                lines.removeAt(i);
                changed = true;
            }
        }
    }
    return changed ? save(text) : true;
}

bool IniFile::CreateSection(const QString& section)
{
    const QString name = oneLine(section).trimmed();
    if (name.isEmpty())
        return false;
    TText text;
    const FileLock lock(fileName_);
    if (!beginChange(lock, text))
        return false;
    if (!sectionsNamed(text.Lines, name).empty())
        return true;
    text.Lines.append(QLatin1Char('[') + name + QLatin1Char(']'));
    return save(text);
}

// ---- IniFileSnapshot -----------------------------------------------------------

IniFileSnapshot::IniFileSnapshot(const QString& fileName)
    : fileName_(ResolveIniName(fileName))
{
    QFile f(fileName_);
    if (f.open(QIODevice::ReadOnly))
        lines_ = IniFile::Decode(f.readAll()).Lines;
    QString section;
    bool inSection = false;
    for (const QString& line : std::as_const(lines_)) {
        const LineInfo info = classify(line);
        if (info.kind == LineKind::Section) {
            section = info.name;
            inSection = true;
        } else if (info.kind == LineKind::Key && inSection) {
            const QString index = keyIndex(section, info.name);
            if (!values_.contains(index)) // the first of two equal keys wins
                values_.insert(index, info.value);
        }
    }
}

QString IniFileSnapshot::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return values_.value(keyIndex(section, key), defaultValue);
}

bool IniFileSnapshot::WriteString(const QString&, const QString&, const QString&)
{
    failure_ = {fileName_, WriteFailedReason()};
    return false;
}

bool IniFileSnapshot::SectionExists(const QString& section) const
{
    return !sectionsNamed(lines_, section).empty();
}

bool IniFileSnapshot::ValueExists(const QString& section, const QString& key) const
{
    return values_.contains(keyIndex(section, key));
}

QStringList IniFileSnapshot::ReadSection(const QString& section) const
{
    return keysOf(readSectionValues(lines_, section));
}

QStringList IniFileSnapshot::ReadSectionValues(const QString& section) const
{
    return readSectionValues(lines_, section);
}

QStringList IniFileSnapshot::ReadSections() const
{
    return readSections(lines_);
}

bool IniFileSnapshot::EraseSection(const QString&)
{
    failure_ = {fileName_, WriteFailedReason()};
    return false;
}

bool IniFileSnapshot::DeleteKey(const QString&, const QString&)
{
    failure_ = {fileName_, WriteFailedReason()};
    return false;
}

bool IniFile::CanOpenForWriting(const QString& fileName, TWriteFailure* why)
{
    const auto refuse = [&](int err) {
        if (why != nullptr)
            *why = {fileName, WriteFailureReason(err)};
        return false;
    };
    const QFileInfo fi(fileName);
    const QFileInfo dir(fi.absolutePath());
    if (!dir.isDir()) {
        // The system tells a missing folder from a file in a folder's place.
        const int d = ::open(QFile::encodeName(dir.filePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int err = d < 0 ? errno : ENOTDIR;
        if (d >= 0)
            ::close(d);
        return refuse(err);
    }
    if (fi.isDir())
        return refuse(EISDIR);
    if (fi.exists() && !fi.isFile()) {
        if (why != nullptr)
            *why = {fileName, PlatformText(TPlatformText::WriteNotAFile)};
        return false;
    }
    // Every write replaces the file through a temporary file beside it.
    const QByteArray probe = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.ini-probe-XXXXXX"));
    QByteArray name = probe;
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return refuse(errno);
    ::close(fd);
    ::unlink(name.constData());
    const int file = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (file < 0)
        return refuse(errno);
    ::close(file);
    return true;
}

bool IniFile::CanOpenForReading(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly);
}

// ---- Places --------------------------------------------------------------------

namespace {
QString withSlash(QString dir)
{
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString UserConfigDirectory()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return withSlash(xdg);
    return withSlash(QDir::homePath() + QStringLiteral("/.config"));
}

QString WindowsDirectory()
{
    const QString forced = qEnvironmentVariable("VALDRAN_WINDOWS_DIR");
    if (!forced.isEmpty())
        return withSlash(forced);
    return UserConfigDirectory() + QStringLiteral("valdran/");
}

QString UserTempDirectory(TWriteFailure* why)
{
    // TMPDIR as given: QDir::tempPath() would fall back to /tmp silently.
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    const QString dir = withSlash(base) + QStringLiteral("valdran-") + QString::number(::getuid());
    const auto refuse = [&](int err) {
        if (why != nullptr)
            *why = {dir + QLatin1Char('/'), WriteFailureReason(err)};
        return QString();
    };
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(errno);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return refuse(errno);
    // Not a folder of this user's own: nothing of the user goes in there.
    if (!S_ISDIR(st.st_mode))
        return refuse(ENOTDIR);
    if (st.st_uid != ::getuid())
        return refuse(EACCES);
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return refuse(errno);
    return dir + QLatin1Char('/');
}

bool MakeFolderPath(const QString& path)
{
    // A home folder that is missing (not mounted yet, a user without one) is
    // not ours to make: it would be made with our rights and without what
    // belongs in it.
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString wanted = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const bool belowHome = home != QLatin1String("/")
        && (wanted == home || wanted.startsWith(home + QLatin1Char('/')));
    if (belowHome && !QFileInfo(home).isDir())
        return false;
    return QDir().mkpath(wanted) && QFileInfo(wanted).isDir();
}

QString ResolveIniName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return fileName;
    return WindowsDirectory() + fileName;
}

} // namespace platform
