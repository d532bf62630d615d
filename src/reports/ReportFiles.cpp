/*
 * Creates report files in a folder of their own below the user's temporary directory and hands
 * them to the platform to open. ReportDirectory makes sure the folder exists.
 * CreateUniqueReportFile uses that folder to claim a fresh, empty file name. PresentReportFile
 * opens a finished file through the OpenDocument hook and tells the user when that fails. Failures
 * are described in an optional TWriteFailure.
 */
#include "reports/ReportFiles.h"

#include "platform/Hooks.h"
#include "platform/IniFile.h"
#include "reports/ReportTexts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

namespace reports {

QString ReportDirectory(platform::TWriteFailure* why)
{
    const QString base = platform::UserTempDirectory(why);
    if (base.isEmpty()) {
        // The folder that could not be had is the reports' own below it.
        if (why != nullptr)
            why->FileName += QStringLiteral("Berichte/");
        return QString();
    }
    const QString dir = base + QStringLiteral("Berichte");
    const auto refuse = [&](int err) {
        if (why != nullptr)
            *why = platform::TWriteFailure::FromError(dir + QLatin1Char('/'), err);
        return QString();
    };
    const QByteArray native = QFile::encodeName(dir);
    // Mode 0700 limits the folder to the user. An existing entry is accepted here and then checked
    // by stat, since it might be a file and not a folder.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(errno);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return refuse(errno);
    if (!S_ISDIR(st.st_mode))
        return refuse(ENOTDIR);
    // The trailing slash lets callers append a file name directly.
    return dir + QLatin1Char('/');
}

QString CreateUniqueReportFile(const QString& extension, platform::TWriteFailure* why)
{
    const QString dir = ReportDirectory(why);
    if (dir.isEmpty())
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Within one second the counter tells reports apart: Bericht-<stamp>-1.<ext>, then -2 and so
    // on, with at most 9999 attempts.
    for (int n = 1; n < 10000; ++n) {
        const QString path = dir + QStringLiteral("Bericht-%1-%2.%3").arg(stamp).arg(n).arg(extension);
        // O_EXCL fails when the name exists: two reports never share a file.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Any error other than an existing name stops the search at once.
        if (errno != EEXIST) {
            if (why != nullptr)
                *why = platform::TWriteFailure::FromError(path, errno);
            return QString();
        }
    }
    // When all 9999 names are taken, the failure is reported as EEXIST on the folder.
    if (why != nullptr)
        *why = platform::TWriteFailure::FromError(dir, EEXIST);
    return QString();
}

bool OpenReportDocument(const QString& path)
{
    const auto& open = platform::Hooks().OpenDocument;
    // An unset hook counts as not opened.
    return open ? open(path) : false;
}

QString NotOpenedText(const QString& path)
{
    return ReportText(TReportText::ReportNotOpened).arg(QFileInfo(path).absoluteFilePath());
}

bool PresentReportFile(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    if (OpenReportDocument(full))
        return true;
    platform::ShowMessageBox(NotOpenedText(full), QCoreApplication::applicationName(),
                             platform::mb::Ok | platform::mb::IconInformation);
    return false;
}

} // namespace reports
