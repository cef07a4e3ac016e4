#include "AppFixture.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Progress.h"
#include "ui/PrefsWindowController.h"
#include "ui/WelcomeController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tidybook;
using test::AppFixture;

namespace {

const QString kUnsortedTitle = QStringLiteral("<string>Wikipedia</string>");

// The position of a text in the bookmarks file.
qsizetype positionInFile(const char *text)
{
    return test::readFile(gBookmarksFilePath).indexOf(text);
}

} // namespace

TEST_F(AppFixture, FirstRunShowsTheWelcomeWindowWithDefaultsAndSortsNothing)
{
    const QByteArray before = test::readFile(gBookmarksFilePath);
    test::ScriptedAlerts alerts;
    launchAt(QTime(10, 0));
    EXPECT_TRUE(welcomeController->isVisible());
    EXPECT_FALSE(resultsVisible());
    EXPECT_TRUE(alerts.titles().isEmpty());
    EXPECT_EQ(gIgnoredPrefixes, (QStringList{QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("An ")}));
    EXPECT_EQ(test::readFile(gBookmarksFilePath), before);
}

TEST_F(AppFixture, UpgradeStatesFollowTheStoredVersion)
{
    struct Case
    {
        const char *stored;
        const char *running;
        int state;
    };
    const Case cases[] = {
        {"Tidybook version 3.9", "Tidybook version 4.0", kUpgradeStateMajor},
        {"Tidybook version 4.0", "Tidybook version 4.1", kUpgradeStateMinor},
        {"Tidybook version 4.1", "Tidybook version 4.1", kUpgradeStateCurrent},
        {"Tidybook version 5.1", "Tidybook version 4.1", kUpgradeStateCurrent},
        {"Tidybook version 5.0", "Tidybook version 4.1", kUpgradeStateMinor}, // minors compare even across majors
        {"Tidybook version 5.0", "Tidybook version 4.2", kUpgradeStateMinor},
        {"Tidybook version 2.9", "Tidybook version 4.2", kUpgradeStateFirstRun},
    };
    for (const Case &c : cases) {
        storePreferences(QString::fromLatin1(c.stored));
        versionNumbersThisApp = GVSeparateVersionString(QString::fromLatin1(c.running));
        EXPECT_EQ(m_app->getPriorRunVersionFromPrefs(), c.state) << c.stored << " / " << c.running;
    }
}

TEST_F(AppFixture, MajorUpgradeThanksOnceAndOpensThePreferences)
{
    storePreferences(QStringLiteral("Tidybook version 3.9"));
    {
        test::ScriptedAlerts alerts({1});
        launchAt(QTime(10, 0));
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Thank you for upgrading!")});
        EXPECT_TRUE(prefsWindowController->isVisible());
        EXPECT_FALSE(resultsVisible());
    }
    // Seen: the user closes the preferences without saving, and the next launch is ordinary.
    EXPECT_EQ(m_prefs->getPreviousVersion(), versionNumbersThisApp);
    relaunch();
    test::ScriptedAlerts none;
    launchAt(QTime(10, 0));
    EXPECT_TRUE(none.titles().isEmpty());
    EXPECT_TRUE(resultsVisible());
    EXPECT_TRUE(m_app->bookmarksAreSorted());
}

// The daily run has nobody to greet or to ask: it sorts with what is stored (the defaults for
// what is not) and leaves the welcome and the upgrade for the user's next launch.
TEST_F(AppFixture, TheScheduledRunSkipsTheWelcomeAndTheUpgrade)
{
    const struct
    {
        const char *what;
        const char *stored; // nullptr: nothing stored
        const char *running;
        const char *missingKey;
    } cases[] = {
        {"first run", nullptr, "Tidybook version 4.0.0", nullptr},
        {"major upgrade", "Tidybook version 3.9", "Tidybook version 4.0.0", nullptr},
        {"minor upgrade with a setting missing", "Tidybook version 4.0.0", "Tidybook version 4.1.0", "sortBar"},
        {"current version with a setting missing", "Tidybook version 4.0.0", "Tidybook version 4.0.0", "keySortBy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        storePreferences(QString::fromLatin1(c.stored ? c.stored : "Tidybook version 4.0.0"));
        setBundleInfoValueForTesting(QStringLiteral("CFBundleShortVersionString"), QString::fromLatin1(c.running));
        if (!c.stored)
            m_prefs->store().clear();
        if (c.missingKey)
            m_prefs->store().remove(QString::fromLatin1(c.missingKey));
        m_prefs->store().sync();
        const GVVersionNumbers storedVersion = m_prefs->getPreviousVersion();
        test::writeFile(gBookmarksFilePath,
                        test::readFile(QStringLiteral(TIDYBOOK_SOURCE_DIR "/examples/Bookmarks.plist")));
        relaunch();
        test::ScriptedAlerts none;
        launchAt(QTime(12, 15, 3), true);
        EXPECT_TRUE(m_app->launchedBySchedule());
        EXPECT_TRUE(none.titles().isEmpty());
        EXPECT_FALSE(welcomeController->isVisible());
        EXPECT_FALSE(prefsWindowController->isVisible());
        EXPECT_GE(m_app->quitRequests(), 1);
        EXPECT_LT(positionInFile("BookmarksBar"), positionInFile("BookmarksMenu")); // sorted
        EXPECT_LT(positionInFile("BBC News"), positionInFile("The Guardian"));       // by title
        EXPECT_EQ(m_prefs->getPreviousVersion(), storedVersion);
    }
}

TEST_F(AppFixture, MinorUpgradeSavesThePreferencesThenSorts)
{
    storePreferences(QStringLiteral("Tidybook version 4.0"));
    setBundleInfoValueForTesting(QStringLiteral("CFBundleShortVersionString"), QStringLiteral("Tidybook version 4.1"));
    test::ScriptedAlerts alerts({1});
    launchAt(QTime(10, 0));
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Thank you for upgrading!")});
    EXPECT_EQ(m_prefs->getPreviousVersion(), (GVVersionNumbers{4, 1}));
    EXPECT_TRUE(resultsVisible());
    EXPECT_LT(positionInFile("BookmarksBar"), positionInFile("BookmarksMenu"));
}

// Once, also after a minor upgrade (which loads the preferences again for the ordinary start).
TEST_F(AppFixture, MissingPreferencesAreReportedOnceAndNothingIsSorted)
{
    for (const char *running : {"Tidybook version 4.0.0", "Tidybook version 4.1.0"}) {
        SCOPED_TRACE(running);
        storePreferences(QStringLiteral("Tidybook version 4.0.0"));
        m_prefs->store().remove(QStringLiteral("sortBar"));
        setBundleInfoValueForTesting(QStringLiteral("CFBundleShortVersionString"), QString::fromLatin1(running));
        const QByteArray before = test::readFile(gBookmarksFilePath);
        test::ScriptedAlerts alerts({1});
        launchAt(QTime(10, 0));
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Missing Preferences!")});
        EXPECT_TRUE(prefsWindowController->isVisible());
        EXPECT_EQ(test::readFile(gBookmarksFilePath), before);
        prefsWindowController->close();
    }
}

// Only a run that the schedule started is the quiet daily run: the schedule's line says so with
// an argument; a line written before it did is recognised by the clock (its minute, second 0
// to 14). Without a schedule, or a crontab that cannot be read, the clock says nothing.
TEST_F(AppFixture, OnlyARunTheScheduleStartedIsTheScheduledRun)
{
    storePreferences(gCFBundleShortVersionString);
    const QByteArray oldLine = "15\t12\t*\t*\t*\t\"/opt/Tidybook/bin/Tidybook\"\n";
    const QByteArray newLine = m_prefs->applicationCrontabLine();
    const struct
    {
        const char *what;
        QByteArray crontab;
        bool readable;
        bool argument;
        QTime time;
        bool scheduled;
    } cases[] = {
        {"an earlier line, in its minute", oldLine, true, false, QTime(12, 15, 14), true},
        {"an earlier line, second 15", oldLine, true, false, QTime(12, 15, 15), false},
        {"a line with the argument, started by it late", newLine, true, true, QTime(12, 47, 30), true},
        {"a line with the argument, started by hand in its minute", newLine, true, false, QTime(12, 15, 5), false},
        {"no schedule, a launch just after midnight", "0 3 * * * /bin/true\n", true, false, QTime(0, 0, 5), false},
        {"no schedule, the argument given by hand", "", true, true, QTime(0, 0, 5), false},
        {"an unreadable crontab, just after midnight", oldLine, false, false, QTime(0, 0, 5), false},
        {"an unreadable crontab, the argument given", newLine, false, true, QTime(9, 0), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::installCrontab(c.crontab);
        m_prefs->setCronCommand(c.readable ? QStringLiteral("/usr/bin/crontab") : QStringLiteral("/bin/false"));
        gVerbosity = 8;
        launchAt(c.time, c.argument);
        EXPECT_EQ(m_app->launchedBySchedule(), c.scheduled);
        EXPECT_EQ(gVerbosity, c.scheduled ? 2 : 8);
        EXPECT_EQ(resultsVisible(), !c.scheduled);
        EXPECT_TRUE(m_app->bookmarksAreSorted());
        resultsController->close();
    }
}

TEST_F(AppFixture, ALaunchAtSecond15IsAnOrdinaryInteractiveRun)
{
    storePreferences(gCFBundleShortVersionString);
    gVerbosity = 3; // as if "-v3" was given: the launch decides
    launchAt(QTime(12, 15, 15));
    EXPECT_FALSE(m_app->launchedBySchedule());
    EXPECT_EQ(gVerbosity, 8);
    EXPECT_TRUE(resultsVisible());
    EXPECT_EQ(m_app->quitRequests(), 0);
}

// Preferences saved in one run decide the order in the next: the sort time is stored with the
// settings it was sorted under.
TEST_F(AppFixture, SavedPreferencesAreSortedByTheNextRun)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0));
    ASSERT_LT(positionInFile("The Guardian"), positionInFile("Le Monde")); // by title ("Guardian")
    gSortBy = kSortByURL;
    ASSERT_TRUE(m_prefs->saveToFile());

    relaunch();
    launchAt(QTime(10, 5));
    EXPECT_EQ(m_app->store().readCount(), 1);
    EXPECT_LT(positionInFile("Le Monde"), positionInFile("The Guardian")); // by address
    EXPECT_TRUE(m_app->bookmarksAreSorted());
    relaunch();
    launchAt(QTime(10, 10));
    EXPECT_EQ(m_app->store().readCount(), 0); // and from then on it is in order
}

// "Sorted" is the very version the sort left, not its time in whole seconds: a bookmark the
// browser adds within the same second is sorted all the same.
TEST_F(AppFixture, AChangeWithinTheSecondOfTheLastSortIsSorted)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0));
    const FileStamp sorted = fileStamp(gBookmarksFilePath);
    QByteArray bytes = test::readFile(gBookmarksFilePath);
    const qsizetype weather = bytes.indexOf("https://www.metoffice.gov.uk/weather");
    ASSERT_GT(weather, 0);
    bytes.insert(bytes.indexOf("</array>", weather),
                 "<dict><key>URIDictionary</key><dict><key>title</key><string>Aardvark</string></dict>"
                 "<key>URLString</key><string>https://aardvark.example/</string>"
                 "<key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>");
    test::writeFile(gBookmarksFilePath, bytes);
    const std::int64_t nanos = sorted.modifiedNanoseconds % 1000000000;
    const struct timespec sameSecond = {static_cast<time_t>(sorted.modifiedNanoseconds / 1000000000),
                                        nanos < 500000000 ? nanos + 1000 : nanos - 1000};
    const struct timespec times[2] = {sameSecond, sameSecond};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(gBookmarksFilePath).constData(), times, 0), 0);
    ASSERT_EQ(m_app->bookmarksOnDiskSecsSince2001(), secsSince2001FromNanoseconds(sorted.modifiedNanoseconds));

    m_app->sort();
    EXPECT_LT(positionInFile("Aardvark"), positionInFile("BBC News"));
    EXPECT_TRUE(m_app->bookmarksAreSorted());
}

TEST_F(AppFixture, SortOnLaunchOffShowsTheResultsWithoutTouchingTheFile)
{
    storePreferences(gCFBundleShortVersionString, false);
    m_prefs->setBooleanPref(m_prefs->keySortOnLaunch, false);
    m_prefs->synchronize();
    const QByteArray before = test::readFile(gBookmarksFilePath);
    launchAt(QTime(10, 0));
    EXPECT_TRUE(resultsVisible());
    EXPECT_EQ(m_app->store().readCount(), 0);
    EXPECT_EQ(test::readFile(gBookmarksFilePath), before);
}

TEST_F(AppFixture, SortingTwiceReadsAndWritesOnceUnlessThePreferencesWereSaved)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0));
    ASSERT_EQ(m_app->store().readCount(), 1);
    const FileStamp afterFirst = fileStamp(gBookmarksFilePath);
    m_app->sort();
    EXPECT_EQ(m_app->store().readCount(), 1);
    EXPECT_EQ(fileStamp(gBookmarksFilePath), afterFirst);
    EXPECT_TRUE(resultsVisible());

    ASSERT_TRUE(m_prefs->saveToFile());
    m_app->sort();
    EXPECT_NE(fileStamp(gBookmarksFilePath), afterFirst); // written again, from the tree in memory
    EXPECT_EQ(m_app->store().readCount(), 1);
    EXPECT_FALSE(m_prefs->prefsChangedAfterLastSort());
}

TEST_F(AppFixture, ConflictCancelKeepsTheBrowsersFileAndShowsItsResults)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0));
    ASSERT_TRUE(m_prefs->saveToFile()); // so that the next sort runs
    // The browser saves while the tree is being sorted: the write asks first.
    class BrowserWritesWhileSorting final : public ProgressReporter
    {
    public:
        void startAndShowLocalizedString(const QString &key) override
        {
            if (key == u"sorting...") {
                browser = test::readFile(gBookmarksFilePath).replace("Wikipedia", "Wikipedia (browser)");
                test::writeFile(gBookmarksFilePath, browser);
            }
        }
        int calcQuantaSetDeterminateWithLimit(int n) override { return n / 100; }
        void increment() override {}
        void incrementAndAdjustLimitTo(int) override {}
        void stop() override {}
        QByteArray browser;
    } browserWrites;
    attachProgress(&browserWrites);
    test::ScriptedAlerts alerts({0}); // Cancel
    m_app->sort();
    attachProgress(nullptr);
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Bookmarks File Conflict!")});
    EXPECT_EQ(test::readFile(gBookmarksFilePath), browserWrites.browser);
    EXPECT_EQ(m_app->store().readCount(), 2); // the browser's file was read back
    EXPECT_TRUE(resultsVisible());
}

TEST_F(AppFixture, VerbosityDecidesWhetherAnalysisFollowsASort)
{
    for (const int verbosity : {2, 3}) {
        storePreferences(gCFBundleShortVersionString);
        launchAt(QTime(10, 0));
        gVerbosity = verbosity;
        ASSERT_TRUE(m_prefs->saveToFile()); // forces the next sort
        m_app->sort();
        EXPECT_EQ(dupes->bookmarksAreAnalyzed(), verbosity == 3) << verbosity;
        resultsController->close();
    }
}

// Validation runs while a menu opens: it must not ask anything, even with the file gone.
TEST_F(AppFixture, OpeningAMenuNeverRaisesAnAlert)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0)); // sorts and analyses
    QMenuBar *bar = m_app->createMenuBar();
    ASSERT_TRUE(QFile::remove(gBookmarksFilePath));
    test::ScriptedAlerts none; // any alert fails the test
    for (QMenu *menu : bar->findChildren<QMenu *>())
        Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(none.titles().isEmpty());
    const auto item = [bar](int tag) { return bar->findChild<QAction *>(QStringLiteral("menuItem%1").arg(tag)); };
    EXPECT_TRUE(item(kTagAnalyze)->isEnabled()); // the analysis no longer describes a file
    EXPECT_FALSE(item(kTagFixDupes)->isEnabled());
    EXPECT_TRUE(item(kTagSort)->isEnabled());
    delete bar;
}

TEST_F(AppFixture, MenuItemsFollowTheAnalysis)
{
    storePreferences(gCFBundleShortVersionString);
    gAlwaysAnalyzeAfterSort = false;
    m_prefs->setBooleanPref(m_prefs->keyAnalyze, false);
    launchAt(QTime(10, 0));
    for (const int tag : {kTagSort, kTagPreferences, kTagHelp, kTagWebPage, kTagAbout})
        EXPECT_TRUE(m_app->validateMenuItem(tag)) << tag;
    EXPECT_FALSE(m_app->validateMenuItem(12345));
    EXPECT_TRUE(m_app->validateMenuItem(kTagAnalyze));
    EXPECT_FALSE(m_app->validateMenuItem(kTagFixDupes));
    m_app->analyze();
    EXPECT_FALSE(m_app->validateMenuItem(kTagAnalyze));
    EXPECT_TRUE(m_app->validateMenuItem(kTagFixDupes)); // the demo file holds duplicates
    // The menu bar's items carry the tags and are brought up to date.
    QMenuBar *bar = m_app->createMenuBar();
    const auto fix = bar->findChild<QAction *>(QStringLiteral("menuItem48004"));
    ASSERT_NE(fix, nullptr);
    EXPECT_TRUE(fix->isEnabled());
    delete bar;
}

// The daily run whose display is gone (the session that saved the schedule has ended): the
// results it was to show are printed (cron mails them) and shown as a desktop notification
// where the system has a way.
TEST_F(AppFixture, TheDailyRunWhoseDisplayIsGonePrintsAndNotifies)
{
    const QString display = QStringLiteral(":7391");
    if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X7391")))
        GTEST_SKIP() << "a display " << display.toStdString() << " exists here";
    storePreferences(gCFBundleShortVersionString);
    gAutoSortVerbosity = 8; // always show the results
    ASSERT_TRUE(m_prefs->saveToFile());

    QTemporaryDir bin;
    const QString notified = bin.filePath(QStringLiteral("notified"));
    const QString notifySend = bin.filePath(QStringLiteral("notify-send"));
    test::writeFile(notifySend, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(notified) + ".part'\nmv '"
                                    + QFile::encodeName(notified) + ".part' '" + QFile::encodeName(notified) + "'\n");
    QFile::setPermissions(notifySend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // as cron starts it: the display alone decides
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("PATH"), bin.path() + u':' + environment.value(QStringLiteral("PATH")));
    run.setProcessEnvironment(environment);
    run.start(test::tidybookExecutable(), {QString::fromLatin1(kScheduledRunArgument)});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray out = run.readAllStandardOutput();
    const QByteArray err = run.readAllStandardError();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("Tidybook has just sorted your Safari bookmarks."))
        << out.toStdString() << err.toStdString();
    EXPECT_TRUE(err.contains("the display :7391 cannot be reached")) << err.toStdString();
    m_prefs->store().sync(); // what the run stored
    EXPECT_TRUE(m_app->bookmarksAreSorted());

    // The notification is started without waiting for it.
    for (int waited = 0; waited < 200 && !QFile::exists(notified); ++waited)
        QThread::msleep(50);
    const QByteArray notification = test::readFile(notified);
    EXPECT_TRUE(notification.contains("Tidybook\nTidybook has just sorted your Safari bookmarks."))
        << notification.toStdString();
}
