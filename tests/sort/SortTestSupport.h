#pragma once

#include "plist/XmlTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace tidybook::sorttest {

// Pieces of a bookmarks file in Safari's shape (texts are escaped).
QByteArray bookmark(const QString &title, const QString &url);
QByteArray folder(const QString &name, std::initializer_list<QByteArray> items);
QByteArray folder(const QString &name, const QList<QByteArray> &items);
// The whole file: the document, the outer element, the top dictionary and its list of collections.
QByteArray bookmarksFile(std::initializer_list<QByteArray> collections);

// A generated file of about that many bookmarks with what real files hold now and then:
// unreadable and missing titles and addresses, addresses that do not parse, odd schemes, titles
// with numbers, accents and invisible characters, folders marked not to be sorted and a folder
// named like a collection.
QByteArray roughFile(std::uint32_t seed, int bookmarks);

// Every test starts from the settings' start values and zero counters, and parses its trees here.
class SortTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    XmlNode load(const QByteArray &xml);
    XmlNode root() const { return m_tree->root(); }
    XmlTree &tree() { return *m_tree; }

    // The item list of the folder at path ("" for the list of collections, "BookmarksBar/News").
    XmlNode list(const QString &path) const;
    // The names (titles of bookmarks) of a list's items, in order; leaves the counters alone.
    QStringList names(XmlNode list) const;
    QStringList names(const QString &path) const { return names(list(path)); }

private:
    std::unique_ptr<XmlTree> m_tree;
};

} // namespace tidybook::sorttest
