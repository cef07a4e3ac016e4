#pragma once

#include "platform/FileTimes.h"
#include "plist/XmlTree.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tidybook {

class PrefsController;

// The absolute path of the bookmarks file (the home folder followed by
// "/Library/Safari/Bookmarks.plist" unless told otherwise), set once at launch.
extern QString gBookmarksFilePath;

// The one parsed copy of the bookmarks file, and the modification-time bookkeeping that says
// whether it is still the file on disk, whether the file has been sorted since it last changed,
// and whether it must be read again before a command.
//
// The browser may rewrite the file at any moment. Besides the file's modification time in whole
// seconds, the store remembers the file's full stamp (time to the nanosecond, size, inode): a
// change within the same second is still a change. The sort time stored in the preferences
// keeps that stamp too, with the settings the file was sorted under.
//
// Questions go to the user through the platform's alerts, progress through progress().
class BookmarksStore
{
public:
    BookmarksStore();
    virtual ~BookmarksStore();
    BookmarksStore(const BookmarksStore &) = delete;
    BookmarksStore &operator=(const BookmarksStore &) = delete;

    // The file's modification time now, in seconds since 2001; 0 when it cannot be read (logged;
    // the user hears of it when a command reads the file, and the results tell it).
    int bookmarksOnDiskSecsSince2001();
    int bookmarksTreeSecsSince2001() const { return m_treeSecs; }
    // A tree is held and the file on disk is still the one it was read from (or written as).
    bool bookmarksTreeIsSynchronized();
    // Reads and parses the file into the tree. When it cannot (missing, unreadable, damaged), one
    // alert names the file and why, offering Retry/Cancel.
    bool readBookmarksFileToTree();
    // True at once when synchronized, otherwise reads the file.
    bool refreshBookmarksTree();
    // Writes the tree back, replacing only the version it was read from: when another program
    // changed the file since (found before the write, or by the writer at the last moment), the
    // user is asked whether to write over it. False when the user declined or the write failed
    // (the user is told; the file is then untouched and the tree will be read again before it is
    // used). The backup of the replaced file records the operation (kOperation... of
    // BookmarksFile.h).
    bool writeBookmarksTreeToFile(const QString &operation = QString());
    // The file exists, is the version the last sort left (its full stamp), and the settings
    // that decide the order are those it was sorted under.
    bool bookmarksAreSorted();
    // Why the file cannot be worked on, or an empty string: it is missing or cannot be opened, or
    // the last read failed and the file has not changed since.
    QString bookmarksFileProblem();
    // Works on another file from now on: the tree held is let go (handles into it stay valid
    // until releaseReplacedTrees), and the next command reads the new file.
    void setBookmarksFilePath(const QString &path);
    // Stores the file's version now as the one the last sort left (its time, its stamp, and the
    // order settings now), and flushes the preferences; false (after telling the user) when the
    // preferences could not be stored.
    bool updateSortTimeToMatchLastWrite();

    // The tree held, or nullptr. Owned here; engines keep XmlNode handles into it.
    XmlTree *bookmarksTree() const { return m_tree.get(); }
    // Called after every successful read with the new tree's root (the duplicates engine's setRoot).
    void setNewTreeHandler(std::function<void(XmlNode root)> handler) { m_newTreeHandler = std::move(handler); }
    // Called after every successful write: the file changed, even within the same second as
    // whatever was worked out from it before.
    void setFileWrittenHandler(std::function<void()> handler) { m_fileWrittenHandler = std::move(handler); }
    // Trees replaced by a read stay alive until this is called: the duplicates engine may still
    // hold handles into them until it analyses again.
    void releaseReplacedTrees() { m_replacedTrees.clear(); }
    // How many times the file was parsed (for tests and diagnostics).
    int readCount() const { return m_readCount; }

    // The preferences model that keeps the stored sort time (nullptr: the global prefsController).
    void setPrefs(PrefsController *prefs) { m_prefs = prefs; }

private:
    PrefsController *prefs() const;
    // The file's stamp now, or a stamp with exists false.
    FileStamp stampNow() const;
    // Takes the file's version now (one look at the file) as the version of the tree held.
    void recordFileVersion();
    // The conflict alert: true when the user chose to write over another program's version.
    bool askToOverwrite();

    std::unique_ptr<XmlTree> m_tree;
    std::vector<std::unique_ptr<XmlTree>> m_replacedTrees;
    int m_treeSecs = 0;
    FileStamp m_treeStamp;
    int m_readCount = 0;
    int m_bookmarksAtRead = -1; // in the version the tree was read from (or written as); -1: unknown
    std::uint64_t m_membershipAtCount = 0; // the tree's membershipChanges() when they were counted
    // Why the last read failed, and the version of the file it failed on.
    QString m_readProblem;
    FileStamp m_readProblemStamp;
    std::function<void(XmlNode)> m_newTreeHandler;
    std::function<void()> m_fileWrittenHandler;
    PrefsController *m_prefs = nullptr;
};

} // namespace tidybook
