/*
 * Tests writeFileSafely, which puts new bytes in place of a file by way of a temporary file and a
 * rename and keeps a backup of the bytes it replaced. It refuses to replace a file that changed
 * since its stamp was taken, a read-only or locked file, or, when run as root, a file of another
 * user reached through a link. Every fixture test starts from a fresh temporary folder holding
 * Bookmarks.plist with "old bytes". Each test also sets its own test hooks for injected step
 * failures, a callback run just before replacement, and the clock. keptBackups lists a file's
 * backups newest first, at most twenty per file. Further tests cover seconds since 2001, resolving
 * paths through links, and removing abandoned temporaries.
 */
#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/FileLinks.h"
#include "platform/FileTimes.h"
#include "platform/SafeFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// encodeName gives the byte form of the path that the system calls below expect.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

struct stat statOf(const QString &path)
{
    // Zeroed so a failed stat hands back zeros rather than garbage; the failure itself is reported
    // by the EXPECT.
    struct stat st = {};
    EXPECT_EQ(::stat(native(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QByteArray attribute(const QString &path, const char *name)
{
    // A value over 256 bytes or a missing attribute makes getxattr fail, and both read as an empty
    // array.
    QByteArray value(256, '\0');
    const ssize_t n = ::getxattr(native(path).constData(), name, value.data(), static_cast<size_t>(value.size()));
    return n < 0 ? QByteArray() : value.left(n);
}

// A POSIX access list as the kernel keeps it in "system.posix_acl_access": a version, then
// (tag, permissions, id) entries in the order of their tags.
QByteArray accessList(std::initializer_list<std::array<std::uint32_t, 3>> entries)
{
    QByteArray bytes;
    // Appends value as size bytes, lowest byte first.
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    // Each entry takes eight bytes: two for the tag, two for the permissions, four for the id.
    for (const auto &[tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return bytes;
}

// Sets or clears the file system's immutable flag; false where the file system has none.
bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(native(path).constData(), O_RDONLY);
    int flags = 0;
    // Each step runs only if the previous one succeeded, but the descriptor is closed whenever
    // open succeeded.
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return done;
}

class SafeFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Bookmarks.plist"));
        m_options.backupFolder = m_dir.filePath(QStringLiteral("backups"));
        test::writeFile(m_path, "old bytes");
    }
    void TearDown() override
    {
        // Resets the hooks so a failure, callback or clock set by one test cannot leak into the
        // next.
        setSafeWriteFailureForTesting(SafeWriteStep::None, 0);
        setBeforeReplacementForTesting(nullptr);
        setClockForTesting(QDateTime());
    }

    // Files only, hidden ones included: the backups folder is a directory and is left out, so
    // after a clean write the list is just Bookmarks.plist.
    QStringList folderEntries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    // The paths of the backups kept of the file at path, newest first.
    QStringList backups(const QString &path = QString()) const
    {
        QStringList paths;
        // An empty path stands for the fixture's own file.
        for (const KeptBackup &b : keptBackups(m_options.backupFolder, path.isEmpty() ? m_path : path))
            paths << b.path;
        return paths;
    }

    QTemporaryDir m_dir;
    QString m_path;
    SafeWriteOptions m_options;
};

} // namespace

TEST_F(SafeFile, ReplacesTheFileAndKeepsABackupOfTheOldOne)
{
    ::chmod(QFile::encodeName(m_path).constData(), 0640);
    QString error;
    ASSERT_TRUE(writeFileSafely(m_path, "new bytes", m_options, &error)) << error.toStdString();
    EXPECT_EQ(test::readFile(m_path), "new bytes");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")}); // no temporary file left
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(test::readFile(kept.front()), "old bytes");
    struct stat st;
    ::stat(QFile::encodeName(m_path).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(SafeFile, EveryFailedStepLeavesTheOriginalAndNoTemporaryFile)
{
    // Each step is made to fail with the given errno, and the error text must contain the given
    // words.
    const struct
    {
        SafeWriteStep step;
        int error;
        const char *message;
    } cases[] = {
        {SafeWriteStep::CreateTemporary, EACCES, "permission denied"},
        {SafeWriteStep::Write, ENOSPC, "the disk is full"},
        {SafeWriteStep::Sync, EIO, "flush"},
        {SafeWriteStep::Close, EDQUOT, "quota"},
        {SafeWriteStep::Backup, EROFS, "backup"},
        {SafeWriteStep::Rename, EXDEV, "could not replace"},
    };
    for (const auto &c : cases) {
        // The injected failure is replaced on each pass and cleared in TearDown.
        setSafeWriteFailureForTesting(c.step, c.error);
        QString error;
        EXPECT_FALSE(writeFileSafely(m_path, "new bytes", m_options, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_EQ(test::readFile(m_path), "old bytes");
        // Even failures at Backup or Rename, late in the sequence, leave no temporary and no
        // backup behind.
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")}) << c.message;
        EXPECT_TRUE(backups().isEmpty()) << c.message;
    }
}

TEST_F(SafeFile, NeverReplacesAVersionOtherThanTheExpectedOne)
{
    // The stamp is taken before another program writes, so writeFileSafely finds the file on disk
    // no longer matches it, refuses, and sets conflict.
    m_options.expected = fileStamp(m_path);
    test::writeFile(m_path, "another program's bytes"); // changed after it was read
    QString error;
    bool conflict = false;
    EXPECT_FALSE(writeFileSafely(m_path, "new bytes", m_options, &error, &conflict));
    EXPECT_TRUE(conflict);
    EXPECT_TRUE(error.contains(QStringLiteral("changed by another program")));
    EXPECT_EQ(test::readFile(m_path), "another program's bytes");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")});

    // A fresh stamp lets the same write go through, and conflict is set back to false on success.
    m_options.expected = fileStamp(m_path);
    EXPECT_TRUE(writeFileSafely(m_path, "new bytes", m_options, &error, &conflict)) << error.toStdString();
    EXPECT_FALSE(conflict);
    EXPECT_EQ(test::readFile(m_path), "new bytes");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")});
}

TEST_F(SafeFile, KeepsTheTwentyNewestDistinctBackups)
{
    QDateTime clock(QDate(2026, 1, 1), QTime(10, 0));
    // Write i replaces the bytes of write i-1, and the first replaces "old bytes". After these 25
    // writes the backups hold "old bytes" and "0" to "23", each write under its own clock second.
    for (int i = 0; i < 25; ++i) {
        setClockForTesting(clock.addSecs(i));
        QString error;
        ASSERT_TRUE(writeFileSafely(m_path, QByteArray::number(i), m_options, &error)) << error.toStdString();
    }
    // The replaced bytes equal the newest backup's after a rewrite of the same bytes: no new backup.
    ASSERT_TRUE(writeFileSafely(m_path, "24", m_options, nullptr));
    // The first rewrite backs up "24", since the newest backup then held "23". This second one
    // finds the replaced bytes equal to that backup and adds none. The 26 backups are trimmed to
    // the twenty newest, "24" down to "5".
    ASSERT_TRUE(writeFileSafely(m_path, "24", m_options, nullptr));
    setClockForTesting(QDateTime());
    const QStringList kept = backups();
    ASSERT_EQ(kept.size(), 20);
    EXPECT_EQ(test::readFile(kept.front()), "24");
    EXPECT_EQ(test::readFile(kept.back()), "5");
}

TEST_F(SafeFile, ReplacesTheTargetOfASymbolicLink)
{
    const QString link = m_dir.filePath(QStringLiteral("link.plist"));
    ASSERT_TRUE(QFile::link(m_path, link));
    // Writing through the link replaces the file it points to, and the link itself stays a link.
    ASSERT_TRUE(writeFileSafely(link, "through the link", m_options, nullptr));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readFile(m_path), "through the link");
    // The backups are the target's, whichever name asks for them.
    EXPECT_EQ(backups(link).size(), 1);
    EXPECT_EQ(backups(link), backups(m_path));
}

TEST(FileTimes, SecondsSince2001TruncateTowardZero)
{
    const std::int64_t second = 1000000000;
    // 1999999999 ns past the base is 1.999 s and truncates to 1. 1.5 s before it is -1.5 s, which
    // truncates toward zero to -1 where flooring would give -2.
    EXPECT_EQ(secsSince2001FromNanoseconds(kUnixTimeOf2001 * second), 0);
    EXPECT_EQ(secsSince2001FromNanoseconds(kUnixTimeOf2001 * second + 1999999999), 1);
    EXPECT_EQ(secsSince2001FromNanoseconds(kUnixTimeOf2001 * second - 1500000000), -1);
    EXPECT_EQ(secsSince2001FromNanoseconds(0), -978307200);
    // A file that cannot be read gives an empty optional, not a number.
    EXPECT_FALSE(modificationSecsSince2001(QStringLiteral("/no/such/file")).has_value());
}

TEST_F(SafeFile, AnotherProgramsWriteAtTheLastMomentIsNeverOverwritten)
{
    m_options.expected = fileStamp(m_path);
    // Right before the replacement, after the check and the backup: the browser saves, as it
    // does, by renaming a new file into place.
    setBeforeReplacementForTesting([this](const QString &path) {
        const QString browsers = m_dir.filePath(QStringLiteral("browser.tmp"));
        test::writeFile(browsers, "the browser's bytes");
        ASSERT_EQ(::rename(native(browsers).constData(), native(path).constData()), 0);
    });
    QString error;
    bool conflict = false;
    EXPECT_FALSE(writeFileSafely(m_path, "new bytes", m_options, &error, &conflict));
    EXPECT_TRUE(conflict);
    EXPECT_TRUE(error.contains(QStringLiteral("changed by another program"))) << error.toStdString();
    EXPECT_EQ(test::readFile(m_path), "the browser's bytes");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")});
    EXPECT_TRUE(backups().isEmpty()); // the backup made for the refused write went with it
}

TEST_F(SafeFile, TheNewFileKeepsOwnerGroupModeAttributesAndAccessList)
{
    // Giving the file to another owner and group needs root, so the test skips otherwise.
    if (!runningAsRoot())
        GTEST_SKIP() << "giving a file to another user needs root";
    ASSERT_EQ(::chown(native(m_path).constData(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(native(m_path).constData(), 0640), 0);
    if (::setxattr(native(m_path).constData(), "user.tidybook", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no extended attributes on this file system";
    // The owner may read and write, user 1234 and the group may read, nobody else anything.
    const QByteArray acl = accessList({{0x01, 6, ~0u}, {0x02, 4, 1234}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}});
    // A file system without access lists refuses this, and the list checks below then run only
    // when withAcl is true.
    const bool withAcl = ::setxattr(native(m_path).constData(), "system.posix_acl_access", acl.constData(),
                                    static_cast<size_t>(acl.size()), 0)
                         == 0;
    // Taken before the write to compare with the new file afterwards.
    const struct stat before = statOf(m_path);
    const QByteArray aclBefore = attribute(m_path, "system.posix_acl_access");

    QString error;
    ASSERT_TRUE(writeFileSafely(m_path, "new bytes", m_options, &error)) << error.toStdString();
    const struct stat after = statOf(m_path);
    // A new inode shows the file was replaced rather than rewritten in place, so owner, group,
    // mode, attributes and access list all had to be carried over.
    EXPECT_NE(after.st_ino, before.st_ino); // a new file
    EXPECT_EQ(after.st_uid, 4321u);
    EXPECT_EQ(after.st_gid, 8765u);
    // 07777 also covers the setuid, setgid and sticky bits.
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(attribute(m_path, "user.tidybook"), "kept");
    if (withAcl) {
        EXPECT_FALSE(aclBefore.isEmpty());
        EXPECT_EQ(attribute(m_path, "system.posix_acl_access"), aclBefore);
    }
}

TEST_F(SafeFile, ANewFileGetsTheModeTheUmaskGives)
{
    // With umask 027 the expected mode 0640 is 0666 with the group write bit and all bits for
    // others cleared.
    const mode_t previous = ::umask(027);
    const QString fresh = m_dir.filePath(QStringLiteral("Fresh.plist"));
    QString error;
    const bool written = writeFileSafely(fresh, "bytes", m_options, &error);
    ::umask(previous);
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(statOf(fresh).st_mode & 07777, 0640u);
}

TEST_F(SafeFile, AReadOnlyOrLockedFileIsRefusedAndLeftAsItWas)
{
    // Read-only by mode; the mode is put back afterwards so the locked case and the folder's
    // removal work.
    ASSERT_EQ(::chmod(native(m_path).constData(), 0444), 0);
    QString error;
    EXPECT_FALSE(writeFileSafely(m_path, "new bytes", m_options, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("is read-only"))) << error.toStdString();
    ASSERT_EQ(::chmod(native(m_path).constData(), 0644), 0);
    // Setting the immutable flag needs privilege and file system support, so the locked case runs
    // only where it succeeds. The flag is cleared straight after so the temporary folder can still
    // be removed.
    if (setImmutable(m_path, true)) {
        EXPECT_FALSE(writeFileSafely(m_path, "new bytes", m_options, &error));
        setImmutable(m_path, false);
        EXPECT_TRUE(error.contains(QStringLiteral("is locked"))) << error.toStdString();
    }
    EXPECT_EQ(test::readFile(m_path), "old bytes");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")});
    EXPECT_TRUE(backups().isEmpty());
}

TEST_F(SafeFile, TheBackupJustMadeIsTheNewestWhateverTheClockSays)
{
    // Twenty backups, then the clock goes back an hour (a time zone change, a run from another
    // zone's crontab): the next backup is still the newest, and none of the twenty counts as newer.
    const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0));
    // Twenty writes a minute apart back up "old bytes" and "0" to "18", filling the twenty places.
    for (int i = 0; i < 20; ++i) {
        setClockForTesting(noon.addSecs(60 * i));
        ASSERT_TRUE(writeFileSafely(m_path, QByteArray::number(i), m_options, nullptr));
    }
    // An hour before all of them, this write backs up "19", which must still rank newest. "old
    // bytes" drops out, leaving "19" first and "0" last, with taken equal to the clock time in
    // UTC.
    setClockForTesting(noon.addSecs(-3600));
    ASSERT_TRUE(writeFileSafely(m_path, "after the clock went back", m_options, nullptr));
    const QList<KeptBackup> kept = keptBackups(m_options.backupFolder, m_path);
    ASSERT_EQ(kept.size(), 20);
    EXPECT_EQ(test::readFile(kept.front().path), "19");
    EXPECT_EQ(kept.front().taken, noon.addSecs(-3600).toUTC());
    EXPECT_EQ(test::readFile(kept.back().path), "0");
}

TEST_F(SafeFile, BackupsBelongToOneFileByItsFullPathAndCarryTheirSummary)
{
    // A file of the same name elsewhere, written twenty-one times, pushes out none of the first
    // file's backups.
    const QString other = m_dir.filePath(QStringLiteral("Desktop/Bookmarks.plist"));
    // A second file of the same name in a Desktop subfolder of the test folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    test::writeFile(other, "the copy");
    const QDateTime when(QDate(2026, 6, 1), QTime(12, 0, 30));
    setClockForTesting(when);
    // Stored with the backup. The kept summary also carries a "file" entry holding the full path
    // of the file backed up.
    m_options.backupSummary = QJsonObject{{QStringLiteral("operation"), QStringLiteral("sort")},
                                          {QStringLiteral("bookmarks"), 3}};
    ASSERT_TRUE(writeFileSafely(m_path, "new bytes", m_options, nullptr));
    // Cleared so the other file's backups carry no summary.
    m_options.backupSummary = QJsonObject();
    // 21 writes back up "the copy" and "0" to "19", trimmed to twenty for that file alone; the
    // first file keeps its single backup.
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(writeFileSafely(other, QByteArray::number(i), m_options, nullptr));
    EXPECT_EQ(backups(other).size(), 20);

    const QList<KeptBackup> kept = keptBackups(m_options.backupFolder, m_path);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(test::readFile(kept.front().path), "old bytes");
    EXPECT_EQ(kept.front().taken, when.toUTC());
    // 9 is the length of "old bytes".
    EXPECT_EQ(kept.front().size, 9);
    EXPECT_EQ(kept.front().summary.value(QStringLiteral("operation")).toString(), QStringLiteral("sort"));
    EXPECT_EQ(kept.front().summary.value(QStringLiteral("bookmarks")).toInt(), 3);
    EXPECT_EQ(kept.front().summary.value(QStringLiteral("file")).toString(), m_path);
}

TEST_F(SafeFile, AbandonedTemporariesGoButOnesInUseAndOtherFilesStay)
{
    // Names that should be removed share the target's base name with "TempOut" and a six-character
    // tail. The others differ only in tail length, in base name, or entirely, and stay.
    const QString abandoned = m_dir.filePath(QStringLiteral("BookmarksTempOut.plist.a1B2c3"));
    const QString inUse = m_dir.filePath(QStringLiteral("BookmarksTempOut.plist.d4E5f6"));
    const QStringList others = {QStringLiteral("BookmarksTempOut.plist.a1B2c3d"), QStringLiteral("OtherTempOut.plist.a1B2c3"),
                                QStringLiteral("notes.txt")};
    for (const QString &path : QStringList{abandoned, inUse})
        test::writeFile(path, "x");
    for (const QString &name : others)
        test::writeFile(m_dir.filePath(name), "x");
    // An exclusive flock held across the cleanup is what keeps inUse; abandoned has the same name
    // form and no lock, and goes.
    const int held = ::open(native(inUse).constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // as a write in progress holds it
    removeAbandonedTemporaries(m_path);
    ::close(held);
    EXPECT_FALSE(QFile::exists(abandoned));
    EXPECT_TRUE(QFile::exists(inUse));
    for (const QString &name : others)
        EXPECT_TRUE(QFile::exists(m_dir.filePath(name))) << name.toStdString();
}

TEST_F(SafeFile, RunAsRootALinkIntoAnotherUsersPlaceIsNotFollowed)
{
    if (!runningAsRoot())
        GTEST_SKIP() << "the rule is root's";
    // User 4321 links "their bookmarks file" to a file of root's.
    const QString victim = m_dir.filePath(QStringLiteral("passwd"));
    test::writeFile(victim, "root:x:0:0");
    const QString link = m_dir.filePath(QStringLiteral("Users-Bookmarks.plist"));
    ASSERT_TRUE(QFile::link(victim, link));
    // lchown changes the owner of the link itself, not of the file it points to.
    ASSERT_EQ(::lchown(native(link).constData(), 4321, 4321), 0);
    QString error;
    EXPECT_FALSE(writeFileSafely(link, "<plist/>", m_options, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("does not follow"))) << error.toStdString();
    EXPECT_EQ(test::readFile(victim), "root:x:0:0");
    // resolvedFilePath refuses the same link, returning an empty path with an error.
    EXPECT_TRUE(resolvedFilePath(link, &error).isEmpty());
    // The same link to a file of that user's own is followed.
    ASSERT_EQ(::chown(native(victim).constData(), 4321, 4321), 0);
    EXPECT_TRUE(writeFileSafely(link, "<plist/>", m_options, &error)) << error.toStdString();
    EXPECT_EQ(test::readFile(victim), "<plist/>");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(FileLinks, APathResolvesToTheFileAtTheEndOfItsLinks)
{
    QTemporaryDir dir;
    // The canonical path, so expected paths match resolved ones even if the temporary folder
    // itself lies behind a link.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("real/sub")));
    test::writeFile(root + QStringLiteral("/real/sub/Bookmarks.plist"), "x");
    // Relative link targets are taken from the link's own folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/sub"), root + QStringLiteral("/folder")));       // relative, to a folder
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/folder/Bookmarks.plist"), root + QStringLiteral("/direct")));
    ASSERT_TRUE(QFile::link(QStringLiteral("direct"), root + QStringLiteral("/chain")));           // a link to a link
    // A link to a file not yet made resolves to where that file would be, so it can be created
    // there.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/New.plist"), root + QStringLiteral("/dangling"))); // a file to be made
    // Two links pointing at each other can never resolve; the loop case expects an empty path and
    // an error.
    ASSERT_TRUE(QFile::link(QStringLiteral("loop2"), root + QStringLiteral("/loop1")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop1"), root + QStringLiteral("/loop2")));
    const QString target = root + QStringLiteral("/real/sub/Bookmarks.plist");
    const struct
    {
        const char *path;
        QString resolved;
    } cases[] = {
        {"/folder/Bookmarks.plist", target},
        {"/chain", target},
        {"/real/sub/../sub/./Bookmarks.plist", target},
        {"/dangling", root + QStringLiteral("/real/New.plist")},
        {"/loop1", QString()},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_EQ(resolvedFilePath(root + QLatin1String(c.path), &error), c.resolved) << c.path;
        // An error is set exactly when resolution yields an empty path.
        EXPECT_EQ(error.isEmpty(), !c.resolved.isEmpty()) << c.path;
    }
}
