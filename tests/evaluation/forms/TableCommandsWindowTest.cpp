// The table window's commands through its buttons, grid and hooks: copy,
// sort by header click and column field, the first column's drag, chart of a
// selection, select all, HTML export and report export.
#include "evaluation/forms/ZT_TbAus.h"

#include "output/GraphicsSettings.h"
#include "output/forms/ZT_Chart.h"
#include "platform/Clipboard.h"
#include "platform/LocaleFormats.h"
#include "platform/PlatformTexts.h"
#include "reports/ReportFiles.h"
#include "support/FakeHooks.h"
#include "support/RecordingReport.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <cmath>
#include <unistd.h>
#include <ostream>

// gtest uses this overload to print QString values in failed expectations as quoted text rather
// than raw bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using platform::TGridRect;
using testsupport::TRecordingReportKind;

namespace {

// Each test gets a fresh table window filled with a small fixed table; the fake hooks and scoped
// clipboard record beeps, messages, opened documents and clipboard writes. They are declared
// before form, so they outlive it when members are destroyed in reverse order.
class TableCommandsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CopyWithHeaders is a global setting that the copy tests change, so it is saved here and
        // put back in TearDown to keep tests independent.
        savedCopyWithHeaders = GraphicsSettings.CopyWithHeaders;
        // The HTML tests change params.DruckDateiName after InitTableWindow and expect the export
        // to use the new name, so params must stay a member that lives as long as form.
        DefaultTableOutputParams(params);
        form = std::make_unique<TTabAus_Form>();
        form->InitTableWindow(params);
        auto& grid = form->Model().Grid();
        // The table as an evaluation leaves it: hidden marker column 0, date
        // and time as fixed columns, one header row.
        grid.SetColCount(5);
        // One header row and three data rows; with three fixed columns the only data columns are 3
        // (A) and 4 (B), which is why selections in the tests start at column 3.
        grid.SetRowCount(4);
        grid.SetFixedCols(3);
        grid.SetFixedRows(1);
        // The rows are chosen so that each column sorts differently: A gives a,b,c from rows
        // 3,1,2; B gives 1,2,3 from rows 2,1,3; and the date gives 01,02,03 from rows 2,1,3.
        const QStringList rows[] = {{"M", "Datum", "Zeit", "A", "B"},
                                    {"0", "02.01.2005", "00:15", "b", "2"},
                                    {"1", "01.01.2005", "00:30", "c", "1"},
                                    {"0", "03.01.2005", "00:45", "a", "3"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                grid.SetCell(c, r, rows[r][c]);
        // Width 0 hides the marker column; the HTML test checks that a hidden column is left out
        // of the export.
        grid.SetColWidth(0, 0);
        form->resize(640, 400);
        // The window must be shown and the widget refreshed from the model before CellRect and
        // viewport mouse events give real cell positions.
        form->show();
        form->StringGrid1->UpdateFromModel();
    }
    void TearDown() override
    {
        // The window is destroyed first so that any report or chart it frees still sees the fake
        // hooks and the original settings.
        form.reset();
        GraphicsSettings.CopyWithHeaders = savedCopyWithHeaders;
    }

    // Qt expects button to name the button that caused the event (none for a move) and held to
    // list the buttons still down after it (none after a release); this helper builds events that
    // follow that rule for a left-button gesture.
    void Mouse(QEvent::Type type, int x, int y)
    {
        QWidget* viewport = form->StringGrid1->viewport();
        const QPointF local(x, y);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent ev(type, local, viewport->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       held, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &ev);
    }
    // A press and a release at the centre of the header cell in row 0 act as one header click on
    // column col.
    void ClickHeader(int col)
    {
        const QPoint p = form->StringGrid1->CellRect(col, 0).center();
        Mouse(QEvent::MouseButtonPress, p.x(), p.y());
        Mouse(QEvent::MouseButtonRelease, p.x(), p.y());
    }
    // The snapshot includes row 0, so every expected list begins with the header text, which must
    // stay on top after a sort.
    QStringList Column(int col) const
    {
        QStringList out;
        for (int r = 0; r < form->Model().Grid().RowCount(); ++r)
            out.append(form->Model().Grid().Cell(col, r));
        return out;
    }

    testsupport::FakeHooks hooks;
    platform::TScopedClipboard clipboard;
    TTableOutputParams params;
    std::unique_ptr<TTabAus_Form> form;
    bool savedCopyWithHeaders = false;
};

} // namespace

// ---- Copy ---------------------------------------------------------------------------

TEST_F(TableCommandsWindowTest, CopyButtonPutsTheMarkedCellsOnTheClipboardAndBeeps)
{
    // With the left, top, right, bottom rectangle 3,1,4,2, the copy gives cells A and B of rows 1
    // and 2, with tabs between cells and a newline after each row, and one beep on success.
    GraphicsSettings.CopyWithHeaders = false;
    form->Model().Grid().SetSelection(TGridRect{3, 1, 4, 2});
    // A disabled button ignores click(), and this grid was filled directly rather than by the
    // first fill that enables it.
    form->Kopieren_Knopf->setEnabled(true);
    form->Kopieren_Knopf->click();
    EXPECT_EQ(clipboard.content.Text, QStringLiteral("b\t2\nc\t1\n"));
    EXPECT_EQ(hooks.beeps, 1);

    // With headers on, the same selection also brings in the header row and the visible fixed
    // columns Datum and Zeit, but not the hidden marker column.
    GraphicsSettings.CopyWithHeaders = true;
    form->CopyToClipboard();
    EXPECT_EQ(clipboard.content.Text,
              QStringLiteral("Datum\tZeit\tA\tB\n02.01.2005\t00:15\tb\t2\n01.01.2005\t00:30\tc\t1\n"));
    EXPECT_TRUE(hooks.kindMessages.empty());
}

TEST_F(TableCommandsWindowTest, CtrlInsertInTheGridCopies)
{
    GraphicsSettings.CopyWithHeaders = false;
    // A single cell, column B of row 3, copies as its text plus a newline.
    form->Model().Grid().SetSelection(TGridRect{4, 3, 4, 3});
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::ControlModifier);
    QCoreApplication::sendEvent(form->StringGrid1, &press);
    EXPECT_EQ(clipboard.content.Text, QStringLiteral("3\n"));
    ASSERT_EQ(clipboard.setCalls.size(), 1u);

    // Insert alone copies nothing.
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QCoreApplication::sendEvent(form->StringGrid1, &plain);
    EXPECT_EQ(clipboard.setCalls.size(), 1u);
}

TEST_F(TableCommandsWindowTest, RefusedClipboardGivesNoBeep)
{
    // When the clipboard refuses the write there is no beep, so the beep only confirms a
    // successful copy.
    clipboard.refuse = true;
    form->CopyToClipboard();
    EXPECT_EQ(hooks.beeps, 0);
}

// ---- Sort ---------------------------------------------------------------------------

TEST_F(TableCommandsWindowTest, HeaderClicksSortAscendingThenDescendingAndAnotherColumnAscending)
{
    // The column field is one-based (grid column 3 shows as "4"), while SortColumn is zero-based.
    // The header row stays in place and only the data rows are ordered.
    ClickHeader(3);
    EXPECT_EQ(form->SortSpalte_EingabeFeld->text(), QStringLiteral("4"));
    EXPECT_EQ(Column(3), (QStringList{"A", "a", "b", "c"}));
    EXPECT_EQ(form->Model().SortColumn, 3);
    // A second click on the same column reverses the order; a click on another column starts that
    // column ascending again.
    ClickHeader(3);
    EXPECT_EQ(Column(3), (QStringList{"A", "c", "b", "a"}));
    EXPECT_TRUE(form->Model().Descending);
    ClickHeader(4);
    EXPECT_EQ(Column(4), (QStringList{"B", "1", "2", "3"}));
    EXPECT_FALSE(form->Model().Descending);
    // HeaderClick is false once the click has been handled.
    EXPECT_FALSE(form->Model().HeaderClick);
}

TEST_F(TableCommandsWindowTest, AValueColumnSortsByValueAndTheChartFollowsTheSortedRows)
{
    TZT_Chart chart;
    auto& grid = form->Model().Grid();
    // Numbers must sort by value: as text, "10016.92" would come before "1576.4" and "981.62". The
    // bracketed "( 0.0000)" sorts as zero, below 981.62.
    const char* values[] = {"981.62", "( 0.0000)", "10016.92"};
    for (int r = 1; r <= 3; ++r)
        grid.SetCell(4, r, QString::fromLatin1(values[r - 1]));
    // The extra fourth data row has its time and A cells empty. The selection covers column B rows
    // 1 to 4, so the chart series has four values.
    grid.SetRowCount(5);
    grid.SetCell(0, 4, QStringLiteral("0"));
    grid.SetCell(1, 4, QStringLiteral("04.01.2005"));
    grid.SetCell(4, 4, QStringLiteral("1576.4"));
    grid.SetSelection(TGridRect{4, 1, 4, 4});
    ClickHeader(4);
    EXPECT_EQ(Column(4), (QStringList{"B", "( 0.0000)", "981.62", "1576.4", "10016.92"}));
    ASSERT_GE(chart.ChartBuildCount(), 1);
    ASSERT_FALSE(chart.Model().Series.empty());
    // The chart draws the rows as they now stand (a bracketed difference is
    // a gap there, as the chart reads its cells).
    std::vector<double> drawn = chart.Model().Series[0].Values;
    ASSERT_EQ(drawn.size(), 4u);
    // The chart reads the bracketed cell as a gap (NaN), so only the other three values are
    // compared exactly.
    EXPECT_TRUE(std::isnan(drawn[0]));
    EXPECT_EQ(std::vector<double>(drawn.begin() + 1, drawn.end()), (std::vector<double>{981.62, 1576.4, 10016.92}));
    // In descending order the chart follows again: the three values come first, largest first, and
    // the gap moves to the end.
    ClickHeader(4);
    EXPECT_EQ(Column(4), (QStringList{"B", "10016.92", "1576.4", "981.62", "( 0.0000)"}));
    drawn = chart.Model().Series[0].Values;
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(std::vector<double>(drawn.begin(), drawn.end() - 1), (std::vector<double>{10016.92, 1576.4, 981.62}));
    EXPECT_TRUE(std::isnan(drawn[3]));
}

TEST_F(TableCommandsWindowTest, StartButtonSortsByTheColumnFieldAndRefusesOtherNumbers)
{
    // Field value "2" means grid column 1 (Datum). Whole rows move, so the marker "1" that
    // belonged to 01.01.2005 is now in the first data row.
    form->SortSpalte_EingabeFeld->setText(QStringLiteral("2"));
    form->kStandardTitelKnopf->click();
    EXPECT_EQ(Column(1), (QStringList{"Datum", "01.01.2005", "02.01.2005", "03.01.2005"}));
    EXPECT_EQ(Column(0), (QStringList{"M", "1", "0", "0"})) << "the marker column moves with its row";

    // Nine is past the five columns, so a message is shown and the earlier sort column 1 is kept.
    form->SortSpalte_EingabeFeld->setText(QStringLiteral("9"));
    form->kStandardTitelKnopf->click();
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages[0].Text.contains(QStringLiteral("Die eingegebene Nummer")));
    EXPECT_EQ(form->Model().SortColumn, 1);
}

TEST_F(TableCommandsWindowTest, ColumnFieldTakesUpToThreeDigitsStartingWithOne)
{
    QLineEdit* field = form->SortSpalte_EingabeFeld;
    // The field starts at "1". Short values are compared after trimming, and a fourth digit is cut
    // off, so "1234" reads back as "123".
    EXPECT_EQ(field->text().trimmed(), QStringLiteral("1"));
    field->setText(QStringLiteral("7"));
    EXPECT_EQ(field->text().trimmed(), QStringLiteral("7"));
    field->setText(QStringLiteral("123"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
    field->setText(QStringLiteral("1234"));
    EXPECT_EQ(field->text(), QStringLiteral("123"));
}

TEST_F(TableCommandsWindowTest, TimeCaptionColumnSortsByDate)
{
    // When the time label's caption is "Zeit", column 2 is sorted as date and time. As text the
    // order would be "02.01", "1.1", "10.1"; with the German formats in effect, 1 January 23:00
    // comes first.
    QLabel zeit(QStringLiteral("Zeit"));
    form->TimeLabel = &zeit;
    auto& grid = form->Model().Grid();
    grid.SetCell(2, 1, QStringLiteral("02.01.2005 00:15:00"));
    grid.SetCell(2, 2, QStringLiteral("1.1.2005 23:00:00"));
    grid.SetCell(2, 3, QStringLiteral("10.1.2005 00:00:00"));
    const platform::ScopedLocaleFormats german(platform::LocaleFormats(QStringLiteral("dd.MM.yyyy"),
                                                                       QStringLiteral("HH:mm:ss")));
    // "3" is grid column 2; SortByColumn is called directly, so this path does not go through the
    // start button.
    form->SortSpalte_EingabeFeld->setText(QStringLiteral("3"));
    form->SortByColumn();
    EXPECT_EQ(Column(2), (QStringList{"Zeit", "1.1.2005 23:00:00", "02.01.2005 00:15:00", "10.1.2005 00:00:00"}));
}

// ---- Mouse --------------------------------------------------------------------------

TEST_F(TableCommandsWindowTest, FirstColumnIsDraggedWiderFromItsBorderWithoutSorting)
{
    // x 0 lies on the right border of the zero-width first column, so the press starts a column
    // drag instead of a cell or header action.
    form->StringGrid1MouseDown(platform::TGridMouseEvent{Qt::LeftButton, Qt::LeftButton, {}, 0, 3, -1, -1});
    EXPECT_TRUE(form->Model().ColumnDrag);
    // While the left button is held, the move sets column 0 to the pointer's x, 40, and shows the
    // split cursor.
    form->StringGrid1MouseMove(platform::TGridMouseEvent{Qt::NoButton, Qt::LeftButton, {}, 40, 3, -1, -1});
    EXPECT_EQ(form->Model().Grid().ColWidth(0), 40);
    EXPECT_EQ(form->StringGrid1->viewport()->cursor().shape(), Qt::SplitHCursor);
    // Releasing ends the drag and restores the arrow cursor. SortColumn stays -1, so the press and
    // release on the header row did not count as a click.
    form->StringGrid1MouseUp(platform::TGridMouseEvent{Qt::LeftButton, Qt::NoButton, {}, 40, 3, -1, -1});
    EXPECT_FALSE(form->Model().ColumnDrag);
    EXPECT_EQ(form->Model().SortColumn, -1) << "a drag is no header click";
    EXPECT_EQ(form->StringGrid1->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(TableCommandsWindowTest, ReleaseOfASelectionChartsItEvenWithTheChartButtonHidden)
{
    TZT_Chart chart;
    // The release handler charts a selection of more than one cell even with the chart controls
    // hidden, and hands the chart the model's grid and Memo1 for its title.
    form->HideChartControls();
    auto& grid = form->Model().Grid();
    grid.SetSelection(TGridRect{3, 1, 4, 3});
    form->StringGrid1MouseUp(platform::TGridMouseEvent{});
    EXPECT_EQ(chart.ChartBuildCount(), 1);
    EXPECT_EQ(chart.Grid, &grid);
    EXPECT_EQ(chart.TitleMemo, form->Memo1);

    // A single cell is no chart.
    grid.SetSelection(TGridRect{3, 1, 3, 1});
    form->StringGrid1MouseUp(platform::TGridMouseEvent{});
    EXPECT_EQ(chart.ChartBuildCount(), 1);
    EXPECT_TRUE(hooks.kindMessages.empty());
}

TEST_F(TableCommandsWindowTest, ChartButtonHandsMemoChooserTextAndGrid)
{
    TZT_Chart chart;
    form->Model().SetChooserItems({QStringLiteral("Wirkarbeit"), QStringLiteral("Blindarbeit")});
    // After the chooser items are set and the table is finished, the chart button passes the
    // chooser text as the chart title and the selection bottom row, 3.
    form->Model().FinishTable(2, false);
    form->Model().Grid().SetSelection(TGridRect{3, 1, 3, 3});
    form->Diagramm_KnopfClick();
    EXPECT_EQ(chart.ChartTitle, form->Model().ChooserText());
    EXPECT_FALSE(chart.ChartTitle.isEmpty());
    EXPECT_EQ(chart.SelBottom, 3);
}

TEST_F(TableCommandsWindowTest, SelectAllMarksTheDataAreaAndChartsWhenTheToolBarIsHidden)
{
    TZT_Chart chart;
    // Select all marks only the data area: columns 3 and 4, rows 1 to 3, without the fixed columns
    // and header row. It charts only when the control box is hidden.
    form->AllesMarkieren_KnopfClick();
    EXPECT_EQ(form->Model().Grid().Selection(), (TGridRect{3, 1, 4, 3}));
    EXPECT_EQ(chart.ChartBuildCount(), 0);
    form->Bedien_Box->hide();
    form->AllesMarkieren_KnopfClick();
    EXPECT_EQ(chart.ChartBuildCount(), 1);
}

// ---- HTML ---------------------------------------------------------------------------

TEST_F(TableCommandsWindowTest, HtmlExportWritesBesideThePrintFileAndOpensIt)
{
    QTemporaryDir dir;
    // The HTML name comes from the print file: Bericht.txt in dir gives Bericht.HTM in the same
    // directory, with the title Bericht.
    params.DruckDateiName = dir.filePath(QStringLiteral("Bericht.txt"));
    form->Model().Grid().SetCell(3, 1, QStringLiteral("<script>"));
    form->InternetExportKnopfClick();
    const QString file = dir.filePath(QStringLiteral("Bericht.HTM"));
    const QByteArray html = testsupport::readFile(file);
    EXPECT_TRUE(html.startsWith("<HTML>\r\n<HEAD>\r\n<TITLE>Bericht</TITLE>\r\n"));
    // Cell text is HTML-escaped, so "<script>" is written as &lt;script&gt;.
    EXPECT_TRUE(html.contains("<P>&lt;script&gt;</TD>"));
    EXPECT_FALSE(html.contains("<TD VALIGN=\"TOP\"><B><P>M</P>")) << "the hidden column is left out";
    ASSERT_EQ(hooks.openedDocuments.size(), 1u);
    EXPECT_EQ(hooks.openedDocuments[0], file);
    EXPECT_TRUE(hooks.messageBoxes.empty());
}

TEST_F(TableCommandsWindowTest, HtmlExportWithoutDirectoryGoesIntoTheReportFolderNeverTheCurrentOne)
{
    // TMPDIR is redirected so that the report folder lands in a temporary place, and the current
    // directory is an empty one so that any stray file would show up.
    QTemporaryDir tmp, current;
    testsupport::EnvGuard tmpdir("TMPDIR", tmp.path());
    const QString before = QDir::currentPath();
    QDir::setCurrent(current.path());
    // An empty print file name exports STANDARD.HTM; a name without a directory, Liste.csv,
    // exports Liste.HTM. Both go into the report folder.
    form->InternetExportKnopfClick();
    params.DruckDateiName = QStringLiteral("Liste.csv");
    form->InternetExportKnopfClick();
    // The old working directory is restored right away, before any assertion can end the test
    // early.
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(current.path()).isEmpty()) << "nothing in the current directory";
    const QString reports = reports::ReportDirectory();
    ASSERT_TRUE(reports.startsWith(QDir(tmp.path()).absolutePath() + QLatin1Char('/')));
    EXPECT_TRUE(testsupport::readFile(reports + QStringLiteral("STANDARD.HTM")).contains("<TITLE>STANDARD</TITLE>"));
    EXPECT_TRUE(testsupport::readFile(reports + QStringLiteral("Liste.HTM")).contains("<TITLE>Liste</TITLE>"));
    ASSERT_EQ(hooks.openedDocuments.size(), 2u);
    EXPECT_EQ(hooks.openedDocuments[0], reports + QStringLiteral("STANDARD.HTM"));
    EXPECT_EQ(hooks.openedDocuments[1], reports + QStringLiteral("Liste.HTM"));

    // No report folder to be had: message 49, nothing written anywhere.
    testsupport::writeFile(tmp.filePath(QStringLiteral("plain")), "x");
    // With TMPDIR pointing at a plain file, the report folder cannot be made. The export shows one
    // message naming Liste.HTM, opens nothing more and writes nothing into the current directory.
    testsupport::EnvGuard broken("TMPDIR", tmp.filePath(QStringLiteral("plain")));
    QDir::setCurrent(current.path());
    form->InternetExportKnopfClick();
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(current.path()).isEmpty());
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages[0].Text.contains(QStringLiteral("Liste.HTM")));
    EXPECT_EQ(hooks.openedDocuments.size(), 2u);
}

TEST_F(TableCommandsWindowTest, HtmlFileNoProgramOpenedIsNamedWithItsFullPath)
{
    QTemporaryDir dir;
    // When opening the document fails, there is still one open attempt, followed by an OK-only
    // message box that ends with a newline and the full path.
    hooks.openDocumentResult = false;
    const QString file = dir.filePath(QStringLiteral("a.HTM"));
    form->ExportHtml(file, true);
    ASSERT_EQ(hooks.openedDocuments.size(), 1u);
    EXPECT_EQ(hooks.openedDocuments[0], file);
    ASSERT_EQ(hooks.messageBoxes.size(), 1u);
    EXPECT_EQ(hooks.messageBoxes[0].Text, reports::NotOpenedText(file));
    EXPECT_TRUE(hooks.messageBoxes[0].Text.endsWith(QLatin1Char('\n') + file));
    EXPECT_EQ(hooks.messageBoxes[0].Flags & platform::mb::ButtonMask, platform::mb::Ok);
    EXPECT_TRUE(hooks.kindMessages.empty());
}

TEST_F(TableCommandsWindowTest, UnwritableFileShowsMessage49AndIsNotOpened)
{
    QTemporaryDir dir;
    // "plain" is a file, so "plain/a.HTM" cannot be created. The message names the path (its first
    // 90 characters are checked here) and the file is never opened.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    const QString name = dir.filePath(QStringLiteral("plain/a.HTM"));
    form->ExportHtml(name, true);
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages[0].Text.contains(QStringLiteral("Fehler beim Schreiben der Auswertungsdatei")));
    EXPECT_TRUE(hooks.kindMessages[0].Text.contains(name.left(90)));
    EXPECT_TRUE(hooks.openedDocuments.empty());

    // Writes to /dev/full fail, so this checks a write error after a successful open; it runs only
    // where that device exists.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        form->ExportHtml(QStringLiteral("/dev/full"), true);
        EXPECT_EQ(hooks.kindMessages.size(), 2u);
        EXPECT_TRUE(hooks.openedDocuments.empty());
    }
}

// Message 49 names the file with its whole path, however long, and the
// reason; also when the report folder for a name without a directory cannot
// be made.
TEST_F(TableCommandsWindowTest, Message49NamesTheWholePathAndTheReason)
{
    platform::SetPlatformDialogsGerman(true);
    // The scope guard resets the dialog language even when an ASSERT ends the test early.
    const auto resetLanguage = qScopeGuard([] { platform::ResetPlatformDialogsLanguage(); });
    const QString noFolder = QStringLiteral(" (der Ordner existiert nicht, an seiner Stelle steht eine Datei) aufgetreten.");
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    // The name is over a hundred characters long, and the expected text holds all of it followed
    // by the reason.
    const QString name = dir.filePath(QStringLiteral("plain/") + QString(100, QLatin1Char('a')) + QStringLiteral(".HTM"));
    form->ExportHtml(name, true);
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_EQ(hooks.kindMessages[0].Text, QStringLiteral("Fehler beim Schreiben der Auswertungsdatei ") + name + noFolder);

    // With no print file name and TMPDIR set to a file, the message names the intended path
    // TMPDIR/valdran-<uid>/Berichte/STANDARD.HTM with the same reason.
    testsupport::EnvGuard broken("TMPDIR", dir.filePath(QStringLiteral("plain")));
    params.DruckDateiName.clear();
    form->InternetExportKnopfClick();
    ASSERT_EQ(hooks.kindMessages.size(), 2u);
    const QString intended = dir.filePath(QStringLiteral("plain/valdran-%1/Berichte/STANDARD.HTM").arg(::getuid()));
    EXPECT_EQ(hooks.kindMessages[1].Text, QStringLiteral("Fehler beim Schreiben der Auswertungsdatei ") + intended + noFolder);
    EXPECT_TRUE(hooks.openedDocuments.empty());
}

// ---- Report -------------------------------------------------------------------------

TEST_F(TableCommandsWindowTest, WordButtonWritesTheReportAndTheWindowFreesIt)
{
    // The recording report kind records every call made to the word-processor report, in order.
    TRecordingReportKind word(ReportKindWordProcessor);
    form->AddTitleLine(QStringLiteral("Titel"));
    form->WordExportKnopfClick();
    EXPECT_TRUE(form->Model().ReportOpen);
    EXPECT_EQ(word.record->count(QStringLiteral("WriteTable")), 1);
    // Index 2 is the third recorded call, the title line written before the table. The report
    // stays open and shows its result last.
    EXPECT_EQ(word.record->calls.value(2), QStringLiteral("WriteLine(Titel)"));
    EXPECT_EQ(word.record->calls.last(), QStringLiteral("ShowResult(1)"));
    EXPECT_EQ(word.record->count(QStringLiteral("NewPage")), 0) << "the shell chart has no series";
    EXPECT_TRUE(hooks.kindMessages.empty());
    // Destroying the window frees the report exactly once and leaves no report registered.
    form.reset();
    EXPECT_EQ(word.record->destroyed, 1);
    EXPECT_FALSE(Ber_Intf.HasReport());
}

// With its chart controls shown and a chart of the marked values in the chart
// panel, the report gets a new page with the chart pasted from the clipboard,
// in the formats the chart copy puts there.
TEST_F(TableCommandsWindowTest, ReportOfAShownChartGetsAPageWithThePastedChart)
{
    TZT_Chart chart;
    // panel is declared after chart, so it is destroyed first. Diagramm is put back under chart at
    // the end so that panel does not delete it.
    QWidget panel;                       // the main window's chart panel
    auto* layout = new QVBoxLayout(&panel);
    chart.Diagramm->setParent(&panel);
    layout->addWidget(chart.Diagramm);
    panel.resize(600, 300);
    panel.show();
    auto& grid = form->Model().Grid();
    grid.SetSelection(TGridRect{4, 1, 4, 3});   // column B: 2, 1, 3
    chart.ShowChartForGrid(grid);
    ASSERT_TRUE(chart.ChartHasSeries());
    // The output buttons are enabled by the first fill; this grid was written directly.
    form->Diagramm_Knopf->setEnabled(true);
    ASSERT_TRUE(form->Diagramm_Knopf->isVisible());

    TRecordingReportKind word(ReportKindWordProcessor);
    form->WordExportKnopfClick();
    const QStringList& calls = word.record->calls;
    // The first WriteTable call is found so the test can check the order: table, then a new page,
    // then the paste, directly followed by AfterPaste.
    int table = -1;
    for (int i = 0; i < calls.size() && table < 0; ++i)
        if (calls[i].startsWith(QStringLiteral("WriteTable(")))
            table = i;
    const int page = int(calls.indexOf(QStringLiteral("NewPage()")));
    const int paste = int(calls.indexOf(QStringLiteral("PasteFromClipboard()")));
    ASSERT_GE(table, 0) << calls.join(QStringLiteral(" | ")).toStdString();
    EXPECT_GT(page, table);
    EXPECT_GT(paste, page);
    EXPECT_EQ(calls.value(paste + 1), QStringLiteral("AfterPaste()"));
    EXPECT_EQ(calls.last(), QStringLiteral("ShowResult(1)"));
    ASSERT_FALSE(clipboard.setCalls.empty());
    // The chart copy puts both a PNG and a WMF image on the clipboard before the report pastes it.
    EXPECT_TRUE(clipboard.content.HasFormat(QString::fromLatin1(platform::MimePng)));
    EXPECT_TRUE(clipboard.content.HasFormat(QString::fromLatin1(platform::MimeWmf)));
    EXPECT_TRUE(hooks.kindMessages.empty());

    // The report is freed while the recording kind still exists.
    form->FreeReport();
    chart.Diagramm->setParent(&chart);
}

TEST_F(TableCommandsWindowTest, SpreadsheetButtonUsesKindTwo)
{
    // Both kinds are registered, so the created counts show that the spreadsheet button creates
    // only the spreadsheet report.
    TRecordingReportKind sheet(ReportKindSpreadsheet);
    TRecordingReportKind word(ReportKindWordProcessor);
    form->ExcelExportKnopfClick();
    EXPECT_EQ(sheet.record->created, 1);
    EXPECT_EQ(word.record->created, 0);
    form->FreeReport();
    EXPECT_EQ(sheet.record->destroyed, 1);
}

TEST_F(TableCommandsWindowTest, MissingBackEndAndFailingStepShowMessage120)
{
    {
        // An empty factory for the word kind makes creation fail. That gives one "Fehler beim
        // Erstellen des Berichtes" message, and the report is not left open.
        TScopedReportFactory none(ReportKindWordProcessor, {});
        form->WordExportKnopfClick();
        ASSERT_EQ(hooks.kindMessages.size(), 1u);
        EXPECT_TRUE(hooks.kindMessages[0].Text.contains(QStringLiteral("Fehler beim Erstellen des Berichtes")));
        EXPECT_FALSE(form->Model().ReportOpen);
    }
    TRecordingReportKind word(ReportKindWordProcessor);
    // A failure at WriteTable adds a second message but leaves the report open, and it is
    // destroyed once when the window goes.
    word.record->failAt = QStringLiteral("WriteTable");
    form->WordExportKnopfClick();
    EXPECT_EQ(hooks.kindMessages.size(), 2u);
    EXPECT_TRUE(form->Model().ReportOpen);
    form.reset();
    EXPECT_EQ(word.record->destroyed, 1);
}
