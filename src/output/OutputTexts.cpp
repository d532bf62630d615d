/*
 * Gives each output text its German and English wording and picks one by language, either the
 * language asked for or that of the platform's dialogs.
 */
#include "output/OutputTexts.h"

#include "platform/PlatformTexts.h"
#include "platform/TextPair.h"

namespace {

platform::TTextPair Texts(TOutputText text)
{
    switch (text) {
    case TOutputText::NotOnThePaper:
        return {u"Nicht auf dem Papier: %1 (%2 nimmt mehr Spalten auf)",
                u"Not on the paper: %1 (%2 takes more columns)"};
    case TOutputText::RemedyLandscapeOrSmallerFont:
        return {u"Querformat oder eine kleinere Schrift", u"Landscape or a smaller font"};
    case TOutputText::RemedySmallerFont: return {u"eine kleinere Schrift", u"a smaller font"};
    case TOutputText::NthColumn: return {u"%1. Spalte", u"column %1"};
    // Count, like any value without a case, yields an empty text in both languages.
    case TOutputText::Count: break;
    }
    return {u"", u""};
}

} // namespace

QString OutputText(TOutputText text, bool german)
{
    return Texts(text).Pick(german);
}

QString OutputText(TOutputText text)
{
    return OutputText(text, platform::PlatformDialogsGerman());
}
