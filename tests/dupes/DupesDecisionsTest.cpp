#include "dupes/Dupes.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

#include "DupesTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tidybook;
using namespace tidybook::dupestest;

namespace {

const QByteArray u = "https://example.com/u";
const QByteArray v = "https://example.com/v";
const QByteArray w = "https://example.com/w";

class DupesDecisions : public EngineTest
{
protected:
    // The pair the window would show next, as "A-B", or "" when none is left.
    QString shown()
    {
        QStringList path1;
        QStringList path2;
        QString url;
        if (!engine.getFirstActiveDuplicateBookmarkPair(path1, path2, url))
            return QString();
        return path1.first() + u'-' + path2.first();
    }

    QStringList remainingTitles() const
    {
        QStringList titles;
        for (const Bookmark &b : engine.bookmarksFlattened())
            if (b.node.isInTree())
                titles << titleOf(b.node);
        return titles;
    }

};

QByteArray threeCopies()
{
    return bookmarksFile({folder("BookmarksBar", {bookmark("X1", u), bookmark("X2", u), bookmark("X3", u)})});
}

} // namespace

TEST_F(DupesDecisions, ADecisionHidesEveryPairOfThatBookmark)
{
    analyze(threeCopies());
    EXPECT_EQ(shown(), QStringLiteral("X1-X2"));
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 3);
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionDelete);
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 1);
    EXPECT_FALSE(engine.pairAt(1).isActive());
    EXPECT_EQ(shown(), QStringLiteral("X2-X3"));
    EXPECT_EQ(engine.iCurrPair(), 2);
    engine.skipCurrentPair();
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 0);

    QStringList path1 = {"stale"};
    QStringList path2 = {"stale"};
    QString url;
    EXPECT_FALSE(engine.getFirstActiveDuplicateBookmarkPair(path1, path2, url));
    EXPECT_TRUE(path1.isEmpty() && path2.isEmpty());
    EXPECT_EQ(url, localizedString("That was the last duplicate pair.  Click \"Save\" to execute the dispositions you "
                                   "have made, if any."));
    EXPECT_EQ(engine.iCurrPair(), 3);

    // Past the last pair decisions and skips do nothing; an undo reopens the last pair.
    engine.addOneOfCurrentDupePairToLameDucks(2, kDispositionDelete);
    engine.skipCurrentPair();
    EXPECT_EQ(engine.lameDuckBookmarks().size(), 1u);
    engine.undoOne();
    EXPECT_EQ(shown(), QStringLiteral("X2-X3"));
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 1);
}

TEST_F(DupesDecisions, UndoStepsBackOnePairAndDropsItsDecisions)
{
    // Pairs in order: (A,B), (A,C), (D,E), (B,C).
    analyze(bookmarksFile(
        {folder("BookmarksBar", {bookmark("A", u), bookmark("D", v), bookmark("B", u), bookmark("C", u), bookmark("E", v)})}));
    ASSERT_EQ(pairTitles(engine), QStringList({"A-B", "A-C", "D-E", "B-C"}));
    EXPECT_EQ(shown(), QStringLiteral("A-B"));
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionDelete); // A
    EXPECT_EQ(shown(), QStringLiteral("D-E"));
    engine.addOneOfCurrentDupePairToLameDucks(2, kDispositionMarkAllowed); // E
    EXPECT_EQ(shown(), QStringLiteral("B-C"));

    engine.undoOne();
    EXPECT_EQ(shown(), QStringLiteral("D-E"));
    EXPECT_EQ(engine.lameDuckBookmarks().size(), 1u);
    engine.undoOne(); // works on (A,C): drops the decision on A
    EXPECT_EQ(shown(), QStringLiteral("A-B"));
    EXPECT_TRUE(engine.lameDuckBookmarks().empty());
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 4);

    EXPECT_EQ(alerts.beeps(), 0);
    engine.undoOne();
    EXPECT_EQ(alerts.beeps(), 1);
    EXPECT_EQ(engine.iCurrPair(), 0);

    // Start over brings skipped and decided pairs back.
    engine.skipCurrentPair();
    EXPECT_EQ(shown(), QStringLiteral("A-C"));
    engine.addOneOfCurrentDupePairToLameDucks(2, kDispositionDelete); // C
    EXPECT_EQ(shown(), QStringLiteral("D-E"));
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 1);
    engine.clearLameDuckBookmarks();
    engine.clearAllSkips();
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 4);
    EXPECT_EQ(shown(), QStringLiteral("A-B"));
}

TEST_F(DupesDecisions, DeleteAllKeepsTheShallowestCopy)
{
    // X1, X2, X3 in flattening order, with paths of the given lengths.
    const auto place = [](int depth, const QByteArray &title) {
        return depth == 2 ? bookmark(title, u) : folder("F", {bookmark(title, u)});
    };
    const struct
    {
        int depths[3];
        QStringList kept;
    } cases[] = {
        {{2, 3, 2}, {"X1"}},
        {{3, 2, 2}, {"X2"}},
        {{2, 2, 2}, {"X1"}},
    };
    for (const auto &c : cases) {
        analyze(bookmarksFile({folder("BookmarksBar", {place(c.depths[0], "X1")}),
                               folder("BookmarksMenu", {place(c.depths[1], "X2")}),
                               folder("Other", {place(c.depths[2], "X3")})}));
        ASSERT_EQ(pairTitles(engine), QStringList({"X1-X2", "X1-X3", "X2-X3"}));
        EXPECT_EQ(shown(), QStringLiteral("X1-X2"));
        engine.addOneOfEachRemainingDupePairToLameDucks();
        EXPECT_EQ(engine.iCurrPair(), 3);
        EXPECT_EQ(engine.lameDuckBookmarks().size(), 2u);
        EXPECT_EQ(engine.nDupedBookmarkPairs(), 0);
        engine.disposeOfLameDucks();
        EXPECT_EQ(remainingTitles(), c.kept);
    }

    // From past the last pair it adds nothing.
    engine.addOneOfEachRemainingDupePairToLameDucks();
    EXPECT_EQ(engine.lameDuckBookmarks().size(), 2u);
}

TEST_F(DupesDecisions, DeleteAllDecidesSkippedPairsAfterTheCursorButNotBefore)
{
    const QByteArray file = bookmarksFile({folder(
        "BookmarksBar", {bookmark("A", u), bookmark("B", u), bookmark("C", v), bookmark("D", v), bookmark("E", "w"),
                         bookmark("F", "w")})});
    // (A,B) skipped, the cursor on (C,D): the skipped pair stays as it is.
    analyze(file);
    EXPECT_EQ(shown(), QStringLiteral("A-B"));
    engine.skipCurrentPair();
    EXPECT_EQ(shown(), QStringLiteral("C-D"));
    engine.addOneOfEachRemainingDupePairToLameDucks();
    engine.disposeOfLameDucks();
    EXPECT_EQ(remainingTitles(), QStringList({"A", "B", "C", "E"}));

    // (C,D) skipped in a visit that was cancelled, the cursor back on (A,B): it gets a deletion.
    analyze(file);
    shown();
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionDelete);
    EXPECT_EQ(shown(), QStringLiteral("C-D"));
    engine.skipCurrentPair();
    engine.clearLameDuckBookmarks();
    EXPECT_EQ(shown(), QStringLiteral("A-B"));
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 2);
    engine.addOneOfEachRemainingDupePairToLameDucks();
    engine.disposeOfLameDucks();
    EXPECT_EQ(remainingTitles(), QStringList({"A", "C", "E"}));
}

TEST_F(DupesDecisions, DisposalDeletesWhenAnyDecisionSaysDelete)
{
    // Each row: the decisions about X1 in turn; then whether X1 stays and its title.
    const struct
    {
        std::vector<int> dispositions;
        bool kept;
        QString title;
    } cases[] = {
        {{kDispositionDelete, kDispositionMarkAllowed}, false, {}},
        {{kDispositionMarkAllowed, kDispositionDelete}, false, {}},
        {{kDispositionMarkAllowed, kDispositionMarkAllowed}, true, QStringLiteral("X1 (+)")},
        {{kDispositionDelete, kDispositionDelete}, false, {}},
        // A disposition other than the two removes the bookmark, and so does a mix with one.
        {{kDispositionMarkAllowed, 2}, false, {}},
        {{2, 2}, false, {}},
    };
    for (const auto &c : cases) {
        analyze(threeCopies());
        shown();
        for (const int disposition : c.dispositions)
            engine.addOneOfCurrentDupePairToLameDucks(1, disposition);
        engine.disposeOfLameDucks();
        ASSERT_EQ(engine.lameDuckBookmarks().size(), 1u);
        const XmlNode x1 = engine.bookmarksFlattened()[0].node;
        EXPECT_EQ(x1.isInTree(), c.kept);
        if (c.kept) {
            EXPECT_EQ(titleOf(x1), c.title);
        }
        EXPECT_EQ(remainingTitles().size(), c.kept ? 3 : 2);
    }
}

TEST_F(DupesDecisions, MarkAllowedAppendsAfterTheLastNodeOfTheTitle)
{
    // An empty title ("<string></string>" or "<string/>") gets the mark as its text; a bookmark
    // without any title cannot carry it, which disposal answers and logs.
    const QByteArray untitled = "<dict><key>URLString</key><string>" + w
                                + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>";
    QByteArray file = bookmarksFile({folder("BookmarksBar", {bookmark("News &amp; Weather", u), bookmark("&lt;", u),
                                                             bookmark("", v), bookmark("Plain", v),
                                                             bookmark("Self-closing", w), untitled})});
    file.replace("<string>Self-closing</string>", "<string/>");
    analyze(file);
    EXPECT_TRUE(Dupes::canMarkAllowed(bookmarkTitled(engine, QString())));
    for (int k = 0; k < 3; ++k) {
        shown();
        engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionMarkAllowed);
        engine.addOneOfCurrentDupePairToLameDucks(2, kDispositionMarkAllowed);
    }
    const XmlNode noTitle = engine.bookmarksFlattened().back().node;
    EXPECT_FALSE(Dupes::canMarkAllowed(noTitle));
    test::LogCapture log(1);
    EXPECT_EQ(engine.disposeOfLameDucks(), 1);
    EXPECT_EQ(log.texts().filter(QStringLiteral("Got null leaf when marking bookmark allowed")).size(), 1);
    const QByteArray xml = tree->toXml();
    EXPECT_TRUE(xml.contains("<string>News &amp; Weather (+)</string>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<string>&lt; (+)</string>"));
    EXPECT_TRUE(xml.contains("<string>Plain (+)</string>"));
    EXPECT_EQ(xml.count("<string> (+)</string>"), 2) << xml.toStdString();

    // A fresh analysis no longer pairs the marked copies; the one without a title pairs with
    // nothing left.
    engine.clearAndDoAnalysis();
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 0);
}

TEST_F(DupesDecisions, ASecondDisposalBeforeTheNextAnalysisTouchesNothingAgain)
{
    analyze(threeCopies());
    shown();
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionDelete); // X1
    shown();
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionMarkAllowed); // X2
    engine.disposeOfLameDucks();
    const QByteArray once = tree->toXml();
    EXPECT_EQ(remainingTitles(), QStringList({"X2 (+)", "X3"}));

    engine.disposeOfLameDucks();
    EXPECT_EQ(tree->toXml(), once);

    // Even new decisions about the same bookmarks (after starting over) leave the removed one
    // alone and do not mark the marked one twice.
    engine.clearLameDuckBookmarks();
    engine.clearAllSkips();
    EXPECT_EQ(shown(), QStringLiteral("X1-X2 (+)"));
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionMarkAllowed); // X1, removed
    engine.addOneOfCurrentDupePairToLameDucks(2, kDispositionMarkAllowed); // X2, marked
    engine.disposeOfLameDucks();
    EXPECT_EQ(tree->toXml(), once);

    // Decisions about a tree that was replaced since are not carried out on the new one.
    const std::unique_ptr<XmlTree> replaced = std::move(tree);
    tree = parse(threeCopies());
    engine.setRoot(tree->root());
    const QByteArray fresh = tree->toXml();
    engine.clearLameDuckBookmarks();
    engine.clearAllSkips();
    shown();
    engine.addOneOfCurrentDupePairToLameDucks(2, kDispositionDelete);
    engine.disposeOfLameDucks();
    EXPECT_EQ(tree->toXml(), fresh);
    EXPECT_EQ(replaced->toXml(), once);
}

TEST_F(DupesDecisions, DisposalReportsBothPhases)
{
    analyze(threeCopies());
    shown();
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionMarkAllowed);
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionDelete);
    engine.addOneOfCurrentDupePairToLameDucks(2, kDispositionDelete);
    RecordingProgress recorder;
    engine.disposeOfLameDucks();
    EXPECT_EQ(recorder.take(), QStringList({"start eliminating redundant dispositions...", "limit 3", "adjust 3",
                                            "start disposing bookmarks...", "limit 2", "increment", "stop"}));

    // 150 decisions about two bookmarks: the limit follows the list as the first node's later
    // entries go.
    analyze(threeCopies());
    shown();
    for (int k = 0; k < 150; ++k)
        engine.addOneOfCurrentDupePairToLameDucks(1 + k % 2, kDispositionDelete);
    recorder.take();
    engine.disposeOfLameDucks();
    EXPECT_EQ(recorder.take().mid(0, 4),
              QStringList({"start eliminating redundant dispositions...", "limit 150", "adjust 150", "adjust 76"}));
}

// 66,000 copies of one address make 2,177,967,000 pairs, more than an int counts and far more
// than memory would hold as a list: the groups answer every question, and Delete All decides
// all pairs with one deletion per copy but the shallowest.
TEST_F(DupesDecisions, AnAddressWithTensOfThousandsOfCopiesIsWalkedLikeAnyOther)
{
    const int copies = 66000;
    QByteArray items;
    items.reserve(copies * 200);
    for (int k = 0; k < copies; ++k)
        items += bookmark("C" + QByteArray::number(k), u);
    const QByteArray bar = "<dict><key>Children</key><array>" + items + folder("Deep", {bookmark("Deep", u)})
                           + "</array><key>Title</key><string>BookmarksBar</string></dict>";
    analyze(bookmarksFile({bar}));
    const std::int64_t n = copies + 1;
    const std::int64_t pairs = n * (n - 1) / 2;
    EXPECT_EQ(engine.pairCount(), pairs);
    EXPECT_EQ(engine.nDupedBookmarkPairs(), pairs);
    EXPECT_EQ(engine.groupCount(), 1);
    // Flattened: the folder's bookmark first, then the copies in their order.
    EXPECT_EQ(titleOf(engine.pairAt(pairs - 1).ref1()), QStringLiteral("C65998"));
    EXPECT_EQ(titleOf(engine.pairAt(pairs - 1).ref2()), QStringLiteral("C65999"));
    EXPECT_EQ(titleOf(engine.pairAt(copies).ref1()), QStringLiteral("C0"));
    EXPECT_EQ(titleOf(engine.pairAt(copies).ref2()), QStringLiteral("C1"));

    EXPECT_EQ(shown(), QStringLiteral("Deep-C0"));
    engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionDelete); // Deep
    EXPECT_EQ(engine.nDupedBookmarkPairs(), pairs - (n - 1));
    EXPECT_EQ(shown(), QStringLiteral("C0-C1"));
    EXPECT_EQ(engine.iCurrPair(), copies);
    engine.skipCurrentPair();
    EXPECT_EQ(shown(), QStringLiteral("C0-C2"));
    EXPECT_EQ(engine.nSkippedPairs(), 1);
    engine.addOneOfEachRemainingDupePairToLameDucks();
    EXPECT_EQ(engine.iCurrPair(), pairs);
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 0);
    // Deep and C2 ... C65999: the skipped pair (C0, C1) lies before the cursor and stays as it is.
    EXPECT_EQ(engine.nBookmarksToDelete(), copies - 1);
    EXPECT_FALSE(engine.isDecided(bookmarkTitled(engine, QStringLiteral("C0"))));
    // Prior Pair drops the decisions on C65998 and C65999: of the six pairs among C0, C1, C65998
    // and C65999 all but the skipped (C0, C1) are open again, and the first of them comes first.
    engine.undoOne();
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 5);
    EXPECT_EQ(shown(), QStringLiteral("C0-C65998"));
}

// Four copies: A two folders deep in the Bookmarks Menu (the first collection of the file), B
// three deep in the Bookmarks Bar, C directly in another collection, D in the Reading List.
TEST_F(DupesDecisions, DeleteAllKeepsTheCopyTheRuleChooses)
{
    const QByteArray file =
        bookmarksFile({folder("BookmarksMenu", {folder("F", {bookmark("A", u)})}),
                       folder("BookmarksBar", {folder("G", {folder("H", {bookmark("B", u)})})}),
                       folder("Other", {bookmark("C", u)}), folder("com.apple.ReadingList", {bookmark("D", u)})});
    const struct
    {
        int rule;
        const char *kept;
    } cases[] = {{kDupesKeepShallowest, "C"}, {kDupesKeepByCollection, "B"}, {kDupesKeepFirstInFile, "A"}};
    for (const auto &c : cases) {
        gDupesKeep = c.rule;
        analyze(file);
        shown();
        engine.addOneOfEachRemainingDupePairToLameDucks();
        engine.disposeOfLameDucks();
        EXPECT_EQ(remainingTitles(), QStringList{QString::fromLatin1(c.kept)}) << c.rule;
    }
    // Ties fall back to the depth rule: two copies in the Bar, the deeper one goes.
    gDupesKeep = kDupesKeepByCollection;
    analyze(bookmarksFile({folder("BookmarksBar", {folder("F", {bookmark("Deep", u)}), bookmark("Flat", u)})}));
    shown();
    engine.addOneOfEachRemainingDupePairToLameDucks();
    engine.disposeOfLameDucks();
    EXPECT_EQ(remainingTitles(), QStringList{QStringLiteral("Flat")});
}

// U: C in folder F, A and B in the Bar; V: Y and Z in F, X in the Bar. Flattened C Y Z A B X.
TEST_F(DupesDecisions, SameFolderDeletesTheLaterCopyOfPairsInOneListAndLeavesTheRest)
{
    const QByteArray file = bookmarksFile({folder(
        "BookmarksBar", {bookmark("A", u), bookmark("B", u), bookmark("X", v),
                         folder("F", {bookmark("C", u), bookmark("Y", v), bookmark("Z", v)})})});
    analyze(file);
    EXPECT_EQ(shown(), QStringLiteral("C-A"));
    const auto titles = [&](const std::vector<std::uint32_t> &indices) {
        QStringList result;
        for (const std::uint32_t i : indices)
            result << titleOf(engine.bookmarksFlattened()[i].node);
        return result;
    };
    EXPECT_EQ(titles(engine.laterCopiesInSameFolder()), (QStringList{"Z", "B"}));
    engine.deleteLaterCopiesInSameFolder();
    EXPECT_EQ(engine.nBookmarksToDelete(), 2);
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 2); // (C, A) and (Y, X) are left for the walk
    EXPECT_EQ(shown(), QStringLiteral("C-A"));
    EXPECT_TRUE(engine.laterCopiesInSameFolder().empty());
    // Prior Pair and Start Over treat these decisions like any other.
    engine.clearLameDuckBookmarks();
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 6);

    // A skipped pair is not active: its later copy stays, and decides nothing after it.
    analyze(file);
    EXPECT_EQ(shown(), QStringLiteral("C-A"));
    engine.skipCurrentPair();
    EXPECT_EQ(shown(), QStringLiteral("C-B"));
    engine.skipCurrentPair();
    EXPECT_EQ(shown(), QStringLiteral("Y-Z"));
    engine.skipCurrentPair();
    EXPECT_EQ(titles(engine.laterCopiesInSameFolder()), (QStringList{"B"}));
}
