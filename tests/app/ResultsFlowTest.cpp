// The application as its windows lead the user: menus and their shortcuts, the results window's
// states, and the choice of the bookmarks file.
#include "AppFixture.h"
#include "BookmarkXml.h"

#include "bookmarks/BookmarksFile.h"
#include "platform/Help.h"
#include "sort/SortChanges.h"
#include "ui/DupesController.h"
#include "ui/HelpController.h"
#include "ui/PrefsWindowController.h"
#include "ui/PreviewController.h"
#include "ui/WelcomeController.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace tidybook;
using test::AppFixture;

namespace {

// Runs answer on the next modal dialog as soon as it is open (from the event loop that the
// dialog's exec() runs).
void whenModalOpens(std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

QMenu *menuTitled(QMenuBar *bar, const QString &title)
{
    for (QAction *action : bar->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

class ResultsFlow : public AppFixture
{
protected:
    QWidget *results() const { return resultsController->window(); }
    template <typename T = QPushButton>
    static T *outlet(WindowController *controller, const char *name)
    {
        T *found = controller->window()->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString report() const { return outlet<QLabel>(resultsController, "textTop")->text(); }
    // An ordinary start that neither sorts nor reads the file.
    void launchWithoutSorting()
    {
        storePreferences(gCFBundleShortVersionString, false);
        m_prefs->setBooleanPref(m_prefs->keySortOnLaunch, false);
        m_prefs->synchronize();
        launchAt(QTime(10, 0));
        setClockForTesting(QDateTime());
    }
    QMenuBar *menuBar() const { return results()->findChild<QMenuBar *>(); }
    // A key as the user types it into the results window.
    void type(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QApplication::setActiveWindow(results());
        QTest::keyClick(results(), static_cast<Qt::Key>(key), modifiers);
    }
};

} // namespace

TEST_F(ResultsFlow, ShortcutsWorkAsSoonAsTheirItemsAreEnabled)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0)); // sorts and analyses: the demo file holds pairs
    ASSERT_TRUE(resultsVisible());
    ASSERT_GT(dupes->nDupedBookmarkPairs(), 0);
    // No menu has been opened: Ctrl+F still opens the pairs.
    type(Qt::Key_F);
    EXPECT_TRUE(dupesController->isVisible());
    dupesController->cancel();
    ASSERT_TRUE(resultsVisible());

    // The menu opened while the analysis was current, then a restore: the file changed, and
    // Ctrl+A analyses it.
    QMenu *bookmarks = menuTitled(menuBar(), QStringLiteral("&Bookmarks"));
    ASSERT_NE(bookmarks, nullptr);
    Q_EMIT bookmarks->aboutToShow();
    whenModalOpens([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    test::ScriptedAlerts alerts({1}); // Restore
    m_app->restoreFromBackup();
    ASSERT_EQ(alerts.titles(), QStringList{QStringLiteral("Restore Bookmarks from Backup")});
    ASSERT_FALSE(dupes->bookmarksAreAnalyzed());
    type(Qt::Key_A);
    EXPECT_TRUE(dupes->bookmarksAreAnalyzed());
}

// No bookmarks file where the application looks: one alert naming the file and why, then the
// results window saying so and offering another file (or Quit); never "sorted", never no window.
TEST_F(ResultsFlow, AMissingFileIsToldOnceAndTheResultsOfferAnotherFile)
{
    QFile::remove(gBookmarksFilePath);
    {
        test::ScriptedAlerts none;
        launchAt(QTime(10, 0)); // a first run: welcome, then the preferences
        welcomeController->goToEditPrefs();
        outlet(prefsWindowController, "buttonSave")->click();
        EXPECT_TRUE(none.titles().isEmpty());
    }
    ASSERT_TRUE(resultsVisible());
    EXPECT_TRUE(report().contains(gBookmarksFilePath));
    EXPECT_FALSE(report().contains(QStringLiteral("sorted as of")));
    EXPECT_TRUE(outlet(resultsController, "buttonOpenFile")->isDefault());
    EXPECT_FALSE(outlet(resultsController, "buttonAnalyze")->isEnabled());
    EXPECT_TRUE(outlet(resultsController, "buttonQuit")->isEnabled());

    // Sort tries again: one alert naming the file, and the window stays.
    test::ScriptedAlerts alerts({1}); // Cancel
    outlet(resultsController, "buttonSort")->click();
    ASSERT_EQ(alerts.titles(), QStringList{QStringLiteral("Big Problem!")});
    EXPECT_TRUE(alerts.asked().at(0).message.contains(gBookmarksFilePath));
    EXPECT_TRUE(resultsVisible());
}

TEST_F(ResultsFlow, CancellingTheAlertOfADamagedFileLeavesTheResultsWindow)
{
    storePreferences(gCFBundleShortVersionString);
    test::writeFile(gBookmarksFilePath, "<plist><dict><key>Children</key>");
    test::ScriptedAlerts alerts({1}); // Cancel
    launchAt(QTime(10, 0));           // sorts on launch
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Big Problem!")});
    ASSERT_TRUE(resultsVisible());
    EXPECT_TRUE(report().contains(QStringLiteral("Tidybook cannot work on this bookmarks file")));
    EXPECT_FALSE(report().contains(QStringLiteral("sorted")));
}

// Open Bookmarks File chooses another file (a file that does not read is refused, the one worked
// on stays), the choice is remembered across launches, and the default file comes back.
TEST_F(ResultsFlow, AnotherFileIsChosenRememberedAndLeftForTheDefault)
{
    launchWithoutSorting();
    const QString safari = gBookmarksFilePath;
    EXPECT_TRUE(outlet<QLabel>(resultsController, "textBookmarksFile")->text().endsWith(QStringLiteral("/Library/Safari/Bookmarks.plist")));
    QDir().mkpath(test::testHome() + QStringLiteral("/elsewhere"));
    const QString other = test::testHome() + QStringLiteral("/elsewhere/Other.plist");
    const QString notBookmarks = test::testHome() + QStringLiteral("/elsewhere/notes.plist");
    test::writeFile(other, test::bookmarksFile({test::folder("BookmarksBar", {test::bookmark("Only", "https://only.example/")})}));
    test::writeFile(notBookmarks, "just some notes");
    const auto choose = [](const QString &path) {
        whenModalOpens([path](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            // Typed into the dialog's name field, as a user does.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    };

    {
        test::ScriptedAlerts alerts({1}); // Cancel
        choose(notBookmarks);
        m_app->openBookmarksFile();
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Big Problem!")});
        EXPECT_EQ(gBookmarksFilePath, safari);
        EXPECT_TRUE(m_prefs->chosenBookmarksFile().isEmpty());
    }
    choose(other);
    m_app->openBookmarksFile();
    EXPECT_EQ(gBookmarksFilePath, other);
    ASSERT_TRUE(resultsVisible());
    EXPECT_EQ(outlet<QLabel>(resultsController, "textBookmarksFile")->text(),
              QStringLiteral("Bookmarks file: ~/elsewhere/Other.plist"));
    EXPECT_TRUE(report().contains(QStringLiteral("You have 1 bookmarks.")));
    EXPECT_TRUE(m_app->validateMenuItem(kTagUseDefaultBookmarksFile));

    // The next launch works on the chosen file.
    m_app = std::make_unique<ApplicationController>();
    gBookmarksFilePath = safari;
    launchAt(QTime(10, 0));
    EXPECT_EQ(gBookmarksFilePath, other);

    m_app->useDefaultBookmarksFile();
    EXPECT_EQ(gBookmarksFilePath, safari);
    EXPECT_TRUE(m_prefs->chosenBookmarksFile().isEmpty());
    EXPECT_FALSE(m_app->validateMenuItem(kTagUseDefaultBookmarksFile));
}

// Preview Sort shows every list whose order would change, writes nothing, and sorts from there;
// the results then tell what changed, and Show Changes shows the same lists.
TEST_F(ResultsFlow, PreviewShowsTheChangesWithoutWritingAndTheSortTellsThemAfter)
{
    launchWithoutSorting();
    const QByteArray before = test::readFile(gBookmarksFilePath);
    const XmlTree *tree = nullptr;
    m_app->previewSort();
    ASSERT_TRUE(previewController->isVisible());
    EXPECT_EQ(test::readFile(gBookmarksFilePath), before);
    tree = m_app->store().bookmarksTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->toXml(), parseBookmarksData(before, nullptr)->toXml()); // the tree is as read
    const SortChanges *previewed = previewController->changes();
    ASSERT_NE(previewed, nullptr);
    const int lists = previewed->listsChanged();
    const qint64 moved = previewed->itemsMoved();
    ASSERT_GT(lists, 0);
    EXPECT_TRUE(outlet<QLabel>(previewController, "textSummary")->text().contains(QStringLiteral("Nothing has been written")));
    EXPECT_EQ(outlet<QListView>(previewController, "listsView")->model()->rowCount(), lists);
    // The first list's items before and after, the moved ones marked.
    const QAbstractItemModel *items = outlet<QTableView>(previewController, "itemsView")->model();
    const ListChange &first = previewed->lists().front();
    ASSERT_EQ(items->rowCount(), static_cast<int>(first.after.size()));
    int marked = 0;
    for (int row = 0; row < items->rowCount(); ++row)
        marked += items->index(row, 1).data().toString().startsWith(QStringLiteral("⇅ "));
    EXPECT_EQ(marked, first.moved);

    outlet(previewController, "buttonSort")->click();
    EXPECT_FALSE(previewController->isVisible());
    EXPECT_NE(test::readFile(gBookmarksFilePath), before);
    ASSERT_TRUE(resultsVisible());
    EXPECT_TRUE(report().contains(QStringLiteral("Lists whose order changed: %1. Items moved: %2.").arg(lists).arg(moved)))
        << report().toStdString();
    QPushButton *show = outlet(resultsController, "buttonShowChanges");
    ASSERT_TRUE(show->isVisible());
    show->click();
    ASSERT_TRUE(previewController->isVisible());
    EXPECT_EQ(previewController->mode(), PreviewController::Mode::LastSort);
    EXPECT_EQ(previewController->changes()->listsChanged(), lists);
    EXPECT_FALSE(outlet(previewController, "buttonSort")->isVisible());
    outlet(previewController, "buttonClose")->click();
    EXPECT_TRUE(resultsVisible());

    // A sorted file previews as nothing to do.
    m_app->previewSort();
    EXPECT_TRUE(previewController->changes()->isEmpty());
    EXPECT_FALSE(outlet(previewController, "buttonSort")->isEnabled());
}

// Putting back a backup that is in order asks for no re-sort.
TEST_F(ResultsFlow, RestoringASortedBackupNeedsNoResort)
{
    storePreferences(gCFBundleShortVersionString);
    launchAt(QTime(10, 0));     // sorts: the backup made is the file as it was
    ASSERT_TRUE(m_prefs->saveToFile());
    m_app->sort();              // writes the sorted tree again: the newest backup is sorted
    ASSERT_TRUE(resultsVisible());
    whenModalOpens([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); }); // the newest
    test::ScriptedAlerts alerts({1});
    m_app->restoreFromBackup();
    ASSERT_TRUE(resultsVisible());
    EXPECT_TRUE(report().contains(QStringLiteral("Your bookmarks are sorted."))) << report().toStdString();
}

// Counts read with the locale's thousands separators.
TEST_F(ResultsFlow, CountsUseTheLocalesThousandsSeparators)
{
    QList<QByteArray> many;
    for (int i = 0; i < 1200; ++i)
        many << test::bookmark("B" + QByteArray::number(i), "https://example.com/" + QByteArray::number(i % 600));
    QByteArray bar = "<dict><key>Children</key><array>" + many.join()
                     + "</array><key>Title</key><string>BookmarksBar</string><key>WebBookmarkType</key>"
                       "<string>WebBookmarkTypeList</string></dict>";
    test::writeFile(gBookmarksFilePath, test::bookmarksFile({bar}));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    launchWithoutSorting();
    m_app->analyze();
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(report().contains(QStringLiteral("You have 1,200 bookmarks."))) << report().toStdString();
}

// Help opens the book in the application's own window, with no browser registered at all:
// F1, links between the pages, and the browser only for addresses outside the book. The web
// item waits for a web page.
TEST_F(ResultsFlow, HelpWorksWithoutABrowser)
{
    launchWithoutSorting();
    ASSERT_FALSE(menuBar()->findChild<QAction *>(QStringLiteral("menuItem%1").arg(kTagWebPage)));
    type(Qt::Key_F1, Qt::NoModifier);
    ASSERT_TRUE(helpController->isVisible());
    EXPECT_EQ(helpController->currentPage(), QStringLiteral("index.html"));
    auto *browser = helpController->window()->findChild<QTextBrowser *>(QStringLiteral("helpBrowser"));
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Tidybook keeps your Safari bookmarks in order")));
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("Preferences.html")));
    EXPECT_EQ(helpController->currentPage(), QStringLiteral("Preferences.html"));
    helpController->window()->findChild<QPushButton *>(QStringLiteral("buttonBack"))->click();
    EXPECT_EQ(helpController->currentPage(), QStringLiteral("index.html"));

    QList<QUrl> opened;
    setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("https://www.example.org/")));
    setUrlOpener(nullptr);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.org/"))});
    EXPECT_EQ(helpController->currentPage(), QStringLiteral("index.html"));
}

// A frame remembered partly off the screen (a larger screen before) comes back on it; a window
// closed and shown again is where it was, whoever closed it.
TEST_F(ResultsFlow, WindowsReopenWhereTheyWereWithinTheScreen)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QWidget elsewhere;
        elsewhere.setGeometry(available.right() - 200, available.bottom() - 100, 560, 300);
        QSettings().setValue(QStringLiteral("frames/windowResults"), elsewhere.saveGeometry());
    }
    launchWithoutSorting();
    ASSERT_TRUE(resultsVisible());
    const QRect r = results()->geometry();
    EXPECT_TRUE(available.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
                                       << available.width() << "x" << available.height();

    results()->setGeometry(QRect(available.topLeft() + QPoint(40, 60), QSize(600, 320)));
    const QRect whereResults = results()->geometry();
    m_app->analyze();
    m_app->fixDupes();
    ASSERT_TRUE(dupesController->isVisible());
    dupesController->window()->close(); // the close box
    QCoreApplication::processEvents();
    ASSERT_TRUE(resultsVisible());
    EXPECT_EQ(results()->geometry(), whereResults);

    m_app->goToEditPrefs();
    QWidget *prefs = prefsWindowController->window();
    prefs->setGeometry(QRect(available.topLeft() + QPoint(70, 30), prefs->size()));
    QCoreApplication::processEvents();
    const QRect wherePrefs = prefs->geometry();
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(prefs, Qt::Key_Escape);
        QCoreApplication::processEvents();
        m_app->goToEditPrefs();
        EXPECT_EQ(prefs->geometry(), wherePrefs) << i;
    }
}

// Undo Last Change puts back the file as it was before the application's last change, after a
// confirmation that names the change and its time; the restore list says what made each backup.
TEST_F(ResultsFlow, UndoPutsBackTheFileAsItWasBeforeTheLastChange)
{
    launchWithoutSorting();
    const QByteArray original = test::readFile(gBookmarksFilePath);
    EXPECT_FALSE(m_app->validateMenuItem(kTagUndoLastChange)); // nothing changed yet
    m_app->sort();
    ASSERT_NE(test::readFile(gBookmarksFilePath), original);
    EXPECT_TRUE(m_app->validateMenuItem(kTagUndoLastChange));

    {
        test::ScriptedAlerts alerts({0}); // Cancel
        m_app->undoLastChange();
        ASSERT_EQ(alerts.titles(), QStringList{QStringLiteral("Undo Last Change")});
        EXPECT_TRUE(alerts.asked().at(0).message.contains(QStringLiteral("(Sort, today at ")))
            << alerts.asked().at(0).message.toStdString();
        EXPECT_NE(test::readFile(gBookmarksFilePath), original);
    }
    test::ScriptedAlerts alerts({1}); // Undo
    m_app->undoLastChange();
    EXPECT_EQ(parseBookmarksData(test::readFile(gBookmarksFilePath), nullptr)->toXml(),
              parseBookmarksData(original, nullptr)->toXml());
    ASSERT_TRUE(resultsVisible());
    EXPECT_FALSE(report().contains(QStringLiteral("Your bookmarks are sorted.")));

    // The list of backups: the sorted file, kept by the undo, then the original, kept by the sort.
    whenModalOpens([](QWidget *modal) {
        auto *table = modal->findChild<QTableWidget *>(QStringLiteral("backupsTable"));
        ASSERT_NE(table, nullptr);
        ASSERT_GE(table->rowCount(), 2);
        EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Made by"));
        EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Undo"));
        EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Sort"));
        static_cast<QDialog *>(modal)->reject();
    });
    m_app->restoreFromBackup();
}
