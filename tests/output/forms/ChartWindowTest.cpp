// The chart window: building from the table grid, the tool bar and its
// switches, zoom and scroll, rotation, the option record, printing (to PDF,
// read back), the page preview, saving as a metafile (read back by wmf2svg)
// and the copy to the clipboard.
#include "output/forms/ZT_Chart.h"
#include "output/forms/ZT_Vorschau.h"
#include "platform/PlatformTexts.h"
#include "platform/Printer.h"
#include "support/ExternalTools.h"
#include "support/FakeHooks.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace chart;

namespace {

// Each test starts with a new TZT_Chart whose Diagramm sits in a shown holder panel, and a grid of
// three value columns and six rows with every value cell selected; hooks records the messages,
// answers, beeps and save requests the window produces.
class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GraphicsSettings is global, and several tests check its PrintOrientation afterwards, so
        // each test first restores the defaults; colour 0 is then set to white before the window
        // is made.
        DefaultGraphicsSettings(GraphicsSettings);
        GraphicsSettings.Colours[0] = platform::clWhite;
        window = std::make_unique<TZT_Chart>();
        // As in the main window: the chart lives in a panel of its own.
        holder = std::make_unique<QWidget>();
        holder->resize(900, 520);
        auto* layout = new QVBoxLayout(holder.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The chart widget is taken out of the window and put into the holder's layout, so the
        // chart the tests see and print fills the holder's 900 by 520 area.
        window->Diagramm->setParent(holder.get());
        layout->addWidget(window->Diagramm);
        // Only the holder is shown, and the window stays hidden; the legend test hides the holder
        // to stop rebuilds, so whether the chart counts as shown follows this widget.
        holder->show();
        MakeGrid(3, 6);
    }
    void TearDown() override
    {
        // The chart goes back to the window before the holder is reset, because Qt deletes a
        // widget's children along with it; resetting the holder with the chart inside would delete
        // the chart under the window.
        if (window->Diagramm)
            window->Diagramm->setParent(window.get());
        // The holder goes first, while the window and its chart still exist.
        holder.reset();
        window.reset();
    }

    // Columns 0 to 2 are fixed (0 at width 0, 1 the date, 2 the time), rows 0 and 1 hold name and
    // unit, and values start at column 3, row 2. MakeGrid(3, 6) gives 6 columns and 8 rows; the
    // cell at column 3 + c, row 2 + r holds 10 * (c + 1) + 3 * r, so column 4, row 4 (c = 1, r =
    // 2) holds 26.
    void MakeGrid(int valueColumns, int rows)
    {
        grid.SetColCount(3 + valueColumns);
        grid.SetRowCount(2 + rows);
        grid.SetFixedCols(3);
        grid.SetFixedRows(2);
        grid.SetColWidth(0, 0);
        for (int c = 0; c < valueColumns; ++c) {
            // The name and unit rows become the series titles, which the legend test reads back as
            // "Wert1 / kWh".
            grid.SetCell(3 + c, 0, QStringLiteral("Wert%1").arg(c + 1));
            grid.SetCell(3 + c, 1, QStringLiteral("kWh"));
        }
        for (int r = 0; r < rows; ++r) {
            // The day is r + 1 padded to two digits, so row 2 reads "01.01.2024" and row 7 reads
            // "06.01.2024".
            grid.SetCell(1, 2 + r, QStringLiteral("%1.01.2024").arg(r + 1, 2, 10, QLatin1Char('0')));
            grid.SetCell(2, 2 + r, QStringLiteral("00:00"));
            for (int c = 0; c < valueColumns; ++c)
                grid.SetCell(3 + c, 2 + r, QString::number(10 * (c + 1) + r * 3));
        }
        // With the defaults the rectangle is {3, 2, 5, 7}: every value cell and none of the fixed
        // ones, which gives the three series the first test expects.
        grid.SetSelection(platform::TGridRect{3, 2, 2 + valueColumns, 1 + rows});
    }

    void Chart()
    {
        window->ShowChartForGrid(grid);
    }

    testsupport::FakeHooks hooks;
    std::unique_ptr<TZT_Chart> window;
    std::unique_ptr<QWidget> holder;
    platform::TStringGridModel grid;
};

// Converts a metafile to SVG with the external wmf2svg tool and returns the text, or an empty
// string when the tool fails; callers treat an empty string as a failed read-back.
QString SvgOfMetafile(const QString& wmf, const QString& dir)
{
    const QString svg = dir + QStringLiteral("/out.svg");
    // The old output is removed first, so a run that exits with 0 but writes nothing cannot hand
    // back the SVG of the previous style.
    QFile::remove(svg);
    const testsupport::ToolResult r = testsupport::runTool(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svg, wmf});
    if (r.exitCode != 0)
        return {};
    // wmf2svg writes the texts in their Windows-1252 bytes.
    return QString::fromLatin1(testsupport::readFile(svg));
}

// wmf2svg names the colours: a fill or stroke in that colour.
bool HasColour(const QString& svg, const char* name)
{
    // Matches forms such as fill:blue; or stroke="blue" and needs a semicolon, quote or space
    // right after the name, so "blue" does not match a longer colour name such as blueviolet.
    const QRegularExpression re(QStringLiteral("(fill|stroke)(:|=\")%1[;\" ]").arg(QLatin1String(name)));
    return svg.contains(re);
}

} // namespace

TEST_F(ChartWindowTest, ToolBarWaitsForTheFirstChartAndTheCaptionIsTheWindowsOwn)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Windows - Diagrammausgabe"));
    // The tool bar panel stays disabled until a chart has been built.
    EXPECT_FALSE(window->Panel2->isEnabled());
    EXPECT_FALSE(window->ChartHasSeries());
    Chart();
    EXPECT_TRUE(window->Panel2->isEnabled());
    EXPECT_TRUE(window->ChartHasSeries());
    EXPECT_EQ(window->Builder().SeriesCount, 3);
    // Style 0 is drawn as bars with the bar button pressed.
    EXPECT_EQ(window->Model().Kind, TKind::Bar);
    EXPECT_TRUE(window->Balken_Knopf->isChecked());
    // No title memo: the titles switch stays off.
    EXPECT_FALSE(window->Titel_Schalter->isEnabled());
    // The window itself never shows; the panel holding the chart does.
    EXPECT_TRUE(window->isHidden());
    EXPECT_FALSE(holder->isHidden());
}

TEST_F(ChartWindowTest, AnUnusableRectangleGivesMessage75AndKeepsTheChart)
{
    Chart();
    // A single cell, {4, 3, 4, 3}, is not a usable range: the second build is refused with one
    // message, the model keeps the three series from the first build, and the build count stays 1.
    grid.SetSelection(platform::TGridRect{4, 3, 4, 3});
    Chart();
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_TRUE(hooks.lastMessageText().contains(QStringLiteral("Kein Bereich markiert.")));
    EXPECT_EQ(window->Model().Series.size(), 3u);
    EXPECT_EQ(window->ChartBuildCount(), 1);
}

TEST_F(ChartWindowTest, LegendSwitchesRebuildOnlyWhileTheChartShows)
{
    TChartOptions o;
    DefaultChartOptions(o);
    // With the second legend part off, the row labels carry the date only; switching it on appends
    // the time after a carriage return.
    o.LegendPart2 = false;
    window->LoadChartOptions(o);
    Chart();
    EXPECT_EQ(window->Model().Labels[0], QStringLiteral("01.01.2024"));
    window->Legende2_Schalter->click();
    EXPECT_EQ(window->Model().Labels[0], QStringLiteral("01.01.2024\r00:00"));
    EXPECT_EQ(window->Model().Series[0].Title, QStringLiteral("Wert1 / kWh"));
    // Once the holder is hidden the chart is not shown, so clicking the first legend switch leaves
    // the series title unchanged.
    holder->hide();
    window->Legende1_Schalter->click();
    EXPECT_EQ(window->Model().Series[0].Title, QStringLiteral("Wert1 / kWh"));
}

TEST_F(ChartWindowTest, LoadingARecordStartsNoRebuildAndSavingKeepsItsAxisFields)
{
    Chart();
    TChartOptions o;
    DefaultChartOptions(o);
    o.LegendPart2 = true;
    o.ShowMarks = true;
    o.SeriesStyle = 6;
    o.Flags = ChartFlagUnitOnAxis | ChartFlagPrintLandscape;
    o.LeftAxisAuto = false;
    o.LeftAxisMin = 3;
    o.LeftAxisMax = 7;
    // Loading only sets the tool bar's check marks: marks and step style are checked, but the
    // model keeps its bar kind and hidden marks until something rebuilds.
    window->LoadChartOptions(o);
    EXPECT_TRUE(window->Werte_Schalter->isChecked());
    EXPECT_TRUE(window->Stufen_Knopf->isChecked());
    EXPECT_TRUE(window->PrintLandscape());
    // Nothing was rebuilt by setting the check marks.
    EXPECT_FALSE(window->Model().Series[0].MarksVisible);
    EXPECT_EQ(window->Model().Kind, TKind::Bar);

    // The tool bar changes, then the record is written back: the axis
    // fields and the dialog's flags stay as the record has them.
    window->HilfsLinien_Schalter->click();
    TChartOptions back = o;
    back.LeftAxisMin = 11;
    back.RightAxisMax = 99;
    back.AxisFlags = 3;
    back.Flags = ChartFlagAxesLikeSeries;
    window->SaveChartOptions(back);
    EXPECT_EQ(back.LeftAxisMin, 11);
    EXPECT_EQ(back.RightAxisMax, 99);
    EXPECT_EQ(back.AxisFlags, 3);
    // Saving keeps the record's own flags and adds the unit bit from the E. switch; the landscape
    // bit of the loaded record is not written into this record.
    EXPECT_EQ(back.Flags, ChartFlagAxesLikeSeries | ChartFlagUnitOnAxis);
    // The single HilfsLinien click turned the grid lines off.
    EXPECT_FALSE(back.GridLines);
    EXPECT_TRUE(back.LegendPart2);
    EXPECT_EQ(back.SeriesStyle, 6);

    // Once loaded, "E." rebuilds: the unit goes onto the value axis.
    window->Einheit_Schalter->click();
    // The load checked the switch, so the first click turns it off and the second turns it on
    // again; after that, "kWh" titles the left axis.
    window->Einheit_Schalter->click();
    EXPECT_EQ(window->Model().Left.Title, QStringLiteral("kWh"));
}

TEST_F(ChartWindowTest, ZoomingInTwiceAndOutTwiceGivesTheUnzoomedView)
{
    Chart();
    // The exact range is kept because two zoom-ins followed by two zoom-outs must restore the same
    // bottom range, not only the zoom level.
    const TRange bottom = window->Model().ViewRange(TAxisId::Bottom);
    window->ZoomIn_Knopf->click();
    window->ZoomIn_Knopf->click();
    EXPECT_EQ(window->ZoomLevel, 2);
    EXPECT_LT(window->Model().ViewRange(TAxisId::Bottom).Size(), bottom.Size());
    window->ZoomOut_Knopf->click();
    window->ZoomOut_Knopf->click();
    EXPECT_EQ(window->ZoomLevel, 0);
    EXPECT_FALSE(window->Model().Zoomed());
    EXPECT_EQ(window->Model().ViewRange(TAxisId::Bottom), bottom);
    // Out first: a 90 % view, then back.
    window->ZoomOut_Knopf->click();
    EXPECT_GT(window->Model().ViewRange(TAxisId::Bottom).Size(), bottom.Size());
    window->ZoomAus_Knopf->click();
    EXPECT_EQ(window->ZoomLevel, 0);
    EXPECT_EQ(window->Model().ViewRange(TAxisId::Bottom), bottom);
    // The reset button stays enabled even at level 0.
    EXPECT_TRUE(window->ZoomAus_Knopf->isEnabled());
}

TEST_F(ChartWindowTest, TheSpinnerScrollsByTenPercent)
{
    Chart();
    const TRange left = window->Model().ViewRange(TAxisId::Left);
    const TRange bottom = window->Model().ViewRange(TAxisId::Bottom);
    using D = platform::TDirectionSpinner::TDirection;
    // Up lowers the left axis by a tenth of its size, and Left raises the bottom axis by a tenth;
    // for a left range of 0 to 50 the low end would go to -5.
    window->Verschieben_KnopfClick(D::Up);
    EXPECT_NEAR(window->Model().ViewRange(TAxisId::Left).Lo, left.Lo - left.Size() / 10, 1e-9);
    window->Verschieben_KnopfClick(D::Left);
    EXPECT_NEAR(window->Model().ViewRange(TAxisId::Bottom).Lo, bottom.Lo + bottom.Size() / 10, 1e-9);
    // The arrows are where the spinner draws them.
    D d;
    ASSERT_TRUE(window->Verschieben_Knopf->DirectionAt(QPoint(12, 2), d));
    EXPECT_EQ(d, D::Up);
    ASSERT_TRUE(window->Verschieben_Knopf->DirectionAt(QPoint(22, 12), d));
    EXPECT_EQ(d, D::Right);
}

TEST_F(ChartWindowTest, RotationClicksCycleAndTurnTheBottomLabels)
{
    Chart();
    // Each click advances the rotation from 0 through 1 and 2 back to 0. Step 1 turns the bottom
    // labels to 90 degrees and step 2 to 270. While the labels are turned, the small panel is 8 by
    // 20 instead of 20 by 8 and the label separation drops from 8 to 1.
    const int expected[] = {1, 2, 0};
    for (int step : expected) {
        window->Dreh_ImageClick();
        EXPECT_EQ(window->Builder().LabelRotation, step);
        EXPECT_EQ(window->Model().Bottom.LabelsAngle, step == 1 ? 90 : step == 2 ? 270 : 0);
        EXPECT_EQ(window->Dreh_Panel->size(), step == 0 ? QSize(20, 8) : QSize(8, 20));
        EXPECT_EQ(window->Model().Bottom.LabelsSeparation, step == 0 ? 8 : 1);
    }
}

TEST_F(ChartWindowTest, ThePieSwitchesZoomingAndPanningOff)
{
    Chart();
    // The tooltip is kept so the test can check that leaving the pie brings back the same text.
    const QString hint = window->Diagramm->toolTip();
    EXPECT_FALSE(hint.isEmpty());
    // The pie turns off zooming, the spinner, the tooltip and the 3D walls; switching to lines
    // turns zoom and the tooltip back on.
    window->Torte_Knopf->click();
    EXPECT_EQ(window->Model().Kind, TKind::Pie);
    EXPECT_FALSE(window->ZoomIn_Knopf->isEnabled());
    EXPECT_FALSE(window->Verschieben_Knopf->isEnabled());
    EXPECT_FALSE(window->Diagramm->ZoomEnabled);
    EXPECT_TRUE(window->Diagramm->toolTip().isEmpty());
    EXPECT_FALSE(window->Model().Walls3D);
    window->Linien_Knopf->click();
    EXPECT_EQ(window->Model().Kind, TKind::Line);
    EXPECT_TRUE(window->ZoomIn_Knopf->isEnabled());
    EXPECT_EQ(window->Diagramm->toolTip(), hint);
    // A style change undoes the zoom.
    window->ZoomIn_Knopf->click();
    window->Flaechen_Knopf->click();
    EXPECT_EQ(window->ZoomLevel, 0);
    EXPECT_FALSE(window->Model().Zoomed());
}

TEST_F(ChartWindowTest, ThreeDSwitchAndDepthBar)
{
    Chart();
    EXPECT_EQ(window->Model().Depth3DPercent, 20);   // until the bar is moved
    // The bar shows 15 while the model holds 20; only a change of the bar's value writes the
    // depth, as setting it to 40 shows.
    EXPECT_EQ(window->ScrollBar2->value(), 15);
    window->ScrollBar2->setValue(40);
    EXPECT_EQ(window->Model().Depth3DPercent, 40);
    // Turning 3D off also disables the depth bar.
    window->dreiD_Schalter->click();
    EXPECT_FALSE(window->Model().View3D);
    EXPECT_FALSE(window->ScrollBar2->isEnabled());
}

TEST_F(ChartWindowTest, TitlesComeFromTheMemoAndTheChartTitle)
{
    QPlainTextEdit memo;
    // Three memo lines, the middle one empty, plus the chart title make four candidates, yet three
    // title lines are expected, with "Tageswerte" last.
    memo.setPlainText(QStringLiteral("Auswertung Gerät 7\n\nZeitraum Januar"));
    window->SetTitleMemo(&memo);
    window->SetChartTitle(QStringLiteral("Tageswerte"));
    Chart();
    // A memo enables the title switch, but the titles stay hidden until it is clicked.
    EXPECT_TRUE(window->Titel_Schalter->isEnabled());
    EXPECT_FALSE(window->Model().TitleVisible);
    window->Titel_Schalter->click();
    EXPECT_TRUE(window->Model().TitleVisible);
    EXPECT_EQ(window->Model().TitleLines.size(), 3);
    EXPECT_EQ(window->Model().TitleLines.last(), QStringLiteral("Tageswerte"));
}

TEST_F(ChartWindowTest, CopyPutsMetafileSvgAndPngOnTheClipboardAndBeeps)
{
    // The scoped clipboard records each set call and its content, which the checks below read.
    platform::TScopedClipboard clipboard;
    Chart();
    window->SpeedButton5->click();
    ASSERT_EQ(clipboard.setCalls.size(), 1u);
    const platform::TClipboardContent& c = clipboard.content;
    EXPECT_TRUE(c.HasFormat(QString::fromLatin1(platform::MimeWmf)));
    EXPECT_TRUE(c.HasFormat(QString::fromLatin1(platform::MimeSvg)));
    ASSERT_TRUE(c.HasFormat(QString::fromLatin1(platform::MimePng)));
    // A placeable metafile starts with its key.
    EXPECT_EQ(c.Format(QString::fromLatin1(platform::MimeWmf)).left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));
    EXPECT_TRUE(c.Format(QString::fromLatin1(platform::MimeSvg)).contains("<svg"));
    const QImage png = QImage::fromData(c.Format(QString::fromLatin1(platform::MimePng)), "PNG");
    ASSERT_FALSE(png.isNull());
    // Every second pixel in both directions is sampled, so more than 200 pure blue samples means
    // roughly 800 blue pixels; blue is curve colour 1, as the metafile test notes.
    int blue = 0;
    for (int y = 0; y < png.height(); y += 2)
        for (int x = 0; x < png.width(); x += 2)
            if (png.pixelColor(x, y) == QColor(0, 0, 255))
                ++blue;
    EXPECT_GT(blue, 200);
    EXPECT_EQ(hooks.beeps, 1);
    // The report copies the same formats, without the beep.
    EXPECT_TRUE(window->CopyChartForReport());
    EXPECT_EQ(clipboard.setCalls.size(), 2u);
    EXPECT_EQ(clipboard.setCalls[1].Formats.size(), 3u);
    EXPECT_EQ(hooks.beeps, 1);
}

TEST_F(ChartWindowTest, SaveAsksBeforeOverwritingAndReportsAFileItCannotWrite)
{
    QTemporaryDir dir;
    Chart();
    // Cancelled: nothing written.
    window->Speichern_Knopf->click();
    // With no answer queued, the dialog counts as cancelled; the request still records its title,
    // filter, default name and extension.
    ASSERT_EQ(hooks.saveRequests.size(), 1u);
    EXPECT_EQ(hooks.saveRequests[0].Title, QStringLiteral("Diagramm speichern"));
    EXPECT_EQ(hooks.saveRequests[0].Filter, QStringLiteral("Metadateien|*.WMF"));
    EXPECT_EQ(hooks.saveRequests[0].FileName, QStringLiteral("*.WMF"));
    EXPECT_EQ(hooks.saveRequests[0].DefaultExt, QStringLiteral("WMF"));

    const QString file = dir.filePath(QStringLiteral("chart.WMF"));
    // Each queued answer accepts the dialog with the given file name; the first write makes a
    // metafile with the same four-byte start as the clipboard copy.
    hooks.fileAnswers.push_back({true, file, 1});
    window->Speichern_Knopf->click();
    ASSERT_TRUE(QFile::exists(file));
    const QByteArray first = testsupport::readFile(file);
    EXPECT_EQ(first.left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));

    // An existing file: message 51 answered No keeps it.
    ASSERT_TRUE(testsupport::writeFile(file, "old"));
    hooks.fileAnswers.push_back({true, file, 1});
    hooks.kindAnswers.push_back(platform::TMessageAnswer::No);
    window->Speichern_Knopf->click();
    EXPECT_TRUE(hooks.lastMessageText().contains(QStringLiteral("existiert schon")));
    EXPECT_EQ(testsupport::readFile(file), QByteArray("old"));
    hooks.fileAnswers.push_back({true, file, 1});
    // Answering Yes overwrites "old" with a new metafile.
    hooks.kindAnswers.push_back(platform::TMessageAnswer::Yes);
    window->Speichern_Knopf->click();
    EXPECT_EQ(testsupport::readFile(file).left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));

    // A directory below a regular file cannot take it: message 45 with the name.
    const QString bad = dir.filePath(QStringLiteral("chart.WMF/sub.WMF"));
    hooks.fileAnswers.push_back({true, bad, 1});
    window->Speichern_Knopf->click();
    EXPECT_TRUE(hooks.lastMessageText().contains(QStringLiteral("Fehler beim Schreiben der Datei")));
    EXPECT_TRUE(hooks.lastMessageText().contains(QStringLiteral("sub.WMF")));
}

TEST_F(ChartWindowTest, SavedChartsOfEveryStyleReadBackWithTheirColoursAndLabels)
{
    REQUIRE_TOOL("wmf2svg");
    QTemporaryDir dir;
    Chart();
    struct Style {
        QToolButton* button;
        const char* name;
    };
    const Style styles[] = {{window->Balken_Knopf, "bar"},       {window->QuerBalken_Knopf, "hbar"},
                            {window->Flaechen_Knopf, "area"},    {window->StufenFlaechen_Knopf, "steparea"},
                            {window->Linien_Knopf, "line"},      {window->Stufen_Knopf, "step"},
                            {window->Torte_Knopf, "pie"}};
    for (const Style& s : styles) {
        // The 3D switch is clicked only when its state differs, so each style is drawn flat and
        // then in 3D; the style button is clicked afterwards so the style takes effect with that
        // 3D state.
        for (bool view3D : {false, true}) {
            if (window->dreiD_Schalter->isChecked() != view3D)
                window->dreiD_Schalter->click();
            s.button->click();
            const QString file = dir.filePath(QStringLiteral("%1%2.WMF").arg(QLatin1String(s.name)).arg(view3D));
            // The streamed names and 3D state show up in a failure message and identify the case.
            ASSERT_TRUE(window->WriteMetafile(file)) << s.name;
            const QString svg = SvgOfMetafile(file, dir.path());
            ASSERT_FALSE(svg.isEmpty()) << s.name << view3D;
            // Curve colours 1 and 2 (blue and lime) and a row label.
            EXPECT_TRUE(HasColour(svg, "blue")) << s.name << view3D;
            EXPECT_TRUE(HasColour(svg, "lime")) << s.name << view3D;
            const QString label = QStringLiteral("01.01.2024");
            // Only the first row's date is checked; the SVG is read as Latin-1, so a plain ASCII
            // label compares directly.
            EXPECT_TRUE(svg.contains(label)) << s.name << view3D;
        }
    }
}

TEST_F(ChartWindowTest, PrintingFillsTheUpperHalfOfAPortraitPage)
{
    REQUIRE_TOOL("pdftoppm");
    QTemporaryDir dir;
    Chart();
    platform::TPrinterService& printer = platform::Printer();
    ASSERT_TRUE(printer.SetTarget(platform::PdfTargetName()));
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    printer.SetPdfFileName(pdf);
    // The printer starts in portrait (orientation 0), and afterwards the global setting must still
    // be 0.
    printer.SetOrientation(0);
    window->Drucken_KnopfClick(window->Drucken_Knopf);
    ASSERT_TRUE(QFile::exists(pdf));
    // pdftoppm renders the page at 20 dpi to page-1.png, small enough for a scan of every pixel
    // below.
    const testsupport::ToolResult r = testsupport::runTool(
        QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"), pdf,
                                     dir.filePath(QStringLiteral("page"))});
    ASSERT_EQ(r.exitCode, 0);
    const QImage page(dir.filePath(QStringLiteral("page-1.png")));
    ASSERT_FALSE(page.isNull());
    EXPECT_LT(page.width(), page.height());
    // Counts strongly coloured pixels in rows y0 up to y1, those with a saturation above 150 on
    // Qt's 0 to 255 scale; white paper and grey or black text have saturation 0 and never count.
    auto coloured = [&page](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (c.saturation() > 150)
                    ++n;
            }
        return n;
    };
    EXPECT_GT(coloured(0, page.height() / 2), 100);
    // Starting two rows below the middle leaves room for the boundary rows; none of the rest may
    // be coloured, so the chart stays in the upper half.
    EXPECT_EQ(coloured(page.height() / 2 + 2, page.height()), 0);
    EXPECT_EQ(GraphicsSettings.PrintOrientation, 0);
}

TEST_F(ChartWindowTest, APrintoutThatCannotBeginSaysSoAndACancelledFileQuestionDoesNot)
{
    QTemporaryDir dir;
    Chart();
    platform::TPrinterService& printer = platform::Printer();
    ASSERT_TRUE(printer.SetTarget(platform::PdfTargetName()));
    // A PDF file below a regular file can never be written.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    printer.SetPdfFileName(dir.filePath(QStringLiteral("plain/chart.pdf")));
    window->Drucken_KnopfClick(window->Drucken_Knopf);
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_TRUE(hooks.kindMessages[0].Text.contains(QStringLiteral("Fehler beim Erstellen des Berichtes")));
    EXPECT_EQ(GraphicsSettings.PrintOrientation, 0);

    // No file chosen and the question for one cancelled: nothing printed, nothing said.
    hooks.kindMessages.clear();
    window->Drucken_KnopfClick(window->Drucken_Knopf);
    EXPECT_TRUE(hooks.kindMessages.empty());
}

// Every file the chart cannot write is named with its full path and the
// reason: the metafile, the PDF that cannot begin, and the PDF that a full
// disk cuts off (whose failure used to go unsaid).
TEST_F(ChartWindowTest, FilesTheChartCannotWriteAreNamedWithTheReason)
{
    // German dialog texts make the exact message comparisons possible; the scope guard resets the
    // language on every exit, including the early return of a failed ASSERT.
    platform::SetPlatformDialogsGerman(true);
    const auto resetLanguage = qScopeGuard([] { platform::ResetPlatformDialogsLanguage(); });
    // This reason part follows the full path in every failure below a regular file.
    const QString noFolder = QStringLiteral(" (der Ordner existiert nicht, an seiner Stelle steht eine Datei) aufgetreten.");
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath(QStringLiteral("plain")), "x"));
    Chart();

    const QString wmf = dir.filePath(QStringLiteral("plain/Diagramm.WMF"));
    // The metafile write returns false and reports the write error with the full path and the
    // reason.
    EXPECT_FALSE(window->WriteMetafile(wmf));
    ASSERT_EQ(hooks.kindMessages.size(), 1u);
    EXPECT_EQ(hooks.kindMessages[0].Text, QStringLiteral("Fehler beim Schreiben der Datei ") + wmf + noFolder);

    platform::TPrinterService& printer = platform::Printer();
    ASSERT_TRUE(printer.SetTarget(platform::PdfTargetName()));
    const QString pdf = dir.filePath(QStringLiteral("plain/chart.pdf"));
    printer.SetPdfFileName(pdf);
    // A PDF below the same file fails at the start, with the report text in place of the write
    // text.
    window->Drucken_KnopfClick(window->Drucken_Knopf);
    ASSERT_EQ(hooks.kindMessages.size(), 2u);
    EXPECT_EQ(hooks.kindMessages[1].Text, QStringLiteral("Fehler beim Erstellen des Berichtes ") + pdf + noFolder);

    const QString full = dir.filePath(QStringLiteral("chart.pdf"));
    printer.SetPdfFileName(full);
    {
        // While the TFullDisk object lives, the write runs out of space; the block ends it before
        // the checks.
        testsupport::TFullDisk disk(2000);
        window->Drucken_KnopfClick(window->Drucken_Knopf);
    }
    ASSERT_EQ(hooks.kindMessages.size(), 3u);
    EXPECT_EQ(hooks.kindMessages[2].Text, QStringLiteral("Fehler beim Erstellen des Berichtes ") + full
                                              + QStringLiteral(" (kein Speicherplatz mehr auf dem Datenträger) aufgetreten."));
    // The cut-off PDF is not left behind.
    EXPECT_FALSE(QFileInfo::exists(full));
}

TEST_F(ChartWindowTest, PrintLandscapePrintsALandscapePageAndRestoresTheOrientation)
{
    REQUIRE_TOOL("pdfinfo");
    QTemporaryDir dir;
    Chart();
    TChartOptions o;
    DefaultChartOptions(o);
    o.Flags = ChartFlagPrintLandscape;
    window->LoadChartOptions(o);
    platform::TPrinterService& printer = platform::Printer();
    ASSERT_TRUE(printer.SetTarget(platform::PdfTargetName()));
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    printer.SetPdfFileName(pdf);
    printer.SetOrientation(0);
    GraphicsSettings.PrintOrientation = 0;
    // Called with no sender, where the other tests pass the button.
    window->Drucken_KnopfClick(nullptr);
    const testsupport::ToolResult r = testsupport::runTool(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_EQ(r.exitCode, 0);
    const QString info = QString::fromUtf8(r.out);
    // pdfinfo prints a line such as "Page size:      842 x 595 pts"; skipping the 10 characters of
    // "Page size:" and simplifying leaves "842 x 595 pts", so parts 0 and 2 are width and height.
    const qsizetype at = info.indexOf(QStringLiteral("Page size:"));
    ASSERT_GE(at, 0);
    const QStringList parts = info.mid(at + 10).simplified().split(QLatin1Char(' '));
    ASSERT_GE(parts.size(), 3);
    EXPECT_GT(parts[0].toDouble(), parts[2].toDouble());   // wider than high
    // After the landscape printout, both the global setting and the printer are back in portrait.
    EXPECT_EQ(GraphicsSettings.PrintOrientation, 0);
    EXPECT_EQ(printer.Orientation(), 0);
}

TEST_F(ChartWindowTest, PreviewShowsTheChartInTheUpperHalfWithThePrintButton)
{
    // The preview exists before the button click, and the checks read this same instance.
    TZT_Vorschau preview;
    Chart();
    window->Vorschau_KnopfClick();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Seitenvorschau-Windows - Diagrammausgabe"));
    ASSERT_TRUE(preview.Druck_Knopf);
    EXPECT_FALSE(preview.Druck_Knopf->isHidden());
    EXPECT_EQ(preview.Druck_Knopf->toolTip(), window->Drucken_Knopf->toolTip());
    const QImage page = preview.PageImage();
    ASSERT_FALSE(page.isNull());
    int upper = 0, lower = 0;
    // Sampling every second pixel, pure blue samples are split at half the page height; the chart
    // must put more than 100 above the split and none below it.
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            if (page.pixelColor(x, y) == QColor(0, 0, 255))
                (y < page.height() / 2 ? upper : lower)++;
    EXPECT_GT(upper, 100);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(GraphicsSettings.PrintOrientation, 0);
    preview.close();
}
