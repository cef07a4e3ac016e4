#pragma once

#include "platform/FileTimes.h"
#include "plist/XmlTree.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tidybook {

// Reading and writing the bookmarks file. The file may be an XML property list (a UTF-8 byte
// order mark accepted) or a binary one; the tree remembers which, and a write renders the same
// form. The write goes through writeFileSafely (temporary file, flush, backup, atomic rename).

std::unique_ptr<XmlTree> parseBookmarksData(const QByteArray &bytes, QString *error);
std::unique_ptr<XmlTree> readBookmarksFile(const QString &path, QString *error);

// With an expected stamp, a file that is no longer that version (another program wrote it) is
// left alone: the write fails with conflict set.
bool writeBookmarksFile(const XmlTree &tree, const QString &path, QString *error,
                        const std::optional<FileStamp> &expected = std::nullopt, bool *conflict = nullptr);

// The number of bookmarks in a tree: the children of item lists whose address the walk finds
// (folders and items without an address are not counted).
int countBookmarks(const XmlTree &tree);

// A kept copy of the bookmarks file, as the safe writer left it before a replacement.
struct BookmarksBackup
{
    QString path;
    QDateTime taken; // local time, from the name
    qint64 size = 0;
};
// The backups of the bookmarks file at bookmarksPath, newest first.
QList<BookmarksBackup> bookmarksBackups(const QString &bookmarksPath);
// Puts a backup back in place of the bookmarks file, through the safe writer: the backup must
// read as a bookmarks file, and the file it replaces is itself kept as a backup first.
bool restoreBookmarksBackup(const QString &backupPath, const QString &bookmarksPath, QString *error);

// The home directory followed by "/Library/Safari/Bookmarks.plist".
QString defaultBookmarksFilePath();
// Where backups of the bookmarks file are kept: the application's data folder.
QString bookmarksBackupFolder();
constexpr int kBackupsKept = 20;

} // namespace tidybook
