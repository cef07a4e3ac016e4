#pragma once

// The duplicates engine's rules in their plain, quadratic form: every pair of bookmarks compared,
// the decision list scanned for every question, paths built for every pair that needs them,
// redundant decisions removed by comparing each with every later one. The tests hold the engine
// to its results step by step, and the benchmarks measure the engine against it.

#include "dupes/Dupes.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tidybook {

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

    void analyze();
    void flatten(std::vector<XmlNode> lineage);
    void formPairs();
    static QStringList path(XmlNode bookmark);

    bool listed(XmlNode node) const;
    bool isActive(const Pair &p) const { return !p.skipped && !listed(p.b1.node) && !listed(p.b2.node); }
    int count() const;
    // Skipped pairs neither of whose bookmarks is listed.
    int skippedCount() const;
    // The bookmarks Save deletes, and those it marks allowed.
    std::pair<int, int> saveSummary() const;

    bool first(QStringList &path1, QStringList &path2, QString &url);
    void decide(int which, int disposition);
    void skip();
    void undo();
    void clearSkips();
    void deleteAll();
    void dispose();

private:
    bool inRange() const { return cursor >= 0 && cursor < static_cast<int>(pairs.size()); }
};

} // namespace tidybook
