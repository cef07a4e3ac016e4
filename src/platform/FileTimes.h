#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tidybook {

// What identifies one version of a file's contents on disk: a change by another program (or a
// replacement by rename) changes at least one of these. (The status change time is left out on
// purpose: renaming or changing the permissions of a file does not make it another version.)
struct FileStamp
{
    bool exists = false;
    std::int64_t modifiedNanoseconds = 0; // since the Unix epoch
    std::int64_t size = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    bool operator==(const FileStamp &) const = default;
};

// The stamp of the file at path (symbolic links followed); exists is false when it cannot be read.
FileStamp fileStamp(const QString &path);

// The modification time in whole seconds since 1 January 2001 00:00:00 GMT, truncated toward
// zero and clamped to 32 bits; nothing when the file's attributes cannot be read.
std::optional<int> modificationSecsSince2001(const QString &path);
int secsSince2001FromNanoseconds(std::int64_t unixNanoseconds);

} // namespace tidybook
