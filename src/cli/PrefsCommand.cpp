/*
 * Runs the prefs command: it reads --json, --save and every --set, then checks that each
 * assignment has the KEY=VALUE form before loading anything. A local PrefsController is made the
 * program-wide prefsController until the function returns. The stored settings are loaded (or the
 * defaults with the crontab's schedule), each assignment is applied, and then the settings are
 * either saved or only made consistent for display. The settings are printed last in every case
 * that gets that far, including a failed save, which still returns status 4.
 */
#include "cli/Commands.h"

#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>

namespace tidybook::cli {

namespace {

const char kUsage[] = "usage: Tidybook prefs [--json]\n"
                      "       Tidybook prefs --set KEY=VALUE... [--save] [--json]\n"
                      "Without --save, --set shows the settings that would result and stores nothing.\n";

// Renders a list as a compact JSON array, such as ["a","b"], for the text listing.
QString listText(const QStringList &list)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
}

// Each setting's type says which of its values holds data, and only that one is read. JSON mode
// prints one object keyed by setting name and leaves out the schedule and store lines. Text mode
// follows the order of settings().
void printSettings(PrefsController &controller, bool json, QTextStream &out)
{
    using T = PrefsController::SettingType;
    if (json) {
        QJsonObject object;
        for (const PrefsController::Setting &s : controller.settings()) {
            switch (s.type) {
            case T::Bool:
                object.insert(s.key, *s.boolValue);
                break;
            case T::Int:
                object.insert(s.key, *s.intValue);
                break;
            case T::StringList:
                object.insert(s.key, QJsonArray::fromStringList(*s.listValue));
                break;
            }
        }
        // QJsonObject keeps its keys sorted, so the JSON keys come out in alphabetical order
        // rather than in the order of settings().
        out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
        return;
    }
    for (const PrefsController::Setting &s : controller.settings()) {
        out << s.key << QStringLiteral(" = ");
        switch (s.type) {
        case T::Bool:
            out << (*s.boolValue ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        case T::Int:
            out << *s.intValue;
            break;
        case T::StringList:
            out << listText(*s.listValue);
            break;
        }
        out << u'\n';
    }
    // Hour and minute are padded to two digits: 7 and 5 print as "07:05".
    if (gAutoSort)
        out << QStringLiteral("# the daily sort runs at %1:%2 (kept in the crontab)\n")
                   .arg(gAutoSortHour, 2, 10, QLatin1Char('0'))
                   .arg(gAutoSortMinute, 2, 10, QLatin1Char('0'));
    else
        out << QStringLiteral("# no daily sort is scheduled\n");
    out << QStringLiteral("# stored in %1\n").arg(controller.store().fileName());
}

// The settings the application runs with: the stored ones, or, when nothing was ever stored,
// the defaults with the schedule as the crontab holds it (nothing is scheduled until a save).
void loadSettings(PrefsController &controller, QTextStream &err)
{
    // With an empty store, the crontab supplies the schedule and the consistency rules run here,
    // so the defaults shown match what a first save would store.
    if (controller.storeIsEmpty()) {
        controller.setEachSettingToDefault();
        controller.readSchedule();
        controller.setDependentPrefsConsistently();
        err << QStringLiteral("Tidybook prefs: no settings are stored yet; showing the defaults\n");
        return;
    }
    // A false result reports each unreadable key, then one general note; the missing or unreadable
    // settings keep their defaults.
    if (!controller.readEachPref()) {
        for (const QString &key : controller.unreadablePrefs())
            err << QStringLiteral("Tidybook prefs: the stored value of %1 could not be read; its default is used\n").arg(key);
        err << QStringLiteral("Tidybook prefs: some settings are missing from the store; defaults are used for them\n");
    }
}

// Runs after loading, because the crontab error is only known once the schedule has been read.
void warnAboutTheCrontab(const PrefsController &controller, QTextStream &err)
{
    if (controller.cronReadFailed())
        err << QStringLiteral("Tidybook prefs: the crontab could not be read (%1), so the schedule shown may be "
                              "wrong\n")
                   .arg(controller.cronReadError());
}

} // namespace

int runPrefs(Arguments &args, Io io)
{
    const bool json = args.takeFlag(QStringLiteral("json"));
    const bool save = args.takeFlag(QStringLiteral("save"));
    const QStringList assignments = args.takeValues(QStringLiteral("set"));
    if (!args.error().isEmpty() || !args.rest().isEmpty()) {
        io.err << QStringLiteral("Tidybook prefs: %1\n")
                      .arg(args.error().isEmpty() ? QStringLiteral("unexpected \"%1\"").arg(args.rest().join(u' '))
                                                  : args.error())
               << QLatin1String(kUsage);
        return kExitUsage;
    }
    QList<std::pair<QString, QString>> settings;
    for (const QString &assignment : assignments) {
        const qsizetype eq = assignment.indexOf(u'=');
        // A missing '=' (-1) or an empty key (0) is rejected before any controller exists, so a
        // malformed assignment loads and stores nothing.
        if (eq <= 0) {
            io.err << QStringLiteral("Tidybook prefs: --set takes KEY=VALUE, not \"%1\"\n").arg(assignment)
                   << QLatin1String(kUsage);
            return kExitUsage;
        }
        settings.append({assignment.left(eq), assignment.mid(eq + 1)});
    }

    PrefsController controller;
    PrefsController *const previous = prefsController;
    prefsController = &controller;
    // The guard puts the previous controller back on every return, the early usage errors
    // included.
    const auto restore = qScopeGuard([previous] { prefsController = previous; });

    loadSettings(controller, io.err);
    warnAboutTheCrontab(controller, io.err);
    for (const auto &[key, value] : settings) {
        QString error;
        // The first assignment that does not apply ends the command with status 2; since saving
        // comes later, nothing was stored.
        if (!controller.applySetting(key, value, &error)) {
            io.err << QStringLiteral("Tidybook prefs: %1; nothing was stored\n").arg(error);
            return kExitUsage;
        }
    }

    int status = kExitOk;
    if (save) {
        QString error;
        // A failed save sets status 4 but does not return, so the settings are still printed.
        if (!controller.saveToFile(&error)) {
            io.err << QStringLiteral("Tidybook prefs: %1\n").arg(error);
            status = kExitWriteFailed;
        }
    } else {
        // Without --save, the consistency rules run so that the listing shows the settings that
        // would result. The "not stored" note appears only when there were assignments.
        controller.setDependentPrefsConsistently();
        if (!settings.isEmpty())
            io.err << QStringLiteral("Tidybook prefs: not stored; add --save to store these settings\n");
    }
    printSettings(controller, json, io.out);
    return status;
}

} // namespace tidybook::cli
