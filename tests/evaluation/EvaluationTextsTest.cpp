// The archive scan's and the evaluator's own texts, each in both languages,
// chosen by the program's language.
#include "evaluation/EvaluationTexts.h"
#include "support/TextTableCheck.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a text key, then its German and its English text. Where a text takes arguments,
// both languages use the same numbered markers, so a caller fills them the same way in either
// language: OverviewFull carries %1 to %5 in both, SettingsKeptInTemporaryFolder %1 and %2. Counts
// come in pairs, one text for exactly one with the 1 written out and one with %1 for more, as
// OneReadingReplaced and SomeReadingsReplaced. NotePrefix stands alone; the evaluator test expects
// the note under the table as this prefix followed by one of the replacement texts.
const testsupport::TTextRow<TEvaluationText> Expected[] = {
    {TEvaluationText::OverviewFull,
     u"Die Dateiübersicht ist mit %1 Zeilen voll: In der Geräteauswahl fehlen %2 %3 ganz oder zum Teil (%4 %5).",
     u"The file overview is full at %1 rows: the device selection lacks %2 %3 wholly or in part (%4 %5)."},
    {TEvaluationText::ArchiveFile, u"Archivdatei", u"archive file"},
    {TEvaluationText::ArchiveFiles, u"Archivdateien", u"archive files"},
    {TEvaluationText::Channel, u"Kanal", u"channel"},
    {TEvaluationText::Channels, u"Kanäle", u"channels"},
    {TEvaluationText::FilesGiveNoDevice, u"Diese Dateien in %1 ergeben kein Gerät (kein Dateikopf mit Geräte-Nr.):",
     u"These files in %1 yield no device (no header with a device number):"},
    {TEvaluationText::FilesCannotBeRead, u"Diese Dateien in %1 können nicht gelesen werden:",
     u"These files in %1 cannot be read:"},
    {TEvaluationText::AndSomeMore, u"… und %1 weitere", u"… and %1 more"},
    {TEvaluationText::OneLineUnreadable,
     u"Hinweis: 1 Datenzeile der gewählten Archive konnte nicht gelesen werden (Zeitstempel nicht lesbar).",
     u"Note: 1 data line of the chosen archives could not be read (time stamp not readable)."},
    {TEvaluationText::SomeLinesUnreadable,
     u"Hinweis: %1 Datenzeilen der gewählten Archive konnten nicht gelesen werden (Zeitstempel nicht lesbar).",
     u"Note: %1 data lines of the chosen archives could not be read (time stamp not readable)."},
    {TEvaluationText::NotePrefix, u"Hinweis: ", u"Note: "},
    {TEvaluationText::OneReadingReplaced, u"1 Messwert wurde durch einen späteren desselben Zeitpunkts ersetzt.",
     u"1 reading was replaced by a later one of the same time."},
    {TEvaluationText::SomeReadingsReplaced, u"%1 Messwerte wurden durch spätere desselben Zeitpunkts ersetzt.",
     u"%1 readings were replaced by later ones of the same time."},
    {TEvaluationText::OneLastLineIncomplete, u"Die unvollständige letzte Zeile eines Archivs wurde nicht gelesen.",
     u"The incomplete last line of one archive was not read."},
    {TEvaluationText::SomeLastLinesIncomplete,
     u"Die unvollständigen letzten Zeilen von %1 Archiven wurden nicht gelesen.",
     u"The incomplete last lines of %1 archives were not read."},
    {TEvaluationText::ArchivesLeftOut, u"Nicht ausgewertet: %1. „Aktualisieren“ liest das Verzeichnis neu ein.",
     u"Not evaluated: %1. “Update” reads the folder anew."},
    {TEvaluationText::ChangedSinceScan, u"seit dem Einlesen geändert", u"changed since the scan"},
    {TEvaluationText::NoLongerReadable, u"nicht mehr lesbar: %1", u"no longer readable: %1"},
    {TEvaluationText::ReadNotFound, u"nicht gefunden", u"not found"},
    {TEvaluationText::ReadNoPermission, u"keine Berechtigung", u"permission denied"},
    {TEvaluationText::ReadIsFolder, u"ein Ordner", u"a folder"},
    {TEvaluationText::ReadNotAFile, u"keine reguläre Datei", u"not a regular file"},
    {TEvaluationText::ReadEmpty, u"leer", u"empty"},
    {TEvaluationText::ReadPathNotFolder, u"ein Teil des Pfads ist kein Ordner", u"a part of the path is no folder"},
    {TEvaluationText::ReadSystemError, u"Systemfehler %1", u"system error %1"},
    {TEvaluationText::SettingsKeptInTemporaryFolder,
     u"Die Einstellungen können nicht an ihrem üblichen Ort gespeichert werden: %1. Sie werden im Ordner %2 gespeichert, der beim Neustart des Rechners geleert werden kann.",
     u"The settings cannot be kept in their usual place: %1. They are kept in the folder %2, which may be emptied when the computer restarts."},
    {TEvaluationText::ArchiveFolderUnreadable,
     u"Das Archivverzeichnis %1 kann nicht gelesen werden (%2). Bitte wählen Sie ein anderes.",
     u"The archive folder %1 cannot be read (%2). Please choose another one."},
    {TEvaluationText::NoDisplaySet,
     u"%1: keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.",
     u"%1: no display: neither DISPLAY nor WAYLAND_DISPLAY is set."},
    {TEvaluationText::DisplayUnreachable,
     u"%1: die Anzeige %2 ist nicht erreichbar.",
     u"%1: cannot connect to the display %2."},
};

} // namespace

// The rows hold the texts written out in full, umlauts, typographic quotes and the ellipsis
// included, which is why they are UTF-16 literals. A changed wording in either language is
// expected to surface here as a mismatch until its row is changed too.
TEST(EvaluationTexts, EveryTextInBothLanguagesFollowsTheProgramsLanguage)
{
    // EvaluationText is wrapped in a generic lambda that forwards whatever arguments the shared
    // check passes. The check then gets one callable object whether EvaluationText is overloaded,
    // takes default arguments or is a template, none of which could be handed over by its bare
    // name.
    testsupport::ExpectEveryTextInBothLanguages(Expected, [](auto... a) { return EvaluationText(a...); });
}
