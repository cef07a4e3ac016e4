// The duplicates engine on generated Safari-shaped files with 20% of the bookmarks copying an
// earlier address (some addresses many times): the analysis (flattening and pair forming), and
// Delete All followed by the disposal. The "Plain" cases run the quadratic rendering of the
// same rules that the tests hold the engine to, for the speed-up.
//
//   build/bench/bench_dupes [--benchmark_filter=...]
#include "bookmarks/BookmarksFile.h"
#include "dupes/Dupes.h"
#include "dupes/SimilarAddress.h"
#include "generator/BookmarkGenerator.h"
#include "prefs/Settings.h"

#include "PlainDupes.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace tidybook;

namespace {

// Each size is generated once per process by the cache, so every benchmark of one size works on
// the same bytes.
const QByteArray &xmlFile(int bookmarks) { return bench::cachedBookmarksXml(bookmarks, 0.2); }

// Each call parses a new tree that the caller owns; benchmarks that change the tree call it again
// rather than reuse one.
std::unique_ptr<XmlTree> parsed(int bookmarks)
{
    QString error;
    return parseBookmarksData(xmlFile(bookmarks), &error);
}

// The whole analysis, with exact addresses or (second argument 1) similar ones.
void BM_Analysis(benchmark::State &state)
{
    const auto tree = parsed(static_cast<int>(state.range(0)));
    Dupes engine;
    // The global must point at this engine while it runs, and it is reset to null before the local
    // engine is destroyed at the end of the function.
    dupes = &engine;
    // The second argument chooses similar addresses; it is set back to false afterwards so that
    // later benchmarks match exact addresses.
    gDupesMatchSimilar = state.range(1) != 0;
    // The root is set once, outside the loop, so each timed run is a whole clear-and-analyse over
    // the same tree.
    engine.setRoot(tree->root());
    for (auto _ : state)
        engine.clearAndDoAnalysis();
    // The counters come from the last run, which matches every other run because the tree never
    // changes.
    state.counters["bookmarks"] = engine.nBookmarks();
    state.counters["pairs"] = static_cast<double>(engine.nDupedBookmarkPairs());
    gDupesMatchSimilar = false;
    dupes = nullptr;
}

// The two steps of the analysis apart.
void BM_Flattening(benchmark::State &state)
{
    const auto tree = parsed(static_cast<int>(state.range(0)));
    Dupes engine;
    for (auto _ : state) {
        engine.clearAndDoAnalysis(); // no root: empties the lists
        // Flattening is handed the root directly, so only this step runs; the empty analysis above
        // clears the previous iteration's lists first.
        engine.updateBookmarksFlattened({tree->root()});
    }
}

void BM_PairForming(benchmark::State &state)
{
    const auto tree = parsed(static_cast<int>(state.range(0)));
    Dupes engine;
    dupes = &engine;
    // Flattened once, outside the loop, so the loop times pair forming alone.
    engine.updateBookmarksFlattened({tree->root()});
    for (auto _ : state)
        engine.updateDupedBookmarkPairs();
    dupes = nullptr;
}

// The similar form of every address of the file, alone.
void BM_SimilarForms(benchmark::State &state)
{
    const auto tree = parsed(static_cast<int>(state.range(0)));
    Dupes engine;
    engine.updateBookmarksFlattened({tree->root()});
    // Built once with the default ignored parameters, so the loop times only the forming of each
    // address.
    const SimilarAddresses similar(defaultDupesIgnoredParameters());
    for (auto _ : state)
        for (const Bookmark &b : engine.bookmarksFlattened())
            benchmark::DoNotOptimize(similar.form(b.url));
}

void BM_DeleteAllAndDisposal(benchmark::State &state)
{
    int deleted = 0;
    std::unique_ptr<XmlTree> tree;
    std::unique_ptr<Dupes> engine;
    for (auto _ : state) {
        state.PauseTiming();
        // The old engine goes first, while the tree it was given still exists, and only then is
        // that tree replaced.
        engine.reset();
        // A fresh tree and analysis every iteration, untimed, because the disposal changes the
        // tree.
        tree = parsed(static_cast<int>(state.range(0)));
        engine = std::make_unique<Dupes>();
        dupes = engine.get();
        engine->setRoot(tree->root());
        engine->clearAndDoAnalysis();
        state.ResumeTiming();
        QStringList path1;
        QStringList path2;
        QString url;
        // Delete All is timed from the first pair, as the duplicates window starts it.
        engine->getFirstActiveDuplicateBookmarkPair(path1, path2, url);
        engine->addOneOfEachRemainingDupePairToLameDucks();
        engine->disposeOfLameDucks();
        // The count is read with the clock stopped; it is the size of the lame-duck list after the
        // disposal.
        state.PauseTiming();
        deleted = static_cast<int>(engine->lameDuckBookmarks().size());
        state.ResumeTiming();
    }
    // Reports the last iteration's count.
    state.counters["deleted"] = deleted;
    dupes = nullptr;
}

// The quadratic form runs only at 20,000 bookmarks.
void BM_PlainAnalysis(benchmark::State &state)
{
    const auto tree = parsed(static_cast<int>(state.range(0)));
    PlainDupes plain;
    plain.root = tree->root();
    for (auto _ : state)
        plain.analyze();
    state.counters["pairs"] = static_cast<double>(plain.pairs.size());
}

// Same steps as BM_DeleteAllAndDisposal in the quadratic form, with the setup likewise untimed.
void BM_PlainDeleteAllAndDisposal(benchmark::State &state)
{
    std::unique_ptr<XmlTree> tree;
    std::unique_ptr<PlainDupes> plain;
    for (auto _ : state) {
        state.PauseTiming();
        plain.reset();
        tree = parsed(static_cast<int>(state.range(0)));
        plain = std::make_unique<PlainDupes>();
        plain->root = tree->root();
        plain->analyze();
        state.ResumeTiming();
        QStringList path1;
        QStringList path2;
        QString url;
        plain->first(path1, path2, url);
        plain->deleteAll();
        plain->dispose();
    }
}

} // namespace

// Similar addresses are measured only at 100,000 and 1,000,000 bookmarks.
BENCHMARK(BM_Analysis)
    ->Args({20000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimilarForms)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flattening)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairForming)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAllAndDisposal)->Arg(20000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAnalysis)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDeleteAllAndDisposal)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
