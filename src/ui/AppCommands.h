#pragma once

#include <QString>

namespace tidybook {

// What the windows ask of the application: its commands and its bookmarks file store. The
// application implements it and registers itself; the windows never include the application.
class AppCommands
{
public:
    virtual ~AppCommands() = default;

    // Commands (the sender is not needed).
    virtual void sort() = 0;
    virtual void analyze() = 0;
    virtual void fixDupes() = 0;
    virtual void goToEditPrefs() = 0;
    virtual void showHelp() = 0;
    virtual void quit() = 0;

    // The bookmarks file store.
    virtual bool bookmarksAreSorted() = 0;
    virtual int bookmarksOnDiskSecsSince2001() = 0;
    // operation: which kind of write this is, as the backup of the replaced file records it
    // (kOperation... of bookmarks/BookmarksFile.h).
    virtual bool writeBookmarksTreeToFile(const QString &operation = QString()) = 0;
    virtual bool refreshBookmarksTree() = 0;
    virtual void updateSortTimeToMatchLastWrite() = 0;
};

AppCommands *appCommands();
void setAppCommands(AppCommands *commands);

} // namespace tidybook
