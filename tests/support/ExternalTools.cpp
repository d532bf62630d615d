/*
 * Helpers that let tests find external programs, run them with a time limit and read their output.
 * runTool is the common path: it starts a QProcess, waits, and turns start failures, crashes and
 * timeouts into negative exit codes, keeping both output streams. convertWithLibreOffice and
 * pythonWithModule build on it. packageOfTool and runningUnderCi feed the skip and fail messages,
 * and ProcessLocale switches the C library locale for one scope and restores it.
 */
#include "support/ExternalTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <clocale>

namespace testsupport {

QString findTool(const QString& program)
{
    const QString found = QStandardPaths::findExecutable(program);
    // Administration programs (cupsd, lpadmin) live in sbin, which a user's
    // search path often leaves out.
    if (!found.isEmpty())
        return found;
    // The sbin folders are searched only when the normal search path finds nothing.
    return QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

QString packageOfTool(const QString& program)
{
    if (program == "soffice" || program == "libreoffice")
        return "libreoffice-calc-nogui libreoffice-writer-nogui libreoffice-draw-nogui";
    if (program == "wmf2svg")
        return "libwmf-bin";
    if (program == "unrtf")
        return "unrtf";
    if (program == "pdfinfo" || program == "pdftotext" || program == "pdftoppm" || program == "pdffonts")
        return "poppler-utils";
    if (program == "unzip")
        return "unzip";
    if (program == "fc-list")
        return "fontconfig";
    if (program == "Xvfb")
        return "xvfb";
    if (program == "openbox")
        return "openbox";
    if (program == "cupsd" || program == "lpadmin" || program == "lpstat" || program == "lp")
        return "cups";
    // A program with no entry is assumed to come in a package of its own name.
    return program;
}

bool runningUnderCi()
{
    const QByteArray ci = qgetenv("CI");
    // Any value other than empty, "0" or "false" in any letter case counts: CI=true or CI=1 gives
    // true, and CI=FALSE gives false.
    return !ci.isEmpty() && ci != "0" && ci.toLower() != "false";
}

ToolResult runTool(const QString& program, const QStringList& args,
                   const QString& workingDir, int timeoutMs)
{
    ToolResult result;
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, args);
    // A program that never starts gives -1. A program that runs past timeoutMs is killed and gives
    // -2, and a crash also gives -1, so only a normal exit passes its own code through.
    if (!process.waitForStarted(10000)) {
        result.exitCode = -1;
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.exitCode = -2;
    } else {
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Both streams are read only after the process has finished or been killed, so they hold
    // whatever it wrote up to then.
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString convertWithLibreOffice(const QString& file, const QString& filter,
                               const QString& outDir, QString* error)
{
    // The folder must exist because soffice runs with outDir as its working folder and writes both
    // the profile and the result there.
    QDir().mkpath(outDir);
    const QString profile = QDir(outDir).absoluteFilePath(".lo-profile");
    // UserInstallation takes a file URL, not a path. Each outDir gets its own profile in
    // .lo-profile.
    const QStringList args{
        "-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(),
        "--headless", "--norestore", "--convert-to", filter, "--outdir", outDir, file};
    const ToolResult r = runTool("soffice", args, outDir, 180000);
    // The converted file keeps the base name; the extension is the filter's
    // first word ("csv:Text - txt - csv (StarCalc):44,34,76" gives "csv").
    const QString ext = filter.section(':', 0, 0);
    // completeBaseName drops only the last suffix, so "a.b.xlsx" converted with filter "pdf" is
    // expected as "a.b.pdf" in outDir.
    const QString converted = QDir(outDir).absoluteFilePath(QFileInfo(file).completeBaseName() + "." + ext);
    // An exit code of 0 is not enough: the expected file must also exist. Otherwise *error gets
    // the exit code and both outputs.
    if (r.exitCode != 0 || !QFileInfo::exists(converted)) {
        if (error)
            *error = QString("soffice exit %1: %2 %3").arg(r.exitCode)
                         .arg(QString::fromLocal8Bit(r.out), QString::fromLocal8Bit(r.err));
        return QString();
    }
    return converted;
}

QString pythonWithModule(const QString& module)
{
    // When python3 on the search path is /usr/bin/python3 itself, it is simply tried twice. The
    // first interpreter that imports the module wins.
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = findTool(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;
    for (const QString& python : candidates) {
        if (!QFileInfo(python).isExecutable())
            continue;
        if (runTool(python, {QStringLiteral("-c"), QStringLiteral("import ") + module}, QString(), 60000).exitCode == 0)
            return python;
    }
    return QString();
}

ProcessLocale::ProcessLocale(const char* name) : name_(name)
{
    // The current name is copied into a std::string because a later setlocale call may overwrite
    // the buffer it points to. A null answer falls back to "C".
    const char* now = std::setlocale(LC_ALL, nullptr);
    previous_ = now != nullptr ? now : "C";
    // If the locale is missing, setlocale returns null and leaves the locale unchanged. name_
    // keeps the caller's pointer, so the string must outlive the object.
    available_ = std::setlocale(LC_ALL, name) != nullptr;
}

ProcessLocale::~ProcessLocale()
{
    // Restores the saved locale even when the switch failed, which then changes nothing.
    std::setlocale(LC_ALL, previous_.c_str());
}

} // namespace testsupport
