#pragma once

#include "store/BookmarksStore.h"
#include "ui/AppCommands.h"

#include <QKeySequence>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QTime;

namespace tidybook {

class Dupes;
class MessageBoxAlerts;
class SortChanges;
class StoreTimes;

// How the stored version compares with the running one.
enum UpgradeState : int {
    kUpgradeStateCurrent = 0,
    kUpgradeStateMinor = 1,
    kUpgradeStateMajor = 2,
    kUpgradeStateVeryOld = 3,
    kUpgradeStateFirstRun = 4,
};

// Menu item tags, which decide each item's enabled state.
enum MenuTag : int {
    kTagSort = 48001,
    kTagPreferences = 48002,
    kTagAnalyze = 48003,
    kTagFixDupes = 48004,
    kTagPreviewSort = 48005,
    kTagOpenBookmarksFile = 48006,
    kTagUseDefaultBookmarksFile = 48007,
    kTagUndoLastChange = 48008,
    kTagHelp = 48102,
    kTagWebPage = 48103,
    kTagAbout = 48201,
};

// The application: it builds every process-wide object at launch, decides whether this run is a
// first run, an upgrade, an ordinary start or the daily scheduled sort, carries out the user's
// commands, and owns the bookmarks file store. The windows reach it as AppCommands.
class ApplicationController final : public QObject, public AppCommands
{
    Q_OBJECT

public:
    ApplicationController();
    ~ApplicationController() override;

    // Runs once the event loop has started.
    void applicationDidFinishLaunching();
    int getPriorRunVersionFromPrefs();

    // Commands.
    void sort() override;
    void analyze() override;
    void fixDupes() override;
    void goToEditPrefs() override;
    void helpTheUSA();
    void showHelp() override;
    void showAbout();
    // Lets the user choose a kept backup and puts it back in place of the bookmarks file.
    void restoreFromBackup();
    // Puts back the file as it was before the last change this application made to it (its
    // newest backup), after a confirmation that names the operation and its time.
    void undoLastChange();
    void quit() override;
    void bringToForeground();
    bool validateMenuItem(int tag);

    // The bookmarks file store.
    BookmarksStore &store() { return m_store; }
    bool bookmarksAreSorted() override { return m_store.bookmarksAreSorted(); }
    int bookmarksOnDiskSecsSince2001() override { return m_store.bookmarksOnDiskSecsSince2001(); }
    int bookmarksTreeSecsSince2001() const { return m_store.bookmarksTreeSecsSince2001(); }
    bool writeBookmarksTreeToFile(const QString &operation = QString()) override
    {
        return m_store.writeBookmarksTreeToFile(operation);
    }
    bool refreshBookmarksTree() override { return m_store.refreshBookmarksTree(); }
    void updateSortTimeToMatchLastWrite() override { m_store.updateSortTimeToMatchLastWrite(); }
    QString bookmarksFilePath() override { return gBookmarksFilePath; }
    QString bookmarksFileProblem() override { return m_store.bookmarksFileProblem(); }
    const SortChanges *lastSortChanges() override { return m_lastSortChanges.get(); }

    // Which file: another one chosen by the user (remembered across launches), or the default.
    void openBookmarksFile() override;
    void useDefaultBookmarksFile();
    // What a sort would change (nothing written), and what the last sort changed.
    void previewSort() override;
    void showChanges() override;

    // The main menu (one bar per window where menus belong to windows).
    QMenuBar *createMenuBar();
    // Brings every menu item's enabled state up to date.
    void validateMenuItems();

    // Whether the command line carried kScheduledRunArgument, as the schedule's crontab line
    // passes it. Set before the launch.
    void setScheduledArgumentGiven(bool given) { m_scheduledArgumentGiven = given; }
    // Whether the launch decided that this is the daily scheduled run.
    bool launchedBySchedule() const { return m_launchedBySchedule; }
    // How often the application was asked to end (a quiet run ends by asking).
    int quitRequests() const { return m_quitRequests; }

private:
    // Works on the file at path from now on when it reads as a bookmarks file (the user is told
    // when it does not, and the file worked on stays), then shows its analysis.
    void switchBookmarksFile(const QString &path);
    // After the file was replaced by one of its backups: when sorting would change nothing, the
    // file counts as sorted (a sorted backup asks for no re-sort).
    void noteWhetherTheFileIsInOrder();
    // Puts a backup back in place of the file (the backup of the file replaced records operation),
    // then shows the results of the file as it is now.
    void putBackBackup(const QString &backup, const QString &operation);
    // Whether the schedule started this run (the schedule read from the crontab already).
    bool isScheduledLaunch(const QTime &now) const;
    // The unattended daily run: sorts with the stored settings (the defaults where some are
    // missing) and shows the results as the schedule's verbosity says.
    void runScheduledSort(bool someSettingsMissing);
    // The "Missing Preferences!" alert, then the preferences window.
    void tellAboutMissingPreferences();

    QAction *addAction(QMenu *menu, const QString &title, int tag, const QKeySequence &shortcut,
                       void (ApplicationController::*slot)());

    BookmarksStore m_store;
    std::unique_ptr<StoreTimes> m_storeTimes;
    // What the last sort changed, until the file is next read or written.
    std::shared_ptr<const SortChanges> m_lastSortChanges;
    QList<QAction *> m_taggedActions;
    bool m_scheduledArgumentGiven = false;
    bool m_launchedBySchedule = false;
    int m_quitRequests = 0;
};

// The web page that helpTheUSA opens; while the project has none, the menu offers no item for it.
inline constexpr const char *kWebPageAddress = "";

} // namespace tidybook
