// The engine against the plain, quadratic rendering of the same rules (PlainDupes), on
// generated files and random sessions of decisions.

#include "dupes/Dupes.h"
#include "platform/Alerts.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

#include "generator/BookmarkGenerator.h"

#include "DupesTestSupport.h"
#include "PlainDupes.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace tidybook;
using namespace tidybook::dupestest;

namespace {

struct Variant
{
    std::uint32_t seed;
    int bookmarks;
    double duplicateFraction;
    enum { NoTopTitle, EmptyTopTitle, NamedTopTitle } topTitle;
    bool ignoreDifferentCollections;
};

class DupesEquivalence : public ::testing::TestWithParam<Variant>
{
protected:
    // The global dupes pointer refers to this test's engine from here until TearDown clears it;
    // settings are reset and the proximity target is set to none before each variant runs.
    void SetUp() override
    {
        resetSettingsForTesting();
        gTargetProximity = kProximityNone;
        dupes = &engine;
    }
    void TearDown() override { dupes = nullptr; }

    // The generated file, with the top dictionary's title as the variant says, and every other
    // precomposed "é" of an address written as "e" and a combining accent.
    static QByteArray file(const Variant &v)
    {
        bench::GeneratorOptions options;
        options.bookmarks = v.bookmarks;
        options.seed = v.seed;
        options.duplicateFraction = v.duplicateFraction;
        QByteArray xml = bench::generateBookmarksXml(options);
        // The generator must still write the top title in exactly this form. Without this check,
        // both replacements below would silently do nothing and the three title variants would
        // test the same file.
        const QByteArray topTitle = "\n\t<key>Title</key>\n\t<string></string>\n";
        EXPECT_TRUE(xml.contains(topTitle));
        if (v.topTitle == Variant::NoTopTitle)
            xml.replace(topTitle, "\n");
        else if (v.topTitle == Variant::NamedTopTitle)
            xml.replace(topTitle, "\n\t<key>Title</key>\n\t<string>Everything</string>\n");
        // Every other match is rewritten, starting with the second: the first "café" stays
        // precomposed, the second becomes "cafe" plus a combining acute, the third stays, and so
        // on. Advancing by 5 after a rewrite lands inside the combining mark, which cannot begin
        // another match.
        qsizetype at = 0;
        bool decompose = false;
        while ((at = xml.indexOf("caf\xC3\xA9", at)) >= 0) {
            if (decompose)
                xml.replace(at, 5, "cafe\xCC\x81");
            decompose = !decompose;
            at += 5;
        }
        return xml;
    }

    // Marks some titles in both trees alike: " (+)" or "(+)" at the end, or "(+)" inside.
    void markSomeTitles(std::mt19937 &random)
    {
        // This engine is only used to list bookmarks in flattening order. Both trees were parsed
        // from the same XML, so a node index taken from fastTree names the same node in plainTree.
        Dupes scan;
        scan.setRoot(fastTree->root());
        scan.updateBookmarksFlattened({fastTree->root()});
        for (const Bookmark &b : scan.bookmarksFlattened()) {
            // A roll of 0, 1 or 2 (3 in 40) marks the title: 0 appends " (+)", 1 appends "(+)",
            // and 2 appends "(+) x", which leaves the mark inside the title.
            const int roll = static_cast<int>(random() % 40);
            if (roll > 2)
                continue;
            const TargetString title = GetTargetString(b.node, kSortByTitle);
            // A bookmark without a text node in its title has nowhere to take the mark and is left
            // alone.
            if (!title.lastTextNode)
                continue;
            const QString mark = roll == 0 ? QStringLiteral(" (+)") : roll == 1 ? QStringLiteral("(+)") : QStringLiteral("(+) x");
            for (XmlTree *tree : {fastTree.get(), plainTree.get()}) {
                const XmlNode last = tree->node(title.lastTextNode.index());
                tree->insertSiblingAfter(last, tree->createText(mark));
            }
        }
        // Every later comparison of the two engines assumes they start from identical trees.
        ASSERT_EQ(fastTree->toXml(), plainTree->toXml());
    }

    // Each decision is packed into one number, node index times 4 plus disposition; node 10 with
    // disposition 1 gives 41. Comparing the two vectors then checks order, nodes and dispositions
    // at once. The session only uses dispositions 0 to 2, which fit below 4.
    static std::vector<std::uint32_t> indices(const std::vector<BookmarkRef> &refs)
    {
        std::vector<std::uint32_t> result;
        for (const BookmarkRef &r : refs)
            result.push_back(r.itsRef().index() * 4 + static_cast<std::uint32_t>(r.disposition()));
        return result;
    }

    void expectSameAnalysis()
    {
        // The progress calls made during analysis must match too, not just the results.
        EXPECT_EQ(fastProgress.take(), plainProgress.take());
        ASSERT_EQ(engine.nBookmarks(), static_cast<int>(plain.flattened.size()));
        for (size_t k = 0; k < plain.flattened.size(); ++k) {
            EXPECT_EQ(engine.bookmarksFlattened()[k].node.index(), plain.flattened[k].node.index());
            EXPECT_EQ(engine.bookmarksFlattened()[k].url, plain.flattened[k].url);
        }
        // Pair p from the engine must name the same two nodes as entry p of the plain engine's
        // explicit list, for every p.
        ASSERT_EQ(engine.pairCount(), static_cast<std::int64_t>(plain.pairs.size()));
        for (size_t p = 0; p < plain.pairs.size(); ++p) {
            const DupedBookmarkPair pair = engine.pairAt(static_cast<std::int64_t>(p));
            EXPECT_EQ(pair.ref1().index(), plain.pairs[p].b1.node.index());
            EXPECT_EQ(pair.ref2().index(), plain.pairs[p].b2.node.index());
        }
        EXPECT_EQ(engine.nDupedBookmarkPairs(), plain.count());
    }

    // The step name appears in any failure. The checks cover cursor, active and skipped counts,
    // decision list, save summary and each pair's flags. The per-pair loop stops at the first
    // failure, so one divergence does not report thousands of pairs.
    void expectSameState(const char *step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(fastProgress.take(), plainProgress.take());
        EXPECT_EQ(engine.iCurrPair(), plain.cursor);
        EXPECT_EQ(engine.nDupedBookmarkPairs(), plain.count());
        EXPECT_EQ(indices(engine.lameDuckBookmarks()), indices(plain.lameDucks));
        EXPECT_EQ(engine.nSkippedPairs(), plain.skippedCount());
        EXPECT_EQ(std::make_pair(engine.nBookmarksToDelete(), engine.nBookmarksToMarkAllowed()), plain.saveSummary());
        for (size_t p = 0; p < plain.pairs.size(); ++p) {
            const DupedBookmarkPair pair = engine.pairAt(static_cast<std::int64_t>(p));
            EXPECT_EQ(pair.wasSkipped(), plain.pairs[p].skipped);
            EXPECT_EQ(pair.isActive(), plain.isActive(plain.pairs[p]));
            if (testing::Test::HasFailure())
                return;
        }
    }

    test::ScriptedAlerts alerts;
    Dupes engine;
    PlainDupes plain;
    std::unique_ptr<XmlTree> fastTree;
    std::unique_ptr<XmlTree> plainTree;
    // AS_PLAIN swaps which recorder is attached, so each engine's progress calls land in its own
    // list.
    RecordingProgress fastProgress;
    RecordingProgress plainProgress;
};

// Runs a statement of the plain engine with its progress calls recorded apart from the engine's.
#define AS_PLAIN(statement)                                                                                            \
    do {                                                                                                               \
        attachProgress(&plainProgress);                                                                                \
        statement;                                                                                                     \
        attachProgress(&fastProgress);                                                                                 \
    } while (false)

} // namespace

TEST_P(DupesEquivalence, GivesThePlainResultsStepByStep)
{
    const Variant v = GetParam();
    // The global setting applies to both engines alike.
    gIgnoreDupesInDifferentCollections = v.ignoreDifferentCollections;
    const QByteArray xml = file(v);
    fastTree = parse(xml);
    plainTree = parse(xml);
    ASSERT_TRUE(fastTree && plainTree);
    // The variant's seed drives both the generated file and the session, so every run of a variant
    // repeats exactly.
    std::mt19937 random(v.seed);
    markSomeTitles(random);
    attachProgress(&fastProgress);

    engine.setRoot(fastTree->root());
    engine.clearAndDoAnalysis();
    plain.root = plainTree->root();
    AS_PLAIN(plain.analyze());
    expectSameAnalysis();
    // Fewer pairs would leave the random session little to walk.
    ASSERT_GT(plain.pairs.size(), 10u);

    // A random session: decisions, skips, undos, start-overs, cancels and now and then Delete All,
    // most steps followed by the search that the window runs before it shows a pair.
    const auto session = [&](int steps) {
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            // 35% decide, 20% skip, 25% undo, 4% start over, 3% cancel and 1% Delete All. The
            // remaining 12% change nothing but are still checked and maybe searched.
            const int roll = static_cast<int>(random() % 100);
            const int which = 1 + static_cast<int>(random() % 2);
            // The disposition is 0 or 1, and 2 in about one step in 25.
            const int disposition = random() % 25 == 0 ? 2 : static_cast<int>(random() % 2);
            const bool search = random() % 10 < 7;
            const char *name = "";
            if (roll < 35) {
                name = "decide";
                engine.addOneOfCurrentDupePairToLameDucks(which, disposition);
                AS_PLAIN(plain.decide(which, disposition));
            } else if (roll < 55) {
                name = "skip";
                engine.skipCurrentPair();
                AS_PLAIN(plain.skip());
            } else if (roll < 80) {
                name = "undo";
                engine.undoOne();
                AS_PLAIN(plain.undo());
            } else if (roll < 84) {
                name = "start over";
                engine.clearLameDuckBookmarks();
                engine.clearAllSkips();
                // The comma operator lets both clears run as the macro's single argument.
                AS_PLAIN((plain.lameDucks.clear(), plain.clearSkips()));
            } else if (roll < 87) {
                name = "cancel";
                engine.clearLameDuckBookmarks();
                AS_PLAIN(plain.lameDucks.clear());
            } else if (roll < 88) {
                name = "delete all";
                engine.addOneOfEachRemainingDupePairToLameDucks();
                AS_PLAIN(plain.deleteAll());
            }
            expectSameState(name);
            if (search) {
                QStringList fast1, fast2, plain1, plain2;
                QString fastUrl, plainUrl;
                const bool fastFound = engine.getFirstActiveDuplicateBookmarkPair(fast1, fast2, fastUrl);
                bool plainFound = false;
                AS_PLAIN(plainFound = plain.first(plain1, plain2, plainUrl));
                EXPECT_EQ(fastFound, plainFound);
                EXPECT_EQ(fast1, plain1);
                EXPECT_EQ(fast2, plain2);
                EXPECT_EQ(fastUrl, plainUrl);
                expectSameState("search");
            }
        }
    };

    // The window searches before showing the first pair, so both engines search once before the
    // session. The results are not compared here.
    QStringList fast1, fast2, plain1, plain2;
    QString fastUrl, plainUrl;
    engine.getFirstActiveDuplicateBookmarkPair(fast1, fast2, fastUrl);
    AS_PLAIN(plain.first(plain1, plain2, plainUrl));
    session(300);
    // Finish with Delete All from wherever the session left the cursor, now and then.
    if (random() % 2 == 0) {
        engine.addOneOfEachRemainingDupePairToLameDucks();
        AS_PLAIN(plain.deleteAll());
        expectSameState("final delete all");
    }
    engine.disposeOfLameDucks();
    AS_PLAIN(plain.dispose());
    expectSameState("disposal");
    // After disposal, both trees must serialize identically.
    EXPECT_EQ(fastTree->toXml(), plainTree->toXml());

    // The next analysis sees the disposed tree alike, and a second session goes the same way.
    engine.clearAndDoAnalysis();
    AS_PLAIN(plain.analyze());
    expectSameAnalysis();
    engine.getFirstActiveDuplicateBookmarkPair(fast1, fast2, fastUrl);
    AS_PLAIN(plain.first(plain1, plain2, plainUrl));
    session(100);
    engine.addOneOfEachRemainingDupePairToLameDucks();
    AS_PLAIN(plain.deleteAll());
    engine.disposeOfLameDucks();
    AS_PLAIN(plain.dispose());
    expectSameState("second disposal");
    EXPECT_EQ(fastTree->toXml(), plainTree->toXml());
    // No recorder stays attached once the fixture that owns it goes away.
    attachProgress(nullptr);
}

// Eight variants cross file size, duplicate fraction, the three top title forms and the collection
// setting.
INSTANTIATE_TEST_SUITE_P(GeneratedFiles, DupesEquivalence,
                         ::testing::Values(Variant{1, 400, 0.3, Variant::NoTopTitle, true},
                                           Variant{2, 400, 0.3, Variant::NoTopTitle, false},
                                           Variant{3, 900, 0.5, Variant::EmptyTopTitle, true},
                                           Variant{4, 1200, 0.2, Variant::NamedTopTitle, false},
                                           Variant{5, 150, 0.8, Variant::NoTopTitle, true},
                                           Variant{6, 700, 0.4, Variant::NoTopTitle, false},
                                           Variant{7, 1500, 0.25, Variant::EmptyTopTitle, false},
                                           Variant{8, 600, 0.6, Variant::NoTopTitle, true}));
