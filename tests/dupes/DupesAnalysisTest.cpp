/*
 * Checks the duplicate-bookmark engine end to end. Each test builds a bookmarks property list in
 * memory with the test helpers, runs `analyze` on the fixture's engine and checks what the engine
 * produced: the pairs, the flattened order, the paths, whether the analysis is current and the
 * progress it reports. Settings such as `gIgnoreDupesInDifferentCollections`, `gDupesMatchSimilar`
 * and `gDupesIgnoredParameters` are set before the call to `analyze` that should see them, so a
 * setting made inside a test also holds for every later analysis in that test. The last tests
 * cover `formatBookmark` and matching of similar addresses.
 */
#include "dupes/Dupes.h"
#include "dupes/FormatBookmark.h"
#include "generator/BookmarkGenerator.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

#include "DupesTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tidybook;
using namespace tidybook::dupestest;

namespace {

// Adds nothing to `EngineTest`; it only gives these tests their own suite name.
class DupesAnalysis : public EngineTest
{
};

// One row of the pair table: a bookmarks file, the collection setting to apply, and the pairs
// expected as "title1-title2" strings, in the order the engine yields them.
struct PairCase
{
    const char *name;
    QByteArray file;
    // Copied into `gIgnoreDupesInDifferentCollections` before the analysis runs.
    bool ignoreDifferentCollections;
    QStringList expected;
};

// Two addresses shared by many rows; as byte arrays they go straight into `bookmark()`.
const QByteArray u = "https://example.com/u";
const QByteArray v = "https://example.com/v";

// Bookmark B in a folder of the Bookmarks Bar, A directly in it, C in the Bookmarks Menu.
QByteArray acrossCollections(const std::optional<QByteArray> &topTitle)
{
    // `topTitle` is handed on to `bookmarksFile`, so rows can compare a top dictionary with no
    // title against one whose title is empty.
    return bookmarksFile({folder("BookmarksBar", {bookmark("A", u), folder("F", {bookmark("B", u)})}),
                          folder("BookmarksMenu", {bookmark("C", u)})},
                         topTitle);
}

// Pairs are ordered by the flattened position of their first copy, then of their second. In
// "interleaved addresses" the positions are X1=0, Y1=1, X2=2, Y2=3 and X3=4, which gives (0,2),
// (0,4), (1,3), (2,4). A folder's bookmarks flatten before its own list, so C comes before A and
// the pair is written "C-A".
const PairCase kPairCases[] = {
    {"three copies", bookmarksFile({folder("BookmarksBar", {bookmark("X1", u), bookmark("X2", u), bookmark("X3", u)})}),
     false, {"X1-X2", "X1-X3", "X2-X3"}},
    {"interleaved addresses",
     bookmarksFile({folder("BookmarksBar",
                           {bookmark("X1", u), bookmark("Y1", v), bookmark("X2", u), bookmark("Y2", v), bookmark("X3", u)})}),
     false, {"X1-X2", "X1-X3", "Y1-Y2", "X2-X3"}},
    {"a folder's bookmarks come first",
     bookmarksFile({folder("BookmarksBar",
                           {bookmark("A", u), folder("F", {bookmark("C", u), bookmark("D", v)}), bookmark("B", v)})}),
     false, {"C-A", "D-B"}},
    {"letter case and a trailing slash make other addresses",
     bookmarksFile({folder("BookmarksBar", {bookmark("A", "http://e.com/A"), bookmark("B", "http://e.com/a"),
                                            bookmark("C", "http://e.com/A/")})}),
     false, {}},
    {"an entity reference and the character it stands for",
     bookmarksFile({folder("BookmarksBar", {bookmark("A", "http://e.com/?a=1&amp;b=2"),
                                            bookmark("B", "http://e.com/?a=1&#38;b=2")})}),
     false, {"A-B"}},
    {"canonically equivalent letters",
     bookmarksFile({folder("BookmarksBar", {bookmark("A", "http://e.com/caf\xC3\xA9"), bookmark("B", "http://e.com/cafe\xCC\x81"),
                                            bookmark("C", "http://e.com/\xE2\x84\xAA"), bookmark("D", "http://e.com/K")})}),
     false, {"A-B", "C-D"}},
    {"a title ending in (+) never pairs; (+) elsewhere does",
     bookmarksFile({folder("BookmarksBar", {bookmark("Foo (+)", u), bookmark("Bar(+)", u), bookmark("Baz", u),
                                            bookmark("Mid (+) here", v), bookmark("Qux", v)})}),
     false, {"Mid (+) here-Qux"}},
    {"empty addresses pair with each other",
     bookmarksFile({folder("BookmarksBar", {bookmark("E1", ""), bookmark("N", "x"), bookmark("E2", "")})}), false,
     {"E1-E2"}},
    {"different collections pair when allowed", acrossCollections(std::nullopt), false, {"B-A", "B-C", "A-C"}},
    {"different collections do not pair when ignored", acrossCollections(std::nullopt), true, {"B-A"}},
    {"a top-level title is no collection", acrossCollections(QByteArray()), true, {"B-A"}},
    {"canonically equivalent collection names are one collection",
     bookmarksFile({folder("Caf\xC3\xA9", {bookmark("A", u)}), folder("Cafe\xCC\x81", {bookmark("B", u)})}), true,
     {"A-B"}},
};

} // namespace

TEST_F(DupesAnalysis, FormsPairsInOrderWithTheirExclusions)
{
    for (const PairCase &c : kPairCases) {
        // Tags any failure with the row's name, since every row runs inside this one test.
        SCOPED_TRACE(c.name);
        // Set before `analyze`, because the setting takes effect when the analysis runs.
        gIgnoreDupesInDifferentCollections = c.ignoreDifferentCollections;
        analyze(c.file);
        EXPECT_EQ(pairTitles(engine), c.expected);
        // The count must agree with the listed pairs, so every pair the engine found was listed.
        EXPECT_EQ(engine.nDupedBookmarkPairs(), c.expected.size());
        // Every pair is active straight after the analysis, its two addresses are the same text,
        // and `url()` gives the first copy's address.
        for (std::int64_t p = 0; p < engine.pairCount(); ++p) {
            const DupedBookmarkPair pair = engine.pairAt(p);
            EXPECT_TRUE(pair.isActive());
            EXPECT_TRUE(sameText(pair.b1().url, pair.b2().url));
            EXPECT_EQ(pair.url(), pair.b1().url);
        }
    }
}

TEST_F(DupesAnalysis, FlattensFoldersBeforeTheListThatHoldsThemAndSkipsWhatIsNoBookmark)
{
    // An empty History folder, a nested folder and a plain string item test flattening together.
    // Only the five bookmark dictionaries are counted.
    analyze(bookmarksFile({folder("History", {}),
                           folder("BookmarksBar", {bookmark("A", u), folder("F", {bookmark("C", u), bookmark("D", v)}),
                                                   bookmark("B", v), "<string>not a bookmark</string>"}),
                           folder("BookmarksMenu", {bookmark("E", v)})}));
    // C and D, from folder F, come before A and B, which hold F in the same list. The Menu's E
    // comes last.
    EXPECT_EQ(flattenedTitles(engine), QStringList({"C", "D", "A", "B", "E"}));
    EXPECT_EQ(engine.nBookmarks(), 5);
    // The first flattened bookmark is C, whose address is `u`.
    EXPECT_EQ(engine.bookmarksFlattened()[0].url, QString::fromLatin1(u));
}

TEST_F(DupesAnalysis, PathsClimbToTheCollectionAndNoFurther)
{
    // The same tree with a top dictionary that has no title, an empty title or a real one. The
    // path must stop at the collection in all three cases.
    const auto file = [](const std::optional<QByteArray> &topTitle) {
        return bookmarksFile({folder("BookmarksBar", {bookmark("A", u)}),
                              folder("BookmarksMenu", {folder("News", {folder("Inner", {bookmark("C", v)})})})},
                             topTitle);
    };
    const struct
    {
        std::optional<QByteArray> topTitle;
        QStringList pathA;
        QStringList pathC;
    } cases[] = {
        {std::nullopt, {"A", "BookmarksBar"}, {"C", "Inner", "News", "BookmarksMenu"}},
        {QByteArray(), {"A", "BookmarksBar"}, {"C", "Inner", "News", "BookmarksMenu"}},
        {QByteArray("All"), {"A", "BookmarksBar"}, {"C", "Inner", "News", "BookmarksMenu"}},
    };
    for (const auto &c : cases) {
        analyze(file(c.topTitle));
        QStringList path;
        // `getPathOfBookmark` fills `path` title first and then climbs outward. The same list is
        // reused for the second call.
        engine.getPathOfBookmark(bookmarkTitled(engine, QStringLiteral("A")), path);
        EXPECT_EQ(path, c.pathA);
        engine.getPathOfBookmark(bookmarkTitled(engine, QStringLiteral("C")), path);
        EXPECT_EQ(path, c.pathC);
        // Element 0 is A, the only bookmark in the Bar, which flattens first.
        // `comparePathOfBookmark` matches A's path and rejects C's.
        EXPECT_TRUE(engine.comparePathOfBookmark(engine.bookmarksFlattened()[0], c.pathA));
        EXPECT_FALSE(engine.comparePathOfBookmark(engine.bookmarksFlattened()[0], c.pathC));
    }
}

TEST_F(DupesAnalysis, AGrandparentThatIsNoFolderIsLoggedAndStepped)
{
    // A bookmark kept in an item list inside another bookmark's dictionary.
    const QByteArray odd = "<dict><key>Children</key><array>" + bookmark("Inside", u)
                           + "</array><key>URIDictionary</key><dict><key>title</key><string>Odd</string></dict>"
                             "<key>URLString</key><string>https://example.com/odd</string></dict>";
    test::LogCapture log(3);
    analyze(bookmarksFile({folder("BookmarksBar", {odd})}));
    QStringList path;
    engine.getPathOfBookmark(bookmarkTitled(engine, QStringLiteral("Inside")), path);
    // The walk steps over Odd, so Odd does not appear in the path.
    EXPECT_EQ(path, QStringList({"Inside", "BookmarksBar"}));
    EXPECT_TRUE(log.contains(QStringLiteral("Found bookmark's grandparent \"Odd\" which is not a folder!")));
}

TEST_F(DupesAnalysis, AnalysisIsCurrentUntilTheFileChangesOrANewTreeArrives)
{
    // Never analysed, no tree, no readable time: 0 against 0.
    EXPECT_TRUE(engine.bookmarksAreAnalyzed());
    EXPECT_EQ(engine.nBookmarks(), 0);
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 0);

    // Tree time and disk time are made equal, so an analysis taken at that time is current.
    times.tree = times.onDisk = 700000000;
    tree = parse(bookmarksFile({folder("BookmarksBar", {bookmark("A", u), bookmark("B", u)})}));
    engine.setRoot(tree->root());
    EXPECT_FALSE(engine.bookmarksAreAnalyzed());
    engine.clearAndDoAnalysis();
    // The analysis records the tree's time as its own.
    EXPECT_EQ(engine.bookmarksAnalyzedSecsSince2001(), 700000000);
    EXPECT_TRUE(engine.bookmarksAreAnalyzed());
    // A file on disk that is newer than the analysis makes it stale. The time is restored
    // afterwards so the next steps start current again.
    times.onDisk += 1;
    EXPECT_FALSE(engine.bookmarksAreAnalyzed());
    times.onDisk -= 1;

    // A tree read again within the same second is still a tree the lists do not describe.
    const std::unique_ptr<XmlTree> again = parse(bookmarksFile({folder("BookmarksBar", {bookmark("A", u)})}));
    // A new root with an unchanged time still makes the analysis stale.
    engine.setRoot(again->root());
    EXPECT_FALSE(engine.bookmarksAreAnalyzed());
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 1) << "the lists stay until the next analysis";
    engine.clearAndDoAnalysis();
    EXPECT_TRUE(engine.bookmarksAreAnalyzed());
    EXPECT_EQ(engine.nDupedBookmarkPairs(), 0);
}

TEST_F(DupesAnalysis, ReportsProgressPerHundredthOfTheBookmarks)
{
    RecordingProgress recorder;
    QByteArray items;
    // `i % 7` spreads 250 bookmarks over seven addresses, so the analysis has many duplicates to
    // find.
    for (int i = 0; i < 250; ++i)
        items += bookmark("B" + QByteArray::number(i), "https://example.com/" + QByteArray::number(i % 7));
    analyze(bookmarksFile({"<dict><key>Children</key><array>" + items + "</array><key>Title</key><string>BookmarksBar</string></dict>"}));
    QStringList expected = {"start flattening and counting...", "stop", "start analyzing for duplicates...", "limit 250"};
    // 250 bookmarks give 125 increments here, one for every two bookmarks.
    for (int i = 0; i < 125; ++i)
        expected << QStringLiteral("increment");
    expected << QStringLiteral("stop");
    EXPECT_EQ(recorder.take(), expected);

    // An empty collection reports a limit of 0 and no increments before it stops.
    analyze(bookmarksFile({folder("BookmarksBar", {})}));
    EXPECT_EQ(recorder.take(), QStringList({"start flattening and counting...", "stop", "start analyzing for duplicates...",
                                            "limit 0", "stop"}));
}

// Counts the signs of life that each phase of a long operation gives.
class PulseCounter final : public ProgressReporter
{
public:
    // Attaches itself as the progress reporter. The destructor detaches it so that no pointer to
    // it outlives the object.
    PulseCounter() { attachProgress(this); }
    ~PulseCounter() override { attachProgress(nullptr); }
    // The current phase key decides which counter each later pulse goes to.
    void startAndShowLocalizedString(const QString &key) override { m_phase = key; }
    // Uses the same quanta calculation as `progressQuanta`, so the engine steps as it would with a
    // real reporter.
    int calcQuantaSetDeterminateWithLimit(int n) override { return progressQuanta(n); }
    void increment() override {}
    void incrementAndAdjustLimitTo(int) override {}
    void stop() override {}
    void pulse() override { ++m_pulses[m_phase]; }
    int pulses(const QString &phase) const { return m_pulses.value(phase); }

private:
    QString m_phase;
    QHash<QString, int> m_pulses;
};

TEST_F(DupesAnalysis, FlatteningALargeTreeKeepsTheProgressWindowMoving)
{
    // Counting starts as soon as the counter exists and covers the analysis below.
    PulseCounter counter;
    bench::GeneratorOptions options;
    // 20,000 generated bookmarks, a fifth of them duplicates. Flattening them must pulse more than
    // five times.
    options.bookmarks = 20000;
    options.duplicateFraction = 0.2;
    analyze(bench::generateBookmarksXml(options));
    EXPECT_GT(counter.pulses(QStringLiteral("flattening and counting...")), 5);
}

TEST(FormatBookmark, DrawsThePathOutermostNameFirst)
{
    const QString arrow = localizedString("funkyDownRightArrowSymbol");
    // Starts non-empty to show that `formatBookmark` replaces the text rather than adding to it.
    QString text = QStringLiteral("old");
    // The path is given innermost first and drawn outermost first. Each level is indented five
    // spaces more than the last and starts with the arrow symbol.
    formatBookmark(text, {QStringLiteral("Example Site"), QStringLiteral("News"), QStringLiteral("BookmarksBar")});
    EXPECT_EQ(text, QStringLiteral("BookmarksBar\n     ") + arrow + QStringLiteral("News\n          ") + arrow
                        + QStringLiteral("Example Site\n"));
    // An empty outer name still takes its own line. An empty path gives empty text.
    formatBookmark(text, {QStringLiteral("A"), QString()});
    EXPECT_EQ(text, QStringLiteral("\n     ") + arrow + QStringLiteral("A\n"));
    formatBookmark(text, {});
    EXPECT_EQ(text, QString());
}

// With similar addresses, copies pair when their similar forms are the same text; everything
// else (order, "(+)", collections) stays; the pair keeps each copy's own address.
TEST_F(DupesAnalysis, SimilarAddressesPairOnlyWhenAsked)
{
    const QByteArray file = bookmarksFile(
        {folder("BookmarksBar", {bookmark("Tracked", "http://www.Example.com:80/a/index.html?utm_source=x&amp;id=3#top"),
                                 bookmark("Clean", "https://example.com/a?id=3"), bookmark("Upper", "https://example.com/A"),
                                 bookmark("BA", "https://example.com/?b=1&amp;a=2"),
                                 bookmark("AB", "https://example.com/?a=2&amp;b=1"),
                                 bookmark("Allowed (+)", "https://example.com/a"), bookmark("Ftp", "ftp://example.com/a"),
                                 bookmark("FtpWww", "ftp://www.example.com/a")}),
         folder("BookmarksMenu", {bookmark("Menu", "https://EXAMPLE.com/a/")})});
    analyze(file);
    // With exact matching none of these addresses are the same text, so nothing pairs.
    EXPECT_EQ(pairTitles(engine), QStringList());

    gDupesMatchSimilar = true;
    analyze(file);
    // Similar matching pairs Tracked with Clean only. Upper, the two parameter orders, the "(+)"
    // copy, the ftp copies and Menu all stay unpaired.
    EXPECT_EQ(pairTitles(engine), (QStringList{"Tracked-Clean"}));
    const DupedBookmarkPair pair = engine.pairAt(0);
    // The pair keeps the first copy's own address, with the `&amp;` entity already resolved, not
    // its similar form.
    EXPECT_EQ(pair.url(), QStringLiteral("http://www.Example.com:80/a/index.html?utm_source=x&id=3#top"));
    EXPECT_EQ(pair.b2().url, QStringLiteral("https://example.com/a?id=3"));

    // Once `id` and `utm_*` parameters are ignored, Menu also pairs with Tracked and Clean.
    gDupesIgnoredParameters = {QStringLiteral("id"), QStringLiteral("utm_*")};
    analyze(file);
    EXPECT_EQ(pairTitles(engine), (QStringList{"Tracked-Clean", "Tracked-Menu", "Clean-Menu"}));
    // Menu is in another collection, so its two pairs drop and only Tracked-Clean is left.
    gIgnoreDupesInDifferentCollections = true;
    analyze(file);
    EXPECT_EQ(pairTitles(engine), (QStringList{"Tracked-Clean"}));
}
