#pragma once
// Running the programs people open our files with (LibreOffice, wmf2svg,
// unrtf, pdfinfo, pdftotext, unzip) from tests.
//
// REQUIRE_TOOL("wmf2svg") skips the test on a developer's machine without the
// program, with a message naming the package that brings it; under CI (the
// environment variable CI set) a missing program fails the test instead,
// because ./test.sh installs every one of them there.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

// Full path of a program on the search path, empty when there is none.
QString findTool(const QString& program);

// The Debian package that brings a program, for the skip message.
QString packageOfTool(const QString& program);

// True under CI, where no read-back test may skip.
bool runningUnderCi();

struct ToolResult {
    int exitCode = -1;         // -1: could not start, -2: timed out
    QByteArray out;
    QByteArray err;
};

// Runs a program with arguments in a working directory (empty: the current
// one) and waits at most timeoutMs.
ToolResult runTool(const QString& program, const QStringList& args,
                   const QString& workingDir = QString(), int timeoutMs = 120000);

// Converts a file with LibreOffice in headless mode (soffice --headless
// --convert-to <filter> --outdir <outDir> <file>), using a private user
// profile below outDir so runs in parallel do not share one; answers the
// path of the converted file, empty on failure (the reason in *error).
QString convertWithLibreOffice(const QString& file, const QString& filter,
                               const QString& outDir, QString* error = nullptr);

// The Python interpreter that imports a module (the system's python3, where
// Debian's python3-* packages install, before any other on the search
// path); empty when none does.
QString pythonWithModule(const QString& module);

// The locale of the programs started while the object lives (LC_ALL and
// LANG), for a test that compares texts as an office suite shows them: a
// number format "0.00" shows "12.50" in an English office suite and "12,50"
// in a German one.
class ToolLocale {
public:
    explicit ToolLocale(const QString& locale) : all_("LC_ALL", locale), lang_("LANG", locale) {}
private:
    EnvGuard all_;
    EnvGuard lang_;
};

// Sets the C library's locale of this process, every category, as Qt sets it
// from the environment when a program starts; the locale before comes back
// when the object ends. Available() is false when the system lacks the locale
// (see REQUIRE_LOCALE).
class ProcessLocale {
public:
    explicit ProcessLocale(const char* name);
    ~ProcessLocale();
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;
    bool Available() const { return available_; }
    const char* Name() const { return name_; }
private:
    const char* name_;
    std::string previous_;
    bool available_ = false;
};

} // namespace testsupport

// Skips the test on a developer's machine that lacks the locale; under CI,
// which generates it, a missing locale fails the test.
#define REQUIRE_LOCALE(processLocale)                                                          \
    do {                                                                                       \
        if (!(processLocale).Available()) {                                                    \
            if (::testsupport::runningUnderCi())                                               \
                FAIL() << "the locale " << (processLocale).Name() << " is missing under CI";   \
            GTEST_SKIP() << "the locale " << (processLocale).Name()                            \
                         << " is not available: generate it (locales package, locale-gen)";   \
        }                                                                                      \
    } while (0)

// Answers the interpreter that has the module, or skips the test on a
// developer's machine without it; under CI a missing module fails the test.
#define REQUIRE_PYTHON_MODULE(module, package, interpreter)                                   \
    do {                                                                                      \
        (interpreter) = ::testsupport::pythonWithModule(QStringLiteral(module));              \
        if ((interpreter).isEmpty()) {                                                        \
            if (::testsupport::runningUnderCi())                                              \
                FAIL() << "the Python module " << (module) << " is missing under CI; ./test.sh installs " \
                       << (package);                                                          \
            GTEST_SKIP() << "the Python module " << (module) << " is not installed: apt-get install " \
                         << (package) << " (./test.sh does it)";                              \
        }                                                                                     \
    } while (0)

#define REQUIRE_TOOL(program)                                                          \
    do {                                                                               \
        if (::testsupport::findTool(program).isEmpty()) {                              \
            if (::testsupport::runningUnderCi())                                       \
                FAIL() << "'" << (program) << "' is missing under CI; ./test.sh installs " \
                       << ::testsupport::packageOfTool(program).toStdString();         \
            GTEST_SKIP() << "'" << (program) << "' is not installed: apt-get install " \
                         << ::testsupport::packageOfTool(program).toStdString()        \
                         << " (./test.sh does it)";                                    \
        }                                                                              \
    } while (0)
