// The program's own texts, each in both languages, chosen by the program's
// language as the platform's dialogs are.
#include "platform/OwnTexts.h"
#include "platform/PlatformTexts.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using platform::TOwnText;

namespace {

struct TExpected {
    TOwnText Id;
    const char16_t* German;
    const char16_t* English;
};

const TExpected Expected[] = {
    {TOwnText::PagesDoNotExist, u"Die Seiten %1 bis %2 gibt es nicht: die Ausgabe hat %3.",
     u"There are no pages %1 to %2: the printout has %3."},
    {TOwnText::NothingPrintedNoPages,
     u"Es wurde nichts gedruckt: die Seiten %1 bis %2 gibt es nicht, die Ausgabe hat %3.",
     u"Nothing was printed: there are no pages %1 to %2, the printout has %3."},
    {TOwnText::NothingPrintedNoRows, u"Es wurde nichts gedruckt: die Tabelle hat keine Zeilen.",
     u"Nothing was printed: the table has no rows."},
    {TOwnText::OnlyOnePage, u"nur eine Seite", u"only one page"},
    {TOwnText::SomePages, u"%1 Seiten", u"%1 pages"},
    {TOwnText::NotOnThePaper, u"Nicht auf dem Papier: %1 (%2 nimmt mehr Spalten auf)",
     u"Not on the paper: %1 (%2 takes more columns)"},
    {TOwnText::RemedyLandscapeOrSmallerFont, u"Querformat oder eine kleinere Schrift", u"Landscape or a smaller font"},
    {TOwnText::RemedySmallerFont, u"eine kleinere Schrift", u"a smaller font"},
    {TOwnText::NthColumn, u"%1. Spalte", u"column %1"},
    {TOwnText::ReportNotOpened, u"Die Datei wurde gespeichert, aber kein Programm hat sie geöffnet:\n%1",
     u"The file was saved, but no program opened it:\n%1"},
    {TOwnText::FileNotWritten, u"Die Datei: %1 konnte nicht geschrieben werden (%2).", u"The file %1 could not be written (%2)."},
    {TOwnText::DocumentTooLarge, u"Das Dokument ist zu groß, um es anzuzeigen: mehr als %1 %2 (höchstens %3).",
     u"The document is too large to be shown: more than %1 %2 (at most %3)."},
    {TOwnText::CountedLines, u"Zeilen", u"lines"},
    {TOwnText::CountedPicturePixels, u"Bildpunkte in Bildern", u"pixels of pictures"},
    {TOwnText::CountedTableCells, u"Tabellenzellen", u"table cells"},
    {TOwnText::DocumentTooLong, u"Das Dokument ist zu lang, um es in Seiten aufzuteilen.",
     u"The document is too long to be divided into pages."},
    {TOwnText::LoadFailed, u"Laden fehlgeschlagen : ", u"Loading failed : "},
    {TOwnText::SaveFailed, u"Speichern fehlgeschlagen : ", u"Saving failed : "},
    {TOwnText::ExportFailed, u"Export fehlgeschlagen : ", u"Export failed : "},
    {TOwnText::ImportFailed, u"Import fehlgeschlagen : ", u"Import failed : "},
    {TOwnText::ErrorCaption, u"Fehler", u"Error"},
    {TOwnText::OverviewFull,
     u"Die Dateiübersicht ist mit %1 Zeilen voll: In der Geräteauswahl fehlen %2 %3 ganz oder zum Teil (%4 %5).",
     u"The file overview is full at %1 rows: the device selection lacks %2 %3 wholly or in part (%4 %5)."},
    {TOwnText::ArchiveFile, u"Archivdatei", u"archive file"},
    {TOwnText::ArchiveFiles, u"Archivdateien", u"archive files"},
    {TOwnText::Channel, u"Kanal", u"channel"},
    {TOwnText::Channels, u"Kanäle", u"channels"},
    {TOwnText::FilesGiveNoDevice, u"Diese Dateien in %1 ergeben kein Gerät (kein Dateikopf mit Geräte-Nr.):",
     u"These files in %1 yield no device (no header with a device number):"},
    {TOwnText::FilesCannotBeRead, u"Diese Dateien in %1 können nicht gelesen werden:",
     u"These files in %1 cannot be read:"},
    {TOwnText::AndSomeMore, u"… und %1 weitere", u"… and %1 more"},
    {TOwnText::OneLineUnreadable,
     u"Hinweis: 1 Datenzeile der gewählten Archive konnte nicht gelesen werden (Zeitstempel nicht lesbar).",
     u"Note: 1 data line of the chosen archives could not be read (time stamp not readable)."},
    {TOwnText::SomeLinesUnreadable,
     u"Hinweis: %1 Datenzeilen der gewählten Archive konnten nicht gelesen werden (Zeitstempel nicht lesbar).",
     u"Note: %1 data lines of the chosen archives could not be read (time stamp not readable)."},
    {TOwnText::NotePrefix, u"Hinweis: ", u"Note: "},
    {TOwnText::OneReadingReplaced, u"1 Messwert wurde durch einen späteren desselben Zeitpunkts ersetzt.",
     u"1 reading was replaced by a later one of the same time."},
    {TOwnText::SomeReadingsReplaced, u"%1 Messwerte wurden durch spätere desselben Zeitpunkts ersetzt.",
     u"%1 readings were replaced by later ones of the same time."},
    {TOwnText::ArchivesLeftOut, u"Nicht ausgewertet: %1. „Aktualisieren“ liest das Verzeichnis neu ein.",
     u"Not evaluated: %1. “Update” reads the folder anew."},
    {TOwnText::ChangedSinceScan, u"seit dem Einlesen geändert", u"changed since the scan"},
    {TOwnText::NoLongerReadable, u"nicht mehr lesbar: %1", u"no longer readable: %1"},
    {TOwnText::ReadNotFound, u"nicht gefunden", u"not found"},
    {TOwnText::ReadNoPermission, u"keine Berechtigung", u"permission denied"},
    {TOwnText::ReadIsFolder, u"ein Ordner", u"a folder"},
    {TOwnText::ReadNotAFile, u"keine reguläre Datei", u"not a regular file"},
    {TOwnText::ReadEmpty, u"leer", u"empty"},
    {TOwnText::ReadPathNotFolder, u"ein Teil des Pfads ist kein Ordner", u"a part of the path is no folder"},
    {TOwnText::ReadSystemError, u"Systemfehler %1", u"system error %1"},
};

QSet<QString> Placeholders(const QString& text)
{
    QSet<QString> out;
    static const QRegularExpression number(QStringLiteral("%\\d"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured());
    return out;
}

} // namespace

TEST(OwnTexts, EveryTextInBothLanguagesFollowsTheProgramsLanguage)
{
    ASSERT_EQ(std::size(Expected), std::size_t(TOwnText::Count)) << "every text has its row";
    testsupport::ProgramLanguage language(true);
    for (const TExpected& e : Expected) {
        const QString german = QString::fromUtf16(e.German);
        const QString english = QString::fromUtf16(e.English);
        SCOPED_TRACE(english.toStdString());
        language.Set(true);
        EXPECT_EQ(platform::OwnText(e.Id), german);
        language.Set(false);
        EXPECT_EQ(platform::OwnText(e.Id), english);
        EXPECT_EQ(platform::OwnText(e.Id, true), german);
        EXPECT_EQ(platform::OwnText(e.Id, false), english);
        // Filled the same way in either language.
        EXPECT_EQ(Placeholders(german), Placeholders(english));
    }

    // How many pages, as the range messages say it.
    language.Set(true);
    EXPECT_EQ(platform::PagesText(1), QStringLiteral("nur eine Seite"));
    EXPECT_EQ(platform::PagesText(1457), QStringLiteral("1457 Seiten"));
    language.Set(false);
    EXPECT_EQ(platform::PagesText(1), QStringLiteral("only one page"));
    EXPECT_EQ(platform::PagesText(1457), QStringLiteral("1457 pages"));
}
