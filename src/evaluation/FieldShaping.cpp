#include "evaluation/FieldShaping.h"

#include "platform/CharCopy.h"

namespace {

constexpr qsizetype CellWidth = fieldshaping_detail::CellWidth;

bool IsDigit(char16_t c)
{
    return unsigned(c) - unsigned(u'0') < 10;
}

} // namespace

bool IsExponentNumber(QStringView text)
{
    const char16_t* f = text.utf16();
    const qsizetype end = text.size();
    qsizetype i = 0;
    while (i < end && f[i] == u' ')
        ++i;
    if (i < end && (f[i] == u'+' || f[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        if (IsDigit(f[i]))
            ++digits;
        else if (f[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0 || i == end || (f[i] != u'E' && f[i] != u'e'))
        return false;
    ++i;
    if (i < end && (f[i] == u'+' || f[i] == u'-'))
        ++i;
    if (i == end)
        return false;
    for (; i < end; ++i)
        if (!IsDigit(f[i]))
            return false;
    return true;
}

qsizetype FormatNumberText(QStringView field, char16_t* out)
{
    if (field.isEmpty())
        return 0;
    // Shaped in out itself: the field stands behind room for the blanks in
    // front, and ".0" fits behind it (ShapedFieldCapacity).
    char16_t* const s = out;
    qsizetype begin = CellWidth;
    qsizetype end = CellWidth + field.size();
    platform::MoveChars(s + begin, field.utf16(), std::size_t(field.size()));
    auto finish = [&](bool pad) {
        if (pad)
            while (end - begin < CellWidth)
                s[--begin] = u' ';
        platform::MoveChars(out, s + begin, std::size_t(end - begin));
        return end - begin;
    };

    // The first ',' is the decimal point and becomes '.'; without one the
    // first '.' is.
    qsizetype point = -1;
    for (qsizetype k = begin; k < end && point < 0; ++k)
        if (s[k] == u',')
            point = k;
    if (point >= 0) {
        s[point] = u'.';
    } else {
        for (qsizetype k = begin; k < end && point < 0; ++k)
            if (s[k] == u'.')
                point = k;
    }

    if (IsExponentNumber(QStringView(s + begin, end - begin))) {
        // Every zero of a number with an exponent is part of its value: only
        // those in front of the mantissa's first digit go.
        while (end - begin > 1 && s[begin] == u'0' && IsDigit(s[begin + 1]))
            ++begin;
        return finish(true);
    }
    if (point >= 0) {
        while (end - begin >= 2 && s[end - 1] == u'0')
            --end;
        if (end > begin && (s[end - 1] == u'.' || s[end - 1] == u','))
            --end;
        // A text that now ends in ':' loses it and stays as it is otherwise.
        if (end > begin && s[end - 1] == u':') {
            --end;
            return finish(false);
        }
    } else {
        s[end++] = u'.';
        s[end++] = u'0';
    }
    begin += LeadingZeroCount(QStringView(s + begin, end - begin));
    return finish(true);
}
