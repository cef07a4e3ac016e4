// The duplicates window driven offscreen through its buttons on generated Safari-shaped files of
// 2,000 and 20,000 bookmarks, 30% of which copy an earlier address (the larger one has about
// 11,500 pairs), and on one of 100,000 bookmarks that all share one address (4,999,950,000
// pairs; the second argument 1): how long each button takes to answer, including filling the
// window with the next pair. Save and Delete All carry the decisions out, write the file,
// analyse again and show the results.
//
//   build/bench/bench_ui [--benchmark_filter=...]
#include "PrivateHome.h"
#include "dupes/Dupes.h"
#include "generator/BookmarkGenerator.h"
#include "platform/Alerts.h"
#include "platform/Help.h"
#include "platform/Log.h"
#include "platform/Progress.h"
#include "prefs/Settings.h"
#include "store/BookmarksStore.h"
#include "ui/AppCommands.h"
#include "ui/DupesController.h"
#include "ui/ProgressController.h"
#include "ui/ResultsController.h"

#include "PrivateHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace tidybook;

namespace {

constexpr double kDuplicateFraction = 0.3;

// Every question answered with the default button (Proceed, Write); beeps are silent.
class Proceed final : public AlertPresenter
{
public:
    int runAlert(const Alert &) override { return 1; }
    void beep() override {}
};

// The application as the windows see it: a real bookmarks file store on a file in a temporary
// folder, and the duplicates engine that the store hands every tree to.
class BenchApp final : public AppCommands, public BookmarksTimes
{
public:
    BenchApp()
    {
        m_store.setNewTreeHandler([](XmlNode root) { dupes->setRoot(root); });
        m_store.setFileWrittenHandler([this] { dupes->setRoot(m_store.bookmarksTree()->root()); });
    }
    void sort() override {}
    void analyze() override {}
    void fixDupes() override { dupesController->showFirstActiveDupe(); }
    void goToEditPrefs() override {}
    void showHelp() override {}
    void quit() override {}
    bool bookmarksAreSorted() override { return m_store.bookmarksAreSorted(); }
    int bookmarksOnDiskSecsSince2001() override { return m_store.bookmarksOnDiskSecsSince2001(); }
    int bookmarksTreeSecsSince2001() override { return m_store.bookmarksTreeSecsSince2001(); }
    bool writeBookmarksTreeToFile(const QString &operation = QString()) override
    {
        return m_store.writeBookmarksTreeToFile(operation);
    }
    bool refreshBookmarksTree() override { return m_store.refreshBookmarksTree(); }
    void updateSortTimeToMatchLastWrite() override { m_store.updateSortTimeToMatchLastWrite(); }
    BookmarksStore &store() { return m_store; }

private:
    BookmarksStore m_store;
};

BenchApp *gApp = nullptr;

// The benchmark's file: its size, and (second argument 1) whether every bookmark has one address.
const QByteArray &generatedFile(const benchmark::State &state)
{
    const int bookmarks = static_cast<int>(state.range(0));
    if (state.range(1) == 0)
        return bench::cachedBookmarksXml(bookmarks, kDuplicateFraction);
    static std::map<int, QByteArray> sameAddress;
    QByteArray &xml = sameAddress[bookmarks];
    if (xml.isEmpty()) {
        bench::GeneratorOptions options;
        options.bookmarks = bookmarks;
        options.sameAddress = true;
        xml = bench::generateBookmarksXml(options);
    }
    return xml;
}

// The generated file of the benchmark's size, read, analysed, and the window open on its first
// pair.
void freshSession(const benchmark::State &state)
{
    const QByteArray &xml = generatedFile(state);
    QFile file(gBookmarksFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
        std::abort();
    file.close();
    if (!gApp->store().readBookmarksFileToTree())
        std::abort();
    dupes->clearAndDoAnalysis();
    gApp->store().releaseReplacedTrees();
    resultsController->close();
    dupesController->showFirstActiveDupe();
    QApplication::setActiveWindow(dupesController->window());
}

QPushButton *button(QWidget *window, const char *name)
{
    auto *b = window->findChild<QPushButton *>(QString::fromLatin1(name));
    if (!b)
        std::abort();
    return b;
}

void click(const char *name) { QTest::mouseClick(button(dupesController->window(), name), Qt::LeftButton); }

void addCounters(benchmark::State &state, std::int64_t pairs)
{
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["bookmarks"] = dupes->nBookmarks();
}

// A decision or a skip, then the next pair drawn. Once every pair is decided, Start Over
// (not timed) opens them all again.
void BM_DecisionButton(benchmark::State &state, const char *name)
{
    freshSession(state);
    const std::int64_t pairs = dupes->nDupedBookmarkPairs();
    for (auto _ : state) {
        if (dupes->nDupedBookmarkPairs() == 0) {
            state.PauseTiming();
            click("buttonStartOver");
            state.ResumeTiming();
        }
        click(name);
    }
    addCounters(state, pairs);
}

// Prior Pair, walking back from the end with every pair decided: each step drops the decisions
// on one pair from a list that holds about one bookmark of every pair.
void BM_PriorPairWithEveryPairDecided(benchmark::State &state)
{
    freshSession(state);
    const std::int64_t pairs = dupes->nDupedBookmarkPairs();
    dupes->addOneOfEachRemainingDupePairToLameDucks(); // from the first pair
    for (auto _ : state) {
        if (dupes->iCurrPair() == 0) {
            state.PauseTiming();
            dupes->clearLameDuckBookmarks();
            dupes->addOneOfEachRemainingDupePairToLameDucks();
            state.ResumeTiming();
        }
        click("buttonPriorPair");
    }
    addCounters(state, pairs);
}

// Start Over with every pair decided.
void BM_StartOverAfterEveryPairDecided(benchmark::State &state)
{
    freshSession(state);
    const std::int64_t pairs = dupes->nDupedBookmarkPairs();
    for (auto _ : state) {
        state.PauseTiming();
        dupes->addOneOfEachRemainingDupePairToLameDucks(); // the search left the cursor at the first pair
        state.ResumeTiming();
        click("buttonStartOver");
    }
    addCounters(state, pairs);
}

// Cancel (the results window composes its report and shows) and Fix Duplicates from there.
void BM_CancelAndReopen(benchmark::State &state)
{
    freshSession(state);
    const std::int64_t pairs = dupes->nDupedBookmarkPairs();
    for (auto _ : state) {
        click("buttonCancel");
        QTest::mouseClick(button(resultsController->window(), "buttonFixDupes"), Qt::LeftButton);
    }
    addCounters(state, pairs);
}

// Holding and releasing the Command key (Ctrl): every title changes twice.
void BM_CommandKeyTitles(benchmark::State &state)
{
    freshSession(state);
    QWidget *window = dupesController->window();
    for (auto _ : state) {
        QTest::keyPress(window, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyRelease(window, Qt::Key_Control, Qt::NoModifier);
    }
}

// One decision, then Save: disposal, the write of the whole file, a new analysis, the results.
void BM_SaveOneDecision(benchmark::State &state)
{
    std::int64_t pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshSession(state);
        pairs = dupes->nDupedBookmarkPairs();
        click("buttonDelete1");
        state.ResumeTiming();
        click("buttonSave");
    }
    addCounters(state, pairs);
}

// Delete All, confirmed, from the first pair: a decision for every pair, then the save.
void BM_DeleteAllConfirmed(benchmark::State &state)
{
    std::int64_t pairs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshSession(state);
        pairs = dupes->nDupedBookmarkPairs();
        state.ResumeTiming();
        click("buttonDeleteAll");
    }
    addCounters(state, pairs);
    state.counters["pairsAfter"] = static_cast<double>(dupes->nDupedBookmarkPairs());
}

// Reading the file, the analysis and the window open on its first pair.
void BM_OpenWindow(benchmark::State &state)
{
    for (auto _ : state)
        freshSession(state);
    addCounters(state, dupes->nDupedBookmarkPairs());
}

} // namespace

BENCHMARK_CAPTURE(BM_DecisionButton, DeleteIt1, "buttonDelete1")->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecisionButton, DeleteIt2, "buttonDelete2")->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecisionButton, MarkAllowed1, "buttonMarkAllowed1")->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecisionButton, MarkAllowed2, "buttonMarkAllowed2")->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecisionButton, NextPair, "buttonNextPair")->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriorPairWithEveryPairDecided)->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartOverAfterEveryPairDecided)->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CancelAndReopen)->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommandKeyTitles)->Args({2000, 0})->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveOneDecision)->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeleteAllConfirmed)->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(BM_OpenWindow)->Args({20000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    const bench::PrivateHome home;
    if (!home.isValid())
        return 1;
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tidybook"));
    gBookmarksFilePath = home.bookmarksFolder() + QStringLiteral("/Bookmarks.plist");
    gVerbosity = 8;
    gCFBundleShortVersionString = QStringLiteral("Tidybook version 4.0.0");
    Proceed answers;
    attachAlerts(&answers);
    setUrlOpener([](const QUrl &) { return true; });

    BenchApp benchApp;
    gApp = &benchApp;
    setAppCommands(&benchApp);
    dupes = new Dupes(&benchApp);
    resultsController = new ResultsController(&app);
    progressController = new ProgressController(&app);
    dupesController = new DupesController(&app);
    progressController->setWindowsToClose({dupesController, resultsController});
    attachProgress(progressController);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    attachProgress(nullptr);
    attachAlerts(nullptr);
    setAppCommands(nullptr);
    return 0;
}
