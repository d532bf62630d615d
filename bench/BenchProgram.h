// What every benchmark program shares: a reporter that keeps each run's
// figures for the program's closing table of goals, and the main block
// around it.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchprogram {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0)
                continue;
            // The function's name, and its argument where it has one
            // ("BM_Scan/10000"); settings such as a fixed iteration count
            // stay out of the name.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            seconds[name] = run.real_accumulated_time / double(run.iterations);
            cpuSeconds[name] = run.cpu_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;      // wall time of one iteration
    std::map<std::string, double> cpuSeconds;   // processor time of one iteration
};

// Runs the benchmarks on the offscreen platform (unless another is asked
// for) inside an application of the given kind, then prints the summary;
// prepare() makes what the benchmarks share before any of them is timed.
template <class Application, class Summary, class Prepare>
int RunBenchmarks(int argc, char** argv, Summary printSummary, Prepare prepare)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    prepare();
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}

template <class Application, class Summary>
int RunBenchmarks(int argc, char** argv, Summary printSummary)
{
    return RunBenchmarks<Application>(argc, argv, printSummary, [] {});
}

} // namespace benchprogram
