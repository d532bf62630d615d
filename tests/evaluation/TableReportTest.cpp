// The table's report export: the call sequence on the report interface.
#include "evaluation/TableReport.h"

#include "EvaluatorFixture.h"
#include "evaluation/ArchiveScan.h"
#include "evaluation/TreeLevels.h"
#include "platform/StringGrid.h"
#include "support/ExternalTools.h"
#include "support/RecordingReport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using testsupport::TRecordingReportKind;

namespace {

// Fixture shared by the report-export tests: a 3×3 grid and a full export input, with the chooser
// and its open flag passed to every export and freed again in TearDown.
class TableReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One fixed row makes row 0 the header. Cells are addressed (column, row), so "Datum"
        // heads column 1 and the date is its only data cell.
        grid.SetColCount(3);
        grid.SetRowCount(3);
        grid.SetFixedRows(1);
        grid.SetCell(1, 0, QStringLiteral("Datum"));
        grid.SetCell(1, 1, QStringLiteral("01.01.2005"));
        input.Title = QStringLiteral("Tabellenausgabe ");
        input.MemoFont = QFont(QStringLiteral("Arial"), 12);
        input.MemoFont.setBold(true);
        // The empty middle title line is expected to be skipped: the calls show "Titel 1" followed
        // directly by "Titel 2".
        input.TitleLines = {QStringLiteral("Titel 1"), QString(), QStringLiteral("Titel 2")};
        input.ChooserHasItems = true;
        input.ChooserText = QStringLiteral("Wirkarbeit");
        input.EvaluationLabel = QStringLiteral("Zählerstände");
        input.Grid = &grid;
        input.GridFont = QFont(QStringLiteral("Courier New"), 9);
    }
    // Frees whatever report a test left open, so its fake is destroyed before the next test
    // starts.
    void TearDown() override { FreeTableReport(chooser, open); }

    platform::TStringGridModel grid;
    TReportExportInput input;
    // Holds the created report between exports; FreeTableReport and the next export destroy it.
    TBer_Export chooser;
    // Set by an export once a report exists and cleared by FreeTableReport; the report is
    // destroyed only while this is true.
    bool open = false;
};

} // namespace

TEST_F(TableReportTest, TitleLinesTableAndResultInTheirOrder)
{
    // Registers a recording fake for the word-processor kind for this scope; its record collects
    // each call as text.
    TRecordingReportKind word(ReportKindWordProcessor);
    EXPECT_EQ(ExportTableToReport(chooser, ReportKindWordProcessor, input, open), TReportExportResult::Shown);
    EXPECT_TRUE(open);
    // Expected order: create with the untrimmed title and an empty second argument, the bold memo
    // font (flag 1), the title lines, chooser text and evaluation label, a blank line, the grid
    // font, the table, a blank line, then the result.
    EXPECT_EQ(word.record->calls,
              (QStringList{"Create(Tabellenausgabe ,)", "SetFont(Arial,12,1)", "WriteLine(Titel 1)",
                           "WriteLine(Titel 2)", "WriteLine(Wirkarbeit)", "WriteLine(Zählerstände)", "WriteLine()",
                           "SetFont(Courier New,9,0)", "WriteTable(3x3)", "WriteLine()", "ShowResult(1)"}));
    // Row 1 joined with '|': column 0 empty, column 1 the date, column 2 empty, which gives
    // "|01.01.2005|".
    EXPECT_EQ(word.record->tableRows.value(1), QStringLiteral("|01.01.2005|"));
    // The report stays open until the next export or FreeTableReport.
    EXPECT_EQ(word.record->destroyed, 0);
    FreeTableReport(chooser, open);
    EXPECT_FALSE(open);
    EXPECT_EQ(word.record->destroyed, 1);
}

// The report's application is handed the family, not Qt's name with the foundry.
TEST_F(TableReportTest, FontsAreHandedOnAsTheirFamilies)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    // Qt names these families with the foundry in brackets, and the calls must carry the names
    // without it.
    input.MemoFont = QFont(QStringLiteral("Nimbus Sans [urw]"), 12);
    input.GridFont = QFont(QStringLiteral("Nimbus Mono PS [urw]"), 9);
    ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
    EXPECT_TRUE(word.record->calls.contains(QStringLiteral("SetFont(Nimbus Sans,12,0)"))) << word.record->calls.join(u' ').toStdString();
    EXPECT_TRUE(word.record->calls.contains(QStringLiteral("SetFont(Nimbus Mono PS,9,0)")));
}

TEST_F(TableReportTest, NextExportFreesThePreviousReportFirst)
{
    TRecordingReportKind sheet(ReportKindSpreadsheet);
    ExportTableToReport(chooser, ReportKindSpreadsheet, input, open);
    ExportTableToReport(chooser, ReportKindSpreadsheet, input, open);
    // Two creates and one destroy: the second export destroyed the first report, and the second is
    // still open.
    EXPECT_EQ(sheet.record->created, 2);
    EXPECT_EQ(sheet.record->destroyed, 1);
    int secondCreate = -1;
    for (int i = 0; i < sheet.record->calls.size(); ++i)
        if (sheet.record->calls[i].startsWith(QStringLiteral("Create(")))
            secondCreate = i;
    // The last Create is found by scanning every call. The only Destroy must come directly before
    // it, so freeing happens before the new report is created, not after.
    EXPECT_EQ(sheet.record->calls.indexOf(QStringLiteral("Destroy()")), secondCreate - 1);
}

TEST_F(TableReportTest, GridOfOneRowWritesNoTable)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    // Only the header row is left. Without a chooser item or label, the expected calls drop those
    // lines as well as the grid font, the table and the blank line after it.
    grid.SetRowCount(1);
    input.ChooserHasItems = false;
    input.EvaluationLabel.clear();
    ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
    EXPECT_EQ(word.record->calls,
              (QStringList{"Create(Tabellenausgabe ,)", "SetFont(Arial,12,1)", "WriteLine(Titel 1)",
                           "WriteLine(Titel 2)", "WriteLine()", "ShowResult(1)"}));
}

// The smallest table that is written: one header row and one data row, two
// columns; one column alone is not.
TEST_F(TableReportTest, HeaderRowAndOneDataRowAreWrittenOneColumnIsNot)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    grid.SetRowCount(2);
    grid.SetColCount(2);
    input.ChooserHasItems = false;
    input.EvaluationLabel.clear();
    ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
    EXPECT_EQ(word.record->calls,
              (QStringList{"Create(Tabellenausgabe ,)", "SetFont(Arial,12,1)", "WriteLine(Titel 1)",
                           "WriteLine(Titel 2)", "WriteLine()", "SetFont(Courier New,9,0)", "WriteTable(2x2)",
                           "WriteLine()", "ShowResult(1)"}));
    // With two columns, row 1 is the empty column 0 and the date: "|01.01.2005".
    EXPECT_EQ(word.record->tableRows.value(1), QStringLiteral("|01.01.2005"));

    grid.SetColCount(1);
    ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
    // The record collects calls across both exports, so a count of 1 means the one-column export
    // wrote no table.
    EXPECT_EQ(word.record->count(QStringLiteral("WriteTable")), 1);
}

TEST_F(TableReportTest, ChartPageWhenWantedAndNotAborted)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    int copies = 0;
    input.ChartWanted = [] { return true; };
    input.CopyChart = [&copies] { ++copies; return true; };
    EXPECT_EQ(ExportTableToReport(chooser, ReportKindWordProcessor, input, open), TReportExportResult::Shown);
    // The chart page follows the blank line after the table and comes before ShowResult.
    const QStringList tail = word.record->calls.mid(word.record->calls.size() - 4);
    EXPECT_EQ(tail, (QStringList{"NewPage()", "PasteFromClipboard()", "AfterPaste()", "ShowResult(1)"}));
    EXPECT_EQ(copies, 1);

    // An aborted report leaves the chart out.
    input.ChartWanted = [this] {
        // Sets the abort flag on the report during the export, after the table is written and
        // before the chart would be copied.
        chooser.Report()->Aborted = true;
        return true;
    };
    ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
    // Still one NewPage and one copy overall: the aborted export added neither.
    EXPECT_EQ(word.record->count(QStringLiteral("NewPage")), 1);
    EXPECT_EQ(copies, 1);

    // A chart that cannot be copied fails the export after its new page.
    input.ChartWanted = [] { return true; };
    input.CopyChart = [] { return false; };
    EXPECT_EQ(ExportTableToReport(chooser, ReportKindWordProcessor, input, open), TReportExportResult::Failed);
    // The failed export still opened a new page, as the comment above says, but pasted nothing:
    // the only paste is the first export's.
    EXPECT_EQ(word.record->count(QStringLiteral("PasteFromClipboard")), 1);
}

TEST_F(TableReportTest, NoChartPageWhenNotWanted)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    input.ChartWanted = [] { return false; };
    // Any copy here fails the test, so a chart that is not wanted is never copied.
    input.CopyChart = [] { ADD_FAILURE() << "chart copied"; return true; };
    ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
    EXPECT_EQ(word.record->count(QStringLiteral("NewPage")), 0);
}

TEST_F(TableReportTest, FailingStepLeavesTheReportMarkedOpenSoItIsFreed)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    // The fake fails when WriteTable is called, so the export stops there.
    word.record->failAt = QStringLiteral("WriteTable");
    EXPECT_EQ(ExportTableToReport(chooser, ReportKindWordProcessor, input, open), TReportExportResult::Failed);
    EXPECT_TRUE(open);
    EXPECT_EQ(word.record->count(QStringLiteral("ShowResult")), 0);
    // Nothing is called after the failing step, and open stays true so the next free destroys the
    // report.
    EXPECT_EQ(word.record->calls.last(), QStringLiteral("WriteTable(3x3)"));
    FreeTableReport(chooser, open);
    EXPECT_EQ(word.record->destroyed, 1);
}

TEST_F(TableReportTest, ShowResultFalseIsReported)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    word.record->showResultAnswer = false;
    // A report that was built but not shown still counts as open.
    EXPECT_EQ(ExportTableToReport(chooser, ReportKindWordProcessor, input, open), TReportExportResult::NotShown);
    EXPECT_TRUE(open);
}

TEST_F(TableReportTest, KindThreeAndAnUnregisteredKindCreateNothing)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    // Overrides the spreadsheet kind with an empty factory for this scope, so that kind has
    // nothing to create.
    TScopedReportFactory none(ReportKindSpreadsheet, {});
    // Kind 3 has no factory at all; both cases leave open false and the chooser without a report.
    EXPECT_EQ(ExportTableToReport(chooser, 3, input, open), TReportExportResult::NotCreated);
    EXPECT_FALSE(open);
    EXPECT_EQ(ExportTableToReport(chooser, ReportKindSpreadsheet, input, open), TReportExportResult::NotCreated);
    EXPECT_FALSE(open);
    EXPECT_FALSE(chooser.HasReport());
    // The word fake is never constructed by exports of other kinds.
    EXPECT_EQ(word.record->created, 0);
}

TEST_F(TableReportTest, TargetThatCannotBeStartedCreatesNothing)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    // The fake's constructor fails, so no report exists and nothing must be freed.
    word.record->failInConstructor = true;
    EXPECT_EQ(ExportTableToReport(chooser, ReportKindWordProcessor, input, open), TReportExportResult::NotCreated);
    EXPECT_FALSE(open);
    EXPECT_FALSE(chooser.HasReport());
}

TEST_F(TableReportTest, LongTitleIsCutTo132)
{
    TRecordingReportKind word(ReportKindWordProcessor);
    input.Title = QString(150, QLatin1Char('T'));
    ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
    // A 150-character title reaches Create cut to its first 132 characters.
    EXPECT_EQ(word.record->calls.first(), QStringLiteral("Create(%1,)").arg(QString(132, QLatin1Char('T'))));
}

// ---- The word-processor report of a sample archive, as the office suite prints it --------

namespace {

// The day table of the sample device 31415 for November 2026 with its
// differences: the time, four counters, the status and four differences.
class SampleDayTable : public evaltest::EvaluatorTest {
protected:
    // Copies the sample archive into the fixture's archive directory, scans it, and fills the
    // table for that device over the whole month.
    void SetUp() override
    {
        const QString name = QStringLiteral("0031415_2026-11.AGR");
        ASSERT_TRUE(QFile::copy(QStringLiteral(VALDRAN_DATA_DIR "/archives/") + name, archiveDir + name));
        TArchiveScanner scanner(state, reader, hooks);
        scanner.SetPump(nullptr);
        ASSERT_TRUE(scanner.ScanArchiveFiles(false));
        QStringList names, rows;
        // Level 1 of the tree lists devices by their number caption; names and rows are matched by
        // index, so the device's row is taken at the same position as its name.
        scanner.Levels().TreeLevelProvider(1, HeaderKeyTable[hkDevNo].Caption, QString(), QString(), names, rows);
        const qsizetype device = names.indexOf(QStringLiteral("31415"));
        ASSERT_GE(device, 0) << names.join(u',').toStdString();
        TEvaluator ev(state, reader, decoder, headTemplate, table, scanner.Overview(), hooks);
        ev.SetPump(&pump);
        // Starts from the fixture evaluator's view, then switches on the differences. The period
        // is set on the fixture evaluator and copied over, so SetPeriod must run first.
        ev.View() = evaluator->View();
        ev.View().ViewMode = 1;
        ev.View().Differenz = true;
        SetPeriod(QStringLiteral("01.11.2026"), QStringLiteral("30.11.2026"));
        ev.View().PeriodStart = evaluator->View().PeriodStart;
        ev.View().PeriodEnd = evaluator->View().PeriodEnd;
        ev.FillTable(1, names[device], HeaderKeyTable[hkDevNo].Caption, QString(), rows[device]);
        // More than 20 data rows, so the table runs to several lines of values.
        ASSERT_GT(DataRows(), 20);
    }

    // Exports the table as the table window does and answers the RTF file.
    QString ExportWordReport(const QFont& gridFont = QFont(QStringLiteral("Courier New"), 9))
    {
        // Installs the report backends that write files. The file that gets opened is recorded in
        // fakes.openedDocuments, and the last entry is returned, or an empty string if there is
        // none.
        InstallReportBackends();
        TReportExportInput input;
        input.Title = QStringLiteral("Tabellenausgabe");
        input.MemoFont = QFont(QStringLiteral("Arial"), 12);
        input.TitleLines = table.TitleLines();
        input.ChooserHasItems = !table.ChooserItems().isEmpty();
        input.ChooserText = table.ChooserText();
        input.EvaluationLabel = table.EvaluationLabel();
        input.Grid = &Grid();
        input.GridFont = gridFont;
        TBer_Export chooser;
        bool open = false;
        const TReportExportResult result = ExportTableToReport(chooser, ReportKindWordProcessor, input, open);
        // Freed right after export, so the file is complete and the report is destroyed before the
        // test reads it.
        FreeTableReport(chooser, open);
        EXPECT_EQ(result, TReportExportResult::Shown);
        return fakes.openedDocuments.empty() ? QString() : fakes.openedDocuments.back();
    }

    // Declared before tmpdir, so the directory exists when TMPDIR is pointed at it. It is also
    // removed only after the guard has restored TMPDIR.
    QTemporaryDir tmp;
    testsupport::EnvGuard tmpdir{"TMPDIR", tmp.path()};
};

} // namespace

namespace {

// Every text of a cell, blanks and line breaks left out.
QString Squeezed(QStringView text)
{
    QString out;
    for (const QChar ch : text)
        if (!ch.isSpace())
            out += ch;
    return out;
}

// The right edges of the table's cells as written (\cellx), in twips from
// the left margin.
std::vector<int> CellEdges(const QByteArray& rtf)
{
    std::vector<int> edges;
    const QString text = QString::fromLatin1(rtf);
    // Each "\cellx" is followed by its edge in twips. Edges are collected until the first repeat,
    // so "\cellx2000\cellx4000\cellx2000" gives {2000, 4000}: the first row's edges.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\\\cellx(\\d+)")).globalMatch(text);
    while (it.hasNext()) {
        const int edge = it.next().captured(1).toInt();
        if (std::find(edges.begin(), edges.end(), edge) != edges.end())
            break;   // the next row repeats the edges
        edges.push_back(edge);
    }
    return edges;
}

} // namespace

// The table is wider than the page's text: its columns are fitted to the
// text width (A4 upright, 2 cm margins: 9,638 twips), so LibreOffice prints
// every column's header and every value instead of cutting the last columns
// off at the paper's edge.
TEST_F(SampleDayTable, WordReportFitsTheTableToThePageAndPrintsEveryColumn)
{
    const QString file = ExportWordReport();
    ASSERT_FALSE(file.isEmpty());
    const std::vector<int> edges = CellEdges(testsupport::readFile(file));
    std::vector<int> columns;
    // Columns of width 0 are hidden and not written, except the last column, which is kept
    // whatever its width. These columns must match the edges one for one.
    for (int c = 0; c < Grid().ColCount(); ++c)
        if (Grid().ColWidth(c) > 0 || c + 1 == Grid().ColCount())
            columns.push_back(c);
    ASSERT_EQ(edges.size(), columns.size());
    // The last edge must lie between 9000 and 9638 twips: fitted to the text width, yet not shrunk
    // well below it.
    EXPECT_GT(edges.back(), 9000) << "the table still fills the width";
    EXPECT_LE(edges.back(), 9638) << "the table runs off the text";

    REQUIRE_TOOL("soffice");
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdfinfo");
    QTemporaryDir out;
    QString error;
    const QString pdf = testsupport::convertWithLibreOffice(file, QStringLiteral("pdf"), out.path(), &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    const auto info = testsupport::runTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+)")).match(QString::fromUtf8(info.out));
    ASSERT_TRUE(size.hasMatch()) << info.out.toStdString();
    // pdfinfo reports the page size in points; the width limits each column's strip below.
    const double paperWidth = size.captured(1).toDouble();
    // Every row whole on one line of the page: no time stamp, value or
    // bracketed difference broken over two; the title lines likewise.
    const QStringList pageLines =
        QString::fromUtf8(
            testsupport::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out)
            .split(QLatin1Char('\n'));
    // True if one page line holds every text in order after collapsing blanks, so a value broken
    // over two lines fails.
    auto onOneLine = [&pageLines](const QStringList& texts) {
        return std::any_of(pageLines.begin(), pageLines.end(), [&texts](const QString& line) {
            const QString simple = line.simplified();
            qsizetype at = 0;
            for (const QString& t : texts)
                if ((at = simple.indexOf(t.simplified(), at)) < 0)
                    return false;
            return true;
        });
    };
    // Data rows only; header cells may wrap and are checked per column below.
    for (int row = Grid().FixedRows(); row < Grid().RowCount(); ++row) {
        QStringList cells;
        for (const int c : columns)
            cells << Grid().Cell(c, row);
        EXPECT_TRUE(onOneLine(cells)) << cells.join(u'|').toStdString() << "\n" << pageLines.join(u'\n').toStdString();
    }
    for (const QString& title : table.TitleLines())
        EXPECT_TRUE(title.trimmed().isEmpty() || onOneLine({title})) << title.toStdString();
    // Each column read on its own: the page cut to the column's strip (in
    // points, the left margin of 2 cm first; what lies beside the paper is
    // not printed), its texts in order.
    const double margin = 1134 / 20.0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Column i starts at the previous edge (0 for the first) plus the margin. With a first
        // edge of 1500 the strip runs from 56.7 to 131.7 points, and pdftotext reads from x 57
        // with a width of 73.
        const double left = margin + (i == 0 ? 0 : edges[i - 1]) / 20.0;
        // The strip is clipped at the paper edge, so a column printed past it gives a narrow or
        // negative width and fails the assertion below.
        const double width = std::min(margin + edges[i] / 20.0, paperWidth) - left;
        ASSERT_GT(width, 10) << "column " << columns[i] << " lies beside the paper";
        const auto r = testsupport::runTool(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-x"), QString::number(int(left + 1)), QStringLiteral("-y"),
             QStringLiteral("0"), QStringLiteral("-W"), QString::number(int(width - 2)), QStringLiteral("-H"),
             QStringLiteral("2000"), pdf, QStringLiteral("-")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString strip = Squeezed(QString::fromUtf8(r.out));
        qsizetype at = 0;
        // Header rows are included. Each cell must be found after the previous one, so the
        // column's texts appear in row order, with blanks ignored on both sides.
        for (int row = 0; row < Grid().RowCount(); ++row) {
            const QString cell = Squeezed(Grid().Cell(columns[i], row));
            if (cell.isEmpty())
                continue;
            const qsizetype found = strip.indexOf(cell, at);
            ASSERT_GE(found, 0) << "column " << columns[i] << " (" << Grid().Cell(columns[i], 1).toStdString()
                                << "), row " << row << ": " << cell.toStdString() << " missing in\n"
                                << QString::fromUtf8(r.out).toStdString();
            at = found + cell.size();
        }
    }
}

// Qt's font dialog names a family that two foundries offer with the foundry
// in brackets. LibreOffice knows no "Nimbus Mono PS [urw]" and took DejaVu
// Sans instead: the columns, measured for the monospace font, were too narrow
// and the device number in the header broke into "3141" and "5". The report
// names the family, as a fixed-pitch font of the font table.
TEST_F(SampleDayTable, FontChosenWithItsFoundryReachesTheWordReportAsItsFamily)
{
    const QString chosen = QStringLiteral("Nimbus Mono PS [urw]");
    // Under CI the font must be present and its absence fails the test; elsewhere the test is
    // skipped.
    if (!QFontDatabase::families().contains(chosen)) {
        if (testsupport::runningUnderCi())
            FAIL() << chosen.toStdString() << " is missing under CI; ./test.sh installs fonts-urw-base35";
        GTEST_SKIP() << chosen.toStdString() << " is not installed: apt-get install fonts-urw-base35";
    }
    table.ApplyChosenFont(QFont(chosen, 9));
    // The stored font name is the family without the foundry.
    EXPECT_EQ(params.SchriftName, QStringLiteral("Nimbus Mono PS"));
    const QString file = ExportWordReport(table.TableFont());
    ASSERT_FALSE(file.isEmpty());
    const QByteArray rtf = testsupport::readFile(file);
    EXPECT_FALSE(rtf.contains("[urw]")) << rtf.left(400).toStdString();
    // The RTF font table must name the family as a fixed-pitch (\fmodern) font.
    EXPECT_TRUE(rtf.contains("\\fmodern\\fcharset0 Nimbus Mono PS;}")) << rtf.left(400).toStdString();

    REQUIRE_TOOL("soffice");
    REQUIRE_TOOL("pdffonts");
    REQUIRE_TOOL("pdftotext");
    QTemporaryDir out;
    QString error;
    const QString pdf = testsupport::convertWithLibreOffice(file, QStringLiteral("pdf"), out.path(), &error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    const auto fonts = testsupport::runTool(QStringLiteral("pdffonts"), {pdf});
    // pdffonts lists the embedded font's name without spaces.
    EXPECT_TRUE(fonts.out.contains("NimbusMonoPS")) << fonts.out.toStdString();
    // Every value column is headed by the device number, each whole on its line.
    int headers = 0;
    // Counts the header cells of visible columns that hold the device number.
    for (int c = 0; c < Grid().ColCount(); ++c)
        for (int r = 0; r < Grid().FixedRows(); ++r)
            if (Grid().ColWidth(c) > 0 && Grid().Cell(c, r).trimmed() == QStringLiteral("31415"))
                ++headers;
    ASSERT_GT(headers, 0);
    const QString text = QString::fromUtf8(
        testsupport::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out);
    // The number is counted as a whole word in the text, so each header is printed whole and the
    // number occurs nowhere else. The check after it rules out the number broken before its last
    // digit.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b31415\\b"))), headers) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\b3141\\b")))) << text.toStdString();
}
