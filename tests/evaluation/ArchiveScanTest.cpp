/*
 * Tests the archive scanner. SetUp copies the "scan" fixture archives into a temporary directory,
 * points the archive path at it, turns off both message pumps and records each hook call. The
 * tests then run ListArchiveFiles or ScanArchiveFiles and compare the overview grid, cell by cell,
 * with rows built by the Anlage1, Anlage2, KeinEnde and Logbuch helpers. The GerKan, ArcDesc and
 * ChannelCount settings decide how the device column is built and how many channels add rows.
 * Other tests cover the header captions and widths, the file mask, the busy and abort paths, and
 * the header-line callback's return codes.
 */
#include "evaluation/ArchiveScan.h"
#include "evaluation/HeaderKeys.h"
#include "support/FakeHooks.h"
#include "support/TestSupport.h"
#include "platform/MessagePump.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Row = std::vector<QString>;

// The names and units columns hold each value name on its own line, with a leading line break, and
// are compared verbatim. A units string may stop before the names do: Units2 ends after Vb's unit,
// so Vm and St have none.
const QString Names1 = QStringLiteral("\nZeit\nVA\nVB\nSTATUS\n");
const QString Units1 = QStringLiteral("\n\nm3\nm3\n\n");
const QString Names2 = QStringLiteral("\nZeit\nVb\nVm\nSt\n");
const QString Units2 = QStringLiteral("\n\nm3\n");
const QString Names3 = QStringLiteral("\nZeit\nVm\nvB\nVs\nP1\n");
const QString NamesLog = QStringLiteral("\nZeit\nEreignis\nSTATUS\n");

// Columns: date, device, location, description, meter, customer number,
// customer name, interval, day begin, Cp, factor, names, units, file.
Row Anlage1(const QString& device, const QString& factor = QStringLiteral("1"),
            const QString& cp = QStringLiteral("100"))
{
    // Fields follow the column order listed above. The factor and Cp parameters let the second
    // channel row of the same file differ from the first (factor "<1", Cp "200").
    return {QStringLiteral("14.03.2004 08:00:00"), device, QStringLiteral("Straße 1"), QStringLiteral("Einspeisung"),
            QStringLiteral("4711"), QStringLiteral("123"), QStringLiteral("Müller"), QStringLiteral("15"),
            QStringLiteral("6"), cp, factor, Names1, Units1, QStringLiteral("Anlage1.AGR")};
}

// The file name stays lower case here because the overview shows each name as it is on disk.
Row Anlage2(const QString& device)
{
    return {QStringLiteral("15.03.2004 09:00:00"), device, QStringLiteral("Halle 2"), QStringLiteral("Gas"),
            QStringLiteral("815"), QStringLiteral("124"), QStringLiteral("Schulz"), QStringLiteral("60"),
            QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("10"), Names2, Units2, QStringLiteral("anlage2.agr")};
}

// KeinEnde's row is the same under every setting in these tests, so one helper serves them all.
Row KeinEnde()
{
    return {QStringLiteral("16.03.2004 10:00:00"), QStringLiteral("4711"), QStringLiteral("Halle 2"), QString(),
            QStringLiteral("4711"), QStringLiteral("125"), QString(), QString(), QString(), QStringLiteral("5"),
            QString(), Names3, QString(), QStringLiteral("KeinEnde.AGR")};
}

// This file has the .AGW extension, so it is matched by "*.AG?".
Row Logbuch(const QString& device)
{
    return {QStringLiteral("17.03.2004 11:00:00"), device, QString(), QString(), QString(), QStringLiteral("123"),
            QStringLiteral("Müller"), QString(), QString(), QString(), QString(), NamesLog, QString(),
            QStringLiteral("Logbuch.AGW")};
}

class ArchiveScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The header key table is reset so each test starts from the same table.
        ResetHeaderKeyTable();
        ASSERT_TRUE(dir_.isValid());
        const QDir src(testsupport::fixturePath(QStringLiteral("scan")));
        // QFile::copy fails if the target already exists, which cannot happen in a fresh temporary
        // directory.
        for (const QString& name : src.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(src.filePath(name), dir_.filePath(name)));
        // A directory that matches the mask is never an archive.
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Unter.AGR")));
        // The path ends in a slash because message texts put it directly before the next word, as
        // the test at 202 shows.
        state_.Settings.ArchivPfad = dir_.path() + QLatin1Char('/');
        // With no pump, scans run without handling events; the abort test at 257 installs one on
        // the reader.
        reader_.SetPump(nullptr);
        scanner_.SetPump(nullptr);
        hooks_.ShowStatusMessage = [this](int n) { status_.push_back(n); };
        hooks_.SetupTree = [this] { ++setups_; };
        hooks_.ClearTree = [this] { ++clears_; };
        hooks_.SetRunning = [this](bool on) { running_.push_back(on); };
    }

    // Row 0 of the grid is the header, so expected row r is compared with grid row r+1, and
    // RowCount must be rows.size()+1. Cell takes the column first.
    void ExpectOverview(const std::vector<Row>& rows)
    {
        const platform::TStringGridModel& g = scanner_.Overview();
        ASSERT_EQ(g.RowCount(), int(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < OverviewColumnCount; ++c)
                EXPECT_EQ(g.Cell(c, int(r) + 1), rows[r][std::size_t(c)]) << "row " << r + 1 << " column " << c;
    }

    // Members are built in declaration order, so state_, reader_ and hooks_ exist before scanner_
    // takes references to them.
    QTemporaryDir dir_;
    TEvaluationState state_;
    TArchiveReader reader_{state_};
    TEvaluationHooks hooks_;
    TArchiveScanner scanner_{state_, reader_, hooks_};
    // The tests read message boxes and beeps from this object.
    testsupport::FakeHooks fakes_;
    std::vector<int> status_;
    std::vector<bool> running_;
    int setups_ = 0;
    int clears_ = 0;
};

// Before any scan, the grid already has its header row and one empty data row.
TEST_F(ArchiveScanTest, HeaderRowHoldsCaptionsByOverviewColumn)
{
    const platform::TStringGridModel& g = scanner_.Overview();
    EXPECT_EQ(g.ColCount(), 14);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 0);
    const QStringList expected = {QStringLiteral("Auslesung  "), QStringLiteral("Geräte-Nr."), QStringLiteral("Meßstelle  "),
                                  QStringLiteral("MST-VV     "), QStringLiteral("Zähler-Nr."), QStringLiteral("Kunden-Nr."),
                                  QStringLiteral("Kunden-Name"), QStringLiteral("Messperiode"), QStringLiteral("Tagesbeginn"),
                                  QStringLiteral("Cp-Wert"), QStringLiteral("Faktor"), QStringLiteral("Wert-Namen"),
                                  QStringLiteral("Einheiten"), QStringLiteral("Datei         ")};
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(g.Cell(c, 0), expected[c]) << c;

    // Widths are the titles' widths in the overview font plus 8.
    const QFontMetrics m(scanner_.OverviewFont);
    EXPECT_EQ(g.ColWidth(1), m.horizontalAdvance(expected[1]) + 8);
    // The first 13 columns are summed, and the total passed is that sum plus 500. The last column
    // then gets 476, which is 500 minus 24.
    int used = 0;
    for (int c = 0; c < 13; ++c)
        used += g.ColWidth(c);
    scanner_.FitOverviewColumns(used + 500);
    EXPECT_EQ(scanner_.Overview().ColWidth(13), 500 - 24);
    // A total narrower than the other columns leaves the last column at its title width plus 8.
    scanner_.FitOverviewColumns(10);   // too narrow: the last column keeps its title's width
    EXPECT_EQ(scanner_.Overview().ColWidth(13), m.horizontalAdvance(expected[13]) + 8);

    // Translated messages give the file column's title.
    scanner_.SetMessages(EnglishMainMessages());
    EXPECT_EQ(scanner_.Overview().Cell(13, 0), QStringLiteral("file         "));
}

// The list is sorted without regard to case, so "anlage2.agr" falls between Anlage1 and KeinEnde.
// The directory Unter.AGR matches the mask but is left out.
TEST_F(ArchiveScanTest, FilesListedByUpperCasedNameAndMaskWithoutCase)
{
    EXPECT_EQ(scanner_.ListArchiveFiles(),
              (QStringList{QStringLiteral("Anlage1.AGR"), QStringLiteral("anlage2.agr"), QStringLiteral("KeinEnde.AGR"),
                           QStringLiteral("Leer.AGR"), QStringLiteral("Logbuch.AGW")}));
    // "?" stands for exactly one character, "*" spans dots, and the comparison ignores case. "*.*"
    // even matches a name with no dot.
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("x.agr"), QStringLiteral("*.AG?")));
    EXPECT_FALSE(MatchesFileMask(QStringLiteral("x.ag"), QStringLiteral("*.AG?")));
    EXPECT_FALSE(MatchesFileMask(QStringLiteral("x.agrx"), QStringLiteral("*.AG?")));
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("a.b.AGW"), QStringLiteral("*.AG?")));
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("Anlage1.AGR"), QStringLiteral("an*1.agr")));
    EXPECT_TRUE(MatchesFileMask(QStringLiteral("noext"), QStringLiteral("*.*")));

    // Names equal but for case are ordered by their exact codes.
    QFile::copy(dir_.filePath(QStringLiteral("Leer.AGR")), dir_.filePath(QStringLiteral("LEER.AGR")));
    const QStringList files = scanner_.ListArchiveFiles();
    EXPECT_EQ(files.indexOf(QStringLiteral("LEER.AGR")) + 1, files.indexOf(QStringLiteral("Leer.AGR")));
}

TEST_F(ArchiveScanTest, OverviewCellByCellWithoutGerKanAndArcDesc)
{
    ASSERT_TRUE(scanner_.ScanArchiveFiles(true));
    ExpectOverview({Anlage1(QStringLiteral("12345")), Anlage2(QStringLiteral("815/12")), KeinEnde(),
                    Logbuch(QStringLiteral("12345"))});
    // On a scan that finds data, the tree is set up once and never cleared, status 2 is reported,
    // and running is switched on and then off.
    EXPECT_EQ(setups_, 1);
    EXPECT_EQ(clears_, 0);
    EXPECT_EQ(status_, std::vector<int>{2});
    EXPECT_EQ(running_, (std::vector<bool>{true, false}));
    EXPECT_FALSE(state_.Busy);
    // The empty archive matches the mask but gives no device: it is named,
    // once; the directory and the file the mask does not match are not.
    ASSERT_EQ(fakes_.messageBoxes.size(), 1u);
    // Shortfall keeps the file names; the message box lists them after a colon, one per indented
    // line.
    EXPECT_EQ(scanner_.Shortfall().NoDevice, QStringList{QStringLiteral("Leer.AGR")});
    EXPECT_TRUE(scanner_.Shortfall().Unreadable.isEmpty());
    EXPECT_TRUE(fakes_.messageBoxes[0].Text.endsWith(QStringLiteral(":\n  Leer.AGR")));
}

TEST_F(ArchiveScanTest, OverviewCellByCellWithGerKanAndArcDesc)
{
    state_.Settings.GerKan = true;
    state_.Settings.ArcDesc = true;
    ASSERT_TRUE(scanner_.ScanArchiveFiles(true));
    // RV files: every channel with a device number makes a row, and the meta
    // line's device number (with the designation) overrides channel 1; the QM
    // file keeps its first device number only.
    ExpectOverview({Anlage1(QStringLiteral("12345/Messwerte")),
                    Anlage1(QStringLiteral("12346"), QStringLiteral("<1"), QStringLiteral("200")),
                    Anlage2(QStringLiteral("815/Brenner")), KeinEnde(), Logbuch(QStringLiteral("12345/Logbuch"))});
}

// With GerKan on, each channel with a device number makes a row. With ArcDesc off, the suffix is
// the meta line's number (3, 7) rather than its text. Anlage2 carries a suffix under every
// setting.
TEST_F(ArchiveScanTest, GerKanOnArcDescOffAndTheReverse)
{
    state_.Settings.GerKan = true;
    ASSERT_TRUE(scanner_.ScanArchiveFiles(false));
    ExpectOverview({Anlage1(QStringLiteral("12345/3")),
                    Anlage1(QStringLiteral("12346"), QStringLiteral("<1"), QStringLiteral("200")),
                    Anlage2(QStringLiteral("815/12")), KeinEnde(), Logbuch(QStringLiteral("12345/7"))});

    // This second scan reuses the scanner. The first scan left 5 data rows and this one leaves 4,
    // so grid row 5 must now be empty.
    state_.Settings.GerKan = false;
    state_.Settings.ArcDesc = true;
    ASSERT_TRUE(scanner_.ScanArchiveFiles(false));
    ExpectOverview({Anlage1(QStringLiteral("12345")), Anlage2(QStringLiteral("815/Brenner")), KeinEnde(),
                    Logbuch(QStringLiteral("12345"))});
    // Nothing of the longer earlier scan is left beyond the row count.
    EXPECT_TRUE(scanner_.Overview().Cell(0, 5).isEmpty());
}

// With only channel 1 counted, Anlage1's second channel row (12346) is dropped: 4 data rows plus
// the header give 5.
TEST_F(ArchiveScanTest, ChannelCountLimitsTheChannels)
{
    state_.Settings.GerKan = true;
    state_.ChannelCount = 1;
    ASSERT_TRUE(scanner_.ScanArchiveFiles(false));
    EXPECT_EQ(scanner_.Overview().RowCount(), 5);
}

TEST_F(ArchiveScanTest, NothingFoundShowsMessageAndEmptiesTree)
{
    state_.Settings.DateiMaske = QStringLiteral("*.XYZ");
    EXPECT_FALSE(scanner_.ScanArchiveFiles(true));
    ASSERT_EQ(fakes_.messageBoxes.size(), 1u);
    // Because the path ends in a slash, the text reads "... /tmp/x/ gefunden!".
    EXPECT_EQ(fakes_.messageBoxes[0].Text, QStringLiteral("Keine Daten in ") + state_.Settings.ArchivPfad
                                               + QStringLiteral(" gefunden!"));
    // A failed scan sets Abort, clears the tree rather than setting it up, reports status 1 and
    // resets the grid to a header plus one empty row.
    EXPECT_TRUE(state_.Abort);
    EXPECT_EQ(clears_, 1);
    EXPECT_EQ(setups_, 0);
    EXPECT_EQ(status_, std::vector<int>{1});
    EXPECT_EQ(scanner_.Overview().RowCount(), 2);

    // Without the request no box is shown.
    EXPECT_FALSE(scanner_.ScanArchiveFiles(false));
    EXPECT_EQ(fakes_.messageBoxes.size(), 1u);

    // Only a link to nowhere: both things in one box; in auto mode in none,
    // or the unattended run would wait for a click.
    const QTemporaryDir only;
    const testsupport::ProgramLanguage german(true);
    ASSERT_TRUE(QFile::link(only.path() + QStringLiteral("/nirgends"), only.path() + QStringLiteral("/Weg.AGR")));
    state_.Settings.ArchivPfad = only.path() + QLatin1Char('/');
    state_.Settings.DateiMaske = QStringLiteral("*.AGR");
    EXPECT_FALSE(scanner_.ScanArchiveFiles(true));
    ASSERT_EQ(fakes_.messageBoxes.size(), 2u);
    EXPECT_EQ(fakes_.messageBoxes[1].Text,
              QStringLiteral("Keine Daten in %1 gefunden!\n\nDiese Dateien in %1 können nicht gelesen werden:\n  Weg.AGR")
                  .arg(state_.Settings.ArchivPfad));
    // AutoMode suppresses the box even when one is requested.
    state_.AutoMode = true;
    EXPECT_FALSE(scanner_.ScanArchiveFiles(true));
    EXPECT_FALSE(scanner_.ScanArchiveFiles(false));
    EXPECT_EQ(fakes_.messageBoxes.size(), 2u);
}

// A file that matches but gives no device still makes the scan return true, and the tree is set up
// over a blank row.
TEST_F(ArchiveScanTest, FilesWithoutDeviceNumbersLeaveHeaderAndOneEmptyRow)
{
    state_.Settings.DateiMaske = QStringLiteral("Leer.AGR");
    EXPECT_TRUE(scanner_.ScanArchiveFiles(true));
    EXPECT_EQ(scanner_.Overview().RowCount(), 2);
    EXPECT_TRUE(scanner_.Overview().Cell(13, 1).isEmpty());
    EXPECT_EQ(setups_, 1);
}

// A busy state is refused with a beep before any hook runs, and Busy is left as it was.
TEST_F(ArchiveScanTest, ScanWhileBusyOnlyBeeps)
{
    state_.Busy = true;
    EXPECT_FALSE(scanner_.ScanArchiveFiles(true));
    EXPECT_EQ(fakes_.beeps, 1);
    EXPECT_TRUE(running_.empty());
    EXPECT_TRUE(status_.empty());
    EXPECT_EQ(scanner_.Overview().RowCount(), 2);
    EXPECT_TRUE(state_.Busy);
}

TEST_F(ArchiveScanTest, AbortKeepsRowsSoFarButEmptiesTree)
{
    // The abort button is pressed while the first file is read.
    platform::MessagePump pump(0);
    // The pump's action sets Abort the first time the reader hands control to it.
    pump.SetAction([this] { state_.Abort = true; });
    reader_.SetPump(&pump);
    EXPECT_FALSE(scanner_.ScanArchiveFiles(true));
    EXPECT_EQ(clears_, 1);
    EXPECT_EQ(setups_, 0);
    EXPECT_EQ(status_, std::vector<int>{1});
    EXPECT_FALSE(state_.Busy);
    // The first file's first line was read, then the scan stopped.
    EXPECT_EQ(scanner_.Overview().RowCount(), 2);
}

TEST_F(ArchiveScanTest, HeaderLineCallbackStopsAtHeaderEnd)
{
    // A header line returns 1, and its value is stored with leading zeros dropped ("007" becomes
    // "7"). A data line also returns 1; only the end line "O" returns 3.
    EXPECT_EQ(scanner_.ScanHeaderLine(QStringLiteral(";CUSTNO=007")), 1);
    EXPECT_EQ(state_.HeaderValues[hkCustNo], QStringLiteral("7"));
    EXPECT_EQ(scanner_.ScanHeaderLine(QStringLiteral("1\t14.03.2004 06:15:00\t1")), 1);
    EXPECT_EQ(scanner_.ScanHeaderLine(QStringLiteral("O\t\t\t")), 3);
}

// Worked case: column 1 is raised from 20 to 54. Column 0 stays at 10, and columns already at
// least 54 wide (80, 54) keep their widths.
TEST_F(ArchiveScanTest, TableColumnsWidenedFromColumnOne)
{
    platform::TStringGridModel table;
    table.SetColCount(4);
    table.SetColWidth(0, 10);
    table.SetColWidth(1, 20);
    table.SetColWidth(2, 80);
    table.SetColWidth(3, 54);
    TArchiveScanner::EnsureTableColumnWidths(table);
    EXPECT_EQ(table.ColWidth(0), 10);
    EXPECT_EQ(table.ColWidth(1), 54);
    EXPECT_EQ(table.ColWidth(2), 80);
    EXPECT_EQ(table.ColWidth(3), 54);
}

} // namespace
