/*
 * Implements the restore command: it parses its arguments, then either lists the kept backups of
 * the bookmarks file or copies one of them back over it. A backup is picked by its 1-based number
 * in the newest-first list that bookmarksBackups returns, by a path that exists, or by the file
 * name of a kept backup. restoreBookmarksBackup reports whether the backup itself was unreadable,
 * so the exit code tells that case apart from a failed write.
 */
#include "cli/Commands.h"

#include "bookmarks/BookmarksFile.h"
#include "platform/Log.h"
#include "platform/SafeFile.h"

#include <QFileInfo>
#include <QLocale>

namespace tidybook::cli {

namespace {

// The C locale keeps sizes the same whatever the user's locale, with one decimal and 1024-based
// units.
QString describeSize(qint64 bytes) { return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }

int listBackups(const QString &path, const QList<BookmarksBackup> &backups, Io io)
{
    if (backups.isEmpty()) {
        io.out << QStringLiteral("No backups of %1 are kept yet.\n").arg(path);
        return kExitOk;
    }
    io.out << QStringLiteral("Backups of %1, newest first:\n").arg(path);
    for (qsizetype i = 0; i < backups.size(); ++i) {
        const BookmarksBackup &b = backups.at(i);
        // What was recorded when the backup was made: listing reads no backup.
        const QString bookmarks = b.bookmarks < 0 ? QStringLiteral("? bookmarks") : QStringLiteral("%1 bookmarks").arg(b.bookmarks);
        const QString before = b.operation.isEmpty() ? QStringLiteral("made by an earlier version")
                                                     : QStringLiteral("before %1").arg(b.operation);
        // The number is right-aligned in two columns and the size and count are padded, so rows
        // line up; the backup's path goes on its own indented line.
        io.out << QStringLiteral("%1  %2  %3  %4  %5\n    %6\n")
                      .arg(i + 1, 2)
                      .arg(b.taken.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                           describeSize(b.size).rightJustified(9), bookmarks.rightJustified(15), before, b.path);
    }
    io.out << QStringLiteral("\nRestore one with: Tidybook restore NUMBER (the file it replaces is kept as a backup).\n");
    return kExitOk;
}

} // namespace

int runRestore(Arguments &args, Io io)
{
    const QString path = bookmarksPathFrom(args);
    const bool list = args.takeFlag(QStringLiteral("list"));
    const QStringList rest = args.rest();
    const QString usageText = QStringLiteral("usage: Tidybook restore [--file PATH] --list\n"
                                             "       Tidybook restore [--file PATH] NUMBER|BACKUP\n");
    // Exactly one of --list or a single argument is accepted, so "restore --list 3" and a bare
    // "restore" both fail; an argument starting with '-' is refused as an unknown option.
    if (!args.error().isEmpty() || rest.size() > 1 || (list && !rest.isEmpty()) || (!list && rest.isEmpty())
        || (!rest.isEmpty() && rest.front().startsWith(u'-'))) {
        io.err << QStringLiteral("Tidybook restore: %1\n%2")
                      .arg(args.error().isEmpty() ? QStringLiteral("say which backup to restore, or --list") : args.error(),
                           usageText);
        return kExitUsage;
    }
    // Leftover temporaries are removed only when a write follows; listing only reads.
    if (!list)
        removeAbandonedTemporaries(path);
    const QList<BookmarksBackup> backups = bookmarksBackups(path);
    if (list)
        return listBackups(path, backups, io);

    QString chosen = rest.front();
    bool isNumber = false;
    // For "3", isNumber is true and backups.at(2), the third newest, is chosen.
    const int number = chosen.toInt(&isNumber);
    if (isNumber) {
        if (number < 1 || number > backups.size()) {
            io.err << QStringLiteral("Tidybook restore: there is no backup number %1 (see Tidybook restore --list)\n").arg(number);
            return kExitUsage;
        }
        chosen = backups.at(number - 1).path;
    } else if (!QFileInfo::exists(chosen)) {
        // A name that is not an existing path is matched against the backups' file names; with
        // several matches the last one wins, and with none the check below fails.
        for (const BookmarksBackup &b : backups)
            if (QFileInfo(b.path).fileName() == chosen)
                chosen = b.path;
    }
    if (!QFileInfo::exists(chosen)) {
        // The message quotes what the user typed, not a resolved path.
        io.err << QStringLiteral("Tidybook restore: there is no backup \"%1\"\n").arg(rest.front());
        return kExitUsage;
    }
    QString error;
    bool unreadable = false;
    if (!restoreBookmarksBackup(chosen, path, &error, kOperationRestore, &unreadable)) {
        io.err << QStringLiteral("Tidybook: could not restore %1: %2\n").arg(chosen, error);
        return unreadable ? kExitUnreadable : kExitWriteFailed;
    }
    io.out << QStringLiteral("Restored %1 from %2.\nThe file it replaced is kept among the backups.\n").arg(path, chosen);
    return kExitOk;
}

} // namespace tidybook::cli
