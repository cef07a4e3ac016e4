#include "platform/SafeFile.h"

#include "platform/Backups.h"
#include "platform/Clock.h"
#include "platform/FileLinks.h"
#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif
#ifdef __APPLE__
#include <copyfile.h>
#endif

namespace tidybook {

namespace {

SafeWriteStep gFailStep = SafeWriteStep::None;
int gFailErrno = 0;
std::function<void(const QString &)> gBeforeReplacement;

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

// How the temporary files beside a file are named: "<stem>TempOut.<suffix>.XXXXXX".
QString temporaryStem(const QFileInfo &info)
{
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral("TempOut.") + info.suffix();
}

// A temporary file being written, or written and waiting to take its place. The lock (a
// descriptor with an exclusive flock) stays held until the write is over, so that another run's
// removeAbandonedTemporaries can tell it from one that a killed run left.
class Temporary final
{
public:
    Temporary() = default;
    Temporary(QString name, int lockFd) : m_name(std::move(name)), m_lockFd(lockFd) {}
    Temporary(Temporary &&other) noexcept : m_name(std::move(other.m_name)), m_lockFd(std::exchange(other.m_lockFd, -1))
    {
    }
    Temporary &operator=(Temporary &&other) noexcept
    {
        release();
        m_name = std::move(other.m_name);
        m_lockFd = std::exchange(other.m_lockFd, -1);
        return *this;
    }
    ~Temporary() { release(); }
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    bool isValid() const { return m_lockFd >= 0; }
    const QString &name() const { return m_name; }
    QByteArray nativeName() const { return QFile::encodeName(m_name); }
    // Removes the file (when it is still there under its name) and lets go of the lock.
    void remove()
    {
        if (isValid())
            ::unlink(nativeName().constData());
        release();
    }
    // Lets go of the lock, leaving whatever the name now holds.
    void release()
    {
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        m_lockFd = -1;
    }

private:
    QString m_name;
    int m_lockFd = -1;
};

mode_t processUmask()
{
#ifdef __linux__
    // Read without changing it (changing it, even for a moment, would race other threads).
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return static_cast<mode_t>(line.mid(6).trimmed().toUInt(nullptr, 8));
    }
#endif
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// Gives the new file (open as fd) what the replaced file has besides its bytes: owner and group
// (where the process may: root always, a user only to a group of theirs), extended attributes
// and the access control list (which the system keeps as one). Returns an error text, empty on
// success.
QString copyAttributes(int fd, const QString &from, const struct stat &st)
{
    struct stat now;
    // Only root may give a file away; a user's new file keeps what it can (their own group may
    // differ from the old file's).
    if (::fstat(fd, &now) == 0 && (now.st_uid != st.st_uid || now.st_gid != st.st_gid)
        && ::fchown(fd, st.st_uid, st.st_gid) != 0 && runningAsRoot())
        return QStringLiteral("could not give the new file the owner of the old one: %1").arg(describe(errno));
    const QByteArray source = QFile::encodeName(from);
#ifdef __linux__
    ssize_t size = ::listxattr(source.constData(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP
                   ? QString()
                   : QStringLiteral("could not read the extended attributes of %1: %2").arg(from, describe(errno));
    QByteArray names(static_cast<qsizetype>(size), '\0');
    size = ::listxattr(source.constData(), names.data(), static_cast<size_t>(names.size()));
    if (size < 0)
        return QStringLiteral("could not read the extended attributes of %1: %2").arg(from, describe(errno));
    names.truncate(size);
    for (const QByteArray &name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::getxattr(source.constData(), name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(length, 0), '\0');
        if (length < 0
            || ::getxattr(source.constData(), name.constData(), value.data(), static_cast<size_t>(value.size())) < 0
            || ::fsetxattr(fd, name.constData(), value.constData(), static_cast<size_t>(value.size()), 0) != 0) {
            // Security labels are the system's to give; a new file gets its own.
            if (name.startsWith("security.") || errno == ENOTSUP)
                continue;
            return QStringLiteral("could not give the new file the attribute %1 of the old one: %2")
                .arg(QString::fromLatin1(name), describe(errno));
        }
    }
#elif defined(__APPLE__)
    const int sourceFd = ::open(source.constData(), O_RDONLY);
    if (sourceFd < 0 || ::fcopyfile(sourceFd, fd, nullptr, COPYFILE_ACL | COPYFILE_XATTR) != 0) {
        const int e = errno;
        if (sourceFd >= 0)
            ::close(sourceFd);
        return QStringLiteral("could not give the new file the attributes of the old one: %1").arg(describe(e));
    }
    ::close(sourceFd);
#endif
    return QString();
}

// Writes the produced bytes to a new temporary file beside path, with the given mode and, when
// like is given, the attributes of that file. Returns it (locked), or an invalid one with error set.
Temporary writeTemporary(const QString &path, const ByteProducer &produce, mode_t mode, const struct stat *like,
                         QString *error)
{
    const QFileInfo info(path);
    int fd = -1;
    QByteArray pattern;
    for (int attempt = 0; fd < 0 && attempt < 3; ++attempt) {
        pattern = QFile::encodeName(temporaryStem(info) + QStringLiteral(".XXXXXX"));
        if (const int e = injected(SafeWriteStep::CreateTemporary)) {
            errno = e;
            break;
        }
        fd = ::mkstemp(pattern.data());
        if (fd < 0)
            break;
        ::flock(fd, LOCK_EX);
        // Another run may have taken it for abandoned between its making and the lock: make another.
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            errno = EAGAIN;
        }
    }
    if (fd < 0) {
        *error = QStringLiteral("could not create a temporary file in %1: %2").arg(info.absolutePath(), describe(errno));
        return Temporary();
    }
    const QString name = QFile::decodeName(pattern);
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
        return Temporary();
    } else if (like) {
        if (const QString why = copyAttributes(fd, path, *like); !why.isEmpty()) {
            ::close(fd);
            ::unlink(pattern.constData());
            *error = why;
            return Temporary();
        }
    }
    if (step.isEmpty() && ::fchmod(fd, mode) != 0) {
        errorNumber = errno;
        step = QStringLiteral("could not set the temporary file's permissions");
    } else if (step.isEmpty() && ((errorNumber = injected(SafeWriteStep::Sync)) != 0 || ::fsync(fd) != 0)) {
        if (!errorNumber)
            errorNumber = errno;
        step = QStringLiteral("could not flush the temporary file to disk");
    }
    // The lock lives on in a second descriptor of the same open file.
    const int lockFd = ::dup(fd);
    int closeError = injected(SafeWriteStep::Close);
    if (::close(fd) != 0 && !closeError)
        closeError = errno;
    if (step.isEmpty() && closeError) {
        errorNumber = closeError;
        step = QStringLiteral("could not close the temporary file");
    }
    if (step.isEmpty() && lockFd < 0) {
        errorNumber = errno;
        step = QStringLiteral("could not keep the temporary file locked");
    }
    Temporary temporary(name, lockFd);
    if (!step.isEmpty()) {
        temporary.remove();
        *error = step + QStringLiteral(": ") + describe(errorNumber);
        return Temporary();
    }
    return temporary;
}

ByteProducer bytesProducer(const QByteArray &bytes)
{
    return [bytes](ByteSink &sink, QString *) { return sink.write(bytes.constData(), static_cast<std::size_t>(bytes.size())); };
}

ByteProducer fileProducer(QFile &in)
{
    return [&in](ByteSink &sink, QString *readError) {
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
    };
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

// Gives the file at source a new name in folder, the next free sequence number's: a second
// name for the same file (no copying, however large) where the folder shares its disk, a copy
// where not. Returns the name, or an empty string with error set.
QString linkAsNextCopy(const QString &source, const QString &folder, const QString &fileName, const QDateTime &taken,
                       QString *error)
{
    const auto linkAs = [&](const QString &from, int *errorNumber) {
        for (qint64 sequence = backups::nextSequence(folder, fileName);; ++sequence) {
            const QString name = backups::copyName(folder, fileName, sequence, taken);
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(name).constData()) == 0)
                return name;
            if (errno != EEXIST) { // another run took the number: take the next one
                *errorNumber = errno;
                return QString();
            }
        }
    };
    int errorNumber = 0;
    QString name = linkAs(source, &errorNumber);
    if (!name.isEmpty())
        return name;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return QString();
    }
    Temporary copy = writeTemporary(folder + u'/' + fileName, fileProducer(in), 0600, nullptr, error);
    if (!copy.isValid())
        return QString();
    name = linkAs(copy.name(), &errorNumber);
    copy.remove();
    if (name.isEmpty())
        *error = describe(errorNumber);
    else
        backups::giveToFolderOwner(name);
    return name;
}

// A backup kept for a replacement: a new copy, or the newest one when it already held the bytes
// being replaced.
struct Backup
{
    QString path;
    bool isNew = false;
    QString folder;
};

// Keeps the file at path among its backups before it is replaced. The backup is a second name
// for the same file where the folders share a disk (the replacement gives the path a new file,
// so the old one lives on under the backup's name), a copy where not.
bool keepBackup(const QString &path, const SafeWriteOptions &options, QString *error, Backup *made)
{
    if (!QFile::exists(path))
        return true; // nothing to keep yet
    if (const int e = injected(SafeWriteStep::Backup)) {
        *error = QStringLiteral("could not keep a backup of the bookmarks file: %1").arg(describe(e));
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    made->folder = backupFolderOf(options.backupFolder, path);
    const QList<KeptBackup> existing = keptBackups(options.backupFolder, path);
    if (!existing.isEmpty()) {
        const FileStamp newest = fileStamp(existing.front().path);
        const FileStamp current = fileStamp(path);
        if ((newest.inode == current.inode && newest.device == current.device)
            || sameContents(existing.front().path, path)) {
            made->path = existing.front().path; // it already holds these bytes
            return true;
        }
    }
    if (!backups::makeFolder(made->folder)) {
        *error = QStringLiteral("could not create the backup folder %1").arg(made->folder);
        return false;
    }
    removeAbandonedTemporaries(made->folder + u'/' + fileName); // of copies to another disk
    QString why;
    made->path = linkAsNextCopy(path, made->folder, fileName, currentDateTime().toUTC(), &why);
    if (made->path.isEmpty()) {
        *error = QStringLiteral("could not keep a backup of the bookmarks file: %1").arg(why);
        return false;
    }
    made->isNew = true;
    syncFolder(made->folder);
    return true;
}

// Where the file cannot be changed whoever asks: no write permission for its owner, or a lock
// of the file system (immutable, append-only). Returns why, or an empty string.
QString whyUnchangeable(const QString &path, const struct stat &st)
{
    if ((st.st_mode & S_IWUSR) == 0)
        return QStringLiteral("%1 is read-only; Tidybook leaves it as it is (make it writable to let Tidybook change it)")
            .arg(path);
    bool locked = false;
#ifdef __APPLE__
    locked = (st.st_flags & (UF_IMMUTABLE | SF_IMMUTABLE | UF_APPEND | SF_APPEND)) != 0;
#elif defined(__linux__)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd >= 0) {
        int flags = 0;
        locked = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
        ::close(fd);
    }
#endif
    if (locked)
        return QStringLiteral("%1 is locked, so it is read-only; Tidybook leaves it as it is (unlock it to let Tidybook "
                              "change it)")
            .arg(path);
    return QString();
}

// Swaps the two files in one step; 0 or the error number (EINVAL, ENOSYS or ENOTSUP where the
// file system cannot).
int swapFiles(const QByteArray &a, const QByteArray &b)
{
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#elif defined(__APPLE__)
    return ::renamex_np(a.constData(), b.constData(), RENAME_SWAP) == 0 ? 0 : errno;
#else
    return ENOSYS;
#endif
}

// Another program's write, as the environment variable of setBeforeReplacementForTesting asks.
void writeAsAnotherProgram(const QString &path, const QString &source)
{
    QFile in(source);
    const QString temporary = path + QStringLiteral(".other-program");
    QFile out(temporary);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(in.readAll()) < 0 || !out.flush())
        return;
    out.close();
    ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
}

void beforeReplacement(const QString &path)
{
    if (gBeforeReplacement)
        gBeforeReplacement(path);
    if (const QString source = qEnvironmentVariable("TIDYBOOK_TEST_WRITE_BEFORE_REPLACING"); !source.isEmpty())
        writeAsAnotherProgram(path, source);
}

// Removes the abandoned temporaries in folder whose names match.
void removeUnlockedFiles(const QString &folder, const QRegularExpression &pattern)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened;
        struct stat named;
        // Held by a running write: its lock. Otherwise it is removed, when the name still
        // names the file that was opened.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(native.constData(), &named) == 0
            && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev && S_ISREG(named.st_mode)) {
            GVLog(4, "Removing %@, which an interrupted run left behind.", dir.filePath(name));
            ::unlink(native.constData());
        }
        ::close(fd);
    }
}

} // namespace

void removeAbandonedTemporaries(const QString &path)
{
    QString ignored;
    const QString resolved = resolvedFilePath(path, &ignored);
    if (resolved.isEmpty())
        return;
    const QFileInfo info(resolved);
    removeUnlockedFiles(info.absolutePath(),
                        QRegularExpression(u'^' + QRegularExpression::escape(QFileInfo(temporaryStem(info)).fileName())
                                           + QStringLiteral("\\.[A-Za-z0-9]{6}$")));
}

void setSafeWriteFailureForTesting(SafeWriteStep step, int errorNumber)
{
    gFailStep = step;
    gFailErrno = errorNumber;
}

void setBeforeReplacementForTesting(std::function<void(const QString &path)> hook)
{
    gBeforeReplacement = std::move(hook);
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
    QString scratch;
    QString &message = error ? *error : scratch;
    const QString path = resolvedFilePath(givenPath, &message);
    if (path.isEmpty())
        return false;
    struct stat st;
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (replacing && !S_ISREG(st.st_mode)) {
        message = QStringLiteral("%1 is not a file").arg(path);
        return false;
    }
    if (replacing) {
        if (const QString why = whyUnchangeable(path, st); !why.isEmpty()) {
            message = why;
            return false;
        }
    }
    removeAbandonedTemporaries(path);
    const mode_t mode = replacing ? st.st_mode & 07777 : 0666 & ~processUmask();
    GVLog(5, "About to write temp bookmarks file.");
    Temporary temporary = writeTemporary(path, produce, mode, replacing ? &st : nullptr, &message);
    if (!temporary.isValid())
        return false;
    GVLog(5, "Wrote sorted bookmarks to temp output file.");
    const QByteArray temporaryName = temporary.nativeName();
    const QByteArray pathName = QFile::encodeName(path);
    const auto changedMeanwhile = [&] {
        temporary.remove();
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
    Backup backup;
    if (!options.backupFolder.isEmpty() && !keepBackup(path, options, &message, &backup)) {
        temporary.remove();
        return false;
    }
    const auto dropBackup = [&backup] {
        if (backup.isNew) {
            QFile::remove(backup.path);
            QFile::remove(backup.path + QStringLiteral(".json"));
        }
    };
    beforeReplacement(path);
    int renameError = injected(SafeWriteStep::Rename);
    bool replaced = false;
    if (!renameError && options.expected && options.expected->exists) {
        // Swap, then make sure what was swapped out is the version this write replaces.
        const int swapError = swapFiles(temporaryName, pathName);
        if (swapError == 0) {
            if (fileStamp(temporary.name()) != *options.expected) {
                swapFiles(temporaryName, pathName);
                dropBackup();
                return changedMeanwhile();
            }
            replaced = true;
        } else if (swapError != EINVAL && swapError != ENOSYS && swapError != ENOTSUP) {
            renameError = swapError;
        }
        // Otherwise the file system cannot swap: a plain rename after the check above.
    }
    if (!replaced && !renameError && ::rename(temporaryName.constData(), pathName.constData()) != 0)
        renameError = errno;
    if (renameError) {
        temporary.remove();
        dropBackup();
        message = QStringLiteral("could not replace %1 with the new file: %2").arg(path, describe(renameError));
        return false;
    }
    if (replaced)
        temporary.remove(); // what was swapped out: the replaced version, kept as the backup
    else
        temporary.release();
    syncFolder(QFileInfo(path).absolutePath());
    if (!backup.path.isEmpty()) {
        backups::writeSummary(backup.path, path, currentDateTime().toUTC(), QFileInfo(backup.path).size(),
                              options.backupSummary);
        backups::prune(backup.folder, QFileInfo(path).fileName(), options.keepBackups);
    }
    return true;
}

} // namespace tidybook
