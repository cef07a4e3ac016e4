#include "DupesTestSupport.h"

#include "platform/BookmarksFile.h"

#include <gtest/gtest.h>

namespace tidybook::dupestest {

QByteArray bookmark(const QByteArray &title, const QByteArray &url)
{
    return "<dict><key>URIDictionary</key><dict><key>title</key><string>" + title
           + "</string></dict><key>URLString</key><string>" + url
           + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>";
}

QByteArray folder(const QByteArray &name, std::initializer_list<QByteArray> items)
{
    QByteArray xml = "<dict><key>Children</key><array>";
    for (const QByteArray &item : items)
        xml += item;
    return xml + "</array><key>Title</key><string>" + name
           + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeList</string></dict>";
}

QByteArray bookmarksFile(std::initializer_list<QByteArray> collections, const std::optional<QByteArray> &topTitle)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\"><dict><key>Children</key><array>";
    for (const QByteArray &collection : collections)
        xml += collection;
    xml += "</array>";
    if (topTitle)
        xml += "<key>Title</key><string>" + *topTitle + "</string>";
    return xml + "<key>WebBookmarkFileVersion</key><integer>1</integer>"
                 "<key>WebBookmarkType</key><string>WebBookmarkTypeList</string></dict></plist>\n";
}

std::unique_ptr<XmlTree> parse(const QByteArray &xml)
{
    QString error;
    std::unique_ptr<XmlTree> tree = parseBookmarksData(xml, &error);
    EXPECT_TRUE(tree) << error.toStdString();
    return tree;
}

QString titleOf(XmlNode node) { return GetTargetString(node, kSortByTitle).text.value_or(QString()); }

QStringList pairTitles(const Dupes &engine)
{
    QStringList result;
    for (const DupedBookmarkPair &pair : engine.dupedBookmarkPairs())
        result << titleOf(pair.ref1()) + u'-' + titleOf(pair.ref2());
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
