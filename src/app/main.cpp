#include "app/ApplicationController.h"
#include "cli/Cli.h"
#include "platform/Alerts.h"
#include "platform/Help.h"
#include "platform/Log.h"
#include "prefs/PrefsController.h"
#include "ui/MessageBoxAlerts.h"
#include "ui/WindowController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimer>

#include <cstdio>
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

// Where the display that the environment names may be gone (the daily run from cron carries
// the display of the session that saved the schedule, which may have ended), Qt is given its
// offscreen platform to fall back on, rather than ending the process when it cannot connect.
// Answers whether it was given. A platform the user chose is left alone.
bool allowOffscreenFallback()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return false;
    QByteArray platforms;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        platforms += "wayland;";
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms += "xcb;";
    if (platforms.isEmpty())
        return false;
    ::setenv("QT_QPA_PLATFORM", QByteArray(platforms + "offscreen").constData(), 1);
    return true;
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

    bool headless = noDisplay();
    if (headless)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool mayFallBack = !headless && allowOffscreenFallback();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tidybook"));
    QApplication::setApplicationName(QStringLiteral("Tidybook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tidybook"));
    QApplication::setQuitOnLastWindowClosed(false);
    if (mayFallBack && QGuiApplication::platformName() == u"offscreen") {
        std::fprintf(stderr, "Tidybook: the display %s cannot be reached; the results are printed instead.\n",
                     qgetenv(qEnvironmentVariableIsEmpty("DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY").constData());
        headless = true;
    }
    WindowController::setRunningHeadless(headless);

    MessageBoxAlerts messageBoxes;
    attachAlerts(&messageBoxes);
    setUrlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); });

    ApplicationController controller;
    controller.setScheduledArgumentGiven(QCoreApplication::arguments().contains(QLatin1String(kScheduledRunArgument)));
    QTimer::singleShot(0, &controller, &ApplicationController::applicationDidFinishLaunching);
    const int status = QApplication::exec();
    attachAlerts(nullptr);
    return status;
}
