#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace tidybook::bench {

// A home folder of the benchmark's own, so that preferences, window frames and backups never
// touch the user's, with an empty "Library/Safari" in it; windows on Qt's offscreen platform.
// Made before the application object, removed with it.
class PrivateHome final
{
public:
    PrivateHome() : m_home(QDir::tempPath() + QStringLiteral("/tidybook-bench-XXXXXX"))
    {
        const QByteArray path = QFile::encodeName(m_home.path());
        ::setenv("HOME", path.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", QByteArray(path + "/.config").constData(), 1);
        ::setenv("XDG_DATA_HOME", QByteArray(path + "/.local/share").constData(), 1);
        ::setenv("XDG_RUNTIME_DIR", path.constData(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QDir().mkpath(bookmarksFolder());
    }
    bool isValid() const { return m_home.isValid(); }
    QString bookmarksFolder() const { return m_home.path() + QStringLiteral("/Library/Safari"); }

private:
    QTemporaryDir m_home;
};

} // namespace tidybook::bench
