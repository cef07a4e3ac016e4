// The sort passes on small bookmark files: what is sorted, what is left alone, what is counted.
#include "SortTestSupport.h"

#include "ReferenceSort.h"
#include "TestSupport.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Progress.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <functional>
#include <map>

using namespace tidybook;
using sorttest::bookmark;
using sorttest::bookmarksFile;
using sorttest::folder;
using sorttest::SortTest;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
// The address carries the title, so ordering by address follows the same order as by title.
QByteArray bm(const char *title) { return bookmark(s(title), QStringLiteral("https://example.com/") + s(title)); }
QByteArray fd(const char *name, std::initializer_list<QByteArray> items) { return folder(s(name), items); }

// Switches each of the four passes on or off; their nest-level windows stay as they are.
void onlyPasses(bool collectionsTop, bool bar, bool menu, bool others)
{
    gSortCollectionsTop = collectionsTop;
    gSortBookmarksBar = bar;
    gSortBookmarksMenu = menu;
    gSortBookmarksOthers = others;
}

// Records the start key and each stop, so a test can check that a sort starts and stops progress
// exactly once.
class RecordingProgress final : public ProgressReporter
{
public:
    void startAndShowLocalizedString(const QString &key) override { calls << QStringLiteral("start ") + key; }
    // Hands the limit on to progressQuanta.
    int calcQuantaSetDeterminateWithLimit(int n) override { return progressQuanta(n); }
    void increment() override {}
    void incrementAndAdjustLimitTo(int) override {}
    void stop() override { calls << QStringLiteral("stop"); }
    QStringList calls;
};

} // namespace

// With folders at top the folders a and Z come first, ordered case-insensitively, then A and b;
// mixed, A and a compare equal and keep their order from b, Z, A, a, giving A, a, b, Z.
TEST_F(SortTest, FoldersGoFirstOrMixWithBookmarksByName)
{
    const QByteArray file = bookmarksFile({fd("BookmarksBar", {bm("b"), fd("Z", {}), bm("A"), fd("a", {})})});
    for (const bool atTop : {true, false}) {
        SCOPED_TRACE(atTop ? "folders at top" : "folders mixed");
        load(file);
        // Each run reloads the file, so the second setting sorts the unsorted order again.
        gPutFoldersAtTop = atTop;
        SortBookmarksTree(root());
        // Keys that differ only in case are equal and keep their order.
        EXPECT_EQ(names(QStringLiteral("BookmarksBar")),
                  atTop ? QStringList({s("a"), s("Z"), s("A"), s("b")}) : QStringList({s("A"), s("a"), s("b"), s("Z")}));
    }
}

TEST_F(SortTest, IgnoredPhrasesAreLeftOutOfTheComparisonWhenFiltering)
{
    const QByteArray file = bookmarksFile({fd("BookmarksBar", {bm("The Zoo"), bm("Theatre"), bm("Into The Wild"), bm("Apple")})});
    gIgnoredPrefixes = {QStringLiteral("The ")};
    for (const bool filter : {true, false}) {
        load(file);
        gFilterIgnoredPrefixes = filter;
        SortBookmarksTree(root());
        // Filtered, "The Zoo" compares as "Zoo" and follows "Theatre"; unfiltered, the space in
        // "The " sorts before the 'a' of "Theatre".
        EXPECT_EQ(names(QStringLiteral("BookmarksBar")),
                  filter ? QStringList({s("Apple"), s("Into The Wild"), s("Theatre"), s("The Zoo")})
                         : QStringList({s("Apple"), s("Into The Wild"), s("The Zoo"), s("Theatre")}));
    }
}

TEST_F(SortTest, DomainOrderCountsEveryComparisonWithAHostlessAddressAndStartsAgainEachSort)
{
    const QByteArray file = bookmarksFile({fd("BookmarksBar", {bookmark(s("org"), s("https://www.example.org/")),
                                                               bookmark(s("local"), s("file:///Users/demo/notes.html")),
                                                               bookmark(s("com"), s("https://zzz.example.com/b")),
                                                               bookmark(s("com too"), s("HTTP://ZZZ.example.com/a")),
                                                               bookmark(s("net"), s("https://a.example.net/"))})});
    // By domain, then host, then path: the example.com bookmarks come before example.net and
    // example.org whatever their subdomains, and "com too" precedes "com" because /a < /b, with
    // host and scheme compared without case.
    gSortBy = kSortByDomainHostPath;
    gPutFoldersAtTop = true;
    gFilterIgnoredPrefixes = false;
    int firstCount = -1;
    for (int run = 0; run < 2; ++run) {
        load(file);
        test::LogCapture log(4);
        SortBookmarksTree(root());
        // The file address has no host, so it sorts first.
        EXPECT_EQ(names(QStringLiteral("BookmarksBar")), QStringList({s("local"), s("com too"), s("com"), s("net"), s("org")}));
        // The file address parses as an address; only finding its host fails, once for each
        // comparison it takes part in.
        EXPECT_GT(gnFailHost, 0);
        EXPECT_EQ(gnFailURL, 0);
        if (run == 0)
            firstCount = gnFailHost;
        EXPECT_EQ(gnFailHost, firstCount); // counted afresh, not added to the last sort's count
        const QStringList texts = log.texts();
        // Each host failure logs one line naming the address, so the line count equals the
        // counter.
        EXPECT_EQ(texts.count(s("Failed to get host for file:///Users/demo/notes.html\n")), gnFailHost);
        // The sort ends with a report of seven lines: six counts in a fixed order, then a note
        // because host failures occurred while sorting by domain.
        const QStringList report = texts.mid(texts.size() - 7);
        EXPECT_EQ(report, QStringList({s("Failed to get branch node 0 times.\n"), s("Failed to get title child 0 times.\n"),
                                       s("Failed to get title node 0 times.\n"), s("Failed to get title string 0 times.\n"),
                                       s("Failed to get url 0 times.\n"), QStringLiteral("Failed to get host %1 times.\n").arg(gnFailHost),
                                       s("   Note: Failures to get host are expected when sorting by domain/host/path, if\n"
                                         "bookmarks contain urls which are directed to the local host such as \"file:///...\"\n")}));
    }
    // The same count as walking and parsing on every comparison.
    load(file);
    // The reference sort finds the keys again on every comparison, so its count is the number of
    // comparisons involving the file address; the engine must count the same.
    reference::sortBookmarksTree(root());
    EXPECT_EQ(gnFailHost, firstCount);
}

TEST_F(SortTest, EachPassSortsOnlyTheNestLevelsOfItsWindow)
{
    // Every list holds "zz", maybe a folder, then "aa": sorted, "aa" comes first.
    const QByteArray file = bookmarksFile({fd("Other", {bm("zz"), fd("Sub", {bm("zz"), bm("aa")}), bm("aa")}),
                                           fd("BookmarksBar", {bm("zz"), fd("Y", {bm("zz"), fd("X", {bm("zz"), bm("aa")}), bm("aa")}), bm("aa")}),
                                           fd("BookmarksMenu", {bm("zz"), fd("Y", {bm("zz"), bm("aa")}), bm("aa")})});
    // The list of collections (the empty path) and every folder list in the file.
    const QStringList lists = {QString(), s("Other"), s("Other/Sub"), s("BookmarksBar"), s("BookmarksBar/Y"),
                               s("BookmarksBar/Y/X"), s("BookmarksMenu"), s("BookmarksMenu/Y")};
    struct Case
    {
        const char *name;
        std::function<void()> settings;
        QStringList sorted;
    };
    // Nest level 1 is a collection's own list and 0 the list of collections: a bar window from 0
    // sorts the same lists as one from 1, while an others window from 0 also sorts the list of
    // collections.
    const Case cases[] = {
        {"everything, nest levels 1 to 9999", [] {}, lists},
        {"bar 2 to 2", [] { onlyPasses(false, true, false, false); gBookmarksBarMinLevel = gBookmarksBarMaxLevel = 2; },
         {s("BookmarksBar/Y")}},
        {"bar from 0 sorts as from 1", [] { onlyPasses(false, true, false, false); gBookmarksBarMinLevel = 0; },
         {s("BookmarksBar"), s("BookmarksBar/Y"), s("BookmarksBar/Y/X")}},
        {"bar from 3", [] { onlyPasses(false, true, false, false); gBookmarksBarMinLevel = 3; }, {s("BookmarksBar/Y/X")}},
        {"menu", [] { onlyPasses(false, false, true, false); }, {s("BookmarksMenu"), s("BookmarksMenu/Y")}},
        {"others 1 to 1", [] { onlyPasses(false, false, false, true); gBookmarksOthersMaxLevel = 1; }, {s("Other")}},
        {"others from 0 includes the list of collections", [] { onlyPasses(false, false, false, true); gBookmarksOthersMinLevel = 0; },
         {QString(), s("Other"), s("Other/Sub")}},
        {"list of collections only", [] { onlyPasses(true, false, false, false); }, {QString()}},
        {"huge levels do not overflow", [] { gBookmarksBarMinLevel = gBookmarksOthersMinLevel = INT_MAX; gBookmarksMenuMaxLevel = INT_MIN; },
         {QString()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, so each case resets the globals that the previous case
        // changed.
        resetSettingsForTesting();
        c.settings();
        load(file);
        SortBookmarksTree(root());
        for (const QString &path : lists) {
            const QStringList items = names(path);
            // Unsorted lists start with "zz" and sorted ones with "aa"; the list of collections
            // starts with "BookmarksBar" only once it is sorted.
            const bool sorted = path.isEmpty() ? items.first() == s("BookmarksBar") : items.first() == s("aa");
            EXPECT_EQ(sorted, c.sorted.contains(path)) << "list \"" << path.toStdString() << "\": " << items.join(u',').toStdString();
        }
    }
}

TEST_F(SortTest, FoldersMarkedDoNotSortKeepTheirInsidesButTakeTheirPlace)
{
    load(bookmarksFile({fd("BookmarksBar", {fd("Play (*) ", {bm("zz"), bm("aa")}),
                                            fd("Work (*)", {bm("zz"), fd("Deep", {bm("zz"), bm("aa")}), bm("aa")}),
                                            fd("Fun (+)", {bm("zz"), bm("aa")}),
                                            fd("Keep", {fd("Old (*)", {bm("zz"), bm("aa")}), bm("zz"), bm("aa"), fd("Inner", {bm("zz"), bm("aa")})}),
                                            bm("aa")})}));
    SortBookmarksTree(root());
    // Only a name ending in "(*)" marks a folder: "Fun (+)" is sorted, and a marked folder keeps
    // its whole inside, nested folders included, while it takes its place by name in its parent.
    const std::map<QString, QStringList> expected = {
        {s("BookmarksBar"), {s("aa"), s("Fun (+)"), s("Keep"), s("Play (*) "), s("Work (*)")}},
        {s("BookmarksBar/Work (*)"), {s("zz"), s("Deep"), s("aa")}},
        {s("BookmarksBar/Work (*)/Deep"), {s("zz"), s("aa")}},
        {s("BookmarksBar/Play (*) "), {s("aa"), s("zz")}}, // the marker must end the name
        {s("BookmarksBar/Fun (+)"), {s("aa"), s("zz")}},
        // A marked folder at the head of a list keeps only its own contents: the list and the
        // other folders in it are sorted.
        {s("BookmarksBar/Keep"), {s("aa"), s("Inner"), s("Old (*)"), s("zz")}},
        {s("BookmarksBar/Keep/Old (*)"), {s("zz"), s("aa")}},
        {s("BookmarksBar/Keep/Inner"), {s("aa"), s("zz")}},
    };
    for (const auto &[path, order] : expected)
        EXPECT_EQ(names(path), order) << path.toStdString();
}

TEST_F(SortTest, AMarkedFolderThatSortsFirstDoesNotFreezeItsList)
{
    // The sort itself puts the marked folder at the head of the bar...
    load(bookmarksFile({fd("BookmarksBar", {bm("zz"), fd("News", {bm("zz"), bm("aa")}), fd("Archive (*)", {bm("zz"), bm("aa")})})}));
    SortBookmarksTree(root());
    // Sorting by name alone puts "Archive (*)" first in the bar.
    ASSERT_EQ(names(QStringLiteral("BookmarksBar")), QStringList({s("Archive (*)"), s("News"), s("zz")}));

    // ...and afterwards a bookmark added at the end, and one added to a folder, are still sorted
    // in; only the marked folder's own list keeps its order. The same for a marked collection at
    // the head of the list of collections.
    load(bookmarksFile({fd("Archive (*)", {bm("zz"), bm("aa")}), fd("BookmarksMenu", {}),
                        fd("BookmarksBar", {fd("Archive (*)", {bm("zz"), bm("aa")}), fd("News", {bm("zz"), bm("aa")}), bm("zz"),
                                            bm("alpha")})}));
    SortReport report;
    SortBookmarksTree(root(), &report);
    EXPECT_EQ(names(QStringLiteral("BookmarksBar")), QStringList({s("alpha"), s("Archive (*)"), s("News"), s("zz")}));
    EXPECT_EQ(names(QStringLiteral("BookmarksBar/News")), QStringList({s("aa"), s("zz")}));
    EXPECT_EQ(names(QStringLiteral("BookmarksBar/Archive (*)")), QStringList({s("zz"), s("aa")}));
    // The marked collection heads the list of collections, and that list is still sorted.
    EXPECT_EQ(names(QString()), QStringList({s("Archive (*)"), s("BookmarksBar"), s("BookmarksMenu")}));
    EXPECT_EQ(names(QStringLiteral("Archive (*)")), QStringList({s("zz"), s("aa")}));
    // The bar, News and the list of collections change; the marked folders' own lists keep zz, aa.
    EXPECT_EQ(report.listsChanged(), 3);
}

TEST_F(SortTest, TheBarPassDoesNotEnterAFolderNamedLikeACollectionAtNestLevelTwo)
{
    load(bookmarksFile({fd("BookmarksBar", {fd("Outer", {fd("BookmarksBar", {bm("zz"), bm("aa")}), fd("Other", {bm("zz"), bm("aa")})})})}));
    onlyPasses(false, true, false, false);
    SortBookmarksTree(root());
    // The folder titled like a collection inside Outer is left as it was, while its sibling Other
    // is sorted.
    EXPECT_EQ(names(QStringLiteral("BookmarksBar/Outer/BookmarksBar")), QStringList({s("zz"), s("aa")}));
    EXPECT_EQ(names(QStringLiteral("BookmarksBar/Outer/Other")), QStringList({s("aa"), s("zz")}));
}

TEST_F(SortTest, FindsTheNamedCollectionsAndLogsAMissingOneWithoutSortingAnythingElse)
{
    load(bookmarksFile({fd("Zed", {bm("zz"), bm("aa")}), fd("BookmarksBar", {bm("zz"), bm("aa")})}));
    // A lineage starts at the tree's root; on success it ends at the collection's item, five nodes
    // down here.
    Lineage lineage{root()};
    SetLineageToCollection(lineage, 0, kCollectionBookmarksBar);
    EXPECT_TRUE(gFoundCollection);
    ASSERT_EQ(lineage.size(), 5u);
    EXPECT_EQ(GetTargetString(lineage.back(), kSortByTitle).text, s("BookmarksBar"));

    test::LogCapture log(4);
    lineage = {root()};
    SetLineageToCollection(lineage, 0, kCollectionBookmarksMenu);
    EXPECT_FALSE(gFoundCollection);
    // A missing collection leaves the lineage as it was, clears gFoundCollection and logs the key
    // it could not find.
    EXPECT_EQ(lineage, Lineage{root()});
    EXPECT_TRUE(log.contains(s("Could not find key for BookmarksMenu in file Bookmarks.plist.")));

    onlyPasses(false, false, true, false);
    SortBookmarksTree(root());
    // With only the menu pass on and no menu in the file, nothing is sorted: neither the list of
    // collections nor Zed.
    EXPECT_EQ(names(QString()), QStringList({s("Zed"), s("BookmarksBar")}));
    EXPECT_EQ(names(QStringLiteral("Zed")), QStringList({s("zz"), s("aa")}));
}

TEST_F(SortTest, ListsOfKeylessItemsAndBadAddressesSortLikeThePlainComparison)
{
    // An item with neither key; empty title and address strings; and, as case 5, a bare string
    // that is no dictionary at all.
    const QByteArray keyless = "<dict><key>Note</key><string>no title, no address</string></dict>";
    const QByteArray emptyTitle = "<dict><key>URIDictionary</key><dict><key>title</key><string></string></dict>"
                                  "<key>URLString</key><string></string></dict>";
    QList<QByteArray> items;
    for (int i = 0; i < 40; ++i) {
        switch (i % 8) {
        case 0: items << keyless; break;
        // The space in the host stops this address from parsing.
        case 1: items << bookmark(QStringLiteral("bad %1").arg(i), QStringLiteral("http://exa mple%1.com/").arg(i)); break;
        case 2: items << bookmark(QStringLiteral("local %1").arg(i), QStringLiteral("file:///tmp/%1").arg(i)); break;
        case 3: items << emptyTitle; break;
        case 4: items << folder(QStringLiteral("F%1").arg(i), {}); break;
        case 5: items << QByteArray("<string>stray</string>"); break;
        case 6: items << keyless; break;
        // Titles count down from "ok 33" as i rises, so these bookmarks are out of order.
        default: items << bookmark(QStringLiteral("ok %1").arg(40 - i), QStringLiteral("https://h%1.example.com/").arg(i)); break;
        }
    }
    const QByteArray file = bookmarksFile({folder(QStringLiteral("BookmarksBar"), items)});
    // Under each key and each folder placement the engine must give the same XML as the reference
    // sort.
    for (const int by : {kSortByTitle, kSortByURL, kSortByDomainHostPath}) {
        for (const bool atTop : {false, true}) {
            SCOPED_TRACE(testing::Message() << "by " << by << " folders at top " << atTop);
            gSortBy = by;
            gPutFoldersAtTop = atTop;
            load(file);
            reference::sortBookmarksTree(root());
            const QByteArray expected = tree().toXml();
            // The reference's failure counts, taken before the engine runs; the engine's counts
            // must equal them.
            const int counts[] = {gnFailTitleChild, gnFailURL, gnFailHost};
            load(file);
            SortBookmarksTree(root());
            EXPECT_EQ(tree().toXml(), expected);
            EXPECT_EQ(gnFailTitleChild, counts[0]);
            EXPECT_EQ(gnFailURL, counts[1]);
            EXPECT_EQ(gnFailHost, counts[2]);
            // No item is lost or duplicated by the sort.
            EXPECT_EQ(names(QStringLiteral("BookmarksBar")).size(), 40);
        }
    }
}

TEST_F(SortTest, SortingASortedFileMovesNothingUnderEverySetting)
{
    // Items without keys, addresses that fail, equal keys in other cases: a second sort finds
    // every list in order, whatever the settings.
    const QByteArray file = sorttest::roughFile(3, 800);
    gIgnoredPrefixes = {QStringLiteral("The "), QStringLiteral("A ")};
    test::LogCapture quiet(0);
    for (const int by : {kSortByTitle, kSortByURL, kSortByDomainHostPath}) {
        for (const bool atTop : {false, true}) {
            for (const bool filter : {false, true}) {
                // Bit 0 of compare turns on numbers by value and bit 1 the language's order, so 0
                // to 3 covers all four combinations.
                for (const int compare : {0, 1, 2, 3}) {
                    SCOPED_TRACE(testing::Message() << "by " << by << ", folders at top " << atTop << ", filtering "
                                                    << filter << ", numbers " << (compare & 1) << ", language "
                                                    << (compare >> 1));
                    gSortBy = by;
                    gPutFoldersAtTop = atTop;
                    gFilterIgnoredPrefixes = filter;
                    gSortNumbersByValue = compare & 1;
                    gSortByLanguage = compare & 2;
                    // 48 combinations, each starting from the rough file's unsorted order.
                    load(file);
                    SortReport first;
                    SortBookmarksTree(root(), &first);
                    // The first sort must move something, so the second sort's zero is not
                    // vacuous.
                    ASSERT_GT(first.itemsMoved(), 0);
                    const QByteArray sorted = tree().toXml();
                    SortReport again;
                    SortBookmarksTree(root(), &again);
                    EXPECT_EQ(again.itemsMoved(), 0);
                    EXPECT_EQ(again.listsChanged(), 0);
                    EXPECT_TRUE(tree().toXml() == sorted); // (not EXPECT_EQ: no tree in the failure text)
                }
            }
        }
    }
}

TEST_F(SortTest, ReportsListsSortedAndItemsMovedAndShowsProgress)
{
    load(bookmarksFile({fd("BookmarksBar", {bm("b"), fd("F", {bm("a"), bm("b")}), bm("a")}), fd("BookmarksMenu", {bm("c"), bm("b"), bm("a")})}));
    RecordingProgress recorder;
    attachProgress(&recorder);
    SortReport report;
    SortBookmarksTree(root(), &report);
    EXPECT_EQ(recorder.calls, QStringList({s("start sorting..."), s("stop")}));
    // The list of collections is counted as sorted although its order does not change.
    EXPECT_EQ(report.listsSorted(), 4); // the list of collections, the bar, F, the menu
    EXPECT_EQ(report.listsChanged(), 2);
    // In the bar b, F, a becomes a, b, F; in the menu c, b, a becomes a, b, c.
    EXPECT_EQ(report.itemsMoved(), 3 + 2); // b, F, a all move; in the menu b stays
    ASSERT_EQ(report.changedLists().size(), 2u);
    // The bar is the first changed list reported.
    EXPECT_EQ(report.changedLists()[0], list(QStringLiteral("BookmarksBar")));
    // Bookmarks: two in the bar, two in F, three in the menu; folders: the bar, F and the menu.
    EXPECT_EQ(report.bookmarksSeen(), 7);
    EXPECT_EQ(report.foldersSeen(), 3);

    // Without a tree: progress and the report lines, nothing else; the counters stay as they are.
    recorder.calls.clear();
    // A preset count shows that a sort without a tree reports the counters as they stand instead
    // of starting them at zero.
    gnFailHost = 3;
    test::LogCapture log(4);
    SortBookmarksTree(XmlNode());
    // Detached again so that later tests do not report into this recorder.
    attachProgress(nullptr);
    EXPECT_EQ(recorder.calls, QStringList({s("start sorting..."), s("stop")}));
    EXPECT_TRUE(log.contains(s("Failed to get host 3 times.")));
}
