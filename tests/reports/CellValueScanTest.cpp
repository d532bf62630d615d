// Reading table texts for the spreadsheet: numbers with either separator, the
// scan of the first value columns and the classification of other texts.
#include "reports/CellValueScan.h"

#include "platform/DateTimeValue.h"
#include "platform/LocaleFormats.h"
#include "platform/StringGrid.h"

#include <gtest/gtest.h>

using namespace reports;

namespace {

// The start value -12345 is not among the expected results, so a conversion that reports success
// but leaves the value unwritten fails the comparison. Every failed conversion names its text in
// the message.
double Num(const char* text)
{
    double v = -12345;
    EXPECT_TRUE(ConvertReportNumber(QString::fromUtf8(text), v)) << text;
    return v;
}

// Only the success of the conversion counts here. The value is thrown away.
bool IsNumber(const char* text)
{
    double v = 0;
    return ConvertReportNumber(QString::fromUtf8(text), v);
}

// A grid with one header row, a hidden marker column 0, a date column 1
// (fixed) and value columns from 2.
void FillGrid(platform::TStringGridModel& grid, const std::vector<std::vector<QString>>& rows)
{
    // The column count comes from the header row, so rows must not be empty and every row should
    // be as long as rows[0]. Cells are set column first, then row.
    grid.SetColCount(int(rows[0].size()));
    grid.SetRowCount(int(rows.size()));
    // One fixed row and two fixed columns make the marker and date columns the fixed block, so the
    // value columns start at index 2.
    grid.SetFixedRows(1);
    grid.SetFixedCols(2);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c)
            grid.SetCell(c, r, rows[std::size_t(r)][std::size_t(c)]);
}

} // namespace

// Either '.' or ',' is accepted as the decimal separator, as are a sign, an exponent, a missing
// integer part and a missing fraction part.
TEST(ReportNumbers, EitherSeparatorReads)
{
    EXPECT_DOUBLE_EQ(Num("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(Num("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(Num("-0,25"), -0.25);
    EXPECT_DOUBLE_EQ(Num("+3"), 3.0);
    EXPECT_DOUBLE_EQ(Num("1.5E3"), 1500.0);
    EXPECT_DOUBLE_EQ(Num(".5"), 0.5);
    EXPECT_DOUBLE_EQ(Num("7."), 7.0);
}

TEST(ReportNumbers, OtherTextsAreNoNumbers)
{
    // These fail: texts with both separators or two separators, words for non-finite values, an
    // incomplete exponent, inner blanks, hex, brackets, a time, and "1e999", which lies beyond the
    // range of a double. ClassifyCellText below still reads the bracketed form as a number.
    for (const char* t : {"", "-", ".", "1.234,5", "1,234.5", "12.5.2005", "nan", "inf", "1e", "12 5", "0x10",
                          "(  22.5000)", "1e999", "12:30"})
        EXPECT_FALSE(IsNumber(t)) << t;
}

TEST(ReportNumbers, TrimTakesBlanksAndControlCharacters)
{
    // Tabs, CR and LF go with the blanks at both ends. A text of blanks alone trims to empty.
    EXPECT_EQ(TrimCellText(u"  \t 12,5 \r\n"), u"12,5");
    EXPECT_TRUE(TrimCellText(u"   ").isEmpty());
}

TEST(ReportNumberScan, LastSeparatorCellDecidesTheFormatWithTheSystemSeparator)
{
    platform::TStringGridModel grid;
    FillGrid(grid, {{"", "Zeit", "A", "B"},
                    {"", "01.01.2005", "12.5", "3"},
                    {"", "02.01.2005", "  13.75", ""},
                    {"", "03.01.2005", "14", "4,125"}});
    // f starts as "0". The deciding cell's digits after the separator (three in "4,125") become
    // three zeros, joined with the separator passed last. True means the scanned cells held no
    // text; compare the false result in the next test.
    QString f = QStringLiteral("0");
    EXPECT_TRUE(ScanValueColumns(grid, 2, f, QLatin1Char(',')));
    // Column B's "4,125" comes last: three decimals, with the system's comma.
    EXPECT_EQ(f, QStringLiteral("0,000"));

    // The same grid with '.' as the system separator: only the separator in the result changes,
    // not the count of zeros.
    QString g = QStringLiteral("0");
    EXPECT_TRUE(ScanValueColumns(grid, 2, g, QLatin1Char('.')));
    EXPECT_EQ(g, QStringLiteral("0.000"));
}

TEST(ReportNumberScan, DateInTheFirstThreeValueColumnsMakesTextsOnlyThere)
{
    platform::TStringGridModel grid;
    // Column B's "05.06.2005" lies in the second value column, which is scanned, so the scan
    // reports texts with false. Column D's date is the fourth and is skipped.
    FillGrid(grid, {{"", "Zeit", "A", "B", "C", "D"},
                    {"", "x", "1,50", "2", "3", "01.02.2005"},
                    {"", "y", "1,25", "05.06.2005", "3", "4"}});
    QString f = QStringLiteral("0");
    EXPECT_FALSE(ScanValueColumns(grid, 2, f, QLatin1Char(',')));
    // The format still follows the cells with a separator: "1,50" and then "1,25" both have two
    // decimals, giving "0,00".
    EXPECT_EQ(f, QStringLiteral("0,00"));

    // The fourth value column is not scanned.
    platform::TStringGridModel g2;
    FillGrid(g2, {{"", "Zeit", "A", "B", "C", "D"},
                  {"", "x", "1", "2", "3", "01.02.2005"}});
    // Only integers sit in the scanned columns, so no separator cell decides and f keeps what it
    // had.
    QString f2 = QStringLiteral("0,00");
    EXPECT_TRUE(ScanValueColumns(g2, 2, f2, QLatin1Char(',')));
    EXPECT_EQ(f2, QStringLiteral("0,00")) << "integers keep the format of the table before";
}

TEST(ReportNumberScan, FormatIsCutToTwelveCharacters)
{
    platform::TStringGridModel grid;
    // The text has 15 decimals, so "0." plus 15 zeros would be 17 characters. The cut at twelve
    // leaves "0." and ten zeros.
    FillGrid(grid, {{"", "Zeit", "A"}, {"", "x", "0.123456789012345"}});
    QString f;
    EXPECT_TRUE(ScanValueColumns(grid, 2, f, QLatin1Char('.')));
    EXPECT_EQ(f, QStringLiteral("0.0000000000"));
}

class ReportClassification : public ::testing::Test {
protected:
    // A day-first date with dots and a 24-hour time with seconds. Every classification in this
    // fixture reads texts with these formats.
    platform::LocaleFormats formats{QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss")};
};

TEST_F(ReportClassification, DatesTimesAndBothAreSerialsFrom1899)
{
    const TCellClass d = ClassifyCellText(u"01.02.2005", formats);
    EXPECT_EQ(d.Kind, TCellTextKind::Date);
    EXPECT_TRUE(d.Converted);
    EXPECT_DOUBLE_EQ(d.Value, 38384.0);    // the serial of 1 February 2005

    // Time only: 12:30 is half past the twelfth hour, 12.5 / 24 ≈ 0.5208 of a day. Added to the
    // date serial, 06:00 gives 38384 + 6/24 = 38384.25.
    const TCellClass t = ClassifyCellText(u"12:30", formats);
    EXPECT_EQ(t.Kind, TCellTextKind::Time);
    EXPECT_DOUBLE_EQ(t.Value, 12.5 / 24);

    const TCellClass dt = ClassifyCellText(u"01.02.2005 06:00", formats);
    EXPECT_EQ(dt.Kind, TCellTextKind::DateTime);
    EXPECT_DOUBLE_EQ(dt.Value, 38384.25);

    // 24 is out of range as an hour, so the text is not a time and falls back to Kind Number.
    EXPECT_EQ(ClassifyCellText(u"24:00", formats).Kind, TCellTextKind::Number);
}

TEST_F(ReportClassification, BracketedNumbersReadAndOtherTextsStayTexts)
{
    // Kind, whether it is a value, the value, whether in brackets.
    const struct {
        const char16_t* text;
        TCellTextKind kind;
        bool converted;
        double value;
        bool bracketed;
    } rows[] = {
        {u"(  22.5000)", TCellTextKind::Number, true, 22.5, true},
        {u"( 180,8000)", TCellTextKind::Number, true, 180.8, true},
        {u"(-3)", TCellTextKind::Number, true, -3, true},
        // No digits are picked out of a text: it stays that text.
        {u"12346,25 kWh", TCellTextKind::Number, false, 0, false},
        {u"1;5", TCellTextKind::Number, false, 0, false},
        {u"0x8104", TCellTextKind::Number, false, 0, false},
        {u"(1;5)", TCellTextKind::Number, false, 0, false},
        {u"()", TCellTextKind::Number, false, 0, false},
        {u"Störung", TCellTextKind::Number, false, 0, false},
        {u"2005-01-01", TCellTextKind::Number, false, 0, false},
        // Minutes have two digits: "9:5" is no time.
        {u"9:5", TCellTextKind::Number, false, 0, false},
        {u"9:05", TCellTextKind::Time, true, 9.0 / 24 + 5.0 / 1440, false},
        {u"", TCellTextKind::Empty, false, 0, false},
    };
    // Each row checks all four fields, and a failing check names its text.
    for (const auto& row : rows) {
        const QStringView text(row.text);
        const TCellClass c = ClassifyCellText(text, formats);
        EXPECT_EQ(c.Kind, row.kind) << text.toString().toStdString();
        EXPECT_EQ(c.Converted, row.converted) << text.toString().toStdString();
        EXPECT_DOUBLE_EQ(c.Value, row.value) << text.toString().toStdString();
        EXPECT_EQ(c.Bracketed, row.bracketed) << text.toString().toStdString();
    }
}

TEST(ReportNumberScan, EachColumnShowsTheMostDecimalsOfItsOwnNumbers)
{
    platform::TStringGridModel grid;
    // V4 holds 3 and 1 decimals, so "0,000". StAe holds integers, so "0". Diff holds 4 and 5
    // decimals, and the bracketed cell counts, so "0,00000". Status holds no number, so "0".
    // Tiny's 15 decimals are cut to twelve characters.
    FillGrid(grid, {{"", "Zeit", "V4", "StAe", "Diff", "Status", "Tiny"},
                    {"", "x", "2902,343", "64", " 120.9000", "1;5", "0.123456789012345"},
                    {"", "y", "2902,3", "0", "( 180.80000)", "0x8104", "1E-3"},
                    {"", "z", "", "", "", "12,5 kWh", "2.5E+3"}});
    const char* expected[] = {"0,000", "0", "0,00000", "0", "0,0000000000"};
    for (int c = 2; c < 7; ++c)
        EXPECT_EQ(ColumnNumberFormat(grid, c, QLatin1Char(',')), QString::fromLatin1(expected[c - 2])) << c;
    // The separator argument only swaps the separator in the format.
    EXPECT_EQ(ColumnNumberFormat(grid, 2, QLatin1Char('.')), QStringLiteral("0.000"));
    // BracketedFormatText wraps the whole format in round brackets.
    EXPECT_EQ(BracketedFormatText(QStringLiteral("0,0000")), QStringLiteral("(0,0000)"));
}

TEST_F(ReportClassification, DatesTheSpreadsheetCannotShowStayTexts)
{
    // A date in January 1900 stays a text while one in March 1900 converts. Where between these
    // two dates the boundary lies is not pinned here.
    EXPECT_FALSE(ClassifyCellText(u"01.01.1900", formats).Converted);
    EXPECT_TRUE(ClassifyCellText(u"01.03.1900", formats).Converted);
}

TEST(ReportNumberScan, BlanksNeitherCountAsDecimalsNorMakeTheBlockTexts)
{
    platform::TStringGridModel grid;
    // "   " trims to empty and "12.5  " trims to "12.5", so the block holds no text and the format
    // gets one decimal.
    FillGrid(grid, {{"", "Zeit", "A"}, {"", "x", "   "}, {"", "y", "12.5  "}});
    QString f = QStringLiteral("0");
    EXPECT_TRUE(ScanValueColumns(grid, 2, f, QLatin1Char(',')));
    EXPECT_EQ(f, QStringLiteral("0,0"));
}
