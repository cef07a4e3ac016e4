/*
 * Names, lists, summarizes and prunes the copies kept of a file, each file in a folder named after
 * it and a hash of its resolved path. numberedCopies scans such a folder against the exact
 * copy-name pattern and sorts the matches by descending sequence number. keptBackups, nextSequence
 * and prune all rely on that order. A listed copy takes its time from its summary when it can and
 * from its name otherwise. When run as root, folders and summaries are handed to the owner of the
 * folder that holds them.
 */
#include "platform/Backups.h"

#include "platform/FileLinks.h"
#include "platform/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace tidybook {

namespace {

constexpr const char *kTimeFormat = "yyyyMMdd'T'HHmmss";

// The time in a copy's name ("yyyyMMddTHHmmss", or "yyyyMMdd-HHmmss-zzz" in an earlier
// version's local time), in UTC.
QDateTime timeFromName(const QString &text, Qt::TimeSpec zone)
{
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    // For "yyyyMMddTHHmmss", the text from index 16 is empty, so toInt gives 0 milliseconds. For
    // "yyyyMMdd-HHmmss-zzz", characters 9–14 are the time and characters 16–18 are the
    // milliseconds.
    const QTime time = QTime::fromString(text.mid(9, 6), QStringLiteral("HHmmss")).addMSecs(text.mid(16, 3).toInt());
    return QDateTime(date, time, zone).toUTC();
}

// completeBaseName() plus this part rebuilds the name. A name without a suffix gets no trailing
// dot.
QString suffixPart(const QFileInfo &info) { return info.suffix().isEmpty() ? QString() : u'.' + info.suffix(); }

// "<stem>-<sequence>-<time>Z.<suffix>", exactly (a summary "<copy>.json" never matches).
QRegularExpression numberedPattern(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The sequence is capped at 18 digits so that toLongLong always fits in qint64. The "$" anchor
    // rejects "<copy>.json".
    return QRegularExpression(u'^' + QRegularExpression::escape(info.completeBaseName())
                              + QStringLiteral("-(\\d{1,18})-(\\d{8}T\\d{6})Z")
                              + QRegularExpression::escape(suffixPart(info)) + u'$');
}

// What earlier versions named their copies: "<stem>-<local time>.<suffix>" in the backup folder itself.
QRegularExpression unnumberedPattern(const QString &fileName)
{
    const QFileInfo info(fileName);
    return QRegularExpression(u'^' + QRegularExpression::escape(info.completeBaseName())
                              + QStringLiteral("-(\\d{8}-\\d{6}-\\d{3})") + QRegularExpression::escape(suffixPart(info))
                              + u'$');
}

QJsonObject readSummary(const QString &copy)
{
    QFile file(copy + QStringLiteral(".json"));
    // A missing summary, one over 64 KiB, or one that is not a JSON object gives an empty object.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024)
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

struct Numbered
{
    QString name;
    qint64 sequence;
    QString time;
};

QList<Numbered> numberedCopies(const QString &folder, const QString &fileName)
{
    const QRegularExpression pattern = numberedPattern(fileName);
    QList<Numbered> copies;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (m.hasMatch())
            copies << Numbered{name, m.captured(1).toLongLong(), m.captured(2)};
    }
    // Descending sequence puts the newest copy first. nextSequence reads the front, and prune
    // skips the first keep copies.
    std::sort(copies.begin(), copies.end(),
              [](const Numbered &a, const Numbered &b) { return a.sequence > b.sequence; });
    return copies;
}

} // namespace

QString backupFolderOf(const QString &backupRoot, const QString &resolvedPath)
{
    // The key is the first 16 hex digits (8 bytes) of the SHA-256 of the path in file-system
    // encoding. Two "x.html" files in different places therefore get different folders
    // "<root>/x.html-<key>".
    const QByteArray key
        = QCryptographicHash::hash(QFile::encodeName(resolvedPath), QCryptographicHash::Sha256).toHex().left(16);
    return backupRoot + u'/' + QFileInfo(resolvedPath).fileName() + u'-' + QString::fromLatin1(key);
}

QList<KeptBackup> keptBackups(const QString &backupRoot, const QString &path, bool unnumbered)
{
    QString ignored;
    const QString resolvedPath = resolvedFilePath(path, &ignored);
    QList<KeptBackup> result;
    // A path that cannot be resolved has no copies. The resolution error is discarded.
    if (resolvedPath.isEmpty())
        return result;
    const QString fileName = QFileInfo(resolvedPath).fileName();
    const QString folder = backupFolderOf(backupRoot, resolvedPath);
    for (const Numbered &copy : numberedCopies(folder, fileName)) {
        KeptBackup backup;
        backup.path = folder + u'/' + copy.name;
        backup.sequence = copy.sequence;
        backup.size = QFileInfo(backup.path).size();
        backup.summary = readSummary(backup.path);
        backup.taken = QDateTime::fromString(backup.summary.value(QStringLiteral("taken")).toString(),
                                             Qt::ISODateWithMs)
                           .toUTC();
        // A summary without a parsable "taken" falls back to the name's time, which has whole
        // seconds.
        if (!backup.taken.isValid())
            backup.taken = timeFromName(copy.time, Qt::UTC);
        result << backup;
    }
    if (!unnumbered)
        return result;
    const QRegularExpression pattern = unnumberedPattern(fileName);
    QDir root(backupRoot);
    // Within one stem and suffix, the fixed-width time follows the same prefix, so reversed name
    // order is newest first. The sequence of these copies stays -1.
    for (const QString &name : root.entryList(QDir::Files, QDir::Name | QDir::Reversed)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        KeptBackup backup;
        backup.path = root.filePath(name);
        backup.size = QFileInfo(backup.path).size();
        backup.taken = timeFromName(m.captured(1), Qt::LocalTime);
        result << backup;
    }
    return result;
}

namespace backups {

QString copyName(const QString &folder, const QString &fileName, qint64 sequence, const QDateTime &takenUtc)
{
    const QFileInfo info(fileName);
    // The sequence is zero-padded to 6 digits: 7 gives "bookmarks-000007-<time>Z.html" for
    // "bookmarks.html". Larger numbers simply grow longer and still match the pattern.
    return folder + u'/' + info.completeBaseName() + u'-' + QStringLiteral("%1").arg(sequence, 6, 10, QLatin1Char('0'))
           + u'-' + takenUtc.toUTC().toString(QLatin1String(kTimeFormat)) + u'Z' + suffixPart(info);
}

qint64 nextSequence(const QString &folder, const QString &fileName)
{
    const QList<Numbered> copies = numberedCopies(folder, fileName);
    // The number follows the highest kept sequence, not the clock, so a clock set back still
    // yields a newer copy.
    return copies.isEmpty() ? 1 : copies.front().sequence + 1;
}

bool writeSummary(const QString &copy, const QString &resolvedPath, const QDateTime &takenUtc, qint64 size,
                  const QJsonObject &fields)
{
    QJsonObject summary = fields;
    summary.insert(QStringLiteral("file"), resolvedPath);
    summary.insert(QStringLiteral("taken"), takenUtc.toUTC().toString(Qt::ISODateWithMs));
    summary.insert(QStringLiteral("size"), size);
    QSaveFile file(copy + QStringLiteral(".json"));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
    // earlier summary as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(summary).toJson()) < 0 || !file.commit()) {
        GVLog(3, "Could not write the summary of the backup %@: %@", copy, file.errorString());
        return false;
    }
    // Ownership is handed over only after commit, because the committed file is the one that
    // stays.
    giveToFolderOwner(copy + QStringLiteral(".json"));
    return true;
}

void prune(const QString &folder, const QString &fileName, int keep)
{
    const QList<Numbered> copies = numberedCopies(folder, fileName);
    // A keep of 0 or less removes every copy, and a keep beyond the count removes none. A copy
    // without a summary just fails the second remove.
    for (qsizetype i = keep; i < copies.size(); ++i) {
        const QString path = folder + u'/' + copies.at(i).name;
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".json"));
    }
}

bool makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    // The recursion stops at the root, whose absolutePath is itself.
    if (parent != folder && !makeFolder(parent))
        return false;
    // A folder that another process made in the meantime still counts as made.
    if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
        return false;
    giveToFolderOwner(folder);
    return true;
}

void giveToFolderOwner(const QString &path)
{
    if (!runningAsRoot())
        return;
    struct stat folder;
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
        return;
    // lchown changes a symbolic link itself, not its target.
    if (::lchown(QFile::encodeName(path).constData(), folder.st_uid, folder.st_gid) != 0)
        GVLog(3, "Could not give %@ to the owner of its folder.", path);
}

} // namespace backups

} // namespace tidybook
