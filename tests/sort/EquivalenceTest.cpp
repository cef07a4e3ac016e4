// The keyed sort against the plain one (every comparison walks both items and parses their
// texts again) on generated bookmark files: the same tree, the same counters, the same log lines,
// for every setting that changes what is compared or what is sorted.
#include "SortTestSupport.h"

#include "ReferenceSort.h"
#include "TestSupport.h"

#include "bookmarks/BookmarkWalk.h"
#include "generator/BookmarkGenerator.h"
#include "prefs/Settings.h"
#include "sort/Sorter.h"

#include <QRegularExpression>

#include <functional>

using namespace tidybook;
using sorttest::SortTest;

namespace {

// Replaces every nth match of pattern (counting from the first) with what make returns.
QString replaceEveryNth(const QString &text, const QString &pattern, int n,
                        const std::function<QString(const QRegularExpressionMatch &)> &make)
{
    QString out;
    qsizetype from = 0;
    int count = 0;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (count++ % n != 0)
            continue;
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += make(m);
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// A generated file with what real files hold now and then: unreadable and missing titles and
// addresses, addresses that do not parse, odd schemes, folders marked not to be sorted and a
// folder named like a collection.
QByteArray roughFile(std::uint32_t seed, int bookmarks)
{
    bench::GeneratorOptions options;
    options.bookmarks = bookmarks;
    options.seed = seed;
    options.duplicateFraction = 0.2;
    QString text = QString::fromUtf8(bench::generateBookmarksXml(options));
    const QString title = QStringLiteral("(<key>title</key>\\s*<string>)([^<]*)(</string>)");
    const QString folderTitle = QStringLiteral("(<key>Title</key>\\s*<string>)([^<]*)(</string>)");
    const QString address = QStringLiteral("(<key>URLString</key>\\s*<string>)([^<]*)(</string>)");
    text = replaceEveryNth(text, title, 11, [](const auto &m) { return m.captured(1).append(m.captured(3)); });
    text = replaceEveryNth(text, QStringLiteral("<key>title</key>"), 29, [](const auto &) { return QStringLiteral("<key>subtitle</key>"); });
    text = replaceEveryNth(text, address, 7, [](const auto &m) { return m.captured(1).append(QStringLiteral("http://bad host/")).append(m.captured(3)); });
    text = replaceEveryNth(text, address, 13, [](const auto &m) { return m.captured(1).append(m.captured(2).toUpper()).append(m.captured(3)); });
    text = replaceEveryNth(text, address, 31, [](const auto &m) { return m.captured(1).append(m.captured(3)); });
    text = replaceEveryNth(text, QStringLiteral("<key>URLString</key>"), 17, [](const auto &) { return QStringLiteral("<key>URL</key>"); });
    text = replaceEveryNth(text, folderTitle, 5, [](const auto &m) { return m.captured(1).append(m.captured(2)).append(QStringLiteral(" (*)")).append(m.captured(3)); });
    text = replaceEveryNth(text, folderTitle, 23, [](const auto &m) { return m.captured(1).append(QStringLiteral("BookmarksBar")).append(m.captured(3)); });
    return text.toUtf8();
}

struct Window
{
    const char *name;
    std::function<void()> apply;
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
    const QStringList phrases = {QStringLiteral("The "), QStringLiteral("a "), QStringLiteral("ü"), QStringLiteral("&")};
    int runs = 0;
    int mostFailures[3] = {0, 0, 0}; // title children, urls, hosts: the cases do count failures
    for (const std::uint32_t seed : {1u, 2u}) {
        const QByteArray file = roughFile(seed, 700);
        for (const int by : {kSortByTitle, kSortByURL, kSortByDomainHostPath}) {
            for (const bool atTop : {false, true}) {
                for (const bool filter : {false, true}) {
                    for (const Window &window : windows) {
                        SCOPED_TRACE(testing::Message() << "seed " << seed << ", by " << by << ", folders at top " << atTop
                                                        << ", filtering " << filter << ", " << window.name);
                        resetSettingsForTesting();
                        gSortBy = by;
                        gPutFoldersAtTop = atTop;
                        gFilterIgnoredPrefixes = filter;
                        gIgnoredPrefixes = phrases;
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
    EXPECT_EQ(runs, 72);
    EXPECT_GT(mostFailures[0], 0);
    EXPECT_GT(mostFailures[1], 0);
    EXPECT_GT(mostFailures[2], 0);
}
