/*
 * A plain sort that the tests hold the keyed sort against: each comparison reads both items' keys
 * again with GetTargetString and parses addresses again with QUrl. sortBookmarksTree clears the
 * failure counters, then makes up to four passes over the tree. Each pass sorts the children of
 * "array" nodes whose depth falls in a window of levels. compareBranches chooses among
 * folders-first, address order, the language's collation and compareText from the global settings.
 * compareAddresses counts and logs address failures anew at every comparison.
 */
#include "ReferenceSort.h"

#include "platform/CaseFolding.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Log.h"
#include "prefs/Settings.h"
#include "sort/SortKeys.h"
#include "sort/Sorter.h"

#include <QUrl>

#include <climits>
#include <vector>

namespace tidybook::reference {

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

// Depth first: every child is walked before its parent's list is sorted. lineage holds the path
// from the root, and its last entry is the node being visited. A folder item whose node is not an
// "array", and which is named BookmarksBar or BookmarksMenu at level 3 or whose name ends in
// "(*)", is not entered.
void sortXmlTree(std::vector<XmlNode> lineage, int level, int low, int high)
{
    const XmlNode n = lineage.back();
    // lineage is a copy, so the recursion's pushes never reach the caller; the last slot is reused
    // as the cursor over the siblings.
    lineage.push_back(n.firstChild());
    while (lineage.back()) {
        const XmlNode c = lineage.back();
        const TargetString t = GetTargetString(c, gSortBy);
        const bool skipped = t.isFolder && t.text && c.string() != "array"
                             && ((level == 3 && (*t.text == QLatin1String("BookmarksBar") || *t.text == QLatin1String("BookmarksMenu")))
                                 || t.text->endsWith(QLatin1String("(*)")));
        if (!skipped)
            sortXmlTree(lineage, level + 1, low, high);
        lineage.back() = c.nextSibling();
    }
    lineage.pop_back();
    // Both ends of the window are inclusive.
    if (n.string() == "array" && low <= level && level <= high)
        n.tree()->sortChildren(n, [](XmlNode a, XmlNode b) { return compareBranches(a, b) < 0; });
}

// Turns a nesting level into a tree depth, 2 × level + offset, and clamps it to the int range. For
// example, level 2 with offset -1 gives depth 3.
int window(int nestLevel, int offset)
{
    const long long v = 2LL * nestLevel + offset;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

void sortCollection(XmlNode root, CollectionType which, int minLevel, int maxLevel)
{
    std::vector<XmlNode> lineage{root};
    SetLineageToCollection(lineage, 0, which);
    // The pass runs only when SetLineageToCollection found the collection.
    if (gFoundCollection && !lineage.empty())
        sortXmlTree(lineage, 0, window(minLevel, -1), window(maxLevel, -1));
}

} // namespace

QString filterName(const QString &s)
{
    QString m = s;
    for (const QString &phrase : gIgnoredPrefixes)
        m.replace(phrase, QString(), Qt::CaseInsensitive);
    return m;
}

int compareText(const QString &a, const QString &b)
{
    // With numbers by value off, this is the plain case-insensitive order.
    if (!gSortNumbersByValue)
        return compareIgnoringCase(a, b);
    // Runs of digits side by side compare by value; any other pair of characters by its folded
    // value. Texts equal so far go by the first pair of runs whose lengths differ, shorter first.
    const std::u32string x = caseFoldedText(a);
    const std::u32string y = caseFoldedText(b);
    const auto digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    int zeros = 0;
    size_t i = 0, j = 0;
    // Worked example, "7 07" against "07 7": the first runs are equal in value, 1 digit against 2,
    // so zeros becomes -1. The spaces are equal, the second runs are equal in value, and the
    // result is -1.
    while (i < x.size() && j < y.size()) {
        if (!digit(x[i]) || !digit(y[j])) {
            if (x[i] != y[j])
                return x[i] < y[j] ? -1 : 1;
            ++i, ++j;
            continue;
        }
        const size_t runX = i, runY = j;
        while (i < x.size() && digit(x[i]))
            ++i;
        while (j < y.size() && digit(y[j]))
            ++j;
        std::u32string_view vx(x.data() + runX, i - runX), vy(y.data() + runY, j - runY);
        const size_t lengthX = vx.size(), lengthY = vy.size();
        while (!vx.empty() && vx.front() == U'0')
            vx.remove_prefix(1);
        while (!vy.empty() && vy.front() == U'0')
            vy.remove_prefix(1);
        // After leading zeros are stripped, a longer run is the larger value. Comparing lengths
        // first needs no conversion, so long runs cannot overflow.
        if (vx.size() != vy.size())
            return vx.size() < vy.size() ? -1 : 1;
        if (const int c = vx.compare(vy))
            return sign(c);
        // Only the first pair of runs whose lengths differ is remembered.
        if (zeros == 0 && lengthX != lengthY)
            zeros = lengthX < lengthY ? -1 : 1;
    }
    // The text that runs out first sorts first. Zeros decide only when both texts end together.
    return i < x.size() ? 1 : j < y.size() ? -1 : zeros;
}

namespace {

enum class Reading { Parsed, NoURL, NoHost, NotAnAddress };

// NotAnAddress (a folder's name, the empty key) goes with the addresses that fail and is counted
// in no comparison; Parsed is a reading still to be made.
int compareAddresses(const QString &s1, Reading r1, const QString &s2, Reading r2)
{
    const QUrl u1(s1, QUrl::StrictMode);
    const QUrl u2(s2, QUrl::StrictMode);
    if (r1 == Reading::Parsed)
        r1 = !u1.isValid() ? Reading::NoURL : u1.host().isEmpty() ? Reading::NoHost : Reading::Parsed;
    if (r2 == Reading::Parsed)
        r2 = !u2.isValid() ? Reading::NoURL : u2.host().isEmpty() ? Reading::NoHost : Reading::Parsed;
    if (r1 != Reading::Parsed || r2 != Reading::Parsed) {
        // A failure is counted once per comparison. A failed parse on either side outranks a
        // missing host; between two failures of the same kind, s1 is the one logged.
        if (r1 != Reading::NotAnAddress && r2 != Reading::NotAnAddress) {
            if (r1 == Reading::NoURL || r2 == Reading::NoURL) {
                ++gnFailURL;
                GVLog(4, "Failed to get url for %@\n", r1 == Reading::NoURL ? s1 : s2);
            } else {
                ++gnFailHost;
                GVLog(4, "Failed to get host for %@\n", r1 == Reading::NoHost ? s1 : s2);
            }
        }
        // Two failures compare as text; a single failure sorts first.
        if (r1 != Reading::Parsed && r2 != Reading::Parsed)
            return compareText(s1, s2);
        return r1 != Reading::Parsed ? -1 : 1;
    }
    const QStringList l1 = u1.host().split(u'.');
    const QStringList l2 = u2.host().split(u'.');
    qsizetype i1 = l1.size() - 1;
    qsizetype i2 = l2.size() - 1;
    for (; i1 >= 0 && i2 >= 0; --i1, --i2)
        if (const int c = compareIgnoringCase(l1.at(i1), l2.at(i2)))
            return sign(c);
    if (i1 >= 0)
        return 1;
    if (i2 >= 0)
        return -1;
    return compareText(u1.path(), u2.path());
}

} // namespace

int compareByDomainHostPath(const QString &s1, const QString &s2)
{
    return compareAddresses(s1, Reading::Parsed, s2, Reading::Parsed);
}

int compareBranches(XmlNode a, XmlNode b)
{
    const TargetString ka = GetTargetString(a, gSortBy);
    const TargetString kb = GetTargetString(b, gSortBy);
    if (ka.isFolder != kb.isFolder && gPutFoldersAtTop)
        return ka.isFolder ? -1 : 1;
    // An item without a key has the empty key.
    const QString ta = ka.text.value_or(QString());
    const QString tb = kb.text.value_or(QString());
    // Folders held at top reach here only paired with folders, and they compare their names as
    // text. Otherwise folders and keyless items read as NotAnAddress.
    if (gSortBy == kSortByDomainHostPath && (!ka.isFolder || !gPutFoldersAtTop)) {
        const auto reading = [](const TargetString &t) {
            return t.isFolder || !t.text ? Reading::NotAnAddress : Reading::Parsed;
        };
        return compareAddresses(ta, reading(ka), tb, reading(kb));
    }
    const QString fa = gFilterIgnoredPrefixes ? filterName(ta) : ta;
    const QString fb = gFilterIgnoredPrefixes ? filterName(tb) : tb;
    // Titles and names in the order of the language; addresses never.
    if (gSortByLanguage && (gSortBy == kSortByTitle || (ka.isFolder && gPutFoldersAtTop)))
        return sign(languageCollator(gSortNumbersByValue).compare(fa, fb));
    return compareText(fa, fb);
}

void sortBookmarksTree(XmlNode root)
{
    if (!root)
        return;
    // The counters are cleared on every run, so each run's totals can be checked against the keyed
    // sort's.
    gnFailTitleString = gnFailTitleNode = gnFailTitleChild = 0;
    gnFailBranchNode = gnFailURL = gnFailHost = 0;
    if (gSortCollectionsTop)
        sortXmlTree({root}, 0, 1, 4);
    if (gSortBookmarksBar)
        sortCollection(root, kCollectionBookmarksBar, gBookmarksBarMinLevel, gBookmarksBarMaxLevel);
    if (gSortBookmarksMenu)
        sortCollection(root, kCollectionBookmarksMenu, gBookmarksMenuMinLevel, gBookmarksMenuMaxLevel);
    if (gSortBookmarksOthers)
        sortXmlTree({root}, 0, window(gBookmarksOthersMinLevel, 3), window(gBookmarksOthersMaxLevel, 3));
}

} // namespace tidybook::reference
