/*
 * Tests GetTargetString and AnalyzeString on plist-shaped trees parsed by XmlReader.
 * GetTargetString gives the text an item is sorted by, along with whether the item is a folder and
 * the last text node it read. A bookmark answers with its title or its address, while a folder
 * answers with its Title for every sort key. Text split by entity references is joined, and an
 * empty name still counts a failure in gnFailTitleChild. AnalyzeString moves a TargetProximity
 * state along the key and value nodes, and the globals it shares are reset in SetUp.
 */
#include "bookmarks/BookmarkWalk.h"
#include "plist/XmlReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tidybook;

namespace {

class BookmarkWalk : public ::testing::Test
{
protected:
    // The walk keeps its state and failure counters in globals, so each test starts them from none
    // and zero or one test's counts would show in the next.
    void SetUp() override
    {
        gTargetProximity = kProximityNone;
        gnFailTitleChild = gnFailTitleNode = gnFailTitleString = 0;
    }

    // The first element of the parsed text.
    XmlNode item(const QByteArray &xml)
    {
        QString error;
        m_tree = XmlReader::parse(xml, &error);
        EXPECT_TRUE(m_tree) << error.toStdString();
        for (XmlNode c = m_tree->root().firstChild(); c; c = c.nextSibling())
            if (c.kind() == XmlNodeKind::Element)
                return c;
        return XmlNode();
    }

    std::unique_ptr<XmlTree> m_tree;
};

// A leaf bookmark: its title sits inside URIDictionary under a lowercase "title", and its address
// is in URLString.
const QByteArray kBookmark = "<dict><key>URIDictionary</key><dict><key>title</key><string>Example</string></dict>"
                             "<key>URLString</key><string>https://example.com/a</string>"
                             "<key>WebBookmarkType</key><string>WebBookmarkTypeLeaf</string></dict>";

} // namespace

// A bookmark gives its title for the title sort, and its full URLString for both the address sort
// and the domain sort. A folder gives its Title for all three keys and is flagged as a folder.
TEST_F(BookmarkWalk, BookmarkYieldsTitleOrAddressAndFolderItsNameWhateverTheKey)
{
    const XmlNode bookmark = item(kBookmark);
    EXPECT_EQ(GetTargetString(bookmark, kSortByTitle).text, QStringLiteral("Example"));
    EXPECT_EQ(GetTargetString(bookmark, kSortByURL).text, QStringLiteral("https://example.com/a"));
    EXPECT_EQ(GetTargetString(bookmark, kSortByDomainHostPath).text, QStringLiteral("https://example.com/a"));
    EXPECT_FALSE(GetTargetString(bookmark, kSortByURL).isFolder);

    const XmlNode folder = item("<dict><key>Children</key><array>" + kBookmark + "</array>"
                                "<key>Title</key><string>News</string></dict>");
    for (const int by : {kSortByTitle, kSortByURL, kSortByDomainHostPath}) {
        const TargetString t = GetTargetString(folder, by);
        EXPECT_EQ(t.text, QStringLiteral("News"));
        EXPECT_TRUE(t.isFolder);
    }
}

// "News &amp; Weather" parses as text, an entity reference and text; the joined text has the "&",
// and lastTextNode is the final piece " Weather". A lone "&lt;" leaves the reference itself as the
// last node. For an entity declared in the DOCTYPE, kUnknownEntityMarker takes its place in the
// text, and the last node's text is the name "e".
TEST_F(BookmarkWalk, JoinsTextAndEntityReferences)
{
    const XmlNode folder = item("<dict><key>Title</key><string>News &amp; Weather</string></dict>");
    TargetString t = GetTargetString(folder, kSortByTitle);
    EXPECT_EQ(t.text, QStringLiteral("News & Weather"));
    EXPECT_EQ(t.lastTextNode.kind(), XmlNodeKind::Text);
    EXPECT_EQ(t.lastTextNode.text(), QStringLiteral(" Weather"));

    t = GetTargetString(item("<dict><key>Title</key><string>&lt;</string></dict>"), kSortByTitle);
    EXPECT_EQ(t.text, QStringLiteral("<"));
    EXPECT_EQ(t.lastTextNode.kind(), XmlNodeKind::EntityReference);

    t = GetTargetString(item("<!DOCTYPE x [<!ENTITY e 'y'>]><dict><key>Title</key><string>a&e;</string></dict>"), kSortByTitle);
    EXPECT_EQ(t.text, QStringLiteral("a") + QLatin1String(kUnknownEntityMarker));
    EXPECT_EQ(t.lastTextNode.text(), QStringLiteral("e"));
}

// An empty string element gives a present but empty text and no text node, and gnFailTitleChild
// goes from 0 to 1.
TEST_F(BookmarkWalk, EmptyNameIsFoundButCountsAFailure)
{
    const TargetString t = GetTargetString(item("<dict><key>Title</key><string></string></dict>"), kSortByTitle);
    ASSERT_TRUE(t.text.has_value());
    EXPECT_TRUE(t.text->isEmpty());
    EXPECT_TRUE(t.lastTextNode.isNull());
    EXPECT_TRUE(t.isFolder);
    EXPECT_EQ(gnFailTitleChild, 1);
}

// The inner folder's Title is inside the Children array and is not taken; the walk reaches "Outer"
// after the array.
TEST_F(BookmarkWalk, StepsOverTheItemListToAFolderNameAfterIt)
{
    const XmlNode folder = item("<dict><key>Children</key><array><dict><key>Title</key><string>Inner</string></dict>"
                                "</array><key>Title</key><string>Outer</string></dict>");
    EXPECT_EQ(GetTargetString(folder, kSortByTitle).text, QStringLiteral("Outer"));
}

// The loose string is passed over, and the first dict, the leaf, answers with "Example". An array
// holding only strings has no target at all.
TEST_F(BookmarkWalk, AnArrayAnswersWithItsFirstItemsTarget)
{
    const XmlNode array = item("<array><string>loose</string>" + kBookmark
                               + "<dict><key>Title</key><string>F</string></dict></array>");
    EXPECT_EQ(GetTargetString(array, kSortByTitle).text, QStringLiteral("Example"));
    EXPECT_FALSE(GetTargetString(item("<array><string>x</string></array>"), kSortByTitle).text.has_value());
}

// Trace: from none, a key node gives AtKey, a Title element gives AtTitleKey, and a string gives
// AtFolderTitle, each returning 1. An array returns 0 and drops back to none. A string met at none
// returns 1 but leaves the state at none.
TEST_F(BookmarkWalk, AnalyzeStringFollowsTheKeyValueSequence)
{
    const auto tree = XmlReader::parse("<r><key/><array/><string/></r>", nullptr);
    const XmlNode key = tree->root().firstChild().firstChild();
    const XmlNode array = key.nextSibling();
    const XmlNode string = array.nextSibling();
    const auto titleTree = XmlReader::parse("<Title/>", nullptr);
    const XmlNode title = titleTree->root().firstChild();
    TargetProximity state = kProximityNone;
    EXPECT_EQ(AnalyzeString(state, key), 1);
    EXPECT_EQ(state, kProximityAtKey);
    EXPECT_EQ(AnalyzeString(state, title), 1);
    EXPECT_EQ(state, kProximityAtTitleKey);
    EXPECT_EQ(AnalyzeString(state, string), 1);
    EXPECT_EQ(state, kProximityAtFolderTitle);
    EXPECT_EQ(AnalyzeString(state, array), 0);
    EXPECT_EQ(state, kProximityNone);
    EXPECT_EQ(AnalyzeString(state, string), 1);
    EXPECT_EQ(state, kProximityNone);
}
