// The table model's fill interface, as the evaluation uses it without a window.
#include "evaluation/TableModel.h"

#include "base/ZT_Tools.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

using platform::TGridDrawState;

namespace {

// Every test starts from the same state. The default output parameters go into the model first.
// The table mode is set to a decimal point, unformatted differences and a difference width of 9
// characters. The table is then cleared with the file name "out.csv", so that name ends up in
// params.DruckDateiName.
class TableModelTest : public ::testing::Test {
protected:
    // InitTableWindow reads params, so DefaultTableOutputParams must fill it first. ClearTable
    // last gives each test one fixed-free row and one column to grow from.
    void SetUp() override
    {
        DefaultTableOutputParams(params);
        model.InitTableWindow(params);
        model.SetTableMode(false, false, 9);
        model.ClearTable(QStringLiteral("out.csv"));
    }
    // DecimalComma is a global, and SetTableMode(true, ...) in one test would otherwise leave the
    // next test formatting with a comma.
    void TearDown() override { DecimalComma = false; }

    // Fills data rows (grid rows fixedRows..) of column col with texts.
    void FillColumn(int col, const QStringList& texts, int fixedRows = 1)
    {
        // SetHeaderCell takes 1-based rows, so the header lands in grid row fixedRows - 1 and the
        // grid gets fixedRows fixed rows. The column to the right gets a header too, so the grid
        // already has the destination column the difference tests write into.
        model.SetHeaderCell(QStringLiteral("Wert"), fixedRows, col);
        model.SetHeaderCell(QStringLiteral("Differenz"), fixedRows, col + 1);
        // SetCell never grows the row count, so the rows are set here: the fixed rows plus one per
        // text. With fixedRows 1 and three texts, SetCell rows 2..4 land in grid rows 1..3.
        model.Grid().SetRowCount(fixedRows + int(texts.size()));
        for (int i = 0; i < texts.size(); ++i)
            model.SetCell(texts[i], fixedRows + i + 1, col);
    }

    // Declared before the model, so it outlives it. ClearTable and ApplyChosenFont write back into
    // this object.
    TTableOutputParams params;
    TTableModel model;
};

} // namespace

TEST_F(TableModelTest, ClearTableResetsGridAndKeepsFileName)
{
    model.SetHeaderCell(QStringLiteral("a"), 2, 4);
    model.Grid().SetRowCount(10);
    model.SetCell(QStringLiteral("x"), 9, 2);
    model.AddTitleLine(QStringLiteral("Titel"));
    model.SortColumn = 3;
    int pointLabelsCleared = 0;
    // ClearTable must call the point-label hook once per clear; the count checks that it is
    // neither skipped nor repeated.
    model.ClearPointLabels = [&] { ++pointLabelsCleared; };

    model.ClearTable(QStringLiteral("/tmp/liste.txt"));

    const auto& grid = model.Grid();
    // A cleared grid is one cell: one row, one column, no fixed rows, whatever the previous fill
    // left.
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
    EXPECT_EQ(grid.Options(), 917u);
    EXPECT_EQ(grid.DefaultColWidth(), model.DefaultColumnWidth());
    EXPECT_TRUE(model.TitleLines().isEmpty());
    // Clearing shows the chooser again and drops the sort column to -1, so a refill starts
    // unsorted.
    EXPECT_TRUE(model.ChooserVisible());
    EXPECT_EQ(model.SortColumn, -1);
    EXPECT_EQ(params.DruckDateiName, QStringLiteral("/tmp/liste.txt"));
    EXPECT_EQ(pointLabelsCleared, 1);
}

TEST_F(TableModelTest, ClearTableForgetsCellsBeyondTheRowCount)
{
    // A longer earlier table must not come back when the next one grows.
    model.Grid().SetRowCount(50);
    // SetCell row 40 is grid row 39. Shrinking the row count to 5 hides that cell without erasing
    // it; only ClearTable must forget it.
    model.SetCell(QStringLiteral("alt"), 40, 3);
    model.Grid().SetRowCount(5);           // the cell now lies beyond the count
    model.ClearTable(QString());
    model.Grid().SetRowCount(50);
    model.Grid().SetColCount(5);
    // Regrown to 50 rows and 5 columns, grid cell (3, 39) must read empty, or an old table's tail
    // would reappear in a new, longer one.
    EXPECT_TRUE(model.Grid().Cell(3, 39).isEmpty());
}

TEST_F(TableModelTest, SetHeaderCellGrowsRowsAndFixedRows)
{
    // Header row 3 is grid row 2. The grid needs 3 fixed rows and one more row for data, hence
    // RowCount 4.
    EXPECT_TRUE(model.SetHeaderCell(QStringLiteral("Zeit"), 3, 2));
    EXPECT_EQ(model.Grid().RowCount(), 4);
    EXPECT_EQ(model.Grid().FixedRows(), 3);
    EXPECT_EQ(model.Grid().Cell(2, 2), QStringLiteral("Zeit"));

    // Lower rows never shrink the counts.
    model.SetHeaderCell(QStringLiteral("Nr"), 1, 1);
    // A header at row 1 would need only 2 rows and 1 fixed row; the counts only ever grow.
    EXPECT_EQ(model.Grid().RowCount(), 4);
    EXPECT_EQ(model.Grid().FixedRows(), 3);
    EXPECT_EQ(model.Grid().Cell(1, 0), QStringLiteral("Nr"));
}

TEST_F(TableModelTest, ColumnWidthIsTheFontSizeTimesTheLengthOrTheDigitsItNeeds)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(9);
    model.ApplyTableFont(font);
    model.SetScale(1.0);
    // The advance of '0' stands for one character, because the measured texts are mostly digits.
    const double digit = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    // Long texts: the size in points per character is the wider.
    EXPECT_EQ(model.TextColumnWidth(QStringLiteral("07.12.2026 00:15:00")),
              std::max(9 * 19 - 6, int(std::ceil(19 * digit)) + 13));
    // Short texts: the characters and the drawing insets are.
    EXPECT_EQ(model.TextColumnWidth(QStringLiteral("1")), int(std::ceil(digit)) + 13);
    // An empty text needs no width, so it never widens a column.
    EXPECT_EQ(model.TextColumnWidth(QString()), 0);
    model.SetScale(2.0);
    // The scale multiplies the point term: 9 * 5 * 2 - 6 = 84, which outgrows the measured digits
    // at this scale.
    EXPECT_EQ(model.TextColumnWidth(QStringLiteral("12345")), 9 * 5 * 2 - 6);
}

// The width must hold the text where it is drawn: 6 pixels beside the hidden
// marker column and inside the insets of fixed and selected cells (1 left,
// 6 right).
TEST_F(TableModelTest, ColumnsHoldTheirTextsInTheInstalledFonts)
{
    // The texts cover a date and time, leading blanks, a decimal comma in parentheses, a decoded
    // status, a single digit and a non-ASCII letter, whose advances differ from a digit's.
    const QStringList texts = {QStringLiteral("07.12.2026 00:15:00"), QStringLiteral("  12345678.1234"),
                               QStringLiteral("(-1234,5)"), QStringLiteral("0x8104: Beispiel"),
                               QStringLiteral("1"), QStringLiteral("Zähler")};
    // A family not installed is replaced by Qt's substitute, and QFontMetricsF measures the same
    // substitute the model sees, so the check holds either way.
    for (const QString& family : {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Courier New")}) {
        for (const int size : {7, 8, 9, 10, 11, 12}) {
            QFont font(family);
            font.setPointSize(size);
            model.ApplyTableFont(font);
            const QFontMetricsF metrics(font);
            for (const QString& t : texts) {
                const int width = model.TextColumnWidth(t);
                // Each computed width must cover the real advance plus the 13 pixels of insets, in
                // every family and size.
                EXPECT_GE(width, metrics.horizontalAdvance(t) + 13)
                    << family.toStdString() << " " << size << " '" << t.toStdString() << "'";
            }
        }
    }
}

TEST_F(TableModelTest, SetCellGrowsColumnsAndWidensOnlyItsColumn)
{
    const int narrow = model.DefaultColumnWidth();
    // SetCell grows the column count to column + 1 (six columns for column 5). Only the written
    // column is widened, to TextColumnWidth of its text.
    EXPECT_TRUE(model.SetCell(QStringLiteral("12345.678"), 1, 5));
    const auto& grid = model.Grid();
    EXPECT_EQ(grid.ColCount(), 6);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid.ColWidth(c), narrow) << "column " << c;
    const int wide = grid.ColWidth(5);
    EXPECT_EQ(wide, model.TextColumnWidth(QStringLiteral("12345.678")));
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(grid.Cell(5, 0), QStringLiteral("12345.678"));

    // A shorter text never narrows the column.
    model.SetCell(QStringLiteral("1"), 1, 5);
    EXPECT_EQ(grid.ColWidth(5), wide);
    // The row count is the caller's business.
    EXPECT_EQ(grid.RowCount(), 1);
}

TEST_F(TableModelTest, SetCellIgnoresRowsBelowOne)
{
    // Row 0, header row -3 and column -1 are ignored yet still answer true. False is kept for a
    // full table only.
    EXPECT_TRUE(model.SetCell(QStringLiteral("x"), 0, 1));
    EXPECT_TRUE(model.SetHeaderCell(QStringLiteral("x"), -3, 1));
    EXPECT_TRUE(model.SetCell(QStringLiteral("x"), 1, -1));
    EXPECT_EQ(model.Grid().ColCount(), 1);
    EXPECT_EQ(model.Grid().RowCount(), 1);
    EXPECT_TRUE(model.Grid().Cell(0, 0).isEmpty());
}

TEST_F(TableModelTest, SetCellAtTheGridLimitReportsAFullTable)
{
    // SetCell rows are 1-based, so row MaxTableRows is the last grid row, MaxTableRows - 1, and
    // still fits.
    EXPECT_TRUE(model.SetCell(QStringLiteral("last"), TTableModel::MaxTableRows, 1));
    EXPECT_EQ(model.Grid().Cell(1, TTableModel::MaxTableRows - 1), QStringLiteral("last"));
    // One row past the limit, or a column index of MaxGridCount, answers false; the caller takes
    // that to mean the table is full.
    EXPECT_FALSE(model.SetCell(QStringLiteral("x"), TTableModel::MaxTableRows + 1, 1));
    EXPECT_FALSE(model.SetCell(QStringLiteral("x"), 1, platform::MaxGridCount));
    // A header at row MaxTableRows fails although SetCell at that row succeeds; SetHeaderCell asks
    // for one row more than its own.
    EXPECT_FALSE(model.SetHeaderCell(QStringLiteral("x"), TTableModel::MaxTableRows, 1));
}

TEST_F(TableModelTest, FindRowOfTextAnswersGridRowPlusOne)
{
    // With only one row there is nothing to search, and the answer is 0, not the not-found value
    // 1.
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("a")), 0);   // a single row

    model.SetHeaderCell(QStringLiteral("Schlüssel"), 1, 1);
    model.Grid().SetRowCount(4);
    model.SetCell(QStringLiteral("20050101000000 1"), 2, 1);
    model.SetCell(QStringLiteral("20050101000000 2"), 3, 1);
    model.SetCell(QStringLiteral("20050101000000 2"), 4, 1);

    // The answer is the 1-based row SetCell takes. The match in grid row 1 gives 2, and a miss
    // gives 1, the fixed header row.
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("20050101000000 1")), 2);   // grid row 1
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("20050101000000 2")), 3);   // the first match
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("nicht da")), 1);
    // Only rows below the fixed rows are searched, so the header text itself is a miss, in either
    // case.
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("schlüssel")), 1);          // header rows are not searched
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("Schlüssel")), 1);
    // Column 7 was never written, so it holds no "x" in any row, and the search answers the miss
    // value 1.
    EXPECT_EQ(model.FindRowOfText(7, QStringLiteral("x")), 1);                  // a column never written

    // A cell beyond the row count is not found, and the search grows nothing.
    model.Grid().SetRowCount(3);
    // Grid row 2 is still inside the three rows and is found as 3.
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("20050101000000 2")), 3);
    model.SetCell(QStringLiteral("versteckt"), 10, 1);
    // "versteckt" sits in grid row 9, beyond the three counted rows. It is not found, and
    // searching leaves RowCount at 3.
    EXPECT_EQ(model.FindRowOfText(1, QStringLiteral("versteckt")), 1);
    EXPECT_EQ(model.Grid().RowCount(), 3);
}

TEST_F(TableModelTest, FindRowOfTextFindsAnEmptyCellAlsoWhereNothingWasWritten)
{
    model.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    model.Grid().SetRowCount(4);
    model.SetCell(QStringLiteral("a"), 2, 1);
    model.SetCell(QStringLiteral("1"), 3, 0);   // grid row 2: only its marker cell written
    // Grid row 2 holds only its marker in column 0, so its column-1 cell is empty and matches an
    // empty search: 2 + 1 = 3.
    EXPECT_EQ(model.FindRowOfText(1, QString()), 3);
    // In a column never written, the first data row, grid row 1, already matches, giving 2.
    EXPECT_EQ(model.FindRowOfText(5, QString()), 2);   // a column never written is empty everywhere
}

TEST_F(TableModelTest, FinishTableDropsTrailingBlankRows)
{
    model.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    model.Grid().SetRowCount(6);
    model.SetCell(QStringLiteral("a"), 2, 1);
    // Blanks and tabs alone make a row count as empty, so grid rows 3 and 4 are trailing blanks
    // just like the never-written grid row 5.
    model.SetCell(QStringLiteral("  \t"), 4, 2);    // only blanks: counts as empty
    model.SetCell(QStringLiteral(" "), 5, 1);
    model.FinishTable(1, false);
    // Only the header row and grid row 1 with "a" remain.
    EXPECT_EQ(model.Grid().RowCount(), 2);

    // Never below one row.
    model.ClearTable(QString());
    model.Grid().SetRowCount(3);
    model.FinishTable(1, false);
    // With no fixed rows all three empty rows are blank, but at least one row is kept.
    EXPECT_EQ(model.Grid().RowCount(), 1);
}

TEST_F(TableModelTest, FinishTableEndsTheFillWithOneNotification)
{
    QSignalSpy changed(&model.Grid(), &platform::TStringGridModel::Changed);
    QSignalSpy finished(&model, &TTableModel::TableFinished);
    model.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    model.Grid().SetRowCount(101);
    for (int r = 2; r <= 101; ++r)
        model.SetCell(QString::number(r), r, 1);
    // Processing events shows that no change notification is merely queued during the fill: while
    // Filling is true, SetCell announces nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.Filling());

    model.FinishTable(1, false);
    // FinishTable announces the whole fill once, on the grid and on the model, and ends the fill;
    // nothing more arrives after events run again.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(model.Filling());
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TableModelTest, FinishTableScrollsAndSetsChooserAndRowHeight)
{
    model.SetChooserItems({QStringLiteral("A"), QStringLiteral("B")});
    model.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    model.Grid().SetRowCount(30);
    for (int r = 2; r <= 30; ++r)
        model.SetCell(QStringLiteral("v"), r, 1);
    // The first argument is the 1-based chooser index, so 2 selects the second item. True scrolls
    // to the end of the table.
    model.FinishTable(2, true);
    EXPECT_EQ(model.Grid().TopRow(), 22);
    EXPECT_EQ(model.ChooserIndex, 2);
    // ChooserIndex counts from 1 and ChooserItemIndex from 0: index 2 is item 1, "B".
    EXPECT_EQ(model.ChooserItemIndex(), 1);
    EXPECT_EQ(model.ChooserText(), QStringLiteral("B"));
    EXPECT_EQ(model.Grid().DefaultRowHeight(), model.DefaultRowHeight());
    // The row height is at least the point size plus 6 pixels, 9 + 6 at the fixture's size.
    EXPECT_GE(model.DefaultRowHeight(), 9 + 6);
}

TEST_F(TableModelTest, DeleteColumnMovesColumnsLeftWithTheirWidths)
{
    model.SetCell(QStringLiteral("a"), 1, 1);
    model.SetCell(QStringLiteral("bbbbbbbbbb"), 1, 2);
    model.SetCell(QStringLiteral("c"), 1, 3);
    const int widthB = model.Grid().ColWidth(2);
    // The columns right of column 1 move left with their cells and widths, and the column count
    // drops by one, from 4 to 3.
    model.DeleteColumn(1);
    EXPECT_EQ(model.Grid().ColCount(), 3);
    EXPECT_EQ(model.Grid().Cell(1, 0), QStringLiteral("bbbbbbbbbb"));
    EXPECT_EQ(model.Grid().ColWidth(1), widthB);
    EXPECT_EQ(model.Grid().Cell(2, 0), QStringLiteral("c"));

    // At or beyond the last column only the column count drops.
    model.DeleteColumn(7);
    EXPECT_EQ(model.Grid().ColCount(), 2);
    EXPECT_EQ(model.Grid().Cell(1, 0), QStringLiteral("bbbbbbbbbb"));
}

TEST_F(TableModelTest, DifferencesStandOneRowUpAndSkipMissingValues)
{
    // Column 1 values, column 2 the differences with "reset on decrease",
    // each into its row from the next one that holds a value; the last row's
    // cell stays as it is.
    struct Case {
        const char* name;
        QStringList values;
        QStringList differences;
    };
    // Case one: 10, missing -9999, 15, 3. 15 - 10 = 5 goes into grid row 2, the row above 15, and
    // grid row 1 stays empty. The reset counts 3 from 0, giving 3 in grid row 3, the row above 3.
    // Picture "####.##" padded to width 9 gives "     5.00".
    const Case cases[] = {
        // 15 after 10 (over a missing value), then 3 counted from 0.
        {"missing and decrease", {"10", "-9999", "15", "3"}, {"", "     5.00", "     3.00", "alt"}},
        // A counter that did not move used nothing: 0, not the whole reading.
        {"standing still", {"10", "10", "12"}, {"     0.00", "     2.00", "alt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.ClearTable(QStringLiteral("out.csv"));
        FillColumn(1, c.values);
        // The last data row gets "alt" in the difference column. No later value follows it, so the
        // fill must leave that cell alone.
        model.SetCell(QStringLiteral("alt"), int(c.values.size()) + 1, 2);
        model.FillDifferenceColumn(1, 2, true, QStringLiteral("####.##"));
        QStringList column;
        for (int r = 1; r <= int(c.values.size()); ++r)
            column << model.Grid().Cell(2, r);
        EXPECT_EQ(column.join(u'|').toStdString(), c.differences.join(u'|').toStdString());
    }
}

TEST_F(TableModelTest, DifferencesWithoutResetGoNegative)
{
    FillColumn(1, {QStringLiteral("15"), QStringLiteral("3")});
    model.FillDifferenceColumn(1, 2, false, QStringLiteral("####.##"));
    // Without the reset a falling counter gives 3 - 15 = -12 in grid row 1, the row above 3.
    EXPECT_EQ(model.Grid().Cell(2, 1), model.FormatDifference(QStringLiteral("####.##"), -12));
}

TEST_F(TableModelTest, DifferencesAfterAMissingFirstValueStartAtTheNextValue)
{
    // The empty text and "abc" are no values. " 7 " is read after trimming, and "9,5" with a comma
    // is read as 9.5 even without the decimal-comma mode.
    FillColumn(1, {QString(), QStringLiteral("abc"), QStringLiteral(" 7 "), QStringLiteral("9,5")});
    model.FillDifferenceColumn(1, 2, false, QStringLiteral("####.##"));
    const auto& grid = model.Grid();
    EXPECT_EQ(grid.Cell(2, 1), QString());
    EXPECT_EQ(grid.Cell(2, 2), QString());   // prev still missing: the chain starts at 7
    // 9.5 - 7 = 2.5 goes into grid row 3, the row above "9,5".
    EXPECT_EQ(grid.Cell(2, 3), model.FormatDifference(QStringLiteral("####.##"), 2.5));
}

TEST_F(TableModelTest, DifferencesIntoAMissingColumnWriteNothing)
{
    FillColumn(1, {QStringLiteral("1"), QStringLiteral("4")});
    // FillColumn's header in column 2 made three columns, so column 9 does not exist.
    ASSERT_EQ(model.Grid().ColCount(), 3);
    model.FillDifferenceColumn(1, 9, false, QStringLiteral("####"));
    // Nothing was stored for the column either, so it stays empty when it comes.
    model.Grid().SetColCount(10);
    // The difference column lay beyond the count, so nothing was written or stored; growing the
    // grid to 10 columns shows only empty cells.
    EXPECT_TRUE(model.Grid().Cell(9, 1).isEmpty());
}

// A difference is often longer than its value and its header: a counter
// that ran back gives a large negative one. The column must show it whole,
// in both ways the columns are filled, or its last characters are cut off on
// the screen.
TEST_F(TableModelTest, ADifferenceLongerThanItsHeaderWidensItsColumn)
{
    // The picture pads to 13 characters, longer than the fixture's difference width of 9 and than
    // the one-letter headers.
    const QString picture = QStringLiteral("########.####");
    // Both fill paths, one pair at a time and all pairs together, must widen the destination
    // column the same way.
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together);
        model.ClearTable(QStringLiteral("out.csv"));
        model.SetHeaderCell(QStringLiteral("V"), 1, 1);
        model.SetHeaderCell(QStringLiteral("V"), 1, 2);
        model.SetHeaderCell(QStringLiteral("D"), 1, 3);
        model.SetHeaderCell(QStringLiteral("D"), 1, 4);
        model.Grid().SetRowCount(4);
        for (const int col : {1, 2}) {
            model.SetCell(QStringLiteral("1234567.1"), 2, col);
            model.SetCell(QStringLiteral("1"), 3, col);
            model.SetCell(QStringLiteral("2"), 4, col);
        }
        const int before = model.Grid().ColWidth(3);
        if (together)
            model.FillDifferenceColumns({{1, 3}, {2, 4}}, false, picture);
        else
            model.FillDifferenceColumn(1, 3, false, picture);
        // 1 - 1234567.1 = -1234566.1, formatted to four decimals, gives the 13-character text
        // checked next.
        const QString text = model.Grid().Cell(3, 1);
        ASSERT_EQ(text, QStringLiteral("-1234566.1000"));
        EXPECT_GT(model.Grid().ColWidth(3), before);
        EXPECT_GE(model.Grid().ColWidth(3), model.TextColumnWidth(text));
        if (together) {
            EXPECT_GE(model.Grid().ColWidth(4), model.TextColumnWidth(model.Grid().Cell(4, 1)));
        }
    }
}

TEST_F(TableModelTest, DifferenceOfSpecialEventRowsKeepsTheMarker)
{
    // A special-event row carries "1" in column 0; differences do not touch it.
    FillColumn(1, {QStringLiteral("10"), QStringLiteral("12")});
    // SetCell row 3 column 0 is the marker cell of grid row 2, the row holding 12.
    model.SetCell(QStringLiteral("1"), 3, 0);
    model.FillDifferenceColumn(1, 2, false, QStringLiteral("####"));
    EXPECT_EQ(model.Grid().Cell(0, 2), QStringLiteral("1"));
    // 12 - 10 = 2 goes into grid row 1; the marker in column 0 of grid row 2 is untouched.
    EXPECT_EQ(model.Grid().Cell(2, 1), model.FormatDifference(QStringLiteral("####"), 2));
}

TEST_F(TableModelTest, FormatDifferencePadsToTheDifferenceWidth)
{
    const QString s = model.FormatDifference(QStringLiteral("########.####"), 5);
    // The result is the picture format with control characters trimmed, then left-padded with
    // blanks to the difference width of 9.
    EXPECT_EQ(s, PadLeftBlanks(TrimControlChars(FormatByPicture(QStringLiteral("########.####"), 5)), 9));
    EXPECT_TRUE(s.endsWith(QStringLiteral("5.0000")));

    model.SetTableMode(false, false, 12);
    // In unformatted mode every difference is padded to the width set by SetTableMode, here 12
    // characters, even for the two-place picture "##".
    EXPECT_EQ(model.FormatDifference(QStringLiteral("##"), 7).size(), 12);
}

TEST_F(TableModelTest, FormatDifferenceOverflowShowsNines)
{
    // A value too wide for the picture fills its places with nines instead of asterisks. A
    // negative value spends one place on its sign, so -12345 becomes "-9.9".
    EXPECT_EQ(TrimControlChars(model.FormatDifference(QStringLiteral("##.#"), 12345.0)), QStringLiteral("99.9"));
    EXPECT_EQ(TrimControlChars(model.FormatDifference(QStringLiteral("##.#"), -12345.0)), QStringLiteral("-9.9"));
    EXPECT_FALSE(model.FormatDifference(QStringLiteral("##.#"), 12345.0).contains(QLatin1Char('*')));
}

TEST_F(TableModelTest, FormatDifferenceWithFormattedNumbersDropsTrailingZeros)
{
    model.SetTableMode(false, true, 9);
    // Formatted mode pads nothing and drops trailing zeros, then a bare decimal point: 15 with
    // "####.###" gives "15".
    EXPECT_EQ(model.FormatDifference(QStringLiteral("####.####"), 12.34), QStringLiteral("12.34"));
    EXPECT_EQ(model.FormatDifference(QStringLiteral("####.###"), 15), QStringLiteral("15"));
    // With no decimal point in the picture there is nothing to strip, so the zeros of 100 stay.
    EXPECT_EQ(model.FormatDifference(QStringLiteral("####"), 100), QStringLiteral("100"));

    // With a decimal comma the comma ends the removal the same way.
    model.SetTableMode(true, true, 9);
    // The decimal separator is a comma here, and the stripping stops at it just as it stops at a
    // point.
    EXPECT_EQ(model.FormatDifference(QStringLiteral("####.##"), 2.5), QStringLiteral("2,5"));
    EXPECT_EQ(model.FormatDifference(QStringLiteral("####.##"), 20), QStringLiteral("20"));
}

TEST_F(TableModelTest, FormatDifferenceIsCutTo21Characters)
{
    model.SetTableMode(false, false, 40);
    // Width 40 is asked for, but the result never exceeds 21 characters.
    EXPECT_EQ(model.FormatDifference(QStringLiteral("####"), 1).size(), 21);
}

TEST_F(TableModelTest, EvaluationLabelIsVisibleExactlyWhenNotEmpty)
{
    QSignalSpy spy(&model, &TTableModel::EvaluationLabelChanged);
    // The label counts as visible only while its text is not empty; each of the two changes emits
    // EvaluationLabelChanged once.
    EXPECT_FALSE(model.EvaluationLabelVisible());
    model.SetEvaluationLabel(QStringLiteral("Zählerstände: 12 Diff."));
    EXPECT_TRUE(model.EvaluationLabelVisible());
    EXPECT_EQ(model.EvaluationLabel(), QStringLiteral("Zählerstände: 12 Diff."));
    model.SetEvaluationLabel(QString());
    EXPECT_FALSE(model.EvaluationLabelVisible());
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TableModelTest, TitleLinesAreKeptInOrder)
{
    model.AddTitleLine(QStringLiteral("Kunde 4711"));
    // An empty line is kept as an entry of its own and in its place.
    model.AddTitleLine(QString());
    model.AddTitleLine(QStringLiteral("Zähler 1"));
    EXPECT_EQ(model.TitleLines(),
              (QStringList{QStringLiteral("Kunde 4711"), QString(), QStringLiteral("Zähler 1")}));
}

TEST_F(TableModelTest, ChooserChangeCallsTheHookAndKeepsTheScrollPosition)
{
    std::vector<int> reported;
    model.OnChooserChange = [&](uint8_t index) {
        reported.push_back(index);
        // The hook refills the table, which scrolls back to the top.
        model.Grid().SetTopRow(model.Grid().FixedRows());
    };
    model.SetChooserItems({QStringLiteral("A"), QStringLiteral("B")});
    model.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    model.Grid().SetRowCount(40);
    for (int r = 2; r <= 40; ++r)
        model.SetCell(QStringLiteral("v"), r, 1);
    model.FinishTable(1, false);
    model.Grid().SetTopRow(11);

    // FinishTable(1, ...) already chose item 1, so choosing it again calls no hook.
    model.ChooserSelected(1);                 // unchanged: no call
    EXPECT_TRUE(reported.empty());
    model.ChooserSelected(2);
    EXPECT_EQ(reported, std::vector<int>{2});
    // Top row 11 survives the refill, and the new 1-based index 2 is kept in ChooserIndex.
    EXPECT_EQ(model.Grid().TopRow(), 11);
    EXPECT_EQ(model.ChooserIndex, 2);
}

TEST_F(TableModelTest, ChosenFontGoesIntoTheParameters)
{
    QFont font(QStringLiteral("DejaVu Sans Mono Extra Long Family Name For Test"));
    font.setPointSize(14);
    // The chosen font goes into params as the point size and a family name cut to 31 characters.
    // The grid's row height is updated to the new font too.
    model.ApplyChosenFont(font);
    EXPECT_EQ(params.SchriftGroesse, 14);
    EXPECT_EQ(params.SchriftName.size(), 31);
    EXPECT_EQ(model.TableFont().pointSize(), 14);
    EXPECT_EQ(model.Grid().DefaultRowHeight(), model.DefaultRowHeight());
}

TEST_F(TableModelTest, CellLookOfFixedSelectedAndPlainCells)
{
    model.SetHeaderCell(QStringLiteral("Kopf"), 1, 2);
    model.Grid().SetRowCount(3);
    model.SetCell(QStringLiteral("Wert"), 2, 2);
    // Column 1 has width 0, so column 2 stands beside a hidden column and gets 6 more pixels of
    // left inset.
    model.Grid().SetColWidth(1, 0);           // a hidden column left of column 2
    const QRect cell(100, 20, 60, 16);
    const platform::TColor yellow = 0x00FFFF;

    // The first two arguments are the grid row and the column: grid row 0, column 2 holds "Kopf",
    // a fixed cell, drawn in the fixed colours whatever colour is passed in.
    TCellLook head = model.DrawSortHeader(0, 2, yellow, TGridDrawState{}, fsBold, cell);
    EXPECT_EQ(head.Brush, model.FixedColor);
    EXPECT_EQ(head.TextColor, model.FontColor);
    EXPECT_EQ(head.Style, fsBold);
    EXPECT_EQ(head.Text, QStringLiteral("Kopf"));
    // The text rectangle starts 1 pixel inside the cell plus 6 beside the hidden column, and ends
    // 6 pixels inside its right edge. The text is drawn 2 pixels below the cell's top.
    EXPECT_EQ(head.Rect.left(), 100 + 1 + 6);
    EXPECT_EQ(head.Rect.right(), cell.right() - 6);
    EXPECT_EQ(head.TextPos, QPoint(head.Rect.left(), 22));

    // A plain data cell in its normal state takes the passed colour and the whole cell rectangle.
    TCellLook plain = model.DrawSortHeader(1, 3, yellow, TGridDrawState{}, 0, cell);
    EXPECT_EQ(plain.Brush, yellow);
    EXPECT_EQ(plain.Rect, cell);

    // A focused cell gets another brush and a 1-pixel left inset. A cell passed in GridColor keeps
    // that colour when focused.
    TCellLook focused = model.DrawSortHeader(1, 3, yellow, TGridDrawState{true, true, false}, 0, cell);
    EXPECT_EQ(focused.Brush, 0x00C0C0u);
    EXPECT_EQ(focused.Rect.left(), 101);
    TCellLook focusedPlain = model.DrawSortHeader(1, 3, model.GridColor, TGridDrawState{true, true, false}, 0, cell);
    EXPECT_EQ(focusedPlain.Brush, model.GridColor);

    // A selected, unfocused cell is drawn in the highlight colours, whatever colour is passed in.
    TCellLook selected = model.DrawSortHeader(1, 3, yellow, TGridDrawState{true, false, false}, 0, cell);
    EXPECT_EQ(selected.Brush, model.HighlightColor);
    EXPECT_EQ(selected.TextColor, model.HighlightTextColor);
}

// 65,536 rows of 12 columns, the evaluation's largest table, keep every
// cell up to the last row once finished. (How fast it fills is measured by
// the main road's benchmark.)
TEST_F(TableModelTest, TheLargestTableKeepsEveryCellToItsLastRow)
{
    // Grid row 0 becomes the fixed header, so SetCell rows 2..MaxTableRows fill every data row up
    // to the last grid row.
    model.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    model.Grid().SetRowCount(TTableModel::MaxTableRows);
    for (int r = 2; r <= TTableModel::MaxTableRows; ++r)
        for (int c = 1; c <= 12; ++c)
            ASSERT_TRUE(model.SetCell(QString::number(r * 100 + c), r, c));
    // One row past the limit is refused even in the middle of a full fill.
    EXPECT_FALSE(model.SetCell(QStringLiteral("beyond"), TTableModel::MaxTableRows + 1, 1));
    model.FinishTable(1, false);
    ASSERT_EQ(model.Grid().RowCount(), TTableModel::MaxTableRows);
    // Each cell holds r * 100 + c: row 30000, column 7 must read "3000007" in grid row 29999.
    for (const int r : {2, 30000, TTableModel::MaxTableRows})
        for (const int c : {1, 7, 12})
            EXPECT_EQ(model.Grid().Cell(c, r - 1), QString::number(r * 100 + c)) << r << "," << c;
}

// A new font lays a finished table out again at once, exactly as filling it
// anew in that font would: row heights and column widths; a hidden column
// stays hidden and a filled column keeps the filled table's least width.
TEST_F(TableModelTest, ANewFontLaysTheTableOutAsAFillInThatFontWould)
{
    // One fill in a given font. After finishing, the marker column is hidden with width 0, and
    // every other column is widened to at least MinFilledColumnWidth, as a finished evaluation
    // table is.
    auto fill = [](TTableModel& m) {
        m.ClearTable(QString());
        m.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
        m.SetHeaderCell(QStringLiteral("Vb"), 1, 2);
        m.SetHeaderCell(QStringLiteral("x"), 1, 3);
        m.Grid().SetRowCount(4);
        m.SetCell(QStringLiteral("01.09.2026 00:00:00"), 2, 1);
        m.SetCell(QStringLiteral("3141592,65"), 2, 2);
        m.SetCell(QStringLiteral("01.09.2026 00:15:00"), 3, 1);
        m.SetCell(QStringLiteral("1"), 3, 3);
        m.FinishTable(1, false);
        m.Grid().SetColWidth(0, 0);
        for (int c = 1; c < m.Grid().ColCount(); ++c)
            m.Grid().SetColWidth(c, std::max(m.Grid().ColWidth(c), TTableModel::MinFilledColumnWidth));
    };
    QFont big(QStringLiteral("DejaVu Sans Mono"));
    big.setPointSize(14);

    fill(model);
    const int narrowDate = model.Grid().ColWidth(1);
    // The font changes after the table is finished; the comparison is with a model filled from the
    // start in that font.
    model.ApplyChosenFont(big);

    TTableOutputParams bigParams;
    DefaultTableOutputParams(bigParams);
    bigParams.SchriftName = big.family();
    bigParams.SchriftGroesse = 14;
    // This model is set up from parameters naming the big font and filled the same way, so its
    // layout is the reference.
    TTableModel fresh;
    fresh.InitTableWindow(bigParams);
    fill(fresh);

    EXPECT_GT(model.Grid().ColWidth(1), narrowDate);
    // Row heights and every column width, the hidden marker column included, must equal the fresh
    // fill's.
    EXPECT_EQ(model.Grid().DefaultRowHeight(), fresh.Grid().DefaultRowHeight());
    for (int c = 0; c < model.Grid().ColCount(); ++c)
        EXPECT_EQ(model.Grid().ColWidth(c), fresh.Grid().ColWidth(c)) << c;
    for (int r = 0; r < model.Grid().RowCount(); ++r)
        for (int c = 1; c < model.Grid().ColCount(); ++c)
            EXPECT_GE(model.Grid().ColWidth(c), model.TextColumnWidth(model.Grid().CellView(c, r))) << c << "," << r;

    // And back: a smaller font narrows the columns again.
    QFont small(QStringLiteral("DejaVu Sans Mono"));
    small.setPointSize(9);
    model.ApplyChosenFont(small);
    // Back at 9 points the date column returns to the width of the first fill, so a new font can
    // narrow as well as widen.
    EXPECT_EQ(model.Grid().ColWidth(1), narrowDate);
}

// Destination columns side by side are written into each row at once; in
// any other order one cell at a time. Both must leave every cell alike, also
// for rows that are short, never written, hold cells where the differences
// go, or have no room for them.
TEST(TableModelDifferences, ColumnsSideBySideGiveTheCellsThatOneAtATimeGive)
{
    // A fixed seed makes each of the 60 random tables the same on every run.
    std::mt19937 rng(23);
    // The values are empty, padded, non-numeric, large, zero, with a decimal comma, and at the
    // picture's limit; several are no values, which tests the skipping.
    const QStringList values = {QString(), QStringLiteral("12"), QStringLiteral("  7.5"), QStringLiteral("abc"),
                                QStringLiteral("1000000"), QStringLiteral("0"), QStringLiteral("-3,25"),
                                QStringLiteral("99999999.9999")};
    for (int trial = 0; trial < 60; ++trial) {
        TTableOutputParams params;
        DefaultTableOutputParams(params);
        TTableModel tables[2];
        // There are 1..5 value columns and 2..41 rows. In about a third of the trials the grid
        // gets no row-capacity hint; otherwise the hint is twice the value columns plus 2.
        const int valueCols = 1 + int(rng() % 5);
        const int rows = 2 + int(rng() % 40);
        const int hint = int(rng() % 3) == 0 ? 0 : 2 * valueCols + 2;
        const bool formatted = rng() % 2 == 0;
        const bool reset = rng() % 2 == 0;
        // The same random cells into both tables.
        std::vector<std::tuple<int, int, QString>> cells;
        for (int r = 1; r <= rows; ++r) {
            // About one row in ten stays never written.
            if (rng() % 10 == 0)
                continue;   // a row never written
            // A row stores 0..valueCols+1 cells from column 1. It can stop short of the last value
            // column or reach into the first difference column.
            const int stored = int(rng() % (valueCols + 2));
            for (int c = 1; c <= stored; ++c)
                cells.emplace_back(r, c, values[int(rng() % values.size())]);
            // About one row in twelve also gets "alt" in a random difference column, where a
            // difference will be written.
            if (rng() % 12 == 0)   // a cell where a difference goes
                cells.emplace_back(r, valueCols + 1 + int(rng() % valueCols), QStringLiteral("alt"));
        }
        for (TTableModel& t : tables) {
            t.InitTableWindow(params);
            t.SetTableMode(false, formatted, 9);
            t.ClearTable(QStringLiteral("out.csv"));
            // Column 0 holds the header and the fixed row. Columns 1..valueCols hold values, and
            // valueCols+1..2*valueCols the differences.
            t.SetHeaderCell(QStringLiteral("Zeit"), 1, 0);
            t.Grid().SetColCount(2 * valueCols + 1);
            t.Grid().SetRowCount(rows + 1);
            t.Grid().SetRowCapacityHint(hint);
            // Data row r goes into SetCell row r + 1, which is grid row r, below the header.
            for (const auto& [r, c, text] : cells)
                t.SetCell(text, r + 1, c);
        }
        std::vector<std::pair<int, int>> pairs;
        // Each value column c pairs with c + valueCols. In ascending order the destinations stand
        // side by side and are filled row by row.
        for (int c = 1; c <= valueCols; ++c)
            pairs.emplace_back(c, c + valueCols);
        tables[0].FillDifferenceColumns(pairs, reset, QStringLiteral("########.####"));
        // Reversed, the same pairs are filled one column at a time, which must give the same
        // cells.
        std::reverse(pairs.begin(), pairs.end());
        tables[1].FillDifferenceColumns(pairs, reset, QStringLiteral("########.####"));
        const platform::TStringGridModel& a = tables[0].Grid();
        const platform::TStringGridModel& b = tables[1].Grid();
        for (int r = 0; r <= rows; ++r) {
            // The number of stored cells per row must agree too, not just what the cells read, so
            // neither path stores cells the other does not.
            ASSERT_EQ(a.RowCellCount(r), b.RowCellCount(r)) << trial << " row " << r;
            for (int c = 0; c < a.ColCount(); ++c)
                ASSERT_EQ(a.Cell(c, r), b.Cell(c, r)) << trial << " row " << r << " col " << c;
        }
    }
}
