// The table printing's own texts, each in both languages, chosen by the
// program's language.
#include "output/OutputTexts.h"
#include "support/TextTableCheck.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a text with its German wording and then its English one; the placeholders %1 and
// %2 stand in both wordings of a row.
const testsupport::TTextRow<TOutputText> Expected[] = {
    {TOutputText::NotOnThePaper, u"Nicht auf dem Papier: %1 (%2 nimmt mehr Spalten auf)",
     u"Not on the paper: %1 (%2 takes more columns)"},
    {TOutputText::RemedyLandscapeOrSmallerFont, u"Querformat oder eine kleinere Schrift", u"Landscape or a smaller font"},
    {TOutputText::RemedySmallerFont, u"eine kleinere Schrift", u"a smaller font"},
    {TOutputText::NthColumn, u"%1. Spalte", u"column %1"},
};

} // namespace

TEST(OutputTexts, EveryTextInBothLanguagesFollowsTheProgramsLanguage)
{
    // The generic lambda passes the checker's arguments unchanged to OutputText, so the check
    // needs no knowledge of its parameter list.
    testsupport::ExpectEveryTextInBothLanguages(Expected, [](auto... a) { return OutputText(a...); });
}
