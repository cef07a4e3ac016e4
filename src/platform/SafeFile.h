#pragma once

#include "platform/ByteSink.h"
#include "platform/FileTimes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace tidybook {

// Replaces the file at path with bytes so that, whatever fails or whenever the process dies,
// the file holds either its old bytes or all of the new ones:
//   1. the path is resolved by the rule of resolvedFilePath (FileLinks.h): the file at the end of
//      its links is replaced, the links stay; a file that is read-only (no write permission for
//      its owner) or locked (immutable, append-only) is refused;
//   2. the bytes go into a new temporary file in the same folder, every write checked; it takes
//      the replaced file's owner, group, extended attributes and access control list, and mode
//      (a file without predecessor gets the mode that the umask gives), and is flushed to disk;
//   3. when backupFolder is not empty, the file being replaced is kept among its backups
//      (Backups.h) first, and only the keepBackups most recent are kept once the write is done;
//   4. the temporary file takes the file's place in one step, and the folder is flushed.
// On any failure the original file is untouched, the temporary file is removed, false is
// returned and error says which step failed and why.
//
// With an expected stamp, the file must still be that version when it is replaced: another
// program's newer file is never overwritten. The check is made right before the replacement,
// and where the system can swap two files atomically (Linux, macOS) the replaced file is checked
// once more after the swap and swapped back when it was not the expected one, which closes the
// gap between check and replacement. A conflict fails the write with conflict set.
struct SafeWriteOptions
{
    QString backupFolder; // where every file's backups have their folders
    int keepBackups = 20;
    std::optional<FileStamp> expected;
    // Recorded in the summary beside the backup of the replaced file (with the file's path, the
    // time and the size, which the writer adds).
    QJsonObject backupSummary;
};

// Produces the new bytes into the sink; false (with error set) abandons the write.
using ByteProducer = std::function<bool(ByteSink &sink, QString *error)>;

bool writeFileSafely(const QString &path, const QByteArray &bytes, const SafeWriteOptions &options, QString *error,
                     bool *conflict = nullptr);
bool writeFileSafely(const QString &path, const ByteProducer &produce, const SafeWriteOptions &options, QString *error,
                     bool *conflict = nullptr);

// Removes the temporary files that killed runs left beside the file at path: only files named
// as this writer names them, and only those that no running process holds (a write in progress
// holds a lock on its temporary file until the replacement is done). Commands that write call it
// when they start; the writer itself calls it before each write.
void removeAbandonedTemporaries(const QString &path);

// The steps at which tests make a write fail, with the error number the step then reports.
enum class SafeWriteStep { CreateTemporary, Write, Sync, Close, Backup, Rename, None };
void setSafeWriteFailureForTesting(SafeWriteStep step, int errorNumber);

// Runs right before the new file takes the old one's place (after the version check and the
// backup), with the path being replaced: tests make another program's write land at the last
// moment. A run of the program does the same when the environment variable
// TIDYBOOK_TEST_WRITE_BEFORE_REPLACING names a file: that file's bytes are put in place as
// another program would put them (a new file renamed over the old one).
void setBeforeReplacementForTesting(std::function<void(const QString &path)> hook);

} // namespace tidybook
