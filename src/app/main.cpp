#include "app/ApplicationController.h"
#include "cli/Cli.h"
#include "platform/Alerts.h"
#include "platform/Help.h"
#include "platform/Log.h"
#include "ui/MessageBoxAlerts.h"
#include "ui/WindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimer>

#include <cstdlib>

using namespace tidybook;

namespace {

// No display to show windows on (a run from cron, a server): Qt's offscreen platform, and the
// windows print what they would have shown.
bool noDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    gVerbosity = 8;
    gLogging = 0;
    cli::readDiagnosticOptions(argc, argv);

    if (cli::isCommandWord(cli::commandWord(argc, argv))) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tidybook"));
        QCoreApplication::setApplicationName(QStringLiteral("Tidybook"));
        QStringList args = QCoreApplication::arguments();
        args.removeFirst();
        QTextStream out(stdout);
        QTextStream err(stderr);
        return cli::runCommand(args, cli::Io{out, err});
    }

    const bool headless = noDisplay();
    if (headless)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tidybook"));
    QApplication::setApplicationName(QStringLiteral("Tidybook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tidybook"));
    QApplication::setQuitOnLastWindowClosed(false);
    WindowController::setRunningHeadless(headless);

    MessageBoxAlerts messageBoxes;
    attachAlerts(&messageBoxes);
    setUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });

    ApplicationController controller;
    QTimer::singleShot(0, &controller, &ApplicationController::applicationDidFinishLaunching);
    const int status = QApplication::exec();
    attachAlerts(nullptr);
    return status;
}
