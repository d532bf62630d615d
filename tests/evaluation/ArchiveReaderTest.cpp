/*
 * Tests for TArchiveReader: splitting archive files into lines, classifying header lines, reading
 * time stamps, and two helpers for number texts. Each test builds a TEvaluationState and a reader
 * on it, and the reader sees later changes to that state, such as the ArcDesc and LogbooksAllowed
 * settings and the Abort flag. ReaderFixture adds a MessagePump whose action counts its runs, so a
 * test can check how often messages were let through during a read. The callback given to
 * ReadArchiveLines gets each line; answering 1 reads on, and any other answer tested (0, 3, 4)
 * stops the read. Time-stamp tests swap the platform's date formats with ScopedLocaleFormats, so
 * both the platform path and the fallback layouts are exercised.
 */
#include "evaluation/ArchiveReader.h"
#include "evaluation/HeaderKeys.h"
#include "platform/LocaleFormats.h"
#include "platform/MessagePump.h"

#include "support/ArchiveGenerator.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Day-first date with four-digit year and 24-hour time, so the platform itself reads stamps like
// "14.03.2004 06:00:00".
LocaleFormats German()
{
    return LocaleFormats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
}

// Month-first date with two-digit year and 12-hour time, which cannot read the dotted stamps, so
// the reader has to fall back to its own layouts.
LocaleFormats English()
{
    return LocaleFormats(QStringLiteral("M/d/yy"), QStringLiteral("h:mm:ss AP"));
}

// Date and time are encoded apart and then joined; the time parts default to midnight.
DateTimeValue At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return ComposeDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s));
}

// Comparisons go through whole seconds, so two values that differ only below one second in their
// floating form count as equal.
int64_t Seconds(DateTimeValue v)
{
    return ToWholeSeconds(v);
}

// A reader over a state pointing at one file, with a pump of its own that
// counts its runs.
struct ReaderFixture {
    TEvaluationState state;
    MessagePump pump{0};
    // Counts the pump's action runs; tests compare it with the number of lines handed on.
    int pumps = 0;
    // Declared after state and pump, so both are constructed before the reader and destroyed after
    // it.
    TArchiveReader reader{state};

    ReaderFixture(const QString& directory, const QString& file)
    {
        // Exactly one trailing slash: "/tmp/a" becomes "/tmp/a/", while "/tmp/a/" stays as it is.
        state.Settings.ArchivPfad = directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
        state.CurrentArchiveFile = file;
        // Replaces the pump's action so that each run is counted instead.
        pump.SetAction([this] { ++pumps; });
        reader.SetPump(&pump);
    }

    // Collects every line the reader hands on; the callback gives the same answer for each line,
    // and 1, the default, reads to the end.
    QStringList readAll(uint8_t answer = 1)
    {
        QStringList lines;
        reader.ReadArchiveLines([&lines, answer](const QString& line) {
            lines.append(line);
            return answer;
        });
        return lines;
    }
};

QString FixtureDir()
{
    return testsupport::fixturePath(QStringLiteral("archives"));
}

} // namespace

// ---- Line reader ------------------------------------------------------------

TEST(ReadArchiveLines, HandsEveryLineWithoutItsLineEnd)
{
    ReaderFixture f(FixtureDir(), QStringLiteral("Messwerte.AGR"));
    const QStringList lines = f.readAll();
    ASSERT_EQ(lines.size(), 19);
    EXPECT_EQ(lines[0], QStringLiteral(";DATERO=15.03.2004 08:00:00"));
    // The line is handed on as read; the reader does not turn the '>' into a letter, unlike the
    // value stored by the header scan further down.
    EXPECT_EQ(lines[4], QStringLiteral(";CUSTNAME=M>ller Überland"));   // Windows-1252 byte
    EXPECT_EQ(lines[15], QStringLiteral("O\t\t\t"));
    EXPECT_EQ(lines[18], QStringLiteral("3\t14.03.2004 00:37:12\t00012351\t0001235,1\t8\t0x8104"));
    // With the pump built by the fixture, it runs once after each line, 19 runs for 19 lines.
    EXPECT_EQ(f.pumps, 19);   // messages let through after every line
}

TEST(ReadArchiveLines, LoneLineFeedAndLoneCrEndALineAndTheLastLineNeedsNoEnd)
{
    ReaderFixture f(FixtureDir(), QStringLiteral("Zeilenenden.AGR"));
    const QStringList lines = f.readAll();
    // The empty string is an empty line kept in place; "mit CR" was ended by a lone CR.
    const QStringList expected = {QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("drei"),
                                  QString(), QStringLiteral("fünf"), QStringLiteral("mit CR"), QStringLiteral("sechs")};
    EXPECT_EQ(lines, expected);
}

// Archives as editors and transfers leave them: lone CR line ends, UTF-16
// with its byte-order mark ("Unicode" of Windows editors), a UTF-8 mark. And
// a transfer still appending: a last line without a line end is still being
// written when it is a data line with fewer fields than the value-name line
// declares; it is not handed on, but counted. Any other last line is handed on.
TEST(ReadArchiveLines, EveryKindOfLineEndAndByteOrderMark)
{
    // Mixes CR LF, lone CR and lone LF, ends with a last line that has no line end, and holds '€',
    // which is outside Latin-1, so the UTF-16 and UTF-8 decodings are put to the test.
    const QString text = QStringLiteral(";CUSTNAME=Müller\r\n;DEVNOA=4711\rM\t3\t4711\tRV100\nO\t\t\t\r\n1\t2€");
    const QStringList expected = {QStringLiteral(";CUSTNAME=Müller"), QStringLiteral(";DEVNOA=4711"),
                                  QStringLiteral("M\t3\t4711\tRV100"), QStringLiteral("O\t\t\t"),
                                  QStringLiteral("1\t2€")};
    // Writes the byte-order mark, then each UTF-16 unit as two bytes in the chosen order; 'M'
    // (U+004D) becomes 4D 00 in little endian and 00 4D in big endian.
    auto utf16 = [](const QString& text, bool littleEndian) {
        QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const char high = char(u >> 8), low = char(u & 0xFF);
            bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
        }
        return bytes;
    };
    QByteArray crOnly = text.toUtf8();
    // CR LF must become CR before lone LFs are replaced; the other way round would turn each CR LF
    // into CR CR and add an empty line, as the "CR CR LF" case shows.
    crOnly.replace("\r\n", "\r").replace('\n', '\r');
    // The value-name line declares four fields (#, Zeit, VA, VB); a data line appended without a
    // line end is judged against that count.
    const QByteArray head = "#\tZeit\tVA\tVB\r\nE\t\tm3\tm3\r\nO\t\t\t\r\n1\t01.01.2024 01:45:00\t5\t6\r\n";
    const QStringList headLines = {QStringLiteral("#\tZeit\tVA\tVB"), QStringLiteral("E\t\tm3\tm3"),
                                   QStringLiteral("O\t\t\t"), QStringLiteral("1\t01.01.2024 01:45:00\t5\t6")};
    // Expected result when the appended last line is handed on whole after the four head lines.
    auto withHead = [&headLines](const char* last) { return headLines + QStringList{QString::fromLatin1(last)}; };

    // For a last line with no line end: "value cut" and "time stamp cut" have fewer than four
    // fields and are left out (counted once); four or five fields, a line end, no value-name line,
    // or a line still in the header hand it on.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
        int leftOut = 0;
    } cases[] = {
        {"mixed CR LF, CR, LF", text.toUtf8(), expected},
        {"lone CR only", crOnly, expected},
        {"CR CR LF", "a\r\r\nb", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"UTF-16 LE with BOM", utf16(text, true), expected},
        {"UTF-16 BE with BOM", utf16(text, false), expected},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + text.toUtf8(), expected},
        {"Windows-1252 with lone CR", ";CUSTNAME=M\xfcller\rO\t\t\t", {QStringLiteral(";CUSTNAME=Müller"), QStringLiteral("O\t\t\t")}},
        // The last line still being written, and last lines that are whole.
        {"value cut", head + "9\t01.01.2024 02:00:00\t10", headLines, 1},
        {"time stamp cut", head + "9\t01.01.20", headLines, 1},
        {"UTF-16, value cut", utf16(QString::fromLatin1(head + "9\t01.01.2024 02:00:00\t10"), true), headLines, 1},
        {"complete, no line end", head + "9\t01.01.2024 02:00:00\t10\t20", withHead("9\t01.01.2024 02:00:00\t10\t20")},
        {"an event code beyond the fields", head + "9\t01.01.2024 02:00:00\t10\t20\t0x8104",
         withHead("9\t01.01.2024 02:00:00\t10\t20\t0x8104")},
        {"short but ended", head + "9\t01.01.2024 02:00:00\t10\r\n", withHead("9\t01.01.2024 02:00:00\t10")},
        {"no value-name line", "O\t\t\t\r\n9\t01.01.2024 02:00:00",
         {QStringLiteral("O\t\t\t"), QStringLiteral("9\t01.01.2024 02:00:00")}},
        {"still in the header", "#\tZeit\tVA\tVB\r\nM\t3 (Mess", {QStringLiteral("#\tZeit\tVA\tVB"), QStringLiteral("M\t3 (Mess")}},
    };
    // The same file name is rewritten for each case, and each case gets a new fixture, so
    // LastFileLinesLeftOut reports only that case's file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("a.AGR")), c.bytes));
        ReaderFixture f(dir.path(), QStringLiteral("a.AGR"));
        EXPECT_EQ(f.readAll(), c.lines) << c.name;
        EXPECT_EQ(f.reader.LastFileLinesLeftOut(), c.leftOut) << c.name;
    }
}

TEST(ReadArchiveLines, EmptyMissingAndDirectoryGiveNoLine)
{
    // An empty file, a file that is not there, and an empty name, which leaves only the directory
    // as the path.
    for (const QString& name : {QStringLiteral("Leer.AGR"), QStringLiteral("Fehlt.AGR"), QString()}) {
        ReaderFixture f(FixtureDir(), name);
        f.state.RVDevice = 0;
        // Set to values that differ from the reset ones, so the reset shows even when no line is
        // read.
        f.state.DeviceType = QStringLiteral("QM410");
        EXPECT_TRUE(f.readAll().isEmpty()) << name.toStdString();
        // The family and device type are reset before the file is opened.
        EXPECT_EQ(f.state.RVDevice, 1);
        EXPECT_TRUE(f.state.DeviceType.isEmpty());
        // With no line read the pump never runs.
        EXPECT_EQ(f.pumps, 0);
    }
}

TEST(ReadArchiveLines, LinesLongerThanTheBufferAndLineEndsAcrossItsEdge)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // CR as the last byte of the first 64 KiB block, its LF the first of the next.
    QByteArray edge(65535, 'y');
    edge[0] = 'a';
    // Longer than MaxArchiveLineBytes; the test expects only the first MaxArchiveLineBytes
    // characters, and the rest of the line is dropped rather than handed on as more lines.
    const QByteArray longLine(200000, 'x');
    // A line of exactly the bound, and one that reaches it inside a
    // two-byte character: it is cut before that character.
    const QByteArray atBound(qsizetype(MaxArchiveLineBytes), 'b');
    // MaxArchiveLineBytes - 1 single bytes, then two-byte 'ü's: the first 'ü' would take the last
    // byte allowed and one more, so the line ends at the 'c's.
    const QByteArray cutCharacter = QByteArray(qsizetype(MaxArchiveLineBytes) - 1, 'c') + QString(100, QChar(u'ü')).toUtf8();
    const QByteArray before = edge + "\r\n" + longLine + "\r\n" + atBound + "\r\n" + cutCharacter + "\r\n";
    // A lone CR as the last byte of a block: the next block starts a line.
    const qsizetype crAt = (before.size() / 65536 + 1) * 65536 - 1;
    // Filler that pushes the lone CR to crAt; its length can be zero but never negative, since
    // crAt is at least before.size().
    const QByteArray loneCr(crAt - before.size(), 'z');
    const QByteArray bytes = before + loneCr + "\rNeu\r\nEnde\r\n";
    // Makes sure the lone CR really sits on the last byte of a block before the reader is tested.
    ASSERT_EQ(bytes.indexOf("\rNeu"), crAt);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("lang.AGR")), bytes));

    ReaderFixture f(dir.path(), QStringLiteral("lang.AGR"));
    const QStringList lines = f.readAll();
    // Seven lines: edge, the cut long line, atBound, the cut 'c' line, the filler, "Neu" and
    // "Ende"; neither CR at a block edge adds an empty line.
    ASSERT_EQ(lines.size(), 7);
    // 65535 characters: the CR of the split CR LF is not part of the line.
    EXPECT_EQ(lines[0].size(), 65535);
    EXPECT_FALSE(lines[0].endsWith(QLatin1Char('\r')));
    // Longer than any archive line: cut at the bound, the line after it whole.
    EXPECT_EQ(lines[1], QString(qsizetype(MaxArchiveLineBytes), QLatin1Char('x')));
    EXPECT_EQ(lines[2], QString::fromLatin1(atBound));
    EXPECT_EQ(lines[3], QString(qsizetype(MaxArchiveLineBytes) - 1, QLatin1Char('c')));
    EXPECT_EQ(lines[4], QString::fromLatin1(loneCr));
    EXPECT_EQ(lines[5], QStringLiteral("Neu"));
    EXPECT_EQ(lines[6], QStringLiteral("Ende"));
}

TEST(ReadArchiveLines, StopsWhenTheCallbackAnswersOtherThanOne)
{
    // Each answer other than 1 stops at once, so only the first line is collected; the line that
    // got the answer is still counted.
    for (uint8_t answer : {uint8_t(0), uint8_t(3), uint8_t(4)}) {
        ReaderFixture f(FixtureDir(), QStringLiteral("Messwerte.AGR"));
        EXPECT_EQ(f.readAll(answer).size(), 1) << int(answer);
    }
    ReaderFixture f(FixtureDir(), QStringLiteral("Messwerte.AGR"));
    int count = 0;
    // Stops on the first line starting with 'O', the end-of-header line "O\t\t\t" at index 15 of
    // this file.
    f.reader.ReadArchiveLines([&count](const QString& line) -> uint8_t {
        ++count;
        return line.startsWith(QLatin1Char('O')) ? 3 : 1;
    });
    // Sixteen calls: the fifteen lines before it and the 'O' line itself.
    EXPECT_EQ(count, 16);
}

TEST(ReadArchiveLines, AbortSetWhileMessagesPassStopsAfterThatLine)
{
    ReaderFixture f(FixtureDir(), QStringLiteral("Messwerte.AGR"));
    // The abort button is clicked while the pump lets messages through.
    f.pump.SetAction([&f] {
        if (++f.pumps == 5)
            f.state.Abort = true;
    });
    // The fifth run follows the fifth line, and the read ends there, so five lines are collected.
    EXPECT_EQ(f.readAll().size(), 5);
}

TEST(ReadArchiveLines, ThrottledPumpRunsFarLessThanOncePerLine)
{
    QTemporaryDir dir;
    testsupport::ArchiveParams params;
    params.days = 30;
    ASSERT_TRUE(testsupport::WriteArchive(dir.filePath(QStringLiteral("a.AGR")), params));
    ReaderFixture f(dir.path(), QStringLiteral("a.AGR"));
    // A long interval, restarted just before the read; the test expects only a single pump run
    // over every line of a 30-day archive.
    f.pump.SetIntervalMs(60000);
    f.pump.Restart();
    // Expected header lines: 8 fixed, 3 per channel and 4 more; for 2 channels that would be 8 + 6
    // + 4 = 18.
    const int headerLines = 8 + 3 * params.channels + 4;
    EXPECT_EQ(f.readAll().size(), headerLines + testsupport::ArchiveDataLineCount(params));
    EXPECT_EQ(f.pumps, 1);
}

// ---- Header lines -----------------------------------------------------------

TEST(ParseHeaderLine, KeyLines)
{
    TEvaluationState state;
    TArchiveReader reader(state);
    QString key, value;
    // The key runs from after ';' to the first '='; everything after it, further '=' included, is
    // the value.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral(";CUSTNO=12=3"), key, value), hlHeader);
    EXPECT_EQ(key, QStringLiteral("CUSTNO"));
    EXPECT_EQ(value, QStringLiteral("12=3"));

    // Without an '=' the line is no header line, and the value is emptied.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral(";CUSTNO"), key, value), hlNoHeader);
    EXPECT_TRUE(value.isEmpty());

    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral(";CUSTNAME="), key, value), hlHeader);
    EXPECT_EQ(key, QStringLiteral("CUSTNAME"));
    EXPECT_TRUE(value.isEmpty());

    // Key and value are cut to 132 characters.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral(";CUSTNAME=") + QString(300, QLatin1Char('n')), key, value), hlHeader);
    EXPECT_EQ(value.size(), 132);
    EXPECT_EQ(reader.ParseHeaderLine(QLatin1Char(';') + QString(200, QLatin1Char('K')) + QStringLiteral("=1"), key, value), hlHeader);
    EXPECT_EQ(key.size(), 132);
    EXPECT_EQ(value, QStringLiteral("1"));
}

TEST(ParseHeaderLine, ShortLinesEndOfHeaderAndOthers)
{
    TEvaluationState state;
    TArchiveReader reader(state);
    QString key = QStringLiteral("alt"), value = QStringLiteral("alt");
    // Key and value are emptied even when the line is not a header line, so nothing is kept from
    // an earlier call.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("O"), key, value), hlNoHeader);
    EXPECT_TRUE(key.isEmpty());
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("O\t\t"), key, value), hlNoHeader);
    // Two TABs after 'O' are not enough, three end the header; "OBIS-Ende" also ends it.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("O\t\t\t"), key, value), hlEndOfHeader);
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("OBIS-Ende"), key, value), hlEndOfHeader);
    EXPECT_EQ(reader.ParseHeaderLine(QString(), key, value), hlNoHeader);
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("1\t14.03.2004 00:15:00\t1"), key, value), hlNoHeader);
    // A data line and a three-character line are not header lines.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("M\t1"), key, value), hlNoHeader);   // 3 characters
}

TEST(ParseHeaderLine, ValueNameAndUnitLinesAreKeptWhole)
{
    TEvaluationState state;
    TArchiveReader reader(state);
    QString key, value;
    // Value-name lines get the key "Wert-Namen": the '#' is dropped, each TAB becomes a line feed
    // and one more is added at the end, so "#\tZeit\tVA" gives "\nZeit\nVA\n".
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("#\tZeit\tVA\tVB\tSTATUS"), key, value), hlHeader);
    EXPECT_EQ(key, QStringLiteral("Wert-Namen"));
    EXPECT_EQ(value, QStringLiteral("\nZeit\nVA\nVB\nSTATUS\n"));

    // Unit lines are kept the same way under "Einheiten"; empty fields stay as empty lines, so
    // "E\t\tm3" gives "\n\nm3\n".
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("E\t\tm3\tm3\t"), key, value), hlHeader);
    EXPECT_EQ(key, QStringLiteral("Einheiten"));
    EXPECT_EQ(value, QStringLiteral("\n\nm3\nm3\n\n"));

    QString many = QStringLiteral("#\tZeit");
    for (int i = 0; i < 60; ++i)
        many += QStringLiteral("\tWert%1").arg(i);
    // Value-name lines are not cut to 132 characters; all sixty names arrive.
    EXPECT_EQ(reader.ParseHeaderLine(many, key, value), hlHeader);
    EXPECT_GT(value.size(), 132);
    EXPECT_TRUE(value.endsWith(QStringLiteral("\nWert59\n")));
}

TEST(ParseHeaderLine, MetaLineWithAndWithoutArchiveDescription)
{
    TEvaluationState state;
    TArchiveReader reader(state);
    QString key, value;
    // A meta line: 'M', the archive designation, the device number and the device type.
    const QString line = QStringLiteral("M\t12 (Brenner)\t0000815\tQM410");

    state.Settings.ArcDesc = true;
    // With ArcDesc the value is the device number, a '/' and the text in parentheses; type QM410
    // makes the family 0, and every field is kept in ValueNames with the 'M' part left empty.
    EXPECT_EQ(reader.ParseHeaderLine(line, key, value), hlHeader);
    EXPECT_EQ(key, QStringLiteral("DEVNOA"));
    EXPECT_EQ(value, QStringLiteral("0000815/Brenner"));
    EXPECT_EQ(state.DeviceType, QStringLiteral("QM410"));
    EXPECT_EQ(state.RVDevice, 0);
    EXPECT_EQ(state.ValueNames, QStringList({QString(), QStringLiteral("12 (Brenner)"), QStringLiteral("0000815"), QStringLiteral("QM410")}));
    EXPECT_TRUE(state.ValueArchive);

    state.RVDevice = 1;
    state.Settings.ArcDesc = false;
    EXPECT_EQ(reader.ParseHeaderLine(line, key, value), hlHeader);
    // Without ArcDesc the leading digits of the designation follow the '/', here "12".
    EXPECT_EQ(value, QStringLiteral("0000815/12"));

    // Empty parentheses fall back to the digits; no digits keep the whole text.
    state.Settings.ArcDesc = true;
    state.RVDevice = 1;
    // Empty parentheses give the leading characters "A7"; the last '(' counts, so "(1) (Gas" gives
    // "Gas"; with no parentheses the whole text is used, and an empty designation leaves just the
    // number.
    reader.ParseHeaderLine(QStringLiteral("M\tA7b ()\t0815\tRV100"), key, value);
    EXPECT_EQ(value, QStringLiteral("0815/A7"));
    reader.ParseHeaderLine(QStringLiteral("M\tArchiv (1) (Gas\t0815\tRV100"), key, value);
    EXPECT_EQ(value, QStringLiteral("0815/Gas"));
    reader.ParseHeaderLine(QStringLiteral("M\tArchiv\t0815\tRV100"), key, value);
    EXPECT_EQ(value, QStringLiteral("0815/Archiv"));
    reader.ParseHeaderLine(QStringLiteral("M\t\t0815\tRV100"), key, value);
    EXPECT_EQ(value, QStringLiteral("0815"));
    EXPECT_EQ(state.RVDevice, 1);   // RV100 is no QM model
}

TEST(ParseHeaderLine, MetaLineFamilyAndShortForms)
{
    TEvaluationState state;
    TArchiveReader reader(state);
    QString key, value;
    // Only five-character types "QM4?0" are family QM.
    for (const QString& type : {QStringLiteral("QM41"), QStringLiteral("QM4100"), QStringLiteral("QM411"), QStringLiteral("qm410")}) {
        state.RVDevice = 1;
        reader.ParseHeaderLine(QStringLiteral("M\t1\t2\t") + type, key, value);
        EXPECT_EQ(state.RVDevice, 1) << type.toStdString();
    }
    state.RVDevice = 1;
    // A field after the type does not keep "QM400" from setting the family to 0.
    reader.ParseHeaderLine(QStringLiteral("M\t1\t2\tQM400\textra"), key, value);
    EXPECT_EQ(state.RVDevice, 0);
}

// What a meta line gives by the number of its fields ("M" not counted as one:
// the text before the first TAB is field 0). Only a line with a type field
// (entry 3, empty or not) sets the device type and may make the family QM;
// shorter lines leave both as an earlier meta line of the file left them.
TEST(ParseHeaderLine, MetaLineByFieldCount)
{
    struct Case {
        const char* line;
        const char* typeBefore;
        uint8_t rvBefore;
        const char* value;
        const char* typeAfter;
        uint8_t rvAfter;
        QStringList names;
    };
    // Each case gives the state's type and family before the call, then the expected value, type,
    // family and field list after it.
    const Case cases[] = {
        // Two entries or fewer: the fields as lines, nothing else changes.
        {"Mabc", "QM410", 0, "abc\n", "QM410", 0, {"abc"}},
        {"M\t5 (Gas)", "QM410", 0, "\n5 (Gas)\n", "QM410", 0, {"", "5 (Gas)"}},
        // Three: device number and designation; type and family stay.
        {"M\t5 (Gas)\t0042", "QM410", 0, "0042/5", "QM410", 0, {"", "5 (Gas)", "0042"}},
        {"M\t\t0042", "RV715", 1, "0042", "RV715", 1, {"", "", "0042"}},
        // Four or more: the type is entry 3, also when it is empty.
        {"M\t5 (Gas)\t0042\t", "QM410", 0, "0042/5", "", 0, {"", "5 (Gas)", "0042", ""}},
        {"M\t5 (Gas)\t0042\tRV715", "", 1, "0042/5", "RV715", 1, {"", "5 (Gas)", "0042", "RV715"}},
        {"M\t12 (Brenner)\t0000815\tQM410\tV2.14", "", 1, "0000815/12", "QM410", 0,
         {"", "12 (Brenner)", "0000815", "QM410", "V2.14"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A new state and reader per case, so no case sees what an earlier case left behind.
        TEvaluationState state;
        TArchiveReader reader(state);
        state.DeviceType = QString::fromUtf8(c.typeBefore);
        state.RVDevice = c.rvBefore;
        QString key, value;
        EXPECT_EQ(reader.ParseHeaderLine(QString::fromUtf8(c.line), key, value), hlHeader);
        EXPECT_EQ(key, QStringLiteral("DEVNOA"));
        EXPECT_EQ(value, QString::fromUtf8(c.value));
        EXPECT_EQ(state.DeviceType, QString::fromUtf8(c.typeAfter));
        EXPECT_EQ(state.RVDevice, c.rvAfter);
        EXPECT_EQ(state.ValueNames, c.names);
    }
}

TEST(ParseHeaderLine, LogbookMetaLines)
{
    TEvaluationState state;
    TArchiveReader reader(state);
    QString key, value;
    // With logbooks not allowed, "Logbuch" in the designation refuses the line, empties the value
    // and leaves ValueArchive set.
    state.LogbooksAllowed = false;
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("M\t7 Logbuch\t0000815\tQM410"), key, value), hlLogbookRefused);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(state.ValueArchive);
    for (const QString& marker : {QStringLiteral("Audit Trail"), QStringLiteral("audit trail"), QStringLiteral("logbook")})
        EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("M\t7\t0815\tX\t") + marker, key, value), hlLogbookRefused);
    // Compared with letter case.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("M\t7 LOGBUCH\t0815\tX"), key, value), hlHeader);

    state.LogbooksAllowed = true;
    // Once allowed, the same line is a header line and marks the archive as not a value archive.
    EXPECT_EQ(reader.ParseHeaderLine(QStringLiteral("M\t7 Logbuch\t0000815\tQM410"), key, value), hlHeader);
    EXPECT_FALSE(state.ValueArchive);
    EXPECT_EQ(value, QStringLiteral("0000815/7"));
}

TEST(ParseHeaderLine, LogbookFileIsStoppedAtItsMetaLine)
{
    ReaderFixture f(FixtureDir(), QStringLiteral("Logbuch.AGW"));
    f.state.LogbooksAllowed = false;
    uint8_t last = 0;
    int lines = 0;
    f.reader.ReadArchiveLines([&](const QString& line) -> uint8_t {
        ++lines;
        QString key, value;
        last = f.reader.ParseHeaderLine(line, key, value);
        // Header and no-header lines read on; any other result, such as a refusal, goes back to
        // the reader as the answer and stops the read.
        return last == hlHeader || last == hlNoHeader ? 1 : last;
    });
    // The refusal comes from the second line, so the read stops there.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(last, hlLogbookRefused);
}

TEST(ParseHeaderLine, ScanOfAWholeHeader)
{
    ReaderFixture f(FixtureDir(), QStringLiteral("Messwerte.AGR"));
    f.state.Settings.ArcDesc = true;
    // Header values are cleared before the scan, so only this file's lines are stored.
    ClearHeaderValues(f.state);
    int lines = 0;
    f.reader.ReadArchiveLines([&](const QString& line) -> uint8_t {
        ++lines;
        QString key, value;
        const uint8_t r = f.reader.ParseHeaderLine(line, key, value);
        if (r == hlHeader) {
            StoreHeaderValue(f.state, key, value);
            return 1;
        }
        return r;
    });
    // The scan ends with the end-of-header line, the 16th, whose result is given back as the
    // answer.
    EXPECT_EQ(lines, 16);
    EXPECT_EQ(f.state.HeaderValues[hkCustNo], QStringLiteral("123"));
    // The stored name has its substitute character turned into a letter, unlike the raw line
    // checked above.
    EXPECT_EQ(f.state.HeaderValues[hkCustName], QStringLiteral("Müller Überland"));
    EXPECT_EQ(f.state.HeaderValues[hkMeterLocation], QStringLiteral("Hauptstraße 1"));
    EXPECT_EQ(f.state.HeaderValues[hkInterval], QStringLiteral("15"));
    EXPECT_EQ(f.state.HeaderValues[hkValueNames], QStringLiteral("\nZeit\nVA\nVB\nSTATUS\n"));
    EXPECT_EQ(f.state.ChannelValues[0][0], QStringLiteral("4711"));   // the ";" line came first
    EXPECT_EQ(f.state.ChannelValues[0][1], QStringLiteral("<1"));
    EXPECT_EQ(f.state.ChannelValues[1][2], QStringLiteral("200"));
    EXPECT_EQ(f.state.DeviceType, QStringLiteral("RV100"));
}

// ---- Time stamps ------------------------------------------------------------

TEST(ParseTimestamp, ThePlatformFormatsComeFirst)
{
    ScopedLocaleFormats german(German());
    TEvaluationState state;
    TArchiveReader reader(state);
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"14.03.2004 06:00:00")), Seconds(At(2004, 3, 14, 6)));
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"14.03.04 06:00:00")), Seconds(At(2004, 3, 14, 6)));
    // An empty text gives 0.0, the value for an unreadable stamp.
    EXPECT_EQ(reader.ParseTimestamp(u""), 0.0);

    // "04/03/14" is April 3rd, 2014 for a US locale; by layout 3 it is 14 March 2004.
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"04/03/14 06:00:00")), Seconds(At(2004, 3, 14, 6)));
    ScopedLocaleFormats english(English());
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"04/03/14 06:00:00")), Seconds(At(2014, 4, 3, 6)));
}

TEST(ParseTimestamp, LayoutsWhenThePlatformCannotRead)
{
    ScopedLocaleFormats english(English());
    TEvaluationState state;
    TArchiveReader reader(state);

    // The platform cannot read it, so layout 1 is taken and its positions remembered, counting
    // from 1: day at 1, hour at 12 after the 11 characters "14.03.2004 ", seconds at 18.
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"14.03.2004 06:00:00")), Seconds(At(2004, 3, 14, 6)));
    EXPECT_EQ(state.DateLayout.DayPos, 1);
    EXPECT_EQ(state.DateLayout.YearLen, 4);
    EXPECT_EQ(state.DateLayout.HourPos, 12);
    EXPECT_EQ(state.DateLayout.SecondPos, 18);

    // With a two-digit year the hour moves to 10.
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"14.03.04 06:00:00")), Seconds(At(2004, 3, 14, 6)));
    EXPECT_EQ(state.DateLayout.YearLen, 2);
    EXPECT_EQ(state.DateLayout.HourPos, 10);
    // Two-digit years from 80 upward are read as 19xx and below 80 as 20xx: 85 gives 1985, 80
    // gives 1980 and 79 gives 2079.
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"14.03.85 23:59:58")), Seconds(At(1985, 3, 14, 23, 59, 58)));
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"14.03.79 00:00:01")), Seconds(At(2079, 3, 14, 0, 0, 1)));
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"14.03.80 06:00:00")), Seconds(At(1980, 3, 14, 6)));

    // Month 85 does not exist for the platform's "M/d/yy".
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"85/03/14 06:00:00")), Seconds(At(1985, 3, 14, 6)));
    EXPECT_EQ(state.DateLayout.DayPos, 7);
    EXPECT_EQ(state.DateLayout.YearPos, 1);
    EXPECT_EQ(state.DateLayout.HourPos, 10);

    // Back to layout 1 after layout 3 was remembered.
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"01.12.2010 12:15:00")), Seconds(At(2010, 12, 1, 12, 15)));
}

TEST(ParseTimestamp, UnreadableTimeStampsGiveZero)
{
    ScopedLocaleFormats english(English());
    TEvaluationState state;
    TArchiveReader reader(state);
    // One character short; DayPos 255 shows that no layout is remembered.
    EXPECT_EQ(reader.ParseTimestamp(u"14.03.2004 06:00:0"), 0.0);    // 18 characters
    EXPECT_EQ(state.DateLayout.DayPos, 255);
    EXPECT_EQ(reader.ParseTimestamp(u"14.03.2004 06:00:00 "), 0.0);
    EXPECT_EQ(reader.ParseTimestamp(u"14-03-2004 06:00:00"), 0.0);
    EXPECT_EQ(reader.ParseTimestamp(u"14.03.2004 06-00-00"), 0.0);
    EXPECT_EQ(reader.ParseTimestamp(u"31.02.2004 06:00:00"), 0.0);   // no such day
    EXPECT_EQ(reader.ParseTimestamp(u"14.03.2004 25:00:00"), 0.0);
    EXPECT_EQ(reader.ParseTimestamp(u"xx.03.2004 06:00:00"), 0.0);   // day 0
    // A part that is not all digits makes the whole stamp unreadable.
    EXPECT_EQ(reader.ParseTimestamp(u"14.03.2004 06:00:0x"), 0.0);
}

TEST(ParseTimestamp, APartWithLettersRejectsTheStamp)
{
    // The same rejections are expected with either platform format.
    for (const bool german : {true, false}) {
        ScopedLocaleFormats formats(german ? German() : English());
        TEvaluationState state;
        TArchiveReader reader(state);
        EXPECT_EQ(reader.ParseTimestamp(u"01.09.2026 1X:30:00"), 0.0) << german;
        EXPECT_EQ(reader.ParseTimestamp(u"01.09.2026 00:3X:00"), 0.0) << german;
        EXPECT_EQ(reader.ParseTimestamp(u"0X.09.2026 00:30:00"), 0.0) << german;
        EXPECT_EQ(reader.ParseTimestamp(u"01.X9.2026 00:30:00"), 0.0) << german;
        EXPECT_EQ(reader.ParseTimestamp(u"01.09.20X6 00:30:00"), 0.0) << german;
        EXPECT_EQ(reader.ParseTimestamp(u"01.09.26 00:30:0X"), 0.0) << german;
        EXPECT_EQ(reader.ParseTimestamp(u"01.09.2026 +1:30:00"), 0.0) << german;
        // The genuine stamp beside them still reads.
        EXPECT_EQ(Seconds(reader.ParseTimestamp(u"01.09.2026 00:30:00")), Seconds(At(2026, 9, 1, 0, 30)));
    }
    // A date alone is read by the platform as midnight.
    ScopedLocaleFormats german(German());
    TEvaluationState state;
    TArchiveReader reader(state);
    // The platform path is not bound to a fixed length: a date without a time is read as midnight.
    EXPECT_EQ(Seconds(reader.ParseTimestamp(u"01.09.2026")), Seconds(At(2026, 9, 1)));
}

TEST(ParseTimestamp, EveryLineOfAGeneratedArchive)
{
    QTemporaryDir dir;
    testsupport::ArchiveParams params;
    params.days = 3;
    params.specialShare = 0.2;
    ASSERT_TRUE(testsupport::WriteArchive(dir.filePath(QStringLiteral("g.AGR")), params));
    for (const LocaleFormats& formats : {German(), English()}) {
        ScopedLocaleFormats scoped(formats);
        ReaderFixture f(dir.path(), QStringLiteral("g.AGR"));
        bool data = false;
        int count = 0;
        int64_t previous = 0;
        bool ordered = true;
        // Header lines are passed over until the end-of-header line; from then on each line's time
        // stamp is checked.
        f.reader.ReadArchiveLines([&](const QString& line) -> uint8_t {
            if (!data) {
                QString key, value;
                data = f.reader.ParseHeaderLine(line, key, value) == hlEndOfHeader;
                return 1;
            }
            const qsizetype a = line.indexOf(QLatin1Char('\t'));
            const qsizetype b = line.indexOf(QLatin1Char('\t'), a + 1);
            // The stamp is the text between the first two TABs: for "1\t01.01.2004 00:15:00\t5" it
            // starts after index 1 and ends before the second TAB.
            const int64_t s = Seconds(f.reader.ParseTimestamp(QStringView(line).mid(a + 1, b - a - 1)));
            // The generated archive starts at 00:15 on 1 January 2004, and each later stamp is 900
            // seconds after the one before.
            if (count == 0)
                EXPECT_EQ(s, Seconds(At(2004, 1, 1, 0, 15)));
            else
                ordered = ordered && s == previous + 900;
            previous = s;
            ++count;
            return 1;
        });
        // Three days of quarter hours, 96 per day; the last stamp is midnight of 4 January.
        EXPECT_EQ(count, 3 * 96);
        EXPECT_TRUE(ordered);
        EXPECT_EQ(previous, Seconds(At(2004, 1, 4)));
    }
}

// ---- Number texts and substitute characters ---------------------------------

TEST(NumberTexts, StripLeadingZeros)
{
    // Leading zeros go only when a digit follows them: one zero before a separator stays, all
    // zeros leave "0", and a sign ends the stripping.
    const std::pair<const char*, const char*> cases[] = {
        {"007", "7"}, {"0.5", "0.5"}, {"0,5", "0,5"}, {"000", "0"}, {"0", "0"}, {"", ""},
        {"00.25", "0.25"}, {"1000", "1000"}, {"0012,5", "12,5"}, {"-007", "-007"},
    };
    for (const auto& [in, out] : cases) {
        QString s = QString::fromLatin1(in);
        StripLeadingZeros(s);
        EXPECT_EQ(s, QString::fromLatin1(out)) << in;
    }
}

TEST(NumberTexts, ConvertSpecialChars)
{
    // Each substitute character maps to one letter or the degree sign, and the rest of the text is
    // left as it is.
    QString s = QStringLiteral("[^]<@>?{ M>ller Stra?e 20{C");
    ConvertSpecialChars(s);
    EXPECT_EQ(s, QStringLiteral("ÄÖÜäöüß° Müller Straße 20°C"));
}

// ---- Time stamps of one day read by their time part ---------------------------

namespace {

// Time stamps in every form the reader knows, many lines in a row: across
// midnight, month ends (also February of a leap year) and a year end, at
// quarter hours and at odd steps.
QStringList StampTexts(const LocaleFormats& platformFormats, int form)
{
    // 5 starts, 3 steps and 400 stamps each give 6000 texts per form: 0 the platform format, 1 a
    // four-digit dotted year, 2 a two-digit dotted year, any other slashes with year first.
    QStringList texts;
    const DateTimeValue starts[] = {At(2004, 2, 27, 22), At(2004, 4, 30, 21), At(2004, 12, 31, 20),
                                    At(1999, 12, 31, 23), At(2079, 12, 31, 22)};
    for (const DateTimeValue start : starts) {
        for (const int step : {900, 37, 3599}) {
            for (int i = 0; i < 400; ++i) {
                // The step in seconds is turned into days: 900 * 4 / 86400 gives one hour after
                // the start.
                const DateTimeValue t = ComposeDateTime(start, double(step) * i / 86400.0);
                int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
                DecodeDateTime(t, y, mo, d, h, mi, s, ms);
                switch (form) {
                case 0: texts.append(platformFormats.FormatDateTime(t)); break;
                case 1: texts.append(QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", d, mo, y, h, mi, s)); break;
                case 2: texts.append(QString::asprintf("%02d.%02d.%02d %02d:%02d:%02d", d, mo, y % 100, h, mi, s)); break;
                default: texts.append(QString::asprintf("%02d/%02d/%02d %02d:%02d:%02d", y % 100, mo, d, h, mi, s)); break;
                }
            }
        }
    }
    return texts;
}

// Texts that share the start of a date with the text before them but are
// read differently, or not at all.
QStringList NearTexts()
{
    // Neighbours that differ in length, separators, spacing, AM/PM, a missing time, impossible
    // days or the day zero of date values, so a reader remembering its last layout or day meets
    // texts that must be read afresh.
    static const char16_t* const texts[] = {u"14.03.2004 06:00:00", u"14.03.2004 06:15:00", u"14.03.20045 06:00:00",
            u"14.03.2004 06:30:00", u"14.03.2004", u"14.03.2004 06:45:00", u"14.03.20041",
            u"14.03.2004  07:00:00", u"14.03.2004x07:00:00", u"14.03.2004.07:00:00",
            u"14.03.2004 07:15:00", u"14.03.200 07:15:00", u"14.03.2004 7:15:00 PM",
            u"14.03.2004 07:15", u"14.03.2004 07:15:00 ", u"14.03.2004 25:00:00",
            u"14.03.2004 07:30:00", u"14.03.04 07:30:00", u"14.03.04 07:45:00",
            u"14.03.041 07:45:00", u"14.03.04 08:00:00", u"04/03/14 08:00:00",
            u"04/03/14 08:15:00", u"04/03/141 08:15:00", u"04/03/14 08:30:00",
            u"3/14/04 8:30:00 AM", u"3/14/04 8:45:00 AM", u"3/14/04 8:45:00 PM",
            u"3/14/04 12:00:00 AM", u"3/14/04", u"3/14/04 1:00:00 AM", u"3/14/041 1:00:00 AM",
            u"  14.03.2004 06:00:00", u"14.03.2004 06:00:00", u"31.02.2004 06:00:00",
            u"30.12.1899 00:00:00", u"30.12.1899 00:00:01", u""};
    QStringList list;
    for (const char16_t* text : texts)
        list.append(QString::fromUtf16(text));
    return list;
}

} // namespace

TEST(ParseTimestamp, ALineOfTheSameDayGivesWhatAFreshReadingGives)
{
    // The third set has a year-first platform date, so the platform reads texts that would
    // otherwise need the slash layout.
    const LocaleFormats formatsList[] = {German(), English(),
                                         LocaleFormats(QStringLiteral("yy/MM/dd"), QStringLiteral("HH:mm:ss"))};
    for (const LocaleFormats& formats : formatsList) {
        ScopedLocaleFormats scoped(formats);
        // Forms 0 to 3 are generated stamps; form 4 is the list of near texts.
        for (int form = 0; form <= 4; ++form) {
            const QStringList texts = form == 4 ? NearTexts() : StampTexts(formats, form);
            ASSERT_FALSE(texts.isEmpty());
            TEvaluationState state;
            TArchiveReader reader(state);   // reads every text in a row
            int read = 0;
            for (const QString& text : texts) {
                TEvaluationState freshState;
                TArchiveReader fresh(freshState);   // reads this text alone
                // A reader reading this text alone is the reference; the reader reading in a row
                // may carry what it remembered from the text before, yet must give the same value.
                const DateTimeValue expected = fresh.ParseTimestamp(text);
                const DateTimeValue got = reader.ParseTimestamp(text);
                EXPECT_EQ(got, expected) << qPrintable(formats.ShortDateFormat()) << " form " << form << ": "
                                         << qPrintable(text);
                if (expected != 0.0)
                    ++read;
            }
            // Every generated stamp must be readable; the near texts are left out of this count
            // because many of them are meant to be unreadable.
            if (form != 4) {
                EXPECT_EQ(read, texts.size()) << qPrintable(formats.ShortDateFormat()) << " form " << form;
            }
        }
    }
}
