#include "store/BookmarksStore.h"

#include "bookmarks/BookmarksFile.h"
#include "platform/Alerts.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Progress.h"
#include "platform/SafeFile.h"
#include "prefs/PrefsController.h"
#include "prefs/Settings.h"

#include <QFile>

namespace tidybook {

QString gBookmarksFilePath;

BookmarksStore::BookmarksStore() = default;

BookmarksStore::~BookmarksStore() = default;

PrefsController *BookmarksStore::prefs() const { return m_prefs ? m_prefs : prefsController; }

FileStamp BookmarksStore::stampNow() const { return fileStamp(gBookmarksFilePath); }

int BookmarksStore::bookmarksOnDiskSecsSince2001()
{
    GVLog(5, "gBookmarksFilePath = %@\n", gBookmarksFilePath);
    const FileStamp stamp = stampNow();
    if (stamp.exists) {
        const int secs = secsSince2001FromNanoseconds(stamp.modifiedNanoseconds);
        GVLog(5, "bookmarksModSecsSince2001 = %f", static_cast<double>(stamp.modifiedNanoseconds) / 1e9 - static_cast<double>(kUnixTimeOf2001));
        return secs;
    }
    GVLog(3, "Could not read modification date from Bookmarks.plist.");
    return 0;
}

bool BookmarksStore::bookmarksTreeIsSynchronized()
{
    if (!m_tree)
        return false;
    const FileStamp now = stampNow();
    if (!now.exists)
        return false;
    // The full stamp: a rewrite within the same whole second is a change too.
    return now == m_treeStamp;
}

void BookmarksStore::recordFileVersion()
{
    m_treeStamp = stampNow();
    m_treeSecs = m_treeStamp.exists ? secsSince2001FromNanoseconds(m_treeStamp.modifiedNanoseconds) : 0;
}

bool BookmarksStore::refreshBookmarksTree()
{
    if (bookmarksTreeIsSynchronized())
        return true;
    return readBookmarksFileToTree();
}

bool BookmarksStore::readBookmarksFileToTree()
{
    progress().startAndShowLocalizedString(QStringLiteral("reading..."));
    // Every command that may write starts by reading.
    removeAbandonedTemporaries(gBookmarksFilePath);
    // The time is taken before the read: a change made while reading leaves the tree out of
    // date, and the next refresh reads again.
    recordFileVersion();
    bool result = false;
    for (;;) {
        QString error;
        std::unique_ptr<XmlTree> tree = readBookmarksFile(gBookmarksFilePath, &error);
        ++m_readCount;
        if (m_tree)
            m_replacedTrees.push_back(std::move(m_tree));
        m_tree = std::move(tree);
        m_readProblem = m_tree ? QString() : error;
        m_readProblemStamp = m_treeStamp;
        if (m_tree) {
            result = true;
            m_bookmarksAtRead = countBookmarks(*m_tree);
            m_membershipAtCount = m_tree->membershipChanges();
            if (m_newTreeHandler)
                m_newTreeHandler(m_tree->root());
            break;
        }
        GVLog(3, "Could not read data from Bookmarks.plist.");
        GVLog(4, "%@", error);
        const int answer = runCriticalAlert(QStringLiteral("Big Problem!"), QStringLiteral("Can't read bookmarks file warning"),
                                            QStringLiteral("Cancel"), QStringLiteral("Retry"), 1, error);
        if (answer != 0)
            break;
        // Retry: the file may have been repaired meanwhile; its time is taken again.
        recordFileVersion();
    }
    progress().stop();
    return result;
}

bool BookmarksStore::writeBookmarksTreeToFile(const QString &operation)
{
    progress().startAndShowLocalizedString(QStringLiteral("writing..."));
    bool result = true;
    // The version this write may replace: the one the tree was read from, or, when the user
    // chose to overwrite a changed file, the one seen then.
    FileStamp replaceable = m_treeStamp;
    int replacedBookmarks = m_bookmarksAtRead;
    if (!bookmarksTreeIsSynchronized()) {
        result = askToOverwrite();
        replaceable = stampNow();
        replacedBookmarks = -1;
    }
    if (result && m_tree) {
        GVLog(5, "OK to write.");
        QString error;
        bool conflict = false;
        bool written = false;
        // The writer refuses a version other than replaceable: another program saved the file
        // at the last moment. Asked again, the user may still write over it.
        while (!(written = writeBookmarksFile(*m_tree, gBookmarksFilePath, &error, replaceable, &conflict, operation,
                                              replacedBookmarks))
               && conflict && askToOverwrite()) {
            replaceable = stampNow();
            replacedBookmarks = -1;
        }
        if (written) {
            GVLog(5, "Replaced old bookmarks at \"%@\" with sorted bookmarks.", gBookmarksFilePath);
            recordFileVersion();
            // The file holds the tree now; a sort only reorders it, so its count stands.
            if (m_bookmarksAtRead < 0 || m_tree->membershipChanges() != m_membershipAtCount) {
                m_bookmarksAtRead = countBookmarks(*m_tree);
                m_membershipAtCount = m_tree->membershipChanges();
            }
            if (m_fileWrittenHandler)
                m_fileWrittenHandler();
        } else {
            // The file is as it was, but the tree in memory holds changes the file does not:
            // it must not pass for the file, so it is read again before it is used.
            m_treeSecs = 0;
            m_treeStamp = FileStamp();
            result = false;
            if (!conflict) {
                GVLog(3, "Could not write Bookmarks.plist: %@", error);
                progress().stop();
                runCriticalAlert(QStringLiteral("Could Not Save Bookmarks!"), QStringLiteral("Write failed warning"),
                                 QString(), QString(), 1, error);
            }
        }
    } else if (result) {
        result = false; // nothing to write
    }
    progress().stop();
    return result;
}

bool BookmarksStore::askToOverwrite()
{
    GVLog(5, "About to alert user about bookmarks file conflict.");
    // Nobody there to answer, or Return pressed: keep what the other program wrote.
    return runCriticalAlert(QStringLiteral("Bookmarks File Conflict!"), QStringLiteral("File Overwrite warning"),
                            QStringLiteral("Write"), QStringLiteral("Cancel"), 0, QString(), 0)
           != 0;
}

bool BookmarksStore::bookmarksAreSorted()
{
    // A file that is not there (or was never read) is not described as sorted, and asks nothing.
    const FileStamp now = stampNow();
    if (!now.exists)
        return false;
    PrefsController *p = prefs();
    return p && p->isSortedFile(now);
}

QString BookmarksStore::bookmarksFileProblem()
{
    const FileStamp now = stampNow();
    if (!now.exists) {
        QFile file(gBookmarksFilePath);
        file.open(QIODevice::ReadOnly);
        return QStringLiteral("could not open %1: %2").arg(gBookmarksFilePath, file.errorString());
    }
    if (!m_readProblem.isEmpty() && now == m_readProblemStamp)
        return m_readProblem;
    return QString();
}

void BookmarksStore::setBookmarksFilePath(const QString &path)
{
    gBookmarksFilePath = path;
    if (m_tree)
        m_replacedTrees.push_back(std::move(m_tree));
    m_treeSecs = 0;
    m_treeStamp = FileStamp();
    m_bookmarksAtRead = -1;
    m_readProblem.clear();
    m_readProblemStamp = FileStamp();
}

bool BookmarksStore::updateSortTimeToMatchLastWrite()
{
    const FileStamp now = stampNow();
    if (!now.exists)
        return false; // nothing to record: the results tell that the file is missing
    PrefsController *p = prefs();
    if (!p)
        return false;
    p->recordSortedFile(now);
    if (p->synchronize())
        return true;
    runCriticalAlert(QStringLiteral("Could Not Save Preferences!"), QStringLiteral("Sort time not stored warning"));
    return false;
}

} // namespace tidybook
