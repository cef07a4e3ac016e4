#pragma once

#include "platform/FileTimes.h"
#include "platform/Version.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QAbstractTableModel;
class QSettings;
class QTime;

namespace tidybook {

class IgnoredPrefixesTable;

// The argument with which the crontab line starts the application: this launch is the daily run.
inline constexpr char kScheduledRunArgument[] = "--scheduled";
// The comment that ends the application's own crontab line, and marks it as the application's.
inline constexpr char kCrontabLineMarker[] = "# tidybook-daily-sort";

// The window half of the preferences (the preferences window) implements this and attaches
// itself; the model calls it whenever the settings change under it.
class PrefsView
{
public:
    virtual ~PrefsView() = default;
    // Shows every setting in its control; rebuilds the ignored-phrase rows from gIgnoredPrefixes
    // (syncIgnoredPrefixesToView) when the list changed since the rows last agreed with it.
    virtual void updateWindow() = 0;
};

// One row of the ignored-phrase table: an entry of gIgnoredPrefixes without its one trailing
// blank, and whether it had that blank.
struct IgnoredPrefixRow
{
    QString phrase;
    bool trailingSpace = false;
    bool operator==(const IgnoredPrefixRow &) const = default;
};

// The preferences model: every setting's key, default and consistency rule, loading them from
// the user-defaults store, saving them (and the daily schedule in the crontab), the list of
// ignored title phrases with the table that edits it, and the flag that says whether the
// preferences were saved after the last sort. One instance, kept in prefsController. Qt Core
// only: the command line uses it too.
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
    const QString keySortNumbersByValue = QStringLiteral("sortNumbersByValue");
    const QString keySortByLanguage = QStringLiteral("sortByLanguage");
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
    const QString keyDupesMatchSimilar = QStringLiteral("dupesMatchSimilar");
    const QString keyDupesIgnoredParameters = QStringLiteral("dupesIgnoredParameters");
    const QString keyDupesKeep = QStringLiteral("dupesKeep");
    const QString keyPhrase = QStringLiteral("phrase");
    const QString keyTrailingSpace = QStringLiteral("trailingSpace");
    const QString keyBookmarksFile = QStringLiteral("bookmarksFile"); // not a setting: see chosenBookmarksFile

    // The four flags that act through the consistency rules.
    bool barAll = true;
    bool menuAll = true;
    bool othersAll = true;
    bool sortEverything = true;

    // ---- loading and saving ------------------------------------------------------------

    // Whether readEachPref also reads the schedule from the crontab. Only the schedule needs the
    // crontab: without it the schedule's values stay as they are.
    enum class ReadSchedule { FromCrontab, Skip };

    // Loads every setting from the store and the schedule from the crontab, then applies the
    // consistency rules. True when every key was found with a value of the right type; a key
    // that is missing or holds a value of another type gets its default, except that a missing
    // phrase list leaves gIgnoredPrefixes as it was, and a missing verbosity counts as missing
    // only in a store saved by version 3.9 or later (earlier ones kept it in their crontab
    // line, from which it is then read), and that a missing setting added after stores were
    // first written (Setting::addedLater) quietly takes its default. Never fails
    // otherwise.
    bool readEachPref(ReadSchedule schedule = ReadSchedule::FromCrontab);
    // The keys that the last readEachPref found holding a value of the wrong type.
    QStringList unreadablePrefs() const { return m_unreadablePrefs; }
    // Whether the store holds none of the settings (nothing was ever saved).
    bool storeIsEmpty();
    // Every setting to its default (the schedule on at 12:15, the default phrase list). Stores
    // only keyBookmarksPriorSecsSince2001 = 0; the crontab is not touched.
    void setEachPrefToDefault();
    // The same in memory only: every setting and the phrase list to their defaults, then the
    // consistency rules. Nothing is stored.
    void setEachSettingToDefault();
    // Stores every setting and the version, rewrites the crontab, flushes the store; marks the
    // preferences as changed after the last sort. False, with error telling what, when the
    // crontab could not be read (it is then left exactly as it was, and the schedule is not
    // saved), could not be installed, or the store could not be written. The rest is still
    // done. A schedule that was never read (the crontab did not answer when the preferences
    // were loaded) and that nobody has set since leaves the crontab as it is.
    bool saveToFile(QString *error = nullptr);
    // Stores the running application's version as the version that saved the preferences last
    // (and flushes the store), leaving every setting as it is stored.
    void recordRunningVersion();

    // One scalar of the store. getIntegerPref answers whether the key holds a 32-bit integer
    // (value 0 when it does not); getBooleanPref whether it holds a boolean (value false when
    // not). The setters do not flush the store.
    bool getIntegerPref(int &value, const QString &key);
    bool getBooleanPref(bool &value, const QString &key);
    void setBooleanPref(const QString &key, bool value);
    void setIntegerPref(const QString &key, int value);
    // Writes what the store holds in memory to disk. False when the file could not be written.
    bool synchronize();
    // The user-defaults store itself (its file, for messages and tests).
    QSettings &store() { return *m_store; }

    // The consistency rules, then a refresh of the attached window. A setting that a rule forces
    // keeps the user's own value aside and gets it back once no rule forces it any more (choosing
    // Address and then Title again gives back folders mixed and the ignored phrases). What is
    // kept aside is forgotten by a load, a reset to the defaults and a restoreSettings.
    void setDependentPrefsConsistently();

    bool prefsChangedAfterLastSort() const { return m_prefsChangedAfterLastSort; }
    void sorted() { m_prefsChangedAfterLastSort = false; }

    // The version that saved the preferences last; {0, 0} when none is stored.
    GVVersionNumbers getPreviousVersion();

    // The bookmarks file the user chose to work on instead of the default one (empty: the
    // default), stored at once under keyBookmarksFile. Not a setting of the table: the
    // preferences window does not edit it (its Cancel must not undo a choice made meanwhile),
    // and the command line names its file with --file.
    QString chosenBookmarksFile();
    void setChosenBookmarksFile(const QString &path);

    // ---- what the last sort left --------------------------------------------------------

    // The settings that decide the order a sort gives (keys of settings()): a file sorted under
    // other values of these is not in order. Every setting that changes what a sort does
    // belongs here.
    QStringList orderSettingKeys() const;
    // A digest of the values that the order settings hold now. Settings at their default do not
    // enter it, so that a setting added to the list later leaves the digests of earlier sorts
    // valid as long as it keeps its default.
    QByteArray orderSettingsDigest();
    // Stores, as what the last sort left, the version of the file (stamp), its modification
    // time in whole seconds (keyBookmarksPriorSecsSince2001) and the digest of the order
    // settings now. Does not flush the store.
    void recordSortedFile(const FileStamp &stamp);
    // Whether stamp is the version of the file that the last sort left, and the order settings
    // are those it was sorted under. False when no sort is recorded, or only its time in whole
    // seconds (as versions before this one stored it): such a file is sorted once more.
    bool isSortedFile(const FileStamp &stamp);
    // Whether the last sort recorded was made under other order settings than those now (or
    // under settings that were not recorded).
    bool orderSettingsChangedSinceSort();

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
        // A setting that stores saved by earlier versions lack: when missing it takes its
        // default without counting as missing (nobody needs to review it).
        bool addedLater = false;
    };
    std::vector<Setting> settings();

    // Every setting of the table as it is now, with the values the consistency rules keep aside,
    // to be put back by restoreSettings (the preferences window's Cancel). Nothing is stored.
    struct SettingsSnapshot
    {
        std::vector<QVariant> values; // in the order of settings()
        std::vector<std::pair<const void *, QVariant>> ownValues;
    };
    SettingsSnapshot snapshotSettings();
    // Puts every setting back as the snapshot holds it and refreshes the attached window.
    void restoreSettings(const SettingsSnapshot &snapshot);

    // Sets one setting from text, as the command line gives it: bools as true/false/yes/no/1/0,
    // ints in decimal, the phrase list as a JSON array of strings. False (with error naming the
    // key) for an unknown key or a value that does not read; nothing changes then. The
    // consistency rules are not applied here.
    bool applySetting(const QString &key, const QString &value, QString *error);

    // ---- the ignored phrases and their table -------------------------------------------

    // The phrase of a row made by addNew: the translation of "keyNewItemPlaceholder".
    QString newItemPlaceholderPhrase;

    // The rows that the table shows and edits.
    const QList<IgnoredPrefixRow> &ignoredPrefixesAsViewed() const;
    // The table model the preferences window shows: column 0 "phrase" (editable text),
    // column 1 "trailingSpace" (a user-checkable check box). Owned by this controller.
    QAbstractTableModel *ignoredPrefixesTable() const;

    // Rebuilds the rows from a list of entries (each entry's one trailing blank becomes the
    // check box), replacing every unsaved edit.
    void syncIgnoredPrefixesToView(const QStringList &entries);
    // Whether gIgnoredPrefixes changed since the rows were last built from it or copied into it
    // (a load, a reset, a restore): only then does a refresh of the window rebuild the rows, so
    // that no other control undoes the table's edits.
    bool ignoredPrefixesChangedSinceSync() const;
    // Replaces gIgnoredPrefixes with the entries made from the rows.
    void syncIgnoredPrefixesFromView();
    // Tells the attached table to reload every row.
    void reloadIgnoredPrefixesInView();
    // Appends a row with the placeholder phrase and the check box on, copies every row (unsaved
    // edits included) into gIgnoredPrefixes, and answers the new row's phrase cell, which the
    // window selects and starts editing.
    QModelIndex addNew();
    // Removes the row selectedRow (the table's selection; -1 when none: nothing happens).
    void deleteSelected(int selectedRow);

    // The table's data source, as the table model calls it. The column identifiers are keyPhrase
    // and keyTrailingSpace. A row outside the list is a caller's error: it is logged as a failed
    // parameter check and has no effect.
    int numberOfRowsInTableView() const;
    QVariant objectValueForTableColumn(const QString &columnIdentifier, int row) const;
    // An empty phrase deletes the row; any other phrase (a single blank included) replaces it.
    void setObjectValue(const QVariant &value, const QString &columnIdentifier, int row);

    // ---- the daily schedule in the crontab -----------------------------------------------

    // The text by which the application's own crontab line is recognised.
    const QByteArray cmdLaunchTidybookShortForm = QByteArrayLiteral("/Tidybook");

    // The crontab as last read (or last written); empty until the first successful read.
    const QByteArray &cronData() const { return m_cronData; }
    // The crontab split into lines, as the last parse left them. Bytes, so that lines that are
    // not valid text survive unchanged.
    const QByteArrayList &crontabLines() const { return m_crontabLines; }

    // Runs "crontab -l"; on success (no crontab counts as an empty one) makes its output
    // cronData and answers true; otherwise logs and leaves cronData as it was. A crontab
    // program that does not answer within cronTimeout() is stopped: the read fails.
    bool readCronData();
    // Whether the last readCronData failed (the schedule read from cronData may then be stale),
    // and why, in words for the user.
    bool cronReadFailed() const { return m_cronReadFailed; }
    QString cronReadError() const { return m_cronReadError; }
    // Takes gAutoSort, gAutoSortHour, gAutoSortMinute (and a legacy gAutoSortVerbosity) from
    // cronData: off at 0:00 unless it holds the application's line; the last such line decides.
    void parseCronDataToGetOurAutoSortPrefs();
    // readCronData, then parseCronDataToGetOurAutoSortPrefs. False when the crontab could not be
    // read.
    bool readSchedule();
    // Whether the schedule was taken from a line written before the line started the
    // application with kScheduledRunArgument (such a run is recognised by the clock).
    bool scheduleLineIsOldForm() const { return m_scheduleLineIsOldForm; }
    // Makes crontabLines the lines of cronData that are not the application's, each as the
    // crontab program listed it, except that a carriage return listed as the two characters
    // "\r" at the end of a line becomes a carriage return again.
    void parseCronDataForOthersLinesAndCopyThemToCrontabLines();
    // Installs crontabLines plus, when gAutoSort is on, the application's line, through
    // "crontab -". False (error telling why, logged with the command's status and error text)
    // when the line cannot be made or the command fails; the crontab then stays as it was.
    bool writeCrontab(QString *error = nullptr);
    // The time control's actions: selectedPart 0 sets the hour, 1 the minute, to value (out of
    // range: nothing); the end of editing takes hour and minute from the control's time.
    void setAutoSortTime(int selectedPart, int value);
    void controlTextDidEndEditing(const QTime &time);

    // The application's crontab line for the current time (with its line feed), or an empty
    // array when the launch path cannot be written into a crontab. It starts the application
    // with kScheduledRunArgument and ends with kCrontabLineMarker. Elsewhere than on macOS it
    // also carries the display of the session that saves it (DISPLAY, XAUTHORITY,
    // WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, those that are set), so that
    // the daily run can show its results there.
    QByteArray applicationCrontabLine() const;
    // Whether a crontab line is the application's (without its line feed): a daily job
    // (minute, hour, "*", "*", "*", separated by tabs) whose command ends with
    // kCrontabLineMarker, or one in the form that earlier versions wrote (the quoted
    // application, or /usr/bin/open with the quoted bundle, and nothing else but a short
    // legacy word such as the verbosity digit).
    bool isApplicationCrontabLine(const QByteArray &line) const;

    // What the crontab line launches: on macOS the application bundle (opened with
    // /usr/bin/open), elsewhere the executable itself. Defaults to the running application;
    // tests set another path.
    QString launchPath() const;
    void setLaunchPath(const QString &path) { m_launchPath = path; }
    // The crontab program ("/usr/bin/crontab"); tests point it at a failing one.
    QString cronCommand() const { return m_cronCommand; }
    void setCronCommand(const QString &program) { m_cronCommand = program; }
    // How long a crontab program may take to list the crontab before it counts as hanging
    // (installing one is given longer). Tests shorten it.
    int cronTimeout() const { return m_cronTimeoutMs; }
    void setCronTimeout(int milliseconds) { m_cronTimeoutMs = milliseconds; }
    static constexpr int kCronReadTimeoutMs = 3000;

private:
    enum class LineForm { NotOurs, Old, Current };
    LineForm applicationLineForm(const QByteArray &line) const;
    QByteArray composeCrontab(bool *ok, QString *error) const;
    QByteArray launchCommand() const;

    std::unique_ptr<QSettings> m_store;
    bool m_prefsChangedAfterLastSort = false;
    QStringList m_unreadablePrefs;
    PrefsView *m_view = nullptr;

    std::unique_ptr<IgnoredPrefixesTable> m_table;
    QStringList m_prefixesSynced;
    // The user's own values of the settings that a consistency rule forces now, by setting.
    std::vector<std::pair<const void *, QVariant>> m_ownValues;

    QByteArray m_cronData;
    QByteArrayList m_crontabLines;
    bool m_cronReadFailed = false;
    QString m_cronReadError;
    bool m_cronDataWasRead = false;
    bool m_scheduleUnknown = false;
    bool m_scheduleLineIsOldForm = false;
    int m_cronTimeoutMs = kCronReadTimeoutMs;
    QString m_cronCommand = QStringLiteral("/usr/bin/crontab");
    QString m_launchPath;
};

// The one instance (created at launch, or by a command of the command line).
extern PrefsController *prefsController;

} // namespace tidybook
