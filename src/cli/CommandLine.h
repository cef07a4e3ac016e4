#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace tidybook {
class PrefsController;
}

namespace tidybook::cli {

// Exit statuses of the headless commands.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,
    kExitUsage = 2,
    kExitUnreadable = 3,
    kExitWriteFailed = 4,
    kExitSettingsNotStored = 5, // the bookmarks file was written, but the settings could not be stored
};

// The streams a command writes to (the process's standard output and error, or buffers in tests).
struct Io
{
    QTextStream &out;
    QTextStream &err;
};

// Options of one command line, read left to right. Unknown options are usage errors.
class Arguments final
{
public:
    explicit Arguments(QStringList args) : m_args(std::move(args)) {}

    // Takes "--name VALUE" or "--name=VALUE" (the last one wins); nothing when absent.
    // A missing value is reported through error().
    std::optional<QString> takeValue(const QString &name);
    // Takes every "--name VALUE" in order.
    QStringList takeValues(const QString &name);
    bool takeFlag(const QString &name);
    // What is left after the options taken: positional words, and options nobody took.
    QStringList rest() const { return m_args; }
    // A usage message for the first problem, or an empty string.
    QString error() const;

private:
    QStringList m_args;
    QString m_error;
};

// The bookmarks file a command works on: --file, or the user's Safari bookmarks file.
QString bookmarksPathFrom(Arguments &args);

// The settings a command works with: the stored ones (the defaults, default phrases included,
// when nothing was ever stored), then each "--set KEY=VALUE" of assignments, then the rules that
// keep them consistent. The crontab is not read: the schedule has no part in what a command does.
// False with a usage message for an assignment that does not apply.
bool loadCommandSettings(PrefsController &controller, const QStringList &assignments, QString *error);

} // namespace tidybook::cli
