/*
 * Reports the logged-on user and the host name, and renames the host through a platform hook, with
 * optional confirmation and restart dialogs. The constructor caches the host name, and
 * SetComputerName compares new names against that cache. Two flags decide how failures surface.
 * With failureFlag_ set, failed system calls throw ENTNetError. With allErrorsFlag_ also set, a
 * cancelled change or a failed restart throws too. Otherwise each call returns an empty or
 * unchanged result. LoggedOnUserIs builds a throwaway instance with reporting off and treats any
 * exception as a mismatch.
 */
#include "base/NTNetInfo.h"

#include "base/ProgramIdentity.h"
#include "platform/Hooks.h"

#include <QCoreApplication>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// Names are trimmed and then cut to this many characters, e.g. "  workstation-north-7 " becomes
// "workstation-nor".
constexpr int kComputerNameLength = 15;

// The dialogs of the window system break lines at CR; ours at LF.
QString DialogText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString DialogCaption()
{
    // Falls back to ProgramName() when no application name is set, so the dialog caption is never
    // empty.
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? ProgramName() : name;
}

} // namespace

// These texts use CR as their line break. Only the ones shown in a dialog pass through DialogText;
// the texts thrown in ENTNetError keep their CRs.
const QString TNTNetInfo::SystemCallFailedText =
    QStringLiteral("NTNetInfo error: An unknown error occurred while accessing the system information.");
const QString TNTNetInfo::ChangeCancelledText =
    QStringLiteral("NTNetInfo error: The computer name change request was cancelled.");
const QString TNTNetInfo::RestartFailedText =
    QStringLiteral("NTNetInfo error: The process was unable to\rshut the system down at this time.  The\r"
                   "changes made will not take effect until you\rrestart.");
const QString TNTNetInfo::ConfirmChangeText =
    QStringLiteral("Are you sure you want to change the name\rof this computer? (This action will require\r"
                   "a system restart!)");
const QString TNTNetInfo::ConfirmRestartText =
    QStringLiteral("You have made changes which require you to restart the\rsystem.  Click \"OK\" to "
                   "restart now, or \"No\" to restart later.");
const QString TNTNetInfo::UnableToRestartText =
    QStringLiteral("Unable to restart system at this time.  The changes\rwill not take effect until the "
                   "system is restarted.");

// Keeps the message twice: as std::string for what() and as the original QString.
ENTNetError::ENTNetError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

TNTNetInfo::TNTNetInfo()
{
    // Not virtual here (the object is not complete yet), and a failure only
    // leaves the name empty: creating the object never fails.
    QString name;
    // On failure computerName_ stays empty, so a later SetComputerName with an empty or all-blank
    // name matches it and does nothing.
    if (TNTNetInfo::QuerySystemComputerName(name))
        computerName_ = name;
}

// Maps the two flags back to the enum: both set gives niAllErrors, only failureFlag_ gives
// niFatalErrorsOnly.
TNTNetErrorReporting TNTNetInfo::ErrorReporting() const
{
    if (failureFlag_ && allErrorsFlag_)
        return TNTNetErrorReporting::niAllErrors;
    if (failureFlag_)
        return TNTNetErrorReporting::niFatalErrorsOnly;
    return TNTNetErrorReporting::niNone;
}

void TNTNetInfo::SetErrorReporting(TNTNetErrorReporting reporting)
{
    // niFatalErrorsOnly sets only failureFlag_, niAllErrors sets both flags, and niNone clears
    // both.
    failureFlag_ = reporting != TNTNetErrorReporting::niNone;
    allErrorsFlag_ = reporting == TNTNetErrorReporting::niAllErrors;
}

void TNTNetInfo::fail(const QString& message) const
{
    throw ENTNetError(message);
}

bool TNTNetInfo::QuerySystemUserName(QString& name) const
{
    // The effective user decides what the program may do, so its passwd entry
    // names the user; $USER only stands in when there is no entry (containers
    // running under an unnamed id).
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when it sets no limit; 16384 bytes then serves as the buffer size.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r can return 0 and still leave found null when the id has no entry. That case, and
    // an entry with an empty name, fall through to $USER.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name && *found->pw_name) {
        name = QString::fromLocal8Bit(found->pw_name);
        return true;
    }
    const QString env = qEnvironmentVariable("USER");
    // If $USER is also empty, the query fails, and UserName then throws or returns empty.
    if (env.isEmpty())
        return false;
    name = env;
    return true;
}

bool TNTNetInfo::QuerySystemComputerName(QString& name) const
{
    // The buffer is zeroed, and gethostname gets one byte less than its size, so even a cut name
    // ends in NUL.
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
        return false;
    name = QString::fromLocal8Bit(buffer);
    return true;
}

QString TNTNetInfo::UserName() const
{
    QString name;
    if (QuerySystemUserName(name))
        return name;
    // Without failureFlag_ a failure is silent, and callers get an empty string.
    if (failureFlag_)
        fail(SystemCallFailedText);
    return {};
}

QString TNTNetInfo::ComputerName()
{
    QString name;
    if (QuerySystemComputerName(name)) {
        // A successful read refreshes the cache that SetComputerName compares against. A failed
        // read leaves the cache as it was.
        computerName_ = name;
        return name;
    }
    if (failureFlag_)
        fail(SystemCallFailedText);
    return {};
}

void TNTNetInfo::SetComputerName(const QString& name)
{
    const QString newName = name.trimmed().left(kComputerNameLength);
    // No dialog appears when the name equals the cached one. The cache was filled by the
    // constructor, ComputerName or the last successful rename.
    if (newName == computerName_)
        return;
    if (VerboseMode) {
        const int answer = platform::ShowMessageBox(DialogText(ConfirmChangeText), QStringLiteral("Warning"),
                                                    platform::mb::OkCancel | platform::mb::IconExclamation);
        // Any answer but OK abandons the change. It throws only under niAllErrors.
        if (answer != platform::mb::IdOk) {
            if (allErrorsFlag_)
                fail(ChangeCancelledText);
            return;
        }
    }
    const auto& rename = platform::Hooks().SetComputerName;
    // A missing hook counts as EPERM, so the rename fails just like a refused system call.
    const int error = rename ? rename(newName) : EPERM;
    if (error != 0) {
        if (failureFlag_)
            fail(SystemCallFailedText);
        return;
    }
    // The cache is updated only after the hook reports 0.
    computerName_ = newName;
    if (!VerboseMode)
        return;
    // The question says "OK" to restart now, "No" to restart later: those are
    // its two buttons.
    platform::TKindMessageRequest question;
    question.Text = DialogText(ConfirmRestartText);
    question.Caption = QStringLiteral("Warning");
    question.Icon = platform::TMessageIcon::Warning;
    question.Buttons = {platform::TMessageAnswer::Ok, platform::TMessageAnswer::No};
    const auto& ask = platform::Hooks().KindMessageBox;
    // A missing hook or any answer but OK leaves the restart for later, with no message.
    if (!ask || ask(question) != platform::TMessageAnswer::Ok)
        return;
    const auto& restart = platform::Hooks().RestartSystem;
    // Only a restart hook that returns true ends the call quietly. A missing hook or a false
    // result shows the notice, then throws only under niAllErrors.
    if (restart && restart())
        return;
    platform::ShowMessageBox(DialogText(UnableToRestartText), DialogCaption(), platform::mb::Ok);
    if (allErrorsFlag_)
        fail(RestartFailedText);
}

bool LoggedOnUserIs(const QString& account)
{
    try {
        TNTNetInfo info;
        info.SetErrorReporting(TNTNetErrorReporting::niNone);
        const QString name = info.UserName();
        // The comparison is exact and case-sensitive. An empty name never matches, even when
        // account is empty.
        return !name.isEmpty() && name == account;
    } catch (...) {
        return false;
    }
}
