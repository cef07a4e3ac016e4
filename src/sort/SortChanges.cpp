/*
 * Finds which item lists a sort reordered. ListOrders records each in-tree "array" element's child
 * node indices in one flat vector, with offsets marking where each list's children start.
 * SortChanges compares that record with the tree as it is now. For each list that differs, it
 * marks as moved the items outside a longest run that kept its relative order. sortPreview records
 * the tree, sorts it, builds the changes, then restores the order, and these calls must run in
 * that sequence.
 */
#include "sort/SortChanges.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Strings.h"
#include "sort/Sorter.h"

#include <QStringList>

#include <algorithm>

namespace tidybook {

namespace {

bool isArray(XmlNode node) { return node.kind() == XmlNodeKind::Element && node.string() == "array"; }

// Marks, among positions 0..n-1 whose old places are given, those outside a longest increasing
// run of old places (patience sorting, n log n).
std::vector<bool> outsideLongestIncreasingRun(const std::vector<std::uint32_t> &oldPlaces)
{
    const size_t n = oldPlaces.size();
    std::vector<size_t> tails;      // position ending the best run of each length
    std::vector<size_t> previous(n); // the position before it in that run
    for (size_t i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), oldPlaces[i],
                                         [&](size_t t, std::uint32_t place) { return oldPlaces[t] < place; });
        // SIZE_MAX marks the first position of a run and ends the walk back along it.
        previous[i] = at == tails.begin() ? SIZE_MAX : *(at - 1);
        // Runs are strictly increasing because lower_bound replaces an equal tail. For example,
        // old places {2,0,1} give tails [1,2]; walking back from position 2 reaches 1, so only
        // position 0 is marked as moved.
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> moved(n, true);
    // With empty input tails stays empty, the loop never runs, and the result is empty.
    for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i])
        moved[i] = false;
    return moved;
}

} // namespace

ListOrders::ListOrders(const XmlTree &tree) : m_tree(&tree)
{
    // List k's children are m_children[m_offsets[k] .. m_offsets[k+1]). The leading 0 gives the
    // first list its start.
    m_offsets.push_back(0);
    for (std::uint32_t i = 0; i < tree.nodeCount(); ++i) {
        const XmlNode node = tree.node(i);
        if (!isArray(node) || !node.isInTree())
            continue;
        m_lists.push_back(i);
        for (XmlNode c = node.firstChild(); c; c = c.nextSibling())
            m_children.push_back(c.index());
        m_offsets.push_back(static_cast<std::uint32_t>(m_children.size()));
    }
}

void ListOrders::restore() const
{
    // The record keeps a const pointer, but sortPreview hands in a mutable tree, so writing
    // through it is allowed here.
    auto *tree = const_cast<XmlTree *>(m_tree);
    for (size_t k = 0; k < m_lists.size(); ++k) {
        const XmlNode list = tree->node(m_lists[k]);
        std::vector<XmlNode> order;
        order.reserve(m_offsets[k + 1] - m_offsets[k]);
        for (std::uint32_t c = m_offsets[k]; c < m_offsets[k + 1]; ++c)
            order.push_back(tree->node(m_children[c]));
        std::vector<XmlNode> now = tree->children(list);
        if (now == order)
            continue;
        // Only a list that still holds exactly its recorded items can be put back.
        std::vector<XmlNode> a = now, b = order;
        // Comparing the sorted node indices checks that the list holds the same items, whatever
        // their order. A list that gained or lost items is left as it is.
        std::sort(a.begin(), a.end(), [](XmlNode x, XmlNode y) { return x.index() < y.index(); });
        std::sort(b.begin(), b.end(), [](XmlNode x, XmlNode y) { return x.index() < y.index(); });
        if (a == b)
            tree->reorderChildren(list, order);
    }
}

SortChanges::SortChanges(const ListOrders &before, const XmlTree &now) : m_tree(&now)
{
    // Indices recorded from another tree mean nothing here, so the result stays empty.
    if (before.m_tree != &now)
        return;
    for (size_t k = 0; k < before.m_lists.size(); ++k) {
        const XmlNode list = now.node(before.m_lists[k]);
        const std::uint32_t first = before.m_offsets[k];
        const std::uint32_t count = before.m_offsets[k + 1] - first;
        // Same items in the same order: unchanged (the usual case, checked without copying).
        std::uint32_t same = 0;
        XmlNode c = list.firstChild();
        for (; c && same < count && c.index() == before.m_children[first + same]; c = c.nextSibling())
            ++same;
        // Every recorded child matched in turn, and no extra child follows them.
        if (same == count && !c)
            continue;
        ListChange change;
        change.list = list;
        change.before.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            change.before.push_back(now.node(before.m_children[first + i]));
        change.after = now.children(list);
        // Where each item was; an item that was not in the list before counts as moved.
        std::vector<std::uint32_t> oldPlaces;
        oldPlaces.reserve(change.after.size());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> placeOf; // node index, old place
        placeOf.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            placeOf.emplace_back(before.m_children[first + i], i);
        // Sorted by node index so each item of the new order finds its old place by binary search.
        // lower_bound with place 0 lands on the only pair for that index.
        std::sort(placeOf.begin(), placeOf.end());
        for (const XmlNode item : change.after) {
            const auto at = std::lower_bound(placeOf.begin(), placeOf.end(), std::make_pair(item.index(), 0u));
            oldPlaces.push_back(at != placeOf.end() && at->first == item.index() ? at->second : UINT32_MAX);
        }
        change.movedAfter = outsideLongestIncreasingRun(oldPlaces);
        change.movedBefore.assign(count, false);
        for (size_t i = 0; i < oldPlaces.size(); ++i) {
            // A new item counts as moved even if the run included it. Its UINT32_MAX place can
            // still end a strictly increasing run.
            if (oldPlaces[i] == UINT32_MAX)
                change.movedAfter[i] = true;
            else if (change.movedAfter[i])
                change.movedBefore[oldPlaces[i]] = true;
        }
        // The count is taken over after positions, so new items are included.
        change.moved = static_cast<int>(std::count(change.movedAfter.begin(), change.movedAfter.end(), true));
        m_itemsMoved += change.moved;
        m_lists.push_back(std::move(change));
    }
}

SortChanges sortPreview(XmlTree &tree)
{
    const ListOrders asRead(tree);
    SortBookmarksTree(tree.root());
    SortChanges changes(asRead, tree);
    // Restoring only after the changes are built keeps the recorded positions readable against the
    // sorted order.
    asRead.restore();
    return changes;
}

QString listPathForDisplay(XmlNode list)
{
    QStringList names;
    for (XmlNode n = list.parent(); n; n = n.parent()) {
        const XmlNode holder = n.parent();
        // A node counts as a folder only when it is a dict that sits directly in an array. Other
        // ancestors are skipped.
        if (!n.isElement("dict") || !holder || !holder.isElement("array"))
            continue; // only the items of lists are folders
        const TargetString name = GetTargetString(n, kSortByTitle);
        if (name.isFolder && name.text)
            names.prepend(*name.text);
    }
    // A list with no folder above it is the list of collections itself.
    if (names.isEmpty())
        return localizedString("Collections");
    // Only the outermost name is a collection, so only it is mapped to the name the user knows.
    names.first() = collectionDisplayName(names.first());
    return names.join(QStringLiteral(" ▸ "));
}

ItemForDisplay itemForDisplay(XmlNode item)
{
    ItemForDisplay shown;
    const TargetString title = GetTargetString(item, kSortByTitle);
    shown.isFolder = title.isFolder;
    if (title.isFolder) {
        // Collections are folders too, so they also get the names the user knows.
        shown.name = collectionDisplayName(title.text.value_or(QString()));
        return shown;
    }
    shown.address = GetTargetString(item, kSortByURL).text.value_or(QString());
    shown.name = title.text.value_or(QString());
    if (shown.name.isEmpty())
        shown.name = shown.address;
    return shown;
}

} // namespace tidybook
