// The platform's own texts (pages, files, dialogs), each in both languages,
// chosen by the program's language as the platform's dialogs are.
#include "platform/OwnTexts.h"
#include "support/TextTableCheck.h"

#include <gtest/gtest.h>

using platform::TOwnText;

namespace {

const testsupport::TTextRow<TOwnText> Expected[] = {
    {TOwnText::PagesDoNotExist, u"Die Seiten %1 bis %2 gibt es nicht: die Ausgabe hat %3.",
     u"There are no pages %1 to %2: the printout has %3."},
    {TOwnText::NothingPrintedNoPages,
     u"Es wurde nichts gedruckt: die Seiten %1 bis %2 gibt es nicht, die Ausgabe hat %3.",
     u"Nothing was printed: there are no pages %1 to %2, the printout has %3."},
    {TOwnText::NothingPrintedNoRows, u"Es wurde nichts gedruckt: die Tabelle hat keine Zeilen.",
     u"Nothing was printed: the table has no rows."},
    {TOwnText::OnlyOnePage, u"nur eine Seite", u"only one page"},
    {TOwnText::SomePages, u"%1 Seiten", u"%1 pages"},
    {TOwnText::FileNotWritten, u"Die Datei: %1 konnte nicht geschrieben werden (%2).", u"The file %1 could not be written (%2)."},
    {TOwnText::ErrorCaption, u"Fehler", u"Error"},
};

} // namespace

TEST(OwnTexts, EveryTextInBothLanguagesFollowsTheProgramsLanguage)
{
    testsupport::ExpectEveryTextInBothLanguages(Expected, [](auto... a) { return platform::OwnText(a...); });

    // How many pages, as the range messages say it.
    testsupport::ProgramLanguage language(true);
    EXPECT_EQ(platform::PagesText(1), QStringLiteral("nur eine Seite"));
    EXPECT_EQ(platform::PagesText(1457), QStringLiteral("1457 Seiten"));
    language.Set(false);
    EXPECT_EQ(platform::PagesText(1), QStringLiteral("only one page"));
    EXPECT_EQ(platform::PagesText(1457), QStringLiteral("1457 pages"));
}
