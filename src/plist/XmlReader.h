#pragma once

#include "plist/XmlTree.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tidybook {

// Reads XML text into an XmlTree. Whitespace-only text between elements is dropped (it is kept
// inside value elements such as "string" and "key", where it is the value); named entity
// references become nodes of their own; numeric character references are decoded into the
// text. Returns nullptr with a message (naming the line) when the text is not well-formed XML,
// is not UTF-8, nests deeper than kMaxDepth elements or is too large.
class XmlReader final
{
public:
    static constexpr int kMaxDepth = 1000;

    static std::unique_ptr<XmlTree> parse(const QByteArray &bytes, QString *error);

private:
    class Impl;
};

} // namespace tidybook
