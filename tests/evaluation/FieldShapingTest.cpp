#include "evaluation/FieldShaping.h"

#include "base/ZT_Tools.h"

#include <QString>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

QString Shaped(const QString& field)
{
    std::vector<char16_t> out(std::size_t(ShapedFieldCapacity(field.size())));
    const qsizetype size = FormatNumberText(field, out.data());
    return QString(reinterpret_cast<const QChar*>(out.data()), size);
}

TEST(FieldShaping, NumberFieldsBecomeEightCharacterCells)
{
    EXPECT_EQ(Shaped("00001234"), "  1234.0");
    EXPECT_EQ(Shaped("0000123,4"), "   123.4");
    EXPECT_EQ(Shaped("12,50"), "    12.5");
    EXPECT_EQ(Shaped("0,0"), "       0");
    EXPECT_EQ(Shaped("000,05"), "    0.05");
    EXPECT_EQ(Shaped(",0"), "        ");
    EXPECT_EQ(Shaped("5,"), "       5");
    EXPECT_EQ(Shaped("123456789,25"), "123456789.25");
    EXPECT_EQ(Shaped("12:30,0"), "   12:30");
    EXPECT_EQ(Shaped("0012:,0"), "0012");        // a ':' at the end goes, and nothing else happens
    EXPECT_EQ(Shaped("-0012"), " -0012.0");      // a sign stops the zeros going
    EXPECT_EQ(Shaped(""), "");
}

// The table text of a number field, row by row: the Part's steps for plain
// numbers and any other text, and numbers with an exponent keeping their
// value.
TEST(FieldShaping, FormatNumberText)
{
    const std::pair<const char*, const char*> cases[] = {
        // Exponents: every zero stays, a decimal comma becomes a point.
        {"1.5E+10", " 1.5E+10"}, {"2.0E10", "  2.0E10"}, {"3,50E-20", "3.50E-20"}, {"1,5E+10", " 1.5E+10"},
        {"2.0E+00", " 2.0E+00"}, {"1E10", "    1E10"}, {"1e3", "     1e3"}, {"10E0", "    10E0"},
        {"-2.50E-30", "-2.50E-30"}, {"+1.0e+20", "+1.0e+20"}, {" 1,5E+10", " 1.5E+10"},
        {"0E0", "     0E0"}, {"0.0E0", "   0.0E0"}, {"0,50E+10", "0.50E+10"}, {".5E10", "   .5E10"},
        // Leading zeros of the mantissa go, one digit stays.
        {"00012,500E+03", "12.500E+03"}, {"000E10", "    0E10"}, {"0001.0E10", "  1.0E10"},
        // No exponent after all: the steps for any text, zeros at its end go.
        {"1.5E", "    1.5E"}, {"1.50E+", "  1.50E+"}, {"E10", "   E10.0"}, {"1.5E+1.0", "  1.5E+1"},
        {"5,0 kWh 10", "5.0 kWh 1"}, {"1,5/10", "   1.5/1"}, {"12.30 0", "  12.30 "},
        // A ':' left at the end goes and ends the steps; so does a second comma.
        {"1.5:00", "1.5"}, {"1,2,", "     1.2"}, {"1,2,0", "     1.2"}, {"1.50:", "1.50"},
        {"12:30.0", "   12:30"}, {"12:.0", "12"}, {"12:30,0", "   12:30"}, {"0012:,0", "0012"},
        // Plain decimals.
        {"00123", "   123.0"}, {"12,500", "    12.5"}, {"12.000", "      12"}, {"100,0", "     100"},
        {"0,50", "     0.5"}, {"10", "    10.0"}, {"1000", "  1000.0"}, {"-0012,50", " -0012.5"},
        {"0001234,5", "  1234.5"}, {"100.0", "     100"}, {"123456789", "123456789.0"},
        {",0", "        "}, {"0.000", "       0"}, {"5,", "       5"}, {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Shaped(QString::fromLatin1(in)).toStdString(), out) << in;
}

// Any field stays within the room it is given, however long and whatever it
// holds: its text is at most 8 characters or two more than the field.
TEST(FieldShaping, FormatNumberTextStaysWithinItsRoom)
{
    std::mt19937 rng(37);
    const char16_t alphabet[] = u"000123456789,.,.EeE+-: x";
    constexpr char16_t Guard = u'#';
    for (int trial = 0; trial < 100000; ++trial) {
        const int length = int(rng() % (trial % 100 == 0 ? 300 : 14));
        QString field;
        for (int k = 0; k < length; ++k)
            field += QChar(alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)]);
        std::vector<char16_t> out(std::size_t(ShapedFieldCapacity(field.size())) + 4, Guard);
        const qsizetype size = FormatNumberText(field, out.data());
        for (std::size_t k = std::size_t(ShapedFieldCapacity(field.size())); k < out.size(); ++k)
            ASSERT_EQ(out[k], Guard) << field.toStdString();
        ASSERT_LE(size, std::max<qsizetype>(8, field.size() + 2)) << field.toStdString();
    }
}

// The direct way for fields of digits must give the text of the general way
// and the number that text reads as, for every such field.
TEST(FieldShaping, PlainFieldsGiveTheGeneralTextAndTheNumberItReadsAs)
{
    std::mt19937 rng(11);
    const char16_t alphabet[] = u"0000000123456789,.";
    int plain = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        const int length = int(rng() % 18);
        QString field;
        for (int k = 0; k < length; ++k)
            field += QChar(alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)]);
        std::vector<char16_t> out(std::size_t(ShapedFieldCapacity(field.size())));
        qsizetype size = -1;
        double number = 0;
        // The field alone, or at the end of a text with characters in front
        // that look like part of it.
        const qsizetype before = qsizetype(rng() % 20);
        const QString text = QString(before, QChar(alphabet[rng() % 18])) + field;
        const QStringView view = QStringView(text).mid(before);
        if (!TryShapePlainNumberField(view, before, out.data(), size, number))
            continue;
        ++plain;
        const QString shaped(reinterpret_cast<const QChar*>(out.data()), size);
        ASSERT_EQ(shaped.toStdString(), Shaped(field).toStdString()) << field.toStdString() << " after " << before;
        const double reads = shaped.trimmed().isEmpty() ? -9999.0 : ParseRealTrimmed(shaped);
        ASSERT_EQ(number, reads) << field.toStdString();
    }
    EXPECT_GT(plain, 50000);
    // Fields it does not take: more than 15 digits, two separators, signs,
    // letters, nothing.
    qsizetype size = 0;
    double number = 0;
    char16_t out[40];
    for (const QString& field : {QStringLiteral("1234567890123456"), QStringLiteral("1,2.3"), QStringLiteral("-5"),
                                 QStringLiteral("1e3"), QStringLiteral(" 5"), QString(), QStringLiteral(",")})
        EXPECT_FALSE(TryShapePlainNumberField(field, 0, out, size, number)) << field.toStdString();
}

} // namespace
