#include "platform/FileLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace tidybook {

namespace {

constexpr int kMaxLinks = 40;

QString linkTarget(const QString &link)
{
    std::vector<char> buffer(4096);
    const QByteArray native = QFile::encodeName(link);
    for (;;) {
        const ssize_t n = ::readlink(native.constData(), buffer.data(), buffer.size());
        if (n < 0)
            return QString();
        if (static_cast<size_t>(n) < buffer.size())
            return QFile::decodeName(QByteArray(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

// The owner of what path points at, links followed: the file, or the nearest folder above it
// that exists.
uid_t ownerOfPlace(QString path)
{
    struct stat st;
    while (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return 0;
        path = parent;
    }
    return st.st_uid;
}

} // namespace

bool runningAsRoot() { return ::geteuid() == 0; }

QString resolvedFilePath(const QString &path, QString *error)
{
    QString scratch;
    QString &message = error ? *error : scratch;
    QStringList pending = QDir::cleanPath(QFileInfo(path).absoluteFilePath()).split(u'/', Qt::SkipEmptyParts);
    QString done; // resolved so far, free of links; empty: the root folder
    int links = 0;
    const bool asRoot = runningAsRoot();
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == u".")
            continue;
        if (part == u"..") {
            // done holds no link, so its parent is its lexical parent.
            done = done.left(std::max<qsizetype>(0, done.lastIndexOf(u'/')));
            continue;
        }
        const QString candidate = done + u'/' + part;
        struct stat st;
        if (::lstat(QFile::encodeName(candidate).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            done = candidate; // a file or folder, or nothing yet (the file may be about to be made)
            continue;
        }
        if (++links > kMaxLinks) {
            message = QStringLiteral("%1 leads through too many symbolic links (or a loop of them)").arg(path);
            return QString();
        }
        const QString target = linkTarget(candidate);
        if (target.isEmpty()) {
            message = QStringLiteral("could not read the symbolic link %1").arg(candidate);
            return QString();
        }
        const QString pointedAt = QDir::isAbsolutePath(target) ? target : done + u'/' + target;
        if (asRoot && st.st_uid != 0 && ownerOfPlace(pointedAt) != st.st_uid) {
            message = QStringLiteral("%1 is a symbolic link that another user owns, into a place that is not theirs; "
                                     "running as root, Tidybook does not follow it")
                          .arg(candidate);
            return QString();
        }
        if (QDir::isAbsolutePath(target))
            done.clear();
        pending = target.split(u'/', Qt::SkipEmptyParts) + pending;
    }
    return done.isEmpty() ? QStringLiteral("/") : done;
}

} // namespace tidybook
