// What a sort changed, as the preview and the results window tell it.
#include "SortTestSupport.h"

#include "sort/SortChanges.h"
#include "sort/Sorter.h"

using namespace tidybook;
using namespace tidybook::sorttest;

namespace {

// Fixture whose helpers turn the item lists of a ListChange into display names, so each
// expectation reads as a plain list of titles.
class SortChangesTest : public SortTest
{
protected:
    static QStringList namesOf(const std::vector<XmlNode> &items)
    {
        QStringList names;
        for (const XmlNode item : items)
            names << itemForDisplay(item).name;
        return names;
    }
    // The names of the items marked moved.
    static QStringList moved(const std::vector<XmlNode> &items, const std::vector<bool> &marks)
    {
        QStringList names;
        // marks is indexed alongside items, so it must hold at least one flag per item; the test
        // passes the before/after vectors with their matching movedBefore/movedAfter flags.
        for (size_t i = 0; i < items.size(); ++i)
            if (marks[i])
                names << itemForDisplay(items[i]).name;
        return names;
    }
};

} // namespace

TEST_F(SortChangesTest, TellsTheChangedListsAndTheFewestItemsThatMoved)
{
    const auto b = [](const char *title) { return bookmark(QString::fromLatin1(title), QStringLiteral("https://x.example/")); };
    load(bookmarksFile({folder(QStringLiteral("BookmarksBar"), {b("B"), b("C"), b("D"), b("A")}),
                        folder(QStringLiteral("BookmarksMenu"), {b("A"), b("B")}),
                        folder(QStringLiteral("com.apple.ReadingList"), {b("Z"), b("Y")})}));
    // The XML is captured before sorting so that restoring the recorded order can be checked byte
    // for byte against the tree as read.
    const QByteArray xml = tree().toXml();
    // ListOrders records every list's order now; SortChanges compares that record with the tree
    // after the sort, so the record must be taken before SortBookmarksTree runs.
    const ListOrders before(tree());
    SortBookmarksTree(root());
    const SortChanges changes(before, tree());

    // Only the bar and the reading list change: the menu's A, B is already in order.
    ASSERT_EQ(changes.listsChanged(), 2);
    const ListChange &bar = changes.lists().at(0);
    EXPECT_EQ(listPathForDisplay(bar.list), QStringLiteral("Bookmarks Bar"));
    EXPECT_EQ(namesOf(bar.before), (QStringList{"B", "C", "D", "A"}));
    EXPECT_EQ(namesOf(bar.after), (QStringList{"A", "B", "C", "D"}));
    // A alone moved: B, C and D kept their order (every position changed, though).
    EXPECT_EQ(moved(bar.after, bar.movedAfter), QStringList{"A"});
    EXPECT_EQ(moved(bar.before, bar.movedBefore), QStringList{"A"});
    EXPECT_EQ(listPathForDisplay(changes.lists().at(1).list), QStringLiteral("Reading List"));
    // One move in the bar (A) plus one in the reading list (Z, Y becomes Y, Z) gives 2.
    EXPECT_EQ(changes.itemsMoved(), 2);

    // Putting the recorded order back gives the tree as it was read.
    before.restore();
    EXPECT_EQ(tree().toXml(), xml);
    // After restore no list differs from the record, so a fresh comparison finds no changes.
    EXPECT_TRUE(SortChanges(before, tree()).isEmpty());
}

TEST_F(SortChangesTest, NestedFoldersShowTheirPathFromTheCollection)
{
    const auto b = [](const char *title) { return bookmark(QString::fromLatin1(title), QStringLiteral("https://x.example/")); };
    load(bookmarksFile({folder(QStringLiteral("BookmarksMenu"), {folder(QStringLiteral("News"), {b("Z"), b("A")})})}));
    const ListOrders before(tree());
    SortBookmarksTree(root());
    const SortChanges changes(before, tree());
    ASSERT_EQ(changes.listsChanged(), 1);
    // A nested list shows the collection's display name and each folder below it, joined by "▸".
    EXPECT_EQ(listPathForDisplay(changes.lists().at(0).list), QStringLiteral("Bookmarks Menu ▸ News"));
    EXPECT_EQ(changes.lists().at(0).moved, 1);
}
