#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/FileLinks.h"
#include "platform/FileTimes.h"
#include "platform/SafeFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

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
    void TearDown() override { setSafeWriteFailureForTesting(SafeWriteStep::None, 0); }

    QStringList folderEntries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
    // The paths of the backups kept of the file at path, newest first.
    QStringList backups(const QString &path = QString()) const
    {
        QStringList paths;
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
        setSafeWriteFailureForTesting(c.step, c.error);
        QString error;
        EXPECT_FALSE(writeFileSafely(m_path, "new bytes", m_options, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
        EXPECT_EQ(test::readFile(m_path), "old bytes");
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")}) << c.message;
        EXPECT_TRUE(backups().isEmpty()) << c.message;
    }
}

TEST_F(SafeFile, NeverReplacesAVersionOtherThanTheExpectedOne)
{
    m_options.expected = fileStamp(m_path);
    test::writeFile(m_path, "another program's bytes"); // changed after it was read
    QString error;
    bool conflict = false;
    EXPECT_FALSE(writeFileSafely(m_path, "new bytes", m_options, &error, &conflict));
    EXPECT_TRUE(conflict);
    EXPECT_TRUE(error.contains(QStringLiteral("changed by another program")));
    EXPECT_EQ(test::readFile(m_path), "another program's bytes");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")});

    m_options.expected = fileStamp(m_path);
    EXPECT_TRUE(writeFileSafely(m_path, "new bytes", m_options, &error, &conflict)) << error.toStdString();
    EXPECT_FALSE(conflict);
    EXPECT_EQ(test::readFile(m_path), "new bytes");
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Bookmarks.plist")});
}

TEST_F(SafeFile, KeepsTheTwentyNewestDistinctBackups)
{
    QDateTime clock(QDate(2026, 1, 1), QTime(10, 0));
    for (int i = 0; i < 25; ++i) {
        setClockForTesting(clock.addSecs(i));
        QString error;
        ASSERT_TRUE(writeFileSafely(m_path, QByteArray::number(i), m_options, &error)) << error.toStdString();
    }
    // The replaced bytes equal the newest backup's after a rewrite of the same bytes: no new backup.
    ASSERT_TRUE(writeFileSafely(m_path, "24", m_options, nullptr));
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
    ASSERT_TRUE(writeFileSafely(link, "through the link", m_options, nullptr));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::readFile(m_path), "through the link");
}

TEST(FileTimes, SecondsSince2001TruncateTowardZero)
{
    const std::int64_t second = 1000000000;
    EXPECT_EQ(secsSince2001FromNanoseconds(kUnixTimeOf2001 * second), 0);
    EXPECT_EQ(secsSince2001FromNanoseconds(kUnixTimeOf2001 * second + 1999999999), 1);
    EXPECT_EQ(secsSince2001FromNanoseconds(kUnixTimeOf2001 * second - 1500000000), -1);
    EXPECT_EQ(secsSince2001FromNanoseconds(0), -978307200);
    EXPECT_FALSE(modificationSecsSince2001(QStringLiteral("/no/such/file")).has_value());
}
