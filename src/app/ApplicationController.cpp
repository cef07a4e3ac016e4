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
#include "sort/SortChanges.h"
#include "sort/Sorter.h"
#include "ui/DupesController.h"
#include "ui/HelpController.h"
#include "ui/PrefsWindowController.h"
#include "ui/PreviewController.h"
#include "ui/ProgressController.h"
#include "ui/RestoreBackupDialog.h"
#include "ui/ResultsController.h"
#include "ui/WelcomeController.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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
    setHelpViewer(nullptr);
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
    previewController = new PreviewController(this);
    helpController = new HelpController(this);
    // The help book opens in a window of the application itself: help works without a browser.
    setHelpViewer([](const QString &page) { return helpController && helpController->showPage(page); });

    resultsController->setFrameAutosaveName(QStringLiteral("windowResults"));
    prefsWindowController->setFrameAutosaveName(QStringLiteral("windowPrefs"));
    dupesController->setFrameAutosaveName(QStringLiteral("windowDupes"));
    previewController->setFrameAutosaveName(QStringLiteral("windowPreview"));
    helpController->setFrameAutosaveName(QStringLiteral("windowHelp"));
    for (WindowController *controller :
         {static_cast<WindowController *>(resultsController), static_cast<WindowController *>(prefsWindowController),
          static_cast<WindowController *>(dupesController), static_cast<WindowController *>(progressController),
          static_cast<WindowController *>(previewController)})
        controller->setBackgroundColor(WindowController::applicationBackgroundColor());
    // Every long operation may read or change the tree that the preview shows: it closes it.
    progressController->setWindowsToClose({dupesController, resultsController, prefsWindowController, previewController});
    attachProgress(progressController);
    resultsController->setMenuBar(createMenuBar());

    if (!dupes)
        dupes = new Dupes();
    m_storeTimes = std::make_unique<StoreTimes>(m_store);
    dupes->setBookmarksTimes(m_storeTimes.get());
    // Every change of what the menu items depend on (a new tree, an analysis, a write) brings
    // them up to date at once: a shortcut works whenever its item is enabled, not only after the
    // menu has been opened.
    m_store.setNewTreeHandler([this](XmlNode root) {
        dupes->setRoot(root);
        m_lastSortChanges.reset();
        validateMenuItems();
    });
    // Once an analysis describes the current tree only, the trees it replaced can go.
    dupes->setAnalysisFinishedHandler([this] {
        m_store.releaseReplacedTrees();
        validateMenuItems();
    });
    // An analysis describes the file as it was: after a write it is no longer current.
    m_store.setFileWrittenHandler([this] {
        dupes->setRoot(m_store.bookmarksTree()->root());
        m_lastSortChanges.reset();
        validateMenuItems();
    });
    // The results close every command, and another program may change the file while the user
    // is elsewhere.
    connect(resultsController, &ResultsController::resultsShown, this, &ApplicationController::validateMenuItems);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            validateMenuItems();
    });
    kSuffixMarkingDoNotSort = QStringLiteral("(*)");
    gIgnoredPrefixes.clear();

    // The file the user chose last time, or the default one.
    if (const QString chosen = prefsController->chosenBookmarksFile(); !chosen.isEmpty())
        gBookmarksFilePath = chosen;
    else if (gBookmarksFilePath.isEmpty())
        gBookmarksFilePath = defaultBookmarksFilePath();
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
    // A file that cannot be read was told by the read; the results say so and offer another.
    if (!m_store.refreshBookmarksTree()) {
        resultsController->showResults();
        return;
    }
    XmlTree &tree = *m_store.bookmarksTree();
    const ListOrders before(tree);
    SortBookmarksTree(tree.root());
    if (m_store.writeBookmarksTreeToFile(kOperationSort)) {
        m_lastSortChanges = std::make_shared<const SortChanges>(before, tree);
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
    m_store.refreshBookmarksTree();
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
    putBackBackup(dialog.chosenBackup(), kOperationRestore);
}

void ApplicationController::putBackBackup(const QString &backup, const QString &operation)
{
    QString error;
    if (!restoreBookmarksBackup(backup, gBookmarksFilePath, &error, operation)) {
        runCriticalAlert(QStringLiteral("Could Not Restore Bookmarks!"), QStringLiteral("Restore failed warning"), QString(),
                         QString(), 1, error);
        return;
    }
    // The file changed: the next refresh reads the restored bookmarks.
    if (m_store.refreshBookmarksTree())
        noteWhetherTheFileIsInOrder();
    resultsController->showResults();
}

void ApplicationController::undoLastChange()
{
    bringToForeground();
    const QList<BookmarksBackup> backups = bookmarksBackups(gBookmarksFilePath);
    if (backups.isEmpty() || backups.first().operation.isEmpty()) {
        beep();
        return;
    }
    const BookmarksBackup &last = backups.first();
    QString message = localizedString("Undo last change warning")
                          .arg(backupOperationName(last.operation),
                               ResultsController::easyTalkDateTimeOf(secsSince2001(last.taken)));
    // Another program saved the file after that change: undoing takes its changes away too.
    if (const FileStamp now = fileStamp(gBookmarksFilePath);
        now.exists && now.modifiedNanoseconds / 1000000000 > last.taken.toSecsSinceEpoch() + 2)
        message += QStringLiteral("\n\n") + localizedString("Undo after other changes warning");
    AlertPresenter::Alert alert;
    alert.kind = AlertPresenter::Kind::Informational;
    alert.title = localizedString("Undo Last Change");
    alert.message = message;
    alert.defaultButton = localizedString("Undo");
    alert.alternateButton = localizedString("Cancel");
    alert.unattendedAnswer = 0;
    if (alerts().runAlert(alert) != 0)
        putBackBackup(last.path, kOperationUndo);
}

void ApplicationController::noteWhetherTheFileIsInOrder()
{
    const bool inOrder = sortPreview(*m_store.bookmarksTree()).isEmpty();
    if (inOrder && !m_store.bookmarksAreSorted())
        m_store.updateSortTimeToMatchLastWrite();
}

void ApplicationController::openBookmarksFile()
{
    bringToForeground();
    const QFileInfo current(gBookmarksFilePath);
    const QString folder = current.absoluteDir().exists() ? current.absolutePath() : QDir::homePath();
    QWidget *parent = QApplication::activeWindow();
    const QString path = QFileDialog::getOpenFileName(parent, localizedString("Open Bookmarks File"), folder,
                                                      localizedString("Property lists (*.plist);;All files (*)"));
    if (path.isEmpty())
        return;
    switchBookmarksFile(path);
}

void ApplicationController::useDefaultBookmarksFile() { switchBookmarksFile(defaultBookmarksFilePath()); }

void ApplicationController::switchBookmarksFile(const QString &path)
{
    const QString previous = gBookmarksFilePath;
    resultsController->close();
    m_lastSortChanges.reset();
    m_store.setBookmarksFilePath(path);
    dupes->setRoot(XmlNode());
    // The chosen file must read as a bookmarks file (the read tells why it does not).
    if (!m_store.refreshBookmarksTree()) {
        m_store.setBookmarksFilePath(previous);
        validateMenuItems();
        resultsController->showResults();
        return;
    }
    GVLog(4, "Working on the bookmarks file \"%@\" from now on.", path);
    prefsController->setChosenBookmarksFile(path == defaultBookmarksFilePath() ? QString() : path);
    // The sort time stored belongs to the file worked on before.
    prefsController->setIntegerPref(keyBookmarksPriorSecsSince2001, 0);
    prefsController->synchronize();
    analyze();
}

void ApplicationController::previewSort()
{
    bringToForeground();
    resultsController->close();
    if (!m_store.refreshBookmarksTree()) {
        resultsController->showResults();
        return;
    }
    // The tree held is sorted as a sort would, compared, and put back as it was read.
    previewController->showChanges(std::make_shared<const SortChanges>(sortPreview(*m_store.bookmarksTree())),
                                   PreviewController::Mode::Preview);
}

void ApplicationController::showChanges()
{
    if (!m_lastSortChanges)
        return;
    bringToForeground();
    resultsController->close();
    previewController->showChanges(m_lastSortChanges, PreviewController::Mode::LastSort);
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
    case kTagOpenBookmarksFile:
        return true;
    case kTagPreviewSort:
        return m_store.bookmarksFileProblem().isEmpty();
    case kTagUseDefaultBookmarksFile:
        return gBookmarksFilePath != defaultBookmarksFilePath();
    case kTagUndoLastChange: {
        const QList<BookmarksBackup> backups = bookmarksBackups(gBookmarksFilePath);
        return !backups.isEmpty() && !backups.first().operation.isEmpty();
    }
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
    addAction(bookmarks, localizedString("Preview Sort…"), kTagPreviewSort, QKeySequence(),
              &ApplicationController::previewSort);
    addAction(bookmarks, localizedString("Analyze"), kTagAnalyze, QKeySequence(QStringLiteral("Ctrl+A")),
              &ApplicationController::analyze);
    addAction(bookmarks, localizedString("Fix Duplicates"), kTagFixDupes, QKeySequence(QStringLiteral("Ctrl+F")),
              &ApplicationController::fixDupes);
    bookmarks->addSeparator();
    addAction(bookmarks, localizedString("Open Bookmarks File…"), kTagOpenBookmarksFile, QKeySequence::Open,
              &ApplicationController::openBookmarksFile);
    addAction(bookmarks, localizedString("Use the Default Bookmarks File"), kTagUseDefaultBookmarksFile, QKeySequence(),
              &ApplicationController::useDefaultBookmarksFile);
    bookmarks->addSeparator();
    addAction(bookmarks, localizedString("Undo Last Change…"), kTagUndoLastChange, QKeySequence(),
              &ApplicationController::undoLastChange);
    QAction *restore = bookmarks->addAction(localizedString("Restore Bookmarks from Backup…"));
    restore->setObjectName(QStringLiteral("menuItemRestore"));
    connect(restore, &QAction::triggered, this, &ApplicationController::restoreFromBackup);

    QMenu *help = bar->addMenu(localizedString("&Help"));
    addAction(help, localizedString("Tidybook Help"), kTagHelp, QKeySequence::HelpContents, &ApplicationController::showHelp);
    if (*kWebPageAddress)
        addAction(help, localizedString("Tidybook on the Web"), kTagWebPage, QKeySequence(), &ApplicationController::helpTheUSA);

    for (QMenu *menu : {app, bookmarks, help})
        connect(menu, &QMenu::aboutToShow, this, &ApplicationController::validateMenuItems);
    validateMenuItems();
    return bar;
}

} // namespace tidybook
