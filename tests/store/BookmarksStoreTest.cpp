/*
 * Exercises BookmarksStore against a real bookmarks file in a temporary folder: reading and
 * refreshing it, noticing changes on disk, conflicts with another program's save, failed writes,
 * backups and the stored sort time. Each test starts from the same small file with a fixed
 * modification time, a fresh PrefsController reached through the global prefsController, and a
 * fresh store. Alerts are answered by test::ScriptedAlerts or by a custom AlertPresenter, and
 * tests that attach neither check the unattended behaviour. The write-failure and
 * before-replacement hooks are process-wide, so TearDown clears them after every test.
 */
#include "bookmarks/BookmarkWalk.h"
#include "bookmarks/BookmarksFile.h"
#include "platform/SafeFile.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"
#include "store/BookmarksStore.h"

#include "BookmarkXml.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tidybook;
using test::bookmark;
using test::bookmarksFile;
using test::folder;

namespace {

// The smallest file the tests use: one child titled BookmarksBar. Tests swap that title to make a
// version with different content.
const QByteArray kFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                         "\t<key>Children</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>Title</key>\n"
                         "\t\t\t<string>BookmarksBar</string>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";

// Sets the file's modification time to the given second and nanosecond.
void setModified(const QString &path, time_t seconds, long nanoseconds)
{
    // utimensat takes the access time first and the modification time second; both get the same
    // value, and flag 0 follows a symbolic link.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

class BookmarksStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gBookmarksFilePath = m_dir.filePath(QStringLiteral("Bookmarks.plist"));
        test::writeFile(gBookmarksFilePath, kFile);
        // A fixed whole second lets tests move the time within that second, or past it, and know
        // exactly what the store last saw.
        setModified(gBookmarksFilePath, 1700000000, 0);
        m_prefs = std::make_unique<PrefsController>();
        // The global pointer is cleared in TearDown, which runs before the fixture's members, and
        // so m_prefs, are destroyed.
        prefsController = m_prefs.get();
    }
    void TearDown() override
    {
        prefsController = nullptr;
        // Both hooks outlive a test, so an injected failure or last-moment save would otherwise
        // reach the next test.
        setSafeWriteFailureForTesting(SafeWriteStep::None, 0);
        setBeforeReplacementForTesting(nullptr);
    }

    // From now on, the browser saves its own version right before the store's next replacement
    // (after the store's checks and its backup), once.
    QByteArray browserSavesAtTheLastMoment()
    {
        const QByteArray browser = QByteArray(kFile).replace("BookmarksBar", "Browser's own");
        // Writing beside the file and renaming over it replaces the path in one step. The hook
        // then unsets itself, so it acts on exactly one replacement.
        setBeforeReplacementForTesting([this, browser](const QString &path) {
            const QString temporary = m_dir.filePath(QStringLiteral("browser.tmp"));
            test::writeFile(temporary, browser);
            ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
            setBeforeReplacementForTesting(nullptr);
        });
        return browser;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<PrefsController> m_prefs;
    BookmarksStore m_store;
};

} // namespace

TEST_F(BookmarksStoreTest, RefreshingAnUnchangedFileReadsItOnce)
{
    int handed = 0;
    m_store.setNewTreeHandler([&](XmlNode root) {
        // The handler is expected to receive the root of the tree the store holds once the read is
        // done.
        EXPECT_EQ(root, m_store.bookmarksTree()->root());
        ++handed;
    });
    // Before any read the store holds no tree, so it is not in sync with the file.
    EXPECT_FALSE(m_store.bookmarksTreeIsSynchronized());
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    EXPECT_EQ(m_store.readCount(), 1);
    EXPECT_EQ(handed, 1);
    // Worked: 1700000000 - 978307200 = 721692800, the modification second set in SetUp, shifted.
    EXPECT_EQ(m_store.bookmarksTreeSecsSince2001(), 1700000000 - 978307200);
    EXPECT_TRUE(m_store.bookmarksTreeIsSynchronized());
}

TEST_F(BookmarksStoreTest, AChangeOnDiskIsNoticedEvenWithinTheSameSecond)
{
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    QByteArray changed = kFile;
    changed.replace("BookmarksBar", "BookmarksBar2");
    test::writeFile(gBookmarksFilePath, changed);
    // 500000000 ns is half a second, so only a comparison finer than whole seconds can see the
    // change.
    setModified(gBookmarksFilePath, 1700000000, 500000000); // the same whole second
    EXPECT_FALSE(m_store.bookmarksTreeIsSynchronized());
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    EXPECT_EQ(m_store.readCount(), 2);
}

TEST_F(BookmarksStoreTest, ConflictCancelLeavesTheFileAndWriteReplacesIt)
{
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    const QByteArray browser = QByteArray(kFile).replace("BookmarksBar", "Browser's own");
    test::writeFile(gBookmarksFilePath, browser);
    setModified(gBookmarksFilePath, 1700000100, 0);
    {
        // Here answer 0 is Cancel and 1 is Write. The "Big Problem!" alert below uses 0 for Retry
        // and 1 for Cancel.
        test::ScriptedAlerts alerts({0}); // Cancel
        EXPECT_FALSE(m_store.writeBookmarksTreeToFile());
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Bookmarks File Conflict!")});
    }
    EXPECT_EQ(test::readFile(gBookmarksFilePath), browser);
    {
        test::ScriptedAlerts alerts({1}); // Write
        EXPECT_TRUE(m_store.writeBookmarksTreeToFile());
    }
    EXPECT_TRUE(test::readFile(gBookmarksFilePath).contains("<string>BookmarksBar</string>"));
    EXPECT_TRUE(m_store.bookmarksTreeIsSynchronized());
}

TEST_F(BookmarksStoreTest, UnattendedConflictKeepsWhatTheBrowserWrote)
{
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    // writeFile without setModified leaves the current time, which differs from the fixed time
    // read earlier, so the store sees the file as changed.
    test::writeFile(gBookmarksFilePath, "browser");
    EXPECT_FALSE(m_store.writeBookmarksTreeToFile());
    EXPECT_EQ(test::readFile(gBookmarksFilePath), "browser");
}

TEST_F(BookmarksStoreTest, UnreadableFileOffersRetryAndCancel)
{
    test::writeFile(gBookmarksFilePath, "<plist><dict>");
    {
        test::ScriptedAlerts alerts({1}); // Cancel
        EXPECT_FALSE(m_store.readBookmarksFileToTree());
        EXPECT_EQ(m_store.bookmarksTree(), nullptr);
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Big Problem!")});
    }
    // Retry after the file was repaired while the alert was up: the second attempt reads it.
    class Repairing final : public AlertPresenter
    {
    public:
        int runAlert(const Alert &) override
        {
            test::writeFile(gBookmarksFilePath, kFile);
            ++asked;
            return 0; // Retry
        }
        void beep() override {}
        int asked = 0;
    } repairing;
    attachAlerts(&repairing);
    EXPECT_TRUE(m_store.readBookmarksFileToTree());
    attachAlerts(nullptr);
    EXPECT_EQ(repairing.asked, 1);
    // Three reads: the cancelled one above, the first failed attempt of this call, and the retry
    // after the presenter repaired the file.
    EXPECT_EQ(m_store.readCount(), 3);
}

// A missing file is told once, by the read, naming the file and why; asking for its time or
// whether it is sorted asks nothing, and a file that is not there is never sorted.
TEST_F(BookmarksStoreTest, MissingFileIsToldOnceByTheReadNamingThePath)
{
    // The sort time is stored while the file still exists, so the later "not sorted" comes from
    // the missing file and not from a missing sort time.
    m_store.updateSortTimeToMatchLastWrite();
    QFile::remove(gBookmarksFilePath);
    test::ScriptedAlerts alerts({1}); // Cancel
    // None of these three calls should raise an alert: the titles checked below hold only the one
    // raised by the read.
    EXPECT_EQ(m_store.bookmarksOnDiskSecsSince2001(), 0);
    EXPECT_FALSE(m_store.bookmarksAreSorted());
    EXPECT_TRUE(m_store.bookmarksFileProblem().contains(gBookmarksFilePath));
    EXPECT_FALSE(m_store.readBookmarksFileToTree());
    ASSERT_EQ(alerts.titles(), QStringList{QStringLiteral("Big Problem!")});
    EXPECT_TRUE(alerts.asked().at(0).message.contains(gBookmarksFilePath));
    EXPECT_TRUE(alerts.asked().at(0).message.contains(QStringLiteral("No such file")));
}

// A damaged file stays the problem until it changes.
TEST_F(BookmarksStoreTest, ADamagedFileIsTheProblemUntilItChanges)
{
    test::writeFile(gBookmarksFilePath, "<plist><dict>");
    test::ScriptedAlerts alerts({1});
    EXPECT_FALSE(m_store.refreshBookmarksTree());
    EXPECT_FALSE(m_store.bookmarksFileProblem().isEmpty());
    test::writeFile(gBookmarksFilePath, kFile);
    // The rewrite also moves the modification time, so the store checks again and finds nothing
    // wrong.
    EXPECT_TRUE(m_store.bookmarksFileProblem().isEmpty());
}

TEST_F(BookmarksStoreTest, FailedWriteIsReportedAndTheTreeIsReadAgain)
{
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    // The safe write is made to fail at its rename step with EIO, so the file on disk must stay as
    // it was.
    setSafeWriteFailureForTesting(SafeWriteStep::Rename, EIO);
    test::ScriptedAlerts alerts({1});
    EXPECT_FALSE(m_store.writeBookmarksTreeToFile());
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Could Not Save Bookmarks!")});
    EXPECT_EQ(test::readFile(gBookmarksFilePath), kFile);
    setSafeWriteFailureForTesting(SafeWriteStep::None, 0);
    EXPECT_FALSE(m_store.bookmarksTreeIsSynchronized());
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    // One read at the start and one after the failed write left the tree out of sync.
    EXPECT_EQ(m_store.readCount(), 2);
}

TEST_F(BookmarksStoreTest, ASaveByAnotherProgramAtTheLastMomentIsAskedAboutAndKeptUnlessTheUserWrites)
{
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    const QByteArray browser = browserSavesAtTheLastMoment();
    {
        test::ScriptedAlerts alerts({0}); // Cancel
        EXPECT_FALSE(m_store.writeBookmarksTreeToFile(kOperationSort));
        EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Bookmarks File Conflict!")});
        EXPECT_EQ(alerts.asked().front().returnAnswer, 0); // Return keeps the other program's save
    }
    EXPECT_EQ(test::readFile(gBookmarksFilePath), browser);
    EXPECT_FALSE(m_store.bookmarksTreeIsSynchronized());
    // A cancelled write is expected to leave no backup.
    EXPECT_TRUE(bookmarksBackups(gBookmarksFilePath).isEmpty());

    // Unattended, the same.
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    // Its return value is not needed: it is the same content as the first call returned.
    browserSavesAtTheLastMoment();
    EXPECT_FALSE(m_store.writeBookmarksTreeToFile(kOperationSort));
    EXPECT_EQ(test::readFile(gBookmarksFilePath), browser);

    // Asked, the user writes over it: the browser's version is kept among the backups.
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    browserSavesAtTheLastMoment();
    {
        test::ScriptedAlerts alerts({1}); // Write
        EXPECT_TRUE(m_store.writeBookmarksTreeToFile(kOperationDuplicates));
    }
    EXPECT_TRUE(m_store.bookmarksTreeIsSynchronized());
    // Exactly one backup: the browser's version, tagged with the operation of the write that
    // replaced it.
    const QList<BookmarksBackup> backups = bookmarksBackups(gBookmarksFilePath);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(test::readFile(backups.front().path), browser);
    EXPECT_EQ(backups.front().operation, kOperationDuplicates);
}

TEST_F(BookmarksStoreTest, AWriteRecordsItsOperationAndTheReplacedVersionsCount)
{
    test::writeFile(gBookmarksFilePath, bookmarksFile({folder("BookmarksBar", {bookmark("A", "https://a"), bookmark("B", "https://b")})}));
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    ASSERT_TRUE(m_store.writeBookmarksTreeToFile(kOperationSort));
    // Each backup records the operation of the write that replaced it. Index 0 is the newest: the
    // sort-written version, replaced by this write. Index 1 is the original file, replaced by the
    // sort.
    ASSERT_TRUE(m_store.writeBookmarksTreeToFile(kOperationDuplicates)); // replaces the version the store wrote
    const QList<BookmarksBackup> backups = bookmarksBackups(gBookmarksFilePath);
    ASSERT_EQ(backups.size(), 2);
    EXPECT_EQ(backups.at(0).operation, kOperationDuplicates);
    EXPECT_EQ(backups.at(0).bookmarks, 2);
    EXPECT_EQ(backups.at(1).operation, kOperationSort);
    EXPECT_EQ(backups.at(1).bookmarks, 2);
    // The recorded size must match the backup file's actual size on disk.
    EXPECT_EQ(backups.at(1).size, QFileInfo(backups.at(1).path).size());

    // A bookmark leaves the tree: the version written next holds one, and says so once replaced.
    XmlTree *tree = m_store.bookmarksTree();
    for (std::uint32_t i = 0; i < tree->nodeCount(); ++i) {
        const XmlNode node = tree->node(i);
        // A bookmark is taken to be a dict inside an array that is still in the tree. The loop
        // stops after the first removal, since the tree has changed.
        if (node.isElement("dict") && node.parent().isElement("array") && node.isInTree()
            && GetTargetString(node, kSortByURL).text == QStringLiteral("https://a")) {
            tree->remove(node);
            break;
        }
    }
    ASSERT_TRUE(m_store.writeBookmarksTreeToFile(kOperationDuplicates));
    // This backup is the version written before the removal, so it still counts 2.
    EXPECT_EQ(bookmarksBackups(gBookmarksFilePath).at(0).bookmarks, 2);
    ASSERT_TRUE(m_store.writeBookmarksTreeToFile(kOperationSort));
    // Now the backup is the version written just after the removal, so the count of 1 shows once
    // that version is replaced.
    EXPECT_EQ(bookmarksBackups(gBookmarksFilePath).at(0).bookmarks, 1);
}

TEST_F(BookmarksStoreTest, ASortTimeThatCannotBeStoredIsReported)
{
    ASSERT_TRUE(m_store.refreshBookmarksTree());
    // A folder stands where the preferences file goes.
    const QString settings = m_prefs->store().fileName();
    QFile::remove(settings);
    // A folder at the settings file's path makes saving the preferences fail.
    ASSERT_TRUE(QDir().mkpath(settings));
    test::ScriptedAlerts alerts({1});
    EXPECT_FALSE(m_store.updateSortTimeToMatchLastWrite());
    // Removed before the checks so that nothing afterwards finds a folder at the settings path.
    QDir(settings).removeRecursively();
    EXPECT_EQ(alerts.titles(), QStringList{QStringLiteral("Could Not Save Preferences!")});
}
