// What the bookmarks layer adds to a read or a write: counting the bookmarks of a tree (the
// count that a write records beside the backup of the version it replaces).
#include "bookmarks/BookmarksFile.h"
#include "generator/BookmarkGenerator.h"
#include "plist/XmlReader.h"

#include <benchmark/benchmark.h>

using namespace tidybook;

namespace {

void BM_CountBookmarks(benchmark::State &state)
{
    QString error;
    const auto tree = XmlReader::parse(bench::cachedBookmarksXml(static_cast<int>(state.range(0)), 0.2), &error);
    for (auto _ : state)
        benchmark::DoNotOptimize(countBookmarks(*tree));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_CountBookmarks)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
