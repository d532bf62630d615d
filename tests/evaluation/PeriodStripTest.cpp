// The period strip's rules: what choosing years, months and days does to the
// period, which rows are shown, the outline of the window and the report.
#include "evaluation/PeriodStrip.h"

#include "evaluation/Calendar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

using Period = TPeriodStrip::TReportedPeriod;

// gtest uses this when a Period appears in a failed expectation, writing it as day.month.year -
// day.month.year instead of raw bytes.
void PrintTo(const Period& p, std::ostream* os)
{
    *os << p.FromDay << '.' << p.FromMonth << '.' << p.FromYear << " - " << p.ToDay << '.' << p.ToMonth
        << '.' << p.ToYear;
}

namespace {

// Builds an expected period as day, month, year of the start and then of the end. The casts are
// needed because brace-initialising uint16_t fields from int parameters would be a narrowing
// error.
Period P(int fd, int fm, int fy, int td, int tm, int ty)
{
    return {uint16_t(fd), uint16_t(fm), uint16_t(fy), uint16_t(td), uint16_t(tm), uint16_t(ty)};
}

// A strip as the main window sets it up: today 15 March 2024, the period
// 1 January of this year to today, a receiver that records every report.
class PeriodStripTest : public ::testing::Test {
protected:
    // German month names give the captions "Jan" and "Okt" checked below. The trailing two flags
    // of SetPeriod let the day and month rows show. The period is set before the receiver is
    // attached, so every test starts with an empty reports list.
    void SetUp() override
    {
        strip.MonthLocale = QLocale(QLocale::German, QLocale::Germany);
        strip.SetPeriod(1, DayNumberFromDMY(1, 1, 2024), DayNumberFromDMY(15, 3, 2024), 1, 1);
        strip.SetPeriodCallback([this](uint16_t fd, uint16_t fm, uint16_t fy, uint16_t td, uint16_t tm, uint16_t ty) {
            reports.push_back({fd, fm, fy, td, tm, ty});
        });
    }

    // Year columns count from FirstYear, so with the window 2019–2024, 2023 is column 4.
    int YearCol(int year) const { return year - strip.FirstYear; }
    // A click is a selection whose left and right column are the same.
    void ClickYear(int year) { strip.YearsChosen(YearCol(year), YearCol(year)); }
    // Month columns are 0-based, so April is column 3; this only holds while the strip year starts
    // in January.
    void ClickMonth(int month) { strip.MonthsChosen(month - 1, month - 1); }
    // Returns an empty Period when nothing was reported, so the expectation fails with a printed
    // value instead of calling back() on an empty vector.
    Period Last() const { return reports.empty() ? Period{} : reports.back(); }

    // Today is fixed at 15 March 2024, so the year window and the period do not depend on the real
    // clock.
    TPeriodStrip strip{QDate(2024, 3, 15)};
    std::vector<Period> reports;
};

} // namespace

// Position 1 is the strip year's first month. From October, position 3 is December 2023 and
// position 4 rolls into January of the next calendar year. From January, position 12 stays
// December of the same year.
TEST(PeriodStripCalendar, PositionsOfAStripYearThatBeginsInOctober)
{
    EXPECT_EQ(CalendarMonth(10, 2023, 1), (TCalendarMonth{10, 2023}));
    EXPECT_EQ(CalendarMonth(10, 2023, 3), (TCalendarMonth{12, 2023}));
    EXPECT_EQ(CalendarMonth(10, 2023, 4), (TCalendarMonth{1, 2024}));
    EXPECT_EQ(CalendarMonth(1, 2023, 12), (TCalendarMonth{12, 2023}));
}

// A single day is captioned alone; any other period with both ends, also
// when only the year tells the ends apart.
TEST(PeriodStripCaption, ASingleDayAloneOtherwiseBothEnds)
{
    // The last two rows differ only in month or only in year, yet both keep the two ends in the
    // caption.
    const struct {
        Period period;
        const char* caption;
    } rows[] = {
        {P(5, 4, 2023, 5, 4, 2023), "Zeitraum-Auswahl: 5.4.2023"},
        {P(10, 4, 2023, 20, 4, 2023), "Zeitraum-Auswahl: 10.4.2023 - 20.4.2023"},
        {P(1, 3, 2023, 1, 4, 2023), "Zeitraum-Auswahl: 1.3.2023 - 1.4.2023"},
        {P(1, 3, 2023, 1, 3, 2024), "Zeitraum-Auswahl: 1.3.2023 - 1.3.2024"},
    };
    // Streaming the caption names the failing row in the message.
    for (const auto& row : rows)
        EXPECT_EQ(TPeriodStrip::CaptionOf(row.period), QString::fromUtf8(row.caption)) << row.caption;
}

// Leap years: 2024 and 2000 get 29 days, while the centuries 2100 and 1900 get 28. Month 0 yields
// 0 instead of failing.
TEST(PeriodStripCalendar, MonthLengthsWithLeapYears)
{
    EXPECT_EQ(DaysOfMonth(2, 2024), 29);
    EXPECT_EQ(DaysOfMonth(2, 2100), 28);
    EXPECT_EQ(DaysOfMonth(2, 2000), 29);
    EXPECT_EQ(DaysOfMonth(2, 1900), 28);
    EXPECT_EQ(DaysOfMonth(4, 2023), 30);
    EXPECT_EQ(DaysOfMonth(12, 2023), 31);
    EXPECT_EQ(DaysOfMonth(0, 2023), 0);
}

// Created on 10 February 2024, the strip shows six years ending in the current one. It holds
// February as positions 2 to 2, with days 1 to 29 because 2024 is a leap year. It does not report:
// ReportChanges starts false, and even a later SetPeriod calls the receiver zero times.
TEST(PeriodStripCreation, HoldsTheCurrentMonthAndReportsNothing)
{
    TPeriodStrip strip(QDate(2024, 2, 10));
    int calls = 0;
    strip.SetPeriodCallback([&](uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) { ++calls; });
    EXPECT_EQ(strip.FirstYear, 2019);
    EXPECT_EQ(strip.LastYear, 2024);
    EXPECT_EQ(strip.FromMonthPos, 2);
    EXPECT_EQ(strip.ToMonthPos, 2);
    EXPECT_EQ(strip.FromDay, 1);
    EXPECT_EQ(strip.ToDay, 29);
    EXPECT_EQ(strip.Placement, 2);
    EXPECT_FALSE(strip.ReportChanges);
    strip.SetPeriod(1, DayNumberFromDMY(1, 1, 2024), DayNumberFromDMY(10, 2, 2024), 1, 1);
    EXPECT_EQ(calls, 0);
}

// Column 5 is 2024 and months 0 to 2 are January to March. The day row stays hidden because the
// period spans more than one month.
TEST_F(PeriodStripTest, SetPeriodFillsTheRowsWithoutReporting)
{
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(strip.YearRow.ColCount, 6);
    EXPECT_EQ(strip.YearRow.Cell(0), "2019");
    EXPECT_EQ(strip.YearRow.Cell(5), "2024");
    EXPECT_EQ(strip.YearRow.SelLeft, 5);
    EXPECT_EQ(strip.YearRow.SelRight, 5);
    EXPECT_TRUE(strip.MonthRow.Visible);
    EXPECT_EQ(strip.MonthRow.Cell(0), "Jan");
    EXPECT_EQ(strip.MonthRow.Cell(9), "Okt");
    EXPECT_EQ(strip.MonthRow.SelLeft, 0);
    EXPECT_EQ(strip.MonthRow.SelRight, 2);
    EXPECT_FALSE(strip.DayRow.Visible);
    EXPECT_EQ(strip.CurrentPeriod(), P(1, 1, 2024, 15, 3, 2024));
}

// A single day in 2010 moves the window so 2010 is its first column (2010–2015), and the day row
// shows May's 31 days with the 3rd at column 2. A period in 2030–2031 lies beyond the window, so
// the window ends at its last year, 2031 - 5 = 2026. That period is selected as columns 4 and 5,
// with months hidden because it spans two years.
TEST_F(PeriodStripTest, SetPeriodMovesTheYearWindowToThePeriod)
{
    strip.SetPeriod(1, DayNumberFromDMY(3, 5, 2010), DayNumberFromDMY(3, 5, 2010), 1, 1);
    EXPECT_EQ(strip.FirstYear, 2010);
    EXPECT_EQ(strip.LastYear, 2015);
    EXPECT_TRUE(strip.DayRow.Visible);
    EXPECT_EQ(strip.DayRow.ColCount, 31);
    EXPECT_EQ(strip.DayRow.SelLeft, 2);
    EXPECT_EQ(strip.DayRow.SelRight, 2);

    strip.SetPeriod(1, DayNumberFromDMY(1, 1, 2030), DayNumberFromDMY(31, 12, 2031), 1, 1);
    EXPECT_EQ(strip.FirstYear, 2026);
    EXPECT_EQ(strip.LastYear, 2031);
    EXPECT_FALSE(strip.MonthRow.Visible);
    EXPECT_EQ(strip.YearRow.SelLeft, 4);
    EXPECT_EQ(strip.YearRow.SelRight, 5);
    EXPECT_TRUE(reports.empty());
}

// A 25-year period is clipped to the six visible columns 0 to 5. After 30 steps right the window
// starts at 2030, past the period's end, so no year column is selected.
TEST_F(PeriodStripTest, PeriodPartlyOutsideTheVisibleYearsSelectsTheVisiblePart)
{
    strip.SetPeriod(1, DayNumberFromDMY(1, 1, 2000), DayNumberFromDMY(31, 12, 2024), 1, 1);
    EXPECT_EQ(strip.FirstYear, 2000);
    EXPECT_EQ(strip.YearRow.SelLeft, 0);
    EXPECT_EQ(strip.YearRow.SelRight, 5);
    for (int i = 0; i < 30; ++i)
        strip.Rechts_KnopfClick();
    EXPECT_EQ(strip.FirstYear, 2030);
    EXPECT_FALSE(strip.YearRow.HasSelection());
    // Moving the years keeps the period and reports it each time.
    EXPECT_EQ(reports.size(), 30u);
    EXPECT_EQ(Last(), P(1, 1, 2000, 31, 12, 2024));
}

// The kept months run January to March, and the period now ends on 31 March instead of today's
// 15th.
TEST_F(PeriodStripTest, AnotherYearKeepsTheChosenMonths)
{
    ClickYear(2023);
    EXPECT_EQ(Last(), P(1, 1, 2023, 31, 3, 2023));
    EXPECT_TRUE(strip.MonthRow.Visible);
    EXPECT_EQ(strip.MonthRow.SelLeft, 0);
    EXPECT_EQ(strip.MonthRow.SelRight, 2);
    EXPECT_FALSE(strip.DayRow.Visible);
    EXPECT_EQ(strip.Caption, "Zeitraum-Auswahl: 1.1.2023 - 31.3.2023");
}

// The second click on the same year hides the months and takes the whole year. The third shows the
// months again with all twelve selected. Each of the three clicks reports.
TEST_F(PeriodStripTest, TheSameYearAgainTogglesTheMonthRow)
{
    ClickYear(2023);
    ClickYear(2023);
    EXPECT_FALSE(strip.MonthRow.Visible);
    EXPECT_EQ(Last(), P(1, 1, 2023, 31, 12, 2023));
    ClickYear(2023);
    EXPECT_TRUE(strip.MonthRow.Visible);
    EXPECT_EQ(strip.MonthRow.SelLeft, 0);
    EXPECT_EQ(strip.MonthRow.SelRight, 11);
    EXPECT_EQ(Last(), P(1, 1, 2023, 31, 12, 2023));
    EXPECT_EQ(reports.size(), 3u);
}

// After a new year is picked with the months hidden, they return with all of its months selected.
TEST_F(PeriodStripTest, ANewYearWhileTheMonthsAreHiddenTakesTheWholeYear)
{
    ClickYear(2024);  // the same year: months off
    ASSERT_FALSE(strip.MonthRow.Visible);
    ClickYear(2022);
    EXPECT_TRUE(strip.MonthRow.Visible);
    EXPECT_EQ(strip.MonthRow.SelLeft, 0);
    EXPECT_EQ(strip.MonthRow.SelRight, 11);
    EXPECT_EQ(Last(), P(1, 1, 2022, 31, 12, 2022));
}

// April 2023 has 30 day columns, all selected. Clicking April again hides the days but keeps the
// period, and a third click shows them again. The four reports are one year click and three month
// clicks.
TEST_F(PeriodStripTest, OneMonthShowsItsDaysAndTheSameMonthTogglesThem)
{
    ClickYear(2023);
    ClickMonth(4);
    EXPECT_TRUE(strip.DayRow.Visible);
    EXPECT_EQ(strip.DayRow.ColCount, 30);
    EXPECT_EQ(strip.DayRow.SelLeft, 0);
    EXPECT_EQ(strip.DayRow.SelRight, 29);
    EXPECT_EQ(Last(), P(1, 4, 2023, 30, 4, 2023));

    ClickMonth(4);
    EXPECT_FALSE(strip.DayRow.Visible);
    EXPECT_EQ(Last(), P(1, 4, 2023, 30, 4, 2023));
    ClickMonth(4);
    EXPECT_TRUE(strip.DayRow.Visible);
    EXPECT_EQ(reports.size(), 4u);
}

// Day columns are 0-based: columns 9 to 19 are the 10th to the 20th, and column 4 alone is the
// 5th, which gets the single-day caption. Column 1 is February 2023, which brings 28 day columns
// and the whole month.
TEST_F(PeriodStripTest, ChoosingDaysNarrowsThePeriodAndASingleDayHasAShortCaption)
{
    ClickYear(2023);
    ClickMonth(4);
    strip.DaysChosen(9, 19);
    EXPECT_EQ(Last(), P(10, 4, 2023, 20, 4, 2023));
    EXPECT_EQ(strip.Caption, "Zeitraum-Auswahl: 10.4.2023 - 20.4.2023");
    strip.DaysChosen(4, 4);
    EXPECT_EQ(Last(), P(5, 4, 2023, 5, 4, 2023));
    EXPECT_EQ(strip.Caption, "Zeitraum-Auswahl: 5.4.2023");
    // Another month starts again with the whole month.
    strip.MonthsChosen(1, 1);
    EXPECT_EQ(Last(), P(1, 2, 2023, 28, 2, 2023));
    EXPECT_EQ(strip.DayRow.ColCount, 28);
}

// February 2023's last column is 27, so a selection up to column 30 is refused without a report,
// and ToDay stays 28.
TEST_F(PeriodStripTest, DaysBeyondTheMonthAreRefused)
{
    ClickYear(2023);
    ClickMonth(2);
    const size_t before = reports.size();
    strip.DaysChosen(27, 30);
    EXPECT_EQ(reports.size(), before);
    EXPECT_EQ(strip.ToDay, 28);
}

// The columns are put in order, so 6 to 2 becomes 2 to 6, March to July.
TEST_F(PeriodStripTest, AMonthRangeHidesTheDays)
{
    ClickYear(2023);
    ClickMonth(4);
    strip.MonthsChosen(6, 2);  // dragged right to left
    EXPECT_FALSE(strip.DayRow.Visible);
    EXPECT_EQ(strip.MonthRow.SelLeft, 2);
    EXPECT_EQ(strip.MonthRow.SelRight, 6);
    EXPECT_EQ(Last(), P(1, 3, 2023, 31, 7, 2023));
}

// A drag across two years gives both whole years and hides the lower rows. A later single click on
// one of them shows its months again.
TEST_F(PeriodStripTest, DraggingOverTwoYearsHidesMonthsAndDays)
{
    ClickYear(2023);
    ClickMonth(4);
    strip.YearsChosen(YearCol(2022), YearCol(2023));
    EXPECT_FALSE(strip.MonthRow.Visible);
    EXPECT_FALSE(strip.DayRow.Visible);
    EXPECT_EQ(Last(), P(1, 1, 2022, 31, 12, 2023));
    EXPECT_EQ(strip.YearRow.SelLeft, YearCol(2022));
    EXPECT_EQ(strip.YearRow.SelRight, YearCol(2023));
    // Back to a single year: the months come back with the whole year.
    ClickYear(2022);
    EXPECT_TRUE(strip.MonthRow.Visible);
    EXPECT_EQ(Last(), P(1, 1, 2022, 31, 12, 2022));
}

// In 2024 column 28 is the 29th. The window is stepped right until 2100 is visible. Clicking 2100
// keeps the day row but reports all of February 2100, 28 days, instead of a 29th that year lacks.
TEST_F(PeriodStripTest, FebruaryHasItsLeapDayIn2024ButNotIn2100)
{
    ClickMonth(2);
    EXPECT_EQ(strip.DayRow.ColCount, 29);
    EXPECT_EQ(Last(), P(1, 2, 2024, 29, 2, 2024));
    strip.DaysChosen(28, 28);
    EXPECT_EQ(Last(), P(29, 2, 2024, 29, 2, 2024));

    while (strip.LastYear < 2100)
        strip.Rechts_KnopfClick();
    ClickYear(2100);
    // A new year with the day row shown starts with its whole month.
    EXPECT_TRUE(strip.DayRow.Visible);
    EXPECT_EQ(strip.DayRow.ColCount, 28);
    EXPECT_EQ(Last(), P(1, 2, 2100, 28, 2, 2100));
}

// Each arrow shifts the window by one year and reports the period unchanged.
TEST_F(PeriodStripTest, ArrowsMoveTheYearsAndReportTheUnchangedPeriod)
{
    strip.Rechts_KnopfClick();
    EXPECT_EQ(strip.FirstYear, 2020);
    EXPECT_EQ(strip.LastYear, 2025);
    EXPECT_EQ(strip.YearRow.Cell(0), "2020");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Last(), P(1, 1, 2024, 15, 3, 2024));
    strip.Links_KnopfClick();
    EXPECT_EQ(strip.FirstYear, 2019);
    EXPECT_EQ(reports.size(), 2u);
}

// The window can start at 1899 but no earlier. A click at that limit changes nothing and reports
// nothing.
TEST_F(PeriodStripTest, TheLeftArrowStopsAt1899)
{
    strip.SetPeriod(1, DayNumberFromDMY(1, 1, 1900), DayNumberFromDMY(31, 1, 1900), 1, 1);
    ASSERT_EQ(strip.FirstYear, 1900);
    strip.Links_KnopfClick();
    EXPECT_EQ(strip.FirstYear, 1899);
    EXPECT_EQ(strip.YearRow.Cell(0), "1899");
    const size_t before = reports.size();
    strip.Links_KnopfClick();
    EXPECT_EQ(strip.FirstYear, 1899);
    EXPECT_EQ(reports.size(), before);
    strip.Rechts_KnopfClick();
    EXPECT_EQ(strip.FirstYear, 1900);
}

// The loop stops with LastYear at MaxYear, 9999. A further click leaves the window at 9994–9999.
TEST_F(PeriodStripTest, TheRightArrowStopsBeforeYearsThatFormNoDate)
{
    while (strip.LastYear < TPeriodStrip::MaxYear)
        strip.Rechts_KnopfClick();
    EXPECT_EQ(strip.LastYear, 9999);
    strip.Rechts_KnopfClick();
    EXPECT_EQ(strip.LastYear, 9999);
    EXPECT_EQ(strip.FirstYear, 9994);
}

// With first month 10, strip year 2023 runs from October 2023 to September 2024. So 1.10.2023 to
// 31.1.2024 is positions 1 to 4 of the same strip year. Column 3 is January 2024, and columns 2 to
// 4 end on 29 February because 2024 is a leap year.
TEST_F(PeriodStripTest, AStripYearThatBeginsInOctober)
{
    strip.SetPeriod(10, DayNumberFromDMY(1, 10, 2023), DayNumberFromDMY(31, 1, 2024), 1, 1);
    EXPECT_EQ(strip.FromYear, 2023);
    EXPECT_EQ(strip.ToYear, 2023);
    EXPECT_EQ(strip.FromMonthPos, 1);
    EXPECT_EQ(strip.ToMonthPos, 4);
    EXPECT_TRUE(strip.MonthRow.Visible);
    EXPECT_EQ(strip.MonthRow.Cell(0), "Okt");
    EXPECT_EQ(strip.MonthRow.Cell(3), "Jan");
    EXPECT_EQ(strip.MonthRow.Cell(11), "Sep");   // the name of the month itself, not its form inside a date

    strip.MonthsChosen(3, 3);  // January 2024
    EXPECT_EQ(Last(), P(1, 1, 2024, 31, 1, 2024));
    EXPECT_EQ(strip.DayRow.ColCount, 31);
    strip.MonthsChosen(2, 4);  // December 2023 to February 2024
    EXPECT_EQ(Last(), P(1, 12, 2023, 29, 2, 2024));
}

// Here the strip reports October and January whole, from the 1st to the 31st, although the period
// was set from the 5th to the 20th. With first month 1 the last report keeps the 5th and the 20th.
TEST_F(PeriodStripTest, WithALaterFirstMonthHiddenDaysReportWholeMonths)
{
    strip.SetPeriod(10, DayNumberFromDMY(5, 10, 2023), DayNumberFromDMY(20, 1, 2024), 1, 1);
    strip.Rechts_KnopfClick();
    EXPECT_EQ(Last(), P(1, 10, 2023, 31, 1, 2024));
    // With the first month 1 the days of the period stand as they are.
    strip.SetPeriod(1, DayNumberFromDMY(5, 10, 2023), DayNumberFromDMY(20, 1, 2024), 1, 1);
    EXPECT_EQ(Last(), P(5, 10, 2023, 20, 1, 2024));
}

// Flags 0,0 hide both rows, and 0,1 shows only the months. Choosing column 4 (May) sets ShowDays
// and shows the days.
TEST_F(PeriodStripTest, FlagsOffKeepTheRowsHidden)
{
    strip.SetPeriod(1, DayNumberFromDMY(1, 4, 2023), DayNumberFromDMY(30, 4, 2023), 0, 0);
    EXPECT_FALSE(strip.MonthRow.Visible);
    EXPECT_FALSE(strip.DayRow.Visible);
    strip.SetPeriod(1, DayNumberFromDMY(1, 4, 2023), DayNumberFromDMY(30, 4, 2023), 0, 1);
    EXPECT_TRUE(strip.MonthRow.Visible);
    EXPECT_FALSE(strip.DayRow.Visible);
    // Choosing a month switches the day row on again.
    strip.MonthsChosen(4, 4);
    EXPECT_TRUE(strip.ShowDays);
    EXPECT_TRUE(strip.DayRow.Visible);
}

// First month 0 and first month 13 both fall back to 1. An invalid start becomes 1 January of the
// end's year, and an invalid end becomes the last day of the start's month, 30 April. Columns -1
// and 12, and day -1, fall outside the rows and report nothing even with reporting on.
TEST_F(PeriodStripTest, InvalidInputLeavesThePeriodSound)
{
    strip.SetPeriod(0, InvalidDayNumber, DayNumberFromDMY(30, 4, 2024), 1, 1);
    EXPECT_EQ(strip.FirstMonth, 1);
    EXPECT_EQ(strip.FromDay, 1);
    EXPECT_EQ(strip.FromMonthPos, 1);
    EXPECT_EQ(strip.FromYear, 2024);
    EXPECT_EQ(strip.ToMonthPos, 4);
    strip.SetPeriod(13, DayNumberFromDMY(1, 4, 2024), InvalidDayNumber, 1, 1);
    EXPECT_EQ(strip.FirstMonth, 1);
    EXPECT_EQ(strip.ToDay, 30);
    // Columns outside the rows do nothing.
    strip.ReportChanges = true;
    const size_t before = reports.size();
    strip.MonthsChosen(-1, -1);
    strip.MonthsChosen(0, 12);
    strip.DaysChosen(-1, 3);
    EXPECT_EQ(reports.size(), before);
}

// The receiver's exception does not leave the click. The rows are disabled and enabled again
// around it, and the new year is kept.
TEST_F(PeriodStripTest, AFailingReceiverIsSwallowedAndTheRowsUnlocked)
{
    std::vector<bool> enabled;
    strip.View.EnableGrids = [&](bool e) { enabled.push_back(e); };
    strip.SetPeriodCallback([](uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
        throw std::runtime_error("evaluation failed");
    });
    EXPECT_NO_THROW(ClickYear(2023));
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(strip.FromYear, 2023);
}

// The lock is read inside the receiver, so this shows the rows are disabled during the report and
// enabled after it.
TEST_F(PeriodStripTest, TheRowsAreLockedWhileTheReceiverRuns)
{
    bool lockedDuringReport = false;
    bool locked = false;
    strip.View.EnableGrids = [&](bool e) { locked = !e; };
    strip.SetPeriodCallback([&](uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
        lockedDuringReport = locked;
    });
    ClickYear(2022);
    EXPECT_TRUE(lockedDuringReport);
    EXPECT_FALSE(locked);
}

TEST_F(PeriodStripTest, OutlineFollowsTheShownRows)
{
    // Months shown, days hidden.
    EXPECT_EQ(strip.Size(), QSize(277, 34));
    // The year row is 174 wide, between a left arrow at 41 (51 - 10) and a right arrow at 225 (51
    // + 174).
    EXPECT_EQ(strip.YearRow.Bounds, QRect(51, 0, 174, 16));
    EXPECT_EQ(strip.MonthRow.Bounds, QRect(0, 17, 276, 16));
    EXPECT_EQ(strip.LeftArrowBounds().left(), 41);
    EXPECT_EQ(strip.RightArrowBounds().left(), 225);
    // With months only, the outline is a T of 8 corners: the year row with its arrows on top of
    // the wider month row.
    EXPECT_EQ(strip.Outline().size(), 8);
    QRegion region = strip.OutlineRegion();
    EXPECT_TRUE(region.contains(QPoint(0, 17)));
    EXPECT_TRUE(region.contains(QPoint(275, 32)));
    EXPECT_TRUE(region.contains(QPoint(41, 0)));
    // These probe just outside the T: left of the left arrow, past the right arrow's 8 pixels (225
    // + 8 = 233), right of the month row, and at y 33, the first line below the month row.
    EXPECT_FALSE(region.contains(QPoint(40, 5)));
    EXPECT_FALSE(region.contains(QPoint(233, 5)));
    EXPECT_FALSE(region.contains(QPoint(276, 20)));
    EXPECT_FALSE(region.contains(QPoint(10, 33)));

    // Days shown.
    ClickMonth(3);
    ASSERT_TRUE(strip.DayRow.Visible);
    EXPECT_EQ(strip.Size(), QSize(434, 51));
    EXPECT_EQ(strip.YearRow.Bounds.left(), 130);
    // The month row is centred over the 432-wide day row: 1 + (432 - 276) / 2 = 79. The year row
    // sits 51 further right, at 130, as it does above the month row.
    EXPECT_EQ(strip.MonthRow.Bounds, QRect(79, 17, 276, 16));
    EXPECT_EQ(strip.DayRow.Bounds, QRect(1, 34, 432, 16));
    const QPolygon expected({QPoint(120, 0), QPoint(312, 0), QPoint(312, 16), QPoint(355, 16),
                             QPoint(355, 33), QPoint(433, 33), QPoint(433, 50), QPoint(1, 50),
                             QPoint(1, 33), QPoint(79, 33), QPoint(79, 16), QPoint(120, 16)});
    // Twelve corners stepping outward from the years through the months to the days, clockwise
    // from the left arrow's top at 130 - 10 = 120.
    EXPECT_EQ(strip.Outline(), expected);
    region = strip.OutlineRegion();
    EXPECT_TRUE(region.contains(QPoint(1, 34)));
    EXPECT_TRUE(region.contains(QPoint(432, 49)));
    EXPECT_TRUE(region.contains(QPoint(79, 20)));
    EXPECT_FALSE(region.contains(QPoint(0, 40)));
    EXPECT_FALSE(region.contains(QPoint(433, 40)));
    EXPECT_FALSE(region.contains(QPoint(78, 20)));
    EXPECT_FALSE(region.contains(QPoint(10, 5)));

    // Only the years.
    strip.YearsChosen(YearCol(2022), YearCol(2023));
    // With only the years shown, the strip is the left arrow (0–10), the 174-wide row and the
    // 8-wide right arrow: 10 + 174 + 8 = 192. The region is then a single rectangle.
    EXPECT_EQ(strip.Size(), QSize(192, 16));
    EXPECT_EQ(strip.LeftArrowBounds().left(), 0);
    EXPECT_EQ(strip.YearRow.Bounds.left(), 10);
    EXPECT_EQ(strip.RightArrowBounds().left(), 184);
    region = strip.OutlineRegion();
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 192, 16));
    EXPECT_EQ(region.rectCount(), 1);
}

TEST_F(PeriodStripTest, SundaysAndHolidaysOfTheDayRow)
{
    // March 2024 begins on a Friday, so column 2 is Sunday the 3rd and column 9 Sunday the 10th.
    // Column 40 lies beyond the month and counts as ordinary.
    ClickMonth(3);  // March 2024: the 3rd is a Sunday
    EXPECT_EQ(strip.DayCellKind(2), TDayCellKind::Sunday);
    EXPECT_EQ(strip.DayCellKind(9), TDayCellKind::Sunday);
    EXPECT_EQ(strip.DayCellKind(0), TDayCellKind::Ordinary);
    EXPECT_EQ(strip.DayCellKind(1), TDayCellKind::Ordinary);  // Saturdays are not coloured
    EXPECT_EQ(strip.DayCellKind(40), TDayCellKind::Ordinary);

    ClickMonth(5);
    // 1 May is a public holiday, but only an attached calendar says so.
    EXPECT_EQ(strip.DayCellKind(0), TDayCellKind::Ordinary);
    // The holiday calendar is found through the global Feiertags_Form. It is reset to nullptr at
    // the end so no later test sees a pointer to this local object.
    THolidayForm holidays;
    Feiertags_Form = &holidays;
    // Column 0 is 1 May 2024, and column 4 is Sunday the 5th.
    EXPECT_EQ(strip.DayCellKind(0), TDayCellKind::NonWorkday);
    EXPECT_EQ(strip.DayCellKind(4), TDayCellKind::Sunday);
    EXPECT_EQ(strip.DayCellKind(1), TDayCellKind::Ordinary);
    Feiertags_Form = nullptr;
}

// Arguments as used here: container kind, placement, container left, container width, strip width.
// In the 500-wide parent, placement 1 leaves the 192-wide strip ending at 497, and placement 2
// puts it near the middle.
TEST(PeriodStripPlacement, LeftEdgeForEachContainerAndPlacement)
{
    EXPECT_EQ(StripPlacementLeft(TStripContainer::Parent, 0, 0, 500, 192), 2);
    EXPECT_EQ(StripPlacementLeft(TStripContainer::Parent, 1, 0, 500, 192), 305);
    EXPECT_EQ(StripPlacementLeft(TStripContainer::Parent, 2, 0, 500, 192), 152);
    EXPECT_EQ(StripPlacementLeft(TStripContainer::MainWindow, 1, 100, 800, 434), 463);
    EXPECT_EQ(StripPlacementLeft(TStripContainer::MainWindow, 2, 100, 800, 434), 281);
    EXPECT_EQ(StripPlacementLeft(TStripContainer::Screen, 1, 0, 1920, 434), 1485);
    EXPECT_EQ(StripPlacementLeft(TStripContainer::Screen, 2, 0, 1920, 434), 742);
    // Halving truncates towards zero in a container narrower than the strip.
    EXPECT_EQ(StripPlacementLeft(TStripContainer::Parent, 2, 0, 100, 192), -48);
}
