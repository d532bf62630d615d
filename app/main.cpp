// Main block: create the main window and run the message loop until it closes.
#include <QApplication>

#include <clocale>

#include "base/forms/ProgramHooks.h"
#include "evaluation/forms/AV_Haupt.h"
#include "platform/forms/DefaultHooks.h"
#include "reports/ZT_BerEx.h"
#include "reports/forms/RichPrntProgDlg.h"
#include "reports/forms/ZT_BerKo.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
