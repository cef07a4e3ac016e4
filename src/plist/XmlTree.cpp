/*
 * Stores an XML document as a flat vector of node records linked by index through parent,
 * first-child and sibling fields, with index 0 always the document node. Each node's string is a
 * view either into the source bytes the reader kept or into an append-only arena, and the top bit
 * of the record's offset tells which. The readers build the tree with addSourceNode or
 * addArenaNode followed by link. Later edits go through appendChild, insertSiblingAfter, remove
 * and the reordering calls, which only relink records, so records are never freed and indices stay
 * stable. toXml follows the links to write the text back.
 */
#include "plist/XmlTree.h"

#include <algorithm>
#include <stdexcept>

namespace tidybook {

// ---- XmlNode ----

XmlNode XmlNode::lastChild() const
{
    // lastChildIndex walks the sibling chain from the first child, so this costs one step per
    // child; kNone becomes a null handle.
    const std::uint32_t c = m_tree->lastChildIndex(m_index);
    return c == XmlTree::kNone ? XmlNode() : XmlNode(m_tree, c);
}

bool XmlNode::isInTree() const
{
    // Climbs parent links: reaching index 0 (the document) means attached, while meeting kNone on
    // the way means the node or one of its ancestors was removed. The document itself counts as in
    // the tree.
    std::uint32_t i = m_index;
    while (i != 0) {
        i = m_tree->record(i).parent;
        if (i == XmlTree::kNone)
            return false;
    }
    return true;
}

// ---- XmlTree ----

XmlTree::XmlTree()
{
    // The document record has length 0, so its string is empty, and it must be the first record
    // because every walk and isInTree start from index 0.
    Record document;
    document.lengthAndKind = static_cast<std::uint32_t>(XmlNodeKind::Document);
    m_nodes.push_back(document);
}

std::uint32_t XmlTree::lastChildIndex(std::uint32_t parent) const
{
    std::uint32_t c = m_nodes[parent].firstChild;
    if (c == kNone)
        return kNone;
    while (m_nodes[c].nextSibling != kNone)
        c = m_nodes[c].nextSibling;
    return c;
}

std::uint32_t XmlTree::addSourceNode(XmlNodeKind kind, std::uint32_t offset, std::uint32_t length)
{
    Record r;
    r.stringOffset = offset;
    // The length takes the upper 28 bits and the kind the lower four; every XmlNodeKind code is
    // below 16.
    r.lengthAndKind = (length << 4) | static_cast<std::uint32_t>(kind);
    m_nodes.push_back(r);
    return static_cast<std::uint32_t>(m_nodes.size() - 1);
}

std::uint32_t XmlTree::addArenaNode(XmlNodeKind kind, std::string_view string)
{
    // Two bounds apply. The length must fit the 28 bits left in lengthAndKind, and the arena's end
    // must stay below kArenaBit so an offset never reaches the flag bit. For example, an arena of
    // 0x7FFFFFF0 bytes cannot take a 16-byte string, because 0x7FFFFFF0 + 16 equals kArenaBit.
    if (string.size() > kMaxStringLength || m_arena.size() + string.size() >= kArenaBit)
        throw std::length_error("string too long for the bookmark tree");
    Record r;
    // The offset is the arena's size before the append, tagged with kArenaBit so that stringOf
    // reads it from the arena.
    r.stringOffset = static_cast<std::uint32_t>(m_arena.size()) | kArenaBit;
    r.lengthAndKind = (static_cast<std::uint32_t>(string.size()) << 4) | static_cast<std::uint32_t>(kind);
    m_arena.append(string);
    m_nodes.push_back(r);
    return static_cast<std::uint32_t>(m_nodes.size() - 1);
}

void XmlTree::link(std::uint32_t parent, std::uint32_t previousSibling, std::uint32_t child)
{
    // Links child as the new last child: nextSibling becomes kNone and no following sibling is
    // patched, so previousSibling must be the parent's current last child, or kNone when the
    // parent has none.
    Record &c = m_nodes[child];
    c.parent = parent;
    c.previousSibling = previousSibling;
    c.nextSibling = kNone;
    if (previousSibling == kNone)
        m_nodes[parent].firstChild = child;
    else
        m_nodes[previousSibling].nextSibling = child;
}

std::string_view XmlTree::attributes(XmlNode element) const
{
    // Attribute text is kept per element index, and its offset uses the same kArenaBit tag to pick
    // the arena or the source bytes.
    const auto it = m_attributes.find(element.index());
    if (it == m_attributes.end())
        return std::string_view();
    if (it->second.first & kArenaBit)
        return std::string_view(m_arena.data() + (it->second.first & ~kArenaBit), it->second.second);
    return std::string_view(m_source.constData() + it->second.first, it->second.second);
}

XmlNode XmlTree::createNode(XmlNodeKind kind, std::string_view string)
{
    return node(addArenaNode(kind, string));
}

XmlNode XmlTree::createText(const QString &text)
{
    // The UTF-8 copy only has to live until addArenaNode has copied it into the arena.
    const QByteArray utf8 = text.toUtf8();
    return createNode(XmlNodeKind::Text, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void XmlTree::appendChild(XmlNode parent, XmlNode child)
{
    // Detaching first lets a node that is already in the tree be moved. The last child is looked
    // up after the removal, so moving a node to the end of its own parent links it correctly.
    remove(child);
    ++m_membershipChanges;
    link(parent.index(), lastChildIndex(parent.index()), child.index());
}

void XmlTree::insertSiblingAfter(XmlNode existing, XmlNode newNode)
{
    remove(newNode);
    ++m_membershipChanges;
    Record &e = m_nodes[existing.index()];
    if (e.parent == kNone)
        return; // A detached node has no siblings to insert among.
    Record &n = m_nodes[newNode.index()];
    n.parent = e.parent;
    n.previousSibling = existing.index();
    // The new node takes over existing's old next sibling, whose back link is patched next, so the
    // chain stays doubly linked.
    n.nextSibling = e.nextSibling;
    if (e.nextSibling != kNone)
        m_nodes[e.nextSibling].previousSibling = newNode.index();
    e.nextSibling = newNode.index();
}

void XmlTree::remove(XmlNode node)
{
    // Only the parent's and the siblings' links are patched; the node keeps its own children, so
    // its whole subtree leaves with it.
    Record &r = m_nodes[node.index()];
    if (r.parent == kNone)
        return;
    ++m_membershipChanges;
    if (r.previousSibling == kNone)
        m_nodes[r.parent].firstChild = r.nextSibling;
    else
        m_nodes[r.previousSibling].nextSibling = r.nextSibling;
    if (r.nextSibling != kNone)
        m_nodes[r.nextSibling].previousSibling = r.previousSibling;
    r.parent = r.previousSibling = r.nextSibling = kNone;
}

std::vector<XmlNode> XmlTree::children(XmlNode parent) const
{
    std::vector<XmlNode> result;
    // Returns a snapshot of handles; later relinking does not change the vector.
    for (std::uint32_t c = m_nodes[parent.index()].firstChild; c != kNone; c = m_nodes[c].nextSibling)
        result.push_back(node(c));
    return result;
}

void XmlTree::reorderChildren(XmlNode parent, const std::vector<XmlNode> &order)
{
    // Rebuilds the sibling chain from scratch in the given order. Parent fields are left as they
    // are, which is why order must hold exactly the parent's children. An empty order leaves the
    // parent childless.
    std::uint32_t previous = kNone;
    for (const XmlNode &child : order) {
        Record &c = m_nodes[child.index()];
        c.previousSibling = previous;
        if (previous == kNone)
            m_nodes[parent.index()].firstChild = child.index();
        else
            m_nodes[previous].nextSibling = child.index();
        previous = child.index();
    }
    if (previous == kNone)
        m_nodes[parent.index()].firstChild = kNone;
    else
        m_nodes[previous].nextSibling = kNone;
}

void XmlTree::sortChildren(XmlNode parent, const std::function<bool(XmlNode, XmlNode)> &less)
{
    std::vector<XmlNode> order = children(parent);
    // A stable sort keeps children that compare equal in their current order.
    std::stable_sort(order.begin(), order.end(), less);
    reorderChildren(parent, order);
}

namespace {

// Only &, < and > are escaped; this is used for text nodes only.
void appendEscaped(QByteArray &out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out.append("&amp;");
            break;
        case '<':
            out.append("&lt;");
            break;
        case '>':
            out.append("&gt;");
            break;
        default:
            out.append(c);
        }
    }
}

void appendView(QByteArray &out, std::string_view text)
{
    out.append(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QByteArray XmlTree::toXml() const
{
    QByteArray out;
    out.reserve(m_source.size() + static_cast<qsizetype>(m_arena.size()) + 1024);
    // Iterative walk: (node, entering) pairs, so that deep trees cannot exhaust the stack.
    std::vector<std::pair<std::uint32_t, bool>> stack;
    // Children are pushed and then reversed, so popping from the back visits them in document
    // order.
    for (std::uint32_t c = m_nodes[0].firstChild; c != kNone; c = m_nodes[c].nextSibling)
        stack.emplace_back(c, true);
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const auto [index, entering] = stack.back();
        stack.pop_back();
        const Record &r = m_nodes[index];
        const std::string_view s = stringOf(r);
        const auto kind = static_cast<XmlNodeKind>(r.lengthAndKind & 0xFu);
        if (!entering) {
            out.append("</");
            appendView(out, s);
            out.append('>');
            continue;
        }
        switch (kind) {
        case XmlNodeKind::Element: {
            out.append('<');
            appendView(out, s);
            const std::string_view attrs = attributes(node(index));
            if (!attrs.empty()) {
                out.append(' ');
                appendView(out, attrs);
            }
            // An element without children is written as an empty-element tag and gets no closing
            // entry on the stack.
            if (r.firstChild == kNone) {
                out.append("/>");
                break;
            }
            out.append('>');
            // The closing entry sits below the children, so it pops only after the whole subtree
            // has been written.
            stack.emplace_back(index, false);
            const size_t mark = stack.size();
            for (std::uint32_t c = r.firstChild; c != kNone; c = m_nodes[c].nextSibling)
                stack.emplace_back(c, true);
            std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
            break;
        }
        case XmlNodeKind::Text:
            appendEscaped(out, s);
            break;
        case XmlNodeKind::EntityReference:
            out.append('&');
            appendView(out, s);
            out.append(';');
            break;
        case XmlNodeKind::CData:
            out.append("<![CDATA[");
            appendView(out, s);
            out.append("]]>");
            break;
        case XmlNodeKind::Comment:
            out.append("<!--");
            appendView(out, s);
            out.append("-->");
            break;
        case XmlNodeKind::ProcessingInstruction:
            out.append("<?");
            appendView(out, s);
            out.append("?>");
            // Only a processing instruction directly under the document, such as the XML
            // declaration, is followed by a line break.
            if (r.parent == 0)
                out.append('\n');
            break;
        case XmlNodeKind::DocumentType:
            out.append("<!DOCTYPE ");
            appendView(out, s);
            out.append(">\n");
            break;
        case XmlNodeKind::Document:
            break;
        }
    }
    // The output always ends with a newline, even for an empty document.
    out.append('\n');
    return out;
}

} // namespace tidybook
