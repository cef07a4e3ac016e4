// The windows' writes inside the real application, against a browser that saves the bookmarks
// file at the last moment: the sort and the duplicates window's Save ask before they write over
// it, and the conflict alert's Return key keeps the browser's save.
#include "AppFixture.h"
#include "BookmarkXml.h"

#include "bookmarks/BookmarksFile.h"
#include "platform/SafeFile.h"
#include "ui/DupesController.h"
#include "ui/MessageBoxAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

using test::bookmark;
using test::bookmarksFile;
using test::folder;

class TrustWindows : public test::AppFixture
{
protected:
    void TearDown() override
    {
        setBeforeReplacementForTesting(nullptr);
        attachAlerts(nullptr);
        AppFixture::TearDown();
    }

    // Launches on an unsorted file with two copies of one address, without sorting.
    void launch()
    {
        test::writeFile(gBookmarksFilePath, bookmarksFile({folder("BookmarksBar", {bookmark("Zebra", "https://example.com/u"),
                                                                                    bookmark("Alpha", "https://example.com/u")})}));
        storePreferences(gCFBundleShortVersionString, false);
        m_prefs->setBooleanPref(m_prefs->keySortOnLaunch, false);
        m_prefs->synchronize();
        launchAt(QTime(10, 0));
        setClockForTesting(QDateTime());
    }

    // The browser saves its own version right before the next replacement, once.
    QByteArray browserSavesAtTheLastMoment()
    {
        const QByteArray browser = QByteArray(test::readFile(gBookmarksFilePath)).replace("Zebra", "Browser's own");
        setBeforeReplacementForTesting([this, browser](const QString &path) {
            const QString temporary = path + QStringLiteral(".browser");
            test::writeFile(temporary, browser);
            ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
            setBeforeReplacementForTesting(nullptr);
        });
        return browser;
    }
};

} // namespace

TEST_F(TrustWindows, SortAndSaveAskBeforeWritingOverALastMomentSave)
{
    launch();
    {
        const QByteArray browser = browserSavesAtTheLastMoment();
        test::ScriptedAlerts alerts({0}); // Cancel
        m_app->sort();
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Bookmarks File Conflict!")});
        EXPECT_EQ(test::readFile(gBookmarksFilePath), browser);
        EXPECT_TRUE(resultsVisible());
    }
    {
        test::ScriptedAlerts alerts;
        m_app->analyze();
        m_app->fixDupes();
        ASSERT_TRUE(dupesController->isVisible());
        QTest::mouseClick(dupesController->window()->findChild<QPushButton *>(QStringLiteral("buttonDelete1")), Qt::LeftButton);
        const QByteArray browser = browserSavesAtTheLastMoment();
        alerts.answerNext(0); // Cancel
        QTest::mouseClick(dupesController->window()->findChild<QPushButton *>(QStringLiteral("buttonSave")), Qt::LeftButton);
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Bookmarks File Conflict!")});
        EXPECT_EQ(test::readFile(gBookmarksFilePath), browser);
    }
    // Written after the user chose Write, the backup says which window wrote.
    {
        test::ScriptedAlerts alerts({1}); // Write
        browserSavesAtTheLastMoment();
        m_app->sort();
        ASSERT_EQ(alerts.titles(), QStringList{QStringLiteral("Bookmarks File Conflict!")});
        ASSERT_FALSE(bookmarksBackups(gBookmarksFilePath).isEmpty());
        EXPECT_EQ(bookmarksBackups(gBookmarksFilePath).front().operation, kOperationSort);
    }
}

TEST_F(TrustWindows, ReturnInTheConflictAlertKeepsTheOtherProgramsSave)
{
    launch();
    ASSERT_TRUE(m_app->store().refreshBookmarksTree());
    const QByteArray browser = QByteArray(test::readFile(gBookmarksFilePath)).replace("Zebra", "Browser's own");
    test::writeFile(gBookmarksFilePath, browser); // after the read: the store asks before it writes
    MessageBoxAlerts messageBoxes;
    attachAlerts(&messageBoxes);
    // Return, pressed once the alert is up (the progress window may run the event loop first).
    QString focused;
    QTimer pressReturn;
    QObject::connect(&pressReturn, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            pressReturn.stop();
            focused = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    pressReturn.start(10);
    EXPECT_FALSE(m_app->store().writeBookmarksTreeToFile(kOperationSort));
    EXPECT_FALSE(pressReturn.isActive());
    EXPECT_EQ(focused, QStringLiteral("Cancel"));
    EXPECT_EQ(test::readFile(gBookmarksFilePath), browser);
}
