/*
 * Google Test cases that drive the report editor window TPrtForm through a fixture. The fixture
 * gives each test its own sandbox, fake hooks and program language. Each test queues answers in
 * the hooks for message boxes, file, print and page-setup dialogs, then triggers a form action. It
 * then checks what the form asked the hooks, its status panel texts, its modified mark and the
 * files it wrote. Most results are read back from disk, from a PDF through command-line tools, or
 * from the editor's QTextDocument.
 */
#include "reports/forms/PrtForm.h"

#include "base/IniFiler.h"
#include "platform/IniFile.h"
#include "platform/PlatformTexts.h"
#include "reports/Converters.h"
#include "reports/EditorText.h"
#include "reports/PageSettings.h"
#include "reports/RtfExport.h"
#include "reports/RtfReader.h"
#include "reports/forms/OLEEdit.h"
#include "reports/forms/anlRuler.h"
#include "support/ExternalTools.h"
#include "support/FakeHooks.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTextList>
#include <QToolButton>
#include <QFile>
#include <QFileInfo>
#include "platform/Printer.h"
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace reports;

namespace {

// Test fixture: sandbox, hooks and language are per test, and target stays null until makeForm
// runs.
class PrtFormTest : public ::testing::Test {
protected:
    // pdf is built from sandbox.root(), which works because members are initialised in declaration
    // order and sandbox is declared before pdf.
    PrtFormTest() : pdf(sandbox.root() + "/report.pdf") {}
    // Each call replaces target with a new PDF rich target on pdf, passing 300, and gives the form
    // a close callback that counts into callbacks. The 1200x800 size is wider than the 1024-pixel
    // shown editor, which the centring checks need.
    std::unique_ptr<TPrtForm> makeForm()
    {
        target = std::make_shared<TPdfRichTarget>(pdf, 300);
        auto form = std::make_unique<TPrtForm>(nullptr, target);
        form->resize(1200, 800);
        form->SetCloseCallback([this] { ++callbacks; });
        return form;
    }
    // Appends each string as its own paragraph and saves to the fixed name geladen.rtf, so a
    // second call overwrites the first file. The name is returned even if the save check fails,
    // because EXPECT_TRUE does not stop the test.
    QString writeRtf(const QStringList& lines)
    {
        QTextDocument doc;
        for (const QString& l : lines)
            AppendLine(doc, l, {});
        const QString name = sandbox.root() + "/geladen.rtf";
        EXPECT_TRUE(rtf::SaveRtfFile(doc, name));
        return name;
    }
    testsupport::ProgramSandbox sandbox;
    testsupport::FakeHooks hooks;
    // The window's message boxes follow the program's language (German here);
    // its status panel is German in every language.
    testsupport::ProgramLanguage language{true};
    QString pdf;
    // Shared with the form made last; the fixture keeps its own reference.
    std::shared_ptr<TPdfRichTarget> target;
    // Incremented by the close callback, so each close that reaches it adds exactly one.
    int callbacks = 0;
};

} // namespace

// Before the form is shown, the editor width follows the page: 681 for the default portrait page
// and 1012 once the printer is set to landscape and UpdatePageWidth recomputes it. Panel 0 shows
// line:column, and panel 1 shows Einf in insert mode.
TEST_F(PrtFormTest, DefaultMarginsGiveTheEditor681Pixels)
{
    auto form = makeForm();
    EXPECT_EQ(form->EditorWidth(), 681);
    EXPECT_EQ(form->StatusText(0), "1:1");
    EXPECT_EQ(form->StatusText(1), "Einf");
    EXPECT_TRUE(form->Modified());   // the change handler ran once
    form->RichPrinter().SetOrientation(poLandscape);
    form->UpdatePageWidth();
    EXPECT_EQ(form->EditorWidth(), 1012);
    EXPECT_TRUE(form->Landscape());
    // The font list is sorted.
    QStringList fonts;
    // Compared against a sorted copy; QStringList::sort is case-sensitive by default, so this
    // checks that exact order.
    for (int i = 0; i < form->FontName->count(); ++i)
        fonts << form->FontName->itemText(i);
    QStringList sorted = fonts;
    sorted.sort();
    EXPECT_EQ(fonts, sorted);
}

// Showing the form fixes the editor at 1024 pixels whatever the page is, until UpdatePageWidth
// switches back to the page width.
TEST_F(PrtFormTest, ShownTheEditorIs1024PixelsWideUntilAPageSetup)
{
    auto form = makeForm();
    ASSERT_EQ(form->EditorWidth(), 681);
    form->show();
    QApplication::processEvents();
    EXPECT_EQ(form->EditorWidth(), 1024);
    EXPECT_EQ(form->Editor->width(), 1024);
    // The window is wider than the editor: centred, the ruler's margins beside it.
    EXPECT_EQ(form->Ruler->MarginLeft(), form->Editor->x());
    // The ruler's right margin is the space from the editor's right edge to the ruler's end, so
    // left and right margins together frame the editor exactly.
    EXPECT_EQ(form->Ruler->MarginRight(), form->Ruler->width() - form->Editor->x() - 1024);
    // A narrow window scrolls the editor sideways rather than narrowing it.
    form->resize(700, 600);
    QApplication::processEvents();
    EXPECT_EQ(form->Editor->width(), 1024);
    // With a 700-pixel window the editor keeps 1024 and sits 5 pixels in from the left.
    EXPECT_EQ(form->Editor->x(), 5);
    // The page width takes over again when the page changes.
    form->UpdatePageWidth();
    EXPECT_EQ(form->Editor->width(), 681);
}

TEST_F(PrtFormTest, LayoutLinesOfALoadedFileSetMarginsAndOrientation)
{
    auto form = makeForm();
    const QString file = writeRtf({"$layout$margins$L25$T30$R15$B22$", "$layout$orientation$landscape$", "Inhalt"});
    ASSERT_TRUE(form->LoadFromFile(file));
    EXPECT_DOUBLE_EQ(form->RichPrinter().MarginLeft(), 25);
    EXPECT_DOUBLE_EQ(form->RichPrinter().MarginTop(), 30);
    EXPECT_DOUBLE_EQ(form->RichPrinter().MarginRight(), 15);
    EXPECT_DOUBLE_EQ(form->RichPrinter().MarginBottom(), 22);
    EXPECT_EQ(form->RichPrinter().Orientation(), poLandscape);
    EXPECT_EQ(form->EditorWidth(), 1132 - 3 * 40);
    EXPECT_EQ(GetLine(*form->Editor->document(), 0), "Inhalt");
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->DocumentFileName(), file);
    EXPECT_TRUE(hooks.kindMessages.empty());
}

// Two malformed layout lines produce a single kind message naming the file; the bad values are
// dropped and the text still loads.
TEST_F(PrtFormTest, BadLayoutLineIsReportedOnceAndIgnored)
{
    auto form = makeForm();
    const QString file = writeRtf({"$layout$margins$Lzwei$", "$layout$margins$T$", "Text"});
    ASSERT_TRUE(form->LoadFromFile(file));
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages[0].Text.contains(file));
    EXPECT_TRUE(hooks.kindMessages[0].Text.startsWith("Fehler beim Lesen der Datei"));
    EXPECT_NEAR(form->RichPrinter().MarginLeft(), 20, 0.01);   // the file's own page
    EXPECT_EQ(GetLine(*form->Editor->document(), 0), "Text");
}

TEST_F(PrtFormTest, InsertTwiceRestoresEinf)
{
    auto form = makeForm();
    form->show();
    QTest::keyClick(form->Editor, Qt::Key_Insert);
    EXPECT_EQ(form->StatusText(1), "");
    EXPECT_TRUE(form->Editor->overwriteMode());
    QTest::keyClick(form->Editor, Qt::Key_Insert);
    EXPECT_EQ(form->StatusText(1), "Einf");
    QTest::keyClicks(form->Editor, "ab");
    QTest::keyClick(form->Editor, Qt::Key_Return);
    QTest::keyClicks(form->Editor, "cde");
    EXPECT_EQ(form->StatusText(0), "2:4");
    EXPECT_EQ(form->StatusText(2), "Geändert");
}

// Moves only the first-line marker 40 to the right of where it was and applies it with
// RulerIndentChange(0). The format stores this as a text indent on top of an unchanged left
// margin.
TEST_F(PrtFormTest, RulerDragOfTheFirstLineMarkerIndentsTheFirstLine)
{
    auto form = makeForm();
    form->show();
    QApplication::processEvents();
    form->Editor->setPlainText("Absatz");
    // Called by hand so the ruler reflects the new paragraph before IndentLeft is read.
    form->EditorSelectionChange();
    const int leftBefore = form->Ruler->IndentLeft();
    form->Ruler->PlaceIndents(form->Ruler->IndentFirst() + 40, leftBefore, form->Ruler->IndentRight());
    form->RulerIndentChange(0);
    const QTextBlockFormat f = form->Editor->document()->firstBlock().blockFormat();
    EXPECT_NEAR(f.leftMargin() + f.textIndent(), 40, 0.01);   // first line 30 pt in
    EXPECT_NEAR(f.leftMargin(), 0, 0.01);                     // the other lines stay
    // Reloading the ruler from the paragraph's format must give back the unchanged left indent.
    form->EditorSelectionChange();
    EXPECT_EQ(form->Ruler->IndentLeft(), leftBefore);
}

TEST_F(PrtFormTest, ClosingUnmodifiedOnlyHidesAndCallsBack)
{
    auto form = makeForm();
    form->show();
    // Clears the mark the form sets on construction, so closing finds nothing to ask about.
    form->ResetEditorChange();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(hooks.messageBoxes.empty());
}

// An unnamed, modified document asks on close with the title upper-cased. On Yes it opens a save
// dialog proposing OHNENAME.RTF with a Description|pattern filter. The chosen path is adopted, the
// mark is cleared, and the callback runs once.
TEST_F(PrtFormTest, UnnamedDocumentAsksForAFileProposingOhneName)
{
    auto form = makeForm();
    form->setWindowTitle("Bericht");
    form->show();
    form->Editor->setPlainText("neu");
    // Answers must be queued before close, since the hooks reply from these queues while close is
    // running.
    hooks.messageBoxAnswers.push_back(platform::mb::IdYes);
    const QString target = sandbox.root() + "/gesichert.rtf";
    // Fields: accepted, the chosen path, and filter index 1.
    hooks.fileAnswers.push_back({true, target, 1});
    form->close();
    ASSERT_EQ(hooks.messageBoxes.size(), 1u);
    EXPECT_EQ(hooks.messageBoxes[0].Text, "Report BERICHT wurde geändert! Speichern?");
    ASSERT_EQ(hooks.saveRequests.size(), 1u);
    EXPECT_EQ(hooks.saveRequests[0].FileName, "OHNENAME.RTF");
    EXPECT_EQ(hooks.saveRequests[0].DefaultExt, "rtf");
    EXPECT_EQ(hooks.saveRequests[0].Filter, "Reportdateien (*.rtf)|*.rtf");
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->DocumentFileName(), target);
    EXPECT_EQ(callbacks, 1);
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRtfFile(target, &back));
    EXPECT_EQ(back.firstBlock().text(), "neu");
}

// A document that already has a file name is written back to that file without any save dialog.
TEST_F(PrtFormTest, NamedDocumentIsSavedToItsOwnFile)
{
    auto form = makeForm();
    const QString file = writeRtf({"alt"});
    ASSERT_TRUE(form->LoadFromFile(file));
    form->show();
    SetLine(*form->Editor->document(), 0, "geändert");
    ASSERT_TRUE(form->Modified());
    hooks.messageBoxAnswers.push_back(platform::mb::IdYes);
    form->close();
    EXPECT_TRUE(hooks.saveRequests.empty());
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRtfFile(file, &back));
    EXPECT_EQ(back.firstBlock().text(), "geändert");
    EXPECT_EQ(callbacks, 1);
}

// Answering No leaves the file as loaded and keeps the mark, yet the window still hides and the
// callback still runs.
TEST_F(PrtFormTest, AnsweringNoSavesNothing)
{
    auto form = makeForm();
    const QString file = writeRtf({"alt"});
    ASSERT_TRUE(form->LoadFromFile(file));
    form->show();
    SetLine(*form->Editor->document(), 0, "verworfen");
    hooks.messageBoxAnswers.push_back(platform::mb::IdNo);
    form->close();
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRtfFile(file, &back));
    EXPECT_EQ(back.firstBlock().text(), "alt");
    EXPECT_TRUE(form->Modified());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(callbacks, 1);
}

// Prints pages 2 to 3 of a three-page document ("eins", "zwei", "drei")
// into the PDF file through the print dialog, in the copies given.
static void PrintPagesTwoToThreeOfThree(TPrtForm& form, testsupport::FakeHooks& hooks, int copies)
{
    // Two page breaks split the three lines onto pages 1, 2 and 3.
    QTextDocument& doc = *form.Editor->document();
    AppendLine(doc, "eins", {});
    AppendPageBreak(doc);
    AppendLine(doc, "zwei", {});
    AppendPageBreak(doc);
    AppendLine(doc, "drei", {});
    platform::TPrintDialogAnswer answer;
    answer.Accepted = true;
    // Together with FromPage and ToPage, this asks for pages 2 through 3 only.
    answer.Range = 2;
    answer.FromPage = 2;
    answer.ToPage = 3;
    answer.Copies = copies;
    // Routes the job to the PDF file that the form's target writes.
    answer.Target = platform::PdfTargetName();
    hooks.printAnswers.push_back(answer);
    form.PrintWithDialog();
}

TEST_F(PrtFormTest, PrintDialogRangePrintsThosePages)
{
    // Needs the external pdfinfo tool to count the pages of the result.
    REQUIRE_TOOL("pdfinfo");
    auto form = makeForm();
    PrintPagesTwoToThreeOfThree(*form, hooks, 1);
    ASSERT_EQ(hooks.printRequests.size(), 1u);
    // The print dialog was offered up to page 99, not the document's three pages.
    EXPECT_EQ(hooks.printRequests[0].ToPage, 99);
    const auto info = testsupport::runTool("pdfinfo", {pdf});
    // The spacing matches the way pdfinfo aligns its Pages line; two pages means page 1 was left
    // out.
    EXPECT_TRUE(info.out.contains("Pages:           2")) << info.out.toStdString();
    // The footer of the editor's printing.
    EXPECT_EQ(form->RichPrinter().Footer, "Seite {$PAGE}");
}

// Two copies are one job: one PDF file holds both, none overwrites the other.
TEST_F(PrtFormTest, CopiesGoIntoOneFile)
{
    // Two copies of two pages must give four pages in one file. The text holds "zwei" twice and
    // never "eins", which is on the excluded page 1.
    REQUIRE_TOOL("pdfinfo");
    auto form = makeForm();
    PrintPagesTwoToThreeOfThree(*form, hooks, 2);
    const auto info = testsupport::runTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.out.contains("Pages:           4")) << info.out.toStdString();
    const auto text = testsupport::runTool("pdftotext", {pdf, "-"});
    EXPECT_EQ(text.out.count("zwei"), 2) << text.out.toStdString();
    EXPECT_EQ(text.out.count("eins"), 0);
    // After the job the printer no longer reports PDF as its choice.
    EXPECT_FALSE(platform::Printer().PdfChosen());
}

TEST_F(PrtFormTest, FooterFontComesFromTheIniFile)
{
    // Written before makeForm so the footer settings find them; style 3 must come back bold and
    // italic but not underlined.
    WriteProgramIniInteger(FooterSection, "FontSize", 14);
    WriteProgramIniInteger(FooterSection, "FontStyle", 3);
    auto form = makeForm();
    form->FooterSettings();
    const QFont f = form->RichPrinter().Font_HeaderFooter;
    EXPECT_EQ(f.pointSize(), 14);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.underline());
}

// The page-setup answer sets all four margins to 3000. ToolButton2Click applies them, the editor
// shrinks to 801 - 3 * 60 = 621 pixels, and the mark is set again after being cleared.
TEST_F(PrtFormTest, PageSetupChangesTheEditorWidth)
{
    auto form = makeForm();
    platform::TPageSetupAnswer a;
    a.Accepted = true;
    a.MarginLeft = 3000;
    a.MarginTop = 2000;
    a.MarginRight = 3000;
    a.MarginBottom = 2000;
    hooks.pageSetupAnswers.push_back(a);
    form->ResetEditorChange();
    form->ToolButton2Click();
    EXPECT_EQ(form->EditorWidth(), 801 - 3 * 60);
    EXPECT_TRUE(form->Modified());
    // The answer's 3000 is stored as 300 under LeftMargin in the program's ini file.
    EXPECT_EQ(platform::IniFile(TIniFiler::DefaultIniName()).ReadString(PageSection, "LeftMargin", ""), "300");
}

namespace {

// Filters alternate description and pattern, split on '|'. The result is the 1-based number of the
// pair whose description equals name, or 0 if none does. For example, "A|*.a|B|*.b" and "B" match
// at i = 2, giving 2. A trailing unpaired entry is never compared.
int filterIndexOf(const QString& filter, const QString& name)
{
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i] == name)
            return i / 2 + 1;
    return 0;
}

} // namespace

TEST_F(PrtFormTest, ExportToHtmlNamesTheDocumentAndClearsTheMark)
{
    auto form = makeForm();
    AppendLine(*form->Editor->document(), QString::fromUtf8("Zähler"), {});
    ASSERT_TRUE(form->Modified());
    const QString filter = converters::BuildConverterFilter(converters::cdExport);
    const int html = filterIndexOf(filter, "HTML-Dokument");
    // Greater than 1 so HTML is not the first entry, which the plain rich-text export uses.
    ASSERT_GT(html, 1) << filter.toStdString();
    const QString file = sandbox.root() + "/bericht.htm";
    // The user picks HTML, although the dialog starts at index 1 as checked below.
    hooks.fileAnswers.push_back({true, file, html});
    form->ToolButton19Click();
    ASSERT_EQ(hooks.saveRequests.size(), 1u);
    EXPECT_EQ(hooks.saveRequests[0].Filter, filter);
    EXPECT_EQ(hooks.saveRequests[0].FilterIndex, 1);
    EXPECT_EQ(form->StatusText(3), "Export erfolgreich : " + file);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->DocumentFileName(), file);
    // The umlaut is written as a numeric character reference in the HTML.
    EXPECT_TRUE(testsupport::readFile(file).contains("Z&#228;hler"));
}

TEST_F(PrtFormTest, FailedExportKeepsTheMarkAndSaysSo)
{
    auto form = makeForm();
    AppendLine(*form->Editor->document(), "x", {});
    const int html = filterIndexOf(converters::BuildConverterFilter(converters::cdExport), "HTML-Dokument");
    const QString file = sandbox.root() + "/fehlt/nicht/da.htm";
    // A plain file stands where the folder fehlt should be, so the export path cannot be created.
    // The status gives exactly that reason.
    testsupport::writeFile(sandbox.root() + "/fehlt", "eine Datei, kein Ordner");
    const QString failed = "Export fehlgeschlagen : " + file
                           + " (der Ordner existiert nicht, an seiner Stelle steht eine Datei)";
    hooks.fileAnswers.push_back({true, file, html});
    form->ToolButton19Click();
    EXPECT_EQ(form->StatusText(3), failed);
    EXPECT_TRUE(form->Modified());
    // A failed export neither clears the mark nor adopts the target name.
    EXPECT_TRUE(form->DocumentFileName().isEmpty());

    // The English program follows "Exportiere Datei ..." in the same language.
    language.Set(false);
    // The status text stays German after the switch to English.
    hooks.fileAnswers.push_back({true, file, html});
    form->ToolButton19Click();
    EXPECT_EQ(form->StatusText(3), failed);
}

// Saving on a full disk used to clear the mark and leave a cut file, so
// closing asked nothing and the last line was gone.
TEST_F(PrtFormTest, ASaveOnAFullDiskKeepsTheMarkAndTheEarlierFile)
{
    // Loads a 200-line file, changes its last line, then saves under a simulated full disk.
    auto form = makeForm();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Zeile %1 des Protokolls").arg(i);
    const QString file = writeRtf(lines);
    const QByteArray before = testsupport::readFile(file);
    ASSERT_TRUE(form->LoadFromFile(file));
    form->show();
    SetLine(*form->Editor->document(), 199, "die letzte Zeile, geändert");
    ASSERT_TRUE(form->Modified());
    bool saved = true;
    {
        // Space is limited to a quarter of the original file's size only inside this block;
        // leaving it restores room for the second save.
        testsupport::TFullDisk full(before.size() / 4);
        saved = form->SaveProtokoll(file);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(form->Modified());
    // The status names the file and why it could not be written.
    EXPECT_EQ(form->StatusText(3), "Speichern fehlgeschlagen : " + file
                                       + " (kein Speicherplatz mehr auf dem Datenträger)");
    // The earlier file is left byte for byte as it was.
    EXPECT_EQ(testsupport::readFile(file), before);
    // Only geladen.rtf matches among directory entries containing geladen, so no partial copy with
    // that name is left beside it.
    EXPECT_EQ(testsupport::entriesOf(QFileInfo(file).absolutePath()).filter(QStringLiteral("geladen")),
              QStringList{QStringLiteral("geladen.rtf")});

    // With room the save goes through and clears the mark.
    ASSERT_TRUE(form->SaveProtokoll(file));
    EXPECT_FALSE(form->Modified());
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRtfFile(file, &back));
    EXPECT_TRUE(back.toPlainText().contains("die letzte Zeile, geändert"));
}

// Choosing filter index 1 in the export dialog saves rich text directly, reports gespeichert and
// clears the mark.
TEST_F(PrtFormTest, ExportAsRichTextSavesTheFile)
{
    auto form = makeForm();
    AppendLine(*form->Editor->document(), "rtf", {});
    const QString file = sandbox.root() + "/direkt.rtf";
    hooks.fileAnswers.push_back({true, file, 1});
    form->ToolButton19Click();
    EXPECT_EQ(form->StatusText(3), "gespeichert");
    EXPECT_FALSE(form->Modified());
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadRtfFile(file, &back));
    EXPECT_EQ(back.firstBlock().text(), "rtf");
}

TEST_F(PrtFormTest, ImportOfPlainTextAndOfAWrongFile)
{
    auto form = makeForm();
    const QString filter = converters::BuildConverterFilter(converters::cdImport);
    int text = 0;
    // Finds the import filter whose pattern lists *.txt; the loop does not break, so the last such
    // entry wins.
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i + 1].contains("*.txt"))
            text = i / 2 + 1;
    ASSERT_GT(text, 0) << filter.toStdString();
    const QString file = sandbox.root() + "/notiz.txt";
    testsupport::writeFile(file, "erste\nzweite\n");
    hooks.fileAnswers.push_back({true, file, text});
    // The plain-text import splits on newlines into paragraphs, clears the mark and adopts the
    // file name.
    form->ToolButton17Click();
    EXPECT_EQ(form->StatusText(3), "Import erfolgreich : " + file);
    EXPECT_EQ(GetLine(*form->Editor->document(), 1), "zweite");
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(form->DocumentFileName(), file);
    // Rich text chosen for a file that is none.
    hooks.fileAnswers.push_back({true, file, 1});
    form->ToolButton17Click();
    EXPECT_EQ(form->StatusText(3), "Import fehlgeschlagen : " + file);
    EXPECT_EQ(GetLine(*form->Editor->document(), 1), "zweite");
}

// A read-only tick in the open dialog makes the editor read-only for foreign formats and for rich
// text alike. The next dialog starts with the tick as last chosen.
TEST_F(PrtFormTest, ImportTickedReadOnlyMakesTheEditorReadOnly)
{
    auto form = makeForm();
    const QString filter = converters::BuildConverterFilter(converters::cdImport);
    int text = 0;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i + 1].contains("*.txt"))
            text = i / 2 + 1;
    ASSERT_GT(text, 0) << filter.toStdString();
    const QString plain = sandbox.root() + "/notiz.txt";
    testsupport::writeFile(plain, "nur lesen\n");
    const QString rich = writeRtf({"Bericht"});

    // A foreign format through its converter, read-only ticked.
    platform::TFileDialogAnswer ticked{true, plain, text};
    ticked.ReadOnly = true;
    hooks.fileAnswers.push_back(ticked);
    form->ToolButton17Click();
    ASSERT_EQ(hooks.openRequests.size(), 1u);
    // The dialog offers the tick but starts unticked the first time.
    EXPECT_TRUE(hooks.openRequests[0].OfferReadOnly);
    EXPECT_FALSE(hooks.openRequests[0].ReadOnly);
    EXPECT_EQ(form->StatusText(3), "Import erfolgreich : " + plain);
    EXPECT_TRUE(form->Editor->isReadOnly());
    // Typing into a read-only editor changes neither the text nor the mark.
    QTest::keyClicks(form->Editor, "xyz");
    EXPECT_EQ(GetLine(*form->Editor->document(), 0), "nur lesen");
    EXPECT_FALSE(form->Modified());

    // The next dialog starts ticked; a cancelled one changes nothing.
    form->ToolButton17Click();
    ASSERT_EQ(hooks.openRequests.size(), 2u);
    EXPECT_TRUE(hooks.openRequests[1].ReadOnly);
    EXPECT_TRUE(form->Editor->isReadOnly());

    // Rich text loaded without the tick: editable again.
    hooks.fileAnswers.push_back({true, rich, 1});
    form->ToolButton17Click();
    EXPECT_EQ(form->StatusText(3), "geladen");
    EXPECT_FALSE(form->Editor->isReadOnly());

    // Rich text with the tick is read-only as well.
    platform::TFileDialogAnswer richTicked{true, rich, 1};
    richTicked.ReadOnly = true;
    hooks.fileAnswers.push_back(richTicked);
    form->ToolButton17Click();
    EXPECT_TRUE(form->Editor->isReadOnly());
}

// setChecked does not emit clicked, so each button's click handler is called by hand after it.
// Moving the cursor inside the formatted word makes the controls show its bold, size and centring.
TEST_F(PrtFormTest, ToolBarFormatsTheSelectionAndFollowsIt)
{
    auto form = makeForm();
    form->show();
    form->Editor->setPlainText("Wort");
    QTextCursor c = form->Editor->textCursor();
    c.select(QTextCursor::Document);
    form->Editor->setTextCursor(c);
    form->BoldButton->setChecked(true);
    form->BoldButtonClick();
    // Argument 2 selects centring, as the checked CenterAlign button shows.
    form->AlignButtonClick(2);
    EXPECT_TRUE(form->CenterAlign->isChecked());
    EXPECT_FALSE(form->LeftAlign->isChecked());
    form->FontSize->setValue(14);   // the change handler formats the selection
    c.setPosition(2);
    form->Editor->setTextCursor(c);
    EXPECT_TRUE(form->BoldButton->isChecked());
    EXPECT_EQ(form->FontSize->value(), 14);
    EXPECT_TRUE(form->Editor->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter);
    // Moving the controls from the selection formats nothing.
    form->EditorSelectionChange();
    EXPECT_EQ(form->Editor->document()->firstBlock().text(), "Wort");
    // Checking and unchecking bullets adds the paragraph to a list and removes it again.
    form->BulletsButton->setChecked(true);
    form->BulletsButtonClick();
    EXPECT_NE(form->Editor->textCursor().currentList(), nullptr);
    form->BulletsButton->setChecked(false);
    form->BulletsButtonClick();
    EXPECT_EQ(form->Editor->textCursor().currentList(), nullptr);
}

// Shown while a 1000-pixel main window is open, the form takes 950 pixels and moves to the
// screen's available left edge, ignoring move(300, 40).
TEST_F(PrtFormTest, ShownBesideTheMainWindow50PixelsNarrower)
{
    QMainWindow main;
    main.resize(1000, 700);
    main.show();
    auto form = makeForm();
    form->move(300, 40);
    form->show();
    EXPECT_EQ(form->width(), 950);
    EXPECT_EQ(form->x(), form->screen()->availableGeometry().left());
}

// A report too large to be shown is refused at once with the reason, not
// laid out for minutes; the editor is left empty and names no file.
TEST_F(PrtFormTest, ReportTooLargeToShowIsRefusedWithAMessage)
{
    auto form = makeForm();
    // Each row declares 256 cell boundaries, 100 apart.
    QByteArray def = "\\trowd";
    for (int c = 1; c <= 256; ++c)
        def += "\\cellx" + QByteArray::number(c * 100);
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Kopf\\par ";
    // 2000 rows of 256 cells make 512,000 table cells, far above the 40,000 the message names.
    for (int r = 0; r < 2000; ++r)
        rtf += def + "\\pard\\intbl" + QByteArray("\\cell").repeated(256) + "\\row\n";
    rtf += "}";
    const QString file = sandbox.root() + "/gross.rtf";
    ASSERT_TRUE(testsupport::writeFile(file, rtf));

    // The load fails at once: the editor stays empty, no file name is adopted, and the mark stays
    // clear. One error box names the file, and the status reports the failure.
    EXPECT_FALSE(form->LoadFromFile(file));
    ASSERT_EQ(hooks.messageBoxes.size(), 1u);
    EXPECT_TRUE(hooks.messageBoxes[0].Text.contains(QStringLiteral("Tabellenzellen")))
        << hooks.messageBoxes[0].Text.toStdString();
    EXPECT_TRUE(hooks.messageBoxes[0].Text.contains(file));
    EXPECT_TRUE(form->Editor->document()->isEmpty());
    EXPECT_NE(form->DocumentFileName(), file);
    EXPECT_FALSE(form->Modified());
    EXPECT_EQ(hooks.messageBoxes[0].Caption, QStringLiteral("Fehler"));
    EXPECT_EQ(form->StatusText(3), "Laden fehlgeschlagen : " + file);

    // The English program says the message in English; the status panel
    // stays German like the editor's other status texts.
    language.Set(false);
    // In English the box text and caption change, while the status text keeps the German wording.
    EXPECT_FALSE(form->LoadFromFile(file));
    ASSERT_EQ(hooks.messageBoxes.size(), 2u);
    EXPECT_EQ(hooks.messageBoxes[1].Text,
              QStringLiteral("The document is too large to be shown: more than 40,000 table cells (at most 40,000).\n")
                  + file);
    EXPECT_EQ(hooks.messageBoxes[1].Caption, QStringLiteral("Error"));
    EXPECT_EQ(form->StatusText(3), "Laden fehlgeschlagen : " + file);
}
