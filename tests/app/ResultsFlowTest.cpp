// The application as its windows lead the user: menus and their shortcuts, the results window's
// states, and the choice of the bookmarks file.
#include "AppFixture.h"

#include "ui/DupesController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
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
    QMenuBar *menuBar() const { return results()->findChild<QMenuBar *>(); }
    // A key as the user types it into the results window.
    void type(int key)
    {
        QApplication::setActiveWindow(results());
        QTest::keyClick(results(), static_cast<Qt::Key>(key), Qt::ControlModifier);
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
