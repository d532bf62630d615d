/*
 * Checks the number-field helpers: ParseNumberField reads a decimal number with a comma or a
 * point, NumberFieldValue gives the value of the complete part of a half-typed text,
 * IsNumberFieldPrefix tells whether a text can still grow into a number, and FormatNumberField
 * writes a comma form that reads back exactly.
 */
#include "platform/NumberField.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(NumberField, CommaAndPointAreDecimalSeparators)
{
    const struct {
        const char* text;
        double value;
    } numbers[] = {
        {"12,5", 12.5}, {" -0.25 ", -0.25}, {"1,5e3", 1500}, {",5", 0.5}, {"5,", 5}, {"5.", 5},
    };
    double v = 0;
    for (const auto& n : numbers) {
        v = -1;
        EXPECT_TRUE(ParseNumberField(QString::fromLatin1(n.text), v)) << n.text;
        EXPECT_EQ(v, n.value) << n.text;
    }
    // v is preset to 7 so the final check shows that no refused text wrote to it.
    v = 7;
    // Refused texts include a second separator, hex, inf, nan and an overflowing exponent.
    for (const char* bad : {"", "-", "1,2,3", "1.2,3", "12a", "e5", "1e", "inf", "nan", "0x10", "1e999"})
        EXPECT_FALSE(ParseNumberField(QString::fromLatin1(bad), v)) << bad;
    EXPECT_EQ(v, 7);
}

TEST(NumberField, UnfinishedTextCountsItsCompletePart)
{
    EXPECT_EQ(NumberFieldValue(QStringLiteral("3,")), 3);
    EXPECT_EQ(NumberFieldValue(QStringLiteral("2e")), 2);
    EXPECT_EQ(NumberFieldValue(QStringLiteral("-")), 0);
    EXPECT_EQ(NumberFieldValue(QString()), 0);
    EXPECT_TRUE(IsNumberFieldPrefix(QStringLiteral("-1,")));
    EXPECT_TRUE(IsNumberFieldPrefix(QStringLiteral("1e-")));
    EXPECT_FALSE(IsNumberFieldPrefix(QStringLiteral("1x")));
    EXPECT_FALSE(IsNumberFieldPrefix(QStringLiteral("1,,")));
}

TEST(NumberField, FormatsShortestWithComma)
{
    EXPECT_EQ(FormatNumberField(1000.0), QStringLiteral("1000"));
    EXPECT_EQ(FormatNumberField(-0.1), QStringLiteral("-0,1"));
    for (double x : {0.1, 1.0 / 3.0, 123456.789, -1e-7, 1e20}) {
        double back = 0;
        // Written text must read back to the identical double, including 1/3 and 1e-7.
        ASSERT_TRUE(ParseNumberField(FormatNumberField(x), back)) << x;
        EXPECT_EQ(back, x);
    }
}
