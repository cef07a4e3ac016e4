// The backups of the bookmarks file as the windows and the command line see them: what each one
// records, the copies that earlier versions kept, and restoring one (an undo is a restore that
// says so).
#include "bookmarks/BookmarksFile.h"
#include "platform/Clock.h"
#include "platform/FileTimes.h"
#include "platform/SafeFile.h"

#include "BookmarkXml.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

using test::bookmark;
using test::bookmarksFile;
using test::folder;

// Builds a bookmarks file whose BookmarksBar holds `count` bookmarks named B0, B1, and so on; for
// example, 3 gives B0 to B2, with addresses ending /0 to /2. The items are joined into one byte
// string and passed as the folder's only list entry.
QByteArray withBookmarks(int count)
{
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += bookmark("B" + QByteArray::number(i), "https://example.com/" + QByteArray::number(i));
    // folder() takes a list; one bookmark list string stands in for many.
    return bookmarksFile({folder("BookmarksBar", {items})});
}

class Backups : public ::testing::Test
{
protected:
    // Each test starts from a three-bookmark file at the default location. The ASSERT stops the
    // test if its folder cannot be made.
    void SetUp() override
    {
        m_path = defaultBookmarksFilePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        test::writeFile(m_path, withBookmarks(3));
    }
    // Clears both test hooks and deletes the backups and the file, so no clock, hook or backup
    // carries over into the next test.
    void TearDown() override
    {
        setBeforeReplacementForTesting(nullptr);
        setClockForTesting(QDateTime());
        QDir(bookmarksBackupFolder()).removeRecursively();
        QFile::remove(m_path);
    }

    // Writes the file's own tree back, as a command would after changing it.
    void write(const QString &operation, const QByteArray &bytes)
    {
        // The stamp is taken before the write, and the count passed is that of the file being
        // replaced. That count is what the new backup records.
        QString error;
        const std::unique_ptr<XmlTree> tree = readBookmarksData(bytes, &error);
        ASSERT_TRUE(tree) << error.toStdString();
        const FileStamp stamp = fileStamp(m_path);
        const std::unique_ptr<XmlTree> replaced = readBookmarksFile(m_path, &error);
        ASSERT_TRUE(writeBookmarksFile(*tree, m_path, &error, stamp, nullptr, operation, countBookmarks(*replaced)))
            << error.toStdString();
    }

    QString m_path;
};

} // namespace

// Backups come newest first. A copy left by an earlier version has no operation and a bookmark
// count of -1, sorts last, and takes its time from its name, read as local time and reported in
// UTC.
TEST_F(Backups, EachRecordsItsOperationTimeAndCountAndEarlierVersionsCopiesComeLast)
{
    // A copy kept by an earlier version: named by the file's name and the local time only.
    ASSERT_TRUE(QDir().mkpath(bookmarksBackupFolder()));
    const QString earlier = bookmarksBackupFolder() + QStringLiteral("/Bookmarks-20250101-093000-000.plist");
    test::writeFile(earlier, withBookmarks(1));

    // Fixing the clock gives each backup a known time, and the 10:00 one must come first.
    setClockForTesting(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    write(kOperationSort, withBookmarks(4));
    setClockForTesting(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    write(kOperationDuplicates, withBookmarks(2));

    const QList<BookmarksBackup> backups = bookmarksBackups(m_path);
    ASSERT_EQ(backups.size(), 3);
    EXPECT_EQ(backups.at(0).operation, kOperationDuplicates);
    // The value 4 is the count of the file the second write replaced, not of the 2-bookmark file
    // written.
    EXPECT_EQ(backups.at(0).bookmarks, 4);
    EXPECT_EQ(backups.at(0).taken, QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toUTC());
    EXPECT_EQ(backups.at(0).taken.timeSpec(), Qt::UTC);
    EXPECT_EQ(backups.at(1).operation, kOperationSort);
    EXPECT_EQ(backups.at(1).bookmarks, 3);
    EXPECT_EQ(backups.at(1).size, QFileInfo(backups.at(1).path).size());
    EXPECT_EQ(backups.at(2).path, earlier);
    EXPECT_EQ(backups.at(2).operation, QString());
    EXPECT_EQ(backups.at(2).bookmarks, -1);
    EXPECT_EQ(backups.at(2).taken, QDateTime(QDate(2025, 1, 1), QTime(9, 30)).toUTC());

    // Another file of that name does not claim the earlier version's copies.
    const QString elsewhere = QDir::homePath() + QStringLiteral("/Desktop/Bookmarks.plist");
    QDir().mkpath(QFileInfo(elsewhere).absolutePath());
    test::writeFile(elsewhere, withBookmarks(1));
    // The earlier copy matches only the default file's path, so a Bookmarks.plist elsewhere lists
    // no backups.
    EXPECT_TRUE(bookmarksBackups(elsewhere).isEmpty());
}

// An undo restores the newest backup, so the file is back to its bytes before the sort. A new
// newest backup records "undo" with 5 bookmarks and holds the sorted bytes, so the undo can itself
// be restored.
TEST_F(Backups, AnUndoPutsTheNewestBackBackAndIsItselfUndoable)
{
    const QByteArray before = test::readFile(m_path);
    write(kOperationSort, withBookmarks(5));
    const QByteArray after = test::readFile(m_path);
    QString error;
    // Starting at true shows that the restore itself cleared it.
    bool unreadable = true;
    ASSERT_TRUE(restoreBookmarksBackup(bookmarksBackups(m_path).front().path, m_path, &error, kOperationUndo, &unreadable))
        << error.toStdString();
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(test::readFile(m_path), before);
    const BookmarksBackup newest = bookmarksBackups(m_path).front();
    EXPECT_EQ(newest.operation, kOperationUndo);
    EXPECT_EQ(newest.bookmarks, 5);
    EXPECT_EQ(test::readFile(newest.path), after);
}

// The hook renames a six-bookmark file into place just before the restore's replacement. The
// restore must then fail, report a conflict, and leave the other program's bytes in place.
TEST_F(Backups, ARestoreLeavesAFileAnotherProgramSavedAtTheLastMoment)
{
    write(kOperationSort, withBookmarks(5));
    const QByteArray browser = withBookmarks(6);
    setBeforeReplacementForTesting([&browser](const QString &path) {
        test::writeFile(path + QStringLiteral(".browser"), browser);
        ::rename(QFile::encodeName(path + QStringLiteral(".browser")).constData(), QFile::encodeName(path).constData());
    });
    QString error;
    bool unreadable = true;
    bool conflict = false;
    EXPECT_FALSE(restoreBookmarksBackup(bookmarksBackups(m_path).front().path, m_path, &error, kOperationRestore,
                                        &unreadable, &conflict));
    EXPECT_TRUE(conflict);
    EXPECT_FALSE(unreadable);
    EXPECT_EQ(test::readFile(m_path), browser);
}
