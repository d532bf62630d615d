#include "platform/IniFile.h"

#include "platform/CharCopy.h"
#include "platform/PlatformTexts.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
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

// A settings file holds many short lines: the bytes are looked at sixteen at
// a time, not one by one and not with a call of the library per line.

// The first CR or LF at or after i, or n.
qsizetype NextLineEnd(const char* p, qsizetype n, qsizetype i)
{
#ifdef VALDRAN_CHARS_SSE2
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned ends = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (ends != 0)
            return i + std::countr_zero(ends);
    }
#endif
    while (i < n && p[i] != '\r' && p[i] != '\n')
        ++i;
    return i;
}

// Whether the bytes from the first one of 0x80 and above to the end of its
// line are no UTF-8. Text in Windows-1252 ("f\xFCr") shows that at its first
// letter; only what may be UTF-8 is checked to the end.
bool NotUtf8From(const char* high, const char* end)
{
    const auto lead = static_cast<unsigned char>(*high);
    if (lead < 0xC2 || lead > 0xF4 || end - high < 2 || (static_cast<unsigned char>(high[1]) & 0xC0) != 0x80)
        return true;
    return !IsValidUtf8(high, std::size_t(end - high));
}

// The first byte of 0x80 and above in [p, end), or end.
const char* FirstHighByte(const char* p, const char* end)
{
#ifdef VALDRAN_CHARS_SSE2
    for (; end - p >= 16; p += 16) {
        const unsigned high = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
        if (high != 0)
            return p + std::countr_zero(high);
    }
#endif
    while (p < end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

// The text of an INI file as it lies on disk. Its lines are found at once
// (CR LF, a lone LF and a lone CR each end one: files from old editors end
// their lines with CR alone), but a line is decoded only when it is asked for,
// and a line of Windows-1252 that nobody changes goes back into the file as
// it came, with a CR LF. So a change of a few keys in a large file costs
// little more than reading and writing it.
class TIniLines {
public:
    using TEncoding = IniFile::TEncoding;

    explicit TIniLines(const QByteArray& bytes)
        : bytes_(bytes)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes_.constData());
        const qsizetype n = bytes_.size();
        if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
            // UTF-16 of the mark's byte order, taken unit by unit (a lone
            // surrogate comes back as it was; an odd last byte is dropped).
            encoding_ = b[0] == 0xFF ? TEncoding::Utf16LE : TEncoding::Utf16BE;
            const bool little = encoding_ == TEncoding::Utf16LE;
            units_.resize((n - 2) / 2);
            char16_t* u = reinterpret_cast<char16_t*>(units_.data());
            for (qsizetype i = 0; i < units_.size(); ++i) {
                const unsigned char first = b[2 + 2 * i], second = b[3 + 2 * i];
                u[i] = little ? char16_t(first | (second << 8)) : char16_t(second | (first << 8));
            }
            split(u, units_.size(), 0);
            bytes_.clear();
            return;
        }
        // A UTF-8 byte-order mark before the first line is dropped.
        const qsizetype start = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
        split(bytes_.constData(), n, start);
    }

    TEncoding Encoding() const { return encoding_; }
    int Count() const { return int(spans_.size()); }
    // The lines that are sections' headers, in file order.
    const std::vector<int>& Headers() const { return headers_; }

    // Single-byte lines each UTF-8 when valid, else Windows-1252.
    QString Line(int i) const
    {
        const TSpan& s = spans_[std::size_t(i)];
        if (encoding_ == TEncoding::Lines)
            return DecodeLine(bytes_.constData() + s.Begin, std::size_t(s.End - s.Begin));
        return units_.mid(s.Begin, s.End - s.Begin);
    }

    // Whether the line is a section's header, without decoding any other.
    bool IsSection(int i) const
    {
        const TSpan& s = spans_[std::size_t(i)];
        for (qsizetype k = s.Begin; k < s.End; ++k) {
            const char16_t c = encoding_ == TEncoding::Lines ? char16_t(static_cast<unsigned char>(bytes_[k]))
                                                              : units_[k].unicode();
            if (c == u'[')
                return true;
            if (c >= 0x80) // a blank of its own? the decoded line decides
                return classify(Line(i)).kind == LineKind::Section;
            if (!QChar(c).isSpace())
                return false;
        }
        return false;
    }

    // Whether line i goes back into the file as it came, line end included,
    // when nobody changes it: a line of ASCII or of Windows-1252 bytes ended
    // by CR LF. (Bytes that are no UTF-8 were read as Windows-1252 and would
    // be written back the same.)
    bool StaysAsItCame(int i) const
    {
        const TSpan& s = spans_[std::size_t(i)];
        if (encoding_ != TEncoding::Lines || !s.Crlf)
            return false;
        const char* p = bytes_.constData() + s.Begin;
        const char* end = bytes_.constData() + s.End;
        const char* high = FirstHighByte(p, end);
        return high == end || NotUtf8From(high, end); // ASCII before it
    }
    // Lines first..last (StaysAsItCame each) as they came.
    QByteArrayView AsTheyCame(int first, int last) const
    {
        const qsizetype begin = spans_[std::size_t(first)].Begin;
        return QByteArrayView(bytes_.constData() + begin, spans_[std::size_t(last)].End + 2 - begin);
    }

    // The first character after the '[' of a section's header and the
    // blanks after it (0 when there is none); 0x80 and above when it is no
    // ASCII character.
    char16_t FirstInSection(int i) const
    {
        const TSpan& s = spans_[std::size_t(i)];
        bool open = false;
        for (qsizetype k = s.Begin; k < s.End; ++k) {
            const char16_t c = encoding_ == TEncoding::Lines ? char16_t(static_cast<unsigned char>(bytes_[k]))
                                                              : units_[k].unicode();
            if (c >= 0x80)
                return c;
            if (QChar(c).isSpace())
                continue;
            if (open)
                return c;
            open = c == u'[';
        }
        return 0;
    }

    // Line i as a write leaves a line it did not change: ended by CR LF, in
    // Windows-1252 where it can be.
    void AppendUnchanged(int i, QByteArray& out) const
    {
        const TSpan& s = spans_[std::size_t(i)];
        if (encoding_ == TEncoding::Lines) {
            AppendText(Line(i), out);
        } else {
            AppendUnits(QStringView(units_).mid(s.Begin, s.End - s.Begin), out);
        }
    }

    // A line of new text, ended by CR LF, in the file's encoding.
    void AppendText(const QString& text, QByteArray& out) const
    {
        if (encoding_ == TEncoding::Lines) {
            out.append(EncodeLine(text));
            out.append("\r\n", 2);
        } else {
            AppendUnits(text, out);
        }
    }

    // What a file of this encoding begins with.
    QByteArray Beginning() const
    {
        QByteArray out;
        if (encoding_ != TEncoding::Lines)
            put(0xFEFF, out);
        return out;
    }

private:
    struct TSpan {
        qsizetype Begin;
        qsizetype End;
        bool Crlf; // ended by CR LF in the file
    };

    // The end of the line that starts at start: the first CR or LF, or n.
    static qsizetype lineEnd(const char* p, qsizetype n, qsizetype start) { return NextLineEnd(p, n, start); }
    static qsizetype lineEnd(const char16_t* p, qsizetype n, qsizetype start)
    {
        qsizetype end = start;
        while (end < n && p[end] != u'\r' && p[end] != u'\n')
            ++end;
        return end;
    }

    // Finds the lines and, while they are at hand, the sections' headers.
    template <typename Char>
    void split(const Char* p, qsizetype n, qsizetype start)
    {
        spans_.reserve(std::size_t((n - start) / 32 + 1));
        while (start < n) {
            qsizetype end = lineEnd(p, n, start);
            const bool crlf = end + 1 < n && p[end] == Char('\r') && p[end + 1] == Char('\n');
            spans_.push_back({start, end, crlf});
            // Most lines begin with a letter: no header, and nothing to decode.
            const auto first = start < end ? unsigned(std::make_unsigned_t<Char>(p[start])) : 0u;
            if ((first == '[' || first <= ' ' || first >= 0x80) && IsSection(int(spans_.size()) - 1))
                headers_.push_back(int(spans_.size()) - 1);
            start = end + (crlf ? 2 : 1);
        }
    }

    void put(char16_t u, QByteArray& out) const
    {
        const char lo = char(u & 0xFF), hi = char(u >> 8);
        const bool little = encoding_ == TEncoding::Utf16LE;
        out.append(little ? lo : hi);
        out.append(little ? hi : lo);
    }
    void AppendUnits(QStringView text, QByteArray& out) const
    {
        for (const QChar c : text)
            put(c.unicode(), out);
        put(u'\r', out);
        put(u'\n', out);
    }

    QByteArray bytes_;
    QString units_;
    std::vector<TSpan> spans_;
    std::vector<int> headers_;
    TEncoding encoding_ = TEncoding::Lines;
};

// The sections of a file by name: the header line and the end of each range,
// in file order. Only the headers are found at once; the ranges of a name are
// made when that name is first asked for, and a header whose first letter
// cannot begin that name is not even decoded.
class TSectionIndex {
public:
    explicit TSectionIndex(const TIniLines& lines)
        : lines_(lines), headers_(lines.Headers())
    {
    }
    // Empty when there is no section of that (folded) name.
    const std::vector<SectionRange>& Ranges(const QString& folded) const
    {
        const std::lock_guard<std::mutex> guard(lock_);
        if (const auto it = ranges_.find(folded); it != ranges_.end())
            return it->second;
        std::vector<SectionRange> found;
        const char16_t first = folded.isEmpty() ? 0 : folded.front().unicode();
        for (std::size_t h = 0; h < headers_.size(); ++h) {
            const int i = headers_[h];
            const char16_t c = lines_.FirstInSection(i);
            if (first != 0 && first < 0x80 && c < 0x80 && QChar(c).toCaseFolded().unicode() != first)
                continue;
            if (classify(lines_.Line(i)).name.toCaseFolded() == folded)
                found.push_back({i, h + 1 < headers_.size() ? headers_[h + 1] : lines_.Count()});
        }
        return ranges_.emplace(folded, std::move(found)).first->second;
    }

private:
    const TIniLines& lines_;
    const std::vector<int>& headers_;
    mutable std::mutex lock_;
    mutable std::map<QString, std::vector<SectionRange>> ranges_; // references stay valid
};

// The first key of that name in the ranges, or -1; *value its value.
int findKeyIn(const TIniLines& lines, const std::vector<SectionRange>& ranges, const QString& key, LineInfo* found)
{
    for (const SectionRange& r : ranges) {
        for (int i = r.header + 1; i < r.end; ++i) {
            LineInfo info = classify(lines.Line(i));
            if (info.kind == LineKind::Key && sameName(info.name, key)) {
                if (found)
                    *found = std::move(info);
                return i;
            }
        }
    }
    return -1;
}

// Applies many writes to a file in one pass: only the sections written to
// are read line by line, so a change costs the same whether it sets one key
// or thirty. The result is what WriteString one after the other would have
// made of the file.
class TLineEditor {
public:
    TLineEditor(const TIniLines& lines, const TSectionIndex& sections)
        : lines_(lines), sections_(sections)
    {
    }

    // section and key trimmed and on one line; value as it goes into the file.
    void Set(const QString& section, const QString& key, const QString& value)
    {
        const QString foldedSection = section.toCaseFolded();
        const QString index = foldedSection + QLatin1Char('\n') + key.toCaseFolded();
        if (const auto added = added_.constFind(index); added != added_.constEnd()) {
            QString& line = slot(*added);
            line = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;
            return;
        }
        const std::vector<SectionRange>& ranges = sections_.Ranges(foldedSection);
        LineInfo info;
        const int at = ranges.empty() ? -1 : findKeyIn(lines_, ranges, key, &info);
        if (at >= 0) {
            // Keep the spelling of the key as it stands in the file.
            const QString line = info.name + QLatin1Char('=') + value;
            const auto old = replaced_.constFind(at);
            if ((old == replaced_.constEnd() ? lines_.Line(at) : *old) != line)
                replaced_.insert(at, line);
            return;
        }
        const QString line = key + QLatin1Char('=') + value;
        if (!ranges.empty()) {
            // After the last line of the first section of that name that is not blank.
            const SectionRange& r = ranges.front();
            int insertAt = r.end;
            while (insertAt > r.header + 1 && lines_.Line(insertAt - 1).trimmed().isEmpty())
                --insertAt;
            QStringList& list = inserted_[insertAt];
            list.append(line);
            added_.insert(index, {insertAt, -1, int(list.size()) - 1});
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

    bool Changed() const { return !replaced_.isEmpty() || !added_.isEmpty(); }

    // Writes the changed file. The lines nobody changed go from the reading
    // straight into the file, a run at a time; only the others are built in a
    // small buffer. False at the first write that failed.
    bool WriteTo(SafeFile& file) const
    {
        constexpr qsizetype Direct = 64 * 1024;
        QByteArray out = lines_.Beginning();
        bool written = true;
        auto flush = [&] {
            written = written && file.Write(out);
            out.clear();
        };
        auto emitRun = [&](int first, int last) {
            const QByteArrayView run = lines_.AsTheyCame(first, last);
            if (run.size() < Direct) {
                out.append(run);
            } else {
                flush();
                written = written && file.Write(run.data(), run.size());
            }
        };
        // Lines a..b-1 of the file, none of them changed.
        auto unchanged = [&](int a, int b) {
            int run = -1; // the first of the lines that go as they came, not yet written
            for (int i = a; i < b; ++i) {
                if (lines_.StaysAsItCame(i)) {
                    if (run < 0)
                        run = i;
                    continue;
                }
                if (run >= 0)
                    emitRun(run, i - 1);
                run = -1;
                lines_.AppendUnchanged(i, out);
            }
            if (run >= 0)
                emitRun(run, b - 1);
            if (out.size() >= Direct)
                flush();
        };

        // The lines where something changes, in file order; a line may have
        // new keys before it and be replaced itself.
        std::vector<int> marks;
        for (auto it = replaced_.cbegin(); it != replaced_.cend(); ++it)
            marks.push_back(it.key());
        for (const auto& insert : inserted_)
            marks.push_back(insert.first);
        std::sort(marks.begin(), marks.end());
        marks.erase(std::unique(marks.begin(), marks.end()), marks.end());

        int next = 0; // the first line of the file not written yet
        for (const int at : marks) {
            unchanged(next, at);
            next = at;
            if (const auto insert = inserted_.find(at); insert != inserted_.cend())
                for (const QString& line : insert->second)
                    lines_.AppendText(line, out);
            if (const auto line = replaced_.constFind(at); line != replaced_.constEnd()) {
                lines_.AppendText(*line, out);
                next = at + 1;
            }
        }
        unchanged(next, lines_.Count());
        for (const QStringList& section : appended_)
            for (const QString& line : section)
                lines_.AppendText(line, out);
        flush();
        return written;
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

    const TIniLines& lines_;
    const TSectionIndex& sections_;
    QHash<int, QString> replaced_;           // changed lines of the file
    std::map<int, QStringList> inserted_;    // new keys before a line of the file
    std::vector<QStringList> appended_;      // new sections, header first
    QHash<QString, int> newSection_;         // folded section: its place in appended_
    QHash<QString, TSlot> added_;            // the keys this editor added
};

} // namespace

struct TIniReading {
    explicit TIniReading(const QByteArray& bytes) : Lines(bytes), Sections(Lines) {}
    TIniLines Lines;
    TSectionIndex Sections;
};

namespace {

// What tells one state of a file from another: a save replaces the file
// (another inode), an editor changes its time.
struct TFileState {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    timespec Changed {};
    timespec Modified {};
    bool operator==(const TFileState& o) const
    {
        return Device == o.Device && Inode == o.Inode && Size == o.Size && Changed.tv_sec == o.Changed.tv_sec
            && Changed.tv_nsec == o.Changed.tv_nsec && Modified.tv_sec == o.Modified.tv_sec
            && Modified.tv_nsec == o.Modified.tv_nsec;
    }
};

std::optional<TFileState> StateOf(const QString& fileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return TFileState{st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
}

// The last reading of a file, kept until the next change of it: the
// settings read at start are saved at close, and a file that nobody changed
// in between is then neither read nor parsed a second time.
struct TLastReading {
    std::mutex Lock;
    QString File;
    TFileState State;
    std::shared_ptr<const TIniReading> Reading;
};

TLastReading& LastReading()
{
    static TLastReading last;
    return last;
}

void KeepReading(const QString& fileName, const TFileState& state, std::shared_ptr<const TIniReading> reading)
{
    TLastReading& last = LastReading();
    const std::lock_guard<std::mutex> guard(last.Lock);
    last.File = fileName;
    last.State = state;
    last.Reading = std::move(reading);
}

// The kept reading when the file is still in the state it was read in.
std::shared_ptr<const TIniReading> KeptReading(const QString& fileName)
{
    TLastReading& last = LastReading();
    const std::lock_guard<std::mutex> guard(last.Lock);
    if (!last.Reading || last.File != fileName)
        return nullptr;
    const std::optional<TFileState> now = StateOf(fileName);
    if (!now || !(*now == last.State))
        return nullptr;
    return last.Reading;
}

void ForgetReading(const QString& fileName)
{
    TLastReading& last = LastReading();
    const std::lock_guard<std::mutex> guard(last.Lock);
    if (last.File == fileName) {
        last.File.clear();
        last.Reading.reset();
    }
}

} // namespace

IniFile::TText IniFile::Decode(const QByteArray& bytes)
{
    const TIniLines lines(bytes);
    TText text;
    text.Encoding = lines.Encoding();
    text.Lines.reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        text.Lines.append(lines.Line(i));
    return text;
}

QByteArray IniFile::Encode(const TText& text)
{
    if (text.Encoding == TEncoding::Lines)
        return EncodeLines(text.Lines);
    QByteArray bom;
    bom.append(text.Encoding == TEncoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF", 2);
    const TIniLines units(bom);
    QByteArray out = units.Beginning();
    for (const QString& line : text.Lines)
        units.AppendText(line, out);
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

bool IniFile::loadForChange(QByteArray& bytes) const
{
    // A file that is there but cannot be read (no read permission, a link
    // to nowhere, a read error) must not be replaced by one that holds only
    // the new key: the change fails and the file stays as it is.
    bytes.clear();
    const QFileInfo fi(fileName_);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    QFile f(fileName_);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

bool IniFile::save(const TText& text) const
{
    return WriteWholeFile(fileName_, Encode(text), &failure_);
}

bool IniFile::beginChange(const FileLock& lock, QByteArray& bytes) const
{
    failure_ = {};
    if (!lock.Locked()) {
        failure_ = TWriteFailure::FromError(fileName_, lock.Error());
        return false;
    }
    if (!loadForChange(bytes)) {
        failure_ = {fileName_, 0, WriteReason(TPlatformText::WriteUnreadable)};
        return false;
    }
    return true;
}

bool IniFile::beginChange(const FileLock& lock, TText& text) const
{
    QByteArray bytes;
    if (!beginChange(lock, bytes))
        return false;
    text = Decode(bytes);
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
    const FileLock lock(fileName_);
    // Read at start and not changed since: no second reading of a large file.
    std::shared_ptr<const TIniReading> reading = lock.Locked() ? KeptReading(fileName_) : nullptr;
    if (!reading) {
        QByteArray bytes;
        if (!beginChange(lock, bytes))
            return false;
        reading = std::make_shared<const TIniReading>(bytes);
    }
    failure_ = {};
    bool named = true;
    TLineEditor editor(reading->Lines, reading->Sections);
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
        ForgetReading(fileName_);
        SafeFile file(fileName_);
        if (!(file.Open() && editor.WriteTo(file) && file.Commit())) {
            failure_ = file.WriteFailure();
            return false;
        }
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
    const std::optional<TFileState> before = StateOf(fileName_);
    QFile f(fileName_);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    parsed_ = std::make_shared<const TIniReading>(bytes);
    // Kept for a change that follows, unless the file changed while it was read.
    const std::optional<TFileState> after = StateOf(fileName_);
    if (before && after && *before == *after && f.error() == QFileDevice::NoError)
        KeepReading(fileName_, *after, parsed_);
}

IniFileSnapshot::~IniFileSnapshot() = default;

QStringList IniFileSnapshot::lines() const
{
    QStringList out;
    for (int i = 0; i < parsed_->Lines.Count(); ++i)
        out.append(parsed_->Lines.Line(i));
    return out;
}

QString IniFileSnapshot::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    LineInfo info;
    const auto& ranges = parsed_->Sections.Ranges(section.trimmed().toCaseFolded());
    return findKeyIn(parsed_->Lines, ranges, key.trimmed(), &info) < 0 ? defaultValue : info.value;
}

bool IniFileSnapshot::WriteString(const QString&, const QString&, const QString&)
{
    failure_ = {fileName_, 0, WriteFailedReason()};
    return false;
}

bool IniFileSnapshot::SectionExists(const QString& section) const
{
    return !parsed_->Sections.Ranges(section.trimmed().toCaseFolded()).empty();
}

bool IniFileSnapshot::ValueExists(const QString& section, const QString& key) const
{
    const auto& ranges = parsed_->Sections.Ranges(section.trimmed().toCaseFolded());
    return findKeyIn(parsed_->Lines, ranges, key.trimmed(), nullptr) >= 0;
}

QStringList IniFileSnapshot::ReadSection(const QString& section) const
{
    return keysOf(readSectionValues(lines(), section));
}

QStringList IniFileSnapshot::ReadSectionValues(const QString& section) const
{
    return readSectionValues(lines(), section);
}

QStringList IniFileSnapshot::ReadSections() const
{
    return readSections(lines());
}

bool IniFileSnapshot::EraseSection(const QString&)
{
    failure_ = {fileName_, 0, WriteFailedReason()};
    return false;
}

bool IniFileSnapshot::DeleteKey(const QString&, const QString&)
{
    failure_ = {fileName_, 0, WriteFailedReason()};
    return false;
}

bool IniFile::CanOpenForWriting(const QString& fileName, TWriteFailure* why)
{
    const auto refuse = [&](int err) {
        if (why != nullptr)
            *why = TWriteFailure::FromError(fileName, err);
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
            *why = {fileName, 0, WriteReason(TPlatformText::WriteNotAFile)};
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
            *why = TWriteFailure::FromError(dir + QLatin1Char('/'), err);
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
