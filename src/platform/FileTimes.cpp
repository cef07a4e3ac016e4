/*
 * Reads a path's stat into a FileStamp: existence, modification time in nanoseconds, size, inode
 * and device. Converts those nanoseconds to whole seconds since 2001. modificationSecsSince2001
 * goes through fileStamp, so both follow symbolic links the same way.
 */
#include "platform/FileTimes.h"

#include "platform/Clock.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <sys/stat.h>

namespace tidybook {

namespace {

std::int64_t nanoseconds(const struct timespec &t)
{
    // E.g. tv_sec 2 and tv_nsec 500000000 give 2500000000.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FileStamp fileStamp(const QString &path)
{
    FileStamp stamp;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    // A failed stat returns the default stamp: exists false, every number zero.
    if (::stat(native.constData(), &st) != 0)
        return stamp;
    stamp.exists = true;
#ifdef __APPLE__
    stamp.modifiedNanoseconds = nanoseconds(st.st_mtimespec);
#else
    stamp.modifiedNanoseconds = nanoseconds(st.st_mtim);
#endif
    stamp.size = st.st_size;
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
    return stamp;
}

int secsSince2001FromNanoseconds(std::int64_t unixNanoseconds)
{
    const std::int64_t since2001 = unixNanoseconds - kUnixTimeOf2001 * 1000000000;
    // E.g. half a second before 2001 is -500000000 ns, giving 0 rather than -1.
    const std::int64_t secs = since2001 / 1000000000; // truncates toward zero
    // Moments about 68 years or more from 2001 stick at the int limits instead of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(secs, INT_MIN, INT_MAX));
}

std::optional<int> modificationSecsSince2001(const QString &path)
{
    const FileStamp stamp = fileStamp(path);
    if (!stamp.exists)
        return std::nullopt;
    return secsSince2001FromNanoseconds(stamp.modifiedNanoseconds);
}

} // namespace tidybook
