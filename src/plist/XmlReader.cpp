/*
 * Parses a UTF-8 XML file into an XmlTree in one forward pass. Element names, plain text,
 * comments, processing instructions, CDATA and DOCTYPE content are recorded as offset and length
 * into the file bytes the tree keeps; only text that held character references is stored decoded
 * in the tree's arena. parse checks size and encoding, reserves the node table and runs Impl,
 * whose run loop hands each '<' to markup and each text run to text. Impl keeps a stack of open
 * elements, with a sentinel at the bottom, to link children in order and to match end tags. Any
 * error throws ParseError with a byte offset, which parse turns into a line number and a null
 * result.
 */
#include "plist/XmlReader.h"

#include "plist/Utf8.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tidybook {

namespace {

// The offset counts from the file's first byte; parse turns it into a line number for the message.
struct ParseError : std::runtime_error
{
    ParseError(size_t at, const std::string &what) : std::runtime_error(what), offset(at) {}
    size_t offset;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up count as name characters, so non-ASCII names pass without decoding; parse has
// already checked the whole file as UTF-8.
bool isNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80; }

bool isNameChar(unsigned char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// About the number of '<' and '&' bytes, eight bytes at a time: never fewer (a borrow can make
// the test count a neighbouring byte too, which only reserves a little more).
size_t countMarkers(const char *data, size_t size)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    // Sets the top bit of each zero byte of v; XOR with a word of eight '<' (or '&') turns the
    // matching bytes into zeros.
    const auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & high; };
    size_t count = 0;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t lt = zeroBytes(word ^ (ones * '<'));
        const std::uint64_t amp = zeroBytes(word ^ (ones * '&'));
        // Each matching byte has its top bit set: gather those bits and add them up.
        count += static_cast<size_t>((((lt | amp) >> 7) * ones) >> 56);
    }
    // Bytes past the last whole word are counted exactly.
    for (; i < size; ++i)
        count += data[i] == '<' || data[i] == '&';
    return count;
}

} // namespace

class XmlReader::Impl
{
public:
    Impl(XmlTree &tree, const char *data, size_t size, size_t start)
        : m_tree(tree), m_begin(data), m_end(data + size), m_start(data + start)
    {
    }

    void run();

private:
    // One entry per open element. lastChild lets append link a new child in constant time, and the
    // name's offset and length are kept to check the end tag and to name an element left open at
    // the end of the file.
    struct Open
    {
        std::uint32_t node;
        std::uint32_t lastChild;
        std::uint32_t nameOffset;
        std::uint32_t nameLength;
        bool dropsWhitespace; // whitespace-only text here lies between elements
    };

    // Offsets count from m_begin, the file's first byte, even when parsing starts later at
    // m_start.
    size_t offsetOf(const char *p) const { return static_cast<size_t>(p - m_begin); }
    [[noreturn]] void fail(const char *at, const std::string &what) const { throw ParseError(offsetOf(at), what); }

    Open &top() { return m_stack.back(); }
    void append(std::uint32_t child)
    {
        Open &parent = top();
        m_tree.link(parent.node, parent.lastChild, child);
        parent.lastChild = child;
    }
    // Returns the first match starting at or after from that fits wholly before m_end, or null
    // when there is none.
    const char *find(const char *from, const char *needle, size_t needleLength) const
    {
        const char *hit = std::search(from, m_end, needle, needle + needleLength);
        return hit == m_end ? nullptr : hit;
    }

    void text(const char *from, const char *to);
    void flushText(const char *at, const char *from, const char *to, std::string *decoded);
    void markup(const char *&p);
    void startTag(const char *&p);
    void endTag(const char *&p);
    void doctype(const char *&p);

    XmlTree &m_tree;
    const char *m_begin;
    const char *m_end;
    const char *m_start;
    std::vector<Open> m_stack;
    // Set by the first top-level element, so that a second one fails.
    bool m_sawRoot = false;
};

void XmlReader::Impl::run()
{
    // The sentinel entry for node 0 gives top-level items a parent to be appended to; its
    // dropsWhitespace is true, so blank text around the root is dropped.
    m_stack.push_back(Open{0, XmlTree::kNone, 0, 0, true});
    const char *p = m_start;
    while (p < m_end) {
        if (*p == '<') {
            markup(p);
            continue;
        }
        // A text run reaches to the next '<', or to the end of the file when there is none.
        const char *lt = static_cast<const char *>(std::memchr(p, '<', static_cast<size_t>(m_end - p)));
        if (!lt)
            lt = m_end;
        text(p, lt);
        p = lt;
    }
    // More than the sentinel left means some element was never closed.
    if (m_stack.size() > 1) {
        const Open &open = top();
        fail(m_end, "the file ends inside the element <" + std::string(m_begin + open.nameOffset, open.nameLength) + ">");
    }
    if (!m_sawRoot)
        fail(m_end, "the file holds no XML element");
}

// at is only the position used for errors; the text is either decoded, when not null, or the
// source range from..to.
void XmlReader::Impl::flushText(const char *at, const char *from, const char *to, std::string *decoded)
{
    const size_t length = decoded ? decoded->size() : static_cast<size_t>(to - from);
    if (length == 0)
        return;
    const char *s = decoded ? decoded->data() : from;
    const bool whitespaceOnly = std::all_of(s, s + length, isSpace);
    // At top level only whitespace may stand, and it is dropped.
    if (m_stack.size() == 1) {
        if (!whitespaceOnly)
            fail(at, "text outside the root element");
        return;
    }
    if (whitespaceOnly && top().dropsWhitespace)
        return;
    // Checked before the length is narrowed to 32 bits for the node.
    if (length > XmlTree::kMaxStringLength)
        fail(at, "a text is too long");
    // Decoded text is stored in the tree's arena; plain text becomes a reference into the source,
    // so no bytes are copied.
    const std::uint32_t node = decoded ? m_tree.addArenaNode(XmlNodeKind::Text, *decoded)
                                       : m_tree.addSourceNode(XmlNodeKind::Text, static_cast<std::uint32_t>(offsetOf(from)),
                                                              static_cast<std::uint32_t>(length));
    append(node);
}

void XmlReader::Impl::text(const char *from, const char *to)
{
    if (from >= to)
        return;
    // Fast path, one pass: most texts hold no reference, and most between elements are blank.
    bool blank = true;
    const char *q = from;
    for (; q < to; ++q) {
        const char c = *q;
        if (c == '&' || c == '\0')
            break;
        if (blank && !isSpace(c))
            blank = false;
    }
    // Neither '&' nor NUL was found, so the run goes in whole, unless it is blank inside a
    // container or at top level.
    if (q == to) {
        if (blank && top().dropsWhitespace)
            return;
        flushText(from, from, to, nullptr);
        return;
    }
    // The fast scan stops at the first '&' or NUL; this rescan over the whole run rejects a NUL
    // that lies after a '&'.
    if (std::memchr(from, '\0', static_cast<size_t>(to - from)))
        fail(from, "the text holds a NUL byte");
    const char *segment = from;
    std::string decoded;
    bool useDecoded = false;
    const char *p = from;
    while (p < to) {
        const char *amp = static_cast<const char *>(std::memchr(p, '&', static_cast<size_t>(to - p)));
        if (!amp)
            break;
        const char *semi = static_cast<const char *>(std::memchr(amp, ';', static_cast<size_t>(to - amp)));
        if (!semi)
            fail(amp, "an entity reference without its closing ';'");
        if (amp + 1 < semi && amp[1] == '#') {
            // A character reference: decoded into the text around it.
            std::uint32_t cp = 0;
            const char *d = amp + 2;
            // Only a lowercase 'x' marks hex: "&#X41;" fails as malformed, since 'X' is no decimal
            // digit.
            const bool hex = d < semi && (*d == 'x');
            if (hex)
                ++d;
            if (d == semi)
                fail(amp, "an empty character reference");
            for (; d < semi; ++d) {
                const char c = *d;
                int digit;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    fail(amp, "a malformed character reference");
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                // Checked after each digit, so cp stays small: at most 0x10FFFF * 16 + 15 before
                // the check, well inside 32 bits.
                if (cp > 0x10FFFF)
                    fail(amp, "a character reference beyond Unicode");
            }
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                fail(amp, "a character reference to an invalid character");
            // The decoded copy is started only at the first character reference; later references
            // append the source segment before them. For "A&#x42;C" decoded ends as "ABC".
            if (!useDecoded) {
                decoded.assign(segment, amp);
                useDecoded = true;
            } else {
                decoded.append(segment, amp);
            }
            appendUtf8(decoded, cp);
        } else {
            // A named reference must be an XML name; it is not resolved here but kept as its own
            // EntityReference node holding the name.
            if (amp + 1 == semi || !isNameStart(static_cast<unsigned char>(amp[1])))
                fail(amp, "a malformed entity reference");
            for (const char *n = amp + 1; n < semi; ++n)
                if (!isNameChar(static_cast<unsigned char>(*n)))
                    fail(amp, "a malformed entity reference");
            if (useDecoded)
                decoded.append(segment, amp);
            // Text before the reference is emitted first to keep order: "a&amp;b" becomes Text
            // "a", EntityReference "amp", Text "b".
            flushText(segment, segment, amp, useDecoded ? &decoded : nullptr);
            decoded.clear();
            useDecoded = false;
            if (m_stack.size() == 1)
                fail(amp, "an entity reference outside the root element");
            append(m_tree.addSourceNode(XmlNodeKind::EntityReference, static_cast<std::uint32_t>(offsetOf(amp + 1)),
                                        static_cast<std::uint32_t>(semi - amp - 1)));
        }
        // Scanning resumes after the ';', and the next text segment starts there.
        p = semi + 1;
        segment = p;
    }
    // The tail after the last reference is flushed the same way, decoded or as a source range.
    if (useDecoded)
        decoded.append(segment, to);
    flushText(segment, segment, to, useDecoded ? &decoded : nullptr);
}

// The tests run from the most specific prefix down; anything after '<' that is not '?', '!' or '/'
// is taken as a start tag.
void XmlReader::Impl::markup(const char *&p)
{
    const size_t left = static_cast<size_t>(m_end - p);
    if (left >= 2 && p[1] == '?') {
        const char *close = find(p + 2, "?>", 2);
        if (!close)
            fail(p, "an unterminated processing instruction");
        // The stored content excludes "<?" and "?>", so it begins with the instruction's target,
        // e.g. "xml version=...". Processing instructions and comments are allowed at top level.
        append(m_tree.addSourceNode(XmlNodeKind::ProcessingInstruction, static_cast<std::uint32_t>(offsetOf(p + 2)),
                                    static_cast<std::uint32_t>(close - p - 2)));
        p = close + 2;
        return;
    }
    if (left >= 4 && std::memcmp(p, "<!--", 4) == 0) {
        const char *close = find(p + 4, "-->", 3);
        if (!close)
            fail(p, "an unterminated comment");
        append(m_tree.addSourceNode(XmlNodeKind::Comment, static_cast<std::uint32_t>(offsetOf(p + 4)),
                                    static_cast<std::uint32_t>(close - p - 4)));
        p = close + 3;
        return;
    }
    if (left >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
        // CDATA may stand only inside the root element.
        if (m_stack.size() == 1)
            fail(p, "a CDATA section outside the root element");
        const char *close = find(p + 9, "]]>", 3);
        if (!close)
            fail(p, "an unterminated CDATA section");
        // Checked before the length is narrowed to 32 bits.
        if (static_cast<size_t>(close - p - 9) > XmlTree::kMaxStringLength)
            fail(p, "a CDATA section is too long");
        append(m_tree.addSourceNode(XmlNodeKind::CData, static_cast<std::uint32_t>(offsetOf(p + 9)),
                                    static_cast<std::uint32_t>(close - p - 9)));
        p = close + 3;
        return;
    }
    if (left >= 9 && std::memcmp(p, "<!DOCTYPE", 9) == 0) {
        doctype(p);
        return;
    }
    if (left >= 2 && p[1] == '!')
        fail(p, "an unknown markup declaration");
    if (left >= 2 && p[1] == '/') {
        endTag(p);
        return;
    }
    startTag(p);
}

void XmlReader::Impl::doctype(const char *&p)
{
    // A DOCTYPE must come before any element.
    if (m_stack.size() > 1 || m_sawRoot)
        fail(p, "a DOCTYPE after the root element");
    const char *q = p + 9;
    int brackets = 0;
    char quote = 0;
    // Looks for the closing '>' that is outside quotes and outside a bracketed internal subset,
    // e.g. in <!DOCTYPE a [<!ENTITY b "x>y">]> neither '>' inside the brackets ends it.
    while (q < m_end) {
        const char c = *q;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++brackets;
        } else if (c == ']') {
            --brackets;
        } else if (c == '<' && m_end - q >= 4 && std::memcmp(q, "<!--", 4) == 0) {
            const char *close = find(q + 4, "-->", 3);
            if (!close)
                break;
            // Lands on the final '>' of "-->"; the ++q below steps past it.
            q = close + 2;
        } else if (c == '>' && brackets <= 0) {
            // The stored content starts after the whitespace following "<!DOCTYPE" and stops
            // before the '>'.
            const char *content = p + 9;
            while (content < q && isSpace(*content))
                ++content;
            append(m_tree.addSourceNode(XmlNodeKind::DocumentType, static_cast<std::uint32_t>(offsetOf(content)),
                                        static_cast<std::uint32_t>(q - content)));
            p = q + 1;
            return;
        }
        ++q;
    }
    fail(p, "an unterminated DOCTYPE");
}

// Attributes are checked for form, but only their overall span, from the first attribute to the
// closing quote of the last, is stored, in m_tree.m_attributes keyed by the element's node.
void XmlReader::Impl::startTag(const char *&p)
{
    const char *name = p + 1;
    if (name >= m_end || !isNameStart(static_cast<unsigned char>(*name)))
        fail(p, "a '<' that starts no element");
    const char *q = name;
    while (q < m_end && isNameChar(static_cast<unsigned char>(*q)))
        ++q;
    const char *nameEnd = q;
    const char *attrStart = nullptr;
    const char *attrEnd = nullptr;
    bool empty = false;
    for (;;) {
        while (q < m_end && isSpace(*q))
            ++q;
        if (q >= m_end)
            fail(p, "an unterminated start tag");
        if (*q == '>') {
            ++q;
            break;
        }
        if (*q == '/') {
            if (q + 1 >= m_end || q[1] != '>')
                fail(q, "a malformed start tag");
            empty = true;
            q += 2;
            break;
        }
        // Directly after the name, only whitespace, '>' or "/>" may follow, so <a"b"> fails here.
        if (q == nameEnd || !isNameStart(static_cast<unsigned char>(*q)))
            fail(q, "a malformed attribute");
        if (!attrStart)
            attrStart = q;
        while (q < m_end && isNameChar(static_cast<unsigned char>(*q)))
            ++q;
        while (q < m_end && isSpace(*q))
            ++q;
        if (q >= m_end || *q != '=')
            fail(q, "an attribute without a value");
        ++q;
        while (q < m_end && isSpace(*q))
            ++q;
        if (q >= m_end || (*q != '"' && *q != '\''))
            fail(q, "an attribute value without quotes");
        const char quote = *q;
        const char *close = static_cast<const char *>(std::memchr(q + 1, quote, static_cast<size_t>(m_end - q - 1)));
        if (!close)
            fail(q, "an unterminated attribute value");
        // The value may hold neither '<' nor NUL.
        if (std::memchr(q + 1, '<', static_cast<size_t>(close - q - 1)) || std::memchr(q + 1, '\0', static_cast<size_t>(close - q - 1)))
            fail(q, "an attribute value holding '<'");
        q = close + 1;
        attrEnd = q;
    }
    // A new element at top level is the root; only one is allowed.
    if (m_stack.size() == 1) {
        if (m_sawRoot)
            fail(p, "a second root element");
        m_sawRoot = true;
    }
    // The stack holds the sentinel plus the open elements, so the root is at depth 1 and the
    // deepest element allowed is at depth kMaxDepth.
    if (static_cast<int>(m_stack.size()) > kMaxDepth)
        fail(p, "elements nested more than " + std::to_string(kMaxDepth) + " deep");
    const auto nameOffset = static_cast<std::uint32_t>(offsetOf(name));
    const auto nameLength = static_cast<std::uint32_t>(nameEnd - name);
    const std::uint32_t node = m_tree.addSourceNode(XmlNodeKind::Element, nameOffset, nameLength);
    if (attrStart)
        m_tree.m_attributes.emplace(node, std::make_pair(static_cast<std::uint32_t>(offsetOf(attrStart)),
                                                         static_cast<std::uint32_t>(attrEnd - attrStart)));
    // The element is linked before the empty check, so a self-closing element is in the tree but
    // never on the stack and needs no end tag.
    append(node);
    p = q;
    if (empty)
        return;
    const std::string_view n(name, nameLength);
    // Whitespace-only text directly inside dict, array or plist is dropped; inside any other
    // element it is kept as text.
    m_stack.push_back(Open{node, XmlTree::kNone, nameOffset, nameLength, n == "dict" || n == "array" || n == "plist"});
}

// Only whitespace may stand between the name and '>'. An empty name, as in "</>", never equals the
// open element's name and fails below.
void XmlReader::Impl::endTag(const char *&p)
{
    const char *name = p + 2;
    const char *q = name;
    while (q < m_end && isNameChar(static_cast<unsigned char>(*q)))
        ++q;
    const char *nameEnd = q;
    while (q < m_end && isSpace(*q))
        ++q;
    if (q >= m_end || *q != '>')
        fail(p, "a malformed end tag");
    // Only the sentinel is left, so nothing is open to close.
    if (m_stack.size() == 1)
        fail(p, "an end tag without its start tag");
    const Open &open = top();
    const std::string_view expected(m_begin + open.nameOffset, open.nameLength);
    if (std::string_view(name, static_cast<size_t>(nameEnd - name)) != expected)
        fail(p, "the end tag </" + std::string(name, nameEnd) + "> does not close <" + std::string(expected) + ">");
    m_stack.pop_back();
    p = q + 1;
}

std::unique_ptr<XmlTree> XmlReader::parse(const QByteArray &bytes, QString *error)
{
    auto tree = std::make_unique<XmlTree>();
    qsizetype skip = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        skip = 3;
    // Keeps every source offset and length below XmlTree::kArenaBit.
    if (bytes.size() >= static_cast<qsizetype>(XmlTree::kArenaBit) - 1) {
        if (error)
            *error = QStringLiteral("the file is too large");
        return nullptr;
    }
    // The tree keeps the file bytes, and data is taken from its copy, so the offsets stored in
    // nodes refer to bytes the tree holds.
    tree->m_source = bytes;
    const char *data = tree->m_source.constData();
    const auto size = static_cast<size_t>(tree->m_source.size());
    // The skipped leading bytes are left out of the check and out of parsing, but they stay in the
    // data, so offsets still count from byte 0.
    if (!isValidUtf8(data + skip, size - static_cast<size_t>(skip))) {
        if (error)
            *error = QStringLiteral("the file is not valid UTF-8 text");
        return nullptr;
    }
    // Every node starts at a '<' or an '&', or is the text before one: reserving that many
    // records up front keeps the node table from being copied while it grows.
    tree->m_nodes.reserve(countMarkers(data, size) + 2);
    Impl impl(*tree, data, size, static_cast<size_t>(skip));
    try {
        impl.run();
    } catch (const ParseError &e) {
        if (error) {
            const auto line = 1 + std::count(data, data + std::min(e.offset, size), '\n');
            *error = QStringLiteral("line %1: %2").arg(line).arg(QString::fromUtf8(e.what()));
        }
        return nullptr;
    } catch (const std::length_error &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
    return tree;
}

} // namespace tidybook
