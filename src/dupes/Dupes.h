#pragma once

#include "dupes/BookmarksTimes.h"
#include "plist/XmlTree.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace tidybook {

// One bookmark of the tree: its dictionary node (borrowed: the tree belongs to the file store)
// and its address as the tree walk reads it ("" when the address value is empty).
struct Bookmark
{
    XmlNode node;
    QString url;
};

// What to do with a bookmark the user decided about.
enum Disposition : int {
    kDispositionDelete = 0,      // remove it from its folder
    kDispositionMarkAllowed = 1, // leave it, append " (+)" to its title: never paired again
};

// One pending decision: a bookmark's node (borrowed) and its disposition. Both 0 until set.
class BookmarkRef final
{
public:
    void setItsRef(XmlNode node) { m_itsRef = node; }
    void setDisposition(int disposition) { m_disposition = disposition; }
    XmlNode itsRef() const { return m_itsRef; }
    int disposition() const { return m_disposition; }

private:
    XmlNode m_itsRef;
    int m_disposition = 0;
};

// Two bookmarks with the same address: b1 comes first in the flattened list, b2 later.
class DupedBookmarkPair final
{
public:
    DupedBookmarkPair() = default;
    DupedBookmarkPair(const Bookmark &b1, const Bookmark &b2) : m_b1(b1), m_b2(b2) {}
    void setB1(const Bookmark &b1, const Bookmark &B2);
    const Bookmark &b1() const { return m_b1; }
    const Bookmark &b2() const { return m_b2; }
    XmlNode ref1() const { return m_b1.node; }
    XmlNode ref2() const { return m_b2.node; }
    const QString &url() const { return m_b1.url; }
    void setSkipped() { m_wasSkipped = true; }
    void setUnskipped() { m_wasSkipped = false; }
    bool wasSkipped() const { return m_wasSkipped; }
    bool wasDeleted() const { return m_wasDeleted; }
    // Still to be shown: not skipped, and the engine in the global dupes holds no decision about
    // either bookmark.
    bool isActive() const;

private:
    Bookmark m_b1;
    Bookmark m_b2;
    bool m_wasSkipped = false;
    bool m_wasDeleted = false;
};

// The duplicates engine: flattens the bookmark tree into its bookmarks, forms every pair of
// bookmarks that share an address, records the user's decisions about them (the lame-duck list)
// and carries the decisions out on the tree.
//
// Nodes are borrowed from the tree whose root setRoot() handed over; the file store owns it and
// must keep a replaced tree alive until the next clearAndDoAnalysis(), because the lists keep
// naming its nodes until then. Main thread only: the tree walk keeps one program-wide state.
//
// Work is linear in the size of the tree plus the number of pairs: bookmarks are grouped by
// address, decided nodes are kept in a hash beside the lame-duck list, and every pair knows how
// many of its two bookmarks are decided, so the count of active pairs is kept, not recounted.
class Dupes final
{
public:
    explicit Dupes(BookmarksTimes *times = nullptr);
    Dupes(const Dupes &) = delete;
    Dupes &operator=(const Dupes &) = delete;

    // Where the file store's two times come from (not owned; nullptr answers 0 for both).
    void setBookmarksTimes(BookmarksTimes *times) { m_times = times; }
    // Called at the end of every analysis, when the lists describe the current tree only (the
    // file store then lets replaced trees go).
    void setAnalysisFinishedHandler(std::function<void()> handler) { m_analysisFinished = std::move(handler); }

    // ---- Analysis ----

    // The root (document node) of a newly read tree; it becomes the tree analysed next. Every
    // call, also with the root already held, makes bookmarksAreAnalyzed() false until the next
    // clearAndDoAnalysis(): the lists no longer describe the file (times in whole seconds cannot
    // tell two versions of one second apart).
    void setRoot(XmlNode root);
    XmlNode root() const { return m_root; }
    // Empties the decisions, flattens the current tree and forms the pairs.
    void clearAndDoAnalysis();
    // The last analysis is of the tree held now, and the file has not changed since that tree
    // was read or written.
    bool bookmarksAreAnalyzed() const;
    int bookmarksAnalyzedSecsSince2001() const { return m_bookmarksAnalyzedSecsSince2001; }
    int nBookmarks() const { return static_cast<int>(m_bookmarksFlattened.size()); }
    // The number of active pairs.
    int nDupedBookmarkPairs() const { return m_nActivePairs; }

    // Appends the bookmarks under the last node of lineage, every "array" after the arrays nested
    // in it (so a folder's bookmarks come before those of the list that holds the folder).
    void updateBookmarksFlattened(const std::vector<XmlNode> &lineage);
    // Appends the children of an "array" element that are bookmarks (not folders, not values).
    void appendChildrenToBookmarksArray(XmlNode array);
    // Forms the pairs from the flattened list: ordered by the first copy's place, then the
    // second's; a title ending in "(+)" never pairs; with gIgnoreDupesInDifferentCollections,
    // copies whose outermost names differ do not pair.
    void updateDupedBookmarkPairs();

    // The bookmark's title, then the names of the folders that hold it, outward.
    void getPathOfBookmark(XmlNode node, QStringList &path) const;
    bool comparePathOfBookmark(const Bookmark &bookmark, const QStringList &path) const;

    const std::vector<Bookmark> &bookmarksFlattened() const { return m_bookmarksFlattened; }
    const std::vector<DupedBookmarkPair> &dupedBookmarkPairs() const { return m_dupedBookmarkPairs; }
    const std::vector<BookmarkRef> &lameDuckBookmarks() const { return m_lameDuckBookmarks; }
    // Whether the lame-duck list names the node.
    bool isDecided(XmlNode node) const { return m_decided.contains(node); }
    int iCurrPair() const { return m_iCurrPair; }

    // ---- Decisions ----

    // Moves the cursor to the first active pair and gives its two paths and its address; false
    // (paths empty, the end-of-pairs text as address) when no pair is active.
    bool getFirstActiveDuplicateBookmarkPair(QStringList &path1, QStringList &path2, QString &url);
    // Records a decision about b1 (which 1) or b2 (any other value) of the pair at the cursor.
    void addOneOfCurrentDupePairToLameDucks(int which, int disposition);
    void skipCurrentPair();
    // Steps the cursor back one pair and reopens it (its skip and the decisions naming its two
    // bookmarks are dropped); beeps at the first pair.
    void undoOne();
    void clearAllSkips();
    void clearLameDuckBookmarks();
    // From the cursor to the end: deletes the deeper copy of every undecided pair (the later one
    // when both are as deep).
    void addOneOfEachRemainingDupePairToLameDucks();
    // Carries the decisions out on the tree: one per node (delete wins), then each in turn.
    // Decisions already carried out are not repeated by a later call before the next analysis:
    // a node no longer in the tree is left alone, and " (+)" is never appended twice.
    void disposeOfLameDucks();

private:
    bool pairIsActive(std::size_t index) const;
    void addToLameDucks(const BookmarkRef &ref);
    void noteDecided(XmlNode node);
    void forgetDecided(XmlNode node);
    void setPairSkipped(std::size_t index, bool skipped);
    void pairBecameActive(std::size_t index);
    // Rebuilds the bookkeeping below for the pairs; members holds each pair's two flattened indices.
    void resetPairBookkeeping(const std::vector<std::uint32_t> &members);

    BookmarksTimes *m_times = nullptr;
    int m_bookmarksAnalyzedSecsSince2001 = 0;
    XmlNode m_root;
    // Which setRoot() the current root came from, and which one the last analysis saw.
    std::uint64_t m_rootSerial = 0;
    std::uint64_t m_analyzedRootSerial = 0;
    std::vector<Bookmark> m_bookmarksFlattened;
    std::vector<DupedBookmarkPair> m_dupedBookmarkPairs;
    std::vector<BookmarkRef> m_lameDuckBookmarks;
    int m_iCurrPair = 0;
    std::function<void()> m_analysisFinished;

    // Node -> number of lame-duck entries naming it; in step with m_lameDuckBookmarks.
    QHash<XmlNode, int> m_decided;
    // For every pair, how many of its two bookmarks are decided.
    std::vector<std::uint8_t> m_pairDecidedNodes;
    // The pairs of each paired bookmark: its number, then m_pairsOfBookmark from
    // m_pairsOfBookmarkStart[number] to m_pairsOfBookmarkStart[number + 1].
    QHash<XmlNode, std::uint32_t> m_pairedBookmarkNumber;
    std::vector<std::uint32_t> m_pairsOfBookmarkStart;
    std::vector<std::uint32_t> m_pairsOfBookmark;
    int m_nActivePairs = 0;
    // No pair before this index is active (the search for the pair to show starts here).
    std::size_t m_firstMaybeActive = 0;
    // Bookmarks marked allowed since the last analysis.
    QSet<XmlNode> m_markedAllowed;
};

// The one engine (created by the application or by a command); DupedBookmarkPair::isActive
// reads its decisions.
extern Dupes *dupes;

// Whether two addresses (or names) are the same text: case-sensitive, canonically equivalent
// Unicode sequences equal.
bool sameText(const QString &a, const QString &b);

} // namespace tidybook
