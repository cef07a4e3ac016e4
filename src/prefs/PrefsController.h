#pragma once

#include "platform/Version.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace tidybook {

// The window half of the preferences (the preferences window) implements this and attaches
// itself; the model calls it whenever the settings change under it.
class PrefsView
{
public:
    virtual ~PrefsView() = default;
    virtual void updateWindow() = 0;
};

// The preferences model: every setting's key, default and consistency rule, loading them from
// the user-defaults store, saving them (and the daily schedule in the crontab), the list of
// ignored title phrases, and the flag that says whether the preferences were saved after the
// last sort. One instance, kept in prefsController. Qt Core only: the command line uses it too.
class PrefsController
{
public:
    PrefsController();
    virtual ~PrefsController();
    PrefsController(const PrefsController &) = delete;
    PrefsController &operator=(const PrefsController &) = delete;

    // Keys of the store, one member per setting (the member named after a setting holds its key).
    const QString keySortBy = QStringLiteral("keySortBy");
    const QString keyPutFoldersAtTop = QStringLiteral("keyPutFoldersAtTop");
    const QString keyIgnoreDupesInDifferentCollections = QStringLiteral("keyIgnoreDupesInDifferentCollections");
    const QString keyFilterIgnoredPrefixes = QStringLiteral("keyFilterIgnoredPrefixes");
    const QString keyBarMin = QStringLiteral("barMin");
    const QString keyMenuMin = QStringLiteral("menuMin");
    const QString keyOthersMin = QStringLiteral("othersMin");
    const QString keySortCollectionsTop = QStringLiteral("sortCollectionsTop");
    const QString keySortBar = QStringLiteral("sortBar");
    const QString keySortMenu = QStringLiteral("sortMenu");
    const QString keySortOthers = QStringLiteral("sortOthers");
    const QString keyBarAll = QStringLiteral("barAll");
    const QString keyMenuAll = QStringLiteral("menuAll");
    const QString keyOthersAll = QStringLiteral("othersAll");
    const QString keySortEverything = QStringLiteral("sortEverything");
    const QString keySortOnLaunch = QStringLiteral("sortOnLaunch");
    const QString keyAutoSortVerbosity = QStringLiteral("autoSortVerbosity");
    const QString keyAnalyze = QStringLiteral("analyze");
    const QString keyIgnoredPrefixes = QStringLiteral("ignoredPrefixes");
    const QString keyPhrase = QStringLiteral("phrase");
    const QString keyTrailingSpace = QStringLiteral("trailingSpace");

    // The four flags that act through the consistency rules.
    bool barAll = true;
    bool menuAll = true;
    bool othersAll = true;
    bool sortEverything = true;

    // Loads every setting from the store (and the schedule from the crontab), then applies the
    // consistency rules. True when every key was found with a value of the right type.
    bool readEachPref();
    // Every setting to its default (the schedule on at 12:15, the default phrase list).
    void setEachPrefToDefault();
    // Stores every setting, rewrites the crontab, flushes the store; marks the preferences as
    // changed after the last sort.
    void saveToFile();

    // One scalar of the store. getIntegerPref answers whether the key holds an integer (value
    // 0 when it does not). The setters do not flush the store.
    bool getIntegerPref(int &value, const QString &key);
    void setBooleanPref(const QString &key, bool value);
    void setIntegerPref(const QString &key, int value);
    // Writes what the store holds in memory to disk.
    void synchronize();

    // The consistency rules, then a refresh of the attached window.
    void setDependentPrefsConsistently();

    bool prefsChangedAfterLastSort() const { return m_prefsChangedAfterLastSort; }
    void sorted() { m_prefsChangedAfterLastSort = false; }

    // The version that saved the preferences last; {0, 0} when none is stored.
    GVVersionNumbers getPreviousVersion();

    void attachView(PrefsView *view) { m_view = view; }
    PrefsView *view() const { return m_view; }

    // Every setting as a row of one table: what load, save, reset and the command line's
    // "--set KEY=VALUE" walk. Scalars point at their global or member; the phrase list at
    // gIgnoredPrefixes; the schedule's three values are marked as kept in the crontab.
    enum class SettingType { Bool, Int, StringList };
    struct Setting
    {
        QString key;
        SettingType type;
        bool *boolValue = nullptr;
        int *intValue = nullptr;
        QStringList *listValue = nullptr;
        QVariant defaultValue;
        bool inCrontab = false;
    };
    std::vector<Setting> settings();

    // Sets one setting from text, as the command line gives it: bools as true/false/yes/no/1/0,
    // ints in decimal, the phrase list as a JSON array of strings. False (with error naming the
    // key) for an unknown key or a value that does not read; nothing changes then. The
    // consistency rules are not applied here.
    bool applySetting(const QString &key, const QString &value, QString *error);

private:
    bool m_prefsChangedAfterLastSort = false;
    PrefsView *m_view = nullptr;
};

// The one instance (created at launch, or by a command of the command line).
extern PrefsController *prefsController;

} // namespace tidybook
