#include "SortTestSupport.h"

#include "bookmarks/BookmarkWalk.h"
#include "plist/XmlReader.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

namespace tidybook::sorttest {

namespace {

QByteArray escaped(const QString &text) { return text.toHtmlEscaped().toUtf8(); }

XmlNode firstArrayChild(XmlNode node)
{
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling())
        if (c.isElement("array"))
            return c;
    return XmlNode();
}

void resetCounters()
{
    gTargetProximity = kProximityNone;
    gnFailTitleChild = gnFailTitleNode = gnFailTitleString = 0;
    gnFailBranchNode = gnFailURL = gnFailHost = 0;
}

} // namespace

QByteArray bookmark(const QString &title, const QString &url)
{
    return "<dict><key>URIDictionary</key><dict><key>title</key><string>" + escaped(title)
           + "</string></dict><key>URLString</key><string>" + escaped(url)
           + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>";
}

QByteArray folder(const QString &name, const QList<QByteArray> &items)
{
    return "<dict><key>Children</key><array>" + items.join() + "</array><key>Title</key><string>" + escaped(name)
           + "</string><key>WebBookmarkType</key><string>WebBookmarkTypeList</string></dict>";
}

QByteArray folder(const QString &name, std::initializer_list<QByteArray> items) { return folder(name, QList<QByteArray>(items)); }

QByteArray bookmarksFile(std::initializer_list<QByteArray> collections)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Children</key><array>"
           + QList<QByteArray>(collections).join()
           + "</array><key>WebBookmarkFileVersion</key><integer>1</integer></dict></plist>\n";
}

void SortTest::SetUp()
{
    resetSettingsForTesting();
    resetCounters();
}

void SortTest::TearDown()
{
    resetSettingsForTesting();
    resetCounters();
}

XmlNode SortTest::load(const QByteArray &xml)
{
    QString error;
    m_tree = XmlReader::parse(xml, &error);
    EXPECT_TRUE(m_tree) << error.toStdString();
    return m_tree ? m_tree->root() : XmlNode();
}

XmlNode SortTest::list(const QString &path) const
{
    XmlNode top;
    for (XmlNode c = m_tree->root().firstChild(); c; c = c.nextSibling())
        if (c.isElement("plist"))
            top = c.firstChild();
    XmlNode current = firstArrayChild(top);
    if (path.isEmpty())
        return current;
    for (const QString &name : path.split(u'/')) {
        XmlNode next;
        for (XmlNode item = current.firstChild(); item && !next; item = item.nextSibling()) {
            const TargetString t = GetTargetString(item, kSortByTitle);
            if (t.isFolder && t.text == name)
                next = firstArrayChild(item);
        }
        EXPECT_TRUE(next) << "no folder " << path.toStdString();
        current = next;
    }
    return current;
}

QStringList SortTest::names(XmlNode list) const
{
    const int child = gnFailTitleChild, node = gnFailTitleNode, string = gnFailTitleString;
    QStringList result;
    for (XmlNode item = list.firstChild(); item; item = item.nextSibling())
        result << GetTargetString(item, kSortByTitle).text.value_or(QStringLiteral("<none>"));
    gnFailTitleChild = child;
    gnFailTitleNode = node;
    gnFailTitleString = string;
    return result;
}

} // namespace tidybook::sorttest
