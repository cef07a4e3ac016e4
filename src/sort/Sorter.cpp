#include "sort/Sorter.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Log.h"
#include "platform/Progress.h"
#include "prefs/Settings.h"
#include "sort/SortKeys.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace tidybook {

int gnFailBranchNode = 0;
int gnFailURL = 0;
int gnFailHost = 0;
bool gFoundCollection = false;

int CompareBranches(XmlNode a, XmlNode b, void *)
{
    const TargetString ta = GetTargetString(a, gSortBy);
    const TargetString tb = GetTargetString(b, gSortBy);
    const CompareSettings settings = CompareSettings::current();
    const PhraseFilter filter(settings.filterIgnoredPrefixes ? gIgnoredPrefixes : QStringList());
    return compareSortKeys(makeSortKey(ta, settings, filter), makeSortKey(tb, settings, filter), settings);
}

int CompareByDomainHostPath(const QString &s1, const QString &s2)
{
    return compareAddressKeys(addressKey(s1, gSortNumbersByValue), s1, addressKey(s2, gSortNumbersByValue), s2);
}

QString RemakeStringWithIgnoredPrefixesFilteredOut(const QString &s)
{
    QString m = s;
    for (const QString &phrase : gIgnoredPrefixes)
        if (!phrase.isEmpty())
            m.replace(phrase, QString(), Qt::CaseInsensitive);
    return m;
}

QString FilterName(const QString &s) { return RemakeStringWithIgnoredPrefixesFilteredOut(s); }

void SortReport::noteChanged(XmlNode list, std::int64_t moved)
{
    m_itemsMoved += moved;
    if (m_changed.insert(list.index()).second)
        m_changedLists.push_back(list);
}

namespace {

// What lies below each node of a tree (bits indexed by node index), so that a pass enters only
// the subtrees where entering can make a difference.
//
// Entering a node walks each of its children for its target string; that matters only where it
// can lead to sorting an item list (an "array" node in the subtree) or count a failure (the walk
// finds a target "string" with nothing inside it: a childless node named "string" in the
// subtree). Everywhere else the walks find what they find and nothing follows from it, so a pass
// that steps over such subtrees sorts and counts exactly as one that enters every node.
class SubtreeMarks final
{
public:
    static constexpr std::uint8_t kHoldsArray = 1;     // the node or a descendant is named "array"
    static constexpr std::uint8_t kHoldsEmptyString = 2; // a descendant is a childless "string"

    explicit SubtreeMarks(const XmlTree &tree) : m_marks(tree.nodeCount(), 0)
    {
        for (std::uint32_t i = 0; i < tree.nodeCount(); ++i) {
            const XmlNode node = tree.node(i);
            const std::string_view s = node.string();
            if (s == "array")
                markUpFrom(node, kHoldsArray);
            else if (s == "string" && !node.firstChild())
                markUpFrom(node.parent(), kHoldsEmptyString);
        }
    }

    // Whether a pass at level must enter node (a child of the node it visits at level - 1).
    bool mustEnter(XmlNode node, int level, int high) const
    {
        const std::uint8_t marks = node.index() < m_marks.size() ? m_marks[node.index()] : 0xFF;
        return (marks & kHoldsEmptyString) || ((marks & kHoldsArray) && level <= high);
    }

private:
    void markUpFrom(XmlNode node, std::uint8_t bit)
    {
        for (; node && !(m_marks[node.index()] & bit); node = node.parent())
            m_marks[node.index()] |= bit;
    }

    std::vector<std::uint8_t> m_marks;
};

// One pass's fixed inputs.
struct Pass
{
    int low;
    int high;
    CompareSettings settings;
    PhraseFilter filter;
    const SubtreeMarks &marks;
    SortReport *report;
};

// A child of a list as the pass's walk found it, with the failures that walk counted.
struct ChildWalk
{
    XmlNode node;
    TargetString target;
    WalkFailures failures;
};

bool isArray(XmlNode node) { return node.string() == "array"; }

// Sorts the children of list by their keys. Each key is computed once; the comparison adds, for
// each item it involves, the failures that walking that item counts, so that the counters end as
// they would if every comparison walked both items again.
void sortItemList(XmlNode list, std::vector<ChildWalk> &children, const Pass &pass)
{
    if (pass.report && pass.report->noteSorted(list)) {
        std::int64_t bookmarks = 0, folders = 0;
        for (const ChildWalk &child : children) {
            folders += child.target.isFolder;
            bookmarks += !child.target.isFolder && child.target.text.has_value();
        }
        pass.report->noteItems(bookmarks, folders);
    }
    const size_t count = children.size();
    if (count < 2)
        return;
    std::vector<SortKey> keys;
    keys.reserve(count);
    for (ChildWalk &child : children) {
        if (isArray(child.node)) {
            // An "array" answers with its first item, which the pass may just have moved: walk it
            // again, as a comparison would now, without counting this extra walk.
            const WalkFailures before = WalkFailures::now();
            child.target = GetTargetString(child.node, gSortBy);
            child.failures = WalkFailures::now() - before;
            before.restore();
        }
        keys.push_back(makeSortKey(child.target, pass.settings, pass.filter));
        keys.back().walkFailures = child.failures;
    }
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Stable: items that compare equal keep their order, so a sorted list stays as it is.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
        const SortKey &a = keys[i];
        const SortKey &b = keys[j];
        if (a.walkFailures.any() || b.walkFailures.any()) {
            gnFailTitleChild += a.walkFailures.titleChild + b.walkFailures.titleChild;
            gnFailTitleNode += a.walkFailures.titleNode + b.walkFailures.titleNode;
            gnFailTitleString += a.walkFailures.titleString + b.walkFailures.titleString;
        }
        return compareSortKeys(a, b, pass.settings) < 0;
    });
    std::int64_t moved = 0;
    for (size_t k = 0; k < count; ++k)
        moved += order[k] != k;
    if (moved == 0)
        return;
    std::vector<XmlNode> nodes;
    nodes.reserve(count);
    for (const std::uint32_t k : order)
        nodes.push_back(children[k].node);
    list.tree()->reorderChildren(list, nodes);
    if (pass.report)
        pass.report->noteChanged(list, moved);
}

// Visits node (at level) and everything below it that is not skipped; sorts item lists after
// everything below them.
void visit(XmlNode node, int level, const Pass &pass)
{
    const bool sortHere = level >= pass.low && level <= pass.high && isArray(node);
    std::vector<ChildWalk> children;
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling()) {
        const WalkFailures before = WalkFailures::now();
        TargetString t = GetTargetString(c, gSortBy);
        const WalkFailures failures = WalkFailures::now() - before;
        // Only a folder is left out. An item list answers with its first item's name: were it
        // tested too, one marked folder at the head of a list would freeze the whole list.
        const bool skipped = t.isFolder && t.text && !isArray(c)
                             && ((level == 3 && (*t.text == kTheString_BookmarksBar || *t.text == kTheString_BookmarksMenu))
                                 || t.text->endsWith(kSuffixMarkingDoNotSort));
        if (!skipped && c.firstChild() && pass.marks.mustEnter(c, level + 1, pass.high))
            visit(c, level + 1, pass);
        if (sortHere)
            children.push_back({c, std::move(t), failures});
    }
    if (sortHere)
        sortItemList(node, children, pass);
}

int clampToInt(long long value) { return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// The window of tree levels for a collection's nest levels: 2 × min + offset to 2 × max + offset.
int windowLevel(int nestLevel, int offset) { return clampToInt(2LL * nestLevel + offset); }

void sortTree(XmlNode start, int level, int low, int high, const SubtreeMarks &marks, SortReport *report)
{
    const CompareSettings settings = CompareSettings::current();
    const Pass pass{low, high, settings, PhraseFilter(settings.filterIgnoredPrefixes ? gIgnoredPrefixes : QStringList()),
                    marks, report};
    visit(start, level, pass);
}

void sortNamedCollection(XmlNode root, CollectionType which, int minLevel, int maxLevel, const SubtreeMarks &marks,
                         SortReport *report)
{
    Lineage lineage{root};
    SetLineageToCollection(lineage, 0, which);
    if (which == kCollectionBookmarksBar)
        GVLog(5, "Sorting Bookmarks Bar with curLineage.size() = %i", static_cast<int>(lineage.size()));
    else
        GVLog(5, "Sorting Bookmarks Menu with curLineage.size() = %i,", static_cast<int>(lineage.size()));
    // A collection that is not there has nothing to sort: the pass ends (sorting from the document
    // node instead would sort lists the user did not choose).
    if (!gFoundCollection || lineage.empty())
        return;
    sortTree(lineage.back(), 0, windowLevel(minLevel, -1), windowLevel(maxLevel, -1), marks, report);
}

} // namespace

void SortXMLTreeOfBookmarks(Lineage lineage, int level, int low, int high, SortReport *report)
{
    if (lineage.empty())
        return;
    const XmlNode node = lineage.back();
    if (!node) {
        ++gnFailBranchNode;
        return;
    }
    sortTree(node, level, low, high, SubtreeMarks(*node.tree()), report);
}

void SetLineageToCollection(Lineage &lineage, int level, CollectionType which)
{
    if (level == 0)
        gFoundCollection = false;
    if (lineage.empty() || (which != kCollectionBookmarksBar && which != kCollectionBookmarksMenu))
        return;
    const std::string_view name = which == kCollectionBookmarksBar ? "BookmarksBar" : "BookmarksMenu";
    lineage.push_back(lineage.back().firstChild());
    while (const XmlNode c = lineage.back()) {
        if (c.string() == name) {
            gFoundCollection = true;
            lineage.pop_back(); // the name
            lineage.pop_back(); // its "string" element: the lineage ends at the collection
            return;
        }
        if (level < 5) {
            SetLineageToCollection(lineage, level + 1, which);
            if (gFoundCollection)
                return;
        }
        lineage.back() = c.nextSibling();
    }
    lineage.pop_back();
    if (level == 0)
        GVLog(4, "Could not find key for %@ in file Bookmarks.plist.",
              which == kCollectionBookmarksBar ? kTheString_BookmarksBar : kTheString_BookmarksMenu);
}

void SortBookmarksTree(XmlNode root, SortReport *report)
{
    progress().startAndShowLocalizedString(QStringLiteral("sorting..."));
    if (root) {
        gnFailTitleString = gnFailTitleNode = gnFailTitleChild = 0;
        gnFailBranchNode = gnFailURL = gnFailHost = 0;
        // Sorting only reorders children, so what lies below each node holds for every pass.
        const SubtreeMarks marks(*root.tree());
        if (gSortCollectionsTop) {
            GVLog(5, "Sorting Collections Top Level");
            sortTree(root, 0, 1, 4, marks, report);
        }
        if (gSortBookmarksBar) {
            GVLog(5, "Sorting Bookmarks Bar");
            sortNamedCollection(root, kCollectionBookmarksBar, gBookmarksBarMinLevel, gBookmarksBarMaxLevel, marks, report);
        }
        if (gSortBookmarksMenu) {
            GVLog(5, "Sorting Bookmarks Menu");
            sortNamedCollection(root, kCollectionBookmarksMenu, gBookmarksMenuMinLevel, gBookmarksMenuMaxLevel, marks, report);
        }
        if (gSortBookmarksOthers) {
            GVLog(5, "Sorting Other Collections");
            sortTree(root, 0, windowLevel(gBookmarksOthersMinLevel, 3), windowLevel(gBookmarksOthersMaxLevel, 3), marks,
                     report);
        }
    }
    GVLog(4, "Failed to get branch node %i times.\n", gnFailBranchNode);
    GVLog(4, "Failed to get title child %i times.\n", gnFailTitleChild);
    GVLog(4, "Failed to get title node %i times.\n", gnFailTitleNode);
    GVLog(4, "Failed to get title string %i times.\n", gnFailTitleString);
    GVLog(4, "Failed to get url %i times.\n", gnFailURL);
    GVLog(4, "Failed to get host %i times.\n", gnFailHost);
    if (gnFailHost != 0)
        GVLog(4, "   Note: Failures to get host are expected when sorting by domain/host/path, if\nbookmarks contain urls "
                 "which are directed to the local host such as \"file:///...\"");
    progress().stop();
}

} // namespace tidybook
