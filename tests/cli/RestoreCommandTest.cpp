/*
 * Runs the built program's "restore" command: listing backups, restoring one by number, undoing
 * that restore, and refusing bad choices with exit codes 2 and 3 while the file stays unchanged.
 */
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// Appends --file and the path after the command words, so each call names the copied file.
QStringList withFile(const QString &path, QStringList args)
{
    args << QStringLiteral("--file") << path;
    return args;
}

} // namespace

TEST(RestoreCommand, ListsAndRestoresBackupsKeepingTheReplacedFile)
{
    QTemporaryDir dir;
    const QString path = test::copyFixture(QStringLiteral("../../examples/Bookmarks.plist"), dir.path());
    const QByteArray original = test::readFile(path);
    QByteArray out;
    QByteArray err;
    // Each of the two sorts leaves a backup of the file it replaced. The second sort runs with a
    // changed setting, so the file at the end differs from the original.
    ASSERT_EQ(test::runTidybook(withFile(path, {QStringLiteral("sort")}), &out, &err), 0) << err.toStdString();
    ASSERT_EQ(test::runTidybook(withFile(path, {QStringLiteral("sort"), QStringLiteral("--set"), QStringLiteral("keySortBy=1")}),
                                &out, &err),
              0)
        << err.toStdString();
    const QByteArray sortedByAddress = test::readFile(path);
    ASSERT_NE(sortedByAddress, original);

    // The list numbers the backups from 1, so two sorts give lines " 1  " and " 2  ".
    ASSERT_EQ(test::runTidybook(withFile(path, {QStringLiteral("restore"), QStringLiteral("--list")}), &out, &err), 0);
    EXPECT_TRUE(out.contains(" 1  ")) << out.toStdString();
    EXPECT_TRUE(out.contains(" 2  "));
    EXPECT_TRUE(out.contains("27 bookmarks")); // the Reading List entries are bookmarks too

    // Number 2 is the oldest: the file as it was before the first sort.
    ASSERT_EQ(test::runTidybook(withFile(path, {QStringLiteral("restore"), QStringLiteral("2")}), &out, &err), 0)
        << err.toStdString();
    EXPECT_EQ(test::readFile(path), original);
    // The replaced file is the newest backup now, so the restore can be undone.
    ASSERT_EQ(test::runTidybook(withFile(path, {QStringLiteral("restore"), QStringLiteral("1")}), &out, &err), 0);
    // Restoring number 1 brings back the file the previous restore replaced, which is the state
    // after both sorts.
    EXPECT_EQ(test::readFile(path), sortedByAddress);
}

// The fixture is freshly copied and never sorted, so number 7 names no backup. A restore source
// that does not parse exits 3. A number out of range, a missing choice, or --list combined with a
// number each exits 2. Through all of these, the file stays byte for byte as it was.
TEST(RestoreCommand, RefusesBadChoicesAndUnreadableBackups)
{
    QTemporaryDir dir;
    const QString path = test::copyFixture(QStringLiteral("../../examples/Bookmarks.plist"), dir.path());
    const QString garbage = dir.filePath(QStringLiteral("garbage.plist"));
    test::writeFile(garbage, "<plist><dict>");
    const QByteArray before = test::readFile(path);
    QByteArray err;
    EXPECT_EQ(test::runTidybook(withFile(path, {QStringLiteral("restore"), garbage}), nullptr, &err), 3);
    EXPECT_TRUE(err.contains("does not read as a bookmarks file")) << err.toStdString();
    EXPECT_EQ(test::runTidybook(withFile(path, {QStringLiteral("restore"), QStringLiteral("7")}), nullptr, &err), 2);
    EXPECT_EQ(test::runTidybook(withFile(path, {QStringLiteral("restore")}), nullptr, &err), 2);
    EXPECT_EQ(test::runTidybook(withFile(path, {QStringLiteral("restore"), QStringLiteral("--list"), QStringLiteral("1")}),
                                nullptr, &err),
              2);
    EXPECT_EQ(test::readFile(path), before);
}
