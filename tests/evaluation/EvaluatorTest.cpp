// The evaluation of selected archives into the table, driven through FillTable
// and checked cell by cell.
#include "EvaluatorFixture.h"

#include "base/ZT_Tools.h"
#include "evaluation/GridSort.h"
#include "evaluation/TableCommands.h"
#include "support/ArchiveGenerator.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>

#include <ctime>

using namespace evaltest;

namespace {

// The # line's names: Zeit heads the time column, VA and VB are the counter values, and StAe is
// the status field, the third value of each data line. The tables show StAe only with Alles on, as
// StatusColumnIsDecodedWithAllesOn checks.
const QStringList kNames{QStringLiteral("Zeit"), QStringLiteral("VA"), QStringLiteral("VB"), QStringLiteral("StAe")};
// The units have the same length as the names: none for time and status. The unit row therefore
// reads empty, empty, m3, m3 over the flag, time, VA and VB columns.
const QStringList kUnits{QString(), QStringLiteral("m3"), QStringLiteral("m3"), QString()};

QString Ts(const QString& date, const QString& time) { return date + QLatin1Char(' ') + time; }

// Field k of the generated data line with ordinal i.
QString Stripped(QString s)
{
    // The table shows counter values without leading zeros (00001000 becomes 1000), so values
    // taken from generated bytes are stripped the same way before they are compared.
    StripLeadingZeros(s);
    return s;
}

} // namespace

// ---- All values ------------------------------------------------------------------

TEST_F(EvaluatorTest, AllValuesFillHeaderRowsDataRowsTitleAndCounterLabel)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("0012345"), kNames, kUnits,
                             {DataLine(9, Ts(QStringLiteral("31.12.2003"), QStringLiteral("23:45:00")),
                                       {QStringLiteral("00000990"), QStringLiteral("0019,5"), QStringLiteral("0")}),
                              DataLine(1, Ts(d, QStringLiteral("00:15:00")),
                                       {QStringLiteral("00001000"), QStringLiteral("0020,5"), QStringLiteral("0")}),
                              DataLine(2, Ts(d, QStringLiteral("00:30:00")),
                                       {QStringLiteral("00001010"), QStringLiteral("0021,0"), QStringLiteral("0")}),
                              // A special event (code not in the ordinary list).
                              DataLine(3, Ts(d, QStringLiteral("00:45:00")),
                                       {QStringLiteral("00001025"), QStringLiteral("0021,5"), QStringLiteral("8"),
                                        QStringLiteral("0x8105")}),
                              DataLine(4, Ts(d, QStringLiteral("01:00:00")),
                                       {QStringLiteral("00001030"), QStringLiteral("0022,0"), QStringLiteral("0"),
                                        QStringLiteral("0x8104")}),
                              // Time stamp as last field: no row.
                              QStringLiteral("5\t01.01.2004 01:15:00")}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("0012345")}});

    // Row list 1 names the overview's first data row, the one entry filled just above.
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));

    // With KopfZeile on there are three fixed rows: device numbers, value names and units. The two
    // fixed columns are the event flag and the time.
    EXPECT_EQ(Grid().FixedRows(), 3);
    EXPECT_EQ(Grid().FixedCols(), 2);
    EXPECT_EQ(Row(0), (QStringList{"", "", "0012345", "0012345"}));
    EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VA", "VB"}));
    EXPECT_EQ(Row(2), (QStringList{"", "", "m3", "m3"}));
    ASSERT_EQ(DataRows(), 4);
    EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:15:00", "1000", "20,5"}));
    EXPECT_EQ(DataRow(1), (QStringList{"0", "01.01.2004 00:30:00", "1010", "21,0"}));
    // Ordinal 3 carries 0x8105, which is not in the decoder's ordinary list (the fixture sets
    // 0x8104 only), so its flag is 1; ordinal 4's 0x8104 keeps 0.
    EXPECT_EQ(DataRow(2), (QStringList{"1", "01.01.2004 00:45:00", "1025", "21,5"}));
    EXPECT_EQ(DataRow(3), (QStringList{"0", "01.01.2004 01:00:00", "1030", "22,0"}));
    // The flag column stays in the grid but gets no width; the time column gets at least the
    // minimum width.
    EXPECT_EQ(Grid().ColWidth(0), 0);
    EXPECT_GE(Grid().ColWidth(1), TEvaluator::MinColumnWidth);

    // Both head template lines are filled and padded so that the bar stands at the same place. The
    // device line appears because a single device is selected.
    EXPECT_EQ(table.TitleLines(),
              (QStringList{QStringLiteral("Kunde 123           |"), QStringLiteral("Gerät 0012345       |")}));
    // The counter label covers all rows: the first VA, 1000 at 00:15, and the last, 1030 at 01:00,
    // give a difference of 30, laid out by the ZaehlerText the fixture sets.
    const QString diff = TrimControlChars(table.FormatDifference(state.Settings.ZahlenFormat, 30));
    EXPECT_EQ(table.EvaluationLabel(),
              QStringLiteral("01.01.2004 00:15:00 1000 - 01.01.2004 01:00:00 1030: ") + diff);

    // The hooks show the table hidden at the start and shown at the end, running switched on and
    // then off, and one chart update. No message was raised.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), std::make_pair(false, false));
    EXPECT_EQ(shown.back(), std::make_pair(true, true));
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
    EXPECT_EQ(chartUpdates, 1);
    EXPECT_FALSE(state.Busy);
    EXPECT_TRUE(fakes.kindMessages.empty());
}

TEST_F(EvaluatorTest, FormattedNumbersAndDeviceHeaderRowOff)
{
    // With Format on, values are right-aligned to eight characters with one decimal and a decimal
    // point: 00001000 becomes "  1000.0" and 0020,50 becomes "    20.5".
    state.Settings.Format = true;
    state.Settings.KopfZeile = false;
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("7"), kNames, kUnits,
                             {DataLine(1, QStringLiteral("01.01.2004 00:15:00"),
                                       {QStringLiteral("00001000"), QStringLiteral("0020,50"), QStringLiteral("0")})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("7")}});
    SelectDevice(QStringLiteral("7"), QStringLiteral("1"));

    // KopfZeile off drops the device row, so names and units are the only fixed rows.
    EXPECT_EQ(Grid().FixedRows(), 2);
    EXPECT_EQ(Row(0), (QStringList{"", "Zeit", "VA", "VB"}));
    EXPECT_EQ(Row(1), (QStringList{"", "", "m3", "m3"}));
    ASSERT_EQ(DataRows(), 1);
    EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:15:00", "  1000.0", "    20.5"}));
    // One row: the table is shown, but the counter needs two rows.
    EXPECT_EQ(shown.back(), std::make_pair(true, true));
    EXPECT_TRUE(table.EvaluationLabel().isEmpty());
}

// Numbers with an exponent keep their value in a formatted cell, and the
// differences are those of the values the archive holds.
TEST_F(EvaluatorTest, FormattedNumbersWithAnExponentKeepTheirValueAndDifference)
{
    // ZahlenFormat has two decimals and the difference columns are on: six columns, namely flag,
    // time, VA, VB and one difference each.
    state.Settings.Format = true;
    state.Settings.ZahlenFormat = QStringLiteral("############.##");
    table.SetTableMode(false, true, 9);
    evaluator->View().Differenz = true;
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("7"), kNames, kUnits,
                             {DataLine(1, QStringLiteral("01.01.2004 00:15:00"), {"1.5E+10", "3,50E-20"}),
                              DataLine(2, QStringLiteral("01.01.2004 00:30:00"), {"2.0E10", "1E10"})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("7")}});
    SelectDevice(QStringLiteral("7"), QStringLiteral("1"));

    ASSERT_EQ(Grid().ColCount(), 6);
    // Numbers with an exponent keep their written mantissa and exponent and are only padded to
    // eight characters. The decimal comma of 3,50E-20 shows as a point.
    EXPECT_EQ(Column(2), (QStringList{" 1.5E+10", "  2.0E10"}));
    EXPECT_EQ(Column(3), (QStringList{"3.50E-20", "    1E10"}));
    // The differences are taken from the values: 2.0E10 - 1.5E10 = 5000000000, and 1E10 - 3.50E-20
    // rounds to 10000000000. The last row has no following reading, so its cells stay empty.
    EXPECT_EQ(Column(4), (QStringList{QStringLiteral("5000000000"), QString()}));
    EXPECT_EQ(Column(5), (QStringList{QStringLiteral("10000000000"), QString()}));
}

// ---- Day and month values --------------------------------------------------------

TEST_F(EvaluatorTest, DayValuesFindTheDayBeginOnNinetyMinuteGridFromQuarterHourData)
{
    // Three days of 15-minute lines starting at 00:15, 96 per day, with day begin 06 in the
    // overview.
    const QByteArray bytes = WriteGeneratedDevice(3, 2, QStringLiteral("06"));   // first line 00:15
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("03.01.2004"));
    evaluator->View().ViewMode = 1;
    state.Settings.HoleTB = false;   // the header's 06 is not used

    // With HoleTB off, the day begin is detected from the lines. The first time of day on a
    // 90-minute grid is 01:30, which gives DayBegin = 5400 / 86400 = 0.0625 of a day.
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));

    // 00:15, 00:30 ... never lie on a multiple of 5400 s; 01:30 is the first.
    EXPECT_DOUBLE_EQ(evaluator->DayBegin, 5400.0 / 86400.0);
    // ZeitImmer is off, so the day rows show the date without the time.
    EXPECT_EQ(Column(1), (QStringList{"01.01.2004", "02.01.2004", "03.01.2004"}));
    // The rows hold the 01:30 lines (ordinals 6, 102, 198).
    EXPECT_EQ(Column(2), (QStringList{Stripped(GeneratedField(bytes, 6, 2)), Stripped(GeneratedField(bytes, 102, 2)),
                                      Stripped(GeneratedField(bytes, 198, 2))}));
}

TEST_F(EvaluatorTest, DayBeginSevenFromTheHeaderKeepsTheSevenOClockLineOnly)
{
    const QByteArray bytes = WriteGeneratedDevice(3, 1, QStringLiteral("07"));
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("03.01.2004"));
    evaluator->View().ViewMode = 1;
    // HoleTB on takes the overview's 07, so DayBegin is 7/24, and ZeitImmer shows the time in each
    // day row. 07:00 is the 28th quarter hour after midnight, so the rows come from ordinals 28,
    // 124 and 220, 96 lines apart.
    state.Settings.HoleTB = true;
    state.Settings.ZeitImmer = true;

    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));

    EXPECT_DOUBLE_EQ(evaluator->DayBegin, 7.0 / 24.0);
    EXPECT_EQ(Column(1), (QStringList{"01.01.2004 07:00:00", "02.01.2004 07:00:00", "03.01.2004 07:00:00"}));
    EXPECT_EQ(Column(2), (QStringList{Stripped(GeneratedField(bytes, 28, 2)), Stripped(GeneratedField(bytes, 124, 2)),
                                      Stripped(GeneratedField(bytes, 220, 2))}));
}

TEST_F(EvaluatorTest, DayValuesOfTenMinuteDataKeepTheLinesAroundTheDayBegin)
{
    // With ten-minute lines, each day keeps its 06:00 line plus the lines ten minutes before and
    // after it, since both lie inside the window around the day begin: three rows per day.
    WriteGeneratedDevice(2, 1, QStringLiteral("06"), 10);
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("02.01.2004"));
    evaluator->View().ViewMode = 1;
    state.Settings.HoleTB = true;
    state.Settings.ZeitImmer = true;

    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));

    EXPECT_EQ(Column(1), (QStringList{"01.01.2004 05:50:00", "01.01.2004 06:00:00", "01.01.2004 06:10:00",
                                      "02.01.2004 05:50:00", "02.01.2004 06:00:00", "02.01.2004 06:10:00"}));
}

// Exactly 12 minutes from the day begin is outside its window.
TEST_F(EvaluatorTest, DayValuesDropTheLinesTwelveMinutesFromTheDayBegin)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A.AGR", ArchiveText("5", kNames, kUnits,
                                      {DataLine(1, Ts(d, "05:48:00"), {"1"}), DataLine(2, Ts(d, "05:50:00"), {"2"}),
                                       DataLine(3, Ts(d, "06:00:00"), {"3"}), DataLine(4, Ts(d, "06:10:00"), {"4"}),
                                       DataLine(5, Ts(d, "06:12:00"), {"5"})}));
    FillOverview(overview, {{"A.AGR", "5", "123", "06"}});
    evaluator->View().ViewMode = 1;
    state.Settings.HoleTB = true;
    state.Settings.ZeitImmer = true;
    // Of values 1 to 5 only 2, 3 and 4 remain: 05:50 and 06:10 lie inside the window, while 05:48
    // and 06:12 lie on its edge and fall out.
    SelectDevice("5", "1");
    EXPECT_EQ(Column(2), (QStringList{"2", "3", "4"}));
}

TEST_F(EvaluatorTest, DayBeginCellThatIsNoHourFallsBackToDetection)
{
    // Only a whole hour from 0 to 23 gives a day begin, as h/24. 24, a decimal such as 6,5, a
    // negative number or an empty cell give -1, which leaves the day begin to detection.
    EXPECT_DOUBLE_EQ(TEvaluator::DayBeginFromCell(QStringLiteral("07")), 7.0 / 24.0);
    EXPECT_DOUBLE_EQ(TEvaluator::DayBeginFromCell(QStringLiteral("0")), 0.0);
    EXPECT_EQ(TEvaluator::DayBeginFromCell(QStringLiteral("24")), -1.0);
    EXPECT_EQ(TEvaluator::DayBeginFromCell(QStringLiteral("6,5")), -1.0);
    EXPECT_EQ(TEvaluator::DayBeginFromCell(QStringLiteral("-1")), -1.0);
    EXPECT_EQ(TEvaluator::DayBeginFromCell(QString()), -1.0);
}

TEST_F(EvaluatorTest, MonthValuesKeepTheDayBeginLineOfEachFirstOfMonth)
{
    // Hourly lines over 95 days. The month view keeps the day-begin line of each first of month
    // inside the period: three rows, for January, February and March.
    WriteGeneratedDevice(95, 1, QStringLiteral("06"), 60);
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("31.03.2004"));
    evaluator->View().ViewMode = 2;
    state.Settings.HoleTB = true;

    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));

    EXPECT_EQ(Column(1), (QStringList{"01.01.2004", "01.02.2004", "01.03.2004"}));
}

// ---- Differences and the counter ----------------------------------------------------

class DifferenceTest : public EvaluatorTest {
protected:
    // VA runs 100, 110, 125, 130, 150 and VB 1, 2, 4, 8, 16, at quarter hours. Ordinal 3 always
    // carries the special code; ordinal 1 carries it only with firstSpecial.
    void WriteValues(bool firstSpecial)
    {
        const QString d = QStringLiteral("01.01.2004");
        const QString special = QStringLiteral("0x8105");
        WriteArchive(QStringLiteral("A.AGR"),
                     ArchiveText(QStringLiteral("5"), kNames, kUnits,
                                 {DataLine(1, Ts(d, "00:15:00"), {"100", "1", "0", firstSpecial ? special : ""}),
                                  DataLine(2, Ts(d, "00:30:00"), {"110", "2", "0"}),
                                  DataLine(3, Ts(d, "00:45:00"), {"125", "4", "0", special}),
                                  DataLine(4, Ts(d, "01:00:00"), {"130", "8", "0"}),
                                  DataLine(5, Ts(d, "01:15:00"), {"150", "16", "0"})}));
        FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});
    }
    // Diff gives an expected difference cell in the table's own number format; Br gives the
    // bracketed form used next to a special row.
    QString Diff(double v) { return table.FormatDifference(state.Settings.ZahlenFormat, v); }
    QString Br(double v) { return QLatin1Char('(') + Diff(v) + QLatin1Char(')'); }
};

TEST_F(DifferenceTest, DifferenceColumnsBracketTheValuesIntoAndOutOfASpecialEvent)
{
    WriteValues(false);
    evaluator->View().Differenz = true;
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));

    // Six columns: the two counters plus one difference column for each, headed by the value name
    // followed by -Differenz, with the counter's unit.
    ASSERT_EQ(Grid().ColCount(), 6);
    EXPECT_EQ(Row(0), (QStringList{"", "", "5", "5", "5", "5"}));
    EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VA", "VB", "VA-Differenz", "VB-Differenz"}));
    EXPECT_EQ(Row(2), (QStringList{"", "", "m3", "m3", "m3", "m3"}));
    // A row holds the difference to the next row: 110 - 100 = 10, 125 - 110 = 15, 130 - 125 = 5,
    // 150 - 130 = 20, and the last row has none. The two differences that touch special row 3,
    // leading into it and out of it, are bracketed.
    EXPECT_EQ(Column(4), (QStringList{Diff(10), Br(15), Br(5), Diff(20), ""}));
    EXPECT_EQ(Column(5), (QStringList{Diff(1), Br(2), Br(4), Diff(8), ""}));
    EXPECT_EQ(Column(0), (QStringList{"0", "0", "1", "0", "0"}));
}

TEST_F(DifferenceTest, SpecialRowsSideBySideBracketEachDifferenceOnce)
{
    const QString d = QStringLiteral("01.01.2004");
    const QString special = QStringLiteral("0x8105");
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("5"), kNames, kUnits,
                             {DataLine(1, Ts(d, "00:15:00"), {"100", "1", "0", special}),
                              DataLine(2, Ts(d, "00:30:00"), {"110", "2", "0", special}),
                              DataLine(3, Ts(d, "00:45:00"), {"125", "4", "0"}),
                              DataLine(4, Ts(d, "01:00:00"), {"130", "8", "0", special}),
                              DataLine(5, Ts(d, "01:15:00"), {"150", "16", "0"})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});
    evaluator->View().Differenz = true;
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    ASSERT_EQ(Grid().ColCount(), 6);
    // Rows 1, 2 and 4 are special, and every difference touches at least one of them. All four are
    // bracketed, each only once, even where both ends are special (rows 1 and 2).
    EXPECT_EQ(Column(4), (QStringList{Br(10), Br(15), Br(5), Br(20), ""}));
    EXPECT_EQ(Column(5), (QStringList{Br(1), Br(2), Br(4), Br(8), ""}));
}

// With differences the period takes the reading at midnight after its last
// day, so that the last day's row has its difference; without, it does not.
TEST_F(DifferenceTest, DifferencesTakeTheReadingAtMidnightAfterThePeriod)
{
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("5"), kNames, kUnits,
                             {DataLine(1, Ts(QStringLiteral("01.01.2004"), "23:45:00"), {"100", "1", "0"}),
                              DataLine(2, Ts(QStringLiteral("02.01.2004"), "00:00:00"), {"130", "2", "0"})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("01.01.2004"));
    evaluator->View().Differenz = true;
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    // With differences on, the midnight line after the period's day is read as well. It stays as a
    // row of its own with an empty difference, and the 23:45 row gets 130 - 100 = 30.
    EXPECT_EQ(Column(2), (QStringList{"100", "130"}));
    EXPECT_EQ(Column(4), (QStringList{Diff(30), ""}));

    evaluator->View().Differenz = false;
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    EXPECT_EQ(Column(2), QStringList{"100"});
}

TEST_F(DifferenceTest, WithoutCounterOnlyDateAndDifferenceColumnsRemain)
{
    WriteValues(true);
    evaluator->View().Differenz = true;
    evaluator->View().Zaehler = false;
    // A label left over from an earlier table, so the test can see that this selection clears it.
    table.SetEvaluationLabel(QStringLiteral("old"));
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));

    // Zaehler off removes the counter columns, leaving four: flag, time and the two differences.
    // The first row is special too, so 10 is bracketed along with 15 and 5.
    ASSERT_EQ(Grid().ColCount(), 4);
    EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VA-Differenz", "VB-Differenz"}));
    EXPECT_EQ(Column(2), (QStringList{Br(10), Br(15), Br(5), Diff(20), ""}));
    EXPECT_EQ(evaluator->StatusColumn, 0);
    // The label of an earlier table does not stay.
    EXPECT_TRUE(table.EvaluationLabel().isEmpty());
}

TEST_F(EvaluatorTest, CounterDifferenceShowsDatesOnlyForTheSameTimeOfDay)
{
    const QByteArray bytes = WriteGeneratedDevice(3, 1, QStringLiteral("06"));
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("03.01.2004"));
    evaluator->View().ViewMode = 1;
    state.Settings.HoleTB = true;
    state.Settings.ZeitImmer = true;
    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));

    // With ZeitImmer on, the day rows are the 06:00 lines: ordinal 24 on day one, and ordinal 216,
    // two days of 96 lines later, on day three. Both rows share the time of day, so the label
    // shows their dates without the time, with v2 - v1 as the difference.
    const QString v1 = Stripped(GeneratedField(bytes, 24, 2));
    const QString v2 = Stripped(GeneratedField(bytes, 216, 2));
    const QString diff = TrimControlChars(table.FormatDifference(state.Settings.ZahlenFormat, v2.toDouble() - v1.toDouble()));
    EXPECT_EQ(table.EvaluationLabel(),
              QStringLiteral("01.01.2004 ") + v1 + QStringLiteral(" - 03.01.2004 ") + v2 + QStringLiteral(": ") + diff);
}

TEST_F(EvaluatorTest, CounterDifferenceSkipsRowsWithoutAReading)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("5"), kNames, kUnits,
                             {DataLine(1, Ts(d, "00:15:00"), {"", "1", "0"}),
                              DataLine(2, Ts(d, "00:30:00"), {"110", "2", "0"}),
                              DataLine(3, Ts(d, "00:45:00"), {"125", "4", "0"}),
                              DataLine(4, Ts(d, "01:00:00"), {"", "8", "0"})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));

    // VA is empty in the first and last rows, so the label runs between the first and last rows
    // that have a reading: 110 at 00:30 to 125 at 00:45, a difference of 15.
    const QString diff = TrimControlChars(table.FormatDifference(state.Settings.ZahlenFormat, 15));
    EXPECT_EQ(table.EvaluationLabel(),
              QStringLiteral("01.01.2004 00:30:00 110 - 01.01.2004 00:45:00 125: ") + diff);

    // Only one reading left: no counter difference at all.
    evaluator->ShowCounterDifference(Grid().FixedRows(), Grid().FixedRows() + 1);
    EXPECT_TRUE(table.EvaluationLabel().isEmpty());
}

TEST_F(EvaluatorTest, CounterDifferenceNeverCutsADateTimeInsideItself)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("5"), kNames, kUnits,
                             {DataLine(1, Ts(d, "00:15:00"), {"100", "1", "0"}),
                              DataLine(2, Ts(d, "00:30:00"), {"110", "2", "0"})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    // first is the first data row. Its time cells are overwritten below to try other date formats,
    // while the readings 100 and 110 stay as read.
    const int first = Grid().FixedRows();
    const QString diff = TrimControlChars(table.FormatDifference(state.Settings.ZahlenFormat, 10));

    // An English table: 12-hour times with their marker, 21 and 22 characters.
    {
        // A US locale applies inside this block only; when the guard ends, the fixture's German
        // formats are back for the lines after the block.
        const platform::ScopedLocaleFormats us(platform::LocaleFormats(
            QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"), QLocale(QLocale::English, QLocale::UnitedStates)));
        Grid().SetCell(1, first, QStringLiteral("11/10/2026 11:52:05 PM"));
        Grid().SetCell(1, first + 1, QStringLiteral("12/1/2026 12:00:00 AM"));
        evaluator->ShowCounterDifference(first, first + 1);
        EXPECT_EQ(table.EvaluationLabel(),
                  QStringLiteral("11/10/2026 11:52:05 PM 100 - 12/1/2026 12:00:00 AM 110: ") + diff);

        // The text's own cut moves behind a date it would split.
        state.Settings.ZaehlerText = QString(240, QLatin1Char('x')) + QStringLiteral("[ZST_Start_Dat] [ZST_Diff]");
        evaluator->ShowCounterDifference(first, first + 1);
        EXPECT_EQ(table.EvaluationLabel(), QString(240, QLatin1Char('x')) + QStringLiteral("11/10/2026 11:52:05 PM"));
    }
    // German texts fit the cut as they always did.
    state.Settings.ZaehlerText = QStringLiteral("[ZST_Start_Dat] [ZST_Start_Val] - [ZST_End_Dat] [ZST_End_Val]: [ZST_Diff]");
    // The same instants in German form give the same label pattern as in the first check of this
    // test.
    Grid().SetCell(1, first, QStringLiteral("10.11.2026 23:52:05"));
    Grid().SetCell(1, first + 1, QStringLiteral("01.12.2026 00:00:00"));
    evaluator->ShowCounterDifference(first, first + 1);
    EXPECT_EQ(table.EvaluationLabel(),
              QStringLiteral("10.11.2026 23:52:05 100 - 01.12.2026 00:00:00 110: ") + diff);
}

// A table sorted by time descending, all rows or two marked ones: the earlier
// reading is the start, the later the end, and the consumption is positive.
TEST_F(EvaluatorTest, CounterDifferenceStartsAtTheEarlierReadingWhateverTheRowsOrder)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText(QStringLiteral("5"), kNames, kUnits,
                             {DataLine(1, Ts(d, "00:15:00"), {"100", "1", "0"}),
                              DataLine(2, Ts(d, "00:30:00"), {"110", "2", "0"}),
                              DataLine(3, Ts(d, "00:45:00"), {"125", "4", "0"})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    // Sorted by time descending, the earliest reading ends up in the last data row.
    SortGridByDate(1, true, Grid());
    const int first = Grid().FixedRows();
    ASSERT_EQ(Column(1), (QStringList{"01.01.2004 00:45:00", "01.01.2004 00:30:00", "01.01.2004 00:15:00"}));

    // Over all three rows, the label starts at 100 (00:15) and ends at 125 (00:45), a difference
    // of 25 in the default four-decimal format.
    evaluator->ShowCounterDifference(first, first + 2);
    EXPECT_EQ(table.EvaluationLabel().toStdString(), "01.01.2004 00:15:00 100 - 01.01.2004 00:45:00 125: 25.0000");
    // In table order the first two rows are 00:45 and 00:30; the earlier one, 110, is still the
    // start, giving 15.
    evaluator->ShowCounterDifference(first, first + 1);
    EXPECT_EQ(table.EvaluationLabel().toStdString(), "01.01.2004 00:30:00 110 - 01.01.2004 00:45:00 125: 15.0000");
}

// The day differences of the sample device with its special events, counter
// columns shown or not, numbers formatted or not: every bracketed difference
// keeps both brackets.
TEST_F(EvaluatorTest, BracketedDifferencesOfTheSampleDeviceKeepBothBrackets)
{
    // Two archives of the sample device are copied from the test data folder, and the period spans
    // the years they cover.
    const QStringList files = {QStringLiteral("0031415_2026-09.AGR"), QStringLiteral("0031415_2026-11.AGR")};
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(QStringLiteral(VALDRAN_DATA_DIR "/archives/") + f, archiveDir + f));
    FillOverview(overview, {{files[0], QStringLiteral("0031415")}, {files[1], QStringLiteral("0031415")}});
    SetPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2026"));
    evaluator->View().ViewMode = 1;
    evaluator->View().Differenz = true;
    // Four runs: counter columns on and off, numbers formatted and not, with SetTableMode
    // following Format each time so table and settings agree.
    for (const bool counters : {true, false}) {
        for (const bool formatted : {false, true}) {
            evaluator->View().Zaehler = counters;
            state.Settings.Format = formatted;
            table.SetTableMode(false, formatted, 9);
            SelectDevice(QStringLiteral("0031415"), QStringLiteral("1,2"));
            int bracketed = 0;
            QString eventCell;
            // The last four columns are checked: any cell that opens with a bracket must also
            // close with one, and the bracketed cells are counted.
            const int firstDifference = Grid().ColCount() - 4;
            for (int r = Grid().FixedRows(); r < Grid().RowCount(); ++r) {
                for (int c = firstDifference; c < Grid().ColCount(); ++c) {
                    const QString text = Grid().Cell(c, r);
                    if (text.startsWith(QLatin1Char('(')))
                        ++bracketed;
                    EXPECT_EQ(text.startsWith(QLatin1Char('(')), text.endsWith(QLatin1Char(')')))
                        << Grid().Cell(1, r).toStdString() << ": " << text.toStdString();
                }
                // The event row at 03.10.2026 02:11:40. Its first checked difference, 146.5, is
                // bracketed: formatted without padding, and unformatted with a leading blank and
                // four decimals inside the brackets.
                if (Grid().Cell(1, r) == QStringLiteral("03.10.2026 02:11:40"))
                    eventCell = Grid().Cell(firstDifference, r);
            }
            EXPECT_GT(bracketed, 20);
            EXPECT_EQ(eventCell, formatted ? QStringLiteral("(146.5)") : QStringLiteral("( 146.5000)"));
        }
    }
}

// ---- Several archives and devices ---------------------------------------------------------

TEST_F(EvaluatorTest, DeviceContinuesOverTwoArchivesInItsOwnColumns)
{
    // In both header modes, the two archives of device 5 share one pair of value columns, four
    // columns in all, and their rows follow one another.
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        state.Settings.KopfZeile = header;
        const QString d = QStringLiteral("01.01.2004");
        WriteArchive(QStringLiteral("A1.AGR"),
                     ArchiveText("5", kNames, kUnits,
                                 {DataLine(1, Ts(d, "00:15:00"), {"100", "1"}), DataLine(2, Ts(d, "00:30:00"), {"110", "2"})}));
        WriteArchive(QStringLiteral("A2.AGR"),
                     ArchiveText("5", kNames, kUnits,
                                 {DataLine(3, Ts(d, "00:45:00"), {"120", "3"}), DataLine(4, Ts(d, "01:00:00"), {"130", "4"})}));
        FillOverview(overview, {{QStringLiteral("A1.AGR"), QStringLiteral("5")},
                                {QStringLiteral("A2.AGR"), QStringLiteral("5")}});
        SelectDevice(QStringLiteral("5"), QStringLiteral("1,2"));

        ASSERT_EQ(Grid().ColCount(), 4);
        EXPECT_EQ(Column(2), (QStringList{"100", "110", "120", "130"}));
        EXPECT_EQ(Column(3), (QStringList{"1", "2", "3", "4"}));
    }
}

// A selection with no row to read leaves the table shown as it is: it must
// not finish it again (and take another column away each time).
TEST_F(EvaluatorTest, ARowListWithoutRowsLeavesTheTableAsItIs)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive(QStringLiteral("A1.AGR"),
                 ArchiveText("5", kNames, kUnits,
                             {DataLine(1, Ts(d, "00:15:00"), {"100", "1"}), DataLine(2, Ts(d, "00:30:00"), {"110", "2"})}));
    FillOverview(overview, {{QStringLiteral("A1.AGR"), QStringLiteral("5")}});
    // A first evaluation sets up the table; its cells and row count are kept for comparison below.
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    ASSERT_EQ(Grid().ColCount(), 4);
    std::vector<QStringList> before;
    for (int r = 0; r < Grid().RowCount(); ++r)
        before.push_back(Row(r));
    const std::size_t runs = running.size();

    // Empty lists, a lone comma and two commas are tried at each level from 1 to 3. None names a
    // row, so no evaluation starts, the running hook gets no call, and each column stays where it
    // was.
    for (const QString& rows : {QString(), QStringLiteral(","), QStringLiteral(",,")}) {
        for (const uint8_t level : {uint8_t(1), uint8_t(2), uint8_t(3)}) {
            Select(level, QStringLiteral("5"), HeaderKeyTable[hkDevNo].Caption, QString(), rows);
            ASSERT_EQ(Grid().ColCount(), 4) << rows.toStdString() << int(level);
            ASSERT_EQ(Grid().RowCount(), int(before.size()));
            for (int r = 0; r < Grid().RowCount(); ++r)
                EXPECT_EQ(Row(r), before[std::size_t(r)]) << r;
        }
    }
    EXPECT_EQ(running.size(), runs) << "nothing ran";
}

TEST_F(EvaluatorTest, GroupOfThreeDevicesShowsFirstColumnsSkipsLogbooksAndSingleDeviceTitleLines)
{
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        state.Settings.KopfZeile = header;
        const QString d = QStringLiteral("01.01.2004");
        // Three devices of customer 123, each with one archive (values 100 and 1001, 200 and 2001,
        // 300 and 3001), plus a logbook of device 111 with an event at 00:20.
        const QStringList devices{"111", "222", "333"};
        std::vector<OverviewEntry> entries;
        for (int i = 0; i < 3; ++i) {
            const QString v = QString::number((i + 1) * 100);
            WriteArchive(devices[i] + ".AGR",
                         ArchiveText(devices[i], kNames, kUnits,
                                     {DataLine(1, Ts(d, "00:15:00"), {v, "1"}), DataLine(2, Ts(d, "00:30:00"), {v + "1", "2"})}));
            entries.push_back({devices[i] + ".AGR", devices[i]});
        }
        WriteArchive("111.AGW", ArchiveText("111", kNames, kUnits,
                                            {DataLine(7, Ts(d, "00:20:00"), {"9", "9", "0", "0x8104"})}, true));
        entries.push_back({QStringLiteral("111.AGW"), QStringLiteral("111")});
        FillOverview(overview, entries);

        // Level 1 under the customer caption selects the whole group; row list 1 to 4 includes the
        // logbook.
        Select(1, QStringLiteral("123"), HeaderKeyTable[hkCustNo].Caption, QString(), QStringLiteral("1,2,3,4"));

        // Five columns: flag, time, and one column per device holding only its first value column,
        // VA. The logbook's 00:20 event adds no row.
        ASSERT_EQ(Grid().ColCount(), 5);
        if (header) {
            EXPECT_EQ(Row(0), (QStringList{"", "", "111", "222", "333"}));
            EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VA", "VA", "VA"}));
        } else {
            // No device row: each column says its device beside the value name.
            EXPECT_EQ(Row(0), (QStringList{"", "Zeit", "111 VA", "222 VA", "333 VA"}));
        }
        ASSERT_EQ(DataRows(), 2);
        EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:15:00", "100", "200", "300"}));
        EXPECT_EQ(DataRow(1), (QStringList{"0", "01.01.2004 00:30:00", "1001", "2001", "3001"}));
        // For a group only the customer line of the head template is filled; the device line is
        // left out.
        EXPECT_EQ(table.TitleLines(), QStringList{QStringLiteral("Kunde 123           |")});
        EXPECT_TRUE(evaluator->FirstColumnsOnly);
        EXPECT_EQ(evaluator->Selection, HeaderKeyTable[hkCustNo].Caption);
    }
}

// Without the device header row a table of several devices heads each of
// their columns with the device number and the value name, so two columns
// "VA" over "m3" can be told apart; the difference columns take that name
// over, every column is wide enough for its header, and the headers reach the
// copied text and the HTML file as every header does. A table of one device,
// and a table with the device row, keep the plain names.
TEST_F(EvaluatorTest, ColumnsOfSeveralDevicesWithoutTheDeviceRowNameTheirDevice)
{
    const QString d = QStringLiteral("01.01.2004");
    for (const QString& device : {QStringLiteral("111"), QStringLiteral("222")}) {
        const QString v = device.left(1);
        WriteArchive(device + ".AGR",
                     ArchiveText(device, kNames, kUnits,
                                 {DataLine(1, Ts(d, "00:15:00"), {v + "00", "1"}),
                                  DataLine(2, Ts(d, "00:30:00"), {v + "10", "2"})}));
    }
    // Device 111 has a second archive with a line at 00:45, a time at which device 222 has no
    // line.
    WriteArchive("111b.AGR", ArchiveText("111", kNames, kUnits, {DataLine(3, Ts(d, "00:45:00"), {"120", "3"})}));
    FillOverview(overview, {{"111.AGR", "111"}, {"222.AGR", "222"}, {"111b.AGR", "111"}});
    state.Settings.KopfZeile = false;
    evaluator->View().Differenz = true;

    // A group of the two devices: one column per device, named by it.
    Select(1, QStringLiteral("123"), HeaderKeyTable[hkCustNo].Caption, QString(), QStringLiteral("1,2,3"));
    ASSERT_EQ(Grid().FixedRows(), 2);
    // Difference columns take the device-named header, followed by a dash and DifferenzCaption.
    const QString diff = QLatin1Char('-') + evaluator->View().DifferenzCaption;
    EXPECT_EQ(Row(0), (QStringList{"", "Zeit", "111 VA", "222 VA", "111 VA" + diff, "222 VA" + diff}));
    EXPECT_EQ(Row(1), (QStringList{"", "", "m3", "m3", "m3", "m3"}));
    EXPECT_EQ(Column(2), (QStringList{"100", "110", "120"}));
    // Device 222 has no 00:45 reading, so its cell in that row stays empty.
    EXPECT_EQ(Column(3), (QStringList{"200", "210", ""}));
    // Every value and difference column is at least as wide as its header text, and the first
    // difference column is wider than the plain text VA-Differenz would need.
    for (int c = 2; c < Grid().ColCount(); ++c)
        EXPECT_GE(Grid().ColWidth(c), table.TextColumnWidth(Grid().CellView(c, 0))) << c;
    EXPECT_GT(Grid().ColWidth(4), table.TextColumnWidth(QStringView(u"VA-Differenz")));

    // Copied with the headers: the names as the grid shows them.
    Grid().SetSelection({2, 2, 3, 2});
    QString copied;
    ASSERT_EQ(BuildCopyText(Grid(), true, copied), TCopyResult::Ok);
    // The copied text begins with the time column's header and the two device-named headers, then
    // the unit row, with each row ended by LF.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Zeit\t111 VA\t222 VA\n\tm3\tm3\n"))) << copied.toStdString();
    // The HTML file: every header row of a column in its header cell.
    THtmlExportInput html;
    html.Grid = &Grid();
    const QByteArray file = BuildHtml(QStringLiteral("T.HTM"), html);
    // In the HTML file a column's name row and unit row join in one bold header cell, as in 111
    // VAm3.
    EXPECT_TRUE(file.contains("<B><P>111 VAm3</P></B>")) << file.constData();
    EXPECT_TRUE(file.contains("<B><P>222 VA" + diff.toLatin1() + "m3</P></B>")) << file.constData();

    // One device over two archives: the names stay plain.
    Select(1, QStringLiteral("111"), HeaderKeyTable[hkDevNo].Caption, QString(), QStringLiteral("1,3"));
    EXPECT_EQ(Row(0), (QStringList{"", "Zeit", "VA", "VB", "VA" + diff, "VB" + diff}));
    // With the device row the names stay plain under it.
    state.Settings.KopfZeile = true;
    // With KopfZeile on, the device numbers move to their own row, and the names below stay plain,
    // difference columns included.
    Select(1, QStringLiteral("123"), HeaderKeyTable[hkCustNo].Caption, QString(), QStringLiteral("1,2,3"));
    EXPECT_EQ(Row(0), (QStringList{"", "", "111", "222", "111", "222"}));
    EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VA", "VA", "VA" + diff, "VA" + diff}));
}

// A column named with its device keeps what its value name means: a status
// column in the first value column gives no counter difference, and a click
// on an event column shows the event hint under the plain column name.
TEST_F(EvaluatorTest, ColumnsNamedByDeviceKeepTheMeaningOfTheirValueNames)
{
    const QString d = QStringLiteral("01.01.2004");
    state.Settings.KopfZeile = false;
    evaluator->View().Alles = true;
    struct Case {
        QString name;
        bool counterDifference;
        bool hint;
    };
    // VA is a counter and gives a counter difference; StAe is the status name and gives none; St.1
    // is an event column whose cells show a hint when clicked.
    for (const Case& c : {Case{"VA", true, false}, Case{"StAe", false, false}, Case{"St.1", true, true}}) {
        SCOPED_TRACE(c.name.toStdString());
        // The group shows the first value column of each archive only.
        const QStringList names{"Zeit", c.name, "VB"};
        const QStringList units{"", "", "m3"};
        // In each device's archive the first value column holds 1 and 5, and VB holds 7 and 8.
        for (const QString& device : {QStringLiteral("111"), QStringLiteral("222")})
            WriteArchive(device + ".AGR", ArchiveText(device, names, units,
                                                      {DataLine(1, Ts(d, "00:15:00"), {"1", "7"}),
                                                       DataLine(2, Ts(d, "00:30:00"), {"5", "8"})}));
        FillOverview(overview, {{"111.AGR", "111"}, {"222.AGR", "222"}});
        Select(1, QStringLiteral("123"), HeaderKeyTable[hkCustNo].Caption, QString(), QStringLiteral("1,2"));
        ASSERT_EQ(Row(0), (QStringList{"", "Zeit", "111 " + c.name, "222 " + c.name}));
        // ValueNameOf removes the device number and the blank after it, giving back the plain
        // value name that counter, status and hint checks use.
        EXPECT_EQ(evaluator->ValueNameOf("222 " + c.name), c.name);
        EXPECT_EQ(table.EvaluationLabel().isEmpty(), !c.counterDifference) << table.EvaluationLabel().toStdString();

        QStringList hintLines;
        hooks.ShowEventHint = [&hintLines](const QStringList& lines, int, int) { hintLines = lines; };
        TCellClickContext context;
        context.NameRow = evaluator->NameRow();
        context.ValueNameOf = [this](const QString& header) { return evaluator->ValueNameOf(header); };
        // Column 3 is device 222's column, and the second data row holds 5 there; the hint line
        // joins the plain name St.1 with that value.
        const TCellClickResult result =
            decoder.TableCellClick(Grid(), 3, Grid().FixedRows() + 1, 10, 10, context, hooks);
        EXPECT_EQ(result == TCellClickResult::HintShown, c.hint);
        if (c.hint) {
            EXPECT_EQ(hintLines, QStringList{QStringLiteral("St.1#5: ")});
        }
        // The hint is hidden before the next case overwrites the archives.
        decoder.HideEventHint(hooks);
    }
}

TEST_F(EvaluatorTest, ChannelEntryShowsOnlyThatColumn)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText("5", kNames, kUnits, {DataLine(1, Ts(d, "00:15:00"), {"100", "1", "0"})}));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});

    // Under the device grouping (level 2) and under another grouping (level 3).
    Select(2, QStringLiteral("VB / m3"), QStringLiteral("5"), HeaderKeyTable[hkDevNo].Caption, QStringLiteral("1"));
    EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VB"}));
    EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:15:00", "1"}));
    // ColumnFilter keeps the selected node's text; only the matching value column is built.
    EXPECT_EQ(evaluator->ColumnFilter, QStringLiteral("VB / m3"));

    Select(3, QStringLiteral("VA / m3"), QStringLiteral("5"), QStringLiteral("123"), QStringLiteral("1"));
    EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VA"}));
    EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:15:00", "100"}));
}

// ---- Special events --------------------------------------------------------------------------

TEST_F(EvaluatorTest, SpecialEventModesSelectOrdinaryEventAndLogbookRows)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive(QStringLiteral("A.AGR"),
                 ArchiveText("5", kNames, kUnits,
                             {DataLine(1, Ts(d, "00:15:00"), {"100", "1", "0"}),
                              DataLine(2, Ts(d, "00:20:00"), {"105", "1", "8", "0x8105"}),
                              DataLine(3, Ts(d, "00:30:00"), {"110", "1", "0", "0x8104"})}));
    // A logbook of the same device, with an ordinary 0x8104 event at midnight and a special 0x8106
    // event at 00:40.
    WriteArchive(QStringLiteral("A.AGW"),
                 ArchiveText("5", kNames, kUnits,
                             {DataLine(11, Ts(d, "00:00:00"), {"1", "1", "0", "0x8104"}),
                              DataLine(12, Ts(d, "00:40:00"), {"2", "2", "0", "0x8106"})},
                             true));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}, {QStringLiteral("A.AGW"), QStringLiteral("5")}});

    struct Case {
        uint8_t mode;
        QStringList dates;
        QStringList flags;
    };
    // SondEreig 0 keeps the ordinary rows only, including the logbook's ordinary midnight event. 1
    // keeps everything, with the special rows flagged 1. 2 keeps only the special rows, from
    // archive and logbook alike.
    const std::vector<Case> cases{
        {0, {"01.01.2004 00:00:00", "01.01.2004 00:15:00", "01.01.2004 00:30:00"}, {"0", "0", "0"}},
        {1,
         {"01.01.2004 00:00:00", "01.01.2004 00:15:00", "01.01.2004 00:20:00", "01.01.2004 00:30:00",
          "01.01.2004 00:40:00"},
         {"0", "0", "1", "0", "1"}},
        {2, {"01.01.2004 00:20:00", "01.01.2004 00:40:00"}, {"1", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        state.Settings.SondEreig = c.mode;
        SelectDevice(QStringLiteral("5"), QStringLiteral("1,2"));
        EXPECT_EQ(Column(1), c.dates);
        EXPECT_EQ(Column(0), c.flags);
    }
}

TEST_F(EvaluatorTest, TheFirstEventCodeOfALineDecidesWhereverItStands)
{
    // The code after the first TAB "0x" counts, also in a value field, also
    // behind more TABs than the evaluation keeps track of.
    const QString d = QStringLiteral("01.01.2004");
    // Sixty-nine value fields. In specialFirst the fourth field is 0x8105 and 0x8104 follows at
    // the end; ordinaryFirst has them the other way round.
    QStringList many(69, QStringLiteral("1"));
    QStringList specialFirst = many, ordinaryFirst = many;
    specialFirst[3] = QStringLiteral("0x8105");
    specialFirst << QStringLiteral("0x8104");
    ordinaryFirst[3] = QStringLiteral("0x8104");
    ordinaryFirst << QStringLiteral("0x8105");
    const QStringList lines{
        DataLine(1, Ts(d, "00:15:00"), {"0x8105", "1", "0"}),
        DataLine(2, Ts(d, "00:30:00"), {"100", "1", "0", "0x8104"}),
        DataLine(3, Ts(d, "00:45:00"), {"100", "1", "0", "0x8105"}),
        DataLine(4, Ts(d, "01:00:00"), many + QStringList{"0x8105"}),
        DataLine(5, Ts(d, "01:15:00"), specialFirst),
        DataLine(6, Ts(d, "01:30:00"), ordinaryFirst),
        DataLine(7, Ts(d, "01:45:00"), {"100", "10x8105", "0"}),
        DataLine(8, Ts(d, "02:00:00"), {"100", "1", "0"}) + QStringLiteral("\t0"),
    };
    WriteArchive(QStringLiteral("A.AGR"), ArchiveText("5", kNames, kUnits, lines));
    FillOverview(overview, {{QStringLiteral("A.AGR"), QStringLiteral("5")}});
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    QStringList expected;
    // The decoder's IsSpecialEventLine is pinned to the fixed list, and the table's flags to the
    // decoder, so table and decoder agree line by line.
    for (const QString& line : lines)
        expected << (decoder.IsSpecialEventLine(line) ? QStringLiteral("1") : QStringLiteral("0"));
    EXPECT_EQ(expected, (QStringList{"1", "0", "1", "1", "1", "0", "0", "0"}));
    EXPECT_EQ(Column(0), expected);
}

TEST_F(EvaluatorTest, EventRowsAtMidnightShowTheTimeEvenInDayView)
{
    const QString d = QStringLiteral("02.01.2004");
    WriteArchive(QStringLiteral("A.AGW"),
                 ArchiveText("5", kNames, kUnits, {DataLine(11, Ts(d, "00:00:00"), {"1", "1", "0", "0x8104"})}, true));
    FillOverview(overview, {{QStringLiteral("A.AGW"), QStringLiteral("5")}});
    // In day view, rows without events show the date alone, as the earlier day tests show; this
    // midnight logbook event keeps its time.
    evaluator->View().ViewMode = 1;
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    EXPECT_EQ(Column(1), QStringList{"02.01.2004 00:00:00"});
}

// ---- Merging --------------------------------------------------------------------------------

TEST_F(EvaluatorTest, MergingOnAndOffForTwoDevicesWithTheSameTimes)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A.AGR", ArchiveText("111", kNames, kUnits,
                                      {DataLine(1, Ts(d, "00:15:00"), {"10"}), DataLine(2, Ts(d, "00:30:00"), {"11"})}));
    WriteArchive("B.AGR", ArchiveText("222", kNames, kUnits,
                                      {DataLine(1, Ts(d, "00:15:00"), {"20"}), DataLine(2, Ts(d, "00:30:00"), {"21"})}));
    FillOverview(overview, {{"A.AGR", "111"}, {"B.AGR", "222"}});

    state.Settings.OhneDoppelte = true;
    // With merging on, the two devices' lines at the same time share one row: device 111 in column
    // 2 and device 222 in column 3.
    Select(1, "123", HeaderKeyTable[hkCustNo].Caption, QString(), "1,2");
    ASSERT_EQ(DataRows(), 2);
    EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:15:00", "10", "20"}));
    EXPECT_EQ(DataRow(1), (QStringList{"0", "01.01.2004 00:30:00", "11", "21"}));

    state.Settings.OhneDoppelte = false;
    Select(1, "123", HeaderKeyTable[hkCustNo].Caption, QString(), "1,2");
    // With merging off, each line gets its own row and leaves the other device's cell empty: 10,
    // empty, 11, empty under 111, and the reverse under 222.
    ASSERT_EQ(DataRows(), 4);
    EXPECT_EQ(Column(1), (QStringList{"01.01.2004 00:15:00", "01.01.2004 00:15:00", "01.01.2004 00:30:00",
                                      "01.01.2004 00:30:00"}));
    EXPECT_EQ(Column(2).join('|') + "/" + Column(3).join('|'), QStringLiteral("10||11|/|20||21"));
}

TEST_F(EvaluatorTest, EqualEventLinesMergeOnlyWithMergingOn)
{
    const QString d = QStringLiteral("01.01.2004");
    // The very same event line in two archives of device 5.
    const QStringList line{DataLine(7, Ts(d, "00:20:00"), {"9", "9", "0", "0x8105"})};
    WriteArchive("A1.AGR", ArchiveText("5", kNames, kUnits, line));
    WriteArchive("A2.AGR", ArchiveText("5", kNames, kUnits, line));
    FillOverview(overview, {{"A1.AGR", "5"}, {"A2.AGR", "5"}});
    SelectDevice("5", "1,2");
    // With merging on there is one row; with merging off there is one row per archive.
    EXPECT_EQ(DataRows(), 1);
    state.Settings.OhneDoppelte = false;
    SelectDevice("5", "1,2");
    EXPECT_EQ(DataRows(), 2);
}

TEST_F(EvaluatorTest, EventLinesWithoutOrdinalJoinTheFirstRowOfTheirTime)
{
    // An event line without an ordinal number has the key of an ordinary
    // line: it takes the first row of its time, whether an ordinary row or
    // an earlier such event row, in whichever archive that row was made.
    const QString d = QStringLiteral("01.01.2004");
    auto noOrdinal = [&](const QString& time, const QString& value) {
        // The line starts with a TAB, so its ordinal is empty. Then come the time, the value, VB
        // 1, status 0 and the special code 0x8105.
        return QStringLiteral("\t") + Ts(d, time) + QStringLiteral("\t") + value + QStringLiteral("\t1\t0\t0x8105");
    };
    WriteArchive("A1.AGR", ArchiveText("5", kNames, kUnits,
                                       {DataLine(1, Ts(d, "00:15:00"), {"10"}), DataLine(2, Ts(d, "00:30:00"), {"11"}),
                                        noOrdinal("00:45:00", "12"), noOrdinal("00:30:00", "13")}));
    WriteArchive("A2.AGR", ArchiveText("5", kNames, kUnits,
                                       {noOrdinal("00:45:00", "14"), noOrdinal("01:00:00", "15"),
                                        DataLine(3, Ts(d, "00:15:00"), {"16"})}));
    FillOverview(overview, {{"A1.AGR", "5"}, {"A2.AGR", "5"}});
    SelectDevice("5", "1,2");
    // Traced: 13 joins the 00:30 row of 11 and makes it an event row; 14 from A2 joins the 00:45
    // event row of 12; 15 opens 01:00; ordinal 3's 16 replaces 10 at 00:15 as a later reading of
    // the same time. Four rows result, 16, 13, 14, 15, with flags 0, 1, 1, 1.
    EXPECT_EQ(Column(0), (QStringList{"0", "1", "1", "1"}));
    EXPECT_EQ(Column(1), (QStringList{"01.01.2004 00:15:00", "01.01.2004 00:30:00", "01.01.2004 00:45:00",
                                      "01.01.2004 01:00:00"}));
    EXPECT_EQ(Column(2), (QStringList{"16", "13", "14", "15"}));
}

TEST_F(EvaluatorTest, TenMinuteDataOfOneDeviceOverTwoArchivesLosesNoLine)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A1.AGR", ArchiveText("5", kNames, kUnits,
                                       {DataLine(1, Ts(d, "00:10:00"), {"1"}), DataLine(2, Ts(d, "00:20:00"), {"2"}),
                                        DataLine(3, Ts(d, "00:30:00"), {"3"}), DataLine(4, Ts(d, "00:40:00"), {"4"})}));
    // Overlaps the first archive by one line, which merges as a duplicate.
    WriteArchive("A2.AGR", ArchiveText("5", kNames, kUnits,
                                       {DataLine(4, Ts(d, "00:40:00"), {"4"}), DataLine(5, Ts(d, "00:50:00"), {"5"}),
                                        DataLine(6, Ts(d, "01:00:00"), {"6"})}));
    FillOverview(overview, {{"A1.AGR", "5"}, {"A2.AGR", "5"}});
    // Ordinal 4 at 00:40 appears once, and the values run 1 to 6 without a gap.
    SelectDevice("5", "1,2");
    EXPECT_EQ(Column(1), (QStringList{"01.01.2004 00:10:00", "01.01.2004 00:20:00", "01.01.2004 00:30:00",
                                      "01.01.2004 00:40:00", "01.01.2004 00:50:00", "01.01.2004 01:00:00"}));
    EXPECT_EQ(Column(2), (QStringList{"1", "2", "3", "4", "5", "6"}));
}

// A later reading of the same time still wins, and the note under the table
// counts the readings it replaced: the hour written twice when daylight
// saving ends (device on local time), a repeated line, two overlapping
// archives of one device. Two devices of the same times replace nothing.
TEST_F(EvaluatorTest, ReadingsReplacedByALaterReadingOfTheSameTimeAreCounted)
{
    // tzBack is declared before berlin, so it is destroyed after berlin and tzset runs once more
    // after the TZ guard is gone.
    const auto tzBack = qScopeGuard([] { tzset(); });
    const testsupport::EnvGuard berlin("TZ", QStringLiteral("Europe/Berlin"));
    // tzset makes the C library read the TZ just set before any time is converted.
    tzset();
    // German program language, so the note uses the German texts and NotePrefix Hinweis.
    const testsupport::ProgramLanguage german(true);
    const QString d = QStringLiteral("27.10.2024");
    // Ordinals count up from 1 in list order, repeated times included.
    auto lines = [&](const std::vector<std::pair<const char*, const char*>>& readings) {
        QStringList out;
        for (const auto& [time, value] : readings)
            out << DataLine(int(out.size()) + 1, Ts(d, QString::fromLatin1(time)), {QString::fromLatin1(value)});
        return out;
    };
    struct Case {
        const char* name;
        QStringList a, b;          // archives of devices 5 and bDevice
        const char* bDevice;
        QStringList rows;          // time and values of each data row
        const char* note;
    };
    // Daylight case: 02:00 to 02:45 appear twice, and the later readings 6 to 9 replace 2 to 5, a
    // note of 4. Repeated line: 3 replaces 2 at 00:30. Overlapping archives of device 5: B's 00:30
    // and 00:45 replace A's, so 30 wins and the note counts 2. Two devices, 5 and 6, fill separate
    // columns and replace nothing, so there is no note.
    const Case cases[] = {
        {"daylight saving ends",
         lines({{"01:45:00", "1"}, {"02:00:00", "2"}, {"02:15:00", "3"}, {"02:30:00", "4"}, {"02:45:00", "5"},
                {"02:00:00", "6"}, {"02:15:00", "7"}, {"02:30:00", "8"}, {"02:45:00", "9"}, {"03:00:00", "10"}}),
         {}, "",
         {"27.10.2024 01:45:00|1", "27.10.2024 02:00:00|6", "27.10.2024 02:15:00|7", "27.10.2024 02:30:00|8",
          "27.10.2024 02:45:00|9", "27.10.2024 03:00:00|10"},
         "Hinweis: 4 Messwerte wurden durch spätere desselben Zeitpunkts ersetzt."},
        {"repeated line", lines({{"00:15:00", "1"}, {"00:30:00", "2"}, {"00:30:00", "3"}, {"00:45:00", "4"}}), {}, "",
         {"27.10.2024 00:15:00|1", "27.10.2024 00:30:00|3", "27.10.2024 00:45:00|4"},
         "Hinweis: 1 Messwert wurde durch einen späteren desselben Zeitpunkts ersetzt."},
        {"overlapping archives", lines({{"00:15:00", "1"}, {"00:30:00", "2"}, {"00:45:00", "3"}}),
         lines({{"00:30:00", "2"}, {"00:45:00", "30"}, {"01:00:00", "4"}}), "5",
         {"27.10.2024 00:15:00|1", "27.10.2024 00:30:00|2", "27.10.2024 00:45:00|30", "27.10.2024 01:00:00|4"},
         "Hinweis: 2 Messwerte wurden durch spätere desselben Zeitpunkts ersetzt."},
        {"two devices", lines({{"00:15:00", "1"}, {"00:30:00", "2"}}), lines({{"00:15:00", "10"}, {"00:30:00", "20"}}),
         "6", {"27.10.2024 00:15:00|1|10", "27.10.2024 00:30:00|2|20"}, ""},
    };
    SetPeriod(d, d);
    // The counter label and the differences are off, so the label holds the note alone, or stays
    // empty.
    evaluator->View().Zaehler = false;
    evaluator->View().Differenz = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteArchive("A.AGR", ArchiveText("5", kNames, kUnits, c.a));
        std::vector<OverviewEntry> entries{{"A.AGR", "5"}};
        // A B.AGR left from an earlier case stays on disk but is not entered into the overview.
        if (!c.b.isEmpty()) {
            WriteArchive("B.AGR", ArchiveText(QString::fromLatin1(c.bDevice), kNames, kUnits, c.b));
            entries.emplace_back("B.AGR", QString::fromLatin1(c.bDevice));
        }
        FillOverview(overview, entries);
        Select(1, "123", HeaderKeyTable[hkCustNo].Caption, QString(), c.b.isEmpty() ? "1" : "1,2");
        QStringList rows;
        for (int i = 0; i < DataRows(); ++i)
            rows << DataRow(i).mid(1).join(u'|');
        EXPECT_EQ(rows.join(u' ').toStdString(), c.rows.join(u' ').toStdString());
        EXPECT_EQ(table.EvaluationLabel().toStdString(), std::string(c.note));
    }
}

TEST_F(EvaluatorTest, TenMinuteDataOfTwoDevicesWithClocksThreeSecondsApartShareRows)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A.AGR", ArchiveText("111", kNames, kUnits,
                                      {DataLine(1, Ts(d, "00:10:00"), {"1"}), DataLine(2, Ts(d, "00:20:00"), {"2"}),
                                       DataLine(3, Ts(d, "00:30:00"), {"3"})}));
    WriteArchive("B.AGR", ArchiveText("222", kNames, kUnits,
                                      {DataLine(1, Ts(d, "00:10:03"), {"11"}), DataLine(2, Ts(d, "00:20:03"), {"12"}),
                                       DataLine(3, Ts(d, "00:30:03"), {"13"})}));
    FillOverview(overview, {{"A.AGR", "111"}, {"B.AGR", "222"}});
    // Device 222's lines are 3 s later, yet the rows show 00:10:00, 00:20:00 and 00:30:00 and hold
    // both devices' values.
    Select(1, "123", HeaderKeyTable[hkCustNo].Caption, QString(), "1,2");
    ASSERT_EQ(DataRows(), 3);
    EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:10:00", "1", "11"}));
    EXPECT_EQ(DataRow(1), (QStringList{"0", "01.01.2004 00:20:00", "2", "12"}));
    EXPECT_EQ(DataRow(2), (QStringList{"0", "01.01.2004 00:30:00", "3", "13"}));
}

// A clock a few seconds behind rounds to the quarter hour it belongs to.
TEST_F(EvaluatorTest, ADeviceWhoseClockRunsSecondsBehindSharesTheQuarterHourRow)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A.AGR", ArchiveText("111", kNames, kUnits,
                                      {DataLine(1, Ts(d, "00:15:00"), {"1"}), DataLine(2, Ts(d, "00:30:00"), {"2"})}));
    WriteArchive("B.AGR", ArchiveText("222", kNames, kUnits,
                                      {DataLine(1, Ts(d, "00:14:58"), {"11"}), DataLine(2, Ts(d, "00:29:58"), {"12"})}));
    FillOverview(overview, {{"A.AGR", "111"}, {"B.AGR", "222"}});
    // 00:14:58 and 00:29:58 land on the 00:15 and 00:30 rows of device 111, two rows in all.
    Select(1, "123", HeaderKeyTable[hkCustNo].Caption, QString(), "1,2");
    ASSERT_EQ(DataRows(), 2);
    EXPECT_EQ(DataRow(0), (QStringList{"0", "01.01.2004 00:15:00", "1", "11"}));
    EXPECT_EQ(DataRow(1), (QStringList{"0", "01.01.2004 00:30:00", "2", "12"}));
}

// ---- Status decoding ---------------------------------------------------------------------------

TEST_F(EvaluatorTest, StatusColumnIsDecodedWithAllesOn)
{
    const QString ini = archiveDir + QStringLiteral("EvCd_DEU.TXT");
    // An event code text file in the archive folder names StAe as the status field and gives code
    // 0x0010 a text.
    ASSERT_TRUE(testsupport::writeFile(ini, "[Header]\r\nStatus1=StAe\r\n[RV]\r\n0x0010=Testereignis\r\n"));
    decoder.LoadEventCodeTexts(ini);
    state.Settings.StatusDekodiert = true;
    evaluator->View().Alles = true;
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A.AGR", ArchiveText("5", kNames, kUnits,
                                      {DataLine(1, Ts(d, "00:15:00"), {"100", "1", "16"}),
                                       DataLine(2, Ts(d, "00:30:00"), {"110", "1", "0"})}));
    FillOverview(overview, {{"A.AGR", "5"}});
    SelectDevice("5", "1");

    ASSERT_EQ(evaluator->StatusColumn, 4);
    EXPECT_EQ(Row(1), (QStringList{"", "Zeit", "VA", "VB", "StAe"}));
    // Status 16 is 0x0010 and shows as the code and its text; 0 stays 0. The decoded column gets
    // the decoder's fixed width.
    EXPECT_EQ(Column(4), (QStringList{"0x0010: Testereignis", "0"}));
    EXPECT_EQ(Grid().ColWidth(4), TStatusDecoder::DecodedColumnWidth);

    // Without "Alles" the status column is not shown at all.
    evaluator->View().Alles = false;
    SelectDevice("5", "1");
    EXPECT_EQ(evaluator->StatusColumn, 0);
    EXPECT_EQ(Grid().ColCount(), 4);
}

// ---- Limits, aborts and bad input ---------------------------------------------------------------

TEST_F(EvaluatorTest, RowLimitStopsReadingShowsTheTableAndMessage36)
{
    // 46 days of one-minute lines, 1440 per day, make 66240 lines, more than the grid takes;
    // merging is off, so no line joins another.
    WriteGeneratedDevice(46, 1, QString(), 1);
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("29.02.2004"));
    state.Settings.OhneDoppelte = false;

    SelectDevice(QStringLiteral("0012345"), QStringLiteral("1"));

    EXPECT_TRUE(evaluator->RowLimitReached);
    // The grid ends at 65536 rows, fixed rows included, with its last row filled, and the one
    // message names 65535.
    EXPECT_EQ(Grid().RowCount(), 65536);
    EXPECT_EQ(DataRow(0)[1], QStringLiteral("01.01.2004 00:01:00"));
    EXPECT_FALSE(Grid().Cell(1, 65535).isEmpty());
    EXPECT_EQ(shown.back(), std::make_pair(true, true));
    ASSERT_EQ(fakes.kindMessages.size(), 1u);
    EXPECT_TRUE(fakes.lastMessageText().contains(QStringLiteral("65535")));
    EXPECT_FALSE(state.Busy);
}

TEST_F(EvaluatorTest, LevelZeroAndBusyDoNothing)
{
    // Level 0 selects nothing, and while Busy is set a device selection starts nothing either, so
    // no hook is called.
    Select(0, QStringLiteral("Kunden-Nr."), QString(), QString(), QString());
    state.Busy = true;
    SelectDevice(QStringLiteral("5"), QStringLiteral("1"));
    EXPECT_TRUE(running.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(EvaluatorTest, RowsBeyondTheOverviewAndUnreadableFilesLeaveTheTableHidden)
{
    FillOverview(overview, {{QStringLiteral("Fehlt.AGR"), QStringLiteral("5")}});
    WriteArchive(QStringLiteral("Leer.AGR"), QByteArray());
    // Row 1 names a missing file, row 7 and 99999999999 lie beyond the one-entry overview, and the
    // empty Leer.AGR is not in the overview at all. No row results, the table stays hidden and
    // status text 2 is shown.
    SelectDevice(QStringLiteral("5"), QStringLiteral("1,7,99999999999"));
    EXPECT_EQ(shown.back(), std::make_pair(false, false));
    EXPECT_EQ(statusTexts.back(), 2);
    EXPECT_FALSE(state.Busy);
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
}

TEST_F(EvaluatorTest, AbortLeavesTheTableHiddenAndStopsTheRowList)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A1.AGR", ArchiveText("5", kNames, kUnits, {DataLine(1, Ts(d, "00:15:00"), {"1"})}));
    WriteArchive("A2.AGR", ArchiveText("5", kNames, kUnits, {DataLine(2, Ts(d, "00:30:00"), {"2"})}));
    FillOverview(overview, {{"A1.AGR", "5"}, {"A2.AGR", "5"}});
    // The abort button is pressed while the first file is read.
    pump.SetAction([this] { state.Abort = true; });
    SelectDevice("5", "1,2");
    EXPECT_EQ(shown.size(), 1u);   // hidden at the start, never shown
    // The second file's value never reaches the grid.
    EXPECT_EQ(Grid().Cell(2, Grid().FixedRows() + 1), QString());
    EXPECT_FALSE(state.Busy);
    EXPECT_EQ(running.back(), false);
}

TEST_F(EvaluatorTest, ArchiveWithoutUnitsAddsNoColumnsEvenAfterOneWithUnits)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A.AGR", ArchiveText("111", kNames, kUnits, {DataLine(1, Ts(d, "00:15:00"), {"1"})}));
    // B.AGR has neither a # nor an E line, so its line adds no column and no row: three columns
    // and one row remain.
    WriteArchive("B.AGR", ArchiveText("222", {}, {}, {DataLine(1, Ts(d, "00:30:00"), {"2"})}));
    FillOverview(overview, {{"A.AGR", "111"}, {"B.AGR", "222"}});
    Select(1, "123", HeaderKeyTable[hkCustNo].Caption, QString(), "1,2");
    EXPECT_EQ(Grid().ColCount(), 3);
    EXPECT_EQ(DataRows(), 1);
}

TEST(EvaluatorKeys, SortKeyOfWholeSeconds)
{
    const int64_t s = platform::ToWholeSeconds(platform::EncodeDate(2004, 2, 29) + platform::EncodeTime(23, 59, 59));
    // Whole seconds become yyyyMMddHHmmss. The leap day 29 February comes out as such, and second
    // 0 is the midnight that starts 30.12.1899.
    EXPECT_EQ(TEvaluator::SortKeyText(s), QStringLiteral("20040229235959"));
    EXPECT_EQ(TEvaluator::SortKeyText(0), QStringLiteral("18991230000000"));
}

TEST_F(EvaluatorTest, AbortedTableKeepsTheTimeStampKeysInItsKeyColumn)
{
    const QString d = QStringLiteral("01.01.2004");
    WriteArchive("A1.AGR", ArchiveText("5", kNames, kUnits,
                                       {DataLine(1, Ts(d, "00:15:00"), {"1"}),
                                        DataLine(7, Ts(d, "00:30:00"), {"2", "0x8105"}),
                                        DataLine(3, Ts(d, "00:45:00"), {"3"})}));
    WriteArchive("A2.AGR", ArchiveText("5", kNames, kUnits, {DataLine(4, Ts(d, "01:00:00"), {"4"})}));
    FillOverview(overview, {{"A1.AGR", "5"}, {"A2.AGR", "5"}});
    // Abort once the first file's three rows are written.
    pump.SetIntervalMs(0);
    pump.SetAction([this] {
        if (evaluator->RowCount >= Grid().FixedRows() + 2)
            state.Abort = true;
    });
    SelectDevice("5", "1,2");
    const int first = Grid().FixedRows();
    // An aborted table leaves its time column holding sort keys instead of dates, marked #ON two
    // rows above the data.
    EXPECT_EQ(Grid().Cell(1, first - 2), QStringLiteral("#ON"));
    EXPECT_EQ(Grid().Cell(1, first), QStringLiteral("20040101001500"));
    // The event row's key carries its ordinal 7 behind the time, so it sorts after an ordinary row
    // of the same time; its flag is 1.
    EXPECT_EQ(Grid().Cell(1, first + 1), QStringLiteral("200401010030007"));
    EXPECT_EQ(Grid().Cell(1, first + 2), QStringLiteral("20040101004500"));
    EXPECT_EQ(Grid().Cell(0, first + 1), QStringLiteral("1"));
}

TEST_F(EvaluatorTest, RowsAreSortedByTimeThenByTheOrdinalNumberAsText)
{
    state.Settings.OhneDoppelte = false;
    const QString d = QStringLiteral("01.01.2004");
    // Event rows of the same time follow the ordinary rows in the text order
    // of their ordinal numbers ("10" before "9"). The shell sort never
    // exchanges rows of equal keys directly, but its wider steps may turn
    // them round: the two rows of ordinal 9 end as the sort leaves them.
    WriteArchive("A1.AGR", ArchiveText("5", kNames, kUnits,
                                       {DataLine(8, Ts(d, "01:00:00"), {"11"}),
                                        DataLine(9, Ts(d, "01:00:00"), {"19", "0x8105"}),
                                        DataLine(9, Ts(d, "01:00:00"), {"18", "0x8105"})}));
    WriteArchive("A2.AGR", ArchiveText("5", kNames, kUnits,
                                       {DataLine(1, Ts(d, "00:15:00"), {"21"}),
                                        DataLine(10, Ts(d, "01:00:00"), {"20", "0x8105"}),
                                        DataLine(2, Ts(d, "01:00:00"), {"22"})}));
    FillOverview(overview, {{"A1.AGR", "5"}, {"A2.AGR", "5"}});
    SelectDevice("5", "1,2");
    // Expected order: 21 at 00:15, then at 01:00 the ordinary rows 11 and 22 in the order read,
    // then the events 20 (ordinal 10) and 18 and 19 (ordinal 9).
    ASSERT_EQ(DataRows(), 6);
    QStringList values;
    QStringList flags;
    for (int i = 0; i < DataRows(); ++i) {
        values << DataRow(i).value(2).trimmed();
        flags << DataRow(i).value(0);
    }
    EXPECT_EQ(values, (QStringList{"21", "11", "22", "20", "18", "19"}));
    EXPECT_EQ(flags, (QStringList{"0", "0", "0", "1", "1", "1"}));
}
