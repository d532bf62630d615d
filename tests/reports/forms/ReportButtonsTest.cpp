// The table window's word-processor and spreadsheet buttons with the real
// back ends: each click writes one report file and hands it to the document
// opener; a report that cannot be shown ends in message 120.
#include "evaluation/forms/ZT_TbAus.h"

#include "platform/Clipboard.h"
#include "platform/LocaleFormats.h"
#include "platform/PlatformTexts.h"
#include "reports/CellValueScan.h"
#include "reports/ReportFiles.h"
#include "reports/RtfReader.h"
#include "reports/ZT_BerEx.h"
#include "reports/ZT_BerWd.h"
#include "reports/ZT_BerXL.h"
#include "support/ExternalTools.h"
#include "support/FakeHooks.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

class ReportButtonsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The report code now reads a comma as the decimal separator whatever the machine's
        // locale, so cell texts such as "12346,25" count as numbers. TearDown passes an empty
        // QChar to drop the override.
        reports::SetSystemDecimalSeparatorOverride(QLatin1Char(','));
        NumberFormatText = QStringLiteral("0");
        // Registering a null factory returns the one registered before. Both are kept so TearDown
        // can put them back after the form is gone.
        savedWord = RegisterReportFactory(ReportKindWordProcessor, nullptr);
        savedSheet = RegisterReportFactory(ReportKindSpreadsheet, nullptr);
        InstallReportBackends();
        DefaultTableOutputParams(params);
        form = std::make_unique<TTabAus_Form>();
        form->InitTableWindow(params);
        auto& grid = form->Model().Grid();
        // Five columns by four rows, with the first two columns and the header row fixed. The loop
        // below fills exactly these 4 × 5 cells.
        grid.SetColCount(5);
        grid.SetRowCount(4);
        grid.SetFixedCols(2);
        grid.SetFixedRows(1);
        // Row 0 is the header. The numbers use the comma set above, and row 2 has an empty
        // Differenz cell between two numbers.
        const QStringList rows[] = {{"", "Zeit", "Zählerstand", "Differenz", "Status"},
                                    {"", "01.02.2005 06:00", "12346,25", "1,50", "0"},
                                    {"1", "01.02.2005 06:15", "12347,75", "", "1"},
                                    {"", "01.02.2005 06:30", "12349,00", "1,25", "0"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                grid.SetCell(c, r, rows[r][c]);
        // Column 0 gets width zero, so the "1" in its third row sits in a column with no width.
        grid.SetColWidth(0, 0);
        form->AddTitleLine(QStringLiteral("Zählerstände Gerät 0012345"));
        form->AddTitleLine(QStringLiteral("Zeitraum 01.02.2005 bis 02.02.2005"));
    }
    void TearDown() override
    {
        // The form goes first, while the installed back ends are still registered. The factories
        // saved in SetUp are restored only after that.
        form.reset();
        RegisterReportFactory(ReportKindWordProcessor, savedWord);
        RegisterReportFactory(ReportKindSpreadsheet, savedSheet);
        reports::SetSystemDecimalSeparatorOverride(QChar());
    }

    // tmp is declared before the guard, so the folder exists when TMPDIR is pointed at it. Because
    // members end in reverse order, TMPDIR is restored before the folder is deleted.
    QTemporaryDir tmp;
    testsupport::EnvGuard tmpdir{"TMPDIR", tmp.path()};
    // Records the documents handed to the opener, the numbered messages and the message boxes that
    // the tests count.
    testsupport::FakeHooks hooks;
    platform::TScopedClipboard clipboard;
    // Fixes the date and time formats for the test's life so they match the dd.MM.yyyy HH:mm time
    // stamps in the grid.
    platform::ScopedLocaleFormats formats{
        platform::LocaleFormats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"))};
    TTableOutputParams params;
    std::unique_ptr<TTabAus_Form> form;
    TReportFactory savedWord, savedSheet;
};

} // namespace

TEST_F(ReportButtonsTest, WordButtonWritesTheRtfReportAndOpensItOnce)
{
    form->WordExportKnopfClick();
    ASSERT_EQ(hooks.openedDocuments.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages.empty());
    const QString file = hooks.openedDocuments[0];
    EXPECT_TRUE(file.endsWith(QStringLiteral(".rtf")));
    // The form's report must be the word-processor kind, and its first line must be the first
    // title line.
    ASSERT_NE(dynamic_cast<TBer_Intf_MsWord97*>(Ber_Intf.Report()), nullptr);
    EXPECT_EQ(Ber_Intf->GetLine(0), QStringLiteral("Zählerstände Gerät 0012345"));

    QTextDocument doc;
    // Reads the RTF back as a document and looks in its plain text for both titles, a header, a
    // time stamp and numbers in their comma form.
    ASSERT_TRUE(rtf::LoadRtfFile(file, &doc));
    const QString text = doc.toPlainText();
    for (const char* t : {"Zählerstände Gerät 0012345", "Zeitraum 01.02.2005 bis 02.02.2005", "Zählerstand",
                          "01.02.2005 06:15", "12349,00", "1,25"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

    // The next export frees this report; its file stays for the user.
    form->WordExportKnopfClick();
    // A second click writes a new file instead of reusing the first, and the first file stays on
    // disk.
    ASSERT_EQ(hooks.openedDocuments.size(), 2u);
    EXPECT_NE(hooks.openedDocuments[1], file);
    EXPECT_TRUE(QFile::exists(file));
    // Destroying the form releases the report held in Ber_Intf, while the second report file stays
    // on disk.
    form.reset();
    EXPECT_FALSE(Ber_Intf.HasReport());
    EXPECT_TRUE(QFile::exists(hooks.openedDocuments[1]));
}

TEST_F(ReportButtonsTest, SpreadsheetButtonWritesTheXlsxReportAndOpensItOnce)
{
    // The sheet XML is read out of the xlsx archive with unzip, so without it the test skips, or
    // fails under CI.
    REQUIRE_TOOL("unzip");
    form->ExcelExportKnopfClick();
    ASSERT_EQ(hooks.openedDocuments.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages.empty());
    const QString file = hooks.openedDocuments[0];
    EXPECT_TRUE(file.endsWith(QStringLiteral(".xlsx")));
    // unzip -p prints the archive member xl/worksheets/sheet1.xml to standard output, which
    // runTool keeps in r.out.
    const auto r = testsupport::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file,
                                                                  QStringLiteral("xl/worksheets/sheet1.xml")});
    const QString sheet = QString::fromUtf8(r.out);
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Zählerstände Gerät 0012345</t>"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>Zeitraum 01.02.2005 bis 02.02.2005</t>")));
    // The time stamp 01.02.2005 06:30 is a date-time.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<v>38384\\.270833\\d*</v>"))));
    // Stored numbers use a point, so the text "12346,25" must arrive as the value 12346.25.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>12346.25</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>1.25</v>")));
}

TEST_F(ReportButtonsTest, ReportNoProgramOpenedSaysWhereItIsAndAReportNotWrittenShowsMessage120)
{
    // Written but opened by no program: one message naming the file, the
    // same for both kinds; message 120 would say the report failed.
    hooks.openDocumentResult = false;
    form->WordExportKnopfClick();
    form->ExcelExportKnopfClick();
    // Both files reach the opener, which answers false each time. The result must be one message
    // box per file, not a numbered message.
    ASSERT_EQ(hooks.openedDocuments.size(), 2u);
    EXPECT_TRUE(hooks.kindMessages.empty()) << hooks.lastMessageText().toStdString();
    ASSERT_EQ(hooks.messageBoxes.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const QString file = hooks.openedDocuments[i];
        // A path starting with '/' is absolute on this platform, so the message tells the user
        // exactly where the file is.
        EXPECT_TRUE(file.startsWith(QLatin1Char('/')));
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(hooks.messageBoxes[i].Text.contains(file)) << hooks.messageBoxes[i].Text.toStdString();
    }
    EXPECT_TRUE(hooks.openedDocuments[0].endsWith(QStringLiteral(".rtf")));
    EXPECT_TRUE(hooks.openedDocuments[1].endsWith(QStringLiteral(".xlsx")));

    // A report folder that cannot be made: nothing is written or opened,
    // message 120.
    testsupport::writeFile(tmp.filePath(QStringLiteral("plain")), "x");
    // TMPDIR now names a plain file, so no report folder can be made below it. This guard ends
    // before the fixture's own TMPDIR guard.
    testsupport::EnvGuard broken("TMPDIR", tmp.filePath(QStringLiteral("plain")));
    // The opener would succeed again, so anything shown now comes from the failed write.
    hooks.openDocumentResult = true;
    form->WordExportKnopfClick();
    // Still two: this click opened nothing. One numbered message is the only new output, and no
    // message box is added.
    EXPECT_EQ(hooks.openedDocuments.size(), 2u);
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages[0].Text.contains(QStringLiteral("Fehler beim Erstellen des Berichtes")));
    EXPECT_EQ(hooks.messageBoxes.size(), 2u);
}

// A report whose file a full disk cuts off: message 120 names the file with
// its full path and the reason, and no empty file stays in the report folder.
TEST_F(ReportButtonsTest, AReportOnAFullDiskNamesItsFileAndTheReason)
{
    // German dialog texts make the disk-full reason appear in German. The scope guard resets the
    // language even when an ASSERT ends the test early.
    platform::SetPlatformDialogsGerman(true);
    const auto resetLanguage = qScopeGuard([] { platform::ResetPlatformDialogsLanguage(); });
    // The folder is read before the disk is filled, and each expected message begins with it.
    const QString folder = reports::ReportDirectory();
    ASSERT_FALSE(folder.isEmpty());
    {
        // Both clicks run while the TFullDisk object lives. The block ends it before any check.
        testsupport::TFullDisk full(100);
        form->WordExportKnopfClick();
        form->ExcelExportKnopfClick();
    }
    EXPECT_TRUE(hooks.openedDocuments.empty());
    ASSERT_EQ(hooks.kindMessages.size(), 2u);
    const char* extensions[] = {".rtf", ".xlsx"};
    for (std::size_t i = 0; i < 2; ++i) {
        const QString text = hooks.kindMessages[i].Text;
        // The message must hold the German prefix, the report folder and a file name beginning
        // with Bericht-, then end in the extension and the reason.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Fehler beim Erstellen des Berichtes ") + folder
                                    + QStringLiteral("Bericht-")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1String(extensions[i])
                                  + QStringLiteral(" (kein Speicherplatz mehr auf dem Datenträger) aufgetreten.")))
            << text.toStdString();
    }
    // Hidden files count too, so any partly written or temporary file left behind by the failed
    // writes fails this check.
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
