/*
 * Builds the inputs that the evaluator tests drive TEvaluator with, and reads its results back.
 * ArchiveText and DataLine produce archive bytes in the device's line format, and FillOverview
 * lays out an overview grid the way the scan does. The EvaluatorTest constructor wires settings,
 * reader, decoder, head template, table, overview and recording hooks into one evaluator with a
 * fixed today and period. A test writes its archives and fills the overview first, then selects,
 * and reads the grid through Row, Column or DataRow; GeneratedField takes expected values straight
 * from a generated archive's bytes.
 */
#include "EvaluatorFixture.h"

#include "support/ArchiveGenerator.h"

#include "support/TestSupport.h"

#include <QDate>

namespace evaltest {

// Clear comes first because some tests fill the overview again within one test, and cells of an
// earlier, longer list must not remain. Row 0 holds the captions and each entry gets one row, so
// two entries give three rows.
void FillOverview(platform::TStringGridModel& overview, const std::vector<OverviewEntry>& entries)
{
    overview.Clear();
    overview.SetColCount(14);
    overview.SetRowCount(int(entries.size()) + 1);
    overview.SetFixedRows(1);
    overview.SetFixedCols(0);
    // Each header key's caption goes to that key's overview column; Select later passes the same
    // captions, such as the device number caption, as the parent text.
    for (int c = 0; c < HeaderKeyCount; ++c)
        overview.SetCell(HeaderKeyTable[std::size_t(c)].OverviewColumn, 0, HeaderKeyTable[std::size_t(c)].Caption);
    overview.SetCell(OverviewFileColumn, 0, OverviewFileCaptionGerman);
    int row = 1;
    for (const OverviewEntry& e : entries) {
        overview.SetCell(0, row, QStringLiteral("05.01.2004 08:00:00"));
        overview.SetCell(1, row, e.deviceNumber);
        overview.SetCell(5, row, e.customerNumber);
        overview.SetCell(7, row, QStringLiteral("15"));
        overview.SetCell(8, row, e.beginOfDay);
        overview.SetCell(13, row, e.file);
        ++row;
    }
}

// The order is: header lines, then the M line (logbook or measurement values), then the optional #
// and E lines, the O line and the data. An empty names or units list leaves its line out, which
// the test of an archive without units relies on.
QByteArray ArchiveText(const QString& deviceNumber, const QStringList& names, const QStringList& units,
                       const QStringList& dataLines, bool logbook)
{
    QString text;
    text += QStringLiteral(";CUSTNO=000123\r\n");
    text += QStringLiteral(";DEVNOA=") + deviceNumber + QStringLiteral("\r\n");
    text += QStringLiteral("M\t") + (logbook ? QStringLiteral("7 (Logbuch)") : QStringLiteral("3 (Messwerte)"))
        + QLatin1Char('\t') + deviceNumber + QStringLiteral("\tRV100\r\n");
    if (!names.isEmpty())
        text += QStringLiteral("#\t") + names.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    if (!units.isEmpty())
        text += QStringLiteral("E\t") + units.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    text += QStringLiteral("O\t\t\t\r\n");
    for (const QString& line : dataLines)
        text += line + QStringLiteral("\r\n");
    return text.toLatin1();
}

// For example, DataLine(3, "01.01.2004 00:45:00", {"1025", "21,5"}) gives 3, the time stamp, 1025
// and 21,5, TAB-separated; with no fields only the ordinal and the time stamp remain.
QString DataLine(int ordinal, const QString& timestamp, const QStringList& fields)
{
    QString line = QString::number(ordinal) + QLatin1Char('\t') + timestamp;
    for (const QString& f : fields)
        line += QLatin1Char('\t') + f;
    return line;
}

// Field 0 is the ordinal, 1 the time stamp and 2 the first value. The prefix ends in TAB, so
// ordinal 6 does not match a line of ordinal 60. If the ordinal is not found, or k lies beyond the
// line's fields, the result is an empty string, because QList::value returns a default value for
// an index out of range.
QString GeneratedField(const QByteArray& bytes, int ordinal, int k)
{
    const QList<QByteArray> lines = bytes.split('\n');
    const QByteArray prefix = QByteArray::number(ordinal) + '\t';
    bool data = false;
    for (QByteArray line : lines) {
        // Lines are split at LF only, so the CR of each CR LF ending is dropped here; otherwise it
        // would stick to the last field.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!data) {
            // Everything up to and including the first line that starts with O is skipped, so
            // header lines never match the prefix.
            data = line.startsWith('O');
            continue;
        }
        if (line.startsWith(prefix))
            return QString::fromLatin1(line.split('\t').value(k));
    }
    return QString();
}

EvaluatorTest::EvaluatorTest()
{
    archiveDir = dir.path() + QLatin1Char('/');
    state.Settings.ArchivPfad = archiveDir;
    state.Settings.HoleTB = false;
    state.Settings.Format = false;
    state.Settings.ZeitImmer = false;
    state.Settings.KopfZeile = true;
    state.Settings.SondEreig = 1;
    state.Settings.OhneDoppelte = true;
    state.Settings.InstStat = true;
    state.Settings.ZaehlerText = QStringLiteral("[ZST_Start_Dat] [ZST_Start_Val] - [ZST_End_Dat] [ZST_End_Val]: [ZST_Diff]");
    ResetHeaderKeyTable();

    pump.SetAction([] {});
    reader.SetPump(&pump);
    decoder.SetOrdinaryEvents({QStringLiteral("0x8104")});
    headTemplate.SetLines({QStringLiteral("Kunde [CUSTNO]|"), QStringLiteral(";1:Gerät [DEVNO]|")});
    table.InitTableWindow(params);
    table.SetTableMode(false, false, 9);

    // Each hook only records its call, so a test can check the sequence afterwards. An evaluation
    // that shows its table records (false, false) first and (true, true) last, and records running
    // as true, then false.
    hooks.ShowTable = [this](bool grid, bool memo) { shown.emplace_back(grid, memo); };
    hooks.ShowStatusMessage = [this](int n) { statusTexts.push_back(n); };
    hooks.SetRunning = [this](bool on) { running.push_back(on); };
    hooks.UpdateChart = [this] { ++chartUpdates; };

    evaluator = std::make_unique<TEvaluator>(state, reader, decoder, headTemplate, table, overview, hooks);
    evaluator->SetPump(&pump);
    // Today is pinned so that results do not depend on the real date. SetPeriod comes last because
    // it writes into the evaluator's view, which exists only from here on.
    evaluator->Today = [] { return platform::EncodeDate(2004, 5, 1); };
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("31.01.2004"));
}

EvaluatorTest::~EvaluatorTest() = default;

void EvaluatorTest::WriteArchive(const QString& name, const QByteArray& bytes)
{
    // On failure, ASSERT_TRUE in a void helper ends only this helper. The calling test goes on, so
    // a write failure also shows up as later mismatches.
    ASSERT_TRUE(testsupport::writeFile(archiveDir + name, bytes));
}

QByteArray EvaluatorTest::WriteGeneratedDevice(int days, int channels, const QString& dayBegin, int intervalMinutes)
{
    testsupport::ArchiveParams p;
    p.days = days;
    p.channels = channels;
    p.intervalMinutes = intervalMinutes;
    p.statusColumn = false;
    const QByteArray bytes = testsupport::GenerateArchive(p);
    WriteArchive(QStringLiteral("G.AGR"), bytes);
    // Every call writes the same file, G.AGR, so a test holds at most one generated archive. An
    // empty day begin leaves the overview's column 8 empty.
    if (dayBegin.isEmpty())
        FillOverview(overview, {{QStringLiteral("G.AGR"), QStringLiteral("0012345")}});
    else
        FillOverview(overview, {{QStringLiteral("G.AGR"), QStringLiteral("0012345"), QStringLiteral("123"), dayBegin}});
    return bytes;
}

void EvaluatorTest::SetPeriod(const QString& from, const QString& to)
{
    const QDate a = QDate::fromString(from, QStringLiteral("dd.MM.yyyy"));
    const QDate b = QDate::fromString(to, QStringLiteral("dd.MM.yyyy"));
    evaluator->View().PeriodStart = platform::FromQDate(a);
    evaluator->View().PeriodEnd = platform::FromQDate(b);
}

void EvaluatorTest::Select(uint8_t level, const QString& node, const QString& parent, const QString& grandParent,
                           const QString& rows)
{
    evaluator->FillTable(level, node, parent, grandParent, rows);
}

void EvaluatorTest::SelectDevice(const QString& device, const QString& rows)
{
    Select(1, device, HeaderKeyTable[hkDevNo].Caption, QString(), rows);
}

QStringList EvaluatorTest::Row(int r)
{
    QStringList cells;
    for (int c = 0; c < Grid().ColCount(); ++c)
        cells << Grid().Cell(c, r);
    return cells;
}

QStringList EvaluatorTest::Column(int c)
{
    QStringList cells;
    for (int r = Grid().FixedRows(); r < Grid().RowCount(); ++r)
        cells << Grid().Cell(c, r);
    return cells;
}

} // namespace evaltest
