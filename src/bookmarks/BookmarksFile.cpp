#include "bookmarks/BookmarksFile.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Log.h"
#include "platform/SafeFile.h"
#include "plist/BinaryPlist.h"
#include "plist/PlistWriter.h"
#include "plist/XmlReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tidybook {

std::unique_ptr<XmlTree> parseBookmarksData(const QByteArray &bytes, QString *error)
{
    if (BinaryPlistReader::looksBinary(bytes))
        return BinaryPlistReader::parse(bytes, error);
    return XmlReader::parse(bytes, error);
}

std::unique_ptr<XmlTree> readBookmarksFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("could not open %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    if (file.size() >= (qint64(1) << 31) - 1) {
        if (error)
            *error = QStringLiteral("%1 is too large to be a bookmarks file").arg(path);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("could not read %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    return parseBookmarksData(bytes, error);
}

bool writeBookmarksFile(const XmlTree &tree, const QString &path, QString *error, const std::optional<FileStamp> &expected,
                        bool *conflict)
{
    QString reason;
    SafeWriteOptions options;
    options.backupFolder = bookmarksBackupFolder();
    options.keepBackups = kBackupsKept;
    options.expected = expected;
    const PlistFormat format = tree.sourceFormat() == XmlTree::SourceFormat::Binary ? PlistFormat::Binary : PlistFormat::Xml;
    const auto produce = [&tree, format](ByteSink &sink, QString *produceError) {
        QString why;
        if (writePropertyList(tree, format, sink, &why))
            return true;
        *produceError = QStringLiteral("the bookmarks could not be turned back into a property list: %1").arg(why);
        return false;
    };
    if (!writeFileSafely(path, produce, options, &reason, conflict)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

int countBookmarks(const XmlTree &tree)
{
    int count = 0;
    for (std::uint32_t i = 0; i < tree.nodeCount(); ++i) {
        const XmlNode node = tree.node(i);
        if (!node.isElement("array") || !node.isInTree())
            continue;
        for (XmlNode child = node.firstChild(); child; child = child.nextSibling()) {
            const TargetString target = GetTargetString(child, kSortByURL);
            if (target.text && !target.isFolder)
                ++count;
        }
    }
    return count;
}

QList<BookmarksBackup> bookmarksBackups(const QString &bookmarksPath)
{
    QList<BookmarksBackup> result;
    const QString stem = QFileInfo(bookmarksPath).completeBaseName();
    for (const QString &path : backupsInFolder(bookmarksBackupFolder(), QFileInfo(bookmarksPath).fileName())) {
        const QFileInfo info(path);
        BookmarksBackup backup;
        backup.path = path;
        backup.size = info.size();
        // "<stem>-yyyyMMdd-HHmmss-zzz.<suffix>"
        backup.taken = QDateTime::fromString(info.completeBaseName().mid(stem.size() + 1, 19),
                                             QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        if (!backup.taken.isValid())
            backup.taken = info.lastModified();
        result << backup;
    }
    return result;
}

bool restoreBookmarksBackup(const QString &backupPath, const QString &bookmarksPath, QString *error)
{
    QFile file(backupPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("could not open the backup %1: %2").arg(backupPath, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    QString reason;
    if (!parseBookmarksData(bytes, &reason)) {
        if (error)
            *error = QStringLiteral("the backup %1 does not read as a bookmarks file (%2); nothing was changed")
                         .arg(backupPath, reason);
        return false;
    }
    SafeWriteOptions options;
    options.backupFolder = bookmarksBackupFolder();
    options.keepBackups = kBackupsKept;
    return writeFileSafely(bookmarksPath, bytes, options, error);
}

QString defaultBookmarksFilePath() { return QDir::homePath() + QStringLiteral("/Library/Safari/Bookmarks.plist"); }

QString bookmarksBackupFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tidybook/backups");
}

} // namespace tidybook
