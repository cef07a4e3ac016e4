// What the commands that write promise, run as the built program: never over another program's
// save, never over a file that is not a bookmarks file or is read-only, nothing left behind by a
// killed run, backups that say what they hold, and every failure said as one.
#include "bookmarks/BookmarksFile.h"
#include "platform/FileLinks.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// Holds five pairs of duplicates, and is not in order.
const QString kFixture = QStringLiteral("dupes/Duplicates.plist");

QStringList withFile(const QString &path, QStringList args)
{
    args << QStringLiteral("--file") << path;
    return args;
}

QString s(const char *text) { return QString::fromUtf8(text); }

class TrustCommand : public ::testing::Test
{
protected:
    void SetUp() override { m_path = test::copyFixture(kFixture, m_dir.path()); }

    int run(const QStringList &args, QByteArray *err = nullptr, const QStringList &environment = {},
            QByteArray *out = nullptr)
    {
        QByteArray scratch;
        return test::runTidybook(withFile(m_path, args), out, err ? err : &scratch, environment);
    }

    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

TEST_F(TrustCommand, EveryWriteLeavesAFileAnotherProgramSavedAtTheLastMoment)
{
    // The browser's save lands right before each command's replacement, after its check and its
    // backup: the command must keep the browser's version and say so.
    const QByteArray browsers = QByteArray(test::readFixture(kFixture)).replace("Wikipedia", "Browser's own");
    const QString browserFile = m_dir.filePath(QStringLiteral("browser.plist"));
    test::writeFile(browserFile, browsers);
    const QByteArray original = test::readFile(m_path);
    ASSERT_EQ(run({s("sort")}), 0); // a backup for restore to put back
    const QByteArray sorted = test::readFile(m_path);
    const QStringList lastMoment = {QStringLiteral("TIDYBOOK_TEST_WRITE_BEFORE_REPLACING=") + browserFile};
    const struct
    {
        QStringList args;
        QByteArray before;
    } writes[] = {
        {{s("sort")}, original},
        {{s("dupes"), s("--delete-all")}, sorted},
        {{s("restore"), s("1")}, sorted},
    };
    for (const auto &w : writes) {
        test::writeFile(m_path, w.before);
        QByteArray err;
        EXPECT_EQ(run(w.args, &err, lastMoment), 4) << w.args.join(u' ').toStdString();
        EXPECT_TRUE(err.contains("changed by another program")) << err.toStdString();
        EXPECT_EQ(test::readFile(m_path), browsers) << w.args.join(u' ').toStdString();
        EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*TempOut*")}, QDir::Files), QStringList());
    }
}

TEST_F(TrustCommand, EveryCommandRefusesAFileThatIsNotABookmarksFile)
{
    const QByteArray notBookmarks[] = {
        "<!DOCTYPE html>\n<html><head><title>Bookmarks</title></head><body><p>hello</p></body></html>\n",
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"4\"/></svg>\n",
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><string>just a string</string></plist>\n",
        "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>Title</key><string>no list</string></dict></plist>\n",
    };
    const QList<QStringList> commands = {{s("outline")}, {s("sort")}, {s("sort"), s("--dry-run")}, {s("dupes")},
                                         {s("dupes"), s("--delete-all")}};
    const QString candidate = m_dir.filePath(QStringLiteral("candidate.plist"));
    for (const QByteArray &bytes : notBookmarks) {
        test::writeFile(m_path, bytes);
        for (const QStringList &command : commands) {
            QByteArray err;
            EXPECT_EQ(run(command, &err), 3) << command.join(u' ').toStdString() << " on " << bytes.toStdString();
            EXPECT_TRUE(err.contains("not a bookmarks file")) << err.toStdString();
            EXPECT_EQ(test::readFile(m_path), bytes);
        }
        // Nor does a restore put such a file in place of the bookmarks.
        test::copyFixture(kFixture, m_dir.path());
        test::writeFile(candidate, bytes);
        QByteArray err;
        EXPECT_EQ(run({s("restore"), candidate}, &err), 3) << bytes.toStdString();
        EXPECT_TRUE(err.contains("does not read as a bookmarks file")) << err.toStdString();
        EXPECT_EQ(test::readFile(m_path), test::readFixture(kFixture));
    }
}

TEST_F(TrustCommand, AReadOnlyFileIsRefusedAndAUsersFileStaysTheirs)
{
    const QByteArray original = test::readFile(m_path);
    ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0444), 0);
    for (const QStringList &command : {QStringList{s("sort")}, QStringList{s("dupes"), s("--delete-all")}}) {
        QByteArray err;
        EXPECT_EQ(run(command, &err), 4) << command.join(u' ').toStdString();
        EXPECT_TRUE(err.contains("is read-only")) << err.toStdString();
        EXPECT_EQ(test::readFile(m_path), original);
    }
    if (!runningAsRoot())
        return;
    // Root (sudo, an administrator's script) sorts a user's private file: it stays the user's.
    ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(m_path).constData(), 4321, 4321), 0);
    ASSERT_EQ(run({s("sort")}), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(m_path).constData(), &st), 0);
    EXPECT_NE(test::readFile(m_path), original);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4321u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(TrustCommand, ASortWhoseSettingsCannotBeStoredSaysSo)
{
    // The settings' folder cannot be made: a file stands where it would go.
    const QString blocked = m_dir.filePath(QStringLiteral("config"));
    test::writeFile(blocked, "not a folder");
    QByteArray err;
    EXPECT_EQ(run({s("sort")}, &err, {QStringLiteral("XDG_CONFIG_HOME=") + blocked}), 5);
    EXPECT_TRUE(err.contains("could not be stored")) << err.toStdString();
    EXPECT_NE(test::readFile(m_path), test::readFixture(kFixture)); // the sort itself is done
}

TEST_F(TrustCommand, WritingCommandsFirstRemoveWhatAKilledRunLeftBehind)
{
    ASSERT_EQ(run({s("sort")}), 0);
    const QString abandoned = m_dir.filePath(QStringLiteral("DuplicatesTempOut.plist.Ab12Cd"));
    const QString notOurs = m_dir.filePath(QStringLiteral("OtherTempOut.plist.Ab12Cd"));
    test::writeFile(notOurs, "someone else's");
    const QList<QStringList> writing = {{s("sort")}, {s("restore"), s("1")}};
    for (const QStringList &command : writing) {
        test::writeFile(abandoned, "half a file");
        QByteArray out;
        EXPECT_EQ(run(command, nullptr, {}, &out), 0) << command.join(u' ').toStdString();
        EXPECT_FALSE(QFile::exists(abandoned)) << command.join(u' ').toStdString() << ": " << out.toStdString();
    }
    // A command that only reads leaves the folder alone.
    test::writeFile(abandoned, "half a file");
    EXPECT_EQ(run({s("dupes")}), 0);
    EXPECT_TRUE(QFile::exists(abandoned));
    EXPECT_TRUE(QFile::exists(notOurs));
}

TEST_F(TrustCommand, RestoreListsWhatEachBackupHoldsWithoutReadingItAndOnlyThisFilesBackups)
{
    // A file of the same name elsewhere, sorted too, has backups of its own.
    QDir().mkpath(m_dir.filePath(QStringLiteral("Desktop")));
    const QString other = test::copyFixture(QStringLiteral("../../examples/Bookmarks.plist"), m_dir.filePath(QStringLiteral("Desktop")));
    ASSERT_EQ(test::runTidybook(withFile(other, {s("sort")})), 0);
    ASSERT_EQ(run({s("sort")}), 0);
    ASSERT_EQ(run({s("dupes"), s("--delete-all")}), 0);
    ASSERT_EQ(run({s("restore"), s("2")}), 0); // the file as it was before the sort

    const QList<BookmarksBackup> backups = bookmarksBackups(m_path);
    ASSERT_EQ(backups.size(), 3);
    // Spoil the copies: the list says what was recorded when they were made.
    for (const BookmarksBackup &b : backups)
        test::writeFile(b.path, "spoilt");
    QByteArray out;
    ASSERT_EQ(run({s("restore"), s("--list")}, nullptr, {}, &out), 0);
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 7) << out.toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(" 1  ")) << out.toStdString();
    EXPECT_TRUE(lines.at(1).contains(" 7 bookmarks  before restore")) << out.toStdString();
    EXPECT_TRUE(lines.at(3).contains("12 bookmarks  before duplicates")) << out.toStdString();
    EXPECT_TRUE(lines.at(5).startsWith(" 3  ")) << out.toStdString();
    EXPECT_TRUE(lines.at(5).contains("12 bookmarks  before sort")) << out.toStdString();
    EXPECT_FALSE(out.contains("Desktop")) << out.toStdString();
}

TEST_F(TrustCommand, RestoreThroughALinkNeedsABookmarksFileAtItsEnd)
{
    ASSERT_EQ(run({s("sort")}), 0);
    const QString target = m_dir.filePath(QStringLiteral("notes.txt"));
    test::writeFile(target, "my notes");
    const QString link = m_dir.filePath(QStringLiteral("Link.plist"));
    ASSERT_TRUE(QFile::link(target, link));
    QByteArray err;
    EXPECT_EQ(test::runTidybook(withFile(link, {s("restore"), bookmarksBackups(m_path).front().path}), nullptr, &err), 3);
    EXPECT_TRUE(err.contains("not a bookmarks file")) << err.toStdString();
    EXPECT_EQ(test::readFile(target), "my notes");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}
