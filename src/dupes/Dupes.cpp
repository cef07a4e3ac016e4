#include "dupes/Dupes.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Alerts.h"
#include "platform/Log.h"
#include "platform/Progress.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

#include <algorithm>

namespace tidybook {

Dupes *dupes = nullptr;

namespace {

const QString kEndOfPairsKey = QStringLiteral(
    "That was the last duplicate pair.  Click \"Save\" to execute the dispositions you have made, if any.");
const QString kAllowedMark = QStringLiteral("(+)");
const QString kAllowedSuffix = QStringLiteral(" (+)");

// Whether item k of a long loop advances the progress bar: every multiple of the quanta q, or
// only the first item when q is 0 (fewer than 100 items).
bool atQuantum(std::size_t k, int q) { return q == 0 ? k == 0 : k % static_cast<std::size_t>(q) == 0; }

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The form in which canonically equivalent texts are the same string. ASCII text is already in
// it (and is the common case for addresses, so it is not copied).
QString comparableForm(const QString &text)
{
    return isAscii(text) ? text : text.normalized(QString::NormalizationForm_C);
}

// The climb of a path stops at the top dictionary: only the dictionaries that are items of a list
// (collections, folders) name a level. The top dictionary of the browser's files carries a
// "Title" of its own (empty), which is no collection's name: counting it would end every path
// with it, draw every path with blank lines above the collection, and make "duplicates in
// different collections are not duplicates" never apply.
bool isListItem(XmlNode dictionary)
{
    const XmlNode parent = dictionary.parent();
    return parent && parent.isElement("array");
}

// What the climb of getPathOfBookmark finds above bookmarks, read once per folder while the tree
// does not change: the climb from a bookmark's grandparent g appends the names of g and of every
// second ancestor above it, so its outcome depends on g alone.
class PathClimbs final
{
public:
    // The names the climb from the bookmark appends after its title: how many, and the last
    // (outermost) one when there is one.
    struct Above
    {
        int names = 0;
        QString outermost;
    };

    const Above &aboveBookmark(XmlNode bookmark)
    {
        const XmlNode p = bookmark.parent();
        const XmlNode g = p ? p.parent() : XmlNode();
        return g ? fromGrandparent(g) : m_nothing;
    }

    // The bookmark's path length (its title and the names above it).
    int pathSize(XmlNode bookmark) { return 1 + aboveBookmark(bookmark).names; }

private:
    const Above &fromGrandparent(XmlNode g)
    {
        // Climb until a grandparent already known or the end of the climb, then fold back down.
        struct Step
        {
            XmlNode node;
            bool isFolder = false;
            QString name;
        };
        std::vector<Step> steps;
        const Above *known = &m_nothing;
        for (XmlNode m = g; m;) {
            if (const auto it = m_memo.constFind(m); it != m_memo.cend()) {
                known = &*it;
                break;
            }
            if (!isListItem(m)) {
                known = &*m_memo.insert(m, Above());
                break;
            }
            const TargetString name = GetTargetString(m, kSortByTitle);
            if (!name.text) {
                known = &*m_memo.insert(m, Above());
                break;
            }
            if (!name.isFolder)
                GVLog(3, "Found bookmark's grandparent \"%@\" which is not a folder!", *name.text);
            steps.push_back({m, name.isFolder, name.isFolder ? *name.text : QString()});
            const XmlNode p = m.parent();
            m = p ? p.parent() : XmlNode();
        }
        for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
            Above above = *known;
            if (step->isFolder) {
                if (above.names == 0)
                    above.outermost = step->name;
                ++above.names;
            }
            known = &*m_memo.insert(step->node, std::move(above));
        }
        return *known;
    }

    QHash<XmlNode, Above> m_memo;
    const Above m_nothing{};
};

} // namespace

bool sameText(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Two different ASCII texts are never equivalent; with any other character they may be
    // (a precomposed letter against a letter and a combining mark, or the Kelvin sign against K).
    if (isAscii(a) && isAscii(b))
        return false;
    return comparableForm(a) == comparableForm(b);
}

// ---- DupedBookmarkPair ----

void DupedBookmarkPair::setB1(const Bookmark &b1, const Bookmark &b2)
{
    m_b1 = b1;
    m_b2 = b2;
}

bool DupedBookmarkPair::isActive() const
{
    if (m_wasSkipped)
        return false;
    return !dupes || (!dupes->isDecided(ref1()) && !dupes->isDecided(ref2()));
}

// ---- Dupes: analysis ----

Dupes::Dupes(BookmarksTimes *times) : m_times(times) {}

void Dupes::setRoot(XmlNode root)
{
    m_root = root;
    ++m_rootSerial;
}

void Dupes::clearAndDoAnalysis()
{
    clearLameDuckBookmarks();
    m_bookmarksFlattened.clear();
    progress().startAndShowLocalizedString(QStringLiteral("flattening and counting..."));
    if (m_root)
        updateBookmarksFlattened({m_root});
    progress().stop();
    updateDupedBookmarkPairs();
    // The " (+)" of earlier disposals is in the titles now; the new pairs never include them.
    m_markedAllowed.clear();
    m_analyzedRootSerial = m_rootSerial;
    m_bookmarksAnalyzedSecsSince2001 = m_times ? m_times->bookmarksTreeSecsSince2001() : 0;
    if (m_analysisFinished)
        m_analysisFinished();
}

bool Dupes::bookmarksAreAnalyzed() const
{
    // A tree read after the last analysis is not described by the lists, whatever its time says
    // (the file may have changed twice within one second).
    if (m_analyzedRootSerial != m_rootSerial)
        return false;
    const int onDisk = m_times ? m_times->bookmarksOnDiskSecsSince2001() : 0;
    return m_bookmarksAnalyzedSecsSince2001 >= onDisk;
}

void Dupes::updateBookmarksFlattened(const std::vector<XmlNode> &lineage)
{
    if (lineage.empty() || !lineage.back())
        return;
    const XmlNode top = lineage.back();
    // Every node after all of its descendants. Iterative, so that a deeply nested file cannot
    // exhaust the stack; the tree does not change during the walk.
    const auto deepestFirst = [](XmlNode node) {
        while (const XmlNode child = node.firstChild())
            node = child;
        return node;
    };
    XmlNode node = deepestFirst(top);
    bool hasChildren = false; // a node reached from below has children; one reached sideways may not
    for (;;) {
        // Only an "array" with children appends anything.
        if (hasChildren && node.string() == "array")
            appendChildrenToBookmarksArray(node);
        if (node == top)
            break;
        if (const XmlNode next = node.nextSibling()) {
            node = deepestFirst(next);
            hasChildren = false;
        } else {
            node = node.parent();
            hasChildren = true;
        }
    }
}

void Dupes::appendChildrenToBookmarksArray(XmlNode array)
{
    for (XmlNode child = array.firstChild(); child; child = child.nextSibling()) {
        TargetString target = GetTargetString(child, kSortByURL);
        if (!target.isFolder && target.text)
            m_bookmarksFlattened.push_back(Bookmark{child, std::move(*target.text)});
    }
}

void Dupes::updateDupedBookmarkPairs()
{
    m_dupedBookmarkPairs.clear();
    const std::size_t n = m_bookmarksFlattened.size();
    progress().startAndShowLocalizedString(QStringLiteral("analyzing for duplicates..."));
    const int q = progress().calcQuantaSetDeterminateWithLimit(static_cast<int>(n));

    // Group the bookmarks by address. Bookmark i is member positionInGroup[i] of group
    // groupOf[i]; members[groupStart[g] ...] lists group g in flattened order.
    std::vector<std::uint32_t> groupOf(n);
    std::vector<std::uint32_t> positionInGroup(n);
    std::vector<std::uint32_t> groupStart;
    {
        QHash<QString, std::uint32_t> groups;
        groups.reserve(static_cast<qsizetype>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const QString key = comparableForm(m_bookmarksFlattened[i].url);
            auto it = groups.constFind(key);
            if (it == groups.cend()) {
                it = groups.insert(key, static_cast<std::uint32_t>(groupStart.size()));
                groupStart.push_back(0);
            }
            groupOf[i] = *it;
            positionInGroup[i] = groupStart[*it]++; // sizes for now
        }
    }
    std::uint32_t sum = 0;
    for (std::uint32_t &start : groupStart) {
        const std::uint32_t size = start;
        start = sum;
        sum += size;
    }
    groupStart.push_back(sum);
    std::vector<std::uint32_t> members(n);
    for (std::size_t i = 0; i < n; ++i)
        members[groupStart[groupOf[i]] + positionInGroup[i]] = static_cast<std::uint32_t>(i);

    // What pairing needs of a bookmark's path, read only for bookmarks that share their address:
    // whether its title carries the allowed mark, and its outermost name (as a number: equal
    // numbers for equal names).
    struct PairingInfo
    {
        bool known = false;
        bool allowed = false;
        int collection = 0;
    };
    const bool byCollection = gIgnoreDupesInDifferentCollections;
    std::vector<PairingInfo> info(n);
    PathClimbs climbs;
    QHash<QString, int> collections;
    const auto infoOf = [&](std::uint32_t i) -> const PairingInfo & {
        PairingInfo &entry = info[i];
        if (!entry.known) {
            const XmlNode node = m_bookmarksFlattened[i].node;
            const QString title = GetTargetString(node, kSortByTitle).text.value_or(QString());
            entry.known = true;
            entry.allowed = title.endsWith(kAllowedMark);
            if (byCollection) {
                const PathClimbs::Above &above = climbs.aboveBookmark(node);
                const QString outermost = comparableForm(above.names > 0 ? above.outermost : title);
                auto id = collections.constFind(outermost);
                if (id == collections.cend())
                    id = collections.insert(outermost, static_cast<int>(collections.size()));
                entry.collection = *id;
            }
        }
        return entry;
    };

    // Each bookmark with every later copy of its address, in flattened order. The first round only
    // counts, so that the lists are allocated once (an address copied a few hundred times makes
    // tens of thousands of pairs).
    std::vector<std::uint32_t> pairMembers; // the two flattened indices of each pair
    for (const bool counting : {true, false}) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (!counting && atQuantum(i, q))
                progress().increment();
            const std::uint32_t g = groupOf[i];
            const std::uint32_t end = groupStart[g + 1];
            const std::uint32_t firstLater = groupStart[g] + positionInGroup[i] + 1;
            if (firstLater >= end)
                continue;
            const PairingInfo &a = infoOf(static_cast<std::uint32_t>(i));
            if (a.allowed)
                continue;
            for (std::uint32_t k = firstLater; k < end; ++k) {
                const std::uint32_t j = members[k];
                const PairingInfo &b = infoOf(j);
                if (b.allowed || (byCollection && a.collection != b.collection))
                    continue;
                if (counting) {
                    ++count;
                    continue;
                }
                m_dupedBookmarkPairs.emplace_back(m_bookmarksFlattened[i], m_bookmarksFlattened[j]);
                pairMembers.push_back(static_cast<std::uint32_t>(i));
                pairMembers.push_back(j);
            }
        }
        if (counting) {
            m_dupedBookmarkPairs.reserve(count);
            pairMembers.reserve(2 * count);
        }
    }
    progress().stop();
    resetPairBookkeeping(pairMembers);
}

void Dupes::getPathOfBookmark(XmlNode node, QStringList &path) const
{
    path.clear();
    if (!node) {
        path.append(QString());
        return;
    }
    // A folder's items sit in an "array" inside the folder's dictionary: climb two at a time.
    for (XmlNode m = node;;) {
        const XmlNode p = m.parent();
        if (!p)
            break;
        const XmlNode g = p.parent();
        if (!g || !isListItem(g))
            break;
        m = g;
        const TargetString name = GetTargetString(g, kSortByTitle);
        if (!name.text)
            break;
        if (name.isFolder)
            path.append(*name.text);
        else
            GVLog(3, "Found bookmark's grandparent \"%@\" which is not a folder!", *name.text);
    }
    path.prepend(GetTargetString(node, kSortByTitle).text.value_or(QString()));
}

bool Dupes::comparePathOfBookmark(const Bookmark &bookmark, const QStringList &path) const
{
    QStringList own;
    getPathOfBookmark(bookmark.node, own);
    if (own.size() != path.size())
        return false;
    for (qsizetype k = 0; k < own.size(); ++k)
        if (!sameText(own.at(k), path.at(k)))
            return false;
    return true;
}

// ---- Dupes: bookkeeping of active pairs ----

bool Dupes::pairIsActive(std::size_t index) const
{
    return !m_dupedBookmarkPairs[index].wasSkipped() && m_pairDecidedNodes[index] == 0;
}

void Dupes::resetPairBookkeeping(const std::vector<std::uint32_t> &members)
{
    const std::size_t count = m_dupedBookmarkPairs.size();
    // Number the paired bookmarks by their flattened index; count the pairs of each.
    std::uint32_t bookmarks = 0;
    for (const std::uint32_t i : members)
        bookmarks = std::max(bookmarks, i + 1);
    m_pairsOfBookmarkStart.assign(bookmarks + 1, 0);
    for (const std::uint32_t i : members)
        ++m_pairsOfBookmarkStart[i + 1];
    m_pairedBookmarkNumber.clear();
    for (std::uint32_t i = 0; i < bookmarks; ++i) {
        if (m_pairsOfBookmarkStart[i + 1] != 0)
            m_pairedBookmarkNumber.insert(m_bookmarksFlattened[i].node, i);
        m_pairsOfBookmarkStart[i + 1] += m_pairsOfBookmarkStart[i];
    }
    m_pairsOfBookmark.assign(2 * count, 0);
    std::vector<std::uint32_t> filled(m_pairsOfBookmarkStart.begin(), m_pairsOfBookmarkStart.end() - 1);
    m_pairDecidedNodes.assign(count, 0);
    m_nActivePairs = 0;
    for (std::size_t p = 0; p < count; ++p) {
        const DupedBookmarkPair &pair = m_dupedBookmarkPairs[p];
        for (const std::uint32_t i : {members[2 * p], members[2 * p + 1]})
            m_pairsOfBookmark[filled[i]++] = static_cast<std::uint32_t>(p);
        if (!m_decided.isEmpty())
            m_pairDecidedNodes[p] = static_cast<std::uint8_t>(isDecided(pair.ref1()) + isDecided(pair.ref2()));
        if (pairIsActive(p))
            ++m_nActivePairs;
    }
    m_firstMaybeActive = 0;
}

void Dupes::pairBecameActive(std::size_t index)
{
    ++m_nActivePairs;
    m_firstMaybeActive = std::min(m_firstMaybeActive, index);
}

void Dupes::noteDecided(XmlNode node)
{
    if (++m_decided[node] != 1)
        return;
    const auto number = m_pairedBookmarkNumber.constFind(node);
    if (number == m_pairedBookmarkNumber.cend())
        return;
    for (std::uint32_t k = m_pairsOfBookmarkStart[*number]; k < m_pairsOfBookmarkStart[*number + 1]; ++k) {
        const std::uint32_t p = m_pairsOfBookmark[k];
        if (pairIsActive(p))
            --m_nActivePairs;
        ++m_pairDecidedNodes[p];
    }
}

void Dupes::forgetDecided(XmlNode node)
{
    if (!m_decided.remove(node))
        return;
    const auto number = m_pairedBookmarkNumber.constFind(node);
    if (number == m_pairedBookmarkNumber.cend())
        return;
    for (std::uint32_t k = m_pairsOfBookmarkStart[*number]; k < m_pairsOfBookmarkStart[*number + 1]; ++k) {
        const std::uint32_t p = m_pairsOfBookmark[k];
        --m_pairDecidedNodes[p];
        if (pairIsActive(p))
            pairBecameActive(p);
    }
}

void Dupes::setPairSkipped(std::size_t index, bool skipped)
{
    DupedBookmarkPair &pair = m_dupedBookmarkPairs[index];
    if (pair.wasSkipped() == skipped)
        return;
    const bool wasActive = pairIsActive(index);
    if (skipped)
        pair.setSkipped();
    else
        pair.setUnskipped();
    if (wasActive && !pairIsActive(index))
        --m_nActivePairs;
    else if (!wasActive && pairIsActive(index))
        pairBecameActive(index);
}

void Dupes::addToLameDucks(const BookmarkRef &ref)
{
    m_lameDuckBookmarks.push_back(ref);
    noteDecided(ref.itsRef());
}

// ---- Dupes: decisions ----

bool Dupes::getFirstActiveDuplicateBookmarkPair(QStringList &path1, QStringList &path2, QString &url)
{
    // The search starts from the first pair; every pair before m_firstMaybeActive is known to
    // be inactive, so starting there finds the same pair.
    const std::size_t count = m_dupedBookmarkPairs.size();
    std::size_t i = std::min(m_firstMaybeActive, count);
    while (i < count && !pairIsActive(i))
        ++i;
    m_firstMaybeActive = i;
    m_iCurrPair = static_cast<int>(i);
    if (i < count) {
        const DupedBookmarkPair &pair = m_dupedBookmarkPairs[i];
        getPathOfBookmark(pair.ref1(), path1);
        getPathOfBookmark(pair.ref2(), path2);
        url = pair.url();
        return true;
    }
    path1.clear();
    path2.clear();
    url = localizedString(kEndOfPairsKey);
    return false;
}

void Dupes::addOneOfCurrentDupePairToLameDucks(int which, int disposition)
{
    if (m_iCurrPair < 0 || static_cast<std::size_t>(m_iCurrPair) >= m_dupedBookmarkPairs.size())
        return;
    const DupedBookmarkPair &pair = m_dupedBookmarkPairs[static_cast<std::size_t>(m_iCurrPair)];
    BookmarkRef ref;
    ref.setItsRef(which == 1 ? pair.ref1() : pair.ref2());
    ref.setDisposition(disposition);
    addToLameDucks(ref);
}

void Dupes::skipCurrentPair()
{
    if (m_iCurrPair < 0 || static_cast<std::size_t>(m_iCurrPair) >= m_dupedBookmarkPairs.size())
        return;
    setPairSkipped(static_cast<std::size_t>(m_iCurrPair), true);
}

void Dupes::undoOne()
{
    if (m_iCurrPair < 1) {
        beep();
        return;
    }
    --m_iCurrPair;
    const auto index = static_cast<std::size_t>(m_iCurrPair);
    if (index >= m_dupedBookmarkPairs.size())
        return;
    setPairSkipped(index, false);
    const XmlNode a = m_dupedBookmarkPairs[index].ref1();
    const XmlNode b = m_dupedBookmarkPairs[index].ref2();
    if (!isDecided(a) && !isDecided(b))
        return;
    std::erase_if(m_lameDuckBookmarks, [&](const BookmarkRef &ref) { return ref.itsRef() == a || ref.itsRef() == b; });
    forgetDecided(a);
    forgetDecided(b);
}

void Dupes::clearAllSkips()
{
    for (std::size_t p = 0; p < m_dupedBookmarkPairs.size(); ++p)
        setPairSkipped(p, false);
}

void Dupes::clearLameDuckBookmarks()
{
    m_lameDuckBookmarks.clear();
    if (m_decided.isEmpty())
        return;
    m_decided.clear();
    std::fill(m_pairDecidedNodes.begin(), m_pairDecidedNodes.end(), std::uint8_t(0));
    m_nActivePairs = 0;
    for (const DupedBookmarkPair &pair : m_dupedBookmarkPairs)
        if (!pair.wasSkipped())
            ++m_nActivePairs;
    m_firstMaybeActive = 0;
}

void Dupes::addOneOfEachRemainingDupePairToLameDucks()
{
    progress().startAndShowLocalizedString(QStringLiteral("building Dispose list..."));
    const int count = static_cast<int>(m_dupedBookmarkPairs.size());
    const int q = progress().calcQuantaSetDeterminateWithLimit(count);
    // The depth of each bookmark's path; the tree does not change while this runs.
    PathClimbs climbs;
    while (m_iCurrPair < count) {
        const auto index = static_cast<std::size_t>(m_iCurrPair);
        if (atQuantum(index, q))
            progress().increment();
        if (m_pairDecidedNodes[index] == 0) {
            const DupedBookmarkPair &pair = m_dupedBookmarkPairs[index];
            const int depth1 = climbs.pathSize(pair.ref1());
            const int depth2 = climbs.pathSize(pair.ref2());
            addOneOfCurrentDupePairToLameDucks(depth2 < depth1 ? 1 : 2, kDispositionDelete);
        }
        ++m_iCurrPair;
    }
    progress().stop();
}

void Dupes::disposeOfLameDucks()
{
    // One decision per node, at the place of its first one: the node's disposition stays when
    // every later decision agrees with it, otherwise it becomes a deletion.
    progress().startAndShowLocalizedString(QStringLiteral("eliminating redundant dispositions..."));
    const std::size_t listed = m_lameDuckBookmarks.size();
    const int q1 = progress().calcQuantaSetDeterminateWithLimit(static_cast<int>(listed));
    std::vector<BookmarkRef> unique;
    std::vector<std::size_t> entriesOfNode;
    {
        QHash<XmlNode, std::size_t> slot;
        slot.reserve(static_cast<qsizetype>(listed));
        for (const BookmarkRef &ref : m_lameDuckBookmarks) {
            const auto it = slot.constFind(ref.itsRef());
            if (it == slot.cend()) {
                slot.insert(ref.itsRef(), unique.size());
                unique.push_back(ref);
                entriesOfNode.push_back(1);
                continue;
            }
            BookmarkRef &first = unique[*it];
            ++entriesOfNode[*it];
            if (first.disposition() != ref.disposition())
                first.setDisposition(kDispositionDelete);
        }
    }
    // The bar's limit follows the list as it shrinks: when the i-th node comes up, the later
    // decisions about the nodes before it are gone.
    std::size_t remaining = listed;
    for (std::size_t i = 0; i < unique.size(); ++i) {
        if (atQuantum(i, q1))
            progress().incrementAndAdjustLimitTo(static_cast<int>(remaining));
        remaining -= entriesOfNode[i] - 1;
    }
    m_lameDuckBookmarks = std::move(unique);
    for (const BookmarkRef &ref : m_lameDuckBookmarks)
        m_decided[ref.itsRef()] = 1;

    progress().startAndShowLocalizedString(QStringLiteral("disposing bookmarks..."));
    const std::size_t n = m_lameDuckBookmarks.size();
    const int q2 = progress().calcQuantaSetDeterminateWithLimit(static_cast<int>(n));
    XmlTree *const currentTree = m_root ? m_root.tree() : nullptr;
    for (std::size_t k = 0; k < n; ++k) {
        if (atQuantum(k, q2))
            progress().increment();
        const BookmarkRef &ref = m_lameDuckBookmarks[k];
        const XmlNode node = ref.itsRef();
        // A node of a tree that was replaced since, or one already removed (by an earlier
        // disposal whose save did not go on to a new analysis), is left alone.
        if (!node || node.tree() != currentTree || !node.isInTree())
            continue;
        if (ref.disposition() != kDispositionMarkAllowed) {
            currentTree->remove(node);
            continue;
        }
        if (m_markedAllowed.contains(node))
            continue; // its title already ends with the mark
        const TargetString title = GetTargetString(node, kSortByTitle);
        if (!title.lastTextNode) {
            GVLog(1, "Got null leaf when marking bookmark allowed");
            continue;
        }
        currentTree->insertSiblingAfter(title.lastTextNode, currentTree->createText(kAllowedSuffix));
        m_markedAllowed.insert(node);
    }
    progress().stop();
}

} // namespace tidybook
