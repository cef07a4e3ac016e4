#pragma once

#include "plist/XmlTree.h"

#include <QString>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace tidybook {

// The sort engine: the order of two items of an item list, and the passes that sort the item
// lists of the collections the user chose. Settings are read from the globals of prefs/Settings.h.
// Single-threaded: the walk state, the counters and the collection search flag are program-wide.

// Failure counters of the sort (the walk's own are in platform/BookmarkWalk.h). Reset at the start
// of every sort and reported at its end. They count comparisons, not items: one address without a
// host compared five times counts five.
extern int gnFailBranchNode; // an item list without a node record (cannot happen with XmlTree)
extern int gnFailURL;        // an address that does not parse as a URL
extern int gnFailHost;       // an address without a host

// The order of two items of one list: -1 when a goes first, 0 when they are equal, 1 when a goes
// after b. An ordering: an item without a key has the empty key, which goes first. Walks both
// items for their keys (GetTargetString with gSortBy) on every call; the sort passes use
// precomputed keys with the same answers. context is ignored.
int CompareBranches(XmlNode a, XmlNode b, void *context = nullptr);

// Two addresses by the labels of their hosts from the last one backwards, then by their paths,
// case-insensitively (the paths' numbers by value with gSortNumbersByValue); scheme, user, port,
// query and fragment take no part. An address that does not parse, or has no host, goes before
// one that does (counted in gnFailURL / gnFailHost, logged at level 4); two of them compare by
// their text, case-insensitively.
int CompareByDomainHostPath(const QString &s1, const QString &s2);

// The text with every phrase of gIgnoredPrefixes removed, in list order, wherever it occurs,
// case-insensitively; each phrase sees the text the earlier ones left.
QString RemakeStringWithIgnoredPrefixesFilteredOut(const QString &s);
QString FilterName(const QString &s);

// Which named collection SetLineageToCollection looks for.
enum CollectionType : int { kCollectionBookmarksBar = 0, kCollectionBookmarksMenu = 1 };

// A path of nodes from a pass's start node down to the node being visited.
using Lineage = std::vector<XmlNode>;

// Set when SetLineageToCollection has found its collection; cleared when a search starts.
extern bool gFoundCollection;

// What a sort did, for reports (optional).
class SortReport final
{
public:
    // The items of the lists sorted (each list counted once): folders, and bookmarks with a key.
    std::int64_t bookmarksSeen() const { return m_bookmarks; }
    std::int64_t foldersSeen() const { return m_folders; }
    int listsSorted() const { return static_cast<int>(m_sorted.size()); }
    int listsChanged() const { return static_cast<int>(m_changed.size()); }
    std::int64_t itemsMoved() const { return m_itemsMoved; }
    // The lists whose order changed, in the order they were first changed.
    const std::vector<XmlNode> &changedLists() const { return m_changedLists; }

    // True the first time a list is noted.
    bool noteSorted(XmlNode list) { return m_sorted.insert(list.index()).second; }
    void noteItems(std::int64_t bookmarks, std::int64_t folders)
    {
        m_bookmarks += bookmarks;
        m_folders += folders;
    }
    void noteChanged(XmlNode list, std::int64_t moved);

private:
    std::unordered_set<std::uint32_t> m_sorted;
    std::unordered_set<std::uint32_t> m_changed;
    std::vector<XmlNode> m_changedLists;
    std::int64_t m_itemsMoved = 0;
    std::int64_t m_bookmarks = 0;
    std::int64_t m_folders = 0;
};

// Sorts the bookmark tree in place (root: the document node; a null node sorts nothing): the list
// of collections, the Bookmarks Bar, the Bookmarks Menu and the other collections, each when its
// setting says so, within its window of nest levels. Resets the failure counters, shows progress,
// and logs the counters at level 4 when done.
void SortBookmarksTree(XmlNode root, SortReport *report = nullptr);

// One pass below the lineage's last node, which is at level: sorts the children of every "array"
// node whose level lies in low..high, deepest lists first; does not enter a folder whose name ends
// with kSuffixMarkingDoNotSort (its contents keep their order; the folder itself is sorted among
// its siblings), nor, at level 3, the collections "BookmarksBar" and "BookmarksMenu".
void SortXMLTreeOfBookmarks(Lineage lineage, int level, int low, int high, SortReport *report = nullptr);

// Searches, depth-first in document order and down to six levels below the lineage's last node,
// for the first node whose string is the collection's name. When found (gFoundCollection) the
// lineage ends at the collection's dictionary; otherwise it is as it was and a line is logged.
void SetLineageToCollection(Lineage &lineage, int level, CollectionType which);

} // namespace tidybook
