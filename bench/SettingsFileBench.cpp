// Start and close with a large settings file: the settings are read when the
// program starts and saved when it closes. Beside it the baseline, one read
// and one safe write of the same file: closing should cost about that much,
// and start and close together not much more. A table of the figures beside
// their goals ends the run.
#include "BenchProgram.h"
#include "evaluation/EvaluationState.h"
#include "evaluation/Settings.h"
#include "platform/SafeFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr qsizetype FileBytes = 6 * 1024 * 1024;
// Closing (the settings saved) within this many times one read and one write
// of the file: "about one read and one write".
constexpr double CloseGoalRatio = 1.25;
// Start and close together within this many times one read and one write.
constexpr double StartAndCloseGoalRatio = 2.0;

// A program folder of its own with a settings file of FileBytes: the
// program's sections and many sections of the user's own (as other programs
// and users leave them in a shared INI file).
class TLargeSettings {
public:
    TLargeSettings()
    {
        for (const char* sub : {"prog", "reg", "home", "config", "tmp"})
            QDir().mkpath(dir_.filePath(QString::fromLatin1(sub)));
        qputenv("VALDRAN_PROGRAM_DIR", dir_.filePath(QStringLiteral("prog")).toLocal8Bit());
        qputenv("VALDRAN_REGISTRY_DIR", dir_.filePath(QStringLiteral("reg")).toLocal8Bit());
        qputenv("VALDRAN_WINDOWS_DIR", dir_.filePath(QStringLiteral("prog")).toLocal8Bit());
        qputenv("HOME", dir_.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("TMPDIR", dir_.filePath(QStringLiteral("tmp")).toLocal8Bit());
        QByteArray bytes = "[Einstellungen]\r\nZeit=1\r\nZahlenFormat=#.##\r\n[PATH]\r\nARCPATH="
            + dir_.filePath(QStringLiteral("home")).toLocal8Bit() + "/\r\n";
        for (int section = 0; bytes.size() < FileBytes; ++section) {
            bytes += "[Fremd" + QByteArray::number(section) + "]\r\n";
            for (int key = 0; key < 20; ++key)
                bytes += "Eintrag" + QByteArray::number(key) + " = Wert " + QByteArray::number(section * 20 + key)
                    + " f\xFCr Z\xE4hler \xB0" "C\r\n"; // Windows-1252, as the program writes
        }
        file_ = dir_.filePath(QStringLiteral("prog/valdran.INI"));
        QFile f(file_);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    const QString& File() const { return file_; }
    QString Copy() const { return dir_.filePath(QStringLiteral("prog/copy.INI")); }

private:
    QTemporaryDir dir_;
    QString file_;
};

// Counts the saves of the whole run, so every save changes the file, also
// the first one of a benchmark after another.
int SaveRound = 0;

TLargeSettings& Settings()
{
    static TLargeSettings settings;
    return settings;
}

// What start and close should cost: the file read once and written once,
// whole, through the safe write.
void BM_Baseline_ReadAndWriteSettingsFile(benchmark::State& st)
{
    const QString copy = Settings().Copy();
    for (auto _ : st) {
        QFile f(Settings().File());
        if (!f.open(QIODevice::ReadOnly)) {
            st.SkipWithError("the settings file cannot be read");
            return;
        }
        const QByteArray bytes = f.readAll();
        if (!platform::WriteWholeFile(copy, bytes)) {
            st.SkipWithError("the copy cannot be written");
            return;
        }
    }
}
BENCHMARK(BM_Baseline_ReadAndWriteSettingsFile)->Unit(benchmark::kMillisecond);

// Start and close: the settings loaded, one of them changed, all saved.
void BM_StartAndCloseWithLargeSettingsFile(benchmark::State& st)
{
    for (auto _ : st) {
        TEvaluationState state;
        TViewState view;
        LoadSettings(state, view, QStringLiteral("[ZST_Diff]"));
        view.Zeit = (++SaveRound) % 3;
        if (SaveSettings(state, view).Failed()) {
            st.SkipWithError("the settings were not saved");
            return;
        }
    }
}
BENCHMARK(BM_StartAndCloseWithLargeSettingsFile)->Unit(benchmark::kMillisecond);

// Closing alone: the settings are loaded untimed, one of them changed, and the
// save is timed.
void BM_CloseWithLargeSettingsFile(benchmark::State& st)
{
    for (auto _ : st) {
        st.PauseTiming();
        TEvaluationState state;
        TViewState view;
        LoadSettings(state, view, QStringLiteral("[ZST_Diff]"));
        view.Zeit = (++SaveRound) % 3;
        st.ResumeTiming();
        if (SaveSettings(state, view).Failed()) {
            st.SkipWithError("the settings were not saved");
            return;
        }
    }
}
BENCHMARK(BM_CloseWithLargeSettingsFile)->Unit(benchmark::kMillisecond);

void PrintSummary(const benchprogram::CollectingReporter& reporter)
{
    const auto& s = reporter.seconds;
    std::printf("\n%-52s %12s %12s  %-10s %s\n", "Settings file of 6 MB", "figure", "baseline", "goal", "");
    std::printf("%s\n", std::string(100, '-').c_str());
    const auto base = s.find("BM_Baseline_ReadAndWriteSettingsFile");
    const auto row = [&](const char* name, const char* caption, double goal) {
        char goalText[32];
        std::snprintf(goalText, sizeof goalText, "< %.2fx", goal);
        const auto figure = s.find(name);
        if (figure == s.end() || base == s.end() || base->second <= 0) {
            std::printf("%-52s %12s %12s  %-10s %s\n", caption, "-", "-", goalText, "NOT MET (not run)");
            return;
        }
        const double ratio = figure->second / base->second;
        char figureText[32], baseText[32];
        std::snprintf(figureText, sizeof figureText, "%.1f ms", figure->second * 1e3);
        std::snprintf(baseText, sizeof baseText, "%.1f ms", base->second * 1e3);
        std::printf("%-52s %12s %12s  %-10s %s\n", caption, figureText, baseText, "", "");
        std::printf("%-52s %11.2fx %12s  %-10s %s\n", "  as a multiple of one read and one write of the file", ratio, "",
                    goalText, ratio < goal ? "met" : "NOT MET");
    };
    row("BM_CloseWithLargeSettingsFile", "Close (the settings saved)", CloseGoalRatio);
    row("BM_StartAndCloseWithLargeSettingsFile", "Start and close (settings read and saved)", StartAndCloseGoalRatio);
}

} // namespace

int main(int argc, char** argv)
{
    return benchprogram::RunBenchmarks<QApplication>(argc, argv, PrintSummary, [] { Settings(); });
}
