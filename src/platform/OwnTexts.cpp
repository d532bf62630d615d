/*
 * Gives each TOwnText its German and English wording, the German first in each pair, and returns
 * the one for the language asked for, or else for the language PlatformDialogsGerman chooses.
 */
#include "platform/OwnTexts.h"

#include "platform/PlatformTexts.h"
#include "platform/TextPair.h"

namespace platform {

namespace {

TTextPair Texts(TOwnText text)
{
    switch (text) {
    case TOwnText::PagesDoNotExist:
        return {u"Die Seiten %1 bis %2 gibt es nicht: die Ausgabe hat %3.",
                u"There are no pages %1 to %2: the printout has %3."};
    case TOwnText::NothingPrintedNoPages:
        return {u"Es wurde nichts gedruckt: die Seiten %1 bis %2 gibt es nicht, die Ausgabe hat %3.",
                u"Nothing was printed: there are no pages %1 to %2, the printout has %3."};
    case TOwnText::NothingPrintedNoRows:
        return {u"Es wurde nichts gedruckt: die Tabelle hat keine Zeilen.",
                u"Nothing was printed: the table has no rows."};
    case TOwnText::OnlyOnePage: return {u"nur eine Seite", u"only one page"};
    case TOwnText::SomePages: return {u"%1 Seiten", u"%1 pages"};
    case TOwnText::FileNotWritten:
        return {u"Die Datei: %1 konnte nicht geschrieben werden (%2).", u"The file %1 could not be written (%2)."};
    case TOwnText::ErrorCaption: return {u"Fehler", u"Error"};
    case TOwnText::Count: break;
    }
    // Count, and any value outside the enumeration, falls through to an empty pair, so both
    // languages then give an empty text.
    return {u"", u""};
}

} // namespace

QString OwnText(TOwnText text, bool german)
{
    return Texts(text).Pick(german);
}

QString OwnText(TOwnText text)
{
    return OwnText(text, PlatformDialogsGerman());
}

QString PagesText(int pages)
{
    // Exactly one page takes the fixed text; any other count fills %1, so 5 gives "5 Seiten" or "5
    // pages", and 0 gives "0 pages".
    return pages == 1 ? OwnText(TOwnText::OnlyOnePage) : OwnText(TOwnText::SomePages).arg(pages);
}

} // namespace platform
