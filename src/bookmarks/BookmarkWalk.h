#pragma once

#include "plist/XmlTree.h"

#include <QString>

#include <optional>

namespace tidybook {

// Which text of a bookmark is its key; a folder's key is always its name.
enum SortBy : int { kSortByTitle = 0, kSortByURL = 1, kSortByDomainHostPath = 2 };

// State of the walk that finds an item's target string. One value for the whole program: it
// carries over from one walk to the next.
enum TargetProximity : int {
    kProximityNone = 0,
    kProximityAtKey = 1,
    kProximityAtTitleKey = 2,
    kProximityAtLowerTitleKey = 3,
    kProximityAtURLStringKey = 4,
    kProximityAtFolderTitle = 5,
    kProximityAtBookmarkTitle = 6,
    kProximityAtURLString = 7,
};
extern TargetProximity gTargetProximity;

// An item's name, title or address as the walk found it.
struct TargetString
{
    std::optional<QString> text; // absent: no target; empty: found but unreadable
    XmlNode lastTextNode;         // the last child of the "string" element that went into text
    XmlNode stringElement;        // that "string" element (present also when it has no children)
    bool isFolder = false;        // the target is a folder's "Title"
};

// Failure counters of the walk (reset and reported by the sort driver).
extern int gnFailTitleChild;
extern int gnFailTitleNode;
extern int gnFailTitleString;

// Advances the walk state over one node; returns 0 for an "array" node (not to be entered),
// 1 otherwise.
int AnalyzeString(TargetProximity &state, XmlNode node);

// The target string of an item, searched among its descendants in document order: a folder's
// name (whatever by says), a bookmark's title (kSortByTitle) or its address (otherwise).
TargetString GetTargetString(XmlNode item, int by);

// Appends the node's text to text: the character an entity reference stands for (or a marker
// for an unknown entity), a text's or CDATA section's content; comments and processing
// instructions add nothing. Returns 0, or 1 when the node has no string.
int AppendStringFromNextNodeTo(QString &text, XmlNode node);

// The marker that stands for an entity reference other than the five of XML.
inline constexpr const char *kUnknownEntityMarker = "<** xml entity unknown by Tidybook **>";

// The collection names that the sort passes and the duplicate paths know.
inline const QString kTheString_BookmarksBar = QStringLiteral("BookmarksBar");
inline const QString kTheString_BookmarksMenu = QStringLiteral("BookmarksMenu");
inline const QString kTheString_ReadingList = QStringLiteral("com.apple.ReadingList");

// The name a collection is shown by: "Bookmarks Bar", "Bookmarks Menu" and "Reading List" for
// the file's "BookmarksBar", "BookmarksMenu" and "com.apple.ReadingList" (through the string
// table); any other name as it is.
QString collectionDisplayName(const QString &name);

} // namespace tidybook
