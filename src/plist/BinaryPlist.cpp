/*
 * Converts a binary property list into an XmlTree shaped like the XML form: a plist element with
 * version="1.0" under the document node, holding one element per value (true, false, integer,
 * real, date, data, string, array, dict with key elements). parse builds an Impl over the bytes
 * and calls run, which reads the 32-byte trailer, checks the offset table and then walks the
 * containers depth first with an explicit stack of frames instead of recursion. Each step adds one
 * child of the innermost open container. Every failure is thrown as Malformed or BeyondLimits, and
 * parse turns it into an error text and a null tree.
 */
#include "plist/BinaryPlist.h"

#include "plist/PlistValues.h"
#include "plist/Utf8.h"
#include "plist/XmlReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace tidybook {

namespace {

// Damage in the file; parse reports it as a damaged property list.
struct Malformed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A well-formed file that goes beyond what the reader takes: not damage, and not called so.
struct BeyondLimits : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Reads bytes (1 to 8) as an unsigned big-endian number; {0x01, 0x2C} gives 300.
std::uint64_t readBigEndian(const unsigned char *p, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

// Holds the parse state over one byte buffer and the tree it fills. It is built and run once per
// parse; m_stack and m_onPath are only meaningful while run is going.
class BinaryPlistReader::Impl
{
public:
    Impl(XmlTree &tree, const QByteArray &bytes)
        : m_tree(tree), m_data(reinterpret_cast<const unsigned char *>(bytes.constData())),
          m_size(static_cast<std::uint64_t>(bytes.size()))
    {
        // Values may be shared (one object referenced from many places), so the tree can be
        // larger than the file: bounded so that a small hostile file cannot take the memory,
        // yet roomy enough for a valid file whose one bookmark stands in hundreds of thousands
        // of places (at most about 200 MB of records and 128 MB of text).
        m_nodeBudget = std::max<std::uint64_t>(m_size * 8 + 65536, kMinNodeBudget);
        // For a 1 MiB file the node budget is 8,454,144 (8 MiB plus 65,536) and the arena budget
        // is 128 MiB, because the 17 MiB that the size gives falls below the minimum.
        m_arenaBudget = std::max<std::uint64_t>(m_size * 16 + (1u << 20), kMinArenaBudget);
    }

    void run();

private:
    static constexpr std::uint64_t kMinNodeBudget = 8u << 20;
    static constexpr std::uint64_t kMinArenaBudget = 128u << 20;

    // The decoded object marker. For kinds that carry no count, count holds the low nibble. When
    // the low nibble is 0xF, count and body are taken from the integer that follows the marker.
    struct Header
    {
        std::uint8_t type;       // high nibble of the marker
        std::uint8_t low;        // low nibble
        std::uint64_t count;     // element count or byte length
        const unsigned char *body;
    };
    // One open array or dict. next is the index of the next child to emit, lastChild is the node
    // after which it is linked, and refs points at count references (twice count for a dict: all
    // keys, then all values).
    struct Frame
    {
        std::uint64_t object;
        std::uint32_t node;
        std::uint32_t lastChild;
        std::uint64_t next;
        std::uint64_t count;
        bool isDict;
        const unsigned char *refs;
    };

    // Offsets below 8 would point into the file header. Offsets at or past the offset table would
    // leave the object area, so every later read starts inside it.
    std::uint64_t offsetOf(std::uint64_t object) const
    {
        const std::uint64_t offset = readBigEndian(m_table + object * m_offsetSize, m_offsetSize);
        if (offset < 8 || offset >= m_tableOffset)
            throw Malformed("an object offset points outside the object area");
        return offset;
    }
    // Checks that [p, p + length) lies inside the object area. The subtraction form keeps a huge
    // length from wrapping around.
    void need(const unsigned char *p, std::uint64_t length) const
    {
        const std::uint64_t start = static_cast<std::uint64_t>(p - m_data);
        if (start > m_tableOffset || length > m_tableOffset - start)
            throw Malformed("an object runs past the end of the object area");
    }
    Header header(std::uint64_t object) const;
    // The i-th object reference, m_refSize bytes wide. It is checked against the object count
    // before it is used to index the offset table or m_onPath.
    std::uint64_t ref(const unsigned char *refs, std::uint64_t i) const
    {
        const std::uint64_t r = readBigEndian(refs + i * m_refSize, m_refSize);
        if (r >= m_objectCount)
            throw Malformed("an object reference out of range");
        return r;
    }
    // Each distinct element name is stored in the arena once and shared by every node that carries
    // it; each call still counts one node against the budget.
    std::uint32_t nameNode(const char *name);
    std::uint32_t textNode(const std::string &text);
    void countNode()
    {
        if (++m_nodes > m_nodeBudget)
            throw BeyondLimits("its shared values expand to more values than Tidybook reads");
    }
    // Links child after the frame's last child, so children keep the order they have in the file.
    void appendTo(Frame &frame, std::uint32_t child)
    {
        m_tree.link(frame.node, frame.lastChild, child);
        frame.lastChild = child;
    }
    // Decodes an ASCII (0x5) or UTF-16 big-endian (0x6) string object into UTF-8. Any other kind
    // fails, because dict keys pass through here. NUL characters and unpaired surrogates are
    // refused.
    std::string stringValue(const Header &h) const;
    // Adds the element for a scalar object, or returns false for a container.
    void addValue(Frame &parent, std::uint64_t object);

    XmlTree &m_tree;
    const unsigned char *m_data;
    std::uint64_t m_size;
    const unsigned char *m_table = nullptr;
    std::uint64_t m_tableOffset = 0;
    int m_offsetSize = 0;
    int m_refSize = 0;
    std::uint64_t m_objectCount = 0;
    std::uint64_t m_nodes = 0;
    std::uint64_t m_nodeBudget = 0;
    std::uint64_t m_arenaBudget = 0;
    std::vector<Frame> m_stack;
    std::vector<std::uint8_t> m_onPath;
    std::unordered_map<std::string, std::uint32_t> m_names; // element name -> arena offset
};

// Splits the marker byte into kind and low nibble. For counted kinds, a low nibble of 0xF means an
// integer marker 0x1n (n at most 3) follows, then 2^n count bytes. For example, 0x5F 0x11 0x01
// 0x2C is an ASCII string of 300 characters whose text starts 4 bytes after the marker.
BinaryPlistReader::Impl::Header BinaryPlistReader::Impl::header(std::uint64_t object) const
{
    const unsigned char *p = m_data + offsetOf(object);
    need(p, 1);
    Header h{static_cast<std::uint8_t>(*p >> 4), static_cast<std::uint8_t>(*p & 0x0F), *p & 0x0Fu, p + 1};
    const bool counted = h.type == 0x4 || h.type == 0x5 || h.type == 0x6 || h.type == 0xA || h.type == 0xC || h.type == 0xD;
    if (counted && h.low == 0x0F) {
        need(h.body, 1);
        const unsigned char marker = *h.body;
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3)
            throw Malformed("a malformed element count");
        const int bytes = 1 << (marker & 0x0F);
        need(h.body + 1, static_cast<std::uint64_t>(bytes));
        h.count = readBigEndian(h.body + 1, bytes);
        h.body += 1 + bytes;
    }
    return h;
}

std::uint32_t BinaryPlistReader::Impl::nameNode(const char *name)
{
    countNode();
    auto it = m_names.find(name);
    if (it == m_names.end()) {
        const auto offset = static_cast<std::uint32_t>(m_tree.m_arena.size());
        m_tree.m_arena.append(name);
        it = m_names.emplace(name, offset).first;
    }
    return m_tree.addSourceNode(XmlNodeKind::Element, it->second | XmlTree::kArenaBit,
                                static_cast<std::uint32_t>(std::strlen(name)));
}

std::uint32_t BinaryPlistReader::Impl::textNode(const std::string &text)
{
    countNode();
    if (m_tree.m_arena.size() + text.size() > m_arenaBudget)
        throw BeyondLimits("its shared values expand to more text than Tidybook reads");
    return m_tree.addArenaNode(XmlNodeKind::Text, text);
}

std::string BinaryPlistReader::Impl::stringValue(const Header &h) const
{
    std::string out;
    if (h.type == 0x5) {
        need(h.body, h.count);
        for (std::uint64_t i = 0; i < h.count; ++i)
            if (h.body[i] >= 0x80 || h.body[i] == 0)
                throw Malformed("an ASCII string holding a byte that is not ASCII");
        out.assign(reinterpret_cast<const char *>(h.body), h.count);
        return out;
    }
    if (h.type != 0x6)
        throw Malformed("a dictionary key that is not a string");
    // A count above the file size cannot be real, and rejecting it first keeps count * 2 from
    // overflowing.
    if (h.count > m_size)
        throw Malformed("a string longer than the file");
    need(h.body, h.count * 2);
    out.reserve(h.count);
    for (std::uint64_t i = 0; i < h.count; ++i) {
        std::uint32_t unit = static_cast<std::uint32_t>(readBigEndian(h.body + 2 * i, 2));
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= h.count)
                throw Malformed("a string with a broken UTF-16 surrogate pair");
            const auto low = static_cast<std::uint32_t>(readBigEndian(h.body + 2 * (i + 1), 2));
            if (low < 0xDC00 || low > 0xDFFF)
                throw Malformed("a string with a broken UTF-16 surrogate pair");
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if ((unit >= 0xDC00 && unit <= 0xDFFF) || unit == 0) {
            throw Malformed("a string with a broken UTF-16 surrogate pair or a NUL character");
        }
        appendUtf8(out, unit);
    }
    return out;
}

// Dispatches on the object's kind. Scalars become a named element, usually with one text child,
// and are appended to parent at once. An array or dict gets its element appended and a new frame
// pushed, and run fills it in later.
void BinaryPlistReader::Impl::addValue(Frame &parent, std::uint64_t object)
{
    const Header h = header(object);
    switch (h.type) {
    case 0x0: {
        // Only 0x08 (false) and 0x09 (true) are accepted among the marker-only values.
        if (h.low != 0x8 && h.low != 0x9)
            throw Malformed("a null or fill value, which property lists do not hold");
        appendTo(parent, nameNode(h.low == 0x9 ? "true" : "false"));
        return;
    }
    case 0x1: {
        // The low nibble is log2 of the width, so 1, 2, 4, 8 or 16 bytes. A 16-byte integer must
        // have its upper 8 bytes zero, and it counts as unsigned-large above INT64_MAX.
        if (h.low > 4)
            throw Malformed("an integer of unsupported size");
        const int bytes = 1 << h.low;
        need(h.body, static_cast<std::uint64_t>(bytes));
        plist::Integer value;
        if (bytes == 16) {
            if (readBigEndian(h.body, 8) != 0)
                throw Malformed("an integer beyond 64 bits");
            value.unsignedValue = readBigEndian(h.body + 8, 8);
            value.isUnsignedLarge = value.unsignedValue > static_cast<std::uint64_t>(INT64_MAX);
            value.value = static_cast<std::int64_t>(value.unsignedValue);
        } else {
            const std::uint64_t raw = readBigEndian(h.body, bytes);
            // Eight-byte integers are signed; shorter ones are unsigned.
            value.value = static_cast<std::int64_t>(raw);
            value.unsignedValue = raw;
        }
        const std::uint32_t element = nameNode("integer");
        m_tree.link(element, XmlTree::kNone, textNode(plist::formatInteger(value)));
        appendTo(parent, element);
        return;
    }
    case 0x2:
    case 0x3: {
        const bool isDate = h.type == 0x3;
        // A real may be 4 or 8 bytes and a date only 8. Dates are the 8-byte double form.
        if ((isDate && h.low != 3) || (!isDate && h.low != 2 && h.low != 3))
            throw Malformed(isDate ? "a date of unsupported size" : "a real of unsupported size");
        const int bytes = 1 << h.low;
        need(h.body, static_cast<std::uint64_t>(bytes));
        double value;
        if (bytes == 4) {
            const auto raw = static_cast<std::uint32_t>(readBigEndian(h.body, 4));
            float f;
            // The big-endian read has already put the bits in host order, so copying them
            // reinterprets them as the float or double.
            std::memcpy(&f, &raw, 4);
            value = f;
        } else {
            const std::uint64_t raw = readBigEndian(h.body, 8);
            std::memcpy(&value, &raw, 8);
        }
        if (isDate && !plist::isDateInRange(value))
            throw Malformed("a date outside the years 1 to 9999");
        const std::uint32_t element = nameNode(isDate ? "date" : "real");
        m_tree.link(element, XmlTree::kNone, textNode(isDate ? plist::formatDate(value) : plist::formatReal(value)));
        appendTo(parent, element);
        return;
    }
    case 0x4: {
        need(h.body, h.count);
        const std::uint32_t element = nameNode("data");
        // Empty data or an empty string gets an element with no text child.
        if (h.count > 0)
            m_tree.link(element, XmlTree::kNone,
                        textNode(plist::encodeBase64(std::string_view(reinterpret_cast<const char *>(h.body), h.count))));
        appendTo(parent, element);
        return;
    }
    case 0x5:
    case 0x6: {
        const std::string text = stringValue(h);
        const std::uint32_t element = nameNode("string");
        if (!text.empty())
            m_tree.link(element, XmlTree::kNone, textNode(text));
        appendTo(parent, element);
        return;
    }
    case 0xA:
    case 0xD: {
        // m_onPath marks only the containers open on the stack, so a reference back to an ancestor
        // is a cycle. A container that is shared but is not an ancestor is expanded again at each
        // place, which the node and arena budgets bound.
        if (m_onPath[object])
            throw Malformed("a container that holds itself");
        if (m_stack.size() >= static_cast<size_t>(XmlReader::kMaxDepth))
            throw BeyondLimits("it nests its values more than " + std::to_string(XmlReader::kMaxDepth)
                               + " deep, deeper than Tidybook reads (bookmarks files nest a few dozen at most)");
        const bool isDict = h.type == 0xD;
        const std::uint64_t refs = isDict ? h.count * 2 : h.count;
        // Rejecting counts above the file size keeps count * 2 * m_refSize from overflowing before
        // need checks it.
        if (h.count > m_size)
            throw Malformed("a container larger than the file");
        need(h.body, refs * static_cast<std::uint64_t>(m_refSize));
        const std::uint32_t element = nameNode(isDict ? "dict" : "array");
        appendTo(parent, element);
        // Cleared again when run pops the frame.
        m_onPath[object] = 1;
        m_stack.push_back(Frame{object, element, XmlTree::kNone, 0, h.count, isDict, h.body});
        return;
    }
    default:
        throw Malformed("a value of a kind that bookmarks files do not hold");
    }
}

// The trailer is the last 32 bytes. Byte 6 is the offset width, byte 7 the reference width, and
// bytes 8, 16 and 24 start the object count, top object and table offset, each 8 bytes. The
// 41-byte minimum is the 8-byte header, one object and the trailer.
void BinaryPlistReader::Impl::run()
{
    if (m_size < 8 + 1 + 32)
        throw Malformed("the file is too short");
    const unsigned char *trailer = m_data + m_size - 32;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    m_objectCount = readBigEndian(trailer + 8, 8);
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    m_tableOffset = readBigEndian(trailer + 24, 8);
    if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
        throw Malformed("the trailer gives impossible sizes");
    // Each object takes at least one byte, so a count above the file size is impossible; the check
    // also bounds the m_onPath allocation.
    if (m_objectCount == 0 || m_objectCount > m_size || top >= m_objectCount)
        throw Malformed("the trailer gives an impossible object count");
    // The table must start after the header and one object and must end before the trailer.
    // Because the count is at most the size and the width at most 8, the product cannot overflow.
    if (m_tableOffset < 9 || m_tableOffset > m_size - 32
        || m_objectCount * static_cast<std::uint64_t>(m_offsetSize) > m_size - 32 - m_tableOffset)
        throw Malformed("the offset table lies outside the file");
    m_table = m_data + m_tableOffset;
    m_onPath.assign(m_objectCount, 0);

    // document > plist > value
    const std::uint32_t plistElement = nameNode("plist");
    const char attrs[] = "version=\"1.0\"";
    const auto attrOffset = static_cast<std::uint32_t>(m_tree.m_arena.size());
    m_tree.m_arena.append(attrs);
    // kArenaBit marks the value as an arena offset rather than a source-file offset.
    m_tree.m_attributes.emplace(plistElement, std::make_pair(attrOffset | XmlTree::kArenaBit,
                                                             static_cast<std::uint32_t>(sizeof attrs - 1)));
    // Node 0 is the document node.
    m_tree.link(0, XmlTree::kNone, plistElement);
    // A frame that is never pushed; it only receives the top value under the plist element.
    Frame holder{0, plistElement, XmlTree::kNone, 0, 0, false, nullptr};
    addValue(holder, top);

    // Each iteration emits one child of the innermost open container. A finished container is
    // popped and its on-path mark cleared, so a later sibling may share it.
    while (!m_stack.empty()) {
        Frame &frame = m_stack.back();
        if (frame.next >= frame.count) {
            m_onPath[frame.object] = 0;
            m_stack.pop_back();
            continue;
        }
        const std::uint64_t i = frame.next++;
        // A dict child is a key element from refs[i], followed by its value from refs[count + i].
        if (frame.isDict) {
            const Header keyHeader = header(ref(frame.refs, i));
            const std::string key = stringValue(keyHeader);
            const std::uint32_t keyElement = nameNode("key");
            if (!key.empty())
                m_tree.link(keyElement, XmlTree::kNone, textNode(key));
            appendTo(frame, keyElement);
            const std::uint64_t value = ref(frame.refs, frame.count + i);
            addValue(m_stack.back(), value); // may push a frame: take no reference past this call
        } else {
            addValue(frame, ref(frame.refs, i));
        }
    }
}

// Runs the reader and turns each kind of failure into a message in error, returning nullptr.
// length_error and bad_alloc come from the tree's growing storage.
std::unique_ptr<XmlTree> BinaryPlistReader::parse(const QByteArray &bytes, QString *error)
{
    auto tree = std::make_unique<XmlTree>();
    tree->setSourceFormat(XmlTree::SourceFormat::Binary);
    try {
        Impl(*tree, bytes).run();
    } catch (const Malformed &e) {
        if (error)
            *error = QStringLiteral("the binary property list is damaged: %1").arg(QString::fromUtf8(e.what()));
        return nullptr;
    } catch (const BeyondLimits &e) {
        if (error)
            *error = QStringLiteral("the binary property list cannot be read: %1").arg(QString::fromUtf8(e.what()));
        return nullptr;
    } catch (const std::length_error &) {
        if (error)
            *error = QStringLiteral("the binary property list holds a value too long to read");
        return nullptr;
    } catch (const std::bad_alloc &) {
        if (error)
            *error = QStringLiteral("not enough memory to read the binary property list");
        return nullptr;
    }
    return tree;
}

} // namespace tidybook
