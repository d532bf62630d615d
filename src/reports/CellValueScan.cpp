/*
 * Recognises numbers, times of day and dates in the text of report grid cells and derives display
 * format patterns from them. ConvertReportNumber is the base: it accepts '.' or ',' as the decimal
 * separator, and the column scans, ColumnNumberFormat and ScanValueColumns, run it over a model's
 * data rows from FixedRows on to build a "0.00"-style pattern with the caller's separator.
 * ClassifyCellText and ReadStampCell try the locale's date parsing first and reject serials before
 * FirstShownDate, and StampFormatText builds the matching date-time pattern. The only shared state
 * is the separator override, which SystemDecimalSeparator consults before the system locale.
 */
#include "reports/CellValueScan.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace reports {

namespace {

// A null QChar means no override, so passing a null QChar to SetSystemDecimalSeparatorOverride
// brings back the locale lookup.
QChar g_separatorOverride;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

} // namespace

QStringView TrimCellText(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    // Every code unit up to the space is trimmed, so tabs, line breaks and control characters go
    // too; an all-blank text gives an empty view.
    while (b < e && text[b].unicode() <= ' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= ' ')
        --e;
    return text.mid(b, e - b);
}

bool ConvertReportNumber(QStringView text, double& value)
{
    const qsizetype n = text.size();
    // Each consumed character writes at most one byte to buf (a '+' writes none), so out never
    // exceeds 300 and buf's 304 bytes suffice.
    if (n == 0 || n > 300)
        return false;
    char buf[304];
    qsizetype i = 0;
    int out = 0;
    bool point = false, comma = false;
    // Past the end at yields 0, which matches no digit, sign, separator or exponent, so every loop
    // below stops without its own bounds check.
    auto at = [&](qsizetype k) { return k < n ? text[k].unicode() : char16_t(0); };
    // Sign; from_chars takes no '+'.
    if (at(i) == u'+') {
        ++i;
    } else if (at(i) == u'-') {
        buf[out++] = '-';
        ++i;
    }
    int mantissaDigits = 0;
    while (IsDigit(at(i))) {
        buf[out++] = char(at(i++));
        ++mantissaDigits;
    }
    // Either separator is written as '.', so "1,5" and "1.5" both read as 1.5.
    if (at(i) == u'.' || at(i) == u',') {
        (at(i) == u'.' ? point : comma) = true;
        buf[out++] = '.';
        ++i;
        while (IsDigit(at(i))) {
            buf[out++] = char(at(i++));
            ++mantissaDigits;
        }
    }
    // A text with no digits, such as "-", "." or "e5", is rejected here.
    if (mantissaDigits == 0)
        return false;
    if (at(i) == u'e' || at(i) == u'E') {
        buf[out++] = 'e';
        ++i;
        if (at(i) == u'+' || at(i) == u'-')
            buf[out++] = char(at(i++));
        int expDigits = 0;
        while (IsDigit(at(i))) {
            buf[out++] = char(at(i++));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Any leftover character makes the text no number: in "1,000.5" the scan stops at the '.',
    // leaving i short of n.
    if (i != n || (point && comma))
        return false;
    double v = 0;
    const auto res = std::from_chars(buf, buf + out, v);
    // An exponent too large, such as "1e999", fails through the error code or the finiteness
    // check.
    if (res.ec != std::errc() || res.ptr != buf + out || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QChar SystemDecimalSeparator()
{
    if (!g_separatorOverride.isNull())
        return g_separatorOverride;
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point[0];
}

void SetSystemDecimalSeparatorOverride(QChar separator)
{
    g_separatorOverride = separator;
}

bool ReadBracketedNumber(QStringView t, double& value)
{
    // The brackets must enclose at least one character; blanks inside are trimmed, and "(12.5)"
    // yields 12.5 with no sign applied.
    if (t.size() < 3 || t.front() != u'(' || t.back() != u')')
        return false;
    return ConvertReportNumber(TrimCellText(t.mid(1, t.size() - 2)), value);
}

int NumberDecimals(QStringView number)
{
    // Counts digits after the first '.', or else the first ','; "3.250" gives 3 and "1.5e3" gives
    // 1 because the count stops at the 'e'.
    qsizetype p = number.indexOf(QLatin1Char('.'));
    if (p < 0)
        p = number.indexOf(QLatin1Char(','));
    if (p < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = p + 1; i < number.size() && IsDigit(number[i].unicode()); ++i)
        ++decimals;
    return decimals;
}

QString ColumnNumberFormat(const platform::TStringGridModel& grid, int col, QChar systemSeparator)
{
    constexpr int MaxDecimals = 10;
    int decimals = 0;
    // Non-numeric cells are skipped, and a bracketed cell is measured on its inner text. Example:
    // cells "1.5", "(2.25)" and "x" give 2 decimals, so with '.' the pattern is "0.00".
    for (int r = grid.FixedRows(); r < grid.RowCount() && decimals < MaxDecimals; ++r) {
        QStringView t = TrimCellText(grid.CellView(col, r));
        double v = 0;
        if (t.isEmpty())
            continue;
        if (!ConvertReportNumber(t, v)) {
            if (!ReadBracketedNumber(t, v))
                continue;
            t = TrimCellText(t.mid(1, t.size() - 2));
        }
        decimals = std::max(decimals, NumberDecimals(t));
    }
    decimals = std::min(decimals, MaxDecimals);
    if (decimals == 0)
        return QStringLiteral("0");
    return QStringLiteral("0") + systemSeparator + QString(decimals, QLatin1Char('0'));
}

QString BracketedFormatText(const QString& numberFormat)
{
    return QLatin1Char('(') + numberFormat + QLatin1Char(')');
}

bool ScanValueColumns(const platform::TStringGridModel& grid, int firstCol, QString& numberFormatText,
                      QChar systemSeparator)
{
    bool allNumbers = true;
    // At most three columns from firstCol are scanned. A non-number cell ends only its own column
    // and makes the result false; later columns are still scanned.
    const int lastCol = std::min(grid.ColCount() - 1, firstCol + 2);
    for (int c = firstCol; c <= lastCol; ++c) {
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
            const QStringView t = TrimCellText(grid.CellView(c, r));
            if (t.isEmpty())
                continue;
            double v = 0;
            if (!ConvertReportNumber(t, v)) {
                allNumbers = false;
                break;
            }
            qsizetype p = t.indexOf(QLatin1Char('.'));
            if (p < 0)
                p = t.indexOf(QLatin1Char(','));
            if (p >= 0) {
                // Characters behind the separator (p counts from 0 here).
                const qsizetype decimals = t.size() - p - 1;
                QString f = QStringLiteral("0") + systemSeparator + QString(decimals, QLatin1Char('0'));
                // Each cell with a separator overwrites the pattern, so the last such cell wins;
                // with none, numberFormatText stays as the caller passed it. The cut to 12
                // characters keeps "0", the separator and at most 10 zeros.
                numberFormatText = f.left(12);
            }
        }
    }
    return allNumbers;
}

namespace {

// h:mm or h:mm:ss (hours of one or two digits, 0..23), with the platform's
// time separator or ':'.
bool ParseTimeOfDay(QStringView t, QChar sep, double& value)
{
    int parts[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = t.size();
    // The hours take one or two digits and later parts exactly two, as the digit loop stops at
    // two: "7:05" gives {7, 5, 0}, "123:00" fails at the separator check, and "7:05:" fails on the
    // empty part after the trailing separator.
    while (count < 3) {
        int digits = 0;
        int v = 0;
        while (i < n && IsDigit(t[i].unicode()) && digits < 2) {
            v = v * 10 + (t[i].unicode() - u'0');
            ++i;
            ++digits;
        }
        if (digits == 0 || (count > 0 && digits != 2))
            return false;
        parts[count++] = v;
        if (i == n)
            break;
        if (t[i] != sep && t[i] != QLatin1Char(':'))
            return false;
        ++i;
    }
    // A single number such as "7" is left for the number path.
    if (i != n || count < 2)
        return false;
    return platform::TryEncodeTime(parts[0], parts[1], parts[2], 0, value);
}

// First day the spreadsheet's serial numbers show correctly (1 March 1900).
constexpr double FirstShownDate = 61.0;

} // namespace

TCellClass ClassifyCellText(QStringView t, const platform::LocaleFormats& formats)
{
    TCellClass result;
    if (t.isEmpty())
        return result;
    platform::DateTimeValue dt = 0;
    // Dates are tried before times of day and numbers, so a text both could read is a date.
    if (formats.TryParseDateTime(t, dt)) {
        const bool withTime = t.contains(formats.TimeSeparator()) || t.contains(QLatin1Char(':'));
        result.Kind = withTime ? TCellTextKind::DateTime : TCellTextKind::Date;
        result.Value = dt;
        result.Converted = dt >= FirstShownDate;
        return result;
    }
    double time = 0;
    if (ParseTimeOfDay(t, formats.TimeSeparator(), time)) {
        result.Kind = TCellTextKind::Time;
        result.Value = time;
        result.Converted = true;
        return result;
    }
    // An unbracketed number like "12.5" still gets Kind Number, but with Converted false and Value
    // 0; only the bracketed form is converted.
    result.Kind = TCellTextKind::Number;
    double v = 0;
    result.Bracketed = result.Converted = ReadBracketedNumber(t, v);
    result.Value = result.Converted ? v : 0.0;
    return result;
}

TStampShape ReadStampCell(QStringView t, const platform::LocaleFormats& formats,
                          platform::LocaleFormats::DateParseCache& cache, double& value)
{
    // Only a text that begins with a digit can be a numeric date; the rest
    // (names, device numbers with letters) is passed over at once.
    if (t.isEmpty() || !IsDigit(t[0].unicode()))
        return TStampShape::None;
    platform::DateTimeValue dt = 0;
    if (!formats.TryParseDateTime(t, dt, cache) || dt < FirstShownDate)
        return TStampShape::None;
    value = dt;
    // The time follows the date after a blank; its separators tell whether
    // seconds are shown (a time separator may equal the date's, so only the
    // part behind the blank is counted).
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    // A text like "<date> 14:30" gives one separator after the blank and so DateMinutes; "<date>
    // 14:30:15" gives DateSeconds.
    if (blank < 0)
        return TStampShape::Date;
    const QStringView time = t.mid(blank + 1);
    const QChar sep = formats.TimeSeparator();
    // When the time separator is ':' it is counted only once.
    const qsizetype seps = time.count(sep) + (sep == QLatin1Char(':') ? 0 : time.count(QLatin1Char(':')));
    if (seps == 0)
        return TStampShape::Date;
    return seps >= 2 ? TStampShape::DateSeconds : TStampShape::DateMinutes;
}

QString StampFormatText(const platform::LocaleFormats& formats, TStampShape shape)
{
    QString date = formats.ShortDateFormat();
    // The platform writes four-digit years whatever its format says.
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    if (shape == TStampShape::Date || shape == TStampShape::None)
        return date;
    QString time;
    const QString& pattern = formats.LongTimeFormat();
    // Example: long time "HH:mm:ss" with DateMinutes: at the first 's' the ':' before it is
    // chopped and the following 's' skipped, giving "HH:mm". A blank left before a dropped 't' is
    // removed by trimmed.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'')) {
            // Quoted literals stay whole.
            const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end + 1;
            time += QStringView(pattern).mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('t') || c == QLatin1Char('z')) {
            // The time zone and milliseconds are never written.
        } else if (c == QLatin1Char('s') && shape == TStampShape::DateMinutes) {
            // Seconds and the separator before them go.
            while (!time.isEmpty() && !time.back().isLetter() && time.back() != QLatin1Char('\''))
                time.chop(1);
            while (i + 1 < pattern.size() && pattern[i + 1] == QLatin1Char('s'))
                ++i;
        } else {
            time += c;
        }
    }
    return date + QLatin1Char(' ') + time.trimmed();
}

} // namespace reports
