// The main road measured: scanning a directory of archives, evaluating a
// device-year into the table, a group of ten devices, and the table at its
// largest. Every measurement stands beside a baseline that works on the same
// bytes in the same run: reading the file, splitting every line into fields
// with memchr and converting the numbers with std::from_chars, which is about
// the best one core can do with this text.
//
// The usual Google Benchmark output comes first; a summary table with the
// figures (processor time), the baselines, their ratios and the targets
// follows at the end.
#include "evaluation/ArchiveReader.h"
#include "evaluation/ArchiveScan.h"
#include "evaluation/EvaluationHooks.h"
#include "evaluation/Evaluator.h"
#include "evaluation/GridSort.h"
#include "evaluation/HeadTemplate.h"
#include "evaluation/HeaderKeys.h"
#include "evaluation/StatusDecoder.h"
#include "evaluation/TableModel.h"
#include "evaluation/TableOutputParams.h"
#include "platform/LocaleFormats.h"
#include "platform/MessagePump.h"
#include "platform/StringGrid.h"

#include "support/ArchiveGenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- Test data ------------------------------------------------------------------

constexpr int DeviceCount = 10;
// Two thousand small archives for the scan; the summary divides the scan's times by this count for
// its per-file figures.
constexpr int ScanFileCount = 2000;
// Row 0 of TableTexts is the header, so the largest table has 65,534 data rows of 20 columns.
constexpr int TableRows = 65535;
constexpr int TableCols = 20;

// Ten devices, each a year of quarter-hour values (35,040 data lines, 4 value
// channels and a status column, 1 % special events).
struct YearArchives {
    // The directory and its files exist as long as this object, which as a function static lasts
    // until the program ends.
    QTemporaryDir dir;
    QStringList names;
    QStringList devices;
    // The same paths as local 8-bit bytes, for the baseline's fopen.
    std::vector<QByteArray> paths;
    // Only file 0's size is kept: the summary's MB/s figures for one device-year all use it.
    qint64 bytesEach = 0;
    qint64 bytesAll = 0;

    YearArchives()
    {
        for (int i = 0; i < DeviceCount; ++i) {
            testsupport::ArchiveParams params;
            // Device numbers are "00123" plus a two-digit index, e.g. i = 3 gives "0012303"; the
            // seed i + 1 gives each file data of its own.
            params.deviceNumber = QStringLiteral("00123%1").arg(i, 2, 10, QLatin1Char('0'));
            params.channels = 4;
            params.intervalMinutes = 15;
            params.startDate = QDate(2005, 1, 1);
            params.days = 365;
            params.specialShare = 0.01;
            params.seed = uint32_t(i + 1);
            const QString name = QStringLiteral("Geraet%1.AGR").arg(i);
            testsupport::WriteArchive(dir.filePath(name), params);
            names << name;
            devices << params.deviceNumber;
            paths.push_back(QFile::encodeName(dir.filePath(name)));
            // Read after writing, so the sizes are those of the files as generated.
            const qint64 size = QFileInfo(dir.filePath(name)).size();
            if (i == 0)
                bytesEach = size;
            bytesAll += size;
        }
    }
};

// Generated once, on the first call, which always comes before a timed loop, so the generation is
// never part of a figure.
const YearArchives& Archives()
{
    static YearArchives archives;
    return archives;
}

// 2,000 archives with full headers and three days of data each.
struct ScanDirectory {
    QTemporaryDir dir;
    std::vector<QByteArray> paths;

    ScanDirectory()
    {
        for (int i = 0; i < ScanFileCount; ++i) {
            testsupport::ArchiveParams p;
            // Seven-digit device numbers with two files each (i = 0 and 1 both give "0100000"),
            // every third file of family QM, and one customer number per 20 files, so the 2,000
            // files cover 100 customers.
            p.deviceNumber = QStringLiteral("%1").arg(100000 + i / 2, 7, 10, QLatin1Char('0'));
            p.family = (i % 3 == 0) ? QStringLiteral("QM") : QStringLiteral("RV");
            p.customerNumber = QString::number(1000 + i / 20);
            p.days = 3;
            p.seed = uint32_t(i + 1);
            // Names run from A00000.AGR to A01999.AGR.
            const QString path = dir.filePath(QStringLiteral("A%1.AGR").arg(i, 5, 10, QLatin1Char('0')));
            testsupport::WriteArchive(path, p);
            paths.push_back(QFile::encodeName(path));
        }
    }
    // With a trailing slash, the form every ArchivPfad is given in this file.
    QString Path() const { return dir.path() + QLatin1Char('/'); }
};

const ScanDirectory& ScanFiles()
{
    static ScanDirectory files;
    return files;
}

// ---- The baseline ---------------------------------------------------------------

// Reads a file in blocks and hands every line (without CR LF) to onLine,
// which answers false to stop.
template <typename OnLine>
void ReadLines(const char* path, OnLine onLine)
{
    // A file that cannot be opened yields no lines and no error.
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr)
        return;
    // One 64 KiB block buffer, allocated on the first call and reused by every later one.
    static std::vector<char> buffer(1 << 16);
    // Holds the beginning of a line that a block boundary cut off.
    std::string carry;
    bool goOn = true;
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
        if (got == 0)
            break;
        const char* p = buffer.data();
        const char* end = p + got;
        while (goOn && p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)));
            // No newline left in the block: the rest waits in carry for the next block.
            if (nl == nullptr) {
                carry.append(p, end);
                break;
            }
            const char* lineStart = p;
            std::size_t lineSize = std::size_t(nl - p);
            // A line begun in the previous block is completed in carry and handed over from there.
            // Worked: a block ending in "12,5\t3" and the next starting with "4\r\n" give the line
            // "12,5\t34".
            if (!carry.empty()) {
                carry.append(p, nl);
                lineStart = carry.data();
                lineSize = carry.size();
            }
            // Drops the CR of a CR LF ending; an empty line stays empty.
            if (lineSize > 0 && lineStart[lineSize - 1] == '\r')
                --lineSize;
            goOn = onLine(lineStart, lineSize);
            carry.clear();
            p = nl + 1;
        }
        // A false answer from onLine also stops the reading of further blocks.
        if (!goOn)
            break;
    }
    // A last line without a newline is still handed over, unless reading was stopped.
    if (goOn && !carry.empty())
        onLine(carry.data(), carry.size());
    std::fclose(f);
}

// Converts every number of a field: runs of digits, with a decimal comma or
// point read as a fraction.
double ConvertField(const char* p, const char* end)
{
    // Skips everything but digits, so signs, units and separators are ignored; a comma or point
    // followed by a digit adds the next digit run times 0.001, whatever its length. Worked: "12,5
    // kWh" gives 12 + 5 * 0.001 = 12.005, and "7.25" gives 7.025.
    double sum = 0;
    while (p < end) {
        while (p < end && (*p < '0' || *p > '9'))
            ++p;
        if (p >= end)
            break;
        long long whole = 0;
        // A digit run too long for long long leaves whole at 0, and r.ptr still moves past the
        // run.
        auto r = std::from_chars(p, end, whole);
        p = r.ptr;
        sum += double(whole);
        if (p < end && (*p == ',' || *p == '.') && p + 1 < end && p[1] >= '0' && p[1] <= '9') {
            long long fraction = 0;
            r = std::from_chars(p + 1, end, fraction);
            sum += double(fraction) * 1e-3;
            p = r.ptr;
        }
    }
    return sum;
}

// Splits a line into fields with memchr and converts their numbers.
double SplitAndConvert(const char* line, std::size_t size)
{
    // Fields are tab-separated; a line without a tab is one field, and an empty line adds 0.
    double sum = 0;
    const char* p = line;
    const char* end = line + size;
    for (;;) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', std::size_t(end - p)));
        const char* fieldEnd = tab != nullptr ? tab : end;
        sum += ConvertField(p, fieldEnd);
        if (tab == nullptr)
            break;
        p = tab + 1;
    }
    return sum;
}

// The sum gives DoNotOptimize a result that depends on every number read.
double BaselineReadFile(const char* path)
{
    double sum = 0;
    ReadLines(path, [&sum](const char* line, std::size_t size) {
        sum += SplitAndConvert(line, size);
        return true;
    });
    return sum;
}

// The scan's baseline: every header line up to the "O" line.
double BaselineReadHeader(const char* path)
{
    // Stops at the first line of at least four characters that begins with 'O', the same test the
    // reader benchmark and EventArchives use for the start of data.
    double sum = 0;
    ReadLines(path, [&sum](const char* line, std::size_t size) {
        if (size >= 4 && line[0] == 'O')
            return false;
        const char* eq = static_cast<const char*>(std::memchr(line, '=', size));
        // For key=value lines only the value's numbers count; other header lines are split like
        // data lines.
        sum += eq != nullptr ? ConvertField(eq + 1, line + size) : SplitAndConvert(line, size);
        return true;
    });
    return sum;
}

// ---- The evaluation ----------------------------------------------------------------

// The overview as the scan fills it: one row per file (channel A only).
void FillOverview(platform::TStringGridModel& overview, const YearArchives& archives)
{
    // Fourteen columns and a header row; in rows 1 to 10 only columns 1, 5, 8 and
    // OverviewFileColumn are filled.
    overview.SetColCount(14);
    overview.SetRowCount(DeviceCount + 1);
    overview.SetFixedRows(1);
    for (int i = 0; i < DeviceCount; ++i) {
        overview.SetCell(1, i + 1, archives.devices[i]);
        // Column 5 holds "123" in every row, the value the group runs pass to FillTable with the
        // customer-number caption, so a group selection matches all ten devices.
        overview.SetCell(5, i + 1, QStringLiteral("123"));
        overview.SetCell(8, i + 1, QStringLiteral("6"));
        overview.SetCell(OverviewFileColumn, i + 1, archives.names[i]);
    }
}

// Members are built in declaration order: state before the reader, and every part the evaluator
// takes by reference before the evaluator, so the order of these members must be kept.
struct EvaluationSetup {
    // The dd.MM.yyyy and HH:mm:ss formats hold for the setup's lifetime.
    platform::ScopedLocaleFormats formats{
        platform::LocaleFormats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"))};
    platform::MessagePump pump;
    TEvaluationState state;
    TArchiveReader reader{state};
    TStatusDecoder decoder;
    THeadTemplate headTemplate;
    TTableOutputParams params;
    TTableModel table;
    platform::TStringGridModel overview;
    TEvaluationHooks hooks;
    TEvaluator evaluator{state, reader, decoder, headTemplate, table, overview, hooks};
    // The longest time between two runs of the pump's action.
    QElapsedTimer sincePump;
    qint64 longestGapNs = 0;

    explicit EvaluationSetup(uint8_t viewMode)
    {
        const YearArchives& archives = Archives();
        // Each run of the pump's action records the time since the previous run, keeping the
        // longest; the first run after invalidate() only starts the timer.
        pump.SetAction([this] {
            if (sincePump.isValid())
                longestGapNs = std::max(longestGapNs, sincePump.nsecsElapsed());
            sincePump.start();
        });
        reader.SetPump(&pump);
        evaluator.SetPump(&pump);
        // Exactly one status code is made an ordinary event.
        decoder.SetOrdinaryEvents({QStringLiteral("0x8104")});
        headTemplate.SetLines({QStringLiteral("[CUSTNO]")});
        DefaultTableOutputParams(params);
        table.InitTableWindow(params);
        // With a trailing slash; the overview's file column holds bare names inside this
        // directory.
        state.Settings.ArchivPfad = archives.dir.path() + QLatin1Char('/');
        state.Settings.HoleTB = true;
        state.Settings.Format = true;
        FillOverview(overview, archives);
        TEvaluationView& view = evaluator.View();
        // 0, 1 and 2 are passed by the all-values, day-values and month-values benchmarks.
        view.ViewMode = viewMode;
        view.Differenz = true;
        view.Zaehler = true;
        // The period is all of 2005, the year every archive covers from 1 January over 365 days.
        view.PeriodStart = platform::EncodeDate(2005, 1, 1);
        view.PeriodEnd = platform::EncodeDate(2005, 12, 31);
    }

    void OneDevice()
    {
        // Invalidated so the time from the previous iteration's last pump to this one's first is
        // not counted as a gap.
        sincePump.invalidate();
        // Row list "1": overview row 1, which holds device 0.
        evaluator.FillTable(1, Archives().devices[0], HeaderKeyTable[hkDevNo].Caption, QString(),
                            QStringLiteral("1"));
    }
};

// Longest pump gap and abort latency seen by the evaluation runs, in ms.
double g_longestPumpGapMs = 0;
// Both figures are the worst seen over every run that feeds them; only PrintSummary reads them.
double g_abortLatencyMs = 0;

void BM_Baseline_ReadYear(benchmark::State& st)
{
    const YearArchives& archives = Archives();
    for (auto _ : st)
        benchmark::DoNotOptimize(BaselineReadFile(archives.paths[0].constData()));
    // Bytes per iteration make the console report a rate in bytes per second.
    st.SetBytesProcessed(int64_t(st.iterations()) * archives.bytesEach);
}
BENCHMARK(BM_Baseline_ReadYear)->Unit(benchmark::kMillisecond);

// The archive reader alone: every line of the device-year through
// ReadArchiveLines, the time stamp of every data line through ParseTimestamp.
void BM_ReadYear_LinesAndTimestamps(benchmark::State& st)
{
    const YearArchives& archives = Archives();
    platform::ScopedLocaleFormats formats{
        platform::LocaleFormats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"))};
    TEvaluationState state;
    state.Settings.ArchivPfad = archives.dir.path() + QLatin1Char('/');
    state.CurrentArchiveFile = archives.names[0];
    TArchiveReader reader(state);
    // No pump, so the reading is measured without the pump's action.
    reader.SetPump(nullptr);
    int64_t stamps = 0;
    for (auto _ : st) {
        bool data = false;
        reader.ReadArchiveLines([&](const QString& line) -> uint8_t {
            if (!data) {
                // Header lines are passed over until the first 'O' line; that line itself is not
                // parsed as data.
                data = line.size() >= 4 && line.startsWith(QLatin1Char('O'));
                return 1;
            }
            // The time stamp is the second tab-separated field; with no second tab it runs to the
            // line's end, e.g. "a\tb" gives "b".
            const qsizetype tab1 = line.indexOf(QLatin1Char('\t'));
            const qsizetype tab2 = tab1 < 0 ? -1 : line.indexOf(QLatin1Char('\t'), tab1 + 1);
            if (tab1 >= 0 && reader.ParseTimestamp(QStringView(line).mid(tab1 + 1, tab2 < 0 ? -1 : tab2 - tab1 - 1)) > 0)
                ++stamps;
            return 1;
        });
    }
    // Stamps counted over all iterations divided by their number; the max with 1 keeps zero
    // iterations from dividing by zero.
    st.counters["stamps_per_read"] = double(stamps) / double(std::max<int64_t>(1, int64_t(st.iterations())));
    st.SetBytesProcessed(int64_t(st.iterations()) * archives.bytesEach);
}
BENCHMARK(BM_ReadYear_LinesAndTimestamps)->Unit(benchmark::kMillisecond);

void RunOneDevice(benchmark::State& st, uint8_t viewMode)
{
    EvaluationSetup setup(viewMode);
    for (auto _ : st)
        setup.OneDevice();
    st.SetBytesProcessed(int64_t(st.iterations()) * Archives().bytesEach);
    // Data rows left by the last iteration, fixed rows not counted.
    st.counters["rows"] = double(setup.table.Grid().RowCount() - setup.table.Grid().FixedRows());
    // Feeds the summary's gap line with the worst of all one-device runs.
    g_longestPumpGapMs = std::max(g_longestPumpGapMs, double(setup.longestGapNs) / 1e6);
}
void BM_EvaluateYear_AllValues(benchmark::State& st) { RunOneDevice(st, 0); }
void BM_EvaluateYear_DayValues(benchmark::State& st) { RunOneDevice(st, 1); }
void BM_EvaluateYear_MonthValues(benchmark::State& st) { RunOneDevice(st, 2); }
BENCHMARK(BM_EvaluateYear_AllValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateYear_DayValues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateYear_MonthValues)->Unit(benchmark::kMillisecond);

void BM_Baseline_ReadGroup(benchmark::State& st)
{
    const YearArchives& archives = Archives();
    for (auto _ : st)
        for (const QByteArray& path : archives.paths)
            benchmark::DoNotOptimize(BaselineReadFile(path.constData()));
    st.SetBytesProcessed(int64_t(st.iterations()) * archives.bytesAll);
}
BENCHMARK(BM_Baseline_ReadGroup)->Unit(benchmark::kMillisecond);

void BM_EvaluateYear_GroupOfTenDevices(benchmark::State& st)
{
    // View mode 0: all values.
    EvaluationSetup setup(0);
    QStringList rows;
    for (int i = 1; i <= DeviceCount; ++i)
        rows << QString::number(i);
    // Row list "1,2,...,10": every data row of the overview.
    const QString rowList = rows.join(QLatin1Char(','));
    const QString customerCaption = HeaderKeyTable[hkCustNo].Caption;
    for (auto _ : st) {
        setup.sincePump.invalidate();
        // Customer "123" with the customer-number caption selects the ten devices the overview
        // marks with it.
        setup.evaluator.FillTable(1, QStringLiteral("123"), customerCaption, QString(), rowList);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * Archives().bytesAll);
    st.counters["rows"] = double(setup.table.Grid().RowCount() - setup.table.Grid().FixedRows());
    st.counters["columns"] = double(setup.table.Grid().ColCount());
    g_longestPumpGapMs = std::max(g_longestPumpGapMs, double(setup.longestGapNs) / 1e6);
}
BENCHMARK(BM_EvaluateYear_GroupOfTenDevices)->Unit(benchmark::kMillisecond);

// The abort button pressed 20 ms into the group evaluation: the time from the
// press to the end of the evaluation.
void BM_AbortDuringGroup(benchmark::State& st)
{
    EvaluationSetup setup(0);
    QStringList rows;
    for (int i = 1; i <= DeviceCount; ++i)
        rows << QString::number(i);
    const QString rowList = rows.join(QLatin1Char(','));
    QElapsedTimer run, sinceAbort;
    // Replaces the gap-measuring action, so this benchmark adds nothing to the gap figure; the
    // first pump at or after 20 ms sets Abort once and starts the abort clock.
    setup.pump.SetAction([&] {
        if (!setup.state.Abort && run.elapsed() >= 20) {
            setup.state.Abort = true;
            sinceAbort.start();
        }
    });
    double worst = 0;
    for (auto _ : st) {
        // Reset before every iteration, since the flag stays set after an abort.
        setup.state.Abort = false;
        sinceAbort.invalidate();
        run.start();
        setup.evaluator.FillTable(1, QStringLiteral("123"), HeaderKeyTable[hkCustNo].Caption, QString(), rowList);
        // An evaluation that ends before 20 ms never sets Abort, leaves sinceAbort invalid and
        // adds nothing to worst.
        if (sinceAbort.isValid())
            worst = std::max(worst, double(sinceAbort.nsecsElapsed()) / 1e6);
    }
    st.counters["abort_ms"] = worst;
    g_abortLatencyMs = std::max(g_abortLatencyMs, worst);
}
// Five fixed iterations; the counter is the worst latency among them.
BENCHMARK(BM_AbortDuringGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Many devices ---------------------------------------------------------------------

// A customer's devices, each a year of quarter-hour values (4 channels and a
// status column, 0.1 % special events), generated when first asked for and
// removed at the end: a group of 200 device-years is not kept anywhere.
constexpr int FewDevices = 10;
constexpr int ManyDevices = 200;

// Names run from Gruppe000.AGR and device numbers are "2" plus six digits, e.g. i = 7 gives
// "2000007"; EvaluateGroupOnce rebuilds both with the same formats, so the two must stay in step.
struct DeviceGroup {
    QTemporaryDir dir;
    QStringList names;
    QStringList devices;

    explicit DeviceGroup(int count)
    {
        for (int i = 0; i < count; ++i) {
            testsupport::ArchiveParams params;
            params.deviceNumber = QStringLiteral("2%1").arg(i, 6, 10, QLatin1Char('0'));
            params.channels = 4;
            params.intervalMinutes = 15;
            params.startDate = QDate(2005, 1, 1);
            params.days = 365;
            params.specialShare = 0.001;
            params.seed = uint32_t(1000 + i);
            const QString name = QStringLiteral("Gruppe%1.AGR").arg(i, 3, 10, QLatin1Char('0'));
            testsupport::WriteArchive(dir.filePath(name), params);
            names << name;
            devices << params.deviceNumber;
        }
    }
};

// One group per size, generated on first request and kept in the static map until the program
// ends; the unique_ptr keeps each group at a fixed address as the map grows.
const DeviceGroup& Group(int count)
{
    static std::map<int, std::unique_ptr<DeviceGroup>> groups;
    std::unique_ptr<DeviceGroup>& group = groups[count];
    if (!group)
        group = std::make_unique<DeviceGroup>(count);
    return *group;
}

// The whole group as a customer-number selection: each device's first
// value column, all values with differences.
struct GroupEvaluation {
    platform::ScopedLocaleFormats formats{
        platform::LocaleFormats(QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"))};
    TEvaluationState state;
    TArchiveReader reader{state};
    TStatusDecoder decoder;
    THeadTemplate headTemplate;
    TTableOutputParams params;
    TTableModel table;
    platform::TStringGridModel overview;
    TEvaluationHooks hooks;
    TEvaluator evaluator{state, reader, decoder, headTemplate, table, overview, hooks};
    QString rowList;

    GroupEvaluation(const QString& directory, const QStringList& names, const QStringList& devices)
    {
        // No pump for reader or evaluator, so the pump's action costs nothing in these figures.
        reader.SetPump(nullptr);
        evaluator.SetPump(nullptr);
        decoder.SetOrdinaryEvents({QStringLiteral("0x8104")});
        headTemplate.SetLines({QStringLiteral("[CUSTNO]")});
        DefaultTableOutputParams(params);
        table.InitTableWindow(params);
        state.Settings.ArchivPfad = directory + QLatin1Char('/');
        state.Settings.HoleTB = true;
        state.Settings.Format = true;
        overview.SetColCount(14);
        // One overview row per file plus the header row; each data row number also goes into the
        // row list.
        overview.SetRowCount(int(names.size()) + 1);
        overview.SetFixedRows(1);
        QStringList rows;
        for (int i = 0; i < int(names.size()); ++i) {
            overview.SetCell(1, i + 1, devices[i]);
            overview.SetCell(5, i + 1, QStringLiteral("123"));
            overview.SetCell(8, i + 1, QStringLiteral("6"));
            overview.SetCell(OverviewFileColumn, i + 1, names[i]);
            rows << QString::number(i + 1);
        }
        // E.g. three files give "1,2,3".
        rowList = rows.join(QLatin1Char(','));
        TEvaluationView& view = evaluator.View();
        view.ViewMode = 0;
        view.Differenz = true;
        view.Zaehler = true;
        view.PeriodStart = platform::EncodeDate(2005, 1, 1);
        view.PeriodEnd = platform::EncodeDate(2005, 12, 31);
    }

    void Run() { evaluator.FillTable(1, QStringLiteral("123"), HeaderKeyTable[hkCustNo].Caption, QString(), rowList); }
};

// Per device-year: the table's bytes; and the peak resident memory of a
// process that evaluates the group once (in kB).
struct GroupFigures {
    // Grid bytes after the timed runs divided by the device count.
    double tableBytesPerDevice = 0;
    // Peak resident set of the child run, or -1 if it failed.
    long peakKb = 0;
    double firstRunSeconds = 0;   // processor time of the first evaluation, on a fresh table
};
// Keyed by device count; PrintSummary reads the entries for FewDevices and ManyDevices.
std::map<int, GroupFigures> g_groups;

// Runs this program again to evaluate the group once, alone: its peak
// resident memory is that of the evaluation and the program around it.
long PeakResidentKb(const QString& directory, int count)
{
    // The two arguments main checks for before anything else to run a single group evaluation.
    const QByteArray dirArg = "--peak-rss-dir=" + QFile::encodeName(directory);
    const QByteArray countArg = "--peak-rss-devices=" + QByteArray::number(count);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        char* args[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(dirArg.constData()),
                        const_cast<char*>(countArg.constData()), nullptr};
        // /proc/self/exe is this program's own executable on Linux; the child starts a fresh
        // image, so none of the parent's memory counts toward its peak.
        execv("/proc/self/exe", args);
        // Reached only if execv fails; exit status 127 makes the parent return -1.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the child's resource usage; a failed wait, an abnormal end or a non-zero exit
    // gives -1.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // ru_maxrss is in kilobytes on Linux.
    return usage.ru_maxrss;
}

void RunGroup(benchmark::State& st, int count)
{
    const DeviceGroup& group = Group(count);
    GroupEvaluation evaluation(group.dir.path(), group.names, group.devices);
    // Both sizes are measured as a selection evaluated again: the table's
    // memory of the first run is reused (its first touch of 600 MB would
    // weigh on the two runs of the large group, not on the twelve of the
    // small one). The first run is timed on its own, as a user's first
    // evaluation of the group.
    timespec before{}, after{};
    // The first evaluation, on a fresh table, timed in processor time outside the benchmark loop.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    evaluation.Run();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    for (auto _ : st)
        evaluation.Run();
    GroupFigures& figures = g_groups[count];
    // The nanosecond part may be negative and is added with its sign: 1.900 s before and 2.100 s
    // after give 1 - 0.8 = 0.2 s.
    figures.firstRunSeconds = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) * 1e-9;
    // The grid's memory after the last run, shared out over the group's devices.
    figures.tableBytesPerDevice = double(evaluation.table.Grid().MemoryBytes()) / count;
    st.counters["rows"] = double(evaluation.table.Grid().RowCount() - evaluation.table.Grid().FixedRows());
    st.counters["columns"] = double(evaluation.table.Grid().ColCount());
    st.counters["table_MB_per_device"] = figures.tableBytesPerDevice / (1024.0 * 1024.0);
    // The child runs after the timed loop, so its time is not in the benchmark's figure.
    figures.peakKb = PeakResidentKb(group.dir.path(), count);
    st.counters["peak_rss_MB"] = double(figures.peakKb) / 1024.0;
}
void BM_Group_FewDevices(benchmark::State& st) { RunGroup(st, FewDevices); }
void BM_Group_ManyDevices(benchmark::State& st) { RunGroup(st, ManyDevices); }
// Twelve runs for 10 devices, two for 200.
BENCHMARK(BM_Group_FewDevices)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_Group_ManyDevices)->Unit(benchmark::kMillisecond)->Iterations(2);

// The child of PeakResidentKb.
int EvaluateGroupOnce(const QString& directory, int count)
{
    // Rebuilds the names and device numbers DeviceGroup wrote, with the same formats.
    QStringList names, devices;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("Gruppe%1.AGR").arg(i, 3, 10, QLatin1Char('0'));
        devices << QStringLiteral("2%1").arg(i, 6, 10, QLatin1Char('0'));
    }
    GroupEvaluation evaluation(directory, names, devices);
    evaluation.Run();
    // Exit status 0 only if the table has more than one row; 1 makes PeakResidentKb return -1.
    return evaluation.table.Grid().RowCount() > 1 ? 0 : 1;
}

// ---- Event lines --------------------------------------------------------------------

// 60,000 event lines a minute apart (every line a special event), with
// ordinal numbers or with the ordinal field empty.
constexpr int EventLineCount = 60000;

// Forty-two days at one line a minute give 60,480 data lines, enough for the 60,000 kept.
struct EventArchives {
    QTemporaryDir dir;
    EventArchives()
    {
        testsupport::ArchiveParams params;
        params.deviceNumber = QStringLiteral("0077001");
        params.channels = 2;
        params.intervalMinutes = 1;
        params.startDate = QDate(2005, 1, 1);
        params.days = 42;
        // Every data line a special event.
        params.specialShare = 1.0;
        params.seed = 7;
        const QByteArray bytes = testsupport::GenerateArchive(params);
        QByteArray with, without;
        int data = -1;   // data lines written; -1 in the header
        for (qsizetype at = 0; at < bytes.size();) {
            qsizetype nl = bytes.indexOf('\n', at);
            nl = nl < 0 ? bytes.size() : nl + 1;
            const QByteArray line = bytes.mid(at, nl - at);
            at = nl;
            // Header lines, up to and including the 'O' line, go to both files unchanged.
            if (data < 0) {
                with += line;
                without += line;
                if (line.startsWith('O'))
                    data = 0;
                continue;
            }
            // data runs from 0 to 59,999 for the kept lines; the 60,001st data line ends the copy.
            if (data++ >= EventLineCount)
                break;
            with += line;
            // Without ordinals: the line from its first tab on, so it begins with an empty first
            // field.
            without += line.mid(line.indexOf('\t'));
        }
        Write(QStringLiteral("MitOnr.AGR"), with);
        Write(QStringLiteral("OhneOnr.AGR"), without);
    }
    void Write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        // A file that cannot be opened is left unwritten without notice.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

const EventArchives& Events()
{
    static EventArchives archives;
    return archives;
}

void RunEventLines(benchmark::State& st, const QString& name)
{
    GroupEvaluation evaluation(Events().dir.path(), {name}, {QStringLiteral("0077001")});
    // No code is an ordinary one: every line is an event row.
    evaluation.decoder.SetOrdinaryEvents({});
    // The end of March covers the 42 days from 1 January, which end on 11 February.
    evaluation.evaluator.View().PeriodEnd = platform::EncodeDate(2005, 3, 31);
    for (auto _ : st)
        evaluation.evaluator.FillTable(1, QStringLiteral("0077001"), HeaderKeyTable[hkDevNo].Caption, QString(),
                                       QStringLiteral("1"));
    st.counters["rows"] = double(evaluation.table.Grid().RowCount() - evaluation.table.Grid().FixedRows());
}
void BM_EventLines_WithOrdinals(benchmark::State& st) { RunEventLines(st, QStringLiteral("MitOnr.AGR")); }
void BM_EventLines_WithoutOrdinals(benchmark::State& st) { RunEventLines(st, QStringLiteral("OhneOnr.AGR")); }
BENCHMARK(BM_EventLines_WithOrdinals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventLines_WithoutOrdinals)->Unit(benchmark::kMillisecond);

// ---- The scan -------------------------------------------------------------------------

void BM_Baseline_ScanHeaders(benchmark::State& st)
{
    const ScanDirectory& files = ScanFiles();
    for (auto _ : st)
        for (const QByteArray& path : files.paths)
            benchmark::DoNotOptimize(BaselineReadHeader(path.constData()));
    // An inverted iteration-invariant rate: seconds per file, the iteration's time divided by
    // 2,000.
    st.counters["per_file"] =
        benchmark::Counter(double(ScanFileCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline_ScanHeaders)->Unit(benchmark::kMillisecond);

void BM_ScanArchiveFiles(benchmark::State& st)
{
    TEvaluationState state;
    state.Settings.ArchivPfad = ScanFiles().Path();
    TArchiveReader reader(state);
    reader.SetPump(nullptr);
    TEvaluationHooks hooks;
    // Scanner and reader both run without a pump.
    TArchiveScanner scanner(state, reader, hooks);
    scanner.SetPump(nullptr);
    for (auto _ : st)
        benchmark::DoNotOptimize(scanner.ScanArchiveFiles(false));
    // Overview rows found, header row not counted.
    st.counters["rows"] = scanner.Overview().RowCount() - 1;
    st.counters["per_file"] =
        benchmark::Counter(double(ScanFileCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScanArchiveFiles)->Unit(benchmark::kMillisecond);

// ---- The table at its largest ---------------------------------------------------------

// The texts of a 65,535 x 20 table as the evaluation writes them: a header
// row, a flag column, dates in shuffled order, numbers in the other columns.
struct TableTexts {
    std::vector<std::vector<QString>> cells;   // [row][col], row 0 the header
    std::size_t textBytes = 0;

    TableTexts()
    {
        cells.assign(TableRows, std::vector<QString>(TableCols));
        // Column 1 is the date column "Datum", the one the sort benchmarks sort by; the others are
        // "Kanal" plus their index.
        for (int c = 0; c < TableCols; ++c)
            cells[0][std::size_t(c)] = c == 1 ? QStringLiteral("Datum") : QStringLiteral("Kanal %1").arg(c);
        // Fixed seed 42: the same table in every run.
        std::mt19937 rng(42);
        for (int r = 1; r < TableRows; ++r) {
            // A random quarter-hour slot from 0 to 104,999: day = slot / 96, minutes = 15 * (slot
            // % 96). Worked: slot 200 gives day 2 and minutes 120, so "03.01.2003 02:00:00".
            const int slot = int(rng() % 105000);
            const int day = slot / 96;
            const int minutes = (slot % 96) * 15;
            auto& row = cells[std::size_t(r)];
            // Column 0 is "1" in every 50th row, else "0".
            row[0] = (r % 50) == 0 ? QStringLiteral("1") : QStringLiteral("0");
            row[1] = QStringLiteral("%1.%2.%3 %4:%5:00")
                         .arg(day % 28 + 1, 2, 10, QChar(u'0'))
                         .arg(day / 28 % 12 + 1, 2, 10, QChar(u'0'))
                         .arg(2003 + day / 336)
                         .arg(minutes / 60, 2, 10, QChar(u'0'))
                         .arg(minutes % 60, 2, 10, QChar(u'0'));
            // Numbers from 0.0000 to 9999.9990, with four decimals.
            for (int c = 2; c < TableCols; ++c)
                row[std::size_t(c)] = QString::number(double(rng() % 10000000) / 1000.0, 'f', 4);
        }
        // The texts' payload in UTF-16 bytes, header included; the table's memory beyond its text
        // is measured against it.
        for (const auto& row : cells)
            for (const QString& t : row)
                textBytes += std::size_t(t.size()) * sizeof(char16_t);
    }
};

const TableTexts& Texts()
{
    static TableTexts texts;
    return texts;
}

// Fills the table through its fill interface, as the evaluation does. Each
// cell gets a text of its own (a copy), as an evaluation's texts are.
void FillThroughModel(TTableModel& table)
{
    const TableTexts& texts = Texts();
    // Cleared first, so every iteration fills the same empty table.
    table.ClearTable(QString());
    for (int c = 0; c < TableCols; ++c)
        table.SetHeaderCell(texts.cells[0][std::size_t(c)], 1, c);
    for (int r = 1; r < TableRows; ++r) {
        const auto& row = texts.cells[std::size_t(r)];
        for (int c = 0; c < TableCols; ++c) {
            const QString& t = row[std::size_t(c)];
            // Texts row r goes to table row r + 1, the header to row 1. QString from data and size
            // copies the characters, so cells share no buffer with Texts and the memory figure
            // counts every text.
            table.SetCell(QString(t.constData(), t.size()), r + 1, c);
        }
    }
    // Row count set to the 65,535 rows written: the header and 65,534 data rows.
    table.Grid().SetRowCount(TableRows);
    table.FinishTable(1, false);
}

// Written by the fill-and-sort benchmark, read by the summary.
double g_cellBytesBeyondText = 0;

void BM_Baseline_TableFillAndSort(benchmark::State& st)
{
    const TableTexts& texts = Texts();
    for (auto _ : st) {
        // Copies every text, as the model fill does, so both sides pay for copying 1,310,700
        // texts.
        std::vector<std::vector<QString>> rows(TableRows);
        for (int r = 0; r < TableRows; ++r) {
            rows[std::size_t(r)].reserve(TableCols);
            for (const QString& t : texts.cells[std::size_t(r)])
                rows[std::size_t(r)].emplace_back(t.constData(), t.size());
        }
        std::vector<std::pair<QString, int>> keys;
        keys.reserve(TableRows);
        // Sort keys from the date column of each data row; the header stays out.
        for (int r = 1; r < TableRows; ++r)
            keys.emplace_back(DateSortKey(rows[std::size_t(r)][1]), r);
        // Stable: rows with equal dates keep their order.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::vector<QString>> sorted;
        sorted.reserve(TableRows);
        // The header goes back first, then the rows in key order.
        sorted.push_back(std::move(rows[0]));
        for (const auto& k : keys)
            sorted.push_back(std::move(rows[std::size_t(k.second)]));
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_Baseline_TableFillAndSort)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableFillAndSortByDate(benchmark::State& st)
{
    TTableOutputParams params;
    DefaultTableOutputParams(params);
    TTableModel table;
    table.InitTableWindow(params);
    for (auto _ : st) {
        FillThroughModel(table);
        // Sorts by column 1, the dates.
        SortGridByDate(1, false, table.Grid());
        benchmark::DoNotOptimize(table.Grid().RowCount());
    }
    // Measured after the last iteration. Worked: 1,310,700 cells; a grid of 200,000,000 bytes with
    // 40,000,000 bytes of text gives about 122 bytes per cell beyond the text.
    const double bytes = double(table.Grid().MemoryBytes());
    const double cells = double(TableRows) * TableCols;
    st.counters["bytes_per_cell"] = bytes / cells;
    g_cellBytesBeyondText = (bytes - double(Texts().textBytes)) / cells;
    st.counters["beyond_text"] = g_cellBytesBeyondText;
}
BENCHMARK(BM_TableFillAndSortByDate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableFill(benchmark::State& st)
{
    TTableOutputParams params;
    DefaultTableOutputParams(params);
    TTableModel table;
    table.InitTableWindow(params);
    for (auto _ : st)
        FillThroughModel(table);
}
BENCHMARK(BM_TableFill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableSortByDate(benchmark::State& st)
{
    TTableOutputParams params;
    DefaultTableOutputParams(params);
    TTableModel table;
    table.InitTableWindow(params);
    for (auto _ : st) {
        // The refill is paused out, so only the sort is timed.
        st.PauseTiming();
        FillThroughModel(table);
        st.ResumeTiming();
        SortGridByDate(1, false, table.Grid());
    }
}
BENCHMARK(BM_TableSortByDate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TableDeleteColumn(benchmark::State& st)
{
    TTableOutputParams params;
    DefaultTableOutputParams(params);
    TTableModel table;
    table.InitTableWindow(params);
    for (auto _ : st) {
        st.PauseTiming();
        FillThroughModel(table);
        st.ResumeTiming();
        // Deletes column 1, the date column.
        table.DeleteColumn(1);
    }
}
BENCHMARK(BM_TableDeleteColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Baseline_TableDeleteColumn(benchmark::State& st)
{
    const TableTexts& texts = Texts();
    for (auto _ : st) {
        st.PauseTiming();
        // The copy is not timed; only the erasing is.
        std::vector<std::vector<QString>> rows = texts.cells;
        st.ResumeTiming();
        // Every row, header included, loses its second element.
        for (auto& row : rows)
            row.erase(row.begin() + 1);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_Baseline_TableDeleteColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- The summary ------------------------------------------------------------------------

// Keeps every run beside printing it.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Aggregates and failed runs are skipped; a later run of the same name overwrites an
            // earlier one.
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.benchmark_name();
            // Cut at the first '/', so a name such as "BM_TableFill/iterations:3" matches the
            // plain name PrintSummary looks up.
            const std::size_t slash = name.find('/');
            if (slash != std::string::npos)
                name.resize(slash);
            results[name] = run;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Run> results;
};

// The machine these run on is often shared: the processor time of the run
// is the figure, what others took of the core is not.
double Seconds(const benchmark::BenchmarkReporter::Run& run)
{
    // Processor time per iteration; a run with no iterations counts as 0.
    return run.iterations > 0 ? run.cpu_accumulated_time / double(run.iterations) : 0.0;
}

void PrintSummary(const CollectingReporter& reporter)
{
    const auto& r = reporter.results;
    auto has = [&r](const char* name) { return r.count(name) != 0; };
    auto secs = [&r](const char* name) { return Seconds(r.at(name)); };
    std::printf("\n%-44s %14s %14s %8s  %-26s %s\n", "Main road", "figure", "baseline", "ratio", "target", "");
    std::printf("%s\n", std::string(120, '-').c_str());
    // A ratio of 0 or less leaves the ratio column empty; met = -1 leaves the verdict empty.
    auto line = [](const char* what, const std::string& figure, const std::string& baseline, double ratio,
                   const std::string& target, int met) {
        char ratioText[16] = "";
        if (ratio > 0)
            std::snprintf(ratioText, sizeof ratioText, "%.1fx", ratio);
        std::printf("%-44s %14s %14s %8s  %-26s %s\n", what, figure.c_str(), baseline.c_str(), ratioText,
                    target.c_str(), met < 0 ? "" : (met ? "met" : "NOT MET"));
    };
    auto fmt = [](const char* format, double v) {
        char buf[48];
        std::snprintf(buf, sizeof buf, format, v);
        return std::string(buf);
    };
    // Megabytes here are 1,048,576 bytes.
    const double mb = 1024.0 * 1024.0;

    // Each block prints only when all the benchmarks it needs ran.
    if (has("BM_ScanArchiveFiles") && has("BM_Baseline_ScanHeaders")) {
        // Worked: 0.4 s for the scan gives 200 us per file and meets the 500 ms target.
        const double s = secs("BM_ScanArchiveFiles");
        const double b = secs("BM_Baseline_ScanHeaders");
        line("Scan of 2,000 archives, per file", fmt("%.1f us", s / ScanFileCount * 1e6),
             fmt("%.1f us", b / ScanFileCount * 1e6), s / b, "", -1);
        line("Scan of 2,000 archives, all", fmt("%.0f ms", s * 1e3), fmt("%.0f ms", b * 1e3), s / b, "< 500 ms",
             s < 0.5);
    }
    const double yearBytes = double(Archives().bytesEach);
    if (has("BM_Baseline_ReadYear")) {
        const double b = secs("BM_Baseline_ReadYear");
        const std::string base = fmt("%.0f MB/s", yearBytes / b / mb);
        const struct {
            const char* bench;
            const char* what;
            bool target;
        } views[] = {{"BM_EvaluateYear_AllValues", "Device-year, all values, differences", true},
                     {"BM_EvaluateYear_DayValues", "Device-year, day values, differences", false},
                     {"BM_EvaluateYear_MonthValues", "Device-year, month values, differences", false}};
        if (has("BM_ReadYear_LinesAndTimestamps")) {
            const double s = secs("BM_ReadYear_LinesAndTimestamps");
            line("Device-year read, time stamps parsed", fmt("%.1f MB/s", yearBytes / s / mb), base, s / b, "", -1);
        }
        for (const auto& v : views) {
            if (!has(v.bench))
                continue;
            const double s = secs(v.bench);
            // Only the all-values view has a target, at most 1.6 times the baseline's time: 30 ms
            // against 20 ms is 1.5x, met.
            line(v.what, fmt("%.1f MB/s", yearBytes / s / mb), base, s / b,
                 v.target ? "within 1.6x of the baseline" : "", v.target ? int(s / b <= 1.6) : -1);
        }
    }
    if (has("BM_EvaluateYear_GroupOfTenDevices") && has("BM_Baseline_ReadGroup")) {
        const double all = double(Archives().bytesAll);
        const double s = secs("BM_EvaluateYear_GroupOfTenDevices");
        const double b = secs("BM_Baseline_ReadGroup");
        line("Group of 10 device-years", fmt("%.1f MB/s", all / s / mb), fmt("%.0f MB/s", all / b / mb), s / b, "",
             -1);
    }
    if (has("BM_Group_FewDevices") && has("BM_Group_ManyDevices")) {
        // Time per device-year in each group size; the large group's may be at most 1.3 times the
        // small one's.
        const double few = secs("BM_Group_FewDevices") / FewDevices;
        const double many = secs("BM_Group_ManyDevices") / ManyDevices;
        line("Per device-year, 200 devices against 10", fmt("%.2f ms", many * 1e3), fmt("%.2f ms", few * 1e3),
             many / few, "within 1.3x", many / few <= 1.3);
        const GroupFigures& f = g_groups[FewDevices];
        const GroupFigures& m = g_groups[ManyDevices];
        // The same comparison for the first, separately timed runs.
        const double fewFirst = f.firstRunSeconds / FewDevices;
        const double manyFirst = m.firstRunSeconds / ManyDevices;
        line("  the same, first evaluation on a fresh table", fmt("%.2f ms", manyFirst * 1e3),
             fmt("%.2f ms", fewFirst * 1e3), manyFirst / fewFirst, "within 1.3x", manyFirst / fewFirst <= 1.3);
        // The target is below 7 MB of table memory per device-year in the 200-device group.
        line("Table memory per device-year, 200 devices", fmt("%.2f MB", m.tableBytesPerDevice / mb),
             fmt("%.2f MB", f.tableBytesPerDevice / mb), m.tableBytesPerDevice / f.tableBytesPerDevice,
             "below 7 MB", m.tableBytesPerDevice < 7.0 * mb);
        // The peak figures are printed without a target.
        line("Peak resident memory, 10 device-years", fmt("%.0f MB", double(f.peakKb) / 1024.0), "", 0, "", -1);
        line("Peak resident memory, 200 device-years", fmt("%.0f MB", double(m.peakKb) / 1024.0), "", 0, "", -1);
    }
    if (has("BM_EventLines_WithOrdinals") && has("BM_EventLines_WithoutOrdinals")) {
        const double with = secs("BM_EventLines_WithOrdinals");
        const double without = secs("BM_EventLines_WithoutOrdinals");
        // Files without ordinals may take at most 1.5 times as long as those with them.
        line("60,000 event lines without ordinal numbers", fmt("%.0f ms", without * 1e3), fmt("%.0f ms", with * 1e3),
             without / with, "within 1.5x", without / with <= 1.5);
    }
    // The gap figure is the worst over the three one-device runs and the group run; it is printed
    // only when the all-values benchmark ran.
    if (has("BM_EvaluateYear_AllValues"))
        line("Longest time between message pumps", fmt("%.1f ms", g_longestPumpGapMs), "", 0, "<= 50 ms",
             g_longestPumpGapMs <= 50.0);
    if (has("BM_AbortDuringGroup"))
        line("Abort to the end of the evaluation", fmt("%.1f ms", g_abortLatencyMs), "", 0, "<= 100 ms",
             g_abortLatencyMs <= 100.0);
    if (has("BM_TableFillAndSortByDate") && has("BM_Baseline_TableFillAndSort")) {
        const double s = secs("BM_TableFillAndSortByDate");
        const double b = secs("BM_Baseline_TableFillAndSort");
        line("Table 65,535 x 20 filled and sorted by date", fmt("%.0f ms", s * 1e3), fmt("%.0f ms", b * 1e3), s / b,
             "< 300 ms", s < 0.3);
    }
    if (has("BM_TableFill"))
        line("  of which filled", fmt("%.0f ms", secs("BM_TableFill") * 1e3), "", 0, "", -1);
    if (has("BM_TableSortByDate"))
        line("  of which sorted by date", fmt("%.0f ms", secs("BM_TableSortByDate") * 1e3), "", 0, "", -1);
    if (has("BM_TableDeleteColumn") && has("BM_Baseline_TableDeleteColumn")) {
        const double s = secs("BM_TableDeleteColumn");
        const double b = secs("BM_Baseline_TableDeleteColumn");
        line("Table: deleting a column", fmt("%.1f ms", s * 1e3), fmt("%.1f ms", b * 1e3), s / b, "", -1);
    }
    if (has("BM_TableFillAndSortByDate")) {
        // The baseline holds a text handle per cell and the rows' vectors.
        const double base = double(sizeof(QString)) + double(sizeof(std::vector<QString>)) / TableCols + 16 + 2;
        // Worked, with QString and std::vector each 24 bytes: 24 + 24 / 20 + 16 + 2 = 43.2 bytes.
        line("Table memory per cell beyond the text", fmt("%.0f bytes", g_cellBytesBeyondText),
             fmt("%.0f bytes", base), g_cellBytesBeyondText / base, "<= 100 bytes", g_cellBytesBeyondText <= 100.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The table measures texts in its font, which wants a GUI application.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before the child check, so the child evaluation has the GUI application too.
    QGuiApplication app(argc, argv);
    // Run again by PeakResidentKb: one evaluation of a group, nothing else.
    if (argc == 3 && std::strncmp(argv[1], "--peak-rss-dir=", 15) == 0
        && std::strncmp(argv[2], "--peak-rss-devices=", 19) == 0)
        return EvaluateGroupOnce(QFile::decodeName(argv[1] + 15), std::atoi(argv[2] + 19));
    // Reached only in the parent run; the child has returned above before Initialize could report
    // its two arguments as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed before Shutdown; PrintSummary itself calls Archives(), so it generates the archives
    // if no benchmark that uses them ran.
    PrintSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
