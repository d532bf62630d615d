// Main block: create the main window and run the message loop until it closes.
#include <QApplication>
#include <QByteArray>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/forms/ProgramHooks.h"
#include "evaluation/forms/AV_Haupt.h"
#include "base/ProgramIdentity.h"
#include "evaluation/EvaluationTexts.h"
#include "platform/forms/DefaultHooks.h"
#include "reports/ZT_BerEx.h"
#include "reports/forms/RichPrntProgDlg.h"
#include "reports/forms/ZT_BerKo.h"

namespace {

// The window-system plugin the run asks for: "-platform name" on the command
// line, else QT_QPA_PLATFORM; empty for Qt's own choice.
QByteArray ChosenPlatform(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return QByteArray(argv[i + 1]);
    return qgetenv("QT_QPA_PLATFORM");
}

// Whether the run needs a display server: Qt's own choice and the X11 and
// Wayland plugins do; offscreen, minimal, vnc and the like do not.
bool NeedsDisplay(const QByteArray& platform)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (platform.trimmed().isEmpty())
        return true;
    for (const QByteArray& entry : platform.split(';')) {
        const qsizetype colon = entry.indexOf(':');
        const QByteArray name = (colon < 0 ? entry : entry.left(colon)).trimmed();
        if (name.startsWith("xcb") || name.startsWith("wayland"))
            return true;
    }
    return false;
#else
    // Windows and macOS draw without a display server of their own.
    Q_UNUSED(platform);
    return false;
#endif
}

[[noreturn]] void SayAndEnd(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// What Qt says while the application object is made, kept back until it
// stands.
QList<std::pair<QtMsgType, QString>>& HeldMessages()
{
    static QList<std::pair<QtMsgType, QString>> held;
    return held;
}

// While the application object is made: Qt ends the process with an abort
// (exit status 134 and a hint to reinstall) when its plugin reaches no
// display; the user gets one line of ours and exit status 1 instead.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        const QByteArray display = qgetenv("WAYLAND_DISPLAY").isEmpty() ? qgetenv("DISPLAY") : qgetenv("WAYLAND_DISPLAY");
        SayAndEnd(EvaluationText(TEvaluationText::DisplayUnreachable)
                      .arg(ProgramName(), QString::fromLocal8Bit(display)));
    }
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    else
        HeldMessages().append({type, message});
}

} // namespace

int main(int argc, char** argv)
{
    if (NeedsDisplay(ChosenPlatform(argc, argv)) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        SayAndEnd(EvaluationText(TEvaluationText::NoDisplaySet).arg(ProgramName()));
    const QtMessageHandler previous = qInstallMessageHandler(NoDisplayHandler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    for (const auto& [type, message] : std::as_const(HeldMessages()))
        qt_message_output(type, QMessageLogContext(), message);
    HeldMessages().clear();
    // Qt has set the C library's locale from the environment. Files need the
    // C library's numbers with '.', whatever the user's locale; the program's
    // own texts follow the user's formats through QLocale, which this leaves
    // alone. (The spreadsheet writer sets the C numbers itself as well, for
    // every other host of it.)
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("valdran"));
    platform::InstallDefaultHooks();
    InstallProgramHooks();
    InstallReportBackends();
    InstallEditorReportBackend();   // a window, so registered from the ui side
    InstallRichPrintProgressBox();  // likewise the printing's progress box
    auto* window = new TAV_HauptFormular;
    window->show();
    const int rc = QApplication::exec();
    delete window;
    return rc;
}
