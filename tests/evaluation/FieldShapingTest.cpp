#include "evaluation/FieldShaping.h"

#include "evaluation/ArchiveReader.h"

#include "base/ZT_Tools.h"

#include <QString>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

QString Shaped(const QString& field)
{
    std::vector<char16_t> out(std::size_t(ShapedFieldCapacity(field.size())));
    const qsizetype size = ShapeNumberField(field, out.data());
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

// Zeros go from the fraction of a plain decimal number only: a number with an
// exponent keeps its value, and so does any text whose zeros after the point
// belong to something else. Both ways to a formatted cell give the same text.
TEST(FieldShaping, ZerosGoOnlyFromTheFractionOfAPlainDecimal)
{
    const std::pair<const char*, const char*> cases[] = {
        // Exponents: every zero stays, a decimal comma becomes a point.
        {"1.5E+10", " 1.5E+10"}, {"2.0E10", "  2.0E10"}, {"3,50E-20", "3.50E-20"}, {"1,5E+10", " 1.5E+10"},
        {"2.0E+00", " 2.0E+00"}, {"1E10", "    1E10"}, {"1e3", "     1e3"}, {"10E0", "    10E0"},
        {"-2.50E-30", "-2.50E-30"}, {"+1.0e+20", "+1.0e+20"}, {" 1,5E+10", " 1.5E+10"},
        {"0E0", "     0E0"}, {"0.0E0", "   0.0E0"}, {"0,50E+10", "0.50E+10"}, {".5E10", "   .5E10"},
        // Leading zeros of the mantissa go, one digit stays.
        {"00012,500E+03", "12.500E+03"}, {"000E10", "    0E10"}, {"0001.0E10", "  1.0E10"},
        // No exponent after all: the old rules, but no zeros behind the fraction.
        {"1.5E", "    1.5E"}, {"1.50E+", "  1.50E+"}, {"E10", "   E10.0"}, {"1.5E+1.0", "1.5E+1.0"},
        {"5,0 kWh 10", "5.0 kWh 10"}, {"1,5/10", "  1.5/10"}, {"12.30 0", " 12.30 0"},
        // Plain decimals, as always.
        {"00123", "   123.0"}, {"12,500", "    12.5"}, {"12.000", "      12"}, {"100,0", "     100"},
        {"0,50", "     0.5"}, {"10", "    10.0"}, {"1000", "  1000.0"}, {"-0012,50", " -0012.5"},
        {"12:30.0", "   12:30"}, {"12:.0", "12"}, {",0", "        "}, {"0.000", "       0"},
    };
    for (const auto& [in, out] : cases) {
        const QString field = QString::fromLatin1(in);
        EXPECT_EQ(Shaped(field).toStdString(), out) << in;
        QString text = field;
        FormatNumberText(text);
        EXPECT_EQ(text.toStdString(), out) << in;
    }
}

// The general way and its plain reference agree on any field, numbers with
// exponents, signs, blanks and colons among them.
TEST(FieldShaping, TheGeneralWayIsTheReferenceForEveryField)
{
    std::mt19937 rng(37);
    const char16_t alphabet[] = u"000123456789,.,.EeE+-: x";
    for (int trial = 0; trial < 100000; ++trial) {
        const int length = int(rng() % 12);
        QString field;
        for (int k = 0; k < length; ++k)
            field += QChar(alphabet[rng() % (sizeof alphabet / sizeof alphabet[0] - 1)]);
        QString text = field;
        FormatNumberText(text);
        ASSERT_EQ(Shaped(field).toStdString(), text.toStdString()) << field.toStdString();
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
