#pragma once

#include "platform/ByteSink.h"
#include "plist/XmlTree.h"

#include <QByteArray>
#include <QString>

namespace tidybook {

enum class PlistFormat { Xml, Binary };

// Renders the property list that the tree's XML text stands for, as a property-list parser
// would read it: in Apple's canonical XML rendering (tab indentation, dictionary keys sorted,
// empty containers as <dict/> and <array/>, base64 lines of 76 - 8 * min(depth, 8) characters)
// or in the binary form. Runs in time linear in the tree's size.
//
// The tree is checked on the way: an element that property lists do not have, a key without a
// value, a key that appears twice in one dictionary, text between a container's items, an
// entity reference other than the five of XML or a value that does not parse as its type makes
// the rendering fail; the result is then empty and error says why. Nothing is dropped or
// changed silently: dates and reals are written as they stand in the tree.
QByteArray writePropertyList(const XmlTree &tree, PlistFormat format, QString *error);

// The same rendering, handed to sink piece by piece (the XML form in pieces of about a
// megabyte, so that a large file never sits whole in memory). False when the tree cannot be
// rendered (error says why) or the sink refused bytes.
bool writePropertyList(const XmlTree &tree, PlistFormat format, ByteSink &sink, QString *error);

} // namespace tidybook
