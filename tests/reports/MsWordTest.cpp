// The word-processor report: its light document, the operations of the back
// end on it, the RTF file read back by unrtf and LibreOffice, and the result
// shown through the document opener.
#include "reports/ReportFiles.h"
#include "reports/RtfReader.h"
#include "reports/WordDocument.h"
#include "reports/WordRtf.h"
#include "reports/WordTextDocument.h"
#include "reports/ZT_BerEx.h"
#include "reports/ZT_BerWd.h"

#include "ReportTestGrid.h"
#include "platform/Clipboard.h"
#include "platform/LocaleFormats.h"
#include "platform/Printer.h"
#include "support/ExternalTools.h"
#include "support/FakeHooks.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <numeric>

#include <gtest/gtest.h>

using namespace reports;

namespace {

// Fixture giving each test a fresh word-processor report. Members are built in declaration order,
// so tmp exists before TMPDIR is pointed at its path, and the hooks and clipboard are in place
// before the report is made. They are destroyed in reverse order, so they outlive the report.
class WordReport : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // TMPDIR names the temporary folder for the test's lifetime, so files the report writes on its
    // own, as in ShowResult, go below tmp and are removed with it.
    testsupport::EnvGuard tmpdir{"TMPDIR", tmp.path()};
    // Collects the message boxes and document openings the report asks for. The tests read them
    // back, and set openDocumentResult to decide whether an opening succeeds.
    testsupport::FakeHooks hooks;
    // Its setCalls list records each clipboard write, which the picture test counts.
    platform::TScopedClipboard clipboard;
    // The report under test, titled "Titel", with no file to load and an empty callback.
    TBer_Intf_MsWord97 report{QStringLiteral("Titel"), QString(), [] {}};

    // Read-only view of the report's light document, which the assertions inspect.
    const TWpDocument& Doc() const { return report.Document(); }
    // Texts of the paragraphs in order (tables shown as "[table]").
    QStringList Blocks() const
    {
        QStringList out;
        // One entry per top-level block, so a whole table counts once here. LineText, by contrast,
        // counts each cell as a line.
        for (const TWpBlock& b : Doc().Blocks())
            out << (b.IsTable ? QStringLiteral("[table]") : Doc().Paragraph(b).Text());
        return out;
    }
    const TWpTable& FirstTable() const
    {
        // Returns the first table block. With none it throws, and gtest reports that as a failed
        // test instead of returning a reference to nothing.
        for (const TWpBlock& b : Doc().Blocks())
            if (b.IsTable)
                return Doc().Table(b);
        throw std::runtime_error("no table");
    }
    // Saves the report as RTF under the given name in the temporary folder and returns the full
    // path, for reading the file back.
    QString WriteFile(const QString& name)
    {
        const QString file = tmp.filePath(name);
        report.SaveToFile(file);
        return file;
    }
};

} // namespace

// Types into a bare document. A format change in mid-paragraph opens a new run, and a paragraph
// mark starts a new block.
TEST(WordDocument, TypingSplitsAndKeepsFormatsAtThePosition)
{
    TWpDocument doc;
    TWpCharFormat bold;
    bold.Bold = true;
    doc.TypeText(u"Hallo ");
    doc.SetCurrentFormat(bold);
    doc.TypeText(u"Welt");
    doc.TypeParagraph();
    doc.TypeText(u"zwei");
    ASSERT_EQ(doc.Blocks().size(), 2u);
    const TWpParagraph& first = doc.Paragraph(doc.Blocks()[0]);
    ASSERT_EQ(first.Runs.size(), 2u);
    EXPECT_EQ(first.Runs[0].Text, QStringLiteral("Hallo "));
    // Run 1 ("Welt") carries the bold format set before it was typed; runs refer to formats by
    // index into Formats().
    EXPECT_TRUE(doc.Formats()[first.Runs[1].Format].Bold);
    EXPECT_EQ(doc.LineText(1), QStringLiteral("zwei"));

    // Typing in the middle after moving to the start, then a paragraph mark
    // there moves the rest into the next paragraph.
    doc.MoveToStart();
    doc.TypeText(u">");
    doc.TypeParagraph();
    EXPECT_EQ(doc.LineCount(), 3);
    EXPECT_EQ(doc.LineText(0), QStringLiteral(">"));
    EXPECT_EQ(doc.LineText(1), QStringLiteral("Hallo Welt"));
}

TEST(WordDocument, TableGoesBeforeThePositionsParagraphAndCountsItsCellsAsLines)
{
    TWpDocument doc;
    doc.TypeText(u"vor");
    doc.TypeParagraph();
    auto table = std::make_unique<TWpTable>(2, 2);
    for (const char16_t* t : {u"a", u"b", u"c", u""})
        table->AppendCell(t);
    // The position is the empty paragraph after "vor". The table goes before it, so "nach" is
    // typed into that paragraph and lands after the table.
    doc.InsertTable(std::move(table));
    doc.TypeText(u"nach");
    ASSERT_EQ(doc.Blocks().size(), 3u);
    EXPECT_TRUE(doc.Blocks()[1].IsTable);
    EXPECT_EQ(doc.LineCount(), 6);
    EXPECT_EQ(doc.LineText(3), QStringLiteral("c"));
    EXPECT_EQ(doc.LineText(5), QStringLiteral("nach"));
    EXPECT_TRUE(doc.SetLineText(2, u"BB"));
    EXPECT_TRUE(doc.SetLineText(4, u"dd"));
    EXPECT_EQ(doc.LineText(2), QStringLiteral("BB"));
    EXPECT_EQ(doc.LineText(3), QStringLiteral("c"));
    EXPECT_EQ(doc.LineText(4), QStringLiteral("dd"));
    EXPECT_FALSE(doc.SetLineText(6, u"x"));
}

TEST_F(WordReport, LinesAlignmentSkipsAndPageBreak)
{
    report.SetFont(QStringLiteral("Arial"), 14, rfsBold);
    report.WriteLine(QStringLiteral("Titel"));
    report.WriteAligned(QStringLiteral("rechts"), raRight);
    report.WriteLine(QStringLiteral("links"));
    report.WriteAligned(QStringLiteral("mitte"), raCentre);
    // Skips of 25 and 9 lines do not add 34 paragraphs. The expected blocks show only three empty
    // paragraphs between "mitte" and the second page.
    report.SkipLines(25);
    report.SkipLines(9);
    report.NewPage();
    report.WriteLine(QStringLiteral("Seite 2"));
    const auto& blocks = Doc().Blocks();
    // The final WriteLine ends with a paragraph mark, hence the trailing empty block after "Seite
    // 2".
    EXPECT_EQ(Blocks(), (QStringList{"Titel", "rechts", "links", "mitte", "", "", "", "Seite 2", ""}));
    EXPECT_EQ(Doc().Paragraph(blocks[1]).Align, TWpAlign::Right);
    EXPECT_EQ(Doc().Paragraph(blocks[2]).Align, TWpAlign::Left) << "the alignment before is restored";
    EXPECT_EQ(Doc().Paragraph(blocks[3]).Align, TWpAlign::Centre);
    EXPECT_EQ(Doc().Paragraph(blocks[4]).Align, TWpAlign::Left);
    // The page break sits on the last empty paragraph before "Seite 2", not on "Seite 2" itself.
    EXPECT_TRUE(Doc().Paragraph(blocks[6]).PageBreakBefore);
    EXPECT_FALSE(Doc().Paragraph(blocks[7]).PageBreakBefore);
    // The first run's format holds what SetFont asked for: Arial, 14 points, bold from rfsBold,
    // and no italic.
    const TWpCharFormat& f = Doc().Formats()[Doc().Paragraph(blocks[0]).Runs[0].Format];
    EXPECT_EQ(f.Font, QStringLiteral("Arial"));
    EXPECT_EQ(f.Size, 14);
    EXPECT_TRUE(f.Bold);
    EXPECT_FALSE(f.Italic);
}

TEST_F(WordReport, TableLeavesHiddenColumnsOutKeepsBarsInCellsAndDrawsItsLines)
{
    platform::TStringGridModel grid;
    reporttest::StandardGrid(grid);
    grid.SetColWidth(4, 0);   // the last column shows even at width 0
    report.SetFont(QStringLiteral("Courier New"), 9, 0);
    report.WriteTable(grid);
    // WriteTable leaves one table block followed by two empty paragraphs.
    EXPECT_EQ(Blocks(), (QStringList{"[table]", "", ""}));
    const TWpTable& t = FirstTable();
    ASSERT_EQ(t.Rows(), 4);
    ASSERT_EQ(t.Cols(), 4);
    EXPECT_EQ(t.Cell(0, 0), u"Zeit");
    EXPECT_EQ(t.Cell(1, 3), u"a|b");
    EXPECT_EQ(t.Cell(2, 2), u"");
    // HeaderBottomRow 0 puts a line under the first row, and RightBorderCol 0 a line right of
    // table column 0. FrameWidth holds the outer frame's width, and cells are centred in the
    // table's format.
    EXPECT_EQ(t.HeaderBottomRow, 0);
    EXPECT_EQ(t.RightBorderCol, 0) << "one fixed column shows: the line after it";
    EXPECT_EQ(t.FrameWidth, 30);
    EXPECT_EQ(t.CellAlign, TWpAlign::Centre);
    EXPECT_EQ(Doc().Formats()[t.Format].Font, QStringLiteral("Courier New"));
    // In a fixed-pitch font the longer column is the wider one.
    EXPECT_GT(t.ColWidths[0], t.ColWidths[2]);
    // The fixed-pitch font makes a column's width follow its longest text, and even a column with
    // empty cells keeps a positive width.
    EXPECT_GT(t.ColWidths[2], 0);
}

TEST(WordDocument, TableWiderThanTheTextIsFittedToItBetweenWords)
{
    TWpTable t(1, 3);
    t.ColWidths = {2000, 3000, 1000};
    t.MinColWidths = {1000, 1000, 1000};
    // A table that fits keeps its widths, also exactly at the text's width.
    EXPECT_EQ(FittedColumnWidths(t, 6000), (std::vector<int>{2000, 3000, 1000}));
    // Wider: every column keeps its longest word; the 1,000 twips left are
    // shared by what the columns lack (1,000 and 2,000 twips).
    EXPECT_EQ(FittedColumnWidths(t, 4000), (std::vector<int>{1333, 1666, 1000}));
    // Not even the words fit: the least widths are scaled.
    EXPECT_EQ(FittedColumnWidths(t, 1500), (std::vector<int>{500, 500, 500}));
    // Without least widths the widths are scaled as they are.
    t.MinColWidths.clear();
    // The full widths total 6,000 against 3,000, so each is halved: 1000, 1500, 500.
    EXPECT_EQ(FittedColumnWidths(t, 3000), (std::vector<int>{1000, 1500, 500}));
    // Columns without a width count 1,440 twips.
    TWpTable bare(1, 2);
    // Two default columns of 1,440 total 2,880, well within 9,638, so they stay as they are.
    EXPECT_EQ(FittedColumnWidths(bare, 9638), (std::vector<int>{1440, 1440}));
    // Text width is the page width less two margins of 1,134 twips: 11,906 − 2,268 = 9,638 upright
    // and 16,838 − 2,268 = 14,570 across.
    EXPECT_EQ(WordTextWidth(false), 11906 - 2 * 1134);
    EXPECT_EQ(WordTextWidth(true), 16838 - 2 * 1134);
}

// A time stamp is never broken, whatever the program's date and time
// formats: a 12-hour time keeps its "PM" on the line of its digits.
TEST_F(WordReport, TimeStampsAreNeverBrokenInAnyFormat)
{
    const struct {
        const char* date;
        const char* time;
        const char* stamp;
    } rows[] = {
        {"dd.MM.yyyy", "HH:mm:ss", "10.11.2026 23:52:05"},
        {"M/d/yyyy", "h:mm:ss AP", "11/10/2026 11:52:05 PM"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stamp);
        // Sets the program's date and time formats for this iteration only; the English locale
        // supplies the text of the AP marker.
        const platform::ScopedLocaleFormats formats(platform::LocaleFormats(
            QString::fromLatin1(row.date), QString::fromLatin1(row.time), QLocale(QLocale::English, QLocale::UnitedStates)));
        // Each iteration adds a new page and a new table to the same report, so the loop below
        // keeps the last table found, the one just written.
        report.NewPage();
        platform::TStringGridModel grid;
        // Column 0 is the marker column and is left out, leaving one table column: "Zeit" over the
        // stamp.
        reporttest::FillGrid(grid, {{"", "Zeit"}, {"", row.stamp}});
        report.SetFont(QStringLiteral("Courier New"), 9, 0);
        report.WriteTable(grid);
        const TWpTable* t = nullptr;
        for (const TWpBlock& b : Doc().Blocks())
            if (b.IsTable)
                t = &Doc().Table(b);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->Cols(), 1);
        // Equal least and full widths mean the whole stamp is treated as one unbreakable word,
        // space and marker included.
        EXPECT_EQ(t->MinColWidths[0], t->ColWidths[0]);
    }
}

TEST_F(WordReport, WideTableStaysOnThePaperInTheReportsOrientation)
{
    // Seven columns in Courier New 9 need about 10,700 twips: more than the
    // upright page's text (9,638), less than the text across (14,570).
    platform::TStringGridModel grid;
    // Row 0 holds the headers and rows 1 and 2 two stamps. The loop adds six value columns, giving
    // seven table columns with "Zeit".
    std::vector<std::vector<QString>> rows{{"", "Zeit"}, {"", "01.02.2005 06:00"}, {"", "01.02.2005 06:15"}};
    for (int c = 1; c <= 6; ++c) {
        rows[0].push_back(QStringLiteral("V%1-Differenz").arg(c));
        rows[1].push_back(QStringLiteral("123456,78"));
        rows[2].push_back(QStringLiteral("( 12,50)"));
    }
    reporttest::FillGrid(grid, rows);
    report.SetFont(QStringLiteral("Courier New"), 9, 0);
    report.WriteTable(grid);
    const TWpTable& t = FirstTable();
    ASSERT_EQ(t.Cols(), 7);
    // A time stamp never breaks, nor does a bracketed number; the header may
    // after its hyphen.
    EXPECT_EQ(t.MinColWidths[0], t.ColWidths[0]);
    // Column 1's header "V1-Differenz" may break at its hyphen, so its least width is below its
    // full width.
    EXPECT_LT(t.MinColWidths[1], t.ColWidths[1]);
    const int full = std::accumulate(t.ColWidths.begin(), t.ColWidths.end(), 0);
    ASSERT_GT(full, WordTextWidth(false));
    ASSERT_LT(full, WordTextWidth(true));

    QString rtf;
    // Saves the report, keeps its RTF in rtf and returns the largest \cellx value, which is the
    // table's right edge in twips.
    auto lastEdge = [this, &rtf](const QString& name) {
        rtf = QString::fromLatin1(testsupport::readFile(WriteFile(name)));
        int last = 0;
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\\\cellx(\\d+)")).globalMatch(rtf);
        while (it.hasNext())
            last = std::max(last, it.next().captured(1).toInt());
        return last;
    };
    const int upright = lastEdge(QStringLiteral("upright.rtf"));
    EXPECT_LE(upright, WordTextWidth(false));
    // Upright the table is set in the largest size at which no text wraps.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\intbl\\qc {\\f1\\fs15 Zeit"))) << rtf.toStdString();
    report.SetOrientation(roLandscape);
    EXPECT_EQ(lastEdge(QStringLiteral("across.rtf")), full) << "across the page the table fits as it is";
    // Across the page the 14,570-twip text holds the full width, so the font stays at fs18, the 9
    // points asked for.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\intbl\\qc {\\f1\\fs18 Zeit"))) << rtf.toStdString();

    // The printout fits the table to the printer's page as well.
    QTextDocument text;
    // The expected sum of the column constraints lies above 540 and at most 600, that is 90% to
    // 100% of 9000/15. The cell font in the printout is cut to 7 points.
    WordToTextDocument(Doc(), text, 9000);
    QTextTable* table = nullptr;
    // Takes the first child frame of the root that is a table.
    for (QTextFrame* frame : text.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable*>(frame)) != nullptr)
            break;
    ASSERT_NE(table, nullptr);
    double sum = 0;
    for (const QTextLength& w : table->format().columnWidthConstraints())
        sum += w.rawValue();
    EXPECT_LE(sum, 9000 / 15.0);
    EXPECT_GT(sum, 9000 / 15.0 * 0.9);
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().charFormat().fontPointSize(), 7.0);
}

TEST_F(WordReport, LongTablesSayTheCellFormatOncePerRow)
{
    // 65,535 rows make the file: the table's font and alignment go once per
    // row, not once per cell.
    platform::TStringGridModel grid;
    std::vector<std::vector<QString>> rows{{"", "Zeit", "A", "B", "C"}};
    // 200 data rows plus the header make 201 rows. That gives 201 \row, and with the format said
    // once per row, 201 \intbl.
    for (int r = 0; r < 200; ++r)
        rows.push_back({"", QStringLiteral("01.02.2005 %1").arg(r), "12346,25", "1,50", "0,25"});
    reporttest::FillGrid(grid, rows);
    report.SetFont(QStringLiteral("Courier New"), 9, 0);
    report.WriteTable(grid);
    const QByteArray rtf = testsupport::readFile(WriteFile(QStringLiteral("long.rtf")));
    EXPECT_EQ(rtf.count("\\row"), 201);
    EXPECT_EQ(rtf.count("\\intbl"), 201);
    // Fewer than 210 \fs18 means the size is written about once per row (201) plus a few
    // paragraphs, not once for each of the 804 cells.
    EXPECT_LT(rtf.count("\\fs18"), 210) << "the rows and the few lines after the table";
    // The ceiling is 201 rows × 4 cells × 70 bytes = 56,280 bytes.
    EXPECT_LT(rtf.size(), 201 * 4 * 70) << "no more than 70 bytes a cell, row definitions included";
}

TEST_F(WordReport, NoVisibleFixedColumnKeepsTheTableWithoutTheLine)
{
    platform::TStringGridModel grid;
    reporttest::FillGrid(grid, {{"", "A", "B"}, {"", "1", "2"}}, 1);
    report.WriteTable(grid);
    const TWpTable& t = FirstTable();
    EXPECT_EQ(t.Cols(), 2);
    // With no visible fixed column there is no line after one (RightBorderCol −1). The table is
    // still written rather than replaced by TableTooBigText.
    EXPECT_EQ(t.RightBorderCol, -1);
    for (const QString& line : Blocks())
        EXPECT_NE(line, QString::fromLatin1(TableTooBigText));
}

TEST_F(WordReport, NoHeaderRowKeepsTheTableWithoutTheHeaderLine)
{
    platform::TStringGridModel grid;
    reporttest::FillGrid(grid, {{"", "x", "1"}, {"", "y", "2"}});
    // Without fixed rows there is no header row, so HeaderBottomRow is −1, while the fixed column
    // keeps its line at column 0.
    grid.SetFixedRows(0);
    report.WriteTable(grid);
    const TWpTable& t = FirstTable();
    EXPECT_EQ(t.Rows(), 2);
    EXPECT_EQ(t.HeaderBottomRow, -1);
    EXPECT_EQ(t.RightBorderCol, 0);
}

TEST_F(WordReport, TooWideTableBecomesLinesAndSaysSo)
{
    platform::TStringGridModel grid;
    std::vector<std::vector<QString>> rows(2, std::vector<QString>(66));
    for (int c = 0; c < 66; ++c) {
        rows[0][std::size_t(c)] = QStringLiteral("H%1").arg(c);
        rows[1][std::size_t(c)] = QString::number(c);
    }
    reporttest::FillGrid(grid, rows);
    // With 66 columns the grid is written as text lines instead of a table. There is one line per
    // grid row with cells joined by '|', column 0 ("H0", "0") is left out, and TableTooBigText
    // follows.
    report.WriteTable(grid);
    const QStringList lines = Blocks();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("H1|H2|")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1|2|3")));
    EXPECT_EQ(lines[2], QString::fromLatin1(TableTooBigText));
}

TEST_F(WordReport, RowShadingAskedPerRowWithTheWordProcessorsColours)
{
    platform::TStringGridModel grid;
    reporttest::StandardGrid(grid);
    std::vector<int> asked;
    // The callback is asked once per row, for column 2, with flag false. Returning true applies
    // the colour it set.
    report.OnCellColor = [&](const platform::TStringGridModel&, uint16_t col, int row, bool flag,
                             platform::TColor& colour) {
        EXPECT_EQ(col, 2);
        EXPECT_FALSE(flag);
        asked.push_back(row);
        colour = row == 2 ? platform::clYellow : 0xC0DCC0;
        return row >= 2;
    };
    report.WriteTable(grid);
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
    const TWpTable& t = FirstTable();
    // Row 2 returns true with yellow and gets Word's index 7. Row 3 returns true, but its colour
    // has no index, so it gets 0. Rows 0 and 1 return false and stay 0.
    EXPECT_EQ(t.RowShading, (std::vector<uint8_t>{0, 0, 7, 0}));
    EXPECT_EQ(TBer_Intf_MsWord97::WordColourIndex(platform::clRed), 6);
    // Red maps to index 6, and a colour outside the word processor's palette maps to 0.
    EXPECT_EQ(TBer_Intf_MsWord97::WordColourIndex(0x123456), 0);
}

TEST_F(WordReport, LinesCountParagraphsAndCellsAndSetLineNeverMerges)
{
    report.WriteLine(QStringLiteral("eins"));
    report.WriteLine(QStringLiteral("zwei"));
    // Two written lines give a count of three, because the empty paragraph after the last mark
    // counts too.
    EXPECT_EQ(report.GetLineCount(), 3);
    report.SetLine(0, QStringLiteral("  neu\t"));
    EXPECT_EQ(report.GetLine(0), QStringLiteral("neu"));
    EXPECT_EQ(report.GetLine(1), QStringLiteral("zwei"));
    EXPECT_EQ(report.GetLineCount(), 3);
    report.WriteLine(QString(300, QLatin1Char('x')));
    // A line of 300 characters reads back cut to 255.
    EXPECT_EQ(report.GetLine(2).size(), 255);
}

TEST_F(WordReport, PastedChartIsAPictureInTheTextFlow)
{
    platform::TClipboardContent chart;
    chart.SetFormat(QString::fromLatin1(platform::MimeWmf), QByteArray("wmf bytes"));
    chart.SetFormat(QString::fromLatin1(platform::MimePng), reporttest::Png(64, 48));
    // The clipboard offers WMF and PNG. The stored picture has the PNG's 64 × 48 pixels.
    platform::SetClipboardContent(chart);
    report.NewPage();
    report.PasteFromClipboard();
    report.AfterPaste();
    ASSERT_EQ(Doc().Pictures().size(), 1u);
    EXPECT_EQ(Doc().Pictures()[0].Pixels, QSize(64, 48));
    const TWpParagraph& p = Doc().Paragraph(Doc().Blocks().back());
    ASSERT_EQ(p.Runs.size(), 1u);
    // The last paragraph's single run carries the picture as index 0 into Pictures().
    EXPECT_EQ(p.Runs[0].Picture, 0);

    TReportGraphic graphic;
    graphic.Content.SetFormat(QString::fromLatin1(platform::MimePng), reporttest::Png(10, 10));
    report.InsertGraphic(graphic);
    // The test expects two clipboard writes in all: the chart set above and one more during
    // InsertGraphic.
    EXPECT_EQ(clipboard.setCalls.size(), 2u);
    EXPECT_EQ(Doc().Pictures().size(), 2u);
    EXPECT_EQ(Doc().Paragraph(Doc().Blocks().back()).Runs.size(), 0u) << "InsertGraphic ends the line";
}

TEST_F(WordReport, OrientationClearAndTheQuietOperations)
{
    report.SetOrientation(roLandscape);
    EXPECT_TRUE(Doc().Landscape);
    // The value 7 leaves Landscape as it was; only roPortrait turns it off.
    report.SetOrientation(7);
    EXPECT_TRUE(Doc().Landscape);
    report.SetOrientation(roPortrait);
    EXPECT_FALSE(Doc().Landscape);
    report.WriteLine(QStringLiteral("weg"));
    // Clear leaves a single empty line.
    report.Clear(QStringLiteral("egal"));
    EXPECT_EQ(report.GetLineCount(), 1);
    EXPECT_EQ(report.GetLine(0), QString());
    // These calls show nothing here: no message box or opened document follows, and
    // EnsureConnected reports true.
    report.PrintDialog();
    report.Preview();
    report.SetCaption(QStringLiteral("x"));
    EXPECT_TRUE(report.EnsureConnected());
    EXPECT_TRUE(hooks.messageBoxes.empty());
    EXPECT_TRUE(hooks.openedDocuments.empty());
}

TEST_F(WordReport, ShowResultWritesAFileOfItsOwnAndOpensItOnce)
{
    report.WriteLine(QStringLiteral("Bericht"));
    EXPECT_FALSE(report.IsVisible());
    // ShowResult saves to a new file below TMPDIR named Berichte/Bericht-….rtf and hands it to the
    // document opener exactly once.
    ASSERT_TRUE(report.ShowResult(true));
    ASSERT_EQ(hooks.openedDocuments.size(), 1u);
    const QString file = hooks.openedDocuments[0];
    EXPECT_EQ(file, report.ResultFile());
    EXPECT_TRUE(file.startsWith(QDir(tmp.path()).absolutePath() + QLatin1Char('/')));
    EXPECT_TRUE(file.contains(QStringLiteral("/Berichte/Bericht-")));
    EXPECT_TRUE(file.endsWith(QStringLiteral(".rtf")));
    EXPECT_TRUE(testsupport::readFile(file).startsWith("{\\rtf1"));
    // A successful opening makes the report count as visible.
    EXPECT_TRUE(report.IsVisible());

    // Another report never reuses the file.
    TBer_Intf_MsWord97 second(QString(), QString(), [] {});
    second.WriteLine(QStringLiteral("zwei"));
    ASSERT_TRUE(second.SetVisible(true));
    ASSERT_EQ(hooks.openedDocuments.size(), 2u);
    EXPECT_NE(hooks.openedDocuments[1], file);
    EXPECT_TRUE(QFile::exists(file));
}

// The message on a report no program opened is the program's own: it speaks
// the program's language, German or English.
TEST_F(WordReport, TheMessageOnAFileNoProgramOpenedSpeaksTheProgramsLanguage)
{
    // Every opening now fails. ShowResult still returns true, but each call leaves one message
    // naming the file.
    hooks.openDocumentResult = false;
    // ProgramLanguage(false) selects English and Set(true) German, as the two expected texts below
    // show.
    testsupport::ProgramLanguage language(false);
    report.WriteLine(QStringLiteral("eins"));
    EXPECT_TRUE(report.ShowResult(true));
    language.Set(true);
    EXPECT_TRUE(report.ShowResult(true));
    ASSERT_EQ(hooks.openedDocuments.size(), 2u);
    ASSERT_EQ(hooks.messageBoxes.size(), 2u);
    EXPECT_EQ(hooks.messageBoxes[0].Text,
              QStringLiteral("The file was saved, but no program opened it:\n") + hooks.openedDocuments[0]);
    EXPECT_EQ(hooks.messageBoxes[1].Text,
              QStringLiteral("Die Datei wurde gespeichert, aber kein Programm hat sie geöffnet:\n")
                  + hooks.openedDocuments[1]);
}

TEST_F(WordReport, ShowResultSaysWhereAFileNoProgramOpenedIsAndFailsWhenItCannotBeWritten)
{
    // Written but opened by no program: the report is done, and one message
    // names the file with its full path.
    hooks.openDocumentResult = false;
    EXPECT_TRUE(report.ShowResult(true));
    ASSERT_EQ(hooks.openedDocuments.size(), 1u);
    const QString file = hooks.openedDocuments[0];
    EXPECT_TRUE(QFileInfo(file).isAbsolute());
    EXPECT_TRUE(testsupport::readFile(file).startsWith("{\\rtf1"));
    ASSERT_EQ(hooks.messageBoxes.size(), 1u);
    EXPECT_EQ(hooks.messageBoxes[0].Text, NotOpenedText(file));
    EXPECT_TRUE(hooks.messageBoxes[0].Text.endsWith(QLatin1Char('\n') + file));
    EXPECT_EQ(hooks.messageBoxes[0].Flags & platform::mb::ButtonMask, platform::mb::Ok);
    // A file no program opened leaves the report invisible. The message is a plain box with only
    // an OK button, and nothing goes to kindMessages.
    EXPECT_FALSE(report.IsVisible());
    EXPECT_TRUE(hooks.kindMessages.empty());
    hooks.openDocumentResult = true;

    // The temporary folder lies below a plain file: nothing can be written.
    testsupport::writeFile(tmp.filePath(QStringLiteral("plain")), "x");
    // TMPDIR now names a plain file, so no folder for the report can be made below it.
    testsupport::EnvGuard broken("TMPDIR", tmp.filePath(QStringLiteral("plain")));
    // A failed write returns false without opening anything or adding a message.
    EXPECT_FALSE(report.ShowResult(true));
    EXPECT_EQ(hooks.openedDocuments.size(), 1u);
    EXPECT_EQ(hooks.messageBoxes.size(), 1u);
}

TEST_F(WordReport, SaveToFileFailsLoudlyAndLoadReadsPlainText)
{
    // Saving into a missing folder throws EReportFileError instead of failing quietly.
    EXPECT_THROW(report.SaveToFile(tmp.filePath(QStringLiteral("none/x.rtf"))), EReportFileError);
    // Text with CRLF endings and a Latin-1 byte for ä. The trailing CRLF adds no third line, and
    // the byte reads back as "Zähler".
    testsupport::writeFile(tmp.filePath(QStringLiteral("t.txt")), "erste\r\nZ\xe4hler\r\n");
    TBer_Intf_MsWord97 loaded(QString(), tmp.filePath(QStringLiteral("t.txt")), [] {});
    EXPECT_EQ(loaded.GetLineCount(), 2);
    EXPECT_EQ(loaded.GetLine(1), QStringLiteral("Zähler"));
    // Writing starts where the word processor opens a file: at its top.
    loaded.WriteLine(QStringLiteral("neu"));
    EXPECT_EQ(loaded.GetLine(0), QStringLiteral("neu"));
}

TEST_F(WordReport, FactoryMakesTheWordProcessorForKindOne)
{
    // Registers the back ends so the chooser can make the word-processor report for
    // ReportKindWordProcessor.
    InstallReportBackends();
    TBer_Export chooser;
    chooser.Init(QStringLiteral("T"), QString(), ReportKindWordProcessor, [] {});
    ASSERT_TRUE(chooser.HasReport());
    EXPECT_NE(dynamic_cast<TBer_Intf_MsWord97*>(chooser.Report()), nullptr);
    // Done releases the chosen report, after which HasReport is false.
    chooser.Done();
    EXPECT_FALSE(chooser.HasReport());
}

// ---- The file, read back ---------------------------------------------------------

namespace {

// The HTML of unrtf names the umlauts by entity.
QString DecodeEntities(QString html)
{
    // &amp; is decoded last, so "&amp;lt;" becomes "&lt;" and stays. Decoding it first would go on
    // to turn that into "<".
    const char* map[][2] = {{"&auml;", "ä"}, {"&ouml;", "ö"}, {"&uuml;", "ü"}, {"&Auml;", "Ä"}, {"&Ouml;", "Ö"},
                            {"&Uuml;", "Ü"}, {"&szlig;", "ß"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& m : map)
        html.replace(QString::fromUtf8(m[0]), QString::fromUtf8(m[1]));
    return html;
}

// LibreOffice breaks long lines of its HTML.
QString Unwrapped(const QString& html)
{
    // Collapses each whitespace run, line breaks included, into one space, so texts split across
    // HTML lines still match.
    return QString(html).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

// Builds the sample shared by the read-back tests: two italic title lines and an empty line, then
// the standard grid as a table and an empty line, then a new page with a pasted 120 × 80 green
// PNG.
void WriteSampleReport(TBer_Intf_MsWord97& report, platform::TStringGridModel& grid)
{
    report.SetFont(QStringLiteral("Courier New"), 10, rfsItalic);
    report.WriteLine(QStringLiteral("Zählerstände Gerät 0012345"));
    report.WriteLine(QStringLiteral("Zeitraum 01.02.2005 bis 02.02.2005"));
    report.WriteLine(QString());
    reporttest::StandardGrid(grid);
    report.SetFont(QStringLiteral("Courier New"), 9, 0);
    report.WriteTable(grid);
    report.WriteLine(QString());
    report.NewPage();
    platform::TClipboardContent chart;
    chart.SetFormat(QString::fromLatin1(platform::MimePng), reporttest::Png(120, 80, Qt::green));
    platform::SetClipboardContent(chart);
    report.PasteFromClipboard();
    report.AfterPaste();
}

} // namespace

TEST_F(WordReport, UnrtfReadsTextsCellsPageBreakAndPicture)
{
    REQUIRE_TOOL("unrtf");
    platform::TStringGridModel grid;
    WriteSampleReport(report, grid);
    const QString file = WriteFile(QStringLiteral("r.rtf"));
    QTemporaryDir out;
    const auto r = testsupport::runTool(QStringLiteral("unrtf"), {QStringLiteral("--html"), file}, out.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString html = DecodeEntities(QString::fromUtf8(r.out));
    for (const char* text : {"Gerät 0012345", "Zeitraum 01.02.2005", "<td", "Zählerstand", "12346,25",
                             "01.02.2005 06:15", "a|b", "Störung", "=1+1"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(text))) << text << "\n" << html.toStdString();
    // Four table rows, as in the model: the header and three data rows.
    EXPECT_EQ(html.count(QStringLiteral("<tr")), 4);
    // A page break in unrtf's HTML is accepted either as a style or as a horizontal rule.
    EXPECT_TRUE(html.contains(QStringLiteral("page-break"), Qt::CaseInsensitive) || html.contains(QStringLiteral("<hr")))
        << html.toStdString();
    // Exactly one PNG must appear in out, and the HTML must refer to it by file name.
    const QStringList pictures = QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    ASSERT_EQ(pictures.size(), 1) << html.toStdString();
    EXPECT_TRUE(html.contains(pictures[0]));
}

TEST_F(WordReport, LibreOfficeOpensTheDocument)
{
    REQUIRE_TOOL("soffice");
    platform::TStringGridModel grid;
    WriteSampleReport(report, grid);
    report.WriteLine(QStringLiteral("Ende"));
    const QString file = WriteFile(QStringLiteral("lo.rtf"));
    QTemporaryDir out;
    QString error;
    const QString html = testsupport::convertWithLibreOffice(file, QStringLiteral("html"), out.path(), &error);
    // An empty result path means the conversion failed; error then holds the reason.
    ASSERT_FALSE(html.isEmpty()) << error.toStdString();
    const QString text = Unwrapped(QString::fromUtf8(testsupport::readFile(html)));
    for (const char* t : {"Zählerstände Gerät 0012345", "Zeitraum 01.02.2005 bis 02.02.2005", "Zeit", "Zählerstand",
                          "Differenz", "Status", "01.02.2005 06:00", "01.02.2005 06:15", "01.02.2005 06:30",
                          "12346,25", "12347,75", "12349,00", "1,50", "1,25", "a|b", "Störung", "=1+1", "Ende"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<tr")), 4) << text.toStdString();
    // The marker column is left out.
    EXPECT_FALSE(text.contains(QStringLiteral(">1<")));
    EXPECT_TRUE(text.contains(QStringLiteral("page-break-before: always"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<img"))) << text.toStdString();
}

// LibreOffice's page of the report: no cell text and no title line is split
// over two lines. The table is set in the largest size at which its widest
// texts fit the page, the title lines likewise, down to 6 points.
TEST_F(WordReport, LibreOfficePrintsEveryCellAndTitleLineOnOneLine)
{
    REQUIRE_TOOL("soffice");
    REQUIRE_TOOL("pdftotext");
    // A day table of ten value and difference columns, with its event rows.
    std::vector<std::vector<QString>> days{{"", "Zeit"}, {"", "m3"}};
    for (int c = 1; c <= 5; ++c) {
        days[0].insert(days[0].end(), {QStringLiteral("V%1").arg(c), QStringLiteral("V%1-Differenz").arg(c)});
        days[1].insert(days[1].end(), {QStringLiteral("m3"), QStringLiteral("m3")});
    }
    for (int d = 1; d <= 12; ++d) {
        // Every fourth day (4, 8, 12) is an event row, with marker "1", a full stamp and a
        // bracketed difference.
        const bool event = d % 4 == 0;
        std::vector<QString> row{event ? "1" : "", event ? QStringLiteral("%1.11.2026 11:52:05").arg(d, 2, 10, QLatin1Char('0'))
                                                         : QStringLiteral("%1.11.2026").arg(d, 2, 10, QLatin1Char('0'))};
        for (int c = 1; c <= 5; ++c)
            row.insert(row.end(), {QStringLiteral("%1,%2").arg(19836 + 97 * d * c).arg(d % 10),
                                   event ? QStringLiteral("( %1.8000)").arg(180 + d) : QStringLiteral(" %1.9000").arg(120 + d)});
        days.push_back(row);
    }
    const struct {
        const char* name;
        QStringList titles;
        std::vector<std::vector<QString>> rows;
        int tableHalfPoints;  // the size the table is set in
        bool wholeHeader;     // false: too wide even at 6 points, the header breaks after its hyphens
    } cases[] = {
        {"narrow table, short titles", {"Kunde 101", "Zähler-Nr. : 71234561"}, {{"", "Zeit", "V1"}, {"", "01.11.2026", "( 180.8000)"}}, 18, true},
        {"ten value and difference columns", {"Kunde 101"}, days, 12, false},
        {"long title lines",
         {"Stadtwerke Beispielstadt, Rathaus, Hauptstraße 12, Zähler-Nr. : 71234561, Kunden-Nr. : 000101, Messstelle : "
          "DE0001234512345000000000000031415",
          "01.11.2026 19836,9 - 01.12.2026 28387,8: 8550.9000"},
         {{"", "Zeit", "V1"}, {"", "01.11.2026", "19836,9"}}, 18, true},
    };
    for (const auto& c : cases) {
        report.Clear(QString());
        report.SetFont(QStringLiteral("Arial"), 12, 0);
        for (const QString& line : c.titles)
            report.WriteLine(line);
        report.WriteLine(QString());
        platform::TStringGridModel grid;
        reporttest::FillGrid(grid, c.rows);
        report.SetFont(QStringLiteral("Courier New"), 9, 0);
        report.WriteTable(grid);
        const QString file = WriteFile(QStringLiteral("one-line.rtf"));
        // The cells must open with font f2 at the expected half-point size: 18 is 9 points, 12 is
        // 6 points.
        EXPECT_TRUE(testsupport::readFile(file).contains(QStringLiteral("\\intbl\\qc {\\f2\\fs%1 ").arg(c.tableHalfPoints).toLatin1()))
            << c.name;
        QTemporaryDir out;
        QString error;
        const QString pdf = testsupport::convertWithLibreOffice(file, QStringLiteral("pdf"), out.path(), &error);
        ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
        // pdftotext -layout keeps each printed line as one text line, so a wrapped cell or title
        // would show up split over two lines.
        const QStringList lines = QString::fromUtf8(testsupport::runTool(QStringLiteral("pdftotext"),
                                                                         {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                                        .out)
                                      .split(QLatin1Char('\n'));
        // Each row's cells, read left to right, on one line of the page.
        auto onOneLine = [&lines](const QStringList& cells) {
            // Line and cell are both simplified. Each cell is searched from the end of the one
            // before, so a row passes only if its cells appear in order on one line.
            for (const QString& line : lines) {
                qsizetype at = 0;
                bool all = true;
                for (const QString& cell : cells) {
                    at = line.simplified().indexOf(cell.simplified(), at);
                    if (at < 0) {
                        all = false;
                        break;
                    }
                    at += cell.simplified().size();
                }
                if (all)
                    return true;
            }
            return false;
        };
        for (const QString& title : c.titles)
            EXPECT_TRUE(onOneLine({title})) << c.name << ": " << title.toStdString() << "\n" << lines.join('\n').toStdString();
        // Without wholeHeader the header row is skipped, since its headers may break after their
        // hyphens. Cells drop column 0, the marker.
        for (std::size_t r = c.wholeHeader ? 0 : 1; r < c.rows.size(); ++r) {
            const QStringList cells(c.rows[r].begin() + 1, c.rows[r].end());
            EXPECT_TRUE(onOneLine(cells)) << c.name << ": " << cells.join('|').toStdString() << "\n"
                                          << lines.join('\n').toStdString();
        }
    }
}

TEST_F(WordReport, PrintsTheChosenPagesThroughThePrinter)
{
    REQUIRE_TOOL("pdftotext");
    platform::SetPrinter(nullptr);
    platform::TPrinterService& printer = platform::Printer();
    // Points the printer at its PDF target; SetPdfFileName below chooses each output file.
    ASSERT_TRUE(printer.SetTarget(platform::PdfTargetName()));
    report.SetFont(QStringLiteral("DejaVu Sans"), 12, 0);
    report.WriteLine(QStringLiteral("Seite eins"));
    platform::TStringGridModel grid;
    reporttest::StandardGrid(grid);
    report.WriteTable(grid);
    report.NewPage();
    report.WriteLine(QStringLiteral("Seite zwei"));
    report.SetOrientation(roLandscape);

    const QString all = tmp.filePath(QStringLiteral("all.pdf"));
    printer.SetPdfFileName(all);
    // Pages 1 to 99 cover the whole two-page report.
    report.Print(1, 99);
    auto info = testsupport::runTool(QStringLiteral("pdfinfo"), {all});
    EXPECT_TRUE(info.out.contains("Pages:           2")) << info.out.toStdString();
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+)")).match(QString::fromUtf8(info.out));
    ASSERT_TRUE(size.hasMatch());
    // The report's landscape orientation reaches the pages, so width exceeds height, and
    // afterwards the printer's own orientation is back.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "landscape pages";
    EXPECT_EQ(printer.Orientation(), 0) << "the printer's orientation comes back";
    const QString text = QString::fromUtf8(
        testsupport::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), all, QStringLiteral("-")}).out);
    EXPECT_TRUE(text.contains(QStringLiteral("Seite eins")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zählerstand")));
    EXPECT_TRUE(text.contains(QStringLiteral("Seite zwei")));
    // pdftotext separates pages with a form feed, so "Seite eins" must come before the first one
    // and "Seite zwei" after it.
    EXPECT_LT(text.indexOf(QStringLiteral("Seite eins")), text.indexOf(QStringLiteral("\f")));
    EXPECT_GT(text.indexOf(QStringLiteral("Seite zwei")), text.indexOf(QStringLiteral("\f")));

    const QString second = tmp.filePath(QStringLiteral("second.pdf"));
    printer.SetPdfFileName(second);
    // Only page 2 is printed, so "Seite eins" must be absent.
    report.Print(2, 2);
    const QString text2 = QString::fromUtf8(
        testsupport::runTool(QStringLiteral("pdftotext"), {second, QStringLiteral("-")}).out);
    EXPECT_FALSE(text2.contains(QStringLiteral("Seite eins")));
    EXPECT_TRUE(text2.contains(QStringLiteral("Seite zwei")));

    printer.SetPdfFileName(tmp.filePath(QStringLiteral("no/dir/x.pdf")));
    // A PDF file in a missing folder makes Print throw EReportFileError.
    EXPECT_THROW(report.Print(1, 1), EReportFileError);
}

TEST(WordTextDocument, ModelGoesThroughATextDocumentAndBack)
{
    TWpDocument doc;
    TWpCharFormat big;
    big.Font = QStringLiteral("Arial");
    big.Size = 16;
    big.Bold = true;
    doc.SetCurrentFormat(big);
    doc.TypeText(u"Titel");
    doc.SetAlignment(TWpAlign::Centre);
    doc.TypeParagraph();
    doc.SetAlignment(TWpAlign::Left);
    auto table = std::make_unique<TWpTable>(2, 2);
    for (const char16_t* t : {u"Kopf", u"a|b", u"1,5", u""})
        table->AppendCell(t);
    table->ColWidths = {1500, 900};
    table->HeaderBottomRow = 0;
    doc.InsertTable(std::move(table));
    doc.TypeParagraph();
    doc.InsertPageBreak();
    doc.InsertPicture(reporttest::Png(30, 20), QSize(30, 20));
    doc.TypeParagraph();
    doc.TypeText(u"Ende");

    QTextDocument text;
    WordToTextDocument(doc, text);
    TWpDocument back;
    TextDocumentToWord(text, back);
    QStringList lines;
    for (int i = 0; i < back.LineCount(); ++i)
        lines << back.LineText(i);
    // Trace: "Titel", then the four cells row by row with the last one empty. After them come the
    // empty paragraph after the table, the picture's paragraph without text, and "Ende".
    EXPECT_EQ(lines, (QStringList{"Titel", "Kopf", "a|b", "1,5", "", "", "", "Ende"}));
    const auto& blocks = back.Blocks();
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(back.Paragraph(blocks[0]).Align, TWpAlign::Centre);
    const TWpCharFormat& f = back.Formats()[back.Paragraph(blocks[0]).Runs[0].Format];
    EXPECT_EQ(f.Font, QStringLiteral("Arial"));
    EXPECT_EQ(f.Size, 16);
    EXPECT_TRUE(f.Bold);
    ASSERT_TRUE(blocks[1].IsTable);
    EXPECT_EQ(back.Table(blocks[1]).HeaderBottomRow, 0);
    // The header line and the column widths in twips survive the round trip through the text
    // document.
    EXPECT_EQ(back.Table(blocks[1]).ColWidths, (std::vector<int>{1500, 900}));
    EXPECT_TRUE(back.Paragraph(blocks[3]).PageBreakBefore);
    ASSERT_EQ(back.Pictures().size(), 1u);
    EXPECT_EQ(back.Pictures()[0].Pixels, QSize(30, 20));
}

// ---- Through the rich-text reader ---------------------------------------------------

namespace {

// What the reader made of the top-level flow. For each paragraph it holds text, alignment and
// page-break flag at the same index, plus the first table and the number of inline images.
struct TReadBack {
    QStringList blocks;             // texts of the top-level paragraphs
    std::vector<Qt::Alignment> aligns;
    std::vector<bool> pageBreaks;
    QTextTable* table = nullptr;
    int images = 0;
};

TReadBack ReadBack(QTextDocument& doc)
{
    TReadBack out;
    // The root frame's iterator yields blocks and child frames. A table is kept only if it is the
    // first, and its cells are stepped over, so blocks holds only paragraphs outside tables.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
            if (out.table == nullptr)
                out.table = t;
            continue;
        }
        const QTextBlock b = it.currentBlock();
        if (!b.isValid())
            continue;
        out.blocks << b.text();
        out.aligns.push_back(b.blockFormat().alignment());
        out.pageBreaks.push_back((b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) != 0);
        for (auto f = b.begin(); !f.atEnd(); ++f)
            if (f.fragment().charFormat().isImageFormat())
                ++out.images;
    }
    return out;
}

} // namespace

TEST_F(WordReport, RichTextReaderSeesLinesCellsBordersAlignmentPageBreakAndPicture)
{
    platform::TStringGridModel grid;
    report.WriteAligned(QStringLiteral("rechts"), raRight);
    WriteSampleReport(report, grid);
    report.SetOrientation(roLandscape);
    const QString file = WriteFile(QStringLiteral("reader.rtf"));
    QTextDocument doc;
    rtf::TRtfReadInfo info;
    // LoadRtfFile fills doc and reports the page settings, orientation included, in info.
    ASSERT_TRUE(rtf::LoadRtfFile(file, &doc, &info));
    EXPECT_TRUE(info.Settings.Landscape);
    const TReadBack r = ReadBack(doc);
    ASSERT_GE(r.blocks.size(), 4);
    EXPECT_EQ(r.blocks[0], QStringLiteral("rechts"));
    // The WriteAligned before the sample makes block 0 right-aligned, and the title after it
    // returns to the left.
    EXPECT_TRUE(r.aligns[0] & Qt::AlignRight);
    EXPECT_EQ(r.blocks[1], QStringLiteral("Zählerstände Gerät 0012345"));
    EXPECT_FALSE(r.aligns[1] & Qt::AlignRight);
    EXPECT_EQ(r.blocks[2], QStringLiteral("Zeitraum 01.02.2005 bis 02.02.2005"));
    const int breaks = int(std::count(r.pageBreaks.begin(), r.pageBreaks.end(), true));
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(r.images, 1);

    ASSERT_NE(r.table, nullptr);
    QTextTable& t = *r.table;
    ASSERT_EQ(t.rows(), 4);
    ASSERT_EQ(t.columns(), 4);
    // Selects from the cell's first to its last cursor position to get the whole cell text.
    auto text = [&t](int row, int col) {
        const QTextTableCell cell = t.cellAt(row, col);
        QTextCursor c = cell.firstCursorPosition();
        c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return c.selectedText();
    };
    EXPECT_EQ(text(0, 1), QStringLiteral("Zählerstand"));
    EXPECT_EQ(text(1, 3), QStringLiteral("a|b"));
    EXPECT_EQ(text(3, 0), QStringLiteral("01.02.2005 06:30"));
    EXPECT_EQ(text(2, 2), QString());
    auto fmt = [&t](int row, int col) { return t.cellAt(row, col).format().toTableCellFormat(); };
    // The line under the header row, none under a data row.
    EXPECT_GT(fmt(0, 2).bottomBorder(), 0);
    EXPECT_EQ(fmt(1, 2).bottomBorder(), 0);
    // The line after the fixed column, none between value columns.
    EXPECT_GT(fmt(2, 0).rightBorder(), 0);
    EXPECT_EQ(fmt(2, 1).rightBorder(), 0);
    // The frame is wider than the inner lines.
    EXPECT_GT(fmt(0, 1).topBorder(), fmt(0, 1).bottomBorder());
    // The frame also closes the last row's bottom and the last column's right side, wider than the
    // line after the fixed column.
    EXPECT_GT(fmt(3, 2).bottomBorder(), 0);
    EXPECT_GT(fmt(2, 3).rightBorder(), fmt(2, 0).rightBorder());
    EXPECT_GT(fmt(2, 0).leftBorder(), 0);
    // Cells are centred.
    EXPECT_TRUE(t.cellAt(1, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHCenter);
}

TEST_F(WordReport, LoadFromFileReadsAnRtfReport)
{
    platform::TStringGridModel grid;
    WriteSampleReport(report, grid);
    report.SetOrientation(roLandscape);
    const QString file = WriteFile(QStringLiteral("load.rtf"));
    TBer_Intf_MsWord97 loaded(QString(), file, [] {});
    EXPECT_TRUE(loaded.Document().Landscape);
    EXPECT_EQ(loaded.GetLine(0), QStringLiteral("Zählerstände Gerät 0012345"));
    QStringList lines;
    // Table cells come back as lines among the paragraphs, so cell texts such as "a|b" show up
    // here.
    for (int i = 0; i < loaded.GetLineCount(); ++i)
        lines << loaded.GetLine(uint16_t(i));
    EXPECT_TRUE(lines.contains(QStringLiteral("a|b")));
    EXPECT_TRUE(lines.contains(QStringLiteral("12349,00")));
    EXPECT_EQ(loaded.Document().Pictures().size(), 1u);
}
