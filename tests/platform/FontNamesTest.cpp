// Font names as files and other programs know them.
#include "platform/FontNames.h"

#include "support/ExternalTools.h"

#include <QFontDatabase>
#include <QSet>
#include <gtest/gtest.h>

using platform::FontFamilyName;
using platform::FontKindOf;
using platform::TFontKind;

TEST(FontNames, TheFamilyWithoutQtsFoundry)
{
    const struct {
        const char* name;
        const char* family;
    } cases[] = {
        {"Nimbus Mono PS [urw]", "Nimbus Mono PS"},
        {"D050000L [URW ]", "D050000L"},              // fontconfig's foundry with its blank
        {"DejaVu Sans[PfEd]", "DejaVu Sans"},
        {"Foo [bar] Baz", "Foo"},                     // as Qt reads the name
        {"Courier New", "Courier New"},
        {"  Arial  ", "Arial"},
        {"Nimbus Mono PS [urw", "Nimbus Mono PS [urw"},  // no foundry without its bracket
        {"Odd ] name [", "Odd ] name ["},
        {"[urw]", "[urw]"},                           // nothing but a foundry stays
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontFamilyName(QString::fromLatin1(c.name)), QString::fromLatin1(c.family)) << c.name;
}

TEST(FontNames, KindForAReaderThatLacksTheFont)
{
    const struct {
        const char* name;
        TFontKind kind;
    } cases[] = {
        {"Nimbus Mono PS [urw]", TFontKind::Fixed},
        {"DejaVu Sans Mono", TFontKind::Fixed},       // "Sans", yet fixed pitch
        {"Courier New", TFontKind::Fixed},            // missing here: by its name
        {"Lucida Console", TFontKind::Fixed},
        {"DejaVu Sans", TFontKind::Sans},
        {"Microsoft Sans Serif", TFontKind::Sans},
        {"Arial", TFontKind::Sans},
        {"Nimbus Roman [UKWN]", TFontKind::Serif},
        {"Times New Roman", TFontKind::Serif},
        {"OpenSymbol", TFontKind::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(FontKindOf(QString::fromLatin1(c.name))), int(c.kind)) << c.name;
}

// Every family that Qt offers with a foundry becomes one that fontconfig, and
// so LibreOffice, knows.
TEST(FontNames, EveryFamilyQtNamesWithAFoundryIsOneFontconfigKnows)
{
    REQUIRE_TOOL("fc-list");
    const auto listed = testsupport::runTool(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    ASSERT_EQ(listed.exitCode, 0);
    QSet<QString> known;
    for (const QString& line : QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        for (const QString& family : line.split(QLatin1Char(',')))
            known.insert(family.trimmed());
    int withFoundry = 0;
    for (const QString& family : QFontDatabase::families()) {
        if (!family.contains(QLatin1Char('[')))
            continue;
        ++withFoundry;
        EXPECT_TRUE(known.contains(FontFamilyName(family))) << family.toStdString();
    }
    if (withFoundry == 0 && !testsupport::runningUnderCi())
        GTEST_SKIP() << "no family here comes from two foundries: apt-get install fonts-urw-base35";
    EXPECT_GT(withFoundry, 0) << "./test.sh installs fonts-urw-base35";
}
