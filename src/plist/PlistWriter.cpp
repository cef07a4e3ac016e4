/*
 * Writes an XmlTree property list as canonical XML or as a binary bplist00 file. Both writers
 * start at rootValue, classify elements with typeOf, read text through valueText, and take
 * dictionaries through dictEntries, which sorts the pairs by key and refuses duplicates. Bad input
 * or a failed sink write throws Invalid, which only the two writePropertyList functions catch,
 * turning it into an error message and an empty or false result. XmlWriter writes while it
 * recurses and can pass text to a ByteSink in megabyte chunks. BinaryWriter first flattens the
 * tree into an object table that shares identical scalars, then encode lays out objects, offset
 * table and trailer.
 */
#include "plist/PlistWriter.h"

#include "plist/PlistValues.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace tidybook {

namespace {

// Carries the message that the writePropertyList functions copy into *error.
struct Invalid : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

enum class ValueType { Dict, Array, String, Integer, Real, Date, Data, True, False };

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Comments and processing instructions may appear anywhere; containerItems, requireEmpty and
// appendValueText skip them.
bool isIgnorable(XmlNode n)
{
    const XmlNodeKind k = n.kind();
    return k == XmlNodeKind::Comment || k == XmlNodeKind::ProcessingInstruction;
}

// Caps quoted input in error messages at 40 bytes plus "...".
std::string shortened(std::string_view s)
{
    std::string out(s.substr(0, 40));
    if (s.size() > 40)
        out += "...";
    return out;
}

// dictEntries consumes keys itself, so a "key" that reaches typeOf stands where a value belongs
// and is refused.
ValueType typeOf(XmlNode element)
{
    const std::string_view n = element.string();
    if (n == "dict")
        return ValueType::Dict;
    if (n == "array")
        return ValueType::Array;
    if (n == "string")
        return ValueType::String;
    if (n == "integer")
        return ValueType::Integer;
    if (n == "real")
        return ValueType::Real;
    if (n == "date")
        return ValueType::Date;
    if (n == "data")
        return ValueType::Data;
    if (n == "true")
        return ValueType::True;
    if (n == "false")
        return ValueType::False;
    if (n == "key")
        throw Invalid("a <key> element outside a dictionary, or two keys in a row");
    throw Invalid("a <" + std::string(n) + "> element, which property lists do not have");
}

// The text of a value element: its text, CDATA and entity-reference children joined; comments
// and processing instructions are not part of it.
void appendValueText(XmlNode element, std::string &out)
{
    for (XmlNode c = element.firstChild(); c; c = c.nextSibling()) {
        switch (c.kind()) {
        case XmlNodeKind::Text:
        case XmlNodeKind::CData:
            out.append(c.string());
            break;
        // Only the five predefined XML entities are resolved; any other named reference is refused
        // rather than dropped.
        case XmlNodeKind::EntityReference: {
            const std::string_view name = c.string();
            if (name == "amp")
                out += '&';
            else if (name == "lt")
                out += '<';
            else if (name == "gt")
                out += '>';
            else if (name == "apos")
                out += '\'';
            else if (name == "quot")
                out += '"';
            else
                throw Invalid("the entity reference &" + std::string(name)
                              + "; inside <" + std::string(element.string()) + ">, which has no meaning in a property list");
            break;
        }
        // Value elements hold no child elements, so markup such as <string><b/></string> is an
        // error.
        case XmlNodeKind::Element:
            throw Invalid("a <" + std::string(c.string()) + "> element inside <" + std::string(element.string()) + ">");
        // Comments and processing instructions land here and add nothing.
        default:
            break;
        }
    }
}

// The value text without copying in the common case of a single text child.
std::string_view valueText(XmlNode element, std::string &scratch)
{
    // The returned view points into the tree or into scratch, so scratch must outlive its use. An
    // element with no children gives an empty view.
    const XmlNode first = element.firstChild();
    if (!first)
        return std::string_view();
    if (!first.nextSibling() && first.kind() == XmlNodeKind::Text)
        return first.string();
    scratch.clear();
    appendValueText(element, scratch);
    return scratch;
}

// The element children of a container; anything but comments and white space between them is
// an error.
void containerItems(XmlNode container, std::vector<XmlNode> &items)
{
    items.clear();
    for (XmlNode c = container.firstChild(); c; c = c.nextSibling()) {
        if (c.kind() == XmlNodeKind::Element) {
            items.push_back(c);
        } else if (!isIgnorable(c)) {
            const std::string_view s = c.string();
            // Only Text nodes may be blank, so a CDATA section between items is refused even when
            // it holds only spaces.
            if (c.kind() == XmlNodeKind::Text && std::all_of(s.begin(), s.end(), isSpace))
                continue;
            throw Invalid("the text \"" + shortened(s) + "\" between the items of a <" + std::string(container.string()) + ">");
        }
    }
}

// One dictionary pair: the key text with entities resolved, and the value element still in the
// tree.
struct Entry
{
    std::string key;
    XmlNode value;
};

void dictEntries(XmlNode dict, std::vector<Entry> &entries)
{
    std::vector<XmlNode> items;
    containerItems(dict, items);
    entries.clear();
    entries.reserve(items.size() / 2);
    // Items alternate key and value. An odd count leaves a trailing key, which is refused.
    for (size_t i = 0; i < items.size(); i += 2) {
        if (items[i].string() != "key")
            throw Invalid("a <" + std::string(items[i].string()) + "> element where a dictionary needs a <key>");
        if (i + 1 >= items.size())
            throw Invalid("a <key> without a value at the end of a dictionary");
        std::string key;
        appendValueText(items[i], key);
        entries.push_back(Entry{std::move(key), items[i + 1]});
    }
    const auto byKey = [](const Entry &a, const Entry &b) { return a.key < b.key; };
    // std::string comparison orders bytes as unsigned, so UTF-8 keys sort by code point. The
    // stable sort runs only when the input is out of order. Sorting puts equal keys side by side,
    // so one pass over neighbours finds every duplicate.
    if (!std::is_sorted(entries.begin(), entries.end(), byKey))
        std::stable_sort(entries.begin(), entries.end(), byKey);
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i].key == entries[i - 1].key)
            throw Invalid("the key \"" + shortened(entries[i].key) + "\" appears twice in one dictionary");
}

XmlNode rootValue(const XmlTree &tree)
{
    XmlNode top;
    // Each top-level element overwrites top, so when there are several, only the last is used.
    for (XmlNode c = tree.root().firstChild(); c; c = c.nextSibling())
        if (c.kind() == XmlNodeKind::Element)
            top = c;
    if (!top)
        throw Invalid("the file holds no property list");
    // A bare value element with no <plist> wrapper is taken as the root value.
    if (top.string() != "plist")
        return top;
    std::vector<XmlNode> items;
    containerItems(top, items);
    // <plist> must wrap exactly one value; none or two are errors.
    if (items.size() != 1)
        throw Invalid(items.empty() ? "the <plist> element is empty" : "the <plist> element holds more than one value");
    return items.front();
}

// <true/> and <false/> may hold only comments, processing instructions and white space.
void requireEmpty(XmlNode element)
{
    for (XmlNode c = element.firstChild(); c; c = c.nextSibling()) {
        if (isIgnorable(c))
            continue;
        const std::string_view s = c.string();
        if (c.kind() == XmlNodeKind::Text && std::all_of(s.begin(), s.end(), isSpace))
            continue;
        throw Invalid("<" + std::string(element.string()) + "> must be empty");
    }
}

// ---- canonical XML ----

class XmlWriter
{
public:
    // With a sink, the text goes there whenever a megabyte has gathered; without, it all stays.
    XmlWriter(qsizetype sizeHint, ByteSink *sink) : m_sink(sink)
    {
        // With a sink, a chunk plus 64 KiB of room for the item that crosses the flush threshold.
        // Without one, the tree's size hint for the whole text.
        m_out.reserve(static_cast<size_t>(sink ? kChunk + 64 * 1024 : sizeHint));
    }

    QByteArray run(const XmlTree &tree)
    {
        // The header, DOCTYPE and wrapper are always written the same way, whatever the input had.
        m_out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n");
        value(rootValue(tree), 0);
        m_out.append("</plist>\n");
        // With a sink, this final flush empties m_out, so the returned array is empty and only the
        // sink holds the text.
        flush();
        return QByteArray(m_out.data(), static_cast<qsizetype>(m_out.size()));
    }

    // Lets the caller tell an Invalid raised by the sink from one raised by the input.
    bool sinkFailed() const { return m_sinkFailed; }

private:
    // One megabyte: the buffered size at which text is handed to the sink.
    static constexpr size_t kChunk = 1 << 20;

    void flush()
    {
        if (!m_sink || m_out.empty())
            return;
        // m_sinkFailed is set before the throw so that the sink-taking writePropertyList can leave
        // *error as it was.
        if (!m_sink->write(m_out.data(), m_out.size())) {
            m_sinkFailed = true;
            throw Invalid("the file could not be written");
        }
        m_out.clear();
    }

    void append(std::string_view text) { m_out.append(text); }
    void indent(int depth) { m_out.append(static_cast<size_t>(depth), '\t'); }

    // Only &, < and > are escaped, which element text needs; quotes are written as they are.
    void escaped(std::string_view text)
    {
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '&' && c != '<' && c != '>')
                continue;
            append(text.substr(start, i - start));
            m_out.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
            start = i + 1;
        }
        append(text.substr(start));
    }

    void simple(const char *tag, std::string_view text, int depth)
    {
        indent(depth);
        m_out += '<';
        m_out += tag;
        m_out += '>';
        append(text);
        m_out += "</";
        m_out += tag;
        m_out += ">\n";
    }

    void data(std::string_view bytes, int depth)
    {
        indent(depth);
        m_out.append("<data>\n");
        const int level = std::min(depth, 8);
        // The width narrows by eight per indent level, for up to eight levels: depth 0 gives 76
        // characters, depth 2 gives 60, depth 8 or more gives 12.
        const size_t limit = static_cast<size_t>(76 - 8 * level);
        const std::string encoded = plist::encodeBase64(bytes);
        // A line is flushed as soon as it reaches the limit after an input byte was encoded,
        // so a line may run one character past it, as Apple's writer does.
        size_t produced = 0;
        size_t lineStart = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            // produced tracks the base64 characters completed so far. The third byte of each group
            // completes two at once, so 3 bytes give 4 and 45 bytes give 60, one full line at
            // depth 2.
            produced += (i % 3 == 2) ? 2 : 1;
            if (produced - lineStart >= limit) {
                indent(depth);
                append(std::string_view(encoded).substr(lineStart, produced - lineStart));
                m_out += '\n';
                lineStart = produced;
            }
        }
        // Whatever the loop has not written, including the last group and its padding, goes on a
        // final line.
        if (lineStart < encoded.size()) {
            indent(depth);
            append(std::string_view(encoded).substr(lineStart));
            m_out += '\n';
        }
        indent(depth);
        m_out.append("</data>\n");
    }

    void value(XmlNode node, int depth)
    {
        std::string scratch;
        switch (typeOf(node)) {
        case ValueType::Dict: {
            std::vector<Entry> entries;
            dictEntries(node, entries);
            indent(depth);
            // Empty dictionaries use the self-closing form; arrays below do the same.
            if (entries.empty()) {
                m_out.append("<dict/>\n");
                return;
            }
            m_out.append("<dict>\n");
            for (const Entry &e : entries) {
                // Flushing happens only between entries, never inside one, so a single large value
                // can grow m_out well past the chunk size.
                if (m_out.size() >= kChunk)
                    flush();
                indent(depth + 1);
                m_out.append("<key>");
                escaped(e.key);
                m_out.append("</key>\n");
                value(e.value, depth + 1);
            }
            indent(depth);
            m_out.append("</dict>\n");
            return;
        }
        case ValueType::Array: {
            std::vector<XmlNode> items;
            containerItems(node, items);
            indent(depth);
            if (items.empty()) {
                m_out.append("<array/>\n");
                return;
            }
            m_out.append("<array>\n");
            for (const XmlNode &item : items) {
                if (m_out.size() >= kChunk)
                    flush();
                value(item, depth + 1);
            }
            indent(depth);
            m_out.append("</array>\n");
            return;
        }
        case ValueType::String:
            indent(depth);
            m_out.append("<string>");
            escaped(valueText(node, scratch));
            m_out.append("</string>\n");
            return;
        case ValueType::Integer: {
            // Written in the canonical decimal form when it reads as a number; otherwise as it
            // stands (other writers' forms are kept, not dropped or changed).
            const std::string_view text = plist::trimmed(valueText(node, scratch));
            const auto parsed = plist::parseInteger(text);
            const std::string canonical = parsed ? plist::formatInteger(*parsed) : std::string(text);
            simple("integer", canonical, depth);
            return;
        }
        case ValueType::Real:
            // Reals are copied as written, only trimmed, so any text survives here. The binary
            // writer refuses text that parseReal cannot read.
            simple("real", plist::trimmed(valueText(node, scratch)), depth);
            return;
        case ValueType::Date:
            // Written as it stands: some writers add fractions of a second that must survive.
            simple("date", plist::trimmed(valueText(node, scratch)), depth);
            return;
        case ValueType::Data:
            // Data is decoded and encoded again, so skipped characters and old line breaks vanish
            // and the lines are rewrapped for the new depth.
            data(plist::decodeBase64(valueText(node, scratch)), depth);
            return;
        case ValueType::True:
            requireEmpty(node);
            indent(depth);
            m_out.append("<true/>\n");
            return;
        case ValueType::False:
            requireEmpty(node);
            indent(depth);
            m_out.append("<false/>\n");
            return;
        }
    }

    // Pending text: all of it without a sink, or what has not yet been handed to the sink.
    std::string m_out;
    ByteSink *m_sink;
    bool m_sinkFailed = false;
};

// ---- binary ----

class BinaryWriter
{
public:
    // Collecting starts on an empty table, so the root always becomes object 0, the top object the
    // trailer names.
    QByteArray run(const XmlTree &tree)
    {
        collect(rootValue(tree));
        return encode();
    }

private:
    enum class Kind : std::uint8_t { Dict, Array, Scalar };
    // Objects are stored in id order. Dictionaries and arrays name their children by id through
    // m_refs; scalars point at their finished encoding in m_scalars.
    struct Object
    {
        Kind kind;
        std::uint32_t first = 0; // Dict/Array: index into m_refs; Scalar: offset into m_scalarBytes
        std::uint32_t count = 0; // Dict: number of pairs; Array: items; Scalar: encoded length
    };

    // The map key is the full encoding with its marker, so repeated keys or values are stored
    // once, while the string "1" and the integer 1 stay apart.
    std::uint32_t addScalar(std::string encoded)
    {
        const auto it = m_unique.find(encoded);
        if (it != m_unique.end())
            return it->second;
        const auto id = static_cast<std::uint32_t>(m_objects.size());
        m_objects.push_back(Object{Kind::Scalar, static_cast<std::uint32_t>(m_scalars.size()),
                                   static_cast<std::uint32_t>(encoded.size())});
        m_scalars.append(encoded);
        m_unique.emplace(std::move(encoded), id);
        return id;
    }

    static void appendBigEndian(std::string &out, std::uint64_t value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    // A count below 15 fits in the marker's low four bits. Otherwise the nibble is 0x0F and the
    // count follows as a 1-, 2-, 4- or 8-byte integer, e.g. an array of 300 items as 0xAF, 0x11,
    // 0x01, 0x2C.
    static void appendMarker(std::string &out, std::uint8_t type, size_t count)
    {
        if (count < 15) {
            out += static_cast<char>(type | count);
            return;
        }
        out += static_cast<char>(type | 0x0F);
        if (count <= 0xFF) {
            out += static_cast<char>(0x10);
            appendBigEndian(out, count, 1);
        } else if (count <= 0xFFFF) {
            out += static_cast<char>(0x11);
            appendBigEndian(out, count, 2);
        } else if (count <= 0xFFFFFFFFull) {
            out += static_cast<char>(0x12);
            appendBigEndian(out, count, 4);
        } else {
            out += static_cast<char>(0x13);
            appendBigEndian(out, count, 8);
        }
    }

    // All-ASCII text is stored one byte per character with the byte count. Anything else is stored
    // as big-endian UTF-16 with its count of code units, so a character outside the Basic
    // Multilingual Plane counts as two.
    static std::string encodeString(std::string_view utf8)
    {
        std::string out;
        if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            appendMarker(out, 0x50, utf8.size());
            out.append(utf8);
            return out;
        }
        const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        appendMarker(out, 0x60, static_cast<size_t>(text.size()));
        for (const QChar c : text) {
            out += static_cast<char>(c.unicode() >> 8);
            out += static_cast<char>(c.unicode() & 0xFF);
        }
        return out;
    }

    // The double's bit pattern is written big-endian after the marker; reals and dates differ only
    // in that marker byte.
    static std::string encodeDouble(std::uint8_t marker, double value)
    {
        std::string out(1, static_cast<char>(marker));
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        appendBigEndian(out, bits, 8);
        return out;
    }

    std::uint32_t collect(XmlNode node)
    {
        std::string scratch;
        switch (typeOf(node)) {
        case ValueType::Dict: {
            std::vector<Entry> entries;
            dictEntries(node, entries);
            // The id is taken before the children are collected, so a container always has a lower
            // id than anything it refers to.
            const auto id = static_cast<std::uint32_t>(m_objects.size());
            m_objects.push_back(Object{Kind::Dict, 0, static_cast<std::uint32_t>(entries.size())});
            // Child ids gather locally and join m_refs only afterwards, because collecting a
            // nested container appends that container's own refs to m_refs in between.
            std::vector<std::uint32_t> refs;
            refs.reserve(entries.size() * 2);
            // All keys come first, then all values, in sorted key order; key i pairs with value i.
            for (const Entry &e : entries)
                refs.push_back(addScalar(encodeString(e.key)));
            for (const Entry &e : entries)
                refs.push_back(collect(e.value));
            m_objects[id].first = static_cast<std::uint32_t>(m_refs.size());
            m_refs.insert(m_refs.end(), refs.begin(), refs.end());
            return id;
        }
        case ValueType::Array: {
            std::vector<XmlNode> items;
            containerItems(node, items);
            const auto id = static_cast<std::uint32_t>(m_objects.size());
            m_objects.push_back(Object{Kind::Array, 0, static_cast<std::uint32_t>(items.size())});
            std::vector<std::uint32_t> refs;
            refs.reserve(items.size());
            for (const XmlNode &item : items)
                refs.push_back(collect(item));
            m_objects[id].first = static_cast<std::uint32_t>(m_refs.size());
            m_refs.insert(m_refs.end(), refs.begin(), refs.end());
            return id;
        }
        case ValueType::String:
            return addScalar(encodeString(valueText(node, scratch)));
        case ValueType::Integer: {
            // Unlike the XML writer, the binary form needs a number, so integer text that does not
            // parse is an error.
            const auto parsed = plist::parseInteger(valueText(node, scratch));
            if (!parsed)
                throw Invalid("the integer \"" + shortened(valueText(node, scratch)) + "\" does not read as a number");
            std::string out;
            // Values above INT64_MAX take a 16-byte integer whose upper 8 bytes are zero.
            if (parsed->isUnsignedLarge) {
                out += static_cast<char>(0x14);
                appendBigEndian(out, 0, 8);
                appendBigEndian(out, parsed->unsignedValue, 8);
            } else if (parsed->value >= 0 && parsed->value <= 0xFF) {
                out += static_cast<char>(0x10);
                appendBigEndian(out, static_cast<std::uint64_t>(parsed->value), 1);
            } else if (parsed->value >= 0 && parsed->value <= 0xFFFF) {
                out += static_cast<char>(0x11);
                appendBigEndian(out, static_cast<std::uint64_t>(parsed->value), 2);
            } else if (parsed->value >= 0 && parsed->value <= 0xFFFFFFFFll) {
                out += static_cast<char>(0x12);
                appendBigEndian(out, static_cast<std::uint64_t>(parsed->value), 4);
            } else {
                out += static_cast<char>(0x13);
                appendBigEndian(out, static_cast<std::uint64_t>(parsed->value), 8);
            }
            return addScalar(std::move(out));
        }
        case ValueType::Real: {
            const auto parsed = plist::parseReal(valueText(node, scratch));
            if (!parsed)
                throw Invalid("the real \"" + shortened(valueText(node, scratch)) + "\" does not read as a number");
            return addScalar(encodeDouble(0x23, *parsed));
        }
        case ValueType::Date: {
            const auto parsed = plist::parseDate(valueText(node, scratch));
            if (!parsed)
                throw Invalid("the date \"" + shortened(valueText(node, scratch)) + "\" does not read as a date");
            return addScalar(encodeDouble(0x33, *parsed));
        }
        case ValueType::Data: {
            const std::string bytes = plist::decodeBase64(valueText(node, scratch));
            std::string out;
            appendMarker(out, 0x40, bytes.size());
            out += bytes;
            return addScalar(std::move(out));
        }
        case ValueType::True:
            requireEmpty(node);
            return addScalar(std::string(1, '\x09'));
        case ValueType::False:
            requireEmpty(node);
            return addScalar(std::string(1, '\x08'));
        }
        // Not reached: typeOf either throws or returns a kind that one of the cases above returns
        // for.
        return 0;
    }

    // The smallest of 1, 2, 4 or 8 bytes that holds value.
    static int bytesFor(std::uint64_t value)
    {
        if (value <= 0xFF)
            return 1;
        if (value <= 0xFFFF)
            return 2;
        if (value <= 0xFFFFFFFFull)
            return 4;
        return 8;
    }

    QByteArray encode()
    {
        const size_t count = m_objects.size();
        // References are sized by the object count, e.g. 256 objects get 2-byte refs. Every id is
        // below count, so it always fits.
        const int refSize = bytesFor(count);
        std::string out = "bplist00";
        out.reserve(m_scalars.size() + m_refs.size() * static_cast<size_t>(refSize) + count * 8 + 64);
        std::vector<std::uint64_t> offsets(count);
        for (size_t i = 0; i < count; ++i) {
            // Each object's start offset is recorded as the object is laid out in id order, for
            // the offset table.
            offsets[i] = out.size();
            const Object &o = m_objects[i];
            if (o.kind == Kind::Scalar) {
                out.append(m_scalars, o.first, o.count);
                continue;
            }
            const size_t refs = o.kind == Kind::Dict ? o.count * 2u : o.count;
            // A dictionary's marker holds its number of pairs, but the dictionary carries twice as
            // many refs.
            appendMarker(out, o.kind == Kind::Dict ? 0xD0 : 0xA0, o.count);
            for (size_t r = 0; r < refs; ++r)
                appendBigEndian(out, m_refs[o.first + r], refSize);
        }
        const std::uint64_t tableOffset = out.size();
        // Every object starts before the offset table, so sizing by tableOffset fits every offset.
        const int offsetSize = bytesFor(tableOffset);
        for (const std::uint64_t offset : offsets)
            appendBigEndian(out, offset, offsetSize);
        // The 32-byte trailer: six zero bytes, offset size, ref size, then as 8-byte big-endian
        // values the object count, the top object (always 0) and the table's position.
        out.append(6, '\0');
        out += static_cast<char>(offsetSize);
        out += static_cast<char>(refSize);
        appendBigEndian(out, count, 8);
        appendBigEndian(out, 0, 8);
        appendBigEndian(out, tableOffset, 8);
        return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    }

    std::vector<Object> m_objects;
    std::vector<std::uint32_t> m_refs;
    std::string m_scalars;
    // Maps each encoded scalar to its object id so that repeats can share it.
    std::unordered_map<std::string, std::uint32_t> m_unique;
};

} // namespace

// Builds the whole output in memory. On failure it returns an empty array and, when error is not
// null, sets *error.
QByteArray writePropertyList(const XmlTree &tree, PlistFormat format, QString *error)
{
    try {
        if (format == PlistFormat::Binary)
            return BinaryWriter().run(tree);
        // With no sink, all text stays in memory, sized up front from the tree's hint.
        return XmlWriter(tree.sizeHint(), nullptr).run(tree);
    } catch (const Invalid &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc &) {
        if (error)
            *error = QStringLiteral("not enough memory to write the property list");
    }
    return QByteArray();
}

bool writePropertyList(const XmlTree &tree, PlistFormat format, ByteSink &sink, QString *error)
{
    if (format == PlistFormat::Binary) {
        // The offset table needs every object's position, so the whole binary file is built first
        // and written in one call. An empty result means building failed, since a built file
        // always starts with its header.
        const QByteArray bytes = writePropertyList(tree, format, error);
        return !bytes.isEmpty() && sink.write(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    // Sized for chunks rather than the whole file, since the text goes to the sink as it grows.
    XmlWriter writer(0, &sink);
    try {
        writer.run(tree);
        return true;
    } catch (const Invalid &e) {
        // When the sink itself failed, *error is left as it was instead of taking the generic
        // write message.
        if (error && !writer.sinkFailed())
            *error = QString::fromUtf8(e.what());
    } catch (const std::bad_alloc &) {
        if (error)
            *error = QStringLiteral("not enough memory to write the property list");
    }
    return false;
}

} // namespace tidybook
