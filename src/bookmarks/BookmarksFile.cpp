/*
 * Reads, checks, writes, counts and restores the bookmarks file. A read follows the path's links,
 * refuses files of 2^31−1 bytes or more, chooses the binary or XML parser from the bytes, and
 * accepts only a tree whose plist element holds a dictionary with an array. A write renders the
 * tree back in the form it was read in and hands it to writeFileSafely. The safe writer's backup
 * gets a summary naming the operation and how many bookmarks the replaced version held. A restore
 * writes a backup's own bytes the same way, once they read as bookmarks; the backup list reads
 * back those summaries.
 */
#include "bookmarks/BookmarksFile.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Backups.h"
#include "platform/FileLinks.h"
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

namespace {

// The summary each backup carries: "operation" only when one is named, "bookmarks" always, so -1
// is stored as it is and read back as unknown.
SafeWriteOptions backupOptions(const QString &operation, int replacedBookmarks)
{
    SafeWriteOptions options;
    options.backupFolder = bookmarksBackupFolder();
    options.keepBackups = kBackupsKept;
    if (!operation.isEmpty())
        options.backupSummary.insert(QStringLiteral("operation"), operation);
    options.backupSummary.insert(QStringLiteral("bookmarks"), replacedBookmarks);
    return options;
}

} // namespace

std::unique_ptr<XmlTree> parseBookmarksData(const QByteArray &bytes, QString *error)
{
    // Anything not recognised as binary goes to the XML reader, whose error then describes the
    // failure.
    if (BinaryPlistReader::looksBinary(bytes))
        return BinaryPlistReader::parse(bytes, error);
    return XmlReader::parse(bytes, error);
}

std::unique_ptr<XmlTree> readBookmarksData(const QByteArray &bytes, QString *error)
{
    std::unique_ptr<XmlTree> tree = parseBookmarksData(bytes, error);
    // A failed parse passes through with the parser's own message; only a tree that parsed but has
    // the wrong shape gets this one.
    if (tree && !listOfCollections(*tree)) {
        if (error)
            *error = QStringLiteral("it is not a bookmarks file: it holds no dictionary with a list of collections");
        return nullptr;
    }
    return tree;
}

std::unique_ptr<XmlTree> readBookmarksFile(const QString &path, QString *error)
{
    QString why;
    const QString resolved = resolvedFilePath(path, &why);
    QFile file(resolved);
    // An empty resolved path means resolution failed and why holds its reason; otherwise the
    // open's error string is reported.
    if (resolved.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("could not open %1: %2").arg(path, resolved.isEmpty() ? why : file.errorString());
        return nullptr;
    }
    // Refused before readAll, so a huge file is never loaded into memory.
    if (file.size() >= (qint64(1) << 31) - 1) {
        if (error)
            *error = QStringLiteral("%1 is too large to be a bookmarks file").arg(path);
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    // Checked because readAll can return partial data without failing outright.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("could not read %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    return readBookmarksData(bytes, error);
}

XmlNode listOfCollections(const XmlTree &tree)
{
    // Skips children that are not elements (whitespace text, comments) so only the first element
    // at each level counts.
    const auto firstElement = [](XmlNode parent) {
        XmlNode c = parent ? parent.firstChild() : XmlNode();
        while (c && c.kind() != XmlNodeKind::Element)
            c = c.nextSibling();
        return c;
    };
    // document > plist > dictionary > list of collections
    const XmlNode plist = firstElement(tree.root());
    const XmlNode top = plist && plist.isElement("plist") ? firstElement(plist) : XmlNode();
    if (!top || !top.isElement("dict"))
        return XmlNode();
    // The first array directly in the dictionary is taken, whichever key comes before it.
    for (XmlNode c = top.firstChild(); c; c = c.nextSibling())
        if (c.isElement("array"))
            return c;
    return XmlNode();
}

bool writeBookmarksFile(const XmlTree &tree, const QString &path, QString *error, const std::optional<FileStamp> &expected,
                        bool *conflict, const QString &operation, int replacedBookmarks)
{
    QString reason;
    SafeWriteOptions options = backupOptions(operation, replacedBookmarks);
    options.expected = expected;
    // A tree read from a binary file is written binary; every other tree is written as XML.
    const PlistFormat format = tree.sourceFormat() == XmlTree::SourceFormat::Binary ? PlistFormat::Binary : PlistFormat::Xml;
    // The safe writer calls this to fill its temporary file; a rendering failure becomes the
    // write's reason, and the file stays as it was.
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
        // Nodes no longer in the tree are skipped, so items removed from the tree are not counted.
        if (!node.isElement("array") || !node.isInTree())
            continue;
        for (XmlNode child = node.firstChild(); child; child = child.nextSibling()) {
            // With kSortByURL a folder's walk stops at its name (isFolder) and a bookmark's at its
            // URLString; children with neither yield no text and are not counted.
            const TargetString target = GetTargetString(child, kSortByURL);
            if (target.text && !target.isFolder)
                ++count;
        }
    }
    return count;
}

QList<BookmarksBackup> bookmarksBackups(const QString &bookmarksPath)
{
    QString ignored;
    const QString resolved = resolvedFilePath(bookmarksPath, &ignored);
    if (resolved.isEmpty())
        return {};
    // Copies named by the file's name alone are most likely the default file's.
    const bool unnumbered = resolved == resolvedFilePath(defaultBookmarksFilePath(), &ignored);
    QList<BookmarksBackup> result;
    for (const KeptBackup &kept : keptBackups(bookmarksBackupFolder(), resolved, unnumbered)) {
        BookmarksBackup backup;
        backup.path = kept.path;
        backup.taken = kept.taken;
        backup.size = kept.size;
        // A summary without a count reads as -1, the unknown value.
        backup.bookmarks = kept.summary.value(QStringLiteral("bookmarks")).toInt(-1);
        backup.operation = kept.summary.value(QStringLiteral("operation")).toString();
        result << backup;
    }
    return result;
}

bool restoreBookmarksBackup(const QString &backupPath, const QString &bookmarksPath, QString *error,
                            const QString &operation, bool *unreadable, bool *conflict)
{
    QString scratch;
    // message aliases error, or a local string when error is null, so later steps write it without
    // checks.
    QString &message = error ? *error : scratch;
    const auto refuse = [&](const QString &why) {
        message = why;
        if (unreadable)
            *unreadable = true;
        return false;
    };
    // Both flags start false, so every return that does not set them leaves a definite answer.
    if (unreadable)
        *unreadable = false;
    if (conflict)
        *conflict = false;
    QFile file(backupPath);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("could not open the backup %1: %2").arg(backupPath, file.errorString()));
    const QByteArray bytes = file.readAll();
    QString reason;
    if (!readBookmarksData(bytes, &reason))
        return refuse(QStringLiteral("the backup %1 does not read as a bookmarks file (%2); nothing was changed")
                          .arg(backupPath, reason));
    // A refused link returns false with its reason in message but leaves unreadable false.
    if (resolvedFilePath(bookmarksPath, &message).isEmpty())
        return false; // a link that is not to be followed
    // The version being replaced: what it holds goes into its backup's summary, and the write
    // replaces only that version.
    const FileStamp current = fileStamp(bookmarksPath);
    int replacedBookmarks = -1;
    // A missing file is restored with its replaced count left at -1.
    if (current.exists) {
        const std::unique_ptr<XmlTree> replaced = readBookmarksFile(bookmarksPath, &reason);
        // A damaged regular file is still replaced, with count -1; only a link must point at a
        // readable bookmarks file.
        if (replaced)
            replacedBookmarks = countBookmarks(*replaced);
        else if (QFileInfo(bookmarksPath).isSymLink()) // a damaged file may be restored, not what a link points at
            return refuse(QStringLiteral("%1 is a symbolic link to a file that is not a bookmarks file (%2); "
                                         "nothing was changed")
                              .arg(bookmarksPath, reason));
    }
    SafeWriteOptions options = backupOptions(operation, replacedBookmarks);
    // Pins the write to the version stamped above: if another program changes the file in between,
    // writeFileSafely fails and sets conflict.
    options.expected = current;
    // The backup's bytes are written as they are, not re-rendered from the parsed tree.
    return writeFileSafely(bookmarksPath, bytes, options, &message, conflict);
}

QString defaultBookmarksFilePath() { return QDir::homePath() + QStringLiteral("/Library/Safari/Bookmarks.plist"); }

QString bookmarksBackupFolder()
{
    // Under the generic data location, e.g. ~/.local/share/Tidybook/backups on Linux.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tidybook/backups");
}

} // namespace tidybook
