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
//
// A path that is a symbolic link names the file at the end of its links (resolvedFilePath): that
// file is read and replaced, the link stays, and the backups are that file's.

// The words that say which operation replaced the file, as its backups record them.
inline const QString kOperationSort = QStringLiteral("sort");
inline const QString kOperationDuplicates = QStringLiteral("duplicates"); // the duplicates window's Save, Delete All
inline const QString kOperationRestore = QStringLiteral("restore");
inline const QString kOperationUndo = QStringLiteral("undo");

// The bytes as a property list, whatever its shape.
std::unique_ptr<XmlTree> parseBookmarksData(const QByteArray &bytes, QString *error);
// The bytes as a bookmarks file: a property list whose value is a dictionary holding a list of
// collections (an array). Anything else (an HTML page, a picture, a property list of another
// shape) is refused with a message that says so.
std::unique_ptr<XmlTree> readBookmarksData(const QByteArray &bytes, QString *error);
std::unique_ptr<XmlTree> readBookmarksFile(const QString &path, QString *error);
// The list of collections: the array in the dictionary that is the property list's value.
XmlNode listOfCollections(const XmlTree &tree);

// With an expected stamp (the version that was read), a file that is no longer that version
// (another program wrote it) is left alone: the write fails with conflict set. The backup of the
// replaced file records the operation (one of the words above) and how many bookmarks the
// replaced version held (-1: unknown).
bool writeBookmarksFile(const XmlTree &tree, const QString &path, QString *error,
                        const std::optional<FileStamp> &expected = std::nullopt, bool *conflict = nullptr,
                        const QString &operation = QString(), int replacedBookmarks = -1);

// The number of bookmarks in a tree: the children of item lists whose address the walk finds
// (folders and items without an address are not counted).
int countBookmarks(const XmlTree &tree);

// A kept copy of the bookmarks file, as the safe writer left it before a replacement, with what
// was recorded beside it when it was made (nothing here reads the copy itself).
struct BookmarksBackup
{
    QString path;
    QDateTime taken; // UTC: when the file it holds was replaced
    qint64 size = 0;
    int bookmarks = -1; // -1: unknown
    QString operation;  // the operation that replaced the file (kOperation...); empty: unknown
};
// The backups of the bookmarks file at bookmarksPath, newest first: that file's own (its full
// path, links resolved), then, for the default bookmarks file only, the copies that earlier
// versions kept under its name alone (operation and count unknown).
QList<BookmarksBackup> bookmarksBackups(const QString &bookmarksPath);
// Puts a backup back in place of the bookmarks file, through the safe writer. The backup must
// read as a bookmarks file, and so must the file it replaces when the path is a symbolic link;
// otherwise nothing changes, and unreadable is set. The replaced file is kept among the backups
// first (recorded as made by operation), and it is replaced only while no other program has
// changed it since the restore looked at it (conflict set otherwise).
bool restoreBookmarksBackup(const QString &backupPath, const QString &bookmarksPath, QString *error,
                            const QString &operation = kOperationRestore, bool *unreadable = nullptr,
                            bool *conflict = nullptr);

// The home directory followed by "/Library/Safari/Bookmarks.plist".
QString defaultBookmarksFilePath();
// Where backups of the bookmarks file are kept: the application's data folder.
QString bookmarksBackupFolder();
constexpr int kBackupsKept = 20;

} // namespace tidybook
