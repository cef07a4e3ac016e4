#pragma once

#include <QString>
#include <QStringList>

namespace tidybook {

// Draws a bookmark's path (its title first, the outermost name last) into text as an indented
// tree, outermost name first: line k is indented by 5·k spaces, every line but the first starts
// with the arrow glyph of the string table, and every line ends with "\n". An empty path gives
// the empty text. The duplicates window and the command line draw paths with it.
void formatBookmark(QString &text, const QStringList &path);

// The path with its outermost name (the collection's) shown by its display name.
QStringList displayedPath(QStringList path);

} // namespace tidybook
