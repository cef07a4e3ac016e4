#pragma once

#include "platform/ByteSink.h"
#include "platform/FileTimes.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace tidybook {

// Replaces the file at path with bytes so that, whatever fails or whenever the process dies,
// the file holds either its old bytes or all of the new ones:
//   1. the bytes go into a new temporary file in the same folder, every write checked;
//   2. the temporary file is flushed to disk (fsync) and closed, and takes the old file's mode;
//   3. when backupFolder is not empty, the file being replaced is copied there first, under a
//      name with the time stamp, and only the keepBackups most recent copies are kept;
//   4. the temporary file is renamed over the file (atomic), and the folder is flushed.
// On any failure the original file is untouched, the temporary file is removed, false is
// returned and error says which step failed and why.
//
// With an expected stamp, the file must still be that version when it is replaced: another
// program's newer file is never overwritten. The check is made right before the replacement,
// and where the system can swap two files atomically (Linux) the replaced file is checked once
// more after the swap and swapped back when it was not the expected one, which closes the gap
// between check and replacement. A conflict fails the write with conflict set.
struct SafeWriteOptions
{
    QString backupFolder;
    int keepBackups = 20;
    std::optional<FileStamp> expected;
};

// Produces the new bytes into the sink; false (with error set) abandons the write.
using ByteProducer = std::function<bool(ByteSink &sink, QString *error)>;

bool writeFileSafely(const QString &path, const QByteArray &bytes, const SafeWriteOptions &options, QString *error,
                     bool *conflict = nullptr);
bool writeFileSafely(const QString &path, const ByteProducer &produce, const SafeWriteOptions &options, QString *error,
                     bool *conflict = nullptr);

// The steps at which tests make a write fail, with the error number the step then reports.
enum class SafeWriteStep { CreateTemporary, Write, Sync, Close, Backup, Rename, None };
void setSafeWriteFailureForTesting(SafeWriteStep step, int errorNumber);

// The backups kept for a file name, newest first (full paths).
QStringList backupsInFolder(const QString &backupFolder, const QString &fileName);

} // namespace tidybook
