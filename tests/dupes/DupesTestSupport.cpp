/*
 * Helpers for the engine tests: they parse inline bookmarks files and read titles back out of an
 * analysed engine. Titles are read through the same tree walk the engine uses, and a failed lookup
 * is reported as a test failure rather than stopping the test.
 */
#include "DupesTestSupport.h"

#include "bookmarks/BookmarksFile.h"

#include <gtest/gtest.h>

namespace tidybook::dupestest {

std::unique_ptr<XmlTree> parse(const QByteArray &xml)
{
    QString error;
    std::unique_ptr<XmlTree> tree = parseBookmarksData(xml, &error);
    // A parse failure becomes a failed expectation carrying the parser's message. The null tree is
    // still returned, so callers stop with their own assertion.
    EXPECT_TRUE(tree) << error.toStdString();
    return tree;
}

QString titleOf(XmlNode node) { return GetTargetString(node, kSortByTitle).text.value_or(QString()); }

QStringList pairTitles(const Dupes &engine)
{
    QStringList result;
    for (std::int64_t p = 0; p < engine.pairCount(); ++p) {
        const DupedBookmarkPair pair = engine.pairAt(p);
        result << titleOf(pair.ref1()) + u'-' + titleOf(pair.ref2());
    }
    return result;
}

QStringList flattenedTitles(const Dupes &engine)
{
    QStringList result;
    for (const Bookmark &b : engine.bookmarksFlattened())
        result << titleOf(b.node);
    return result;
}

XmlNode bookmarkTitled(const Dupes &engine, const QString &title)
{
    for (const Bookmark &b : engine.bookmarksFlattened())
        if (titleOf(b.node) == title)
            return b.node;
    ADD_FAILURE() << "no bookmark titled " << title.toStdString();
    return XmlNode();
}

} // namespace tidybook::dupestest
