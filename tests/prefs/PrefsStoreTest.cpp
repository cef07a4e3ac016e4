/*
 * Tests how PrefsController loads and saves settings in its QSettings store. readEachPref loads
 * each key into the global settings and the controller's own flags. It returns false when any key
 * is missing or unreadable, names the unreadable ones in unreadablePrefs, keeps the default for
 * each, and applies the consistency rules to the result. saveToFile writes every key not kept in
 * the crontab, with the program's version string, and marks the prefs changed until sorted() is
 * called. writeStoreFile and storeEveryKey prepare the store before a controller reads it.
 */
#include "CrontabGuard.h"
#include "TestSupport.h"

#include "bookmarks/BookmarkWalk.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <map>

using namespace tidybook;

namespace {

// Path of the per-user native store; only its name is used, to read and write the file directly.
QString storePath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tidybook"), QStringLiteral("Tidybook"))
        .fileName();
}

// Writes the store file by hand, as another program or a damaged disk might have left it. Must
// run before the first QSettings of the test opens the file.
void writeStoreFile(const QByteArray &ini)
{
    // The folder is created first, since the path's folder may not exist yet.
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    test::writeFile(storePath(), ini);
}

// Every stored key with a value of the right type (the defaults, apart from the overrides) and
// a version of 4.0, so that readEachPref finds everything.
void storeEveryKey(PrefsController &prefs, const std::map<QString, QVariant> &overrides = {})
{
    for (const PrefsController::Setting &s : prefs.settings()) {
        // Settings kept in the crontab do not go into the file, as the save test shows, so they
        // are skipped here too.
        if (s.inCrontab)
            continue;
        // String lists get "The " and "A " rather than their default, so a test can tell a list
        // read from the store from one left in place.
        prefs.store().setValue(s.key, s.type == PrefsController::SettingType::StringList
                                          ? QVariant(QStringList{QStringLiteral("The "), QStringLiteral("A ")})
                                          : s.defaultValue);
    }
    // Version 4.0 is at least 3.9, so a missing autoSortVerbosity counts as missing.
    prefs.store().setValue(keyVersionString, QStringLiteral("Tidybook version 4.0"));
    for (const auto &[key, value] : overrides) {
        // An invalid QVariant removes the key, which is how a test models a store written before
        // that key existed.
        if (value.isValid())
            prefs.store().setValue(key, value);
        else
            prefs.store().remove(key);
    }
}

using PrefsStore = test::WithSavedCrontab;

TEST_F(PrefsStore, EmptyStoreGivesDefaultsKeepsThePhraseListAndReportsMissing)
{
    // Every global set here differs from its default, so the checks below show each was reset,
    // apart from the phrase list.
    gIgnoredPrefixes = {QStringLiteral("Kept ")};
    gSortBy = kSortByURL;
    gPutFoldersAtTop = true;
    gSortBookmarksOthers = false;
    gBookmarksBarMinLevel = 4;
    gAutoSortVerbosity = 6;
    PrefsController prefs;
    EXPECT_TRUE(prefs.storeIsEmpty());
    // An empty store reads as false, yet a missing key is not an unreadable one, so the list of
    // unreadable keys stays empty.
    EXPECT_FALSE(prefs.readEachPref());
    EXPECT_TRUE(prefs.unreadablePrefs().isEmpty());
    EXPECT_EQ(gSortBy, kSortByTitle);
    EXPECT_FALSE(gPutFoldersAtTop);
    EXPECT_TRUE(gFilterIgnoredPrefixes);
    EXPECT_TRUE(gSortBookmarksOthers);
    EXPECT_TRUE(prefs.barAll && prefs.menuAll && prefs.othersAll && prefs.sortEverything);
    EXPECT_EQ(gBookmarksBarMinLevel, 1);
    EXPECT_EQ(gBookmarksMenuMinLevel, 1);
    EXPECT_EQ(gBookmarksOthersMinLevel, 1);
    // With no stored list the current one is kept rather than replaced by the default.
    EXPECT_EQ(gIgnoredPrefixes, QStringList{QStringLiteral("Kept ")});
    // No version stored: an old store, whose verbosity lived in the crontab; here there is none.
    EXPECT_EQ(gAutoSortVerbosity, 0);
    EXPECT_FALSE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 0);
    EXPECT_EQ(gAutoSortMinute, 0);
}

// One table row: a name for SCOPED_TRACE, stored values that override storeEveryKey's, and the
// checks to run once they are read.
struct RulesCase
{
    const char *name;
    std::map<QString, QVariant> stored;
    std::function<void(const PrefsController &)> check;
};

TEST_F(PrefsStore, StoredValuesComeBackThroughTheConsistencyRules)
{
    const std::vector<RulesCase> cases = {
        {"sort by domain forces folders at top and no phrase filter",
         {{QStringLiteral("keySortBy"), 2}, {QStringLiteral("keyPutFoldersAtTop"), false},
          {QStringLiteral("keyFilterIgnoredPrefixes"), true}},
         [](const PrefsController &) {
             EXPECT_EQ(gSortBy, kSortByDomainHostPath);
             EXPECT_TRUE(gPutFoldersAtTop);
             EXPECT_FALSE(gFilterIgnoredPrefixes);
         }},
        {"sort everything overrides a bar left out",
         {{QStringLiteral("sortEverything"), true}, {QStringLiteral("sortBar"), false}, {QStringLiteral("barAll"), false},
          {QStringLiteral("othersAll"), false}, {QStringLiteral("sortCollectionsTop"), false}},
         [](const PrefsController &p) {
             EXPECT_TRUE(gSortCollectionsTop && gSortBookmarksBar && gSortBookmarksMenu && gSortBookmarksOthers);
             EXPECT_TRUE(p.barAll && p.menuAll && p.othersAll);
         }},
        {"others left out clear othersAll, the bar left out sets barAll",
         {{QStringLiteral("sortEverything"), false}, {QStringLiteral("sortOthers"), false},
          {QStringLiteral("othersAll"), true}, {QStringLiteral("othersMin"), 3}, {QStringLiteral("sortBar"), false},
          {QStringLiteral("barAll"), false}, {QStringLiteral("barMin"), 5}, {QStringLiteral("menuAll"), false},
          {QStringLiteral("menuMin"), 4}},
         [](const PrefsController &p) {
             // Trace: others are not sorted, so othersAll is cleared and the stored othersMin of 3
             // gives way to 1; the bar is not sorted, so barAll is set and barMin 5 gives way to
             // 1; menuAll stays off and menuMin 4 is kept.
             EXPECT_FALSE(p.othersAll);
             EXPECT_EQ(gBookmarksOthersMinLevel, 1);
             EXPECT_TRUE(p.barAll);
             EXPECT_EQ(gBookmarksBarMinLevel, 1);
             EXPECT_FALSE(p.menuAll);
             EXPECT_EQ(gBookmarksMenuMinLevel, 4);
         }},
        {"stored levels and flags are taken as stored",
         {{QStringLiteral("sortEverything"), false}, {QStringLiteral("barAll"), false}, {QStringLiteral("barMin"), -7},
          {QStringLiteral("autoSortVerbosity"), 9}, {QStringLiteral("analyze"), false},
          {QStringLiteral("keyIgnoreDupesInDifferentCollections"), true}},
         [](const PrefsController &) {
             // Nothing bounds the stored level or verbosity: -7 and 9 come back unchanged.
             EXPECT_EQ(gBookmarksBarMinLevel, -7);
             EXPECT_EQ(gAutoSortVerbosity, 9);
             EXPECT_FALSE(gAlwaysAnalyzeAfterSort); // no schedule, so nothing forces it
             EXPECT_TRUE(gIgnoreDupesInDifferentCollections);
         }},
    };
    for (const RulesCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from reset globals and a cleared store, so no earlier case's values
        // remain.
        resetSettingsForTesting();
        PrefsController prefs;
        prefs.store().clear();
        storeEveryKey(prefs, c.stored);
        EXPECT_TRUE(prefs.readEachPref());
        // Every case reads back the two-phrase list that storeEveryKey wrote.
        EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("The "), QStringLiteral("A ")}));
        c.check(prefs);
    }
}

// A store saved before the duplicates settings existed: they take their defaults and count as
// found; a wrong type still counts as missing.
TEST_F(PrefsStore, SettingsAddedLaterTakeTheirDefaultsFromAnOlderStore)
{
    // Non-defaults first, so the checks below show the defaults were applied.
    gDupesMatchSimilar = true;
    gDupesIgnoredParameters = {QStringLiteral("x")};
    gDupesKeep = kDupesKeepFirstInFile;
    PrefsController prefs;
    storeEveryKey(prefs, {{QStringLiteral("dupesMatchSimilar"), QVariant()},
                          {QStringLiteral("dupesIgnoredParameters"), QVariant()},
                          {QStringLiteral("dupesKeep"), QVariant()}});
    // Three keys are missing, yet the read still returns true, as these keys may be absent.
    EXPECT_TRUE(prefs.readEachPref());
    EXPECT_FALSE(gDupesMatchSimilar);
    EXPECT_EQ(gDupesIgnoredParameters, defaultDupesIgnoredParameters());
    EXPECT_EQ(gDupesKeep, kDupesKeepShallowest);

    // "bar" is not an integer, so dupesKeep is unreadable and keeps its default.
    prefs.store().setValue(QStringLiteral("dupesKeep"), QStringLiteral("bar"));
    EXPECT_FALSE(prefs.readEachPref());
    EXPECT_EQ(prefs.unreadablePrefs(), QStringList{QStringLiteral("dupesKeep")});
    EXPECT_EQ(gDupesKeep, kDupesKeepShallowest);
}

TEST_F(PrefsStore, ScheduleOnForcesSortOnLaunchAndAboveThreeTheAnalysis)
{
    const struct
    {
        bool autoSort;
        int verbosity;
        bool sortOnLaunch;
        bool analyze;
    } cases[] = {{true, 4, true, true}, {true, 3, true, false}, {false, 9, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.verbosity);
        PrefsController prefs;
        gAutoSort = c.autoSort;
        gAutoSortVerbosity = c.verbosity;
        gSortOnLaunch = false;
        gAlwaysAnalyzeAfterSort = false;
        // The rules act on the globals alone; no store is read.
        prefs.setDependentPrefsConsistently();
        EXPECT_EQ(gSortOnLaunch, c.sortOnLaunch);
        EXPECT_EQ(gAlwaysAnalyzeAfterSort, c.analyze);
    }
}

TEST_F(PrefsStore, MissingVerbosityCountsAsMissingOnlyFromVersionThreePointNine)
{
    const struct
    {
        const char *version;
        bool found;
        int verbosity;
    } cases[] = {
        {"Tidybook version 3.8", true, 0},
        {"Tidybook version 3.9", false, 2},
        {"Tidybook version 4.0", false, 2},
        {"Tidybook version 12.0", false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        resetSettingsForTesting();
        // 7 is set so that the expected 0 or 2 shows the value was replaced.
        gAutoSortVerbosity = 7;
        PrefsController prefs;
        prefs.store().clear();
        storeEveryKey(prefs, {{QStringLiteral("autoSortVerbosity"), QVariant()},
                              {keyVersionString, QString::fromLatin1(c.version)}});
        // Before 3.9 a missing verbosity is not counted and reads as 0, there being no crontab
        // here; from 3.9 on it counts as missing and takes the default 2. Version 12.0 shows
        // versions compare as numbers, since as text "12.0" sorts before "3.9".
        EXPECT_EQ(prefs.readEachPref(), c.found);
        EXPECT_EQ(gAutoSortVerbosity, c.verbosity);
    }
}

TEST_F(PrefsStore, SettingsNewerThanTheStoreTakeTheirDefaultsWithoutCountingAsMissing)
{
    // A store written before the numbers and the language's order could be chosen lacks them.
    PrefsController prefs;
    // These two keys may be absent without making the read false; both then take false.
    storeEveryKey(prefs, {{QStringLiteral("sortNumbersByValue"), QVariant()}, {QStringLiteral("sortByLanguage"), QVariant()}});
    gSortNumbersByValue = gSortByLanguage = true;
    EXPECT_TRUE(prefs.readEachPref());
    EXPECT_FALSE(gSortNumbersByValue);
    EXPECT_FALSE(gSortByLanguage);

    // Saved, they come back; a value of the wrong type still counts as missing, and is named.
    gSortNumbersByValue = gSortByLanguage = true;
    // Saving writes the true values, and the reset shows they come back from the store.
    ASSERT_TRUE(prefs.saveToFile());
    resetSettingsForTesting();
    EXPECT_TRUE(prefs.readEachPref());
    EXPECT_TRUE(gSortNumbersByValue && gSortByLanguage);
    // "maybe" is no boolean, so only sortByLanguage is named, and it reverts to false while
    // sortNumbersByValue keeps its stored true.
    prefs.store().setValue(QStringLiteral("sortByLanguage"), QStringLiteral("maybe"));
    EXPECT_FALSE(prefs.readEachPref());
    EXPECT_EQ(prefs.unreadablePrefs(), QStringList{QStringLiteral("sortByLanguage")});
    EXPECT_FALSE(gSortByLanguage);
    EXPECT_TRUE(gSortNumbersByValue);
}

TEST_F(PrefsStore, WrongTypesWrittenByThisProcessCountAsMissing)
{
    const struct
    {
        const char *key;
        QVariant value;
    } cases[] = {
        {"keySortBy", QStringLiteral("two")},
        {"keySortBy", true},
        {"barMin", QStringList{QStringLiteral("1"), QStringLiteral("2")}},
        {"sortBar", QStringList{QStringLiteral("1"), QStringLiteral("2")}},
        {"sortBar", 1},
        {"keySortBy", 1.5},
        {"keySortBy", QVariant::fromValue<qlonglong>(1LL << 40)},
        {"ignoredPrefixes", QStringLiteral("The ")},
        {"ignoredPrefixes", QVariantList{QStringLiteral("The "), 3}},
    };
    // Cases: text, a boolean, a list and a double where an integer is due; a list and the integer
    // 1 where a boolean is due; 2 to the 40th, which does not fit an int; and a plain string or a
    // list holding a number where a string list is due.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        resetSettingsForTesting();
        // "Kept " shows whether the stored list was taken over.
        gIgnoredPrefixes = {QStringLiteral("Kept ")};
        PrefsController prefs;
        prefs.store().clear();
        storeEveryKey(prefs, {{QString::fromLatin1(c.key), c.value}});
        EXPECT_FALSE(prefs.readEachPref());
        EXPECT_EQ(prefs.unreadablePrefs(), QStringList{QString::fromLatin1(c.key)});
        // Every other key was stored with its default, so these checks show the bad key changed
        // nothing else.
        EXPECT_EQ(gSortBy, kSortByTitle);
        EXPECT_TRUE(gSortBookmarksBar);
        EXPECT_EQ(gBookmarksBarMinLevel, 1);
        // Only when the list itself is the bad key does the global keep "Kept "; otherwise it
        // takes the stored "The ".
        EXPECT_EQ(gIgnoredPrefixes.first(),
                  QString::fromLatin1(c.key == std::string_view("ignoredPrefixes") ? "Kept " : "The "));
    }
}

// The file as the INI backend or a person may have left it: every value is text there, so the
// key decides what the text must look like.
TEST_F(PrefsStore, WrongTypesInTheStoreFileCountAsMissing)
{
    // In this file "abc" and "5x" are not integers, "yes" and "1" are not booleans, the quoted
    // pair reads as a list, 99999999999 does not fit an int and "@Invalid()" holds no value, while
    // "true", "false", 2 and -3 are read.
    writeStoreFile("[General]\n"
                   "keySortBy=abc\n"
                   "keyPutFoldersAtTop=yes\n"
                   "keyIgnoreDupesInDifferentCollections=true\n"
                   "keyFilterIgnoredPrefixes=\"true\", \"false\"\n"
                   "barMin=99999999999\n"
                   "menuMin=2\n"
                   "othersMin=-3\n"
                   "sortCollectionsTop=false\n"
                   "sortBar=1\n"
                   "sortMenu=true\n"
                   "sortOthers=@Invalid()\n"
                   "barAll=false\n"
                   "menuAll=false\n"
                   "othersAll=false\n"
                   "sortEverything=false\n"
                   "sortOnLaunch=false\n"
                   "autoSortVerbosity=5x\n"
                   "analyze=false\n"
                   "ignoredPrefixes=The \n"
                   "keyVersionString=Tidybook version 4.1\n");
    gIgnoredPrefixes = {QStringLiteral("Kept ")};
    PrefsController prefs;
    EXPECT_FALSE(prefs.readEachPref());
    // The names come in reading order, the phrase list first.
    EXPECT_EQ(prefs.unreadablePrefs(),
              (QStringList{QStringLiteral("ignoredPrefixes"), QStringLiteral("keySortBy"), QStringLiteral("keyPutFoldersAtTop"),
                           QStringLiteral("keyFilterIgnoredPrefixes"), QStringLiteral("barMin"), QStringLiteral("sortBar"),
                           QStringLiteral("sortOthers"), QStringLiteral("autoSortVerbosity")}));
    EXPECT_EQ(gSortBy, kSortByTitle);
    EXPECT_FALSE(gPutFoldersAtTop);
    // The text "true" is accepted for a boolean, unlike "yes".
    EXPECT_TRUE(gIgnoreDupesInDifferentCollections);
    EXPECT_TRUE(gFilterIgnoredPrefixes);
    EXPECT_EQ(gBookmarksMenuMinLevel, 2);
    // Negative levels are kept as stored.
    EXPECT_EQ(gBookmarksOthersMinLevel, -3);
    EXPECT_FALSE(gSortCollectionsTop);
    EXPECT_TRUE(gSortBookmarksBar);
    EXPECT_EQ(gBookmarksBarMinLevel, 0); // the default, which barAll off leaves alone
    EXPECT_TRUE(gSortBookmarksOthers);
    // The bad verbosity takes the default 2, as version 4.1 is past 3.9.
    EXPECT_EQ(gAutoSortVerbosity, 2);
    EXPECT_EQ(gIgnoredPrefixes, QStringList{QStringLiteral("Kept ")});
    // The version string yields 4 and 1.
    EXPECT_EQ(prefs.getPreviousVersion(), (GVVersionNumbers{4, 1}));
}

TEST_F(PrefsStore, AStoreFileOfGarbageReadsAsEmptyAndIsReplacedOnSave)
{
    static const char garbage[] = "\x00\xff\xfe[[[\n=\n\x01keySortBy";
    writeStoreFile(QByteArray(garbage, sizeof garbage - 1) + QByteArray(3000, '\xee'));
    PrefsController prefs;
    // A file that is not a settings file reads as an empty store: false, with the default sort.
    EXPECT_FALSE(prefs.readEachPref());
    EXPECT_EQ(gSortBy, kSortByTitle);
    gSortBy = kSortByURL;
    QString error;
    // Saving over it succeeds, and the sort order then reads back as the URL value.
    EXPECT_TRUE(prefs.saveToFile(&error)) << error.toStdString();
    int sortBy = -1;
    EXPECT_TRUE(prefs.getIntegerPref(sortBy, QStringLiteral("keySortBy")));
    EXPECT_EQ(sortBy, kSortByURL);
}

TEST_F(PrefsStore, SaveStoresEveryKeyTypedAndMarksThePrefsChangedUntilSorted)
{
    PrefsController prefs;
    // A new controller starts with nothing changed; a save sets the mark and sorted() clears it.
    EXPECT_FALSE(prefs.prefsChangedAfterLastSort());
    gAutoSort = false;
    gSortBy = kSortByDomainHostPath;
    gIgnoredPrefixes = {QStringLiteral("Only ")};
    prefs.sortEverything = false;
    gSortBookmarksMenu = false;
    ASSERT_TRUE(prefs.saveToFile());
    EXPECT_TRUE(prefs.prefsChangedAfterLastSort());
    prefs.sorted();
    EXPECT_FALSE(prefs.prefsChangedAfterLastSort());

    const QByteArray ini = test::readFile(storePath());
    // keySortBy 2 is written with keyPutFoldersAtTop true though that was never set, so the rules
    // run before the write; sortMenu false is written with menuAll true, as leaving a part out
    // sets its "All" flag.
    EXPECT_TRUE(ini.contains("keySortBy=2\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("keyPutFoldersAtTop=true\n"));
    EXPECT_TRUE(ini.contains("sortMenu=false\n"));
    EXPECT_TRUE(ini.contains("menuAll=true\n"));
    EXPECT_TRUE(ini.contains("keyVersionString=Tidybook version " TIDYBOOK_VERSION "\n"));
    EXPECT_FALSE(ini.contains("autoSort=")); // the schedule lives in the crontab

    // A fresh controller after a reset of the globals shows the values come back from the file,
    // not from memory.
    resetSettingsForTesting();
    PrefsController again;
    EXPECT_TRUE(again.readEachPref());
    EXPECT_EQ(gSortBy, kSortByDomainHostPath);
    EXPECT_FALSE(gSortBookmarksMenu);
    EXPECT_FALSE(again.sortEverything);
    EXPECT_EQ(gIgnoredPrefixes, QStringList{QStringLiteral("Only ")});
    EXPECT_EQ(again.getPreviousVersion(), GVSeparateVersionString(QStringLiteral("Tidybook version " TIDYBOOK_VERSION)));
}

TEST_F(PrefsStore, ScalarsKeepTheirTypeAndAMissingIntegerReadsAsZero)
{
    PrefsController prefs;
    int value = 7;
    // With no stored value the out parameter is set to 0 and false is returned, so the earlier 7
    // is not kept.
    EXPECT_FALSE(prefs.getIntegerPref(value, keyBookmarksPriorSecsSince2001));
    EXPECT_EQ(value, 0);
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int literal; it
    // comes back unchanged.
    prefs.setIntegerPref(keyBookmarksPriorSecsSince2001, -2147483647 - 1);
    EXPECT_TRUE(prefs.getIntegerPref(value, keyBookmarksPriorSecsSince2001));
    EXPECT_EQ(value, -2147483647 - 1);
    prefs.setBooleanPref(QStringLiteral("sortBar"), false);
    bool flag = true;
    EXPECT_TRUE(prefs.getBooleanPref(flag, QStringLiteral("sortBar")));
    EXPECT_FALSE(flag);
    // A stored boolean does not read as an integer.
    EXPECT_FALSE(prefs.getIntegerPref(value, QStringLiteral("sortBar")));
    // synchronize flushes to disk, after which the file holds the integer as text.
    EXPECT_TRUE(prefs.synchronize());
    EXPECT_TRUE(test::readFile(storePath()).contains("keyBookmarksPriorSecsSince2001=-2147483648\n"));
}

TEST_F(PrefsStore, AStoreThatCannotBeWrittenIsReported)
{
    // Root can write anywhere, so the file's place is taken by a folder.
    QDir().mkpath(storePath());
    PrefsController prefs;
    gAutoSort = false;
    QString error;
    EXPECT_FALSE(prefs.saveToFile(&error));
    EXPECT_TRUE(error.contains(storePath())) << error.toStdString();
    // The changed mark is set even though the write failed.
    EXPECT_TRUE(prefs.prefsChangedAfterLastSort());
}

TEST_F(PrefsStore, PreviousVersionIsZeroWhenAbsentOrNotAString)
{
    PrefsController prefs;
    // With no version stored the result is 0 and 0.
    EXPECT_EQ(prefs.getPreviousVersion(), (GVVersionNumbers{0, 0}));
    prefs.store().setValue(keyVersionString, QStringList{QStringLiteral("Tidybook version 3.9"), QStringLiteral("x")});
    EXPECT_EQ(prefs.getPreviousVersion(), (GVVersionNumbers{0, 0}));
    // Only the first two numbers are kept: "3.9.2" gives 3 and 9.
    prefs.store().setValue(keyVersionString, QStringLiteral("Tidybook version 3.9.2"));
    EXPECT_EQ(prefs.getPreviousVersion(), (GVVersionNumbers{3, 9}));
}

TEST_F(PrefsStore, DefaultsComeFromTheStringTableAndStoreOnlyTheSortTime)
{
    // Entries are read from keyConj000 upward and stop at the first missing key: keyConj005 is
    // absent, so "Never " under keyConj006 is never read, while "Die  " keeps both its blanks.
    const test::ScopedStringTable table({{QStringLiteral("keyConj000"), QStringLiteral("The ")},
                                         {QStringLiteral("keyConj001"), QStringLiteral("A ")},
                                         {QStringLiteral("keyConj002"), QStringLiteral("An ")},
                                         {QStringLiteral("keyConj003"), QStringLiteral("Le")},
                                         {QStringLiteral("keyConj004"), QStringLiteral("Die  ")},
                                         {QStringLiteral("keyConj006"), QStringLiteral("Never ")}});
    PrefsController prefs;
    prefs.setIntegerPref(keyBookmarksPriorSecsSince2001, 12345);
    gIgnoredPrefixes = {QStringLiteral("Old ")};
    gAutoSort = false;
    gAutoSortVerbosity = 0;
    gSortBy = kSortByURL;
    prefs.sortEverything = false;
    // The defaults: schedule on at 12:15 with verbosity 2, sort by title, everything sorted and
    // every level 1.
    prefs.setEachPrefToDefault();
    EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("An "),
                                             QStringLiteral("Le"), QStringLiteral("Die  ")}));
    EXPECT_TRUE(gAutoSort);
    EXPECT_EQ(gAutoSortHour, 12);
    EXPECT_EQ(gAutoSortMinute, 15);
    EXPECT_EQ(gAutoSortVerbosity, 2);
    EXPECT_EQ(gSortBy, kSortByTitle);
    EXPECT_TRUE(prefs.sortEverything);
    EXPECT_EQ(gBookmarksBarMinLevel, 1);
    int secs = -1;
    EXPECT_TRUE(prefs.getIntegerPref(secs, keyBookmarksPriorSecsSince2001));
    // The stored sort time goes back to 0.
    EXPECT_EQ(secs, 0);
    // The defaults are not written to the store: keySortBy does not appear in the file.
    EXPECT_FALSE(test::readFile(storePath()).contains("keySortBy"));
    EXPECT_FALSE(test::userCrontab().has_value()); // the schedule reaches the crontab only on save
}

} // namespace
