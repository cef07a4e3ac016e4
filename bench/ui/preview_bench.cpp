// Preview Sort on a generated Safari-shaped file of 100,000 bookmarks, against the dry run of the
// sort command: the dry run reads the file and sorts it in memory; the preview reads it, sorts it
// as a sort would, records every list whose order changes, puts the tree back, and shows the
// preview window (offscreen) with its first list.
//
//   build/bench/bench_preview [--benchmark_filter=...]
#include "generator/BookmarkGenerator.h"
#include "platform/Log.h"
#include "prefs/Settings.h"
#include "sort/SortChanges.h"
#include "sort/Sorter.h"
#include "store/BookmarksStore.h"
#include "ui/PreviewController.h"

#include "PrivateHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace tidybook;

namespace {

void writeGenerated(int bookmarks)
{
    QFile file(gBookmarksFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bench::cachedBookmarksXml(bookmarks, 0.2));
}

// What "sort --dry-run" does: read, sort in memory.
void BM_DryRun(benchmark::State &state)
{
    writeGenerated(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BookmarksStore store;
        if (!store.readBookmarksFileToTree())
            std::abort();
        SortBookmarksTree(store.bookmarksTree()->root());
    }
}

// The preview, read included, until its window shows the first list.
void BM_PreviewSort(benchmark::State &state)
{
    writeGenerated(static_cast<int>(state.range(0)));
    PreviewController preview;
    int lists = 0;
    for (auto _ : state) {
        BookmarksStore store;
        if (!store.readBookmarksFileToTree())
            std::abort();
        auto changes = std::make_shared<const SortChanges>(sortPreview(*store.bookmarksTree()));
        lists = changes->listsChanged();
        preview.showChanges(std::move(changes), PreviewController::Mode::Preview);
        QCoreApplication::processEvents();
        state.PauseTiming();
        preview.close();
        state.ResumeTiming();
    }
    state.counters["lists"] = lists;
}

} // namespace

BENCHMARK(BM_DryRun)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PreviewSort)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    if (!home.isValid())
        return 1;
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tidybook"));
    gBookmarksFilePath = home.bookmarksFolder() + QStringLiteral("/Bookmarks.plist");
    gVerbosity = 5; // no progress window
    resetSettingsForTesting();
    gIgnoredPrefixes = {QStringLiteral("The "), QStringLiteral("A "), QStringLiteral("An ")};
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
