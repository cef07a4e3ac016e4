/*
 * Reads arbitrary bytes as a bookmarks file, looks up the title and URL key of every node, then
 * lets the input's last byte choose the sort settings before sorting, running the duplicates
 * engine and rendering both plist forms. Each check that fails goes through finding, which prints
 * and aborts so the fuzzer keeps the input.
 */
#include "FuzzReader.h"

#include "bookmarks/BookmarksFile.h"
#include "bookmarks/BookmarkWalk.h"
#include "dupes/Dupes.h"
#include "plist/BinaryPlist.h"
#include "plist/PlistWriter.h"
#include "plist/XmlReader.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <cstdio>
#include <cstdlib>

namespace tidybook::fuzz {

namespace {

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

} // namespace

void runOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QString error;
    std::unique_ptr<XmlTree> tree = parseBookmarksData(bytes, &error);
    if (!tree) {
        // A refused input must carry a reason in error; refusing it silently is itself a finding.
        if (error.isEmpty())
            finding("a refused file without a reason");
        return;
    }
    for (std::uint32_t i = 0; i < tree->nodeCount(); ++i) {
        GetTargetString(tree->node(i), kSortByTitle);
        GetTargetString(tree->node(i), kSortByURL);
    }

    // The bytes pick the settings, so the fuzzer reaches every kind of sort.
    resetSettingsForTesting();
    // The last byte chooses the settings, and empty input gives 0. For example, byte 45: 45 % 3 =
    // 0 sets gSortBy to 0, bit 4 is set so folders go to the top, bit 16 is clear so the minimum
    // level is 1, and bit 32 is set.
    const unsigned pick = size ? data[size - 1] : 0;
    gSortBy = static_cast<int>(pick % 3);
    gPutFoldersAtTop = (pick & 4) || gSortBy != kSortByTitle;
    gFilterIgnoredPrefixes = (pick & 8) && gSortBy == kSortByTitle;
    gIgnoredPrefixes = {QStringLiteral("The "), QStringLiteral("a")};
    gBookmarksBarMinLevel = (pick & 16) ? 2 : 1;
    gIgnoreDupesInDifferentCollections = pick & 32;
    SortBookmarksTree(tree->root());

    Dupes engine;
    engine.setRoot(tree->root());
    engine.clearAndDoAnalysis();
    QStringList path1, path2;
    QString url;
    // Mark, skip and undo run only when some pair exists, so the undo always has a mark to take
    // back.
    if (engine.getFirstActiveDuplicateBookmarkPair(path1, path2, url)) {
        engine.addOneOfCurrentDupePairToLameDucks(1, kDispositionMarkAllowed);
        engine.skipCurrentPair();
        engine.undoOne();
    }
    engine.addOneOfEachRemainingDupePairToLameDucks();
    engine.disposeOfLameDucks();
    engine.disposeOfLameDucks(); // a second disposal must not touch what the first removed

    // What is rendered must read back and render the same.
    QString xmlError;
    const QByteArray xml = writePropertyList(*tree, PlistFormat::Xml, &xmlError);
    // An empty XML rendering means it was refused, and then xmlError must say why.
    if (!xml.isEmpty()) {
        QString again;
        const auto reread = XmlReader::parse(xml, &again);
        if (!reread)
            finding("the canonical XML does not read back");
        // Re-rendering the reread tree must give the same bytes, so any loss in a read or write
        // shows up here.
        if (writePropertyList(*reread, PlistFormat::Xml, &again) != xml)
            finding("the canonical XML does not render the same twice");
    } else if (xmlError.isEmpty()) {
        finding("a refused rendering without a reason");
    }
    QString binaryError;
    const QByteArray binary = writePropertyList(*tree, PlistFormat::Binary, &binaryError);
    // An empty binary rendering is skipped without checking its reason.
    if (!binary.isEmpty()) {
        QString again;
        const auto reread = BinaryPlistReader::parse(binary, &again);
        if (!reread)
            finding("the binary form does not read back");
        if (writePropertyList(*reread, PlistFormat::Binary, &again) != binary)
            finding("the binary form does not render the same twice");
    }
}

} // namespace tidybook::fuzz
