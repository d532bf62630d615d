/*
 * Gives every TEvaluationText its German and English wording. Texts holds the pairs in one switch,
 * and the two EvaluationText overloads pick one text of the pair, either in the language asked for
 * or in the language of the platform's dialogs. The Evaluator's notes and reasons are put together
 * from these pieces.
 */
#include "evaluation/EvaluationTexts.h"

#include "platform/PlatformTexts.h"
#include "platform/TextPair.h"

namespace {

// An enumerator not handled here, or Count, falls through to the pair of empty strings.
platform::TTextPair Texts(TEvaluationText text)
{
    switch (text) {
    case TEvaluationText::OverviewFull:
        return {u"Die Dateiübersicht ist mit %1 Zeilen voll: In der Geräteauswahl fehlen %2 %3 ganz oder zum Teil (%4 %5).",
                u"The file overview is full at %1 rows: the device selection lacks %2 %3 wholly or in part (%4 %5)."};
    case TEvaluationText::ArchiveFile: return {u"Archivdatei", u"archive file"};
    case TEvaluationText::ArchiveFiles: return {u"Archivdateien", u"archive files"};
    case TEvaluationText::Channel: return {u"Kanal", u"channel"};
    case TEvaluationText::Channels: return {u"Kanäle", u"channels"};
    case TEvaluationText::FilesGiveNoDevice:
        return {u"Diese Dateien in %1 ergeben kein Gerät (kein Dateikopf mit Geräte-Nr.):",
                u"These files in %1 yield no device (no header with a device number):"};
    case TEvaluationText::FilesCannotBeRead:
        return {u"Diese Dateien in %1 können nicht gelesen werden:", u"These files in %1 cannot be read:"};
    // EvaluationNote names five left-out archives and counts the rest with this text; with 8
    // archives left out it ends in "… and 3 more".
    case TEvaluationText::AndSomeMore: return {u"… und %1 weitere", u"… and %1 more"};
    // UnreadableLinesNote takes this text for a count of exactly 1 and the plural text below for
    // more; a count of 0 or less gives no note.
    case TEvaluationText::OneLineUnreadable:
        return {u"Hinweis: 1 Datenzeile der gewählten Archive konnte nicht gelesen werden (Zeitstempel nicht lesbar).",
                u"Note: 1 data line of the chosen archives could not be read (time stamp not readable)."};
    case TEvaluationText::SomeLinesUnreadable:
        return {u"Hinweis: %1 Datenzeilen der gewählten Archive konnten nicht gelesen werden (Zeitstempel nicht lesbar).",
                u"Note: %1 data lines of the chosen archives could not be read (time stamp not readable)."};
    // EvaluationNote puts this text only before the first sentence of an empty note, because the
    // unreadable-lines sentences already begin with "Note: ".
    case TEvaluationText::NotePrefix: return {u"Hinweis: ", u"Note: "};
    case TEvaluationText::OneReadingReplaced:
        return {u"1 Messwert wurde durch einen späteren desselben Zeitpunkts ersetzt.",
                u"1 reading was replaced by a later one of the same time."};
    case TEvaluationText::SomeReadingsReplaced:
        return {u"%1 Messwerte wurden durch spätere desselben Zeitpunkts ersetzt.",
                u"%1 readings were replaced by later ones of the same time."};
    case TEvaluationText::OneLastLineIncomplete:
        return {u"Die unvollständige letzte Zeile eines Archivs wurde nicht gelesen.",
                u"The incomplete last line of one archive was not read."};
    case TEvaluationText::SomeLastLinesIncomplete:
        return {u"Die unvollständigen letzten Zeilen von %1 Archiven wurden nicht gelesen.",
                u"The incomplete last lines of %1 archives were not read."};
    // Each archive's reason is either ChangedSinceScan or NoLongerReadable holding one of the Read
    // texts below.
    case TEvaluationText::ArchivesLeftOut:
        return {u"Nicht ausgewertet: %1. „Aktualisieren“ liest das Verzeichnis neu ein.",
                u"Not evaluated: %1. “Update” reads the folder anew."};
    case TEvaluationText::ChangedSinceScan: return {u"seit dem Einlesen geändert", u"changed since the scan"};
    // The %1 comes from UnreadableReason. For example, an open that fails with EACCES gives "no
    // longer readable: permission denied".
    case TEvaluationText::NoLongerReadable: return {u"nicht mehr lesbar: %1", u"no longer readable: %1"};
    case TEvaluationText::ReadNotFound: return {u"nicht gefunden", u"not found"};
    case TEvaluationText::ReadNoPermission: return {u"keine Berechtigung", u"permission denied"};
    case TEvaluationText::ReadIsFolder: return {u"ein Ordner", u"a folder"};
    case TEvaluationText::ReadNotAFile: return {u"keine reguläre Datei", u"not a regular file"};
    case TEvaluationText::ReadEmpty: return {u"leer", u"empty"};
    case TEvaluationText::ReadPathNotFolder:
        return {u"ein Teil des Pfads ist kein Ordner", u"a part of the path is no folder"};
    // OpenFailureReason falls back to this text for any error number it does not map to a text of
    // its own.
    case TEvaluationText::ReadSystemError: return {u"Systemfehler %1", u"system error %1"};
    case TEvaluationText::SettingsKeptInTemporaryFolder:
        return {u"Die Einstellungen können nicht an ihrem üblichen Ort gespeichert werden: %1. Sie werden im Ordner %2 gespeichert, der beim Neustart des Rechners geleert werden kann.",
                u"The settings cannot be kept in their usual place: %1. They are kept in the folder %2, which may be emptied when the computer restarts."};
    case TEvaluationText::ArchiveFolderUnreadable:
        return {u"Das Archivverzeichnis %1 kann nicht gelesen werden (%2). Bitte wählen Sie ein anderes.",
                u"The archive folder %1 cannot be read (%2). Please choose another one."};
    case TEvaluationText::NoDisplaySet:
        return {u"%1: keine Anzeige: weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.",
                u"%1: no display: neither DISPLAY nor WAYLAND_DISPLAY is set."};
    case TEvaluationText::DisplayUnreachable:
        return {u"%1: die Anzeige %2 ist nicht erreichbar.",
                u"%1: cannot connect to the display %2."};
    // Count only marks the number of texts and has no wording of its own.
    case TEvaluationText::Count: break;
    }
    return {u"", u""};
}

} // namespace

QString EvaluationText(TEvaluationText text, bool german)
{
    return Texts(text).Pick(german);
}

QString EvaluationText(TEvaluationText text)
{
    // The language follows platform::PlatformDialogsGerman, so these texts match the platform's
    // dialogs.
    return EvaluationText(text, platform::PlatformDialogsGerman());
}
