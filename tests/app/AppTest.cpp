#include "AppFixture.h"

#include "platform/Progress.h"
#include "ui/PrefsWindowController.h"
#include "ui/WelcomeController.h"

#include <QAction>
#include <QMenuBar>
#include <QSettings>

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

TEST_F(AppFixture, MajorUpgradeThanksAndOpensThePreferences)
{
    storePreferences(QStringLiteral("Tidybook version 3.9"));
    test::ScriptedAlerts alerts({1});
    launchAt(QTime(10, 0));
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Thank you for upgrading!")});
    EXPECT_TRUE(prefsWindowController->isVisible());
    EXPECT_FALSE(resultsVisible());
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

TEST_F(AppFixture, MissingPreferencesAreReportedAndNothingIsSorted)
{
    storePreferences(gCFBundleShortVersionString);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tidybook"), QStringLiteral("Tidybook"))
        .remove(QStringLiteral("sortBar"));
    const QByteArray before = test::readFile(gBookmarksFilePath);
    test::ScriptedAlerts alerts({1});
    launchAt(QTime(10, 0));
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Missing Preferences!")});
    EXPECT_TRUE(prefsWindowController->isVisible());
    EXPECT_EQ(test::readFile(gBookmarksFilePath), before);
}

TEST_F(AppFixture, ScheduledRunIsRecognisedByTheClockUpToSecond14)
{
    storePreferences(gCFBundleShortVersionString);
    {
        launchAt(QTime(12, 15, 14));
        EXPECT_TRUE(m_app->launchedBySchedule());
        EXPECT_EQ(gVerbosity, 2);
        EXPECT_FALSE(resultsVisible());
        EXPECT_GE(m_app->quitRequests(), 1);
        EXPECT_TRUE(m_app->bookmarksAreSorted());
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
