/*
 * Checks LocaleFormats, which writes and reads dates and times from a short date pattern and a
 * long time pattern, with an optional QLocale that supplies AM/PM markers and names. The tests
 * cover formatting and reading in German and US styles, formats taken from Qt locales, and the
 * formats returned by LocaleFormats::Current(), which ScopedLocaleFormats replaces and
 * ResetCurrent restores. They also check that the cached paths (DateTextCache, DateParseCache and
 * the FormatDateTo buffers) give the same texts and values as the plain calls. The last test
 * checks how far a leading date-time reaches in a text.
 */
#include "platform/LocaleFormats.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A day-first numeric date with a dot separator and a 24-hour time, built without a QLocale
// argument.
LocaleFormats German()
{
    return LocaleFormats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
}

LocaleFormats English()
{
    // The US locale is passed so that the AP field is written and read as AM/PM.
    return LocaleFormats(QStringLiteral("M/d/yy"), QStringLiteral("h:mm:ss AP"),
                         QLocale(QLocale::English, QLocale::UnitedStates));
}

// ComposeDateTime joins a date part and a time part into one DateTimeValue; At(2004, 3, 4) is
// midnight at the start of 4 March 2004.
DateTimeValue At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return ComposeDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s));
}

// Compares on whole seconds, as the program does.
::testing::AssertionResult SameSecond(DateTimeValue a, DateTimeValue b)
{
    if (ToWholeSeconds(a) == ToWholeSeconds(b))
        return ::testing::AssertionSuccess();
    // The failure message prints both raw values, so a mismatch shows how far apart they are.
    return ::testing::AssertionFailure() << a << " vs " << b;
}

} // namespace

TEST(LocaleFormats, GermanFormatsWriteFourDigitYearsAndAlwaysTheTime)
{
    const LocaleFormats f = German();
    EXPECT_EQ(f.DateSeparator(), QChar(u'.'));
    EXPECT_EQ(f.TimeSeparator(), QChar(u':'));
    // "dd" and "MM" pad to two digits, so 4 March gives 04.03, and "HH" turns 6:05:09 into
    // 06:05:09.
    EXPECT_EQ(f.FormatDate(At(2004, 3, 4, 6, 5, 9)), QStringLiteral("04.03.2004"));
    EXPECT_EQ(f.FormatTime(At(2004, 3, 4, 6, 5, 9)), QStringLiteral("06:05:09"));
    // FormatDateTime joins the date and the time with one space and writes the time even at
    // midnight.
    EXPECT_EQ(f.FormatDateTime(At(2004, 3, 4)), QStringLiteral("04.03.2004 00:00:00"));
    // A two-digit year pattern still writes four digits.
    const LocaleFormats shortYear(QStringLiteral("dd.MM.yy"), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(shortYear.FormatDate(At(1985, 12, 31)), QStringLiteral("31.12.1985"));
}

TEST(LocaleFormats, GermanFormatsRead)
{
    const LocaleFormats f = German();
    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"14.03.2004 06:00:00"), At(2004, 3, 14, 6)));
    // Reading is looser than writing: a two-digit year, an unpadded hour and missing seconds are
    // accepted, and "04" reads as 2004.
    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"14.03.04 6:07"), At(2004, 3, 14, 6, 7)));
    // Two-digit years pick a century: here 85 reads as 1985, while 79 on the next line reads as
    // 2079.
    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"1.3.85"), At(1985, 3, 1)));
    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"1.3.79"), At(2079, 3, 1)));
    // Spaces before, between and after the parts are skipped, even when repeated.
    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"  14.03.2004  23:59:59 "), At(2004, 3, 14, 23, 59, 59)));
    // A fraction of a second counts in tenths, hundredths and thousandths.
    const int64_t quarterPastSix = ToMSecs(At(2004, 3, 14, 6, 15));
    // Either a comma or a point may start the fraction; ToMSecs gives the difference from 06:15:00
    // in milliseconds.
    EXPECT_EQ(ToMSecs(f.ParseDateTime(u"14.03.2004 06:15:00,5")) - quarterPastSix, 500);
    EXPECT_EQ(ToMSecs(f.ParseDateTime(u"14.03.2004 06:15:00.25")) - quarterPastSix, 250);
    EXPECT_EQ(ToMSecs(f.ParseDateTime(u"14.03.2004 06:15:00,125")) - quarterPastSix, 125);

    DateTimeValue v = 0;
    // Each refusal tests one rule: empty text, 31 February, hour 24, the wrong date separator,
    // trailing text, an hour without minutes, a date without a year, and a US-style text.
    EXPECT_FALSE(f.TryParseDateTime(u"", v));
    EXPECT_FALSE(f.TryParseDateTime(u"31.02.2004 06:00:00", v));   // no such day
    EXPECT_FALSE(f.TryParseDateTime(u"14.03.2004 24:00:00", v));
    EXPECT_FALSE(f.TryParseDateTime(u"14/03/2004 06:00:00", v));   // wrong separator
    EXPECT_FALSE(f.TryParseDateTime(u"14.03.2004 06:00:00 x", v));
    EXPECT_FALSE(f.TryParseDateTime(u"14.03.2004 06", v));
    EXPECT_FALSE(f.TryParseDateTime(u"14.03", v));
    EXPECT_FALSE(f.TryParseDateTime(u"04/03/14 06:00:00", v));
    // ParseDateTime gives 0.0 for text it cannot read, while TryParseDateTime reports the refusal
    // through its result.
    EXPECT_EQ(f.ParseDateTime(u"x"), 0.0);
}

TEST(LocaleFormats, EnglishFormatsWithAmPm)
{
    const LocaleFormats f = English();
    EXPECT_EQ(f.DateSeparator(), QChar(u'/'));
    // "M" and "d" write no leading zero, and the two-digit "yy" pattern still writes 2004 in full.
    EXPECT_EQ(f.FormatDate(At(2004, 3, 14)), QStringLiteral("3/14/2004"));
    // With "h" and "AP", 18:05:09 is written as 6:05:09 PM.
    EXPECT_EQ(f.FormatTime(At(2004, 3, 14, 18, 5, 9)), QStringLiteral("6:05:09 PM"));
    // Midnight is written as 12 AM, and noon on the next line as 12 PM.
    EXPECT_EQ(f.FormatDateTime(At(2004, 3, 14)), QStringLiteral("3/14/2004 12:00:00 AM"));
    EXPECT_EQ(f.FormatTime(At(2004, 3, 14, 12, 0, 0)), QStringLiteral("12:00:00 PM"));

    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"3/14/2004 6:05:09 PM"), At(2004, 3, 14, 18, 5, 9)));
    // The marker is matched regardless of case, and 12 am reads as hour 0.
    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"3/14/04 12:00:00 am"), At(2004, 3, 14, 0)));
    // A padded month, and a 24-hour hour without a marker, are accepted too.
    EXPECT_TRUE(SameSecond(f.ParseDateTime(u"03/14/2004 14:30:00"), At(2004, 3, 14, 14, 30)));
    // The formatter's own output reads back to the same second.
    EXPECT_TRUE(SameSecond(f.ParseDateTime(f.FormatDateTime(At(2010, 11, 2, 23, 1, 2))), At(2010, 11, 2, 23, 1, 2)));

    DateTimeValue v = 0;
    EXPECT_FALSE(f.TryParseDateTime(u"14.03.2004 06:00:00", v));
    EXPECT_FALSE(f.TryParseDateTime(u"13/14/2004 06:00:00", v));   // month 13
    // Hour 13 together with PM is refused.
    EXPECT_FALSE(f.TryParseDateTime(u"3/14/2004 13:00:00 PM", v));
}

TEST(LocaleFormats, FromLocaleGivesNumericPlatformFormats)
{
    // Formats taken from a locale are numeric; the German locale yields a four-digit year and a
    // 24-hour time.
    const LocaleFormats de = LocaleFormats::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.ShortDateFormat(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(de.LongTimeFormat(), QStringLiteral("HH:mm:ss"));

    const LocaleFormats us = LocaleFormats::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const DateTimeValue t = At(2004, 3, 14, 18, 5, 9);
    const QString text = us.FormatDateTime(t);
    // The US text starts with the date and a space; the test checks only the start and the end of
    // the time part.
    EXPECT_TRUE(text.startsWith(QStringLiteral("3/14/2004 "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("PM"))) << text.toStdString();   // no time zone
    EXPECT_TRUE(SameSecond(us.ParseDateTime(text), t));

    // Locales whose formats carry names or a closing separator read their own text.
    for (const QLocale& locale : {QLocale(QLocale::Hungarian), QLocale(QLocale::Japanese),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::French)}) {
        const LocaleFormats f = LocaleFormats::FromLocale(locale);
        // Only the date is written, so it must read back as midnight of that day.
        EXPECT_TRUE(SameSecond(f.ParseDateTime(f.FormatDate(t)), At(2004, 3, 14)))
            << locale.name().toStdString() << " " << f.FormatDate(t).toStdString();
        EXPECT_FALSE(f.FormatDate(t).contains(QStringLiteral("Mar"))) << locale.name().toStdString();
    }
}

TEST(LocaleFormats, CurrentCanBeSetAndRestored)
{
    {
        // ScopedLocaleFormats replaces Current() for its lifetime, and scopes nest: leaving the
        // inner one brings back the outer formats.
        ScopedLocaleFormats scoped(English());
        EXPECT_EQ(LocaleFormats::Current().ShortDateFormat(), QStringLiteral("M/d/yy"));
        {
            ScopedLocaleFormats inner(German());
            EXPECT_EQ(LocaleFormats::Current().ShortDateFormat(), QStringLiteral("dd.MM.yyyy"));
        }
        EXPECT_EQ(LocaleFormats::Current().ShortDateFormat(), QStringLiteral("M/d/yy"));
    }
    // ResetCurrent returns to the formats that FromLocale builds from the system locale.
    LocaleFormats::ResetCurrent();
    const LocaleFormats system = LocaleFormats::FromLocale(QLocale::system());
    EXPECT_EQ(LocaleFormats::Current().ShortDateFormat(), system.ShortDateFormat());
}

TEST(LocaleFormats, FormattingWithTheDayCacheGivesTheSameTexts)
{
    // The formats add a full month name with milliseconds, and a lowercase ap marker without
    // seconds, to the two standard ones.
    const LocaleFormats formats[] = {German(), English(),
                                     LocaleFormats(QStringLiteral("dd. MMMM yyyy"), QStringLiteral("HH:mm:ss.zzz"),
                                                   QLocale(QLocale::German, QLocale::Germany)),
                                     LocaleFormats(QStringLiteral("yyyy-MM-dd"), QStringLiteral("h:mm ap"))};
    std::vector<DateTimeValue> values;
    for (int day = 0; day < 3; ++day)
        for (int q = 0; q < 96; q += 7)
            values.push_back(At(2004, 2, 28 + day, q / 4, q % 4 * 15, q % 3));
    values.push_back(At(1899, 12, 30));
    values.push_back(At(1800, 1, 1, 23, 59, 59));
    values.push_back(At(1800, 1, 1, 0, 0, 1));
    // The added fraction is 499.5 ms (0.5 ms times 999), so the value lies just short of half a
    // second past midnight.
    values.push_back(At(2004, 2, 28) + 0.5 / 86400000.0 * 999);
    for (const LocaleFormats& f : formats) {
        // One cache per format, reused for every value of that format.
        LocaleFormats::DateTextCache cache;
        for (const DateTimeValue v : values) {
            // With and without the cache, the texts must match exactly.
            EXPECT_EQ(f.FormatDateTime(v, cache), f.FormatDateTime(v)) << v;
            EXPECT_EQ(f.FormatDate(v, cache), f.FormatDate(v)) << v;
        }
    }
}

TEST(LocaleFormats, DateTextsIntoABufferAreTheTextsOfTheDay)
{
    const LocaleFormats formatsList[] = {German(), English(),
                                         LocaleFormats(QStringLiteral("dd MMM yyyy"), QStringLiteral("HH:mm:ss"))};
    for (const LocaleFormats& formats : formatsList) {
        LocaleFormats::DateTextCache cache;
        // Only patterns without a month name (MMM) are written into the buffer; for the others
        // FormatDateTo gives -1.
        const bool numeric = !formats.ShortDateFormat().contains(QLatin1String("MMM"));
        for (int i = 0; i < 3000; ++i) {
            // Steps of 17 minutes 13 seconds over midnights, month and year ends.
            const DateTimeValue t = ComposeDateTime(At(2004, 12, 29, 1), double(i) * 1033.0 / 86400.0);
            // DateTextCapacity is the buffer size that the To-calls write into.
            char16_t buf[LocaleFormats::DateTextCapacity];
            int n = formats.FormatDateTo(t, cache, buf);
            if (numeric)
                EXPECT_EQ(QStringView(buf, n), formats.FormatDate(t));
            else
                EXPECT_EQ(n, -1);
            EXPECT_EQ(formats.FormatDate(t, cache), formats.FormatDate(t));
            // The same buffer is reused for the date-time text.
            n = formats.FormatDateTimeTo(t, cache, buf);
            // A time with an AM/PM marker takes the general way as well.
            if (numeric && !formats.LongTimeFormat().contains(QLatin1String("AP")))
                EXPECT_EQ(QStringView(buf, n), formats.FormatDateTime(t));
            else
                EXPECT_EQ(n, -1);
            EXPECT_EQ(formats.FormatDateTime(t, cache), formats.FormatDateTime(t));
        }
    }
}

TEST(LocaleFormats, ReadingWithTheDateOfTheTextBeforeGivesTheSameAnswer)
{
    const LocaleFormats german = German();
    const LocaleFormats english = English();
    // One parse cache is shared by both formats and by every text.
    LocaleFormats::DateParseCache cache;
    // The texts are near misses of each other: a five-digit year, no time, a double space, an x
    // separator, hour 24, PM after a 24-hour time, and a different year.
    const char16_t* const texts[] = {u"14.03.2004 06:00:00", u"14.03.2004 06:15:00", u"14.03.20041 06:15:00",
                                     u"14.03.2004", u"14.03.2004 6:15", u"14.03.2004  06:15:00",
                                     u"14.03.2004x06:15:00", u"14.03.2004 24:00:00", u"14.03.2004 06:15:00 PM",
                                     u"14.3.2004 06:15:00", u"14.03.2005 06:15:00", u"3/14/04 6:15:00 PM",
                                     u"3/14/04 6:30:00 PM", u"3/14/041 6:30:00 PM", u"3/14/04", u"3/14/04 13:00"};
    // German and English formats by turns: the held date belongs to the
    // formats that read it.
    for (int round = 0; round < 2; ++round) {
        for (const char16_t* t : texts) {
            // German, English, German, so the cache passes between formats on each text.
            for (const LocaleFormats* formats : {&german, &english, &german}) {
                const QString text = QString::fromUtf16(t);
                // Both start at -1, and the values are compared only when the uncached read
                // succeeds.
                DateTimeValue expected = -1, got = -1;
                const bool expectedOk = formats->TryParseDateTime(text, expected);
                EXPECT_EQ(formats->TryParseDateTime(text, got, cache), expectedOk) << qPrintable(text);
                if (expectedOk) {
                    EXPECT_EQ(got, expected) << qPrintable(text);
                }
            }
        }
    }
}

// "HH:mm:ss" is read and written by position: the same texts and values as
// the compiled format gives, over a whole day, and the same refusals.
TEST(LocaleFormatsPlainTime, ReadsAndWritesEveryTimeOfADayAsTheFormatDoes)
{
    const platform::LocaleFormats plain(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"));
    const platform::DateTimeValue day = platform::EncodeDate(2026, 9, 1);
    platform::LocaleFormats::DateTextCache cache;
    platform::LocaleFormats::DateParseCache parse;
    // 37 shares no factor with 60, so over the day the sampled seconds take every value from 0 to
    // 59.
    for (int s = 0; s < 86400; s += 37) {
        const QTime t = QTime(0, 0).addSecs(s);
        const QString expected = QStringLiteral("01.09.2026 ") + t.toString(QStringLiteral("HH:mm:ss"));
        // The value is the day plus a day fraction; s = 3700 is 01:01:40.
        const platform::DateTimeValue value = day + s / 86400.0;
        EXPECT_EQ(plain.FormatDateTime(value, cache), expected) << s;
        platform::DateTimeValue back = 0;
        ASSERT_TRUE(plain.TryParseDateTime(expected, back, parse)) << s;
        // The values are compared as whole seconds, because s / 86400.0 is not exact.
        EXPECT_EQ(platform::ToWholeSeconds(back), platform::ToWholeSeconds(value)) << s;
    }
    platform::DateTimeValue v = 0;
    EXPECT_FALSE(plain.TryParseDateTime(u"01.09.2026 24:00:00", v, parse));
    EXPECT_FALSE(plain.TryParseDateTime(u"01.09.2026 12:60:00", v, parse));
    EXPECT_FALSE(plain.TryParseDateTime(u"01.09.2026 1X:30:00", v, parse));
    EXPECT_TRUE(plain.TryParseDateTime(u"01.09.2026 6:30:00", v, parse));   // the general walk
}

TEST(LocaleFormatsCut, ACutNeverFallsInsideTheDateTimeATextStartsWith)
{
    const platform::LocaleFormats us(QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"),
                                     QLocale(QLocale::English, QLocale::UnitedStates));
    // LeadingDateTimeLength counts the characters of the date-time that the text starts with: 21
    // here.
    EXPECT_EQ(us.LeadingDateTimeLength(u"12/1/2026 12:00:00 AM"), 21);
    // Trailing spaces and the rest are not counted, so the result is 22.
    EXPECT_EQ(us.LeadingDateTimeLength(u"11/10/2026 11:52:05 PM  rest"), 22);
    // A date without a following time counts alone: 9 characters.
    EXPECT_EQ(us.LeadingDateTimeLength(u"12/1/2026 note"), 9);
    EXPECT_EQ(us.LeadingDateTimeLength(u"no date"), 0);
    // A cut at 20, or at 9, falls inside the 21-character date-time, so the whole date-time is
    // kept.
    EXPECT_EQ(us.CutBehindDateTime(QStringLiteral("12/1/2026 12:00:00 AM"), 20), QStringLiteral("12/1/2026 12:00:00 AM"));
    EXPECT_EQ(us.CutBehindDateTime(QStringLiteral("12/1/2026 12:00:00 AM"), 9), QStringLiteral("12/1/2026 12:00:00 AM"));
    // The date ends at 9, so a cut at 12 is a plain cut.
    EXPECT_EQ(us.CutBehindDateTime(QStringLiteral("12/1/2026 some longer text"), 12), QStringLiteral("12/1/2026 so"));
    // Without a leading date, the text is simply cut to 20 characters.
    EXPECT_EQ(us.CutBehindDateTime(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), 20), QStringLiteral("abcdefghijklmnopqrst"));

    const platform::LocaleFormats de(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"),
                                     QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.LeadingDateTimeLength(u"01.12.2026 00:00:00"), 19);
    // A cut at 20 lies just past the 19-character date-time, so the space stays.
    EXPECT_EQ(de.CutBehindDateTime(QStringLiteral("01.12.2026 00:00:00 xyz"), 20), QStringLiteral("01.12.2026 00:00:00 "));
}
