// The chart measured: 12 curves of 65,535 points on a 1,600 x 600 chart,
// redrawn after a zoom step, a pan step and a window resize, as lines and as
// 3-D bars; the chart window charting a grid of 12 columns of 65,535 rows,
// parsing and first drawing included; and how far thinning changes the look.
// A table of the figures beside their goals ends the run.
#include "BenchProgram.h"
#include "output/forms/ZT_Chart.h"
#include "platform/ChartModel.h"
#include "platform/ChartPainters.h"
#include "platform/StringGrid.h"
#include "platform/forms/ChartView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Curves and Points size every data set here: the shared model, the shared grid and the thinning
// images all hold 12 x 65,535 values, and 1 + Points rows (header plus data) is exactly the 65,536
// rows the grid can hold.
constexpr int Curves = 12;
constexpr int Points = 65535;
const QSize ChartPixels(1600, 600);

// Gives the same number for the same curve and index on every call, so every benchmark and run
// draws identical data: an offset of 100 per curve, a sine of amplitude 40 whose period lengthens
// with the curve, and 0 to 16 from the modulo. Worked: curve 1, i = 1 gives 100 + 40 * sin(1/320)
// + 7919 % 17 = 100 + 0.125 + 14, about 114.1. The product i * 7919 stays below 520 million, well
// inside int.
double Value(int curve, int i)
{
    return 100 * curve + 40 * std::sin(i / (300.0 + 20 * curve)) + ((i * 7919) % 17);
}

// Built once, on the first call, by the lambda of the static local; every chart benchmark then
// shares and changes this one model (kind, 3-D flags, zoom), so each must reset what it relies on
// before timing, as LiveChart and BM_Lines_RenderToImage do.
chart::TChartModel& SharedModel()
{
    static chart::TChartModel model = [] {
        chart::TChartModel m;
        for (int c = 0; c < Curves; ++c) {
            chart::TSeries s;
            s.Colour = QColor::fromHsv(c * 30, 255, 220);
            s.Title = QStringLiteral("Wert %1").arg(c + 1);
            s.Values.reserve(Points);
            for (int i = 0; i < Points; ++i)
                s.Add(Value(c, i));
            m.Series.push_back(std::move(s));
        }
        // Labels are day.month.2024, a carriage return, then hour:minute in quarter-hour steps: 96
        // indices per day, 2,688 (96 x 28) per month. Worked: i = 2,785 gives day 1 + 29 % 28 = 2,
        // month 1 + 1 = 2, hour 696 % 24 = 0 and minute 15 * 1, so "02.02.2024\r00:15".
        m.Labels.reserve(Points);
        for (int i = 0; i < Points; ++i)
            m.Labels << QStringLiteral("%1.%2.2024\r%3:%4")
                            .arg(1 + (i / 96) % 28, 2, 10, QLatin1Char('0'))
                            .arg(1 + i / 2688, 2, 10, QLatin1Char('0'))
                            .arg((i / 4) % 24, 2, 10, QLatin1Char('0'))
                            .arg(15 * (i % 4), 2, 10, QLatin1Char('0'));
        m.LegendVisible = true;
        return m;
    }();
    return model;
}

// A shown chart of the model in the style asked for.
struct LiveChart {
    explicit LiveChart(bool bars3D)
    {
        chart::TChartModel& m = SharedModel();
        // Clears any zoom or scroll an earlier benchmark left, so every style starts from the full
        // view of all points.
        m.UndoZoom();
        m.Kind = bars3D ? chart::TKind::Bar : chart::TKind::Line;
        // Bars get both the 3-D view and the walls; lines get neither, even when a 3-D run came
        // first.
        m.View3D = m.Walls3D = bars3D;
        plot.resize(ChartPixels);
        plot.SetModel(&m);
        // Shown and rebuilt in the constructor, so the first full build and paint fall before the
        // caller's timed loop.
        plot.show();
        plot.Rebuild(platform::TChartPlot::TRedraw::Immediate);
    }
    // Leaves the shared model unzoomed for whichever benchmark uses it next.
    ~LiveChart() { SharedModel().UndoZoom(); }
    platform::TChartPlot plot;
};

// An immediate refresh paints within the call, so the work lands in the timed iteration and not in
// a later queued paint.
void Redraw(platform::TChartPlot& plot)
{
    plot.Refresh(platform::TChartPlot::TRedraw::Immediate);
}

void ZoomStep(benchmark::State& st, bool bars3D)
{
    LiveChart live(bars3D);
    bool in = true;
    for (auto _ : st) {
        // 110 and 100 / 1.1 are reciprocal factors (1.1 and about 0.909), so the view alternates
        // in and out and does not drift over many iterations.
        SharedModel().ZoomPercent(in ? 110 : 100.0 / 1.1);
        in = !in;
        Redraw(live.plot);
    }
}

void PanStep(benchmark::State& st, bool bars3D)
{
    LiveChart live(bars3D);
    int k = 0;
    for (auto _ : st) {
        // k = 0 scrolls by -10, k = 1 by +10 and so on, so the view swings back and forth and
        // stays near where it began.
        SharedModel().Scroll(true, (k++ % 2) ? 10 : -10);
        Redraw(live.plot);
    }
}

void ResizeStep(benchmark::State& st, bool bars3D)
{
    LiveChart live(bars3D);
    bool wide = false;
    // The first iteration goes to the wide size, the next back to 1,600 x 600, so every iteration
    // is a real change of size.
    for (auto _ : st) {
        wide = !wide;
        // The plot redraws itself when the resize reaches it.
        live.plot.resize(wide ? QSize(1640, 620) : ChartPixels);
        // Delivers the posted resize events to the plot now, so the redraw the resize starts
        // happens inside the iteration; repaint() then paints at once.
        QCoreApplication::sendPostedEvents(&live.plot);
        live.plot.repaint();
    }
}

// Each wrapper fixes the style; the registered names must match the ones PrintSummary looks up, or
// their lines are left out of the table without notice.
void BM_Lines_ZoomStep(benchmark::State& st) { ZoomStep(st, false); }
void BM_Lines_PanStep(benchmark::State& st) { PanStep(st, false); }
void BM_Lines_Resize(benchmark::State& st) { ResizeStep(st, false); }
void BM_Bars3D_ZoomStep(benchmark::State& st) { ZoomStep(st, true); }
void BM_Bars3D_PanStep(benchmark::State& st) { PanStep(st, true); }
void BM_Bars3D_Resize(benchmark::State& st) { ResizeStep(st, true); }
BENCHMARK(BM_Lines_ZoomStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_PanStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lines_Resize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bars3D_ZoomStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bars3D_PanStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bars3D_Resize)->Unit(benchmark::kMillisecond);

// Drawing the lines into an image off screen (a copy or a preview page).
void BM_Lines_RenderToImage(benchmark::State& st)
{
    // Resets the shared model here as well, since a 3-D bars benchmark before it may have left
    // zoomed bars.
    chart::TChartModel& m = SharedModel();
    m.UndoZoom();
    m.Kind = chart::TKind::Line;
    m.View3D = m.Walls3D = false;
    // One image for all iterations; filling it white each time gives every drawing the same blank
    // start.
    QImage image(ChartPixels, QImage::Format_RGB32);
    for (auto _ : st) {
        image.fill(Qt::white);
        // The painter is made and destroyed within each iteration, so ending the painting on the
        // image is timed too.
        QPainter p(&image);
        platform::RenderChart(m, p, QRectF(QPointF(0, 0), QSizeF(ChartPixels)));
    }
}
BENCHMARK(BM_Lines_RenderToImage)->Unit(benchmark::kMillisecond);

// The table window's grid: date and time, then 12 value columns.
platform::TStringGridModel& SharedGrid()
{
    // The static grid and flag make the filling happen on the first call only; later calls get the
    // same filled grid.
    static platform::TStringGridModel grid;
    static bool made = false;
    if (!made) {
        made = true;
        // Columns: 0 (width 0 below, so hidden), 1 the date, 2 the time, then value columns 3 to
        // 14; the first three are fixed.
        grid.SetColCount(3 + Curves);
        // One header row: the grid holds at most 65,536 rows.
        grid.SetRowCount(1 + Points);
        grid.SetFixedCols(3);
        grid.SetFixedRows(1);
        grid.SetColWidth(0, 0);
        grid.BeginUpdate();
        for (int c = 0; c < Curves; ++c) {
            grid.SetCell(3 + c, 0, QStringLiteral("Wert%1").arg(c + 1));
        }
        for (int r = 0; r < Points; ++r) {
            grid.SetCell(1, 1 + r, QStringLiteral("01.01.2024"));
            grid.SetCell(2, 1 + r, QStringLiteral("12:00"));
            // Values become text with three decimals and a comma, e.g. 114.125 becomes "114,125".
            for (int c = 0; c < Curves; ++c)
                grid.SetCell(3 + c, 1 + r, QString::number(Value(c, r), 'f', 3).replace(QLatin1Char('.'), QLatin1Char(',')));
        }
        grid.EndUpdate();
        // The four numbers match the first and last value column (3 and 14) and the first and last
        // data row (1 and 65,535), so every value is selected.
        grid.SetSelection(platform::TGridRect{3, 1, 2 + Curves, Points});
    }
    return grid;
}

void BM_ShowChartForGrid(benchmark::State& st)
{
    platform::TStringGridModel& grid = SharedGrid();
    TZT_Chart window;
    QWidget holder;
    holder.resize(ChartPixels);
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chart widget is lent to a bare holder of chart size with no margins, so the plot gets
    // 1,600 x 600 pixels without the window around it being shown.
    window.Diagramm->setParent(&holder);
    layout->addWidget(window.Diagramm);
    holder.show();
    // As the main window has it for "Grafik": bars in 3-D.
    for (auto _ : st) {
        // Each iteration builds the chart from the grid's texts and forces an immediate replot, so
        // the first drawing counts in the figure.
        window.ShowChartForGrid(grid);
        window.Diagramm->replot(QCustomPlot::rpImmediateRefresh);
    }
    // Handed back because the holder, declared later, is destroyed first and a QWidget deletes its
    // children; without this the holder would delete the chart widget the window still refers to.
    window.Diagramm->setParent(&window);
}
BENCHMARK(BM_ShowChartForGrid)->Unit(benchmark::kMillisecond);

// Pixels that differ between a 65,535-point curve drawn thinned and drawn
// point by point into the same 1,600 x 600 image (bars and areas).
double ThinningDifference(chart::TKind kind)
{
    // A model of its own with one series, so the shared model and its zoom stay out of the
    // comparison.
    chart::TChartModel m;
    m.Kind = kind;
    m.View3D = false;
    chart::TSeries s;
    s.Colour = QColor(0, 0, 255);
    // Curve 0 spans -40 to 56; raised by 60 it lies between 20 and 116.
    for (int i = 0; i < Points; ++i)
        s.Add(Value(0, i) + 60);
    m.Series.push_back(s);
    chart::TChartFrame f;
    f.Plot = QRectF(QPointF(0, 0), QSizeF(ChartPixels));
    f.Key = m.ViewRange(m.KeyAxis());
    f.Value = m.ViewRange(m.ValueAxis());
    QImage thinned(ChartPixels, QImage::Format_RGB32), plain(ChartPixels, QImage::Format_RGB32);
    thinned.fill(Qt::white);
    plain.fill(Qt::white);
    {
        QPainter p(&thinned);
        chart::PaintSeries(p, f, m);
    }
    {
        QPainter p(&plain);
        p.setPen(Qt::NoPen);
        p.setBrush(s.Colour);
        // The unthinned reference: one rectangle a pixel wide per point, without outline, from the
        // value to the base, which is 0 for bars and the lower end of the value range for areas.
        const double base = kind == chart::TKind::Bar ? 0.0 : f.Value.Lo;
        for (int i = 0; i < Points; ++i) {
            const double y = f.ValuePx(s.Values[std::size_t(i)]);
            // Flooring the key position puts every rectangle on a whole pixel column, so points
            // sharing a column overdraw each other.
            p.drawRect(QRectF(std::floor(f.KeyPx(i)), y, 1, f.ValuePx(base) - y));
        }
    }
    long differing = 0;
    for (int y = 0; y < thinned.height(); ++y)
        for (int x = 0; x < thinned.width(); ++x)
            differing += thinned.pixel(x, y) != plain.pixel(x, y);
    // The share of the 960,000 pixels (1,600 x 600) that differ; e.g. 9,600 differing pixels give
    // 1.00 %, which fails the goal "< 1 %".
    return 100.0 * double(differing) / double(thinned.width() * thinned.height());
}


void PrintSummary(const benchprogram::CollectingReporter& reporter)
{
    std::printf("\n%-60s %12s  %-10s %s\n", "Chart (12 x 65,535 points, 1,600 x 600)", "figure", "goal", "");
    std::printf("%s\n", std::string(92, '-').c_str());
    const auto& s = reporter.seconds;
    // Prints one line per benchmark that ran (a filtered-out one has no entry), turning wall
    // seconds per iteration into ms: 0.0243 s becomes 24.3 ms and meets a 30 ms goal.
    auto line = [&s](const char* name, const char* text, double goalMs) {
        if (!s.count(name))
            return;
        const double ms = s.at(name) * 1e3;
        char figure[32], goal[32];
        std::snprintf(figure, sizeof figure, "%.1f ms", ms);
        std::snprintf(goal, sizeof goal, "< %.0f ms", goalMs);
        std::printf("%-60s %12s  %-10s %s\n", text, figure, goal, ms < goalMs ? "met" : "NOT MET");
    };
    line("BM_Lines_ZoomStep", "Lines: redraw after a zoom step", 30);
    line("BM_Lines_PanStep", "Lines: redraw after a pan step", 30);
    line("BM_Lines_Resize", "Lines: redraw after a window resize", 30);
    line("BM_Bars3D_ZoomStep", "3-D bars: redraw after a zoom step", 100);
    line("BM_Bars3D_PanStep", "3-D bars: redraw after a pan step", 100);
    line("BM_Bars3D_Resize", "3-D bars: redraw after a window resize", 100);
    line("BM_ShowChartForGrid", "ShowChartForGrid, 12 columns x 65,535 rows, first drawing", 500);
    if (s.count("BM_Lines_RenderToImage")) {
        std::printf("%-60s %9.1f ms  %-10s %s\n", "Lines drawn into an image (copy, preview)",
                    s.at("BM_Lines_RenderToImage") * 1e3, "", "");
    }
    // Both thinning comparisons are computed here, after every benchmark has run, outside any
    // timing.
    for (auto [kind, text] : {std::pair{chart::TKind::Bar, "Thinning: bars differ from unthinned in"},
                              std::pair{chart::TKind::Area, "Thinning: areas differ from unthinned in"}}) {
        const double percent = ThinningDifference(kind);
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.2f %%", percent);
        std::printf("%-60s %12s  %-10s %s\n", text, figure, "< 1 %", percent < 1.0 ? "met" : "NOT MET");
    }
}

} // namespace

// A QApplication, since the chart widgets need one; RunBenchmarks sets the offscreen platform
// unless another is set.
int main(int argc, char** argv)
{
    return benchprogram::RunBenchmarks<QApplication>(argc, argv, PrintSummary);
}
