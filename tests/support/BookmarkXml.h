#pragma once

// Small bookmarks files written inline, in Safari's shape.

#include <QByteArray>

#include <initializer_list>
#include <optional>

namespace tidybook::test {

// A bookmark dictionary. Title and address are raw XML text, so that entity references can be
// written ("News &amp; Weather").
QByteArray bookmark(const QByteArray &title, const QByteArray &url);
// A folder (or collection) dictionary: its item list, then its name.
QByteArray folder(const QByteArray &name, std::initializer_list<QByteArray> items);
// A whole file: the list of collections, then the top dictionary's own "Title" when given.
QByteArray bookmarksFile(std::initializer_list<QByteArray> collections,
                         const std::optional<QByteArray> &topTitle = std::nullopt);

} // namespace tidybook::test
