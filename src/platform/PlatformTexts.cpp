/*
 * Holds the texts of the platform's dialogs and its reasons for failed writes as German and
 * English pairs, and decides which of the two languages they speak. The choice is kept in one
 * process-wide optional. SetPlatformDialogsGerman fills it and ResetPlatformDialogsLanguage
 * empties it. While it is empty, every call of PlatformDialogsGerman asks the user's locale again.
 * PlatformText picks from the pair by that answer, or by the language the caller passes.
 */
#include "platform/PlatformTexts.h"

#include "platform/LocaleInfo.h"
#include "platform/TextPair.h"

#include <optional>

namespace platform {

namespace {

// The choice lives in a function-local static, so it is made on first use and starts empty even
// when another file asks for it during its own static initialization.
std::optional<bool>& ChosenGerman()
{
    static std::optional<bool> chosen;
    return chosen;
}

// Each pair holds the German text first and the English second. Letters after '&' mark the
// mnemonic, so the two languages may choose different letters. The switch has no default branch,
// so a value outside the enumeration reaches the empty pair at the end.
TTextPair Texts(TPlatformText text)
{
    switch (text) {
    case TPlatformText::PrintTitle: return {u"Drucken", u"Print"};
    case TPlatformText::PrinterSetupTitle: return {u"Druckereinrichtung", u"Print Setup"};
    case TPlatformText::PrinterGroup: return {u"Drucker", u"Printer"};
    case TPlatformText::PrinterName: return {u"&Name:", u"&Name:"};
    case TPlatformText::NoPrinterInstalled:
        return {u"Es ist kein Drucker installiert; die Ausgabe geht in eine PDF-Datei.",
                u"No printer is installed; the output goes into a PDF file."};
    case TPlatformText::PrintRange: return {u"Druckbereich", u"Print range"};
    case TPlatformText::AllPages: return {u"&Alles", u"&All"};
    case TPlatformText::PageNumbers: return {u"&Seiten", u"Pa&ges"};
    case TPlatformText::FromPage: return {u"von:", u"from:"};
    case TPlatformText::ToPage: return {u"bis:", u"to:"};
    case TPlatformText::PrintToFile: return {u"Ausgabe in &Datei umleiten", u"Print to fi&le"};
    case TPlatformText::Orientation: return {u"Ausrichtung", u"Orientation"};
    case TPlatformText::Portrait: return {u"&Hochformat", u"&Portrait"};
    case TPlatformText::Landscape: return {u"&Querformat", u"&Landscape"};
    case TPlatformText::Ok: return {u"OK", u"OK"};
    case TPlatformText::Cancel: return {u"Abbrechen", u"Cancel"};
    case TPlatformText::Yes: return {u"&Ja", u"&Yes"};
    case TPlatformText::No: return {u"&Nein", u"&No"};
    case TPlatformText::Retry: return {u"&Wiederholen", u"&Retry"};
    case TPlatformText::Abort: return {u"&Abbrechen", u"&Abort"};
    case TPlatformText::Ignore: return {u"&Ignorieren", u"&Ignore"};
    case TPlatformText::PdfFilter: return {u"PDF-Dateien (*.pdf)|*.pdf", u"PDF files (*.pdf)|*.pdf"};
    case TPlatformText::OpenReadOnly: return {u"Schreibgeschützt öffnen", u"Open read-only"};
    case TPlatformText::WriteNoSpace:
        return {u"kein Speicherplatz mehr auf dem Datenträger", u"no space left on the disk"};
    case TPlatformText::WriteNoPermission: return {u"keine Berechtigung zum Schreiben", u"no permission to write"};
    case TPlatformText::WriteReadOnly: return {u"der Datenträger ist schreibgeschützt", u"the disk is read-only"};
    case TPlatformText::WriteFolderMissing: return {u"der Ordner existiert nicht", u"the folder does not exist"};
    case TPlatformText::WritePathNotFolder:
        return {u"der Ordner existiert nicht, an seiner Stelle steht eine Datei",
                u"the folder does not exist, a file stands in its place"};
    case TPlatformText::WriteIsFolder: return {u"unter diesem Namen steht ein Ordner", u"a folder has this name"};
    case TPlatformText::WriteNotAFile:
        return {u"unter diesem Namen steht keine gewöhnliche Datei", u"this name is not an ordinary file"};
    case TPlatformText::WriteNameTooLong: return {u"der Name ist zu lang", u"the name is too long"};
    case TPlatformText::WriteLinkLoop:
        return {u"eine Verknüpfung im Pfad führt im Kreis", u"a link in the path leads round in a circle"};
    case TPlatformText::WriteIoError:
        return {u"Ein-/Ausgabefehler des Datenträgers", u"input/output error on the disk"};
    case TPlatformText::WriteIncomplete:
        return {u"die Datei wurde nicht vollständig geschrieben", u"the file was not written completely"};
    case TPlatformText::WriteNoName: return {u"kein Dateiname angegeben", u"no file name given"};
    case TPlatformText::WriteUnreadable:
        return {u"die vorhandene Datei kann nicht gelesen werden", u"the existing file cannot be read"};
    case TPlatformText::WriteFailed:
        return {u"die Datei konnte nicht geschrieben werden", u"the file could not be written"};
    // The %1 placeholder is left for the caller to fill with QString::arg, in both languages.
    case TPlatformText::WriteSystemError: return {u"Systemfehler %1", u"system error %1"};
    case TPlatformText::WriteFolderRefuses:
        return {u"der Ordner nimmt keine neuen Dateien auf", u"the folder does not take new files"};
    case TPlatformText::WriteNoMemory: return {u"nicht genügend Arbeitsspeicher", u"not enough memory"};
    case TPlatformText::WriteTooManyFiles: return {u"zu viele Dateien geöffnet", u"too many files are open"};
    case TPlatformText::WriteBusy: return {u"die Datei ist in Gebrauch", u"the file is in use"};
    case TPlatformText::WriteExists:
        return {u"eine Datei dieses Namens besteht schon", u"a file of this name exists already"};
    case TPlatformText::WriteNotSupported:
        return {u"das Dateisystem lässt dieses Schreiben nicht zu", u"the file system does not allow this write"};
    case TPlatformText::WriteNoDevice: return {u"das Laufwerk ist nicht verfügbar", u"the drive is not available"};
    case TPlatformText::WriteConnectionLost:
        return {u"die Verbindung zum Speicherort ist unterbrochen", u"the connection to the storage place is lost"};
    case TPlatformText::WriteLibraryError:
        // This reason also holds %1, filled by the caller.
        return {u"die Bibliothek des Dateiformats meldet Fehler %1", u"the file format's library reports error %1"};
    }
    // An unknown value gives an empty text in both languages rather than a wrong one.
    return {u"", u""};
}

} // namespace

bool PlatformDialogsGerman()
{
    // A choice that was made wins, whether it says German or not, and the locale is then not asked
    // at all.
    if (const std::optional<bool>& chosen = ChosenGerman(); chosen.has_value())
        return *chosen;
    // Otherwise only the first two letters of the locale's abbreviation count, compared with "DE"
    // without regard to case: "DEU" and "deu" both give German, and "ENU" gives English. An
    // abbreviation shorter than two letters never matches.
    return UserLanguageAbbreviation().left(2).compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0;
}

void SetPlatformDialogsGerman(bool german)
{
    // The choice holds for the whole process until it is reset. Texts fetched before the call keep
    // the language they were fetched in.
    ChosenGerman() = german;
}

void ResetPlatformDialogsLanguage()
{
    // After this, the next call of PlatformDialogsGerman decides by the locale again.
    ChosenGerman().reset();
}

QString PlatformText(TPlatformText text)
{
    // The language is looked up anew on each call, so a later SetPlatformDialogsGerman changes
    // every text fetched after it.
    return Texts(text).Pick(PlatformDialogsGerman());
}

QString PlatformText(TPlatformText text, bool german)
{
    // This overload ignores the process-wide choice entirely.
    return Texts(text).Pick(german);
}

} // namespace platform
