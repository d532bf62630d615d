// The reports' own texts, each in both languages, chosen by the program's
// language.
#include "reports/ReportTexts.h"
#include "support/TextTableCheck.h"

#include <gtest/gtest.h>

using reports::TReportText;

namespace {

// Each row gives a text's key, then its German and its English wording; the placeholders %1 to %3
// stand in the same places in both, and the failure prefixes keep their trailing " : " exactly.
const testsupport::TTextRow<TReportText> Expected[] = {
    {TReportText::ReportNotOpened, u"Die Datei wurde gespeichert, aber kein Programm hat sie geöffnet:\n%1",
     u"The file was saved, but no program opened it:\n%1"},
    {TReportText::DocumentTooLarge, u"Das Dokument ist zu groß, um es anzuzeigen: mehr als %1 %2 (höchstens %3).",
     u"The document is too large to be shown: more than %1 %2 (at most %3)."},
    {TReportText::CountedLines, u"Zeilen", u"lines"},
    {TReportText::CountedPicturePixels, u"Bildpunkte in Bildern", u"pixels of pictures"},
    {TReportText::CountedTableCells, u"Tabellenzellen", u"table cells"},
    {TReportText::DocumentTooLong, u"Das Dokument ist zu lang, um es in Seiten aufzuteilen.",
     u"The document is too long to be divided into pages."},
    {TReportText::LoadFailed, u"Laden fehlgeschlagen : ", u"Loading failed : "},
    {TReportText::SaveFailed, u"Speichern fehlgeschlagen : ", u"Saving failed : "},
    {TReportText::ExportFailed, u"Export fehlgeschlagen : ", u"Export failed : "},
    {TReportText::ImportFailed, u"Import fehlgeschlagen : ", u"Import failed : "},
};

} // namespace

// One test covers the whole table, so a text added to Expected is checked in both languages
// without a new test.
TEST(ReportTexts, EveryTextInBothLanguagesFollowsTheProgramsLanguage)
{
    // The generic lambda passes its arguments unchanged to reports::ReportText, so the checker can
    // call it without this test naming ReportText's parameters or overloads.
    testsupport::ExpectEveryTextInBothLanguages(Expected, [](auto... a) { return reports::ReportText(a...); });
}
