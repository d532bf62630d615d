// The metafile device measured: a long polyline, and a chart of twelve curves
// drawn by QCustomPlot as the chart window saves or copies it, beside the same
// chart drawn into an image. A table of the figures beside their goals ends
// the run.
#include "BenchProgram.h"
#include "platform/WindowsMetafile.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

void BM_MetafileLongPolyline(benchmark::State& st)
{
    // The 70,000 points run x from 0 to just under 800 and y between 50 and 550 (300 ± 250), so
    // the curve lies inside the 800 x 600 metafile; they are built once, outside the timed loop.
    QPolygonF line;
    for (int i = 0; i < 70000; ++i)
        line << QPointF(i * 800.0 / 70000, 300 + 250 * std::sin(i / 900.0));
    for (auto _ : st) {
        // A new metafile each pass, so every iteration times writing into an empty device.
        platform::WindowsMetafile metafile(QSize(800, 600));
        {
            // The painter lives in its own block so it is destroyed, ending painting, before
            // bytes() is read.
            QPainter p(&metafile);
            p.setPen(QPen(Qt::blue, 1));
            p.drawPolyline(line);
        }
        benchmark::DoNotOptimize(metafile.bytes());
    }
}
BENCHMARK(BM_MetafileLongPolyline)->Unit(benchmark::kMillisecond);

// Twelve graphs of 2,000 points each: curve c is centred on 100 * c with amplitude 40, so curve 11
// peaks at 1,140, inside the y range of -50 to 1200; hues step by 30, from 0 to 330.
std::unique_ptr<QCustomPlot> TwelveCurves()
{
    auto plot = std::make_unique<QCustomPlot>();
    plot->resize(800, 600);
    for (int c = 0; c < 12; ++c) {
        QCPGraph* g = plot->addGraph();
        g->setPen(QPen(QColor::fromHsv(c * 30, 255, 200), 1));
        QVector<double> x, y;
        for (int i = 0; i < 2000; ++i) {
            x << i;
            y << 100 * c + 40 * std::sin(i / (30.0 + c));
        }
        g->setData(x, y);
    }
    plot->xAxis->setRange(0, 1999);
    plot->yAxis->setRange(-50, 1200);
    // The label holds a non-ASCII character, so the drawn chart includes text beyond ASCII.
    plot->yAxis->setLabel(QStringLiteral("Zählerstand"));
    return plot;
}

void BM_MetafileChartTwelveCurves(benchmark::State& st)
{
    // The chart is built once; only drawing it into the device is timed.
    auto plot = TwelveCurves();
    for (auto _ : st) {
        platform::WindowsMetafile metafile(QSize(800, 600));
        {
            QCPPainter p(&metafile);
            plot->toPainter(&p, 800, 600);
        }
        benchmark::DoNotOptimize(metafile.bytes());
    }
}
BENCHMARK(BM_MetafileChartTwelveCurves)->Unit(benchmark::kMillisecond);

void BM_Baseline_ImageChartTwelveCurves(benchmark::State& st)
{
    auto plot = TwelveCurves();
    for (auto _ : st) {
        // The image is created and filled white on each pass, as the metafile is created on each
        // pass of the chart benchmark.
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QCPPainter p(&image);
            plot->toPainter(&p, 800, 600);
        }
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_Baseline_ImageChartTwelveCurves)->Unit(benchmark::kMillisecond);

// A row is printed only for a benchmark whose time was collected; times are in seconds, so the
// goals are checked as 0.020 and 0.100, and ms turns 0.0123 into "12.3 ms".
void PrintSummary(const benchprogram::CollectingReporter& reporter)
{
    std::printf("\n%-52s %12s %12s  %-10s %s\n", "Windows metafile", "figure", "baseline", "goal", "");
    std::printf("%s\n", std::string(96, '-').c_str());
    const auto& s = reporter.seconds;
    auto ms = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f ms", v * 1e3);
        return std::string(buf);
    };
    if (s.count("BM_MetafileLongPolyline")) {
        const double v = s.at("BM_MetafileLongPolyline");
        std::printf("%-52s %12s %12s  %-10s %s\n", "70,000-point polyline written", ms(v).c_str(), "", "< 20 ms",
                    v < 0.020 ? "met" : "NOT MET");
    }
    if (s.count("BM_MetafileChartTwelveCurves")) {
        const double v = s.at("BM_MetafileChartTwelveCurves");
        // The baseline column stays empty when the image benchmark has no collected time.
        const std::string base = s.count("BM_Baseline_ImageChartTwelveCurves")
                                     ? ms(s.at("BM_Baseline_ImageChartTwelveCurves")) : std::string();
        std::printf("%-52s %12s %12s  %-10s %s\n", "Chart of 12 x 2,000 points, 800 x 600", ms(v).c_str(),
                    base.c_str(), "< 100 ms", v < 0.100 ? "met" : "NOT MET");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return benchprogram::RunBenchmarks<QApplication>(argc, argv, PrintSummary);
}
