#pragma once

#include <QString>

namespace tidybook {

class SortChanges;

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

    // The file worked on, and why it cannot be worked on (empty when it can).
    virtual QString bookmarksFilePath() { return QString(); }
    virtual QString bookmarksFileProblem() { return QString(); }
    // What the last sort of this run changed, until the file is next read or written; nullptr
    // when there is none.
    virtual const SortChanges *lastSortChanges() { return nullptr; }
    // Lets the user choose another bookmarks file.
    virtual void openBookmarksFile() {}
    // Shows what a sort would change, writing nothing; shows what the last sort changed.
    virtual void previewSort() {}
    virtual void showChanges() {}
};

AppCommands *appCommands();
void setAppCommands(AppCommands *commands);

} // namespace tidybook
