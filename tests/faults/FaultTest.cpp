/*
 * Runs the built program on bookmarks files under disk faults and races, and checks that the file
 * ends up either as it was or fully rewritten. The faults come from small tmpfs mounts, a
 * read-only remount, a file bind-mounted over itself, random kills, a thread that keeps renaming
 * new versions into place, and a crontab replaced by a script that hangs. Tests skip when the
 * process may not mount. Exit status 4 with a message on standard error is the expected refusal.
 */
#include "bookmarks/BookmarksFile.h"
#include "platform/Backups.h"
#include "generator/BookmarkGenerator.h"
#include "plist/PlistWriter.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/mount.h>
#include <thread>

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

// Generates a file with a tenth of its bookmarks duplicated. The fixed default seed gives each
// test the same input on every run.
QByteArray generated(int bookmarks, std::uint32_t seed = 7)
{
    bench::GeneratorOptions options;
    options.bookmarks = bookmarks;
    options.seed = seed;
    options.duplicateFraction = 0.1;
    return bench::generateBookmarksXml(options);
}

// A small file system of its own (unmounted at the end), or a skip when mounting is not allowed.
class Mounted
{
public:
    // Mounts a tmpfs of the given byte size over a fresh temporary folder. Any failure to mount
    // only leaves ok() false.
    explicit Mounted(qint64 bytes)
    {
        m_ok = ::mount("tidybook-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                       QStringLiteral("size=%1").arg(bytes).toLatin1().constData())
               == 0;
    }
    ~Mounted()
    {
        // Detaching unmounts even while something still holds the mount. The temporary folder
        // member is destroyed after this body runs, so it is removed only after the unmount.
        if (m_ok)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_dir.path(); }
    // Remounts the same file system read-only in place, keeping the file already written there.
    bool remountReadOnly()
    {
        return ::mount("tidybook-test", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr)
               == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

QStringList sortArgs(const QString &path) { return {QStringLiteral("sort"), QStringLiteral("--file"), path}; }

// Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
// show up.
QStringList entries(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

} // namespace

TEST(Faults, AFullDiskLeavesTheFileAsItWas)
{
    const QByteArray original = generated(3000);
    // Leaves room for the file and half again, which is too little for a second copy of the same
    // size beside it.
    Mounted disk(original.size() + original.size() / 2);
    if (!disk.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString path = disk.path() + QStringLiteral("/Bookmarks.plist");
    test::writeFile(path, original);
    QByteArray err;
    EXPECT_EQ(test::runTidybook(sortArgs(path), nullptr, &err), 4);
    EXPECT_TRUE(err.contains("the disk is full")) << err.toStdString();
    EXPECT_EQ(test::readFile(path), original);
    // Besides the original being unchanged, no partial or temporary file may be left in the
    // folder.
    EXPECT_EQ(entries(disk.path()), QStringList{QStringLiteral("Bookmarks.plist")});
}

TEST(Faults, AReadOnlyFolderLeavesTheFileAsItWas)
{
    const QByteArray original = generated(500);
    Mounted disk(4 * original.size());
    if (!disk.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    const QString path = disk.path() + QStringLiteral("/Bookmarks.plist");
    test::writeFile(path, original);
    // The file is written before the remount, so only the save can fail.
    ASSERT_TRUE(disk.remountReadOnly());
    QByteArray err;
    EXPECT_EQ(test::runTidybook(sortArgs(path), nullptr, &err), 4);
    EXPECT_TRUE(err.contains("read-only")) << err.toStdString();
    EXPECT_EQ(test::readFile(path), original);
}

TEST(Faults, AFailedRenameLeavesTheFileAsItWas)
{
    // A file mounted over itself cannot be replaced by a rename.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks.plist"));
    const QByteArray original = generated(500);
    test::writeFile(path, original);
    const QByteArray native = QFile::encodeName(path);
    // Binding the file onto itself turns its path into a mount point, and a rename over a mount
    // point fails.
    if (::mount(native.constData(), native.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here";
    QByteArray err;
    EXPECT_EQ(test::runTidybook(sortArgs(path), nullptr, &err), 4);
    EXPECT_TRUE(err.contains("could not replace")) << err.toStdString();
    ::umount2(native.constData(), MNT_DETACH);
    // The bind is undone before this check, so the file read is the one lying beneath the mount.
    EXPECT_EQ(test::readFile(path), original);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("Bookmarks.plist")});
}

TEST(Faults, ABackupOnAnotherDiskIsACopy)
{
    // 8 MiB, ample for one backup of a 500-bookmark file.
    Mounted backups(8 << 20);
    if (!backups.ok())
        GTEST_SKIP() << "cannot mount a small file system here";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks.plist"));
    const QByteArray original = generated(500);
    test::writeFile(path, original);
    QByteArray err;
    // Pointing XDG_DATA_HOME at the tmpfs puts the backups folder on another device than the
    // bookmarks file. The backup therefore cannot be a rename or hard link of it, and the device
    // check below confirms that the two devices differ.
    ASSERT_EQ(test::runTidybook(sortArgs(path), nullptr, &err, {QStringLiteral("XDG_DATA_HOME=") + backups.path()}), 0)
        << err.toStdString();
    const QList<KeptBackup> kept = keptBackups(backups.path() + QStringLiteral("/Tidybook/backups"), path);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(test::readFile(kept.front().path), original);
    EXPECT_NE(fileStamp(kept.front().path).device, fileStamp(path).device);
}

TEST(Faults, AKillAtAnyMomentLeavesTheOldOrTheNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks.plist"));
    const QByteArray original = generated(20000);
    // What a complete sort writes.
    test::writeFile(path, original);
    QElapsedTimer clock;
    clock.start();
    // Times one complete sort, which bounds the random kill delays below.
    ASSERT_EQ(test::runTidybook(sortArgs(path)), 0);
    const qint64 fullRun = clock.elapsed();
    const QByteArray sorted = test::readFile(path);
    ASSERT_NE(sorted, original);

    int old = 0;
    int complete = 0;
    for (int run = 0; run < 40; ++run) {
        test::writeFile(path, original);
        QProcess process;
        process.start(test::tidybookExecutable(), sortArgs(path));
        ASSERT_TRUE(process.waitForStarted());
        // Some delays reach up to 20 ms past the measured run, so a few kills land after the sort
        // has finished. Both outcomes are acceptable.
        const int delay = QRandomGenerator::global()->bounded(static_cast<int>(fullRun) + 20);
        QThread::msleep(static_cast<unsigned long>(delay));
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
        const QByteArray now = test::readFile(path);
        // Any mixture of the two contents, such as a truncated or half-written file, fails here.
        ASSERT_TRUE(now == original || now == sorted) << "run " << run << " killed after " << delay << " ms";
        ++(now == original ? old : complete);
    }
    EXPECT_GT(old + complete, 0);
}

TEST(Faults, ABrowserRewritingTheFileIsNeverSilentlyOverwritten)
{
    // The browser writes unsorted files whose first bookmark's title is the number of the write,
    // each by writing a new file and renaming it into place. Before each write it checks that
    // the file still holds its last number: a sort keeps every title, so only a write made from
    // an older version could have lost it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Bookmarks.plist"));
    const QByteArray unsorted = generated(300, 3);
    // Finds the text of the first title: the span between the "<string>" after the first title key
    // and its closing tag. The 8 is the length of "<string>".
    const qsizetype start = unsorted.indexOf("<string>", unsorted.indexOf("<key>title</key>")) + 8;
    const qsizetype end = unsorted.indexOf("</string>", start);
    const auto version = [&](int n) {
        return QByteArray(unsorted).replace(start, end - start, QByteArray("marker-" + QByteArray::number(n)));
    };
    const auto holds = [&](int n) {
        // The "<" after the number keeps marker-1 from matching inside marker-12.
        return test::readFile(path).contains(QByteArray("marker-" + QByteArray::number(n) + "<"));
    };
    test::writeFile(path, version(0));
    std::atomic<bool> stop = false;
    std::atomic<int> browserWrites = 0;
    std::atomic<int> lostWrites = 0;
    std::thread browser([&] {
        const QString temporary = path + QStringLiteral(".browser");
        // The comma expression sleeps 5 ms and then checks again, and only a second miss counts as
        // a lost write.
        for (int last = 0; !stop; ++last) {
            // A swap that is being undone lasts microseconds: look twice before calling it lost.
            if (!holds(last) && (QThread::msleep(5), !holds(last)))
                ++lostWrites;
            // The new version is written beside the file and renamed into place, so the file is
            // replaced in one step.
            test::writeFile(temporary, version(last + 1));
            ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
            ++browserWrites;
            QThread::msleep(QRandomGenerator::global()->bounded(1, 15));
        }
    });
    int written = 0;
    int refused = 0;
    for (int run = 0; run < 60; ++run) {
        QByteArray err;
        // Each sort either writes (status 0) or refuses with status 4 and that message because the
        // file changed under it. Any other result fails the test.
        const int status = test::runTidybook(sortArgs(path), nullptr, &err);
        if (status == 0)
            ++written;
        else if (status == 4 && err.contains("changed by another program"))
            ++refused;
        else
            ADD_FAILURE() << "status " << status << ": " << err.toStdString();
    }
    stop = true;
    browser.join();
    // Zero lost writes means no sort ever replaced a browser write with content sorted from an
    // older version.
    EXPECT_EQ(lostWrites, 0);
    EXPECT_GT(browserWrites, 0);
    EXPECT_GT(written + refused, 0);
}

// Only the schedule needs the crontab: with a crontab program that never answers, sort and dupes
// do not start it at all, and prefs gives up on it after a few seconds with a message.
TEST(Faults, AHangingCrontabStallsNoCommand)
{
    // The crontab program is replaced only inside this test's own mount namespace (which the
    // test main makes), never the system's.
    const bool ownNamespace = qgetenv("TIDYBOOK_TEST_PRIVATE_CRONTAB") == "1"
                              && QFile::symLinkTarget(QStringLiteral("/proc/self/ns/mnt"))
                                     != QFile::symLinkTarget(QStringLiteral("/proc/1/ns/mnt"));
    if (!ownNamespace)
        GTEST_SKIP() << "no mount namespace of this test's own";
    QTemporaryDir dir;
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString hanging = dir.filePath(QStringLiteral("crontab"));
    // The script appends its arguments to the "started" file and then sleeps for 60 s, so any
    // start is detectable and any wait on it hangs.
    test::writeFile(hanging, "#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(started) + "'\nexec sleep 60\n");
    QFile::setPermissions(hanging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::mount(QFile::encodeName(hanging).constData(), "/usr/bin/crontab", nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here";
    // The guard removes the bind mount even when an assertion returns early.
    const auto unmount = qScopeGuard([] { ::umount2("/usr/bin/crontab", MNT_DETACH); });

    const QString path = dir.filePath(QStringLiteral("Bookmarks.plist"));
    test::writeFile(path, generated(300));
    const QStringList dupesArgs{QStringLiteral("dupes"), QStringLiteral("--file"), path};
    for (const QStringList &args : {sortArgs(path), dupesArgs}) {
        QByteArray err;
        // Each run gets 20000 ms, well under the script's 60-second sleep, so a run that waited on
        // the crontab would fail.
        EXPECT_EQ(test::runTidybook(args, nullptr, &err, {}, 20000), 0)
            << args.first().toStdString() << err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(started)) << "the crontab program was started";

    QByteArray out;
    QByteArray err;
    EXPECT_EQ(test::runTidybook({QStringLiteral("prefs")}, &out, &err, {}, 20000), 0);
    // prefs must give up after three seconds, name the unanswered program and still print that no
    // sort is scheduled.
    EXPECT_TRUE(err.contains("the crontab could not be read (/usr/bin/crontab did not answer within 3 seconds"))
        << err.toStdString();
    EXPECT_TRUE(out.contains("# no daily sort is scheduled")) << out.toStdString();
}
