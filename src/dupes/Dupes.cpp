#include "dupes/Dupes.h"

#include "bookmarks/BookmarkWalk.h"
#include "dupes/SimilarAddress.h"
#include "platform/Alerts.h"
#include "platform/Log.h"
#include "platform/Progress.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

#include <algorithm>
#include <climits>

namespace tidybook {

Dupes *dupes = nullptr;

namespace {

// How many steps of a loop without a count pass between two signs of life to the progress window.
constexpr std::uint32_t kPulseEvery = 16384;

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
    for (std::uint32_t visited = 1;; ++visited) {
        if (visited % kPulseEvery == 0)
            progress().pulse();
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

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Advances the progress bar as a long loop passes its items: at every item whose number is a
// multiple of the quanta (only at item 0 when the quanta are 0). Items are counted in 64 bits; the
// progress window counts in ints, so a loop longer than an int is shown by its hundredths.
class ProgressTicker final
{
public:
    explicit ProgressTicker(std::int64_t items, std::int64_t first = 0) : m_next(first)
    {
        if (items <= INT_MAX) {
            m_quanta = progress().calcQuantaSetDeterminateWithLimit(static_cast<int>(items));
        } else {
            progress().calcQuantaSetDeterminateWithLimit(INT_MAX);
            m_quanta = items / 100;
        }
    }
    // Advances for the items before end that were not passed yet.
    void passTo(std::int64_t end)
    {
        if (end <= m_next)
            return;
        const auto multiplesBelow = [this](std::int64_t x) { return (x + m_quanta - 1) / m_quanta; };
        const std::int64_t ticks = m_quanta <= 0 ? (m_next == 0 ? 1 : 0) : multiplesBelow(end) - multiplesBelow(m_next);
        for (std::int64_t k = 0; k < ticks; ++k)
            progress().increment();
        m_next = end;
    }

private:
    std::int64_t m_quanta = 0;
    std::int64_t m_next = 0;
};

// Which copy of a pair Delete All deletes, by the rule of gDupesKeep; ties fall back to the depth
// rule (the deeper copy goes, the later one when both are as deep). Reads what it needs of the
// tree once per bookmark or collection; the tree must not change while it is used.
class CopyChooser final
{
public:
    CopyChooser(int rule, XmlNode root) : m_rule(rule), m_root(root) {}

    // Whether the first copy (b1) goes rather than the second.
    bool deletesFirst(XmlNode first, XmlNode second)
    {
        if (m_rule == kDupesKeepFirstInFile) {
            const std::uint32_t a = placeInFile(first);
            const std::uint32_t b = placeInFile(second);
            if (a != b)
                return b < a;
        } else if (m_rule == kDupesKeepByCollection) {
            const int a = collectionRank(first);
            const int b = collectionRank(second);
            if (a != b)
                return b < a;
        }
        return m_climbs.pathSize(second) < m_climbs.pathSize(first);
    }

private:
    // The node's place in document order (numbered on first use, in one walk of the tree).
    std::uint32_t placeInFile(XmlNode node)
    {
        XmlTree *const tree = m_root ? m_root.tree() : nullptr;
        if (!tree || node.tree() != tree)
            return 0;
        if (m_placeOfNode.empty()) {
            m_placeOfNode.assign(tree->nodeCount(), 0);
            std::uint32_t place = 0;
            std::vector<XmlNode> stack{m_root};
            while (!stack.empty()) {
                const XmlNode n = stack.back();
                stack.pop_back();
                m_placeOfNode[n.index()] = place++;
                for (XmlNode child = n.lastChild(); child; child = child.previousSibling())
                    stack.push_back(child);
            }
        }
        return node.index() < m_placeOfNode.size() ? m_placeOfNode[node.index()] : 0;
    }

    // Bookmarks Bar 0, Bookmarks Menu 1, the other collections 2 and up in file order, the
    // Reading List last.
    int collectionRank(XmlNode bookmark)
    {
        XmlNode collection = bookmark;
        for (;;) {
            const XmlNode p = collection.parent();
            const XmlNode g = p ? p.parent() : XmlNode();
            if (!g || !isListItem(g))
                break;
            collection = g;
        }
        if (const auto known = m_rankOfCollection.constFind(collection); known != m_rankOfCollection.cend())
            return *known;
        const QString name = GetTargetString(collection, kSortByTitle).text.value_or(QString());
        int rank = 0;
        if (name == kTheString_BookmarksBar) {
            rank = 0;
        } else if (name == kTheString_BookmarksMenu) {
            rank = 1;
        } else if (name == kTheString_ReadingList) {
            rank = INT_MAX;
        } else {
            rank = 2;
            for (XmlNode before = collection.previousSibling(); before; before = before.previousSibling())
                if (before.kind() == XmlNodeKind::Element)
                    ++rank;
        }
        m_rankOfCollection.insert(collection, rank);
        return rank;
    }

    int m_rule;
    XmlNode m_root;
    PathClimbs m_climbs;
    std::vector<std::uint32_t> m_placeOfNode;
    QHash<XmlNode, int> m_rankOfCollection;
};

// The number of the key: the one it was given, or the next one for a key not seen yet. counts
// holds how often each number was asked for.
template<typename Key>
std::uint32_t countedNumber(QHash<Key, std::uint32_t> &numbers, const Key &key, std::vector<std::uint32_t> &counts)
{
    auto it = numbers.constFind(key);
    if (it == numbers.cend()) {
        it = numbers.insert(key, static_cast<std::uint32_t>(counts.size()));
        counts.push_back(0);
    }
    ++counts[*it];
    return *it;
}

} // namespace

void Dupes::updateDupedBookmarkPairs()
{
    const std::size_t n = m_bookmarksFlattened.size();
    progress().startAndShowLocalizedString(QStringLiteral("analyzing for duplicates..."));
    ProgressTicker ticker(static_cast<std::int64_t>(n));

    // The bookmarks by address: the comparable form of each, or its similar form.
    std::vector<std::uint32_t> addressOf(n);
    std::vector<std::uint32_t> copiesOfAddress;
    {
        std::optional<SimilarAddresses> similar;
        if (gDupesMatchSimilar)
            similar.emplace(gDupesIgnoredParameters);
        QHash<QString, std::uint32_t> addresses;
        addresses.reserve(static_cast<qsizetype>(n));
        // Reading and hashing the addresses is most of the work: the bar follows it.
        for (std::size_t i = 0; i < n; ++i) {
            ticker.passTo(static_cast<std::int64_t>(i) + 1);
            QString key = comparableForm(m_bookmarksFlattened[i].url);
            if (similar)
                key = similar->form(key);
            addressOf[i] = countedNumber(addresses, key, copiesOfAddress);
        }
    }

    // The bookmarks that share their address and may pair: not marked allowed. With
    // gIgnoreDupesInDifferentCollections, copies pair only within their outermost name. Titles
    // and paths are read only for these bookmarks. Candidate groups are numbered in the order of
    // their first copies.
    const bool byCollection = gIgnoreDupesInDifferentCollections;
    PathClimbs climbs;
    QHash<QString, std::uint32_t> collections;
    QHash<std::uint64_t, std::uint32_t> candidates;
    std::vector<std::uint32_t> candidateOf(n, kNone);
    std::vector<std::uint32_t> candidateSize;
    for (std::size_t i = 0; i < n; ++i) {
        if ((i + 1) % kPulseEvery == 0)
            progress().pulse();
        if (copiesOfAddress[addressOf[i]] < 2)
            continue;
        const XmlNode node = m_bookmarksFlattened[i].node;
        const QString title = GetTargetString(node, kSortByTitle).text.value_or(QString());
        if (title.endsWith(kAllowedMark))
            continue;
        std::uint32_t collection = 0;
        if (byCollection) {
            const PathClimbs::Above &above = climbs.aboveBookmark(node);
            const QString outermost = comparableForm(above.names > 0 ? above.outermost : title);
            auto id = collections.constFind(outermost);
            if (id == collections.cend())
                id = collections.insert(outermost, static_cast<std::uint32_t>(collections.size()));
            collection = *id;
        }
        const std::uint64_t key = (std::uint64_t(addressOf[i]) << 32) | collection;
        candidateOf[i] = countedNumber(candidates, key, candidateSize);
    }

    // The groups: the candidates with two copies or more.
    std::vector<std::uint32_t> groupOfCandidate(candidateSize.size(), kNone);
    m_groupStart.assign(1, 0);
    for (std::size_t c = 0; c < candidateSize.size(); ++c) {
        if (candidateSize[c] < 2)
            continue;
        groupOfCandidate[c] = static_cast<std::uint32_t>(m_groupStart.size() - 1);
        m_groupStart.push_back(m_groupStart.back() + candidateSize[c]);
    }
    m_groupMembers.assign(m_groupStart.back(), 0);
    m_groupOf.assign(n, kNone);
    m_placeInGroup.assign(n, 0);
    m_groupedBookmarkNumber.clear();
    m_groupedBookmarkNumber.reserve(static_cast<qsizetype>(m_groupMembers.size()));
    std::vector<std::uint32_t> filled(m_groupStart.begin(), m_groupStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (candidateOf[i] == kNone || groupOfCandidate[candidateOf[i]] == kNone)
            continue;
        const std::uint32_t g = groupOfCandidate[candidateOf[i]];
        m_groupOf[i] = g;
        m_placeInGroup[i] = filled[g] - m_groupStart[g];
        m_groupMembers[filled[g]++] = static_cast<std::uint32_t>(i);
        m_groupedBookmarkNumber.insert(m_bookmarksFlattened[i].node, static_cast<std::uint32_t>(i));
    }

    // The pairs, numbered by their first copy's place, then their second's.
    m_firsts.clear();
    m_firstPairIndex.assign(1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t g = m_groupOf[i];
        if (g == kNone)
            continue;
        const std::uint32_t later = m_groupStart[g + 1] - m_groupStart[g] - m_placeInGroup[i] - 1;
        if (later == 0)
            continue;
        m_firsts.push_back(static_cast<std::uint32_t>(i));
        m_firstPairIndex.push_back(m_firstPairIndex.back() + later);
    }
    m_pairCount = m_firstPairIndex.back();
    progress().stop();
    resetPairBookkeeping();
}

std::span<const std::uint32_t> Dupes::groupMembers(int group) const
{
    const auto g = static_cast<std::size_t>(group);
    return std::span<const std::uint32_t>(m_groupMembers).subspan(m_groupStart[g], m_groupStart[g + 1] - m_groupStart[g]);
}

Dupes::PairPlace Dupes::placeOfPair(std::int64_t index) const
{
    // The last first copy whose pairs start at or before the index.
    const auto after = std::upper_bound(m_firstPairIndex.begin(), m_firstPairIndex.end() - 1, index);
    const auto slot = static_cast<std::size_t>(after - m_firstPairIndex.begin()) - 1;
    return {slot, index - m_firstPairIndex[slot]};
}

std::uint32_t Dupes::secondOf(std::uint32_t first, std::int64_t offset) const
{
    const std::uint32_t g = m_groupOf[first];
    return m_groupMembers[m_groupStart[g] + m_placeInGroup[first] + 1 + static_cast<std::uint32_t>(offset)];
}

std::int64_t Dupes::pairIndex(std::uint32_t first, std::uint32_t second) const
{
    const auto slot = std::lower_bound(m_firsts.begin(), m_firsts.end(), first) - m_firsts.begin();
    return m_firstPairIndex[static_cast<std::size_t>(slot)] + m_placeInGroup[second] - m_placeInGroup[first] - 1;
}

DupedBookmarkPair Dupes::pairAt(std::int64_t index) const
{
    const PairPlace place = placeOfPair(index);
    const std::uint32_t first = m_firsts[place.slot];
    const std::uint32_t second = secondOf(first, place.offset);
    return DupedBookmarkPair(m_bookmarksFlattened[first], m_bookmarksFlattened[second], m_skipped.contains(index));
}

std::optional<DupedBookmarkPair> Dupes::currentPair() const
{
    if (m_iCurrPair < 0 || m_iCurrPair >= m_pairCount)
        return std::nullopt;
    return pairAt(m_iCurrPair);
}

std::optional<std::uint32_t> Dupes::numberOf(XmlNode node) const
{
    const auto it = m_groupedBookmarkNumber.constFind(node);
    if (it == m_groupedBookmarkNumber.cend())
        return std::nullopt;
    return *it;
}

bool Dupes::isDecided(XmlNode node) const
{
    const std::optional<std::uint32_t> number = numberOf(node);
    return number && bookmarkDecided(*number);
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
//
// With u undecided copies in a group, C(u, 2) of its pairs have no decided bookmark; the active
// pairs are these, less the skipped ones among them (m_nSkippedUndecided).

void Dupes::resetPairBookkeeping()
{
    const std::size_t n = m_bookmarksFlattened.size();
    m_decisionsOf.assign(n, 0);
    m_deletionsOf.assign(n, 0);
    m_undecidedInGroup.resize(m_groupStart.size() - 1);
    for (std::size_t g = 0; g + 1 < m_groupStart.size(); ++g)
        m_undecidedInGroup[g] = m_groupStart[g + 1] - m_groupStart[g];
    m_skipped.clear();
    m_skippedOf.clear();
    m_nActivePairs = m_pairCount;
    m_nSkippedUndecided = 0;
    m_nToDelete = 0;
    m_nToMarkAllowed = 0;
    for (const BookmarkRef &ref : m_lameDuckBookmarks)
        if (const std::optional<std::uint32_t> number = numberOf(ref.itsRef()))
            noteDecided(*number, ref.disposition());
    m_firstMaybeActive = 0;
}

std::int64_t Dupes::skippedPairsWithUndecidedPartner(std::uint32_t bookmark) const
{
    std::int64_t count = 0;
    for (auto it = m_skippedOf.constFind(bookmark); it != m_skippedOf.cend() && it.key() == bookmark; ++it) {
        const PairPlace place = placeOfPair(it.value());
        const std::uint32_t first = m_firsts[place.slot];
        const std::uint32_t partner = first == bookmark ? secondOf(first, place.offset) : first;
        if (!bookmarkDecided(partner))
            ++count;
    }
    return count;
}

namespace {

// What Save does with a bookmark that has these many decisions, of which these many delete it:
// 0 nothing, 1 mark it allowed, 2 delete it.
int saveAction(std::uint32_t decisions, std::uint32_t deletions) { return decisions == 0 ? 0 : deletions == 0 ? 1 : 2; }

} // namespace

void Dupes::noteDecided(std::uint32_t bookmark, int disposition)
{
    const int before = saveAction(m_decisionsOf[bookmark], m_deletionsOf[bookmark]);
    const bool first = m_decisionsOf[bookmark]++ == 0;
    if (disposition != kDispositionMarkAllowed)
        ++m_deletionsOf[bookmark];
    const int after = saveAction(m_decisionsOf[bookmark], m_deletionsOf[bookmark]);
    m_nToMarkAllowed += (after == 1) - (before == 1);
    m_nToDelete += (after == 2) - (before == 2);
    if (!first)
        return;
    const std::uint32_t g = m_groupOf[bookmark];
    const std::int64_t undecided = m_undecidedInGroup[g];
    const std::int64_t skipped = skippedPairsWithUndecidedPartner(bookmark);
    m_nActivePairs -= (undecided - 1) - skipped;
    m_nSkippedUndecided -= skipped;
    --m_undecidedInGroup[g];
}

void Dupes::forgetDecided(std::uint32_t bookmark)
{
    if (m_decisionsOf[bookmark] == 0)
        return;
    const int before = saveAction(m_decisionsOf[bookmark], m_deletionsOf[bookmark]);
    m_nToMarkAllowed -= before == 1;
    m_nToDelete -= before == 2;
    m_decisionsOf[bookmark] = 0;
    m_deletionsOf[bookmark] = 0;
    const std::uint32_t g = m_groupOf[bookmark];
    const std::int64_t undecided = ++m_undecidedInGroup[g];
    const std::int64_t skipped = skippedPairsWithUndecidedPartner(bookmark);
    m_nActivePairs += (undecided - 1) - skipped;
    m_nSkippedUndecided += skipped;
    if (undecided < 2)
        return;
    // The first pair that may be active again: the bookmark with the first undecided copy of
    // its group before it, or else with the first one after it.
    const std::span<const std::uint32_t> members = groupMembers(static_cast<int>(g));
    const auto firstUndecided =
        std::find_if(members.begin(), members.end(), [&](std::uint32_t i) { return !bookmarkDecided(i); });
    std::int64_t candidate = 0;
    if (*firstUndecided != bookmark) {
        candidate = pairIndex(*firstUndecided, bookmark);
    } else {
        const auto next = std::find_if(firstUndecided + 1, members.end(), [&](std::uint32_t i) { return !bookmarkDecided(i); });
        candidate = pairIndex(bookmark, *next);
    }
    m_firstMaybeActive = std::min(m_firstMaybeActive, candidate);
}

void Dupes::pairBecameActive(std::int64_t index)
{
    ++m_nActivePairs;
    m_firstMaybeActive = std::min(m_firstMaybeActive, index);
}

void Dupes::setPairSkipped(std::int64_t index, bool skipped)
{
    if (m_skipped.contains(index) == skipped)
        return;
    const PairPlace place = placeOfPair(index);
    const std::uint32_t first = m_firsts[place.slot];
    const std::uint32_t second = secondOf(first, place.offset);
    const bool undecided = !bookmarkDecided(first) && !bookmarkDecided(second);
    if (skipped) {
        m_skipped.insert(index);
        m_skippedOf.insert(first, index);
        m_skippedOf.insert(second, index);
        if (undecided) {
            --m_nActivePairs;
            ++m_nSkippedUndecided;
        }
        return;
    }
    m_skipped.remove(index);
    m_skippedOf.remove(first, index);
    m_skippedOf.remove(second, index);
    if (undecided) {
        --m_nSkippedUndecided;
        pairBecameActive(index);
    }
}

void Dupes::addToLameDucks(std::uint32_t bookmark, int disposition)
{
    BookmarkRef ref;
    ref.setItsRef(m_bookmarksFlattened[bookmark].node);
    ref.setDisposition(disposition);
    m_lameDuckBookmarks.push_back(ref);
    noteDecided(bookmark, disposition);
}

// ---- Dupes: decisions ----

bool Dupes::getFirstActiveDuplicateBookmarkPair(QStringList &path1, QStringList &path2, QString &url)
{
    // The search starts from the first pair; no pair before m_firstMaybeActive is active, so
    // starting there finds the same pair. A decided first copy passes over all of its pairs.
    std::int64_t found = m_pairCount;
    if (m_firstMaybeActive < m_pairCount) {
        const PairPlace start = placeOfPair(m_firstMaybeActive);
        for (std::size_t slot = start.slot; slot < m_firsts.size() && found == m_pairCount; ++slot) {
            const std::uint32_t first = m_firsts[slot];
            if (bookmarkDecided(first))
                continue;
            const std::int64_t base = m_firstPairIndex[slot];
            const std::int64_t count = m_firstPairIndex[slot + 1] - base;
            for (std::int64_t offset = slot == start.slot ? start.offset : 0; offset < count; ++offset) {
                if (bookmarkDecided(secondOf(first, offset)) || (!m_skipped.isEmpty() && m_skipped.contains(base + offset)))
                    continue;
                found = base + offset;
                break;
            }
        }
    }
    m_firstMaybeActive = found;
    m_iCurrPair = found;
    if (found < m_pairCount) {
        const DupedBookmarkPair pair = pairAt(found);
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
    if (m_iCurrPair < 0 || m_iCurrPair >= m_pairCount)
        return;
    const PairPlace place = placeOfPair(m_iCurrPair);
    const std::uint32_t first = m_firsts[place.slot];
    addToLameDucks(which == 1 ? first : secondOf(first, place.offset), disposition);
}

void Dupes::skipCurrentPair()
{
    if (m_iCurrPair < 0 || m_iCurrPair >= m_pairCount)
        return;
    setPairSkipped(m_iCurrPair, true);
}

void Dupes::undoOne()
{
    if (m_iCurrPair < 1) {
        beep();
        return;
    }
    --m_iCurrPair;
    if (m_iCurrPair >= m_pairCount)
        return;
    setPairSkipped(m_iCurrPair, false);
    const PairPlace place = placeOfPair(m_iCurrPair);
    const std::uint32_t first = m_firsts[place.slot];
    const std::uint32_t second = secondOf(first, place.offset);
    if (!bookmarkDecided(first) && !bookmarkDecided(second))
        return;
    const XmlNode a = m_bookmarksFlattened[first].node;
    const XmlNode b = m_bookmarksFlattened[second].node;
    std::erase_if(m_lameDuckBookmarks, [&](const BookmarkRef &ref) { return ref.itsRef() == a || ref.itsRef() == b; });
    forgetDecided(first);
    forgetDecided(second);
}

void Dupes::clearAllSkips()
{
    const QList<std::int64_t> skipped = m_skipped.values();
    for (const std::int64_t index : skipped)
        setPairSkipped(index, false);
}

void Dupes::clearLameDuckBookmarks()
{
    if (m_lameDuckBookmarks.empty())
        return;
    for (const BookmarkRef &ref : m_lameDuckBookmarks)
        if (const std::optional<std::uint32_t> number = numberOf(ref.itsRef()))
            m_decisionsOf[*number] = m_deletionsOf[*number] = 0;
    m_lameDuckBookmarks.clear();
    for (std::size_t g = 0; g + 1 < m_groupStart.size(); ++g)
        m_undecidedInGroup[g] = m_groupStart[g + 1] - m_groupStart[g];
    m_nSkippedUndecided = m_skipped.size();
    m_nActivePairs = m_pairCount - m_nSkippedUndecided;
    m_nToDelete = 0;
    m_nToMarkAllowed = 0;
    m_firstMaybeActive = 0;
}

std::vector<std::uint32_t> Dupes::copiesDeleteAllDeletes(const std::function<void(std::int64_t)> &passedPairsBefore) const
{
    std::vector<std::uint32_t> deleted;
    if (m_iCurrPair < 0 || m_iCurrPair >= m_pairCount)
        return deleted;
    std::vector<bool> deleting(m_bookmarksFlattened.size(), false);
    const auto decided = [&](std::uint32_t i) { return bookmarkDecided(i) || deleting[i]; };
    CopyChooser chooser(gDupesKeep, m_root);
    // Pair by pair from the cursor; a decided first copy has no undecided pair left, and once the
    // first copy goes, neither has it.
    const PairPlace start = placeOfPair(m_iCurrPair);
    for (std::size_t slot = start.slot; slot < m_firsts.size(); ++slot) {
        const std::uint32_t first = m_firsts[slot];
        const std::int64_t pairs = m_firstPairIndex[slot + 1] - m_firstPairIndex[slot];
        for (std::int64_t offset = slot == start.slot ? start.offset : 0; offset < pairs && !decided(first); ++offset) {
            const std::uint32_t second = secondOf(first, offset);
            if (decided(second))
                continue;
            const std::uint32_t goes =
                chooser.deletesFirst(m_bookmarksFlattened[first].node, m_bookmarksFlattened[second].node) ? first : second;
            deleting[goes] = true;
            deleted.push_back(goes);
        }
        if (passedPairsBefore)
            passedPairsBefore(m_firstPairIndex[slot + 1]);
    }
    return deleted;
}

void Dupes::addOneOfEachRemainingDupePairToLameDucks()
{
    progress().startAndShowLocalizedString(QStringLiteral("building Dispose list..."));
    ProgressTicker ticker(m_pairCount, m_iCurrPair);
    const std::vector<std::uint32_t> deleted = copiesDeleteAllDeletes([&](std::int64_t end) { ticker.passTo(end); });
    for (const std::uint32_t bookmark : deleted)
        addToLameDucks(bookmark, kDispositionDelete);
    m_iCurrPair = std::max(m_iCurrPair, m_pairCount);
    progress().stop();
}

std::vector<std::uint32_t> Dupes::laterCopiesInSameFolder() const
{
    // The copies of each group in each list, chained in flattened order.
    const std::size_t n = m_bookmarksFlattened.size();
    std::vector<std::uint32_t> nextInList(n, kNone);
    {
        QHash<std::uint64_t, std::uint32_t> lastInList;
        for (std::size_t i = 0; i < n; ++i) {
            if (m_groupOf[i] == kNone)
                continue;
            const XmlNode list = m_bookmarksFlattened[i].node.parent();
            const std::uint64_t key = (std::uint64_t(m_groupOf[i]) << 32) | (list ? list.index() : kNone);
            if (const auto last = lastInList.constFind(key); last != lastInList.cend())
                nextInList[*last] = static_cast<std::uint32_t>(i);
            lastInList.insert(key, static_cast<std::uint32_t>(i));
        }
    }
    // In pair order: each undecided first copy deletes every later undecided copy in its list
    // (unless their pair was skipped); a deleted copy decides no pair after that.
    std::vector<std::uint32_t> later;
    std::vector<bool> deleted(n, false);
    for (const std::uint32_t first : m_firsts) {
        if (bookmarkDecided(first) || deleted[first])
            continue;
        for (std::uint32_t second = nextInList[first]; second != kNone; second = nextInList[second]) {
            if (bookmarkDecided(second) || deleted[second])
                continue;
            if (!m_skipped.isEmpty() && m_skipped.contains(pairIndex(first, second)))
                continue;
            deleted[second] = true;
            later.push_back(second);
        }
    }
    return later;
}

void Dupes::deleteLaterCopiesInSameFolder()
{
    for (const std::uint32_t bookmark : laterCopiesInSameFolder())
        addToLameDucks(bookmark, kDispositionDelete);
}

bool Dupes::canMarkAllowed(XmlNode node)
{
    const TargetString title = GetTargetString(node, kSortByTitle);
    return title.lastTextNode || (title.stringElement && title.stringElement.isElement("string"));
}

int Dupes::disposeOfLameDucks()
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
    for (const BookmarkRef &ref : m_lameDuckBookmarks) {
        if (const std::optional<std::uint32_t> number = numberOf(ref.itsRef())) {
            m_decisionsOf[*number] = 1;
            m_deletionsOf[*number] = ref.disposition() == kDispositionMarkAllowed ? 0 : 1;
        }
    }

    progress().startAndShowLocalizedString(QStringLiteral("disposing bookmarks..."));
    const std::size_t n = m_lameDuckBookmarks.size();
    const int q2 = progress().calcQuantaSetDeterminateWithLimit(static_cast<int>(n));
    XmlTree *const currentTree = m_root ? m_root.tree() : nullptr;
    int unmarked = 0;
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
        // The mark goes after the title's last text; an empty title gets it as its text.
        const TargetString title = GetTargetString(node, kSortByTitle);
        const XmlNode mark = currentTree->createText(kAllowedSuffix);
        if (title.lastTextNode) {
            currentTree->insertSiblingAfter(title.lastTextNode, mark);
        } else if (title.stringElement && title.stringElement.isElement("string")) {
            currentTree->appendChild(title.stringElement, mark);
        } else {
            GVLog(1, "Got null leaf when marking bookmark allowed");
            ++unmarked;
            continue;
        }
        m_markedAllowed.insert(node);
    }
    progress().stop();
    return unmarked;
}

} // namespace tidybook
