// The main of every test program: a private home folder (so that preferences, backups and the
// help book never touch the real user's), a private crontab spool where the system allows one,
// a fixed time zone and locale, no display of the session's own, and Qt's offscreen platform for
// windows.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#ifdef TIDYBOOK_TEST_WIDGETS
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#ifdef __linux__
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {

// Gives this process (and the programs it starts: crontab, Tidybook) a crontab spool of its own,
// an empty file system mounted over the system's in a mount namespace of the process's own, so
// that no test reads or writes a real crontab and test programs running side by side cannot
// disturb each other. Needs root; elsewhere the tests use the real spool and put back what they
// found. Must run while the process has one thread.
void usePrivateCrontabSpool()
{
#ifdef __linux__
    const char *spool = "/var/spool/cron/crontabs";
    if (::geteuid() != 0 || ::access(spool, F_OK) != 0)
        return;
    if (::unshare(CLONE_NEWNS) != 0)
        return;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    if (::mount("tidybook-crontabs", spool, "tmpfs", 0, "mode=1730,size=4m") != 0)
        return;
    // The spool's usual group; root's own crontab works without it all the same.
    if (const struct group *crontab = ::getgrnam("crontab"); crontab && ::chown(spool, 0, crontab->gr_gid) != 0)
        std::perror("chown of the private crontab spool");
    ::setenv("TIDYBOOK_TEST_PRIVATE_CRONTAB", "1", 1);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    usePrivateCrontabSpool();
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tidybook-test-XXXXXX"));
    if (!home.isValid())
        return 1;
    const QByteArray path = QFile::encodeName(home.path());
    ::setenv("HOME", path.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QByteArray(path + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", QByteArray(path + "/.local/share").constData(), 1);
    ::setenv("XDG_CACHE_HOME", QByteArray(path + "/.cache").constData(), 1);
    ::setenv("XDG_RUNTIME_DIR", path.constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No display of the session that runs the tests: the schedule's crontab line would carry it.
    for (const char *name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        ::unsetenv(name);
    ::setenv("TZ", "Europe/Berlin", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::tzset();
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TIDYBOOK_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setApplicationName(QStringLiteral("Tidybook"));
    return RUN_ALL_TESTS();
}
