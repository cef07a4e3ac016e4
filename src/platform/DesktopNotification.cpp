#include "platform/DesktopNotification.h"

#include "platform/Log.h"

#include <QProcess>
#include <QStandardPaths>

namespace tidybook {

bool showDesktopNotification(const QString &title, const QString &text)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("notify-send"));
    if (program.isEmpty()) {
        GVLog(5, "No notify-send here: the results are only printed.");
        return false;
    }
    // Detached: a notification service that does not answer must not keep the run alive.
    const bool started = QProcess::startDetached(
        program, {QStringLiteral("--app-name=Tidybook"), QStringLiteral("--"), title, text.trimmed()});
    if (!started)
        GVLog(4, "Could not start %@ to show the results.", program);
    return started;
}

} // namespace tidybook
