#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QUtf8StringView>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tidybook {

// Node kinds, numbered as XML node type codes usually are.
enum class XmlNodeKind : std::uint8_t {
    Document = 1,
    Element = 2,
    ProcessingInstruction = 4,
    Comment = 5,
    Text = 6,
    CData = 7,
    EntityReference = 10,
    DocumentType = 11,
};

class XmlTree;

// A handle to one node of an XmlTree: cheap to copy, compared by identity. A default-constructed
// handle is null. Handles stay valid for the life of their tree, also after the node has been
// removed from it (it is then detached: isInTree() is false).
class XmlNode final
{
public:
    XmlNode() = default;

    bool isNull() const { return m_tree == nullptr; }
    explicit operator bool() const { return m_tree != nullptr; }

    XmlNodeKind kind() const;
    int typeCode() const { return static_cast<int>(kind()); }
    // The node's string: the element name, the text, the entity's name (without "&" and ";"),
    // a comment's or CDATA section's content, a processing instruction's or doctype's inner text.
    // The view is valid until the next change to the tree.
    std::string_view string() const;
    QString text() const { return QString::fromUtf8(string().data(), static_cast<qsizetype>(string().size())); }
    bool isElement(std::string_view name) const { return kind() == XmlNodeKind::Element && string() == name; }

    XmlNode parent() const;
    XmlNode firstChild() const;
    XmlNode lastChild() const;
    XmlNode nextSibling() const;
    XmlNode previousSibling() const;
    // Whether the node can still be reached from the document node.
    bool isInTree() const;

    XmlTree *tree() const { return m_tree; }
    std::uint32_t index() const { return m_index; }

    bool operator==(const XmlNode &other) const = default;

private:
    friend class XmlTree;
    XmlNode(XmlTree *tree, std::uint32_t index) : m_tree(tree), m_index(index) {}

    XmlTree *m_tree = nullptr;
    std::uint32_t m_index = 0;
};

inline size_t qHash(const XmlNode &node, size_t seed = 0)
{
    return qHashMulti(seed, node.tree(), node.index());
}

// A property list as an XML tree: a document node whose children are the prologue nodes and
// the outer element. Element names are the node strings; attributes are kept as raw text beside
// them. Named entity references are nodes of their own. One owner; whoever works on the tree
// holds XmlNode handles into it.
class XmlTree final
{
public:
    enum class SourceFormat { Xml, Binary };

    XmlTree();
    XmlTree(const XmlTree &) = delete;
    XmlTree &operator=(const XmlTree &) = delete;

    XmlNode root() const { return node(0); }
    XmlNode node(std::uint32_t index) const { return XmlNode(const_cast<XmlTree *>(this), index); }
    std::uint32_t nodeCount() const { return static_cast<std::uint32_t>(m_nodes.size()); }

    SourceFormat sourceFormat() const { return m_sourceFormat; }
    // About the size of the tree's XML text, for reserving output buffers.
    qsizetype sizeHint() const
    {
        return m_source.size() + static_cast<qsizetype>(m_arena.size()) + static_cast<qsizetype>(m_nodes.size()) * 8 + 4096;
    }
    void setSourceFormat(SourceFormat format) { m_sourceFormat = format; }

    // Raw attribute text of an element ("version=\"1.0\""), empty when it has none.
    std::string_view attributes(XmlNode element) const;

    // Building and changing the tree.
    XmlNode createNode(XmlNodeKind kind, std::string_view string);
    XmlNode createText(const QString &text);
    void appendChild(XmlNode parent, XmlNode child);
    // Inserts the detached node newNode right after existing, under the same parent.
    void insertSiblingAfter(XmlNode existing, XmlNode newNode);
    // Detaches the node (and its subtree) from its parent.
    void remove(XmlNode node);
    // How many times a node joined or left the tree through the three calls above: while it
    // stays the same, the tree holds the same nodes (reordering and sorting do not count).
    std::uint64_t membershipChanges() const { return m_membershipChanges; }
    // Puts the children of parent in the given order; order must hold exactly its children.
    void reorderChildren(XmlNode parent, const std::vector<XmlNode> &order);
    // Sorts the children of parent in place, stable, by the strict ordering less.
    void sortChildren(XmlNode parent, const std::function<bool(XmlNode, XmlNode)> &less);
    std::vector<XmlNode> children(XmlNode parent) const;

    // The whole tree as XML text: entity references written back as references, every other
    // node as it was read (whitespace between elements, which the reader drops, is not restored).
    QByteArray toXml() const;

private:
    friend class XmlNode;
    friend class XmlReader;
    friend class BinaryPlistReader;

    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kArenaBit = 0x80000000u;
    static constexpr std::uint32_t kMaxStringLength = (1u << 28) - 1;

    struct Record
    {
        std::uint32_t parent = kNone;
        std::uint32_t firstChild = kNone;
        std::uint32_t nextSibling = kNone;
        std::uint32_t previousSibling = kNone;
        std::uint32_t stringOffset = 0; // into the source bytes, or the arena when kArenaBit is set
        std::uint32_t lengthAndKind = 0; // length << 4 | kind
    };

    const Record &record(std::uint32_t index) const { return m_nodes[index]; }
    Record &record(std::uint32_t index) { return m_nodes[index]; }
    std::string_view stringOf(const Record &r) const;
    std::uint32_t lastChildIndex(std::uint32_t parent) const;

    // Low-level building used by the readers: a new node with a string that lies in the source
    // bytes (offset, length) or is copied into the arena.
    std::uint32_t addSourceNode(XmlNodeKind kind, std::uint32_t offset, std::uint32_t length);
    std::uint32_t addArenaNode(XmlNodeKind kind, std::string_view string);
    void link(std::uint32_t parent, std::uint32_t previousSibling, std::uint32_t child);

    std::vector<Record> m_nodes;
    QByteArray m_source;
    std::string m_arena;
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> m_attributes; // offset, length in source
    SourceFormat m_sourceFormat = SourceFormat::Xml;
    std::uint64_t m_membershipChanges = 0;
};

// The accessors every walk calls, inline: they run for each node of every walk.
inline XmlNodeKind XmlNode::kind() const
{
    return static_cast<XmlNodeKind>(m_tree->record(m_index).lengthAndKind & 0xFu);
}

inline std::string_view XmlNode::string() const { return m_tree->stringOf(m_tree->record(m_index)); }

inline XmlNode XmlNode::parent() const
{
    const std::uint32_t p = m_tree->record(m_index).parent;
    return p == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, p);
}

inline XmlNode XmlNode::firstChild() const
{
    const std::uint32_t c = m_tree->record(m_index).firstChild;
    return c == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, c);
}

inline XmlNode XmlNode::nextSibling() const
{
    const std::uint32_t n = m_tree->record(m_index).nextSibling;
    return n == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, n);
}

inline XmlNode XmlNode::previousSibling() const
{
    const std::uint32_t n = m_tree->record(m_index).previousSibling;
    return n == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, n);
}

inline std::string_view XmlTree::stringOf(const Record &r) const
{
    const std::uint32_t length = r.lengthAndKind >> 4;
    if (length == 0)
        return std::string_view();
    if (r.stringOffset & kArenaBit)
        return std::string_view(m_arena.data() + (r.stringOffset & ~kArenaBit), length);
    return std::string_view(m_source.constData() + r.stringOffset, length);
}

} // namespace tidybook

template<>
struct std::hash<tidybook::XmlNode>
{
    size_t operator()(const tidybook::XmlNode &node) const noexcept
    {
        return std::hash<const void *>()(node.tree()) ^ (static_cast<size_t>(node.index()) * 0x9E3779B97F4A7C15ull);
    }
};
