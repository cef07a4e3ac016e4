#include "prefs/PrefsController.h"

#include "platform/BookmarkWalk.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tidybook {

PrefsController *prefsController = nullptr;

PrefsController::PrefsController() { GVLog(5, "prefsController initWithWindowNibName"); }

PrefsController::~PrefsController() = default;

std::vector<PrefsController::Setting> PrefsController::settings()
{
    using T = SettingType;
    return {
        {keySortBy, T::Int, nullptr, &gSortBy, nullptr, 0},
        {keyPutFoldersAtTop, T::Bool, &gPutFoldersAtTop, nullptr, nullptr, false},
        {keyIgnoreDupesInDifferentCollections, T::Bool, &gIgnoreDupesInDifferentCollections, nullptr, nullptr, false},
        {keyFilterIgnoredPrefixes, T::Bool, &gFilterIgnoredPrefixes, nullptr, nullptr, true},
        {keyBarMin, T::Int, nullptr, &gBookmarksBarMinLevel, nullptr, 0},
        {keyMenuMin, T::Int, nullptr, &gBookmarksMenuMinLevel, nullptr, 0},
        {keyOthersMin, T::Int, nullptr, &gBookmarksOthersMinLevel, nullptr, 0},
        {keySortCollectionsTop, T::Bool, &gSortCollectionsTop, nullptr, nullptr, true},
        {keySortBar, T::Bool, &gSortBookmarksBar, nullptr, nullptr, true},
        {keySortMenu, T::Bool, &gSortBookmarksMenu, nullptr, nullptr, true},
        {keySortOthers, T::Bool, &gSortBookmarksOthers, nullptr, nullptr, true},
        {keyBarAll, T::Bool, &barAll, nullptr, nullptr, true},
        {keyMenuAll, T::Bool, &menuAll, nullptr, nullptr, true},
        {keyOthersAll, T::Bool, &othersAll, nullptr, nullptr, true},
        {keySortEverything, T::Bool, &sortEverything, nullptr, nullptr, true},
        {keySortOnLaunch, T::Bool, &gSortOnLaunch, nullptr, nullptr, true},
        {keyAutoSortVerbosity, T::Int, nullptr, &gAutoSortVerbosity, nullptr, 2},
        {keyAnalyze, T::Bool, &gAlwaysAnalyzeAfterSort, nullptr, nullptr, true},
        {keyIgnoredPrefixes, T::StringList, nullptr, nullptr, &gIgnoredPrefixes, QStringList()},
        {QStringLiteral("autoSort"), T::Bool, &gAutoSort, nullptr, nullptr, true, true},
        {QStringLiteral("autoSortHour"), T::Int, nullptr, &gAutoSortHour, nullptr, 12, true},
        {QStringLiteral("autoSortMinute"), T::Int, nullptr, &gAutoSortMinute, nullptr, 15, true},
    };
}

bool PrefsController::applySetting(const QString &key, const QString &value, QString *error)
{
    for (const Setting &s : settings()) {
        if (s.key != key)
            continue;
        switch (s.type) {
        case SettingType::Bool: {
            const QString v = value.trimmed().toLower();
            if (v == u"true" || v == u"yes" || v == u"1" || v == u"on") {
                *s.boolValue = true;
                return true;
            }
            if (v == u"false" || v == u"no" || v == u"0" || v == u"off") {
                *s.boolValue = false;
                return true;
            }
            if (error)
                *error = QStringLiteral("%1 takes true or false, not \"%2\"").arg(key, value);
            return false;
        }
        case SettingType::Int: {
            bool ok = false;
            const int v = value.trimmed().toInt(&ok);
            const bool inRange = key == keySortBy            ? (v >= kSortByTitle && v <= kSortByDomainHostPath)
                                 : key == u"autoSortHour"   ? (v >= 0 && v <= 23)
                                 : key == u"autoSortMinute" ? (v >= 0 && v <= 59)
                                                            : true;
            if (!ok || !inRange) {
                if (error)
                    *error = QStringLiteral("%1 takes %2, not \"%3\"")
                                 .arg(key,
                                      key == keySortBy ? QStringLiteral("0 (title), 1 (address) or 2 (domain, host and path)")
                                                       : QStringLiteral("a whole number in range"),
                                      value);
                return false;
            }
            *s.intValue = v;
            return true;
        }
        case SettingType::StringList: {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &parseError);
            QStringList list;
            bool ok = parseError.error == QJsonParseError::NoError && document.isArray();
            if (ok) {
                const QJsonArray array = document.array();
                for (const QJsonValue &item : array) {
                    if (!item.isString()) {
                        ok = false;
                        break;
                    }
                    list << item.toString();
                }
            }
            if (!ok) {
                if (error)
                    *error = QStringLiteral("%1 takes a JSON array of strings, such as '[\"The \",\"A \"]', not \"%2\"")
                                 .arg(key, value);
                return false;
            }
            *s.listValue = list;
            return true;
        }
        }
    }
    if (error)
        *error = QStringLiteral("there is no setting \"%1\"").arg(key);
    return false;
}

void PrefsController::setDependentPrefsConsistently()
{
    GVLog(5, "Setting dependent prefs consistently\n");
    if (gSortBy == kSortByURL || gSortBy == kSortByDomainHostPath) {
        gPutFoldersAtTop = true;
        gFilterIgnoredPrefixes = false;
    }
    if (sortEverything) {
        GVLog(5, "Turning on all \"sort this\" preferences.");
        gSortCollectionsTop = gSortBookmarksBar = gSortBookmarksMenu = gSortBookmarksOthers = true;
        barAll = menuAll = othersAll = true;
    }
    if (!gSortBookmarksBar) {
        barAll = true;
        gBookmarksBarMinLevel = 1;
    } else if (barAll) {
        gBookmarksBarMinLevel = 1;
    }
    if (!gSortBookmarksMenu) {
        menuAll = true;
        gBookmarksMenuMinLevel = 1;
    } else if (menuAll) {
        gBookmarksMenuMinLevel = 1;
    }
    if (!gSortBookmarksOthers) {
        othersAll = false; // not true, as for the bar and the menu
        gBookmarksOthersMinLevel = 1;
    } else if (othersAll) {
        gBookmarksOthersMinLevel = 1;
    }
    if (gAutoSort) {
        gSortOnLaunch = true;
        if (gAutoSortVerbosity > 3)
            gAlwaysAnalyzeAfterSort = true;
    }
    if (m_view)
        m_view->updateWindow();
    GVLog(5, "Done setting dependent prefs consistently.\n");
}

void PrefsController::setEachPrefToDefault()
{
    GVLog(4, "Using default prefs, including ignoredPrefixes from Localization.strings.\n");
    setIntegerPref(keyBookmarksPriorSecsSince2001, 0);
    synchronize();
    GVLog(5, "Removing all objects from gIgnoredPrefixes.");
    gIgnoredPrefixes.clear();
    for (int n = 0;; ++n) {
        const QString key = QStringLiteral("keyConj%1").arg(n, 3, 10, QLatin1Char('0'));
        GVLog(5, "Getting ignored prefix from key \"%@\".\n", key);
        const QString text = localizedStringOrKey(key);
        if (text.isEmpty() || text == key) {
            GVLog(5, "Got %i default localized ignoredPrefixes from file.\n", n);
            break;
        }
        gIgnoredPrefixes << text;
    }
    for (const Setting &s : settings()) {
        if (s.boolValue)
            *s.boolValue = s.defaultValue.toBool();
        else if (s.intValue)
            *s.intValue = s.defaultValue.toInt();
    }
    setDependentPrefsConsistently();
}

// ---- the store (to be completed: user-defaults store, crontab) ----

bool PrefsController::readEachPref()
{
    setDependentPrefsConsistently();
    return false;
}

void PrefsController::saveToFile()
{
    m_prefsChangedAfterLastSort = true;
    setDependentPrefsConsistently();
}

bool PrefsController::getIntegerPref(int &value, const QString &)
{
    value = 0;
    return false;
}

void PrefsController::setBooleanPref(const QString &, bool) {}

void PrefsController::setIntegerPref(const QString &, int) {}

void PrefsController::synchronize() {}

GVVersionNumbers PrefsController::getPreviousVersion() { return GVVersionNumbers(); }

} // namespace tidybook
