/*
 * Finds duplicate bookmarks the direct way. analyze flattens the tree into every non-folder
 * bookmark that has an address, then compares each one with every later one to form pairs. A
 * cursor walks those pairs, and decide, skip and undo record or clear decisions in lameDucks for
 * the pair under it. dispose then merges the decisions made for each node and applies them to the
 * tree. Each long loop reports progress through the global reporter, and the pair methods read the
 * pairs that analyze formed.
 */
#include "PlainDupes.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Alerts.h"
#include "platform/Log.h"
#include "platform/Progress.h"
#include "platform/Strings.h"
#include "prefs/Settings.h"

namespace tidybook {

namespace {

// True on every q-th step. When the reporter gives a quantum of zero, only step zero counts, which
// also avoids a division by zero.
bool atQuantum(int k, int q) { return q == 0 ? k == 0 : k % q == 0; }

// Compares in Unicode form C, so composed and decomposed spellings of the same text are equal.
bool sameNormalized(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

void PlainDupes::analyze()
{
    lameDucks.clear();
    flattened.clear();
    progress().startAndShowLocalizedString(QStringLiteral("flattening and counting..."));
    // The lineage starts as the root alone.
    flatten({root});
    progress().stop();
    formPairs();
}

// Recurses depth first over a copied lineage and handles a node's children before the node itself,
// so a folder's bookmarks land before those of the array that holds the folder. Only direct
// children of "array" elements are collected, and only those the walk reads as non-folders with an
// address.
void PlainDupes::flatten(std::vector<XmlNode> lineage)
{
    const XmlNode n = lineage.back();
    lineage.push_back(n.firstChild());
    while (lineage.back()) {
        flatten(lineage);
        // The last lineage entry doubles as the sibling cursor for this level.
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

void PlainDupes::formPairs()
{
    pairs.clear();
    normalized.clear();
    // Every address is normalized once, so the quadratic loop below compares ready-made strings.
    for (const Bookmark &b : flattened)
        normalized.push_back(b.url.normalized(QString::NormalizationForm_C));
    const int n = static_cast<int>(flattened.size());
    progress().startAndShowLocalizedString(QStringLiteral("analyzing for duplicates..."));
    // The reporter decides how many items make one tick, and q is that step.
    const int q = progress().calcQuantaSetDeterminateWithLimit(n);
    for (int i = 0; i < n; ++i) {
        if (atQuantum(i, q))
            progress().increment();
        for (int j = i + 1; j < n; ++j) {
            if (normalized[i] != normalized[j])
                continue;
            const QStringList path1 = path(flattened[i].node);
            const QStringList path2 = path(flattened[j].node);
            // path1.first() is the bookmark's own title. dispose appends " (+)" to a title when it
            // marks a bookmark allowed, so such bookmarks never pair again.
            if (path1.first().endsWith(QStringLiteral("(+)")) || path2.first().endsWith(QStringLiteral("(+)")))
                continue;
            // A path ends with the outermost folder reached, or with the bookmark's own title when
            // it sits in no folder. With the setting on, bookmarks under differently named top
            // folders do not pair.
            if (gIgnoreDupesInDifferentCollections && !sameNormalized(path1.last(), path2.last()))
                continue;
            // i is always below j, so b1 is the earlier bookmark in flattened order.
            pairs.push_back({flattened[i], flattened[j], false});
        }
    }
    progress().stop();
}

// Climbs two levels at a time (the bookmark's container, then the dictionary holding it),
// collecting folder titles from the innermost outward. It stops at the top dictionary, whose
// parent is not an array, or at a level without a title. The bookmark's title goes first, so the
// result reads: title, innermost folder, and so on out to the outermost folder.
QStringList PlainDupes::path(XmlNode b)
{
    QStringList p;
    XmlNode m = b;
    for (;;) {
        const XmlNode parent = m.parent();
        if (!parent)
            break;
        const XmlNode g = parent.parent();
        if (!g || !g.parent() || !g.parent().isElement("array")) // the top dictionary names no level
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

// Scans every decision linearly; a node counts as listed whatever its disposition.
bool PlainDupes::listed(XmlNode node) const
{
    for (const BookmarkRef &r : lameDucks)
        if (r.itsRef() == node)
            return true;
    return false;
}
int PlainDupes::count() const
{
    int n = 0;
    for (const Pair &p : pairs)
        n += isActive(p) ? 1 : 0;
    return n;
}

// Only skipped pairs that have no decision on either bookmark are counted.
int PlainDupes::skippedCount() const
{
    int n = 0;
    for (const Pair &p : pairs)
        n += p.skipped && !listed(p.b1.node) && !listed(p.b2.node) ? 1 : 0;
    return n;
}

// Counts distinct nodes. A node is deleted if any of its decisions is something other than
// mark-allowed, and marked allowed only when all of them are. For example, delete A, allow A and
// allow B give {1, 1}.
std::pair<int, int> PlainDupes::saveSummary() const
{
    QList<XmlNode> nodes;
    for (const BookmarkRef &ref : lameDucks)
        if (!nodes.contains(ref.itsRef()))
            nodes << ref.itsRef();
    int deleted = 0;
    for (const XmlNode &node : nodes) {
        bool deletes = false;
        for (const BookmarkRef &ref : lameDucks)
            deletes = deletes || (ref.itsRef() == node && ref.disposition() != kDispositionMarkAllowed);
        deleted += deletes ? 1 : 0;
    }
    return {deleted, static_cast<int>(nodes.size()) - deleted};
}

// Restarts the cursor at zero and stops it on the first active pair, filling both paths and the
// first bookmark's address. With no pair left, the cursor ends at the pair count, the paths are
// emptied and url carries the closing message.
bool PlainDupes::first(QStringList &path1, QStringList &path2, QString &url)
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

// which == 1 picks the pair's first bookmark, and any other value picks the second. Decisions are
// appended, so a node can gather several for dispose to merge.
void PlainDupes::decide(int which, int disposition)
{
    if (!inRange())
        return;
    const Pair &p = pairs[static_cast<size_t>(cursor)];
    BookmarkRef ref;
    ref.setItsRef(which == 1 ? p.b1.node : p.b2.node);
    ref.setDisposition(disposition);
    lameDucks.push_back(ref);
}

void PlainDupes::skip()
{
    if (inRange())
        pairs[static_cast<size_t>(cursor)].skipped = true;
}

// Moves the cursor back one pair, clears that pair's skip and erases every decision on either of
// its bookmarks, including decisions made while at other pairs. At cursor zero it only beeps.
void PlainDupes::undo()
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

void PlainDupes::clearSkips()
{
    for (Pair &p : pairs)
        p.skipped = false;
}

// From the cursor to the end, each pair with neither bookmark decided gets one deletion. The
// deleted bookmark is the one with the longer path (deeper in folders), or the second bookmark
// when the paths are equally long. Decisions made earlier in this loop count as listed for later
// pairs, and the cursor ends past the last pair.
void PlainDupes::deleteAll()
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

// The first phase keeps one decision per node, at its first position. If a node has differing
// dispositions, the kept one becomes a delete. For example, allow X followed by delete X leaves a
// single delete X.
void PlainDupes::dispose()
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
        // Appends " (+)" after the title's last text node; this is the suffix formPairs checks to
        // keep the bookmark out of pairs.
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

} // namespace tidybook
