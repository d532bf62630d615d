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
    case TOwnText::NotOnThePaper:
        return {u"Nicht auf dem Papier: %1 (%2 nimmt mehr Spalten auf)",
                u"Not on the paper: %1 (%2 takes more columns)"};
    case TOwnText::RemedyLandscapeOrSmallerFont:
        return {u"Querformat oder eine kleinere Schrift", u"Landscape or a smaller font"};
    case TOwnText::RemedySmallerFont: return {u"eine kleinere Schrift", u"a smaller font"};
    case TOwnText::NthColumn: return {u"%1. Spalte", u"column %1"};
    case TOwnText::ReportNotOpened:
        return {u"Die Datei wurde gespeichert, aber kein Programm hat sie geöffnet:\n%1",
                u"The file was saved, but no program opened it:\n%1"};
    case TOwnText::FileNotWritten:
        return {u"Die Datei: %1 konnte nicht geschrieben werden (%2).", u"The file %1 could not be written (%2)."};
    case TOwnText::DocumentTooLarge:
        return {u"Das Dokument ist zu groß, um es anzuzeigen: mehr als %1 %2 (höchstens %3).",
                u"The document is too large to be shown: more than %1 %2 (at most %3)."};
    case TOwnText::CountedLines: return {u"Zeilen", u"lines"};
    case TOwnText::CountedPicturePixels: return {u"Bildpunkte in Bildern", u"pixels of pictures"};
    case TOwnText::CountedTableCells: return {u"Tabellenzellen", u"table cells"};
    case TOwnText::DocumentTooLong:
        return {u"Das Dokument ist zu lang, um es in Seiten aufzuteilen.",
                u"The document is too long to be divided into pages."};
    case TOwnText::LoadFailed: return {u"Laden fehlgeschlagen : ", u"Loading failed : "};
    case TOwnText::SaveFailed: return {u"Speichern fehlgeschlagen : ", u"Saving failed : "};
    case TOwnText::ExportFailed: return {u"Export fehlgeschlagen : ", u"Export failed : "};
    case TOwnText::ImportFailed: return {u"Import fehlgeschlagen : ", u"Import failed : "};
    case TOwnText::ErrorCaption: return {u"Fehler", u"Error"};
    case TOwnText::OverviewFull:
        return {u"Die Dateiübersicht ist mit %1 Zeilen voll: In der Geräteauswahl fehlen %2 %3 ganz oder zum Teil (%4 %5).",
                u"The file overview is full at %1 rows: the device selection lacks %2 %3 wholly or in part (%4 %5)."};
    case TOwnText::ArchiveFile: return {u"Archivdatei", u"archive file"};
    case TOwnText::ArchiveFiles: return {u"Archivdateien", u"archive files"};
    case TOwnText::Channel: return {u"Kanal", u"channel"};
    case TOwnText::Channels: return {u"Kanäle", u"channels"};
    case TOwnText::FilesGiveNoDevice:
        return {u"Diese Dateien in %1 ergeben kein Gerät (kein Dateikopf mit Geräte-Nr.):",
                u"These files in %1 yield no device (no header with a device number):"};
    case TOwnText::FilesCannotBeRead:
        return {u"Diese Dateien in %1 können nicht gelesen werden:", u"These files in %1 cannot be read:"};
    case TOwnText::AndSomeMore: return {u"… und %1 weitere", u"… and %1 more"};
    case TOwnText::OneLineUnreadable:
        return {u"Hinweis: 1 Datenzeile der gewählten Archive konnte nicht gelesen werden (Zeitstempel nicht lesbar).",
                u"Note: 1 data line of the chosen archives could not be read (time stamp not readable)."};
    case TOwnText::SomeLinesUnreadable:
        return {u"Hinweis: %1 Datenzeilen der gewählten Archive konnten nicht gelesen werden (Zeitstempel nicht lesbar).",
                u"Note: %1 data lines of the chosen archives could not be read (time stamp not readable)."};
    case TOwnText::NotePrefix: return {u"Hinweis: ", u"Note: "};
    case TOwnText::OneReadingReplaced:
        return {u"1 Messwert wurde durch einen späteren desselben Zeitpunkts ersetzt.",
                u"1 reading was replaced by a later one of the same time."};
    case TOwnText::SomeReadingsReplaced:
        return {u"%1 Messwerte wurden durch spätere desselben Zeitpunkts ersetzt.",
                u"%1 readings were replaced by later ones of the same time."};
    case TOwnText::ArchivesLeftOut:
        return {u"Nicht ausgewertet: %1. „Aktualisieren“ liest das Verzeichnis neu ein.",
                u"Not evaluated: %1. “Update” reads the folder anew."};
    case TOwnText::ChangedSinceScan: return {u"seit dem Einlesen geändert", u"changed since the scan"};
    case TOwnText::NoLongerReadable: return {u"nicht mehr lesbar: %1", u"no longer readable: %1"};
    case TOwnText::ReadNotFound: return {u"nicht gefunden", u"not found"};
    case TOwnText::ReadNoPermission: return {u"keine Berechtigung", u"permission denied"};
    case TOwnText::ReadIsFolder: return {u"ein Ordner", u"a folder"};
    case TOwnText::ReadNotAFile: return {u"keine reguläre Datei", u"not a regular file"};
    case TOwnText::ReadEmpty: return {u"leer", u"empty"};
    case TOwnText::ReadPathNotFolder: return {u"ein Teil des Pfads ist kein Ordner", u"a part of the path is no folder"};
    case TOwnText::ReadSystemError: return {u"Systemfehler %1", u"system error %1"};
    case TOwnText::Count: break;
    }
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
    return pages == 1 ? OwnText(TOwnText::OnlyOnePage) : OwnText(TOwnText::SomePages).arg(pages);
}

} // namespace platform
