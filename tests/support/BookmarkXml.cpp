/*
 * Builds small bookmarks plist texts by concatenation: bookmark gives a leaf dictionary, folder
 * wraps items into a list dictionary, and bookmarksFile wraps collections into a whole file.
 * Arguments are pasted in raw, without escaping, so callers can write entity references
 * themselves.
 */
#include "BookmarkXml.h"

#include <QString> // the string builder behind +

namespace tidybook::test {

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
    // The item list comes before the folder's Title key, in the same order bookmarksFile uses.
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
    // Without topTitle the top dictionary has no Title key at all, not an empty one.
    if (topTitle)
        xml += "<key>Title</key><string>" + *topTitle + "</string>";
    return xml + "<key>WebBookmarkFileVersion</key><integer>1</integer>"
                 "<key>WebBookmarkType</key><string>WebBookmarkTypeList</string></dict></plist>\n";
}

} // namespace tidybook::test
