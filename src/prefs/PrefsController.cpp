/*
 * Keeps the program's preferences in global variables and moves them to and from a QSettings
 * store; the auto-sort schedule lives in the crontab instead. settings() is the one table that
 * ties each key to its type, its variable and its default, and reading, saving, defaulting,
 * command-line setting and snapshots all walk it. After each load or reset,
 * setDependentPrefsConsistently forces the values that other settings imply. While a value is
 * forced, m_ownValues keeps the user's own value so it can be given back when the forcing ends.
 * The IgnoredPrefixesTable model is created here and asks this controller for its cells.
 */
#include "prefs/PrefsController.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "prefs/IgnoredPrefixesTable.h"
#include "prefs/Settings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>

#include <algorithm>
#include <climits>
#include <optional>

namespace tidybook {

// The destructor clears this pointer only while it still points at the object being destroyed.
PrefsController *prefsController = nullptr;

namespace {

// Reading typed values back. The store keeps types on macOS; the INI file used elsewhere gives
// every scalar back as text, so a value's type is decided here, by what the key must hold.
// Anything else (text where a number belongs, a list where a flag belongs, ...) reads as absent.

std::optional<bool> storedBool(const QVariant &value)
{
    // Only the exact texts "true" and "false" count, so "True" or "1" read as absent. applySetting
    // accepts more spellings than this.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true")
            return true;
        if (text == u"false")
            return false;
    }
    return std::nullopt;
}

std::optional<int> storedInt(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        const qlonglong wide = value.toLongLong(&ok);
        // Refuses values outside the int range. The extra ULongLong test refuses any unsigned
        // value above INT_MAX directly, whatever its conversion to qlonglong reports.
        if (ok && wide >= INT_MIN && wide <= INT_MAX
            && !(value.typeId() == QMetaType::ULongLong && value.toULongLong() > INT_MAX))
            return static_cast<int>(wide);
        return std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        // Decimal only, so text such as "0x10", or a number beyond the int range, reads as absent.
        const int number = value.toString().toInt(&ok, 10);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// present: whether the key exists. The INI backend writes an empty list as an invalid value
// ("@Invalid()"), so a key that exists with no value is the empty list.
std::optional<QStringList> storedStringList(const QVariant &value, bool present)
{
    if (!present)
        return std::nullopt;
    if (!value.isValid())
        return QStringList();
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList list;
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            // A single item that is not a string makes the whole list absent; the other items are
            // not kept.
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            list << item.toString();
        }
        return list;
    }
    return std::nullopt;
}

// The INI backend writes a one-item string list exactly like a plain string, and reads it back
// as one; a one-item variant list keeps its type there. Other lengths are plain string lists.
QVariant storableStringList(const QStringList &list)
{
    if (list.size() == 1)
        return QVariantList{list.first()};
    return list;
}

QString typeName(PrefsController::SettingType type)
{
    switch (type) {
    case PrefsController::SettingType::Bool:
        return QStringLiteral("true or false");
    case PrefsController::SettingType::Int:
        return QStringLiteral("a whole number");
    case PrefsController::SettingType::StringList:
        return QStringLiteral("a list of strings");
    }
    return QString();
}

} // namespace

PrefsController::PrefsController()
    : m_store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tidybook"),
                                          QStringLiteral("Tidybook"))),
      m_table(std::make_unique<IgnoredPrefixesTable>(*this))
{
    GVLog(5, "prefsController initWithWindowNibName");
    // The placeholder text comes from the string table once, at construction.
    newItemPlaceholderPhrase = localizedString(QStringLiteral("keyNewItemPlaceholder"));
    GVLog(5, "Got localized newItemPlaceholderPhrase = %@", newItemPlaceholderPhrase);
}

PrefsController::~PrefsController()
{
    if (prefsController == this)
        prefsController = nullptr;
}

std::vector<PrefsController::Setting> PrefsController::settings()
{
    using T = SettingType;
    // The table is built again on every call. snapshotSettings and restoreSettings match values by
    // their position in it, so entries must keep their order between those two calls.
    return {
        {keySortBy, T::Int, nullptr, &gSortBy, nullptr, 0},
        {keyPutFoldersAtTop, T::Bool, &gPutFoldersAtTop, nullptr, nullptr, false},
        {keyIgnoreDupesInDifferentCollections, T::Bool, &gIgnoreDupesInDifferentCollections, nullptr, nullptr, false},
        {keyFilterIgnoredPrefixes, T::Bool, &gFilterIgnoredPrefixes, nullptr, nullptr, true},
        {keySortNumbersByValue, T::Bool, &gSortNumbersByValue, nullptr, nullptr, false, false, true},
        {keySortByLanguage, T::Bool, &gSortByLanguage, nullptr, nullptr, false, false, true},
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
        {keyDupesMatchSimilar, T::Bool, &gDupesMatchSimilar, nullptr, nullptr, false, false, true},
        {keyDupesIgnoredParameters, T::StringList, nullptr, nullptr, &gDupesIgnoredParameters,
         defaultDupesIgnoredParameters(), false, true},
        {keyDupesKeep, T::Int, nullptr, &gDupesKeep, nullptr, kDupesKeepShallowest, false, true},
    };
}

bool PrefsController::applySetting(const QString &key, const QString &value, QString *error)
{
    // The first entry whose key matches decides the outcome; a key that matches no entry falls
    // through to the error at the end.
    for (const Setting &s : settings()) {
        if (s.key != key)
            continue;
        switch (s.type) {
        case SettingType::Bool: {
            const QString v = value.trimmed().toLower();
            // Bool values are trimmed and compared without case, with four spellings for each
            // side: " Yes " sets true, while "maybe" fails and names the key.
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
            // Only four integer keys have a range; every other integer key takes any int. For
            // example, "24" for autoSortHour parses but is out of range, so the message says it
            // takes a whole number in range. Text that does not parse fails the same way.
            const bool inRange = key == keySortBy            ? (v >= kSortByTitle && v <= kSortByDomainHostPath)
                                 : key == u"autoSortHour"   ? (v >= 0 && v <= 23)
                                 : key == u"autoSortMinute" ? (v >= 0 && v <= 59)
                                 : key == keyDupesKeep      ? (v >= kDupesKeepShallowest && v <= kDupesKeepFirstInFile)
                                                            : true;
            if (!ok || !inRange) {
                const QString expected =
                    key == keySortBy      ? QStringLiteral("0 (title), 1 (address) or 2 (domain, host and path)")
                    : key == keyDupesKeep ? QStringLiteral("0 (the shallowest copy), 1 (by collection) or 2 (the first in the file)")
                                          : QStringLiteral("a whole number in range");
                if (error)
                    *error = QStringLiteral("%1 takes %2, not \"%3\"").arg(key, expected, value);
                return false;
            }
            *s.intValue = v;
            return true;
        }
        case SettingType::StringList: {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(value.toUtf8(), &parseError);
            QStringList list;
            // The value must be a JSON array of strings: '["The ","A "]' gives two phrases, while
            // '["The ",3]' or a bare string fails as a whole.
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

namespace {

// One setting under the consistency rules: while a rule forces it, its own value waits in
// ownValues (unless it already had the forced value), and comes back when no rule forces it.
template <typename T>
void applyRule(T &setting, const std::optional<T> &forced, std::vector<std::pair<const void *, QVariant>> &ownValues)
{
    // Waiting values are keyed by the setting's address, so each variable has at most one entry.
    const auto kept = std::find_if(ownValues.begin(), ownValues.end(), [&](const auto &entry) { return entry.first == &setting; });
    if (forced) {
        // Nothing is saved when the setting already holds the forced value. An existing entry is
        // never overwritten, so repeated forcing keeps the value from before the first one.
        if (setting != *forced && kept == ownValues.end())
            ownValues.emplace_back(&setting, QVariant::fromValue(setting));
        setting = *forced;
    } else if (kept != ownValues.end()) {
        // For example, sorting by address forces gFilterIgnoredPrefixes to false and its true
        // value waits. Switching back to sorting by title brings true back and removes the entry.
        setting = kept->second.template value<T>();
        ownValues.erase(kept);
    }
}

template <typename T>
std::optional<T> forcedIf(bool applies, T value)
{
    return applies ? std::optional<T>(value) : std::nullopt;
}

} // namespace

void PrefsController::setDependentPrefsConsistently()
{
    GVLog(5, "Setting dependent prefs consistently\n");
    auto &own = m_ownValues;
    // Sorting by address or domain puts folders first and ignores no words.
    const bool byAddress = gSortBy == kSortByURL || gSortBy == kSortByDomainHostPath;
    applyRule(gPutFoldersAtTop, forcedIf(byAddress, true), own);
    applyRule(gFilterIgnoredPrefixes, forcedIf(byAddress, false), own);
    // Sorting everything sorts every collection at every level.
    if (sortEverything)
        GVLog(5, "Turning on all \"sort this\" preferences.");
    for (bool *sortThis : {&gSortCollectionsTop, &gSortBookmarksBar, &gSortBookmarksMenu, &gSortBookmarksOthers})
        applyRule(*sortThis, forcedIf(sortEverything, true), own);
    // A collection that is not sorted counts as sorted at all levels (the other collections as
    // not at all levels), and at all levels sorting starts at level 1.
    applyRule(barAll, forcedIf(sortEverything || !gSortBookmarksBar, true), own);
    applyRule(gBookmarksBarMinLevel, forcedIf(!gSortBookmarksBar || barAll, 1), own);
    applyRule(menuAll, forcedIf(sortEverything || !gSortBookmarksMenu, true), own);
    applyRule(gBookmarksMenuMinLevel, forcedIf(!gSortBookmarksMenu || menuAll, 1), own);
    // sortEverything is tested first, so it wins over an Others collection that is not sorted.
    applyRule(othersAll, sortEverything ? std::optional<bool>(true) : forcedIf(!gSortBookmarksOthers, false), own);
    applyRule(gBookmarksOthersMinLevel, forcedIf(!gSortBookmarksOthers || othersAll, 1), own);
    // The scheduled run is a launch that sorts; above verbosity 3 it analyses too.
    applyRule(gSortOnLaunch, forcedIf(gAutoSort, true), own);
    // For example, with gAutoSort on, verbosity 4 forces analysis on. At verbosity 3 nothing is
    // forced, and any waiting own value comes back.
    applyRule(gAlwaysAnalyzeAfterSort, forcedIf(gAutoSort && gAutoSortVerbosity > 3, true), own);
    if (m_view)
        m_view->updateWindow();
    GVLog(5, "Done setting dependent prefs consistently.\n");
}

PrefsController::SettingsSnapshot PrefsController::snapshotSettings()
{
    SettingsSnapshot snapshot;
    // There is one entry per table row; a row with no variable gets an invalid QVariant, so
    // positions stay aligned. The waiting own values are copied too, so a restore also restores
    // what forcing would give back.
    for (const Setting &s : settings()) {
        if (s.boolValue)
            snapshot.values.emplace_back(*s.boolValue);
        else if (s.intValue)
            snapshot.values.emplace_back(*s.intValue);
        else if (s.listValue)
            snapshot.values.emplace_back(*s.listValue);
        else
            snapshot.values.emplace_back();
    }
    snapshot.ownValues = m_ownValues;
    return snapshot;
}

void PrefsController::restoreSettings(const SettingsSnapshot &snapshot)
{
    const std::vector<Setting> table = settings();
    // Only as many rows as both the table and the snapshot hold are restored.
    for (size_t i = 0; i < table.size() && i < snapshot.values.size(); ++i) {
        const Setting &s = table[i];
        const QVariant &value = snapshot.values[i];
        if (s.boolValue)
            *s.boolValue = value.toBool();
        else if (s.intValue)
            *s.intValue = value.toInt();
        else if (s.listValue)
            *s.listValue = value.toStringList();
    }
    m_ownValues = snapshot.ownValues;
    if (m_view)
        m_view->updateWindow();
}

void PrefsController::setEachPrefToDefault()
{
    GVLog(4, "Using default prefs, including ignoredPrefixes from Localization.strings.\n");
    // No sort is known: the time 0, and no version of the file recorded.
    setIntegerPref(keyBookmarksPriorSecsSince2001, 0);
    // The prior-sort records are removed and written to disk before the settings themselves are
    // reset.
    m_store->remove(keyBookmarksPriorFileStamp);
    m_store->remove(keyBookmarksPriorSortSettings);
    synchronize();
    setEachSettingToDefault();
}

void PrefsController::setEachSettingToDefault()
{
    GVLog(5, "Removing all objects from gIgnoredPrefixes.");
    gIgnoredPrefixes.clear();
    // The keys run keyConj000, keyConj001 and so on. The first key for which the lookup gives
    // empty text or the key itself ends the list, so one gap ends it, and n is the number of
    // phrases loaded.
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
        else if (s.listValue && s.listValue != &gIgnoredPrefixes) // that one comes from the string table
            *s.listValue = s.defaultValue.toStringList();
    }
    // Clearing first stops stale waiting values from coming back over the defaults. Clearing
    // afterwards makes the values the rules forced count as the user's own, instead of waiting to
    // be undone.
    m_ownValues.clear();
    setDependentPrefsConsistently();
    m_ownValues.clear();
}

// ---- the store ----

bool PrefsController::readEachPref(ReadSchedule schedule)
{
    // Picks up what another process (the command line, say) stored since the store was opened.
    m_store->sync();
    // found ends false when an expected value could not be read; a missing setting that was added
    // later leaves it true.
    bool found = true;
    m_unreadablePrefs.clear();
    const auto noteUnreadable = [this](const Setting &s) {
        m_unreadablePrefs << s.key;
        GVLog(3, "The stored value of \"%@\" is not %@; it counts as missing.\n", s.key, typeName(s.type));
    };

    for (const Setting &s : settings()) {
        if (s.type != SettingType::StringList)
            continue;
        const bool present = m_store->contains(s.key);
        const std::optional<QStringList> list = storedStringList(m_store->value(s.key), present);
        if (list) {
            *s.listValue = *list;
        } else if (s.addedLater && !present) {
            *s.listValue = s.defaultValue.toStringList();
        } else {
            if (present)
                noteUnreadable(s);
            GVLog(5, "Did not find %@ in prefs file.\n", s.key);
            if (s.addedLater)
                *s.listValue = s.defaultValue.toStringList();
            found = false; // the phrase list keeps what it held
        }
    }

    for (const Setting &s : settings()) {
        // Settings kept in the crontab never live in the store; only readSchedule reads them,
        // below.
        if (s.inCrontab || s.type == SettingType::StringList)
            continue;
        // Missing from a store saved before the setting existed: its default, nothing to review.
        const bool missingNewSetting = s.addedLater && !m_store->contains(s.key);
        bool ok = false;
        if (s.type == SettingType::Int) {
            int value = 0;
            ok = getIntegerPref(value, s.key);
            if (ok) {
                *s.intValue = value;
            } else if (s.key == keyAutoSortVerbosity) {
                // Versions before 3.9 kept the verbosity in their crontab line only; for them
                // the key's absence is expected, and the crontab read below may supply it.
                const GVVersionNumbers previous = getPreviousVersion();
                GVLog(5, "Previous version is %i.%i.\n", previous.major, previous.minor);
                // If the previous version is 3.8, the else branch runs: the verbosity takes the 0
                // left by the failed read, and found is unchanged. If it is 4.0, the verbosity
                // becomes 2 and found becomes false.
                if (previous.major > 3 || (previous.major == 3 && previous.minor >= 9)) {
                    gAutoSortVerbosity = 2;
                    found = false;
                } else {
                    gAutoSortVerbosity = value;
                }
            } else {
                *s.intValue = s.defaultValue.toInt();
                // found stays true only while every failed read has been a missing setting that
                // was added later.
                found = found && missingNewSetting;
            }
        } else {
            bool value = false;
            ok = getBooleanPref(value, s.key);
            *s.boolValue = ok ? value : s.defaultValue.toBool();
            if (!ok)
                found = found && missingNewSetting;
        }

        // Only a key that exists but failed to parse is recorded as unreadable; a missing key is
        // not.
        if (!ok && m_store->contains(s.key))
            noteUnreadable(s);
    }

    if (schedule == ReadSchedule::FromCrontab)
        readSchedule();
    // The values just loaded replace any waiting own values, and values forced by the rules after
    // loading are kept as they are.
    m_ownValues.clear(); // the values loaded are the user's own
    setDependentPrefsConsistently();
    m_ownValues.clear();
    return found;
}

bool PrefsController::storeIsEmpty()
{
    // The version key alone marks the store as used; crontab settings are not checked, since they
    // are never written to the store.
    if (m_store->contains(keyVersionString))
        return false;
    for (const Setting &s : settings())
        if (!s.inCrontab && m_store->contains(s.key))
            return false;
    return true;
}

bool PrefsController::saveToFile(QString *error)
{
    // The flag is set at the start, whatever the outcome of the save.
    m_prefsChangedAfterLastSort = true;
    GVLog(5, "Saving prefs to file.\n");
    // The rules run before writing, so the store receives the forced values.
    setDependentPrefsConsistently();

    // Lists go through storableStringList so that a one-item list keeps its list type in the INI
    // backend.
    for (const Setting &s : settings())
        if (s.type == SettingType::StringList)
            m_store->setValue(s.key, storableStringList(*s.listValue));
    GVLog(5, "Writing \"%@\" to keyVersionString in prefs.\n", gCFBundleShortVersionString);
    m_store->setValue(keyVersionString, gCFBundleShortVersionString);
    for (const Setting &s : settings()) {
        if (s.inCrontab)
            continue;
        if (s.type == SettingType::Bool)
            setBooleanPref(s.key, *s.boolValue);
        else if (s.type == SettingType::Int)
            setIntegerPref(s.key, *s.intValue);
    }

    QStringList problems;
    if (m_scheduleUnknown && !gAutoSort && gAutoSortHour == 0 && gAutoSortMinute == 0) {
        // The schedule in memory is only what an unanswered crontab reads as; nobody chose it.
        // Writing it would remove a daily sort that may well be there: the crontab is left as
        // it is, and its schedule taken when it answers now.
        GVLog(3, "The crontab was left as it was: the schedule in it had not been read.\n");
        // When the crontab answers now, its schedule is taken and the rules run again, because
        // gAutoSort forces other settings.
        if (readSchedule())
            setDependentPrefsConsistently();
    } else if (!readCronData()) {
        // Rewriting from stale or missing text would drop the user's other lines.
        GVLog(3, "The crontab was not rewritten because it could not be read; the schedule was not saved.\n");
        problems << QStringLiteral("the crontab could not be read (%1), so it was left as it was and the schedule "
                                   "was not saved")
                        .arg(m_cronReadError);
    } else {
        m_scheduleUnknown = false; // from now on the schedule in memory is the one saved
        parseCronDataForOthersLinesAndCopyThemToCrontabLines();
        bool composed = false;
        QString why;
        // writeCrontab runs unless composeCrontab reports success and its text equals the crontab
        // just read.
        if (composeCrontab(&composed, &why) == m_cronData && composed) {
            GVLog(5, "The crontab already holds this schedule; it was left as it was.\n");
        } else if (!writeCrontab(&why)) {
            problems << why;
        }
    }

    // The store is written even after a crontab problem. Problems from both are joined with "; ",
    // the error text is empty when there are none, and the result is true only then.
    if (!synchronize())
        problems << QStringLiteral("the preferences could not be written to %1").arg(m_store->fileName());
    if (error)
        *error = problems.join(QStringLiteral("; "));
    return problems.isEmpty();
}

bool PrefsController::getIntegerPref(int &value, const QString &key)
{
    const std::optional<int> stored = storedInt(m_store->value(key));
    // On failure the value is 0; readEachPref uses that 0 for the verbosity of older versions.
    value = stored.value_or(0);
    return stored.has_value();
}

bool PrefsController::getBooleanPref(bool &value, const QString &key)
{
    const std::optional<bool> stored = storedBool(m_store->value(key));
    value = stored.value_or(false);
    return stored.has_value();
}

void PrefsController::setBooleanPref(const QString &key, bool value) { m_store->setValue(key, value); }

void PrefsController::setIntegerPref(const QString &key, int value) { m_store->setValue(key, QVariant(value)); }

bool PrefsController::synchronize()
{
    m_store->sync();
    // A format error only says that some lines of the old file could not be read; the file is
    // written all the same.
    if (m_store->status() == QSettings::AccessError) {
        GVLog(3, "Could not write the preferences to %@.\n", m_store->fileName());
        return false;
    }
    return true;
}

QString PrefsController::chosenBookmarksFile()
{
    const QVariant stored = m_store->value(keyBookmarksFile);
    // A value that is not a string reads as no file chosen. Passing an empty path to
    // setChosenBookmarksFile removes the key, so "none" reads back the same way.
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

void PrefsController::setChosenBookmarksFile(const QString &path)
{
    if (path.isEmpty())
        m_store->remove(keyBookmarksFile);
    else
        m_store->setValue(keyBookmarksFile, path);
    synchronize();
}

void PrefsController::recordRunningVersion()
{
    GVLog(5, "Writing \"%@\" to keyVersionString in prefs.\n", gCFBundleShortVersionString);
    m_store->setValue(keyVersionString, gCFBundleShortVersionString);
    synchronize();
}

GVVersionNumbers PrefsController::getPreviousVersion()
{
    const QVariant stored = m_store->value(keyVersionString);
    // A stored version that is not a string is passed on as an empty string.
    return GVSeparateVersionString(stored.typeId() == QMetaType::QString ? stored.toString() : QString());
}

} // namespace tidybook
