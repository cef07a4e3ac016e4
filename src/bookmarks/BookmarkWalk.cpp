#include "bookmarks/BookmarkWalk.h"

#include "platform/Strings.h"

namespace tidybook {

TargetProximity gTargetProximity = kProximityNone;
int gnFailTitleChild = 0;
int gnFailTitleNode = 0;
int gnFailTitleString = 0;

namespace {

// Whether the "Title" text node belongs to a key of a dictionary that is itself the value of a
// key (such as the "ReadingListNonSync" dictionary of a Reading List bookmark). There "Title" is
// an ordinary key: a folder's name is the "Title" of the folder's own dictionary, which sits in
// an array or below the document, never right after a key.
bool isKeyOfValueDictionary(XmlNode titleText)
{
    const XmlNode key = titleText.parent();
    if (!key || !key.isElement("key"))
        return false;
    const XmlNode dictionary = key.parent();
    if (!dictionary || !dictionary.isElement("dict"))
        return false;
    XmlNode before = dictionary.previousSibling();
    while (before && before.kind() != XmlNodeKind::Element)
        before = before.previousSibling();
    return before && before.isElement("key");
}

} // namespace

int AnalyzeString(TargetProximity &state, XmlNode node)
{
    const std::string_view s = node.string();
    if (s == "array") {
        state = kProximityNone;
        return 0;
    }
    if (s == "key")
        state = kProximityAtKey;
    else if (state == kProximityAtKey && s == "Title" && !isKeyOfValueDictionary(node))
        state = kProximityAtTitleKey;
    else if (state == kProximityAtKey && s == "title")
        state = kProximityAtLowerTitleKey;
    else if (state == kProximityAtKey && s == "URLString")
        state = kProximityAtURLStringKey;
    else if (state == kProximityAtTitleKey && s == "string")
        state = kProximityAtFolderTitle;
    else if (state == kProximityAtLowerTitleKey && s == "string")
        state = kProximityAtBookmarkTitle;
    else if (state == kProximityAtURLStringKey && s == "string")
        state = kProximityAtURLString;
    else
        state = kProximityNone;
    return 1;
}

int AppendStringFromNextNodeTo(QString &text, XmlNode node)
{
    const std::string_view s = node.string();
    switch (node.kind()) {
    case XmlNodeKind::EntityReference:
        if (s == "amp")
            text += u'&';
        else if (s == "lt")
            text += u'<';
        else if (s == "gt")
            text += u'>';
        else if (s == "apos")
            text += u'\'';
        else if (s == "quot")
            text += u'"';
        else
            text += QLatin1String(kUnknownEntityMarker);
        return 0;
    case XmlNodeKind::Comment:
    case XmlNodeKind::ProcessingInstruction:
        return 0; // not part of the value's text
    default:
        text += QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
        return 0;
    }
}

namespace {

// Step 6 of the walk: the text under the found "string" element c.
TargetString readTarget(XmlNode c, bool isFolder)
{
    TargetString result;
    result.isFolder = isFolder;
    result.stringElement = c;
    const XmlNode f = c.firstChild();
    if (!f) {
        ++gnFailTitleChild;
        result.text = QString(); // found, but unreadable: the empty text
        return result;
    }
    QString text;
    AppendStringFromNextNodeTo(text, f);
    result.lastTextNode = f;
    for (XmlNode g = f.nextSibling(); g; g = g.nextSibling()) {
        AppendStringFromNextNodeTo(text, g);
        result.lastTextNode = g;
    }
    result.text = std::move(text);
    return result;
}

bool found(TargetProximity state, int by)
{
    return state == kProximityAtFolderTitle || (state == kProximityAtBookmarkTitle && by == kSortByTitle)
           || (state == kProximityAtURLString && (by == kSortByURL || by == kSortByDomainHostPath));
}

TargetString walk(XmlNode item, int by)
{
    for (XmlNode c = item.firstChild(); c; c = c.nextSibling()) {
        const int enter = AnalyzeString(gTargetProximity, c);
        if (found(gTargetProximity, by))
            return readTarget(c, gTargetProximity == kProximityAtFolderTitle);
        if (enter == 1 && c.firstChild()) {
            TargetString inner = walk(c, by);
            if (inner.text)
                return inner;
        }
    }
    return TargetString();
}

} // namespace

TargetString GetTargetString(XmlNode item, int by)
{
    if (!item)
        return TargetString();
    return walk(item, by);
}

QString collectionDisplayName(const QString &name)
{
    if (name == kTheString_BookmarksBar)
        return localizedString("Bookmarks Bar");
    if (name == kTheString_BookmarksMenu)
        return localizedString("Bookmarks Menu");
    if (name == kTheString_ReadingList)
        return localizedString("Reading List");
    return name;
}

} // namespace tidybook
