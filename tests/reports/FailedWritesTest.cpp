// Every writer of the program, when its file cannot be written, names the
// file with its full path, the system's error number and the reason the user
// can act on (a full disk, a folder that does not exist, a folder that takes
// no files, a file where a folder should be): in the program's language for
// its own texts, in German for the numbered messages, which are German in
// every language.
#include "evaluation/HeadTemplate.h"
#include "evaluation/LanguageModule.h"
#include "evaluation/TableCommands.h"
#include "output/ZT_TabDruck.h"
#include "platform/IniFile.h"
#include "platform/PlatformTexts.h"
#include "platform/PrintCanvas.h"
#include "platform/StringGrid.h"
#include "platform/WindowsMetafile.h"
#include "reports/Converters.h"
#include "reports/RichPrinter.h"
#include "reports/RtfExport.h"
#include "reports/Workbook.h"
#include "reports/WordRtf.h"
#include "reports/XlsxFile.h"
#include "support/FakeHooks.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

// Writes the writer's file at path; answers the failure it reports.
using TWrite = std::function<platform::TWriteFailure(const QString& path)>;

// Name labels each failed check, File is the file name joined to the folder under test, and Write
// runs the writer and returns the failure it recorded.
struct TWriter {
    const char* Name;
    const char* File;
    TWrite Write;
};

// Enough text to pass the limit of the full disk below.
QString LongText()
{
    return QString(300, QLatin1Char('x'));
}

// A 3×3 grid with one header row, each column 40 wide and each cell the first 60 characters of
// LongText.
void FillGrid(platform::TStringGridModel& g)
{
    g.SetRowCount(3);
    g.SetColCount(3);
    g.SetFixedRows(1);
    for (int c = 0; c < 3; ++c) {
        g.SetColWidth(c, 40);
        for (int r = 0; r < 3; ++r)
            g.SetCell(c, r, LongText().left(60));
    }
}

// With toFile the table goes to a print file at path and the PDF canvas gets an empty name.
// Without it the canvas itself writes the PDF at path. PrintTable must fail either way, and the
// failure is read from the printer object.
platform::TWriteFailure PrintTableTo(const QString& path, bool toFile)
{
    platform::TStringGridModel grid;
    FillGrid(grid);
    platform::TPdfCanvas pdf(toFile ? QString() : path, 96);
    TZT_TabDruck druck;
    QFont font;
    font.setPointSize(10);
    druck.SetTable(&grid, grid.ColCount(), font);
    druck.AusgabeGeraet = AG_Drucker;
    druck.DruckInDatei = toFile;
    druck.DruckDateiName = toFile ? path : QString();
    druck.Canvas = &pdf;
    druck.Breite = pdf.PageWidth();
    druck.Hoehe = pdf.PageHeight();
    EXPECT_FALSE(druck.PrintTable());
    return druck.WriteFailure();
}

const std::vector<TWriter>& Writers()
{
    // Built once on the first call and shared by every test. Each lambda makes its own input, so
    // no call depends on an earlier one.
    static const std::vector<TWriter> writers = {
        {"INI file", "settings.ini",
         [](const QString& path) {
             platform::IniFile ini(path);
             EXPECT_FALSE(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), LongText()));
             return ini.WriteFailure();
         }},
        {"HTML export", "STANDARD.HTM",
         [](const QString& path) {
             platform::TStringGridModel grid;
             FillGrid(grid);
             THtmlExportInput in;
             in.TitleLines = {LongText()};
             in.Grid = &grid;
             platform::TWriteFailure failure;
             EXPECT_NE(WriteHtmlFile(path, in, &failure), THtmlWriteResult::Ok);
             return failure;
         }},
        {"print file", "Tabelle.csv", [](const QString& path) { return PrintTableTo(path, true); }},
        {"table printout as PDF", "Tabelle.pdf", [](const QString& path) { return PrintTableTo(path, false); }},
        {"chart as metafile", "Diagramm.WMF",
         [](const QString& path) {
             platform::WindowsMetafile metafile(QSize(200, 100));
             {
                 QPainter painter(&metafile);
                 for (int i = 0; i < 20; ++i)
                     painter.drawLine(i, 0, 200 - i, 100);
             }
             platform::TWriteFailure failure;
             EXPECT_FALSE(metafile.saveToFile(path, &failure));
             return failure;
         }},
        {"report head template", "AV_HD_DEU.TXT",
         [](const QString& path) {
             THeadTemplate head;
             head.SetLines({LongText()});
             platform::TWriteFailure failure;
             EXPECT_FALSE(head.SaveHeadTemplateFile(path, &failure));
             return failure;
         }},
        {"language module script", "AV_FRA.RC",
         [](const QString& path) {
             TStringTableScript script;
             // The script is begun and finished before it is saved.
             script.Begin(QStringLiteral("valdran"), LongText());
             script.Finish();
             platform::TWriteFailure failure;
             EXPECT_FALSE(script.SaveToFile(path, &failure));
             return failure;
         }},
        {"spreadsheet report", "Bericht.xlsx",
         [](const QString& path) {
             reports::TWorkbook book;
             // 50 rows of 300 characters, far more than any other writer here.
             for (int r = 0; r < 50; ++r)
                 book.Sheet(0).SetText(r, 0, LongText());
             platform::TWriteFailure failure;
             EXPECT_FALSE(reports::WriteXlsxFile(book, path, &failure));
             return failure;
         }},
        {"word-processor report", "Bericht.rtf",
         [](const QString& path) {
             reports::TWpDocument doc;
             doc.TypeText(LongText());
             doc.TypeParagraph();
             platform::TWriteFailure failure;
             EXPECT_FALSE(reports::WriteWordRtfFile(doc, path, &failure));
             return failure;
         }},
        {"report editor's file", "Protokoll.rtf",
         [](const QString& path) {
             QTextDocument doc;
             doc.setPlainText(LongText());
             platform::TWriteFailure failure;
             EXPECT_FALSE(rtf::SaveRtfFile(doc, path, {}, &failure));
             return failure;
         }},
        {"report editor's export", "Protokoll.txt",
         [](const QString& path) {
             QTextDocument doc;
             doc.setPlainText(LongText());
             platform::TWriteFailure failure;
             EXPECT_FALSE(converters::ExportWithConverter(path, QStringLiteral("Textdokument"), doc, &failure));
             return failure;
         }},
        {"report editor's printout as PDF", "Protokoll.pdf",
         [](const QString& path) {
             // The target is shared with the printer, so its recorded failure stays readable after
             // Print has thrown. The user's message is taken from the ELinePrinter exception.
             auto target = std::make_shared<reports::TPdfRichTarget>(path, 96);
             reports::TRichPrinter printer(target);
             QTextDocument doc;
             doc.setPlainText(LongText());
             QString message;
             try {
                 printer.Print(doc, 1);
             } catch (const reports::ELinePrinter& e) {
                 message = e.Message();
             }
             // The message the user sees names the file and the reason too.
             EXPECT_TRUE(message.endsWith(target->WriteFailure().Text())) << message.toStdString();
             return target->WriteFailure();
         }},
    };
    return writers;
}

class FailedWrites : public ::testing::Test {
protected:
    // Dialogs start in English. The plain file "plain" gives the ENOTDIR test a file where a
    // folder is expected.
    FailedWrites()
    {
        platform::SetPlatformDialogsGerman(false);
        EXPECT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    }
    // Puts the dialog language back after every test, including the one that switches to German.
    ~FailedWrites() override { platform::ResetPlatformDialogsLanguage(); }

    // Runs every writer on the file in folder and checks what it reports.
    void Check(const QString& folder, int errorCode, const QString& german, const QString& english)
    {
        // The reason is expected in the language set when Check runs. Text(true) below always
        // expects the German reason.
        const QString reason = platform::PlatformDialogsGerman() ? german : english;
        for (const TWriter& w : Writers()) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(w.File);
            platform::TWriteFailure failure;
            {
                // The full disk exists only while the writer runs, so the checks after the block,
                // and any later test, have room again.
                std::unique_ptr<testsupport::TFullDisk> full;
                if (fullDisk)
                    full = std::make_unique<testsupport::TFullDisk>(200);
                failure = w.Write(path);
            }
            EXPECT_EQ(failure.FileName, path) << w.Name;
            EXPECT_EQ(failure.ErrorCode, errorCode) << w.Name;
            EXPECT_EQ(failure.Reason(), reason) << w.Name;
            // Text() is the path followed by the reason in brackets, for example "…/settings.ini
            // (no space left on the disk)".
            EXPECT_EQ(failure.Text(), path + QStringLiteral(" (") + reason + QLatin1Char(')')) << w.Name;
            EXPECT_EQ(failure.Text(true), path + QStringLiteral(" (") + german + QLatin1Char(')')) << w.Name;
        }
    }

    testsupport::ProgramSandbox sandbox;
    testsupport::FakeHooks hooks;
    QTemporaryDir dir;
    // Only the full-disk test sets this flag, before calling Check.
    bool fullDisk = false;
};

} // namespace

TEST_F(FailedWrites, AFullDiskIsNamed)
{
    fullDisk = true;
    // Under TFullDisk every writer must report EFBIG.
    Check(dir.path(), EFBIG, QStringLiteral("kein Speicherplatz mehr auf dem Datenträger"),
          QStringLiteral("no space left on the disk"));
    // Nothing half written is left behind; the INI file's lock file stays.
    EXPECT_EQ(testsupport::entriesOf(dir.path()),
              (QStringList{QStringLiteral("plain"), QStringLiteral("settings.ini.lock")}));
}

TEST_F(FailedWrites, AMissingFolderIsNamed)
{
    // The folder "fehlt" is never created, so each writer gets ENOENT.
    Check(dir.filePath(QStringLiteral("fehlt")), ENOENT, QStringLiteral("der Ordner existiert nicht"),
          QStringLiteral("the folder does not exist"));
}

// The kernel's own folders exist and answer "no such file" to a new one.
TEST_F(FailedWrites, AFolderThatTakesNoFilesIsNotCalledMissing)
{
    // /proc returns the same ENOENT as a missing folder but must give another reason, so the
    // number alone does not pick the reason.
    Check(QStringLiteral("/proc"), ENOENT, QStringLiteral("der Ordner nimmt keine neuen Dateien auf"),
          QStringLiteral("the folder does not take new files"));
}

TEST_F(FailedWrites, AFileInAFoldersPlaceIsNamedInTheProgramsLanguage)
{
    platform::SetPlatformDialogsGerman(true);
    Check(dir.filePath(QStringLiteral("plain")), ENOTDIR,
          QStringLiteral("der Ordner existiert nicht, an seiner Stelle steht eine Datei"),
          QStringLiteral("the folder does not exist, a file stands in its place"));
}
