// The order of two texts, two addresses and two items.
#include "SortTestSupport.h"

#include "ReferenceSort.h"
#include "TestSupport.h"

#include "platform/CaseFolding.h"
#include "prefs/Settings.h"
#include "sort/SortKeys.h"
#include "sort/Sorter.h"

#include <random>

using namespace tidybook;
using tidybook::sorttest::SortTest;

namespace {

int qtCompare(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return (c > 0) - (c < 0);
}

} // namespace

TEST(CaseFolding, FoldsEachCharacterFullyWithoutLocaleRules)
{
    struct Case
    {
        QString a, b;
        int expected;
    };
    const Case cases[] = {
        {QStringLiteral("Émile"), QStringLiteral("émile"), 0},
        {QStringLiteral("apple"), QStringLiteral("APPLE"), 0},
        {QStringLiteral("a"), QStringLiteral("B"), -1},
        {QStringLiteral("Z"), QStringLiteral("a"), 1},
        {QStringLiteral(""), QStringLiteral("a"), -1}, // the empty key sorts first
        {QStringLiteral("ab"), QStringLiteral("AB c"), -1},
        // Full folding: "ß" and "ẞ" fold to "ss", ligatures to their letters, "İ" to "i" + dot.
        {QStringLiteral("Straße"), QStringLiteral("STRASSE"), 0},
        {QStringLiteral("STRAẞE"), QStringLiteral("strasse"), 0},
        {QStringLiteral("ﬁle"), QStringLiteral("FILE"), 0},
        {QStringLiteral("İ"), QStringLiteral("i\u0307"), 0},
        {QStringLiteral("İ"), QStringLiteral("i"), 1}, // no Turkish rules: the dot stays
        {QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("σίσυφος"), 0}, // final sigma folds to sigma
        {QString::fromUcs4(U"\U00010400x"), QString::fromUcs4(U"\U00010428X"), 0}, // Deseret, beyond 16 bits
        {QStringLiteral("e\u0301"), QStringLiteral("é"), -1}, // no normalisation: decomposed differs
        {QStringLiteral("10"), QStringLiteral("9"), -1},      // no numeric order
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toStdString() + " vs " + c.b.toStdString());
        EXPECT_EQ(compareIgnoringCase(c.a, c.b), c.expected);
        EXPECT_EQ(compareFolded(caseFolded(c.a), caseFolded(c.b)), c.expected);
    }

    // Where no character expands, full folding orders as Qt's own case-insensitive comparison:
    // random texts of cased letters and surrogate pairs. (A lone surrogate, which no text read
    // from a file can hold, orders by its unit there and by its value here.)
    const std::u32string alphabet = U"aAbBıiIσςΣ\u00C5\u212B\U00010400\U00010428\U0001E900\U0001E922xyz";
    std::mt19937 random(7);
    const auto text = [&] {
        QString s;
        const int n = static_cast<int>(random() % 6);
        for (int i = 0; i < n; ++i)
            s += QString::fromUcs4(&alphabet[random() % alphabet.size()], 1);
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const QString a = text();
        const QString b = text();
        ASSERT_EQ(compareFolded(caseFolded(a), caseFolded(b)), qtCompare(a, b)) << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(IgnoredPhrases, AreRemovedWhereverTheyOccurCaseInsensitively)
{
    struct Case
    {
        QStringList phrases;
        QString text, expected;
    };
    const QStringList the{QStringLiteral("The ")};
    const QStringList theA{QStringLiteral("The "), QStringLiteral("A ")};
    const Case cases[] = {
        {the, QStringLiteral("The Zoo"), QStringLiteral("Zoo")},
        {the, QStringLiteral("Theatre"), QStringLiteral("Theatre")},
        {the, QStringLiteral("Into The Wild"), QStringLiteral("Into Wild")},
        {the, QStringLiteral("THE END the end"), QStringLiteral("END end")},
        {theA, QStringLiteral("The Beatles"), QStringLiteral("Beatles")},
        {theA, QStringLiteral("Data Analysis"), QStringLiteral("DatAnalysis")},
        // A later phrase sees what the earlier ones left: "tA " only becomes "A " once "he " is gone.
        {{QStringLiteral("he "), QStringLiteral("A ")}, QStringLiteral("tA he X"), QStringLiteral("tX")},
        {{QString(), QStringLiteral("x")}, QStringLiteral("axb"), QStringLiteral("ab")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        gIgnoredPrefixes = c.phrases;
        EXPECT_EQ(FilterName(c.text), c.expected);
        EXPECT_EQ(PhraseFilter(c.phrases).filteredAndFolded(c.text), caseFolded(c.expected));
    }
    gIgnoredPrefixes.clear();
}

TEST_F(SortTest, AddressesCompareByHostLabelsFromTheRightThenPath)
{
    struct Case
    {
        const char *a, *b;
        int expected;
    };
    const Case cases[] = {
        {"https://zzz.example.com/", "https://aaa.example.org/", -1}, // the last label first
        {"http://Example.COM/Path", "https://example.com/path", 0},    // scheme and case take no part
        {"https://user@example.com:8080/a?q=1#f", "http://example.com/a", 0},
        {"https://example.com/", "https://www.example.com/", -1}, // a label left over goes after
        {"https://b.example.com/", "https://a.example.com/", 1},
        {"https://example.com/a/b", "https://example.com/a/c", -1},
        {"https://example.com", "https://example.com/", -1}, // no path before "/"
        {"https://example.com/%41", "https://example.com/a", 0}, // paths are compared decoded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(CompareByDomainHostPath(a, b), c.expected);
        EXPECT_EQ(CompareByDomainHostPath(b, a), -c.expected);
        EXPECT_EQ(reference::compareByDomainHostPath(a, b), c.expected);
    }
    EXPECT_EQ(gnFailURL + gnFailHost, 0);
}

TEST_F(SortTest, AddressesWithoutHostOrThatDoNotParseGoFirstAndAreCountedPerComparison)
{
    struct Case
    {
        const char *a, *b;
        int expected, urlFailures, hostFailures;
        const char *logged;
    };
    const Case cases[] = {
        {"file:///Users/demo/page.html", "https://example.com/", -1, 0, 1, "Failed to get host for file:///Users/demo/page.html\n"},
        {"https://example.com/", "file:///Users/demo/page.html", 1, 0, 1, "Failed to get host for file:///Users/demo/page.html\n"},
        {"mailto:someone@example.com", "https://example.com/", -1, 0, 1, "Failed to get host for mailto:someone@example.com\n"},
        {"http://exa mple.com/", "https://example.com/", -1, 1, 0, "Failed to get url for http://exa mple.com/\n"},
        {"https://example.com/", "http://[oops/", 1, 1, 0, "Failed to get url for http://[oops/\n"},
        {"", "https://example.com/", -1, 1, 0, "Failed to get url for \n"},
        // Both fail: the first goes first; an address that does not parse beats one without host.
        {"file:///a", "http://exa mple.com/", 1, 1, 0, "Failed to get url for http://exa mple.com/\n"},
        {"file:///a", "file:///b", -1, 0, 1, "Failed to get host for file:///a\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        gnFailURL = gnFailHost = 0;
        test::LogCapture log(4);
        EXPECT_EQ(CompareByDomainHostPath(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
        EXPECT_EQ(gnFailURL, c.urlFailures);
        EXPECT_EQ(gnFailHost, c.hostFailures);
        EXPECT_EQ(log.texts(), QStringList{QString::fromUtf8(c.logged)});
        // Counted again at every comparison.
        EXPECT_EQ(CompareByDomainHostPath(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
        EXPECT_EQ(gnFailURL + gnFailHost, 2);
    }
    gnFailURL = gnFailHost = 0;
    test::LogCapture quiet(3);
    CompareByDomainHostPath(QStringLiteral("file:///a"), QStringLiteral("https://example.com/"));
    EXPECT_TRUE(quiet.records().isEmpty());
    EXPECT_EQ(gnFailHost, 1);
}

TEST_F(SortTest, ItemsCompareByTheChosenKey)
{
    using sorttest::bookmark;
    using sorttest::folder;
    load(sorttest::bookmarksFile({folder(QStringLiteral("C"),
                                         {bookmark(QStringLiteral("Zeta"), QStringLiteral("http://example.com/")),
                                          bookmark(QStringLiteral("alpha"), QStringLiteral("https://example.com/")),
                                          folder(QStringLiteral("Middle"), {}),
                                          bookmark(QStringLiteral("no address"), QStringLiteral("https://zzz.example.org/")),
                                          QByteArray("<dict><key>Comment</key><string>no key</string></dict>")})}));
    const std::vector<XmlNode> items = tree().children(list(QStringLiteral("C")));
    const XmlNode zeta = items[0], alpha = items[1], middle = items[2], other = items[3], keyless = items[4];
    struct Case
    {
        int sortBy;
        bool foldersAtTop;
        XmlNode a, b;
        int expected;
    };
    const Case cases[] = {
        {kSortByTitle, false, zeta, alpha, 1},
        {kSortByTitle, false, middle, zeta, -1},
        {kSortByTitle, true, zeta, middle, 1},
        {kSortByURL, true, zeta, alpha, -1},  // "http:" before "https:"
        {kSortByDomainHostPath, true, zeta, alpha, 0}, // same host and path
        {kSortByDomainHostPath, true, alpha, other, -1},
        {kSortByTitle, true, keyless, alpha, 0},       // an item without key equals everything...
        {kSortByTitle, true, keyless, middle, 1},      // ...except that folders go first
        {kSortByTitle, false, keyless, middle, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "by " << c.sortBy << " folders at top " << c.foldersAtTop);
        gSortBy = c.sortBy;
        gPutFoldersAtTop = c.foldersAtTop;
        EXPECT_EQ(CompareBranches(c.a, c.b), c.expected);
        EXPECT_EQ(CompareBranches(c.b, c.a), -c.expected);
        EXPECT_EQ(reference::compareBranches(c.a, c.b), c.expected);
    }
}
