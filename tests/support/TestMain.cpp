// The main of every test program: a private home folder (so that preferences, backups and the
// help book never touch the real user's), a fixed time zone and locale, and Qt's offscreen
// platform for windows.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#ifdef TIDYBOOK_TEST_WIDGETS
#include <QApplication>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char **argv)
{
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
