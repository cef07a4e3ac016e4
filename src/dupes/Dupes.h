#pragma once

#include "dupes/BookmarksTimes.h"
#include "plist/XmlTree.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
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
    DupedBookmarkPair(const Bookmark &b1, const Bookmark &b2, bool skipped = false)
        : m_b1(b1), m_b2(b2), m_wasSkipped(skipped)
    {
    }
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

// The duplicates engine: flattens the bookmark tree into its bookmarks, groups the bookmarks that
// share an address, offers every pair of copies of a group, records the user's decisions about
// them (the lame-duck list) and carries the decisions out on the tree.
//
// Nodes are borrowed from the tree whose root setRoot() handed over; the file store owns it and
// must keep a replaced tree alive until the next clearAndDoAnalysis(), because the lists keep
// naming its nodes until then. Main thread only: the tree walk keeps one program-wide state.
//
// Memory is linear in the number of bookmarks, whatever the number of copies: only the groups are
// kept, and a pair is made from them when it is asked for (k copies of one address make
// k(k-1)/2 pairs, which no list could hold for a few ten thousand copies). Pairs are numbered in
// their order: by the flattened place of their first copy, then of their second. Decided
// bookmarks are counted per bookmark, skipped pairs kept by number, and the number of active pairs
// is kept, not recounted.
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
    // Empties the decisions, flattens the current tree and forms the groups of copies.
    void clearAndDoAnalysis();
    // The last analysis is of the tree held now, and the file has not changed since that tree
    // was read or written.
    bool bookmarksAreAnalyzed() const;
    int bookmarksAnalyzedSecsSince2001() const { return m_bookmarksAnalyzedSecsSince2001; }
    int nBookmarks() const { return static_cast<int>(m_bookmarksFlattened.size()); }
    // The number of active pairs (more than an int holds once an address has 65,536 copies).
    std::int64_t nDupedBookmarkPairs() const { return m_nActivePairs; }

    // Appends the bookmarks under the last node of lineage, every "array" after the arrays nested
    // in it (so a folder's bookmarks come before those of the list that holds the folder).
    void updateBookmarksFlattened(const std::vector<XmlNode> &lineage);
    // Appends the children of an "array" element that are bookmarks (not folders, not values).
    void appendChildrenToBookmarksArray(XmlNode array);
    // Forms the groups from the flattened list. Two bookmarks pair when their addresses are the
    // same text (or, with gDupesMatchSimilar, have the same similar form), neither title ends in
    // "(+)", and, with gIgnoreDupesInDifferentCollections, their outermost names are the same.
    void updateDupedBookmarkPairs();

    // The bookmark's title, then the names of the folders that hold it, outward.
    void getPathOfBookmark(XmlNode node, QStringList &path) const;
    bool comparePathOfBookmark(const Bookmark &bookmark, const QStringList &path) const;

    const std::vector<Bookmark> &bookmarksFlattened() const { return m_bookmarksFlattened; }
    // Every pair of the last analysis, active or not, numbered from 0.
    std::int64_t pairCount() const { return m_pairCount; }
    // The pair with that number (0 <= index < pairCount()), made from the groups.
    DupedBookmarkPair pairAt(std::int64_t index) const;
    // The groups of copies that pair with each other, in the flattened order of their first
    // copies; each lists its copies' flattened indices in flattened order.
    int groupCount() const { return static_cast<int>(m_groupStart.size()) - 1; }
    std::span<const std::uint32_t> groupMembers(int group) const;
    const std::vector<BookmarkRef> &lameDuckBookmarks() const { return m_lameDuckBookmarks; }
    // Whether the lame-duck list names the node.
    bool isDecided(XmlNode node) const;
    std::int64_t iCurrPair() const { return m_iCurrPair; }
    // The pair at the cursor, when the cursor is on a pair.
    std::optional<DupedBookmarkPair> currentPair() const;
    // The number of skipped pairs neither of whose bookmarks is decided: the pairs that the
    // search passes over although nothing was decided about them.
    std::int64_t nSkippedPairs() const { return m_nSkippedUndecided; }
    // What Save would do now: how many bookmarks it deletes, and how many it marks allowed (a
    // bookmark with both decisions is deleted).
    int nBookmarksToDelete() const { return m_nToDelete; }
    int nBookmarksToMarkAllowed() const { return m_nToMarkAllowed; }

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
    // From the cursor to the end: deletes one copy of every undecided pair, the one that
    // gDupesKeep does not keep (see DupesKeep).
    void addOneOfEachRemainingDupePairToLameDucks();
    // How many bookmarks addOneOfEachRemainingDupePairToLameDucks() would decide to delete now.
    std::int64_t nCopiesDeleteAllDeletes() const { return static_cast<std::int64_t>(copiesDeleteAllDeletes({}).size()); }
    // The later copies that deleteLaterCopiesInSameFolder() would delete: for every active pair
    // whose two copies are items of the same list, b2. Flattened indices, in the order of the
    // decisions.
    std::vector<std::uint32_t> laterCopiesInSameFolder() const;
    // Records a deletion of each of them. The cursor does not move.
    void deleteLaterCopiesInSameFolder();
    // Whether " (+)" can be added to the bookmark's title: it has a title whose text can grow.
    static bool canMarkAllowed(XmlNode node);
    // Carries the decisions out on the tree: one per node (delete wins), then each in turn.
    // Decisions already carried out are not repeated by a later call before the next analysis:
    // a node no longer in the tree is left alone, and " (+)" is never appended twice. Returns
    // the number of bookmarks that were to be marked allowed but have no title to mark.
    int disposeOfLameDucks();

private:
    struct PairPlace
    {
        std::size_t slot = 0;    // in m_firsts
        std::int64_t offset = 0; // among the pairs of that first copy
    };
    // The bookmarks Delete All deletes from the cursor on, in the order of its decisions;
    // passedPairsBefore hears the number of the first pair not passed yet as the search goes.
    std::vector<std::uint32_t> copiesDeleteAllDeletes(const std::function<void(std::int64_t)> &passedPairsBefore) const;
    PairPlace placeOfPair(std::int64_t index) const;
    std::uint32_t secondOf(std::uint32_t first, std::int64_t offset) const;
    std::int64_t pairIndex(std::uint32_t first, std::uint32_t second) const;
    bool bookmarkDecided(std::uint32_t i) const { return m_decisionsOf[i] != 0; }
    std::optional<std::uint32_t> numberOf(XmlNode node) const;
    void addToLameDucks(std::uint32_t bookmark, int disposition);
    void noteDecided(std::uint32_t bookmark, int disposition);
    void forgetDecided(std::uint32_t bookmark);
    std::int64_t skippedPairsWithUndecidedPartner(std::uint32_t bookmark) const;
    void setPairSkipped(std::int64_t index, bool skipped);
    void pairBecameActive(std::int64_t index);
    // After the groups change: the decisions in the lame-duck list counted again, every skip
    // dropped, the counts and the search start reset.
    void resetPairBookkeeping();
    void recountSaveSummary();

    BookmarksTimes *m_times = nullptr;
    int m_bookmarksAnalyzedSecsSince2001 = 0;
    XmlNode m_root;
    // Which setRoot() the current root came from, and which one the last analysis saw.
    std::uint64_t m_rootSerial = 0;
    std::uint64_t m_analyzedRootSerial = 0;
    std::vector<Bookmark> m_bookmarksFlattened;
    std::vector<BookmarkRef> m_lameDuckBookmarks;
    std::int64_t m_iCurrPair = 0;
    std::function<void()> m_analysisFinished;

    // The groups: group g's copies are m_groupMembers[m_groupStart[g] .. m_groupStart[g + 1]).
    // Per flattened bookmark: its group (kNoGroup when it pairs with nothing) and its place in it.
    std::vector<std::uint32_t> m_groupStart{0};
    std::vector<std::uint32_t> m_groupMembers;
    std::vector<std::uint32_t> m_groupOf;
    std::vector<std::uint32_t> m_placeInGroup;
    // The bookmarks that are the first copy of at least one pair, in flattened order, and the
    // number of the first pair of each (one more entry: the number of pairs).
    std::vector<std::uint32_t> m_firsts;
    std::vector<std::int64_t> m_firstPairIndex{0};
    std::int64_t m_pairCount = 0;
    // The flattened index of every grouped bookmark's node.
    QHash<XmlNode, std::uint32_t> m_groupedBookmarkNumber;

    // Per flattened bookmark: the lame-duck entries naming it, and how many of them delete.
    std::vector<std::uint32_t> m_decisionsOf;
    std::vector<std::uint32_t> m_deletionsOf;
    // Per group: its copies that are not decided.
    std::vector<std::uint32_t> m_undecidedInGroup;
    // The skipped pairs by number, and the same by each of their two bookmarks.
    QSet<std::int64_t> m_skipped;
    QMultiHash<std::uint32_t, std::int64_t> m_skippedOf;
    std::int64_t m_nActivePairs = 0;
    std::int64_t m_nSkippedUndecided = 0;
    int m_nToDelete = 0;
    int m_nToMarkAllowed = 0;
    // No pair before this number is active (the search for the pair to show starts here).
    std::int64_t m_firstMaybeActive = 0;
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
