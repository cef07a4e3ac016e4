#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace tidybook {

// The copies that the safe writer keeps of the files it replaces.
//
// Each file has a folder of its own under the backup folder, keyed by the file's full path
// (links resolved), so that files of the same name never share, or push out, each other's
// copies. A copy is named "<name>-<sequence>-<UTC time>Z.<suffix>": the sequence number is one
// more than the highest one kept, so the copy just made is the newest whatever the clock says
// (a time zone change, a clock set back). Beside each copy a summary ("<copy>.json") records
// the file it came from, when it was made, its size, and what the writer was told about it (the
// operation that replaced the file, how many bookmarks it held), so that listing the copies
// reads none of them in full.

struct KeptBackup
{
    QString path;
    qint64 sequence = -1; // -1: a copy that an earlier version kept, before copies had numbers
    QDateTime taken; // UTC
    qint64 size = 0;
    QJsonObject summary; // the summary's fields; empty when there is none
};

// The folder of the copies of the file at resolvedPath (not made here).
QString backupFolderOf(const QString &backupRoot, const QString &resolvedPath);

// The copies kept of the file at path (links resolved), newest first. With unnumbered, they are
// followed by the copies that earlier versions kept in backupRoot itself under the file's name
// (which does not say which file of that name they came from), newest first.
QList<KeptBackup> keptBackups(const QString &backupRoot, const QString &path, bool unnumbered = false);

namespace backups {

// Used by the safe writer while it keeps a copy.

// The name (in folder) of a new copy of fileName with the given sequence number.
QString copyName(const QString &folder, const QString &fileName, qint64 sequence, const QDateTime &takenUtc);
// One more than the highest sequence number kept in folder for fileName (1 in an empty folder).
qint64 nextSequence(const QString &folder, const QString &fileName);
// Writes (or rewrites) the summary beside a copy. False when it could not be written; the copy
// is kept all the same, and reads as one without summary.
bool writeSummary(const QString &copy, const QString &resolvedPath, const QDateTime &takenUtc, qint64 size,
                  const QJsonObject &fields);
// Removes the copies of fileName beyond the keep newest, with their summaries.
void prune(const QString &folder, const QString &fileName, int keep);
// Makes the folder and any missing folder above it. Run as root, each folder made belongs to
// the owner of the folder that holds it, so that root's run does not take a user's backups away.
bool makeFolder(const QString &folder);
// Run as root: gives a file made in a folder to that folder's owner (see makeFolder).
void giveToFolderOwner(const QString &path);

} // namespace backups

} // namespace tidybook
