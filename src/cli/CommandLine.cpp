/*
 * Implements the consuming option readers of Arguments: each take call removes the words it
 * matches from m_args, so what rest() returns afterwards is what no reader claimed, and the
 * commands treat that as a usage error. bookmarksPathFrom takes --file or falls back to the
 * default path, and loadCommandSettings builds the settings a command works with from the store
 * and the --set assignments.
 */
#include "cli/CommandLine.h"

#include "bookmarks/BookmarksFile.h"
#include "prefs/PrefsController.h"

namespace tidybook::cli {

// Every occurrence is consumed, but only the last value is kept: "--file a --file=b" gives "b".
std::optional<QString> Arguments::takeValue(const QString &name)
{
    std::optional<QString> value;
    const QStringList values = takeValues(name);
    if (!values.isEmpty())
        value = values.last();
    return value;
}

QStringList Arguments::takeValues(const QString &name)
{
    QStringList values;
    const QString option = QStringLiteral("--") + name;
    // The index advances only when nothing was removed at i, because a removal shifts the next
    // word into position i.
    for (qsizetype i = 0; i < m_args.size();) {
        const QString &arg = m_args.at(i);
        if (arg == option) {
            // A trailing "--name" with nothing after it is dropped. Only the first such problem is
            // kept as the error message.
            if (i + 1 >= m_args.size()) {
                if (m_error.isEmpty())
                    m_error = QStringLiteral("%1 needs a value").arg(option);
                m_args.removeAt(i);
                continue;
            }
            // The next word is taken as the value whatever it looks like, so "--file --json" makes
            // "--json" the path.
            values << m_args.at(i + 1);
            m_args.remove(i, 2);
            continue;
        }
        // "--name=" gives an empty value. Appending '=' keeps "--filex" from matching "--file".
        if (arg.startsWith(option + u'=')) {
            values << arg.mid(option.size() + 1);
            m_args.removeAt(i);
            continue;
        }
        ++i;
    }
    return values;
}

// Removes every exact "--name" and is true if there was any. "--json=1" does not match and stays
// in rest().
bool Arguments::takeFlag(const QString &name)
{
    const QString option = QStringLiteral("--") + name;
    const qsizetype before = m_args.size();
    m_args.removeAll(option);
    return m_args.size() != before;
}

QString Arguments::error() const { return m_error; }

QString bookmarksPathFrom(Arguments &args)
{
    const std::optional<QString> file = args.takeValue(QStringLiteral("file"));
    return file ? *file : defaultBookmarksFilePath();
}

bool loadCommandSettings(PrefsController &controller, const QStringList &assignments, QString *error)
{
    if (controller.storeIsEmpty())
        controller.setEachSettingToDefault();
    else
        controller.readEachPref(PrefsController::ReadSchedule::Skip); // the schedule plays no part here
    for (const QString &assignment : assignments) {
        const qsizetype equals = assignment.indexOf(u'=');
        // A result of -1 (no '=') and 0 (empty key, as in "=x") are both rejected. An empty value,
        // as in "k=", passes on to applySetting.
        if (equals <= 0) {
            *error = QStringLiteral("--set takes KEY=VALUE, not \"%1\"").arg(assignment);
            return false;
        }
        // Stops at the first assignment that fails. The ones before it have already changed the
        // controller, and the caller gets false with the error.
        if (!controller.applySetting(assignment.left(equals), assignment.mid(equals + 1), error))
            return false;
    }
    // Runs once after all assignments, so a dependent setting follows whichever values the
    // assignments left.
    controller.setDependentPrefsConsistently();
    return true;
}

} // namespace tidybook::cli
