#pragma once

namespace tidybook {

// The two times of the bookmarks file store that tell the duplicates engine whether its
// analysis still describes the file: both are whole seconds since 1 January 2001 GMT.
// The application's file store implements it; tests and the command line bring their own.
class BookmarksTimes
{
public:
    virtual ~BookmarksTimes() = default;
    // The file's modification time now (0 when it cannot be read).
    virtual int bookmarksOnDiskSecsSince2001() = 0;
    // The file's modification time as of the tree held in memory (taken at its read or write).
    virtual int bookmarksTreeSecsSince2001() = 0;
};

} // namespace tidybook
