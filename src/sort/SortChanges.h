#pragma once

#include "plist/XmlTree.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tidybook {

// The order of every item list of a tree at one moment, to tell afterwards which lists a sort
// changed, and to put them back (a preview sorts the tree held and then restores it).
class ListOrders final
{
public:
    // Records the children of every "array" element of the tree.
    explicit ListOrders(const XmlTree &tree);

    const XmlTree *tree() const { return m_tree; }
    // Puts every list that the tree still holds back in its recorded order.
    void restore() const;

private:
    friend class SortChanges;
    const XmlTree *m_tree;
    std::vector<std::uint32_t> m_lists;   // node indices, ascending
    std::vector<std::uint32_t> m_offsets; // m_lists.size() + 1 offsets into m_children
    std::vector<std::uint32_t> m_children;
};

// One item list whose order a sort changed: its items before and after, each after-position
// marked when its item moved. Moved are the items outside the longest run of items that kept
// their order relative to each other (the fewest items that, taken out and put back elsewhere,
// turn the old order into the new one).
struct ListChange
{
    XmlNode list;
    std::vector<XmlNode> before;
    std::vector<XmlNode> after;
    std::vector<bool> movedAfter;  // by position in after
    std::vector<bool> movedBefore; // by position in before
    int moved = 0;
};

// What a sort changed: the lists whose order differs between a recorded order and the tree
// now, in document order. It refers to the nodes of the tree, which must outlive it.
class SortChanges final
{
public:
    SortChanges() = default;
    SortChanges(const ListOrders &before, const XmlTree &now);

    const std::vector<ListChange> &lists() const { return m_lists; }
    int listsChanged() const { return static_cast<int>(m_lists.size()); }
    std::int64_t itemsMoved() const { return m_itemsMoved; }
    bool isEmpty() const { return m_lists.empty(); }
    const XmlTree *tree() const { return m_tree; }

private:
    const XmlTree *m_tree = nullptr;
    std::vector<ListChange> m_lists;
    std::int64_t m_itemsMoved = 0;
};

// What sorting the tree would change: sorts it as a sort does, records the lists whose order
// changed, and puts every list back as it was. The tree is the same afterwards; the changes
// refer to its nodes.
SortChanges sortPreview(XmlTree &tree);

// The folders that hold a list, from its collection down, the collections by the names the user
// knows ("Bookmarks Bar", "Bookmarks Menu", "Reading List"); the list of collections itself
// reads as "Collections".
QString listPathForDisplay(XmlNode list);
// An item as a list shows it: a folder's name, a bookmark's title (its address when it has no
// title), and the bookmark's address apart (empty for a folder).
struct ItemForDisplay
{
    QString name;
    QString address;
    bool isFolder = false;
};
ItemForDisplay itemForDisplay(XmlNode item);

} // namespace tidybook
