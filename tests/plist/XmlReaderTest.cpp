/*
 * Tests XmlReader::parse, which turns bytes into a tree of text, entity-reference, element,
 * comment and CDATA nodes, or returns null and writes a reason. They also test XmlTree's writing
 * and editing. The tests walk children through firstChild and nextSibling and compare them as
 * compact "kind:text" lists. They check that malformed or over-deep input is refused, that toXml
 * round-trips to a fixed point, and that remove, insertSiblingAfter and sortChildren relink the
 * child list.
 */
#include "plist/XmlReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace tidybook;

namespace {

// With no error pointer from the caller, a local scratch string takes the reason, so
// XmlReader::parse is always handed somewhere to write it.
std::unique_ptr<XmlTree> parse(const QByteArray &xml, QString *error = nullptr)
{
    QString scratch;
    return XmlReader::parse(xml, error ? error : &scratch);
}

// The children of a node as "kind:string" items, for compact expectations.
QStringList shape(XmlNode node)
{
    QStringList out;
    for (XmlNode c = node.firstChild(); c; c = c.nextSibling()) {
        // Kinds not listed map to "other", so an unexpected node shows up in a failed expectation
        // instead of being silently skipped.
        const char *kind = c.kind() == XmlNodeKind::Text              ? "text"
                           : c.kind() == XmlNodeKind::EntityReference ? "entity"
                           : c.kind() == XmlNodeKind::Element         ? "element"
                           : c.kind() == XmlNodeKind::Comment         ? "comment"
                           : c.kind() == XmlNodeKind::CData           ? "cdata"
                                                                      : "other";
        out << QString::fromLatin1(kind) + u':' + c.text();
    }
    return out;
}

// Returns the first element child of the tree's root, passing over any non-element nodes before
// it; if there is none, it returns a default XmlNode.
XmlNode rootElement(const XmlTree &tree)
{
    for (XmlNode c = tree.root().firstChild(); c; c = c.nextSibling())
        if (c.kind() == XmlNodeKind::Element)
            return c;
    return XmlNode();
}

} // namespace

TEST(XmlReader, KeepsEntityReferencesAsNodesAndDecodesCharacterReferences)
{
    const auto tree = parse("<string>News &amp; Weather &#233;t&#xE9; &foo;</string>");
    ASSERT_TRUE(tree);
    // Named references such as &amp; and the undeclared &foo; stay separate nodes holding just the
    // name. Numeric references like &#233; and &#xE9; are decoded and merged into the neighbouring
    // text, giving one " Weather été " node.
    EXPECT_EQ(shape(rootElement(*tree)),
              (QStringList{QStringLiteral("text:News "), QStringLiteral("entity:amp"),
                           QStringLiteral("text: Weather \u00e9t\u00e9 "), QStringLiteral("entity:foo")}));
}

TEST(XmlReader, DropsWhitespaceBetweenElementsButKeepsItInsideValues)
{
    const auto tree = parse("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Title</key>\n\t"
                            "<string> </string>\n\t<key>x</key>\n\t<string>&lt; &gt;</string>\n</dict>\n</plist>\n");
    ASSERT_TRUE(tree);
    const XmlNode dict = rootElement(*tree).firstChild();
    // Only the four elements remain: the newlines and tabs between tags produce no text nodes.
    EXPECT_EQ(shape(dict), (QStringList{QStringLiteral("element:key"), QStringLiteral("element:string"),
                                        QStringLiteral("element:key"), QStringLiteral("element:string")}));
    // The single space inside <string> is content, so it survives as a text node.
    EXPECT_EQ(shape(dict.firstChild().nextSibling()), QStringList{QStringLiteral("text: ")});
    EXPECT_EQ(shape(dict.lastChild()),
              (QStringList{QStringLiteral("entity:lt"), QStringLiteral("text: "), QStringLiteral("entity:gt")}));
    // For an element, text() yields its tag name, and attributes() returns the attribute source as
    // written.
    EXPECT_EQ(rootElement(*tree).text(), QStringLiteral("plist"));
    EXPECT_EQ(tree->attributes(rootElement(*tree)), "version=\"1.0\"");
}

TEST(XmlReader, AcceptsOtherWritersLayouts)
{
    const QByteArray cases[] = {
        "\xEF\xBB\xBF<plist><dict/></plist>",                                           // byte order mark
        "<dict>\r\n  <key>a</key>\r\n  <string>b</string>\r\n</dict>",                  // CRLF, spaces, no plist
        "<!DOCTYPE plist [ <!ENTITY e \"x\"> <!-- ] --> ]><plist><string>&e;</string></plist>", // internal subset
        "<plist><string>\x0b\x01 control</string></plist>",                              // raw control characters
        "<plist><string><![CDATA[<a & b>]]></string><!-- note --></plist>",
        "<plist><data></data></plist>",
    };
    for (const QByteArray &xml : cases) {
        QString error;
        // On failure the offending input and the parser's reason are printed together.
        EXPECT_TRUE(parse(xml, &error)) << xml.toStdString() << ": " << error.toStdString();
    }
}

TEST(XmlReader, RefusesMalformedInputWithAReason)
{
    const QByteArray cases[] = {
        "",
        "   \n",
        "<plist><dict>",
        "<plist><dict></plist>",
        "<a></b>",
        "<a/><b/>",
        "<a/>trailing text",
        "text before<a/>",
        QByteArray("<a>\0</a>", 8),
        QByteArray("\0\1\2\3garbage", 11),
        "<a>\xC3\x28</a>",
        "<a>\xED\xA0\x80</a>",
        "<a>&</a>",
        "<a>&amp</a>",
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#x110000;</a>",
        "<a>&#12a;</a>",
        "<a><!-- open</a>",
        "<a><![CDATA[ open</a>",
        "<?xml version='1.0'",
        "<!DOCTYPE plist [ <a/>",
        "<a b=c/>",
        "<a b=\"c/>",
        "<",
        "<1a/>",
        "</a>",
        "<a></a></a>",
    };
    for (const QByteArray &xml : cases) {
        QString error;
        // Every case must both fail and leave a non-empty reason. The cases include unclosed or
        // mismatched tags, two roots, text outside the root, NUL bytes, invalid UTF-8, bad
        // references, unterminated constructs and unquoted attributes.
        EXPECT_FALSE(parse(xml, &error)) << xml.toStdString();
        EXPECT_FALSE(error.isEmpty()) << xml.toStdString();
    }
}

TEST(XmlReader, LimitsNestingWithoutExhaustingTheStack)
{
    const int deep = 100000;
    QByteArray xml;
    for (int i = 0; i < deep; ++i)
        xml += "<array>";
    for (int i = 0; i < deep; ++i)
        xml += "</array>";
    QString error;
    // 100000 nested arrays must be refused with a message mentioning "deep" instead of overflowing
    // the stack.
    EXPECT_FALSE(parse(xml, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("deep"))) << error.toStdString();

    QByteArray allowed;
    for (int i = 0; i < XmlReader::kMaxDepth; ++i)
        allowed += "<array>";
    for (int i = 0; i < XmlReader::kMaxDepth; ++i)
        allowed += "</array>";
    // Nesting exactly kMaxDepth arrays is still accepted.
    EXPECT_TRUE(parse(allowed));
}

TEST(XmlReader, ReadsAFiftyMegabyteText)
{
    QByteArray xml = "<plist><string>";
    // 50 * 1024 * 1024 = 52,428,800 bytes, which must come back as one text node of that many
    // characters.
    xml += QByteArray(50 * 1024 * 1024, 'x');
    xml += "</string></plist>";
    const auto tree = parse(xml);
    ASSERT_TRUE(tree);
    EXPECT_EQ(rootElement(*tree).firstChild().firstChild().string().size(), 50u * 1024 * 1024);
}

TEST(XmlTree, WritesBackEntityReferencesAndUntouchedNodes)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist SYSTEM \"x.dtd\">\n"
                           "<plist version=\"1.0\"><dict><key>t</key><string>a &amp; b &foo; &#60;</string>"
                           "<!--c--><array/></dict></plist>";
    const auto tree = parse(xml);
    ASSERT_TRUE(tree);
    const QByteArray once = tree->toXml();
    // &#60; is written back as &lt;, while &amp; and &foo; are written back as the references they
    // were.
    EXPECT_TRUE(once.contains("<string>a &amp; b &foo; &lt;</string>")) << once.toStdString();
    EXPECT_TRUE(once.contains("<!DOCTYPE plist SYSTEM \"x.dtd\">"));
    EXPECT_TRUE(once.contains("<!--c--><array/>"));
    const auto again = parse(once);
    ASSERT_TRUE(again);
    // Reparsing the output and writing it again must give identical bytes, so toXml's output is a
    // fixed point.
    EXPECT_EQ(again->toXml(), once);
}

TEST(XmlTree, RemovesInsertsAndReordersChildren)
{
    const auto tree = parse("<array><a/><b/><c/></array>");
    ASSERT_TRUE(tree);
    const XmlNode array = rootElement(*tree);
    const XmlNode b = array.firstChild().nextSibling();
    tree->remove(b);
    // A removed node stays usable as a handle but reports that it is no longer in the tree.
    EXPECT_FALSE(b.isInTree());
    EXPECT_EQ(shape(array), (QStringList{QStringLiteral("element:a"), QStringLiteral("element:c")}));
    const XmlNode text = tree->createText(QStringLiteral(" (+)"));
    // createText makes a detached node, which insertSiblingAfter links in after c.
    tree->insertSiblingAfter(array.lastChild(), text);
    EXPECT_EQ(shape(array),
              (QStringList{QStringLiteral("element:a"), QStringLiteral("element:c"), QStringLiteral("text: (+)")}));
    // The descending comparison puts c before a, and the text node stays last.
    tree->sortChildren(array, [](XmlNode x, XmlNode y) { return x.string() > y.string(); });
    EXPECT_EQ(shape(array),
              (QStringList{QStringLiteral("element:c"), QStringLiteral("element:a"), QStringLiteral("text: (+)")}));
    // previousSibling links must be rebuilt by the sort: the node before the last one is now a.
    EXPECT_EQ(array.lastChild().previousSibling().text(), QStringLiteral("a"));
}
