// The archive directory scan of large directories (10,000 and 100,000
// archives) beside a raw read of the same heads in the same run: opening each
// file, reading it in one block, splitting its lines up to the "O" line with
// memchr and converting the numbers of its values with std::from_chars. The
// scan must stay within twice that.
//
// The usual Google Benchmark output comes first; a table of the figures, the
// raw reads, their ratios and the goal follows at the end. The table compares
// CPU time (the process's, system calls included): on a machine that other
// work shares, the time a process waits for its core is no part of the scan.
#include "BenchProgram.h"
#include "evaluation/ArchiveReader.h"
#include "evaluation/ArchiveScan.h"
#include "evaluation/EvaluationHooks.h"

#include "support/ArchiveGenerator.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double GoalRatio = 2.0;
constexpr int Sizes[] = {10000, 100000};

// A directory of archives as the main road's scan has them: each a full
// header of four channels and three days of quarter-hour values. Ten
// thousand files are written; a larger directory holds each of them under
// several names (hard links), so that it is made in seconds and its bytes
// stay in memory as those of a scan would.
constexpr int DistinctFiles = 10000;

struct ScanDirectory {
    QTemporaryDir dir;
    std::vector<QByteArray> paths;
    QString Path() const { return dir.path() + QLatin1Char('/'); }
};

const QByteArray& DistinctFile(int i)
{
    static QTemporaryDir dir;
    static std::vector<QByteArray> written;
    while (int(written.size()) <= i) {
        const int k = int(written.size());
        testsupport::ArchiveParams p;
        p.deviceNumber = QStringLiteral("%1").arg(100000 + k / 2, 7, 10, QLatin1Char('0'));
        p.family = (k % 3 == 0) ? QStringLiteral("QM") : QStringLiteral("RV");
        p.customerNumber = QString::number(1000 + k / 20);
        p.days = 3;
        p.seed = uint32_t(k + 1);
        const QString path = dir.filePath(QStringLiteral("D%1.AGR").arg(k, 6, 10, QLatin1Char('0')));
        testsupport::WriteArchive(path, p);
        written.push_back(QFile::encodeName(path));
    }
    return written[std::size_t(i)];
}

const ScanDirectory& Directory(int files)
{
    static std::map<int, std::unique_ptr<ScanDirectory>> made;
    auto found = made.find(files);
    if (found != made.end())
        return *found->second;
    auto d = std::make_unique<ScanDirectory>();
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("A%1.AGR").arg(i, 6, 10, QLatin1Char('0'));
        const QByteArray path = QFile::encodeName(d->dir.filePath(name));
        if (::link(DistinctFile(i % DistinctFiles).constData(), path.constData()) != 0)
            std::perror("link");
        d->paths.push_back(path);
    }
    return *made.emplace(files, std::move(d)).first->second;
}

// ---- The raw read ---------------------------------------------------------------------

double ConvertField(const char* p, const char* end)
{
    double sum = 0;
    while (p < end) {
        while (p < end && (*p < '0' || *p > '9'))
            ++p;
        if (p >= end)
            break;
        long long whole = 0;
        const auto r = std::from_chars(p, end, whole);
        p = r.ptr;
        sum += double(whole);
    }
    return sum;
}

// The head of one file: its first block, its lines up to the "O" line, the
// value of each key line and the numbers of the other lines.
double RawReadHead(const char* path)
{
    static std::vector<char> buffer(1 << 16);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    ::close(fd);
    double sum = 0;
    const char* p = buffer.data();
    const char* const end = p + (got > 0 ? got : 0);
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
        const char* lineEnd = nl != nullptr ? nl : end;
        const std::size_t size = std::size_t(lineEnd - p);
        if (size >= 4 && p[0] == 'O')
            break;
        const char* eq = static_cast<const char*>(std::memchr(p, '=', size));
        sum += ConvertField(eq != nullptr ? eq + 1 : p, lineEnd);
        p = lineEnd + 1;
    }
    return sum;
}

void BM_RawReadHeads(benchmark::State& st)
{
    const ScanDirectory& d = Directory(int(st.range(0)));
    for (auto _ : st)
        for (const QByteArray& path : d.paths)
            benchmark::DoNotOptimize(RawReadHead(path.constData()));
    st.counters["per_file"] = benchmark::Counter(double(st.range(0)),
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanArchiveFiles(benchmark::State& st)
{
    const ScanDirectory& d = Directory(int(st.range(0)));
    TEvaluationState state;
    state.Settings.ArchivPfad = d.Path();
    TArchiveReader reader(state);
    reader.SetPump(nullptr);
    TEvaluationHooks hooks;
    TArchiveScanner scanner(state, reader, hooks);
    scanner.SetPump(nullptr);
    for (auto _ : st)
        benchmark::DoNotOptimize(scanner.ScanArchiveFiles(false));
    st.counters["rows"] = scanner.Overview().RowCount() - 1;
    st.counters["per_file"] = benchmark::Counter(double(st.range(0)),
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Each scan and its raw read side by side, the smaller directory first.
BENCHMARK(BM_RawReadHeads)->Arg(Sizes[0])->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ScanArchiveFiles)->Arg(Sizes[0])->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RawReadHeads)->Arg(Sizes[1])->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanArchiveFiles)->Arg(Sizes[1])->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The summary ------------------------------------------------------------------------

void PrintSummary(const benchprogram::CollectingReporter& reporter)
{
    std::printf("\n%-36s %12s %12s %8s  %-14s %s\n", "Scan", "per file", "raw read", "ratio", "goal", "");
    std::printf("%s\n", std::string(96, '-').c_str());
    for (const int files : Sizes) {
        const std::string arg = "/" + std::to_string(files);
        const auto scan = reporter.cpuSeconds.find("BM_ScanArchiveFiles" + arg);
        const auto raw = reporter.cpuSeconds.find("BM_RawReadHeads" + arg);
        if (scan == reporter.cpuSeconds.end() || raw == reporter.cpuSeconds.end())
            continue;
        const double ratio = scan->second / raw->second;
        char what[64];
        std::snprintf(what, sizeof what, "Scan of %d archives", files);
        std::printf("%-36s %9.1f us %9.1f us %7.1fx  within %.0fx     %s\n", what, scan->second / files * 1e6,
                    raw->second / files * 1e6, ratio, GoalRatio, ratio <= GoalRatio ? "met" : "NOT MET");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return benchprogram::RunBenchmarks<QGuiApplication>(argc, argv, PrintSummary);
}
