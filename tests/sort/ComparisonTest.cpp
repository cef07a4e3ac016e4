// The order of two texts, two addresses and two items.
#include "SortTestSupport.h"

#include "ReferenceSort.h"
#include "TestSupport.h"

#include "platform/CaseFolding.h"
#include "prefs/Settings.h"
#include "sort/SortKeys.h"
#include "sort/Sorter.h"

#include <QCollator>
#include <QLocale>

#include <functional>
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
        // Both fail: they compare by their text, case-insensitively. The failure counted and
        // told is the first one's, a failed parse before a missing host.
        {"file:///a", "http://exa mple.com/", -1, 1, 0, "Failed to get url for http://exa mple.com/\n"},
        {"file:///a", "file:///b", -1, 0, 1, "Failed to get host for file:///a\n"},
        {"file:///b", "FILE:///A", 1, 0, 1, "Failed to get host for file:///b\n"},
        {"FILE:///a", "file:///A", 0, 0, 1, "Failed to get host for FILE:///a\n"},
        {"http://b c/", "http://a b/", 1, 1, 0, "Failed to get url for http://b c/\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        gnFailURL = gnFailHost = 0;
        test::LogCapture log(4);
        EXPECT_EQ(CompareByDomainHostPath(a, b), c.expected);
        EXPECT_EQ(gnFailURL, c.urlFailures);
        EXPECT_EQ(gnFailHost, c.hostFailures);
        EXPECT_EQ(log.texts(), QStringList{QString::fromUtf8(c.logged)});
        // Counted again at every comparison; the other way round, the other answer.
        EXPECT_EQ(CompareByDomainHostPath(b, a), -c.expected);
        EXPECT_EQ(gnFailURL + gnFailHost, 2);
        EXPECT_EQ(reference::compareByDomainHostPath(a, b), c.expected);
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
        // An item without a key has the empty key, which goes first...
        {kSortByTitle, true, keyless, alpha, -1},
        {kSortByTitle, false, keyless, middle, -1},
        {kSortByDomainHostPath, true, keyless, zeta, -1},
        {kSortByTitle, true, keyless, keyless, 0},
        {kSortByTitle, true, keyless, middle, 1}, // ...except that folders go first when asked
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

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// Every combination of the settings that decide how two items compare.
std::vector<CompareSettings> everyCompareSetting()
{
    std::vector<CompareSettings> all;
    for (const int by : {kSortByTitle, kSortByURL, kSortByDomainHostPath}) {
        for (const bool atTop : {false, true}) {
            for (const bool filter : {false, true}) {
                for (const bool numbers : {false, true}) {
                    for (const bool language : {false, true}) {
                        CompareSettings settings{by, atTop, filter, numbers, nullptr};
                        if (language)
                            settings.collator = std::make_shared<const QCollator>(languageCollator(numbers));
                        all.push_back(settings);
                    }
                }
            }
        }
    }
    return all;
}

} // namespace

// Whatever the settings, the comparison orders: no item before itself, a before b exactly when b
// is after a, and "not after" carries over from a to b to c. Over items without keys, addresses
// that fail in each way, case and accent variants, digits and invisible characters, as bookmarks
// and as folders.
TEST_F(SortTest, TheComparisonIsAnOrderingUnderEverySetting)
{
    QStringList texts = {QString(), s("alpha"), s("Alpha"), s("Émile"), s("emile"), s("Zoe"), s("\u200bZed"),
                         s("Chapter 2"), s("chapter 10"), s("Chapter 010"), s("Chapter 10a"), s("7"), s("07"),
                         s("The Zoo"), s("Straße"), s("STRASSE"), s("https://b.example.com/p10"),
                         s("https://a.example.com/p9"), s("HTTPS://A.example.com/P09"), s("http://exa mple.com/"),
                         s("http://EXA MPLE.com/2"), s("file:///x"), s("FILE:///X10"), s("mailto:someone@example.com"),
                         s("http://[oops/")};
    std::mt19937 random(17);
    const QString alphabet = s("aAbB09 1/:.\u00e9E\u200b-");
    while (texts.size() < 34) {
        QString t;
        for (int n = static_cast<int>(random() % 7); n > 0; --n)
            t += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        texts << t;
    }
    std::vector<TargetString> items;
    for (const QString &text : texts) {
        items.push_back({text, XmlNode(), XmlNode(), false});
        items.push_back({text, XmlNode(), XmlNode(), true});
    }
    items.push_back(TargetString()); // two items without a key
    items.push_back(TargetString());
    const auto describe = [&](size_t i) {
        return (items[i].isFolder ? "folder " : "") + items[i].text.value_or(s("<none>")).toStdString();
    };
    const PhraseFilter filter({s("The "), s("a")});

    for (const CompareSettings &settings : everyCompareSetting()) {
        SCOPED_TRACE(testing::Message() << "by " << settings.sortBy << ", folders at top " << settings.putFoldersAtTop
                                        << ", filtering " << settings.filterIgnoredPrefixes << ", numbers "
                                        << settings.numbersByValue << ", language " << bool(settings.collator));
        std::vector<SortKey> keys;
        for (const TargetString &item : items)
            keys.push_back(makeSortKey(item, settings, filter));
        const size_t n = keys.size();
        std::vector<int> order(n * n); // order[i * n + j]: a is item i, b is item j
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                order[i * n + j] = compareSortKeys(keys[i], keys[j], settings);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(order[i * n + i], 0) << describe(i);
            for (size_t j = 0; j < n; ++j) {
                ASSERT_EQ(order[i * n + j], -order[j * n + i]) << describe(i) << " / " << describe(j);
                if (order[i * n + j] > 0)
                    continue;
                for (size_t k = 0; k < n; ++k) {
                    if (order[j * n + k] <= 0) {
                        ASSERT_LE(order[i * n + k], 0) << describe(i) << " <= " << describe(j) << " <= " << describe(k);
                    }
                }
            }
        }
    }
}

TEST(NumbersByValue, RunsOfDigitsCompareByValueThenByTheirZeros)
{
    struct Case
    {
        const char *a, *b;
        int expected;
    };
    const Case cases[] = {
        {"Chapter 2", "Chapter 9", -1},
        {"Chapter 9", "Chapter 10", -1},
        {"Chapter 10", "Chapter 10a", -1},
        {"chapter 10", "CHAPTER 10", 0},
        {"7", "07", -1},      // equal values: the shorter run first...
        {"07", "8", -1},      // ...but the value goes before it
        {"07b", "7c", -1},    // ...and so does the rest of the text
        {"7 07", "07 7", -1}, // the first run whose zeros differ decides
        {"0", "00", -1},
        {"00", "1", -1},
        {"v1.9", "v1.10", -1},
        {"99999999999999999999", "100000000000000000000", -1}, // no overflow
        {"x", "x0", -1},
        {"a1", "a-", 1}, // a run sorts where its digits do among other characters
        {"a1", "a:", -1},
        {"a1", "ab", -1},
        {"٣", "2", 1}, // only the digits 0-9 are numbers
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const QString a = s(c.a), b = s(c.b);
        EXPECT_EQ(compareFolded(withNumbersByValue(caseFolded(a)), withNumbersByValue(caseFolded(b))), c.expected);
        EXPECT_EQ(compareFolded(withNumbersByValue(caseFolded(b)), withNumbersByValue(caseFolded(a))), -c.expected);
        gSortNumbersByValue = true;
        EXPECT_EQ(reference::compareText(a, b), c.expected);
        gSortNumbersByValue = false;
    }
}

// The two settings through the whole sort, alone and together, for titles, folder names and
// addresses, against the order without them.
TEST_F(SortTest, NumbersByValueAndTheLanguagesOrderSortTitlesAsPeopleRead)
{
    using sorttest::folder;
    const auto bm = [](const char *title, const char *url = "https://example.com/") {
        return sorttest::bookmark(s(title), s(url));
    };
    struct Case
    {
        const char *name;
        std::function<void()> settings;
        QList<QByteArray> items;
        QStringList expected;
    };
    const QList<QByteArray> chapters = {bm("Chapter 10"), bm("Chapter 9"), bm("chapter 10a"), bm("Chapter 2"), bm("Chapter 010")};
    const QList<QByteArray> letters = {bm("Zoe"), bm("Émile"), bm("Emile"), bm("apple"), bm("\u200bZed"), bm("\u2060Beta"),
                                       bm("\u200eGamma")};
    const QList<QByteArray> paths = {bm("p10", "https://example.com/p10"), bm("p9", "https://example.com/p9"),
                                     bm("q", "https://other.example.com/p1")};
    const Case cases[] = {
        {"numbers off", [] {}, chapters, {s("Chapter 010"), s("Chapter 10"), s("chapter 10a"), s("Chapter 2"), s("Chapter 9")}},
        {"numbers by value", [] { gSortNumbersByValue = true; }, chapters,
         {s("Chapter 2"), s("Chapter 9"), s("Chapter 10"), s("Chapter 010"), s("chapter 10a")}},
        // The collation takes equal values as equal whatever their zeros: those keep their order.
        {"numbers by value in the language's order", [] { gSortNumbersByValue = gSortByLanguage = true; }, chapters,
         {s("Chapter 2"), s("Chapter 9"), s("Chapter 10"), s("Chapter 010"), s("chapter 10a")}},
        {"numbers by value in addresses", [] { gSortNumbersByValue = true; gSortBy = kSortByURL; gPutFoldersAtTop = true; },
         paths, {s("p9"), s("p10"), s("q")}},
        {"numbers by value in paths",
         [] { gSortNumbersByValue = true; gSortBy = kSortByDomainHostPath; gPutFoldersAtTop = true; }, paths,
         {s("p9"), s("p10"), s("q")}},
        {"letters by their values", [] {}, letters,
         {s("apple"), s("Emile"), s("Zoe"), s("Émile"), s("\u200bZed"), s("\u200eGamma"), s("\u2060Beta")}},
        {"letters in the language's order", [] { gSortByLanguage = true; }, letters,
         {s("apple"), s("\u2060Beta"), s("Emile"), s("Émile"), s("\u200eGamma"), s("\u200bZed"), s("Zoe")}},
        {"folder names in the language's order when sorting by address",
         [] { gSortByLanguage = true; gSortBy = kSortByURL; gPutFoldersAtTop = true; },
         {folder(s("Zoe"), {}), folder(s("Émile"), {}), bm("b", "https://b.example/"), folder(s("Emile"), {}),
          bm("a", "https://a.example/")},
         {s("Emile"), s("Émile"), s("Zoe"), s("a"), s("b")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetSettingsForTesting();
        c.settings();
        load(sorttest::bookmarksFile({folder(s("BookmarksBar"), c.items)}));
        SortBookmarksTree(root());
        EXPECT_EQ(names(s("BookmarksBar")), c.expected);
    }
}

TEST_F(SortTest, TheLanguagesOrderIsTheUsersLanguage)
{
    using sorttest::bookmark;
    const QByteArray file = sorttest::bookmarksFile({sorttest::folder(
        s("BookmarksBar"), {bookmark(s("Zoo"), s("https://z.example/")), bookmark(s("Ärzte"), s("https://a.example/")),
                            bookmark(s("Bar"), s("https://b.example/"))})});
    gSortByLanguage = true;
    // Where the locale names no language (the C locale of the tests), the Unicode default order
    // puts "Ä" beside "A"; Swedish has it as a letter of its own after "Z".
    const QLocale before;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Swedish, QLocale::Sweden)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        load(file);
        SortBookmarksTree(root());
        EXPECT_EQ(names(s("BookmarksBar")), locale.language() == QLocale::Swedish
                                                 ? QStringList({s("Bar"), s("Zoo"), s("Ärzte")})
                                                 : QStringList({s("Ärzte"), s("Bar"), s("Zoo")}));
    }
    QLocale::setDefault(before);
}
