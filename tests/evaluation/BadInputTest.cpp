// Archives as they turn up in the field after a broken transfer, a full disk
// or a user's mistake: the scan and the evaluation must come through each of
// them without a crash or a hang, and without losing a row of the good data
// beside them.
#include "EvaluatorFixture.h"

#include "evaluation/ArchiveScan.h"
#include "base/ZT_Tools.h"
#include "platform/PlatformTexts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

using namespace evaltest;

namespace {

const QStringList kNames{QStringLiteral("Zeit"), QStringLiteral("VA"), QStringLiteral("VB"), QStringLiteral("StAe")};
const QStringList kUnits{QString(), QStringLiteral("m3"), QStringLiteral("bar"), QString()};

QString Ts(const QString& time) { return QStringLiteral("01.01.2004 ") + time; }

// Four good quarter hours of device "0012345".
QStringList GoodLines()
{
    return {DataLine(1, Ts(QStringLiteral("00:15:00")), {QStringLiteral("00001000"), QStringLiteral("0020,5"), QStringLiteral("0")}),
            DataLine(2, Ts(QStringLiteral("00:30:00")), {QStringLiteral("00001010"), QStringLiteral("0021,0"), QStringLiteral("0")}),
            DataLine(3, Ts(QStringLiteral("00:45:00")), {QStringLiteral("00001020"), QStringLiteral("0021,5"), QStringLiteral("0")}),
            DataLine(4, Ts(QStringLiteral("01:00:00")), {QStringLiteral("00001030"), QStringLiteral("0022,0"), QStringLiteral("0")})};
}

const QStringList kGoodTimes{QStringLiteral("01.01.2004 00:15:00"), QStringLiteral("01.01.2004 00:30:00"),
                             QStringLiteral("01.01.2004 00:45:00"), QStringLiteral("01.01.2004 01:00:00")};

QByteArray BinaryBytes(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator generator(4711);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    // Line ends here and there, and a few bytes that look like the start of
    // header lines.
    for (int i = 97; i < size; i += 211)
        bytes[i] = '\n';
    for (int i = 13; i < size; i += 509)
        bytes[i] = 'O';
    return bytes;
}

// The peak resident memory of this process in KiB (VmHWM of /proc).
long PeakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Sets the peak back to the memory in use now (Linux 4.0 on).
bool ResetPeakMemory()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return written;
}

// A file whose name is the given bytes, which need not be UTF-8.
bool WriteUnderNativeName(const QString& dir, const QByteArray& name, const QByteArray& bytes)
{
    const QByteArray path = QFile::encodeName(dir) + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray Utf16LittleEndianWithMark(const QByteArray& utf8)
{
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : QString::fromUtf8(utf8)) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

class BadInputTest : public EvaluatorTest {
protected:
    BadInputTest()
    {
        reader.SetPump(nullptr);
        scanner.SetPump(nullptr);
    }

    // Scans the archive directory and takes the scanner's overview into the
    // overview the evaluator reads, as the main window hands it over.
    bool Scan()
    {
        const bool found = scanner.ScanArchiveFiles(false);
        const platform::TStringGridModel& from = scanner.Overview();
        overview.Clear();
        overview.SetColCount(from.ColCount());
        overview.SetRowCount(from.RowCount());
        overview.SetFixedRows(from.FixedRows());
        overview.SetFixedCols(0);
        for (int r = 0; r < from.RowCount(); ++r)
            for (int c = 0; c < from.ColCount(); ++c)
                overview.SetCell(c, r, from.Cell(c, r));
        return found;
    }

    // The overview row of a file, 0 when it has none.
    int OverviewRowOf(const QString& file)
    {
        for (int r = 1; r < overview.RowCount(); ++r)
            if (overview.Cell(OverviewFileColumn, r) == file)
                return r;
        return 0;
    }

    // The time column of every data row.
    QStringList Times() { return Column(1); }

    TEvaluationHooks scanHooks;
    TArchiveScanner scanner{state, reader, scanHooks};
};

// ---- Files that are no archives ---------------------------------------------------------

TEST_F(BadInputTest, BinaryFileWithTheArchiveExtensionIsPassedOver)
{
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines()));
    WriteArchive(QStringLiteral("B.AGR"), BinaryBytes(256 * 1024));
    ASSERT_TRUE(Scan());
    const int good = OverviewRowOf(QStringLiteral("A.AGR"));
    ASSERT_GT(good, 0);
    EXPECT_EQ(overview.Cell(1, good), QStringLiteral("12345"));
    // Whatever the binary file gave, no text of the overview grew beyond an
    // archive text.
    for (int r = 1; r < overview.RowCount(); ++r)
        for (int c = 0; c < OverviewColumnCount; ++c)
            EXPECT_LE(overview.Cell(c, r).size(), 2 * ArchiveTextLength + 2) << r << " " << c;

    // The binary file evaluated beside the good one adds nothing and takes
    // nothing away.
    FillOverview(overview, {{QStringLiteral("B.AGR"), QStringLiteral("0012345")},
                            {QStringLiteral("A.AGR"), QStringLiteral("0012345")}});
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1,2"));
    EXPECT_EQ(Times(), kGoodTimes);
    EXPECT_FALSE(state.Busy);
}

TEST_F(BadInputTest, LineOfTenMegabytesIsReadWithoutLosingTheLinesAround)
{
    const QByteArray huge(10 * 1024 * 1024, 'x');
    QStringList lines = GoodLines();
    QByteArray bytes = ArchiveText(QStringLiteral("0012345"), kNames, kUnits, lines.mid(0, 2));
    bytes += huge + "\r\n";
    // A data line whose value field alone is 10 MB long.
    bytes += "9\t01.01.2004 00:40:00\t" + QByteArray(10 * 1024 * 1024, '7') + "\t1,0\t0\r\n";
    for (const QString& line : lines.mid(2))
        bytes += line.toLatin1() + "\r\n";
    WriteArchive(QStringLiteral("A.AGR"), bytes);

    // A header line of 10 MB in a second file: its value is cut.
    WriteArchive(QStringLiteral("B.AGR"),
                 ";CUSTNAME=" + huge + "\r\n;DEVNOA=0012346\r\nM\t3 (Messwerte)\t0012346\tRV100\r\nO\t\t\t\r\n");

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Scan());
    const int row = OverviewRowOf(QStringLiteral("B.AGR"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(overview.Cell(6, row).size(), ArchiveTextLength);

    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("0012345")}});
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));
    const QStringList times = Times();
    for (const QString& t : kGoodTimes)
        EXPECT_TRUE(times.contains(t)) << qPrintable(t);
    for (int r = Grid().FixedRows(); r < Grid().RowCount(); ++r)
        for (int c = 0; c < Grid().ColCount(); ++c)
            EXPECT_LE(Grid().Cell(c, r).size(), ArchiveTextLength) << r << " " << c;
    EXPECT_LT(timer.elapsed(), 60000);
}

// One file of NUL bytes without a line end once crashed every start: the scan
// grew one line without limit. A link to /dev/zero was read for ever.
TEST_F(BadInputTest, NulBytesWithoutLineEndAndALinkToDevZeroKeepMemoryBounded)
{
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines()));
    auto scanAndEvaluate = [this] {
        EXPECT_TRUE(Scan());
        FillOverview(overview, {{QStringLiteral("ZEROS.AGR"), QStringLiteral("0012345")},
                                {QStringLiteral("ZERO.AGR"), QStringLiteral("0012345")},
                                {QStringLiteral("A.AGR"), QStringLiteral("0012345")}});
        evaluator->FirstFile = true;
        SelectDevice(QStringLiteral("0012345"), QStringLiteral("1,2,3"));
        EXPECT_EQ(Times(), kGoodTimes);
    };
    // The good directory's peak, as the program has it after a start.
    ASSERT_TRUE(ResetPeakMemory());
    scanAndEvaluate();
    const long good = PeakMemoryKb();
    ASSERT_GT(good, 0);

    // 300 MB of NUL bytes, sparse: no disk taken, read in a fraction of a second.
    QFile zeros(archiveDir + QStringLiteral("ZEROS.AGR"));
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
    ASSERT_TRUE(zeros.resize(300LL * 1024 * 1024));
    zeros.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), archiveDir + QStringLiteral("ZERO.AGR")));
    // The link is no archive; the file of NUL bytes is read and gives nothing.
    EXPECT_EQ(scanner.ListArchiveFiles(), (QStringList{QStringLiteral("A.AGR"), QStringLiteral("ZEROS.AGR")}));

    fakes.messageBoxes.clear();
    ASSERT_TRUE(ResetPeakMemory());
    scanAndEvaluate();
    const long withZeros = PeakMemoryKb();
    EXPECT_LT(withZeros - good, 4 * 1024) << good << " KiB, with the zeros " << withZeros << " KiB";
    EXPECT_EQ(overview.RowCount(), 4);
    ASSERT_EQ(scanner.Overview().RowCount(), 2);
    EXPECT_EQ(scanner.Overview().Cell(OverviewFileColumn, 1), QStringLiteral("A.AGR"));
    EXPECT_EQ(scanner.Shortfall().NoDevice, QStringList{QStringLiteral("ZEROS.AGR")});
    EXPECT_EQ(scanner.Shortfall().Unreadable, QStringList{QStringLiteral("ZERO.AGR")});
    EXPECT_EQ(fakes.messageBoxes.size(), 1u);
}

// As files come from other systems: lone CR line ends (old Macintosh
// programs), UTF-16 with its byte-order mark (Windows editors' "Unicode"),
// and a name in Windows-1252 bytes from an old Windows share.
TEST_F(BadInputTest, LoneCrUtf16AndALatin1NameGiveTheirDevices)
{
    QByteArray crOnly = ArchiveText(QStringLiteral("0012341"), kNames, kUnits, GoodLines());
    crOnly.replace("\r\n", "\r");
    WriteArchive(QStringLiteral("Cr.AGR"), crOnly);
    WriteArchive(QStringLiteral("Unicode.AGR"),
                 Utf16LittleEndianWithMark(ArchiveText(QStringLiteral("0012342"), kNames, kUnits, GoodLines())));
    ASSERT_TRUE(WriteUnderNativeName(archiveDir, "M\xfcller.AGR",
                                     ArchiveText(QStringLiteral("0012343"), kNames, kUnits, GoodLines())));

    ASSERT_TRUE(Scan());
    EXPECT_TRUE(fakes.messageBoxes.empty());
    const struct {
        QString file;
        QString device;
    } expected[] = {{QStringLiteral("Cr.AGR"), QStringLiteral("12341")},
                    {QStringLiteral("Müller.AGR"), QStringLiteral("12343")},
                    {QStringLiteral("Unicode.AGR"), QStringLiteral("12342")}};
    ASSERT_EQ(overview.RowCount(), 4);
    for (const auto& e : expected) {
        const int row = OverviewRowOf(e.file);
        ASSERT_GT(row, 0) << qPrintable(e.file);
        EXPECT_EQ(overview.Cell(1, row), e.device);
        // Each one evaluates to its readings.
        evaluator->FirstFile = true;
        SelectDevice(e.device, QString::number(row));
        EXPECT_EQ(Times(), kGoodTimes) << qPrintable(e.file);
        EXPECT_EQ(Column(2), (QStringList{"1000", "1010", "1020", "1030"})) << qPrintable(e.file);
    }
}

// A file that matches the mask but gives no device, and one that cannot be
// read, are named once, at the end of the scan, in the program's language.
TEST_F(BadInputTest, FilesThatGiveNoDeviceAreNamedOnceAtTheEndOfTheScan)
{
    const QByteArray good = ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines());
    WriteArchive(QStringLiteral("A.AGR"), good);
    WriteArchive(QStringLiteral("Leer.AGR"), QByteArray());
    WriteArchive(QStringLiteral("Kopf.AGR"), ";CUSTNO=123\r\nO\t\t\t\r\n");
    WriteArchive(QStringLiteral("Notiz.TXT"), "nicht gemeint\r\n");
    ASSERT_TRUE(QDir(archiveDir).mkdir(QStringLiteral("Unter.AGR")));
    ASSERT_TRUE(QFile::link(archiveDir + QStringLiteral("gone/nowhere.AGR"), archiveDir + QStringLiteral("L.AGR")));
    // A name in Windows-1252 bytes that reads as a UTF-8 name beside it
    // cannot be told apart from it: the UTF-8 one is read, the other named.
    WriteArchive(QStringLiteral("Müller.AGR"), ArchiveText(QStringLiteral("0012346"), kNames, kUnits, GoodLines()));
    ASSERT_TRUE(WriteUnderNativeName(archiveDir, "M\xfcller.AGR", good));

    platform::SetPlatformDialogsGerman(true);
    const auto resetLanguage = qScopeGuard([] { platform::ResetPlatformDialogsLanguage(); });
    ASSERT_TRUE(Scan());
    ASSERT_EQ(fakes.messageBoxes.size(), 1u);
    EXPECT_EQ(fakes.messageBoxes[0].Text,
              QStringLiteral("Diese Dateien in %1 ergeben kein Gerät (kein Dateikopf mit Geräte-Nr.):\n"
                             "  Kopf.AGR\n  Leer.AGR\n\n"
                             "Diese Dateien in %1 können nicht gelesen werden:\n  L.AGR\n  Müller.AGR")
                  .arg(archiveDir));
    EXPECT_EQ(overview.Cell(1, OverviewRowOf(QStringLiteral("Müller.AGR"))), QStringLiteral("12346"));
    EXPECT_EQ(overview.RowCount(), 3);

    // In English when the program runs in English.
    platform::SetPlatformDialogsGerman(false);
    ASSERT_TRUE(Scan());
    ASSERT_EQ(fakes.messageBoxes.size(), 2u);
    EXPECT_TRUE(fakes.messageBoxes[1].Text.startsWith(
        QStringLiteral("These files in %1 yield no device (no header with a device number):\n  Kopf.AGR").arg(archiveDir)));
    EXPECT_TRUE(fakes.messageBoxes[1].Text.contains(QStringLiteral("\n\nThese files in %1 cannot be read:\n  L.AGR").arg(archiveDir)));

    // A scan the user stopped says nothing.
    platform::MessagePump stop(0);
    stop.SetAction([this] { state.Abort = true; });
    reader.SetPump(&stop);
    EXPECT_FALSE(Scan());
    reader.SetPump(nullptr);
    EXPECT_EQ(fakes.messageBoxes.size(), 2u);

    // A long list names the first 20 and counts the rest.
    platform::SetPlatformDialogsGerman(true);
    TScanShortfall many;
    for (int i = 0; i < 25; ++i)
        many.NoDevice << QStringLiteral("F%1.AGR").arg(i, 2, 10, QLatin1Char('0'));
    const QString text = ShortfallText(many, QStringLiteral("/arc/"));
    EXPECT_TRUE(text.contains(QStringLiteral("\n  F19.AGR\n  … und 5 weitere")));
    EXPECT_FALSE(text.contains(QStringLiteral("F20.AGR")));
    EXPECT_TRUE(ShortfallText(TScanShortfall{}, QStringLiteral("/arc/")).isEmpty());
}

// ---- Archives that end too early ------------------------------------------------------------

TEST_F(BadInputTest, FileCutInTheMiddleOfALineKeepsEveryCompleteLine)
{
    QByteArray bytes = ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines());
    // The fifth line stops inside its value; the file has no line end.
    bytes += "5\t01.01.2004 01:15:00\t00001";
    WriteArchive(QStringLiteral("A.AGR"), bytes);
    // A second file stops inside its time stamp.
    QByteArray cutStamp = ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines().mid(0, 1));
    cutStamp += "6\t01.01.2004 01:3";
    WriteArchive(QStringLiteral("B.AGR"), cutStamp);
    // And a third one inside its header.
    WriteArchive(QStringLiteral("C.AGR"), ";CUSTNO=000123\r\n;DEVNOA=0012347\r\nM\t3 (Mess");

    ASSERT_TRUE(Scan());
    EXPECT_GT(OverviewRowOf(QStringLiteral("A.AGR")), 0);
    EXPECT_GT(OverviewRowOf(QStringLiteral("C.AGR")), 0);

    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("0012345")},
                            {QStringLiteral("B.AGR"), QStringLiteral("0012345")},
                            {QStringLiteral("C.AGR"), QStringLiteral("0012345")}});
    platform::SetPlatformDialogsGerman(false);
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1,2,3"));
    // A last line with fewer fields than the value names is still being
    // written: no reading, though its time stamp is whole, and counted among
    // the lines that could not be read (one in A, one in B), with a reason
    // of its own: its time stamp may be whole.
    EXPECT_EQ(Times(), kGoodTimes);
    EXPECT_EQ(evaluator->UnreadableLines, 0);
    EXPECT_EQ(evaluator->IncompleteLastLines, 2);
    EXPECT_TRUE(table.EvaluationLabel().contains(
        QStringLiteral("; Note: The incomplete last lines of 2 archives were not read. Not evaluated: C.AGR")))
        << table.EvaluationLabel().toStdString();
    platform::SetPlatformDialogsGerman(true);
    EXPECT_EQ(TEvaluator::EvaluationNote(3, {}, 0, 1).toStdString(),
              "Hinweis: 3 Datenzeilen der gewählten Archive konnten nicht gelesen werden (Zeitstempel nicht lesbar). "
              "Die unvollständige letzte Zeile eines Archivs wurde nicht gelesen.");
}

TEST_F(BadInputTest, HeaderWithoutEndLineGivesAnOverviewRowAndNoData)
{
    QByteArray noEnd = ";CUSTNO=000123\r\n;DEVNOA=0012346\r\nM\t3 (Messwerte)\t0012346\tRV100\r\n#\tZeit\tVA\r\nE\t\tm3\r\n";
    for (const QString& line : GoodLines())
        noEnd += line.toLatin1() + "\r\n";
    WriteArchive(QStringLiteral("N.AGR"), noEnd);
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines()));

    ASSERT_TRUE(Scan());
    const int row = OverviewRowOf(QStringLiteral("N.AGR"));
    ASSERT_GT(row, 0);
    EXPECT_EQ(overview.Cell(1, row), QStringLiteral("12346"));

    FillOverview(overview, {{QStringLiteral("N.AGR"), QStringLiteral("0012345")},
                            {QStringLiteral("A.AGR"), QStringLiteral("0012345")}});
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1,2"));
    EXPECT_EQ(Times(), kGoodTimes);
    EXPECT_FALSE(state.Busy);
}

// ---- Fields that cannot be read -------------------------------------------------------------

TEST_F(BadInputTest, TimeStampsWithLettersGiveNoRowAndStopNothing)
{
    const QStringList values{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")};
    QStringList lines = GoodLines();
    lines.insert(1, DataLine(7, QStringLiteral("01.0a.2004 00:20:00"), values));
    lines.insert(3, DataLine(8, QStringLiteral("O1.01.2004 00:35:00"), values));
    lines.insert(4, DataLine(9, QStringLiteral("01.01.2oo4 00:40:00"), values));
    lines.insert(5, DataLine(10, QStringLiteral("Montag"), values));
    lines.append(DataLine(11, QStringLiteral("01.01.2004 01:15:00 Uhr"), values));
    lines.append(DataLine(12, QStringLiteral("xx.xx.xxxx xx:xx:xx"), values));
    // In a time stamp of a known layout a part that is not all digits makes
    // the stamp unreadable: "oo" o'clock is no midnight.
    lines.append(DataLine(13, QStringLiteral("01.01.2004 oo:40:00"), values));
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, lines));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("0012345")}});
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));
    EXPECT_EQ(Times(), kGoodTimes);
}

// Lines whose time stamp cannot be read have no place in the table: the
// evaluation label says how many of the chosen archives' lines were lost, in
// the program's language, beside the counter difference or alone.
TEST_F(BadInputTest, UnreadableTimeStampsAreCountedInTheEvaluationLabel)
{
    struct LanguageReset {
        ~LanguageReset() { platform::ResetPlatformDialogsLanguage(); }
    } reset;
    const QStringList values{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")};
    QStringList a = GoodLines();
    a.insert(2, DataLine(7, Ts(QStringLiteral("24:00:00")), values));
    a.append(DataLine(8, Ts(QStringLiteral("06:00:60")), values));
    // Outside the period but readable: no loss of this table.
    a.append(DataLine(9, QStringLiteral("01.02.2004 00:15:00"), values));
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, a));
    WriteArchive(QStringLiteral("B.AGR"),
                 ArchiveText(QStringLiteral("0012345"), kNames, kUnits,
                             {DataLine(10, QStringLiteral("29.02.2005 00:15:00"), values),
                              DataLine(11, QStringLiteral("31.04.2004 00:15:00"), values)}));
    WriteArchive(QStringLiteral("G.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines()));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("0012345")},
                            {QStringLiteral("B.AGR"), QStringLiteral("0012345")},
                            {QStringLiteral("G.AGR"), QStringLiteral("0012345")}});
    const QString counter = QStringLiteral("01.01.2004 00:15:00 1000 - 01.01.2004 01:00:00 1030: ")
        + TrimControlChars(table.FormatDifference(state.Settings.ZahlenFormat, 30));

    platform::SetPlatformDialogsGerman(true);
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1,2"));
    EXPECT_EQ(Times(), kGoodTimes);
    EXPECT_EQ(evaluator->UnreadableLines, 4);
    const QString german4 = QStringLiteral("Hinweis: 4 Datenzeilen der gewählten Archive konnten nicht gelesen werden "
                                           "(Zeitstempel nicht lesbar).");
    EXPECT_EQ(table.EvaluationLabel(), counter + QStringLiteral("; ") + german4);
    // Marked rows get their own counter difference, and the note stays.
    evaluator->ShowCounterDifference(Grid().FixedRows(), Grid().FixedRows() + 1);
    EXPECT_TRUE(table.EvaluationLabel().endsWith(QStringLiteral("; ") + german4)) << table.EvaluationLabel().toStdString();

    // Without the counter the note stands alone.
    evaluator->View().Zaehler = false;
    evaluator->View().Differenz = true;
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1,2"));
    EXPECT_EQ(table.EvaluationLabel(), german4);
    evaluator->View().Zaehler = true;
    evaluator->View().Differenz = false;

    // No table at all: the lines that could not be read are named all the same.
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("2"));
    EXPECT_EQ(statusTexts.back(), 2);
    EXPECT_EQ(table.EvaluationLabel(),
              QStringLiteral("Hinweis: 2 Datenzeilen der gewählten Archive konnten nicht gelesen werden "
                             "(Zeitstempel nicht lesbar)."));

    platform::SetPlatformDialogsGerman(false);
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));
    EXPECT_EQ(table.EvaluationLabel(),
              counter + QStringLiteral("; Note: 2 data lines of the chosen archives could not be read "
                                       "(time stamp not readable)."));
    EXPECT_EQ(TEvaluator::UnreadableLinesNote(1),
              QStringLiteral("Note: 1 data line of the chosen archives could not be read (time stamp not readable)."));
    platform::SetPlatformDialogsGerman(true);
    EXPECT_EQ(TEvaluator::UnreadableLinesNote(1),
              QStringLiteral("Hinweis: 1 Datenzeile der gewählten Archive konnte nicht gelesen werden "
                             "(Zeitstempel nicht lesbar)."));

    // A table without a lost line says nothing of the kind.
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("3"));
    EXPECT_EQ(evaluator->UnreadableLines, 0);
    EXPECT_EQ(table.EvaluationLabel(), counter);
}

// "1X:30:00" read as 00:30 would, with merging on, overwrite the genuine
// 00:30 reading: the row's values and the counter difference would change
// without a trace.
TEST_F(BadInputTest, ATimeStampWithLettersLeavesTheGenuineReadingOfItsSlot)
{
    QStringList lines = GoodLines();
    lines.insert(2, DataLine(7, QStringLiteral("01.01.2004 1X:30:00"),
                             {QStringLiteral("00009999"), QStringLiteral("0099,9"), QStringLiteral("0")}));
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, lines));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("0012345")}});
    ASSERT_TRUE(state.Settings.OhneDoppelte);
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));
    EXPECT_EQ(Times(), kGoodTimes);
    ASSERT_EQ(DataRows(), 4);
    EXPECT_EQ(DataRow(1).mid(1, 3), (QStringList{"01.01.2004 00:30:00", "1010", "21,0"}));
}

TEST_F(BadInputTest, NumbersWithSeveralSeparatorsKeepTheirRows)
{
    const QStringList odd{QStringLiteral("1.234,5.6"), QStringLiteral("12,,5"), QStringLiteral("1..2"),
                          QStringLiteral("--5"), QStringLiteral("1e5e5"), QStringLiteral(",.,."),
                          QStringLiteral("0x1F.3"), QStringLiteral("99999999999999999999999999,9")};
    QStringList lines;
    QStringList times;
    for (int i = 0; i < odd.size(); ++i) {
        const QString time = QStringLiteral("0%1:00:00").arg(i);
        lines << DataLine(i + 1, Ts(time), {odd[i], odd[odd.size() - 1 - i], QStringLiteral("0")});
        times << Ts(time);
    }
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, lines));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("0012345")}});

    for (bool formatted : {false, true}) {
        state.Settings.Format = formatted;
        evaluator->FirstFile = true;
        SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));
        EXPECT_EQ(Times(), times) << formatted;
        for (int i = 0; i < DataRows(); ++i)
            EXPECT_FALSE(DataRow(i).value(2).isEmpty()) << i;
    }
    // The differences over such numbers are computed without a crash.
    evaluator->View().Differenz = true;
    evaluator->FirstFile = true;
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));
    EXPECT_GE(DataRows(), 1);
}

// ---- Files that go away ---------------------------------------------------------------------

TEST_F(BadInputTest, DanglingSymbolicLinkIsPassedOver)
{
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines()));
    // Root reads any file: a link to nothing is what stays unreadable.
    ASSERT_TRUE(QFile::link(archiveDir + QStringLiteral("gone/nowhere.AGR"), archiveDir + QStringLiteral("L.AGR")));
    ASSERT_FALSE(QFile(archiveDir + QStringLiteral("L.AGR")).open(QIODevice::ReadOnly));

    Scan();
    EXPECT_GT(OverviewRowOf(QStringLiteral("A.AGR")), 0);
    EXPECT_EQ(OverviewRowOf(QStringLiteral("L.AGR")), 0);

    FillOverview(overview, {{QStringLiteral("L.AGR"), QStringLiteral("0012345")},
                            {QStringLiteral("A.AGR"), QStringLiteral("0012345")}});
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1,2"));
    EXPECT_EQ(Times(), kGoodTimes);
    EXPECT_FALSE(state.Busy);
}

TEST_F(BadInputTest, ArchiveRemovedBetweenScanAndEvaluation)
{
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines()));
    WriteArchive(QStringLiteral("B.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits,
                                                      {DataLine(5, Ts(QStringLiteral("02:00:00")),
                                                                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")})}));
    ASSERT_TRUE(Scan());
    const int a = OverviewRowOf(QStringLiteral("A.AGR"));
    const int b = OverviewRowOf(QStringLiteral("B.AGR"));
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_TRUE(QFile::remove(archiveDir + QStringLiteral("B.AGR")));

    SelectDevice(QStringLiteral("0012345"), QString::number(b) + QLatin1Char(',') + QString::number(a));
    EXPECT_EQ(Times(), kGoodTimes);
    EXPECT_FALSE(state.Busy);

    // Replaced by a directory of that name: the same.
    ASSERT_TRUE(QDir(archiveDir).mkdir(QStringLiteral("B.AGR")));
    evaluator->FirstFile = true;
    SelectDevice(QStringLiteral("0012345"), QString::number(b) + QLatin1Char(',') + QString::number(a));
    EXPECT_EQ(Times(), kGoodTimes);
}

// An archive that changed since the scan is left out, and the note under the
// table names it with the reason: overwritten by another device's archive,
// deleted, emptied, replaced by a folder, a link to nothing or to a path
// below a regular file (root reads every file). "Aktualisieren" scans anew,
// and the archive is found under its new device.
TEST_F(BadInputTest, ArchivesChangedSinceTheScanAreLeftOutAndNamed)
{
    const testsupport::ProgramLanguage language(true);
    const QString b = archiveDir + QStringLiteral("B.AGR");
    const QStringList values{QStringLiteral("7000"), QStringLiteral("1"), QStringLiteral("0")};
    struct Case {
        const char* name;
        std::function<bool()> change;
        const char* reason;
    };
    const Case cases[] = {
        {"another device", [&] { return testsupport::writeFile(b, ArchiveText(QStringLiteral("999"), kNames, kUnits,
                                                                              {DataLine(1, Ts(QStringLiteral("02:30:00")), values)})); },
         "seit dem Einlesen geändert"},
        {"deleted", [&] { return QFile::remove(b); }, "nicht mehr lesbar: nicht gefunden"},
        {"emptied", [&] { return testsupport::writeFile(b, QByteArray()); }, "nicht mehr lesbar: leer"},
        {"a folder", [&] { return QFile::remove(b) && QDir(archiveDir).mkdir(QStringLiteral("B.AGR")); },
         "nicht mehr lesbar: ein Ordner"},
        {"dangling link", [&] { return QFile::remove(b) && QFile::link(archiveDir + QStringLiteral("gone/B.AGR"), b); },
         "nicht mehr lesbar: nicht gefunden"},
        {"below a file", [&] { return QFile::remove(b) && QFile::link(archiveDir + QStringLiteral("A.AGR/B.AGR"), b); },
         "nicht mehr lesbar: ein Teil des Pfads ist kein Ordner"},
    };
    const QString counter = QStringLiteral("01.01.2004 00:15:00 1000 - 01.01.2004 01:00:00 1030: 30.0000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(b).removeRecursively();
        QFile::remove(b);
        WriteArchive(QStringLiteral("A.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits, GoodLines()));
        WriteArchive(QStringLiteral("B.AGR"), ArchiveText(QStringLiteral("0012345"), kNames, kUnits,
                                                          {DataLine(5, Ts(QStringLiteral("02:00:00")), values)}));
        ASSERT_TRUE(Scan());
        const QString rows = QString::number(OverviewRowOf(QStringLiteral("B.AGR"))) + QLatin1Char(',')
            + QString::number(OverviewRowOf(QStringLiteral("A.AGR")));
        ASSERT_TRUE(c.change());

        SelectDevice(QStringLiteral("0012345"), rows);
        EXPECT_EQ(Times(), kGoodTimes);
        EXPECT_EQ(table.EvaluationLabel().toStdString(),
                  (counter + QStringLiteral("; Hinweis: Nicht ausgewertet: B.AGR (") + QString::fromUtf8(c.reason)
                   + QStringLiteral("). „Aktualisieren“ liest das Verzeichnis neu ein."))
                      .toStdString());
    }

    // The archive of device 999 after a new scan: its own reading, no note.
    QDir(b).removeRecursively();
    QFile::remove(b);
    ASSERT_TRUE(cases[0].change());
    ASSERT_TRUE(Scan());
    const int row = OverviewRowOf(QStringLiteral("B.AGR"));
    ASSERT_EQ(overview.Cell(1, row), QStringLiteral("999"));
    SelectDevice(QStringLiteral("999"), QString::number(row));
    EXPECT_EQ(Times(), QStringList{Ts(QStringLiteral("02:30:00"))});
    EXPECT_TRUE(table.EvaluationLabel().isEmpty()) << table.EvaluationLabel().toStdString();

    // The reasons in English; a note of every kind, at most five archives named.
    platform::SetPlatformDialogsGerman(false);
    EXPECT_EQ(TEvaluator::OpenFailureReason(EACCES), QStringLiteral("permission denied"));
    const std::vector<TEvaluator::TLeftOutArchive> six(6, {QStringLiteral("X.AGR"), QStringLiteral("changed since the scan")});
    EXPECT_EQ(TEvaluator::EvaluationNote(2, {six.begin(), six.begin() + 1}, 3).toStdString(),
              "Note: 2 data lines of the chosen archives could not be read (time stamp not readable). Not evaluated: "
              "X.AGR (changed since the scan). “Update” reads the folder anew. 3 readings were replaced by later ones "
              "of the same time.");
    EXPECT_EQ(TEvaluator::EvaluationNote(0, six, 1).toStdString(),
              "Note: Not evaluated: X.AGR (changed since the scan), X.AGR (changed since the scan), X.AGR (changed "
              "since the scan), X.AGR (changed since the scan), X.AGR (changed since the scan) … and 1 more. “Update” "
              "reads the folder anew. 1 reading was replaced by a later one of the same time.");
    platform::SetPlatformDialogsGerman(true);
    EXPECT_EQ(TEvaluator::OpenFailureReason(EACCES), QStringLiteral("keine Berechtigung"));
}

// ---- Many archives --------------------------------------------------------------------------

TEST_F(BadInputTest, DirectoryOfTenThousandArchivesIsScannedCompletely)
{
    constexpr int Count = 10000;
    for (int i = 0; i < Count; ++i) {
        // Device number 0 stands for none: numbers start at 1.
        const QString device = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        const QByteArray bytes = ";DEVNOA=" + device.toLatin1() + "\r\nM\t3 (Messwerte)\t" + device.toLatin1()
            + "\tRV100\r\nO\r\n1\t01.01.2004 00:15:00\t1\r\n";
        QFile file(archiveDir + QStringLiteral("A%1.AGR").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(Scan());
    EXPECT_LT(timer.elapsed(), 120000);
    ASSERT_EQ(overview.RowCount(), Count + 1);
    EXPECT_EQ(overview.Cell(1, 1), QStringLiteral("1"));
    EXPECT_EQ(overview.Cell(OverviewFileColumn, 1), QStringLiteral("A00000.AGR"));
    EXPECT_EQ(overview.Cell(OverviewFileColumn, Count), QStringLiteral("A09999.AGR"));
    EXPECT_EQ(overview.Cell(1, Count), QStringLiteral("10000"));
    // Every file gave its row, each once.
    QSet<QString> devices;
    for (int r = 1; r <= Count; ++r)
        devices.insert(overview.Cell(1, r));
    EXPECT_EQ(devices.size(), Count);
}

// The overview is a string grid of at most 65,535 rows. A directory with more
// device channels than that fills it; the archives beyond it are counted and
// the user is told, where they once went missing without a word.
TEST_F(BadInputTest, FullOverviewSaysHowManyArchivesItLeftOut)
{
    state.Settings.GerKan = true;
    state.ChannelCount = 8;
    // 8,191 files of 8 channels fill 65,528 rows, the next file 6 more; 2
    // of its channels and the 8 files after it find no row.
    constexpr int Count = 8200;
    for (int i = 0; i < Count; ++i) {
        QByteArray bytes;
        for (int c = 0; c < 8; ++c)
            bytes += ";DEVNO" + QByteArray(1, char('A' + c)) + "=" + QByteArray::number(i * 8 + c + 1) + "\r\n";
        bytes += "O\t\t\t\r\n";
        QFile file(archiveDir + QStringLiteral("A%1.AGR").arg(i, 5, 10, QLatin1Char('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    platform::SetPlatformDialogsGerman(true);
    const auto resetLanguage = qScopeGuard([] { platform::ResetPlatformDialogsLanguage(); });
    ASSERT_TRUE(Scan());
    ASSERT_EQ(overview.RowCount(), 65535);
    EXPECT_EQ(overview.Cell(1, 65534), QStringLiteral("65534"));
    EXPECT_EQ(overview.Cell(OverviewFileColumn, 65534), QStringLiteral("A08191.AGR"));
    EXPECT_EQ(scanner.Shortfall().ArchivesLeftOut, 9);
    EXPECT_EQ(scanner.Shortfall().ChannelsLeftOut, 66);
    ASSERT_EQ(fakes.messageBoxes.size(), 1u);
    EXPECT_EQ(fakes.messageBoxes[0].Text,
              QStringLiteral("Die Dateiübersicht ist mit 65535 Zeilen voll: In der Geräteauswahl fehlen "
                             "9 Archivdateien ganz oder zum Teil (66 Kanäle)."));
    EXPECT_EQ(fakes.messageBoxes[0].Flags & platform::mb::IconMask, platform::mb::IconExclamation);
}

} // namespace
