#pragma once

#include "plist/XmlTree.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace tidybook {

// Reads a binary property list ("bplist00") into the same XmlTree shape that reading its XML
// form gives: document, <plist version="1.0">, then the values as elements ("dict", "key",
// "array", "string", "integer", "real", "date", "data", "true", "false") with their text.
// Every value is kept exactly (dates and reals keep all their digits). Hostile input is
// bounded: offsets and sizes are checked, cycles and nesting deeper than XmlReader::kMaxDepth
// are refused, and so are files whose shared objects would expand beyond a memory budget.
class BinaryPlistReader final
{
public:
    static bool looksBinary(const QByteArray &bytes) { return bytes.startsWith("bplist00"); }
    static std::unique_ptr<XmlTree> parse(const QByteArray &bytes, QString *error);

private:
    class Impl;
};

} // namespace tidybook
