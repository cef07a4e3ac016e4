// Reading and writing the bookmarks file: throughput of the XML reader, the canonical XML
// writer and the binary forms, on generated Safari-shaped files.
#include "generator/BookmarkGenerator.h"
#include "plist/BinaryPlist.h"
#include "plist/PlistWriter.h"
#include "plist/XmlReader.h"

#include <benchmark/benchmark.h>

#include <map>

using namespace tidybook;

namespace {

// The same generated files as the other benchmarks, made once per process.
const QByteArray &xmlFile(int bookmarks) { return bench::cachedBookmarksXml(bookmarks, 0.2); }

// A binary file per size, made once from the XML file by a parse and a binary write, and kept for
// the whole process.
const QByteArray &binaryFile(int bookmarks)
{
    static std::map<int, QByteArray> cache;
    auto it = cache.find(bookmarks);
    if (it == cache.end()) {
        QString error;
        const auto tree = XmlReader::parse(xmlFile(bookmarks), &error);
        it = cache.emplace(bookmarks, writePropertyList(*tree, PlistFormat::Binary, &error)).first;
    }
    return it->second;
}

void BM_ReadXml(benchmark::State &state)
{
    const QByteArray &bytes = xmlFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString error;
        auto tree = XmlReader::parse(bytes, &error);
        benchmark::DoNotOptimize(tree);
    }
    // Throughput is measured against the size of the XML that is read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

void BM_WriteCanonicalXml(benchmark::State &state)
{
    const QByteArray &bytes = xmlFile(static_cast<int>(state.range(0)));
    QString error;
    const auto tree = XmlReader::parse(bytes, &error);
    for (auto _ : state) {
        QByteArray out = writePropertyList(*tree, PlistFormat::Xml, &error);
        benchmark::DoNotOptimize(out);
    }
    // Measured against the size of the XML that was read, not the length of the written output.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

void BM_ReadBinary(benchmark::State &state)
{
    const QByteArray &bytes = binaryFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QString error;
        auto tree = BinaryPlistReader::parse(bytes, &error);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}

void BM_WriteBinary(benchmark::State &state)
{
    QString error;
    // The tree is parsed from the binary file, so the loop times writing back the same form it
    // came from.
    const auto tree = BinaryPlistReader::parse(binaryFile(static_cast<int>(state.range(0))), &error);
    for (auto _ : state) {
        QByteArray out = writePropertyList(*tree, PlistFormat::Binary, &error);
        benchmark::DoNotOptimize(out);
    }
    // Measured against the size of the binary file.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * binaryFile(static_cast<int>(state.range(0))).size());
}

} // namespace

// Each reader and writer runs at 100,000 and 1,000,000 bookmarks.
BENCHMARK(BM_ReadXml)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCanonicalXml)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinary)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBinary)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
