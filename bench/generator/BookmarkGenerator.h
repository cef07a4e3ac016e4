#pragma once

#include <QByteArray>

#include <cstdint>

namespace tidybook::bench {

// Makes a bookmarks file in Safari's shape: a History proxy, the Bookmarks Bar, the Bookmarks
// Menu, a Reading List and a few other collections, with folders nested a few levels deep,
// titles with leading articles, ampersands and non-ASCII letters, and addresses of many hosts
// (some file: addresses without a host). The same options always give the same bytes.
struct GeneratorOptions
{
    int bookmarks = 1000;
    std::uint32_t seed = 1;
    // Share of bookmarks that copy an earlier bookmark's address; some addresses get many copies.
    double duplicateFraction = 0.0;
    int maxFolderDepth = 4;
    bool readingList = true;
    // Every bookmark has one and the same address (a file of that many copies).
    bool sameAddress = false;
};

QByteArray generateBookmarksXml(const GeneratorOptions &options);

// A generated file of that many bookmarks with that share of duplicates (seed 1), made once per
// process and kept: benchmarks run over the same files many times.
const QByteArray &cachedBookmarksXml(int bookmarks, double duplicateFraction = 0.2);

} // namespace tidybook::bench
