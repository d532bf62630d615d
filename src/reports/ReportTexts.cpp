/*
 * Each report text has a German and an English wording. The one-argument ReportText asks the
 * platform whether its dialogs speak German and passes that answer on. The two-argument ReportText
 * looks up the pair in Texts and picks one wording by that flag.
 */
#include "reports/ReportTexts.h"

#include "platform/PlatformTexts.h"
#include "platform/TextPair.h"

namespace reports {

namespace {

// Count, and any value outside the enumeration, falls out of the switch and gets an empty pair, so
// ReportText then answers an empty string.
platform::TTextPair Texts(TReportText text)
{
    switch (text) {
    case TReportText::ReportNotOpened:
        return {u"Die Datei wurde gespeichert, aber kein Programm hat sie geöffnet:\n%1",
                u"The file was saved, but no program opened it:\n%1"};
    case TReportText::DocumentTooLarge:
        return {u"Das Dokument ist zu groß, um es anzuzeigen: mehr als %1 %2 (höchstens %3).",
                u"The document is too large to be shown: more than %1 %2 (at most %3)."};
    case TReportText::CountedLines: return {u"Zeilen", u"lines"};
    case TReportText::CountedPicturePixels: return {u"Bildpunkte in Bildern", u"pixels of pictures"};
    case TReportText::CountedTableCells: return {u"Tabellenzellen", u"table cells"};
    case TReportText::DocumentTooLong:
        return {u"Das Dokument ist zu lang, um es in Seiten aufzuteilen.",
                u"The document is too long to be divided into pages."};
    // The wording ends in " : " because the caller appends the file name straight after it.
    case TReportText::LoadFailed: return {u"Laden fehlgeschlagen : ", u"Loading failed : "};
    case TReportText::SaveFailed: return {u"Speichern fehlgeschlagen : ", u"Saving failed : "};
    case TReportText::ExportFailed: return {u"Export fehlgeschlagen : ", u"Export failed : "};
    case TReportText::ImportFailed: return {u"Import fehlgeschlagen : ", u"Import failed : "};
    case TReportText::Count: break;
    }
    return {u"", u""};
}

} // namespace

QString ReportText(TReportText text, bool german)
{
    return Texts(text).Pick(german);
}

QString ReportText(TReportText text)
{
    return ReportText(text, platform::PlatformDialogsGerman());
}

} // namespace reports
