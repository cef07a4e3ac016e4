// The engine against a plain, quadratic rendering of the same rules (every pair of bookmarks
// compared, the decision list scanned for every question, redundant decisions removed by
// comparing each with every later one), on generated files and random sessions of decisions.

#include "dupes/Dupes.h"
#include "platform/Alerts.h"
#include "platform/Log.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

#include "generator/BookmarkGenerator.h"

#include "DupesTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace tidybook;
using namespace tidybook::dupestest;

namespace {

bool atQuantum(int k, int q) { return q == 0 ? k == 0 : k % q == 0; }

class PlainDupes
{
public:
    struct Pair
    {
        Bookmark b1;
        Bookmark b2;
        bool skipped = false;
    };

    XmlNode root;
    std::vector<Bookmark> flattened;
    std::vector<QString> normalized; // each address in the form in which equivalent texts are equal
    std::vector<Pair> pairs;
    std::vector<BookmarkRef> lameDucks;
    int cursor = 0;

    void analyze()
    {
        lameDucks.clear();
        flattened.clear();
        progress().startAndShowLocalizedString(QStringLiteral("flattening and counting..."));
        flatten({root});
        progress().stop();
        formPairs();
    }

    void flatten(std::vector<XmlNode> lineage)
    {
        const XmlNode n = lineage.back();
        lineage.push_back(n.firstChild());
        while (lineage.back()) {
            flatten(lineage);
            lineage.back() = lineage.back().nextSibling();
        }
        lineage.pop_back();
        if (n.string() != "array")
            return;
        for (XmlNode c = n.firstChild(); c; c = c.nextSibling()) {
            const TargetString t = GetTargetString(c, kSortByURL);
            if (!t.isFolder && t.text)
                flattened.push_back({c, *t.text});
        }
    }

    static bool same(const QString &a, const QString &b)
    {
        return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    }

    void formPairs()
    {
        pairs.clear();
        normalized.clear();
        for (const Bookmark &b : flattened)
            normalized.push_back(b.url.normalized(QString::NormalizationForm_C));
        const int n = static_cast<int>(flattened.size());
        progress().startAndShowLocalizedString(QStringLiteral("analyzing for duplicates..."));
        const int q = progress().calcQuantaSetDeterminateWithLimit(n);
        for (int i = 0; i < n; ++i) {
            if (atQuantum(i, q))
                progress().increment();
            for (int j = i + 1; j < n; ++j) {
                if (normalized[i] != normalized[j])
                    continue;
                const QStringList path1 = path(flattened[i].node);
                const QStringList path2 = path(flattened[j].node);
                if (path1.first().endsWith(QStringLiteral("(+)")) || path2.first().endsWith(QStringLiteral("(+)")))
                    continue;
                if (gIgnoreDupesInDifferentCollections && !same(path1.last(), path2.last()))
                    continue;
                pairs.push_back({flattened[i], flattened[j], false});
            }
        }
        progress().stop();
    }

    static QStringList path(XmlNode b)
    {
        QStringList p;
        XmlNode m = b;
        for (;;) {
            const XmlNode parent = m.parent();
            if (!parent)
                break;
            const XmlNode g = parent.parent();
            if (!g)
                break;
            m = g;
            const TargetString t = GetTargetString(g, kSortByTitle);
            if (!t.text)
                break;
            if (t.isFolder)
                p.append(*t.text);
        }
        p.prepend(GetTargetString(b, kSortByTitle).text.value_or(QString()));
        return p;
    }

    bool listed(XmlNode node) const
    {
        for (const BookmarkRef &r : lameDucks)
            if (r.itsRef() == node)
                return true;
        return false;
    }
    bool isActive(const Pair &p) const { return !p.skipped && !listed(p.b1.node) && !listed(p.b2.node); }

    int count() const
    {
        int n = 0;
        for (const Pair &p : pairs)
            n += isActive(p) ? 1 : 0;
        return n;
    }

    bool inRange() const { return cursor >= 0 && cursor < static_cast<int>(pairs.size()); }

    bool first(QStringList &path1, QStringList &path2, QString &url)
    {
        cursor = 0;
        while (cursor < static_cast<int>(pairs.size())) {
            const Pair &p = pairs[static_cast<size_t>(cursor)];
            if (isActive(p)) {
                path1 = path(p.b1.node);
                path2 = path(p.b2.node);
                url = p.b1.url;
                return true;
            }
            ++cursor;
        }
        path1.clear();
        path2.clear();
        url = localizedString("That was the last duplicate pair.  Click \"Save\" to execute the dispositions you have "
                              "made, if any.");
        return false;
    }

    void decide(int which, int disposition)
    {
        if (!inRange())
            return;
        const Pair &p = pairs[static_cast<size_t>(cursor)];
        BookmarkRef ref;
        ref.setItsRef(which == 1 ? p.b1.node : p.b2.node);
        ref.setDisposition(disposition);
        lameDucks.push_back(ref);
    }

    void skip()
    {
        if (inRange())
            pairs[static_cast<size_t>(cursor)].skipped = true;
    }

    void undo()
    {
        if (cursor < 1) {
            beep();
            return;
        }
        --cursor;
        if (cursor < static_cast<int>(pairs.size())) {
            Pair &p = pairs[static_cast<size_t>(cursor)];
            p.skipped = false;
            for (size_t k = 0; k < lameDucks.size();) {
                if (lameDucks[k].itsRef() == p.b1.node || lameDucks[k].itsRef() == p.b2.node)
                    lameDucks.erase(lameDucks.begin() + static_cast<std::ptrdiff_t>(k));
                else
                    ++k;
            }
        }
    }

    void clearSkips()
    {
        for (Pair &p : pairs)
            p.skipped = false;
    }

    void deleteAll()
    {
        progress().startAndShowLocalizedString(QStringLiteral("building Dispose list..."));
        const int count = static_cast<int>(pairs.size());
        const int q = progress().calcQuantaSetDeterminateWithLimit(count);
        while (cursor < count) {
            if (atQuantum(cursor, q))
                progress().increment();
            const Pair &p = pairs[static_cast<size_t>(cursor)];
            if (!listed(p.b1.node) && !listed(p.b2.node)) {
                const QStringList path1 = path(p.b1.node);
                const QStringList path2 = path(p.b2.node);
                decide(path2.size() < path1.size() ? 1 : 2, kDispositionDelete);
            }
            ++cursor;
        }
        progress().stop();
    }

    void dispose()
    {
        progress().startAndShowLocalizedString(QStringLiteral("eliminating redundant dispositions..."));
        const int q1 = progress().calcQuantaSetDeterminateWithLimit(static_cast<int>(lameDucks.size()));
        for (size_t i = 0; i < lameDucks.size(); ++i) {
            if (atQuantum(static_cast<int>(i), q1))
                progress().incrementAndAdjustLimitTo(static_cast<int>(lameDucks.size()));
            for (size_t j = i + 1; j < lameDucks.size();) {
                if (lameDucks[j].itsRef() == lameDucks[i].itsRef()) {
                    if (lameDucks[j].disposition() != lameDucks[i].disposition())
                        lameDucks[i].setDisposition(kDispositionDelete);
                    lameDucks.erase(lameDucks.begin() + static_cast<std::ptrdiff_t>(j));
                } else {
                    ++j;
                }
            }
        }
        progress().startAndShowLocalizedString(QStringLiteral("disposing bookmarks..."));
        const int n = static_cast<int>(lameDucks.size());
        const int q2 = progress().calcQuantaSetDeterminateWithLimit(n);
        for (int k = 0; k < n; ++k) {
            if (atQuantum(k, q2))
                progress().increment();
            const BookmarkRef &ref = lameDucks[static_cast<size_t>(k)];
            XmlTree *tree = ref.itsRef().tree();
            if (ref.disposition() == kDispositionMarkAllowed) {
                const TargetString t = GetTargetString(ref.itsRef(), kSortByTitle);
                if (!t.lastTextNode)
                    GVLog(1, "Got null leaf when marking bookmark allowed");
                else
                    tree->insertSiblingAfter(t.lastTextNode, tree->createText(QStringLiteral(" (+)")));
            } else {
                tree->remove(ref.itsRef());
            }
        }
        progress().stop();
    }
};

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
    void SetUp() override
    {
        resetSettingsForTesting();
        gTargetProximity = kProximityNone;
        dupes = &engine;
        attachAlerts(&alerts);
    }
    void TearDown() override
    {
        attachAlerts(nullptr);
        dupes = nullptr;
    }

    // The generated file, with the top dictionary's title as the variant says, and every other
    // precomposed "é" of an address written as "e" and a combining accent.
    static QByteArray file(const Variant &v)
    {
        bench::GeneratorOptions options;
        options.bookmarks = v.bookmarks;
        options.seed = v.seed;
        options.duplicateFraction = v.duplicateFraction;
        QByteArray xml = bench::generateBookmarksXml(options);
        const QByteArray topTitle = "\n\t<key>Title</key>\n\t<string></string>\n";
        EXPECT_TRUE(xml.contains(topTitle));
        if (v.topTitle == Variant::NoTopTitle)
            xml.replace(topTitle, "\n");
        else if (v.topTitle == Variant::NamedTopTitle)
            xml.replace(topTitle, "\n\t<key>Title</key>\n\t<string>Everything</string>\n");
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
        Dupes scan;
        scan.setRoot(fastTree->root());
        scan.updateBookmarksFlattened({fastTree->root()});
        for (const Bookmark &b : scan.bookmarksFlattened()) {
            const int roll = static_cast<int>(random() % 40);
            if (roll > 2)
                continue;
            const TargetString title = GetTargetString(b.node, kSortByTitle);
            if (!title.lastTextNode)
                continue;
            const QString mark = roll == 0 ? QStringLiteral(" (+)") : roll == 1 ? QStringLiteral("(+)") : QStringLiteral("(+) x");
            for (XmlTree *tree : {fastTree.get(), plainTree.get()}) {
                const XmlNode last = tree->node(title.lastTextNode.index());
                tree->insertSiblingAfter(last, tree->createText(mark));
            }
        }
        ASSERT_EQ(fastTree->toXml(), plainTree->toXml());
    }

    static std::vector<std::uint32_t> indices(const std::vector<BookmarkRef> &refs)
    {
        std::vector<std::uint32_t> result;
        for (const BookmarkRef &r : refs)
            result.push_back(r.itsRef().index() * 4 + static_cast<std::uint32_t>(r.disposition()));
        return result;
    }

    void expectSameAnalysis()
    {
        EXPECT_EQ(fastProgress.take(), plainProgress.take());
        ASSERT_EQ(engine.nBookmarks(), static_cast<int>(plain.flattened.size()));
        for (size_t k = 0; k < plain.flattened.size(); ++k) {
            EXPECT_EQ(engine.bookmarksFlattened()[k].node.index(), plain.flattened[k].node.index());
            EXPECT_EQ(engine.bookmarksFlattened()[k].url, plain.flattened[k].url);
        }
        ASSERT_EQ(engine.dupedBookmarkPairs().size(), plain.pairs.size());
        for (size_t p = 0; p < plain.pairs.size(); ++p) {
            EXPECT_EQ(engine.dupedBookmarkPairs()[p].ref1().index(), plain.pairs[p].b1.node.index());
            EXPECT_EQ(engine.dupedBookmarkPairs()[p].ref2().index(), plain.pairs[p].b2.node.index());
        }
        EXPECT_EQ(engine.nDupedBookmarkPairs(), plain.count());
    }

    void expectSameState(const char *step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(fastProgress.take(), plainProgress.take());
        EXPECT_EQ(engine.iCurrPair(), plain.cursor);
        EXPECT_EQ(engine.nDupedBookmarkPairs(), plain.count());
        EXPECT_EQ(indices(engine.lameDuckBookmarks()), indices(plain.lameDucks));
        for (size_t p = 0; p < plain.pairs.size(); ++p) {
            const DupedBookmarkPair &pair = engine.dupedBookmarkPairs()[p];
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
    gIgnoreDupesInDifferentCollections = v.ignoreDifferentCollections;
    const QByteArray xml = file(v);
    fastTree = parse(xml);
    plainTree = parse(xml);
    ASSERT_TRUE(fastTree && plainTree);
    std::mt19937 random(v.seed);
    markSomeTitles(random);
    attachProgress(&fastProgress);

    engine.setRoot(fastTree->root());
    engine.clearAndDoAnalysis();
    plain.root = plainTree->root();
    AS_PLAIN(plain.analyze());
    expectSameAnalysis();
    ASSERT_GT(plain.pairs.size(), 10u);

    // A random session: decisions, skips, undos, start-overs, cancels and now and then Delete All,
    // most steps followed by the search that the window runs before it shows a pair.
    const auto session = [&](int steps) {
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            const int roll = static_cast<int>(random() % 100);
            const int which = 1 + static_cast<int>(random() % 2);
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
    attachProgress(nullptr);
}

INSTANTIATE_TEST_SUITE_P(GeneratedFiles, DupesEquivalence,
                         ::testing::Values(Variant{1, 400, 0.3, Variant::NoTopTitle, true},
                                           Variant{2, 400, 0.3, Variant::NoTopTitle, false},
                                           Variant{3, 900, 0.5, Variant::EmptyTopTitle, true},
                                           Variant{4, 1200, 0.2, Variant::NamedTopTitle, false},
                                           Variant{5, 150, 0.8, Variant::NoTopTitle, true},
                                           Variant{6, 700, 0.4, Variant::NoTopTitle, false},
                                           Variant{7, 1500, 0.25, Variant::EmptyTopTitle, false},
                                           Variant{8, 600, 0.6, Variant::NoTopTitle, true}));
