/*
 * Draws a bookmark's path as indented lines, outermost name first, and shows a collection's name
 * by its display name.
 */
#include "dupes/FormatBookmark.h"

#include "bookmarks/BookmarkWalk.h"
#include "platform/Strings.h"

namespace tidybook {

void formatBookmark(QString &text, const QStringList &path)
{
    text.clear();
    if (path.isEmpty())
        return;
    const QString arrow = localizedString("funkyDownRightArrowSymbol");
    const qsizetype count = path.size();
    for (qsizetype k = 0; k < count; ++k) {
        text += QString(5 * k, u' ');
        if (k >= 1)
            text += arrow;
        // Reading from the end puts the outermost name first: for {title, folder, collection}, the
        // collection comes first unindented, and the title comes last after 10 spaces and the
        // arrow.
        text += path.at(count - 1 - k);
        text += u'\n';
    }
}

QStringList displayedPath(QStringList path)
{
    if (path.size() > 1)
        path.last() = collectionDisplayName(path.last());
    return path;
}

} // namespace tidybook
