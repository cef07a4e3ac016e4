#include "platform/SafeFile.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tidybook {

namespace {

SafeWriteStep gFailStep = SafeWriteStep::None;
int gFailErrno = 0;

// Injected failure for the step, as an errno value (0: none).
int injected(SafeWriteStep step)
{
    if (gFailStep != step)
        return 0;
    return gFailErrno ? gFailErrno : EIO;
}

QString describe(int errorNumber)
{
    if (errorNumber == ENOSPC)
        return QStringLiteral("the disk is full");
    if (errorNumber == EDQUOT)
        return QStringLiteral("the disk quota is used up");
    if (errorNumber == EACCES || errorNumber == EPERM)
        return QStringLiteral("permission denied");
    if (errorNumber == EROFS)
        return QStringLiteral("the disk is read-only");
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

bool writeAll(int fd, const char *data, qsizetype size, int *errorNumber)
{
    if (const int e = injected(SafeWriteStep::Write)) {
        *errorNumber = e;
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<qsizetype>(size, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *errorNumber = errno;
            return false;
        }
        if (n == 0) {
            *errorNumber = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

class FileSink final : public ByteSink
{
public:
    explicit FileSink(int fd) : m_fd(fd) {}
    bool write(const char *data, std::size_t size) override
    {
        if (m_errorNumber)
            return false;
        return writeAll(m_fd, data, static_cast<qsizetype>(size), &m_errorNumber);
    }
    int errorNumber() const { return m_errorNumber; }

private:
    int m_fd;
    int m_errorNumber = 0;
};

// Writes the produced bytes to a new temporary file beside path. Returns its name, or an
// empty string.
// Temporary files that a killed process left behind, from an hour ago or earlier (a younger one
// may belong to a write in progress).
void removeAbandonedTemporaries(const QFileInfo &info)
{
    const QDir folder = info.absoluteDir();
    const QString pattern = info.completeBaseName() + QStringLiteral("TempOut.") + info.suffix() + QStringLiteral(".??????");
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo &stale : folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden))
        if (stale.lastModified() < hourAgo)
            QFile::remove(stale.absoluteFilePath());
}

QString writeTemporary(const QString &path, const ByteProducer &produce, mode_t mode, QString *error)
{
    const QFileInfo info(path);
    removeAbandonedTemporaries(info);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + u'/' + info.completeBaseName()
                                           + QStringLiteral("TempOut.") + info.suffix() + QStringLiteral(".XXXXXX"));
    int fd = -1;
    if (const int e = injected(SafeWriteStep::CreateTemporary)) {
        errno = e;
    } else {
        fd = ::mkstemp(pattern.data());
    }
    if (fd < 0) {
        *error = QStringLiteral("could not create a temporary file in %1: %2").arg(info.absolutePath(), describe(errno));
        return QString();
    }
    const QString temporary = QFile::decodeName(pattern);
    int errorNumber = 0;
    QString step;
    FileSink sink(fd);
    QString producerError;
    const bool produced = produce(sink, &producerError);
    if (sink.errorNumber()) {
        errorNumber = sink.errorNumber();
        step = QStringLiteral("could not write the temporary file");
    } else if (!produced) {
        ::close(fd);
        ::unlink(pattern.constData());
        *error = producerError;
        return QString();
    } else if (::fchmod(fd, mode) != 0 && errno != EPERM) {
        errorNumber = errno;
        step = QStringLiteral("could not set the temporary file's permissions");
    } else if ((errorNumber = injected(SafeWriteStep::Sync)) != 0 || ::fsync(fd) != 0) {
        if (!errorNumber)
            errorNumber = errno;
        step = QStringLiteral("could not flush the temporary file to disk");
    }
    int closeError = injected(SafeWriteStep::Close);
    if (::close(fd) != 0 && !closeError)
        closeError = errno;
    if (step.isEmpty() && closeError) {
        errorNumber = closeError;
        step = QStringLiteral("could not close the temporary file");
    }
    if (!step.isEmpty()) {
        ::unlink(pattern.constData());
        *error = step + QStringLiteral(": ") + describe(errorNumber);
        return QString();
    }
    return temporary;
}

ByteProducer bytesProducer(const QByteArray &bytes)
{
    return [bytes](ByteSink &sink, QString *) { return sink.write(bytes.constData(), static_cast<std::size_t>(bytes.size())); };
}

// Whether two files hold the same bytes, compared a piece at a time.
bool sameContents(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    constexpr qint64 kPiece = 1 << 20;
    while (!first.atEnd()) {
        const QByteArray x = first.read(kPiece);
        if (x.isEmpty() || x != second.read(kPiece))
            return false;
    }
    return true;
}

// Copies a file a piece at a time into a new temporary file beside target, then renames it
// there. Returns an error text, empty on success.
QString copyInto(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QString copyError;
    const QString temporary = writeTemporary(
        target,
        [&in](ByteSink &sink, QString *readError) {
            while (!in.atEnd()) {
                const QByteArray piece = in.read(1 << 20);
                if (piece.isEmpty() && in.error() != QFileDevice::NoError) {
                    *readError = in.errorString();
                    return false;
                }
                if (!sink.write(piece.constData(), static_cast<std::size_t>(piece.size())))
                    return false;
            }
            return true;
        },
        0600, &copyError);
    if (temporary.isEmpty())
        return copyError;
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = describe(errno);
        ::unlink(QFile::encodeName(temporary).constData());
        return why;
    }
    return QString();
}

// Keeps the file at path among the backups before it is replaced. The backup is a second name
// for the same file where the folders share a disk (the replacement gives the path a new file,
// so the old one lives on under the backup's name: no copying, however large), a copy where not.
bool keepBackup(const QString &path, const SafeWriteOptions &options, QString *error, QString *made)
{
    if (!QFile::exists(path))
        return true; // nothing to keep yet
    if (const int e = injected(SafeWriteStep::Backup)) {
        *error = QStringLiteral("could not keep a backup of the bookmarks file: %1").arg(describe(e));
        return false;
    }
    const QFileInfo info(path);
    const QStringList existing = backupsInFolder(options.backupFolder, info.fileName());
    if (!existing.isEmpty()) {
        const FileStamp newest = fileStamp(existing.front());
        const FileStamp current = fileStamp(path);
        if ((newest.inode == current.inode && newest.device == current.device) || sameContents(existing.front(), path))
            return true; // the newest backup already holds these bytes
    }
    if (!QDir().mkpath(options.backupFolder)) {
        *error = QStringLiteral("could not create the backup folder %1").arg(options.backupFolder);
        return false;
    }
    // Names sort by time; a name taken already moves on by a millisecond, so the order holds.
    QDateTime when = currentDateTime();
    QString name;
    do {
        name = options.backupFolder + u'/' + info.completeBaseName() + u'-'
               + when.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + u'.' + info.suffix();
        when = when.addMSecs(1);
    } while (QFile::exists(name));
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(name).constData()) == 0) {
        syncFolder(options.backupFolder);
    } else if (const QString copyError = copyInto(path, name); !copyError.isEmpty()) {
        *error = QStringLiteral("could not keep a backup of the bookmarks file: %1").arg(copyError);
        return false;
    }
    *made = name;
    const QStringList all = backupsInFolder(options.backupFolder, info.fileName());
    for (qsizetype i = options.keepBackups; i < all.size(); ++i)
        QFile::remove(all.at(i));
    return true;
}

} // namespace

QStringList backupsInFolder(const QString &backupFolder, const QString &fileName)
{
    const QFileInfo info(fileName);
    QDir dir(backupFolder);
    QStringList names = dir.entryList({info.completeBaseName() + QStringLiteral("-[0-9]*.") + info.suffix()},
                                      QDir::Files, QDir::Name | QDir::Reversed);
    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    return paths;
}

void setSafeWriteFailureForTesting(SafeWriteStep step, int errorNumber)
{
    gFailStep = step;
    gFailErrno = errorNumber;
}

bool writeFileSafely(const QString &path, const QByteArray &bytes, const SafeWriteOptions &options, QString *error,
                     bool *conflict)
{
    return writeFileSafely(path, bytesProducer(bytes), options, error, conflict);
}

bool writeFileSafely(const QString &givenPath, const ByteProducer &produce, const SafeWriteOptions &options,
                     QString *error, bool *conflict)
{
    if (conflict)
        *conflict = false;
    // A symbolic link is followed: the file it points to is replaced, the link stays.
    const QFileInfo given(givenPath);
    const QString path = given.isSymLink() && !given.canonicalFilePath().isEmpty() ? given.canonicalFilePath() : givenPath;
    QString scratch;
    QString &message = error ? *error : scratch;
    struct stat st;
    mode_t mode = 0644;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        mode = st.st_mode & 07777;
    GVLog(5, "About to write temp bookmarks file.");
    const QString temporary = writeTemporary(path, produce, mode, &message);
    if (temporary.isEmpty())
        return false;
    GVLog(5, "Wrote sorted bookmarks to temp output file.");
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const QByteArray pathName = QFile::encodeName(path);
    const auto changedMeanwhile = [&] {
        ::unlink(temporaryName.constData());
        message = QStringLiteral("%1 was changed by another program while Tidybook was working on it; "
                                 "it has been left as the other program wrote it")
                      .arg(path);
        if (conflict)
            *conflict = true;
        return false;
    };
    if (options.expected && fileStamp(path) != *options.expected)
        return changedMeanwhile();
    // A backup made for a replacement that then fails goes again: linked to the file still in
    // place, it would change along with it.
    QString backup;
    if (!options.backupFolder.isEmpty() && !keepBackup(path, options, &message, &backup)) {
        ::unlink(temporaryName.constData());
        return false;
    }
    const auto dropBackup = [&backup] {
        if (!backup.isEmpty())
            QFile::remove(backup);
    };
    int renameError = injected(SafeWriteStep::Rename);
#ifdef RENAME_EXCHANGE
    if (!renameError && options.expected && options.expected->exists) {
        // Swap, then make sure what was swapped out is the version this write replaces.
        if (::renameat2(AT_FDCWD, temporaryName.constData(), AT_FDCWD, pathName.constData(), RENAME_EXCHANGE) == 0) {
            if (fileStamp(temporary) != *options.expected) {
                ::renameat2(AT_FDCWD, temporaryName.constData(), AT_FDCWD, pathName.constData(), RENAME_EXCHANGE);
                dropBackup();
                return changedMeanwhile();
            }
            ::unlink(temporaryName.constData());
            syncFolder(QFileInfo(path).absolutePath());
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            renameError = errno;
        // Otherwise the file system cannot swap: a plain rename after the check above.
    }
#endif
    if (!renameError && ::rename(temporaryName.constData(), pathName.constData()) != 0)
        renameError = errno;
    if (renameError) {
        ::unlink(temporaryName.constData());
        dropBackup();
        message = QStringLiteral("could not replace %1 with the new file: %2").arg(path, describe(renameError));
        return false;
    }
    syncFolder(QFileInfo(path).absolutePath());
    return true;
}

} // namespace tidybook
