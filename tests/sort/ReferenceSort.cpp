#include "ReferenceSort.h"

#include "platform/CaseFolding.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Log.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <QUrl>

#include <climits>
#include <vector>

namespace tidybook::reference {

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

void sortXmlTree(std::vector<XmlNode> lineage, int level, int low, int high)
{
    const XmlNode n = lineage.back();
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
    if (n.string() == "array" && low <= level && level <= high)
        n.tree()->sortChildren(n, [](XmlNode a, XmlNode b) { return compareBranches(a, b) < 0; });
}

int window(int nestLevel, int offset)
{
    const long long v = 2LL * nestLevel + offset;
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

void sortCollection(XmlNode root, CollectionType which, int minLevel, int maxLevel)
{
    std::vector<XmlNode> lineage{root};
    SetLineageToCollection(lineage, 0, which);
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

int compareByDomainHostPath(const QString &s1, const QString &s2)
{
    const QUrl u1(s1, QUrl::StrictMode);
    const QUrl u2(s2, QUrl::StrictMode);
    if (!u1.isValid() || !u2.isValid()) {
        ++gnFailURL;
        GVLog(4, "Failed to get url for %@\n", !u1.isValid() ? s1 : s2);
        return !u1.isValid() ? -1 : 1;
    }
    const QString h1 = u1.host();
    const QString h2 = u2.host();
    if (h1.isEmpty() || h2.isEmpty()) {
        ++gnFailHost;
        GVLog(4, "Failed to get host for %@\n", h1.isEmpty() ? s1 : s2);
        return h1.isEmpty() ? -1 : 1;
    }
    const QStringList l1 = h1.split(u'.');
    const QStringList l2 = h2.split(u'.');
    qsizetype i1 = l1.size() - 1;
    qsizetype i2 = l2.size() - 1;
    for (; i1 >= 0 && i2 >= 0; --i1, --i2)
        if (const int c = compareIgnoringCase(l1.at(i1), l2.at(i2)))
            return sign(c);
    if (i1 >= 0)
        return 1;
    if (i2 >= 0)
        return -1;
    return compareIgnoringCase(u1.path(), u2.path());
}

int compareBranches(XmlNode a, XmlNode b)
{
    const TargetString ka = GetTargetString(a, gSortBy);
    const TargetString kb = GetTargetString(b, gSortBy);
    if (ka.isFolder != kb.isFolder && gPutFoldersAtTop)
        return ka.isFolder ? -1 : 1;
    if (!ka.text || !kb.text)
        return 0;
    if (gSortBy == kSortByDomainHostPath && !ka.isFolder)
        return compareByDomainHostPath(*ka.text, *kb.text);
    if (gFilterIgnoredPrefixes)
        return compareIgnoringCase(filterName(*ka.text), filterName(*kb.text));
    return compareIgnoringCase(*ka.text, *kb.text);
}

void sortBookmarksTree(XmlNode root)
{
    if (!root)
        return;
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
