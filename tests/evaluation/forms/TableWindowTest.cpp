// The table window shows what its model holds (offscreen).
#include "evaluation/forms/ZT_TbAus.h"

#include "platform/Hooks.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test gets a freshly built table window set up from default output parameters. params stays
// a member so tests can read back what the form wrote into it, such as the print file name or the
// chosen font size.
class TableWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The defaults must be filled before InitTableWindow reads them. The font test below shows
        // that their font size is 9 pt.
        DefaultTableOutputParams(params);
        form = std::make_unique<TTabAus_Form>();
        form->InitTableWindow(params);
    }

    // These are the nine tool buttons tied to having a table. They are disabled right after
    // creation, and ClearTable enables them.
    QList<QToolButton*> buttons() const
    {
        return {form->Vorschau_Knopf, form->DruckKnopf, form->WordExportKnopf, form->ExcelExportKnopf,
                form->InternetExportKnopf, form->Kopieren_Knopf, form->AllesMarkieren_Knopf,
                form->Diagramm_Knopf, form->SchriftKnopf};
    }

    TTableOutputParams params;
    std::unique_ptr<TTabAus_Form> form;
};

} // namespace

TEST_F(TableWindowTest, CreationSetsCaptionGlobalAndDisabledButtons)
{
    // Constructing the form stores it in the global TabAus_Form. The reset at the end of the test
    // checks that destroying it sets the global back to null.
    EXPECT_EQ(TabAus_Form, form.get());
    // The expected title ends in a space, so an exact comparison is needed.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Tabellenausgabe "));
    EXPECT_EQ(form->StringGrid1->Model(), &form->Model().Grid());
    EXPECT_EQ(form->Sortieren_Label->text(), QStringLiteral("&Sortieren nach Spalte"));
    EXPECT_EQ(form->kStandardTitelKnopf->text(), QStringLiteral("Start"));
    EXPECT_TRUE(form->Abfrage_Label_1->isHidden());
    EXPECT_EQ(form->Abfrage_Label_2->text(), QStringLiteral("Tabellenausgabe"));
    EXPECT_EQ(form->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    // Streaming the object name into the failure message names the button that failed the check.
    for (QToolButton* b : buttons())
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    form.reset();
    EXPECT_EQ(TabAus_Form, nullptr);
}

// Calling InitTableWindow a second time applies the new SchriftGroesse to the grid, the memo, the
// evaluation label and the chooser box alike.
TEST_F(TableWindowTest, InitTableWindowAppliesTheParametersFont)
{
    TTableOutputParams other;
    DefaultTableOutputParams(other);
    other.SchriftGroesse = 13;
    form->InitTableWindow(other);
    EXPECT_EQ(form->StringGrid1->GridFont().pointSize(), 13);
    EXPECT_EQ(form->Memo1->font().pointSize(), 13);
    EXPECT_EQ(form->Auswert_Label->font().pointSize(), 13);
    EXPECT_EQ(form->GrafikAuswahl_Box->font().pointSize(), 13);
}

TEST_F(TableWindowTest, MemoShowsTheTitleLinesOfTheModel)
{
    form->ClearTable(QStringLiteral("a.txt"));
    form->AddTitleLine(QStringLiteral("Kunde: Müller"));
    form->Model().AddTitleLine(QStringLiteral("Zeitraum 01.01.2005"));  // the evaluation fills the model
    // Title lines added through the form and straight through the model both reach the memo,
    // joined by newlines, so the memo mirrors the model rather than only the form's own calls.
    EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("Kunde: Müller\nZeitraum 01.01.2005"));

    form->ClearTable(QStringLiteral("a.txt"));
    // ClearTable empties the model's title lines, and the memo follows.
    EXPECT_TRUE(form->Memo1->toPlainText().isEmpty());
}

TEST_F(TableWindowTest, EvaluationLabelFollowsTheModel)
{
    // The evaluation label stays hidden while it has no text. Text from the model shows it, and an
    // empty string set through the form hides it again.
    EXPECT_TRUE(form->Auswert_Label->isHidden());
    form->Model().SetEvaluationLabel(QStringLiteral("Zählerstände 12,5 Diff."));
    EXPECT_EQ(form->Auswert_Label->text(), QStringLiteral("Zählerstände 12,5 Diff."));
    EXPECT_FALSE(form->Auswert_Label->isHidden());
    form->SetEvaluationLabel(QString());
    EXPECT_TRUE(form->Auswert_Label->isHidden());

    // A long note wraps instead of widening the window; a file name in it is
    // no markup.
    form->Model().SetEvaluationLabel(
        QStringLiteral("Hinweis: Nicht ausgewertet: <b>B.AGR</b> (nicht mehr lesbar: leer). ").repeated(8));
    // The note is repeated eight times. A minimum width under 400 px proves it wraps. Plain text
    // format keeps the angle-bracket tags as literal characters.
    EXPECT_LT(form->Auswert_Label->minimumSizeHint().width(), 400);
    EXPECT_EQ(form->Auswert_Label->textFormat(), Qt::PlainText);
}

TEST_F(TableWindowTest, ClearTableEnablesButtonsAndDropsTheCellPainter)
{
    // A draw callback left over from an earlier table must not survive ClearTable.
    form->StringGrid1->OnDrawCell = [](QPainter&, int, int, const QRect&, platform::TGridDrawState) {};
    form->ClearTable(QStringLiteral("x.csv"));
    for (QToolButton* b : buttons())
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(form->StringGrid1->OnDrawCell);
    // The file name given to ClearTable is written into the shared params as DruckDateiName.
    EXPECT_EQ(params.DruckDateiName, QStringLiteral("x.csv"));
}

TEST_F(TableWindowTest, HideChartControlsAndTheNextClearShowsTheChooserAgain)
{
    // The chart button's x is recorded before hiding, because Splitter3 moves into that place.
    const int chartLeft = form->Diagramm_Knopf->x();
    form->HideChartControls();
    EXPECT_TRUE(form->GrafikAuswahl_Box->isHidden());
    EXPECT_TRUE(form->Diagramm_Knopf->isHidden());
    EXPECT_TRUE(form->Sortieren_Label->isHidden());
    EXPECT_TRUE(form->SortSpalte_EingabeFeld->isHidden());
    EXPECT_TRUE(form->kStandardTitelKnopf->isHidden());
    // Hiding the chart controls shrinks the group box to 68 px. Splitter3 then starts 6 px right
    // of where the chart button stood, and SchriftKnopf starts 6 px after Splitter3's right edge.
    EXPECT_EQ(form->GroupBox1->height(), 68);
    EXPECT_EQ(form->Splitter3->x(), chartLeft + 6);
    EXPECT_EQ(form->SchriftKnopf->x(), form->Splitter3->x() + form->Splitter3->width() + 6);

    // The next ClearTable shows the chooser again but leaves the chart button hidden.
    form->ClearTable(QString());
    EXPECT_FALSE(form->GrafikAuswahl_Box->isHidden());
    EXPECT_TRUE(form->Diagramm_Knopf->isHidden());
}

TEST_F(TableWindowTest, FinishTableSizesTheTitleAreaAndTheGridShowsTheTable)
{
    form->ClearTable(QString());
    form->AddTitleLine(QStringLiteral("1"));
    form->AddTitleLine(QStringLiteral("2"));
    // Arguments are text, row, column. The header is in row 1, and with three rows the data sits
    // in rows 2 and 3.
    form->SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    form->Model().Grid().SetRowCount(3);
    form->SetCell(QStringLiteral("01.01.2005"), 2, 1);
    form->SetCell(QStringLiteral("02.01.2005"), 3, 1);
    form->FinishTable(1, false);

    const int lineHeight = QFontMetrics(form->Memo1->font()).height();
    // Two title lines give a memo three line heights tall, one more than the number of lines. With
    // a 15 px line, for example, the memo is 45 px.
    EXPECT_EQ(form->Memo1->height(), 3 * lineHeight);
    // The chooser sits 1 px below the memo, and the group box ends 8 px below the chooser.
    EXPECT_EQ(form->GrafikAuswahl_Box->y(), form->Memo1->y() + form->Memo1->height() + 1);
    EXPECT_EQ(form->GroupBox1->height(),
              form->GrafikAuswahl_Box->y() + form->GrafikAuswahl_Box->height() + 8);
    // FindRowOfText searches column 1 and answers the grid row, so the second data row is row 3.
    EXPECT_EQ(form->FindRowOfText(1, QStringLiteral("02.01.2005")), 3);

    // The view paints the finished table through the main window's painter.
    form->resize(500, 400);
    // The window must be shown and sized so that grab() paints real cells. The callback records
    // every painted cell and hands the drawing to DrawSortHeader.
    form->show();
    std::vector<QString> painted;
    form->StringGrid1->OnDrawCell = [&](QPainter& painter, int col, int row, const QRect& rect,
                                        platform::TGridDrawState state) {
        painted.push_back(form->Model().Grid().Cell(col, row));
        form->DrawSortHeader(painter, rect, row, col, form->Model().GridColor, state, 0);
    };
    form->StringGrid1->grab();
    EXPECT_FALSE(form->StringGrid1->CellRect(1, 2).isEmpty());
    EXPECT_NE(std::find(painted.begin(), painted.end(), QStringLiteral("02.01.2005")), painted.end());
    form->hide();
}

TEST_F(TableWindowTest, ChooserShowsModelItemsAndReportsTheUsersChoice)
{
    std::vector<int> reported;
    // The callback passed to InitTableWindow is used to report the user's choice in the chooser.
    form->InitTableWindow(params, [&](uint8_t index) { reported.push_back(index); });
    form->ClearTable(QString());
    form->Model().SetChooserItems({QStringLiteral("Alle Werte"), QStringLiteral("Tageswerte")});
    form->FinishTable(1, false);
    ASSERT_EQ(form->GrafikAuswahl_Box->count(), 2);
    EXPECT_EQ(form->GrafikAuswahl_Box->currentIndex(), 0);
    // FinishTable fills the chooser from the model and selects index 0 without calling the
    // callback.
    EXPECT_TRUE(reported.empty());            // showing the model is no choice

    form->GrafikAuswahl_Box->setCurrentIndex(1);
    form->GrafikAuswahl_BoxChange();
    // Box index 1 is reported as 2, so the callback gets the index plus one.
    EXPECT_EQ(reported, std::vector<int>{2});
    // The model's chooser text follows the selection made in the box.
    EXPECT_EQ(form->Model().ChooserText(), QStringLiteral("Tageswerte"));
}

TEST_F(TableWindowTest, FontButtonTakesTheDialogsFont)
{
    platform::ScopedHooks scoped;
    QFont offered;
    // The fake dialog records the font it is offered and answers with 15 pt. The 9 pt offered is
    // the default parameter font.
    platform::Hooks().FontDialog = [&](QFont& font) {
        offered = font;
        font.setPointSize(15);
        return true;
    };
    form->SchriftKnopfClick();
    EXPECT_EQ(offered.pointSize(), 9);
    EXPECT_EQ(params.SchriftGroesse, 15);
    EXPECT_EQ(form->StringGrid1->GridFont().pointSize(), 15);
    EXPECT_EQ(form->Memo1->font().pointSize(), 15);

    // A dialog answering false leaves SchriftGroesse and the fonts as they were.
    platform::Hooks().FontDialog = [](QFont&) { return false; };
    form->SchriftKnopfClick();
    EXPECT_EQ(params.SchriftGroesse, 15);
}

TEST_F(TableWindowTest, DrawSortHeaderPaintsTheCellLook)
{
    form->ClearTable(QString());
    form->SetHeaderCell(QStringLiteral("Kopf"), 1, 1);
    form->Model().Grid().SetRowCount(2);
    form->SetCell(QStringLiteral("Wert"), 2, 1);
    form->FinishTable(1, false);

    QImage image(80, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Colour 0x00FFFF comes out as RGB (255,255,0), so the low byte is read as red. The
        // bottom-right pixel shows the fill reaching the cell's corner.
        form->DrawSortHeader(painter, QRect(0, 0, 80, 20), 1, 1, 0x00FFFF, platform::TGridDrawState{}, 0);
    }
    // Yellow background; the text is drawn in the font colour somewhere inside.
    EXPECT_EQ(image.pixelColor(79, 19), QColor(255, 255, 0));
    bool dark = false;
    // Any pixel in the left half with lightness under 100 proves that text was drawn over the
    // fill.
    for (int x = 0; x < 40 && !dark; ++x)
        for (int y = 0; y < 20 && !dark; ++y)
            dark = image.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
}

// A font chosen with the font button lays the table out again at once: the
// title memo is as high as its lines in the new font (no scroll bar), and
// no cell is clipped.
TEST_F(TableWindowTest, AChosenFontLaysTheTitleAndTheCellsOutAtOnce)
{
    platform::ScopedHooks scope;
    TTableModel& m = form->Model();
    // The table is built entirely through the model, so the relayout after a font change cannot
    // depend on form calls.
    m.ClearTable(QString());
    m.AddTitleLine(QStringLiteral("Kunde 123"));
    m.AddTitleLine(QStringLiteral("Zeitraum 01.09.2026 - 01.12.2026"));
    m.SetHeaderCell(QStringLiteral("Zeit"), 1, 1);
    m.Grid().SetRowCount(3);
    m.SetCell(QStringLiteral("01.09.2026 00:00:00"), 2, 1);
    m.SetCell(QStringLiteral("01.09.2026 00:15:00"), 3, 1);
    m.FinishTable(1, false);
    form->show();
    // The memo height in the default font is recorded for comparison after the font change.
    const int smallMemo = form->Memo1->height();

    QFont big(QStringLiteral("DejaVu Sans Mono"));
    big.setPointSize(14);
    // The hook replaces the whole font, family included, not just its size.
    platform::Hooks().FontDialog = [big](QFont& font) {
        font = big;
        return true;
    };
    form->SchriftKnopfClick();

    const QFontMetrics metrics(form->Memo1->font());
    EXPECT_EQ(form->Memo1->font().pointSize(), 14);
    // Even in the new font the memo is one line taller than its two title lines, so no scroll bar
    // appears.
    EXPECT_EQ(form->Memo1->height(), 3 * metrics.height());
    EXPECT_GT(form->Memo1->height(), smallMemo);
    const QFontMetrics cells(form->StringGrid1->GridFont());
    // Column 1 must be at least as wide as its widest text in the grid font, and rows at least as
    // tall as that font.
    EXPECT_GE(m.Grid().ColWidth(1), cells.horizontalAdvance(QStringLiteral("01.09.2026 00:00:00")));
    EXPECT_GE(m.Grid().DefaultRowHeight(), cells.height());
}
