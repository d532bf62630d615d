#pragma once
// Reading archive files: the line reader, the header-line parser, the
// time-stamp parser, the substitute characters and leading zeros.
//
// An archive is TAB-separated text with CR LF line ends. The header runs up to
// the first line of at least 4 characters that starts with 'O'; its lines are
// ";KEY=value", the meta line "M" (designation, device number, device type),
// the value names "#" and the units "E". The data lines that follow hold the
// ordinal number, the time stamp and the values.
#include "evaluation/EvaluationState.h"
#include "platform/DateTimeValue.h"
#include "platform/LocaleFormats.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform { class MessagePump; }
struct TArchiveReadScratch;

// Results of ParseHeaderLine.
enum THeaderLineResult : uint8_t {
    hlHeader = 0,          // a header line: key and value are set
    hlNoHeader = 1,        // no header line: key and value are empty
    hlEndOfHeader = 3,     // the "O" line that ends the header
    hlLogbookRefused = 4,  // a logbook meta line while logbooks are not allowed:
                           // the caller stops reading this file
};

// Per-line callback: 1 go on, any other value stop.
using TArchiveLineCallback = std::function<uint8_t(const QString& line)>;

// Texts taken from archives (header keys and values, data fields) are cut to
// this many characters.
constexpr int ArchiveTextLength = 132;

// The longest line handed on, in bytes. No archive line comes near it (its
// fields are cut at ArchiveTextLength anyway); a longer line, such as a file
// of NUL bytes without a line end, is cut there and the rest of it skipped,
// so reading holds no more than this of any file.
constexpr std::size_t MaxArchiveLineBytes = 64 * 1024;

class TArchiveReader {
public:
    explicit TArchiveReader(TEvaluationState& state);
    ~TArchiveReader();
    TArchiveReader(const TArchiveReader&) = delete;
    TArchiveReader& operator=(const TArchiveReader&) = delete;

    // The pump let through after every line; the program's default pump
    // unless another one is set.
    void SetPump(platform::MessagePump* pump) { pump_ = pump; }

    // Reads Settings.ArchivPfad + CurrentArchiveFile line by line and hands
    // every line to the callback. Before opening, the RV-device flag is set to
    // 1 and the device type is emptied. Stops at the end of the file, on a
    // read error, when Abort is set after a line, or when the callback answers
    // anything but 1. A file that cannot be opened, is no regular file or is
    // empty yields no line.
    // Lines end at CR LF, LF or a lone CR; a line longer than
    // MaxArchiveLineBytes is cut there. A file that starts with the byte-order
    // mark of UTF-16 is read as UTF-16; a UTF-8 byte-order mark is passed over.
    // A name found in State.NativeArchiveNames opens by the bytes kept there.
    // A last line without a line end that holds fewer fields than the
    // value-name line declares is still being written (a transfer still
    // appending): it is no reading and is not handed on, but counted.
    void ReadArchiveLines(const TArchiveLineCallback& callback);
    // Whether the last ReadArchiveLines opened its file.
    bool LastFileOpened() const { return lastFileOpened_; }
    // Lines of the last file that were left out as unreadable (its last
    // line, when it was cut short); counted once its end was reached.
    int LastFileLinesLeftOut() const { return lastFileLinesLeftOut_; }

    // Classifies one line; see THeaderLineResult. Key and value are cut to
    // ArchiveTextLength, except the value-name ("#") and unit ("E") lines,
    // whose value is kept whole: their fields become the lines of the value.
    uint8_t ParseHeaderLine(const QString& line, QString& key, QString& value);

    // Reads a time stamp (field 1 of a data line): first by the platform's
    // formats, then by the layouts "dd.mm.yyyy hh:mm:ss",
    // "dd.mm.yy hh:mm:ss" and "yy/mm/dd hh:mm:ss". The layout found is kept in
    // the state's DateLayout (DayPos 255: none). 0 when the text cannot be read.
    platform::DateTimeValue ParseTimestamp(QStringView text);

private:
    // Resets what a file's header may change, before the file is opened.
    void StartFile();
    // Opens the current archive: a descriptor, or -1 when it is no regular
    // file that can be read.
    int OpenCurrentArchive();
    // ParseTimestamp for a text not read by the formats' short way.
    platform::DateTimeValue ParseTimestampGeneral(QStringView text);
    bool TryLayout(QStringView text, int layout);
    bool LayoutAccepts(QStringView text, const TDateLayout& l, QChar sep) const;
    platform::DateTimeValue ReadByLayout(QStringView text) const;

    TEvaluationState& state_;
    platform::MessagePump* pump_;
    bool lastFileOpened_ = false;
    int lastFileLinesLeftOut_ = 0;
    // The archive directory's bytes, for the directory they were made of.
    QString nativeDirectoryOf_;
    QByteArray nativeDirectory_;
    bool nativeDirectoryKnown_ = false;
    // The read buffer and line text, kept between reads.
    std::unique_ptr<TArchiveReadScratch> scratch_;
    // The date part of the time stamp read last with the platform's formats.
    platform::LocaleFormats::DateParseCache dateParse_;
};

// A key line (";KEY=value", at least 4 characters): the key is the text from
// the second character up to the first '=', the value the rest; each cut to
// ArchiveTextLength. False for any other line and for a ';' line without '='.
bool SplitKeyLine(QStringView line, QStringView& key, QStringView& value);

// Replaces the device substitute characters by their letters:
// [ Ä, ^ Ö, ] Ü, < ä, @ ö, > ü, ? ß, { °.
void ConvertSpecialChars(QString& text);

// Removes leading '0' characters while more than one character is left and the
// second is no decimal separator ("007" 7, "0.5" and "0,5" stay, "000" 0).
// (The table text of a number field: FormatNumberText in FieldShaping.h.)
void StripLeadingZeros(QString& text);
