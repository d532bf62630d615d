#include "evaluation/ArchiveReader.h"

#include "evaluation/FieldShaping.h"
#include "evaluation/HeaderKeys.h"
#include "platform/DirectoryEntries.h"
#include "platform/LocaleFormats.h"
#include "platform/MessagePump.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

constexpr std::size_t ReadBufferSize = 64 * 1024;

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The fields of a line split at TAB: entry 0 is the text before the first TAB.
QStringList SplitAtTabs(QStringView text)
{
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == QLatin1Char('\t')) {
            fields.append(text.mid(start, i - start).left(ArchiveTextLength).toString());
            start = i + 1;
        }
    }
    return fields;
}

// The fields of a line as the lines of one text: each TAB becomes a line feed,
// and a line feed ends the last field.
QString FieldsAsLines(QStringView rest)
{
    QString value(rest.size() + 1, Qt::Uninitialized);
    QChar* out = value.data();
    for (qsizetype i = 0; i < rest.size(); ++i)
        out[i] = rest[i] == u'\t' ? QChar(u'\n') : rest[i];
    out[rest.size()] = u'\n';
    return value;
}

bool HasLogbookMarker(QStringView text)
{
    return text.contains(u"Audit Trail") || text.contains(u"audit trail") || text.contains(u"Logbuch")
        || text.contains(u"logbook");
}

// The designation of a meta line, shortened: with ArcDesc the text inside the
// last parentheses, otherwise everything up to the end of its first run of
// digits.
QString ShortDesignation(const QString& designation, bool arcDesc)
{
    if (arcDesc) {
        const qsizetype open = designation.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            const qsizetype close = designation.indexOf(QLatin1Char(')'), open + 1);
            const QString inner = close < 0 ? designation.mid(open + 1) : designation.mid(open + 1, close - open - 1);
            if (!inner.isEmpty())
                return inner;
        }
    }
    for (qsizetype i = 0; i + 1 < designation.size(); ++i) {
        if (IsAsciiDigit(designation[i]) && !IsAsciiDigit(designation[i + 1]))
            return designation.left(i + 1);
    }
    return designation;
}

// Cuts bytes into lines. A line ends at LF, at CR LF and at a lone CR (files
// from old Macintosh programs and some transfers end their lines so). A line
// longer than MaxArchiveLineBytes is cut there, at a character's start, and
// the rest of it skipped: only the carry of one such line is held, whatever
// the file holds.
class TLineSplitter {
public:
    // Hands every line that ends in data to deliver (bytes, size) -> bool;
    // false as soon as deliver answers false.
    template<class Deliver>
    bool Feed(const char* data, std::size_t size, Deliver& deliver)
    {
        std::size_t pos = 0;
        if (afterCr_ && size > 0) {
            afterCr_ = false;
            if (data[0] == '\n')
                pos = 1;   // the LF of a CR LF cut by the buffer's end
        }
        // The next LF and CR from pos on (size when there is none), each
        // looked for once per buffer however the other one ends lines.
        std::size_t lf = 0, cr = 0;
        bool lfKnown = false, crKnown = false;
        while (pos < size) {
            if (!lfKnown || lf < pos) {
                const void* p = std::memchr(data + pos, '\n', size - pos);
                lf = p != nullptr ? std::size_t(static_cast<const char*>(p) - data) : size;
                lfKnown = true;
            }
            if (!crKnown || cr < pos) {
                const void* p = std::memchr(data + pos, '\r', size - pos);
                cr = p != nullptr ? std::size_t(static_cast<const char*>(p) - data) : size;
                crKnown = true;
            }
            const std::size_t end = std::min(lf, cr);
            if (end == size) {
                Carry(data + pos, size - pos);
                break;
            }
            bool goOn;
            if (carry_.isEmpty() && !skipping_) {
                goOn = deliver(data + pos, CutLength(data + pos, end - pos));
            } else {
                Carry(data + pos, end - pos);
                goOn = deliver(carry_.constData(), std::size_t(carry_.size()));
                carry_.clear();
                skipping_ = false;
            }
            pos = end + 1;
            if (data[end] == '\r') {
                if (pos < size && data[pos] == '\n')
                    ++pos;
                else if (pos == size)
                    afterCr_ = true;
            }
            if (!goOn)
                return false;
        }
        return true;
    }

    // The last line when the file does not end with a line end.
    template<class Deliver>
    void Finish(Deliver& deliver)
    {
        if (!carry_.isEmpty())
            deliver.LastLine(carry_.constData(), std::size_t(carry_.size()));
        carry_.clear();
        skipping_ = false;
    }

private:
    // The length of a line of size bytes as handed on: whole up to the
    // bound, else cut before the UTF-8 character that the bound falls in.
    static std::size_t CutLength(const char* data, std::size_t size)
    {
        if (size <= MaxArchiveLineBytes)
            return size;
        std::size_t n = MaxArchiveLineBytes;
        while (n > 0 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80)
            --n;
        return n;
    }

    // Keeps the start of a line that did not end in this buffer.
    void Carry(const char* data, std::size_t size)
    {
        if (skipping_)
            return;
        const std::size_t room = MaxArchiveLineBytes - std::size_t(carry_.size());
        // One byte beyond the bound shows whether a character is cut there.
        carry_.append(data, qsizetype(std::min(size, room + 1)));
        if (std::size_t(carry_.size()) > MaxArchiveLineBytes) {
            carry_.truncate(qsizetype(CutLength(carry_.constData(), std::size_t(carry_.size()))));
            skipping_ = true;
        }
    }

    QByteArray carry_;      // the start of a line that did not end inside the buffer
    bool skipping_ = false; // the line in the carry was cut: its rest is passed over
    bool afterCr_ = false;  // the buffer before ended with a CR
};

// Hands the lines of one file to the callback and follows the file's layout
// as far as the reader needs it: where the header ends and how many fields
// the value-name line declares.
class TLineDelivery {
public:
    TLineDelivery(const TArchiveLineCallback& callback, QString& line, platform::MessagePump* pump, const bool& abort)
        : callback_(callback), line_(line), pump_(pump), abort_(abort)
    {
    }

    // One line without its line end; false when reading stops.
    bool operator()(const char* data, std::size_t size)
    {
        ++delivered_;
        MakeText(data, size);
        if (inHeader_)
            FollowHeader();
        const uint8_t result = callback_(line_);
        if (pump_ != nullptr)
            pump_->PumpSometimes();
        return !abort_ && result == 1;
    }

    // The last line, which has no line end. A data line with fewer fields
    // than the value-name line declares is still being written (a transfer
    // still appending): it is no reading and is left out.
    void LastLine(const char* data, std::size_t size)
    {
        const bool cut = !inHeader_ && declaredFields_ > 0
                         && std::count(data, data + size, '\t') + 1 < declaredFields_;
        if (cut)
            ++leftOut_;
        else
            (*this)(data, size);
    }

    int Delivered() const { return delivered_; }
    int LeftOut() const { return leftOut_; }

    // Lets messages through in the middle of a line; false when the abort
    // flag is then set.
    bool PumpWithinLine()
    {
        if (pump_ != nullptr)
            pump_->PumpSometimes();
        return !abort_;
    }

private:
    // The line as text. Plain ASCII lines (nearly all of them) are widened
    // into the one text reused from line to line, in one pass that also
    // collects the high bits: a loop without an early exit, which the
    // compiler turns into vector code. Others are decoded.
    void MakeText(const char* data, std::size_t size)
    {
        line_.resize(qsizetype(size));
        char16_t* out = reinterpret_cast<char16_t*>(line_.data());
        unsigned char high = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned char c = static_cast<unsigned char>(data[i]);
            high |= c;
            out[i] = char16_t(c);
        }
        if ((high & 0x80) != 0)
            line_ = platform::DecodeLine(data, size);
    }

    // Header lines are those of at least 4 characters up to the "O" line.
    void FollowHeader()
    {
        if (line_.size() <= 3)
            return;
        if (line_[0] == u'#')
            declaredFields_ = line_.count(u'\t') + 1;
        else if (line_[0] == u'O')
            inHeader_ = false;
    }

    const TArchiveLineCallback& callback_;
    QString& line_;
    platform::MessagePump* pump_;
    const bool& abort_;
    int delivered_ = 0;
    int leftOut_ = 0;
    bool inHeader_ = true;
    qsizetype declaredFields_ = 0;
};

// Closes a file descriptor when it goes out of scope.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Reads up to size bytes: how many, 0 at the end of the file, -1 on a read
// error.
qint64 ReadBlock(int fd, char* data, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0 || errno != EINTR)
            return qint64(got);
    }
}

} // namespace

// What reading keeps from file to file: the read buffer (a scan reads
// thousands of files; a fresh block each time costs more than reading a
// header) and the text of a line.
struct TArchiveReadScratch {
    std::unique_ptr<char[]> Block{new char[ReadBufferSize]};
    QString Line;
};

namespace {

// Lends the reader's scratch to one read and takes it back after; a read
// started while another one lets messages through gets one of its own.
class TScratchLoan {
public:
    explicit TScratchLoan(std::unique_ptr<TArchiveReadScratch>& home)
        : home_(home), scratch_(home ? std::move(home) : std::make_unique<TArchiveReadScratch>())
    {
    }
    ~TScratchLoan() { home_ = std::move(scratch_); }
    TScratchLoan(const TScratchLoan&) = delete;
    TScratchLoan& operator=(const TScratchLoan&) = delete;
    TArchiveReadScratch* operator->() const { return scratch_.get(); }

private:
    std::unique_ptr<TArchiveReadScratch>& home_;
    std::unique_ptr<TArchiveReadScratch> scratch_;
};

// Reads the file in blocks and cuts them into lines for deliver. True when
// the end of the file was reached (its last line, if it has no line end, is
// left in the splitter); false when reading stopped: a read error, the
// callback's answer or the abort flag.
bool FeedLines(int fd, char* block, TLineSplitter& splitter, TLineDelivery& deliver)
{
    // A file in UTF-16 (with its byte-order mark, as Windows editors save
    // "Unicode") is read as the same lines in UTF-8; a UTF-8 byte-order mark
    // would stand before the first line's kind character.
    std::optional<QStringDecoder> utf16;
    bool first = true;
    for (;;) {
        const qint64 got = ReadBlock(fd, block, ReadBufferSize);
        if (got < 0)
            return false;   // read error: the file ends here
        if (got == 0)
            return true;
        const char* data = block;
        std::size_t size = std::size_t(got);
        if (first) {
            first = false;
            const auto* b = reinterpret_cast<const unsigned char*>(data);
            if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE)
                utf16.emplace(QStringConverter::Utf16LE);
            else if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF)
                utf16.emplace(QStringConverter::Utf16BE);
            else if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
                data += 3;
                size -= 3;
            }
        }
        const int before = deliver.Delivered();
        bool goOn;
        if (utf16) {
            // The decoder skips the byte-order mark and keeps a character
            // cut at the buffer's end for the next read.
            const QString text = utf16->decode(QByteArrayView(data, qsizetype(size)));
            const QByteArray bytes = text.toUtf8();
            goOn = splitter.Feed(bytes.constData(), std::size_t(bytes.size()), deliver);
        } else {
            goOn = splitter.Feed(data, size, deliver);
        }
        // Within one long line (a file of NUL bytes) the abort button and
        // repainting work as they do between lines.
        if (!goOn || (deliver.Delivered() == before && !deliver.PumpWithinLine()))
            return false;
    }
}

} // namespace

TArchiveReader::TArchiveReader(TEvaluationState& state)
    : state_(state), pump_(&platform::MessagePump::Default())
{
}

TArchiveReader::~TArchiveReader() = default;

void TArchiveReader::ReadArchiveLines(const TArchiveLineCallback& callback)
{
    StartFile();
    const TFileDescriptor file(OpenCurrentArchive());
    if (file.Get() < 0)
        return;
    lastFileOpened_ = true;
    const TScratchLoan scratch(scratch_);
    TLineDelivery deliver(callback, scratch->Line, pump_, state_.Abort);
    TLineSplitter splitter;
    if (FeedLines(file.Get(), scratch->Block.get(), splitter, deliver)) {
        splitter.Finish(deliver);
        lastFileLinesLeftOut_ = deliver.LeftOut();
    }
}

void TArchiveReader::StartFile()
{
    // A meta line of the file may set the family and the device type.
    state_.RVDevice = 1;
    state_.DeviceType.clear();
    lastFileOpened_ = false;
    lastFileLinesLeftOut_ = 0;
}

int TArchiveReader::OpenCurrentArchive()
{
    // The directory's bytes are made once for all the files of a scan.
    if (!nativeDirectoryKnown_ || nativeDirectoryOf_ != state_.Settings.ArchivPfad) {
        nativeDirectoryOf_ = state_.Settings.ArchivPfad;
        nativeDirectory_ = QFile::encodeName(nativeDirectoryOf_);
        nativeDirectoryKnown_ = true;
    }
    // A name that is no UTF-8 opens by the bytes the scan found for it.
    QByteArray path = nativeDirectory_;
    const auto native = state_.NativeArchiveNames.constFind(state_.CurrentArchiveFile);
    path += native != state_.NativeArchiveNames.cend() ? *native : QFile::encodeName(state_.CurrentArchiveFile);
    // Only a regular file is an archive: a link to a device would give bytes
    // for ever, a pipe would never end.
    return platform::OpenRegularFileForReading(path);
}

uint8_t TArchiveReader::ParseHeaderLine(const QString& line, QString& key, QString& value)
{
    key.clear();
    value.clear();
    if (line.size() <= 3)
        return hlNoHeader;

    const QChar kind = line[0];
    const QStringView rest = QStringView(line).mid(1);
    switch (kind.unicode()) {
    case u';': {
        QStringView k, v;
        if (!SplitKeyLine(line, k, v))
            return hlNoHeader;
        key = k.toString();
        value = v.toString();
        return hlHeader;
    }
    case u'M': {
        if (HasLogbookMarker(rest)) {
            if (!state_.LogbooksAllowed)
                return hlLogbookRefused;
            state_.ValueArchive = false;
        }
        key = HeaderKeyTable[hkDevNo].Key + QLatin1Char('A');
        const QStringList fields = SplitAtTabs(rest);
        state_.ValueNames = fields;
        if (fields.size() <= 2) {
            value = FieldsAsLines(rest).left(ArchiveTextLength);
            return hlHeader;
        }
        // A line without a type field leaves the device type and family as
        // they stand (the reader empties them when a file starts).
        if (fields.size() > 3) {
            state_.DeviceType = fields[3];
            const QString& type = state_.DeviceType;
            if (type.size() == 5 && type[0] == QLatin1Char('Q') && type[1] == QLatin1Char('M')
                && type[2] == QLatin1Char('4') && type[4] == QLatin1Char('0'))
                state_.RVDevice = 0;
        }
        QString designation = fields[1];
        if (!designation.isEmpty())
            designation = QLatin1Char('/') + ShortDesignation(designation, state_.Settings.ArcDesc);
        value = (fields[2] + designation).left(ArchiveTextLength);
        return hlHeader;
    }
    case u'#':
        key = HeaderKeyTable[hkValueNames].Key;
        value = FieldsAsLines(rest);
        return hlHeader;
    case u'E':
        key = HeaderKeyTable[hkUnits].Key;
        value = FieldsAsLines(rest);
        return hlHeader;
    case u'O':
        return hlEndOfHeader;
    default:
        return hlNoHeader;
    }
}

bool TArchiveReader::LayoutAccepts(QStringView text, const TDateLayout& l, QChar sep) const
{
    // Positions are 1-based.
    return text.size() == qsizetype(l.SecondPos) + 1
        && text[l.MonthPos - 2] == sep && text[l.MonthPos + 1] == sep
        && text[l.HourPos + 1] == QLatin1Char(':') && text[l.MinutePos + 1] == QLatin1Char(':');
}

bool TArchiveReader::TryLayout(QStringView text, int layout)
{
    TDateLayout& l = state_.DateLayout;
    QChar sep = QLatin1Char('.');
    switch (layout) {
    case 1: l.DayPos = 1; l.MonthPos = 4; l.YearPos = 7; l.YearLen = 4; break;
    case 2: l.DayPos = 1; l.MonthPos = 4; l.YearPos = 7; l.YearLen = 2; break;
    default: l.YearPos = 1; l.YearLen = 2; l.MonthPos = 4; l.DayPos = 7; sep = QLatin1Char('/'); break;
    }
    l.HourPos = l.YearPos > l.DayPos ? uint8_t(l.YearPos + l.YearLen + 1) : uint8_t(l.DayPos + 3);
    l.MinutePos = uint8_t(l.HourPos + 3);
    l.SecondPos = uint8_t(l.MinutePos + 3);
    return LayoutAccepts(text, l, sep);
}

platform::DateTimeValue TArchiveReader::ReadByLayout(QStringView text) const
{
    const TDateLayout& l = state_.DateLayout;
    // A part that is not all digits ("1X") makes the stamp unreadable: read
    // as 0 it would stand for another time and overwrite that time's line.
    bool digits = true;
    auto part = [&text, &digits](int pos, int len) {
        const QStringView t = text.mid(pos - 1, len);
        int value = 0;
        for (const QChar c : t) {
            if (!IsAsciiDigit(c))
                digits = false;
            else
                value = value * 10 + int(c.unicode() - u'0');
        }
        return value;
    };
    const int day = part(l.DayPos, 2);
    const int month = part(l.MonthPos, 2);
    int year = part(l.YearPos, l.YearLen);
    if (l.YearLen == 2)
        year += year < 80 ? 2000 : 1900;
    const int hour = part(l.HourPos, 2);
    const int minute = part(l.MinutePos, 2);
    const int second = part(l.SecondPos, 2);
    if (!digits)
        return 0.0;
    platform::DateTimeValue date = 0, time = 0;
    if (!platform::TryEncodeDate(year, month, day, date)
        || !platform::TryEncodeTime(hour, minute, second, 0, time))
        return 0.0;
    return platform::ComposeDateTime(date, time);
}

platform::DateTimeValue TArchiveReader::ParseTimestamp(QStringView text)
{
    // Lines of one day share the date part: it is read once, and the time
    // of the common stamp by position (same answers).
    platform::DateTimeValue value = 0;
    if (platform::LocaleFormats::Current().TryParseHeldDayStamp(text, value, dateParse_) && value != 0.0)
        return value;
    return ParseTimestampGeneral(text);
}

platform::DateTimeValue TArchiveReader::ParseTimestampGeneral(QStringView text)
{
    if (text.isEmpty())
        return 0.0;
    platform::DateTimeValue value = 0;
    if (platform::LocaleFormats::Current().TryParseDateTime(text, value, dateParse_) && value != 0.0)
        return value;

    // The layout found last is tried first: an archive keeps its layout, and
    // the layouts exclude each other, so the order does not change the result.
    const TDateLayout& l = state_.DateLayout;
    int known = 0;
    if (l.DayPos == 1 && l.YearLen == 4)
        known = 1;
    else if (l.DayPos == 1 && l.YearLen == 2)
        known = 2;
    else if (l.DayPos == 7)
        known = 3;
    if (known != 0 && TryLayout(text, known))
        return ReadByLayout(text);
    for (int layout = 1; layout <= 3; ++layout) {
        if (layout != known && TryLayout(text, layout))
            return ReadByLayout(text);
    }
    state_.DateLayout.DayPos = 255;
    return 0.0;
}

bool SplitKeyLine(QStringView line, QStringView& key, QStringView& value)
{
    if (line.size() <= 3 || line[0] != u';')
        return false;
    const QStringView rest = line.mid(1);
    const qsizetype eq = rest.indexOf(u'=');
    if (eq < 0)
        return false;
    key = rest.left(eq).left(ArchiveTextLength);
    value = rest.mid(eq + 1).left(ArchiveTextLength);
    return true;
}

void ConvertSpecialChars(QString& text)
{
    QChar* p = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        switch (p[i].unicode()) {
        case u'[': p[i] = QChar(u'Ä'); break;
        case u'^': p[i] = QChar(u'Ö'); break;
        case u']': p[i] = QChar(u'Ü'); break;
        case u'<': p[i] = QChar(u'ä'); break;
        case u'@': p[i] = QChar(u'ö'); break;
        case u'>': p[i] = QChar(u'ü'); break;
        case u'?': p[i] = QChar(u'ß'); break;
        case u'{': p[i] = QChar(u'°'); break;
        default: break;
        }
    }
}

void StripLeadingZeros(QString& text)
{
    const qsizetype n = LeadingZeroCount(text);
    if (n > 0)
        text.remove(0, n);
}
