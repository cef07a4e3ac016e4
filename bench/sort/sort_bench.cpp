// The sort step on generated Safari-shaped files: the keyed sort at 100,000 and 1,000,000
// bookmarks in each order, the parse of the same file for comparison, the keyed sort against
// the plain comparison (keys walked and parsed on every comparison) at 20,000 bookmarks, and the
// keyed sort at 100,000 bookmarks with numbers by value and the language's order, alone and
// together.
#include "ReferenceSort.h"

#include "bookmarks/BookmarkWalk.h"
#include "generator/BookmarkGenerator.h"
#include "plist/XmlReader.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace tidybook;

namespace {

const QByteArray &xmlFile(int bookmarks) { return bench::cachedBookmarksXml(bookmarks, 0.2); }

// The settings of a sort by title with the default phrases (0), by address (1), by domain (2).
void useSettings(int by)
{
    resetSettingsForTesting();
    gSortBy = by;
    gPutFoldersAtTop = by != kSortByTitle;
    gFilterIgnoredPrefixes = by == kSortByTitle;
    gIgnoredPrefixes = {QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("An ")};
}

template<typename Sort>
void sortFreshTrees(benchmark::State &state, int bookmarks, Sort sort)
{
    const QByteArray &bytes = xmlFile(bookmarks);
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        std::unique_ptr<XmlTree> tree = XmlReader::parse(bytes, &error);
        state.ResumeTiming();
        sort(tree->root());
        state.PauseTiming();
        tree.reset(); // freeing the tree is not part of the sort
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * bookmarks);
}

void BM_Parse(benchmark::State &state)
{
    const QByteArray &bytes = xmlFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString error;
        auto tree = XmlReader::parse(bytes, &error);
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_KeyedSort(benchmark::State &state)
{
    useSettings(static_cast<int>(state.range(1)));
    sortFreshTrees(state, static_cast<int>(state.range(0)), [](XmlNode root) { SortBookmarksTree(root); });
}

// compare: 0 as by default, 1 numbers by value, 2 the language's order, 3 both.
void BM_KeyedSortComparing(benchmark::State &state)
{
    useSettings(static_cast<int>(state.range(1)));
    gSortNumbersByValue = state.range(2) & 1;
    gSortByLanguage = state.range(2) & 2;
    sortFreshTrees(state, static_cast<int>(state.range(0)), [](XmlNode root) { SortBookmarksTree(root); });
}

void BM_PlainSort(benchmark::State &state)
{
    useSettings(static_cast<int>(state.range(1)));
    sortFreshTrees(state, static_cast<int>(state.range(0)), [](XmlNode root) { reference::sortBookmarksTree(root); });
}

} // namespace

BENCHMARK(BM_Parse)->Arg(20000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedSort)
    ->ArgNames({"bookmarks", "by"})
    ->ArgsProduct({{20000, 100000, 1000000}, {0, 1, 2}}) // by title, address, domain
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedSortComparing)
    ->ArgNames({"bookmarks", "by", "compare"})
    ->ArgsProduct({{100000}, {0, 1}, {0, 1, 2, 3}}) // by title, address; as by default, numbers, language, both
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSort)
    ->ArgNames({"bookmarks", "by"})
    ->ArgsProduct({{20000}, {0, 1, 2}}) // by title, address, domain
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
