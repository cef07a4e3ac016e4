#pragma once

#include "app/ApplicationController.h"
#include "dupes/Dupes.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"
#include "store/BookmarksStore.h"
#include "ui/ResultsController.h"

#include "CrontabGuard.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <memory>

namespace tidybook::test {

// A home with the demo bookmarks file, the real preferences store and crontab, and an
// application that has not launched yet.
class AppFixture : public WithSavedCrontab
{
protected:
    void SetUp() override
    {
        WithSavedCrontab::SetUp();
        gVerbosity = 8;
        const QString safari = QDir::homePath() + QStringLiteral("/Library/Safari");
        QDir().mkpath(safari);
        gBookmarksFilePath = safari + QStringLiteral("/Bookmarks.plist");
        writeFile(gBookmarksFilePath, readFile(QStringLiteral(TIDYBOOK_SOURCE_DIR "/examples/Bookmarks.plist")));
        m_prefs = std::make_unique<PrefsController>();
        m_prefs->setLaunchPath(QStringLiteral("/opt/Tidybook/bin/Tidybook"));
        prefsController = m_prefs.get();
        m_app = std::make_unique<ApplicationController>();
    }

    void TearDown() override
    {
        m_app.reset();
        delete dupes;
        dupes = nullptr;
        prefsController = nullptr;
        setClockForTesting(QDateTime());
        clearBundleInfoOverrides();
        WithSavedCrontab::TearDown();
    }

    // Stores preferences as a run of the given version would have: every key, the schedule on
    // at 12:15 unless told otherwise.
    void storePreferences(const QString &version, bool schedule = true)
    {
        m_prefs->setEachPrefToDefault();
        gAutoSort = schedule;
        const QString running = gCFBundleShortVersionString;
        gCFBundleShortVersionString = version;
        ASSERT_TRUE(m_prefs->saveToFile());
        gCFBundleShortVersionString = running;
        m_prefs->sorted();
    }

    // Launches at the time, with or without the argument by which the schedule starts a run.
    void launchAt(const QTime &time, bool scheduledArgument = false)
    {
        setClockForTesting(QDateTime(QDate(2026, 6, 1), time));
        m_app->setScheduledArgumentGiven(scheduledArgument);
        m_app->applicationDidFinishLaunching();
    }

    // A new run of the application (a new process would read everything afresh).
    void relaunch()
    {
        m_app.reset();
        m_prefs = std::make_unique<PrefsController>();
        m_prefs->setLaunchPath(QStringLiteral("/opt/Tidybook/bin/Tidybook"));
        prefsController = m_prefs.get();
        m_app = std::make_unique<ApplicationController>();
    }

    bool resultsVisible() const { return resultsController && resultsController->isVisible(); }

    std::unique_ptr<PrefsController> m_prefs;
    std::unique_ptr<ApplicationController> m_app;
};

} // namespace tidybook::test
