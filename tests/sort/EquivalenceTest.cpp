// The keyed sort against the plain one (every comparison walks both items and parses their
// texts again) on generated bookmark files: the same tree, the same counters, the same log lines,
// for every setting that changes what is compared or what is sorted.
#include "SortTestSupport.h"

#include "ReferenceSort.h"
#include "TestSupport.h"

#include "bookmarks/BookmarkWalk.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <functional>
#include <vector>

using namespace tidybook;
using sorttest::SortTest;

namespace {

struct Window
{
    const char *name;
    std::function<void()> apply;
};

// A window of levels with the two ways of comparing texts that are off by default.
struct Variant
{
    const Window *window;
    bool numbersByValue;
    bool byLanguage;
};

} // namespace

TEST_F(SortTest, KeyedSortOrdersEveryListAsThePlainComparisonDoes)
{
    const Window windows[] = {
        {"everything", [] {}},
        {"levels", [] {
             gSortCollectionsTop = false;
             gBookmarksBarMinLevel = 2;
             gBookmarksBarMaxLevel = 3;
             gBookmarksMenuMinLevel = 3;
             gBookmarksOthersMinLevel = 0;
             gBookmarksOthersMaxLevel = 2;
         }},
        {"some passes", [] {
             gSortBookmarksMenu = false;
             gBookmarksBarMinLevel = 0;
             gBookmarksOthersMaxLevel = 1;
         }},
    };
    // Every window with the first file; numbers by value and the language's order, alone and
    // together, over every window with the second.
    const std::vector<Variant> variants[] = {
        {{&windows[0], false, false}, {&windows[1], false, false}, {&windows[2], false, false}},
        {{&windows[0], false, false}, {&windows[1], true, false}, {&windows[2], false, true}, {&windows[0], true, true}},
    };
    const QStringList phrases = {QStringLiteral("The "), QStringLiteral("a "), QStringLiteral("ü"), QStringLiteral("&")};
    int runs = 0;
    int mostFailures[3] = {0, 0, 0}; // title children, urls, hosts: the cases do count failures
    for (const std::uint32_t seed : {1u, 2u}) {
        const QByteArray file = sorttest::roughFile(seed, 700);
        for (const int by : {kSortByTitle, kSortByURL, kSortByDomainHostPath}) {
            for (const bool atTop : {false, true}) {
                for (const bool filter : {false, true}) {
                    for (const Variant &variant : variants[seed - 1]) {
                        const Window &window = *variant.window;
                        SCOPED_TRACE(testing::Message() << "seed " << seed << ", by " << by << ", folders at top " << atTop
                                                        << ", filtering " << filter << ", " << window.name << ", numbers "
                                                        << variant.numbersByValue << ", language " << variant.byLanguage);
                        resetSettingsForTesting();
                        gSortBy = by;
                        gPutFoldersAtTop = atTop;
                        gFilterIgnoredPrefixes = filter;
                        gIgnoredPrefixes = phrases;
                        gSortNumbersByValue = variant.numbersByValue;
                        gSortByLanguage = variant.byLanguage;
                        window.apply();

                        load(file);
                        QStringList plainLog;
                        {
                            test::LogCapture log(4);
                            reference::sortBookmarksTree(root());
                            plainLog = log.texts();
                        }
                        const QByteArray plain = tree().toXml();
                        const int plainCounts[] = {gnFailTitleChild, gnFailTitleNode, gnFailTitleString, gnFailURL, gnFailHost};

                        load(file);
                        const QByteArray before = tree().toXml();
                        test::LogCapture log(4);
                        SortBookmarksTree(root());
                        const QStringList keyedLog = log.texts();
                        ASSERT_NE(plain, before); // the case sorts something
                        ASSERT_EQ(tree().toXml(), plain);
                        const int keyedCounts[] = {gnFailTitleChild, gnFailTitleNode, gnFailTitleString, gnFailURL, gnFailHost};
                        EXPECT_TRUE(std::equal(std::begin(plainCounts), std::end(plainCounts), std::begin(keyedCounts)));
                        // The keyed sort logs the same lines, then its report.
                        EXPECT_EQ(keyedLog.mid(0, plainLog.size()), plainLog);
                        mostFailures[0] = std::max(mostFailures[0], gnFailTitleChild);
                        mostFailures[1] = std::max(mostFailures[1], gnFailURL);
                        mostFailures[2] = std::max(mostFailures[2], gnFailHost);
                        ++runs;
                    }
                }
            }
        }
    }
    EXPECT_EQ(runs, 12 * 7);
    EXPECT_GT(mostFailures[0], 0);
    EXPECT_GT(mostFailures[1], 0);
    EXPECT_GT(mostFailures[2], 0);
}
