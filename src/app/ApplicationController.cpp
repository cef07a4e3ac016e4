#include "app/ApplicationController.h"

#include "bookmarks/BookmarksFile.h"
#include "dupes/Dupes.h"
#include "platform/Alerts.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/FileTimes.h"
#include "platform/Help.h"
#include "platform/Log.h"
#include "platform/Progress.h"
#include "platform/Strings.h"
#include "platform/Version.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"
#include "ui/DupesController.h"
#include "ui/PrefsWindowController.h"
#include "ui/ProgressController.h"
#include "ui/RestoreBackupDialog.h"
#include "ui/ResultsController.h"
#include "ui/WelcomeController.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QUrl>

#include <climits>
#include <cstdio>

namespace tidybook {

// The store's two times, as the duplicates engine asks for them.
class StoreTimes final : public BookmarksTimes
{
public:
    explicit StoreTimes(BookmarksStore &store) : m_store(store) {}
    int bookmarksOnDiskSecsSince2001() override
    {
        if (!m_quiet)
            return m_store.bookmarksOnDiskSecsSince2001();
        // Asked while the menus are validated: no alert may come up then. A file that cannot
        // be looked at counts as changed since any analysis.
        return modificationSecsSince2001(gBookmarksFilePath).value_or(INT_MAX);
    }
    int bookmarksTreeSecsSince2001() override { return m_store.bookmarksTreeSecsSince2001(); }
    // While quiet, the file's time is taken without telling the user anything.
    void setQuiet(bool quiet) { m_quiet = quiet; }

private:
    BookmarksStore &m_store;
    bool m_quiet = false;
};

ApplicationController::ApplicationController()
{
    setAppCommands(this);
}

ApplicationController::~ApplicationController()
{
    if (dupes)
        dupes->setBookmarksTimes(nullptr);
    if (appCommands() == this)
        setAppCommands(nullptr);
}

void ApplicationController::applicationDidFinishLaunching()
{
    keyVersionString = QStringLiteral("keyVersionString");
    GVLog(5, "applicationDidFinishLaunching");
    if (gVerbosity > 5)
        bringToForeground();

    const QVariant shortVersion = bundleInfoValue(QStringLiteral("CFBundleShortVersionString"));
    if (!shortVersion.isValid()) {
        GVLog(0, "Could not get short version string");
        // Nothing can be shown without knowing what runs: end rather than linger unseen.
        QCoreApplication::exit(1);
        return;
    }
    if (shortVersion.typeId() == QMetaType::QString) {
        GVLog(5, "Launched %@", shortVersion.toString());
        gCFBundleShortVersionString = shortVersion.toString();
        versionNumbersThisApp = GVSeparateVersionString(gCFBundleShortVersionString);
    } else {
        GVLog(2, "Cannot get CFBundleShortVersionString from main bundle.");
        versionNumbersThisApp = GVVersionNumbers();
    }
    if (gLogging >= 5) {
        const QString bundleVersion = bundleInfoString(QStringLiteral("CFBundleVersion"));
        if (bundleVersion.isNull())
            GVLog(2, "Cannot get CFBundleVersion from main bundle.");
        else
            GVLog(5, "version string is \"%@\"", bundleVersion);
        GVLog(5, "Got language = %@", localizedString("language"));
    }

    GVLog(5, "Initializing global objects.\n");
    welcomeController = new WelcomeController(this);
    resultsController = new ResultsController(this);
    if (!prefsController)
        prefsController = new PrefsController();
    prefsWindowController = new PrefsWindowController(this);
    progressController = new ProgressController(this);
    dupesController = new DupesController(this);

    resultsController->setFrameAutosaveName(QStringLiteral("windowResults"));
    prefsWindowController->setFrameAutosaveName(QStringLiteral("windowPrefs"));
    dupesController->setFrameAutosaveName(QStringLiteral("windowDupes"));
    for (WindowController *controller :
         {static_cast<WindowController *>(resultsController), static_cast<WindowController *>(prefsWindowController),
          static_cast<WindowController *>(dupesController), static_cast<WindowController *>(progressController)})
        controller->setBackgroundColor(WindowController::applicationBackgroundColor());
    progressController->setWindowsToClose({dupesController, resultsController, prefsWindowController});
    attachProgress(progressController);
    resultsController->setMenuBar(createMenuBar());

    if (!dupes)
        dupes = new Dupes();
    m_storeTimes = std::make_unique<StoreTimes>(m_store);
    dupes->setBookmarksTimes(m_storeTimes.get());
    m_store.setNewTreeHandler([](XmlNode root) { dupes->setRoot(root); });
    // Once an analysis describes the current tree only, the trees it replaced can go.
    dupes->setAnalysisFinishedHandler([this] { m_store.releaseReplacedTrees(); });
    // An analysis describes the file as it was: after a write it is no longer current.
    m_store.setFileWrittenHandler([this] { dupes->setRoot(m_store.bookmarksTree()->root()); });
    kSuffixMarkingDoNotSort = QStringLiteral("(*)");
    gIgnoredPrefixes.clear();

    if (gBookmarksFilePath.isEmpty())
        gBookmarksFilePath = QDir::homePath() + QStringLiteral("/Library/Safari/Bookmarks.plist");
    GVLog(5, "gBookmarksFilePath = %@", gBookmarksFilePath);

    const int upgradeState = getPriorRunVersionFromPrefs();
    GVLog(5, "Determined upgradeState = %i", upgradeState);

    // The preferences with the schedule, or for a first run (nothing stored to read) the
    // schedule alone: whether the schedule started this run is decided before anything is
    // shown.
    bool found = false;
    if (upgradeState == kUpgradeStateFirstRun)
        prefsController->readSchedule();
    else
        found = prefsController->readEachPref();
    m_launchedBySchedule = isScheduledLaunch(currentDateTime().time());
    if (m_launchedBySchedule) {
        runScheduledSort(upgradeState == kUpgradeStateFirstRun || !found);
        return;
    }

    switch (upgradeState) {
    case kUpgradeStateFirstRun:
        prefsController->setEachPrefToDefault();
        welcomeController->showWindow();
        if (WindowController::runningHeadless()) {
            std::fprintf(stdout, "%s\n", qPrintable(localizedString("Welcome to") + u' ' + gCFBundleShortVersionString
                                                    + localizedString("!")));
            std::fprintf(stdout, "Open Tidybook on a display to choose your preferences before the first sort.\n");
            quit();
        }
        return;
    case kUpgradeStateMajor:
        runInformationalAlert(QStringLiteral("Thank you for upgrading!"),
                              QStringLiteral("This version of Tidybook has some new preferences.  Please review your "
                                             "preferences now."));
        // The message has been seen: the next launch is an ordinary one.
        prefsController->recordRunningVersion();
        goToEditPrefs();
        return;
    case kUpgradeStateMinor:
        if (!found) {
            // Once: the preferences window that follows is where they are reviewed.
            tellAboutMissingPreferences();
            return;
        }
        prefsController->saveToFile();
        runInformationalAlert(
            QStringLiteral("Thank you for upgrading!"),
            QStringLiteral("All of your old preferences will be updated to the new revision and saved."));
        [[fallthrough]];
    case kUpgradeStateCurrent:
        if (!found) {
            tellAboutMissingPreferences();
            return;
        }
        gVerbosity = 8;
        if (gSortOnLaunch)
            sort();
        else
            resultsController->showResults();
        return;
    default:
        return;
    }
}

bool ApplicationController::isScheduledLaunch(const QTime &now) const
{
    // Read, the crontab says whether there is a schedule at all; unread, only the argument that
    // the schedule's line passes can say that the schedule started this run.
    if (prefsController->cronReadFailed())
        return m_scheduledArgumentGiven;
    if (!gAutoSort)
        return false;
    if (m_scheduledArgumentGiven)
        return true;
    // A line written before it passed the argument: recognised by the clock.
    return prefsController->scheduleLineIsOldForm() && now.hour() == gAutoSortHour && now.minute() == gAutoSortMinute
           && now.second() < 15;
}

void ApplicationController::runScheduledSort(bool someSettingsMissing)
{
    // Nobody is there: no welcome, no upgrade message, no question about missing preferences.
    // The sort uses the stored settings, the defaults for what is missing, and leaves the stored
    // version as it was, so that the user's next launch still shows what this one skipped.
    if (someSettingsMissing) {
        prefsController->setEachSettingToDefault();
        prefsController->readEachPref();
    }
    gVerbosity = gAutoSortVerbosity;
    GVLog(5, "Started by the schedule: sorting with verbosity %i.", gVerbosity);
    // Where the results cannot be shown in a window, the printed report also goes to the desktop.
    resultsController->setNotifyWhenPrinted(true);
    sort();
}

void ApplicationController::tellAboutMissingPreferences()
{
    runCriticalAlert(QStringLiteral("Missing Preferences!"),
                     QStringLiteral("Could not read some of your previous preferences.\n  Please review your "
                                    "preferences now."));
    goToEditPrefs();
}

int ApplicationController::getPriorRunVersionFromPrefs()
{
    const GVVersionNumbers previous = prefsController->getPreviousVersion();
    GVLog(5, "Previous version is %i.%i.\n", previous.major, previous.minor);
    if (previous.major < versionNumbersThisApp.major)
        return previous.major == versionNumbersThisApp.major - 1 ? kUpgradeStateMajor : kUpgradeStateFirstRun;
    return previous.minor < versionNumbersThisApp.minor ? kUpgradeStateMinor : kUpgradeStateCurrent;
}

void ApplicationController::sort()
{
    resultsController->close();
    if (m_store.bookmarksAreSorted() && !prefsController->prefsChangedAfterLastSort()) {
        resultsController->showResults();
        return;
    }
    if (!m_store.refreshBookmarksTree())
        return;
    SortBookmarksTree(m_store.bookmarksTree()->root());
    if (m_store.writeBookmarksTreeToFile(kOperationSort)) {
        m_store.updateSortTimeToMatchLastWrite();
        resultsController->setWereJustSorted();
        prefsController->sorted();
        if (gAlwaysAnalyzeAfterSort && gVerbosity > 2)
            analyze();
        else
            resultsController->showResults();
        return;
    }
    // Declined or failed: the sorted tree in memory is not the file; read the file again.
    if (m_store.refreshBookmarksTree())
        resultsController->showResults();
}

void ApplicationController::analyze()
{
    if (!dupes->bookmarksAreAnalyzed()) {
        resultsController->close();
        if (m_store.refreshBookmarksTree())
            dupes->clearAndDoAnalysis();
    }
    resultsController->showResults();
}

void ApplicationController::fixDupes()
{
    bringToForeground();
    resultsController->close();
    dupesController->showFirstActiveDupe();
}

void ApplicationController::goToEditPrefs()
{
    bringToForeground();
    if (WindowController::runningHeadless()) {
        std::fprintf(stdout, "Tidybook: your preferences need a review. Open Tidybook on a display to review them.\n");
        std::fflush(stdout);
        quit();
        return;
    }
    resultsController->close();
    prefsWindowController->openPrefsWindow();
}

void ApplicationController::helpTheUSA()
{
    bringToForeground();
    openUrl(QUrl(QString::fromLatin1(kWebPageAddress)));
}

void ApplicationController::showHelp() { openHelpBook(); }

void ApplicationController::showAbout()
{
    QMessageBox about(QMessageBox::NoIcon, localizedString("About Tidybook"),
                      QStringLiteral("<h3>%1</h3><p>%2</p>")
                          .arg(gCFBundleShortVersionString.toHtmlEscaped(),
                               localizedString("Tidybook keeps your Safari bookmarks in order.").toHtmlEscaped()));
    about.setIconPixmap(applicationIcon().pixmap(64, 64));
    about.exec();
}

void ApplicationController::restoreFromBackup()
{
    bringToForeground();
    RestoreBackupDialog dialog(gBookmarksFilePath);
    if (dialog.exec() != QDialog::Accepted || dialog.chosenBackup().isEmpty())
        return;
    if (runInformationalAlert(QStringLiteral("Restore Bookmarks from Backup"), QStringLiteral("Restore backup warning"),
                              QStringLiteral("Restore"), QStringLiteral("Cancel"), 0)
        == 0)
        return;
    QString error;
    if (!restoreBookmarksBackup(dialog.chosenBackup(), gBookmarksFilePath, &error)) {
        runCriticalAlert(QStringLiteral("Could Not Restore Bookmarks!"), QStringLiteral("Restore failed warning"), QString(),
                         QString(), 1, error);
        return;
    }
    // The file changed: the next refresh reads the restored bookmarks.
    if (m_store.refreshBookmarksTree())
        resultsController->showResults();
}

void ApplicationController::quit()
{
    ++m_quitRequests;
    QCoreApplication::quit();
}

void ApplicationController::bringToForeground()
{
    gVerbosity = 8;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            w->raise();
            w->activateWindow();
            break;
        }
    }
}

bool ApplicationController::validateMenuItem(int tag)
{
    // Validation runs while a menu opens: it looks at the state, it never asks the user.
    if (m_storeTimes)
        m_storeTimes->setQuiet(true);
    const auto loud = qScopeGuard([this] {
        if (m_storeTimes)
            m_storeTimes->setQuiet(false);
    });
    switch (tag) {
    case kTagSort:
    case kTagPreferences:
    case kTagHelp:
    case kTagWebPage:
    case kTagAbout:
        return true;
    case kTagAnalyze:
        return !dupes || !dupes->bookmarksAreAnalyzed();
    case kTagFixDupes:
        return dupes && dupes->nDupedBookmarkPairs() != 0 && dupes->bookmarksAreAnalyzed();
    default:
        return false;
    }
}

void ApplicationController::validateMenuItems()
{
    for (QAction *action : std::as_const(m_taggedActions))
        action->setEnabled(validateMenuItem(action->property("tag").toInt()));
}

QAction *ApplicationController::addAction(QMenu *menu, const QString &title, int tag, const QKeySequence &shortcut,
                                          void (ApplicationController::*slot)())
{
    QAction *action = menu->addAction(title);
    action->setProperty("tag", tag);
    action->setObjectName(QStringLiteral("menuItem%1").arg(tag));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, slot);
    m_taggedActions << action;
    return action;
}

QMenuBar *ApplicationController::createMenuBar()
{
    auto *bar = new QMenuBar;
    QMenu *app = bar->addMenu(QStringLiteral("&Tidybook"));
    addAction(app, localizedString("About Tidybook"), kTagAbout, QKeySequence(), &ApplicationController::showAbout)
        ->setMenuRole(QAction::AboutRole);
    addAction(app, localizedString("Preferences…"), kTagPreferences, QKeySequence(QStringLiteral("Ctrl+,")),
              &ApplicationController::goToEditPrefs)
        ->setMenuRole(QAction::PreferencesRole);
    app->addSeparator();
    QAction *quitAction = app->addAction(localizedString("Quit"));
    quitAction->setShortcut(QKeySequence::Quit);
    quitAction->setMenuRole(QAction::QuitRole);
    connect(quitAction, &QAction::triggered, this, &ApplicationController::quit);

    QMenu *bookmarks = bar->addMenu(localizedString("&Bookmarks"));
    addAction(bookmarks, localizedString("Sort"), kTagSort, QKeySequence(QStringLiteral("Ctrl+S")), &ApplicationController::sort);
    addAction(bookmarks, localizedString("Analyze"), kTagAnalyze, QKeySequence(QStringLiteral("Ctrl+A")),
              &ApplicationController::analyze);
    addAction(bookmarks, localizedString("Fix Duplicates"), kTagFixDupes, QKeySequence(QStringLiteral("Ctrl+F")),
              &ApplicationController::fixDupes);
    bookmarks->addSeparator();
    QAction *restore = bookmarks->addAction(localizedString("Restore Bookmarks from Backup…"));
    restore->setObjectName(QStringLiteral("menuItemRestore"));
    connect(restore, &QAction::triggered, this, &ApplicationController::restoreFromBackup);

    QMenu *help = bar->addMenu(localizedString("&Help"));
    addAction(help, localizedString("Tidybook Help"), kTagHelp, QKeySequence::HelpContents, &ApplicationController::showHelp);
    addAction(help, localizedString("Tidybook on the Web"), kTagWebPage, QKeySequence(), &ApplicationController::helpTheUSA);

    for (QMenu *menu : {app, bookmarks, help})
        connect(menu, &QMenu::aboutToShow, this, &ApplicationController::validateMenuItems);
    validateMenuItems();
    return bar;
}

} // namespace tidybook
